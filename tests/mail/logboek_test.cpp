// The e-mail log: the row of one delivery, the document history entry, and the list of a
// period with its cap.
#include <gtest/gtest.h>

#include "mail/logboek.h"
#include "testdb.h"
#include "schemavrij.h"

namespace vz {
namespace {

using test::TestDb;

// Switches foreign keys off before seeding, so SQLite accepts rows whose parent rows do not exist.
// The emptied emaillog lets the tests count from zero. Document 12 belongs to customer 4, and that
// pair is what the expected document number and customer name are looked up from.
struct LogDb : TestDb {
    LogDb() {
        auto r = db.exec("PRAGMA foreign_keys = OFF; DELETE FROM emaillog");
        if (!r) ADD_FAILURE() << r.error();
        rij("klanten", {{"KlantID", 4}, {"Bedrijfsnaam", "Jansen & Zn"}, {"VolledigeNaam", "Piet Jansen"}});
        rij("cards", {{"CardsHandle", 12}, {"KlantID", 4}, {"FullCardID", "F2024-0012"}});
    }
    // A failed call is reported here and comes back as a null Json. The caller carries on with
    // that null, and its size checks then fail as well.
    Json lijst(const Json& args) {
        auto r = emaillog(db, args);
        EXPECT_TRUE(r) << r.error();
        return r ? *r : Json();
    }
    // Inserts with plain SQL instead of emaillog_schrijven, because a test of periods has to
    // choose the moment itself. The moment is stored as the subject too (?1 is used twice), so a
    // row can be recognised in the list by its subject.
    void log(std::string_view moment, int status = 1) {
        auto r = db.uitvoeren("INSERT INTO emaillog (EventDate, LoginUserID, Soort, Provider, Status, EmailTO, "
                              "EmailBCC, Afzender, Onderwerp, Document, Klant, AantalBijlagen, Foutmelding) "
                              "VALUES (?1, 0, 1, 5, ?2, '', '', '', ?1, '', '', 0, '')",
                              moment, status);
        ASSERT_TRUE(r) << r.error();
    }
};

// Builds a mail that fills the logged columns. The two attachments are empty objects, since the
// log is checked for their number and not their content. Kind 1 is the one that reaches the
// document history; the tests pass 2 for a reminder.
UitgaandeMail document_mail(std::int64_t handle, std::int64_t soort = 1) {
    UitgaandeMail m;
    m.cards_handle = handle;
    m.soort = soort;
    m.instellingen.methode = 1;
    m.aan = {"a@x.nl", "b@x.nl"};
    m.bcc = {"kopie@x.nl"};
    m.afzender_email = "wij@x.nl";
    m.onderwerp = "Factuur F2024-0012";
    m.bijlagen.resize(2);
    return m;
}

TEST(Emaillog, SchrijvenGeluktEnMislukt) {
    LogDb t;
    // The third argument decides the outcome: nullopt logs status 1 with an empty error, a text
    // logs status 0 with that text.
    emaillog_schrijven(t.db, document_mail(12), std::nullopt, "Piet");
    emaillog_schrijven(t.db, document_mail(12), std::string("550 mailbox vol"), "Piet");
    auto l = t.lijst(Json::object());
    ASSERT_EQ(l["rijen"].size(), 2u);
    // The list is newest first, so the failed mail, written second, is at index 0.
    auto mislukt = l["rijen"][0], gelukt = l["rijen"][1];
    EXPECT_EQ(gelukt["status"], 1);
    EXPECT_EQ(gelukt["fout"], "");
    EXPECT_EQ(mislukt["status"], 0);
    EXPECT_EQ(mislukt["fout"], "550 mailbox vol");
    EXPECT_EQ(gelukt["aan"], "a@x.nl, b@x.nl");
    EXPECT_EQ(gelukt["bcc"], "kopie@x.nl");
    EXPECT_EQ(gelukt["document"], "F2024-0012");
    // The company name is logged, not the personal name "Piet Jansen" that the same customer also
    // has.
    EXPECT_EQ(gelukt["klant"], "Jansen & Zn");
    EXPECT_EQ(gelukt["cardsHandle"], 12);
    // The provider is the sending method from the mail's settings, which document_mail sets to 1.
    EXPECT_EQ(gelukt["provider"], 1);
    EXPECT_EQ(gelukt["bijlagen"], 2);
    EXPECT_EQ(gelukt["moment"].get<std::string>().size(), 19u);
    // Only the sent one reaches the document's history.
    EXPECT_EQ(t.tekst("SELECT COUNT(*) || Omschrijving || Category FROM cardactionlog WHERE CardsHandle = 12"),
              "1Gelukt7");
}

TEST(Emaillog, AlleenVerzondenDocumentmailInDeGeschiedenis) {
    LogDb t;
    emaillog_schrijven(t.db, document_mail(12, 2), std::nullopt, "Piet");  // a reminder
    emaillog_schrijven(t.db, document_mail(99), std::nullopt, "Piet");     // a document that is gone
    // Neither mail may leave a history entry: the first has the wrong kind, the second has a
    // handle without a row in cards.
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM cardactionlog"), "0");
    auto l = t.lijst(Json::object());
    // The mail for document 99 was written last and is therefore the first row. It is still
    // logged, but with an empty document and customer.
    auto weg = l["rijen"][0];
    EXPECT_EQ(weg["cardsHandle"], nullptr);
    EXPECT_EQ(weg["document"], "");
    EXPECT_EQ(weg["klant"], "");
    // quote() turns a NULL into the text NULL, which tells it apart from an empty string or a
    // stored 99. The descending key puts the row of document 99 first.
    EXPECT_EQ(t.tekst("SELECT quote(CardsHandle) FROM emaillog ORDER BY UniquePK DESC"), "NULL");
}

TEST(Emaillog, TekstenAfgekaptOpTekens) {
    LogDb t;
    UitgaandeMail m;
    std::string adressen;
    while (adressen.size() < 1100) adressen += "\xC3\xA9";  // 550 characters of two bytes
    // The address text is 550 + 2 + 550 = 1102 characters but 2202 bytes. Cutting at 1000 bytes
    // would leave about 500 characters, so the expected 1000 proves that characters are counted.
    // SQLite's length() counts characters for text as well.
    m.aan = {adressen, adressen};                           // 1102 characters with ", "
    m.onderwerp = std::string(300, 's');
    emaillog_schrijven(t.db, m, std::string(1200, 'f'), "");
    EXPECT_EQ(t.tekst("SELECT length(EmailTO) || '|' || length(Onderwerp) || '|' || length(Foutmelding) || '|' || "
                      "quote(CardsHandle) FROM emaillog"),
              "1000|250|1000|NULL");
}

TEST(Emaillog, MislukkenStoortNiets) {
    LogDb t;
    // Without its table the insert must fail. The function returns nothing, so the line on
    // standard error is the sole sign of it, and the capture has to start before the call.
    ASSERT_TRUE(test::schema_sql(t.db, "DROP TABLE emaillog"));
    testing::internal::CaptureStderr();
    emaillog_schrijven(t.db, document_mail(12), std::nullopt, "Piet");
    auto uit = testing::internal::GetCapturedStderr();
    // rfind with position 0 can match at the very start only, which makes this a prefix test.
    EXPECT_EQ(uit.rfind("e-mail logboek: ", 0), 0u) << uit;
    // Document 12 with kind 1 would normally get a history entry; when the log row cannot be
    // written, that entry stays away too.
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM cardactionlog"), "0");
}

// The four text moments lie one second outside and exactly on both edges of May 2024, so a limit
// that is off by one second changes the result.
TEST(Emaillog, Periode) {
    LogDb t;
    t.log("2024-04-30 23:59:59");
    t.log("2024-05-01 00:00:00");
    t.log("2024-05-31 23:59:59", 0);
    t.log("2024-06-01 00:00:00");
    // A day number written by this program: 15 May 2024 12:00.
    ASSERT_TRUE(t.db.exec("INSERT INTO emaillog (EventDate, LoginUserID, Soort, Provider, Status, EmailTO, EmailBCC, "
                          "Afzender, Onderwerp, Document, Klant, AantalBijlagen, Foutmelding) VALUES "
                          "(julianday('2024-05-15 12:00:00') - 2415018.5, 0, 1, 5, 1, '', '', '', 'getal', '', '', "
                          "0, '')"));
    // A taken-over row may hold NULLs where this program always writes a value.
    ASSERT_TRUE(t.db.exec("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, "
                          "'Provider INTEGER NOT NULL', 'Provider INTEGER') WHERE name = 'emaillog'; "
                          "UPDATE sqlite_master SET sql = replace(sql, 'AantalBijlagen INTEGER NOT NULL', "
                          "'AantalBijlagen INTEGER') WHERE name = 'emaillog'; PRAGMA writable_schema = OFF;"));
    t.db.cache_legen();
    // Editing sqlite_master does not alter the schema that an open connection has already parsed.
    // A second connection reads the changed definitions and so accepts NULL in both columns.
    auto db2 = Db::openen(t.pad.string());
    ASSERT_TRUE(db2);
    // The subject equals the moment for rows made by log(), so this pattern picks the one row of 1
    // June.
    ASSERT_TRUE(db2->exec("UPDATE emaillog SET Provider = NULL, AantalBijlagen = NULL WHERE Onderwerp LIKE '2024-06%'"));
    // Joins the subjects in list order, so that one comparison checks both which rows came back
    // and their order.
    auto onderwerpen = [](const Json& l) {
        std::string s;
        for (const auto& r : l["rijen"]) s += r["onderwerp"].get<std::string>() + ";";
        return s;
    };
    // Blanks around a date are ignored and the last day counts in full, up to 23:59:59. The row
    // "getal" is stored as the number 45427.5; sorting on the raw stored values would not put it
    // between the two texts, so the order has to follow the moment itself.
    EXPECT_EQ(onderwerpen(t.lijst({{"van", " 2024-05-01 "}, {"tot", "2024-05-31"}})),
              "2024-05-31 23:59:59;getal;2024-05-01 00:00:00;");
    // An empty start date means no lower limit: of the five rows only the one of 1 June falls
    // away.
    EXPECT_EQ(t.lijst({{"tot", "2024-05-31"}, {"van", ""}})["rijen"].size(), 4u);
    // The text "true", the number 1 and null do not switch the filter on, so all five rows come
    // back. It takes the boolean true to get the failed row alone.
    const Json mislukt_schakelaars[] = {"true", 1, nullptr};
    for (const auto& s : mislukt_schakelaars)
        EXPECT_EQ(t.lijst({{"alleenMislukt", s}})["rijen"].size(), 5u) << s.dump();
    EXPECT_EQ(onderwerpen(t.lijst({{"alleenMislukt", true}})), "2024-05-31 23:59:59;");
    // A start date without an end date leaves the period open at the end. The NULLs in this row
    // come out as -1.
    auto juni = t.lijst({{"van", "2024-06-01"}})["rijen"][0];
    EXPECT_EQ(juni["provider"], -1);
    EXPECT_EQ(juni["bijlagen"], -1);
    EXPECT_EQ(juni["moment"], "2024-06-01 00:00:00");
    // A moment stored as a day number is returned in the same text form as the others.
    EXPECT_EQ(t.lijst({{"van", "2024-05-15"}, {"tot", "2024-05-15"}})["rijen"][0]["moment"], "2024-05-15 12:00:00");
}

TEST(Emaillog, HoogstensVijfduizend) {
    LogDb t;
    // Makes 6000 rows, each a thousandth of a day later than the one before, with the counter i as
    // subject. Row 6000 is the newest.
    ASSERT_TRUE(t.db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                          "INSERT INTO emaillog (EventDate, LoginUserID, Soort, Provider, Status, EmailTO, EmailBCC, "
                          "Afzender, Onderwerp, Document, Klant, AantalBijlagen, Foutmelding) "
                          "SELECT 45000 + i / 1000.0, 0, 1, 5, 1, '', '', '', i, '', '', 0, '' FROM n"));
    auto l = t.lijst(Json::object());
    EXPECT_EQ(l["rijen"].size(), 5000u);
    // With 6000 rows and a cap of 5000 the list reports that there is more. The newest rows are
    // kept, so the subjects run from 6000 down to 1001.
    EXPECT_EQ(l["meer"], true);
    EXPECT_EQ(l["max"], 5000);
    EXPECT_EQ(l["rijen"][0]["onderwerp"], "6000");
    EXPECT_EQ(l["rijen"][4999]["onderwerp"], "1001");
    // 17 March 2023 is day number 45002, which is reached at i = 2000. Rows 2000 to 6000 make
    // 4001, below the cap, so nothing more is reported.
    EXPECT_EQ(t.lijst({{"van", "2023-03-17"}})["rijen"].size(), 4001u);
    EXPECT_EQ(t.lijst({{"van", "2023-03-17"}})["meer"], false);
}

}  // namespace
}  // namespace vz
