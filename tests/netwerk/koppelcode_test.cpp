// Link codes: drawing and reading them, making one at the mailbox, koppelcode.json with the
// second group in the credential store, what a restart restores, and withdrawing.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>

#include "hoofd_hulp.h"
#include "netns.h"
#include "netwerk/koppelcode.h"
#include "platform/sleutelbos.h"
#include "tijdzone.h"
#include "tools/afwachten.h"

namespace vz {
namespace {

using namespace vz::test;

// The draws are random, so the loop checks properties instead of fixed codes: four characters per
// group, only from the alphabet, and a code that koppelcode_delen splits back into the same two
// groups.
TEST(Koppelcode, GemaakteCodesGebruikenAlleenHetAlfabetEnLatenZichDelen) {
    for (int i = 0; i < 1000; ++i) {
        const std::string postbus = koppelcode_tekst(), geheim = koppelcode_tekst();
        ASSERT_EQ(postbus.size(), 4u);
        ASSERT_EQ(geheim.size(), 4u);
        for (char c : postbus + geheim) ASSERT_NE(KOPPELCODE_ALFABET.find(c), std::string_view::npos) << c;
        auto delen = koppelcode_delen(postbus + " " + geheim);
        ASSERT_TRUE(delen) << postbus << " " << geheim;
        EXPECT_EQ(delen->first, postbus);
        EXPECT_EQ(delen->second, geheim);
    }
    // Each byte's low five bits pick the character: every value of a byte falls on one of them.
    struct Bytes4 {
        std::array<std::uint8_t, 4> b;
        const char* code;
    };
    // The values run past 31 to show that the higher bits are dropped: 32 gives 0 again, 42 = 32 +
    // 10 gives A just as 10 does, and 0xf5 = 7 * 32 + 21 gives N.
    for (const Bytes4& g : {Bytes4{{0, 1, 2, 3}, "0123"}, Bytes4{{31, 32, 63, 255}, "Z0ZZ"},
                            Bytes4{{10, 42, 17, 0xf5}, "AAHN"}}) {
        // This source fills only a request for exactly four bytes, so the expected codes also pin
        // that one group is drawn as a single request of one byte per character.
        WillekeurVervangen bron([&](std::span<std::uint8_t> uit) {
            if (uit.size() != 4) return false;
            std::copy(g.b.begin(), g.b.end(), uit.begin());
            return true;
        });
        EXPECT_EQ(koppelcode_tekst(), g.code);
    }
}

TEST(Koppelcode, GetypteCodeLezen) {
    struct Geval {
        const char* getypt;
        std::optional<std::pair<std::string, std::string>> groepen;
    };
    const std::pair<std::string, std::string> K7{"K7M4", "Q9XP"};
    const std::vector<Geval> gevallen = {
        {"k7m4-q9xp", K7},
        {"K7M4 Q9XP", K7},
        {"k7m4q9xp", K7},
        {"  K7M4\tq9xp. ", K7},
        {"K7M4 Q9XO", std::pair<std::string, std::string>{"K7M4", "Q9X0"}},
        {"kilo oOlI", std::pair<std::string, std::string>{"K110", "0011"}},
        {"K7M4 \xc3\xa9Q9XP", K7},  // a character outside ASCII is dropped like a dash
        {"K7M4 Q9X", std::nullopt},
        {"K7M4 Q9XPP", std::nullopt},
        {"K7M4 Q9XU", std::nullopt},
        {"u7m4 q9xp", std::nullopt},
        {"", std::nullopt},
        {"--------", std::nullopt},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.getypt);
        // Comparing the whole optional covers both outcomes: the two groups in upper case, or no
        // code at all.
        EXPECT_EQ(koppelcode_delen(g.getypt), g.groepen);
    }
}

// 5 March 2027, 10:00 in Amsterdam.
constexpr std::uint64_t TIEN_UUR = 1804237200;

// A main computer that is built but not started, with a folder and credential store per test. The
// order of the members matters: the initializer of `server` uses `bos` and `map`, which therefore
// have to be declared before it.
struct Codes : ::testing::Test {
    PriveSleutelbos bos;
    // The expiry is shown as local time, so the zone is fixed: 1804323600 is 09:00 UTC and reads
    // 10:00 in Amsterdam in March.
    Tijdzone tz{"Europe/Amsterdam"};
    fs::path map = nieuwe_map("koppelcode");
    fs::path bestand = map / "koppelcode.json";
    std::shared_ptr<HoofdServer> server = [this] {
        HoofdWegen w;
        w.sleutelbos = bos.bos;
        auto s = std::make_shared<HoofdServer>(map, "Hoofd", nullptr, Sha256{}, std::vector<Werkplek>{}, std::move(w));
        s->relay_id_zetten("123456789");  // working from outside is on
        return s;
    }();
    ~Codes() override { fs::remove_all(map); }

    // A failed read of the store and a group that is not there both come back as empty.
    std::optional<std::string> bewaard() {
        auto g = sleutelbos_lezen(bos.bos, koppelcode_doel());
        return g ? *g : std::nullopt;
    }
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the next call reads it.
    void schrijf(const std::string& tekst) { std::ofstream(bestand, std::ios::binary) << tekst; }
};

TEST_F(Codes, MakenSchrijftHetBestandCompactEnHetGeheimInDeSleutelbos) {
    std::vector<std::string> gevraagd;
    server->koppelcode_bij([](KoppelcodeStaat& s) { s.postbus_vrijgeven = true; });
    // Two slots are taken by other main computers, the third is free.
    auto stand = koppelcode_nieuw(*server, "123456789", [&](const std::string& p) -> Uitkomst<bool> {
        // Called once per drawn mailbox group. False means the slot is taken and another group is
        // drawn; true claims it and ends the search, here at the third call.
        gevraagd.push_back(p);
        return gevraagd.size() == 3;
    }, TIEN_UUR);
    ASSERT_TRUE(stand) << stand.error();
    ASSERT_EQ(gevraagd.size(), 3u);
    const std::string postbus = gevraagd.back();

    // The lambda returns by value, so the checks below look at a copy of the state. The flag set
    // before the code was made has to be cleared in it.
    auto code = server->koppelcode_bij([](KoppelcodeStaat& s) { return s; });
    ASSERT_TRUE(code.code);
    EXPECT_FALSE(code.postbus_vrijgeven);
    EXPECT_EQ(code.code->postbus, postbus);
    EXPECT_EQ(code.code->hub, "123456789");
    EXPECT_EQ(code.code->pogingen, 0u);
    EXPECT_EQ(*stand, (Json{{"code", postbus + " " + code.code->geheim}, {"tot", "06-03-2027 10:00"}}));
    // The full text is compared: keys in ascending order, no spaces, and an empty "geheim",
    // because the second group goes to the credential store. The expiry is 1804237200 + 86400 =
    // 1804323600.
    EXPECT_EQ(lees_bestand(bestand), R"({"geheim":"","hub":"123456789","pogingen":0,"postbus":")" + postbus +
                                         R"(","verloopt":1804323600})");
    EXPECT_EQ(bewaard(), code.code->geheim);

    // Shown until 10:00 the next day and not after, also once restored after a restart.
    EXPECT_TRUE(koppelcode_stand(*server, TIEN_UUR + 86399));
    // The end is exclusive: the last second that shows the code is 86399 after it was made.
    EXPECT_FALSE(koppelcode_stand(*server, TIEN_UUR + 86400));
    auto terug = koppelcode_herstellen(map, bos.bos, TIEN_UUR + 86399);
    ASSERT_TRUE(terug);
    EXPECT_EQ(terug->geheim, code.code->geheim);
    // This form takes the state instead of the server, so the restored code is judged without a
    // mailbox id to compare with.
    KoppelcodeStaat na_herstart{terug, false};
    EXPECT_EQ(koppelcode_stand(na_herstart, TIEN_UUR + 86399), *stand);
    EXPECT_FALSE(koppelcode_herstellen(map, bos.bos, TIEN_UUR + 86400));

    // Working from outside off, or another mailbox id: the code is not shown.
    for (const std::optional<std::string>& id : {std::optional<std::string>(), std::optional<std::string>("987654321")}) {
        server->relay_id_zetten(id);
        EXPECT_FALSE(koppelcode_stand(*server, TIEN_UUR));
    }
    server->relay_id_zetten("123456789");
    // Setting the id back shows the same code again, so a missing or different id only hides it
    // and does not delete it.
    EXPECT_TRUE(koppelcode_stand(*server, TIEN_UUR));

    // A used code is no longer shown.
    server->koppelcode_bij([](KoppelcodeStaat& s) { s.code->gebruik = KoppelGebruik{"p", Json(), 0}; });
    EXPECT_FALSE(koppelcode_stand(*server, TIEN_UUR));
}

TEST_F(Codes, GeenVrijePlekOfEenFoutVanDeBrievenbus) {
    int gevraagd = 0;
    auto vol = koppelcode_nieuw(*server, "123456789", [&](const std::string&) -> Uitkomst<bool> {
        ++gevraagd;
        return false;
    }, TIEN_UUR);
    ASSERT_FALSE(vol);
    EXPECT_EQ(vol.error(), "De brievenbus had geen vrije plek voor een koppelcode. Probeer het zo opnieuw.");
    // A mailbox that keeps answering "taken" is asked eight times, and then the attempt ends with
    // an error.
    EXPECT_EQ(gevraagd, 8);

    // An error is something else than a taken slot: its text reaches the caller unchanged, not the
    // one about a full mailbox.
    auto stuk = koppelcode_nieuw(*server, "123456789", [&](const std::string&) -> Uitkomst<bool> {
        return fout("De brievenbus is niet bereikbaar.");
    }, TIEN_UUR);
    ASSERT_FALSE(stuk);
    EXPECT_EQ(stuk.error(), "De brievenbus is niet bereikbaar.");
    EXPECT_FALSE(fs::exists(bestand));
    EXPECT_FALSE(koppelcode_stand(*server, TIEN_UUR));
}

TEST_F(Codes, EenNieuweCodeVervangtDeOude) {
    auto vrij = [](const std::string&) -> Uitkomst<bool> { return true; };
    ASSERT_TRUE(koppelcode_nieuw(*server, "123456789", vrij, TIEN_UUR));
    auto eerste = server->koppelcode_bij([](KoppelcodeStaat& s) { return *s.code; });
    ASSERT_TRUE(koppelcode_nieuw(*server, "123456789", vrij, TIEN_UUR + 60));
    auto tweede = server->koppelcode_bij([](KoppelcodeStaat& s) { return *s.code; });
    // Two codes of eight characters with five random bits each are equal once in 2^40 draws, so
    // this does not fail by chance in practice.
    EXPECT_NE(eerste.postbus + eerste.geheim, tweede.postbus + tweede.geheim);
    EXPECT_EQ(tweede.verloopt, TIEN_UUR + 60 + 86400);
    EXPECT_EQ(bewaard(), tweede.geheim);
    EXPECT_EQ(koppelcode_herstellen(map, bos.bos, TIEN_UUR)->postbus, tweede.postbus);
}

TEST_F(Codes, HerstellenNeemtAlleenEenGeldigBestand) {
    // Most cases leave "geheim" empty in the file. Without this group in the store those that
    // should succeed would fail too, and the others would fail for the wrong reason.
    ASSERT_TRUE(sleutelbos_bewaren(bos.bos, koppelcode_doel(), "Q9XP"));
    const std::uint64_t nu = TIEN_UUR;
    auto met = [](const std::string& velden) { return "{" + velden + "}"; };
    // Ends in a comma, so each case has to add at least one more field to get valid JSON.
    const std::string basis = R"("hub":"123456789","postbus":"K7M4",)";
    struct Geval {
        const char* naam;
        std::string tekst;
        std::optional<unsigned> pogingen;  // restored with this count, or not restored
    };
    const std::string tot = std::to_string(nu + 1);
    // A bad count does not cost the code: 35 is capped at 20, and a negative, textual or missing
    // count becomes 0. The expiry is strict: a whole number later than `nu`, so nu + 1 passes and
    // nu does not. "geheim" must be present even when empty.
    const std::vector<Geval> gevallen = {
        {"geldig", met(basis + R"("geheim":"","pogingen":3,"verloopt":)" + tot), 3},
        {"35 pogingen", met(basis + R"("geheim":"","pogingen":35,"verloopt":)" + tot), 20},
        {"negatieve pogingen", met(basis + R"("geheim":"","pogingen":-1,"verloopt":)" + tot), 0},
        {"pogingen als tekst", met(basis + R"("geheim":"","pogingen":"3","verloopt":)" + tot), 0},
        {"zonder pogingen", met(basis + R"("geheim":"","verloopt":)" + tot), 0},
        {"verloopt nu", met(basis + R"("geheim":"","pogingen":0,"verloopt":)" + std::to_string(nu)), std::nullopt},
        {"verloopt negatief", met(basis + R"("geheim":"","pogingen":0,"verloopt":-5)"), std::nullopt},
        {"verloopt gebroken", met(basis + R"("geheim":"","pogingen":0,"verloopt":)" + tot + ".5"), std::nullopt},
        {"verloopt als tekst", met(basis + R"("geheim":"","pogingen":0,"verloopt":")" + tot + "\""), std::nullopt},
        {"zonder verloopt", met(basis + R"("geheim":"","pogingen":0)"), std::nullopt},
        {"hub geen tekst", met(R"("hub":123456789,"postbus":"K7M4","geheim":"","verloopt":)" + tot), std::nullopt},
        {"zonder geheim", met(basis + R"("verloopt":)" + tot), std::nullopt},
        {"postbus te kort", met(R"("hub":"123456789","postbus":"K7M","geheim":"","verloopt":)" + tot), std::nullopt},
        {"postbus met U", met(R"("hub":"123456789","postbus":"K7MU","geheim":"","verloopt":)" + tot), std::nullopt},
        {"geen JSON", "{\"hub\":", std::nullopt},
        {"een lijst", "[]", std::nullopt},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        schrijf(g.tekst);
        auto k = koppelcode_herstellen(map, bos.bos, nu);
        ASSERT_EQ(k.has_value(), g.pogingen.has_value());
        if (!k) continue;
        EXPECT_EQ(k->pogingen, *g.pogingen);
        EXPECT_EQ(k->postbus, "K7M4");
        EXPECT_EQ(k->geheim, "Q9XP");
        EXPECT_EQ(k->hub, "123456789");
        EXPECT_EQ(k->verloopt, nu + 1);
        // Sessions and use are not in the file, so a restored code starts without them.
        EXPECT_TRUE(k->sessies.empty());
        EXPECT_FALSE(k->gebruik);
    }

    // Without the group in the store and none in the file there is no code.
    ASSERT_TRUE(sleutelbos_wissen(bos.bos, koppelcode_doel()));
    schrijf(met(basis + R"("geheim":"","pogingen":0,"verloopt":)" + tot));
    EXPECT_FALSE(koppelcode_herstellen(map, bos.bos, nu));
}

TEST_F(Codes, EenGeheimInHetBestandGaatBijHetVolgendeSchrijvenNaarDeSleutelbos) {
    schrijf(R"({"geheim":"q9xp","hub":"123456789","pogingen":4,"postbus":"K7M4","verloopt":)" +
            std::to_string(TIEN_UUR + 100) + "}");
    auto k = koppelcode_herstellen(map, bos.bos, TIEN_UUR);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->geheim, "Q9XP");
    // Restoring only reads: the group from the file is in use, in upper case, but not yet in the
    // store. The write below moves it there and empties the field in the file.
    EXPECT_FALSE(bewaard());
    koppelcode_bestand(map, &*k, bos.bos);
    EXPECT_EQ(lees_bestand(bestand),
              R"({"geheim":"","hub":"123456789","pogingen":4,"postbus":"K7M4","verloopt":1804237300})");
    EXPECT_EQ(bewaard(), "Q9XP");
}

TEST_F(Codes, IntrekkenWistBestandEnSleutelEnGeeftDePlekVrij) {
    ASSERT_TRUE(koppelcode_nieuw(*server, "123456789", [](const std::string&) -> Uitkomst<bool> { return true; },
                                 nu_unix()));
    ASSERT_TRUE(fs::exists(bestand));
    ASSERT_TRUE(bewaard());
    // Atomic, and waited for below, because the release may run on another thread after
    // koppelcode_wissen has returned. The file, the stored group and the code itself must be gone
    // on return.
    std::atomic<int> vrijgegeven{0};
    koppelcode_wissen(*server, [&] { ++vrijgegeven; });
    EXPECT_FALSE(fs::exists(bestand));
    EXPECT_FALSE(bewaard());
    EXPECT_FALSE(koppelcode_stand(*server, nu_unix()));
    EXPECT_TRUE(afwachten([&] { return vrijgegeven == 1; }));
}

TEST(KoppelcodeStart, DeHoofdcomputerNeemtEenGeldigeCodeOverBijDeStart) {
    for (const bool geldig : {true, false}) {
        SCOPED_TRACE(geldig);
        // A network of its own for each start: the first server keeps its port.
        VZ_EIGEN_NETWERK();
        HoofdOmgeving o;
        Koppelcode k;
        k.hub = "123456789";
        k.postbus = "K7M4";
        k.geheim = "Q9XP";
        k.pogingen = 7;
        // With 0 added the code ends at the current second. A code is restored only when its
        // expiry lies after the moment of the start, so this one is left behind.
        k.verloopt = static_cast<std::uint64_t>(nu_unix()) + (geldig ? 3600 : 0);
        // Written before the start, with the same folder and store, so that starting the main
        // computer finds it there.
        koppelcode_bestand(o.map, &k, o.sleutels.bos);
        auto s = o.starten();
        ASSERT_TRUE(s) << s.error();
        (*s)->relay_id_zetten("123456789");
        auto stand = koppelcode_stand(**s, static_cast<std::uint64_t>(nu_unix()));
        EXPECT_EQ(stand.has_value(), geldig);
        if (stand) {
            EXPECT_EQ((*stand)["code"], "K7M4 Q9XP");
        }
        // 99 stands for "no code" and cannot be mistaken for a restored count, which is at most
        // 20. The 7 shows that a restart does not give fresh attempts.
        EXPECT_EQ((*s)->koppelcode_bij([](KoppelcodeStaat& st) { return st.code ? st.code->pogingen : 99u; }),
                  geldig ? 7u : 99u);
    }
}

}  // namespace
}  // namespace vz
