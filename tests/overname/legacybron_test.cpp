// Takeovers of real legacy sources: the newest legacy structure and an old version, each
// brought to the newest version with its report held against a reviewed golden file, and the
// paths with data of the copy, the repairs and the start-up corrections.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "../opwaardering/legacy.h"
#include "bronnen.h"
#include "kern/taal.h"
#include "opwaardering/schema.h"
#include "overname/overnemen.h"
#include "testhulp.h"
#include "tools/afwachten.h"

using namespace vz;
namespace fs = std::filesystem;

namespace {

using overnametest::getal;
using overnametest::tekst;

struct Map : overnametest::Map {
    Map() : overnametest::Map("legacybron") {}
};

// Every row of a question as one text: columns joined by "|", rows by "\n".
std::string rijen(Db& db, const std::string& sql) {
    auto s = db.prepare(sql);
    EXPECT_TRUE(s.has_value()) << (s ? "" : s.error()) << " " << sql;
    if (!s) return "<fout>";
    std::string uit;
    for (;;) {
        auto r = s->stap();
        if (!r || !*r) break;
        if (!uit.empty()) uit += '\n';
        for (int i = 0; i < s->kolommen(); ++i) {
            if (i) uit += '|';
            uit += s->soort(i) == Kolomsoort::null ? "NULL" : s->tekst(i);
        }
    }
    return uit;
}

bool bevat(const Json& lijst, const Json& waarde) { return std::find(lijst.begin(), lijst.end(), waarde) != lijst.end(); }

Db openen(const std::string& pad) {
    auto db = Db::openen(pad);
    EXPECT_TRUE(db.has_value()) << (db ? "" : db.error());
    return std::move(*db);
}

// The checks every taken-over file must pass.
void gezond(const std::string& pad) {
    Db db = openen(pad);
    EXPECT_EQ(getal(db, "PRAGMA user_version"), SCHEMA_NIEUWSTE);
    EXPECT_EQ(tekst(db, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(rijen(db, "PRAGMA foreign_key_check"), "");
    EXPECT_EQ(tekst(db, "PRAGMA journal_mode"), "wal");
}

// The report against its reviewed golden file, member by member, so that a difference names
// the part of the report that changed.
void tegen_golden(const Json& verslag, const char* naam) {
    const fs::path golden = fs::path(VZ_BRON) / "tests/overname/golden" / naam;
    if (const char* schrijf = std::getenv("VZ_GOLDEN_SCHRIJVEN"); schrijf && std::string(schrijf) == "1") {
        fs::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary) << verslag.dump(2) << "\n";
        GTEST_SKIP() << "golden file written: " << golden;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << golden << " (write it with VZ_GOLDEN_SCHRIJVEN=1 and review it)";
    const Json verwacht = Json::parse(in, nullptr, false);
    ASSERT_TRUE(verwacht.is_object()) << golden;
    for (const auto& [sleutel, waarde] : verwacht.items())
        EXPECT_EQ(verslag.value(sleutel, Json()), waarde) << "report member " << sleutel << " changed";
    for (const auto& [sleutel, waarde] : verslag.items()) EXPECT_TRUE(verwacht.contains(sleutel)) << "new member " << sleutel;
}

}  // namespace

TEST(LegacyBron, NewestStructureTakenOverWhole) {
    Map m;
    overnamebron::nieuwste_bron(m / "bron.sqlite");
    auto v = gegevens_overnemen(m / "bron.sqlite", m / "doel.sqlite", {}, {}, Sleutelbos{SleutelbosSoort::bestand});
    ASSERT_TRUE(v.has_value()) << v.error();
    gezond(m / "doel.sqlite");
    EXPECT_EQ((*v)["fouten"], Json::array());
    EXPECT_EQ((*v)["wezen"], Json::array());
    // Every fix was done by the source itself.
    EXPECT_EQ((*v)["appfixesUitgevoerd"], Json::array());
    EXPECT_EQ((*v)["appfixesOpen"], Json::array());
    tegen_golden(*v, "nieuwste.json");

    Db db = openen(m / "doel.sqlite");
    // Its own header texts stay; none are added from the report table.
    EXPECT_EQ(rijen(db, "SELECT CompanyID, LanguageID, PrintAreaBedrijf1 FROM companytext ORDER BY LanguageID"),
              "1|0|Bakkerij Veld\n1|1|Veld Bakery");
    // Its payment row stays, and no row is made from the documents.
    EXPECT_EQ(rijen(db, "SELECT CardsHandle, BedragVoldaan, DatumVoldaan FROM cardpayments ORDER BY CardsHandle"),
              "10|109.0|2024-01-21");
    // The open invoice without a number gets the one its settings give: year, dash, number.
    EXPECT_EQ(tekst(db, "SELECT FullCardID FROM cards WHERE CardsHandle = 11"), "2024-102");
    EXPECT_EQ(tekst(db, "SELECT FullCardID FROM cards WHERE CardsHandle = 10"), "2024-101");
}

TEST(LegacyBron, OldVersionTakenOverWhole) {
    Map m;
    overnamebron::oude_bron(m / "bron.sqlite");
    auto v = gegevens_overnemen(m / "bron.sqlite", m / "doel.sqlite", {}, {}, Sleutelbos{SleutelbosSoort::bestand});
    ASSERT_TRUE(v.has_value()) << v.error();
    gezond(m / "doel.sqlite");
    EXPECT_EQ((*v)["fouten"], Json::array());
    EXPECT_EQ((*v)["wezen"], Json::array());
    // The two fixes of the older product's program code are done here, once.
    EXPECT_TRUE(bevat((*v)["appfixesUitgevoerd"], "9.38CA"));
    EXPECT_TRUE(bevat((*v)["appfixesUitgevoerd"], "22.17CA"));
    for (const auto& e : (*v)["appfixesOpen"]) EXPECT_NE(e["naam"], "9.38CA");
    // The old report table's columns are not lost: they live on in companytext.
    for (const auto& e : (*v)["kolommenWeg"]) EXPECT_NE(e["tabel"], "reportlanguage");
    EXPECT_TRUE(bevat((*v)["tabellenWeg"], Json{{"rijen", 2}, {"tabel", "reportlines"}, {"verouderd", true}}));
    tegen_golden(*v, "oud.json");

    Db db = openen(m / "doel.sqlite");
    // Ten header-text rows for the lowest company; NULL where a language row or an area is missing.
    EXPECT_EQ(rijen(db, "SELECT CompanyID, LanguageID, PrintAreaAantalVrijeInvulVakken, PrintAreaBedrijf1, "
                        "PrintAreaBedrijf2, PrintAreaBedrijf3, PrintAreaBedrijf4 FROM companytext ORDER BY LanguageID"),
              "1|0|4|Bakkerij Veld|Dorpsstraat 1|NULL|NULL\n"
              "1|1|4|Veld Bakery|NULL|NULL|NULL\n"
              "1|2|4|NULL|NULL|NULL|NULL\n1|3|4|NULL|NULL|NULL|NULL\n1|4|4|NULL|NULL|NULL|NULL\n"
              "1|5|4|NULL|NULL|NULL|NULL\n1|6|4|NULL|NULL|NULL|NULL\n1|7|4|NULL|NULL|NULL|NULL\n"
              "1|8|4|NULL|NULL|NULL|NULL\n1|9|4|NULL|NULL|NULL|NULL");
    // Fixed status texts, the user's own status kept; the legacy units kept, none added.
    EXPECT_EQ(tekst(db, "SELECT StatusText FROM cardstatus WHERE CardStatus = 1"), "Betaald");
    EXPECT_EQ(tekst(db, "SELECT StatusText FROM cardstatus WHERE CardStatus = 40"), "Wacht op klant");
    EXPECT_EQ(rijen(db, "SELECT Eenheid FROM eenheden ORDER BY Eenheid"), "doos\npallet");
    // The settings row came from `settings`; a text column that table lacks is ''.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM config"), 1);
    EXPECT_EQ(rijen(db, "SELECT DefaultBetalingsTermijn, FactuurNummerPrefixMethod, quote(FileNameBuilderFormatPDF) "
                        "FROM config"),
              "30|4|''");
    EXPECT_EQ((*v)["opstart"]["instellingenOvergezet"], 1);
    // The open invoice's number by the legacy settings: year and month, no dash, the number.
    EXPECT_EQ(tekst(db, "SELECT FullCardID FROM cards WHERE CardsHandle = 11"), "202401102");
    // The legacy credit note is an invoice with status 4 now; the invoice it cancels is settled
    // (its paid state now comes from its payment rows).
    EXPECT_EQ(rijen(db, "SELECT CardsHandle, CardType, CardStatus FROM cards WHERE CardsHandle IN (13, 14) "
                        "ORDER BY CardsHandle"),
              "13|0|0\n14|0|4");
    EXPECT_EQ(getal(db, "SELECT IsVoldaan FROM factuurstand WHERE CardsHandle = 13"), 1);
    // The paid invoice got its payment row from the document, dated on its due date.
    EXPECT_EQ(tekst(db, "SELECT group_concat(BedragVoldaan || '@' || DatumVoldaan) FROM cardpayments WHERE CardsHandle = 10"),
              "109.0@2024-02-18");
    // Windows-1252 and RTF memos arrive as text.
    EXPECT_EQ(tekst(db, "SELECT Omschrijving FROM cardlines WHERE CardsHandle = 10"), "Caf\u00e9brood");
}

// A table whose copy fails (a key holding text: "datatype mismatch", which OR IGNORE does not
// skip) is reported and left without any of its rows; a row whose parent is missing shows in
// `wezen`. Neither stops the takeover.
TEST(LegacyBron, FailedTableAndOrphanRowDoNotStopTheTakeover) {
    Map m;
    overnamebron::oude_bron(m / "bron.sqlite");
    {
        Db db = openen(m / "bron.sqlite");
        legacy::zonder_regels(db, "kostenplaats");
        ASSERT_TRUE(db.exec("DELETE FROM kostenplaats;"
                            "INSERT INTO kostenplaats (KostenPlaatsID, Code, Omschrijving, ConcatKostenPlaats, IsSystemField) "
                            "VALUES (1, '1', 'Auto', '1 - Auto', 0), (2, '2', 'Huur', '2 - Huur', 0), "
                            "('x', '3', 'Kapot', '3 - Kapot', 0);"));
        legacy::rij(db, "cardlog", {{"CardsHandle", 99}});
    }
    auto v = gegevens_overnemen(m / "bron.sqlite", m / "doel.sqlite", {}, {}, Sleutelbos{SleutelbosSoort::bestand});
    ASSERT_TRUE(v.has_value()) << v.error();
    EXPECT_EQ((*v)["fouten"], Json::array({"kostenplaats: datatype mismatch"}));
    EXPECT_TRUE(bevat((*v)["tabellen"], Json{{"bron", 3}, {"over", 0}, {"tabel", "kostenplaats"}}));
    EXPECT_TRUE(bevat((*v)["tabellen"], Json{{"bron", 5}, {"over", 5}, {"tabel", "cards"}}));
    ASSERT_EQ((*v)["wezen"].size(), 1u) << (*v)["wezen"].dump();
    EXPECT_EQ((*v)["wezen"][0]["rijen"], 1);
    EXPECT_EQ((*v)["wezen"][0]["tabel"], "cardlog");
    EXPECT_EQ((*v)["wezen"][0]["verwijstNaar"], "cards");

    Db db = openen(m / "doel.sqlite");
    EXPECT_EQ(getal(db, "PRAGMA user_version"), SCHEMA_NIEUWSTE);
    EXPECT_EQ(tekst(db, "PRAGMA integrity_check"), "ok");
    // None of the two rows before the bad one stayed, so the empty table got the fixed rows.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM kostenplaatsen WHERE Omschrijving IN ('Auto', 'Huur', 'Kapot')"), 0);
    EXPECT_GT(getal(db, "SELECT COUNT(*) FROM kostenplaatsen"), 0);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM cards"), 5);
}

// The start-up corrections' settings row: only when `config` is empty and `settings` has a
// row; a source without `settings` skips it without a message.
TEST(LegacyBron, SettingsRowWithoutSettingsTable) {
    Map m;
    overnamebron::oude_bron(m / "bron.sqlite");
    {
        Db db = openen(m / "bron.sqlite");
        legacy::tabel_weg(db, "settings");
    }
    auto v = gegevens_overnemen(m / "bron.sqlite", m / "doel.sqlite", {}, {}, Sleutelbos{SleutelbosSoort::bestand});
    ASSERT_TRUE(v.has_value()) << v.error();
    EXPECT_EQ((*v)["fouten"], Json::array());
    EXPECT_FALSE((*v)["opstart"].contains("instellingenOvergezet"));
    EXPECT_TRUE(bevat((*v)["nietInBron"], "settings"));
    gezond(m / "doel.sqlite");
    Db db = openen(m / "doel.sqlite");
    // Without legacy settings the invoice number has no prefix method: the bare number.
    EXPECT_EQ(tekst(db, "SELECT FullCardID FROM cards WHERE CardsHandle = 11"), "102");
}

// "als_leeg" tables keep the legacy rows they have; only an empty one gets the fixed rows.
TEST(LegacyBron, FixedRowsOnlyIntoEmptyTables) {
    Map m;
    overnamebron::oude_bron(m / "bron.sqlite");
    {
        Db db = openen(m / "bron.sqlite");
        ASSERT_TRUE(db.exec("DELETE FROM btw; INSERT INTO btw (BtwPercentage, IsDefault) VALUES (21, 1), (8, 0);"
                            "DELETE FROM valuta;"));
    }
    auto v = gegevens_overnemen(m / "bron.sqlite", m / "doel.sqlite", {}, {}, Sleutelbos{SleutelbosSoort::bestand});
    ASSERT_TRUE(v.has_value()) << v.error();
    auto nieuw = gegevens_overnemen(m / "leeg.sqlite", m / "nieuw.sqlite", {}, {}, Sleutelbos{SleutelbosSoort::bestand});
    ASSERT_TRUE(nieuw.has_value()) << nieuw.error();
    Db db = openen(m / "doel.sqlite");
    Db leeg = openen(m / "nieuw.sqlite");
    EXPECT_EQ(rijen(db, "SELECT * FROM eenheden ORDER BY 1"), "doos\npallet");
    EXPECT_EQ(rijen(db, "SELECT * FROM valuta ORDER BY 1"), rijen(leeg, "SELECT * FROM valuta ORDER BY 1"));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM valuta"), 35);
    EXPECT_NE(rijen(db, "SELECT * FROM btw ORDER BY 1"), rijen(leeg, "SELECT * FROM btw ORDER BY 1"));
}

// The taken-over file opens in the real program as it stands: at the newest version, so no
// upgrade and no safety copy beside it.
TEST(LegacyBron, TakenOverFileOpensInTheProgram) {
    Map m;
    overnamebron::oude_bron(m / "bron.sqlite");
    const std::string doel = m / "doel.sqlite";
    auto v = gegevens_overnemen(m / "bron.sqlite", doel, {}, {}, Sleutelbos{SleutelbosSoort::bestand});
    ASSERT_TRUE(v.has_value()) << v.error();

    int uit[2];
    ASSERT_EQ(::pipe(uit), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(uit[1], 1);
        ::close(uit[0]);
        for (const char* naam : {"APPDATA", "LOCALAPPDATA", "HOME", "TMPDIR"}) ::setenv(naam, m.pad.c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("VELDORIX_DB", doel.c_str(), 1);
        ::execl(VZ_SCHERMTEST, VZ_SCHERMTEST, "return await api('db_info', {})", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(uit[1]);
    std::string antwoord;
    char b[4096];
    for (ssize_t n; (n = ::read(uit[0], b, sizeof b)) > 0;) antwoord.append(b, static_cast<std::size_t>(n));
    ::close(uit[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << antwoord;
    Json info = Json::parse(antwoord, nullptr, false);
    EXPECT_EQ(info["structuur"], SCHEMA_NIEUWSTE) << antwoord;
    EXPECT_EQ(info["path"], doel) << antwoord;
    for (const auto& e : fs::directory_iterator(m.pad))
        EXPECT_EQ(e.path().filename().string().find(".voor-"), std::string::npos) << e.path();
}

// The caller hears the last report again for every second the work is silent, always on its
// own thread and in order; the work's answer comes back unchanged.
TEST(Voortgang, TheLastReportComesAgainWhileTheWorkIsSilent) {
    const auto hier = std::this_thread::get_id();
    std::vector<std::pair<std::string, float>> meldingen;
    std::atomic<int> gehoord{0};
    auto u = voortgang_pompen(
        [&](std::string_view t, float f) {
            EXPECT_EQ(std::this_thread::get_id(), hier);
            meldingen.emplace_back(std::string(t), f);
            ++gehoord;
        },
        [&](const Voortgang& v) -> Uitkomst<Json> {
            v("a", 0.1f);
            // One long silent step, until the caller has heard its report again (however
            // slow the machine; never, and the count below fails).
            vz::test::afwachten([&] { return gehoord >= 2; });
            v("b", 0.9f);
            return fout("mislukt");
        });
    ASSERT_FALSE(u.has_value());
    EXPECT_EQ(u.error(), "mislukt");
    ASSERT_GE(meldingen.size(), 3u);
    EXPECT_EQ(meldingen.front(), std::make_pair(std::string("a"), 0.1f));
    EXPECT_EQ(meldingen.back(), std::make_pair(std::string("b"), 0.9f));
    for (std::size_t i = 1; i + 1 < meldingen.size(); ++i) EXPECT_EQ(meldingen[i], meldingen.front());
}

// Something thrown by the work reaches the caller as it would without the helper thread.
TEST(Voortgang, AnExceptionOfTheWorkReachesTheCaller) {
    EXPECT_THROW(voortgang_pompen([](std::string_view, float) {},
                                  [](const Voortgang& v) -> Uitkomst<Json> {
                                      v("a", 0.1f);
                                      throw std::runtime_error("kapot");
                                  }),
                 std::runtime_error);
}

// A takeover reports on the caller's thread in the caller's language, from the first step to
// "Done", although its work runs on a helper thread.
TEST(Voortgang, ATakeoverReportsInTheCallersLanguage) {
    Map m;
    overnamebron::oude_bron(m / "bron.sqlite");
    const auto hier = std::this_thread::get_id();
    std::vector<std::pair<std::string, float>> meldingen;
    auto v = met_taal(EN, [&] {
        return gegevens_overnemen(m / "bron.sqlite", m / "doel.sqlite", [&](std::string_view t, float f) {
            EXPECT_EQ(std::this_thread::get_id(), hier);
            meldingen.emplace_back(std::string(t), f);
        }, {}, Sleutelbos{SleutelbosSoort::bestand});
    });
    ASSERT_TRUE(v.has_value()) << v.error();
    ASSERT_GE(meldingen.size(), 7u);
    EXPECT_EQ(meldingen.front(), std::make_pair(std::string("Creating new database"), 0.42f));
    // A slow step has its last report repeated meanwhile (the helper's heartbeat), so the
    // next step is the first report that differs from the first.
    const auto volgende = std::find_if(meldingen.begin(), meldingen.end(),
                                       [&](const auto& m) { return m != meldingen.front(); });
    ASSERT_NE(volgende, meldingen.end());
    EXPECT_EQ(*volgende, std::make_pair(std::string("Importing data"), 0.45f));
    EXPECT_EQ(meldingen.back(), std::make_pair(std::string("Done"), 1.0f));
    for (std::size_t i = 1; i < meldingen.size(); ++i) EXPECT_LE(meldingen[i - 1].second, meldingen[i].second);
}
