// The import against a real database: the country table, recognising stored customers and
// products and earlier rows, the preview, the import run (all or nothing), stock counts,
// the customer build, and the two arms through the dispatcher with their notice.
#include <gtest/gtest.h>

#include "kern/dispatcher.h"
#include "omgeving.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "klant/klant.h"
#include "producten/producten.h"
#include "schemavrij.h"
#include "testdb.h"
#include "uitwisselimport/arms_uitwisselimport.h"
#include "uitwisselimport/controle.h"
#include "uitwisselimport/klantopbouw.h"
#include "uitwisselimport/koppelen.h"
#include "uitwisselimport/uitvoeren.h"

using namespace vz;

namespace {

using Teksten = std::vector<std::string>;

// Runs the import on a scratch database, one per test. invoer builds the arguments as a header row
// and data rows, which then go through one of three entries: koppelen stops after matching the
// rows with stored records, import_controle gives the preview and import_uitvoeren writes. The
// header is row 1 of the sheet, so the first data row is row 2 in messages and actions. Results
// are read back with waarde: the first column of the first row as text, "<geen>" without a row,
// and the error text if the statement cannot be prepared. The arms tests take the same import
// through the dispatcher and the sign-in gate.
std::string waarde(Db& db, const std::string& sql) {
    auto s = db.prepare(sql);
    if (!s) return s.error();
    auto r = s->stap();
    return r && *r ? s->tekst(0) : "<geen>";
}

// ASSERT returns from this helper only, so after a refused statement the calling test is marked as
// failed but goes on.
void sql(Db& db, const std::string& tekst) {
    auto r = db.exec(tekst);
    ASSERT_TRUE(r) << r.error();
}

// A stored customer from an editable form; its number.
std::int64_t klant_maken(Db& db, Json form) {
    // The number -1 asks for a new customer, whatever the form held; the form is a copy, so the
    // caller's own is left alone.
    form["KlantID"] = -1;
    auto r = klant_opslaan_transactie(db, form);
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return r ? r->klant_id : 0;
}

// Gives the new product's id, or 0 after a failed save, which also fails the test.
std::int64_t product_maken(Db& db, const Json& invoer) {
    auto r = product_opslaan(db, invoer, "Test");
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return r ? (*r)["id"].get<std::int64_t>() : 0;
}

// The country is stored as text with LandID 0, so the import has to find its default country by
// name. The name is pasted into the SQL and must not contain a quote.
void eigen_land(Db& db, const char* land) {
    sql(db, std::string("INSERT INTO company (CompanyName, VolledigeNaam, Adres, AdresExtra, Postcode, Woonplaats, Provincie, "
                        "Land, LandID, BankRekening, BankTenaam, KvKnummer, BTWnr, Telefoon, Website, GSM, "
                        "BankrekeningExtra, BankExtraTenaam, CompanyCardIdPrefix, IsVrijgesteldVanBTW) VALUES "
                        "('Eigen', '', '', '', '', '', '', '") +
                land + "', 0, '', '', '', '', '', '', '', '', '', '', 0)");
}

// Import arguments: the header row of `kop` (its texts are the field keys, linked in order)
// and the data rows after it.
// (A vector of rows, so that rows of two cells never read as the members of an object.)
Json invoer(const char* soort, const std::vector<std::string>& kop, const std::vector<Json::array_t>& rijen,
            Json extra = Json::object()) {
    // The position in kop is the column number: {"code", "prijs"} links code to 0 and prijs to 1,
    // and the data rows must hold their cells in the same order.
    Json kolommen = Json::object(), koprij = Json::array();
    for (std::size_t i = 0; i < kop.size(); ++i) {
        kolommen[kop[i]] = i;
        koprij.push_back(kop[i]);
    }
    // Starts the list with the header as one row of its own. The data rows follow, so a row at
    // index i in this list is sheet row i + 1.
    Json alle = Json::array({koprij});
    for (const auto& r : rijen) alle.push_back(r);
    Json args = {{"soort", soort}, {"kolommen", kolommen}, {"rijen", alle}};
    // The extras go in last, so an extra with the key of a standard argument would replace it.
    for (auto& [k, v] : extra.items()) args[k] = v;
    return args;
}

// Gives the matched rows before actions are decided on. After a failed match the list is empty, so
// an ASSERT on the size keeps a test from indexing past the end.
std::vector<ImportRijControle> koppelen(Db& db, const Json& args) {
    auto in = import_invoer_lezen(args);
    EXPECT_TRUE(in);
    auto r = import_koppelen_bestaand(db, *in);
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return r ? *r : std::vector<ImportRijControle>{};
}

}  // namespace

TEST(ImportKoppelen, CountryTable) {
    test::TestDb t;
    auto l = landinstelling_lezen(t.db);
    ASSERT_TRUE(l) << l.error();
    // The same country is found by its own name, its Dutch name and its two- and three-letter
    // codes, regardless of case and of blanks around it.
    for (const char* n : {"Deutschland", "Duitsland", "DE", "deu", " de "})
        EXPECT_EQ(land_zoeken(l->landen, n), "Duitsland") << n;
    EXPECT_EQ(land_zoeken(l->landen, "Österreich"), "Oostenrijk");
    EXPECT_EQ(land_zoeken(l->landen, "Holland"), "Nederland");
    EXPECT_EQ(l->landen.nederland, "Nederland");
    EXPECT_EQ(l->standaard, "");  // no company yet

    // An alias never replaces a name or code of the table; a code never replaces a name.
    sql(t.db, "DELETE FROM landen; INSERT INTO landen (ID, Landnaam, CountryLetterCode, MobileCountryCode, "
              "MobileNumberRegEx, FlagImageIndex, IsLandEU) VALUES (1, 'Holland', 'XH', '', '', 0, 0), "
              "(2, 'Nederland', ' nl ', '', '', 0, 1), (3, 'DE', 'QQ', '', '', 0, 0), (4, 'Duitsland', 'DE', '', '', 0, 1)");
    // The company's country is written as an alias in lower case. It still has to lead to the
    // table's "Nederland", as the default checked below shows.
    eigen_land(t.db, "the netherlands");
    l = landinstelling_lezen(t.db);
    ASSERT_TRUE(l);
    // "Holland" is a row of its own in this table, so the alias that led to Nederland a moment ago
    // gives way to it.
    EXPECT_EQ(land_zoeken(l->landen, "Holland"), "Holland");
    EXPECT_EQ(land_zoeken(l->landen, "NL"), "Nederland");
    // "DE" is the name of row 3 and the code of row 4. The name wins, so this does not give
    // Duitsland.
    EXPECT_EQ(land_zoeken(l->landen, "DE"), "DE");
    EXPECT_EQ(land_zoeken(l->landen, "deu"), "DE");  // the alias follows the code's entry
    EXPECT_EQ(l->landen.nederland, "Nederland");
    EXPECT_EQ(l->standaard, "Nederland");

    sql(t.db, "DELETE FROM landen");
    l = landinstelling_lezen(t.db);
    EXPECT_TRUE(l->landen.namen.empty());
    // The company still has its country, but with an empty table there is no name to turn it into,
    // so no default remains.
    EXPECT_EQ(l->standaard, "");
}

TEST(ImportKoppelen, StoredCustomers) {
    test::TestDb t;
    Db& db = t.db;
    // Put in with plain SQL because klant_maken always asks for a new number and this test needs
    // to know it is 12.
    sql(db, "INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (12, 'Twaalf')");
    const auto a = klant_maken(db, {{"Bedrijfsnaam", "Alfa"}, {"BtwNummer", "NL000000001B01"}});
    const auto b = klant_maken(db, {{"Bedrijfsnaam", "Beta"}, {"BtwNummer", "NL000000001B01"}});
    const auto c1 = klant_maken(db, {{"Bedrijfsnaam", "Gamma"}});
    klant_maken(db, {{"Bedrijfsnaam", "Gamma"}});
    const auto d = klant_maken(db, {{"Bedrijfsnaam", "Bakkerij De Korenaar"},
                                    {"_locaties", {{{"LocatieID", 0}, {"Postcode", "1234 AB"}, {"IsFactuurAdres", 1}}}}});
    // Alfa and Beta share a VAT number and the first one must win, which can be checked only when
    // a really is the lower number.
    ASSERT_LT(a, b);

    const auto rijen = koppelen(db, invoer("klanten", {"klantnummer", "btwnummer", "bedrijfsnaam", "postcode"},
                                           {{12, "NL000000001B01", "Iets", nullptr},
                                            {"K12", nullptr, "Iets anders", nullptr},
                                            {nullptr, nullptr, "Gamma", nullptr},
                                            {nullptr, "nl 000000001 b01", "Nieuw", nullptr},
                                            {nullptr, nullptr, "bakkerij de  KORENAAR", "1234ab"},
                                            {nullptr, nullptr, "Bakkerij de Korenaar", "9999 ZZ"}}));
    ASSERT_EQ(rijen.size(), 6u);
    auto gevonden = [](const ImportRijControle& r) {
        return r.gevonden ? std::to_string(r.gevonden->id) + " " + r.gevonden->naam + " op " + r.gevonden->op : "-";
    };
    // The customer number goes before the VAT number: the row also carries Alfa's VAT number and a
    // different name, yet customer 12 is the match.
    EXPECT_EQ(gevonden(rijen[0]), "12 Twaalf op klantnummer");
    EXPECT_EQ(gevonden(rijen[1]), "-");  // K12 is no number
    EXPECT_EQ(rijen[1].fouten, Teksten{"Klantnummer: 'K12' is geen getal"});
    EXPECT_EQ(gevonden(rijen[2]), "-");
    // A name shared by two stored customers matches neither, so the import cannot update the wrong
    // one; the remark tells how many there are.
    EXPECT_EQ(rijen[2].letOp, Teksten{"Er zijn 2 klanten met deze naam; geen ervan wordt bijgewerkt"});
    // Case and blanks in the VAT number do not matter, and the number decides although the name
    // "Nieuw" is not that of Alfa.
    EXPECT_EQ(gevonden(rijen[3]), std::to_string(a) + " Alfa op btw-nummer");
    // (It also repeats row 2 of the file.)
    EXPECT_EQ(rijen[3].letOp, (Teksten{"Meer bestaande met hetzelfde btw-nummer; de eerste wordt gebruikt",
                                       "Zelfde btw-nummer als rij 2"}));
    // The name is compared without regard to case or double blanks, and "1234ab" equals the stored
    // "1234 AB".
    EXPECT_EQ(gevonden(rijen[4]), std::to_string(d) + " Bakkerij De Korenaar op naam en postcode");
    EXPECT_FALSE(rijen[4].nieuwVoorgesteld);
    // With a different postcode the customer is still reported as found, on the name alone, but
    // the row is proposed as new so that an update has to be chosen.
    EXPECT_EQ(gevonden(rijen[5]), std::to_string(d) + " Bakkerij De Korenaar op naam");
    EXPECT_TRUE(rijen[5].nieuwVoorgesteld);
    EXPECT_EQ(rijen[5].letOp, (Teksten{"Zelfde naam als een bestaande klant, maar anders: postcode. Voorgesteld als nieuwe "
                                       "klant; kies Bijwerken als het dezelfde klant is.",
                                       "Zelfde naam als rij 6, maar anders: postcode; daarom geen dubbele rij"}));
    (void)c1;

    // The preview: the name shared by two is proposed new, the one that differs as well.
    const Json p = *import_controle(db, invoer("klanten", {"bedrijfsnaam"}, {{"Gamma"}, {"Alfa"}}));
    // Gamma exists twice and so has no record to update. Alfa is matched on the name alone, but
    // with no postcode to contradict it the proposal is to update.
    EXPECT_EQ(p["rijen"][0]["voorstel"], "nieuw");
    EXPECT_EQ(p["rijen"][1]["voorstel"], "bijwerken");
    EXPECT_EQ(p["rijen"][1]["gevonden"], (Json{{"id", a}, {"naam", "Alfa"}, {"op", "naam"}}));
}

TEST(ImportKoppelen, EarlierRowsAndProducts) {
    test::TestDb t;
    Db& db = t.db;
    const auto rijen = koppelen(db, invoer("klanten", {"bedrijfsnaam", "postcode", "btwnummer", "kvk"},
                                           {{"Zezudo", "1111 AA", "NL000000002B01", "-"},
                                            {"zezudo", "2222 BB", "NL000000002B01", "-"},
                                            {"Zezudo", "1111 aa", nullptr, "-"},
                                            {"Ander", nullptr, "NL000000002B01", nullptr},
                                            {"Nog een", nullptr, nullptr, "-"}}));
    // The five data rows are sheet rows 2 to 6, so rijen[1] is row 3. Nothing is stored here, so
    // the matches can come only from earlier rows of the same import.
    ASSERT_EQ(rijen.size(), 5u);
    // Row 3 shares the VAT number with row 2.
    EXPECT_EQ(rijen[1].eerder, 2);
    EXPECT_EQ(rijen[1].letOp, Teksten{"Zelfde btw-nummer als rij 2"});
    // Row 4 has no VAT number and is matched on name and postcode, again without regard to case.
    EXPECT_EQ(rijen[2].eerder, 2);
    EXPECT_EQ(rijen[2].letOp, Teksten{"Zelfde naam en postcode als rij 2"});
    EXPECT_EQ(rijen[3].eerder, 2);  // the first row that had the VAT number
    EXPECT_EQ(rijen[4].eerder, std::nullopt);  // a lone dash is no KvK number
    EXPECT_TRUE(rijen[4].letOp.empty());

    // The same name with another postcode is taken for another customer: the row is not marked as
    // a repeat and gets no more than a remark.
    const auto zelfde_naam = koppelen(db, invoer("klanten", {"naam", "postcode"}, {{"Jan", "1111 AA"}, {"JAN", "2222 BB"}}));
    EXPECT_EQ(zelfde_naam[1].eerder, std::nullopt);
    EXPECT_EQ(zelfde_naam[1].letOp, Teksten{"Zelfde naam als rij 2, maar anders: postcode; daarom geen dubbele rij"});

    // Two products to tell the rules apart: one with a code, and one without a code whose
    // description has a double blank and a line break.
    const auto code = product_maken(db, {{"code", "A-100"}, {"omschrijving", "Brood"}});
    const auto zonder = product_maken(db, {{"omschrijving", "Wit  brood\nvers"}});
    const auto p = koppelen(db, invoer("producten", {"code", "omschrijving"},
                                       {{"a-100", "Wit brood"}, {nullptr, " WIT brood\nVERS"}, {"B-1", "Brood"}}));
    ASSERT_EQ(p.size(), 3u);
    // The code decides, although the description "Wit brood" resembles the other product. Case is
    // ignored, so "a-100" finds A-100.
    EXPECT_EQ(p[0].gevonden->id, code);
    EXPECT_EQ(p[0].gevonden->naam, "A-100 \u00b7 Brood");
    EXPECT_EQ(p[0].gevonden->op, "productcode");
    // Without a code the description is compared, with case and extra blanks folded away.
    EXPECT_EQ(p[1].gevonden->id, zonder);
    EXPECT_EQ(p[1].gevonden->op, "omschrijving");
    EXPECT_FALSE(p[2].gevonden);  // a code matches on the code only
}

TEST(ImportControle, LinksAndActions) {
    test::TestDb t;
    Db& db = t.db;
    // A first name alone is enough to name a customer, so the import accepts it without a link to
    // a company name or name.
    EXPECT_TRUE(import_controle(db, invoer("klanten", {"voornaam"}, {{"Zoz"}})));
    EXPECT_EQ(import_controle(db, invoer("producten", {"prijs"}, {{1}})).error(),
              "Koppel minstens een kolom aan Productcode of Omschrijving.");
    EXPECT_EQ(met_taal(EN, [&] { return import_controle(db, invoer("klanten", {"email"}, {{"a@b.nl"}})).error(); }),
              "Link at least one column to Company name or Name.");
    // The kind is matched exactly as written; with a capital it is unknown.
    EXPECT_EQ(import_controle(db, {{"soort", "Producten"}}).error(), "Import: onbekende soort 'Producten'");

    product_maken(db, {{"code", "A"}});
    // Sheet rows 2..7: row 7 is a stored product, row 6 an error, rows 4 and 5 repeat row 3.
    const Json args = invoer("producten", {"code", "prijs"}, {{"X1", 1}, {"X2", 1}, {"X2", 1}, {"X2", 1}, {"E", "?"}, {"A", 2}},
                             {{"dubbel", "overslaan"}, {"acties", {{"7", "bijwerken"}, {"6", "nieuw"}, {"5", "nieuw"}, {"2", "bijwerken"}}}});
    const Json p = *import_controle(db, args);
    // Takes a sheet row number and subtracts 2, because the header is row 1 and the preview lists
    // the data rows only.
    auto rij = [&](int n) { return p["rijen"][n - 2]; };
    // The setting "dubbel" makes skipping the proposal for a stored product; the action given for
    // this row then overrides the proposal.
    EXPECT_EQ(rij(7)["voorstel"], "overslaan");
    EXPECT_EQ(rij(7)["actie"], "bijwerken");
    // The requested action is dropped and the row falls back to its proposal.
    EXPECT_EQ(rij(2)["actie"], "nieuw");  // "bijwerken" needs a record to update
    EXPECT_EQ(rij(6)["actie"], "overslaan");  // a row with an error stays skipped
    EXPECT_EQ(rij(4)["voorstel"], "overslaan");
    EXPECT_EQ(rij(4)["eerder"], 3);
    // Row 5 repeats row 3 just as row 4 does, but here the explicit action lets it in as a new
    // product.
    EXPECT_EQ(rij(5)["actie"], "nieuw");
    EXPECT_EQ(rij(2)["gevonden"], nullptr);
    EXPECT_EQ(p["totaal"], 6);
    // The counts follow the final actions: rows 2, 3 and 5 are new, row 7 is updated, rows 4 and 6
    // are skipped, which makes 3 + 1 + 2 = 6.
    EXPECT_EQ(p["totaal"], p["nieuw"].get<int>() + p["bijwerken"].get<int>() + p["overslaan"].get<int>());
    EXPECT_EQ(p["fouten"], 1);
    // The two remarks are those of rows 4 and 5, which repeat an earlier row.
    EXPECT_EQ(p["letOp"], 2);
    EXPECT_EQ(p["gevonden"], 1);
}

TEST(ImportUitvoeren, ProductsAllOrNothing) {
    test::TestDb t;
    Db& db = t.db;
    product_maken(db, {{"code", "BEZET"}, {"omschrijving", "Al opgeslagen"}});
    // The number of rows together with the highest id: a product left behind by the failed import
    // would change this text.
    const std::string voor = waarde(db, "SELECT COUNT(*) || '/' || MAX(ProductID) FROM producten");
    // With "dubbel" set to new, the row with "bezet" is added instead of updating the stored
    // product, and the code check, which ignores case, then refuses it.
    auto r = import_uitvoeren(db, invoer("producten", {"code", "omschrijving"},
                                         {{"N-1", "Eerste"}, {"bezet", "Tweede"}, {"N-3", "Derde"}}, {{"dubbel", "nieuw"}}),
                              "Tester");
    ASSERT_FALSE(r);
    // Sheet row 3 is the second product. N-1 had already been handled by then, and the message
    // promises that it is gone too.
    EXPECT_EQ(r.error(), "Rij 3 (bezet \u00b7 Tweede): Code bezet is al in gebruik (Al opgeslagen). Er is niets geïmporteerd.");
    // The failed import must end its transaction itself; one left open would still be there for
    // the next piece of work on this connection.
    EXPECT_FALSE(db.in_transactie());
    EXPECT_EQ(waarde(db, "SELECT COUNT(*) || '/' || MAX(ProductID) FROM producten"), voor);
    // Seen from another connection to the file as well.
    EXPECT_EQ(test::db_waarde(t.pad, "SELECT COUNT(*) FROM producten WHERE ProductCode = 'N-1'"), "0");
}

TEST(ImportUitvoeren, ProductValues) {
    test::TestDb t;
    Db& db = t.db;
    // P1 gives a price with VAT but no rate, so the default of 21 applies: 12.1 / 1.21 = 10. P2
    // brings its own rate of 9.
    auto r = import_uitvoeren(db, invoer("producten", {"code", "prijsIncl", "btw", "opmerkingen"},
                                         {{"P1", 12.1, nullptr, "a"}, {"P2", "12,10", 9, nullptr}}),
                              "Tester");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["nieuw"], 2);
    // The rates for the cost price and the special price follow the rate of the product. Rounding
    // to six places keeps a remainder of the division out of the comparison.
    EXPECT_EQ(waarde(db, "SELECT BtwPercentage || '/' || KostprijsBtwPercentage || '/' || SpecialePrijsBtwPercentage || '/' || "
                         "round(PrijsExclBTW, 6) FROM producten WHERE ProductCode = 'P1'"),
              "21.0/21.0/21.0/10.0");
    EXPECT_EQ(waarde(db, "SELECT BtwPercentage || '/' || KostprijsBtwPercentage FROM producten WHERE ProductCode = 'P2'"),
              "9.0/9.0");
    // Without a default rate: 21. An update keeps the stored code's spelling and merges notes.
    sql(db, "UPDATE btw SET IsDefault = 0; UPDATE btw SET IsDefault = 1 WHERE BtwPercentage = 9");
    r = import_uitvoeren(db, invoer("producten", {"code", "opmerkingen"}, {{"P3", nullptr}, {"p1", "a"}, {"P2", "b"}}), "T");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["bijgewerkt"], 2);
    // P3 is new without a rate and takes the new default of 9, not the 21 that applied to P1.
    EXPECT_EQ(waarde(db, "SELECT BtwPercentage FROM producten WHERE ProductCode = 'P3'"), "9.0");
    // The row said "p1" with the note "a", which was already stored: the code keeps its capital
    // and the note is not added a second time.
    EXPECT_EQ(waarde(db, "SELECT ProductCode || '/' || Opmerkingen FROM producten WHERE ProductCode = 'P1'"), "P1/a");
    EXPECT_EQ(waarde(db, "SELECT Opmerkingen FROM producten WHERE ProductCode = 'P2'"), "b");
    r = import_uitvoeren(db, invoer("producten", {"code", "opmerkingen"}, {{"P1", "b"}}), "T");
    // A different note is put below the stored one on a line of its own.
    EXPECT_EQ(waarde(db, "SELECT Opmerkingen FROM producten WHERE ProductCode = 'P1'"), "a\nb");
    // Now no rate is marked as default at all, and the new product below gets 21.
    sql(db, "UPDATE btw SET IsDefault = 0");
    ASSERT_TRUE(import_uitvoeren(db, invoer("producten", {"code"}, {{"P4"}}), "T"));
    EXPECT_EQ(waarde(db, "SELECT BtwPercentage || '/' || SpecialePrijsBtwPercentage FROM producten WHERE ProductCode = 'P4'"),
              "21.0/21.0");
}

TEST(ImportUitvoeren, Stock) {
    test::TestDb t;
    Db& db = t.db;
    // BIJ already keeps stock and opens with 5; LOS does not keep stock yet. The import treats the
    // same column differently for the two.
    const auto bij = product_maken(db, {{"code", "BIJ"}, {"voorraadBijhouden", true}, {"beginvoorraad", 5}});
    const auto los = product_maken(db, {{"code", "LOS"}});
    auto tellingen = [&](std::int64_t id) {
        // Gives the number of stock rows and their contents, such as "1:5.0 Beginvoorraad". The
        // IFNULL calls are needed because joining a NULL makes the whole text NULL, and
        // group_concat over no rows is NULL.
        return waarde(db, "SELECT COUNT(*) || ':' || IFNULL(group_concat(Hoeveelheid || ' ' || IFNULL(Opmerking, ''), ';'), '') "
                          "FROM voorraadmutaties WHERE ProductID = " + std::to_string(id));
    };
    const std::string bij_voor = tellingen(bij);
    auto r = import_uitvoeren(db, invoer("producten", {"code", "voorraad"}, {{"NIEUW", 5}, {"BIJ", 5}, {"LOS", 7}},
                                         {{"bestand", "voorraad.xlsx"}}),
                              "Tester");
    ASSERT_TRUE(r) << r.error();
    const std::string nieuw = waarde(db, "SELECT ProductID FROM producten WHERE ProductCode = 'NIEUW'");
    // A stock cell switches stock keeping on, although no column asks for it.
    EXPECT_EQ(waarde(db, "SELECT VoorraadBijhouden FROM producten WHERE ProductCode = 'NIEUW'"), "1");
    EXPECT_EQ(tellingen(std::stoll(nieuw)), "1:5.0 Beginvoorraad");  // the opening stock, no count
    EXPECT_EQ(tellingen(bij), bij_voor);                           // the same stock: no count
    EXPECT_EQ(waarde(db, "SELECT VoorraadBijhouden FROM producten WHERE ProductID = " + std::to_string(los)), "1");
    // LOS kept no stock before, so its 7 is booked as opening stock, just as for a new product.
    EXPECT_EQ(tellingen(los), "1:7.0 Beginvoorraad");
    ASSERT_TRUE(import_uitvoeren(db, invoer("producten", {"code", "voorraad"}, {{"BIJ", 7}}, {{"bestand", "voorraad.xlsx"}}), "T"));
    // The newest stock row. It holds the counted total of 7 and not the difference of 2 with the
    // earlier 5, and the remark names the imported file.
    EXPECT_EQ(waarde(db, "SELECT Hoeveelheid || ' ' || Opmerking FROM voorraadmutaties WHERE ProductID = " + std::to_string(bij) +
                             " ORDER BY rowid DESC LIMIT 1"),
              "7.0 Import voorraad.xlsx");
}

TEST(ImportUitvoeren, CustomerBuild) {
    test::TestDb t;
    Db& db = t.db;
    eigen_land(db, "Nederland");
    // The customer the updates below work on: mixed capitals in the e-mail address, a foreign
    // country, rich-text notes and a contact. Each of these must survive an import that carries
    // something similar.
    const auto k = klant_maken(
        db, {{"Bedrijfsnaam", "Bakkerij"}, {"Telefoon_MOBIEL", "06"}, {"Notities", "Eerste &amp; <b>vet</b><br>regel"},
             {"_emails", {{{"UniquePK", 0}, {"Email", "Info@Bakkerij.nl"}, {"IsUseOnFactuurEmail", 1}}}},
             {"_locaties", {{{"LocatieID", 0}, {"Adres", "Weg 1"}, {"Land", "België"}, {"IsFactuurAdres", 1}}}},
             {"_contacten", {{{"ContactID", 0}, {"ContactNaam", "Piet Jansen"}}}}});
    // Ids, streets and countries of the locations in one text; the same text afterwards means that
    // no location was replaced, moved or added.
    const std::string locaties_voor = waarde(db, "SELECT group_concat(LocatieID || Adres || LandID) FROM klantlocaties");
    // Only the telephone (the import always has a name; the build alone can do without):
    // nothing else changes.
    {
        // The build works inside a transaction that its caller opens and commits. The braces end
        // this one before import_uitvoeren runs further down.
        Transactie tx(db);
        // The first member of the target names the existing customer, and the call gives the same
        // number back.
        auto b = import_klant_opbouwen(db, {{"telefoon", "020"}}, {k, std::nullopt});
        ASSERT_TRUE(b) << b.error();
        EXPECT_EQ(*b, k);
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_EQ(waarde(db, "SELECT Telefoon_WERK || '/' || Telefoon_MOBIEL || '/' || Bedrijfsnaam FROM klanten WHERE KlantID = " +
                             std::to_string(k)),
              "020/06/Bakkerij");
    EXPECT_EQ(waarde(db, "SELECT COUNT(*) FROM klantemail"), "1");
    EXPECT_EQ(waarde(db, "SELECT group_concat(LocatieID || Adres || LandID) FROM klantlocaties"), locaties_voor);
    EXPECT_EQ(waarde(db, "SELECT COUNT(*) FROM klantcontacten"), "1");

    // An address held in other capitals, a defaulted country, a contact in other capitals,
    // notes that the stored rich text already holds.
    auto r = import_uitvoeren(db, invoer("klanten", {"klantnummer", "bedrijfsnaam", "email", "postcode", "contactNaam",
                                                      "contactFunctie", "notities"},
                                    {{k, "Bakkerij", "info@bakkerij.NL; nieuw@bakkerij.nl", "1000", "piet jansen", "Inkoper",
                                      "Eerste & vet\nregel"}}),
                         "T");
    ASSERT_TRUE(r) << r.error();
    // The known address keeps its stored spelling, since case does not make it a different one,
    // and just the second address is added.
    EXPECT_EQ(waarde(db, "SELECT group_concat(Email, ',') FROM (SELECT Email FROM klantemail ORDER BY UniquePK)"),
              "Info@Bakkerij.nl,nieuw@bakkerij.nl");
    // The row had a postcode but no country. The filled-in default, Nederland, must not replace
    // the stored België, while the postcode is added to the location that was there.
    EXPECT_EQ(waarde(db, "SELECT l.Postcode || '/' || n.Landnaam FROM klantlocaties l JOIN landen n ON n.ID = l.LandID"),
              "1000/België");
    // "piet jansen" is recognised as the stored contact, so the function is filled in on that
    // contact and there is still one.
    EXPECT_EQ(waarde(db, "SELECT COUNT(*) || '/' || FunctieOmschrijving FROM klantcontacten"), "1/Inkoper");
    // The imported plain text says the same as the stored rich text once its markup is left out,
    // so the notes stay exactly as they were, bold part included.
    EXPECT_EQ(waarde(db, "SELECT Notities FROM klanten WHERE KlantID = " + std::to_string(k)), "Eerste &amp; <b>vet</b><br>regel");
    // New notes are added as rich text after a line break; "<" stays text.
    r = import_uitvoeren(db, invoer("klanten", {"klantnummer", "bedrijfsnaam", "notities"}, {{k, "Bakkerij", "a < b\nc"}}), "T");
    ASSERT_TRUE(r) << r.error();
    // The text is escaped and its newline becomes a break before it is put behind the stored
    // notes, which keep their own markup.
    EXPECT_EQ(waarde(db, "SELECT Notities FROM klanten WHERE KlantID = " + std::to_string(k)),
              "Eerste &amp; <b>vet</b><br>regel<br>a &lt; b<br>c");

    // A new customer with an address and another delivery address: two locations.
    r = import_uitvoeren(db, invoer("klanten", {"bedrijfsnaam", "adres", "postcode", "bezorgAdres", "bezorgPostcode", "contactNaam"},
                                    {{"Twee", "Dorpsstraat 1", "1234ab", "Havenweg 2", "5678 CD", "Jan"},
                                     {"Een", "Dorpsstraat 1", "1234 AB", "DORPSSTRAAT  1", "1234ab", nullptr}}),
                         "T");
    ASSERT_TRUE(r) << r.error();
    const std::string twee = waarde(db, "SELECT KlantID FROM klanten WHERE Bedrijfsnaam = 'Twee'");
    // Per location the name, street, postcode, the invoice and delivery flags side by side, and
    // the country: "10" is invoice only, "01" delivery only. The inner query sorts by id so that
    // the joined text has a fixed order.
    EXPECT_EQ(waarde(db, "SELECT group_concat(LocatieNaam || ':' || Adres || ':' || Postcode || ':' || IsFactuurAdres || "
                         "IsBezorgAdres || ':' || IFNULL(n.Landnaam, '-'), ' | ') FROM (SELECT * FROM klantlocaties "
                         "WHERE KlantID = " + twee + " ORDER BY LocatieID) l LEFT JOIN landen n ON n.ID = l.LandID"),
              ":Dorpsstraat 1:1234 AB:10:Nederland | Bezorgadres:Havenweg 2:5678 CD:01:Nederland");
    // The contact of the new customer is linked to the invoice location.
    EXPECT_EQ(waarde(db, "SELECT COUNT(*) FROM klantlocatiecontacten lc JOIN klantcontacten c ON c.ContactID = lc.ContactID "
                         "JOIN klantlocaties l ON l.LocatieID = lc.LocatieID WHERE c.KlantID = " + twee + " AND l.IsFactuurAdres = 1"),
              "1");
    // The delivery address of this customer differs from the address in capitals and blanks alone,
    // so it counts as the same one: a single location that is delivery address as well.
    EXPECT_EQ(waarde(db, "SELECT COUNT(*) || ':' || MIN(IsBezorgAdres) FROM klantlocaties WHERE KlantID = "
                         "(SELECT KlantID FROM klanten WHERE Bedrijfsnaam = 'Een')"),
              "1:1");
}

TEST(ImportUitvoeren, RequestedNumbersStayFree) {
    test::TestDb t;
    Db& db = t.db;
    // The highest number in use is 100, so a new customer without a request would simply get 101,
    // which is the number row 3 asks for.
    sql(db, "INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (100, 'Honderd')");
    // Row 2 asks no number, row 3 asks 101, row 4 asks 100 (taken, and new by choice).
    auto r = import_uitvoeren(db, invoer("klanten", {"klantnummer", "bedrijfsnaam"},
                                         {{nullptr, "Zonder"}, {101, "Met"}, {100, "Ook nieuw"}},
                                         {{"acties", {{"4", "nieuw"}}}}),
                              "T");
    ASSERT_TRUE(r) << r.error();
    // Row 2 comes first but gets 102, because 101 is kept for row 3. Row 4 asks for a number that
    // is taken and gets the next free one, 103; customer 100 is not touched.
    EXPECT_EQ(waarde(db, "SELECT group_concat(KlantID || ' ' || Bedrijfsnaam, ', ') FROM (SELECT * FROM klanten "
                         "WHERE KlantID >= 100 ORDER BY KlantID)"),
              "100 Honderd, 101 Met, 102 Zonder, 103 Ook nieuw");
    // A new customer's notes are rich text.
    ASSERT_TRUE(import_uitvoeren(db, invoer("klanten", {"naam", "notities"}, {{"Notitie", "x & y\nz"}}), "T"));
    EXPECT_EQ(waarde(db, "SELECT Notities FROM klanten WHERE VolledigeNaam = 'Notitie'"), "x &amp; y<br>z");
}

// Both arms through the dispatcher: the lock, the caller's name and the one notice.
TEST(ImportArms, NoticeAfterSuccess) {
    test::TestDb t;
    // The connection moves from t into the state the dispatcher works with, so t.db must not be
    // used until it is moved back at the end; t.pad remains usable.
    std::unique_ptr<DatabaseStaat> staat(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
    ArmRegister arms;
    registreer_uitwisselimport(arms);
    Diensten diensten;
    // An error comes back as a JSON text, so one comparison can check either a result or a
    // message.
    auto vraag = [&](const char* naam, const Json& args) {
        auto u = opdracht_uitvoeren(arms, diensten, *staat, Aanroeper{"s1", "Tester"}, naam, args);
        return u ? *u : Json(u.error());
    };
    // Asks as a second session, without waiting, what was published after the given position. It
    // returns the notices as "kind:id" together with the position to continue from.
    auto meldingen = [&](std::uint64_t sinds) {
        auto a = sessie_register(*staat).wijzigingen_wachten(sinds, Aanroeper{"s2", "Ander"}, std::chrono::milliseconds(0));
        std::vector<std::string> uit;
        for (const auto& w : a.events) uit.push_back(w.soort + ":" + std::to_string(w.id));
        return std::pair{uit, a.seq};
    };
    // A first notice, so that the ring has a position to count from: every row skipped still
    // publishes one.
    const Json s = vraag("import_uitvoeren", invoer("klanten", {"naam", "btw"}, {{"X", 500}}));
    // The rate of 500 is an error and the customer is skipped. The call still succeeds, with the
    // reason among the row's messages and no id.
    EXPECT_EQ(s["overgeslagen"], 1) << s;
    EXPECT_EQ(s["rijen"][0]["meldingen"], Json::array({"Standaard btw %: 500 ligt niet tussen 0 en 100"}));
    EXPECT_EQ(s["rijen"][0]["id"], nullptr);
    std::uint64_t seq = meldingen(0).second;
    EXPECT_EQ(seq, 1u);
    // The preview writes nothing and therefore publishes no notice, as the empty list after it
    // shows.
    EXPECT_EQ(vraag("import_controle", invoer("producten", {"code"}, {{"A"}}))["nieuw"], 1);
    EXPECT_TRUE(meldingen(seq).first.empty());
    const Json v = vraag("import_uitvoeren", invoer("producten", {"code", "voorraad"}, {{"A", 3}}));
    EXPECT_EQ(v["nieuw"], 1) << v;
    // One notice for the whole import, with id 0 instead of the id of the new product, even though
    // a stock row was written as well.
    EXPECT_EQ(meldingen(seq).first, Teksten{"product:0"});
    seq = meldingen(seq).second;
    EXPECT_EQ(vraag("import_uitvoeren", invoer("klanten", {"naam"}, {{"Y"}}))["nieuw"], 1);
    EXPECT_EQ(meldingen(seq).first, Teksten{"klant:0"});
    seq = meldingen(seq).second;
    EXPECT_EQ(vraag("import_uitvoeren", invoer("Producten", {"code"}, {{"B"}})), "Import: onbekende soort 'Producten'");
    // A refused import must stay silent, or other sessions would be told of a change that did not
    // happen.
    EXPECT_TRUE(meldingen(seq).first.empty());
    // Hands the connection back to t so that the last query can use it; staat has no usable
    // database from here on.
    t.db = std::move(staat->db);
    // The name comes from the caller given to the dispatcher, not from the arguments.
    EXPECT_EQ(waarde(t.db, "SELECT Door FROM voorraadmutaties"), "Tester");
}

// The sign-in gate's export rule: a role that may export but only view customers cannot
// import customers; nothing is written.
TEST(ImportArms, GateRefusesWithoutEditRight) {
    toets::Omgeving o;
    registreer_uitwisselimport(o.arms);
    o.gebruiker("beheer");
    // Level 1 lets kim view customers and level 2 lets her change products, so one user can show
    // both outcomes.
    o.gebruiker("kim", o.rol("Kijker", R"({"onderdelen":{"klanten":1,"producten":2},"export":true})"));
    ASSERT_TRUE(o.aanmelden("kim"));
    // Counted up front so that the refusal can be shown to have left the table alone.
    const std::int64_t voor = o.getal("SELECT COUNT(*) FROM klanten");
    auto r = o.vraag("import_uitvoeren", invoer("klanten", {"naam"}, {{"Nieuw"}}));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Je mag Klanten & facturen alleen bekijken, niet wijzigen. Vraag de beheerder om meer rechten "
                         "(Instellingen → Gebruikers).");
    EXPECT_EQ(o.getal("SELECT COUNT(*) FROM klanten"), voor);
    // The dry run and a products import stay allowed.
    EXPECT_TRUE(o.vraag("import_controle", invoer("klanten", {"naam"}, {{"Nieuw"}})));
    // The right that is asked for depends on the kind in the arguments: the same command that was
    // refused for customers passes for products.
    EXPECT_TRUE(o.vraag("import_uitvoeren", invoer("producten", {"code"}, {{"P"}})));
}

TEST(ImportKoppelen, EmailKeys) {
    std::vector<Koppelsleutel> s;
    // Four entries give three keys: the number 5 is no text and is passed over.
    email_sleutels_toevoegen(s, Json::array({"Jan@Voorbeeld.NL", 5, "jan@voorbeeld.nl", "ÉMILE@x.fr"}));
    ASSERT_EQ(s.size(), 3u);
    // Both spellings of Jan's address fold to the same key, and the double is kept rather than
    // removed.
    EXPECT_EQ(s[0].waarde, s[1].waarde);
    // Folding also covers letters outside ASCII, so the capital É becomes é.
    EXPECT_EQ(s[2].waarde, "émile@x.fr");
    EXPECT_EQ(sleutelsoort_naam(s[0].soort), "email");
    // A bare text instead of a list adds nothing, which the unchanged size shows.
    email_sleutels_toevoegen(s, "a@b.nl");
    EXPECT_EQ(s.size(), 3u);
}

// The stored rows of a customer import with a stored customer to update, a row that repeats
// an earlier one, a row refused for its error and new customers with addresses, locations and
// contacts, as the import has always written them (times left out); then an import that fails
// on a later row leaves every row as it was.
TEST(ImportUitvoeren, StoredRowsOfAMixedCustomerImport) {
    test::TestDb t;
    Db& db = t.db;
    eigen_land(db, "Nederland");
    // In an empty table this customer becomes number 1. The first import row finds it by its VAT
    // number and changes the address, notes and e-mail addresses.
    klant_maken(db, {{"Bedrijfsnaam", "Bestaand BV"}, {"BtwNummer", "NL123456789B01"}, {"Notities", "Oud"},
                     {"_emails", {{{"Email", "oud@bestaand.nl"}}}},
                     {"_locaties", {{{"_key", "f"}, {"Adres", "Oudeweg 1"}, {"Postcode", "1000 AA"}, {"IsFactuurAdres", 1}}}}});
    const Teksten kop = {"bedrijfsnaam", "naam", "email", "adres", "postcode", "plaats", "land", "btwnummer",
                         "contactNaam", "bezorgAdres", "bezorgPostcode", "notities", "betalingstermijn"};
    // Sheet rows 2 to 6: an update of the stored customer, a new company, a repeat of that company
    // by its VAT number, a payment term that is no number, and a private customer with a bad
    // e-mail address and an unknown country.
    const std::vector<Json::array_t> rijen = {
        {"Bestaand BV", "Piet", "nieuw@bestaand.nl; oud@bestaand.nl", "Nieuweweg 2", "1000 AB", "Utrecht", "NL",
         "NL123456789B01", "Kees", nullptr, nullptr, "Nieuw <b>", 14},
        {"Nieuw BV", "Anna", "anna@nieuw.nl", "Dorpsstraat 3", "2000 BB", "Gouda", "Belgie", "BE0123456789",
         nullptr, "Achterom 4", "2000 BC", nullptr, nullptr},
        {"Nieuw BV", "Anna", "anna@nieuw.nl", "Dorpsstraat 3", "2000 BB", "Gouda", "BE", "BE0123456789",
         nullptr, nullptr, nullptr, nullptr, nullptr},
        {"Fout BV", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         "veertien"},
        {nullptr, "Jan de Vries", "jan@vries.nl, geen-adres", nullptr, "3000CC", nullptr, "Atlantis", nullptr,
         "Jan", nullptr, nullptr, "a < b", 0},
    };
    auto r = import_uitvoeren(db, invoer("klanten", kop, rijen, {{"bestand", "klanten.xlsx"}}), "Tester");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["nieuw"], 2);
    EXPECT_EQ((*r)["bijgewerkt"], 1);
    EXPECT_EQ((*r)["overgeslagen"], 2);

    // Writes the five customer tables out as text, a line per row and a bar after each cell, in
    // key order so that two calls can be compared directly.
    auto rijen_tekst = [&] {
        std::string uit;
        for (const char* q :
             {"SELECT * FROM klanten ORDER BY KlantID", "SELECT * FROM klantemail ORDER BY UniquePK",
              "SELECT * FROM klantlocaties ORDER BY LocatieID", "SELECT * FROM klantcontacten ORDER BY ContactID",
              "SELECT * FROM klantlocatiecontacten ORDER BY 1, 2, 3"}) {
            auto s = db.prepare(q);
            EXPECT_TRUE(s);
            while (s) {
                auto st = s->stap();
                if (!st || !*st) break;
                for (int c = 0; c < s->kolommen(); ++c) {
                    const std::string_view kolom = s->kolomnaam(c);
                    // The time and the name of the last change are left out; a stored time differs
                    // from run to run and could not be part of a fixed expected text.
                    if (kolom == "GewijzigdOp" || kolom == "GewijzigdDoor") continue;
                    // NULL gets a sign of its own, so that it cannot pass for an empty text.
                    uit += (s->is_null(c) ? "∅" : s->tekst(c)) + "|";
                }
                uit += "\n";
            }
        }
        return uit;
    };
    const std::string na = rijen_tekst();
    // The keys of each row are in alphabetical order because the JSON object sorts them. The
    // skipped rows have a null id and keep their reason, so the list still covers every data row.
    EXPECT_EQ((*r)["rijen"].dump(), R"([{"actie":"bijwerken","id":1,"meldingen":[],"naam":"Bestaand BV - Piet","rij":2},{"actie":"nieuw","id":2,"meldingen":[],"naam":"Nieuw BV - Anna","rij":3},{"actie":"overslaan","id":null,"meldingen":["Zelfde btw-nummer als rij 3"],"naam":"Nieuw BV - Anna","rij":4},{"actie":"overslaan","id":null,"meldingen":["Betalingstermijn (dagen): 'veertien' is geen getal"],"naam":"Fout BV","rij":5},{"actie":"nieuw","id":3,"meldingen":["Ongeldig e-mailadres 'geen-adres' wordt niet overgenomen","Land 'Atlantis' is onbekend; het wordt Nederland"],"naam":"Jan de Vries","rij":6}])");
    // Things to notice: customer 1 has its address replaced in place and its notes extended. The
    // payment term is 14, then the default 30, then the 0 that was really in the cell. Customer 3
    // gets a location from a postcode alone, written as "3000 CC", with the default country. The
    // contacts are linked to the locations of customers 1 and 3.
    EXPECT_EQ(na, R"(1|1|Bestaand BV|Piet|Bestaand BV - Piet||||||0||∅|NL123456789B01|||||||21.0|0|14|0.0|0|EUR|1|0|0|0|1|0|Oud<br>Nieuw &lt;b&gt;|1|0|∅|∅|∅|-1|-1|-1|||∅||∅||∅||∅||
2|1|Nieuw BV|Anna|Nieuw BV - Anna||||||0||∅|BE0123456789|||||||21.0|0|30|0.0|0|EUR|1|0|0|0|1|0||1|0|∅|∅|∅|-1|-1|-1|||∅||∅||∅||∅||
3|0||Jan de Vries|Jan de Vries||||||0||∅||||||||21.0|0|0|0.0|0|EUR|1|0|0|0|1|0|a &lt; b|1|0|∅|∅|∅|-1|-1|-1|||∅||∅||∅||∅||
1|1|oud@bestaand.nl||0|0|0|
2|1|nieuw@bestaand.nl||1|1|0|
3|2|anna@nieuw.nl||1|1|0|
4|3|jan@vries.nl||1|1|0|
1|1||Nieuweweg 2||1000 AB|Utrecht|146|0|||1|1|1|1|1|
2|2||Dorpsstraat 3||2000 BB|Gouda|18|0|||1|1|0|1|1|
3|2|Bezorgadres|Achterom 4||2000 BC||18|0|||0|0|1|0|0|
4|3||||3000 CC||146|0|||1|1|1|1|1|
1|1|Kees|||||∅||||||
2|3|Jan|||||∅||||||
1|1|1|
3|4|2|
)");

    // The third row's customer is refused by the database after two rows were written: nothing stays.
    {
        // The object is needed just for creating the trigger and is gone before the import runs.
        test::SchemaVrij vrij(db);
        // The trigger lets the database itself refuse one customer, after the import's own checks
        // have passed the row. That is the case where earlier rows have already been written.
        sql(db, "CREATE TRIGGER mis BEFORE INSERT ON klanten WHEN NEW.Bedrijfsnaam = 'Mis BV' "
                "BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
    }
    // Taken after the trigger is in place and just before the import, so that a later difference
    // can come from the import alone.
    const std::string voor_fout = rijen_tekst();
    auto fout = import_uitvoeren(db,
                            invoer("klanten", {"bedrijfsnaam", "adres", "email"},
                                   {{"Later BV", "Laan 1", "later@bv.nl"}, {"Bestaand BV", "Oudeweg 9", nullptr},
                                    {"Mis BV", "Laan 2", "mis@bv.nl"}}),
                            "Tester");
    ASSERT_FALSE(fout);
    // The trigger's own text has to reach the user inside the import's message.
    EXPECT_NE(fout.error().find("geweigerd"), std::string::npos) << fout.error();
    EXPECT_FALSE(db.in_transactie());
    // Neither the new "Later BV" nor the changed address of "Bestaand BV" may remain; the tables
    // must read exactly as before.
    EXPECT_EQ(rijen_tekst(), voor_fout);
}
