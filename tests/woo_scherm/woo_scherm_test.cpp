// The web-shop tab, its log book, the products dialog and the WooCommerce settings section
// through the real window on a new database, with the stand-in shop on 127.0.0.1 as the
// program's shop: the shop is set up and its orders fetched through the opdrachten in the
// page, so every row is one the program stored itself. The program's credential store is the
// file store in its own folder.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "nepwinkel.h"
#include "overname/nieuw.h"
#include "schermstappen.h"

using vz::toets::SJson;

namespace {

namespace fs = std::filesystem;

// Every request is kept (`vraag`), every toast with its time (`toasts`), every invoice the
// screen opens (`geopend`).
const std::string HULP = R"(
await wacht(() => window.vzKlaar && window.Woo);
if (!window.vraag) {
  window.vraag = [];
  const echt = window.api;
  window.api = async (cmd, args) => { window.vraag.push([cmd, JSON.parse(JSON.stringify(args ?? {}))]); return echt(cmd, args); };
  window.toasts = [];
  const echtToast = window.toast;
  window.toast = (t, ms) => { window.toasts.push([t, ms]); echtToast(t, ms); };
  window.geopend = [];
  Factuur.open = r => { window.geopend.push(r); };
}
const vragen = c => vraag.filter(v => v[0] === c);
const klik = s => (typeof s === 'string' ? q(s) : s).click();
const alle = s => [...document.querySelectorAll(s)];
const sp = s => String(s ?? '').replace(/\u00a0/g, ' ');
const pane = () => q('#woo .woo-detail');
const rij = n => alle('#woo .woo-grid tbody tr[data-i]').find(tr => tr.cells[0].textContent === String(n));
const detailVan = async n => {
  await wacht(() => rij(n));
  klik(rij(n));
  await wacht(() => tekst('#woo .woo-detail h3') === '#' + n);
  await wachtTotRustig();
  return pane();
};
const knoppen = () => alle('#woo .woo-detail .woo-knoppen button').map(b => b.textContent);
const dubbel = n => rij(n).dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
// The own company (a new database has none yet).
const bedrijf = async () => {
  let b = (await api('woo_instellingen', {})).bedrijven;
  if (!b.length) {
    await api('bedrijf_opslaan', { bedrijfsnaam: 'Bakkerij Zoet', landId: null });
    b = (await api('woo_instellingen', {})).bedrijven;
  }
  return b[0].bedrijf;
};
const winkelInstellen = async () => api('woo_opslaan', { bedrijf: await bedrijf(), url: window.ADRES, sleutel: 'ck_' + 'a'.repeat(24),
  geheim: 'cs_' + 'b'.repeat(24), prijzenInclBtw: false, klantenAanmaken: true, factuurDatum: 'bestelling', bestellingenVanaf: '2025-01-01',
  teFactureren: ['processing', 'completed'] });
)";

// Amounts are strings, as the shop's REST interface sends them, so a test can hand in more than
// two decimals. The discount is what `sub` is above `totaal`: "10.005" against "10.00" gives
// 0.005. `btw` fills the tax fields before and after discount alike, so a discounted line made
// here carries the same tax in both.
vz::Json regel(int id, const std::string& naam, const std::string& sub, const std::string& totaal, const std::string& btw,
               const std::string& sku = "") {
    return {{"id", id},           {"name", naam},         {"sku", sku},
            {"product_id", 0},    {"quantity", 1},        {"subtotal", sub},
            {"subtotal_tax", btw}, {"total", totaal},      {"total_tax", btw},
            {"tax_class", ""},    {"taxes", {{{"id", 4}, {"total", btw}, {"subtotal", btw}}}}};
}

// The order's total is handed in apart from the lines and never added up here, so a test can let
// the two differ: a line of 10.00 with 2.10 tax and a total of "12.11" is one cent off. `number`,
// last name, e-mail and street are built from `id`, which makes an order recognisable on the
// screen.
vz::Json bestelling(int id, const std::string& status, vz::Json regels, const std::string& totaal,
                    const std::string& voornaam = "Jan", const std::string& land = "NL") {
    // The day is 10 plus the last digit of `id`, so it has two digits and lies between 10 and 19:
    // order 101 is dated 2025-03-11, order 109 2025-03-19 and order 110 2025-03-10. These dates
    // fall after the 2025-01-01 from which winkelInstellen asks for orders.
    return {{"id", id},
            {"number", std::to_string(id)},
            {"status", status},
            {"currency", "EUR"},
            {"prices_include_tax", false},
            {"date_created", "2025-03-" + std::to_string(10 + id % 10) + "T10:00:00"},
            {"date_modified", "2025-03-20T10:00:00"},
            {"total", totaal},
            {"total_tax", "2.10"},
            {"payment_method_title", "iDEAL"},
            {"customer_id", 0},
            {"billing",
             {{"first_name", voornaam}, {"last_name", "Smit " + std::to_string(id)}, {"email", "k" + std::to_string(id) + "@voorbeeld.nl"},
              {"address_1", "Laan " + std::to_string(id)}, {"postcode", "1234 AB"}, {"city", "Utrecht"}, {"country", land}}},
            {"line_items", std::move(regels)}};
}

class WooScherm : public ::testing::Test {
protected:
    // Members are built in the order they stand in and destroyed in reverse: `zp` is there before
    // the shop starts and goes after it, and the folder `tmp`, built last, goes first.
    vz::test::ZonderProxy zp;
    vz::test::NepWinkel shop;
    vz::toets::Schermmap tmp;
    // The one place that gives the database's path. SetUp makes the file here and draai and taal
    // hand the same path to the program, so the runs of a test work on one database.
    fs::path db() const { return tmp.pad / "veldorix.sqlite"; }

    void SetUp() override {
        auto r = vz::database_nieuw_maken(db().string());
        ASSERT_TRUE(r) << r.error();
        shop.route("/wp-json", {200, R"({"name":"Bakkerij Online"})"});
        shop.route("/settings/general/woocommerce_currency", {200, R"({"id":"woocommerce_currency","value":"EUR"})"});
        // "no" agrees with `prices_include_tax` false in bestelling and `prijzenInclBtw: false` in
        // winkelInstellen. The products dialog's heading, which says that prices are excl. btw,
        // rests on it.
        shop.route("/settings/tax/woocommerce_prices_include_tax", {200, R"({"value":"no"})"});
        // Rate 4 is the number regel uses in its tax entries, and 21% fits the amounts of the
        // tests: 10.00 gives 2.10 and 99.00 gives 20.79.
        shop.gepagineerd("/taxes", {{{"id", 4}, {"country", "NL"}, {"class", "standard"}, {"rate", "21.0000"}, {"name", "BTW"}, {"order", 1}}});
    }
    // Runs the steps in one program start and gives a value for each step, at the step's own place
    // in `waarden`. Screenshot steps count too: with script, screenshot, script the second
    // script's answer is at index 2. The vector is taken by value because the scripts in it are
    // extended below.
    vz::toets::Stappenrun draai(std::vector<std::string> stappen) {
        const std::string adres = "window.ADRES = '" + shop.adres + "';\n";
        // A step is a function body of its own, so the helpers declared with const in HULP are
        // gone at the next step and have to be put before each script. What is set on `window`
        // does stay; that is why HULP wraps `api` and `toast` only when `window.vraag` is not
        // there yet. Otherwise a second step would wrap the wrapper and count each request twice.
        // Steps starting with @ are commands, not scripts, and stay as they are.
        for (auto& s : stappen)
            if (!s.starts_with("@")) s = adres + HULP + s;
        // The path goes along as a setting of the program's environment, so the run opens the
        // database SetUp made and not one of the user's own.
        return vz::toets::stappen_draaien(tmp.pad, stappen, {"VELDORIX_DB=" + db().string()},
                                          {"DBUS_SESSION_BUS_ADDRESS", "VELDORIX_PROFIEL"});
    }
    // Stores the language in a program run of its own, which has to come before the run that needs
    // it: the page of the next draai finds it in localStorage, kept in the same folder. `t` is put
    // between single quotes in the script, so it must be a plain code such as "en". The step goes
    // without HULP, as it needs none of the helpers.
    void taal(const std::string& t) {
        auto r = vz::toets::stappen_draaien(tmp.pad, {"localStorage.setItem('taal', '" + t + "'); return true;"},
                                            {"VELDORIX_DB=" + db().string()});
        // ASSERT returns from this function only, which is why it gives nothing back; gtest still
        // counts the failure for the test that called it.
        ASSERT_EQ(r.run.code, 0) << r.run.fout;
    }
    // Gives the full path for a screenshot. With VZ_SCHERMAFDRUK_MAP set, the pictures land in
    // that folder and outlive the test's own; when it is not set, or set to an empty text, they go
    // into `tmp`. The second check is needed because an empty variable would otherwise give a path
    // relative to the working directory.
    std::string afdruk(const std::string& naam) const {
        const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
        return (((m && *m) ? fs::path(m) : tmp.pad) / naam).string();
    }
    // The orders of the main test: to invoice (101, 102 in Belgium with a discount of 0.005,
    // 103 without lines, 107 with a discount of 0.004 and a shop total 0.009 off, 108 with
    // markup in its name and note and a shop total 0.01 off, 109, 110), on hold (104), failed
    // (105) and in the shop's trash (106).
    void orders() {
        // The line goes from 10.005 to 10.00, a discount of exactly half a cent, the smallest the
        // detail pane shows. The total of 12.10 equals the lines, so the shop itself reports no
        // difference. The country BE gives the address a fourth line, which an NL address does not
        // get.
        vz::Json b102 = bestelling(102, "processing", {regel(1, "Brood", "10.005", "10.00", "2.10")}, "12.10", "Els", "BE");
        // The name holds its markup as entities, so the screen has to turn them back into
        // characters and still show them as text. The total is 12.11 while the line adds up to
        // 10.00 + 2.10 = 12.10: one cent, enough for the warning in the detail pane.
        vz::Json b108 = bestelling(108, "processing", {regel(1, "Taart", "10.00", "10.00", "2.10")}, "12.11",
                                   "&lt;img src=x onerror=alert(1)&gt;");
        // The note holds real tags, unlike the name above, so both ways in which markup can arrive
        // are covered by one order. bestelling has no parameter for a note, hence the separate
        // assignment.
        b108["customer_note"] = "<b>Graag</b> bellen <img src=x onerror=alert(2)>";
        // Seven of these ten are to be invoiced: 101, 102, 103, 107, 108, 109 and 110. The counts
        // in the tests ("Alles factureren (7)" and what is left after each step) start from that
        // number, so an order added here with status processing or completed changes them all.
        shop.gepagineerd("/orders", {
            bestelling(101, "processing", {regel(1, "Stoel", "10.00", "10.00", "2.10", "ST-1")}, "12.10"),
            b102,
            bestelling(103, "processing", vz::Json::array(), "0.00"),
            bestelling(104, "on-hold", {regel(1, "Kast", "10.00", "10.00", "2.10")}, "12.10"),
            bestelling(105, "failed", {regel(1, "Bank", "10.00", "10.00", "2.10")}, "12.10"),
            bestelling(106, "trash", {regel(1, "Bed", "10.00", "10.00", "2.10")}, "12.10"),
            bestelling(107, "completed", {regel(1, "Lamp", "10.004", "10.00", "2.10")}, "12.109"),
            b108,
            bestelling(109, "processing", {regel(1, "Tafel", "10.00", "10.00", "2.10")}, "12.10"),
            bestelling(110, "processing", {regel(1, "Spiegel", "10.00", "10.00", "2.10")}, "12.10"),
        });
    }
};

}  // namespace

// The settings section's save button stays where it is while the hint under "Bestellingen vanaf"
// goes (a date typed with real keys) and comes back (the date wiped), and when a text that is no
// date is named in the hint's own line at a save.
TEST_F(WooScherm, DeOpslaanknopBlijftStaanAlsDeHintGaat) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The button's whole rectangle is compared as text, so a change of size is noticed as well as
    // a move. The first place is kept on `window`, because constants do not last from one step to
    // the next. A hidden hint is reported as null, which keeps it apart from a hint that is shown
    // without text.
    const std::string stand = R"(
const plek = () => JSON.stringify(q('#wooIOpslaan').getBoundingClientRect());
const stand = () => ({ hint: q('#instWoo .woo-vanafhint').hidden ? null : tekst('#instWoo .woo-vanafhint'), plek: plek() === window.__plek });
)";
    // The series holds scripts and key strokes in one list, and `waarde` gives the place of the
    // script it adds. Keeping that place is needed because one typed date becomes several steps,
    // whose number the test does not have to know.
    vz::toets::Stappenreeks s;
    // The company has to exist before the settings section can show its fields. The place is
    // measured when the page has come to rest and before the click, so a shift caused by entering
    // the field would be seen too. The click puts the focus in the date field, where the keys of
    // the next steps must land.
    const auto begin = s.waarde(stand + R"(
await bedrijf();
Instellingen.open('woocommerce');
await wacht(() => q('#instWoo #wooIOpslaan'));
await wachtTotRustig();
window.__plek = plek();
await muisKlik('#wooIVanaf');
return stand();)");
    s.erbij(vz::toets::typ_stappen("01-01-2024"));
    const auto getypt = s.waarde(stand + "await wachtTotRustig(); return stand();");
    // Ten presses, one for each character of "01-01-2024". Fewer would leave part of the date in
    // the field, and the text typed next would be added to that rest.
    for (int i = 0; i < 10; ++i) s.erbij(vz::toets::toets_stappen("Backspace", 8));
    const auto gewist = s.waarde(stand + "await wachtTotRustig(); return stand();");
    // A text in the right form for a day that does not exist, so the refusal rests on the calendar
    // and not on the shape of the text. It is only judged at the save, hence the click on the
    // button in the step after it.
    s.erbij(vz::toets::typ_stappen("31-02-2024"));
    const auto geweigerd = s.waarde(stand + "await muisKlik('#wooIOpslaan'); await wachtTotRustig(); return stand();");
    auto r = draai(s.stappen);
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // Checked with ASSERT, since the places kept above are used as indexes into `waarden`: after a
    // run that stopped halfway they would lie past its end.
    ASSERT_EQ(r.waarden.size(), s.stappen.size()) << r.run.uit;
    const std::string hint = "leeg: vanaf 30 dagen geleden (de datum komt erin bij opslaan)";
    EXPECT_EQ(r.waarden[begin], (vz::Json{{"hint", hint}, {"plek", true}}));
    EXPECT_EQ(r.waarden[getypt], (vz::Json{{"hint", nullptr}, {"plek", true}}));
    // The same hint as at the beginning has come back after the date was wiped, and the button did
    // not move in either direction.
    EXPECT_EQ(r.waarden[gewist], (vz::Json{{"hint", hint}, {"plek", true}}));
    EXPECT_EQ(r.waarden[geweigerd], (vz::Json{{"hint", "Bestellingen vanaf: typ een datum als 31-12-2026"}, {"plek", true}}));
}

// No shop: the hidden tab, the explanation; the settings section saves without and with keys,
// tests the connection and shows a refusal; keys on another computer.
TEST_F(WooScherm, ZonderWinkelEnDeInstellingen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // One page goes through three states. The first script has a company without a shop and calls
    // toonTab itself, because the tab's button is hidden. The second saves an address without
    // keys. The third opens the log book while it is still empty, then saves keys, then tests the
    // connection with the other button. The order matters: "Nog niets gebeurd" can only be seen
    // before the save with keys, which tests the connection and so leaves a row.
    auto r = draai({
        R"(
await bedrijf();
await wachtTotRustig();
const knop = q('#tabs [data-tab="woo"]');
const verborgen = knop.hidden;
toonTab('woo');
await wachtTotRustig();
return { verborgen, uitleg: !q('#woo .woo-uitleg').hidden, lijf: q('#woo .woo-lijf').hidden, instellen: !!q('#wooInstellen'),
  uitlegTekst: sp(q('#woo .woo-uitleg').textContent),
  uit: ['#wooOphalen', '#wooProducten', '#wooLogboek'].map(s => q(s).disabled), sleutels: !!q('#woo .woo-geensleutels') };)",
        R"(
Instellingen.open('woocommerce');
await wacht(() => q('#instWoo #wooIOpslaan'));
await wachtTotRustig();
const hint = !q('#instWoo .woo-vanafhint').hidden;
const sectie = sp(q('#instWoo').textContent);
const selector = !!q('#wooIBedrijf');
typ('#wooIUrl', window.ADRES);
const vinkjes = alle('#instWoo [data-status]').map(v => v.dataset.status + ':' + v.checked);
klik('#wooIOpslaan');
await wacht(() => q('#instWoo .woo-imelding, #instWoo .woo-ifout'));
await wachtTotRustig();
const melding = tekst('#instWoo .woo-imelding');
const opslaan = vragen('woo_opslaan').pop()[1];
const knopTab = q('#tabs [data-tab="woo"]').hidden;
toonTab('woo');
await wachtTotRustig();
return { hint, selector, vinkjes, melding, opslaan, knopTab, sectie,
  sleutels: tekst('#woo .woo-geensleutels'), logboek: q('#wooLogboek').disabled, vanaf: q('#instWoo #wooIVanaf').value };)",
        R"(
klik('#wooLogboek');
await wacht(() => Dialoog.aantal === 1);
await wachtTotRustig();
const logboek = sp(Dialoog.boven().element.textContent);
Dialoog.boven().sluit();
Instellingen.open('woocommerce');
await wacht(() => q('#instWoo #wooIOpslaan'));
typ('#wooISleutel', 'ck_' + 'a'.repeat(24));
typ('#wooIGeheim', 'cs_' + 'b'.repeat(24));
klik('#wooIOpslaan');
await wacht(() => q('#instWoo .woo-imelding, #instWoo .woo-ifout'));
await wachtTotRustig();
const melding = tekst('#instWoo .woo-imelding') || tekst('#instWoo .woo-ifout');
klik('#wooITesten');
await wacht(() => vragen('woo_testen').length === 1);
await wachtTotRustig();
await wacht(() => q('#instWoo .woo-imelding'));
return { logboek: logboek.includes('Nog niets gebeurd'), melding, test: tekst('#instWoo .woo-imelding'),
  knopTab: q('#tabs [data-tab="woo"]').hidden, getest: tekst('#instWoo .woo-getest'),
  placeholder: q('#wooISleutel').placeholder };)",
        "@schermafdruk " + afdruk("instellingen.png") + " 1400x900",
        R"(
return true;)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // Five steps give five values: the three scripts at 0, 1 and 2, then the screenshot and the
    // closing step, whose values are not looked at.
    ASSERT_EQ(r.waarden.size(), 5u) << r.run.uit;
    const SJson& a = r.waarden[0];
    EXPECT_EQ(a["verborgen"], true);
    EXPECT_EQ(a["uitleg"], true);
    EXPECT_EQ(a["lijf"], true);
    EXPECT_EQ(a["instellen"], true);
    // In this order the buttons for fetching, for the products and for the log book: without a
    // shop there is nothing to fetch, compare or read back.
    EXPECT_EQ(a["uit"], (SJson{true, true, true}));
    // No shop at all is a different state from a shop without keys. Here the explanation is shown
    // and the line about missing keys is not; in the next step it is the other way round.
    EXPECT_EQ(a["sleutels"], false);
    // What is not there is left out, never written as "null".
    EXPECT_EQ(a["uitlegTekst"].get<std::string>().find("null"), std::string::npos) << a["uitlegTekst"];
    const SJson& b = r.waarden[1];
    EXPECT_EQ(b["hint"], true);
    EXPECT_EQ(b["sectie"].get<std::string>().find("null"), std::string::npos) << "never tested, no message: " << b["sectie"];
    EXPECT_EQ(b["selector"], false) << "one company: no selector";
    // Each status with its box as the section first shows them: processing and completed are on
    // before anything was saved. The save below sends exactly these two.
    EXPECT_EQ(b["vinkjes"], (SJson{"pending:false", "processing:true", "on-hold:false", "completed:true"}));
    // Without keys the save makes no claim about the connection. With keys the message is
    // "Verbinding gelukt en opgeslagen.", as the third step shows.
    EXPECT_EQ(b["melding"], "Opgeslagen.");
    EXPECT_EQ(b["opslaan"]["teFactureren"], (SJson{"processing", "completed"}));
    EXPECT_EQ(b["opslaan"]["sleutel"], "");
    EXPECT_EQ(b["knopTab"], true) << "a shop without keys here is not set up";
    EXPECT_EQ(b["sleutels"], "De sleutels van de winkel staan niet op deze computer.");
    EXPECT_EQ(b["logboek"], false) << "the log book opens without keys";
    EXPECT_FALSE(b["vanaf"].get<std::string>().empty()) << "the date comes in when saving";
    const SJson& c = r.waarden[2];
    EXPECT_EQ(c["logboek"], true);
    EXPECT_EQ(c["melding"], "Verbinding gelukt en opgeslagen.");
    EXPECT_EQ(c["knopTab"], false);
    // The message of the separate test differs from that of the save, so this text can only come
    // from the second button and not be left over from the save before it.
    EXPECT_TRUE(c["test"].get<std::string>().starts_with("Verbinding in orde. · ")) << c["test"];
    // The shop's name comes from the /wp-json answer that SetUp routes; it is not the name of the
    // own company, which is "Bakkerij Zoet".
    EXPECT_NE(c["test"].get<std::string>().find("Bakkerij Online"), std::string::npos) << c["test"];
    EXPECT_NE(c["getest"].get<std::string>().find(" · Bakkerij Online"), std::string::npos) << c["getest"];
    // The saved key is named by its last four characters only: of "ck_" and 24 times "a" the hint
    // shows "aaaa". It stands in the placeholder, so the field itself can stay blank at a later
    // save without losing the key.
    EXPECT_EQ(c["placeholder"], "opgeslagen (…aaaa); leeg laten om te houden");

    // A refusal of the shop shows in red with its line breaks.
    shop.vast(vz::test::NepAntwoord{401, R"({"code":"woocommerce_rest_cannot_view","message":"Sorry, je mag dit niet."})"});
    // A new program run on the same database and folder, so the shop saved above is the one
    // tested, now against a shop that answers 401. The script asks twice: once with the button and
    // once straight through `api`. Comparing the two answers shows that the screen passes the
    // message on unchanged, without this test having to know its wording.
    auto f = draai({R"(
Instellingen.open('woocommerce');
await wacht(() => q('#instWoo #wooITesten'));
await wachtTotRustig();
klik('#wooITesten');
await wacht(() => q('#instWoo .woo-ifout'));
await wachtTotRustig();
const fout = q('#instWoo .woo-ifout');
let antwoord = null;
try { await api('woo_testen', { bedrijf: await bedrijf() }); } catch (e) { antwoord = String(e && e.message || e); }
return { fout: fout.textContent, kleur: getComputedStyle(fout).color, wit: getComputedStyle(fout).whiteSpace, antwoord };)"});
    ASSERT_EQ(f.run.code, 0) << f.run.fout << f.run.uit;
    ASSERT_EQ(f.waarden.size(), 1u) << f.run.uit;
    EXPECT_EQ(f.waarden[0]["fout"], f.waarden[0]["antwoord"]) << "the message as the back end sent it";
    EXPECT_EQ(f.waarden[0]["kleur"], "rgb(198, 40, 40)");
    // With pre-wrap the browser keeps the line breaks of a text; with the normal setting a message
    // of several lines would run together into one.
    EXPECT_EQ(f.waarden[0]["wit"], "pre-wrap");
}

// Fetching, the detail pane's cases, invoicing one and all, handling and putting back.
TEST_F(WooScherm, BestellingenDetailEnFactureren) {
    VZ_PROGRAMMA_VEREIST("chromium");
    orders();
    // The first script picks the filter for handled orders before it presses F5, so that the jump
    // to "nieuw" can be told from a filter that was there already. The second reads the detail
    // pane of seven orders with the filter on "alle", and the fourth step builds on that filter,
    // since it double-clicks on 104, which is not among the orders to invoice. The steps share one
    // page and one database, so each count depends on what was invoiced or handled before it.
    auto r = draai({
        R"(
await winkelInstellen();
toonTab('woo');
await wacht(() => vragen('woo_bestellingen').length >= 1);
await wachtTotRustig();
klik('#wooFilter-afgehandeld');
document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'F5', bubbles: true, cancelable: true }));
await wacht(() => vragen('woo_ophalen').length === 1);
await wacht(() => vragen('woo_bestellingen').length >= 2);
await wachtTotRustig();
const tabRand = q('#tabs [data-tab="woo"]').getBoundingClientRect(), strook = q('#tabs').getBoundingClientRect();
return { tabZichtbaar: tabRand.left >= strook.left - 0.5 && tabRand.right <= strook.right + 0.5,
  filter: localStorage.getItem('woo.filter'), actief: q('#woo .woo-filters .actief').dataset.filter,
  toast: toasts.find(x => x[0].includes('nieuw')), chip: tekst('#woo .woo-chip'), rijen: alle('#woo .woo-grid tbody tr[data-i]').length,
  knop: q('#tabs [data-tab="woo"]').hidden, alles: tekst('#wooAlles'), ophalen: vragen('woo_ophalen')[0][1] };)",
        R"(
klik('#wooFilter-alle');
await wachtTotRustig();
const uit = {};
for (const n of [101, 102, 104, 105, 106, 107, 108]) {
  const p = await detailVan(n);
  uit[n] = { knoppen: knoppen(), adres: sp(p.querySelector('.woo-adres').textContent), korting: sp(p.textContent).includes('korting'),
    verschil: p.querySelector('.woo-verschil') ? sp(p.querySelector('.woo-verschil').textContent) : null,
    notitie: p.querySelector('.woo-notitie') ? p.querySelector('.woo-notitie').textContent : null,
    plaatjes: document.querySelectorAll('#woo img').length, status: p.querySelector('.badge').textContent };
}
uit.naam = rij(108).cells[2].textContent;
return uit;)",
        "@schermafdruk " + afdruk("webwinkel.png") + " 1500x900",
        R"(
const n0 = vragen('woo_factureren').length;
dubbel(104);
await wachtTotRustig();
const naWacht = vragen('woo_factureren').length - n0;
dubbel(101);
await wacht(() => geopend.length === 1);
await wachtTotRustig();
const enkel = { ids: vragen('woo_factureren')[n0][1].ids.length, dialogen: Dialoog.aantal, geopend: geopend[0], toast: toasts[toasts.length - 1] };
const afhandel = async (n, id) => { const m = vragen('woo_afhandelen').length; await detailVan(n); klik(id); await wacht(() => vragen('woo_afhandelen').length === m + 1); await wachtTotRustig(); };
await afhandel(108, '#wooAfhandelen');
await detailVan(108);
const weer = knoppen();
await afhandel(103, '#wooAfhandelen');
await afhandel(110, '#wooAfhandelen');
klik('#wooFilter-gefactureerd');
await wachtTotRustig();
const alles = tekst('#wooAlles');
klik('#wooAlles');
await wacht(() => Dialoog.aantal === 1);
const vraagTekst = tekst('.bevestig-tekst');
Dialoog.boven().element.querySelector('.ja').click();
await wacht(() => vragen('woo_factureren').length === n0 + 2);
await wachtTotRustig();
const drie = { ids: vragen('woo_factureren')[n0 + 1][1].ids.length, toast: toasts[toasts.length - 1], geopend: geopend.length };
klik('#wooFilter-alle');
await wachtTotRustig();
await afhandel(103, '#wooTerug');
await afhandel(110, '#wooTerug');
klik('#wooAlles');
await wacht(() => Dialoog.aantal === 1);
Dialoog.boven().element.querySelector('.ja').click();
await wacht(() => vragen('woo_factureren').length === n0 + 3);
await wachtTotRustig();
const twee = { toast: toasts[toasts.length - 1], alles: tekst('#wooAlles'), uit: q('#wooAlles').disabled };
klik('#wooLogboek');
await wacht(() => Dialoog.aantal === 1);
await wachtTotRustig();
const log = { rijen: alle('.woo-logdlg tbody tr').length, mislukt: alle('.woo-logdlg tr.woo-mislukt').length,
  details: alle('.woo-logdlg details').length, soorten: [...new Set(alle('.woo-logdlg tbody tr').map(tr => tr.cells[1].textContent))] };
return { naWacht, enkel, weer, alles, vraag: vraagTekst, drie, twee, log };)",
        "@schermafdruk " + afdruk("logboek.png") + " 1400x900",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 5u) << r.run.uit;
    const SJson& a = r.waarden[0];
    EXPECT_EQ(a["tabZichtbaar"], true) << "the tab of the screen shown is scrolled into the strip";
    EXPECT_EQ(a["filter"], "nieuw") << "new orders switch the filter and store it";
    EXPECT_EQ(a["actief"], "nieuw");
    ASSERT_TRUE(a["toast"].is_array()) << a.dump();
    // HULP keeps a toast as a pair of text and duration, so index 1 is the time in milliseconds.
    EXPECT_EQ(a["toast"][1], 4000);
    EXPECT_EQ(a["ophalen"]["alles"], false);
    EXPECT_TRUE(a["chip"].get<std::string>().starts_with("Bakkerij Online · opgehaald ")) << a["chip"];
    EXPECT_EQ(a["rijen"], 7) << "the to-invoice ones";
    EXPECT_EQ(a["knop"], false);
    // The button counts the same seven orders as the rows; 104, 105 and 106 are left out for their
    // status.
    EXPECT_EQ(a["alles"], "Alles factureren (7)");

    const SJson& d = r.waarden[1];
    // What can be done follows from the status: an order on hold may be invoiced by a deliberate
    // choice, with another label on the button. A failed order and one in the trash can only be
    // handled, and one being processed gets the plain button.
    EXPECT_EQ(d["104"]["knoppen"], (SJson{"Toch factureren", "Afhandelen zonder factuur"}));
    EXPECT_EQ(d["105"]["knoppen"], (SJson{"Afhandelen zonder factuur"}));
    EXPECT_EQ(d["106"]["knoppen"], (SJson{"Afhandelen zonder factuur"})) << "never invoiced from the trash";
    EXPECT_EQ(d["101"]["knoppen"], (SJson{"Factureren", "Afhandelen zonder factuur"}));
    EXPECT_EQ(d["104"]["status"], "In de wacht");
    EXPECT_EQ(d["101"]["adres"], "Jan Smit 101\nLaan 101\n1234 AB  Utrecht") << "NL is not shown";
    // The country is added as a line of its own only when it is not NL. `sp` has turned
    // non-breaking spaces into plain ones before the comparison; the two spaces between postcode
    // and city are part of the layout.
    EXPECT_EQ(d["102"]["adres"], "Els Smit 102\nLaan 102\n1234 AB  Utrecht\nBE");
    // The limit lies at half a cent: 10.005 - 10.00 = 0.005 counts as a discount, while order 107
    // with 10.004 - 10.00 = 0.004 does not.
    EXPECT_EQ(d["102"]["korting"], true) << "a discount of 0.005 is shown";
    EXPECT_EQ(d["107"]["korting"], false) << "a discount of 0.004 is not";
    EXPECT_TRUE(d["107"]["verschil"].is_null()) << "0.009 away";
    // For 108 the lines give 10.00 + 2.10 = 12.10 against 12.11, a full cent, so the warning
    // appears. For 107 it is 12.10 against 12.109, less than a cent, so nothing is shown.
    EXPECT_EQ(d["108"]["verschil"], "Let op: de regels tellen op tot € 12,10, de winkel zegt € 12,11.");
    EXPECT_EQ(d["108"]["plaatjes"], 0) << "no markup of the shop becomes an element";
    EXPECT_EQ(d["108"]["adres"], "<img src=x onerror=alert(1)> Smit 108\nLaan 108\n1234 AB  Utrecht");
    EXPECT_EQ(d["naam"], "<img src=x onerror=alert(1)> Smit 108");
    EXPECT_NE(d["108"]["notitie"].get<std::string>().find("bellen"), std::string::npos) << d["108"]["notitie"];

    // The double clicks and invoicing are at index 3, because the screenshot between the two
    // scripts has index 2.
    const SJson& f = r.waarden[3];
    EXPECT_EQ(f["naWacht"], 0) << "a double click on a waiting order does nothing";
    EXPECT_EQ(f["enkel"]["ids"], 1);
    EXPECT_EQ(f["enkel"]["dialogen"], 0) << "one order is invoiced without a question";
    // HULP replaces `Factuur.open` by a function that keeps the row it is given, so no invoice
    // window opens and later steps still see the shop's tab. The row must hold the invoice's own
    // key for the real window to find it.
    EXPECT_TRUE(f["enkel"]["geopend"]["CardsHandle"].is_number()) << f.dump();
    EXPECT_EQ(f["enkel"]["toast"][1], 3000);
    // The number in the toast is compared with that of the row that was opened, so both must be
    // about the same invoice; the test need not know which number the new database gives out.
    EXPECT_EQ(f["enkel"]["toast"][0], "Factuur " + f["enkel"]["geopend"]["FullCardID"].get<std::string>() + " gemaakt");
    EXPECT_EQ(f["weer"], (SJson{"Weer te factureren"}));
    // Of the seven, 101 has been invoiced and 108, 103 and 110 were handled, which leaves 102, 107
    // and 109. At this point the list shows the invoiced orders, so the button counts what is to
    // be invoiced whatever filter is chosen.
    EXPECT_EQ(f["alles"], "Alles factureren (3)");
    EXPECT_EQ(f["vraag"], "3 bestellingen factureren? Klanten die er nog niet zijn, worden aangemaakt; betaald in de winkel wordt "
                          "meteen als betaling geboekt.");
    EXPECT_EQ(f["drie"]["ids"], 3);
    // 102's discount of half a cent makes its invoice a cent off the shop.
    EXPECT_EQ(f["drie"]["toast"], (SJson{"3 facturen gemaakt · 1 wijken af van de winkel (zie logboek)", 8000}));
    // The one row still comes from the double click on 101; the three invoices made together add
    // none.
    EXPECT_EQ(f["drie"]["geopend"], 1) << "no invoice opens for several";
    // After 103 and 110 were put back, both are invoiced in one go: 110 gets its invoice and 103
    // is refused for having no lines. One refusal does not hold back the other order, and the
    // toast names both results.
    const std::string twee = f["twee"]["toast"][0];
    EXPECT_TRUE(twee.starts_with("Factuur ") && twee.find(" gemaakt · Bestelling #103 heeft geen regels.") != std::string::npos) << twee;
    // A message with something to look into stays for 8000 ms, against 3000 for the single invoice
    // that went well.
    EXPECT_EQ(f["twee"]["toast"][1], 8000);
    // Only 103 is left: a refused order keeps its place among those to invoice. 108 was handled
    // and not put back, so it does not count.
    EXPECT_EQ(f["twee"]["alles"], "Alles factureren (1)");
    // Lower bounds, because the log book also gets rows for other actions than the invoices; how
    // many of those there are is not what this test is about.
    EXPECT_GE(f["log"]["rijen"], 6);
    EXPECT_GE(f["log"]["mislukt"], 1);
    EXPECT_GE(f["log"]["details"], 1);
}

// Moving quickly through 200 rows: the detail is the last focused row's; late replies of the
// rows before it are dropped.
TEST_F(WooScherm, SnelDoorTweehonderdRijen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vz::Json lijst = vz::Json::array();
    // Orders 1001 up to and including 1200, alike but for the parts built from the number, so the
    // heading of the detail pane tells which one is shown.
    for (int i = 1; i <= 200; ++i) lijst.push_back(bestelling(1000 + i, "processing", {regel(1, "Stoel", "10.00", "10.00", "2.10")}, "12.10"));
    shop.gepagineerd("/orders", lijst);
    // The wrapper answers the first request after 400 ms and each later one 2 ms sooner; the last
    // of 199 waits 400 - 2 * 198 = 4 ms. The replies so come back in reverse order, and a pane
    // that simply showed the latest arrival would end on an early row. The wrapper is set when the
    // first row's detail has already loaded, and the key presses follow each other without a
    // pause, so no reply can come in between.
    auto r = draai({R"(
await winkelInstellen();
await api('woo_ophalen', { bedrijf: await bedrijf(), alles: false });
toonTab('woo');
await wacht(() => vragen('woo_bestellingen').length >= 1);
await wachtTotRustig();
// The earlier a row is asked, the later its answer comes.
let n = 0;
const echt = window.api;
window.api = async (cmd, args) => {
  if (cmd !== 'woo_bestelling') return echt(cmd, args);
  const wacht = 400 - Math.min(400, 2 * n++);
  const a = await echt(cmd, args);
  await new Promise(k => klokZetten(k, wacht, 'test'));
  return a;
};
const eerste = q('#woo .woo-grid tbody tr.focus').cells[0].textContent;
const g = q('#woo .woo-grid .grid-scroll');
g.focus();
for (let i = 0; i < 199; ++i) g.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true, cancelable: true }));
const laatste = q('#woo .woo-grid tbody tr.focus').cells[0].textContent;
await wachtTotRustig();
return { eerste, laatste, detail: tekst('#woo .woo-detail h3'), gevraagd: n, telling: tekst('#woo .woo-telling') };)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    const SJson& a = r.waarden[0];
    EXPECT_EQ(a["detail"], "#" + a["laatste"].get<std::string>());
    // Without this the check above would also pass if the arrow keys had not moved the focus at
    // all.
    EXPECT_NE(a["eerste"], a["laatste"]);
    // One request for each key press: the detail of the first row was asked before the wrapper was
    // in place and is not counted.
    EXPECT_EQ(a["gevraagd"], 199);
    EXPECT_EQ(a["telling"], "200");
}

// The products dialog: the kinds of rows and their choices, "Alles kiezen", applying with and
// without the question, linking by hand, a failed apply; markup in a product name.
TEST_F(WooScherm, ProductenEnVoorraad) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // A product with the fields the comparison reads. With `beheer` the shop keeps a stock of 5;
    // without it the quantity is null and not 0, which would mean sold out.
    auto product = [](int id, const std::string& naam, const std::string& sku, const std::string& prijs, bool beheer,
                      const std::string& status = "publish") {
        return vz::Json{{"id", id},         {"name", naam},           {"sku", sku},          {"type", "simple"},
                        {"status", status}, {"regular_price", prijs}, {"tax_status", "taxable"}, {"tax_class", ""},
                        {"manage_stock", beheer}, {"stock_quantity", beheer ? vz::Json(5) : vz::Json(nullptr)}};
    };
    // Against the own products made in the script, each one gives another kind of row. 1 and 2
    // have a SKU that no own product has, so they are only in the shop. 3 matches ST-1 with a
    // price of 15.00 against 12.50. 4 matches TF-1 at the same price, but is called Tafel against
    // Eettafel, and only the own side tracks its stock.
    shop.gepagineerd("/products", {product(1, "&lt;img src=x onerror=alert(1)&gt;", "X-1", "9.95", true),
                                   product(2, "Lamp", "L-1", "20.00", false),
                                   product(3, "Stoel", "ST-1", "15.00", false),
                                   product(4, "Tafel", "TF-1", "99.00", false)});
    // The refusal is for product 3, the chair. Its price is the only change the script sends to
    // the shop, so the second apply is certain to meet it.
    shop.batch({}, {{3, "Prijs geweigerd"}});
    // The first script reads the rows as they are proposed and then clears and refills the group
    // of new products. The third step links, then sets every choice to nothing before it applies
    // anything, so that each apply contains one chosen row and its result can be told apart. A
    // row's `data-rij` ends in its kind, such as ":prijs", which is how the script finds it.
    auto r = draai({
        R"(
await winkelInstellen();
await api('product_opslaan', { code: 'ST-1', omschrijving: 'Stoel', prijs: 12.5 });
await api('product_opslaan', { code: 'TF-1', omschrijving: 'Eettafel', prijs: 99, voorraadBijhouden: true });
await api('product_opslaan', { code: 'KST', omschrijving: 'Kast', prijs: 40 });
toonTab('woo');
await wachtTotRustig();
klik('#wooProducten');
await wacht(() => q('.woo-pdlg .woo-ptabel'));
await wachtTotRustig();
const d = () => q('.woo-pdlg');
const rijOpties = s => [...d().querySelectorAll('tr[data-rij]')].filter(tr => tr.dataset.rij.endsWith(':' + s)).map(tr => [...tr.querySelector('select').options].map(o => o.textContent));
const uit = {
  kop: sp(d().querySelector('.woo-pkop').textContent),
  groepen: [...d().querySelectorAll('tr.woo-groep')].map(tr => [tr.dataset.groep, !!tr.querySelector('.woo-alles')]),
  voorraad: rijOpties('voorraad'), prijs: rijOpties('prijs'), nieuw: rijOpties('nieuw'), naam: rijOpties('naam'),
  plaatjes: d().querySelectorAll('img').length,
  namen: [...d().querySelectorAll('tr[data-rij]')].map(tr => tr.cells[0].firstChild.textContent),
  gekozen: tekst('.woo-pdlg .woo-gekozen'),
  waarden: [...d().querySelectorAll('tr[data-rij]')].map(tr => [tr.dataset.rij.split(':')[1], sp(tr.cells[2].textContent), sp(tr.cells[3].textContent)]),
};
// "Niets" for the shop-only group, then "Alles kiezen" again.
klik(d().querySelector('tr.woo-groep[data-groep="nieuw"] .woo-niets'));
uit.niets = tekst('.woo-pdlg .woo-gekozen');
klik(d().querySelector('tr.woo-groep[data-groep="nieuw"] .woo-alles'));
uit.alles = [...d().querySelectorAll('tr[data-rij]')].filter(tr => tr.dataset.rij.endsWith(':nieuw')).map(tr => tr.querySelector('select').selectedOptions[0].textContent);
return uit;)",
        "@schermafdruk " + afdruk("producten.png") + " 1400x900",
        R"(
const d = () => q('.woo-pdlg');
// Link the shop's lamp to the own "Kast" by hand: the other rows keep their choices.
const voor = [...d().querySelectorAll('tr[data-rij]')].map(tr => [tr.dataset.rij, tr.querySelector('select').value]);
const lamp = [...d().querySelectorAll('tr[data-rij]')].find(tr => tr.cells[0].textContent.includes('Lamp'));
klik(lamp.querySelector('.woo-koppel'));
await wacht(() => q('.woo-pickdlg') && vragen('producten').length >= 1);
await wachtTotRustig();
const leeg = tekst('.woo-pickdlg .woo-plijst');
const zoekVeld = q('.woo-pickdlg .woo-pzoek').value;
typ('.woo-pickdlg .woo-pzoek', 'Kast');
await wacht(() => q('.woo-pickdlg .woo-product') && q('.woo-pickdlg .woo-product').textContent.includes('Kast'));
klik('.woo-pickdlg .woo-product');
await wacht(() => vragen('woo_product_koppelen').length === 1);
await wachtTotRustig();
const na = [...d().querySelectorAll('tr[data-rij]')].map(tr => [tr.dataset.rij, tr.querySelector('select').value]);
// Only own-side choices: no question.
for (const tr of d().querySelectorAll('tr[data-rij]')) { const s = tr.querySelector('select'); s.value = ''; s.dispatchEvent(new Event('change')); }
const nieuwRij = [...d().querySelectorAll('tr[data-rij]')].find(tr => tr.dataset.rij.endsWith(':nieuw'));
kies(nieuwRij.querySelector('select'), 'naarZev');
klik('#wooUitvoeren');
await wacht(() => vragen('woo_producten_uitvoeren').length === 1);
await wachtTotRustig();
const zonderVraag = { dialogen: Dialoog.aantal, acties: vragen('woo_producten_uitvoeren')[0][1].acties,
  uitkomst: d().querySelector('.woo-uitkomst').className, open: d().querySelector('.woo-uitkomst').open, gekozen: tekst('.woo-pdlg .woo-gekozen') };
// One price to the shop, refused there: the question with 1, then the outcome opened and amber.
kies([...d().querySelectorAll('tr[data-rij]')].find(tr => tr.dataset.rij.endsWith(':prijs') && tr.cells[0].textContent.includes('Stoel')).querySelector('select'), 'naarWinkel');
klik('#wooUitvoeren');
await wacht(() => Dialoog.aantal === 2);
const vraagTekst = tekst('.bevestig-tekst');
Dialoog.boven().element.querySelector('.ja').click();
await wacht(() => vragen('woo_producten_uitvoeren').length === 2);
await wachtTotRustig();
const mislukt = { uitkomst: d().querySelector('.woo-uitkomst').className, open: d().querySelector('.woo-uitkomst').open,
  tekst: sp(d().querySelector('.woo-uitkomst').textContent) };
return { lamp: lamp.dataset.rij, zoekVeld, leeg, voor, na, zonderVraag, vraag: vraagTekst, mislukt };)",
        "@schermafdruk " + afdruk("producten_mislukt.png") + " 1400x900",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 4u) << r.run.uit;
    const SJson& a = r.waarden[0];
    // `rfind` with position 0 can only match at the very start, so this checks how the heading
    // begins and allows more text after it. Two are linked without any action by the user: ST-1
    // and TF-1, by equal code and SKU.
    EXPECT_EQ(a["kop"].get<std::string>().rfind("4 producten in de winkel, 2 gekoppeld aan ZEV. Prijzen zijn excl. btw.", 0), 0u) << a["kop"];
    // Names are taken over row by row only: their group has no "Alles kiezen".
    EXPECT_EQ(a["groepen"], SJson::array({SJson::array({"nieuw", true}), SJson::array({"prijs", true}),
                                          SJson::array({"naam", false}), SJson::array({"voorraad", true})}));
    EXPECT_EQ(a["naam"], SJson::array({SJson::array({"Niets doen", "Naam van de winkel naar ZEV"})}));
    // Only the direction to the shop is offered: the shop has no quantity that could be taken
    // over.
    EXPECT_EQ(a["voorraad"], SJson::array({SJson::array({"Niets doen", "Voorraad van ZEV naar de winkel"})})) << "the shop does not track it";
    // A price can go both ways, since both sides have one: 12.50 in the own product and 15.00 in
    // the shop.
    EXPECT_EQ(a["prijs"], SJson::array({SJson::array({"Niets doen", "Prijs van ZEV naar de winkel", "Prijs van de winkel naar ZEV"})}));
    EXPECT_EQ(a["nieuw"][0], (SJson{"Niets doen", "Product aanmaken in ZEV"}));
    EXPECT_EQ(a["plaatjes"], 0);
    // The name arrives from the shop as entities and must be readable text in the row. Together
    // with the count of zero images this shows that it was turned back into characters without
    // becoming an element.
    EXPECT_NE(std::find(a["namen"].begin(), a["namen"].end(), SJson("<img src=x onerror=alert(1)>")), a["namen"].end()) << a["namen"];
    // Clearing the new group takes away its two choices. The price row and the name row come
    // without a suggestion, so what remains is the stock of the table.
    EXPECT_EQ(a["niets"], "1 gekozen") << "only the stock row keeps its suggestion";
    // The two rows are shop products 1 and 2; "Alles kiezen" gives both the only real choice their
    // kind has.
    EXPECT_EQ(a["alles"], (SJson{"Product aanmaken in ZEV", "Product aanmaken in ZEV"}));

    const SJson& b = r.waarden[2];
    // No own product has the code L-1, so the picker starts with an empty result and the script
    // has to search for "Kast" itself.
    EXPECT_EQ(b["zoekVeld"], "L-1") << "the picker starts with the SKU";
    EXPECT_EQ(b["leeg"], "Geen product gevonden");
    // The lamp is no longer only in the shop (its price now differs from the own product's);
    // every row that was there kept its choice.
    std::size_t gebleven = 0;
    for (const auto& v : b["na"]) {
        EXPECT_NE(v[0], b["lamp"]) << v;
        // Rows are matched by their identity and not by position, because linking removes one row
        // and can add others in between.
        auto was = std::find_if(b["voor"].begin(), b["voor"].end(), [&](const SJson& x) { return x[0] == v[0]; });
        // A row that linking brought in, such as the price of 20.00 against 40 for the cupboard,
        // had no earlier choice to compare with.
        if (was == b["voor"].end()) continue;
        ++gebleven;
        EXPECT_EQ((*was)[1], v[1]) << v;
    }
    // Five rows stood there before: two new products, one price, one name and one stock. Only the
    // lamp's may be gone, so four are found again and 4 + 1 = 5. Without this count the loop would
    // also pass if every old row had vanished.
    EXPECT_EQ(gebleven + 1, b["voor"].size()) << b.dump();
    // The one dialog is the products dialog itself; a question would have made it two, as the
    // script waits for at the price.
    EXPECT_EQ(b["zonderVraag"]["dialogen"], 1) << "own-side choices ask nothing";
    // Rows set to "Niets doen" are not sent along, so the request holds the one new product.
    EXPECT_EQ(b["zonderVraag"]["acties"].size(), 1u);
    EXPECT_EQ(b["zonderVraag"]["acties"][0]["richting"], "naarZev");
    EXPECT_NE(b["zonderVraag"]["uitkomst"].get<std::string>().find("woo-groen"), std::string::npos);
    // The outcome stays folded when everything went well and opens by itself when something
    // failed, so that the reason is in view.
    EXPECT_EQ(b["zonderVraag"]["open"], false);
    EXPECT_EQ(b["zonderVraag"]["gekozen"], "0 gekozen") << "after applying every choice is back to nothing";
    // The number counts only what goes to the shop, here the one price of the chair.
    EXPECT_EQ(b["vraag"], "1 wijzigingen gaan naar de webwinkel (prijzen of voorraad die klanten zien). Doorgaan?");
    EXPECT_NE(b["mislukt"]["uitkomst"].get<std::string>().find("woo-amber"), std::string::npos);
    EXPECT_EQ(b["mislukt"]["open"], true);
    EXPECT_NE(b["mislukt"]["tekst"].get<std::string>().find("Prijs geweigerd"), std::string::npos) << b["mislukt"]["tekst"];
}

// An order invoiced before its shop product was linked, on a line the own product's code did
// not match: the products dialog warns at that stock and chooses nothing for it.
TEST_F(WooScherm, VoorraadMetVerkopenZonderProduct) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The SKU is T-9 while the own product gets the code TAFEL, so invoicing cannot find the
    // product by its code. The line is then sold without a product, and the own stock does not go
    // down for it.
    vz::Json tafel = regel(1, "Tafel", "99.00", "99.00", "20.79", "T-9");
    // The line does name shop product 4, the same number as the product routed below. It is set
    // afterwards because regel writes 0.
    tafel["product_id"] = 4;
    // The total is the line with its tax, 99.00 + 20.79 = 119.79, so the order and its invoice
    // agree and the stock is the only thing out of step.
    shop.gepagineerd("/orders", {bestelling(201, "processing", {tafel}, "119.79")});
    // The shop tracks the stock here, and the own product does too; otherwise the dialog would not
    // have a stock on both sides to compare.
    shop.gepagineerd("/products", {{{"id", 4}, {"name", "Tafel"}, {"sku", "T-9"}, {"type", "simple"}, {"status", "publish"},
                                    {"regular_price", "99.00"}, {"tax_status", "taxable"}, {"tax_class", ""},
                                    {"manage_stock", true}, {"stock_quantity", 5}}});
    // The order of the calls is what is tested: the invoice is made first and the link comes after
    // it, so the sale lies before the moment the two products belong together. The comparison is
    // asked once before linking only to get the identity of the row for shop product 4.
    auto r = draai({
        R"(
await winkelInstellen();
const eigen = (await api('product_opslaan', { code: 'TAFEL', omschrijving: 'Tafel', prijs: 99, voorraadBijhouden: true })).id;
await api('woo_ophalen', {});
const lijst = (await api('woo_bestellingen', { filter: 'alle' })).rijen;
const ids = lijst.rows.map(r => r[lijst.columns.indexOf('ID')]);
const f = await api('woo_factureren', { ids });
const v = await api('woo_producten_voorbeeld', {});
const winkelrij = v.verschillen.find(x => x.wooId === 4).rij;
await api('woo_product_koppelen', { rij: winkelrij, productId: eigen });
toonTab('woo');
await wachtTotRustig();
klik('#wooProducten');
await wacht(() => q('.woo-pdlg .woo-ptabel'));
await wachtTotRustig();
const tr = [...q('.woo-pdlg').querySelectorAll('tr[data-rij]')].find(t => t.dataset.rij.endsWith(':voorraad'));
return { gemaakt: f.gemaakt.length, keuze: tr ? tr.querySelector('select').value : null,
  waarschuwing: tr && tr.querySelector('.woo-waarschuwing') ? tr.querySelector('.woo-waarschuwing').textContent : null,
  gekozen: tekst('.woo-pdlg .woo-gekozen') };)",
        "@schermafdruk " + afdruk("producten-zonder-product.png") + " 1400x900",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 2u) << r.run.uit;
    const SJson& a = r.waarden[0];
    // If no invoice had been made there would be no missed sale, and the checks below would say
    // nothing.
    EXPECT_EQ(a["gemaakt"], 1);
    EXPECT_EQ(a["keuze"], "") << "no push of a stock that missed a sale";
    EXPECT_TRUE(a["waarschuwing"].get<std::string>().starts_with("Let op: winkelfacturen sinds de laatste voorraaduitwisseling"))
        << a["waarschuwing"];
}

// The English screen: the tab with its detail, the products dialog and the settings section.
TEST_F(WooScherm, Engels) {
    VZ_PROGRAMMA_VEREIST("chromium");
    orders();
    // No own product is made in this test, so the lamp stays unlinked and the heading says "0
    // linked".
    shop.gepagineerd("/products", {{{"id", 2}, {"name", "Lamp"}, {"sku", "L-1"}, {"type", "simple"}, {"status", "publish"},
                                    {"regular_price", "20.00"}, {"tax_status", "taxable"}, {"tax_class", ""},
                                    {"manage_stock", true}, {"stock_quantity", 3}}});
    // This must come before draai: the language is read from localStorage, and the run below is
    // the first to start with it. The helpers find elements by id, class and order number, not by
    // label, so they work in either language.
    taal("en");
    auto r = draai({
        R"(
await winkelInstellen();
await api('woo_ophalen', { bedrijf: await bedrijf(), alles: false });
toonTab('woo');
await wachtTotRustig();
klik('#wooFilter-alle');
await detailVan(102);
return { filters: alle('#woo .woo-filters button').map(b => b.firstChild.textContent.trim()), knoppen: knoppen(),
  chip: tekst('#woo .woo-chip'), alles: tekst('#wooAlles') };)",
        "@schermafdruk " + afdruk("webwinkel_en.png") + " 1500x900",
        R"(
klik('#wooProducten');
await wacht(() => q('.woo-pdlg .woo-ptabel'));
await wachtTotRustig();
return sp(q('.woo-pdlg .woo-pkop').textContent);)",
        "@schermafdruk " + afdruk("producten_en.png") + " 1400x900",
        R"(
Dialoog.boven().sluit();
Instellingen.open('woocommerce');
await wacht(() => q('#instWoo #wooIOpslaan'));
await wachtTotRustig();
return tekst('#wooIOpslaan');)",
        "@schermafdruk " + afdruk("instellingen_en.png") + " 1400x900",
    });
    // The three scripts and three screenshots alternate, so the answers of the scripts are at 0, 2
    // and 4.
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 6u) << r.run.uit;
    EXPECT_EQ(r.waarden[0]["filters"], (SJson{"To invoice", "Waiting", "Invoiced", "Handled", "All"}));
    // Order 102 is being processed and gets the plain invoice button, as in the Dutch test.
    EXPECT_EQ(r.waarden[0]["knoppen"], (SJson{"Invoice", "Handle without invoice"}));
    EXPECT_TRUE(r.waarden[0]["chip"].get<std::string>().starts_with("Bakkerij Online · fetched ")) << r.waarden[0]["chip"];
    // The same seven orders as in the Dutch test: the language changes the words and not the
    // count.
    EXPECT_EQ(r.waarden[0]["alles"], "Invoice all (7)");
    EXPECT_EQ(r.waarden[2].get<std::string>().rfind("1 products in the shop, 0 linked to ZEV. Prices are excl. VAT.", 0), 0u) << r.waarden[2];
    EXPECT_EQ(r.waarden[4], "Check and save");
}

// Two companies: only those whose shop has an address are offered in the tab; the settings
// section offers both, and switching it clears the message; the tab's choice reloads its list.
TEST_F(WooScherm, TweeBedrijven) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The first company's shop is complete, while the second has a record without an address. The
    // first save in the settings is there only to put a message on the screen, which the switch
    // must then clear. Next the second shop gets its address and keys, and only then can the tab
    // offer both. The number of list requests is noted just before the tab's selector changes, so
    // the wait ends on the request that this change caused.
    auto r = draai({R"(
const eerste = await bedrijf();
await api('bedrijf_opslaan', { bedrijfsnaam: 'Fietsen Snel', landId: null });
const tweede = (await api('woo_instellingen', {})).bedrijven.map(b => b.bedrijf).find(b => b !== eerste);
await winkelInstellen();
// The second company's shop without an address.
await api('woo_opslaan', { bedrijf: tweede, url: '', sleutel: '', geheim: '' });
toonTab('woo');
await wachtTotRustig();
const alleen = { verborgen: q('#wooBedrijf').hidden, opties: q('#wooBedrijf').options.length };
Instellingen.open('woocommerce');
await wacht(() => q('#instWoo #wooIBedrijf'));
await wachtTotRustig();
const inst = [...q('#wooIBedrijf').options].map(o => o.textContent);
klik('#wooIOpslaan');
await wacht(() => q('#instWoo .woo-imelding'));
await wachtTotRustig();
kies('#wooIBedrijf', String(tweede));
const naWissel = { melding: !!q('#instWoo .woo-imelding'), url: q('#wooIUrl').value };
typ('#wooIUrl', window.ADRES);
typ('#wooISleutel', 'ck_' + 'c'.repeat(24));
typ('#wooIGeheim', 'cs_' + 'd'.repeat(24));
klik('#wooIOpslaan');
await wacht(() => q('#instWoo .woo-imelding, #instWoo .woo-ifout'));
await wachtTotRustig();
const opgeslagen = tekst('#instWoo .woo-imelding') || tekst('#instWoo .woo-ifout');
toonTab('woo');
await wachtTotRustig();
const beide = { verborgen: q('#wooBedrijf').hidden, gekozen: q('#wooBedrijf').value, opgeslagen: localStorage.getItem('woo.bedrijf') };
const n = vragen('woo_bestellingen').length;
kies('#wooBedrijf', String(eerste));
await wacht(() => vragen('woo_bestellingen').length === n + 1);
await wachtTotRustig();
return { eerste, tweede, alleen, inst, naWissel, opgeslagen, beide, gevraagd: vragen('woo_bestellingen').pop()[1],
  bewaard: localStorage.getItem('woo.bedrijf') };)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    const SJson& a = r.waarden[0];
    EXPECT_EQ(a["alleen"]["verborgen"], true) << "one company with an address: no selector";
    EXPECT_EQ(a["alleen"]["opties"], 1);
    // Here both names are offered, also the one whose shop has no address, because this is the
    // place to enter it.
    EXPECT_EQ(a["inst"], (SJson{"Bakkerij Zoet", "Fietsen Snel"}));
    EXPECT_EQ(a["naWissel"]["melding"], false) << "switching the company clears the message";
    // The fields follow the company chosen: the address of the first shop may not stay behind, or
    // a save would store it for the second.
    EXPECT_EQ(a["naWissel"]["url"], "");
    EXPECT_EQ(a["opgeslagen"], "Verbinding gelukt en opgeslagen.");
    EXPECT_EQ(a["beide"]["verborgen"], false);
    // The value of a selector and what localStorage holds are texts, while the company is a number
    // in the answer; `dump` turns 2 into "2" for the comparison.
    EXPECT_EQ(a["beide"]["gekozen"], a["tweede"].dump()) << "saving makes the tab show that company";
    EXPECT_EQ(a["beide"]["opgeslagen"], a["tweede"].dump());
    // `vragen` gives a new, filtered array, so `pop` takes the latest request without removing it
    // from the page's record.
    EXPECT_EQ(a["gevraagd"], (SJson{{"bedrijf", a["eerste"]}, {"filter", "alle"}}));
    EXPECT_EQ(a["bewaard"], a["eerste"].dump());
}

namespace {

// The sign-in screen of a program start with users: in as Anna, then the shell is ready.
const std::string AANMELDEN = R"(
await wacht(() => q('#aanmLogin'));
typ('#aanmLogin', 'anna');
typ('#aanmWw', 'geheim1');
q('#aanmKnop').click();
await wacht(() => window.vzKlaar && window.Woo);
await wachtTotRustig();
)";

}  // namespace

// With users set up, the settings can only be read after signing in: the tab is there after a
// restart and sign-in all the same. A save whose keys the shop refuses keeps what was typed
// and leaves the failed test in the log book.
TEST_F(WooScherm, NaAanmeldenEnGeweigerdeSleutels) {
    VZ_PROGRAMMA_VEREIST("chromium");
    orders();
    // The user is made with `invoke` and not with `api`, as the last act of this run. The shop and
    // its orders are stored before that, while nobody has to sign in yet; from the next start on
    // the sign-in screen comes first.
    auto r = draai({R"(
await winkelInstellen();
await api('woo_ophalen', {});
const c = (cmd, args = {}) => invoke('call', { cmd, args, taal: 'nl' });
await c('gebruiker_opslaan', { gebruiker: { naam: 'Anna', loginNaam: 'anna', rolId: 1, wachtwoord: 'geheim1' } });
return true;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;

    // A restart: the page starts before anyone is signed in.
    const std::string adres = "window.ADRES = '" + shop.adres + "';\n";
    // Not through draai, which would put HULP first in each script: HULP waits for `vzKlaar`, and
    // that comes only after signing in. The first step therefore signs in and uses no helpers of
    // HULP; the second, in the same page, can have them as usual.
    auto tweede = vz::toets::stappen_draaien(
        tmp.pad,
        {AANMELDEN + R"(
const knop = q('#tabs [data-tab="woo"]');
return { aangemeld: !!Gebruikers.st.aangemeld, tab: !knop.hidden && !knop.classList.contains('recht-uit') };)",
         adres + HULP + R"(
toonTab('woo');
await wacht(() => alle('#woo .woo-grid tbody tr[data-i]').length > 0);
await wachtTotRustig();
return alle('#woo .woo-grid tbody tr[data-i]').length;)",
         "@schermafdruk " + afdruk("webwinkel-na-aanmelden.png") + " 1500x900"},
        {"VELDORIX_DB=" + db().string()}, {"DBUS_SESSION_BUS_ADDRESS", "VELDORIX_PROFIEL"});
    ASSERT_EQ(tweede.run.code, 0) << tweede.run.fout << tweede.run.uit;
    ASSERT_EQ(tweede.waarden.size(), 3u) << tweede.run.uit;
    EXPECT_EQ(tweede.waarden[0]["aangemeld"], true);
    // Both conditions count: the button may be shown for the shop and still carry the class
    // `recht-uit`.
    EXPECT_EQ(tweede.waarden[0]["tab"], true) << "the shop tab after a restart and sign-in";
    EXPECT_GE(tweede.waarden[1].get<int>(), 5);

    // Set only now, so that fetching and the restart above had a working shop and the refusal
    // concerns the new keys alone.
    shop.vast(vz::test::NepAntwoord{401, R"({"code":"woocommerce_rest_authentication_error","message":"Consumer key is invalid."})"});
    // Again a new start, so signing in comes first, followed by the address and the helpers in the
    // same script. The keys typed differ from the saved ones, and the address gets a slash at its
    // end. A field that was filled again from the database after the refusal would therefore show
    // another text than the one typed.
    auto derde = vz::toets::stappen_draaien(
        tmp.pad,
        {AANMELDEN + adres + HULP + R"(
Instellingen.open('woocommerce');
await wacht(() => q('#instWoo #wooIOpslaan'));
await wachtTotRustig();
const nLog = (await api('woo_logboek', {})).rows.length;
typ('#wooIUrl', window.ADRES + '/');
typ('#wooISleutel', 'ck_' + 'c'.repeat(24));
typ('#wooIGeheim', 'cs_' + 'd'.repeat(24));
klik('#wooIOpslaan');
await wacht(() => q('#instWoo .woo-ifout'));
await wachtTotRustig();
const log = (await api('woo_logboek', {})).rows;
return { fout: tekst('#instWoo .woo-ifout'), url: q('#wooIUrl').value, sleutel: q('#wooISleutel').value,
  geheim: q('#wooIGeheim').value, nieuw: log.length - nLog, soort: log[0][3], gelukt: log[0][4], samenvatting: log[0][6] };)",
         "@schermafdruk " + afdruk("instellingen-geweigerd.png") + " 1400x900"},
        {"VELDORIX_DB=" + db().string()}, {"DBUS_SESSION_BUS_ADDRESS", "VELDORIX_PROFIEL"});
    ASSERT_EQ(derde.run.code, 0) << derde.run.fout << derde.run.uit;
    ASSERT_EQ(derde.waarden.size(), 2u) << derde.run.uit;
    const SJson& d = derde.waarden[0];
    EXPECT_TRUE(d["fout"].get<std::string>().starts_with("De winkel weigert de sleutels")) << d["fout"];
    // The slash is still there, so the address was not replaced by the stored one, nor tidied up
    // in the field.
    EXPECT_EQ(d["url"], shop.adres + "/");
    EXPECT_EQ(d["sleutel"], "ck_" + std::string(24, 'c'));
    EXPECT_EQ(d["geheim"], "cs_" + std::string(24, 'd'));
    // Counted against the number of rows noted just before the save, as the earlier runs left
    // their own rows in the log book.
    EXPECT_EQ(d["nieuw"], 1);
    // Row 0 is the newest, so it belongs to the save just refused; the columns read are the kind,
    // the success and the summary.
    EXPECT_EQ(d["soort"], "verbinding");
    EXPECT_EQ(d["gelukt"], 0);
    EXPECT_EQ(d["samenvatting"], "Verbinding getest: mislukt");
}

// Customers that "Alles factureren" makes on the web-shop tab are in the customer list, and in
// the search that list holds, at once: the list follows what another screen of the same window
// wrote, without a reload, a restart or a switch of tabs.
TEST_F(WooScherm, AllesFacturerenZetDeNieuweKlantenMeteenInDeKlantenlijst) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vz::Json a = bestelling(201, "processing", {regel(1, "Brood", "10.00", "10.00", "2.10")}, "12.10", "Anna");
    vz::Json b = bestelling(202, "processing", {regel(1, "Taart", "10.00", "10.00", "2.10")}, "12.10", "Bernd", "DE");
    // Both orders get one last name in place of "Smit 201" and "Smit 202", so a single search word
    // must find two customers. The first names and addresses differ, which keeps them two
    // different people.
    a["billing"]["last_name"] = "Schulz";
    b["billing"]["last_name"] = "Schulz";
    shop.gepagineerd("/orders", {a, b});
    // The customer list is opened and searched before there is anything to find, so it has already
    // been loaded with its old content. After invoicing, the script goes back and reads the list
    // directly, without waiting for rest after the switch of tabs: the list must have been brought
    // up to date by then. The search is wiped only afterwards, to count all customers.
    auto r = draai({R"(
await api('klant_save', { klant: { Bedrijfsnaam: 'Vaste klant BV', IsBedrijf: 1 } });
await winkelInstellen();
toonTab('woo');
await wacht(() => vragen('woo_bestellingen').length >= 1);
await wachtTotRustig();
document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'F5', bubbles: true, cancelable: true }));
await wacht(() => vragen('woo_ophalen').length === 1);
await wachtTotRustig();
await wacht(() => q('#wooAlles') && !q('#wooAlles').disabled);
toonTab('klanten');
await wachtTotRustig();
typ('#findKlanten', 'Schulz');
await wachtTotRustig();
const voor = { gevonden: klantGrid.view.length, leeg: tekst('#klanten .grid-leeg') };
toonTab('woo');
await wachtTotRustig();
klik('#wooAlles');
await wacht(() => Dialoog.aantal === 1);
Dialoog.boven().element.querySelector('.ja').click();
await wacht(() => vragen('woo_factureren').length === 1);
await wachtTotRustig();
toonTab('klanten');
const schulz = () => alle('#klanten .grid tbody tr[data-i]').filter(tr => tr.textContent.includes('Schulz')).length;
const rijen = () => alle('#klanten .grid tbody tr[data-i]').length;
const na = { gevonden: klantGrid.view.length, getekend: schulz(), leeg: tekst('#klanten .grid-leeg'), zoek: q('#findKlanten').value };
typ('#findKlanten', '');
await wachtTotRustig();
return { voor, na, alle: rijen() };)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    const SJson& w = r.waarden[0];
    // The starting point: zero hits before invoicing proves that the two found later were made by
    // it.
    EXPECT_EQ(w["voor"]["gevonden"], 0) << w;
    EXPECT_EQ(w["voor"]["leeg"], "Geen klanten gevonden.") << w;
    EXPECT_EQ(w["na"]["zoek"], "Schulz") << w;
    // `klantGrid.view` is what the list holds and the next check counts the rows drawn in the
    // page. Both are needed, as a list can know its new rows without having drawn them.
    EXPECT_EQ(w["na"]["gevonden"], 2) << w;
    EXPECT_EQ(w["na"]["getekend"], 2) << w;
    EXPECT_EQ(w["na"]["leeg"], "") << w;
    // The regular customer made at the start and the two from the shop: the update has added to
    // the list and not replaced it.
    EXPECT_EQ(w["alle"], 3) << w;
}
