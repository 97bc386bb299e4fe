// Step 2 -> 3: documents and payments rebuilt, the paid state moved into the view.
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

// Runs the step and hands back its report, with "versie", "aantallen" and "meldingen". A failed
// step becomes an exception carrying its error text, so a test ends there instead of checking rows
// the step did not produce.
Json stap(Db& db) {
    auto r = migratie_v3(db);
    if (!r) throw std::runtime_error(r.error());
    return *r;
}

// Two customers with one location each (1 and 2) and company 1, at version 2.
Db versie2() {
    // The rows go in at the base structure, before tot_versie, so that the earlier steps carry
    // them along. No location is inserted here: 1 and 2 have to be there once tot_versie has run.
    Db db = legacy::basis();
    rij(db, "company", {{"CompanyID", 1}});
    rij(db, "klanten", {{"KlantID", 1}, {"Adres", "Markt 1"}});
    rij(db, "klanten", {{"KlantID", 2}, {"Adres", "Markt 2"}});
    legacy::tot_versie(db, 2);
    return db;
}

// Dates are day numbers here: 45000 is 2023-03-15. The invoice gets no payment row, so status 1 is
// only a stored claim until betaling backs it. FullCardID is F plus the handle, the name by which
// the messages list an invoice.
void factuur(Db& db, int h, int status, double totaal, legacy::Velden extra = {}) {
    rij(db, "cards", {{"CardsHandle", h}, {"MasterID", h}, {"KlantID", 1}, {"CompanyID", 1}, {"CardType", 0},
                      {"CardStatus", status}, {"TotaalBedragInclBTW", totaal}, {"CardDatum", 45000},
                      {"FullCardID", "F" + std::to_string(h)}, {"LocatieID", 1}});
    // The extras follow as updates after the insert, so they can override a column filled above.
    // Their value is pasted in as SQL text: a string needs its own quotes, and a value that is not
    // an Sql makes std::get throw.
    for (const auto& [k, w] : extra) {
        auto s = db.prepare(std::string("UPDATE cards SET \"") + k + "\" = " +
                            std::get<legacy::Sql>(w.v).tekst + " WHERE CardsHandle = ?1");
        if (!s || !s->bind(1, h).uitvoeren()) throw std::runtime_error("update");
    }
}

// Day 45001 is 2023-03-16, the payment date the tests expect back. The invoice row itself is not
// touched, so its stored status can contradict its payments.
void betaling(Db& db, int h, double bedrag, legacy::Velden extra = {}) {
    std::int64_t id = rij(db, "cardpayments", {{"Cardshandle", h}, {"BedragVoldaan", bedrag}, {"DatumVoldaan", 45001}});
    for (const auto& [k, w] : extra) {
        auto s = db.prepare(std::string("UPDATE cardpayments SET \"") + k + "\" = " +
                            std::get<legacy::Sql>(w.v).tekst + " WHERE UniquePK = ?1");
        if (!s || !s->bind(1, id).uitvoeren()) throw std::runtime_error("update");
    }
}

// In SQLite one NULL makes a whole || chain NULL, so DatumBetaald, empty for an invoice that is
// not paid, is shown as a dash.
std::string stand(Db& db, int h) {
    return tekst(db, "SELECT Voldaan || '|' || DoorKlant || '|' || Openstaand || '|' || IsVoldaan || '|' || "
                     "IFNULL(DatumBetaald, '-') || '|' || Status FROM factuurstand WHERE CardsHandle = " +
                         std::to_string(h));
}

TEST(MigratieV3, BetaaldeStandVolgtUitDeBetaalregels) {
    Db db = versie2();
    factuur(db, 1, 1, 100);            // paid in full by two payments
    betaling(db, 1, 60);
    betaling(db, 1, 40);
    factuur(db, 2, 1, 50);             // "paid" without payment rows
    factuur(db, 3, 10, 50);            // reminded, partly paid
    betaling(db, 3, 10);
    factuur(db, 4, 0, 0);              // nothing to pay
    // Invoices 5 and 6 sit on either side of the limit: 100 - 99.995 leaves 0.005, which counts as
    // nothing open, while 100 - 99.99 leaves 0.01 and keeps the invoice open with status 9.
    factuur(db, 5, 0, 100);            // 0.005 short: paid
    betaling(db, 5, 99.995);
    factuur(db, 6, 0, 100);            // 0.01 short: open, partly paid
    betaling(db, 6, 99.99);
    // Status 4 outweighs the sum: only 30 of 100 is paid, yet 0 is open, and IsVoldaan stays 0.
    factuur(db, 7, 4, 100);            // credited
    betaling(db, 7, 30);
    factuur(db, 8, 0, 100);            // partly paid by the customer
    betaling(db, 8, 40);
    factuur(db, 9, 0, 100);            // settled by credit note 10
    rij(db, "cards", {{"CardsHandle", 10}, {"MasterID", 10}, {"KlantID", 1}, {"CardType", 2}, {"CardStatus", 0},
                      {"CompanyID", 1}, {"CardDatum", 45000}, {"TotaalBedragInclBTW", -100}});
    // The reference to credit note 10 separates settled from received: Voldaan becomes 100 while
    // DoorKlant stays 0.
    betaling(db, 9, 100, {{"CreditMasterID", Sql{"10"}}});

    Json v = stap(db);
    EXPECT_EQ(v["versie"], 3);
    EXPECT_EQ(stand(db, 1), "100.0|100.0|0|1|2023-03-16|1");
    // The stored status 1 gives way to 0, because no payment row covers the 50.
    EXPECT_EQ(stand(db, 2), "0|0|50.0|0|-|0");
    EXPECT_EQ(stand(db, 3), "10.0|10.0|40.0|0|-|10");
    // With a total of 0 the invoice is paid without any payment, so there is no payment date to
    // show.
    EXPECT_EQ(stand(db, 4), "0|0|0|1|-|1");
    EXPECT_EQ(stand(db, 5), "99.995|99.995|0|1|2023-03-16|1");
    EXPECT_EQ(stand(db, 6), "99.99|99.99|0.01|0|-|9");
    EXPECT_EQ(stand(db, 7), "30.0|30.0|0|0|-|4");
    EXPECT_EQ(stand(db, 8), "40.0|40.0|60.0|0|-|9");
    EXPECT_EQ(stand(db, 9), "100.0|0|0|1|2023-03-16|1");
    // Statuses 1 and 9 now follow from the payments in the view; an invoice row that still stored
    // one of them could contradict it.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM cards WHERE CardType = 0 AND CardStatus IN (1, 9)"), 0);
    EXPECT_EQ(getal(db, "SELECT CreditMasterID FROM cardpayments WHERE CardsHandle = 9"), 10);

    // Nine invoices plus credit note 10.
    EXPECT_EQ(v["aantallen"]["documenten"], 10);
    EXPECT_EQ(v["aantallen"]["betaalregels"], 8);
    EXPECT_EQ(v["aantallen"]["nuBetaald"], 3);  // 4, 5 and 9
    EXPECT_EQ(v["aantallen"]["facturenOpen"], 4);
    ASSERT_EQ(v["meldingen"].size(), 2u) << v.dump();
    // Only invoice 2 is named: invoice 1 also stood on 1, but 60 + 40 covers its 100.
    EXPECT_EQ(v["meldingen"][0], "1 factuur/facturen stonden op Betaald, maar de betaalregels dekken het bedrag niet; nu "
                                 "open of aanbetaald (F2)");
    // The escapes are the UTF-8 bytes of the euro sign. The space after them also ends the last
    // escape, which would otherwise take in the 0 as a further hex digit.
    EXPECT_EQ(v["meldingen"][1], "3 factuur/facturen staan nu op Betaald: er staat niets meer open (bijvoorbeeld "
                                 "facturen van \xE2\x82\xAC 0) (F4, F5, F9)");
    // The fixture stored 0 open everywhere: 2, 3, 6 and 8 are open now (7 is credited).
    EXPECT_EQ(v["aantallen"]["openstaandAnders"], 4);
}

TEST(MigratieV3, KolomWaardenEnVerwijzingen) {
    Db db = versie2();
    legacy::zonder_regels(db, "cards");
    // These documents have CardType 1 instead of 0, so the invoice rules for the paid state do not
    // apply: status 9 on document 1 is kept.
    auto doc = [&](int h, legacy::Velden velden) {
        rij(db, "cards", {{"CardsHandle", h}, {"MasterID", h}, {"KlantID", 1}, {"CompanyID", 1}, {"CardType", 1},
                          {"CardStatus", 0}, {"CardDatum", 45000}, {"LocatieID", 1}});
        for (const auto& [k, w] : velden) {
            auto s = db.prepare(std::string("UPDATE cards SET \"") + k + "\" = " + std::get<Sql>(w.v).tekst +
                                " WHERE CardsHandle = ?1");
            // ASSERT_TRUE returns from the lambda only, and the test itself runs on after a
            // failure here.
            ASSERT_TRUE(s && s->bind(1, h).uitvoeren());
        }
    };
    // -1, '-1', 'True' and 't' all become 1, and a missing currency becomes EUR.
    doc(1, {{"CardStatus", Sql{"9"}}, {"IsBtwVerlegd", Sql{"-1"}}, {"IsEindNota", Sql{"'-1'"}},
            {"IsShowQrCode", Sql{"'True'"}}, {"IsShowValuta", Sql{"'t'"}}, {"Valuta", Sql{"NULL"}}});
    // What is not recognised becomes 0: status 55, 'yes' and the flag value 2. The currency is
    // trimmed, and date 0 is replaced by BewerkDatum.
    doc(2, {{"CardStatus", Sql{"55"}}, {"IsBtwVerlegd", Sql{"'yes'"}}, {"IsEindNota", Sql{"2"}},
            {"Valuta", Sql{"' USD '"}}, {"CardDatum", Sql{"0"}}, {"BewerkDatum", Sql{"45000"}}});
    // Day numbers 1 and 2 do not count as real dates, so neither CardDatum nor BewerkDatum helps
    // and today is filled in. Company 7 does not exist.
    doc(3, {{"Valuta", Sql{"'   '"}}, {"CardDatum", Sql{"1"}}, {"BewerkDatum", Sql{"2"}}, {"CompanyID", Sql{"7"}}});
    // Location 2 belongs to customer 2 and this document to customer 1, so the reference is
    // emptied. Day 45030 is 2023-04-14.
    doc(4, {{"LocatieID", Sql{"2"}}, {"VervalDatum", Sql{"45030"}}, {"ComputerName", Sql{"' PC2 '"}}});
    doc(5, {{"LocatieID", Sql{"-1"}}, {"FullCardID", Sql{"NULL"}}});
    // Has to be set before the step runs: document 5 has no ComputerName, and GewijzigdDoor then
    // takes this name.
    ASSERT_EQ(::setenv("COMPUTERNAME", "BIJWERKER", 1), 0);
    Json v = stap(db);
    ::unsetenv("COMPUTERNAME");
    EXPECT_EQ(tekst(db, "SELECT CardStatus || IsBtwVerlegd || IsEindNota || IsShowQrCode || IsShowValuta || Valuta "
                        "FROM cards WHERE CardsHandle = 1"),
              "91111EUR");
    EXPECT_EQ(tekst(db, "SELECT CardStatus || IsBtwVerlegd || IsEindNota || Valuta || CardDatum FROM cards WHERE "
                        "CardsHandle = 2"),
              "000USD2023-03-15");
    EXPECT_EQ(tekst(db, "SELECT Valuta || CardDatum || IFNULL(CompanyID, '-') FROM cards WHERE CardsHandle = 3"),
              "EUR" + tekst(db, "SELECT date('now', 'localtime')") + "-");
    EXPECT_EQ(tekst(db, "SELECT IFNULL(LocatieID, '-') || VervalDatum || GewijzigdDoor FROM cards WHERE CardsHandle = 4"),
              "-2023-04-14PC2");
    EXPECT_EQ(tekst(db, "SELECT IFNULL(LocatieID, '-') || '|' || FullCardID || '|' || GewijzigdDoor FROM cards WHERE "
                        "CardsHandle = 5"),
              "-||BIJWERKER");
    EXPECT_EQ(getal(db, "SELECT WooOrderID + OriginalMasterID FROM cards WHERE CardsHandle = 1"), -2);  // NULL: defaults
    ASSERT_EQ(v["meldingen"].size(), 2u) << v.dump();
    EXPECT_EQ(v["meldingen"][0], "1 document(en) hoorden bij een bedrijf dat niet meer bestaat; bedrijf leeggemaakt.");
    // Only document 4 is counted. The -1 of document 5 is emptied as well, but without a message.
    EXPECT_EQ(v["meldingen"][1],
              "1 document(en) wezen naar een locatie van een andere klant of naar niets; locatie leeggemaakt.");

    // From now on a document cannot point at another customer's location.
    auto r = db.exec("UPDATE cards SET LocatieID = 2 WHERE CardsHandle = 1");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("De locatie hoort niet bij de klant van dit document."), std::string::npos);
}

TEST(MigratieV3, OntbrekendeKolommenEnBetaaldata) {
    Db db = versie2();
    // The two dates serve different gaps: 45010 (2023-03-25) fills the undated payments, and 45005
    // (2023-03-20) replaces CardDatum once that column is gone.
    factuur(db, 1, 0, 100, {{"DatumBetaald", Sql{"45010"}}, {"BewerkDatum", Sql{"45005"}}});
    betaling(db, 1, 10, {{"DatumVoldaan", Sql{"0"}}});
    betaling(db, 1, 10, {{"DatumVoldaan", Sql{"NULL"}}});
    factuur(db, 2, 0, 100, {{"DatumBetaald", Sql{"45010"}}});
    // This payment stays undated despite DatumBetaald, as invoice 2 also has payments with a date
    // of their own.
    betaling(db, 2, 10, {{"DatumVoldaan", Sql{"0"}}});
    betaling(db, 2, 10);
    betaling(db, 3, 10);  // no such document
    // 0 is emptied silently, while 77 points at a credit note that is not there and is reported.
    betaling(db, 2, 5, {{"CreditMasterID", Sql{"0"}}});
    betaling(db, 2, 5, {{"CreditMasterID", Sql{"77"}}});
    // Columns can go only after the rows are in, since factuur still writes CardDatum.
    legacy::kolom_weg(db, "cards", "WooOrderID");
    legacy::kolom_weg(db, "cards", "CardDatum");
    Json v = stap(db);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM cards WHERE WooOrderID = -1"), 2);
    EXPECT_EQ(tekst(db, "SELECT CardDatum FROM cards WHERE CardsHandle = 1"), "2023-03-20");
    // group_concat skips NULL, so without the dash the undated payment would drop out of the list
    // unnoticed. The inner ORDER BY puts the payments in order of entry.
    EXPECT_EQ(tekst(db, "SELECT group_concat(IFNULL(DatumVoldaan, '-')) FROM (SELECT * FROM cardpayments ORDER BY UniquePK)"),
              "2023-03-25,2023-03-25,-,2023-03-16,2023-03-16,2023-03-16");
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM cardpayments WHERE CreditMasterID IS NOT NULL"), 0);
    EXPECT_EQ(v["aantallen"]["betaaldatumAangevuld"], 2);
    ASSERT_EQ(v["meldingen"].size(), 2u) << v.dump();
    EXPECT_EQ(v["meldingen"][0], "1 betaalregel(s) zonder document; niet overgenomen.");
    EXPECT_EQ(v["meldingen"][1], "1 creditregel(s) verwezen naar een creditfactuur die niet meer bestaat; telt nu als betaling.");
}

TEST(MigratieV3, NummerlijstVanHoogstensZes) {
    // Six is the last count listed in full; the seventh invoice turns into the dots while the
    // number in front still says 7.
    for (int aantal : {6, 7}) {
        Db db = versie2();
        for (int h = 1; h <= aantal; ++h) factuur(db, h, 1, 10);
        Json v = stap(db);
        std::string verwacht = std::to_string(aantal) +
                               " factuur/facturen stonden op Betaald, maar de betaalregels dekken het bedrag niet; nu "
                               "open of aanbetaald (F1, F2, F3, F4, F5, F6" +
                               (aantal == 7 ? ", ...)" : ")");
        ASSERT_EQ(v["meldingen"].size(), 1u);
        EXPECT_EQ(v["meldingen"][0], verwacht);
    }
}

TEST(MigratieV3, FoutGeeftDeContext) {
    Db db = versie2();
    rij(db, "cards", {{"CardsHandle", 1}, {"MasterID", 1}, {"KlantID", 1}, {"CardType", 7}});
    // Called directly, because stap would throw and the error text could not be compared.
    auto r = migratie_v3(db);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Facturen (documenten): ")) << r.error();
}

}  // namespace
}  // namespace vz
