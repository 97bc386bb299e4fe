// Step 15 -> 16: the legacy product tables become the strict product schema.
//
// Every conversion is one set-based statement. The legacy stock figure and the calculator
// fields are carried across the moment the legacy `producten` is dropped in two temporary
// tables; the stock figure becomes an opening count whose "sold at" quantity is what has been
// invoiced so far, so the stock view shows exactly the legacy figure right after the step.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"
#include "opwaardering/producten_v16.h"

namespace vz {

namespace {

// Rebuilds the product tables by filling new ones beside the old and then swapping the names. The
// small helpers return SQL fragments, not values, and migratie_v16 joins them into the copying
// statements. Groups are filled before products, because each product looks up its group's ID by
// name. Whatever is still needed from the old producten is put in temporary tables before the
// swap, and the stock counts and calculator rows are written from those afterwards.
const std::string L = "Producten (";

// A legacy value that is not 0, read sensibly: numbers other than 0 and the yes/no texts.
std::string niet_nul(std::string_view x) {
    // The typeof test is needed because SQLite ranks any text above any number, so 'false' <> 0
    // would be true. With it 'false' gives 0, 'True' and 2.5 give 1, and NULL falls to the ELSE
    // and gives 0.
    return fmt::format("(CASE WHEN {0} IN (1, -1, '1', '-1') OR lower(CAST({0} AS TEXT)) IN ('true', 't') "
                       "OR (typeof({0}) IN ('integer', 'real') AND {0} <> 0) THEN 1 ELSE 0 END)",
                       x);
}

// A group name: one line, trimmed, at most 80 characters.
std::string groepnaam(std::string_view x) {
    // The second trim removes a space left at the end by the cut at 80. Group names are stored and
    // looked up through this same expression; if the two differed, a product would lose its group.
    return fmt::format(
        "trim(substr(trim(replace(replace(replace(IFNULL(CAST({} AS TEXT), ''), char(13), ' '), char(10), ' '), "
        "char(9), ' ')), 1, 80))",
        x);
}

std::string knip(std::string_view x, int n) {
    // NULL becomes empty text. The trim comes after the cut, so the result can be shorter than n
    // but never longer.
    return fmt::format("trim(substr(IFNULL(CAST({} AS TEXT), ''), 1, {}))", x, n);
}

std::string btw(std::string_view x) {
    // NULL, unreadable text and rates outside 0 to 100 all become 0, so 21 stays 21 and 150
    // becomes 0. This also keeps the divisor in the price calculation at 1 or more.
    return fmt::format("(CASE WHEN CAST({0} AS REAL) BETWEEN 0 AND 100 THEN CAST({0} AS REAL) ELSE 0 END)", x);
}

std::string dag(std::string_view x, std::string_view fn) {
    // SQLite reads a bare number as a Julian day, and the offset moves the old day count onto that
    // scale: 45000 becomes 2460018.5. Text, NULL and numbers out of range give NULL, since the
    // CASE has no ELSE. With datetime as fn the fraction is kept as the time of day.
    return fmt::format("(CASE WHEN typeof({0}) IN ('integer', 'real') AND {0} >= 1 AND {0} < 2958466 "
                       "THEN {1}({0} + 2415018.5) END)",
                       x, fn);
}


Uitkomst<bool> kolom(Db& db, std::string_view t, std::string_view k) {
    auto r = stap::kolom(db, t, k);
    if (!r) return fout(L + "lezen): " + r.error());
    return *r;
}

}  // namespace

Uitkomst<Stapverslag> migratie_v16(Db& db) {
    auto nieuw = kolom(db, "producten", "HuidigeVoorraad");
    if (!nieuw) return fout(nieuw.error());
    // HuidigeVoorraad marks the legacy form of producten. Without it there is nothing to convert,
    // and the step only makes the product set tables and sets the version.
    if (!*nieuw) {
        if (auto r = productsets_tabellen_v16(db); !r) return fout(r.error());
        if (auto r = stap::versie(db, 16, L + "versie): "); !r) return fout(r.error());
        return Json{{"versie", 16}, {"producten", 0}};
    }

    // Stock counting is taken to be on when the file does not say: no such column, no rows in
    // config, or only NULLs.
    bool schakelaar = true;
    auto heeft_schakelaar = kolom(db, "config", "IsUseGlobalVoorraadTelling");
    if (!heeft_schakelaar) return fout(heeft_schakelaar.error());
    if (*heeft_schakelaar) {
        // One row with a value other than 0 is enough to turn it on, because MAX is taken over the
        // comparisons.
        auto s = stap::getal(db, L + "config): ",
                             "SELECT IFNULL(MAX(IsUseGlobalVoorraadTelling <> 0), 1) FROM config");
        if (!s) return fout(s.error());
        schakelaar = *s != 0;
    }
    auto oude_groepen = kolom(db, "productgroepen", "ProductGroep");
    if (!oude_groepen) return fout(oude_groepen.error());

    db.cache_legen();
    if (auto r = stap::batch(db, productgroepen_v16_sql("productgroepen_v16"), L + "groepen): "); !r) return fout(r.error());
    const auto pk = stap::kolommen(db, "producten");
    // Gives the column of p if the legacy table has it and otherwise the given default, so the
    // statements below stay valid for files that lack some columns.
    auto p = [&](std::string_view naam, std::string_view standaard) { return stap::kolom_of(pk, "p", naam, standaard); };
    {
        std::string bron = fmt::format("SELECT {} AS n FROM producten p", groepnaam(p("ProductGroep", "''")));
        // The same name can come from both tables; OR IGNORE lets the insert carry on past rows
        // that a constraint refuses. The ordering hands out the IDs in a fixed order.
        if (*oude_groepen) bron += fmt::format(" UNION ALL SELECT {} FROM productgroepen g", groepnaam("g.ProductGroep"));
        auto sql = fmt::format("INSERT OR IGNORE INTO productgroepen_v16 (Naam) SELECT n FROM ({}) WHERE n <> '' "
                               "ORDER BY n COLLATE BINARY",
                               bron);
        if (auto r = stap::batch(db, sql, L + "groepen): "); !r) return fout(r.error());
    }
    if (auto r = stap::batch(db, producten_v16_sql("producten_v16", "productgroepen_v16"), L + "producten): "); !r) return fout(r.error());

    // Builds the SQL for one price without VAT. The stored price is rounded to 4 decimals; if the
    // price with VAT leads back to the same figure, the more exact quotient is used instead. With
    // 10 including 21% the quotient is 8.2644628099, which is within 0.00006 of a stored 8.2645
    // and replaces it. A stored 8.26 is too far off and stays.
    auto prijs = [&](std::string_view excl, std::string_view incl, std::string_view rate) -> Uitkomst<std::string> {
        std::string e = fmt::format("round(IFNULL(CAST({} AS REAL), 0), 4)", p(excl, "NULL"));
        auto heeft = kolom(db, "producten", incl);
        if (!heeft) return fout(heeft.error());
        std::string inc = p(incl, "NULL");
        // With no price including VAT to compare against, the rounded price is all there is.
        if (!*heeft || inc == "NULL") return e;
        std::string r = btw(p(rate, "NULL"));
        return fmt::format("(CASE WHEN typeof({0}) IN ('integer', 'real') AND abs({0} / (1 + {1} / 100.0) - {2}) < 0.00006 "
                           "THEN round({0} / (1 + {1} / 100.0), 10) ELSE {2} END)",
                           inc, r, e);
    };
    auto verkoop = prijs("PrijsExclBTW", "PrijsInclBTW", "BtwPercentage");
    if (!verkoop) return fout(verkoop.error());
    auto kost = prijs("KostprijsExclBTW", "KostprijsInclBTW", "KostprijsBtwPercentage");
    if (!kost) return fout(kost.error());
    auto dealer = prijs("SpecialePrijsExclBTW", "SpecialePrijsInclBTW", "SpecialePrijsBtwPercentage");
    if (!dealer) return fout(dealer.error());

    // Rows whose ProductID does not cast to a number above 0 are left out. Stock is tracked only
    // if the global switch (?1) is on, the product is counted and it is not a service. An empty or
    // unknown group finds no match and gives NULL, as does a WooProductID that is not above 0.
    auto kopie = fmt::format(
        "INSERT INTO producten_v16 (ProductID, ProductCode, Omschrijving, Eenheid, ProductGroepID, BtwPercentage, "
        "PrijsExclBTW, KostprijsExclBTW, KostprijsBtwPercentage, SpecialePrijsExclBTW, SpecialePrijsBtwPercentage, "
        "IsDienst, VoorraadBijhouden, VoorraadDrempel, Locatie, Fabrikant, Leverancier, Opmerkingen, DatumAankoop, "
        "DatumHoudbaar, Verborgen, WooProductID, AangemaaktOp, GewijzigdOp) "
        "SELECT CAST(p.ProductID AS INTEGER), {code}, trim(IFNULL(CAST({oms} AS TEXT), '')), {eenh}, "
        "(SELECT g.ID FROM productgroepen_v16 g WHERE g.Naam = {groep}), {btw1}, {verkoop}, {kost}, {btw2}, {dealer}, "
        "{btw3}, {dienst}, CASE WHEN ?1 = 1 AND {telt} = 1 AND {dienst} = 0 THEN 1 ELSE 0 END, "
        "IFNULL(CAST({drempel} AS REAL), 0), {loc}, {fab}, {lev}, trim(IFNULL(CAST({opm} AS TEXT), '')), "
        "{aankoop}, {houdbaar}, {verborgen}, "
        "CASE WHEN CAST({woo} AS INTEGER) > 0 THEN CAST({woo} AS INTEGER) END, NULL, {gewijzigd} "
        "FROM producten p WHERE CAST(p.ProductID AS INTEGER) > 0 ORDER BY CAST(p.ProductID AS INTEGER)",
        fmt::arg("code", knip(p("ProductCode", "''"), 80)), fmt::arg("oms", p("Omschrijving", "''")),
        fmt::arg("eenh", knip(p("Eenheid", "''"), 100)), fmt::arg("groep", groepnaam(p("ProductGroep", "''"))),
        fmt::arg("btw1", btw(p("BtwPercentage", "NULL"))), fmt::arg("verkoop", *verkoop), fmt::arg("kost", *kost),
        fmt::arg("btw2", btw(p("KostprijsBtwPercentage", "NULL"))), fmt::arg("dealer", *dealer),
        fmt::arg("btw3", btw(p("SpecialePrijsBtwPercentage", "NULL"))), fmt::arg("dienst", niet_nul(p("IsDienst", "0"))),
        fmt::arg("telt", niet_nul(p("IsCountInVoorraad", "0"))), fmt::arg("drempel", p("VoorraadDrempel", "0")),
        fmt::arg("loc", knip(p("Locatie", "''"), 100)), fmt::arg("fab", knip(p("Fabrikantnaam", "''"), 100)),
        fmt::arg("lev", knip(p("Leveranciersnaam", "''"), 100)), fmt::arg("opm", p("Opmerkingen", "''")),
        fmt::arg("aankoop", dag(p("DatumAankoop", "NULL"), "date")),
        fmt::arg("houdbaar", dag(p("DatumHoudbaar", "NULL"), "date")),
        fmt::arg("verborgen", niet_nul(p("VisibilityFilter", "0"))), fmt::arg("woo", p("WooProductID", "NULL")),
        fmt::arg("gewijzigd", dag(p("LastUpdate", "NULL"), "datetime")));
    auto producten = stap::wijzig(db, L + "producten): ", kopie, static_cast<std::int64_t>(schakelaar ? 1 : 0));
    if (!producten) return fout(producten.error());

    auto verborgen = stap::getal(db, L + "tellen): ", "SELECT COUNT(*) FROM producten_v16 WHERE Verborgen = 1");
    if (!verborgen) return fout(verborgen.error());

    // Must run before the swap, since HuidigeVoorraad exists only in the old table. Only products
    // that the copy marked as tracked are taken, and a missing figure counts as 0.
    if (auto r = stap::batch(
            db,
            fmt::format("CREATE TEMP TABLE v16_voorraad (ProductID INTEGER PRIMARY KEY, Hoeveelheid REAL NOT NULL);"
                        "INSERT INTO v16_voorraad (ProductID, Hoeveelheid) "
                        "SELECT n.ProductID, IFNULL(CAST({} AS REAL), 0) FROM producten_v16 n "
                        "JOIN producten p ON CAST(p.ProductID AS INTEGER) = n.ProductID WHERE n.VoorraadBijhouden = 1;",
                        p("HuidigeVoorraad", "0")),
            L + "voorraad): ");
        !r)
        return fout(r.error());

    bool calculator = true;
    // All three columns are required; if one is missing, no calculator data is carried over at
    // all.
    for (auto k : {"CalculatorMarge", "CalculatorToeslag", "CalculatorDealerKorting"}) {
        auto h = kolom(db, "producten", k);
        if (!h) return fout(h.error());
        calculator = calculator && *h;
    }
    if (calculator) {
        // Values are pulled into range before the test, so -5 becomes 0 and a discount of 150
        // becomes 100. A product whose three values all end at 0 gets no row.
        auto sql = fmt::format(
            "CREATE TEMP TABLE v16_calculator (ProductID INTEGER PRIMARY KEY, Marge REAL, Toeslag REAL, Korting REAL);"
            "INSERT INTO v16_calculator (ProductID, Marge, Toeslag, Korting) SELECT * FROM ("
            "SELECT n.ProductID AS id, min(max(IFNULL(CAST({m} AS REAL), 0), 0), 100000) AS m, "
            "min(max(IFNULL(CAST({t} AS REAL), 0), 0), 1e9) AS t, min(max(IFNULL(CAST({k} AS REAL), 0), 0), 100) AS k "
            "FROM producten_v16 n JOIN producten p ON CAST(p.ProductID AS INTEGER) = n.ProductID) "
            "WHERE m > 0 OR t > 0 OR k > 0;",
            fmt::arg("m", p("CalculatorMarge", "0")), fmt::arg("t", p("CalculatorToeslag", "0")),
            fmt::arg("k", p("CalculatorDealerKorting", "0")));
        if (auto r = stap::batch(db, sql, L + "calculator): "); !r) return fout(r.error());
    }

    {
        auto heeft_productgroepen = stap::tabel(db, L + "tabellen): ", "productgroepen");
        if (!heeft_productgroepen) return fout(heeft_productgroepen.error());
        bool oude_groepentabel = *heeft_productgroepen;
        db.cache_legen();
        // The old tables have to go first, because a rename fails while its target name is still
        // taken.
        std::string wissel = "DROP TABLE producten;";
        if (oude_groepentabel) wissel += "DROP TABLE productgroepen;";
        wissel += "ALTER TABLE productgroepen_v16 RENAME TO productgroepen;"
                  "ALTER TABLE producten_v16 RENAME TO producten;";
        if (auto r = stap::batch(db, wissel, L + "wisselen): "); !r) return fout(r.error());
    }
    // Placed after the swap, when producten already names the new table, and before the inserts
    // into voorraadmutaties and productcalculator.
    if (auto r = productsets_tabellen_v16(db); !r) return fout(r.error());

    // The subquery is left open on purpose: the cardsindemaak condition may still be added, and
    // the closing bracket with its fallback of 0 for no sales follows after that. The alias v
    // belongs to the insert this text is placed in.
    std::string verkocht =
        "IFNULL((SELECT SUM(l.Hoeveelheid) FROM cardlines l JOIN cards c ON c.CardsHandle = l.CardsHandle "
        "WHERE l.ProductID = v.ProductID AND l.CardLineType = 0 AND c.CardType = 0 AND c.CardStatus <> 5 "
        "AND IFNULL(c.IsVoorschotNota, 0) = 0";
    auto heeft_cardsindemaak = stap::tabel(db, L + "tabellen): ", "cardsindemaak");
    if (!heeft_cardsindemaak) return fout(heeft_cardsindemaak.error());
    // Naming a table that does not exist would make the whole insert fail, so the condition is
    // added only when cardsindemaak is present.
    if (*heeft_cardsindemaak)
        verkocht += " AND NOT EXISTS (SELECT 1 FROM cardsindemaak dm WHERE dm.CardsHandle = c.CardsHandle)";
    verkocht += "), 0)";
    // Each tracked product gets one count, even when its figure is 0. A legacy stock of 12 with 30
    // invoiced is stored as Hoeveelheid 12 and VerkochtBij 30, so those 30 are not taken off
    // again.
    auto tellingen = stap::wijzig(
        db, L + "tellingen): ",
        fmt::format("INSERT INTO voorraadmutaties (ProductID, Datum, Soort, Hoeveelheid, VerkochtBij, Opmerking) "
                    "SELECT v.ProductID, datetime('now', 'localtime'), 'telling', v.Hoeveelheid, {}, "
                    "'Voorraad overgenomen uit VELDORIX' FROM temp.v16_voorraad v ORDER BY v.ProductID",
                    verkocht));
    if (!tellingen) return fout(tellingen.error());

    std::int64_t calc = 0;
    // v16_calculator exists only under this same condition; otherwise the reported count stays 0.
    if (calculator) {
        auto n = stap::wijzig(db, L + "calculator): ",
                              "INSERT INTO productcalculator (ProductID, MargePercentage, Toeslag, DealerKorting) "
                              "SELECT ProductID, Marge, Toeslag, Korting FROM temp.v16_calculator ORDER BY ProductID");
        if (!n) return fout(n.error());
        calc = *n;
        db.cache_legen();
        if (auto r = stap::batch(db, "DROP TABLE temp.v16_calculator", L + "calculator): "); !r) return fout(r.error());
    }
    auto groepen = stap::getal(db, L + "tellen): ", "SELECT COUNT(*) FROM productgroepen");
    if (!groepen) return fout(groepen.error());
    db.cache_legen();
    // Temporary tables last as long as the connection, so they are dropped explicitly. The version
    // comes last, after every conversion has succeeded.
    if (auto r = stap::batch(db, "DROP TABLE temp.v16_voorraad; PRAGMA user_version = 16;", L + "versie): "); !r)
        return fout(r.error());
    // producten counts the rows copied, which can be fewer than the old table held.
    return Json{{"versie", 16},
                {"producten", *producten},
                {"groepen", *groepen},
                {"voorraadBijgehouden", *tellingen},
                {"verborgen", *verborgen},
                {"voorraadtellingAanInVeldorix", schakelaar},
                {"calculator", calc}};
}

}  // namespace vz
