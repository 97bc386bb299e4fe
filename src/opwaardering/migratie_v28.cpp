// Step 27 -> 28: instalments of quotes, orders and invoices; lines learn which instalment
// invoice they deduct.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

namespace {

// The checks carry the rules the inserts below must meet: a 'rest' row has no Waarde, a percentage
// lies above 0 and up to 100, an amount is above 0. `date(Datum) IS Datum` refuses impossible
// days, since SQLite turns '2023-02-30' into '2023-03-02'. FactuurCardsHandle is unique, so an
// invoice settles at most one instalment, while NULL may repeat. The partial index termijnen_rest
// allows one 'rest' row per card.
constexpr std::string_view SCHEMA = R"(
CREATE TABLE termijnen (
  TermijnID INTEGER PRIMARY KEY,
  CardsHandle INTEGER NOT NULL REFERENCES cards (CardsHandle) ON DELETE CASCADE,
  Volgorde INTEGER NOT NULL CHECK (Volgorde >= 1),
  Omschrijving TEXT NOT NULL DEFAULT '',
  Soort TEXT NOT NULL CHECK (Soort IN ('percentage', 'bedrag', 'rest')),
  Waarde REAL,
  InclBtw INTEGER NOT NULL DEFAULT 0 CHECK (InclBtw IN (0, 1)),
  Datum TEXT CHECK (Datum IS NULL OR date(Datum) IS Datum),
  FactuurCardsHandle INTEGER UNIQUE REFERENCES cards (CardsHandle) ON DELETE SET NULL,
  GewijzigdOp TEXT,
  GewijzigdDoor TEXT NOT NULL DEFAULT '',
  UNIQUE (CardsHandle, Volgorde),
  CHECK ((Soort = 'rest' AND Waarde IS NULL) OR (Soort = 'percentage' AND Waarde > 0 AND Waarde <= 100)
         OR (Soort = 'bedrag' AND Waarde > 0)),
  CHECK (FactuurCardsHandle IS NULL OR FactuurCardsHandle <> CardsHandle)
) STRICT;
CREATE UNIQUE INDEX termijnen_rest ON termijnen (CardsHandle) WHERE Soort = 'rest';
ALTER TABLE cardlines ADD COLUMN CardsHandleInMindering INTEGER REFERENCES cards (CardsHandle) ON DELETE SET NULL;
CREATE INDEX cardlines_inmindering ON cardlines (CardsHandleInMindering) WHERE CardsHandleInMindering IS NOT NULL;
)";

// Pairs of a column name and the statement that drops it. The loop in migratie_v28 tests the first
// and runs the second, so both halves of a pair must name the same column.
constexpr std::string_view TEKSTEN[8][2] = {
    {"TermijnPeriodeTekst", "ALTER TABLE reportlanguage DROP COLUMN TermijnPeriodeTekst"},
    {"TermijnPeriodeTekstMetDatum", "ALTER TABLE reportlanguage DROP COLUMN TermijnPeriodeTekstMetDatum"},
    {"TermijnPeriodeTekstRest", "ALTER TABLE reportlanguage DROP COLUMN TermijnPeriodeTekstRest"},
    {"TekstVoorschotNota", "ALTER TABLE reportlanguage DROP COLUMN TekstVoorschotNota"},
    {"TekstEindNota", "ALTER TABLE reportlanguage DROP COLUMN TekstEindNota"},
    {"TekstInMindering", "ALTER TABLE reportlanguage DROP COLUMN TekstInMindering"},
    {"Aanbetaling", "ALTER TABLE reportlanguage DROP COLUMN Aanbetaling"},
    {"AanbetalingVia", "ALTER TABLE reportlanguage DROP COLUMN AanbetalingVia"},
};

}  // namespace

// Fills the new table termijnen from two legacy sources, in a fixed order: the payment schedule in
// cardstermijnen goes first, and the advance invoices then serve just the cards that got no
// schedule from it. Each failure returns at once, and the version number is written last, so a
// database marked 28 has been through all the steps.
Uitkomst<Stapverslag> migratie_v28(Db& db) {
    const std::string L = "Termijnen (";
    db.cache_legen();
    if (auto r = stap::batch(db, SCHEMA, L + "tabel): "); !r) return fout(r.error());
    Json verslag{{"stap", "termijnfacturen"}};

    auto heeft_cardstermijnen = stap::tabel(db, L + "tabellen): ", "cardstermijnen");
    if (!heeft_cardstermijnen) return fout(heeft_cardstermijnen.error());
    if (*heeft_cardstermijnen) {
        const auto tk = stap::kolommen(db, "cardstermijnen");
        auto t = [&](std::string_view n, std::string_view d) { return stap::kolom_of(tk, "t", n, d); };
        // An absent column becomes the literal NULL. Its typeof is 'null', so neither branch of
        // the date CASE below applies and the instalment gets no date.
        std::string td = t("TermijnDatum", "NULL");
        // This subquery serves both the count of refused rows and the insert, so they judge the
        // same values. SQLite's date() reads a number as a Julian day; adding 2415018.5 makes day
        // 0 fall on 1899-12-30, so 45000 becomes 2023-03-15. The description is trimmed again
        // after the cut at 100 characters, because the cut can leave a blank at the end.
        std::string bron = fmt::format(
            "SELECT t.CardsHandle AS h, {pk} AS pk, "
            "CASE WHEN CAST({type} AS INTEGER) = 1 THEN 'percentage' ELSE 'bedrag' END AS soort, "
            "CASE WHEN CAST({type} AS INTEGER) = 1 THEN CAST({tv} AS REAL) ELSE round(CAST({tb} AS REAL), 2) END AS waarde, "
            "trim(substr(trim(IFNULL(CAST({oms} AS TEXT), '')), 1, 100)) AS oms, "
            "(CASE WHEN typeof({td}) IN ('integer', 'real') AND {td} > 2 THEN date({td} + 2415018.5) "
            "WHEN typeof({td}) = 'text' AND {td} GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND substr({td}, 1, 4) > '1900' "
            "THEN {iso} END) AS datum FROM cardstermijnen t",
            fmt::arg("pk", t("UniquePK", "t.rowid")), fmt::arg("type", t("TermijnType", "0")),
            fmt::arg("tv", t("TermijnTypeValue", "0")), fmt::arg("tb", t("TermijnBedrag", "0")),
            fmt::arg("oms", t("Omschrijving", "''")), fmt::arg("td", td),
            fmt::arg("iso", stap::iso_datum(fmt::format("substr({}, 1, 10)", td))));
        // Mirrors the CHECKs of termijnen and its reference to cards, so that one bad legacy row
        // is left out instead of failing the whole insert. The test sees the rounded value: an
        // amount of 0.004 has become 0 and is refused.
        std::string genomen = "h IN (SELECT CardsHandle FROM cards) AND waarde > 0 AND (soort = 'bedrag' OR waarde <= 100)";
        auto alle = stap::getal(db, L + "tellen): ", "SELECT COUNT(*) FROM cardstermijnen");
        if (!alle) return fout(alle.error());
        auto niet = stap::getal(db, L + "tellen): ",
                                fmt::format("SELECT COUNT(*) FROM ({}) WHERE NOT ({})", bron, genomen));
        if (!niet) return fout(niet.error());
        verslag["betaalschema"] = *alle;
        verslag["nietOvergenomen"] = *niet;
        db.cache_legen();
        // Volgorde is renumbered over the accepted rows: keys 4, 9 and 12 of one card become 1, 2
        // and 3, and the second insert adds its 'rest' row as 4. That insert reads termijnen
        // itself, so a card whose rows were all refused gets no lone 'rest' row. The source is
        // dropped last.
        auto batch = fmt::format(
            "INSERT INTO termijnen (CardsHandle, Volgorde, Omschrijving, Soort, Waarde, InclBtw, Datum) "
            "SELECT h, row_number() OVER (PARTITION BY h ORDER BY pk), oms, soort, waarde, 1, datum FROM ({bron}) "
            "WHERE {genomen} ORDER BY h, pk;"
            "INSERT INTO termijnen (CardsHandle, Volgorde, Omschrijving, Soort, Waarde, InclBtw, Datum) "
            "SELECT CardsHandle, MAX(Volgorde) + 1, '', 'rest', NULL, 1, NULL FROM termijnen GROUP BY CardsHandle;"
            "DROP TABLE cardstermijnen;",
            fmt::arg("bron", bron), fmt::arg("genomen", genomen));
        if (auto r = stap::batch(db, batch, L + "cardstermijnen): "); !r) return fout(r.error());
    }

    const auto ck = stap::kolommen(db, "cards");
    // Without these three columns there is no way to tie an advance invoice to its quote or order,
    // and the block is skipped. Other absent columns count as NULL; without VoorschotValue, for
    // instance, no invoice passes the `> 0` test.
    if (stap::heeft(ck, "IsVoorschotNota") && stap::heeft(ck, "CardsHandleToOfferte") &&
        stap::heeft(ck, "CardsHandleToVoorschot")) {
        auto n = stap::getal(db, L + "tellen): ", "SELECT COUNT(*) FROM cards WHERE IsVoorschotNota = 1");
        if (!n) return fout(n.error());
        verslag["voorschotnotas"] = *n;
        auto c = [&](std::string_view a, std::string_view k) { return stap::kolom_of(ck, a, k, "NULL"); };
        // The temporary table fixes the chosen trios before termijnen changes: V is the advance
        // invoice, O its quote or order, E the final invoice or NULL. Choosing again for the
        // second insert would fail, because the first has by then put O into termijnen. When
        // several advance invoices name one O, the lowest handle wins. Mind the type codes: 1
        // means an amount here, whereas TermijnType 1 above means a percentage.
        auto batch = fmt::format(
            "CREATE TEMP TABLE v28_voorschot (V INTEGER PRIMARY KEY, O INTEGER NOT NULL, E INTEGER);"
            "INSERT INTO v28_voorschot (V, O, E) "
            "SELECT V, O, E FROM (SELECT v.CardsHandle AS V, o.CardsHandle AS O, "
            "(SELECT MIN(e.CardsHandle) FROM cards e WHERE e.CardsHandle <> v.CardsHandle AND {e_eind} = 1 "
            "AND {e_naar} = v.CardsHandle) AS E, "
            "row_number() OVER (PARTITION BY o.CardsHandle ORDER BY v.CardsHandle) AS rn "
            "FROM cards v JOIN cards o ON o.CardsHandle = {v_off} AND o.CardsHandle <> v.CardsHandle "
            "WHERE v.IsVoorschotNota = 1 AND v.CardType = 0 AND o.CardType IN (1, 4) AND {v_val} > 0 "
            "AND ({v_type} = 1 OR {v_val} <= 100)) "
            "WHERE rn = 1 AND O NOT IN (SELECT CardsHandle FROM termijnen);"
            "INSERT INTO termijnen (CardsHandle, Volgorde, Omschrijving, Soort, Waarde, InclBtw, Datum, FactuurCardsHandle) "
            "SELECT s.O, 1, '', CASE WHEN {vt} = 1 THEN 'bedrag' ELSE 'percentage' END, {vv}, "
            "CASE WHEN IFNULL({incl}, 0) <> 0 THEN 1 ELSE 0 END, "
            "CASE WHEN typeof(v.CardDatum) IN ('integer', 'real') THEN date(v.CardDatum + 2415018.5) "
            "ELSE date(v.CardDatum) END, s.V "
            "FROM temp.v28_voorschot s JOIN cards v ON v.CardsHandle = s.V ORDER BY s.O;"
            "INSERT INTO termijnen (CardsHandle, Volgorde, Omschrijving, Soort, Waarde, InclBtw, Datum, FactuurCardsHandle) "
            "SELECT s.O, 2, '', 'rest', NULL, CASE WHEN IFNULL({incl}, 0) <> 0 THEN 1 ELSE 0 END, "
            "(SELECT CASE WHEN typeof(e.CardDatum) IN ('integer', 'real') THEN date(e.CardDatum + 2415018.5) "
            "ELSE date(e.CardDatum) END FROM cards e WHERE e.CardsHandle = s.E), s.E "
            "FROM temp.v28_voorschot s JOIN cards v ON v.CardsHandle = s.V ORDER BY s.O;",
            fmt::arg("e_eind", c("e", "IsEindNota")), fmt::arg("e_naar", c("e", "CardsHandleToVoorschot")),
            fmt::arg("v_off", c("v", "CardsHandleToOfferte")), fmt::arg("v_val", c("v", "VoorschotValue")),
            fmt::arg("v_type", c("v", "VoorschotType")), fmt::arg("vt", c("v", "VoorschotType")),
            fmt::arg("vv", c("v", "VoorschotValue")), fmt::arg("incl", c("v", "IsShowCardLinesInclBTW")));
        if (auto r = stap::batch(db, batch, L + "voorschotnota): "); !r) return fout(r.error());
        // Has to be counted before the DROP below. The difference with "voorschotnotas" is the
        // number of advance invoices that were not turned into a schedule.
        auto m = stap::getal(db, L + "tellen): ", "SELECT COUNT(*) FROM temp.v28_voorschot");
        if (!m) return fout(m.error());
        verslag["voorschotnotasInSchema"] = *m;
        db.cache_legen();
        // A temporary table lives as long as the connection, so left in place it would make the
        // CREATE fail on a second run over the same connection.
        if (auto r = stap::batch(db, "DROP TABLE temp.v28_voorschot", L + "opruimen): "); !r) return fout(r.error());
    }

    Json weg = Json::array();
    auto heeft_reportlanguage = stap::tabel(db, L + "tabellen): ", "reportlanguage");
    if (!heeft_reportlanguage) return fout(heeft_reportlanguage.error());
    if (*heeft_reportlanguage) {
        for (const auto& t : TEKSTEN) {
            auto k = stap::kolom(db, "reportlanguage", t[0]);
            if (!k) return fout(L + "teksten): " + k.error());
            // A column that is already absent is passed over and does not appear in "tekstenWeg",
            // which lists just what this run dropped.
            if (!*k) continue;
            db.cache_legen();
            if (auto r = stap::batch(db, t[1], L + "teksten): "); !r) return fout(r.error());
            weg.push_back(t[0]);
        }
    }
    verslag["tekstenWeg"] = weg;
    auto n = stap::getal(db, L + "tellen): ", "SELECT COUNT(*) FROM termijnen");
    if (!n) return fout(n.error());
    verslag["termijnen"] = *n;
    if (auto r = stap::versie(db, 28, L + "versie): "); !r) return fout(r.error());
    return verslag;
}

}  // namespace vz
