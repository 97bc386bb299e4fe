// The hours tab through the real window on a new database: the readers and period names as
// tables of cases in the page, the rows, filters, totals and quick entry drawn from real
// entries, the timer, the three dialogs with the hand-over to the invoice editor, and the PDF
// overview read back with pdftotext. The page's time zone is pinned through DevTools, its
// clock where a test needs a fixed day, its language through the stored choice.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/uitvoer.h"
#include "gereedschap.h"
#include "overname/nieuw.h"
#include "schermstappen.h"

using vz::toets::SJson;

namespace {

namespace fs = std::filesystem;

const std::string TIJDZONE = R"(@devtools Emulation.setTimezoneOverride {"timezoneId": "Europe/Amsterdam"})";

// Every request is kept (`vraag`); customers, settings and entries are made through the
// opdrachten themselves.
const std::string HULP = R"(
await wacht(() => window.vzKlaar && window.Uren);
if (!window.vraag) {
  window.vraag = [];
  const echt = window.api;
  window.api = async (cmd, args) => { window.vraag.push([cmd, JSON.parse(JSON.stringify(args ?? {}))]); return echt(cmd, args); };
}
const vragen = c => vraag.filter(v => v[0] === c);
const klik = s => (typeof s === 'string' ? q(s) : s).click();
const toets = (doel, key, extra = {}) => doel.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...extra }));
const alle = s => [...document.querySelectorAll(s)];
const ur = s => q('#uren ' + s);
const pane = () => q('#uren .ur-pane:not([hidden])');
const cellen = () => [...pane().querySelectorAll('tbody tr[data-i]')].map(tr => [...tr.cells].map(c => c.textContent));
const geladen = async n => { await wacht(() => vragen('uren_lijst').length >= n); await wachtTotRustig(); };
const laad = async () => { const n = vragen('uren_lijst').length; Uren.laad(); await geladen(n + 1); };
const sp = s => String(s ?? '').replace(/\u00a0/g, ' ');
const kaart = k => [...q('#uren .ur-totalen').querySelectorAll('.ur-regel')].map(r => sp(r.textContent));
const dlg = () => Dialoog.boven() && Dialoog.boven().element;
const veld = n => dlg().querySelector('[name="' + n + '"]');
const klokOp = iso => {
  const Echt = window.EchtDate || Date;
  window.EchtDate = Echt;
  const verschil = new Echt(iso).getTime() - Echt.now();
  window.Date = class extends Echt {
    constructor(...a) { if (a.length) super(...a); else super(Echt.now() + verschil); }
    static now() { return Echt.now() + verschil; }
  };
};
const klant = async (naam, locaties) => {
  const lk = await api('klant_lookups', {});
  const d = Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: naam, _emails: [], _locaties: locaties || [], _contacten: [] });
  return (await api('klant_save', { klant: d })).klantId;
};
const uur = async x => (await api('uur_opslaan', Object.assign({ klantId: null, projectId: null, medewerkerId: null, omschrijving: '', tarief: 60, declarabel: true }, x))).id;
)";

// Two customers (one name that is markup, with a location 21 km away), a default rate of 60,
// an employee at 75, a customer rate of 80, four hours in the week of Monday 10 March 2025
// (one not billable, one on an invoice) and one trip of 50 km of which 8 private.
const std::string DATA = R"(
const a = await klant('<b>Bakkerij</b> & Zn', [{ LocatieNaam: 'Winkel', Adres: 'Dorpsstraat 1', Postcode: '1234 AB', Plaats: 'Utrecht',
  AfstandEnkeleReis: 21, IsFactuurAdres: 1, IsHoofdLocatie: 1 }]);
const b = await klant('Fietsenmaker Van Dijk');
await api('uren_instellingen_opslaan', { uurTarief: 60, kmTarief: 0.23, btw: null, urenProduct: null, rittenProduct: null, afronden: 1,
  groeperen: 'regel', vertrekAdres: 'Kerkplein 2, Zeist' });
await api('medewerker_opslaan', { id: null, naam: 'Sanne', uurTarief: 75, kmTarief: null, actief: true });
await api('klanttarief_opslaan', { klantId: b, uurTarief: 80, kmTarief: null });
const u1 = await uur({ datum: '2025-03-10', klantId: a, begin: '09:00', eind: '12:30', omschrijving: 'Oven onderhoud' });
const u2 = await uur({ datum: '2025-03-11', klantId: b, minuten: 90, omschrijving: 'Fietsen nakijken', tarief: 80 });
const u3 = await uur({ datum: '2025-03-12', klantId: a, minuten: 60, omschrijving: 'Kennismaking', declarabel: false });
const u4 = await uur({ datum: '2025-03-11', klantId: b, minuten: 120, omschrijving: 'Remmen', tarief: 80 });
const f = await api('uren_factureren', { klantId: b, uren: [u4], ritten: [], groeperen: 'regel' });
const r1 = (await api('rit_opslaan', { datum: '2025-03-10', klantId: a, van: 'Kerkplein 2, Zeist', naar: 'Dorpsstraat 1, Utrecht', beginStand: 5000,
  eindStand: 5050, kilometers: null, priveKm: 8, retour: true, zakelijk: true, declarabel: true, kenteken: 'AB-123-C', kmTarief: 0.23 })).id;
window.ids = { a, b, u1, u2, u3, u4, r1, factuur: f.fullCardId };
localStorage.setItem('ur.soort', 'uren');
localStorage.setItem('ur.per', 'week');
localStorage.setItem('ur.status', 'alle');
)";

// The screen shown on the week of Wednesday 12 March 2025.
const std::string TONEN = R"(
klokOp('2025-03-12T10:00:00');
toonTab('uren');
await geladen(1);
klik('#uren .ur-nu');
await geladen(2);
)";

class UrenScherm : public ::testing::Test {
protected:
    vz::toets::Schermmap tmp;
    fs::path db() const { return tmp.pad / "veldorix.sqlite"; }
    fs::path bin() const { return tmp.pad / "bin"; }

    void SetUp() override {
        auto r = vz::database_nieuw_maken(db().string());
        ASSERT_TRUE(r) << r.error();
        // A stand-in PDF program that notes what it was asked to open.
        fs::create_directories(bin());
        std::ofstream(bin() / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (bin() / "geopend.log").string() << "'\n";
        fs::permissions(bin() / "xdg-open", fs::perms::owner_all);
    }
    vz::toets::Stappenrun draai(std::vector<std::string> stappen) {
        for (auto& s : stappen)
            if (!s.starts_with("@")) s = HULP + s;
        stappen.insert(stappen.begin(), TIJDZONE);
        const char* pad = std::getenv("PATH");
        return vz::toets::stappen_draaien(tmp.pad, stappen,
                                          {"VELDORIX_DB=" + db().string(), "TZ=Europe/Amsterdam",
                                           "PATH=" + bin().string() + ":" + (pad ? pad : "/usr/bin:/bin")});
    }
    // The screen language for the next run (the choice is kept in the window's profile).
    void taal(const std::string& t) {
        auto r = vz::toets::stappen_draaien(tmp.pad, {"localStorage.setItem('taal', '" + t + "'); return true;"},
                                            {"VELDORIX_DB=" + db().string()});
        ASSERT_EQ(r.run.code, 0) << r.run.fout;
    }
    std::string afdruk(const std::string& naam) const {
        const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
        return (((m && *m) ? fs::path(m) : tmp.pad) / naam).string();
    }
    std::vector<std::string> geopend() const {
        std::ifstream in(bin() / "geopend.log");
        std::vector<std::string> uit;
        for (std::string r; std::getline(in, r);)
            if (!r.empty()) uit.push_back(r);
        return uit;
    }
};

[[maybe_unused]] std::string sp(const SJson& v) {
    std::string s = v.is_string() ? v.get<std::string>() : v.dump();
    for (std::size_t i; (i = s.find("\xc2\xa0")) != std::string::npos;) s.replace(i, 2, " ");
    return s;
}

}  // namespace

TEST_F(UrenScherm, LezersEnPeriodenAlsTabellen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({R"(
const tijd = ['9-12:30', '22-24', '24-2', '2:30', '1u30', '90m', '2:75', '12.30', '0', 'abc', '', '1h30m', '9:00-12.30', '2,5', '22-24:30'];
const getallen = ['1.234,56', '1234,56', '1,234.56', '1.234', '2,5', '2.5', '€ 1.234,50', '', 'abc', '1e5'];
const perioden = [['week', '2024-12-30'], ['week', '2025-01-05'], ['week', '2024-01-17'], ['maand', '2024-01-31'], ['kwartaal', '2024-11-02'],
  ['jaar', '2024-06-01'], ['alles', '2024-06-01']];
return {
  tijd: Object.fromEntries(tijd.map(x => [x, Uren.leesTijd(x)])),
  getallen: Object.fromEntries(getallen.map(x => [x, Uren.lees(x)])),
  perioden: perioden.map(([p, a]) => [Uren.periodeNaam(p, a), Uren.grenzen(p, a)]),
  teksten: [Uren.urenTekst(150), Uren.kmTekst(42.25), Uren.getal(1234.5, 2), Uren.getal(0.23, 4)],
};)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 2u) << r.run.uit;
    const SJson& a = r.waarden[1];
    const SJson& tijd = a["tijd"];
    EXPECT_EQ(tijd["9-12:30"], (SJson{{"begin", "09:00"}, {"eind", "12:30"}}));
    EXPECT_EQ(tijd["22-24"], (SJson{{"begin", "22:00"}, {"eind", "00:00"}}));
    EXPECT_EQ(tijd["24-2"], (SJson{{"fout", "Geen geldige tijd"}}));
    EXPECT_EQ(tijd["22-24:30"], (SJson{{"fout", "Geen geldige tijd"}})) << "midnight is the latest end";
    EXPECT_EQ(tijd["9:00-12.30"], (SJson{{"begin", "09:00"}, {"eind", "12:30"}}));
    for (auto [in, min] : std::vector<std::pair<const char*, int>>{
             {"2:30", 150}, {"1u30", 90}, {"90m", 90}, {"2:75", 195}, {"12.30", 738}, {"1h30m", 90}, {"2,5", 150}})
        EXPECT_EQ(tijd[in], (SJson{{"minuten", min}})) << in;
    for (const char* in : {"0", "abc"})
        EXPECT_EQ(tijd[in], (SJson{{"fout", "Typ bijvoorbeeld 2,5 of 2:30 of 9-12:30"}})) << in;
    EXPECT_EQ(tijd[""], (SJson{{"leeg", true}}));
    const SJson& g = a["getallen"];
    for (const char* in : {"1.234,56", "1234,56", "1,234.56"}) EXPECT_DOUBLE_EQ(g[in].get<double>(), 1234.56) << in;
    EXPECT_EQ(g["1.234"], 1234) << "a Dutch screen reads the dot as thousands";
    EXPECT_EQ(g["2,5"], 2.5);
    EXPECT_EQ(g["2.5"], 2.5);
    EXPECT_EQ(g["€ 1.234,50"], 1234.5);
    EXPECT_TRUE(g[""].is_null());
    EXPECT_TRUE(g["abc"].is_null());
    EXPECT_TRUE(g["1e5"].is_null()) << "no exponents in a rate field";
    const SJson& p = a["perioden"];
    EXPECT_EQ(p[0][0], "Week 1 · 30 dec – 5 jan 2025");
    EXPECT_EQ(p[0][1], (SJson{{"van", "2024-12-30"}, {"tot", "2025-01-05"}}));
    EXPECT_EQ(p[1][0], "Week 1 · 30 dec – 5 jan 2025") << "a Sunday lies in the week of the Monday before";
    EXPECT_EQ(p[2][0], "Week 3 · 15 jan – 21 jan 2024");
    EXPECT_EQ(p[3][0], "januari 2024");
    EXPECT_EQ(p[3][1], (SJson{{"van", "2024-01-01"}, {"tot", "2024-01-31"}}));
    EXPECT_EQ(p[4][0], "4e kwartaal 2024");
    EXPECT_EQ(p[4][1], (SJson{{"van", "2024-10-01"}, {"tot", "2024-12-31"}}));
    EXPECT_EQ(p[5][0], "2024");
    EXPECT_EQ(p[6][0], "Alle uren en ritten");
    EXPECT_EQ(p[6][1], (SJson{{"van", ""}, {"tot", ""}}));
    EXPECT_EQ(a["teksten"], (SJson{"2,5 uur", "42,3 km", "1234,5", "0,23"}));
}

TEST_F(UrenScherm, RijenFiltersTotalenEnSnelleInvoer) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({
        DATA + TONEN + R"(
return {
  periode: ur('.ur-periode').textContent, rijen: cellen().length, tel: ur('.ur-tel').textContent,
  status: alle('#uren .ur-status button').map(b => b.textContent),
  totalen: kaart(), open: alle('#uren .ur-openregel').map(e => sp(e.textContent)),
  markup: !!q('#uren .ur-openlijst b'),
  staven: alle('#uren .ur-staaf').map(e => e.querySelector('.ur-swaarde').textContent),
  lijst: vragen('uren_lijst').pop()[1],
  factuur: cellen().find(c => c.includes('Remmen')),
};)",
        "@schermafdruk " + afdruk("uren.png") + " 1500x900",
        R"(
// Search and filters: the count shows what is hidden.
typ(ur('.ur-pane:not([hidden]) .ur-zoek'), 'oven');
await wacht(() => cellen().length === 1);
const zoek = ur('.ur-tel').textContent;
typ(ur('.ur-pane:not([hidden]) .ur-zoek'), '');
await wacht(() => cellen().length === 4);
kies(ur('.ur-fklant'), String(ids.b));
const klantfilter = { tel: ur('.ur-tel').textContent, status: alle('#uren .ur-status button').map(b => b.textContent), gekozen: ur('.ur-fklant').classList.contains('ur-gekozen') };
kies(ur('.ur-fklant'), '');
// An invoiced row: no delete, no edit, but a copy dated today.
const g = Uren.grid();
g.setFocus(ids.u4);
const gefactureerd = { weg: ur('.ur-pane:not([hidden]) .ur-weg').disabled, markeer: ur('.ur-pane:not([hidden]) .ur-markeer').textContent };
klik(ur('.ur-pane:not([hidden]) .ur-bewerk'));
const toastNa = toastTekst();
const dialoogNa = !!Dialoog.boven();
klik(ur('.ur-pane:not([hidden]) .ur-kopie'));
await wacht(() => dlg() && veld('tijd'));
await wachtTotRustig();
const kopie = { titel: dlg().querySelector('.dlg-titel').textContent, datum: veld('datum').value, tijd: veld('tijd').value, klant: veld('klant').value, tarief: veld('tarief').value };
Dialoog.boven().sluit();
await wachtTotRustig();
g.setFocus(ids.u3);
const niet = { markeer: ur('.ur-pane:not([hidden]) .ur-markeer').disabled, weg: ur('.ur-pane:not([hidden]) .ur-weg').disabled };
return { zoek, klantfilter, gefactureerd, toastNa, dialoogNa, kopie, niet };)",
        R"(
// Adding outside the period, with the filter on "Gefactureerd": the period follows the date,
// the filter falls back to "Alle" and the new row is focused.
klik('#uren [data-filter=gefactureerd]');
const gefiltered = cellen().length;
const qe = s => q('#uren .ur-snel ' + s);
qe('.ur-qdatum').value = '2025-02-03';
qe('.ur-qdatum').dispatchEvent(new Event('change'));
qe('.ur-qtijd').value = '';
klik(qe('.ur-toevoegen'));
const leeg = { hint: ur('.ur-hint').textContent, rood: ur('.ur-hint').classList.contains('err') };
qe('.ur-qtijd').value = 'abc';
klik(qe('.ur-toevoegen'));
const fout = ur('.ur-hint').textContent;
kies(qe('.ur-qklant'), String(ids.a));
await wachtTotRustig();
const voorstel = qe('.ur-qtarief').value;
qe('.ur-qtijd').value = '2:30';
qe('.ur-qoms').value = 'Nieuwe oven <script>';
const n = vragen('uren_lijst').length;
klik(qe('.ur-toevoegen'));
await geladen(n + 1);
const opgeslagen = vragen('uur_opslaan').pop()[1];
const g = Uren.grid();
return { gefiltered, leeg, fout, voorstel, opgeslagen, periode: ur('.ur-periode').textContent, status: localStorage.getItem('ur.status'),
  actief: q('#uren [data-filter].actief').dataset.filter, focus: g.focusedKey, nieuweRij: cellen().map(c => c[8]), toast: toastTekst(),
  lijst: vragen('uren_lijst').pop()[1], tijdVeld: document.activeElement === qe('.ur-qtijd') };)",
        R"(
// Trips: private km are kilometres minus business km.
klik('#uren .ur-vorige');
await wachtTotRustig();
klik('#uren .ur-nu');
await wachtTotRustig();
toets(document.body, 'r', { altKey: true });
await wachtTotRustig();
return { soort: localStorage.getItem('ur.soort'), totalen: kaart(), rij: cellen()[0], kop: alle('#uren .ur-pane:not([hidden]) th').map(t => t.textContent),
  staaf: q('#uren .ur-dagen .ur-kaartkop').textContent };)",
        "@schermafdruk " + afdruk("ritten.png") + " 1500x900",
        R"(
// "alles": arrows off, empty bounds, the bars per year.
kies(ur('.ur-per'), 'alles');
await wachtTotRustig();
const uit = { lijst: vragen('uren_lijst').pop()[1], vorige: ur('.ur-vorige').disabled, volgende: ur('.ur-volgende').disabled,
  periode: ur('.ur-periode').textContent, staven: alle('#uren .ur-staaf .ur-slabel').map(e => e.textContent), per: localStorage.getItem('ur.per') };
toets(document.body, 'u', { altKey: true });
kies(ur('.ur-per'), 'week');
await wachtTotRustig();
return uit;)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 8u) << r.run.uit;
    const SJson& a = r.waarden[1];
    EXPECT_EQ(a["periode"], "Week 11 · 10 maa – 16 maa 2025") << "the first three letters of the month's name";
    EXPECT_EQ(a["lijst"], (SJson{{"van", "2025-03-10"}, {"tot", "2025-03-16"}}));
    EXPECT_EQ(a["rijen"], 4);
    EXPECT_EQ(a["tel"], "4");
    EXPECT_EQ(a["status"], (SJson{"Alle 4", "Te factureren 2", "Gefactureerd 1", "Niet declarabel 1"}));
    // 3:30 + 1:30 + 1:00 + 2:00 = 8:00, of which 7:00 billable (88 %); 210 + 120 + 160 = 490.
    EXPECT_EQ(a["totalen"], (SJson{"Uren8:00", "Declarabel7:00 (88 %)", "Bedrag€ 490,00", "Te factureren€ 330,00"})) << a;
    EXPECT_EQ(a["open"], (SJson{"<b>Bakkerij</b> & Zn€ 219,66Factureren", "Fietsenmaker Van Dijk€ 120,00Factureren"}))
        << "hours 210 plus the trip's 42 business km at 0,23; the invoiced and the not billable hours are not open";
    EXPECT_EQ(a["markup"], false);
    EXPECT_EQ(a["staven"], (SJson{"3:30", "3:30", "1:00", "", "", "", ""}));
    ASSERT_TRUE(a["factuur"].is_array()) << a;
    EXPECT_EQ(a["factuur"][12], "Gefactureerd");
    EXPECT_EQ(a["factuur"][13], r.waarden[1]["factuur"][13]);
    EXPECT_FALSE(a["factuur"][13].get<std::string>().empty()) << "the invoice's number";

    const SJson& b = r.waarden[3];
    EXPECT_EQ(b["zoek"], "1 van 4");
    EXPECT_EQ(b["klantfilter"]["tel"], "2 van 4");
    EXPECT_EQ(b["klantfilter"]["status"], (SJson{"Alle 2", "Te factureren 1", "Gefactureerd 1", "Niet declarabel 0"}));
    EXPECT_EQ(b["klantfilter"]["gekozen"], true);
    EXPECT_EQ(b["gefactureerd"]["weg"], true);
    EXPECT_EQ(b["gefactureerd"]["markeer"], "Vrijgeven…");
    EXPECT_EQ(b["toastNa"].get<std::string>().rfind("Gefactureerd (", 0), 0u) << b["toastNa"];
    EXPECT_NE(b["toastNa"].get<std::string>().find("): wijzigen kan niet meer."), std::string::npos) << b["toastNa"];
    EXPECT_EQ(b["dialoogNa"], false);
    EXPECT_EQ(b["kopie"]["titel"], "Nieuw uur");
    EXPECT_EQ(b["kopie"]["datum"], "2025-03-12");
    EXPECT_EQ(b["kopie"]["tijd"], "2:00");
    EXPECT_EQ(b["kopie"]["tarief"], "80");
    EXPECT_EQ(b["niet"]["markeer"], true);
    EXPECT_EQ(b["niet"]["weg"], false);

    const SJson& c = r.waarden[4];
    EXPECT_EQ(c["gefiltered"], 1);
    EXPECT_EQ(c["leeg"]["hint"], "Vul een tijd in.");
    EXPECT_EQ(c["leeg"]["rood"], true);
    EXPECT_EQ(c["fout"], "Typ bijvoorbeeld 2,5 of 2:30 of 9-12:30");
    EXPECT_EQ(c["voorstel"], "60") << "the default rate for a customer without one";
    EXPECT_EQ(c["opgeslagen"]["datum"], "2025-02-03");
    EXPECT_EQ(c["opgeslagen"]["minuten"], 150);
    EXPECT_EQ(c["opgeslagen"]["tarief"], 60);
    EXPECT_EQ(c["periode"], "Week 6 · 3 feb – 9 feb 2025");
    EXPECT_EQ(c["lijst"], (SJson{{"van", "2025-02-03"}, {"tot", "2025-02-09"}}));
    EXPECT_EQ(c["status"], "alle");
    EXPECT_EQ(c["actief"], "alle");
    EXPECT_EQ(c["nieuweRij"], (SJson{"Nieuwe oven <script>"}));
    EXPECT_TRUE(c["focus"].is_number() && c["focus"].get<int>() > 0) << c;
    EXPECT_EQ(c["toast"], "Uur toegevoegd");
    EXPECT_EQ(c["tijdVeld"], true);

    const SJson& d = r.waarden[5];
    EXPECT_EQ(d["soort"], "ritten");
    EXPECT_EQ(d["totalen"], (SJson{"Gereden50 km", "Zakelijk42 km", "Privé8 km", "Te factureren€ 9,66"})) << d;
    EXPECT_EQ(d["staaf"], "Kilometerstotaal 50 km");

    const SJson& e = r.waarden[7];
    EXPECT_EQ(e["lijst"], (SJson{{"van", ""}, {"tot", ""}}));
    EXPECT_EQ(e["vorige"], true);
    EXPECT_EQ(e["volgende"], true);
    EXPECT_EQ(e["periode"], "Alle uren en ritten");
    EXPECT_EQ(e["staven"], (SJson{"2025"}));
    EXPECT_EQ(e["per"], "alles");
}
