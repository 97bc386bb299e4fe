// Google events to calendar items: 25 000 events of one calendar (ten full pages) turned into
// items, beside its peer, nlohmann::json parsing the same answer text alone. Goal: under
// 300 ms, and parse plus conversion within 2× of the parse. A cache hit of the `items` action
// (calendar list and events fresh in memory, no request): under 1 ms for a week of 200 events;
// the same with all 25 000 shows what a hit costs at the most.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "agenda/google.h"

namespace {

using namespace vz;

const Json AGENDA{{"id", "werk@group.calendar.google.com"},
                  {"naam", "Werk"},
                  {"kleur", "#9fe1e7"},
                  {"primair", true},
                  {"standaard", true}};

// One page of n events as Google writes them: timed, with a description in HTML.
std::string antwoordtekst(int n) {
    Json items = Json::array();
    for (int i = 0; i < n; ++i) {
        const int dag = 1 + i % 28, uur = 8 + i % 10;
        items.push_back(Json{
            {"kind", "calendar#event"},
            {"etag", fmt::format("\"33{:010}\"", i)},
            {"id", fmt::format("evt{:08}x", i)},
            {"status", i % 50 == 0 ? "cancelled" : "confirmed"},
            {"htmlLink", fmt::format("https://www.google.com/calendar/event?eid=ZXZ0{:08}", i)},
            {"created", "2024-01-02T10:11:12.000Z"},
            {"updated", "2024-01-03T10:11:12.123Z"},
            {"summary", fmt::format("Overleg project {} met de klant", i)},
            {"description",
             "<p>Agenda:</p><ul><li>Stand&nbsp;van zaken</li><li>Planning &amp; budget</li></ul><br>Tot dan!"},
            {"location", "Kantoor Utrecht, Vergaderzaal 2"},
            {"creator", {{"email", "piet@example.com"}}},
            {"organizer", {{"email", "piet@example.com"}, {"self", true}}},
            {"start",
             {{"dateTime", fmt::format("2024-05-{:02}T{:02}:00:00+02:00", dag, uur)},
              {"timeZone", "Europe/Amsterdam"}}},
            {"end",
             {{"dateTime", fmt::format("2024-05-{:02}T{:02}:30:00+02:00", dag, uur + 1)},
              {"timeZone", "Europe/Amsterdam"}}},
            {"iCalUID", fmt::format("evt{:08}@google.com", i)},
            {"sequence", 0},
            {"reminders", {{"useDefault", true}}},
            {"eventType", "default"},
        });
    }
    return Json{{"kind", "calendar#events"}, {"summary", "Werk"}, {"items", std::move(items)}}.dump();
}

const std::string& tekst25000() {
    static const std::string t = [] {
        ::setenv("TZ", "Europe/Amsterdam", 1);
        ::tzset();
        return antwoordtekst(25000);
    }();
    return t;
}

void BM_Referentie_AlleenParsen(benchmark::State& st) {
    const std::string& t = tekst25000();
    for (auto _ : st) {
        Json j = Json::parse(t);
        benchmark::DoNotOptimize(j.size());
    }
}

void BM_ParsenEnOmzetten(benchmark::State& st) {
    const std::string& t = tekst25000();
    std::size_t n = 0;
    for (auto _ : st) {
        Json j = Json::parse(t);
        std::vector<Json> items;
        items.reserve(j["items"].size());
        for (const Json& e : j["items"])
            if (auto item = google_afspraken_lezen(AGENDA, e)) items.push_back(std::move(*item));
        n = items.size();
        benchmark::DoNotOptimize(items.data());
    }
    st.counters["items"] = static_cast<double>(n);
}

// The conversion alone, from the parsed answer.
void BM_AlleenOmzetten(benchmark::State& st) {
    const Json j = Json::parse(tekst25000());
    for (auto _ : st) {
        std::vector<Json> items;
        items.reserve(j["items"].size());
        for (const Json& e : j["items"])
            if (auto item = google_afspraken_lezen(AGENDA, e)) items.push_back(std::move(*item));
        benchmark::DoNotOptimize(items.data());
    }
}

// The calendar list and the events of one period fresh in the state, as after a fetch.
void cache_vullen(int n) {
    Json antwoord = Json::parse(antwoordtekst(n));
    auto items = std::make_shared<std::vector<Json>>();
    for (const Json& e : antwoord["items"])
        if (auto item = google_afspraken_lezen(AGENDA, e)) items->push_back(std::move(*item));
    std::lock_guard l(google_staat_mutex());
    GoogleStaat& s = google_staat();
    const auto nu = std::chrono::steady_clock::now();
    s.agendalijst = GoogleStaat::Lijst{nu, Json::array({AGENDA})};
    s.afsprakencache.clear();
    s.afsprakencache["werk@group.calendar.google.com|2024-05-01|2024-05-31"] = GoogleStaat::Items{nu, items};
}

void cachetreffer(benchmark::State& st, int n) {
    cache_vullen(n);
    const Json args{{"van", "2024-05-01"}, {"tot", "2024-05-31"}};
    const Klok klok;
    const Sleutelbos bos{SleutelbosSoort::bestand};
    for (auto _ : st) {
        auto r = google_items(bos, args, klok);
        if (!r) {
            st.SkipWithError(r.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(r->size());
    }
}

void BM_CachetrefferWeek(benchmark::State& st) { cachetreffer(st, 200); }
void BM_Cachetreffer25000(benchmark::State& st) { cachetreffer(st, 25000); }

BENCHMARK(BM_Referentie_AlleenParsen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsenEnOmzetten)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlleenOmzetten)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachetrefferWeek)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cachetreffer25000)->Unit(benchmark::kMillisecond);

}  // namespace
