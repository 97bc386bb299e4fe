// Optional modules and the core's arms db_info and modules_opslaan, on a real database file.
#include <gtest/gtest.h>

#include "hulp.h"
#include "kern/arms_kern.h"
#include "kern/kern.h"
#include "kern/modules.h"
#include "kern/sessies.h"

namespace vz {
namespace {

using toets::TijdelijkeStaat;
using toets::programma_arms;

const Aanroeper WIE{"0123456789abcdef", "piet op kantoor"};

// A settings table as the older product made it: NOT NULL columns without defaults, and
// no row yet.
constexpr const char* OUD =
    "CREATE TABLE config (UniquePK INTEGER PRIMARY KEY AUTOINCREMENT, AppVersion varchar(20) NOT NULL, "
    "Teller INTEGER NOT NULL, Marge decimal(13,4) NOT NULL, Naam TEXT NOT NULL DEFAULT 'x');"
    "CREATE TABLE cards (CardsHandle INTEGER PRIMARY KEY, CardType INTEGER NOT NULL, CardStatus INTEGER NOT NULL);"
    "CREATE TABLE landen (ID INTEGER PRIMARY KEY, CountryLetterCode TEXT);"
    "CREATE TABLE company (CompanyID INTEGER PRIMARY KEY, LandID INTEGER);"
    "INSERT INTO landen VALUES (1, 'NL'), (2, ' be ');"
    "INSERT INTO company VALUES (1, 1);";

// Builds the expected answer for the OUD database: every key on, except "orders" and "peppol",
// which its data leaves off. The pairs passed in are applied last and so override both.
Json mod(std::initializer_list<std::pair<const char*, bool>> uit) {
    Json m = Json::object();
    for (auto k : MODULE_SLEUTELS) m[std::string(k)] = true;
    m["orders"] = false;
    m["peppol"] = false;
    for (auto [k, v] : uit) m[k] = v;
    return m;
}

TEST(Modules, NieuweDatabaseStandaarden) {
    TijdelijkeStaat st(OUD);
    auto a = opdracht_taak(programma_arms(), toets::programma_diensten(), *st, WIE, "modules", Json::object(), NL);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, (Json{{"modules", mod({})}, {"orderbevestigingen", 0}}));
    // Opening made the column and the opdracht the row; the row carries the defaults the old
    // table needs.
    auto s = st->db.prepare("SELECT IFNULL(ModulesZichtbaar, 'NULL'), AppVersion, Teller, Naam FROM config");
    ASSERT_TRUE(s);
    ASSERT_TRUE(*s->stap());
    EXPECT_EQ(s->tekst(0), "");
    EXPECT_EQ(s->tekst(1), "");
    EXPECT_EQ(s->geheel(2), 0);
    EXPECT_EQ(s->tekst(3), "x");
}

TEST(Modules, OrdersEnPeppolVolgenDeGegevens) {
    TijdelijkeStaat st(OUD);
    // A card of type 4 counts as an order confirmation, which turns "orders" on and makes the
    // count 1. Country 2 is stored as ' be ', in lower case and with spaces around it, and still
    // turns "peppol" on.
    ASSERT_TRUE(st->db.exec("INSERT INTO cards VALUES (1, 4, 0); UPDATE company SET LandID = 2;"));
    auto a = opdracht_taak(programma_arms(), toets::programma_diensten(), *st, WIE, "modules", Json::object(), NL);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["modules"], mod({{"orders", true}, {"peppol", true}}));
    EXPECT_EQ((*a)["orderbevestigingen"], 1);

    // Saving orders off keeps it off although confirmations exist.
    auto b = opdracht_taak(programma_arms(), toets::programma_diensten(), *st, WIE, "modules_opslaan", Json{{"modules", {{"orders", false}}}}, NL);
    ASSERT_TRUE(b) << b.error();
    EXPECT_FALSE((*b)["modules"]["orders"].get<bool>());
}

TEST(Modules, DeModuleZegtZelfOfZeInGebruikIs) {
    TijdelijkeStaat st(OUD);
    ArmRegister r;
    const Diensten diensten;
    // Only the core's arms are registered, so the two providers below are the only ones that can
    // be asked.
    registreer_kern(r);  // the providers come after the arms, as at start-up
    int gevraagd = 0;
    // The number a provider returns decides its key: 0 switches "agenda" off, 3 switches "orders"
    // on. The number for "orders" is also passed on as "orderbevestigingen".
    r.modulestand("agenda", [&](Db&) {
        ++gevraagd;
        return std::int64_t{0};
    });
    r.modulestand("orders", [](Db&) { return std::int64_t{3}; });
    auto a = opdracht_uitvoeren(r, diensten, *st, WIE, "modules", Json::object());
    ASSERT_TRUE(a) << a.error();
    // Without a provider a key is on, "peppol" included.
    EXPECT_EQ((*a)["modules"], mod({{"agenda", false}, {"orders", true}, {"peppol", true}}));
    EXPECT_EQ((*a)["orderbevestigingen"], 3);
    EXPECT_EQ(gevraagd, 1);
    // A stored choice wins, and the module is not asked.
    auto b = opdracht_uitvoeren(r, diensten, *st, WIE, "modules_opslaan", Json{{"modules", {{"agenda", true}}}});
    ASSERT_TRUE(b) << b.error();
    EXPECT_TRUE((*b)["modules"]["agenda"].get<bool>());
    // The count is still 1: the answer to the save is worked out again, but "agenda" now has a
    // stored choice.
    EXPECT_EQ(gevraagd, 1);
}

TEST(Modules, OpslaanAlleenGeldigeSleutelsEnMelding) {
    TijdelijkeStaat st(OUD);
    // This first call creates the settings row. Without it the UPDATE below would succeed without
    // changing anything, and there would be no stored choice to merge with.
    ASSERT_TRUE(opdracht_taak(programma_arms(), toets::programma_diensten(), *st, WIE, "modules", Json::object(), NL));
    ASSERT_TRUE(st->db.exec("UPDATE config SET ModulesZichtbaar = '{\"foo\":true,\"agenda\":false}'"));
    auto& reg = sessie_register(*st);
    // The number is taken after the preparation, so that only the notice of the save is counted.
    const auto voor = reg.seq();

    // One valid choice, one unknown key and one value that is not a boolean: only "bank" may be
    // taken over.
    Json args = Json::parse(R"({"modules": {"bank": false, "foo": true, "uren": "nee"}})");
    auto a = opdracht_taak(programma_arms(), toets::programma_diensten(), *st, WIE, "modules_opslaan", args, NL);
    ASSERT_TRUE(a) << a.error();
    // "bank" comes from the request and "agenda" from the stored choice, which a save adds to and
    // does not replace. "uren" stays on, since its text "nee" is not accepted.
    EXPECT_EQ((*a)["modules"], mod({{"bank", false}, {"agenda", false}}));
    auto s = st->db.prepare("SELECT ModulesZichtbaar FROM config");
    ASSERT_TRUE(*s->stap());
    // The unknown "foo" is gone although it stood in both the stored text and the request: saving
    // also cleans up what was there.
    EXPECT_EQ(s->tekst(0), R"({"agenda":false,"bank":false})");

    // One notice "modules" with id 0, under the caller.
    EXPECT_EQ(reg.seq(), voor + 1);
    EXPECT_EQ(reg.laatste_wijziger("modules", 0), std::optional<std::string>(WIE.naam));

    // Without "modules" the stored choice is written back unchanged.
    auto b = opdracht_taak(programma_arms(), toets::programma_diensten(), *st, WIE, "modules_opslaan", nullptr, NL);
    ASSERT_TRUE(b);
    EXPECT_EQ((*b)["modules"], (*a)["modules"]);
}

TEST(Modules, OnleesbareOpslagTeltAlsNiets) {
    TijdelijkeStaat st(OUD);
    ASSERT_TRUE(opdracht_taak(programma_arms(), toets::programma_diensten(), *st, WIE, "modules", Json::object(), NL));
    // This is valid JSON but a list, not an object with keys, so it reads as no choice at all and
    // the next save starts from nothing.
    ASSERT_TRUE(st->db.exec("UPDATE config SET ModulesZichtbaar = '[1,2]'"));
    EXPECT_EQ(modules_lezen(st->db), Json::object());
    auto a = opdracht_taak(programma_arms(), toets::programma_diensten(), *st, WIE, "modules_opslaan", Json{{"modules", {{"uren", false}}}}, NL);
    ASSERT_TRUE(a);
    auto s = st->db.prepare("SELECT ModulesZichtbaar FROM config");
    ASSERT_TRUE(*s->stap());
    EXPECT_EQ(s->tekst(0), R"({"uren":false})");
}

// The save has no table to write to, so the arm fails and its notice is not published; other
// screens are not told of a change that did not happen.
TEST(Modules, MisluktOpslaanGeeftGeenMelding) {
    TijdelijkeStaat st;  // no config table at all
    auto a = opdracht_taak(programma_arms(), toets::programma_diensten(), *st, WIE, "modules_opslaan", Json{{"modules", {{"bank", false}}}}, NL);
    ASSERT_FALSE(a);
    EXPECT_EQ(sessie_register(*st).seq(), 0u);
}

TEST(DbInfo, Antwoord) {
    TijdelijkeStaat st(OUD);
    ASSERT_TRUE(st->db.exec("PRAGMA user_version = 39; INSERT INTO config (AppVersion, Teller, Marge) VALUES ('7.2', 0, 0)"));
    const std::string pad = st->pad;
    // The literal stands for the Windows prefix for long paths, \\?\, which the answer must leave
    // out. The database is already open, so changing this text affects only what is reported.
    st->pad = "\\\\?\\" + pad;
    auto a = opdracht_taak(programma_arms(), toets::programma_diensten(), *st, WIE, "db_info", Json::object(), NL);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["path"], pad);
    EXPECT_EQ((*a)["structuur"], 39);
    EXPECT_EQ((*a)["veldorix"], "7.2");
    // Only the major version of SQLite is fixed here, so that an update of the library does not
    // break the test.
    EXPECT_TRUE((*a)["sqlite"].get<std::string>().starts_with("3."));
    EXPECT_TRUE((*a).contains("os") && (*a).contains("arch"));

    // Without a settings table the version is null and the call still succeeds; a new SQLite file
    // has user_version 0.
    TijdelijkeStaat leeg;
    auto b = opdracht_taak(programma_arms(), toets::programma_diensten(), *leeg, WIE, "db_info", Json::object(), NL);
    ASSERT_TRUE(b);
    EXPECT_TRUE((*b)["veldorix"].is_null());
    EXPECT_EQ((*b)["structuur"], 0);
}

// The call itself counts as activity, and it is recorded before the arm runs, so a fresh state
// already lists one session: the caller's own.
TEST(Sessies, OpdrachtSessiesToontDeAanroeper) {
    TijdelijkeStaat st;
    auto a = opdracht_taak(programma_arms(), toets::programma_diensten(), *st, WIE, "sessies", Json::object(), NL);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->size(), 1u);
    EXPECT_EQ((*a)[0]["sessie"], WIE.sessie);
    EXPECT_EQ((*a)[0]["naam"], WIE.naam);
    EXPECT_EQ((*a)[0]["bewerkt"], Json::array());
}

}  // namespace
}  // namespace vz
