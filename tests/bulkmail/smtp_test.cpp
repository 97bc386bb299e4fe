// Sending over a real SMTP server on 127.0.0.1's neighbours (tests/bulkmail/smtp_bulk.py):
// a program killed during a delivery and started again, and the replies that are retried or not.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "bulkmail/bulkmail.h"
#include "bulkmail/versturen.h"
#include "bulkmail_hulp.h"
#include "gereedschap.h"
#include "kern/slot.h"
#include "mail/instellingen.h"
#include "omgeving.h"
#include "smtp_bulk.h"
#include "smtp_hulp.h"

namespace vz {
namespace {

using test::BulkFrame;
using test::BulkSmtp;
using test::TestDb;

void instellen(Db& db, const std::string& host, int poort) {
    ASSERT_TRUE(mail_instellingen_lezen(db));
    auto r = db.uitvoeren(
        "UPDATE email SET ProviderSelection = 1, SmtpHost = ?1, SmtpPort = ?2, SmtpUser = '', EmailUseSSL = 0, "
        "AfzenderNaam = 'Wij', AfzenderEmailAdres = 'wij@bedrijf.nl', IsUseCompanyAfzender = 0",
        host, poort);
    ASSERT_TRUE(r) << r.error();
}

// An ASSERT in a helper returns from that helper alone, so after the 30 seconds the test is marked
// failed but its own next lines still run.
template <class F>
void wachtOp(F voorwaarde, const char* wat) {
    ASSERT_TRUE(test::afwachten(voorwaarde, std::chrono::seconds(30))) << wat;
}

struct SmtpVersturen : ::testing::Test {
    // Declared before the frame, so it is destroyed after it: the frame's services point at this
    // key store.
    test::PriveSleutelbos sleutels;
    BulkFrame f;
    std::vector<std::int64_t> wachttijden;
    SmtpVersturen() { f.diensten.sleutelbos = sleutels.bos; }
    BulkmailTempo tempo() {
        // Returns at once, so the retry pauses cost no real time. Pauses under a second are
        // dropped, which leaves just the long ones, in whole seconds and in the order asked for.
        // The callback holds `this`, so a test must wait for its mail to end before the fixture
        // goes.
        return {.slapen = [this](std::chrono::milliseconds d) {
            if (d >= std::chrono::seconds(1)) wachttijden.push_back(std::chrono::duration_cast<std::chrono::seconds>(d).count());
        }};
    }
    void afwachten(std::int64_t id) {
        wachtOp([&] { return !bulkmail_loopt(database_identiteit(f.db()), id); }, "the mail is still sending");
        // Taken and released at the end of the function: it waits until whoever still holds the
        // state's lock has let go.
        auto slot = staat_vergrendelen(*f.staat);
    }
};

TEST_F(SmtpVersturen, AfgebrokenProgrammaEnHervatten) {
    VZ_VEREIST(test::python_module_aanwezig("aiosmtpd"), "python3-aiosmtpd");
    BulkSmtp server("127.0.0.31", Json::object(), "r3@x.nl");
    ASSERT_TRUE(server.klaar());
    instellen(f.db(), "127.0.0.31", server.poort());
    Json lijst = Json::array();
    for (int i = 1; i <= 10; ++i) lijst.push_back({{"email", "r" + std::to_string(i) + "@x.nl"}});
    const std::int64_t id = f.mail({{"tekst", "Hallo"}, {"ontvangers", lijst}});

    // The program that sends, in a child of its own with its own connection, killed while
    // the server holds the DATA of recipient 3.
    const pid_t kind = ::fork();
    // The child opens the file anew because a SQLite connection must not be used across a fork. It
    // leaves through _exit, since a normal return would run the copied destructors, and the one of
    // BulkSmtp would stop the server the parent still needs.
    if (kind == 0) {
        auto db = Db::openen(f.t.pad.string());
        if (!db || !db->exec("PRAGMA foreign_keys = ON")) ::_exit(2);
        DatabaseStaat staat{f.t.pad.string(), std::move(*db), {}, nullptr, {}};
        if (!met_taal(NL, [&] { return bulkmail_start(staat, sleutels.bos, f.wie, id); })) ::_exit(3);
        // Keeps the process alive while the mail is being sent; it ends by the parent's kill.
        for (;;) ::pause();
    }
    ASSERT_GT(kind, 0);
    wachtOp([&] { return server.tel("data").contains("r3@x.nl"); }, "recipient 3 never reached DATA");
    ::kill(kind, SIGKILL);
    int status = 0;
    ::waitpid(kind, &status, 0);
    // True only when a signal ended the child. Had it left with 2 (database) or 3 (start refused),
    // this fails and prints the status.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    // Creating the file ends the hold on recipient 3. It comes after the child's death, so no
    // sender is left to record that delivery as done.
    std::ofstream(server.los()) << "los";

    // Started again: the mail shows as interrupted, the recipient in delivery as failed.
    auto l = f.vraag("bulkmail_lijst", Json::object(), NL);
    ASSERT_TRUE(l.is_object()) << l;
    EXPECT_EQ(l["mails"][0]["status"], "gepauzeerd");
    auto s = f.vraag("bulkmail_stand", {{"id", id}}, NL);
    EXPECT_EQ(s["melding"],
              "Het versturen is onderbroken (ZEV werd afgesloten of de computer met de database herstartte). Klik op "
              "Hervatten om verder te gaan.");
    EXPECT_EQ(s["loopt"], false);
    EXPECT_EQ(s["ontvangers"][2]["status"], "fout");
    // 1 and 2 were sent, 3 was cut off, 4 to 10 still wait: 2 + 1 + 7 = 10.
    EXPECT_EQ(s["tellers"], Json::parse(R"({"totaal": 10, "wacht": 7, "bezig": 0, "verstuurd": 2, "fout": 1, "overgeslagen": 0})"));

    // Resuming delivers 4 to 10, each once; only a resend sends 3 again.
    ASSERT_TRUE(bulkmail_start(*f.staat, sleutels.bos, f.wie, id, tempo()));
    afwachten(id);
    auto geleverd = server.tel("geleverd");
    // Indexing the map gives 0 for an address without an event, so recipient 3 needs no separate
    // check.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(geleverd["r" + std::to_string(i) + "@x.nl"], i == 3 ? 0 : 1) << i;
    EXPECT_EQ(f.waarde("SELECT Status FROM bulkmails"), "klaar");
    ASSERT_TRUE(bulkmail_opnieuw(*f.staat, sleutels.bos, f.wie, id, tempo()));
    afwachten(id);
    geleverd = server.tel("geleverd");
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(geleverd["r" + std::to_string(i) + "@x.nl"], 1) << i;
    // Every mail as a mail reader sees it: the recipient alone in To, nobody in Cc or Bcc.
    int gelezen = 0;
    for (const auto& e : server.log()) {
        if (!e.contains("data")) continue;
        ++gelezen;
        EXPECT_EQ(e["rcpt"], 1) << e;
        EXPECT_EQ(e["aan"], Json::array({e["data"]})) << e;
        EXPECT_EQ(e["cc"], Json::array()) << e;
        EXPECT_EQ(e["bcc"], Json::array()) << e;
        EXPECT_EQ(e["van"], Json::array({"wij@bedrijf.nl"})) << e;
    }
    EXPECT_EQ(gelezen, 11);  // 1 to 10 (3 held and cut off), and the resend of 3
}

TEST_F(SmtpVersturen, DrukteWordtHerhaaldEenWeigeringNiet) {
    VZ_VEREIST(test::python_module_aanwezig("aiosmtpd"), "python3-aiosmtpd");
    BulkSmtp server("127.0.0.32",
                    {{"druk@x.nl", "421 4.7.0 Try again later"}, {"weg@x.nl", "550 5.1.1 No such user"}});
    ASSERT_TRUE(server.klaar());
    instellen(f.db(), "127.0.0.32", server.poort());
    const std::int64_t id =
        f.mail({{"tekst", "Hallo"}, {"ontvangers", {{{"email", "druk@x.nl"}}, {{"email", "weg@x.nl"}}, {{"email", "ok@x.nl"}}}}});
    ASSERT_TRUE(bulkmail_start(*f.staat, sleutels.bos, f.wie, id, tempo()));
    afwachten(id);
    // Five attempts for the 421 address have four pauses between them. The 550 address adds none,
    // as it is tried once.
    EXPECT_EQ(wachttijden, (std::vector<std::int64_t>{15, 30, 45, 60}));
    auto data = server.tel("data");
    EXPECT_EQ(data["druk@x.nl"], 5);
    EXPECT_EQ(data["weg@x.nl"], 1);
    EXPECT_EQ(server.tel("geleverd")["ok@x.nl"], 1);
    auto s = f.vraag("bulkmail_stand", {{"id", id}});
    // "klaar" means that the run has ended, not that everyone got the mail: two of the three
    // failed here.
    EXPECT_EQ(s["status"], "klaar");
    EXPECT_NE(s["ontvangers"][0]["fout"].get<std::string>().find("421"), std::string::npos) << s["ontvangers"][0];
    EXPECT_NE(s["ontvangers"][1]["fout"].get<std::string>().find("550"), std::string::npos) << s["ontvangers"][1];
    EXPECT_EQ(s["ontvangers"][2]["status"], "verstuurd");
}

// The sender is the mail's own company's, also when the lowest company has none.
TEST_F(SmtpVersturen, AfzenderVanHetEigenBedrijf) {
    VZ_VEREIST(test::python_module_aanwezig("aiosmtpd"), "python3-aiosmtpd");
    BulkSmtp server("127.0.0.33", Json::object());
    ASSERT_TRUE(server.klaar());
    instellen(f.db(), "127.0.0.33", server.poort());
    // Undoes the general sender that instellen wrote, so it must come after that call. With that
    // address empty and the company's sender switched on, the address has to come from
    // companyemail.
    f.sql("UPDATE email SET AfzenderEmailAdres = '', IsUseCompanyAfzender = 1; DELETE FROM companyemail; DELETE FROM "
          "company;");
    f.rij("company", {{"CompanyID", 1}, {"CompanyName", "Een"}});
    f.rij("company", {{"CompanyID", 2}, {"CompanyName", "Twee"}});
    f.rij("companyemail", {{"CompanyID", 2}, {"AfzenderEmailAdres", "twee@bedrijf.nl"}, {"AfzenderEmailNaam", "Twee"}});
    const Json ontvangers = {{{"email", "a@x.nl"}}};
    const std::int64_t van_een = f.mail({{"tekst", "Hallo"}, {"companyId", 1}, {"ontvangers", ontvangers}});
    // The refusal comes back from the start itself, so there is no sending to wait for. The
    // language is set around the call because the error text depends on it.
    EXPECT_TRUE(met_taal(NL, [&] { return bulkmail_start(*f.staat, sleutels.bos, f.wie, van_een, tempo()); }).error().starts_with(
        "Er is geen afzenderadres: "));
    const std::int64_t van_twee = f.mail({{"tekst", "Hallo"}, {"companyId", 2}, {"ontvangers", ontvangers}});
    auto a = bulkmail_start(*f.staat, sleutels.bos, f.wie, van_twee, tempo());
    ASSERT_TRUE(a) << a.error();
    afwachten(van_twee);
    EXPECT_EQ(server.tel("geleverd")["a@x.nl"], 1);
    const auto log = server.log();
    ASSERT_FALSE(log.empty());
    // The first event belongs to company 2's mail, because the refused one never reached the
    // server.
    EXPECT_EQ(log[0]["van"], Json::array({"twee@bedrijf.nl"})) << log[0];
    EXPECT_EQ(f.waarde("SELECT Afzender FROM emaillog"), f.waarde("SELECT Afzender FROM emaillog WHERE Afzender LIKE '%twee@bedrijf.nl%'"));
}

}  // namespace
}  // namespace vz
