// A run of slips as one HTML document, on real stored documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/documentdata.h"
#include "document/opdrachtframe.h"
#include "etiketten/pakbon.h"
#include "etiketten/pakbonhtml.h"
#include "document/uitvoer.h"
#include "gereedschap.h"
#include "kern/rijk.h"
#include "platform/pdf.h"
#include "kern/utf8.h"

using namespace vz;
using namespace vz::test;

namespace {

// Documents of customer 1 (Bakkerij) of the document tests' company Houtwerk Van Dijk B.V.
struct Slips : Documenten {
    // The same object goes into every pakbon_html call of a test, and the address test also hands
    // it to document_gegevens, so both read the document with the same services.
    Diensten diensten;
    // Folds both outcomes into one Json: the answer object on success, the error text as a Json
    // string on failure. A test can therefore compare the result with a plain string to expect a
    // refusal, and has to check is_object() before it reads keys such as "html".
    Json html(const std::vector<std::int64_t>& handles, const Json& args = Json::object(), Taal taal = NL) {
        auto u = met_taal(taal, [&] { return pakbon_html(db, diensten, handles, args); });
        return u ? *u : Json(u.error());
    }
    // The code doubles as the description, so a product needs no text of its own. The location
    // lives on the product and not on a document line, which lets the tests see that a slip
    // fetches it through ProductID.
    void product(std::int64_t id, const std::string& code, const std::string& locatie, bool voorraad = false) {
        rij("producten", {{"ProductID", id}, {"ProductCode", code}, {"Omschrijving", code}, {"Locatie", locatie},
                          {"VoorraadBijhouden", voorraad ? 1 : 0}});
    }
};

// Counts how often stuk occurs. The search resumes one character after each hit, so overlapping
// hits count too: "aa" occurs twice in "aaa". The tests use it to count sheets and address blocks
// by their opening tag.
std::size_t tel(const std::string& tekst, const std::string& stuk) {
    std::size_t n = 0;
    for (auto i = tekst.find(stuk); i != std::string::npos; i = tekst.find(stuk, i + 1)) ++n;
    return n;
}

// A folder of the test's own, removed at its end.
struct Werkmap {
    std::filesystem::path pad;
    // The process id in the name keeps two test runs at the same time out of each other's folder.
    explicit Werkmap(const std::string& naam)
        : pad(std::filesystem::temp_directory_path() / (naam + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(pad);
    }
    // A copy would remove the folder in its destructor while the first object still uses it, so
    // copying is ruled out.
    Werkmap(const Werkmap&) = delete;
    Werkmap& operator=(const Werkmap&) = delete;
    ~Werkmap() { map_opruimen(pad); }
};

// An error answer has no "html" key; its dumped text is returned instead, so a search for expected
// content fails with a normal test message and not with an exception from the Json library.
std::string html_van(const Json& a) { return a.is_object() ? a["html"].get<std::string>() : a.dump(); }

}  // namespace

// The limits are checked on the list as it was passed, the sheets on the list without duplicates.
TEST(PakbonHtml, SelectionChecks) {
    Slips t;
    t.document(12, {{"FullCardID", "F-12"}});
    t.document(15, {{"FullCardID", "F-15"}});
    EXPECT_EQ(t.html({}), "Kies minstens één document.");
    EXPECT_EQ(t.html({}, Json::object(), EN), "Choose at least one document.");
    // The same handle 101 times is refused although it stands for one document, while 100 times is
    // accepted and gives a single sheet. So the maximum of 100 is tested before duplicates are
    // dropped.
    EXPECT_EQ(t.html(std::vector<std::int64_t>(101, 12)), "Kies hooguit 100 documenten tegelijk.");
    Json a = t.html(std::vector<std::int64_t>(100, 12));
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(tel(a["html"], "<div class=\"vel\">"), 1u);

    // The repeated 12 yields no second sheet, and the sheets follow the order of the handles: two
    // sheets, F-12 ahead of F-15. The file name and the page title list each number once as well.
    a = t.html({12, 12, 15});
    const std::string h = html_van(a);
    EXPECT_EQ(tel(h, "<div class=\"vel\">"), 2u);
    EXPECT_LT(h.find("F-12</div>"), h.find("F-15</div>"));
    EXPECT_EQ(a["titel"], "Pakbon");
    EXPECT_EQ(a["bestandsnaam"], "Pakbon F-12, F-15.pdf");
    EXPECT_NE(h.find("<title>Pakbon F-12, F-15</title>"), std::string::npos);
    EXPECT_NE(h.find("Content-Security-Policy"), std::string::npos);
    // One unknown handle fails the whole call and is named in the message; there is no partial
    // answer holding just document 12.
    EXPECT_EQ(t.html({12, 99}), "Document 99 bestaat niet (meer).");
}

TEST(PakbonHtml, TheArmReadsOnlyWholeNumbers) {
    // Here the request passes through the registered opdracht and not through pakbon_html
    // directly, because the reading of cardsHandles from the request is what is tested. The lambda
    // stores one company, one customer and one document, the rows this slip is built from.
    OpdrachtFrame f(
        [](TestDb& t) {
            t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}});
            t.rij("klanten", {{"KlantID", 1}, {"Bedrijfsnaam", "Klant"}});
            t.rij("cards", {{"CardsHandle", 12}, {"MasterID", 12}, {"CardType", 0}, {"KlantID", 1}, {"CompanyID", 1},
                            {"CardDatum", "2026-03-01"}, {"FullCardID", "F-12"}});
        },
        registreer_pakbon);
    // A number written as text is not accepted as a handle. The selection is then empty and gives
    // the same message as a bare number in place of a list, or a request without the key.
    EXPECT_EQ(f.vraag("pakbon_html", {{"cardsHandles", {"12"}}}, NL), "Kies minstens één document.");
    EXPECT_EQ(f.vraag("pakbon_html", {{"cardsHandles", 12}}, NL), "Kies minstens één document.");
    EXPECT_EQ(f.vraag("pakbon_html", Json::object(), NL), "Kies minstens één document.");
    // Of the text "12", the fraction 12.5 and the whole number 12, just the last is taken.
    // Unsuitable elements are skipped without failing the request, as the file name with the
    // single number F-12 shows.
    Json a = f.vraag("pakbon_html", {{"cardsHandles", {"12", 12.5, 12}}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["bestandsnaam"], "Pakbon F-12.pdf");  // the document's language, not the request's
}

// pakbon_opties_lezen starts from the stored settings of the chosen kind of slip and lets the
// request override them where that kind allows it and the value has the right type.
TEST(PakbonHtml, OptionsOverTheStoredSettings) {
    // The three kinds get different values on purpose: an option taken from the wrong kind's
    // settings then shows up in the checks below.
    PakbonInstellingen i;
    i.pakbon = {PakbonVolgorde::code, false, true, 3};
    i.magazijnbon = {PakbonVolgorde::locatie, true, false, 5};
    i.werkbon = {PakbonVolgorde::volgorde, false, true, 1};
    // Names are matched with their exact case. "Magazijnbon" with a capital is not recognised, so
    // the kind becomes pakbon, with the stored sorting by code and no location. The free text
    // loses the blanks around it.
    PakbonOpties o = pakbon_opties_lezen(Json::parse(R"({"soort": "Magazijnbon", "tekst": "  let op  "})"), i);
    EXPECT_EQ(o.soort, PakbonSoort::pakbon);
    EXPECT_EQ(o.sortering, PakbonVolgorde::code);
    EXPECT_FALSE(o.locatie);
    EXPECT_TRUE(o.vierkant);
    EXPECT_TRUE(o.handtekening);
    EXPECT_EQ(o.tekst, "let op");
    o = pakbon_opties_lezen(Json::parse(R"({"soort": "werkbon", "sortering": "code", "locatie": true,
        "diensten": false, "afvinken": false})"), i);
    // A work slip keeps its own sorting and location whatever is asked, and its services cannot be
    // switched off. The request for afvinken false is honoured, so part of the options stays open
    // to the caller.
    EXPECT_EQ(o.sortering, PakbonVolgorde::volgorde);
    EXPECT_FALSE(o.locatie);
    EXPECT_TRUE(o.diensten);
    EXPECT_FALSE(o.afvinken);
    EXPECT_TRUE(o.opmerkingen);
    EXPECT_TRUE(o.vierkant);
    // "Code" is again no known name, so the stored sorting by location stands, and the number 1
    // does not count as a boolean for vierkant. A warehouse slip also ends with afvinken false
    // although true was asked.
    o = pakbon_opties_lezen(Json::parse(R"({"soort": "magazijnbon", "sortering": "Code", "vierkant": 1,
        "afvinken": true, "bezorg": {"7": 3, "+8": 4, "-9": 5, "10": null, "11": 2.5, "1x": 6, "": 7, "+": 8}})"), i);
    EXPECT_EQ(o.sortering, PakbonVolgorde::locatie);
    EXPECT_TRUE(o.voorraad);
    EXPECT_FALSE(o.vierkant);
    EXPECT_FALSE(o.afvinken);
    // The keys are read as whole numbers with an optional sign, so "+8" becomes 8 and "-9" stays
    // -9. Entries with the value null or 2.5 are dropped, as are the keys "1x", "" and "+", which
    // are not complete numbers; the rest of the map survives.
    EXPECT_EQ(o.bezorg, (std::map<std::int64_t, std::int64_t>{{7, 3}, {8, 4}, {-9, 5}}));
}

// One document holds a line of each sort: a product that keeps stock, a zero quantity, a negative
// quantity, a text line and a service. Each kind of slip makes its own choice from these five.
TEST(PakbonHtml, LinesPerKindOfSlip) {
    Slips t;
    t.product(5, "P-5", "R2", true);
    t.product(6, "P-6", "R1");
    t.document(20, {{"FullCardID", "F-20"}, {"CardType", 1}});
    t.regel(20, 1, {{"Omschrijving", "Tafel"}, {"ProductID", 5}, {"ProductCode", "P-5"}, {"Hoeveelheid", 2}});
    t.regel(20, 2, {{"Omschrijving", "Nul"}, {"ProductCode", "A-0"}, {"Hoeveelheid", 0}});
    // The code on the line differs from the product's code P-6. The location R1 therefore can only
    // be found through ProductID, which the sorting by location below depends on.
    t.regel(20, 3, {{"Omschrijving", "Retour"}, {"ProductID", 6}, {"ProductCode", "A-1"}, {"Hoeveelheid", -1}});
    t.regel(20, 4, {{"Omschrijving", "Zie tekening"}, {"IsTextRegel", 1}});
    t.regel(20, 5, {{"Omschrijving", "Montage"}, {"ProductCode", "D-1"}, {"IsDienst", 1}});
    const std::string pakbon = html_van(t.html({20}));
    EXPECT_NE(pakbon.find("Zie tekening"), std::string::npos);
    EXPECT_NE(pakbon.find("Nul"), std::string::npos);
    EXPECT_EQ(pakbon.find("Montage"), std::string::npos);  // no services unless asked
    // A text line belongs to its place between the other lines; with sorting by code it is left
    // out, while document order above keeps it.
    EXPECT_EQ(html_van(t.html({20}, {{"sortering", "code"}})).find("Zie tekening"), std::string::npos);
    // Ordered by location without showing it: R1 before R2, then the lines without one.
    const std::string op_locatie = html_van(t.html({20}, {{"sortering", "locatie"}, {"locatie", false}}));
    EXPECT_LT(op_locatie.find("Retour"), op_locatie.find("Tafel"));
    EXPECT_LT(op_locatie.find("Tafel"), op_locatie.find("Nul"));
    EXPECT_EQ(op_locatie.find(">R2<"), std::string::npos);

    // The warehouse slip shows the service because diensten is asked for, and shows R2 because
    // locatie is. The text line and the zero quantity are left out, but the negative quantity of
    // the return stays.
    Json m = t.html({20}, {{"soort", "magazijnbon"}, {"diensten", true}, {"locatie", true}});
    const std::string mb = html_van(m);
    EXPECT_EQ(mb.find("Zie tekening"), std::string::npos);
    EXPECT_EQ(mb.find(">Nul"), std::string::npos);
    EXPECT_NE(mb.find("Retour"), std::string::npos);
    EXPECT_NE(mb.find("Montage"), std::string::npos);
    EXPECT_NE(mb.find(">R2<"), std::string::npos);  // the product's location
    EXPECT_NE(mb.find(">Voorraad</th>"), std::string::npos);  // the product keeps stock
    // The stock column appears on the warehouse slip without being asked for, and voorraad false
    // removes it. The packing slip has no such column, even though it lists the same product.
    EXPECT_EQ(html_van(t.html({20}, {{"soort", "magazijnbon"}, {"voorraad", false}})).find(">Voorraad</th>"),
              std::string::npos);
    EXPECT_EQ(pakbon.find(">Voorraad</th>"), std::string::npos);
    EXPECT_NE(mb.find("<body class=\"intern\">"), std::string::npos);
    // Three of the five lines remain: Tafel, Retour and Montage.
    EXPECT_EQ(m["aantalRegels"], 3);
    EXPECT_EQ(m["titel"], "Magazijnbon");

    // Both requests are ignored for a work slip. Sorted by code, A-0 (Nul) would come before P-5
    // (Tafel), so finding Tafel first proves that the document order was kept; Montage is present
    // in spite of diensten false.
    Json w = t.html({20}, {{"soort", "werkbon"}, {"sortering", "code"}, {"diensten", false}});
    const std::string wb = html_van(w);
    EXPECT_NE(wb.find("Zie tekening"), std::string::npos);
    EXPECT_NE(wb.find("Montage"), std::string::npos);
    EXPECT_LT(wb.find("Tafel"), wb.find("Nul"));  // document order
    EXPECT_EQ(wb.find(">R2<"), std::string::npos);
    EXPECT_EQ(w["kopieen"], 1);
}

TEST(PakbonHtml, DeliveryAddresses) {
    Slips t;
    t.rij("klantlocaties", {{"LocatieID", 30}, {"KlantID", 1}, {"LocatieNaam", "Magazijn"}, {"Adres", "Loods 1"},
                            {"Plaats", "Zwolle"}, {"IsBezorgAdres", 1}});
    t.rij("klantlocaties", {{"LocatieID", 31}, {"KlantID", 1}, {"LocatieNaam", "Winkel"}, {"Adres", "Markt 2"},
                            {"Plaats", "Deventer"}, {"IsBezorgAdres", 1}});
    t.document(40, {{"FullCardID", "F-40"}});
    // The key in bezorg is the customer's number as text, the value the LocatieID of the chosen
    // address. The answer also lists both addresses of customer 1, so that a choice can be
    // offered.
    Json a = t.html({40}, {{"bezorg", {{"1", 31}}}});
    EXPECT_NE(html_van(a).find("Markt 2"), std::string::npos);
    EXPECT_EQ(a["bezorgadressen"].size(), 2u);
    EXPECT_EQ(a["klantId"], 1);
    // Location 3 is not one of this customer's two addresses, and null names none. Either way the
    // slip falls back to location 30, the address it takes without a choice, and no error is
    // raised.
    for (const Json& keuze : {Json{{"1", 3}}, Json{{"1", nullptr}}}) {
        const std::string h = html_van(t.html({40}, {{"bezorg", keuze}}));
        EXPECT_NE(h.find("Loods 1"), std::string::npos) << keuze;
        EXPECT_EQ(h.find("Markt 2"), std::string::npos) << keuze;
    }
}

// The separate invoice block is printed when it adds something to the delivery address. The test
// first stores a different delivery text, then one that says the same as the invoice address.
TEST(PakbonHtml, OneAddressBlockWhenDeliveryIsTheInvoiceAddress) {
    Slips t;
    t.document(41, {{"FullCardID", "F-41"}});
    ASSERT_TRUE(t.db.uitvoeren("UPDATE klanten SET AdresblokBezorg = 'Elders 9' WHERE KlantID = 1"));
    EXPECT_EQ(tel(html_van(t.html({41})), "class=\"adres factuur\""), 1u);
    // The free delivery text equal to the invoice address but for case: one block.
    auto factuur = document_gegevens(t.db, t.diensten, 41, nullptr, Voorwaarden::weglaten);
    ASSERT_TRUE(factuur);
    std::string tekst;
    // The invoice address is rebuilt line by line in capitals, each line ending in a line break.
    // The comparison thus has to look past both letter case and the break after the last line.
    for (const auto& r : factuur->gegevens["klant"]["adres"]) tekst += naar_hoofdletters(r.get<std::string>()) + "\n";
    ASSERT_TRUE(t.db.uitvoeren("UPDATE klanten SET AdresblokBezorg = ?1 WHERE KlantID = 1", tekst));
    const std::string h = html_van(t.html({41}));
    EXPECT_EQ(tel(h, "class=\"adres factuur\""), 0u) << h;
    // The block that remains shows the delivery text as it was stored, in capitals, and not the
    // spelling of the invoice address.
    EXPECT_NE(h.find("BAKKERIJ"), std::string::npos);
}

TEST(PakbonHtml, TitlesNumbersAndCustomers) {
    Slips t;
    t.rij("klanten", {{"KlantID", 2}, {"Bedrijfsnaam", "Tweede"}, {"VolledigeNaam", ""}});
    // Documents 1 to 4 belong to the fixture's customer 1 and carry their own handle as number,
    // which makes the titles below easy to check. Document 5 goes to a second customer.
    for (int h = 1; h <= 4; ++h) t.document(h, {{"FullCardID", std::to_string(h)}});
    t.document(5, {{"FullCardID", "5"}, {"KlantID", 2}});
    // Up to three numbers are written out in the page title; with four documents a count takes
    // their place. The same text is used for the file name and, followed by the company name, for
    // the mail subject, while "titel" holds the kind of slip alone.
    Json a = t.html({1, 2, 3, 4});
    EXPECT_EQ(a["titel"], "Pakbon");
    EXPECT_EQ(a["bestandsnaam"], "Pakbon 4 documenten.pdf");
    EXPECT_NE(html_van(a).find("<title>Pakbon 4 documenten</title>"), std::string::npos);
    EXPECT_EQ(a["onderwerp"], "Pakbon 4 documenten van Houtwerk Van Dijk B.V.");
    a = t.html({1, 2, 3});
    EXPECT_NE(html_van(a).find("<title>Pakbon 1, 2, 3</title>"), std::string::npos);
    EXPECT_EQ(a["klantId"], 1);

    // Documents 1 and 5 have different customers, so there is no one customer to answer for: the
    // id is null, the mail address empty and the list of delivery addresses an empty array.
    a = t.html({1, 5});
    EXPECT_EQ(a["klantId"], nullptr);
    EXPECT_EQ(a["email"], "");
    EXPECT_EQ(a["bezorgadressen"], Json::array());

    // The label stored in reportlanguage replaces the heading on the sheet. The "titel" in the
    // answer keeps the program's own word, so WERKBON and Werkbon occur side by side.
    t.rij("reportlanguage", {{"LanguageID", 1}, {"LabelCardTypeWerkbon", "WERKBON"}});
    a = t.html({1}, {{"soort", "werkbon"}});
    EXPECT_EQ(a["titel"], "Werkbon");
    EXPECT_NE(html_van(a).find("<h1>WERKBON</h1>"), std::string::npos);
}

TEST(PakbonHtml, CombinedListOnlyForAWarehouseSlipOverSeveralDocuments) {
    Slips t;
    t.document(1, {{"FullCardID", "F-1"}});
    t.document(2, {{"FullCardID", "F-2"}});
    t.regel(1, 1, {{"Omschrijving", "Stoel"}, {"ProductCode", "S"}, {"Hoeveelheid", 3}, {"Eenheid", "st"}});
    t.regel(2, 1, {{"Omschrijving", "Stoel"}, {"ProductCode", "S"}, {"Hoeveelheid", 3}, {"Eenheid", "st"}});
    // Gives the number of sheets for a request; mind that the options come first here and the
    // handles second, the reverse of html().
    auto vellen = [&](const Json& args, std::vector<std::int64_t> h) { return tel(html_van(t.html(h, args)), "<div class=\"vel\">"); };
    const Json samen{{"soort", "magazijnbon"}, {"samenvoegen", true}};
    EXPECT_EQ(vellen(samen, {1, 2}), 1u);
    EXPECT_EQ(vellen(samen, {1}), 1u);
    // The request to merge has no effect on a packing slip: two documents keep two sheets. With
    // the warehouse slip above, the same two documents shared one.
    EXPECT_EQ(vellen({{"samenvoegen", true}}, {1, 2}), 2u);
    const std::string h = html_van(t.html({1, 2}, samen));
    EXPECT_NE(h.find("Verzamellijst, 2 documenten"), std::string::npos);
    // Each merged line names its sources with the quantity that came from each, here 3 chairs from
    // either document.
    EXPECT_NE(h.find("F-1 (3) \u00b7 F-2 (3)"), std::string::npos);
}

namespace {

// Builds a line without the database. Without a product number the line can be recognised by its
// code, description and unit alone, which is the harder case for merging.
PakbonRegel lijn(std::optional<std::int64_t> product, const std::string& code, double aantal, const std::string& eenheid,
                 const std::string& omschrijving = "") {
    PakbonRegel r;
    r.product = product;
    r.code = code;
    r.aantal = aantal;
    r.eenheid = eenheid;
    r.omschrijving = omschrijving;
    // The plain text is derived from the rich description, so "<b>Plank</b>" yields "Plank" and
    // can be compared with an unformatted description.
    r.omschrijving_tekst = rijk_naar_tekst(omschrijving);
    return r;
}

// All slips made here share handle 1 and differ by their number. The address follows from the
// customer, so two slips of one customer also have equal delivery addresses.
PakbonDocument bon(const std::string& nummer, std::vector<PakbonRegel> regels, std::int64_t klant = 1) {
    PakbonDocument d;
    d.nummer = nummer;
    d.handle = 1;
    d.klant = klant;
    d.factuur = true;
    d.regels = std::move(regels);
    d.afleveradres = {"Klant " + std::to_string(klant), "Straat"};
    return d;
}

// Writes each line as "code quantity unit [sources]", so one comparison covers the merging, the
// sums and the order of the list. The quantity is already formatted text on the sheet, hence no
// number is read.
std::vector<std::string> regels_van(const Json& blad) {
    std::vector<std::string> uit;
    for (const auto& r : blad["regels"])
        uit.push_back(r["code"].get<std::string>() + " " + r["aantal"].get<std::string>() + " " +
                      r["eenheid"].get<std::string>() + " [" + r["bronnen"].get<std::string>() + "]");
    return uit;
}

}  // namespace

TEST(Verzamellijst, Merging) {
    TestDb t;
    PakbonOpties o;
    o.soort = PakbonSoort::magazijnbon;
    auto met_notitie = [](PakbonRegel r, const std::string& n) {
        r.aantekening = n;
        return r;
    };
    // P in "st" and "St" counts as one unit: 2 + 5 in F-1 and 1 in F-2 make 8, with sources 7 and
    // 1, while "doos" stays apart. AB and ab merge as well, since code and description match but
    // for case and markup: 1 + 2 = 3 m. The 2 cm of the same article has another unit and gets its
    // own line.
    std::vector<PakbonDocument> docs{
        bon("F-1", {lijn(12, "P", 2, "st"), lijn(12, "P", 5, "St"), lijn(12, "P", 1, "doos"),
                    met_notitie(lijn(std::nullopt, "AB", 1, "m", "<b>Plank</b>"), "zaag"),
                    met_notitie(lijn(std::nullopt, "X", 1, "m"), "gelijk")}),
        bon("F-2", {lijn(12, "P", 1, "st"), met_notitie(lijn(std::nullopt, "ab", 2, "m", "plank"), "anders"),
                    lijn(std::nullopt, "ab", 2, "cm", "plank"), met_notitie(lijn(std::nullopt, "X", 1, "m"), "gelijk")})};
    Json blad = verzamellijst(t.db, docs, o, "18-12-2026 10:00");
    // Lines appear in the order in which they were first met and keep the spelling of that first
    // line. The sources stay empty where a line comes from a single document.
    EXPECT_EQ(regels_van(blad), (std::vector<std::string>{"P 8 st [F-1 (7) \u00b7 F-2 (1)]", "P 1 doos []",
                                                          "AB 3 m [F-1 (1) \u00b7 F-2 (2)]", "X 2 m [F-1 (1) \u00b7 F-2 (1)]",
                                                          "ab 2 cm []"}));
    // The notes "zaag" and "anders" contradict each other, so the merged line carries none; a note
    // that is the same on both lines is kept.
    EXPECT_EQ(blad["regels"][2]["aantekening"], "");
    EXPECT_EQ(blad["regels"][3]["aantekening"], "gelijk");
    EXPECT_EQ(blad["nummer"], "Verzamellijst, 2 documenten");
    // Both slips are for customer 1, so the head needs no row with customers and the shared
    // delivery address can be printed.
    EXPECT_EQ(blad["gegevens"], Json::parse(R"([{"label": "Documenten", "waarde": "F-1, F-2", "breed": true}])"));
    EXPECT_EQ(blad["afleveradres"], (Json{"Klant 1", "Straat"}));
    EXPECT_EQ(blad["kolommen"]["code"], true);
    EXPECT_EQ(blad["vakjes"], true);
    EXPECT_EQ(blad["handtekening"], false);
    EXPECT_EQ(blad["afgedrukt"], "18-12-2026 10:00");
}

TEST(Verzamellijst, CustomersLanguageAndDelivery) {
    TestDb t;
    PakbonOpties o;
    o.soort = PakbonSoort::magazijnbon;
    auto geleverd = [](bool g) {
        PakbonRegel r = lijn(12, "P", 1, "st");
        r.geleverd = g;
        return r;
    };
    std::vector<PakbonDocument> docs{bon("2024-1", {geleverd(true)}, 1), bon("2024-2", {geleverd(false)}, 2),
                                     bon("2024-3", {geleverd(true)}, 1)};
    // Just the first document is German, and the call runs under Dutch. The headings come out in
    // German, so the first document decides and neither the other slips nor the user does.
    docs[0].taal = DE;
    docs[0].taal_id = 3;
    Json blad = met_taal(NL, [&] { return verzamellijst(t.db, docs, o, ""); });
    EXPECT_EQ(blad["nummer"], "Sammelliste, 3 Dokumente");
    EXPECT_EQ(blad["soort"], "Lagerschein");
    EXPECT_EQ(blad["gegevens"][0]["waarde"], "2024-1, 2024-2, 2024-3");
    // Customer 1 has two of the three slips but is named once. With more than one customer there
    // is no common delivery address either, so that field is an empty array.
    EXPECT_EQ(blad["gegevens"][1], (Json{{"label", "Kunde"}, {"waarde", "Klant 1, Klant 2"}}));
    EXPECT_EQ(blad["afleveradres"], Json::array());
    // The merged line counts as delivered when all its parts are; true, false and true give false.
    EXPECT_EQ(blad["regels"][0]["geleverd"], false);
}

TEST(PakbonMail, TextsInTheFirstDocumentsLanguage) {
    Slips t;
    t.document(12, {{"FullCardID", "F-12"}});
    PakbonDocument d;
    d.handle = 12;
    d.soortnaam = "Factuur";
    PakbonOpties o;
    // Runs under German whatever language is asked, so a text that followed the user's language
    // instead of the taal argument would be noticed. d and o are captured by reference: a later
    // change of o.soort applies to the next call.
    auto mail = [&](Taal taal, const std::string& soort, std::size_t aantal = 1, std::string_view bedrijf = "Houtwerk") {
        d.soortnaam = soort;
        return met_taal(DE, [&] { return pakbon_mailtekst(t.db, taal, d, "F-12", taal == DE ? "Lieferschein" : "Pakbon", o, bedrijf, aantal); });
    };
    PakbonMail nl = mail(NL, "Factuur");  // a German user printing a Dutch document
    EXPECT_EQ(nl.onderwerp, "Pakbon F-12 van Houtwerk");
    EXPECT_EQ(nl.tekst, "Goedendag,<br><br>In de bijlage vindt u de pakbon bij factuur F-12.<br><br>"
                        "Met vriendelijke groet,<br><br>Houtwerk");
    PakbonMail de = mail(DE, "Rechnung");
    EXPECT_EQ(de.onderwerp, "Lieferschein F-12 von Houtwerk");
    EXPECT_NE(de.tekst.find("anbei erhalten Sie den Lieferschein zu Rechnung F-12."), std::string::npos) << de.tekst;
    // Without a company name the subject stops after the number, with no loose "van" at its end.
    EXPECT_EQ(mail(NL, "Factuur", 1, "").onderwerp, "Pakbon F-12");
    o.soort = PakbonSoort::magazijnbon;
    // With two documents the text switches to the plural, and it names the kind of slip from the
    // options rather than the kind of document.
    EXPECT_NE(mail(NL, "Factuur", 2).tekst.find("de magazijnbonnen van F-12."), std::string::npos);

    o.soort = PakbonSoort::pakbon;
    // A default footer of the company replaces the whole closing: the greeting line and the
    // company name both disappear and the footer's own markup is kept.
    t.rij("emailfooter", {{"FooterID", 2}, {"TemplateNaam", "v"}, {"IsDefault", 1}, {"CompanyID", 1},
                          {"FooterText", "<b>Team Houtwerk</b>"}});
    EXPECT_EQ(mail(NL, "Factuur").tekst,
              "Goedendag,<br><br>In de bijlage vindt u de pakbon bij factuur F-12.<br><br><b>Team Houtwerk</b>");
}

namespace {

// The same number for first and last page limits pdftotext to one page, and "-" sends the text to
// standard output. The path stands between single quotes, so it may hold spaces but no single
// quote.
std::string pagina_tekst(const std::string& pdf, int pagina) {
    return opdracht_uitvoer("pdftotext -f " + std::to_string(pagina) + " -l " + std::to_string(pagina) + " '" + pdf +
                            "' -");
}

// Returns 0 when pdfinfo prints no page count, for example on a broken file, which then fails the
// minimum of pages. The offset 6 is the length of "Pages:"; stoi skips the blanks after it and
// stops at the end of the number.
int paginas(const std::string& pdf) {
    const std::string info = opdracht_uitvoer("pdfinfo '" + pdf + "'");
    auto i = info.find("Pages:");
    return i == std::string::npos ? 0 : std::stoi(info.substr(i + 6));
}

}  // namespace

// The printed sheets, read back page by page: every sheet on its own pages, the column header
// on every page of a long sheet, no row split over two pages.
TEST(PakbonPdf, SheetsPagesAndRows) {
    VZ_PROGRAMMA_VEREIST("pdftotext");
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    Slips t;
    t.document(50, {{"FullCardID", "F-50"}});
    t.document(51, {{"FullCardID", "F-51"}});
    char nr[8];
    for (int i = 1; i <= 70; ++i) {
        // Three digits for every number, because "Artikel 7" would also be found inside "Artikel
        // 70"; "Artikel 007" is found in its own row alone.
        std::snprintf(nr, sizeof nr, "%03d", i);
        // The note takes three lines, which makes rows high enough to meet a page end halfway. Its
        // first line repeats the row number, so that description and note can be matched per page.
        t.regel(50, i, {{"Omschrijving", std::string("Artikel ") + nr},
                        {"Aantekening", std::string("Notitie ") + nr + "<br>tweede regel<br>derde regel"},
                        {"ProductCode", std::string("A") + nr}, {"Hoeveelheid", i}});
    }
    t.regel(51, 1, {{"Omschrijving", "Extra"}, {"Hoeveelheid", 1}});
    const Werkmap map("vz-pakbonpdf");
    for (const char* soort : {"pakbon", "magazijnbon"}) {
        SCOPED_TRACE(soort);
        Json a = t.html({50, 51}, {{"soort", soort}});
        ASSERT_TRUE(a.is_object()) << a;
        const std::string pdf = (map.pad / (std::string(soort) + ".pdf")).string();
        auto r = html_naar_pdf(a["html"].get<std::string>(), pdf);
        ASSERT_TRUE(r) << r.error();
        const int n = paginas(pdf);
        // The long sheet needs at least two pages and the second sheet starts on a page of its
        // own, hence at least three.
        ASSERT_GE(n, 3);
        int gezien = 0;
        for (int p = 1; p <= n; ++p) {
            const std::string tekst = pagina_tekst(pdf, p);
            const bool eerste_vel = tekst.find("Artikel") != std::string::npos;
            const bool tweede_vel = tekst.find("Extra") != std::string::npos;
            EXPECT_FALSE(eerste_vel && tweede_vel) << "page " << p;
            if (eerste_vel) {
                EXPECT_NE(tekst.find("OMSCHRIJVING"), std::string::npos) << "page " << p << ":\n" << tekst;
            }
            for (int i = 1; i <= 70; ++i) {
                std::snprintf(nr, sizeof nr, "%03d", i);
                const bool regel = tekst.find(std::string("Artikel ") + nr) != std::string::npos;
                const bool notitie = tekst.find(std::string("Notitie ") + nr) != std::string::npos;
                // Both must be on this page or both absent; one without the other means that a
                // page break fell inside the row.
                EXPECT_EQ(regel, notitie) << "row " << nr << " split at page " << p;
                gezien += regel;
            }
            if (std::string(soort) == "magazijnbon") {
                EXPECT_NE(tekst.find("Intern document, niet meesturen"), std::string::npos) << "page " << p;
                EXPECT_NE(tekst.find("Afgedrukt"), std::string::npos) << "page " << p;
                // Each page carries the footer of its own sheet only.
                const std::string eigen = tweede_vel ? "Magazijnbon F-51" : "Magazijnbon F-50";
                const std::string ander = tweede_vel ? "Magazijnbon F-50" : "Magazijnbon F-51";
                EXPECT_NE(tekst.find(eigen), std::string::npos) << "page " << p << ":\n" << tekst;
                EXPECT_EQ(tekst.find(ander), std::string::npos) << "page " << p << ":\n" << tekst;
            }
        }
        // The total over all pages equals the number of rows, so a row that was lost or printed
        // again on another page changes the count.
        EXPECT_EQ(gezien, 70);
    }
}
