#include "verkoop/factuur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <sqlite3.h>

#include "bedrijf/documentopties.h"
#include "db/db.h"
#include "db/hulp.h"
#include "kern/argumenten.h"
#include "kern/jsontekst.h"
#include "kern/taal.h"
#include "kern/tabel.h"
#include "verkoop/berekening.h"
#include "verkoop/factuur_bewerk.h"
#include "verkoop/factuur_nieuw.h"
#include "verkoop/factuur_opslaan.h"
#include "verkoop/factuurstand_bron.h"

namespace vz {

namespace {


constexpr Drietal BESTAAT_NIET{"Dit document bestaat niet (meer).", "This document no longer exists.",
                               "Dieses Dokument gibt es nicht (mehr)."};

// Pieces the constant statements below share, joined into them at compile time: a credit
// note, the shown number of a document, a date as a day number since 1899-12-30.
#define VZ_CREDIT "(c.CardType = 0 AND c.CardStatus = 4 AND c.CardsHandleToOrigineel IS NOT NULL AND c.TotaalBedragInclBTW < 0)"
#define VZ_NUMMER(a) "CASE WHEN " a ".FullCardID = '' THEN CAST(" a ".CardID AS TEXT) ELSE " a ".FullCardID END"
#define VZ_DAG(x) "julianday(" x ") - 2415018.5"

constexpr std::string_view KOP_SQL =
    "SELECT c.CardsHandle, c.MasterID, c.CardType, CASE WHEN " VZ_CREDIT " THEN 'Creditfactuur' ELSE t.CardTypeText "
    "END AS CardTypeText, " VZ_CREDIT " AS IsCredit, c.CardsHandleToOrigineel, (SELECT " VZ_NUMMER("o")
    " FROM cards o WHERE o.CardsHandle = c.CardsHandleToOrigineel) AS OrigineelNummer, " VZ_NUMMER("c")
    " AS FullCardID, IFNULL(st.StatusText, '') AS StatusText, s.Status AS CardStatus, c.CardDatum, c.VervalDatum, "
    "s.DatumBetaald, c.KenmerkOpdrachtgever, c.OrderNummer, c.IntroTekst, c.AfsluitTekst, c.Valuta, c.VerkoperNaam, "
    "c.ProjectID, c.IsBtwVerlegd, c.IsShowCardLinesInclBTW, c.IsVoorschotNota, c.IsEindNota, c.KortingOpTotaalBedrag, "
    "c.KortingOpTotaalBedragType, c.VoorschotType, c.VoorschotValue, c.TotaalBedragExclBTW, c.TotaalBedragInclBTW, "
    "c.TotaalBtwBedrag, c.TotaalKorting, c.TotaalExclBTWZonderKorting, c.TotaalInclBTWZonderKorting, c.NettoMarge, "
    "s.Voldaan, s.Openstaand, s.IsVoldaan, k.KlantID, k.Naam AS KlantNaam, IFNULL(k.IsBedrijf, 0) AS KlantIsBedrijf, "
    "IFNULL(y.IsVrijgesteldVanBTW, 0) AS IsVrijgesteld, IFNULL(l.LocatieNaam, '') AS LocatieNaam, "
    "IFNULL(l.Adres, '') AS Adres, IFNULL(l.Postcode, '') AS Postcode, IFNULL(l.Plaats, '') AS Plaats, "
    "IFNULL(y.CompanyName, '') AS CompanyName FROM cards c JOIN factuurstand s ON s.CardsHandle = c.CardsHandle "
    "JOIN klanten k ON k.KlantID = c.KlantID LEFT JOIN cardtypes t ON t.CardType = c.CardType "
    "LEFT JOIN cardstatus st ON st.CardStatus = s.Status LEFT JOIN klantlocaties l ON l.LocatieID = "
    "COALESCE(c.LocatieID, (SELECT x.LocatieID FROM klantlocaties x WHERE x.KlantID = c.KlantID AND "
    "x.IsFactuurAdres = 1)) LEFT JOIN company y ON y.CompanyID = c.CompanyID WHERE c.CardsHandle = ?1 AND "
    "s.KlantID = c.KlantID";

constexpr std::string_view REGELS_SQL =
    "SELECT UniquePK, SortOrder, CardLineType, IsTextRegel, IsKortingRegel, HideOnPrint, ProductCode, Omschrijving, "
    "Aantekening, Hoeveelheid, Eenheid, EenheidsPrijsExclBTW, EenheidsBtwPercentage, BtwCode, "
    "UserRegelKortingPercentage + CalculatedRegelKortingsPercentage AS Korting, TotaalPrijsExclBTW, "
    "TotaalPrijsInclBTW, DatumLevering, IsGeleverd, ProductID, ProductGroep, IsDienst, IsExport, KostPrijsExclBTW, "
    "KostPrijsInclBTW FROM cardlines WHERE CardsHandle = ?1 ORDER BY SortOrder";

constexpr std::string_view BETALINGEN_SQL =
    "SELECT p.DatumVoldaan, p.BedragVoldaan, p.BedragVoldaanVia, IFNULL((SELECT " VZ_NUMMER("x")
    " FROM cards x WHERE x.CardsHandle = p.CreditCardsHandle), '') AS Creditfactuur FROM cardpayments p WHERE "
    "p.CardsHandle = ?1 ORDER BY p.DatumVoldaan IS NULL, p.DatumVoldaan, p.UniquePK";

constexpr std::string_view HISTORIE_SQL =
    "SELECT CASE WHEN typeof(a.EventDate) IN ('integer', 'real') THEN datetime(a.EventDate + 2415018.5) ELSE "
    "datetime(a.EventDate) END AS Moment, a.Category, IFNULL(a.Omschrijving, ''), IFNULL(a.Door, '') FROM "
    "cardactionlog a WHERE a.CardsHandle = ?1 ORDER BY Moment DESC, a.UniquePK DESC LIMIT 500";

Json termijn_lezen(Db& db, const Diensten& diensten, std::int64_t handle) {
    Json t{{"soort", nullptr}, {"bron", nullptr}, {"aantal", 0}, {"modus", nullptr}, {"termijnen", nullptr}};
    if (auto s = db.prepare("SELECT t.Soort, " VZ_NUMMER("b") " FROM termijnen t JOIN cards b ON b.CardsHandle = "
                            "t.CardsHandle WHERE t.FactuurCardsHandle = ?1")) {
        s->bind(1, handle);
        if (auto r = s->stap(); r && *r) {
            t["soort"] = kolom_naar_json(*s, 0);
            t["bron"] = kolom_naar_json(*s, 1);
        }
    }
    std::int64_t aantal = 0;
    if (auto s = db.prepare("SELECT COUNT(*) FROM termijnen WHERE CardsHandle = ?1")) {
        s->bind(1, handle);
        if (auto r = s->stap(); r && *r) aantal = s->geheel(0);
    }
    t["aantal"] = aantal;
    if (aantal >= 1) {
        if (diensten.factuur && diensten.factuur->termijnen_overzicht) {
            if (auto o = diensten.factuur->termijnen_overzicht(db, handle); o && o->is_object()) {
                if (o->contains("modus")) t["modus"] = (*o)["modus"];
                if (o->contains("termijnen")) t["termijnen"] = (*o)["termijnen"];
            }
        }
    }
    return t;
}

double getal_of_nul(const Json& v) { return v.is_number() ? v.get<double>() : 0.0; }

}  // namespace

Json voorschot_gegevens(Db& db, std::int64_t handle) {
    auto invoer = regels_voor_berekening(db, handle, VOORSCHOT_VRAAG);
    if (!invoer || !*invoer) return nullptr;
    const BerekeningInvoer& b = **invoer;
    if (!b.kop.voorschotnota) return nullptr;
    DocumentTotalen eigen = eindtotalen_berekenen(b.kop, b.regels);
    RekenKop werk = b.kop;
    werk.voorschotnota = false;
    DocumentTotalen w = eindtotalen_berekenen(werk, b.regels);
    Json v = voorschot_object(VoorschotData{b.kop.voorschot_is_bedrag, b.kop.voorschot_waarde, b.kop.regels_incl,
                                            w.excl, w.incl, eigen.excl, eigen.incl});
    v["eindnota"] = nullptr;
    if (auto e = eindnota_van_voorschot(db, handle); e && *e)
        v["eindnota"] = Json{{"cardsHandle", (*e)->handle}, {"nummer", (*e)->nummer}};
    return v;
}

Uitkomst<Json> factuur_laden(Db& db, const Diensten& diensten, std::int64_t handle) {
    auto kop_tabel = tabel_opvragen_id(db, KOP_SQL, handle);
    if (!kop_tabel) return fout(kop_tabel.error());
    if (kop_tabel->rows.empty()) return fout(std::string(tekst(BESTAAT_NIET)));
    Json kop = Json::object();
    for (std::size_t i = 0; i < kop_tabel->columns.size(); ++i) kop[kop_tabel->columns[i]] = kop_tabel->rows[0][i];

    Json termijn = termijn_lezen(db, diensten, handle);

    auto regels = tabel_opvragen_id(db, REGELS_SQL, handle);
    if (!regels) return fout(regels.error());
    auto betalingen = tabel_opvragen_id(db, BETALINGEN_SQL, handle);
    if (!betalingen) return fout(betalingen.error());

    auto totalen = document_totalen(db, handle, VOORSCHOT_VRAAG);
    if (!totalen) return fout(totalen.error());
    DocumentTotalen t = totalen->value_or(DocumentTotalen{});

    const double rx = getal_of_nul(kop["TotaalBedragExclBTW"]), ri = getal_of_nul(kop["TotaalBedragInclBTW"]);
    double ox = 0, oi = 0;
    {
        auto s = db.prepare(
            "SELECT IFNULL(SUM(TotaalPrijsExclBTW), 0), IFNULL(SUM(TotaalPrijsInclBTW), 0) FROM cardlines WHERE "
            "CardsHandle = ?1 AND CardLineType = 0 AND IsTextRegel = 0");
        if (!s) return fout(s.error());
        s->bind(1, handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r) ox = s->getal(0), oi = s->getal(1);
    }
    Json controle = t.aantal >= 1 ? controle_uitkomst_serialiseren(totalen_vergelijken(rx, ri, t.excl, t.incl, ox, oi))
                                  : Json("klopt");

    Json historie = Json::array();
    {
        auto s = db.prepare(HISTORIE_SQL);
        if (!s) return fout(s.error());
        s->bind(1, handle);
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            historie.push_back(Json{{"moment", s->is_null(0) ? std::string() : s->tekst(0)},
                                    {"categorie", s->is_null(1) ? 0 : s->geheel(1)},
                                    {"omschrijving", bijsnijden(s->tekst(2))},
                                    {"door", bijsnijden(s->tekst(3))}});
        }
    }

    Json btw = Json::array();
    for (const auto& g : t.groepen) btw.push_back(btw_groep_json(g));
    Json a = Json::object();
    a["kop"] = std::move(kop);
    a["regels"] = tabel_json(*regels);
    a["betalingen"] = tabel_json(*betalingen);
    a["btw"] = std::move(btw);
    a["berekend"] = Json{{"excl", t.excl}, {"incl", t.incl}, {"aantal", t.aantal}};
    a["controle"] = std::move(controle);
    a["termijn"] = std::move(termijn);
    a["historie"] = std::move(historie);
    a["voorschot"] = voorschot_gegevens(db, handle);
    return a;
}

namespace {

// Whether the document prints its unit prices including VAT, for the window to show them so.
bool prijzen_incl(Db& db, std::int64_t handle, const Json& kop) {
    const auto waar = [&kop](const char* n) {
        const Json* v = kop.contains(n) ? &kop[n] : nullptr;
        return v && ((v->is_number() && v->get<double>() != 0) || (v->is_boolean() && v->get<bool>()));
    };
    const bool verlegd = waar("IsBtwVerlegd"), vrijgesteld = waar("IsVrijgesteld");
    return prijzen_incl_gedrukt(documentopties_lezen(db, handle), waar("IsShowCardLinesInclBTW") && !verlegd && !vrijgesteld,
                                verlegd, vrijgesteld);
}

}  // namespace

Uitkomst<Json> factuur_openen(Db& db, const Diensten& diensten, std::int64_t handle, bool bewerken) {
    auto a = factuur_laden(db, diensten, handle);
    if (!a) return fout(a.error());
    (*a)["versie"] = document_versie(*a);
    if (diensten.factuur && diensten.factuur->adres) (*a)["adres"] = diensten.factuur->adres(db, (*a)["kop"]);
    (*a)["prijzenIncl"] = prijzen_incl(db, handle, (*a)["kop"]);
    auto sessie = onaf_document_sessie(db, handle);
    if (!sessie) return fout(sessie.error());
    if (*sessie) {
        (*a)["kop"]["StatusText"] = "In de maak";
        (*a)["kop"]["CardStatus"] = -1;
    }
    if (bewerken) {
        auto w = document_wijzigbaar_controleren(db, handle);
        (*a)["nietBewerkbaar"] = w ? Json(nullptr) : Json(w.error());
        (*a)["btwKeuzes"] = naar_json(btw_tarieven_document(db, handle));
        // The editor moves the due date with the date by the customer's term.
        auto t = db.prepare("SELECT IFNULL(k.BetalingsTermijn, 0) FROM cards c JOIN klanten k ON k.KlantID = c.KlantID "
                            "WHERE c.CardsHandle = ?1");
        if (!t) return fout(t.error());
        t->bind(1, handle);
        auto r = t->stap();
        if (!r) return fout(r.error());
        (*a)["betalingstermijn"] = *r ? t->geheel(0) : 0;
    }
    return a;
}

Uitkomst<Json> bedrijven(Db& db) {
    auto s = db.prepare("SELECT CompanyID, IFNULL(CompanyName, '') FROM company ORDER BY CompanyID");
    if (!s) return fout(s.error());
    Json uit = Json::array();
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        uit.push_back(Json{{"id", s->geheel(0)}, {"naam", s->tekst(1)}});
    }
    return uit;
}

// ---- lists ----------------------------------------------------------------------------------

namespace {

#define VZ_ITEMS                                                                                          \
    "(SELECT COUNT(*) FROM cardlines l INDEXED BY cardlines_btw WHERE l.CardsHandle = c.CardsHandle AND "      \
    "l.CardLineType = 0 AND l.IsTextRegel = 0) AS AantalItems"
#define VZ_VANDAAG "julianday(date('now', 'localtime'))"

// The Peppol module stands above this one: it hands in its columns at start-up.

constexpr std::string_view FACTUREN_SQL =
    "SELECT c.MasterID, " VZ_NUMMER("c") " AS FullCardID, c.CardID, CASE WHEN " VZ_CREDIT
    " THEN 'Creditfactuur' ELSE t.CardTypeText END AS CardTypeText, CASE WHEN m.CardsHandle IS NOT NULL THEN 'In de "
    "maak' ELSE IFNULL(st.StatusText, '') END AS StatusText, " VZ_CREDIT " AS IsCredit, c.IsVoorschotNota, "
    "c.IsEindNota, " VZ_DAG("c.CardDatum") " AS CardDatum, " VZ_DAG("c.VervalDatum") " AS VervalDatum, "
    "c.KenmerkOpdrachtgever, " VZ_ITEMS ", c.TotaalBedragExclBTW, c.TotaalBedragInclBTW, c.TotaalBtwBedrag, "
    "s.IsVoldaan AS IsBedragReedsVoldaan, s.Openstaand AS OpenstaandBedrag, CASE WHEN c.CardType = 0 AND "
    "s.IsVoldaan = 0 AND c.CardStatus <> 4 THEN MAX(0, CAST(" VZ_VANDAAG " - julianday(c.CardDatum) AS INTEGER)) "
    "ELSE 0 END AS DagenOud, c.UitvoerNaar, c.VerkoperNaam, c.Valuta, IFNULL(y.CompanyName, '') AS CompanyName, "
    "IFNULL(i.IntervalText, '') AS IntervalText, c.KlantID, c.CardType, c.CardsHandle, CASE WHEN m.CardsHandle IS "
    "NOT NULL THEN -1 ELSE s.Status END AS CardStatus, c.CompanyID, {peppol} FROM {stand} s CROSS JOIN cards c ON "
    "c.CardsHandle = s.CardsHandle JOIN cardtypes t ON t.CardType = c.CardType LEFT JOIN cardstatus st ON "
    "st.CardStatus = s.Status LEFT JOIN cardplanninginterval i ON i.IngeplandInterval = c.IngeplandInterval LEFT "
    "JOIN company y ON y.CompanyID = c.CompanyID LEFT JOIN cardsindemaak m ON m.CardsHandle = c.CardsHandle WHERE "
    "s.KlantID = ?1 AND s.KlantID >= 1 AND NOT (c.CardType = 0 AND c.CardStatus = 5) ORDER BY 2 DESC";

#define VZ_KLANT "CASE WHEN IFNULL(k.Bedrijfsnaam, '') = '' THEN k.VolledigeNaam ELSE k.Bedrijfsnaam END AS Klant"
// The numbers of the documents of one kind made from a quote or order that are not being made
// now, in the order they were made: a look-up of the source in the index cards_offerte, which
// walks them by CardsHandle. Named, so that no file's statistics turn it into a walk of all
// documents for every row of the list; gathered for all sources at once, the planner may as
// well read that whole gathering once per row.
#define VZ_AFGELEID(soort)                                                                                   \
    "(SELECT group_concat(" VZ_NUMMER("d") ", ', ') FROM cards d INDEXED BY cards_offerte WHERE "               \
    "d.CardsHandleToOfferte = c.CardsHandle AND d.CardType = " soort " AND NOT EXISTS (SELECT 1 FROM cardsindemaak " \
    "dm WHERE dm.CardsHandle = d.CardsHandle))"

// The lists of one kind other than invoices say "CardType <> 0" beside their kind: that is
// what lets SQLite use the index of those kinds by date (cards_soort_datum). The kind's name is
// the same on every row: read once, not searched for in cardtypes (a table without a key) per
// row. The instalments are counted only where a document has any.
constexpr std::string_view OFFERTES_SQL =
    "SELECT c.CardsHandle, c.MasterID, " VZ_NUMMER("c") " AS FullCardID, c.CardID, c.CardType, (SELECT "
    "t.CardTypeText FROM cardtypes t WHERE t.CardType = ?1) AS CardTypeText, CASE WHEN m.CardsHandle IS NOT NULL "
    "THEN 'In de maak' ELSE IFNULL(st.StatusText, '') END AS StatusText, CASE WHEN m.CardsHandle IS NOT NULL THEN -1 "
    "ELSE c.CardStatus END AS CardStatus, c.KlantID, " VZ_KLANT ", " VZ_DAG("c.CardDatum") " AS CardDatum, "
    VZ_DAG("c.VervalDatum") " AS VervalDatum, CASE WHEN m.CardsHandle IS NULL AND c.CardStatus = 2 AND "
    "c.VervalDatum >= '1900' AND date(c.VervalDatum) < date('now', 'localtime') THEN 1 ELSE 0 END AS IsVerlopen, "
    "c.KenmerkOpdrachtgever, " VZ_ITEMS ", c.TotaalBedragExclBTW, c.TotaalBtwBedrag, c.TotaalBedragInclBTW, "
    "IFNULL(" VZ_AFGELEID("0") ", '') AS Factuur, IFNULL(" VZ_AFGELEID("4") ", '') AS OrderNr, IFNULL("
    VZ_NUMMER("q") ", '') AS OfferteNr, CASE WHEN EXISTS (SELECT 1 FROM termijnen te INDEXED BY "
    "sqlite_autoindex_termijnen_2 WHERE te.CardsHandle = c.CardsHandle) THEN IFNULL((SELECT SUM(f.CardsHandle IS "
    "NOT NULL AND f.CardStatus <> 4 AND NOT EXISTS (SELECT 1 FROM cardsindemaak fm WHERE fm.CardsHandle = f.CardsHandle)) || '/' || COUNT(*) FROM termijnen "
    "tj INDEXED BY sqlite_autoindex_termijnen_2 LEFT JOIN cards f NOT INDEXED ON f.CardsHandle = tj.FactuurCardsHandle "
    "WHERE tj.CardsHandle = c.CardsHandle HAVING COUNT(*) > 0), '') ELSE '' END AS Termijnen, "
    "c.UitvoerNaar, c.VerkoperNaam, c.Valuta, c.CompanyID, IFNULL(y.CompanyName, '') AS CompanyName FROM cards c "
    "INDEXED BY cards_soort_datum CROSS JOIN klanten k ON k.KlantID = c.KlantID LEFT JOIN cardstatus st ON "
    "st.CardStatus = c.CardStatus LEFT JOIN "
    "company y ON y.CompanyID = c.CompanyID LEFT JOIN cardsindemaak m ON m.CardsHandle = c.CardsHandle LEFT JOIN "
    "cards q ON q.CardsHandle = c.CardsHandleToOfferte AND q.CardType = 1 WHERE c.CardType = ?1 AND "
    "c.CardType <> 0 AND c.KlantID >= 1 ORDER BY c.CardDatum DESC, c.CardID DESC, c.CardsHandle";

// The figures of the whole list above that its footer and counter show: the same documents
// (those of a known customer).
constexpr std::string_view OFFERTES_TOTALEN_SQL =
    "SELECT COUNT(*), TOTAL(c.TotaalBedragExclBTW), TOTAL(c.TotaalBtwBedrag), TOTAL(c.TotaalBedragInclBTW) FROM "
    "cards c JOIN klanten k ON k.KlantID = c.KlantID WHERE c.CardType = ?1 AND c.CardType <> 0 AND c.KlantID >= 1";

// The drafts' own fields, in date order. What depends on the documents made from a draft (the
// list of them and whether the draft counts as converted) is gathered beforehand in one walk
// (CONCEPTEN_OMGEZET_SQL, CONCEPTEN_OMGEZET_REEKS_SQL) and written in by concepten_lijst: a
// look-up of its own per draft costs more than the rest of the row. `items` the count of a
// draft's items: looked up per draft, or a stand-in where the counts are gathered too
// (CONCEPTEN_REGELS_SQL). The fields that SQL would work out per row from the draft's own
// columns or from a few small tables (the status's text, the company's name, whether the draft
// is being made, its day numbers, its VAT amount, its number where it has no full one and its
// customer's name, each customer looked up once, which leaves out a draft whose customer is not
// in the file) are worked out by concepten_lijst from those columns and tables, read once, as
// SQL gives them: the statement names them with stand-ins (CONCEPT_LOS_SQL gives them for a
// draft whose column holds what only SQL can tell).
#define VZ_CONCEPTEN(items)                                                                                   \
    VZ_CONCEPTEN_VAN(items, "INDEXED BY cards_soort_datum", "c.CardType = 3 AND c.CardType <> 0 AND c.KlantID >= 1 " \
                     "ORDER BY c.CardDatum DESC, c.CardID DESC")
#define VZ_CONCEPTEN_VAN(items, bron, waar)                                                                   \
    "SELECT c.CardsHandle, c.MasterID, c.FullCardID AS FullCardID, c.CardID, 3 AS CardType, NULL AS "              \
    "StatusText, c.CardStatus AS CardStatus, c.KlantID, NULL AS Klant, c.CardDatum AS CardDatum, NULL AS DagenOud, " \
    "c.KenmerkOpdrachtgever, c.OrderNummer, " items ", c.TotaalBedragExclBTW, NULL AS TotaalBtwBedrag, "             \
    "c.TotaalBedragInclBTW, '' AS Omgezet, NULL AS IsOmgezet, c.GewijzigdOp AS GewijzigdOp, c.GewijzigdDoor, "      \
    "c.VerkoperNaam, c.Valuta, c.CompanyID, NULL AS CompanyName FROM cards c " bron " WHERE " waar
constexpr std::string_view CONCEPTEN_SQL = VZ_CONCEPTEN(VZ_ITEMS);
// The same drafts where they lie close together (?1 to ?2 their run, as below), the run of the
// table read in handle order: passing over the few other documents in it costs less than a
// look-up of every draft from the index. concepten_lijst puts them in the list's order, which
// the walk of their handles gave.
constexpr std::string_view CONCEPTEN_REEKS_SQL = VZ_CONCEPTEN_VAN(
    "0 AS AantalItems", "NOT INDEXED", "c.CardsHandle BETWEEN ?1 AND ?2 AND c.CardType = 3 AND c.KlantID >= 1");
#undef VZ_CONCEPTEN_VAN
#undef VZ_CONCEPTEN
constexpr int CONCEPT_HANDLE = 0, CONCEPT_NUMMER = 2, CONCEPT_KAARTNUMMER = 3, CONCEPT_STATUSTEKST = 5,
              CONCEPT_STATUS = 6, CONCEPT_KLANTID = 7, CONCEPT_KLANT = 8, CONCEPT_DATUM = 9, CONCEPT_DAGEN = 10,
              CONCEPT_ITEMS = 13, CONCEPT_EXCL = 14, CONCEPT_BTW = 15, CONCEPT_INCL = 16, CONCEPT_OMGEZET = 17,
              CONCEPT_IS_OMGEZET = 18, CONCEPT_GEWIJZIGD = 19, CONCEPT_BEDRIJF = 23, CONCEPT_BEDRIJFSNAAM = 24;

// One draft's fields that SQL works out from a status, a company, amounts or a number that are no
// plain numbers: the status's text, whether the status counts as converted, the VAT amount, the
// company's name and the draft's number, as the list's joins and the stored column give them.
constexpr std::string_view CONCEPT_LOS_SQL =
    "SELECT IFNULL(st.StatusText, ''), CASE WHEN c.CardStatus IN (2, 14) THEN 1 END, c.TotaalBtwBedrag, "
    "IFNULL(y.CompanyName, ''), " VZ_NUMMER("c") " FROM cards c LEFT JOIN cardstatus st ON st.CardStatus = c.CardStatus LEFT JOIN "
    "company y ON y.CompanyID = c.CompanyID WHERE c.CardsHandle = ?1";
// The statuses' texts and the companies' names by their keys, the documents being made, and today
// as the list counts the days from it.
constexpr std::string_view CONCEPT_STATUSSEN_SQL =
    "SELECT CardStatus, IFNULL(StatusText, '') FROM cardstatus ORDER BY CardStatus";
constexpr std::string_view CONCEPT_BEDRIJVEN_SQL =
    "SELECT CompanyID, IFNULL(CompanyName, '') FROM company ORDER BY CompanyID";
constexpr std::string_view CONCEPT_IN_DE_MAAK_SQL = "SELECT CardsHandle FROM cardsindemaak ORDER BY CardsHandle";
constexpr std::string_view CONCEPT_VANDAAG_SQL = "SELECT " VZ_VANDAAG;
// A customer's name as the list shows it.
constexpr std::string_view CONCEPT_KLANT_SQL = "SELECT " VZ_KLANT " FROM klanten k WHERE k.KlantID = ?1";

// Every draft's documents made from it that are not being made now, per draft in the order they
// were made, each as kind:handle:number: the drafts' index read alone, a look-up in cards_offerte
// for each, the documents found (few) sorted. Drafts the list leaves out do no harm here.
constexpr std::string_view CONCEPTEN_OMGEZET_SQL =
    "SELECT c.CardsHandle, d.CardType || ':' || d.CardsHandle || ':' || " VZ_NUMMER("d") " FROM cards c INDEXED BY "
    "cards_soort_datum CROSS JOIN cards d INDEXED BY cards_offerte ON d.CardsHandleToOfferte = c.CardsHandle WHERE "
    "c.CardType = 3 AND c.CardType <> 0 AND d.CardsHandle <> c.CardsHandle AND NOT EXISTS (SELECT 1 FROM "
    "cardsindemaak dm WHERE dm.CardsHandle = d.CardsHandle) ORDER BY c.CardsHandle, d.CardDatum, d.CardsHandle";
// The same where the drafts lie close together (?1 to ?2 their run, as below): the documents
// made from any document of the run, from the index cards_offerte alone, each source looked up
// to keep the drafts. Documents are made from few sources, so this reads far less than a
// look-up for every draft.
constexpr std::string_view CONCEPTEN_OMGEZET_REEKS_SQL =
    "SELECT c.CardsHandle, d.CardType || ':' || d.CardsHandle || ':' || " VZ_NUMMER("d") " FROM cards d INDEXED BY "
    "cards_offerte CROSS JOIN cards c ON c.CardsHandle = d.CardsHandleToOfferte WHERE d.CardsHandleToOfferte BETWEEN "
    "?1 AND ?2 AND c.CardType = 3 AND d.CardsHandle <> c.CardsHandle AND NOT EXISTS (SELECT 1 FROM cardsindemaak dm "
    "WHERE dm.CardsHandle = d.CardsHandle) ORDER BY c.CardsHandle, d.CardDatum, d.CardsHandle";

// The drafts' handles, from their index alone, in the list's order; and the item lines of a run of handles (?1 to
// ?2) in handle order. Drafts are numbered among all documents as they are made, but mostly
// follow one another: where their run is at most twice as long as their number, one walk of
// the lines' index over it, passing over the few lines of other documents, costs less than
// a look-up for every draft.
constexpr std::string_view CONCEPTEN_HANDLES_SQL =
    "SELECT c.CardsHandle FROM cards c INDEXED BY cards_soort_datum WHERE c.CardType = 3 AND c.CardType <> 0 ORDER BY "
    "c.CardDatum DESC, c.CardID DESC";
constexpr std::string_view CONCEPTEN_REGELS_SQL =
    "SELECT l.CardsHandle FROM cardlines l INDEXED BY cardlines_btw WHERE l.CardsHandle BETWEEN ?1 AND ?2 AND "
    "l.CardLineType = 0 AND l.IsTextRegel = 0";

#undef VZ_CREDIT
#undef VZ_NUMMER
#undef VZ_DAG
#undef VZ_ITEMS
#undef VZ_VANDAAG
#undef VZ_KLANT
#undef VZ_AFGELEID

Uitkomst<std::string> facturen_sql(Db& db, const Diensten& diensten) {
    std::string s(FACTUREN_SQL);
    // The invoice state of the customer's documents alone, found by the customer's index and
    // summed from the payments' own index whatever the file's statistics say.
    s.replace(s.find("{stand}"), 7,
              factuurstand_bron(db, "c.KlantID = ?1", "cards c INDEXED BY cards_klant").value_or("factuurstand"));
    Uitkomst<std::string> peppol = diensten.factuur && diensten.factuur->peppol_kolommen
                                       ? diensten.factuur->peppol_kolommen(db)
                                       : "'' AS PeppolMap, '' AS PeppolReden";
    if (!peppol) return fout(peppol.error());
    s.replace(s.find("{peppol}"), 8, *peppol);
    return s;
}

}  // namespace

Uitkomst<Json> facturen_lijst(Db& db, const Diensten& diensten, std::int64_t klant) {
    const auto sql = facturen_sql(db, diensten);
    if (!sql) return fout(sql.error());
    auto t = tabel_opvragen_id(db, *sql, klant);
    if (!t) return fout(t.error());
    return tabel_naar_waarde(*t);
}

Uitkomst<Json> offertes_lijst(Db& db, std::int32_t soort) { return tabel_geschreven_getal(db, OFFERTES_SQL, soort); }

Uitkomst<Json> offertes_eerste(Db& db, std::int32_t soort, std::int64_t eerste, bool totalen) {
    // The list's own statement up to its first documents: its order is that of the index it
    // walks, so the walk stops there, whatever the size of the file.
    static const std::string sql = std::string(OFFERTES_SQL) + " LIMIT ?2";
    auto t = tabel_opvragen_params(db, sql, {Json(soort), Json(std::max<std::int64_t>(eerste, 0))});
    if (!t) return fout(t.error());
    auto uit = tabel_naar_waarde(*t);
    if (!uit || !totalen) return uit;
    // Reading every document's amounts takes a large file's time: only when asked.
    auto tot = tabel_opvragen_getal(db, OFFERTES_TOTALEN_SQL, soort);
    if (!tot) return fout(tot.error());
    const Json& r = tot->rows.at(0);
    (*uit)["aantal"] = r.at(0);
    (*uit)["sommen"] = {{"TotaalBedragExclBTW", r.at(1)}, {"TotaalBtwBedrag", r.at(2)}, {"TotaalBedragInclBTW", r.at(3)}};
    return uit;
}

namespace {

// The item counts by handle from the first draft's on, when the drafts lie close enough
// together: the lines of the other documents in their run are counted too, and never asked.
struct ConceptItems {
    std::vector<std::int64_t> items;
    std::vector<std::uint32_t> plaats;  // by handle likewise: the draft's place in the list, or GEEN_PLAATS
    std::int64_t eerste = 0;
    std::size_t aantal = 0;  // drafts
    bool geteld = false;
};
constexpr std::uint32_t GEEN_PLAATS = UINT32_MAX;

Uitkomst<void> concept_items_tellen(Db& db, ConceptItems& t) {
    std::int64_t laagste = INT64_MAX, hoogste = INT64_MIN;
    std::vector<std::int64_t> handles;
    auto h = db.prepare(CONCEPTEN_HANDLES_SQL);
    if (!h) return fout(h.error());
    auto r = rijen_lezen(*h, [&](const Stmt& rij) {
        const std::int64_t handle = rij.geheel(0);
        laagste = std::min(laagste, handle);
        hoogste = std::max(hoogste, handle);
        handles.push_back(handle);
    });
    if (!r) return fout(r.error());
    const auto aantal = static_cast<std::int64_t>(handles.size());
    t.aantal = handles.size();
    t.geteld = aantal > 0 && hoogste - laagste < 2 * aantal && aantal < GEEN_PLAATS;
    if (!t.geteld) return gelukt();
    t.eerste = laagste;
    t.items.assign(static_cast<std::size_t>(hoogste - laagste + 1), 0);
    t.plaats.assign(t.items.size(), GEEN_PLAATS);
    for (std::size_t i = 0; i < handles.size(); ++i)
        t.plaats[static_cast<std::size_t>(handles[i] - laagste)] = static_cast<std::uint32_t>(i);
    auto l = db.prepare(CONCEPTEN_REGELS_SQL);
    if (!l) return fout(l.error());
    l->bind(1, laagste).bind(2, hoogste);
    return rijen_lezen(*l, [&](const Stmt& rij) { ++t.items[static_cast<std::size_t>(rij.geheel(0) - t.eerste)]; });
}

// The documents made from each draft, by handle.
Uitkomst<void> concepten_omgezet_lezen(Db& db, const ConceptItems& t, VoorafGeschreven& omgezet) {
    auto s = db.prepare(t.geteld ? CONCEPTEN_OMGEZET_REEKS_SQL : CONCEPTEN_OMGEZET_SQL);
    if (!s) return fout(s.error());
    if (t.geteld) s->bind(1, t.eerste).bind(2, t.eerste + static_cast<std::int64_t>(t.items.size()) - 1);
    std::optional<std::int64_t> huidig;
    std::string lijst;
    // Joined as group_concat joins them, the whole text read as one field is.
    const auto afsluiten = [&] {
        if (!huidig) return;
        omgezet.rij(*huidig);
        tekstveld_schrijven(omgezet.schrijver(), lijst);
        omgezet.veld();
    };
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        const std::int64_t h = s->geheel(0);
        if (huidig != h) {
            afsluiten();
            huidig = h;
            lijst.clear();
        } else {
            lijst += '|';
        }
        lijst += s->tekst_zicht(1);
    }
    afsluiten();
    omgezet.klaar(1);
    return gelukt();
}

// The small tables, each field written as the list's join would give it, the drafts being
// made (ascending) and today's day number.
struct ConceptKlein {
    VoorafGeschreven statussen, bedrijven;
    std::vector<std::int64_t> in_de_maak;
    double vandaag = 0;
};

Uitkomst<void> concept_klein_lezen(Db& db, ConceptKlein& k) {
    for (auto [sql, tabel] :
         {std::pair{CONCEPT_STATUSSEN_SQL, &k.statussen}, std::pair{CONCEPT_BEDRIJVEN_SQL, &k.bedrijven}}) {
        auto s = db.prepare(sql);
        if (!s) return fout(s.error());
        auto r = rijen_lezen(*s, [&](const Stmt& rij) {
            tabel->rij(rij.geheel(0));
            kolom_schrijven(tabel->schrijver(), rij, 1);
            tabel->veld();
        });
        if (!r) return fout(r.error());
        tabel->klaar(1);
    }
    auto s = db.prepare(CONCEPT_IN_DE_MAAK_SQL);
    if (!s) return fout(s.error());
    auto r = rijen_lezen(*s, [&](const Stmt& rij) { k.in_de_maak.push_back(rij.geheel(0)); });
    if (!r) return fout(r.error());
    auto v = db.prepare(CONCEPT_VANDAAG_SQL);
    if (!v) return fout(v.error());
    return rijen_lezen(*v, [&](const Stmt& rij) { k.vandaag = rij.getal(0); });
}

// The rows of the drafts' statement as concepten_lijst writes them: those it leaves out (a
// draft whose customer is not in the file) and, for a run read in handle order, the row at each
// place of the list, found by the places its handles walk gave (ConceptItems).
struct ConceptRijen {
    const ConceptItems* reeks = nullptr;
    std::vector<char> weg;               // per row begun: left out
    std::vector<std::uint32_t> op_plek;  // per place: its row + 1, 0 for none
    std::vector<std::uint32_t> elders;   // rows of no place (a draft made in between)

    // At a row's first field written here.
    void begin(std::int64_t handle) {
        const auto rij = static_cast<std::uint32_t>(weg.size());
        weg.push_back(0);
        if (!reeks) return;
        const std::int64_t i = handle - reeks->eerste;
        const std::uint32_t p = i >= 0 && i < static_cast<std::int64_t>(reeks->plaats.size())
                                    ? reeks->plaats[static_cast<std::size_t>(i)]
                                    : GEEN_PLAATS;
        if (p == GEEN_PLAATS) elders.push_back(rij);
        else op_plek[p] = rij + 1;
    }
    std::vector<std::size_t> volgorde(std::size_t rijen) const {
        std::vector<std::size_t> uit;
        if (rijen != weg.size()) return uit;
        uit.reserve(rijen);
        if (!reeks) {
            for (std::size_t i = 0; i < rijen; ++i)
                if (!weg[i]) uit.push_back(i);
            return uit;
        }
        for (const std::uint32_t r : op_plek)
            if (r != 0 && !weg[r - 1]) uit.push_back(r - 1);
        for (const std::uint32_t r : elders)
            if (!weg[r]) uit.push_back(r);
        return uit;
    }
};

// The customers' names as the list writes them, each customer looked up once (CONCEPT_KLANT_SQL);
// none for a customer not in the file. A failed look-up is kept for the list to fail with.
struct ConceptKlanten {
    std::optional<Stmt> vraag;
    std::unordered_map<std::int64_t, std::optional<std::string>> namen;
    std::optional<std::string> los;  // of a key that is no integer, not kept
    std::optional<Fout> mislukt;

    const std::optional<std::string>& naam(sqlite3_value* id) {
        const bool geheel = sqlite3_value_type(id) == SQLITE_INTEGER;
        if (geheel)
            if (auto it = namen.find(sqlite3_value_int64(id)); it != namen.end()) return it->second;
        std::optional<std::string> n;
        vraag->opnieuw();
        sqlite3_bind_value(vraag->ruw(), 1, id);
        if (auto r = vraag->stap(); !r) {
            mislukt = r.error();
        } else if (*r) {
            JsonSchrijver w;
            kolom_schrijven(w, *vraag, 0);
            const Json tekst = w.klaar();
            n = std::string(geschreven_zicht(*geschreven_json(tekst)));
        }
        if (geheel) return namen.emplace(sqlite3_value_int64(id), std::move(n)).first->second;
        los = std::move(n);
        return los;
    }
};

// CONCEPT_LOS_SQL for a draft whose fields need it, read once for it.
struct ConceptLos {
    Db& db;
    std::optional<Stmt> s;
    std::optional<std::int64_t> gelezen;  // the draft it was read for

    // Null where it cannot be read (the row went in between).
    const Stmt* lezen(std::int64_t handle) {
        if (gelezen != handle) {
            if (!s) {
                auto p = db.prepare(CONCEPT_LOS_SQL);
                if (!p) return nullptr;
                s.emplace(std::move(*p));
            }
            gelezen.reset();
            s->opnieuw();
            s->bind(1, handle);
            auto r = s->stap();
            if (!r || !*r) return nullptr;
            gelezen = handle;
        }
        return &*s;
    }
    // A field of it; null where it cannot be read.
    void schrijven(std::int64_t handle, int kolom, JsonSchrijver& w) {
        if (const Stmt* l = lezen(handle)) kolom_schrijven(w, *l, kolom);
        else w.ruw("null");
    }
};

// A column's value fetched already, written as kolom_schrijven writes it.
void waarde_schrijven(JsonSchrijver& w, const Stmt& s, int kolom, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return w.geheel(sqlite3_value_int64(v));
        case SQLITE_FLOAT: return w.getal(sqlite3_value_double(v));
        case SQLITE_NULL: return w.ruw("null");
        default: return kolom_schrijven(w, s, kolom);
    }
}

// The drafts' rows written: where they lie close together, their run read in handle order and put
// in the list's order; else in the date index's order.
Uitkomst<Json> concepten_schrijven(Db& db, const ConceptItems& t, std::span<const int> eigen,
                                   const Veldschrijver& schrijf, ConceptRijen& rijen, const ConceptKlanten& klanten) {
    const Rijvolgorde volgorde = [&](std::size_t n) { return rijen.volgorde(n); };
    rijen = ConceptRijen{};
    auto uit = [&] {
        if (!t.geteld) return tabel_geschreven_eigen(db, CONCEPTEN_SQL, 0, [](Stmt&) {}, eigen, schrijf, volgorde);
        rijen.reeks = &t;
        rijen.op_plek.assign(t.aantal, 0);
        return tabel_geschreven_eigen(
            db, CONCEPTEN_REEKS_SQL, 2,
            [&](Stmt& s) { s.bind(1, t.eerste).bind(2, t.eerste + static_cast<std::int64_t>(t.items.size()) - 1); },
            eigen, schrijf, volgorde);
    }();
    if (uit && klanten.mislukt) return fout(*klanten.mislukt);
    return uit;
}

}  // namespace

Uitkomst<Json> concepten_lijst(Db& db) {
    // Every statement in one snapshot of the file, so a document made in between is in all of
    // them or in none.
    Leesmoment moment(db);
    ConceptItems tel;
    if (auto r = concept_items_tellen(db, tel); !r) return fout(r.error());
    VoorafGeschreven omgezet;
    if (auto r = concepten_omgezet_lezen(db, tel, omgezet); !r) return fout(r.error());
    ConceptKlein klein;
    if (auto r = concept_klein_lezen(db, klein); !r) return fout(r.error());
    ConceptKlanten klanten;
    if (auto k = db.prepare(CONCEPT_KLANT_SQL); !k) return fout(k.error());
    else klanten.vraag.emplace(std::move(*k));
    ConceptRijen rijen;
    const std::vector<std::int64_t>& items = tel.items;
    const std::int64_t eerste = tel.eerste;
    const bool geteld = tel.geteld;
    const std::vector<std::int64_t>& in_de_maak = klein.in_de_maak;
    const double vandaag = klein.vandaag;
    const VoorafGeschreven& statussen = klein.statussen;
    const VoorafGeschreven& bedrijven = klein.bedrijven;

    // What a row's fields share, found at its first field written here.
    struct Rij {
        std::int64_t handle = 0;
        bool in_de_maak = false;
        int status_soort = SQLITE_NULL;
        std::int64_t status = 0;
        std::optional<double> datum;  // julianday(CardDatum)
        // Columns that a field of their own and one worked out from them both read.
        sqlite3_value *klant = nullptr, *excl = nullptr, *incl = nullptr, *bedrijf = nullptr;
    } rij;
    // A column's value read once (each of the statement's own accessors looks it up again).
    const auto waarde = [](const Stmt& s, int kolom) { return sqlite3_column_value(s.ruw(), kolom); };
    ConceptLos los{db, std::nullopt, std::nullopt};
    const auto los_lezen = [&] { return los.lezen(rij.handle); };
    const auto los_schrijven = [&](int kolom, JsonSchrijver& w) { los.schrijven(rij.handle, kolom, w); };

    static constexpr int EIGEN[] = {CONCEPT_NUMMER,     CONCEPT_STATUSTEKST, CONCEPT_STATUS,    CONCEPT_KLANTID,
                                    CONCEPT_KLANT,      CONCEPT_DATUM,       CONCEPT_DAGEN,     CONCEPT_ITEMS,
                                    CONCEPT_EXCL,       CONCEPT_BTW,         CONCEPT_INCL,      CONCEPT_OMGEZET,
                                    CONCEPT_IS_OMGEZET, CONCEPT_GEWIJZIGD,   CONCEPT_BEDRIJF,   CONCEPT_BEDRIJFSNAAM};
    const Veldschrijver schrijf = [&](const Stmt& s, int kolom, JsonSchrijver& w) {
        switch (kolom) {
            case CONCEPT_NUMMER: {
                rij = Rij{};
                rij.handle = sqlite3_value_int64(waarde(s, CONCEPT_HANDLE));
                rijen.begin(rij.handle);
                // The full number, else the number alone as text.
                sqlite3_value* n = waarde(s, CONCEPT_NUMMER);
                if (sqlite3_value_type(n) != SQLITE_TEXT || sqlite3_value_bytes(n) != 0)
                    return kolom_schrijven(w, s, kolom);
                sqlite3_value* id = waarde(s, CONCEPT_KAARTNUMMER);
                if (sqlite3_value_type(id) != SQLITE_INTEGER) return los_schrijven(4, w);
                w.ruw('"');
                w.geheel(sqlite3_value_int64(id));
                return w.ruw('"');
            }
            case CONCEPT_STATUSTEKST: {
                rij.in_de_maak = std::ranges::binary_search(in_de_maak, rij.handle);
                sqlite3_value* st = waarde(s, CONCEPT_STATUS);
                rij.status_soort = sqlite3_value_type(st);
                if (rij.status_soort == SQLITE_INTEGER) rij.status = sqlite3_value_int64(st);
                if (rij.in_de_maak) return w.tekst_utf8("In de maak");
                if (rij.status_soort != SQLITE_INTEGER && rij.status_soort != SQLITE_NULL) return los_schrijven(0, w);
                const auto t = rij.status_soort == SQLITE_NULL ? std::nullopt : statussen.van(rij.status, 0);
                return t ? w.ruw(*t) : w.ruw("\"\"");
            }
            case CONCEPT_STATUS:
                if (rij.in_de_maak) return w.ruw("-1");
                return rij.status_soort == SQLITE_INTEGER ? w.geheel(rij.status) : kolom_schrijven(w, s, kolom);
            case CONCEPT_KLANTID: return waarde_schrijven(w, s, kolom, rij.klant = waarde(s, kolom));
            case CONCEPT_EXCL:
                rij.incl = waarde(s, CONCEPT_INCL);
                return waarde_schrijven(w, s, kolom, rij.excl = waarde(s, kolom));
            case CONCEPT_INCL: return waarde_schrijven(w, s, kolom, rij.incl);
            case CONCEPT_BEDRIJF: return waarde_schrijven(w, s, kolom, rij.bedrijf = waarde(s, kolom));
            case CONCEPT_KLANT: {
                const auto& naam = klanten.naam(rij.klant);
                if (!naam) rijen.weg.back() = 1;
                return naam ? w.ruw(*naam) : w.ruw("null");
            }
            case CONCEPT_DATUM:
                rij.datum = juliaanse_dag_lezen(db, s, CONCEPT_DATUM);
                return rij.datum ? w.getal(*rij.datum - 2415018.5) : w.ruw("null");
            case CONCEPT_DAGEN: {
                if (!rij.datum) return w.ruw("null");
                // CAST AS INTEGER: towards zero, held at the ends of the range.
                const double d = vandaag - *rij.datum;
                return w.geheel(d <= -9223372036854775808.0 ? INT64_MIN
                                : d >= 9223372036854775807.0 ? INT64_MAX
                                                             : static_cast<std::int64_t>(d));
            }
            case CONCEPT_ITEMS: {
                if (!geteld) return kolom_schrijven(w, s, kolom);
                const std::int64_t i = rij.handle - eerste;
                return w.geheel(i >= 0 && i < static_cast<std::int64_t>(items.size()) ? items[static_cast<std::size_t>(i)] : 0);
            }
            case CONCEPT_BTW: {
                // The stored column: round(incl - excl, 2), both read as reals.
                sqlite3_value *excl = rij.excl, *incl = rij.incl;
                if (sqlite3_value_type(excl) == SQLITE_FLOAT && sqlite3_value_type(incl) == SQLITE_FLOAT) {
                    const double r = sqlite3_value_double(incl) - sqlite3_value_double(excl);
                    if (std::isfinite(r)) return w.getal(centen_afronden_als_sql(r));
                }
                return los_schrijven(2, w);
            }
            case CONCEPT_GEWIJZIGD: {
                const auto d = juliaanse_dag_lezen(db, s, CONCEPT_GEWIJZIGD);
                return d ? w.getal(*d - 2415018.5) : w.ruw("null");
            }
            case CONCEPT_BEDRIJFSNAAM: {
                sqlite3_value* b = rij.bedrijf;
                const int soort = sqlite3_value_type(b);
                if (soort != SQLITE_INTEGER && soort != SQLITE_NULL) return los_schrijven(3, w);
                const auto t = soort == SQLITE_NULL ? std::nullopt : bedrijven.van(sqlite3_value_int64(b), 0);
                return t ? w.ruw(*t) : w.ruw("\"\"");
            }
            default: break;
        }
        const auto veld = omgezet.van(rij.handle, 0);
        if (kolom == CONCEPT_OMGEZET) {
            if (veld) w.ruw(*veld);
            else w.ruw("\"\"");
            return;
        }
        // Whether it counts as converted: not while being made; by its status; else by the
        // documents made from it.
        if (rij.in_de_maak) return w.ruw('0');
        if (rij.status_soort != SQLITE_INTEGER && rij.status_soort != SQLITE_NULL) {
            const Stmt* l = los_lezen();
            if (l && !l->is_null(1)) return w.ruw('1');
        } else if (rij.status_soort == SQLITE_INTEGER && (rij.status == 2 || rij.status == 14)) {
            return w.ruw('1');
        }
        w.ruw(veld ? '1' : '0');
    };
    return concepten_schrijven(db, tel, EIGEN, schrijf, rijen, klanten);
}

}  // namespace vz
