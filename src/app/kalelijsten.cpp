/*
 * Pairs list names with fixed SQLite statements in a compile-time table and hands them out, either
 * all together or one by exact name. Nothing here opens a database or runs a statement; callers
 * get views on text that lives as long as the program. The statements for quotes and orders come
 * from one macro that pastes the document type into the text twice, as the string "1" or "4", so a
 * change to the macro changes both lists. The other texts are also built from literals joined at
 * compile time, so a piece must end in a space wherever the next one begins a new word.
 */
#include "app/kalelijsten.h"

namespace vz {

namespace {

// The quotes' and the orders' plain statement, which differ only in the kind of document. The
// invoices and orders made from each document are gathered once, as the list gathers them.
#define VERKOOPLIJST_KAAL(soort) \
     "SELECT c.CardsHandle, c.MasterID, c.FullCardID, c.CardID, c.CardType, (SELECT t.CardTypeText FROM cardtypes t " \
     "WHERE t.CardType = " soort "), st.StatusText, c.CardStatus, c.KlantID, k.Bedrijfsnaam, k.VolledigeNaam, " \
     "c.CardDatum, c.VervalDatum, c.KenmerkOpdrachtgever, (SELECT count(*) FROM cardlines l WHERE l.CardsHandle = " \
     "c.CardsHandle AND l.CardLineType = 0 AND l.IsTextRegel = 0), c.TotaalBedragExclBTW, c.TotaalBtwBedrag, " \
     "c.TotaalBedragInclBTW, a.f, a.o, q.FullCardID, (SELECT count(*) FROM termijnen tj WHERE tj.CardsHandle = " \
     "c.CardsHandle), c.UitvoerNaar, c.VerkoperNaam, c.Valuta, c.CompanyID, y.CompanyName FROM cards c JOIN klanten " \
     "k ON k.KlantID = c.KlantID LEFT JOIN cardstatus st ON st.CardStatus = c.CardStatus LEFT JOIN company y ON " \
     "y.CompanyID = c.CompanyID LEFT JOIN cards q ON q.CardsHandle = c.CardsHandleToOfferte LEFT JOIN (SELECT " \
     "d.CardsHandleToOfferte h, group_concat(CASE WHEN d.CardType = 0 THEN d.FullCardID END, ', ') f, " \
     "group_concat(CASE WHEN d.CardType = 4 THEN d.FullCardID END, ', ') o FROM cards d WHERE d.CardsHandleToOfferte " \
     "IS NOT NULL GROUP BY d.CardsHandleToOfferte) a ON a.h = c.CardsHandle WHERE c.CardType = " soort " AND " \
     "c.CardType <> 0 ORDER BY c.CardDatum DESC, c.CardID DESC"

// In Producten the stock starts from the newest 'telling' row: with a count of 10, VerkochtBij 4,
// later corrections of +2 and 7 sold in all, it gives 10 + 2 - (7 - 4) = 9. Without a count it
// starts from 0 and takes in all corrections and sales. A product whose VoorraadBijhouden is not 1
// has no row in v, so its stock is NULL and TeLaag is 0. The three parts of Bank must have the
// same sixteen columns for UNION ALL, which is why the last two are padded with nine NULLs; LIMIT
// -1 sets no limit in SQLite.
constexpr KaleLijst KALE_LIJSTEN[] = {
    {"Klanten",
     "SELECT k.KlantID, k.Bedrijfsnaam, l.LocatieNaam, k.VolledigeNaam, l.Adres, l.AdresRegel2, l.Postcode, l.Plaats, "
     "la.Landnaam, k.GeboorteDatum, k.Telefoon_THUIS, k.Telefoon_WERK, k.Telefoon_MOBIEL, (SELECT group_concat(Email, "
     "', ') FROM klantemail e WHERE e.KlantID = k.KlantID), f.n, f.dagen, f.omzet, k.Notities, k.Valuta, "
     "k.WooCustomerID, k.VisibilityFilter FROM klanten k LEFT JOIN klantlocaties l ON l.KlantID = k.KlantID AND "
     "l.IsFactuurAdres = 1 LEFT JOIN landen la ON la.ID = l.LandID LEFT JOIN (SELECT c.KlantID, count(*) n, "
     "avg(CASE WHEN c.TotaalBedragInclBTW - IFNULL((SELECT sum(p.BedragVoldaan) FROM cardpayments p WHERE "
     "p.CardsHandle = c.CardsHandle), 0) >= 0.00999 THEN julianday('now') - julianday(c.CardDatum) ELSE 0 END) dagen, "
     "sum(CASE WHEN c.CardDatum >= '2025-01-01' THEN c.TotaalBedragExclBTW END) omzet FROM cards c WHERE "
     "c.CardType = 0 GROUP BY c.KlantID) f ON f.KlantID = k.KlantID WHERE k.KlantID >= 1"},
    // The list's own fields (not every column of the product), its stock summed over the set of
    // counting invoices, the year's sold quantity from the year's invoices by their date.
    {"Producten",
     "WITH telt(CardsHandle) AS (SELECT c.CardsHandle FROM cards c WHERE c.CardType = 0 AND c.CardStatus <> 5 AND "
     "IFNULL(c.IsVoorschotNota, 0) = 0) SELECT p.ProductID AS ProductID, p.ProductCode AS ProductCode, "
     "p.Omschrijving AS Omschrijving, p.Eenheid AS Eenheid, IFNULL(g.Naam, '') AS Groep, p.BtwPercentage AS "
     "BtwPercentage, p.PrijsExclBTW AS PrijsExclBTW, p.PrijsInclBTW AS PrijsInclBTW, p.KostprijsExclBTW AS "
     "KostprijsExclBTW, p.SpecialePrijsExclBTW AS SpecialePrijsExclBTW, CASE WHEN p.PrijsExclBTW <> 0 THEN "
     "round((p.PrijsExclBTW - p.KostprijsExclBTW) / p.PrijsExclBTW * 100, 1) END AS Marge, p.IsDienst AS "
     "IsDienst, p.VoorraadBijhouden AS VoorraadBijhouden, v.Voorraad AS Voorraad, p.VoorraadDrempel AS "
     "VoorraadDrempel, CASE WHEN v.Voorraad IS NOT NULL AND v.Voorraad < p.VoorraadDrempel THEN 1 ELSE 0 END AS "
     "TeLaag, CASE WHEN v.Voorraad IS NOT NULL THEN round(v.Voorraad * p.KostprijsExclBTW, 2) END AS "
     "VoorraadWaarde, p.Locatie AS Locatie, p.Fabrikant AS Fabrikant, p.Leverancier AS Leverancier, p.Verborgen "
     "AS Verborgen, (SELECT COUNT(*) FROM productafbeeldingen a WHERE a.ProductID = p.ProductID) AS Afbeeldingen, "
     "julianday(p.GewijzigdOp) - 2415018.5 AS GewijzigdOp, s.Aantal AS VIP FROM producten p LEFT JOIN "
     "productgroepen g ON g.ID = p.ProductGroepID LEFT JOIN (SELECT q.ProductID AS ProductID, "
     "IFNULL(t.Hoeveelheid, 0) + IFNULL((SELECT SUM(m.Hoeveelheid) FROM voorraadmutaties m WHERE m.ProductID = "
     "q.ProductID AND m.Soort = 'correctie' AND m.ID > IFNULL(t.ID, 0)), 0) - (IFNULL((SELECT SUM(l.Hoeveelheid) "
     "FROM cardlines l WHERE l.ProductID = q.ProductID AND l.CardLineType = 0 AND +l.CardsHandle IN telt), 0) - "
     "IFNULL(t.VerkochtBij, 0)) AS Voorraad FROM producten q LEFT JOIN voorraadmutaties t ON t.ID = (SELECT "
     "MAX(m2.ID) FROM voorraadmutaties m2 WHERE m2.ProductID = q.ProductID AND m2.Soort = 'telling') WHERE "
     "q.VoorraadBijhouden = 1) v ON v.ProductID = p.ProductID LEFT JOIN (SELECT l.ProductID AS ProductID, "
     "SUM(l.Hoeveelheid) AS Aantal FROM cards c CROSS JOIN cardlines l ON l.CardsHandle = c.CardsHandle WHERE "
     "l.ProductID IS NOT NULL AND c.CardDatum BETWEEN '2025-01-01' AND '2025-12-31' AND c.CardType = 0 AND "
     "c.CardStatus <> 5 AND l.CardLineType = 0 AND IFNULL(c.IsVoorschotNota, 0) = 0 GROUP BY l.ProductID) s ON "
     "s.ProductID = p.ProductID"},
    {"Offertes", VERKOOPLIJST_KAAL("1")},
    {"Orders", VERKOOPLIJST_KAAL("4")},
    {"Concepten",
     "SELECT c.CardsHandle, c.MasterID, c.FullCardID, c.CardID, c.CardType, st.StatusText, c.CardStatus, c.KlantID, "
     "k.Bedrijfsnaam, k.VolledigeNaam, c.CardDatum, c.KenmerkOpdrachtgever, c.OrderNummer, (SELECT count(*) FROM "
     "cardlines l WHERE l.CardsHandle = c.CardsHandle AND l.CardLineType = 0 AND l.IsTextRegel = 0), "
     "c.TotaalBedragExclBTW, c.TotaalBtwBedrag, c.TotaalBedragInclBTW, (SELECT group_concat(d.CardType || ':' || "
     "d.CardsHandle || ':' || d.FullCardID, '|') FROM cards d WHERE d.CardsHandleToOfferte = c.CardsHandle AND "
     "d.CardsHandle <> c.CardsHandle), c.GewijzigdOp, c.GewijzigdDoor, c.VerkoperNaam, c.Valuta, c.CompanyID, "
     "y.CompanyName FROM cards c JOIN klanten k ON k.KlantID = c.KlantID LEFT JOIN cardstatus st ON st.CardStatus = "
     "c.CardStatus LEFT JOIN company y ON y.CompanyID = c.CompanyID WHERE c.CardType = 3 AND c.CardType <> 0 ORDER BY "
     "c.CardDatum DESC, c.CardID DESC"},
    {"FacturenVanKlant",
     "SELECT c.*, f.*, (SELECT count(*) FROM cardlines l WHERE l.CardsHandle = c.CardsHandle AND l.CardLineType = 0 "
     "AND l.IsTextRegel = 0), st.StatusText, y.CompanyName, pi.InvoiceFolder, pi.DetailedStatus FROM factuurstand f "
     "JOIN cards c ON c.CardsHandle = f.CardsHandle LEFT JOIN cardstatus st ON st.CardStatus = f.Status LEFT JOIN "
     "company y ON y.CompanyID = c.CompanyID LEFT JOIN peppolcards pc ON pc.UniquePK = (SELECT max(p.UniquePK) FROM "
     "peppolcards p WHERE p.CardsHandle = c.CardsHandle) LEFT JOIN peppolinvoices pi ON pi.InvoiceID = pc.InvoiceID "
     "WHERE f.KlantID = 7 ORDER BY c.FullCardID DESC"},
    // The newest 5 000 transactions with what they are linked to, then what the proposals
    // are chosen from: the open invoices with their open amounts (found in handle order, then
    // put in date order) and the expenses no processed transaction books, with their totals.
    {"Bank",
     "SELECT * FROM (SELECT b.ID, b.Datum, b.Bedrag, b.Valuta, b.Naam, b.Iban, b.Omschrijving, b.Status, g.Iban, "
     "b.CardsHandle, c.FullCardID, k.Bedrijfsnaam, b.BetalingID, b.Rekening, b.UitgaveID, u.Titel FROM "
     "banktransacties b LEFT JOIN bankibannegeren g ON g.Iban = b.Iban LEFT JOIN cards c ON c.CardsHandle = "
     "b.CardsHandle LEFT JOIN klanten k ON k.KlantID = c.KlantID LEFT JOIN uitgaven u ON u.ID = b.UitgaveID ORDER BY "
     "b.Datum DESC, b.ID DESC LIMIT 5000) UNION ALL SELECT * FROM (SELECT c.CardsHandle, c.CardDatum, o.Openstaand, "
     "c.Valuta, k.Bedrijfsnaam, k.BankRekeningNr, c.FullCardID, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
     "FROM (SELECT x.CardsHandle h, CASE WHEN x.CardType <> 0 OR x.CardStatus IN (4, 5) OR (x.TotaalBedragInclBTW - "
     "IFNULL((SELECT SUM(p.BedragVoldaan) FROM cardpayments p WHERE p.CardsHandle = x.CardsHandle), 0)) < 0.00999 "
     "THEN 0 ELSE round((x.TotaalBedragInclBTW - IFNULL((SELECT SUM(p.BedragVoldaan) FROM cardpayments p WHERE "
     "p.CardsHandle = x.CardsHandle), 0)), 4) END AS Openstaand FROM cards x WHERE x.CardType = 0 AND Openstaand > "
     "0.00999 LIMIT -1) o JOIN cards c ON c.CardsHandle = o.h LEFT JOIN klanten k ON k.KlantID = c.KlantID WHERE NOT "
     "EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle) ORDER BY c.CardDatum DESC, "
     "c.CardsHandle DESC) UNION ALL SELECT * FROM (SELECT u.ID, u.Datum, IFNULL((SELECT round(sum(r.TotaalInclBTW), "
     "2) FROM uitgaveregels r WHERE r.UitgaveID = u.ID), 0), u.IsBetaald, u.Titel, k.BankRekeningNr, k.Bedrijfsnaam, "
     "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL FROM uitgaven u LEFT JOIN klanten k ON k.KlantID = "
     "u.KlantID WHERE NOT EXISTS (SELECT 1 FROM banktransacties b WHERE b.UitgaveID = u.ID AND b.Status = "
     "'verwerkt') ORDER BY u.Datum DESC, u.ID DESC)"},
    {"Uitgaven",
     "SELECT u.*, k.Bedrijfsnaam, k.VolledigeNaam, y.CompanyName, r.excl, r.incl, r.aexcl, r.aincl, r.n, r.oms, "
     "(SELECT group_concat(DISTINCT kp.Naam) FROM uitgaveregels x JOIN kostenplaatsen kp ON kp.ID = x.KostenplaatsID "
     "WHERE x.UitgaveID = u.ID), (SELECT group_concat(DISTINCT x.BetaaldVia) FROM uitgaveregels x WHERE x.UitgaveID = "
     "u.ID AND x.BetaaldVia <> ''), (SELECT count(*) FROM uitgavebijlagen b WHERE b.UitgaveID = u.ID) FROM uitgaven u "
     "LEFT JOIN klanten k ON k.KlantID = u.KlantID LEFT JOIN company y ON y.CompanyID = u.CompanyID LEFT JOIN (SELECT "
     "UitgaveID, sum(TotaalExclBTW) excl, sum(TotaalInclBTW) incl, sum(CASE WHEN IsBtwAftrekbaar = 1 THEN "
     "TotaalExclBTW END) aexcl, sum(CASE WHEN IsBtwAftrekbaar = 1 THEN TotaalInclBTW END) aincl, count(*) n, "
     "group_concat(Omschrijving, ' · ') oms FROM uitgaveregels GROUP BY UitgaveID) r ON r.UitgaveID = u.ID ORDER BY "
     "u.Datum DESC, u.ID DESC"},
    {"Ingepland",
     "SELECT p.*, (SELECT count(*) FROM factuurplanninggemaakt g WHERE g.PlanningID = p.PlanningID AND "
     "g.Overgeslagen = 0), c.KlantID, k.Bedrijfsnaam, c.CompanyID, y.CompanyName, c.TotaalBedragExclBTW, "
     "c.TotaalBedragInclBTW, c.Valuta, (SELECT count(*) FROM cardlines l WHERE l.CardsHandle = c.CardsHandle AND "
     "l.CardLineType = 0 AND l.IsTextRegel = 0), x.Periode, x.CardsHandle, x.FullCardID, x.CardDatum FROM "
     "factuurplanning p JOIN cards c ON c.CardsHandle = p.CardsHandle LEFT JOIN klanten k ON k.KlantID = c.KlantID "
     "LEFT JOIN company y ON y.CompanyID = c.CompanyID LEFT JOIN (SELECT g.PlanningID, g.Periode, d.CardsHandle, "
     "d.FullCardID, d.CardDatum FROM factuurplanninggemaakt g LEFT JOIN cards d ON d.CardsHandle = g.CardsHandle "
     "WHERE g.ID = (SELECT max(m.ID) FROM factuurplanninggemaakt m WHERE m.PlanningID = g.PlanningID AND "
     "m.Overgeslagen = 0)) x ON x.PlanningID = p.PlanningID ORDER BY p.Naam COLLATE NOCASE, p.PlanningID"},
    // The sendings with their newest state and the invoice's number, amount and customer.
    {"PeppolOverzicht",
     "SELECT pc.*, pi.InvoiceFolder, pi.DetailedStatus, pi.InvoiceRecipient, c.FullCardID, c.TotaalBedragInclBTW, "
     "c.Valuta, c.CompanyID, k.Bedrijfsnaam FROM peppolcards pc LEFT JOIN peppolinvoices pi ON pi.rowid = (SELECT "
     "max(p2.rowid) FROM peppolinvoices p2 WHERE p2.InvoiceID = pc.InvoiceID) LEFT JOIN cards c ON c.CardsHandle = "
     "pc.CardsHandle LEFT JOIN klanten k ON k.KlantID = c.KlantID ORDER BY pc.DateCreate DESC"},
    // The year's invoices and credit notes with their open amount and paid state, in number order.
    {"ReeksZoek",
     "SELECT c.CardsHandle, c.FullCardID, c.CardID, c.CardType, c.CardStatus, st.StatusText, c.CardDatum, "
     "c.VervalDatum, c.KlantID, k.Bedrijfsnaam, k.VolledigeNaam, c.CompanyID, y.CompanyName, c.TotaalBedragExclBTW, "
     "c.TotaalBedragInclBTW, c.TotaalBedragInclBTW - IFNULL((SELECT sum(p.BedragVoldaan) FROM cardpayments p WHERE "
     "p.CardsHandle = c.CardsHandle), 0), c.Valuta, c.LanguageID FROM cards c JOIN klanten k ON k.KlantID = c.KlantID "
     "LEFT JOIN cardstatus st ON st.CardStatus = c.CardStatus LEFT JOIN company y ON y.CompanyID = c.CompanyID WHERE "
     "c.CardType = 0 AND c.CardStatus NOT IN (5, 8) AND c.CardDatum BETWEEN '2024-01-01' AND '2024-12-31' ORDER BY "
     "c.CardID"},
};

#undef VERKOOPLIJST_KAAL

}  // namespace

// The span points straight at the static table, without a copy, so it stays valid for the whole
// run and gives the entries in table order. Its size is taken from the array, so a new entry shows
// up here without further change. Whoever compares rows must know that Klanten and Producten have
// no ORDER BY, so SQLite may return their rows in any order. In Bank the meaning of a column
// depends on the part a row comes from: the third is the amount of a transaction, the open amount
// of an invoice or the total of an expense.
std::span<const KaleLijst> kale_lijsten() { return KALE_LIJSTEN; }

// The statement returned has no parameters to bind, because the values that could vary are written
// into it: customer 7 in FacturenVanKlant, the year 2025 in Producten, turnover from 2025-01-01 in
// Klanten and the year 2024 in ReeksZoek. A database without data for those values gives no rows
// or empty figures there, which is not an error. Klanten also depends on the moment it runs: its
// dagen averages the age of the open invoices and counts a paid one as 0, so an invoice open for
// 30 days and a paid one together give 15.
std::optional<std::string_view> kale_lijst(std::string_view naam) {
    // Names are compared character by character, so case and spaces count: "Bank" is found, "bank"
    // is not. The first match wins, so a second entry with the same name would still be in the
    // span of kale_lijsten but could not be reached here. "Orders" is the fourth entry: three
    // comparisons fail, then its sql is returned. That view points at the literal itself and not
    // at the loop variable, so it outlives the call.
    for (const auto& l : KALE_LIJSTEN)
        if (l.naam == naam) return l.sql;
    // Reached once the whole table has been compared without a match, also for an empty naam,
    // since no entry has an empty name. The caller has to test the optional before reading it; the
    // name passed in is not part of any result, so it cannot end up being run as SQL.
    return std::nullopt;
}

}  // namespace vz
