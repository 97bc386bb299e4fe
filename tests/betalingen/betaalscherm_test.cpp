// The payments dialog, the toolbar's "Paid", the Mollie settings, the invoice's payment-link
// block, the quiet link before a preview and the half-hourly refresh, through the real window
// in English. Every toast and every request of the page is recorded; the stand-in for Mollie
// answers the links; a recording xdg-open shows what link_openen handed to the desktop.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "nepmollie.h"
#include "schermstappen.h"
#include "testdb.h"

namespace fs = std::filesystem;
using vz::toets::SJson;

namespace {

// Amounts come with a no-break space after the euro sign; the expectations use a plain one.
SJson gewoon(const SJson& j) {
    // Working on the dumped text reaches strings at any depth in one pass. The no-break space is
    // two bytes in UTF-8, hence the length of 2, and the loop ends because the replacement holds
    // no such pair.
    std::string s = j.dump();
    for (std::size_t i; (i = s.find("\xC2\xA0")) != std::string::npos;) s.replace(i, 2, " ");
    return SJson::parse(s);
}

// This text goes in front of each script step, because constants of one step are gone in the next
// while window keeps its contents. The guard wraps toast and api once per page; wrapping again
// would empty the lists and record everything twice. Arguments are copied through JSON, so a later
// change by the page does not alter the record. Note that melding() searches all toasts since the
// recorder was placed, including those of earlier steps.
const std::string OPNAME = R"(
await wacht(() => window.vzKlaar);
if (!window.meldingen) {
  window.meldingen = []; window.vraag = [];
  const o = window.toast; window.toast = (s, ms) => { window.meldingen.push([String(s), ms ?? null]); if (window.opMelding) window.opMelding(String(s)); return o(s, ms); };
  const echt = window.api; window.api = (cmd, args) => { window.vraag.push([cmd, JSON.parse(JSON.stringify(args ?? {}))]); return echt(cmd, args); };
}
const klik = s => q(s).click();
const mollieKnop = woord => [...document.querySelectorAll('#factDlg .fd-mollie button')].find(b => b.textContent === woord);
const melding = async begin => {
  try { await wacht(() => meldingen.some(m => m[0].startsWith(begin))); } catch (e) { throw new Error('no toast "' + begin + '" among ' + JSON.stringify(meldingen)); }
  return meldingen.find(m => m[0].startsWith(begin));
};
const vraagTekst = async () => { await wacht(() => q('.bevestig-tekst')); return tekst('.bevestig-tekst'); };
const antwoord = async ja => { klik('.bevestig-wrap ' + (ja ? '.ja' : '.nee')); await wacht(() => !q('.bevestig-wrap')); };
const enter = el => q(el).dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
// Today (as the screen writes it, and as the requests carry it) and a shown moment, as fixed words.
const n2 = v => String(v).padStart(2, '0');
const nu = new Date(), dag = n2(nu.getDate()) + '-' + n2(nu.getMonth() + 1) + '-' + nu.getFullYear(), iso = nu.getFullYear() + '-' + n2(nu.getMonth() + 1) + '-' + n2(nu.getDate());
const vast = s => String(s).replace(dag, 'DAG').replace(/\d\d-\d\d-\d{4} \d\d:\d\d/, 'MOMENT');
const metDag = a => Object.assign({}, a, a.datum === iso ? { datum: 'VANDAAG' } : {});
)";

const std::vector<std::string_view> WEG{"DBUS_SESSION_BUS_ADDRESS", "http_proxy", "https_proxy", "HTTPS_PROXY",
                                        "all_proxy", "ALL_PROXY"};

class BetaalScherm : public ::testing::Test {
protected:
    vz::toets::Schermmap tmp;
    vz::test::NepMollie nep;
    fs::path db() const { return tmp.pad / "veldorix.sqlite"; }

    // Company 1, customer 3 (a name with markup) and what `vooraf` adds, in a copy of a new
    // database; a recording xdg-open first on PATH.
    template <class F>
    void maken(F&& vooraf) {
        // The helper database lives only as long as this call; the program works on the copy.
        vz::test::TestDb t;
        t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}});
        t.rij("klanten", {{"KlantID", 3}, {"Bedrijfsnaam", "Klant <b>BV</b>"}});
        vooraf(t);
        { vz::Db dicht = std::move(t.db); }
        // The block above moved the connection out and closed it. SQLite can keep changes outside
        // the main file while a connection is open, so copying earlier could miss rows.
        fs::copy_file(t.pad, db());
        fs::create_directories(tmp.pad / "bin");
        // The script appends each argument on a line of its own, so one opened link leaves exactly
        // that link and a newline. The stream is a temporary and is closed at the end of the
        // statement, before the permissions are set.
        std::ofstream(tmp.pad / "bin" / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (tmp.pad / "xdg.log").string()
                                                    << "'\n";
        // Without the execute permission a search along PATH would pass over this file and find
        // the real xdg-open, if there is one.
        fs::permissions(tmp.pad / "bin" / "xdg-open", fs::perms::owner_all);
    }
    // One handle serves as CardsHandle, MasterID and CardID, so it must be unique within a test.
    // The tests use soort 0 for an invoice, 1 for a quote and 2 for a credit note. The customer is
    // number 3, whose name has markup in it.
    static void document(vz::test::TestDb& t, int h, double totaal, const std::string& nr, int soort = 0) {
        t.rij("cards", {{"CardsHandle", h}, {"MasterID", h}, {"KlantID", 3}, {"CompanyID", 1}, {"CardType", soort},
                        {"CardStatus", 0}, {"CardID", h}, {"FullCardID", nr}, {"CardDatum", "2024-05-01"},
                        {"TotaalBedragInclBTW", totaal}, {"LanguageID", 2}});
    }
    // The folder with the recording xdg-open comes first and the existing PATH stays behind it, so
    // other programs are still found.
    std::vector<std::string> omgeving(const std::string& mollie) const {
        return {"VELDORIX_DB=" + db().string(), "VELDORIX_MOLLIE_API=" + mollie,
                "PATH=" + (tmp.pad / "bin").string() + ":" + std::getenv("PATH")};
    }
    // The steps in English; the first start (which only chooses the language) reaches no Mollie.
    vz::toets::Stappenrun draai(std::vector<std::string> stappen) {
        // The language is kept in localStorage, so it has to be stored by one start before the
        // next one can come up in English. Both starts therefore use the same folder.
        auto taal = vz::toets::schermtest_draaien(tmp.pad, {"localStorage.setItem('taal', 'en'); return true;"},
                                                  omgeving("http://127.0.0.1:9/v2"), WEG);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function must return its run.
        EXPECT_EQ(taal.code, 0) << taal.fout;
        // Steps that start with @ are orders to the step runner, such as a screenshot or the
        // clock. Script put in front of them would hide the @, so they stay as they are.
        for (auto& s : stappen)
            if (!s.starts_with("@")) s = OPNAME + s;
        return vz::toets::stappen_draaien(tmp.pad, stappen, omgeving(nep.basis()), WEG);
    }
    std::string afdruk(const std::string& naam) const {
        // An unset and an empty variable are treated alike: the screenshot then goes into the
        // temporary folder of the test.
        const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
        return (((m && *m) ? fs::path(m) : tmp.pad) / naam).string();
    }
};

}  // namespace

TEST_F(BetaalScherm, DialoogRegistreertVerwijdertEnBetaaldKnop) {
    VZ_PROGRAMMA_VEREIST("chromium");
    maken([](vz::test::TestDb& t) {
        document(t, 1, 121.0, "F-1");
        document(t, 2, 300.0, "F-2");
        document(t, 9, 100.0, "C-1", 2);
        document(t, 4, 50.0, "Q-4", 1);
        // CreditCardsHandle makes this row a deduction of credit note C-1 instead of a payment.
        // With the Pin payment below, F-2 has 300 - 100 - 50 = 150 outstanding, the amount the
        // last step asks about.
        t.rij("cardpayments", {{"CardsHandle", 2}, {"BedragVoldaan", 100.0}, {"DatumVoldaan", "2024-05-10"}, {"CreditCardsHandle", 9}});
        t.rij("cardpayments", {{"CardsHandle", 2}, {"BedragVoldaan", 50.0}, {"BedragVoldaanVia", "Pin"}, {"DatumVoldaan", "2024-05-12"}});
        // No default method yet: the first "Paid" asks without " via ...".
        ASSERT_TRUE(t.db.exec("UPDATE betaalwijzen SET IsStandaard = 0"));
    });
    // The steps share one page and one database, so their order counts. F-1 goes from 121 to 100
    // after the part payment of 21, back to 121 when that is removed, and is then paid in full.
    // The method Bank used there returns as the default in the last step.
    auto r = draai({
        // Typed amounts, one table per language.
        R"(
const gevallen = [['nl', '1.234,56'], ['nl', '€ 1.234,56'], ['nl', '1.234'], ['nl', '12,5'], ['nl', '1,234'], ['nl', 'abc'], ['nl', ''],
  ['en', '1,234.56'], ['en', '1,234'], ['en', '1.234'], ['en', '€1,234.50'], ['en', '1,2,3'], ['en', '-5']];
return gevallen.map(([taal, s]) => Betalingen.leesBedrag(s, taal));)",
        // The toolbar's "Paid" without a default method (cancelled), then the dialog.
        R"(
Factuur.open({ CardsHandle: 1, FullCardID: 'F-1' });
await wacht(() => q('#factDlg [data-a=betaald]'));
const uit = { betaaldAan: !q('#factDlg [data-a=betaald]').disabled };
klik('#factDlg [data-a=betaald]');
uit.vraag = await vraagTekst();
await antwoord(false);
klik('#factDlg [data-a=betalingen]');
await wacht(() => q('.betdlg[open] [data-v=bedrag]'));
uit.kop = tekst('.betdlg .bet-kop');
uit.totalen = [...document.querySelectorAll('.betdlg .bet-totalen div')].map(d => d.textContent);
uit.leeg = tekst('.betdlg .bet-leeg');
uit.voorstel = q('.betdlg [data-v=bedrag]').value;
uit.regels = [];
for (const s of ['', '200', '121', '21', '1,000']) {
  typ('.betdlg [data-v=bedrag]', s);
  uit.regels.push([tekst('.betdlg .bet-uitleg'), q('.betdlg [data-a=registreer]').disabled]);
}
typ('.betdlg [data-v=bedrag]', '0');
klik('.betdlg [data-a=registreer]');
uit.nul = tekst('.betdlg .bet-melding');
typ('.betdlg [data-v=bedrag]', '21');
typ('.betdlg [data-v=via]', 'Bank');
enter('.betdlg [data-v=via]');
uit.deel = (await melding('Payment registered'))[0];
await wacht(() => q('.betdlg .bet-lijst'));
uit.nieuwVoorstel = q('.betdlg [data-v=bedrag]').value;
klik('.betdlg [data-weg]');
uit.weg = vast(await vraagTekst());
await antwoord(true);
uit.verwijderd = (await melding('Payment removed'))[0];
await wacht(() => q('.betdlg .bet-leeg'));
const voor = vraag.length;
klik('.betdlg [data-a=volledig]');
uit.volledig = (await melding('Invoice F-1 is paid'))[0];
uit.dicht = !Betalingen.isOpen();
uit.args = vraag.filter(v => v[0] === 'betaling_registreren').map(v => metDag(v[1]));
await wacht(() => vraag.slice(voor).some(v => v[0] === 'factuur' && v[1].cardsHandle === 1));
uit.naBetaaldUit = await wacht(() => q('#factDlg [data-a=betaald]') && q('#factDlg [data-a=betaald]').disabled);
uit.geraakt = !!document.querySelector('.betdlg b b, #factDlg .fd-adres b b');
return uit;)",
        // A deduction and a payment on the partly paid invoice: only the payment can go.
        R"(
Factuur.sluit();
Betalingen.open({ CardsHandle: 2, FullCardID: 'F-2' });
await wacht(() => q('.betdlg[open] .bet-lijst'));
return { rijen: [...document.querySelectorAll('.betdlg .bet-lijst tr')].map(tr => [tr.children[0].textContent, tr.children[1].textContent, tr.children[2].textContent, !!tr.querySelector('[data-weg]')]),
  sub: tekst('.betdlg .bet-sub'), pil: tekst('.betdlg .badge') };)",
        "@schermafdruk " + afdruk("betalingen.png") + " 900x700",
        // Esc closes; a quote shows why it takes no payments; "Paid" now names the default.
        R"(
q('.betdlg [data-v=bedrag]').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
const uit = { escDicht: !Betalingen.isOpen() };
Betalingen.open({ CardsHandle: 4 });
await wacht(() => q('.betdlg[open] .bet-niet'));
uit.niet = tekst('.betdlg .bet-niet');
uit.geenForm = !q('.betdlg [data-v=bedrag]') && !q('.betdlg [data-a=registreer]');
Betalingen.sluit();
Factuur.open({ CardsHandle: 2, FullCardID: 'F-2' });
await wacht(() => q('#factDlg [data-a=betaald]'));
// The dialog, made before this window was, still opens above it.
klik('#factDlg [data-a=betalingen]');
await wacht(() => q('.betdlg[open] [data-v=bedrag]'));
uit.boven = !!(q('#factDlg').compareDocumentPosition(q('.betdlg')) & Node.DOCUMENT_POSITION_FOLLOWING);
q('.betdlg [data-v=bedrag]').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
uit.vensterBlijft = Factuur.isOpen() && !Betalingen.isOpen();
klik('#factDlg [data-a=betaald]');
uit.vraag = await vraagTekst();
await antwoord(true);
uit.betaald = (await melding('Invoice F-2 is paid'))[0];
uit.args = metDag(vraag.filter(v => v[0] === 'betaling_registreren').pop()[1]);
return uit;)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // Orders with @ take a place among the results too: index 3 is the screenshot, so the last
    // script is index 4. The size is asserted first because the lines below index straight into
    // the list.
    ASSERT_EQ(r.waarden.size(), 5u) << r.run.uit;
    for (auto& w : r.waarden) w = gewoon(w);
    // The same text differs per language: 1.234 is 1234 in Dutch and 1.234 in English, and 1,234
    // the other way round. In 1,2,3 the last comma becomes the decimal mark and the earlier one
    // drops out, giving 12.3. A minus sign is still read as a number here.
    EXPECT_EQ(r.waarden[0], SJson::parse(R"([1234.56,1234.56,1234,12.5,1.234,null,null,1234.56,1234,1.234,1234.5,12.3,-5])"));

    // In regels the second value tells whether "Register" is disabled; it is for 200 and for
    // 1,000, which English reads as 1000, both above the 121 outstanding. The full payment sends
    // no bedrag, unlike the part payment of 21. The value of geraakt stays false as long as the
    // markup in the customer's name is shown as text and makes no bold element.
    EXPECT_EQ(r.waarden[1], SJson::parse(R"x({
      "betaaldAan": true, "vraag": "Invoice F-1 (Klant <b>BV</b>) is paid: € 121,00 today?",
      "kop": "Payments invoice F-1 Open", "totalen": ["Total incl. VAT€ 121,00", "Paid€ 0,00", "Outstanding€ 121,00"],
      "leeg": "Nothing paid yet.", "voorstel": "121.00",
      "regels": [["Enter the amount paid.", false], ["More than what is still outstanding (€ 121,00).", true],
                 ["The invoice will then be paid in full.", false], ["Part payment: € 100,00 will then still be outstanding.", false],
                 ["More than what is still outstanding (€ 121,00).", true]],
      "nul": "Enter an amount greater than 0.",
      "deel": "Payment registered; € 100,00 still outstanding", "nieuwVoorstel": "100.00",
      "weg": "Remove the payment of € 21,00 on DAG?", "verwijderd": "Payment removed",
      "volledig": "Invoice F-1 is paid", "dicht": true,
      "args": [{"cardsHandle": 1, "datum": "VANDAAG", "via": "Bank", "bedrag": 21}, {"cardsHandle": 1, "datum": "VANDAAG", "via": "Bank"}],
      "naBetaaldUit": true, "geraakt": false})x"));
    EXPECT_EQ(r.waarden[2], SJson::parse(R"x({"rijen": [["10-05-2024", "credit note C-1", "€ 100,00", false], ["12-05-2024", "Pin", "€ 50,00", true]],
      "sub": "Klant <b>BV</b> · 01-05-2024", "pil": "Partly paid"})x")) << "a deduction cannot be removed";
    // No default method was set by the test: "via Bank" follows from the payments on F-1 in the
    // second step. The question names the 150 that is left after the deduction and the Pin
    // payment, while the request again leaves the amount out.
    EXPECT_EQ(r.waarden[4], SJson::parse(R"x({"escDicht": true, "niet": "Payments belong to an invoice.", "geenForm": true,
      "boven": true, "vensterBlijft": true,
      "vraag": "Invoice F-2 (Klant <b>BV</b>) is paid: € 150,00 today via Bank?", "betaald": "Invoice F-2 is paid",
      "args": {"cardsHandle": 2, "datum": "VANDAAG", "via": "Bank"}})x"));
}

// A refused amount typed with real keys and registered with the real mouse: the refusal goes
// as soon as the amount is mended, and the footer's buttons stay where they were all the while,
// so that a click where "Register" stood registers. The same for an amount of 0, after which
// the amount has the focus again for the next key.
TEST_F(BetaalScherm, EenWeigeringGaatBijHetHerstellenEnDeKnoppenBlijven) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // An invoice of 300, so that 200 is a part payment: the dialog stays open with 100 outstanding
    // for the second half of the test.
    maken([](vz::test::TestDb& t) { document(t, 1, 300.0, "F-1"); });
    // The positions are rounded to whole pixels and joined into one text, so a single comparison
    // covers every footer button. The reference is kept on window, because it is measured in one
    // step and compared in later ones.
    const std::string knoppen = R"(
const knoppen = () => JSON.stringify([...document.querySelectorAll('.betdlg .dlg-f button')]
  .map(b => { const r = b.getBoundingClientRect(); return [b.dataset.a, Math.round(r.left), Math.round(r.top)]; }));
const bedrag = () => q('.betdlg [data-v=bedrag]');
const stand = () => ({ tekst: bedrag().value, gemarkeerd: bedrag().classList.contains('veld-fout'), melding: tekst('.betdlg .bet-melding'),
  knoppen: knoppen() === window.__knoppen });
)";
    // waarde() adds a step and gives back its index in the results. The key steps in between shift
    // the numbering, so the checks below use these indices instead of fixed numbers.
    vz::toets::Stappenreeks s;
    const auto focus = s.waarde(R"(
Betalingen.open({ CardsHandle: 1, FullCardID: 'F-1' });
await wacht(() => q('.betdlg[open] [data-v=bedrag]'));
await wachtTotRustig();
return document.activeElement === q('.betdlg [data-v=bedrag]');)");
    // Typed over the proposal, which the dialog opens with selected.
    s.erbij(vz::toets::typ_stappen("two hundred"));
    // The reference is measured after typing but before the click, so it shows the footer without
    // the refusal. The middle of "Register" is stored as a point, and later clicks go to that
    // point wherever the button is by then.
    const auto geweigerd = s.waarde(knoppen + R"(
window.__knoppen = knoppen();
window.__registreer = midden(q('.betdlg [data-a=registreer]'));
await muisKlik(window.__registreer);
await wachtTotRustig();
return stand();)");
    // The refused text is selected so that the next keys replace it instead of adding to it.
    s.waarde("q('.betdlg [data-v=bedrag]').select(); return true;");
    s.erbij(vz::toets::typ_stappen("200.00"));
    // Nothing is clicked between typing and this look, so it is the typing alone that must clear
    // the refusal.
    const auto hersteld = s.waarde(knoppen + "return stand();");
    // The stored point is clicked again, not the button looked up anew: had the footer moved, no
    // payment would be registered and the wait for the toast would fail. The reference is then
    // measured afresh for the part with 0, and the proposed amount is selected so that 0 replaces
    // it.
    const auto geregistreerd = s.waarde(knoppen + R"(
await muisKlik(window.__registreer);
const m = (await melding('Payment registered'))[0];
await wachtTotRustig();
window.__knoppen = knoppen();
bedrag().select();
return { m, args: metDag(vraag.filter(v => v[0] === 'betaling_registreren').pop()[1]), open: Betalingen.isOpen() };)");
    s.erbij(vz::toets::typ_stappen("0"));
    const auto nul = s.waarde(knoppen + "await muisKlik(window.__registreer); await wachtTotRustig(); return stand();");
    // The field is not clicked or selected first. The key arrives only if the refusal has put the
    // focus back in the amount.
    s.erbij(vz::toets::typ_stappen("5"));
    const auto vijf = s.waarde(knoppen + "return stand();");
    auto r = draai(s.stappen);
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // One result per step, the key steps included; otherwise the indices from waarde() would point
    // at the wrong results.
    ASSERT_EQ(r.waarden.size(), s.stappen.size()) << r.run.uit;
    for (auto& w : r.waarden) w = gewoon(w);
    SCOPED_TRACE(r.run.uit);
    EXPECT_EQ(r.waarden[focus], true) << "the amount has the focus";
    // A text that cannot be read as an amount marks the field as well as giving a message.
    EXPECT_EQ(r.waarden[geweigerd], (SJson{{"tekst", "two hundred"}, {"gemarkeerd", true},
                                          {"melding", "Amount: this is not an amount; type for example 121.50."}, {"knoppen", true}}));
    EXPECT_EQ(r.waarden[hersteld], (SJson{{"tekst", "200.00"}, {"gemarkeerd", false}, {"melding", ""}, {"knoppen", true}}));
    // Of the 300, 200 is paid and 100 remains, so the dialog stays open. The method Bank was
    // proposed by the dialog; the test did not type it.
    EXPECT_EQ(r.waarden[geregistreerd], (SJson{{"m", "Payment registered; € 100,00 still outstanding"},
                                               {"args", {{"cardsHandle", 1}, {"datum", "VANDAAG"}, {"via", "Bank"}, {"bedrag", 200}}},
                                               {"open", true}}));
    // 0 can be read as an amount, so the field is not marked and only the message appears.
    EXPECT_EQ(r.waarden[nul], (SJson{{"tekst", "0"}, {"gemarkeerd", false}, {"melding", "Enter an amount greater than 0."}, {"knoppen", true}}));
    // The text 05 shows that the new key came behind the 0 that was still there.
    EXPECT_EQ(r.waarden[vijf], (SJson{{"tekst", "05"}, {"gemarkeerd", false}, {"melding", ""}, {"knoppen", true}}));
}

TEST_F(BetaalScherm, MollieInstellingen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Links on, but this computer has no key (as after moving the database).
    maken([](vz::test::TestDb& t) { ASSERT_TRUE(t.db.exec("UPDATE mollie SET IsActief = 1")); });
    // The first step saves three times: refused for want of a key, accepted with the links off,
    // and accepted with the links on and a key typed. The recorder keeps each request, so args,
    // args2 and args3 show what was sent each time, the refused one included.
    auto r = draai({
        R"(
Instellingen.open('mollie');
await wacht(() => q('#instMollie [data-m=sleutel]'));
const uit = { plaats: q('#instMollie [data-m=sleutel]').placeholder, waarschuwing: tekst('#instMollie [data-m=geenSleutel]'),
  opslaan: q('#instMollie [data-m=opslaan]').disabled, nu: q('#instMollie [data-m=nu]').disabled };
typ('#instMollie [data-m=vanaf]', '2,5');
uit.opslaanNaTypen = q('#instMollie [data-m=opslaan]').disabled;
uit.gemarkeerd = q('#instLijst [data-sectie=mollie]').classList.contains('gewijzigd');
klik('#instMollie [data-m=opslaan]');
await wacht(() => tekst('#instMollie [data-m=fout]'));
uit.fout = tekst('#instMollie [data-m=fout]');
uit.args = vraag.filter(v => v[0] === 'mollie_opslaan').pop()[1];
// Switched off, the amount saves.
q('#instMollie [data-m=actief]').click();
klik('#instMollie [data-m=opslaan]');
await melding('Saved');
uit.args2 = vraag.filter(v => v[0] === 'mollie_opslaan').pop()[1];
await wacht(() => q('#instMollie [data-m=vanaf]').value === '2.5' && q('#instMollie [data-m=opslaan]').disabled);
// The key typed, links on.
typ('#instMollie [data-m=sleutel]', '  )" + vz::test::TESTSLEUTEL + R"(  ');
q('#instMollie [data-m=actief]').click();
klik('#instMollie [data-m=opslaan]');
await wacht(() => q('#instMollie [data-m=testmodus]'));
uit.args3 = vraag.filter(v => v[0] === 'mollie_opslaan').pop()[1];
uit.plaatsNa = q('#instMollie [data-m=sleutel]').placeholder;
uit.geenWaarschuwing = !q('#instMollie [data-m=geenSleutel]');
klik('#instMollie button.btn:not([data-m])');
uit.werkt = (await melding('The key works'))[0];
klik('#instMollie [data-m=nu]');
uit.nietsNieuws = await melding('Updated');
return uit;)",
        "@schermafdruk " + afdruk("mollie-instellingen.png") + " 1000x700",
        R"(
const weg = [...document.querySelectorAll('#instMollie button')].find(b => b.textContent === 'Remove…');
weg.click();
const uit = { vraag: await vraagTekst() };
await antwoord(true);
await wacht(() => !q('#instMollie [data-m=testmodus]') && q('#instMollie [data-m=sleutel]').placeholder.startsWith('live_'));
uit.args = vraag.filter(v => v[0] === 'mollie_opslaan').pop()[1];
uit.actief = q('#instMollie [data-m=actief]').checked;
return uit;)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // Index 1 is the screenshot; the two scripts are 0 and 2.
    ASSERT_EQ(r.waarden.size(), 3u) << r.run.uit;
    for (auto& w : r.waarden) w = gewoon(w);
    // The typed 2,5 is sent as the number 2.5. The first two requests hold no sleutel, since none
    // was typed, and differ only in actief. After saving, the page shows no more of the key than
    // its last four characters.
    SJson verwacht = SJson::parse(R"x({
      "plaats": "live_… / test_…",
      "waarschuwing": "Payment links are on, but the computer with the database has no API key (for example after the database was moved). Enter the key above again.",
      "opslaan": true, "nu": true, "opslaanNaTypen": false, "gemarkeerd": true, "fout": "Enter the Mollie API key first.",
      "args": {"actief": true, "qr": true, "vanaf": 2.5}, "args2": {"actief": false, "qr": true, "vanaf": 2.5},
      "args3": {"actief": true, "qr": true, "vanaf": 2.5},
      "plaatsNa": "saved: …6789 — type a new one to replace it", "geenWaarschuwing": true,
      "werkt": "The key works (test mode)", "nietsNieuws": ["Updated: nothing new paid", 3000]})x");
    // The key is typed with two spaces on either side, so equality with the bare constant shows
    // that they were removed.
    verwacht["args3"]["sleutel"] = vz::test::TESTSLEUTEL;  // trimmed; sent only when typed
    EXPECT_EQ(r.waarden[0], verwacht);
    // Removing the key switches the links off in the same request. That request holds just these
    // two settings and leaves qr and vanaf out.
    EXPECT_EQ(r.waarden[2], SJson::parse(R"x({"vraag": "Remove the API key? Payment links are then switched off; existing links keep working for the customer.",
      "args": {"sleutel": "", "actief": false}, "actief": false})x"));
}

TEST_F(BetaalScherm, BetaallinkBlokZorgEnVerversen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    const std::string toegestaan = "https://payment-links.mollie.com/p/pl_o/";
    nep.toevoegen("pl_w", "10.00");
    nep.weigeren = {"pl_w"};
    // This link is for 121 while F-3 is for 100. Once paid, it gives the note about 21 too much.
    // The link of F-4 below matches its invoice exactly.
    nep.toevoegen("pl_b", "121.00");
    nep.toevoegen("pl_c", "80.00");
    // An archived link next to the open one of the same invoice, F-5. It fills the list of earlier
    // links in the block.
    nep.toevoegen("pl_x", "70.00");
    nep.links["pl_x"]["archived"] = true;
    nep.toevoegen("pl_o", "60.00");
    nep.links["pl_o"]["_links"]["paymentLink"]["href"] = toegestaan;
    maken([&](vz::test::TestDb& t) {
        document(t, 1, 121.0, "F-1");
        document(t, 2, 50.0, "F-2");
        document(t, 3, 100.0, "F-3");
        document(t, 4, 80.0, "F-4");
        document(t, 5, 60.0, "F-5");
        ASSERT_TRUE(t.db.exec("UPDATE mollie SET IsActief = 1, SleutelUitVeldorix = '" + vz::test::TESTSLEUTEL + "'"));
        ASSERT_TRUE(t.db.exec(
            "INSERT INTO betaallinks (CardsHandle, MollieID, Status, Link, Bedrag, AangemaaktOp) VALUES "
            "(2, 'pl_w', 'open', '', 10, '2024-05-01 09:00:00'), (3, 'pl_b', 'open', '', 121, '2024-05-01 09:00:00'), "
            "(4, 'pl_c', 'open', '', 80, '2024-05-01 09:00:00'), (5, 'pl_x', 'archived', '', 70, '2024-05-01 08:00:00'), "
            "(5, 'pl_o', 'open', '" + toegestaan + "', 60, '2024-05-02 10:30:00')"));
    });
    // The customers of F-3, F-4 and F-5 pay once the start-up refresh has seen their links open.
    std::thread betalen([&] {
        // Paying before this request was seen could let the start-up refresh book the payments,
        // and then the refresh after half an hour would have nothing to report.
        auto gezien = [&] {
            for (const auto& v : nep.gevraagd())
                if (v == "GET /v2/payment-links/pl_o") return true;
            return false;
        };
        // The outcome is not used: after at most a minute the thread goes on and pays, so the join
        // below cannot wait without end.
        vz::test::afwachten(gezien, std::chrono::seconds(60));
        nep.betalen("pl_b");
        nep.betalen("pl_c");
        // The link of F-5 is fetched by hand in the long step and booked there, which leaves F-3
        // and F-4 for the refresh after half an hour.
        nep.betalen("pl_o");
    });
    // The clock is moved by 1800100 ms, half an hour plus a tenth of a second. The promise
    // window.nota has to be made in the step before, because the note may appear while the clock
    // moves, before the last step starts to listen.
    auto r = draai({
        "@klembord",
        R"(
Factuur.open({ CardsHandle: 5, FullCardID: 'F-5' });
await wacht(() => q('#factDlg .fd-mollie .mol-adres'));
const uit = { kop: tekst('#factDlg .fd-mollie h4'), adres: tekst('#factDlg .mol-adres'), chip: tekst('#factDlg .mol-link .mol-chip'),
  uitleg: tekst('#factDlg .mol-uitleg'), eerder: tekst('#factDlg .mol-eerder-knop') };
klik('#factDlg .mol-eerder-knop');
uit.eerdereRij = tekst('#factDlg .mol-eerder .r');
klik('#factDlg .mol-adres');
await wachtTotRustig();
uit.fouten = meldingen.slice();
await klikOp(() => mollieKnop('Copy'));
uit.gekopieerd = [(await melding('Payment link copied'))[0], await navigator.clipboard.readText()];
return uit;)",
        "@schermafdruk " + afdruk("betaallink.png") + " 1100x750",
        R"(
Factuur.sluit();
Factuur.open({ CardsHandle: 1, FullCardID: 'F-1' });
await wacht(() => q('#factDlg .fd-mollie .mol-knoppen'));
const uit = { geen: tekst('#factDlg .fd-mollie .muted') };
await klikOp(() => mollieKnop('Create payment link'));
uit.gemaakt = (await melding('Payment link created'))[0];
await wacht(() => q('#factDlg .mol-uitleg'));
uit.uitleg = vast(tekst('#factDlg .mol-uitleg'));
await klikOp(() => mollieKnop('Withdraw…'));
uit.vraag = await vraagTekst();
await antwoord(true);
await wacht(() => !q('#factDlg .mol-uitleg') && q('#factDlg .fd-mollie .mol-knoppen'));
await klikOp(() => mollieKnop('Fetch status'));
uit.status = (await melding('Status updated'))[0];
// The quiet link before a preview: made once, then reused without asking Mollie.
await Mollie.zorg(1);
const t0 = performance.now();
await Mollie.zorg(1);
uit.snel = performance.now() - t0 < 1000;
await Mollie.zorg(2);
uit.zorgFout = meldingen.find(m => m[0].startsWith('No payment link'));
uit.zorgVragen = vraag.filter(v => v[0] === 'betaallink_maken').map(v => v[1]);
// F-5 was paid through its link: fetching its status books it.
Factuur.sluit();
Factuur.open({ CardsHandle: 5, FullCardID: 'F-5' });
await wacht(() => q('#factDlg .fd-mollie .mol-knoppen'));
await klikOp(() => mollieKnop('Fetch status'));
uit.eenBetaald = await melding('Paid via Mollie');
await wacht(() => q('#factDlg .mol-geen'));
uit.naBetaling = tekst('#factDlg .mol-geen');
uit.betaaldKnopUit = await wacht(() => q('#factDlg [data-a=betaald]') && q('#factDlg [data-a=betaald]').disabled);
// The preview asks the quiet link first; its failure is shown and the preview opens anyway.
Factuur.sluit();
Factuur.open({ CardsHandle: 2, FullCardID: 'F-2' });
await wacht(() => q('#factDlg [data-a=voorbeeld]'));
const v0 = vraag.length, m0 = meldingen.length;
klik('#factDlg [data-a=voorbeeld]');
await wacht(() => q('#vbFrame'));
const na = vraag.slice(v0).map(v => v[0]);
uit.voorbeeld = { linkEerst: na.includes('betaallink_maken') && na.indexOf('betaallink_maken') < na.indexOf('document_html'),
  melding: meldingen.slice(m0).find(m => m[0].startsWith('No payment link')) };
// The half-hour refresh is awaited without a timer: the page clock stays paused after it.
window.nota = new Promise(klaar => { window.opMelding = s => { if (s.startsWith('Note:')) klaar(s); }; });
return uit;)",
        "@klok 1800100",
        R"(
await window.nota;
const betaald = meldingen.find(m => m[0].includes('paid via Mollie'));
const noot = meldingen.find(m => m[0].startsWith('Note:'));
return { betaald, noot, bijwerken: vraag.filter(v => v[0] === 'mollie_bijwerken' && v[1].cardsHandle === undefined).map(v => v[1]) };)",
    });
    // The join comes before the assertions. A failed ASSERT returns from the test, and destroying
    // a thread that has not been joined ends the whole program.
    betalen.join();
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // Clipboard, screenshot and clock take indices 0, 2 and 4, which leaves 1, 3 and 5 for the
    // scripts.
    ASSERT_EQ(r.waarden.size(), 6u) << r.run.uit;
    for (auto& w : r.waarden) w = gewoon(w);
    SJson blok = SJson::parse(R"x({"kop": "Payment link (Mollie)", "adres": "payment-links.mollie.com/p/pl_o/", "chip": "Open",
      "uitleg": "For € 60,00, created 02-05-2024 10:30. Shown on the invoice and in the email.",
      "eerder": "Earlier links (1)", "eerdereRij": "Withdrawn € 70,00 01-05-2024 08:00", "fouten": []})x");
    // Two plain texts in braces become a JSON array, as the page returned: first the toast, then
    // what the clipboard held.
    blok["gekopieerd"] = {"Payment link copied", toegestaan};
    EXPECT_EQ(r.waarden[1], blok);
    // xdg-open runs as a process of its own, so its log may appear later than the end of the step
    // that clicked the link.
    auto log = vz::test::log_afwachten(tmp.pad / "xdg.log");
    ASSERT_TRUE(log) << "xdg-open was not called";
    // Equality with one line also rules out a second call.
    EXPECT_EQ(*log, toegestaan + "\n");

    // In zorgVragen the first request comes from the button and is not quiet; the other three come
    // from Mollie.zorg. The failure for F-2 appears twice, once from zorg(2) and once from the
    // preview, which opens all the same. The date of the new link is reduced to MOMENT because it
    // is the time of the run.
    EXPECT_EQ(r.waarden[3], SJson::parse(R"x({"geen": "No link yet for the outstanding amount.", "gemaakt": "Payment link created",
      "uitleg": "For € 121,00, created MOMENT. Shown on the invoice and in the email.",
      "vraag": "Withdraw this payment link? The customer can then no longer pay with it, not even from an invoice or reminder they already have.",
      "status": "Status updated", "snel": true,
      "zorgFout": ["No payment link: Mollie: The payment link cannot be archived (HTTP 422).", 7000],
      "zorgVragen": [{"cardsHandle": 1, "stil": false}, {"cardsHandle": 1, "stil": true}, {"cardsHandle": 1, "stil": true}, {"cardsHandle": 2, "stil": true}],
      "eenBetaald": ["Paid via Mollie: F-5 (€ 60,00)", 6000], "naBetaling": "This invoice has already been paid in full.",
      "betaaldKnopUit": true,
      "voorbeeld": {"linkEerst": true, "melding": ["No payment link: Mollie: The payment link cannot be archived (HTTP 422).", 7000]}})x"));
    // The two are the link made with the button and the one made by the first quiet call after the
    // withdrawal. F-2 adds none: its old link could not be archived, so no new one was asked for.
    int posts = 0;
    for (const auto& v : nep.gevraagd()) posts += v.starts_with("POST ");
    EXPECT_EQ(posts, 2) << "the second quiet link reuses the first";

    // At start-up and after half an hour, quietly. The start-up refresh may come before the
    // page's recorder above is in place (it starts as soon as the shell is ready), so the
    // stand-in counts the refreshes: each reads F-4's link, which nothing else reads.
    SJson laatste = r.waarden[5];
    // This list is taken out before the exact comparison, because its length depends on whether
    // the start-up refresh was recorded.
    const SJson bijwerken = laatste["bijwerken"];
    laatste.erase("bijwerken");
    // F-3 and F-4 together are the two paid invoices. F-3 received 121 for 100, hence the 21 in
    // the note; F-5 was booked earlier and is not counted again.
    EXPECT_EQ(laatste, SJson::parse(R"x({"betaald": ["2 invoices paid via Mollie", 6000],
      "noot": ["Note: F-3 was paid more via Mollie than was outstanding (€ 21,00 too much).", 9000]})x"));
    ASSERT_FALSE(bijwerken.empty()) << r.waarden[5];
    // The loop would pass on an empty list, hence the check above that at least one refresh was
    // recorded.
    for (const auto& b : bijwerken) EXPECT_EQ(b, SJson::parse(R"({"stil": true})")) << r.waarden[5];
    int verversd = 0;
    for (const auto& v : nep.gevraagd()) verversd += v == "GET /v2/payment-links/pl_c";
    EXPECT_EQ(verversd, 2) << "one refresh at start-up and one after half an hour";
}
