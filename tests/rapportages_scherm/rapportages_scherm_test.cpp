// The reports tab through the real window on a new database: the period choice under a pinned
// workstation clock, the report list under the turnover right, every sheet drawn from real
// invoices and from replies changed on their way to the screen for the edge cases, the VAT
// return's Dutch, Belgian and German layouts, and the PDF and workbook written through the
// desktop's own commands (the save dialog a stand-in) and read back with pdftotext, pdftoppm
// and openpyxl.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "verkoopscherm/nieuwedbscherm.h"

using vz::toets::SJson;
namespace fs = std::filesystem;

namespace {

// Every report request is kept (`vraag`); `window.wijzig[cmd]` may change a reply before the
// screen sees it. `klokOp` pins the workstation clock for the next page load.
const std::string BEGIN = R"(
await wacht(() => window.vzKlaar);
if (!window.vraag) {
  window.vraag = [];
  window.wijzig = {};
  const echt = window.api;
  window.api = async (cmd, args) => {
    window.vraag.push([cmd, JSON.parse(JSON.stringify(args ?? {}))]);
    const a = await echt(cmd, args);
    return window.wijzig[cmd] ? window.wijzig[cmd](a) : a;
  };
}
const vragen = () => vraag.filter(v => v[0].startsWith('rapport_'));
const klik = s => q(s).click();
const rap = s => q('#rapportages ' + s);
const alle = s => [...document.querySelectorAll('#rapportages ' + s)];
const sp = s => String(s).replace(/[\u00a0\u202f]/g, ' ');
const rijen = (s = 'table') => [...(alle(s)[0] || { rows: [] }).rows].map(r => [...r.cells].map(c => sp(c.textContent.trim())));
const tabellen = () => alle('.rap-blad table').map(tb => [...tb.rows].map(r => [...r.cells].map(c => sp(c.textContent.trim()))));
const rijMet = (tekst) => { for (const tb of tabellen()) for (const r of tb) if (r.some(c => c === tekst || c.startsWith(tekst + ' '))) return r; return null; };
const rijEl = (tekst) => alle('.rap-blad tr').find(r => [...r.cells].some(c => c.textContent.trim() === tekst));
const blad = () => sp(rap('.rap-blad').textContent);
const geladen = async n => { await wacht(() => vragen().length >= n); await wachtTotRustig(); };
const kiesRapport = async k => { const n = vragen().length; kies('#rapportages .rap-rapport', k); await geladen(n + 1); };
// The own company, once: Dutch, with a VAT number.
const eigenBedrijf = async (naam = 'Bakkerij Zon & Co', landId = 146, btw = 'NL100000009B01') => {
  if (!window.bedrijfGemaakt) window.bedrijfGemaakt = await api('bedrijf_opslaan', { bedrijfsnaam: naam, landId, btw });
  return window.bedrijfGemaakt;
};
const klikLaad = async s => { const n = vragen().length; klik('#rapportages ' + s); await geladen(n + 1); };
// The tab shown and loaded (through "Vernieuwen" when the program opened on it).
const toon = async () => {
  if (Rapportages.zichtbaar()) { await wachtTotRustig(); await klikLaad('.rap-vernieuw'); return; }
  const n = vragen().length; toonTab('rapportages'); await geladen(n + 1);
};
)" + std::string(vz::toets::DOCUMENT_HULP);

// Customers (one name that looks like markup) with invoices in the fourth quarter of 2024
// and the first of 2025, and the last closed quarter chosen.
const std::string KLANTEN = R"(
const a = (await api('klant_save', { klant: { Bedrijfsnaam: '<b>Bakkerij</b> & Zn', IsBedrijf: 1 } })).klantId;
const b = (await api('klant_save', { klant: { Bedrijfsnaam: 'Fietsenmaker Van Dijk', IsBedrijf: 1 } })).klantId;
const h1 = await doc(a, 0, '2024-10-10', [regel('Broodkratten', 125, 4)]);
await doc(a, 0, '2024-11-02', [regel('Onderhoud oven', 480, 2)]);
await doc(b, 0, '2024-12-20', [regel('Reparatie', 60.5)]);
await doc(b, 0, '2025-01-15', [regel('Nieuwe fiets', 900)]);
window.ids = { a, b, h1 };
localStorage.setItem('rap.periode', JSON.stringify({ soort: 'kwartaal', jaar: 2024, kw: 4 }));
localStorage.setItem('rap.rapport', 'btw');
return 1;
)";

// Fixture that runs the real program on a new database of its own. A test passes a list of steps:
// page scripts, which start with the helpers of BEGIN, and commands that begin with "@", such as a
// screenshot. The run returns its exit code, its output and one value per step, in step order,
// screenshots included. Values that a later step needs are put on `window`, since a script's own
// constants end with it; choices that must outlast the program go into localStorage.
class RapportagesScherm : public vz::toets::NieuweDbScherm {
protected:
    RapportagesScherm() : NieuweDbScherm(BEGIN) {}

    // With a display and a save dialog that notes the proposed name (`namen`) and answers that
    // name in the test's folder.
    vz::toets::Stappenrun draai_met_dialoog(std::vector<std::string> stappen) {
        const fs::path bin = tmp.pad / "bin";
        fs::create_directories(bin);
        // The script looks for the argument --filename=, appends its value to namen.log and prints
        // the test's folder plus the base name as the chosen path. For --filename=Lijst.pdf it
        // notes "Lijst.pdf" and answers with Lijst.pdf in the test's folder.
        std::ofstream(bin / "zenity") << "#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in --filename=*) n=\"${a#--filename=}\";; esac; done\n"
                                      << "printf '%s\\n' \"$n\" >> '" << (tmp.pad / "namen.log").string() << "'\n"
                                      << "printf '%s/%s\\n' '" << tmp.pad.string() << "' \"$(basename \"$n\")\"\n";
        // Succeeds without doing anything, so a saved file that the program wants to show opens no
        // viewer.
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 0\n";
        // A newly written file has no execute permission, and a search along PATH passes over such
        // a file and goes on to a real zenity. The streams above were temporaries and are closed
        // by now, so the scripts are complete.
        fs::permissions(bin / "zenity", fs::perms::owner_all);
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        // The "@" steps are commands for the runner and must keep their first character, so the
        // script helpers go in front of the other steps alone. BEGIN wraps window.api just once
        // per page, because it first looks whether window.vraag exists.
        for (auto& s : stappen)
            if (!s.starts_with("@")) s = BEGIN + s;
        // The dialog road needs a display. An unset or empty variable gives :99, and the pointer
        // is tested before its first character is read.
        const char* display = std::getenv("DISPLAY");
        return vz::toets::stappen_draaien(tmp.pad, stappen,
                                          {"VELDORIX_DB=" + db().string(), "PATH=" + bin.string() + ":" + std::getenv("PATH"),
                                           std::string("DISPLAY=") + (display && *display ? display : ":99")});
    }
    // The names the save dialog was offered, in order.
    std::vector<std::string> namen() const {
        // If no dialog was opened there is no log; the stream then fails at the first read and the
        // list is empty.
        std::ifstream in(tmp.pad / "namen.log");
        std::vector<std::string> uit;
        for (std::string r; std::getline(in, r);) uit.push_back(r);
        return uit;
    }
};

// Makes a value comparable with plain text: a string as it is, another value as its JSON.
// Non-breaking and narrow non-breaking spaces, two and three bytes long in UTF-8, become ordinary
// spaces, as the page's own sp() does. Without it "€ 5,00" from a screen would differ from the
// same text typed here.
std::string sp(const SJson& v) {
    std::string s = v.is_string() ? v.get<std::string>() : v.dump();
    for (const char* nb : {"\xc2\xa0", "\xe2\x80\xaf"})
        for (std::size_t i; (i = s.find(nb)) != std::string::npos;) s.replace(i, std::string(nb).size(), " ");
    return s;
}

}  // namespace

// Walks through the period controls and looks at the last request after each step, so that it is
// the dates really sent that are checked. Afterwards the stored period is removed and the
// customers tab stored, so that the second start has to derive its period from its own clock.
TEST_F(RapportagesScherm, PeriodenVanDeWerkplekklokEnDeKeuzes) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The period is read from the clock when the tab is first shown: one program start per date.
    auto r = draai({
        R"(
klokOp('2025-02-15T12:00:00');
await eigenBedrijf();
await toon();
const eerst = { naam: sp(tekst('#rapportages .blad-kop .onder')), args: vragen().pop()[1], kw: rap('.rap-kw').value, jaar: rap('.rap-jaar').value };
// ‹ on the first quarter of 2025.
kies('#rapportages .rap-kw', '1'); kies('#rapportages .rap-jaar', '2025');
await wachtTotRustig();
await klikLaad('.rap-vorige');
const terug = vragen().pop()[1];
// › on December 2024.
await klikLaad('[data-soort=maand]');
kies('#rapportages .rap-maand', '12'); kies('#rapportages .rap-jaar', '2024');
await wachtTotRustig();
await klikLaad('.rap-volgende');
const verder = vragen().pop()[1];
const maandNaam = sp(tekst('#rapportages .blad-kop .onder'));
// From the third quarter of 2024 to "Vrij".
await klikLaad('[data-soort=kwartaal]');
kies('#rapportages .rap-kw', '1');
await wachtTotRustig();
await klikLaad('.rap-vorige');
await klikLaad('.rap-vorige');
await klikLaad('[data-soort=vrij]');
const vrij = [rap('.rap-van').value, rap('.rap-tot').value, rap('.rap-vorige').disabled];
// A start after the end asks nothing.
const voor = vragen().length;
kies('#rapportages .rap-van', '2024-10-01');
await wachtTotRustig();
const fout = { tekst: tekst('#rapportages .rap-fout'), vragen: vragen().length - voor, uit: rap('.rap-pdf').disabled };
const opgeslagen = JSON.parse(localStorage.getItem('rap.periode'));
localStorage.removeItem('rap.periode');
localStorage.setItem('tab', 'klanten');
return { eerst, terug, verder, maandNaam, vrij, fout, opgeslagen };)",
    });
    // The second start continues with the same database and stored choices. Since the program
    // opens on the customers tab, klokOp can pin the clock before the reports tab is shown for the
    // first time.
    auto r2 = draai({R"(
klokOp('2025-05-15T12:00:00');
await toon();
return { args: vragen().pop()[1], naam: sp(tekst('#rapportages .blad-kop .onder')) };)"});
    // The exit code and the number of values are asserted first: a stopped script would leave
    // nothing to index, and the printed output tells why.
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    const SJson& a = r.waarden[0];
    // 15 February 2025 lies in the first quarter, which is not over yet, so the default is the
    // last closed one: October to December 2024.
    EXPECT_EQ(a["eerst"]["args"]["van"], "2024-10-01") << a;
    EXPECT_EQ(a["eerst"]["args"]["tot"], "2024-12-31");
    // Nobody chose a company yet, so the request carries null and the reply decides which company
    // it is.
    EXPECT_EQ(a["eerst"]["args"]["bedrijf"], nullptr);
    EXPECT_EQ(a["eerst"]["naam"], "4e kwartaal 2024 · 01-10-2024 t/m 31-12-2024") << a;
    EXPECT_EQ(a["terug"]["van"], "2024-10-01") << "‹ on Q1 2025 gives Q4 2024";
    EXPECT_EQ(a["terug"]["tot"], "2024-12-31");
    EXPECT_EQ(a["verder"]["van"], "2025-01-01") << "› on December 2024 gives January 2025";
    EXPECT_EQ(a["verder"]["tot"], "2025-01-31");
    EXPECT_EQ(a["maandNaam"], "januari 2025 · 01-01-2025 t/m 31-01-2025");
    // From the first quarter of 2025 two steps back lead to the third of 2024. "Vrij" takes over
    // the dates of that quarter, and its back button is off because a free period has no fixed
    // length to step by.
    EXPECT_EQ(a["vrij"], (SJson{"2024-07-01", "2024-09-30", true}));
    EXPECT_EQ(a["fout"]["tekst"], "Het begin van de periode ligt na het einde.");
    // 1 October lies after the end of 30 September. The screen finds this out itself: the message
    // appears, no request goes out and the PDF button is off.
    EXPECT_EQ(a["fout"]["vragen"], 0);
    EXPECT_EQ(a["fout"]["uit"], true);
    EXPECT_EQ(a["opgeslagen"]["soort"], "vrij");
    ASSERT_EQ(r2.run.code, 0) << r2.run.fout << r2.run.uit;
    ASSERT_EQ(r2.waarden.size(), 1u) << r2.run.uit;
    const SJson& b = r2.waarden[0];
    // On 15 May 2025 the last closed quarter is the first of that year.
    EXPECT_EQ(b["args"]["van"], "2025-01-01") << b;
    EXPECT_EQ(b["args"]["tot"], "2025-03-31");
    EXPECT_EQ(b["naam"], "1e kwartaal 2025 · 01-01-2025 t/m 31-03-2025");
}

// Draws the sheets from invoices that were saved through the program itself and follows their
// figures from sheet to sheet. The steps build on each other: the customers are made first, the
// report and period chosen in one step are still there in the next, and the last script stores
// English for the second program start at the end.
TEST_F(RapportagesScherm, BladenUitEchteFacturenNederlandsEnEngels) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({
        R"(
await eigenBedrijf();
)" + KLANTEN + R"()",
        R"(
await toon();
const btw = { titel: tekst('#rapportages .blad-kop h1'), rij1a: rijMet('1a'), rij5c: rijMet('5c'), bedrijf: sp(tekst('#rapportages .blad-kop .bedrijf')),
  facturen: rijen('table:nth-of-type(1)').length, uit: rap('.rap-pdf').disabled };
return btw;)",
        "@schermafdruk " + afdruk("btw.png") + " 1400x1000",
        R"(
// Customers: the name that looks like markup stays text; a row opens the customer.
await kiesRapport('klanten');
const naamCel = rijEl('<b>Bakkerij</b> & Zn');
const klanten = { rij: rijMet('<b>Bakkerij</b> & Zn'), markup: !!rap('.rap-blad td b'), totaal: rijMet('Totaal') };
const geopend = [];
const echt = KlantForm.open;
KlantForm.open = id => geopend.push(id);
naamCel.click();
KlantForm.open = echt;
return { klanten, geopend, id: ids.a };)",
        "@schermafdruk " + afdruk("klanten.png") + " 1400x1000",
        R"(
// A year by month has four quarter rows, one quarter none.
await kiesRapport('omzet');
await klikLaad('[data-soort=jaar]');
const jaar = { groepen: alle('.rap-blad tr.groep').map(r => r.cells[0].textContent), maanden: rijen().length };
await klikLaad('[data-soort=kwartaal]');
const kwartaal = alle('.rap-blad tr.groep').length;
// The option redraws from the kept reply.
await kiesRapport('debiteuren');
const periodeWeg = rap('.rap-soorten').hidden;
const n = vragen().length;
const metFacturen = alle('.rap-blad table').length;
klik('#rapportages .rap-erbij input');
await wachtTotRustig();
const zonder = alle('.rap-blad table').length;
klik('#rapportages .rap-erbij input');
return { jaar, kwartaal, periodeWeg, metFacturen, zonder, vragen: vragen().length - n, subtitel: sp(tekst('#rapportages .blad-kop .onder')) };)",
        "@schermafdruk " + afdruk("debiteuren.png") + " 1400x1000",
        R"(
// The remaining sheets, each looked at: a year by month, products, profit and payments.
await kiesRapport('omzet');
await klikLaad('[data-soort=jaar]');
return 1;)",
        "@schermafdruk " + afdruk("omzet.png") + " 1400x1000",
        R"(
await klikLaad('[data-soort=kwartaal]');
await kiesRapport('producten');
return 1;)",
        "@schermafdruk " + afdruk("producten.png") + " 1400x1000",
        R"(
await kiesRapport('winst');
window.winst = rijMet('Winst') || rijMet('Verlies');
return 1;)",
        "@schermafdruk " + afdruk("winst.png") + " 1400x1000",
        R"(
await kiesRapport('betalingen');
localStorage.setItem('taal', 'en');
localStorage.setItem('rap.rapport', 'btw');
return { winst: window.winst, leeg: tekst('#rapportages .rap-blad .leeg') };)",
        "@schermafdruk " + afdruk("betalingen.png") + " 1400x1000",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // Eight scripts and seven screenshots. A screenshot has a value too, so the scripts' answers
    // stand at 0, 1, 3, 5, 7, 9, 11 and 13.
    ASSERT_EQ(r.waarden.size(), 15u) << r.run.uit;
    const SJson& a = r.waarden[1];
    EXPECT_EQ(a["titel"], "Btw-aangifte – opstelling");
    // 4 × 125 + 2 × 480 + 60.50 = 1520.50 at 21 %.
    EXPECT_EQ(a["rij1a"], (SJson{"1a", "Leveringen/diensten belast met hoog tarief", "€ 1.520,50", "€ 319,31", "€ 1.520", "€ 319"})) << a;
    // There are no expenses, so there is no input tax and the subtotal equals the VAT of 1a. With
    // nothing to deduct the balance is worded as an amount to pay.
    EXPECT_EQ(a["rij5c"], (SJson{"5c", "Subtotaal (5a min 5b): te betalen", "", "€ 319,31", "", "€ 319"})) << a;
    // The name and the VAT number are separate elements, and textContent joins them without a
    // space; hence "CoBtw".
    EXPECT_EQ(sp(a["bedrijf"]), "Bakkerij Zon & CoBtw-nummer NL100000009B01");
    EXPECT_EQ(a["uit"], false);
    const SJson& b = r.waarden[3];
    // The customer is called "<b>Bakkerij</b> & Zn". If the sheet took the name as HTML, a b
    // element would stand in one of its cells.
    EXPECT_EQ(b["klanten"]["markup"], false) << "a customer's name is text on the sheet";
    EXPECT_EQ(b["klanten"]["rij"][1], "2") << b;
    // 4 × 125 + 2 × 480 = 1460 over two invoices. The share is 1460 of 1520.50, which is 96.02 %
    // and shown as 96,0 %.
    EXPECT_EQ(b["klanten"]["rij"][2], "€ 1.460,00");
    EXPECT_EQ(b["klanten"]["rij"][4], "96,0 %");
    // KlantForm.open was replaced for the duration of one click by a function that notes the id,
    // so the click on the row is tested without opening the form.
    EXPECT_EQ(b["geopend"], SJson::array({b["id"]}));
    const SJson& c = r.waarden[5];
    // The year is taken from the chosen fourth quarter of 2024. In a year view the months are
    // grouped under quarter rows; the next check shows that a single quarter gets no such row.
    EXPECT_EQ(c["jaar"]["groepen"], (SJson{"1e kwartaal 2024", "2e kwartaal 2024", "3e kwartaal 2024", "4e kwartaal 2024"})) << c;
    EXPECT_EQ(c["kwartaal"], 0);
    // The accounts receivable are drawn up at a reference date, so the choice of period kinds
    // disappears with this report.
    EXPECT_EQ(c["periodeWeg"], true);
    // With the option on, the list of open invoices is a second table under the customers;
    // switching it off leaves one.
    EXPECT_EQ(c["metFacturen"], 2);
    EXPECT_EQ(c["zonder"], 1);
    EXPECT_EQ(c["vragen"], 0) << "the option redraws without a request";
    // The invoice of 900 in January 2025 falls outside the quarter and there are no expenses, so
    // the profit equals the turnover of 1520.50.
    EXPECT_EQ(r.waarden[13]["winst"], (SJson{"Winst", "€ 1.520,50", "", ""})) << r.waarden[13];
    EXPECT_EQ(r.waarden[13]["leeg"], "Geen betalingen in deze periode.");

    // The same VAT return in English.
    auto e = draai({R"(
await toon();
return { titel: tekst('#rapportages .blad-kop h1'), rij5c: rijMet('5c'), knop: tekst('#rapportages .rap-pdf') };)",
                    "@schermafdruk " + afdruk("btw-en.png") + " 1400x1000"});
    // The language stored by the last script of the first run takes effect at this new start. Rows
    // and titles come from the same invoices, so just the wording may differ.
    ASSERT_EQ(e.run.code, 0) << e.run.fout << e.run.uit;
    ASSERT_EQ(e.waarden.size(), 2u) << e.run.uit;
    EXPECT_EQ(e.waarden[0]["titel"], "VAT return – worksheet");
    EXPECT_EQ(e.waarden[0]["rij5c"][1], "Subtotal (5a minus 5b): to pay");
    EXPECT_EQ(e.waarden[0]["knop"], "Print (PDF)");
}

// Amounts are written in the money form in every language, whole euros too, and counts as the
// screen's language groups them: the VAT return and the dashboard of an invoice of € 19.166,67
// in English and in German (the counts above a thousand changed on their way to the screen,
// which no database of a thousand invoices need make), the sheet's workbook read back as
// numbers, and no amount on either screen in a count's form or with a decimal point.
TEST_F(RapportagesScherm, BedragenAlsBedragenTellingenInDeTaalVanHetScherm) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The first half of the pattern finds groups of three digits after a comma, the second a point
    // followed by one or two digits and nothing more. So "€ 5,000" and "€ 12.5K" are caught, while
    // "€ 19.166,67" is not, because three digits follow its point. The changed replies must be in
    // place before the tabs load, which is why the function toon() comes after them.
    const std::string STAP = R"(
wijzig.rapport_btw = a => { for (const x of a.tarieven) x.documenten = 1234; a.totaal.documenten = 1234; return a; };
wijzig.dashboard = a => { a.werk.openstaandAantal = 1234; a.tellers.alles = 2345; return a; };
// An amount in a count's form ("€ 5,000") or with a decimal point ("€ 12.5K").
const verkeerd = s => [...sp(s).matchAll(/€ ?-?\d{1,3}(?:,\d{3})+(?![\d,])|€ ?-?\d+\.\d{1,2}(?![\d.])/g)].map(m => m[0]);
await toon();
const werkmap = Rapportages.werkmapVan(rap('.rap-blad'), 'x');
const cellen = r => (Array.isArray(r) ? r : r.cellen);
const btw = { r1a: rijMet('1a'), r5a: rijMet('5a'), r5b: rijMet('5b'), r5c: rijMet('5c'), tarief: tabellen()[1][1],
  controle: sp(rap('.rap-blad li').textContent), verkeerd: verkeerd(rap('.rap-blad').innerText),
  werkmap1a: cellen(werkmap.bladen[0].rijen.find(r => cellen(r)[0] === '1a')), werkmapTarief: cellen(werkmap.bladen[1].rijen[0]) };
toonTab('dashboard');
await wacht(() => Dashboard.zichtbaar() && q('#dashboard .dash-as') && q('#dashboard [data-tegel=openstaand]'));
await wachtTotRustig();
const tegel = k => [...q('#dashboard [data-tegel=' + k + ']').children].map(e => sp(e.textContent));
const as = [...document.querySelectorAll('#dashboard .dash-as')].map(e => sp(e.textContent));
const dash = { as, openstaand: tegel('openstaand'), alles: sp(q('#dashboard [data-filter=alles] .dash-n').textContent),
  verkeerd: verkeerd(q('#dashboard').innerText + ' ' + as.join(' ')) };
return { btw, dash };)";
    // This start just prepares: one invoice, the stored choices of both screens and the language
    // of the first case. The customers tab is stored so that the next start does not load a report
    // before its replies can be changed.
    auto r = draai({R"(
await eigenBedrijf();
const a = (await api('klant_save', { klant: { Bedrijfsnaam: 'Alpen Design AG', IsBedrijf: 1 } })).klantId;
await doc(a, 0, '2024-10-10', [regel('Ontwerp', 19166.67)]);
localStorage.setItem('rap.periode', JSON.stringify({ soort: 'kwartaal', jaar: 2024, kw: 4 }));
localStorage.setItem('rap.rapport', 'btw');
localStorage.setItem('dash.periode', 'j2024');
localStorage.setItem('dash.filter', 'alles');
localStorage.setItem('tab', 'klanten');
localStorage.setItem('taal', 'en');
return 1;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // One language with the texts expected in it. `volgende` is the language to be stored for the
    // next program start, so the order of the entries matters: English prepares German, and German
    // leaves Dutch behind.
    struct Taal {
        const char *code, *volgende, *naam1a, *controle, *openstaand;
        const char* telling;  // 1234 and 2345 as counts
        const char* telling2;
    } talen[] = {
        {"en", "de", "Supplies/services at the standard rate", "1,234 invoices in the period, including 0 credit notes.",
         "1,234 invoices", "1,234", "2,345"},
        {"de", "nl", "Lieferungen/Leistungen zum Regelsteuersatz", "1.234 Rechnungen im Zeitraum, davon 0 Gutschriften.",
         "1.234 Rechnungen", "1.234", "2.345"},
    };
    for (const auto& taal : talen) {
        // The new language is stored in the third step, when the page has already been drawn. The
        // last screenshot therefore still shows the language in its file name, and the change
        // comes into force at the next start.
        auto t = draai({STAP, "@schermafdruk " + afdruk(std::string("bedragen-dashboard-") + taal.code + ".png") + " 1400x950",
                        "toonTab('rapportages'); await wachtTotRustig(); localStorage.setItem('taal', '" +
                            std::string(taal.volgende) + "'); return 1;",
                        "@schermafdruk " + afdruk(std::string("bedragen-btw-") + taal.code + ".png") + " 1400x1000"});
        ASSERT_EQ(t.run.code, 0) << t.run.fout << t.run.uit;
        ASSERT_EQ(t.waarden.size(), 4u) << t.run.uit;
        const SJson& btw = t.waarden[0]["btw"];
        const SJson& dash = t.waarden[0]["dash"];
        // 19 166,67 at 21 %: 4 025,00 VAT; the return's whole euros are amounts too.
        EXPECT_EQ(btw["r1a"], (SJson{"1a", taal.naam1a, "€ 19.166,67", "€ 4.025,00", "€ 19.166", "€ 4.025"})) << taal.code << btw;
        // 19,166.67 × 0.21 = 4,025.0007, rounded to 4,025.00. Column 3 holds the VAT to the cent
        // and column 5 the same in whole euros.
        EXPECT_EQ(btw["r5a"][3], "€ 4.025,00") << btw;
        EXPECT_EQ(btw["r5a"][5], "€ 4.025") << btw;
        // Without expenses the input tax is zero, and that too is written as an amount.
        EXPECT_EQ(btw["r5b"][5], "€ 0") << btw;
        EXPECT_EQ(btw["r5c"][5], "€ 4.025") << btw;
        // The tariff row has both forms side by side: the count 1234 grouped as the language does,
        // the amounts in the one money form. The total is 19,166.67 + 4,025.00 = 23,191.67.
        EXPECT_EQ(btw["tarief"], (SJson{"21 %", "1a", taal.telling, "€ 19.166,67", "€ 4.025,00", "€ 23.191,67"})) << btw;
        EXPECT_EQ(btw["controle"], taal.controle);
        EXPECT_EQ(btw["verkeerd"], SJson::array()) << taal.code;
        // The workbook reads amounts and counts back as the numbers they are.
        EXPECT_EQ(btw["werkmap1a"], (SJson{"1a", taal.naam1a, 19166.67, 4025.0, 19166.0, 4025.0})) << btw;
        // The amounts and the count lose their sign and grouping on the way to the workbook,
        // whatever the language of the screen. "21 %" and the box code stay text.
        EXPECT_EQ(btw["werkmapTarief"], (SJson{"21 %", "1a", 1234.0, 19166.67, 4025.0, 23191.67})) << btw;
        // October's 19 166,67 gives steps of 5 000 up to 20 000, compact from 10 000 on.
        EXPECT_EQ(dash["as"], (SJson{"€ 0", "€ 5.000", "€ 10K", "€ 15K", "€ 20K"})) << taal.code << dash;
        // Nothing was paid on the invoice, so the tile shows its full amount including VAT.
        EXPECT_EQ(dash["openstaand"][1], "€ 23.191,67") << dash;
        // Searching backwards from position 0 can match at the start alone, so this tests a
        // prefix; the tile may go on after the count.
        EXPECT_EQ(dash["openstaand"][2].get<std::string>().rfind(taal.openstaand, 0), 0u) << dash;
        EXPECT_EQ(dash["alles"], taal.telling2) << dash;
        EXPECT_EQ(dash["verkeerd"], SJson::array()) << taal.code;
    }
}

// Replies changed on their way to the screen: the edge cases of every sheet's drawing.
TEST_F(RapportagesScherm, RandgevallenVanDeBladen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // For the late reply the first changed answer waits on a promise whose resolver is kept in
    // `laat`. The second request is answered and drawn meanwhile, and laat() then releases the
    // first, which so arrives last.
    auto r = draai({R"(
await eigenBedrijf();
localStorage.setItem('rap.periode', JSON.stringify({ soort: 'kwartaal', jaar: 2024, kw: 4 }));
await toon();
const uit = {};
// The turnover sheet's note counts the credit notes of the period.
wijzig.rapport_omzet = a => Object.assign(a, { maanden: a.maanden.map((m, i) => Object.assign(m, { credit: i + 1 })) });
await kiesRapport('omzet');
uit.creditNoot = alle('.rap-blad .noot').map(e => sp(e.textContent)).find(x => x.includes('creditfacturen tellen negatief')) || null;
wijzig.rapport_klanten = a => Object.assign(a, { klanten: [
  { id: 7, naam: 'Nu', facturen: 2, excl: 100, incl: 121, vorigExcl: 80 },
  { id: 8, naam: 'Vroeger', facturen: 0, excl: 0, incl: 0, vorigExcl: 500 }] });
await kiesRapport('klanten');
uit.klanten = { nu: rijMet('Nu'), groep: rijMet('Vorig jaar wel, nu niet (1)'), vroeger: rijMet('Vroeger'),
  gedempt: rijEl('Vroeger').classList.contains('gedempt') };
wijzig.rapport_producten = a => Object.assign(a, { factuurExcl: 100, producten: [
  { id: 3, code: 'P1', naam: '<i>Brood</i>', groep: 'Bakkerij', eenheid: 'st', facturen: 1, aantal: 2.5, excl: 100, kostprijs: 60, vorigExcl: 0 }] });
await kiesRapport('producten');
uit.product = [...alle('.rap-blad tbody tr')[0].cells].map(c => sp(c.textContent.trim()));
wijzig.rapport_debiteuren = a => Object.assign(a, { peildatum: '2025-02-15', documenten: [0, 31, 95].map((dagen, i) => (
  { cardsHandle: 100 + i, nummer: 'F' + i, datum: '2024-10-01', verval: '2024-11-01', klantId: 9, klant: 'Klant', incl: 10, open: 10 * (i + 1), status: 0, dagen, nietInbaar: false })) });
await kiesRapport('debiteuren');
const kop = rijen()[0];
const klant = alle('.rap-blad tbody tr')[0];
uit.debiteuren = { kop, cellen: [...klant.cells].map(c => sp(c.textContent.trim())), rood: [...klant.cells].map(c => c.classList.contains('waarschuwing')) };
wijzig.rapport_betalingen = a => Object.assign(a, { betaalwijzen: ['Bank', 'Contant'], zonderDatum: { aantal: 0, bedrag: 0 }, betalingen: [
  { datum: '2024-10-02', via: 'bank', bedrag: 10, verrekend: false, cardsHandle: 1, nummer: 'F1', klant: 'K' },
  { datum: '2024-10-03', via: 'Bank', bedrag: 30, verrekend: false, cardsHandle: 2, nummer: 'F2', klant: 'K' },
  { datum: '2024-10-04', via: '', bedrag: 5, verrekend: true, cardsHandle: 3, nummer: 'F3', klant: 'K' }] });
await kiesRapport('betalingen');
uit.betalingen = rijen();
wijzig.rapport_winst = a => Object.assign(a, { omzet: { facturen: 3, excl: 1000, vorigFacturen: 0, vorigExcl: 0 },
  kosten: [{ id: null, naam: '', regels: 2, kosten: 1200, vorigKosten: 0, nietAftrekbaar: 0 }] });
await kiesRapport('winst');
uit.winst = rijMet('Verlies');
// One own company hides the list; two show it, the reply's company chosen.
uit.eenBedrijf = rap('.rap-bedrijf').hidden;
wijzig.rapport_winst = a => Object.assign(a, { bedrijf: Object.assign(a.bedrijf, { id: 5 }), bedrijven: [{ id: 4, naam: 'Een' }, { id: 5, naam: '' }] });
await klikLaad('.rap-vernieuw');
uit.tweeBedrijven = { verborgen: rap('.rap-bedrijf').hidden, opties: [...rap('.rap-bedrijf').options].map(o => o.textContent), gekozen: rap('.rap-bedrijf').value };
// Without the turnover right only three reports are offered and a stored turnover report becomes the VAT return.
localStorage.setItem('rap.rapport', 'omzet');
const echt = Gebruikers.magOmzet;
Gebruikers.magOmzet = () => false;
await klikLaad('.rap-vernieuw');
uit.zonderRecht = { lijst: [...rap('.rap-rapport').options].map(o => o.textContent), vraag: vragen().pop()[0] };
Gebruikers.magOmzet = echt;
// Only the newest reply is drawn: the first, held back, comes after the second.
let laat = null;
wijzig.rapport_btw = async a => {
  if (!laat) { await new Promise(r => { laat = r; }); return Object.assign(a, { bedrijf: Object.assign(a.bedrijf, { naam: 'Oud antwoord' }) }); }
  return Object.assign(a, { bedrijf: Object.assign(a.bedrijf, { naam: 'Nieuw antwoord' }) });
};
klik('#rapportages .rap-vernieuw');
await wacht(() => laat);
await klikLaad('.rap-vernieuw');
laat();
await wachtTotRustig();
uit.volgorde = { bedrijf: tekst('#rapportages .blad-kop .bedrijf b'), laden: rap('.rap-blad') && q('#rapportages').classList.contains('laden') };
// A refused report shows its message on the sheet and switches the output off.
wijzig.rapport_btw = () => { throw 'Rapport: database is locked'; };
await klikLaad('.rap-vernieuw');
uit.fout = { tekst: tekst('#rapportages .rap-fout'), uit: ['.rap-pdf', '.rap-opslaan', '.rap-excel'].map(s => rap(s).disabled) };
delete wijzig.rapport_btw;
// A change notice of an invoice reloads quietly; of another kind not; while hidden it waits for the next showing.
const melding = soort => document.dispatchEvent(new CustomEvent('veldorix', { detail: { soort: 'events', events: [{ soort }] } }));
let n = vragen().length;
melding('factuur');
await geladen(n + 1);
melding('uren');
await wachtTotRustig();
uit.meldingen = vragen().length - n;
toonTab('klanten');
melding('uitgave');
await wachtTotRustig();
const verborgen = vragen().length - n;
n = vragen().length;
toonTab('rapportages');
await geladen(n + 1);
uit.verborgen = verborgen;
return uit;)",
                     "@schermafdruk " + afdruk("rapportlijst.png") + " 1400x500"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 2u) << r.run.uit;
    const SJson& a = r.waarden[0];
    EXPECT_NE(sp(a["creditNoot"]).find("creditfacturen tellen negatief (6 in de periode)."), std::string::npos)
        << "three months with 1, 2 and 3 credit notes: a count, not an amount\n" << a["creditNoot"];
    // This customer has the whole turnover of the list, so a share of 100 %. The change is
    // measured against last year: (100 - 80) / 80 = +25 %.
    EXPECT_EQ(a["klanten"]["nu"], (SJson{"Nu", "2", "€ 100,00", "€ 121,00", "100,0 %", "€ 80,00", "+25,0 %"})) << a;
    // Customers with turnover in the previous year and none now stand under a heading of their
    // own, which gives their number.
    EXPECT_EQ(a["klanten"]["groep"], (SJson{"Vorig jaar wel, nu niet (1)"}));
    EXPECT_EQ(a["klanten"]["vroeger"], (SJson{"Vroeger", "0", "€ 0,00", "€ 0,00", "", "€ 500,00", ""})) << "no share, no change";
    EXPECT_EQ(a["klanten"]["gedempt"], true);
    // The name holds markup and appears as text; code and group follow it in the same cell without
    // a space. The margin is (100 - 60) / 100 = 40 %. With zero last year there is neither an
    // amount nor a change to show, so the last two cells are empty.
    EXPECT_EQ(a["product"], (SJson{"<i>Brood</i>P1 · Bakkerij", "2,5 st", "€ 100,00", "100,0 %", "€ 60,00", "40,0 %", "", ""})) << a;
    EXPECT_EQ(a["debiteuren"]["kop"], (SJson{"Klant", "Facturen", "Niet vervallen", "1–30 dagen", "31–60 dagen", "61–90 dagen", "Meer dan 90", "Open"}));
    // Three invoices of 10, 20 and 30 that are 0, 31 and 95 days overdue land in three different
    // columns; their sum is 60. Columns without an invoice stay empty instead of showing zero.
    EXPECT_EQ(a["debiteuren"]["cellen"], (SJson{"Klant", "3", "€ 10,00", "", "€ 20,00", "", "€ 30,00", "€ 60,00"})) << a;
    // The warning colour belongs to the column of more than 90 days, and the customer's total does
    // not take it over.
    EXPECT_EQ(a["debiteuren"]["rood"], (SJson{false, false, false, false, false, false, true, false}));
    // "bank" and "Bank" are one payment method: 10 + 30 = 40 in two payments. The settled amount
    // of 5 is not in the total, and "Contant" gets no row because nothing was paid that way.
    EXPECT_EQ(a["betalingen"], SJson::parse(R"([["Betaalwijze","Betalingen","Bedrag","Aandeel"],["Bank","2","€ 40,00","100,0 %"],
                                                ["Totaal ontvangen","2","€ 40,00",""]])"))
        << a;
    // 1000 turnover less 1200 costs. The sign of the result chooses the word, and the amount keeps
    // its minus.
    EXPECT_EQ(a["winst"], (SJson{"Verlies", "€ -200,00", "", ""})) << a;
    EXPECT_EQ(a["eenBedrijf"], true);
    EXPECT_EQ(a["tweeBedrijven"]["verborgen"], false);
    // A company with an empty name is still listed, under its id, so it can be told apart and
    // chosen.
    EXPECT_EQ(a["tweeBedrijven"]["opties"], (SJson{"Een", "Bedrijf 5"}));
    EXPECT_EQ(a["tweeBedrijven"]["gekozen"], "5");
    EXPECT_EQ(a["zonderRecht"]["lijst"], (SJson{"Btw-aangifte", "Debiteurenlijst", "Betalingen per betaalwijze"}));
    // The stored choice was the turnover report. Without the right it is replaced before the
    // request is sent, so that the screen asks for a report it offers.
    EXPECT_EQ(a["zonderRecht"]["vraag"], "rapport_btw");
    EXPECT_EQ(a["volgorde"]["bedrijf"], "Nieuw antwoord") << "a late older reply is dropped";
    // The older reply must not bring the loading state back either, nor leave it on.
    EXPECT_EQ(a["volgorde"]["laden"], false);
    EXPECT_EQ(a["fout"]["tekst"], "Rapport: database is locked");
    // Printing, saving and the workbook go off together: after a refusal there is no sheet to
    // write.
    EXPECT_EQ(a["fout"]["uit"], (SJson{true, true, true}));
    // Waiting for the first reload before sending the second notice keeps the two apart; a reload
    // for "uren" would make the count 2.
    EXPECT_EQ(a["meldingen"], 1) << "one reload for the invoice notice, none for hours";
    // The count still starts from before the invoice notice, so the 1 is that earlier reload. A
    // request made for the hidden tab would give 2. The test then waits for the reload on showing
    // the tab again.
    EXPECT_EQ(a["verborgen"], 1) << "a hidden tab only marks itself stale";
}

// The VAT return's layouts from changed replies: whole euros, the balance's wording, the
// Belgian refund, the German surplus, the rate names and the expenses' boxes.
TEST_F(RapportagesScherm, BtwAangifteIndelingen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // `zet` lays a layout and its figures over the next VAT reply.
    const std::string ZET = R"(
const uitgaven = (voorbelasting, rubrieken = {}, documenten = []) => ({ rubrieken, totaal: { documenten: documenten.length, excl: 0, btw: 0, incl: 0, voorbelasting }, verlegdPct: 21, documenten });
const zet = (indeling, meer) => { wijzig.rapport_btw = a => Object.assign(a, { indeling, rubrieken: {}, roosters: {}, tarieven: [], uitgaven: uitgaven(0) }, meer); };
)";
    // In the layout "NL" the boxes come as `rubrieken` with amounts excluding and including VAT;
    // "BE" and "DE" use `roosters`, with one number per box. An empty layout stands for a company
    // whose country has no boxes here.
    auto r = draai({ZET + R"(
await eigenBedrijf();
localStorage.setItem('rap.periode', JSON.stringify({ soort: 'kwartaal', jaar: 2024, kw: 4 }));
localStorage.setItem('rap.rapport', 'btw');
const uit = window.uit = {};
zet('NL', { rubrieken: { '1a': { documenten: 1, excl: 1000.99, btw: 210.21, incl: 1211.20 } }, uitgaven: uitgaven(100.01, { '0': { documenten: 1, excl: 50, btw: 0, incl: 50 } },
  [{ id: 4, datum: '2024-10-05', titel: 'Steiger', relatie: '<script>x</script>', land: 'NL', rubrieken: ['0', '5b'], excl: 50, btw: 0, voorbelasting: 0 }]),
  tarieven: [{ code: 11, pct: 21, rubriek: '1d', documenten: 1, excl: 1, btw: 0.21, incl: 1.21 }, { code: 5, pct: 0, rubriek: '1e', documenten: 1, excl: 1, btw: 0, incl: 1 },
    { code: 0, pct: 0, rubriek: '', documenten: 1, excl: 1, btw: 0, incl: 1 }, { code: 3, pct: 5.5, rubriek: '?', documenten: 1, excl: 1, btw: 0.06, incl: 1.06 }] });
await toon();
const uitgaveRij = alle('.rap-blad tr').find(tr => tr.cells[1] && tr.cells[1].textContent === 'Steiger');
uit.nl = { r1a: rijMet('1a'), r5a: rijMet('5a'), r5b: rijMet('5b'), tarieven: tabellen()[1].slice(1, 5).map(r => r.slice(0, 2)),
  ingedeeldRood: alle('.rap-blad td.waarschuwing').map(c => c.textContent), uitgave: [...uitgaveRij.cells].map(c => c.textContent),
  waarschuwing: alle('.rap-blad .noot.waarschuwing').map(e => e.textContent.slice(0, 12)), script: !!rap('.rap-blad script') };
const geopend = [];
const echt = Uitgaven.open;
Uitgaven.open = id => geopend.push(id);
uitgaveRij.click();
Uitgaven.open = echt;
uit.nl.geopend = geopend;
zet('NL', { rubrieken: { '1a': { documenten: 1, excl: 1000, btw: 300.4, incl: 1300.4 } }, uitgaven: uitgaven(309.01) });
await klikLaad('.rap-vernieuw');
uit.terug = rijMet('5c');
return 1;)",
                     ZET + R"(
const uit = window.uit;
zet('BE', { roosters: { '03': 1000, '54': 210, 'XX': 210, '59': 260, 'YY': 260, '72': 50 } });
await klikLaad('.rap-vernieuw');
uit.be = { r72: rijMet('72'), r71: rijMet('71'), kop: tabellen()[0][0], r03: rijMet('03') };
// The balance in sight for the screenshot.
rijEl('72').scrollIntoView({ block: 'center' });
return 1;)",
                     "@schermafdruk " + afdruk("btw-be.png") + " 1400x1000",
                     ZET + R"(
const uit = window.uit;
zet('DE', { roosters: { '81': 100, 'St81': 19, 'USt': 19, '66': 39, 'VSt': 39, '83': -20 } });
await klikLaad('.rap-vernieuw');
uit.de = { r83: rijMet('83'), r81: rijMet('81') };
return 1;)",
                     "@schermafdruk " + afdruk("btw-de.png") + " 1400x1000",
                     ZET + R"(
const uit = window.uit;
zet('', { tarieven: [{ code: 1, pct: 21, rubriek: '', documenten: 1, excl: 10, btw: 2.1, incl: 12.1 }], uitgaven: uitgaven(7.5) });
await klikLaad('.rap-vernieuw');
uit.geen = { koppen: tabellen().map(t => t[0]), tekst: blad().includes('De indeling in rubrieken is er nu alleen voor een bedrijf in Nederland, België of Duitsland.'),
  voorbelasting: blad().includes('Aftrekbare btw uit de uitgaven (voorbelasting): € 7,50.') };
return uit;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 6u) << r.run.uit;
    // The last step is a script, so the last value is the collected result; the earlier scripts
    // returned just 1.
    const SJson& a = r.waarden.back();
    // The whole euros drop the cents: 1,000.99 becomes 1,000 and not 1,001, and 210.21 becomes
    // 210.
    EXPECT_EQ(a["nl"]["r1a"], (SJson{"1a", "Leveringen/diensten belast met hoog tarief", "€ 1.000,99", "€ 210,21", "€ 1.000", "€ 210"})) << a;
    // Input tax goes the other way: 100.01 becomes 101. Both directions favour the taxpayer, and
    // so the whole-euro column can differ from the cents column by more than ordinary rounding.
    EXPECT_EQ(a["nl"]["r5b"], (SJson{"5b", "Voorbelasting", "", "€ 100,01", "", "€ 101"}));
    EXPECT_EQ(a["nl"]["r5a"][5], "€ 210");
    // The four ways of writing a rate: a private rate by name, zero as a percentage, no VAT in
    // words, and a broken rate with a decimal comma. An empty box gives a dash, and a box of "?"
    // the text "niet ingedeeld".
    EXPECT_EQ(a["nl"]["tarieven"], SJson::parse(R"([["Privé 21 %","1d"],["0 %","1e"],["Geen btw","–"],["5,5 %","niet ingedeeld"]])"));
    EXPECT_EQ(a["nl"]["ingedeeldRood"], (SJson{"niet ingedeeld"}));
    // The expense has the boxes "0" and "5b". The "0" is written as "2a?", a box still to be
    // decided, and its 50 euros come back in the warning below the sheet.
    EXPECT_EQ(a["nl"]["uitgave"][4], "2a?, 5b");
    // The supplier's name is a script tag. It has to be readable as text, and no script element
    // may arise in the sheet.
    EXPECT_EQ(a["nl"]["uitgave"][2], "<script>x</script>");
    EXPECT_EQ(a["nl"]["script"], false);
    ASSERT_EQ(a["nl"]["waarschuwing"].size(), 1u);
    EXPECT_EQ(sp(a["nl"]["waarschuwing"][0]), "2a: € 50,00 ");
    // A click on the expense row passes the id of the expense, 4, to the function that opens it.
    EXPECT_EQ(a["nl"]["geopend"], (SJson{4}));
    // 5a whole 300, 5b whole 310.
    EXPECT_EQ(a["terug"], (SJson{"5c", "Subtotaal (5a min 5b): terug te vragen", "", "€ 8,61", "", "€ 10"})) << a;
    // The refund is 260 - 210 = 50 and stands in box 72. The row of box 71, the amount to pay, is
    // not drawn at all, so looking for it gives null.
    EXPECT_EQ(a["be"]["r72"], (SJson{"72", "Terug te vorderen btw (YY min XX)", "€ 50,00"})) << a;
    EXPECT_EQ(a["be"]["r71"], nullptr);
    EXPECT_EQ(a["be"]["kop"], (SJson{"Rooster", "", "Bedrag"}));
    // The reply has -20 in box 83 (19 less 39). The sheet shows the amount without its minus,
    // because the wording already says that it is claimed back.
    EXPECT_EQ(a["de"]["r83"], (SJson{"83", "Terug te vragen (overschot)", "", "€ 20,00"})) << a;
    // Two boxes of the reply share one row: the base from "81" and the tax belonging to it from
    // "St81".
    EXPECT_EQ(a["de"]["r81"], (SJson{"81", "Tegen 19 %", "€ 100,00", "€ 19,00"}));
    // Without boxes the rates are the first table, and the column that would name the box is left
    // out.
    EXPECT_EQ(a["geen"]["koppen"][0], (SJson{"Btw", "Facturen", "Excl. btw", "Btw", "Incl. btw"})) << "no box column without a layout";
    EXPECT_EQ(a["geen"]["tekst"], true);
    EXPECT_EQ(a["geen"]["voorbelasting"], true);
}

namespace {

// Runs a shell command and returns what it writes to its standard output. The reading goes on
// until fread gives nothing, so output longer than the buffer is complete. If the command cannot
// be started the result is empty, and the callers' searches in the text then fail.
std::string uitvoer(const std::string& opdracht) {
    std::string uit;
    if (FILE* p = popen(opdracht.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) uit.append(buf, n);
        pclose(p);
    }
    return uit;
}

}  // namespace

// "Opslaan…" writes the sheet as a PDF through `agenda_pdf`, "Naar Excel…" its tables as a
// workbook through `excel_bewaar`; both are read back from the files.
TEST_F(RapportagesScherm, PdfEnWerkmap) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    // The messages of the three saves begin with the same words, so the script also waits for the
    // extension: .xlsx after the first PDF, .pdf after the workbook. Otherwise the message of the
    // previous file would end the wait at once.
    auto r = draai_met_dialoog({
        R"(
await eigenBedrijf();
)" + KLANTEN,
        R"(
await toon();
klik('#rapportages .rap-opslaan');
const uitTijdens = rap('.rap-pdf').disabled;
await wacht(() => toastTekst().startsWith('Opgeslagen: '));
await wachtTotRustig();
const pdf = toastTekst();
// The accounts receivable with the option on and an uncollectible invoice: three sheets.
wijzig.rapport_debiteuren = a => Object.assign(a, { peildatum: '2025-02-15', documenten: a.documenten.concat([{ cardsHandle: 999, nummer: 'F-OUD', datum: '2020-01-01', verval: '2020-02-01',
  klantId: 77, klant: 'Weg BV', incl: 5, open: 5, status: 17, dagen: 1500, nietInbaar: true }]) });
await kiesRapport('debiteuren');
klik('#rapportages .rap-excel');
await wacht(() => toastTekst().startsWith('Opgeslagen: ') && toastTekst().endsWith('.xlsx'));
await wachtTotRustig();
const excel = toastTekst();
// A sheet of many pages: 120 customers whose names wrap over several lines.
wijzig.rapport_klanten = a => Object.assign(a, { klanten: Array.from({ length: 120 }, (_, i) => {
  const k = 'K' + String(i + 1).padStart(3, '0');
  return { id: 1000 + i, naam: Array.from({ length: 24 }, (_, j) => k + 'w' + (j + 1)).join(' '), facturen: 1, excl: 10, incl: 12.1, vorigExcl: 0 };
}) });
await kiesRapport('klanten');
klik('#rapportages .rap-opslaan');
await wacht(() => toastTekst().startsWith('Opgeslagen: ') && toastTekst().endsWith('.pdf'));
await wachtTotRustig();
// Tables drawn by hand: amounts, a change, dates and headings that differ only in case.
const proef = document.createElement('div');
proef.className = 'rap-blad';
zetHtml(proef, html`<h1>Proef</h1><h2>Lijst</h2><table><thead><tr><th>Naam</th><th class="num">Bedrag</th><th class="num">Verschil</th><th>Datum</th></tr></thead>
<tbody><tr><td>a</td><td class="num">€ 1.234,56</td><td class="num">+12,5 %</td><td>05-03-2024</td></tr><tr><td>b</td><td class="num">−€ 5,00</td><td class="num"></td><td>06-03-2024</td></tr>
<tr class="totaal"><td colspan="2">Totaal</td><td class="num">3</td><td></td></tr></tbody></table><h2>LIJST</h2><table><thead><tr><th>x</th></tr></thead><tbody><tr><td>y</td></tr></tbody></table>
<h2>Leeg</h2><table><thead><tr><th>x</th></tr></thead><tbody></tbody></table>`);
document.body.appendChild(proef);
const werkmap = Rapportages.werkmapVan(proef, 'Proef');
proef.remove();
return { pdf, uitTijdens, excel, lang: toastTekst(), werkmap };)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 2u) << r.run.uit;
    const SJson& a = r.waarden[1];
    // The proposed file names: the report, the period or the reference date, and the company.
    const std::vector<std::string> voorgesteld = namen();
    // One name per save. Exactly three also shows that the dialog was not opened a second time for
    // the same file.
    ASSERT_EQ(voorgesteld.size(), 3u);
    EXPECT_EQ(voorgesteld[0], "Btw-aangifte 4e kwartaal 2024 - Bakkerij Zon & Co.pdf");
    // The receivables have no period, so the file is named after the reference date of the changed
    // reply, 2025-02-15, written day first.
    EXPECT_EQ(voorgesteld[1], "Debiteurenlijst 15-02-2025 - Bakkerij Zon & Co.xlsx");
    EXPECT_EQ(voorgesteld[2], "Omzet per klant 4e kwartaal 2024 - Bakkerij Zon & Co.pdf");
    const fs::path pdf = tmp.pad / voorgesteld[0], xlsx = tmp.pad / voorgesteld[1], lang = tmp.pad / voorgesteld[2];
    EXPECT_EQ(a["pdf"], "Opgeslagen: " + pdf.string());
    EXPECT_EQ(a["uitTijdens"], true) << "the output buttons wait for the PDF";
    EXPECT_EQ(a["excel"], "Opgeslagen: " + xlsx.string());
    EXPECT_EQ(a["lang"], "Opgeslagen: " + lang.string());
    ASSERT_TRUE(fs::exists(pdf));
    // The dash sends the text to standard output instead of to a file beside the PDF.
    const std::string tekst = uitvoer("pdftotext '" + pdf.string() + "' -");
    EXPECT_NE(tekst.find("Btw-aangifte – opstelling"), std::string::npos) << tekst;
    EXPECT_NE(tekst.find("319,31"), std::string::npos);
    EXPECT_NE(tekst.find("Bakkerij Zon & Co"), std::string::npos);
    EXPECT_NE(tekst.find("Pagina 1 van "), std::string::npos) << tekst;
    // Pictures of the pages are made just when a folder for them is set. They are for looking at;
    // no check depends on them.
    if (const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP"); m && *m)
        (void)uitvoer("pdftoppm -r 60 -png '" + pdf.string() + "' '" + (fs::path(m) / "btw-pdf").string() + "'");

    // A row never splits over two pages: every customer's words stand on one page.
    ASSERT_TRUE(fs::exists(lang));
    std::smatch m;
    const std::string info = uitvoer("pdfinfo '" + lang.string() + "'");
    // The match refers to characters inside `info`, which is why the text is kept in a variable
    // that lives on while m[1] is read.
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+([0-9]+)"))) << info;
    const int paginas = std::stoi(m[1]);
    EXPECT_GE(paginas, 3) << "the sheet runs over several pages";
    // Per customer number the pages on which one of its words was found. A set keeps the 24 words
    // of a name from counting a page more than once; a row cut in two would give, for example,
    // pages 2 and 3.
    std::map<std::string, std::set<int>> pagina_van;
    for (int p = 1; p <= paginas; ++p) {
        const std::string t = uitvoer("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" + lang.string() + "' -");
        const std::regex woord("K([0-9]{3})w[0-9]+");
        // The iterator refers to the text and the expression without copying them, so both are
        // named variables that outlive the loop.
        for (auto it = std::sregex_iterator(t.begin(), t.end(), woord); it != std::sregex_iterator(); ++it) pagina_van[(*it)[1]].insert(p);
        // The footer of each page must give its own number and the same total that pdfinfo
        // reports.
        EXPECT_NE(t.find("Pagina " + std::to_string(p) + " van " + std::to_string(paginas)), std::string::npos) << p;
    }
    // Without this count a customer missing from the PDF would go unnoticed, since the loop below
    // looks just at those that were found.
    EXPECT_EQ(pagina_van.size(), 120u);
    for (const auto& [klant, op] : pagina_van) EXPECT_EQ(op.size(), 1u) << "the row of K" << klant << " is split over pages";
    if (const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP"); m && *m)
        (void)uitvoer("pdftoppm -r 50 -png -f 1 -l 2 '" + lang.string() + "' '" + (fs::path(m) / "klanten-pdf").string() + "'");

    // The hand-drawn tables: numbers read in Dutch notation, a percentage stays text, dates as
    // ISO dates, a second "Lijst" gets " (2)", a table without rows no sheet.
    const SJson& w = a["werkmap"];
    ASSERT_EQ(w["bladen"].size(), 2u) << w;
    EXPECT_EQ(w["bladen"][0]["naam"], "Lijst");
    // Excel treats sheet names that differ in case alone as the same name, so the second needs a
    // suffix although "LIJST" and "Lijst" are different texts.
    EXPECT_EQ(w["bladen"][1]["naam"], "LIJST (2)");
    // The kind of a column follows from its cells: a euro sign makes it money, a date a date
    // column. "Verschil" is aligned as a number but holds a percentage and a plain 3, and so
    // becomes a general number column.
    EXPECT_EQ(w["bladen"][0]["kolommen"], SJson::parse(R"([{"soort":"tekst","titel":"Naam"},{"soort":"geld","titel":"Bedrag"},
        {"soort":"getal","titel":"Verschil"},{"soort":"datum","titel":"Datum"}])"));
    // The cell "Totaal" spans two columns, so a null is put after it; without that the 3 would
    // slide from the third column to the second. The total row is an object because it also
    // carries its bold type. The typographic minus before the euro sign is read as -5.
    EXPECT_EQ(w["bladen"][0]["rijen"], SJson::parse(R"([["a",1234.56,"+12,5 %","2024-03-05"],["b",-5.0,null,"2024-03-06"],
        {"vet":true,"cellen":["Totaal",null,3.0,null]}])"));

    // Debian's openpyxl reads the workbook back: three sheets, the amounts as numbers.
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // The import is tried first and its error output discarded. Skipping comes this late on
    // purpose of order: the checks of the PDFs and the hand-made tables have run by then and count
    // whatever Python has installed.
    if (std::system((python + " -c 'import openpyxl' 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "python3-openpyxl ontbreekt";
    const std::string py = uitvoer(python + " -c \"import openpyxl,sys; w=openpyxl.load_workbook(sys.argv[1]); "
                                   "print('|'.join(w.sheetnames)); s=w.worksheets[0]; print(type(s.cell(2,8).value).__name__, s.cell(2,8).value); "
                                   "n=w.worksheets[2]; print(n.cell(2,1).value, type(n.cell(2,8).value).__name__)\" '" +
                                   xlsx.string() + "'");
    // 1766.6 is the open amount of the first customer: 1460 × 1.21, read from the eighth column,
    // "Open", of the first row under the headings. The uncollectible invoice stands on a third
    // sheet, and its 5 has no fraction, so openpyxl returns an int.
    EXPECT_EQ(py, "Debiteurenlijst|Openstaande facturen|Niet inbaar\nfloat 1766.6\nF-OUD int\n") << py;
}
