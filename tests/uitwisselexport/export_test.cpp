// The export: its helpers, the products, payments and expenses builders, the opdracht with
// its arguments, the choices, the gate through the real dispatcher, and real readers
// (openpyxl, LibreOffice) as oracles of the workbooks made from the builders' sheets.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "db/db.h"
#include "gereedschap.h"
#include "hulp.h"
#include "kern/dispatcher.h"
#include "kern/taal.h"
#include "omgeving.h"
#include "testdb.h"
#include "uitwissel/xlsx.h"
#include "uitwisselexport/arms_uitwisselexport.h"
#include "uitwisselexport/exportbladen.h"
#include "uitwisselexport/exporthulp.h"
#include "uitwisselexport/uitwisselexport.h"

using namespace vz;

namespace {

// A real new database with the few records the exports read.
struct ExportDb {
    // Must stay above db, which refers into it.
    test::TestDb t;
    Db& db = t.db;

    // A failed statement ends this helper, not the test that called it, so later checks may fail
    // as a consequence.
    void sql(const std::string& s) {
        auto r = db.exec(s);
        ASSERT_TRUE(r) << s << ": " << (r ? "" : r.error());
    }
    // The name is bound as a parameter; the other fields are fixed. Problems are reported with
    // EXPECT because the function must return the new id.
    std::int64_t bedrijf(const std::string& naam) {
        auto r = db.uitvoeren("INSERT INTO company (CompanyName, VolledigeNaam, Adres, AdresExtra, Postcode, Woonplaats, "
                              "Provincie, Land, LandID, BankRekening, BankTenaam, KvKnummer, BTWnr, Telefoon, Website, GSM, "
                              "BankrekeningExtra, BankExtraTenaam, CompanyCardIdPrefix, IsVrijgesteldVanBTW) VALUES "
                              "(?1, '', '', '', '', '', '', '', 1, '', '', '', '', '', '', '', '', '', '', 0)",
                              naam);
        EXPECT_TRUE(r) << (r ? "" : r.error());
        return db.laatste_id();
    }
    // The database picks the customer number. Tests that need it use the id returned here.
    std::int64_t klant(const std::string& naam) {
        auto r = db.uitvoeren("INSERT INTO klanten (Bedrijfsnaam) VALUES (?1)", naam);
        EXPECT_TRUE(r) << (r ? "" : r.error());
        return db.laatste_id();
    }
    // An invoice (or with soort 0 anything) with its number and total; gives its handle.
    std::int64_t kaart(std::int64_t klant, const std::string& datum, const std::string& nummer, std::optional<std::int64_t> bedrijf,
                       double incl, int soort = 0) {
        // Static, so the numbering runs on across the databases of one test process. A test cannot
        // count on a particular CardID and has to read it back, as
        // MethodFilterCompanyAndUnfilledMethod does.
        static int master = 1000;
        // Parameter ?1 is used twice, giving MasterID and CardID the same number.
        auto r = db.uitvoeren("INSERT INTO cards (MasterID, CardType, KlantID, CardDatum, FullCardID, CardID, CompanyID, "
                              "TotaalBedragInclBTW) VALUES (?1, ?2, ?3, ?4, ?5, ?1, ?6, ?7)",
                              ++master, soort, klant, datum, nummer, bedrijf, incl);
        EXPECT_TRUE(r) << (r ? "" : r.error());
        return db.laatste_id();
    }
    // Without credit the column is NULL and the export calls the customer the payer. With a handle
    // the payment reads as settled with that credit note.
    void betaling(std::int64_t kaart, double bedrag, const std::string& via, const std::string& datum,
                  std::optional<std::int64_t> credit = std::nullopt) {
        auto r = db.uitvoeren("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan, "
                              "CreditCardsHandle) VALUES (?1, ?2, ?3, ?4, ?5)",
                              kaart, bedrag, via, datum, credit);
        EXPECT_TRUE(r) << (r ? "" : r.error());
    }
    // IsBetaald is fixed at 1, so expenses made here read "ja" in the paid column.
    // FlagTwoIsNotDeductibleButReadsYes covers the 0.
    std::int64_t uitgave(const std::string& datum, const std::string& titel, std::optional<std::int64_t> bedrijf = std::nullopt,
                         std::optional<std::int64_t> klant = std::nullopt) {
        auto r = db.uitvoeren("INSERT INTO uitgaven (Datum, Titel, CompanyID, KlantID, IsBetaald) VALUES (?1, ?2, ?3, ?4, 1)", datum,
                              titel, bedrijf, klant);
        EXPECT_TRUE(r) << (r ? "" : r.error());
        return db.laatste_id();
    }
    // Quantity and line totals are not given. For a price of 100 at 21 % TotalsLinesAndOrder still
    // expects a quantity of 1.0 and totals of 100.0 and 121.0.
    void regel(std::int64_t uitgave, const std::string& omschrijving, double prijs, double btw, int aftrekbaar = 1, int volgorde = 0) {
        auto r = db.uitvoeren("INSERT INTO uitgaveregels (UitgaveID, Omschrijving, PrijsExclBTW, BtwPercentage, IsBtwAftrekbaar, "
                              "Volgorde) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                              uitgave, omschrijving, prijs, btw, aftrekbaar, volgorde);
        EXPECT_TRUE(r) << (r ? "" : r.error());
    }
};

// A private in-memory database with the given tables (legacy forms today's schema refuses).
Db geheugen_met(std::string_view sql) {
    // Throws instead of returning an error, so callers get a usable Db directly. GoogleTest turns
    // the exception into a failure of the running test.
    auto db = Db::geheugen();
    if (!db) throw std::runtime_error(db.error());
    if (auto r = db->exec(sql); !r) throw std::runtime_error(r.error());
    return std::move(*db);
}

// Both helpers use at(), which throws on a missing sheet or key. They return references into the
// given Json, so the result of the export must stay alive while they are used.
const Json& blad(const Json& bladen, std::size_t i) { return bladen.at(i); }
const Json& rijen(const Json& bladen, std::size_t i) { return bladen.at(i).at("rijen"); }

}  // namespace

// ---- helpers -------------------------------------------------------------------------------

TEST(ExportHulp, DatabaseValuesBecomeCells) {
    // The query covers what SQLite can deliver: text that is not UTF-8, a blob, a float, integers,
    // NULL, an infinite number and ordinary text.
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    auto r = rijen_ophalen(*db,
                           "SELECT CAST(x'436166E9' AS TEXT), CAST(x'8A6B6F6461' AS TEXT), x'00FF', 12.0, 12, -7, NULL, 9e999, "
                           "'gewoon é'");
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 1u);
    const Json rij = (*r)[0];
    // The two cast texts are read as Windows-1252, where byte E9 is é and 8A is Š. The blob and
    // the infinite 9e999 become null, as no cell can hold them.
    EXPECT_EQ(rij, Json::parse(R"(["Café", "Škoda", null, 12.0, 12, -7, null, null, "gewoon é"])"));
    // Json treats 12.0 and 12 as equal, so the comparison above cannot see a lost type. These two
    // checks can.
    EXPECT_TRUE(rij[3].is_number_float());
    EXPECT_TRUE(rij[4].is_number_integer());
    // As text the difference shows: a stored 12.0 keeps its decimal and an integer has none.
    EXPECT_EQ(waarde_tekst(rij[3]), "12.0");
    EXPECT_EQ(waarde_tekst(rij[4]), "12");
    EXPECT_EQ(waarde_tekst(rij[6]), "");
    EXPECT_EQ(waarde_tekst(rij[0]), "Café");
    EXPECT_EQ(waarde_tekst(Json(true)), "true");
    EXPECT_EQ(waarde_tekst(Json(0.1)), "0.1");

    // No rows: an empty list; parameters bind in order.
    auto leeg = rijen_ophalen(*db, "SELECT 1 WHERE ?1 = 'x' AND ?2 IS NULL", std::vector<ExportParameter>{std::string("y"), nullptr});
    ASSERT_TRUE(leeg);
    // The first parameter is "y", so the condition fails and the answer is an empty list, not an
    // error. The second shows that nullptr binds as NULL.
    EXPECT_TRUE(leeg->empty());
    // Asks for the parameters in reverse order. Mixing up positions would give "a" first, and 5
    // must stay a number.
    auto een = rijen_ophalen(*db, "SELECT ?2, ?1", std::vector<ExportParameter>{std::string("a"), std::int64_t{5}});
    ASSERT_TRUE(een);
    EXPECT_EQ(Json((*een)[0]), Json::parse(R"([5, "a"])"));
}

TEST(ExportHulp, FailuresBeginWithExport) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    // In turn a syntax error, a missing table, a parameter too few and a parameter too many. The
    // last two show that the number of parameters must match the statement exactly.
    for (const auto& [sql, n] : std::vector<std::pair<std::string, int>>{
             {"SELEC 1", 0}, {"SELECT * FROM bestaat_niet", 0}, {"SELECT ?1", 0}, {"SELECT 1", 1}}) {
        std::vector<ExportParameter> p(static_cast<std::size_t>(n), std::string("x"));
        auto r = rijen_ophalen(*db, sql, p);
        ASSERT_FALSE(r) << sql;
        // Searching from position 0 finds the text only at the very start, so this tests the
        // prefix.
        EXPECT_EQ(r.error().rfind("Export: ", 0), 0u) << r.error();
    }
}

TEST(ExportHulp, RulesOfCentsYesNoAndTotals) {
    // Halves go away from zero: 0.125 gives 0.13 and -12.125 gives -12.13. The value 1.005 is
    // stored slightly below its decimal form and therefore gives 1.0.
    for (const auto& [x, verwacht] : std::vector<std::pair<double, double>>{
             {0.125, 0.13}, {2.345, 2.35}, {-2.345, -2.35}, {1.005, 1.0}, {12.125, 12.13}, {-12.125, -12.13}, {0, 0}})
        EXPECT_EQ(centen_afronden(x), verwacht) << x;

    // A number other than 0 is yes, including -1 and 0.5. Values that are not numbers are no, even
    // true and the text "1".
    const std::vector<Json> ja{1, -1, 0.5}, nee{0, nullptr, "1", true, 0.0};
    for (const auto& [taal, j, n] : std::vector<std::tuple<Taal, std::string, std::string>>{
             {NL, "ja", "nee"}, {EN, "yes", "no"}, {DE, "ja", "nein"}}) {
        met_taal(taal, [&] {
            for (const auto& w : ja) EXPECT_EQ(ja_nee_tekst(w), j) << w;
            for (const auto& w : nee) EXPECT_EQ(ja_nee_tekst(w), n) << w;
        });
    }
    // The label holds the number of records it sums, not the amount, and takes its word from the
    // current language.
    EXPECT_EQ(met_taal(NL, [] { return totaal_label(3); }), "Totaal (3)");
    EXPECT_EQ(met_taal(EN, [] { return totaal_label(12); }), "Total (12)");
    EXPECT_EQ(met_taal(DE, [] { return totaal_label(0); }), "Summe (0)");
}

TEST(ExportHulp, SheetAndBoldRow) {
    // Titles are given in the order Dutch, English, German, then the kind and the width.
    const ExportKolom k[] = {{{"Naam", "Name", "Name"}, "tekst", 12}, {{"Bedrag", "Amount", "Betrag"}, "geld", 9.5}};
    const Json b = met_taal(EN, [&] { return blad_maken("Blad", k, Json::array()); });
    EXPECT_EQ(b, Json::parse(R"({"naam": "Blad", "rijen": [], "kolommen": [{"titel": "Name", "soort": "tekst", "breedte": 12.0},
                                 {"titel": "Amount", "soort": "geld", "breedte": 9.5}]})"));
    // The width was given as 12 but must leave as a float, which the comparison above would not
    // notice.
    EXPECT_TRUE(b["kolommen"][0]["breedte"].is_number_float());
    // A bold row is an object, where ordinary rows are plain arrays. Code that walks over the rows
    // has to deal with both.
    EXPECT_EQ(vette_rij({"Totaal (1)", 2.5}), Json::parse(R"J({"cellen": ["Totaal (1)", 2.5], "vet": true})J"));
}

// ---- products ------------------------------------------------------------------------------

TEST(ExportProducten, ColumnsPricesStockAndOrder) {
    ExportDb f;
    // Product 1 has a stock count of 40 but is not tracked, so its stock cell must stay empty.
    // Product 2 is tracked and hidden, and the codes A1 and a1 differ only in case.
    f.sql("INSERT INTO productgroepen (ID, Naam) VALUES (7, 'Gereedschap');"
          "INSERT INTO producten (ProductID, ProductCode, Omschrijving, ProductGroepID, BtwPercentage, PrijsExclBTW, "
          "VoorraadBijhouden, Verborgen, DatumAankoop, Opmerkingen) VALUES "
          "(1, 'b2', 'Zaag', 7, 21, 10, 0, 0, '2025-03-01', 'regel<br>twee'),"
          "(2, 'A1', 'Hamer', NULL, 9, 0.99, 1, 1, NULL, ''),"
          "(3, 'a1', 'Beitel', NULL, 0, 5, 1, 0, NULL, '');"
          "INSERT INTO voorraadmutaties (ProductID, Soort, Hoeveelheid, Datum) VALUES (1, 'telling', 40, '2025-01-01 00:00:00'),"
          "(2, 'telling', 4, '2025-01-01 00:00:00');");
    auto r = export_producten(f.db);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 1u);
    // No language is set here, so this also relies on Dutch being the default.
    EXPECT_EQ(blad(*r, 0)["naam"], "Producten");
    ASSERT_EQ(blad(*r, 0)["kolommen"].size(), 22u);
    EXPECT_EQ(blad(*r, 0)["kolommen"][6], Json::parse(R"({"titel": "Prijs incl. btw", "soort": "geld", "breedte": 13.0})"));
    const Json& rs = rijen(*r, 0);
    ASSERT_EQ(rs.size(), 3u);
    // "a1" and "A1" together, then by description; "b2" after them.
    EXPECT_EQ(rs[0][1], "Beitel");
    // By bytes A1 comes before a1 and Hamer would lead. Ignoring case the codes are equal, and the
    // description puts Beitel first.
    EXPECT_EQ(rs[1][1], "Hamer");
    EXPECT_EQ(rs[2][1], "Zaag");
    for (const auto& rij : rs) EXPECT_EQ(rij.size(), 22u);
    // The price including VAT is calculated: 10 × 1.21 = 12.1. Unlike the description on a
    // document line, the remark keeps its <br> as stored.
    EXPECT_EQ(rs[2], Json::parse(R"(["b2", "Zaag", "", "Gereedschap", 21.0, 10.0, 12.1, 0.0, 21.0, 0.0, 21.0, "nee", "nee",
                                     null, 0.0, "", "", "", "2025-03-01", null, "nee", "regel<br>twee"])"));
    EXPECT_EQ(rs[1][6], 1.08);  // 0.99 × 1.09 = 1.0791
    EXPECT_EQ(rs[1][12], "ja");
    EXPECT_EQ(rs[1][13], 4.0);  // tracked: the stock view's value
    EXPECT_EQ(rs[1][20], "ja");  // hidden, exported all the same
    EXPECT_EQ(rs[0][6], 5.0);
    // Not tracked: empty whatever the stock counts hold.
    f.sql("UPDATE producten SET VoorraadBijhouden = 0 WHERE ProductID = 2");
    auto r2 = met_taal(EN, [&] { return export_producten(f.db); });
    ASSERT_TRUE(r2);
    EXPECT_EQ(rijen(*r2, 0)[1][12], "no");
    EXPECT_TRUE(rijen(*r2, 0)[1][13].is_null());
    EXPECT_EQ(rijen(*r2, 0)[1][20], "yes");
    EXPECT_EQ(blad(*r2, 0)["naam"], "Products");
}

TEST(ExportProducten, EmptyTableGivesOneSheetWithoutRows) {
    ExportDb f;
    auto r = met_taal(DE, [&] { return export_producten(f.db); });
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ(blad(*r, 0)["naam"], "Produkte");
    EXPECT_EQ(blad(*r, 0)["kolommen"].size(), 22u);
    // An empty table still gives the sheet and its columns, with an empty list and no total row.
    EXPECT_EQ(rijen(*r, 0), Json::array());
}

// ---- payments ------------------------------------------------------------------------------

TEST(ExportBetalingen, GroupsTotalsAndCreditNotes) {
    ExportDb f;
    const auto co = f.bedrijf("Werkplaats BV");
    const auto k = f.klant("Bakkerij");
    // Dated in December with payments in January, so filtering on the invoice date would lose
    // them.
    const auto fa = f.kaart(k, "2025-12-20", "2025-0100", co, 35.0);
    // The number of this credit note has to appear in the payment it settles below.
    const auto cr = f.kaart(k, "2026-01-03", "2025-0007", co, -5.0);
    f.betaling(fa, 10.00, "iDEAL", "2026-01-05");
    // Differs from the first payment in case and surrounding spaces, and must be grouped with it.
    f.betaling(fa, 5.00, " ideal ", "2026-01-06");
    f.betaling(fa, 20.00, "Bank", "2026-01-07", cr);
    f.betaling(fa, 99.00, "Bank", "2025-12-31");  // paid before the period
    auto r = export_betalingen(f.db, "2026-01-01", "2026-01-31", std::nullopt, "");
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 2u);
    EXPECT_EQ(blad(*r, 0)["naam"], "Per betaalwijze");
    EXPECT_EQ(blad(*r, 1)["naam"], "Betalingen");
    // The largest amount comes first, not the highest count: Bank with 20 stands above iDEAL with
    // 10 + 5 = 15. The total counts payments, not groups.
    EXPECT_EQ(rijen(*r, 0), Json::parse(R"([["Bank", 1, 20.0], ["iDEAL", 2, 15.0],
                                            {"cellen": ["Totaal", 3, 35.0], "vet": true}])"));
    const Json& b = rijen(*r, 1);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0], Json::parse(R"(["2026-01-05", "2025-0100", )" + std::to_string(k) +
                                R"(, "Bakkerij", 35.0, 10.0, "iDEAL", "klant", "Werkplaats BV"])"));
    // Grouping does not change the payment's own row: it loses the spaces but keeps its spelling.
    EXPECT_EQ(b[1][6], "ideal");
    EXPECT_EQ(b[2][7], "verrekend met creditfactuur 2025-0007");
    // The sum 10 + 5 + 20 stands under the paid amount. The invoice amount is left empty, since
    // the same invoice is listed with each of its payments.
    EXPECT_EQ(b[3], Json::parse(R"J({"cellen": ["Totaal (3)", "", "", "", "", 35.0], "vet": true})J"));

    auto en = met_taal(EN, [&] { return export_betalingen(f.db, "2026-01-01", "2026-01-31", std::nullopt, ""); });
    ASSERT_TRUE(en);
    EXPECT_EQ(rijen(*en, 1)[2][7], "settled with credit note 2025-0007");
    EXPECT_EQ(rijen(*en, 1)[0][7], "customer");
    auto de = met_taal(DE, [&] { return export_betalingen(f.db, "2026-01-01", "2026-01-31", std::nullopt, ""); });
    ASSERT_TRUE(de);
    EXPECT_EQ(rijen(*de, 1)[2][7], "verrechnet mit Gutschrift 2025-0007");
    EXPECT_EQ(rijen(*de, 0)[2]["cellen"][0], "Summe");

    // The period filters on the payment date: December's invoice is in January's export, and
    // its December payment only in December's.
    auto dec = export_betalingen(f.db, "2025-12-01", "2025-12-31", std::nullopt, "");
    ASSERT_TRUE(dec);
    // One payment and the total row.
    ASSERT_EQ(rijen(*dec, 1).size(), 2u);
    EXPECT_EQ(rijen(*dec, 1)[0][5], 99.0);
}

TEST(ExportBetalingen, MethodFilterCompanyAndUnfilledMethod) {
    ExportDb f;
    const auto co1 = f.bedrijf("Een"), co2 = f.bedrijf("Twee");
    const auto k = f.klant("Klant");
    // An empty document number, to see what the sheet shows in its place.
    const auto a = f.kaart(k, "2026-02-01", "", co1, 100.0);
    const auto b = f.kaart(k, "2026-02-01", "B-1", co2, 100.0);
    // The amounts are powers of two, so a sum tells exactly which payments are in it: 48 can only
    // be 16 + 32.
    f.betaling(a, 1, "Bank", "2026-02-02");
    f.betaling(a, 2, "BANK", "2026-02-03");
    f.betaling(b, 4, "bank", "2026-02-04");
    f.betaling(b, 8, "Contant", "2026-02-05");
    f.betaling(b, 16, "", "2026-02-06");
    f.betaling(b, 32, "   ", "2026-02-07");

    auto alle_bank = export_betalingen(f.db, "2026-01-01", "2026-12-31", std::nullopt, "bank");
    ASSERT_TRUE(alle_bank) << alle_bank.error();
    // The filter ignores case and takes the payments of both companies, 1 + 2 + 4 = 7. Of the
    // three spellings the first one becomes the label.
    EXPECT_EQ(rijen(*alle_bank, 0)[0], Json::parse(R"(["Bank", 3, 7.0])"));
    // Three payments and the total row.
    EXPECT_EQ(rijen(*alle_bank, 1).size(), 4u);
    // A document without its own number shows its CardID as text.
    auto nummer = f.db.prepare("SELECT CardID FROM cards WHERE CardsHandle = ?1");
    ASSERT_TRUE(nummer);
    // Parameters are numbered from 1 and result columns from 0.
    nummer->bind(1, a);
    ASSERT_TRUE(nummer->stap());
    EXPECT_EQ(rijen(*alle_bank, 1)[0][1], std::to_string(nummer->geheel(0)));

    auto twee = export_betalingen(f.db, "2026-01-01", "2026-12-31", co2, "");
    ASSERT_TRUE(twee);
    // Empty and blank methods are one group of their own.
    EXPECT_EQ(rijen(*twee, 0), Json::parse(R"([["Niet ingevuld", 2, 48.0], ["Contant", 1, 8.0], ["bank", 1, 4.0],
                                              {"cellen": ["Totaal", 4, 60.0], "vet": true}])"));
    EXPECT_EQ(rijen(*twee, 1)[2][6], "Niet ingevuld");
    EXPECT_EQ(rijen(*twee, 1)[0][8], "Twee");

    auto geen = export_betalingen(f.db, "2027-01-01", "2027-12-31", std::nullopt, "");
    ASSERT_TRUE(geen);
    ASSERT_EQ(geen->size(), 2u);
    // A total row is added only when there are payments, so an empty period gives two empty lists
    // under complete columns.
    EXPECT_EQ(rijen(*geen, 0), Json::array());
    EXPECT_EQ(rijen(*geen, 1), Json::array());
    EXPECT_EQ(blad(*geen, 1)["kolommen"].size(), 9u);
    EXPECT_EQ(blad(*geen, 0)["kolommen"].size(), 3u);
}

// Legacy payments: a NULL method is "Niet ingevuld", a non-numeric amount counts as 0, a
// document without customer or company gives empty names.
TEST(ExportBetalingen, LegacyNullMethodAndAmount) {
    // The columns have no types or constraints, so SQLite keeps a text amount and a NULL method as
    // they are.
    Db db = geheugen_met("CREATE TABLE cards (CardsHandle INTEGER PRIMARY KEY, CardID, FullCardID, KlantID, CompanyID, "
                         "TotaalBedragInclBTW);"
                         "CREATE TABLE cardpayments (UniquePK INTEGER PRIMARY KEY, CardsHandle, BedragVoldaan, BedragVoldaanVia, "
                         "DatumVoldaan, CreditCardsHandle);"
                         "CREATE TABLE klanten (KlantID INTEGER PRIMARY KEY, Naam);"
                         "CREATE TABLE company (CompanyID INTEGER PRIMARY KEY, CompanyName);"
                         "INSERT INTO cards VALUES (1, 12, '', NULL, NULL, 10);"
                         "INSERT INTO cardpayments VALUES (1, 1, 4.5, NULL, '2026-03-01', NULL), (2, 1, 'x', '', '2026-03-02', NULL);");
    auto r = met_taal(EN, [&] { return export_betalingen(db, "2026-01-01", "2026-12-31", std::nullopt, ""); });
    ASSERT_TRUE(r) << r.error();
    // NULL and the empty text share one group. The text amount adds 0, which leaves 4.5 for two
    // payments.
    EXPECT_EQ(rijen(*r, 0)[0], Json::parse(R"(["Not specified", 2, 4.5])"));
    // A missing customer gives null as number but an empty text as name. The empty document number
    // falls back to CardID 12 as text.
    EXPECT_EQ(rijen(*r, 1)[0], Json::parse(R"(["2026-03-01", "12", null, "", 10, 4.5, "Not specified", "customer", ""])"));
    EXPECT_EQ(rijen(*r, 1)[1][5], 0.0);
}

// ---- expenses ------------------------------------------------------------------------------

TEST(ExportUitgaven, TotalsLinesAndOrder) {
    ExportDb f;
    const auto co = f.bedrijf("Werkplaats BV");
    const auto lev = f.klant("Groothandel");
    // The line below must show code and description joined, as "K1 - Kantoor".
    f.sql("INSERT INTO kostenplaatsen (ID, Code, Omschrijving) VALUES (900, 'K1', 'Kantoor')");
    const auto u1 = f.uitgave("2026-03-01", "Inkoop", co, lev);
    // Stored before "eerste" but with a higher Volgorde, so insertion order would give the wrong
    // sequence.
    f.regel(u1, "tweede", 50.00, 0, 1, 2);
    f.regel(u1, "eerste", 100.00, 21, 1, 1);
    f.sql("UPDATE uitgaveregels SET KostenplaatsID = 900, BetaaldVia = 'Pin' WHERE Omschrijving = 'eerste'");
    // An expense without lines has to appear on the first sheet with zeros and be absent from the
    // second.
    const auto u2 = f.uitgave("2026-03-02", "Leeg");
    const auto u3 = f.uitgave("2026-02-01", "Eerder");
    // Two equal amounts of which one is not deductible: the VAT is 2 × 2.1 = 4.2 and the
    // deductible part 2.1.
    f.regel(u3, "b", 10, 21, 0, 1);
    f.regel(u3, "a", 10, 21, 1, 1);  // same Volgorde: by line id
    // One day before the period, so it may not show up in the rows or the count of the total.
    f.uitgave("2025-12-31", "Vorig jaar");
    (void)u2;

    auto r = export_uitgaven(f.db, "2026-01-01", "2026-12-31", std::nullopt);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 2u);
    EXPECT_EQ(blad(*r, 0)["naam"], "Uitgaven");
    EXPECT_EQ(blad(*r, 1)["naam"], "Regels");
    const Json& u = rijen(*r, 0);
    ASSERT_EQ(u.size(), 4u);
    // Stored last but dated first: the sheet goes by date.
    EXPECT_EQ(u[0], Json::parse(R"(["2026-02-01", "Eerder", "", "", "ja", 20.0, 4.2, 24.2, 2.1])"));
    EXPECT_EQ(u[1], Json::parse(R"(["2026-03-01", "Inkoop", "Groothandel", "Werkplaats BV", "ja", 150.0, 21.0, 171.0, 21.0])"));
    EXPECT_EQ(u[2], Json::parse(R"(["2026-03-02", "Leeg", "", "", "ja", 0, 0.0, 0, 0.0])"));
    // The sum of the three expenses: 20 + 150 + 0 = 170 excluding VAT, 4.2 + 21 = 25.2 VAT and 2.1
    // + 21 = 23.1 deductible.
    EXPECT_EQ(u[3], Json::parse(R"J({"cellen": ["Totaal (3)", "", "", "", "", 170.0, 25.2, 195.2, 23.1], "vet": true})J"));

    const Json& l = rijen(*r, 1);
    ASSERT_EQ(l.size(), 4u);  // the expense without lines has none
    // Line b was stored before a, so with an equal Volgorde the line id decides, not the
    // description.
    EXPECT_EQ(l[0][3], "b");
    EXPECT_EQ(l[0][9], "nee");
    EXPECT_EQ(l[1][3], "a");
    EXPECT_EQ(l[2], Json::parse(R"(["2026-03-01", "Inkoop", "Groothandel", "eerste", "K1 - Kantoor", "Pin", 1.0, 100.0, 21.0, "ja",
                                    100.0, 21.0, 121.0])"));
    EXPECT_EQ(l[3][3], "tweede");
    // A rate of 0 gives a VAT amount of 0.0, not an empty cell.
    EXPECT_EQ(l[3][11], 0.0);

    // Company filter; no expenses: both sheets with columns and no rows.
    auto leeg = met_taal(EN, [&] { return export_uitgaven(f.db, "2026-01-01", "2026-12-31", co + 1); });
    // The id co + 1 belongs to no company, as this test makes only one.
    ASSERT_TRUE(leeg);
    EXPECT_EQ(blad(*leeg, 0)["naam"], "Expenses");
    EXPECT_EQ(blad(*leeg, 1)["naam"], "Lines");
    EXPECT_EQ(rijen(*leeg, 0), Json::array());
    EXPECT_EQ(rijen(*leeg, 1), Json::array());
    EXPECT_EQ(blad(*leeg, 0)["kolommen"].size(), 9u);
    EXPECT_EQ(blad(*leeg, 1)["kolommen"].size(), 13u);
    auto een = export_uitgaven(f.db, "2026-01-01", "2026-12-31", co);
    ASSERT_TRUE(een);
    // The one expense of this company and its total row.
    EXPECT_EQ(rijen(*een, 0).size(), 2u);
}

// A deductible flag other than 0 and 1 (legacy data the table's check would now refuse) is
// not deductible in the totals but reads "ja" on its line.
TEST(ExportUitgaven, FlagTwoIsNotDeductibleButReadsYes) {
    // Built without constraints so that a flag of 2 and the text 'geen' as an amount can be
    // stored.
    Db db = geheugen_met("CREATE TABLE uitgaven (ID INTEGER PRIMARY KEY, CompanyID, Datum, Titel, IsBetaald, KlantID);"
                         "CREATE TABLE uitgaveregels (ID INTEGER PRIMARY KEY, UitgaveID, Volgorde, Omschrijving, KostenplaatsID, "
                         "BetaaldVia, Aantal, PrijsExclBTW, BtwPercentage, IsBtwAftrekbaar, TotaalExclBTW, TotaalInclBTW);"
                         "CREATE TABLE klanten (KlantID INTEGER PRIMARY KEY, Naam);"
                         "CREATE TABLE company (CompanyID INTEGER PRIMARY KEY, CompanyName);"
                         "CREATE TABLE kostenplaatsen (ID INTEGER PRIMARY KEY, Naam);"
                         "INSERT INTO uitgaven VALUES (1, NULL, '2026-05-01', 'Oud', 0, NULL);"
                         "INSERT INTO uitgaveregels VALUES (1, 1, 0, 'x', NULL, '', 1, 100, 21, 2, 100, 121),"
                         "(2, 1, 1, 'y', NULL, '', 1, 'geen', 0, 1, 'geen', 0.015),"
                         "(3, 1, 2, 'z', NULL, '', 1, 0.005, 0, 0, 0.005, 0.015);");
    auto r = export_uitgaven(db, "2026-01-01", "2026-12-31", std::nullopt);
    ASSERT_TRUE(r) << r.error();
    // The expense has IsBetaald 0, the case that the helper uitgave() cannot make.
    EXPECT_EQ(rijen(*r, 0)[0][4], "nee");
    EXPECT_EQ(rijen(*r, 0)[0][8], 0.02);  // only line 2 (flag 1) counts: 0.015 - 0 (text as 0 in SQL)
    EXPECT_EQ(rijen(*r, 1)[0][9], "ja");
    // A total that is not a number counts as 0 on its line.
    EXPECT_EQ(rijen(*r, 1)[1][10], 0.0);
    EXPECT_EQ(rijen(*r, 1)[1][11], 0.02);
    EXPECT_EQ(rijen(*r, 1)[2][11], 0.01);
}

// Legacy products: a rate that is not a number counts as 0 for the price incl. VAT.
TEST(ExportProducten, RateNotANumberCountsAsZero) {
    // Untyped columns let the rate be NULL, the price a text and the tracking flag 2 or NULL.
    Db db = geheugen_met("CREATE TABLE producten (ProductID INTEGER PRIMARY KEY, ProductCode, Omschrijving, Eenheid, ProductGroepID, "
                         "BtwPercentage, PrijsExclBTW, KostprijsExclBTW, KostprijsBtwPercentage, SpecialePrijsExclBTW, "
                         "SpecialePrijsBtwPercentage, IsDienst, VoorraadBijhouden, VoorraadDrempel, Locatie, Fabrikant, "
                         "Leverancier, DatumAankoop, DatumHoudbaar, Verborgen, Opmerkingen);"
                         "CREATE TABLE productgroepen (ID INTEGER PRIMARY KEY, Naam);"
                         "CREATE TABLE productvoorraad (ProductID, Voorraad);"
                         "INSERT INTO producten (ProductCode, BtwPercentage, PrijsExclBTW, VoorraadBijhouden) VALUES "
                         "('a', NULL, 10, 2), ('b', 21, 'tien', NULL);"
                         "INSERT INTO productvoorraad VALUES (1, 3), (2, 5);");
    auto r = export_producten(db);
    ASSERT_TRUE(r) << r.error();
    // Without a usable rate the price including VAT equals the price itself.
    EXPECT_EQ(rijen(*r, 0)[0][6], 10.0);
    EXPECT_EQ(rijen(*r, 0)[0][13], 3);  // tracked: any number other than 0
    // The price 'tien' is no number and counts as 0, whatever the rate.
    EXPECT_EQ(rijen(*r, 0)[1][6], 0.0);
    // There is a stock of 5 for this product, but a NULL tracking flag means not tracked.
    EXPECT_TRUE(rijen(*r, 0)[1][13].is_null());
}

TEST(ExportUitgaven, FailingQueryGivesExportMessage) {
    // The database has no tables, so each of the three builders fails on its query and must pass
    // the message on with the prefix.
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    for (auto r : {export_uitgaven(*db, "2026-01-01", "2026-12-31", std::nullopt),
                   export_betalingen(*db, "2026-01-01", "2026-12-31", std::nullopt, ""), export_producten(*db)}) {
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().rfind("Export: ", 0), 0u) << r.error();
    }
}

// ---- the opdracht --------------------------------------------------------------------------

TEST(ExportOpdracht, ArgumentsSettleToDefaults) {
    // The second argument is the year that fills a missing bound, from its first day to its last.
    auto in = export_invoer_lezen(Json{{"soort", "uitgaven"}}, 2026);
    EXPECT_EQ(in.van, "2026-01-01");
    EXPECT_EQ(in.tot, "2026-12-31");
    EXPECT_FALSE(in.bedrijf);
    in = export_invoer_lezen(Json{{"van", "2026-02-30"}, {"tot", "2025-06-30"}}, 2026);
    // 30 February has the right form but is no existing day, so this bound falls back to the
    // default year. The other is settled by itself and kept, although it now lies before the
    // first.
    EXPECT_EQ(in.van, "2026-01-01");
    EXPECT_EQ(in.tot, "2025-06-30");
    // The form is strict: two digits for month and day, year first, no spaces and an existing
    // month. The year 2024 shows that the default follows the argument.
    for (const char* slecht : {"2026-2-3", "03-02-2026", " 2026-02-03", "2026-13-01", ""})
        EXPECT_EQ(export_invoer_lezen(Json{{"van", slecht}}, 2024).van, "2024-01-01") << slecht;
    // 29 February is accepted in a leap year, so the check knows the calendar and not just a range
    // of days.
    EXPECT_EQ(export_invoer_lezen(Json{{"van", "2024-02-29"}}, 2026).van, "2024-02-29");
    // Only a positive integer that fits a signed 64-bit number is a company. A refused value means
    // no filter, not an error; the last one is the largest unsigned number.
    for (const char* b : {R"(0)", R"(-3)", R"(2.0)", R"("2")", R"(null)", R"(18446744073709551615)"})
        EXPECT_FALSE(export_invoer_lezen(Json{{"bedrijf", Json::parse(b)}}, 2026).bedrijf) << b;
    EXPECT_EQ(export_invoer_lezen(Json{{"bedrijf", 2}}, 2026).bedrijf, 2);
    in = export_invoer_lezen(Json{{"soort", 5}, {"uitgebreid", 1}, {"betaalwijze", "  bank \t"}, {"status", "open"}}, 2026);
    // A value of the wrong type counts as not given: the number 5 is no kind, and 1 is not true.
    // The payment method loses its surrounding spaces and tab.
    EXPECT_EQ(in.soort, "");
    EXPECT_FALSE(in.uitgebreid);
    EXPECT_EQ(in.betaalwijze, "bank");
    EXPECT_EQ(in.status, "open");
    EXPECT_TRUE(export_invoer_lezen(Json{{"uitgebreid", true}}, 2026).uitgebreid);
    // Arguments that are no object at all settle to the same defaults.
    EXPECT_EQ(export_invoer_lezen(Json::array(), 2026).van, "2026-01-01");
}

TEST(ExportOpdracht, NamePeriodCountAndSoorts) {
    ExportDb f;
    const auto co1 = f.bedrijf("Een"), co2 = f.bedrijf("Twee");
    // Each expense belongs to a different company, for the filter further down.
    f.uitgave("2026-04-01", "A", co1);
    f.uitgave("2026-04-02", "B", co2);
    auto r = exporteren(f.db, export_invoer_lezen(Json{{"soort", "uitgaven"}}, 2026));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["naam"], "Uitgaven 2026-01-01 2026-12-31");
    // The period is written out in words with an en dash, while the name keeps the ISO dates.
    EXPECT_EQ((*r)["periode"], "1 januari 2026 \u2013 31 december 2026");
    EXPECT_EQ((*r)["aantal"], 3);  // two expenses and the total row; no lines
    EXPECT_EQ((*r)["bladen"].size(), 2u);
    auto twee = exporteren(f.db, export_invoer_lezen(Json{{"soort", "uitgaven"}, {"bedrijf", co2}}, 2026));
    ASSERT_TRUE(twee);
    EXPECT_EQ((*twee)["bladen"][0]["rijen"][0][1], "B");
    // One expense and its total row; the other company's expense is not counted.
    EXPECT_EQ((*twee)["aantal"], 2);

    // Made once, outside the call that sets the language. The kind and the dates do not depend on
    // it.
    const ExportInvoer jaar = export_invoer_lezen(Json{{"soort", "betalingen"}, {"van", "2025-01-01"}, {"tot", "2025-12-31"}}, 2026);
    auto de = met_taal(DE, [&] { return exporteren(f.db, jaar); });
    ASSERT_TRUE(de);
    EXPECT_EQ((*de)["periode"], "1. Januar 2025 \u2013 31. Dezember 2025");
    EXPECT_EQ((*de)["naam"], "Zahlungen 2025-01-01 2025-12-31");
    // Payments without rows have no total rows on either sheet, so the count is 0.
    EXPECT_EQ((*de)["aantal"], 0);

    // Products have no period, so the name has no dates and the period is empty, even though the
    // settled arguments do contain dates.
    auto p = met_taal(EN, [&] { return exporteren(f.db, export_invoer_lezen(Json{{"soort", "producten"}, {"bedrijf", 2}}, 2026)); });
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)["naam"], "Products");
    EXPECT_EQ((*p)["periode"], "");
    EXPECT_EQ((*p)["aantal"], 0);

    // Kinds are compared exactly, without trimming or folding case. The message stays Dutch in the
    // three languages and quotes the kind as it was given.
    for (const char* soort : {"Facturen", "", "uitgaven "})
        for (Taal t : {NL, EN, DE}) {
            auto fout = met_taal(t, [&] { return exporteren(f.db, export_invoer_lezen(Json{{"soort", soort}}, 2026)); });
            ASSERT_FALSE(fout);
            EXPECT_EQ(fout.error(), std::string("Export: onbekende soort '") + soort + "'");
        }
}

TEST(ExportOpdracht, PaymentsCountIncludesTotalRows) {
    ExportDb f;
    const auto k = f.klant("K");
    const auto fa = f.kaart(k, "2026-01-01", "F1", std::nullopt, 35);
    f.betaling(fa, 10, "iDEAL", "2026-01-02");
    f.betaling(fa, 5, "ideal", "2026-01-03");
    f.betaling(fa, 20, "Bank", "2026-01-04");
    // A method of just a space is trimmed to nothing and then filters nothing.
    auto r = exporteren(f.db, export_invoer_lezen(Json{{"soort", "betalingen"}, {"betaalwijze", " "}}, 2026));
    ASSERT_TRUE(r) << r.error();
    // Two methods and their total make three rows, three payments and their total make four.
    EXPECT_EQ((*r)["aantal"], 7);
}

// Checks that hours are exported from a complete database and refused, in the user's language,
// when one of the tables is absent.
TEST(ExportOpdracht, HoursNeedBothTables) {
    ExportDb f;
    f.sql("INSERT INTO uren (Datum, Begin, Eind, Minuten, Omschrijving) VALUES ('2026-05-04', '09:00', '10:30', 90, 'Werk')");
    auto r = exporteren(f.db, export_invoer_lezen(Json{{"soort", "uren"}}, 2026));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["naam"], "Uren en ritten 2026-01-01 2026-12-31");
    ASSERT_EQ((*r)["bladen"].size(), 2u);
    EXPECT_EQ((*r)["bladen"][0]["rijen"][0][0], "2026-05-04");

    // There are hours but no table ritten, which is enough to refuse. The message has no "Export:
    // " prefix, unlike those of failing queries.
    Db db = geheugen_met("CREATE TABLE uren (ID INTEGER PRIMARY KEY)");
    for (const auto& [t, melding] : std::vector<std::pair<Taal, std::string>>{
             {NL, "Deze database heeft nog geen uren en ritten."},
             {EN, "This database does not have hours and trips yet."},
             {DE, "Diese Datenbank hat noch keine Stunden und Fahrten."}}) {
        auto geen = met_taal(t, [&] { return exporteren(db, export_invoer_lezen(Json{{"soort", "uren"}}, 2026)); });
        ASSERT_FALSE(geen);
        EXPECT_EQ(geen.error(), melding);
    }
}

// ---- choices -------------------------------------------------------------------------------

TEST(ExportKeuzes, CompaniesMethodsYearsAndHours) {
    ExportDb f;
    auto leeg = export_keuzes(f.db);
    ASSERT_TRUE(leeg) << leeg.error();
    EXPECT_EQ((*leeg)["bedrijven"], Json::array());
    EXPECT_EQ((*leeg)["jaren"], Json::array());
    // The new database has the tables for hours and trips, so the choice is offered although both
    // are empty.
    EXPECT_EQ((*leeg)["uren"], true);

    // Clears the list first, so that the answer depends only on Bank and the payments below.
    f.sql("DELETE FROM betaalwijzen; INSERT INTO betaalwijzen (Naam) VALUES ('Bank')");
    const auto co = f.bedrijf("Werkplaats");
    const auto k = f.klant("K");
    // The years come from the document dates: 2023 once and 2025 twice. They must come out without
    // doubles and newest first.
    const auto a = f.kaart(k, "2023-05-01", "A", co, 1);
    f.kaart(k, "2025-01-01", "B", co, 1);
    f.kaart(k, "2025-07-01", "C", co, 1);
    // Equal to Bank apart from case, so it adds nothing to the choices. The next two are one new
    // method, shown in the first spelling without its spaces.
    f.betaling(a, 1, "bank", "2025-01-01");
    f.betaling(a, 1, " Contant ", "2025-01-01");
    f.betaling(a, 1, "contant", "2025-01-01");
    auto r = export_keuzes(f.db);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["bedrijven"], Json::parse(R"([{"id": )" + std::to_string(co) + R"(, "naam": "Werkplaats"}])"));
    EXPECT_EQ((*r)["betaalwijzen"], Json::parse(R"(["Bank", "Contant"])"));
    EXPECT_EQ((*r)["jaren"], Json::parse("[2025, 2023]"));

    // Has ritten but no uren, the reverse of the case in HoursNeedBothTables. One card has no date
    // and may not yield a year.
    Db db = geheugen_met("CREATE TABLE company (CompanyID INTEGER PRIMARY KEY, CompanyName);"
                         "CREATE TABLE betaalwijzen (ID INTEGER PRIMARY KEY, Naam, IsStandaard);"
                         "CREATE TABLE cardpayments (BedragVoldaanVia);"
                         "CREATE TABLE cards (CardDatum);"
                         "INSERT INTO cards VALUES (NULL), ('2024-01-01');"
                         "CREATE TABLE ritten (ID INTEGER PRIMARY KEY)");
    auto zonder = export_keuzes(db);
    ASSERT_TRUE(zonder) << zonder.error();
    EXPECT_EQ((*zonder)["uren"], false);
    EXPECT_EQ((*zonder)["jaren"], Json::parse("[2024]"));
    // Without cards the years cannot be read. The choices then fail as a whole instead of
    // answering with an empty list.
    ASSERT_TRUE(db.exec("DROP TABLE cards"));
    auto kapot = export_keuzes(db);
    ASSERT_FALSE(kapot);
    EXPECT_EQ(kapot.error().rfind("Export: ", 0), 0u) << kapot.error();
}

// ---- the gate and the arms -----------------------------------------------------------------

TEST(ExportArms, GateAndClock) {
    // Runs the arms through the real dispatcher and follows the gate in three stages: without
    // users, with a role lacking the export right, and with a role that has it but lacks one part.
    toets::Omgeving o;
    registreer_uitwisselexport(o.arms);
    // The arm takes the default year from this clock, so the expected name below does not change
    // with the day of the run.
    o.diensten.klok.seconden = [] { return std::int64_t{1'781'000'000}; };  // June 2026
    // Before any user exists the arms answer everyone.
    auto r = o.vraag("export", Json{{"soort", "uitgaven"}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["naam"], "Uitgaven 2026-01-01 2026-12-31");
    // An argument that the choices do not know does no harm.
    auto k = o.vraag("export_keuzes", Json{{"genegeerd", 1}});
    ASSERT_TRUE(k) << k.error();
    EXPECT_TRUE(k->contains("betaalwijzen"));

    // From the first user on, the gate asks who is calling and what the role allows.
    o.gebruiker("beheer");
    // The two roles are each other's opposite: this one has access to both parts but may not
    // export, the next may export but has no access to klanten.
    o.gebruiker("zonder", o.rol("Zonder", R"({"onderdelen":{"klanten":2,"uitgaven":2},"export":false})"));
    o.gebruiker("met", o.rol("Met", R"({"onderdelen":{"klanten":0,"uitgaven":1},"export":true})"));
    ASSERT_TRUE(o.aanmelden("zonder"));
    // The unknown kind "Facturen" gets the same refusal as the others, which shows that the export
    // right is checked before the kind.
    for (const char* soort : {"uitgaven", "betalingen", "Facturen"}) {
        auto nee = o.vraag("export", Json{{"soort", soort}});
        ASSERT_FALSE(nee);
        EXPECT_EQ(nee.error(), "Je mag niet exporteren of importeren. Vraag de beheerder om dit aan te zetten (Instellingen → Gebruikers).");
    }
    ASSERT_TRUE(o.aanmelden("met"));
    // The right to export is not enough: the part that the data belongs to must be open to the
    // role as well.
    auto betalingen = o.vraag("export", Json{{"soort", "betalingen"}});
    ASSERT_FALSE(betalingen);
    EXPECT_EQ(betalingen.error(),
              "Je hebt geen toegang tot Klanten & facturen. Vraag de beheerder om dit aan te zetten (Instellingen → Gebruikers).");
    // Level 1 on uitgaven is sufficient for exporting expenses.
    EXPECT_TRUE(o.vraag("export", Json{{"soort", "uitgaven"}}));
}

// ---- real readers --------------------------------------------------------------------------

namespace {

// The builders' sheets of a small administration, and the same sheets empty.
std::vector<Json> alle_bladen(ExportDb& f, bool leeg) {
    // Collects the sheets in a fixed order: one of products, two of payments and two of expenses.
    // With leeg nothing is stored first.
    std::vector<Json> uit;
    if (!leeg) {
        // The description contains characters that must be escaped in XML.
        f.sql("INSERT INTO producten (ProductCode, Omschrijving, PrijsExclBTW, DatumAankoop, VoorraadBijhouden) VALUES "
              "('P1', 'Zaag & <hamer>', 0.99, '2025-03-01', 1)");
        const auto k = f.klant("Bakkerij Ü");
        const auto fa = f.kaart(k, "2025-12-20", "2025-0100", std::nullopt, 35.0);
        f.betaling(fa, 10.5, "iDEAL", "2026-01-05");
        // No method given, so the readers also get to see the group "Niet ingevuld".
        f.betaling(fa, 2.25, "", "2026-01-06");
        const auto u = f.uitgave("2026-03-01", "Inkoop", std::nullopt, k);
        f.regel(u, "eerste", 100.00, 21);
    }
    for (auto b : {export_producten(f.db), export_betalingen(f.db, "2026-01-01", "2026-12-31", std::nullopt, ""),
                   export_uitgaven(f.db, "2026-01-01", "2026-12-31", std::nullopt)}) {
        EXPECT_TRUE(b) << b.error();
        // A builder that fails adds no sheets. The test that expects five of them notices it, and
        // the other builders still run.
        if (b)
            for (auto& x : *b) uit.push_back(std::move(x));
    }
    return uit;
}

// Turns sheets into the bytes of a workbook in two steps: reading them into a werkmap and writing
// that as xlsx. On failure it records the error and returns an empty text, which no reader can
// open.
std::string werkmap_bytes(const std::vector<Json>& bladen) {
    auto w = werkmap_lezen(Json{{"bladen", bladen}});
    EXPECT_TRUE(w) << w.error();
    if (!w) return {};
    auto bytes = xlsx_schrijven(*w);
    EXPECT_TRUE(bytes) << bytes.error();
    return bytes ? *bytes : std::string();
}

}  // namespace

TEST(ExportOrakel, SheetsOpenInOpenpyxlWithTitlesKindsAndWidths) {
    VZ_VEREIST(vz::test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    // The empty turn matters too: a sheet with just titles must open as well, with its widths
    // intact.
    for (bool leeg : {false, true}) {
        ExportDb f;
        const auto bladen = alle_bladen(f, leeg);
        ASSERT_EQ(bladen.size(), 5u);
        vzt::TijdelijkeMap m;
        vzt::schrijf(m / "w.xlsx", werkmap_bytes(bladen));
        // Expected: per sheet its name, titles, widths and the number format of each column's
        // first data cell; the checks run in Python against openpyxl's reading.
        Json verwacht = Json::array();
        for (const auto& b : bladen) {
            Json k = Json::array();
            // The widths are passed on as they left the builder and must come back from openpyxl
            // unchanged.
            for (const auto& c : b["kolommen"]) k.push_back({c["titel"], c["soort"], c["breedte"]});
            // Of the rows only the number is passed. The script adds 1 for the titles and compares
            // it with the last row of the sheet.
            verwacht.push_back({{"naam", b["naam"]}, {"kolommen", k}, {"rijen", b["rijen"].size()}});
        }
        vzt::schrijf(m / "v.json", verwacht.dump());
        // The number format is checked on the first data row, for the kinds money, date and text
        // only, and skipped where that cell is empty. A date must also come back as a real date
        // and not as text.
        const std::string py = R"PY(
import datetime, json, sys, warnings
warnings.simplefilter('ignore')
import openpyxl
from openpyxl.utils import get_column_letter
wb = openpyxl.load_workbook(sys.argv[1])
v = json.load(open(sys.argv[2], encoding='utf-8'))
assert wb.sheetnames == [b['naam'] for b in v], wb.sheetnames
fmt = {'geld': '"€ "#,##0.00', 'datum': 'dd\\-mm\\-yyyy', 'tekst': '@'}
for b in v:
    ws = wb[b['naam']]
    assert ws.max_row == 1 + b['rijen'], (b['naam'], ws.max_row)
    for i, (titel, soort, breedte) in enumerate(b['kolommen'], 1):
        assert ws.cell(1, i).value == titel and ws.cell(1, i).font.b, (b['naam'], i)
        assert ws.column_dimensions[get_column_letter(i)].width == breedte, (b['naam'], i)
        if b['rijen'] and soort in fmt:
            c = ws.cell(2, i)
            if c.value is not None:
                assert c.number_format == fmt[soort], (b['naam'], i, c.number_format)
                if soort == 'datum':
                    assert isinstance(c.value, datetime.datetime), (b['naam'], i, c.value)
print('ok')
)PY";
        // A failed assert ends the script before it prints, so only a complete pass gives exactly
        // this output.
        EXPECT_EQ(vzt::python(py, vzt::q(m / "w.xlsx") + " " + vzt::q(m / "v.json")), "ok\n") << leeg;
    }
}

TEST(ExportOrakel, LibreOfficeGivesTheSameCells) {
    VZ_PROGRAMMA_VEREIST("libreoffice");
    ExportDb f;
    const auto bladen = alle_bladen(f, false);
    vzt::TijdelijkeMap m;
    vzt::schrijf(m / "w.xlsx", werkmap_bytes(bladen));
    // Starts at a value other than 0, so a run that never sets it cannot pass for success.
    int rc = -1;
    // The CSV files land in the working directory, hence the cd, with one file per sheet named
    // after it. The profile inside the temporary folder keeps the run apart from the user's own
    // LibreOffice.
    vzt::uitvoeren("cd " + vzt::q(m.pad) + " && libreoffice -env:UserInstallation=file://" + (m / "profiel").string() +
                       " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,"
                       "false,-1' w.xlsx >/dev/null 2>&1",
                   &rc);
    ASSERT_EQ(rc, 0);
    // The CSV holds cells as LibreOffice displays them, so this checks the money format along with
    // the values and their order by amount.
    EXPECT_EQ(vzt::lees(m / "w-Per betaalwijze.csv"),
              "Betaalwijze,Aantal,Bedrag\niDEAL,1,€ 10.50\nNiet ingevuld,1,€ 2.25\nTotaal,2,€ 12.75\n");
    // The dates appear day first, so they were stored as dates with a format and not as ISO text.
    // The total row leaves the remaining columns empty.
    EXPECT_EQ(vzt::lees(m / "w-Betalingen.csv"),
              "Datum betaald,Factuur,Klantnummer,Klant,Factuurbedrag,Bedrag,Betaald via,Betaald door,Bedrijf\n"
              "05-01-2026,2025-0100,1,Bakkerij Ü,€ 35.00,€ 10.50,iDEAL,klant,\n"
              "06-01-2026,2025-0100,1,Bakkerij Ü,€ 35.00,€ 2.25,Niet ingevuld,klant,\n"
              "Totaal (2),,,,,€ 12.75,,,\n");
    // The customer of the expense is shown as supplier, and without a company that cell stays
    // empty.
    EXPECT_EQ(vzt::lees(m / "w-Uitgaven.csv"),
              "Datum,Titel,Leverancier,Bedrijf,Betaald,Excl. btw,Btw,Incl. btw,Aftrekbare btw\n"
              "01-03-2026,Inkoop,Bakkerij Ü,,ja,€ 100.00,€ 21.00,€ 121.00,€ 21.00\n"
              "Totaal (1),,,,,€ 100.00,€ 21.00,€ 121.00,€ 21.00\n");
    // The leading newline ties the match to the start of a row. The price including VAT is 0.99 ×
    // 1.21 = 1.1979, shown as 1.20.
    const std::string producten = vzt::lees(m / "w-Producten.csv");
    EXPECT_NE(producten.find("\nP1,Zaag & <hamer>,,,21,€ 0.99,€ 1.20,€ 0.00,21,€ 0.00,21,nee,ja,0,0,,,,01-03-2025,,nee,\n"),
              std::string::npos)
        << producten;
}
