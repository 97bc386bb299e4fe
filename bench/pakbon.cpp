// The documents offered on the packing slip screen for a customer with 5 000 documents in a
// database of 200 000 (goal under 20 ms), each with two lines; half of
// each customer's documents are paid.
//
// Two peers run beside it. The same statements stepped bare (the list with its line counts,
// then the displayed status of those documents), reading every column but building no reply:
// the ratio is what the reply costs (within 2×). And a bare SELECT of the same 200 rows of
// `cards` alone: the displayed status and the line counts are what the list adds to it.
//
// The list walks the customer's documents newest first through an index on (KlantID,
// CardDatum, CardsHandle); without it every document of the customer is read and sorted.
// When the schema lacks that index the fixture makes it and the result says so.
//
// And the slips themselves: pakbon_html for one document (goal under 50 ms) and for 100
// documents of 30 lines (goal under 2 s), beside document_html over the same documents
// (goal within 2×): a slip reads each document as its invoice does and adds the labels, the
// products' locations and stock and the delivery addresses.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/registratie.h"
#include "document/document_html.h"
#include "etiketten/pakbon.h"
#include "etiketten/pakbonhtml.h"
#include "hulp.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

constexpr int DOCUMENTEN = 200000;
constexpr int KLANTEN = 40;          // customers 1 .. 40, 5 000 documents each
constexpr std::int64_t KLANT = 2;

struct Omgeving {
    bench_hulp::NieuweDatabase n{"pakbon"};
    Db& db = n.db;
    std::int64_t handle = 0;
    bool index_gemaakt = false;
    Omgeving() {
        zeker(db.exec("BEGIN"));
        zeker(db.exec(bench_hulp::rijen_sql(db, "klanten", KLANTEN, "KlantID, Bedrijfsnaam", "n, 'Klant ' || n")));
        zeker(db.exec(bench_hulp::kaarten_sql(
            db, DOCUMENTEN, "MasterID, CardType, CardStatus, KlantID, CardID, FullCardID, CardDatum, TotaalBedragInclBTW",
            "n, CASE n % 5 WHEN 0 THEN 1 WHEN 1 THEN 4 ELSE 0 END, 2, 1 + n % " + std::to_string(KLANTEN) +
                ", n, 'F-' || n, date('2020-01-01', '+' || (n % 2000) || ' days'), 100")));
        zeker(db.exec(bench_hulp::rijen_sql(db, "cardlines", DOCUMENTEN * 2,
                                            "CardsHandle, SortOrder, Hoeveelheid, IsTextRegel",
                                            "1 + (n - 1) / 2, n, 1, n % 7 = 0")));
        zeker(db.exec(bench_hulp::rijen_sql(db, "cardpayments", DOCUMENTEN / 2,
                                            "CardsHandle, BedragVoldaan, DatumVoldaan",
                                            "(n - 1) / 40 * 80 + (n - 1) % 40 + 1, 100, '2021-01-01'")));
        index_gemaakt = zeker(geheel_lezen(db, "SELECT COUNT(*) FROM pragma_index_list('cards') WHERE name = "
                                               "'cards_klant_datum'")) == 0;
        zeker(db.exec("CREATE INDEX IF NOT EXISTS cards_klant_datum ON cards (KlantID, CardDatum DESC, "
                      "CardsHandle DESC); COMMIT; ANALYZE;"));
        handle = 7 * KLANTEN + KLANT - 1;  // a document of the customer (1 + handle % 40)
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_PakbonDocumenten5000(benchmark::State& st) {
    auto& o = omgeving();
    if (zeker(pakbon_documenten(o.db, o.handle))["documenten"].size() != 200) {
        st.SkipWithError("not 200 documents");
        return;
    }
    if (o.index_gemaakt) st.SetLabel("index cards_klant_datum made by the benchmark, not in the schema");
    for (auto _ : st) benchmark::DoNotOptimize(zeker(pakbon_documenten(o.db, o.handle)));
}
BENCHMARK(BM_PakbonDocumenten5000)->Unit(benchmark::kMillisecond);

void BM_PeerZelfdeStatements(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto s = zeker(o.db.prepare(PAKBON_DOCUMENTEN_SQL));
        auto status = zeker(o.db.prepare(pakbon_status_sql()));
        s.bind(1, KLANT);
        status.bind(1, KLANT);
        int n = 1;
        while (zeker(s.stap())) {
            for (int c = 0; c < s.kolommen(); ++c) benchmark::DoNotOptimize(s.tekst_zicht(c));
            status.bind(++n, s.geheel(0));
        }
        while (zeker(status.stap()))
            for (int c = 0; c < status.kolommen(); ++c) benchmark::DoNotOptimize(status.tekst_zicht(c));
    }
}
BENCHMARK(BM_PeerZelfdeStatements)->Unit(benchmark::kMillisecond);

void BM_PeerKaarten200(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto s = zeker(o.db.prepare(
            "SELECT CardsHandle, FullCardID, CardID, CardType, CardDatum, CardStatus FROM cards WHERE KlantID = ?1 "
            "AND CardType IN (0, 1, 4) ORDER BY CardDatum DESC, CardsHandle DESC LIMIT 200"));
        s.bind(1, KLANT);
        while (zeker(s.stap())) benchmark::DoNotOptimize(s.tekst_zicht(1));
    }
}
BENCHMARK(BM_PeerKaarten200)->Unit(benchmark::kMillisecond);

constexpr int SLIPS = 100;
constexpr int REGELS = 30;

struct Slips {
    bench_hulp::NieuweDatabase n{"pakbon-html"};
    Db& db = n.db;
    const Diensten diensten = diensten_bouwen();
    std::vector<std::int64_t> handles;
    Slips() {
        zeker(db.exec("BEGIN"));
        zeker(db.exec(
            "INSERT INTO company (CompanyID, CompanyName, VolledigeNaam, Adres, AdresExtra, Postcode, Woonplaats, "
            "Provincie, Land, LandID, BankRekening, BankTenaam, KvKnummer, BTWnr, Telefoon, Website, GSM, "
            "BankrekeningExtra, BankExtraTenaam, CompanyCardIdPrefix, IsVrijgesteldVanBTW) VALUES (1, 'Houtwerk', '', "
            "'Ambachtsweg 14', '', '3542 DK', 'Utrecht', '', 'Nederland', 146, 'NL91ABNA0417164300', '', '81234567', "
            "'NL862345678B01', '030 1234567', 'houtwerk.nl', '', '', '', '', 0);"
            "INSERT INTO klanten (KlantID, Bedrijfsnaam, VolledigeNaam) VALUES (1, 'Bakkerij', 'J. de Boer')"));
        zeker(db.exec(bench_hulp::rijen_sql(db, "producten", REGELS, "ProductID, ProductCode, Omschrijving, Locatie, "
                                            "VoorraadBijhouden", "n, 'P-' || n, 'Product ' || n, 'R' || (n % 7), n % 2")));
        zeker(db.exec(bench_hulp::kaarten_sql(
            db, SLIPS, "MasterID, CardType, KlantID, CompanyID, CardDatum, VervalDatum, FullCardID, IsShowProductCode",
            "n, 0, 1, 1, '2025-03-01', '2025-03-31', '2025-' || n, 1")));
        zeker(db.exec(bench_hulp::rijen_sql(
            db, "cardlines", SLIPS * REGELS,
            "CardsHandle, SortOrder, Omschrijving, ProductCode, ProductID, Hoeveelheid, Eenheid, EenheidsPrijsExclBTW, "
            "EenheidsBtwPercentage, BtwCode, TotaalPrijsExclBTW, TotaalPrijsInclBTW",
            "1 + (n - 1) / 30, n, 'Regel ' || n || ' met een <b>omschrijving</b>', 'P-' || (1 + n % 30), 1 + n % 30, "
            "2, 'st', 50, 21, 1, 100, 121")));
        zeker(db.exec("COMMIT; ANALYZE;"));
        for (int h = 1; h <= SLIPS; ++h) handles.push_back(h);
    }
};

Slips& slips() {
    static Slips s;
    return s;
}

void BM_PakbonHtml1Document(benchmark::State& st) {
    auto& s = slips();
    for (auto _ : st) benchmark::DoNotOptimize(zeker(pakbon_html(s.db, s.diensten, {1}, Json::object())));
}
BENCHMARK(BM_PakbonHtml1Document)->Unit(benchmark::kMillisecond);

void BM_PeerDocumentHtml1Document(benchmark::State& st) {
    auto& s = slips();
    for (auto _ : st)
        benchmark::DoNotOptimize(
            zeker(document_html(s.db, s.diensten, 1, std::nullopt, nullptr, std::nullopt, std::nullopt)));
}
BENCHMARK(BM_PeerDocumentHtml1Document)->Unit(benchmark::kMillisecond);

// The warehouse slip also shows the stock, which the stock view adds up from every sale.
void BM_MagazijnbonHtml1Document(benchmark::State& st) {
    auto& s = slips();
    const Json args{{"soort", "magazijnbon"}, {"voorraad", true}, {"locatie", true}};
    for (auto _ : st) benchmark::DoNotOptimize(zeker(pakbon_html(s.db, s.diensten, {1}, args)));
}
BENCHMARK(BM_MagazijnbonHtml1Document)->Unit(benchmark::kMillisecond);

void BM_PakbonHtml100Documenten(benchmark::State& st) {
    auto& s = slips();
    for (auto _ : st) benchmark::DoNotOptimize(zeker(pakbon_html(s.db, s.diensten, s.handles, Json::object())));
}
BENCHMARK(BM_PakbonHtml100Documenten)->Unit(benchmark::kMillisecond);

void BM_PeerDocumentHtml100Documenten(benchmark::State& st) {
    auto& s = slips();
    for (auto _ : st)
        for (auto h : s.handles)
            benchmark::DoNotOptimize(
                zeker(document_html(s.db, s.diensten, h, std::nullopt, nullptr, std::nullopt, std::nullopt)));
}
BENCHMARK(BM_PeerDocumentHtml100Documenten)->Unit(benchmark::kMillisecond);

}  // namespace
