// Opening the database: lock file, refusals, upgrade at opening, documents left in creation.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "opwaardering/hulp.h"
#include "opwaardering/aanvullen.h"
#include "opwaardering/migratie.h"
#include "opwaardering/openen.h"
#include "kern/dispatcher.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "legacy.h"
#include "vz/versie.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using Soort = DatabaseOpenFout::Soort;

struct Map {
    fs::path pad;
    Map() {
        std::string sjabloon = (fs::temp_directory_path() / "vz-openen-XXXXXX").string();
        pad = ::mkdtemp(sjabloon.data());
    }
    ~Map() { fs::remove_all(pad); }
    std::string operator/(const char* naam) const { return (pad / naam).string(); }
};

std::string inhoud(const std::string& pad) {
    std::ifstream in(pad, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A small file that carries a schema version and the tables the opening touches.
void bestand_met_versie(const std::string& pad, int versie) {
    auto db = Db::openen(pad, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(
        "CREATE TABLE cards (CardsHandle INTEGER PRIMARY KEY, KlantID INTEGER NOT NULL);"
        "CREATE TABLE cardlines (UniquePK INTEGER PRIMARY KEY, CardsHandle INTEGER NOT NULL REFERENCES cards ON DELETE CASCADE);"
        "CREATE TABLE cardpayments (UniquePK INTEGER PRIMARY KEY, CardsHandle INTEGER NOT NULL REFERENCES cards ON DELETE CASCADE);"
        "CREATE TABLE cardactionlog (UniquePK INTEGER PRIMARY KEY, CardsHandle INTEGER REFERENCES cards ON DELETE CASCADE);"
        "CREATE TABLE cardsindemaak (CardsHandle INTEGER PRIMARY KEY REFERENCES cards ON DELETE CASCADE,"
        " Sessie TEXT NOT NULL, UitOfferte INTEGER, Begonnen TEXT NOT NULL);"));
    ASSERT_TRUE(db->exec("PRAGMA user_version = " + std::to_string(versie)));
    // A file of the newest version was opened before, and so completed.
    if (versie == SCHEMA_NIEUWSTE) {
        ASSERT_TRUE(schema_aanvullen(*db));
    }
}

TEST(Openen, OntbrekendBestandMaaktGeenSlotbestand) {
    Map m;
    auto r = database_openen(m / "weg.sqlite");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().soort, Soort::NietMeer);
    EXPECT_FALSE(fs::exists(m / "weg.sqlite-kern"));
    EXPECT_EQ(met_taal(NL, [&] { return database_open_melding(r.error()); }),
              "De database " + (m / "weg.sqlite") + " is er niet (meer).");
}

TEST(Openen, NieuwsteVersieOpentZonderKopieEnWeigertTweedeOpening) {
    Map m;
    const std::string pad = m / "v.sqlite";
    bestand_met_versie(pad, SCHEMA_NIEUWSTE);
    { std::ofstream(pad + "-kern"); }  // left from an earlier run, not locked
    const std::string voor = inhoud(pad);

    auto eerste = database_openen(pad);
    ASSERT_TRUE(eerste) << database_open_melding(eerste.error());
    EXPECT_EQ((*eerste)->pad, fs::canonical(pad).string());
    EXPECT_NE((*eerste)->register_, nullptr);
    EXPECT_FALSE((*eerste)->db.in_transactie());
    EXPECT_EQ(inhoud(pad), voor);
    EXPECT_FALSE(fs::exists(kopie_pad_voor_bijwerken(pad, 1)));

    // A second opening inside this process, also by another spelling of the path.
    for (std::string ander : {pad, (m.pad / "." / "v.sqlite").string()}) {
        auto tweede = database_openen(ander);
        ASSERT_FALSE(tweede);
        EXPECT_EQ(tweede.error().soort, Soort::AlOpen);
        std::string t = met_taal(EN, [&] { return database_open_melding(tweede.error()); });
        EXPECT_TRUE(t.starts_with(ander + " is already open in VELDORIX ZEV")) << t;
    }

    // Another process.
    pid_t kind = ::fork();
    if (kind == 0) {
        auto r = database_openen(pad);
        ::_exit(!r && r.error().soort == Soort::AlOpen ? 0 : 1);
    }
    int status = 0;
    ::waitpid(kind, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    eerste->reset();
    auto weer = database_openen(pad);
    EXPECT_TRUE(weer);
}

TEST(Openen, SlotbestandDatEenMapIs) {
    Map m;
    const std::string pad = m / "v.sqlite";
    bestand_met_versie(pad, SCHEMA_NIEUWSTE);
    fs::create_directory(pad + "-kern");
    auto r = database_openen(pad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().soort, Soort::Maken);
    EXPECT_TRUE(r.error().pad.ends_with("-kern"));
    EXPECT_TRUE(database_open_melding(r.error()).find("v.sqlite-kern") != std::string::npos);
}

TEST(Openen, OudeEnOnleesbareStructuurBlijvenOnaangeroerd) {
    Map m;
    struct {
        const char* naam;
        int versie;  // -1: not a database at all
    } gevallen[] = {{"v0.sqlite", 0}, {"v1.sqlite", 1}};
    for (const auto& g : gevallen) {
        const std::string pad = m / g.naam;
        if (g.versie < 0) {
            std::ofstream(pad, std::ios::binary) << std::string(4096, 'x');
        } else {
            Db db = legacy::basis(pad, false);
            ASSERT_TRUE(db.exec("PRAGMA user_version = " + std::to_string(g.versie)));
        }
        const std::string voor = inhoud(pad);
        auto r = database_openen(pad);
        ASSERT_FALSE(r) << g.naam;
        EXPECT_EQ(r.error().soort, Soort::OudeStructuur) << g.naam;
        EXPECT_EQ(inhoud(pad), voor) << g.naam;
        EXPECT_FALSE(fs::exists(kopie_pad_voor_bijwerken(pad, 1))) << g.naam;
        EXPECT_TRUE(met_taal(NL, [&] { return database_open_melding(r.error()); })
                        .starts_with(pad + " heeft nog de VELDORIX-structuur."));
    }
}

// What is not a database of this program is named so, stays byte for byte as it was and gets
// no lock file beside it.
TEST(Openen, GeenVeldorixDatabase) {
    Map m;
    const std::string goed = m / "goed.sqlite";
    bestand_met_versie(goed, SCHEMA_NIEUWSTE);
    const std::string heel = inhoud(goed);
    struct Geval {
        const char* naam;
        std::function<void(const std::string&)> maken;
    };
    const std::vector<Geval> gevallen = {
        {"rommel.sqlite", [](const std::string& p) { std::ofstream(p, std::ios::binary) << std::string(4096, 'x'); }},
        {"leeg.sqlite", [](const std::string& p) { std::ofstream(p, std::ios::binary).flush(); }},
        {"tekst.sqlite", [](const std::string& p) { std::ofstream(p) << "klant;bedrag\nJansen;12,50\n"; }},
        {"afgekapt.sqlite", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << heel.substr(0, heel.size() / 2); }},
        {"kop.sqlite", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << heel.substr(0, 100); }},
        {"ander.sqlite", [](const std::string& p) {
             auto db = Db::openen(p, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
             ASSERT_TRUE(db);
             ASSERT_TRUE(db->exec("CREATE TABLE notities (tekst TEXT); INSERT INTO notities VALUES ('boodschappen')"));
         }},
    };
    for (const auto& g : gevallen) {
        const std::string pad = m / g.naam;
        g.maken(pad);
        const std::string voor = inhoud(pad);
        auto r = database_openen(pad);
        ASSERT_FALSE(r) << g.naam;
        EXPECT_EQ(r.error().soort, Soort::GeenDatabase) << g.naam;
        EXPECT_EQ(inhoud(pad), voor) << g.naam;
        EXPECT_FALSE(fs::exists(pad + "-kern")) << g.naam;
        for (auto [t, begin] : {std::pair{NL, " is geen VELDORIX-database of is beschadigd."},
                                {EN, " is not a VELDORIX database or is damaged."},
                                {DE, " ist keine VELDORIX-Datenbank oder ist beschädigt."}}) {
            EXPECT_EQ(met_taal(t, [&] { return database_open_melding(r.error()); }), pad + begin) << g.naam;
        }
    }
}

// A file of the newest version with a customer table of some pages, and the page where the
// table begins: its root page, which every read of the list passes.
std::int64_t bestand_met_klanten(const std::string& pad) {
    bestand_met_versie(pad, SCHEMA_NIEUWSTE);
    auto db = Db::openen(pad, SQLITE_OPEN_READWRITE);
    EXPECT_TRUE(db);
    EXPECT_TRUE(db->exec("CREATE TABLE klanten (KlantID INTEGER PRIMARY KEY, Naam TEXT NOT NULL);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                         " INSERT INTO klanten SELECT i, 'Klant ' || i || ' ' || hex(randomblob(20)) FROM n;"));
    auto s = db->prepare("SELECT rootpage FROM sqlite_master WHERE name = 'klanten'");
    EXPECT_TRUE(s && s->stap().value_or(false));
    return s->geheel(0);
}

// 256 bytes of the page overwritten, as a bad sector or a stray write leaves it.
void pagina_beschadigen(const std::string& pad, std::int64_t pagina) {
    std::fstream f(pad, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f);
    f.seekp((pagina - 1) * 4096);
    const std::string rommel(256, '\xA5');
    f.write(rommel.data(), static_cast<std::streamsize>(rommel.size()));
    ASSERT_TRUE(f.flush());
}

// A damaged page is found at opening: the file is refused as damaged, before anything is
// written to it, and the text names the newest backup when the start-up found one.
TEST(Openen, BeschadigdePaginaWordtBijHetOpenenGeweigerd) {
    Map m;
    const std::string pad = m / "schade.sqlite";
    const std::int64_t wortel = bestand_met_klanten(pad);
    {
        auto goed = database_openen(pad);
        ASSERT_TRUE(goed) << database_open_melding(goed.error());
    }
    ::unlink((pad + "-kern").c_str());
    pagina_beschadigen(pad, wortel);
    const std::string voor = inhoud(pad);

    auto r = database_openen(pad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().soort, Soort::GeenDatabase);
    EXPECT_EQ(inhoud(pad), voor);
    EXPECT_FALSE(fs::exists(pad + "-kern"));
    EXPECT_FALSE(fs::exists(kopie_pad_voor_bijwerken(pad, 1)));
    EXPECT_EQ(met_taal(NL, [&] { return database_open_melding(r.error()); }),
              pad + " is geen VELDORIX-database of is beschadigd.");

    DatabaseOpenFout f = r.error();
    f.backup = m / "Backups/schade.backup-2026-12-01-1200-V2027.1.6.sqlite";
    for (auto [t, verwacht] :
         {std::pair{NL, pad + " is geen VELDORIX-database of is beschadigd. De nieuwste backup is " + f.backup +
                            "; zet die terug via Instellingen → Backup."},
          {EN, pad + " is not a VELDORIX database or is damaged. The newest backup is " + f.backup +
                   "; restore it via Settings → Backup."},
          {DE, pad + " ist keine VELDORIX-Datenbank oder ist beschädigt. Die neueste Sicherung ist " + f.backup +
                   "; stellen Sie sie über Einstellungen → Backup wieder her."}}) {
        EXPECT_EQ(met_taal(t, [&] { return database_open_melding(f); }), verwacht);
    }
}

// A file too large to check in time opens unchecked; the list that meets the damage answers
// in the user's language that the file is damaged, never SQLite's English.
TEST(Openen, SchadeDieEenLijstLaterVindtIsDeTekstVanDeGebruiker) {
    Map m;
    const std::string pad = m / "later.sqlite";
    pagina_beschadigen(pad, bestand_met_klanten(pad));
    auto staat = database_openen(pad, {.controle = std::chrono::milliseconds(0)});
    ASSERT_TRUE(staat) << database_open_melding(staat.error());

    ArmRegister arms;
    arms.exact("klanten", [](Opdracht& op) -> Uitkomst<Json> {
        return op.vergrendeld([](Db& db) -> Uitkomst<Json> {
            auto s = db.prepare("SELECT Naam FROM klanten ORDER BY KlantID");
            if (!s) return fout(s.error());
            Json uit = Json::array();
            for (;;) {
                auto r = s->stap();
                if (!r) return fout(r.error());
                if (!*r) return uit;
                uit.push_back(s->tekst(0));
            }
        });
    });
    Diensten diensten;
    const Aanroeper wie{"s1", "Tester"};
    for (auto [t, verwacht] :
         {std::pair{NL, "De database is beschadigd: deze gegevens kunnen niet gelezen worden. Zet de nieuwste backup "
                        "terug (Instellingen → Backup)."},
          {EN, "The database is damaged: this data cannot be read. Restore the newest backup (Settings → Backup)."}}) {
        auto a = met_taal(t, [&] { return opdracht_uitvoeren(arms, diensten, **staat, wie, "klanten", Json::object()); });
        ASSERT_FALSE(a) << a->dump().substr(0, 200);
        EXPECT_EQ(a.error(), verwacht);
    }
}

TEST(Openen, NieuwereVersieWordtGeweigerd) {
    Map m;
    const std::string pad = m / "v40.sqlite";
    bestand_met_versie(pad, 40);
    auto r = database_openen(pad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().soort, Soort::Nieuwer);
    EXPECT_EQ(r.error().versie, 40);
    std::string t = met_taal(EN, [&] { return database_open_melding(r.error()); });
    EXPECT_NE(t.find("(structure 40, this version " + std::string(PROGRAMMA_VERSIE) + " knows 39)"), std::string::npos) << t;
    // The lock is released again.
    bestand_met_versie(m / "v39.sqlite", SCHEMA_NIEUWSTE);
    EXPECT_TRUE(database_openen(pad).error().soort == Soort::Nieuwer);
}

// SQLite falls back to read-only when it cannot open the file for writing. Root writes every
// file, so the fallback is forced through a thin VFS that opens one file read-only.
sqlite3_vfs* echte_vfs = nullptr;
std::string alleen_lezen_pad;

int open_alleen_lezen(sqlite3_vfs*, const char* naam, sqlite3_file* f, int flags, int* uit) {
    if (naam && alleen_lezen_pad == naam && (flags & SQLITE_OPEN_MAIN_DB))
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    return echte_vfs->xOpen(echte_vfs, naam, f, flags, uit);
}

TEST(Openen, AlleenLeesbaarBestandWordtGeweigerd) {
    Map m;
    const std::string pad = m / "lees.sqlite";
    bestand_met_versie(pad, SCHEMA_NIEUWSTE);
    echte_vfs = sqlite3_vfs_find(nullptr);
    sqlite3_vfs shim = *echte_vfs;
    shim.zName = "vz-alleen-lezen";
    shim.xOpen = open_alleen_lezen;
    alleen_lezen_pad = fs::canonical(pad).string();
    ASSERT_EQ(sqlite3_vfs_register(&shim, 1), SQLITE_OK);
    auto r = database_openen(pad);
    sqlite3_vfs_register(echte_vfs, 1);
    sqlite3_vfs_unregister(&shim);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().soort, Soort::Openen);
    EXPECT_EQ(met_taal(EN, [&] { return database_open_melding(r.error()); }),
              "Cannot open database (" + pad + "): the file can only be read");
    // The lock is released again.
    EXPECT_TRUE(database_openen(pad));
}

TEST(Openen, MislukteUpgradeGeeftAndersInElkeTaal) {
    Map m;
    const std::string pad = m / "v2.sqlite";
    {
        // Version 2 without documents: the first step cannot run.
        Db db = legacy::basis(pad, false);
        legacy::tabel_weg(db, "cardpayments");
        ASSERT_TRUE(db.exec("PRAGMA user_version = 2"));
    }
    for (Taal t : {NL, EN, DE}) {
        auto r = met_taal(t, [&] { return database_openen(pad); });
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().soort, Soort::Anders);
        EXPECT_TRUE(database_open_melding(r.error()).starts_with("Database bijwerken naar versie 39: "))
            << database_open_melding(r.error());
    }
    // The first attempt took the copy and the later ones found it whole and used it again;
    // the file itself stayed at version 2.
    const std::string voor = std::string("v2.voor-") + PROGRAMMA_VERSIE;
    EXPECT_TRUE(fs::exists(m / (voor + ".sqlite").c_str()));
    EXPECT_FALSE(fs::exists(m / (voor + "-2.sqlite").c_str()));
    auto db = Db::openen(pad);
    ASSERT_TRUE(db);
    EXPECT_EQ(structuurversie_lezen(*db), 2);
}

// A stop while the safety copy is written (the child ends in the middle of it) leaves at the
// next start one whole copy under the plain name and no half one beside it; a damaged copy
// under the plain name from before is replaced.
TEST(Openen, AfgebrokenVeiligheidskopie) {
    for (bool beschadigd_ervoor : {false, true}) {
        Map m;
        const std::string pad = m / "v2.sqlite";
        {
            Db db = legacy::basis(pad, false);
            legacy::tabel_weg(db, "cardpayments");
            ASSERT_TRUE(db.exec("PRAGMA user_version = 2"));
        }
        const std::string kopie = kopie_pad_voor_bijwerken(pad, 1);
        if (beschadigd_ervoor) std::ofstream(kopie) << "half";
        pid_t kind = ::fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            auto stoppen = std::make_shared<StapHaken>();
            stoppen->voor_veiligheidskopie = [](const std::string& tijdelijk) {
                std::ofstream(tijdelijk) << "SQLite format 3";
                std::ofstream(tijdelijk + "-journal") << "journal";
                ::_exit(0);
            };
            (void)database_openen(pad, {.stappen = stoppen});
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(kind, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        (void)database_openen(pad);  // fails in its step, after the copy
        std::vector<std::string> kopieen;
        for (const auto& e : fs::directory_iterator(m.pad)) {
            std::string n = e.path().filename().string();
            if (n.find(".voor-") != std::string::npos) kopieen.push_back(n);
        }
        EXPECT_EQ(kopieen, std::vector<std::string>{fs::path(kopie).filename().string()}) << beschadigd_ervoor;
        struct stat st{};
        ASSERT_EQ(::stat(kopie.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        auto k = Db::openen(kopie);
        ASSERT_TRUE(k);
        EXPECT_EQ(structuurversie_lezen(*k), 2);
    }
}

TEST(Openen, DocumentenInDeMaakZonderBetalingVerdwijnen) {
    Map m;
    const std::string pad = m / "v.sqlite";
    bestand_met_versie(pad, SCHEMA_NIEUWSTE);
    {
        auto db = Db::openen(pad);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec(
            "INSERT INTO cards VALUES (1, 5), (2, 5), (3, 5);"
            "INSERT INTO cardlines (CardsHandle) VALUES (1), (1), (2), (3);"
            "INSERT INTO cardpayments (CardsHandle) VALUES (2);"
            "INSERT INTO cardsindemaak VALUES (1, 'a', NULL, '2026-01-01 10:00:00'), (2, 'b', NULL, '2026-01-01 10:00:00');"));
    }
    auto r = database_openen(pad);
    ASSERT_TRUE(r) << database_open_melding(r.error());
    Db& db = (*r)->db;
    EXPECT_EQ(legacy::tekst(db, "SELECT group_concat(CardsHandle) FROM (SELECT CardsHandle FROM cards ORDER BY 1)"), "2,3");
    EXPECT_EQ(legacy::getal(db, "SELECT COUNT(*) FROM cardlines"), 2);
    EXPECT_EQ(legacy::getal(db, "SELECT COUNT(*) FROM cardsindemaak"), 1);
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

TEST(Bijwerken, KopieNamen) {
    // The copy's name is `voor`, the program's version, then `na`.
    struct {
        const char* pad;
        int n;
        const char* voor;
        const char* na;
    } gevallen[] = {{"/d/veldorix.sqlite", 1, "/d/veldorix.voor-", ".sqlite"},
                    {"/d/veldorix.sqlite", 2, "/d/veldorix.voor-", "-2.sqlite"},
                    {"/d/veldorix.sqlite", 3, "/d/veldorix.voor-", "-3.sqlite"},
                    {"/d/data", 1, "/d/data.voor-", ".sqlite"},
                    {"/d/.data", 1, "/d/.data.voor-", ".sqlite"},
                    {"/d.x/data", 1, "/d.x/data.voor-", ".sqlite"},
                    {"/d/a.b.sqlite", 1, "/d/a.b.voor-", ".sqlite"}};
    for (const auto& g : gevallen)
        EXPECT_EQ(kopie_pad_voor_bijwerken(g.pad, g.n), g.voor + std::string(PROGRAMMA_VERSIE) + g.na) << g.pad;
}

TEST(Bijwerken, Versie2WordtInEenKeerVersie39MetKopie) {
    Map m;
    const std::string pad = m / "oud.sqlite";
    {
        Db db = legacy::basis(pad);
        legacy::rij(db, "klanten", {{"KlantID", 1}, {"Adres", "Markt 1"}});
        legacy::rij(db, "cards", {{"CardsHandle", 1}, {"MasterID", 1}, {"KlantID", 1}, {"CardDatum", 45000},
                                  {"TotaalBedragInclBTW", 121}});
        legacy::tot_versie(db, 2);
    }
    auto r = database_openen(pad);
    ASSERT_TRUE(r) << database_open_melding(r.error());
    Db& db = (*r)->db;
    EXPECT_EQ(structuurversie_lezen(db), SCHEMA_NIEUWSTE);
    EXPECT_EQ(legacy::getal(db, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(legacy::getal(db, "SELECT Openstaand FROM factuurstand WHERE CardsHandle = 1"), 121);
    // The copy holds the version-2 file.
    auto kopie = Db::openen(m / ("oud.voor-" + std::string(PROGRAMMA_VERSIE) + ".sqlite").c_str());
    ASSERT_TRUE(kopie);
    EXPECT_EQ(structuurversie_lezen(*kopie), 2);
    EXPECT_EQ(legacy::getal(*kopie, "SELECT COUNT(*) FROM cards"), 1);
}

// The schema version that cannot be read once `toegestaan` reads of it have passed: SQLite's
// authorizer refuses the statement "PRAGMA user_version" (not a write of it).
struct VersieWeigeren {
    int toegestaan = 0;
    int gelezen = 0;
    static int vraag(void* z, int actie, const char* a, const char* b, const char*, const char*) {
        auto* w = static_cast<VersieWeigeren*>(z);
        if (actie != SQLITE_PRAGMA || !a || std::string_view(a) != "user_version" || b) return SQLITE_OK;
        return w->gelezen++ < w->toegestaan ? SQLITE_OK : SQLITE_DENY;
    }
    void op(sqlite3* db) { sqlite3_set_authorizer(db, &VersieWeigeren::vraag, this); }
};

void versie2_bestand(const std::string& pad) {
    Db db = legacy::basis(pad);
    legacy::rij(db, "klanten", {{"KlantID", 1}, {"Adres", "Markt 1"}});
    legacy::rij(db, "cards", {{"CardsHandle", 1}, {"MasterID", 1}, {"KlantID", 1}, {"CardDatum", 45000},
                              {"TotaalBedragInclBTW", 121}});
    legacy::tot_versie(db, 2);
}

// A schema version that cannot be read, before the first step or after any later one, is a
// failure of the upgrade, never its end: what ran is rolled back and the file keeps version 2.
// The failure is the read's own (here the authorizer's refusal), not one of a damaged file.
TEST(Bijwerken, OnleesbareVersieIsGeenEindeVanDeStappen) {
    for (int toegestaan : {0, 1, 2, 5}) {
        SCOPED_TRACE(toegestaan);
        Map m;
        const std::string pad = m / "oud.sqlite";
        versie2_bestand(pad);
        auto db = Db::openen(pad);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec("PRAGMA foreign_keys = ON"));  // as the opening sets it
        VersieWeigeren w{toegestaan};
        w.op(db->ruw());
        auto r = database_bijwerken(*db, {}, Sleutelbos{SleutelbosSoort::bestand});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().soort, Foutsoort::fout);
        EXPECT_EQ(r.error().opslag, Opslagdetail::geen);
        EXPECT_EQ(r.error(), "Database bijwerken naar versie 39: PRAGMA user_version: not authorized");
        EXPECT_FALSE(db->in_transactie());
        sqlite3_set_authorizer(db->ruw(), nullptr, nullptr);
        EXPECT_EQ(structuurversie_lezen(*db), 2);
        EXPECT_EQ(legacy::getal(*db, "PRAGMA foreign_keys"), 1);
    }
    // The runner on its own says the same failure.
    Map m;
    versie2_bestand(m / "los.sqlite");
    auto db = Db::openen(m / "los.sqlite");
    ASSERT_TRUE(db);
    VersieWeigeren w{1};
    w.op(db->ruw());
    ASSERT_TRUE(db->exec("BEGIN"));
    auto stappen = migraties_uitvoeren(*db, {});
    ASSERT_FALSE(stappen);
    EXPECT_EQ(stappen.error().soort, Foutsoort::fout);
    EXPECT_EQ(stappen.error().opslag, Opslagdetail::geen);
    ASSERT_TRUE(db->exec("ROLLBACK"));
}

// Every connection the opening makes is handed to the test, which turns the reading of its
// schema version off once the upgrade has begun (at its safety copy).
sqlite3* geopend = nullptr;
int bij_openen(sqlite3* db, char**, const sqlite3_api_routines*) {
    geopend = db;
    return SQLITE_OK;
}

// The reading of the schema version fails once the upgrade has begun, for a cause that says
// nothing of the file: the authorizer refuses it, or another program takes the file's lock as
// it is read and holds it past the busy wait (three seconds). The opening is refused with that
// cause, never as a damaged file (whose newest backup the start would offer instead of data
// that is sound), and the next opening upgrades the file.
TEST(Openen, OnleesbareVersieBijHetBijwerkenZegtHaarOorzaak) {
    struct Slot {
        sqlite3* ander = nullptr;
        static int vraag(void* z, int actie, const char* a, const char*, const char*, const char*) {
            auto* s = static_cast<Slot*>(z);
            if (actie == SQLITE_PRAGMA && a && std::string_view(a) == "user_version" && sqlite3_get_autocommit(s->ander)) {
                EXPECT_EQ(sqlite3_exec(s->ander, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
            }
            return SQLITE_OK;
        }
    };
    const struct {
        const char* naam;
        bool slot;
        const char* oorzaak;
    } gevallen[] = {{"geweigerd", false, "not authorized"},
                    {"slot", true, "een ander programma houdt het bestand vergrendeld"}};
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        Map m;
        const std::string pad = m / "oud.sqlite";
        versie2_bestand(pad);
        VersieWeigeren w;
        Slot slot;
        if (g.slot) {
            ASSERT_EQ(sqlite3_open(pad.c_str(), &slot.ander), SQLITE_OK);
        }
        auto haken = std::make_shared<StapHaken>();
        haken->voor_veiligheidskopie = [&](const std::string&) {
            ASSERT_TRUE(geopend);
            if (g.slot)
                sqlite3_set_authorizer(geopend, &Slot::vraag, &slot);
            else
                w.op(geopend);
        };
        ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(&bij_openen)), SQLITE_OK);
        auto r = met_taal(NL, [&] { return database_openen(pad, {.stappen = haken}); });
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&bij_openen));
        geopend = nullptr;
        if (slot.ander) {
            EXPECT_FALSE(sqlite3_get_autocommit(slot.ander)) << "the lock was taken";
            (void)sqlite3_exec(slot.ander, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(slot.ander);
        }
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().soort, Soort::Anders);
        EXPECT_EQ(database_open_melding(r.error()),
                  std::string("Database bijwerken naar versie 39: PRAGMA user_version: ") + g.oorzaak);
        // Nothing of the upgrade stayed, the lock is free: a next opening upgrades the file.
        {
            auto db = Db::openen(pad);
            ASSERT_TRUE(db);
            EXPECT_EQ(structuurversie_lezen(*db), 2);
        }
        auto weer = database_openen(pad);
        ASSERT_TRUE(weer) << database_open_melding(weer.error());
        EXPECT_EQ(structuurversie_lezen((*weer)->db), SCHEMA_NIEUWSTE);
    }
}

TEST(Bijwerken, MislukteStapLaatAllesStaanEnSleutelsWeerAan) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec("PRAGMA foreign_keys = ON; CREATE TABLE x (a); PRAGMA user_version = 2"));
    // In memory: no copy; the first step finds no documents.
    auto r = database_bijwerken(*db, {}, Sleutelbos{SleutelbosSoort::bestand});
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Database bijwerken naar versie 39: Facturen (")) << r.error();
    EXPECT_EQ(structuurversie_lezen(*db), 2);
    EXPECT_FALSE(db->in_transactie());
    EXPECT_EQ(legacy::getal(*db, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(legacy::getal(*db, "SELECT COUNT(*) FROM sqlite_master"), 1);
    // The newest version is left alone: no transaction, nothing done.
    ASSERT_TRUE(db->exec("PRAGMA user_version = 39"));
    EXPECT_TRUE(database_bijwerken(*db, {}, Sleutelbos{SleutelbosSoort::bestand}));
}

}  // namespace
}  // namespace vz
