// Support access: a challenge, a reply code signed with a key pair the test makes itself
// (`openssl pkeyutl -sign -rawin`, as the maker's support tool signs), and what it opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "kern/base64.h"
#include "omgeving.h"

using namespace vz;
using toets::Omgeving;

namespace {

const Aanroeper PC1{"venster", "PC1"};

// A fresh Ed25519 key pair in `map`; the raw public key.
std::optional<std::array<std::uint8_t, 32>> sleutelpaar(const std::filesystem::path& map) {
    // Both files are written into the given directory. The private key stays there, because
    // antwoordcode signs with it later.
    const std::string pem = (map / "sleutel.pem").string(), der = (map / "publiek.der").string();
    if (std::system(("openssl genpkey -algorithm ed25519 -out '" + pem + "' 2>/dev/null && openssl pkey -in '" + pem +
                     "' -pubout -outform DER -out '" + der + "' 2>/dev/null")
                        .c_str()) != 0)
        return std::nullopt;
    std::ifstream in(der, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), {});
    // The DER form of an Ed25519 public key is a short header followed by the 32 raw bytes, so the
    // last 32 bytes are the key. A shorter file cannot hold one and gives no value.
    if (b.size() < 32) return std::nullopt;
    std::array<std::uint8_t, 32> k;
    std::copy(b.end() - 32, b.end(), k.begin());
    return k;
}

// The reply code for a challenge as shown ("XXXX-XXXX-XXXX").
std::string antwoordcode(const std::filesystem::path& map, std::string getoond) {
    // The dashes are only for reading. What gets signed is the fixed first line, a newline and the
    // 12 characters without dashes.
    getoond.erase(std::remove(getoond.begin(), getoond.end(), '-'), getoond.end());
    const std::string bericht = (map / "bericht").string(), handtekening = (map / "handtekening").string();
    // The temporary stream closes at the end of this statement, so the message is fully on disk
    // before openssl reads it.
    std::ofstream(bericht, std::ios::binary) << "VELDORIX ZEV support\n" << getoond;
    if (std::system(("openssl pkeyutl -sign -rawin -inkey '" + (map / "sleutel.pem").string() + "' -in '" + bericht +
                     "' -out '" + handtekening + "'")
                        .c_str()) != 0)
        return {};
    std::ifstream in(handtekening, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), {});
    return base64_coderen(std::string_view(b));
}

}  // namespace

TEST(Support, UitdagingEnAntwoordcode) {
    // Without openssl the test is skipped on a workstation, but with CI set it fails, so a build
    // server cannot pass over it unnoticed.
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) {
        if (std::getenv("CI")) FAIL() << "openssl ontbreekt (scripts/afhankelijkheden installeert het)";
        GTEST_SKIP() << "openssl ontbreekt";
    }
    toets::NepKlok klok;
    Omgeving o;
    o.diensten.klok = klok.klok();
    auto sleutel = sleutelpaar(o.map());
    ASSERT_TRUE(sleutel);
    o.diensten.support_sleutel = sleutel;
    o.gebruiker("admin");

    EXPECT_EQ(o.vraag("support_aanmelden", Json{{"antwoord", "x"}}).error(), "Vraag eerst een supportcode aan.");
    const std::string u = o.vraag("support_uitdaging").value()["uitdaging"];
    // The letters I, L and O and the digits 0 and 1 are left out, as they are easily confused when
    // read aloud or copied.
    EXPECT_TRUE(std::regex_match(u, std::regex("[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}"))) << u;
    support_uitdagingen_vergeten();  // as after a restart: read back from the side file
    // Asking again gives the same challenge while it is open, so a code already passed on stays
    // valid.
    EXPECT_EQ(o.vraag("support_uitdaging").value()["uitdaging"], u);
    EXPECT_NE(o.vraag("support_uitdaging", {}, Aanroeper{"ws1:abc", "PC1"}).value()["uitdaging"], u)
        << "a workstation has a challenge of its own";

    // 64 bytes is the right length for an Ed25519 signature, so the refusal comes from the check
    // and not from the size. The wrong try does not use up the challenge: the real code still
    // works below.
    EXPECT_EQ(o.vraag("support_aanmelden", Json{{"antwoord", base64_coderen(std::string(64, 'x'))}}).error(),
              "Deze code klopt niet bij de supportcode.");
    std::string code = antwoordcode(o.map(), u);
    // 64 bytes in base64 take 22 groups of 4, so 88 characters. An empty code from a failed
    // openssl call stops here.
    ASSERT_EQ(code.size(), 88u);
    // Without the maker's key no reply code opens anything.
    o.diensten.support_sleutel = std::nullopt;
    EXPECT_EQ(o.vraag("support_aanmelden", Json{{"antwoord", code}}).error(), "Deze code klopt niet bij de supportcode.");
    o.diensten.support_sleutel = sleutel;
    // A line break and blanks inside the code, as pasted text can have, must not spoil it.
    code.insert(40, "\n  ");
    auto a = o.vraag("support_aanmelden", Json{{"antwoord", code}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["aangemeld"]["naam"], "Support");
    EXPECT_EQ((*a)["aangemeld"]["support"], true);
    EXPECT_EQ(o.vraag("klanten"), Json("Support (PC1)"));
    EXPECT_TRUE(o.vraag("gebruikers")) << "support has every right";
    // Full rights do not include this one: changing one's own password is answered as if nobody
    // were signed in.
    EXPECT_EQ(o.vraag("wachtwoord_wijzigen", Json{{"oud", "a"}, {"nieuw", "b"}}).error(),
              "NIET_AANGEMELD: Meld je eerst aan.");
    EXPECT_EQ(o.tekst("SELECT Wie || '|' || Gebeurtenis FROM gebruikerlogboek ORDER BY ID DESC"),
              "Support|Supporttoegang (alle rechten)");
    // A successful sign-in uses up the challenge, so the same code does not work twice.
    EXPECT_EQ(o.vraag("support_aanmelden", Json{{"antwoord", code}}).error(), "Vraag eerst een supportcode aan.");

    // A challenge 72 hours and one second old is over, and gone.
    const std::string oud = o.vraag("support_uitdaging").value()["uitdaging"];
    // 72 times 3600 is 259200, plus one second. The reply is signed correctly for this challenge,
    // so only its age can refuse it.
    klok.verder(259201);
    EXPECT_EQ(o.vraag("support_aanmelden", Json{{"antwoord", antwoordcode(o.map(), oud)}}).error(),
              "Deze supportcode is verlopen; vraag een nieuwe aan.");
    EXPECT_NE(o.vraag("support_uitdaging").value()["uitdaging"], oud);
    o.diensten.support_sleutel = std::nullopt;
}
