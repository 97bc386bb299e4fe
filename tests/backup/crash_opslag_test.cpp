// The report store: installation id, listing and pruning, the seen register, report paths.
#include <nlohmann/json.hpp>

#include "crash_hulp.h"

namespace fs = std::filesystem;
using namespace vz;

// A usable id is sixteen hex digits in either case, with white space around it ignored. With 15 or
// 17 digits, a "g" or an empty file, a new id is made and stored.
TEST_F(CrashMapTest, InstallatieId) {
    struct Geval {
        const char* inhoud;
        const char* verwacht;  // nullptr: a new lower-case id
    };
    const Geval gevallen[] = {
        {"0123456789ABCDEF\n", "0123456789ABCDEF"},
        {"  0123456789abcdef  ", "0123456789abcdef"},
        {"0123456789ABCDE", nullptr},
        {"0123456789ABCDEF0", nullptr},
        {"0123456789ABCDEg", nullptr},
        {"", nullptr},
    };
    for (const auto& g : gevallen) {
        schrijf(map / "installatie.txt", g.inhoud);
        auto id = installatie_id();
        ASSERT_TRUE(id) << g.inhoud;
        if (g.verwacht) {
            EXPECT_EQ(*id, g.verwacht);
            // Trimming applies to the answer only; reading does not rewrite the file, so its
            // spaces and line end remain.
            EXPECT_EQ(lees(map / "installatie.txt"), g.inhoud) << "a good id is left as written";
        } else {
            EXPECT_EQ(id->size(), 16u) << g.inhoud;
            EXPECT_EQ(id->find_first_not_of("0123456789abcdef"), std::string::npos) << *id;
            EXPECT_EQ(lees(map / "installatie.txt"), *id) << "the new id replaces the file, no line end";
            EXPECT_EQ(installatie_id(), id) << "and is read back next time";
        }
    }
    fs::remove(map / "installatie.txt");
    auto eerste = installatie_id();
    ASSERT_TRUE(eerste);
    EXPECT_EQ(lees(map / "installatie.txt"), *eerste) << "a missing file is made";
    // An empty state has no folder, so there is nowhere to keep an id and none is handed out.
    crashstaat_zetten({});
    EXPECT_FALSE(installatie_id()) << "no folder, no id";
}

TEST_F(CrashMapTest, OpruimenHoudtDeNieuwste20) {
    // The reports are one second apart and at most 1000 seconds old, so the age limit plays no
    // part. 21 files against a limit of 20 leaves r100, the oldest, to go.
    for (int i = 0; i < 21; ++i) rapport("r" + std::to_string(100 + i), nu - 1000 + i);
    rapporten_opruimen(map);
    auto lijst = rapporten_lijst(map);
    ASSERT_EQ(lijst.size(), 20u);
    // The list runs from oldest to newest, so the front is the next one to be dropped.
    EXPECT_EQ(lijst.front().second.id, "r101") << "only the oldest went";
    EXPECT_EQ(lijst.back().second.id, "r120");
    EXPECT_FALSE(fs::exists(map / "r100.json"));
}

// The limit is 30 * 86400 = 2 592 000 seconds. A report of exactly that age stays and one second
// more removes it, whatever its status.
TEST_F(CrashMapTest, OpruimenNaDertigDagen) {
    struct Geval {
        std::int64_t leeftijd;
        const char* status;
        bool blijft;
    };
    const Geval gevallen[] = {
        {31 * 86400, "nieuw", false},
        {31 * 86400, "goedgekeurd", false},
        {2'592'000 + 1, "nieuw", false},
        {2'592'000, "nieuw", true},
        {0, "goedgekeurd", true},
    };
    for (const auto& g : gevallen) {
        // The same id each round, so a file that survived is overwritten and cannot affect the
        // next case.
        rapport("oud", nu - g.leeftijd, g.status);
        rapporten_opruimen(map);
        EXPECT_EQ(fs::exists(map / "oud.json"), g.blijft) << g.leeftijd << " " << g.status;
    }
}

TEST_F(CrashMapTest, LijstSlaatAndereBestandenOver) {
    rapport("b", nu - 5);
    rapport("a", nu - 9);
    // These three copies hold a valid report, so it is their names that keep them out: an
    // upper-case extension and two names that the folder uses for other data.
    fs::copy_file(map / "a.json", map / "x.JSON");
    fs::copy_file(map / "a.json", map / "gezien.json");
    fs::copy_file(map / "a.json", map / "installatie-melden.json");
    // Cut off before the closing brace, so it does not parse. The next file does parse but lacks
    // the required "tekst". Both are skipped without stopping the listing.
    schrijf(map / "kapot.json", "{\"id\": \"kapot\"");
    schrijf(map / "zonder-tekst.json", R"({"id":"z","tijd":1,"vingerafdruk":"v","status":"nieuw"})");
    // A byte order mark and an unknown key are accepted, and the two fields about sending may be
    // missing.
    schrijf(map / "kaal.json",
            "\xEF\xBB\xBF" R"({"id":"kaal","tijd":)" + std::to_string(nu - 7) +
                R"(,"vingerafdruk":"v","status":"nieuw","tekst":"t","ander":1})");
    auto lijst = rapporten_lijst(map);
    // The order is by time, nu-9, nu-7, nu-5, and not by name: that would put "b" before "kaal".
    ASSERT_EQ(lijst.size(), 3u);
    EXPECT_EQ(lijst[0].second.id, "a");
    EXPECT_EQ(lijst[1].second.id, "kaal");
    EXPECT_EQ(lijst[1].second.pogingen, 0u) << "a missing pogingen reads as 0";
    EXPECT_EQ(lijst[1].second.laatste_fout, "");
    EXPECT_EQ(lijst[2].second.id, "b");
    EXPECT_TRUE(rapporten_lijst(basis / "bestaat-niet").empty());
}

// The exact text is compared, so key order, the two-space indent and the lack of a final line end
// are all part of the format. Reading it back must give the same values.
TEST_F(CrashMapTest, RapportBestandInVolgorde) {
    Rapport r{"20261216-165000-0123456789abcdef", nu, "0123456789abcdef", "nieuw", "regel\nregel", 2, "HTTP 503"};
    std::string t = rapport_naar_tekst(r);
    EXPECT_EQ(t, "{\n  \"id\": \"20261216-165000-0123456789abcdef\",\n  \"tijd\": 1797439800,\n"
                 "  \"vingerafdruk\": \"0123456789abcdef\",\n  \"status\": \"nieuw\",\n"
                 "  \"tekst\": \"regel\\nregel\",\n  \"pogingen\": 2,\n  \"laatste_fout\": \"HTTP 503\"\n}");
    auto terug = rapport_uit_json(Json::parse(t));
    ASSERT_TRUE(terug);
    EXPECT_EQ(terug->laatste_fout, "HTTP 503");
    EXPECT_EQ(terug->pogingen, 2u);
}

TEST_F(CrashMapTest, GezienRegister) {
    // 90 * 86400 seconds.
    const std::int64_t dag90 = 7'776'000;
    schrijf(map / "gezien.json",
            R"({"aaaaaaaaaaaaaaaa":{"aantal":3,"eerste":1,"laatste":)" + std::to_string(nu - dag90) +
                R"(,"gevraagd":5},"bbbbbbbbbbbbbbbb":{"aantal":1,"eerste":1,"laatste":)" + std::to_string(nu - dag90 - 1) +
                R"(,"gevraagd":0}})");
    // Reading returns both entries, also the one that is a second too old. Pruning happens on
    // saving, so the file must be written before the difference can be seen.
    auto reg = gezien_lezen(map);
    ASSERT_EQ(reg.size(), 2u);
    EXPECT_EQ(reg["aaaaaaaaaaaaaaaa"].aantal, 3u);
    gezien_opslaan(map, reg);
    EXPECT_EQ(lees(map / "gezien.json"),
              R"({"aaaaaaaaaaaaaaaa":{"aantal":3,"eerste":1,"laatste":)" + std::to_string(nu - dag90) +
                  R"(,"gevraagd":5}})")
        << "90 days and one second ago is dropped, exactly 90 days stays; compact, keys in order";

    // One entry without gevraagd: the whole register reads as empty, and the next report
    // replaces it with the entry of its own fault only.
    schrijf(map / "gezien.json", R"({"aaaaaaaaaaaaaaaa":{"aantal":3,"eerste":1,"laatste":)" + std::to_string(nu) +
                                     R"(,"gevraagd":5},"bbbbbbbbbbbbbbbb":{"aantal":1,"eerste":1,"laatste":1}})");
    EXPECT_TRUE(gezien_lezen(map).empty());
    // Building a report reads the register, adds this occurrence and writes it back, which is how
    // the unreadable file gets replaced.
    ASSERT_TRUE(rapport_opbouwen("panic", "kapot", "", ""));
    auto na = Json::parse(lees(map / "gezien.json"));
    ASSERT_EQ(na.size(), 1u);
    EXPECT_EQ(na.begin().key(), vingerafdruk("panic", "kapot", ""));
    EXPECT_EQ(na.begin().value()["aantal"], 1);
    // An empty file, an array, an entry that is no object and a negative count: each reads as an
    // empty register instead of raising an error.
    for (const char* inhoud : {"", "[]", "{\"a\":1}", R"({"a":{"aantal":-1,"eerste":1,"laatste":1,"gevraagd":0}})"}) {
        schrijf(map / "gezien.json", inhoud);
        EXPECT_TRUE(gezien_lezen(map).empty()) << inhoud;
    }
}

// An id becomes a file name, so it may hold letters, digits and hyphens, 1 to 59 characters long.
// Refusing dots and slashes keeps the path inside the crash folder.
TEST_F(CrashMapTest, RapportPad) {
    struct Geval {
        std::string id;
        bool goed;
    };
    const Geval gevallen[] = {
        {"", false},
        {"a/b", false},
        {"a.b", false},
        {"a b", false},
        {std::string(60, 'a'), false},
        {std::string(59, 'a'), true},
        {"a-b", true},
        {"20261216-165000-0123456789abcdef", true},
        {"..", false},
    };
    for (const auto& g : gevallen) {
        auto p = rapport_pad(g.id);
        EXPECT_EQ(p.has_value(), g.goed) << g.id;
        if (p) {
            EXPECT_EQ(*p, map / (g.id + ".json"));
        }
    }
    crashstaat_zetten({});
    EXPECT_FALSE(rapport_pad("a-b")) << "no folder";
}
