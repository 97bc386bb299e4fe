// The sentence of a pattern, shown under the title of a series and after the recurrence sign
// of its occurrences.
#include <string>

#include <fmt/format.h>

#include "agenda/dagnummer.h"
#include "agenda/herhaling.h"
#include "kern/taal.h"

namespace vz {

namespace {

// Indexed by weekday number, Sunday 0 to Saturday 6, the same numbering as the bits of
// WeekdagBits, so the order is fixed. Each entry holds Dutch, English and German, in that order.
constexpr Drietal KORTE_DAGEN[7] = {{"zo", "Sun", "So"}, {"ma", "Mon", "Mo"}, {"di", "Tue", "Di"},
                                    {"wo", "Wed", "Mi"}, {"do", "Thu", "Do"}, {"vr", "Fri", "Fr"},
                                    {"za", "Sat", "Sa"}};

constexpr Drietal MAANDEN[12] = {
    {"januari", "January", "Januar"},     {"februari", "February", "Februar"}, {"maart", "March", "M\u00e4rz"},
    {"april", "April", "April"},          {"mei", "May", "Mai"},               {"juni", "June", "Juni"},
    {"juli", "July", "Juli"},             {"augustus", "August", "August"},    {"september", "September", "September"},
    {"oktober", "October", "Oktober"},    {"november", "November", "November"}, {"december", "December", "Dezember"}};

// Entries 0 to 3 serve DagNummer 1 to 4, entry 4 is "last". The German forms carry the ending
// needed after "am" in MAAND_RANG and JAAR_RANG.
constexpr Drietal RANGEN[5] = {{"eerste", "first", "ersten"},
                               {"tweede", "second", "zweiten"},
                               {"derde", "third", "dritten"},
                               {"vierde", "fourth", "vierten"},
                               {"laatste", "last", "letzten"}};

// Indexed by DagSoort itself, in the numbering of nde_dag_van_maand: 2 working day, 3 weekend day,
// 4 to 10 Sunday to Saturday. Entries 0 and 1 both read as a plain day.
constexpr Drietal SOORTEN[11] = {
    {"dag", "day", "Tag"},           {"dag", "day", "Tag"},
    {"werkdag", "weekday", "Werktag"}, {"weekenddag", "weekend day", "Wochenendtag"},
    {"zondag", "Sunday", "Sonntag"},  {"maandag", "Monday", "Montag"},
    {"dinsdag", "Tuesday", "Dienstag"}, {"woensdag", "Wednesday", "Mittwoch"},
    {"donderdag", "Thursday", "Donnerstag"}, {"vrijdag", "Friday", "Freitag"},
    {"zaterdag", "Saturday", "Samstag"}};

// The first phrase is for a step of one and has no placeholder; the second holds the {n} that
// elke_tekst fills in.
struct Eenheid {
    Drietal een, meer;
};
constexpr Eenheid DAG{{"Elke dag", "Every day", "Jeden Tag"}, {"Elke {n} dagen", "Every {n} days", "Alle {n} Tage"}};
constexpr Eenheid WEEK{{"Elke week", "Every week", "Jede Woche"},
                       {"Elke {n} weken", "Every {n} weeks", "Alle {n} Wochen"}};
constexpr Eenheid MAAND{{"Elke maand", "Every month", "Jeden Monat"},
                        {"Elke {n} maanden", "Every {n} months", "Alle {n} Monate"}};
constexpr Eenheid JAAR{{"Elk jaar", "Every year", "Jedes Jahr"}, {"Elke {n} jaar", "Every {n} years", "Alle {n} Jahre"}};

constexpr Drietal ELKE_WERKDAG{"Elke werkdag", "Every weekday", "Jeden Werktag"};
// {elke} takes a whole phrase from elke_tekst, such as "Every 2 weeks", which is why the sentence
// starts with it.
constexpr Drietal WEKELIJKS{"{elke} op {dagen}", "{elke} on {dagen}", "{elke} am {dagen}"};
constexpr Drietal MAAND_DAG{"{elke} op de {n}e", "{elke} on day {n}", "{elke} am {n}."};
constexpr Drietal MAAND_RANG{"{elke} op de {rang} {soort}", "{elke} on the {rang} {soort}", "{elke} am {rang} {soort}"};
// {jaar} is a phrase such as "Every year", not a year number; {n} is the day of the month.
constexpr Drietal JAAR_DAG{"{jaar} op {n} {maand}", "{jaar} on {n} {maand}", "{jaar} am {n}. {maand}"};
constexpr Drietal JAAR_RANG{"{jaar} op de {rang} {soort} van {maand}", "{jaar} on the {rang} {soort} of {maand}",
                            "{jaar} am {rang} {soort} im {maand}"};
constexpr Drietal KEER{", {n} keer", ", {n} times", ", {n}-mal"};
constexpr Drietal TOT{", t/m {d}", ", until {d}", ", bis {d}"};

}  // namespace

// A step below 2, zero and negatives included, reads as a step of one, just as the expansion
// raises such a step to 1. With 3 and "week" the English text is "Every 3 weeks". A unit other
// than the three tested counts as years.
std::string elke_tekst(std::int32_t n, std::string_view eenheid) {
    const Eenheid& e = eenheid == "dag" ? DAG : eenheid == "week" ? WEEK : eenheid == "maand" ? MAAND : JAAR;
    if (n < 2) return std::string(tekst(e.een));
    return tekst_format(e.meer, {{"n", std::to_string(n)}});
}

// Builds the sentence for the pattern first and then appends how the series ends. Patroon decides
// what the other fields mean: Interval is a step for daily, weekly and monthly patterns, but the
// month for a yearly one.
std::string herhaling_omschrijving(const RecurrenceInfo& r) {
    // DagNummer 2 gives index 1, "second"; 5 gives index 4, "last". The fallback keeps the index
    // inside the table.
    const std::string rang(tekst(RANGEN[r.DagNummer >= 1 && r.DagNummer <= 4 ? r.DagNummer - 1 : 4]));
    const std::string soort(tekst(SOORTEN[r.DagSoort <= 10 ? r.DagSoort : 0]));
    const std::string n = std::to_string(r.DagNummer);
    std::string zin;
    switch (r.Patroon) {
        case 0:
            zin = r.DagSoort == 1 ? elke_tekst(r.Interval, "dag") : std::string(tekst(ELKE_WERKDAG));
            break;
        case 1: {
            std::string dagen;
            for (int p = 1; p <= 7; ++p) {
                // For p 1 to 6 this is Monday to Saturday, and 7 wraps to 0, Sunday. Bits 0 and 1
                // set therefore read "Mon, Sun".
                const int w = p % 7;  // Monday first, Sunday last
                if (!(r.WeekdagBits & (1u << w))) continue;
                if (!dagen.empty()) dagen += ", ";
                dagen += tekst(KORTE_DAGEN[w]);
            }
            zin = tekst_format(WEKELIJKS, {{"elke", elke_tekst(r.Interval, "week")}, {"dagen", dagen}});
            break;
        }
        case 2:
            zin = r.DagSoort == 0
                      ? tekst_format(MAAND_DAG, {{"elke", elke_tekst(r.Interval, "maand")}, {"n", n}})
                      : tekst_format(MAAND_RANG, {{"elke", elke_tekst(r.Interval, "maand")}, {"rang", rang}, {"soort", soort}});
            break;
        default: {
            // Held within 1 to 12 because it indexes MAANDEN: 14 would read as December. The step
            // in years comes from JaarInterval.
            const int m = r.Interval < 1 ? 1 : r.Interval > 12 ? 12 : r.Interval;
            const std::string maand(tekst(MAANDEN[m - 1]));
            const std::string jaar = elke_tekst(r.JaarInterval, "jaar");
            zin = r.DagSoort == 0 ? tekst_format(JAAR_DAG, {{"jaar", jaar}, {"n", n}, {"maand", maand}})
                                  : tekst_format(JAAR_RANG, {{"jaar", jaar}, {"rang", rang}, {"soort", soort}, {"maand", maand}});
            break;
        }
    }
    // A positive Aantal is a number of occurrences, 0 means the series ends on Einddag, and a
    // negative one adds nothing because the series has no end.
    if (r.Aantal > 0) {
        zin += tekst_format(KEER, {{"n", std::to_string(r.Aantal)}});
    } else if (r.Aantal == 0) {
        // Day and month are padded to two digits, so 5 March 2024 reads 05-03-2024 in each
        // language.
        const KalenderDatum k = ole_datum(dag_van(r.Einddag));
        zin += tekst_format(TOT, {{"d", fmt::format("{:02}-{:02}-{}", k.dag, k.maand, k.jaar)}});
    }
    return zin;
}

}  // namespace vz
