// Pairing over the internet: the workstation's side against the main computer's, frame for
// frame as the mailbox would carry them, and each against a hand-driven other side for what
// the real one never sends.
#include <gtest/gtest.h>

#include <atomic>

#include "hoofd_hulp.h"
#include "kern/base64.h"
#include "kern/sessies.h"
#include "netwerk/koppel_internet.h"
#include "netwerk/spake2.h"
#include "netwerk/werkplek_koppelen.h"
#include "platform/sleutelbos.h"
#include "vz/versie.h"

namespace vz {
namespace {

using namespace vz::test;

// Both sides mix this number into the SPAKE2 password, the main computer's id and the extra data
// of every sealed frame, so a hub that differs on one side makes the exchange fail.
const std::string HUB = "123456789";

// These texts are compared in full with the error the workstation returns, so a change of wording
// in the program has to be made here too.
const std::string ONBEKEND =
    "Deze koppelcode is onbekend: verlopen, ingetrokken of verkeerd overgetypt? Kijk hem na, of maak op de "
    "hoofdcomputer een nieuwe (Verbinding › Koppelcode maken).";
const std::string CODE_FOUT =
    "De koppelcode klopt niet. Kijk de letters en cijfers na, of maak op de hoofdcomputer een nieuwe.";
const std::string OP =
    "Met deze koppelcode is te vaak een verkeerde code geprobeerd; hij werkt niet meer. Maak op de hoofdcomputer "
    "een nieuwe (Verbinding › Koppelcode maken).";
const std::string GEBRUIKT =
    "Deze koppelcode is al gebruikt. Maak op de hoofdcomputer een nieuwe (Verbinding › Koppelcode maken).";
const std::string GEEN_CODE =
    "Op de hoofdcomputer staat geen geldige koppelcode (verlopen, ingetrokken of al gebruikt). Maak daar een nieuwe "
    "(Verbinding › Koppelcode maken).";
const std::string TE_LAAT = "Het verzoek kwam te laat aan. Staat de klok van deze computer goed?";
const std::string ONLEESBAAR = "Onleesbaar antwoord via internet.";
const std::string ONGELDIG =
    "Dit is geen geldige koppelcode. Een koppelcode heeft 8 letters en cijfers, zoals K7M4 Q9XP.";

// A main computer with a link code, and a workstation that reaches it through a mailbox that
// hands every frame straight to the main computer's handling.
struct Koppelen : ::testing::Test {
    // The order of these members matters: the initialisers of server further down read bos, map,
    // db and the clocks, and C++ initialises members in the order they are declared.
    PriveSleutelbos bos;
    fs::path map = nieuwe_map("koppel-internet");
    std::shared_ptr<DatabaseStaat> db = [] {
        auto d = Db::geheugen();
        return std::make_shared<DatabaseStaat>(std::string(":memory:"), std::move(*d));
    }();
    // The main computer's clocks: seconds since 1970 and the steady clock of the sessions.
    std::atomic<std::int64_t> hoofd_nu{nu_unix()};
    // A fixed starting point: the sessions' clock moves only when a test raises mono_extra_s, so
    // age limits can be tested to the second without waiting.
    const std::chrono::steady_clock::time_point mono_begin = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> mono_extra_s{0};
    // How far the workstation's clock is off.
    std::atomic<std::int64_t> werkplek_afwijking{0};
    // Read through a callback at the moment of pairing, so a test can still empty it after the
    // server has been built.
    std::optional<std::string> eigen_ip = "10.1.2.3";

    // Built once per test. A second call of SetUp gives this same server a new code but leaves its
    // list of workstations as it is.
    std::shared_ptr<HoofdServer> server = [this] {
        HoofdWegen w;
        w.sleutelbos = bos.bos;
        w.klok = [this] { return mono_begin + std::chrono::seconds(mono_extra_s.load()); };
        Sha256 fp;
        fp.fill(0xab);
        auto s = std::make_shared<HoofdServer>(map, "Piet op HOOFD", db, fp, std::vector<Werkplek>{}, std::move(w));
        s->relay_id_zetten(HUB);
        return s;
    }();
    // The callbacks read the fixture's fields at each call. The check of the time, vers, is not
    // set here; one test fills it in to force a refusal.
    KoppelHoofdOpties opties = [this] {
        KoppelHoofdOpties o;
        o.unix_klok = [this] { return hoofd_nu.load(); };
        o.eigen_adres = [this] { return eigen_ip; };
        return o;
    }();
    // The two groups of the current code, copied out because tests go on typing a code after the
    // main computer has dropped it.
    std::string postbus, geheim;

    // What the stand-in mailbox does besides carrying: the frames the workstation sent (their
    // JSON), failures to give before carrying, and a step run before a frame is carried.
    std::vector<Json> verstuurd;
    // Failures still to give. Each frame lowers it by one until it reaches zero, and only then are
    // frames recorded and carried.
    int mislukkingen = 0;
    // Runs after the frame is recorded and before the main computer sees it, which lets a test
    // change the main computer's state between two steps of one attempt.
    std::function<void(const Json&)> voor_vraag;
    // When set, it replaces the normal lookup of a slot.
    std::function<Uitkomst<std::optional<Json>>(const std::string&)> zoek;

    // Runs before each test, and again inside tests that need a fresh code. It dates the code by
    // hoofd_nu, so a test that wants another time must set that clock first. It does not reset
    // verstuurd, the clocks or the list of workstations.
    void SetUp() override {
        auto stand = koppelcode_nieuw(*server, HUB, [](const std::string&) -> Uitkomst<bool> { return true; },
                                      static_cast<std::uint64_t>(hoofd_nu.load()));
        ASSERT_TRUE(stand) << stand.error();
        // Clearing the release mark here means that a true from vrijgeven() later on was caused by
        // the test itself.
        server->koppelcode_bij([&](KoppelcodeStaat& s) {
            postbus = s.code->postbus;
            geheim = s.code->geheim;
            s.postbus_vrijgeven = false;
        });
    }
    ~Koppelen() override { fs::remove_all(map); }

    // Takes the bare JSON, without the ten bytes in front of it. The item id matters in step 2,
    // where it is part of the extra data that the sealed content is bound to.
    std::string beantwoord(const std::string& json, const std::string& item) {
        return koppelframe_beantwoorden(*server, json, HUB, item, opties);
    }

    // The callbacks hold a pointer to the fixture and keep their counts there, so the result must
    // not outlive the test, and several transports in one test share the same counts.
    KoppelVervoer vervoer() {
        KoppelVervoer v;
        // An unknown slot is a successful lookup without a value, not an error: the workstation
        // answers the first with its own text about an unknown code and passes on the text of the
        // second.
        v.zoek = [this](const std::string& p) -> Uitkomst<std::optional<Json>> {
            if (zoek) return zoek(p);
            if (p != postbus) return std::optional<Json>();
            return std::optional<Json>(Json{{"hub", HUB}});
        };
        v.vraag = [this](const std::string& hub, const std::string& id, const std::string& frame,
                         std::chrono::seconds) -> Uitkomst<std::string> {
            EXPECT_EQ(hub, HUB);
            // One byte with value 9 and the nine characters of koppel-v2 make ten, so the JSON
            // starts at offset 10.
            EXPECT_EQ(frame.substr(0, 10), std::string("\x09koppel-v2"));
            const Json j = Json::parse(frame.substr(10));
            EXPECT_EQ(frame.substr(10), j.dump());  // compact, keys in order
            // This comes before recording and carrying, so a failed frame is not counted by
            // stappen() and does not touch the main computer's state.
            if (mislukkingen > 0) {
                --mislukkingen;
                return fout("De brievenbus is niet bereikbaar.");
            }
            verstuurd.push_back(j);
            if (voor_vraag) voor_vraag(j);
            return beantwoord(frame.substr(10), id);
        };
        // The workstation follows the real clock plus its deviation, while hoofd_nu stands still
        // until a test moves it.
        v.unix_klok = [this] { return nu_unix() + werkplek_afwijking.load(); };
        v.pauze = std::chrono::milliseconds(0);
        return v;
    }
    Uitkomst<Json> koppelen(const std::string& code, const std::optional<std::string>& vorige = std::nullopt) {
        return koppelen_via_internet(code, "Jan op THUIS", vorige, vervoer());
    }
    std::string code() const { return postbus + " " + geheim; }
    // Keeps the right slot and changes only the second group, so the lookup succeeds and the fault
    // shows only in the key exchange. The switch to YYYY covers the case where the real group
    // happens to be ZZZZ.
    std::string verkeerde_code() const { return postbus + " " + (geheim == "ZZZZ" ? "YYYY" : "ZZZZ"); }

    // Returns a copy: changing it does not change the server, and it is empty once the code has
    // been dropped.
    std::optional<Koppelcode> huidige() {
        return server->koppelcode_bij([](KoppelcodeStaat& s) { return s.code; });
    }
    bool vrijgeven() {
        return server->koppelcode_bij([](KoppelcodeStaat& s) { return s.postbus_vrijgeven; });
    }
    int stappen(int n) const {
        return static_cast<int>(std::count_if(verstuurd.begin(), verstuurd.end(), [&](const Json& j) { return j["stap"] == n; }));
    }
};

// One attempt driven by hand, for what the workstation's side never does by itself.
struct HandPoging {
    // The main computer finds the session by this value, so each object is a separate attempt and
    // repeated steps on one object belong together.
    std::string poging = willekeur(16);
    // Filled only when step 1 was answered with b. stap2 uses it without a check, so a successful
    // stap1 has to come first.
    std::optional<Sha256> sleutel;

    // Plays side A of SPAKE2 and derives the session key from the answer. A wrong second group is
    // not noticed here: both sides simply end up with different keys, and the first sealed frame
    // then cannot be opened.
    Json stap1(Koppelen& k, const std::string& geheim) {
        auto a = Spake2::starten(Spake2Kant::A, koppel_wachtwoord(HUB, k.postbus, geheim), KOPPEL_ID_WERKPLEK,
                                 koppel_id_hoofd(HUB));
        const Json frame{{"a", base64_coderen(a->bericht())}, {"poging", poging}, {"stap", 1}};
        const Json antwoord = Json::parse(k.beantwoord(frame.dump(), willekeur(16)));
        if (antwoord.contains("b")) {
            auto b = base64_decoderen(antwoord["b"].get<std::string>());
            auto gedeeld = a->afmaken(*b);
            if (gedeeld) sleutel = koppel_sessiesleutel(*gedeeld);
        }
        return antwoord;
    }
    // The opened answer {"b", "id"}, or the plain refusal.
    Json stap2(Koppelen& k, Json binnen = Json::object(), std::string id = willekeur(16)) {
        // Starts from content the main computer accepts, with the time taken from its own clock. A
        // test then overrides single fields through binnen, so each refusal has one cause.
        Json inner{{"id", id}, {"naam", "Jan op THUIS"}, {"t", k.hoofd_nu.load()}, {"versie", PROGRAMMA_VERSIE}, {"vorige", nullptr}};
        for (auto it = binnen.begin(); it != binnen.end(); ++it) inner[it.key()] = it.value();
        // The extra data uses the id the frame is delivered under, even when binnen puts another
        // id inside. The frame then still opens, and only the comparison of the two ids can fail.
        auto d = versleutelen(*sleutel, bytes_van(koppel_extra(HUB, id, KOPPEL_RICHTING_VRAAG)), bytes_van(inner.dump()));
        const Json frame{{"d", base64_coderen(*d)}, {"poging", poging}, {"stap", 2}};
        const std::string antwoord = k.beantwoord(frame.dump(), id);
        // A refusal sent as plain JSON cannot be opened with the key, and that failure is what
        // tells it apart from a sealed answer.
        auto open = ontsleutelen(*sleutel, bytes_van(koppel_extra(HUB, id, KOPPEL_RICHTING_ANTWOORD)), bytes_van(antwoord));
        if (open) return Json::parse(std::string(open->begin(), open->end()));
        return Json::parse(antwoord);
    }
};

TEST_F(Koppelen, GelukteKoppelingVoegtEenWerkplekToeEnMeldtHem) {
    // A notice before, so that the poll from its number shows what came after.
    sessie_register(*db).wijziging_melden("voor", 0, false, {});
    const auto seq = sessie_register(*db).wijzigingen_wachten(0, {}, std::chrono::milliseconds(0)).seq;
    auto r = koppelen(code());
    ASSERT_TRUE(r) << r.error();
    const std::string token = (*r)["token"];
    // The token is different each time, so it is taken from the answer itself and then checked by
    // its length and by the hash in the register.
    EXPECT_EQ(*r, (Json{{"adres", "10.1.2.3:47123"}, {"fp", server->fp_tekst()}, {"hub", HUB},
                        {"naam", "Piet op HOOFD"}, {"token", token}}));
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(stappen(1), 1);
    EXPECT_EQ(stappen(2), 1);

    const auto lijst = server->werkplekken();
    ASSERT_EQ(lijst.size(), 1u);
    EXPECT_EQ(lijst[0].naam, "Jan op THUIS");
    EXPECT_EQ(lijst[0].via, "internet");
    // The register holds the hash of the token and a key derived from it, both in lower-case hex,
    // rather than the token the workstation received.
    EXPECT_EQ(lijst[0].token_hash, hex_kleine_letters(sha256(token)));
    EXPECT_EQ(lijst[0].relay_sleutel, hex_kleine_letters(relay_sleutel(token)));
    EXPECT_TRUE(fs::exists(map / "werkplekken.json"));

    const auto meldingen = sessie_register(*db).wijzigingen_wachten(seq, {}, std::chrono::milliseconds(0));
    ASSERT_EQ(meldingen.events.size(), 1u);
    EXPECT_EQ(meldingen.events[0].soort, "gekoppeld");
    EXPECT_EQ(meldingen.events[0].door, "Jan op THUIS");
    EXPECT_EQ(meldingen.events[0].sessie, "systeem");
    EXPECT_EQ(meldingen.events[0].id, 0);
    EXPECT_TRUE(meldingen.events[0].nieuw);

    // The code is used: shown no longer, its file and second group gone, its slot marked for
    // release; another workstation with the same code is refused.
    EXPECT_FALSE(koppelcode_stand(*server, static_cast<std::uint64_t>(hoofd_nu.load())));
    EXPECT_FALSE(fs::exists(map / "koppelcode.json"));
    // The star takes the outcome of reading the key store; what is tested is that the reading
    // worked and found nothing.
    EXPECT_FALSE(*sleutelbos_lezen(bos.bos, koppelcode_doel()));
    EXPECT_TRUE(vrijgeven());
    auto tweede = koppelen(code());
    ASSERT_FALSE(tweede);
    EXPECT_EQ(tweede.error(), GEBRUIKT);
    EXPECT_EQ(server->werkplekken().size(), 1u);
}

TEST_F(Koppelen, ZonderEigenAdresGeldtHetOnbereikbareAdres) {
    eigen_ip.reset();
    auto r = koppelen(code());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["adres"], "0.0.0.0:47123");
}

// Both groups have to be brought to one form: the first to find the slot, the second because a
// lower-case password would give another key and end in CODE_FOUT.
TEST_F(Koppelen, EenGetypteCodeInKleineLettersVindtDezelfdePlek) {
    std::string klein = postbus + "-" + geheim;
    // std::tolower is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : klein) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto r = koppelen(klein);
    ASSERT_TRUE(r) << r.error();
}

// The frame counts show how far each case gets: 0 and 0 is refused before anything is sent, 1 and
// 0 on the first answer, 1 and 1 only after the sealed step.
TEST_F(Koppelen, WeigeringenOpDeWerkplek) {
    struct Geval {
        const char* naam;
        std::function<void(Koppelen&)> voorbereiden;
        // A function and not a text, because SetUp makes a new code for every case and a text
        // built in the table would still hold the first one.
        std::function<std::string(Koppelen&)> code;
        std::string tekst;
        int stap1, stap2;  // frames sent
    };
    // Some cases sit just past a limit: Q9U makes seven characters instead of eight, the hub
    // 12345678 has eight digits where HUB has nine, and 86400 seconds is one day, after which the
    // code has expired.
    const std::vector<Geval> gevallen = {
        {"ongeldig", [](Koppelen&) {}, [](Koppelen& k) { return k.postbus + " Q9U"; }, ONGELDIG, 0, 0},
        {"onbekende plek", [](Koppelen&) {}, [](Koppelen& k) { return (k.postbus == "ZZZZ" ? "YYYY " : "ZZZZ ") + k.geheim; },
         ONBEKEND, 0, 0},
        {"plek zonder hub",
         [](Koppelen& k) { k.zoek = [](const std::string&) -> Uitkomst<std::optional<Json>> { return std::optional<Json>(Json{{"hub", "12345678"}}); }; },
         [](Koppelen& k) { return k.code(); }, ONBEKEND, 0, 0},
        {"brievenbus stuk",
         [](Koppelen& k) { k.zoek = [](const std::string&) -> Uitkomst<std::optional<Json>> { return fout("De brievenbus is niet bereikbaar."); }; },
         [](Koppelen& k) { return k.code(); }, "De brievenbus is niet bereikbaar.", 0, 0},
        {"verkeerde tweede groep", [](Koppelen&) {}, [](Koppelen& k) { return k.verkeerde_code(); }, CODE_FOUT, 1, 1},
        {"ingetrokken",
         [](Koppelen& k) { k.server->koppelcode_bij([&](KoppelcodeStaat& s) { koppelcode_laten_vallen(s, *k.server); }); },
         [](Koppelen& k) { return k.code(); },
         GEEN_CODE, 1, 0},
        {"andere hub",
         [](Koppelen& k) { k.server->koppelcode_bij([](KoppelcodeStaat& s) { s.code->hub = "987654321"; }); },
         [](Koppelen& k) { return k.code(); }, GEEN_CODE, 1, 0},
        {"verlopen", [](Koppelen& k) { k.hoofd_nu += 86400; }, [](Koppelen& k) { return k.code(); }, GEEN_CODE, 1, 0},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        Koppelen* k = this;
        // A fresh code for every case.
        zoek = nullptr;
        verstuurd.clear();
        // Has to come before SetUp, which dates the new code by this clock; otherwise a shift made
        // by an earlier case would carry over.
        hoofd_nu = nu_unix();
        SetUp();
        // Has to come after SetUp, because several cases change or drop the code that was just
        // made.
        g.voorbereiden(*k);
        auto r = koppelen(g.code(*k));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), g.tekst);
        EXPECT_EQ(stappen(1), g.stap1);
        EXPECT_EQ(stappen(2), g.stap2);
        EXPECT_TRUE(server->werkplekken().empty());
    }
}

TEST_F(Koppelen, EenVerkeerdeCodeTeltAlsPoging) {
    ASSERT_FALSE(koppelen(verkeerde_code()));
    auto c = huidige();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->pogingen, 1u);
    // The session of the wrong attempt is gone; the file holds the count.
    EXPECT_TRUE(c->sessies.empty());
    // The comma in the search text makes sure the count is exactly 1, since 10 to 19 would also
    // begin with that digit.
    EXPECT_NE(lees_bestand(map / "koppelcode.json").find(R"("pogingen":1,)"), std::string::npos);
    ASSERT_TRUE(koppelen(code()));
}

TEST_F(Koppelen, NaTwintigPogingenIsDeCodeOp) {
    for (int i = 0; i < 20; ++i) {
        auto r = koppelen(verkeerde_code());
        ASSERT_FALSE(r);
        ASSERT_EQ(r.error(), CODE_FOUT) << i;
    }
    // The twenty-first attempt is refused even with the right code. That refusal also drops the
    // code, which is why OP is given once and the next attempt gets GEEN_CODE.
    auto r = koppelen(code());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), OP);
    EXPECT_FALSE(huidige());
    EXPECT_FALSE(fs::exists(map / "koppelcode.json"));
    EXPECT_TRUE(vrijgeven());
    auto daarna = koppelen(code());
    ASSERT_FALSE(daarna);
    EXPECT_EQ(daarna.error(), GEEN_CODE);
}

// The other side of the limit: nineteen wrong attempts and one right one make twenty, and the
// twentieth is still allowed.
TEST_F(Koppelen, DeTwintigstePogingMagDeGoedeZijn) {
    for (int i = 0; i < 19; ++i) ASSERT_FALSE(koppelen(verkeerde_code()));
    auto r = koppelen(code());
    ASSERT_TRUE(r) << r.error();
}

TEST_F(Koppelen, EenHersteldeCodeMet35PogingenIsOp) {
    auto c = *huidige();
    c.pogingen = 35;
    // Writes the file around the server, so the state in memory stays unchanged until the restored
    // code is put in place below.
    koppelcode_bestand(map, &c, bos.bos);
    auto terug = koppelcode_herstellen(map, bos.bos, static_cast<std::uint64_t>(hoofd_nu.load()));
    ASSERT_TRUE(terug);
    // A count above the limit is brought back to 20 on restoring, so 35 becomes 20 and the next
    // attempt is refused as one too many.
    EXPECT_EQ(terug->pogingen, 20u);
    server->koppelcode_bij([&](KoppelcodeStaat& s) { s.code = terug; });
    auto r = koppelen(code());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), OP);
}

// Step 2 carries the workstation's time. At 600 seconds off it is refused, the workstation
// corrects itself by the time in the refusal and sends step 2 again within the same session: one
// first step, two second steps.
TEST_F(Koppelen, EenKlokDieTienMinutenAfwijktHerstelZichEenKeer) {
    for (const std::int64_t afwijking : {-600, 600}) {
        SCOPED_TRACE(afwijking);
        verstuurd.clear();
        hoofd_nu = nu_unix();
        SetUp();
        werkplek_afwijking = afwijking;
        auto r = koppelen(code());
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(stappen(1), 1);
        EXPECT_EQ(stappen(2), 2);
    }
    // A main computer that refuses the time again: the second "verlopen" is the answer.
    verstuurd.clear();
    SetUp();
    // Refuses whatever time is sent, so the correction cannot help. Exactly two second steps show
    // that the workstation tries again once and does not keep repeating.
    opties.vers = [](const std::string&, std::int64_t) -> std::optional<std::string> { return "verlopen"; };
    auto r = koppelen(code());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), TE_LAAT);
    EXPECT_EQ(stappen(2), 2);
}

// The main computer keeps eight sessions. Eight attempts by hand between the workstation's two
// steps make nine, so its own, the oldest, is dropped; its step 2 finds no session and it starts
// over, giving two of each step.
TEST_F(Koppelen, EenNegendePogingVerdringtDeOudsteDieOpnieuwBegint) {
    bool gedaan = false;
    voor_vraag = [&](const Json& frame) {
        if (frame["stap"] != 2 || gedaan) return;
        // Without this mark the workstation's second try would be pushed out in the same way.
        gedaan = true;
        for (int i = 0; i < 8; ++i) {
            HandPoging p;
            ASSERT_TRUE(p.stap1(*this, geheim).contains("b"));
        }
    };
    auto r = koppelen(code());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(stappen(1), 2);
    EXPECT_EQ(stappen(2), 2);
    EXPECT_EQ(huidige()->sessies.size(), 8u);
}

TEST_F(Koppelen, EenSessieLeeft600SecondenTotDeVolgendeEersteStap) {
    HandPoging oud, jong;
    ASSERT_TRUE(oud.stap1(*this, geheim).contains("b"));
    // Only the steady clock moves. The time since 1970 stands still, so neither the code's
    // validity nor the check of t in step 2 plays a part.
    mono_extra_s += 300;
    ASSERT_TRUE(jong.stap1(*this, geheim).contains("b"));
    mono_extra_s += 301;  // the first is 601 s old, the second 301 s
    HandPoging nieuw;
    // Old sessions are cleared when a new attempt takes its first step: the one of 601 seconds
    // goes, the one of 301 stays.
    ASSERT_TRUE(nieuw.stap1(*this, geheim).contains("b"));
    EXPECT_EQ(oud.stap2(*this)["fout"], "geen-sessie");
    EXPECT_TRUE(jong.stap2(*this)["b"].contains("ok"));
    EXPECT_EQ(huidige()->pogingen, 3u);
}

TEST_F(Koppelen, EenHerhaaldeLaatsteStapKrijgtHetzelfdeTokenTot600Seconden) {
    HandPoging p;
    ASSERT_TRUE(p.stap1(*this, geheim).contains("b"));
    const Json eerste = p.stap2(*this);
    ASSERT_TRUE(eerste["b"].contains("ok")) << eerste;
    // Same attempt and key but a new item id, as when the first answer got lost. The main computer
    // must repeat the token and not add a second workstation.
    const Json tweede = p.stap2(*this);
    ASSERT_TRUE(tweede["b"].contains("ok")) << tweede;
    EXPECT_EQ(tweede["b"]["ok"]["token"], eerste["b"]["ok"]["token"]);
    EXPECT_EQ(server->werkplekken().size(), 1u);

    // Another attempt meets the used code.
    HandPoging ander;
    EXPECT_EQ(ander.stap1(*this, geheim)["fout"], "gebruikt");

    // The limit lies at 600 seconds after use: at 599 the token is still repeated, and one second
    // later the code is gone while the workstation stays registered.
    hoofd_nu += 599;
    EXPECT_TRUE(p.stap2(*this)["b"].contains("ok"));
    hoofd_nu += 1;
    const Json laat = p.stap2(*this);
    EXPECT_EQ(laat["fout"], "geen-code");
    EXPECT_EQ(laat["t"], hoofd_nu.load());
    EXPECT_FALSE(huidige());
    EXPECT_EQ(server->werkplekken().size(), 1u);
}

TEST_F(Koppelen, DeHoofdcomputerWeigertWatNietKlopt) {
    struct Geval {
        const char* naam;
        std::function<Json(Koppelen&, HandPoging&)> doen;
        // A text stands for a refusal in plain JSON, which also carries the main computer's time;
        // an object stands for the b inside a sealed answer.
        Json verwacht;  // the answer's fout, or its b
    };
    const std::string lang(65, 'a');
    // The text is captured by value because the returned function runs long after this call has
    // ended.
    auto ruw = [](std::string tekst) {
        return [tekst](Koppelen& k, HandPoging&) { return Json::parse(k.beantwoord(tekst, willekeur(16))); };
    };
    const std::vector<Geval> gevallen = {
        {"geen JSON", ruw("{\"poging\""), "kapot"},
        {"poging te kort", ruw(R"({"a":"","poging":"0123456789abcde","stap":1})"), "kapot"},
        {"poging te lang", ruw(R"({"a":"","poging":")" + lang + R"(","stap":1})"), "kapot"},
        {"poging geen tekst", ruw(R"({"a":"","poging":12345678901234567,"stap":1})"), "kapot"},
        {"stap 3", ruw(R"({"a":"","poging":"0123456789abcdef","stap":3})"), "kapot"},
        {"stap als tekst", ruw(R"({"a":"","poging":"0123456789abcdef","stap":"1"})"), "kapot"},
        {"stap negatief", ruw(R"({"a":"","poging":"0123456789abcdef","stap":-1})"), "kapot"},
        {"zonder a", ruw(R"({"poging":"0123456789abcdef","stap":1})"), "kapot"},
        {"a geen base64", ruw(R"({"a":"!!","poging":"0123456789abcdef","stap":1})"), "kapot"},
        {"a te kort", ruw(R"({"a":"QQ==","poging":"0123456789abcdef","stap":1})"), "kapot"},
        {"stap 2 zonder sessie", ruw(R"({"d":"QQ==","poging":"0123456789abcdef","stap":2})"), "geen-sessie"},
        {"d geen base64",
         [](Koppelen& k, HandPoging& p) {
             // The session has to exist first, or the answer would be geen-sessie before d is
             // looked at.
             p.stap1(k, k.geheim);
             return Json::parse(k.beantwoord(Json{{"d", "??"}, {"poging", p.poging}, {"stap", 2}}.dump(), willekeur(16)));
         },
         "kapot"},
        {"ander item-id",
         [](Koppelen& k, HandPoging& p) {
             p.stap1(k, k.geheim);
             const std::string id = willekeur(16);
             // Sealed for one item id and delivered under another. The extra data then differs, so
             // opening fails just as it does with a wrong code; the content is never read.
             auto d = versleutelen(*p.sleutel, bytes_van(koppel_extra(HUB, id, KOPPEL_RICHTING_VRAAG)), bytes_van("{}"));
             return Json::parse(k.beantwoord(Json{{"d", base64_coderen(*d)}, {"poging", p.poging}, {"stap", 2}}.dump(),
                                             willekeur(16)));
         },
         "code-fout"},
        {"binnenste id anders",
         [](Koppelen& k, HandPoging& p) {
             p.stap1(k, k.geheim);
             return p.stap2(k, Json{{"id", "ander"}});
         },
         "kapot"},
        {"klok te ver", [](Koppelen& k, HandPoging& p) { p.stap1(k, k.geheim); return p.stap2(k, Json{{"t", k.hoofd_nu.load() - 301}}); },
         "verlopen"},
        {"andere bouw",
         [](Koppelen& k, HandPoging& p) { p.stap1(k, k.geheim); return p.stap2(k, Json{{"versie", "V2026.9.9"}}); },
         Json{{"fout", "versie"}, {"versie", PROGRAMMA_VERSIE}}},
        {"geen naam", [](Koppelen& k, HandPoging& p) { p.stap1(k, k.geheim); return p.stap2(k, Json{{"naam", "  \t "}}); },
         Json{{"fout", "kapot"}}},
    };
    // All cases share the one code from SetUp. Six of them complete a first step, well under the
    // limit of twenty attempts.
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        HandPoging p;
        const Json a = g.doen(*this, p);
        if (g.verwacht.is_string()) {
            // The default null turns a missing field into a failed comparison that prints the
            // whole answer, instead of an exception.
            EXPECT_EQ(a.value("fout", Json()), g.verwacht) << a;
            EXPECT_EQ(a.value("t", Json()), hoofd_nu.load()) << a;
        } else {
            EXPECT_EQ(a.value("b", Json()), g.verwacht) << a;
        }
    }
    EXPECT_TRUE(server->werkplekken().empty());
    EXPECT_TRUE(koppelcode_stand(*server, static_cast<std::uint64_t>(hoofd_nu.load())));
}

TEST_F(Koppelen, EenRegisterDatNietOpgeslagenKanWordenLaatDeCodeOngebruikt) {
    // A folder that is not empty stands where the register file belongs, so the file cannot be
    // written there.
    fs::create_directories(map / "werkplekken.json" / "bezet");
    auto r = koppelen(code());
    ASSERT_FALSE(r);
    // What follows the colon is the reason from the failed save, which differs per system, so only
    // its presence is checked.
    EXPECT_TRUE(r.error().starts_with("De hoofdcomputer kon de koppeling niet opslaan: ")) << r.error();
    EXPECT_GT(r.error().size(), std::string("De hoofdcomputer kon de koppeling niet opslaan: ").size());
    EXPECT_TRUE(server->werkplekken().empty());
    EXPECT_TRUE(koppelcode_stand(*server, static_cast<std::uint64_t>(hoofd_nu.load())));
    EXPECT_TRUE(fs::exists(map / "koppelcode.json"));
    EXPECT_FALSE(vrijgeven());

    fs::remove_all(map / "werkplekken.json");
    // The same code works once saving is possible again, because the failed attempt neither used
    // it up nor gave back its slot.
    auto daarna = koppelen(code());
    ASSERT_TRUE(daarna) << daarna.error();
    EXPECT_EQ(server->werkplekken().size(), 1u);
}

TEST_F(Koppelen, DeBrievenbusMagTweeKeerFalen) {
    for (const int keer : {3, 4}) {
        SCOPED_TRACE(keer);
        verstuurd.clear();
        SetUp();
        // The failures come one after another from the first frame on, because nothing is carried
        // until the counter is zero.
        mislukkingen = keer;
        auto r = koppelen(code());
        // Three failures are still overcome; the fourth ends the pairing, and the mailbox's own
        // error text reaches the user unchanged.
        EXPECT_EQ(r.has_value(), keer < 4);
        if (!r) {
            EXPECT_EQ(r.error(), "De brievenbus is niet bereikbaar.");
        }
    }
}

TEST_F(Koppelen, EenEerdereKoppelingWordtVervangen) {
    auto eerste = koppelen(code());
    ASSERT_TRUE(eerste);
    const std::string oud = (*eerste)["token"];
    // The first code is used, so a new one is needed; the server keeps the first workstation,
    // which the old token then points out for replacement.
    SetUp();
    auto tweede = koppelen(code(), oud);
    ASSERT_TRUE(tweede) << tweede.error();
    const auto lijst = server->werkplekken();
    ASSERT_EQ(lijst.size(), 1u);
    EXPECT_EQ(lijst[0].token_hash, hex_kleine_letters(sha256((*tweede)["token"].get<std::string>())));
}

// The workstation against a main computer played by hand: answers that the real one never
// gives.
TEST_F(Koppelen, DeWerkplekLeestAlleenEenPassendAntwoord) {
    struct Geval {
        const char* naam;
        // A function of the id, because the workstation picks a new item id for each frame and
        // expects to find it inside the answer.
        std::function<Json(const std::string& id)> brief;  // the sealed plaintext of step 2's answer
        std::string tekst;                                 // expected error; empty: success
    };
    const std::string token(64, 'c'), fp(64, 'f');
    const Json ok{{"ok", {{"adres", ""}, {"fp", fp}, {"naam", "H"}, {"token", token}}}};
    const std::vector<Geval> gevallen = {
        {"passend", [&](const std::string& id) { return Json{{"b", ok}, {"id", id}}; }, ""},
        {"ander id", [&](const std::string&) { return Json{{"b", ok}, {"id", willekeur(16)}}; }, ONLEESBAAR},
        {"token te kort",
         [&](const std::string& id) {
             Json b = ok;
             b["ok"]["token"] = "abc";
             return Json{{"b", b}, {"id", id}};
         },
         ONLEESBAAR},
        {"fp geen hex",
         [&](const std::string& id) {
             Json b = ok;
             b["ok"]["fp"] = std::string(64, 'x');
             return Json{{"b", b}, {"id", id}};
         },
         ONLEESBAAR},
        {"andere bouw",
         [&](const std::string& id) { return Json{{"b", {{"fout", "versie"}, {"versie", "V2099.1.1"}}}, {"id", id}}; },
         versie_verschil_tekst("V2099.1.1", PROGRAMMA_VERSIE)},
        {"gebruikt", [&](const std::string& id) { return Json{{"b", {{"fout", "gebruikt"}}}, {"id", id}}; }, GEBRUIKT},
        {"onbekend woord", [&](const std::string& id) { return Json{{"b", {{"fout", "raar"}}}, {"id", id}}; }, ONLEESBAAR},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Kept outside the callback because step 2 needs the key that was agreed in step 1; new
        // for each case.
        std::optional<Spake2> b;
        std::optional<Sha256> sleutel;
        KoppelVervoer v = vervoer();
        // Only the carrying is replaced; the lookup still gives HUB. The real server sees none of
        // these frames, so one code serves all cases.
        v.vraag = [&](const std::string& hub, const std::string& id, const std::string& frame,
                      std::chrono::seconds) -> Uitkomst<std::string> {
            const Json j = Json::parse(frame.substr(10));
            if (j["stap"] == 1) {
                // Side B must use the same password and the same two ids in the same order as the
                // workstation, or the keys will differ.
                b.emplace(*Spake2::starten(Spake2Kant::B, koppel_wachtwoord(hub, postbus, geheim), KOPPEL_ID_WERKPLEK,
                                           koppel_id_hoofd(hub)));
                sleutel = koppel_sessiesleutel(*b->afmaken(*base64_decoderen(j["a"].get<std::string>())));
                return Json{{"b", base64_coderen(b->bericht())}}.dump();
            }
            // The first answer is plain JSON with base64 inside; this one is the sealed bytes
            // themselves, bound to the item id and to the direction of an answer.
            auto dicht = versleutelen(*sleutel, bytes_van(koppel_extra(hub, id, KOPPEL_RICHTING_ANTWOORD)),
                                      bytes_van(g.brief(id).dump()));
            return std::string(dicht->begin(), dicht->end());
        };
        auto r = koppelen_via_internet(code(), "Jan", std::nullopt, v);
        if (g.tekst.empty()) {
            ASSERT_TRUE(r) << r.error();
            // The empty address in the answer is replaced by the unreachable one, so the
            // workstation still ends up with a complete address and port.
            EXPECT_EQ((*r)["adres"], "0.0.0.0:47123");
            EXPECT_EQ((*r)["token"], token);
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), g.tekst);
        }
    }
}

}  // namespace
}  // namespace vz
