// Fetching the Peppol inbox against the stand-in access point: keys, pages, failures of one
// message or one company, the time budget on an injected clock, and confirmation.
#include <gtest/gtest.h>

#include "kern/base64.h"
#include "nep_peppyrus.h"
#include "peppol/inbox_ophalen.h"

namespace vz::test {
namespace {

const std::string BETASLEUTEL = "pk_beta_0123456789abcdefghij";

std::string factuur(const std::string& nummer) {
    return base64_coderen("<Invoice><ID>" + nummer + "</ID></Invoice>");
}

struct Ophalen : PeppolFrame {
    Ophalen() { nep.organisaties[BETASLEUTEL] = {{"name", "Beta"}}; }
    // n messages "m1" … for the key, each a small invoice.
    void berichten(const std::string& sleutel, int n, int vanaf = 1) {
        std::lock_guard l(nep.m);
        for (int i = vanaf; i < vanaf + n; ++i)
            nep.inbox[sleutel].push_back({"m" + std::to_string(i), "0208:1", "2024-05-06T09:30:00Z",
                                          factuur("F" + std::to_string(i))});
    }
    Json ophalen() { return vraag("peppol_ophalen", Json::object(), NL); }
    std::size_t gevraagd(const std::string& begin, const std::string& methode_pad = "") {
        std::size_t n = 0;
        for (const auto& v : nep.gevraagd()) n += v.starts_with(begin) && v.find(methode_pad) != std::string::npos;
        return n;
    }
    std::size_t onbevestigd(const std::string& sleutel) {
        std::lock_guard l(nep.m);
        std::size_t n = 0;
        for (const auto& b : nep.inbox[sleutel]) n += !b.bevestigd;
        return n;
    }
    std::string rijen() { return f.waarde("SELECT COUNT(*) || '/' || IFNULL(SUM(IsConfirmed), 0) FROM peppolinbox"); }
};

TEST(PeppolOphalen, ZonderSleutel) {
    Ophalen p;
    EXPECT_EQ(p.ophalen(), (Json{{"ingesteld", false}, {"nieuw", 0}, {"mislukt", 0}, {"meldingen", Json::array()}}));
    EXPECT_TRUE(p.nep.gevraagd().empty());
}

TEST(PeppolOphalen, TweeBedrijvenMetEenSleutelVragenEenLijst) {
    Ophalen p;
    p.oude_sleutel(1, PEPPOLSLEUTEL);
    p.oude_sleutel(2, PEPPOLSLEUTEL);
    p.berichten(PEPPOLSLEUTEL, 2);
    EXPECT_EQ(p.ophalen(), (Json{{"ingesteld", true}, {"nieuw", 2}, {"mislukt", 0}, {"meldingen", Json::array()},
                                 {"meer", false}}));
    // One page with the two, then the empty list that ends the company.
    EXPECT_EQ(p.gevraagd("/v1/message/list?folder=INBOX&confirmed=false&perPage=100"), 2u);
    EXPECT_EQ(p.rijen(), "2/2");
    EXPECT_EQ(p.f.waarde("SELECT GROUP_CONCAT(CompanyID) FROM peppolinbox"), "1,1");
    // One "peppolinbox" notice (new) per new row.
    EXPECT_EQ(p.f.meldingen().size(), 2u);
    EXPECT_EQ(p.onbevestigd(PEPPOLSLEUTEL), 0u);
}

TEST(PeppolOphalen, GeweigerdeSleutelLaatDeAnderenDoor) {
    Ophalen p;
    p.oude_sleutel(1, "pk_onbekend_0123456789abcdefg");
    p.oude_sleutel(2, BETASLEUTEL);
    p.berichten(BETASLEUTEL, 1);
    const Json a = p.ophalen();
    EXPECT_EQ(a["meldingen"],
              Json::array({"PEPPOL weigert de PEPPOL-sleutel van Acme. Kijk die na bij Instellingen → PEPPOL."}));
    EXPECT_EQ(a["nieuw"], 1);
    EXPECT_EQ(p.f.waarde("SELECT CompanyID FROM peppolinbox"), "2");
}

TEST(PeppolOphalen, MislukteBerichten) {
    Ophalen p;
    p.oude_sleutel(1, PEPPOLSLEUTEL);
    p.berichten(PEPPOLSLEUTEL, 4);
    {
        std::lock_guard l(p.nep.m);
        p.nep.download_404.insert("m1");
        p.nep.inbox[PEPPOLSLEUTEL][1].inhoud = "%%%%";  // refused by the store
        p.nep.inbox[PEPPOLSLEUTEL][2].inhoud = "";      // no content
    }
    const Json a = p.ophalen();
    EXPECT_EQ(a["nieuw"], 1);
    EXPECT_EQ(a["mislukt"], 3);
    EXPECT_EQ(a["meldingen"], Json::array({"De e-factuur m2 kon niet gelezen worden (Ongeldige base64-tekst.)."}));
    EXPECT_EQ(p.onbevestigd(PEPPOLSLEUTEL), 3u);  // none of the three is confirmed
    EXPECT_EQ(p.rijen(), "1/1");
}

TEST(PeppolOphalen, EerderOpgeslagenWordtAlleenBevestigd) {
    Ophalen p;
    p.oude_sleutel(1, PEPPOLSLEUTEL);
    p.berichten(PEPPOLSLEUTEL, 1);
    {
        std::lock_guard l(p.nep.m);
        p.nep.bevestiging_faalt.insert("m1");
    }
    // A failed confirmation leaves the stored message unconfirmed on both sides.
    EXPECT_EQ(p.ophalen()["nieuw"], 1);
    EXPECT_EQ(p.rijen(), "1/0");
    EXPECT_EQ(p.onbevestigd(PEPPOLSLEUTEL), 1u);
    {
        std::lock_guard l(p.nep.m);
        p.nep.bevestiging_faalt.clear();
    }
    p.nep.vergeten();
    const Json a = p.ophalen();
    EXPECT_EQ(a["nieuw"], 0);
    EXPECT_EQ(a["mislukt"], 0);
    EXPECT_EQ(p.gevraagd("/v1/message/m1"), 1u);  // the confirmation only, no download
    EXPECT_EQ(p.rijen(), "1/1");
    EXPECT_EQ(p.onbevestigd(PEPPOLSLEUTEL), 0u);
}

TEST(PeppolOphalen, DrieBladzijden) {
    Ophalen p;
    p.oude_sleutel(1, PEPPOLSLEUTEL);
    p.berichten(PEPPOLSLEUTEL, 250);
    const Json a = p.ophalen();
    EXPECT_EQ(a["nieuw"], 250);
    EXPECT_EQ(a["meer"], false);
    EXPECT_EQ(p.gevraagd("/v1/message/list"), 4u);  // 100, 100, 50, then none
    EXPECT_EQ(p.rijen(), "250/250");
}

// The budget runs on a clock that moves 125 ms per look: the 121st message is past 15 s.
TEST(PeppolOphalen, BudgetOpEenGeinjecteerdeKlok) {
    Ophalen p;
    p.oude_sleutel(1, PEPPOLSLEUTEL);
    p.oude_sleutel(2, BETASLEUTEL);
    p.berichten(PEPPOLSLEUTEL, 250);
    p.berichten(BETASLEUTEL, 1, 1000);
    auto nu = std::chrono::steady_clock::time_point{};
    const PeppolKlok klok = [&] { return nu += std::chrono::milliseconds(125); };
    auto a = peppol_ophalen(*p.f.staat, p.omgeving.bos, klok);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->antwoord["nieuw"], 120);
    EXPECT_EQ(a->antwoord["meer"], true);
    EXPECT_EQ(a->nieuw.size(), 120u);
    EXPECT_EQ(p.onbevestigd(BETASLEUTEL), 1u);  // no further company either
    nu = {};
    a = peppol_ophalen(*p.f.staat, p.omgeving.bos, klok);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->antwoord["nieuw"], 120);
    nu = {};
    a = peppol_ophalen(*p.f.staat, p.omgeving.bos, klok);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->antwoord["nieuw"], 11);
    EXPECT_EQ(a->antwoord["meer"], false);
    EXPECT_EQ(p.rijen(), "251/251");
}

// One hundred messages at the head of the list that can never be stored fill every page:
// the list has no page parameter, so a newer message behind them is never reached.
TEST(PeppolOphalen, HonderdOnopslaanbareBerichtenHoudenNieuwereTegen) {
    Ophalen p;
    p.oude_sleutel(1, PEPPOLSLEUTEL);
    p.berichten(PEPPOLSLEUTEL, 101);
    {
        std::lock_guard l(p.nep.m);
        for (int i = 0; i < 100; ++i) p.nep.inbox[PEPPOLSLEUTEL][i].inhoud = "%%%%";
    }
    for (int ronde = 0; ronde < 2; ++ronde) {
        const Json a = p.ophalen();
        EXPECT_EQ(a["nieuw"], 0);
        EXPECT_EQ(a["mislukt"], 100);
        EXPECT_EQ(a["meer"], false);
    }
    EXPECT_EQ(p.rijen(), "0/0");
    EXPECT_EQ(p.onbevestigd(PEPPOLSLEUTEL), 101u);
}

}  // namespace
}  // namespace vz::test
