// General documents: adding and replacing by name, the description, the default bit and
// the attachments for a mail; and the upload check they use.
#include <gtest/gtest.h>

#include "kern/base64.h"
#include "kern/taal.h"
#include "mail/algemeen.h"
#include "kern/upload.h"
#include "testdb.h"
#include "opwaardering/aanvullen.h"
#include "schemavrij.h"

namespace vz {
namespace {

using test::TestDb;

// Encodes the raw content as base64 and adds it under met_taal(EN), so any error text comes back
// in English. A failure is returned as a JSON string and a success as an object, so a caller can
// tell them apart with is_object() before reading a field.
Json toevoegen(Db& db, std::string_view naam, std::string_view inhoud, std::string_view oms = "") {
    auto r = met_taal(EN, [&] { return algemeen_document_toevoegen(db, naam, base64_coderen(inhoud), oms); });
    return r ? *r : Json(r.error());
}

TEST(AlgemeneDocumenten, ZelfdeNaamVervangt) {
    TestDb t;
    auto a = toevoegen(t.db, "voorwaarden.pdf", "een", "Onze voorwaarden");
    ASSERT_TRUE(a.is_object()) << a.dump();
    EXPECT_EQ(a["vervangen"], false);
    auto b = toevoegen(t.db, "Voorwaarden.PDF", "twee!");
    // Names are matched without regard to case: the same id stays, but the row takes the newest
    // spelling of the name.
    EXPECT_EQ(b, Json({{"id", a["id"]}, {"naam", "Voorwaarden.PDF"}, {"vervangen", true}}));
    auto l = algemene_documenten(t.db);
    ASSERT_TRUE(l);
    // The size 5 is that of the new content "twee!" and not of "een". The second call gave no
    // description, and an empty one leaves the stored text alone.
    EXPECT_EQ((*l)["documenten"], Json::parse(R"([{"grootte":5,"id":)" + a["id"].dump() +
                                              R"(,"naam":"Voorwaarden.PDF","omschrijving":"Onze voorwaarden"}])"));
    EXPECT_EQ((*l)["standaard"], false);
    // A new description replaces the old one.
    toevoegen(t.db, "VOORWAARDEN.pdf", "drie", " Nieuw ");
    EXPECT_EQ(t.tekst("SELECT Omschrijving FROM companydocuments"), "Nieuw");
}

TEST(AlgemeneDocumenten, NaamEnOmschrijvingWordenSchoon) {
    TestDb t;
    // Only the part after the last backslash is kept as the name, and the description of 250
    // characters is cut to 200.
    auto a = toevoegen(t.db, "C:\\scans\\bon.pdf", "x", std::string(250, 'o'));
    EXPECT_EQ(a["naam"], "bon.pdf");
    // One joined value checks four columns at once: length 200, name bon.pdf, CompanyID -1 and
    // LanguageID 1.
    EXPECT_EQ(t.tekst("SELECT length(Omschrijving) || FileName || CompanyID || LanguageID FROM companydocuments"),
              "200bon.pdf-11");
    const std::int64_t id = a["id"];
    // The limit of 200 counts characters and not bytes. The two leading blanks go first, then 150
    // + 2 + 48 makes 200 characters, although each é takes two bytes. Counting bytes would leave
    // only 46 of the x's.
    auto o = algemeen_document_omschrijving(t.db, id, "  " + std::string(150, 'e') + "\xC3\xA9\xC3\xA9" +
                                                          std::string(100, 'x'));
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ((*o)["omschrijving"], std::string(150, 'e') + "\xC3\xA9\xC3\xA9" + std::string(48, 'x'));
    auto weg = met_taal(EN, [&] { return algemeen_document_omschrijving(t.db, id + 1, "x"); });
    ASSERT_FALSE(weg);
    EXPECT_EQ(weg.error(), "This general document no longer exists.");
}

TEST(AlgemeneDocumenten, UploadControleren) {
    const std::string goed = base64_coderen(std::string_view("pdf"));
    // An empty fout means the upload must be accepted. Both limits are tried on either side: 255
    // and 256 characters, 10,000,000 and 10,000,001 bytes. "QR==" has only valid base64
    // characters, but the bits left over after its single byte are not zero, and that is refused.
    const struct {
        std::string naam, data, fout;
    } gevallen[] = {
        {"/home/a/lijst.pdf", goed, ""},
        {"  ", goed, "Invalid file name."},
        {"map/..", goed, "Invalid file name."},
        {"a\\.", goed, "Invalid file name."},
        {std::string(256, 'a'), goed, "The file name is too long (max. 255 characters)."},
        {std::string(255, 'a'), goed, ""},
        {"a?b.pdf", goed, "The file name \"a?b.pdf\" contains characters that are not allowed in a file name."},
        {"a\xC2\x85.pdf", goed,
         "The file name \"a\xC2\x85.pdf\" contains characters that are not allowed in a file name."},
        {"a.pdf", "QR==", "The file did not arrive correctly."},
        {"a.pdf", "", ""},
        {"a.pdf", base64_coderen(std::string(10'000'001, 'x')), "Sorry! The file is too large (10,0 MB; max. 10 MB)."},
        {"a.pdf", base64_coderen(std::string(12'345'678, 'x')), "Sorry! The file is too large (12,3 MB; max. 10 MB)."},
        {"a.pdf", base64_coderen(std::string(10'000'000, 'x')), ""},
    };
    for (const auto& g : gevallen) {
        auto r = met_taal(EN, [&] { return upload_controleren(g.naam, g.data); });
        if (g.fout.empty()) {
            EXPECT_TRUE(r) << g.naam << ": " << r.error();
        } else {
            ASSERT_FALSE(r) << g.naam;
            EXPECT_EQ(r.error(), g.fout);
        }
    }
}

TEST(AlgemeneDocumenten, Bijlagen) {
    TestDb t;
    // The rows cover a plain name, a name with blanks around it, a blank name and a document that
    // is NULL.
    t.rij("companydocuments", {{"UniquePK", 3}, {"FileName", "drie.pdf"}, {"CompanyDocument", "3"}});
    t.rij("companydocuments", {{"UniquePK", 7}, {"FileName", " zeven.pdf "}, {"CompanyDocument", "7"}});
    t.rij("companydocuments", {{"UniquePK", 9}, {"FileName", " "}, {"CompanyDocument", "9"}});
    t.rij("companydocuments", {{"UniquePK", 11}, {"FileName", "leeg.pdf"}});
    // The result follows the order asked for, not that of the ids, and the second 7 adds nothing:
    // {7, 3, 7} gives two attachments.
    auto b = algemene_documenten_bijlagen(t.db, {7, 3, 7});
    ASSERT_TRUE(b) << b.error();
    ASSERT_EQ(b->size(), 2u);
    EXPECT_EQ((*b)[0].naam, "zeven.pdf");
    EXPECT_EQ((*b)[1].naam, "drie.pdf");
    EXPECT_EQ((*b)[1].bytes, std::vector<std::uint8_t>{'3'});

    // A blank name is replaced by one made from the id. The data is the base64 of the single byte
    // "9".
    auto naamloos = algemeen_document(t.db, 9);
    ASSERT_TRUE(naamloos);
    EXPECT_EQ(*naamloos, Json({{"naam", "document-9"}, {"data", "OQ=="}}));

    // One bad id fails the whole call: in {3, 5} document 3 exists, yet no partial list comes
    // back.
    const struct {
        std::vector<std::int64_t> ids;
        const char* fout;
    } fouten[] = {{{3, 5}, "This general document no longer exists."},
                  {{11}, "The general document leeg.pdf is empty."}};
    for (const auto& f : fouten) {
        auto r = met_taal(EN, [&] { return algemene_documenten_bijlagen(t.db, f.ids); });
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), f.fout);
    }
    auto w = algemeen_document_wissen(t.db, 3);
    EXPECT_EQ(*w, Json({{"gewist", 1}}));
    // Deleting an id that is already gone is no error; it reports zero rows.
    EXPECT_EQ(*algemeen_document_wissen(t.db, 3), Json({{"gewist", 0}}));
}

TEST(AlgemeneDocumenten, StandaardMeesturen) {
    TestDb t;
    // A file without the settings table: opening makes it, with the column, and the first
    // switch its row.
    {
        test::SchemaVrij vrij(t.db);
        ASSERT_TRUE(t.db.exec("DROP TABLE email"));
        ASSERT_TRUE(schema_aanvullen(t.db));
    }
    EXPECT_FALSE(bijlageopties_lezen(t.db));
    toevoegen(t.db, "b.pdf", "b");
    toevoegen(t.db, "A.pdf", "a");
    auto a = algemene_documenten_standaard(t.db, true);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["standaard"], true);
    // The list is ordered by name: A.pdf was added last and comes first.
    EXPECT_EQ((*a)["documenten"][0]["naam"], "A.pdf");
    EXPECT_EQ(t.tekst("SELECT AttachmentOptions FROM email"), "2");
    auto s = standaard_algemene_documenten(t.db);
    EXPECT_EQ(s->size(), 2u);

    // The default is the bit with value 2 among other options. 13 | 2 is 15; switching off clears
    // that bit alone and leaves 13, and switching on again gives 15.
    ASSERT_TRUE(t.db.exec("UPDATE email SET AttachmentOptions = 13 | 2"));
    a = algemene_documenten_standaard(t.db, false);
    EXPECT_EQ((*a)["standaard"], false);
    EXPECT_EQ(t.tekst("SELECT AttachmentOptions FROM email"), "13");
    EXPECT_EQ(standaard_algemene_documenten(t.db)->size(), 0u);
    a = algemene_documenten_standaard(t.db, true);
    EXPECT_EQ(t.tekst("SELECT AttachmentOptions FROM email"), "15");
}

}  // namespace
}  // namespace vz
