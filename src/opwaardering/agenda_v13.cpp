/*
 * Runs two batches of CREATE statements with a seeding step between them. LABELS goes first,
 * because the default rows and the calendar table's reference both need agendalabels. The first
 * statement that fails ends the work with its error. No transaction is opened here, so undoing a
 * half-finished run falls to the caller.
 */
#include "opwaardering/agenda_v13.h"

#include "agenda/standaardlabels.h"
#include "db/hulp.h"
#include "kern/taal.h"

namespace vz {

namespace {

// GLOB is case-sensitive, so a colour must be lower-case hex: '#1a2b3c' passes and '#1A2B3C' is
// refused. The name is unique regardless of ASCII case and may not start or end with a space.
constexpr std::string_view LABELS = R"(
CREATE TABLE IF NOT EXISTS agendalabels (
  ID INTEGER PRIMARY KEY,
  Naam TEXT NOT NULL UNIQUE COLLATE NOCASE CHECK (length(Naam) BETWEEN 1 AND 40 AND Naam = trim(Naam)),
  Kleur TEXT NOT NULL CHECK (length(Kleur) = 7 AND Kleur GLOB '#[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]'),
  Volgorde INTEGER NOT NULL DEFAULT 0
) STRICT;)";

// A reminder shares its key with its calender row, so an item has at most one. The settings table
// can hold just the row with ID 1, and OR IGNORE keeps that row's values on a repeat run.
constexpr std::string_view REST = R"(
CREATE TABLE IF NOT EXISTS calender (
  ActualFinish INTEGER,
  ActualStart INTEGER,
  Caption varchar(255),
  Options INTEGER,
  ParentID INTEGER,
  RecurrenceIndex INTEGER,
  RecurrenceInfo BLOB,
  ReminderDate DATETIME,
  ReminderMinutesBeforeStart INTEGER,
  ReminderResourcesData BLOB,
  ResourceID BLOB,
  Start DATETIME,
  State INTEGER,
  TaskCompleteField INTEGER,
  TaskIndexField INTEGER,
  TaskLinksField BLOB,
  TaskStatusField INTEGER,
  TesCustomField varchar(255),
  GroupID INTEGER,
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  EventType INTEGER,
  Finish DATETIME,
  LabelColor INTEGER,
  Location varchar(255),
  Message varchar(255),
  CalenderResourceID varchar(40),
  CardType INTEGER,
  LabelID INTEGER REFERENCES agendalabels (ID) ON DELETE SET NULL
);
CREATE TABLE IF NOT EXISTS agendaherinneringen (
  ID INTEGER PRIMARY KEY REFERENCES calender (ID) ON DELETE CASCADE,
  Minuten INTEGER NOT NULL CHECK (Minuten BETWEEN 0 AND 525600),
  Volgende REAL,
  AfgehandeldTot INTEGER
) STRICT;
CREATE TABLE IF NOT EXISTS agendainstellingen (
  ID INTEGER PRIMARY KEY CHECK (ID = 1),
  VervaldataTonen INTEGER NOT NULL DEFAULT 1 CHECK (VervaldataTonen IN (0, 1)),
  VerjaardagenTonen INTEGER NOT NULL DEFAULT 0 CHECK (VerjaardagenTonen IN (0, 1)),
  HerinneringenTonen INTEGER NOT NULL DEFAULT 1 CHECK (HerinneringenTonen IN (0, 1))
) STRICT;
INSERT OR IGNORE INTO agendainstellingen (ID) VALUES (1);)";

}  // namespace

Uitkomst<void> agenda_tabellen_v13(Db& db) {
    auto mis = [](const std::string& e) { return fout("Agenda: " + e); };
    bool nieuw;
    {
        // Asked before LABELS runs, since afterwards the table exists either way. An existing
        // table is not seeded, even when it is empty.
        auto r = tabel_bestaat(db, "agendalabels");
        if (!r) return mis(r.error());
        nieuw = !*r;
    }
    if (auto r = db.exec(LABELS); !r) return mis(r.error());
    if (nieuw) {
        for (int i = 0; i < 10; ++i) {
            // ?1 fills both ID and Volgorde, so i = 0 gives the first label ID 1 and order 1.
            auto s = db.prepare("INSERT INTO agendalabels (ID, Naam, Kleur, Volgorde) VALUES (?1, ?2, ?3, ?1)");
            if (!s) return mis(s.error());
            s->binden(i + 1, tekst(STANDAARDLABELS[i].naam), STANDAARDLABELS[i].kleur);
            if (auto r = s->uitvoeren(); !r) return mis(r.error());
        }
    }
    if (auto r = db.exec(REST); !r) return mis(r.error());
    bool heeft_label;
    {
        // A calender that REST has just created already has the column; a count of 0 therefore
        // points to an older table that CREATE IF NOT EXISTS left alone.
        auto s = db.prepare("SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2");
        if (!s) return mis(s.error());
        s->binden("calender", "LabelID");
        auto r = s->stap();
        if (!r) return mis(r.error());
        heeft_label = *r && s->geheel(0) > 0;
    }
    if (!heeft_label) {
        db.cache_legen();
        if (auto r = db.exec("ALTER TABLE calender ADD COLUMN LabelID INTEGER REFERENCES agendalabels (ID) ON DELETE SET NULL");
            !r)
            return mis(r.error());
    }
    return gelukt();
}

}  // namespace vz
