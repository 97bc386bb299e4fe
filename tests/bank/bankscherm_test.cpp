// The bank tab through the real window: filters and their counts, the grid's texts and
// search, the row buttons, the linking dialog, unlinking and ignoring.
#include <gtest/gtest.h>

#include "bankscherm.h"

using vz::Json;
using vz::test::BankScherm;

namespace {

// Five transactions to process (two with an invoice proposal, one with an expense proposal,
// one without, one whose counterparty wrote HTML), one ignored, one from an ignored IBAN.
void transacties(vz::test::TestDb& t) {
    BankScherm::transactie(t, 1, "2024-06-03", 150, "Jansen BV", "NL20INGB0001234567", "Betaling factuur F 2024-001");
    BankScherm::transactie(t, 2, "2024-06-04", 121, "Bakkerij De Korf", "", "Bestelling mei");
    BankScherm::transactie(t, 3, "2024-06-05", -89.95, "Energie Direct", "NL55RABO0300000001", "Termijn stroom juni");
    BankScherm::transactie(t, 4, "2024-06-06", -12.5, "ABN AMRO", "", "Kosten betaalrekening");
    BankScherm::transactie(t, 5, "2024-06-07", 33, "<b>Vet</b>", "", "<img src=x onerror=alert(1)>");
    BankScherm::transactie(t, 6, "2024-06-02", 10, "Oud", "", "al genegeerd");
    BankScherm::transactie(t, 7, "2024-06-01", 500, "Eigen spaarrekening", "NL66SPAR0000000001", "overboeking");
    auto r = t.db.exec("UPDATE banktransacties SET Status = 'genegeerd' WHERE ID = 6;"
                       "INSERT INTO bankibannegeren (Iban, Naam) VALUES ('NL66SPAR0000000001', 'Spaar');");
    EXPECT_TRUE(r) << r.error();
}

}  // namespace

TEST(BankScherm, LijstFiltersEnZoeken) {
    BankScherm s(transacties);
    std::vector<Json> w;
    auto stappen = vz::test::BANK_OPENEN;
    stappen.push_back(R"(
      const filters = [...document.querySelectorAll('#bank [data-filter]')].map(b => b.textContent);
      const actief = document.querySelector('#bank [data-filter].actief').dataset.filter;
      return {filters, actief, rijen: cellen(), voet: [...document.querySelectorAll('#bank tfoot td')].map(td => td.textContent),
              plaatjes: document.querySelectorAll('#bank img, #bank b').length, opgeslagen: localStorage.getItem('bank.filter')};)");
    stappen.push_back("@schermafdruk " + s.afdruk("bank-lijst.png") + " 1440x720");
    stappen.push_back(R"(
      const zoek = bank('#bankZoek');
      zoek.value = 'KORF'; zoek.dispatchEvent(new Event('input'));
      const gevonden = {telling: tekst('.bank-telling'), rijen: cellen().length};
      zoek.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));
      const leeg = {waarde: zoek.value, telling: tekst('.bank-telling'), rijen: cellen().length};
      document.querySelector('#bank [data-filter="genegeerd"]').click();
      const genegeerd = cellen().map(c => c[2]);
      document.dispatchEvent(new KeyboardEvent('keydown', {key: 'f', ctrlKey: true, bubbles: true}));
      return {gevonden, leeg, genegeerd, opgeslagen: localStorage.getItem('bank.filter'), focus: document.activeElement.id};)");
    stappen.push_back(
        "localStorage.setItem('bank.filter', 'alle'); Bank.teVerwerken(); "
        "return {opgeslagen: localStorage.getItem('bank.filter'), actief: document.querySelector('#bank [data-filter].actief').dataset.filter,"
        " rijen: cellen().length};");
    ASSERT_TRUE(s.draaien(stappen, w));
    SCOPED_TRACE(Json(w).dump());

    const Json& lijst = w[2];
    EXPECT_EQ(lijst["filters"], Json::parse(R"(["To process 5","Processed 0","Ignored 2","All 7"])"));
    EXPECT_EQ(lijst["actief"], "open");
    EXPECT_EQ(lijst["opgeslagen"], nullptr) << "the default is not written";
    // Newest first; the HTML of the counterparty shows as text.
    EXPECT_EQ(lijst["rijen"], Json::parse(R"J([
      ["07-06-2024","€ 33,00","<b>Vet</b>","<img src=x onerror=alert(1)>","To process",""],
      ["06-06-2024","€ -12,50","ABN AMRO","Kosten betaalrekening","To process",""],
      ["05-06-2024","€ -89,95","Energie Direct","Termijn stroom juni","Suggestion","Expense: Stroom juni (amount and IBAN of the contact)"],
      ["04-06-2024","€ 121,00","Bakkerij De Korf","Bestelling mei","Suggestion","F2024-002 · Bakkerij De Korf (the only matching outstanding amount)"],
      ["03-06-2024","€ 150,00","Jansen BV","Betaling factuur F 2024-001","Suggestion","F2024-001 · Jansen BV (invoice number in the description)"]])J"));
    EXPECT_EQ(lijst["voet"], Json::parse(R"(["5×","€ 201,55","","","",""])"));
    EXPECT_EQ(lijst["plaatjes"], 0);

    const Json& zoeken = w[4];
    EXPECT_EQ(zoeken["gevonden"], Json::parse(R"({"telling":"1 of 5","rijen":1})"));
    EXPECT_EQ(zoeken["leeg"], Json::parse(R"({"waarde":"","telling":"","rijen":5})"));
    EXPECT_EQ(zoeken["genegeerd"], Json::parse(R"(["Oud","Eigen spaarrekening"])"));
    EXPECT_EQ(zoeken["opgeslagen"], "genegeerd");
    EXPECT_EQ(zoeken["focus"], "bankZoek");
    EXPECT_EQ(w[5], Json::parse(R"({"opgeslagen":"open","actief":"open","rijen":5})"));
}
