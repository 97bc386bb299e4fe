// Series output, the data side: file names by pattern, unique names, storing and reading the
// pattern, the search with its filters and orders, and the names of a series, over a real
// new database.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "document/reeks.h"
#include "documentdata.h"
#include "kern/jsontekst.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "schemavrij.h"

namespace vz::test {
namespace {

ReeksDocument zezudo() {
    ReeksDocument d;
    d.cards_handle = 1;
    d.nummer = "2025-0042";
    d.card_id = 42;
    d.soort = "factuur";
    d.bedrijfsnaam = "Zezudo BV";
    d.volledige_naam = "Jan de Vries";
    d.bedrijf = "Houtwerk";
    return d;
}

TEST(ReeksBestandsnaam, Patronen) {
    taal_byte() = NL;
    ReeksDocument naamloos = zezudo();
    naamloos.bedrijfsnaam = naamloos.volledige_naam = "";
    ReeksDocument schuin = zezudo();
    schuin.bedrijfsnaam = "  Zezudo/De   Vries ";
    ReeksDocument duits = zezudo();
    duits.taal = DE;
    ReeksDocument lang = zezudo();
    lang.bedrijfsnaam = std::string(200, 'x');
    auto met_naam = [](std::string naam) {
        ReeksDocument d = zezudo();
        d.bedrijfsnaam = std::move(naam);
        return d;
    };
    ReeksDocument alleen_volledig = zezudo();
    alleen_volledig.bedrijfsnaam = " ";
    const std::tuple<std::string, ReeksDocument, std::string> gevallen[] = {
        {"2;1;0", zezudo(), "Factuur Zezudo BV 2025-0042.pdf"},
        {"0;5;1;6", zezudo(), "2025-0042 (Zezudo BV).pdf"},
        {"0;5;1;6", naamloos, "2025-0042.pdf"},
        {"7;0", zezudo(), "2025-0042.pdf"},
        {"1", schuin, "Zezudo-De Vries.pdf"},
        {"2;1", duits, "Rechnung Zezudo BV.pdf"},
        {"1", alleen_volledig, "Jan de Vries.pdf"},
        {"5;6", zezudo(), "Factuur 2025-0042.pdf"},
        {"5;0;6;7;4;3", zezudo(), "(2025-0042) - Houtwerk Jan de Vries.pdf"},
        {" +2 ; 9 ;01", zezudo(), "Factuur Zezudo BV.pdf"},
        {"1", lang, std::string(150, 'x') + ".pdf"},
        {"1", met_naam("Zezudo BV "), "Zezudo BV.pdf"},
        {"1", met_naam("A\tB  C"), "A-B C.pdf"},
        {"1", met_naam("Maître: Café*"), "Maître- Café.pdf"},
        {"1;0", met_naam("-Zezudo-"), "Zezudo- 2025-0042.pdf"},
        {"0;1", met_naam("x" + std::string(160, 'y')), "2025-0042 x" + std::string(139, 'y') + ".pdf"},
        {"1", met_naam(std::string("a\x7f") + "b"), "a-b.pdf"},
        {"5;1;6", met_naam(" ( ) "), "(()).pdf"},
        {"1;6", met_naam("Zezudo ("), "Zezudo.pdf"},
        {"1", met_naam("Zezudo \xff BV"), "Zezudo \xef\xbf\xbd BV.pdf"},
    };
    for (const auto& [patroon, doc, verwacht] : gevallen) EXPECT_EQ(reeks_bestandsnaam(patroon, doc), verwacht) << patroon;
}

TEST(ReeksBestandsnaam, UniekZonderOpHoofdlettersTeLetten) {
    std::unordered_set<std::string> gebruikt;
    EXPECT_EQ(unieke_bestandsnaam("Factuur Zezudo BV.pdf", gebruikt), "Factuur Zezudo BV.pdf");
    EXPECT_EQ(unieke_bestandsnaam("Factuur Zezudo BV.pdf", gebruikt), "Factuur Zezudo BV (2).pdf");
    EXPECT_EQ(unieke_bestandsnaam("Factuur Zezudo BV.pdf", gebruikt), "Factuur Zezudo BV (3).pdf");
    // A case-insensitive folder would let these overwrite each other.
    EXPECT_EQ(unieke_bestandsnaam("ACME.pdf", gebruikt), "ACME.pdf");
    EXPECT_EQ(unieke_bestandsnaam("Acme.pdf", gebruikt), "Acme (2).pdf");
    EXPECT_EQ(unieke_bestandsnaam("ÉTÉ.pdf", gebruikt), "ÉTÉ.pdf");
    EXPECT_EQ(unieke_bestandsnaam("été.pdf", gebruikt), "été (2).pdf");
    // Only a lower-case ".pdf" is taken off for the stem.
    EXPECT_EQ(unieke_bestandsnaam("x.PDF", gebruikt), "x.PDF");
    EXPECT_EQ(unieke_bestandsnaam("x.PDF", gebruikt), "x.PDF (2).pdf");
}

TEST(ReeksPatroon, Geldig) {
    const std::pair<std::string, bool> gevallen[] = {
        {"2;1;0", true},  {"+2;01", true}, {" 2 ; 1 ", true}, {"7", true},           {"2;;1", false},
        {"8", false},     {"", false},     {"   ", false},      {";2", false},        {"2;", false},
        {"-1", false},    {"2;a", false},  {"++2", false},     {"2 1", false},
    };
    for (const auto& [p, goed] : gevallen) EXPECT_EQ(patroon_geldig(p), goed) << p;
    // 80 bytes is the limit, 81 is over it.
    std::string tachtig = "1";
    for (int i = 0; i < 39; ++i) tachtig += ";1";
    ASSERT_EQ(tachtig.size(), 79u);
    EXPECT_TRUE(patroon_geldig(tachtig + " "));
    EXPECT_FALSE(patroon_geldig(tachtig + "  "));
}

TEST(ReeksPatroon, OpslaanEnLezen) {
    taal_byte() = NL;
    TestDb t;
    // A new database reads the default pattern from its settings row.
    EXPECT_EQ(reeks_patroon_lezen(t.db), "2;1;0");
    // Without a settings row (an older file) nothing is stored, and the answer is the same.
    ASSERT_TRUE(t.db.exec("DELETE FROM config"));
    auto a0 = reeks_patroon_opslaan(t.db, Json{{"patroon", "0"}});
    ASSERT_TRUE(a0) << a0.error();
    EXPECT_EQ(*a0, Json({{"patroon", "0"}}));
    EXPECT_EQ(reeks_patroon_lezen(t.db), "2;1;0");
    t.rij("config", {{"FileNameBuilderFormatPDF", "2;1;0"}});
    const std::string melding = "Kies minstens één onderdeel voor de bestandsnaam.";
    auto a = reeks_patroon_opslaan(t.db, Json{{"patroon", " 2;1 "}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, Json({{"patroon", "2;1"}}));
    EXPECT_EQ(reeks_patroon_lezen(t.db), "2;1");
    std::string lang = "1";
    while (lang.size() < 81) lang += ";1";
    for (const Json& fout_patroon : {Json("2;;1"), Json("8"), Json(""), Json(lang), Json(5), Json(nullptr)}) {
        auto r = reeks_patroon_opslaan(t.db, Json{{"patroon", fout_patroon}});
        ASSERT_FALSE(r) << fout_patroon;
        EXPECT_EQ(r.error(), melding);
        EXPECT_EQ(reeks_patroon_lezen(t.db), "2;1");
    }
    a = reeks_patroon_opslaan(t.db, Json{{"patroon", "+2;01"}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(reeks_patroon_lezen(t.db), "+2;01");
    // Changed outside the program into something invalid: the default is used.
    ASSERT_TRUE(t.db.exec("UPDATE config SET FileNameBuilderFormatPDF = '2;;9'"));
    EXPECT_EQ(reeks_patroon_lezen(t.db), "2;1;0");
    taal_byte() = EN;
    auto r = reeks_patroon_opslaan(t.db, Json{{"patroon", "9"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Choose at least one part for the file name.");
    taal_byte() = NL;
}

// Documents of several kinds for the search.
struct Zoekdata : Documenten {
    Zoekdata() {
        rij("klanten", {{"KlantID", 2}, {"Bedrijfsnaam", "Zezudo BV"}, {"VolledigeNaam", "Jan"}});
        rij("klanten", {{"KlantID", 3}, {"Bedrijfsnaam", " "}, {"VolledigeNaam", "Aafke"}});
        auto doc = [&](std::int64_t h, std::int64_t card_id, std::string nummer, Json extra) {
            Json kop{{"CardID", card_id}, {"FullCardID", nummer}, {"TotaalBedragInclBTW", 100.0}};
            for (auto& [k, v] : extra.items()) kop[k] = v;
            document(h, kop);
        };
        doc(7, 7, "2025-7", {{"KlantID", 2}, {"CardDatum", "2025-02-01"}, {"VervalDatum", "2099-01-01"}});
        doc(12, 12, "2025-12", {{"KlantID", 2}, {"CardDatum", "2025-01-15"}, {"VervalDatum", "2025-01-20"}});
        doc(99, 99, "F2025-99", {{"KlantID", 3}, {"CardDatum", "2024-12-31"}});
        doc(100, 100, "F2025-100", {{"CardDatum", "2025-03-10"}});
        doc(20, 3, "O-3", {{"CardType", 1}});                          // quote
        doc(21, 4, "B-4", {{"CardType", 4}});                          // order confirmation
        doc(22, 22, "", {{"CardStatus", 4}, {"TotaalBedragInclBTW", -50.0}});  // no original: an invoice
        doc(23, 6, "C-6", {{"CardStatus", 4}, {"TotaalBedragInclBTW", -50.0}, {"CardsHandleToOrigineel", 7}});
        doc(24, 8, "D-8", {{"CardStatus", 8}});                        // draft: never
        doc(25, 9, "S-9", {{"CardStatus", 5}});                        // scheduled: never
        doc(26, 10, "M-10", {});
        rij("cardsindemaak", {{"CardsHandle", 26}, {"Sessie", "s2"}, {"Begonnen", "2025-03-01"}});
        rij("config", {{"FileNameBuilderFormatPDF", "2;1;0"}});                   // being made: never
        betaling(12, 40.0);
        betaling(100, 100.0);
        zet("UPDATE cards SET LanguageID = 3 WHERE CardsHandle = 100");
    }
    // The numbers of the search's rows; the opdracht's written answer is checked to be the
    // text of the same tree on the way.
    std::vector<std::string> nummers(const Json& args) {
        auto a = reeks_zoek(db, args);
        EXPECT_TRUE(a) << a.error();
        auto geschreven = reeks_zoek_geschreven(db, args);
        EXPECT_TRUE(geschreven) << geschreven.error();
        if (a && geschreven) {
            EXPECT_EQ(json_schrijven(*geschreven), a->dump(-1, ' ', false, Json::error_handler_t::replace)) << args;
        }
        std::vector<std::string> uit;
        if (a)
            for (const auto& r : (*a)["documenten"]) uit.push_back(r["nummer"]);
        return uit;
    }
};

using Lijst = std::vector<std::string>;

TEST(ReeksZoek, Filters) {
    taal_byte() = NL;
    Zoekdata z;
    const Lijst alle{"22", "2025-7", "2025-12", "F2025-99", "F2025-100", "C-6", "B-4", "O-3"};
    const std::pair<Json, Lijst> gevallen[] = {
        {Json::object(), alle},
        // a date of 8 characters is no date
        {{{"van", "2025-1-1"}}, alle},
        {{{"van", "2025-01-01"}, {"tot", "2025-02-01"}, {"soorten", {"factuur"}}}, {"2025-7", "2025-12"}},
        // the bounds of a period hold, whatever order the documents' handles have
        {{{"van", "2024-12-31"}, {"tot", "2024-12-31"}}, {"F2025-99"}},
        {{{"van", "2025-02-01"}, {"tot", "2025-03-10"}, {"soorten", {"factuur"}}}, {"22", "2025-7", "F2025-100"}},
        {{{"van", "2025-01-15"}, {"tot", "2025-01-31"}, {"klantId", 2}}, {"2025-12"}},
        {{{"van", "2025-01-16"}, {"tot", "2025-01-31"}}, {}},
        {{{"van", "2030-01-01"}}, {}},
        {{{"tot", "2025-01-15"}}, {"2025-12", "F2025-99"}},
        {{{"nummerVan", "100"}, {"soorten", {"factuur"}}}, {"F2025-100"}},
        {{{"nummerVan", "12"}, {"nummerTot", "099"}, {"soorten", {"factuur"}}}, {"22", "2025-12", "F2025-99"}},
        {{{"status", "open"}, {"soorten", {"offerte"}}}, {}},
        {{{"status", " open "}}, {"2025-7", "2025-12", "F2025-99"}},
        {{{"status", "vervallen"}}, {"2025-12", "F2025-99"}},
        {{{"status", "betaald"}}, {"F2025-100"}},
        {{{"status", "alles"}, {"soorten", {"order", "offerte"}}}, {"B-4", "O-3"}},
        {{{"klantId", 2}}, {"2025-7", "2025-12"}},
        {{{"klantId", "2"}, {"soorten", {"credit", 5}}}, {"C-6"}},
        {{{"soorten", {"credit"}}}, {"C-6"}},
        {{{"soorten", {"onbekend"}}}, {}},
        // a chosen list of documents is read whatever kinds are named beside it
        {{{"cardsHandles", {12, 7}}, {"soorten", {"offerte"}}}, {"2025-12", "2025-7"}},
        {{{"bedrijfId", 2}}, {}},
        {{{"cardsHandles", Json::array()}}, {}},
        {{{"cardsHandles", {12, 7, "x", 24}}}, {"2025-12", "2025-7"}},
        {{{"cardsHandles", {12, 7}}, {"sortering", "nummer"}}, {"2025-7", "2025-12"}},
        {{{"cardsHandles", {12, 7, 12}}, {"klantId", 3}, {"van", "2030-01-01"}}, {"2025-12", "2025-7"}},
        {{{"sortering", "datum"}, {"soorten", {"factuur"}}}, {"F2025-99", "2025-12", "2025-7", "22", "F2025-100"}},
        // a blank company name sorts under the full name (Aafke)
        {{{"sortering", "klant"}, {"soorten", {"factuur", "credit"}}}, {"F2025-99", "22", "C-6", "F2025-100", "2025-12", "2025-7"}},
    };
    for (const auto& [args, verwacht] : gevallen) EXPECT_EQ(z.nummers(args), verwacht) << args;
    // A bound that is not only digits compares the shown numbers naturally: F2025-99 is
    // below F2025-100, though its CardID is not.
    auto boven = z.nummers({{"nummerVan", "F2025-100"}});
    EXPECT_NE(std::find(boven.begin(), boven.end(), "F2025-100"), boven.end());
    EXPECT_EQ(std::find(boven.begin(), boven.end(), "F2025-99"), boven.end());
    auto onder = z.nummers({{"nummerTot", "F2025-99"}});
    EXPECT_NE(std::find(onder.begin(), onder.end(), "F2025-99"), onder.end());
    EXPECT_EQ(std::find(onder.begin(), onder.end(), "F2025-100"), onder.end());
}

// The invoice state is read through the file's view rewritten to the search's documents; a
// view of another form is read as it stands. Both give the same rows with the same state:
// part payments, a paid invoice, a credit note, an invoice being made, and a period.
TEST(ReeksZoek, StandAlsVanDeViewZelf) {
    taal_byte() = NL;
    Zoekdata z;
    z.document(30, {{"KlantID", 2}, {"CardDatum", "2025-02-03"}, {"TotaalBedragInclBTW", 0.00999}});
    z.document(31, {{"KlantID", 3}, {"CardDatum", "2025-02-04"}, {"TotaalBedragInclBTW", 10.0}});
    z.betaling(31, 9.995);
    const Json gevallen[] = {
        Json::object(),
        {{"van", "2025-01-01"}, {"tot", "2025-02-28"}},
        {{"status", "open"}},
        {{"status", "betaald"}, {"sortering", "datum"}},
        {{"klantId", 2}, {"soorten", {"factuur", "credit"}}},
        {{"cardsHandles", {31, 12, 23, 30}}},
    };
    std::vector<std::string> herschreven;
    for (const auto& args : gevallen) {
        auto a = reeks_zoek(z.db, args);
        ASSERT_TRUE(a) << a.error();
        herschreven.push_back(a->dump());
    }
    // The same view with one blank more: no longer the form that is rewritten.
    std::string sql;
    {
        auto v = z.db.prepare("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = 'factuurstand'");
        ASSERT_TRUE(v && *v->stap());
        sql = v->tekst(0);
    }
    const std::string groep = "GROUP BY c.KlantID, c.CardsHandle\n";
    ASSERT_NE(sql.find(groep), std::string::npos);
    sql.replace(sql.find(groep), groep.size(), "GROUP BY c.KlantID, c.CardsHandle \n");
    {
        SchemaVrij vrij(z.db);
        ASSERT_TRUE(z.db.exec("DROP VIEW factuurstand"));
        ASSERT_TRUE(z.db.exec(sql));
    }
    for (std::size_t i = 0; i < std::size(gevallen); ++i) {
        auto a = reeks_zoek(z.db, gevallen[i]);
        ASSERT_TRUE(a) << a.error();
        EXPECT_EQ(a->dump(), herschreven[i]) << gevallen[i];
    }
    // The cases hold what they are there for.
    const Json alle = Json::parse(herschreven[0])["documenten"];
    auto rij = [&](const std::string& nummer) {
        for (const auto& r : alle)
            if (r["nummer"] == nummer) return r;
        return Json();
    };
    EXPECT_EQ(rij("2025-12")["status"], 9);
    EXPECT_EQ(rij("2025-12")["openstaand"], 60.0);
    EXPECT_EQ(rij("2025-30")["openstaand"], 0.01);
    EXPECT_EQ(rij("2025-31")["status"], 1);
    EXPECT_EQ(rij("C-6")["soort"], "credit");
    EXPECT_TRUE(rij("M-10").is_null());
}

// A bare date is taken as it is stored; every other stored form of a date reads as SQLite's
// date() writes it: other forms of a time, day numbers, dates that are no day of the calendar,
// as a file written past the schema's checks may hold them.
TEST(ReeksZoek, DatumsZoalsDateZeSchrijft) {
    taal_byte() = NL;
    Zoekdata z;
    z.rij("klanten", {{"KlantID", 6}, {"Bedrijfsnaam", "Data"}});
    ASSERT_TRUE(z.db.exec("PRAGMA ignore_check_constraints = ON"));
    const Json datums[] = {"2024-02-29", "2023-02-29", "1900-02-29", "2000-02-29", "2024-04-31", "2024-13-01",
                           "2024-00-10", "2024-12-00", "2024-1-5",   " 2024-01-05", "2024-01-05 10:00:00",
                           "2024-01-05T10:00", "0000-01-01", "9999-12-31", "",   "abc",        "2024-01-0x",
                           2460000.5,    2460000,      nullptr};
    std::int64_t h = 500;
    for (const auto& d : datums)
        z.document(h++, {{"KlantID", 6}, {"CardDatum", d.is_null() ? Json("2024-01-01") : d}, {"VervalDatum", d}});
    ASSERT_TRUE(z.db.exec("PRAGMA ignore_check_constraints = OFF"));
    for (const auto& args : {Json{{"klantId", 6}}, Json{{"klantId", 6}, {"sortering", "datum"}}}) {
        auto boom = reeks_zoek(z.db, args);
        auto geschreven = reeks_zoek_geschreven(z.db, args);
        ASSERT_TRUE(boom && geschreven) << args;
        EXPECT_EQ(json_schrijven(*geschreven), boom->dump()) << args;
        const auto& rijen = (*boom)["documenten"];
        ASSERT_EQ(rijen.size(), std::size(datums));
        for (const auto& r : rijen) {
            auto s = z.db.prepare(
                "SELECT IFNULL(date(CardDatum), ''), IFNULL(date(VervalDatum), '') FROM cards WHERE CardsHandle = ?1");
            ASSERT_TRUE(s);
            s->bind(1, r["cardsHandle"].get<std::int64_t>());
            ASSERT_TRUE(*s->stap());
            EXPECT_EQ(r["datum"], s->tekst(0)) << r;
            EXPECT_EQ(r["vervaldatum"], s->tekst(1)) << r;
        }
    }
    // A period holds the documents whose date() lies in it, with one bound or both; a date
    // that date() cannot read lies in no period. (Each period holds the first and the last
    // of these documents, so that all of them are candidates.)
    const std::pair<Json, Json> perioden[] = {
        {"2024-01-01", nullptr}, {nullptr, "2024-02-29"}, {"2024-01-01", "2024-03-01"}, {"2024-01-05", "2024-02-29"}};
    for (const auto& [van, tot] : perioden) {
        Json args{{"klantId", 6}};
        if (!van.is_null()) args["van"] = van;
        if (!tot.is_null()) args["tot"] = tot;
        auto s = z.db.prepare(
            "SELECT CardsHandle FROM cards WHERE KlantID = 6 AND (?1 IS NULL OR date(CardDatum) >= ?1) AND "
            "(?2 IS NULL OR date(CardDatum) <= ?2) ORDER BY CardsHandle");
        ASSERT_TRUE(s);
        s->bind(1, van.is_null() ? std::optional<std::string>() : std::optional<std::string>(van.get<std::string>()))
            .bind(2, tot.is_null() ? std::optional<std::string>() : std::optional<std::string>(tot.get<std::string>()));
        std::vector<std::int64_t> verwacht, gevonden;
        while (*s->stap()) verwacht.push_back(s->geheel(0));
        auto a = reeks_zoek_geschreven(z.db, args);
        ASSERT_TRUE(a) << a.error();
        const Json antwoord = Json::parse(json_schrijven(*a));
        for (const auto& r : antwoord["documenten"]) gevonden.push_back(r["cardsHandle"]);
        std::sort(gevonden.begin(), gevonden.end());
        EXPECT_EQ(gevonden, verwacht) << args;
        EXPECT_GT(verwacht.size(), 2u) << args;
        EXPECT_LT(verwacht.size(), std::size(datums) - 2) << args;
    }
}

TEST(ReeksZoek, RijenPatroonEnBedrijven) {
    taal_byte() = EN;
    Zoekdata z;
    ASSERT_TRUE(z.db.exec("UPDATE config SET FileNameBuilderFormatPDF = '2;1'"));
    auto a = reeks_zoek(z.db, Json{{"cardsHandles", {7, 12, 22, 23, 100}}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["patroon"], "2;1");
    EXPECT_EQ((*a)["standaardPatroon"], "2;1;0");
    EXPECT_EQ((*a)["bedrijven"], Json::parse(R"([{"id":1,"naam":"Houtwerk Van Dijk B.V."}])"));
    const auto& r = (*a)["documenten"];
    ASSERT_EQ(r.size(), 5u);
    // Kind words of the file name follow the document; soortTekst the request.
    EXPECT_EQ(r[0]["bestand"], "Factuur Zezudo BV.pdf");
    EXPECT_EQ(r[1]["bestand"], "Factuur Zezudo BV (2).pdf");
    EXPECT_EQ(r[0]["soortTekst"], "Invoice");
    EXPECT_EQ(r[2]["soort"], "factuur");
    EXPECT_EQ(r[2]["nummer"], "22");
    EXPECT_EQ(r[3]["soort"], "credit");
    EXPECT_EQ(r[3]["soortTekst"], "Credit note");
    EXPECT_EQ(r[4]["bestand"], "Rechnung Bakkerij.pdf");
    EXPECT_EQ(r[1]["openstaand"], 60.0);
    EXPECT_EQ(r[1]["vervaldatum"], "2025-01-20");
    EXPECT_EQ(r[1]["klant"], "Zezudo BV");
    EXPECT_EQ(r[1]["bedrijfId"], 1);
    EXPECT_EQ(r[1]["bedrijf"], "Houtwerk Van Dijk B.V.");
    EXPECT_EQ(r[4]["status"], 1);
    EXPECT_FALSE(r[4]["statusTekst"].get<std::string>().empty());
    taal_byte() = NL;
}

// The opdracht's written answer is the text of reeks_zoek's tree, byte for byte, for every
// kind of value a row can hold: texts that need escapes or are no UTF-8, NULLs, large and
// negative numbers, reals, and an empty list.
TEST(ReeksZoek, GeschrevenAntwoordIsDeTekstVanDeBoom) {
    taal_byte() = DE;
    Zoekdata z;
    z.rij("klanten", {{"KlantID", 4}, {"Bedrijfsnaam", "x"}, {"VolledigeNaam", "y"}});
    z.document(4000000000, {{"KlantID", 4}, {"CardID", 3000000000}, {"FullCardID", "Z-\"1\"\\2"},
                            {"CardDatum", "2025-05-05"}, {"CompanyID", nullptr},
                            {"TotaalBedragExclBTW", -123456789.125}, {"TotaalBedragInclBTW", 0.1 + 0.2}});
    z.document(31, {{"KlantID", 4}, {"CardDatum", "2025-05-06"}, {"TotaalBedragInclBTW", 1e21},
                    {"TotaalBedragExclBTW", -0.0}});
    z.betaling(31, 1e-7);
    z.zet("UPDATE klanten SET Bedrijfsnaam = 'Müller & Söhne \"Ü\" — 東京 😀' || char(1) || char(9) || char(10) || "
          "char(31) || char(127) || '\\', VolledigeNaam = CAST(X'436166E920C328' AS TEXT) WHERE KlantID = 4");
    z.zet("UPDATE cards SET VervalDatum = NULL WHERE CardsHandle = 31");
    z.zet("UPDATE company SET CompanyName = 'Bäckerei ' || char(8) || CAST(X'FF' AS TEXT) WHERE CompanyID = 1");
    // Numbers that compare alike, their CardIDs against the order of their handles: the
    // earlier handle stays first.
    z.rij("klanten", {{"KlantID", 5}, {"Bedrijfsnaam", "Gelijk"}});
    z.document(40, {{"KlantID", 5}, {"CardID", 41}, {"FullCardID", "Q-05"}});
    z.document(41, {{"KlantID", 5}, {"CardID", 40}, {"FullCardID", "q-5"}});
    z.document(42, {{"KlantID", 5}, {"CardID", 39}, {"FullCardID", "Q-6"}, {"CardDatum", "2025-01-01"}});
    const Json gevallen[] = {
        Json::object(),
        {{"klantId", 5}},
        {{"klantId", 5}, {"sortering", "datum"}},
        {{"klantId", 5}, {"sortering", "klant"}, {"status", "open"}},
        {{"soorten", {"factuur", "credit"}}, {"sortering", "klant"}},
        {{"cardsHandles", {4000000000, 31, 7, 31}}},
        {{"van", "2030-01-01"}},  // no rows
        {{"klantId", 4}},
    };
    for (const auto& args : gevallen) {
        auto boom = reeks_zoek(z.db, args);
        auto geschreven = reeks_zoek_geschreven(z.db, args);
        ASSERT_TRUE(boom && geschreven) << args;
        ASSERT_NE(geschreven_json(*geschreven), nullptr) << args;
        EXPECT_EQ(json_schrijven(*geschreven), boom->dump(-1, ' ', false, Json::error_handler_t::replace)) << args;
    }
    // The edge cases are there: the list holds the rows with the unusual values.
    auto alle = reeks_zoek(z.db, Json{{"klantId", 4}});
    ASSERT_TRUE(alle);
    ASSERT_EQ((*alle)["documenten"].size(), 2u);
    EXPECT_TRUE((*alle)["documenten"][1]["bedrijfId"].is_null());
    taal_byte() = NL;
}

// File names that are alike without regard to case, in ASCII and beyond it, and one that a
// second name's " (2)" would take: the written answer gives each the same unique name as the
// tree, also over more names than fit in one block of the names kept.
TEST(ReeksZoek, GeschrevenAntwoordHeeftDezelfdeUniekeNamen) {
    taal_byte() = NL;
    Zoekdata z;
    std::string lang;
    while (lang.size() < 120) lang += "Lange Naam ";
    z.rij("klanten", {{"KlantID", 8}, {"Bedrijfsnaam", "Kort"}});
    z.rij("klanten", {{"KlantID", 9}, {"Bedrijfsnaam", lang}});
    std::int64_t h = 1000;
    for (const char* nummer : {"R-1", "r-1", "R-1 (2)", "R-1", "Ä-1", "ä-1", "Ä-1 (2)", "ä-1"})
        z.document(h++, {{"KlantID", 8}, {"CardID", 1}, {"FullCardID", nummer}});
    for (int i = 0; i < 600; ++i) z.document(h++, {{"KlantID", 9}, {"CardID", 2 + i}, {"FullCardID", "L-" + std::to_string(i)}});
    const std::pair<Json, int> gevallen[] = {
        {{{"klantId", 8}}, 2},
        {{{"klantId", 8}, {"sortering", "datum"}}, 2},
        {{{"cardsHandles", {1003, 1000, 1001, 1002, 1005, 1004, 1007, 1006}}}, 2},
        {Json::object(), 2},
        {{{"klantId", 9}}, 0},
    };
    for (const auto& [args, drie] : gevallen) {
        auto boom = reeks_zoek(z.db, args);
        auto geschreven = reeks_zoek_geschreven(z.db, args);
        ASSERT_TRUE(boom && geschreven) << args;
        EXPECT_EQ(json_schrijven(*geschreven), boom->dump(-1, ' ', false, Json::error_handler_t::replace)) << args;
        std::unordered_set<std::string> gevouwen;
        int achtervoegsels = 0;
        for (const auto& r : (*boom)["documenten"]) {
            const std::string bestand = r["bestand"];
            EXPECT_TRUE(gevouwen.insert(naar_kleine_letters(bestand)).second) << bestand;
            achtervoegsels += bestand.find(" (3).pdf") != std::string::npos;
        }
        // Of R-1, r-1, R-1 (2) and R-1 one ends in " (3)", whatever their order; the same
        // beyond ASCII.
        EXPECT_EQ(achtervoegsels, drie) << args;
    }
}

TEST(ReeksNamen, LijstVolgordeEnWeggevallen) {
    taal_byte() = EN;
    Zoekdata z;
    ASSERT_TRUE(z.db.exec("UPDATE config SET FileNameBuilderFormatPDF = '2;1'"));
    auto a = reeks_namen(z.db, Json{{"cardsHandles", {100, 12, 999, 24, 7, 12}}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, Json::parse(R"({"documenten":[
        {"cardsHandle":100,"nummer":"Invoice F2025-100","bestand":"Rechnung Bakkerij.pdf"},
        {"cardsHandle":12,"nummer":"Invoice 2025-12","bestand":"Factuur Zezudo BV.pdf"},
        {"cardsHandle":7,"nummer":"Invoice 2025-7","bestand":"Factuur Zezudo BV (2).pdf"},
        {"cardsHandle":12,"nummer":"Invoice 2025-12","bestand":"Factuur Zezudo BV (3).pdf"}]})"));
    a = reeks_namen(z.db, Json{{"documenten", {7}}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, Json::parse(R"({"documenten":[]})"));
    taal_byte() = NL;
}

}  // namespace
}  // namespace vz::test
