/*
 * Saves, reads and refuses document layouts and logos against a test database, and compares both
 * the returned Json and the rows behind it. A logo is uploaded first and gets an id; a save then
 * places that id in the header or footer of a company, and the same save clears out logos that no
 * layout uses. Order therefore matters within a test: later checks build on the rows that earlier
 * saves left behind. Messages that depend on the language are asked for inside met_taal.
 */
#include "document/opmaak.h"

#include <gtest/gtest.h>

#include "kern/base64.h"
#include "kern/taal.h"
#include "testdb.h"

using namespace vz;
using vz::test::TestDb;

namespace {

// A success becomes a text starting with "GEEN FOUT: " and at most 200 characters of the answer,
// so a comparison with an expected message fails readably instead of asking a successful result
// for its error.
std::string fout_van(const Uitkomst<Json>& r) { return r ? "GEEN FOUT: " + r->dump().substr(0, 200) : r.error().tekst(); }

// The explicit length keeps the zero bytes: built from the bare literal, the string would end at
// the first one, after seven bytes.
const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;", 35);
// Only the signature and the start of the header chunk, padded with 40 zero bytes to 56. No
// picture can be decoded from it, so its acceptance rests on the leading bytes.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16) + std::string(40, '\0');

// Returns a value, so it cannot use ASSERT_TRUE, which needs a void function. A failed upload is
// recorded as a test failure and yields -1.
std::int64_t logo(TestDb& t, const std::string& bytes, const std::string& naam = "logo") {
    auto r = logo_toevoegen(t.db, naam, base64_coderen(bytes));
    EXPECT_TRUE(r) << r.error();
    return r ? (*r)["logoId"].get<std::int64_t>() : -1;
}

// Companies 1 and 2 exist and no others, so ids such as 77 and 99 stand for a missing company. The
// second one is needed to show a logo shared between layouts.
struct Bedrijven : TestDb {
    Bedrijven() {
        for (int c = 1; c <= 2; ++c) rij("company", {{"CompanyID", c}, {"CompanyName", "Bedrijf " + std::to_string(c)}});
    }
};

}  // namespace

TEST(Opmaak, StandaardZonderRij) {
    Bedrijven t;
    // Company 1 exists without a layout row, 99 does not exist at all. Reading gives the defaults
    // for both, whereas saving for an unknown company is refused.
    for (std::int64_t c : {1, 99}) {
        auto r = opmaak(t.db, c);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ((*r)["sjabloon"], "zev");
        EXPECT_EQ((*r)["kleur"], "#1f5ea8");
        EXPECT_EQ((*r)["logos"], Json::array());
        EXPECT_EQ((*r)["sjablonen"].size(), 6u);
    }
}

TEST(Opmaak, KleurEnSjabloonControle) {
    Bedrijven t;
    struct G {
        Json kleur;
        std::string verwacht;  // stored colour, or the message
    };
    const std::string nee = "De kleur moet een kleurcode zijn zoals #1f5ea8.";
    // Upper case is accepted and stored in lower case, but surrounding spaces are refused rather
    // than trimmed. The number 12 is not text and gives the default colour instead of the message.
    const G gevallen[] = {{"#1F5EA8", "#1f5ea8"}, {nullptr, "#1f5ea8"}, {"#00aaFF", "#00aaff"}, {"1f5ea8", nee},
                          {"#1f5ea", nee},        {"#1f5ea88", nee},    {"#1f5eg8", nee},       {" #1f5ea8", nee},
                          {"#1f5ea8 ", nee},      {12, "#1f5ea8"}};
    for (const auto& g : gevallen) {
        Json args = {{"companyId", 1}, {"sjabloon", "strak"}};
        // A null in the table leaves the key out of the request, so that case tests an absent
        // colour and not a JSON null.
        if (!g.kleur.is_null()) args["kleur"] = g.kleur;
        auto r = met_taal(NL, [&] { return opmaak_opslaan(t.db, args); });
        // The message also contains a colour code, but not at its start, so the first character is
        // enough to tell a stored colour from a refusal.
        if (g.verwacht.starts_with("#")) {
            ASSERT_TRUE(r) << g.kleur << ": " << r.error();
            EXPECT_EQ((*r)["kleur"], g.verwacht);
            EXPECT_EQ(t.tekst("SELECT Kleur FROM opmaak WHERE CompanyID = 1"), g.verwacht);
        } else {
            EXPECT_EQ(fout_van(r), g.verwacht) << g.kleur;
        }
    }
    // Template ids: an own id needs a row, anything else must be a built-in id exactly.
    for (std::string id : {"Klassiek", "eigen-5", ""})
        EXPECT_EQ(met_taal(NL, [&] { return fout_van(opmaak_opslaan(t.db, {{"companyId", 1}, {"sjabloon", id}})); }),
                  "Onbekend sjabloon: " + id);
    // The id must be a whole JSON number: a fraction and a numeric text are both treated as if the
    // key were absent.
    EXPECT_EQ(fout_van(opmaak_opslaan(t.db, {{"companyId", 1.5}})), "companyId ontbreekt");
    EXPECT_EQ(fout_van(opmaak_opslaan(t.db, {{"companyId", "1"}})), "companyId ontbreekt");
    // Without sjabloon and kleur both are written with their defaults.
    ASSERT_TRUE(opmaak_opslaan(t.db, {{"companyId", 1}}));
    // The last successful save in the loop above stored strak. Finding zev here shows that leaving
    // out sjabloon resets it to the default and does not keep the earlier choice.
    EXPECT_EQ(t.tekst("SELECT Sjabloon || Kleur FROM opmaak WHERE CompanyID = 1"), "zev#1f5ea8");
    // A company or logo that does not exist is refused with the arm's own text, not SQLite's,
    // and nothing is written.
    struct Weg {
        Json args;
        Taal taal;
        std::string tekst;
    };
    const Weg wegen[] = {
        {{{"companyId", 77}}, NL, "Dit bedrijf bestaat niet meer."},
        {{{"companyId", 77}}, DE, "Diese Firma existiert nicht mehr."},
        {{{"companyId", 1}, {"logos", Json::parse(R"([{"plek": "kop", "logoId": 9999}])")}}, NL, "Dit logo bestaat niet meer."},
        {{{"companyId", 1}, {"logos", Json::parse(R"([{"plek": "voet", "logoId": 9999}])")}}, EN, "This logo no longer exists."},
    };
    for (const auto& w : wegen) {
        EXPECT_EQ(met_taal(w.taal, [&] { return fout_van(opmaak_opslaan(t.db, w.args)); }), w.tekst) << w.args;
    }
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM opmaak WHERE CompanyID = 77"), "0");
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM opmaaklogo WHERE LogoID = 9999"), "0");
}

TEST(Opmaak, LogoRijenPlekVolgordeHoogte) {
    Bedrijven t;
    auto a = logo(t, kPng, "a.png"), b = logo(t, kGif, "b.gif"), c = logo(t, kPng, "c.png");
    // Only the exact text "voet" means the footer: "Voet" and a missing plek go to the header.
    // Heights are held between 5 and 60, so 3 becomes 5 and 100 becomes 60, and a missing height
    // becomes 20. Volgorde counts from 1 per place in the order given, which makes the header b,
    // c, a and the footer a, b.
    Json logos = Json::array({{{"logoId", a}, {"plek", "voet"}, {"hoogte", 3}},
                              {{"logoId", b}, {"plek", "Voet"}, {"hoogte", 100}},
                              {{"logoId", c}, {"hoogte", 12.5}},
                              {{"logoId", a}, {"plek", "kop"}, {"hoogte", "20"}},
                              {{"logoId", b}, {"plek", "voet"}}});
    auto r = opmaak_opslaan(t.db, {{"companyId", 1}, {"sjabloon", "blok"}, {"logos", logos}});
    ASSERT_TRUE(r) << r.error();
    // The inner SELECT sorts the rows before they are joined, so the expected text does not depend
    // on the order of insertion.
    EXPECT_EQ(t.tekst("SELECT group_concat(Plek || Volgorde || ':' || LogoID || ':' || Hoogte, ' ') FROM "
                      "(SELECT * FROM opmaaklogo ORDER BY Plek, Volgorde)"),
              "kop1:" + std::to_string(b) + ":60.0 kop2:" + std::to_string(c) + ":12.5 kop3:" + std::to_string(a) +
                  ":20.0 voet1:" + std::to_string(a) + ":5.0 voet2:" + std::to_string(b) + ":20.0");
    // The answer lists the header logos first, with their data URIs.
    const Json& l = (*r)["logos"];
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0]["plek"], "kop");
    // b was second in the request but is the first header logo, so it leads the answer although a
    // footer logo was listed before it.
    EXPECT_EQ(l[0]["naam"], "b.gif");
    EXPECT_EQ(l[0]["src"], "data:image/gif;base64," + base64_coderen(kGif));
    EXPECT_EQ(l[4]["plek"], "voet");

    // An element without logoId ends the save and leaves the earlier layout untouched.
    auto fout = opmaak_opslaan(t.db, {{"companyId", 1}, {"sjabloon", "compact"}, {"kleur", "#000000"},
                                      {"logos", Json::array({{{"logoId", a}}, {{"plek", "kop"}}})}});
    EXPECT_EQ(fout_van(fout), "logoId ontbreekt");
    // The refused request had a valid first element and a new template and colour. A partial write
    // would show here as compact#000000.
    EXPECT_EQ(t.tekst("SELECT Sjabloon || Kleur FROM opmaak WHERE CompanyID = 1"), "blok#1f5ea8");
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM opmaaklogo"), "5");
    // A logo that does not exist: the save fails with the logo's own text.
    auto weg = met_taal(NL, [&] {
        return opmaak_opslaan(t.db, {{"companyId", 1}, {"logos", Json::array({{{"logoId", 12345}}})}});
    });
    EXPECT_EQ(fout_van(weg), "Dit logo bestaat niet meer.");
    // Company 1 keeps its five rows: a failed replacement must not cost it the logos it already
    // had.
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM opmaaklogo"), "5");

    // A missing logos key leaves the rows; an empty array removes them and every unused logo.
    ASSERT_TRUE(opmaak_opslaan(t.db, {{"companyId", 1}, {"sjabloon", "strak"}}));
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM opmaaklogo"), "5");
    auto d = logo(t, kPng, "los.png");  // uploaded, not yet used
    ASSERT_TRUE(opmaak_opslaan(t.db, {{"companyId", 2}, {"logos", Json::array({{{"logoId", c}}})}}));
    // Saving company 2 removed the loose upload, although company 1 was the last to be saved
    // before it. Logos belong to no company, so an upload has to be placed before another save
    // with a logos key comes along.
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM logo WHERE LogoID = " + std::to_string(d)), "0");
    ASSERT_TRUE(opmaak_opslaan(t.db, {{"companyId", 1}, {"logos", Json::array()}}));
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM opmaaklogo WHERE CompanyID = 1"), "0");
    // Company 1 also used c and has now let go of it; the row of company 2 alone keeps it, while a
    // and b are gone.
    EXPECT_EQ(t.tekst("SELECT group_concat(LogoID) FROM logo"), std::to_string(c));  // still used by company 2
}

TEST(Opmaak, LogoToevoegen) {
    TestDb t;
    // Stray bytes before a GIF signature are dropped.
    auto r = logo_toevoegen(t.db, "", base64_coderen(std::string(10, 'x') + kGif));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["naam"], "");
    EXPECT_EQ((*r)["src"], "data:image/gif;base64," + base64_coderen(kGif));
    // The length in the database equals that of the bare GIF, so the ten stray bytes are gone from
    // storage as well as from the data URI.
    EXPECT_EQ(t.tekst("SELECT Mime || ':' || length(Data) FROM logo"), "image/gif:" + std::to_string(kGif.size()));
    // Surrounding white space of the Base64 text is allowed.
    EXPECT_TRUE(logo_toevoegen(t.db, " naam ", "\n " + base64_coderen(kPng) + " \n"));
    // The name is stored as given, spaces included, although the white space around the Base64
    // text is ignored.
    EXPECT_EQ(t.tekst("SELECT Naam FROM logo WHERE Mime = 'image/png'"), " naam ");

    // With 600 spaces in front the tag is no longer recognised. The last case below does pass,
    // with its tag in capitals after an XML declaration, so the tag may come later than the first
    // byte but not this far in.
    std::string svg_laat = std::string(600, ' ') + "<svg xmlns='http://www.w3.org/2000/svg'/>";
    struct G {
        std::string bytes;
        std::string verwacht;
    };
    // The first case starts as a PNG and counts 56 + 5 * 1024 * 1024 = 5242936 bytes, so its size
    // is the only reason to refuse it.
    const G gevallen[] = {
        {kPng + std::string(5 * 1024 * 1024, '\0'),
         "Dit logo is groter dan 4 MB; kies een kleinere afbeelding (een logo van 100 tot 300 kB is ruim genoeg)."},
        {"%PDF-1.7\n1 0 obj", "Dit bestand is geen afbeelding (PNG, JPEG, GIF, SVG, WebP of BMP)."},
        {svg_laat, "Dit bestand is geen afbeelding (PNG, JPEG, GIF, SVG, WebP of BMP)."},
        {"<?xml version='1.0'?><SVG viewBox='0 0 1 1'/>", ""},
    };
    for (const auto& g : gevallen) {
        auto u = met_taal(NL, [&] { return logo_toevoegen(t.db, "x", base64_coderen(g.bytes)); });
        if (g.verwacht.empty()) {
            ASSERT_TRUE(u) << u.error();
            EXPECT_TRUE((*u)["src"].get<std::string>().starts_with("data:image/svg+xml;base64,"));
        } else {
            EXPECT_EQ(fout_van(u), g.verwacht);
        }
    }
    // Text that is not proper Base64 fails before its content is looked at. Only the prefix is
    // compared, not the wording after it.
    EXPECT_TRUE(fout_van(logo_toevoegen(t.db, "x", "R0lG OD")).starts_with("Logo: "));
    EXPECT_EQ(met_taal(EN, [&] { return fout_van(logo_toevoegen(t.db, "x", base64_coderen("hallo"))); }),
              "This file is not an image (PNG, JPEG, GIF, SVG, WebP or BMP).");
}

TEST(Opmaak, LogoGegevens) {
    TestDb t;
    auto id = logo(t, kPng, "kop.png");
    auto g = logo_gegevens(t.db, {{"logoId", id}, {"plek", "zijkant"}, {"hoogte", 70}});
    ASSERT_TRUE(g);
    EXPECT_EQ((*g)["plek"], "zijkant");  // kept: it reaches neither header nor footer
    // The same upper limit as in a save: 70 comes back as 60.
    EXPECT_EQ((*g)["hoogte"], 60.0);
    EXPECT_EQ((*g)["naam"], "kop.png");
    EXPECT_EQ((*g)["src"], "data:image/png;base64," + base64_coderen(kPng));
    auto s = logo_gegevens(t.db, {{"logoId", id}});
    EXPECT_EQ((*s)["plek"], "kop");
    EXPECT_EQ((*s)["hoogte"], 20.0);
    // The id must be a whole number here too: the id of an existing logo is refused when written
    // as text.
    EXPECT_FALSE(logo_gegevens(t.db, {{"logoId", std::to_string(id)}}));
    EXPECT_FALSE(logo_gegevens(t.db, {{"logoId", id + 100}}));
    EXPECT_FALSE(logo_gegevens(t.db, {{"logoId", 1.5}}));
}
