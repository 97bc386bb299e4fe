// The direct command document_peppol of a one-page invoice against a stand-in access point
// on 127.0.0.1, with and without its PDF, beside the peer html_naar_pdf of the same page with
// the PDF browser warm. Goal: with the PDF at most one warm PDF more than without (the
// difference of the first two against the third).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include "hulp.h"
#include "document/arms_document.h"
#include "document/direct_peppol.h"
#include "document/document_html.h"
#include "overname/nieuw.h"
#include "peppol/peppol_opdracht.h"
#include "platform/pdf.h"
#include "platform/route.h"
#include "platform/sleutelbos.h"
#include "platform/staat.h"
#include "app/registratie.h"

namespace {
// The services as the program builds them.
const vz::Diensten& bench_diensten() {
    static const vz::Diensten d = vz::diensten_bouwen();
    return d;
}
}  // namespace

namespace {

namespace fs = std::filesystem;

struct Omgeving {
    fs::path map = fs::temp_directory_path() / ("vz-bench-document-peppol-" + std::to_string(::getpid()));
    vz::ArmRegister arms;
    // A set of its own instead of bench_diensten(), because the constructor replaces the
    // sleutelbos in it.
    vz::Diensten diensten;
    vz::DirectRegister direct;
    std::shared_ptr<vz::PlatformStaat> staat = std::make_shared<vz::PlatformStaat>();
    std::string html;
    httplib::Server server;
    std::thread draad;
    // Gives successive messages different ids: m1, m2 and so on. The server's threads write it
    // without a lock, so it relies on the commands being sent one at a time.
    int berichten = 0;

    Omgeving() {
        fs::remove_all(map);
        fs::create_directories(map);
        const std::string pad = (map / "f.sqlite").string();
        if (auto r = vz::database_nieuw_maken(pad); !r) throw std::runtime_error(r.error());
        auto db = vz::Db::openen(pad);
        if (!db) throw std::runtime_error(db.error());
        using vz::bench_hulp::rijen_sql;
        // The list is built completely before the first statement runs, so the rijen_sql calls see
        // the database as it was created, without the DELETE or any earlier insert applied. The
        // DELETE comes first to free number 1 in company and klanten. The rows then refer to each
        // other by that number, and the amounts agree: 750 plus 21% is 907.5.
        for (const std::string& sql :
             {std::string("DELETE FROM company; DELETE FROM klanten"),
              rijen_sql(*db, "company", 1,
                        "CompanyID, CompanyName, VolledigeNaam, Adres, Postcode, Woonplaats, Land, LandID, "
                        "BankRekening, KvKnummer, BTWnr, Telefoon",
                        "1, 'Houtwerk', 'Jan', 'Ambachtsweg 14', '3542 DK', 'Utrecht', 'Nederland', 146, "
                        "'NL91ABNA0417164300', '81234567', 'NL862345678B01', '030 1234567'"),
              rijen_sql(*db, "klanten", 1, "KlantID, Bedrijfsnaam, VolledigeNaam, BtwNummer, KvKnummer",
                        "1, 'Bakkerij', 'J. de Boer', 'NL123456789B01', '87654321'"),
              rijen_sql(*db, "klantlocaties", 1,
                        "LocatieID, KlantID, Adres, Postcode, Plaats, LandID, IsFactuurAdres, IsHoofdLocatie",
                        "1, 1, 'Damrak 5', '1012 LG', 'Amsterdam', 146, 1, 1"),
              rijen_sql(*db, "cards", 1,
                        "CardsHandle, MasterID, CardType, CardStatus, CardID, KlantID, LocatieID, CompanyID, "
                        "CardDatum, VervalDatum, FullCardID, Valuta, TotaalBedragExclBTW, TotaalBedragInclBTW",
                        "1, 1, 0, 2, 1, 1, 1, 1, '2025-03-01', '2025-03-31', '2025-0001', 'EUR', 750, 907.5"),
              rijen_sql(*db, "cardlines", 1,
                        "CardsHandle, SortOrder, Omschrijving, Hoeveelheid, EenheidsPrijsExclBTW, "
                        "EenheidsBtwPercentage, BtwCode, TotaalPrijsExclBTW, TotaalPrijsInclBTW, "
                        "TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting",
                        "1, 1, 'Eiken tafel', 1, 750, 21, 1, 750, 907.5, 750, 907.5"),
              std::string("INSERT INTO peppol (CompanyID, SleutelID, SleutelUitVeldorix) VALUES (1, "
                          "lower(hex(randomblob(16))), 'pk_bench_0123456789abcdefghij')")})
            if (auto u = db->exec(sql); !u) throw std::runtime_error(sql + ": " + u.error());
        // Has to happen before db is moved into the DatabaseStaat below; after that this local
        // must no longer be used. The page is kept for warming the browser and for the peer.
        auto h = vz::document_html(*db, bench_diensten(), 1, std::nullopt, nullptr, std::nullopt, std::nullopt);
        if (!h) throw std::runtime_error(h.error());
        html = (*h)["html"].get<std::string>();
        vz::registreer_document(arms);
        vz::registreer_peppyrus(arms);
        vz::registreer_direct_peppol(direct);
        staat->database.reset(new vz::DatabaseStaat{pad, std::move(*db), {}, nullptr, {}});
        // The lambda holds this and looks up arms and diensten at the moment of the call, so the
        // sleutelbos assigned further down still counts. It must not be called once this object is
        // gone, hence the reset in the destructor.
        staat->lokale_weg = [this](vz::DatabaseStaat& s, const vz::Aanroeper& a, std::string_view naam,
                                     const vz::Json& args) { return vz::opdracht_uitvoeren(arms, diensten, s, a, naam, args); };
        // Answers with the first eight characters of the number asked for: 123456789B01 gives
        // 0106:12345678. A shorter number is used whole, and a missing one leaves just the prefix.
        server.Get("/v1/peppol/bestMatch", [](const httplib::Request& q, httplib::Response& a) {
            a.set_content(vz::Json{{"participantId", "0106:" + q.get_param_value("vatNumber").substr(0, 8)}}.dump(),
                          "application/json");
        });
        server.Post("/v1/message", [this](const httplib::Request&, httplib::Response& a) {
            a.set_content(vz::Json{{"id", "m" + std::to_string(++berichten)}, {"folder", "OUTBOX"}}.dump(),
                          "application/json");
        });
        // The system picks a free port. Binding happens here, ahead of the thread, because the
        // port number is needed for the URL set below; listen_after_bind then blocks for as long
        // as the server runs, so it gets a thread to itself.
        const int poort = server.bind_to_any_port("127.0.0.1");
        draad = std::thread([this] { server.listen_after_bind(); });
        ::setenv("APPDATA", map.c_str(), 1);
        ::setenv("TMPDIR", map.c_str(), 1);
        ::setenv("VELDORIX_PEPPOL_URL", ("http://127.0.0.1:" + std::to_string(poort) + "/v1").c_str(), 1);
        diensten.sleutelbos = vz::Sleutelbos{vz::SleutelbosSoort::bestand};
        ::setenv("DISPLAY", ":99", 1);
    }
    ~Omgeving() {
        // The state is shared and may outlive this object if another holder remains, so the lambda
        // that points back here is taken out first.
        staat->lokale_weg = nullptr;
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // stop() has no effect on a server that is not running yet, hence the wait before it.
        // Without that wait a very short run could stop too early, after which the thread would
        // start listening and the join would never return.
        server.stop();
        draad.join();
        std::error_code ec;
        fs::remove_all(map, ec);
    }
    // Makes a blocking call of a command that answers through a callback. The callback refers to
    // the local promise, which stays alive because get() waits for the answer. The command must
    // answer exactly once: with no answer this waits forever, and a second set_value would throw.
    vz::Uitkomst<vz::Json> document_peppol(bool pdf) {
        std::promise<vz::Uitkomst<vz::Json>> p;
        auto f = p.get_future();
        direct.uitvoeren("document_peppol", vz::Json{{"cardsHandle", 1}, {"pdf", pdf}}, staat, nullptr,
                         [&p](vz::Uitkomst<vz::Json> a) { p.set_value(std::move(a)); });
        return f.get();
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

// Shared body of both variants. The browser is warmed even when no PDF is asked for, so the two
// start from the same state and its start-up time is charged to neither.
void versturen(benchmark::State& st, bool pdf) {
    auto& o = omgeving();
    if (auto warm = vz::html_naar_pdf_bytes(o.html); !warm) return st.SkipWithError(warm.error().c_str());
    for (auto _ : st) {
        auto r = o.document_peppol(pdf);
        // A successful answer that is not an object also counts as a failure, and its content
        // becomes the message. Returning here ends the benchmark at the first bad pass, so no
        // average is formed over failed sends.
        if (!r || !r->is_object()) return st.SkipWithError(r ? r->dump().c_str() : r.error().c_str());
    }
}

void BM_DocumentPeppolZonderPdf(benchmark::State& st) { versturen(st, false); }
BENCHMARK(BM_DocumentPeppolZonderPdf)->Unit(benchmark::kMillisecond);

void BM_DocumentPeppolMetPdf(benchmark::State& st) { versturen(st, true); }
BENCHMARK(BM_DocumentPeppolMetPdf)->Unit(benchmark::kMillisecond);

void BM_PeerWarmePdf(benchmark::State& st) {
    auto& o = omgeving();
    if (auto warm = vz::html_naar_pdf_bytes(o.html); !warm) return st.SkipWithError(warm.error().c_str());
    for (auto _ : st) {
        // Uses the page rendered in the constructor and returns the bytes in memory, so neither
        // reading the invoice nor writing a target file is part of this figure.
        auto r = vz::html_naar_pdf_bytes(o.html);
        if (!r) return st.SkipWithError(r.error().c_str());
    }
}
BENCHMARK(BM_PeerWarmePdf)->Unit(benchmark::kMillisecond);

}  // namespace
