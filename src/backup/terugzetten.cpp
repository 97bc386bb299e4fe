/*
 * Checks a chosen backup and stores a plan for it, then at the next start swaps that backup in for
 * the database. The two halves share no memory: the only thing passed between them is the plan in
 * the data folder, so the second half checks everything again. At start-up the control runs from
 * reading the plan, through comparing paths and taking the lock, to `uitvoeren_onder_slot`, which
 * makes the safety copy and ends in `database_vervangen`. Errors travel back as texts and are
 * gathered in one `Terugzet` record. That order matters: until the final rename every step can
 * fail with the old database still in place.
 */
#include "backup/terugzetten.h"

#include <sys/stat.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <type_traits>

#include "backup/backup_instellingen.h"
#include "backup/backup_maken.h"
#include "backup/crash.h"
#include "db/hulp.h"
#include "kern/argumenten.h"
#include "kern/geheugen.h"
#include "kern/logring.h"
#include "kern/taal.h"
#include "platform/schrijven.h"
#include "platform/slotbestand.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

// With the pause below this bounds the wait for a busy lock: 100 attempts with 99 pauses of 100 ms
// between them, so about 9.9 s before start-up goes on without the restore.
constexpr int SLOTPOGINGEN = 100;
constexpr std::chrono::milliseconds SLOTPAUZE{100};

// The three texts are Dutch, English and German, in that order. Names in braces are filled in by
// `tekst_format` and must be the same in all three.
constexpr Drietal GEEN_BACKUP{"Dat is geen backup van deze database.", "That is not a backup of this database.",
                              "Das ist keine Sicherung dieser Datenbank."};
constexpr Drietal BESTAAT_NIET{"{p} bestaat niet (meer).", "{p} no longer exists.", "{p} existiert nicht (mehr)."};
constexpr Drietal GEEN_VZ_BACKUP{"Dit is geen backup van VELDORIX ZEV.", "This is not a VELDORIX ZEV backup.",
                                 "Dies ist keine Sicherung von VELDORIX ZEV."};
constexpr Drietal NIEUWERE{
    "Deze backup komt van een nieuwere VELDORIX ZEV (structuur {b}, dit programma kent {d}). Installeer eerst de "
    "nieuwste VELDORIX ZEV.",
    "This backup comes from a newer VELDORIX ZEV (structure {b}, this program knows {d}). Install the latest "
    "VELDORIX ZEV first.",
    "Diese Sicherung stammt von einem neueren VELDORIX ZEV (Struktur {b}, dieses Programm kennt {d}). Installieren "
    "Sie zuerst das neueste VELDORIX ZEV."};
constexpr Drietal ANDERE_DB{"Het terugzetten was voor {p}, maar nu opent {d}; er is niets veranderd.",
                            "The restore was meant for {p}, but {d} is opening now; nothing was changed.",
                            "Die Wiederherstellung war für {p} gedacht, geöffnet wird aber {d}; es wurde nichts geändert."};
constexpr Drietal NOG_OPEN{"De database is nog open in VELDORIX ZEV (een ander venster of een andere computer).",
                           "The database is still open in VELDORIX ZEV (another window or another computer).",
                           "Die Datenbank ist noch in VELDORIX ZEV geöffnet (anderes Fenster oder anderer Computer)."};
constexpr Drietal MISLUKT{"Terugzetten van {b} mislukt: {e}", "Restoring {b} failed: {e}",
                          "Wiederherstellen von {b} fehlgeschlagen: {e}"};
constexpr Drietal NIET_LEEG{"{p} is nog niet leeg", "{p} is not empty yet", "{p} ist noch nicht leer"};

// The first row of a one-value statement as text; "" without a row.
Uitkomst<std::string> eerste_tekst(Db& db, const std::string& sql) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r ? s->tekst(0) : std::string();
}

// Why the plan text is no plan: the JSON reader's own text, or what is missing.
std::string planfout(const std::string& tekst) {
    // Leading UTF-8 byte order marks are skipped, or the parser would complain about those instead
    // of the real mistake.
    std::string_view t = tekst;
    while (t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);
    // Parsed only for the exception's text. JSON that parses but was still refused as a plan falls
    // through to the fixed message below.
    try {
        Json j = Json::parse(t.begin(), t.end());
        (void)j;
    } catch (const std::exception& e) {
        return e.what();
    }
    return "terugzetten.json: expected an object with the texts `db` and `bron`";
}

// Reads the backup `bron` by `lezen`: a backup too large for this computer's memory (SQLite ran
// out of it, or an allocation failed) is told so by its file name, and `geheugen` says so.
template <class F>
auto backup_lezen(const std::string& bron, bool& geheugen, F&& lezen) -> std::invoke_result_t<F> {
    // The storage error is remembered per thread. Without clearing it, an earlier out-of-memory
    // could be taken for a failure of this reading.
    Db::draad_opslagfout_wissen();
    geheugen = false;
    return binnen_geheugen(
        fs::path(bron).filename().string(),
        [&] {
            auto r = std::forward<F>(lezen)();
            // SQLite's out-of-memory is told as a failed allocation is.
            if (!r && Db::draad_geheugentekort()) throw std::bad_alloc();
            return r;
        },
        &geheugen);
}

// Either `slot` holds the lock and `fout` is empty, or `fout` has the reason and `slot` is a
// default one. The lock is held as long as this object lives, so the caller must keep it until the
// replacement is done.
struct Slotuitkomst {
    Slotbestand slot;
    std::optional<std::string> fout;
};

// The lock `database_openen` takes: the canonical path followed by "-kern".
Slotuitkomst database_slot(const std::string& canoniek, const TerugzetKlok& klok) {
    for (int poging = 1;; ++poging) {
        auto s = ofd_slot_nemen(canoniek + "-kern");
        if (s) return {std::move(*s), std::nullopt};
        // Only a lock held by someone else is worth waiting for; any other failure is answered at
        // once with the system's text.
        if (s.error().soort != Slotfout::Soort::Bezet) return {Slotbestand(), std::string(std::strerror(s.error().fout))};
        if (poging >= SLOTPOGINGEN) return {Slotbestand(), std::string(tekst(NOG_OPEN))};
        if (klok.slapen)
            klok.slapen(SLOTPAUZE);
        else
            std::this_thread::sleep_for(SLOTPAUZE);
    }
}

// Looks at the name itself and does not follow a link, so a link whose target is gone still counts
// as present.
bool bestand_bestaat(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Steps from the lock on; every failure is wrapped by the caller. Answers the safety copy.
Uitkomst<fs::path> uitvoeren_onder_slot(const Plan& plan, const std::string& databasepad, const fs::path& backupmap,
                                        LokaleTijd nu) {
    // The version goes first, so a backup from a newer program gets its own message before the
    // integrity check reads the file. The number is kept, because the finished copy must show the
    // same one.
    auto versie = backup_versie_controleren(plan.bron);
    if (!versie) return fout(versie.error());
    {
        auto b = database_alleen_lezen_openen(plan.bron);
        if (!b) return fout(b.error());
        auto check = heelheid_lezen(*b);
        if (!check) return fout(check.error());
        if (*check != "ok") return fout(*check);
    }
    if (auto r = backupmap_maken(backupmap, databasepad); !r) return fout(r.error());
    // Named with the caller's `nu`, the same moment that is recorded in the outcome.
    const fs::path veiligheid = backup_naam_kiezen(backupmap, database_stam(databasepad), "voor-terugzetten", nu);
    bool wal = false;
    {
        // Opened without the create flag: a missing database gives an error here instead of a new
        // empty one. The block closes this connection before the files are exchanged.
        auto db = Db::openen(databasepad, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        if (!db) return fout(db.error());
        (void)sqlite3_busy_timeout(db->ruw(), 10000);
        if (auto r = terugzetten_uitvoeren(*db, veiligheid); !r) return fout(r.error());
        // The journal mode is asked now, while the old database is still there, so the replacement
        // can be given the same one. If it cannot be read, `wal` stays false and the restore goes
        // on.
        auto modus = eerste_tekst(*db, "PRAGMA journal_mode");
        if (modus) {
            std::string m = *modus;
            // The cast is needed because `tolower` is undefined for negative char values.
            for (char& c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            wal = m == "wal";
        }
        (void)db->uitvoeren("PRAGMA wal_checkpoint(TRUNCATE);");
    }
    // In the database's own folder, so the last step can be a rename within one file system:
    // "zev.sqlite" gives "zev.terugzetten.sqlite".
    fs::path tijdelijk = fs::path(databasepad).replace_extension("terugzetten.sqlite");
    // A copy left by an interrupted attempt must go first, since VACUUM INTO refuses a target that
    // already has content.
    kopie_wissen(tijdelijk);
    if (auto r = database_vervangen(plan.bron, tijdelijk, *versie, wal, databasepad); !r) {
        kopie_wissen(tijdelijk);
        return fout(r.error());
    }
    return veiligheid;
}

}  // namespace

std::optional<std::string> pad_vergelijkbaar(const std::string& pad) {
    // With a null buffer `realpath` allocates the result itself, so it has to be freed here after
    // copying.
    char* c = ::realpath(pad.c_str(), nullptr);
    if (!c) return std::nullopt;
    std::string uit(c);
    std::free(c);
    return uit;
}

Uitkomst<std::int64_t> backup_versie_controleren(const std::string& pad) {
    auto db = database_alleen_lezen_openen(pad);
    if (!db) return fout(db.error());
    const std::int64_t v = structuurversie_lezen(*db);
    // Structure 1 is refused as not being a backup of this program, 2 to 39 pass, and 40 is
    // refused as newer with {b} = 40 and {d} = 39.
    if (v < 2) return fout(std::string(tekst(GEEN_VZ_BACKUP)));
    if (v > NIEUWSTE_STRUCTUUR)
        return fout(tekst_format(NIEUWERE, {{"b", std::to_string(v)}, {"d", std::to_string(NIEUWSTE_STRUCTUUR)}}));
    return v;
}

Uitkomst<void> terugzetten_plannen(const std::string& gegevensmap, const std::string& databasepad,
                                   const std::string& naam) {
    const Instellingen s = backup_instellingen_lezen(gegevensmap);
    const fs::path map = backupmap_in_gebruik(s, databasepad);
    const std::string stam = database_stam(databasepad);
    // Must come before the name is joined to the folder: a name such as "../x" would otherwise
    // point outside it.
    if (naam.find_first_of("/\\") != std::string::npos) return fout(std::string(tekst(GEEN_BACKUP)));
    // Safety copies are accepted as well as ordinary backups, so a restore can itself be undone by
    // restoring its "voor-terugzetten" file.
    if (!backup_naam_herkennen(naam, stam, "backup") && !backup_naam_herkennen(naam, stam, "voor-terugzetten"))
        return fout(std::string(tekst(GEEN_BACKUP)));
    const fs::path pad = map / naam;
    std::error_code ec;
    // Links are not followed, so a symbolic link is refused even when it leads to a real backup.
    if (!fs::is_regular_file(fs::symlink_status(pad, ec))) return fout(tekst_format(BESTAAT_NIET, {{"p", pad.string()}}));
    bool geheugen = false;
    // Only the version is checked at this point; the full integrity check waits until the plan is
    // carried out.
    if (auto v = backup_lezen(pad.string(), geheugen, [&] { return backup_versie_controleren(pad.string()); }); !v)
        return fout(v.error());
    if (int e = mappen_maken(gegevensmap)) return fout(schrijffout_reden(e));
    return plan_schrijven(gegevensmap, Plan{databasepad, pad.string()});
}

std::string terugzet_fout_tekst(const std::string& bron, const std::string& f) {
    return tekst_format(MISLUKT, {{"b", fs::path(bron).filename().string()}, {"e", f}});
}

Uitkomst<void> database_vervangen(const std::string& bron, const fs::path& tijdelijk, std::int64_t versie, bool wal,
                                  const std::string& databasepad) {
    {
        // Read-write without creating: VACUUM INTO only reads its source (see kopiebron_openen).
        auto b = kopiebron_openen(bron);
        if (!b) return fout(b.error());
        // The target is bound as a parameter, so a quote in the path needs no escaping.
        if (auto r = b->uitvoeren("VACUUM INTO ?1", tijdelijk.string()); !r)
            return fout(schrijffout_reden(r.error()));
    }
    // SQLite makes the copy by the umask; the database is its user's alone.
    if (::chmod(tijdelijk.c_str(), 0600) != 0) return fout(std::string(std::strerror(errno)));
    // Tests the copy rather than the source, and does so before anything beside the real database
    // is touched.
    if (auto r = backup_kopie_controleren(tijdelijk, versie); !r) return fout(r.error());
    if (wal) {
        // WAL mode is stored in the database file itself, so setting it on the copy survives the
        // rename. The connection closes at the end of this block, before the side files are looked
        // at.
        auto t = Db::openen(tijdelijk.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!t) return fout(t.error());
        auto m = eerste_tekst(*t, "PRAGMA journal_mode=WAL");
        if (!m) return fout(schrijffout_reden(m.error()));
    }
    std::error_code ec;
    for (const char* zij : {"-wal", "-shm"}) {
        fs::path p = tijdelijk.string() + zij;
        if (!bestand_bestaat(p)) continue;
        if (std::string_view(zij) == "-shm" || fs::file_size(p, ec) == 0) fs::remove(p, ec);
    }
    // SQLite would apply a leftover log or journal to whatever file bears the database's name,
    // which would damage the new one. An empty one is removed; one with content may hold changes
    // of the old database, so the restore stops.
    for (const char* zij : {"-wal", "-journal"}) {
        fs::path p = databasepad + zij;
        if (!bestand_bestaat(p)) continue;
        auto grootte = fs::file_size(p, ec);
        if (ec) return fout(ec.message());
        if (grootte > 0) return fout(tekst_format(NIET_LEEG, {{"p", p.string()}}));
        if (!fs::remove(p, ec) && ec) return fout(ec.message());
    }
    // Only an index that SQLite rebuilds from the log, so its content does not matter and a failed
    // removal is ignored.
    fs::remove(databasepad + "-shm", ec);
    // A power loss never leaves an empty or half-written file under the database's name.
    if (int e = atomisch_plaatsen(tijdelijk, databasepad)) return fout(schrijffout_reden(e));
    return gelukt();
}

void terugzetten_bij_start(const std::string& gegevensmap, const std::string& databasepad, const TerugzetKlok& klok) {
    // No plan is the ordinary start: nothing is recorded and an earlier outcome stays as it is.
    auto tekst = plan_tekst_lezen(gegevensmap);
    if (!tekst) return;
    std::error_code ec;
    fs::remove(fs::path(gegevensmap) / "terugzetten.json", ec);
    const LokaleTijd nu = klok.nu();

    Terugzet t;
    t.tijd = tijd_tekst(nu);
    std::string fouttekst;
    bool geheugen = false;
    auto plan = plan_uit_tekst(*tekst);
    if (!plan) {
        fouttekst = planfout(*tekst);
    } else {
        t.bron = plan->bron;
        auto a = pad_vergelijkbaar(plan->db);
        auto b = pad_vergelijkbaar(databasepad);
        // Canonical paths are compared, so two spellings of one file, or a link to it, count as
        // equal. A path that cannot be resolved counts as different.
        if (!a || !b || *a != *b) {
            fouttekst = tekst_format(ANDERE_DB, {{"p", plan->db}, {"d", databasepad}});
        } else {
            const fs::path map = backupmap_in_gebruik(backup_instellingen_lezen(gegevensmap), databasepad);
            // The lock name is built from the resolved path, so programs that reach the database
            // by different spellings still meet on the same lock file.
            auto slot = database_slot(*b, klok);
            if (slot.fout) {
                fouttekst = terugzet_fout_tekst(plan->bron, *slot.fout);
            } else {
                // The wrapper spans the whole restore, so running out of memory in a later step
                // also sets `geheugen` and is recorded without a crash report.
                auto r = backup_lezen(plan->bron, geheugen, [&] { return uitvoeren_onder_slot(*plan, databasepad, map, nu); });
                if (r)
                    t.veiligheid = r->string();
                else
                    fouttekst = terugzet_fout_tekst(plan->bron, r.error());
            }
            // The lock goes with `slot`, before the database is opened.
        }
    }
    if (!fouttekst.empty()) {
        t.fout = fouttekst;
        // A backup too large for this computer is no fault of the program to report.
        if (!geheugen) fout_melden("fout bij terugzetten", fouttekst);
    }
    // The outcome is all the user will hear of the restore: a write that failed once (a bad
    // moment of the disk) is tried once more, one that fails again is kept in the log.
    for (int poging = 1; poging <= 2; ++poging) {
        auto g = backup_instellingen_wijzigen(gegevensmap, [&](Instellingen& s) {
            s.terugzet = t;
            return true;
        });
        if (!g.schrijffout) break;
        if (poging == 2)
            logregel_schrijven("uitkomst van terugzetten niet bewaard (" + *g.schrijffout +
                               "): " + (t.fout.empty() ? "teruggezet" : t.fout));
    }
}

}  // namespace vz
