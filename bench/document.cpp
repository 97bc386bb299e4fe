// The document data plus the HTML of a stored 50-line invoice (goal: under 5 ms), beside, as
// the peer in the same process, filling the same template from data already built: the
// difference is what reading the stored document costs.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "document/document_gegevens.h"
#include "document/document_html.h"
#include "document/ingebouwd.h"
#include "document/sjabloon.h"
#include "overname/nieuw.h"
#include "app/registratie.h"

namespace {
// The services as the program builds them.
const vz::Diensten& bench_diensten() {
    // Built on the first call and then shared by both benchmarks, so later passes do not pay for
    // it again.
    static const vz::Diensten d = vz::diensten_bouwen();
    return d;
}
}  // namespace

namespace {

namespace fs = std::filesystem;

struct Factuur {
    fs::path map;
    // Optional because the file must be created before it can be opened, and because the
    // destructor has to close it before the folder is deleted.
    std::optional<vz::Db> db;
    Factuur() {
        map = fs::temp_directory_path() / ("vz-bench-document-" + std::to_string(::getpid()));
        // Process numbers are reused, so a folder left by an aborted run could have this same
        // name.
        fs::remove_all(map);
        fs::create_directories(map);
        const std::string pad = (map / "f.sqlite").string();
        if (auto r = vz::database_nieuw_maken(pad); !r) throw std::runtime_error(r.error());
        auto d = vz::Db::openen(pad);
        if (!d) throw std::runtime_error(d.error());
        db.emplace(std::move(*d));
        auto doe = [&](const std::string& sql) {
            // The statement is added to the message, since the fifty line inserts would otherwise
            // fail indistinguishably.
            if (auto u = db->exec(sql); !u) throw std::runtime_error(u.error() + ": " + sql);
        };
        doe("INSERT INTO company (CompanyID, CompanyName, VolledigeNaam, Adres, AdresExtra, Postcode, Woonplaats, "
            "Provincie, Land, LandID, BankRekening, BankTenaam, KvKnummer, BTWnr, Telefoon, Website, GSM, "
            "BankrekeningExtra, BankExtraTenaam, CompanyCardIdPrefix, IsVrijgesteldVanBTW) VALUES (1, 'Houtwerk', '', "
            "'Ambachtsweg 14', '', '3542 DK', 'Utrecht', '', 'Nederland', 146, 'NL91ABNA0417164300', '', '81234567', "
            "'NL862345678B01', '030 1234567', 'houtwerk.nl', '', '', '', '', 0)");
        doe("INSERT INTO klanten (KlantID, Bedrijfsnaam, VolledigeNaam) VALUES (1, 'Bakkerij', 'J. de Boer')");
        // The totals are written out by hand and must follow the lines below: 50 x 100 = 5000
        // without VAT and 50 x 121 = 6050 with it. Changing the number of lines or their price
        // means changing these too.
        doe("INSERT INTO cards (CardsHandle, MasterID, CardType, KlantID, CompanyID, CardDatum, VervalDatum, FullCardID, "
            "TotaalBedragExclBTW, TotaalBedragInclBTW, IsShowValutaSymbol, IsShowValutaSymbolOpRegel, IsShowProductCode) "
            "VALUES (1, 1, 0, 1, 1, '2025-03-01', '2025-03-31', '2025-0001', 5000, 6050, 1, 1, 1)");
        // A line is 2 x 50 = 100, plus 21% makes 121. The description carries markup, so the
        // benchmark includes rich text and not just plain words.
        for (int i = 1; i <= 50; ++i)
            doe("INSERT INTO cardlines (CardsHandle, SortOrder, Omschrijving, ProductCode, Hoeveelheid, "
                "EenheidsPrijsExclBTW, EenheidsBtwPercentage, BtwCode, TotaalPrijsExclBTW, TotaalPrijsInclBTW) VALUES "
                "(1, " + std::to_string(i) + ", 'Regel " + std::to_string(i) + " met een <b>omschrijving</b>', 'P-" +
                std::to_string(i) + "', 2, 50, 21, 1, 100, 121)");
    }
    ~Factuur() {
        // Closes the connection before its file is removed. The removal reports through an error
        // code, because an exception leaving a destructor would end the process.
        db.reset();
        std::error_code ec;
        fs::remove_all(map, ec);
    }
};

// Both benchmarks call this ahead of their loop, which keeps the filling of the database out of
// the measured time.
Factuur& factuur() {
    static Factuur f;
    return f;
}

void BM_DocumentHtml50Regels(benchmark::State& st) {
    auto& f = factuur();
    for (auto _ : st) {
        // Reads document 1 from the database again in each pass; that reading is what the peer
        // below leaves out.
        auto r = vz::document_html(*f.db, bench_diensten(), 1, std::nullopt, nullptr, std::nullopt, std::nullopt);
        if (!r) st.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_DocumentHtml50Regels)->Unit(benchmark::kMillisecond);

void BM_AlleenVullen50Regels(benchmark::State& st) {
    auto& f = factuur();
    // Gathered once, before the loop, so the passes below touch no database. On failure the
    // benchmark returns before a single pass is timed.
    auto d = vz::document_gegevens(*f.db, bench_diensten(), 1, nullptr, vz::Voorwaarden::volgens_mailinstelling);
    if (!d) {
        st.SkipWithError(d.error().c_str());
        return;
    }
    const auto& html = vz::ingebouwd_sjabloon("zev").html;
    for (auto _ : st) {
        auto r = vz::sjabloon_vullen(html, d->gegevens);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_AlleenVullen50Regels)->Unit(benchmark::kMillisecond);

}  // namespace
