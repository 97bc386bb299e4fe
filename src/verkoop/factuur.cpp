#include "verkoop/factuur.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "db/db.h"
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

Uitkomst<Json> factuur_openen(Db& db, const Diensten& diensten, std::int64_t handle, bool bewerken) {
    auto a = factuur_laden(db, diensten, handle);
    if (!a) return fout(a.error());
    (*a)["versie"] = document_versie(*a);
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
// (CONCEPTEN_OMGEZET_SQL) and written in by concepten_lijst: a look-up of its own per draft costs
// more than the rest of the row. The stand-ins are those of a draft nothing was made from;
// IsOmgezet is NULL where only those documents can tell. `items` the count of a draft's items:
// looked up per draft, or a stand-in where the counts are gathered too (CONCEPTEN_REGELS_SQL).
#define VZ_CONCEPTEN(items)                                                                                   \
    "SELECT c.CardsHandle, c.MasterID, " VZ_NUMMER("c") " AS FullCardID, c.CardID, 3 AS CardType, CASE WHEN "       \
    "m.CardsHandle IS NOT NULL THEN 'In de maak' ELSE IFNULL(st.StatusText, '') END AS StatusText, CASE WHEN "     \
    "m.CardsHandle IS NOT NULL THEN -1 ELSE c.CardStatus END AS CardStatus, c.KlantID, " VZ_KLANT ", "              \
    VZ_DAG("c.CardDatum") " AS CardDatum, CAST(" VZ_VANDAAG " - julianday(c.CardDatum) AS INTEGER) AS DagenOud, "    \
    "c.KenmerkOpdrachtgever, c.OrderNummer, " items ", c.TotaalBedragExclBTW, c.TotaalBtwBedrag, "                  \
    "c.TotaalBedragInclBTW, '' AS Omgezet, CASE WHEN m.CardsHandle IS NOT NULL THEN 0 WHEN c.CardStatus IN (2, 14) " \
    "THEN 1 END AS IsOmgezet, "                                                                                      \
    VZ_DAG("c.GewijzigdOp") " AS GewijzigdOp, c.GewijzigdDoor, c.VerkoperNaam, c.Valuta, c.CompanyID, "             \
    "IFNULL(y.CompanyName, '') AS CompanyName FROM cards c INDEXED BY cards_soort_datum CROSS JOIN klanten k ON "  \
    "k.KlantID = c.KlantID LEFT JOIN "                                                                               \
    "cardstatus st ON st.CardStatus = c.CardStatus LEFT JOIN company y ON y.CompanyID = c.CompanyID LEFT JOIN "     \
    "cardsindemaak m ON m.CardsHandle = c.CardsHandle WHERE c.CardType = 3 AND c.CardType <> 0 AND c.KlantID >= 1 " \
    "ORDER BY c.CardDatum DESC, c.CardID DESC"
constexpr std::string_view CONCEPTEN_SQL = VZ_CONCEPTEN(VZ_ITEMS);
constexpr std::string_view CONCEPTEN_GETELD_SQL = VZ_CONCEPTEN("0 AS AantalItems");
#undef VZ_CONCEPTEN
constexpr int CONCEPT_ITEMS = 13;
constexpr int CONCEPT_OMGEZET = 17, CONCEPT_IS_OMGEZET = 18;

// Every draft's documents made from it that are not being made now, per draft in the order they
// were made, each as kind:handle:number: the drafts' index read alone, a look-up in cards_offerte
// for each, the documents found (few) sorted. Drafts the list leaves out do no harm here.
constexpr std::string_view CONCEPTEN_OMGEZET_SQL =
    "SELECT c.CardsHandle, d.CardType || ':' || d.CardsHandle || ':' || " VZ_NUMMER("d") " FROM cards c INDEXED BY "
    "cards_soort_datum CROSS JOIN cards d INDEXED BY cards_offerte ON d.CardsHandleToOfferte = c.CardsHandle WHERE "
    "c.CardType = 3 AND c.CardType <> 0 AND d.CardsHandle <> c.CardsHandle AND NOT EXISTS (SELECT 1 FROM "
    "cardsindemaak dm WHERE dm.CardsHandle = d.CardsHandle) ORDER BY c.CardsHandle, d.CardDatum, d.CardsHandle";

// The drafts' handles, from their index alone; and the item lines of a run of handles (?1 to
// ?2) in handle order. Drafts are numbered among all documents as they are made, but mostly
// follow one another: where their run is at most twice as long as their number, one walk of
// the lines' index over it, passing over the few lines of other documents, costs less than
// a look-up for every draft.
constexpr std::string_view CONCEPTEN_HANDLES_SQL =
    "SELECT c.CardsHandle FROM cards c INDEXED BY cards_soort_datum WHERE c.CardType = 3 AND c.CardType <> 0";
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

Uitkomst<Json> concepten_lijst(Db& db) {
    // Every statement in one snapshot of the file, so a document made in between is in all of
    // them or in none.
    Leesmoment moment(db);
    VoorafGeschreven omgezet;
    {
        auto s = db.prepare(CONCEPTEN_OMGEZET_SQL);
        if (!s) return fout(s.error());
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
    }
    // The item counts by handle (ascending), when the drafts lie close enough together.
    std::vector<std::pair<std::int64_t, std::int64_t>> items;
    bool geteld = false;
    {
        std::vector<std::int64_t> handles;
        auto h = db.prepare(CONCEPTEN_HANDLES_SQL);
        if (!h) return fout(h.error());
        for (;;) {
            auto r = h->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            handles.push_back(h->geheel(0));
        }
        std::ranges::sort(handles);
        geteld = !handles.empty() && handles.back() - handles.front() < 2 * static_cast<std::int64_t>(handles.size());
        if (geteld) {
            auto l = db.prepare(CONCEPTEN_REGELS_SQL);
            if (!l) return fout(l.error());
            l->bind(1, handles.front()).bind(2, handles.back());
            std::size_t volgende = 0;  // the first draft not passed yet
            for (;;) {
                auto r = l->stap();
                if (!r) return fout(r.error());
                if (!*r) break;
                const std::int64_t handle = l->geheel(0);
                while (volgende < handles.size() && handles[volgende] < handle) ++volgende;
                if (volgende == handles.size() || handles[volgende] != handle) continue;  // another document's line
                if (items.empty() || items.back().first != handle) items.emplace_back(handle, 0);
                ++items.back().second;
            }
        }
    }
    static constexpr int EIGEN[] = {CONCEPT_ITEMS, CONCEPT_OMGEZET, CONCEPT_IS_OMGEZET};
    return tabel_geschreven_eigen(db, geteld ? CONCEPTEN_GETELD_SQL : CONCEPTEN_SQL, EIGEN,
                                  [&](const Stmt& s, int kolom, JsonSchrijver& w) {
        if (kolom == CONCEPT_ITEMS) {
            if (!geteld) return kolom_schrijven(w, s, kolom);
            auto it = std::ranges::lower_bound(items, s.geheel(0), {}, &std::pair<std::int64_t, std::int64_t>::first);
            return w.geheel(it != items.end() && it->first == s.geheel(0) ? it->second : 0);
        }
        const auto veld = omgezet.van(s.geheel(0), 0);
        if (kolom == CONCEPT_OMGEZET) {
            if (veld) w.ruw(*veld);
            else kolom_schrijven(w, s, kolom);
        } else if (s.is_null(kolom)) {
            w.ruw(veld ? '1' : '0');
        } else {
            kolom_schrijven(w, s, kolom);
        }
    });
}

}  // namespace vz
