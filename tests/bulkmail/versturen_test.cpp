// Sending in the background through the maker's mail service stand-in on 127.0.0.1: the
// start's refusals, the run over the recipients, retries, failures in a row, unsubscribes,
// resending; and the test mail and the preview.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <chrono>
#include <mutex>
#include <thread>

#include "bulkmail/bulkmail.h"
#include "bulkmail/versturen.h"
#include "bulkmail_hulp.h"
#include "tools/afwachten.h"
#include "kern/arms_kern.h"
#include "kern/base64.h"
#include "mail/instellingen.h"
#include "omgeving.h"
#include "tools/nepmaildienst.h"

namespace vz {
namespace {

using test::BulkFrame;
using test::TestDb;

// The mail settings: method, and the settings' own sender (the company sender off).
void instellen(Db& db, std::int64_t methode, const std::string& afzender = "wij@bedrijf.nl") {
    ASSERT_TRUE(mail_instellingen_lezen(db));
    auto r = db.uitvoeren(
        "UPDATE email SET ProviderSelection = ?1, SmtpHost = 'smtp.voorbeeld.nl', SmtpPort = 25, SmtpUser = '', "
        "EmailUseSSL = 0, AfzenderNaam = 'Bakkerij Wij', AfzenderEmailAdres = ?2, IsUseCompanyAfzender = 0, "
        "IsSendCopyToSelf = 1, IsSendCopyToSelfEmailAddress = 'kopie@bedrijf.nl'",
        methode, afzender);
    ASSERT_TRUE(r) << r.error();
}

// The members are destroyed in reverse order, so antwoorden, the waits and the mutex go before the
// frame and the mail service. The callbacks set up here run on other threads and reach those
// members through `this`, which is why a test that starts a run has to see it end with afwachten
// before it returns.
struct Versturen : ::testing::Test {
    test::PriveSleutelbos sleutels;
    test::NepMaildienst dienst;
    // One company and one customer replace what the schema brought along. The customer's name is
    // 300 characters long so that one recipient can show both sides: the subject carries the whole
    // name, the log row a name cut to 250.
    BulkFrame f{[](TestDb& t) {
        ASSERT_TRUE(test::schema_sql(t.db, "DELETE FROM company; DELETE FROM klanten;"));
        t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Bakkerij"}});
        t.rij("klanten", {{"KlantID", 5}, {"Bedrijfsnaam", std::string(300, 'K')}});
    }};
    // Guards wachttijden and antwoorden against the sending thread and the service's thread. The
    // tests themselves touch both without the lock, which holds because they do so before a start
    // or after afwachten, when no delivery is running.
    std::mutex m;
    std::vector<std::int64_t> wachttijden;  // seconds of the waits longer than the breather
    // Per address the answers still to come (status codes), else 200.
    std::map<std::string, std::vector<int>> antwoorden;

    Versturen() {
        f.diensten.sleutelbos = sleutels.bos;
        dienst.omgeving_zetten();
        dienst.antwoord = [this](const Json& v, httplib::Response& a) {
            const std::string aan = v["message"]["To"];
            std::lock_guard l(m);
            // operator[] makes an empty list for an address that was not prepared; returning
            // without touching the response then leaves the service's own answer standing. The
            // lookup is by the exact text of To, so a prepared address must be spelled as in the
            // recipient list.
            auto& rij = antwoorden[aan];
            if (rij.empty()) return;
            const int status = rij.front();
            // The last code is kept and repeats for good: {429} refuses each attempt, while {429,
            // 429, 200} refuses twice and accepts from the third attempt on. Erasing it too would
            // turn a lasting refusal into a 200 at the second attempt.
            if (rij.size() > 1) rij.erase(rij.begin());
            test::antwoorden(a, status, R"({"errors":[{"detail":"geweigerd"}]})");
        };
        instellen(f.db(), 5);
    }
    BulkmailTempo tempo() {
        // Nothing really sleeps: the run hands its waits to this function, which notes those of a
        // second or more and returns at once. Shorter ones, the breather between two mails, are
        // dropped, so wachttijden shows the waits between retries.
        return {.slapen = [this](std::chrono::milliseconds d) {
            if (d >= std::chrono::seconds(1)) {
                std::lock_guard l(m);
                wachttijden.push_back(std::chrono::duration_cast<std::chrono::seconds>(d).count());
            }
        }};
    }
    std::int64_t mail(const Json& ontvangers) {
        return f.mail({{"onderwerp", "Hallo [*CONTACTNAAM*]"}, {"tekst", "Beste [*KLANTNAAM*]"}, {"ontvangers", ontvangers}});
    }
    Uitkomst<Json> start(std::int64_t id, Taal taal = NL) {
        return met_taal(taal, [&] { return bulkmail_start(*f.staat, sleutels.bos, f.wie, id, tempo()); });
    }
    // Waits until no thread sends the mail any more (deadline 30 s).
    void afwachten(std::int64_t id) {
        ASSERT_TRUE(test::afwachten([&] { return !bulkmail_loopt(database_identiteit(f.db()), id); },
                                    std::chrono::seconds(30)))
            << "mail " << id << " still sending";
        // The thread's last state is written before its entry goes; take the lock once more.
        auto slot = staat_vergrendelen(*f.staat);
    }
    // Waits until the flag is set (deadline 30 s).
    void wachtOp(const std::atomic<bool>& vlag) {
        ASSERT_TRUE(test::afwachten([&] { return vlag.load(); }, std::chrono::seconds(30))) << "the delivery never came";
    }
    std::string stand(std::int64_t id) {
        return f.waarde("SELECT Status || '|' || Melding FROM bulkmails WHERE ID = " + std::to_string(id));
    }
    // Gives one line per recipient in sending order: address, status and error text with a blank
    // between. An empty error leaves the blank at the end, hence the expected values such as
    // "verstuurd " with a trailing space.
    std::vector<std::string> ontvangers(std::int64_t id) {
        std::vector<std::string> uit;
        auto s = f.db().prepare(
            "SELECT Email || ' ' || Status || ' ' || Foutmelding FROM bulkmailontvangers WHERE BulkmailID = ?1 ORDER BY "
            "Volgorde");
        s->bind(1, id);
        while (*s->stap()) uit.push_back(s->tekst(0));
        return uit;
    }
};

// One mail goes through most of the refusals in turn: before the next start the earlier cause is
// mended, so that the next check is the one that answers. The states are written straight into the
// table.
TEST_F(Versturen, StartWeigertEnVerandertNiets) {
    const std::int64_t sjabloon = f.mail({{"sjabloon", true}, {"naam", "S"}, {"tekst", "x"}});
    EXPECT_EQ(start(sjabloon).error(), "Een sjabloon wordt niet verstuurd: maak er een nieuwe e-mail mee.");
    const std::int64_t leeg = mail(Json::array());
    EXPECT_EQ(start(leeg).error(), "Er zijn geen ontvangers (meer) om naar te versturen.");
    const std::int64_t id = mail({{{"email", "a@x.nl"}}});
    f.sql("UPDATE bulkmails SET Status = 'klaar' WHERE ID = " + std::to_string(id));
    EXPECT_EQ(start(id).error(), "Deze e-mail is al verstuurd.");
    f.sql("UPDATE bulkmails SET Status = 'concept' WHERE ID = " + std::to_string(id));
    f.sql("UPDATE bulkmails SET Onderwerp = '' WHERE ID = " + std::to_string(id));
    EXPECT_EQ(start(id, EN).error(), "Enter a subject.");
    f.sql("UPDATE bulkmails SET Onderwerp = 'x', Tekst = '<br> ' WHERE ID = " + std::to_string(id));
    EXPECT_EQ(start(id, DE).error(), "Die E-Mail hat noch keinen Text.");
    f.sql("UPDATE bulkmails SET Tekst = 'Hoi' WHERE ID = " + std::to_string(id));
    instellen(f.db(), 0);
    EXPECT_TRUE(start(id).error().starts_with("Bulk-e-mail gaat alleen rechtstreeks: kies bij Instellingen → E-mail "));
    instellen(f.db(), 1, "");
    EXPECT_TRUE(start(id).error().starts_with("Er is geen afzenderadres: "));
    EXPECT_EQ(start(404).error(), "Deze e-mail bestaat niet meer.");
    // After the refusals the draft must be untouched: no status change, no message, no start time
    // on a mail and nothing handed to the service. The accepted start that follows uses the same
    // mail, which shows that the refusals left nothing in its way.
    EXPECT_EQ(stand(id), "concept|");
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM bulkmails WHERE GestartOp IS NOT NULL"), "0");
    EXPECT_TRUE(dienst.mails().empty());
    // With the mail service an empty sender address is allowed.
    instellen(f.db(), 5, "");
    auto a = start(id);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["status"], "bezig");
    afwachten(id);
    EXPECT_EQ(stand(id), "klaar|");
}

TEST_F(Versturen, AlleOntvangersMetFoutOverslaanEnHerhaling) {
    // Five recipients: one accepted, one refused for good, one accepted after two refusals, and
    // two unsubscribed. The last has a letter outside ASCII in its domain; SQLite's own lower()
    // folds ASCII alone by default, so matching it with the capitals in the unsubscribe list takes
    // a comparison that knows more than that.
    const std::int64_t id = mail({{{"klantId", 5}, {"email", "klant@x.nl"}},
                                  {{"email", "weg@x.nl"}, {"persoon", "Piet"}},
                                  {{"email", "drukte@x.nl"}, {"persoon", "Druk"}},
                                  {{"email", "Straks@X.nl"}, {"persoon", "Straks"}},
                                  {{"email", "info@müller.de"}}});
    antwoorden["weg@x.nl"] = {400};
    antwoorden["drukte@x.nl"] = {429, 429, 200};
    // Unsubscribed after the save, in other capitals.
    f.sql("INSERT INTO emailafmeldingen (Email, AfgemeldOp) VALUES ('straks@x.NL', '2026-03-04 10:00:00'), "
          "('INFO@MÜLLER.DE', '2026-03-05 10:00:00')");
    auto a = start(id);
    ASSERT_TRUE(a) << a.error();
    afwachten(id);
    EXPECT_EQ(f.waarde("SELECT Status || '|' || Melding || '|' || (KlaarOp IS NOT NULL) FROM bulkmails WHERE ID = " +
                       std::to_string(id)),
              "klaar||1");
    auto o = ontvangers(id);
    ASSERT_EQ(o.size(), 5u);
    EXPECT_EQ(o[4], "info@müller.de overgeslagen Afgemeld op 05-03-2026.");
    EXPECT_EQ(o[0], "klant@x.nl verstuurd ");
    EXPECT_TRUE(o[1].starts_with("weg@x.nl fout ")) << o[1];
    EXPECT_EQ(o[2], "drukte@x.nl verstuurd ");
    EXPECT_EQ(o[3], "Straks@X.nl overgeslagen Afgemeld op 04-03-2026.");
    // The two 429 answers cost waits of 15 and 30 seconds before the third attempt succeeds. The
    // 400 adds none: it is final at the first attempt.
    EXPECT_EQ(wachttijden, (std::vector<std::int64_t>{15, 30}));
    // One mail per delivery attempt: 1 + 1 + 3; one To, no blind copy.
    ASSERT_EQ(dienst.mails().size(), 5u);
    const Json eerste = dienst.mails().front()["message"];
    EXPECT_EQ(eerste["To"], "klant@x.nl");
    // Copy to oneself is on in the settings, yet a bulk mail has no blind copy; otherwise a mail
    // to hundreds of people would bring hundreds of copies.
    EXPECT_FALSE(eerste.contains("Bcc"));
    EXPECT_EQ(eerste["Subject"], "Hallo " + std::string(300, 'K'));
    // Every attempt has its log row, kind 4, with the customer's name cut to 250 characters.
    EXPECT_EQ(f.waarde("SELECT group_concat(Soort || ':' || length(Klant) || ':' || Status, ',') FROM (SELECT * FROM "
                       "emaillog ORDER BY UniquePK)"),
              "4:250:1,4:4:0,4:4:1");
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM bulkmailontvangers WHERE EmailLogID IS NOT NULL"), "3");
}

// The stored attachments go with every recipient's mail, and each log row counts them.
TEST_F(Versturen, DeBijlagenGaanMetElkeOntvanger) {
    const std::int64_t id = mail({{{"email", "a@x.nl"}}, {{"email", "b@x.nl"}}});
    // An opdracht answers with an object when it succeeds and with the bare text of the refusal
    // when it does not, so is_object() is the check for success in these tests.
    ASSERT_TRUE(f.vraag("bulkmail_bijlage", {{"id", id}, {"naam", "folder.pdf"}, {"data", "JVBERg=="}}).is_object());
    ASSERT_TRUE(start(id));
    afwachten(id);
    EXPECT_EQ(ontvangers(id), (std::vector<std::string>{"a@x.nl verstuurd ", "b@x.nl verstuurd "}));
    ASSERT_EQ(dienst.mails().size(), 2u);
    for (const auto& m : dienst.mails()) {
        ASSERT_EQ(m["message"]["Attachments"].size(), 1u) << m;
        EXPECT_EQ(m["message"]["Attachments"][0]["Name"], "folder.pdf") << m;
        EXPECT_EQ(m["message"]["Attachments"][0]["Content"], "JVBERg==") << m;
    }
    EXPECT_EQ(f.waarde("SELECT group_concat(AantalBijlagen, ',') FROM emaillog"), "1,1");
}

// Attachments over many pages of the file, read for the run by the thread's own connection,
// reach every recipient byte for byte and in the order of their names without regard to case.
TEST_F(Versturen, GroteBijlagenKomenHeelAan) {
    const std::int64_t id = mail({{{"email", "a@x.nl"}}, {{"email", "b@x.nl"}}});
    std::vector<std::uint8_t> groot(700 * 1024);
    // Neighbouring bytes step by 7 modulo 251, and each block of 4096 bytes adds one more, so
    // block k begins with 59k modulo 251 (block 0 with 0, block 1 with 59). The 175 blocks thus
    // begin with different values, and a lost, doubled or swapped block cannot go unnoticed.
    for (std::size_t i = 0; i < groot.size(); ++i) groot[i] = static_cast<std::uint8_t>((i * 7 + i / 4096) % 251);
    const std::string groot64 = base64_coderen(groot);
    ASSERT_TRUE(f.vraag("bulkmail_bijlage", {{"id", id}, {"naam", "b.bin"}, {"data", groot64}}).is_object());
    ASSERT_TRUE(f.vraag("bulkmail_bijlage", {{"id", id}, {"naam", "A.txt"}, {"data", "eHl6"}}).is_object());
    ASSERT_TRUE(start(id));
    afwachten(id);
    EXPECT_EQ(ontvangers(id), (std::vector<std::string>{"a@x.nl verstuurd ", "b@x.nl verstuurd "}));
    ASSERT_EQ(dienst.mails().size(), 2u);
    for (const auto& m : dienst.mails()) {
        const Json& b = m["message"]["Attachments"];
        ASSERT_EQ(b.size(), 2u);
        EXPECT_EQ(b[0]["Name"], "A.txt");
        EXPECT_EQ(b[0]["Content"], "eHl6");
        EXPECT_EQ(b[1]["Name"], "b.bin");
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts on a difference,
        // some 955,000 characters each.
        EXPECT_TRUE(b[1]["Content"] == groot64) << "the large attachment differs";
    }
    EXPECT_EQ(f.waarde("SELECT group_concat(AantalBijlagen, ',') FROM emaillog"), "2,2");
}

TEST_F(Versturen, SnelheidsgrensVierKeerHerhaaldDanFout) {
    const std::int64_t id = mail({{{"email", "druk@x.nl"}}});
    antwoorden["druk@x.nl"] = {429};
    ASSERT_TRUE(start(id));
    afwachten(id);
    // Four waits, each 15 seconds longer than the one before, separate five attempts; the fifth
    // refusal is final. One failed recipient does not stop the mail, which still ends as "klaar".
    EXPECT_EQ(wachttijden, (std::vector<std::int64_t>{15, 30, 45, 60}));
    EXPECT_EQ(dienst.mails().size(), 5u);
    EXPECT_TRUE(ontvangers(id)[0].starts_with("druk@x.nl fout ")) << ontvangers(id)[0];
    EXPECT_EQ(stand(id), "klaar|");
}

// The count is of failures in a row, and a success sets it back to zero. Six refusals stop the run
// at the fifth, with the sixth recipient still waiting; four refusals, a success and four more
// make eight failures without reaching five in a row.
TEST_F(Versturen, VijfMisluktAchterElkaarPauzeert) {
    Json lijst = Json::array();
    for (int i = 1; i <= 6; ++i) {
        lijst.push_back({{"email", "n" + std::to_string(i) + "@x.nl"}});
        antwoorden["n" + std::to_string(i) + "@x.nl"] = {400};
    }
    const std::int64_t id = mail(lijst);
    ASSERT_TRUE(start(id));
    afwachten(id);
    const std::string s = stand(id);
    EXPECT_TRUE(s.starts_with("gepauzeerd|Gepauzeerd: 5 e-mails achter elkaar mislukt. De laatste fout: ")) << s;
    EXPECT_TRUE(ontvangers(id)[5].starts_with("n6@x.nl wacht")) << ontvangers(id)[5];

    // Four, one success and four do not pause.
    Json ander = Json::array();
    for (int i = 1; i <= 9; ++i) {
        ander.push_back({{"email", "m" + std::to_string(i) + "@x.nl"}});
        if (i != 5) antwoorden["m" + std::to_string(i) + "@x.nl"] = {400};
    }
    const std::int64_t tweede = mail(ander);
    ASSERT_TRUE(start(tweede));
    afwachten(tweede);
    EXPECT_EQ(stand(tweede), "klaar|");

    // Resending: only the failed recipients go again.
    const auto voor = dienst.mails().size();
    // With the prepared refusals gone each address is accepted, so the number of new deliveries
    // tells who was sent to again: the eight failed ones and not the one that had already
    // succeeded.
    antwoorden.clear();
    const auto klad = mail({{{"email", "c@x.nl"}}});
    EXPECT_EQ(met_taal(NL, [&] { return bulkmail_opnieuw(*f.staat, sleutels.bos, f.wie, klad, tempo()); }).error(),
              "Deze e-mail wordt nog niet of nu al verstuurd.");
    auto a = bulkmail_opnieuw(*f.staat, sleutels.bos, f.wie, tweede, tempo());
    ASSERT_TRUE(a) << a.error();
    afwachten(tweede);
    EXPECT_EQ(dienst.mails().size(), voor + 8);
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM bulkmailontvangers WHERE BulkmailID = " + std::to_string(tweede) +
                       " AND Status = 'verstuurd'"),
              "9");
}

// Two reasons to pause meet here: the user's, which has no message, and the run's own after five
// failures, which has one. The user is first, so the fifth failure is recorded but must not put
// its message over the user's pause.
TEST_F(Versturen, PauzeTijdensDeVijfdeFoutBlijftZonderMelding) {
    Json lijst = Json::array();
    for (int i = 1; i <= 5; ++i) {
        lijst.push_back({{"email", "p" + std::to_string(i) + "@x.nl"}});
        antwoorden["p" + std::to_string(i) + "@x.nl"] = {400};
    }
    const std::int64_t id = mail(lijst);
    // The service holds the fifth delivery until the user has paused.
    std::atomic<bool> bij_vijf{false}, gepauzeerd{false};
    // The earlier handler is copied, not referenced: dienst.antwoord is overwritten on the next
    // line, and a reference would make the new handler call itself without end.
    auto oud = dienst.antwoord;
    dienst.antwoord = [&, oud](const Json& v, httplib::Response& a) {
        if (v["message"]["To"] == "p5@x.nl") {
            bij_vijf = true;
            test::afwachten([&] { return gepauzeerd.load(); }, std::chrono::seconds(30));
        }
        oud(v, a);
    };
    ASSERT_TRUE(start(id));
    wachtOp(bij_vijf);
    // Other opdrachten go on while a delivery is under way.
    auto p = f.vraag("bulkmail_pauze", {{"id", id}});
    ASSERT_TRUE(p.is_object()) << p;
    EXPECT_EQ(p["status"], "gepauzeerd");
    // The status is already "gepauzeerd" while the thread is still inside the delivery, which
    // cannot be called back; loopt tells the two apart.
    EXPECT_EQ(p["loopt"], true);
    gepauzeerd = true;
    afwachten(id);
    EXPECT_EQ(stand(id), "gepauzeerd|");
    EXPECT_TRUE(ontvangers(id)[4].starts_with("p5@x.nl fout ")) << ontvangers(id)[4];
}

TEST_F(Versturen, PauzeEnHervattenBinnenEenAflevering) {
    const std::int64_t id = mail({{{"email", "een@x.nl"}}, {{"email", "twee@x.nl"}}});
    std::atomic<bool> binnen{false}, los{false};
    dienst.antwoord = [&](const Json& v, httplib::Response&) {
        if (v["message"]["To"] == "een@x.nl") {
            binnen = true;
            test::afwachten([&] { return los.load(); }, std::chrono::seconds(30));
        }
    };
    registreer_kern(f.arms);
    ASSERT_TRUE(start(id));
    wachtOp(binnen);
    // Another opdracht completes while the delivery is under way.
    auto info = f.vraag("db_info", Json::object());
    EXPECT_TRUE(info.is_object()) << info;
    ASSERT_TRUE(f.vraag("bulkmail_pauze", {{"id", id}}).is_object());
    auto a = start(id);  // the same thread goes on
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["loopt"], true);
    los = true;
    afwachten(id);
    EXPECT_EQ(stand(id), "klaar|");
    // Two deliveries for two recipients: resuming while the thread was still busy did not bring in
    // a second thread that would send the first mail again.
    EXPECT_EQ(dienst.mails().size(), 2u);
}

TEST_F(Versturen, HerstelNaHetEindeVanDeThreadEnPauzeVanEenWees) {
    const std::int64_t id = mail({{{"email", "a@x.nl"}}, {{"email", "b@x.nl"}}});
    // Left "bezig" by an ended program, with a recipient in delivery.
    f.sql("UPDATE bulkmails SET Status = 'bezig'; UPDATE bulkmailontvangers SET Status = 'bezig' WHERE Email = 'a@x.nl'");
    // No thread sends this mail, so the opdracht finds it orphaned. Whether the interrupted
    // delivery arrived cannot be known, and the recipient becomes "fout" instead of "wacht": a
    // plain resume must not risk a second copy.
    auto p = f.vraag("bulkmail_pauze", {{"id", id}}, NL);
    ASSERT_TRUE(p.is_object()) << p;
    EXPECT_EQ(p["ontvangers"][0]["status"], "fout");
    EXPECT_EQ(p["status"], "gepauzeerd");
    // Resuming sends to the waiting one only; only a resend sends the interrupted one.
    ASSERT_TRUE(start(id));
    afwachten(id);
    ASSERT_EQ(dienst.mails().size(), 1u);
    EXPECT_EQ(dienst.mails()[0]["message"]["To"], "b@x.nl");
    ASSERT_TRUE(bulkmail_opnieuw(*f.staat, sleutels.bos, f.wie, id, tempo()));
    afwachten(id);
    ASSERT_EQ(dienst.mails().size(), 2u);
    EXPECT_EQ(dienst.mails()[1]["message"]["To"], "a@x.nl");
}

// The outcome of a delivery that cannot be written (log row and recipient together): the
// thread stops there and leaves the mail "bezig", and the recovery marks that recipient.
TEST_F(Versturen, UitkomstNietTeSchrijvenLaatDeMailBezigVoorHetHerstel) {
    const std::int64_t id = mail({{{"email", "a@x.nl"}}, {{"email", "b@x.nl"}}});
    // The trigger refuses just the change to "verstuurd"; the change to "bezig" before the
    // delivery still passes. So the service accepts the mail and the failure falls exactly between
    // the delivery and its record.
    ASSERT_TRUE(test::schema_sql(f.db(), "CREATE TRIGGER geen_uitkomst BEFORE UPDATE OF Status ON bulkmailontvangers "
                                         "WHEN NEW.Status = 'verstuurd' BEGIN SELECT RAISE(ABORT, 'schijf vol'); END"));
    ASSERT_TRUE(start(id));
    afwachten(id);
    EXPECT_EQ(dienst.mails().size(), 1u);
    EXPECT_EQ(stand(id), "bezig|");
    EXPECT_EQ(ontvangers(id), (std::vector<std::string>{"a@x.nl bezig ", "b@x.nl wacht "}));
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM emaillog"), "0") << "the log row goes with the recipient";
    ASSERT_TRUE(test::schema_sql(f.db(), "DROP TRIGGER geen_uitkomst"));
    auto p = f.vraag("bulkmail_pauze", {{"id", id}}, NL);
    ASSERT_TRUE(p.is_object()) << p;
    EXPECT_EQ(p["status"], "gepauzeerd");
    EXPECT_EQ(p["ontvangers"][0]["status"], "fout");
    EXPECT_EQ(p["ontvangers"][1]["status"], "wacht");
}

TEST_F(Versturen, TestmailEnVoorbeeld) {
    const std::int64_t id = mail({{{"email", "a@x.nl"}}});
    ASSERT_TRUE(f.vraag("bulkmail_bijlage", {{"id", id}, {"naam", "b.txt"}, {"data", "eA=="}}).is_object());
    f.meldingen();
    const Json inhoud{{"onderwerp", "Hoi [*CONTACTNAAM*]"}, {"tekst", "Tekst"}, {"companyId", 1}};
    Json args = inhoud;
    args["ontvanger"] = {{"persoon", "Piet"}, {"email", "piet@x.nl"}};
    // Without a target the test mail goes to the settings' own sender, and without a mail number
    // it has no attachments. The second call gives both, the target with blanks around it that
    // must be trimmed.
    auto a = f.vraag("bulkmail_testmail", args);
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a, Json({{"aan", "wij@bedrijf.nl"}, {"via", "VELDORIX"}}));
    auto m = dienst.laatste()["message"];
    EXPECT_EQ(m["Subject"], "[Test] Hoi Piet");
    EXPECT_FALSE(m.contains("Attachments"));
    args["id"] = id;
    args["aan"] = " test@x.nl ";
    ASSERT_TRUE(f.vraag("bulkmail_testmail", args).is_object());
    m = dienst.laatste()["message"];
    EXPECT_EQ(m["To"], "test@x.nl");
    EXPECT_EQ(m["Attachments"].size(), 1u);
    EXPECT_FALSE(m.contains("Bcc"));
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM emaillog"), "0");
    EXPECT_EQ(f.meldingen(), Json::array());
    instellen(f.db(), 1, "");
    EXPECT_TRUE(f.vraag("bulkmail_testmail", inhoud, NL).get<std::string>().starts_with("Vul een e-mailadres in"));
    instellen(f.db(), 2);
    EXPECT_TRUE(f.vraag("bulkmail_testmail", inhoud, NL).get<std::string>().starts_with("Bulk-e-mail gaat alleen"));
    // Method 2 is still set, which was refused just before, yet the answer is about the subject:
    // the content is checked before the method.
    EXPECT_EQ(f.vraag("bulkmail_testmail", Json{{"tekst", "x"}}, NL), "Vul een onderwerp in.");

    // The preview of nobody: the person placeholders are empty, the amount is not.
    auto v = f.vraag("bulkmail_voorbeeld", {{"onderwerp", "[*KLANTNAAM*] [*OPENSTAANDBEDRAG*]"},
                                           {"tekst", "[*CONTACTNAAM*] [*ONBEKEND*]"},
                                           {"id", id}});
    ASSERT_TRUE(v.is_object()) << v;
    EXPECT_EQ(v["onderwerp"], " 0,00");
    // The empty names are listed in order of appearance, subject first. The unknown one is listed
    // apart and stays in the text as typed; the amount counts as filled with 0,00.
    EXPECT_EQ(v["leeg"], Json::parse(R"(["KLANTNAAM", "CONTACTNAAM"])"));
    EXPECT_EQ(v["onbekend"], Json::parse(R"(["ONBEKEND"])"));
    EXPECT_EQ(v["van"], "\"Bakkerij Wij\" <wij@bedrijf.nl>");
    EXPECT_EQ(v["bijlagen"], Json::parse(R"([{"naam": "b.txt", "grootte": 1}])"));
    EXPECT_NE(v["html"].get<std::string>().find("[*ONBEKEND*]"), std::string::npos);
}

}  // namespace
}  // namespace vz
