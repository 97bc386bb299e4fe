// The bank tab on a long list through the real window: its first screenful comes first with
// the footer and the filter buttons of the whole list, then the whole list; scrolled to the
// end, searched and sorted it gives what the list's plain statement gives.
#include <gtest/gtest.h>

#include "bankscherm.h"

namespace {

using vz::Json;
using vz::test::BankScherm;

// Three readings of one list are compared: what the page holds just before the whole rows go in,
// what it holds after, and the rows of schermtest_lijst filtered in the script. Expected sums and
// counts are computed there, so few literals depend on the seeded data.
TEST(BankScherm, EersteSchermEnDanDeHeleLijst) {
    // Pasted into both the SQL and the page script, so they agree; the literal "All 3,000" below
    // has to change with it.
    constexpr int N = 3000;
    BankScherm s([](vz::test::TestDb& t) {
        // A WITH clause covers a single statement, so this prefix is put before both inserts that
        // count from 1 to N. Invoice handles start from 100 + n to stay clear of the fixture's 1
        // to 3. For n = 7 the invoice G-00007 totals 17 and the transaction is a credit of 17
        // naming it; n = 1 gives a debit of -0.42. The extra 0.05 keeps debits below zero where n
        // * 37 is a multiple of 1000.
        const std::string r = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                              std::to_string(N) + ") ";
        // Three a day (the higher ID first within one), every fifth processed, every eleventh
        // ignored, every thirteenth from an ignored IBAN; every seventh a credit that pays an
        // open invoice by its number.
        auto k = t.db.exec(
            r + "INSERT INTO cards (CardsHandle, MasterID, KlantID, CompanyID, CardType, CardStatus, CardID, FullCardID, "
                "CardDatum, TotaalBedragInclBTW, Valuta) SELECT 100 + n, 100 + n, 7, 1, 0, 0, 100 + n, 'G-' || "
                "printf('%05d', n), '2023-01-01', 10 + n, '' FROM r WHERE n % 7 = 0;" +
            r + "INSERT INTO banktransacties (ID, Referentie, Rekening, Datum, Bedrag, Naam, Iban, Omschrijving, Status) "
                "SELECT n, 'L' || n, 'NL02ABNA0123456789', date('2023-06-01', '+' || (n / 3) || ' days'), CASE WHEN n % 7 "
                "= 0 THEN 10 + n ELSE -((n * 37) % 1000) / 100.0 - 0.05 END, 'Partij ' || n, CASE WHEN n % 13 = 0 THEN "
                "'NL09GENEGEERD' ELSE '' END, CASE WHEN n % 7 = 0 THEN 'betaling G-' || printf('%05d', n) ELSE 'regel ' "
                "|| n END, CASE WHEN n % 5 = 0 THEN 'verwerkt' WHEN n % 11 = 0 THEN 'genegeerd' ELSE 'nieuw' END FROM r;"
                "INSERT INTO bankibannegeren (Iban, Naam) VALUES ('NL09GENEGEERD', 'Spaar');");
        EXPECT_TRUE(k) << k.error();
    });
    std::vector<Json> w;
    auto stappen = vz::test::BANK_OPENEN;
    // The replaced setData reads the page before passing the rows on, because the real call
    // overwrites the first screenful. It sits on the prototype, so other grids pass straight
    // through, and it is put back once the load is quiet. The plain rows are cut at N because only
    // their first part holds transactions. After scrolling, two animation frames pass before the
    // drawn rows are read, giving the grid time to redraw.
    stappen.push_back(R"(
const N = )" + std::to_string(N) + R"(;
const voet = () => [...document.querySelectorAll('#bank tfoot td')].map(td => nb(td.textContent)).filter(Boolean);
const knop = () => tekst('#bankFilter-open');
// What the tab shows the moment the whole rows come in: the first screenful with its totals.
const echt = Grid.prototype.setData;
let g = null, voorlopig = null;
Grid.prototype.setData = function (rows) {
  if (this.id === 'bank' && this._voorlopig) {
    g = this;
    const volgt = this.view.filter(r => r.voorstelVolgt);
    voorlopig = { voet: voet(), kop: this.view.map(r => r.id), knop: knop(), alle: tekst('#bankFilter-alle'),
      volgt: volgt.map(r => r.id), cel: volgt.length ? nb(this.tbody.querySelector('tr[data-i="' + this.view.indexOf(volgt[0]) + '"]').children[5].textContent) : null };
  }
  return echt.call(this, rows);
};
await Bank.laad();
await wachtTotRustig(60000);
Grid.prototype.setData = echt;
const kaal = await invoke('schermtest_lijst', { naam: 'Bank' });
// The plain statement's transactions (its first part) that the button "To process" shows.
const open = kaal.rows.slice(0, N).filter(r => r[7] === 'nieuw' && r[8] === null);
const voetVan = rijen => [intFmt(rijen.length) + '×', fmtMoney(rijen.reduce((s, r) => s + (Number(r[2]) || 0), 0))].map(nb);
const heel = { voet: voet(), kop: g ? g.view.slice(0, voorlopig.kop.length).map(r => r.id) : null, n: g ? g.view.length : 0,
  knop: knop(), voorgesteld: g ? voorlopig.volgt.filter(id => g.byKey(id) && g.byKey(id).voorstel).length : 0 };
// Scrolled to the end: the last row drawn is the list's last.
g.scroll.scrollTop = g.scroll.scrollHeight;
await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
const getekend = [...document.querySelectorAll('#bank tbody tr[data-i]')];
const laatste = Number(getekend[getekend.length - 1].dataset.i);
const laatsteId = g.view[laatste].id, kaalLaatste = open[open.length - 1][0];
// Searched: the rows whose counterparty holds the text, and their sum.
const zoek = bank('#bankZoek');
zoek.value = 'Partij 12'; zoek.dispatchEvent(new Event('input'));
await wachtTotRustig(60000);
const gezocht = { voet: voet(), n: g.view.length };
const kaalGezocht = open.filter(r => String(r[4]).includes('Partij 12'));
zoek.value = ''; zoek.dispatchEvent(new Event('input'));
await wachtTotRustig(60000);
// Sorted by the amount, lowest first.
const th = [...document.querySelectorAll('#bank thead th')].find(t => t.dataset.f === 'bedrag');
th.click();
await wachtTotRustig(60000);
const gesorteerd = g.view.map(r => Number(r.bedrag));
const oplopend = gesorteerd.every((v, i) => i === 0 || gesorteerd[i - 1] <= v);
const gesorteerdVoet = voet();
th.click(); th.click();
await wachtTotRustig(60000);
g.scroll.scrollTop = 0;
return { voorlopig, heel, verwacht: voetVan(open), openN: open.length, laatste, laatsteId, kaalLaatste,
  gezocht, gezochtVerwacht: voetVan(kaalGezocht), gezochtN: kaalGezocht.length, oplopend, gesorteerdN: gesorteerd.length,
  gesorteerdVoet };)");
    // Steps starting with "@" go to the tool without the page helpers. This one runs last, after
    // the search is cleared and the list is scrolled back to the top.
    stappen.push_back("@schermafdruk " + s.afdruk("bank-groot.png") + " 1440x800");
    ASSERT_TRUE(s.draaien(stappen, w));
    ASSERT_GE(w.size(), 2u);
    const Json& m = w[1];
    SCOPED_TRACE(m.dump());
    // Stays null unless setData ran while the grid was marked _voorlopig; the lookups below need
    // an object.
    ASSERT_TRUE(m["voorlopig"].is_object()) << "the first screenful came first";
    // The early footer must already cover every row to process, not just the ones loaded so far.
    EXPECT_EQ(m["voorlopig"]["voet"], m["verwacht"]);
    EXPECT_EQ(m["heel"]["voet"], m["verwacht"]);
    EXPECT_EQ(m["voorlopig"]["knop"], m["heel"]["knop"]);
    EXPECT_EQ(m["voorlopig"]["alle"], "All 3,000");
    // Enough rows to fill a screen, yet clearly a fraction of the list, so a full load cannot pass
    // as the first screenful.
    EXPECT_GE(m["voorlopig"]["kop"].size(), 20u);
    EXPECT_LT(m["voorlopig"]["kop"].size(), 200u);
    // Same IDs in the same order: rows already shown must not shift when the rest arrives.
    EXPECT_EQ(m["heel"]["kop"], m["voorlopig"]["kop"]);
    EXPECT_EQ(m["heel"]["n"], m["openN"]);
    // The credits of the first screenful wait for their proposals, which the whole list brings.
    EXPECT_GE(m["voorlopig"]["volgt"].size(), 2u);
    EXPECT_EQ(m["voorlopig"]["cel"], "…");
    // Counts the waiting IDs whose full row has a proposal, so equality means none was left
    // without one.
    EXPECT_EQ(m["heel"]["voorgesteld"], m["voorlopig"]["volgt"].size());
    // The drawn row's index counts from 0, hence the minus one.
    EXPECT_EQ(m["laatste"].get<int>(), m["openN"].get<int>() - 1);
    EXPECT_EQ(m["laatsteId"], m["kaalLaatste"]);
    EXPECT_EQ(m["gezocht"]["voet"], m["gezochtVerwacht"]);
    EXPECT_EQ(m["gezocht"]["n"], m["gezochtN"]);
    // Guards against two empty results agreeing. The text occurs in 111 names (12, 120 to 129,
    // 1200 to 1299), of which 81 have status 'nieuw' before the filter on r[8].
    EXPECT_GT(m["gezochtN"].get<int>(), 50);
    // Neighbours may be equal, since amounts repeat: n = 1 and n = 2001 are both -0.42.
    EXPECT_TRUE(m["oplopend"].get<bool>());
    EXPECT_EQ(m["gesorteerdN"], m["openN"]);
    EXPECT_EQ(m["gesorteerdVoet"], m["verwacht"]);
}

}  // namespace

// A first screenful shorter than the window is drawn whole while the whole list is still to
// come, not left below a spacer as if scrolled past it.
TEST(BankScherm, KorteLijstTekentZijnEersteScherm) {
    BankScherm s([](vz::test::TestDb& t) {
        // The date is built with a fixed leading zero, so i has to stay below 10.
        for (int i = 1; i <= 4; ++i)
            BankScherm::transactie(t, i, "2024-06-0" + std::to_string(i), -10.0 * i, "Partij " + std::to_string(i),
                                   "", "regel");
    });
    std::vector<Json> w;
    auto stappen = vz::test::BANK_OPENEN;
    // The body is emptied first, so rows left from the opening step cannot pass for the first
    // screenful. The load is started without waiting for it; the replaced setData keeps the rows
    // and draws nothing until loslaten() restores the real method and hands them over.
    stappen.push_back(R"(
// The whole list held back until the first screenful has been looked at.
const echt = Grid.prototype.setData;
let loslaten = null;
Grid.prototype.setData = function (rows) {
  if (this.id === 'bank' && this._voorlopig) { const g = this; loslaten = () => { Grid.prototype.setData = echt; echt.call(g, rows); }; return; }
  return echt.call(this, rows);
};
bank('tbody').replaceChildren();
const laden = Bank.laad();
await wacht(() => loslaten);
await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
const eerst = { namen: cellen().map(c => c[2]), voet: nb(document.querySelector('#bank tfoot').textContent) };
loslaten();
await laden;
return { eerst, heel: cellen().map(c => c[2]) };)");
    ASSERT_TRUE(s.draaien(stappen, w));
    SCOPED_TRACE(Json(w).dump());
    const Json namen = {"Partij 4", "Partij 3", "Partij 2", "Partij 1"};
    EXPECT_EQ(w[1]["eerst"]["namen"], namen);
    // Count and sum are separate cells whose text runs together here; -10 - 20 - 30 - 40 gives
    // -100.
    EXPECT_EQ(w[1]["eerst"]["voet"], "4×€ -100,00");
    EXPECT_EQ(w[1]["heel"], namen);
}
