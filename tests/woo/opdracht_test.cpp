// The link's opdrachten in the dispatcher frame: a database without the link's tables (which
// the completion of the schema makes or converts), the arguments the frame checks, unknown
// names and the notices of a reply.
#include <gtest/gtest.h>

#include "kern/opdrachtnamen.h"
#include "kern/taal.h"
#include "opwaardering/aanvullen.h"
#include "platform/sleutelbos.h"
#include "woo/winkel.h"
#include "woodb.h"

namespace vz::test {
namespace {


// The parentheses are part of the text, so it goes straight after IN in a count on sqlite_master.
// That count has to be 0 after the drop and 7 after the completion.
constexpr const char* ZEVEN = "('woowinkels', 'woobestellingen', 'woobestelregels', 'wooproducten', 'wooklanten', "
                              "'wootarieven', 'woologboek')";

// The language is English in every case, yet the frame's own refusals stay Dutch. Only the
// handler's message for -5 is in English, which shows how far each call got.
TEST(WooOpdracht, NamenEnArgumenten) {
    WooDb w;
    w.winkel(3);
    struct Geval {
        const char* naam;
        Json args;
        std::string antwoord;
    };
    // An id must be a JSON integer: 5.0 and "5" count as missing, and so does an array in place of
    // the object. 18446744073709551615 is 2^64 - 1, an integer too large for a signed 64-bit
    // number; a plain cast would turn it into -1, so it has to be refused.
    const Geval gevallen[] = {
        {"woo_Testen", Json::object(), "Onbekend commando: woo_Testen"},
        {"woo_onbekend", Json::object(), "Onbekend commando: woo_onbekend"},
        {"woo_", Json::object(), "Onbekend commando: woo_"},
        {"woo_bestelling", {{"id", 5.0}}, "id ontbreekt"},
        {"woo_bestelling", {{"id", "5"}}, "id ontbreekt"},
        {"woo_bestelling", Json::array(), "id ontbreekt"},
        // -5 passes the check and reaches the handler, which knows no such order.
        {"woo_bestelling", {{"id", -5}}, "This order no longer exists."},
        {"woo_sleutels_wissen", {{"bedrijf", "3"}}, "bedrijf ontbreekt"},
        {"woo_sleutels_wissen", {{"bedrijf", 3.0}}, "bedrijf ontbreekt"},
        {"woo_sleutels_wissen", {{"bedrijf", 18446744073709551615u}}, "bedrijf ontbreekt"},
    };
    for (const auto& g : gevallen) {
        auto a = met_taal(EN, [&] { return w.opdracht(g.naam, g.args); });
        ASSERT_FALSE(a) << g.naam << " " << g.args.dump();
        EXPECT_EQ(a.error(), g.antwoord) << g.naam << " " << g.args.dump();
    }
}

// Here bedrijf is optional, unlike in woo_sleutels_wissen: a value that is not an integer is
// passed over and the shop of company 3 answers. An integer is taken as it stands, so -7 finds no
// shop and gives an error instead of falling back.
TEST(WooOpdracht, BedrijfAlsGetalOfAfwezig) {
    WooDb w;
    // Each shop gets one log row with its own Soort, so the fourth column of the answer tells
    // whose log was read.
    auto drie = w.winkel(3), zeven = w.winkel(7);
    w.sql("INSERT INTO woologboek (WinkelID, Begin, Soort) VALUES (" + std::to_string(drie) +
          ", '2026-01-01 10:00:00', 'verbinding'), (" + std::to_string(zeven) + ", '2026-01-01 10:00:00', 'factuur')");
    struct Geval {
        Json bedrijf;
        const char* soort;
    };
    for (const auto& g : {Geval{7, "factuur"}, Geval{"7", "verbinding"}, Geval{7.0, "verbinding"},
                          Geval{nullptr, "verbinding"}, Geval{-7, ""}}) {
        auto a = met_taal(NL, [&] { return w.opdracht("woo_logboek", {{"bedrijf", g.bedrijf}}); });
        // An empty soort marks the case that must fail.
        if (std::string(g.soort).empty()) {
            ASSERT_FALSE(a);
            EXPECT_EQ(a.error(), "Er is nog geen webwinkel ingesteld (Instellingen → WooCommerce).");
            continue;
        }
        ASSERT_TRUE(a) << a.error();
        ASSERT_EQ(a->antwoord["rows"].size(), 1u) << g.bedrijf.dump();
        EXPECT_EQ(a->antwoord["rows"][0][3], g.soort) << g.bedrijf.dump();
        EXPECT_TRUE(a->meldingen.empty());  // reading changes nothing
    }
}

TEST(WooOpdracht, ZonderDeTabellenMaaktHetAanvullenZe) {
    WooDb w;
    // With foreign keys on, SQLite's DROP TABLE first deletes the rows and checks what refers to
    // them; with them off, the order of the drops does not matter.
    w.sql("PRAGMA foreign_keys = OFF; DROP TABLE woologboek; DROP TABLE wooklanten; DROP TABLE wootarieven; "
          "DROP TABLE wooproducten; DROP TABLE woobestelregels; DROP TABLE woobestellingen; DROP TABLE woowinkels; "
          "PRAGMA foreign_keys = ON");
    ASSERT_EQ(w.getal(std::string("SELECT count(*) FROM sqlite_master WHERE name IN ") + ZEVEN), 0);
    ASSERT_TRUE(w.db().schema_vergrendeld());  // a link that still made its tables would fail here

    // A name that is none of the fifteen changes nothing.
    const std::string schema = w.tekst("SELECT group_concat(name) FROM sqlite_master").value_or("");
    // This name has the link's prefix without being one of its names; the prefix alone must not
    // set off the making of tables.
    auto onbekend = w.opdracht("woo_orders");
    ASSERT_FALSE(onbekend);
    EXPECT_EQ(onbekend.error(), "Onbekend commando: woo_orders");
    EXPECT_EQ(w.tekst("SELECT group_concat(name) FROM sqlite_master").value_or(""), schema);

    // The completion of the schema, as the next opening runs it, makes the seven.
    {
        SchemaVrij vrij(w.db());
        ASSERT_TRUE(schema_aanvullen(w.db()));
    }
    EXPECT_EQ(w.getal(std::string("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ") + ZEVEN), 7);
    // The tables exist now but hold no shop, so the opdracht gets as far as its own message
    // instead of an SQL error.
    auto a = met_taal(NL, [&] { return w.opdracht("woo_logboek"); });
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "Er is nog geen webwinkel ingesteld (Instellingen → WooCommerce).");
}

TEST(WooOpdracht, OudeTabelBijHetAanvullenOmgezetNaastDeZeven) {
    WooDb w;
    // The older table names no company. Its row has to come out as the shop of company 3, with the
    // trailing slash gone and the key and secret joined by a line feed in one column.
    w.sql("CREATE TABLE woosettings (WebsiteURL TEXT, KlantSleutel TEXT, KlantGeheim TEXT); "
          "INSERT INTO woosettings VALUES ('http://winkel.example/', 'ck_oud', 'cs_oud')");
    {
        SchemaVrij vrij(w.db());
        ASSERT_TRUE(schema_aanvullen(w.db()));
    }
    auto a = w.opdracht("woo_logboek");
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->antwoord["rows"], Json::array());
    EXPECT_EQ(w.getal("SELECT count(*) FROM sqlite_master WHERE name = 'woosettings'"), 0);
    EXPECT_EQ(w.tekst("SELECT Url FROM woowinkels WHERE CompanyID = 3"), "http://winkel.example");
    EXPECT_EQ(w.tekst("SELECT SleutelUitVeldorix FROM woowinkels WHERE CompanyID = 3"), "ck_oud\ncs_oud");

    // That address would carry the keys in the clear: refused before any key is read.
    auto winkel = woo_gereed_controleren(w.db(), std::nullopt);
    ASSERT_TRUE(winkel) << winkel.error();
    auto v = met_taal(NL, [&] { return woo_winkel_verbinden(*w.staat, w.sleutelbos.bos, std::nullopt); });
    ASSERT_FALSE(v);
    EXPECT_TRUE(v.error().starts_with("Het winkeladres moet met https:// beginnen")) << v.error();
    EXPECT_EQ(w.tekst("SELECT SleutelUitVeldorix FROM woowinkels WHERE CompanyID = 3"), "ck_oud\ncs_oud");
    // Two levels: the outer result says that the key store could be read, the inner one that it
    // holds nothing for this shop. The keys are thus still in the database and nowhere else.
    auto bos = sleutelbos_lezen(w.sleutelbos.bos, woo_sleutel_doel(winkel->sleutel_id));
    ASSERT_TRUE(bos);
    EXPECT_FALSE(*bos);
}

// A conversion that fails leaves the file as it was: the older table cannot go while a row
// elsewhere still refers to it.
TEST(WooOpdracht, MisluktOmzettenRoltTerug) {
    // Removing woosettings would delete the row that woohouvast refers to, which the foreign key
    // forbids.
    WooDb w;
    w.sql("CREATE TABLE woosettings (ID INTEGER PRIMARY KEY, WebsiteURL TEXT); "
          "INSERT INTO woosettings VALUES (1, 'https://winkel.example'); "
          "CREATE TABLE woohouvast (Instelling INTEGER REFERENCES woosettings (ID)); INSERT INTO woohouvast VALUES (1)");
    // Names and definitions are both compared, so a changed column would show too. Automatic
    // indexes have a NULL sql and drop out of the group_concat.
    const std::string schema = w.tekst("SELECT group_concat(name || sql) FROM sqlite_master").value_or("");
    {
        SchemaVrij vrij(w.db());
        auto r = schema_aanvullen(w.db());
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().starts_with("Database aanvullen: WooCommerce: ")) << r.error();
    }
    // An open transaction left behind would swallow later writes, so the rollback must also have
    // ended it.
    EXPECT_FALSE(w.db().in_transactie());
    EXPECT_EQ(w.tekst("SELECT group_concat(name || sql) FROM sqlite_master").value_or(""), schema);
    EXPECT_EQ(w.getal("SELECT count(*) FROM woowinkels"), 0);
}

// A poisoned lock has to come back as an ordinary error in the result, not as an exception or an
// endless wait.
TEST(WooOpdracht, VergiftigdSlot) {
    WooDb w;
    w.staat->slot.vergiftigen();
    auto a = w.opdracht("woo_logboek");
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "poisoned lock: another task failed inside");
}

TEST(WooOpdracht, VijftienVerklaard) {
    ArmRegister r;
    registreer_woo(r);
    EXPECT_TRUE(r.dubbel().empty());
    const auto namen = r.exacte_namen();
    EXPECT_EQ(namen.size(), 15u);
    for (const auto& n : namen) {
        EXPECT_TRUE(n.starts_with("woo_")) << n;
        EXPECT_NE(r.verklaring(n), nullptr) << n;
        // The register and the list behind opdracht_bekend are asked separately, so a name added
        // to one and forgotten in the other fails here.
        EXPECT_TRUE(opdracht_bekend(n)) << n;
    }
    // Every table a declaration names is there in a new file, made at its opening.
    WooDb w;
    for (const auto& n : namen)
        for (auto t : r.verklaring(n)->tabellen)
            EXPECT_EQ(w.getal("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '" + std::string(t) + "'"), 1)
                << n << ": " << t;
    EXPECT_NE(r.verklaring("woo_logboek"), nullptr);
    // Names are found whole: neither the bare prefix nor a part of it may lead to a handler.
    EXPECT_EQ(r.zoeken("woo_"), nullptr);
    EXPECT_EQ(r.zoeken("woo"), nullptr);
}

}  // namespace
}  // namespace vz::test
