// The lists' back-end calls on a large administration (100 000 invoices, 10 000 customers,
// 20 000 products, 20 000 quotes, 50 000 bank transactions, 20 000 expenses; the sizes of
// `Omvang`): each list opdracht through the dispatcher with its answer written as the bridge
// sends it, beside one plain SELECT of the same rows and fields as its peer, and the two in
// turn with their ratio ("x" of <list>/verhouding). Goals: each list at most 2× its peer;
// `reeks_zoek` and `peppol_overzicht` at most 1.5×.
// VZ_BENCH_FACTUREN sets another number of invoices (the other sizes follow in proportion).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/registratie.h"
#include "db/staat.h"
#include "grootbestand.h"
#include "kern/dispatcher.h"
#include "kern/jsontekst.h"
#include "kern/kern.h"

namespace {

using namespace vz;

struct Administratie {
    bench_hulp::Werkmap map{"lijsten"};
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten = diensten_bouwen();
    Administratie() {
        bench_hulp::Omvang o;
        if (const char* f = std::getenv("VZ_BENCH_FACTUREN"); f && std::atoi(f) > 0) {
            const double k = std::atoi(f) / double(o.facturen);
            for (int* v : {&o.klanten, &o.producten, &o.facturen, &o.offertes, &o.orders, &o.bank, &o.uitgaven})
                *v = std::max(1, int(*v * k));
        }
        const std::string pad = (map.map / "groot.sqlite").string();
        bench_hulp::grootbestand_maken(pad, o);
        staat = std::unique_ptr<DatabaseStaat>(new DatabaseStaat{pad, bench_hulp::zeker(Db::openen(pad)), {}, nullptr, {}});
        alle_arms_registreren(arms);
    }
};

Administratie& administratie() {
    static Administratie a;
    return a;
}

const Aanroeper WIE{"0123456789abcdef", "bench"};

// The answer's JSON text as the bridge takes it: a written answer's own bytes, else the text
// the library writes of the tree; its size.
std::size_t antwoordtekst(const Json& r) {
    if (const auto* g = geschreven_json(r)) return g->size();
    std::string tekst = json_schrijven(r);
    benchmark::DoNotOptimize(tekst);
    return tekst.size();
}

// One opdracht as the page asks it: the dispatcher, the arm, and the answer's JSON text.
void opdracht(benchmark::State& st, const char* naam, const char* args) {
    auto& a = administratie();
    const Json j = Json::parse(args);
    std::size_t bytes = 0;
    for (auto _ : st) {
        auto r = opdracht_uitvoeren(a.arms, a.diensten, *a.staat, WIE, naam, j);
        if (!r) {
            st.SkipWithError(r.error().c_str());
            return;
        }
        bytes = antwoordtekst(*r);
    }
    st.counters["kB"] = double(bytes) / 1024;
}

// One run of the peer: one statement, every row stepped and every column read; its rows.
std::size_t kaal_lezen(const char* sql) {
    auto s = bench_hulp::zeker(administratie().staat->db.prepare(sql));
    std::size_t rijen = 0;
    while (bench_hulp::zeker(s.stap())) {
        for (int c = 0; c < s.kolommen(); ++c) benchmark::DoNotOptimize(s.tekst_zicht(c));
        ++rijen;
    }
    return rijen;
}

void kaal(benchmark::State& st, const char* sql) {
    administratie();  // made before the first round is timed
    std::size_t rijen = 0;
    for (auto _ : st) rijen = kaal_lezen(sql);
    st.counters["rijen"] = double(rijen);
}

// The opdracht and its peer one after the other in each round, so that both meet the same
// load: "x" is the opdracht's time over the peer's (the goal's ratio).
void verhouding(benchmark::State& st, const char* naam, const char* args, const char* sql) {
    auto& a = administratie();
    const Json j = Json::parse(args);
    using Klok = std::chrono::steady_clock;
    Klok::duration lijst{}, peer{};
    for (auto _ : st) {
        const auto t0 = Klok::now();
        auto r = opdracht_uitvoeren(a.arms, a.diensten, *a.staat, WIE, naam, j);
        if (!r) {
            st.SkipWithError(r.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(antwoordtekst(*r));
        const auto t1 = Klok::now();
        benchmark::DoNotOptimize(kaal_lezen(sql));
        const auto t2 = Klok::now();
        lijst += t1 - t0;
        peer += t2 - t1;
    }
    st.counters["x"] = peer.count() > 0 ? double(lijst.count()) / double(peer.count()) : 0;
}

struct Lijst {
    const char* naam;
    const char* opdracht;
    const char* args;
    const char* kaal;  // the same rows and fields in one plain statement
};

// The quotes' and the orders' plain statement, which differ only in the kind of document.
#define VERKOOPLIJST_KAAL(soort) \
     "SELECT c.CardsHandle, c.MasterID, c.FullCardID, c.CardID, c.CardType, t.CardTypeText, st.StatusText, " \
     "c.CardStatus, c.KlantID, k.Bedrijfsnaam, k.VolledigeNaam, c.CardDatum, c.VervalDatum, c.KenmerkOpdrachtgever, " \
     "(SELECT count(*) FROM cardlines l WHERE l.CardsHandle = c.CardsHandle AND l.CardLineType = 0 AND " \
     "l.IsTextRegel = 0), c.TotaalBedragExclBTW, c.TotaalBtwBedrag, c.TotaalBedragInclBTW, (SELECT " \
     "group_concat(d.FullCardID, ', ') FROM cards d WHERE d.CardsHandleToOfferte = c.CardsHandle AND d.CardType = 0), " \
     "(SELECT group_concat(d.FullCardID, ', ') FROM cards d WHERE d.CardsHandleToOfferte = c.CardsHandle AND " \
     "d.CardType = 4), q.FullCardID, (SELECT count(*) FROM termijnen tj WHERE tj.CardsHandle = c.CardsHandle), " \
     "c.UitvoerNaar, c.VerkoperNaam, c.Valuta, c.CompanyID, y.CompanyName FROM cards c JOIN klanten k ON k.KlantID = " \
     "c.KlantID JOIN cardtypes t ON t.CardType = c.CardType LEFT JOIN cardstatus st ON st.CardStatus = c.CardStatus " \
     "LEFT JOIN company y ON y.CompanyID = c.CompanyID LEFT JOIN cards q ON q.CardsHandle = c.CardsHandleToOfferte " \
     "WHERE c.CardType = " soort " AND c.CardType <> 0 ORDER BY c.CardDatum DESC, c.CardID DESC"

// Each peer reads what its list answers: the same rows in the same order with the same
// fields, the figures summed per row included (open amounts from each document's own
// payments, line counts, stock, names gathered from other tables), written as one plain
// statement without the list's finer rules (documents in creation, fallbacks for empty names).
const Lijst LIJSTEN[] = {
    {"Klanten", "klanten", "{}",
     "SELECT k.KlantID, k.Bedrijfsnaam, l.LocatieNaam, k.VolledigeNaam, l.Adres, l.AdresRegel2, l.Postcode, l.Plaats, "
     "la.Landnaam, k.GeboorteDatum, k.Telefoon_THUIS, k.Telefoon_WERK, k.Telefoon_MOBIEL, (SELECT group_concat(Email, "
     "', ') FROM klantemail e WHERE e.KlantID = k.KlantID), f.n, f.dagen, f.omzet, k.Notities, k.Valuta, "
     "k.WooCustomerID, k.VisibilityFilter FROM klanten k LEFT JOIN klantlocaties l ON l.KlantID = k.KlantID AND "
     "l.IsFactuurAdres = 1 LEFT JOIN landen la ON la.ID = l.LandID LEFT JOIN (SELECT c.KlantID, count(*) n, "
     "avg(CASE WHEN c.TotaalBedragInclBTW - IFNULL((SELECT sum(p.BedragVoldaan) FROM cardpayments p WHERE "
     "p.CardsHandle = c.CardsHandle), 0) >= 0.00999 THEN julianday('now') - julianday(c.CardDatum) ELSE 0 END) dagen, "
     "sum(CASE WHEN c.CardDatum >= '2025-01-01' THEN c.TotaalBedragExclBTW END) omzet FROM cards c WHERE "
     "c.CardType = 0 GROUP BY c.KlantID) f ON f.KlantID = k.KlantID WHERE k.KlantID >= 1"},
    {"Producten", "producten_lijst", R"({"vip": {"van": "2025-01-01", "tot": "2025-12-31"}})",
     "SELECT p.*, g.Naam, v.Voorraad, (SELECT count(*) FROM productafbeeldingen a WHERE a.ProductID = p.ProductID), "
     "s.n FROM producten p LEFT JOIN productgroepen g ON g.ID = p.ProductGroepID LEFT JOIN productvoorraad v ON "
     "v.ProductID = p.ProductID LEFT JOIN (SELECT l.ProductID, sum(l.Hoeveelheid) n FROM cardlines l JOIN cards c ON "
     "c.CardsHandle = l.CardsHandle WHERE c.CardType = 0 AND l.CardLineType = 0 AND c.CardDatum BETWEEN '2025-01-01' "
     "AND '2025-12-31' GROUP BY l.ProductID) s ON s.ProductID = p.ProductID"},
    {"Offertes", "offertes", "{}", VERKOOPLIJST_KAAL("1")},
    {"Orders", "orders", "{}", VERKOOPLIJST_KAAL("4")},
    {"Concepten", "concepten", "{}",
     "SELECT c.CardsHandle, c.MasterID, c.FullCardID, c.CardID, c.CardType, st.StatusText, c.CardStatus, c.KlantID, "
     "k.Bedrijfsnaam, k.VolledigeNaam, c.CardDatum, c.KenmerkOpdrachtgever, c.OrderNummer, (SELECT count(*) FROM "
     "cardlines l WHERE l.CardsHandle = c.CardsHandle AND l.CardLineType = 0 AND l.IsTextRegel = 0), "
     "c.TotaalBedragExclBTW, c.TotaalBtwBedrag, c.TotaalBedragInclBTW, (SELECT group_concat(d.CardType || ':' || "
     "d.CardsHandle || ':' || d.FullCardID, '|') FROM cards d WHERE d.CardsHandleToOfferte = c.CardsHandle AND "
     "d.CardsHandle <> c.CardsHandle), c.GewijzigdOp, c.GewijzigdDoor, c.VerkoperNaam, c.Valuta, c.CompanyID, "
     "y.CompanyName FROM cards c JOIN klanten k ON k.KlantID = c.KlantID LEFT JOIN cardstatus st ON st.CardStatus = "
     "c.CardStatus LEFT JOIN company y ON y.CompanyID = c.CompanyID WHERE c.CardType = 3 AND c.CardType <> 0 ORDER BY "
     "c.CardDatum DESC, c.CardID DESC"},
    {"FacturenVanKlant", "facturen", R"({"klantId": 7})",
     "SELECT c.*, f.*, (SELECT count(*) FROM cardlines l WHERE l.CardsHandle = c.CardsHandle AND l.CardLineType = 0 "
     "AND l.IsTextRegel = 0), st.StatusText, y.CompanyName, pi.InvoiceFolder, pi.DetailedStatus FROM factuurstand f "
     "JOIN cards c ON c.CardsHandle = f.CardsHandle LEFT JOIN cardstatus st ON st.CardStatus = f.Status LEFT JOIN "
     "company y ON y.CompanyID = c.CompanyID LEFT JOIN peppolcards pc ON pc.UniquePK = (SELECT max(p.UniquePK) FROM "
     "peppolcards p WHERE p.CardsHandle = c.CardsHandle) LEFT JOIN peppolinvoices pi ON pi.InvoiceID = pc.InvoiceID "
     "WHERE f.KlantID = 7 ORDER BY c.FullCardID DESC"},
    // The newest 5 000 transactions with what they are linked to, then what the proposals
    // are chosen from: the open invoices with their open amounts and the expenses no
    // processed transaction books, with their totals.
    {"Bank", "bank", R"({"filter": "alle"})",
     "SELECT * FROM (SELECT b.ID, b.Datum, b.Bedrag, b.Valuta, b.Naam, b.Iban, b.Omschrijving, b.Status, g.Iban, "
     "b.CardsHandle, c.FullCardID, k.Bedrijfsnaam, b.BetalingID, b.Rekening, b.UitgaveID, u.Titel FROM "
     "banktransacties b LEFT JOIN bankibannegeren g ON g.Iban = b.Iban LEFT JOIN cards c ON c.CardsHandle = "
     "b.CardsHandle LEFT JOIN klanten k ON k.KlantID = c.KlantID LEFT JOIN uitgaven u ON u.ID = b.UitgaveID ORDER BY "
     "b.Datum DESC, b.ID DESC LIMIT 5000) UNION ALL SELECT * FROM (SELECT c.CardsHandle, c.CardDatum, "
     "c.TotaalBedragInclBTW - IFNULL((SELECT sum(p.BedragVoldaan) FROM cardpayments p WHERE p.CardsHandle = "
     "c.CardsHandle), 0) o, c.Valuta, k.Bedrijfsnaam, k.BankRekeningNr, c.FullCardID, NULL, NULL, NULL, NULL, NULL, "
     "NULL, NULL, NULL, NULL FROM cards c LEFT JOIN klanten k ON k.KlantID = c.KlantID WHERE c.CardType = 0 AND "
     "c.CardStatus NOT IN (4, 5) AND o >= 0.00999 ORDER BY c.CardDatum DESC, c.CardsHandle DESC) UNION ALL SELECT "
     "u.ID, u.Datum, (SELECT sum(r.TotaalInclBTW) FROM uitgaveregels r WHERE r.UitgaveID = u.ID), u.IsBetaald, "
     "u.Titel, k.BankRekeningNr, k.Bedrijfsnaam, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL FROM uitgaven u "
     "LEFT JOIN klanten k ON k.KlantID = u.KlantID WHERE NOT EXISTS (SELECT 1 FROM banktransacties b WHERE "
     "b.UitgaveID = u.ID AND b.Status = 'verwerkt')"},
    {"Uitgaven", "uitgaven", "{}",
     "SELECT u.*, k.Bedrijfsnaam, k.VolledigeNaam, y.CompanyName, r.excl, r.incl, r.aexcl, r.aincl, r.n, r.oms, "
     "(SELECT group_concat(DISTINCT kp.Naam) FROM uitgaveregels x JOIN kostenplaatsen kp ON kp.ID = x.KostenplaatsID "
     "WHERE x.UitgaveID = u.ID), (SELECT group_concat(DISTINCT x.BetaaldVia) FROM uitgaveregels x WHERE x.UitgaveID = "
     "u.ID AND x.BetaaldVia <> ''), (SELECT count(*) FROM uitgavebijlagen b WHERE b.UitgaveID = u.ID) FROM uitgaven u "
     "LEFT JOIN klanten k ON k.KlantID = u.KlantID LEFT JOIN company y ON y.CompanyID = u.CompanyID LEFT JOIN (SELECT "
     "UitgaveID, sum(TotaalExclBTW) excl, sum(TotaalInclBTW) incl, sum(CASE WHEN IsBtwAftrekbaar = 1 THEN "
     "TotaalExclBTW END) aexcl, sum(CASE WHEN IsBtwAftrekbaar = 1 THEN TotaalInclBTW END) aincl, count(*) n, "
     "group_concat(Omschrijving, ' · ') oms FROM uitgaveregels GROUP BY UitgaveID) r ON r.UitgaveID = u.ID ORDER BY "
     "u.Datum DESC, u.ID DESC"},
    {"Ingepland", "planningen", "{}",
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
    {"PeppolOverzicht", "peppol_overzicht", "{}",
     "SELECT pc.*, pi.InvoiceFolder, pi.DetailedStatus, pi.InvoiceRecipient, c.FullCardID, c.TotaalBedragInclBTW, "
     "c.Valuta, c.CompanyID, k.Bedrijfsnaam FROM peppolcards pc LEFT JOIN peppolinvoices pi ON pi.rowid = (SELECT "
     "max(p2.rowid) FROM peppolinvoices p2 WHERE p2.InvoiceID = pc.InvoiceID) LEFT JOIN cards c ON c.CardsHandle = "
     "pc.CardsHandle LEFT JOIN klanten k ON k.KlantID = c.KlantID ORDER BY pc.DateCreate DESC"},
    // The year's invoices and credit notes with their open amount and paid state, in number order.
    {"ReeksZoek", "reeks_zoek", R"({"van": "2024-01-01", "tot": "2024-12-31", "soorten": ["factuur", "credit"]})",
     "SELECT c.CardsHandle, c.FullCardID, c.CardID, c.CardType, c.CardStatus, st.StatusText, c.CardDatum, "
     "c.VervalDatum, c.KlantID, k.Bedrijfsnaam, k.VolledigeNaam, c.CompanyID, y.CompanyName, c.TotaalBedragExclBTW, "
     "c.TotaalBedragInclBTW, c.TotaalBedragInclBTW - IFNULL((SELECT sum(p.BedragVoldaan) FROM cardpayments p WHERE "
     "p.CardsHandle = c.CardsHandle), 0), c.Valuta, c.LanguageID FROM cards c JOIN klanten k ON k.KlantID = c.KlantID "
     "LEFT JOIN cardstatus st ON st.CardStatus = c.CardStatus LEFT JOIN company y ON y.CompanyID = c.CompanyID WHERE "
     "c.CardType = 0 AND c.CardStatus NOT IN (5, 8) AND c.CardDatum BETWEEN '2024-01-01' AND '2024-12-31' ORDER BY "
     "c.CardID"},
};

const bool geregistreerd = [] {
    for (const auto& l : LIJSTEN) {
        benchmark::RegisterBenchmark((std::string(l.naam) + "/opdracht").c_str(), opdracht, l.opdracht, l.args)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(l.naam) + "/kaal").c_str(), kaal, l.kaal)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(l.naam) + "/verhouding").c_str(), verhouding, l.opdracht, l.args,
                                     l.kaal)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
