// Step 28 -> 29: project codes and parts; legacy project budgets become parts.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"
#include "kern/taal.h"
#include "opwaardering/projecten_v29.h"

namespace vz {

// Turns the rows of projectbudget into projectonderdelen, after projecten_tabellen_v29 has run,
// and then drops the legacy table. Without projectbudget the three counters stay 0 and the step
// still cleans uitgaven and writes version 29.
Uitkomst<Stapverslag> migratie_v29(Db& db) {
    const std::string L = "Projectbudgetten (";
    if (auto r = projecten_tabellen_v29(db); !r) return fout(r.error());
    std::int64_t onderdelen = 0, overgeslagen = 0, groepen = 0;
    auto heeft_projectbudget = stap::tabel(db, L + "tabellen): ", "projectbudget");
    if (!heeft_projectbudget) return fout(heeft_projectbudget.error());
    if (*heeft_projectbudget) {
        const auto bk = stap::kolommen(db, "projectbudget");
        auto b = [&](std::string_view n, std::string_view d) { return stap::kolom_of(bk, "b", n, d); };
        // Builds an SQL expression for a legacy date stored as a day number, as ISO text or as
        // digits in text: 45000 and '45000' both give 2023-03-15. The inner SELECT names the
        // result d, so the range test need not repeat the CASE. Day 0 gives 1899-12-30, falls
        // before the lower bound and becomes NULL.
        auto datum = [&](std::string_view kol) {
            std::string x = b(kol, "NULL");
            return fmt::format(
                "(SELECT CASE WHEN d >= '1900-01-01' AND d < '9000' THEN d END FROM (SELECT "
                "CASE WHEN typeof({0}) IN ('integer', 'real') THEN date({0} + 2415018.5) "
                "WHEN typeof({0}) = 'text' AND {0} GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' THEN {1} "
                "WHEN typeof({0}) = 'text' AND CAST({0} AS REAL) > 2 THEN date(CAST({0} AS REAL) + 2415018.5) END AS d))",
                x, stap::iso_datum(fmt::format("substr({}, 1, 10)", x)));
        };
        // Gives a whole percentage from 0 to 100: 79.6 becomes 80, 250 becomes 100, and an empty
        // value or absent column becomes 80.
        auto pct = [&](std::string_view kol) {
            return fmt::format("min(max(CAST(round(IFNULL(CAST({} AS REAL), 80)) AS INTEGER), 0), 100)", b(kol, "80"));
        };
        std::string dc = b("DateCreate", "NULL");
        // Both the product groups and the parts are read from this subquery. Budgets of a project
        // that no longer exists drop out here, and a row without a usable creation date gets
        // today's.
        std::string bron = fmt::format(
            "SELECT b.BudgetID AS id, b.ProjectID AS proj, IFNULL(CAST({niv} AS INTEGER), 0) AS niv, "
            "trim(IFNULL(CAST({groep} AS TEXT), '')) AS groep, CAST({pid} AS INTEGER) AS pid, "
            "CAST({bedrag} AS REAL) AS bedrag, CAST({aantal} AS REAL) AS aantal, {wb} AS wb, {wa} AS wa, "
            "{van} AS van, {tot} AS tot, trim(substr(trim(IFNULL(CAST({opm} AS TEXT), '')), 1, 255)) AS opm, "
            "CASE WHEN typeof({dc}) IN ('integer', 'real') AND {dc} > 2 THEN date({dc} + 2415018.5) "
            "WHEN typeof({dc}) = 'text' AND {dc} GLOB '[12][0-9][0-9][0-9]-*' AND {dcgeldig} IS NOT NULL THEN {dcgeldig} "
            "ELSE date('now', 'localtime') END AS gemaakt FROM projectbudget b "
            "WHERE b.ProjectID IN (SELECT ID FROM projecten)",
            fmt::arg("niv", b("Niveau", "0")), fmt::arg("groep", b("ProductGroep", "''")),
            fmt::arg("pid", b("ProductID", "-1")), fmt::arg("bedrag", b("BudgetBedrag", "0")),
            fmt::arg("aantal", b("BudgetAantal", "0")), fmt::arg("wb", pct("WarningPctBedrag")),
            fmt::arg("wa", pct("WarningPctAantal")), fmt::arg("van", datum("PeriodeVan")),
            fmt::arg("tot", datum("PeriodeTm")), fmt::arg("opm", b("Opmerkingen", "''")), fmt::arg("dc", dc),
            fmt::arg("dcgeldig", stap::iso_datum(fmt::format("substr({}, 1, 10)", dc))));
        auto voor = stap::getal(db, L + "groepen): ", "SELECT COUNT(*) FROM productgroepen");
        if (!voor) return fout(voor.error());
        // The groups must exist before the parts are inserted, because that insert finds the group
        // number by name. Both places cut and trim the name with `trim(substr(groep, 1, 80))`; if
        // one changed alone, long names would no longer be found and ProductgroepID would stay
        // NULL.
        if (auto r = stap::wijzig(db, L + "groepen): ",
                                  fmt::format("INSERT OR IGNORE INTO productgroepen (Naam) SELECT DISTINCT "
                                              "trim(substr(groep, 1, 80)) FROM ({}) WHERE niv = 1 AND groep <> '' ORDER BY 1",
                                              bron));
            !r)
            return fout(r.error());
        auto na = stap::getal(db, L + "groepen): ", "SELECT COUNT(*) FROM productgroepen");
        if (!na) return fout(na.error());
        groepen = *na - *voor;
        std::string hele = std::string(tekst({"Hele project", "Whole project", "Gesamtes Projekt"}));
        // A row whose soort is NULL is left out: level 1 without a group name, or level 2 with a
        // product that is gone. The numbering comes after that filter, so Volgorde has no gaps
        // within a project. A budget of 0 or less becomes NULL, and the warning percentage is the
        // amount's when there is an amount, otherwise the quantity's. An end date before the start
        // is dropped: from 2023-05-01 to 2023-04-30 keeps just the start.
        auto sql = fmt::format(
            "INSERT INTO projectonderdelen (ProjectID, Volgorde, Naam, Soort, ProductID, ProductgroepID, BudgetBedrag, "
            "BudgetAantal, VanDatum, TotDatum, WaarschuwingPct, Opmerking, AangemaaktOp) "
            "SELECT proj, row_number() OVER (PARTITION BY proj ORDER BY niv, id), "
            "CASE WHEN trim(substr(naam, 1, 100)) = '' THEN '?' ELSE trim(substr(naam, 1, 100)) END, soort, "
            "CASE WHEN niv = 2 THEN pid END, "
            "CASE WHEN niv = 1 THEN (SELECT g.ID FROM productgroepen g WHERE g.Naam = trim(substr(groep, 1, 80))) END, "
            "CASE WHEN bedrag > 0 THEN round(bedrag, 2) END, CASE WHEN aantal > 0 AND niv <> 0 THEN aantal END, van, "
            "CASE WHEN van IS NULL OR tot >= van THEN tot END, CASE WHEN bedrag > 0 THEN wb ELSE wa END, opm, gemaakt "
            "FROM (SELECT *, CASE WHEN niv = 1 THEN CASE WHEN groep <> '' THEN 'productgroep' END "
            "WHEN niv = 2 THEN CASE WHEN EXISTS (SELECT 1 FROM producten p WHERE p.ProductID = pid) THEN 'product' END "
            "ELSE 'alles' END AS soort, "
            "CASE WHEN niv = 1 THEN groep WHEN niv = 2 THEN (SELECT CASE WHEN trim(p.Omschrijving) <> '' THEN trim(p.Omschrijving) "
            "WHEN p.ProductCode <> '' THEN p.ProductCode ELSE 'Product ' || p.ProductID END FROM producten p "
            "WHERE p.ProductID = pid) ELSE ?1 END AS naam FROM ({bron})) WHERE soort IS NOT NULL ORDER BY proj, niv, id",
            fmt::arg("bron", bron));
        // The name for a whole project is bound as ?1 and not pasted into the SQL, so a quote in a
        // translation could do no harm.
        auto n = stap::wijzig(db, L + "onderdelen): ", sql, hele);
        if (!n) return fout(n.error());
        onderdelen = *n;
        auto alle = stap::getal(db, L + "tellen): ", "SELECT COUNT(*) FROM projectbudget");
        if (!alle) return fout(alle.error());
        // Covers both the rows of vanished projects and those without a soort: 10 legacy rows and
        // 7 inserted parts give 3. The total must be read before the DROP below.
        overgeslagen = *alle - onderdelen;
        db.cache_legen();
        if (auto r = stap::batch(db, "DROP TABLE projectbudget", L + "opruimen): "); !r) return fout(r.error());
    }
    auto heeft_uitgaven = stap::tabel(db, L + "tabellen): ", "uitgaven");
    if (!heeft_uitgaven) return fout(heeft_uitgaven.error());
    if (*heeft_uitgaven) {
        auto k = stap::kolom(db, "uitgaven", "ProjectID");
        if (!k) return fout(L + "uitgaven): " + k.error());
        // Expenses that name a project that no longer exists lose that reference but are kept. A
        // database without the table or the column passes this by.
        if (*k)
            if (auto r = stap::wijzig(db, L + "uitgaven): ",
                                      "UPDATE uitgaven SET ProjectID = NULL WHERE ProjectID IS NOT NULL "
                                      "AND ProjectID NOT IN (SELECT ID FROM projecten)");
                !r)
                return fout(r.error());
    }
    if (auto r = stap::versie(db, 29, L + "versie): "); !r) return fout(r.error());
    return Json{{"versie", 29}, {"onderdelen", onderdelen}, {"overgeslagen", overgeslagen}, {"groepenAangemaakt", groepen}};
}

}  // namespace vz
