/*
 * Reads, lists, saves and deletes products, and gathers what the product window shows around one.
 * Saving runs through product_controleren_opslaan inside the transaction of product_opslaan, after
 * which the row is read back with product_lezen, the same reader the detail uses. The list exists
 * whole (producten_lijst) and as its first rows (producten_eerste), both built from the same SQL
 * pieces so that their columns and figures agree. Both settle beforehand which invoices count, and
 * pass that set to the SQL as ?3 within one Leesmoment.
 */
#include "producten/producten.h"

#include <algorithm>
#include <ctime>

#include "db/paginavolgorde.h"
#include "kern/kalender.h"
#include "kern/tabel.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "producten/calculator.h"
#include "producten/groepen.h"
#include "producten/invoer.h"
#include "producten/productafbeeldingen.h"
#include "producten/productsets.h"
#include "producten/voorraad.h"
#include "verkoop/factuur_bewerk.h"

namespace vz {

namespace {

// The L_ texts name a field inside a refusal, which is why some carry an article and a capital:
// they are passed to the field readers or filled in for {naam}.
constexpr Drietal L_CODE{"De code", "The code", "Der Code"};
constexpr Drietal L_EENHEID{"De eenheid", "The unit", "Die Einheit"};
constexpr Drietal L_LOCATIE{"De locatie", "The location", "Der Lagerort"};
constexpr Drietal L_FABRIKANT{"De fabrikant", "The manufacturer", "Der Hersteller"};
constexpr Drietal L_LEVERANCIER{"De leverancier", "The supplier", "Der Lieferant"};
constexpr Drietal L_PRIJS{"Prijs", "Price", "Preis"};
constexpr Drietal L_KOSTPRIJS{"Kostprijs", "Cost price", "Einkaufspreis"};
constexpr Drietal L_DEALERPRIJS{"Dealerprijs", "Dealer price", "Händlerpreis"};
constexpr Drietal L_DREMPEL{"Voorraadwaarschuwing", "Stock warning", "Bestandswarnung"};
constexpr Drietal L_AANKOOP{"Datum aankoop", "Purchase date", "Kaufdatum"};
constexpr Drietal L_HOUDBAAR{"Houdbaar tot", "Best before", "Haltbar bis"};
constexpr Drietal L_BEGIN{"Beginvoorraad", "Opening stock", "Anfangsbestand"};

constexpr Drietal M_LEEG{"Vul een omschrijving of een code in", "Enter a description or a code",
                         "Geben Sie eine Beschreibung oder einen Code ein"};
constexpr Drietal M_OMSCHRIJVING{"De omschrijving is hooguit 4000 tekens", "The description is at most 4000 characters",
                                 "Die Beschreibung hat höchstens 4000 Zeichen"};
constexpr Drietal M_DATUM{"{naam}: geen geldige datum", "{naam}: not a valid date", "{naam}: kein gültiges Datum"};
constexpr Drietal M_GEWIJZIGD{
    "Dit product is intussen gewijzigd (op een andere werkplek). Sluit het venster en open het opnieuw.",
    "This product has been changed in the meantime (on another workstation). Close the window and open it again.",
    "Dieses Produkt wurde inzwischen geändert (an einem anderen Arbeitsplatz). Schließen Sie das Fenster und öffnen "
    "Sie es erneut."};
constexpr Drietal M_CODE{"Code {code} is al in gebruik ({o})", "Code {code} is already in use ({o})",
                         "Code {code} wird bereits verwendet ({o})"};
constexpr Drietal M_ONGELDIGE_DATUM{"Ongeldige datum: {d}", "Invalid date: {d}", "Ungültiges Datum: {d}"};
constexpr Drietal M_VOLGORDE{"De begindatum ligt na de einddatum", "The start date is after the end date",
                             "Das Anfangsdatum liegt nach dem Enddatum"};

// Prefixes for database errors only; refusals the user can act on are returned without one.
std::string pfout(const std::string& e) { return "Product: " + e; }
std::string opslaan_fout(const std::string& e) { return "Product opslaan: " + e; }

Json opt(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

// Exactly "YYYY-MM-DD" naming a real calendar day (2024-02-30 is none).
bool is_datum(std::string_view d) {
    // The length is tested first, so the positions 4 and 7 exist when they are read.
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
    // The eight digit positions, skipping the dashes at 4 and 7. After this loop getal can
    // subtract '0' without meeting another character.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (d[i] < '0' || d[i] > '9') return false;
    // Reads n digits from position van: for "2023-11-05", getal(5, 2) goes 0, 1, 11.
    auto getal = [&](std::size_t van, std::size_t n) {
        int x = 0;
        for (std::size_t i = van; i < van + n; ++i) x = x * 10 + (d[i] - '0');
        return x;
    };
    return is_kalenderdatum(getal(0, 4), getal(5, 2), getal(8, 2));
}

// An empty or absent field is no date and no error; saving then clears the column. Text that is
// filled in has to pass is_datum, and the refusal names the field by its label.
Uitkomst<std::optional<std::string>> veld_datum(const Json& args, std::string_view sleutel,
                                                const Drietal& label) {
    auto t = veld_tekst(args, sleutel);
    if (t->empty()) return std::optional<std::string>{};
    if (!is_datum(*t)) return fout(tekst_format(M_DATUM, {{"naam", std::string(tekst(label))}}));
    return std::optional<std::string>{*t};
}

// ASCII letters compared without case (as SQLite's NOCASE).
bool gelijk_zonder_hoofdletters(std::string_view a, std::string_view b) {
    // Works on bytes, so letters outside ASCII have to match exactly: "É" and "é" count as
    // different, just as they do in the NOCASE search for a code in use. Both tests must keep the
    // same idea of equal.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto k = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (k(a[i]) != k(b[i])) return false;
    }
    return true;
}

// product_lezen reads these 29 columns by position, 0 to 28, so a column added or moved here has
// to be followed there. The LEFT JOINs keep the product when it has no group, stock or calculator
// row. A missing group becomes an empty text and a missing calculator zeros, but a missing stock
// stays NULL, so that it differs from a stock of 0.
constexpr std::string_view LEES_SQL =
    "SELECT p.ProductID, p.ProductCode, p.Omschrijving, p.Eenheid, IFNULL(g.Naam, ''), p.BtwPercentage, "
    "p.PrijsExclBTW, p.KostprijsExclBTW, p.KostprijsBtwPercentage, p.SpecialePrijsExclBTW, "
    "p.SpecialePrijsBtwPercentage, p.IsDienst, p.VoorraadBijhouden, v.Voorraad, v.TellingDatum, p.VoorraadDrempel, "
    "p.Locatie, p.Fabrikant, p.Leverancier, p.Opmerkingen, p.DatumAankoop, p.DatumHoudbaar, p.Verborgen, "
    "p.WooProductID, p.AangemaaktOp, p.GewijzigdOp, IFNULL(k.MargePercentage, 0), IFNULL(k.Toeslag, 0), "
    "IFNULL(k.DealerKorting, 0) "
    "FROM producten p LEFT JOIN productgroepen g ON g.ID = p.ProductGroepID "
    "LEFT JOIN productvoorraad v ON v.ProductID = p.ProductID "
    "LEFT JOIN productcalculator k ON k.ProductID = p.ProductID WHERE p.ProductID = ?1";

// Lines that hold the product on documents that count in the detail (all kinds, no
// scheduled invoices, nothing still being created).
constexpr std::string_view DOCUMENTEN_SQL =
    "SELECT c.CardsHandle AS CardsHandle, c.FullCardID AS FullCardID, c.CardType AS CardType, "
    "IFNULL(t.CardTypeText, '') AS Soort, c.CardDatum AS CardDatum, c.KlantID AS KlantID, "
    "CASE WHEN IFNULL(k.Bedrijfsnaam, '') <> '' THEN k.Bedrijfsnaam ELSE IFNULL(k.VolledigeNaam, '') END AS Klant, "
    "SUM(l.Hoeveelheid) AS Hoeveelheid, SUM(l.TotaalPrijsExclBTW) AS Bedrag "
    "FROM cardlines l JOIN cards c ON c.CardsHandle = l.CardsHandle "
    "LEFT JOIN klanten k ON k.KlantID = c.KlantID LEFT JOIN cardtypes t ON t.CardType = c.CardType "
    "WHERE l.ProductID = ?1 AND l.CardLineType = 0 AND NOT (c.CardType = 0 AND c.CardStatus = 5) "
    "AND NOT EXISTS (SELECT 1 FROM cardsindemaak dm WHERE dm.CardsHandle = c.CardsHandle) "
    "GROUP BY c.CardsHandle ORDER BY c.CardDatum DESC, c.CardsHandle DESC LIMIT 500";

// Gives one row even when nothing matches. The first count takes every kind of document, the other
// three figures only invoices that are not advance invoices: for others the CASE gives NULL, which
// COUNT and SUM skip. With 3 pieces on an invoice and 2 on another kind of document this reads 2
// documents, 1 invoice, quantity 3. DISTINCT counts a document once when it holds the product on
// several lines.
constexpr std::string_view VERKOCHT_SQL =
    "SELECT COUNT(DISTINCT l.CardsHandle), "
    "COUNT(DISTINCT CASE WHEN c.CardType = 0 AND IFNULL(c.IsVoorschotNota, 0) = 0 THEN l.CardsHandle END), "
    "IFNULL(SUM(CASE WHEN c.CardType = 0 AND IFNULL(c.IsVoorschotNota, 0) = 0 THEN l.Hoeveelheid END), 0), "
    "IFNULL(SUM(CASE WHEN c.CardType = 0 AND IFNULL(c.IsVoorschotNota, 0) = 0 THEN l.TotaalPrijsExclBTW END), 0) "
    "FROM cardlines l JOIN cards c ON c.CardsHandle = l.CardsHandle "
    "WHERE l.ProductID = ?1 AND l.CardLineType = 0 AND NOT (c.CardType = 0 AND c.CardStatus = 5) "
    "AND NOT EXISTS (SELECT 1 FROM cardsindemaak dm WHERE dm.CardsHandle = c.CardsHandle)";

// The invoices whose lines count in the list's stock and VIP quantity: not scheduled, not an
// advance invoice, and not being made (those few are read apart and left out).
constexpr std::string_view TELLEND_SQL =
    "SELECT c.CardsHandle FROM cards c WHERE c.CardType = 0 AND c.CardStatus <> 5 AND IFNULL(c.IsVoorschotNota, 0) = 0";
constexpr std::string_view IN_DE_MAAK_SQL = "SELECT CardsHandle FROM cardsindemaak";

// The list's stock is the view's (`productvoorraad`, the same terms in the same order), with
// one change of road: which documents count is settled once for the whole list, as the set
// ?3 of their handles (TELLEND_SQL), and each line of a product is looked up in that set
// instead of in the documents' index, or in a b-tree of SQLite's own, which cost three times
// as much for a catalogue whose products sit on many documents. The lines are still summed per
// product in the order of `cardlines_voorraad`, so the sums are the view's to the last bit.
// (The planner takes that index by itself, also with the statistics of another program's
// file; naming it would tie the list to the opening that makes it.)
// The VIP quantity starts from the period's invoices through their date index (a bound left
// open is the first or last date a document can carry), which holds what the set does not
// tell, and reaches their lines by document.
// (In pieces, so that a first screenful runs the same statement for a few products: see
// LIJST_EERSTE_SQL.)
#define LIJST_KOLOMMEN \
    "SELECT p.ProductID AS ProductID, p.ProductCode AS ProductCode, p.Omschrijving AS Omschrijving, " \
    "p.Eenheid AS Eenheid, IFNULL(g.Naam, '') AS Groep, p.BtwPercentage AS BtwPercentage, p.PrijsExclBTW " \
    "AS PrijsExclBTW, p.PrijsInclBTW AS PrijsInclBTW, p.KostprijsExclBTW AS KostprijsExclBTW, " \
    "p.SpecialePrijsExclBTW AS SpecialePrijsExclBTW, CASE WHEN p.PrijsExclBTW <> 0 THEN " \
    "round((p.PrijsExclBTW - p.KostprijsExclBTW) / p.PrijsExclBTW * 100, 1) END AS Marge, p.IsDienst AS " \
    "IsDienst, p.VoorraadBijhouden AS VoorraadBijhouden, v.Voorraad AS Voorraad, p.VoorraadDrempel AS " \
    "VoorraadDrempel, CASE WHEN v.Voorraad IS NOT NULL AND v.Voorraad < p.VoorraadDrempel THEN 1 ELSE 0 " \
    "END AS TeLaag, CASE WHEN v.Voorraad IS NOT NULL THEN round(v.Voorraad * p.KostprijsExclBTW, 2) END " \
    "AS VoorraadWaarde, p.Locatie AS Locatie, p.Fabrikant AS Fabrikant, p.Leverancier AS Leverancier, " \
    "p.Verborgen AS Verborgen, (SELECT COUNT(*) FROM productafbeeldingen a WHERE a.ProductID = " \
    "p.ProductID) AS Afbeeldingen, julianday(p.GewijzigdOp) - 2415018.5 AS GewijzigdOp, s.Aantal AS VIP " \
    "FROM producten p "
// Stock is the last count, plus the corrections made after it, minus what was sold since. The
// sales since are all counted sales less VerkochtBij, the amount already sold at the count. A
// count of 10 with VerkochtBij 4, a later correction of -1 and 7 sold in all gives 10 - 1 - (7 -
// 4) = 6. Without a count every term of t is NULL, so it is all corrections minus all sales. The
// piece ends inside the WHERE and its bracket, so that LIJST_ALLEEN can add a condition.
#define LIJST_VOORRAAD \
    "LEFT JOIN productgroepen g ON g.ID = p.ProductGroepID LEFT JOIN (SELECT q.ProductID AS ProductID, " \
    "IFNULL(t.Hoeveelheid, 0) + IFNULL((SELECT SUM(m.Hoeveelheid) FROM voorraadmutaties m INDEXED BY " \
    "voorraadmutaties_product WHERE m.ProductID = q.ProductID AND m.Soort = 'correctie' AND m.ID > " \
    "IFNULL(t.ID, 0)), 0) - (IFNULL((SELECT SUM(l.Hoeveelheid) FROM cardlines l WHERE l.ProductID = " \
    "q.ProductID AND l.CardLineType = 0 AND vz_in(?3, l.CardsHandle)), 0) - IFNULL(t.VerkochtBij, 0)) AS " \
    "Voorraad FROM producten q LEFT JOIN voorraadmutaties t ON t.ID = (SELECT MAX(m2.ID) FROM " \
    "voorraadmutaties m2 WHERE m2.ProductID = q.ProductID AND m2.Soort = 'telling') WHERE " \
    "q.VoorraadBijhouden = 1"
// Begins by closing the bracket of the stock piece, and ends inside its own WHERE for the same
// reason. In SQLite, CROSS JOIN fixes the order: first the invoices of the period, then their
// lines. INDEXED BY makes the statement fail to prepare when the named index is absent, so these
// indexes cannot be dropped or renamed alone.
#define LIJST_VERKOCHT \
    ") v ON v.ProductID = p.ProductID LEFT JOIN (SELECT l.ProductID AS ProductID, SUM(l.Hoeveelheid) AS " \
    "Aantal FROM cards c INDEXED BY cards_factuur_omzet CROSS JOIN cardlines l INDEXED BY cardlines_card " \
    "ON l.CardsHandle = c.CardsHandle WHERE l.ProductID IS NOT NULL AND c.CardDatum >= IFNULL(?1, " \
    "'0000-01-01') AND c.CardDatum <= IFNULL(?2, '9999-12-31') AND c.CardType = 0 AND c.CardStatus <> 5 " \
    "AND l.CardLineType = 0 AND vz_in(?3, c.CardsHandle)"
// The grouping stands apart because it must come after the optional condition on l.ProductID.
#define LIJST_EINDE " GROUP BY l.ProductID) s ON s.ProductID = p.ProductID"
// Takes ?1 and ?2 as the bounds of the period and ?3 as the set of invoices; the two statements
// below number them the same way.
constexpr std::string_view LIJST_SQL = LIJST_KOLOMMEN LIJST_VOORRAAD LIJST_VERKOCHT LIJST_EINDE;
// The same rows for the products of the JSON array ?4 only, in its order: their stock and sold
// quantity from their own lines alone, summed in the same order.
#define LIJST_ALLEEN(kolom) " AND " kolom " IN (SELECT value FROM json_each(?4))"
// The product numbers restrict three places: the outer join picks the rows, the other two keep the
// stock and sales subqueries from walking every product. j.key is the place in the array, so [12,
// 3, 8] comes out as 12, 3, 8.
constexpr std::string_view LIJST_EERSTE_SQL =
    LIJST_KOLOMMEN "JOIN json_each(?4) j ON j.value = p.ProductID " LIJST_VOORRAAD LIJST_ALLEEN("q.ProductID")
        LIJST_VERKOCHT LIJST_ALLEEN("l.ProductID") LIJST_EINDE " ORDER BY j.key";
// The whole list's count, the sums of its footer and the products below their threshold.
constexpr std::string_view LIJST_TOTALEN_SQL =
    "SELECT COUNT(*), TOTAL(VoorraadWaarde), TOTAL(VIP), TOTAL(TeLaag) FROM (" LIJST_KOLOMMEN LIJST_VOORRAAD
    LIJST_VERKOCHT LIJST_EINDE ")";
#undef LIJST_ALLEEN
#undef LIJST_KOLOMMEN
#undef LIJST_VOORRAAD
#undef LIJST_VERKOCHT
#undef LIJST_EINDE

// Of those, the invoices that hold a line of a product of the JSON array ?1: all that a first
// screenful of those products asks about.
constexpr std::string_view TELLEND_EERSTE_SQL =
    "SELECT c.CardsHandle FROM cardlines l JOIN cards c ON c.CardsHandle = l.CardsHandle WHERE l.ProductID IN "
    "(SELECT value FROM json_each(?1)) AND c.CardType = 0 AND c.CardStatus <> 5 AND IFNULL(c.IsVoorschotNota, 0) = 0";

// The handles of TELLEND_SQL's invoices less those being made (with `kop`, those of
// TELLEND_EERSTE_SQL).
Uitkomst<Nummerset> tellende_facturen(Db& db, const std::string* kop = nullptr) {
    // The documents still being made are collected first, so that the second loop can drop them as
    // it reads.
    std::vector<std::int64_t> onaf;
    {
        auto s = db.prepare(IN_DE_MAAK_SQL);
        if (!s) return fout(pfout(s.error()));
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(pfout(r.error()));
            if (!*r) break;
            onaf.push_back(s->geheel(0));
        }
    }
    const Nummerset in_de_maak(std::move(onaf));
    std::vector<std::int64_t> telt;
    // Only the statement for `kop` has a parameter, hence the matching test before the bind. It
    // gives a handle once for each matching line, so `telt` can hold the same invoice more than
    // once; the set is only asked whether it contains a handle.
    auto s = db.prepare(kop ? TELLEND_EERSTE_SQL : TELLEND_SQL);
    if (!s) return fout(pfout(s.error()));
    if (kop) s->bind(1, *kop);
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(pfout(r.error()));
        if (!*r) break;
        const std::int64_t h = s->geheel(0);
        if (!in_de_maak.bevat(h)) telt.push_back(h);
    }
    return Nummerset(std::move(telt));
}

// A bound of the VIP period: nothing, or the date written as "%Y-%m-%d".
Uitkomst<std::optional<std::string>> vip_grens(const Json& vip, std::string_view sleutel) {
    // An absent bound, one that is not a string, or a period that is not an object leaves that
    // side open and is no error.
    if (!vip.is_object() || !vip.contains(sleutel) || !vip[sleutel].is_string()) return std::optional<std::string>{};
    std::string t(witruimte_bijknippen(vip[sleutel].get<std::string>()));
    if (t.empty()) return std::optional<std::string>{};
    std::tm tm{};
    int j = 0, m = 0, d = 0;
    char rest = 0;
    // The %c catches anything after the day, so a result of 3 means the text ended there:
    // "2024-5-1" is accepted, "2024-05-01x" gives 4 and is refused. This is looser than is_datum,
    // as the date is written anew below. The month range tested here also guards the index into
    // `dagen`.
    if (std::sscanf(t.c_str(), "%d-%d-%d%c", &j, &m, &d, &rest) != 3 || j < 0 || j > 9999 || m < 1 || m > 12 ||
        d < 1 || d > 31)
        return fout(tekst_format(M_ONGELDIGE_DATUM, {{"d", t}}));
    // February stands at 29, so the table alone lets 2023-02-29 through and the leap-year test has
    // to refuse it. By that test 2000 is a leap year and 1900 is not.
    static constexpr int dagen[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool schrikkel = (j % 4 == 0 && j % 100 != 0) || j % 400 == 0;
    if (d > dagen[m - 1] || (m == 2 && d == 29 && !schrikkel)) return fout(tekst_format(M_ONGELDIGE_DATUM, {{"d", t}}));
    (void)tm;
    char buf[16];
    // The padding with zeros makes comparing as text the same as comparing by date, which both the
    // SQL and the van/tot check in vip_periode rely on. "2024-5-1" becomes "2024-05-01".
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", j, m, d);
    return std::optional<std::string>{std::string(buf)};
}

}  // namespace

// Keys such as code, btw and kostBtw are the ones product_controleren_opslaan reads from its
// input, so renaming one here means renaming it there. Absent values are sent as null and not left
// out, which gives each product the same set of keys.
Json naar_json(const ProductGegevens& p) {
    Json j = Json::object();
    j["id"] = p.id;
    j["code"] = p.code;
    j["omschrijving"] = p.omschrijving;
    j["eenheid"] = p.eenheid;
    j["groep"] = p.groep;
    j["btw"] = p.btw;
    j["prijs"] = p.prijs;
    j["kostprijs"] = p.kostprijs;
    j["kostBtw"] = p.kostBtw;
    j["dealerprijs"] = p.dealerprijs;
    j["dealerBtw"] = p.dealerBtw;
    j["dienst"] = p.dienst;
    j["voorraadBijhouden"] = p.voorraadBijhouden;
    j["voorraad"] = p.voorraad ? Json(*p.voorraad) : Json(nullptr);
    j["tellingDatum"] = opt(p.tellingDatum);
    j["drempel"] = p.drempel;
    j["locatie"] = p.locatie;
    j["fabrikant"] = p.fabrikant;
    j["leverancier"] = p.leverancier;
    j["opmerkingen"] = p.opmerkingen;
    j["datumAankoop"] = opt(p.datumAankoop);
    j["datumHoudbaar"] = opt(p.datumHoudbaar);
    j["verborgen"] = p.verborgen;
    j["wooProductId"] = p.wooProductId ? Json(*p.wooProductId) : Json(nullptr);
    j["aangemaaktOp"] = opt(p.aangemaaktOp);
    j["gewijzigdOp"] = opt(p.gewijzigdOp);
    j["calculator"] = {{"marge", p.marge}, {"toeslag", p.toeslag}, {"dealerkorting", p.dealerkorting}};
    return j;
}

// Has three outcomes: an error when the database fails, an empty optional when no product has this
// ID, and otherwise the product. Callers must test both levels before using it.
Uitkomst<std::optional<ProductGegevens>> product_lezen(Db& db, std::int64_t id) {
    auto s = db.prepare(LEES_SQL);
    if (!s) return fout(pfout(s.error()));
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(pfout(r.error()));
    if (!*r) return std::optional<ProductGegevens>{};
    ProductGegevens p;
    p.id = s->geheel(0);
    p.code = s->tekst(1);
    p.omschrijving = s->tekst(2);
    p.eenheid = s->tekst(3);
    p.groep = s->tekst(4);
    p.btw = s->getal(5);
    p.prijs = s->getal(6);
    p.kostprijs = s->getal(7);
    p.kostBtw = s->getal(8);
    p.dealerprijs = s->getal(9);
    p.dealerBtw = s->getal(10);
    p.dienst = s->geheel(11) != 0;
    p.voorraadBijhouden = s->geheel(12) != 0;
    // NULL is tested before reading the number, so that a product without a stock keeps an empty
    // optional and is not shown with 0.
    if (!s->is_null(13)) p.voorraad = s->getal(13);
    p.tellingDatum = s->tekst_optie(14);
    p.drempel = s->getal(15);
    p.locatie = s->tekst(16);
    p.fabrikant = s->tekst(17);
    p.leverancier = s->tekst(18);
    p.opmerkingen = s->tekst(19);
    p.datumAankoop = s->tekst_optie(20);
    p.datumHoudbaar = s->tekst_optie(21);
    p.verborgen = s->geheel(22) != 0;
    p.wooProductId = s->geheel_optie(23);
    p.aangemaaktOp = s->tekst_optie(24);
    p.gewijzigdOp = s->tekst_optie(25);
    p.marge = s->getal(26);
    p.toeslag = s->getal(27);
    p.dealerkorting = s->getal(28);
    return std::optional<ProductGegevens>{std::move(p)};
}

// Without an id this serves the window for a new product: `product` is null and the tables, sets
// and images are empty, while groups, units and VAT choices are filled all the same. The answer
// has the same keys in both cases.
Uitkomst<Json> product_detail(Db& db, std::optional<std::int64_t> id) {
    Json uit = Json::object();
    uit["product"] = nullptr;
    if (id) {
        auto p = product_lezen(db, *id);
        if (!p) return fout(p.error());
        if (!*p) return fout(std::string(tekst(PRODUCT_WEG)));
        uit["product"] = naar_json(**p);
    }
    Json groepen = Json::array(), eenheden = Json::array();
    {
        auto s = db.prepare("SELECT Naam FROM productgroepen ORDER BY Naam COLLATE NOCASE");
        if (!s) return fout(pfout(s.error()));
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(pfout(r.error()));
            if (!*r) break;
            groepen.push_back(s->tekst(0));
        }
    }
    {
        // Suggestions for the unit, the most used first and at most 30. Spellings that differ only
        // in the case of ASCII letters form one group, so "Stuk" on 5 products and "stuk" on 3
        // count as one unit used 8 times.
        auto s = db.prepare(
            "SELECT Eenheid FROM producten WHERE Eenheid <> '' GROUP BY Eenheid COLLATE NOCASE "
            "ORDER BY COUNT(*) DESC LIMIT 30");
        if (!s) return fout(pfout(s.error()));
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(pfout(r.error()));
            if (!*r) break;
            eenheden.push_back(s->tekst(0));
        }
    }
    Json verkocht = {{"documenten", 0}, {"facturen", 0}, {"aantal", 0}, {"bedrag", 0}};
    // An empty table in the form tabel_json gives, so the receiver can treat a new product's lists
    // like filled ones.
    Json leeg = tabel_json(Tabel{});
    uit["mutaties"] = leeg;
    uit["documenten"] = leeg;
    uit["sets"] = Json::array();
    uit["afbeeldingen"] = Json::array();
    if (id) {
        auto m = tabel_opvragen_id(db,
                                   "SELECT ID, Datum, Soort, Hoeveelheid, Opmerking, Door FROM voorraadmutaties "
                                   "WHERE ProductID = ?1 ORDER BY ID DESC LIMIT 200",
                                   *id);
        if (!m) return fout(m.error());
        uit["mutaties"] = tabel_json(*m);
        auto d = tabel_opvragen_id(db, DOCUMENTEN_SQL, *id);
        if (!d) return fout(d.error());
        uit["documenten"] = tabel_json(*d);
        // Counted apart from the documents table, which stops at 500 rows: a product on 600
        // documents shows 500 of them but is reported with 600. The statement aggregates without
        // GROUP BY, so its single row needs no test for presence.
        auto s = db.prepare(VERKOCHT_SQL);
        if (!s) return fout(pfout(s.error()));
        s->bind(1, *id);
        auto r = s->stap();
        if (!r) return fout(pfout(r.error()));
        verkocht = {{"documenten", s->geheel(0)}, {"facturen", s->geheel(1)}, {"aantal", s->getal(2)},
                    {"bedrag", s->getal(3)}};
    }
    uit["verkocht"] = verkocht;
    uit["groepen"] = groepen;
    uit["eenheden"] = eenheden;
    uit["btwKeuzes"] = naar_json(btw_tarieven_bedrijven(db));
    if (id) {
        auto sets = productsets_van_product(db, *id);
        if (!sets) return fout(sets.error());
        uit["sets"] = *sets;
        auto a = productafbeeldingen_lijst(db, *id);
        if (!a) return fout(a.error());
        uit["afbeeldingen"] = *a;
    }
    return uit;
}

namespace {

// The VIP period of the list's arguments: this calendar year without one.
Uitkomst<std::pair<std::optional<std::string>, std::optional<std::string>>> vip_periode(const Json& args) {
    // An absent `vip` and an explicit null both mean the current year; an object without bounds
    // means something else, a period open on both sides.
    std::optional<std::string> van, tot;
    const Json vip = args.is_object() && args.contains("vip") ? args["vip"] : Json(nullptr);
    if (vip.is_null()) {
        std::time_t nu = std::time(nullptr);
        std::tm tm{};
        // The local clock decides which year it is. tm_year counts from 1900, so 124 stands for
        // 2024.
        localtime_r(&nu, &tm);
        std::string jaar = std::to_string(tm.tm_year + 1900);
        van = jaar + "-01-01";
        tot = jaar + "-12-31";
    } else {
        auto v = vip_grens(vip, "van");
        if (!v) return fout(v.error());
        auto t = vip_grens(vip, "tot");
        if (!t) return fout(t.error());
        van = *v;
        tot = *t;
        // Only two filled bounds can contradict each other. Equal dates are allowed and make a
        // period of one day.
        if (van && tot && *van > *tot) return fout(std::string(tekst(M_VOLGORDE)));
    }
    return std::pair{van, tot};
}

// A column of the list that its first screenful can be sorted on: each product's value of it
// as the list gives it, in the list's own order (by number, as its rows come). The stock, its
// value, the sold quantity and the images are each a walk of their own over the whole file:
// a list sorted on one of them is read whole.
#define PRODUCT_HEEL(x) "SELECT p.ProductID, " x " FROM producten p ORDER BY p.ProductID"
// Stands apart from the table because producten_eerste also hands it directly to
// kop_kiezen_op_index. The statement does not prepare without the index it names.
constexpr const char* OMSCHRIJVINGEN = "SELECT p.ProductID, p.Omschrijving FROM producten p INDEXED BY producten_omschrijving";
// The names have to equal the column aliases of LIJST_KOLOMMEN, and the expressions for Groep and
// Marge have to stay the same as there; otherwise the first rows would be chosen on other values
// than they show. The flag is true for the columns that hold numbers and false for text. Marge is
// a percentage of the price: price 50 and cost 30 gives 40.0, and a price of 0 gives NULL.
constexpr Lijstkolom PRODUCTKOLOMMEN[] = {
    {"ProductID", PRODUCT_HEEL("p.ProductID"), true},
    {"ProductCode", PRODUCT_HEEL("p.ProductCode"), false},
    // The column the tab opens sorted on, read from its own index alone.
    {"Omschrijving", OMSCHRIJVINGEN, false},
    {"Groep", "SELECT p.ProductID, IFNULL(g.Naam, '') FROM producten p LEFT JOIN productgroepen g ON g.ID = "
              "p.ProductGroepID ORDER BY p.ProductID", false},
    {"Eenheid", PRODUCT_HEEL("p.Eenheid"), false},
    {"Locatie", PRODUCT_HEEL("p.Locatie"), false},
    {"Fabrikant", PRODUCT_HEEL("p.Fabrikant"), false},
    {"Leverancier", PRODUCT_HEEL("p.Leverancier"), false},
    {"PrijsExclBTW", PRODUCT_HEEL("p.PrijsExclBTW"), true},
    {"BtwPercentage", PRODUCT_HEEL("p.BtwPercentage"), true},
    {"PrijsInclBTW", PRODUCT_HEEL("p.PrijsInclBTW"), true},
    {"KostprijsExclBTW", PRODUCT_HEEL("p.KostprijsExclBTW"), true},
    {"SpecialePrijsExclBTW", PRODUCT_HEEL("p.SpecialePrijsExclBTW"), true},
    {"Marge", PRODUCT_HEEL("CASE WHEN p.PrijsExclBTW <> 0 THEN round((p.PrijsExclBTW - p.KostprijsExclBTW) / "
                           "p.PrijsExclBTW * 100, 1) END"), true},
    {"VoorraadDrempel", PRODUCT_HEEL("p.VoorraadDrempel"), true},
    {"IsDienst", PRODUCT_HEEL("p.IsDienst"), true},
    {"Verborgen", PRODUCT_HEEL("p.Verborgen"), true},
};
#undef PRODUCT_HEEL

}  // namespace

// The period is checked before the Leesmoment opens, so a wrong date is refused without reading
// anything.
Uitkomst<Json> producten_lijst(Db& db, const Json& args) {
    auto periode = vip_periode(args);
    if (!periode) return fout(periode.error());
    const auto& [van, tot] = *periode;
    // The set and the list of one state of the file.
    Leesmoment moment(db);
    auto telt = tellende_facturen(db);
    if (!telt) return fout(telt.error());
    // Written straight into text: a catalogue of twenty thousand products is half a million
    // fields, each a value of its own in a tree.
    return tabel_geschreven_gebonden(db, LIJST_SQL, 3, [&](Stmt& s) {
        // An open bound is replaced in the SQL by the earliest or latest date, so it needs no
        // statement of its own.
        s.bind(1, van);
        s.bind(2, tot);
        s.bind(3, *telt);
    });
}

// Works in steps: choose the product numbers, find the invoices that touch them, read only those
// rows, and with `totalen` also work out the figures of the whole list. The Leesmoment spans all
// of these, so rows and totals describe the same state. A negative `eerste` is raised to 0 on the
// road over the descriptions, since converting it to size_t would make it a huge number.
Uitkomst<Json> producten_eerste(Db& db, const Json& args, std::int64_t eerste, const std::optional<std::string>& veld,
                                int richting, bool totalen) {
    auto periode = vip_periode(args);
    if (!periode) return fout(periode.error());
    const auto& [van, tot] = *periode;
    Leesmoment moment(db);
    // Every product's number and value of the column, then the first of them as the page
    // orders them: their stock and sold quantity are then read from their own lines alone.
    // The count comes with the totals' own statement: in the list's own order the products
    // are read no further than the first rows.
    // Sorted on the descriptions, only the beginnings that come first are read from their index.
    auto keuze = veld && *veld == "Omschrijving"
                     ? kop_kiezen_op_index(db, OMSCHRIJVINGEN, richting, static_cast<std::size_t>(std::max<std::int64_t>(eerste, 0)))
                     : eerste_kiezen(db, PRODUCTKOLOMMEN, veld, richting, eerste, false);
    if (!keuze) return fout(keuze.error());
    // One JSON text serves both the search for invoices and ?4 of the list, so the set and the
    // rows always concern the same products.
    const Json ids = keuze->nummers;
    const std::string kop = ids.dump();
    // This smaller set is enough because LIJST_EERSTE_SQL only looks up lines of the products in
    // `kop`, and an invoice that holds such a line is found by the search.
    auto telt = tellende_facturen(db, &kop);
    if (!telt) return fout(telt.error());
    auto uit = tabel_geschreven_gebonden(db, LIJST_EERSTE_SQL, 4, [&](Stmt& s) {
        s.bind(1, van);
        s.bind(2, tot);
        s.bind(3, *telt);
        s.bind(4, kop);
    });
    // A failed list is passed on as it is; without the totals the work ends here.
    if (!uit || !totalen) return uit;
    // The whole list's figures read every product's lines: only when asked.
    auto alle = tellende_facturen(db);
    if (!alle) return fout(alle.error());
    // Needs the full set `alle`: with `telt`, products outside the first rows would miss sales,
    // which would make their stock too high and the sold quantity too low.
    auto t = db.prepare(LIJST_TOTALEN_SQL);
    if (!t) return fout(pfout(t.error()));
    t->bind(1, van);
    t->bind(2, tot);
    t->bind(3, *alle);
    auto r = t->stap();
    if (!r) return fout(pfout(r.error()));
    if (!*r) return fout(pfout("no totals"));
    // TOTAL gives 0 where SUM would give NULL, so an empty catalogue still has figures. TeLaag is
    // 1 or 0 for each product, so its total is the number of products below their threshold.
    return tabel_met_totalen(*uit, t->geheel(0),
                             {{"VoorraadWaarde", t->getal(1)}, {"VIP", t->getal(2)}, {"TeLaag", t->getal(3)}});
}

// Checks the input, then inserts or updates the product with its opening stock and calculator, and
// returns its ID. It opens no transaction itself: the caller must hold one, because several tables
// are written and a refusal or error halfway has to undo them together. The fields are checked
// before the database is read, and the first wrong one ends the call.
Uitkomst<std::int64_t> product_controleren_opslaan(Db& db, const Json& in, std::string_view door) {
    auto id = veld_id(in, "id");
    auto code = veld_tekst(in, "code", 80, L_CODE);
    if (!code) return fout(code.error());
    auto omschrijving = veld_tekst(in, "omschrijving");
    // Either one is enough, so a product is never saved with nothing to recognise it by.
    if (omschrijving->empty() && code->empty()) return fout(std::string(tekst(M_LEEG)));
    if (tekens_tellen(*omschrijving) > 4000) return fout(std::string(tekst(M_OMSCHRIJVING)));
    auto eenheid = veld_tekst(in, "eenheid", 100, L_EENHEID);
    if (!eenheid) return fout(eenheid.error());
    auto locatie = veld_tekst(in, "locatie", 100, L_LOCATIE);
    if (!locatie) return fout(locatie.error());
    auto fabrikant = veld_tekst(in, "fabrikant", 100, L_FABRIKANT);
    if (!fabrikant) return fout(fabrikant.error());
    auto leverancier = veld_tekst(in, "leverancier", 100, L_LEVERANCIER);
    if (!leverancier) return fout(leverancier.error());
    auto opmerkingen = veld_tekst(in, "opmerkingen");
    auto btw = veld_btw(in, "btw", 21);
    if (!btw) return fout(btw.error());
    auto prijs = veld_getal(in, "prijs", L_PRIJS);
    if (!prijs) return fout(prijs.error());
    auto kostprijs = veld_getal(in, "kostprijs", L_KOSTPRIJS);
    if (!kostprijs) return fout(kostprijs.error());
    // The rate of the product itself is handed on here and for the dealer price, which is why
    // `btw` has to be read and accepted first.
    auto kost_btw = veld_btw(in, "kostBtw", *btw);
    if (!kost_btw) return fout(kost_btw.error());
    auto dealerprijs = veld_getal(in, "dealerprijs", L_DEALERPRIJS);
    if (!dealerprijs) return fout(dealerprijs.error());
    auto dealer_btw = veld_btw(in, "dealerBtw", *btw);
    if (!dealer_btw) return fout(dealer_btw.error());
    auto drempel = veld_getal(in, "drempel", L_DREMPEL);
    if (!drempel) return fout(drempel.error());
    bool dienst = veld_vlag(in, "dienst"), voorraad = veld_vlag(in, "voorraadBijhouden"),
         verborgen = veld_vlag(in, "verborgen");
    auto aankoop = veld_datum(in, "datumAankoop", L_AANKOOP);
    if (!aankoop) return fout(aankoop.error());
    auto houdbaar = veld_datum(in, "datumHoudbaar", L_HOUDBAAR);
    if (!houdbaar) return fout(houdbaar.error());
    auto calc = calculator_lezen(in);
    if (!calc) return fout(calc.error());

    // For a new product `oude_code` stays empty and `voorraad_was` false, so the tests below need
    // no separate road for it.
    bool nieuw = !id, voorraad_was = false;
    std::string oude_code;
    if (id) {
        auto s = db.prepare("SELECT ProductCode, VoorraadBijhouden, GewijzigdOp FROM producten WHERE ProductID = ?1");
        if (!s) return fout(opslaan_fout(s.error()));
        s->bind(1, *id);
        auto r = s->stap();
        if (!r) return fout(opslaan_fout(r.error()));
        if (!*r) return fout(std::string(tekst(PRODUCT_WEG)));
        oude_code = s->tekst(0);
        voorraad_was = s->geheel(1) != 0;
        auto opgeslagen = s->tekst_optie(2);
        // Compares the version the editor started from with the stored one, so a save from an
        // outdated window is refused and does not overwrite the newer values. It happens within
        // the caller's transaction, before anything is written.
        if (!versie_past(in, opgeslagen)) return fout(std::string(tekst(M_GEWIJZIGD)));
    }
    // Only a new or changed code is looked up. A product whose code already occurs twice can
    // therefore still have its price edited, and changing "ab1" to "AB1" is no change here.
    // Products without a code do not hinder each other.
    if (!code->empty() && (nieuw || !gelijk_zonder_hoofdletters(*code, oude_code))) {
        auto s = db.prepare(
            "SELECT Omschrijving FROM producten WHERE ProductCode = ?1 COLLATE NOCASE AND ProductID IS NOT ?2 LIMIT 1");
        if (!s) return fout(opslaan_fout(s.error()));
        // For a new product `id` is empty and ?2 is NULL. IS NOT then holds for every row, where
        // <> would give NULL and find no code in use at all. For an existing product it leaves out
        // the product itself.
        s->binden(*code, id);
        auto r = s->stap();
        if (!r) return fout(opslaan_fout(r.error()));
        if (*r) return fout(tekst_format(M_CODE, {{"code", *code}, {"o", eerste_tekens(s->tekst(0), 60)}}));
    }
    std::optional<double> begin;
    // An opening stock is taken only when tracking starts: for a new product, or when the flag
    // goes from off to on. A product already tracked ignores `beginvoorraad`, so an ordinary save
    // cannot reset its stock.
    if (voorraad && (nieuw || !voorraad_was)) {
        auto b = veld_getal(in, "beginvoorraad", L_BEGIN);
        if (!b) return fout(b.error());
        begin = *b;
    }
    std::string groepnaam = in.is_object() && in.contains("groep") && in["groep"].is_string()
                                ? in["groep"].get<std::string>()
                                : std::string{};
    // Comes after the checks on code, version and opening stock, so a product refused there never
    // reaches the groups.
    auto groep = productgroep_bij_naam(db, groepnaam);
    if (!groep) return fout(groep.error());

    // The order of these 20 columns is the order of ?1 to ?20 in both statements, which lets a
    // single binden call fill either. A new column has to be added here, in the VALUES, in the
    // UPDATE and in that call, and ?21 then moves up. The texts are static, so they are put
    // together once.
    static const std::string KOLOMMEN =
        "ProductCode, Omschrijving, Eenheid, ProductGroepID, BtwPercentage, PrijsExclBTW, KostprijsExclBTW, "
        "KostprijsBtwPercentage, SpecialePrijsExclBTW, SpecialePrijsBtwPercentage, IsDienst, VoorraadBijhouden, "
        "VoorraadDrempel, Locatie, Fabrikant, Leverancier, Opmerkingen, DatumAankoop, DatumHoudbaar, Verborgen";
    static const std::string INVOEGEN =
        "INSERT INTO producten (" + KOLOMMEN +
        ", AangemaaktOp, GewijzigdOp) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, "
        "?17, ?18, ?19, ?20, datetime('now', 'localtime'), datetime('now', 'localtime'))";
    // Leaves AangemaaktOp alone and sets a new version in GewijzigdOp, so windows opened before
    // this save no longer pass the version check.
    static const std::string BIJWERKEN =
        "UPDATE producten SET ProductCode = ?1, Omschrijving = ?2, Eenheid = ?3, ProductGroepID = ?4, "
        "BtwPercentage = ?5, PrijsExclBTW = ?6, KostprijsExclBTW = ?7, KostprijsBtwPercentage = ?8, "
        "SpecialePrijsExclBTW = ?9, SpecialePrijsBtwPercentage = ?10, IsDienst = ?11, VoorraadBijhouden = ?12, "
        "VoorraadDrempel = ?13, Locatie = ?14, Fabrikant = ?15, Leverancier = ?16, Opmerkingen = ?17, "
        "DatumAankoop = ?18, DatumHoudbaar = ?19, Verborgen = ?20, GewijzigdOp = " +
        std::string(NIEUWE_VERSIE) + " WHERE ProductID = ?21";
    auto s = db.prepare(nieuw ? INVOEGEN : BIJWERKEN);
    if (!s) return fout(opslaan_fout(s.error()));
    s->binden(*code, *omschrijving, *eenheid, *groep, *btw, tien_decimalen(*prijs), tien_decimalen(*kostprijs), *kost_btw,
              tien_decimalen(*dealerprijs), *dealer_btw, dienst, voorraad, *drempel, *locatie, *fabrikant, *leverancier,
              *opmerkingen, *aankoop, *houdbaar, verborgen);
    // Only the UPDATE has a ?21; the INSERT ends at ?20.
    if (id) s->bind(21, *id);
    if (auto r = s->uitvoeren(); !r) return fout(opslaan_fout(r.error()));
    // The new ID has to be taken before the writes below, because an insert into another table
    // would replace the last ID.
    std::int64_t product = nieuw ? db.laatste_id() : *id;
    // Recorded only now because the count needs the product's ID. The optional separates "no count
    // wanted" from an opening stock of 0, which is recorded as a count too.
    if (begin) {
        if (auto r = voorraad_telling_vastleggen(db, product, *begin, "Beginvoorraad", door); !r)
            return fout(opslaan_fout(r.error()));
    }
    // Three cases: no calculator in the input leaves the stored one as it was, one with a value
    // above 0 is inserted or replaces the product's row, and one without such a value deletes the
    // row. Deleting loses nothing, as LEES_SQL reads a missing row as zeros.
    if (*calc) {
        const Calculator& c = **calc;
        auto r = c.marge > 0 || c.toeslag > 0 || c.dealerkorting > 0
                     ? db.uitvoeren("INSERT INTO productcalculator (ProductID, MargePercentage, Toeslag, DealerKorting) "
                                    "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (ProductID) DO UPDATE SET "
                                    "MargePercentage = excluded.MargePercentage, Toeslag = excluded.Toeslag, "
                                    "DealerKorting = excluded.DealerKorting",
                                    product, c.marge, c.toeslag, c.dealerkorting)
                     : db.uitvoeren("DELETE FROM productcalculator WHERE ProductID = ?1", product);
        if (!r) return fout(opslaan_fout(r.error()));
    }
    return product;
}

// The inner block ends the transaction before the product is read back. The answer then holds the
// saved state with its new version, which the window needs for its next save. A refusal returns
// before the commit.
Uitkomst<Json> product_opslaan(Db& db, const Json& invoer, std::string_view door) {
    std::int64_t id = 0;
    {
        Transactie tx(db);
        if (tx.beginfout()) return fout(opslaan_fout(*tx.beginfout()));
        auto r = product_controleren_opslaan(db, invoer, door);
        if (!r) return fout(r.error());
        if (auto c = tx.commit(); !c) return fout(c.error());
        id = *r;
    }
    auto p = product_lezen(db, id);
    if (!p) return fout(p.error());
    Json uit = Json::object();
    uit["id"] = id;
    // Null when the product was deleted between the commit and this read; the save itself did
    // succeed.
    uit["product"] = *p ? naar_json(**p) : Json(nullptr);
    return uit;
}

Uitkomst<Json> product_verwijderen(Db& db, std::int64_t id) {
    // A single statement, so it needs no transaction of its own.
    if (auto r = db.uitvoeren("DELETE FROM producten WHERE ProductID = ?1", id); !r)
        return fout("Product verwijderen: " + r.error());
    // Deleting an ID that does not exist is no error in SQL; the number of changed rows tells that
    // the product was already gone.
    if (db.wijzigingen() == 0) return fout(std::string(tekst(PRODUCT_WEG)));
    Json uit = Json::object();
    uit["verwijderd"] = id;
    return uit;
}

}  // namespace vz
