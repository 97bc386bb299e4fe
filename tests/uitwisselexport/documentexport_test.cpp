// The documents export: selection (period, statuses, documents being edited, company, status
// filter), the cells and totals of invoices and quotes, the lines sheet, the status words,
// the opdracht's branches and openpyxl reading the written workbook.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "db/db.h"
#include "gereedschap.h"
#include "hulp.h"
#include "kern/jsontekst.h"
#include "kern/taal.h"
#include "openpyxl.h"
#include "testdb.h"
#include "uitwissel/xlsx.h"
#include "uitwisselexport/documentexport.h"
#include "uitwisselexport/uitwisselexport.h"

using namespace vz;

namespace {

// A fresh database per test with short writers for customers, documents and payments. Because db
// refers into t, t must be declared first.
struct DocDb {
    test::TestDb t;
    Db& db = t.db;
    // Raised before each insert and used for both MasterID and CardID, so documents of one
    // database get different numbers, starting at 501.
    int master = 500;

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The id
    // returned has a meaning only directly after an INSERT; callers ignore it after an UPDATE.
    std::int64_t sql(const std::string& s) {
        auto r = db.exec(s);
        EXPECT_TRUE(r) << s << ": " << (r ? std::string() : r.error());
        return db.laatste_id();
    }
    // A document of customer 1 with its number, date, kind, status and totals; extra holds
    // further "column = value" pairs set afterwards.
    std::int64_t kaart(const std::string& nummer, const std::string& datum, int soort = 0, int status = 0, double excl = 10.004,
                       double incl = 12.1, const std::string& extra = "") {
        ++master;
        // The amounts go through std::to_string, which writes six decimals: 10.004 arrives as
        // 10.004000. The default has a third decimal so that tests can tell an unrounded cell from
        // a rounded total.
        const auto h = sql("INSERT INTO cards (MasterID, CardType, KlantID, CardDatum, FullCardID, CardID, CardStatus, "
                           "TotaalBedragExclBTW, TotaalBedragInclBTW) VALUES (" +
                           std::to_string(master) + ", " + std::to_string(soort) + ", 1, '" + datum + "', '" + nummer + "', " +
                           std::to_string(master) + ", " + std::to_string(status) + ", " + std::to_string(excl) + ", " +
                           std::to_string(incl) + ")");
        // The text is placed in the UPDATE as it is, so it must be valid SQL. The handle was kept
        // from the insert and is what the function returns.
        if (!extra.empty()) sql("UPDATE cards SET " + extra + " WHERE CardsHandle = " + std::to_string(h));
        return h;
    }
    // The payment date is fixed at 2026-02-01, after the January period that facturen() asks for.
    // StatusFilter relies on such a payment still counting for a January invoice.
    void betaald(std::int64_t h, double bedrag) {
        sql("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan) VALUES (" + std::to_string(h) +
            ", " + std::to_string(bedrag) + ", 'bank', '2026-02-01')");
    }
    void klant() {
        sql("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Bakkerij Ü')");
        // Location 7 has the lower id and location 8 the invoice flag, so picking by flag and
        // picking by lowest id give different answers.
        sql("INSERT INTO klantlocaties (LocatieID, KlantID, LocatieNaam, Postcode, Plaats) VALUES (7, 1, 'Magazijn', '9999 ZZ', 'Ede')");
        sql("INSERT INTO klantlocaties (LocatieID, KlantID, LocatieNaam, Postcode, Plaats, IsFactuurAdres) VALUES "
            "(8, 1, 'Administratie', '1111 AA', 'Delft', 1)");
    }
};

// Fixes the language to Dutch and the period to January 2026. The dates in the tests are chosen
// around those bounds, and soort can be changed to ask for quotes or orders.
Uitkomst<Json> facturen(DocDb& f, const std::string& status = "", bool uitgebreid = false,
                        std::optional<std::int64_t> bedrijf = std::nullopt, int soort = 0) {
    return met_taal(NL, [&] { return export_documenten(f.db, soort, "2026-01-01", "2026-01-31", bedrijf, uitgebreid, status); });
}

// Documents are plain arrays, but the total row is an object with its cells under "cellen". Taking
// the first cell of either makes the total's label the last entry of the list.
std::vector<std::string> nummers(const Json& blad) {
    std::vector<std::string> uit;
    for (const auto& r : blad["rijen"])
        uit.push_back((r.is_array() ? r : r["cellen"])[0].get<std::string>());
    return uit;
}

}  // namespace

TEST(ExportDocumenten, StatusWordsInThreeLanguages) {
    // The lookup goes by integer. Values of another type (1.0, null, the text "1") count as -1 and
    // give "In de maak", while integers outside -1 to 17 give an empty text.
    const std::vector<std::tuple<Json, std::string, std::string, std::string>> tabel{
        {-1, "In de maak", "Being created", "In Bearbeitung"}, {0, "Open", "Open", "Offen"},
        {1, "Betaald", "Paid", "Bezahlt"}, {4, "Gecrediteerd", "Credited", "Gutgeschrieben"},
        {9, "Aanbetaald", "Partly paid", "Angezahlt"}, {12, "In gebreke gesteld", "Notice of default sent", "In Verzug gesetzt"},
        {17, "Niet inbaar", "Uncollectible", "Uneinbringlich"}, {1.0, "In de maak", "Being created", "In Bearbeitung"},
        {nullptr, "In de maak", "Being created", "In Bearbeitung"}, {"1", "In de maak", "Being created", "In Bearbeitung"},
        {99, "", "", ""}, {-2, "", "", ""}, {18, "", "", ""}};
    for (const auto& [w, nl, en, de] : tabel) {
        EXPECT_EQ(met_taal(NL, [&] { return std::string(status_woord(w)); }), nl) << w;
        EXPECT_EQ(met_taal(EN, [&] { return std::string(status_woord(w)); }), en) << w;
        EXPECT_EQ(met_taal(DE, [&] { return std::string(status_woord(w)); }), de) << w;
    }
    // Every word from -1 to 17 exists and differs from the others.
    std::set<std::string> woorden;
    for (int s = -1; s <= 17; ++s) woorden.insert(met_taal(NL, [&] { return std::string(status_woord(s)); }));
    // From -1 up to and including 17 makes 19 values. Two equal words would leave fewer in the
    // set, and so would two statuses without one.
    EXPECT_EQ(woorden.size(), 19u);
}

TEST(ExportDocumenten, InvoicesSelectionCellsAndTotals) {
    DocDb f;
    f.klant();
    // F-1 and F-3 lie on the first and the last day of the period, and both must be included.
    f.kaart("F-1", "2026-01-01");
    // This document has no number and a location of its own. It tests the fallback to CardID and
    // the precedence of location 7 over the invoice address.
    f.kaart("", "2026-01-15", 0, 0, 10.004, 12.1, "LocatieID = 7");
    f.kaart("F-3", "2026-01-31");
    f.kaart("F-na", "2026-02-01");
    f.kaart("F-voor", "2025-12-31");
    // Statuses -1, 5 and 8 are left out of the export even though the date falls inside the
    // period.
    for (int st : {-1, 5, 8}) f.kaart("F-st" + std::to_string(st), "2026-01-10", 0, st);
    const auto bewerkt = f.kaart("F-bewerkt", "2026-01-10");
    // A row in cardsindemaak marks the invoice as being edited, and that alone keeps it out: its
    // date and status would otherwise qualify.
    f.sql("INSERT INTO cardsindemaak (CardsHandle, Sessie, Begonnen) VALUES (" + std::to_string(bewerkt) + ", 's', '2026-01-10')");
    // A quote dated inside the period, kept out of the invoices by its kind.
    f.kaart("O-1", "2026-01-10", 1);

    auto r = facturen(f);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 1u);
    const Json& blad = (*r)[0];
    EXPECT_EQ(blad["naam"], "Facturen");
    ASSERT_EQ(blad["kolommen"].size(), 24u);
    // Three invoices remain of the nine documents, and the total row is the fourth.
    ASSERT_EQ(blad["rijen"].size(), 4u) << blad["rijen"];
    const std::string tweede = blad["rijen"][1][0].get<std::string>();
    EXPECT_EQ(blad["rijen"][0][0], "F-1");
    EXPECT_FALSE(tweede.empty());
    // The exact number depends on the counter in DocDb, so the test asks only for digits.
    EXPECT_EQ(tweede.find_first_not_of("0123456789"), std::string::npos) << "CardID as text: " << tweede;
    EXPECT_EQ(blad["rijen"][2][0], "F-3");

    const Json een = blad["rijen"][0];
    EXPECT_EQ(een[3], "Factuur");
    EXPECT_EQ(een[4], "Open");
    EXPECT_EQ(een[5], 1);
    EXPECT_EQ(een[6], "Bakkerij Ü");
    // No own location: the invoice-address location though it has the higher id.
    EXPECT_EQ(Json({een[7], een[8], een[9]}), Json({"Administratie", "1111 AA", "Delft"}));
    EXPECT_EQ(blad["rijen"][1][7], "Magazijn");
    // The cell keeps the stored value with its third decimal. Rounding to cents is done in the
    // total.
    EXPECT_EQ(een[15], 10.004);
    EXPECT_EQ(een[19], "nee");
    EXPECT_EQ(een[21], 0);
    // Nothing was paid, so the amount still open equals the total including VAT.
    EXPECT_DOUBLE_EQ(een[22].get<double>(), 12.1);

    const Json totaal = blad["rijen"][3];
    EXPECT_EQ(totaal["vet"], true);
    const Json& t = totaal["cellen"];
    // One cell fewer than the 24 columns: the total row stops after the open amount, at index 22.
    ASSERT_EQ(t.size(), 23u);
    EXPECT_EQ(t[0], "Totaal (3)");
    for (std::size_t i = 1; i < 15; ++i) EXPECT_TRUE(t[i].is_null()) << i;
    // The sum is taken first and rounded afterwards: 3 × 10.004 = 30.012 gives 30.01. Rounding
    // each invoice first would give 30.00.
    EXPECT_EQ(t[15], 30.01);
    EXPECT_EQ(t[17], 36.3);
    EXPECT_TRUE(t[19].is_null() && t[20].is_null());
    EXPECT_EQ(t[21], 0.0);
    EXPECT_EQ(t[22], 36.3);
}

TEST(ExportDocumenten, CreditNotesLocationsAndCompany) {
    DocDb f;
    f.sql("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Zonder locatie')");
    const auto fa = f.kaart("F-1", "2026-01-05", 0, 4, 100, 121);
    // A credit note needs both a link to an original and a negative total. C-los has no link and
    // C-nul has a total of 0, so both are still called "Factuur" despite sharing status 4.
    f.kaart("C-1", "2026-01-06", 0, 4, -100, -121, "CardsHandleToOrigineel = " + std::to_string(fa));
    f.kaart("C-los", "2026-01-07", 0, 4, -100, -121);
    f.kaart("C-nul", "2026-01-08", 0, 4, 0, 0, "CardsHandleToOrigineel = " + std::to_string(fa));
    auto r = facturen(f);
    ASSERT_TRUE(r) << r.error();
    const Json& rijen = (*r)[0]["rijen"];
    ASSERT_EQ(rijen.size(), 5u);
    EXPECT_EQ(rijen[0][3], "Factuur");
    EXPECT_EQ(rijen[1][3], "Creditfactuur");
    EXPECT_EQ(rijen[2][3], "Factuur");
    EXPECT_EQ(rijen[3][3], "Factuur");
    // A customer without locations gives empty texts, not null.
    EXPECT_EQ(Json({rijen[0][7], rijen[0][8], rijen[0][9], rijen[0][10]}), Json({"", "", "", ""}));

    // No own location and no invoice address among the customer's: the lowest location, also
    // when it was stored after the other.
    DocDb h;
    // Location 12 is stored before 11 and neither is an invoice address. The first row found would
    // be Winkel, the lowest id is Depot.
    h.sql("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Twee locaties')");
    h.sql("INSERT INTO klantlocaties (LocatieID, KlantID, LocatieNaam, Postcode, Plaats, IsFactuurAdres) VALUES "
          "(12, 1, 'Winkel', '2222 BB', 'Gouda', 0)");
    h.sql("INSERT INTO klantlocaties (LocatieID, KlantID, LocatieNaam, Postcode, Plaats, IsFactuurAdres) VALUES "
          "(11, 1, 'Depot', '3333 CC', 'Breda', 0)");
    h.kaart("F-laagste", "2026-01-05");
    auto laagste = facturen(h);
    ASSERT_TRUE(laagste) << laagste.error();
    const Json& l = (*laagste)[0]["rijen"][0];
    EXPECT_EQ(Json({l[0], l[7], l[8], l[9]}), Json({"F-laagste", "Depot", "3333 CC", "Breda"}));

    // Company filter: only that company's documents; without it all, each with its name.
    DocDb g;
    g.sql("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'K')");
    g.sql("INSERT INTO company (CompanyName, VolledigeNaam, Adres, AdresExtra, Postcode, Woonplaats, Provincie, Land, LandID, "
          "BankRekening, BankTenaam, KvKnummer, BTWnr, Telefoon, Website, GSM, BankrekeningExtra, BankExtraTenaam, "
          "CompanyCardIdPrefix, IsVrijgesteldVanBTW) VALUES ('Eerste', '', '', '', '', '', '', '', 1, '', '', '', '', '', '', '', "
          "'', '', '', 0)");
    // Read directly after the insert, because the second company's insert replaces the last id.
    const auto een = g.db.laatste_id();
    g.sql("INSERT INTO company (CompanyName, VolledigeNaam, Adres, AdresExtra, Postcode, Woonplaats, Provincie, Land, LandID, "
          "BankRekening, BankTenaam, KvKnummer, BTWnr, Telefoon, Website, GSM, BankrekeningExtra, BankExtraTenaam, "
          "CompanyCardIdPrefix, IsVrijgesteldVanBTW) VALUES ('Tweede', '', '', '', '', '', '', '', 1, '', '', '', '', '', '', '', "
          "'', '', '', 0)");
    const auto twee = g.db.laatste_id();
    g.kaart("A", "2026-01-02", 0, 0, 1, 1, "CompanyID = " + std::to_string(een));
    g.kaart("B", "2026-01-03", 0, 0, 1, 1, "CompanyID = " + std::to_string(twee));
    auto alle = facturen(g);
    ASSERT_TRUE(alle) << alle.error();
    EXPECT_EQ((*alle)[0]["rijen"][0][11], "Eerste");
    EXPECT_EQ((*alle)[0]["rijen"][1][11], "Tweede");
    auto alleen = facturen(g, "", false, twee);
    ASSERT_TRUE(alleen);
    // The total is counted over the filtered documents, so it says 1 and not 2.
    EXPECT_EQ(nummers((*alleen)[0]), (std::vector<std::string>{"B", "Totaal (1)"}));
}

// The filter knows two exact words, open and betaald. What counts as paid follows from the
// payments and not from the stored status alone.
TEST(ExportDocumenten, StatusFilter) {
    DocDb f;
    f.sql("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'K')");
    f.kaart("open", "2026-01-02", 0, 0, 100, 121);
    // Stored with the same status 0 as the open invoice. The payment of the full 121 is all that
    // makes it paid.
    const auto betaald = f.kaart("betaald", "2026-01-03", 0, 0, 100, 121);
    f.betaald(betaald, 121);
    // With 21 of 121 paid, 100 remains, so this invoice still belongs under open.
    const auto deels = f.kaart("deels", "2026-01-04", 0, 0, 100, 121);
    f.betaald(deels, 21);
    // The credited invoice and its credit note both have status 4 and appear under neither open
    // nor betaald.
    const auto fa = f.kaart("gecrediteerd", "2026-01-05", 0, 4, 100, 121);
    f.kaart("credit", "2026-01-06", 0, 4, -100, -121, "CardsHandleToOrigineel = " + std::to_string(fa));
    const std::vector<std::string> alles{"open", "betaald", "deels", "gecrediteerd", "credit", "Totaal (5)"};
    // Anything but the exact lower-case word filters nothing: "Open", " open" and "BETAALD" give
    // the same five documents as an empty status.
    for (const auto& [status, verwacht] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"", alles}, {"Open", alles}, {" open", alles}, {"BETAALD", alles},
             {"open", {"open", "deels", "Totaal (2)"}}, {"betaald", {"betaald", "Totaal (1)"}}}) {
        auto r = facturen(f, status, true);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(nummers((*r)[0]), verwacht) << status;
        // Asking for the lines adds the second sheet, which has no rows because these invoices
        // have no lines.
        EXPECT_TRUE((*r)[1]["rijen"].empty());
    }
    auto deel = facturen(f, "open");
    ASSERT_TRUE(deel);
    const Json& t = (*deel)[0]["rijen"][2]["cellen"];
    EXPECT_EQ(t[21], 21.0);
    // Open amounts of the two selected invoices: 121 for "open" and 121 - 21 = 100 for "deels".
    EXPECT_EQ(t[22], 221.0);
}

TEST(ExportDocumenten, QuotesHaveNineteenColumnsAndAShortTotal) {
    DocDb f;
    f.sql("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'K')");
    f.kaart("O-1", "2026-01-02", 1, 2, 50, 60.5);
    // Same date and amounts as the quote, so an invoice slipping into the quotes would show as an
    // extra row.
    f.kaart("F-1", "2026-01-02", 0, 0, 50, 60.5);
    // There are no documents of kind 4. That turn checks the name and columns of a sheet that
    // stays empty.
    for (const auto& [soort, naam] : std::vector<std::pair<int, std::string>>{{1, "Offertes"}, {4, "Orderbevestigingen"}}) {
        auto r = facturen(f, "", false, std::nullopt, soort);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ((*r)[0]["naam"], naam);
        EXPECT_EQ((*r)[0]["kolommen"].size(), 19u);
        // The status is the third column here and the fifth on the invoices sheet, so column
        // positions do not carry over between the two.
        EXPECT_EQ((*r)[0]["kolommen"][2]["titel"], "Status");
        if (soort == 4) {
            EXPECT_TRUE((*r)[0]["rijen"].empty()) << "no totals row without documents";
            continue;
        }
        const Json& rijen = (*r)[0]["rijen"];
        ASSERT_EQ(rijen.size(), 2u);
        EXPECT_EQ(rijen[0].size(), 19u);
        EXPECT_EQ(rijen[0][2], "Aangeboden");
        const Json t = rijen[1]["cellen"];
        // One label, 12 empty cells, four amounts and two empty cells fill the 19 columns. The
        // second amount is the VAT, 60.5 - 50 = 10.5, and the last says nothing was paid.
        Json verwacht = Json::array({"Totaal (1)"});
        for (int i = 0; i < 12; ++i) verwacht.push_back(nullptr);
        for (double v : {50.0, 10.5, 60.5, 0.0}) verwacht.push_back(v);
        verwacht.push_back(nullptr);
        verwacht.push_back(nullptr);
        EXPECT_EQ(t, verwacht);
    }
}

TEST(ExportDocumenten, LinesSheet) {
    DocDb f;
    f.sql("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'K')");
    const auto h = f.kaart("F-1", "2026-01-02");
    const std::string hs = std::to_string(h);
    // Stored first but with SortOrder 2, so it must come second on the sheet. The markup in its
    // description becomes plain text: the break a newline and &amp; an ampersand.
    f.sql("INSERT INTO cardlines (CardsHandle, SortOrder, ProductCode, Omschrijving, Hoeveelheid, Eenheid, EenheidsPrijsExclBTW, "
          "EenheidsBtwPercentage, BtwCode, TotaalPrijsExclBTW, TotaalPrijsInclBTW, KostPrijsExclBTW) VALUES (" + hs +
          ", 2, 'P1', 'Zaag<br>met &amp; tanden', 2, 'st', 5, 21, 0, 10, 12.1, 3)");
    f.sql("INSERT INTO cardlines (CardsHandle, SortOrder, Omschrijving, Eenheid, ProductGroep, DatumLevering, IsGeleverd, "
          "IsTextRegel, Aantekening) VALUES (" + hs + ", 1, 'Alleen tekst', 'm', 'Groep', '2026-01-09', 1, 1, 'noot')");
    // A line of CardLineType 1 does not reach the sheet, which is why two rows are expected from
    // three lines.
    f.sql("INSERT INTO cardlines (CardsHandle, SortOrder, Omschrijving, CardLineType) VALUES (" + hs + ", 3, 'Subtotaal', 1)");
    auto r = facturen(f, "", true);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 2u);
    const Json& blad = (*r)[1];
    EXPECT_EQ(blad["naam"], "Regels");
    EXPECT_EQ(blad["kolommen"].size(), 19u);
    ASSERT_EQ(blad["rijen"].size(), 2u) << blad["rijen"];
    const Json tekstregel = blad["rijen"][0];
    // A text line keeps its unit, group, delivery date and note, but its quantity, prices and
    // totals are null. Its rate is an empty text.
    EXPECT_EQ(tekstregel, Json::parse(R"(["F-1", "2026-01-02", 1, "K", "", "Alleen tekst", null, "m", null, null, null, "",
                                          null, null, "Groep", "2026-01-09", "ja", null, "noot"])"));
    const Json regel = blad["rijen"][1];
    EXPECT_EQ(regel[5], "Zaag\nmet & tanden");
    EXPECT_EQ(regel[6], 2);
    // The rate is written as text with a percent sign, not as a number.
    EXPECT_EQ(regel[11], "21 %");
    EXPECT_EQ(regel[17], 3);
    EXPECT_EQ(regel[16], "nee");

    // A period without documents: both sheets with headers only.
    auto leeg = met_taal(EN, [&] { return export_documenten(f.db, 0, "2027-01-01", "2027-12-31", std::nullopt, true, ""); });
    ASSERT_TRUE(leeg);
    // Names and titles follow the language of the call, also when there is nothing to list.
    EXPECT_EQ((*leeg)[1]["naam"], "Lines");
    EXPECT_EQ((*leeg)[0]["kolommen"][0]["titel"], "Number");
    EXPECT_TRUE((*leeg)[0]["rijen"].empty() && (*leeg)[1]["rijen"].empty());
}

TEST(ExportDocumenten, OpdrachtAndOpenpyxl) {
    DocDb f;
    f.sql("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'K')");
    const auto h = f.kaart("F-1", "2025-03-02");
    f.sql("INSERT INTO cardlines (CardsHandle, SortOrder, Omschrijving, Hoeveelheid, EenheidsPrijsExclBTW, TotaalPrijsExclBTW) "
          "VALUES (" + std::to_string(h) + ", 1, 'a<br>b', 1, 10.004, 10.004)");
    // Filled in by hand, so none of the defaults or checks of export_invoer_lezen apply here.
    ExportInvoer in;
    in.soort = "facturen";
    in.van = "2025-01-01";
    in.tot = "2025-12-31";
    in.uitgebreid = true;
    auto r = met_taal(EN, [&] { return exporteren(f.db, in); });
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["naam"], "Invoices with lines 2025-01-01 2025-12-31");
    // The count covers both sheets: one invoice, its total row and one line.
    EXPECT_EQ((*r)["aantal"], 3);
    in.soort = "offertes";
    EXPECT_EQ((*met_taal(NL, [&] { return exporteren(f.db, in); }))["naam"], "Offertes 2025-01-01 2025-12-31");
    // Without orders there is no total row either, so the count is really 0.
    in.soort = "orders";
    EXPECT_EQ((*met_taal(DE, [&] { return exporteren(f.db, in); }))["aantal"], 0);

    VZ_VEREIST(vz::test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    // Reads back the English result from before soort was changed; r still holds the invoices.
    const Json gelezen = test::openpyxl_teruglezen(*r);
    ASSERT_EQ(gelezen["bladen"].size(), 2u) << gelezen;
    const Json& d = gelezen["bladen"][0]["rijen"];
    ASSERT_EQ(d.size(), 3u) << d;
    EXPECT_EQ(d[0][0], "Number");
    EXPECT_EQ(d[1][0], "F-1");
    EXPECT_EQ(d[1][1], "2025-03-02");
    EXPECT_EQ(d[1][15], 10.004);
    EXPECT_EQ(d[2][0], "Total (1)");
    // The invoice shows 10.004 and the total 10.0, so the difference in rounding survives the trip
    // through the workbook.
    EXPECT_EQ(d[2][15], 10.0);
    // The newline made from the break in the description must still be in the cell after writing
    // and reading.
    EXPECT_EQ(gelezen["bladen"][1]["rijen"][1][5], "a\nb");
}

// The opdracht's answer has its rows written: the same text as the rows as values, and the
// workbook made from it byte for byte the one made from those values, with the totals row, a
// text line, texts to escape, a legacy byte, an empty period and a written list of no rows.
TEST(ExportDocumenten, WrittenRowsMakeTheSameWorkbook) {
    DocDb f;
    f.klant();
    // The double quotes must be escaped in the written JSON, and char(228) gives a letter outside
    // ASCII.
    const auto h = f.kaart("F-1", "2026-01-02", 0, 0, 10.004, 12.1, "VerkoperNaam = 'J' || char(228) || 'n \"x\"'");
    // The cast stores a byte that is not valid UTF-8 at that place, so both paths have to convert
    // it in the same way.
    f.kaart("F-2", "2026-01-03", 0, 0, -5, -6.05, "KenmerkOpdrachtgever = CAST(x'41E942' AS TEXT)");
    f.betaald(h, 4.5);
    const std::string hs = std::to_string(h);
    // The description ends in a single backslash. Unescaped it would swallow the closing quote of
    // the JSON text.
    f.sql("INSERT INTO cardlines (CardsHandle, SortOrder, ProductCode, Omschrijving, Hoeveelheid, Eenheid, EenheidsPrijsExclBTW, "
          "EenheidsBtwPercentage, BtwCode, TotaalPrijsExclBTW, TotaalPrijsInclBTW, KostPrijsExclBTW) VALUES (" + hs +
          ", 2, 'P1', 'Zaag<br>met &amp; tanden\\', 2, 'st', 5, 21, 0, 10, 12.1, 3)");
    f.sql("INSERT INTO cardlines (CardsHandle, SortOrder, Omschrijving, Eenheid, ProductGroep, DatumLevering, IsGeleverd, "
          "IsTextRegel, Aantekening) VALUES (" + hs + ", 1, 'Alleen tekst', 'm', 'Groep', '2026-01-09', 1, 1, 'noot')");
    // The first period holds both invoices, the second none, which covers a written list without
    // rows.
    for (const auto& [van, tot] : {std::pair{"2026-01-01", "2026-01-31"}, std::pair{"2027-01-01", "2027-12-31"}}) {
        SCOPED_TRACE(van);
        ExportInvoer in = export_invoer_lezen(Json{{"soort", "facturen"}, {"van", van}, {"tot", tot}, {"uitgebreid", true}}, 2026);
        auto waarden = met_taal(NL, [&] { return exporteren(f.db, in); });
        // Flipping this flag is the only difference between the two exports that are compared.
        in.geschreven = true;
        auto geschreven = met_taal(NL, [&] { return exporteren(f.db, in); });
        ASSERT_TRUE(waarden) << waarden.error();
        ASSERT_TRUE(geschreven) << geschreven.error();
        // Proves that the second result really carries written text. Otherwise the comparisons
        // below would compare the same form with itself.
        ASSERT_TRUE(geschreven_json((*geschreven)["bladen"][1]["rijen"]));
        EXPECT_EQ(json_schrijven(*geschreven), json_schrijven(*waarden));
        EXPECT_EQ((*geschreven)["aantal"], (*waarden)["aantal"]);
        auto a = werkmap_lezen(*waarden);
        auto b = werkmap_lezen(*geschreven);
        // Reads from a copy of the Json, to check that written rows survive copying.
        auto c = werkmap_lezen(Json(*geschreven));
        ASSERT_TRUE(a && b && c);
        // Written rows are not unpacked into rijen, so code that looks there finds none. Their
        // numbers are in geschreven_rijen and geschreven_cellen.
        EXPECT_TRUE((*b)[1].rijen.empty());
        const auto xa = xlsx_schrijven(*a), xb = xlsx_schrijven(*b), xc = xlsx_schrijven(*c);
        ASSERT_TRUE(xa && xb && xc);
        EXPECT_EQ(*xb, *xa);
        EXPECT_EQ(*xc, *xa);
    }
    // Widths estimated from written rows, a row as an object, and a list that is no JSON.
    JsonSchrijver w;
    // Three forms of a row: an array, an object with cells and bold, and a bare 7 that is neither.
    w.ruw(R"([["een", 1],{"cellen": ["drie", "langere tekst", 3], "vet": true}, 7])");
    const Json rijen = Json::parse(R"([["een", 1],{"cellen": ["drie", "langere tekst", 3], "vet": true}, 7])");
    // Wraps rows in a workbook with one titled column, fewer than the cells in the rows.
    const auto blad = [](Json r) {
        return Json{{"bladen", Json::array({Json{{"naam", "B"}, {"kolommen", Json::array({Json{{"titel", "T"}}})}, {"rijen", r}}})}};
    };
    auto a = werkmap_lezen(blad(rijen));
    auto b = werkmap_lezen(blad(w.klaar()));
    ASSERT_TRUE(a && b);
    EXPECT_EQ((*b)[0].geschreven_rijen, 3u);
    // The widest row decides: "drie", "langere tekst" and 3 make three cells. The 7 counts as a
    // row in the line above.
    EXPECT_EQ((*b)[0].geschreven_cellen, 3u);
    EXPECT_EQ(*xlsx_schrijven(*b), *xlsx_schrijven(*a));
    JsonSchrijver kapot;
    kapot.ruw(R"([["een", 1], [)");
    auto k = werkmap_lezen(blad(kapot.klaar()));
    auto leeg = werkmap_lezen(blad(Json::array()));
    ASSERT_TRUE(k && leeg);
    // Text that is not valid JSON does not fail; it gives the same workbook as an empty list.
    EXPECT_EQ(*xlsx_schrijven(*k), *xlsx_schrijven(*leeg));
}
