// Step 3 -> 4: document lines rebuilt, derived totals computed by SQLite, totals recomputed.
//
// The legacy lines become a STRICT table: text lines carry no amounts, VAT codes, line kinds and
// discounts lie within their ranges, a product that is gone becomes NULL, and the lines of a
// document are renumbered 1, 2, 3 ... (a window function in the one copying statement).
// The per-document VAT summary and the item count go; four columns of `cards` that only
// restate other totals (VAT amount, the two margins, the discount total) become generated
// columns, so they can no longer disagree with the stored totals. Finally every document's
// totals are recomputed from its lines by the totals engine and compared with what is stored;
// stored totals are never changed, differences are reported.
#include <fmt/format.h>

#include "opwaardering/hulp.h"
#include "opwaardering/migratie.h"
#include "verkoop/berekening.h"

namespace vz {

namespace {

// Counts what is wrong in the legacy lines, copies them into a new table with SQL expressions that
// repair those same faults, swaps the tables and then checks the totals. The order matters: the
// faults and the old derived values can be counted only while the legacy table and columns still
// exist, and the recalculation reads the lines in their new form. Along the way `aantallen`
// gathers counts and `meldingen` gathers sentences for the user. Errors pass through one helper
// that names the part that failed, and the first one ends the step.
std::unexpected<Fout> mis(std::string_view context, const std::string& e) {
    return fout(fmt::format("Factuurregels ({}): {}", context, e));
}

// Built under a temporary name because `cardlines` is still needed as the source. One row that
// breaks a CHECK makes the whole copying statement fail, so each constraint here needs a matching
// repair in the expressions below; change them together.
constexpr const char* NIEUWE_TABEL = R"sql(
CREATE TABLE cardlines_v4 (
  UniquePK INTEGER PRIMARY KEY,
  CardsHandle INTEGER NOT NULL REFERENCES cards (CardsHandle) ON DELETE CASCADE,
  SortOrder INTEGER NOT NULL,
  CardLineType INTEGER NOT NULL DEFAULT 0 CHECK (CardLineType IN (0, 1)),
  BtwCode INTEGER NOT NULL DEFAULT -1 CHECK (BtwCode BETWEEN -1 AND 16),
  ProductID INTEGER REFERENCES producten (ProductID) ON DELETE SET NULL,
  EenheidsBtwPercentage REAL NOT NULL DEFAULT 0 CHECK (EenheidsBtwPercentage >= 0),
  UserRegelKortingPercentage REAL NOT NULL DEFAULT 0 CHECK (UserRegelKortingPercentage BETWEEN 0 AND 100),
  DatumLevering TEXT CHECK (DatumLevering IS NULL OR date(DatumLevering) = DatumLevering),
  AangemaaktOp TEXT CHECK (AangemaaktOp IS NULL OR datetime(AangemaaktOp) = AangemaaktOp),
  Omschrijving TEXT NOT NULL DEFAULT '',
  Aantekening TEXT NOT NULL DEFAULT '',
  ProductCode TEXT NOT NULL DEFAULT '',
  Eenheid TEXT NOT NULL DEFAULT '',
  ProductGroep TEXT NOT NULL DEFAULT '',
  Hoeveelheid REAL NOT NULL DEFAULT 0,
  EenheidsPrijsExclBTW REAL NOT NULL DEFAULT 0,
  CalculatedRegelKortingsPercentage REAL NOT NULL DEFAULT 0,
  KostPrijsExclBTW REAL NOT NULL DEFAULT 0,
  KostPrijsInclBTW REAL NOT NULL DEFAULT 0,
  TotaalPrijsExclBTWzonderKorting REAL NOT NULL DEFAULT 0,
  TotaalPrijsInclBTWzonderKorting REAL NOT NULL DEFAULT 0,
  TotaalPrijsExclBTW REAL NOT NULL DEFAULT 0,
  TotaalPrijsInclBTW REAL NOT NULL DEFAULT 0,
  IsDienst INTEGER NOT NULL DEFAULT 0 CHECK (IsDienst IN (0, 1)),
  IsExport INTEGER NOT NULL DEFAULT 0 CHECK (IsExport IN (0, 1)),
  IsKortingRegel INTEGER NOT NULL DEFAULT 0 CHECK (IsKortingRegel IN (0, 1)),
  IsTextRegel INTEGER NOT NULL DEFAULT 0 CHECK (IsTextRegel IN (0, 1)),
  HideOnPrint INTEGER NOT NULL DEFAULT 0 CHECK (HideOnPrint IN (0, 1)),
  IsGeleverd INTEGER NOT NULL DEFAULT 0 CHECK (IsGeleverd IN (0, 1)),
  CHECK (IsTextRegel = 0 OR (EenheidsPrijsExclBTW = 0 AND TotaalPrijsExclBTWzonderKorting = 0
    AND TotaalPrijsInclBTWzonderKorting = 0 AND TotaalPrijsExclBTW = 0 AND TotaalPrijsInclBTW = 0))
) STRICT;
)sql";

// A column of `cards` and the SQL formula it will be generated from.
struct Afgeleid {
    const char* kolom;
    const char* formule;
};
// Each formula serves twice: to count the stored values that deviate, and as the definition of the
// generated column. They refer only to stored totals, not to each other, so the columns can be
// replaced one at a time. In TotaalKorting a difference below 0.00999 counts as no discount: 100
// against 99.995 gives 0.0, 100 against 95 gives 5.0.
constexpr Afgeleid AFGELEID[] = {
    {"TotaalBtwBedrag", "round(TotaalBedragInclBTW - TotaalBedragExclBTW, 2)"},
    {"NettoMarge", "round(TotaalBedragExclBTW - TotaalKostPrijsExclBTW, 2)"},
    {"BrutoMarge", "round(TotaalBedragInclBTW - TotaalKostPrijsInclBTW, 2)"},
    {"TotaalKorting",
     "CASE WHEN TotaalAbsoluteNetto - TotaalBedragExclBTW < 0.00999 THEN 0.0 ELSE round(TotaalAbsoluteNetto - "
     "TotaalBedragExclBTW, 2) END"},
};

// The advance invoice that a final invoice of this generation deducts: another document with the
// same advance master number that is itself an advance invoice.
constexpr std::string_view VOORSCHOT_VRAAG_V4 =
    "SELECT v.CardsHandle FROM cards e JOIN cards v ON v.VoorschotMasterID = e.VoorschotMasterID "
    "WHERE e.CardsHandle = ?1 AND e.VoorschotMasterID > 0 AND v.CardsHandle <> ?1 AND v.IsVoorschotNota = 1 LIMIT 1";

}  // namespace

// Returns the counts, the messages and the version.
Uitkomst<Stapverslag> migratie_v4(Db& db) {
    Json aantallen = Json::object();
    Json meldingen = Json::array();
    auto tel = [&](const std::string& sql) -> Uitkomst<std::int64_t> {
        auto r = geheel_lezen(db, sql);
        if (!r) return mis("tellen", r.error());
        return *r;
    };
    // Records the count under its key only when it is above zero, so a missing key in the report
    // means nothing was found. The count is also returned, for callers that build a message from
    // it.
    auto tel_als_meer = [&](const char* sleutel, const std::string& sql) -> Uitkomst<std::int64_t> {
        auto n = tel(sql);
        if (n && *n > 0) aantallen[sleutel] = *n;
        return n;
    };

    // 1. and 2.
    if (auto r = db.exec(NIEUWE_TABEL); !r) return mis("nieuwe tabel", r.error());
    const auto kl = kolommen_van_tabel(db, "cardlines");
    // These helpers produce SQL text, not values, with a default for a legacy column that may not
    // exist. The alias "l" is fixed in that text, so each query that uses it must read FROM
    // cardlines l.
    auto l = [&](const char* naam, const char* standaard) { return kolom_of_standaard(kl, "l", naam, standaard); };
    auto geheel = [&](const char* naam, int standaard) {
        return geheel_of_standaard(l(naam, std::to_string(standaard).c_str()), standaard);
    };
    auto reeel = [&](const char* naam) { return sql_reeel(l(naam, "0"), "0"); };
    // The expressions made here are shared by the counts and the copy, so both judge a line by the
    // same reading of its values.
    const std::string istext = sql_vlag(l("IsTextRegel", "0"));
    const std::string so = geheel("SortOrder", 0), ct = geheel("CardLineType", 0), code = geheel("BtwCode", -1),
                      pid = geheel("ProductID", -1), pct = reeel("EenheidsBtwPercentage"),
                      disc = reeel("UserRegelKortingPercentage");
    // The same five amounts that the last CHECK of the new table requires to be 0 on a text line.
    constexpr const char* BEDRAGEN[] = {"EenheidsPrijsExclBTW", "TotaalPrijsExclBTWzonderKorting",
                                        "TotaalPrijsInclBTWzonderKorting", "TotaalPrijsExclBTW", "TotaalPrijsInclBTW"};

    // 3. and 4. What the legacy lines got wrong.
    std::string een_bedrag;
    for (const char* b : BEDRAGEN) een_bedrag += (een_bedrag.empty() ? "" : " OR ") + reeel(b) + " <> 0";
    auto tekstregels = tel_als_meer("tekstregelMetBedrag", fmt::format(
                                                               "SELECT COUNT(*) FROM cardlines l WHERE {} = 1 AND ({})",
                                                               istext, een_bedrag));
    if (!tekstregels) return fout(tekstregels.error());
    auto codes = tel_als_meer("onbekendeBtwCode",
                              fmt::format("SELECT COUNT(*) FROM cardlines l WHERE {} NOT BETWEEN -1 AND 16", code));
    if (!codes) return fout(codes.error());
    if (auto n = tel_als_meer("kortingBuiten0tot100",
                              fmt::format("SELECT COUNT(*) FROM cardlines l WHERE {0} < 0 OR {0} > 100", disc));
        !n)
        return fout(n.error());
    // Only positive IDs count as a lost product; 0 and -1 mean the line had none.
    if (auto n = tel_als_meer("productVerdwenen", fmt::format("SELECT COUNT(*) FROM cardlines l WHERE {0} > 0 AND {0} "
                                                               "NOT IN (SELECT ProductID FROM producten)",
                                                               pid));
        !n)
        return fout(n.error());
    if (*tekstregels > 0)
        meldingen.push_back(fmt::format("{} tekstregel(s) hadden een bedrag; dat is op 0 gezet.", *tekstregels));
    if (*codes > 0)
        meldingen.push_back(fmt::format("{} regel(s) met een onbekende btw-code; nu 'onbekend' (-1).", *codes));
    // Counts pairs of document and number, not lines: three lines sharing number 2 in one document
    // count once.
    if (auto n = tel_als_meer("dubbelVolgnummer",
                              fmt::format("SELECT COUNT(*) FROM (SELECT 1 FROM cardlines l GROUP BY l.CardsHandle, {} "
                                          "HAVING COUNT(*) > 1)",
                                          so));
        !n)
        return fout(n.error());

    // 5. The copy, renumbered per document.
    auto alle = tel("SELECT COUNT(*) FROM cardlines");
    if (!alle) return fout(alle.error());
    {
        std::string namen = "UniquePK, CardsHandle, SortOrder, CardLineType, BtwCode, ProductID, EenheidsBtwPercentage, "
                            "UserRegelKortingPercentage, DatumLevering, AangemaaktOp";
        std::string bronnen = fmt::format(
            "l.UniquePK, l.CardsHandle, row_number() OVER (PARTITION BY l.CardsHandle ORDER BY {0}, l.UniquePK), "
            "CASE WHEN {1} IN (0, 1) THEN {1} ELSE 0 END, CASE WHEN {2} BETWEEN -1 AND 16 THEN {2} ELSE -1 END, "
            "CASE WHEN {3} > 0 AND {3} IN (SELECT ProductID FROM producten) THEN {3} END, "
            "CASE WHEN {4} < 0 THEN 0.0 ELSE {4} END, MIN(MAX({5}, 0.0), 100.0), {6}, {7}",
            so, ct, code, pid, pct, disc, sql_dagnummer_datum(l("DatumLevering", "0")),
            sql_dagnummer_datumtijd(l("DateCreate", "0")));
        // This loop and the two after it add a name and its expression together, which keeps both
        // lists aligned.
        for (const char* t : {"Omschrijving", "Aantekening", "ProductCode", "Eenheid", "ProductGroep"}) {
            namen += std::string(", ") + t;
            bronnen += ", " + sql_tekst(l(t, "''"));
        }
        for (const char* r : {"Hoeveelheid", "EenheidsPrijsExclBTW", "CalculatedRegelKortingsPercentage",
                              "KostPrijsExclBTW", "KostPrijsInclBTW", "TotaalPrijsExclBTWzonderKorting",
                              "TotaalPrijsInclBTWzonderKorting", "TotaalPrijsExclBTW", "TotaalPrijsInclBTW"}) {
            namen += std::string(", ") + r;
            // Only the five amounts in BEDRAGEN are zeroed on a text line; quantity and cost
            // prices are copied as they are, since the CHECK does not cover them.
            bool bedrag = std::find_if(std::begin(BEDRAGEN), std::end(BEDRAGEN),
                                       [&](const char* b) { return std::string_view(b) == r; }) != std::end(BEDRAGEN);
            bronnen += ", " + (bedrag ? fmt::format("CASE WHEN {} = 1 THEN 0.0 ELSE {} END", istext, reeel(r)) : reeel(r));
        }
        for (const char* v : {"IsDienst", "IsExport", "IsKortingRegel", "IsTextRegel", "HideOnPrint", "IsGeleverd"}) {
            namen += std::string(", ") + v;
            bronnen += ", " + sql_vlag(l(v, "0"));
        }
        // Lines whose document is gone are filtered out, because the foreign key on CardsHandle
        // could not hold for them.
        if (auto r = db.exec(fmt::format("INSERT INTO cardlines_v4 ({}) SELECT {} FROM cardlines l WHERE l.CardsHandle IN "
                                         "(SELECT CardsHandle FROM cards)",
                                         namen, bronnen));
            !r)
            return mis("regels", r.error());
    }
    // Read straight after the insert, before another statement changes the count. The difference
    // from `alle` is the number of lines left behind.
    const std::int64_t regels = db.wijzigingen();
    aantallen["regels"] = regels;
    if (*alle - regels > 0)
        meldingen.push_back(fmt::format("{} regel(s) zonder document; niet overgenomen.", *alle - regels));

    // 6. Stored derived values that their formula would not give.
    std::string lijst;
    for (const auto& a : AFGELEID) {
        // Differences up to half a cent are taken as rounding. A stored NULL counts as 0, so it is
        // reported when the formula gives a real amount.
        auto n = tel(fmt::format("SELECT COUNT(*) FROM cards WHERE abs(IFNULL({}, 0) - ({})) > 0.005", a.kolom, a.formule));
        if (!n) return fout(n.error());
        if (*n > 0) {
            aantallen[std::string(a.kolom) + "Anders"] = *n;
            lijst += fmt::format("{}{} {}", lijst.empty() ? "" : ", ", a.kolom, *n);
        }
    }

    // 7. to 9. The tables replaced, the derived columns computed from now on.
    db.cache_legen();
    // The old table must go first, since the new one takes over its name.
    if (auto r = db.exec("DROP TABLE cardlines; DROP TABLE IF EXISTS cardsbtwcode; "
                         "ALTER TABLE cardlines_v4 RENAME TO cardlines; ALTER TABLE cards DROP COLUMN AantalItems;");
        !r)
        return mis("tabellen vervangen", r.error());
    // Dropping the old table removed its indexes as well, so the new table gets its own here.
    if (auto r = db.exec("CREATE INDEX cardlines_card ON cardlines (CardsHandle, SortOrder);"
                         "CREATE INDEX cardlines_product ON cardlines (ProductID);");
        !r)
        return mis("indexen", r.error());
    for (const auto& a : AFGELEID) {
        // SQLite cannot turn an existing column into a generated one, so it is dropped and added
        // again. It has to be VIRTUAL, because ADD COLUMN does not accept STORED.
        if (auto r = db.exec(fmt::format("ALTER TABLE cards DROP COLUMN {0}; ALTER TABLE cards ADD COLUMN {0} REAL "
                                         "GENERATED ALWAYS AS ({1}) VIRTUAL;",
                                         a.kolom, a.formule));
            !r)
            return mis("berekende kolommen", r.error());
    }
    if (!lijst.empty())
        meldingen.push_back(fmt::format(
            "Marge, btw-bedrag en korting worden nu altijd uit de totalen berekend; bij oudere documenten verandert de "
            "opgeslagen waarde ({}).",
            lijst));

    // 10. Recompute every document of a real customer that has calculating lines.
    struct Doc {
        // `excl` and `incl` in this struct are the stored totals; `som_excl` and `som_incl` are
        // the sums of the document's lines.
        std::int64_t handle;
        std::string nummer;
        double excl, incl, som_excl, som_incl;
    };
    std::vector<Doc> docs;
    {
        // The inner join leaves out documents without a single calculating line, because there is
        // nothing to recompute them from.
        auto s = db.prepare(
            "SELECT c.CardsHandle, c.FullCardID, c.TotaalBedragExclBTW, c.TotaalBedragInclBTW, "
            "SUM(l.TotaalPrijsExclBTW), SUM(l.TotaalPrijsInclBTW) FROM cards c JOIN cardlines l ON l.CardsHandle = "
            "c.CardsHandle AND l.CardLineType = 0 AND l.IsTextRegel = 0 WHERE c.KlantID >= 1 GROUP BY c.CardsHandle "
            "ORDER BY c.CardsHandle");
        if (!s) return mis("narekenen", s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return mis("narekenen", r.error());
            if (!*r) break;
            docs.push_back({s->geheel(0), s->tekst(1), s->getal(2), s->getal(3), s->getal(4), s->getal(5)});
        }
    }
    std::int64_t nagerekend = 0, oud = 0, anders = 0;
    std::vector<std::string> nummers;
    for (const auto& d : docs) {
        auto t = document_totalen(db, d.handle, VOORSCHOT_VRAAG_V4);
        if (!t) return mis("narekenen", t.error());
        // No result means the document is skipped; it does not count in `nagerekend` either.
        if (!*t) continue;
        ++nagerekend;
        // The line sums go along with the stored and recomputed totals, so that a difference
        // explained by an older way of calculating can be told from a real one.
        switch (totalen_vergelijken(d.excl, d.incl, (*t)->excl, (*t)->incl, d.som_excl, d.som_incl)) {
            case TotaalControle::Klopt: break;
            case TotaalControle::OudeRekenwijze: ++oud; break;
            case TotaalControle::Anders:
                ++anders;
                // Only the first six numbers are kept for the message, with the handle, such as
                // "#42", for a document without a number.
                if (nummers.size() < 6) nummers.push_back(d.nummer.empty() ? "#" + std::to_string(d.handle) : d.nummer);
                break;
        }
    }
    aantallen["nagerekend"] = nagerekend;
    if (oud > 0) {
        aantallen["oudeRekenwijze"] = oud;
        meldingen.push_back(fmt::format(
            "{} documenten zijn met een oudere rekenwijze van VELDORIX uitgerekend (afronding, creditnota met negatief "
            "totaal); het vastgelegde totaal blijft staan.",
            oud));
    }
    if (anders > 0) {
        aantallen["totaalAnders"] = anders;
        std::string l6;
        for (const auto& n : nummers) l6 += (l6.empty() ? "" : ", ") + n;
        // With exactly six deviating documents the list is complete; from the seventh on, the dots
        // show that it is not.
        if (anders >= 7) l6 += ", ...";
        meldingen.push_back(fmt::format(
            "{} van de {} documenten hebben een totaal dat niet uit de regels volgt; het vastgelegde totaal blijft staan "
            "({}).",
            anders, nagerekend, l6));
    }

    // 11.
    if (auto r = db.exec("PRAGMA user_version = 4"); !r) return mis("versie", r.error());
    // In `aantallen` the keys "regels" and "nagerekend" are present even when 0; the others appear
    // only when above zero.
    return Json{{"aantallen", aantallen}, {"meldingen", meldingen}, {"versie", 4}};
}

}  // namespace vz
