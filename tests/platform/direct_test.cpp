// The direct-command frame: matching by name, argument readers with their fixed texts,
// the language of a command, one answer per invoke; and the routing without data.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "geheugengrens.h"
#include "kern/paniek.h"
#include "kern/taal.h"
#include "platform/direct.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "tools/afwachten.h"

using namespace vz;

namespace {

// Runs one invoke and waits for its answer (at most 5 s).
struct Uitvoering {
    bool bekend = false;
    int antwoorden = 0;
    std::optional<Uitkomst<Json>> antwoord;
};

Uitvoering uitvoeren(const DirectRegister& r, const std::string& naam, const Json& args) {
    auto staat = std::make_shared<PlatformStaat>();
    auto klaar = std::make_shared<std::promise<void>>();
    auto u = std::make_shared<Uitvoering>();
    auto m = std::make_shared<std::mutex>();
    // Every copy of the answer function holds the token: once they are all gone, the work has
    // ended and a second answer would have come.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> werk_loopt = token;
    u->bekend = r.uitvoeren(naam, args, staat, nullptr, [u, m, klaar, token](Uitkomst<Json> a) {
        std::lock_guard l(*m);
        if (u->antwoorden++ == 0) {
            u->antwoord = std::move(a);
            klaar->set_value();
        }
    });
    token.reset();
    if (u->bekend) klaar->get_future().wait_for(std::chrono::seconds(5));
    EXPECT_TRUE(vz::test::afwachten([&] { return werk_loopt.expired(); }, std::chrono::seconds(5))) << naam;
    std::lock_guard l(*m);
    return *u;
}

DirectRegister voorbeeld() {
    DirectRegister r;
    r.voeg_toe("map_tonen", DirectSoort::Synchroon, [](DirectContext& c) -> Uitkomst<Json> {
        auto pad = c.args.tekst("pad");
        if (!pad) return fout(pad.error());
        return Json(*pad);
    });
    r.voeg_toe("backup_opslaan", DirectSoort::Synchroon, [](DirectContext& c) -> Uitkomst<Json> {
        auto aan = c.args.waarheid("aan");
        if (!aan) return fout(aan.error());
        auto aantal = c.args.geheel("aantal");
        if (!aantal) return fout(aantal.error());
        return Json(*aantal);
    }, true);
    r.voeg_toe("taaltest", DirectSoort::Blokkerend, [](DirectContext&) -> Uitkomst<Json> {
        return Json(std::string(tekst({"nl", "en", "de"})));
    }, true);
    r.voeg_toe("koppel_antwoord", DirectSoort::Synchroon, [](DirectContext& c) -> Uitkomst<Json> {
        auto id = c.args.natuurlijk("id");
        if (!id) return fout(id.error());
        return Json(*id);
    });
    r.voeg_toe("breekt", DirectSoort::Blokkerend, [](DirectContext&) -> Uitkomst<Json> {
        throw std::runtime_error("stuk");
    });
    r.voeg_toe(
        "breekt_taal", DirectSoort::Blokkerend, [](DirectContext&) -> Uitkomst<Json> { throw std::runtime_error("stuk"); },
        true);
    r.voeg_toe("dialoog_breekt", DirectSoort::Dialoog, [](DirectContext&) -> Uitkomst<Json> {
        throw std::runtime_error("geen scherm");
    });
    for (auto soort : {DirectSoort::Blokkerend, DirectSoort::Dialoog})
        r.voeg_toe(soort == DirectSoort::Dialoog ? "dialoog_tekort" : "tekort", soort,
                   [](DirectContext&) -> Uitkomst<Json> { throw std::bad_alloc(); }, true);
    return r;
}

}  // namespace

TEST(DirectTest, OnbekendeNamen) {
    auto r = voorbeeld();
    for (const char* naam : {"map_tonn", "map_tonen_", "xx", "abcdefghijklmnopqrstuvwxyz1234"}) {
        auto u = uitvoeren(r, naam, Json::object());
        EXPECT_FALSE(u.bekend) << naam;
        EXPECT_EQ(u.antwoorden, 0) << naam;
    }
}

TEST(DirectTest, ArgumentTeksten) {
    auto r = voorbeeld();
    struct Geval {
        const char* naam;
        Json args;
        std::string fout;
    };
    const Geval gevallen[] = {
        {"map_tonen", Json::object(),
         "invalid args `pad` for command `map_tonen`: command map_tonen missing required key pad"},
        {"map_tonen", Json::array({1}),
         "invalid args `pad` for command `map_tonen`: command map_tonen missing required key pad"},
        {"backup_opslaan", {{"aan", true}, {"aantal", "5"}},
         "invalid args `aantal` for command `backup_opslaan`: invalid type: string \"5\", expected i64"},
        {"backup_opslaan", {{"aantal", 5}},
         "invalid args `aan` for command `backup_opslaan`: command backup_opslaan missing required key aan"},
        {"koppel_antwoord", {{"id", -1}},
         "invalid args `id` for command `koppel_antwoord`: invalid value: integer `-1`, expected u64"},
    };
    for (const auto& g : gevallen) {
        auto u = uitvoeren(r, g.naam, g.args);
        ASSERT_TRUE(u.bekend);
        EXPECT_EQ(u.antwoorden, 1);
        ASSERT_TRUE(u.antwoord && !u.antwoord->has_value()) << g.naam;
        EXPECT_EQ(u.antwoord->error(), g.fout);
    }
    auto goed = uitvoeren(r, "map_tonen", {{"pad", "/x"}, {"onbekend", 1}});
    ASSERT_TRUE(goed.antwoord && goed.antwoord->has_value());
    EXPECT_EQ(**goed.antwoord, "/x");
}

TEST(DirectTest, TaalVanHetCommando) {
    auto r = voorbeeld();
    for (auto [taal, verwacht] : {std::pair{Json(" EN "), "en"}, std::pair{Json("de"), "de"},
                                  std::pair{Json("fr"), "nl"}, std::pair{Json(), "nl"}}) {
        Json args = Json::object();
        if (!taal.is_null()) args["taal"] = taal;
        auto u = uitvoeren(r, "taaltest", args);
        ASSERT_TRUE(u.antwoord && u.antwoord->has_value());
        EXPECT_EQ(**u.antwoord, verwacht) << taal.dump();
    }
}

std::mutex paniek_slot;
std::vector<std::string> panieken;
void paniek_opvangen(std::string_view bericht, const std::source_location&) {
    std::lock_guard l(paniek_slot);
    panieken.emplace_back(bericht);
}

TEST(DirectTest, FalendeTaakGeeftTekst) {
    // The escaped exception reaches the panic hook; the answer names the task and "panicked".
    paniek_haak_zetten(paniek_opvangen);
    auto r = voorbeeld();
    auto u = uitvoeren(r, "breekt", Json::object());
    ASSERT_TRUE(u.antwoord && !u.antwoord->has_value());
    EXPECT_EQ(u.antwoord->error(), "Taak breekt is onverwacht afgebroken (panicked): stuk");
    EXPECT_EQ(u.antwoorden, 1);
    // A command that speaks the caller's language fails in it too.
    auto en = uitvoeren(r, "breekt_taal", {{"taal", "en"}});
    ASSERT_TRUE(en.antwoord && !en.antwoord->has_value());
    EXPECT_EQ(en.antwoord->error(), "Task breekt_taal stopped unexpectedly (panicked): stuk");
    // A dialog command that fails is told so: only the user's cancel answers null.
    auto d = uitvoeren(r, "dialoog_breekt", Json::object());
    ASSERT_TRUE(d.antwoord && !d.antwoord->has_value());
    EXPECT_EQ(d.antwoord->error(), "Taak dialoog_breekt is onverwacht afgebroken (panicked): geen scherm");
    // A failed allocation is no panic: not enough memory for the command, in its language, and
    // no report.
    for (const char* naam : {"tekort", "dialoog_tekort"}) {
        auto t = uitvoeren(r, naam, {{"taal", "en"}});
        ASSERT_TRUE(t.antwoord && !t.antwoord->has_value()) << naam;
        EXPECT_EQ(t.antwoord->error(),
                  "Not enough memory for the command " + std::string(naam) + ". Close other programs and try again.");
        EXPECT_EQ(t.antwoord->error().soort, Foutsoort::geweigerd);
    }
    paniek_haak_zetten(nullptr);
    std::lock_guard l(paniek_slot);
    EXPECT_EQ(panieken, (std::vector<std::string>{"stuk", "stuk", "geen scherm"}));
}

// Where no thread can start (no room for its stack in the address space), a task of the
// blocking pool still runs and answers: on a thread at work once it is free, else on the
// caller's; and one whose allocation fails ends neither.
TEST(DirectTest, BlokkerendePoolZonderRuimteVoorEenDraad) {
    VZ_GEHEUGENGRENS_VEREIST();
    const auto b = vzt::begrensd_uitvoeren(std::size_t{4} << 20, [] {
        std::string draad = "een draad start";
        try {
            std::thread([] {}).join();
        } catch (const std::system_error&) {
            draad = "geen draad";
        }
        std::mutex m;
        std::condition_variable cv;
        std::string uit;
        blokkerend_uitvoeren([] { throw std::bad_alloc(); });
        for (int i = 0; i < 3; ++i)
            blokkerend_uitvoeren([&, i] {
                std::lock_guard l(m);
                uit += std::to_string(i);
                cv.notify_all();
            });
        std::unique_lock l(m);
        cv.wait_for(l, std::chrono::seconds(30), [&] { return uit.size() == 3; });
        std::sort(uit.begin(), uit.end());
        return draad + ": " + uit;
    });
    EXPECT_TRUE(b.normaal) << "signaal " << b.signaal << ": " << b.antwoord;
    EXPECT_EQ(b.antwoord, "geen draad: 012");
}

// The blocking pool runs any number of tasks at once (eight that wait for each other all
// finish), then gives later tasks to the threads it has, each without the language an earlier
// task left on its thread.
thread_local int draadmerk = 0;  // set by a task, so a later task sees its thread was used before

TEST(DirectTest, BlokkerendePoolTegelijkEnHergebruikt) {
    constexpr int N = 8;
    std::mutex m;
    std::condition_variable cv;
    int begonnen = 0, klaar = 0;
    std::set<std::thread::id> draden;
    for (int i = 0; i < N; ++i)
        blokkerend_uitvoeren([&] {
            taal_byte() = DE;  // left behind on purpose
            draadmerk = 1;
            std::unique_lock l(m);
            draden.insert(std::this_thread::get_id());
            ++begonnen;
            cv.notify_all();
            const bool allen = cv.wait_for(l, std::chrono::seconds(20), [&] { return begonnen == N; });
            klaar += allen ? 1 : 0;
            cv.notify_all();
        });
    {
        std::unique_lock l(m);
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(30), [&] { return klaar == N; })) << klaar;
        EXPECT_EQ(draden.size(), std::size_t{N});
    }
    // One task at a time until one runs on a thread of the eight (a thread that just finished
    // may not be waiting yet, and the task then gets a new one).
    bool hergebruikt = false;
    Taal taal_daar = NL;
    EXPECT_TRUE(vz::test::afwachten([&] {
        std::promise<std::pair<int, Taal>> p;
        auto f = p.get_future();
        blokkerend_uitvoeren([&p] { p.set_value({draadmerk, taal_byte()}); });
        if (f.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return false;
        auto [merk, taal] = f.get();
        hergebruikt = merk == 1;
        taal_daar = taal;
        return hergebruikt;
    }));
    EXPECT_TRUE(hergebruikt);
    EXPECT_EQ(taal_daar, TAAL_NIET_GEZET);
}

// The window shell hands invokes over from the pipe's reader: the commands of the window thread
// go into its queue and run there, each answering once; the others run on the pool at once,
// without the queue.
TEST(DirectTest, VensterdraadKrijgtAlleenZijnSoorten) {
    DirectRegister r;
    auto draad = [](DirectContext&) -> Uitkomst<Json> {
        std::ostringstream s;
        s << std::this_thread::get_id();
        return Json(s.str());
    };
    r.voeg_toe("inline_draad", DirectSoort::Inline, draad);
    r.voeg_toe("synchroon_draad", DirectSoort::Synchroon, draad, true);
    r.voeg_toe("pool_draad", DirectSoort::Blokkerend, draad, true);
    std::ostringstream hier_s;
    hier_s << std::this_thread::get_id();
    const std::string hier = hier_s.str();

    struct Geval {
        const char* naam;
        bool vensterdraad;
    };
    for (const Geval g : {Geval{"inline_draad", true}, Geval{"synchroon_draad", true}, Geval{"pool_draad", false}}) {
        SCOPED_TRACE(g.naam);
        std::vector<std::function<void()>> wachtrij;
        std::mutex m;
        std::vector<Uitkomst<Json>> antwoorden;
        ASSERT_TRUE(r.uitvoeren(
            g.naam, Json{{"taal", "en"}}, std::make_shared<PlatformStaat>(), nullptr,
            [&](Uitkomst<Json> a) {
                std::lock_guard l(m);
                antwoorden.push_back(std::move(a));
            },
            [&](std::function<void()> taak) { wachtrij.push_back(std::move(taak)); }));
        if (g.vensterdraad) {
            // Nothing ran yet: the work waits in the window thread's queue.
            ASSERT_EQ(wachtrij.size(), 1u);
            EXPECT_TRUE(antwoorden.empty());
            wachtrij.front()();
            ASSERT_EQ(antwoorden.size(), 1u);
            ASSERT_TRUE(antwoorden[0]) << antwoorden[0].error();
            EXPECT_EQ(*antwoorden[0], Json(hier));
        } else {
            EXPECT_TRUE(wachtrij.empty());
            ASSERT_TRUE(vz::test::afwachten([&] {
                std::lock_guard l(m);
                return !antwoorden.empty();
            }));
            std::lock_guard l(m);
            ASSERT_EQ(antwoorden.size(), 1u);
            ASSERT_TRUE(antwoorden[0]) << antwoorden[0].error();
            EXPECT_NE(*antwoorden[0], Json(hier));
        }
    }
}

TEST(RouteTest, ZonderGegevens) {
    // Without a reason of start-up's the answer is that this workstation is not linked yet.
    PlatformStaat s;
    met_taal(EN, [&] {
        EXPECT_EQ(niet_gekoppeld_tekst(), "This workstation is not yet linked to a main computer.");
        auto r = opdracht_lokaal_of_hoofd(s, "klanten", Json::object());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "This workstation is not yet linked to a main computer.");
        EXPECT_TRUE(rechten_eis(s, "beheer")) << "nothing to ask without database or link";
    });
    standaard_taal_zetten(DE);
    EXPECT_EQ(niet_gekoppeld_tekst(), "Dieser Arbeitsplatz ist noch nicht mit einem Hauptcomputer gekoppelt.");
    standaard_taal_zetten(NL);
}
