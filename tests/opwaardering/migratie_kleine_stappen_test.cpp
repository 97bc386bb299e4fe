// Steps 6 -> 7 (documents in creation), 8 -> 9 (one key per document) and 36 -> 37 (authors of
// document actions).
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

// Throws where legacy::stap would go on, so a failed step ends the test with its own message.
template <class F>
Json stap(F f, Db& db) {
    auto r = f(db);
    if (!r) throw std::runtime_error(r.error());
    return *r;
}

// Documents at version 4, then marked as 6 or 8: the steps in between touch other tables.
Db documenten(int versie) {
    Db db = legacy::basis();
    rij(db, "company", {{"CompanyID", 1}});
    // `doc` puts every document under this customer. The row goes in while the table still has its
    // legacy shape, so the step to 2 converts it.
    rij(db, "klanten", {{"KlantID", 1}});
    legacy::tot_versie(db, 4);
    // Only the number changes here; the tables keep their shape of version 4.
    if (!db.exec("PRAGMA user_version = " + std::to_string(versie))) throw std::runtime_error("versie");
    return db;
}

// The master number is ten times the handle, so the two can't be confused: 10 means document 1 and
// 50 means document 5. Values in `extra` must be Sql, as std::get throws on anything else.
void doc(Db& db, int h, int soort, legacy::Velden extra = {}) {
    rij(db, "cards", {{"CardsHandle", h}, {"MasterID", h * 10}, {"KlantID", 1}, {"CardType", soort},
                      {"CardDatum", "2024-01-01"}, {"TotaalBedragInclBTW", 100}});
    for (const auto& [k, w] : extra) {
        auto s = db.prepare(std::string("UPDATE cards SET \"") + k + "\" = " + std::get<Sql>(w.v).tekst +
                            " WHERE CardsHandle = ?1");
        if (!s || !s->bind(1, h).uitvoeren()) throw std::runtime_error("update");
    }
}

TEST(MigratieV7, DocumentenInDeMaak) {
    Db db = documenten(6);
    doc(db, 1, 0);
    EXPECT_EQ(stap(migratie_v7, db).dump(), R"({"versie":7})");
    // `basis` leaves foreign keys off; without this line the DELETE below would not take the row
    // in cardsindemaak along.
    ASSERT_TRUE(db.exec("PRAGMA foreign_keys = ON"));
    ASSERT_TRUE(db.exec("INSERT INTO cardsindemaak VALUES (1, 's', NULL, '2026-01-01 10:00:00')"));
    // Same document, other text: a document can have one row at most.
    EXPECT_FALSE(db.exec("INSERT INTO cardsindemaak VALUES (1, 't', NULL, '2026-01-01 10:00:00')"));
    EXPECT_FALSE(db.exec("INSERT INTO cardsindemaak VALUES (2, '', NULL, '2026-01-01 10:00:00')"));
    ASSERT_TRUE(db.exec("DELETE FROM cards WHERE CardsHandle = 1"));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM cardsindemaak"), 0);
}

TEST(MigratieV9, MeesternummersWordenHandles) {
    Db db = documenten(8);
    doc(db, 1, 0);
    // Master number 10 is found and becomes handle 1. The 999 of document 3 belongs to nothing, so
    // it is cleared and reported; the 0 of document 4 means no reference and is cleared without a
    // report.
    doc(db, 2, 2, {{"OriginalMasterID", Sql{"10"}}});
    doc(db, 3, 2, {{"OriginalMasterID", Sql{"999"}}});
    doc(db, 4, 0, {{"OriginalMasterID", Sql{"0"}}, {"CardsHandleToOfferte", Sql{"5"}}, {"VoorschotMasterID", Sql{"10"}}});
    doc(db, 5, 1);
    // The quote column already holds handles, not master numbers. The 5 of document 4 is therefore
    // kept, while this 50 is cleared, although it is the master number of document 5.
    doc(db, 6, 0, {{"CardsHandleToOfferte", Sql{"50"}}});
    // Master number 20 is credit invoice 2, so this line stays. The line with 777 below has no
    // credit invoice and is left out.
    rij(db, "cardpayments", {{"CardsHandle", 1}, {"BedragVoldaan", 60}, {"CreditMasterID", 20}});
    rij(db, "cardpayments", {{"CardsHandle", 1}, {"BedragVoldaan", 10}});
    ASSERT_TRUE(db.exec("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, CreditMasterID) VALUES (1, 5, 777)"));
    rij(db, "cardactionlog", {{"MasterID", 10}});
    rij(db, "emaillog", {{"MasterID", 10}});
    rij(db, "emaillog", {{"MasterID", 990}});
    // Both 990 and -1 end without a document, but only 990 is counted in the report.
    rij(db, "emaillog", {{"MasterID", -1}});
    // The step must also run on a database that lacks this table.
    legacy::tabel_weg(db, "peppolcards");

    Json v = stap(migratie_v9, db);
    EXPECT_EQ(v["aantallen"].dump(),
              R"({"camtentries":0,"cardactionlog":1,"creditregels":1,"emaillog":1,"naarOfferte":1,"naarOrigineel":1,)"
              R"("naarVoorschot":1,"offerteakkoord":0,"urenritten":0})");
    EXPECT_EQ(v["meldingen"].dump(),
              R"(["1 document(en) wezen naar een origineel van een creditfactuur die niet meer bestaat; verwijzing leeggemaakt.",)"
              R"("1 document(en) wezen naar een offerte die niet meer bestaat; verwijzing leeggemaakt.",)"
              R"("1 betaalregel(s) van een creditfactuur die niet meer bestaat; weggelaten.",)"
              R"("emaillog: 1 regel(s) hoorden bij een document dat niet meer bestaat; zonder document bewaard."])");
    // Each group shows original, advance and quote of one document, in order of handle: "1--" is
    // document 2 and "-15" is document 4, with advance 1 and quote 5.
    EXPECT_EQ(tekst(db, "SELECT group_concat(IFNULL(CardsHandleToOrigineel, '-') || IFNULL(CardsHandleToVoorschot, '-') || "
                        "IFNULL(CardsHandleToOfferte, '-'), ' ') FROM (SELECT * FROM cards ORDER BY CardsHandle)"),
              "--- 1-- --- -15 --- ---");
    for (const char* k : {"OriginalMasterID", "VoorschotMasterID", "CardsHandleToOfferte_oud"})
        EXPECT_FALSE(*kolom_bestaat(db, "cards", k)) << k;
    EXPECT_FALSE(*kolom_bestaat(db, "emaillog", "MasterID"));
    EXPECT_TRUE(*kolom_bestaat(db, "cardactionlog", "CardsHandle"));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('cardactionlog_masterid', 'emaillog_masterid')"), 0);
    // A credit settlement is no payment by the customer.
    EXPECT_EQ(tekst(db, "SELECT Voldaan || '|' || DoorKlant || '|' || Status FROM factuurstand WHERE CardsHandle = 1"),
              "70.0|10.0|9");

    ASSERT_TRUE(db.exec("PRAGMA foreign_keys = ON"));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
    ASSERT_TRUE(db.exec("DELETE FROM cards WHERE CardsHandle = 1"));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM cardpayments"), 0);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM cardactionlog"), 0);
    // Mail lines outlive their document: the one of document 1 loses its handle and joins the two
    // that had none, whereas payments and actions are deleted along.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM emaillog WHERE CardsHandle IS NULL"), 3);
    EXPECT_EQ(getal(db, "SELECT CardsHandleToOrigineel IS NULL AND CardsHandleToVoorschot IS NULL FROM cards WHERE "
                        "CardsHandle = 2"),
              1);
}

TEST(MigratieV37, DoorEnUitvoerNaar) {
    Db db = documenten(8);
    doc(db, 1, 0);
    doc(db, 2, 0);
    doc(db, 3, 0);
    // The step to 9 has to run first, because it gives cardactionlog the CardsHandle column that
    // `actie` fills.
    stap(migratie_v9, db);
    ASSERT_TRUE(db.exec("PRAGMA user_version = 36"));
    rij(db, "loginusers", {{"LoginUserID", 4}, {"VolledigeNaam", "  Jan Jansen  "}});
    auto actie = [&](int h, int cat, int gebruiker) {
        rij(db, "cardactionlog", {{"CardsHandle", h}, {"Category", cat}, {"LoginUserID", gebruiker}});
    };
    actie(1, 5, 4);
    actie(1, 5, 4);
    // There is no user 9, so this action stays without a name.
    actie(1, 7, 9);
    actie(2, 11, 4);
    actie(2, 12, 4);
    Json v = stap(migratie_v37, db);
    EXPECT_EQ(v.dump(), R"({"namen":4,"uitvoerNaar":2,"versie":37})");
    EXPECT_EQ(tekst(db, "SELECT group_concat(Door, '|') FROM (SELECT Door FROM cardactionlog ORDER BY UniquePK)"),
              "Jan Jansen|Jan Jansen||Jan Jansen|");
    // Document 1 has category 5 twice but gets each word once. Document 3 has no actions and must
    // hold an empty text: group_concat skips NULL, and the last separator would then be missing.
    EXPECT_EQ(tekst(db, "SELECT group_concat(UitvoerNaar, '|') FROM (SELECT UitvoerNaar FROM cards ORDER BY CardsHandle)"),
              "Print, Email|PEPPOL|");
    // A column that is already there is kept; the fill still runs.
    ASSERT_TRUE(db.exec("PRAGMA user_version = 36; UPDATE cardactionlog SET Door = ''"));
    EXPECT_EQ(stap(migratie_v37, db)["namen"], 4);
}

TEST(MigratieV37, ZonderActielog) {
    // The step does not ask for version 36: it runs here on a bare base structure at version 0 and
    // still reports 37.
    Db db = legacy::basis(":memory:", false);
    legacy::tabel_weg(db, "cardactionlog");
    EXPECT_EQ(stap(migratie_v37, db).dump(), R"({"namen":0,"uitvoerNaar":0,"versie":37})");
}

}  // namespace
}  // namespace vz
