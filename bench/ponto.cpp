// Speed of a Ponto fetch, beside the proxy's own time:
//   - omzetten: 100 pages of 100 Ponto transactions (the proxy's answers, read as JSON) turned
//     into `BankTransactie` records. The goal: under 50 ms. lezen_en_omzetten starts from the
//     answers' text, so it adds nlohmann's reading of about 6 MB of JSON.
//   - ophalen: ponto_ophalen of one account with those 100 pages from a stand-in proxy on
//     127.0.0.1, against its peer `alleen_proxy`: the same 102 requests (refresh, accounts,
//     100 pages) sent straight with the HTTP client, reading nothing. The difference is
//     what the link itself costs.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "bank/ponto.h"
#include "platform/http.h"
#include "platform/sleutelbos.h"

namespace fs = std::filesystem;
using namespace vz;

namespace {

// The credential store: the file store in the proxy's APPDATA.
const Sleutelbos BOS{SleutelbosSoort::bestand};
constexpr const char* BASIS = "https://connect.ponto.test/ponto-connect";
const std::string REKENING = "0b9d5b6c-1111-4a2b-9c3d-aaaaaaaaaaaa";

std::string pagina_url(int i) {
    return i == 0 ? fmt::format("{}/accounts/{}/transactions?page[limit]=100&filter[executionDate][gte]=2026-01-01",
                                BASIS, REKENING)
                  : fmt::format("{}/accounts/{}/transactions?page[limit]=100&page[after]={}", BASIS, REKENING, i);
}

// One page of 100 transactions in the shape Ponto Connect gives them.
std::string pagina(int p) {
    Json data = Json::array();
    for (int i = 0; i < 100; ++i) {
        const int n = p * 100 + i;
        data.push_back({{"type", "transaction"},
                        {"id", fmt::format("9c2a1f3e-{:04x}-4b5c-8d9e-{:012x}", p, n)},
                        {"attributes",
                         {{"valueDate", "2026-02-03T00:00:00.000Z"},
                          {"executionDate", fmt::format("2026-02-{:02}T00:00:00.000Z", 1 + n % 28)},
                          {"amount", (n % 3 == 0 ? -1 : 1) * (10 + n % 990 + (n % 100) / 100.0)},
                          {"currency", "EUR"},
                          {"counterpartName", fmt::format("Klant {} B.V.", n % 500)},
                          {"counterpartReference", fmt::format("NL{:02}RABO0{:09}", 10 + n % 89, n)},
                          {"counterpartBic", "RABONL2U"},
                          {"remittanceInformation", fmt::format("Factuur F-2026-{}", n)},
                          {"remittanceInformationType", "unstructured"},
                          {"additionalInformation", ""},
                          {"description", "SEPA Credit Transfer"},
                          {"bankTransactionCode", "PMNT-RCDT-ESCT"}}}});
    }
    Json j{{"data", std::move(data)}, {"links", Json::object()}, {"meta", {{"paging", {{"limit", 100}}}}}};
    if (p < 99) j["links"]["next"] = pagina_url(p + 1);
    return j.dump();
}

const std::vector<std::string>& paginas() {
    static const std::vector<std::string> p = [] {
        std::vector<std::string> v;
        for (int i = 0; i < 100; ++i) v.push_back(pagina(i));
        return v;
    }();
    return p;
}

// The proxy's answers as read JSON, copied fresh for every run (outside the timing).
void BM_omzetten(benchmark::State& s) {
    std::vector<Json> gelezen;
    for (const auto& p : paginas()) gelezen.push_back(Json::parse(p));
    for (auto _ : s) {
        s.PauseTiming();
        std::vector<Json> kopie = gelezen;
        s.ResumeTiming();
        Json uit = Json::array();
        for (auto& j : kopie) {
            for (Json& t : j["data"]) uit.push_back(ponto_transactie(std::move(t), "NL91ABNA0417164300"));
        }
        if (uit.size() != 10000) throw std::runtime_error("not 10 000 records");
        benchmark::DoNotOptimize(uit);
        s.PauseTiming();
        kopie.clear();
        uit = nullptr;
        s.ResumeTiming();
    }
    s.counters["records"] = 10000;
}
BENCHMARK(BM_omzetten)->Unit(benchmark::kMillisecond);

// The same from the answers' text: reading the JSON (about 6 MB) comes on top.
void BM_lezen_en_omzetten(benchmark::State& s) {
    for (auto _ : s) {
        Json uit = Json::array();
        for (const auto& p : paginas()) {
            Json j = Json::parse(p);
            for (Json& t : j["data"]) uit.push_back(ponto_transactie(std::move(t), "NL91ABNA0417164300"));
        }
        if (uit.size() != 10000) throw std::runtime_error("not 10 000 records");
        benchmark::DoNotOptimize(uit);
    }
}
BENCHMARK(BM_lezen_en_omzetten)->Unit(benchmark::kMillisecond);

// The stand-in proxy with the credential store and addresses pointed at it.
struct Proxy {
    httplib::Server server;
    std::thread draad;
    int poort = 0;
    fs::path map;
    std::map<std::string, std::string> antwoorden;

    Proxy() {
        std::string sjabloon = (fs::temp_directory_path() / "vz-bench-ponto-XXXXXX").string();
        map = ::mkdtemp(sjabloon.data());
        for (int i = 0; i < 100; ++i) antwoorden[pagina_url(i)] = paginas()[i];
        antwoorden[std::string(BASIS) + "/accounts"] =
            Json{{"data", Json::array({{{"id", REKENING}, {"attributes", {{"reference", "NL91ABNA0417164300"}}}}})}}
                .dump();
        server.Post("/ponto-api/", [this](const httplib::Request& v, httplib::Response& a) {
            Json j = Json::parse(v.body);
            if (j["action"] == "refresh") {
                a.set_content(R"({"access_token":"A","refresh_token":"R"})", "application/json");
            } else {
                a.set_content(antwoorden.at(j["url"].get<std::string>()), "application/json");
            }
        });
        poort = server.bind_to_any_port("127.0.0.1");
        draad = std::thread([this] { server.listen_after_bind(); });
        ::setenv("APPDATA", map.c_str(), 1);
        ::setenv("VELDORIX_PONTO_API", adres().c_str(), 1);
        ::setenv("VELDORIX_PONTO_IBANITY", BASIS, 1);
        ::setenv("VELDORIX_PONTO_SLEUTEL", "bench", 1);
        if (!sleutelbos_bewaren(BOS, ponto_sleutelnaam(), R"({"access":"A","refresh":"R"})"))
            throw std::runtime_error("credential store");
    }
    ~Proxy() {
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.stop();
        draad.join();
        std::error_code ec;
        fs::remove_all(map, ec);
    }
    std::string adres() const { return fmt::format("http://127.0.0.1:{}/ponto-api/", poort); }
};

void BM_ophalen(benchmark::State& s) {
    Proxy p;
    for (auto _ : s) {
        auto r = ponto_ophalen(BOS, Json{{"vanaf", "2026-01-01"}});
        if (!r || (*r)["transacties"].size() != 10000) throw std::runtime_error(r ? "not 10 000" : r.error());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ophalen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same requests with nothing read from the answers.
void BM_alleen_proxy(benchmark::State& s) {
    Proxy p;
    std::vector<std::string> lichamen{R"({"action":"refresh","refresh_token":"R"})"};
    lichamen.push_back(Json{{"action", "get"}, {"url", std::string(BASIS) + "/accounts"}, {"access_token", "A"}}.dump());
    for (int i = 0; i < 100; ++i)
        lichamen.push_back(Json{{"action", "get"}, {"url", pagina_url(i)}, {"access_token", "A"}}.dump());
    for (auto _ : s) {
        for (const auto& l : lichamen) {
            HttpVerzoek v;
            v.methode = "POST";
            v.url = p.adres();
            v.koppen = {{"Content-Type", "application/json"}};
            v.inhoud = l;
            auto a = http_verzoek(v);
            if (!a || a->status != 200) throw std::runtime_error("proxy");
            benchmark::DoNotOptimize(a);
        }
    }
}
BENCHMARK(BM_alleen_proxy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
