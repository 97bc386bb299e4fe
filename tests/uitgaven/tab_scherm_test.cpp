// The expenses tab through the real window: the list and its period choice, the expense
// window with its numbers, supplier, attachments and keys, the cost centres, the Peppol inbox
// and invoice recognition, each run of page steps in one program start on a copy of a new
// database, with the maker's service and the access point as stand-ins on 127.0.0.1.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <atomic>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backup/meldpunt.h"
#include "kern/base64.h"
#include "kiesdialoog.h"
#include "peppol/nep_peppyrus.h"
#include "schermstappen.h"
#include "schermtest.h"
#include "testdb.h"
#include "uitgaven/peppolinbox.h"

namespace fs = std::filesystem;

namespace vz::test {
namespace {

// Helpers every page step starts with, after the shared ones: `tk` is an element's text with
// no-break spaces as plain ones, `vraag` the open question's text, `antwoord` clicks its yes
// or no; toasts are recorded in `meldingen`, `api` calls in window.apiLog.
const std::string HULP = std::string(toets::STAP_HULP) + R"(
const nb = v => (v == null ? v : String(v).replace(/[\u00a0\u202f]/g, ' '));
const qa = s => [...document.querySelectorAll(s)];
const tk = s => (q(s) ? nb(q(s).textContent) : null);
const blur = el => { el = typeof el === 'string' ? q(el) : el; el.dispatchEvent(new Event('blur')); };
const vraag = () => tk('.bevestig-tekst');
const antwoord = ja => q(ja ? '.bevestig .ja' : '.bevestig .nee').click();
const meldingen = window.uitgMeldingen || (window.uitgMeldingen = []);
if (!window.uitgGehaakt) {
  const oudToast = window.toast; window.toast = (s, ms) => { meldingen.push(nb(s)); oudToast(s, ms); };
  window.apiLog = []; const oudApi = window.api; window.api = (cmd, args) => { apiLog.push([cmd, args]); return oudApi(cmd, args); };
  window.uitgGehaakt = true;
}
const rijen = () => qa('#uitgaven tbody tr[data-i]').map(tr => [...tr.children].map(td => nb(td.textContent)));
const regel = i => q('#uitgRegels tbody tr[data-i="' + i + '"]');
// The list is in once its whole rows are (a first screenful may stand before them).
const lijstKlaar = async () => {
  await wacht(() => window.vzKlaar && q('#uitgaven tbody tr[data-i], #uitgaven .grid-leeg:not(:empty)'));
  await wachtTotRustig();
};
)";

// One folder with a filled database that serves as the profile for several program starts. What a
// start stores, in the database or in the page's localStorage, is there for the next one, so the
// order of the draaien() calls in a test matters.
struct Scherm {
    fs::path map, db;
    // The language the profile was last set to, empty before the first run. It is mutable because
    // draaien() is const but has to remember it.
    mutable std::string taal_;

    // Company 1 "Eigen" and VAT-exempt company 2 "Vrij"; supplier 9 "Energie Direct" and
    // supplier 10 whose name is markup; cost centres "Kantoor" (on two lines) and "4100 - Auto";
    // expenses over 2023 and 2024 (of which two in the second quarter of 2024, one unpaid).
    template <class F>
    explicit Scherm(F&& vooraf) {
        std::string sjabloon = (fs::temp_directory_path() / "vz-uitgscherm-XXXXXX").string();
        map = ::mkdtemp(sjabloon.data());
        db = map / "veldorix.sqlite";
        TestDb t;
        // Rows that a new database brings along are removed, so the ids below are free and the
        // lists hold only what this constructor adds.
        EXPECT_TRUE(t.db.exec("DELETE FROM company; DELETE FROM klanten; DELETE FROM kostenplaatsen;"));
        t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}, {"IsVrijgesteldVanBTW", 0}});
        t.rij("company", {{"CompanyID", 2}, {"CompanyName", "Vrij"}, {"IsVrijgesteldVanBTW", 1}});
        t.rij("klanten", {{"KlantID", 9}, {"Bedrijfsnaam", "Energie Direct"}, {"VisibilityFilter", 0}});
        // The name is stored as it stands. If the page ever put it in as markup, the broken image
        // would set window.xss, which the tests look at.
        t.rij("klanten", {{"KlantID", 10}, {"Bedrijfsnaam", "<img src=x onerror=window.xss=1>"}, {"VisibilityFilter", 0}});
        t.rij("kostenplaatsen", {{"ID", 1}, {"Code", ""}, {"Omschrijving", "Kantoor"}});
        t.rij("kostenplaatsen", {{"ID", 2}, {"Code", "4100"}, {"Omschrijving", "Auto"}});
        // Every line has quantity 1, VAT 21 and the expense's title as its description, so only
        // price and cost centre vary. Expense 3 has lines of 50 and 0.50: 60.50 + 0.61 = 61.11
        // including VAT.
        auto uitgave = [&](std::int64_t id, const std::string& titel, const std::string& datum, int betaald,
                           std::vector<std::pair<double, Json>> regels) {
            t.rij("uitgaven", {{"ID", id}, {"CompanyID", 1}, {"Datum", datum}, {"Titel", titel}, {"IsBetaald", betaald},
                               {"KlantID", 9}});
            for (const auto& [prijs, kp] : regels)
                t.rij("uitgaveregels", {{"UitgaveID", id}, {"Aantal", 1}, {"PrijsExclBTW", prijs}, {"BtwPercentage", 21},
                                        {"IsBtwAftrekbaar", 1}, {"KostenplaatsID", kp}, {"Omschrijving", titel}});
        };
        uitgave(1, "Papier", "2024-01-15", 1, {{10, 1}});
        uitgave(2, "Stroom april", "2024-04-03", 1, {{100, nullptr}});
        uitgave(3, "Toner", "2024-05-20", 0, {{50, 1}, {0.5, 2}});
        uitgave(4, "Huur augustus", "2024-08-01", 1, {{800, nullptr}});
        uitgave(5, "Oud", "2023-11-11", 1, {{20, nullptr}});
        // Runs after the standard rows and before the database is closed and copied, so a test can
        // change or replace those rows here; later changes to this TestDb would not reach the
        // program.
        vooraf(t);
        { Db dicht = std::move(t.db); }
        fs::copy_file(t.pad, db);
        std::ofstream(map / "groot.pdf").close();
        // One byte over ten million, the smallest size the attachment limit must refuse. Resizing
        // sets the length without writing the content.
        fs::resize_file(map / "groot.pdf", 10'000'001);
        std::ofstream(map / "scan.pdf") << "%PDF-1.4 scan";
        // The same name as scan.pdf but for upper and lower case, to see that two such attachments
        // get different names.
        fs::create_directories(map / "b");
        std::ofstream(map / "b" / "SCAN.pdf") << "%PDF-1.4 scan twee";
    }
    Scherm() : Scherm([](TestDb&) {}) {}
    // With VZ_SCHERMSTAP_BEWAREN set the folder stays for inspection. Removing uses the error_code
    // form, because an exception leaving a destructor would end the test program.
    ~Scherm() {
        if (std::getenv("VZ_SCHERMSTAP_BEWAREN")) return;
        std::error_code ec;
        fs::remove_all(map, ec);
    }

    // Where a screenshot goes: the folder VZ_UITGAVEN_SCHERMAFDRUK names, else this run's own.
    std::string afdruk(const std::string& naam) const {
        // A variable that is set but empty counts as not set, so the picture then lands in this
        // run's folder and goes with it.
        const char* m = std::getenv("VZ_UITGAVEN_SCHERMAFDRUK");
        return ((m && *m) ? fs::path(m) : map) / naam;
    }

    // One program start with the steps, in language `taal` on the expenses tab; the value of
    // every step, or a failure with what the tool wrote.
    ::testing::AssertionResult draaien(const std::vector<std::string>& stappen, std::vector<Json>& waarden,
                                       const std::vector<std::string>& extra = {}, const std::string& taal = "nl") const {
        // Both the language start and the start with the steps get this environment; the extra
        // entries come after the two fixed ones.
        std::vector<std::string> omgeving{"VELDORIX_DB=" + db.string(), "XDG_DOWNLOAD_DIR=" + (map / "Downloads").string()};
        omgeving.insert(omgeving.end(), extra.begin(), extra.end());
        // The language and the tab are written to localStorage in a start of their own, so the
        // start with the steps finds them there from the beginning. The same language again skips
        // this, which leaves choices from an earlier run as they were.
        if (taal != taal_) {
            auto r = toets::schermtest_draaien(
                map,
                {std::string(toets::NA_DE_START) + "localStorage.setItem('taal', '" + taal +
                 "'); localStorage.setItem('tab', 'uitgaven'); return true;"},
                omgeving, {"DBUS_SESSION_BUS_ADDRESS"});
            if (r.code != 0) return ::testing::AssertionFailure() << "language: " << r.fout;
            // Remembered only after a successful start, so after a failure the next call tries to
            // set the language again.
            taal_ = taal;
        }
        // A first step is put before the caller's own; its value is taken off again below, so
        // waarden[0] belongs to the caller's first step.
        std::string bestand = "return true;";
        // Steps are separated by a line of three dashes. A step that begins with @ is a command
        // for the tool and gets no page helpers; the others each start with HULP, since every step
        // is a script of its own.
        for (const auto& s : stappen) bestand += "\n---\n" + (s.starts_with("@") ? s : HULP + s);
        const auto pad = map / "stappen.txt";
        std::ofstream(pad) << bestand;
        auto r = toets::schermtest_draaien(map, {"-f", pad.string()}, omgeving, {"DBUS_SESSION_BUS_ADDRESS"});
        waarden.clear();
        std::istringstream in(r.uit);
        // One line of output is one step's value. A line that is not JSON becomes a discarded
        // value instead of an exception, so the values after it keep their index.
        for (std::string regel; std::getline(in, regel);)
            if (!regel.empty()) waarden.push_back(Json::parse(regel, nullptr, false));
        // On an early failure there may be no values at all, hence the check before removing the
        // first.
        if (!waarden.empty()) waarden.erase(waarden.begin());
        // The number of values received is the zero-based index of the step that failed: with two
        // values in, it was the caller's third step, stappen[2].
        if (r.code != 0)
            return ::testing::AssertionFailure() << "step " << waarden.size() << " failed: " << r.fout << "\n" << r.uit;
        return ::testing::AssertionSuccess();
    }
};

// The period choice, the totals, the change notice and deleting; the choices survive a
// restart on the same profile.
TEST(UitgavenTab, PeriodeTotalenEnVerwijderen) {
    // The steps share one page, so each starts from the choices the one before it left. The last
    // sets the second quarter and "paid" after deleting, and those are the choices the second
    // start has to find.
    Scherm s;
    std::vector<Json> w;
    ASSERT_TRUE(s.draaien(
        {"await lijstKlaar(); await wacht(() => rijen().length);"
         "const eerst = {jaar: q('#uitgJaar').value, n: rijen().length};"
         "kies('#uitgJaar', '2024'); kies('#uitgPeriode', 'q2');"
         "const q2 = {titels: rijen().map(r => r[1]), totaal: tk('#uitgTotaal'), periode: tk('#uitgPeriodeNaam')};"
         "kies('#uitgJaar', 'alle');"
         "const alle = {uit: q('#uitgPeriode').disabled, n: rijen().length, periode: tk('#uitgPeriodeNaam'),"
         "  jaren: qa('#uitgJaar option').map(o => o.value)};"
         "kies('#uitgJaar', '2024'); q('#uitgFilter-open').click();"
         "const open = {titels: rijen().map(r => r[1]), knop: tk('#uitgFilter-open'), uit: q('#uitgPeriode').disabled};"
         "q('#uitgFilter-alle').click();"
         "return {eerst, q2, alle, open};",
         // Changes elsewhere (notices of another session): the list follows once, after 300 ms of quiet.
         "await api('uitgave_opslaan', {datum: '2024-06-30', titel: 'Elders <b>bewaard</b>', bedrijf: 1,"
         "  regels: [{omschrijving: 'x', aantal: 1, prijsExcl: 5, btw: 21}]});"
         // A reload is one reading of the whole list (a first screenful and its totals come before it).
         "const alle = () => apiLog.filter(a => a[0] === 'uitgaven').length;"
         "const heel = () => apiLog.filter(a => a[0] === 'uitgaven' && !(a[1] && 'eerste' in a[1])).length;"
         "const n = alle(), h = heel();"
         "const melden = soort => document.dispatchEvent(new CustomEvent('veldorix', {detail: {soort: 'events', events: [{soort}]}}));"
         "melden('uitgave'); melden('klant'); melden('factuur');"
         "const stil = alle() - n;"
         "await wacht(() => rijen().some(r => r[1] === 'Elders <b>bewaard</b>')); await wachtTotRustig();"
         "return {stil, herladen: heel() - h, vet: !!q('#uitgaven tbody b')};",
         "@schermafdruk " + s.afdruk("uitgaven-tab.png") + " 1440x800",
         // Deleting the selected expense from the list with the Delete key.
         "const tr = qa('#uitgaven tbody tr[data-i]').find(tr => tr.children[1].textContent === 'Toner'); tr.click();"
         "q('#uitgaven .grid-scroll').dispatchEvent(new KeyboardEvent('keydown', {key: 'Delete', bubbles: true}));"
         "const v = await wacht(vraag); antwoord(true);"
         "await wacht(() => !rijen().some(r => r[1] === 'Toner'));"
         "kies('#uitgPeriode', 'q2'); q('#uitgFilter-betaald').click();"
         "return {v, melding: meldingen.includes('Uitgave verwijderd')};"},
        w));
    // A screenshot step gives a value as well, so w[2] is the picture and the deletion is w[3].
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0]["eerst"]["jaar"], "2024") << "unset, the newest year with expenses";
    // Of the five expenses one is from 2023, which leaves four for 2024.
    EXPECT_EQ(w[0]["eerst"]["n"], 4);
    // The newest date comes first: 20 May before 3 April.
    EXPECT_EQ(w[0]["q2"]["titels"], Json::parse(R"J(["Toner","Stroom april"])J"));
    EXPECT_EQ(w[0]["q2"]["periode"], "2e kwartaal 2024");
    // 100 + 50.50 excl, 21 + 10.61 VAT (10.50 + 0.11 per line).
    EXPECT_NE(w[0]["q2"]["totaal"].get<std::string>().find("€ 150,50"), std::string::npos) << w[0]["q2"];
    EXPECT_NE(w[0]["q2"]["totaal"].get<std::string>().find("€ 182,11"), std::string::npos) << w[0]["q2"];
    // With all years chosen a quarter has no meaning, so the period choice is switched off;
    // choosing a year again, as the "open" part does, switches it back on.
    EXPECT_EQ(w[0]["alle"]["uit"], true);
    EXPECT_EQ(w[0]["alle"]["n"], 5);
    EXPECT_EQ(w[0]["alle"]["periode"], "alle jaren");
    EXPECT_EQ(w[0]["alle"]["jaren"][0], "alle");
    EXPECT_EQ(w[0]["open"]["titels"], Json::parse(R"J(["Toner"])J"));
    EXPECT_EQ(w[0]["open"]["uit"], false);
    // The three notices are sent and counted within the same piece of script, without an await in
    // between, so a reload that started at once would show up here.
    EXPECT_EQ(w[1]["stil"], 0) << "nothing before 300 ms of quiet";
    // Only readings without the "eerste" argument count as a whole reload; the first screenful is
    // a separate call that must not be added.
    EXPECT_EQ(w[1]["herladen"], 1) << "one reload for the notices";
    EXPECT_EQ(w[1]["vet"], false) << "a title is text, not markup";
    // 50.50 excluding VAT plus 10.61 VAT. The question names title, date and amount, so the user
    // can see which row will go.
    EXPECT_EQ(w[3]["v"], "De uitgave “Toner” van 20-05-2024 (€ 61,11) verwijderen? Dit kan niet ongedaan worden.");
    EXPECT_EQ(w[3]["melding"], true);

    // A second start on the same profile: year 2024, the second quarter, paid only.
    ASSERT_TRUE(s.draaien({"await lijstKlaar(); await wacht(() => rijen().length);"
                           "return {jaar: q('#uitgJaar').value, periode: q('#uitgPeriode').value,"
                           "  filter: tk('#uitgFilter-betaald'), actief: q('#uitgFilter-betaald').classList.contains('actief'),"
                           "  titels: rijen().map(r => r[1])};"},
                          w));
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0]["jaar"], "2024");
    EXPECT_EQ(w[0]["periode"], "q2");
    EXPECT_EQ(w[0]["actief"], true);
    // The expense saved from the page is dated 30 June, inside the quarter, and was saved without
    // a paid mark, yet it stands under the paid filter. Toner is gone because it was deleted.
    EXPECT_EQ(w[0]["titels"], Json::parse(R"J(["Elders <b>bewaard</b>","Stroom april"])J"));
}

// Typed numbers as the screen's language reads them, and the price from an amount including
// VAT; the stored amounts agree to the cent.
TEST(UitgavenVenster, GetallenInTweeTalen) {
    Scherm s;
    // One script for both languages. The helper "lees" types a value and leaves the field, so it
    // returns the text as the field rewrites it. The amount typed near the end uses the separator
    // of the current language, and the title carries the language, which keeps the rows of the two
    // runs apart in the one database.
    const std::string stap =
        "await lijstKlaar(); Uitgaven.nieuw(); await wacht(() => regel(0));"
        "const lees = v => { const p = regel(0).querySelector('.uitg-prijs'); typ(p, v); blur(p); return p.value; };"
        "const uit = {duizend: lees('1.234'), nl: lees('1.234,5'), en: lees('1,234.5'), euro: lees('€ 7,5'),"
        "  fout: (typ(regel(0).querySelector('.uitg-prijs'), '1,2,x'), regel(0).querySelector('.uitg-prijs').classList.contains('ongeldig'))};"
        // Letters in the amount: the save names the field and what it takes, and goes there.
        "typ(regel(0).querySelector('.uitg-prijs'), '5'); typ(regel(0).querySelector('.uitg-incl'), '12,5o');"
        "q('#uitgOpslaan').click(); uit.veld = tk('#uitgFout');"
        "uit.daar = document.activeElement === regel(0).querySelector('.uitg-incl'); uit.open = !!q('.uitg-venster');"
        "kies(regel(0).querySelector('.uitg-btw'), '21');"
        "typ(regel(0).querySelector('.uitg-aantal'), '0');"
        "typ(regel(0).querySelector('.uitg-incl'), '12.10'.replace('.', TAAL === 'en' ? '.' : ','));"
        "uit.aantal = regel(0).querySelector('.uitg-aantal').value; uit.prijs = regel(0).querySelector('.uitg-prijs').value;"
        "typ('#uitgTitel', 'Getal ' + TAAL); typ(regel(0).querySelector('.uitg-oms'), 'regel');"
        "q('#uitgOpslaan').click(); await wacht(() => !q('.uitg-venster'));"
        "const lijst = toObjects(await api('uitgaven', {})).find(r => r.Titel === 'Getal ' + TAAL);"
        "uit.incl = lijst.TotaalInclBTW; uit.excl = lijst.TotaalExclBTW; return uit;";
    struct Geval {
        std::string taal, duizend, nl, en, euro, veld;
    };
    // "1.234" is the case that depends on the language: a thousands point in Dutch gives 1234, a
    // decimal point in English gives 1.234. With both signs present, as in 1.234,5 or 1,234.5, the
    // last one is the decimal sign in either language.
    for (const Geval& g : {Geval{"nl", "1234", "1234,5", "1234,5", "7,5",
                                 "Bedrag incl., regel 1: dit is geen getal; typ bijvoorbeeld 12,50."},
                          Geval{"en", "1.234", "1234.5", "1234.5", "7.5",
                                "Amount incl., line 1: this is not a number; type for example 12.50."}}) {
        SCOPED_TRACE(g.taal);
        std::vector<Json> w;
        // The second round changes the language, so draaien() first makes its extra start; the
        // database keeps the expense of the first round.
        ASSERT_TRUE(s.draaien({stap}, w, {}, g.taal));
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0]["duizend"], g.duizend);
        EXPECT_EQ(w[0]["nl"], g.nl);
        EXPECT_EQ(w[0]["en"], g.en);
        EXPECT_EQ(w[0]["euro"], g.euro);
        // "1,2,x" marks the field as invalid while typing, before any attempt to save.
        EXPECT_EQ(w[0]["fout"], true);
        // The example amount in the message is written with the decimal sign of the screen's
        // language.
        EXPECT_EQ(w[0]["veld"], g.veld);
        EXPECT_EQ(w[0]["daar"], true) << "the refused field has the focus";
        EXPECT_EQ(w[0]["open"], true);
        EXPECT_EQ(w[0]["aantal"], "1") << "a quantity of 0 becomes 1 first";
        // 12.10 / 1.21 = 10 for one piece. With the quantity left at 0 there would be no price per
        // piece to work out.
        EXPECT_EQ(w[0]["prijs"], "10");
        EXPECT_EQ(w[0]["incl"], 12.1);
        EXPECT_EQ(w[0]["excl"], 10.0);
    }
}

// The supplier field, the VAT-exempt company, the keys, the lock and the attachments.
TEST(UitgavenVenster, LeverancierBijlagenEnToetsen) {
    // Expense 3 is opened, changed, saved and opened again in one program start. The attachments
    // added in the middle steps are the ones saved and removed in step 6, so these steps cannot be
    // reordered.
    Scherm s;
    // The attachments come from the program's own open dialog: two at once (a typed path and
    // Enter answer there the same way), then one too large.
    const auto bin = toets::kiesdialoog(s.map, {(s.map / "scan.pdf").string() + "\n" + (s.map / "b" / "SCAN.pdf").string(),
                                                (s.map / "groot.pdf").string()});
    // Clicking the attachment button and waiting for its result are separate steps: the first
    // returns at once and the next waits for the names or the error to appear.
    std::vector<Json> w;
    ASSERT_TRUE(s.draaien(
        {"await lijstKlaar(); await Uitgaven.open(3); await wacht(() => regel(1));"
         "const kop = {titel: tk('.uitg-venster .dlg-h .titel'), lev: q('#uitgLeverancier').value,"
         "  opties: qa('#uitgLeveranciers option').map(o => o.value)};"
         "typ('#uitgLeverancier', 'Iemand anders'); q('#uitgOpslaan').click();"
         "const ongeldig = tk('#uitgFout'); const hint = tk('#uitgLevHint');"
         "typ('#uitgLeverancier', 'Weg (99)'); const hintWeg = q('#uitgLevHint').hidden; q('#uitgOpslaan').click();"
         "const geweigerd = await wacht(() => tk('#uitgFout') !== ongeldig && tk('#uitgFout'));"
         "const blijft = !!q('.uitg-venster');"
         "typ('#uitgLeverancier', '<img src=x onerror=window.xss=1> (10)'); const goed = !q('#uitgLeverancier.ongeldig');"
         "kies('#uitgBedrijf', '2');"
         "const vrij = {tekst: tk('#uitgVrijgesteld'), btw: qa('.uitg-btw').map(s => [s.value, s.disabled])};"
         "kies('#uitgBedrijf', '1');"
         "return {kop, ongeldig, hint, hintWeg, geweigerd, blijft, goed, vrij, slot: apiLog.find(a => a[0] === 'uitgave')[1]};",
         // The window holds a change: no key of the choice reaches it, so it asks nothing.
         "window.toetsen = []; for (const soort of ['keydown', 'keyup', 'keypress']) addEventListener(soort, e => toetsen.push(e.key), true);"
         "q('#uitgBijlageKnop').click(); return 1;",
         "await wacht(() => qa('#uitgBijlagen .naam').length === 2); await wachtTotRustig();"
         "return {namen: qa('#uitgBijlagen .naam').map(e => e.textContent), toetsen, vraag: vraag() || null, open: !!q('.uitg-venster')};",
         "q('#uitgBijlageKnop').click(); return 1;",
         "const fout = await wacht(() => tk('#uitgBijlageFout'));"
         "const dt = new DataTransfer(); dt.items.add(new File([new Uint8Array([137, 80, 78, 71])], '', {type: 'image/png'}));"
         "q('dialog.uitg-venster').dispatchEvent(new ClipboardEvent('paste', {clipboardData: dt, bubbles: true}));"
         "await wacht(() => qa('#uitgBijlagen .naam').length === 3);"
         "const uit = {fout, namen: qa('#uitgBijlagen .naam').map(e => e.textContent)};"
         // Ctrl+S saves; the window closes and the lock goes with it.
         "q('#uitgTitel').dispatchEvent(new KeyboardEvent('keydown', {key: 's', ctrlKey: true, bubbles: true}));"
         "await wacht(() => !q('.uitg-venster'));"
         "uit.sluit = apiLog.filter(a => a[0] === 'uitgave_sluit').map(a => a[1]);"
         "uit.melding = meldingen.includes('Uitgave opgeslagen');"
         "const f = await api('uitgave', {id: 3}); uit.bijlagen = f.bijlagen.map(b => b.naam); uit.klant = f.uitgave.klantId;"
         "uit.rij = rijen().find(r => r[1] === 'Toner');"
         "return uit;",
         "@schermafdruk " + s.afdruk("uitgaven-lijst-na-opslaan.png") + " 1440x800",
         // A stored attachment removed goes only on saving; Esc after a change asks first.
         "await Uitgaven.open(3); await wacht(() => qa('#uitgBijlagen .naam').length === 3);"
         "q('#uitgBijlagen .uitg-bij-bewaar').click(); await wacht(() => meldingen.some(m => m.startsWith('Opgeslagen: ')));"
         "const opgeslagen = meldingen.find(m => m.startsWith('Opgeslagen: '));"
         "q('#uitgBijlagen .uitg-bij-weg').click();"
         "const voor = (await api('uitgave', {id: 3})).bijlagen.length;"
         "q('#uitgTitel').closest('dialog').dispatchEvent(new Event('cancel', {cancelable: true}));"
         "const esc = await wacht(vraag); antwoord(false);"
         "const open = !!q('.uitg-venster');"
         "q('#uitgOpslaan').click(); await wacht(() => !q('.uitg-venster'));"
         "const na = (await api('uitgave', {id: 3})).bijlagen.map(b => b.naam);"
         "return {opgeslagen, voor, esc, open, na, xss: window.xss === undefined};",
         "await Uitgaven.open(3); await wacht(() => regel(1)); return tk('.uitg-venster .uitg-sub');",
         "@schermafdruk " + s.afdruk("uitgaven-venster.png") + " 1440x900"},
        w, {"DISPLAY=:99", "PATH=" + bin.string() + ":" + std::getenv("PATH")}));
    // Steps 1 and 3 are clicks that only return 1, and steps 5 and 8 are screenshots, which is why
    // their values are not looked at.
    ASSERT_EQ(w.size(), 9u);
    EXPECT_EQ(w[0]["kop"]["titel"], "Uitgave");
    EXPECT_EQ(w[0]["kop"]["lev"], "Energie Direct (9)");
    // The field offers a name with its number, so two suppliers of the same name can be told
    // apart. The markup name must appear here letter for letter.
    EXPECT_EQ(w[0]["kop"]["opties"], Json::parse(R"J(["<img src=x onerror=window.xss=1> (10)","Energie Direct (9)"])J"));
    EXPECT_EQ(w[0]["ongeldig"], "Leverancier: kies een leverancier uit de lijst, of laat het veld leeg.");
    // The supplier field says what it takes and how a new supplier is added.
    EXPECT_EQ(w[0]["hint"], "Leverancier: kies er een uit de lijst (naam met nummer), of laat het veld leeg. Staat \"Iemand anders\" "
                            "nog niet bij de klanten, maak hem dan eerst aan met Nieuwe klant.");
    EXPECT_EQ(w[0]["hintWeg"], true) << "a supplier from the list takes the hint away";
    // "Weg (99)" has the right form, so the window lets it through and the hint goes; only the
    // save finds that relation 99 does not exist.
    EXPECT_EQ(w[0]["geweigerd"], "Deze relatie bestaat niet (meer).");
    EXPECT_EQ(w[0]["blijft"], true) << "a refusal keeps the window open";
    EXPECT_EQ(w[0]["goed"], true);
    EXPECT_EQ(w[0]["vrij"]["tekst"], "Dit bedrijf is vrijgesteld van btw: de regels hebben geen btw.");
    // Both lines go to 0 and are locked, although they were stored with 21. The script then goes
    // back to company 1 before the window is saved.
    EXPECT_EQ(w[0]["vrij"]["btw"], Json::parse(R"J([["0",true],["0",true]])J"));
    // The first request for the expense asks to edit it; its counterpart is the "uitgave_sluit"
    // call checked after the save.
    EXPECT_EQ(w[0]["slot"], Json::parse(R"J({"id":3,"bewerken":true})J"));
    // scan.pdf and SCAN.pdf differ only in case, so the second gets a number. The empty key list
    // shows that the dialog's typing and Enter did not reach the page, where they could have
    // closed the window or asked a question.
    EXPECT_EQ(w[2], Json::parse(R"J({"namen":["scan.pdf","SCAN (2).pdf"],"toetsen":[],"vraag":null,"open":true})J"));
    const auto dialogen = toets::kiesdialoog_aanroepen(s.map);
    // One dialog for each click on the attachment button, and only the first is examined: it must
    // let the user choose more than one file.
    ASSERT_EQ(dialogen.size(), 2u);
    EXPECT_NE(std::find(dialogen[0].begin(), dialogen[0].end(), "--title=Bijlagen kiezen"), dialogen[0].end());
    EXPECT_NE(std::find(dialogen[0].begin(), dialogen[0].end(), "--multiple"), dialogen[0].end());
    // The refused file has 10,000,001 bytes. The window stays usable after it, as the paste that
    // follows shows.
    EXPECT_EQ(w[4]["fout"], "groot.pdf is te groot (maximaal 10 MB).");
    // The pasted image was given an empty file name, so the window makes one up that fits its
    // type.
    EXPECT_EQ(w[4]["namen"], Json::parse(R"J(["scan.pdf","SCAN (2).pdf","plakken.png"])J"));
    EXPECT_EQ(w[4]["sluit"], Json::parse(R"J([{"id":3}])J")) << "closing releases the lock";
    EXPECT_EQ(w[4]["melding"], true);
    // After saving, the names come back sorted without regard to case. That puts plakken.png
    // first, and the first attachment is the one the later step saves to disk and removes.
    EXPECT_EQ(w[4]["bijlagen"], Json::parse(R"J(["plakken.png","SCAN (2).pdf","scan.pdf"])J"));
    // The supplier with the markup name was the last valid choice before saving.
    EXPECT_EQ(w[4]["klant"], 10);
    // Read from the program while the window is still open: the removal so far exists only in the
    // window.
    EXPECT_EQ(w[6]["voor"], 3) << "a removed attachment stays until the save";
    EXPECT_EQ(w[6]["esc"], "De wijzigingen in “Uitgave” zijn nog niet opgeslagen. Wijzigingen weggooien?");
    // The question was answered with no, so the window and its changes are still there to be
    // saved.
    EXPECT_EQ(w[6]["open"], true);
    EXPECT_EQ(w[6]["na"], Json::parse(R"J(["SCAN (2).pdf","scan.pdf"])J"));
    EXPECT_EQ(w[6]["xss"], true);
    const std::string opgeslagen = w[6]["opgeslagen"];
    EXPECT_EQ(opgeslagen, "Opgeslagen: " + (s.map / "Downloads" / "plakken.png").string());
    // The four bytes pasted as 137, 80, 78, 71 come back unchanged from the saved file, so they
    // survived pasting, storing and saving.
    EXPECT_EQ(toets::bestand_lezen(s.map / "Downloads" / "plakken.png"), "\x89PNG");
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

// Cost centres: editing in place, Esc leaving the edit first, and deleting one on lines as a
// merge into another. An empty inbox without a Peppol key opens nothing.
TEST(UitgavenKostenplaatsen, BewerkenEnSamenvoegen) {
    // The steps build on each other: cost centre 2 is renamed first, and then cost centre 1 is
    // merged into it under its new name. The third step works with the list as it is after that.
    Scherm s;
    std::vector<Json> w;
    ASSERT_TRUE(s.draaien(
        {"await lijstKlaar(); q('#uitgKostenplaatsen').click(); await wacht(() => q('#uitgKpLijst2 tr[data-id]'));"
         "const lijst = () => qa('#uitgKpLijst2 tr[data-id]').map(tr => [...tr.children].slice(0, 3).map(td => td.textContent));"
         "const voor = {lijst: lijst(), voet: tk('#uitgKpVoet')};"
         "q('#uitgKpLijst2 tr[data-id=\"2\"] .uitg-kp-wijzig').click();"
         "const bewerk = {code: q('#uitgKpCode').value, oms: q('#uitgKpOms').value, knop: tk('#uitgKpBewaar')};"
         "q('#uitgKpOms').closest('dialog').dispatchEvent(new Event('cancel', {cancelable: true}));"
         "const naEsc = {open: !!q('.uitg-kp'), code: q('#uitgKpCode').value, knop: tk('#uitgKpBewaar')};"
         "q('#uitgKpLijst2 tr[data-id=\"2\"] .uitg-kp-wijzig').click(); typ('#uitgKpOms', 'Wagenpark'); q('#uitgKpBewaar').click();"
         "await wacht(() => lijst().some(r => r[0] === '4100 - Wagenpark'));"
         "const opgeslagen = meldingen.slice();"
         "q('#uitgKpLijst2 tr[data-id=\"1\"] .uitg-kp-weg').click();"
         "const vraagTekst = await wacht(() => tk('dialog.bevestig .bevestig-tekst'));"
         "const focus = document.activeElement.textContent;"
         "const keuzes = qa('dialog.bevestig #uitgKpNaar option').map(o => o.textContent);"
         "kies('#uitgKpNaar', '2'); q('dialog.bevestig .ja').click();"
         "await wacht(() => lijst().length === 1);"
         "const na = {lijst: lijst(), voet: tk('#uitgKpVoet'), melding: meldingen[meldingen.length - 1]};"
         "q('.uitg-kp .dlg-f .btn').click(); await wacht(() => rijen().some(r => r[5] === '4100 - Wagenpark'));"
         "return {voor, bewerk, naEsc, opgeslagen, vraagTekst, focus, keuzes, na, kp: rijen().map(r => r[5])};",
         "await Uitgaven.inbox(); await wachtTotRustig();"
         "return {dialoog: !!q('.uitg-inbox'), melding: meldingen[meldingen.length - 1]};",
         // A failing load opens nothing; the keys of the tab; the dashboard's "this year".
         "await Uitgaven.open(999); const weg = {venster: !!q('.uitg-venster'), melding: meldingen[meldingen.length - 1]};"
         "const toets = (key, extra = {}) => document.dispatchEvent(new KeyboardEvent('keydown', Object.assign({key, bubbles: true}, extra)));"
         "toets('Insert'); await wacht(() => regel(0)); const nieuw = tk('.uitg-venster .dlg-h .titel');"
         "q('#uitgTitel').closest('dialog').dispatchEvent(new Event('cancel', {cancelable: true})); await wachtTotRustig();"
         "const zonderVraag = !q('.uitg-venster') && !vraag();"
         "kies('#uitgJaar', '2023'); q('#uitgFilter-open').click(); const leeg = tk('#uitgaven .grid-leeg');"
         "Uitgaven.ditJaar(); const dit = {jaar: q('#uitgJaar').value, periode: q('#uitgPeriode').value, filter: tk('#uitgFilter-alle')};"
         "kies('#uitgJaar', '2024'); await klikOp(() => qa('#uitgaven tbody tr[data-i]').find(tr => tr.children[1].textContent === 'Toner'));"
         "toets('F2'); await wacht(() => regel(0)); const f2 = q('#uitgTitel').value;"
         "return {weg, nieuw, zonderVraag, leeg, dit, f2};"},
        w));
    // None of these steps is a screenshot, so w[0] is the cost centre dialog, w[1] the inbox and
    // w[2] the keys of the tab.
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[2]["weg"], Json::parse(R"J({"venster":false,"melding":"Deze uitgave bestaat niet (meer)."})J"));
    EXPECT_EQ(w[2]["nieuw"], "Nieuwe uitgave");
    // An untouched new expense closes without a question, unlike a proposal from the bank or a
    // recognised invoice.
    EXPECT_EQ(w[2]["zonderVraag"], true) << "nothing changed, nothing asked";
    // The only expense of 2023 is paid, so the filter for open ones leaves nothing and the list
    // says so.
    EXPECT_EQ(w[2]["leeg"], "Geen uitgaven");
    EXPECT_EQ(w[2]["dit"]["periode"], "jaar");
    // The expected year is read from the clock, since the call goes to the current year even
    // though the test data has no expenses later than 2024.
    EXPECT_EQ(w[2]["dit"]["jaar"], std::to_string(1900 + [] { std::time_t n = std::time(nullptr); return std::localtime(&n)->tm_year; }()));
    // Only the beginning is compared, because the button's label goes on with a count.
    EXPECT_EQ(w[2]["dit"]["filter"].get<std::string>().rfind("Alle", 0), 0u);
    EXPECT_EQ(w[2]["f2"], "Toner");
    // Each row has the name, the number of lines and the latest date of use. Kantoor is on
    // expenses 1 and 3, and its date is that of the later one, Toner.
    EXPECT_EQ(w[0]["voor"]["lijst"], Json::parse(R"J([["4100 - Auto","1","20-05-2024"],["Kantoor","2","20-05-2024"]])J"));
    EXPECT_EQ(w[0]["voor"]["voet"], "2 kostenplaatsen");
    EXPECT_EQ(w[0]["bewerk"], Json::parse(R"J({"code":"4100","oms":"Auto","knop":"Opslaan"})J"));
    // The first Esc empties the fields and turns the button back to adding, while the dialog stays
    // open; no half-finished change was saved.
    EXPECT_EQ(w[0]["naEsc"], Json::parse(R"J({"open":true,"code":"","knop":"Toevoegen"})J"));
    // The whole list of toasts is compared, so leaving the edit with Esc must not have produced
    // one.
    EXPECT_EQ(w[0]["opgeslagen"], Json::parse(R"J(["4100 - Wagenpark opgeslagen"])J"));
    // The shell's question, with the choice of where the lines go; Enter would keep.
    EXPECT_EQ(w[0]["vraagTekst"], "“Kantoor” staat op 2 regels. Die regels gaan naar");
    // The focus stands on Cancel, so an Enter pressed too quickly merges nothing.
    EXPECT_EQ(w[0]["focus"], "Annuleren");
    // The cost centre being deleted is not offered as a target, and having none at all is a choice
    // too.
    EXPECT_EQ(w[0]["keuzes"], Json::parse(R"J(["(geen kostenplaats)","4100 - Wagenpark"])J"));
    EXPECT_EQ(w[0]["na"]["melding"], "Kantoor samengevoegd met 4100 - Wagenpark (2 regels)");
    EXPECT_EQ(w[0]["na"]["voet"], "1 kostenplaatsen");
    // Newest first: Huur augustus, Toner, Stroom april, Papier. Toner had a line on each cost
    // centre; after the merge both lines point to the same one and its name shows once.
    EXPECT_EQ(w[0]["kp"], Json::parse(R"J(["","4100 - Wagenpark","","4100 - Wagenpark"])J")) << w[0]["kp"];
    EXPECT_EQ(w[1]["dialoog"], false);
    EXPECT_EQ(w[1]["melding"],
              "De PEPPOL-inbox is leeg: er is nog geen PEPPOL-sleutel. Die stel je in bij Instellingen → PEPPOL.");
}

// The smallest invoice these tests need: the amounts and the issue date are fixed, and number,
// supplier and currency vary. The arguments go into the XML unescaped, so a caller that wants
// markup in a name has to pass it as &lt; and &gt;.
std::string ubl(const std::string& nummer, const std::string& naam, const std::string& valuta) {
    return "<Invoice><ID>" + nummer + "</ID><IssueDate>2024-05-02</IssueDate><DocumentCurrencyCode>" + valuta +
           "</DocumentCurrencyCode><AccountingSupplierParty><Party><PartyName><Name>" + naam +
           "</Name></PartyName></Party></AccountingSupplierParty><LegalMonetaryTotal><TaxExclusiveAmount>100"
           "</TaxExclusiveAmount><TaxInclusiveAmount>121</TaxInclusiveAmount><PayableAmount>121</PayableAmount>"
           "</LegalMonetaryTotal></Invoice>";
}

// The inbox dialog: its filters, texts from outside as text, the currency question, booking
// a proposal and opening a booked row's expense; with a key it fetches while there is more.
TEST(UitgavenInbox, BoekenEnOphalen) {
    // The messages go in through the same store function the program uses, so their columns come
    // from real decoding. Their receipt dates differ by a day, which fixes the order of the list:
    // m3 first, m1 last.
    Scherm s([](TestDb& t) {
        auto op = [&](const std::string& id, const std::string& doc, const std::string& datum) {
            auto r = peppolinbox_opslaan(t.db, 1, id, "0106:1", datum, base64_coderen(doc));
            ASSERT_TRUE(r) << r.error();
        };
        op("m1", ubl("INV-1", "Lev Euro", "EUR"), "2024-05-03");
        // Once decoded, number and supplier name are markup. Each harmful text sets window.xss to
        // a number of its own, so a failure can be traced to its field.
        op("m2", ubl("&lt;img src=x onerror=window.xss=2&gt;", "&lt;img src=x onerror=window.xss=3&gt;", "USD"), "2024-05-04");
        op("m3", ubl("R-3", "Antwoord", "EUR"), "2024-05-05");
        // The type is changed in the table after storing, which makes m3 a document that is
        // neither an invoice nor a credit note.
        ASSERT_TRUE(t.db.exec("UPDATE peppolinbox SET DocType = '<img src=x onerror=window.xss=4>' WHERE MessageID = 'm3'"));
    });
    std::vector<Json> w;
    ASSERT_TRUE(s.draaien(
        {"await lijstKlaar(); Uitgaven.inbox(); await wacht(() => q('#uitgInboxLijst tr[data-id]'));"
         "const lijst = () => qa('#uitgInboxLijst tr[data-id]').map(tr => [...tr.children].slice(1, 6).map(td => nb(td.textContent)));"
         "const start = {filter: tk('.uitg-inbox-f .actief'), lijst: lijst()};"
         "q('.uitg-inbox-f [data-filter=\"alle\"]').click();"
         "const alle = lijst();"
         "q('.uitg-inbox-f [data-filter=\"teboeken\"]').click();"
         "const usd = qa('#uitgInboxLijst tr[data-id]').find(tr => tr.textContent.includes('US$'));"
         "usd.querySelector('.uitg-inbox-boek').click();"
         "const v = await wacht(vraag); const knoppen = [tk('.bevestig .ja'), tk('.bevestig .nee')]; antwoord(false);"
         "await wacht(() => q('.uitg-inbox')); await wachtTotRustig();"
         "return {start, alle, v, knoppen, venster: !!q('.uitg-venster'), xss: window.xss === undefined,"
         "  img: qa('.uitg-inbox img').length};",
         "@schermafdruk " + s.afdruk("uitgaven-inbox.png") + " 1440x800",
         "const eur = await wacht(() => qa('#uitgInboxLijst tr[data-id]').find(tr => tr.textContent.includes('Lev Euro')));"
         "eur.dispatchEvent(new MouseEvent('dblclick', {bubbles: true}));"
         "await wacht(() => regel(0));"
         "const uit = {lev: q('#uitgLeverancier').value, nieuw: tk('#uitgNieuweRelatie'), bijlagen: qa('#uitgBijlagen .naam').map(e => e.textContent),"
         "  titel: q('#uitgTitel').value, focus: document.activeElement.classList.contains('uitg-kp'), inbox: !!q('.uitg-inbox')};"
         "q('#uitgOpslaan').click();"
         "await wacht(() => !q('.uitg-venster') && q('#uitgInboxLijst'));"
         "q('.uitg-inbox-f [data-filter=\"alle\"]').click();"
         "const geboekt = qa('#uitgInboxLijst tr[data-id]').find(tr => tr.textContent.includes('Lev Euro'));"
         "uit.stand = nb(geboekt.children[5].textContent);"
         "geboekt.querySelector('.uitg-inbox-open').click();"
         "await wacht(() => regel(0));"
         "uit.geopend = {titel: q('#uitgTitel').value, kop: tk('.uitg-venster .dlg-h .titel'), lev: q('#uitgLeverancier').value};"
         "return uit;",
         "@schermafdruk " + s.afdruk("uitgaven-boeken.png") + " 1440x900",
         // With a key the dialog fetches at once, up to 20 rounds while the answer says there is more.
         "q('#uitgSluiten').click(); await wacht(() => q('#uitgInboxLijst')); q('.uitg-inbox .x').click();"
         "const echt = window.api; let rondes = 0;"
         "window.api = (cmd, args) => cmd === 'peppolinbox_ingesteld' ? Promise.resolve(true)"
         "  : cmd === 'peppol_ophalen' ? (++rondes, Promise.resolve({ingesteld: true, nieuw: 1, mislukt: 0, meldingen: [], meer: true}))"
         "  : echt(cmd, args);"
         "Uitgaven.inbox(); await wacht(() => tk('#uitgInboxMelding') === '20 nieuwe e-facturen');"
         "window.api = echt; return rondes;"},
        w));
    // Steps 1 and 3 are screenshots, so the checks use 0, 2 and 4.
    ASSERT_EQ(w.size(), 5u);
    // Three messages are stored but m3 is not an invoice, so it is not waiting to be booked; it
    // shows only under "all".
    EXPECT_EQ(w[0]["start"]["filter"], "Nog te boeken 2");
    EXPECT_EQ(w[0]["start"]["lijst"].size(), 2u) << w[0]["start"];
    // The date is the document's issue date, 2 May, not the receipt date of 5 May. The unknown
    // type appears as plain text in the state column.
    EXPECT_EQ(w[0]["alle"][0], Json::parse(R"J(["Antwoord(xml)","R-3","02-05-2024","€ 121,00","geen factuur maar een <img src=x onerror=window.xss=4>"])J"));
    EXPECT_EQ(w[0]["alle"][1], Json::parse(R"J(["<img src=x onerror=window.xss=3>(xml)","<img src=x onerror=window.xss=2>","02-05-2024","US$ 121,00","nog niet geboekt"])J"));
    EXPECT_EQ(w[0]["v"], "Deze factuur is in USD. Uitgaven worden zonder omrekening in euro geboekt. Toch boeken?");
    EXPECT_EQ(w[0]["knoppen"], Json::parse(R"J(["Boeken","Terug"])J"));
    // Answering no brings the inbox back and opens no expense window, so nothing is booked in the
    // wrong currency by accident.
    EXPECT_EQ(w[0]["venster"], false) << "Back stops";
    EXPECT_EQ(w[0]["xss"], true);
    // Besides window.xss the page is searched for image elements, because markup could be inserted
    // without its handler having run yet.
    EXPECT_EQ(w[0]["img"], 0);
    // The supplier is not among the customers, so the field shows the name with "nieuw" where a
    // known supplier has its number.
    EXPECT_EQ(w[2]["lev"], "Lev Euro (nieuw)");
    EXPECT_NE(w[2]["nieuw"].get<std::string>().find("Leverancier Lev Euro staat nog niet bij de klanten"), std::string::npos);
    EXPECT_EQ(w[2]["bijlagen"].size(), 1u) << w[2];
    EXPECT_EQ(w[2]["focus"], true) << "a proposal starts on the first line's cost centre";
    // The inbox makes way for the expense window and returns after the save, which the same step
    // waits for.
    EXPECT_EQ(w[2]["inbox"], false);
    // Once booked, the state column shows the title of the expense, and the row's open button
    // leads to that expense.
    EXPECT_EQ(w[2]["stand"], w[2]["titel"]);
    EXPECT_EQ(w[2]["geopend"]["titel"], w[2]["titel"]);
    EXPECT_EQ(w[2]["geopend"]["kop"], "Uitgave");
    // The replaced api answers each round with one new invoice and says there is more, so only the
    // limit of 20 ends the loop. The 20 in the message is the sum over the rounds.
    EXPECT_EQ(w[4], 20);
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

// Width and height of a JPEG from its first frame header; {0, 0} when there is none.
std::pair<int, int> jpeg_maat(const std::vector<std::uint8_t>& b) {
    // Starts after the two opening bytes and goes from segment to segment. The bound keeps the
    // reads up to b[i + 8] inside the data, so a cut-off file ends in {0, 0}.
    for (std::size_t i = 2; i + 9 < b.size();) {
        if (b[i] != 0xFF) return {0, 0};
        const std::uint8_t m = b[i + 1];
        // The two length bytes, high byte first, count themselves but not the marker before them.
        // A length of 34 therefore moves the position on by 36.
        const std::size_t lengte = (b[i + 2] << 8) | b[i + 3];
        // In a frame header the height stands before the width, after one byte for the sample
        // precision; the result turns them round to width, height.
        if (m >= 0xC0 && m <= 0xC3) return {(b[i + 7] << 8) | b[i + 8], (b[i + 5] << 8) | b[i + 6]};
        i += 2 + lengte;
    }
    return {0, 0};
}

// Recognition: the chooser opens on the click itself, a PDF over 10 MiB is refused before
// sending, a photo goes upright and scaled, the answer's texts stay text, and a declined
// "not an invoice" opens nothing.
TEST(UitgavenHerkenning, FotoPdfEnVragen) {
    Meldpunt dienst;
    // Atomic because the handler may answer on another thread than the one running the test.
    std::atomic<int> gelezen{0};
    dienst.antwoorden([&](const Ontvangen& o) -> Meldpunt::Antwoord {
        // Anything but a reading request gets an error and leaves the counter alone, so other
        // calls of the program cannot use up the first answer.
        if (o.inhoud.find("\"factuur_lezen\"") == std::string::npos) return {500, ""};
        // The first reading, the photo, gets a complete invoice with markup in the remark and the
        // supplier's name. Every later one, here the PDF, gets the answer that it is not an
        // invoice.
        if (gelezen++ == 0)
            return {200, R"J({"factuur":{"doc_type":"factuur","factuurnummer":"B-1","factuurdatum":"2024-03-04",
                "totaal_excl_btw":100,"totaal_incl_btw":121,"te_betalen":121,"omschrijving":"Lunch",
                "opmerking":"<img src=x onerror=window.xss=5>",
                "btw_regels":[{"categorie":"S","percentage":21,"bedrag_excl_btw":100,"btw_bedrag":21}],
                "leverancier":{"naam":"<img src=x onerror=window.xss=6>"}},"model":"m"})J"};
        return {200, R"J({"factuur":{"doc_type":"geen_factuur","totaal_incl_btw":5},"model":"m"})J"};
    });
    Scherm s;
    std::ofstream(s.map / "groot2.pdf").close();
    // One byte more than 10 MiB, which is a different limit from the ten million bytes for
    // attachments.
    fs::resize_file(s.map / "groot2.pdf", 10 * 1048576 + 1);
    std::ofstream(s.map / "bon.pdf") << "%PDF-1.4 bon";
    const std::vector<std::string> dienstadres{"VELDORIX_API=" + dienst.adres()};

    // A photo taken sideways: 3000 × 1000 pixels stored, with the orientation "turn 90° to
    // the right" in its EXIF block.
    std::vector<Json> w;
    // The photo is drawn and encoded by the page itself in a start of its own, so no picture has
    // to be kept as a fixture. What comes back is the base64 part after the comma of the data URL.
    ASSERT_TRUE(s.draaien({"const c = document.createElement('canvas'); c.width = 3000; c.height = 1000;"
                           "const g = c.getContext('2d'); g.fillStyle = '#c00'; g.fillRect(0, 0, 1500, 1000);"
                           "g.fillStyle = '#06c'; g.fillRect(1500, 0, 1500, 1000);"
                           "const b = await new Promise(r => c.toBlob(r, 'image/jpeg', 0.9));"
                           "const d = await new Promise(r => { const f = new FileReader(); f.onload = () => r(f.result); f.readAsDataURL(b); });"
                           "return d.slice(d.indexOf(',') + 1);"},
                          w, dienstadres));
    ASSERT_EQ(w.size(), 1u);
    auto jpeg = base64_decoderen(w[0].get<std::string>());
    ASSERT_TRUE(jpeg) << jpeg.error();
    // Checks the stored size before the orientation is added, so that the turned size at the end
    // can only come from the program.
    ASSERT_EQ(jpeg_maat(*jpeg), std::make_pair(3000, 1000));
    const std::uint8_t exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 0x2A, 0, 0, 0, 8,
                                 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
    // The block goes directly after the two opening bytes, so the rest of the picture moves up
    // unchanged.
    jpeg->insert(jpeg->begin() + 2, std::begin(exif), std::end(exif));
    std::ofstream(s.map / "foto.jpg", std::ios::binary).write(reinterpret_cast<const char*>(jpeg->data()), jpeg->size());
    // The invoice comes from the program's own open dialog: too large, a photo, a PDF.
    const auto bin = toets::kiesdialoog(s.map, {(s.map / "groot2.pdf").string(), (s.map / "foto.jpg").string(), (s.map / "bon.pdf").string()});
    std::vector<std::string> omgeving = dienstadres;
    omgeving.insert(omgeving.end(), {"DISPLAY=:99", "PATH=" + bin.string() + ":" + std::getenv("PATH")});

    ASSERT_TRUE(s.draaien(
        {// Two clicks while the dialog is open open it once.
         "await lijstKlaar(); q('#uitgLezen').click(); q('#uitgLezen').click();"
         "return window.vzBezig.wat().filter(w => w === 'bestanden_kies').length;",
         "return await wacht(() => meldingen.find(m => m.startsWith('Het bestand')));",
         "await wachtTotRustig(); q('#uitgLezen').click(); return 1;",
         "await wacht(() => regel(0), 20000);"
         "return {controle: qa('#uitgControle li').map(li => li.textContent), kop: tk('#uitgControle'),"
         "  bijlagen: qa('#uitgBijlagen .naam').map(e => e.textContent), lev: q('#uitgLeverancier').value,"
         "  titel: q('#uitgTitel').value, img: qa('.uitg-venster img').length, xss: window.xss === undefined};",
         "@schermafdruk " + s.afdruk("uitgaven-herkend.png") + " 1440x900",
         "q('#uitgSluiten').click(); const v = await wacht(vraag); antwoord(true); await wacht(() => !q('.uitg-venster'));"
         "return v;",
         "q('#uitgLezen').click(); return 1;",
         "const v = await wacht(vraag, 20000); const knoppen = [tk('.bevestig .ja'), tk('.bevestig .nee')]; antwoord(false);"
         "await wachtTotRustig(); return {v, knoppen, venster: !!q('.uitg-venster')};"},
        w, omgeving));
    // Step 2 and step 6 only click, and step 4 is a screenshot; the readings themselves are
    // awaited in steps 3 and 7 with a longer limit of 20 seconds.
    ASSERT_EQ(w.size(), 8u);
    EXPECT_EQ(w[0], 1);
    EXPECT_EQ(w[1], "Het bestand is te groot (10 MB, maximaal 10 MB).");
    EXPECT_EQ(w[3]["kop"].get<std::string>().rfind("Kijk dit na:", 0), 0u) << w[3];
    // The service's own remark is the last point of the list and appears letter for letter.
    EXPECT_EQ(w[3]["controle"].back(), "<img src=x onerror=window.xss=5>");
    // The expense keeps the file that was read as an attachment, under the name it had on disk.
    EXPECT_EQ(w[3]["bijlagen"], Json::parse(R"J(["foto.jpg"])J"));
    EXPECT_EQ(w[3]["lev"], "<img src=x onerror=window.xss=6> (nieuw)");
    EXPECT_EQ(w[3]["img"], 0);
    EXPECT_EQ(w[3]["xss"], true);
    // A recognised invoice counts as a change even when the user has typed nothing, because
    // closing would throw away the reading.
    EXPECT_EQ(w[5], "De wijzigingen in “Nieuwe uitgave” zijn nog niet opgeslagen. Wijzigingen weggooien?");
    EXPECT_EQ(w[7]["v"], "Dit lijkt geen factuur of bon. Toch als uitgave invullen?");
    EXPECT_EQ(w[7]["knoppen"], Json::parse(R"J(["Invullen","Terug"])J"));
    EXPECT_EQ(w[7]["venster"], false);
    // One dialog a reading, for one PDF or photo.
    const auto dialogen = toets::kiesdialoog_aanroepen(s.map);
    // One for the large PDF, one for the photo and one for the small PDF. The double click at the
    // start added none.
    ASSERT_EQ(dialogen.size(), 3u);
    for (const auto& d : dialogen) {
        EXPECT_NE(std::find(d.begin(), d.end(), "--title=Factuur of bon kiezen"), d.end());
        EXPECT_NE(std::find(d.begin(), d.end(), "--file-filter=PDF of foto | *.pdf *.jpg *.jpeg *.png"), d.end());
        // Unlike the attachment dialog, this one takes a single file.
        EXPECT_EQ(std::find(d.begin(), d.end(), "--multiple"), d.end());
    }

    std::vector<Json> lezen;
    for (const auto& o : dienst.ontvangen())
        if (o.inhoud.find("\"factuur_lezen\"") != std::string::npos) lezen.push_back(Json::parse(o.inhoud));
    ASSERT_EQ(lezen.size(), 2u) << "the large PDF is not sent";
    EXPECT_EQ(lezen[0]["mediatype"], "image/jpeg");
    auto gestuurd = base64_decoderen(lezen[0]["bestand_base64"].get<std::string>());
    ASSERT_TRUE(gestuurd);
    // Turned upright the photo is 1000 × 3000. Scaling by 2576 / 3000 gives 858.67, rounded to
    // 859, by 2576.
    EXPECT_EQ(jpeg_maat(*gestuurd), std::make_pair(859, 2576)) << "upright, the longer side 2576";
    EXPECT_EQ(lezen[1]["mediatype"], "application/pdf");
    // A PDF goes out with its bytes unchanged; turning and scaling are for photos only.
    EXPECT_EQ(lezen[1]["bestand_base64"], base64_coderen(std::string_view("%PDF-1.4 bon")));
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

// The bank's proposal for a debit opens in the expense window; saving books it and links the
// transaction, and the opener's function runs after the window closes.
TEST(UitgavenVoorstel, VanuitDeBank) {
    // A debit is a negative amount in the bank table, while the expense made from it has a
    // positive one, as the last check shows.
    Scherm s([](TestDb& t) {
        t.rij("banktransacties", {{"ID", 7}, {"Referentie", "R7"}, {"Rekening", "NL02ABNA0123456789"}, {"Datum", "2024-06-03"},
                                  {"Bedrag", -60.5}, {"Valuta", "EUR"}, {"Naam", "Energie Direct"}, {"Iban", ""},
                                  {"Omschrijving", "Termijn juni"}});
    });
    std::vector<Json> w;
    // Esc is tried first and refused, then the description is changed. That new text is what finds
    // the row in the list, so the check does not depend on the title the proposal made up.
    ASSERT_TRUE(s.draaien(
        {"await lijstKlaar(); const form = await api('bank_uitgave_voorstel', {id: 7}); let na = 0;"
         "Uitgaven.voorstel(form, () => { ++na; }); await wacht(() => regel(0));"
         "const gewijzigd = (q('#uitgTitel').closest('dialog').dispatchEvent(new Event('cancel', {cancelable: true})), await wacht(vraag));"
         "antwoord(false); typ(regel(0).querySelector('.uitg-oms'), 'Stroom juni');"
         "q('#uitgOpslaan').click(); await wacht(() => !q('.uitg-venster'));"
         "const bank = (await api('bank', {filter: 'alle'})).rijen;"
         "await wacht(() => rijen().some(r => r[1] === form.uitgave.titel || r[4] === 'Stroom juni'));"
         "return {gewijzigd, na, status: bank.find(r => r.id === 7).status, incl: rijen().find(r => r[4] === 'Stroom juni')[8]};"},
        w));
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0]["gewijzigd"], "De wijzigingen in “Nieuwe uitgave” zijn nog niet opgeslagen. Wijzigingen weggooien?") << "a proposal counts as changed";
    // The function must have run exactly once: not at the refused Esc, and not twice at the save.
    EXPECT_EQ(w[0]["na"], 1);
    // Saving the expense and marking the transaction as handled belong together; without the link
    // the same debit could be booked again.
    EXPECT_EQ(w[0]["status"], "verwerkt");
    // The debit of 60.50 is the amount including VAT, so the expense must add up to it to the
    // cent.
    EXPECT_EQ(w[0]["incl"], "€ 60,50");
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

// With a Peppol key set up, opening the inbox fetches from the access point at once and shows
// the new e-invoice, which the access point then has confirmed.
TEST(UitgavenInbox, MetSleutelHaaltHetOpenenOp) {
    NepPeppyrus nep;
    nep.organisaties[PEPPOLSLEUTEL] = {{"name", "Eigen"}, {"country", "NL"}, {"VAT", "NL812345678B01"}};
    nep.inbox[PEPPOLSLEUTEL].push_back(
        NepBericht{"msg-1", "0106:77", "2024-06-01T10:00:00Z", base64_coderen(ubl("NET-1", "Lev Net", "EUR"))});
    Scherm s([](TestDb& t) {
        // Gives company 1 the same VAT number as the organisation at the access point, and fills
        // in its name and address.
        ASSERT_TRUE(t.db.exec("UPDATE company SET BTWnr = 'NL812345678B01', VolledigeNaam = 'Jan Jansen', "
                              "Adres = 'Stationsstraat 1', Postcode = '3511 AA', Woonplaats = 'Utrecht' WHERE CompanyID = 1"));
    });
    std::vector<Json> w;
    // Saving the key returns true or the error's text, so a refused key shows its reason in the
    // first check. The inbox is opened only after that, and the wait is longer because the message
    // comes over a connection.
    ASSERT_TRUE(s.draaien(
        {"await lijstKlaar(); const sleutel = await api('peppol_opslaan', {bedrijf: 1, sleutel: '" + PEPPOLSLEUTEL + "'}).then(() => true, e => String(e));"
         "Uitgaven.inbox(); await wacht(() => qa('#uitgInboxLijst tr[data-id]').some(tr => tr.textContent.includes('Lev Net')), 15000);"
         "return {sleutel, melding: tk('#uitgInboxMelding'), filter: tk('.uitg-inbox-f .actief'),"
         "  ophalen: apiLog.filter(a => a[0] === 'peppol_ophalen').length};"},
        w, {"VELDORIX_PEPPOL_URL=" + nep.basis()}));
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0]["sleutel"], true);
    EXPECT_EQ(w[0]["filter"], "Nog te boeken 1");
    EXPECT_EQ(w[0]["melding"], "1 nieuwe e-facturen");
    EXPECT_EQ(w[0]["ophalen"], 1) << "one round: the answer said there was no more";
    std::lock_guard l(nep.m);
    // Being shown in the list is not enough: unless the message is confirmed, the access point
    // would go on offering it.
    EXPECT_TRUE(nep.inbox[PEPPOLSLEUTEL][0].bevestigd);
}

// The tab on a file of thousands of expenses: the first screenful comes first with the year's
// count and sums in its footer and totals, and is the head of what the whole list shows; then
// the whole list scrolls to its last row, searches, sorts and sums as the plain statement's
// rows say.
TEST(UitgavenTab, EersteSchermEnDanDeHeleLijst) {
    // Large enough that drawing the whole list differs clearly from a first screenful, and also
    // the number that the counts below must reach.
    constexpr int N = 3000;
    Scherm s([](TestDb& t) {
        // The number series is written out before each INSERT, because a WITH clause holds for a
        // single statement.
        const std::string r = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                              std::to_string(N) + ") ";
        // n % 360 stays below 360, so every date lies between 1 January and 26 December 2025 and
        // the year filter drops nothing. Each expense has a line at 21%, and every fourth a second
        // one at 9%: expense 4 has 1 × 5 and 2 × 7.
        EXPECT_TRUE(t.db.exec(
            "DELETE FROM uitgaveregels; DELETE FROM uitgaven;" + r +
            "INSERT INTO uitgaven (ID, CompanyID, Datum, Titel, IsBetaald, KlantID) SELECT n, 1, date('2025-01-01', '+' "
            "|| (n % 360) || ' days'), 'Uitgave ' || n, n % 3 = 0, 9 FROM r;" + r +
            "INSERT INTO uitgaveregels (UitgaveID, Volgorde, Omschrijving, KostenplaatsID, Aantal, PrijsExclBTW, "
            "BtwPercentage, IsBtwAftrekbaar) SELECT n, 1, 'Regel ' || n, 1, 1, 1 + n % 97, 21, 1 FROM r;" + r +
            "INSERT INTO uitgaveregels (UitgaveID, Volgorde, Omschrijving, Aantal, PrijsExclBTW, BtwPercentage, "
            "IsBtwAftrekbaar) SELECT n, 2, '', 2, 3 + n % 11, 9, n % 2 FROM r WHERE n % 4 = 0;"));
    });
    std::vector<Json> w;
    // setData is wrapped to note what the tab shows just before the whole rows replace the
    // provisional ones, and is put back afterwards. The expected sums come from the rows of
    // "schermtest_lijst" and round each row to cents before adding, since adding first could
    // differ by a cent. Each search and sort waits until the page is quiet before its result is
    // read.
    ASSERT_TRUE(s.draaien(
        {R"(await lijstKlaar();
const voet = () => qa('#uitgaven tfoot td').map(td => nb(td.textContent)).filter(Boolean);
// What the tab shows the moment the whole rows come in: the first screenful with its totals.
const echt = Grid.prototype.setData;
let g = null, voorlopig = null;
Grid.prototype.setData = function (rows) {
  if (this.id === 'uitgaven' && this._voorlopig) {
    g = this;
    voorlopig = { voet: voet(), kop: this.view.map(r => r.ID), totaal: tk('#uitgTotaal'), knop: tk('#uitgaven [data-filter=alle]'),
      jaar: q('#uitgJaar').value, jaren: qa('#uitgJaar option').map(o => o.value) };
  }
  return echt.call(this, rows);
};
await Uitgaven.laad();
await wachtTotRustig(60000);
Grid.prototype.setData = echt;
const kaal = await invoke('schermtest_lijst', { naam: 'Uitgaven' });
const kolom = n => kaal.columns.indexOf(n);
const rond = x => Math.round((Number(x) || 0) * 100) / 100;
const voetVan = rijen => {
  const som = f => rijen.reduce((s, r) => s + f(r), 0);
  return [intFmt(rijen.length) + '×', fmtMoney(som(r => rond(r[kolom('excl')]))),
    fmtMoney(som(r => rond((Number(r[kolom('incl')]) || 0) - (Number(r[kolom('excl')]) || 0)))), fmtMoney(som(r => rond(r[kolom('incl')])))].map(nb);
};
const heel = { voet: voet(), kop: g ? g.view.slice(0, voorlopig.kop.length).map(r => r.ID) : null, n: g ? g.view.length : 0,
  totaal: tk('#uitgTotaal'), knop: tk('#uitgaven [data-filter=alle]'), jaren: qa('#uitgJaar option').map(o => o.value) };
// Scrolled to the end: the last row drawn is the list's last.
g.scroll.scrollTop = g.scroll.scrollHeight;
await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
const getekend = qa('#uitgaven tbody tr[data-i]');
const laatste = Number(getekend[getekend.length - 1].dataset.i);
const laatsteId = g.view[laatste].ID, kaalLaatste = kaal.rows[kaal.rows.length - 1][kolom('ID')];
// Searched: the rows whose title holds the text, and their sums.
typ('#uitgZoek', 'Uitgave 12');
await wachtTotRustig(60000);
const gezocht = { voet: voet(), n: g.view.length };
const kaalGezocht = kaal.rows.filter(r => String(r[kolom('Titel')]).includes('Uitgave 12'));
typ('#uitgZoek', '');
await wachtTotRustig(60000);
// Sorted by the amount including VAT, lowest first.
const th = qa('#uitgaven thead th').find(t => t.dataset.f === 'TotaalInclBTW');
th.click();
await wachtTotRustig(60000);
const gesorteerd = g.view.map(r => Number(r.TotaalInclBTW));
const oplopend = gesorteerd.every((v, i) => i === 0 || gesorteerd[i - 1] <= v);
th.click(); th.click();
await wachtTotRustig(60000);
g.scroll.scrollTop = 0;
return { voorlopig, heel, verwacht: voetVan(kaal.rows), kaalN: kaal.rows.length, laatste, laatsteId, kaalLaatste,
  gezocht, gezochtVerwacht: voetVan(kaalGezocht), gezochtN: kaalGezocht.length, oplopend, gesorteerdN: gesorteerd.length };)",
         "@schermafdruk " + s.afdruk("uitgaven-groot.png") + " 1440x800"},
        w));
    ASSERT_FALSE(w.empty());
    const Json& m = w[0];
    SCOPED_TRACE(m.dump());
    // Stays null when no provisional rows were on screen at the moment the whole list came in, so
    // the checks below would have nothing to compare.
    ASSERT_TRUE(m["voorlopig"].is_object()) << "the first screenful came first";
    EXPECT_EQ(m["kaalN"], N);
    // The footer under the first screenful already has the count and sums of all 3000 expenses,
    // not just of the rows then present.
    EXPECT_EQ(m["voorlopig"]["voet"], m["verwacht"]);
    EXPECT_EQ(m["voorlopig"]["totaal"], m["heel"]["totaal"]);
    EXPECT_EQ(m["voorlopig"]["knop"], m["heel"]["knop"]);
    EXPECT_EQ(m["heel"]["knop"], "Alle 3.000");
    EXPECT_EQ(m["voorlopig"]["jaar"], "2025");
    EXPECT_EQ(m["voorlopig"]["jaren"], m["heel"]["jaren"]);
    // Enough rows to fill a window, yet far fewer than the whole list; otherwise the first reading
    // would save nothing.
    EXPECT_GE(m["voorlopig"]["kop"].size(), 20u);
    EXPECT_LT(m["voorlopig"]["kop"].size(), 200u);
    // The same ids in the same order, so the rows the user is looking at do not jump when the rest
    // arrives.
    EXPECT_EQ(m["heel"]["kop"], m["voorlopig"]["kop"]);
    EXPECT_EQ(m["heel"]["voet"], m["verwacht"]);
    EXPECT_EQ(m["heel"]["n"], N);
    // Row indexes start at 0, so the last of 3000 is 2999. It must actually have been drawn after
    // scrolling, not just be present in the data.
    EXPECT_EQ(m["laatste"], N - 1);
    EXPECT_EQ(m["laatsteId"], m["kaalLaatste"]);
    EXPECT_EQ(m["gezocht"]["voet"], m["gezochtVerwacht"]);
    EXPECT_EQ(m["gezocht"]["n"], m["gezochtN"]);
    // "Uitgave 12" matches 12, 120 to 129 and 1200 to 1299, so 1 + 10 + 100 = 111 titles. The
    // bound guards against comparing two empty results.
    EXPECT_GT(m["gezochtN"].get<int>(), 100);
    EXPECT_TRUE(m["oplopend"].get<bool>());
    // Sorting must keep all rows; an ascending order alone would also hold for a shortened list.
    EXPECT_EQ(m["gesorteerdN"], N);
}

}  // namespace
}  // namespace vz::test
