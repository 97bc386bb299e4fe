#include "opwaardering/openen.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "db/hulp.h"
#include "opwaardering/aanvullen.h"
#include "opwaardering/hulp.h"
#include "opwaardering/migratie.h"
#include "opwaardering/voorraadview.h"
#include "kern/sessies.h"
#include "kern/argumenten.h"
#include "kern/taal.h"
#include "platform/schrijffout.h"
#include "platform/slotbestand.h"
#include "verkoop/factuur_wissen.h"
#include "vz/versie.h"

namespace vz {

namespace {

using Soort = DatabaseOpenFout::Soort;

std::unexpected<DatabaseOpenFout> weigeren(Soort s, std::string pad, std::string tekst = {}, std::int64_t versie = 0) {
    return std::unexpected(DatabaseOpenFout{s, std::move(pad), std::move(tekst), versie});
}

std::string canoniek(const std::string& pad) {
    char buf[PATH_MAX];
    if (::realpath(pad.c_str(), buf)) return buf;
    return pad;
}

// A path as text for the user: invalid UTF-8 bytes become U+FFFD.
std::string pad_tonen(std::string_view pad) {
    std::string uit;
    size_t i = 0;
    while (i < pad.size()) {
        unsigned char b = static_cast<unsigned char>(pad[i]);
        int n = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        bool goed = n >= 0 && i + n < pad.size();
        char32_t c = n == 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; goed && k <= n; ++k) {
            unsigned char v = static_cast<unsigned char>(pad[i + k]);
            if ((v & 0xC0) != 0x80) goed = false;
            c = (c << 6) | (v & 0x3F);
        }
        static constexpr char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (goed && (c < minimum[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) goed = false;
        if (goed) {
            uit.append(pad.substr(i, n + 1));
            i += n + 1;
        } else {
            uit += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return uit;
}

// What the file's header says before anything (a lock file, SQLite's own files) is made
// beside it: whether it can be a whole SQLite database (a regular file that starts with the
// SQLite header and is not shorter than the pages the header counts), or that the disk did not
// give the header: a read that fails says nothing of the file, which may well be sound.
enum class Kop { goed, geen_database, leesfout };

Kop sqlite_kop(const std::string& pad, int& leesfout) {
    int fd = ::open(pad.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Kop::goed;  // unreadable here: SQLite's own message says why
    struct stat st{};
    unsigned char kop[100] = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 512) {
        ::close(fd);
        return Kop::geen_database;
    }
    ssize_t gelezen = schrijffout::leespunt(schrijffout::Leesbestand::database, 0) != 0 ? -1 : 0;
    while (gelezen == 0 && (gelezen = ::pread(fd, kop, sizeof kop, 0)) < 0 && errno == EINTR) gelezen = 0;
    leesfout = gelezen < 0 ? errno : 0;
    ::close(fd);
    if (gelezen < 0) return Kop::leesfout;
    if (gelezen != static_cast<ssize_t>(sizeof kop) || std::memcmp(kop, "SQLite format 3\0", 16) != 0)
        return Kop::geen_database;
    auto be32 = [&](int i) {
        return (std::uint32_t{kop[i]} << 24) | (std::uint32_t{kop[i + 1]} << 16) | (std::uint32_t{kop[i + 2]} << 8) | kop[i + 3];
    };
    std::uint64_t pagina = (std::uint32_t{kop[16]} << 8) | kop[17];
    if (pagina == 1) pagina = 65536;
    // The page count in the header holds only while its change counter matches.
    if (be32(24) == be32(92) && be32(28) > 0 && static_cast<std::uint64_t>(st.st_size) < pagina * be32(28))
        return Kop::geen_database;
    return Kop::goed;
}

// A file of the old VELDORIX structure has its main tables.
bool veldorix_tabellen(Db& db) {
    auto s = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('cards', 'company')");
    if (!s) return false;
    auto r = s->stap();
    return r && *r && s->geheel(0) > 0;
}

// What the check of the file found: damage, or a failure of the disk under it (its SQLite
// code: a read that the disk failed, db/leesvfs.h), or neither.
struct Bevinding {
    bool schade = false;
    int schijf = 0;
};

// Whether SQLite finds the file whole: PRAGMA quick_check reads every page of every table and
// index (it does not compare indexes with their tables, which would cost a sort per index).
// A progress handler ends it at the deadline; a check that did not finish, or that failed for
// another reason than damage or a read of the disk, counts as whole: only a damage found refuses
// the file as damaged, and a disk that did not give a page refuses it as the disk's failure.
Bevinding controleren(Db& db, std::chrono::milliseconds hoogstens) {
    if (hoogstens <= std::chrono::milliseconds::zero()) return {};
    const auto paginas = geheel_lezen(db, "PRAGMA page_count"), maat = geheel_lezen(db, "PRAGMA page_size");
    if (paginas && maat && *paginas * *maat > OPEN_CONTROLE_MAX_BYTES) return {};
    using klok = std::chrono::steady_clock;
    const klok::time_point grens = klok::now() + hoogstens;
    auto afbreken = [](void* g) -> int { return klok::now() >= *static_cast<const klok::time_point*>(g) ? 1 : 0; };
    sqlite3_progress_handler(db.ruw(), 1000, afbreken, const_cast<klok::time_point*>(&grens));
    Bevinding b;
    if (auto uitslag = heelheid_lezen(db)) {
        b.schade = *uitslag != "ok";
    } else if (uitslag.error().opslag != Opslagdetail::geen) {
        b.schijf = sqlite_oorzaak(uitslag.error());  // a read the disk failed
    } else {
        const int code = sqlite3_errcode(db.ruw()) & 0xff;
        b.schade = code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
    }
    sqlite3_progress_handler(db.ruw(), 0, nullptr, nullptr);
    return b;
}

}  // namespace

std::expected<std::shared_ptr<DatabaseStaat>, DatabaseOpenFout> database_openen(std::string pad, OpenOpties opties) {
    // 1. Existence: only a definite "no" refuses; an unanswerable question goes on.
    struct stat st;
    if (::stat(pad.c_str(), &st) != 0 && errno == ENOENT) return weigeren(Soort::NietMeer, pad);
    int leesfout = 0;
    switch (sqlite_kop(pad, leesfout)) {
        case Kop::goed: break;
        case Kop::geen_database: return weigeren(Soort::GeenDatabase, pad);
        case Kop::leesfout: {
            auto f = weigeren(Soort::Openen, pad, std::strerror(leesfout));
            f.error().versiefout = SQLITE_IOERR_READ;
            return f;
        }
    }

    // 2. Lock file beside the canonical path, so that two spellings of one file share it.
    const std::string canon = canoniek(pad);
    const std::string kernpad = canon + "-kern";
    struct stat kern_st;
    const bool kern_was_er = ::lstat(kernpad.c_str(), &kern_st) == 0;
    // 3. The lock: exclusive, whole file, without waiting; from here every return releases it.
    auto slot = ofd_slot_nemen(kernpad);
    if (!slot) {
        switch (slot.error().soort) {
            case Slotfout::Soort::Openen: return weigeren(Soort::Maken, kernpad, std::strerror(slot.error().fout));
            case Slotfout::Soort::Bezet: return weigeren(Soort::AlOpen, pad);
            case Slotfout::Soort::Vergrendelen:
                return weigeren(Soort::Vergrendelen, kernpad, std::strerror(slot.error().fout));
        }
    }

    // 4. Connection: read-write, never created; our own mutex serialises all use.
    // SQLite reads the file's header here already: a disk that does not read, or is full, is
    // told as such.
    auto db = Db::openen(pad, SQLITE_OPEN_READWRITE);
    if (!db) {
        auto f = weigeren(Soort::Openen, pad, db.error());
        f.error().versiefout = sqlite_oorzaak(db.error());
        return f;
    }
    // SQLite quietly falls back to read-only when the file or its folder cannot be written;
    // working on such a file would fail at the first save, so it is refused here.
    if (sqlite3_db_readonly(db->ruw(), "main") == 1) {
        auto f = weigeren(Soort::Openen, pad);
        f.error().alleen_lezen = true;
        return f;
    }

    // 5. Connection settings; failures are ignored.
    sqlite3_busy_timeout(db->ruw(), 3000);
    (void)db->exec("PRAGMA foreign_keys = ON;");

    // SQLite's file of another program, or one damaged past its header: no lock file stays.
    auto geen_database = [&] {
        if (!kern_was_er) ::unlink(kernpad.c_str());
        return weigeren(Soort::GeenDatabase, pad);
    };
    // A schema version that cannot be read refuses the file as damaged only when the read found
    // it damaged; a full disk, a disk error or a lock held past the busy wait is told as what
    // it is, and the file, which may well be sound, is left as it is for when that has passed.
    auto versie_niet_gelezen = [&](const Fout& e) {
        if (e.opslag == Opslagdetail::schade) return geen_database();
        auto f = weigeren(Soort::Openen, pad, e.tekst());
        f.error().versiefout = sqlite_oorzaak(e);
        return f;
    };

    // 6. and 7. The schema version.
    auto v = geheel_lezen(*db, "PRAGMA user_version");
    if (!v) return versie_niet_gelezen(v.error());
    if (*v < 2 && !veldorix_tabellen(*db)) return geen_database();
    if (*v < 2) return weigeren(Soort::OudeStructuur, pad);
    auto v2 = geheel_lezen(*db, "PRAGMA user_version");
    if (!v2) return versie_niet_gelezen(v2.error());
    if (*v2 >= SCHEMA_NIEUWSTE + 1) return weigeren(Soort::Nieuwer, pad, {}, *v2);

    // 7b. A damaged file is refused before anything writes to it; no lock file stays for it. A
    // disk that fails to read a page is told as such, as at the header, and the file, which may
    // well be sound, is left as it is.
    const Bevinding gevonden = controleren(*db, opties.controle);
    if (gevonden.schade) {
        db->cache_legen();
        return geen_database();
    }
    if (gevonden.schijf != 0) {
        auto f = weigeren(Soort::Openen, pad, sqlite3_errstr(gevonden.schijf));
        f.error().versiefout = gevonden.schijf;
        return f;
    }

    // 8. Upgrade (nothing for the newest version).
    static const StapHaken geen;
    if (auto r = database_bijwerken(*db, opties.stappen ? *opties.stappen : geen, opties.sleutelbos); !r) {
        // A file found damaged on the way, its schema version among it, is refused as in 7b;
        // any other failure (a version that a full disk kept from being read) as itself.
        if (r.error().opslag == Opslagdetail::schade) {
            db->cache_legen();
            return geen_database();
        }
        return weigeren(Soort::Anders, pad, r.error());
    }

    // A full or failing disk met from here on is told as such, in the user's language.
    Db::draad_opslagfout_wissen();
    auto schijf = [&](const Fout& f) { return schijfreden(f); };

    // 8b. The tables and columns beside those of the steps: one transaction, which changes
    // nothing in a file that has them all.
    {
        Transactie tx(*db);
        if (tx.beginfout()) return weigeren(Soort::Anders, pad, schijf(*tx.beginfout()));
        if (auto r = schema_aanvullen(*db); !r) return weigeren(Soort::Anders, pad, schijf(r.error()));
        if (auto r = tx.commit(); !r) return weigeren(Soort::Anders, pad, schijf(r.error()));
    }

    // 9. Stock view.
    if (auto r = productvoorraad_view_bijwerken(*db); !r) return weigeren(Soort::Anders, pad, schijf(r.error()));

    // 10. Documents left in creation; their sessions ended with the last run.
    auto onaf = onaf_documenten_lijst(*db);
    if (!onaf) return weigeren(Soort::Anders, pad, schijf(onaf.error()));
    for (const auto& [handle, sessie] : *onaf) {
        (void)sessie;
        if (auto r = factuur_weggooien(*db, handle); !r) return weigeren(Soort::Anders, pad, schijf(r.error()));
    }

    // 11. The open database; from here on the schema is the upgrade layer's alone.
    if (opties.schema_vergrendeld) db->schema_vergrendelen();
    auto staat = std::shared_ptr<DatabaseStaat>(
        new DatabaseStaat{canon, std::move(*db), {}, std::make_shared<SessieRegister>(),
                          std::make_shared<Slotbestand>(std::move(*slot))});
    return staat;
}

std::string database_open_melding(const DatabaseOpenFout& f) {
    const std::string p = pad_tonen(f.pad);
    switch (f.soort) {
        case Soort::NietMeer:
            return tekst_format({"De database {p} is er niet (meer).", "The database {p} no longer exists.",
                                 "Die Datenbank {p} ist nicht (mehr) vorhanden."},
                                {{"p", p}});
        case Soort::Maken:
            return tekst_format({"Kan {p} niet maken: {e}", "Cannot create {p}: {e}", "{p} kann nicht angelegt werden: {e}"},
                                {{"p", p}, {"e", f.tekst}});
        case Soort::Vergrendelen:
            return tekst_format(
                {"Kan {p} niet vergrendelen: {e}", "Cannot lock {p}: {e}", "{p} kann nicht gesperrt werden: {e}"},
                {{"p", p}, {"e", f.tekst}});
        case Soort::Openen: {
            // A full disk is told with the folder where room must be made.
            std::string e = f.alleen_lezen ? std::string(tekst({"het bestand kan alleen gelezen worden",
                                                                "the file can only be read",
                                                                "die Datei kann nur gelesen werden"}))
                            : (f.versiefout & 0xff) == SQLITE_FULL
                                ? tekst_format({"de schijf met de map {m} is vol; maak daar ruimte vrij en start het "
                                                "programma opnieuw",
                                                "the disk that holds the folder {m} is full; free some space there and "
                                                "start the program again",
                                                "der Datenträger mit dem Ordner {m} ist voll; schaffen Sie dort Platz "
                                                "und starten Sie das Programm erneut"},
                                               {{"m", pad_tonen(std::filesystem::path(f.pad).parent_path().string())}})
                                : oorzaak_tekst(f.versiefout).value_or(f.tekst);
            return tekst_format({"Kan database niet openen ({p}): {e}", "Cannot open database ({p}): {e}",
                                 "Datenbank kann nicht geöffnet werden ({p}): {e}"},
                                {{"p", p}, {"e", e}});
        }
        case Soort::AlOpen:
            return tekst_format(
                {"{p} is al open in VELDORIX ZEV (in een ander venster, of op een andere computer via een gedeelde "
                 "map). Sluit dat eerst. Wil je op deze computer tegelijk werken, koppel hem dan als werkplek.",
                 "{p} is already open in VELDORIX ZEV (in another window, or on another computer via a shared "
                 "folder). Close that first. To work on this computer at the same time, link it as a workstation.",
                 "{p} ist bereits in VELDORIX ZEV geöffnet (in einem anderen Fenster oder auf einem anderen Computer "
                 "über einen freigegebenen Ordner). Schließen Sie das zuerst. Um auf diesem Computer gleichzeitig zu "
                 "arbeiten, koppeln Sie ihn als Arbeitsplatz."},
                {{"p", p}});
        case Soort::OudeStructuur:
            return tekst_format(
                {"{p} heeft nog de VELDORIX-structuur. Neem de gegevens over via Gegevens overnemen; dan krijgt de "
                 "proef een eigen kopie.",
                 "{p} still has the VELDORIX structure. Import the data via Import data; VELDORIX ZEV then gets its "
                 "own copy.",
                 "{p} hat noch die VELDORIX-Struktur. Übernehmen Sie die Daten über Daten übernehmen; VELDORIX ZEV "
                 "erhält dann eine eigene Kopie."},
                {{"p", p}});
        case Soort::GeenDatabase: {
            std::string t = tekst_format({"{p} is geen VELDORIX-database of is beschadigd.",
                                          "{p} is not a VELDORIX database or is damaged.",
                                          "{p} ist keine VELDORIX-Datenbank oder ist beschädigt."},
                                         {{"p", p}});
            if (!f.backup.empty())
                t += " " + tekst_format({"De nieuwste backup is {b}; zet die terug via Instellingen → Backup.",
                                         "The newest backup is {b}; restore it via Settings → Backup.",
                                         "Die neueste Sicherung ist {b}; stellen Sie sie über Einstellungen → "
                                         "Backup wieder her."},
                                        {{"b", pad_tonen(f.backup)}});
            return t;
        }
        case Soort::Nieuwer:
            return tekst_format(
                {"{p} is al bijgewerkt door een nieuwere versie van VELDORIX ZEV (structuur {b}, deze versie {a} kent "
                 "{d}). Installeer de nieuwste VELDORIX ZEV; tot die tijd blijft de database onaangeroerd.",
                 "{p} has already been updated by a newer version of VELDORIX ZEV (structure {b}, this version {a} "
                 "knows {d}). Install the latest VELDORIX ZEV; until then the database is left untouched.",
                 "{p} wurde bereits von einer neueren Version von VELDORIX ZEV aktualisiert (Struktur {b}, diese "
                 "Version {a} kennt {d}). Installieren Sie das neueste VELDORIX ZEV; bis dahin bleibt die Datenbank "
                 "unberührt."},
                {{"b", std::to_string(f.versie)},
                 {"a", PROGRAMMA_VERSIE},
                 {"d", std::to_string(SCHEMA_NIEUWSTE)},
                 {"p", p}});
        case Soort::Anders: return f.tekst;
    }
    return f.tekst;
}

}  // namespace vz
