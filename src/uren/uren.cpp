/*
 * Reads and checks the JSON arguments for the hours module and builds its messages and time texts.
 * The readers look a key up through one helper or the shared whole-number reader, and differ in
 * what they do with an unsuitable value: some give a default or nothing, others a message for the
 * user. The checks that need the database ask for a row by id and keep two outcomes apart, a
 * failed query and a row that is not there. uren_verwijzingen_controleren combines both kinds for
 * the references of an entry, trip, timer or project.
 */
#include "uren/uren.h"

#include <ctime>

#include <fmt/format.h>

#include "betalingen/datum.h"
#include "db/db.h"
#include "kern/argumenten.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

// Shared so that saving an employee and naming one in an entry or timer answer with the same text.
const Drietal MEDEWERKER_WEG{"Deze medewerker bestaat niet (meer).", "This employee no longer exists.",
                             "Diesen Mitarbeiter gibt es nicht (mehr)."};
const Drietal KIES_KLANT{"Kies eerst een klant.", "Choose a customer first.", "Wählen Sie zuerst einen Kunden."};

namespace {

// The pointer leads into `args` and is good for as long as `args` lives and is unchanged. A key
// holding JSON null gives a pointer to that null, not nullptr, so callers still have to test the
// type.
const Json* waarde(const Json& args, std::string_view sleutel) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(sleutel);
    return it == args.end() ? nullptr : &*it;
}

// Whether the statement finds a row for the id (bound as ?1).
Uitkomst<bool> bestaat(Db& db, std::string_view sql, std::int64_t id) {
    auto s = db.prepare(sql);
    if (!s) return fout(uren_fout(s.error()));
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(uren_fout(r.error()));
    // The statements passed in are SELECT EXISTS, which answer with a row either way; the value 0
    // or 1 in it decides, not the presence of the row.
    return *r && s->geheel(0) != 0;
}

// A signed decimal whole number: an optional "+" or "-", then at least one digit.
std::optional<int> geheel_lezen(std::string_view t) {
    std::size_t i = 0;
    bool min = false;
    // Steps past the sign while noting whether it was a minus.
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) min = t[i++] == '-';
    // Nothing left to read: the text was empty or a sign alone.
    if (i == t.size()) return std::nullopt;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
        v = v * 10 + (t[i] - '0');
        // Tested after each digit, so v is at most 100000 when it is multiplied again: neither the
        // sum nor the cast to int below can overflow, however long the text is.
        if (v > 100000) return std::nullopt;  // far beyond any hour or minute
    }
    return static_cast<int>(min ? -v : v);
}

}  // namespace

std::string uren_fout(std::string_view db_tekst) {
    std::string t(tekst({"Uren en ritten", "Hours and trips", "Stunden und Fahrten"}));
    t += ": ";
    t += db_tekst;
    return t;
}

Uitkomst<std::string> uren_tekst_arg(const Json& args, std::string_view sleutel, std::size_t max) {
    const Json* v = waarde(args, sleutel);
    if (!v || !v->is_string()) return std::string{};
    std::string t(witruimte_bijknippen(v->get_ref<const std::string&>()));
    // Counted after trimming and in characters rather than bytes, so surrounding spaces and
    // accented letters do not use up extra room. A `max` of npos amounts to no limit.
    if (tekens_tellen(t) > max)
        return fout(tekst_format({"Tekst te lang (hooguit {n} tekens).", "Text too long ({n} characters at most).",
                                  "Text zu lang (höchstens {n} Zeichen)."},
                                 {{"n", std::to_string(max)}}));
    return t;
}

Uitkomst<std::optional<double>> uren_tarief_arg(const Json& args, std::string_view sleutel) {
    const Json* v = waarde(args, sleutel);
    // No rate is a valid answer and differs from 0: callers store it as NULL, and uren_tarief then
    // moves on to the next source.
    if (!v || v->is_null()) return std::optional<double>{};
    if (v->is_number() && v->get<double>() >= 0) return std::optional<double>{v->get<double>()};
    return fout(std::string(tekst({"Een tarief moet een bedrag van 0 of meer zijn.", "A rate must be an amount of 0 or more.",
                                   "Ein Tarif muss ein Betrag von 0 oder mehr sein."})));
}

Uitkomst<std::optional<std::int64_t>> uren_product_arg(Db& db, const Json& args, std::string_view sleutel) {
    auto id = uren_id_arg(args, sleutel);
    if (!id) return std::optional<std::int64_t>{};
    auto er = bestaat(db, "SELECT EXISTS (SELECT 1 FROM producten WHERE ProductID = ?1)", *id);
    if (!er) return fout(er.error());
    return *er ? id : std::optional<std::int64_t>{};
}

// Gives no message and lets negative numbers through; the range is the caller's to judge, as
// uren_instellingen_opslaan does by refusing them and uren_timer_stop by raising them to 0.
std::optional<double> uren_getal_arg(const Json& args, std::string_view sleutel) {
    const Json* v = waarde(args, sleutel);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<std::int64_t> uren_geheel_arg(const Json& args, std::string_view sleutel) {
    return arg_geheel_getal_optie(args, sleutel);
}

std::optional<std::int64_t> uren_id_arg(const Json& args, std::string_view sleutel) {
    auto v = arg_geheel_getal_optie(args, sleutel);
    if (v && *v > 0) return v;
    return std::nullopt;
}

std::vector<std::int64_t> uren_ids_arg(const Json& args, std::string_view sleutel) {
    std::vector<std::int64_t> uit;
    const Json* v = waarde(args, sleutel);
    if (!v || !v->is_array()) return uit;
    for (const auto& e : *v) {
        if (!e.is_number_integer()) continue;
        // An unsigned value above the signed maximum, such as 9223372036854775808, would turn
        // negative in the conversion below, so it is skipped. Negative numbers and duplicates are
        // kept.
        if (e.is_number_unsigned() && e.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) continue;
        uit.push_back(e.get<std::int64_t>());
    }
    return uit;
}

bool uren_vlag_arg(const Json& args, std::string_view sleutel, bool standaard) {
    const Json* v = waarde(args, sleutel);
    return v && v->is_boolean() ? v->get<bool>() : standaard;
}

// The result views one of two fixed literals and not the caller's text, so it stays valid after
// `args` is gone and can be handed on as `tabel`.
Uitkomst<std::string_view> uren_soort_tabel(const Json& args) {
    const Json* v = waarde(args, "soort");
    std::string_view s = v && v->is_string() ? witruimte_bijknippen(v->get_ref<const std::string&>()) : "";
    if (s == "uur" || s == "uren") return std::string_view("uren");
    if (s == "rit" || s == "ritten") return std::string_view("ritten");
    return fout("soort: uur of rit");
}

Uitkomst<std::string> uren_datum_controleren(const Json& args) {
    const Json* v = waarde(args, "datum");
    std::string_view d = v && v->is_string() ? witruimte_bijknippen(v->get_ref<const std::string&>()) : "";
    // date(?1) IS ?1 also passes 2024-02-30; the calendar decides.
    if (!iso_datum_geldig(d))
        return fout(std::string(tekst({"Vul een geldige datum in.", "Enter a valid date.", "Geben Sie ein gültiges Datum ein."})));
    return std::string(d);
}

Uitkomst<void> uren_regel_wijzigbaar(Db& db, std::string_view tabel, std::int64_t id) {
    // The table name picks one of two fixed statements and is not pasted into the SQL; a name
    // other than "ritten" reads `uren`.
    auto s = db.prepare(tabel == "ritten" ? "SELECT IsGefactureerd FROM ritten WHERE ID = ?1"
                                          : "SELECT IsGefactureerd FROM uren WHERE ID = ?1");
    if (!s) return fout(uren_fout(s.error()));
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(uren_fout(r.error()));
    if (!*r)
        return fout(std::string(tekst({"Deze regel bestaat niet (meer).", "This entry no longer exists.",
                                       "Dieser Eintrag existiert nicht (mehr)."})));
    // Tested after the missing row, since there is no column to read without one.
    if (s->geheel(0) == 1)
        return fout(std::string(tekst(
            {"Deze regel is al gefactureerd en kan niet meer gewijzigd worden. Haal hem eerst van de factuur (of geef "
             "hem vrij).",
             "This entry has already been invoiced and can no longer be changed. Remove it from the invoice first (or "
             "release it).",
             "Dieser Eintrag wurde bereits abgerechnet und kann nicht mehr geändert werden. Entfernen Sie ihn zuerst aus "
             "der Rechnung (oder geben Sie ihn frei)."})));
    return gelukt();
}

Uitkomst<UrenVerwijzingen> uren_verwijzingen_controleren(Db& db, const Json& args) {
    // A whole number above 0 that the statement must find, else the message.
    auto bestaand = [&](std::string_view sleutel, std::string_view sql,
                        const Drietal& weg) -> Uitkomst<std::optional<std::int64_t>> {
        auto id = uren_id_arg(args, sleutel);
        // An absent id is a success without a value; the query is for ids that were really given.
        if (!id) return id;
        auto er = bestaat(db, sql, *id);
        if (!er) return fout(er.error());
        // A named id without a row stops the save, unlike uren_product_arg, which turns it into
        // none.
        if (!*er) return fout(std::string(tekst(weg)));
        return id;
    };
    UrenVerwijzingen v;
    auto klant = bestaand("klantId", "SELECT EXISTS (SELECT 1 FROM klanten WHERE KlantID = ?1)",
                          {"Deze klant bestaat niet (meer).", "This customer no longer exists.",
                           "Diesen Kunden gibt es nicht (mehr)."});
    if (!klant) return fout(klant.error());
    v.klant = *klant;
    // A location counts only with its own customer; otherwise it is dropped without a word.
    if (auto l = uren_id_arg(args, "locatieId"); l && v.klant) {
        // Both columns must match, which is why the customer is settled first: a location of
        // customer 7 sent with customer 8 finds no row and `locatie` stays empty. Without a
        // customer the query is not run at all.
        auto s = db.prepare("SELECT LocatieID FROM klantlocaties WHERE LocatieID = ?1 AND KlantID = ?2");
        if (!s) return fout(uren_fout(s.error()));
        s->binden(*l, *v.klant);
        auto r = s->stap();
        if (!r) return fout(uren_fout(r.error()));
        if (*r) v.locatie = l;
    }
    auto project = bestaand("projectId", "SELECT EXISTS (SELECT 1 FROM projecten WHERE ID = ?1)",
                            {"Dit project bestaat niet (meer).", "This project no longer exists.",
                             "Dieses Projekt gibt es nicht (mehr)."});
    if (!project) return fout(project.error());
    v.project = *project;
    auto medewerker = bestaand("medewerkerId", "SELECT EXISTS (SELECT 1 FROM medewerkers WHERE ID = ?1)", MEDEWERKER_WEG);
    if (!medewerker) return fout(medewerker.error());
    v.medewerker = *medewerker;
    return v;
}

std::optional<int> tijd_lezen(std::string_view t) {
    // Splitting at the first colon leaves "30:00" as the minutes of "9:30:00", and geheel_lezen
    // refuses that for its second colon.
    auto dp = t.find(':');
    if (dp == std::string_view::npos) return std::nullopt;
    auto uur = geheel_lezen(witruimte_bijknippen(t.substr(0, dp)));
    auto min = geheel_lezen(witruimte_bijknippen(t.substr(dp + 1)));
    // The sign is judged by its value: "+9:05" gives 545 and "-0:05" gives 5, while "-1:00" falls
    // below the range.
    if (!uur || !min || *uur < 0 || *uur > 23 || *min < 0 || *min > 59) return std::nullopt;
    return *uur * 60 + *min;
}

// Does not wrap at midnight: 1440 gives "24:00", which tijd_lezen refuses. Callers pass 0 to 1439
// for a text that can be read back.
std::string tijd_tekst(int minuten) { return fmt::format("{:02}:{:02}", minuten / 60, minuten % 60); }

std::string lokaal_moment(std::int64_t unix_seconden) {
    std::time_t t = static_cast<std::time_t>(unix_seconden);
    std::tm m{};
    ::localtime_r(&t, &m);
    // The struct counts years from 1900 and months from 0, hence the two additions.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", m.tm_year + 1900, m.tm_mon + 1, m.tm_mday, m.tm_hour,
                       m.tm_min, m.tm_sec);
}

}  // namespace vz
