// Step 21 -> 22: expenses, their lines, attachments and cost centres.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"
#include "kern/taal.h"

namespace vz {

namespace {

// The GENERATED columns are computed on reading and cannot be inserted. Both totals round the full
// product once: 3 x 1.25 at 21% gives 3.75 and, from 4.5375, 4.54. The GLOB on Datum checks the
// shape, not whether the day exists. ProjectID has no foreign key, unlike KlantID and LocatieID.
constexpr std::string_view SCHEMA = R"(
CREATE TABLE IF NOT EXISTS kostenplaatsen (
  ID INTEGER PRIMARY KEY,
  Code TEXT NOT NULL DEFAULT '' CHECK (length(Code) <= 30),
  Omschrijving TEXT NOT NULL CHECK (Omschrijving <> '' AND length(Omschrijving) <= 80),
  Naam TEXT GENERATED ALWAYS AS (CASE WHEN Code = '' THEN Omschrijving ELSE Code || ' - ' || Omschrijving END) VIRTUAL
) STRICT;
CREATE TABLE IF NOT EXISTS uitgaven (
  ID INTEGER PRIMARY KEY,
  CompanyID INTEGER REFERENCES company (CompanyID),
  Datum TEXT NOT NULL CHECK (Datum GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  Titel TEXT NOT NULL DEFAULT '' CHECK (length(Titel) <= 255),
  IsBetaald INTEGER NOT NULL DEFAULT 1 CHECK (IsBetaald IN (0, 1)),
  KlantID INTEGER REFERENCES klanten (KlantID) ON DELETE SET NULL,
  LocatieID INTEGER REFERENCES klantlocaties (LocatieID) ON DELETE SET NULL,
  ProjectID INTEGER,
  GewijzigdOp TEXT,
  GewijzigdDoor TEXT NOT NULL DEFAULT ''
) STRICT;
CREATE INDEX IF NOT EXISTS uitgaven_datum ON uitgaven (Datum);
CREATE TABLE IF NOT EXISTS uitgaveregels (
  ID INTEGER PRIMARY KEY,
  UitgaveID INTEGER NOT NULL REFERENCES uitgaven (ID) ON DELETE CASCADE,
  Volgorde INTEGER NOT NULL DEFAULT 0,
  Omschrijving TEXT NOT NULL DEFAULT '' CHECK (length(Omschrijving) <= 250),
  KostenplaatsID INTEGER REFERENCES kostenplaatsen (ID) ON DELETE SET NULL,
  BetaaldVia TEXT NOT NULL DEFAULT '' CHECK (length(BetaaldVia) <= 50),
  Aantal REAL NOT NULL DEFAULT 1,
  PrijsExclBTW REAL NOT NULL DEFAULT 0,
  BtwPercentage REAL NOT NULL DEFAULT 0 CHECK (BtwPercentage >= 0),
  IsBtwAftrekbaar INTEGER NOT NULL DEFAULT 1 CHECK (IsBtwAftrekbaar IN (0, 1)),
  BtwCode INTEGER NOT NULL DEFAULT -1,
  TotaalExclBTW REAL GENERATED ALWAYS AS (round(Aantal * PrijsExclBTW, 2)) VIRTUAL,
  TotaalInclBTW REAL GENERATED ALWAYS AS (round(Aantal * PrijsExclBTW * (100 + BtwPercentage) / 100, 2)) VIRTUAL
) STRICT;
CREATE INDEX IF NOT EXISTS uitgaveregels_uitgave ON uitgaveregels (UitgaveID);
CREATE INDEX IF NOT EXISTS uitgaveregels_kostenplaats ON uitgaveregels (KostenplaatsID);
CREATE TABLE IF NOT EXISTS uitgavebijlagen (
  ID INTEGER PRIMARY KEY,
  UitgaveID INTEGER NOT NULL REFERENCES uitgaven (ID) ON DELETE CASCADE,
  Bestandsnaam TEXT NOT NULL,
  Data BLOB NOT NULL
) STRICT;
CREATE INDEX IF NOT EXISTS uitgavebijlagen_uitgave ON uitgavebijlagen (UitgaveID);
)";

std::string tekst_knip(std::string_view x, int n) {
    // Builds an SQL expression, so x must be a column reference or literal made by the code, not
    // user data. The result is text and not NULL. The inner trim keeps leading blanks from using
    // up the n characters, the outer one removes a blank at the cut: with n = 5, " abcd efgh"
    // becomes "abcd " and then "abcd".
    return fmt::format("trim(substr(trim(IFNULL(CAST({} AS TEXT), '')), 1, {}))", x, n);
}

}  // namespace

// Copies parents before children: cost centres, expenses, then lines and attachments, and finally
// the inbox references. The old keys are kept as the new IDs of the first three, so later
// statements can link old rows to new ones without a mapping table. The old tables are dropped at
// the very end because counts and corrections still read them after the copy.
Uitkomst<Stapverslag> migratie_v22(Db& db) {
    const std::string L = "Uitgaven (";
    if (auto r = stap::batch(db, SCHEMA, std::string(tekst({"Uitgaven", "Expenses", "Ausgaben"})) + ": "); !r)
        return fout(r.error());
    // Counts are added as the steps run, so a key is absent, not zero, when its old table does not
    // exist.
    Json verslag{{"versie", 22}};

    auto heeft_kostenplaats = stap::tabel(db, L + "tabellen): ", "kostenplaats");
    if (!heeft_kostenplaats) return fout(heeft_kostenplaats.error());
    if (*heeft_kostenplaats) {
        const auto kk = stap::kolommen(db, "kostenplaats");
        // Without the column the condition below reads 0 = 0 and no cost centre is left out as a
        // system one.
        std::string systeem = stap::heeft(kk, "IsSystemField")
                                  ? stap::waar(stap::kolom_of(kk, "k", "IsSystemField", "0"))
                                  : std::string("0");
        // Omschrijving may not be empty, so a blank one is replaced by the code, and by '?' if
        // that is blank as well.
        auto sql = fmt::format(
            "INSERT INTO kostenplaatsen (ID, Code, Omschrijving) "
            "SELECT k.KostenPlaatsID, {code}, substr(CASE WHEN trim(IFNULL(CAST(k.Omschrijving AS TEXT), '')) <> '' "
            "THEN trim(CAST(k.Omschrijving AS TEXT)) WHEN trim(IFNULL(CAST(k.Code AS TEXT), '')) <> '' "
            "THEN trim(CAST(k.Code AS TEXT)) ELSE '?' END, 1, 80) "
            "FROM kostenplaats k WHERE {systeem} = 0 AND CAST(k.KostenPlaatsID AS INTEGER) > 0 ORDER BY k.KostenPlaatsID",
            fmt::arg("code", tekst_knip("k.Code", 30)), fmt::arg("systeem", systeem));
        if (auto r = stap::wijzig(db, L + "kostenplaatsen): ", sql); !r) return fout(r.error());
        auto n = stap::getal(db, L + "tellen): ", "SELECT COUNT(*) FROM kostenplaatsen");
        if (!n) return fout(n.error());
        verslag["kostenplaatsen"] = *n;
    }

    auto heeft_payments = stap::tabel(db, L + "tabellen): ", "payments");
    if (!heeft_payments) return fout(heeft_payments.error());
    const bool betalingen = *heeft_payments;
    if (betalingen) {
        const auto pk = stap::kolommen(db, "payments");
        // Yields the SQL for a column of payments, or the given default if the table does not have
        // it. The queries below can thus run on databases with differing columns; l and b do the
        // same for their tables.
        auto p = [&](std::string_view n, std::string_view d) { return stap::kolom_of(pk, "p", n, d); };
        std::string bd = p("BetaalDatum", "NULL");
        // Numbers are day counts: adding 2415018.5 gives the Julian day that date() expects, so
        // 45000 becomes 2460018.5. Text must start with a year-month-day pattern, of which the
        // first ten characters are used. Anything else, including numbers up to 2, matches no WHEN
        // and gives NULL.
        std::string datum = fmt::format(
            "(CASE WHEN typeof({0}) IN ('integer', 'real') AND {0} > 2 THEN date({0} + 2415018.5) "
            "WHEN typeof({0}) = 'text' AND {0} GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' THEN {1} END)",
            bd, stap::iso_datum(fmt::format("substr({}, 1, 10)", bd)));
        // Has to be counted from the old table, because the insert below replaces a missing date
        // with today's and the difference is then no longer visible.
        auto zonder = stap::getal(db, L + "tellen): ", fmt::format("SELECT COUNT(*) FROM payments p WHERE {} IS NULL", datum));
        if (!zonder) return fout(zonder.error());
        verslag["zonderDatum"] = *zonder;
        // Company, customer and location are looked up with subqueries, so a reference to a row
        // that does not exist becomes NULL instead of breaking a foreign key. ProjectID is copied
        // on being positive alone. An unknown status is not equal to 0, so NULL or a missing
        // column counts as paid.
        auto sql = fmt::format(
            "INSERT INTO uitgaven (ID, CompanyID, Datum, Titel, IsBetaald, KlantID, LocatieID, ProjectID) "
            "SELECT p.PaymentHandle, (SELECT c.CompanyID FROM company c WHERE c.CompanyID = {comp}), "
            "IFNULL({datum}, date('now', 'localtime')), {titel}, CASE WHEN {status} = 0 THEN 0 ELSE 1 END, "
            "(SELECT k.KlantID FROM klanten k WHERE k.KlantID = {klant} AND k.KlantID > 0), "
            "(SELECT l.LocatieID FROM klantlocaties l WHERE l.LocatieID = {loc} AND l.LocatieID > 0), "
            "CASE WHEN CAST({proj} AS INTEGER) > 0 THEN CAST({proj} AS INTEGER) END "
            "FROM payments p ORDER BY p.PaymentHandle",
            fmt::arg("comp", p("CompanyID", "NULL")), fmt::arg("datum", datum),
            fmt::arg("titel", tekst_knip(p("Titel", "''"), 255)), fmt::arg("status", p("PaymentStatus", "1")),
            fmt::arg("klant", p("KlantID", "NULL")), fmt::arg("loc", p("LocatieID", "NULL")),
            fmt::arg("proj", p("ProjectID", "NULL")));
        if (auto r = stap::wijzig(db, L + "uitgaven): ", sql); !r) return fout(r.error());
        auto n = stap::getal(db, L + "tellen): ", "SELECT COUNT(*) FROM uitgaven");
        if (!n) return fout(n.error());
        verslag["uitgaven"] = *n;

        auto heeft_paymentlines = stap::tabel(db, L + "tabellen): ", "paymentlines");
        if (!heeft_paymentlines) return fout(heeft_paymentlines.error());
        if (*heeft_paymentlines) {
            const auto lk = stap::kolommen(db, "paymentlines");
            auto l = [&](std::string_view n, std::string_view d) { return stap::kolom_of(lk, "l", n, d); };
            // Lines whose expense was not copied are skipped, since UitgaveID is required. A cost
            // centre left out earlier becomes NULL through the subquery. The two-argument max() is
            // the scalar one and raises a negative percentage to 0, as the CHECK demands. A
            // missing quantity becomes 1 and a missing price 0.
            auto rsql = fmt::format(
                "INSERT INTO uitgaveregels (ID, UitgaveID, Volgorde, Omschrijving, KostenplaatsID, BetaaldVia, Aantal, "
                "PrijsExclBTW, BtwPercentage, IsBtwAftrekbaar, BtwCode) "
                "SELECT l.UniquePK, l.PaymentHandle, row_number() OVER (PARTITION BY l.PaymentHandle ORDER BY l.UniquePK), "
                "{oms}, (SELECT k.ID FROM kostenplaatsen k WHERE k.ID = {kp}), {via}, IFNULL(CAST({aantal} AS REAL), 1), "
                "IFNULL(CAST({prijs} AS REAL), 0), max(IFNULL(CAST({btw} AS REAL), 0), 0), {aftrek}, "
                "IFNULL(CAST({code} AS INTEGER), -1) "
                "FROM paymentlines l WHERE l.PaymentHandle IN (SELECT ID FROM uitgaven) ORDER BY l.UniquePK",
                fmt::arg("oms", tekst_knip(l("Omschrijving", "''"), 250)), fmt::arg("kp", l("KostenPlaatsID", "NULL")),
                fmt::arg("via", tekst_knip(l("BedragBetaaldVia", "''"), 50)), fmt::arg("aantal", l("Aantal", "1")),
                fmt::arg("prijs", l("EenheidsPrijsExclBTW", "0")), fmt::arg("btw", l("EenheidsBtwPercentage", "0")),
                fmt::arg("aftrek", stap::waar(l("IsBtwAftrekbaar", "1"))), fmt::arg("code", l("BtwCode", "-1")));
            if (auto r = stap::wijzig(db, L + "regels): ", rsql); !r) return fout(r.error());
            auto rn = stap::getal(db, L + "tellen): ", "SELECT COUNT(*) FROM uitgaveregels");
            if (!rn) return fout(rn.error());
            verslag["regels"] = *rn;
            // The separate IS NULL test is needed because NULL NOT IN (...) is NULL when the list
            // has rows, and such lines would go uncounted.
            auto zu = stap::getal(db, L + "tellen): ",
                                  "SELECT COUNT(*) FROM paymentlines l WHERE l.PaymentHandle NOT IN (SELECT ID FROM uitgaven) "
                                  "OR l.PaymentHandle IS NULL");
            if (!zu) return fout(zu.error());
            verslag["regelsZonderUitgave"] = *zu;
            if (stap::heeft(lk, "TotaalPrijsInclBTW")) {
                auto t = l("TotaalPrijsInclBTW", "NULL");
                // The stored total including VAT wins over the unit price when they differ by half
                // a cent or more. With quantity 3, price 3.33 and 21% the new total is 12.09; if
                // the old one was 12.10, the price becomes 12.10 * 100 / 121 / 3 = 3.3333 and the
                // total 12.10. Quantity 0 is excluded because of the division. The inner query has
                // its own alias l, so the expression from l() resolves there.
                auto bsql = fmt::format(
                    "UPDATE uitgaveregels AS r SET PrijsExclBTW = round(CAST(l.{0} AS REAL), 2) * 100 / "
                    "(100 + r.BtwPercentage) / r.Aantal FROM (SELECT UniquePK, {1} AS {0} FROM paymentlines l) AS l "
                    "WHERE l.UniquePK = r.ID AND r.Aantal <> 0 AND l.{0} IS NOT NULL "
                    "AND abs(r.TotaalInclBTW - round(CAST(l.{0} AS REAL), 2)) >= 0.005",
                    "totaal_incl", t);
                auto n2 = stap::wijzig(db, L + "bedragen): ", bsql);
                if (!n2) return fout(n2.error());
                verslag["prijsAangepast"] = *n2;
            }
        }
        auto heeft_paymentsbijlagen = stap::tabel(db, L + "tabellen): ", "paymentsbijlagen");
        if (!heeft_paymentsbijlagen) return fout(heeft_paymentsbijlagen.error());
        if (*heeft_paymentsbijlagen) {
            const auto bk = stap::kolommen(db, "paymentsbijlagen");
            auto b = [&](std::string_view n, std::string_view d) { return stap::kolom_of(bk, "b", n, d); };
            // Attachments get new IDs in rowid order. A blank file name becomes 'bijlage', and
            // rows without content are left out. The CAST is there because a STRICT BLOB column
            // refuses text.
            auto sql2 = fmt::format(
                "INSERT INTO uitgavebijlagen (UitgaveID, Bestandsnaam, Data) "
                "SELECT b.PaymentHandle, CASE WHEN trim(IFNULL(CAST({naam} AS TEXT), '')) = '' THEN 'bijlage' "
                "ELSE trim(CAST({naam} AS TEXT)) END, CAST({data} AS BLOB) FROM paymentsbijlagen b "
                "WHERE b.PaymentHandle IN (SELECT ID FROM uitgaven) AND {data} IS NOT NULL AND length({data}) > 0 "
                "ORDER BY b.rowid",
                fmt::arg("naam", b("FileName", "''")), fmt::arg("data", b("Attachment", "NULL")));
            if (auto r = stap::wijzig(db, L + "bijlagen): ", sql2); !r) return fout(r.error());
            auto n3 = stap::getal(db, L + "tellen): ", "SELECT COUNT(*) FROM uitgavebijlagen");
            if (!n3) return fout(n3.error());
            verslag["bijlagen"] = *n3;
        }
        auto heeft_peppolinbox = stap::tabel(db, L + "tabellen): ", "peppolinbox");
        if (!heeft_peppolinbox) return fout(heeft_peppolinbox.error());
        // The link runs through PaymentMasterID, so both tables need that column; otherwise the
        // inbox is left as it is.
        if (*heeft_peppolinbox && stap::heeft(pk, "PaymentMasterID")) {
            const auto ik = stap::kolommen(db, "peppolinbox");
            if (stap::heeft(ik, "PaymentMasterID")) {
                auto pm = stap::kolom_of(pk, "p", "PaymentMasterID", "NULL");
                // The table name serves as the alias because the UPDATE below declares none.
                auto im = stap::kolom_of(ik, "peppolinbox", "PaymentMasterID", "NULL");
                // Replaces the PaymentMasterID by the ID of the expense, the lowest if several
                // payments share it: 12 becomes 40 when payments 40 and 41 both carry 12. No match
                // or a value not above 0 gives -1. It can run just once, since afterwards the
                // column holds expense IDs. SET accepts no table prefix, so doel is the part after
                // the dot.
                auto sql3 = fmt::format(
                    "UPDATE peppolinbox SET {doel} = IFNULL((SELECT MIN(p.PaymentHandle) FROM payments p WHERE {pm} = {im} "
                    "AND {im} > 0), -1)",
                    fmt::arg("im", im), fmt::arg("pm", pm), fmt::arg("doel", im.substr(im.find('.') + 1)));
                if (auto r = stap::wijzig(db, L + "peppol): ", sql3); !r) return fout(r.error());
                // After the update a value above 0 means that an expense was found, so this counts
                // the linked inbox rows.
                auto n4 = stap::getal(db, L + "tellen): ",
                                      fmt::format("SELECT COUNT(*) FROM peppolinbox WHERE {} > 0", im));
                if (!n4) return fout(n4.error());
                verslag["peppolGeboekt"] = *n4;
            }
        }
    }
    db.cache_legen();
    // IF EXISTS is needed because each old table may be absent. Lines and attachments are dropped
    // here even when payments was missing and they were not copied. The version is set in the same
    // batch, after the drops.
    if (auto r = stap::batch(db,
                             "DROP TABLE IF EXISTS paymentsbijlagen; DROP TABLE IF EXISTS paymentlines; "
                             "DROP TABLE IF EXISTS payments; DROP TABLE IF EXISTS paymentstatus; "
                             "DROP TABLE IF EXISTS kostenplaats; PRAGMA user_version = 22;",
                             L + "opruimen): ");
        !r)
        return fout(r.error());
    return verslag;
}

}  // namespace vz
