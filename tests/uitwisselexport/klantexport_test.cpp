// The customers export: the address rules, joined e-mail addresses, contacts' locations,
// the three languages, the opdracht's branch and openpyxl reading the written workbook.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "db/db.h"
#include "gereedschap.h"
#include "hulp.h"
#include "kern/taal.h"
#include "openpyxl.h"
#include "testdb.h"
#include "uitwissel/importherken.h"
#include "uitwissel/xlsx.h"
#include "uitwissel/xlsxlees.h"
#include "uitwisselimport/controle.h"
#include "uitwisselimport/uitvoeren.h"
#include "uitwisselexport/klantexport.h"
#include "uitwisselexport/uitwisselexport.h"

using namespace vz;

namespace {

// Exercises the customer export from stored rows to finished sheets. The fixture holds a scratch
// database; tests that need data call vullen, the others export from tables without customers or
// insert their own rows. export_klanten gives the sheets as JSON in the order customers,
// locations, contacts, and the tests that compare texts run it inside met_taal, which sets the
// language while the lambda runs. Later tests send the sheets through the workbook writer, once to
// be read by openpyxl and once by the program's own reader, whose rows then go through the import
// to show that re-importing an export keeps the stored data.
struct KlantDb {
    test::TestDb t;
    // Refers into t, so t has to stay declared first: members are initialised in declaration
    // order, and this reference may only be bound once t has been constructed.
    Db& db = t.db;

    // A refused statement marks the test as failed but lets it run on. The callers here use this
    // for its effect and drop the returned row id.
    std::int64_t id(const std::string& sql) {
        auto r = db.exec(sql);
        EXPECT_TRUE(r) << sql << ": " << (r ? "" : r.error());
        return db.laatste_id();
    }
    // Looks the name up so that the expected cells do not depend on what country 1 is called in
    // the table; an unknown id gives an empty text.
    std::string landnaam(std::int64_t land) {
        auto r = rijen_van("SELECT Landnaam FROM landen WHERE ID = " + std::to_string(land));
        return r.empty() ? "" : r[0][0].get<std::string>();
    }
    std::vector<Json> rijen_van(const std::string& sql) {
        std::vector<Json> uit;
        auto s = db.prepare(sql);
        EXPECT_TRUE(s) << (s ? "" : s.error());
        if (!s) return uit;
        while (true) {
            auto r = s->stap();
            if (!r || !*r) break;
            Json rij = Json::array();
            // Integer columns stay JSON numbers and the rest goes through tekst, so 1 and '1'
            // differ in a comparison. A caller that asks for a std::string therefore needs a text
            // column; on an integer one the conversion throws.
            for (int c = 0; c < s->kolommen(); ++c) rij.push_back(s->soort(c) == Kolomsoort::geheel ? Json(s->geheel(c)) : Json(s->tekst(c)));
            uit.push_back(rij);
        }
        return uit;
    }

    // Customer 1: company, two e-mail addresses, one location that is invoice and delivery
    // address. Customer 2: private, a delivery-only location before its invoice location and a
    // later second delivery-only one. Customer 3: nothing else. Customer 0 (the walk-in
    // customer) with a location and a contact. Customer 1 has a contact linked to a named and
    // an unnamed location and one without links.
    void vullen() {
        // The notes hold a break tag and an escaped ampersand. The export has to turn them into a
        // newline and a plain ampersand, as the last expected cell of customer 1 shows.
        id("INSERT INTO klanten (KlantID, IsBedrijf, Bedrijfsnaam, VolledigeNaam, Telefoon_WERK, BtwNummer, BetalingsTermijn, "
           "DefaultBtwPercentage, IsBtwVerlegd, StandaardKorting, Valuta, GeboorteDatum, Notities) VALUES "
           "(1, 1, 'Bakkerij Ü', 'Jan', '010-1', 'NL001', 14, 21, 1, 2.5, 'EUR', '1980-02-29', 'regel een<br>regel &amp; twee')");
        id("INSERT INTO klanten (KlantID, IsBedrijf, Bedrijfsnaam, VolledigeNaam) VALUES (2, 0, '', 'Piet')");
        id("INSERT INTO klanten (KlantID, IsBedrijf, Bedrijfsnaam) VALUES (3, 1, 'Leeg BV')");
        id("INSERT INTO klanten (KlantID, IsBedrijf, Bedrijfsnaam) VALUES (0, 0, 'Losse verkoop')");
        id("INSERT INTO klantemail (KlantID, Email) VALUES (1, 'b@x.nl')");
        id("INSERT INTO klantemail (KlantID, Email) VALUES (1, 'a@x.nl')");
        id("INSERT INTO klantlocaties (LocatieID, KlantID, LocatieNaam, Adres, Postcode, Plaats, LandID, IsFactuurAdres, "
           "IsBezorgAdres, IsHoofdLocatie) VALUES (10, 1, 'Hoofdkantoor', 'Markt 1', '1234 AB', 'Delft', 1, 1, 1, 1)");
        // This location has a place but a blank name, so the contact linked to it is listed with
        // "Gouda" where the other link gives "Hoofdkantoor".
        id("INSERT INTO klantlocaties (LocatieID, KlantID, LocatieNaam, Adres, Plaats, IsBezorgAdres) VALUES "
           "(11, 1, '', 'Kade 2', 'Gouda', 0)");
        id("INSERT INTO klantlocaties (LocatieID, KlantID, Adres, Plaats, IsBezorgAdres) VALUES (20, 2, 'Laan 5', 'Breda', 1)");
        id("INSERT INTO klantlocaties (LocatieID, KlantID, Adres, AdresRegel2, Plaats, IsFactuurAdres) VALUES "
           "(21, 2, 'Weg 7', 'bus 3', 'Tilburg', 1)");
        id("INSERT INTO klantlocaties (LocatieID, KlantID, Adres, Plaats, IsBezorgAdres) VALUES (22, 2, 'Dijk 9', 'Oss', 1)");
        id("INSERT INTO klantlocaties (LocatieID, KlantID, Adres, Plaats) VALUES (30, 0, 'Balie', 'Zeist')");
        id("INSERT INTO klantcontacten (ContactID, KlantID, ContactNaam, FunctieOmschrijving, ContactEmail) VALUES "
           "(100, 1, 'Anna', 'inkoop', 'anna@x.nl')");
        id("INSERT INTO klantcontacten (ContactID, KlantID, ContactNaam) VALUES (101, 1, 'Bram')");
        id("INSERT INTO klantcontacten (ContactID, KlantID, ContactNaam) VALUES (102, 0, 'Kassa')");
        id("INSERT INTO klantlocatiecontacten (KlantID, LocatieID, ContactID) VALUES (1, 10, 100)");
        id("INSERT INTO klantlocatiecontacten (KlantID, LocatieID, ContactID) VALUES (1, 11, 100)");
    }
};

// at() throws on a missing sheet key or row number, so a sheet that came out too short stops the
// test with an error instead of being read past its end.
Json cellen(const Json& blad, std::size_t rij) { return blad.at("rijen").at(rij); }

}  // namespace

TEST(ExportKlanten, RowsFollowTheAddressRules) {
    KlantDb f;
    f.vullen();
    auto r = met_taal(NL, [&] { return export_klanten(f.db); });
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 3u);
    const Json& klanten = (*r)[0];
    EXPECT_EQ(klanten["naam"], "Klanten");
    ASSERT_EQ(klanten["kolommen"].size(), 32u);
    ASSERT_EQ(klanten["rijen"].size(), 3u) << "customer 0 is not listed";
    const std::string land = f.landnaam(1);

    const Json een = cellen(klanten, 0);
    ASSERT_EQ(een.size(), 32u);
    // Cell 14 is null only until the country name is put in below. Cells 15 to 19 really are null:
    // location 10 is both invoice and delivery address, so there is no separate delivery address
    // to list.
    const Json verwacht_een = Json::parse(R"([1, "Bedrijf", "Bakkerij Ü", "Jan", "b@x.nl; a@x.nl", "010-1", "", "", "",
        "Hoofdkantoor", "Markt 1", "", "1234 AB", "Delft", null, null, null, null, null, null,
        "NL001", "", "", "", 14, 21, "ja", 2.5, "EUR", "1980-02-29", "", "regel een\nregel & twee"])");
    Json e = verwacht_een;
    e[14] = land;
    // Compares cell by cell rather than the whole row, so that a failure names the column that
    // differs.
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(een[i], e[i]) << "klant 1, kolom " << i;

    // The invoice location is the address though it has the higher id; the first
    // delivery-only one the delivery address; the later one is passed over.
    const Json twee = cellen(klanten, 1);
    EXPECT_EQ(twee[1], "Particulier");
    EXPECT_EQ(twee[4], "");
    // Cells 9 up to and including 19: six for the address (location name, street, second line,
    // postcode, place, country) and five for the delivery address, which has no name cell.
    // Location 21 fills the first six and location 20 the rest; location 22 appears nowhere.
    EXPECT_EQ(Json(std::vector<Json>(twee.begin() + 9, twee.begin() + 20)),
              Json::parse(R"(["", "Weg 7", "bus 3", "", "Tilburg", "", "Laan 5", "", "", "Breda", ""])"));
    EXPECT_EQ(twee[26], "nee");

    const Json drie = cellen(klanten, 2);
    EXPECT_EQ(drie[0], 3);
    EXPECT_EQ(drie[4], "");
    // Without a location the address cells are null, unlike those of customer 2, where a location
    // exists and a field left blank comes out as an empty text.
    for (std::size_t i = 9; i <= 19; ++i) EXPECT_TRUE(drie[i].is_null()) << i;

    // Locations: every one, customer 0's too, by customer then id, flags as words.
    const Json& locaties = (*r)[1];
    EXPECT_EQ(locaties["naam"], "Locaties");
    // Locations 30, 10, 11, 20, 21 and 22, in that order: customer 0 sorts first although its
    // location has the highest id.
    ASSERT_EQ(locaties["rijen"].size(), 6u);
    Json l0 = Json::parse(R"([0, "Losse verkoop", "", "Balie", "", "", "Zeist", "", "", "nee", "nee", "nee", "nee", "nee"])");
    EXPECT_EQ(cellen(locaties, 0), l0);
    // The customer cell joins company and person with " - ", while customer 0 above, without a
    // person, shows the bare name. The last five cells are the flags, three of which are set for
    // location 10.
    Json l1 = Json::parse(R"([1, "Bakkerij Ü - Jan", "Hoofdkantoor", "Markt 1", "", "1234 AB", "Delft", "", "", "ja", "ja", "ja", "nee", "nee"])");
    l1[7] = land;
    EXPECT_EQ(cellen(locaties, 1), l1);

    // Contacts: names of linked locations, an unnamed one by its place; none gives null.
    const Json& contacten = (*r)[2];
    EXPECT_EQ(contacten["naam"], "Contactpersonen");
    ASSERT_EQ(contacten["rijen"].size(), 3u);
    EXPECT_EQ(cellen(contacten, 0), Json::parse(R"([0, "Losse verkoop", "Kassa", "", "", "", "", null])"));
    // Anna is linked to locations 10 and 11: the first gives its name, the second its place,
    // joined with a semicolon like the e-mail addresses.
    EXPECT_EQ(cellen(contacten, 1), Json::parse(R"([1, "Bakkerij Ü - Jan", "Anna", "inkoop", "anna@x.nl", "", "", "Hoofdkantoor; Gouda"])"));
    EXPECT_TRUE(cellen(contacten, 2)[7].is_null());
}

TEST(ExportKlanten, NamesAndHeadersInThreeLanguages) {
    // No vullen here: sheet names and column titles must come out even when there is not a single
    // row to list.
    KlantDb f;
    for (const auto& [taal, namen, kop0, kop28, laatste] : std::vector<std::tuple<Taal, Json, std::string, std::string, std::string>>{
             {NL, Json{"Klanten", "Locaties", "Contactpersonen"}, "Klantnummer", "Valuta", "Notities"},
             {EN, Json{"Customers", "Locations", "Contact persons"}, "Customer number", "Currency", "Notes"},
             {DE, Json{"Kunden", "Standorte", "Kontaktpersonen"}, "Kundennummer", "Währung", "Notizen"}}) {
        // The checks stay inside the lambda because klantkolom_kop is called directly and depends
        // on the language in force. A failing ASSERT leaves just the lambda, so the remaining
        // languages are still tried.
        met_taal(taal, [&] {
            auto r = export_klanten(f.db);
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(Json::array({(*r)[0]["naam"], (*r)[1]["naam"], (*r)[2]["naam"]}), namen);
            for (const auto& b : *r) EXPECT_TRUE(b["rijen"].empty());
            EXPECT_EQ(klantkolom_kop(0), kop0);
            EXPECT_EQ(klantkolom_kop(28), kop28);
            // The header function stops at index 28 and answers 29 with an empty text, though the
            // sheet has 32 columns; the title of the last column is therefore read from the sheet
            // itself.
            EXPECT_EQ(klantkolom_kop(29), "");
            EXPECT_EQ((*r)[0]["kolommen"][31]["titel"], laatste);
            EXPECT_EQ((*r)[1]["kolommen"].size(), 14u);
            EXPECT_EQ((*r)[2]["kolommen"].size(), 8u);
        });
    }
}

TEST(ExportKlanten, LocationRowFromAnyValues) {
    // The last five cells are flags of mixed kinds. A number other than 0 is a yes, so 1 and 2
    // pass, while 0, the text "1" and null all give no.
    const Json::array_t rij = Json::parse(R"([7, "K", "L", "A", "", "P", "S", "NL", "e", 1, 0, "1", null, 2])");
    EXPECT_EQ(Json(met_taal(EN, [&] { return locatierij_maken(rij); })),
              Json::parse(R"([7, "K", "L", "A", "", "P", "S", "NL", "e", "yes", "no", "no", "no", "yes"])"));
    // A row without cells is filled up to the full 14 columns, so a short row cannot shift or drop
    // columns in the sheet.
    EXPECT_EQ(locatierij_maken({}).size(), 14u);
}

TEST(ExportKlanten, OpdrachtAndFailure) {
    KlantDb f;
    f.vullen();
    ExportInvoer in;
    in.soort = "klanten";
    in.van = "2026-01-01";
    in.tot = "2026-12-31";
    auto r = met_taal(NL, [&] { return exporteren(f.db, in); });
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["naam"], "Klanten");
    // The request carries a from and a to date, yet the period stays empty: the customers are
    // exported whole, whatever dates come with the request.
    EXPECT_EQ((*r)["periode"], "");
    // The count adds up the rows of the three sheets: 3 customers, 6 locations and 3 contacts.
    EXPECT_EQ((*r)["aantal"], 3 + 6 + 3);

    // A database without the contact links: the last query fails and no sheet comes back.
    auto db = Db::geheugen();
    // An in-memory database with a hand-written schema. It has to name the columns the earlier
    // queries read, or the export would fail before it reaches the missing link table.
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec("CREATE TABLE klanten (KlantID INTEGER, IsBedrijf, Bedrijfsnaam, VolledigeNaam, Telefoon_WERK, "
                         "Telefoon_MOBIEL, Telefoon_THUIS, Website, BtwNummer, KvKnummer, BankRekeningNr, BankTenNameVan, "
                         "BetalingsTermijn, DefaultBtwPercentage, IsBtwVerlegd, StandaardKorting, Valuta, GeboorteDatum, "
                         "BurgerServiceNummer, Notities, Naam); CREATE TABLE klantemail (UniquePK, KlantID, Email); "
                         "CREATE TABLE landen (ID, Landnaam); CREATE TABLE klantcontacten (ContactID, KlantID, ContactNaam, "
                         "FunctieOmschrijving, ContactEmail, ContactTelefoon, ContactTelefoonExtra); "
                         "CREATE TABLE klantlocaties (LocatieID, KlantID, LocatieNaam, Adres, AdresRegel2, Postcode, Plaats, "
                         "LandID, Email, IsHoofdLocatie, IsFactuurAdres, IsBezorgAdres, IsOfferteAdres, IsOrderAdres)"));
    auto kapot = export_klanten(*db);
    ASSERT_FALSE(kapot);
    // rfind with position 0 can match at the very start only, which makes this a test on the
    // prefix; the text after it comes from the database and is left open.
    EXPECT_EQ(kapot.error().rfind("Export: ", 0), 0u) << kapot.error();
}

TEST(ExportKlanten, WorkbookReadsBackInOpenpyxl) {
    // Comes before the other work because the read-back starts a Python process that needs this
    // module.
    VZ_VEREIST(vz::test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    KlantDb f;
    f.vullen();
    auto r = met_taal(NL, [&] { return export_klanten(f.db); });
    ASSERT_TRUE(r) << r.error();
    const Json gelezen = test::openpyxl_teruglezen(Json{{"bladen", *r}});
    ASSERT_EQ(gelezen["bladen"].size(), 3u) << gelezen;
    for (std::size_t b = 0; b < 3; ++b) {
        const Json& blad = gelezen["bladen"][b];
        EXPECT_EQ(blad["naam"], (*r)[b]["naam"]);
        // The workbook has one row more than the JSON sheet, as the column titles become row 0.
        // Every row index below is shifted by one for that reason.
        ASSERT_EQ(blad["rijen"].size(), (*r)[b]["rijen"].size() + 1) << blad["naam"];
    }
    const Json& k = gelezen["bladen"][0]["rijen"];
    EXPECT_EQ(k[0][0], "Klantnummer");
    EXPECT_EQ(k[1][0], 1);
    EXPECT_EQ(k[1][4], "b@x.nl; a@x.nl");
    EXPECT_EQ(k[1][29], "1980-02-29");
    EXPECT_EQ(k[1][31], "regel een\nregel & twee");
    // Row 0 is the header and row 1 the contact of customer 0, so Anna is row 2.
    EXPECT_EQ(gelezen["bladen"][2]["rijen"][2][7], "Hoofdkantoor; Gouda");
}

namespace {

// What a re-import must leave as it was: notes, e-mail addresses and locations.
std::string stand(KlantDb& f) {
    std::string uit;
    // Each query sorts on its key so that equal contents give equal text. The keys are in the text
    // as well: an e-mail address deleted and stored again under a new number would show up as a
    // difference.
    for (const char* sql : {"SELECT KlantID, Notities FROM klanten ORDER BY KlantID",
                            "SELECT UniquePK, KlantID, Email FROM klantemail ORDER BY UniquePK",
                            "SELECT LocatieID, KlantID, LocatieNaam, Adres, AdresRegel2, Postcode, Plaats, LandID, IsFactuurAdres, "
                            "IsBezorgAdres FROM klantlocaties ORDER BY LocatieID"})
        for (const auto& r : f.rijen_van(sql)) uit += r.dump() + "\n";
    return uit;
}

}  // namespace

// The customers sheet written by the workbook writer and read back by the reader links all
// its columns in the import, matches every row on its customer number without a remark, and
// an update leaves notes, e-mail addresses and locations as they were.
TEST(ExportKlanten, RoundTripThroughTheImport) {
    KlantDb f;
    // Looks up the number of the Netherlands instead of assuming one; dump() turns it into plain
    // digits that can be pasted into the SQL below.
    const auto nl = f.rijen_van("SELECT ID FROM landen WHERE Landnaam = 'Nederland'");
    ASSERT_FALSE(nl.empty());
    const std::string land = nl[0][0].dump();
    // The VAT number has its full form here, because the import puts a remark on a malformed one
    // and this test asks for rows without remarks.
    f.id("INSERT INTO klanten (KlantID, IsBedrijf, Bedrijfsnaam, VolledigeNaam, Telefoon_WERK, BtwNummer, Notities) VALUES "
         "(1, 1, 'Bakkerij Ü', 'Jan de Vries', '0101234567', 'NL001234567B01', 'eerste regel<br>tweede')");
    f.id("INSERT INTO klanten (KlantID, IsBedrijf, Bedrijfsnaam, VolledigeNaam) VALUES (2, 0, '', 'Piet Smit')");
    f.id("INSERT INTO klantemail (KlantID, Email) VALUES (1, 'info@bakkerij.nl')");
    f.id("INSERT INTO klantemail (KlantID, Email) VALUES (1, 'inkoop@bakkerij.nl')");
    // The import's normal form: a customer's only location is its invoice and its delivery address.
    f.id("INSERT INTO klantlocaties (KlantID, LocatieNaam, Adres, Postcode, Plaats, LandID, IsFactuurAdres, IsBezorgAdres, "
         "IsHoofdLocatie) VALUES (1, 'Hoofdkantoor', 'Markt 1', '1234 AB', 'Delft', " + land + ", 1, 1, 1)");
    f.id("INSERT INTO klantlocaties (KlantID, Adres, Postcode, Plaats, LandID, IsFactuurAdres) VALUES "
         "(2, 'Laan 5', '4811 AA', 'Breda', " + land + ", 1)");
    f.id("INSERT INTO klantlocaties (KlantID, Adres, Postcode, Plaats, LandID, IsBezorgAdres) VALUES "
         "(2, 'Dijk 9', '5341 BB', 'Oss', " + land + ", 1)");
    const std::string voor = stand(f);

    auto r = met_taal(NL, [&] { return export_klanten(f.db); });
    ASSERT_TRUE(r) << r.error();
    // Only the customers sheet goes into the workbook, which is why a single sheet is expected
    // after reading it back.
    auto w = werkmap_lezen(Json{{"bladen", Json::array({(*r)[0]})}});
    ASSERT_TRUE(w) << w.error();
    auto bytes = xlsx_schrijven(*w);
    ASSERT_TRUE(bytes) << bytes.error();
    auto gelezen = xlsx_lezen(*bytes);
    ASSERT_TRUE(gelezen) << gelezen.error();
    ASSERT_EQ(gelezen->size(), 1u);
    Json rijen = Json::array();
    for (auto& rij : (*gelezen)[0].rijen) rijen.push_back(rij);
    ASSERT_EQ(rijen.size(), 3u);

    auto herkend = met_taal(NL, [&] { return import_herken(Json{{"soort", "klanten"}, {"kop", rijen[0]}}); });
    ASSERT_TRUE(herkend) << herkend.error();
    const Json kolommen = (*herkend)["kolommen"];
    EXPECT_EQ(kolommen.size(), 32u) << kolommen;
    // The count above shows that 32 fields are linked; this set shows that they use 32 different
    // columns, so no two fields share one and no column is left over.
    std::set<int> gekoppeld;
    for (const auto& [veld, kolom] : kolommen.items()) gekoppeld.insert(kolom.get<int>());
    EXPECT_EQ(gekoppeld.size(), 32u) << kolommen;

    const Json args{{"soort", "klanten"}, {"kolommen", kolommen}, {"rijen", rijen}};
    auto controle = met_taal(NL, [&] { return import_controle(f.db, args); });
    ASSERT_TRUE(controle) << controle.error();
    // The three rows passed in include the header, which leaves two customers to check.
    ASSERT_EQ((*controle)["rijen"].size(), 2u);
    for (const auto& rij : (*controle)["rijen"]) {
        EXPECT_EQ(rij["voorstel"], "bijwerken") << rij;
        EXPECT_EQ(rij["gevonden"]["op"], "klantnummer") << rij;
        EXPECT_TRUE(rij["fouten"].empty() && rij["letOp"].empty()) << rij;
    }
    EXPECT_EQ((*controle)["gevonden"], 2);

    auto uit = met_taal(NL, [&] { return import_uitvoeren(f.db, args, "Test"); });
    ASSERT_TRUE(uit) << uit.error();
    // Updating both customers from their own export must be a no-op for these tables, down to the
    // row numbers.
    EXPECT_EQ(stand(f), voor);
}
