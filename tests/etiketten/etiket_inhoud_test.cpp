// Label contents: what etiket_html puts on the labels of each source, the address lines,
// prices, the limits of a request and its answer.
#include <regex>

#include "etiket_hulp.h"
#include "etiketten/etiketinhoud.h"

using namespace vz;

namespace {

// EtiketFrame has moved the connection out of the TestDb, so the fillers here go through t_rij,
// which lends it back for one insert. Tests fill the tables first, then ask for a document with
// html and read the label lines back with regels. Settings saved with etiket_instellingen_opslaan
// stay in the database, so they hold for the later requests of the same test.
struct Inhoud : test::EtiketFrame {
    explicit Inhoud(test::TestDb& t) : EtiketFrame(t) {}

    // The postcode goes in without a space and in lower case, so that a label with 1234 AB proves
    // the correction. The Land text stays Nederland whatever land is; with 18 the company counts
    // as Belgian through LandID alone.
    void bedrijf(const std::string& adres = "Markt 1", std::int64_t land = 146) {
        t_rij("company", {{"CompanyName", "Bakker & Zn"}, {"VolledigeNaam", "Piet Bakker"}, {"Adres", adres},
                          {"Postcode", "1234ab"}, {"Woonplaats", "Gouda"}, {"Land", "Nederland"}, {"LandID", land}});
    }
    void klant(std::int64_t id, int bedrijf, const std::string& naam, const std::string& persoon) {
        t_rij("klanten", {{"KlantID", id}, {"IsBedrijf", bedrijf}, {"Bedrijfsnaam", naam}, {"VolledigeNaam", persoon}});
    }
    // factuur and bezorg decide which request finds the location: one without adres takes the
    // invoice address, "bezorg" and "alle" take delivery addresses. An empty land is stored as
    // NULL, an address without a country.
    void locatie(std::int64_t id, std::int64_t klant, const std::string& adres, const std::string& postcode,
                 const std::string& plaats, std::optional<std::int64_t> land, int factuur, int bezorg) {
        t_rij("klantlocaties", {{"LocatieID", id}, {"KlantID", klant}, {"Adres", adres}, {"Postcode", postcode},
                                {"Plaats", plaats}, {"LandID", land ? Json(*land) : Json(nullptr)},
                                {"IsFactuurAdres", factuur}, {"IsBezorgAdres", bezorg}});
    }
    // prijs is without VAT, which is fixed at 21%: 10.33 x 1.21 = 12.4993 comes out as 12,50. The
    // location A1 shows once the setting toonLocatie is on.
    void product(std::int64_t id, const std::string& code, const std::string& omschrijving, double prijs) {
        t_rij("producten", {{"ProductID", id}, {"ProductCode", code}, {"Omschrijving", omschrijving},
                            {"Eenheid", "kg"}, {"PrijsExclBTW", prijs}, {"BtwPercentage", 21}, {"Locatie", "A1"}});
    }
    // TestDb::rij on the connection the frame holds now.
    void t_rij(const std::string& tabel, const Json& waarden) {
        // TestDb::rij writes through t.db, which the frame's constructor has moved from. The
        // connection has to come back before the insert and return to staat after it, or the next
        // request would run on a connection that has been moved away.
        t.db = std::move(staat->db);
        t.rij(tabel, waarden);
        staat->db = std::move(t.db);
    }

    // A refused request gives its message as a JSON string, so the tests can compare the answer
    // with a sentence directly; a good one gives an object.
    Json html(Json args, Taal taal = NL) { return vraag("etiket_html", args, taal); }
};

// The lines of every label in the document, in order ("r" and "r afz" divs of address labels).
std::vector<std::vector<std::string>> regels(const Json& antwoord) {
    std::vector<std::vector<std::string>> uit;
    const std::string h = antwoord.is_object() ? antwoord["html"].get<std::string>() : "";
    // The match stops at the first two closing tags in a row: that of the last line and that of
    // the label's own block. The last line therefore loses its closing tag here.
    std::regex et("<div class=\"in adres[^>]*>(.*?)</div></div>");
    // Any class starting with r counts, so the sender line (r afz) is included. The text keeps its
    // HTML escapes, as the expected lines do.
    std::regex r("<div class=\"r[^\"]*\">(.*?)</div>");
    for (auto it = std::sregex_iterator(h.begin(), h.end(), et); it != std::sregex_iterator(); ++it) {
        uit.emplace_back();
        // Putting the closing tag back lets the pattern for lines find the last one too. The
        // string needs a name because the iterator keeps positions in it; a temporary would be
        // gone before the loop body runs.
        const std::string binnen = (*it)[1].str() + "</div>";
        for (auto j = std::sregex_iterator(binnen.begin(), binnen.end(), r); j != std::sregex_iterator(); ++j)
            uit.back().push_back((*j)[1]);
    }
    return uit;
}

}  // namespace

TEST(EtiketInhoud, Hulpjes) {
    // Four digits with two letters get the space and capitals for NL or an empty country: 1234ab
    // stays as typed for BE, and 1234 A is incomplete. A no-break space becomes a plain one, and
    // the country code may be in lower case.
    for (auto [postcode, land, uit] : {std::tuple{"1234ab", "NL", "1234 AB"}, {" 1234 ab ", "", "1234 AB"},
                                       {"1234 A", "NL", "1234 A"}, {"1000", "BE", "1000"}, {"1234ab", "BE", "1234ab"},
                                       {"1234\u00a0AB", "nl", "1234 AB"}})
        EXPECT_EQ(postcode_opmaken(postcode, land), uit) << postcode << " " << land;
    // Rounding comes before the sign: -0.004 becomes 0,00 without a minus, and 0.005 goes up to
    // 0,01. English keeps the Dutch notation; German puts the euro sign after the amount.
    for (auto [bedrag, nl, de] : {std::tuple{12.5, "\u20ac 12,50", "12,50 \u20ac"},
                                  {1234.567, "\u20ac 1.234,57", "1.234,57 \u20ac"},
                                  {-0.004, "\u20ac 0,00", "0,00 \u20ac"},
                                  {-1234567.891, "\u20ac -1.234.567,89", "-1.234.567,89 \u20ac"},
                                  {0.005, "\u20ac 0,01", "0,01 \u20ac"}}) {
        EXPECT_EQ(met_taal(NL, [&] { return prijs_tekst(bedrag); }), nl) << bedrag;
        EXPECT_EQ(met_taal(EN, [&] { return prijs_tekst(bedrag); }), nl) << bedrag;
        EXPECT_EQ(met_taal(DE, [&] { return prijs_tekst(bedrag); }), de) << bedrag;
    }
    EXPECT_EQ(json_tekstlijst(Json{"a", 1, nullptr, "b", Json::array()}), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(json_tekstlijst(Json("a")).empty());

    auto st = etiket_standaard();
    // The wording before the contact person follows the country code of the address, not the
    // language of the program: DE gives z. Hd., BE t.a.v. and FR Attn. Capitals turn the ß of
    // Gießen into SS.
    EtiketAdres a{"Firma", "Jan", "Hauptstr. 1", "", "35390", "Gie\u00dfen", "Duitsland", "DE"};
    const EigenLand nl{"Nederland", "NL"}, be{"Belgi\u00eb", "BE"};
    EXPECT_EQ(etiket_adresblok(a, nl, st),
              (std::vector<std::string>{"Firma", "z. Hd. Jan", "Hauptstr. 1", "35390  GIESSEN", "DUITSLAND"}));
    a.landcode = "BE", a.land = "Belgi\u00eb";
    EXPECT_EQ(etiket_adresblok(a, be, st)[1], "t.a.v. Jan");
    EXPECT_EQ(etiket_adresblok(a, be, st).size(), 4u);  // own country left out
    // Only the code changes; land still says België, which shows that the code picks the wording.
    a.landcode = "FR";
    EXPECT_EQ(etiket_adresblok(a, nl, st)[1], "Attn. Jan");
    // An empty country counts as home: the Dutch t.a.v. and no country line.
    a.landcode = "", a.land = "";  // an address without a country
    a.naam = "hauptstr. 1";  // a name equal to the street but for case: once
    st.plaats_hoofdletters = false;
    EXPECT_EQ(etiket_adresblok(a, nl, st),
              (std::vector<std::string>{"hauptstr. 1", "t.a.v. Jan", "35390  Gie\u00dfen"}));
    // The sender line joins the filled parts with middle dots and has one space between postcode
    // and town, where the address block has two. Empty parts leave no stray dot, and the town is
    // trimmed.
    EXPECT_EQ(afzender_regel({"Bakker", "", "Markt 1", "", "1234ab", "Gouda", "", "NL"}),
              "Bakker \u00b7 Markt 1 \u00b7 1234 AB Gouda");
    EXPECT_EQ(afzender_regel({"Bakker", "", "", "", "", " Gouda ", "", ""}), "Bakker \u00b7 Gouda");
}

TEST(EtiketInhoud, EigenAdresEnVrijeTekst) {
    test::TestDb t;
    Inhoud f(t);
    EXPECT_EQ(f.html({{"bron", "eigen"}}), "Vul eerst het adres van je bedrijf in (Instellingen \u203a Bedrijf).");
    EXPECT_EQ(f.html({{"bron", "eigen"}}, EN), "First fill in your company address (Settings \u203a Company).");
    f.bedrijf();
    // aantal 0 asks for the rest of the sheet: cells 5 to 24 are 20, less 7 and 9 makes 18.
    // laatste is the cell of the last label on its own sheet, so 30 labels from cell 1 end at 30 -
    // 24 = 6. Listing cell 24 twice as skipped is accepted, and a roll ignores start 5.
    struct Geval {
        Json args;
        std::size_t etiketten;
        Json laatste;
    } gevallen[] = {
        {{{"start", 5}, {"overslaan", {7, 9}}, {"aantal", 0}}, 18, 24},
        {{{"start", 24}}, 1, 24},
        {{{"start", 23}, {"overslaan", {24, 24}}}, 1, 23},
        {{{"start", 1}, {"aantal", 30}}, 30, 6},
        {{{"velId", f.id_van_code("rol-89x36")}, {"start", 5}}, 1, 1},
    };
    for (const auto& g : gevallen) {
        Json args = g.args;
        args["bron"] = "eigen";
        Json a = f.html(args);
        ASSERT_TRUE(a.is_object()) << args << ": " << a;
        EXPECT_EQ(a["etiketten"], g.etiketten) << args;
        EXPECT_EQ(a["laatste"], g.laatste) << args;
    }
    // The own address never shows the country, and a Dutch postcode is set right.
    EXPECT_EQ(regels(f.html({{"bron", "eigen"}, {"aantal", 1}})),
              (std::vector<std::vector<std::string>>{{"Bakker &amp; Zn", "t.a.v. Piet Bakker", "Markt 1", "1234 AB  GOUDA"}}));

    // Seven lines of free text: outer blank lines and trailing white space go, the rest stays.
    Json a = f.html({{"bron", "tekst"}, {"tekst", "\n\n  woord  \r\n\ntweede\n\n"}, {"aantal", 2}});
    // Leading spaces of a line stay, as does the blank line in between; the carriage return goes
    // with the trailing white space. aantal 2 gives the same label twice.
    EXPECT_EQ(regels(a), (std::vector<std::vector<std::string>>(2, {"  woord", "", "tweede"})));
    // Text of white space alone gives no label at all, not a blank one.
    EXPECT_EQ(f.html({{"bron", "tekst"}, {"tekst", " \n\t"}})["etiketten"], 0);
    EXPECT_EQ(f.html({{"bron", "tekst"}, {"tekst", "x"}, {"aantal", 5000}})["etiketten"], 5000);
    // Too high a count is cut to 5000 here, while the customer and product sources refuse the
    // request.
    EXPECT_EQ(f.html({{"bron", "tekst"}, {"tekst", "x"}, {"aantal", 5001}})["etiketten"], 5000);

    // The sender line above addresses, when the setting asks for it.
    ASSERT_TRUE(f.vraag("etiket_instellingen_opslaan", {{"soort", "adres"}, {"afzender", true}}).is_object());
    EXPECT_EQ(regels(f.html({{"bron", "tekst"}, {"tekst", "Jan"}}))[0],
              (std::vector<std::string>{"Bakker &amp; Zn \u00b7 Markt 1 \u00b7 1234 AB Gouda", "Jan"}));
}

TEST(EtiketInhoud, Klanten) {
    test::TestDb t;
    Inhoud f(t);
    f.bedrijf();
    f.klant(1, 1, "Jansen BV", "Jan Jansen");
    f.locatie(11, 1, "Kerkstraat 1", "1000", "Brussel", 18, 1, 0);
    f.locatie(12, 1, "Hauptstr. 2", "35390", "Gie\u00dfen", 50, 0, 1);
    f.locatie(13, 1, "Rue 3", "75001", "Paris", 63, 0, 1);
    f.klant(2, 1, "Leeg BV", "Els");
    f.klant(3, 0, "", "Piet");
    f.locatie(31, 3, "Dorp 1", "1234ab", "Gouda", std::nullopt, 1, 1);
    // Without adres the invoice address is used; "alle" gives the two delivery addresses and not
    // the invoice one, "bezorg" the first of them. In the last case 99 does not exist and "1" and
    // 1.5 are not JSON integers, so they vanish silently; 3 twice gives two labels. Customer 2
    // exists but has no address, so it is reported in zonderAdres.
    struct Geval {
        Json args;
        std::vector<std::vector<std::string>> regels;
        Json zonder;
    } gevallen[] = {
        {{{"klantIds", {1}}},
         {{"Jansen BV", "t.a.v. Jan Jansen", "Kerkstraat 1", "1000  BRUSSEL", "BELGI\u00cb"}},
         Json::array()},
        {{{"klantIds", {1}}, {"adres", "alle"}},
         {{"Jansen BV", "z. Hd. Jan Jansen", "Hauptstr. 2", "35390  GIESSEN", "DUITSLAND"},
          {"Jansen BV", "Attn. Jan Jansen", "Rue 3", "75001  PARIS", "FRANKRIJK"}},
         Json::array()},
        {{{"klantIds", {1}}, {"adres", "bezorg"}},
         {{"Jansen BV", "z. Hd. Jan Jansen", "Hauptstr. 2", "35390  GIESSEN", "DUITSLAND"}},
         Json::array()},
        {{{"klantIds", {3, 99, 2, "1", 1.5, 3}}},
         {{"Piet", "Dorp 1", "1234 AB  GOUDA"}, {"Piet", "Dorp 1", "1234 AB  GOUDA"}},
         {"Leeg BV \u2013 Els"}},
    };
    for (const auto& g : gevallen) {
        Json a = f.html(g.args);
        ASSERT_TRUE(a.is_object()) << g.args << ": " << a;
        EXPECT_EQ(regels(a), g.regels) << g.args;
        EXPECT_EQ(a["zonderAdres"], g.zonder) << g.args;
    }
    // Two addresses times two labels. perAdres is held between 1 and 50, as the next two requests
    // show with 99 and 0.
    EXPECT_EQ(f.html({{"klantIds", {1}}, {"adres", "alle"}, {"perAdres", 2}})["etiketten"], 4);
    EXPECT_EQ(f.html({{"klantIds", {1}}, {"perAdres", 99}})["etiketten"], 50);
    EXPECT_EQ(f.html({{"klantIds", {1}}, {"perAdres", 0}})["etiketten"], 1);
    // 101 customers of 50 labels pass 5000 at the last.
    Json veel = Json::array();
    for (int i = 0; i < 100; ++i) veel.push_back(1);
    // 100 x 50 is exactly 5000 and still allowed; one customer more makes 5050, and the whole
    // request is refused, not cut short.
    EXPECT_EQ(f.html({{"klantIds", veel}, {"perAdres", 50}})["etiketten"], 5000);
    veel.push_back(3);
    EXPECT_EQ(f.html({{"klantIds", veel}, {"perAdres", 50}}), "Dat zijn meer dan 5000 etiketten in \u00e9\u00e9n keer.");
    EXPECT_EQ(f.html({{"klantIds", veel}, {"perAdres", 50}}, DE), "Das sind mehr als 5000 Etiketten auf einmal.");

    // As on the invoice: the customer module's own address blocks, which end with the country
    // of an address outside the company's own country (the Netherlands) as well.
    ASSERT_TRUE(f.vraag("etiket_instellingen_opslaan", {{"soort", "adres"}, {"adresvorm", "adresblok"}}).is_object());
    // Customer 2 now gets a label, where the other form reported it as having no address: its
    // block still holds the company name. This form has no line for the contact person and keeps
    // the town as typed.
    Json a = f.html({{"klantIds", {1, 2}}, {"adres", "alle"}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(regels(a),
              (std::vector<std::vector<std::string>>{{"Jansen BV", "Hauptstr. 2", "35390  Gie\u00dfen", "DUITSLAND"},
                                                     {"Jansen BV", "Rue 3", "75001  Paris", "FRANKRIJK"},
                                                     {"Leeg BV"}}));
    EXPECT_EQ(regels(f.html({{"klantIds", {1}}, {"adres", "bezorg"}})).size(), 1u);
}

// A label abroad ends with its country, whether or not the country's row has a letter code
// (Switzerland and the United Kingdom have none, France has one), from a Dutch and from a
// Belgian company, in both forms of the address; one in the company's own country, and one
// without a country, end with postcode and town.
TEST(EtiketInhoud, LandregelNaarHetBuitenland) {
    struct Adres {
        std::optional<std::int64_t> land;
        const char *straat, *postcode, *plaats, *regel;  // the postcode line as the label writes it
        const char* land_nl;                             // the last line from a Dutch company
        const char* land_be;                             // and from a Belgian one
    };
    // The postcode is corrected by the country of the address, not of the company: 3511ab becomes
    // 3511 AB from Belgium too. The last address has no country, so neither company gives it a
    // country line.
    const Adres adressen[] = {
        {237, "Bahnhofstrasse 1", "8001", "Z\u00fcrich", "8001  Z\u00dcRICH", "ZWITSERLAND", "ZWITSERLAND"},
        {224, "Bankside 2", "SE1 9SG", "London", "SE1 9SG  LONDON", "VERENIGD KONINKRIJK", "VERENIGD KONINKRIJK"},
        {63, "Rue 3", "69001", "Lyon", "69001  LYON", "FRANKRIJK", "FRANKRIJK"},
        {146, "Oudegracht 1", "3511ab", "Utrecht", "3511 AB  UTRECHT", nullptr, "NEDERLAND"},
        {18, "Meir 1", "2000", "Antwerpen", "2000  ANTWERPEN", "BELGI\u00cb", nullptr},
        {std::nullopt, "Dorp 1", "1234", "Ergens", "1234  ERGENS", nullptr, nullptr},
    };
    for (const std::int64_t bedrijfsland : {146, 18}) {
        test::TestDb t;
        Inhoud f(t);
        f.bedrijf("Markt 1", bedrijfsland);
        Json ids = Json::array();
        for (std::size_t i = 0; i < std::size(adressen); ++i) {
            const Adres& a = adressen[i];
            const auto id = static_cast<std::int64_t>(i + 1);
            f.klant(id, 1, "Klant " + std::to_string(id), "");
            f.locatie(10 * id, id, a.straat, a.postcode, a.plaats, a.land, 1, 1);
            ids.push_back(id);
        }
        for (const char* vorm : {"post", "adresblok"}) {
            // The setting is overwritten in the same database, so the second round meets the same
            // customers and only the form differs.
            ASSERT_TRUE(f.vraag("etiket_instellingen_opslaan", {{"soort", "adres"}, {"adresvorm", vorm}}).is_object());
            const Json antwoord = f.html({{"klantIds", ids}});
            ASSERT_TRUE(antwoord.is_object()) << antwoord;
            const auto etiketten = regels(antwoord);
            // The loop below indexes etiketten by address, so a wrong number of labels has to stop
            // the test here.
            ASSERT_EQ(etiketten.size(), std::size(adressen)) << antwoord;
            for (std::size_t i = 0; i < std::size(adressen); ++i) {
                const Adres& a = adressen[i];
                const char* land = bedrijfsland == 146 ? a.land_nl : a.land_be;
                // As on the invoice the town is written as typed and the postcode as stored.
                const std::string post = std::string(vorm) == "post" ? a.regel : std::string(a.postcode) + "  " + a.plaats;
                std::vector<std::string> verwacht{"Klant " + std::to_string(i + 1), a.straat, post};
                if (land) verwacht.push_back(land);
                EXPECT_EQ(etiketten[i], verwacht) << vorm << ", company in " << bedrijfsland << ", address in " << a.plaats;
            }
        }
    }
}

TEST(EtiketInhoud, Producten) {
    test::TestDb t;
    Inhoud f(t);
    // The line break and the spaces around it fold into one space, so the name on the label is a
    // single line.
    f.product(1, "ABC-123", "Schroef\n  verzinkt \n", 10.33);
    f.product(2, "\u00c4-1", "", 1);
    const auto groot = f.id_van_code("a4-2x4-99x68");
    // Two labels for product 1 and one for product 2, where a missing aantal means 1. An unknown
    // id, an id given as text and aantal 0 add nothing; here 0 does not mean the rest of the
    // sheet.
    Json a = f.html({{"soort", "product"}, {"velId", groot}, {"producten", {{{"id", 1}, {"aantal", 2}}, {{"id", 2}},
                                                                           {{"id", 99}}, {{"id", "1"}}, {{"id", 1}, {"aantal", 0}}}}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["etiketten"], 3);
    const std::string h = a["html"];
    EXPECT_NE(h.find("<div class=\"pn\">Schroef verzinkt</div><div class=\"r pp\"><b>\u20ac 12,50</b> <span "
                     "class=\"pe\">per kg</span></div><div class=\"r pc\"><span>ABC-123</span></div><div class=\"pbc\""),
              std::string::npos)
        << h;
    // A code with a letter outside ASCII is shown but gets no barcode; an empty description
    // gives the code as name.
    EXPECT_NE(h.find("<div class=\"pn\">\u00c4-1</div><div class=\"r pp\"><b>\u20ac 1,21</b> <span class=\"pe\">per "
                     "kg</span></div><div class=\"r pc\"><span>\u00c4-1</span></div></div>"),
              std::string::npos)
        << h;
    // The stored price now shows unchanged, with a note that VAT comes on top; amount, unit and
    // note follow the German of the request.
    ASSERT_TRUE(f.vraag("etiket_instellingen_opslaan", {{"soort", "product"}, {"prijs", "excl"}, {"toonLocatie", true}})
                    .is_object());
    a = f.html({{"soort", "product"}, {"velId", groot}, {"producten", {{{"id", 1}}}}}, DE);
    EXPECT_NE(a["html"].get<std::string>().find("<b>10,33 \u20ac</b> <span class=\"pe\">pro kg</span></div><div "
                                                "class=\"r pnoot\">zzgl. MwSt.</div><div class=\"r "
                                                "pc\"><span>ABC-123</span><span>A1</span></div>"),
              std::string::npos)
        << a["html"];
    ASSERT_TRUE(f.vraag("etiket_instellingen_opslaan", {{"soort", "product"}, {"prijs", "geen"}}).is_object());
    a = f.html({{"soort", "product"}, {"producten", {{{"id", 1}}}}});
    EXPECT_NE(a["html"].get<std::string>().find("<div class=\"r pe\">per kg</div>"), std::string::npos);
    EXPECT_EQ(f.html({{"soort", "product"}, {"producten", {{{"id", 1}, {"aantal", 5000}}, {{"id", 2}}}}}),
              "Dat zijn meer dan 5000 etiketten in \u00e9\u00e9n keer.");
    EXPECT_EQ(f.html({{"soort", "product"}, {"producten", {{{"id", 1}, {"aantal", 5000}}}}})["etiketten"], 5000);
}

TEST(EtiketInhoud, AntwoordEnFouten) {
    test::TestDb t;
    Inhoud f(t);
    EXPECT_EQ(f.html({{"soort", "Product"}}), "Onbekende soort etiket: Product");
    EXPECT_EQ(f.html({{"velId", 987654}}, EN), "That label format no longer exists.");
    // No labels: the preview shows one empty sheet, print mode none.
    Json a = f.html({{"voorbeeld", true}});
    ASSERT_TRUE(a.is_object()) << a;
    // The counts stay at zero although the preview's HTML holds a sheet, and laatste is null since
    // there is no last cell.
    EXPECT_EQ(a["etiketten"], 0);
    EXPECT_EQ(a["vellen"], 0);
    EXPECT_EQ(a["laatste"], nullptr);
    EXPECT_EQ(a["zonderAdres"], Json::array());
    EXPECT_EQ(a["papier"], (Json{{"breedte", 210.0}, {"hoogte", 297.0}}));
    EXPECT_EQ(a["vel"]["code"], "a4-3x8-70x37");
    EXPECT_TRUE(std::regex_match(a["bestandsnaam"].get<std::string>(), std::regex("Adresetiketten \\d{4}-\\d\\d-\\d\\d\\.pdf")))
        << a["bestandsnaam"];
    const std::string h = a["html"];
    EXPECT_NE(h.find("<section class=\"vel\">"), std::string::npos);
    // The second search starts behind the first hit, so this says that there is exactly one sheet.
    EXPECT_EQ(h.find("<section class=\"vel\">", h.find("<section class=\"vel\">") + 1), std::string::npos);
    EXPECT_EQ(f.html({})["html"].get<std::string>().find("<section"), std::string::npos);
    EXPECT_EQ(f.html({{"soort", "product"}}, DE)["bestandsnaam"].get<std::string>().rfind("Produktetiketten ", 0), 0u);

    // A test sheet: one numbered cell per cell of the format, from cell 1 whatever the start.
    a = f.html({{"proef", true}, {"start", 5}, {"velId", f.id_van_code("a4-2x4-99x68")}});
    // 2 x 4 cells give 8 labels ending at cell 8; a start of 5 would have left only four cells.
    EXPECT_EQ(a["etiketten"], 8);
    EXPECT_EQ(a["laatste"], 8);
    EXPECT_EQ(f.html({{"proef", true}, {"velId", f.id_van_code("rol-89x36")}})["etiketten"], 1);
    // The correction reaches the document only when printing, clamped to 10 mm.
    const Json correctie{{"x", 1.5}, {"y", -20}};
    EXPECT_NE(f.html({{"proef", true}, {"correctie", correctie}})["html"].get<std::string>().find(
                  "left: 1.5mm; top: -10mm;"),
              std::string::npos);
    EXPECT_NE(f.html({{"proef", true}, {"correctie", correctie}, {"voorbeeld", true}})["html"].get<std::string>().find(
                  "left: 0mm; top: 0mm;"),
              std::string::npos);
    // The preview marks the cells before the start and the skipped ones as used.
    const std::string h2 = f.html({{"bron", "tekst"}, {"tekst", "x"}, {"aantal", 20}, {"start", 5}, {"overslaan", {7, 9}},
                                   {"voorbeeld", true}})["html"];
    for (int c : {1, 2, 3, 4, 7, 9})
        EXPECT_NE(h2.find("<div class=\"leeg gebruikt\" data-vakje=\"" + std::to_string(c) + "\""), std::string::npos) << c;
    // Cells 5 to 24 less the two skipped take 18 of the 20 labels, so a second sheet follows.
    EXPECT_NE(h2.find("vel 1 van 2"), std::string::npos);
    // "start" 0 is 1, 99 the last cell; "overslaan" 0, 25 and "3" are ignored.
    EXPECT_EQ(f.html({{"bron", "tekst"}, {"tekst", "x"}, {"start", 0}})["laatste"], 1);
    EXPECT_EQ(f.html({{"bron", "tekst"}, {"tekst", "x"}, {"start", 99}})["laatste"], 24);
    // Every free cell skipped: an empty first page, then the label on the next sheet.
    a = f.html({{"bron", "tekst"}, {"tekst", "x"}, {"start", 24}, {"overslaan", {24}}});
    // vellen says 1 although the document has two sections, the first one empty: the sheet without
    // labels is not counted.
    EXPECT_EQ(a["vellen"], 1);
    EXPECT_EQ(a["laatste"], 1);
    {
        const std::string h3 = a["html"];
        EXPECT_NE(h3.find("<section class=\"vel\"><div class=\"schuif\"></div></section><section"), std::string::npos);
    }
    // Skipping 2 puts three labels in cells 1, 3 and 4. Had "3" counted as a number, the last
    // would be cell 5.
    EXPECT_EQ(f.html({{"bron", "tekst"}, {"tekst", "x"}, {"aantal", 3}, {"overslaan", {0, 25, "3", 2}}})["laatste"], 4);
}
