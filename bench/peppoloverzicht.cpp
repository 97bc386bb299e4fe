// Speed of the PEPPOL overview (`peppol_overzicht`) over 20 000 sendings (each with one or two
// state rows and its action-log entry among other entries), 2 000 refused attempts and 5 000
// received documents; goal 300 ms. The statements have no LIMIT and three correlated lookups
// per sending. The peer reads the same tables whole without any lookup: what the overview
// pays in SQL alone.
#include <benchmark/benchmark.h>

#include <string>

#include "hulp.h"
#include "peppol/overzicht.h"
#include "peppol/peppol_sleutels.h"
#include "uitgaven/peppolinbox.h"

using namespace vz;
using namespace vz::bench_hulp;

namespace {

constexpr int DOCUMENTEN = 20000, VERZENDINGEN = 20000, POGINGEN = 2000, ONTVANGEN = 5000;

Db& database() {
    static NieuweDatabase n("peppoloverzicht");
    static bool klaar = [] {
        Db& d = n.db;
        zeker(d.exec("PRAGMA foreign_keys = OFF"));
        Transactie t(d);
        zeker(d.exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 500) "
                     "INSERT INTO klanten (KlantID, Bedrijfsnaam, VisibilityFilter) SELECT n, 'Klant ' || n, 0 FROM r"));
        zeker(d.exec(kaarten_sql(d, DOCUMENTEN,
                                 "CardsHandle, MasterID, KlantID, CompanyID, CardType, CardStatus, CardID, FullCardID, "
                                 "CardDatum, TotaalBedragInclBTW, Valuta",
                                 "n, n, 1 + n % 500, 1, 0, 2, n, 'F2024-' || n, '2024-03-01', 50 + (n % 977), 'EUR'")));
        // Sending n of invoice n, a day number in 2024; every third has a second, newer state.
        zeker(d.exec(rijen_sql(d, "peppolcards", VERZENDINGEN, "CardsHandle, InvoiceID, IsSendToBugTracker, DateCreate",
                               "n, 'msg-' || n, 0, 45292 + n / 100.0")));
        zeker(d.exec(rijen_sql(d, "peppolinvoices", VERZENDINGEN,
                               "CompanyID, InvoiceID, InvoiceSender, InvoiceRecipient, InvoiceDirection, InvoiceFolder, "
                               "InvoiceCreated, InvoiceConfirmed, DetailedStatus",
                               "1, 'msg-' || n, '0106:1', '0106:' || n, 'OUTGOING', 'OUTBOX', '2024-03-01', 0, ''")));
        zeker(d.exec("INSERT INTO peppolinvoices (CompanyID, InvoiceID, InvoiceSender, InvoiceRecipient, "
                     "InvoiceDirection, InvoiceFolder, InvoiceCreated, InvoiceConfirmed, DetailedStatus) "
                     "SELECT 1, InvoiceID, '0106:1', '0106:x', 'OUTGOING', CASE WHEN UniquePK % 2 THEN 'SENT' ELSE "
                     "'FAILED' END, '2024-03-01', 0, 'reden' FROM peppolcards WHERE UniquePK % 3 = 0"));
        // The log of each sending, and four other entries per invoice.
        zeker(d.exec("INSERT INTO cardactionlog (CardsHandle, LoginUserID, Category, EventDate, Omschrijving, "
                     "ExtraInfo, Door) SELECT CardsHandle, 0, 11, DateCreate, 'Aangeboden', '', 'PC' || (UniquePK % 7) "
                     "FROM peppolcards"));
        for (int c : {4, 5, 6, 7})
            zeker(d.exec("INSERT INTO cardactionlog (CardsHandle, LoginUserID, Category, EventDate, Omschrijving, "
                         "ExtraInfo, Door) SELECT CardsHandle, 0, " + std::to_string(c) +
                         ", 45000, 'x', '', '' FROM cards"));
        // The refused attempts' table is the schema's own (the new database has it).
        zeker(d.exec(rijen_sql(d, "peppolpogingen", POGINGEN, "CardsHandle, CompanyID, Moment, Door, Fout",
                               "n * 7, 1, '2024-02-01 10:00:00.000', 'PC1', 'Niet aangenomen'")));
        zeker(d.exec(rijen_sql(d, "peppolinbox", ONTVANGEN,
                               "CompanyID, MessageID, Sender, OntvangenDatum, DocType, FactuurNummer, LeverancierNaam, "
                               "Valuta, TotaalInclBTW, TeBetalen, HasPDF, IsBetaald, IsConfirmed, PaymentMasterID, XmlContent",
                               "1, 'in-' || n, '0106:9', '2024-03-01 10:00:00', 'Invoice', 'L-' || n, 'Leverancier ' || n, "
                               "'EUR', 100, 100, 1, 0, 1, -1, x'3c782f3e'")));
        zeker(t.commit());
        zeker(d.exec("ANALYZE"));
        return true;
    }();
    (void)klaar;
    return n.db;
}

void PeppolOverzicht(benchmark::State& state) {
    Db& db = database();
    std::size_t uit = 0;
    for (auto _ : state) {
        // The keys as the opdracht reads them before its lock, then the overview under it.
        auto vooraf = zeker(peppol_sleutels_voorlezen(db, Sleutelbos{SleutelbosSoort::bestand}));
        Json a = zeker(peppol_overzicht(db, vooraf));
        uit = a["uit"].size();
        benchmark::DoNotOptimize(a);
    }
    state.counters["uit"] = static_cast<double>(uit);
}

// The peer: every row of the four tables read, no lookup per row, plus the inbox list.
void PeppolOverzichtAlleenLezen(benchmark::State& state) {
    Db& db = database();
    for (auto _ : state) {
        std::size_t n = 0;
        for (const char* sql : {"SELECT * FROM peppolcards", "SELECT * FROM peppolinvoices",
                                "SELECT * FROM peppolpogingen"}) {
            auto s = zeker(db.prepare(sql));
            while (zeker(s.stap()))
                for (int c = 0; c < s.kolommen(); ++c) n += s.tekst_zicht(c).size();
        }
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(zeker(peppolinbox_lijst(db)));
    }
}

}  // namespace

BENCHMARK(PeppolOverzicht)->Unit(benchmark::kMillisecond);
BENCHMARK(PeppolOverzichtAlleenLezen)->Unit(benchmark::kMillisecond);
