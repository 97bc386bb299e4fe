// The age table of the temporary folders, free file names and the private product folder.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/bestanden.h"
#include "platform/tijdelijk.h"
#include "test_hulp.h"

namespace fs = std::filesystem;
using namespace vz;
using namespace std::chrono_literals;

namespace {

// The time is set last, since writing the content would make the file new again. A negative age
// puts it in the future: -3600s gives one hour from now. Only the file is aged; the folders made
// for it keep their current time.
void schrijf(const fs::path& p, std::chrono::seconds leeftijd) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
    fs::last_write_time(p, fs::file_time_type::clock::now() - leeftijd);
}

}  // namespace

// Member order matters: omgeving is built first and sets the environment, so basis is looked up
// inside the private folder. basis keeps that first answer, even when a test changes the variables
// later.
class TijdelijkTest : public ::testing::Test {
protected:
    test::TijdelijkeOmgeving omgeving;
    fs::path basis = *tijdelijke_productmap();
};

TEST_F(TijdelijkTest, Leeftijdstabel) {
    struct Geval {
        const char* pad;
        std::chrono::seconds leeftijd;
        bool na_periodiek;  // still there after the 10-minute pass
        bool na_start;      // still there after the start-up pass
    };
    // Both passes run one after the other on the same files, so a row removed by the periodic pass
    // must also be false for start-up. In this table the periodic pass takes only the print file
    // of 3700s; even the mail of 25h waits for start-up.
    const Geval gevallen[] = {
        {"afdruk/a/kalender.pdf", 600s, true, false},   // 10 minutes: survives the hourly limit
        {"afdruk/b/oud.pdf", 3700s, false, false},
        {"mail/m1/brief.eml", 23h, true, true},         // mail: one day
        {"mail/m2/brief.eml", 25h, true, false},
        {"bijlagen/7/contract.pdf", 299s, true, true},
        {"bijlagen/7/ouder.pdf", 300s, true, false},     // exactly the limit: removed
        {"pdf/document-1-0.html", 86400s, true, false},
        {"reeks/samen.pdf", -3600s, true, true},         // from the future: kept
    };
    for (const auto& g : gevallen) schrijf(basis / g.pad, g.leeftijd);
    tijdelijk_opruimen_periodiek();
    for (const auto& g : gevallen) EXPECT_EQ(fs::exists(basis / g.pad), g.na_periodiek) << g.pad;
    tijdelijk_opruimen_bij_start();
    for (const auto& g : gevallen) EXPECT_EQ(fs::exists(basis / g.pad), g.na_start) << g.pad;
    EXPECT_FALSE(fs::exists(basis / "mail/m2")) << "emptied mail folder goes with its files";
    EXPECT_TRUE(fs::exists(basis / "mail/m1"));
    EXPECT_TRUE(fs::exists(basis / "mail")) << "the kind folders stay";
}

TEST_F(TijdelijkTest, JongeLegeAfdrukmapBlijft) {
    fs::create_directories(basis / "afdruk/net-gemaakt");
    fs::create_directories(basis / "afdruk/oud-leeg");
    // Aged after creation, to two hours, so this folder differs from net-gemaakt only in its time.
    fs::last_write_time(basis / "afdruk/oud-leeg", fs::file_time_type::clock::now() - 2h);
    fs::create_directories(basis / "bijlagen/leeg");
    tijdelijk_opruimen_periodiek();
    EXPECT_TRUE(fs::exists(basis / "afdruk/net-gemaakt"));
    EXPECT_FALSE(fs::exists(basis / "afdruk/oud-leeg"));
    tijdelijk_opruimen_bij_start();
    EXPECT_FALSE(fs::exists(basis / "bijlagen/leeg")) << "an empty folder of another kind goes whatever its age";
}

TEST_F(TijdelijkTest, LinksWordenNietGevolgd) {
    fs::path buiten = omgeving.map / "buiten";
    schrijf(buiten / "bewaar.txt", 48h);
    // Same age and kind as the file behind the link: its removal shows that the pass ran and that
    // 48h is past the mail limit, so bewaar.txt survives only because the link was not entered.
    schrijf(basis / "mail/x/oud.eml", 48h);
    fs::create_directory_symlink(buiten, basis / "mail/link");
    tijdelijk_opruimen_bij_start();
    EXPECT_TRUE(fs::exists(buiten / "bewaar.txt"));
    EXPECT_FALSE(fs::exists(basis / "mail/x/oud.eml"));
}

TEST_F(TijdelijkTest, ProductmapIsPriveEnGeenLink) {
    struct stat st {};
    // lstat reports on the path itself; stat would follow a link and show the directory behind it.
    ASSERT_EQ(::lstat(basis.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A link planted where the folder belongs is refused, never followed.
    fs::remove_all(basis);
    // The target really exists, so following the link would succeed and leave a pdf folder in it;
    // the last check rules that out.
    fs::create_directories(omgeving.map / "elders");
    fs::create_directory_symlink(omgeving.map / "elders", basis);
    auto m = tijdelijke_map("pdf");
    ASSERT_FALSE(m);
    EXPECT_TRUE(m.error().starts_with("Tijdelijke map: ")) << m.error();
    EXPECT_FALSE(fs::exists(omgeving.map / "elders/pdf"));
}

TEST_F(TijdelijkTest, ZonderRuntimeMapEigenMapPerGebruiker) {
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", omgeving.map.c_str(), 1);
    // Asked afresh, as basis still holds the folder under the runtime directory. The name ends in
    // the effective user id, for example 1000, which keeps users sharing one TMPDIR apart. The
    // fixture puts TMPDIR back afterwards.
    auto m = tijdelijke_productmap();
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(*m, omgeving.map / ("VELDORIX-ZEV-" + std::to_string(::geteuid())));
}

TEST_F(TijdelijkTest, VrijeNamen) {
    struct Geval {
        const char* naam;
        const char* tweede;
    };
    // The number goes before the last dot, so .tar stays in the stem, and a dot at the very start
    // does not begin an extension.
    for (auto g : {Geval{"offerte.pdf", "offerte (1).pdf"}, Geval{"notities", "notities (1)"},
                   Geval{"archief.tar.gz", "archief.tar (1).gz"}, Geval{".profiel", ".profiel (1)"}})
        EXPECT_EQ(vrije_naam(g.naam, 1), g.tweede);

    // This folder is not made here: the first write has to create it. The first two writes take
    // the plain name and (1), which leaves (2) for the third.
    fs::path map = omgeving.map / "downloads";
    std::vector<std::uint8_t> inhoud = {'%', 'P', 'D', 'F'};
    ASSERT_TRUE(bestand_schrijven(map.string(), "offerte.pdf", inhoud, true));
    ASSERT_TRUE(bestand_schrijven(map.string(), "offerte.pdf", inhoud, true));
    auto derde = bestand_schrijven(map.string(), "offerte.pdf", inhoud, true);
    ASSERT_TRUE(derde) << derde.error();
    EXPECT_EQ(*derde, (map / "offerte (2).pdf").string());
    fs::create_directory(map / "archief.tar.gz");  // a folder also takes the name
    auto a = bestand_schrijven(map.string(), "archief.tar.gz", inhoud, true);
    EXPECT_EQ(*a, (map / "archief.tar (1).gz").string());
    // Without uniek the file is replaced and the plain name comes back.
    auto b = bestand_schrijven(map.string(), "offerte.pdf", {'x'}, false);
    EXPECT_EQ(*b, (map / "offerte.pdf").string());
    // One byte instead of the earlier four shows that the old content was replaced and not partly
    // overwritten.
    EXPECT_EQ(fs::file_size(map / "offerte.pdf"), 1u);
}

TEST_F(TijdelijkTest, SchrijvenFaalt) {
    // A regular file stands where a parent folder is needed, so creating sub fails for any user,
    // root included, which a test built on permissions could not promise.
    std::ofstream(omgeving.map / "bestand") << "x";
    auto r = bestand_schrijven((omgeving.map / "bestand" / "sub").string(), "a.pdf", {'x'}, true);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Kan map ")) << r.error();
    EXPECT_NE(r.error().find("(os error "), std::string::npos);
}
