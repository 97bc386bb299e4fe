/*
 * Makes checked copies of the database, removes the oldest ones beyond the set number and records
 * each outcome in the settings. A copy is built under a temporary name, checked, and then renamed,
 * so a failure on the way leaves the earlier backups untouched. Three paths lead here: a request
 * by the user, a background thread that looks every five minutes whether a copy is due, and the
 * closing of the program. They share one lock, so copies never overlap within this process, and
 * they learn of each other through the files in the folder and the recorded outcome.
 */
#include "backup/backup_maken.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "db/hulp.h"
#include "kern/argumenten.h"
#include "kern/logring.h"
#include "kern/taal.h"
#include "platform/direct.h"
#include "platform/omgeving.h"
#include "platform/proces.h"
#include "platform/schrijven.h"

namespace vz {

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

constexpr Drietal MISLUKT{"Backup in {p} mislukt: {e}", "Backup in {p} failed: {e}",
                          "Sicherung in {p} fehlgeschlagen: {e}"};
constexpr Drietal NIET_OPGERUIMD{"Backup gelukt, maar oude backups konden niet weg: {e}",
                                 "Backup succeeded, but old backups could not be removed: {e}",
                                 "Sicherung erfolgreich, aber alte Sicherungen konnten nicht entfernt werden: {e}"};
constexpr Drietal ANDERE_VERSIE{"de kopie heeft structuurversie {b}, verwacht {d}",
                                "the copy has structure version {b}, expected {d}",
                                "die Kopie hat Strukturversion {b}, erwartet {d}"};
constexpr Drietal NIET_IN_ORDE{"de kopie is niet in orde: {e}", "the copy is not sound: {e}",
                               "die Kopie ist nicht in Ordnung: {e}"};
constexpr Drietal HINT{"De backup staat ingesteld in Instellingen → Backup.", "Backups are set up in Settings → Backup.",
                       "Die Sicherung wird unter Einstellungen → Sicherung eingestellt."};
constexpr Drietal TITEL{"VELDORIX ZEV · backup", "VELDORIX ZEV · backup", "VELDORIX ZEV · Sicherung"};

// The wait between two looks at the clock, not between two backups. After a failed copy the thread
// holds off for NA_MISLUKT, so a full or unplugged disk is tried about once an hour instead of
// every five minutes.
constexpr seconds RONDE{300};
constexpr seconds NA_MISLUKT{3600};
constexpr seconds VOORUIT_GEDULD{7200};  // a newest stamp up to this far ahead still counts

// Every backup of this process, from its first to its last step.
std::mutex backup_slot;

// Answers 0 when the version cannot be read, which is also SQLite's value for a database that
// never set one.
std::int64_t gebruikersversie(Db& db) {
    auto s = db.prepare("PRAGMA user_version");
    if (!s) return 0;
    auto r = s->stap();
    return r && *r ? s->geheel(0) : 0;
}

// Copies of this stem that a killed backup left behind.
void restanten_weg(const fs::path& map, const std::string& stam) {
    constexpr std::string_view bezig = ".bezig.sqlite";
    std::error_code ec;
    fs::directory_iterator it(map, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        std::string naam = it->path().filename().string();
        if (!naam.ends_with(bezig)) continue;
        // Turns "x.bezig.sqlite" back into "x.sqlite" and tests that against the pattern of
        // finished backups. Files of another database or of the user that merely share the ending
        // are left alone.
        std::string doel = naam.substr(0, naam.size() - bezig.size()) + ".sqlite";
        if (backup_naam_herkennen(doel, stam, "backup")) fs::remove(it->path(), ec);
    }
}

// The order protects what is there: old backups are removed only after the new copy has its final
// name. Failures before that return an error; failures in the clearing are collected in `fouten`,
// since the backup itself succeeded.
Uitkomst<BackupGemaakt> kopie_en_opruimen(const Instellingen& s, const fs::path& map, const std::string& databasepad,
                                          LokaleTijd nu) {
    if (auto r = backupmap_maken(map, databasepad); !r) return fout(r.error());
    const std::string stam = database_stam(databasepad);
    restanten_weg(map, stam);
    BackupGemaakt g;
    g.pad = backup_naam_kiezen(map, stam, "backup", nu);
    {
        auto bron = kopiebron_openen(databasepad);
        if (!bron) return fout(backup_fout_tekst(map, bron.error()));
        if (auto r = terugzetten_uitvoeren(*bron, g.pad); !r) return fout(backup_fout_tekst(map, r.error()));
    }
    auto lijst = backups_in_map(map, stam, {"backup"});
    // A count of 0, which a file edited by hand may hold, still keeps one backup. The list runs
    // from new to old: with `aantal` 3 and five backups, those at index 3 and 4 go.
    const std::size_t houden = std::max<std::uint32_t>(s.aantal, 1);
    for (std::size_t i = houden; i < lijst.size(); ++i) {
        // A clock set back can sort the new backup behind older ones: it stays all the same.
        if (lijst[i].pad == g.pad) continue;
        std::error_code ec;
        // A false answer without an error means the file was already gone; it then counts neither
        // as removed nor as a failure.
        if (fs::remove(lijst[i].pad, ec))
            g.verwijderd.push_back(lijst[i].pad);
        else if (ec)
            g.fouten.push_back(lijst[i].pad.string() + ": " + ec.message());
    }
    return g;
}

}  // namespace

// Not read-only: SQLite 3.40 refuses VACUUM INTO from a read-only connection on tables with
// a virtual generated column ("table vacuum_db.klanten has 52 columns but 53 values were
// supplied"). VACUUM INTO only reads its source, so the file is not changed.
Uitkomst<Db> kopiebron_openen(const std::string& pad) {
    auto db = Db::openen(pad, SQLITE_OPEN_READWRITE);
    if (!db) return db;
    (void)sqlite3_busy_timeout(db->ruw(), 10000);
    return db;
}

Uitkomst<Db> database_alleen_lezen_openen(const std::string& pad) {
    auto db = Db::openen(pad, SQLITE_OPEN_READONLY);
    if (!db) return db;
    (void)sqlite3_busy_timeout(db->ruw(), 10000);
    return db;
}

// A sound copy must carry the schema version of its source and pass SQLite's own check with
// exactly "ok". The version goes first because it is a quick read, while the check goes through
// the file.
Uitkomst<void> backup_kopie_controleren(const fs::path& pad, std::int64_t versie) {
    auto db = Db::openen(pad.string(), SQLITE_OPEN_READONLY);
    if (!db) return fout(db.error());
    std::int64_t b = gebruikersversie(*db);
    if (b != versie)
        return fout(tekst_format(ANDERE_VERSIE, {{"b", std::to_string(b)}, {"d", std::to_string(versie)}}));
    auto r = heelheid_lezen(*db);
    if (!r) return fout(r.error());
    const std::string& uitslag = *r;
    if (uitslag != "ok") return fout(tekst_format(NIET_IN_ORDE, {{"e", uitslag}}));
    return gelukt();
}

// Errors are ignored on purpose: the files are often not there, and a real obstacle shows up when
// the copy is written.
void kopie_wissen(const fs::path& tijdelijk) {
    std::error_code ec;
    fs::remove(tijdelijk, ec);
    fs::remove(tijdelijk.string() + "-journal", ec);
}

// Copies `bron` to `doel` through a temporary file; on each failure the temporary file is removed
// and `doel` is not touched. The version is taken from the source before the copy, to compare with
// afterwards.
Uitkomst<void> terugzetten_uitvoeren(Db& bron, const fs::path& doel) {
    const std::int64_t versie = gebruikersversie(bron);
    const fs::path tijdelijk = bezig_pad(doel);
    // VACUUM INTO refuses a target that already holds data, so a leftover from an earlier attempt
    // would block this one.
    kopie_wissen(tijdelijk);
    auto weg = [&](std::string tekst) {
        kopie_wissen(tijdelijk);
        return fout(std::move(tekst));
    };
    Db::draad_opslagfout_wissen();
    if (auto r = bron.uitvoeren("VACUUM INTO ?1", tijdelijk.string()); !r) return weg(schrijffout_reden(r.error()));
    // SQLite makes the copy by the umask; a copy of the database is its user's alone.
    if (::chmod(tijdelijk.c_str(), 0600) != 0) return weg(std::strerror(errno));
    // Must come before the rename: once a copy has its final name it counts as a backup, and older
    // ones may be removed on the strength of it.
    if (auto r = backup_kopie_controleren(tijdelijk, versie); !r) return weg(r.error());
    // After a crash the final name holds the whole checked copy or nothing.
    if (int e = atomisch_plaatsen(tijdelijk, doel)) return weg(schrijffout_reden(e));
    return gelukt();
}

std::string backup_fout_tekst(const fs::path& map, const std::string& f) {
    return tekst_format(MISLUKT, {{"p", map.string()}, {"e", f}});
}

// Makes one backup and records how it went; a failed copy, also one that throws, comes back as an
// error in the result. The settings lock is taken inside the backup lock, so code holding the
// settings lock must not call this.
BackupUitkomst backup_maken(const std::string& gegevensmap, const std::string& databasepad,
                            const std::function<LokaleTijd()>& nu_fn) {
    std::lock_guard slot(backup_slot);
    const Instellingen s = backup_instellingen_lezen(gegevensmap);
    // The clock is read after the wait for the lock, so the name and the recorded time belong to
    // this copy and not to the moment it was asked for.
    const LokaleTijd nu = nu_fn();
    const fs::path map = backupmap_in_gebruik(s, databasepad);
    Uitkomst<BackupGemaakt> gemaakt = fout(std::string());
    try {
        gemaakt = kopie_en_opruimen(s, map, databasepad, nu);
    } catch (const std::exception& e) {
        gemaakt = fout(backup_fout_tekst(map, e.what()));
    }
    Laatste l;
    l.tijd = tijd_tekst(nu);
    // `fout` can be filled next to `bestand`: the copy was made but old ones could not be removed.
    // Whoever reads the record must not take a text in `fout` as a sign that no backup exists.
    if (gemaakt) {
        l.bestand = gemaakt->pad.string();
        l.opgeruimd = gemaakt->verwijderd.size();
        if (!gemaakt->fouten.empty()) {
            std::string samen;
            for (const auto& f : gemaakt->fouten) samen += (samen.empty() ? "" : "; ") + f;
            l.fout = tekst_format(NIET_OPGERUIMD, {{"e", samen}});
        }
    } else {
        l.fout = gemaakt.error();
    }
    // Re-read under the settings lock: a save made during the copy stays.
    auto g = backup_instellingen_wijzigen(gegevensmap, [&](Instellingen& x) {
        x.laatste = l;
        return true;
    });
    return {std::move(g.instellingen), std::move(gemaakt)};
}

Uitkomst<Json> backup_nu_maken(const std::string& gegevensmap, const std::string& databasepad) {
    auto u = backup_maken(gegevensmap, databasepad);
    if (!u.gemaakt) return fout(u.gemaakt.error());
    return Json{{"bestand", u.gemaakt->pad.string()},
                {"opgeruimd", u.gemaakt->verwijderd.size()},
                {"foutenOpruimen", u.gemaakt->fouten}};
}

// Decides from the newest stamp in the folder where that is usable. With 24 hours the limit is
// 86400 seconds, so a stamp 86399 seconds old gives false and one second later gives true. A stamp
// one hour ahead gives a negative age and false; one three hours ahead is set aside, and the time
// since this process last succeeded decides.
bool tussendoor_nodig(std::uint32_t uren, std::optional<LokaleTijd> nieuwste, std::optional<seconds> sinds_gelukt,
                      LokaleTijd nu) {
    if (uren == 0) return false;
    const seconds grens = hours(uren);
    if (nieuwste && *nieuwste <= nu + VOORUIT_GEDULD) {
        const seconds oud = nu - *nieuwste;
        return oud >= seconds(0) && oud >= grens;
    }
    // No newest backup, or one far in the future (the clock was changed): our own timing.
    return !sinds_gelukt || *sinds_gelukt >= grens;
}

std::optional<Json> backup_draad_ronde(BackupDraadStaat& st, const std::string& gegevensmap,
                                       const std::string& databasepad, const BackupKlok& klok) {
    const Instellingen s = backup_instellingen_lezen(gegevensmap);
    const LokaleTijd nu = klok.lokaal();
    const auto nieuwste = nieuwste_backup_tijd(backupmap_in_gebruik(s, databasepad), database_stam(databasepad));
    // Waiting times inside the process use the monotonic clock, which a change of the wall clock
    // does not move.
    const auto mono = klok.monotoon();
    std::optional<seconds> sinds;
    if (st.gelukt) sinds = duration_cast<seconds>(mono - *st.gelukt);
    if (!tussendoor_nodig(tussendoor_effectief(s), nieuwste, sinds, nu)) return std::nullopt;
    if (st.mislukt && mono - *st.mislukt < NA_MISLUKT) return std::nullopt;

    // Must be read before the backup, which overwrites the recorded outcome. In a row of failures
    // just the first is marked for reporting; the later ones come with `melden` false.
    const bool eerste_fout = !s.laatste || s.laatste->fout.empty();
    auto u = backup_maken(gegevensmap, databasepad, klok.lokaal);
    if (u.gemaakt) {
        // Timed after the copy, so a long copy does not use up part of the next interval.
        st.gelukt = klok.monotoon();
        st.mislukt.reset();
    } else {
        logregel_schrijven("backup tussendoor mislukt: " + u.gemaakt.error());
        st.mislukt = klok.monotoon();
    }
    const Laatste l = u.instellingen.laatste.value_or(Laatste{});
    return Json{{"tijd", l.tijd}, {"bestand", l.bestand}, {"fout", l.fout}, {"melden", !u.gemaakt && eerste_fout}};
}

std::atomic<bool>& backup_stopvlag() {
    static std::atomic<bool> vlag{false};
    return vlag;
}

// Sleeps before the first round, so starting the program is not slowed by a backup. The stop flag
// is looked at between rounds; a round that has begun runs to its end.
void backup_draad(const std::string& gegevensmap, const std::string& databasepad, Toepassing* toepassing,
                  const BackupKlok& klok) {
    auto slapen = [&](seconds s) {
        if (klok.slapen)
            klok.slapen(s);
        else
            std::this_thread::sleep_for(s);
    };
    BackupDraadStaat st;
    slapen(RONDE);
    while (!backup_stopvlag()) {
        try {
            auto melding = backup_draad_ronde(st, gegevensmap, databasepad, klok);
            // Without a Toepassing the rounds still make backups and merely send no event.
            if (melding && toepassing) toepassing->gebeurtenis_sturen("backup", *melding);
        } catch (const std::exception& e) {
            // An exception leaving a thread function would end the whole program, so it is logged
            // and the next round tries again.
            logregel_schrijven(std::string("backup tussendoor mislukt: ") + e.what());
        }
        slapen(RONDE);
    }
}

// The texts are captured by value because the detached thread outlives this call. `toepassing` is
// a bare pointer and has to stay valid for as long as the thread runs.
void backup_draad_starten(const std::string& gegevensmap, const std::string& databasepad, Toepassing* toepassing) {
    std::thread([gegevensmap, databasepad, toepassing] { backup_draad(gegevensmap, databasepad, toepassing); })
        .detach();
}

// True means the warning was shown and closed with exit code 0; no display, no dialog program or
// another code gives false. zenity gets --no-markup because a path or system text may contain `&`
// or `<`.
bool backup_waarschuwing_tonen(const std::string& tekst) {
    if (!beeldscherm_aanwezig()) return false;
    // The parameter `tekst` hides the function of that name, hence the qualified call.
    const std::string titel(vz::tekst(TITEL));
    std::vector<std::string> argv;
    if (programma_bestaat("zenity"))
        argv = {"zenity", "--warning", "--no-markup", "--title=" + titel, "--text=" + tekst};
    else if (programma_bestaat("kdialog"))
        argv = {"kdialog", "--title", titel, "--sorry", tekst};
    else
        return false;
    auto r = programma_uitvoeren(argv);
    return r && r->code == 0;
}

// Raises the stop flag first so the thread begins no further round; a copy already under way is
// waited for through the lock in backup_maken. With `aan` off nothing is made here, even when an
// in-between interval is set.
void backup_bij_afsluiten(const std::string& gegevensmap, const std::string& databasepad) {
    backup_stopvlag() = true;
    if (!backup_instellingen_lezen(gegevensmap).aan) return;
    auto u = backup_maken(gegevensmap, databasepad);
    if (!u.instellingen.laatste || u.instellingen.laatste->fout.empty()) return;
    const Laatste l = *u.instellingen.laatste;
    // A warning that could not be shown leaves the outcome unmarked, so it can still be reported
    // later.
    if (!backup_waarschuwing_tonen(l.fout + "\n\n" + std::string(tekst(HINT)))) return;
    (void)backup_instellingen_wijzigen(gegevensmap, [&](Instellingen& x) {
        // The warning may stay open for a long time, and the record can change meanwhile. Time and
        // file are compared so that the mark lands on the outcome the user saw and not on a newer
        // one.
        if (!x.laatste || x.laatste->tijd != l.tijd || x.laatste->bestand != l.bestand || x.laatste->gemeld)
            return false;
        x.laatste->gemeld = true;
        return true;
    });
}

}  // namespace vz
