// The backup section, its notices and the crash-report dialog through the real window, with
// the report service a stand-in on this computer.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "meldpunt.h"
#include "netns.h"
#include "schermstappen.h"

namespace fs = std::filesystem;
using vz::toets::SJson;

namespace {

// Put before a step so that it starts only once the shell is ready. Both the flag and the event
// are needed: the event may have passed already, and waiting for it alone would then never end.
constexpr const char* KLAAR = R"(
await new Promise(r => { if (window.vzKlaar) r(); else document.addEventListener('vz-klaar', r); });
)";

// The program's two places under a test's folder: settings in the roaming part, backups in the
// local part.
fs::path gegevensmap(const fs::path& m) { return m / "roaming/nl.veldorix.zev"; }
fs::path backupmap(const fs::path& m) { return m / "local/VELDORIX/ZEV/Backups"; }

// Runs the program once on the given folder and carries out the steps in order in its page; a
// second call on the same folder is therefore a next start with the data of the first. Steps that
// begin with "@" are passed on untouched, as they are not plain script. The extra texts are
// environment settings in the form NAME=value.
vz::toets::Stappenrun draai(const fs::path& m, std::vector<std::string> stappen, std::vector<std::string> extra = {}) {
    for (auto& s : stappen)
        if (s.rfind("@", 0) != 0) s = KLAAR + s;
    return vz::toets::stappen_draaien(m, stappen, extra);
}

// Broken JSON gives a discarded value instead of an exception, so callers check is_object() before
// they use the result.
SJson json_lezen(const fs::path& p) { return SJson::parse(vz::toets::bestand_lezen(p), nullptr, false); }

}  // namespace

TEST(BackupScherm, LijstKeuzesEnBewerkingen) {
    vz::test::Meldpunt dienst;
    vz::toets::Schermmap m;
    // First start: the database exists and makes its backup at closing.
    auto r = draai(m.pad, {"return await invoke('backup_instellingen', {gemeld: false, taal: 'nl'})"},
                   {"VELDORIX_API=" + dienst.adres()});
    // The backup made at closing exists only after the run has ended, so the folder is read after
    // this check.
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    fs::path een;
    // Any backup will do as the source of the copies, so the loop simply keeps the last one it
    // meets.
    for (const auto& e : fs::directory_iterator(backupmap(m.pad))) een = e.path();
    ASSERT_FALSE(een.empty());
    // The time part 1000 + i differs for each copy, so no name occurs twice although the days
    // repeat after 28. With the backup of the first start and the one from before a restore this
    // makes 1 + 59 + 1 = 61.
    for (int i = 0; i < 59; ++i) {
        char naam[80];
        std::snprintf(naam, sizeof naam, "veldorix.backup-2026-01-%02d-%04d-V2027.1.6.sqlite", 1 + i % 28, 1000 + i);
        fs::copy_file(een, backupmap(m.pad) / naam);
    }
    fs::copy_file(een, backupmap(m.pad) / "veldorix.voor-terugzetten-2026-12-01-0900-V2027.1.6.sqlite");

    // The steps share one page: the second edits the section that the first one opened. The first
    // answers each restore question with no, so nothing is restored while the rows are tried. The
    // second compares an edit of blanks only with a real one, then leaves the section and returns.
    // The third asks for an empty number of backups and waits for the refusal.
    r = draai(m.pad, {R"(
        await invoke('backup_opslaan', {aan: true, map: '', aantal: 25, tussendoor: 12, taal: 'nl'});
        Instellingen.open('backup');
        await wacht(() => q('#bkLijst'));
        const rijen = [...document.querySelectorAll('#bkLijst tbody tr[data-i]')];
        const eerste = () => q('#bkLijst tbody tr[data-i]').cells[0].textContent;
        // The list sorts on a header and opens the restore question on Enter and on a double click.
        const [op, af] = kolomSorteren('#bkLijst', 'Backup', eerste);
        const vraag = async doe => {
          doe();
          await wacht(() => q('.bevestig-wrap'));
          const t = tekst('.bevestig-wrap .bevestig-tekst');
          q('.bevestig-wrap .nee').click();
          await wacht(() => !q('.bevestig-wrap'));
          return t;
        };
        q('#bkLijst tbody tr[data-i="2"]').click();
        const gekozenRij = q('#bkLijst tbody tr.focus').cells[0].textContent;
        const enter = await vraag(() => q('#bkLijst .grid-scroll').dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true, cancelable: true})));
        const dubbel = await vraag(() => q('#bkLijst tbody tr[data-i="3"]').dispatchEvent(new MouseEvent('dblclick', {bubbles: true})));
        const knop = await vraag(() => q('#bkLijst tbody tr[data-i="4"] button').click());
        const naam = i => q('#bkLijst tbody tr[data-i="' + i + '"]').cells[0].textContent.split(' · ')[0];
        return {kop: tekst('#bkLijstKop'), rijen: rijen.length,
                keuzes: [...q('#bkTussendoor').options].map(o => o.textContent), gekozen: q('#bkTussendoor').value,
                terug: rijen.map(r => r.cells[0].textContent).filter(s => s.includes('voor-terugzetten')),
                mb: [Backup.mb(500), Backup.mb(1572864), Backup.mb(null)],
                op, af, gekozenRij, namen: [naam(2), naam(3), naam(4)], vragen: [enter, dubbel, knop]};)",
                      R"(
        const oud = q('#bkMap').value;
        typ('#bkMap', '  ' + oud + '  ');
        const blanco = [Backup.gewijzigd(), q('#bkNu').disabled, q('#bkEerst').hidden];
        typ('#bkMap', '<img src=x onerror="window.geraakt=1">');
        const anders = [Backup.gewijzigd(), q('#bkNu').disabled, q('#bkEerst').hidden,
                        q('#instLijst [data-sectie="backup"]').classList.contains('gewijzigd')];
        Instellingen.open('algemeen');
        Instellingen.open('backup');
        await wachtTotRustig();
        return {blanco, anders, terug: q('#bkMap').value, geraakt: !!window.geraakt};)",
                      R"(
        q('#bkWeg').click();
        typ('#bkAantal', '');
        q('#bkOpslaan').click();
        await wacht(() => toastTekst().includes('Bewaar'));
        return toastTekst();)",
                      R"(
        Instellingen.open('algemeen');
        kies('#bkTussendoor', '0');
        return null;)"},
                 {"VELDORIX_API=" + dienst.adres()});
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    // A step that returns null still counts as answered, so four steps give four values.
    ASSERT_EQ(r.waarden.size(), 4u);
    const auto& a = r.waarden[0];
    // The heading counts every backup in the folder, while the table stops at 50 rows.
    EXPECT_EQ(a["kop"], "Backups in de map (61)");
    EXPECT_EQ(a["rijen"], 50);
    EXPECT_EQ(a["keuzes"], (SJson{"Niet", "Elk uur", "Elke 2 uur", "Elke 4 uur", "Elke 8 uur", "Elke 12 uur", "Eén keer per dag"}));
    EXPECT_EQ(a["gekozen"], "12");
    // Exactly one row may carry the label for a backup from before a restore; the ordinary names
    // must not get it.
    ASSERT_EQ(a["terug"].size(), 1u);
    EXPECT_NE(a["terug"][0].get<std::string>().find("· vóór terugzetten"), std::string::npos);
    // Sizes never show as zero: 500 bytes become 1 kB. 1572864 is 1.5 times 1048576 and gets a
    // Dutch comma; an unknown size gives an empty text.
    EXPECT_EQ(a["mb"], (SJson{"1 kB", "1,5 MB", ""}));
    // The first row after sorting up and after sorting down. "veldorix.backup-" comes before
    // "veldorix.voor-", so the copy from before a restore must head the list sorted down.
    EXPECT_LT(a["op"].get<std::string>(), a["af"].get<std::string>());
    EXPECT_EQ(a["op"].get<std::string>().rfind("veldorix.backup-", 0), 0u) << a["op"];
    EXPECT_EQ(a["af"].get<std::string>().rfind("veldorix.voor-terugzetten-", 0), 0u) << a["af"];
    // The chosen row's full cell equals the name cut at the dot, so it is an ordinary backup
    // without a label behind its name.
    EXPECT_EQ(a["gekozenRij"], a["namen"][0]);
    // Enter, the double click and the button were tried on rows 2, 3 and 4. Each question must
    // name the backup of its own row; a handler that took the wrong row would restore another
    // database than the one asked for.
    for (int i = 0; i < 3; ++i) {
        const std::string vraag = a["vragen"][i], naam = a["namen"][i];
        EXPECT_EQ(vraag.rfind("De database wordt vervangen door de backup " + naam + " (", 0), 0u) << vraag;
    }
    const auto& b = r.waarden[1];
    EXPECT_EQ(b["blanco"], (SJson{false, false, true})) << "blanks around the folder are no change";
    // A real change blocks the button for a backup now, shows the hint to save first and marks the
    // section in the list. The saved folder is the one a backup would use, so the edit has to be
    // settled before.
    EXPECT_EQ(b["anders"], (SJson{true, true, false, true}));
    EXPECT_EQ(b["terug"], "<img src=x onerror=\"window.geraakt=1\">") << "edits survive leaving the section";
    // The typed text would set this flag if it were ever placed in the page as markup; false means
    // that it was shown as text. The other tests use the same trick.
    EXPECT_EQ(b["geraakt"], false);
    EXPECT_EQ(r.waarden[2], "Bewaar 1 tot 999 backups.");
}

TEST(BackupScherm, StartmeldingenTonenAlleenHetTerugzettenEnMarkerenBeide) {
    vz::test::Meldpunt dienst;
    vz::toets::Schermmap m;
    auto r = draai(m.pad, {"return 1"}, {"VELDORIX_API=" + dienst.adres()});
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    const fs::path bestand = gegevensmap(m.pad) / "backup.json";
    SJson j = json_lezen(bestand);
    // The first start must have written the settings, because the lines below change only parts of
    // them.
    ASSERT_TRUE(j.is_object());
    j["aan"] = false;  // no backup at closing, which would replace the failed one
    // Both records get a failure that has not been reported yet, so the next start has two notices
    // to choose from.
    j["laatste"] = {{"tijd", "2026-12-17 10:00:00"}, {"bestand", ""}, {"fout", "schijf vol <b>x</b>"},
                    {"opgeruimd", 0}, {"gemeld", false}};
    j["terugzet"] = {{"tijd", "2026-12-17 09:00:00"}, {"bron", "/x/veldorix.backup-2026-12-01-0900-V2027.1.6.sqlite"},
                     {"veiligheid", ""}, {"fout", "<img src=x onerror=\"window.geraakt=1\"> kapot"}, {"gemeld", false}};
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the program starts again.
    std::ofstream(bestand) << j.dump(2);

    // The first step accepts the notice, which leads to the settings, and then looks for a second
    // one. The second step imitates the event of a failed backup between times, which must still
    // open its own dialog although the notices of the start are done.
    r = draai(m.pad, {R"(
        await wacht(() => q('.bevestig-wrap'));
        const eerste = {titel: tekst('.bevestig-wrap .dlg-h'), tekst: tekst('.bevestig-tekst'), ja: tekst('.bevestig-wrap .ja')};
        q('.bevestig-wrap .ja').click();
        await wachtTotRustig();
        return {eerste, daarna: !!q('.bevestig-wrap'), sectie: Instellingen.sectie(), geraakt: !!window.geraakt};)",
                      R"(
        document.dispatchEvent(new CustomEvent('backup', {detail: {melden: true, fout: 'tussendoor mislukt'}}));
        await wacht(() => q('.bevestig-wrap'));
        const titel = tekst('.bevestig-wrap .dlg-h');
        q('.bevestig-wrap .nee').click();
        await wachtTotRustig();
        return [titel, document.querySelectorAll('.bevestig-wrap').length];)"},
                 {"VELDORIX_API=" + dienst.adres()});
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    ASSERT_EQ(r.waarden.size(), 2u);
    EXPECT_EQ(r.waarden[0]["eerste"]["titel"], "Terugzetten mislukt");
    // The error text appears literally, tag and all, followed by the assurance that the database
    // is unchanged.
    EXPECT_EQ(r.waarden[0]["eerste"]["tekst"],
              "<img src=x onerror=\"window.geraakt=1\"> kapot De database is niet veranderd.");
    EXPECT_EQ(r.waarden[0]["eerste"]["ja"], "Naar de instellingen");
    EXPECT_EQ(r.waarden[0]["daarna"], false) << "the failed backup is not shown after going to the settings";
    EXPECT_EQ(r.waarden[0]["sectie"], "backup");
    EXPECT_EQ(r.waarden[0]["geraakt"], false);
    EXPECT_EQ(r.waarden[1], (SJson{"Een backup tussendoor is mislukt", 0}));
    // Read again, because the program itself sets the marks. The backup's failure counts as
    // reported too although it was never shown, or else it would come up at the next start.
    j = json_lezen(bestand);
    EXPECT_EQ(j["laatste"]["gemeld"], true);
    EXPECT_EQ(j["terugzet"]["gemeld"], true);
}

TEST(BackupScherm, WerkplekToontAlleenDeWerkpleztekstEnSupport) {
    // A workstation without a working link opens the Connection dialog, which searches the
    // network for main computers: only in a network of the test's own.
    VZ_EIGEN_NETWERK();
    vz::test::Meldpunt dienst;
    vz::toets::Schermmap m;
    // The link must be there before the very first start, so the test makes the folder that the
    // program would otherwise create itself.
    fs::create_directories(gegevensmap(m.pad));
    // The address points to port 1 of this computer, where no main computer answers, so the
    // workstation starts without its link. The name holds markup to see how the section shows it.
    std::ofstream(gegevensmap(m.pad) / "verbinding.json")
        << R"({"modus":"werkplek","hoofd":{"naam":"<img src=x onerror=\"window.geraakt=1\">Kantoor","adres":"127.0.0.1:1","fp":"","token":""}})";
    auto r = draai(m.pad, {R"(
        await wachtTotRustig();
        const melding = !!q('.bevestig-wrap');
        Instellingen.open('backup');
        await wacht(() => q('#bkWerkplek'));
        return {melding, tekst: tekst('#bkWerkplek'), support: !!q('#bkSupport'), lijst: !!q('#bkLijst'),
                map: !!q('#bkMap'), geraakt: !!window.geraakt};)"},
                   {"VELDORIX_API=" + dienst.adres()});
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    ASSERT_EQ(r.waarden.size(), 1u);
    const auto& w = r.waarden[0];
    // A workstation gets no notice about backups at the start, since it has none of its own.
    EXPECT_EQ(w["melding"], false);
    EXPECT_EQ(w["tekst"],
              "Dit is een werkplek: de database en de backups staan op de hoofdcomputer "
              "(<img src=x onerror=\"window.geraakt=1\">Kantoor). Stel de backup daar in.");
    // Asking for support stays possible on a workstation; the list and the folder field are not
    // merely hidden but absent from the page.
    EXPECT_EQ(w["support"], true);
    EXPECT_EQ(w["lijst"], false);
    EXPECT_EQ(w["map"], false);
    EXPECT_EQ(w["geraakt"], false);
}

TEST(BackupScherm, SupportdialoogVraagtToestemming) {
    vz::test::Meldpunt dienst;
    // The mail service refuses the support copy, so the send fails.
    dienst.antwoorden([](const vz::test::Ontvangen& o) {
        // Only the request that sends mail is refused; everything else gets 201, so the failure
        // comes at the sending and not earlier.
        return o.inhoud.find("\"send_mail\"") != std::string::npos ? vz::test::Meldpunt::Antwoord{500, ""}
                                                                     : vz::test::Meldpunt::Antwoord{201, ""};
    });
    vz::toets::Schermmap m;
    // The dialog is opened three times in one page: closed with Escape, then sent in vain, then
    // opened with a new crash text. What was typed before the failed send must win over that new
    // text.
    auto r = draai(m.pad, {R"(
        Backup.naarSupport('Na crashrapport 7:\n');
        await wacht(() => q('#bkSupportDlg'));
        const uit = [q('#bkProbleem').value, q('#bkVersturen').disabled, document.activeElement.id];
        kies('#bkToestemming', true); q('#bkToestemming').checked = true; kies('#bkToestemming', true);
        uit.push(q('#bkVersturen').disabled);
        q('#bkToestemming').checked = false; kies('#bkToestemming', false);
        uit.push(q('#bkVersturen').disabled);
        document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));
        uit.push(!!q('#bkSupportDlg'));
        // A failed send keeps what was typed, and a later crash report does not overwrite it.
        Backup.naarSupport();
        await wacht(() => q('#bkSupportDlg'));
        q('#bkProbleem').value = 'Factuur <b>kwijt</b>';
        q('#bkAntwoord').value = '  ik@voorbeeld.nl ';
        q('#bkToestemming').checked = true; kies('#bkToestemming', true);
        q('#bkVersturen').click();
        await wacht(() => !q('#bkSupportDlg') && !toastTekst().includes('versturen…'));
        Backup.naarSupport('Na crashrapport 8:\n');
        await wacht(() => q('#bkSupportDlg'));
        uit.push(q('#bkProbleem').value, q('#bkAntwoord').value);
        return uit;)"},
                   {"VELDORIX_API=" + dienst.adres()});
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    ASSERT_EQ(r.waarden.size(), 1u);
    // In order: the text handed over, the send button blocked, the focus in the text field, the
    // button free with consent and blocked again without it, the dialog gone after Escape. The
    // last two are the kept text and the reply address, which comes back without its blanks.
    EXPECT_EQ(r.waarden[0], (SJson{"Na crashrapport 7:\n", true, "bkProbleem", false, true, false, "Factuur <b>kwijt</b>", "ik@voorbeeld.nl"}));
}

TEST(CrashScherm, PaginafoutenWordenEenKeerEnHoogstensTienKeerGemeld) {
    vz::test::Meldpunt dienst;
    vz::toets::Schermmap m;
    const std::vector<std::string> omgeving{"VELDORIX_API=" + dienst.adres()};
    // Three rounds of errors: one rejection with the text of a panic, one error thrown five times,
    // and ten with names of their own. The errors are thrown from timers so that they reach the
    // page's general error handler instead of ending the step.
    auto r = draai(m.pad, {R"(
        const wachtend = () => invoke('crashrapport', {actie: 'wachtend', args: null, taal: 'nl'});
        Promise.reject(new Error('thread main panicked at x'));
        await wachtTotRustig();
        const na_paniek = (await wachtend()).length;
        for (let i = 0; i < 5; i++) setTimeout(() => { throw new Error('<img src=x onerror="window.geraakt=1"> lus'); }, 0);
        await wachtTotRustig();
        const na_lus = (await wachtend()).length;
        for (let i = 0; i < 10; i++) setTimeout(() => { const e = new Error('fout ' + i); e.name = 'Fout' + i; throw e; }, 0);
        await wachtTotRustig();
        const namen = [...document.scripts].map(s => s.src.split('/').pop()).filter(n => n);
        return {na_paniek, na_lus, eerste: namen.slice(0, 2), keer: namen.filter(n => n === 'crash.js').length};)",
                           R"(
        await wacht(() => q('#crashDlg'));
        return {tekst: tekst('#crashDlg .crash-tekst').includes('<img src=x onerror="window.geraakt=1"> lus'),
                kop: tekst('#crashDlg h2'), focus: document.activeElement.textContent,
                support: !!q('#crashDlg .support'), geraakt: !!window.geraakt};)"},
                   omgeving);
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    ASSERT_EQ(r.waarden.size(), 2u);
    EXPECT_EQ(r.waarden[0]["na_paniek"], 0) << "a rejection after a panic is not reported";
    EXPECT_EQ(r.waarden[0]["na_lus"], 1) << "one error in a loop is one report";
    // The catcher has to be the first script, because it can only see errors of scripts that load
    // after it.
    EXPECT_EQ(r.waarden[0]["eerste"], (SJson{"crash.js", "app.js"})) << "errors while the shell loads are caught";
    // Loaded twice, it would handle each error twice.
    EXPECT_EQ(r.waarden[0]["keer"], 1);
    // Every "melden" call counts in the register of seen errors, also beyond the reports the
    // back end makes per run.
    SJson gezien = json_lezen(gegevensmap(m.pad) / "crashrapporten/gezien.json");
    ASSERT_TRUE(gezien.is_object());
    int aanroepen = 0;
    // The loop error counts once and the ten named ones would make eleven, but the page stops
    // after ten calls. Without the check on equal errors the five throws alone would add four
    // more.
    for (const auto& [sleutel, w] : gezien.items()) aanroepen += w["aantal"].get<int>();
    EXPECT_EQ(aanroepen, 10) << "eleven different errors, ten calls";
    EXPECT_EQ(r.waarden[1]["tekst"], true);
    EXPECT_EQ(r.waarden[1]["kop"], "Rapport versturen?");
    // The focus is on sending, so that Enter confirms what the heading asks.
    EXPECT_EQ(r.waarden[1]["focus"], "Versturen");
    EXPECT_EQ(r.waarden[1]["support"], true);
    EXPECT_EQ(r.waarden[1]["geraakt"], false);
    // The service may well receive other requests during the run; what matters is that none of
    // them carries the report's field.
    for (const auto& o : dienst.ontvangen()) EXPECT_FALSE(o.heeft_veld) << "no report leaves without consent";
}

TEST(CrashScherm, WachtendeRapportenOpVolgordeToetsenEnLaterVersturen) {
    vz::toets::Schermmap m;
    // The report service refuses connections.
    const std::vector<std::string> omgeving{"VELDORIX_API=http://127.0.0.1:1/veldorix-api/index.php"};
    // The reports are made by direct calls with different messages, so that the next start has
    // three to offer and the order can be recognised by the message.
    auto r = draai(m.pad, {R"(
        for (const b of ['eerste', 'tweede', 'derde'])
            await invoke('crashrapport', {actie: 'melden', args: {soort: 'Test', bericht: b, plek: '', stack: ''}, taal: 'nl'});
        return (await invoke('crashrapport', {actie: 'wachtend', args: null, taal: 'nl'})).map(r => r.id);)"},
                   omgeving);
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    ASSERT_EQ(r.waarden.size(), 1u);
    const SJson ids = r.waarden[0];
    ASSERT_EQ(ids.size(), 3u);

    // Each report gets another decision: Escape for the first, sending for the second, which fails
    // for want of a connection, and refusing for the third. The wait after Escape compares the
    // message, because the next dialog may already stand in place of the first and then the
    // element never seems to go away.
    r = draai(m.pad, {R"(
        const dlg = async () => { await wacht(() => q('#crashDlg')); return q('#crashDlg .crash-tekst').textContent; };
        const bericht = s => s.match(/message:\n(.*)/)[1];
        const gezien = [];
        // the first report once more by the event while it is shown or queued
        const lijst = await invoke('crashrapport', {actie: 'wachtend', args: null, taal: 'nl'});
        gezien.push(bericht(await dlg()));
        const kopieer = q('#crashDlg .kopieer');
        kopieer.focus();
        document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));
        await wachtTotRustig();
        const open_na_enter = !!q('#crashDlg');
        document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));
        await wacht(() => !q('#crashDlg') || bericht(q('#crashDlg .crash-tekst').textContent) !== gezien[0]);
        gezien.push(bericht(await dlg()));
        q('#crashDlg .stuur').click();
        await wacht(() => toastTekst().includes('later'));
        const toast = toastTekst();
        gezien.push(bericht(await dlg()));
        q('#crashDlg .weiger').click();
        await wachtTotRustig();
        return {gezien, volgorde: lijst.map(r => bericht(r.tekst)), open_na_enter, toast, nog: !!q('#crashDlg'), lijst: lijst.length};)",
                      R"(
        return (await invoke('crashrapport', {actie: 'wachtend', args: null, taal: 'nl'})).length;)"},
              omgeving);
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    ASSERT_EQ(r.waarden.size(), 2u);
    const auto& w = r.waarden[0];
    // Both lists come from the same run: the messages as the dialogs showed them, and the order in
    // which the back end returned the waiting reports.
    EXPECT_EQ(w["gezien"], w["volgorde"]) << "the dialogs follow the list";
    EXPECT_EQ(w["lijst"], 3);
    EXPECT_EQ(w["open_na_enter"], true) << "Enter on the copy button copies and keeps the dialog";
    EXPECT_EQ(w["toast"], "Geen verbinding met VELDORIX: het rapport wordt later verstuurd.");
    EXPECT_EQ(w["nog"], false);
    // This includes the report whose sending failed: it waits to be sent later, but the question
    // about it has been answered.
    EXPECT_EQ(r.waarden[1], 0) << "nothing is offered again once decided";

    // A third start offers nothing either.
    r = draai(m.pad, {"await wachtTotRustig(); return !!q('#crashDlg');"}, omgeving);
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    // at() throws when the step gave no answer, which fails the test instead of reading past the
    // end.
    EXPECT_EQ(r.waarden.at(0), false);
}

TEST(CrashScherm, GeenSupportknopVoorWieGeenBeheerderIs) {
    vz::test::Meldpunt dienst;
    vz::toets::Schermmap m;
    // Anna is made first and Bert gets a role with rights on one part only. The error is thrown
    // only after the page knows that Bert is no administrator; earlier, the dialog could still be
    // built with the rights from before he signed in.
    auto r = draai(m.pad, {R"(
        const c = (cmd, args = {}) => api(cmd, args);
        await c('gebruiker_opslaan', {gebruiker: {naam: 'Anna', loginNaam: 'anna', rolId: 1, wachtwoord: 'geheim1'}});
        const rol = await c('rol_opslaan', {rol: {naam: 'Kijken', rechten: {onderdelen: {bank: 1}}}});
        await c('gebruiker_opslaan', {gebruiker: {naam: 'Bert', loginNaam: 'bert', rolId: rol.id, wachtwoord: 'geheim2'}});
        await c('afmelden');
        await c('aanmelden', {loginNaam: 'bert', wachtwoord: 'geheim2'});
        Gebruikers.start(await c('aanmelding')).catch(() => {});
        await wacht(() => !Gebruikers.beheerder());
        setTimeout(() => { throw new Error('na aanmelden'); }, 0);
        await wacht(() => q('#crashDlg'));
        return [Gebruikers.beheerder(), !!q('#crashDlg .support'), !!q('#crashDlg .kopieer')];)"},
                   {"VELDORIX_API=" + dienst.adres()});
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    // Without the support button the report can still be copied, so this user can pass it on to
    // somebody else.
    EXPECT_EQ(r.waarden.at(0), (SJson{false, false, true}));
}

TEST(BackupScherm, TerugzettenStartOpnieuwOpDeBackup) {
    vz::test::Meldpunt dienst;
    vz::toets::Schermmap m;
    const std::vector<std::string> omgeving{"VELDORIX_API=" + dienst.adres()};
    // The backup holds no users; a user is added after it; the restore ends this run.
    auto r = draai(m.pad, {R"(
        await invoke('backup_nu', {taal: 'nl'});
        await api('gebruiker_opslaan', {gebruiker: {naam: 'Anna', loginNaam: 'anna', rolId: 1, wachtwoord: 'geheim1'}});
        Instellingen.open('backup');
        await wacht(() => q('#bkLijst tbody tr[data-i]'));
        const rij = q('#bkLijst tbody tr[data-i]');
        rij.querySelector('button').click();
        await wacht(() => q('.bevestig-wrap'));
        const uit = {naam: rij.cells[0].textContent, titel: tekst('.bevestig-wrap .dlg-h'), ja: tekst('.bevestig-wrap .ja'),
                     gevaar: q('.bevestig-wrap .ja').classList.contains('gevaar')};
        localStorage.setItem('taal', 'en');
        return uit;)",
                           // The restore restarts the program: this step never answers.
                           "q('.bevestig-wrap .ja').click(); await new Promise(() => {});"},
                   omgeving);
    // The exit code is not checked, since this run ends by the restart. One value means that the
    // question was reached; a second would mean that the program went on running after the
    // restore.
    ASSERT_GE(r.waarden.size(), 1u) << r.run.fout;
    EXPECT_EQ(r.waarden.size(), 1u) << "the program restarts";
    const std::string naam = r.waarden[0]["naam"];
    EXPECT_NE(naam.find("veldorix.backup-"), std::string::npos);
    EXPECT_EQ(r.waarden[0]["titel"], "Backup terugzetten");
    EXPECT_EQ(r.waarden[0]["ja"], "Terugzetten en opnieuw starten");
    EXPECT_EQ(r.waarden[0]["gevaar"], true);

    // Signing in is needed only when there are users, so false shows that the database is the one
    // from before Anna. The language chosen just before the restore still applies, which gives the
    // point in "1.5 MB": the restore leaves the window's own storage alone.
    r = draai(m.pad, {"const a = await api('aanmelding', {}); return [a.nodig, Backup.mb(1572864), Backup.mb(500)];"}, omgeving);
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    EXPECT_EQ(r.waarden.at(0), (SJson{false, "1.5 MB", "1 kB"})) << "the user added after the backup is gone";
    SJson j = json_lezen(gegevensmap(m.pad) / "backup.json");
    ASSERT_TRUE(j["terugzet"].is_object());
    // An empty error means success. The record also names the file it came from, which must be the
    // one in the chosen row.
    EXPECT_EQ(j["terugzet"]["fout"], "");
    EXPECT_NE(j["terugzet"]["bron"].get<std::string>().find(naam), std::string::npos);
}

// Everything under a folder of the program: folders 0700 and files 0600, whatever the umask
// made them. The window's browser keeps its own files inside its profile folder.
namespace {
// Gives one text per entry that is too open, with its path and its mode in octal, so an empty list
// means that all is well and a failing test shows at once what to look at.
std::vector<std::string> niet_prive(const fs::path& wortel) {
    std::vector<std::string> uit;
    auto toets = [&](const fs::path& p) {
        struct stat st {};
        // lstat looks at a link itself and not at its target, which may lie outside the program's
        // folders. Links are skipped, and so is an entry that has vanished in the meantime.
        if (::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
        // The mask keeps the special bits as well, so a folder with mode 2700 does not pass for
        // 0700.
        const unsigned modus = st.st_mode & 07777;
        // Folders must match exactly; for files only the bits of group and others count, so 0600
        // passes and 0640 does not.
        if ((S_ISDIR(st.st_mode) && modus != 0700) || (S_ISREG(st.st_mode) && (modus & 077) != 0)) {
            char m[8];
            std::snprintf(m, sizeof m, "%04o", modus);
            // The path is taken from the parent of the root, so that the root's own name is part
            // of the message.
            uit.push_back(p.lexically_relative(wortel.parent_path()).string() + " " + m);
        }
    };
    // The iterator gives only what lies below the root, so the root is checked separately.
    toets(wortel);
    std::error_code ec;
    // Stepping with an error code keeps an unreadable folder or a vanished file from throwing an
    // exception out of the test.
    for (auto it = fs::recursive_directory_iterator(wortel, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        toets(it->path());
        // The profile folder itself is checked, but its contents are passed over. This must happen
        // before the next step, which is where the iterator would go into it.
        if (it->path().filename() == "EBWebView") it.disable_recursion_pending();
    }
    return uit;
}
}  // namespace

TEST(BackupScherm, NuMakenMeldtHetEnAllesIsVanDeGebruikerAlleen) {
    vz::test::Meldpunt dienst;
    vz::toets::Schermmap m;
    // With this mask a folder made without further care gets mode 0755 and a file 0644, so the
    // check below fails unless the program sets the modes itself.
    const mode_t oud = ::umask(022);  // the usual umask of a desktop session, inherited by the program
    // The button is waited for until it is enabled, and the backup may take up to 30 seconds. The
    // list must fill by itself after the toast, without opening the section again.
    auto r = draai(m.pad, {R"(
        Instellingen.open('backup');
        await wacht(() => q('#bkNu') && !q('#bkNu').disabled);
        q('#bkNu').click();
        await wacht(() => toastTekst().includes('Backup gemaakt'), 30000);
        await wacht(() => q('#bkLijst') && document.querySelectorAll('#bkLijst tbody tr[data-i]').length >= 1);
        return {toast: toastTekst(), rijen: document.querySelectorAll('#bkLijst tbody tr[data-i]').length};)"},
                   {"VELDORIX_API=" + dienst.adres()});
    ::umask(oud);
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    ASSERT_EQ(r.waarden.size(), 1u);
    EXPECT_EQ(r.waarden[0]["toast"], "Backup gemaakt");
    EXPECT_GE(r.waarden[0]["rijen"], 1);
    // Counted after the run has ended, so that the backup made at closing is among them. Each
    // comparison adds one or nothing.
    std::size_t backups = 0;
    for (const auto& e : fs::directory_iterator(backupmap(m.pad))) backups += e.path().filename().string().find(".backup-") != std::string::npos;
    EXPECT_GE(backups, 2u) << "one on request, one at closing";
    // Every folder the program made under the two roots (the roots are the desktop's).
    std::vector<fs::path> eigen;
    // The folders are taken from the disk and not from a fixed list, so a folder the program
    // starts using later is checked as well.
    for (const char* wortel : {"local", "roaming"})
        for (const auto& e : fs::directory_iterator(m.pad / wortel)) eigen.push_back(e.path());
    // These three must be among them; otherwise the check below could pass simply because there
    // was nothing to look at.
    for (const fs::path& p : {m.pad / "local/VELDORIX", m.pad / "local/nl.veldorix.zev", gegevensmap(m.pad)})
        EXPECT_NE(std::find(eigen.begin(), eigen.end(), p), eigen.end()) << p;
    // Comparing with an empty list, instead of asking whether it is empty, prints the offending
    // paths when it fails.
    for (const fs::path& p : eigen) EXPECT_EQ(niet_prive(p), std::vector<std::string>{}) << p;
}
