// The database that the start cannot read: a full disk and a failing disk (while SQLite plays
// back the journal that a stopped write left, or as it grows its shared-memory file), a disk that
// does not read, and a lock that another program holds past the busy wait, are each told as
// themselves and name no backup; the file is left as it was and opens once the cause has gone.
// Only a file that the read finds damaged is refused as damaged, with its newest backup.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/opstart.h"
#include "app/registratie.h"
#include "db/hulp.h"
#include "kern/taal.h"
#include "lus.h"
#include "opwaardering/openen.h"
#include "overname/nieuw.h"
#include "platform/route.h"
#include "platform/verbinding.h"
#include "tools/variabele.h"

using namespace vz;
using namespace vz::test;
namespace fs = std::filesystem;

namespace {

// Done to every connection that opens the database, before it reads anything (SQLite calls
// it from within the opening).
std::function<void(sqlite3*)> bij_openen;
int openen_haak(sqlite3* db, char**, const sqlite3_api_routines*) {
    if (bij_openen) bij_openen(db);
    return SQLITE_OK;
}

std::string inhoud(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void uitvoeren(sqlite3* db, const char* sql) {
    char* fout = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &fout), SQLITE_OK) << sql << ": " << (fout ? fout : "");
    sqlite3_free(fout);
}

// A database of this program with one customer and two thousand rows of other data, in the
// rollback-journal mode, and two backups of it in the folder beside it.
struct Start {
    TijdelijkeMap t{"vz-versie"};
    fs::path db = t.pad / "zaak.sqlite";
    fs::path nieuwste = t.pad / "Backups" / "zaak.backup-2026-12-01-0900-V2027.1.6.sqlite";
    Omgeving appdata{"APPDATA", (t.pad / "roaming").string()};
    Omgeving localappdata{"LOCALAPPDATA", (t.pad / "local").string()};
    Omgeving run{"XDG_RUNTIME_DIR", (t.pad / "run").string()};
    Omgeving profiel{"VELDORIX_PROFIEL", std::nullopt};
    Omgeving pad{"VELDORIX_DB", db.string()};

    Start() {
        fs::create_directories(t.pad / "run");
        fs::create_directories(t.pad / "roaming/nl.veldorix.zev");
        char programma[] = "veldorix-zev";
        char* argv[] = {programma, nullptr};
        opdrachtregel_zetten(1, argv);
        auto r = database_nieuw_maken(db.string());
        EXPECT_TRUE(r) << (r ? "" : r.error());
        sqlite3* d = nullptr;
        EXPECT_EQ(sqlite3_open(db.c_str(), &d), SQLITE_OK);
        uitvoeren(d, "PRAGMA journal_mode = DELETE; INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Bakkerij');"
                     "CREATE TABLE vulling (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                     " INSERT INTO vulling SELECT zeroblob(200) FROM n");
        sqlite3_close(d);
        fs::create_directories(nieuwste.parent_path());
        fs::copy_file(db, t.pad / "Backups" / "zaak.backup-2026-11-30-1800-V2027.1.6.sqlite");
        fs::copy_file(db, nieuwste);
    }

    // What a write stopped halfway leaves: a transaction that changed every page of the data, the
    // changed pages already in the file (a small cache spills them) and the journal that undoes
    // them beside it. The file keeps its size, so that playing the journal back is its sync and
    // then the pages written back.
    void half_geschreven() {
        const fs::path werk = t.pad / "werk.sqlite";
        fs::copy_file(db, werk);
        sqlite3* d = nullptr;
        ASSERT_EQ(sqlite3_open(werk.c_str(), &d), SQLITE_OK);
        uitvoeren(d, "PRAGMA cache_size = 2; BEGIN; UPDATE vulling SET x = randomblob(200);"
                     " UPDATE klanten SET Bedrijfsnaam = 'Half'");
        ASSERT_TRUE(fs::exists(werk.string() + "-journal"));
        ASSERT_NE(inhoud(werk), inhoud(db)) << "the changed pages are in the file";
        fs::copy_file(werk, db, fs::copy_options::overwrite_existing);
        fs::copy_file(werk.string() + "-journal", db.string() + "-journal");
        uitvoeren(d, "ROLLBACK");
        sqlite3_close(d);
        fs::remove(werk);
    }

    // The start, with `haak` done to each connection to the database as it opens, and its
    // opdrachten run by the command core with every arm of the program.
    std::shared_ptr<AppStaat> opstarten(std::function<void(sqlite3*)> haak = {}) {
        bij_openen = [&, haak](sqlite3* d) {
            const char* bestand = sqlite3_db_filename(d, "main");
            if (haak && bestand && fs::path(bestand).filename() == db.filename()) haak(d);
        };
        EXPECT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(&openen_haak)), SQLITE_OK);
        OpstartHaken haken;
        haken.lokale_weg = [this](DatabaseStaat& d, const Aanroeper& wie, std::string_view naam, const Json& args) {
            return opdracht_uitvoeren(arms, diensten, d, wie, naam, args);
        };
        auto s = opstart_setup(haken, Diensten{});
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&openen_haak));
        bij_openen = nullptr;
        EXPECT_TRUE(s) << (s ? "" : s.error());
        return s ? *s : nullptr;
    }

    // The start; the reason it has no data, or nothing when it opened the database.
    std::optional<DatabaseOpenFout> starten(std::function<void(sqlite3*)> haak = {}) {
        auto s = opstarten(std::move(haak));
        if (!s || s->database) return std::nullopt;
        EXPECT_TRUE(s->reden && std::holds_alternative<RedenFout>(*s->reden)) << geen_gegevens_reden(s->reden);
        if (!s->reden || !std::holds_alternative<RedenFout>(*s->reden)) return std::nullopt;
        return std::get<RedenFout>(*s->reden).fout;
    }

    // The size of a page of the file, from its header.
    std::int64_t pagina() {
        const std::string kop = inhoud(db).substr(16, 2);
        const int p = (static_cast<unsigned char>(kop[0]) << 8) | static_cast<unsigned char>(kop[1]);
        return p == 1 ? 65536 : p;
    }

    // Larger than the start checks (OPEN_CONTROLE_MAX_BYTES): the header counts pages of
    // nothing at the file's end, holes that take no room on the disk.
    void groot_maken() {
        const std::int64_t p = pagina(), n = OPEN_CONTROLE_MAX_BYTES / p + 1024;
        fs::resize_file(db, static_cast<std::uintmax_t>(n * p));
        std::fstream b(db, std::ios::in | std::ios::out | std::ios::binary);
        b.seekp(28);
        const char telling[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                                 static_cast<char>(n)};
        b.write(telling, 4);
    }

    // The file in WAL mode with its last change still in the WAL file, as a program that stopped
    // before a checkpoint leaves it: a table of its own with one row.
    void met_wal() {
        sqlite3* d = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &d), SQLITE_OK);
        ASSERT_EQ(sqlite3_db_config(d, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
        uitvoeren(d, "PRAGMA journal_mode = WAL; CREATE TABLE walrij (x); INSERT INTO walrij VALUES (1)");
        sqlite3_close(d);
        ASSERT_GT(fs::file_size(db.string() + "-wal"), 0u);
    }

    ArmRegister arms = [] {
        ArmRegister r;
        alle_arms_registreren(r);
        return r;
    }();
    Diensten diensten = diensten_bouwen();

    // The database opens and holds its customer and its data, and nothing of the stopped write.
    void opent_heel() {
        auto d = database_openen(db.string());
        ASSERT_TRUE(d) << database_open_melding(d.error());
        auto s = (*d)->db.prepare("SELECT (SELECT group_concat(Bedrijfsnaam) FROM klanten) || ' '"
                                  " || (SELECT count(*) FROM vulling WHERE x = zeroblob(200))");
        ASSERT_TRUE(s && s->stap().value_or(false));
        EXPECT_EQ(s->tekst(0), "Bakkerij 2000");
        EXPECT_FALSE(fs::exists(db.string() + "-journal"));
    }
};

std::string melding(const DatabaseOpenFout& f, Taal t = NL) {
    return met_taal(t, [&] { return database_open_melding(f); });
}

// What a file holds, without keeping its bytes: a file over the size of the check is large.
std::size_t vingerafdruk(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string stuk(1 << 20, '\0');
    std::size_t h = 0;
    while (in.read(stuk.data(), static_cast<std::streamsize>(stuk.size())) || in.gcount() > 0) {
        h = h * 1000003 ^ std::hash<std::string_view>{}(std::string_view(stuk.data(), static_cast<std::size_t>(in.gcount())));
        if (!in) break;
    }
    return h;
}

constexpr const char* LEESFOUT = "De schijf gaf een leesfout: deze gegevens kunnen niet gelezen worden. Probeer het "
                                 "opnieuw; komt de fout terug, laat dan de schijf nakijken.";

}  // namespace

// The disk takes the sync of the journal but refuses the pages written back from it, as a full
// disk (ENOSPC, which the test VFS gives as SQLITE_FULL) or a failing one (EIO) does, from the
// connection's opening on and again at each of its statements: the journal cannot be played
// back, so the version cannot be read.
TEST(Schrijffout, OnleesbareVersieOpEenVolleOfKapotteSchijf) {
    for (const auto& [fout, schijf] : {std::pair{ENOSPC, "vol"}, {EIO, "fout"}}) {
        SCOPED_TRACE(schijf);
        Start s;
        const std::string reden = fout == ENOSPC ? "de schijf met de map " + s.db.parent_path().string() +
                                                       " is vol; maak daar ruimte vrij en start het programma opnieuw"
                                                 : "de schijf gaf een schrijffout";
        s.half_geschreven();
        static int storing;
        storing = fout;
        auto f = s.starten([](sqlite3* d) {
            auto wapenen = [] { schrijffout::wapenen(2, storing, true); };  // the journal's sync first, then the pages
            wapenen();
            sqlite3_trace_v2(
                d, SQLITE_TRACE_STMT,
                [](unsigned, void*, void*, void*) {
                    schrijffout::wapenen(2, storing, true);
                    return 0;
                },
                nullptr);
        });
        schrijffout::ontwapenen();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->soort, DatabaseOpenFout::Soort::Openen);
        EXPECT_EQ(f->backup, "");
        EXPECT_EQ(melding(*f), "Kan database niet openen (" + s.db.string() + "): " + reden);
        EXPECT_TRUE(fs::exists(s.db.string() + "-journal")) << "the journal that undoes the stopped write stays";
        s.opent_heel();
    }
}

// Another program holds the file's lock, taken as the start reads the version and held past the
// busy wait (three seconds).
TEST(Schrijffout, OnleesbareVersieDoorEenSlotVanEenAnderProgramma) {
    Start s;
    sqlite3* ander = nullptr;
    ASSERT_EQ(sqlite3_open(s.db.c_str(), &ander), SQLITE_OK);
    auto f = s.starten([ander](sqlite3* d) {
        sqlite3_trace_v2(
            d, SQLITE_TRACE_STMT,
            [](unsigned, void* houder, void*, void* sql) {
                if (std::string_view(static_cast<const char*>(sql)) == "PRAGMA user_version" &&
                    sqlite3_get_autocommit(static_cast<sqlite3*>(houder)))
                    uitvoeren(static_cast<sqlite3*>(houder), "BEGIN EXCLUSIVE");
                return 0;
            },
            ander);
    });
    uitvoeren(ander, "ROLLBACK");
    sqlite3_close(ander);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->soort, DatabaseOpenFout::Soort::Openen);
    EXPECT_EQ(f->backup, "");
    EXPECT_EQ(melding(*f), "Kan database niet openen (" + s.db.string() + "): een ander programma houdt het bestand vergrendeld");
    EXPECT_EQ(melding(*f, EN), "Cannot open database (" + s.db.string() + "): another program holds the file locked");
    EXPECT_EQ(melding(*f, DE), "Datenbank kann nicht geöffnet werden (" + s.db.string() +
                                   "): ein anderes Programm hält die Datei gesperrt");
    s.opent_heel();
}

// A header whose page size is no power of two: the version read says the file is no database,
// and the start names the newest backup.
TEST(Schrijffout, OnleesbareVersieVanEenBeschadigdBestand) {
    Start s;
    {
        std::fstream b(s.db, std::ios::in | std::ios::out | std::ios::binary);
        b.seekp(16);
        b.write("\x03\x00", 2);
    }
    auto f = s.starten();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->soort, DatabaseOpenFout::Soort::GeenDatabase);
    EXPECT_EQ(melding(*f), s.db.string() + " is geen VELDORIX-database of is beschadigd. De nieuwste backup is " +
                               s.nieuwste.string() + "; zet die terug via Instellingen → Backup.");
}

// A disk that fails every read of the database file (EIO) from the start on, from its header
// (read by the opening itself) or from SQLite's first page: a read error of the disk, no backup
// named, the file as it was; it opens once the disk reads again. A header that reads and is no
// SQLite database's is still told damaged, with the newest backup.
TEST(Schrijffout, OpenenOpEenSchijfDieNietLeestZegtEenLeesfout) {
    const struct {
        const char* naam;
        std::uint64_t vanaf;  // the read that fails first (the header is the first)
        bool kop_kapot;
    } gevallen[] = {{"kop", 1, false}, {"eerste pagina", 2, false}, {"beschadigde kop", 0, true}};
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        Start s;
        if (g.kop_kapot) {
            std::fstream b(s.db, std::ios::in | std::ios::out | std::ios::binary);
            b.write("Geen SQLite hier", 16);
        }
        const std::string voor = inhoud(s.db);
        if (g.vanaf) schrijffout::lezen_wapenen(g.vanaf, EIO, true);
        auto f = s.starten();
        schrijffout::lezen_ontwapenen();
        ASSERT_TRUE(f);
        EXPECT_EQ(inhoud(s.db), voor);
        EXPECT_FALSE(fs::exists(s.db.string() + "-kern") && g.vanaf == 1) << "nothing is made beside an unread file";
        if (g.kop_kapot) {
            EXPECT_EQ(f->soort, DatabaseOpenFout::Soort::GeenDatabase);
            EXPECT_EQ(melding(*f), s.db.string() + " is geen VELDORIX-database of is beschadigd. De nieuwste backup is " +
                                       s.nieuwste.string() + "; zet die terug via Instellingen → Backup.");
            continue;
        }
        EXPECT_EQ(f->soort, DatabaseOpenFout::Soort::Openen);
        EXPECT_EQ(f->backup, "");
        EXPECT_EQ(melding(*f), "Kan database niet openen (" + s.db.string() + "): de schijf gaf een leesfout");
        EXPECT_EQ(melding(*f, EN), "Cannot open database (" + s.db.string() + "): the disk reported a read error");
        EXPECT_EQ(melding(*f, DE),
                  "Datenbank kann nicht geöffnet werden (" + s.db.string() + "): der Datenträger meldete einen Lesefehler");
        s.opent_heel();
    }
}

// A start on a full disk: the database in WAL mode, whose shared-memory file the start must
// grow, and the disk refuses it (ENOSPC), as SQLite meets a full disk at an opening: the disk is
// full, with the folder where room must be made, no backup named, the file as it was; it opens
// once there is room.
TEST(Schrijffout, OpenenOpEenVolleSchijfZegtVolMetDeMap) {
    Start s;
    {
        sqlite3* d = nullptr;
        ASSERT_EQ(sqlite3_open(s.db.c_str(), &d), SQLITE_OK);
        uitvoeren(d, "PRAGMA journal_mode = WAL");
        sqlite3_close(d);
    }
    ASSERT_FALSE(fs::exists(s.db.string() + "-shm"));
    const std::string voor = inhoud(s.db);
    auto f = s.starten([](sqlite3*) { schrijffout::wapenen(1, ENOSPC, true); });
    schrijffout::ontwapenen();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->soort, DatabaseOpenFout::Soort::Openen);
    EXPECT_EQ(f->backup, "");
    const std::string map = s.db.parent_path().string();
    EXPECT_EQ(melding(*f), "Kan database niet openen (" + s.db.string() + "): de schijf met de map " + map +
                               " is vol; maak daar ruimte vrij en start het programma opnieuw");
    EXPECT_EQ(melding(*f, EN), "Cannot open database (" + s.db.string() + "): the disk that holds the folder " + map +
                                   " is full; free some space there and start the program again");
    EXPECT_EQ(melding(*f, DE), "Datenbank kann nicht geöffnet werden (" + s.db.string() + "): der Datenträger mit dem Ordner " +
                                   map + " ist voll; schaffen Sie dort Platz und starten Sie das Programm erneut");
    EXPECT_EQ(inhoud(s.db), voor);
    auto d = database_openen(s.db.string());
    ASSERT_TRUE(d) << database_open_melding(d.error());
}

// A disk that gives the file's header and fails a later read (EIO): every page after the first,
// or the WAL file alone, from the start on, for a file the start checks and for one over the
// size it checks. The start tells a read error of the disk, names no backup, leaves the files as
// they were (SQLite reports such a read as a damaged file), and the opdrachten answer with that
// reason; the file opens once the disk reads again.
TEST(Schrijffout, OpenenOpEenSchijfDieEenPaginaNietLeestZegtEenLeesfout) {
    const struct {
        const char* naam;
        bool wal, groot;
    } gevallen[] = {{"een pagina", false, false},
                    {"het WAL-bestand", true, false},
                    {"een pagina van een groot bestand", false, true},
                    {"het WAL-bestand van een groot bestand", true, true}};
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        Start s;
        if (g.groot) s.groot_maken();
        if (g.wal) s.met_wal();
        const fs::path wal = s.db.string() + "-wal";
        const std::size_t voor = vingerafdruk(s.db), wal_voor = vingerafdruk(wal);
        const schrijffout::Leesbereik bereik = g.wal ? schrijffout::Leesbereik{schrijffout::Leesbestand::wal, 0}
                                                     : schrijffout::Leesbereik{schrijffout::Leesbestand::database, s.pagina()};
        schrijffout::lezen_wapenen(1, EIO, true, bereik);
        auto staat = s.opstarten();
        schrijffout::lezen_ontwapenen();
        ASSERT_TRUE(staat && !staat->database && staat->reden && std::holds_alternative<RedenFout>(*staat->reden))
            << (staat ? geen_gegevens_reden(staat->reden) : "");
        const DatabaseOpenFout& f = std::get<RedenFout>(*staat->reden).fout;
        EXPECT_EQ(f.backup, "");
        const std::string reden = melding(f);
        EXPECT_TRUE(reden.ends_with("de schijf gaf een leesfout")) << reden;
        EXPECT_EQ(reden.find("beschadigd"), std::string::npos) << reden;
        for (const char* naam : {"db_info", "klanten", "facturen"}) {
            auto r = met_taal(NL, [&] { return opdracht_lokaal_of_hoofd(*staat, naam, Json::object()); });
            ASSERT_FALSE(r) << naam;
            EXPECT_EQ(r.error().tekst(), reden) << naam;
        }
        EXPECT_EQ(vingerafdruk(s.db), voor);
        EXPECT_EQ(vingerafdruk(wal), wal_voor);
        s.opent_heel();
    }
}

// A disk that fails every page after the first once the start opened the file (larger than the
// start checks, so that it opened it unchecked): the customers' and invoices' lists tell a read
// error of the disk, not a damaged file, and answer again once the disk reads; the file stays as
// it was.
TEST(Schrijffout, OpdrachtenOpEenSchijfDieEenPaginaNietLeestZeggenEenLeesfout) {
    Start s;
    s.groot_maken();
    auto staat = s.opstarten();
    ASSERT_TRUE(staat && staat->database) << (staat ? geen_gegevens_reden(staat->reden) : "");
    const std::size_t voor = vingerafdruk(s.db);
    const auto vragen = [&](const char* naam) {
        return met_taal(NL, [&] { return opdracht_lokaal_of_hoofd(*staat, naam, Json{{"klantId", 1}}); });
    };
    // What the start read stays in the connection's cache; the disk fails what it must read anew.
    sqlite3_db_release_memory(staat->database->db.ruw());
    schrijffout::lezen_wapenen(1, EIO, true, {schrijffout::Leesbestand::database, s.pagina()});
    for (const char* naam : {"klanten", "facturen"}) {
        auto r = vragen(naam);
        ASSERT_FALSE(r) << naam;
        EXPECT_EQ(r.error().tekst(), LEESFOUT) << naam;
        EXPECT_EQ(r.error().soort, Foutsoort::opslag) << naam;
    }
    schrijffout::lezen_ontwapenen();
    for (const char* naam : {"db_info", "klanten", "facturen"}) {
        auto r = vragen(naam);
        EXPECT_TRUE(r) << naam << ": " << r.error();
    }
    EXPECT_EQ(vingerafdruk(s.db), voor);
}
