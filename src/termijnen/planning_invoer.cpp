/*
 * Turns the loose JSON arguments of a schedule into a typed PlanningInvoer, or into the text of
 * the one message the user gets to see. Small helpers look up a key, read an integer or trim a
 * text, and answer "none" instead of failing. planning_invoer_controleren calls them field by
 * field and decides for each field whether none means an error, a default or an absent value. No
 * state is kept between calls; the messages are constants in three languages, chosen from when a
 * check fails.
 */
#include "termijnen/planning_invoer.h"

#include <charconv>
#include <limits>

#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal GEEN_NAAM{"Geef de planning een naam, bijvoorbeeld het abonnement.",
                            "Give the schedule a name, for example the subscription.",
                            "Geben Sie der Planung einen Namen, zum Beispiel das Abonnement."};
constexpr Drietal NAAM_TE_LANG{"De naam is te lang (hooguit 80 tekens).", "The name is too long (80 characters at most).",
                               "Der Name ist zu lang (höchstens 80 Zeichen)."};
constexpr Drietal EENHEID{"Kies dagen, weken, maanden of jaren.", "Choose days, weeks, months or years.",
                          "Wählen Sie Tage, Wochen, Monate oder Jahre."};
constexpr Drietal ELKE{"Het aantal moet tussen 1 en 99 liggen.", "The number must be between 1 and 99.",
                       "Die Anzahl muss zwischen 1 und 99 liegen."};
constexpr Drietal VOLGENDE{"Vul in wanneer de (volgende) periode begint.", "Fill in when the (next) period starts.",
                           "Geben Sie an, wann der (nächste) Zeitraum beginnt."};
constexpr Drietal EIND_ONGELDIG{"De einddatum is geen geldige datum.", "The end date is not a valid date.",
                                "Das Enddatum ist kein gültiges Datum."};
constexpr Drietal EIND_VOOR{"De einddatum ligt vóór de volgende periode.", "The end date is before the next period.",
                            "Das Enddatum liegt vor dem nächsten Zeitraum."};
constexpr Drietal MAX_AANTAL{"Het aantal facturen moet tussen 1 en 9999 liggen.",
                             "The number of invoices must be between 1 and 9999.",
                             "Die Anzahl der Rechnungen muss zwischen 1 und 9999 liegen."};
constexpr Drietal VOORAF{"Eerder klaarzetten kan 0 tot 365 dagen.", "Preparing early can be 0 to 365 days.",
                         "Früher bereitstellen geht 0 bis 365 Tage."};
constexpr Drietal OPMERKINGEN{"De opmerkingen zijn te lang (hooguit 1000 tekens).",
                              "The notes are too long (1000 characters at most).",
                              "Die Bemerkungen sind zu lang (höchstens 1000 Zeichen)."};

// The language is picked at the call, so the constants above hold all three texts and a message is
// built only when it is needed.
std::string melding(const Drietal& d) { return std::string(tekst(d)); }

// Gives nullptr both for a missing key and for arguments that are no object, so callers need one
// test. A key holding JSON null does give a pointer. The pointer refers into args and lives no
// longer than args does.
const Json* veld(const Json& args, const char* sleutel) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(sleutel);
    return it == args.end() ? nullptr : &*it;
}

// A number without fraction or exponent within the signed 64-bit range.
std::optional<std::int64_t> json_geheel(const Json* v) {
    if (!v) return std::nullopt;
    // is_number_integer also says yes to unsigned numbers, so those are kept out here and get
    // their own range test below.
    if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<std::int64_t>();
    // 9223372036854775808 fits the unsigned type but not the signed one; without this test the
    // cast would turn it negative.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(v->get<std::uint64_t>());
    return std::nullopt;
}

// The trimmed text, or none when the value is no text.
std::optional<std::string> getrimde_tekst(const Json* v) {
    // None (no text at all) and an empty string (only white space) stay different results; the end
    // date and the maximum depend on that difference.
    if (!v || !v->is_string()) return std::nullopt;
    return std::string(witruimte_bijknippen(v->get_ref<const std::string&>()));
}

}  // namespace

std::optional<std::int64_t> geheel_getal_lezen(const Json& waarde) {
    if (auto g = json_geheel(&waarde)) return g;
    if (!waarde.is_string()) return std::nullopt;
    std::string_view t = witruimte_bijknippen(waarde.get_ref<const std::string&>());
    const bool negatief = !t.empty() && t.front() == '-';
    // Takes off one sign at most: "+5" leaves "5", while "+-5" leaves "-5" and fails the digit
    // test. The plus has to go because from_chars does not accept it.
    if (!t.empty() && (t.front() == '+' || negatief)) t.remove_prefix(1);
    // Catches the empty text as well as a lone "+" or "-".
    if (t.empty()) return std::nullopt;
    for (char c : t)
        if (c < '0' || c > '9') return std::nullopt;
    // With the minus kept, so that the lowest value reads too.
    if (negatief) t = std::string_view(t.data() - 1, t.size() + 1);
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Too many digits show up in ec: "9223372036854775808" gives none, not a clipped number.
    if (ec != std::errc{} || p != t.data() + t.size()) return std::nullopt;
    return v;
}

std::string opmerkingen_lezen(const Json& args) { return getrimde_tekst(veld(args, "opmerkingen")).value_or(""); }

std::string einddatum_ongeldig() { return melding(EIND_ONGELDIG); }

Uitkomst<PlanningInvoer> planning_invoer_controleren(const Json& args) {
    PlanningInvoer p;

    auto naam = getrimde_tekst(veld(args, "naam"));
    // A missing name, a name that is no text and a name of only spaces all get the same message.
    if (!naam || naam->empty()) return fout(melding(GEEN_NAAM));
    if (tekens_tellen(*naam) > 80) return fout(melding(NAAM_TE_LANG));
    p.naam = std::move(*naam);

    auto eenheid = getrimde_tekst(veld(args, "eenheid"));
    // Compared exactly, so "Maand" with a capital is refused.
    if (!eenheid || (*eenheid != "dag" && *eenheid != "week" && *eenheid != "maand" && *eenheid != "jaar"))
        return fout(melding(EENHEID));
    p.eenheid = std::move(*eenheid);

    if (auto elke = json_geheel(veld(args, "elke"))) {
        // A readable number outside the range is an error, unlike an unreadable one: 0 is refused,
        // 2.5 leaves elke at 1.
        if (*elke < 1 || *elke > 99) return fout(melding(ELKE));
        p.elke = *elke;
    }

    auto volgende_tekst = getrimde_tekst(veld(args, "volgende"));
    auto volgende = volgende_tekst ? iso_datum_lezen(*volgende_tekst) : std::nullopt;
    if (!volgende) return fout(melding(VOLGENDE));
    p.volgende = *volgende;

    // Absent, not a text or blank all mean a schedule without an end date; only a filled text has
    // to be a date.
    if (auto eind = getrimde_tekst(veld(args, "eindDatum")); eind && !eind->empty()) {
        auto d = iso_datum_lezen(*eind);
        if (!d) return fout(einddatum_ongeldig());
        // Needs p.volgende, so the start is read first. An end date equal to the start is
        // accepted.
        if (*d < p.volgende) return fout(melding(EIND_VOOR));
        p.eind_datum = *d;
    }

    if (const Json* m = veld(args, "maxAantal"); m && !m->is_null()) {
        // Unlike elke, the maximum may also come as text: "12" gives 12.
        auto v = geheel_getal_lezen(*m);
        if (v && *v >= 1 && *v <= 9999) {
            p.max_aantal = *v;
        } else if (v && *v == 0) {
            // 0 means no maximum.
        } else if (auto t = getrimde_tekst(m); !(t && t->empty())) {
            // Reached by 10000, -1, "abc", 2.5 and true. A blank text gives no number either, but
            // t is then empty and the maximum simply stays unset.
            return fout(melding(MAX_AANTAL));
        }
    }

    if (auto vooraf = json_geheel(veld(args, "vooraf"))) {
        if (*vooraf < 0 || *vooraf > 365) return fout(melding(VOORAF));
        p.vooraf = *vooraf;
    }

    p.opmerkingen = opmerkingen_lezen(args);
    if (tekens_tellen(p.opmerkingen) > 1000) return fout(melding(OPMERKINGEN));

    const Json* achteraf = veld(args, "achteraf");
    // Only a real JSON true counts; 1 and "true" give false.
    p.achteraf = achteraf && achteraf->is_boolean() && achteraf->get<bool>();
    return p;
}

}  // namespace vz
