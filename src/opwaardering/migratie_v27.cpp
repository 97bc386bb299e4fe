// Step 26 -> 27: employees, projects, customer rates, hours, trips and running timers.
#include <cmath>

#include "opwaardering/migratie.h"
#include "opwaardering/hulp.h"
#include "opwaardering/stap_hulp.h"
#include "kern/taal.h"

namespace vz {

namespace {

// Builds the tables for hours, trips and what they refer to, and converts the old projects and the
// mixed table urenritten into them. The order matters: an old projecten table must be out of the
// way before the schema runs, the rates must be known before rows are priced with them, and the
// projects must be in place before hours and trips look them up. Conversion happens mostly in SQL
// composed from fragments, which adapt to the columns the old tables have. The old tables go once
// their data is over, and the version is raised last.
constexpr std::string_view SCHEMA = R"(
CREATE TABLE IF NOT EXISTS medewerkers (
  ID INTEGER PRIMARY KEY,
  Naam TEXT NOT NULL CHECK (trim(Naam) <> '' AND length(Naam) <= 80),
  UurTarief REAL CHECK (UurTarief IS NULL OR UurTarief >= 0),
  KmTarief REAL CHECK (KmTarief IS NULL OR KmTarief >= 0),
  IsActief INTEGER NOT NULL DEFAULT 1 CHECK (IsActief IN (0, 1))
) STRICT;
CREATE UNIQUE INDEX IF NOT EXISTS medewerkers_naam ON medewerkers (Naam COLLATE NOCASE);
CREATE TABLE IF NOT EXISTS projecten (
  ID INTEGER PRIMARY KEY,
  Naam TEXT NOT NULL CHECK (trim(Naam) <> '' AND length(Naam) <= 100),
  KlantID INTEGER REFERENCES klanten (KlantID) ON DELETE SET NULL,
  LocatieID INTEGER REFERENCES klantlocaties (LocatieID) ON DELETE SET NULL,
  Status TEXT NOT NULL DEFAULT 'open' CHECK (Status IN ('open', 'afgerond', 'geannuleerd')),
  StartDatum TEXT CHECK (StartDatum IS NULL OR date(StartDatum) IS StartDatum),
  EindDatum TEXT CHECK (EindDatum IS NULL OR (date(EindDatum) IS EindDatum AND (StartDatum IS NULL OR EindDatum >= StartDatum))),
  UurTarief REAL CHECK (UurTarief IS NULL OR UurTarief >= 0),
  KmTarief REAL CHECK (KmTarief IS NULL OR KmTarief >= 0),
  Opmerkingen TEXT NOT NULL DEFAULT '' CHECK (length(Opmerkingen) <= 1024),
  AangemaaktOp TEXT CHECK (AangemaaktOp IS NULL OR datetime(AangemaaktOp) IS NOT NULL)
) STRICT;
CREATE INDEX IF NOT EXISTS projecten_klant ON projecten (KlantID);
CREATE TABLE IF NOT EXISTS klanttarieven (
  KlantID INTEGER PRIMARY KEY REFERENCES klanten (KlantID) ON DELETE CASCADE,
  UurTarief REAL CHECK (UurTarief IS NULL OR UurTarief >= 0),
  KmTarief REAL CHECK (KmTarief IS NULL OR KmTarief >= 0),
  CHECK (UurTarief IS NOT NULL OR KmTarief IS NOT NULL)
) STRICT;
CREATE TABLE IF NOT EXISTS urenconfig (
  ID INTEGER PRIMARY KEY CHECK (ID = 1),
  UurTarief REAL NOT NULL DEFAULT 65 CHECK (UurTarief >= 0),
  KmTarief REAL NOT NULL DEFAULT 0.23 CHECK (KmTarief >= 0),
  BtwPercentage REAL CHECK (BtwPercentage IS NULL OR BtwPercentage BETWEEN 0 AND 100),
  UrenProductID INTEGER REFERENCES producten (ProductID) ON DELETE SET NULL,
  RittenProductID INTEGER REFERENCES producten (ProductID) ON DELETE SET NULL,
  Afronden INTEGER NOT NULL DEFAULT 1 CHECK (Afronden IN (1, 5, 6, 10, 15, 30, 60)),
  Groeperen TEXT NOT NULL DEFAULT 'regel' CHECK (Groeperen IN ('regel', 'dag', 'project', 'totaal')),
  VertrekAdres TEXT NOT NULL DEFAULT '' CHECK (length(VertrekAdres) <= 200)
) STRICT;
INSERT OR IGNORE INTO urenconfig (ID) VALUES (1);
CREATE TABLE IF NOT EXISTS uren (
  ID INTEGER PRIMARY KEY,
  Datum TEXT NOT NULL CHECK (Datum GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(Datum) IS Datum),
  Begin TEXT CHECK (Begin IS NULL OR Begin GLOB '[0-2][0-9]:[0-5][0-9]'),
  Eind TEXT CHECK (Eind IS NULL OR Eind GLOB '[0-2][0-9]:[0-5][0-9]'),
  Minuten INTEGER NOT NULL CHECK (Minuten >= 0),
  Uren REAL GENERATED ALWAYS AS (round(Minuten / 60.0, 4)) VIRTUAL,
  KlantID INTEGER REFERENCES klanten (KlantID) ON DELETE SET NULL,
  LocatieID INTEGER REFERENCES klantlocaties (LocatieID) ON DELETE SET NULL,
  ProjectID INTEGER REFERENCES projecten (ID) ON DELETE SET NULL,
  MedewerkerID INTEGER REFERENCES medewerkers (ID) ON DELETE SET NULL,
  Omschrijving TEXT NOT NULL DEFAULT '' CHECK (length(Omschrijving) <= 512),
  Tarief REAL NOT NULL DEFAULT 0 CHECK (Tarief >= 0),
  Bedrag REAL GENERATED ALWAYS AS (round(round(Minuten / 60.0, 4) * Tarief, 2)) VIRTUAL,
  IsDeclarabel INTEGER NOT NULL DEFAULT 1 CHECK (IsDeclarabel IN (0, 1)),
  IsGefactureerd INTEGER NOT NULL DEFAULT 0 CHECK (IsGefactureerd IN (0, 1)),
  CardsHandle INTEGER REFERENCES cards (CardsHandle) ON DELETE SET NULL,
  CardLineID INTEGER REFERENCES cardlines (UniquePK) ON DELETE SET NULL,
  GewijzigdOp TEXT,
  GewijzigdDoor TEXT NOT NULL DEFAULT '',
  CHECK (CardsHandle IS NULL OR IsGefactureerd = 1)
) STRICT;
CREATE INDEX IF NOT EXISTS uren_datum ON uren (Datum);
CREATE INDEX IF NOT EXISTS uren_klant ON uren (KlantID);
CREATE INDEX IF NOT EXISTS uren_project ON uren (ProjectID);
CREATE INDEX IF NOT EXISTS uren_factuur ON uren (CardsHandle);
CREATE INDEX IF NOT EXISTS uren_regel ON uren (CardLineID);
CREATE TABLE IF NOT EXISTS ritten (
  ID INTEGER PRIMARY KEY,
  Datum TEXT NOT NULL CHECK (Datum GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND date(Datum) IS Datum),
  KlantID INTEGER REFERENCES klanten (KlantID) ON DELETE SET NULL,
  LocatieID INTEGER REFERENCES klantlocaties (LocatieID) ON DELETE SET NULL,
  ProjectID INTEGER REFERENCES projecten (ID) ON DELETE SET NULL,
  MedewerkerID INTEGER REFERENCES medewerkers (ID) ON DELETE SET NULL,
  Omschrijving TEXT NOT NULL DEFAULT '' CHECK (length(Omschrijving) <= 512),
  VanAdres TEXT NOT NULL DEFAULT '' CHECK (length(VanAdres) <= 200),
  NaarAdres TEXT NOT NULL DEFAULT '' CHECK (length(NaarAdres) <= 200),
  BeginStand INTEGER CHECK (BeginStand IS NULL OR BeginStand >= 0),
  EindStand INTEGER CHECK (EindStand IS NULL OR (EindStand >= 0 AND (BeginStand IS NULL OR EindStand >= BeginStand))),
  Kilometers REAL NOT NULL DEFAULT 0 CHECK (Kilometers >= 0),
  IsRetour INTEGER NOT NULL DEFAULT 0 CHECK (IsRetour IN (0, 1)),
  IsZakelijk INTEGER NOT NULL DEFAULT 1 CHECK (IsZakelijk IN (0, 1)),
  PriveKilometers REAL NOT NULL DEFAULT 0 CHECK (PriveKilometers >= 0 AND PriveKilometers <= Kilometers),
  ZakelijkeKm REAL GENERATED ALWAYS AS (CASE WHEN IsZakelijk = 1 THEN Kilometers - PriveKilometers ELSE 0 END) VIRTUAL,
  Kenteken TEXT NOT NULL DEFAULT '' CHECK (length(Kenteken) <= 20),
  KmTarief REAL NOT NULL DEFAULT 0 CHECK (KmTarief >= 0),
  Bedrag REAL GENERATED ALWAYS AS (round((CASE WHEN IsZakelijk = 1 THEN Kilometers - PriveKilometers ELSE 0 END) * KmTarief, 2)) VIRTUAL,
  IsDeclarabel INTEGER NOT NULL DEFAULT 1 CHECK (IsDeclarabel IN (0, 1)),
  IsGefactureerd INTEGER NOT NULL DEFAULT 0 CHECK (IsGefactureerd IN (0, 1)),
  CardsHandle INTEGER REFERENCES cards (CardsHandle) ON DELETE SET NULL,
  CardLineID INTEGER REFERENCES cardlines (UniquePK) ON DELETE SET NULL,
  GewijzigdOp TEXT,
  GewijzigdDoor TEXT NOT NULL DEFAULT '',
  CHECK (CardsHandle IS NULL OR IsGefactureerd = 1),
  CHECK (IsZakelijk = 1 OR IsDeclarabel = 0)
) STRICT;
CREATE INDEX IF NOT EXISTS ritten_datum ON ritten (Datum);
CREATE INDEX IF NOT EXISTS ritten_klant ON ritten (KlantID);
CREATE INDEX IF NOT EXISTS ritten_factuur ON ritten (CardsHandle);
CREATE INDEX IF NOT EXISTS ritten_regel ON ritten (CardLineID);
CREATE TRIGGER IF NOT EXISTS uren_factuur_weg AFTER UPDATE OF CardsHandle, CardLineID ON uren
  WHEN (OLD.CardLineID IS NOT NULL AND NEW.CardLineID IS NULL) OR (OLD.CardsHandle IS NOT NULL AND NEW.CardsHandle IS NULL)
BEGIN
  UPDATE uren SET IsGefactureerd = 0, CardsHandle = NULL, CardLineID = NULL WHERE ID = NEW.ID;
END;
CREATE TRIGGER IF NOT EXISTS ritten_factuur_weg AFTER UPDATE OF CardsHandle, CardLineID ON ritten
  WHEN (OLD.CardLineID IS NOT NULL AND NEW.CardLineID IS NULL) OR (OLD.CardsHandle IS NOT NULL AND NEW.CardsHandle IS NULL)
BEGIN
  UPDATE ritten SET IsGefactureerd = 0, CardsHandle = NULL, CardLineID = NULL WHERE ID = NEW.ID;
END;
CREATE TABLE IF NOT EXISTS urentimers (
  ID INTEGER PRIMARY KEY,
  Eigenaar TEXT NOT NULL UNIQUE,
  Start TEXT NOT NULL CHECK (datetime(Start) = Start),
  KlantID INTEGER REFERENCES klanten (KlantID) ON DELETE SET NULL,
  LocatieID INTEGER REFERENCES klantlocaties (LocatieID) ON DELETE SET NULL,
  ProjectID INTEGER REFERENCES projecten (ID) ON DELETE SET NULL,
  MedewerkerID INTEGER REFERENCES medewerkers (ID) ON DELETE SET NULL,
  Omschrijving TEXT NOT NULL DEFAULT '' CHECK (length(Omschrijving) <= 512)
) STRICT;
)";

// Turns a missing, infinite, NaN or negative rate into the default, which also keeps the CHECK (>=
// 0) on the rate columns satisfied. Zero is a valid rate and stays: -5 gives 65 with a default of
// 65, but 0 gives 0.
double of_standaard(std::optional<double> v, double standaard) {
    if (!v || !std::isfinite(*v) || *v < 0) return standaard;
    return *v;
}

}  // namespace

// Runs the whole step and returns the report, or the first error it reports. The keys 'projecten'
// and 'zonderDatum' appear only when the matching old table was converted; the rates and the other
// counts are present in every successful report.
Uitkomst<Stapverslag> migratie_v27(Db& db) {
    // Ends in an open bracket on purpose: each use adds the part at work and closes it, as in
    // 'Uren en ritten (tabellen): '.
    const std::string L = "Uren en ritten (";
    bool projecten_om = false;
    auto heeft_projecten = stap::tabel(db, L + "tabellen): ", "projecten");
    if (!heeft_projecten) return fout(heeft_projecten.error());
    // Old and new table share a name, and the status column tells them apart. Without the rename,
    // CREATE TABLE IF NOT EXISTS would leave the old layout in place and the inserts below would
    // not fit it. A table that already has the column is kept, and the project conversion is
    // skipped.
    if (*heeft_projecten && !stap::heeft(stap::kolommen(db, "projecten"), "status")) {
        db.cache_legen();
        if (auto r = stap::batch(db, "ALTER TABLE projecten RENAME TO projecten_oud", L + "projecten): "); !r)
            return fout(r.error());
        projecten_om = true;
    }
    // Also creates row 1 of urenconfig, which the rate update below needs. Amounts are generated
    // columns, so only minutes, kilometres and rates are stored: 50 minutes is 0.8333 hours, and
    // at 65 that gives 54.16. When an invoice or invoice line is deleted, the foreign key sets its
    // column to NULL and the trigger then clears the other link and IsGefactureerd, so the entry
    // can be invoiced again.
    if (auto r = stap::batch(db, SCHEMA, std::string(tekst({"Uren en ritten", "Hours and trips", "Stunden und Fahrten"})) + ": ");
        !r)
        return fout(r.error());

    // The same defaults as in urenconfig; they hold when there is no old rate table, when it is
    // empty, or when it cannot be read.
    double uur = 65, km = 0.23;
    auto heeft_urenrittentarieven = stap::tabel(db, L + "tabellen): ", "urenrittentarieven");
    if (!heeft_urenrittentarieven) return fout(heeft_urenrittentarieven.error());
    if (*heeft_urenrittentarieven) {
        auto s = db.prepare("SELECT CAST(UurTarief AS REAL), CAST(KilometerTarief AS REAL) FROM urenrittentarieven "
                            "ORDER BY UniquePK LIMIT 1");
        if (s) {
            auto r = s->stap();
            if (r && *r) {
                // A NULL goes in as an empty optional and so yields the default, whereas a stored
                // 0 stays 0.
                uur = of_standaard(s->is_null(0) ? std::optional<double>{} : s->getal(0), 65);
                km = of_standaard(s->is_null(1) ? std::optional<double>{} : s->getal(1), 0.23);
            }
        }
    }
    // Overwrites the rates in row 1, also when that row was there before. The same two values are
    // bound below as the rate of every imported hour and trip.
    if (auto r = stap::wijzig(db, L + "tarieven): ", "UPDATE urenconfig SET UurTarief = ?1, KmTarief = ?2 WHERE ID = 1", uur, km);
        !r)
        return fout(r.error());
    Json verslag{{"versie", 27}, {"uurTarief", uur}, {"kmTarief", km}};

    if (projecten_om) {
        const auto pk = stap::kolommen(db, "projecten_oud");
        // Gives the column under alias p, or the SQL in d when the old table lacks it. The
        // fallbacks are chosen to be harmless in their place: -1 matches no customer or location,
        // because the lookups also demand an ID above 0.
        auto p = [&](std::string_view n, std::string_view d) { return stap::kolom_of(pk, "p", n, d); };
        std::string nr = fmt::format("CAST({} AS INTEGER)", p("ProjectID", "NULL"));
        // Finds a customer for projects that name none themselves. A customer record pointing to
        // the project counts only if it is the sole one; two such customers give NULL. The
        // documents come second: the customer with the most of them wins, and the lowest KlantID
        // breaks a tie. With three documents for customer 7 and one for 9, the result is 7.
        std::string afgeleid = "NULL";
        std::vector<std::string> kandidaten;
        if (stap::heeft(stap::kolommen(db, "klanten"), "ProjectID"))
            kandidaten.push_back(fmt::format(
                "(SELECT CASE WHEN COUNT(*) = 1 THEN MIN(k.KlantID) END FROM klanten k WHERE k.ProjectID = {} AND k.KlantID > 0)",
                nr));
        // Both columns are needed here, since the query groups documents of the project by
        // customer. If either is missing this candidate is not added, as naming an absent column
        // would make the whole insert fail.
        const auto ck = stap::kolommen(db, "cards");
        if (stap::heeft(ck, "ProjectID") && stap::heeft(ck, "KlantID"))
            kandidaten.push_back(fmt::format(
                "(SELECT c.KlantID FROM cards c WHERE c.ProjectID = {} AND c.KlantID > 0 "
                "AND c.KlantID IN (SELECT KlantID FROM klanten) GROUP BY c.KlantID ORDER BY COUNT(*) DESC, c.KlantID LIMIT 1)",
                nr));
        if (kandidaten.size() == 1) afgeleid = kandidaten[0];
        if (kandidaten.size() == 2) afgeleid = fmt::format("COALESCE({}, {})", kandidaten[0], kandidaten[1]);
        std::string klant = p("KlantID", "-1"), loc = p("LocatieID", "-1"), dc = p("DateCreate", "NULL");
        // The old value counts days, while SQLite's date() reads a number as a Julian day; adding
        // 2415018.5 converts one to the other, with day 0 at 1899-12-30. So 45000 becomes
        // 2023-03-15. Values up to 2 are taken as no date and give NULL.
        std::string datum = fmt::format("(CASE WHEN CAST({0} AS REAL) > 2 THEN date(CAST({0} AS REAL) + 2415018.5) END)", dc);
        // Project numbers are kept as ID, because urenritten still refers to them. The project's
        // own customer goes before the derived one, provided it exists in klanten. A blank name
        // becomes 'Project 12' for number 12, and the cuts at 100 and 1024 characters keep within
        // the CHECKs. Only status 1 becomes 'afgerond'; anything else is 'open'. Rows without a
        // positive number are left out.
        auto sql = fmt::format(
            "INSERT INTO projecten (ID, Naam, KlantID, LocatieID, Status, StartDatum, Opmerkingen, AangemaaktOp) "
            "SELECT {nr}, substr(CASE WHEN trim(IFNULL(CAST({naam} AS TEXT), '')) = '' THEN 'Project ' || {nr} "
            "ELSE trim(CAST({naam} AS TEXT)) END, 1, 100), "
            "COALESCE((SELECT k.KlantID FROM klanten k WHERE k.KlantID = {klant} AND k.KlantID > 0), {afgeleid}), "
            "(SELECT l.LocatieID FROM klantlocaties l WHERE l.LocatieID = {loc} AND l.LocatieID > 0), "
            "CASE WHEN CAST({status} AS INTEGER) = 1 THEN 'afgerond' ELSE 'open' END, {datum}, "
            "substr(IFNULL(CAST({opm} AS TEXT), ''), 1, 1024), {datum} "
            "FROM projecten_oud p WHERE {nr} > 0 ORDER BY {nr}",
            fmt::arg("nr", nr), fmt::arg("naam", p("ProjectNaam", "''")), fmt::arg("klant", klant),
            fmt::arg("afgeleid", afgeleid), fmt::arg("loc", loc), fmt::arg("status", p("ProjectStatusID", "0")),
            fmt::arg("datum", datum), fmt::arg("opm", p("Opmerkingen", "''")));
        if (auto r = stap::wijzig(db, L + "projecten): ", sql); !r) return fout(r.error());
        db.cache_legen();
        if (auto r = stap::batch(db, "DROP TABLE projecten_oud", L + "projecten): "); !r) return fout(r.error());
        // Remarks that are RTF become plain text.
        std::vector<std::pair<std::int64_t, std::string>> rtf;
        {
            // Collects the rows first and updates them after this block, so the table is not
            // changed while the query is still walking through it.
            auto s = db.prepare("SELECT ID, Opmerkingen FROM projecten WHERE Opmerkingen LIKE '{\\rtf%'");
            if (!s) return fout(L + "projecten): " + s.error());
            for (;;) {
                auto r = s->stap();
                if (!r) return fout(L + "projecten): " + r.error());
                if (!*r) break;
                rtf.emplace_back(s->geheel(0), s->tekst(1));
            }
        }
        for (const auto& [id, t] : rtf) {
            // Cut by characters, since the CHECK on Opmerkingen counts characters and not bytes,
            // and the conversion produces a new text that has to meet it again.
            auto tekst_ = stap::tekens_afkappen(stap::trim(rtf_naar_platte_tekst(t)), 1024);
            if (auto r = stap::wijzig(db, L + "projecten): ", "UPDATE projecten SET Opmerkingen = ?2 WHERE ID = ?1", id, tekst_);
                !r)
                return fout(r.error());
        }
        auto n = stap::getal(db, L + "tellen): ", "SELECT COUNT(*) FROM projecten");
        if (!n) return fout(n.error());
        verslag["projecten"] = *n;
    }

    auto heeft_urenritten = stap::tabel(db, L + "tabellen): ", "urenritten");
    if (!heeft_urenritten) return fout(heeft_urenritten.error());
    if (*heeft_urenritten) {
        const auto uk = stap::kolommen(db, "urenritten");
        auto u = [&](std::string_view n, std::string_view d) { return stap::kolom_of(uk, "u", n, d); };
        std::string ds = u("DateStart", "NULL");
        // Tries three sources in order: a day number, text that starts like an ISO date, and
        // finally Jaar and Maand, which give the first of the month (2022 and 3 become
        // 2022-03-01). The branch is chosen on the shape of the value, so text of the right shape
        // does not fall through to year and month. If no branch fits, the result is NULL and the
        // row is not copied.
        std::string datum = fmt::format(
            "(CASE WHEN typeof({ds}) IN ('integer', 'real') AND {ds} > 2 THEN date({ds} + 2415018.5) "
            "WHEN typeof({ds}) = 'text' AND {ds} GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' THEN {iso} "
            "WHEN CAST({j} AS INTEGER) BETWEEN 1900 AND 2999 AND CAST({m} AS INTEGER) BETWEEN 1 AND 12 "
            "THEN printf('%04d-%02d-01', CAST({j} AS INTEGER), CAST({m} AS INTEGER)) END)",
            fmt::arg("ds", ds), fmt::arg("j", u("Jaar", "0")), fmt::arg("m", u("Maand", "0")),
            fmt::arg("iso", stap::iso_datum(fmt::format("substr({}, 1, 10)", ds))));
        // The fraction of a day number is the time: 45000.375 gives 09:00. A fraction of 0.0007,
        // about one minute, or less counts as no time, so an entry with just a date gets no start
        // at midnight. Text dates give no start either.
        std::string begin = fmt::format(
            "(CASE WHEN typeof({0}) IN ('integer', 'real') AND {0} > 2 AND {0} - CAST({0} AS INTEGER) > 0.0007 "
            "THEN strftime('%H:%M', {0} + 2415018.5) END)",
            ds);
        // Hours become whole minutes, so 1.25 gives 75. NULL and negative durations become 0, as
        // Minuten may be neither.
        std::string minuten =
            fmt::format("max(CAST(round(IFNULL(CAST({} AS REAL), 0) * 60) AS INTEGER), 0)", u("Tijdsduur", "0"));
        std::string klant = fmt::format("(SELECT k.KlantID FROM klanten k WHERE k.KlantID = {} AND k.KlantID > 0)",
                                        u("KlantID", "-1"));
        // Stricter than for projects: the location must also belong to the customer on the same
        // row, otherwise it is left empty.
        std::string loc = fmt::format(
            "(SELECT l.LocatieID FROM klantlocaties l WHERE l.LocatieID = {} AND l.LocatieID > 0 AND l.KlantID = {})",
            u("LocatieID", "-1"), u("KlantID", "-1"));
        // Looks in the new projecten table, which is why the projects are converted first. A
        // number that was not carried over gives NULL.
        std::string proj = fmt::format("(SELECT pr.ID FROM projecten pr WHERE pr.ID = {})", u("ProjectID", "-1"));
        std::string oms = fmt::format("substr(IFNULL(CAST({} AS TEXT), ''), 1, 512)", u("Omschrijving", "''"));
        // Which link is used depends on the columns of the table, not on the row: with CardsHandle
        // present, MasterID is not consulted. Several documents can share a MasterID; the lowest
        // CardsHandle is taken. A document that no longer exists gives NULL, and the entry then
        // counts as not invoiced.
        std::string factuur = "NULL";
        if (stap::heeft(uk, "CardsHandle"))
            factuur = fmt::format("(SELECT c.CardsHandle FROM cards c WHERE c.CardsHandle = {})",
                                  u("CardsHandle", "NULL"));
        else if (stap::heeft(uk, "MasterID"))
            factuur = fmt::format("(SELECT MIN(c.CardsHandle) FROM cards c WHERE c.MasterID = {0} AND {0} > 0)",
                                  u("MasterID", "NULL"));
        // Splits the old table in two: rows with 0 go to uren, rows with 1 to ritten.
        std::string rit = stap::waar(u("IsRit", "0"));
        // These rows are skipped by both inserts below and disappear with the old table, so this
        // count is the only trace of them in the report.
        auto zonder = stap::getal(db, L + "tellen): ", fmt::format("SELECT COUNT(*) FROM urenritten u WHERE {} IS NULL", datum));
        if (!zonder) return fout(zonder.error());
        verslag["zonderDatum"] = *zonder;
        // The inner query computes each fragment once under a short name. The end time is start
        // plus minutes, but only within the same day: 09:00 plus 75 is minute 615, so 10:15, while
        // 23:30 plus 45 reaches 1455, past 1440, and stays NULL. IsGefactureerd follows from the
        // document link, as the CHECK on the table requires. Sorting by date and old key makes the
        // new IDs follow that order.
        auto urensql = fmt::format(
            "INSERT INTO uren (Datum, Begin, Eind, Minuten, KlantID, LocatieID, ProjectID, Omschrijving, Tarief, "
            "IsDeclarabel, IsGefactureerd, CardsHandle, GewijzigdDoor) "
            "SELECT d, b, CASE WHEN b IS NOT NULL AND CAST(substr(b, 1, 2) AS INTEGER) * 60 + CAST(substr(b, 4, 2) AS INTEGER) "
            "+ m < 1440 THEN printf('%02d:%02d', (CAST(substr(b, 1, 2) AS INTEGER) * 60 + CAST(substr(b, 4, 2) AS INTEGER) + m) / 60, "
            "(CAST(substr(b, 4, 2) AS INTEGER) + m) % 60) END, m, k, l, pr, o, ?1, 1, f IS NOT NULL, f, 'VELDORIX' "
            "FROM (SELECT {datum} AS d, {begin} AS b, {min} AS m, {klant} AS k, {loc} AS l, {proj} AS pr, {oms} AS o, "
            "{factuur} AS f, u.UniquePK AS pk, {rit} AS rit FROM urenritten u) WHERE d IS NOT NULL AND rit = 0 ORDER BY d, pk",
            fmt::arg("datum", datum), fmt::arg("begin", begin), fmt::arg("min", minuten), fmt::arg("klant", klant),
            fmt::arg("loc", loc), fmt::arg("proj", proj), fmt::arg("oms", oms), fmt::arg("factuur", factuur),
            fmt::arg("rit", rit));
        if (auto r = stap::wijzig(db, L + "uren): ", urensql, uur); !r) return fout(r.error());
        // Distance comes from the counters if the end is higher than the start, else from the net
        // kilometres, else from the single distance, doubled for a return trip: 1000 to 1045 gives
        // 45, and 12.5 with return gives 25. The remaining cases serve the CHECKs: an end stand
        // below the start is dropped, private kilometres are capped at the distance and set to 0
        // for a private trip, and only business trips are billable.
        auto ritsql = fmt::format(
            "INSERT INTO ritten (Datum, KlantID, LocatieID, ProjectID, Omschrijving, VanAdres, NaarAdres, BeginStand, "
            "EindStand, Kilometers, IsRetour, IsZakelijk, PriveKilometers, KmTarief, IsDeclarabel, IsGefactureerd, "
            "CardsHandle, GewijzigdDoor) "
            "SELECT d, k, l, pr, o, van, naar, CASE WHEN bs > 0 THEN bs END, "
            "CASE WHEN es > 0 AND es >= max(bs, 0) THEN es END, km, retour, zak, CASE WHEN zak = 1 THEN min(prive, km) ELSE 0 END, "
            "?1, zak, f IS NOT NULL, f, 'VELDORIX' FROM (SELECT *, CASE WHEN bs >= 0 AND es > bs THEN es - bs "
            "WHEN netto > 0 THEN netto ELSE enkel * (CASE WHEN retour = 1 THEN 2 ELSE 1 END) END AS km FROM ("
            "SELECT {datum} AS d, {klant} AS k, {loc} AS l, {proj} AS pr, {oms} AS o, "
            "substr(trim(IFNULL(CAST({van} AS TEXT), '')), 1, 200) AS van, substr(trim(IFNULL(CAST({naar} AS TEXT), '')), 1, 200) AS naar, "
            "IFNULL(CAST({bs} AS INTEGER), 0) AS bs, IFNULL(CAST({es} AS INTEGER), 0) AS es, "
            "max(IFNULL(CAST({enkel} AS REAL), 0), 0) AS enkel, max(IFNULL(CAST({netto} AS REAL), 0), 0) AS netto, "
            "max(IFNULL(CAST({prive} AS REAL), 0), 0) AS prive, {retour} AS retour, {zak} AS zak, {factuur} AS f, "
            "u.UniquePK AS pk, {rit} AS rit FROM urenritten u)) WHERE d IS NOT NULL AND rit = 1 ORDER BY d, pk",
            fmt::arg("datum", datum), fmt::arg("klant", klant), fmt::arg("loc", loc), fmt::arg("proj", proj),
            fmt::arg("oms", oms), fmt::arg("van", u("VertrekAdres", "''")), fmt::arg("naar", u("BezoekAdres", "''")),
            fmt::arg("bs", u("BeginstandTeller", "0")), fmt::arg("es", u("EindstandTeller", "0")),
            fmt::arg("enkel", u("AfstandEnkeleReis", "0")), fmt::arg("netto", u("NettoZakelijkeKilometers", "0")),
            fmt::arg("prive", u("PriveKilometers", "0")), fmt::arg("retour", stap::waar(u("IsRetour", "0"))),
            fmt::arg("zak", stap::waar(u("IsZakelijkeRit", "1"))), fmt::arg("factuur", factuur), fmt::arg("rit", rit));
        if (auto r = stap::wijzig(db, L + "ritten): ", ritsql, km); !r) return fout(r.error());
        db.cache_legen();
        if (auto r = stap::batch(db, "DROP TABLE urenritten", L + "oude tabel): "); !r) return fout(r.error());
    }
    // Counts the new tables as they stand, so this also runs, and gives 0 for empty tables, when
    // there was no urenritten.
    for (auto [sleutel, sql] : {std::pair{"uren", "SELECT COUNT(*) FROM uren"}, std::pair{"ritten", "SELECT COUNT(*) FROM ritten"},
                                std::pair{"gefactureerd", "SELECT (SELECT COUNT(*) FROM uren WHERE IsGefactureerd = 1) + "
                                                          "(SELECT COUNT(*) FROM ritten WHERE IsGefactureerd = 1)"}}) {
        auto n = stap::getal(db, L + "tellen): ", sql);
        if (!n) return fout(n.error());
        verslag[sleutel] = *n;
    }
    db.cache_legen();
    // The rate table could not go earlier, as it was read above. IF EXISTS makes a separate check
    // unnecessary. The version is set in this same batch, after the drops, so an error earlier in
    // the step returns before it is raised.
    if (auto r = stap::batch(db,
                             "DROP TABLE IF EXISTS urenrittentarieven; DROP TABLE IF EXISTS projectstatus; "
                             "PRAGMA user_version = 27;",
                             L + "versie): ");
        !r)
        return fout(r.error());
    return verslag;
}

}  // namespace vz
