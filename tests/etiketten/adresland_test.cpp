// The country on the last line of every address block that is written for a customer abroad:
// the customer form's preview, the documents, the packing slips and the reminder letters, in
// each document language; the business's own country stays off.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "betalingen/herinneringen.h"
#include "document/document_gegevens.h"
#include "document/documentdata.h"
#include "etiketten/pakbonhtml.h"
#include "klant/klant.h"

using namespace vz;
using namespace vz::test;

namespace {

using Regels = std::vector<std::string>;

// The lines of the first block that opens with `begin`, each `<div...>line</div>` after it up
// to the block's own closing tag.
Regels html_regels(const std::string& html, const std::string& begin, const std::string& regel) {
    Regels uit;
    auto p = html.find(begin);
    if (p == std::string::npos) return uit;
    p += begin.size();
    for (;;) {
        const auto q = html.find_first_not_of(" \n", p);
        if (q == std::string::npos || html.compare(q, regel.size(), regel) != 0) break;
        const auto eind = html.find("</div>", q);
        uit.push_back(html.substr(q + regel.size(), eind - q - regel.size()));
        p = eind + 6;
    }
    return uit;
}

struct Adres {
    std::optional<std::int64_t> land_id;  // landen.ID; none: a location without country
    const char *straat, *postcode, *plaats;
};
constexpr Adres MUENCHEN{50, "Marienplatz 8", "80331", "München"};
constexpr Adres ANTWERPEN{18, "Meir 1", "2000", "Antwerpen"};
constexpr Adres UTRECHT{146, "Oudegracht 1", "3511 AB", "Utrecht"};
constexpr Adres ZONDER{std::nullopt, "Oudegracht 1", "3511 AB", "Utrecht"};

// The document tests' company, moved to a country (a LandID, or only its Land text).
void bedrijfsland(Documenten& t, const char* land, std::optional<std::int64_t> land_id) {
    auto u = t.db.uitvoeren("UPDATE company SET Land = ?1, LandID = ?2", land, land_id.value_or(-1));
    ASSERT_TRUE(u) << u.error();
}

// Customer 1 (Bakkerij, A & B) at one location; invoice 7 in the given language.
void klant_en_factuur(Documenten& t, const Adres& a, std::int64_t taal) {
    t.rij("klantlocaties", {{"KlantID", 1},
                            {"Adres", a.straat},
                            {"Postcode", a.postcode},
                            {"Plaats", a.plaats},
                            {"LandID", a.land_id ? Json(*a.land_id) : Json(nullptr)},
                            {"IsHoofdLocatie", 1},
                            {"IsFactuurAdres", 1},
                            {"IsBezorgAdres", 1}});
    t.document(7, {{"LanguageID", taal}, {"CardStatus", 0}});
    t.regel(7, 1, {{"Omschrijving", "Stoel"}, {"Hoeveelheid", 2}, {"EenheidsPrijsExclBTW", 50}});
    t.totalen_opslaan(7);
    for (int i : {1, 2, 3}) t.rij("reportlanguage", {{"LanguageID", i}});
}

// Each writer gives the customer's address block as it writes it.
struct Schrijver {
    const char* naam;
    std::function<Regels(Documenten&)> blok;
};

Regels preview(Documenten& t) {
    // The form as the customer dialog sends it: the record and its unsaved locations.
    auto k = klantrij_lezen(t.db, 1);
    auto l = klant_locaties_lezen(t.db, 1);
    if (!k || !*k || !l) return {"geen klant"};
    Json form = **k;
    form["_locaties"] = Json::array();
    for (const auto& x : *l) form["_locaties"].push_back(klantlocatie_json(x));
    return klant_preview(t.db, form)["tav"].get<Regels>();
}

Regels document(Documenten& t) {
    auto d = document_gegevens(t.db, document_diensten(), 7, nullptr, Voorwaarden::weglaten);
    if (!d) return {d.error()};
    return d->gegevens["klant"]["adres"].get<Regels>();
}

Regels pakbon(Documenten& t) {
    auto a = pakbon_html(t.db, document_diensten(), {7}, Json::object());
    if (!a) return {a.error()};
    // The first block of the sheet (the delivery address): its caption, then its lines.
    const std::string h = (*a)["html"].get<std::string>();
    const auto p = h.find("<div class=\"adres\"><div class=\"bijschrift\">");
    if (p == std::string::npos) return {"geen blok"};
    return html_regels(h, h.substr(p, h.find("</div>", p + 20) + 6 - p), "<div class=\"regel\">");
}

Regels herinnering(Documenten& t) {
    auto b = herinnering_brief(t.db, document_diensten(), 7, 1);
    if (!b) return {b.error()};
    return html_regels((*b)["html"].get<std::string>(), "<div class=\"adres\">", "<div>");
}

const Schrijver SCHRIJVERS[] = {
    {"klantvoorbeeld", preview},
    {"document", document},
    {"pakbon", pakbon},
    {"herinneringsbrief", herinnering},
};

}  // namespace

TEST(AdresLand, TheCountryLineOfEveryWriter) {
    struct Geval {
        const char* bedrijf;
        std::optional<std::int64_t> bedrijf_id;
        Adres klant;
        const char* land;  // the last line, or nullptr: the block ends with postcode and town
    } gevallen[] = {
        {"België", 18, MUENCHEN, "DUITSLAND"},
        {"België", 18, ANTWERPEN, nullptr},
        {"België", 18, ZONDER, nullptr},
        {"Nederland", 146, ANTWERPEN, "BELGIË"},
        {"Nederland", 146, UTRECHT, nullptr},
        {"Nederland", 146, MUENCHEN, "DUITSLAND"},
        // A company that names its country only as text.
        {"België", std::nullopt, MUENCHEN, "DUITSLAND"},
        {"  belgië ", std::nullopt, ANTWERPEN, nullptr},
        // Without any country the business counts as Dutch.
        {"", std::nullopt, UTRECHT, nullptr},
        {"", std::nullopt, ANTWERPEN, "BELGIË"},
    };
    for (const auto& g : gevallen)
        for (std::int64_t taal : {1, 2, 3})
            for (const auto& s : SCHRIJVERS) {
                Documenten t;
                bedrijfsland(t, g.bedrijf, g.bedrijf_id);
                klant_en_factuur(t, g.klant, taal);
                const Regels blok = s.blok(t);
                const std::string waar = std::string(s.naam) + ", taal " + std::to_string(taal) + ", bedrijf " +
                                         g.bedrijf + ", klant in " + g.klant.plaats;
                ASSERT_GE(blok.size(), 3u) << waar;
                EXPECT_EQ(blok.front(), "Bakkerij") << waar;
                const std::string postregel = std::string(g.klant.postcode) + "  " + g.klant.plaats;
                if (g.land) {
                    EXPECT_EQ(blok.back(), g.land) << waar;
                    EXPECT_EQ(blok[blok.size() - 2], postregel) << waar;
                } else {
                    EXPECT_EQ(blok.back(), postregel) << waar;
                }
            }
}

// The country is written once, also where the layout prints it itself, and an own address text
// of the customer is printed as the customer wrote it.
TEST(AdresLand, LayoutWithCountryAndOwnTexts) {
    Documenten t;
    bedrijfsland(t, "België", 18);
    klant_en_factuur(t, MUENCHEN, 1);
    t.rij("autofillklanten", {{"KlantMemoTokenizerSettings", "0\n3\n4;16;16;5\n6\n\n\n\n\n\n\n\n\n\n\n\n\n0\n22\n"
                                                               "23;16;16;24\n25\n"}});
    EXPECT_EQ(document(t), (Regels{"Bakkerij", "Marienplatz 8", "80331  München", "Duitsland"}));
    EXPECT_EQ(pakbon(t), (Regels{"Bakkerij", "Marienplatz 8", "80331  München", "Duitsland"}));
    auto bezorg = klant_adresblok(t.db, 1);
    ASSERT_TRUE(bezorg) << bezorg.error();
    EXPECT_EQ((*bezorg)[0]["adres"], Json(Regels{"Bakkerij", "Marienplatz 8", "80331  München", "Duitsland"}));

    auto u = t.db.uitvoeren("UPDATE klanten SET AdresblokTAV = ?1 WHERE KlantID = 1",
                            "Bakkerij\nPostfach 12\nMünchen");
    ASSERT_TRUE(u) << u.error();
    EXPECT_EQ(document(t), (Regels{"Bakkerij", "Postfach 12", "München"}));
}

TEST(AdresLand, OwnCountryAndCountryLine) {
    Documenten t;
    EXPECT_EQ(eigen_land_lezen(t.db), "Nederland");
    bedrijfsland(t, "Belgie", 50);
    EXPECT_EQ(eigen_land_lezen(t.db), "Duitsland");  // the country row of LandID over the text
    bedrijfsland(t, " Belgie ", std::nullopt);
    EXPECT_EQ(eigen_land_lezen(t.db), "Belgie");
    ASSERT_TRUE(t.db.exec("DELETE FROM company"));
    EXPECT_EQ(eigen_land_lezen(t.db), "Nederland");

    EXPECT_EQ(landregel(" Oostenrijk "), "OOSTENRIJK");
    EXPECT_EQ(landregel("België"), "BELGIË");
    EXPECT_TRUE(buitenland("Duitsland", "België"));
    EXPECT_FALSE(buitenland("BELGIË", " België "));
    EXPECT_FALSE(buitenland("  ", "België"));
    Regels blok{"Bakkerij", "DUITSLAND"};
    landregel_toevoegen(blok, "Duitsland", "België");
    EXPECT_EQ(blok, (Regels{"Bakkerij", "DUITSLAND"}));
    blok = {"Bakkerij"};
    landregel_toevoegen(blok, "Duitsland", "Duitsland");
    EXPECT_EQ(blok, (Regels{"Bakkerij"}));
}
