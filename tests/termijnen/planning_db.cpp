/*
 * Gives each test its own SQLite file and fills it with plain rows. The first PlanningDb builds a
 * template at version 39; every PlanningDb then works on a copy of it, so tests share no rows and
 * the slow building happens once. The row helpers build on each other: factuur returns the handle
 * that planning takes as its base, and planning returns the id that gemaakt needs, so rows are
 * written in that order. Statements run here go through zeker, which turns a failure into an
 * exception.
 */
#include "planning_db.h"

#include <unistd.h>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

#include "legacy.h"
#include "opwaardering/aanvullen.h"

namespace vz::proef {

namespace fs = std::filesystem;

namespace {

// Throws instead of using a gtest assertion, since a fatal assertion cannot be used in a
// constructor or in a helper that returns a value. GoogleTest reports the exception as a failure
// of the running test.
template <class T>
T zeker(Uitkomst<T> u) {
    if (!u) throw std::runtime_error(u.error());
    return std::move(*u);
}
void zeker(Uitkomst<void> u) {
    if (!u) throw std::runtime_error(u.error());
}

// Removed when the test program ends.
struct Sjabloon {
    fs::path pad;
    // The path is empty when no test asked for the template. The error_code form is used because
    // an exception leaving a destructor would end the program.
    ~Sjabloon() {
        std::error_code ec;
        if (!pad.empty()) fs::remove(pad, ec);
    }
};

const fs::path& sjabloon() {
    static std::once_flag eenmaal;
    static Sjabloon bestand;
    fs::path& pad = bestand.pad;
    // If building throws, the flag stays unset and the next call tries again, which is why a
    // leftover file is removed first.
    std::call_once(eenmaal, [] {
        pad = fs::temp_directory_path() / ("vz-planning-sjabloon-" + std::to_string(::getpid()) + ".sqlite");
        fs::remove(pad);
        // This connection goes out of scope at the end of the lambda, before the path is handed
        // out for copying.
        Db db = legacy::basis(pad.string());
        legacy::tot_versie(db, 39);
        zeker(schema_aanvullen(db));  // as opening the file would
    });
    return pad;
}

// Together with the process id this keeps file names apart, both for several databases in one test
// and for test programs that run side by side.
std::atomic<int> teller{0};

}  // namespace

// The class declares db before pad, so db is opened first and pad can ask it for its path.
// Swapping the two members would read db before it exists.
PlanningDb::PlanningDb()
    : db([] {
          auto doel = fs::temp_directory_path() /
                      ("vz-planning-" + std::to_string(::getpid()) + "-" + std::to_string(teller++) + ".sqlite");
          fs::copy_file(sjabloon(), doel, fs::copy_options::overwrite_existing);
          auto db = zeker(Db::openen(doel.string()));
          // SQLite keeps this setting per connection and not in the file, so it has to be set on
          // each copy.
          zeker(db.exec("PRAGMA foreign_keys = ON"));
          db.schema_vergrendelen();
          return db;
      }()),
      pad(db.pad()) {}

// This body runs before db is destroyed, so the file is removed while still open, which POSIX
// allows.
PlanningDb::~PlanningDb() {
    std::error_code ec;
    fs::remove(pad, ec);
}

void klant(Db& db, std::int64_t id, const std::string& bedrijfsnaam, const std::string& volledige_naam) {
    zeker(db.uitvoeren("INSERT INTO klanten (KlantID, Bedrijfsnaam, VolledigeNaam) VALUES (?1, ?2, ?3)", id,
                       bedrijfsnaam, volledige_naam));
}

void bedrijf(Db& db, std::int64_t id, const std::string& naam) {
    legacy::rij(db, "company", {{"CompanyID", id}, {"CompanyName", naam}});
}

std::int64_t factuur(Db& db, std::int64_t klant_id, std::optional<std::int64_t> bedrijf, double excl, double incl,
                     int regels, int status, std::int64_t card_id, const std::string& nummer, const std::string& datum) {
    zeker(db.uitvoeren(
        "INSERT INTO cards (MasterID, CardType, CardStatus, KlantID, CompanyID, CardDatum, CardID, FullCardID, "
        "TotaalBedragExclBTW, TotaalBedragInclBTW) VALUES ((SELECT IFNULL(MAX(MasterID), 0) + 1 FROM cards), 0, ?1, "
        "?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        status, klant_id, bedrijf, datum, card_id, nummer, excl, incl));
    // Kept at once, because the line inserts below change the last inserted id.
    std::int64_t handle = db.laatste_id();
    for (int i = 0; i < regels; ++i)
        zeker(db.uitvoeren("INSERT INTO cardlines (CardsHandle, SortOrder, CardLineType, IsTextRegel) VALUES (?1, ?2, 0, 0)",
                           handle, i));
    // Up to 99 item lines are numbered 0 to 98, so this text line sorts last.
    zeker(db.uitvoeren("INSERT INTO cardlines (CardsHandle, SortOrder, CardLineType, IsTextRegel) VALUES (?1, 99, 0, 1)",
                       handle));
    return handle;
}

// The row skips the input check, so a test can also store values that a user could not enter.
std::int64_t planning(Db& db, std::int64_t basis, const PlanningVelden& v) {
    zeker(db.uitvoeren(
        "INSERT INTO factuurplanning (CardsHandle, Naam, Eenheid, Elke, Anker, Stap, EindDatum, MaxAantal, "
        "EerderGemaakt, Vooraf, Achteraf, Gepauzeerd, AangemaaktOp) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, datetime('now', 'localtime'))",
        basis, v.naam, v.eenheid, v.elke, v.anker, v.stap, v.eind_datum, v.max_aantal, v.eerder_gemaakt, v.vooraf,
        v.achteraf, v.gepauzeerd));
    return db.laatste_id();
}

// Adds only this row. The schedule's Stap does not move along, so a test sets it through
// PlanningVelden.
void gemaakt(Db& db, std::int64_t planning_id, const std::string& periode, const std::string& tot,
             std::optional<std::int64_t> factuur, bool overgeslagen) {
    zeker(db.uitvoeren(
        "INSERT INTO factuurplanninggemaakt (PlanningID, Periode, PeriodeTot, CardsHandle, Overgeslagen, Moment, Door) "
        "VALUES (?1, ?2, ?3, ?4, ?5, '2027-01-02 10:00:00', 'Tester')",
        planning_id, periode, tot, factuur, overgeslagen));
}

std::int64_t getal(Db& db, const std::string& sql) { return legacy::getal(db, sql); }

}  // namespace vz::proef
