// Attachments through the dispatcher: the size limit, the cleaned and free names, the order
// of the list and the edit guard.
#include <gtest/gtest.h>

#include "bulkmail/bijlagen.h"
#include "bulkmail_hulp.h"
#include "kern/base64.h"

namespace vz {
namespace {

using test::BulkFrame;

// Sends attachments through the dispatcher to one draft mail and checks the answers, the stored
// rows and the notifications. Each test gets a new fixture, so its own database and its own mail.
// `voeg_toe` makes content of a chosen size and returns the raw answer: an object when it worked,
// the message as text when it was refused. Tests therefore compare that answer directly with an
// expected sentence.
struct Bijlagen : ::testing::Test {
    BulkFrame f;
    // Must come after `f`: members are initialised in order of declaration, and making the mail
    // needs the frame.
    std::int64_t id = f.mail();

    // `grootte` counts the bytes before encoding. The base64 text sent is about a third longer,
    // but the limit and the reported size go by the decoded bytes.
    Json voeg_toe(const std::string& naam, std::size_t grootte, Taal taal = EN) {
        return f.vraag("bulkmail_bijlage",
                       {{"id", id}, {"naam", naam}, {"data", base64_coderen(std::string(grootte, 'x'))}}, taal);
    }
    Json namen() {
        Json uit = Json::array();
        // Kept in a variable because the loop runs over a part of it; looping over a part of the
        // temporary answer would leave a dangling reference.
        const Json mail = f.vraag("bulkmail_get", {{"id", id}});
        for (const auto& b : mail["bijlagen"]) uit.push_back(b["naam"]);
        return uit;
    }
};

TEST_F(Bijlagen, HooguitZevenMegabyteSamen) {
    // 7 × 1024 × 1024 = 7340032, exactly the limit, is still accepted. One byte more is refused,
    // though rounding makes the message say 7.0 MB.
    auto a = voeg_toe("groot.bin", 7340032);
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["bijlagen"], Json::parse(R"([{"naam":"groot.bin","grootte":7340032}])"));
    EXPECT_EQ(voeg_toe("een.txt", 1, NL),
              "De bijlagen worden samen te groot (7.0 MB): hooguit 7 MB per e-mail, anders komt hij bij veel "
              "ontvangers niet aan.");
    // The save that made the mail, then the one attachment that was added.
    EXPECT_EQ(f.meldingen(), Json::parse(R"([["bulkmail", 1, false], ["bulkmail", 1, false]])"));
    EXPECT_EQ(f.tel("SELECT COUNT(*) FROM bulkmailbijlagen"), 1);

    // Removal finds the name regardless of capitals and surrounding spaces. The mail is then empty
    // again, so the first 4 MB fit and the second would make 8.0 MB.
    ASSERT_TRUE(f.vraag("bulkmail_bijlage_weg", {{"id", id}, {"naam", " GROOT.BIN "}}).is_object());
    ASSERT_TRUE(voeg_toe("a", 4 << 20).is_object());
    EXPECT_EQ(voeg_toe("b", 4 << 20),
              "The attachments together become too large (8.0 MB): at most 7 MB per email, otherwise it will not "
              "arrive for many recipients.");
}

TEST_F(Bijlagen, NamenSchoonEnVrij) {
    // The order matters, as all names go into the same mail. RAPPORT.PDF gets (3) because the
    // plain name and (2) are both taken. The number goes before the last extension, and the
    // leading dot of ".htaccess" does not start one. Forbidden and control characters are dropped.
    const std::vector<std::pair<std::string, std::string>> gevallen{
        {"a/b:c?.txt", "abc.txt"},         {"rapport.pdf", "rapport.pdf"},   {"rapport.pdf", "rapport (2).pdf"},
        {"RAPPORT.PDF", "RAPPORT (3).PDF"}, {".htaccess", ".htaccess"},      {".htaccess", ".htaccess (2)"},
        {"notities", "notities"},           {"notities", "notities (2)"},    {"a.b.c", "a.b.c"},
        {"a.b.c", "a.b (2).c"},             {" x\u0007y\u0085 ", "xy"},
    };
    for (const auto& [naam, opgeslagen] : gevallen) EXPECT_EQ(voeg_toe(naam, 3)["naam"], opgeslagen) << naam;
    // The same name in other capitals is taken: the next number, in the spelling asked for.
    ASSERT_TRUE(test::schema_sql(f.db(), "DELETE FROM bulkmailbijlagen"));
    EXPECT_EQ(voeg_toe("rapport.pdf", 3)["naam"], "rapport.pdf");
    EXPECT_EQ(voeg_toe("RAPPORT.PDF", 3)["naam"], "RAPPORT (2).PDF");
    EXPECT_EQ(f.vraag("bulkmail_bijlage", {{"id", id}, {"naam", "rapport.pdf"}, {"data", ""}}, NL),
              "Een lege bijlage kan niet.");
    // No character of this name survives the cleaning, and that gives the same answer as empty
    // content.
    EXPECT_EQ(voeg_toe("/:*?", 3, DE), "Ein leerer Anhang ist nicht möglich.");
    // The list goes by name without regard to case.
    ASSERT_TRUE(test::schema_sql(f.db(), "DELETE FROM bulkmailbijlagen"));
    // The call after `<<` runs only when the check fails, so normally each file is added once.
    for (const char* n : {"b.pdf", "A.pdf", "c.pdf"}) ASSERT_TRUE(voeg_toe(n, 1).is_object()) << voeg_toe(n, 1);
    EXPECT_EQ(namen(), Json::parse(R"(["A.pdf","b.pdf","c.pdf"])"));
    // Loading for sending gives pairs of name and decoded bytes, in the same order as the list.
    auto geladen = bulkmail_bijlagen_laden(f.db(), id).value();
    ASSERT_EQ(geladen.size(), 3u);
    EXPECT_EQ(geladen[0].first, "A.pdf");
    EXPECT_EQ(geladen[0].second, std::vector<std::uint8_t>{'x'});
}

TEST_F(Bijlagen, BeschadigdeGegevensVoorAlles) {
    // The sound form is "eHh4eA==", four times x. These lack the padding or have a line break or
    // space in them.
    for (const char* data : {"eHh4eA", "eHh4\neA==", "eHh4 eA==", "eHh4eA=\n="}) {
        EXPECT_EQ(f.vraag("bulkmail_bijlage", {{"id", id}, {"naam", "a"}, {"data", data}}, NL), "De bijlage is beschadigd.");
        // Also for a mail that does not exist.
        EXPECT_EQ(f.vraag("bulkmail_bijlage", {{"id", 999}, {"naam", "a"}, {"data", data}}), "The attachment is damaged.");
    }
    // Empties the list, which still holds the notification of making the mail; the check at the
    // end then covers the refused requests below.
    f.meldingen();
    EXPECT_EQ(f.vraag("bulkmail_bijlage", {{"naam", "a"}, {"data", "eA=="}}, DE), "id ontbreekt");
    // Valid content this time, so the request gets as far as looking up the mail.
    EXPECT_EQ(f.vraag("bulkmail_bijlage", {{"id", 999}, {"naam", "a"}, {"data", "eA=="}}), "This email no longer exists.");
    EXPECT_EQ(f.meldingen(), Json::array());
}

TEST_F(Bijlagen, NaHetVersturenBevroren) {
    // Added while the mail is still a draft, so the removals below have a real file to aim at.
    ASSERT_TRUE(voeg_toe("a.txt", 2).is_object());
    for (const char* status : {"gepauzeerd", "bezig", "klaar"}) {
        f.sql(std::string("UPDATE bulkmails SET Status = '") + status + "'");
        EXPECT_EQ(voeg_toe("b.txt", 2, NL),
                  "Deze e-mail is al (deels) verstuurd en kan niet meer veranderen. Maak er een kopie van om hem "
                  "opnieuw te gebruiken.");
        EXPECT_EQ(f.vraag("bulkmail_bijlage_weg", {{"id", id}, {"naam", "a.txt"}}),
                  "This email has already been (partly) sent and can no longer change. Make a copy to use it again.");
    }
    // Still one row after three rounds: nothing was added and nothing was removed.
    EXPECT_EQ(f.tel("SELECT COUNT(*) FROM bulkmailbijlagen"), 1);
}

TEST_F(Bijlagen, ToevoegenStempeltDeMail) {
    // A time far in the past, so the new stamp differs even if everything happens within one
    // second.
    f.sql("UPDATE bulkmails SET GewijzigdOp = '2000-01-01 00:00:00', GewijzigdDoor = 'oud'");
    Aanroeper ander{"s2", "Anna"};
    ASSERT_TRUE(f.vraag("bulkmail_bijlage", {{"id", id}, {"naam", "a"}, {"data", "eA=="}}, EN, &ander).is_object());
    EXPECT_EQ(f.waarde("SELECT GewijzigdDoor FROM bulkmails"), "Anna");
    EXPECT_NE(f.waarde("SELECT GewijzigdOp FROM bulkmails"), "2000-01-01 00:00:00");
}

}  // namespace
}  // namespace vz
