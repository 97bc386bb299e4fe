// Step 2 -> 3: documents and payments rebuilt as strict tables.
//
// The legacy `cards` and `cardpayments` become STRICT tables with typed columns, defaults,
// CHECKs and foreign keys with delete rules. Legacy values are converted once, in one
// INSERT ... SELECT per table: day numbers to ISO dates, the many yes/no spellings to 0/1,
// texts trimmed, references that lead nowhere to NULL. The paid state of an invoice is no
// longer stored (an invoice never holds status 1 or 9 again): it follows from the payment rows
// through the view factuurstand, made here in its first form. The old and the new paid state
// of every invoice are compared, and the differences go into the report.
#include <fmt/format.h>

#include "opwaardering/factuurstand.h"
#include "opwaardering/hulp.h"
#include "opwaardering/migratie.h"
#include "platform/omgeving.h"

namespace vz {

namespace {

// Returns std::unexpected<Fout> and not a full result, so the one helper serves the step itself
// and its lambdas, whose value types differ. The prefix goes on once: an error that already came
// through here, by way of tel or lijst, is passed on with fout(x.error()) instead of a second mis.
std::unexpected<Fout> mis(const char* context, const std::string& e) {
    return fout(fmt::format("Facturen ({}): {}", context, e));
}

// References with a foreign key use NULL for "none", while columns such as ProjectID and
// OriginalMasterID have no foreign key and keep -1. MasterID must stay UNIQUE because
// CreditMasterID points to it, and SQLite wants a unique parent key. Deleting a document takes
// along its own payment rows and also the rows on other documents that name it in CreditMasterID.
// The payments already refer to cards and not cards_v3, the name the new table gets after the
// swap. OpenstaandBedrag and DatumBetaald have no column here: the first follows from the view,
// the second only helps to date payments during the copy.
constexpr const char* NIEUWE_TABELLEN = R"sql(
CREATE TABLE cards_v3 (
  CardsHandle INTEGER PRIMARY KEY,
  MasterID INTEGER NOT NULL UNIQUE,
  CardType INTEGER NOT NULL CHECK (CardType BETWEEN 0 AND 4),
  CardStatus INTEGER NOT NULL DEFAULT 0 REFERENCES cardstatus (CardStatus),
  KlantID INTEGER NOT NULL REFERENCES klanten (KlantID) ON DELETE RESTRICT,
  LocatieID INTEGER REFERENCES klantlocaties (LocatieID) ON DELETE SET NULL,
  CompanyID INTEGER REFERENCES company (CompanyID),
  CardDatum TEXT NOT NULL CHECK (date(CardDatum) = CardDatum),
  VervalDatum TEXT CHECK (VervalDatum IS NULL OR date(VervalDatum) = VervalDatum),
  IngeplandVanDatum TEXT CHECK (IngeplandVanDatum IS NULL OR date(IngeplandVanDatum) = IngeplandVanDatum),
  IngeplandTotDatum TEXT CHECK (IngeplandTotDatum IS NULL OR date(IngeplandTotDatum) = IngeplandTotDatum),
  CardID INTEGER NOT NULL DEFAULT 0,
  CardsEngine INTEGER NOT NULL DEFAULT 0,
  AantalItems INTEGER NOT NULL DEFAULT 0,
  AdresToShowIndex INTEGER NOT NULL DEFAULT 0,
  AdresToShowKlantLocatieID INTEGER NOT NULL DEFAULT -1,
  CampingBoekjaar INTEGER NOT NULL DEFAULT 0,
  CampingShowMode INTEGER NOT NULL DEFAULT 0,
  CampingStaanplaatsNummer INTEGER NOT NULL DEFAULT 0,
  CardsHandleIfFailure INTEGER NOT NULL DEFAULT -1,
  CardsHandleToOfferte INTEGER NOT NULL DEFAULT -1,
  HerinneringSeverity INTEGER NOT NULL DEFAULT 0,
  IngeplandInterval INTEGER NOT NULL DEFAULT 0,
  KortingOpTotaalBedragType INTEGER NOT NULL DEFAULT 0,
  LandID INTEGER NOT NULL DEFAULT -1,
  LanguageID INTEGER NOT NULL DEFAULT 1,
  OriginalCardID INTEGER NOT NULL DEFAULT -1,
  OriginalMasterID INTEGER NOT NULL DEFAULT -1,
  ProjectID INTEGER NOT NULL DEFAULT -1,
  ReportID INTEGER NOT NULL DEFAULT -1,
  VoorschotMasterID INTEGER NOT NULL DEFAULT -1,
  VoorschotType INTEGER NOT NULL DEFAULT 0,
  WooOrderID INTEGER NOT NULL DEFAULT -1,
  TotaalBedragExclBTW REAL NOT NULL DEFAULT 0,
  TotaalBedragInclBTW REAL NOT NULL DEFAULT 0,
  TotaalBtwBedrag REAL NOT NULL DEFAULT 0,
  TotaalExclBTWZonderKorting REAL NOT NULL DEFAULT 0,
  TotaalInclBTWZonderKorting REAL NOT NULL DEFAULT 0,
  TotaalKorting REAL NOT NULL DEFAULT 0,
  TotaalAbsoluteBruto REAL NOT NULL DEFAULT 0,
  TotaalAbsoluteNetto REAL NOT NULL DEFAULT 0,
  TotaalKostPrijsExclBTW REAL NOT NULL DEFAULT 0,
  TotaalKostPrijsInclBTW REAL NOT NULL DEFAULT 0,
  BrutoMarge REAL NOT NULL DEFAULT 0,
  NettoMarge REAL NOT NULL DEFAULT 0,
  KortingOpTotaalBedrag REAL NOT NULL DEFAULT 0,
  ValutaKoers REAL NOT NULL DEFAULT 1,
  VoorschotValue REAL NOT NULL DEFAULT 0,
  FullCardID TEXT NOT NULL DEFAULT '',
  KenmerkOpdrachtgever TEXT NOT NULL DEFAULT '',
  OrderNummer TEXT NOT NULL DEFAULT '',
  IntroTekst TEXT NOT NULL DEFAULT '',
  AfsluitTekst TEXT NOT NULL DEFAULT '',
  UitvoerNaar TEXT NOT NULL DEFAULT '',
  VerkoperNaam TEXT NOT NULL DEFAULT '',
  Valuta TEXT NOT NULL DEFAULT 'EUR',
  CalenderResourceID TEXT NOT NULL DEFAULT '',
  IngeplandReferentie TEXT NOT NULL DEFAULT '',
  VrijeTekst1 TEXT NOT NULL DEFAULT '',
  VrijeTekst2 TEXT NOT NULL DEFAULT '',
  VrijeTekst3 TEXT NOT NULL DEFAULT '',
  VrijeTekst4 TEXT NOT NULL DEFAULT '',
  VrijeTekst5 TEXT NOT NULL DEFAULT '',
  IsBtwVerlegd INTEGER NOT NULL DEFAULT 0 CHECK (IsBtwVerlegd IN (0, 1)),
  IsVoorschotNota INTEGER NOT NULL DEFAULT 0 CHECK (IsVoorschotNota IN (0, 1)),
  IsEindNota INTEGER NOT NULL DEFAULT 0 CHECK (IsEindNota IN (0, 1)),
  IsIngeplandRecord INTEGER NOT NULL DEFAULT 0 CHECK (IsIngeplandRecord IN (0, 1)),
  IsIncludedOrgCardHerinnering INTEGER NOT NULL DEFAULT 0 CHECK (IsIncludedOrgCardHerinnering IN (0, 1)),
  IsShowBtwPercentage INTEGER NOT NULL DEFAULT 0 CHECK (IsShowBtwPercentage IN (0, 1)),
  IsShowCardLinesInclBTW INTEGER NOT NULL DEFAULT 0 CHECK (IsShowCardLinesInclBTW IN (0, 1)),
  IsShowCardStatus INTEGER NOT NULL DEFAULT 0 CHECK (IsShowCardStatus IN (0, 1)),
  IsShowDatumLevering INTEGER NOT NULL DEFAULT 0 CHECK (IsShowDatumLevering IN (0, 1)),
  IsShowDatumOpenstaandBedrag INTEGER NOT NULL DEFAULT 0 CHECK (IsShowDatumOpenstaandBedrag IN (0, 1)),
  IsShowEenheidsPrijs INTEGER NOT NULL DEFAULT 0 CHECK (IsShowEenheidsPrijs IN (0, 1)),
  IsShowEenheidsprijsInclBTW INTEGER NOT NULL DEFAULT 0 CHECK (IsShowEenheidsprijsInclBTW IN (0, 1)),
  IsShowHerinnering INTEGER NOT NULL DEFAULT 0 CHECK (IsShowHerinnering IN (0, 1)),
  IsShowIsGeleverd INTEGER NOT NULL DEFAULT 0 CHECK (IsShowIsGeleverd IN (0, 1)),
  IsShowKlantDETAILS INTEGER NOT NULL DEFAULT 0 CHECK (IsShowKlantDETAILS IN (0, 1)),
  IsShowKlantTAV INTEGER NOT NULL DEFAULT 0 CHECK (IsShowKlantTAV IN (0, 1)),
  IsShowKortingBedragInSummary INTEGER NOT NULL DEFAULT 0 CHECK (IsShowKortingBedragInSummary IN (0, 1)),
  IsShowKortingInOmschrijving INTEGER NOT NULL DEFAULT 0 CHECK (IsShowKortingInOmschrijving IN (0, 1)),
  IsShowKortingTotaalAbsoluteInSummary INTEGER NOT NULL DEFAULT 0 CHECK (IsShowKortingTotaalAbsoluteInSummary IN (0, 1)),
  IsShowProductCode INTEGER NOT NULL DEFAULT 0 CHECK (IsShowProductCode IN (0, 1)),
  IsShowQrCode INTEGER NOT NULL DEFAULT 0 CHECK (IsShowQrCode IN (0, 1)),
  IsShowValuta INTEGER NOT NULL DEFAULT 0 CHECK (IsShowValuta IN (0, 1)),
  IsShowValutaSymbol INTEGER NOT NULL DEFAULT 0 CHECK (IsShowValutaSymbol IN (0, 1)),
  IsShowValutaSymbolOpRegel INTEGER NOT NULL DEFAULT 0 CHECK (IsShowValutaSymbolOpRegel IN (0, 1)),
  IsShowVoetregel INTEGER NOT NULL DEFAULT 0 CHECK (IsShowVoetregel IN (0, 1)),
  GewijzigdOp TEXT,
  GewijzigdDoor TEXT NOT NULL DEFAULT '',
  CHECK (CardType <> 0 OR CardStatus NOT IN (1, 9))
) STRICT;
CREATE TABLE cardpayments_v3 (
  UniquePK INTEGER PRIMARY KEY,
  CardsHandle INTEGER NOT NULL REFERENCES cards (CardsHandle) ON DELETE CASCADE,
  BedragVoldaan REAL NOT NULL,
  BedragVoldaanVia TEXT NOT NULL DEFAULT '',
  DatumVoldaan TEXT CHECK (DatumVoldaan IS NULL OR date(DatumVoldaan) = DatumVoldaan),
  CreditMasterID INTEGER REFERENCES cards (MasterID) ON DELETE CASCADE
) STRICT;
)sql";

// The copied columns after the seven that are worked out one by one, with their kind and default.
enum class Soort { Datum, Geheel, Reeel, Tekst, Vlag };
// standaard is SQL text that is pasted into the SELECT, so an empty text is written as '' with its
// quotes. It is handed to kolom_of_standaard for a column the legacy table may lack, and for
// Geheel and Reeel also to the conversion itself.
struct Kolom {
    const char* naam;
    Soort soort;
    const char* standaard;
};
// Each entry adds one name to the INSERT list and one expression to the SELECT list, so the order
// here is free but each name must exist in cards_v3. A column added to cards_v3 but not here gets
// the default of the table for all the copied rows. For the numbers and flags the defaults repeat
// those of the CREATE TABLE; Valuta differs, its empty text becomes EUR in the copy loop.
constexpr Kolom KOLOMMEN[] = {
    {"VervalDatum", Soort::Datum, "0"},
    {"IngeplandVanDatum", Soort::Datum, "0"},
    {"IngeplandTotDatum", Soort::Datum, "0"},
    {"CardID", Soort::Geheel, "0"},
    {"CardsEngine", Soort::Geheel, "0"},
    {"AantalItems", Soort::Geheel, "0"},
    {"AdresToShowIndex", Soort::Geheel, "0"},
    {"AdresToShowKlantLocatieID", Soort::Geheel, "-1"},
    {"CampingBoekjaar", Soort::Geheel, "0"},
    {"CampingShowMode", Soort::Geheel, "0"},
    {"CampingStaanplaatsNummer", Soort::Geheel, "0"},
    {"CardsHandleIfFailure", Soort::Geheel, "-1"},
    {"CardsHandleToOfferte", Soort::Geheel, "-1"},
    {"HerinneringSeverity", Soort::Geheel, "0"},
    {"IngeplandInterval", Soort::Geheel, "0"},
    {"KortingOpTotaalBedragType", Soort::Geheel, "0"},
    {"LandID", Soort::Geheel, "-1"},
    {"LanguageID", Soort::Geheel, "1"},
    {"OriginalCardID", Soort::Geheel, "-1"},
    {"OriginalMasterID", Soort::Geheel, "-1"},
    {"ProjectID", Soort::Geheel, "-1"},
    {"ReportID", Soort::Geheel, "-1"},
    {"VoorschotMasterID", Soort::Geheel, "-1"},
    {"VoorschotType", Soort::Geheel, "0"},
    {"WooOrderID", Soort::Geheel, "-1"},
    {"TotaalBedragExclBTW", Soort::Reeel, "0"},
    {"TotaalBedragInclBTW", Soort::Reeel, "0"},
    {"TotaalBtwBedrag", Soort::Reeel, "0"},
    {"TotaalExclBTWZonderKorting", Soort::Reeel, "0"},
    {"TotaalInclBTWZonderKorting", Soort::Reeel, "0"},
    {"TotaalKorting", Soort::Reeel, "0"},
    {"TotaalAbsoluteBruto", Soort::Reeel, "0"},
    {"TotaalAbsoluteNetto", Soort::Reeel, "0"},
    {"TotaalKostPrijsExclBTW", Soort::Reeel, "0"},
    {"TotaalKostPrijsInclBTW", Soort::Reeel, "0"},
    {"BrutoMarge", Soort::Reeel, "0"},
    {"NettoMarge", Soort::Reeel, "0"},
    {"KortingOpTotaalBedrag", Soort::Reeel, "0"},
    {"ValutaKoers", Soort::Reeel, "1"},
    {"VoorschotValue", Soort::Reeel, "0"},
    {"FullCardID", Soort::Tekst, "''"},
    {"KenmerkOpdrachtgever", Soort::Tekst, "''"},
    {"OrderNummer", Soort::Tekst, "''"},
    {"IntroTekst", Soort::Tekst, "''"},
    {"AfsluitTekst", Soort::Tekst, "''"},
    {"UitvoerNaar", Soort::Tekst, "''"},
    {"VerkoperNaam", Soort::Tekst, "''"},
    {"Valuta", Soort::Tekst, "''"},
    {"CalenderResourceID", Soort::Tekst, "''"},
    {"IngeplandReferentie", Soort::Tekst, "''"},
    {"VrijeTekst1", Soort::Tekst, "''"},
    {"VrijeTekst2", Soort::Tekst, "''"},
    {"VrijeTekst3", Soort::Tekst, "''"},
    {"VrijeTekst4", Soort::Tekst, "''"},
    {"VrijeTekst5", Soort::Tekst, "''"},
    {"IsBtwVerlegd", Soort::Vlag, "0"},
    {"IsVoorschotNota", Soort::Vlag, "0"},
    {"IsEindNota", Soort::Vlag, "0"},
    {"IsIngeplandRecord", Soort::Vlag, "0"},
    {"IsIncludedOrgCardHerinnering", Soort::Vlag, "0"},
    {"IsShowBtwPercentage", Soort::Vlag, "0"},
    {"IsShowCardLinesInclBTW", Soort::Vlag, "0"},
    {"IsShowCardStatus", Soort::Vlag, "0"},
    {"IsShowDatumLevering", Soort::Vlag, "0"},
    {"IsShowDatumOpenstaandBedrag", Soort::Vlag, "0"},
    {"IsShowEenheidsPrijs", Soort::Vlag, "0"},
    {"IsShowEenheidsprijsInclBTW", Soort::Vlag, "0"},
    {"IsShowHerinnering", Soort::Vlag, "0"},
    {"IsShowIsGeleverd", Soort::Vlag, "0"},
    {"IsShowKlantDETAILS", Soort::Vlag, "0"},
    {"IsShowKlantTAV", Soort::Vlag, "0"},
    {"IsShowKortingBedragInSummary", Soort::Vlag, "0"},
    {"IsShowKortingInOmschrijving", Soort::Vlag, "0"},
    {"IsShowKortingTotaalAbsoluteInSummary", Soort::Vlag, "0"},
    {"IsShowProductCode", Soort::Vlag, "0"},
    {"IsShowQrCode", Soort::Vlag, "0"},
    {"IsShowValuta", Soort::Vlag, "0"},
    {"IsShowValutaSymbol", Soort::Vlag, "0"},
    {"IsShowValutaSymbolOpRegel", Soort::Vlag, "0"},
    {"IsShowVoetregel", Soort::Vlag, "0"},
};

// The FullCardID of at most six invoices, ", ..." when there are seven or more.
std::string nummerlijst(const std::vector<std::string>& nummers, std::int64_t n) {
    std::string uit;
    for (const auto& x : nummers) {
        if (!uit.empty()) uit += ", ";
        uit += x;
    }
    // n is the full count from a separate query, since the list itself is cut off at six by its
    // LIMIT and can't show whether more followed. With n = 6 the text ends after the last number,
    // with n = 7 it gets ", ...".
    if (n >= 7) uit += ", ...";
    return uit;
}

}  // namespace

// The order of the steps is fixed: cards_v3 is filled before the payments, because credit
// references are looked up in it, and everything that reads the legacy tables comes before they
// are dropped. No transaction is begun here. On an error the function returns at once with the
// earlier statements already carried out, so undoing them is up to the caller.
Uitkomst<Stapverslag> migratie_v3(Db& db) {
    Json aantallen = Json::object();
    Json meldingen = Json::array();
    // Runs a query that gives one number. A failure already carries the "Facturen (tellen)"
    // prefix, which is why the callers below pass it on unchanged.
    auto tel = [&](const std::string& sql) -> Uitkomst<std::int64_t> {
        auto r = geheel_lezen(db, sql);
        if (!r) return mis("tellen", r.error());
        return *r;
    };

    // 1. The new tables.
    if (auto r = db.exec(NIEUWE_TABELLEN); !r) return mis("nieuwe tabellen", r.error());

    // 2. and 3. The documents.
    const std::string computer = computernaam();
    // The columns the legacy table really has. Columns read through c() may be absent and then
    // fall back on their default; those written out as c.MasterID or c.CardStatus must exist, or
    // the INSERT fails as a whole.
    const auto kc = kolommen_van_tabel(db, "cards");
    auto c = [&](const char* naam, const char* standaard) { return kolom_of_standaard(kc, "c", naam, standaard); };
    // namen and bronnen are matched by position in the INSERT, so whatever is appended to one must
    // be appended to the other at the same point. A slip would put values in the wrong column,
    // often without an error.
    std::string namen = "CardsHandle, MasterID, CardType, CardStatus, KlantID, LocatieID, CompanyID, CardDatum";
    // The test for status 1 and 9 comes first, because both may well occur in cardstatus and would
    // then be kept, against the last CHECK of cards_v3. So an invoice with 9 gets 0, while a
    // document of type 1 keeps 9 if cardstatus has it. An unknown or NULL status ends in ELSE 0,
    // so cardstatus needs a row 0. A location stays only if it belongs to the same customer, the
    // rule the triggers guard later. CardDatum is NOT NULL and therefore falls back on BewerkDatum
    // and then on today.
    std::string bronnen = fmt::format(
        "c.CardsHandle, c.MasterID, c.CardType, "
        "CASE WHEN c.CardType = 0 AND c.CardStatus IN (1, 9) THEN 0 "
        "WHEN c.CardStatus IN (SELECT CardStatus FROM cardstatus) THEN CAST(c.CardStatus AS INTEGER) ELSE 0 END, "
        "c.KlantID, "
        "CASE WHEN EXISTS (SELECT 1 FROM klantlocaties l WHERE l.LocatieID = c.LocatieID AND l.KlantID = c.KlantID) "
        "THEN c.LocatieID END, "
        "CASE WHEN c.CompanyID IN (SELECT CompanyID FROM company) THEN c.CompanyID END, "
        "COALESCE({}, {}, date('now', 'localtime'))",
        sql_dagnummer_datum(c("CardDatum", "0")), sql_dagnummer_datum(c("BewerkDatum", "0")));
    // Adds the table-driven columns. x is the source expression, either the legacy column or the
    // default, and the kind decides which conversion is wrapped around it.
    for (const auto& k : KOLOMMEN) {
        namen += ", ";
        namen += k.naam;
        std::string x = c(k.naam, k.standaard);
        bronnen += ", ";
        switch (k.soort) {
            case Soort::Datum: bronnen += sql_dagnummer_datum(x); break;
            // The default replaces NULL only. Text without a leading number is cast to 0 by
            // SQLite: for LandID a NULL becomes -1, but 'abc' becomes 0.
            case Soort::Geheel: bronnen += fmt::format("IFNULL(CAST({} AS INTEGER), {})", x, k.standaard); break;
            case Soort::Reeel: bronnen += sql_reeel(x, k.standaard); break;
            case Soort::Tekst:
                // An empty currency becomes EUR: NULLIF turns '' into NULL and IFNULL fills that
                // in. This also covers a legacy table without the column, whose default is ''. The
                // name is wrapped in std::string because == on two const char* would compare
                // addresses.
                bronnen += std::string(k.naam) == "Valuta" ? fmt::format("IFNULL(NULLIF({}, ''), 'EUR')", sql_tekst(x))
                                                           : sql_tekst(x);
                break;
            case Soort::Vlag: bronnen += sql_vlag(x); break;
        }
    }
    // These two change name on the way, from BewerkDatum and ComputerName, so they can't be in
    // KOLOMMEN, which uses one name for both sides. Rows with an empty ComputerName are filled in
    // at step 14.
    namen += ", GewijzigdOp, GewijzigdDoor";
    bronnen += ", " + sql_dagnummer_datumtijd(c("BewerkDatum", "0")) + ", " + sql_tekst(c("ComputerName", "''"));
    // One statement copies all documents, so a single row that breaks a CHECK or NOT NULL, such as
    // CardType 7 or a NULL KlantID, makes the whole step fail instead of being skipped.
    if (auto r = db.exec(fmt::format("INSERT INTO cards_v3 ({}) SELECT {} FROM cards c", namen, bronnen)); !r)
        return mis("documenten", r.error());
    // Read directly after the INSERT, before another write can change the number.
    aantallen["documenten"] = db.wijzigingen();

    // 4. and 5. References that led nowhere.
    auto zonder_bedrijf = tel("SELECT COUNT(*) FROM cards_v3 WHERE CompanyID IS NULL");
    if (!zonder_bedrijf) return fout(zonder_bedrijf.error());
    // Compares old and new row by row. Only a legacy LocatieID above 0 counts as a lost reference;
    // 0, -1 and NULL meant no location to begin with.
    auto zonder_locatie = tel(
        "SELECT COUNT(*) FROM cards_v3 n JOIN cards c ON c.CardsHandle = n.CardsHandle "
        "WHERE c.LocatieID > 0 AND n.LocatieID IS NULL");
    if (!zonder_locatie) return fout(zonder_locatie.error());

    // 6. to 9. The payments.
    const auto kp = kolommen_van_tabel(db, "cardpayments");
    auto p = [&](const char* naam, const char* standaard) { return kolom_of_standaard(kp, "p", naam, standaard); };
    // The payment's own date comes first, and the paid date of the document (cd) is the fallback.
    // gedateerd tells whether any payment of the same document has a day number above 2; if so,
    // the fallback is not used for its undated rows, as the document's date may belong to the
    // dated payment.
    const std::string pd = sql_dagnummer_datum("p.DatumVoldaan");
    const std::string cd = sql_dagnummer_datum("c.DatumBetaald");
    const std::string cr = geheel_of_standaard(p("CreditMasterID", "-1"), -1);
    const std::string gedateerd =
        "EXISTS (SELECT 1 FROM cardpayments q WHERE q.Cardshandle = p.Cardshandle AND CAST(q.DatumVoldaan AS REAL) > 2)";

    // Repeats the conditions of the COALESCE in the INSERT below, and the two must change together
    // or the report is off. Two undated payments on a document with a paid date both receive it
    // and count as 2; if one of them has its own date, the other stays NULL and the count is 0.
    auto aangevuld = tel(fmt::format(
        "SELECT COUNT(*) FROM cardpayments p JOIN cards c ON c.CardsHandle = p.Cardshandle "
        "WHERE {} IS NULL AND {} IS NOT NULL AND NOT {}",
        pd, cd, gedateerd));
    if (!aangevuld) return fout(aangevuld.error());
    if (*aangevuld > 0) aantallen["betaaldatumAangevuld"] = *aangevuld;

    // Counts without a join, so payments whose document is gone are included. The INSERT joins
    // cards and leaves those out; with 120 rows here and 117 copied, 3 are reported.
    auto alle_betalingen = tel("SELECT COUNT(*) FROM cardpayments");
    if (!alle_betalingen) return fout(alle_betalingen.error());
    // A credit reference is kept only if that MasterID made it into cards_v3. Otherwise it becomes
    // NULL, but the row and its amount stay, so the payment still counts. A NULL amount becomes 0
    // because the column is NOT NULL.
    if (auto r = db.exec(fmt::format(
            "INSERT INTO cardpayments_v3 (UniquePK, CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan, "
            "CreditMasterID) SELECT p.UniquePK, p.Cardshandle, IFNULL(CAST(p.BedragVoldaan AS REAL), 0), {0}, "
            "COALESCE({1}, CASE WHEN NOT {2} THEN {3} END), "
            "CASE WHEN {4} > 0 AND {4} IN (SELECT MasterID FROM cards_v3) THEN {4} END "
            "FROM cardpayments p JOIN cards c ON c.CardsHandle = p.Cardshandle",
            sql_tekst(p("BedragVoldaanVia", "''")), pd, gedateerd, cd, cr));
        !r)
        return mis("betaalregels", r.error());
    // Kept in a variable because the number is needed again for the report, long after other
    // statements have run.
    const std::int64_t gekopieerd = db.wijzigingen();
    aantallen["betaalregels"] = gekopieerd;
    // A reference of 0 or below means none, and cr yields -1 where the column is absent, so those
    // rows are not reported.
    auto creditloos = tel(fmt::format(
        "SELECT COUNT(*) FROM cardpayments p WHERE {0} > 0 AND {0} NOT IN (SELECT MasterID FROM cards_v3)", cr));
    if (!creditloos) return fout(creditloos.error());

    // 10. The legacy paid state, kept for the comparison.
    if (auto r = db.exec("CREATE TEMP TABLE v3_oud AS SELECT CardsHandle, CardType, CardStatus, FullCardID, "
                         "IFNULL(CAST(OpenstaandBedrag AS REAL), 0) AS Open FROM cards");
        !r)
        return mis("vergelijken", r.error());

    // 11. and 12. The new tables take the place of the old ones.
    db.cache_legen();
    // Needs foreign key enforcement to be off. With it on, SQLite empties a table before dropping
    // it, and as cardpayments_v3 already refers to cards with ON DELETE CASCADE, dropping the old
    // cards would delete the payments just copied. After the renames that reference leads to the
    // new table.
    if (auto r = db.exec("DROP TABLE cardpayments; DROP TABLE cards; ALTER TABLE cards_v3 RENAME TO cards; "
                         "ALTER TABLE cardpayments_v3 RENAME TO cardpayments;");
        !r)
        return mis("tabellen vervangen", r.error());
    // Dropping the old tables took their indexes and triggers along, so these are made after the
    // swap. The indexes cover foreign key columns, which SQLite searches whenever a parent row is
    // deleted. The triggers add what the foreign key can't check: the location must belong to the
    // customer of the document. Changing KlantID alone is refused while the old location is still
    // set, so change both in one UPDATE or clear the location first. ON DELETE SET NULL passes,
    // because NULL is exempt.
    if (auto r = db.exec(R"sql(
CREATE INDEX cards_klant ON cards (KlantID);
CREATE INDEX cards_locatie ON cards (LocatieID);
CREATE INDEX cardpayments_card ON cardpayments (CardsHandle);
CREATE INDEX cardpayments_credit ON cardpayments (CreditMasterID);
CREATE TRIGGER cards_locatie_ins BEFORE INSERT ON cards
WHEN NEW.LocatieID IS NOT NULL
 AND NOT EXISTS (SELECT 1 FROM klantlocaties WHERE LocatieID = NEW.LocatieID AND KlantID = NEW.KlantID)
BEGIN
  SELECT RAISE(ABORT, 'De locatie hoort niet bij de klant van dit document.');
END;
CREATE TRIGGER cards_locatie_upd BEFORE UPDATE OF KlantID, LocatieID ON cards
WHEN NEW.LocatieID IS NOT NULL
 AND NOT EXISTS (SELECT 1 FROM klantlocaties WHERE LocatieID = NEW.LocatieID AND KlantID = NEW.KlantID)
BEGIN
  SELECT RAISE(ABORT, 'De locatie hoort niet bij de klant van dit document.');
END;
)sql");
        !r)
        return mis("indexen", r.error());

    // 13. The view.
    if (auto r = db.exec(factuurstand_sql_v3()); !r) return mis("view", r.error());

    // 14. Who changed it last, where the legacy row did not say.
    if (auto r = db.uitvoeren("UPDATE cards SET GewijzigdDoor = ?1 WHERE GewijzigdDoor = ''", computer); !r)
        return mis("gewijzigd door", r.error());

    // 15. The old paid state against the new one.
    auto lijst = [&](const char* waar) -> Uitkomst<std::vector<std::string>> {
        // waar is pasted into the query and must be the same condition as in the matching COUNT,
        // so that the list and the number in the report speak of the same invoices. The numbers
        // come from v3_oud, as they stood before the conversion.
        auto s = db.prepare(std::string("SELECT o.FullCardID FROM v3_oud o JOIN factuurstand f ON f.CardsHandle = "
                                        "o.CardsHandle WHERE o.CardType = 0 AND ") +
                            waar + " ORDER BY o.CardsHandle LIMIT 6");
        if (!s) return mis("vergelijken", s.error());
        std::vector<std::string> nummers;
        // stap gives an error, true for a row or false at the end. The loop runs until false, so
        // the SELECT has finished before v3_oud is dropped; SQLite refuses to drop a table that is
        // still being read.
        for (;;) {
            auto r = s->stap();
            if (!r) return mis("vergelijken", r.error());
            if (!*r) break;
            // v3_oud holds the raw legacy value, which may be NULL. Such an invoice is counted but
            // not listed, so the list can be shorter than the count.
            if (!s->is_null(0)) nummers.push_back(s->tekst(0));
        }
        return nummers;
    };
    const char* niet_meer_betaald = "o.CardStatus = 1 AND f.Status <> 1";
    // IS NOT instead of <>, because a NULL legacy status compared with <> gives NULL and the
    // invoice would drop out of the count. An old status of 0, 9 or NULL that the view now gives
    // as 1 is counted here; 1 before and after is in neither group.
    const char* nu_betaald = "o.CardStatus IS NOT 1 AND f.Status = 1";
    auto n5 = tel(std::string("SELECT COUNT(*) FROM v3_oud o JOIN factuurstand f ON f.CardsHandle = o.CardsHandle "
                              "WHERE o.CardType = 0 AND ") + niet_meer_betaald);
    if (!n5) return fout(n5.error());
    auto n6 = tel(std::string("SELECT COUNT(*) FROM v3_oud o JOIN factuurstand f ON f.CardsHandle = o.CardsHandle "
                              "WHERE o.CardType = 0 AND ") + nu_betaald);
    if (!n6) return fout(n6.error());
    // The amounts are floating point, so differences up to half a cent are ignored: 10.00 against
    // 10.004 is equal, 10.00 against 10.01 is not. Documents whose old status was 4 stay out of
    // the comparison.
    auto anders = tel("SELECT COUNT(*) FROM v3_oud o JOIN factuurstand f ON f.CardsHandle = o.CardsHandle "
                      "WHERE o.CardType = 0 AND o.CardStatus IS NOT 4 AND abs(o.Open - f.Openstaand) > 0.005");
    if (!anders) return fout(anders.error());
    std::vector<std::string> lijst5, lijst6;
    if (*n5 > 0) {
        auto l = lijst(niet_meer_betaald);
        if (!l) return fout(l.error());
        lijst5 = *l;
    }
    if (*n6 > 0) {
        auto l = lijst(nu_betaald);
        if (!l) return fout(l.error());
        lijst6 = *l;
        // Like betaaldatumAangevuld and openstaandAnders, this key is present only when the number
        // is above 0, so a reader of the report must allow for its absence. documenten,
        // betaalregels and facturenOpen are there after each successful run.
        aantallen["nuBetaald"] = *n6;
    }
    if (*anders > 0) aantallen["openstaandAnders"] = *anders;

    // 16. and 17.
    if (auto r = db.exec("DROP TABLE temp.v3_oud"); !r) return mis("vergelijken", r.error());
    // Counted from the view over the new tables, so this is the state after the step. Invoices
    // with nothing left to pay or a negative remainder, such as a credit amount, are not included.
    auto open = tel("SELECT COUNT(*) FROM factuurstand WHERE CardType = 0 AND Openstaand > 0");
    if (!open) return fout(open.error());
    aantallen["facturenOpen"] = *open;

    // From here on the counts become sentences for the user, one per kind of change and none for a
    // count of 0. An empty meldingen therefore means that none of these cases occurred.
    if (*zonder_bedrijf > 0)
        meldingen.push_back(fmt::format(
            "{} document(en) hoorden bij een bedrijf dat niet meer bestaat; bedrijf leeggemaakt.", *zonder_bedrijf));
    if (*zonder_locatie > 0)
        meldingen.push_back(fmt::format(
            "{} document(en) wezen naar een locatie van een andere klant of naar niets; locatie leeggemaakt.",
            *zonder_locatie));
    if (*alle_betalingen - gekopieerd > 0)
        meldingen.push_back(
            fmt::format("{} betaalregel(s) zonder document; niet overgenomen.", *alle_betalingen - gekopieerd));
    if (*creditloos > 0)
        meldingen.push_back(fmt::format(
            "{} creditregel(s) verwezen naar een creditfactuur die niet meer bestaat; telt nu als betaling.", *creditloos));
    if (*n5 > 0)
        meldingen.push_back(fmt::format(
            "{} factuur/facturen stonden op Betaald, maar de betaalregels dekken het bedrag niet; nu open of aanbetaald "
            "({})",
            *n5, nummerlijst(lijst5, *n5)));
    // The three escapes are the UTF-8 bytes of the euro sign. The space after them must stay: a
    // digit directly behind \xAC would be read as part of the escape.
    if (*n6 > 0)
        meldingen.push_back(fmt::format(
            "{} factuur/facturen staan nu op Betaald: er staat niets meer open (bijvoorbeeld facturen van \xE2\x82\xAC 0) "
            "({})",
            *n6, nummerlijst(lijst6, *n6)));

    // 18. Version.
    if (auto r = db.exec("PRAGMA user_version = 3"); !r) return mis("versie", r.error());
    return Json{{"aantallen", aantallen}, {"meldingen", meldingen}, {"versie", 3}};
}

}  // namespace vz
