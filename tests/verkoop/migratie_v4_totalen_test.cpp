// The upgrade from version 3 to 4 recomputes every document's totals with the engine: the
// data path on taken-over documents, where the engine's own rules decide the outcome.
#include <gtest/gtest.h>

#include "opwaardering/migratie.h"
#include "legacy.h"

using namespace vz;
using legacy::getal;
using legacy::rij;

namespace {

Db versie3() {
    Db db = legacy::basis();
    rij(db, "company", {{"CompanyID", 1}});
    rij(db, "klanten", {{"KlantID", 1}});
    legacy::tot_versie(db, 3);
    return db;
}

void document(Db& db, int h, double excl, double incl, legacy::Velden extra = {}) {
    rij(db, "cards", {{"CardsHandle", h}, {"MasterID", h}, {"KlantID", 1}, {"CompanyID", 1}, {"CardType", 0},
                      {"CardDatum", "2024-01-01"}, {"TotaalBedragExclBTW", excl}, {"TotaalBedragInclBTW", incl},
                      {"FullCardID", "D" + std::to_string(h)}, {"TotaalBtwBedrag", incl - excl},
                      {"NettoMarge", excl}, {"BrutoMarge", incl}});
    for (const auto& [k, w] : extra) {
        auto s = db.prepare(std::string("UPDATE cards SET \"") + k + "\" = ?2 WHERE CardsHandle = ?1");
        ASSERT_TRUE(s);
        s->bind(1, h);
        if (auto* i = std::get_if<std::int64_t>(&w.v)) s->bind(2, *i);
        if (auto* d = std::get_if<double>(&w.v)) s->bind(2, *d);
        if (auto* t = std::get_if<std::string>(&w.v)) s->bind(2, *t);
        ASSERT_TRUE(s->uitvoeren());
    }
}

void regel(Db& db, int h, int volgorde, double pct, double excl, double incl) {
    rij(db, "cardlines", {{"CardsHandle", h}, {"SortOrder", volgorde}, {"BtwCode", 1}, {"EenheidsBtwPercentage", pct},
                          {"Hoeveelheid", 1}, {"EenheidsPrijsExclBTW", excl}, {"TotaalPrijsExclBTWzonderKorting", excl},
                          {"TotaalPrijsInclBTWzonderKorting", incl}, {"TotaalPrijsExclBTW", excl},
                          {"TotaalPrijsInclBTW", incl}});
}

Json stap(Db& db) { return legacy::stap(db, migratie_v4, 3); }

}  // namespace

TEST(MigratieV4Totalen, EngineRulesDecide) {
    Db db = versie3();
    // Ten lines of 0.333: the engine rounds each line (3.30), the older product summed them
    // unrounded and rounded the total (3.33).
    document(db, 10, 3.33, 4.03);
    for (int i = 1; i <= 10; ++i) regel(db, 10, i, 21, 0.333, 0.40293);
    // An advance invoice of 30 % and its final invoice, linked by their shared master number:
    // the final invoice agrees only when the advance is deducted.
    document(db, 20, 300, 363, {{"IsVoorschotNota", 1}, {"VoorschotValue", 30.0}, {"VoorschotMasterID", 7}});
    regel(db, 20, 1, 21, 1000, 1210);
    document(db, 21, 700, 847, {{"IsEindNota", 1}, {"VoorschotMasterID", 7}});
    regel(db, 21, 1, 21, 1000, 1210);
    // Two lines of one group, entered in the editor as 21 % first and 21.004 % second, stored
    // with keys in the other order; the 10 % discount derives incl. from the group's rate.
    document(db, 30, 90000, 108900, {{"KortingOpTotaalBedrag", 10.0}});
    regel(db, 30, 20, 21.004, 50000, 60502);
    regel(db, 30, 10, 21, 50000, 60500);

    Json v = stap(db);
    const Json& a = v["aantallen"];
    EXPECT_EQ(a["nagerekend"], 4) << v.dump();
    EXPECT_EQ(a.value("oudeRekenwijze", 0), 1) << v.dump();
    EXPECT_FALSE(a.contains("totaalAnders")) << v.dump();
    EXPECT_EQ(v["meldingen"].back(),
              "1 documenten zijn met een oudere rekenwijze van VELDORIX uitgerekend (afronding, creditnota met negatief "
              "totaal); het vastgelegde totaal blijft staan.");
    // stored totals are never changed
    EXPECT_EQ(legacy::tekst(db, "SELECT group_concat(TotaalBedragExclBTW, ' ') FROM (SELECT TotaalBedragExclBTW FROM "
                                "cards ORDER BY CardsHandle)"),
              "3.33 300.0 700.0 90000.0");
}

TEST(MigratieV4Totalen, SevenDocumentsThatDifferAreListedSix) {
    Db db = versie3();
    for (int h = 41; h <= 47; ++h) {
        document(db, h, 50, 60.5);
        regel(db, h, 1, 21, 100, 121);
    }
    ASSERT_TRUE(db.exec("UPDATE cards SET FullCardID = '' WHERE CardsHandle = 44"));
    Json v = stap(db);
    EXPECT_EQ(v["aantallen"]["totaalAnders"], 7) << v.dump();
    EXPECT_EQ(v["meldingen"].back(), "7 van de 7 documenten hebben een totaal dat niet uit de regels volgt; het "
                                     "vastgelegde totaal blijft staan (D41, D42, D43, #44, D45, D46, ...).");
    EXPECT_EQ(getal(db, "PRAGMA user_version"), 4);
}
