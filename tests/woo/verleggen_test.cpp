// Shop orders of businesses in another EU country, from the stand-in shop to the VAT return: a
// valid VAT number of another EU country and no VAT on the lines give a reverse-charged invoice
// with the customer's country, the reverse-charge code of the company's country, the wording on
// the PDF and the intra-EU boxes of the company's country (goods apart from services where the
// return tells them); without a valid number, or with VAT
// charged, the invoice is not reverse-charged. The customer made from the order speaks its
// country's language where the database has it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <unistd.h>

#include <filesystem>

#include "documentdata.h"
#include "gereedschap.h"
#include "kern/jsontekst.h"
#include "nepwinkel.h"
#include "platform/pdf.h"
#include "rapportages/btw.h"
#include "uitvoer.h"
#include "woo/verleggen.h"
#include "woodb.h"

namespace vz::test {
namespace {

namespace fs = std::filesystem;

// One order of a company: a table of 100.00 and shipping of 15.50, with the given VAT on each.
Json bestelling(std::int64_t id, const std::string& bedrijf, const std::string& land, const std::string& btwnummer,
                double btw_pct) {
    auto bedrag = [](double v) { return fmt::format("{:.2f}", v); };
    Json meta = Json::array();
    if (!btwnummer.empty()) meta.push_back({{"key", "_billing_vat_number"}, {"value", btwnummer}});
    const double tafel_btw = 100 * btw_pct / 100, verzending_btw = 15.5 * btw_pct / 100;
    return {{"id", id},
            {"number", std::to_string(id)},
            {"status", "processing"},
            {"currency", "EUR"},
            {"prices_include_tax", false},
            {"date_created", "2026-12-20T10:00:00"},
            {"date_modified", "2026-12-20T10:05:00"},
            {"date_paid", "2026-12-20T10:01:00"},
            {"payment_method_title", "Kreditkarte"},
            {"total", bedrag(115.5 + tafel_btw + verzending_btw)},
            {"total_tax", bedrag(tafel_btw + verzending_btw)},
            {"customer_id", 0},
            {"billing",
             {{"first_name", "Karl"}, {"last_name", "Huber"}, {"company", bedrijf}, {"email", "einkauf@" + land + ".example"},
              {"address_1", "Hauptstraße 5"}, {"postcode", "10115"}, {"city", "Berlin"}, {"country", land}}},
            {"meta_data", meta},
            {"line_items",
             {{{"id", 1}, {"name", "Tafel"}, {"sku", "T-1"}, {"product_id", 70}, {"quantity", 1},
               {"subtotal", "100.00"}, {"subtotal_tax", bedrag(tafel_btw)}, {"total", "100.00"},
               {"total_tax", bedrag(tafel_btw)}, {"tax_class", ""}}}},
            {"shipping_lines",
             {{{"id", 2}, {"method_title", "DHL"}, {"total", "15.50"}, {"total_tax", bedrag(verzending_btw)}}}}};
}

struct Verkoper {
    const char* wat;
    std::int64_t land;         // the company's LandID
    const char* landnaam;
    const char* klantland;     // the buyer's country code
    const char* btwnummer;     // the buyer's VAT number
    const char* codes;         // the lines' VAT codes
    const char* goederen;      // the VAT-return box of the table (goods)
    const char* diensten;      // that of the shipping (a service)
};

struct Winkel {
    ZonderProxy zp;
    NepWinkel shop;
    WooDb w;
    std::int64_t winkel;

    explicit Winkel(std::int64_t land, const std::string& landnaam) {
        w.sql("UPDATE company SET LandID = " + std::to_string(land) + ", Land = '" + landnaam +
              "', BTWnr = 'NL862345678B01' WHERE CompanyID = 3");
        winkel = w.winkel_met_sleutels(3, shop.adres);
        shop.gepagineerd("/taxes", Json::array());
    }
    // Fetches the orders and invoices the one with this shop id; gives its handle.
    std::int64_t factureren(const Json& orders, std::int64_t woo_id) {
        shop.gepagineerd("/orders", orders);
        auto o = w.opdracht("woo_ophalen");
        EXPECT_TRUE(o) << o.error();
        const std::int64_t id = w.getal("SELECT ID FROM woobestellingen WHERE WooID = " + std::to_string(woo_id));
        auto a = w.opdracht("woo_factureren", {{"ids", {id}}});
        EXPECT_TRUE(a) << a.error();
        if (!a || a->antwoord["gemaakt"].size() != 1) {
            ADD_FAILURE() << (a ? a->antwoord.dump() : a.error());
            return -1;
        }
        return a->antwoord["gemaakt"][0]["cardsHandle"].get<std::int64_t>();
    }
    std::string kaart(std::int64_t h, const std::string& expr) {
        return w.tekst("SELECT " + expr + " FROM cards WHERE CardsHandle = " + std::to_string(h)).value_or("∅");
    }
    // VAT code per line: "Tafel:8 | DHL:9".
    std::string codes(std::int64_t h) {
        return w.tekst("SELECT group_concat(ProductCode || ':' || BtwCode, ' | ') FROM (SELECT * FROM cardlines WHERE "
                       "CardsHandle = " + std::to_string(h) + " ORDER BY SortOrder)")
            .value_or("∅");
    }
    std::int64_t land_id(const std::string& code) {
        return w.getal("SELECT ID FROM landen WHERE upper(trim(CountryLetterCode)) = '" + code + "' ORDER BY ID LIMIT 1");
    }
};

TEST(WooVerleggen, BedrijfInAnderEuLandKrijgtVerlegdeFactuurInHetIntraEuVak) {
    VZ_PROGRAMMA_VEREIST("pdftotext");
    const Verkoper verkopers[] = {
        {"Dutch company, German GmbH", 146, "Nederland", "DE", "DE123456788", "T-1:6 | :6", "3b", "3b"},
        {"Belgian company, German GmbH", 18, "België", "DE", "DE123456788", "T-1:7 | :7", "46", "44"},
        {"German company, Austrian GmbH", 50, "Duitsland", "AT", "ATU12345675", "T-1:15 | :15", "41", "21"},
    };
    for (const Verkoper& v : verkopers) {
        SCOPED_TRACE(v.wat);
        Winkel s(v.land, v.landnaam);
        const std::int64_t h = s.factureren(Json::array({bestelling(1002, "Huber GmbH", v.klantland, v.btwnummer, 0)}), 1002);
        ASSERT_GT(h, 0);
        const std::int64_t klant = s.w.getal("SELECT KlantID FROM cards WHERE CardsHandle = " + std::to_string(h));
        EXPECT_EQ(s.w.tekst("SELECT IsBedrijf || ':' || IsBtwVerlegd || ':' || BtwNummer FROM klanten WHERE KlantID = " +
                            std::to_string(klant)),
                  std::string("1:1:") + v.btwnummer);
        // German documents for the German-speaking buyer.
        EXPECT_EQ(s.w.getal("SELECT LanguageID FROM klanten WHERE KlantID = " + std::to_string(klant)),
                  s.w.getal("SELECT ID FROM reportuserlanguage WHERE lower(Language) = 'duits'"));
        // The invoice: reverse-charged, in the customer's country.
        EXPECT_EQ(s.kaart(h, "IsBtwVerlegd"), "1");
        EXPECT_EQ(s.w.getal("SELECT LandID FROM cards WHERE CardsHandle = " + std::to_string(h)), s.land_id(v.klantland));
        EXPECT_EQ(s.codes(h), v.codes);
        EXPECT_EQ(s.kaart(h, "TotaalBedragExclBTW || '/' || TotaalBedragInclBTW"), "115.5/115.5");

        auto r = rapport_btw(s.w.db(), {{"van", "2026-12-01"}, {"tot", "2026-12-31"}, {"bedrijf", 3}});
        ASSERT_TRUE(r) << r.error();
        // The return is written text: read back as the page reads it.
        const Json antwoord = Json::parse(json_schrijven(*r));
        const Json& vakken = antwoord["rubrieken"];
        const bool samen = std::string(v.goederen) == v.diensten;
        EXPECT_EQ(vakken.size(), samen ? 1u : 2u) << vakken.dump();
        if (samen) {
            EXPECT_EQ(vakken[v.goederen]["excl"], 115.5) << vakken.dump();
        } else {
            EXPECT_EQ(vakken[v.goederen]["excl"], 100.0) << vakken.dump();
            EXPECT_EQ(vakken[v.diensten]["excl"], 15.5) << vakken.dump();
        }
        EXPECT_EQ(vakken[v.goederen]["btw"], 0.0);

        // The printed invoice names the reverse charge with the buyer's number.
        auto html = document_html(s.w.db(), document_diensten(), h, std::nullopt, nullptr, std::nullopt, std::nullopt);
        ASSERT_TRUE(html) << html.error();
        const fs::path pdf = fs::temp_directory_path() / ("vz-woo-verlegd-" + std::to_string(::getpid()) + ".pdf");
        auto p = html_naar_pdf((*html)["html"].get<std::string>(), pdf.string());
        ASSERT_TRUE(p) << p.error();
        std::string tekst = opdracht_uitvoer("pdftotext '" + pdf.string() + "' -");
        fs::remove(pdf);
        for (char& c : tekst)
            if (c == '\n') c = ' ';
        const bool verlegd = tekst.find("Btw verlegd naar " + std::string(v.btwnummer)) != std::string::npos ||
                             tekst.find("Steuerschuldnerschaft des Leistungsempfängers (" + std::string(v.btwnummer) +
                                        ")") != std::string::npos ||
                             tekst.find("VAT reverse-charged to " + std::string(v.btwnummer)) != std::string::npos;
        EXPECT_TRUE(verlegd) << tekst;
    }
}

TEST(WooVerleggen, ZonderGeldigNummerOfMetBtwBlijftHetEenGewoneFactuur) {
    struct Geval {
        const char* wat;
        const char* btwnummer;
        double pct;
        const char* codes;
        const char* totaal;
    };
    // A Dutch shop; the German buyer's order as the shop charged it. Without reverse charge a
    // 0 % line to a business in another EU country gets the engine's own intra-EU code, now that
    // the invoice has the customer's country.
    const Geval gevallen[] = {
        {"no VAT number, VAT charged", "", 21, "T-1:1 | :1", "115.5/139.76"},
        {"valid number, VAT charged anyway", "DE123456788", 21, "T-1:1 | :1", "115.5/139.76"},
        {"number that fails its checksum", "DE123456789", 0, "T-1:8 | :9", "115.5/115.5"},
        {"number of the company's own country", "NL862345678B01", 0, "T-1:8 | :9", "115.5/115.5"},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.wat);
        Winkel s(146, "Nederland");
        const std::int64_t h = s.factureren(Json::array({bestelling(1003, "Huber GmbH", "DE", g.btwnummer, g.pct)}), 1003);
        ASSERT_GT(h, 0);
        EXPECT_EQ(s.kaart(h, "IsBtwVerlegd"), "0");
        EXPECT_EQ(s.w.getal("SELECT k.IsBtwVerlegd FROM klanten k JOIN cards c ON c.KlantID = k.KlantID WHERE "
                            "c.CardsHandle = " + std::to_string(h)),
                  0);
        // The country is the customer's all the same.
        EXPECT_EQ(s.w.getal("SELECT LandID FROM cards WHERE CardsHandle = " + std::to_string(h)), s.land_id("DE"));
        EXPECT_EQ(s.codes(h), g.codes);
        EXPECT_EQ(s.kaart(h, "TotaalBedragExclBTW || '/' || TotaalBedragInclBTW"), g.totaal);
    }
}

TEST(WooVerleggen, GevondenZakelijkeKlantKrijgtVerleggingParticulierNiet) {
    for (const bool zakelijk : {true, false}) {
        SCOPED_TRACE(zakelijk ? "business" : "private");
        Winkel s(18, "België");
        s.w.rij("klanten", {{"KlantID", 40}, {"Bedrijfsnaam", zakelijk ? "Huber GmbH" : ""}, {"VolledigeNaam", "Karl Huber"},
                            {"IsBedrijf", zakelijk ? 1 : 0}, {"IsAktieveKlant", 1}, {"DefaultBtwPercentage", 21}});
        s.w.rij("klantemail", {{"KlantID", 40}, {"Email", "einkauf@DE.example"}});
        s.w.rij("klantlocaties", {{"KlantID", 40}, {"Adres", "Hauptstraße 5"}, {"LandID", s.land_id("DE")},
                                  {"IsHoofdLocatie", 1}, {"IsFactuurAdres", 1}});
        const std::int64_t h = s.factureren(Json::array({bestelling(1004, "Huber GmbH", "DE", "DE123456788", 0)}), 1004);
        ASSERT_GT(h, 0);
        EXPECT_EQ(s.w.tekst("SELECT IsBtwVerlegd || ':' || DefaultBtwPercentage FROM klanten WHERE KlantID = 40"),
                  zakelijk ? "1:0.0" : "0:21.0");
        EXPECT_EQ(s.kaart(h, "IsBtwVerlegd"), zakelijk ? "1" : "0");
        EXPECT_EQ(s.codes(h), zakelijk ? "T-1:7 | :7" : "T-1:5 | :5");
    }
}

TEST(WooVerleggen, TaalVanHetLandAlsDeDatabaseHaarKent) {
    WooDb w;
    const std::int64_t duits = w.getal("SELECT ID FROM reportuserlanguage WHERE lower(Language) = 'duits'");
    const std::int64_t engels = w.getal("SELECT ID FROM reportuserlanguage WHERE lower(Language) = 'engels'");
    ASSERT_GT(duits, 0);
    w.sql("DELETE FROM reportlanguage WHERE LanguageID NOT IN (1, " + std::to_string(duits) + ")");
    EXPECT_EQ(woo_taal_van_land(w.db(), "DE"), duits);
    EXPECT_EQ(woo_taal_van_land(w.db(), "AT"), duits);
    EXPECT_EQ(woo_taal_van_land(w.db(), "NL"), 1);
    // No English texts in this database, and no language for a country we do not know.
    EXPECT_EQ(woo_taal_van_land(w.db(), "GB"), std::nullopt);
    EXPECT_NE(engels, -1);
    EXPECT_EQ(woo_taal_van_land(w.db(), "PL"), std::nullopt);
    EXPECT_EQ(woo_taal_van_land(w.db(), ""), std::nullopt);
}

}  // namespace
}  // namespace vz::test
