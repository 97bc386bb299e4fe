// Sending mail: preparation of the record, delivery through the mail service and the own
// server, the opdracht that prepares, delivers and logs, the two settings tests and the
// system mails.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "kern/base64.h"
#include "kern/slot.h"
#include "kern/taal.h"
#include "tools/lusdienst.h"
#include "tools/nepmaildienst.h"
#include "mail/afleveren.h"
#include "mail/smtp.h"
#include "mail/algemeen.h"
#include "mail/arms_mail.h"
#include "mail/systeemmails.h"
#include "mail/versturen.h"
#include "mail/instellingen.h"
#include "mail/voorbereiden.h"
#include "omgeving.h"
#include "opdrachtframe.h"
#include "smtp_hulp.h"
#include "verkoop/factuur_nieuw.h"
#include "vz/versie.h"

namespace vz {
namespace {

using test::TestDb;

// ---------------------------------------------------------------- stand-ins

// The mail service, pointed at by VELDORIX_API for the test's lifetime.
struct Maildienst : test::NepMaildienst {
    Maildienst() { omgeving_zetten(); }
};

using test::antwoorden;

// The mail settings row as a test wants it; the company sender is off, so the sender is
// the settings' own.
struct Instelling {
    // The tests use three values here: 5 delivers through the mail service, 1 through the own SMTP
    // server, and 0 means sending is switched off.
    std::int64_t methode = 5;
    std::string host = "", gebruiker = "";
    std::int64_t poort = 0;
    std::string afzender = "wij@bedrijf.nl";
    bool kopie = false;
    std::string kopie_adres = "";
};

// An ASSERT in this void helper ends only the helper, so after a failure here the calling test
// goes on with whatever row there was. The UPDATE has no WHERE and writes every field of
// Instelling, so a field a test leaves out goes back to its default and nothing lingers from an
// earlier call.
void instellen(Db& db, const Instelling& i) {
    ASSERT_TRUE(mail_instellingen_lezen(db));
    auto r = db.uitvoeren(
        "UPDATE email SET ProviderSelection = ?1, SmtpHost = ?2, SmtpPort = ?3, SmtpUser = ?4, EmailUseSSL = 0, "
        "AfzenderNaam = 'Bakkerij Wij', AfzenderEmailAdres = ?5, IsUseCompanyAfzender = 0, IsSendCopyToSelf = ?6, "
        "IsSendCopyToSelfEmailAddress = ?7",
        i.methode, i.host, i.poort, i.gebruiker, i.afzender, std::int64_t{i.kopie}, i.kopie_adres);
    ASSERT_TRUE(r) << r.error();
}

// A mail as an opdracht prepares it: the password from the store before the lock, then under it.
Uitkomst<UitgaandeMail> voorbereiden(Db& db, const Sleutelbos& bos, const Json& args, bool test) {
    // The request's own values reach the password lookup only in test mode. An ordinary mail
    // passes nullptr, so the settings in args cannot steer it.
    auto v = smtp_wachtwoord_voorlezen(db, bos, test ? &args : nullptr);
    if (!v) return fout(v.error());
    return mail_voorbereiden(db, *v, args, test);
}

// Sets the language to English for one scope, so that error texts can be compared literally. The
// initialiser of oud runs before the constructor body and so reads the old value in time. The
// destructor puts it back even when a failing ASSERT leaves the test early.
struct Taal_EN {
    Taal oud = taal_byte();
    Taal_EN() { taal_byte() = EN; }
    ~Taal_EN() { taal_byte() = oud; }
};

// ---------------------------------------------------------------- preparation

TEST(MailVoorbereiden, AdressenSplitsen) {
    struct Geval {
        const char* tekst;
        std::vector<std::string> uit;
    } gevallen[] = {
        {";, ", {}},
        {"a@b.nl; <c@d.nl>", {"a@b.nl", "c@d.nl"}},
        {"  x@y.nl,,x@y.nl ", {"x@y.nl", "x@y.nl"}},
        {"Verkoop <v@x.nl>", {"Verkoop <v@x.nl"}},
        {"<<a@b.nl>>", {"a@b.nl"}},
    };
    for (const auto& g : gevallen) EXPECT_EQ(adressen_splitsen(g.tekst), g.uit) << g.tekst;
}

TEST(MailVoorbereiden, WeigeringenEnTestmodus) {
    test::PriveSleutelbos sleutels;
    TestDb t;
    Taal_EN en;
    struct Geval {
        Instelling inst;
        Json args;
        bool test;
        const char* fout;  // "" for success
    } gevallen[] = {
        {{}, {{"aan", ";, "}}, false, "Enter an email address under To."},
        {{}, Json::object(), false, "Enter an email address under To."},
        {{}, {{"aan", ";, "}}, true, ""},
        {{}, {{"aan", "Verkoop <v@x.nl>"}}, false, "Verkoop <v@x.nl is not a valid email address."},
        {{.methode = 0}, {{"aan", "a@b.nl"}}, false,
         "Sending is not switched on: choose \"via VELDORIX\" or your own mail server under Settings → Email."},
        {{.methode = 1, .host = "smtp.x.nl", .gebruiker = "wij"}, {{"aan", "a@b.nl"}}, false,
         "The mail server password is missing: fill it in under Settings → Email."},
        {{.methode = 5, .host = "smtp.x.nl", .gebruiker = "wij"}, {{"aan", "a@b.nl"}}, false, ""},
        {{.methode = 1, .host = "smtp.x.nl"}, {{"aan", "a@b.nl"}}, false, ""},
        {{}, {{"aan", "a@b.nl"}, {"methode", "smtp"}, {"host", "smtp.x.nl"}, {"bedrijfAfzender", false}}, true,
         "There is no sender address: fill it in under Settings → Email, or as the email address under Settings → "
         "Company details."},
        {{}, {{"aan", "a@b.nl"}, {"bijlage", "QR=="}}, false, "The attachment is damaged."},
        {{}, {{"aan", "a@b.nl"}, {"bijlagen", {{{"naam", "x.pdf"}, {"data", "QQ"}}}}}, false,
         "The attachment is damaged."},
    };
    for (const auto& g : gevallen) {
        // The row is written again for each case, so a case does not depend on the one before it.
        instellen(t.db, g.inst);
        auto m = voorbereiden(t.db, sleutels.bos, g.args, g.test);
        if (*g.fout) {
            // This must be an ASSERT, because the next line reads m.error(), which exists only on
            // a refusal. In the other branch m.error() is evaluated only when the check fails,
            // since gtest builds the message just for a failure.
            ASSERT_FALSE(m) << g.args.dump() << " " << g.fout;
            EXPECT_EQ(m.error(), g.fout);
        } else {
            EXPECT_TRUE(m) << g.args.dump() << ": " << m.error();
        }
    }
}

TEST(MailVoorbereiden, RecordVanDeArgumenten) {
    test::PriveSleutelbos sleutels;
    TestDb t;
    instellen(t.db, {.kopie = true});
    t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Bakkerij Wij BV"}});
    for (int id = 1; id <= 3; ++id)
        t.rij("companydocuments", {{"UniquePK", id}, {"FileName", "voorwaarden" + std::to_string(id) + ".pdf"},
                                   {"CompanyDocument", "doc"}});
    auto m = voorbereiden(t.db, sleutels.bos,
                               {{"aan", "a@b.nl; <c@d.nl>"},
                                {"onderwerp", "  Factuur 7 "},
                                {"tekst", "<p>Hallo</p>"},
                                {"bijlage", "JVBERi0="},
                                {"bijlageNaam", " factuur.pdf "},
                                {"bijlagen", {{{"data", "QQ=="}}, {{"naam", ""}, {"data", ""}}}},
                                {"algemeen", {3, "x", 3}},
                                {"soort", 2},
                                {"cardsHandle", 12.5}},
                               false);
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->aan, (std::vector<std::string>{"a@b.nl", "c@d.nl"}));
    EXPECT_EQ(m->bcc, std::vector<std::string>{"wij@bedrijf.nl"});
    EXPECT_EQ(m->onderwerp, "Factuur 7");
    EXPECT_EQ(m->soort, 2);
    // 12.5 is not a whole number, so the mail is prepared without a document instead of being
    // refused or tied to document 12.
    EXPECT_FALSE(m->cards_handle);
    EXPECT_EQ(m->bedrijf, "Bakkerij Wij BV");
    std::vector<std::string> namen;
    for (const auto& b : m->bijlagen) namen.push_back(b.naam);
    // The order is fixed: the single bijlage, then bijlagen, then the company documents. A missing
    // name becomes "bijlage.pdf", while an empty name stays empty. From {3, "x", 3} the text is
    // skipped and the repeated 3 counts once, so one document is added.
    EXPECT_EQ(namen, (std::vector<std::string>{"factuur.pdf", "bijlage.pdf", "", "voorwaarden3.pdf"}));
    EXPECT_EQ(m->bijlagen[1].bytes, std::vector<std::uint8_t>{'A'});

    // The sender among the recipients in other capitals: no blind copy.
    auto zelf = voorbereiden(t.db, sleutels.bos, {{"aan", "a@b.nl, WIJ@Bedrijf.NL"}}, false);
    ASSERT_TRUE(zelf) << zelf.error();
    EXPECT_TRUE(zelf->bcc.empty());
    // Test mode never adds one.
    auto test = voorbereiden(t.db, sleutels.bos, {{"aan", "a@b.nl"}, {"methode", "veldorix"}}, true);
    ASSERT_TRUE(test) << test.error();
    EXPECT_TRUE(test->bcc.empty());
}

// ---------------------------------------------------------------- the mail service

UitgaandeMail dienstmail() {
    // There is deliberately no sender address, so a request made from this has no ReplyTo until a
    // test sets one. With two recipients, an error text that falls back on the mail's own
    // addresses shows them joined with a comma.
    UitgaandeMail m;
    m.instellingen.methode = 5;
    m.aan = {"klant@x.nl", "boekhouding@x.nl"};
    m.afzender_naam = "Bakkerij Wij";
    m.onderwerp = "Factuur";
    m.tekst = "<p>Hallo</p>";
    m.bedrijf = "Bakkerij Wij BV";
    return m;
}

TEST(Maildienst, HetVerzoek) {
    Maildienst d;
    auto m = dienstmail();
    ASSERT_TRUE(mail_afleveren(m));
    // A named copy is needed here, because b below is a reference into it.
    Json v = d.laatste();
    EXPECT_EQ(v["action"], "send_mail");
    // The + 1 is pointer arithmetic: it drops the first character of the version before ".ZEV" is
    // added.
    EXPECT_EQ(v["versie"], std::string(vz::PROGRAMMA_VERSIE + 1) + ".ZEV");
    EXPECT_EQ(v["volledigenaam"], "Bakkerij Wij BV");
    EXPECT_EQ(v["bedrijf_email"], "");
    EXPECT_TRUE(v["computernaam"].is_string());
    const Json& b = v["message"];
    EXPECT_EQ(b["To"], "klant@x.nl, boekhouding@x.nl");
    EXPECT_EQ(b["FromName"], "Bakkerij Wij");
    EXPECT_EQ(b["Subject"], "Factuur");
    // Optional fields are left out of the message altogether, not sent as empty strings or empty
    // lists.
    for (const char* k : {"Bcc", "Attachments", "ReplyTo"}) EXPECT_FALSE(b.contains(k)) << k;
    auto html = base64_decoderen(b["HtmlBodyBase64"].get<std::string>());
    ASSERT_TRUE(html);
    // Looks for the text with the start of its closing tag only, so the opening tag may differ
    // from the one in the mail.
    EXPECT_NE(std::string(html->begin(), html->end()).find("Hallo</"), std::string::npos);

    // The sender's address travels as ReplyTo; the name is what fills FromName.
    m.afzender_email = "wij@x.nl";
    m.bcc = {"kopie@x.nl"};
    // The content type follows from the file name: ".pdf" gives application/pdf, and an empty name
    // falls back to application/octet-stream.
    m.bijlagen = {test::bijlage_van("factuur.pdf", "%PDF"), test::bijlage_van("", "x")};
    ASSERT_TRUE(mail_afleveren(m));
    const Json b2 = d.laatste()["message"];
    EXPECT_EQ(b2["ReplyTo"], "wij@x.nl");
    EXPECT_EQ(b2["Bcc"], "kopie@x.nl");
    EXPECT_EQ(b2["Attachments"],
              Json::parse(R"([{"Content":"JVBERg==","ContentType":"application/pdf","Name":"factuur.pdf"},
                              {"Content":"eA==","ContentType":"application/octet-stream","Name":""}])"));
}

TEST(Maildienst, TienMegabyteGrens) {
    Taal_EN en;
    Maildienst d;
    auto m = dienstmail();
    // Base64 turns 3 bytes into 4 characters, so these 7,860,000 bytes take 10,480,000 characters,
    // leaving only a small gap for the subject to fill.
    m.bijlagen = {MailBijlage{"groot.bin", std::vector<std::uint8_t>(7'860'000, 'x')}};
    // Fill the subject up to a body of exactly the limit.
    const std::size_t nu = maildienst_verzoek(m).dump().size();
    // Guards the subtraction below: the sizes are unsigned, so a body already over the limit would
    // wrap to an enormous subject length.
    ASSERT_LT(nu, MAILDIENST_MAX);
    // An 'o' needs no escaping in JSON, so each one lengthens the body by exactly one byte.
    m.onderwerp += std::string(MAILDIENST_MAX - nu, 'o');
    ASSERT_EQ(maildienst_verzoek(m).dump().size(), MAILDIENST_MAX);
    EXPECT_TRUE(mail_afleveren(m));
    EXPECT_EQ(d.mails().size(), 1u);
    m.onderwerp += "o";
    auto r = mail_afleveren(m);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "The attachment is too large: 10.0 MB, while at most 10 MB can be sent via VELDORIX.");
    // Still one mail: the size is checked before anything is posted. The limit itself is allowed,
    // and one byte more is refused.
    EXPECT_EQ(d.mails().size(), 1u);
}

TEST(Maildienst, Foutantwoorden) {
    Taal_EN en;
    Maildienst d;
    // The HTTP status decides about success, so a 200 with an unreadable body counts as sent. For
    // a failure, errors[].detail goes before ErrorCode. An address is taken from the message when
    // it holds one, "x@y." losing its final dot; otherwise the mail's own recipients are named.
    // The word "address" is matched whatever its capitals, and a code 300 without it gives the
    // general text.
    struct Geval {
        int status;
        const char* body;
        const char* uit;  // nullptr: accepted
    } gevallen[] = {
        {200, "geen json", nullptr},
        {422, R"({"errors":[{"detail":"Afzender geblokkeerd"}],"ErrorCode":300})",
         "Afzender geblokkeerd (VELDORIX service, HTTP 422)."},
        {422, R"({"ErrorCode":300,"Message":"Invalid 'To' address: x@y. more text"})",
         "The email address x@y is invalid. Check the customer's email address."},
        {422, R"({"ErrorCode":300,"Message":"Bad ADDRESS given"})",
         "The email address klant@x.nl, boekhouding@x.nl is invalid. Check the customer's email address."},
        {422, R"({"ErrorCode":406,"Message":"You tried to send to inactive recipients."})",
         "Email to klant@x.nl, boekhouding@x.nl is no longer delivered: an earlier email to this address bounced or "
         "was reported as spam. Check the customer's email address. If the address is correct, contact support to "
         "have it released."},
        {422, R"({"ErrorCode":406,"Message":"Inactive addresses: 'k@x.nl'."})",
         "Email to k@x.nl is no longer delivered: an earlier email to this address bounced or was reported as spam. "
         "Check the customer's email address. If the address is correct, contact support to have it released."},
        {422, R"({"ErrorCode":411,"Message":"no"})",
         "One of the attachments has a file type that may not be sent by email."},
        {422, R"({"ErrorCode":300,"Message":"Subject missing"})",
         "Sending via VELDORIX failed (Postmark code 300: Subject missing)."},
        {500, "<html><body>Internal Server Error</body></html>", "Sending via VELDORIX failed (HTTP 500)."},
        {422, R"({"ErrorCode":-4})", "Sending via VELDORIX failed (HTTP 422)."},
    };
    for (const auto& g : gevallen) {
        // The handler holds g by reference. That is sound because mail_afleveren waits for its
        // answer and the next round sets a new handler before it sends.
        d.antwoord = [&](const Json&, httplib::Response& a) {
            antwoorden(a, g.status, g.body, *g.body == '<' ? "text/html" : "application/json");
        };
        auto r = mail_afleveren(dienstmail());
        if (!g.uit) {
            EXPECT_TRUE(r) << g.body;
        } else {
            ASSERT_FALSE(r) << g.body;
            EXPECT_EQ(r.error(), g.uit);
        }
    }
}

TEST(Maildienst, GeenVerbinding) {
    Taal_EN en;
    std::optional<std::string> oud;
    // Copied into a string, since the pointer from getenv may no longer be valid after setenv.
    if (const char* o = std::getenv("VELDORIX_API")) oud = o;
    // A port nobody listens on: a server started and stopped again.
    int poort = 0;
    {
        httplib::Server s;
        std::thread t;
        poort = test::lus_starten(s, t);
        test::lus_stoppen(s, t);
    }
    ::setenv("VELDORIX_API", ("http://127.0.0.1:" + std::to_string(poort) + "/veldorix-api/index.php").c_str(), 1);
    auto r = mail_afleveren(dienstmail());
    // Put back before the first ASSERT: a failure there leaves the test at once, and later tests
    // would then inherit the dead address.
    if (oud) ::setenv("VELDORIX_API", oud->c_str(), 1);
    else ::unsetenv("VELDORIX_API");
    ASSERT_FALSE(r);
    // rfind with position 0 tests for a prefix. The reason inside the brackets comes from the
    // connection attempt and is not pinned down.
    EXPECT_EQ(r.error().rfind("No connection with the VELDORIX service (", 0), 0u) << r.error();
    auto m = dienstmail();
    m.instellingen.methode = 0;
    // Delivery checks the method itself as well, with a shorter text than the one preparation
    // gives for the same setting.
    EXPECT_EQ(mail_afleveren(m).error(), "Sending is not switched on.");
}

// ---------------------------------------------------------------- the own server

TEST(EigenServer, BlindeKopieAlleenInDeEnvelop) {
    VZ_VEREIST(test::aiosmtpd_aanwezig(), "python3-aiosmtpd");
    test::PythonServer s("127.0.0.21", 20525, {});
    ASSERT_TRUE(s.klaar());
    auto m = dienstmail();
    m.instellingen.methode = 1;
    m.instellingen.host = "127.0.0.21";
    m.instellingen.poort = 20525;
    m.instellingen.ssl = false;
    m.afzender_email = "wij@x.nl";
    m.bcc = {"kopie@x.nl"};
    auto r = mail_afleveren(m);
    ASSERT_TRUE(r) << r.error();
    auto data = s.eerste("data");
    ASSERT_FALSE(data.is_null());
    // The server is told about all three recipients, while the message text checked below must not
    // reveal the third.
    EXPECT_EQ(data["ontvangers"], Json::parse(R"(["klant@x.nl","boekhouding@x.nl","kopie@x.nl"])"));
    auto tekst = base64_decoderen(data["data"].get<std::string>());
    ASSERT_TRUE(tekst);
    const std::string bericht(tekst->begin(), tekst->end());
    EXPECT_EQ(bericht.find("kopie@x.nl"), std::string::npos);
    EXPECT_EQ(bericht.find("Reply-To"), std::string::npos);
    // Unlike through the mail service, the sender's address is used as the envelope sender here,
    // and no Reply-To is written.
    EXPECT_EQ(s.eerste("mail")["mail"], "wij@x.nl");
}

// ---------------------------------------------------------------- the opdracht

struct VerstuurFrame : test::OpdrachtFrame {
    // The base is constructed before sleutels and dienst, so the lambdas handed to it may use inst
    // but not these members. That is also why the constructor body, which runs last, fills in the
    // key store.
    test::PriveSleutelbos sleutels;
    Maildienst dienst;
    explicit VerstuurFrame(Instelling inst = {})
        : OpdrachtFrame(
              [&](TestDb& t) {
                  instellen(t.db, inst);
                  t.rij("klanten", {{"KlantID", 4}, {"Bedrijfsnaam", "Jansen"}});
                  t.rij("cards", {{"CardsHandle", 12}, {"KlantID", 4}, {"FullCardID", "F2024-0012"}});
                  // logrij() reads without a WHERE and other tests count the rows, so the table
                  // has to start empty.
                  ASSERT_TRUE(t.db.exec("DELETE FROM emaillog"));
              },
              [](ArmRegister& r) { registreer_mail(r); }) {
        diensten.mail = std::make_shared<const MailBuren>(MailBuren{.nog_in_aanmaak = document_nog_in_aanmaak});
        diensten.sleutelbos = sleutels.bos;
    }
    std::string logrij() { return waarde("SELECT Status || '|' || Foutmelding || '|' || EmailTO FROM emaillog"); }
};

TEST(MailVersturen, GeluktLogtGeschiedenisEnMelding) {
    VerstuurFrame f;
    auto a = f.vraag("mail_versturen", {{"cardsHandle", 12}, {"aan", "klant@x.nl"}, {"onderwerp", "Factuur"}});
    EXPECT_EQ(a, (Json{{"aan", "klant@x.nl"}, {"via", "VELDORIX"}}));
    EXPECT_EQ(f.logrij(), "1||klant@x.nl");
    EXPECT_EQ(f.waarde("SELECT Omschrijving || Category FROM cardactionlog WHERE CardsHandle = 12"), "Gelukt7");
    EXPECT_EQ(f.meldingen(), Json::parse(R"([["factuur",12,false]])"));
    // Without a document: no notice.
    f.vraag("mail_versturen", {{"aan", "klant@x.nl"}});
    // The notice of the first mail was already read above and does not return, so an empty list
    // means that this mail gave none.
    EXPECT_EQ(f.meldingen(), Json::array());
}

TEST(MailVersturen, MisluktLogtEnMeldtNiets) {
    VerstuurFrame f;
    f.dienst.antwoord = [](const Json&, httplib::Response& a) { antwoorden(a, 500, "<html></html>", "text/html"); };
    auto a = f.vraag("mail_versturen", {{"cardsHandle", 12}, {"aan", "klant@x.nl"}});
    EXPECT_EQ(a, "Sending via VELDORIX failed (HTTP 500).");
    // A failed delivery does leave a log row, with status 0 and the same text as the answer, but
    // no history line and no notice for the document.
    EXPECT_EQ(f.logrij(), "0|Sending via VELDORIX failed (HTTP 500).|klant@x.nl");
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cardactionlog"), "0");
    EXPECT_EQ(f.meldingen(), Json::array());
    // A refusal of preparation is answered and not logged.
    EXPECT_EQ(f.vraag("mail_versturen", {{"aan", ""}}), "Enter an email address under To.");
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM emaillog"), "1");
}

// The mail service holds back its answer until a second opdracht that needs the lock has finished.
// If delivery kept the lock, that opdracht could not finish, the wait would run out after 10
// seconds and the 503 would make the mail fail, so the test ends with a failure and does not hang.
TEST(MailVersturen, AfleverenZonderSlot) {
    VerstuurFrame f;
    std::mutex m;
    std::condition_variable cv;
    bool ander_klaar = false;
    f.dienst.antwoord = [&](const Json&, httplib::Response& a) {
        std::unique_lock l(m);
        // Waiting releases m, which lets the other thread set ander_klaar. The predicate also
        // covers the case where it was set before the wait began.
        cv.wait_for(l, std::chrono::seconds(10), [&] { return ander_klaar; });
        antwoorden(a, ander_klaar ? 200 : 503, "");
    };
    std::thread ander([&] {
        // Waits until the mail is on its way, then asks something that needs the lock.
        vz::test::afwachten([&] { return !f.dienst.mails().empty(); });
        auto r = opdracht_uitvoeren(f.arms, f.diensten, *f.staat, f.wie, "emaillog", Json::object());
        std::lock_guard l(m);
        ander_klaar = r.has_value();
        cv.notify_all();
    });
    auto a = f.vraag("mail_versturen", {{"aan", "klant@x.nl"}});
    // Joined before the check, because a["via"] throws when the answer is an error text, and
    // destroying a thread that is still joinable terminates the program.
    ander.join();
    EXPECT_EQ(a["via"], "VELDORIX") << a.dump();
}

TEST(MailVersturen, DocumentInAanmaakElders) {
    VerstuurFrame f;
    ASSERT_TRUE(onaf_document_registreren(f.staat->db, 12, "andere-sessie", std::nullopt));
    // The address is invalid on purpose: getting the text about the document shows that this check
    // comes before the addresses are looked at.
    EXPECT_EQ(f.vraag("mail_versturen", {{"cardsHandle", 12}, {"aan", "geen adres"}}),
              "This document is still being created on another computer and has not been saved yet. Sending is "
              "possible once it has been saved there.");
    EXPECT_TRUE(f.dienst.mails().empty());
    // The session making it may send it.
    f.sql("UPDATE cardsindemaak SET Sessie = '" + f.wie.sessie + "'");
    EXPECT_EQ(f.vraag("mail_versturen", {{"cardsHandle", 12}, {"aan", "klant@x.nl"}})["aan"], "klant@x.nl");
}

TEST(MailVersturen, VergiftigdSlotNaAfleveren) {
    VerstuurFrame f;
    f.dienst.antwoord = [&](const Json&, httplib::Response& a) {
        // Poisons the lock while the mail is under way, so the mail has left but the lock cannot
        // be used afterwards for the log. The answer is then the lock's error, with one mail
        // delivered, no log row and no notice.
        f.staat->slot.vergiftigen();
        antwoorden(a, 200, "");
    };
    EXPECT_EQ(f.vraag("mail_versturen", {{"cardsHandle", 12}, {"aan", "klant@x.nl"}}), VERGIFTIGD_SLOT);
    EXPECT_EQ(f.dienst.mails().size(), 1u);
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM emaillog"), "0");
    EXPECT_EQ(f.meldingen(), Json::array());
}

// ---------------------------------------------------------------- settings tests

TEST(MailTesten, ZonderVerbindingOfLog) {
    VerstuurFrame f;
    EXPECT_EQ(f.vraag("mail_testen", {{"methode", "veldorix"}}), "Via VELDORIX nothing needs to be set up.");
    // The stored row does have a sender, but the empty afzenderEmail in the request takes its
    // place, so the test judges the form as filled in and not as last saved.
    EXPECT_EQ(f.vraag("mail_testen", {{"methode", "smtp"}, {"host", "127.0.0.1"}, {"afzenderEmail", ""},
                                      {"bedrijfAfzender", false}}),
              "There is no sender address: fill it in under Settings → Email, or as the email address under "
              "Settings → Company details.");
    EXPECT_EQ(f.vraag("mail_testmail", {{"methode", "mailprogramma"}, {"aan", "a@x.nl"}}),
              "A test email is only possible with \"via VELDORIX\" or your own mail server; the mail program sends "
              "by itself.");
    EXPECT_TRUE(f.dienst.mails().empty());
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM emaillog"), "0");
}

TEST(MailTesten, EigenServer) {
    VZ_VEREIST(test::aiosmtpd_aanwezig(), "python3-aiosmtpd");
    test::PythonServer s("127.0.0.22", 20526, {});
    ASSERT_TRUE(s.klaar());
    VerstuurFrame f;
    const Json smtp{{"methode", "smtp"},   {"host", "127.0.0.22"},           {"poort", 20526},
                    {"ssl", false},        {"afzenderEmail", "wij@bedrijf.nl"}, {"afzenderNaam", "Wij"},
                    {"bedrijfAfzender", false}};
    EXPECT_EQ(f.vraag("mail_testen", smtp), "Connected to 127.0.0.22 (without signing in).");
    // Encryption asked of a server without STARTTLS: the SMTP client's own message.
    Json versleuteld = smtp;
    versleuteld["ssl"] = true;
    // The expected text is obtained by calling the SMTP client directly on the same server, so
    // this test checks that the message is passed on unchanged and does not fix its wording.
    SmtpServer zonder_tls{.host = "127.0.0.22", .poort = 20526, .ssl = true};
    auto verwacht = met_taal(EN, [&] { return smtp_versturen(zonder_tls, std::nullopt, std::nullopt); });
    ASSERT_FALSE(verwacht);
    EXPECT_EQ(f.vraag("mail_testen", versleuteld), verwacht.error());
    Json tweemaal = smtp;
    tweemaal["aan"] = "een@x.nl; twee@x.nl";
    EXPECT_EQ(f.vraag("mail_testmail", tweemaal), (Json{{"aan", "een@x.nl, twee@x.nl"}, {"via", "127.0.0.22"}}));
    // The connection tests above deliver no message, so the first "data" is that of the test mail.
    auto data = s.eerste("data");
    ASSERT_FALSE(data.is_null());
    EXPECT_EQ(data["ontvangers"], Json::parse(R"(["een@x.nl","twee@x.nl"])"));
    auto tekst = base64_decoderen(data["data"].get<std::string>());
    ASSERT_TRUE(tekst);
    EXPECT_NE(std::string(tekst->begin(), tekst->end()).find("Test email from VELDORIX ZEV"), std::string::npos);
    // Without an address the test mail goes to the sender.
    EXPECT_EQ(f.vraag("mail_testmail", smtp), (Json{{"aan", "wij@bedrijf.nl"}, {"via", "127.0.0.22"}}));
    // Test mails that did arrive are kept out of the log too.
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM emaillog"), "0");
}

// ---------------------------------------------------------------- system mails

TEST(Systeemmail, WachtwoordcodeAltijdViaDeDienst) {
    test::PriveSleutelbos sleutels;
    TestDb t;
    // The own server is chosen here, yet the mail must still reach the service: a system mail does
    // not follow the company's sending method.
    instellen(t.db, {.methode = 1, .host = "smtp.x.nl"});
    t.rij("company", {{"CompanyID", 2}, {"CompanyName", "Bakkerij Wij BV"}});
    Maildienst d;
    auto m = systeemmail_opbouwen(t.db, "piet@x.nl", "Je code", "<p>123456</p>");
    EXPECT_EQ(m.soort, 0);
    ASSERT_TRUE(mail_afleveren(m));
    Json v = d.laatste();
    EXPECT_EQ(v["volledigenaam"], "Bakkerij Wij BV");
    EXPECT_EQ(v["message"]["FromName"], "VELDORIX ZEV");
    EXPECT_EQ(v["message"]["To"], "piet@x.nl");
    // The settings do hold a sender address, but it is not passed on, and the sender name is the
    // program's own instead of the company's.
    EXPECT_FALSE(v["message"].contains("ReplyTo"));
}

TEST(Systeemmail, SupportkopieGrensEnBericht) {
    test::PriveSleutelbos sleutels;
    TestDb t;
    Taal_EN en;
    instellen(t.db, {.methode = 1, .host = "smtp.x.nl"});
    Maildienst d;
    const Json args{{"antwoord", " hulp@wij.nl "}, {"bericht", "Factuur <7> fout\nzie bijlage"}};
    // The limit applies to the zipped file: 7,815,171 bytes is refused and 7,815,170, one byte
    // less, is accepted below. Both show as 7.5 MB, as 7,815,171 / 1,048,576 is about 7.45. The
    // last argument is the database size, used for the text: 3 << 20 bytes reads as 3.0 MB.
    auto te_groot = supportmail_opbouwen(t.db, args, "steun.zip", std::vector<std::uint8_t>(7'815'171), 1 << 20);
    ASSERT_FALSE(te_groot);
    EXPECT_EQ(te_groot.error(), "The backup is 7.5 MB zipped; at most about 7 MB can be emailed. Make a backup under "
                                "Settings → Backup and send it via WeTransfer to support@veldorix.nl.");
    auto m = supportmail_opbouwen(t.db, args, "steun.zip", std::vector<std::uint8_t>(7'815'170), 3 << 20);
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->instellingen.methode, 5);
    EXPECT_EQ(m->aan, std::vector<std::string>{"support@veldorix.nl"});
    // The reply address is trimmed and becomes the sender, which the service receives as ReplyTo.
    EXPECT_EQ(m->afzender_email, "hulp@wij.nl");
    // The user's text is escaped before its line breaks become <br>; the other way round those
    // tags would be escaped as well. The body stays Dutch although the language is English here,
    // unlike the error texts.
    EXPECT_NE(m->tekst.find("<p><b>Bericht:</b><br>Factuur &lt;7&gt; fout<br>zie bijlage</p>"), std::string::npos);
    EXPECT_NE(m->tekst.find("Bestand: steun.zip (7.5 MB, database 3.0 MB)<br>"), std::string::npos);
    EXPECT_EQ(m->onderwerp, "Backup voor support: Bakkerij Wij");
    ASSERT_TRUE(mail_afleveren(*m));
    EXPECT_EQ(d.laatste()["message"]["Attachments"][0]["Name"], "steun.zip");

    instellen(t.db, {.afzender = ""});
    // Without "antwoord" the company's own address would be used. The sender is now empty as well,
    // so there is nothing to reply to and the mail is refused.
    EXPECT_EQ(supportmail_opbouwen(t.db, Json::object(), "s.zip", {}, 0).error(),
              "Enter an email address under Reply to: the company has none, and otherwise we cannot reply.");
    // An address that was entered but is invalid gives its own error and is not treated as
    // missing.
    EXPECT_EQ(supportmail_opbouwen(t.db, {{"antwoord", "geen"}}, "s.zip", {}, 0).error(),
              "geen is not a valid email address.");
}

}  // namespace
}  // namespace vz
