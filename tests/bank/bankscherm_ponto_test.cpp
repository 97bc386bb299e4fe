// The Ponto panel of the bank tab through the real window, against the fake Ponto proxy:
// linking (the test plays the browser), the fetch from the list's dates, unlinking, and a
// sign-in cancelled from the panel.
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "bankscherm.h"
#include "hulp.h"
#include "ponto_nep.h"

using vz::Json;
using vz::test::BankScherm;
using vz::test::CONNECT;

// The window's script waits for a sign-in that the test itself completes, so the two run side by
// side: the script on a second thread, the browser's part on this one. Answers are checked by step
// number: 0 is the opening of the tab, 1 the first script, 2 the screenshot, 3 the second script.
TEST(BankSchermPonto, KoppelenOphalenOntkoppelenAnnuleren) {
    vz::test::PontoOmgeving o;
    // The booking of 7 June is the newest, so its date stands in the fetch address below; a change
    // of date here needs the same change there.
    BankScherm s([](vz::test::TestDb& t) {
        BankScherm::transactie(t, 1, "2024-06-03", 150, "Jansen BV", "NL20INGB0001234567", "Betaling factuur F2024-001");
        BankScherm::transactie(t, 5, "2024-06-07", 33, "Klant", "", "van een afschrift");
    });
    const std::string id = "0b9d5b6c-1111-4a2b-9c3d-aaaaaaaaaaaa";
    o.nep.pagina(std::string(CONNECT) + "/accounts",
                 Json{{"data", Json::array({{{"id", id}, {"attributes", {{"reference", "NL02 ABNA 0123 4567 89"}}}}})}});
    // Fetched from the newest day of the statement; the second booking is the statement's.
    o.nep.pagina(std::string(CONNECT) + "/accounts/" + id +
                     "/transactions?page[limit]=100&filter[executionDate][gte]=2024-06-07",
                 Json{{"data", Json::array({{{"id", "t1"},
                                             {"attributes",
                                              {{"executionDate", "2024-06-08"}, {"amount", 45.0}, {"currency", "EUR"},
                                               {"counterpartName", "<i>Nieuw</i>"}, {"remittanceInformation", "Order 17"}}}},
                                            {{"id", "t2"},
                                             {"attributes", {{"executionDate", "2024-06-07"}, {"amount", 33.0}}}}})}});
    std::vector<Json> w;
    auto stappen = vz::test::BANK_OPENEN;
    // The fetch button is not clicked here: the second message comes from a fetch that follows the
    // linking by itself.
    stappen.push_back(R"(
      const voor = {chip: tekst('.bank-chip'), koppel: tekst('#bankPontoKoppel'), ophalen: bank('#bankPontoOphalen').disabled,
                    annuleer: bank('#bankPontoAnnuleer').hidden};
      bank('#bankPontoKoppel').click();
      await wacht(() => tekst('.bank-chip') === 'Sign in to Ponto in the browser…');
      const tijdens = {annuleer: bank('#bankPontoAnnuleer').hidden, koppel: bank('#bankPontoKoppel').disabled,
                       ophalen: bank('#bankPontoOphalen').disabled};
      await wacht(() => meldingen.length === 2 && tekst('.bank-chip').startsWith('Ponto linked'), 30000);
      return {voor, tijdens, meldingen, chip: tekst('.bank-chip'), titel: bank('.bank-chip').title,
              koppel: tekst('#bankPontoKoppel'), rijen: cellen().map(c => c[2])};)");
    stappen.push_back("@schermafdruk " + s.afdruk("bank-ponto.png") + " 1440x500");
    // The messages run on from the first script: linking and fetching made two, unlinking adds
    // none, so the cancelled sign-in brings the third, at index 2.
    stappen.push_back(R"(
      bank('#bankPontoKoppel').click(); await wacht(vraag); const v = vraag();
      document.querySelector('.bevestig .ja').click();
      await wacht(() => tekst('.bank-chip') === 'Ponto not linked');
      bank('#bankPontoKoppel').click();
      await wacht(() => tekst('.bank-chip') === 'Sign in to Ponto in the browser…');
      bank('#bankPontoAnnuleer').click();
      await wacht(() => meldingen.length === 3 && tekst('.bank-chip') === 'Ponto not linked');
      return {vraag: v, melding: meldingen[2], koppel: tekst('#bankPontoKoppel')};)");
    // If the test stops early, the future's destructor waits for the script. The future is
    // declared after the window and the steps, so it goes first and the captured references stay
    // valid until then.
    auto klaar = std::async(std::launch::async, [&] {
        std::vector<Json> waarden;
        auto r = s.draaien(stappen, waarden);
        // The message and the values travel as one text; the parse below takes what follows the
        // first newline.
        return std::make_pair(static_cast<bool>(r), std::string(r.message()) + "\n" + Json(waarden).dump());
    });
    // The browser: back with the state of the first sign-in address and a code.
    std::string state;
    for (int i = 0; i < 6 && state.empty(); ++i) state = o.state();
    ASSERT_FALSE(state.empty());
    auto terug = o.terug("/?state=" + state + "&code=code-1");
    ASSERT_TRUE(terug);
    auto [gelukt, uit] = klaar.get();
    ASSERT_TRUE(gelukt) << uit;
    w = Json::parse(uit.substr(uit.find('\n') + 1)).get<std::vector<Json>>();
    SCOPED_TRACE(Json(w).dump());

    // The flags differ in meaning: ophalen tells that the button is disabled, annuleer that it is
    // hidden.
    EXPECT_EQ(w[1]["voor"], Json::parse(R"({"chip":"Ponto not linked","koppel":"Link with Ponto","ophalen":true,"annuleer":true})"));
    EXPECT_EQ(w[1]["tijdens"], Json::parse(R"({"annuleer":false,"koppel":true,"ophalen":true})"));
    // The delimiter J is needed: the text holds a closing parenthesis followed by a quote, which
    // would end a plain raw string.
    EXPECT_EQ(w[1]["meldingen"], Json::parse(R"J([["Ponto is linked",5000],
      ["1 new transactions fetched (1 were already in via a CAMT file or from the imported data)",5000]])J"));
    EXPECT_EQ(w[1]["chip"], "Ponto linked · up to 08-06-2024");
    EXPECT_EQ(w[1]["titel"], "The link is stored on this computer");
    EXPECT_EQ(w[1]["koppel"], "Unlink");
    // Three rows and not four: t2 was not stored beside the Klant row.
    EXPECT_EQ(w[1]["rijen"], Json::parse(R"(["<i>Nieuw</i>","Klant","Jansen BV"])"));
    EXPECT_EQ(w[3]["vraag"], "Remove the Ponto link on this computer? Fetched transactions stay. To revoke access at the "
                             "bank, use Ponto itself.");
    EXPECT_EQ(w[3]["melding"], Json::parse(R"(["Linking cancelled.",7000])"));
    EXPECT_EQ(w[3]["koppel"], "Link with Ponto");
    auto get = o.nep.verzoeken("get");
    EXPECT_FALSE(get.empty());
}
