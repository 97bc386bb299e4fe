// The notes window through the real program: the customer form's count and button, the time
// line, saving by itself, the conflict stop, search marks, the trash, versions, the log, and
// the vault's security and lock dialogs. What the window did is read back through the
// opdrachten, so every case checks what was stored. A lock of the window's own begins the page
// afresh: a step that meets it ends with {"vernieuwd": true}, the next runs in the new page.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/vensterbeheer.h"
#include "db/db.h"
#include "gereedschap.h"
#include "schermstappen.h"

using vz::toets::SJson;

namespace {

// A customer with a name that is markup, three notes (one pinned, one binned) and the window
// helpers. `maak` answers the customer's number and the note ids.
constexpr const char* HULP = R"(
const BOOS = '<img src=x onerror=alert(1)>';
const maak = async () => {
  const lk = await api('klant_lookups', {});
  const d = Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: BOOS, VolledigeNaam: 'Anna de Vries', _emails: [], _locaties: [], _contacten: [] });
  const klant = (await api('klant_save', { klant: d })).klantId;
  const n = async (moment, titel, tekst, extra) => (await api('aantekening_opslaan', Object.assign({ klantId: klant, moment, titel, soort: 'Gesprek', tekst }, extra || {}))).id;
  const a = await n('2026-01-05 09:00', 'Eerste gesprek', '<b>Koffie</b> gedronken over de offerte');
  const b = await n('2026-02-10 14:30', BOOS, 'Een titel die markup is', { vastgezet: true, soort: 'Sessie' });
  const c = await n('2026-03-01 11:15', 'Weggegooid', 'Deze gaat naar de prullenbak');
  const d2 = await n('2026-03-02 16:00', 'Laatste afspraak', 'Café bezocht, koffie besproken');
  await api('aantekening_verwijderen', { id: c });
  return { klant, a, b, c, d: d2 };
};
const venster = () => Aantekeningen._staat();
const geladen = async () => { await wacht(() => venster() && venster().klaar); await wachtTotRustig(); };
const titels = () => [...document.querySelectorAll('.ant-lijst li[data-id] .ant-titel')].map(e => e.textContent);
const melding = () => (q('.ant-melding') || {}).textContent;
)";

// Every step is a script of its own with a top-level return, so the constants of HULP do not reach
// the next step and are put before each one again. What a later step needs is hung on window, as
// with window.ids, which it then reads as plain ids. A page that begins afresh loses those
// properties too.
std::string stap(const std::string& s) { return std::string(HULP) + s; }

// The program's environment for a test that saves a workbook: the silent stand-ins of the
// services, and before the PATH a save dialog (zenity) that answers `werkboek` and an xdg-open
// that opens nothing, with a display for the dialog to need.
std::vector<std::string> opslaan_als(const std::filesystem::path& map, const std::filesystem::path& werkboek,
                                     const vz::toets::Diensten& diensten) {
    const auto bin = map / "bin";
    std::filesystem::create_directories(bin);
    // Each unnamed stream is closed at the end of its statement, so both scripts are complete on
    // disk before they are made executable and started. The doubled backslash leaves \n for the
    // shell's printf, which ends the path with a newline as zenity does. The path stands between
    // single quotes in the script and so must not contain one itself.
    std::ofstream(bin / "zenity") << "#!/bin/sh\nprintf '%s\\n' '" << werkboek.string() << "'\n";
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 0\n";
    // A file written through ofstream has no execute bit. owner_all replaces the permissions with
    // rwx for the owner and nothing for others (0700), after which the shell scripts can be
    // started by name.
    for (const char* n : {"zenity", "xdg-open"}) std::filesystem::permissions(bin / n, std::filesystem::perms::owner_all);
    auto omgeving = diensten.omgeving();
    // The folder goes in front, because the first match in PATH wins: an installed zenity or
    // xdg-open would otherwise open a real dialog or a real workbook. The rest of PATH stays,
    // since other programs must still be found. The check on getenv is needed because a null
    // pointer cannot be added to a string.
    omgeving.push_back("PATH=" + bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : ""));
    omgeving.push_back("DISPLAY=:99");
    return omgeving;
}

// The standard output of a command line.
std::string uitvoer(const std::string& opdracht) {
    // Stays empty when the command cannot be started. The exit status is not looked at and the
    // error output is not caught, so a caller can judge a failure only by the text that came back.
    std::string uit;
    if (FILE* p = ::popen(opdracht.c_str(), "r")) {
        char b[4096];
        // fread may give fewer bytes than asked, so exactly n are appended. It gives 0 at the end
        // of the output and on a read error, and both end the loop. Appending by length also keeps
        // a zero byte inside the output.
        for (std::size_t n; (n = std::fread(b, 1, sizeof b, p)) > 0;) uit.append(b, n);
        ::pclose(p);
    }
    return uit;
}

// The workbook as openpyxl reads it (JSON text; empty when it cannot be read).
std::string werkboek_lezen(const std::filesystem::path& werkboek) {
    // The interpreter is named by its full path, so the PATH made by opslaan_als plays no part
    // here. Both paths stand between single quotes for the shell and so must not contain one. A
    // script that fails before printing gives an empty text, which the callers meet as text that
    // does not parse or in which nothing is found.
    return uitvoer("/usr/bin/python3 '" + (std::filesystem::path(VZ_BRON) / "tests/uitwissel/openpyxl_lezen.py").string() + "' '" +
                   werkboek.string() + "'");
}

// The folder for the screenshots: the one named in the environment, otherwise the system's
// temporary folder. A variable that is set but empty counts as not set, because the paths are made
// by adding "/name.png" and would then end up in the root.
std::string afdrukmap() {
    const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
    return (m && *m) ? std::string(m) : std::filesystem::temp_directory_path().string();
}

}  // namespace

// One run of the program with eight steps that build on each other: the notes made in the first
// are edited in the third, searched in the fourth and thrown away in the last. A change to an
// early step therefore shifts what the later checks expect. Only the reading back in C++ is
// separate, after the whole run.
TEST(AantekeningenScherm, KlantkaartTijdlijnOpslaanEnConflict) {
    VZ_PROGRAMMA_VEREIST("chromium");
    const std::string map = afdrukmap();
    // The values come back in the order of the steps, and a screenshot takes a place as well: here
    // 1, 4 and 6 are pictures, so the scripts answer at 0, 2, 3, 5 and 7. Adding or removing a
    // step means renumbering the checks below.
    const auto w = vz::toets::stappen_waarden(
        {stap(R"(
await wacht(() => window.vzKlaar);
const ids = await maak();
window.ids = ids;
// The customer form's notes tab: the count of notes in use and the latest moment.
await KlantForm.open(ids.klant);
await wacht(() => q('.kf-tabs [data-k="notities"]'));
q('.kf-tabs [data-k="notities"]').click();
await wacht(() => q('.kf-ant') && !q('.kf-ant').hidden);
const telling = q('.kf-ant-tel').textContent;
q('.kf-ant [data-actie="aantekeningen"]').click();
await geladen();
return { telling, titels: titels(), klant: q('.ant-bereik').selectedOptions[0].textContent, img: document.querySelectorAll('.ant-dlg img').length,
  pinEerst: q('.ant-lijst li[data-id]').classList.contains('vast'), soorten: [...q('.ant-soortfilter').options].map(o => o.value) };)"),
         "@schermafdruk " + map + "/aantekeningen-venster.png 1440x880",
         stap(R"(
// Autosave: typing and pausing saves once; the saves are counted at the bridge.
let saves = 0;
const echt = window.api;
window.api = (cmd, args) => { if (cmd === 'aantekening_opslaan') saves++; return echt(cmd, args); };
q('.ant-lijst li[data-id="' + ids.a + '"]').click();
await wacht(() => q('.ant-f-titel') && q('.ant-f-titel').value === 'Eerste gesprek');
typ('.ant-f-titel', 'Eerste gesprek (bijgewerkt)');
typ('.ant-f-titel', 'Eerste gesprek (bijgewerkt!)');
await wacht(() => melding() === 'Opgeslagen');
await wachtTotRustig();
const naPauze = saves;
// Ctrl+S saves at once.
typ('.ant-f-soort', 'Telefoon');
q('.ant-f-soort').dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true, bubbles: true }));
await wacht(() => saves === naPauze + 1);
await wachtTotRustig();
// Choosing another note saves the open one.
typ('.ant-f-titel', 'Eerste gesprek (gekozen)');
q('.ant-lijst li[data-id="' + ids.d + '"]').click();
await wacht(() => q('.ant-f-titel') && q('.ant-f-titel').value === 'Laatste afspraak');
await wachtTotRustig();
const lijst = await api('aantekeningen', { klantId: ids.klant });
const a = lijst.aantekeningen.find(x => x.id === ids.a);
// Conflict: another save behind the window's back; the window's next save stops and keeps the text.
const d = lijst.aantekeningen.find(x => x.id === ids.d);
await echt('aantekening_opslaan', { id: ids.d, klantId: ids.klant, moment: d.moment, soort: d.soort, titel: 'Elders gewijzigd', tekst: d.tekst });
typ('.ant-f-titel', 'Mijn eigen tekst');
await wacht(() => venster().gestopt);
await wachtTotRustig();
const naConflict = saves;
typ('.ant-f-titel', 'Mijn eigen tekst, meer');
await wachtTotRustig();
window.api = echt;
return { naPauze, a: [a.titel, a.soort], conflict: melding(), titel: q('.ant-f-titel').value, stil: saves === naConflict,
  opgeslagen: (await api('aantekeningen', { klantId: ids.klant })).aantekeningen.find(x => x.id === ids.d).titel };)"),
         stap(R"(
// Search marks the words in the plain text; the all-customers view shows the customer.
// It runs over the notes the window received.
venster().gestopt = false; venster().vuil = false;
typ('.ant-zoek', 'koffie');
await wacht(() => document.querySelectorAll('.ant-lijst mark').length);
await wachtTotRustig();
const marks = [...document.querySelectorAll('.ant-lijst mark')].map(m => m.textContent);
const gevonden = titels();
typ('.ant-zoek', '');
kies('.ant-bereik', 'alle');
await wacht(() => q('.ant-lijst .ant-klant'));
await wachtTotRustig();
const klanten = [...document.querySelectorAll('.ant-lijst .ant-klant')].map(e => e.textContent);
kies('.ant-bereik', 'klant');
await wachtTotRustig();
// Versions: the current note first, then the earlier ones; restoring saves it.
q('.ant-lijst li[data-id="' + ids.a + '"]').click();
await wacht(() => q('.ant-f-titel') && q('.ant-f-titel').value.startsWith('Eerste'));
q('.ant-versies').click();
await wacht(() => q('.ant-versiedlg'));
const versies = [...document.querySelectorAll('.ant-versie .ant-titel')].map(e => e.textContent);
const geen = q('.ant-versiedlg .ant-versies-lijst li.muted').textContent;
q('.ant-versiedlg .dlg-f .btn').click();
await wachtTotRustig();
return { marks, gevonden, klanten, versies, geen };)"),
         "@schermafdruk " + map + "/aantekeningen-bewerken.png",
         stap(R"(
// The trash: who binned, the 30-day notice, permanently deleting with its confirmation.
q('.ant-pb').click();
await wacht(() => !q('.ant-pbbalk').hidden && titels().length);
await wachtTotRustig();
const notitie = q('.ant-pbbalk').textContent;
const door = q('.ant-lijst .ant-door').textContent;
const inPb = titels();
q('.ant-lijst li[data-id]').click();
await wacht(() => q('.ant-definitief'));
return { notitie, door, inPb };)"),
         "@schermafdruk " + map + "/aantekeningen-prullenbak.png",
         stap(R"(
q('.ant-definitief').click();
await wacht(() => q('.bevestig .bevestig-tekst'));
const vraag = q('.bevestig .bevestig-tekst').textContent;
q('.bevestig .ja').click();
await wacht(() => q('.ant-lijst .ant-leeg'));
await wachtTotRustig();
// The log view, with its phrases and the customer's name as text.
q('.ant-logknop').click();
await wacht(() => q('.ant-log tbody tr[data-i]'));
await wachtTotRustig();
const log = [...document.querySelectorAll('.ant-log tbody tr[data-i]')].map(tr => [...tr.querySelectorAll('td')].slice(2).map(td => td.textContent));
q('.ant-log .dlg-f .btn').click();
await wachtTotRustig();
// Emptying the trash of this customer, confirmed with the number of binned notes.
await api('aantekening_verwijderen', { id: ids.a });
await api('aantekening_verwijderen', { id: ids.d });
q('.ant-pb').click(); await wachtTotRustig();
q('.ant-pb').click(); await wacht(() => titels().length === 2);
q('.ant-legen').click();
await wacht(() => q('.bevestig .bevestig-tekst'));
const legen = q('.bevestig .bevestig-tekst').textContent;
q('.bevestig .ja').click();
await wacht(() => q('.ant-lijst .ant-leeg'));
await wachtTotRustig();
const over = (await api('aantekeningen', { klantId: ids.klant, prullenbak: true })).totaal;
// A role without the customers' view right sees neither the count nor the button.
await Aantekeningen.sluiten();
await wacht(() => !Aantekeningen.isOpen());
const mag = Gebruikers.mag;
Gebruikers.mag = (recht, niveau) => recht !== 'klanten' && mag(recht, niveau);
q('.kf-tabs [data-k="algemeen"]').click(); await wachtTotRustig();
q('.kf-tabs [data-k="notities"]').click(); await wachtTotRustig();
const zonderRecht = q('.kf-ant').hidden;
Gebruikers.mag = mag;
q('.kf-tabs [data-k="algemeen"]').click(); await wachtTotRustig();
q('.kf-tabs [data-k="notities"]').click();
await wacht(() => !q('.kf-ant').hidden);
return { vraag, log, img: document.querySelectorAll('img').length, legen, over, zonderRecht,
  telling: q('.kf-ant-tel').textContent };)")});
    // Fatal, because the checks below index up to w[7]; with fewer answers they would read past
    // the end of the vector.
    ASSERT_EQ(w.size(), 8u);
    // The count shows only notes in use; the latest moment as day-month-year.
    EXPECT_EQ(w[0]["telling"], "3 aantekeningen · laatste 02-03-2026 16:00") << w[0];
    // Pinned on top, then by moment; the markup name and title stay text.
    EXPECT_EQ(w[0]["titels"], SJson::parse(R"j(["<img src=x onerror=alert(1)>", "Laatste afspraak", "Eerste gesprek"])j")) << w[0];
    // The text of the chosen option is the company name, " - " and the person's name. The company
    // name comes back with its angle brackets, so it was put on the page as text.
    EXPECT_EQ(w[0]["klant"], "<img src=x onerror=alert(1)> - Anna de Vries");
    // Had the customer's name or the title of note b been put in as HTML, the window would now
    // hold an img element.
    EXPECT_EQ(w[0]["img"], 0);
    // Note b is from 10 February and note d from 2 March, so by moment alone b would not be the
    // first row; the class on the first row shows that the pin put it there.
    EXPECT_TRUE(w[0]["pinEerst"]);
    // The filter has an empty choice for no filter and then each kind once, although notes a and d
    // are both a "Gesprek".
    EXPECT_EQ(w[0]["soorten"], SJson::parse(R"j(["", "Gesprek", "Sessie"])j")) << w[0];

    // Two changes typed right after each other give one save, not two: the pause is counted from
    // the last change. The count comes from the wrapper around window.api, and was taken before
    // Ctrl+S was pressed.
    EXPECT_EQ(w[2]["naPauze"], 1) << w[2];
    // Both other ways of saving are seen in the stored note: the kind "Telefoon" went in with
    // Ctrl+S, the title "(gekozen)" went in because another note was chosen while it was still
    // unsaved.
    EXPECT_EQ(w[2]["a"], SJson::parse(R"j(["Eerste gesprek (gekozen)", "Telefoon"])j")) << w[2];
    // The other save went through `echt`, past the counter, while the window still held the
    // earlier state of note d. The window's next save is then refused and the message says so;
    // only a part of the sentence is compared.
    EXPECT_NE(w[2]["conflict"].get<std::string>().find("intussen gewijzigd"), std::string::npos) << w[2];
    // The field keeps what the user typed, including what was typed after the conflict. Reloading
    // the note at that point would lose it.
    EXPECT_EQ(w[2]["titel"], "Mijn eigen tekst, meer");
    // The number of saves is the same before and after the extra typing, so a stopped window does
    // not try again by itself and cannot overwrite the other save in a second round.
    EXPECT_TRUE(w[2]["stil"]) << w[2];
    // What is stored is still the text of the other save; the window's own title never got there.
    EXPECT_EQ(w[2]["opgeslagen"], "Elders gewijzigd");

    // Case is ignored when searching, but the mark keeps the letters of the note: first "koffie"
    // from d (2 March), then "Koffie" from a (5 January). The pinned note b does not hold the word
    // and drops out.
    EXPECT_EQ(w[3]["marks"], SJson::parse(R"j(["koffie", "Koffie"])j")) << w[3];
    // Note d and note a; d's listed title depends on whether the window reloaded meanwhile.
    ASSERT_EQ(w[3]["gevonden"].size(), 2u) << w[3];
    // Only the second title is compared by its text: a is the older of the two, and its title was
    // stored by the window itself.
    EXPECT_EQ(w[3]["gevonden"][1], "Eerste gesprek (gekozen)") << w[3];
    // Three rows, for a, b and d: the view over all customers leaves out the binned note c too.
    EXPECT_EQ(w[3]["klanten"].size(), 3u) << w[3];
    for (const auto& k : w[3]["klanten"]) EXPECT_EQ(k, "<img src=x onerror=alert(1)> - Anna de Vries");
    // The current note first; the user's own round right after creating it left no version.
    EXPECT_EQ(w[3]["versies"], SJson::parse(R"j(["Eerste gesprek (gekozen)"])j")) << w[3];
    // With no earlier version the dialog still opens, and this line takes the place of the list.
    EXPECT_EQ(w[3]["geen"], "Geen eerdere versies.");

    EXPECT_NE(w[5]["notitie"].get<std::string>().find("30 dagen"), std::string::npos) << w[5];
    // Only the beginning is compared, because the name of the user who binned the note depends on
    // where the test runs.
    EXPECT_NE(w[5]["door"].get<std::string>().find("Verwijderd door "), std::string::npos) << w[5];
    // Note c was binned by `maak` itself. The trash and the list do not overlap: the three notes
    // in use are not here.
    EXPECT_EQ(w[5]["inPb"], SJson::parse(R"j(["Weggegooid"])j"));

    EXPECT_NE(w[7]["vraag"].get<std::string>().find("eerdere versies"), std::string::npos) << w[7];
    // The step replaces Gebruikers.mag for a moment with one that refuses the right "klanten", and
    // goes to another tab and back so that the tab is built up again. Afterwards the real function
    // is put back, on which the count below depends.
    EXPECT_TRUE(w[7]["zonderRecht"]);
    // By now c has been deleted for good and a and d went with the emptied trash, so only the
    // pinned note b is left. That gives the singular "aantekening" and b's own moment, 10 February
    // 14:30.
    EXPECT_EQ(w[7]["telling"], "1 aantekening · laatste 10-02-2026 14:30") << w[7];
    // This time counted over the whole document, after the log, the questions and the customer
    // form have all shown the name that is markup.
    EXPECT_EQ(w[7]["img"], 0);
    // The number 2 stands for a and d, which the step bins through the opdracht, behind the
    // window's back. The trash button is therefore clicked twice, out of the trash and in again,
    // so that the window fetches the list anew before the question is asked.
    EXPECT_EQ(w[7]["legen"], "De prullenbak van <img src=x onerror=alert(1)> - Anna de Vries legen? 2 aantekeningen worden definitief "
                             "verwijderd, met hun eerdere versies.") << w[7];
    // The total is asked from the store with prullenbak: true, so this shows that the notes are
    // really gone and not just taken off the list.
    EXPECT_EQ(w[7]["over"], 0);
    // This log was read before the trash was emptied, so the deletion of a and d is not in it.
    // Each row holds the cells from the third column on: the phrase and the customer.
    const auto& log = w[7]["log"];
    ASSERT_GE(log.size(), 6u) << log;
    // Newest first: the last thing done before the log was opened is the permanent deletion of c.
    EXPECT_EQ(log[0], SJson::parse(R"j(["definitief verwijderd", "<img src=x onerror=alert(1)> - Anna de Vries"])j")) << log;
    // Directly below it comes the binning of c by `maak`, although a and d were saved again in
    // between: those edits are expected to leave no line of their own at this place.
    EXPECT_EQ(log[1], SJson::parse(R"j(["naar de prullenbak", "<img src=x onerror=alert(1)> - Anna de Vries"])j")) << log;
}

namespace {

// Waits for an element without a timer: after `@klok` the page's clock stands still.
constexpr const char* ZONDER_KLOK = R"(
const zonderKlok = s => new Promise(k => { const f = () => { if (q(s)) { o.disconnect(); k(q(s)); } }; const o = new MutationObserver(f); o.observe(document.body, { childList: true, subtree: true }); f(); });
)";

}  // namespace

// Fifteen steps in one run, from a vault that has no code yet to the idle lock. The code "een
// lange zin", the recovery code in window.__hc and the lock time of 5 minutes are set in early
// steps and used by later ones, so the order is fixed. The pictures and the settings of clipboard
// and clock are steps too: the scripts answer at 0, 3, 4, 6, 7, 9, 10, 11, 12 and 14.
TEST(AantekeningenScherm, KluisBeveiligingSlotEnExcel) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Named and kept for the whole test, because the workbook in this folder is read after the
    // program has ended.
    vz::toets::Schermmap map;
    // The save dialog answers a path of this folder; the opened workbook is not shown.
    const auto werkboek = map.pad / "notities.xlsx";
    const std::string afdruk = afdrukmap();
    // These steps do not go through stap(), so H carries the helpers. zonderKlok is needed in the
    // last step only: after "@klok" a wait that counts on a timer would not go on, while a
    // MutationObserver still reports changes in the page.
    const std::string H = std::string(HULP) + ZONDER_KLOK;
    vz::toets::Diensten stil;
    const auto omgeving = opslaan_als(map.pad, werkboek, stil);
    // Runs in the given folder and with the given environment, and answers the process result
    // beside the values, so that the output of the program can be shown when something fails.
    const auto r = vz::toets::stappen_draaien(
        map.pad,
        {H + R"(
await wacht(() => window.vzKlaar);
const ids = await maak();
window.ids = ids;
Aantekeningen.open(ids.klant);
await geladen();
// The shown notes as a workbook.
q('.ant-excel').click();
await wachtTotRustig();
// The first code: too short, then not typed the same, then right.
q('.ant-bevknop').click();
await wacht(() => q('.ant-aanzetten'));
const fout = async () => { await wacht(() => !q('.ant-beveiliging .dlg-fout').hidden && q('.ant-beveiliging .dlg-fout').textContent); const f = q('.ant-beveiliging .dlg-fout').textContent; q('.ant-beveiliging .dlg-fout').hidden = true; return f; };
typ('.ant-code-nieuw', 'kort'); typ('.ant-code-herhaal', 'kort');
q('.ant-aanzetten').click();
const kort = await fout();
typ('.ant-code-nieuw', 'een lange zin'); typ('.ant-code-herhaal', 'een lange zon');
q('.ant-aanzetten').click();
const ongelijk = await fout();
typ('.ant-code-herhaal', 'een lange zin');
q('.ant-aanzetten').click();
const x = await wacht(() => q('.ant-herstel .ant-herstelcode') || (q('.ant-beveiliging .dlg-fout') && !q('.ant-beveiliging .dlg-fout').hidden && q('.ant-beveiliging .dlg-fout').textContent));
if (typeof x === 'string') throw new Error(x);
await wachtTotRustig();
const vak = q('.ant-herstel .ant-herstelcode');
window.__hc = vak.textContent;
// Escape does not close it, nor can it be finished before the tick.
q('.ant-herstel').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
await wachtTotRustig();
return { kort, ongelijk, vorm: /^[A-Z0-9]{4}(-[A-Z0-9]{4}){4}$/.test(vak.textContent) || vak.textContent, mono: getComputedStyle(vak).fontFamily,
  open: !!q('.ant-herstel'), klaarUit: q('.ant-herstel .ant-klaar').disabled };)",
         "@schermafdruk " + afdruk + "/aantekeningen-herstelcode.png",
         "@klembord",
         H + R"(
q('.ant-herstel .ant-kopie').click();
await wacht(() => q('.ant-herstel .ant-kopie').textContent === 'Gekopieerd');
const geplakt = await navigator.clipboard.readText();
q('.ant-herstel .ant-bewaard').click();
const klaarAan = !q('.ant-herstel .ant-klaar').disabled;
q('.ant-herstel .ant-klaar').click();
await wacht(() => !q('.ant-herstel'));
await wachtTotRustig();
const opslag = Object.keys(localStorage).map(k => localStorage.getItem(k)).join('\n');
const s = await api('aantekeningen_status', {});
return { kopie: geplakt === window.__hc, klaarAan, inOpslag: opslag.includes(window.__hc), inPagina: document.body.textContent.includes(window.__hc),
  inToast: toastTekst().includes(window.__hc), versleuteld: s.versleuteld, open: s.open, knop: !q('.ant-sluitknop').hidden };)",
         H + R"(
// A lock met by the window (here through the vault's notice) shows the lock dialog in the same
// page; the window's own lock begins the page afresh (below).
await api('aantekeningen_vergrendel', {});
document.dispatchEvent(new CustomEvent('veldorix', { detail: { soort: 'events', events: [{ soort: 'aantekeningbeveiliging', id: 0 }] } }));
await wacht(() => q('.ant-slot .ant-code'));
await wachtTotRustig();
return { type: q('.ant-slot .ant-code').type, status: (await api('aantekeningen_status', {})).open };)",
         "@schermafdruk " + afdruk + "/aantekeningen-slot.png",
         H + R"(
// A wrong code; then the recovery code, after which a new code is offered and postponed.
typ('.ant-slot .ant-code', 'fout fout');
q('.ant-slot .ant-ontgrendel').click();
await wacht(() => !q('.ant-slot .dlg-fout').hidden);
const fout = q('.ant-slot .dlg-fout').textContent;
q('.ant-slot .ant-herstellink').click();
const plaats = q('.ant-slot .ant-hcode').placeholder;
typ('.ant-slot .ant-hcode', window.__hc.toLowerCase());
q('.ant-slot .ant-ontgrendel').click();
await wacht(() => q('.ant-nacode .ant-later'));
q('.ant-nacode .ant-later').click();
await geladen();
const na = titels().length;
// The old code still opens after postponing.
await api('aantekeningen_vergrendel', {});
const oud = (await api('aantekeningen_ontgrendel', { code: 'een lange zin' })).open;
return { fout, plaats, na, oud };)",
         H + R"(
q('.ant-bevknop').click();
await wacht(() => q('.ant-wijzig'));
await wachtTotRustig();
return true;)",
         "@schermafdruk " + afdruk + "/aantekeningen-beveiliging.png",
         H + R"(
// The sealed security dialog: minutes 1 to 480.
typ('.ant-minuten', '0');
q('.ant-bev-opslaan').click();
await wacht(() => !q('.ant-beveiliging .dlg-fout').hidden);
const nul = q('.ant-beveiliging .dlg-fout').textContent;
typ('.ant-minuten', '5');
q('.ant-bev-opslaan').click();
await wacht(() => !q('.ant-beveiliging'));
await wachtTotRustig();
// The log with its phrases.
q('.ant-logknop').click();
await wacht(() => q('.ant-log tbody tr[data-i]'));
await wachtTotRustig();
const log = [...document.querySelectorAll('.ant-log tbody tr[data-i]')].map(tr => tr.querySelectorAll('td')[2].textContent);
q('.ant-log .dlg-f .btn').click();
await wachtTotRustig();
return { nul, minuten: (await api('aantekeningen_status', {})).vergrendelen, log };)",
         H + R"(
// An opdracht that meets a lock shows the lock dialog and runs again after the unlock.
await api('aantekeningen_vergrendel', {});
kies('.ant-soortfilter', 'Gesprek');
await wacht(() => q('.ant-slot .ant-code'));
typ('.ant-slot .ant-code', 'een lange zin');
q('.ant-slot .ant-ontgrendel').click();
await wacht(() => !q('.ant-slot') && titels().length === 2);
await wachtTotRustig();
const gezocht = titels();
kies('.ant-soortfilter', '');
await wachtTotRustig();
// Opening on a locked vault shows the lock dialog first.
await Aantekeningen.sluiten();
await wacht(() => !Aantekeningen.isOpen());
await api('aantekeningen_vergrendel', {});
Aantekeningen.open(ids.klant);
await wacht(() => q('.ant-slot .ant-code'));
const eerstSlot = !Aantekeningen.isOpen();
typ('.ant-slot .ant-code', 'een lange zin');
q('.ant-slot .ant-ontgrendel').click();
await geladen();
const na = titels().length;
// A vault notice makes the window ask the status again; locked, it asks for the code.
await api('aantekeningen_vergrendel', {});
document.dispatchEvent(new CustomEvent('veldorix', { detail: { soort: 'events', events: [{ soort: 'aantekeningbeveiliging', id: 0 }] } }));
await wacht(() => q('.ant-slot .ant-code'));
typ('.ant-slot .ant-code', 'een lange zin');
q('.ant-slot .ant-ontgrendel').click();
await wacht(() => !q('.ant-slot'));
await wachtTotRustig();
// A note notice for this customer refreshes the list.
await api('aantekening_opslaan', { klantId: ids.klant, moment: '2026-04-01 08:00', titel: 'Van elders', tekst: '' });
document.dispatchEvent(new CustomEvent('veldorix', { detail: { soort: 'events', events: [{ soort: 'aantekening', id: ids.klant }] } }));
await wacht(() => titels().includes('Van elders'));
await wachtTotRustig();
return { gezocht, eerstSlot, titels: na, ververst: titels() };)",
         H + R"(
// Locking by hand: the page begins afresh, and the new page shows the window locked.
q('.ant-sluitknop').click();
await wacht(() => false, 30000);)",
         H + R"(
await wacht(() => q('.ant-slot .ant-code'), 30000);
await wachtTotRustig();
const type = q('.ant-slot .ant-code').type;
typ('.ant-slot .ant-code', 'een lange zin');
q('.ant-slot .ant-ontgrendel').click();
await geladen();
// Unsaved work elsewhere on the page, as a page counts its own.
const vak = el('div', { 'data-naam': 'Elders' });
document.body.append(vak);
werkvak({ naam: 'Elders', element: vak, heeftWerk: () => true, opslaan: async () => false });
window.hier = true;
return { type, nieuw: !window.ids, status: (await api('aantekeningen_status', {})).open, titels: titels().length };)",
         "@klok 301000",
         H + R"(
// Idle for the vault's minutes: the window locks itself and asks for the code; with unsaved
// work elsewhere the page stays as it is, the work with it.
await zonderKlok('.ant-slot .ant-code');
return { open: (await api('aantekeningen_status', {})).open, hier: window.hier === true, vak: !!q('[data-naam="Elders"]') };)"},
        omgeving);
    // Checked before the values: when the run broke off, the program's own output says more than a
    // missing answer.
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    const auto& w = r.waarden;
    ASSERT_EQ(w.size(), 15u) << r.run.uit;
    // "kort" has four characters, two below the minimum. Both fields were the same, so the length
    // is what is refused here.
    EXPECT_EQ(w[0]["kort"], "Kies een code van minstens 6 tekens (een zin is veiliger dan een getal).");
    // "zin" against "zon": long enough, but one letter apart. The helper `fout` hides the message
    // after reading it; otherwise the second wait would end at once on the message of the first.
    EXPECT_EQ(w[0]["ongelijk"], "De twee codes zijn niet gelijk.");
    // The step answers true when the code is five groups of four capitals or digits, and otherwise
    // the text itself. Comparing with true thus puts the odd code in the failure message.
    EXPECT_EQ(w[0]["vorm"], true) << w[0];
    EXPECT_NE(w[0]["mono"].get<std::string>().find("monospace"), std::string::npos) << w[0];
    // Escape was sent to the dialog and to the document. The recovery code is shown this one time,
    // so a stray key must not take it away.
    EXPECT_TRUE(w[0]["open"]);
    // The closing button stays off until the user ticks that the code was kept; the next script
    // ticks it and finds the button on.
    EXPECT_TRUE(w[0]["klaarUit"]);

    // Read back from the clipboard itself, not from the button's text. The "@klembord" step stands
    // before this one because the script reads the clipboard.
    EXPECT_TRUE(w[3]["kopie"]) << w[3];
    EXPECT_TRUE(w[3]["klaarAan"]);
    // From here on the recovery code must be found nowhere: not in localStorage, not in the text
    // of the page after the dialog was closed, and not in the toast. The step compares with the
    // copy in window.__hc, which only the test keeps.
    EXPECT_FALSE(w[3]["inOpslag"]);
    EXPECT_FALSE(w[3]["inPagina"]);
    EXPECT_FALSE(w[3]["inToast"]);
    // Setting the first code encrypts the notes and leaves the vault open, so the user can go on
    // working; with a code there is also something to lock, and the lock button appears.
    EXPECT_TRUE(w[3]["versleuteld"]);
    EXPECT_TRUE(w[3]["open"]);
    EXPECT_TRUE(w[3]["knop"]);

    // The field for the code must hide what is typed.
    EXPECT_EQ(w[4]["type"], "password");
    // The lock dialog is more than a screen in front of the notes: the program itself reports the
    // vault as locked.
    EXPECT_FALSE(w[4]["status"]);

    EXPECT_EQ(w[6]["fout"], "Deze code klopt niet.") << w[6];
    // The placeholder shows the same five groups of four that the check on the form of the code
    // asks for.
    EXPECT_EQ(w[6]["plaats"], "XXXX-XXXX-XXXX-XXXX-XXXX");
    // The recovery code was typed in lower case and still opened the vault, so case makes no
    // difference. The three notes of `maak` are back in the list.
    EXPECT_EQ(w[6]["na"], 3);
    // Choosing "later" for a new code changes nothing: after another lock the first code opens the
    // vault again.
    EXPECT_TRUE(w[6]["oud"]);

    // 0 lies just below the lowest value. The dialog stays open with its message, so that the next
    // input, 5, can be given in the same dialog.
    EXPECT_EQ(w[9]["nul"], "Kies tussen 1 en 480 minuten.");
    EXPECT_EQ(w[9]["minuten"], 5);
    // The three newest lines, newest first, with the new value between brackets. The locks, the
    // wrong code and the unlock with the ordinary code that lie between these events are expected
    // to leave no line among them.
    EXPECT_EQ(w[9]["log"][0], "automatisch vergrendelen gewijzigd (minuten) (5)") << w[9];
    EXPECT_EQ(w[9]["log"][1], "herstelcode gebruikt") << w[9];
    EXPECT_EQ(w[9]["log"][2], "versleuteling aangezet") << w[9];

    // The choice of the kind met a locked vault. After the unlock the same question ran again with
    // the filter still on, which leaves d and a; b is a "Sessie".
    EXPECT_EQ(w[10]["gezocht"], SJson::parse(R"j(["Laatste afspraak", "Eerste gesprek"])j")) << w[10];
    // Read while the lock dialog was on screen: on a locked vault the notes window is not there
    // yet, so there is nothing to see behind the dialog.
    EXPECT_TRUE(w[10]["eerstSlot"]);
    EXPECT_EQ(w[10]["titels"], 3);
    // The note was made through the opdracht and the notice was sent into the page by hand. The
    // new note comes below the pinned one and above the others, because 1 April is later than 2
    // March and 5 January.
    EXPECT_EQ(w[10]["ververst"], SJson::parse(R"j(["<img src=x onerror=alert(1)>", "Van elders", "Laatste afspraak", "Eerste gesprek"])j")) << w[10];

    // The step itself waits for something that never becomes true, with a limit of 30 seconds, so
    // it can end well only because its page goes away. That is what this answer reports.
    EXPECT_EQ(w[11], SJson({{"vernieuwd", true}}));
    EXPECT_EQ(w[12]["type"], "password");
    // window.ids was set in the first step and is still used in the tenth answer; it is gone here,
    // so this really is a new page and not the old one with its content cleared.
    EXPECT_TRUE(w[12]["nieuw"]) << w[12];
    EXPECT_TRUE(w[12]["status"]) << w[12];
    // The three notes of `maak` and "Van elders" from the step before the lock.
    EXPECT_EQ(w[12]["titels"], 4) << w[12];
    // The lock time is 5 minutes, 300000 milliseconds, and the clock goes 301000 further: just
    // over the limit, so the idle check has to lock the vault.
    EXPECT_FALSE(w[14]["open"]) << w[14];
    // The previous script registered work with heeftWerk always true and set window.hier. Both the
    // property and the element are still there, so the page was not begun afresh and the unsaved
    // work is kept, while the vault is locked all the same.
    EXPECT_TRUE(w[14]["hier"]) << w[14];
    EXPECT_TRUE(w[14]["vak"]) << w[14];

    // The workbook as openpyxl reads it: the shown notes, pinned first.
    ASSERT_TRUE(std::filesystem::exists(werkboek));
    // Placed after the checks of the window, so that those have been made also where openpyxl is
    // not installed.
    VZ_VEREIST(vz::test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    const std::string uit = werkboek_lezen(werkboek);
    // Without exceptions: text that is no JSON gives a discarded value. The contains() below is
    // then false and the test stops with the text that was read, not with an exception about its
    // first character.
    const auto boek = SJson::parse(uit, nullptr, false);
    ASSERT_TRUE(boek.contains("bladen") && boek["bladen"].size() == 1) << uit;
    SJson rijen = SJson::array();
    // Each row is copied, since `boek` is constant and the last column has to be taken off.
    for (auto rij : boek["bladen"][0]["rijen"]) {
        // The heading row goes through the same loop and loses its last column as well, so
        // headings and values still match.
        rij.erase(rij.size() - 1);  // who changed it: the user's own name
        rijen.push_back(rij);
    }
    // The workbook was made in the first step, so "Van elders" is not in it. The bold tags of note
    // a are gone, and the title that is markup is plain text in its cell. Not pinned is an empty
    // cell, read as null, not "nee".
    EXPECT_EQ(rijen, SJson::parse(R"j([["Moment", "Soort", "Titel", "Tekst", "Vastgezet"],
        ["2026-02-10 14:30", "Sessie", "<img src=x onerror=alert(1)>", "Een titel die markup is", "ja"],
        ["2026-03-02 16:00", "Gesprek", "Laatste afspraak", "Café bezocht, koffie besproken", null],
        ["2026-01-05 09:00", "Gesprek", "Eerste gesprek", "Koffie gedronken over de offerte", null]])j")) << uit;
}

// The sealed security dialog's own three parts: changing the code (a wrong current code is
// refused), a new recovery code (the old one stops working) and turning the encryption off
// after the question (the notes are plain again). The codes are tried through the opdrachten
// with the window closed, so that its own lock dialog stays out of the way.
TEST(AantekeningenScherm, CodeWijzigenNieuweHerstelcodeEnUitzetten) {
    // The steps answer at 0, 1, 3 and 4; 2 is a picture. The code goes from "een lange zin" to
    // "een andere zin" in the first step, and the later steps have to use the new one.
    VZ_PROGRAMMA_VEREIST("chromium");
    vz::toets::Schermmap map;
    const std::string afdruk = afdrukmap();
    // Helpers for this test. The three parts of the dialog each have a field with the same class
    // for the current code, so `deel` finds the part by its button and the field is looked up
    // inside it. dlgFout hides the message once read, so that it is not taken for the next one.
    // `probeer` turns a refused unlock into its message, so that it can stand beside the true of
    // one that worked.
    const std::string H = std::string(HULP) + R"(
const deel = knop => q(knop).closest('.ant-deel');
const dlgFout = async () => { await wacht(() => !q('.ant-beveiliging .dlg-fout').hidden && q('.ant-beveiliging .dlg-fout').textContent);
  const f = q('.ant-beveiliging .dlg-fout').textContent; q('.ant-beveiliging .dlg-fout').hidden = true; return f; };
const beveiliging = async () => { Aantekeningen.open(window.ids.klant); await geladen(); q('.ant-bevknop').click(); await wacht(() => q('.ant-wijzig')); await wachtTotRustig(); };
const probeer = async args => { try { return (await api('aantekeningen_ontgrendel', args)).open; } catch (e) { return String(e && e.message || e); } };
)";
    vz::toets::Diensten stil;
    const auto r = vz::toets::stappen_draaien(
        map.pad,
        {H + R"(
await wacht(() => window.vzKlaar);
window.ids = await maak();
window.__hc0 = (await api('aantekeningen_code', { nieuw: 'een lange zin' })).herstelcode;
await beveiliging();
// Changing the code: first with a wrong current code.
const d = deel('.ant-wijzig');
typ(d.querySelector('.ant-huidig'), 'verkeerd');
typ(d.querySelector('.ant-code-nieuw'), 'een andere zin'); typ(d.querySelector('.ant-code-herhaal'), 'een andere zin');
q('.ant-wijzig').click();
const fout = await dlgFout();
typ(d.querySelector('.ant-huidig'), 'een lange zin');
q('.ant-wijzig').click();
await wacht(() => toastTekst() === 'De code is gewijzigd.');
await wachtTotRustig();
return { fout, toast: toastTekst(), leeg: [...d.querySelectorAll('input')].map(i => i.value), open: !!q('.ant-beveiliging') };)",
         H + R"(
// A new recovery code, shown as the first one was.
typ(deel('.ant-nieuwherstel').querySelector('.ant-huidig'), 'een andere zin');
q('.ant-nieuwherstel').click();
await wacht(() => q('.ant-herstel .ant-herstelcode'));
await wachtTotRustig();
window.__hc1 = q('.ant-herstel .ant-herstelcode').textContent;
return { vorm: /^[A-Z0-9]{4}(-[A-Z0-9]{4}){4}$/.test(window.__hc1), anders: window.__hc1 !== window.__hc0, klaarUit: q('.ant-herstel .ant-klaar').disabled };)",
         "@schermafdruk " + afdruk + "/aantekeningen-nieuweherstelcode.png",
         H + R"(
q('.ant-herstel .ant-bewaard').click();
q('.ant-herstel .ant-klaar').click();
await wacht(() => !q('.ant-herstel'));
const bevOpen = !!q('.ant-beveiliging');
q('.ant-beveiliging .dlg-f .btn').click();
await wacht(() => !q('.ant-beveiliging'));
await Aantekeningen.sluiten();
await wacht(() => !Aantekeningen.isOpen());
await wachtTotRustig();
// Which codes open the vault now.
const codes = {};
for (const [naam, args] of [['oudeCode', { code: 'een lange zin' }], ['nieuweCode', { code: 'een andere zin' }],
  ['oudeHerstel', { herstelcode: window.__hc0 }], ['nieuweHerstel', { herstelcode: window.__hc1 }]]) {
  await api('aantekeningen_vergrendel', {});
  codes[naam] = await probeer(args);
}
return { bevOpen, codes };)",
         H + R"(
// Turning the encryption off: the question first; "no" keeps it on.
await beveiliging();
typ(deel('.ant-uitzetten').querySelector('.ant-huidig'), 'een andere zin');
q('.ant-uitzetten').click();
await wacht(() => q('.bevestig-wrap'));
const vraag = q('.bevestig-wrap .bevestig-tekst').textContent;
q('.bevestig-wrap .nee').click();
await wacht(() => !q('.bevestig-wrap'));
await wachtTotRustig();
const naNee = (await api('aantekeningen_status', {})).versleuteld;
typ(deel('.ant-uitzetten').querySelector('.ant-huidig'), 'een andere zin');
q('.ant-uitzetten').click();
await wacht(() => q('.bevestig-wrap'));
q('.bevestig-wrap .ja').click();
await wacht(() => !q('.ant-beveiliging'));
await wacht(() => toastTekst() === 'Versleuteling uitgezet.');
await wachtTotRustig();
const s = await api('aantekeningen_status', {});
q('.ant-logknop').click();
await wacht(() => q('.ant-log tbody tr[data-i]'));
await wachtTotRustig();
const log = [...document.querySelectorAll('.ant-log tbody tr[data-i]')].map(tr => tr.querySelectorAll('td')[2].textContent);
q('.ant-log .dlg-f .btn').click();
await wachtTotRustig();
return { vraag, naNee, versleuteld: s.versleuteld, knop: !q('.ant-sluitknop').hidden, titels: titels(), log };)"},
        stil.omgeving());
    // The error output and the standard output go into the message, because without them a broken
    // run shows no more than a number.
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    const auto& w = r.waarden;
    ASSERT_EQ(w.size(), 5u) << r.run.uit;
    // The new code was filled in correctly twice; it is the wrong current code that holds the
    // change back. The second try fills in only the current code again.
    EXPECT_EQ(w[0]["fout"], "Deze code klopt niet.") << w[0];
    EXPECT_EQ(w[0]["toast"], "De code is gewijzigd.");
    EXPECT_EQ(w[0]["leeg"], SJson::parse(R"(["", "", ""])")) << "the codes are not left in the fields";
    // After a change the security dialog stays open, so that the user can go on with its other
    // parts; the next step does so.
    EXPECT_TRUE(w[0]["open"]);
    EXPECT_TRUE(w[1]["vorm"]) << w[1];
    // Compared with the code that the opdracht answered when the encryption was turned on: a new
    // recovery code is really another one, not the same one shown again.
    EXPECT_TRUE(w[1]["anders"]);
    EXPECT_TRUE(w[1]["klaarUit"]);
    // The dialog with the new recovery code lay over the security dialog, and closing it goes back
    // there.
    EXPECT_TRUE(w[3]["bevOpen"]);
    // The vault is locked before each try, so an answer of true comes from that one code and not
    // from the try before. After a change the old code and the old recovery code are refused, each
    // with its own sentence, and both new ones open it.
    EXPECT_EQ(w[3]["codes"], SJson::parse(R"({"oudeCode": "Deze code klopt niet.", "nieuweCode": true,
        "oudeHerstel": "Deze herstelcode klopt niet.", "nieuweHerstel": true})")) << w[3];
    const auto& u = w[4];
    EXPECT_EQ(u["vraag"], "De aantekeningen worden weer onversleuteld opgeslagen. Doorgaan?");
    // The answer "nee" was given after the code had been typed correctly, so it was the question
    // and nothing else that kept the encryption on. The step then types the code once more and
    // answers "ja".
    EXPECT_EQ(u["naNee"], true);
    EXPECT_EQ(u["versleuteld"], false);
    EXPECT_FALSE(u["knop"]) << "no lock button without a code";
    // The notes are readable in the window without a code, in the usual order: pinned first, then
    // by moment.
    EXPECT_EQ(u["titels"], SJson::parse(R"j(["<img src=x onerror=alert(1)>", "Laatste afspraak", "Eerste gesprek"])j")) << u;
    // Newest first; the unlock with the new recovery code among them.
    ASSERT_GE(u["log"].size(), 5u) << u;
    // Only the first five lines are compared; older ones may follow below. "herstelcode gebruikt"
    // comes from the try with the new recovery code. The unlocks with the ordinary code leave no
    // line in between.
    EXPECT_EQ(SJson(std::vector<SJson>(u["log"].begin(), u["log"].begin() + 5)),
              SJson::parse(R"(["versleuteling uitgezet", "herstelcode gebruikt", "nieuwe herstelcode", "code gewijzigd",
                  "versleuteling aangezet"])")) << u;
    // Stored plain again, without the key columns.
    auto db = vz::Db::openen((map.pad / "local/VELDORIX/ZEV/veldorix.sqlite").string());
    // The program has ended by now, so the file is read as it was left on disk, past everything
    // the window or the opdrachten might report.
    ASSERT_TRUE(db) << db.error();
    // One row with one text, "notes still encrypted/rows still holding a key". One note left
    // behind would give "1/0", one key left behind "0/1", so a failure shows at once on which side
    // it is.
    auto st = db->prepare("SELECT (SELECT COUNT(*) FROM aantekeningen WHERE Geheim IS NOT NULL) || '/' || "
                          "(SELECT COUNT(*) FROM aantekeningbeveiliging WHERE Sleutel IS NOT NULL OR Herstel IS NOT NULL)");
    ASSERT_TRUE(st) << st.error();
    // A query without a FROM gives exactly one row, so a step without a row is an error here. The
    // outer star is needed because the step answers a result that can also be an error.
    ASSERT_TRUE(*st->stap());
    EXPECT_EQ(st->tekst(0), "0/0");
}

namespace {

// Moves every note's last save an hour back, as if its editing round had ended: only a save
// after that keeps the former content as a version.
void ronde_voorbij(const std::filesystem::path& map) {
    // Called between two runs of the program, when no page holds the former moment. The helper
    // returns nothing because an ASSERT in it leaves with a plain return; that ends this helper,
    // not the test that called it.
    auto db = vz::Db::openen((map / "local/VELDORIX/ZEV/veldorix.sqlite").string());
    ASSERT_TRUE(db) << db.error();
    // SQLite counts the hour back itself and writes the text in the same form: 2026-03-02 16:00:00
    // becomes 2026-03-02 15:00:00. There is no WHERE, so it holds for the whole table and can be
    // done again after each run.
    ASSERT_TRUE(db->exec("UPDATE aantekeningen SET Gewijzigd = strftime('%Y-%m-%d %H:%M:%S', Gewijzigd, '-1 hour')"));
}

}  // namespace

// Three runs of the program on the same folder: writing, overwriting and restoring. Between them
// the stored moments are moved back, which is why one run is not enough: within one editing round
// no version would be kept and there would be nothing to restore.
TEST(AantekeningenScherm, EenEerdereVersieTerugzetten) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vz::toets::Schermmap map;
    vz::toets::Diensten stil;
    // Runs the steps on the shared folder. It checks with EXPECT, since a lambda that answers a
    // value cannot hold an ASSERT; so the caller has to check the number of answers itself before
    // it uses one by index.
    const auto draai = [&](const std::vector<std::string>& stappen) {
        auto r = vz::toets::stappen_draaien(map.pad, stappen, stil.omgeving());
        EXPECT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
        EXPECT_EQ(r.waarden.size(), stappen.size()) << r.run.fout << "\n" << r.run.uit;
        return r.waarden;
    };
    // The note as first written; an hour later someone saves a second content over it.
    auto w = draai({stap(R"(
await wacht(() => window.vzKlaar);
return await maak();)")});
    ASSERT_EQ(w.size(), 1u);
    // A copy, not a reference: w gets the answers of the next run below, and the ids are still
    // needed after that.
    const SJson ids = w[0];
    // Without this the save in the next run would belong to the round in which the note was made,
    // and would leave no version.
    ronde_voorbij(map.pad);
    // The numbers are put into the text of the scripts as they are. They have to come along this
    // way, because the next run starts a new program with a new page in which window.ids does not
    // exist.
    const std::string id = std::to_string(ids["a"].get<long long>()), klant = std::to_string(ids["klant"].get<long long>());
    // The second content differs in title, kind and text, so that the checks after restoring can
    // see for each of the three whether it came back.
    w = draai({stap(R"(
await wacht(() => window.vzKlaar);
const a = (await api('aantekeningen', { klantId: )" + klant + R"( })).aantekeningen.find(x => x.id === )" + id + R"();
await api('aantekening_opslaan', { id: a.id, klantId: )" + klant + R"(, moment: a.moment, soort: 'Telefoon', titel: 'Tweede versie', tekst: '<p>De <i>nieuwe</i> afspraak</p>' });
return (await api('aantekening_versies', { id: a.id })).map(v => v.titel);)")});
    ASSERT_EQ(w.size(), 1u);
    // The version is the content from before the save; the new content "Tweede versie" is the note
    // itself and is not in this list.
    EXPECT_EQ(w[0], SJson::parse(R"j(["Eerste gesprek"])j"));
    // A second time, because restoring is a save as well: it must fall after the round of "Tweede
    // versie" for that content to be kept in its turn.
    ronde_voorbij(map.pad);

    // Through the window: the current note first, then the earlier one; restoring it fills the
    // note and saves it, so that the second content becomes a version in its turn.
    w = draai({stap(R"(
await wacht(() => window.vzKlaar);
Aantekeningen.open()" + klant + R"();
await geladen();
q('.ant-lijst li[data-id=")" + id + R"("]').click();
await wacht(() => q('.ant-f-titel') && q('.ant-f-titel').value === 'Tweede versie');
q('.ant-versies').click();
await wacht(() => q('.ant-versiedlg .ant-herstelversie'));
await wachtTotRustig();
return { titels: [...document.querySelectorAll('.ant-versie .ant-titel')].map(e => e.textContent),
  koppen: [...document.querySelectorAll('.ant-versie .ant-itemkop b')].map(e => e.textContent),
  teksten: [...document.querySelectorAll('.ant-versie .ant-kaal')].map(e => e.textContent),
  knoppen: [...document.querySelectorAll('.ant-versie .ant-herstelversie')].map(e => e.textContent) };)"),
               "@schermafdruk " + afdrukmap() + "/aantekeningen-versies.png",
               stap(R"(
let saves = 0;
const echt = window.api;
window.api = (cmd, args) => { if (cmd === 'aantekening_opslaan') saves++; return echt(cmd, args); };
q('.ant-versiedlg .ant-herstelversie').click();
await wacht(() => toastTekst() === 'Versie teruggezet');
await wachtTotRustig();
window.api = echt;
const opgeslagen = (await api('aantekeningen', { klantId: )" + klant + R"( })).aantekeningen.find(x => x.id === )" + id + R"();
const versies = await api('aantekening_versies', { id: )" + id + R"( });
return { saves, dicht: !q('.ant-versiedlg'), vorm: [q('.ant-f-titel').value, q('.ant-f-soort').value],
  opgeslagen: [opgeslagen.titel, opgeslagen.soort, opgeslagen.tekst], versies: versies.map(v => [v.titel, v.soort]), melding: melding() };)")});
    // Three answers, with the picture in the middle: the checks use w[0] and w[2].
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0]["titels"], SJson::parse(R"j(["Tweede versie", "Eerste gesprek"])j")) << w[0];
    // Fatal, because the two headings are read by their index below.
    ASSERT_EQ(w[0]["koppen"].size(), 2u) << w[0];
    EXPECT_EQ(w[0]["koppen"][0], "Huidige versie");
    // rfind from position 0 can only match at the very beginning, so 0 means the heading starts
    // with these words. The moment that follows is that of the run and is not compared.
    EXPECT_EQ(w[0]["koppen"][1].get<std::string>().rfind("Vervangen op ", 0), 0u) << w[0];
    // The dialog shows the text without its formatting: <p>De <i>nieuwe</i> afspraak</p> becomes
    // "De nieuwe afspraak".
    EXPECT_EQ(w[0]["teksten"], SJson::parse(R"j(["De nieuwe afspraak", "Koffie gedronken over de offerte"])j")) << w[0];
    EXPECT_EQ(w[0]["knoppen"], SJson::parse(R"j(["Deze versie terugzetten"])j")) << "the current version has no restore button";

    const SJson& t = w[2];
    // The counter was put in just before the click, so this is the restoring itself: one save,
    // without a second one by the automatic saving of the fields that were filled.
    EXPECT_EQ(t["saves"], 1) << t;
    EXPECT_TRUE(t["dicht"]);
    EXPECT_EQ(t["vorm"], SJson::parse(R"j(["Eerste gesprek", "Gesprek"])j")) << t;
    // The bold tags are back, though the dialog showed plain text: the version is restored from
    // what was stored, not from what was on screen.
    EXPECT_EQ(t["opgeslagen"], SJson::parse(R"j(["Eerste gesprek", "Gesprek", "<b>Koffie</b> gedronken over de offerte"])j")) << t;
    // Newest first. The content that was replaced by restoring is now a version, and the restored
    // one is still in the list too. Restoring thus takes nothing away, and can itself be undone.
    EXPECT_EQ(t["versies"], SJson::parse(R"j([["Tweede versie", "Telefoon"], ["Eerste gesprek", "Gesprek"]])j")) << t;
    EXPECT_EQ(t["melding"], "Opgeslagen") << t;
}

// A workstation that the main computer gave no access: the window does not open, and the
// customer form shows neither the count nor the button. The program here is no workstation,
// so the answers a workstation gets are put in at the bridge.
TEST(AantekeningenScherm, WerkplekZonderToegang) {
    // The notes are made before the bridge is replaced, so they do exist. What the window and the
    // form leave out is then due to the answer toegang: false, not to an empty store.
    VZ_PROGRAMMA_VEREIST("chromium");
    const auto w = vz::toets::stappen_waarden({stap(R"(
await wacht(() => window.vzKlaar);
const ids = await maak();
const echt = window.api;
const gevraagd = [];
window.api = async (cmd, args) => {
  if (cmd === 'aantekeningen_status') { gevraagd.push(cmd); return { toegang: false }; }
  if (cmd === 'aantekeningen_telling') { gevraagd.push(cmd); return { toegang: false }; }
  return echt(cmd, args);
};
await Aantekeningen.open(ids.klant);
await wacht(() => q('#toast').classList.contains('open'));
const raam = { toast: toastTekst(), open: !!q('.ant-dlg'), staat: !!Aantekeningen._staat() };
await KlantForm.open(ids.klant);
await wacht(() => q('.kf-tabs [data-k="notities"]'));
q('.kf-tabs [data-k="notities"]').click();
await wacht(() => gevraagd.includes('aantekeningen_telling'));
await wachtTotRustig();
const balk = q('.kf-ant');
window.api = echt;
return { raam, gevraagd, balk: !!balk, verborgen: balk && balk.hidden, tel: balk && balk.querySelector('.kf-ant-tel').textContent };)")});
    ASSERT_EQ(w.size(), 1u);
    const SJson& v = w[0];
    // The window gives its reason in a toast and names the place where the access is arranged,
    // since the user cannot change it here.
    EXPECT_EQ(v["raam"]["toast"],
              "Deze werkplek heeft geen toegang tot de aantekeningen. Dat stel je in op de hoofdcomputer "
              "(Aantekeningen → Beveiliging).") << v;
    EXPECT_FALSE(v["raam"]["open"]);
    // Besides the dialog there is no state either: the window stopped right after the status and
    // kept nothing.
    EXPECT_FALSE(v["raam"]["staat"]);
    // The bar is there but hidden. The two are checked apart, because a bar that is missing would
    // leave nothing to check in the next lines. The step waits until the form has asked for the
    // count, so the bar is judged after the answer and not before it.
    EXPECT_TRUE(v["balk"]) << v;
    EXPECT_TRUE(v["verborgen"]) << v;
    // The text is empty as well, so no old or wrong count stands ready in the hidden bar.
    EXPECT_EQ(v["tel"], "") << v;
}

// The customer form's count follows a note made in the notes window opened from it.
TEST(AantekeningenScherm, KlantkaartTelltDeNieuweAantekening) {
    // A customer without notes, made in the step itself: the count has to go from none to one,
    // which also covers the text without a latest moment.
    VZ_PROGRAMMA_VEREIST("chromium");
    const auto w = vz::toets::stappen_waarden({stap(R"(
await wacht(() => window.vzKlaar);
const lk = await api('klant_lookups', {});
const d = Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: 'Zonder notities BV', _emails: [], _locaties: [], _contacten: [] });
const klant = (await api('klant_save', { klant: d })).klantId;
await KlantForm.open(klant);
await wacht(() => q('.kf-tabs [data-k="notities"]'));
q('.kf-tabs [data-k="notities"]').click();
await wacht(() => q('.kf-ant') && !q('.kf-ant').hidden);
await wachtTotRustig();
const voor = q('.kf-ant-tel').textContent;
q('.kf-ant [data-actie="aantekeningen"]').click();
await geladen();
q('.ant-nieuw').click();
await wacht(() => q('.ant-f-titel'));
typ('.ant-f-titel', 'Eerste gesprek');
q('.ant-f-titel').dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true, bubbles: true }));
await wacht(() => melding() === 'Opgeslagen');
await wacht(() => q('.kf-ant-tel').textContent !== voor);
await wachtTotRustig();
// The editor shows no stray text, and its text takes the whole box (a click anywhere in it
// lands in the text).
const kaal = [...q('.ant-bewerk').childNodes].filter(n => n.nodeType === 3).map(n => n.nodeValue).join('');
const doos = q('.ant-memo rijk-memo').getBoundingClientRect(), veld = q('.ant-memo rijk-memo .rtekst').getBoundingClientRect();
return { voor, na: q('.kf-ant-tel').textContent, kaal, vult: doos.bottom - veld.bottom < 12 && veld.height > 100 };)")});
    ASSERT_EQ(w.size(), 1u);
    // The text nodes directly inside the editor, joined together. Not even a space may stand
    // between its parts; text inside the fields does not count here.
    EXPECT_EQ(w[0]["kaal"], "") << w[0];
    // True when less than 12 pixels remain below the text field and the field is higher than 100
    // pixels. The second part is needed because a small box with a small field would meet the
    // first one too.
    EXPECT_EQ(w[0]["vult"], true) << w[0];
    EXPECT_EQ(w[0]["voor"], "0 aantekeningen") << w[0];
    // The new note gets the moment of the run, so only the part in front of it can be compared.
    // The form took it over by itself while the notes window was still open above it.
    EXPECT_TRUE(w[0]["na"].get<std::string>().starts_with("1 aantekening · laatste ")) << w[0];
}

// A lock that leaves the page as it is (here one the window meets through the vault's notice)
// takes every opened note off the page: behind the lock dialog the window is empty, in the
// page's text, in its fields and in the window's memory, and after the unlock the notes come
// back.
TEST(AantekeningenScherm, VergrendeldVensterToontGeenAantekening) {
    // Compared with `maak` there is one note more, with words that occur nowhere else. The step
    // opens it and also opens and closes the versions dialog, so that the text has been in the
    // list, in the editor and in a dialog's reach before the lock comes.
    VZ_PROGRAMMA_VEREIST("chromium");
    const std::string afdruk = afdrukmap();
    const auto w = vz::toets::stappen_waarden(
        {stap(R"(
await wacht(() => window.vzKlaar);
const ids = await maak();
window.ids = ids;
await api('aantekening_opslaan', { klantId: ids.klant, moment: '2026-03-05 10:00', titel: 'Sleutelkastje', soort: 'Toegang', tekst: 'Deurcode 4711, alarm 9382' });
const gezet = await api('aantekeningen_code', { nieuw: 'een lange zin' });
Aantekeningen.open(ids.klant);
await geladen();
// The door code open in the editor, the versions dialog of another note shown over it.
[...document.querySelectorAll('.ant-lijst li[data-id]')].find(li => li.textContent.includes('Sleutelkastje')).click();
await wacht(() => q('.ant-f-titel') && q('.ant-f-titel').value === 'Sleutelkastje');
await wachtTotRustig();
const voor = document.body.innerText.includes('Sleutelkastje') && q('.ant-f-tekst').value.includes('4711');
q('.ant-versies').click();
await wacht(() => q('.ant-versiedlg'));
await wachtTotRustig();
q('.ant-versiedlg button').click();
await wacht(() => !q('.ant-versiedlg'));
await api('aantekeningen_vergrendel', {});
document.dispatchEvent(new CustomEvent('veldorix', { detail: { soort: 'events', events: [{ soort: 'aantekeningbeveiliging', id: 0 }] } }));
await wacht(() => q('.ant-slot .ant-code'));
await wachtTotRustig();
return { gezet: gezet.versleuteld, voor };)"),
         "@schermafdruk " + afdruk + "/aantekeningen-vergrendeld.png",
         stap(R"(
// No title or text of a note on the page or in the window's state; the customer, whose name
// is no note content, and the kinds of the filter stay.
const geheimen = ['Sleutelkastje', 'Deurcode', '4711', '9382', 'Eerste gesprek', 'Koffie', 'Laatste afspraak', 'Café', 'Weggegooid', 'Een titel die markup is'];
const velden = [...document.querySelectorAll('input, textarea, [contenteditable]')].map(v => (v.value || '') + ' ' + (v.textContent || '')).join(' ');
// (Its clock readings left out: a moment in milliseconds may well hold "4711".)
const { dlg, wrap, keten, actief, klok, ...rest } = Aantekeningen._staat();
const geheugen = JSON.stringify(rest);
const gezien = b => geheimen.filter(g => b.includes(g));
const uit = { tekst: gezien(document.body.innerText), html: gezien(document.documentElement.outerHTML), velden: gezien(velden),
  geheugen: gezien(geheugen), rijen: Aantekeningen._staat().rijen.length, open: Aantekeningen._staat().open, slot: !!q('.ant-slot') };
typ('.ant-slot .ant-code', 'een lange zin');
q('.ant-slot .ant-ontgrendel').click();
await wacht(() => !q('.ant-slot') && titels().includes('Sleutelkastje'));
await wachtTotRustig();
uit.terug = titels().length;
return uit;)")});
    ASSERT_EQ(w.size(), 3u);
    EXPECT_TRUE(w[0]["gezet"]) << w[0];
    // Before the lock the title was in the page and the code in the field. Without this the empty
    // lists below would prove nothing, as they would also come from a window that never showed the
    // note.
    EXPECT_TRUE(w[0]["voor"]) << w[0];
    const SJson& na = w[2];
    EXPECT_TRUE(na["slot"]) << na;
    // Each of the four holds the words that were still found there, so a failure names the word
    // and the place. The HTML is searched besides the visible text, because hidden elements and
    // attributes count too; values typed in a field are in neither and are searched apart.
    for (const char* waar : {"tekst", "html", "velden", "geheugen"}) EXPECT_EQ(na[waar], SJson::array()) << waar << ": " << na;
    // The rows and the open note are really gone from the window's state, not just hidden from
    // view. After the unlock the window has to fetch them again.
    EXPECT_EQ(na["rijen"], 0) << na;
    EXPECT_TRUE(na["open"].is_null()) << na;
    // The three notes of `maak` and the one with the door code.
    EXPECT_EQ(na["terug"], 4) << na;
}

// Locking leaves nothing of the opened notes or of the code in memory: not in the program's
// own and not in the page's processes (every readable mapping of the program and of every
// renderer of its browser, read from outside while the program waits, freed memory included).
// The notes window is opened from the customer form, the code typed in the lock dialog, both
// notes opened in the editor, one changed there and saved by itself, the other exported with
// "Naar Excel", and the versions are on screen when the lock comes. The page then begins
// afresh: the new one shows the customer form and the notes window locked above it, and opens
// with the code. The texts are put together in the page from parts, so that the steps
// themselves never carry them; the customer's name, which stays on the page and in the
// database, shows that both searches find what is there.
TEST(AantekeningenScherm, VergrendeldNietsInHetGeheugen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // A text that is looked for in memory, kept in parts. The test joins it with tekst(), the page
    // with the line that js() makes. `naam` becomes the name of a JavaScript constant and so must
    // be a valid one that occurs once in a step.
    struct Geheim {
        const char* naam;
        std::vector<std::string> delen;
        std::string tekst() const {
            std::string t;
            for (const auto& d : delen) t += d;
            return t;
        }
        // For KLANT this gives: const KLANT = ['Klant','naam','Sigma','55Hx',].join(''); and a
        // newline. The comma after the last part adds no element in JavaScript. The parts stand
        // between single quotes, so they must hold no quote or backslash.
        std::string js() const {
            std::string t = "const " + std::string(naam) + " = [";
            for (const auto& d : delen) t += "'" + d + "',";
            return t + "].join('');\n";
        }
    };
    // The order matters: the checks at the end take TITEL1, TEKST1 and TITEL2 by the indices 0, 1
    // and 2. The texts are odd on purpose in their mix of words and signs, so that a hit cannot
    // come from something else.
    const std::vector<Geheim> geheimen = {
        {"TITEL1", {"Kluis", "titel", "Alfa", "7Q3x"}},
        {"TEKST1", {"Deur", "code", "Zeta", "4711", "Lp"}},
        {"TITEL2", {"Kluis", "titel", "Beta", "9W2y"}},
        {"TEKST2", {"Alarm", "code", "Kappa", "9382", "Rm"}},
        {"CODE", {"Kluis", "code", "Omega", "-84-", "Vzt"}},
    };
    // Apart from the list, because for this one the expectation is the opposite: it must be found.
    const Geheim klant{"KLANT", {"Klant", "naam", "Sigma", "55Hx"}};
    std::string delen = klant.js();
    std::string zoek;
    // From one list come both the declarations for the page and the words to search for, so that
    // the two cannot drift apart. The words are separated by a space, so none of the texts may
    // contain one.
    for (const auto& g : geheimen) {
        delen += g.js();
        zoek += " " + g.tekst();
    }
    // The customer's name gets a plus sign in front in the search, while its count is read below
    // under the name without it.
    zoek += " +" + klant.tekst();
    vz::toets::Schermmap map;
    // The save dialog answers a path of this folder; the opened workbook is not shown.
    const auto werkboek = map.pad / "kluis.xlsx";
    vz::toets::Diensten stil;
    const auto omgeving = opslaan_als(map.pad, werkboek, stil);
    // These steps leave out HULP and take along just this one helper. It asks the page again at
    // every call, which is needed because the list is built anew after each choice.
    const std::string lijst = "const items = () => [...document.querySelectorAll('.ant-lijst li[data-id]')];\n";
    // The order is the heart of this test: first the lock, then both searches, and only after that
    // a step that puts the texts together again in the new page. A step with `delen` between the
    // lock and the searches would itself bring back what is searched for. The lock step therefore
    // carries none of it.
    const auto r = vz::toets::stappen_draaien(
        map.pad,
        {delen + lijst + R"(
await wacht(() => window.vzKlaar);
window.oudePagina = true;
const lk = await api('klant_lookups', {});
const d = Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: KLANT, VolledigeNaam: KLANT, _emails: [], _locaties: [], _contacten: [] });
const klant = (await api('klant_save', { klant: d })).klantId;
await api('aantekeningen_code', { nieuw: CODE });
await api('aantekening_opslaan', { klantId: klant, moment: '2026-03-05 10:00', titel: TITEL1, soort: 'Toegang', tekst: 'Sleutelkastje: ' + TEKST1 });
await api('aantekening_opslaan', { klantId: klant, moment: '2026-03-06 11:00', titel: TITEL2, soort: 'Alarm', tekst: '<b>Alarm</b> ' + TEKST2 });
await api('aantekeningen_vergrendel', {});
// From the customer form, as the user goes: the code typed in the lock dialog.
await KlantForm.open(klant);
await wacht(() => q('.kf-tabs [data-k="notities"]'));
q('.kf-tabs [data-k="notities"]').click();
await wacht(() => q('.kf-ant') && !q('.kf-ant').hidden);
q('.kf-ant [data-actie="aantekeningen"]').click();
await wacht(() => q('.ant-slot .ant-code'));
typ('.ant-slot .ant-code', CODE);
q('.ant-slot .ant-ontgrendel').click();
await wacht(() => !q('.ant-slot') && Aantekeningen._staat() && Aantekeningen._staat().klaar && items().length === 2);
await wachtTotRustig();
const geopend = [];
for (const titel of [TITEL1, TITEL2]) {
  items().find(li => li.textContent.includes(titel)).click();
  await wacht(() => q('.ant-f-titel') && q('.ant-f-titel').value === titel);
  await wachtTotRustig();
  geopend.push(q('.ant-f-tekst').value.includes(titel === TITEL1 ? TEKST1 : TEKST2));
}
// The second one changed in the editor and saved by itself.
typ('.ant-f-titel', TITEL2 + ' bijgewerkt');
await wacht(() => (q('.ant-melding') || {}).textContent === 'Opgeslagen');
await wachtTotRustig();
// The first one alone to Excel: its kind chosen, the list holds only it.
kies('.ant-soortfilter', 'Toegang');
await wacht(() => items().length === 1);
await wachtTotRustig();
q('.ant-excel').click();
await wacht(() => toastTekst().startsWith('Opgeslagen'));
await wachtTotRustig();
kies('.ant-soortfilter', '');
await wacht(() => items().length === 2);
await wachtTotRustig();
// The changed one open again, its versions on screen when the lock comes.
items().find(li => li.textContent.includes(TITEL2)).click();
await wacht(() => q('.ant-f-titel') && q('.ant-f-titel').value === TITEL2 + ' bijgewerkt');
await wachtTotRustig();
q('.ant-versies').click();
await wacht(() => q('.ant-versiedlg'));
await wachtTotRustig();
return { geopend, klant: document.body.innerText.includes(KLANT) };)",
         // The lock: the page that ran this goes.
         std::string(R"(
q('.ant-sluitknop').click();
await wacht(() => false, 30000);)"),
         "@geheugen" + zoek, "@paginageheugen" + zoek,
         delen + lijst + R"(
// The new page: the customer form, and above it the notes window, locked.
await wacht(() => q('.ant-slot .ant-code'), 30000);
await wachtTotRustig();
return { nieuw: !window.oudePagina, kaart: KlantForm.isOpen(), venster: Aantekeningen.isOpen(), open: (await api('aantekeningen_status', {})).open,
  titel: document.title };)",
         "@schermafdruk " + afdrukmap() + "/aantekeningen-vernieuwd.png",
         delen + lijst + R"(
typ('.ant-slot .ant-code', CODE);
q('.ant-slot .ant-ontgrendel').click();
await wacht(() => !q('.ant-slot') && Aantekeningen._staat() && Aantekeningen._staat().klaar && items().length === 2);
await wachtTotRustig();
return items().map(li => li.querySelector('.ant-titel').textContent).sort();)"},
        omgeving);
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    const auto& w = r.waarden;
    ASSERT_EQ(w.size(), 7u) << r.run.uit;
    // Both notes were really open with their own text in the editor; otherwise the searches would
    // have nothing to find in any case.
    EXPECT_EQ(w[0]["geopend"], SJson::array({true, true})) << w[0];
    EXPECT_TRUE(w[0]["klant"]) << w[0];
    EXPECT_EQ(w[1], SJson({{"vernieuwd", true}})) << w[1];
    // w[2] is the search in the program, w[3] the one in the processes of the page. Pointers keep
    // the list from copying the two answers.
    for (const SJson* telling : {&w[2], &w[3]}) {
        // A text that is missing from the answer gives -1 and fails, so a word that was never
        // searched for cannot pass as not found.
        for (const auto& g : geheimen) EXPECT_EQ((*telling).value(g.tekst(), -1), 0) << g.naam << ": " << *telling;
        // Here the absent value is 0, which fails just as well. A search that reaches nothing
        // would report 0 for every text; this line is what tells that apart from a clean result.
        EXPECT_GT((*telling).value(klant.tekst(), 0), 0) << *telling;
    }
    EXPECT_TRUE(w[4]["nieuw"]) << w[4];
    // The form from which the window was opened comes back by itself in the new page, and the lock
    // dialog stands above it.
    EXPECT_TRUE(w[4]["kaart"]) << w[4];
    EXPECT_FALSE(w[4]["venster"]) << w[4];  // built only once it is unlocked
    EXPECT_FALSE(w[4]["open"]) << w[4];
    // Nothing was lost by beginning afresh: both notes are there, the second with the title that
    // was saved by itself. The step sorts the titles, so "Alfa" comes before "Beta" whatever the
    // order in the window.
    EXPECT_EQ(w[6], SJson::array({geheimen[0].tekst(), geheimen[2].tekst() + " bijgewerkt"})) << w[6];
    // The workbook holds the one note that was exported.
    ASSERT_TRUE(std::filesystem::exists(werkboek));
    VZ_VEREIST(vz::test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    const std::string uit = werkboek_lezen(werkboek);
    // Title and text of the first note are in the workbook, so the export itself took place and
    // these texts did pass through the program before the lock.
    EXPECT_NE(uit.find(geheimen[0].tekst()), std::string::npos) << uit;
    EXPECT_NE(uit.find(geheimen[1].tekst()), std::string::npos) << uit;
    // The list was narrowed to the kind "Toegang" when the button was pressed, so the second note,
    // of the kind "Alarm", must not be in the workbook.
    EXPECT_EQ(uit.find(geheimen[2].tekst()), std::string::npos) << uit;
}

// The page begins afresh on a lock only with the user's say about unsaved work elsewhere: the
// notes window opened from a customer form whose change is not saved goes at the lock, and the
// form asks its own question. Kept, the page stays as it is, the change still typed and the
// notes locked; let go, the page begins afresh with the form as it was stored and the notes
// locked above it. The idle lock, with nothing unsaved, begins afresh without a question (with
// unsaved work it leaves the page as it is: KluisBeveiligingSlotEnExcel).
TEST(AantekeningenScherm, VergrendelenVraagtNaarWerkElders) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // openen goes from the customer form to the opened notes and counts on a locked vault: it
    // waits for the lock dialog and would not get further without one. `website` first goes to the
    // tab with the field and then reads what stands there now, typed or stored.
    const std::string H = std::string(HULP) + R"(
const openen = async () => {
  q('.kf-tabs [data-k="notities"]').click();
  await wacht(() => q('.kf-ant') && !q('.kf-ant').hidden);
  q('.kf-ant [data-actie="aantekeningen"]').click();
  await wacht(() => q('.ant-slot .ant-code'));
  typ('.ant-slot .ant-code', 'een lange zin');
  q('.ant-slot .ant-ontgrendel').click();
  await geladen();
};
const website = () => { q('.kf-tabs [data-k="algemeen"]').click(); return q('.kf [data-f="Website"]').value; };
)";
    // The lock time is set to 1 minute in the first step for the sake of the last one. The steps
    // depend on each other: the change typed in the first is kept in the second and let go in the
    // third, and the fourth sees what is left.
    const auto w = vz::toets::stappen_waarden(
        {H + R"(
await wacht(() => window.vzKlaar);
window.oudePagina = true;
const ids = await maak();
await api('aantekeningen_code', { nieuw: 'een lange zin' });
await api('aantekeningen_instellingen', { vergrendelen: 1 });
await api('aantekeningen_vergrendel', {});
await KlantForm.open(ids.klant);
await wacht(() => q('.kf [data-f="Website"]'));
typ('.kf [data-f="Website"]', 'www.anders.invalid');
await openen();
return { titels: titels().length, elders: onopgeslagenWerk(q('.ant-dlg')) };)",
         H + R"(
// Kept: the form's question answered "Verder bewerken".
q('.ant-sluitknop').click();
await wacht(() => q('dialog.bevestig .nee'));
const vraag = q('dialog.bevestig').textContent;
const notities = Aantekeningen.isOpen();
q('dialog.bevestig .nee').click();
await wachtTotRustig();
return { vraag, notities, hier: window.oudePagina === true, kaart: KlantForm.isOpen(), website: website(),
  open: (await api('aantekeningen_status', {})).open };)",
         H + R"(
// Let go: "Weggooien", and the page that ran this goes.
await openen();
q('.ant-sluitknop').click();
await wacht(() => q('dialog.bevestig .ja'));
q('dialog.bevestig .ja').click();
await wacht(() => false, 30000);)",
         H + R"(
await wacht(() => q('.ant-slot .ant-code'), 30000);
await wachtTotRustig();
const uit = { nieuw: !window.oudePagina, kaart: KlantForm.isOpen(), open: (await api('aantekeningen_status', {})).open };
typ('.ant-slot .ant-code', 'een lange zin');
q('.ant-slot .ant-ontgrendel').click();
await geladen();
uit.titels = titels().length;
uit.website = website();
q('.kf-tabs [data-k="notities"]').click();
return uit;)",
         H + R"(
// The idle check finds the vault's minute without use: the window locks itself, and the page
// goes.
Aantekeningen._staat().actief = 0;
Aantekeningen._stilteControleren();
await wacht(() => false, 30000);)"});
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[0]["titels"], 3) << w[0];
    // The notes window is handed over as the part to leave out, so this answer speaks of the form
    // under it, whose website was changed and not saved.
    EXPECT_TRUE(w[0]["elders"]) << w[0];
    EXPECT_NE(w[1]["vraag"].get<std::string>().find("Wijzigingen weggooien?"), std::string::npos) << w[1];
    // Read while the question was still on screen: the notes are already gone before the user
    // answers, so the answer decides about the page only.
    EXPECT_FALSE(w[1]["notities"]) << w[1];
    EXPECT_TRUE(w[1]["hier"]) << w[1];
    EXPECT_TRUE(w[1]["kaart"]) << w[1];
    // The answer "nee" keeps the typed text, while the check after it shows that the vault is
    // locked regardless.
    EXPECT_EQ(w[1]["website"], "www.anders.invalid") << w[1];
    EXPECT_FALSE(w[1]["open"]) << w[1];
    EXPECT_EQ(w[2], SJson({{"vernieuwd", true}}));
    EXPECT_TRUE(w[3]["nieuw"]) << w[3];
    EXPECT_TRUE(w[3]["kaart"]) << w[3];
    EXPECT_FALSE(w[3]["open"]) << w[3];
    EXPECT_EQ(w[3]["titels"], 3) << w[3];
    // `maak` gave the customer no website, so an empty field shows that the form was read again
    // from the store and the typed text is gone.
    EXPECT_EQ(w[3]["website"], "") << w[3];
    // The step sets the last use to 0, long before any minute ago, and calls the idle check
    // itself, so that the test need not wait a minute. The form has no change this time, so the
    // page goes without a question.
    EXPECT_EQ(w[4], SJson({{"vernieuwd", true}}));
}

// In the visible app window the page begins afresh in the same window: one window of the
// program's class the whole run, at the same size and place before and after the lock, still
// without a tab strip or an address bar, and with nothing to go back to.
TEST(AantekeningenScherm, ZichtbaarVensterBlijftBijHetVernieuwen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("Xvfb");
    VZ_PROGRAMMA_VEREIST("xwininfo");
    // A display of its own: the windows counted below are then those of this run, and nothing of
    // the user's screen takes part.
    vz::test::venster::EigenXvfb x;
    ASSERT_FALSE(x.scherm().empty()) << "Xvfb started no display";
    // Put behind the first and the last script, so that both measure in the same way. `balken` is
    // the part of the window's height that the page does not have; a tab strip or address bar
    // would make it grow. history.length is 1 when there is no page to go back to.
    const std::string maat = "\nreturn { b: window.outerWidth, h: window.outerHeight, x: window.screenX, y: window.screenY, "
                             "balken: window.outerHeight - window.innerHeight, terug: history.length };";
    const std::vector<std::string> stappen = {
        stap(R"(
await wacht(() => window.vzKlaar, 30000);
const ids = await maak();
await api('aantekeningen_code', { nieuw: 'een lange zin' });
Aantekeningen.open(ids.klant);
await geladen();)") + maat,
        stap(R"(
q('.ant-sluitknop').click();
await wacht(() => false, 30000);)"),
        stap(R"(
await wacht(() => q('.ant-slot .ant-code'), 30000);
await wachtTotRustig();)") + maat};
    vz::toets::Schermmap map;
    std::ostringstream bestand;
    // The steps go to the program in a file, with a line --- between two of them. The common
    // helpers of STAP_HULP are put before each step here, because this test writes the file
    // itself.
    for (std::size_t i = 0; i < stappen.size(); ++i) bestand << (i ? "\n---\n" : "") << vz::toets::STAP_HULP << stappen[i];
    std::ofstream(map.pad / "stappen.txt") << bestand.str() << "\n";
    // The program's top-level windows of some size, seen from outside the whole run long.
    std::atomic<bool> klaar{false};
    // Filled by the watching thread and read here only after join(), so no lock is needed; `klaar`
    // is the one thing both threads use at the same time and is atomic for that reason.
    std::set<std::string> vensters;
    std::thread kijken([&] {
        // Looks again and again until the run is over, so that a second window that exists for a
        // short time has a good chance of being seen. The limit of 10 seconds on xwininfo keeps a
        // hanging call from holding up the join below.
        while (!klaar) {
            std::istringstream boom(uitvoer("DISPLAY=" + x.scherm() + " timeout 10 xwininfo -root -tree"));
            for (std::string regel; std::getline(boom, regel);) {
                int b = 0, h = 0;
                // A line of the tree looks like: 0x1c00003 "title": ("name" "VELDORIX ZEV")
                // 1440x880+0+0. The size begins after the closing bracket and two spaces, hence
                // the 3 added further on.
                const auto maatbegin = regel.find(")  ");
                // Lines of another class go, then lines without a size, then windows under 100
                // pixels in width or height. The order counts: the position is checked before it
                // is used to point into the line.
                if (regel.find("\"VELDORIX ZEV\")") == std::string::npos || maatbegin == std::string::npos ||
                    std::sscanf(regel.c_str() + maatbegin + 3, "%dx%d", &b, &h) != 2 || b < 100 || h < 100)
                    continue;
                std::istringstream w(regel);
                std::string id;
                w >> id;
                // The id is the first word of the line. The same window is seen in many rounds and
                // stays one entry in the set; a window closed and replaced by a new one would give
                // a second id.
                vensters.insert(id);
            }
        }
    });
    const auto r = vz::toets::schermtest_draaien(map.pad, {"--zichtbaar", "-f", (map.pad / "stappen.txt").string()},
                                                 {"DISPLAY=" + x.scherm()}, {"WAYLAND_DISPLAY"});
    // The thread is stopped and joined before the first ASSERT. An ASSERT leaves the function at
    // once, and destroying a thread that was not joined ends the whole test program.
    klaar = true;
    kijken.join();
    ASSERT_EQ(r.code, 0) << r.fout << "\n" << r.uit;
    std::vector<SJson> w;
    std::istringstream uit(r.uit);
    // One line of output for each step. A line that is no JSON becomes a discarded value and does
    // not throw, so the checks below fail with the output in the message.
    for (std::string regel; std::getline(uit, regel);) w.push_back(SJson::parse(regel, nullptr, false));
    ASSERT_EQ(w.size(), 3u) << r.uit;
    EXPECT_EQ(w[1], SJson({{"vernieuwd", true}}));
    // Width, height and place are compared with those from before the lock, not with fixed
    // numbers, since the window's size is not what this test is about.
    for (const char* k : {"b", "h", "x", "y"}) EXPECT_EQ(w[2][k], w[0][k]) << k << ": " << w[0] << " " << w[2];
    // A thin frame is allowed, a bar is not: fewer than 30 pixels of the height may lie outside
    // the page.
    EXPECT_LT(w[2]["balken"].get<int>(), 30) << w[2];
    EXPECT_EQ(w[2]["terug"], 1) << w[2];
    // The size must be exactly one: two means that the window was replaced, and none means that
    // the watching never saw it, which would make the check worthless.
    EXPECT_EQ(vensters.size(), 1u) << ::testing::PrintToString(vensters);
}
