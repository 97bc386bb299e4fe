// Date, time and date-time fields on every screen, through the real window in Dutch, English
// and German: each dialog and panel that has one is opened the way its screen opens it, and
// every date, time or date-time field in it is typed into as a user types (text inserted into
// the focused field), a date day first (31-12-2026, 31.12.2026), a time in 24 hours (18:45).
// Each field shows what the lists write (dd-mm-yyyy, HH:MM), gives the screen the ISO value,
// and no field of the browser's own date or time kind (month first, AM/PM) is ever on the
// page. An appointment and a note are saved and their stored moments read back.
//
// Refused values: letters typed into the number fields of the product, label and payment
// dialogs stay in their field, the field is marked, and the message names it. A count out of
// range is brought inside it and the message says so.
//
// A new dialog with a date or time field is a new row of SCHERMEN.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialoogdb.h"
#include "gereedschap.h"
#include "nepwinkel.h"
#include "schermstappen.h"

namespace fs = std::filesystem;
using vz::toets::SJson;

namespace {

// Adding a row takes no other change: the step list and the positions of the results both follow
// from the size of SCHERMEN. The two scripts are pasted into a larger step, so they must end in
// complete statements, and openen must return an element, because allesTypen calls
// querySelectorAll on it. sluiten may be empty but not null, since its first character is read to
// choose the way of closing.
struct Scherm {
    // Serves only as the label in the failure trace; the page never sees it.
    const char* naam;
    // Page script that brings up the dialog or panel and answers the element that holds its
    // fields; it may wait.
    const char* openen;
    // The least number of date/time fields shown in it.
    int velden;
    // Page script that closes it again (empty: every open dialog is closed).
    const char* sluiten = "";
};

// The rows run in this order in one page, so a row must leave nothing open for the next.
// uren_snelinvoer is a panel in a tab with no dialog to close, hence the script that does nothing;
// document first closes Factuur and then whatever dialogs remain. Some rows lean on data:
// betalingen and document on the two seeded invoices, product_overig on the product that PRODUCT
// makes, while project creates its own and opens the id it gets back.
const Scherm SCHERMEN[] = {
    {"agenda_afspraak",
     "toonTab('agenda'); await wacht(() => q('#agenda .ag-nieuw')); await wachtTotRustig(); q('#agenda .ag-nieuw').click();"
     " await wacht(() => q('#agDlg [name=startDag]')); await wachtTotRustig(); return q('#agDlg');",
     4},
    {"agenda_afdrukken",
     "toonTab('agenda'); await wacht(() => q('#agenda .ag-afdruk')); await wachtTotRustig(); q('#agenda .ag-afdruk').click();"
     " await wacht(() => q('#agAfdrukDlg [name=van]')); await wachtTotRustig(); return q('#agAfdrukDlg');",
     2},
    {"uren_snelinvoer",
     "toonTab('uren'); await wacht(() => q('#uren .ur-qdatum')); await wachtTotRustig(); return q('#uren .ur-snel');", 1, "true;"},
    {"uren_invoer",
     "Uren.invoerDialoog('uur', null, null); await wacht(() => q('.ur-invoerdlg [name=datum]')); await wachtTotRustig();"
     " return q('.ur-invoerdlg');",
     1},
    {"aantekeningen",
     "Aantekeningen.open(1); await wacht(() => Aantekeningen._staat() && Aantekeningen._staat().klaar); await wachtTotRustig();"
     " q('.ant-dlg .ant-nieuw').click(); await wacht(() => q('.ant-dlg .ant-f-moment')); await wachtTotRustig();"
     " return q('.ant-dlg');",
     3},
    {"bulkmail_ontvangers",
     "Bulkmail.open(); await wacht(() => q('.bm-dlg .bm-tabs [data-tab=\"ontvangers\"]')); await wachtTotRustig();"
     " q('.bm-dlg .bm-tabs [data-tab=\"ontvangers\"]').click(); await wacht(() => q('.bm-dlg [data-f=sinds]'));"
     " await wachtTotRustig(); return q('.bm-dlg');",
     1},
    {"project",
     "const p = (await api('project_bewaar', {id: null, code: 'P1', naam: 'Verbouwing', klantId: 1, locatieId: null,"
     " status: 'open', startDatum: '', eindDatum: '', uurTarief: null, kmTarief: null, opmerkingen: '',"
     " standaardVanKlant: false, onderdelen: [{id: null, naam: 'Arbeid', soort: 'alles', productId: null, productgroepId: null,"
     " kostenplaatsId: null, budgetBedrag: 1000, budgetUren: null, budgetAantal: null, budgetKosten: null, van: '', tot: '',"
     " waarschuwingPct: 80, opmerking: ''}]})).id;"
     " toonTab('projecten'); await wachtTotRustig(); Projecten.projectDialoog(p);"
     " await wacht(() => q('.pj-projectdlg [name=startDatum], .pj-projectdlg input[data-veld]')); await wachtTotRustig();"
     " return q('.pj-projectdlg');",
     2},
    {"webwinkel_instellingen",
     "Instellingen.open('woocommerce'); await wacht(() => q('#instWoo #wooIVanaf')); await wachtTotRustig(); return q('#instWoo');",
     1},
    {"uitgave", "Uitgaven.nieuw(); await wacht(() => q('#uitgDatum')); await wachtTotRustig(); return q('#uitgDatum').closest('dialog') || document.body;",
     1},
    {"betalingen",
     "Betalingen.open({CardsHandle: 1, FullCardID: 'F2024-001'}); await wacht(() => q('.betdlg [data-v=datum]'));"
     " await wachtTotRustig(); return q('.betdlg');",
     1},
    {"emaillog", "EmailLog.open(); await wacht(() => q('.el-dlg .el-van')); await wachtTotRustig(); return q('.el-dlg');", 2},
    {"ingepland_planning",
     "Ingepland.nieuw({KlantID: 1, Bedrijfsnaam: 'Jansen BV'}); await wacht(() => q('.ip-f-volgende')); await wachtTotRustig();"
     " return q('.ip-f-volgende').closest('dialog');",
     1},
    {"uitwisselen",
     "Uitwissel.open('export'); await wacht(() => q('#uitwDlg [data-ex=van]')); await wachtTotRustig(); return q('#uitwDlg');", 2},
    {"product_overig",
     "Producten.open(1); await wacht(() => q('.pw .pw-tabs [data-k=overig]')); await wachtTotRustig();"
     " q('.pw .pw-tabs [data-k=overig]').click(); await wacht(() => q('.pw [data-pv=datumAankoop]')); await wachtTotRustig();"
     " return q('.pw');",
     2},
    {"reeks", "Reeks.open({}); await wacht(() => q('.dlg [data-k=van]')); await wachtTotRustig(); return q('[data-k=van]').closest('dialog');",
     2},
    {"andere_periode",
     "toonTab('producten'); await wacht(() => q('#producten .p-vip')); await wachtTotRustig();"
     " const s = q('#producten .p-vip'); s.value = 'anders'; s.dispatchEvent(new Event('change', {bubbles: true}));"
     " await wacht(() => q('.pv-van')); await wachtTotRustig(); return q('.pv-van').closest('dialog');",
     2},
    {"klantform_gegevens",
     "KlantForm.open(1); await wacht(() => q('.kf .kf-tabs [data-k=gegevens]')); await wachtTotRustig();"
     " q('.kf .kf-tabs [data-k=gegevens]').click(); await wacht(() => q('.kf [data-f=GeboorteDatum]')); await wachtTotRustig();"
     " return q('.kf');",
     1},
    {"document",
     "await Factuur.open({CardsHandle: 2, FullCardID: 'F2024-002'}); await wachtTotRustig(); await Factuur.bewerk();"
     " await wacht(() => q('#factDlg .fd-velden [data-k=datum]')); await wachtTotRustig(); return q('#factDlg');",
     2, "Factuur.sluit(); await wachtTotRustig(); while (Dialoog.aantal) Dialoog.boven().sluit();"},
};

// Page helpers: a recorder of every browser date/time field that ever stands in the page, and
// `allesTypen(root)`, which types into each shown date/time field under root as a user does
// and answers what each field shows and gives.
constexpr const char* VELD_HULP = R"(
const KAAL = ['date', 'time', 'datetime-local'];
const kaalIn = n => [n, ...n.querySelectorAll('input')].filter(i => i.tagName === 'INPUT' && KAAL.includes(i.type))
  .map(i => i.name || i.className || i.id || i.type);
if (!window.__kaalWacht) {
  window.__kaal = kaalIn(document.body);
  window.__kaalWacht = new MutationObserver(ms => {
    for (const m of ms) for (const n of m.addedNodes) if (n.nodeType === 1) window.__kaal.push(...kaalIn(n));
  });
  window.__kaalWacht.observe(document.body, { childList: true, subtree: true });
}
const getoond = v => Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').get.call(v);
const typen = (v, tekst) => {
  v.focus();
  v.select();
  document.execCommand('insertText', false, tekst);
  v.blur();
};
const allesTypen = async root => {
  const lijst = () => [...root.querySelectorAll('input[data-veld]')].filter(v => v.getClientRects().length && !v.disabled);
  const uit = [];
  for (let i = 0; i < lijst().length; ++i) {
    const v = lijst()[i];
    const soort = v.dataset.veld;
    const tekst = soort === 'tijd' ? '18:45' : soort === 'moment' ? '31.12.2026 18:45' : i % 2 ? '31.12.2026' : '31-12-2026';
    typen(v, tekst);
    await wachtTotRustig();
    const na = lijst()[i] || v;
    uit.push({ soort, toont: getoond(na), waarde: na.value, fout: na.classList.contains('veld-fout'), voorbeeld: na.placeholder });
  }
  return { velden: uit, kaal: window.__kaal.slice(), kaalNu: kaalIn(document.body) };
};
)";

// GoogleTest builds a new fixture for each test, so each starts from its own copy of the seeded
// database. What a test saves is visible to its later runs but not to another test.
class Velden : public ::testing::Test {
protected:
    vz::test::ZonderProxy zp;
    // Holds the database and, by default, the screenshot, and is handed to every run. Runs within
    // one test share it, which is how a setting or a product made in one run is there in the next.
    vz::toets::Schermmap map;

    // The folder's rows: company 1, customer 1, invoices F2024-001 and F2024-002.
    void SetUp() override {
        // This database is only a template: it is filled here, copied into the map and then
        // dropped when SetUp ends. The page works on the copy.
        vz::test::TestDb t;
        vz::test::dialoogrijen(t);
        { vz::Db dicht = std::move(t.db); }
        // The copy comes after the block above, in which the connection was moved into a local
        // that is destroyed at the closing brace. With SQLite, recent writes can still sit in a
        // file beside the database while a connection is open, and copying the main file alone
        // would then lose rows.
        fs::copy_file(t.pad, map.pad / "veldorix.sqlite");
    }

    // Gives the full path for a screenshot. VZ_SCHERMAFDRUK_MAP picks the folder; when it is unset
    // or set to an empty text, the picture goes into the test's own map. The null check has to
    // come before the look at the first character.
    std::string afdruk(const std::string& naam) const {
        const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
        return (((m && *m) ? fs::path(m) : map.pad) / naam).string();
    }

    // Runs the steps in order against the database in the map and gives back the exit code and
    // output in run and one value per step in waarden. The tests compare the number of values with
    // the number of steps before they index into them. Calling it twice in a test starts the page
    // anew over the same data.
    vz::toets::Stappenrun draai(const std::vector<std::string>& stappen) {
        return vz::toets::stappen_draaien(map.pad, stappen, {"VELDORIX_DB=" + (map.pad / "veldorix.sqlite").string()});
    }
};

// Goes in front of the first step of a run only: the later steps continue in the page that is then
// ready. The line break at the end keeps the script pasted behind it on a line of its own.
constexpr const char* KLAAR = "await wachtOp(() => window.vzKlaar); await wachtTotRustig();\n";
// The seeded rows hold no product, so the first one made here is the one the scripts open as
// product 1. It must therefore run before any step that opens the product window. Its price of
// 0.35 is also the value a later test reads back to show that a refused save changed nothing.
constexpr const char* PRODUCT =
    "await api('product_opslaan', {code: 'BOUT-8', omschrijving: 'Bout M8', eenheid: 'stuk', groep: '', btw: 21, prijs: 0.35,"
    " kostprijs: 0.12, kostBtw: 21, dealerprijs: 0, dealerBtw: 21, voorraadBijhouden: true, drempel: 100, beginvoorraad: 250});\n";

// Each language takes two runs: one to store the setting, one to do the work. The values of the
// second run lie in a fixed order: the page's language at 0, one result per row of SCHERMEN from
// 1, then the appointment, then the note. Steps added behind those do not shift the positions read
// below.
TEST_F(Velden, DatumEnTijdInElkeTaalEnOpElkScherm) {
    VZ_PROGRAMMA_VEREIST("chromium");
    for (const char* taal : {"nl", "en", "de"}) {
        SCOPED_TRACE(taal);
        // The language is the page's own setting, read when the page starts: set in one run,
        // used by the next.
        auto zet = draai({std::string(KLAAR) + "localStorage.setItem('taal', '" + taal + "'); return true;"});
        // A fatal check leaves the whole test body, so when a language cannot be set the remaining
        // ones are not tried either. Going on would test the wrong language.
        ASSERT_EQ(zet.run.code, 0) << zet.run.fout << zet.run.uit;

        // The product is made in the first run; the database stays from run to run.
        std::vector<std::string> stappen{std::string(KLAAR) + (std::string(taal) == "nl" ? PRODUCT : "") + VELD_HULP + "return TAAL;"};
        for (const Scherm& s : SCHERMEN) {
            // The opening script sits in an async function of its own, so that its return hands
            // over the root element and does not end the step. The result is kept in r and
            // returned only after closing, because the next row expects a page with no dialog in
            // front. VELD_HULP is repeated per step for its constants; its observer lives on
            // window and is installed once.
            stappen.push_back(std::string(VELD_HULP) + "const root = await (async () => { " + s.openen + " })();\n" +
                              "const r = await allesTypen(root);\n" + (*s.sluiten ? s.sluiten : "while (Dialoog.aantal) Dialoog.boven().sluit();") +
                              "\nawait wachtTotRustig();\nreturn r;");
        }
        // The appointment saved: its stored start and end; then a note's moment.
        stappen.push_back(std::string(VELD_HULP) + R"(
toonTab('agenda'); await wacht(() => q('#agenda .ag-nieuw')); await wachtTotRustig(); q('#agenda .ag-nieuw').click();
await wacht(() => q('#agDlg [name=startDag]')); await wachtTotRustig();
const d = q('#agDlg');
typen(d.querySelector('[name=titel]'), 'Datumproef ' + TAAL);
typen(d.querySelector('[name=startDag]'), '28-12-2026');
typen(d.querySelector('[name=startTijd]'), '9.30');
typen(d.querySelector('[name=eindTijd]'), '1745');
const einde = getoond(d.querySelector('[name=eindDag]'));
d.querySelector('.agd-opslaan').click();
await wacht(() => !q('#agDlg')); await wachtTotRustig();
const a = (await api('agenda', { van: '2026-12-28', tot: '2026-12-28' })).items.find(i => i.titel === 'Datumproef ' + TAAL);
return { einde, start: a && a.start, eind: a && a.eind };)");
        // No save button is pressed here: the step waits until the stored notes contain the new
        // title with the typed day, and only then reads the moment back. The language is part of
        // the title because the database is shared by the three passes; without it the search
        // could find the note of an earlier language.
        stappen.push_back(std::string(VELD_HULP) + R"(
Aantekeningen.open(1); await wacht(() => Aantekeningen._staat() && Aantekeningen._staat().klaar); await wachtTotRustig();
q('.ant-dlg .ant-nieuw').click(); await wacht(() => q('.ant-dlg .ant-f-moment')); await wachtTotRustig();
typen(q('.ant-dlg .ant-f-titel'), 'Momentproef ' + TAAL);
typen(q('.ant-dlg .ant-f-moment'), '31-12-2026 7:05');
await wacht(async () => ((await api('aantekeningen', { klantId: 1 })).aantekeningen || []).some(x => x.titel === 'Momentproef ' + TAAL && String(x.moment).startsWith('2026-12-31')));
const n = (await api('aantekeningen', { klantId: 1 })).aantekeningen.find(x => x.titel === 'Momentproef ' + TAAL);
const toont = getoond(q('.ant-dlg .ant-f-moment'));
while (Dialoog.aantal) Dialoog.boven().sluit();
return { moment: n.moment, toont };)");
        // This step opens the appointment dialog and deliberately leaves it open, so that it is on
        // screen for the picture taken by the next step. Both come after the note, so the fixed
        // positions of the results stay the same for German.
        if (std::string(taal) == "de") {
            stappen.push_back("toonTab('agenda'); await wacht(() => q('#agenda .ag-nieuw')); await wachtTotRustig();"
                              " q('#agenda .ag-nieuw').click(); await wacht(() => q('#agDlg [name=startDag]')); await wachtTotRustig();"
                              " return true;");
            // A screenshot step also yields an entry in waarden, which the comparison of the two
            // sizes below relies on.
            stappen.push_back("@schermafdruk " + afdruk("afspraak-de.png") + " 1280x860");
        }
        // The setting is read when a page starts, so this does not change the run in progress. No
        // later pass depends on it either, since each one writes its own language first.
        stappen.push_back("localStorage.setItem('taal', 'nl'); return true;");

        auto r = draai(stappen);
        ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
        // Has to be fatal: the checks below index by fixed position and would read past the end of
        // a shorter list.
        ASSERT_EQ(r.waarden.size(), stappen.size()) << r.run.uit;
        // Shows that the page really runs in the language under test. Had the setting not been
        // taken over, the field checks below could pass three times in the same language.
        EXPECT_EQ(r.waarden[0], taal);
        for (std::size_t i = 0; i < std::size(SCHERMEN); ++i) {
            const Scherm& s = SCHERMEN[i];
            // Shifted by one because position 0 holds the language: the first row,
            // agenda_afspraak, is at 1.
            const SJson& w = r.waarden[i + 1];
            SCOPED_TRACE(std::string(s.naam) + ": " + w.dump());
            // This list grows over the whole run and is never emptied, so one offending field also
            // fails the rows after it. The first row that fails is the one to look at.
            EXPECT_EQ(w["kaal"], SJson::array()) << "a browser date or time field stood in the page";
            // The current state is checked as well, because the observer sees only elements being
            // added. An input that is already in the page and has its type changed to date later
            // would not be in the running list, but is found here if it is still present.
            EXPECT_EQ(w["kaalNu"], SJson::array());
            ASSERT_TRUE(w["velden"].is_array());
            // A lower bound, so a screen may gain fields without a change here. It also guards the
            // loop below, which would pass without checking anything if the screen showed no field
            // at all.
            EXPECT_GE(static_cast<int>(w["velden"].size()), s.velden);
            for (const SJson& v : w["velden"]) {
                const std::string soort = v["soort"];
                if (soort == "datum") {
                    // Fields at an even position got 31-12-2026 and those at an odd position
                    // 31.12.2026; both spellings must end up as the same text. The shown text is
                    // read with the browser's own getter for value, the ISO form below through the
                    // field's value property, which is how one input can give two answers.
                    EXPECT_EQ(v["toont"], "31-12-2026");
                    EXPECT_EQ(v["waarde"], "2026-12-31");
                } else if (soort == "tijd") {
                    EXPECT_EQ(v["toont"], "18:45");
                    EXPECT_EQ(v["waarde"], "18:45");
                } else {
                    // The branch takes whatever is not a date or a time, so this check makes an
                    // unknown kind of field fail under its own name.
                    EXPECT_EQ(soort, "moment");
                    EXPECT_EQ(v["toont"], "31-12-2026 18:45");
                    EXPECT_EQ(v["waarde"], "2026-12-31T18:45");
                }
                EXPECT_EQ(v["fout"], false);
            }
        }
        // Follows directly on the rows: with N rows these sit at 1 to N, the appointment at N + 1
        // and the note at N + 2.
        const SJson& afspraak = r.waarden[std::size(SCHERMEN) + 1];
        // Read before saving, and the script never types an end day: it typed only the start day,
        // so this value must have come from there.
        EXPECT_EQ(afspraak["einde"], "28-12-2026") << "the end moved along with the typed start" << afspraak;
        // The start was typed as 9.30, so a point is accepted between hours and minutes and the
        // hour is padded to two digits.
        EXPECT_EQ(afspraak["start"], "2026-12-28T09:30") << afspraak;
        // The end was typed as 1745 without a separator; its day is the one that followed the
        // start.
        EXPECT_EQ(afspraak["eind"], "2026-12-28T17:45") << afspraak;
        const SJson& notitie = r.waarden[std::size(SCHERMEN) + 2];
        // Typed as 31-12-2026 7:05. The stored note has a space between day and time, where the
        // value of a moment field has a T.
        EXPECT_EQ(notitie["moment"], "2026-12-31 07:05") << notitie;
        EXPECT_EQ(notitie["toont"], "31-12-2026 07:05") << notitie;
    }
}

// A text that is no date stays in its field, marked; saving names the field and saves nothing;
// once the date is mended the refusal goes.
TEST_F(Velden, EenOnjuisteDatumWordtGenoemd) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // 31-02-2026 has the right form but names a day that does not exist, so this goes beyond the
    // pattern of the text. The state is read at three moments: after leaving the field, after
    // pressing save, and after typing 28-02-2026 without saving again. The readers leesDatum,
    // leesTijdstip and leesMoment are then called directly with texts that need no dialog.
    auto r = draai({std::string(KLAAR) + VELD_HULP + R"(
Uren.invoerDialoog('uur', null, null); await wacht(() => q('.ur-invoerdlg [name=datum]')); await wachtTotRustig();
const d = q('.ur-invoerdlg');
typen(d.querySelector('[name=datum]'), '31-02-2026');
const na = { toont: getoond(d.querySelector('[name=datum]')), fout: d.querySelector('[name=datum]').classList.contains('veld-fout') };
d.querySelector('.ur-opslaan').click();
await wachtTotRustig();
const melding = d.querySelector('.dlg-fout').textContent;
const open = d.isConnected, focus = document.activeElement === d.querySelector('[name=datum]');
// Mended, the refusal goes from the dialog's error line at once.
typen(d.querySelector('[name=datum]'), '28-02-2026');
const hersteld = { fout: d.querySelector('[name=datum]').classList.contains('veld-fout'), melding: d.querySelector('.dlg-fout').textContent,
  getoond: !d.querySelector('.dlg-fout').hidden };
while (Dialoog.aantal) Dialoog.boven().sluit();
return { na, melding, open, focus, hersteld, leest: [leesDatum('31.12.2026'), leesDatum('3-1-2026'), leesDatum('31122026'), leesDatum('2026-12-31'),
  leesDatum('29-02-2025'), leesDatum('12/31/2026'), leesDatum(''), leesTijdstip('9'), leesTijdstip('930'), leesTijdstip('24:00'),
  leesTijdstip('6:30 PM'), leesMoment('31-12-2026 18:45'), leesMoment('31-12-2026')] };)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    const SJson& w = r.waarden[0];
    EXPECT_EQ(w["na"], (SJson{{"toont", "31-02-2026"}, {"fout", true}})) << "the refused text stays, marked";
    EXPECT_EQ(w["melding"], "Datum: typ een datum als 31-12-2026") << w;
    // Save is not pressed a second time, so leaving the corrected field must by itself clear the
    // mark, empty the message and hide its line.
    EXPECT_EQ(w["hersteld"], (SJson{{"fout", false}, {"melding", ""}, {"getoond", false}})) << "the refusal stayed after the date was mended";
    // The dialog is still in the page after save was pressed, and the cursor is back in the field
    // that was refused.
    EXPECT_EQ(w["open"], true);
    EXPECT_EQ(w["focus"], true);
    // In the order of the calls. Refused texts give null: 29-02-2025 because 2025 is no leap year,
    // 12/31/2026 because read day first it has month 31, 24:00, 6:30 PM, and a moment without a
    // time. An empty text gives an empty text and not null, so a field left blank differs from a
    // wrong one. 9 becomes 09:00 and 930 becomes 09:30.
    EXPECT_EQ(w["leest"], (SJson{"2026-12-31", "2026-01-03", "2026-12-31", "2026-12-31", nullptr, nullptr, "", "09:00", "09:30",
                                 nullptr, nullptr, "2026-12-31T18:45", nullptr}));
}

// Letters in the number fields of the product, label and payment dialogs.
TEST_F(Velden, LettersInGetalveldenBlijvenStaanEnWordenGenoemd) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Four steps in one page. The first leaves the product window open on purpose, with two wrong
    // prices and a wrong threshold, and the second goes on in that same window. The label and
    // payment steps open their own dialog and close it again, so they need the second step to have
    // closed the product window.
    auto r = draai({
        std::string(KLAAR) + PRODUCT + VELD_HULP + R"(
Producten.open(1); await wacht(() => q('.pw [data-prijs=prijs][data-kant=excl]')); await wachtTotRustig();
const uit = [];
for (const s of ['[data-prijs=prijs][data-kant=excl]', '[data-prijs=kostprijs][data-kant=incl]']) {
  const v = q('.pw ' + s);
  v.focus(); v.select(); document.execCommand('insertText', false, 'twaalf');
  v.blur();
}
// Another tab and back: the typed texts are still there.
q('.pw .pw-tabs [data-k=overig]').click(); await wachtTotRustig();
q('.pw .pw-tabs [data-k=voorraad]').click(); await wachtTotRustig();
const drempel = q('.pw [data-pv=drempel]');
drempel.focus(); drempel.select(); document.execCommand('insertText', false, 'veel');
q('.pw .pw-tabs [data-k=product]').click(); await wachtTotRustig();
for (const s of ['[data-prijs=prijs][data-kant=excl]', '[data-prijs=kostprijs][data-kant=incl]']) {
  const v = q('.pw ' + s);
  uit.push({ tekst: v.value, fout: v.classList.contains('veld-fout') });
}
q('.pw-voet .pw-opslaan').click();
await wachtTotRustig();
const melding = q('.pw-voet .melding').textContent;
const focus = document.activeElement === q('.pw [data-prijs=prijs][data-kant=excl]');
const opgeslagen = (await api('product', { id: 1 })).product.prijs;
return { uit, melding, focus, opgeslagen };)",
        VELD_HULP + std::string(R"(
// Mended, the next refusal is the threshold on its own tab.
const v = q('.pw [data-prijs=prijs][data-kant=excl]');
v.focus(); v.select(); document.execCommand('insertText', false, '0,40');
const k = q('.pw [data-prijs=kostprijs][data-kant=incl]');
k.focus(); k.select(); document.execCommand('insertText', false, '0,15');
k.blur();
q('.pw-voet .pw-opslaan').click();
await wachtTotRustig();
const r = { tab: q('.pw .pw-tabs .aan').dataset.k, melding: q('.pw-voet .melding').textContent,
  drempel: q('.pw [data-pv=drempel]').value, focus: document.activeElement === q('.pw [data-pv=drempel]') };
while (Dialoog.aantal) Dialoog.boven().sluit();
await wachtTotRustig();
return r;)"),
        VELD_HULP + std::string(R"(
Etiketten.open({}); await wacht(() => q('.etikdlg #etAantalEigen, .etikdlg #etAantalTekst, .etikdlg #etPerAdres')); await wachtTotRustig();
const v = q('.etikdlg #etAantalEigen') || q('.etikdlg #etAantalTekst') || q('.etikdlg #etPerAdres');
const id = v.id;
typen(v, 'abc');
await wachtTotRustig();
const na = { tekst: q('#' + id).value, fout: q('#' + id).classList.contains('veld-fout'), melding: q('#etMelding').textContent };
typen(q('#' + id), '99999');
await wachtTotRustig();
const klem = { tekst: q('#' + id).value, fout: q('#' + id).classList.contains('veld-fout'), melding: q('#etMelding').textContent };
while (Dialoog.aantal) Dialoog.boven().sluit();
await wachtTotRustig();
return { id, na, klem };)"),
        VELD_HULP + std::string(R"(
Betalingen.open({CardsHandle: 1, FullCardID: 'F2024-001'}); await wacht(() => q('.betdlg [data-v=bedrag]')); await wachtTotRustig();
typen(q('.betdlg [data-v=bedrag]'), 'tien euro');
q('.betdlg [data-a=registreer]').click();
await wachtTotRustig();
const b = q('.betdlg [data-v=bedrag]');
const r = { tekst: b.value, fout: b.classList.contains('veld-fout'), melding: q('.betdlg .bet-melding').textContent,
  focus: document.activeElement === b, betalingen: (await api('betalingen', { cardsHandle: 1 })).betalingen.length };
while (Dialoog.aantal) Dialoog.boven().sluit();
return r;)"),
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 4u) << r.run.uit;
    const SJson& p = r.waarden[0];
    SCOPED_TRACE(r.run.uit);
    // Read after visits to two other tabs, so the typed letters and the mark must survive
    // switching tabs.
    EXPECT_EQ(p["uit"], (SJson{{{"tekst", "twaalf"}, {"fout", true}}, {{"tekst", "twaalf"}, {"fout", true}}}));
    // Three fields are wrong at this point; the message names one of them, the sales price, and
    // the focus goes to that same field.
    EXPECT_EQ(p["melding"], "Verkoopprijs excl. btw: dit is geen getal; typ bijvoorbeeld 12,50.");
    EXPECT_EQ(p["focus"], true);
    // Asked from the database through api and not from the window, where the field still shows the
    // letters.
    EXPECT_DOUBLE_EQ(p["opgeslagen"].get<double>(), 0.35) << "nothing was saved";
    // With both prices corrected, the threshold is the one left. Save was pressed on the product
    // tab, so the window itself must have switched to voorraad to put the focus in the field.
    EXPECT_EQ(r.waarden[1], (SJson{{"tab", "voorraad"}, {"melding", "Waarschuwen onder: dit is geen getal; typ bijvoorbeeld 12,50."},
                                   {"drempel", "veel"}, {"focus", true}}));
    const SJson& e = r.waarden[2];
    EXPECT_EQ(e["na"]["tekst"], "abc");
    EXPECT_EQ(e["na"]["fout"], true);
    // The step takes the first of three count fields it finds, and its id decides which label and
    // range are expected here and below. For etPerAdres the first message ends in "een heel getal
    // van 1 tot en met 50."
    const std::string naam = e["id"] == "etPerAdres" ? "Per adres" : "Aantal etiketten";
    const std::string bereik = e["id"] == "etPerAdres" ? "1 tot en met 50" : e["id"] == "etAantalEigen" ? "0 tot en met 5000" : "1 tot en met 5000";
    EXPECT_EQ(e["na"]["melding"], naam + ": dit is geen aantal; typ een heel getal van " + bereik + ".");
    const std::string max = e["id"] == "etPerAdres" ? "50" : "5000";
    // 99999 lies above each of the ranges, so the field now holds the upper limit. Unlike letters,
    // a number out of range is replaced and leaves no mark. For etPerAdres the message reads "Per
    // adres: 99999 is 50 geworden (van 1 tot en met 50)."
    EXPECT_EQ(e["klem"]["tekst"], max);
    EXPECT_EQ(e["klem"]["fout"], false);
    EXPECT_EQ(e["klem"]["melding"], naam + ": 99999 is " + max + " geworden (van " + bereik + ").");
    // The count of payments is asked from the database after the button was pressed: the seeded
    // invoice has none, so 0 means the refused amount was not booked.
    EXPECT_EQ(r.waarden[3], (SJson{{"tekst", "tien euro"}, {"fout", true}, {"melding", "Bedrag: dit is geen bedrag; typ bijvoorbeeld 121,50."},
                                   {"focus", true}, {"betalingen", 0}}));
}

// A dialog the user works in stays where it is as it grows (a refusal under its fields), and a
// field's check line keeps its space, so that nothing moves under the pointer.
TEST_F(Velden, NietsVerschuiftOnderDeMuis) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Both steps measure a position, cause a message, and measure again; the results are
    // differences, so 0 means nothing moved. The first sends a pointerdown by hand because focus()
    // and click() from a script do not produce one, and the dialog would otherwise get no sign of
    // a user at work in it. The second measures between two fields, which scrolling of the form
    // does not affect.
    auto r = draai({
        std::string(KLAAR) + R"(
Aantekeningen.open(1); await wacht(() => Aantekeningen._staat() && Aantekeningen._staat().klaar); await wachtTotRustig();
q('.ant-dlg .ant-bevknop').click();
await wacht(() => q('.ant-beveiliging .ant-code-nieuw')); await wachtTotRustig();
const veld = q('.ant-beveiliging .ant-code-nieuw');
veld.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, cancelable: true }));
veld.focus();
const voor = veld.getBoundingClientRect().top, dlgVoor = q('.ant-beveiliging').getBoundingClientRect().top;
q('.ant-beveiliging .ant-aanzetten').click();
await wacht(() => !q('.ant-beveiliging .dlg-fout').hidden); await wachtTotRustig();
const r = { fout: q('.ant-beveiliging .dlg-fout').textContent !== '', veld: veld.getBoundingClientRect().top - voor,
  dialoog: q('.ant-beveiliging').getBoundingClientRect().top - dlgVoor };
while (Dialoog.aantal) Dialoog.boven().sluit();
await wachtTotRustig();
return r;)",
        R"(
Instellingen.open('bedrijf');
await wacht(() => q('#bedr_email')); await wachtTotRustig();
// The distance from the field to a field further down: the form as a whole may scroll.
const afstand = () => q('#bedr_kvk').getBoundingClientRect().top - q('#bedr_email').getBoundingClientRect().top;
const voor = afstand(), leeg = q('#bedr_email').closest('.fld').querySelector('.onder').textContent === '';
typ('#bedr_email', 'geen-adres');
await wacht(() => q('#bedr_email').closest('.fld').matches('.fout')); await wachtTotRustig();
const r = { leeg, melding: q('#bedr_email').closest('.fld').querySelector('.onder').textContent !== '', verschoven: afstand() - voor };
return r;)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 2u) << r.run.uit;
    // fout comes first in meaning: only when the message really has a text do the two zeros say
    // anything about the dialog growing.
    EXPECT_EQ(r.waarden[0], (SJson{{"fout", true}, {"veld", 0}, {"dialoog", 0}})) << "the dialog stays put as its message appears";
    // leeg shows that the line under the e-mail field had no text at the first measurement, and
    // melding that it had one at the second. Together they make sure the distance was compared
    // across the change from empty to filled.
    EXPECT_EQ(r.waarden[1], (SJson{{"leeg", true}, {"melding", true}, {"verschoven", 0}})) << "a check line that appears moves no field";
}

}  // namespace
