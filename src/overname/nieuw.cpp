#include "overname/nieuw.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "db/db.h"
#include "kern/argumenten.h"
#include "kern/instellingen.h"
#include "kern/taal.h"
#include "platform/schrijven.h"
#include "platform/slotbestand.h"
#include "overname/overnemen.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

constexpr Drietal kBestaatAl{"{p} bestaat al.", "{p} already exists.", "{p} existiert bereits."};
constexpr Drietal kKanNietMaken{"Kan {p} niet maken: {e}", "Cannot create {p}: {e}", "{p} kann nicht angelegt werden: {e}"};
constexpr Drietal kOpzij{"Kan {p} niet opzijzetten: {e}", "Cannot move {p} aside: {e}",
                         "{p} kann nicht beiseitegelegt werden: {e}"};

bool bestaat(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

fs::path met_extensie(fs::path p, const char* ext) { return p.replace_extension(ext); }

std::string tijdstempel() {
    std::time_t t = std::time(nullptr);
    std::tm lokaal{};
    localtime_r(&t, &lokaal);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &lokaal);
    return buf;
}

constexpr Drietal kInstellingsrij{"{t} (beginwaarden): {e}", "{t} (initial values): {e}", "{t} (Anfangswerte): {e}"};

// The rows a new database needs before its settings can be used or stored: the one row of
// `config` and `reportsettings` with the preferences' starting values, and a row of document
// texts for every document language. Added once the takeover road is done, so the older
// product's one-time fixes of those rows stay with the files that came from it.
Uitkomst<void> instellingsrijen_zorgen(Db& db) {
    auto mis = [&](std::string_view t, const std::string& e) {
        return fout(tekst_format(kInstellingsrij, {{"t", std::string(t)}, {"e", e}}));
    };
    for (const char* t : {"config", "reportsettings"})
        if (auto u = instellingenrij_zorgen(db, t); !u) return mis(t, u.error());
    std::vector<std::int64_t> talen;
    {
        auto s = db.prepare(
            "SELECT ID FROM reportuserlanguage WHERE ID NOT IN (SELECT LanguageID FROM reportlanguage) ORDER BY ID");
        if (!s) return mis("reportlanguage", s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return mis("reportlanguage", r.error());
            if (!*r) break;
            talen.push_back(s->geheel(0));
        }
    }
    for (auto taal : talen)
        if (auto u = instellingenrij_invoegen(db, "reportlanguage", "LanguageID", taal); !u)
            return mis("reportlanguage", u.error());
    return gelukt();
}

Uitkomst<Json> nieuw_bouwen(const std::string& pad) {
    const fs::path p(pad);
    if (bestaat(p)) return fout(tekst_format(kBestaatAl, {{"p", pad}}));

    fs::path map = p.parent_path();
    if (map.empty()) map = ".";
    std::error_code ec;
    if (int e = mappen_maken(map)) return fout(tekst_format(kKanNietMaken, {{"p", map.string()}, {"e", schrijffout_reden(e)}}));

    // An exclusive lock on the folder while a database is built there, so that two processes
    // making the same file never build into the same work files; the second one then finds the
    // file made and says so. A folder that cannot be locked is built in without one.
    auto slot = flock_slot_wachten(map.string());
    if (bestaat(p)) return fout(tekst_format(kBestaatAl, {{"p", pad}}));

    const std::string stempel = tijdstempel();
    for (const char* achtervoegsel : {"-wal", "-shm", "-journal"}) {
        const std::string metgezel = pad + achtervoegsel;
        if (!bestaat(metgezel)) continue;
        if (::rename(metgezel.c_str(), (metgezel + ".oud-" + stempel).c_str()) != 0)
            return fout(tekst_format(kOpzij, {{"p", metgezel}, {"e", std::strerror(errno)}}));
    }

    const fs::path werkmap = met_extensie(p, ".bezig");
    const fs::path nieuw = met_extensie(p, ".nieuw");
    if (int e = mappen_maken(werkmap)) return fout(tekst_format(kKanNietMaken, {{"p", pad}, {"e", schrijffout_reden(e)}}));

    struct Opruimen {
        fs::path werkmap, nieuw;
        ~Opruimen() {
            std::error_code e;
            fs::remove_all(werkmap, e);
            fs::remove(nieuw, e);
            for (const char* a : {"-wal", "-shm", "-journal"}) fs::remove(nieuw.string() + a, e);
        }
    } opruimen{werkmap, nieuw};

    const fs::path bron = werkmap / "bron.sqlite";
    fs::remove(bron, ec);
    {
        auto leeg = Db::openen(bron.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!leeg) return fout(leeg.error());
    }

    // An empty source has no users or schedules for the steps to hand on, and no keys for a
    // credential store.
    auto verslag = gegevens_overnemen(bron.string(), nieuw.string(), {}, StapHaken{}, Sleutelbos{});
    if (!verslag) return fout(verslag.error());
    if ((*verslag)["fouten"].is_array() && !(*verslag)["fouten"].empty()) {
        std::string alles;
        for (const auto& f : (*verslag)["fouten"]) {
            if (!alles.empty()) alles += '\n';
            alles += f.is_string() ? f.get<std::string>() : f.dump();
        }
        return fout(alles);
    }
    {
        auto db = Db::openen(nieuw.string());
        if (!db) return fout(db.error());
        Transactie tx(*db);
        if (auto u = instellingsrijen_zorgen(*db); !u) return fout(u.error());
        if (auto u = tx.commit(); !u) return fout(u.error());
        // The rows must stand in the file itself before it gets its name: the build's work
        // files (its WAL among them) are removed after it, and a checkpoint that fails as
        // the connection closes is told to nobody.
        auto c = db->prepare("PRAGMA wal_checkpoint(TRUNCATE)");
        if (!c) return fout(c.error());
        auto r = c->stap();
        if (!r) return fout(r.error());
    }

    // Synced, then a second name, never a replacing rename: whatever appeared at P meanwhile
    // stays.
    if (int e = atomisch_plaatsen(nieuw, p, std::nullopt, Plaats::vrij)) {
        if (e == EEXIST) return fout(tekst_format(kBestaatAl, {{"p", pad}}));
        // Linked, but the folder could not be synced: the name is taken back, so that the
        // failure told is the state left and the next try can build again. Only our own
        // link goes (the same file as the build's name).
        struct stat gebouwd {}, geplaatst {};
        if (::stat(nieuw.c_str(), &gebouwd) == 0 && ::lstat(p.c_str(), &geplaatst) == 0 &&
            gebouwd.st_dev == geplaatst.st_dev && gebouwd.st_ino == geplaatst.st_ino)
            ::unlink(p.c_str());
        return fout(tekst_format(kKanNietMaken, {{"p", pad}, {"e", schrijffout_reden(e)}}));
    }
    return std::move(*verslag);
}

}  // namespace

Uitkomst<Json> database_nieuw_maken(const std::string& pad) {
    Db::draad_opslagfout_wissen();
    auto u = nieuw_bouwen(pad);
    // A full disk or an I/O error under any of the build's steps is told as what it is, not
    // as the step's SQLite text.
    if (!u && Db::draad_opslagfout() != 0)
        return fout(tekst_format(kKanNietMaken, {{"p", pad}, {"e", schrijffout_reden_sqlite(Db::draad_opslagfout(), "")}}));
    return u;
}

void nieuw_restant_opruimen(const std::string& pad) {
    // A stop right after the link leaves the build's own name as a second link to the live
    // file; it goes once the database stands under its name.
    struct stat db{}, nieuw{};
    const fs::path p(pad);
    const fs::path n = met_extensie(p, ".nieuw");
    if (::stat(pad.c_str(), &db) != 0) return;
    if (::lstat(n.c_str(), &nieuw) == 0 && S_ISREG(nieuw.st_mode) && nieuw.st_dev == db.st_dev &&
        nieuw.st_ino == db.st_ino)
        ::unlink(n.c_str());
}

}  // namespace vz
