// A large administration for the list benchmarks: a file made through the program's own
// new-database road and then filled in bulk, the way ten years of use would leave it:
// customers with a head office, an invoice address and sometimes a delivery address;
// invoices of 2–5 lines (paid, part paid, open), credit notes against some of them, quotes,
// orders, drafts, scheduled documents, invoices sent over Peppol, bank transactions of which
// half are linked to a payment, and expenses of 1–3 lines. One transaction of INSERT … SELECT
// over a counter, so 100 000 invoices take seconds, not minutes.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "hulp.h"

namespace vz::bench_hulp {

struct Omvang {
    int klanten = 10'000;
    int producten = 20'000;
    int facturen = 100'000;
    int offertes = 20'000;
    int orders = 5'000;
    int concepten = 500;
    int ingepland = 300;
    int bank = 50'000;
    int uitgaven = 20'000;
};

// `Omvang` for `facturen` invoices, the other sizes in proportion to its defaults.
inline Omvang omvang_voor(long facturen) {
    Omvang o;
    const double k = facturen / double(o.facturen);
    for (int* v : {&o.klanten, &o.producten, &o.facturen, &o.offertes, &o.orders, &o.bank, &o.uitgaven})
        *v = std::max(1, int(*v * k));
    return o;
}

// `Omvang`'s defaults, or with VZ_BENCH_FACTUREN another number of invoices and the other
// sizes in proportion.
inline Omvang omvang_uit_omgeving() {
    if (const char* f = std::getenv("VZ_BENCH_FACTUREN"); f && std::atol(f) > 0) return omvang_voor(std::atol(f));
    return Omvang{};
}

namespace detail {

inline std::string teller(long n) {
    return "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " + std::to_string(n) + ") ";
}

// `aantal` documents of one kind, spread over ten years by number, each at one of the
// customers' head offices. Handles follow the dates, as in a file used for years: document n
// of a kind gets ((n - 1) * 1 000 000 / aantal) * 8 + plaats + 1, so the kinds interleave in
// time and each keeps its own of eight places.
inline std::string documenten(int plaats, int aantal, int soort, const std::string& status, const Omvang& o,
                              const std::string& voorvoegsel) {
    const std::string h =
        "(((n - 1) * 1000000 / " + std::to_string(aantal) + ") * 8 + " + std::to_string(plaats + 1) + ")";
    const std::string k = "(1 + (n * 7919) % " + std::to_string(o.klanten) + ")";
    const std::string datum = "date('2016-01-01', '+' || ((n - 1) * 3650 / " + std::to_string(aantal) + ") || ' days')";
    return teller(aantal) +
           "INSERT INTO cards (CardsHandle, MasterID, CardType, CardStatus, KlantID, LocatieID, CardDatum, VervalDatum, "
           "CardID, CardsEngine, FullCardID, GewijzigdOp) SELECT " +
           h + ", " + h + ", " + std::to_string(soort) + ", " + status + ", " + k + ", " + k + ", " + datum +
           ", date(" + datum + ", '+30 days'), n, 1, '" + voorvoegsel + "' || substr(" + datum +
           ", 1, 4) || '-' || printf('%06d', n), " + datum + " || ' 10:00:00' FROM r;";
}

// 2–5 lines for every document (4.2 on average), each a product of the catalogue with its price.
inline std::string regels(const Omvang& o) {
    const std::string p = "(1 + ((c.CardsHandle * 31 + k.n * 7) % " + std::to_string(o.producten) + "))";
    return "WITH k(n) AS (VALUES (1), (2), (3), (4), (5)) "
           "INSERT INTO cardlines (CardsHandle, SortOrder, CardLineType, ProductID, ProductCode, Omschrijving, Eenheid, "
           "Hoeveelheid, EenheidsPrijsExclBTW, EenheidsBtwPercentage, TotaalPrijsExclBTWzonderKorting, "
           "TotaalPrijsInclBTWzonderKorting, TotaalPrijsExclBTW, TotaalPrijsInclBTW, KostPrijsExclBTW) "
           "SELECT c.CardsHandle, k.n, 0, " + p + ", 'P' || " + p +
           ", 'Product nummer ' || " + p + ", 'stuk', 1 + k.n % 3, p.PrijsExclBTW, 21, (1 + k.n % 3) * p.PrijsExclBTW, "
           "round((1 + k.n % 3) * p.PrijsExclBTW * 1.21, 2), (1 + k.n % 3) * p.PrijsExclBTW, "
           "round((1 + k.n % 3) * p.PrijsExclBTW * 1.21, 2), p.KostprijsExclBTW "
           "FROM cards c JOIN k ON k.n <= CASE c.CardID % 5 WHEN 0 THEN 2 WHEN 1 THEN 4 ELSE 5 END "
           "JOIN producten p ON p.ProductID = " + p + " ORDER BY c.CardsHandle, k.n;";
}

}  // namespace detail

// Fills `db` (a new database, schema completed) with an administration of `o`'s size.
inline void grootbestand_vullen(Db& db, const Omvang& o) {
    using detail::documenten;
    using detail::regels;
    using detail::teller;
    // The whole fill is one transaction: a page cache that holds it keeps SQLite from spilling
    // pages to the file halfway.
    std::string sql = "PRAGMA cache_size = -524288; BEGIN;";
    // Customers: every third a person; a head office that is the invoice address, every
    // fourth a second delivery address, two e-mail addresses for every fifth.
    sql += teller(o.klanten) +
           "INSERT INTO klanten (KlantID, IsBedrijf, Bedrijfsnaam, VolledigeNaam, Telefoon_WERK, BtwNummer, "
           "BetalingsTermijn, GewijzigdOp) SELECT n, n % 3 <> 0, CASE WHEN n % 3 <> 0 THEN 'Bedrijf ' || n || ' B.V.' "
           "ELSE '' END, 'Contact ' || n, '010-' || printf('%07d', n), CASE WHEN n % 3 <> 0 THEN 'NL' || printf('%09d', n) "
           "|| 'B01' ELSE '' END, 30, '2025-01-01 09:00:00' FROM r;";
    sql += teller(o.klanten) +
           "INSERT INTO klantlocaties (LocatieID, KlantID, LocatieNaam, Adres, Postcode, Plaats, LandID, IsHoofdLocatie, "
           "IsFactuurAdres, IsOfferteAdres, IsOrderAdres) SELECT n, n, 'Hoofdkantoor', 'Straat ' || n, printf('%04d', 1000 + "
           "n % 9000) || ' AB', 'Plaats ' || (n % 400), 151, 1, 1, 1, 1 FROM r;";
    sql += teller(o.klanten / 4) +
           "INSERT INTO klantlocaties (LocatieID, KlantID, LocatieNaam, Adres, Postcode, Plaats, LandID, IsBezorgAdres) "
           "SELECT " + std::to_string(o.klanten) + " + n, n * 4, 'Magazijn', 'Industrieweg ' || n, '2000 CD', "
           "'Plaats ' || (n % 300), 151, 1 FROM r;";
    sql += teller(o.klanten) +
           "INSERT INTO klantemail (KlantID, Email, VolledigeNaam) SELECT n, 'info' || n || '@klant.nl', 'Contact ' || n "
           "FROM r;";
    sql += teller(o.klanten / 5) +
           "INSERT INTO klantemail (KlantID, Email, VolledigeNaam, IsUseOnOfferteEmail) SELECT n * 5, 'inkoop' || n || "
           "'@klant.nl', 'Inkoop', 0 FROM r;";
    // The catalogue: half keeps stock, a group for each tenth.
    sql += teller(20) + "INSERT INTO productgroepen (Naam) SELECT 'Groep ' || n FROM r;";
    sql += teller(o.producten) +
           "INSERT INTO producten (ProductID, ProductCode, Omschrijving, Eenheid, ProductGroepID, PrijsExclBTW, "
           "KostprijsExclBTW, VoorraadBijhouden, Leverancier, AangemaaktOp) SELECT n, 'P' || n, 'Product nummer ' || n, "
           "'stuk', CASE WHEN n % 10 = 0 THEN NULL ELSE 1 + n % 20 END, (n % 200) + 0.95, (n % 200) * 0.6, n % 2, "
           "'Leverancier ' || (n % 40), '2020-01-01 09:00:00' FROM r;";
    // Documents. An invoice's paid state follows from its payments (the view factuurstand);
    // every twentieth open one has had a reminder.
    const int ncredit = std::max(1, o.facturen / 50);
    sql += documenten(0, o.facturen, 0, "CASE WHEN n % 20 = 2 THEN 10 ELSE 0 END", o, "F");
    sql += documenten(1, ncredit, 2, "1", o, "C");
    sql += documenten(2, o.offertes, 1, "CASE n % 4 WHEN 0 THEN 7 WHEN 1 THEN 6 ELSE 2 END", o, "O");
    sql += documenten(3, o.orders, 4, "CASE n % 2 WHEN 0 THEN 3 ELSE 0 END", o, "B");
    sql += documenten(4, o.concepten, 3, "8", o, "");
    sql += documenten(5, o.ingepland, 0, "5", o, "I");
    sql += "UPDATE cards SET IsIngeplandRecord = 1, IngeplandInterval = 1, IngeplandVanDatum = CardDatum WHERE "
           "CardsHandle % 8 = 6;";
    sql += regels(o);
    // Credit notes take back the lines of an invoice in full: the m-th those of invoice 50m - 49.
    sql += "UPDATE cardlines SET Hoeveelheid = -Hoeveelheid, TotaalPrijsExclBTWzonderKorting = "
           "-TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting = -TotaalPrijsInclBTWzonderKorting, "
           "TotaalPrijsExclBTW = -TotaalPrijsExclBTW, TotaalPrijsInclBTW = -TotaalPrijsInclBTW WHERE CardsHandle % 8 = 2;";
    sql += "UPDATE cards SET CardsHandleToOrigineel = ((CardID * 50 - 50) * 1000000 / " + std::to_string(o.facturen) +
           ") * 8 + 1 WHERE CardsHandle % 8 = 2;";
    // An order comes from the quote of its number.
    sql += "UPDATE cards SET CardsHandleToOfferte = ((CardID - 1) * 1000000 / " + std::to_string(o.offertes) +
           ") * 8 + 3 WHERE CardsHandle % 8 = 4 AND CardID <= " + std::to_string(o.offertes) + ";";
    sql += "UPDATE cards SET TotaalBedragExclBTW = s.e, TotaalBedragInclBTW = s.i, TotaalExclBTWZonderKorting = s.e, "
           "TotaalInclBTWZonderKorting = s.i FROM (SELECT CardsHandle h, sum(TotaalPrijsExclBTW) e, "
           "round(sum(TotaalPrijsInclBTW), 2) i FROM cardlines GROUP BY CardsHandle) s WHERE s.h = cards.CardsHandle;";
    // Payments: an invoice of the last quarter is paid, paid half or still open by turns; an
    // older one is paid in full, except one in a hundred that was never paid. A credit note
    // settles its original.
    const std::string recent = "CardDatum >= date('2016-01-01', '+3560 days')";
    sql += "INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan) SELECT CardsHandle, "
           "CASE WHEN " + recent + " AND CardID % 3 = 1 THEN round(TotaalBedragInclBTW / 2, 2) ELSE "
           "TotaalBedragInclBTW END, 'Bank', date(CardDatum, '+14 days') FROM cards WHERE CardType = 0 AND "
           "IsIngeplandRecord = 0 AND CASE WHEN " + recent + " THEN CardID % 3 <> 2 ELSE CardID % 100 <> 0 END "
           "ORDER BY CardsHandle;";
    sql += "INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan, CreditCardsHandle) "
           "SELECT c.CardsHandleToOrigineel, -c.TotaalBedragInclBTW, 'Creditfactuur', c.CardDatum, c.CardsHandle FROM "
           "cards c WHERE c.CardType = 2;";
    // Every tenth invoice went over Peppol.
    sql += "INSERT INTO peppolcards (InvoiceID, IsSendToBugTracker, DateCreate, CardsHandle) SELECT 'inv-' || "
           "CardsHandle, 0, CardDatum || ' 12:00:00', CardsHandle FROM cards WHERE CardType = 0 AND IsIngeplandRecord = 0 "
           "AND CardID % 10 = 0;";
    // Schedules for the scheduled documents.
    sql += "INSERT INTO factuurplanning (CardsHandle, Naam, Eenheid, Elke, Anker, AangemaaktOp) SELECT CardsHandle, "
           "'Abonnement ' || CardsHandle, 'maand', 1, CardDatum, CardDatum FROM cards WHERE IsIngeplandRecord = 1;";
    // Bank: the even ones are the payments of invoices and linked, the odd ones wait: mostly
    // costs going out, every seventh money coming in.
    sql += teller(o.bank) +
           "INSERT INTO banktransacties (Referentie, Rekening, Datum, Bedrag, Naam, Iban, Omschrijving, Status, "
           "CardsHandle, BetalingID, OpgehaaldOp) SELECT 'ref-' || n, 'NL91ABNA0417164300', date('2016-01-01', '+' || "
           "(n * 3650 / " + std::to_string(o.bank) + ") || ' days'), CASE WHEN p.UniquePK IS NOT NULL THEN p.BedragVoldaan "
           "WHEN n % 7 = 1 THEN (n % 900) + 0.25 ELSE -(n % 500) - 0.5 END, 'Tegenpartij ' || (n % 700), 'NL' || printf('%02d', n % 90 + 10) || 'RABO' || "
           "printf('%010d', n % 7000), 'Omschrijving ' || n, CASE WHEN p.UniquePK IS NULL THEN 'nieuw' ELSE 'verwerkt' END, "
           "p.CardsHandle, p.UniquePK, '2026-01-01 08:00:00' FROM r LEFT JOIN cardpayments p ON n % 2 = 0 AND "
           "p.UniquePK = n / 2 AND p.CreditCardsHandle IS NULL;";
    sql += teller(o.uitgaven) +
           "INSERT INTO uitgaven (ID, Datum, Titel, IsBetaald, GewijzigdOp) SELECT n, date('2016-01-01', '+' || (n * 3650 / " +
           std::to_string(o.uitgaven) + ") || ' days'), 'Uitgave ' || n, n % 4 <> 0, '2025-01-01 09:00:00' FROM r;";
    sql += "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " + std::to_string(o.uitgaven) +
           "), k(n) AS (VALUES (1), (2), (3)) INSERT INTO uitgaveregels (UitgaveID, Volgorde, Omschrijving, BetaaldVia, "
           "Aantal, PrijsExclBTW, BtwPercentage) SELECT r.n, k.n, 'Kosten ' || k.n, 'Bank', 1, (r.n % 300) + k.n * 10.25, "
           "21 FROM r JOIN k ON k.n <= 1 + r.n % 3;";
    sql += "COMMIT;";
    zeker(db.exec(sql));
    zeker(db.exec("PRAGMA cache_size = -2000; ANALYZE"));
}

// A new file at `pad` of `o`'s size: made as the program makes a new database, completed as
// every opening completes it, then filled.
inline void grootbestand_maken(const std::string& pad, const Omvang& o) {
    Db db = programmabestand_maken(pad);
    grootbestand_vullen(db, o);
}

}  // namespace vz::bench_hulp
