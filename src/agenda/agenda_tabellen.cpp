#include "agenda/agenda_tabellen.h"

#include <array>
#include <utility>
#include <string_view>

#include "db/hulp.h"
#include "kern/taal.h"

namespace vz {

namespace {

// The tables exactly as the upgrade makes them, so that a database has one schema whichever
// made it (a test holds the two side by side).
constexpr std::string_view LABELS = R"(
CREATE TABLE IF NOT EXISTS agendalabels (
  ID INTEGER PRIMARY KEY,
  Naam TEXT NOT NULL UNIQUE COLLATE NOCASE CHECK (length(Naam) BETWEEN 1 AND 40 AND Naam = trim(Naam)),
  Kleur TEXT NOT NULL CHECK (length(Kleur) = 7 AND Kleur GLOB '#[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]'),
  Volgorde INTEGER NOT NULL DEFAULT 0
) STRICT;)";

constexpr std::string_view CALENDER = R"(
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
);)";

constexpr std::string_view HERINNERINGEN = R"(
CREATE TABLE IF NOT EXISTS agendaherinneringen (
  ID INTEGER PRIMARY KEY REFERENCES calender (ID) ON DELETE CASCADE,
  Minuten INTEGER NOT NULL CHECK (Minuten BETWEEN 0 AND 525600),
  Volgende REAL,
  AfgehandeldTot INTEGER
) STRICT;)";

constexpr std::string_view INSTELLINGEN = R"(
CREATE TABLE IF NOT EXISTS agendainstellingen (
  ID INTEGER PRIMARY KEY CHECK (ID = 1),
  VervaldataTonen INTEGER NOT NULL DEFAULT 1 CHECK (VervaldataTonen IN (0, 1)),
  VerjaardagenTonen INTEGER NOT NULL DEFAULT 0 CHECK (VerjaardagenTonen IN (0, 1)),
  HerinneringenTonen INTEGER NOT NULL DEFAULT 1 CHECK (HerinneringenTonen IN (0, 1))
) STRICT;)";

// The exception rows of a series are looked up by their series for every series shown and
// every reminder asked.
constexpr std::string_view OUDER_INDEX = "CREATE INDEX IF NOT EXISTS calender_parentid ON calender (ParentID)";
// Every view counts the rows of each label (a walk of this index alone instead of the whole
// table, the type read beside the label), and removing a label sets its rows' LabelID to NULL.
constexpr std::string_view LABEL_INDEX =
    "CREATE INDEX IF NOT EXISTS calender_labelid ON calender (LabelID, EventType)";

struct Label {
    Drietal naam;
    std::string_view kleur;
};

constexpr std::array<Label, 10> STANDAARD{{
    {{"Belangrijk", "Important", "Wichtig"}, "#fc9684"},
    {{"Zakelijk", "Business", "Gesch\u00e4ftlich"}, "#849ee4"},
    {{"Persoonlijk", "Personal", "Pers\u00f6nlich"}, "#a4de64"},
    {{"Vakantie", "Vacation", "Urlaub"}, "#e4e6d4"},
    {{"Moet deelnemen", "Must attend", "Teilnahme erforderlich"}, "#fcb674"},
    {{"Verplaatsing vereist", "Travel required", "Reise erforderlich"}, "#84eef4"},
    {{"Voorbereiding vereist", "Needs preparation", "Vorbereitung erforderlich"}, "#d4ce84"},
    {{"Verjaardag", "Birthday", "Geburtstag"}, "#c4a6f4"},
    {{"Jubileum", "Anniversary", "Jahrestag"}, "#a4cec4"},
    {{"Telefoongesprek", "Phone call", "Telefonanruf"}, "#fce674"},
}};

Uitkomst<bool> index_bestaat(Db& db, std::string_view naam) {
    auto s = db.prepare("SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1)");
    if (!s) return fout(s.error());
    s->bind(1, naam);
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r && s->geheel(0) != 0;
}

}  // namespace

Uitkomst<void> agenda_tabellen_maken(Db& db) {
    auto mis = [](const std::string& e) { return fout("Agenda: " + e); };
    // Each table only when it is missing: a connection whose schema is complete runs no
    // schema statement.
    auto zeker = [&](std::string_view tabel, std::string_view sql) -> Uitkomst<bool> {
        auto er = tabel_bestaat(db, tabel);
        if (!er) return fout(er.error());
        if (*er) return false;
        if (auto r = db.exec(sql); !r) return fout(r.error());
        return true;
    };
    auto labels_nieuw = zeker("agendalabels", LABELS);
    if (!labels_nieuw) return mis(labels_nieuw.error());
    if (*labels_nieuw) {
        for (std::size_t i = 0; i < STANDAARD.size(); ++i) {
            auto r = db.uitvoeren("INSERT INTO agendalabels (ID, Naam, Kleur, Volgorde) VALUES (?1, ?2, ?3, ?1)",
                                  static_cast<std::int64_t>(i + 1), tekst(STANDAARD[i].naam), STANDAARD[i].kleur);
            if (!r) return mis(r.error());
        }
    }
    for (auto [tabel, sql] : {std::pair{"calender", CALENDER}, std::pair{"agendaherinneringen", HERINNERINGEN},
                              std::pair{"agendainstellingen", INSTELLINGEN}})
        if (auto r = zeker(tabel, sql); !r) return mis(r.error());
    if (auto r = db.exec("INSERT OR IGNORE INTO agendainstellingen (ID) VALUES (1)"); !r) return mis(r.error());

    auto heeft_label = kolom_bestaat(db, "calender", "LabelID");
    if (!heeft_label) return mis(heeft_label.error());
    if (!*heeft_label) {
        db.cache_legen();
        if (auto r = db.exec("ALTER TABLE calender ADD COLUMN LabelID INTEGER REFERENCES agendalabels (ID) ON DELETE SET NULL");
            !r)
            return mis(r.error());
    }
    // The index only speeds the calendar up; a connection that may not change its schema (the
    // screen tests' connection) goes without it rather than without a calendar.
    if (db.schema_vergrendeld()) return gelukt();
    for (auto [naam, sql] : {std::pair{"calender_parentid", OUDER_INDEX}, std::pair{"calender_labelid", LABEL_INDEX}}) {
        auto index = index_bestaat(db, naam);
        if (!index) return mis(index.error());
        if (!*index)
            if (auto r = db.exec(sql); !r) return mis(r.error());
    }
    return gelukt();
}

}  // namespace vz
