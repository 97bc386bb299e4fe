// The lists through the real window on a file of thousands of rows: each list puts only the
// rows in sight in the page when its tab opens, after a reload, after a filter and after a
// sort, and its scroll area is no higher than the window (a holder that grows with its rows
// lets the list draw them all, and every redraw then draws more).
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/db.h"
#include "gereedschap.h"
#include "nieuwedbscherm.h"

using vz::toets::SJson;

namespace {

constexpr int RIJEN = 3000;

const std::string BEGIN = R"(
await wacht(() => window.vzKlaar);
const klik = s => q(s).click();
const knop = (houder, woord) => [...document.querySelectorAll(houder + ' button')].find(b => b.textContent.trim() === woord);
// The rows a list has put in the page (its spacers not counted), and what the page holds in all.
const rijen = lijst => document.querySelectorAll(lijst + ' tbody tr[data-i]').length;
const telling = lijst => ({ rijen: rijen(lijst), hoog: q(lijst + ' .grid-scroll').clientHeight, venster: innerHeight,
  pagina: document.querySelectorAll('tbody tr[data-i]').length });
// The list's state after each action, once the page has nothing pending.
const meet = async (tab, lijst, acties) => {
  toonTab(tab);
  await wacht(() => rijen(lijst) > 0, 60000);
  await wachtTotRustig(60000);
  const uit = { open: telling(lijst) };
  for (const [naam, actie] of Object.entries(acties)) {
    await actie();
    await wachtTotRustig(60000);
    await wacht(() => rijen(lijst) > 0, 60000);
    uit[naam] = telling(lijst);
  }
  return uit;
};
const sorteer = lijst => () => q(lijst + ' th:nth-child(2)').click();
)";

class LijstenScherm : public vz::toets::NieuweDbScherm {
protected:
    LijstenScherm() : NieuweDbScherm(BEGIN) {}

    // Thousands of customers, products, quotes, bank transactions and expenses, in one
    // transaction over a counter.
    void vullen() {
        auto bestand = vz::Db::openen(db().string());
        ASSERT_TRUE(bestand) << bestand.error();
        const std::string n = std::to_string(RIJEN);
        const std::string r = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " + n + ") ";
        auto ok = bestand->exec(
            "BEGIN;" + r +
            "INSERT INTO klanten (KlantID, Bedrijfsnaam) SELECT n, 'Klant ' || n FROM r;" + r +
            "INSERT INTO klantlocaties (KlantID, Adres, Plaats, IsHoofdLocatie, IsFactuurAdres) SELECT n, 'Weg ' || n, "
            "'Plaats ' || (n % 50), 1, 1 FROM r;" + r +
            "INSERT INTO producten (ProductCode, Omschrijving, PrijsExclBTW, VoorraadBijhouden) SELECT 'P' || n, "
            "'Product ' || n, n % 90 + 0.5, n % 2 FROM r;" + r +
            "INSERT INTO cards (MasterID, CardType, CardStatus, KlantID, CardDatum, CardID, CardsEngine, FullCardID, "
            "TotaalBedragExclBTW, TotaalBedragInclBTW) SELECT n, 1, 2, 1 + n % 100, date('2025-01-01', '+' || (n % 360) "
            "|| ' days'), n, 1, 'O' || n, 100, 121 FROM r;" + r +
            "INSERT INTO banktransacties (Referentie, Datum, Bedrag, Naam, Omschrijving) SELECT 'ref' || n, "
            "date('2025-01-01', '+' || (n % 360) || ' days'), n % 400 + 0.25, 'Tegenpartij ' || n, 'Betaling ' || n "
            "FROM r;" + r +
            "INSERT INTO uitgaven (Datum, Titel) SELECT date('2025-01-01', '+' || (n % 360) || ' days'), 'Uitgave ' || n "
            "FROM r;"
            "COMMIT;");
        ASSERT_TRUE(ok) << ok.error();
    }
};

struct Lijst {
    const char* tab;
    const char* lijst;  // the list's element
    const char* acties; // JS object: name → async action
};

const Lijst LIJSTEN[] = {
    {"klanten", "#klanten .kl-grid",
     "{ herladen: () => reloadKlanten(), zoeken: () => typ('#klanten input[type=search]', '1'), "
     "sorteren: sorteer('#klanten .kl-grid') }"},
    {"producten", "#producten .pgrid",
     "{ herladen: () => kies('#producten .p-vip', 'alles'), filter: () => klik('#producten [data-filter=voorraad]'), "
     "zoeken: () => typ('#producten .p-zoek', '1'), sorteren: sorteer('#producten .pgrid') }"},
    {"offertes", "#offertes .dl-grid",
     "{ herladen: () => knop('#offertes', 'Vernieuwen').click(), zoeken: () => typ('#offertes .dl-zoek', '1'), "
     "sorteren: sorteer('#offertes .dl-grid') }"},
    {"bank", "#bank .bank-grid",
     "{ herladen: () => knop('#bank', 'Vernieuwen').click(), zoeken: () => typ('#bankZoek', '1'), "
     "sorteren: sorteer('#bank .bank-grid') }"},
    {"uitgaven", "#uitgaven .uitg-grid", "{ sorteren: sorteer('#uitgaven .uitg-grid') }"},
};

}  // namespace

TEST_F(LijstenScherm, ElkeLijstTekentAlleenDeRijenInZicht) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vullen();
    std::vector<std::string> stappen;
    for (const auto& l : LIJSTEN)
        stappen.push_back(std::string("return await meet('") + l.tab + "', '" + l.lijst + "', " + l.acties + ");");
    stappen.push_back("@schermafdruk " + afdruk("lijst-uitgaven.png"));
    stappen.push_back("toonTab('producten'); await wachtTotRustig(60000); return null;");
    stappen.push_back("@schermafdruk " + afdruk("lijst-producten.png"));
    auto r = draai(stappen);
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_GE(r.waarden.size(), std::size(LIJSTEN));
    for (std::size_t i = 0; i < std::size(LIJSTEN); ++i) {
        const SJson& m = r.waarden[i];
        ASSERT_TRUE(m.is_object()) << LIJSTEN[i].tab << ": " << m;
        for (const auto& [actie, t] : m.items()) {
            SCOPED_TRACE(std::string(LIJSTEN[i].tab) + " " + actie + ": " + t.dump());
            // A window of 880 pixels holds some 35 rows of 25; the list draws those and 20 beside.
            EXPECT_GE(t["rijen"].get<int>(), 20);
            EXPECT_LE(t["rijen"].get<int>(), 100);
            EXPECT_LE(t["hoog"].get<int>(), t["venster"].get<int>());
            EXPECT_LE(t["pagina"].get<int>(), 400);
        }
    }
}

// A list in a holder that grows with it and scrolls itself (a dialog, a settings page): after
// its holder has scrolled far down, the row in the middle of what the window shows is a drawn
// row of the list, not a spacer, and the list still holds only a window of rows.
TEST_F(LijstenScherm, EenLijstInEenMeegroeiendeHouderTekentWatDieHouderToont) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({R"(
const houder = document.createElement('div');
houder.style.cssText = 'position:fixed;left:20px;top:100px;width:600px;height:400px;overflow:auto;z-index:70;background:#fff';
const vak = document.createElement('div');
houder.append(vak);
document.body.append(houder);
const g = new Grid(vak, { id: 'proef', key: 'n', columns: [{ field: 'n', title: 'Nr', type: 'int' }, { field: 't', title: 'Tekst' }] });
g.setData(Array.from({ length: 3000 }, (_, i) => ({ n: i + 1, t: 'Regel ' + (i + 1) })));
await wachtTotRustig();
const uit = [];
for (const naar of [0, 30000, 60000]) {
  houder.scrollTop = naar;
  houder.dispatchEvent(new Event('scroll'));
  await wacht(() => {
    const b = houder.getBoundingClientRect();
    const tr = document.elementFromPoint(b.left + 100, b.top + b.height / 2)?.closest('tr');
    return tr && tr.dataset.i !== undefined;
  });
  const b = houder.getBoundingClientRect();
  const tr = document.elementFromPoint(b.left + 100, b.top + b.height / 2).closest('tr');
  uit.push({ naar, midden: Number(tr.dataset.i), rijen: vak.querySelectorAll('tbody tr[data-i]').length });
}
houder.remove();
return uit;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u);
    const SJson& uit = r.waarden[0];
    ASSERT_EQ(uit.size(), 3u) << uit;
    int vorige = -1;
    for (const auto& m : uit) {
        SCOPED_TRACE(m.dump());
        EXPECT_GT(m["midden"].get<int>(), vorige);  // further down, further in the list
        vorige = m["midden"].get<int>();
        EXPECT_LE(m["rijen"].get<int>(), 100);
    }
    // 30 000 pixels down, at some 25 pixels a row, is past row 1000.
    EXPECT_GT(uit[1]["midden"].get<int>(), 1000) << uit;
}

// A list makes a cell's text only when it is needed, and the rest in idle time after its
// paint: the rows drawn, a search typed at once after the data came (before any text of the
// rows below was made), the same search once the idle time made them all, and the texts after
// new data are each what formatting every cell up front gives, for every kind of column.
TEST_F(LijstenScherm, EenLijstMaaktZijnTekstenAlsZeNodigZijnGelijkAanVooraf) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({R"(
const vak = document.createElement('div');
vak.style.cssText = 'position:fixed;left:20px;top:100px;width:900px;height:400px;z-index:70;background:#fff';
document.body.append(vak);
const kolommen = [{ field: 'n', title: 'Nr', type: 'int' }, { field: 'bedrag', title: 'Bedrag', type: 'money' },
  { field: 'dag', title: 'Datum', type: 'date' }, { field: 'CardStatus', title: 'Status', type: 'status' },
  { field: 'pct', title: 'Pct', type: 'pct' }, { field: 'aan', title: 'Aan', type: 'bool' },
  { field: 'aantal', title: 'Aantal', type: 'aantal' }, { field: 't', title: 'Tekst' }];
const g = new Grid(vak, { id: 'proef-teksten', key: 'n', columns: kolommen });
const maak = d => Array.from({ length: 3000 }, (_, i) => ({ n: i + 1, bedrag: i * 1.25 + d, Valuta: i % 7 ? 'EUR' : 'USD',
  dag: 45000 + i, CardStatus: i % 12, pct: i % 3 ? 21 : null, aan: i % 2, aantal: i / 8, t: 'Regel ' + (i + 1) }));
// What formatting every cell up front gives: the texts of a row, and a search over them.
const vooraf = rij => kolommen.map(k => _celTekst(k, rij));
const gevonden = (alle, z) => alle.filter(rij => vooraf(rij).some(x => String(x).toLowerCase().includes(z))).map(rij => rij.n);
const getekend = () => [...vak.querySelectorAll('tbody tr[data-i]')].map(tr => ({ i: Number(tr.dataset.i), cellen: [...tr.children].map(td => td.textContent) }));
const klopt = () => getekend().every(({ i, cellen }) => JSON.stringify(cellen) === JSON.stringify(vooraf(g.view[i])));
const uit = {};
let lijst = maak(0);
g.setData(lijst);
uit.getekend = getekend().length;
uit.tekenKlopt = klopt();
// Rows far below the drawn ones: an amount, a date and a status text of theirs.
uit.zoekVroeg = [];
uit.zoekVooraf = [];
for (const z of ['3.711,25', '10-03-2027', 'aangemaand', 'us$']) {
  g.setSearch(z);
  uit.zoekVroeg.push(g.view.map(rij => rij.n));
  uit.zoekVooraf.push(gevonden(lijst, z.toLowerCase()));
  g.setSearch('');
}
lijst = maak(0.5);
g.setData(lijst);
await wacht(() => lijst.every(rij => rij._t && kolommen.every(k => rij._t[k.field] !== undefined)), 30000);
uit.vulKlopt = lijst.every(rij => JSON.stringify(kolommen.map(k => rij._t[k.field])) === JSON.stringify(vooraf(rij)));
g.setSearch('3.711,75');
uit.zoekLaat = g.view.map(rij => rij.n);
uit.zoekLaatVooraf = gevonden(lijst, '3.711,75');
g.setSearch('');
uit.nieuwKlopt = klopt();
vak.remove();
return uit;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u);
    const SJson& uit = r.waarden[0];
    EXPECT_GT(uit["getekend"].get<int>(), 0) << uit;
    EXPECT_TRUE(uit["tekenKlopt"].get<bool>()) << uit;
    EXPECT_EQ(uit["zoekVroeg"], uit["zoekVooraf"]) << uit;
    for (const auto& z : uit["zoekVooraf"]) EXPECT_FALSE(z.empty()) << uit;  // each search finds rows below
    EXPECT_TRUE(uit["vulKlopt"].get<bool>()) << uit;
    EXPECT_EQ(uit["zoekLaat"], uit["zoekLaatVooraf"]) << uit;
    EXPECT_FALSE(uit["zoekLaatVooraf"].empty()) << uit;
    EXPECT_TRUE(uit["nieuwKlopt"].get<bool>()) << uit;
}

// A list sorted on a text column shows its rows in the order of a stable sort with the
// Dutch collator (numbers by value, case and accents alike), both ways, and one sorted on a
// number column by value: on texts with ties in case, empty values, null, numbers as text
// and as numbers, leading zeros, accents, punctuation, and many generated from a small
// alphabet that meets every such case, with the drawn rows' texts those of the rows in order.
TEST_F(LijstenScherm, EenGesorteerdeLijstStaatZoalsDeCollatorZeOrdent) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({R"(
const vak = document.createElement('div');
vak.style.cssText = 'position:fixed;left:20px;top:100px;width:600px;height:400px;z-index:70;background:#fff';
document.body.append(vak);
const vast = ['Bedrijf 10 B.V.', 'bedrijf 9 b.v.', 'Bedrijf 9 B.V.', '', null, undefined, 'BEDRIJF 9 B.V.', 'Éclair', 'eclair',
  'Eclair', 'ecl', 'Product nummer 2', 'Product nummer 10', 'Product nummer 02', 'Product nummer 002', 'x-1', 'x.1', 'x 1',
  'x1', 'x,1', 'ijs', 'IJs', 'yak', 'iz', 'Ångström', 'angstrom', 'Zoë', 'zoe', '12345678901234567890', '9', 9, 10, 0, '0',
  '00', '1.5', '1,5', 'a  b', 'a b', '  ', '-', '.', 'Straße', 'strasse', 'ærø', 'Œuvre', 'oeuvre', '€ 5', '$ 5', 'naïef',
  'naief', 'a_b', 'a-b', 'a.b', 'A-B', '1'.repeat(45), '9'.repeat(44), 'a' + '5'.repeat(41), 'a' + '6'.repeat(40),
  'a' + '4'.repeat(39) + 'b'];
let zaad = 7;
const kans = m => { zaad = (zaad * 1103515245 + 12345) % 2147483648; return zaad % m; };
const letters = ' -.,_0123456789aAbBéiIjJyYzZ';
const gemaakt = Array.from({ length: 3000 }, () => { let s = ''; for (let l = kans(8); l > 0; --l) s += letters[kans(letters.length)]; return s; });
const dagen = ['2024-03-01', '2023-12-31', '2024-03-01 09:30', '', null, '2024-02-29', '1999-01-01', '2024-03-01'];
const lijst = vast.concat(gemaakt).map((t, n) => ({ n, t, g: n % 5 ? String(n % 37) : n % 3 ? null : 'x', dt: dagen[n % 8] }));
const g = new Grid(vak, { id: 'proef-sorteren', key: 'n', columns: [{ field: 'n', title: 'Nr', type: 'int' },
  { field: 't', title: 'Tekst' }, { field: 'g', title: 'Getal', type: 'num' }, { field: 'dt', title: 'Datum', type: 'date' }] });
const collator = new Intl.Collator('nl', { numeric: true, sensitivity: 'base' });
// Dates are ISO text: in the order of their characters, the empty ones first.
const verwacht = (veld, d, soort) => lijst.slice().sort((a, b) => soort === 'getal'
  ? ((Number(a[veld]) || 0) - (Number(b[veld]) || 0)) * d
  : soort === 'datum' ? (String(a[veld] ?? '') < String(b[veld] ?? '') ? -1 : String(a[veld] ?? '') > String(b[veld] ?? '') ? 1 : 0) * d
  : collator.compare(String(a[veld] ?? ''), String(b[veld] ?? '')) * d).map(r => r.n);
g.setData(lijst);
const uit = [];
for (const [veld, soort] of [['t', 'tekst'], ['g', 'getal'], ['dt', 'datum']]) {
  for (const d of [1, -1]) {
    // The header is drawn again at each click.
    while (!g.sort || g.sort.field !== veld || g.sort.dir !== d) vak.querySelector('th[data-f="' + veld + '"]').click();
    await wachtTotRustig();
    const getekend = [...vak.querySelectorAll('tbody tr[data-i]')].map(tr => tr.children[1].textContent);
    uit.push({ veld, d, gelijk: JSON.stringify(g.view.map(r => r.n)) === JSON.stringify(verwacht(veld, d, soort)),
      tekenGelijk: getekend.length > 0 && getekend.every((x, i) => x === String(g.view[i].t ?? '')) });
  }
}
vak.remove();
return uit;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u);
    const SJson& uit = r.waarden[0];
    ASSERT_EQ(uit.size(), 6u) << uit;
    for (const auto& m : uit) {
        EXPECT_TRUE(m["gelijk"].get<bool>()) << m;
        EXPECT_TRUE(m["tekenGelijk"].get<bool>()) << m;
    }
}

// A customer clicked in the customers' list shows its documents at once; one reached with the
// arrow keys waits while the focus moves on, and a wait that a click overtook reads nothing.
TEST_F(LijstenScherm, EenGekliksteKlantLeestZijnDocumentenMeteen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vullen();
    auto r = draai({R"(
toonTab('klanten');
await wacht(() => rijen('#klanten .kl-grid') > 0, 60000);
await wachtTotRustig(60000);
const kg = klantGrid, fg = Facturen.grid();
const gevraagd = [];
const echt = window.api;
window.api = (cmd, args) => { if (cmd === 'facturen') gevraagd.push(args.klantId); return echt(cmd, args); };
const trVan = id => kg.tbody.querySelector('tr[data-i="' + kg.view.findIndex(x => x.KlantID === id) + '"]');
const uit = {};
kg.setFocus(kg.view[0].KlantID, true);
await wachtTotRustig(60000);
gevraagd.length = 0;
// The keys: nothing is read at once.
kg.scroll.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }));
const metToets = kg.focusedKey;
uit.naToets = gevraagd.slice();
// A click overtakes that wait: read at once, and only that customer.
const doel = kg.view.find((x, i) => i > 2 && i < 20 && x.KlantID >= 2 && x.KlantID <= 100).KlantID;
trVan(doel).click();
uit.naKlik = gevraagd.slice();
await wachtTotRustig(60000);
uit.alles = gevraagd.slice();
uit.toets = metToets;
uit.doel = doel;
uit.getoond = [...new Set(fg.view.map(x => x.KlantID))];
return uit;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u);
    const SJson& uit = r.waarden[0];
    EXPECT_TRUE(uit["naToets"].empty()) << uit;
    EXPECT_EQ(uit["naKlik"], SJson::array({uit["doel"]})) << uit;
    EXPECT_EQ(uit["alles"], SJson::array({uit["doel"]})) << uit;
    EXPECT_EQ(uit["getoond"], SJson::array({uit["doel"]})) << uit;
}

// A list that got its rows while its tab was hidden and is then asked to show a row far down
// (a customer chosen by number) scrolls to that row: it is drawn, and it stands in sight.
TEST_F(LijstenScherm, EenVerborgenGevuldeLijstScrolltNaarDeGekozenRij) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({R"(
const houder = document.createElement('div');
houder.style.cssText = 'position:fixed;left:20px;top:100px;width:600px;height:400px;display:flex;z-index:70;background:#fff';
houder.hidden = true;
const vak = document.createElement('div');
vak.style.cssText = 'flex:1;display:flex;flex-direction:column;min-height:0';
houder.append(vak);
document.body.append(houder);
const g = new Grid(vak, { id: 'proef-verborgen', key: 'n', columns: [{ field: 'n', title: 'Nr', type: 'int' }, { field: 't', title: 'Tekst' }] });
g.setData(Array.from({ length: 3000 }, (_, i) => ({ n: i + 1, t: 'Regel ' + (i + 1) })));
houder.hidden = false;
g.setFocus(2400, true);
await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
const tr = g.tbody.querySelector('tr.focus');
const b = g.scroll.getBoundingClientRect(), t = tr ? tr.getBoundingClientRect() : null;
const uit = { getekend: !!tr, inZicht: !!t && t.top >= b.top && t.bottom <= b.bottom };
houder.remove();
return uit;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u);
    EXPECT_TRUE(r.waarden[0]["getekend"].get<bool>()) << r.waarden[0];
    EXPECT_TRUE(r.waarden[0]["inZicht"].get<bool>()) << r.waarden[0];
}

// A table of the back end as objects: the same objects as one made column by column for each
// row (the same names in the same order, the same values, a row shorter than its columns with
// the rest undefined, one longer without its extra cells), for plain names and for names an
// object orders or keeps otherwise (repeated, whole numbers, "__proto__", "constructor"), and
// every row an object of its own that a change to another leaves as it was.
TEST_F(LijstenScherm, EenTabelWordtDezelfdeObjectenAlsVeldVoorVeld) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({R"(
const gewoon = t => t.rows.map(r => { const o = {}; t.columns.forEach((k, i) => { o[k] = r[i]; }); return o; });
const beschrijf = o => ({ namen: Object.keys(o), waarden: Object.keys(o).map(k => (o[k] === undefined ? '<undefined>' : o[k])),
  proto: Object.getPrototypeOf(o) === Object.prototype ? 'object' : Object.getPrototypeOf(o) === null ? 'null' : 'ander' });
const cellen = [[1, 'Klant 1', null, 12.5, true], [2, '', 0, -0.01, false], [3, 'Één', undefined], [4, 'x', 'y', 1, 0, 'te veel'], []];
const tabellen = {
  gewoon: ['KlantID', 'Bedrijfsnaam', 'Postcode', 'Saldo', 'Actief'],
  herhaald: ['KlantID', 'Naam', 'KlantID', 'Saldo', 'Naam'],
  getallen: ['KlantID', '1', '0', 'Saldo', '10'],
  proto: ['KlantID', '__proto__', 'Naam', 'Saldo', 'Actief'],
  constructor: ['constructor', 'toString', 'hasOwnProperty', 'valueOf', 'Naam'],
  leeg: [],
};
const uit = {};
for (const [naam, columns] of Object.entries(tabellen)) {
  const t = { columns, rows: cellen.map(r => r.slice()) };
  const a = toObjects(t), b = gewoon(t);
  uit[naam] = JSON.stringify(a.map(beschrijf)) === JSON.stringify(b.map(beschrijf)) ? 'gelijk' : JSON.stringify([a.map(beschrijf), b.map(beschrijf)]);
}
// Rows of their own: a change to one row, or a new name on it, is not seen in another or in a
// table converted after it.
const t = { columns: ['KlantID', 'Naam'], rows: [[1, 'a'], [2, 'b']] };
const [x, y] = toObjects(t);
x.Naam = 'veranderd'; x.Extra = 1;
const [z] = toObjects(t);
uit.eigen = y.Naam === 'b' && !('Extra' in y) && z.Naam === 'a' && !('Extra' in z) && x !== y;
uit.geenTabel = [null, undefined, {}, { columns: [] }, { rows: [] }].map(v => toObjects(v).length);
return uit;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u);
    const SJson& uit = r.waarden[0];
    for (const char* naam : {"gewoon", "herhaald", "getallen", "proto", "constructor", "leeg"})
        EXPECT_EQ(uit[naam], "gelijk") << naam;
    EXPECT_TRUE(uit["eigen"].get<bool>()) << uit;
    EXPECT_EQ(uit["geenTabel"], SJson::array({0, 0, 0, 0, 0})) << uit;
}

// A list's footer shows the count and sums of the rows it shows: after new data, a filter, a
// search, a sort, a column hidden and shown again, and a scroll to far below (which draws
// other rows, not other sums).
TEST_F(LijstenScherm, DeVoetVanEenLijstTeltWatZeToont) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({R"(
const vak = document.createElement('div');
vak.style.cssText = 'position:fixed;left:20px;top:100px;width:700px;height:400px;display:flex;flex-direction:column;z-index:70;background:#fff';
document.body.append(vak);
const g = new Grid(vak, { id: 'proef-voet', key: 'n', footer: true, columns: [{ field: 'n', title: 'Nr', type: 'int' },
  { field: 't', title: 'Tekst' }, { field: 'bedrag', title: 'Bedrag', type: 'money', sum: true },
  { field: 'stuks', title: 'Stuks', type: 'int', sum: true }] });
const maak = d => Array.from({ length: 3000 }, (_, i) => ({ n: i + 1, t: 'Regel ' + (i + 1), bedrag: (i % 100) * 0.25 + d, stuks: i % 7 }));
// What the footer should say: the count, and per column its sum or nothing.
const verwacht = () => g.columns.map((k, i) => (i === 0 ? intFmt(g.view.length) + '×' : !k.sum ? ''
  : k.type === 'money' ? fmtMoney(g.view.reduce((s, r) => s + r[k.field], 0)) : intFmt(g.view.reduce((s, r) => s + r[k.field], 0))));
const voet = () => [...g.tfoot.querySelectorAll('td')].map(td => td.textContent);
const uit = [];
const kijk = naam => uit.push({ naam, getoond: voet(), verwacht: verwacht(), rijen: g.view.length });
g.setData(maak(0)); kijk('data');
g.setFilter(r => r.stuks > 2); kijk('filter');
g.setSearch('regel 1'); kijk('zoeken');
vak.querySelector('th[data-f="bedrag"]').click(); kijk('sorteren');
g.setData(maak(1)); kijk('nieuwe data');
g.alleKolommen.find(k => k.field === 'bedrag').hidden = true; g.herschik(); kijk('kolom weg');
g.alleKolommen.find(k => k.field === 'bedrag').hidden = false; g.herschik(); kijk('kolom terug');
g.setSearch(''); g.setFilter(null);
g.scroll.scrollTop = 2500 * g.rijHoogte;
await wacht(() => g.tbody.querySelector('tr[data-i="2500"]'));
kijk('gescrold');
uit.push({ naam: 'verder getekend', getoond: !!g.tbody.querySelector('tr[data-i="2500"]'), verwacht: true });
vak.remove();
return uit;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u);
    const SJson& uit = r.waarden[0];
    ASSERT_EQ(uit.size(), 9u) << uit;
    for (const auto& m : uit) EXPECT_EQ(m["getoond"], m["verwacht"]) << m;
    // The filter and the search each leave fewer rows, so the footer changed with them.
    EXPECT_GT(uit[0]["rijen"].get<int>(), uit[1]["rijen"].get<int>());
    EXPECT_GT(uit[1]["rijen"].get<int>(), uit[2]["rijen"].get<int>());
}

// The quotes' tab on a file of thousands: its first screenful comes first, with the whole
// list's count and sums in the footer, and is the head of what the whole list shows; then the
// whole list scrolls to its last row, searches, sorts and sums as the plain statement's rows
// say.
TEST_F(LijstenScherm, OffertesEersteSchermEnDanDeHeleLijst) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vullen();
    auto r = draai({R"(
toonTab('offertes');
await wachtTotRustig(60000);
const g = Offertes.grid();
const voet = () => [...q('#offertes tfoot').querySelectorAll('td')].map(td => td.textContent).filter(Boolean);
const echteTotalen = g.setTotalen.bind(g);
let voorlopig = null;
g.setTotalen = t => {
  echteTotalen(t);
  voorlopig = { voet: voet(), kop: g.view.map(r => r.CardsHandle), tel: q('#offertes .dl-tel').textContent };
};
await Offertes.laad();
await wachtTotRustig(60000);
const kaal = await invoke('schermtest_lijst', { naam: 'Offertes' });
const kolom = n => kaal.columns.indexOf(n);
const som = (rijen, n) => rijen.reduce((s, r) => s + (Number(r[kolom(n)]) || 0), 0);
const voetVan = rijen => [intFmt(rijen.length) + '×', fmtMoney(som(rijen, 'TotaalBedragExclBTW')), fmtMoney(som(rijen, 'TotaalBedragInclBTW'))];
const heel = { voet: voet(), kop: g.view.slice(0, voorlopig ? voorlopig.kop.length : 0).map(r => r.CardsHandle), n: g.view.length };
// Scrolled to the end: the last row drawn is the list's last.
g.scroll.scrollTop = g.scroll.scrollHeight;
await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
const drawn = [...g.tbody.querySelectorAll('tr[data-i]')];
const laatste = Number(drawn[drawn.length - 1].dataset.i);
const laatsteNr = g.view[laatste].FullCardID;
const kaalLaatste = kaal.rows[kaal.rows.length - 1][kolom('FullCardID')];
// Searched: the rows whose number holds the text, and their sums.
typ('#offertes .dl-zoek', 'O12');
await wachtTotRustig(60000);
const gezocht = { voet: voet(), n: g.view.length };
const kaalGezocht = kaal.rows.filter(r => String(r[kolom('FullCardID')]).toLowerCase().includes('o12'));
typ('#offertes .dl-zoek', '');
await wachtTotRustig(60000);
// Sorted by a number column, lowest first.
const th = [...q('#offertes thead').querySelectorAll('th')].find(t => t.dataset.f === 'TotaalBedragExclBTW');
th.click();
await wachtTotRustig(60000);
const gesorteerd = g.view.map(r => Number(r.TotaalBedragExclBTW));
const oplopend = gesorteerd.every((v, i) => i === 0 || gesorteerd[i - 1] <= v);
th.click(); th.click();
return { voorlopig, heel, verwacht: voetVan(kaal.rows), kaalN: kaal.rows.length, laatste, laatsteNr, kaalLaatste,
  gezocht, gezochtVerwacht: voetVan(kaalGezocht), gezochtN: kaalGezocht.length, oplopend, gesorteerdN: gesorteerd.length };
)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_FALSE(r.waarden.empty());
    const SJson& m = r.waarden[0];
    SCOPED_TRACE(m.dump());
    ASSERT_TRUE(m["voorlopig"].is_object()) << "the first screenful came first";
    EXPECT_EQ(m["kaalN"], RIJEN);
    EXPECT_EQ(m["voorlopig"]["voet"], m["verwacht"]);
    EXPECT_EQ(m["voorlopig"]["tel"], std::to_string(RIJEN));
    EXPECT_GE(m["voorlopig"]["kop"].size(), 20u);
    EXPECT_LT(m["voorlopig"]["kop"].size(), 200u);
    EXPECT_EQ(m["heel"]["kop"], m["voorlopig"]["kop"]);
    EXPECT_EQ(m["heel"]["voet"], m["verwacht"]);
    EXPECT_EQ(m["heel"]["n"], RIJEN);
    EXPECT_EQ(m["laatste"], RIJEN - 1);
    EXPECT_EQ(m["laatsteNr"], m["kaalLaatste"]);
    EXPECT_EQ(m["gezocht"]["voet"], m["gezochtVerwacht"]);
    EXPECT_EQ(m["gezocht"]["n"], m["gezochtN"]);
    EXPECT_GT(m["gezochtN"].get<int>(), 100);
    EXPECT_TRUE(m["oplopend"].get<bool>());
    EXPECT_EQ(m["gesorteerdN"], RIJEN);
}

// What the tests of the customers' and products' first screenfuls do alike, in the page.
const std::string EERSTE_SCHERM = R"(
// The first screenful as the grid shows it when the whole list's figures come in.
const eersteVangen = (g, voet, sleutel, meer = () => ({})) => {
  const echt = g.setTotalen.bind(g);
  const uit = { v: null };
  g.setTotalen = t => { echt(t); uit.v = { voet: voet(), kop: g.view.map(r => r[sleutel]), n: g.rows.length, ...meer() }; };
  return uit;
};
// Scrolled to the end: the place of the last row drawn.
const naarHetEinde = async g => {
  g.scroll.scrollTop = g.scroll.scrollHeight;
  await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
  const getekend = [...g.tbody.querySelectorAll('tr[data-i]')];
  return Number(getekend[getekend.length - 1].dataset.i);
};
// The plain statement's last value of a column in the collator's order.
const laatsteInVolgorde = (kaal, veld) => {
  const t = kaal.rows.map(r => String(r[kaal.columns.indexOf(veld)] ?? ''));
  return t.sort(collator.compare)[t.length - 1];
};
// A search typed in `vak`: the footer and the rows it leaves; then the search emptied.
const zoekMeting = async (g, vak, tekst, voet) => {
  typ(vak, tekst);
  await wachtTotRustig(60000);
  const uit = { voet: voet(), n: g.view.length };
  typ(vak, '');
  await wachtTotRustig(60000);
  return uit;
};
// The first screenful alone with the whole list's figures, as it stands before the whole rows
// are in, to be looked at.
const alleenEersteScherm = async (g, cmd, args) => {
  g.scroll.scrollTop = 0;
  const a = await api(cmd, { ...args, eerste: g.schermRijen(), totalen: true });
  g.setVoorlopig(toObjects(a));
  g.setTotalen(a);
  await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
  return true;
};
)";

// What such a test finds alike for each list: the first screenful came first, holds about a
// window of rows and is the head of the whole list, with the footer `voet` (the whole list's);
// the whole list ends on the plain statement's last row and searches as it does.
void eerste_scherm_nakijken(const SJson& m, const SJson& voet, const SJson& gezocht_voet) {
    ASSERT_TRUE(m["voorlopig"].is_object()) << "the first screenful came first";
    EXPECT_EQ(m["kaalN"], RIJEN);
    EXPECT_EQ(m["voorlopig"]["voet"], voet);
    EXPECT_GE(m["voorlopig"]["kop"].size(), 20u);
    EXPECT_LT(m["voorlopig"]["kop"].size(), 200u);
    EXPECT_EQ(m["voorlopig"]["n"], m["voorlopig"]["kop"].size());
    EXPECT_EQ(m["heel"]["kop"], m["voorlopig"]["kop"]);
    EXPECT_EQ(m["heel"]["voet"], voet);
    EXPECT_EQ(m["heel"]["n"], RIJEN);
    EXPECT_EQ(m["laatste"], RIJEN - 1);
    EXPECT_EQ(m["laatsteNaam"], m["kaalLaatste"]);
    EXPECT_EQ(m["gezocht"]["voet"], gezocht_voet);
    EXPECT_EQ(m["gezocht"]["n"], m["gezochtN"]);
    EXPECT_GT(m["gezochtN"].get<int>(), 10);
}

// The customers' tab on a file of thousands: its first screenful comes first, in the grid's
// order, with the whole list's count in the footer, and is the head of what the whole list
// shows; then the whole list scrolls to its last row, searches and sorts as the plain
// statement's rows say.
TEST_F(LijstenScherm, KlantenEersteSchermEnDanDeHeleLijst) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vullen();
    auto r = draai({EERSTE_SCHERM + R"(
toonTab('klanten');
await wachtTotRustig(60000);
const g = klantGrid;
const voet = () => [...q('#klanten tfoot').querySelectorAll('td')].map(td => td.textContent).filter(Boolean);
const eerst = eersteVangen(g, voet, 'KlantID');
await reloadKlanten();
await wachtTotRustig(60000);
const voorlopig = eerst.v;
const kaal = await invoke('schermtest_lijst', { naam: 'Klanten' });
const kolom = n => kaal.columns.indexOf(n);
const heel = { voet: voet(), kop: g.view.slice(0, voorlopig ? voorlopig.kop.length : 0).map(r => r.KlantID), n: g.view.length };
const laatste = await naarHetEinde(g);
const kaalLaatste = laatsteInVolgorde(kaal, 'Bedrijfsnaam');
// Searched: the rows that hold the text in a column shown.
const gezocht = await zoekMeting(g, '#findKlanten', 'klant 12', voet);
const kaalGezocht = kaal.rows.filter(r => String(r[kolom('Bedrijfsnaam')]).toLowerCase().includes('klant 12'));
// Sorted by number, falling.
const th = () => [...q('#klanten thead').querySelectorAll('th')].find(t => t.dataset.f === 'KlantID');
th().click(); th().click();
await wachtTotRustig(60000);
const nummers = g.view.map(r => Number(r.KlantID));
const aflopend = nummers.every((v, i) => i === 0 || nummers[i - 1] > v);
th().click();
g.sort = { field: 'Bedrijfsnaam', dir: 1 }; g._layoutBewaren(); g.herschik();
return { voorlopig, heel, kaalN: kaal.rows.length, laatste, laatsteNaam: g.view[laatste].Bedrijfsnaam, kaalLaatste,
  gezocht, gezochtN: kaalGezocht.length, aflopend, gesorteerdN: nummers.length };
)", EERSTE_SCHERM + "return await alleenEersteScherm(klantGrid, 'klanten', { sorteer: { veld: 'Bedrijfsnaam', richting: 1 } });",
                    "@schermafdruk " + afdruk("klanten-eerste-scherm.png")});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_FALSE(r.waarden.empty());
    const SJson& m = r.waarden[0];
    SCOPED_TRACE(m.dump());
    eerste_scherm_nakijken(m, SJson::array({"3.000×"}), SJson::array({std::to_string(m["gezochtN"].get<int>()) + "×"}));
    EXPECT_TRUE(m["aflopend"].get<bool>());
    EXPECT_EQ(m["gesorteerdN"], RIJEN);
}

// The customers' list read again while scrolled shows a first screenful down to the window's
// bottom row, at the place it was scrolled to: the rows it draws there are those the whole list
// then draws at that place. Scrolled deeper than a first screenful reaches, the rows shown stay
// until the whole list is in, at their place too.
TEST_F(LijstenScherm, KlantenGescroldEersteSchermOpZijnPlek) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vullen();
    auto r = draai({EERSTE_SCHERM + R"(
toonTab('klanten');
await wachtTotRustig(60000);
const g = klantGrid;
const getekend = () => [...g.tbody.querySelectorAll('tr[data-i]')].map(tr => [Number(tr.dataset.i), g.view[Number(tr.dataset.i)].KlantID]);
const meting = async rij => {
  g.scroll.scrollTop = rij * g.rijHoogte;
  await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
  const top = g.scroll.scrollTop;
  const eerst = eersteVangen(g, () => null, 'KlantID', () => ({ top: g.scroll.scrollTop, rijen: getekend() }));
  await reloadKlanten();
  await wachtTotRustig(60000);
  delete g.setTotalen;
  return { top, voorlopig: eerst.v, heel: { top: g.scroll.scrollTop, rijen: getekend(), n: g.rows.length } };
};
return { midden: await meting(1000), diep: await meting(2900), hoogte: g.rijHoogte };
)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_FALSE(r.waarden.empty());
    const SJson& m = r.waarden[0];
    SCOPED_TRACE(m.dump());
    const SJson& midden = m["midden"];
    ASSERT_TRUE(midden["voorlopig"].is_object()) << "the first screenful came first";
    EXPECT_EQ(midden["voorlopig"]["top"], midden["top"]);
    EXPECT_GT(midden["voorlopig"]["n"].get<int>(), 1000);
    EXPECT_LT(midden["voorlopig"]["n"].get<int>(), 1200);
    ASSERT_FALSE(midden["voorlopig"]["rijen"].empty());
    // Rows of that place, not the head of the list.
    EXPECT_GE(midden["voorlopig"]["rijen"][0][0].get<int>(), 900);
    EXPECT_GE(midden["voorlopig"]["rijen"].back()[0].get<int>(), 1010);
    EXPECT_EQ(midden["voorlopig"]["rijen"], midden["heel"]["rijen"]);
    EXPECT_EQ(midden["heel"]["top"], midden["top"]);
    EXPECT_EQ(midden["heel"]["n"], RIJEN);
    const SJson& diep = m["diep"];
    EXPECT_TRUE(diep["voorlopig"].is_null()) << "no first screenful that deep";
    EXPECT_EQ(diep["heel"]["top"], diep["top"]);
    ASSERT_FALSE(diep["heel"]["rijen"].empty());
    EXPECT_GE(diep["heel"]["rijen"].back()[0].get<int>(), 2900);
}

// The first screenful of the customers is chosen in the order the page's own collator sorts
// the grid, on every column it is read for, both ways: over names that part any simpler
// order (accents, case, digits, leading zeros, punctuation, empty and missing values, long
// numbers, names from bank statements and e-invoices), the back end's order of the whole list
// is the grid's, row for row, and so is a short head of it.
TEST_F(LijstenScherm, KlantenEersteSchermOrdentAlsDeCollatorVanDePagina) {
    VZ_PROGRAMMA_VEREIST("chromium");
    {
        auto bestand = vz::Db::openen(db().string());
        ASSERT_TRUE(bestand) << bestand.error();
        const char* namen[] = {"Bedrijf 10 B.V.", "bedrijf 9 b.v.", "Bedrijf 9 B.V.", "", "BEDRIJF 9 B.V.", "Éclair",
            "eclair", "Eclair", "ecl", "Product nummer 2", "Product nummer 10", "Product nummer 02",
            "Product nummer 002", "x-1", "x.1", "x 1", "x1", "x,1", "ijs", "IJs", "yak", "iz", "Ångström", "angstrom",
            "Zoë", "zoe", "12345678901234567890", "9", "0", "00", "1.5", "1,5", "a  b", "a b", "  ", "-", ".",
            "Straße", "strasse", "ærø", "Œuvre", "oeuvre", "€ 5", "$ 5", "naïef", "naief", "a_b", "a-b", "a.b", "A-B",
            "111111111111111111111111111111111111111111111", "99999999999999999999999999999999999999999999",
            "a55555555555555555555555555555555555555555", "e\xcc\x81" "clair", "Göteborg", "Södermalm", "Västra Götaland",
            "SupplierTradingName Ltd.", "COMPANY BVBA", "UNIFITS GmbH", "Example Creditor 3 - V1",
            "Example Creditor 3 - V10", "Example Creditor 3 - V2", "'s-Hertogenbosch", "’s-Gravenhage", "Ölmühle",
            "Œ", "Æ", "ß", "„Zon”", "\"Zon\"", "‘t Hoekje", "'t Hoekje", "₧", "pts", "İstanbul", "Łódź", "Ærø", "日本", "Ω", "#1", "(x)", "x (2)", "x (10)"};
        const int n = static_cast<int>(std::size(namen));
        auto begin = bestand->exec("BEGIN");
        ASSERT_TRUE(begin) << begin.error();
        for (int i = 0; i < n; ++i) {
            auto s = bestand->prepare("INSERT INTO klanten (KlantID, Bedrijfsnaam, VolledigeNaam, Telefoon_WERK) VALUES (?1, ?2, ?3, ?4)");
            ASSERT_TRUE(s) << s.error();
            s->bind(1, i + 1).bind(2, namen[i]);
            s->bind(3, namen[(i * 7) % n]);
            s->bind(4, namen[(i * 11) % n]);
            auto ok = s->uitvoeren();
            ASSERT_TRUE(ok) << ok.error();
            if (i % 5 == 3) continue;
            auto l = bestand->prepare("INSERT INTO klantlocaties (KlantID, Adres, Postcode, Plaats, IsHoofdLocatie, IsFactuurAdres) "
                                      "VALUES (?1, ?2, ?3, ?4, 1, 1)");
            ASSERT_TRUE(l) << l.error();
            l->bind(1, i + 1).bind(2, namen[(i * 3) % n]).bind(3, namen[(i * 13) % n]).bind(4, namen[(i * 5) % n]);
            auto lok = l->uitvoeren();
            ASSERT_TRUE(lok) << lok.error();
        }
        ASSERT_TRUE(bestand->exec("COMMIT"));
    }
    auto r = draai({R"(
await wacht(() => window.vzKlaar && window.klantGrid);
const heel = toObjects(await api('klanten', {}));
const vak = document.createElement('div');
vak.style.cssText = 'position:fixed;left:20px;top:100px;width:600px;height:400px;z-index:70;background:#fff';
document.body.append(vak);
const uit = [];
for (const veld of [null, 'KlantID', 'Bedrijfsnaam', 'VolledigeNaam', 'Adres', 'Postcode', 'Woonplaats', 'Telefoon_WERK']) {
  for (const richting of [1, -1]) {
    const g = new Grid(vak, { id: 'proef-klantvolgorde', key: 'KlantID', columns: klantGrid.alleKolommen.map(k => ({ ...k })) });
    g.sort = veld ? { field: veld, dir: richting } : null;
    g.setData(heel.map(r => ({ ...r })));
    const pagina = g.view.map(r => r.KlantID);
    const sorteer = veld ? { sorteer: { veld, richting } } : {};
    const alle = toObjects(await api('klanten', { eerste: heel.length + 3, ...sorteer })).map(r => r.KlantID);
    const kop = toObjects(await api('klanten', { eerste: 7, ...sorteer })).map(r => r.KlantID);
    const eerstAnders = pagina.findIndex((id, i) => alle[i] !== id);
    uit.push({ veld, richting, gelijk: JSON.stringify(alle) === JSON.stringify(pagina), kopGelijk: JSON.stringify(kop) === JSON.stringify(pagina.slice(0, 7)),
      n: alle.length, heel: heel.length, anders: eerstAnders < 0 ? null : [heel.find(r => r.KlantID === pagina[eerstAnders])?.[veld], heel.find(r => r.KlantID === alle[eerstAnders])?.[veld]] });
    if (!veld) break;
  }
}
vak.remove();
return uit;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u);
    const SJson& uit = r.waarden[0];
    ASSERT_EQ(uit.size(), 15u) << uit;
    for (const auto& m : uit) {
        EXPECT_TRUE(m["gelijk"].get<bool>()) << m;
        EXPECT_TRUE(m["kopGelijk"].get<bool>()) << m;
        EXPECT_EQ(m["n"], m["heel"]) << m;
        EXPECT_GT(m["n"].get<int>(), 70) << m;
    }
}

// The products' tab on a file of thousands, with stock, its value and sold quantities: its
// first screenful comes first, in the grid's order, with the whole list's count, footer sums
// and products below their threshold, and is the head of what the whole list shows; then the
// whole list scrolls to its last row, searches, sorts and sums as the plain statement's rows
// say.
TEST_F(LijstenScherm, ProductenEersteSchermEnDanDeHeleLijst) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vullen();
    {
        auto bestand = vz::Db::openen(db().string());
        ASSERT_TRUE(bestand) << bestand.error();
        const std::string r = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 400) ";
        auto ok = bestand->exec(
            "BEGIN; UPDATE producten SET KostprijsExclBTW = ProductID % 7 + 0.25, VoorraadDrempel = ProductID % 5;"
            "INSERT INTO voorraadmutaties (ProductID, Datum, Soort, Hoeveelheid) SELECT ProductID, '2025-01-01 09:00:00', "
            "'telling', ProductID % 13 FROM producten WHERE VoorraadBijhouden = 1;" + r +
            "INSERT INTO cards (CardsHandle, MasterID, CardType, CardStatus, KlantID, CardDatum, CardID, CardsEngine, "
            "FullCardID) SELECT 900000 + n, 900000 + n, 0, 2, 1 + n % 100, '2025-06-01', 900000 + n, 1, 'F' || n FROM r;" + r +
            "INSERT INTO cardlines (CardsHandle, SortOrder, CardLineType, ProductID, Hoeveelheid) SELECT 900000 + r.n, k.n, "
            "0, 1 + (r.n * 7 + k.n * 131) % 3000, 1 + (r.n + k.n) % 3 FROM r CROSS JOIN (SELECT 1 AS n UNION ALL SELECT 2 "
            "UNION ALL SELECT 3) k; COMMIT;");
        ASSERT_TRUE(ok) << ok.error();
    }
    auto r = draai({EERSTE_SCHERM + R"(
toonTab('producten');
await wachtTotRustig(60000);
const g = Producten.grid();
const voet = () => [...q('#producten tfoot').querySelectorAll('td')].map(td => td.textContent).filter(Boolean);
const eerst = eersteVangen(g, voet, 'ProductID', () => ({ telling: q('#producten .p-telling').textContent,
  laag: q('#producten [data-filter="laag"]').textContent }));
// Every period: the plain statement's sold quantities are those of the invoices, all in one year.
kies('#producten .p-vip', 'alles');
await wacht(() => eerst.v, 60000);
await wachtTotRustig(60000);
const voorlopig = eerst.v;
const kaal = await invoke('schermtest_lijst', { naam: 'Producten' });
const kolom = n => kaal.columns.indexOf(n);
const som = (rijen, n) => rijen.reduce((s, r) => s + (Number(r[kolom(n)]) || 0), 0);
const voetVan = rijen => [intFmt(rijen.length) + '×', fmtMoney(som(rijen, 'VoorraadWaarde')), aantalFmt(som(rijen, 'VIP'))];
const heel = { voet: voet(), kop: g.view.slice(0, voorlopig ? voorlopig.kop.length : 0).map(r => r.ProductID), n: g.view.length,
  laag: q('#producten [data-filter="laag"]').textContent };
const laatste = await naarHetEinde(g);
const kaalLaatste = laatsteInVolgorde(kaal, 'Omschrijving');
const gezocht = await zoekMeting(g, '#producten .p-zoek', 'product 12', voet);
const kaalGezocht = kaal.rows.filter(r => String(r[kolom('Omschrijving')]).toLowerCase().includes('product 12'));
// Sorted by the stock value, lowest first.
const th = () => [...q('#producten thead').querySelectorAll('th')].find(t => t.dataset.f === 'VoorraadWaarde');
th().click();
await wachtTotRustig(60000);
const waarden = g.view.map(r => Number(r.VoorraadWaarde) || 0);
const oplopend = waarden.every((v, i) => i === 0 || waarden[i - 1] <= v);
const gesorteerdVoet = voet();
th().click(); th().click();
const laag = kaal.rows.filter(r => Number(r[kolom('TeLaag')]) === 1).length;
return { voorlopig, heel, verwacht: voetVan(kaal.rows), kaalN: kaal.rows.length, laatste, laatsteNaam: g.view[laatste].Omschrijving,
  kaalLaatste, gezocht, gezochtVerwacht: voetVan(kaalGezocht), gezochtN: kaalGezocht.length, oplopend, gesorteerdVoet,
  laagVerwacht: 'Te laag (' + laag + ')', laag };
)", EERSTE_SCHERM + "return await alleenEersteScherm(Producten.grid(), 'producten_lijst', { vip: { van: null, tot: null }, "
                    "sorteer: { veld: 'Omschrijving', richting: 1 } });",
                    "@schermafdruk " + afdruk("producten-eerste-scherm.png")});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_FALSE(r.waarden.empty());
    const SJson& m = r.waarden[0];
    SCOPED_TRACE(m.dump());
    eerste_scherm_nakijken(m, m["verwacht"], m["gezochtVerwacht"]);
    EXPECT_GT(m["laag"].get<int>(), 100);
    EXPECT_EQ(m["voorlopig"]["telling"], std::to_string(RIJEN));
    EXPECT_EQ(m["voorlopig"]["laag"], m["laagVerwacht"]);
    EXPECT_EQ(m["heel"]["laag"], m["laagVerwacht"]);
    EXPECT_TRUE(m["oplopend"].get<bool>());
    EXPECT_EQ(m["gesorteerdVoet"], m["verwacht"]);
}

// The first screenful of the products sorted on their descriptions, read from the
// descriptions' index a group of shared beginnings at a time, is the head of the grid's own
// order, both ways and for every length: over descriptions that part any simpler order
// (accents, case, digits, leading zeros, punctuation, ignorable characters, empty ones, long
// numbers) and groups of one beginning far larger than a screenful.
TEST_F(LijstenScherm, ProductenEersteSchermOrdentAlsDeCollatorVanDePagina) {
    VZ_PROGRAMMA_VEREIST("chromium");
    std::vector<std::string> namen = {"Bedrijf 10 B.V.", "bedrijf 9 b.v.", "Bedrijf 9 B.V.", "", "Éclair", "eclair", "ecl",
        "Product nummer 02", "Product nummer 002", "x-1", "x.1", "x 1", "x1", "x,1", "ijs", "IJs", "yak", "iz", "Ångström",
        "angstrom", "Zoë", "zoe", "12345678901234567890", "9", "0", "00", "1.5", "1,5", "a  b", "a b", "  ", "-", ".",
        "Straße", "strasse", "ærø", "Œuvre", "oeuvre", "€ 5", "$ 5", "naïef", "naief", "a_b", "a-b", "a.b", "A-B",
        "e\xcc\x81" "clair", "'s-Hertogenbosch", "’s-Gravenhage", "„Zon”", "\"Zon\"", "₧", "pts", "İstanbul", "Łódź",
        "日本", "Ω", "#1", "(x)", "x (2)", "x (10)", "\x01" "a", "a\x01" "b", "~"};
    for (const char* begin : {"Product nummer ", "product nummer ", "PRODUCT NUMMER ", "Schroef M", "schroef m", "x"}) {
        for (int i = 1; i <= 130; ++i) namen.push_back(begin + std::to_string(i * 37 % 131));
        for (const char* eind : {"", " ", "0", "007", "7 a", "7a", "7-a", "7.5", "7,5", "7\x01" "3", "7\xcc\x81", "7\xc3\xa9",
                                 "13", "1300000", "99999999999999999999999999999999999999999999", "\xc3\xa9", "a", "Z", "~"})
            namen.push_back(std::string(begin) + eind);
    }
    {
        auto bestand = vz::Db::openen(db().string());
        ASSERT_TRUE(bestand) << bestand.error();
        ASSERT_TRUE(bestand->exec("BEGIN"));
        for (std::size_t i = 0; i < namen.size(); ++i) {
            auto s = bestand->prepare("INSERT INTO producten (ProductID, ProductCode, Omschrijving) VALUES (?1, ?2, ?3)");
            ASSERT_TRUE(s) << s.error();
            const auto id = static_cast<std::int64_t>(i * 7919 % 10007 + 1);
            s->bind(1, id).bind(2, "P" + std::to_string(id)).bind(3, namen[i]);
            auto ok = s->uitvoeren();
            ASSERT_TRUE(ok) << ok.error();
        }
        ASSERT_TRUE(bestand->exec("COMMIT"));
    }
    auto r = draai({R"(
await wacht(() => window.vzKlaar && typeof Producten !== 'undefined');
const vip = { van: null, tot: null };
const heel = toObjects(await api('producten_lijst', { vip }));
const vak = document.createElement('div');
vak.style.cssText = 'position:fixed;left:20px;top:100px;width:600px;height:400px;z-index:70;background:#fff';
document.body.append(vak);
const uit = [];
for (const richting of [1, -1]) {
  const g = new Grid(vak, { id: 'proef-productvolgorde', key: 'ProductID', columns: [{ field: 'ProductID', title: 'Nr', type: 'int' },
    { field: 'Omschrijving', title: 'Omschrijving' }] });
  g.sort = { field: 'Omschrijving', dir: richting };
  g.setData(heel.map(r => ({ ...r })));
  const pagina = g.view.map(r => r.ProductID);
  for (const n of [1, 7, 40, 150, heel.length + 3]) {
    const kop = toObjects(await api('producten_lijst', { vip, eerste: n, sorteer: { veld: 'Omschrijving', richting } })).map(r => r.ProductID);
    const i = pagina.findIndex((id, j) => j < n && kop[j] !== id);
    uit.push({ richting, n, lengte: kop.length, heel: heel.length, gelijk: JSON.stringify(kop) === JSON.stringify(pagina.slice(0, n)),
      anders: i < 0 ? null : [heel.find(r => r.ProductID === pagina[i])?.Omschrijving, heel.find(r => r.ProductID === kop[i])?.Omschrijving] });
  }
}
vak.remove();
return uit;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u);
    const SJson& uit = r.waarden[0];
    ASSERT_EQ(uit.size(), 10u) << uit;
    for (const auto& m : uit) {
        EXPECT_TRUE(m["gelijk"].get<bool>()) << m;
        EXPECT_EQ(m["heel"], namen.size()) << m;
        EXPECT_EQ(m["lengte"], std::min<std::size_t>(m["n"].get<std::size_t>(), namen.size())) << m;
    }
}
