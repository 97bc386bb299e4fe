// The CAMT upload of the bank tab through the real window: the file choice in the program's own
// open dialog, the checks before anything is sent, the busy chip, the message with its counts,
// and dropped files.
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "bankscherm.h"
#include "camthulp.h"
#include "kiesdialoog.h"

using vz::Json;
using vz::test::BankScherm;

TEST(BankSchermCamt, KiezenSlepenEnMeldingen) {
    BankScherm s([](vz::test::TestDb& t) {
        BankScherm::transactie(t, 1, "2024-06-03", 150, "Jansen BV", "NL20INGB0001234567", "Betaling factuur F2024-001");
    });
    // A booked entry whose description is HTML, and one not booked yet.
    const std::string eigen = vzt::camt053(
        vzt::ntry("33.00", "<NtryRef>REF-HTML-1</NtryRef><NtryDtls><TxDtls><RmtInf><Ustrd>&lt;img src=x onerror=alert(1)&gt;"
                           "</Ustrd></RmtInf></TxDtls></NtryDtls>") +
        "<Ntry><Amt Ccy=\"EUR\">4</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts><Cd>PDNG</Cd></Sts><BookgDt><Dt>2024-03-01</Dt></BookgDt>"
        "<NtryRef>REF-PDNG-1</NtryRef></Ntry>");
    const auto map = s.map;
    std::ofstream(map / "eigen.XML") << eigen;
    std::ofstream(map / "minimal.xml") << vzt::fixture("camt053.v2.minimal.xml");
    std::ofstream(map / "leesmij.txt") << "geen afschrift";
    {
        std::ofstream groot(map / "groot.zip");
        groot.seekp(30 * 1024 * 1024);  // one byte over the limit, without writing 30 MB
        groot.put('x');
    }
    // The files come from the program's own open dialog, one choice a click; the last is cancelled.
    const auto bin = vz::toets::kiesdialoog(map, {(map / "leesmij.txt").string(), (map / "minimal.xml").string() + "\n" + (map / "groot.zip").string(),
                                                  (map / "minimal.xml").string() + "\n" + (map / "eigen.XML").string(), "-"});
    const std::vector<std::string> omgeving = {"DISPLAY=:99", "PATH=" + bin.string() + ":" + std::getenv("PATH")};
    std::vector<Json> w;
    auto stappen = vz::test::BANK_OPENEN;
    stappen.push_back("document.querySelector('#bank [data-filter=\"verwerkt\"]').click(); return cellen().length;");
    stappen.push_back("bank('#bankCamt').click(); return 1;");
    stappen.push_back("await wacht(() => meldingen.length === 1); return meldingen;");
    stappen.push_back("bank('#bankCamt').click(); return 1;");
    stappen.push_back("await wacht(() => meldingen.length === 2); await wachtTotRustig(); return {meldingen, alle: tekst('[data-filter=\"alle\"]')};");
    // Chosen files: both in one call; the filter goes from "Processed" to "To process".
    stappen.push_back("bank('#bankCamt').click(); return 1;");
    stappen.push_back(R"(
      await wacht(() => meldingen.length === 3 && tekst('[data-filter="alle"]') === 'All 3');
      const tr = [...document.querySelectorAll('#bank tbody tr')].find(tr => tr.children[3].textContent.startsWith('<img'));
      return {melding: meldingen[2], filter: localStorage.getItem('bank.filter'), oms: tr && tr.children[3].textContent,
              plaatjes: document.querySelectorAll('#bank img').length, chip: tekst('.bank-chip')};)");
    // Dropped on the tab: the same files again, the chip busy while they are read and sent.
    stappen.push_back(R"(
      const dt = new DataTransfer();
      for (const [naam, inhoud] of [['eigen.XML', )" + Json(eigen).dump() + R"(], ['notities.txt', 'x']]) dt.items.add(new File([inhoud], naam));
      const over = new DragEvent('dragover', {dataTransfer: dt, bubbles: true, cancelable: true});
      bank('.bank-grid').dispatchEvent(over);
      bank('.bank-grid').dispatchEvent(new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true}));
      const tijdens = {chip: tekst('.bank-chip'), camt: bank('#bankCamt').disabled, geweigerd: over.defaultPrevented};
      // The report comes before the list is read again; the chip is free once that is done.
      await wacht(() => meldingen.length === 4 && !bank('#bankCamt').disabled);
      return {tijdens, melding: meldingen[3], chip: tekst('.bank-chip'), camt: bank('#bankCamt').disabled};)");
    // A cancelled choice sends nothing and says nothing.
    stappen.push_back("bank('#bankCamt').click(); await wachtTotRustig(); return {meldingen: meldingen.length, chip: tekst('.bank-chip')};");
    ASSERT_TRUE(s.draaien(stappen, w, omgeving));
    SCOPED_TRACE(Json(w).dump());

    EXPECT_EQ(w[3], Json::parse(R"([["Choose a CAMT file from the bank (.xml or .zip).",4000]])"));
    EXPECT_EQ(w[5]["meldingen"][1], Json::parse(R"J(["The file is too large (max. 30 MB).",5000])J"));
    EXPECT_EQ(w[5]["alle"], "All 1") << "nothing was sent";
    EXPECT_EQ(w[7], Json::parse(R"J({"melding":["2 new transactions imported (1 not yet booked or incomplete)",5000],
      "filter":"open","oms":"<img src=x onerror=alert(1)>","plaatjes":0,"chip":"Ponto not linked"})J"));
    EXPECT_EQ(w[8]["tijdens"], Json::parse(R"({"chip":"Importing CAMT file…","camt":true,"geweigerd":true})"));
    EXPECT_EQ(w[8]["melding"], Json::parse(R"J(["No new transactions (1 already imported, 1 not yet booked or incomplete)",5000])J"));
    EXPECT_EQ(w[8]["chip"], "Ponto not linked");
    EXPECT_EQ(w[8]["camt"], false);
    EXPECT_EQ(w[9], Json::parse(R"({"meldingen":4,"chip":"Ponto not linked"})"));
    // Four dialogs, each for several statements, with the bank's file types first; the same
    // file chosen again is read again.
    const auto dialogen = vz::toets::kiesdialoog_aanroepen(map);
    ASSERT_EQ(dialogen.size(), 4u);
    for (const auto& d : dialogen) {
        EXPECT_NE(std::find(d.begin(), d.end(), "--title=Choose CAMT files"), d.end());
        EXPECT_NE(std::find(d.begin(), d.end(), "--multiple"), d.end());
        EXPECT_NE(std::find(d.begin(), d.end(), "--file-filter=CAMT files | *.xml *.zip"), d.end());
        EXPECT_NE(std::find(d.begin(), d.end(), "--file-filter=All files | *"), d.end());
    }
}
