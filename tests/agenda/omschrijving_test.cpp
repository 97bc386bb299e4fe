// The sentence of a pattern in the three languages, with the values the editor never writes.
#include <gtest/gtest.h>

#include "agenda/herhaling.h"
#include "kern/taal.h"

namespace vz {
namespace {

// Patterns are built from bare numbers and turned into a sentence that must match word for word in
// Dutch, English and German. record fills the pattern of a table row, and the loop in DrieTalen
// passes it to herhaling_omschrijving once per language. Its defaults give a yearly interval of 1,
// no weekdays and an Aantal of -1, which adds no ending to the sentence. ElkeTekst checks the
// opening words on their own through elke_tekst.
RecurrenceInfo record(std::uint8_t patroon, std::uint8_t soort, std::int32_t nummer, std::int32_t interval,
                      std::int32_t jaar = 1, std::uint8_t bits = 0, std::int32_t aantal = -1) {
    RecurrenceInfo r;
    r.Patroon = patroon, r.DagSoort = soort, r.DagNummer = nummer, r.Interval = interval, r.JaarInterval = jaar;
    r.WeekdagBits = bits, r.Aantal = aantal;
    return r;
}

TEST(AgendaOmschrijving, DrieTalen) {
    RecurrenceInfo tot = record(1, 0, 1, 1, 1, 0b10);
    // Aantal 0 makes the end date count: the sentence closes with t/m 31-12-2026, and the .75 of
    // the day, 18:00, does not show. An Aantal above 0 gives a number of times instead.
    tot.Aantal = 0, tot.Einddag = 46387.75;  // 31 December 2026
    // Weekday bits start at Sunday but are listed from Monday: 0b1011 has Sunday, Monday and
    // Wednesday set and reads ma, wo, zo. Bit 0x80 names no day, so alone it leaves an empty list.
    // In a yearly pattern Interval is the month, held within 1 to 12: 0 reads as January and 13 as
    // December.
    struct {
        RecurrenceInfo r;
        const char *nl, *en, *de;
    } const gevallen[] = {
        {record(0, 1, 1, 1), "Elke dag", "Every day", "Jeden Tag"},
        {record(0, 1, 1, 3, 1, 0, 10), "Elke 3 dagen, 10 keer", "Every 3 days, 10 times", "Alle 3 Tage, 10-mal"},
        {record(0, 2, 1, 5), "Elke werkdag", "Every weekday", "Jeden Werktag"},
        {record(0, 3, 1, 1), "Elke werkdag", "Every weekday", "Jeden Werktag"},
        {record(1, 0, 1, 2, 1, 0b1011), "Elke 2 weken op ma, wo, zo", "Every 2 weeks on Mon, Wed, Sun", "Alle 2 Wochen am Mo, Mi, So"},
        {record(1, 0, 1, 0, 1, 0x80), "Elke week op ", "Every week on ", "Jede Woche am "},
        {record(1, 0, 1, -4, 1, 0xff), "Elke week op ma, di, wo, do, vr, za, zo", "Every week on Mon, Tue, Wed, Thu, Fri, Sat, Sun",
         "Jede Woche am Mo, Di, Mi, Do, Fr, Sa, So"},
        {record(2, 0, 15, 1), "Elke maand op de 15e", "Every month on day 15", "Jeden Monat am 15."},
        {record(2, 0, 31, 3), "Elke 3 maanden op de 31e", "Every 3 months on day 31", "Alle 3 Monate am 31."},
        {record(2, 9, 5, 1), "Elke maand op de laatste vrijdag", "Every month on the last Friday", "Jeden Monat am letzten Freitag"},
        {record(2, 4, 0, 1), "Elke maand op de laatste zondag", "Every month on the last Sunday", "Jeden Monat am letzten Sonntag"},
        {record(2, 42, 2, 1), "Elke maand op de tweede dag", "Every month on the second day", "Jeden Monat am zweiten Tag"},
        {record(3, 0, 5, 3), "Elk jaar op 5 maart", "Every year on 5 March", "Jedes Jahr am 5. M\u00e4rz"},
        {record(3, 2, 1, 1, 2), "Elke 2 jaar op de eerste werkdag van januari", "Every 2 years on the first weekday of January",
         "Alle 2 Jahre am ersten Werktag im Januar"},
        {record(3, 3, 4, 0), "Elk jaar op de vierde weekenddag van januari", "Every year on the fourth weekend day of January",
         "Jedes Jahr am vierten Wochenendtag im Januar"},
        {record(9, 0, -1, 13, 0, 0, 1), "Elk jaar op -1 december, 1 keer", "Every year on -1 December, 1 times",
         "Jedes Jahr am -1. Dezember, 1-mal"},
        {tot, "Elke week op ma, t/m 31-12-2026", "Every week on Mon, until 31-12-2026", "Jede Woche am Mo, bis 31-12-2026"},
    };
    for (const auto& g : gevallen) {
        EXPECT_EQ(met_taal(NL, [&] { return herhaling_omschrijving(g.r); }), g.nl);
        EXPECT_EQ(met_taal(EN, [&] { return herhaling_omschrijving(g.r); }), g.en);
        EXPECT_EQ(met_taal(DE, [&] { return herhaling_omschrijving(g.r); }), g.de);
    }
}

TEST(AgendaOmschrijving, ElkeTekst) {
    EXPECT_EQ(elke_tekst(1, "dag"), "Elke dag");
    // Zero and negative intervals read as 1, so neither a number nor a plural appears.
    EXPECT_EQ(elke_tekst(0, "week"), "Elke week");
    EXPECT_EQ(elke_tekst(-3, "maand"), "Elke maand");
    EXPECT_EQ(elke_tekst(2, "maand"), "Elke 2 maanden");
    // An unknown unit falls back to the year, and Dutch keeps jaar unchanged after a number.
    EXPECT_EQ(elke_tekst(12, "eeuw"), "Elke 12 jaar");
    EXPECT_EQ(met_taal(EN, [] { return elke_tekst(1, "jaar"); }), "Every year");
    EXPECT_EQ(met_taal(DE, [] { return elke_tekst(99, "dag"); }), "Alle 99 Tage");
}

}  // namespace
}  // namespace vz
