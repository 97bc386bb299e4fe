/*
 * Carries out a takeover from a source file to a finished target database and completes the
 * report. overnamebron_lezen looks at the first bytes to tell a zip, an SQLite file and a MySQL
 * dump apart, and each road ends in the same SQLite working copy, so gegevens_overnemen has one
 * kind of input. overname_uitvoeren makes the working directory, runs reading and takeover in that
 * order, and clears up after either outcome. Error texts from both stages pass through one
 * function that puts a shortage of memory or disk ahead of the step's own message.
 */
#include "overname/uitvoeren.h"

#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "db/hulp.h"
#include "kern/argumenten.h"
#include "kern/geheugen.h"
#include "kern/taal.h"
#include "overname/bron.h"
#include "overname/importbronnen.h"
#include "overname/dump.h"
#include "overname/zipbron.h"
#include "platform/schrijven.h"
#include "uitwissel/tekens.h"

namespace vz {
namespace fs = std::filesystem;

namespace {

constexpr Drietal kOpenen{"Kan {p} niet openen: {e}", "Cannot open {p}: {e}", "{p} kann nicht geöffnet werden: {e}"};
constexpr Drietal kLezen{"Kan {p} niet lezen: {e}", "Cannot read {p}: {e}", "{p} kann nicht gelesen werden: {e}"};
constexpr Drietal kOnbekend{"Dit bestand herken ik niet als VELDORIX-backup of -database.",
                            "This file is not recognised as a VELDORIX backup or database.",
                            "Diese Datei wird nicht als VELDORIX-Sicherung oder -Datenbank erkannt."};
constexpr Drietal kGeenDatabase{"In deze backup zit geen VELDORIX-database (db.dmp of veldorix.sqlite).",
                                "This backup contains no VELDORIX database (db.dmp or veldorix.sqlite).",
                                "Diese Sicherung enthält keine VELDORIX-Datenbank (db.dmp oder veldorix.sqlite)."};
constexpr Drietal kGeenSqlite{"De database in deze backup is geen SQLite-bestand.",
                              "The database in this backup is not an SQLite file.",
                              "Die Datenbank in dieser Sicherung ist keine SQLite-Datei."};
constexpr Drietal kSchijf{"Kan {p} niet overnemen: {e}", "Cannot take over {p}: {e}", "{p} kann nicht übernommen werden: {e}"};
constexpr Drietal kUitpakken{"Backup uitpakken", "Unpacking backup", "Sicherung entpacken"};
constexpr Drietal kBackupLezen{"Backup lezen", "Reading backup", "Sicherung lesen"};
constexpr Drietal kKopieren{"Database kopiëren", "Copying database", "Datenbank kopieren"};

// These are the 15 visible characters; the zero byte that ends the header string in a real file is
// not compared.
constexpr std::string_view kSqliteKop{"SQLite format 3"};

void melden(const Voortgang& v, const Drietal& d, float p) {
    if (v) v(tekst(d), p);
}

// Must be called before another system call can overwrite errno.
std::string systeemfout() { return std::strerror(errno); }

// The first bytes of a file (the rest zero when shorter); a read error leaves zeros.
std::array<unsigned char, 200> kop_lezen(const std::string& pad, std::size_t& gelezen) {
    // `gelezen` gives the true length, so a caller can hand is_mysql_dump the bytes read without
    // the zero padding.
    std::array<unsigned char, 200> kop{};
    gelezen = 0;
    if (std::FILE* f = std::fopen(pad.c_str(), "rb")) {
        gelezen = std::fread(kop.data(), 1, kop.size(), f);
        std::fclose(f);
    }
    return kop;
}

// Works for short files too: the array has a fixed size and its zero padding cannot match the
// text.
bool begint_met_sqlite(const std::array<unsigned char, 200>& kop) {
    return std::memcmp(kop.data(), kSqliteKop.data(), kSqliteKop.size()) == 0;
}

// A dump file mapped read-only for the replay; the bytes stay on disk, not on the heap.
Uitkomst<std::string> dump_afspelen(const std::string& pad, const std::string& werkkopie, const Voortgang& voortgang) {
    int fd = ::open(pad.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fout(systeemfout());
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        // The text is taken before close, which may set errno itself.
        auto e = systeemfout();
        ::close(fd);
        return fout(e);
    }
    const std::size_t n = static_cast<std::size_t>(st.st_size);
    // mmap refuses a length of 0, so an empty dump becomes a null pointer with length 0, and the
    // steps below skip it on `n`. The mapping stays valid after the descriptor is closed.
    void* m = n ? ::mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
    ::close(fd);
    if (n && m == MAP_FAILED) {
        // No room in the address space for the dump: too large for memory, as an allocation.
        if (errno == ENOMEM) throw std::bad_alloc();
        return fout(systeemfout());
    }
    // Releases the mapping on every way out, exceptions included. It is declared before `db`, so
    // the database closes first and the bytes outlast the replay.
    struct Vrij {
        void* m;
        std::size_t n;
        ~Vrij() {
            if (n) ::munmap(m, n);
        }
    } vrij{m, n};
    if (n) ::madvise(m, n, MADV_SEQUENTIAL);
    // The working copy can do without a journal or syncing: a replay that fails is discarded with
    // the whole working directory, not repaired.
    auto db = Db::openen(werkkopie, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!db) return fout(db.error());
    (void)db->exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    // The text returned is the character set of the dump, which ends up as `tekenset`. Progress
    // runs from 0.05 to 0.40, so halfway gives 0.05 + 0.35 * 0.5 = 0.225, and the takeover goes on
    // from 0.42.
    return mysql_dump_inlezen(Bytereeks(static_cast<const std::uint8_t*>(m), n), *db, [&](float f) {
        melden(voortgang, kBackupLezen, 0.05f + 0.35f * f);
    });
}

// Only `a` is brought to lower case, so `b` must be given in lower case: "DB.DMP" matches
// "db.dmp", but not the other way round. Only A to Z are folded, whatever the locale.
bool zelfde_naam(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// `soort` is "JW" for a replayed dump and "QZ" for a source that was SQLite already; both fields
// go into the report.
struct Gelezen {
    std::string soort, tekenset;
};

Uitkomst<Gelezen> zip_lezen(const std::string& bron, const std::string& werkmap, const std::string& werkkopie,
                            const Voortgang& voortgang) {
    melden(voortgang, kUitpakken, 0.02f);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(bron.c_str(), "rb"), std::fclose);
    if (!f) return fout(tekst_format(kOpenen, {{"p", bron}, {"e", systeemfout()}}));
    auto items = zip_inhoud_lezen(f.get());
    if (!items) return fout(items.error());
    // These point into `items`, which must therefore stay unchanged while they are in use. With
    // duplicate names the first entry wins.
    const BackupZipItem* dmp = nullptr;
    const BackupZipItem* sqlite = nullptr;
    for (const auto& i : *items) {
        if (!dmp && zelfde_naam(i.naam, "db.dmp")) dmp = &i;
        if (!sqlite && zelfde_naam(i.naam, "veldorix.sqlite")) sqlite = &i;
    }
    if (dmp) {
        const std::string uit = (fs::path(werkmap) / "db.dmp").string();
        if (auto r = zip_uitpakken(f.get(), *dmp, uit); !r) return fout(r.error());
        std::size_t n = 0;
        auto kop = kop_lezen(uit, n);
        if (is_mysql_dump(Bytereeks(kop.data(), n))) {
            melden(voortgang, kBackupLezen, 0.05f);
            auto t = dump_afspelen(uit, werkkopie, voortgang);
            // The unpacked dump goes at once, also after a failed replay, so that its space is
            // free for the new database.
            std::error_code ec;
            fs::remove(uit, ec);
            if (!t) return fout(t.error());
            return Gelezen{"JW", *t};
        }
        if (begint_met_sqlite(kop) && !sqlite) {
            std::error_code ec;
            // Both paths lie in the working directory, so the file changes its name without its
            // contents being copied.
            fs::rename(uit, werkkopie, ec);
            if (ec) return fout(ec.message());
            return Gelezen{"QZ", "UTF-8"};
        }
        // A db.dmp that cannot be used is no failure yet: veldorix.sqlite gets its turn, and only
        // without it does the message about a missing database follow.
        std::error_code ec;
        fs::remove(uit, ec);
    }
    if (!sqlite) return fout(std::string(tekst(kGeenDatabase)));
    if (auto r = zip_uitpakken(f.get(), *sqlite, werkkopie); !r) return fout(r.error());
    std::size_t n = 0;
    if (!begint_met_sqlite(kop_lezen(werkkopie, n))) return fout(std::string(tekst(kGeenSqlite)));
    return Gelezen{"QZ", "UTF-8"};
}

// The working copy of a legacy source holds its customers or documents; a file without
// either (a foreign database, a text that only looks like a dump) is no source at all. A
// question the copy cannot answer is a failure of its own.
Uitkomst<bool> lijkt_op_bron(const std::string& werkkopie) {
    auto db = bron_openen(werkkopie);
    if (!db) return false;
    for (std::string_view tabel : {"klanten", "cards"}) {
        // Stops at the first table that exists or the first question that fails, and returns that
        // result as it is; "cards" is asked only when "klanten" is absent.
        auto er = tabel_bestaat(*db, tabel);
        if (!er || *er) return er;
    }
    return false;
}

}  // namespace

Uitkomst<std::string> sql_appversie(Db& db) {
    auto s = db.prepare("SELECT AppVersion FROM config LIMIT 1");
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return fout("no row");
    // The type is asked before the value is read as text, because reading may convert it. A number
    // or NULL is refused here, not turned into a version.
    if (sqlite3_column_type(s->ruw(), 0) != SQLITE_TEXT) return fout("not a text");
    return s->tekst(0);
}

// Gives a directory beside the target: both "/data/nieuw.sqlite" and "/data/nieuw" lead to
// "/data/nieuw.bezig".
std::string werkmap_voor(const std::string& doel) {
    fs::path p(doel);
    if (p.has_extension()) return fs::path(p).replace_extension(".bezig").string();
    return doel + ".bezig";
}

// Leaves `bron` itself unchanged and puts the working copy in `werkmap`, which must exist by then.
Uitkomst<OvernameBron> overnamebron_lezen(const std::string& bron, const std::string& werkmap,
                                          const Voortgang& voortgang) {
    const std::string naam = utf8_gerepareerd(fs::path(bron).filename().string());
    const std::string werkkopie = (fs::path(werkmap) / "bron.sqlite").string();
    std::error_code ec;
    // VACUUM INTO refuses a target that already has content, and a replay would add its tables to
    // a leftover copy.
    fs::remove(werkkopie, ec);
    {
        // Opened just to get a proper message: kop_lezen gives zeros for a file it cannot open,
        // which would then be called unrecognised.
        std::FILE* f = std::fopen(bron.c_str(), "rb");
        if (!f) return fout(tekst_format(kOpenen, {{"p", bron}, {"e", systeemfout()}}));
        std::fclose(f);
    }
    std::size_t n = 0;
    auto kop = kop_lezen(bron, n);
    const auto hint = versie_uit_naam(naam);

    Gelezen g;
    if (kop[0] == 'P' && kop[1] == 'K') {
        auto r = zip_lezen(bron, werkmap, werkkopie, voortgang);
        if (!r) return fout(r.error());
        g = *r;
    } else if (begint_met_sqlite(kop)) {
        melden(voortgang, kKopieren, 0.05f);
        // Another program may still have the source open; the busy timeout lets SQLite wait up to
        // ten seconds for its lock.
        auto db = bron_openen(bron);
        if (!db) return fout(tekst_format(kOpenen, {{"p", bron}, {"e", db.error()}}));
        (void)db->exec("PRAGMA busy_timeout=10000;");
        // VACUUM INTO writes one consistent file that includes changes still in the write-ahead
        // log, which a plain file copy would miss. Binding the path keeps quotes in it out of the
        // SQL.
        auto s = db->prepare("VACUUM INTO ?1");
        if (!s) return fout(tekst_format(kLezen, {{"p", bron}, {"e", s.error()}}));
        s->bind(1, werkkopie);
        if (auto r = s->stap(); !r) return fout(tekst_format(kLezen, {{"p", bron}, {"e", r.error()}}));
        g = {"QZ", "UTF-8"};
    } else if (is_mysql_dump(Bytereeks(kop.data(), n))) {
        auto t = dump_afspelen(bron, werkkopie, voortgang);
        if (!t) return fout(t.error());
        g = {"JW", *t};
    } else {
        return fout(std::string(tekst(kOnbekend)));
    }
    auto bron_herkend = lijkt_op_bron(werkkopie);
    if (!bron_herkend) return fout(tekst_format(kLezen, {{"p", bron}, {"e", bron_herkend.error()}}));
    if (!*bron_herkend) return fout(std::string(tekst(kOnbekend)));

    // The version in the file name goes before the one in the config table. When neither can be
    // read it stays "onbekend", which does not stop the takeover.
    std::string versie = "onbekend";
    if (hint) {
        versie = *hint;
    } else if (auto db = bron_openen(werkkopie)) {
        if (auto v = sql_appversie(*db)) versie = *v;
    }
    return OvernameBron{g.soort, versie, g.tekenset, werkkopie};
}

// Treats `doel` as its own: any failure after the working directory is made removes that file,
// also when reading the source was what failed.
Uitkomst<Json> overname_uitvoeren(const std::string& bron, const std::string& doel, const Voortgang& voortgang,
                                  const StapHaken& haken, const Sleutelbos& bos, const Foutmelder& foutmelder) {
    // A steady clock, so that setting the computer's time during the run does not distort
    // `duurMs`.
    const auto begin = std::chrono::steady_clock::now();
    const std::string werkmap = werkmap_voor(doel);
    // Whatever part of the run met a full or failing disk (the working copy, the new
    // database, the data, its upgrade), the user reads that as the reason, in the user's
    // language, not the text of the step it broke off.
    Db::draad_opslagfout_wissen();
    // A source too large for this computer's memory (SQLite's, or an allocation of the replay
    // or the takeover that failed) is told so by its name.
    const std::string naam = utf8_gerepareerd(fs::path(bron).filename().string());
    // Memory goes before disk, and disk before the step's own text. A text that already ends with
    // the disk reason stays as it is, so the user does not read that reason twice.
    auto reden = [&](std::string tekst) -> std::string {
        if (Db::draad_geheugentekort()) return geheugen_tekort(naam);
        const int code = Db::draad_opslagfout();
        if (code == 0) return tekst;
        const std::string schijf = schrijffout_reden_sqlite(code, "");
        if (tekst.ends_with(schijf)) return tekst;
        return tekst_format(kSchijf, {{"p", utf8_gerepareerd(bron)}, {"e", schijf}});
    };
    if (int e = mappen_maken(werkmap)) {
        // mappen_maken gives an errno value, with 0 for success. A full disk, a used-up quota and
        // a read or write error get the takeover's own sentence; other codes get the system's
        // text.
        if (e == ENOSPC || e == EDQUOT || e == EIO)
            return fout(tekst_format(kSchijf, {{"p", utf8_gerepareerd(bron)}, {"e", schrijffout_reden(e)}}));
        return fout(std::error_code(e, std::generic_category()).message());
    }

    auto opruimen = [&](bool mislukt) {
        std::error_code e;
        fs::remove_all(werkmap, e);
        // With the target goes the journal that a write failing for good left beside it: a
        // later file under that name would otherwise have it played into it.
        if (mislukt)
            for (const char* achter : {"", "-journal", "-wal", "-shm"}) fs::remove(doel + achter, e);
    };
    auto b = binnen_geheugen(naam, [&] { return overnamebron_lezen(bron, werkmap, voortgang); });
    if (!b) {
        opruimen(true);
        return fout(reden(b.error()));
    }
    // The takeover runs on a helper thread of its own, whose failed allocation comes back here.
    bool geheugen = false;
    auto rapport = binnen_geheugen(naam, [&] { return gegevens_overnemen(b->werkkopie, doel, voortgang, haken, bos); },
                                   &geheugen);
    if (!rapport) {
        // The reporter gets the step's unaltered text with the kind, version and character set of
        // the source, while the user gets the text from `reden`. A shortage of memory is not
        // reported here.
        if (foutmelder && !geheugen)
            foutmelder("fout bij gegevens overnemen", rapport.error() + "\n\nbron: " + b->soort + ", versie " +
                                                           b->versie + ", tekenset " + b->tekenset);
        opruimen(true);
        return fout(reden(rapport.error()));
    }
    Json r = std::move(*rapport);
    // JSON text must be valid UTF-8, whereas a path may hold other bytes, so both paths are
    // repaired first.
    r["bron"] = Json{{"bestand", utf8_gerepareerd(bron)},
                     {"soort", b->soort},
                     {"versie", b->versie},
                     {"tekenset", b->tekenset}};
    r["doel"] = utf8_gerepareerd(doel);
    r["nieuwsteVersie"] = nieuwste_structuurversie();
    const auto duur = std::chrono::steady_clock::now() - begin;
    r["duurMs"] = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(duur).count());
    // After success only the working directory goes, and with it the working copy; the target
    // stays.
    opruimen(false);
    return r;
}

}  // namespace vz
