// Pairing on the local network: the check code, the main computer's link requests (arrival,
// the committed nonce and its reveal, polls, answers, expiry on a fake clock, the proof of an
// earlier link, a register that cannot be written) and the workstation pairing with the real
// main computer over TLS in a network of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "hoofd_hulp.h"
#include "koppelaanvraag.h"
#include "tools/afwachten.h"
#include "kern/taal.h"
#include "netns.h"
#include "standin.h"
#include "netwerk/koppelen.h"
#include "netwerk/netwerklog.h"
#include "netwerk/werkplek.h"
#include "netwerk/werkplek_koppelen.h"
#include "vz/versie.h"

namespace vz {
namespace {

using namespace vz::test;
using namespace std::chrono_literals;
using Tijd = std::chrono::steady_clock::time_point;

// The network log is on for this program (its switch is read once, at the first line), so
// that the line of a refused request can be read.
const bool log_aan = (::setenv("VELDORIX_LOG", "1", 1), true);

const std::string V = PROGRAMMA_VERSIE;
const std::string NODIG = "naam en nonce zijn nodig";
const std::string OUDER =
    "Deze werkplek heeft een oudere bouw van VELDORIX ZEV en kan daarom niet koppelen. Installeer op deze werkplek "
    "dezelfde versie als op de hoofdcomputer en probeer het daarna opnieuw.";
const std::string TE_VEEL = "Er staan al te veel koppelverzoeken open op de hoofdcomputer.";
const std::string BESTAAT_NIET = "Dit verzoek bestaat niet meer.";

std::string hex(const Sha256& s) { return hex_kleine_letters(s); }

TEST(Controlecode, UitDeEersteVierBytesVanDeDigest) {
    auto digest = [](std::initializer_list<std::uint8_t> begin) {
        Sha256 d{};
        d.fill(0xEE);
        std::copy(begin.begin(), begin.end(), d.begin());
        return d;
    };
    EXPECT_EQ(controlecode_uit_digest(digest({0x00, 0x00, 0x1B, 0x82})), "007 042");
    EXPECT_EQ(controlecode_uit_digest(digest({0x00, 0x0F, 0x42, 0x3F})), "999 999");  // 999,999
    EXPECT_EQ(controlecode_uit_digest(digest({0x00, 0x0F, 0x42, 0x40})), "000 000");  // 1,000,000
    EXPECT_EQ(controlecode_uit_digest(digest({0xFF, 0xFF, 0xFF, 0xFF})), "967 295");  // 4,294,967,295

    // Over the fingerprint's bytes, the workstation's nonce and the main computer's, in that
    // order; one byte different anywhere gives another code.
    const Sha256 fp = sha256("certificaat");
    const std::string wn(32, 'a'), hn(32, 'b');
    std::string invoer(fp.begin(), fp.end());
    EXPECT_EQ(controlecode(fp, wn, hn), controlecode_uit_digest(sha256(invoer + wn + hn)));
    Sha256 ander_fp = fp;
    ander_fp[31] ^= 1;
    std::set<std::string> codes = {controlecode(fp, wn, hn), controlecode(ander_fp, wn, hn),
                                   controlecode(fp, std::string(31, 'a') + "c", hn),
                                   controlecode(fp, wn, std::string(31, 'b') + "c"), controlecode(fp, hn, wn)};
    EXPECT_EQ(codes.size(), 5u);
}

TEST(Koppelnaam, BijgesnedenOpHeleTekens) {
    const std::string e = "\xC3\xA9";  // é, two bytes
    struct Geval {
        std::string in, uit;
    } gevallen[] = {
        {"  Kassa op KANTOOR\t\n", "Kassa op KANTOOR"},
        {"   ", ""},
        {"", ""},
        {std::string(100, 'a'), std::string(80, 'a')},
        {std::string(80, 'a'), std::string(80, 'a')},
        {std::string(79, 'a') + e + "xyz", std::string(79, 'a') + e},
        {std::string(80, 'a') + e, std::string(80, 'a')},
        {std::string(40, 'a') + std::string(45, ' ') + "b", std::string(40, 'a') + std::string(40, ' ')},
    };
    for (const auto& g : gevallen) EXPECT_EQ(koppelnaam(g.in), g.uit) << g.in;
    EXPECT_EQ(zonder_stuurtekens("Kassa\n1\x1b[31m\x7f" + e), "Kassa?1?[31m?" + e);
}

TEST(AdresMetPoort, PoortAlleenZonderDubbelePunt) {
    EXPECT_EQ(adres_met_poort(" 192.168.1.20 "), "192.168.1.20:47123");
    EXPECT_EQ(adres_met_poort("192.168.1.20:5000"), "192.168.1.20:5000");
    EXPECT_EQ(adres_met_poort("fe80::1"), "fe80::1");
    EXPECT_EQ(adres_met_poort("hoofd.lan"), "hoofd.lan:47123");
}

// A main computer without a network: the link requests on a clock of the test's own.
class KoppelHoofd : public ::testing::Test {
protected:
    HoofdOmgeving o;
    Tijd nu = std::chrono::steady_clock::now();
    std::shared_ptr<HoofdServer> s;
    Taal oud = standaard_taal();

    void SetUp() override {
        standaard_taal_zetten(NL);
        HoofdWegen w;
        w.klok = [this] { return nu; };
        w.sleutelbos = o.sleutels.bos;
        s = std::make_shared<HoofdServer>(o.map, "Piet op HOOFD", o.db, sha256("certificaat"), std::vector<Werkplek>{},
                                          std::move(w));
    }
    void TearDown() override { standaard_taal_zetten(oud); }

    // Sends the request from `adres`: its id and the main computer's nonce, or the failure.
    std::pair<int, Json> sturen(const Aanvraag& a, const std::string& adres = "10.0.0.1") {
        return koppelverzoek_ontvangen(*s, a.inhoud, adres);
    }
    std::uint64_t id_van(const std::pair<int, Json>& r) { return r.second.value("id", std::uint64_t{0}); }
    // Sent and revealed: shown on the main computer. Only the reveal's answer brings the main
    // computer's nonce, which opens the commitment the request was answered with.
    std::uint64_t onthuld(const Aanvraag& a, const std::string& adres = "10.0.0.1") {
        auto r = sturen(a, adres);
        EXPECT_EQ(r.first, 200) << r.second;
        EXPECT_FALSE(r.second.contains("nonce")) << r.second;
        const std::uint64_t id = id_van(r);
        const Json w = koppelverzoek_stand(*s, id, a.geheim, a.nonce);
        EXPECT_EQ(w.value("status", ""), "wacht") << w;
        EXPECT_EQ(hex(sha256(w.value("nonce", ""))), r.second.value("nonce_hash", "")) << w;
        return id;
    }
    Json stand(std::uint64_t id, const Aanvraag& a) { return koppelverzoek_stand(*s, id, a.geheim, a.nonce)["status"]; }
};

TEST_F(KoppelHoofd, VerzoekenDieNietVoldoen) {
    Aanvraag goed = aanvraag("Kassa");
    auto met = [&](const char* sleutel, Json waarde) {
        Json j = goed.inhoud;
        if (waarde.is_discarded()) j.erase(sleutel);
        else j[sleutel] = std::move(waarde);
        return j;
    };
    const Json weg(Json::value_t::discarded);
    struct Geval {
        const char* wat;
        Json inhoud;
        std::string fout;
    } gevallen[] = {
        {"commitment of 63 characters", met("nonce_hash", std::string(63, 'a')), NODIG},
        {"commitment of 65 characters", met("nonce_hash", std::string(65, 'a')), NODIG},
        {"commitment not hexadecimal", met("nonce_hash", std::string(63, 'a') + "g"), NODIG},
        {"commitment a number", met("nonce_hash", 5), NODIG},
        {"no commitment", met("nonce_hash", weg), NODIG},
        {"the nonce itself instead of its hash", [&] {
             Json j = met("nonce_hash", weg);
             j["nonce"] = std::string(32, 'a');
             return j;
         }(), NODIG},
        {"a name of spaces", met("naam", "    "), NODIG},
        {"a name that is no text", met("naam", 7), NODIG},
        {"no object", Json::array(), NODIG},
        {"no pickup hash", met("ophaal", weg), OUDER},
        {"pickup hash of 63", met("ophaal", std::string(63, 'a')), OUDER},
        {"pickup hash not hexadecimal", met("ophaal", std::string(63, 'a') + "z"), OUDER},
        {"pickup hash of 64 bytes not ASCII", met("ophaal", std::string(32, '\xC3') + std::string(32, '\xA9')), OUDER},
        {"pickup hash a number", met("ophaal", 1), OUDER},
    };
    for (const auto& g : gevallen) {
        auto [status, inhoud] = koppelverzoek_ontvangen(*s, g.inhoud, "10.0.0.1");
        EXPECT_EQ(status, 400) << g.wat;
        EXPECT_EQ(inhoud, (Json{{"fout", g.fout}})) << g.wat;
    }
    // The workstation's name reaches the log line without its control characters.
    ASSERT_TRUE(log_aan);
    Json stuur = met("ophaal", weg);
    stuur["naam"] = "Kassa\n12:00 hoofd ok\x1b[2J";
    testing::internal::CaptureStderr();
    EXPECT_EQ(koppelverzoek_ontvangen(*s, stuur, "10.0.0.1").first, 400);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(" koppelverzoek zonder ophaalgeheim geweigerd (oudere bouw van Kassa?12:00 hoofd ok?[2J)\n"),
              std::string::npos)
        << log;
    // Upper-case hexadecimal is accepted; a proof that fails is ignored.
    Json hoofdletters = goed.inhoud;
    hoofdletters["nonce_hash"] = hex(sha256(goed.nonce));
    for (auto& c : hoofdletters["nonce_hash"].get_ref<std::string&>()) c = static_cast<char>(std::toupper(c));
    hoofdletters["vorige"] = {{"id", "0123456789abcdef"}, {"bewijs", std::string(64, '0')}};
    auto [status, antwoord] = koppelverzoek_ontvangen(*s, hoofdletters, "10.0.0.1");
    ASSERT_EQ(status, 200) << antwoord;
    EXPECT_GT(antwoord["id"].get<std::uint64_t>(), 0u);
    EXPECT_LT(antwoord["id"].get<std::uint64_t>(), std::uint64_t{1} << 53);
    EXPECT_EQ(antwoord["nonce_hash"].get<std::string>().size(), 64u);
    EXPECT_EQ(stand(antwoord["id"], goed), "wacht");
    // A name of 100 characters is kept as its first 80.
    Aanvraag lang = aanvraag(std::string(100, 'x'));
    onthuld(lang, "10.0.0.2");
    auto lijst = koppelverzoeken_lijst(*s);
    ASSERT_EQ(lijst.size(), 2u);
    EXPECT_EQ(lijst[1]["naam"], std::string(80, 'x'));
}

TEST_F(KoppelHoofd, VijfOpenVerzoekenEnEenTweedeVanHetzelfdeAdres) {
    std::vector<Aanvraag> a;
    std::vector<std::uint64_t> ids;
    for (int i = 1; i <= 5; ++i) {
        a.push_back(aanvraag("Werkplek " + std::to_string(i)));
        ids.push_back(onthuld(a.back(), "10.0.0." + std::to_string(i)));
    }
    EXPECT_EQ(sturen(aanvraag("Zes"), "10.0.0.6"), (std::pair<int, Json>{429, {{"fout", TE_VEEL}}}));
    // A sixth address cannot push a shown one out.
    EXPECT_EQ(koppelverzoeken_lijst(*s).size(), 5u);

    // The first address asks again (after the wait that follows a reveal): its new request
    // replaces its own, the old secret expired.
    nu += KOPPEL_WACHT_NA_ONTHULLING;
    Aanvraag opnieuw = aanvraag("Werkplek 1 opnieuw");
    const std::uint64_t nieuw = onthuld(opnieuw, "10.0.0.1");
    EXPECT_EQ(stand(ids[0], a[0]), "verlopen");
    EXPECT_EQ(stand(nieuw, opnieuw), "wacht");
    EXPECT_EQ(koppelverzoeken_lijst(*s).size(), 5u);

    // An answered request is no longer open: now the sixth address gets in.
    ASSERT_TRUE(koppelverzoek_beantwoorden(*s, ids[1], false));
    EXPECT_EQ(koppelverzoeken_lijst(*s).size(), 4u);
    EXPECT_EQ(sturen(aanvraag("Zes"), "10.0.0.6").first, 200);
    EXPECT_EQ(stand(ids[1], a[1]), "geweigerd");
    EXPECT_EQ(stand(ids[1], a[1]), "verlopen");
}

// Check codes cannot be tried one after the other: after a reveal its address waits, and only
// a handful of codes a minute are shown per address. A request that is never revealed shows
// no code and counts nothing. A refusal leaves the open request alone and says how long to
// wait, in the caller's language.
TEST_F(KoppelHoofd, PogingenPerAdresBeperkt) {
    const auto geweigerd = [](std::int64_t s) {
        return std::pair<int, Json>{
            429, {{"fout", "Er zijn te veel koppelpogingen gedaan. Probeer het over " + std::to_string(s) +
                               " seconden opnieuw."},
                  {"wacht", s}}};
    };
    Aanvraag a = aanvraag("Kassa");
    const std::uint64_t id = onthuld(a);
    EXPECT_EQ(sturen(aanvraag("Kassa")), geweigerd(5));
    EXPECT_EQ(met_taal(EN, [&] { return sturen(aanvraag("Kassa")).second["fout"]; }),
              "Too many link attempts have been made. Try again in 5 seconds.");
    EXPECT_EQ(met_taal(DE, [&] { return sturen(aanvraag("Kassa")).second["fout"]; }),
              "Es wurden zu viele Kopplungsversuche unternommen. Versuchen Sie es in 5 Sekunden erneut.");
    nu += 4500ms;
    EXPECT_EQ(sturen(aanvraag("Kassa")), geweigerd(1)) << "rounded up";
    EXPECT_EQ(stand(id, a), "wacht") << "a refused request replaces nothing";
    ASSERT_EQ(koppelverzoeken_lijst(*s).size(), 1u);
    EXPECT_EQ(koppelverzoeken_lijst(*s)[0]["id"], id);
    nu += 500ms;

    // Requests that are never revealed count nothing, however many, each replacing the one
    // before. Four reveals more, each after the wait, and the address has had its five codes
    // of the minute.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(sturen(aanvraag("Kassa")).first, 200) << i;
    EXPECT_EQ(stand(id, a), "verlopen") << "replaced";
    for (int i = 0; i < 4; ++i) {
        onthuld(aanvraag("Kassa"));
        nu += KOPPEL_WACHT_NA_ONTHULLING;
    }
    EXPECT_EQ(sturen(aanvraag("Kassa")), geweigerd(35)) << "the first of the five came 25 s ago";
    EXPECT_EQ(sturen(aanvraag("Balie"), "10.0.0.2").first, 200) << "another address is not held up";
    nu += 35s;
    onthuld(aanvraag("Kassa"));

    // Once the operator has allowed a revealed request, its address need not wait: the code
    // was seen by a person. One refused is kept out, as by "Alle weigeren".
    nu += 60s;
    Aanvraag b = aanvraag("Balie");
    const std::uint64_t id_b = onthuld(b, "10.0.0.3");
    EXPECT_EQ(sturen(aanvraag("Balie"), "10.0.0.3"), geweigerd(5));
    ASSERT_TRUE(koppelverzoek_beantwoorden(*s, id_b, true));
    EXPECT_EQ(sturen(aanvraag("Balie"), "10.0.0.3").first, 200);
    const std::uint64_t id_c = onthuld(aanvraag("Balie"), "10.0.0.4");
    ASSERT_TRUE(koppelverzoek_beantwoorden(*s, id_c, false));
    EXPECT_EQ(sturen(aanvraag("Balie"), "10.0.0.4").second["wacht"], 600);
}

// Many addresses together have twenty codes shown at once and after that one every 3 s,
// those the operator refused counted. A request let through while codes were left and
// revealed once they are used up is refused at its reveal, in the language it asked in, and
// ends.
TEST_F(KoppelHoofd, PogingenInAllesBeperkt) {
    // Shown and refused at once, so that its place is free; its code was shown all the same.
    int adres = 0;
    const auto code = [&]() -> std::pair<int, Json> {
        Aanvraag v = aanvraag("Werkplek");
        auto r = sturen(v, "10.0.1." + std::to_string(++adres));
        if (r.first != 200) return r;
        EXPECT_EQ(stand(id_van(r), v), "wacht");
        EXPECT_TRUE(koppelverzoek_beantwoorden(*s, id_van(r), false));
        return r;
    };
    Aanvraag laat = aanvraag("Laat");
    const auto r_laat = met_taal(EN, [&] { return sturen(laat, "10.0.3.1"); });
    ASSERT_EQ(r_laat.first, 200);
    int getoond = 0;
    for (int i = 0; i < 30; ++i) {
        auto r = code();
        if (r.first == 200) ++getoond;
        else EXPECT_EQ(r.second["wacht"], 3) << i;
    }
    EXPECT_EQ(getoond, static_cast<int>(KOPPEL_POGINGEN_IN_ALLES));
    EXPECT_EQ(koppelverzoek_stand(*s, id_van(r_laat), laat.geheim, laat.nonce),
              (Json{{"fout", "Too many link attempts have been made. Try again in 3 seconds."}, {"wacht", 3}}));
    EXPECT_EQ(stand(id_van(r_laat), laat), "verlopen") << "ended";
    EXPECT_EQ(koppelverzoeken_lijst(*s), Json::array());

    // From then on one every 3 s: twenty a minute.
    for (int i = 0; i < 20; ++i) {
        nu += 2s;
        EXPECT_EQ(code().second["wacht"], 1) << i;
        nu += 1s;
        EXPECT_EQ(code().first, 200) << i;
    }
    // A minute without codes and twenty may come at once again.
    nu += 60s;
    for (int i = 0; i < static_cast<int>(KOPPEL_POGINGEN_IN_ALLES); ++i) EXPECT_EQ(code().first, 200) << i;
    EXPECT_EQ(code().second["wacht"], 3);
}

// The operator refuses what the screen shows in one go: those addresses are kept out for ten
// minutes, and what they tried keeps counting in the codes of the minute; the five places
// hold on for the rest.
TEST_F(KoppelHoofd, AllesWeigerenHoudtDeAdressenBuiten) {
    std::vector<Aanvraag> laatste;
    for (int a = 1; a <= 5; ++a) {
        const std::string adres = "10.0.0." + std::to_string(a);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(sturen(aanvraag("Aanval"), adres).first, 200) << a << " " << i;
        laatste.push_back(aanvraag("Aanval"));
        onthuld(laatste.back(), adres);
    }
    const Json getoond = koppelverzoeken_lijst(*s);
    ASSERT_EQ(getoond.size(), 5u);
    EXPECT_EQ(sturen(aanvraag("Kassa"), "10.0.0.7").second, (Json{{"fout", TE_VEEL}})) << "the places are taken";
    std::vector<std::uint64_t> ids;
    for (const auto& k : getoond) ids.push_back(k["id"]);
    ids.push_back(12345);  // never there: left alone
    auto r = koppelverzoeken_weigeren(*s, ids);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, 5u);
    EXPECT_EQ(koppelverzoeken_lijst(*s), Json::array());
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(stand(getoond[i]["id"], laatste[i]), "geweigerd") << i;
    }

    const std::pair<int, Json> buiten{
        429, {{"fout", "De hoofdcomputer heeft de koppelverzoeken van deze computer geweigerd. Probeer het over 600 "
                       "seconden opnieuw."},
              {"wacht", 600}}};
    EXPECT_EQ(sturen(aanvraag("Aanval"), "10.0.0.1"), buiten);
    EXPECT_EQ(met_taal(EN, [&] { return sturen(aanvraag("Aanval"), "10.0.0.2").second["fout"]; }),
              "The main computer refused the link requests of this computer. Try again in 600 seconds.");
    EXPECT_EQ(met_taal(DE, [&] { return sturen(aanvraag("Aanval"), "10.0.0.3").second["fout"]; }),
              "Der Hauptcomputer hat die Kopplungsanfragen dieses Computers abgelehnt. Versuchen Sie es in 600 "
              "Sekunden erneut.");
    Aanvraag kassa = aanvraag("Kassa");
    const std::uint64_t id = onthuld(kassa, "10.0.0.7");
    EXPECT_EQ(koppelverzoeken_lijst(*s).size(), 1u);
    EXPECT_EQ(koppelverzoeken_weigeren(*s, {getoond[0]["id"].get<std::uint64_t>()}).error(), BESTAAT_NIET)
        << "answered already";
    EXPECT_EQ(stand(id, kassa), "wacht");

    // The five places hold for the others.
    std::vector<std::uint64_t> anderen;
    for (int a = 10; a < 14; ++a) anderen.push_back(onthuld(aanvraag("Werkplek"), "10.0.1." + std::to_string(a)));
    EXPECT_EQ(sturen(aanvraag("Werkplek"), "10.0.1.14").second, (Json{{"fout", TE_VEEL}}));
    // The refusal bought no codes: the five refused, Kassa's and four more make ten, and ten
    // more use up the twenty that may come at once.
    for (std::uint64_t a : anderen) ASSERT_TRUE(koppelverzoek_beantwoorden(*s, a, false));
    for (int a = 20; a < 30; ++a)
        ASSERT_TRUE(koppelverzoek_beantwoorden(*s, onthuld(aanvraag("Werkplek"), "10.0.2." + std::to_string(a)), false));
    EXPECT_EQ(sturen(aanvraag("Werkplek"), "10.0.2.30").second["wacht"], 3);

    nu += 599s;
    EXPECT_EQ(sturen(aanvraag("Aanval"), "10.0.0.1").second["wacht"], 1);
    nu += 1s;
    EXPECT_EQ(sturen(aanvraag("Aanval"), "10.0.0.1").first, 200) << "in again after ten minutes";
}

// The bar's two buttons: "Weigeren" on each request alone, "Alle weigeren" on all it shows at
// once. One rule holds for both.
enum class Knop { weigeren, alle_weigeren };

class KoppelWeigeren : public KoppelHoofd, public ::testing::WithParamInterface<Knop> {
protected:
    // The ids refused with the button: how many of them reached an address, or the text that
    // none did.
    Uitkomst<std::size_t> weigeren(const std::vector<std::uint64_t>& ids) {
        if (GetParam() == Knop::alle_weigeren) return koppelverzoeken_weigeren(*s, ids);
        std::size_t n = 0;
        std::string waarom;
        for (std::uint64_t id : ids) {
            if (auto r = koppelverzoek_beantwoorden(*s, id, false)) ++n;
            else waarom = r.error().tekst();
        }
        if (n == 0) return fout(waarom);
        return n;
    }
};

// A refused address is kept out for ten minutes with every request it has open, in the
// requester's language; its reveals keep counting. What the screen showed is refused also
// when its computer replaced the request since, or it expired. An id that was never shown
// reaches nobody.
TEST_P(KoppelWeigeren, HoudtHetAdresBuiten) {
    Aanvraag a = aanvraag("Aanval");
    const std::uint64_t id_a = onthuld(a, "10.0.0.5");
    auto open = sturen(aanvraag("Aanval"), "10.0.0.6");  // another address, not revealed: left alone
    ASSERT_EQ(weigeren({id_a}).value_or(0), 1u);
    EXPECT_EQ(stand(id_a, a), "geweigerd");
    EXPECT_EQ(sturen(aanvraag("Aanval"), "10.0.0.5"),
              (std::pair<int, Json>{429,
                                    {{"fout", "De hoofdcomputer heeft de koppelverzoeken van deze computer geweigerd. "
                                              "Probeer het over 600 seconden opnieuw."},
                                     {"wacht", 600}}}));
    EXPECT_EQ(met_taal(DE, [&] { return sturen(aanvraag("Aanval"), "10.0.0.5").second["fout"]; }),
              "Der Hauptcomputer hat die Kopplungsanfragen dieses Computers abgelehnt. Versuchen Sie es in 600 "
              "Sekunden erneut.");
    EXPECT_EQ(sturen(aanvraag("Aanval"), "10.0.0.6").first, 200) << "another address is not kept out";

    const std::uint64_t x = onthuld(aanvraag("Aanval"), "10.0.0.1");
    const std::uint64_t z = onthuld(aanvraag("Aanval"), "10.0.0.2");
    ASSERT_EQ(koppelverzoeken_lijst(*s).size(), 2u);  // what the screen shows
    nu += KOPPEL_WACHT_NA_ONTHULLING;
    Aanvraag y = aanvraag("Aanval"), w = aanvraag("Aanval");
    const std::uint64_t id_y = onthuld(y, "10.0.0.1");
    auto r_w = sturen(w, "10.0.0.2");  // not revealed
    ASSERT_EQ(r_w.first, 200);
    EXPECT_EQ(koppelverzoeken_lijst(*s).size(), 1u) << "both replaced";

    auto r = weigeren({x, z});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, 2u);
    EXPECT_EQ(stand(id_y, y), "geweigerd") << "the request it has open now goes with it";
    EXPECT_EQ(stand(id_van(r_w), w), "verlopen") << "also one not yet revealed";
    EXPECT_EQ(koppelverzoeken_lijst(*s), Json::array());
    for (const char* adres : {"10.0.0.1", "10.0.0.2"}) EXPECT_EQ(sturen(aanvraag("Aanval"), adres).second["wacht"], 600);
    EXPECT_EQ(weigeren({x}).error(), BESTAAT_NIET) << "refused once";
    EXPECT_EQ(weigeren({12345}).error(), BESTAAT_NIET);

    const std::uint64_t e = onthuld(aanvraag("Aanval"), "10.0.0.3");
    nu += 181s;  // not asked for: expired
    EXPECT_EQ(koppelverzoeken_lijst(*s), Json::array());
    ASSERT_EQ(weigeren({e}).value_or(0), 1u);
    EXPECT_EQ(sturen(aanvraag("Aanval"), "10.0.0.3").second["wacht"], 600);

    nu += 599s;
    EXPECT_EQ(sturen(aanvraag("Aanval"), "10.0.0.3").second["wacht"], 1);
    nu += 1s;
    EXPECT_EQ(sturen(aanvraag("Aanval"), "10.0.0.3").first, 200) << "in again after ten minutes";
}

INSTANTIATE_TEST_SUITE_P(Knoppen, KoppelWeigeren, ::testing::Values(Knop::weigeren, Knop::alle_weigeren),
                         [](const auto& p) { return p.param == Knop::weigeren ? "Weigeren" : "AlleWeigeren"; });

// A request that is not revealed holds no place, as it shows nothing: the places are taken at
// the reveal, and a reveal that finds them taken ends its request. A request not revealed goes
// after 30 s, and beyond 32 of them the oldest goes.
TEST_F(KoppelHoofd, EenVerborgenVerzoekHoudtGeenPlaats) {
    std::vector<Aanvraag> stil;
    std::vector<std::uint64_t> ids;
    for (int a = 1; a <= 5; ++a) {
        stil.push_back(aanvraag("Stil"));
        auto r = sturen(stil.back(), "10.0.0." + std::to_string(a));
        ASSERT_EQ(r.first, 200);
        ids.push_back(id_van(r));
    }
    std::vector<std::uint64_t> getoond;
    for (int a = 1; a <= 4; ++a) getoond.push_back(onthuld(aanvraag("Kassa"), "10.0.1." + std::to_string(a)));
    EXPECT_EQ(stand(ids[0], stil[0]), "wacht") << "the fifth place";
    EXPECT_EQ(koppelverzoek_stand(*s, ids[1], stil[1].geheim, stil[1].nonce), (Json{{"fout", TE_VEEL}}));
    EXPECT_EQ(stand(ids[1], stil[1]), "verlopen") << "ended";
    EXPECT_EQ(koppelverzoeken_lijst(*s).size(), MAX_OPEN_KOPPELVERZOEKEN);
    EXPECT_EQ(sturen(aanvraag("Zes"), "10.0.2.1").second, (Json{{"fout", TE_VEEL}}));

    nu += KOPPEL_VERBORGEN_LEVEN;
    for (int i = 2; i < 5; ++i) EXPECT_EQ(stand(ids[i], stil[i]), "verlopen") << i << ": revealed too late";
    EXPECT_EQ(koppelverzoeken_lijst(*s).size(), MAX_OPEN_KOPPELVERZOEKEN) << "shown ones keep their place";

    for (std::uint64_t id : getoond) ASSERT_TRUE(koppelverzoek_beantwoorden(*s, id, false));
    std::vector<Aanvraag> veel;
    std::vector<std::uint64_t> veel_ids;
    for (int a = 0; a <= static_cast<int>(MAX_VERBORGEN_KOPPELVERZOEKEN); ++a) {
        veel.push_back(aanvraag("Stil"));
        auto r = sturen(veel.back(), "10.0.3." + std::to_string(a));
        ASSERT_EQ(r.first, 200) << a;
        veel_ids.push_back(id_van(r));
    }
    EXPECT_EQ(stand(veel_ids[0], veel[0]), "verlopen") << "the oldest made room";
    EXPECT_EQ(stand(veel_ids[1], veel[1]), "wacht");
    EXPECT_EQ(stand(veel_ids.back(), veel.back()), "wacht");
}

TEST_F(KoppelHoofd, OphalenOnthullenEnHetTokenEenKeer) {
    Aanvraag a = aanvraag("Kassa");
    auto r = sturen(a);
    ASSERT_EQ(r.first, 200);
    const std::uint64_t id = id_van(r);
    // Not shown and not answerable before the nonce is revealed.
    EXPECT_EQ(koppelverzoeken_lijst(*s), Json::array());
    EXPECT_EQ(koppelverzoek_beantwoorden(*s, id, true).error(), BESTAAT_NIET);
    // A wrong pickup secret, or another id, leaves the request alone.
    EXPECT_EQ(koppelverzoek_stand(*s, id, willekeur(32), a.nonce), (Json{{"status", "verlopen"}}));
    EXPECT_EQ(koppelverzoek_stand(*s, id + 1, a.geheim, a.nonce), (Json{{"status", "verlopen"}}));

    // (A poll from 0 only learns where the ring stands: one notice first.)
    sessie_register(*o.db).wijziging_melden("klant", 1, false, {"t", "t"});
    const auto seq = sessie_register(*o.db).wijzigingen_wachten(0, {"t", "t"}, 0ms).seq;
    // The reveal brings the main computer's nonce, which opens its commitment; every later
    // poll while the request waits brings it too.
    const Json onthulling = koppelverzoek_stand(*s, id, a.geheim, a.nonce);
    ASSERT_EQ(onthulling["status"], "wacht") << onthulling;
    const std::string hoofd_nonce = onthulling["nonce"];
    EXPECT_EQ(hex(sha256(hoofd_nonce)), r.second["nonce_hash"]);
    EXPECT_EQ(koppelverzoek_stand(*s, id, a.geheim, std::nullopt), onthulling);
    const Json lijst = koppelverzoeken_lijst(*s);
    ASSERT_EQ(lijst.size(), 1u);
    EXPECT_EQ(lijst[0], (Json{{"code", controlecode(s->fp(), a.nonce, hoofd_nonce)}, {"id", id}, {"naam", "Kassa"}}));
    // The reveal raises the notice that shows the request on the main computer's screen.
    auto w = sessie_register(*o.db).wijzigingen_wachten(seq, {"t", "t"}, 0ms);
    ASSERT_EQ(w.events.size(), 1u);
    EXPECT_EQ(w.events[0].soort, "koppel");
    EXPECT_EQ(w.events[0].id, 0);
    EXPECT_TRUE(w.events[0].nieuw);

    ASSERT_TRUE(koppelverzoek_beantwoorden(*s, id, true));
    EXPECT_EQ(koppelverzoek_beantwoorden(*s, id, false).error(), BESTAAT_NIET) << "only an open request is answered";
    EXPECT_EQ(koppelverzoeken_lijst(*s), Json::array());
    const Json ok = koppelverzoek_stand(*s, id, a.geheim, std::nullopt);
    ASSERT_EQ(ok["status"], "ok") << ok;
    const std::string token = ok["token"];
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(stand(id, a), "verlopen") << "the token is handed out once";
    auto wp = s->werkplekken();
    ASSERT_EQ(wp.size(), 1u);
    EXPECT_EQ(wp[0].naam, "Kassa");
    EXPECT_EQ(wp[0].token_hash, hex(sha256(token)));
    EXPECT_EQ(wp[0].id.size(), 12u);
    EXPECT_EQ(wp[0].relay_sleutel, hex(relay_sleutel(token)));
    EXPECT_TRUE(wp[0].via.empty());
    EXPECT_NE(lees_bestand(s->werkplekken_pad()).find(wp[0].token_hash), std::string::npos);
}

TEST_F(KoppelHoofd, EenNonceDieDeToezeggingNietOpentBeeindigtHetVerzoek) {
    for (std::optional<std::string> nonce : {std::optional<std::string>{}, std::optional<std::string>{std::string(32, '0')},
                                             std::optional<std::string>{""}}) {
        Aanvraag a = aanvraag("Kassa");
        const std::uint64_t id = id_van(sturen(a));
        EXPECT_EQ(koppelverzoek_stand(*s, id, a.geheim, nonce), (Json{{"status", "verlopen"}}));
        EXPECT_EQ(stand(id, a), "verlopen") << "gone: the right nonce comes too late";
    }
    EXPECT_EQ(koppelverzoeken_lijst(*s), Json::array());
}

TEST_F(KoppelHoofd, VerlopenOpDeKlok) {
    Aanvraag a = aanvraag("Kassa");
    const std::uint64_t id = onthuld(a);
    nu += 170s;
    EXPECT_EQ(stand(id, a), "wacht");  // the poll keeps it
    nu += 179s;
    EXPECT_EQ(koppelverzoeken_lijst(*s).size(), 1u);
    nu += 2s;  // 181 s after the last poll
    EXPECT_EQ(koppelverzoeken_lijst(*s), Json::array());
    EXPECT_EQ(koppelverzoek_beantwoorden(*s, id, true).error(), BESTAAT_NIET);
    EXPECT_EQ(met_taal(EN, [&] { return koppelverzoek_beantwoorden(*s, id, true).error(); }),
              "This request no longer exists.");
    EXPECT_TRUE(s->werkplekken().empty());

    // An allowed token not picked up within 600 s of the request's arrival is gone; its
    // workstation stays.
    Aanvraag b = aanvraag("Balie");
    const std::uint64_t id_b = onthuld(b);
    ASSERT_TRUE(koppelverzoek_beantwoorden(*s, id_b, true));
    for (int i = 0; i < 3; ++i) {
        nu += 170s;
        EXPECT_EQ(koppelverzoeken_lijst(*s), Json::array());
    }
    nu += 90s;  // 600 s
    EXPECT_EQ(stand(id_b, b), "verlopen");
    EXPECT_EQ(s->werkplekken().size(), 1u);
}

TEST_F(KoppelHoofd, BewijsVanEenEerdereKoppeling) {
    const std::string oud_token = std::string(64, 'c');
    auto oud = test_werkplek("0a0b0c0d0e0f", "Kassa oud", oud_token);
    oud.record.relay_sleutel = hex(relay_sleutel(oud_token));
    auto ander = test_werkplek("a1a2a3a4a5a6", "Balie", std::string(64, 'd'));
    ander.record.relay_sleutel = hex(relay_sleutel(ander.token));
    ASSERT_TRUE(s->werkplekken_wijzigen([&](auto& l) { l = {oud.record, ander.record}; }));

    // The proof is checked by itself first.
    const std::string t = hex(sha256("nonce"));
    const Json bewijs = vorige_bewijs_maken(oud_token, t);
    EXPECT_EQ(bewijs["id"], hub_id_kort(oud_token));
    EXPECT_EQ(vorige_bewijs(s->werkplekken(), bewijs, t), oud.record.token_hash.substr(0, 16));
    Json hoofd = bewijs;
    for (auto& c : hoofd["bewijs"].get_ref<std::string&>()) c = static_cast<char>(std::toupper(c));
    EXPECT_TRUE(vorige_bewijs(s->werkplekken(), hoofd, t)) << "hexadecimal in either case";
    EXPECT_FALSE(vorige_bewijs(s->werkplekken(), bewijs, hex(sha256("andere nonce"))));
    EXPECT_FALSE(vorige_bewijs(s->werkplekken(), vorige_bewijs_maken(std::string(64, 'e'), t), t));
    EXPECT_FALSE(vorige_bewijs(s->werkplekken(), Json{{"id", bewijs["id"].get<std::string>().substr(1)}, {"bewijs", bewijs["bewijs"]}}, t));
    EXPECT_FALSE(vorige_bewijs(s->werkplekken(), nullptr, t));
    std::vector<Werkplek> zonder_sleutel = s->werkplekken();
    zonder_sleutel[0].relay_sleutel.clear();
    EXPECT_FALSE(vorige_bewijs(zonder_sleutel, bewijs, t)) << "no relay key, no proof";

    // A failing proof adds a second record; a valid one replaces the earlier record.
    Aanvraag fout_bewijs = aanvraag("Kassa", std::string(64, 'e'));
    ASSERT_TRUE(koppelverzoek_beantwoorden(*s, onthuld(fout_bewijs, "10.0.0.1"), true));
    EXPECT_EQ(s->werkplekken().size(), 3u);
    Aanvraag goed = aanvraag("Kassa nieuw", oud_token);
    ASSERT_TRUE(koppelverzoek_beantwoorden(*s, onthuld(goed, "10.0.0.2"), true));
    auto wp = s->werkplekken();
    ASSERT_EQ(wp.size(), 3u);
    EXPECT_EQ(wp[0].id, "a1a2a3a4a5a6");
    EXPECT_EQ(wp[1].naam, "Kassa");
    EXPECT_EQ(wp[2].naam, "Kassa nieuw");
    EXPECT_FALSE(sleutelbos_lezen(o.sleutels.bos, relaysleutel_doel("0a0b0c0d0e0f")).value_or(std::nullopt))
        << "the replaced link's relay key goes with it";
}

TEST_F(KoppelHoofd, RegisterDatNietGeschrevenKanLaatHetVerzoekOpen) {
    Aanvraag a = aanvraag("Kassa");
    const std::uint64_t id = onthuld(a);
    // A folder with something in it stands where the register belongs: the rename fails.
    fs::create_directories(s->werkplekken_pad() / "bezet");
    auto r = koppelverzoek_beantwoorden(*s, id, true);
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
    EXPECT_TRUE(s->werkplekken().empty()) << "no link that the next start would forget";
    EXPECT_EQ(koppelverzoeken_lijst(*s).size(), 1u);
    EXPECT_EQ(stand(id, a), "wacht");
    fs::remove_all(s->werkplekken_pad());
    ASSERT_TRUE(koppelverzoek_beantwoorden(*s, id, true));
    EXPECT_EQ(stand(id, a), "ok");
    EXPECT_EQ(s->werkplekken().size(), 1u);
}

// The real main computer with its pairing roads, in a network of the test's own.
class KoppelenInHetNetwerk : public ::testing::Test {
protected:
    std::optional<HoofdOmgeving> o;
    std::shared_ptr<HoofdServer> s;
    Taal oud = standaard_taal();
    // The link requests' clock runs ahead of the real one by what the test moved it on.
    std::atomic<std::int64_t> voor_ms{0};

    void verder(std::chrono::milliseconds d) { voor_ms += d.count(); }

    void SetUp() override {
        VZ_EIGEN_NETWERK();
        standaard_taal_zetten(NL);
        o.emplace();
        HoofdWegen w = o->wegen();
        w.klok = [this] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(voor_ms.load()); };
        koppelwegen_zetten(w);
        auto r = o->starten(std::move(w));
        ASSERT_TRUE(r) << r.error();
        s = *r;
    }
    void TearDown() override { standaard_taal_zetten(oud); }
};

// The workstation pairs with the real main computer over TLS, then works with its token;
// pairing again with that token replaces its record.
TEST_F(KoppelenInHetNetwerk, WerkplekKoppeltEnWerkt) {
    HoofdServer& hs = *s;
    VerzondenKoppelverzoeken verzonden;
    const std::string adres = adres_met_poort("127.0.0.1");

    auto koppelen_met = [&](const std::optional<std::string>& vorige) -> std::string {
        auto v = koppelverzoek_sturen(verzonden, adres, "Kassa op KANTOOR", vorige);
        EXPECT_TRUE(v) << (v ? "" : v.error());
        if (!v) return {};
        EXPECT_EQ((*v)["adres"], adres);
        EXPECT_EQ((*v)["naam"], "Piet op HOOFD");
        EXPECT_EQ((*v)["fp"], hs.fp_tekst());
        EXPECT_TRUE((*v)["relay"].is_null());
        // Shown at once: the request revealed its nonce right after it was sent.
        const Json lijst = koppelverzoeken_lijst(hs);
        const std::uint64_t id = (*v)["id"];
        auto eerste = koppelverzoek_volgen(verzonden, adres, (*v)["fp"], id);
        EXPECT_EQ(eerste.value_or(Json()).value("status", ""), "wacht");
        EXPECT_EQ(lijst.size(), 1u);
        if (lijst.size() != 1) return {};
        EXPECT_EQ(lijst[0]["code"], (*v)["code"]) << "both computers show the same code";
        EXPECT_EQ(lijst[0]["naam"], "Kassa op KANTOOR");
        EXPECT_TRUE(koppelverzoek_beantwoorden(hs, lijst[0]["id"], true));
        auto ok = koppelverzoek_volgen(verzonden, adres, (*v)["fp"], id);
        EXPECT_TRUE(ok && (*ok)["status"] == "ok");
        auto daarna = koppelverzoek_volgen(verzonden, adres, (*v)["fp"], id);
        EXPECT_EQ(daarna.value_or(Json()), (Json{{"status", "verlopen"}}));
        return ok ? (*ok).value("token", "") : "";
    };

    const std::string token = koppelen_met(std::nullopt);
    ASSERT_EQ(token.size(), 64u);
    auto wv = verbinding_laden(adres, hs.fp_tekst(), token, "aaaa000000000001", std::nullopt, false);
    ASSERT_TRUE(wv);
    auto wie = opdracht_doorsturen(**wv, "test_wie", Json::object());
    ASSERT_TRUE(wie) << wie.error();
    EXPECT_EQ((*wie)["naam"], "Kassa op KANTOOR");

    const std::string tweede = koppelen_met(token);
    ASSERT_EQ(tweede.size(), 64u);
    EXPECT_EQ(hs.werkplekken().size(), 1u) << "the proven earlier link was replaced";
    EXPECT_FALSE(opdracht_doorsturen(**wv, "test_wie", Json::object())) << "the old token is refused";

    // The poll checks the fingerprint it is given.
    std::string ander_fp = hs.fp_tekst();
    ander_fp[0] = ander_fp[0] == '0' ? '1' : '0';
    auto v = koppelverzoek_sturen(verzonden, adres, "Balie", std::nullopt);
    ASSERT_TRUE(v) << v.error();
    ASSERT_EQ(koppelverzoeken_lijst(hs).size(), 1u);
    verder(179s);
    EXPECT_EQ(koppelverzoek_volgen(verzonden, adres, "abc", (*v)["id"]).error(),
              "De gegevens van de hoofdcomputer op deze werkplek zijn beschadigd (de vingerafdruk van het "
              "certificaat). Koppel deze werkplek opnieuw.");
    auto ander = koppelverzoek_volgen(verzonden, adres, ander_fp, (*v)["id"]);
    ASSERT_FALSE(ander);
    EXPECT_NE(ander.error().find("het certificaat van de hoofdcomputer klopt niet"), std::string::npos) << ander.error();
    verder(2s);
    EXPECT_EQ(koppelverzoeken_lijst(hs), Json::array())
        << "nothing reached the main computer: 180 s after the reveal the request went unasked for";
}

// The routes hand POST /koppel and GET /koppel/{id} to pairing; what a workstation of an
// older build, or none, sends is refused as the main computer says.
TEST_F(KoppelenInHetNetwerk, DeRoutes) {
    const httplib::Headers koppen = {{"X-Versie", V}};

    Aanvraag a = aanvraag(std::string(100, 'k'));
    auto r = vragen("POST", "/koppel", koppen, a.inhoud.dump());
    ASSERT_EQ(r.status, 200) << r.tekst;
    const std::uint64_t id = r.inhoud["id"];
    const std::string pad = "/koppel/" + std::to_string(id);
    EXPECT_EQ(vragen("GET", pad, {{"X-Versie", V}, {"Authorization", "Bearer " + willekeur(32)}}).inhoud,
              (Json{{"status", "verlopen"}}));
    EXPECT_FALSE(r.inhoud.contains("nonce")) << r.tekst;
    const Json onthulling =
        vragen("GET", pad + "?nonce=" + a.nonce, {{"X-Versie", V}, {"Authorization", "Bearer " + a.geheim}}).inhoud;
    ASSERT_EQ(onthulling.value("status", ""), "wacht") << onthulling;
    const std::string hoofd_nonce = onthulling["nonce"];
    EXPECT_EQ(hex(sha256(hoofd_nonce)), r.inhoud["nonce_hash"]);
    auto lijst = koppelverzoeken_lijst(*s);
    ASSERT_EQ(lijst.size(), 1u);
    EXPECT_EQ(lijst[0]["naam"], std::string(80, 'k'));
    EXPECT_EQ(lijst[0]["code"], controlecode(s->fp(), a.nonce, hoofd_nonce));

    Json zonder = a.inhoud;
    zonder.erase("ophaal");
    EXPECT_EQ(vragen("POST", "/koppel", koppen, zonder.dump()).inhoud, (Json{{"fout", OUDER}}));
    EXPECT_EQ(vragen("POST", "/koppel", koppen, "geen json").inhoud, (Json{{"fout", NODIG}}));
    EXPECT_EQ(vragen("POST", "/koppel", {{"X-Versie", V}, {"taal", "en"}}, "{}").status, 400);
    EXPECT_EQ(vragen("POST", "/koppel", {}, a.inhoud.dump()).status, 409) << "the version comes first";
}

// A host that tries code after code, from one address and from eight, gets a handful of
// check codes shown and no more; the main computer's screen shows one request per address at
// most. A real workstation pairs afterwards with the code both screens show.
TEST_F(KoppelenInHetNetwerk, DuizendPogingenGevenEenHandvolCodes) {
    const httplib::Headers koppen = {{"X-Versie", V}};
    std::string engels;
    // One attempt: a request, then its reveal. True when a check code was made.
    auto poging = [&](httplib::SSLClient& c, const std::string& naam, bool en) {
        Aanvraag a = aanvraag(naam);
        auto r = c.Post(en ? "/koppel?taal=en" : "/koppel", koppen, a.inhoud.dump(), "application/json");
        EXPECT_TRUE(r);
        if (!r) return false;
        if (r->status == 429) {  // too many attempts, or too many open requests
            Json j = Json::parse(r->body, nullptr, false);
            if (en && j.is_object() && j.contains("wacht")) engels = j["fout"];
            return false;
        }
        EXPECT_EQ(r->status, 200) << r->body;
        const Json id = Json::parse(r->body, nullptr, false).value("id", Json());
        auto w = c.Get(("/koppel/" + id.dump() + "?nonce=" + a.nonce).c_str(),
                       {{"X-Versie", V}, {"Authorization", "Bearer " + a.geheim}});
        return koppel_status(w) == "wacht";
    };
    // What the operator sees: one request per address at most.
    auto scherm_klopt = [&] {
        std::set<std::string> namen;
        const Json lijst = koppelverzoeken_lijst(*s);
        for (const auto& k : lijst) namen.insert(k["naam"].get<std::string>());
        return namen.size() == lijst.size() && lijst.size() <= MAX_OPEN_KOPPELVERZOEKEN;
    };

    // No more than the limits let through in the time the attempts took (more of it on a
    // busy machine): per address five a window, in all twenty and one for every 3 s.
    const auto deel = KOPPEL_POGINGEN_VENSTER / static_cast<int>(KOPPEL_POGINGEN_IN_ALLES);
    auto begin = s->nu();
    auto een = koppel_client("127.0.0.1");
    int codes = 0;
    for (int i = 0; i < 1000; ++i) {
        codes += poging(*een, "Aanval", i % 2);
        ASSERT_TRUE(scherm_klopt()) << i;
    }
    EXPECT_GE(codes, 1);
    EXPECT_LE(codes, static_cast<int>(KOPPEL_POGINGEN_PER_ADRES * (1 + (s->nu() - begin) / KOPPEL_POGINGEN_VENSTER)));
    EXPECT_EQ(engels.substr(0, 42), "Too many link attempts have been made. Try");

    verder(61s);
    std::vector<std::unique_ptr<httplib::SSLClient>> acht;
    for (int n = 1; n <= 8; ++n) {
        const std::string adres = "10.9.0." + std::to_string(n);
        ASSERT_TRUE(ip("addr add " + adres + "/32 dev lo")) << adres;
        acht.push_back(koppel_client(adres));
    }
    codes = 0;
    begin = s->nu();
    for (int i = 0; i < 1000; ++i) {
        codes += poging(*acht[i % 8], "Aanval " + std::to_string(i % 8), false);
        ASSERT_TRUE(scherm_klopt()) << i;
    }
    EXPECT_GE(codes, 1);
    EXPECT_LE(codes, static_cast<int>(KOPPEL_POGINGEN_IN_ALLES + (s->nu() - begin) / deel));

    // Once the flood's open requests have gone unasked for long enough, a workstation pairs.
    verder(181s);
    VerzondenKoppelverzoeken verzonden;
    const std::string adres = adres_met_poort("127.0.0.1");
    auto v = koppelverzoek_sturen(verzonden, adres, "Kassa op KANTOOR", std::nullopt);
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(koppelverzoek_volgen(verzonden, adres, (*v)["fp"], (*v)["id"]).value_or(Json()).value("status", ""),
              "wacht");
    const Json lijst = koppelverzoeken_lijst(*s);
    ASSERT_EQ(lijst.size(), 1u) << lijst;
    EXPECT_EQ(lijst[0]["code"], (*v)["code"]);
    ASSERT_TRUE(koppelverzoek_beantwoorden(*s, lijst[0]["id"], true));
    auto ok = koppelverzoek_volgen(verzonden, adres, (*v)["fp"], (*v)["id"]);
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ((*ok)["status"], "ok");
    EXPECT_EQ(s->werkplekken().size(), 1u);
}

// Eight addresses that flood pairing and keep polling the requests they got hold every
// place. The user at the main computer refuses what the screen shows in one go, as often as
// it fills again; a real workstation that tries meanwhile, as its screen does, pairs with the
// code both screens show within a minute, while the flood goes on.
TEST_F(KoppelenInHetNetwerk, EenVloedVanAchtAdressenHoudtKoppelenNietDicht) {
    const httplib::Headers koppen = {{"X-Versie", V}};
    std::atomic<bool> stop{false};
    std::atomic<int> vloed_binnen{0}, vloed_buiten{0};
    auto vloed = [&](const std::string& adres) {
        auto client = koppel_client(adres);
        httplib::SSLClient& c = *client;
        std::optional<std::pair<std::string, std::string>> open;  // the poll's path and pickup secret
        const auto eind = std::chrono::steady_clock::now() + 90s;
        for (int i = 0; i < 20000 && !stop && std::chrono::steady_clock::now() < eind; ++i) {
            if (open) {
                auto w = c.Get(open->first.c_str(), {{"X-Versie", V}, {"Authorization", "Bearer " + open->second}});
                if (koppel_status(w) != "wacht") open.reset();
                std::this_thread::sleep_for(100ms);
                continue;
            }
            // The same name as the real workstation: only the code tells them apart.
            Aanvraag a = aanvraag("Kassa op KANTOOR");
            auto r = c.Post("/koppel", koppen, a.inhoud.dump(), "application/json");
            if (r && r->status == 200) {
                const std::string pad = "/koppel/" + Json::parse(r->body, nullptr, false).value("id", Json()).dump();
                auto w = c.Get((pad + "?nonce=" + a.nonce).c_str(), {{"X-Versie", V}, {"Authorization", "Bearer " + a.geheim}});
                if (koppel_status(w) == "wacht") {
                    open.emplace(pad, a.geheim);
                    ++vloed_binnen;
                }
            } else if (r && r->body.find("hoofdcomputer heeft de koppelverzoeken") != std::string::npos) {
                ++vloed_buiten;
            }
            std::this_thread::sleep_for(10ms);
        }
    };
    std::vector<std::thread> acht;
    struct Stoppen {
        std::atomic<bool>& stop;
        std::vector<std::thread>& draden;
        ~Stoppen() {
            stop = true;
            for (auto& d : draden) d.join();
        }
    } stoppen{stop, acht};
    for (int n = 1; n <= 8; ++n) {
        const std::string adres = "10.9.2." + std::to_string(n);
        ASSERT_TRUE(ip("addr add " + adres + "/32 dev lo")) << adres;
        acht.emplace_back(vloed, adres);
    }
    // The flood holds the five places, the main computer's screen shows them.
    ASSERT_TRUE(afwachten([&] { return koppelverzoeken_lijst(*s).size() == MAX_OPEN_KOPPELVERZOEKEN; }, 30s));

    VerzondenKoppelverzoeken verzonden;
    const std::string adres = adres_met_poort("127.0.0.1");
    std::optional<Json> lopend;  // the real workstation's request: what its screen shows
    std::optional<std::string> token;
    std::vector<std::string> geweigerd;
    int alle_weigeren = 0;
    const auto begin = std::chrono::steady_clock::now();
    while (!token && std::chrono::steady_clock::now() - begin < 60s) {
        // The workstation: asks, and once it has a request polls it as its screen does.
        if (!lopend) {
            auto v = koppelverzoek_sturen(verzonden, adres, "Kassa op KANTOOR", std::nullopt);
            if (v) lopend = *v;
            else geweigerd.push_back(v.error());
        }
        if (lopend) {
            auto st = koppelverzoek_volgen(verzonden, adres, (*lopend)["fp"], (*lopend)["id"]);
            ASSERT_TRUE(st) << st.error();
            if ((*st)["status"] == "ok") token = (*st)["token"].get<std::string>();
            else if ((*st)["status"] != "wacht") lopend.reset();
        }
        // The user at the main computer: allows the request with the workstation's code, else
        // refuses all the screen shows.
        const Json lijst = koppelverzoeken_lijst(*s);
        std::vector<std::uint64_t> ids;
        bool toegestaan = false;
        for (const auto& k : lijst) {
            if (lopend && k["code"] == (*lopend)["code"]) {
                ASSERT_TRUE(koppelverzoek_beantwoorden(*s, k["id"], true));
                toegestaan = true;
            }
            ids.push_back(k["id"]);
        }
        if (!toegestaan && !ids.empty() && koppelverzoeken_weigeren(*s, ids)) ++alle_weigeren;
        if (!token) std::this_thread::sleep_for(toegestaan ? 0ms : 500ms);
    }
    const auto duur = std::chrono::steady_clock::now() - begin;
    ASSERT_TRUE(token) << "refusals: " << geweigerd.size() << (geweigerd.empty() ? "" : ", the last: " + geweigerd.back());
    EXPECT_LT(duur, 60s);
    EXPECT_FALSE(stop) << "the flood went on all the while";
    EXPECT_GE(alle_weigeren, 1);
    EXPECT_LE(alle_weigeren, 10) << "a few actions of the user";
    EXPECT_GT(vloed_buiten.load(), 0) << "refused addresses were kept out";
    ASSERT_FALSE(geweigerd.empty()) << "the flood held the door at first";
    EXPECT_EQ(geweigerd.front(), TE_VEEL);
    auto wv = verbinding_laden(adres, s->fp_tekst(), *token, "aaaa000000000001", std::nullopt, false);
    ASSERT_TRUE(wv);
    auto wie = opdracht_doorsturen(**wv, "test_wie", Json::object());
    ASSERT_TRUE(wie) << wie.error();
    EXPECT_EQ((*wie)["naam"], "Kassa op KANTOOR");
    EXPECT_EQ(s->werkplekken().size(), 1u) << "no request of the flood was allowed";
}

// The workstation shows the main computer's wait in its own language.
TEST_F(KoppelenInHetNetwerk, DeWerkplekLeestDeWachttijd) {
    VerzondenKoppelverzoeken verzonden;
    const std::string adres = adres_met_poort("127.0.0.1");
    auto v = koppelverzoek_sturen(verzonden, adres, "Kassa", std::nullopt);
    ASSERT_TRUE(v) << v.error();
    ASSERT_TRUE(koppelverzoek_volgen(verzonden, adres, (*v)["fp"], (*v)["id"]));
    auto nog = met_taal(EN, [&] { return koppelverzoek_sturen(verzonden, adres, "Kassa", std::nullopt); });
    ASSERT_FALSE(nog);
    EXPECT_TRUE(nog.error().starts_with("Too many link attempts have been made. Try again in ")) << nog.error();
}

// What the workstation sends and how it reads the answers, against a stand-in.
TEST(KoppelenWerkplek, WatErUitgaatEnHoeHetAntwoordGelezenWordt) {
    VZ_EIGEN_NETWERK();
    Taal oud = standaard_taal();
    standaard_taal_zetten(NL);
    StandIn h;
    h.starten();
    const std::string hoofd_nonce = "0123456789abcdef0123456789abcdef";
    const Json hallo = {{"app", "veldorix-zev"}, {"naam", "Piet op HOOFD"}, {"relay", "123456789"}, {"versie", V}};
    const Json aangenomen = {{"id", 42}, {"nonce_hash", hex(sha256(hoofd_nonce))}};
    const Json wacht = {{"nonce", hoofd_nonce}, {"status", "wacht"}};
    h.zetten("/hallo", 200, hallo.dump());
    h.zetten("/koppel", 200, aangenomen.dump());
    h.zetten("/koppel/42", 200, wacht.dump());
    VerzondenKoppelverzoeken verzonden;
    const std::string vorig_token(64, 'c');
    auto v = koppelverzoek_sturen(verzonden, h.adres(), "Kassa", vorig_token);
    ASSERT_TRUE(v) << v.error();
    auto w = koppelverzoek_volgen(verzonden, h.adres(), h.fp(), 42);
    ASSERT_TRUE(w) << w.error();
    EXPECT_EQ(*w, wacht);

    std::vector<httplib::Request> rq;
    {
        std::lock_guard l(h.slot);
        rq = h.verzoeken;
    }
    ASSERT_EQ(rq.size(), 4u);
    EXPECT_EQ(rq[0].path, "/hallo");
    EXPECT_EQ(rq[1].method, "POST");
    EXPECT_EQ(rq[1].get_header_value("X-Versie"), V);
    const Json inhoud = Json::parse(rq[1].body, nullptr, false);
    EXPECT_EQ(rq[1].body, inhoud.dump()) << "compact, keys in ascending order";
    ASSERT_TRUE(inhoud.is_object());
    EXPECT_EQ(inhoud.size(), 4u);
    EXPECT_EQ(inhoud["naam"], "Kassa");
    const std::string toezegging = inhoud["nonce_hash"];
    EXPECT_EQ(inhoud["vorige"], vorige_bewijs_maken(vorig_token, toezegging));
    // The first poll, right after the request, reveals the nonce committed to and carries the
    // pickup secret of the hash; so does every later poll.
    for (std::size_t i : {2u, 3u}) {
        EXPECT_EQ(rq[i].method, "GET") << i;
        EXPECT_EQ(rq[i].path, "/koppel/42") << i;
        EXPECT_EQ(rq[i].get_header_value("X-Versie"), V) << i;
    }
    const std::string nonce = rq[2].get_param_value("nonce");
    EXPECT_EQ(nonce.size(), 32u);
    EXPECT_EQ(hex(sha256(nonce)), toezegging);
    EXPECT_EQ(rq[3].get_param_value("nonce"), nonce);
    const std::string bearer = rq[2].get_header_value("Authorization");
    ASSERT_TRUE(bearer.starts_with("Bearer "));
    EXPECT_EQ(hex(sha256(bearer.substr(7))), inhoud["ophaal"]);
    EXPECT_EQ(rq[3].get_header_value("Authorization"), bearer);
    const Sha256 fp = *vingerafdruk_lezen(h.fp());
    EXPECT_EQ(*v, (Json{{"adres", h.adres()}, {"code", controlecode(fp, nonce, hoofd_nonce)}, {"fp", h.fp()}, {"id", 42},
                        {"naam", "Piet op HOOFD"}, {"relay", "123456789"}}));

    // Any outcome but "wacht" ends it: the secrets are forgotten.
    h.zetten("/koppel/42", 200, R"({"status":"geweigerd"})");
    EXPECT_EQ(koppelverzoek_volgen(verzonden, h.adres(), h.fp(), 42).value_or(Json()), (Json{{"status", "geweigerd"}}));
    (void)koppelverzoek_volgen(verzonden, h.adres(), h.fp(), 42);
    {
        std::lock_guard l(h.slot);
        ASSERT_EQ(h.verzoeken.size(), 6u);
        EXPECT_FALSE(h.verzoeken[5].has_param("nonce"));
        const std::string daarna = h.verzoeken[5].get_header_value("Authorization");
        EXPECT_TRUE(daarna == "Bearer" || daarna == "Bearer " || daarna.empty()) << daarna;
    }

    const std::string pogingen = "Er zijn te veel koppelpogingen gedaan. Probeer het over 60 seconden opnieuw.";
    const std::string onleesbaar = "Onleesbaar antwoord van de hoofdcomputer.";
    struct Geval {
        const char* wat;
        std::string pad;
        int status;
        std::string antwoord;
        std::string fout;
    } gevallen[] = {
        {"another version", "/hallo", 200,
         Json{{"app", "veldorix-zev"}, {"naam", "Piet op HOOFD"}, {"versie", "V2027.1.99"}}.dump(),
         versie_verschil_tekst("V2027.1.99", V)},
        {"no version", "/hallo", 200, R"({"app":"veldorix-zev"})", versie_verschil_tekst("", V)},
        {"too many", "/koppel", 429, R"({"fout":"x"})", TE_VEEL},
        {"refused", "/koppel", 400, Json{{"fout", OUDER}}.dump(), OUDER},
        {"negative id", "/koppel", 200, Json{{"id", -1}, {"nonce_hash", aangenomen["nonce_hash"]}}.dump(), onleesbaar},
        {"id as text", "/koppel", 200, Json{{"id", "42"}, {"nonce_hash", aangenomen["nonce_hash"]}}.dump(), onleesbaar},
        {"the nonce itself instead of its commitment", "/koppel", 200, Json{{"id", 42}, {"nonce", hoofd_nonce}}.dump(),
         onleesbaar},
        {"short commitment", "/koppel", 200, Json{{"id", 42}, {"nonce_hash", "abc"}}.dump(), onleesbaar},
        {"a reveal answered without a nonce", "/koppel/42", 200, R"({"status":"wacht"})", onleesbaar},
        {"a nonce that does not open the commitment", "/koppel/42", 200,
         Json{{"nonce", std::string(32, 'f')}, {"status", "wacht"}}.dump(), onleesbaar},
        {"a short nonce", "/koppel/42", 200, Json{{"nonce", "abc"}, {"status", "wacht"}}.dump(), onleesbaar},
        {"ended before the reveal", "/koppel/42", 200, R"({"status":"verlopen"})",
         "Het verzoek is verlopen. Probeer het opnieuw."},
        {"too many codes for the reveal", "/koppel/42", 200, Json{{"fout", pogingen}, {"wacht", 60}}.dump(), pogingen},
        {"no place for the reveal", "/koppel/42", 200, Json{{"fout", TE_VEEL}}.dump(), TE_VEEL},
    };
    for (const auto& g : gevallen) {
        h.zetten("/hallo", 200, hallo.dump());
        h.zetten("/koppel", 200, aangenomen.dump());
        h.zetten("/koppel/42", 200, wacht.dump());
        h.zetten(g.pad, g.status, g.antwoord);
        auto f = koppelverzoek_sturen(verzonden, h.adres(), "Kassa", std::nullopt);
        ASSERT_FALSE(f) << g.wat;
        EXPECT_EQ(f.error(), g.fout) << g.wat;
        EXPECT_FALSE(verzonden.zoeken(h.adres(), 42)) << g.wat << ": the secrets are forgotten";
    }
    h.zetten("/koppel/42", 200, R"({"status":"verlopen"})");
    EXPECT_EQ(met_taal(EN, [&] { return koppelverzoek_sturen(verzonden, h.adres(), "Kassa", std::nullopt).error(); }),
              "The request has expired. Please try again.");
    standaard_taal_zetten(oud);
}

}  // namespace
}  // namespace vz
