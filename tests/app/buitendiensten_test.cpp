// The frame of the outside-service commands through the direct-command register: action
// names, what each operation receives, the right before the operation, operations not handed
// in, the three steps of factuur_lezen, and the language of each call.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "app/buitendiensten.h"
#include "app/registratie.h"
#include "backup/crash.h"
#include "backup/crash_opslag.h"
#include "kern/taal.h"
#include "opwaardering/openen.h"
#include "overname/nieuw.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "tools/afwachten.h"

namespace fs = std::filesystem;
using namespace vz;

namespace {

// The operations the frame below was registered with; a test changes them in place.
const std::shared_ptr<BuitendienstHaken>& gedeelde_haken() {
    // One object for the whole test program. The register below keeps this pointer, so a test must
    // change the object behind it; a new pointer would never reach the register.
    static const auto h = std::make_shared<BuitendienstHaken>();
    return h;
}
BuitendienstHaken& buitendienst_haken() { return *gedeelde_haken(); }

// Built once, at the first call, and shared by the tests. That works because the operations are
// looked up in the shared object when a command runs, so a later change still takes effect.
const DirectRegister& frame() {
    static const DirectRegister r = [] {
        DirectRegister d;
        registreer_direct_buitendiensten(d, gedeelde_haken());
        return d;
    }();
    return r;
}

// Sends one command through the register and waits for its answer, which may come from another
// thread. The callback holds the promise through a shared_ptr, so an answer that arrives after the
// wait was given up still has a live promise to write to.
Uitkomst<Json> invoke(const std::string& naam, const Json& args, std::shared_ptr<PlatformStaat> staat) {
    auto beloofd = std::make_shared<std::promise<Uitkomst<Json>>>();
    auto toekomst = beloofd->get_future();
    EXPECT_TRUE(frame().uitvoeren(naam, args, std::move(staat), nullptr,
                                  [beloofd](Uitkomst<Json> a) { beloofd->set_value(std::move(a)); }));
    // A command that never answers becomes an error text that fails the comparison, instead of
    // hanging the test run.
    if (toekomst.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return fout("(geen antwoord)");
    return toekomst.get();
}

// One string for both outcomes, so that a table can hold either. A successful answer is dumped as
// JSON and a text in it keeps its quotes: Json("kvk") gives "kvk" with quotes, while an error
// gives its bare text.
std::string tekst_of_json(const Uitkomst<Json>& u) { return u ? u->dump() : u.error().tekst(); }

// A real database for the routing to find; the opdrachten themselves answer from `opdrachten`.
class BuitendienstTest : public ::testing::Test {
protected:
    fs::path map;
    std::shared_ptr<PlatformStaat> staat = std::make_shared<PlatformStaat>();
    // What the shared operations held before the test; TearDown puts it back.
    BuitendienstHaken oud;
    // Guards gevraagd, since commands can run on another thread than the test.
    std::mutex m;
    std::vector<std::pair<std::string, Json>> gevraagd;  // opdrachten along the local road
    // The test's own answers for commands along the local road. While it is empty, a command other
    // than rechten_eis is answered as unknown.
    std::function<Uitkomst<Json>(std::string_view, const Json&)> opdrachten;

    // Makes a fresh database and state for each test. An ASSERT that fails here skips the test
    // body, but TearDown still runs.
    void SetUp() override {
        std::string s = "/tmp/vz-buitendienst-XXXXXX";
        map = ::mkdtemp(s.data());
        ASSERT_TRUE(database_nieuw_maken((map / "veldorix.sqlite").string()));
        auto db = database_openen((map / "veldorix.sqlite").string(), {.schema_vergrendeld = true});
        ASSERT_TRUE(db);
        staat->database = *db;
        // Saves the shared operations first and then empties them in place, so a test starts with
        // nothing handed in and sees nothing of the test before it.
        oud = buitendienst_haken();
        buitendienst_haken() = BuitendienstHaken{};
        // Takes the place of the real command handling: it notes each request and then answers. It
        // captures `this`, so it must be gone before the fixture is.
        staat->lokale_weg = [this](DatabaseStaat&, const Aanroeper&, std::string_view naam, const Json& args) {
            {
                std::lock_guard l(m);
                gevraagd.emplace_back(std::string(naam), args);
            }
            // The right is granted by default. The question is already noted above, so a test can
            // still see whether it was asked.
            if (naam == "rechten_eis") return Uitkomst<Json>(Json());
            return opdrachten ? opdrachten(naam, args) : fout("Onbekend commando: " + std::string(naam));
        };
    }
    // The order matters. The local road points into this fixture and the operations refer to local
    // variables of a test body that has already ended, so both go first. Then the state is
    // released, and with it this fixture's hold on the database, before the folder is removed.
    void TearDown() override {
        staat->lokale_weg = nullptr;
        buitendienst_haken() = oud;
        staat.reset();
        // A connection closed on another thread just now can still take its -shm file away
        // while the folder goes: try again until the folder is gone.
        EXPECT_TRUE(vz::test::afwachten([&] {
            // A new error code for each try. Removing a folder that is already gone is no error,
            // so a try after a complete removal also counts as done.
            std::error_code ec;
            fs::remove_all(map, ec);
            return !ec;
        })) << map;
    }
    // The names of the requests in the order they came, copied under the lock so the caller can
    // compare without holding it.
    std::vector<std::string> namen() {
        std::lock_guard l(m);
        std::vector<std::string> uit;
        for (const auto& [n, a] : gevraagd) uit.push_back(n);
        return uit;
    }
};

}  // namespace

TEST_F(BuitendienstTest, GoogleActiesEnWatZeKrijgen) {
    // Nothing handed in yet: every action answers as an unknown one.
    EXPECT_EQ(tekst_of_json(invoke("google", {{"actie", "status"}, {"args", Json::object()}}, staat)),
              "Onbekende Google-actie: status");
    // What the operations below were given. status and annuleer take no arguments and add nothing
    // here.
    std::vector<Json> ontvangen;
    auto& h = buitendienst_haken();
    h.google_status = [] { return Uitkomst<Json>(Json{{"gekoppeld", false}}); };
    h.google_agendas = [&](bool v) {
        ontvangen.push_back(v);
        return Uitkomst<Json>(Json::array());
    };
    h.google_items = [&](const Json& a) {
        ontvangen.push_back(a);
        return Uitkomst<Json>(Json{{"items", Json::array()}});
    };
    // Refuses an empty link itself, so the cases with a missing or wrong url show that the frame
    // passes an empty string on instead of refusing the call. Success carries no value and comes
    // out as JSON null.
    h.google_open = [&](const std::string& url) -> Uitkomst<void> {
        ontvangen.push_back(url);
        if (url.empty()) return fout("Dit is geen link naar Google Agenda.");
        return gelukt();
    };
    bool geannuleerd = false;
    h.google_annuleer = [&] { geannuleerd = true; };
    struct Geval {
        std::string actie;
        Json args;
        std::string antwoord;
        // Because null means "not called" here, a case cannot expect null as the value passed on.
        Json ontvangen;  // what the operation got; null: not called
    };
    const Json items{{"van", 1}, {"tot", 2}, {"vernieuw", true}, {"agendas", {"a"}}};
    // "vernieuw" counts when it is the JSON value true: 1, "true" and args that are an array all
    // give false. A url that is not a string, such as 5, arrives as "". Names are case-sensitive,
    // and "koppel" is known to the frame but has no operation here, so it answers as unknown.
    const Geval gevallen[] = {
        {"status", Json::object(), R"({"gekoppeld":false})", nullptr},
        {"Status", Json::object(), "Onbekende Google-actie: Status", nullptr},
        {"agendas", {{"vernieuw", true}}, "[]", true},
        {"agendas", {{"vernieuw", 1}}, "[]", false},
        {"agendas", {{"vernieuw", "true"}}, "[]", false},
        {"agendas", Json::array(), "[]", false},
        {"items", items, R"({"items":[]})", items},
        {"open", Json::object(), "Dit is geen link naar Google Agenda.", ""},
        {"open", {{"url", 5}}, "Dit is geen link naar Google Agenda.", ""},
        {"open", {{"url", "https://calendar.google.com/x"}}, "null", "https://calendar.google.com/x"},
        {"annuleer", Json::object(), "null", nullptr},
        {"koppel", Json::object(), "Onbekende Google-actie: koppel", nullptr},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.actie + " " + g.args.dump());
        ontvangen.clear();
        EXPECT_EQ(tekst_of_json(invoke("google", {{"actie", g.actie}, {"args", g.args}, {"taal", "en"}}, staat)),
                  g.antwoord);
        // Comparing with a list of one element also proves that the operation ran exactly once.
        if (g.ontvangen.is_null())
            EXPECT_TRUE(ontvangen.empty());
        else
            EXPECT_EQ(ontvangen, std::vector<Json>{g.ontvangen});
    }
    // annuleer answers null and adds nothing to ontvangen, so this flag is the proof that its
    // operation ran.
    EXPECT_TRUE(geannuleerd);
    EXPECT_FALSE(invoke("google", {{"actie", "status"}}, staat)) << "args is required";
    EXPECT_TRUE(namen().empty()) << "google asks no right";
}

TEST_F(BuitendienstTest, PontoRechtVoorDeOperatie) {
    std::vector<std::string> gedaan;
    auto& h = buitendienst_haken();
    // Makes an operation that notes its own label. The inner function refers to gedaan, which
    // lives for the whole test, and copies the pointer wat, which points to a string literal.
    auto status = [&](const char* wat) {
        return [&gedaan, wat] {
            gedaan.push_back(wat);
            return Uitkomst<Json>(Json{{"gekoppeld", false}, {"bezig", false}});
        };
    };
    h.ponto_status = status("status");
    h.ponto_koppelen = status("koppel");
    h.ponto_ontkoppelen = status("ontkoppel");
    h.ponto_ophalen = [&](const Json& a) {
        gedaan.push_back("ophalen " + a.dump());
        return Uitkomst<Json>(Json::object());
    };
    h.ponto_annuleren = [&] { gedaan.push_back("annuleer"); };
    bool weigeren = true;
    // Replaces the fixture's road with one that can refuse. The refusal repeats the right that was
    // asked for, so the answer itself shows which right the frame demanded: "Geen recht: bank:2".
    staat->lokale_weg = [&](DatabaseStaat&, const Aanroeper&, std::string_view naam, const Json& args) -> Uitkomst<Json> {
        {
            std::lock_guard l(m);
            gevraagd.emplace_back(std::string(naam), args);
        }
        if (naam == "rechten_eis" && weigeren) return fout("Geen recht: " + args["wat"].get<std::string>());
        return Json();
    };
    struct Geval {
        const char* actie;
        std::string antwoord;
        bool vraagt_recht;
    };
    // Reading the status and cancelling need no right, the three other operations need bank:2, and
    // an unknown name is answered before any right is asked. For "koppel" the road sees one
    // rechten_eis and refuses, and gedaan stays empty.
    const Geval gevallen[] = {
        {"status", R"({"bezig":false,"gekoppeld":false})", false},
        {"annuleer", "null", false},
        {"koppel", "Geen recht: bank:2", true},
        {"ophalen", "Geen recht: bank:2", true},
        {"ontkoppel", "Geen recht: bank:2", true},
        {"Status", "Onbekende Ponto-actie: Status", false},
        {"verwijder", "Onbekende Ponto-actie: verwijder", false},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.actie);
        // Both lists start empty for each case, so the counts below belong to this one call.
        gevraagd.clear();
        gedaan.clear();
        EXPECT_EQ(tekst_of_json(invoke("ponto", {{"actie", g.actie}, {"args", Json::object()}}, staat)), g.antwoord);
        EXPECT_EQ(namen().size(), g.vraagt_recht ? 1u : 0u);
        if (g.vraagt_recht) {
            EXPECT_TRUE(gedaan.empty()) << "refused before the operation";
            EXPECT_EQ(gevraagd[0].second, (Json{{"wat", "bank:2"}}));
        }
    }
    // With the right the operation runs and gets the whole args.
    weigeren = false;
    // The same call that was refused above now reaches its operation. The noted text holds the
    // args as dumped JSON, which shows that the nested perRekening object arrives unchanged.
    gedaan.clear();
    EXPECT_EQ(tekst_of_json(invoke("ponto", {{"actie", "ophalen"}, {"args", {{"perRekening", {{"NL1", "2026-01-01"}}}}}}, staat)),
              "{}");
    EXPECT_EQ(gedaan, std::vector<std::string>{R"(ophalen {"perRekening":{"NL1":"2026-01-01"}})"});
    // An action not handed in answers as unknown, without asking the right.
    h.ponto_ontkoppelen = nullptr;
    // Emptied first, so the check below sees just this call. The missing operation is noticed
    // before the right is asked, although weigeren is now false and the right would have been
    // given.
    gevraagd.clear();
    EXPECT_EQ(tekst_of_json(invoke("ponto", {{"actie", "ontkoppel"}, {"args", Json::object()}}, staat)),
              "Onbekende Ponto-actie: ontkoppel");
    EXPECT_TRUE(namen().empty());
}

TEST_F(BuitendienstTest, KvkEnCrashrapportGevenDoor) {
    // With nothing handed in, both commands answer as unknown, each with its own wording. The
    // second call has no args and still gets this far.
    EXPECT_EQ(tekst_of_json(invoke("kvk", {{"actie", "zoeken"}, {"args", Json::object()}}, staat)),
              "Onbekende KvK-actie: zoeken");
    EXPECT_EQ(tekst_of_json(invoke("crashrapport", {{"actie", "wachtend"}}, staat)), "Onbekende crash-actie: wachtend");
    std::vector<std::pair<std::string, Json>> door;
    auto& h = buitendienst_haken();
    // For kvk and crashrapport the frame does not judge the action name but hands it on as it
    // came. That is why "Zoeken" with a capital succeeds below, where google and ponto would call
    // it unknown.
    h.kvk_actie = [&](std::string_view a, const Json& args) {
        door.emplace_back(std::string(a), args);
        return Uitkomst<Json>(Json("kvk"));
    };
    h.crashrapport_actie = [&](std::string_view a, const Json& args) {
        door.emplace_back(std::string(a), args);
        return Uitkomst<Json>(Json("crash"));
    };
    EXPECT_EQ(tekst_of_json(invoke("kvk", {{"actie", "Zoeken"}, {"args", {{"naam", "x"}}}}, staat)), R"("kvk")");
    EXPECT_EQ(tekst_of_json(invoke("crashrapport", {{"actie", "wachtend"}}, staat)), R"("crash")");
    EXPECT_EQ(tekst_of_json(invoke("crashrapport", {{"actie", "melden"}, {"args", {{"soort", "E"}}}}, staat)), R"("crash")");
    EXPECT_FALSE(invoke("kvk", {{"actie", "zoeken"}}, staat)) << "kvk needs args";
    EXPECT_FALSE(invoke("crashrapport", {{"args", Json::object()}}, staat)) << "actie is required";
    // Five calls were made since the operations were handed in; the two with a missing argument
    // were refused before reaching them.
    ASSERT_EQ(door.size(), 3u);
    EXPECT_EQ(door[0], (std::pair<std::string, Json>{"Zoeken", {{"naam", "x"}}}));
    EXPECT_EQ(door[1], (std::pair<std::string, Json>{"wachtend", nullptr})) << "args missing: null";
    EXPECT_EQ(door[2], (std::pair<std::string, Json>{"melden", {{"soort", "E"}}}));
    EXPECT_TRUE(namen().empty()) << "no right";
}

TEST_F(BuitendienstTest, FactuurLezenDrieStappen) {
    std::vector<Json> verzoeken;
    // Stands in for the recognition service. It keeps each request as an array of three, so
    // verzoeken[0][1] is the media type of the first request, and it refuses the data "groot" to
    // let the second step fail.
    buitendienst_haken().factuur_lezen_verzoek = [&](const Json& klaar, const std::string& soort,
                                                     const std::string& data) -> Uitkomst<Json> {
        verzoeken.push_back({klaar, soort, data});
        if (data == "groot") return fout("Het bestand is te groot (10,5 MB, maximaal 10 MB).");
        return Json{{"regels", 2}};
    };
    // Answers the first and last step. The first refuses company 9 and otherwise always answers
    // company 3; the last returns its own arguments under "voorstel", which makes visible what the
    // frame passed to it.
    opdrachten = [](std::string_view naam, const Json& args) -> Uitkomst<Json> {
        if (naam == "factuurlezen_klaar") {
            if (args["bedrijf"] == 9) return fout("Dit bedrijf bestaat niet.");
            return Json{{"bedrijf", 3}, {"koper", {{"naam", "Zoz"}, {"btw", "NL1"}}}, {"uitgave", Json::object()}};
        }
        return Json{{"voorstel", args}};
    };
    const Json pdf{{"mediatype", "application/pdf"}, {"data", "JVBE"}};
    // A copy of the valid arguments with some added or replaced: met({{"data", "groot"}}) keeps
    // the media type and changes the data.
    auto met = [&](Json extra) {
        Json a = pdf;
        a.update(extra);
        return a;
    };
    // The full path: bedrijf null goes to factuurlezen_klaar, which answers 3; the recognition
    // gives {"regels":2}; the last step gets both. The 3 in the result shows that the company
    // comes from the first step's answer and not from the caller.
    auto r = invoke("factuur_lezen", met({{"bedrijf", nullptr}}), staat);
    EXPECT_EQ(tekst_of_json(r), R"({"voorstel":{"antwoord":{"regels":2},"bedrijf":3}})");
    // Two requests along the local road, because the recognition in between is an operation and
    // not a command.
    ASSERT_EQ(gevraagd.size(), 2u);
    EXPECT_EQ(gevraagd[0], (std::pair<std::string, Json>{"factuurlezen_klaar", {{"bedrijf", nullptr}}}));
    EXPECT_EQ(gevraagd[1].first, "factuurlezen_voorstel");
    ASSERT_EQ(verzoeken.size(), 1u);
    // The recognition gets the whole answer of the first step, here seen by the buyer's name in
    // it.
    EXPECT_EQ(verzoeken[0][0]["koper"]["naam"], "Zoz");
    EXPECT_EQ(verzoeken[0][1], "application/pdf");
    EXPECT_EQ(verzoeken[0][2], "JVBE");

    gevraagd.clear();
    EXPECT_TRUE(invoke("factuur_lezen", pdf, staat));
    EXPECT_EQ(gevraagd[0].second, (Json{{"bedrijf", nullptr}})) << "without bedrijf: null";
    gevraagd.clear();
    EXPECT_TRUE(invoke("factuur_lezen", met({{"bedrijf", 4}}), staat));
    EXPECT_EQ(gevraagd[0].second, (Json{{"bedrijf", 4}}));

    // A failing step ends the command; the steps after it do not run.
    gevraagd.clear();
    verzoeken.clear();
    // Company 9 fails in the first step, so the recognition must not have been called.
    EXPECT_EQ(tekst_of_json(invoke("factuur_lezen", met({{"bedrijf", 9}}), staat)), "Dit bedrijf bestaat niet.");
    EXPECT_TRUE(verzoeken.empty());
    EXPECT_EQ(tekst_of_json(invoke("factuur_lezen", met({{"data", "groot"}}), staat)),
              "Het bestand is te groot (10,5 MB, maximaal 10 MB).");
    // Two calls, each stopped early: the first in step one, the second in step two. Both asked
    // factuurlezen_klaar and neither came to factuurlezen_voorstel.
    EXPECT_EQ(namen(), (std::vector<std::string>{"factuurlezen_klaar", "factuurlezen_klaar"}));
    // Arguments: refused before anything runs.
    gevraagd.clear();
    // The first call lacks the media type. The second gives bedrijf as the text "3", which is not
    // converted to a number but refused.
    EXPECT_FALSE(invoke("factuur_lezen", {{"data", "JVBE"}}, staat));
    EXPECT_FALSE(invoke("factuur_lezen", met({{"bedrijf", "3"}}), staat));
    EXPECT_TRUE(namen().empty());

    // Neither database nor link: the routing's reason, and nothing goes to the service.
    verzoeken.clear();
    // A state of its own with neither database nor local road; the fixture's state stays usable
    // for the last check.
    auto leeg = std::make_shared<PlatformStaat>();
    EXPECT_EQ(tekst_of_json(invoke("factuur_lezen", met({{"taal", "en"}}), leeg)),
              met_taal(EN, [] { return niet_gekoppeld_tekst(); }));
    EXPECT_TRUE(verzoeken.empty());
    // The recognition not handed in: answered as an unknown command, after the first step.
    buitendienst_haken().factuur_lezen_verzoek = nullptr;
    // Uses the fixture's state again, so the first step succeeds and the command fails at the
    // missing recognition.
    EXPECT_EQ(tekst_of_json(invoke("factuur_lezen", pdf, staat)), "Command factuur_lezen not found");
}

TEST_F(BuitendienstTest, ElkeAanroepInZijnEigenTaal) {
    // Dutch is not asked for below, so "hallo" in an answer would mean that the language of the
    // call was lost.
    constexpr Drietal T{"hallo", "hello", "hallo du"};
    // Atomic, because two threads raise and read it at the same time.
    std::atomic<int> binnen{0};
    buitendienst_haken().kvk_actie = [&](std::string_view, const Json&) -> Uitkomst<Json> {
        // Both calls wait for each other, so they run side by side.
        ++binnen;
        // The text is chosen after this wait, when both calls have set their language. If the
        // language were kept in one place for the whole program, the later call would overwrite
        // the earlier one and both answers would come out the same.
        vz::test::afwachten([&] { return binnen >= 2; });
        return Json(std::string(tekst(T)));
    };
    // launch::async forces a thread of its own. A deferred call would not start until get(), and
    // the two would never be inside the operation together.
    auto en = std::async(std::launch::async,
                         [&] { return invoke("kvk", {{"actie", "x"}, {"args", Json::object()}, {"taal", "en"}}, staat); });
    auto de = std::async(std::launch::async,
                         [&] { return invoke("kvk", {{"actie", "x"}, {"args", Json::object()}, {"taal", "de"}}, staat); });
    EXPECT_EQ(tekst_of_json(en.get()), R"("hello")");
    EXPECT_EQ(tekst_of_json(de.get()), R"("hallo du")");
    // Confirms that both calls reached the operation, each once.
    EXPECT_EQ(binnen, 2);
}

TEST_F(BuitendienstTest, DeEchteOperatiesVanStartUp) {
    // Crash capture as the program entry installs it; the test actions switched on.
    crash_installeren(map.string());
    crash_teller_terugzetten();
    ::setenv("VELDORIX_CRASHTEST", "1", 1);
    // Static, so it outlives the test and operations that refer to it stay valid.
    static const Diensten diensten;
    // Fills the operations that SetUp emptied with the real ones; from here on the answers are the
    // program's own.
    buitendiensten_aanreiken(buitendienst_haken(), diensten);
    // The crash inside the action must come back as an ordinary error answer, with the process
    // still running. The variable is switched on for this call and taken away directly after it.
    auto r = invoke("crashrapport", {{"actie", "test"}, {"taal", "en"}}, staat);
    ::unsetenv("VELDORIX_CRASHTEST");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("panicked"), std::string::npos) << r.error();
    EXPECT_NE(r.error().find("Testcrash van VELDORIX ZEV (kan weg)"), std::string::npos) << r.error();
    // The same crash must also have left one report on disk, in the folder under the path given to
    // crash_installeren.
    auto lijst = rapporten_lijst(map / "crashrapporten");
    ASSERT_EQ(lijst.size(), 1u);
    EXPECT_NE(lijst[0].second.tekst.find("exception message  : Testcrash van VELDORIX ZEV (kan weg)\n"),
              std::string::npos)
        << lijst[0].second.tekst;
    // The command must agree with the folder: the one report just written is waiting.
    auto w = invoke("crashrapport", {{"actie", "wachtend"}}, staat);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size(), 1u);
    // The same action is unknown once the variable is gone, so the switch is read at the call and
    // not fixed when the operations are handed in.
    EXPECT_EQ(tekst_of_json(invoke("crashrapport", {{"actie", "test"}}, staat)), "Onbekende crash-actie: test");
    EXPECT_EQ(tekst_of_json(invoke("kvk", {{"actie", "x"}, {"args", Json::object()}, {"taal", "en"}}, staat)),
              "Onbekende KvK-actie: x");
    // The calendar link is handed in: "status" answers a status record, "Status" stays unknown.
    auto google = invoke("google", {{"actie", "status"}, {"args", Json::object()}}, staat);
    ASSERT_TRUE(google) << google.error();
    // Checks the shape of the record and that nothing is running; the values of gekoppeld and
    // account are left open.
    EXPECT_TRUE(google->is_object() && google->contains("gekoppeld") && google->contains("account") &&
                google->at("bezig") == false)
        << google->dump();
    EXPECT_EQ(tekst_of_json(invoke("google", {{"actie", "Status"}, {"args", Json::object()}}, staat)),
              "Onbekende Google-actie: Status");
    // Takes the crash capture off again, since its folder is removed in TearDown and later tests
    // in this process must not write there.
    crash_installeren(std::nullopt);
}
