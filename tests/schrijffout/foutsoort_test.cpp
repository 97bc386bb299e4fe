// Every kind of failure where it is born, as the frame answers it: the kind beside the text, the
// text the user reads unchanged, and the kind's wire name there and back.
#include <gtest/gtest.h>

#include <httplib.h>

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "gebruikers/omgeving.h"
#include "kern/argumenten.h"
#include "lus.h"
#include "platform/http.h"
#include "tools/lusdienst.h"

using namespace vz;
using namespace vz::test;
using namespace std::chrono_literals;

TEST(Foutsoort, NaamHeenEnTerug) {
    const std::vector<std::pair<Foutsoort, std::string>> namen = {
        {Foutsoort::ongeldig, "ongeldig"},         {Foutsoort::niet_gevonden, "niet_gevonden"},
        {Foutsoort::conflict, "conflict"},         {Foutsoort::geweigerd, "geweigerd"},
        {Foutsoort::niet_aangemeld, "niet_aangemeld"}, {Foutsoort::opslag, "opslag"},
        {Foutsoort::buitendienst, "buitendienst"}, {Foutsoort::fout, "fout"},
    };
    for (const auto& [soort, naam] : namen) {
        EXPECT_EQ(foutsoort_naam(soort), naam);
        EXPECT_EQ(foutsoort_uit_naam(naam), soort) << naam;
    }
    for (const char* geen : {"", "Conflict", "onbekend", "fout "}) EXPECT_FALSE(foutsoort_uit_naam(geen)) << geen;

    // A new text for a failure met on the way keeps its kind and its storage detail; a plain
    // join does not.
    Fout vol("database or disk is full", Foutsoort::opslag);
    vol.opslag = Opslagdetail::vol;
    const Fout nieuw = zelfde_soort("Opslaan: " + vol, vol);
    EXPECT_EQ(nieuw, "Opslaan: database or disk is full");
    EXPECT_EQ(nieuw.soort, Foutsoort::opslag);
    EXPECT_EQ(nieuw.opslag, Opslagdetail::vol);
    EXPECT_EQ(Fout("Opslaan: " + vol).soort, Foutsoort::geweigerd);
    const Fout reden = met_taal(NL, [&] { return schrijffout_reden(vol); });
    EXPECT_EQ(reden, "de schijf is vol");
    EXPECT_EQ(reden.soort, Foutsoort::opslag);
}

TEST(Foutsoort, ElkeSoortWaarZeOntstaat) {
    toets::Omgeving o;
    // A user, so that the sign-in gate asks for a session.
    o.gebruiker("anna");
    ASSERT_TRUE(o.db().exec("CREATE TEMP TABLE namen (naam TEXT UNIQUE); INSERT INTO namen VALUES ('a');"));
    o.arms.exact("test_dubbel", [](Opdracht& op) -> Uitkomst<Json> {
        return op.vergrendeld([](Db& db) -> Uitkomst<Json> {
            if (auto r = db.uitvoeren("INSERT INTO namen VALUES ('a')"); !r) return fout(r.error());
            return Json(true);
        });
    });
    o.arms.exact("test_paniek", [](Opdracht&) -> Uitkomst<Json> { throw std::runtime_error("kapot"); });
    // A write of the file, which the failing file system refuses below.
    o.arms.exact("test_schrijven", [](Opdracht& op) -> Uitkomst<Json> {
        return op.vergrendeld([](Db& db) -> Uitkomst<Json> {
            if (auto r = db.uitvoeren("UPDATE gebruikers SET Naam = Naam || '.'"); !r)
                return fout("Niet bewaard: " + r.error());  // a text of its own, the kind dropped
            return Json(true);
        });
    });
    // An outside service on this computer that takes the request and never answers in time.
    // It holds the request until the cases are done (with a deadline, should the test end early).
    httplib::Server traag;
    std::mutex klaar_m;
    std::condition_variable klaar_cv;
    bool klaar = false;
    traag.Get("/", [&](const httplib::Request&, httplib::Response& r) {
        std::unique_lock l(klaar_m);
        klaar_cv.wait_for(l, 30s, [&] { return klaar; });
        r.set_content("{}", "application/json");
    });
    std::thread draad;
    const int poort = lus_starten(traag, draad);
    const Aanroeper beheer{"systeem", "hoofd"};

    struct Geval {
        const char* wat;
        std::function<Uitkomst<Json>()> doen;
        Foutsoort soort;
        std::string tekst;  // empty: not checked here
    };
    const std::vector<Geval> gevallen = {
        {"an unknown opdracht", [&] { return o.vraag("bestaat_niet", {}, beheer); }, Foutsoort::ongeldig,
         "Onbekend commando: bestaat_niet"},
        {"a file that is not there",
         [&]() -> Uitkomst<Json> {
             if (auto d = Db::openen((o.map() / "weg.sqlite").string()); !d) return fout(d.error());
             return Json(true);
         },
         Foutsoort::niet_gevonden, ""},
        {"a name taken", [&] { return o.vraag("test_dubbel", {}, beheer); }, Foutsoort::conflict,
         "UNIQUE constraint failed: namen.naam"},
        {"an address the client may not ask",
         []() -> Uitkomst<Json> {
             if (auto a = http_verzoek({.url = "http://example.invalid/"}); !a) return fout(a.error());
             return Json(true);
         },
         Foutsoort::geweigerd, ""},
        {"no session", [&] { return o.vraag("klanten"); }, Foutsoort::niet_aangemeld,
         "NIET_AANGEMELD: Meld je eerst aan."},
        {"a full disk under a text of the handler's own",
         [&]() -> Uitkomst<Json> {
             Wapen w(1, ENOSPC, true);
             return o.vraag("test_schrijven", {}, beheer);
         },
         Foutsoort::opslag, ""},
        {"a write error under a text of the handler's own",
         [&]() -> Uitkomst<Json> {
             Wapen w(1, EIO, false);
             return o.vraag("test_schrijven", {}, beheer);
         },
         Foutsoort::opslag,
         "De schijf gaf een schrijffout: de wijziging is niet bewaard. Probeer het opnieuw; komt de fout terug, laat dan "
         "de schijf nakijken."},
        {"an outside service that does not answer in time",
         [&]() -> Uitkomst<Json> {
             auto a = http_verzoek({.url = "http://127.0.0.1:" + std::to_string(poort) + "/", .totaal = 300ms});
             if (!a) return fout(a.error());
             return Json(true);
         },
         Foutsoort::buitendienst, ""},
        {"a panic", [&] { return o.vraag("test_paniek", {}, beheer); }, Foutsoort::fout, ""},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        auto r = met_taal(NL, g.doen);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().soort, g.soort) << foutsoort_naam(r.error().soort) << ": " << r.error();
        if (!g.tekst.empty()) {
            EXPECT_EQ(r.error().tekst(), g.tekst);
        }
    }
    {
        std::lock_guard l(klaar_m);
        klaar = true;
    }
    klaar_cv.notify_all();
    traag.stop();
    draad.join();
}
