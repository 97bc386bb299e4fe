// The register of linked workstations: the file's layout, what makes it unreadable, relay
// keys at rest, unlinking, and the start with a damaged file.
#include <gtest/gtest.h>

#include "hoofd_hulp.h"
#include "netns.h"

namespace vz {
namespace {

using namespace vz::test;

struct Register : ::testing::Test {
    PriveSleutelbos bos;
    fs::path map = nieuwe_map("werkplekken");
    fs::path bestand = map / "werkplekken.json";
    ~Register() override { fs::remove_all(map); }

    std::shared_ptr<HoofdServer> server(std::vector<Werkplek> lijst) {
        HoofdWegen w;
        // The server gets the same key store that the tests query, so a relay key it stores can be
        // looked up through bos.bos.
        w.sleutelbos = bos.bos;
        return std::make_shared<HoofdServer>(map, "Hoofd", nullptr, Sha256{}, std::move(lijst), std::move(w));
    }
};

// No relay key and no route, so both optional parts are empty; the quotes in the name make the
// writer escape them. The relay key is the fifth value, `via` the sixth.
const Werkplek KASSA{"a1b2c3d4e5f6", "Kassa \"1\"", std::string(64, '1'), "05-03-2027 09:15", "", ""};
const Werkplek THUIS{"0f0f0f0f0f0f", "Jan op THUIS", std::string(64, '2'), "06-03-2027 21:00", std::string(64, 'a'),
                     "internet"};

TEST_F(Register, BestandVolgtDeIndelingEnHoudtGeenSleutels) {
    auto s = server({KASSA, THUIS});
    (void)s->werkplekken_wijzigen([](auto&) {});
    // Compared as exact text: key order, two-space indent and no newline at the end all count. An
    // empty `via` is left out, as for the first record, and no record carries its relay key.
    EXPECT_EQ(lees_bestand(bestand), R"([
  {
    "id": "a1b2c3d4e5f6",
    "naam": "Kassa \"1\"",
    "token_hash": "1111111111111111111111111111111111111111111111111111111111111111",
    "sinds": "05-03-2027 09:15"
  },
  {
    "id": "0f0f0f0f0f0f",
    "naam": "Jan op THUIS",
    "token_hash": "2222222222222222222222222222222222222222222222222222222222222222",
    "sinds": "06-03-2027 21:00",
    "via": "internet"
  }
])");
    // Exactly 0600; the mask keeps the special mode bits in the comparison too.
    EXPECT_EQ(fs::status(bestand).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(sleutelbos_lezen(bos.bos, relaysleutel_doel("0f0f0f0f0f0f")).value(), std::string(64, 'a'));
    EXPECT_FALSE(sleutelbos_lezen(bos.bos, relaysleutel_doel("a1b2c3d4e5f6")).value());

    // Read back: the relay key comes from the store, `via` empty where it was not written.
    auto terug = werkplekken_lezen(bestand, bos.bos);
    // Two layers: the outer says that reading worked, the inner that there was a file. Both must
    // hold before the list may be dereferenced.
    ASSERT_TRUE(terug && *terug);
    ASSERT_EQ((*terug)->size(), 2u);
    EXPECT_EQ((**terug)[0].via, "");
    EXPECT_EQ((**terug)[0].relay_sleutel, "");
    EXPECT_EQ((**terug)[1].relay_sleutel, std::string(64, 'a'));
    EXPECT_EQ((**terug)[1].naam, "Jan op THUIS");

    // The list for display leaves out the token hash and relay key, and gives `via` as an empty
    // text where the file omits it.
    EXPECT_EQ(s->werkplekken_lijst(), Json::parse(R"([
        {"id":"a1b2c3d4e5f6","naam":"Kassa \"1\"","sinds":"05-03-2027 09:15","via":""},
        {"id":"0f0f0f0f0f0f","naam":"Jan op THUIS","sinds":"06-03-2027 21:00","via":"internet"}])"));
    // The file still holds two records here, yet a server built with an empty list reports none.
    EXPECT_EQ(server({})->werkplekken_lijst(), Json::array());
}

TEST_F(Register, OntkoppelenSchrijftHetBestandEnWistDeSleutel) {
    auto s = server({THUIS});
    (void)s->werkplekken_wijzigen([](auto&) {});
    const std::string voor = lees_bestand(bestand);
    s->werkplek_ontkoppelen("0F0F0F0F0F0F");  // ids are compared byte for byte
    EXPECT_EQ(lees_bestand(bestand), voor);
    EXPECT_TRUE(sleutelbos_lezen(bos.bos, relaysleutel_doel("0f0f0f0f0f0f")).value());
    s->werkplek_ontkoppelen("0f0f0f0f0f0f");
    // Unlinking the last workstation leaves an empty list in the file; the file itself stays.
    EXPECT_EQ(lees_bestand(bestand), "[]");
    EXPECT_FALSE(sleutelbos_lezen(bos.bos, relaysleutel_doel("0f0f0f0f0f0f")).value());
    EXPECT_FALSE(s->werkplek_bij_token("x"));
}

TEST_F(Register, AllesOfNietsBijHetLezen) {
    struct Geval {
        const char* wat;
        std::string tekst;
        bool leesbaar;
    };
    // Left without its closing brace, so that each case can append keys before closing the record
    // itself.
    const std::string goed = R"({"id":"a","naam":"b","token_hash":"c","sinds":"d")";
    for (const auto& g : std::vector<Geval>{
             {"empty list", "[]", true},
             {"unknown keys are ignored", "[" + goed + R"(,"kleur":"rood","extra":[1,{"x":1}]}])", true},
             {"via and relay key may be missing or texts", "[" + goed + R"(,"via":"internet","relay_sleutel":"ab"}])",
              true},
             {"last record without naam", "[" + goed + R"(},{"id":"a","token_hash":"c","sinds":"d"}])", false},
             {"a record without sinds", R"([{"id":"a","naam":"b","token_hash":"c"}])", false},
             {"a key twice", "[" + goed + R"(,"naam":"twee"}])", false},
             {"a key twice, also deeper down", "[" + goed + R"(,"x":{"k":1,"k":2}}])", false},
             {"via of another kind", "[" + goed + R"(,"via":null}])", false},
             {"id a number", R"([{"id":1,"naam":"b","token_hash":"c","sinds":"d"}])", false},
             {"an object, not a list", goed + "}", false},
             {"no JSON", "[{", false},
         }) {
        SCOPED_TRACE(g.wat);
        EXPECT_EQ(werkplekken_uit_tekst(g.tekst).has_value(), g.leesbaar);
    }
}

TEST_F(Register, SleutelsUitHetBestandGaanNaarDeSleutelbos) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // read below.
    std::ofstream(bestand) << R"([{"id":"111111111111","naam":"Oud","token_hash":"h","sinds":"01-01-2027 08:00",)"
                              R"("relay_sleutel":")"
                           << std::string(64, 'f') << R"(","kleur":"blauw"}])";
    auto lijst = werkplekken_lezen(bestand, bos.bos);
    ASSERT_TRUE(lijst && *lijst);
    EXPECT_EQ((**lijst)[0].relay_sleutel, std::string(64, 'f'));
    // The list is moved into the server; `lijst` must not be read after this.
    auto s = server(std::move(**lijst));
    (void)s->werkplekken_wijzigen([](auto&) {});
    const std::string tekst = lees_bestand(bestand);
    EXPECT_EQ(tekst.find("relay_sleutel"), std::string::npos);
    EXPECT_EQ(tekst.find("kleur"), std::string::npos);
    EXPECT_EQ(sleutelbos_lezen(bos.bos, relaysleutel_doel("111111111111")).value(), std::string(64, 'f'));
}

// A register the program did not write itself (restored by hand at 0644) is its user's alone
// once the main computer has read it.
TEST_F(Register, GelezenBestandWordtPrive) {
    std::ofstream(bestand) << R"([{"id":"111111111111","naam":"Oud","token_hash":"h","sinds":"01-01-2027 08:00"}])";
    // Replaces the mode outright, so the file is 0644 whatever the umask made of it.
    fs::permissions(bestand, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read);
    auto lijst = werkplekken_lezen(bestand, bos.bos);
    ASSERT_TRUE(lijst && *lijst);
    EXPECT_EQ((**lijst)[0].naam, "Oud");
    EXPECT_EQ(fs::status(bestand).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(RegisterStart, EenOnleesbaarBestandGaatOpzij) {
    VZ_EIGEN_NETWERK();
    HoofdOmgeving o;
    // Only the first record is faulty, as it lacks `sinds`; the complete second one is not
    // salvaged, and the list is empty after the start.
    const std::string kapot = R"([{"id":"a1b2c3d4e5f6","naam":"Kassa","token_hash":")" + std::string(64, '1') +
                              R"("},{"id":"b","naam":"c","token_hash":"d","sinds":"e"}])";
    std::ofstream(o.map / "werkplekken.json") << kapot;
    auto s = o.starten();
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ((*s)->werkplekken_lijst(), Json::array());
    EXPECT_FALSE(fs::exists(o.map / "werkplekken.json"));
    // The links the damaged file still holds are kept aside, not overwritten by the next save.
    (void)(*s)->werkplekken_wijzigen([](auto& l) { l.push_back(KASSA); });
    std::vector<fs::path> opzij;
    for (const auto& e : fs::directory_iterator(o.map))
        if (e.path().filename().string().starts_with("werkplekken.json.beschadigd-")) opzij.push_back(e.path());
    // The name is matched by its prefix, because the part after the dash varies; exactly one copy
    // may exist.
    ASSERT_EQ(opzij.size(), 1u);
    EXPECT_EQ(lees_bestand(opzij[0]), kapot);
    auto nu = werkplekken_lezen(o.map / "werkplekken.json", o.sleutels.bos);
    ASSERT_TRUE(nu && *nu);
    EXPECT_EQ((*nu)->size(), 1u);
}

// A missing file is a successful read without a list, which differs from an unreadable file (a
// failed read) and from "[]" (a list with no records).
TEST_F(Register, EenOntbrekendBestandIsEenLeegRegister) {
    auto lijst = werkplekken_lezen(bestand, bos.bos);
    ASSERT_TRUE(lijst);
    EXPECT_FALSE(*lijst);
}

}  // namespace
}  // namespace vz
