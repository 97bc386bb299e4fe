// A forgotten password: the code mailed through a loopback stand-in for the maker's mail
// service, and the new password chosen with it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <regex>
#include <thread>

#include "gebruikers/herstel.h"
#include "kern/base64.h"
#include "kern/crypto.h"
#include "legacy.h"
#include "omgeving.h"
#include "tools/lusdienst.h"

using namespace vz;
using toets::Omgeving;

namespace {

// Records every mail posted to it; answers `status` with `antwoord`.
class NepMaildienst {
public:
    // The route is set before the server starts, and the address can be built only once the port
    // is known. An object of this class must therefore exist before the first mail is asked for.
    NepMaildienst() {
        server_.Post("/veldorix-api/index.php", [this](const httplib::Request& v, httplib::Response& a) {
            // The handler runs on the server's side while the test reads the mails from its own
            // thread, so both take the lock.
            std::lock_guard l(m_);
            // With exceptions turned off, a body that is not JSON is recorded as a discarded value
            // instead of throwing inside the handler.
            mails_.push_back(Json::parse(v.body, nullptr, false));
            a.status = status;
            a.set_content(antwoord, "application/json");
        });
        poort_ = vz::test::lus_starten(server_, draad_);
        ::setenv("VELDORIX_API", ("http://127.0.0.1:" + std::to_string(poort_) + "/veldorix-api/index.php").c_str(), 1);
    }
    ~NepMaildienst() {
        ::unsetenv("VELDORIX_API");
        // Stopping comes before joining: the thread ends only when the server stops listening, so
        // the other order would wait forever.
        server_.stop();
        draad_.join();
    }
    // Gives a copy made under the lock, so the caller can go through it while new mails arrive.
    std::vector<Json> mails() {
        std::lock_guard l(m_);
        return mails_;
    }
    // The code in the last mail's subject.
    std::string code() {
        // At least one mail must have arrived, because back() on an empty list is undefined. The
        // subject is kept in a named string since the match points into it. A subject that does
        // not end in six digits gives an empty code.
        auto m = mails();
        std::smatch s;
        const std::string onderwerp = m.back()["message"]["Subject"];
        return std::regex_search(onderwerp, s, std::regex("(\\d{6})$")) ? s[1].str() : "";
    }
    int status = 200;
    std::string antwoord = "{}";

private:
    httplib::Server server_;
    int poort_ = 0;
    std::thread draad_;
    std::mutex m_;
    std::vector<Json> mails_;
};

Json vergeten(const char* login) { return Json{{"loginNaam", login}}; }

}  // namespace

TEST(Herstel, CodePerMailEnNieuwWachtwoord) {
    NepMaildienst dienst;
    toets::NepKlok klok;
    Omgeving o;
    // The clock reads the NepKlok object, which is declared before the Omgeving and so is
    // destroyed after it.
    o.diensten.klok = klok.klok();
    // Existing company rows go first, so that the name in the mail can only come from the row
    // added here.
    ASSERT_TRUE(o.db().exec("DELETE FROM company"));
    legacy::rij(o.db(), "company", {{"CompanyName", "Bakker & Zn"}});
    o.gebruiker("jan", 1, "jan@example.nl", "Jan <de baas>");
    EXPECT_EQ(o.vraag("wachtwoord_vergeten", vergeten("")).error(), "Vul je inlognaam in.");
    EXPECT_TRUE(o.vraag("wachtwoord_vergeten", vergeten("piet")).error().starts_with("Voor deze inlognaam kan VELDORIX ZEV"));

    // Spaces and capitals around the login name must not matter. The computer name holds angle
    // brackets to show further down that it is escaped in the mail.
    auto a = o.vraag("wachtwoord_vergeten", vergeten(" JAN "), Aanroeper{"venster", "PC<1>"});
    ASSERT_TRUE(a) << a.error();
    // The page gets only the masked address, while the mail itself goes to the full one.
    EXPECT_EQ(*a, (Json{{"naar", "j•••@example.nl"}, {"minuten", 30}}));
    ASSERT_EQ(dienst.mails().size(), 1u);
    const Json mail = dienst.mails()[0];
    EXPECT_EQ(mail["action"], "send_mail");
    EXPECT_EQ(mail["message"]["To"], "jan@example.nl");
    EXPECT_EQ(mail["message"]["FromName"], "VELDORIX ZEV");
    const std::string code = dienst.code();
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(mail["message"]["Subject"], "Je code voor een nieuw wachtwoord: " + code);
    auto html = base64_decoderen(mail["message"]["HtmlBodyBase64"].get<std::string>());
    ASSERT_TRUE(html);
    const std::string tekst(html->begin(), html->end());
    EXPECT_NE(tekst.find("Hallo Jan &lt;de baas&gt;,"), std::string::npos) << tekst;
    EXPECT_NE(tekst.find("Op de computer PC&lt;1&gt; is gevraagd"), std::string::npos) << tekst;
    EXPECT_NE(tekst.find("inlognaam jan (Bakker &amp; Zn)"), std::string::npos) << tekst;
    EXPECT_NE(tekst.find("<b>" + code + "</b>"), std::string::npos);

    // Thirty seconds is still within the minute between two codes, so the request is refused and
    // the number of mails stays at one.
    klok.verder(30);
    EXPECT_TRUE(o.vraag("wachtwoord_vergeten", vergeten("jan")).error().starts_with("Er is net al een code gemaild."));
    EXPECT_EQ(dienst.mails().size(), 1u);

    // Wrong codes count; a right code with too short a password leaves the code usable.
    EXPECT_EQ(o.vraag("wachtwoord_herstellen", Json{{"loginNaam", "jan"}, {"code", "000000"}, {"nieuw", "nieuw123"}}).error() ==
                  "Deze code klopt niet. Gebruik de code uit de laatste e-mail.",
              code != "000000");
    EXPECT_EQ(o.vraag("wachtwoord_herstellen", Json{{"loginNaam", "jan"}, {"code", code}, {"nieuw", "kort"}}).error(),
              "Een wachtwoord heeft minstens 6 tekens.");
    // Locked out by wrong passwords under another spelling of the name: the reset ends that.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(o.aanmelden("JAN", Aanroeper{"ander", "PC2"}, "fout"));
    // The five wrong tries came from another caller on PC2 and used "JAN". The right password for
    // "jan" from PC1 is refused all the same, so the lock belongs to the account and not to the
    // spelling or the computer.
    EXPECT_TRUE(o.aanmelden("jan").error().starts_with("Te vaak een verkeerd wachtwoord."));
    // Code 123456 would be typed as "123 - 456"; the spaces and the dash must be ignored.
    const std::string getypt = code.substr(0, 3) + " - " + code.substr(3);
    auto h = o.vraag("wachtwoord_herstellen", Json{{"loginNaam", "Jan"}, {"code", getypt}, {"nieuw", "nieuw123"}});
    ASSERT_TRUE(h) << h.error();
    EXPECT_EQ((*h)["aangemeld"]["loginNaam"], "jan");
    EXPECT_TRUE(o.aanmelden("jan", Aanroeper{"ander", "PC2"}, "nieuw123"));
    // A code works once: after the successful reset even the right code is refused.
    EXPECT_EQ(o.vraag("wachtwoord_herstellen", Json{{"loginNaam", "jan"}, {"code", code}, {"nieuw", "nieuw456"}}).error(),
              "Deze code is verlopen of al gebruikt. Vraag een nieuwe code aan.");
}

TEST(Herstel, MislukteAfleveringTeltNietEnVijfFouteCodesBeeindigen) {
    NepMaildienst dienst;
    toets::NepKlok klok;
    Omgeving o;
    o.diensten.klok = klok.klok();
    o.gebruiker("jan", 1, "jan@example.nl");
    dienst.status = 422;
    dienst.antwoord = R"({"errors":[{"detail":"Adres jan@example.nl geweigerd"}]})";
    // The service's own explanation is passed on, but the address inside it is masked before it
    // reaches the page.
    EXPECT_EQ(o.vraag("wachtwoord_vergeten", vergeten("jan")).error(),
              "Adres j•••@example.nl geweigerd (VELDORIX-dienst, HTTP 422).");
    EXPECT_NE(o.tekst("SELECT Gebeurtenis FROM gebruikerlogboek ORDER BY ID DESC").find("mailen mislukt"), std::string::npos);
    dienst.status = 200;
    ASSERT_TRUE(o.vraag("wachtwoord_vergeten", vergeten("jan"))) << "a failed delivery does not count against the minute";
    const std::string code = dienst.code();
    // Picks a code that is certain to differ from the mailed one, which is random and could itself
    // be 111111.
    const std::string fout = code == "111111" ? "222222" : "111111";
    for (int i = 1; i <= 5; ++i) {
        auto r = o.vraag("wachtwoord_herstellen", Json{{"loginNaam", "jan"}, {"code", fout}, {"nieuw", "nieuw123"}});
        EXPECT_EQ(r.error(), i < 5 ? "Deze code klopt niet. Gebruik de code uit de laatste e-mail."
                                   : "Te vaak een verkeerde code. Vraag een nieuwe code aan.");
    }
    // The fifth wrong try ended the code, so the right one no longer helps.
    EXPECT_EQ(o.vraag("wachtwoord_herstellen", Json{{"loginNaam", "jan"}, {"code", code}, {"nieuw", "nieuw123"}}).error(),
              "Deze code is verlopen of al gebruikt. Vraag een nieuwe code aan.");
    // Four more mails fit in the hour (one minute apart); the sixth does not.
    for (int i = 0; i < 4; ++i) {
        // With 61 seconds between them, the mails go out at 0, 61, 122, 183 and 244 seconds, five
        // in all. Had the failed delivery counted towards the hour, the last of these would
        // already be refused.
        klok.verder(61);
        ASSERT_TRUE(o.vraag("wachtwoord_vergeten", vergeten("jan")));
    }
    klok.verder(61);
    EXPECT_TRUE(o.vraag("wachtwoord_vergeten", vergeten("jan")).error().starts_with("Er zijn het afgelopen uur al vijf"));
    // A code older than 30 minutes is over.
    klok.verder(1801);
    // The refused request mailed nothing, so this is the code sent at 244 seconds. It is now 61 +
    // 1801 = 1862 seconds old, past the limit of 1800.
    EXPECT_EQ(o.vraag("wachtwoord_herstellen", Json{{"loginNaam", "jan"}, {"code", dienst.code()}, {"nieuw", "nieuw123"}}).error(),
              "Deze code is verlopen of al gebruikt. Vraag een nieuwe code aan.");
}

// The masking cases cover an empty part before the @, a text without an @ (nothing of it is
// shown), and a first letter of two bytes, which must stay whole. With two @ signs the text is
// split at the first.
TEST(Herstel, GemaskeerdAdresEnUniformeTrekking) {
    EXPECT_EQ(adres_maskeren("jan@example.nl"), "j•••@example.nl");
    EXPECT_EQ(adres_maskeren("@x.nl"), "••••@x.nl");
    EXPECT_EQ(adres_maskeren("geen"), "•••");
    EXPECT_EQ(adres_maskeren("éé@a@b"), "é•••@a@b");
    // A source that first gives the values a modulo would skew: they are drawn again.
    std::vector<std::uint8_t> stroom{0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00};
    std::size_t i = 0;
    WillekeurVervangen bron([&](std::span<std::uint8_t> uit) {
        for (auto& b : uit) b = stroom[i++ % stroom.size()];
        return true;
    });
    // The first draw is 4,294,967,295, the highest 32-bit value. A plain modulo would turn it into
    // 967,295; it is rejected, and the next four bytes, low byte first, give 7.
    EXPECT_EQ(uniform_getal(1000000), 7u);
    WillekeurVervangen leeg([](std::span<std::uint8_t>) { return false; });
    // A source that fails must lead to an error, never to a number made from an unfilled buffer.
    EXPECT_EQ(uniform_getal(31).error(), "geen willekeur beschikbaar");
}
