// The due date in the document editor through the real window, with real keys: a date typed
// on a new invoice moves the due date by the customer's payment term, and a due date typed by
// hand stays where it was put, when the date changes again, after the save and when the
// invoice is edited again; a stored invoice whose due date lies the term after its date
// follows its date.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "nieuwedbscherm.h"

using vz::toets::SJson;

namespace {

const std::string BEGIN = R"(
await wacht(() => window.vzKlaar);
const klik = s => q(s).click();
const veld = k => q('#factDlg .fd-velden [data-k=' + k + ']');
// A field given the focus with its whole text chosen, so that the keys typed next replace it.
const kiesVeld = k => { const v = veld(k); v.focus(); v.select(); return document.activeElement === v; };
// What the fields show and what the editor will save.
const datums = () => ({ datum: veld('datum').value, verval: veld('vervaldatum').value,
  getoond: [_invoerWaarde.get.call(veld('datum')), _invoerWaarde.get.call(veld('vervaldatum'))],
  kop: [Factuur._staat.ed.kop.datum, Factuur._staat.ed.kop.vervaldatum] });
)";

class VervaldatumScherm : public vz::toets::NieuweDbScherm {
protected:
    VervaldatumScherm() : NieuweDbScherm(BEGIN) {}
};

}  // namespace

TEST_F(VervaldatumScherm, DeVervaldatumVolgtDeDatumTotHijMetDeHandIsGezet) {
    VZ_PROGRAMMA_VEREIST("chromium");
    std::vector<std::string> stappen{R"(
const k = (await api('klant_save', { klant: { VolledigeNaam: 'Karin Bos', IsBedrijf: 0, BetalingsTermijn: 14 } })).klantId;
toonTab('klanten');
await reloadKlanten(k);
klantGrid.setFocus(k, true);
await wacht(() => q('#klanten .fa-nieuw-factuur') && tekst('#klanten .fa-kop').includes('Karin Bos'));
klik('#klanten .fa-nieuw-factuur');
await wacht(() => veld('datum') && q('#factDlg [data-n=prijs]'));
await wachtTotRustig();
return Object.assign(datums(), { gekozen: kiesVeld('datum') });)"};
    const auto typ = [&](const std::string& tekst) {
        for (auto& s : vz::toets::typ_stappen(tekst)) stappen.push_back(std::move(s));
        for (auto& s : vz::toets::toets_stappen("Tab", 9)) stappen.push_back(std::move(s));
    };
    typ("31-12-2026");
    const std::size_t verschoven = stappen.size();
    stappen.push_back(R"(
await wacht(() => veld('vervaldatum').value === '2027-01-14');
return Object.assign(datums(), { focus: document.activeElement === veld('vervaldatum') });)");
    stappen.push_back("@schermafdruk " + afdruk("vervaldatum-volgt.png") + " 1440x900");
    stappen.push_back("return kiesVeld('vervaldatum');");
    typ("20-01-2027");
    stappen.push_back("return kiesVeld('datum');");
    typ("15-12-2026");
    const std::size_t gezet = stappen.size();
    stappen.push_back(R"(
await wacht(() => veld('datum').value === '2026-12-15');
await wachtTotRustig();
const uit = datums();
typ('#factDlg [data-n=prijs]', '100');
await wachtTotRustig();
klik('#factDlg [data-a=opslaan]');
await wacht(() => /gemaakt/.test(toastTekst()) && q('#factDlg [data-a=bewerk]'));
const d = await api('factuur', { cardsHandle: Factuur._staat.handle });
uit.opgeslagen = [d.kop.CardDatum, d.kop.VervalDatum];
return uit;)");
    stappen.push_back("@schermafdruk " + afdruk("vervaldatum-opgeslagen.png") + " 1440x900");
    // Opened again for editing: its due date was set by hand, so it stays.
    stappen.push_back(R"(
klik('#factDlg [data-a=bewerk]');
await wacht(() => veld('datum'));
await wachtTotRustig();
return kiesVeld('datum');)");
    typ("01-12-2026");
    const std::size_t weer = stappen.size();
    stappen.push_back(R"(
await wacht(() => veld('datum').value === '2026-12-01');
await wachtTotRustig();
const uit = datums();
klik('#factDlg [data-a=opslaan]');
await wacht(() => /Opgeslagen/.test(toastTekst()) && q('#factDlg [data-a=bewerk]'));
const k = Factuur._staat.data.kop.KlantID;
Factuur.sluit();
// A stored invoice whose due date lies the customer's term after its date follows it.
const n = await api('factuur_nieuw', { klantId: k });
const d = await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
await api('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: d.versie, kop: { datum: '2026-03-02', vervaldatum: '2026-03-16' },
  regels: [{ herrekenen: true, omschrijving: 'Werk', hoeveelheid: 1, prijs: 10, pct: 21 }] });
await Factuur.open(n.cardsHandle);
await wacht(() => q('#factDlg [data-a=bewerk]'));
klik('#factDlg [data-a=bewerk]');
await wacht(() => veld('datum'));
await wachtTotRustig();
uit.gekozen = kiesVeld('datum');
return uit;)");
    typ("10-03-2026");
    const std::size_t volgt = stappen.size();
    stappen.push_back(R"(
await wacht(() => veld('vervaldatum').value === '2026-03-24');
return datums();)");

    auto r = draai(stappen);
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), stappen.size()) << r.run.uit;
    const SJson& begin = r.waarden[0];
    EXPECT_EQ(begin["gekozen"], true);
    EXPECT_EQ(begin["kop"][0], begin["datum"]) << begin;
    const SJson& na = r.waarden[verschoven];
    EXPECT_EQ(na["getoond"], (SJson{"31-12-2026", "14-01-2027"})) << na;
    EXPECT_EQ(na["kop"], (SJson{"2026-12-31", "2027-01-14"})) << "the due date the save sends moved too";
    EXPECT_EQ(na["focus"], true) << "Tab went on to the due date";
    const SJson& eind = r.waarden[gezet];
    EXPECT_EQ(eind["getoond"], (SJson{"15-12-2026", "20-01-2027"})) << "a due date typed by hand stays";
    EXPECT_EQ(eind["opgeslagen"], (SJson{"2026-12-15", "2027-01-20"}));
    EXPECT_EQ(r.waarden[weer]["getoond"], (SJson{"01-12-2026", "20-01-2027"})) << "stored, set by hand: it stays";
    EXPECT_EQ(r.waarden[weer]["gekozen"], true);
    EXPECT_EQ(r.waarden[volgt]["kop"], (SJson{"2026-03-10", "2026-03-24"})) << "stored at the term: it follows";
}
