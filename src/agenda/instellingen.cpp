/*
 * Reads and writes the calendar's switch row and its labels in SQLite, and answers each successful
 * change with a fresh read of the whole settings object. Control of such a change ends in
 * agenda_instellingen, which joins the switches, a count of appointments and the label list.
 * Saving a label first cleans and checks its name and colour, and returns at the first failure.
 * Reordering and deleting touch several rows and therefore run inside a Transactie. Input mistakes
 * are answered with a Drietal text, database errors with a fixed Dutch prefix and the database's
 * message.
 */
#include "agenda/instellingen.h"

#include <string>
#include <vector>

#include "agenda/afspraak_rij.h"
#include "agenda/json_lid.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal GEEN_NAAM{"Geef het label een naam", "Give the label a name", "Geben Sie dem Label einen Namen"};
constexpr Drietal TE_LANG{"De naam van een label is hooguit 40 tekens", "The name of a label is at most 40 characters",
                          "Der Name eines Labels hat h\u00f6chstens 40 Zeichen"};
constexpr Drietal GEEN_KLEUR{"Kies een kleur voor het label", "Choose a colour for the label",
                             "W\u00e4hlen Sie eine Farbe f\u00fcr das Label"};
constexpr Drietal BESTAAT{"Er is al een label \"{naam}\"", "There already is a label \"{naam}\"",
                          "Es gibt bereits ein Label \u201e{naam}\u201c"};
constexpr Drietal WEG{"Dit label bestaat niet meer (door een ander weggehaald?)",
                      "This label no longer exists (removed by someone else?)",
                      "Dieses Label existiert nicht mehr (von jemand anderem entfernt?)"};
constexpr Drietal TE_VEEL{"Meer dan {n} labels kan niet", "More than {n} labels is not possible",
                          "Mehr als {n} Labels sind nicht m\u00f6glich"};

std::unexpected<Fout> labelfout(const std::string& e) { return fout("Agenda-labels: " + e); }

// A missing member and one of another JSON type both give the empty string, so {"naam": 5} ends in
// the same message as no name at all.
std::string tekst_lid(const Json& args, std::string_view k) {
    const Json* v = json_lid(args, k);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

// Every run of white space one blank, none at the ends.
std::string naam_opschonen(std::string_view s) {
    std::string uit;
    bool gat = false;
    for (std::size_t i = 0; i < s.size();) {
        // The decoder moves i past the character it read, which is why the loop header has no
        // step.
        const char32_t c = utf8_volgende(s, i);
        if (is_witruimte(c)) {
            // A run at the start is dropped because uit is still empty. A run after text is only
            // remembered and gets written when another character follows, so one at the end
            // vanishes: "  a \t b " gives "a b".
            gat = !uit.empty();
            continue;
        }
        if (gat) uit += ' ';
        gat = false;
        utf8_toevoegen(uit, c);
    }
    return uit;
}

// "#" and three or six hexadecimal digits (any case, blanks around) as "#" and six lower-case
// digits; nothing otherwise.
std::optional<std::string> kleur_lezen(std::string_view s) {
    s = witruimte_bijknippen(s);
    if (s.empty() || s[0] != '#') return std::nullopt;
    std::string cijfers;
    for (char c : s.substr(1)) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
        cijfers += c;
    }
    // The short form doubles each digit: "#Fa3" is "fa3" here and ends as "#ffaa33". Four digits,
    // as in "#fa3b", pass this step unchanged and fail the length test below.
    if (cijfers.size() == 3) {
        std::string dubbel;
        for (char c : cijfers) dubbel += {c, c};
        cijfers = dubbel;
    }
    if (cijfers.size() != 6) return std::nullopt;
    return "#" + cijfers;
}

}  // namespace

Uitkomst<AgendaSchakelaars> agenda_instellingen_lezen(Db& db) {
    auto mis = [](const std::string& e) { return fout("Agenda-instellingen: " + e); };
    auto s = db.prepare("SELECT VervaldataTonen, VerjaardagenTonen, HerinneringenTonen FROM agendainstellingen WHERE ID = 1");
    if (!s) return mis(s.error());
    auto r = s->stap();
    // stap() answers in two layers: the outer result fails on a database error, the inner bool
    // tells whether there is a row.
    if (!r) return mis(r.error());
    // No row yet: the table's defaults, which the first save writes.
    if (!*r) return AgendaSchakelaars{};
    return AgendaSchakelaars{s->geheel(0) != 0, s->geheel(1) != 0, s->geheel(2) != 0};
}

Uitkomst<Json> agenda_instellingen(Db& db) {
    auto aan = agenda_instellingen_lezen(db);
    if (!aan) return fout(aan.error());
    // Counts rows whose resource is NULL or empty and whose EventType is 0, 1 or NULL. Without
    // IFNULL the rows with a NULL type would drop out, because NULL IN (0, 1) is not true.
    auto s = db.prepare(
        "SELECT COUNT(*) FROM calender WHERE (CalenderResourceID IS NULL OR CalenderResourceID = '') "
        "AND IFNULL(EventType, 0) IN (0, 1)");
    if (!s) return fout("Agenda: " + s.error());
    auto r = s->stap();
    if (!r) return fout("Agenda: " + r.error());
    // COUNT(*) without GROUP BY gives exactly one row, even for an empty table, so no test for a
    // row is needed.
    const std::int64_t afspraken = s->geheel(0);
    auto labels = agenda_labels_lijst(db);
    if (!labels) return fout(labels.error());
    return Json{{"vervaldata", aan->vervaldata}, {"verjaardagen", aan->verjaardagen}, {"herinneringen", aan->herinneringen},
                {"afspraken", afspraken},        {"labels", std::move(*labels)},     {"maxLabels", MAX_LABELS}};
}

Uitkomst<Json> agenda_instellingen_opslaan(Db& db, const Json& args) {
    // Starting from the stored switches lets a partial request keep the rest: {"verjaardagen":
    // true} changes one switch, although the statement below writes all three columns.
    auto aan = agenda_instellingen_lezen(db);
    if (!aan) return fout(aan.error());
    auto neem = [&](std::string_view k, bool& waarde) {
        if (const Json* v = json_lid(args, k); v && v->is_boolean()) waarde = v->get<bool>();
    };
    neem("vervaldata", aan->vervaldata);
    neem("verjaardagen", aan->verjaardagen);
    neem("herinneringen", aan->herinneringen);
    // The row has the fixed ID 1: the first save inserts it, later ones meet the conflict and
    // update that same row.
    if (auto r = db.uitvoeren("INSERT INTO agendainstellingen (ID, VervaldataTonen, VerjaardagenTonen, "
                              "HerinneringenTonen) VALUES (1, ?1, ?2, ?3) ON CONFLICT (ID) DO UPDATE SET "
                              "VervaldataTonen = excluded.VervaldataTonen, VerjaardagenTonen = "
                              "excluded.VerjaardagenTonen, HerinneringenTonen = excluded.HerinneringenTonen",
                              aan->vervaldata, aan->verjaardagen, aan->herinneringen);
        !r)
        return fout("Agenda-instellingen: " + r.error());
    return agenda_instellingen(db);
}

Uitkomst<Json> agenda_label_opslaan(Db& db, const Json& args) {
    // The checks below see the cleaned name, so one of blanks alone counts as empty and the limit
    // applies to what is stored.
    const std::string naam = naam_opschonen(tekst_lid(args, "naam"));
    if (naam.empty()) return fout(std::string(tekst(GEEN_NAAM)));
    // Counts characters, not bytes: forty times "é" takes 80 bytes in UTF-8 and still fits.
    if (tekens_tellen(naam) > 40) return fout(std::string(tekst(TE_LANG)));
    const auto kleur = kleur_lezen(tekst_lid(args, "kleur"));
    if (!kleur) return fout(std::string(tekst(GEEN_KLEUR)));
    // Stays empty unless id is a JSON integer. An id sent as "3" or 3.0 therefore makes a new
    // label.
    std::optional<std::int64_t> id;
    if (const Json* v = json_lid(args, "id"); v && v->is_number_integer()) {
        // A plain conversion of an unsigned value above INT64_MAX would wrap round:
        // 18446744073709551615 would become -1.
        if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            id = INT64_MAX;  // no such label: the save reports it gone
        else
            id = v->get<std::int64_t>();
    }
    {
        // For a new label ?2 is NULL, and ID IS NOT NULL holds for every row, so all names are
        // compared; with <> the comparison would give NULL and find no duplicate. For an existing
        // label its own row is left out, so a recolour under the same name passes.
        auto s = db.prepare("SELECT EXISTS (SELECT 1 FROM agendalabels WHERE Naam = ?1 AND ID IS NOT ?2)");
        if (!s) return labelfout(s.error());
        s->binden(naam, id);
        auto r = s->stap();
        if (!r) return labelfout(r.error());
        if (*r && s->geheel(0) != 0) return fout(tekst_format(BESTAAT, {{"naam", naam}}));
    }
    if (id) {
        if (auto r = db.uitvoeren("UPDATE agendalabels SET Naam = ?2, Kleur = ?3 WHERE ID = ?1", *id, naam, *kleur); !r)
            return labelfout(r.error());
        // An UPDATE that matches no row is no SQL error; only the change count shows that the
        // label is gone. SQLite also counts a row rewritten with the same values, so saving an
        // unchanged label is not mistaken for this.
        if (db.wijzigingen() == 0) return fout(std::string(tekst(WEG)));
    } else {
        auto n = db.prepare("SELECT COUNT(*) FROM agendalabels");
        if (!n) return labelfout(n.error());
        auto r = n->stap();
        if (!r) return labelfout(r.error());
        // The limit holds for new labels only: with 40 present a rename still works, with 39 one
        // more fits.
        if (n->geheel(0) >= MAX_LABELS) return fout(tekst_format(TE_VEEL, {{"n", std::to_string(MAX_LABELS)}}));
        // A new label goes to the end, one past the highest Volgorde. In an empty table MAX gives
        // NULL, so IFNULL makes the first place 1.
        if (auto w = db.uitvoeren("INSERT INTO agendalabels (Naam, Kleur, Volgorde) VALUES (?1, ?2, "
                                  "(SELECT IFNULL(MAX(Volgorde), 0) + 1 FROM agendalabels))",
                                  naam, *kleur);
            !w)
            return labelfout(w.error());
    }
    return agenda_instellingen(db);
}

Uitkomst<Json> agenda_labels_volgorde(Db& db, const Json& args) {
    std::vector<std::int64_t> ids;
    // Elements that are no integer or do not fit in 64 signed bits are skipped without an error. A
    // missing or empty list leaves the order as it was.
    if (const Json* v = json_lid(args, "ids"); v && v->is_array())
        for (const Json& e : *v)
            if (e.is_number_integer() && !(e.is_number_unsigned() && e.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)))
                ids.push_back(e.get<std::int64_t>());
    Transactie t(db);
    if (t.beginfout()) return labelfout(*t.beginfout());
    // Moves every label out of the way first, keeping their mutual order. With A, B, C at 1, 2, 3
    // and ids naming only C, A and B go to 1000001 and 1000002 and C gets 1, so the order becomes
    // C, A, B.
    if (auto r = db.exec("UPDATE agendalabels SET Volgorde = Volgorde + 1000000"); !r) return labelfout(r.error());
    std::int64_t plek = 0;
    // An id without a label updates no row but still uses up a place, which leaves a harmless gap.
    // An id listed twice keeps its last place.
    for (std::int64_t id : ids)
        if (auto r = db.uitvoeren("UPDATE agendalabels SET Volgorde = ?2 WHERE ID = ?1", id, ++plek); !r)
            return labelfout(r.error());
    if (auto r = t.commit(); !r) return labelfout(r.error());
    return agenda_instellingen(db);
}

Uitkomst<Json> agenda_label_verwijderen(Db& db, std::int64_t id) {
    Transactie t(db);
    if (t.beginfout()) return labelfout(*t.beginfout());
    // The appointments let go of the label in the same transaction that deletes it, so none is
    // left pointing at a missing one. An id without a label is no error: the caller still gets the
    // settings.
    if (auto r = db.uitvoeren("UPDATE calender SET LabelID = NULL WHERE LabelID = ?1", id); !r) return labelfout(r.error());
    if (auto r = db.uitvoeren("DELETE FROM agendalabels WHERE ID = ?1", id); !r) return labelfout(r.error());
    if (auto r = t.commit(); !r) return labelfout(r.error());
    return agenda_instellingen(db);
}

}  // namespace vz
