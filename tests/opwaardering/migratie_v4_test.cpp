// Step 3 -> 4: document lines rebuilt, derived totals computed, totals recomputed.
#include <gtest/gtest.h>

#include "opwaardering/hulp.h"
#include "opwaardering/migratie.h"
#include "legacy.h"

namespace vz {
namespace {

using legacy::getal;
using legacy::rij;
using legacy::Sql;
using legacy::tekst;

// The migratie_v3 tests have a function of the same name and signature; the unnamed namespace
// keeps the two apart when both are linked into one program.
Json stap(Db& db) {
    auto r = migratie_v4(db);
    if (!r) throw std::runtime_error(r.error());
    return *r;
}

// Customer 0 is there for the sample document in the last test. Product 5 is the one product a
// line can validly point at; 7 is left out on purpose by the tests that use it.
Db versie3() {
    Db db = legacy::basis();
    rij(db, "company", {{"CompanyID", 1}});
    rij(db, "klanten", {{"KlantID", 0}});
    rij(db, "klanten", {{"KlantID", 1}});
    rij(db, "producten", {{"ProductID", 5}});
    legacy::tot_versie(db, 3);
    return db;
}

// Dates are ISO text from version 3 on. The VAT amount and margins are stored exactly as the
// totals imply, 121 - 100 = 21 for instance, so the step finds a difference only where a test
// changes a column afterwards.
void document(Db& db, int h, double excl, double incl, int klant = 1) {
    rij(db, "cards", {{"CardsHandle", h}, {"MasterID", h}, {"KlantID", klant}, {"CardType", 0}, {"CardDatum", "2024-01-01"},
                      {"TotaalBedragExclBTW", excl}, {"TotaalBedragInclBTW", incl}, {"FullCardID", "D" + std::to_string(h)},
                      {"TotaalBtwBedrag", incl - excl}, {"NettoMarge", excl}, {"BrutoMarge", incl}});
}

// One piece without discount, so the totals with and without discount are equal. The document's
// own totals are not updated, which lets a test make lines and totals disagree.
std::int64_t regel(Db& db, int h, double excl, double incl, legacy::Velden extra = {}) {
    std::int64_t id = rij(db, "cardlines", {{"CardsHandle", h}, {"BtwCode", 1}, {"EenheidsBtwPercentage", 21},
                                            {"Hoeveelheid", 1}, {"EenheidsPrijsExclBTW", excl},
                                            {"TotaalPrijsExclBTWzonderKorting", excl}, {"TotaalPrijsInclBTWzonderKorting", incl},
                                            {"TotaalPrijsExclBTW", excl}, {"TotaalPrijsInclBTW", incl}});
    // Without its key (a table as a replayed dump has it) the row still gets its number.
    if (!db.exec("UPDATE cardlines SET UniquePK = rowid WHERE UniquePK IS NULL")) throw std::runtime_error("sleutel");
    for (const auto& [k, w] : extra) {
        // Selects on rowid, which identifies the row whether or not UniquePK is the table's key.
        auto s = db.prepare(std::string("UPDATE cardlines SET \"") + k + "\" = " + std::get<Sql>(w.v).tekst +
                            " WHERE rowid = ?1");
        if (!s || !s->bind(1, id).uitvoeren()) throw std::runtime_error("update");
    }
    return id;
}

TEST(MigratieV4, RegelsWordenRechtgezetEnGeteld) {
    Db db = versie3();
    legacy::zonder_regels(db, "cardlines");
    document(db, 1, 0, 0);
    // The amounts of 12.5 are set to 0, but quantity 1 and cost price 3 survive. SortOrder 30
    // makes the first line inserted the last one, number 5.
    regel(db, 1, 12.5, 12.5, {{"IsTextRegel", Sql{"'True'"}}, {"SortOrder", Sql{"30"}}, {"KostPrijsExclBTW", Sql{"3"}}});
    // Two faults in one line: VAT code 20 is unknown and becomes -1, and product 7 does not exist,
    // so the reference is emptied and counted.
    regel(db, 1, 0, 0, {{"BtwCode", Sql{"20"}}, {"SortOrder", Sql{"10"}}, {"ProductID", Sql{"7"}}});
    regel(db, 1, 0, 0, {{"BtwCode", Sql{"NULL"}}, {"SortOrder", Sql{"20"}}, {"ProductID", Sql{"5"}}});
    // This line and the next share SortOrder 3; UniquePK decides, so they become 1 and 2.
    // Discounts are pulled to the nearest bound, 150 to 100 and -5 to 0. Products 0 and -1 mean no
    // product and are not counted as vanished.
    regel(db, 1, 0, 0, {{"UserRegelKortingPercentage", Sql{"150"}}, {"SortOrder", Sql{"3"}}, {"ProductID", Sql{"0"}}});
    regel(db, 1, 0, 0, {{"UserRegelKortingPercentage", Sql{"-5"}}, {"SortOrder", Sql{"3"}}, {"ProductID", Sql{"-1"}},
                        {"EenheidsBtwPercentage", Sql{"-21"}}, {"CardLineType", Sql{"2"}}});
    // Dropped before the counting: its VAT code 40 is not among the 2 unknown codes, nor the line
    // among the 5 taken over.
    regel(db, 99, 0, 0, {{"BtwCode", Sql{"40"}}});  // no such document
    Json v = stap(db);
    Json a = v["aantallen"];
    ASSERT_TRUE(a.contains("tekstregelMetBedrag")) << v.dump();
    EXPECT_EQ(a["tekstregelMetBedrag"], 1);
    EXPECT_EQ(a["onbekendeBtwCode"], 2);
    EXPECT_EQ(a["kortingBuiten0tot100"], 2);
    EXPECT_EQ(a["productVerdwenen"], 1);
    EXPECT_EQ(a["dubbelVolgnummer"], 1);
    EXPECT_EQ(a["regels"], 5);
    // New numbers run from 1 without gaps: the old order 3, 3, 10, 20, 30 becomes 1 to 5.
    // UniquePK, the second field, shows that the lines keep their identity.
    EXPECT_EQ(tekst(db, "SELECT group_concat(x, ' ') FROM (SELECT SortOrder || ':' || UniquePK || ':' || BtwCode || ':' || "
                        "IFNULL(ProductID, '-') || ':' || UserRegelKortingPercentage || ':' || EenheidsBtwPercentage || "
                        "':' || CardLineType AS x FROM cardlines ORDER BY SortOrder)"),
              "1:4:1:-:100.0:21.0:0 2:5:1:-:0.0:0.0:0 3:2:-1:-:0.0:21.0:0 4:3:-1:5:0.0:21.0:0 5:1:1:-:0.0:21.0:0");
    // The first two amounts have no separator between them, so "0.00.0" is 0.0 twice.
    EXPECT_EQ(tekst(db, "SELECT EenheidsPrijsExclBTW || TotaalPrijsInclBTW || '|' || Hoeveelheid || '|' || KostPrijsExclBTW "
                        "FROM cardlines WHERE IsTextRegel = 1"),
              "0.00.0|1.0|3.0");
    EXPECT_EQ(v["meldingen"][0], "1 tekstregel(s) hadden een bedrag; dat is op 0 gezet.");
    EXPECT_EQ(v["meldingen"][1], "2 regel(s) met een onbekende btw-code; nu 'onbekend' (-1).");
    EXPECT_EQ(v["meldingen"][2], "1 regel(s) zonder document; niet overgenomen.");
    EXPECT_EQ(tabel_bestaat(db, "cardsbtwcode"), false);
    EXPECT_FALSE(*kolom_bestaat(db, "cards", "AantalItems"));
    // A text line with an amount is refused from now on.
    EXPECT_FALSE(db.exec("UPDATE cardlines SET TotaalPrijsExclBTW = 1 WHERE IsTextRegel = 1"));
}

TEST(MigratieV4, AfgeleideKolommenVolgenVoortaanDeTotalen) {
    Db db = versie3();
    document(db, 1, 100, 121);
    document(db, 2, 100, 121);
    // Against a computed 21, 21.01 counts as different and 21.004 does not. The stored discount of
    // 5 differs on both documents, since the computed one is 0.0 even with TotaalAbsoluteNetto
    // 0.005 above the net total.
    ASSERT_TRUE(db.exec("UPDATE cards SET TotaalBtwBedrag = 21.01 WHERE CardsHandle = 1;"
                        "UPDATE cards SET TotaalBtwBedrag = 21.004 WHERE CardsHandle = 2;"
                        "UPDATE cards SET TotaalAbsoluteNetto = 100.005, TotaalKorting = 5"));
    Json v = stap(db);
    EXPECT_EQ(v["aantallen"]["TotaalBtwBedragAnders"], 1);
    EXPECT_EQ(v["aantallen"]["TotaalKortingAnders"], 2);
    // A column without differences gets no entry at all, not a 0, and is left out of the message
    // too.
    EXPECT_FALSE(v["aantallen"].contains("NettoMargeAnders"));
    EXPECT_EQ(v["meldingen"][0], "Marge, btw-bedrag en korting worden nu altijd uit de totalen berekend; bij oudere "
                                 "documenten verandert de opgeslagen waarde (TotaalBtwBedrag 1, TotaalKorting 2).");
    EXPECT_EQ(tekst(db, "SELECT TotaalBtwBedrag || '|' || NettoMarge || '|' || BrutoMarge || '|' || TotaalKorting FROM "
                        "cards WHERE CardsHandle = 1"),
              "21.0|100.0|121.0|0.0");
    // A direct write has to fail, or the amount could drift away from the totals again.
    EXPECT_FALSE(db.exec("UPDATE cards SET TotaalBtwBedrag = 1"));
}

TEST(MigratieV4, TotalenNagerekend) {
    Db db = versie3();
    document(db, 1, 100, 121);  // agrees
    regel(db, 1, 100, 121);
    document(db, 2, 90, 110);  // differs
    regel(db, 2, 100, 121);
    // Equal in size and opposite in sign is accepted: document 3 is recomputed but not reported as
    // different.
    document(db, 3, -100, -121);  // credit note stored with the opposite sign
    regel(db, 3, 100, 121);
    document(db, 4, 5, 5);  // only a text line: not recomputed
    regel(db, 4, 0, 0, {{"IsTextRegel", Sql{"1"}}});
    // Its 5 against a line of 100 would be reported if it were recomputed, so the single D2 in the
    // message also proves that it was skipped.
    document(db, 5, 5, 5, 0);  // sample document of customer 0: not recomputed
    regel(db, 5, 100, 121);
    Json v = stap(db);
    EXPECT_EQ(v["aantallen"]["nagerekend"], 3) << v.dump();
    EXPECT_EQ(v["aantallen"]["oudeRekenwijze"], 1) << v.dump();
    EXPECT_EQ(v["aantallen"]["totaalAnders"], 1) << v.dump();
    EXPECT_EQ(v["meldingen"].back(), "1 van de 3 documenten hebben een totaal dat niet uit de regels volgt; het "
                                     "vastgelegde totaal blijft staan (D2).");
    // The lines add up to 100, but the step only reports this: the recorded 90 is not overwritten.
    EXPECT_EQ(getal(db, "SELECT TotaalBedragExclBTW FROM cards WHERE CardsHandle = 2"), 90);
}

}  // namespace
}  // namespace vz
