// The reminders window, the header's counter with its start question and the settings section
// Reminders, through the real program: the page is driven as a user would, the maker's mail
// service, xdg-open and zenity are stand-ins, and "today" is the computer's own, so the
// invoices' dates are set relative to it.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "documentdata.h"
#include "gereedschap.h"
#include "mail/algemeen.h"
#include "mail/instellingen.h"
#include "schermstappen.h"
#include "tools/nepdiensten.h"
#include "uitvoer.h"

namespace fs = std::filesystem;
using namespace vz;
using vz::toets::SJson;

namespace {

// Waits until the page has set both globals; without it a step could call Herinneringen before the
// script has created it.
constexpr const char* START_TEKST = "await wacht(() => window.vzKlaar && window.Herinneringen);\n";

// Invoices of customer 1 "Bakkerij" (with an invoice address), 2 (a name that is markup, no
// address) and 3 "Slager" (with an address), due relative to today:
//   14 Slager, level 3, due 60 days ago: nothing further, only collection;
//   11 Bakkerij, due 40 days ago, no reminder: due for a reminder, overdue in the warning colour;
//   15 Bakkerij, level 1 without history, due 20 days ago: due for a payment demand;
//   12 the markup customer, number "<b>F-12</b>", due 10 days ago: due for a reminder, no address;
//   13 Bakkerij, due 3 days ago: not yet due (7 days after the due date);
//   16 Bakkerij, due in 10 days.
struct Venster {
    // Must stay the first member: the paths below are built from m.pad, and members are
    // initialised in the order in which they are declared.
    toets::Schermmap m;
    fs::path db = m.pad / "veldorix.sqlite", documenten = m.pad / "Documenten", bin = m.pad / "bin";

    explicit Venster(int extra_facturen = 0) {
        vz::test::Documenten d;
        d.rij("klanten", {{"KlantID", 2}, {"Bedrijfsnaam", "<img src=x onerror=window.geraakt=1>"}});
        d.rij("klanten", {{"KlantID", 3}, {"Bedrijfsnaam", "Slager"}});
        d.rij("klantemail", {{"KlantID", 1}, {"Email", "boek@bakkerij.nl"}, {"IsUseOnFactuurEmail", 1}});
        d.rij("klantemail", {{"KlantID", 3}, {"Email", "slager@voorbeeld.nl"}, {"IsUseOnFactuurEmail", 1}});
        // Each tuple is invoice, customer, days from today to the due date (negative is past) and
        // reminder level. They stand in order of due date, which is also the order the full list
        // is expected to show.
        const std::vector<std::tuple<int, int, int, int>> facturen{
            {14, 3, -60, 3}, {11, 1, -40, 0}, {15, 1, -20, 1}, {12, 2, -10, 0}, {13, 1, -3, 0}, {16, 1, 10, 0}};
        for (const auto& [h, klant, dagen, niveau] : facturen) factuur(d, h, klant, dagen, niveau);
        // Handles from 100 up, 50 days overdue and without a reminder, so each one adds one to the
        // count of due invoices: 100 extra gives 103.
        for (int i = 0; i < extra_facturen; ++i) factuur(d, 100 + i, 1, -50, 0);
        // Only this invoice gets a number of its own, so that markup in a number is tested along
        // with markup in a name. The others are looked up by numbers such as 2025-11.
        d.zet("UPDATE cards SET FullCardID = '<b>F-12</b>' WHERE CardsHandle = 12");
        // An own text for the payment demand that says nothing of collection costs. The window's
        // notice about this, and the button for the standard texts, depend on it.
        d.rij("reportlanguage", {{"LanguageID", 1}, {"IntroTekstAanmaning", "Betaal nu."}});
        // Comes before the UPDATE below, which has no WHERE and would silently change nothing if
        // the email table had no row.
        EXPECT_TRUE(mail_instellingen_lezen(d.db));
        d.zet("UPDATE email SET ProviderSelection = 5");
        EXPECT_TRUE(algemeen_document_toevoegen(d.db, "voorwaarden.txt", "dm9vcndhYXJkZW4=", ""));
        // Makes the general document go along by default, which is why the confirmation before
        // sending is expected to name voorwaarden.txt.
        EXPECT_TRUE(algemene_documenten_standaard(d.db, true));
        { Db dicht = std::move(d.db); }
        // The block above moves the connection into a local that ends there, so the database is
        // closed before its file is copied. Copying it while open could miss changes not yet
        // written to the file.
        fs::copy_file(d.pad, db);
        fs::create_directories(bin);
        // Writes every argument on a line of its own to xdg.log, so a test can see which folder
        // the program asked to open without anything being opened.
        stub("xdg-open", "printf '%s\\n' \"$@\" >> '" + (m.pad / "xdg.log").string() + "'\n");
        // Answers at once with a fixed path, as if the user had picked uit.xlsx in the save
        // dialog.
        stub("zenity", "printf '%s\\n' '" + (m.pad / "uit.xlsx").string() + "'\n");
    }
    // Makes one invoice with one line. The card status follows the level: 0 stays 0, level 1 gives
    // 10 and level 3 gives 12.
    static void factuur(vz::test::Documenten& d, int h, int klant, int dagen, int niveau) {
        d.document(h, {{"KlantID", klant}, {"HerinneringSeverity", niveau}, {"CardStatus", niveau ? 9 + niveau : 0}});
        // The price differs per invoice and is never zero, so something is always outstanding: 11
        // costs 1200, 14 costs 1500 and 100 costs 100, since 100 % 20 is 0.
        d.regel(h, 1, {{"Omschrijving", "Eiken tafel"}, {"EenheidsPrijsExclBTW", 100.0 * (h % 20 + 1)}});
        d.totalen_opslaan(h);
        // SQLite works out the dates in local time, so they move along with the day of the run.
        // The invoice date lies 30 days before the due date: with -40 the invoice is dated 70 days
        // ago. A positive number needs no plus sign in the modifier.
        d.zet("UPDATE cards SET VervalDatum = date('now', 'localtime', '" + std::to_string(dagen) +
              " days'), CardDatum = date('now', 'localtime', '" + std::to_string(dagen - 30) +
              " days') WHERE CardsHandle = " + std::to_string(h));
    }
    void stub(const std::string& naam, const std::string& inhoud) {
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete before it is made executable.
        std::ofstream(bin / naam) << "#!/bin/sh\n" << inhoud;
        fs::permissions(bin / naam, fs::perms::owner_all);
    }

    // Starts the program once and runs the steps in that one page, so a later step finds the
    // windows and choices an earlier one left. Every step gives one value at its own index,
    // screenshots included. Data kept in the database and localStorage lasts into the next call.
    std::vector<SJson> stappen(const std::vector<std::string>& s, const std::vector<std::string>& meer = {}) {
        std::vector<std::string> omgeving{"VELDORIX_DB=" + db.string(), "XDG_DOCUMENTS_DIR=" + documenten.string(),
                                          "PATH=" + bin.string() + ":" + std::getenv("PATH"), "DISPLAY=:99"};
        omgeving.insert(omgeving.end(), meer.begin(), meer.end());
        auto r = toets::stappen_draaien(m.pad, s, omgeving);
        if (r.run.code != 0 || r.waarden.size() != s.size()) {
            ADD_FAILURE() << "exit " << r.run.code << "\n" << r.run.fout << "\n" << r.run.uit;
            // After a failed run the result still has one, empty, value per step, so that indexing
            // it by step stays within the vector.
            return std::vector<SJson>(s.size());
        }
        return r.waarden;
    }
    // English screens; the question the first start asks is asked again on the next.
    void engels() {
        // The language is stored for the next start, not for this one. The question must be in
        // sight before herGevraagd is removed, or the page could still set that mark afterwards
        // and the next start would ask nothing.
        auto r = stappen({START_TEKST + std::string("await wacht(() => q('.her-vraag')); localStorage.setItem('taal', 'en'); "
                                           "localStorage.removeItem('herGevraagd'); return true;")});
        EXPECT_EQ(r[0], true) << "the first start asks";
    }
    // Reads the database file directly, to check what the program really stored next to what the
    // page shows.
    std::string waarde(const std::string& sql) { return vz::test::db_waarde(db, sql); }
};

// Shared by the steps: the rows in sight and one row's cells.
const std::string RIJEN = R"(
const ids = () => [...document.querySelectorAll('.herinneringen tbody .hr-tik')].map(i => Number(i.dataset.h));
const rij = h => { const i = q('.herinneringen .hr-tik[data-h="' + h + '"]'); return i && i.closest('tr'); };
const beschrijf = h => { const tr = rij(h); if (!tr) return null; const td = tr.children;
  return {aan: td[0].firstChild.checked, vast: td[0].firstChild.disabled, nummer: td[1].textContent, klant: td[2].textContent,
    teLaat: td[5].textContent, warn: !!td[5].querySelector('.hr-warn'),
    badge: td[7].querySelector('.badge') ? td[7].querySelector('.badge').className + ' ' + td[7].textContent : td[7].textContent,
    stap: td[10].querySelector('select').value, stappen: [...td[10].querySelectorAll('option')].map(o => o.textContent),
    vanaf: td[11].textContent === '' ? '' : td[11].querySelector('.muted') ? 'grijs' : 'gewoon', kosten: td[12].textContent,
    via: td[13].querySelector('select').value, wegen: [...td[13].querySelectorAll('option')].map(o => o.value), mail: td[14].textContent}; };
)";

// The same text as a std::string, because two character pointers cannot be joined with + and the
// steps add a raw literal to it.
const std::string START = START_TEKST;

}  // namespace

// One run of nine steps over the same window: question, list, choices, letter, screenshot,
// standard texts, sending, Excel, screenshot. Order matters: the ticks and ways chosen in the
// third step are what the seventh sends, and the Excel file shows the state after sending.
TEST(HerinneringVenster, LijstKeuzesVoorbeeldVersturenEnExcel) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Receives what the program sends to the mail service and keeps the requests, so that the
    // number of mails can be counted at the end.
    vz::test::Nepdiensten dienst;
    Venster v;
    {
        // The connection lives only in this block and is closed before the program opens the same
        // file.
        auto c = Db::openen(v.db.string());
        ASSERT_TRUE(c);
        // The letter of invoice 12 is made, its registration refused.
        ASSERT_TRUE(c->exec("CREATE TRIGGER weiger BEFORE INSERT ON cardactionlog WHEN NEW.CardsHandle = 12 "
                            "BEGIN SELECT RAISE(ABORT, 'vol'); END"));
    }
    v.engels();
    // Two forms of the same local day: this one for the name of the folder with PDFs, the next for
    // the text on the screen.
    const std::string vandaag_iso = v.waarde("SELECT date('now', 'localtime')");
    const std::string vandaag = v.waarde("SELECT strftime('%d-%m-%Y', 'now', 'localtime')");
    // In the choices step, row 11 is marked with dataset.oud before the reload and the step waits
    // for a row 11 without it. That proves the rows were really rebuilt, so the choices read
    // afterwards are kept ones and not leftovers in old elements. While sending, an observer notes
    // each new Busy text, presses Escape at that moment and records whether the window is still
    // open with its controls disabled.
    auto w = v.stappen(
        {START + R"(
const b = await wacht(() => q('.her-vraag'));
const uit = {tekst: b.querySelector('.her-vraag-tekst').textContent, titel: b.querySelector('.dlg-h').textContent, focus: b.contains(document.activeElement),
  ja: b.querySelector('.ja').textContent, nee: b.querySelector('.nee').textContent};
b.querySelector('.nee').click();
const k = await wacht(() => { const k = q('#herinnerKnop'); return k && !k.querySelector('.her-teller').hidden && k; });
return {...uit, teller: k.querySelector('.her-teller').textContent, titelKnop: k.title, gevraagd: localStorage.getItem('herGevraagd'),
  utc: new Date().toISOString().slice(0, 10), plek: k.parentElement.className};
)",
         RIJEN + R"(
Herinneringen.open();
await wacht(() => rij(11));
const uit = {sub: tekst('.hr-sub'), status: tekst('.hr-status'), knop: tekst('.hr-verstuur'), schema: tekst('.hr-schema'), eerst: ids(),
  melding: tekst('.hr-meldingen')};
q('.hr-alleen').click();
uit.alle = ids();
for (const h of uit.alle) uit[h] = beschrijf(h);
uit.img = document.querySelectorAll('.herinneringen img, .herinneringen b').length;
uit.geraakt = window.geraakt || null;
return uit;
)",
         RIJEN + R"(
rij(13).querySelector('.hr-tik').click();
kies(rij(15).querySelector('.hr-via'), 'pdf');
kies(rij(12).querySelector('.hr-stap'), '2');
kies(rij(14).querySelector('.hr-stap'), '0');
const uit = {vast14: rij(14).querySelector('.hr-tik').disabled};
q('.hr-alleen').click();
uit.zicht = ids();
rij(11).dataset.oud = '1';
Herinneringen.laad();
await wacht(() => rij(11) && !rij(11).dataset.oud);
uit.na = {13: beschrijf(13), 15: beschrijf(15), 12: beschrijf(12)};
rij(13).querySelector('.hr-tik').click();
uit.status = tekst('.hr-status');
uit.zicht2 = ids();
// All invoices: the list sorts on a header; a double click or Enter on the chosen row shows its
// letter, while keys and double clicks on a row's own fields stay with them.
q('.hr-alleen').click();
[uit.op, uit.af, uit.terug] = kolomSorteren('.herinneringen', 'Overdue', ids);
const brief = async doe => {
  doe();
  await wacht(() => !q('.hr-voorbeeld').hidden && tekst('.hr-vb-wie'));
  const wie = tekst('.hr-vb-wie').split(' · ')[0];
  q('.hr-terug').click();
  await wacht(() => q('.hr-voorbeeld').hidden);
  return wie;
};
const toets = (doel, key) => doel.dispatchEvent(new KeyboardEvent('keydown', {key, bubbles: true, cancelable: true}));
uit.dubbel = await brief(() => rij(11).cells[2].dispatchEvent(new MouseEvent('dblclick', {bubbles: true})));
rij(15).cells[1].click();
uit.gekozen = q('.herinneringen tbody tr.focus') === rij(15);
toets(rij(15).querySelector('.hr-via'), 'ArrowDown');
uit.blijft = q('.herinneringen tbody tr.focus') === rij(15);
rij(15).querySelector('.hr-stap').dispatchEvent(new MouseEvent('dblclick', {bubbles: true}));
await wachtTotRustig();
uit.veldDubbel = q('.hr-voorbeeld').hidden;
toets(q('.hr-tabel .grid-scroll'), 'ArrowDown');
uit.omlaag = [...document.querySelectorAll('.herinneringen tbody tr[data-i]')].indexOf(q('.herinneringen tbody tr.focus'));
toets(q('.hr-tabel .grid-scroll'), 'Enter');
uit.enter = await brief(() => {});
q('.hr-alleen').click();
return uit;
)",
         RIJEN + R"(
rij(11).querySelector('.hr-brief').click();
await wacht(() => !q('.hr-voorbeeld').hidden);
const f = q('.hr-vb-frame');
await wacht(() => f.contentDocument && f.contentDocument.body && f.contentDocument.body.textContent.length > 20);
const uit = {sandbox: f.getAttribute('sandbox'), titel: tekst('.hr-vb-titel'), wie: tekst('.hr-vb-wie'), terug: tekst('.hr-terug'),
  lijst: q('.hr-lijstdeel').hidden, brief: f.contentDocument.body.textContent.includes('Eiken') || f.contentDocument.body.textContent.length > 100};
document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));
uit.naEscape = {voorbeeld: q('.hr-voorbeeld').hidden, open: !!q('.herinneringen')};
q('.hr-alleen').click();
return uit;
)",
         "@schermafdruk " + (v.m.pad / "lijst.png").string() + " 1600x900",
         RIJEN + R"(
q('.hr-alleen').click();
q('.hr-standaard').click();
const b = await wacht(() => q('.bevestig-wrap'));
const uit = {titel: b.querySelector('.dlg-h').textContent, ja: b.querySelector('.ja').textContent};
b.querySelector('.ja').click();
uit.toast = await wacht(() => q('#toast').classList.contains('open') && toastTekst());
await wacht(() => !q('.hr-standaard'));
uit.melding = tekst('.hr-meldingen');
return uit;
)",
         RIJEN + R"(
const zorg = [];
window.Mollie = {zorg: async h => { zorg.push(h); if (h === 11) throw 'Mollie is weg'; }};
const bezig = [], geblokt = [];
const obs = new MutationObserver(() => {
  const s = tekst('.hr-status');
  if (!s.startsWith('Busy') || bezig.includes(s)) return;
  bezig.push(s);
  document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));
  geblokt.push(!!q('.herinneringen') && q('.hr-sluit').disabled && q('.hr-tik').disabled && q('.hr-via').disabled && q('.hr-alleen').disabled);
});
obs.observe(q('.hr-status'), {childList: true, characterData: true, subtree: true});
q('.hr-verstuur').click();
const b = await wacht(() => q('.bevestig-wrap'));
const uit = {tekst: b.querySelector('.bevestig-tekst').textContent, titel: b.querySelector('.dlg-h').textContent, ja: b.querySelector('.ja').textContent};
b.querySelector('.ja').click();
await wacht(() => !q('.hr-uitslag').hidden, 60000);
obs.disconnect();
Object.assign(uit, {bezig, geblokt, zorg, kop: tekst('.hr-uitslag-kop'), fouten: [...document.querySelectorAll('.hr-fouten li')].map(l => l.textContent),
  wenk: tekst('.hr-wenk'), map: tekst('.hr-map'), img: document.querySelectorAll('.herinneringen img, .herinneringen b').length});
await wacht(() => rij(12) && !rij(11));
uit.zicht = ids();
uit.r12 = beschrijf(12);
q('.hr-map').click();
q('.hr-sluit').click();
const k = q('#herinnerKnop');
await wacht(() => k.querySelector('.her-teller').textContent === '1');
uit.teller = k.querySelector('.her-teller').textContent;
uit.titelKnop = k.title;
return uit;
)",
         RIJEN + R"(
Herinneringen.open();
await wacht(() => rij(12));
q('.hr-alleen').click();
q('.hr-excel').click();
await wacht(() => toastTekst().startsWith('Saved: '));
return toastTekst();
)",
         "@schermafdruk " + (v.m.pad / "na.png").string() + " 1600x900"},
        {"VELDORIX_API=" + dienst.adres() + "/veldorix-api/index.php"});

    // The start question and the counter.
    EXPECT_EQ(w[0]["tekst"], "There are 3 outstanding invoices due for a reminder, payment demand or notice of default. "
                             "Nothing has been sent yet.") << w[0];
    EXPECT_EQ(w[0]["titel"], "Reminders due");
    EXPECT_EQ(w[0]["ja"], "Open overview");
    EXPECT_EQ(w[0]["nee"], "Later");
    EXPECT_EQ(w[0]["focus"], false) << "the question leaves the focus where it was";
    // Counted are 11, 15 and 12. Invoice 14 is the latest of all but has only collection left, 13
    // is 3 days late where the schedule wants 7, and 16 is not late.
    EXPECT_EQ(w[0]["teller"], "3");
    EXPECT_EQ(w[0]["titelKnop"], "Send reminders: 3 invoices are due");
    // The mark is the UTC day, taken from the page's own clock in the same step. The local day
    // used elsewhere in this test can differ from it around midnight.
    EXPECT_EQ(w[0]["gevraagd"], w[0]["utc"]);
    EXPECT_EQ(w[0]["plek"], "kop-rechts");

    // The list: due rows first, then all.
    const SJson& l = w[1];
    EXPECT_EQ(l["sub"], "Outstanding invoices: reminder, payment demand and notice of default · today " + vandaag);
    // The window opens with only the due rows. After the click on the checkbox all six follow,
    // oldest due date first: 60, 40, 20, 10 and 3 days ago, then 10 days ahead.
    EXPECT_EQ(l["eerst"], SJson::parse("[11, 15, 12]")) << l;
    EXPECT_EQ(l["alle"], SJson::parse("[14, 11, 15, 12, 13, 16]")) << l;
    EXPECT_EQ(l["status"], "3 selected · 3 due · 6 outstanding");
    EXPECT_EQ(l["knop"], "Send (3)");
    EXPECT_EQ(l["schema"], "Reminder 7 days after the due date · payment term 7 / 14 / 7 days");
    // Caused by the short intro text that the fixture stores for the payment demand; it is gone
    // once the standard texts are in place.
    EXPECT_NE(l["melding"].get<std::string>().find("does not mention the collection costs"), std::string::npos) << l["melding"];
    EXPECT_NE(l["melding"].get<std::string>().find("Standard texts"), std::string::npos);
    // Ticked when due, with the workstation's way or PDF without an address.
    EXPECT_EQ(l["11"]["aan"], true);
    EXPECT_EQ(l["11"]["via"], "email");
    EXPECT_EQ(l["11"]["wegen"], SJson::parse(R"(["email", "pdf", "afdrukken"])"));
    EXPECT_EQ(l["11"]["teLaat"], "40");
    EXPECT_EQ(l["11"]["warn"], true);
    EXPECT_EQ(l["11"]["badge"], "–");
    EXPECT_EQ(l["11"]["kosten"], "–") << "a reminder carries no collection costs";
    EXPECT_EQ(l["11"]["mail"], "boek@bakkerij.nl");
    EXPECT_EQ(l["11"]["stappen"], SJson::parse(R"(["Reminder", "Payment demand", "Notice of default"])"));
    EXPECT_EQ(l["12"]["aan"], true);
    EXPECT_EQ(l["12"]["via"], "pdf");
    {
        // This block has its own scope because the name k is used again further on for the same
        // step.
        const SJson& k = w[2];
        // Ascending begins with 16, which is not overdue, and ends with 14 at 60 days. Unsorted is
        // the order of due date, so the second and third click give the same list here.
        EXPECT_EQ(k["op"], SJson::parse("[16, 13, 12, 15, 11, 14]")) << k;
        EXPECT_EQ(k["af"], SJson::parse("[14, 11, 15, 12, 13, 16]")) << k;
        EXPECT_EQ(k["terug"], SJson::parse("[14, 11, 15, 12, 13, 16]")) << "the third click leaves the order unsorted";
        EXPECT_EQ(k["dubbel"], "2025-11") << k;
        EXPECT_TRUE(k["gekozen"]);
        EXPECT_TRUE(k["blijft"]) << "an arrow key in a row's field does not choose another row";
        EXPECT_TRUE(k["veldDubbel"]) << "a double click in a row's field shows no letter";
        // The chosen row was 15 at index 2 of 14, 11, 15, 12, 13, 16. One arrow down in the list
        // itself gives index 3, invoice 12, and Enter then shows that invoice's letter.
        EXPECT_EQ(k["omlaag"], 3) << k;
        EXPECT_EQ(k["enter"], "<b>F-12</b>") << k;
    }
    EXPECT_EQ(l["12"]["wegen"], SJson::parse(R"(["pdf", "afdrukken"])"));
    EXPECT_EQ(l["12"]["mail"], "no email address");
    EXPECT_EQ(l["12"]["warn"], false);
    EXPECT_EQ(l["12"]["nummer"], "<b>F-12</b>");
    EXPECT_EQ(l["12"]["klant"], "<img src=x onerror=window.geraakt=1>");
    // Counts real img and b elements inside the window. Had the name or number been inserted as
    // markup there would be one, and the image's error handler would have set window.geraakt.
    EXPECT_EQ(l["img"], 0) << "names and numbers are text, not markup";
    EXPECT_TRUE(l["geraakt"].is_null());
    // Level 1 was reached and the due date is 20 days past, so the proposed step is the payment
    // demand, while the badge still shows the last step taken.
    EXPECT_EQ(l["15"]["stap"], "2");
    EXPECT_EQ(l["15"]["badge"], "badge st-oranje Reminder");
    // The non-breaking space belongs to a formatted amount. The test asks only that there is an
    // amount, not which one.
    EXPECT_NE(l["15"]["kosten"].get<std::string>().find("\u00a0"), std::string::npos) << l["15"];
    // Value 0 stands for handing over to collection. The row offers it as a fourth choice, which
    // invoice 11 does not get, and it leaves the tick box disabled.
    EXPECT_EQ(l["14"]["stap"], "0");
    EXPECT_EQ(l["14"]["vast"], true) << "no further step: cannot be ticked";
    EXPECT_EQ(l["14"]["aan"], false);
    EXPECT_EQ(l["14"]["badge"], "badge st-rood Notice of default");
    EXPECT_EQ(l["14"]["stappen"],
              SJson::parse(R"(["Reminder", "Payment demand", "Notice of default", "Hand over to collection"])"));
    EXPECT_EQ(l["14"]["vanaf"], "");
    EXPECT_EQ(l["13"]["aan"], false);
    // Grey marks a date that is still to come: 13 is 3 days late and becomes due at 7. For 11 that
    // day has passed, so its date is plain, and 14 has no date at all.
    EXPECT_EQ(l["13"]["vanaf"], "grijs");
    EXPECT_EQ(l["11"]["vanaf"], "gewoon");
    EXPECT_EQ(l["16"]["teLaat"], "–");

    // Choices: a ticked row stays in "only what is due" and survives a reload.
    const SJson& k = w[2];
    EXPECT_EQ(k["vast14"], true);
    // Invoice 13 is not due and is in sight only because it was ticked by hand.
    EXPECT_EQ(k["zicht"], SJson::parse("[11, 15, 12, 13]")) << k;
    EXPECT_EQ(k["na"]["13"]["aan"], true) << k;
    EXPECT_EQ(k["na"]["15"]["via"], "pdf");
    EXPECT_EQ(k["na"]["12"]["stap"], "2");
    EXPECT_NE(k["na"]["12"]["kosten"], "–") << "collection costs for a payment demand";
    // Read after 13 was unticked again, hence three selected and not four.
    EXPECT_EQ(k["status"], "3 selected · 3 due · 6 outstanding");
    // Unticking does not take the row away at once: 13 is still in the list.
    EXPECT_EQ(k["zicht2"], SJson::parse("[11, 15, 12, 13]"));

    // The letter in a frame without scripts.
    const SJson& b = w[3];
    // Without allow-scripts nothing in the letter can run, while allow-same-origin lets the page,
    // and this test, read the frame's document.
    EXPECT_EQ(b["sandbox"], "allow-same-origin");
    // The letter keeps its Dutch title although the screens are English.
    EXPECT_EQ(b["titel"], "Herinnering") << b;
    // Compares only the start of the text; the date to pay by follows it and is left out.
    EXPECT_EQ(b["wie"].get<std::string>().rfind("2025-11 · Bakkerij · pay by ", 0), 0u) << b;
    EXPECT_EQ(b["terug"], "Back to the list");
    EXPECT_EQ(b["lijst"], true);
    // The first true means the letter is hidden, the second that the window is still there: one
    // Escape closes the letter only.
    EXPECT_EQ(b["naEscape"], SJson::parse(R"({"voorbeeld": true, "open": true})"));
    // A lower limit on the size of the file; what the picture shows is not compared.
    EXPECT_GT(fs::file_size(v.m.pad / "lijst.png"), 10000u);

    // Standard texts.
    EXPECT_EQ(w[5]["titel"], "Use standard texts?") << w[5];
    EXPECT_EQ(w[5]["ja"], "Replace");
    EXPECT_EQ(w[5]["toast"], "Standard texts are in place");
    EXPECT_EQ(w[5]["melding"], "");

    // Sending: one failure, one Mollie failure that only warns.
    const SJson& s = w[6];
    // The three are what the choices step left behind: 11 as a reminder by email, 15 as a payment
    // demand switched to PDF, and 12 raised to a payment demand, as PDF because it has no address.
    // Invoice 13 was unticked.
    EXPECT_EQ(s["titel"], "Send 3 letters?") << s;
    EXPECT_EQ(s["ja"], "Send");
    EXPECT_EQ(s["tekst"], "Send 1 reminder, 2 payment demands (1 by email, 2 as PDF). By email, the letter and the invoice "
                          "are attached as PDF. The general documents go along too: voorwaarden.txt.");
    // The raw string needs the delimiter j because the text itself contains a closing parenthesis
    // followed by a quote, which would end a plain one.
    EXPECT_EQ(s["bezig"], SJson::parse(R"j(["Busy: 1 of 3 · 2025-11 (Reminder)", "Busy: 2 of 3 · 2025-15 (Payment demand)",
                                            "Busy: 3 of 3 · <b>F-12</b> (Payment demand)"])j"));
    // One value per Busy text: at each of the three moments Escape left the window open, and the
    // close button, tick box, way and checkbox were disabled.
    EXPECT_EQ(s["geblokt"], SJson::parse("[true, true, true]"));
    EXPECT_EQ(s["zorg"], SJson::parse("[11, 15, 12]"));
    EXPECT_EQ(s["kop"], "1 sent by email, 1 saved as PDF; 1 failed:");
    EXPECT_EQ(s["fouten"], SJson::parse(R"j(["<b>F-12</b> (<img src=x onerror=window.geraakt=1>): The reminder has been made, but was not recorded on the invoice: Registering reminder: vol"])j"));
    EXPECT_EQ(s["wenk"], "Send the PDF letters today: the payment term in the letter runs from today.");
    EXPECT_EQ(s["map"], "Open folder with PDFs");
    EXPECT_EQ(s["img"], 0);
    // Waiting for row 11 to disappear makes sure the list was loaded again after sending.
    EXPECT_EQ(s["zicht"], SJson::parse("[12]")) << "the failed one stays ticked, the sent ones are no longer due";
    EXPECT_EQ(s["r12"]["aan"], true);
    EXPECT_EQ(s["teller"], "1");
    EXPECT_EQ(s["titelKnop"], "Send reminders: 1 invoice is due");
    // The inner query fixes the order in which the rows are joined. 11 went to level 1 with status
    // 10 and 15 to level 2 with status 11, while 12 kept its zeros because nothing was recorded
    // for it.
    EXPECT_EQ(v.waarde("SELECT group_concat(CardsHandle || ':' || HerinneringSeverity || ':' || CardStatus, ',') FROM "
                       "(SELECT * FROM cards WHERE CardsHandle IN (11, 12, 15) ORDER BY CardsHandle)"),
              "11:1:10,12:0:0,15:2:11");
    int mails = 0;
    for (const auto& r : dienst.verzoeken()) mails += r.inhoud.find("send_mail") != std::string::npos;
    // Only 11 went by email; the letters saved as PDF cause no request to the mail service.
    EXPECT_EQ(mails, 1);
    const std::string map = (v.documenten / ("Reminders " + vandaag_iso)).string();
    EXPECT_TRUE(fs::exists(fs::path(map) / "Aanmaning 2025-15.pdf"));
    // The program that opens the folder runs apart from the page, so its log is waited for. The
    // newline is compared too, so the logged path must be exactly this folder and not one that
    // merely begins with it.
    EXPECT_EQ(vz::test::log_afwachten(v.m.pad / "xdg.log").value_or("(niet geopend)").substr(0, map.size() + 1), map + "\n");

    // To Excel: the fifteen columns, their kinds and widths.
    EXPECT_EQ(w[7], "Saved: " + (v.m.pad / "uit.xlsx").string());
    // Asked for only here, as the workbook checks alone need openpyxl and everything above can be
    // checked without it.
    VZ_VEREIST(vz::test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    // Prints the workbook's properties as one JSON object. A number counts as money when its
    // format contains 0.00 and as a plain number otherwise. Columns are counted from zero, so
    // rij[12] is Send and rij[9] is Next step.
    const std::string py = R"(
import json, sys, openpyxl, datetime
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb[wb.sheetnames[0]]
kop = [c.value for c in ws[1]]
rij = next(r for r in ws.iter_rows(min_row=2) if r[0].value == '2025-11')
def soort(c):
    if isinstance(c.value, datetime.datetime): return 'datum'
    if isinstance(c.value, (int, float)): return 'geld' if '0.00' in c.number_format else 'getal'
    return 'tekst' if c.value is not None else None
breed = [ws.column_dimensions[openpyxl.utils.get_column_letter(i + 1)].width for i in range(len(kop))]
print(json.dumps({'bladen': wb.sheetnames, 'kop': kop, 'soort': [soort(c) for c in rij], 'breed': breed,
                  'rijen': ws.max_row - 1, 'stuur': rij[12].value, 'volgende': rij[9].value}))
)";
    std::ofstream(v.m.pad / "lees.py") << py;
    // Parsing without exceptions: if the script printed an error or nothing, the result is not an
    // object and the assertion below ends the test with a clear failure.
    SJson x = SJson::parse(vz::test::opdracht_uitvoer("/usr/bin/python3 '" + (v.m.pad / "lees.py").string() + "' '" +
                                                      (v.m.pad / "uit.xlsx").string() + "'"),
                           nullptr, false);
    ASSERT_TRUE(x.is_object());
    EXPECT_EQ(x["bladen"], SJson::parse(R"(["Reminders"])"));
    EXPECT_EQ(x["kop"], SJson::parse(R"(["Invoice", "Customer", "Date", "Due date", "Days overdue", "Outstanding",
        "Last step", "Sent", "Pay by", "Next step", "From", "Collection costs", "Send", "Via", "Email"])"));
    // Row 2025-11 is read after its reminder was sent. That is why Sent and Pay by hold dates and
    // the collection costs hold an amount, those of the coming payment demand; a cell without a
    // value would give null.
    EXPECT_EQ(x["soort"], SJson::parse(R"(["tekst", "tekst", "datum", "datum", "getal", "geld", "tekst", "datum", "datum",
        "tekst", "datum", "geld", "tekst", "tekst", "tekst"])")) << x;
    std::vector<double> breed;
    for (const auto& b2 : x["breed"]) breed.push_back(b2.get<double>());
    const std::vector<double> verwacht{14, 30, 11, 12, 13, 13, 18, 11, 11, 18, 11, 14, 10, 12, 30};
    // Must hold before the loop, which indexes both vectors with the same number.
    ASSERT_EQ(breed.size(), verwacht.size());
    for (size_t i = 0; i < breed.size(); ++i) EXPECT_NEAR(breed[i], verwacht[i], 1.0) << "column " << i;
    // The step switched the view to all invoices before saving, so all six are in the file and not
    // just the one still due.
    EXPECT_EQ(x["rijen"], 6);
    // Once sent, 11 is no longer due and so is not ticked.
    EXPECT_EQ(x["stuur"], "no");
    EXPECT_EQ(x["volgende"], "Payment demand");
}

// Five steps in one run, without a mail service because nothing is sent. The settings saved in the
// second step affect the later ones: the way PDF is seen in the window, and the start question
// stays off at the next start.
TEST(HerinneringVenster, InstellingenTellerEnVanuitDeFactuur) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Together with 11, 12 and 15 this makes 103 due invoices, enough to pass the counter's limit
    // of two digits.
    Venster v(100);
    v.engels();
    // The settings step empties the first field and types 10 in the third, which is below its
    // minimum of 14. At its end it removes herGevraagd, so that only the stored setting can keep
    // the next start from asking.
    auto w = v.stappen(
        {START + R"(
const b = await wacht(() => q('.her-vraag'));
const uit = {tekst: b.querySelector('.her-vraag-tekst').textContent};
b.querySelector('.nee').click();
const k = await wacht(() => { const k = q('#herinnerKnop'); return k && !k.querySelector('.her-teller').hidden && k; });
uit.teller = k.querySelector('.her-teller').textContent;
uit.titelKnop = k.title;
return uit;
)",
         R"(
Instellingen.open('herinneringen');
await wacht(() => q('#instHer .hr-inst-veld'));
const velden = () => [...document.querySelectorAll('#instHer .hr-inst-veld')];
const uit = {min: velden().map(i => i.min), max: velden().map(i => i.max), waarden: velden().map(i => i.value),
  wenken: [...document.querySelectorAll('#instHer .hr-inst-wenk')].map(e => e.textContent), status: tekst('#instHer .hr-inst-status')};
typ(velden()[0], '');
typ(velden()[2], '10');
uit.gewijzigd = tekst('#instHer .hr-inst-status');
q('#instHer .hr-inst-bewaar').click();
await wacht(() => toastTekst() === 'Schedule saved' && velden()[2].value === '14');
uit.na = velden().map(i => i.value);
uit.statusNa = tekst('#instHer .hr-inst-status');
kies('#instHer .hr-inst-via', 'pdf');
uit.via = [toastTekst(), localStorage.getItem('herVia')];
q('#instHer .hr-inst-vraag').click();
uit.vraag = [toastTekst(), localStorage.getItem('herVraagStart')];
localStorage.removeItem('herGevraagd');
return uit;
)",
         "@schermafdruk " + (v.m.pad / "instellingen.png").string() + " 1400x800",
         RIJEN + R"(
const zonder = Herinneringen.vanFactuur({CardsHandle: 999});
await zonder;
const uit = {geen: toastTekst()};
Herinneringen.vanFactuur({CardsHandle: 16, FullCardID: '2025-16'});
const b = await wacht(() => q('.bevestig-wrap'));
Object.assign(uit, {tekst: b.querySelector('.bevestig-tekst').textContent, titel: b.querySelector('.dlg-h').textContent, ja: b.querySelector('.ja').textContent});
b.querySelector('.ja').click();
await wacht(() => rij(16));
Object.assign(uit, {zicht: ids(), r16: beschrijf(16), alle: !q('.hr-alle').hidden && tekst('.hr-alle'), vink: q('.hr-vink').hidden});
q('.hr-alle').click();
uit.daarna = ids().length;
q('.hr-sluit').click();
uit.dicht = !q('.herinneringen');
return uit;
)",
         RIJEN + R"(
await Factuur.open({CardsHandle: 11, FullCardID: '2025-11'});
const knop = await wacht(() => q('[data-a="herinnering"]'));
const uit = {knop: knop.textContent};
knop.click();
await wacht(() => rij(11));
uit.zicht = ids();
uit.r11 = beschrijf(11);
document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));
uit.dicht = !q('.herinneringen');
uit.factuurOpen = !!q('[data-a="herinnering"]');
return uit;
)"});
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[0]["tekst"], "There are 103 outstanding invoices due for a reminder, payment demand or notice of default. "
                             "Nothing has been sent yet.") << w[0];
    // The counter stops at 99+, while the button's title and the question give the exact number.
    EXPECT_EQ(w[0]["teller"], "99+");
    EXPECT_EQ(w[0]["titelKnop"], "Send reminders: 103 invoices are due");

    const SJson& s = w[1];
    EXPECT_EQ(s["min"], SJson::parse(R"(["0", "1", "14", "1"])")) << s;
    EXPECT_EQ(s["max"], SJson::parse(R"(["365", "365", "365", "365"])"));
    EXPECT_EQ(s["waarden"], SJson::parse(R"(["7", "7", "14", "7"])"));
    EXPECT_EQ(s["wenken"], SJson::parse(R"j(["0 = right after the due date", "at least 14 days (statutory collection costs)",
        "Without an email address, email becomes a PDF. Printing goes to the default printer."])j"));
    EXPECT_EQ(s["status"], "");
    EXPECT_EQ(s["gewijzigd"], "Unsaved changes");
    // The emptied field comes back as its default 7 and the 10 is raised to 14.
    EXPECT_EQ(s["na"], SJson::parse(R"(["7", "7", "14", "7"])"));
    EXPECT_EQ(s["statusNa"], "");
    // This choice and the next are kept in localStorage, for this workstation only, and take
    // effect without the save button.
    EXPECT_EQ(s["via"], SJson::parse(R"(["Saved for this workstation", "pdf"])"));
    EXPECT_EQ(s["vraag"], SJson::parse(R"(["Saved for this workstation", "0"])"));
    // The two columns belong to the fields that were changed: the first holds 0 although the
    // screen shows 7, the other holds 14 and not the 10 that was typed.
    EXPECT_EQ(v.waarde("SELECT HerinnerDagenNaVerval || ',' || HerinnerTermijnAanmaning FROM config"), "0,14")
        << "an empty first field is sent as null: the default";

    const SJson& f = w[3];
    // There is no invoice 999, so the call ends with this message and asks nothing.
    EXPECT_EQ(f["geen"], "No reminder is possible for this invoice: it is not (or no longer) outstanding, has been "
                         "credited, is a draft or is still being made.") << f;
    // Worked out with the same local time and the same 10 days as the fixture uses for invoice 16.
    const std::string verval = v.waarde("SELECT strftime('%d-%m-%Y', 'now', 'localtime', '10 days')");
    EXPECT_EQ(f["tekst"], "The due date of invoice 2025-16 (" + verval + ") has not passed yet. Send a reminder anyway?");
    EXPECT_EQ(f["titel"], "Not yet due");
    EXPECT_EQ(f["ja"], "Continue");
    EXPECT_EQ(f["zicht"], SJson::parse("[16]"));
    // Ticked although it is not due, since the user has just confirmed that the reminder should go
    // anyway.
    EXPECT_EQ(f["r16"]["aan"], true);
    // Bakkerij has an email address, so without the choice saved in the settings step this would
    // be email.
    EXPECT_EQ(f["r16"]["via"], "pdf") << "the workstation's way";
    EXPECT_EQ(f["alle"], "Show all outstanding invoices");
    // With a single invoice in the list the checkbox for due rows is hidden, and the link to all
    // outstanding invoices takes its place.
    EXPECT_EQ(f["vink"], true);
    EXPECT_GT(f["daarna"].get<int>(), 1);
    EXPECT_EQ(f["dicht"], true);

    const SJson& g = w[4];
    EXPECT_EQ(g["knop"], "Reminder…") << g;
    // Invoice 11 is due, so the window opens straight from the button, without the question that
    // 16 got.
    EXPECT_EQ(g["zicht"], SJson::parse("[11]"));
    EXPECT_EQ(g["r11"]["aan"], true);
    // One Escape closes the reminders window alone; the invoice below it must not react to the
    // same key.
    EXPECT_EQ(g["dicht"], true);
    EXPECT_EQ(g["factuurOpen"], true) << "back to the invoice";

    // The next start asks nothing; a notice of another session counts again after a moment.
    auto n = v.stappen({START + R"(
await wachtTotRustig();
const k = q('#herinnerKnop');
const uit = {vraag: !!q('.her-vraag'), teller: k.querySelector('.her-teller').textContent};
await api('herinnering_schema_opslaan', {dagenNaVerval: 55, herinnering: 7, aanmaning: 14, ingebreke: 7});
const t0 = performance.now();
document.dispatchEvent(new CustomEvent('veldorix', {detail: {soort: 'events', events: [{soort: 'factuur', id: 11}]}}));
await wacht(() => k.querySelector('.her-teller').textContent === '1');
uit.na = [k.querySelector('.her-teller').textContent, performance.now() - t0 >= 350];
return uit;
)"});
    // With 55 days after the due date, 11 at 40 days, 12 at 10 and the extra ones at 50 are no
    // longer due. Only 15 remains, whose next step follows from its earlier reminder. The last
    // value shows that the count came at least 350 ms after the notice and not at once.
    EXPECT_EQ(n[0], SJson::parse(R"({"vraag": false, "teller": "99+", "na": ["1", true]})"));
}
