// The main computer's request bar against a flood: the real program in a network namespace of
// the test's own, link requests from several addresses of the test, the bar's one action that
// refuses them all, and those addresses kept out afterwards while another gets in. Once in
// Dutch, once in English.
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "gereedschap.h"
#include "kern/crypto.h"
#include "kern/hex.h"
#include "koppelstappen.h"
#include "netns.h"
#include "programmamap.h"
#include "schermstappen.h"
#include "tools/afwachten.h"
#include "vz/versie.h"

using vz::toets::KLAAR;
using vz::toets::SJson;
using vz::toets::ZONDER_SLEUTELRING;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::unique_ptr<httplib::SSLClient> client(const std::string& adres) {
    auto c = std::make_unique<httplib::SSLClient>(adres, 47123);
    c->enable_server_certificate_verification(false);
    c->set_connection_timeout(5, 0);
    c->set_read_timeout(10, 0);
    c->set_url_encode(false);
    return c;
}

// A link request from `adres`, revealed so that the main computer shows it: its poll's path
// and pickup secret, or the refusal's body.
struct Verzoek {
    std::string adres, pad, geheim;
    int status = 0;
    SJson antwoord;
};

Verzoek verzoek_sturen(const std::string& adres, const std::string& naam) {
    Verzoek v;
    v.adres = adres;
    const std::string nonce = std::string(16, 'a') + adres, geheim = std::string(24, 'b') + adres;
    const SJson inhoud = {{"naam", naam},
                          {"nonce_hash", vz::hex_kleine_letters(vz::sha256(nonce))},
                          {"ophaal", vz::hex_kleine_letters(vz::sha256(geheim))},
                          {"vorige", nullptr}};
    auto c = client(adres);
    auto r = c->Post("/koppel?taal=nl", httplib::Headers{{"X-Versie", vz::PROGRAMMA_VERSIE}}, inhoud.dump(),
                     "application/json");
    if (!r) return v;
    v.status = r->status;
    v.antwoord = SJson::parse(r->body, nullptr, false);
    if (r->status != 200) return v;
    v.pad = "/koppel/" + v.antwoord["id"].dump();
    v.geheim = geheim;
    auto w = c->Get((v.pad + "?nonce=" + nonce).c_str(),
                    httplib::Headers{{"X-Versie", vz::PROGRAMMA_VERSIE}, {"Authorization", "Bearer " + geheim}});
    if (w) v.antwoord = SJson::parse(w->body, nullptr, false);
    return v;
}

std::string stand(const Verzoek& v) {
    auto w = client(v.adres)->Get(
        v.pad.c_str(), httplib::Headers{{"X-Versie", vz::PROGRAMMA_VERSIE}, {"Authorization", "Bearer " + v.geheim}});
    return w ? SJson::parse(w->body, nullptr, false).value("status", "") : "";
}

bool hoofd_luistert() {
    auto c = client("127.0.0.1");
    c->set_connection_timeout(1, 0);
    auto r = c->Get("/hallo");
    return r && r->status == 200;
}

// Where a screenshot goes: VZ_SCHERMAFDRUK_MAP when set, else the run's own folder.
std::string afdruk(const fs::path& map, const std::string& naam) {
    const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
    return ((m && *m) ? fs::path(m) : map) / naam;
}

// Until the bar shows `n` requests and its row to refuse them all: their texts.
std::string balk_wacht(int n) {
    return KLAAR + "return await wacht(() => document.querySelectorAll('#netBalk [data-verzoek]').length === " +
           std::to_string(n) + R"( && q('#netBalk [data-verzoeken]')
  ? { verzoeken: [...document.querySelectorAll('#netBalk [data-verzoek] .zin')].map(z => z.textContent.replace(/\d{3} \d{3}/, 'CODE')),
      alle: q('#netBalk [data-verzoeken]').textContent }
  : null, 55000);)";
}

}  // namespace

TEST(AlleWeigeren, DeBalkWeigertDeVloedInEenKeerEnHoudtZeBuiten) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_EIGEN_NETWERK();
    for (int n = 1; n <= 5; ++n) ASSERT_TRUE(vz::test::ip("addr add 10.9.4." + std::to_string(n) + "/32 dev lo"));
    vz::toets::Schermmap hoofd;
    auto db = vz::toets::hoofdcomputer_inrichten(hoofd.pad);
    ASSERT_TRUE(db) << db.error();
    const std::vector<std::string> omgeving = {"VELDORIX_DB=" + db->string()};

    // In Dutch: three requests, refused in one go; their addresses are kept out, another is not.
    std::vector<Verzoek> vloed;
    std::vector<std::string> na;
    std::thread aanvrager([&] {
        if (!vz::test::afwachten(hoofd_luistert, 60s)) return;
        for (int n = 1; n <= 3; ++n) vloed.push_back(verzoek_sturen("10.9.4." + std::to_string(n), "Kassa"));
        // Polled as a workstation polls, until the answer.
        (void)vz::test::afwachten([&] { return stand(vloed[0]) == "geweigerd"; }, 80s);
        for (std::size_t i = 1; i < vloed.size(); ++i) na.push_back(stand(vloed[i]));
        na.push_back(verzoek_sturen("10.9.4.1", "Kassa").antwoord.dump());
        na.push_back(SJson(verzoek_sturen("10.9.4.4", "Balie").status).dump());
    });
    auto nl = vz::toets::stappen_draaien(
        hoofd.pad,
        {balk_wacht(3), "@schermafdruk " + afdruk(hoofd.pad, "alle_weigeren_nl.png") + " 1440x500",
         R"(q('#netBalk [data-actie="alleweigeren"]').click();
return await wacht(() => toastTekst().includes('Verzoeken geweigerd') && !q('#netBalk [data-verzoek]') && !q('#netBalk [data-verzoeken]')
  ? toastTekst() : null);)",
         // The next run is in English; the one request of another address is shown.
         R"(await wacht(() => q('#netBalk [data-verzoek]'), 55000);
localStorage.setItem('taal', 'en');
return document.querySelectorAll('#netBalk [data-verzoek]').length;)"},
        omgeving, ZONDER_SLEUTELRING);
    aanvrager.join();
    SCOPED_TRACE(nl.run.fout + nl.run.uit);
    ASSERT_EQ(nl.run.code, 0);
    ASSERT_EQ(nl.waarden.size(), 4u);
    const std::string zin = "Kassa wil als werkplek meewerken. Controlecode CODE — staat op die computer dezelfde code?";
    EXPECT_EQ(nl.waarden[0], (SJson{{"verzoeken", {zin, zin, zin}},
                                    {"alle", "Verwacht je deze verzoeken niet? Weiger ze allemaal: die computers kunnen dan "
                                             "tien minuten geen verzoek meer sturen.Alle weigeren"}}));
    EXPECT_EQ(nl.waarden[2], "Verzoeken geweigerd");
    EXPECT_EQ(nl.waarden[3], 1) << "a single request has no row to refuse all";
    ASSERT_EQ(na.size(), 4u);
    EXPECT_EQ(na[0], "geweigerd");
    EXPECT_EQ(na[1], "geweigerd");
    EXPECT_EQ(SJson::parse(na[2]), (SJson{{"fout", "De hoofdcomputer heeft de koppelverzoeken van deze computer geweigerd. "
                                                   "Probeer het over 600 seconden opnieuw."},
                                          {"wacht", 600}}));
    EXPECT_EQ(na[3], "200");

    // In English: two requests show the row in the page's language.
    ASSERT_TRUE(vz::test::afwachten([&] { return vz::toets::map_vrij(hoofd.pad); }, 60s));
    std::thread tweede([&] {
        if (!vz::test::afwachten(hoofd_luistert, 60s)) return;
        for (int n = 4; n <= 5; ++n) verzoek_sturen("10.9.4." + std::to_string(n), "Front desk");
    });
    auto en = vz::toets::stappen_draaien(
        hoofd.pad, {balk_wacht(2), "@schermafdruk " + afdruk(hoofd.pad, "alle_weigeren_en.png") + " 1440x500"}, omgeving,
        ZONDER_SLEUTELRING);
    tweede.join();
    SCOPED_TRACE(en.run.fout + en.run.uit);
    ASSERT_EQ(en.run.code, 0);
    ASSERT_EQ(en.waarden.size(), 2u);
    const std::string zin_en =
        "Front desk wants to work along as a workstation. Check code CODE — does that computer show the same code?";
    EXPECT_EQ(en.waarden[0], (SJson{{"verzoeken", {zin_en, zin_en}},
                                    {"alle", "Not expecting these requests? Refuse them all: those computers then cannot send "
                                             "a request for ten minutes.Refuse all"}}));
}
