// The takeover dialog through the real window: the found sources of a made-up computer, a
// real takeover of a legacy fixture with its progress and report, the switch to the new data
// and the refusals on the way. A stand-in `zenity` answers the file choice.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "bronnen.h"
#include "db/db.h"
#include "netns.h"
#include "schermcomputer.h"

using namespace vz;
using vz::toets::Computer;
using vz::toets::wacht;
namespace fs = std::filesystem;

namespace {

// A file of `n` bytes whose modification time is `tijd` seconds after 1970.
void bestand(const fs::path& p, std::uintmax_t n, std::int64_t tijd) {
    // Only size and time matter to these tests, so the file is created empty and then stretched.
    std::ofstream(p, std::ios::binary).close();
    fs::resize_file(p, n);
    // Comes last, since changing the size sets a new modification time. The single quotes keep the
    // blanks and brackets of the backup names together, so a path must not contain a single quote
    // itself.
    const std::string touch = "touch -d @" + std::to_string(tijd) + " '" + p.string() + "'";
    ASSERT_EQ(std::system(touch.c_str()), 0);
}

// Opening lines for a step. The flag is looked at before the event is awaited, because an event
// that has already passed would never come again. It also declares `knop`, which the code appended
// to it uses.
const std::string WACHT_OP_START =
    "await new Promise(r => window.vzKlaar ? r() : document.addEventListener('vz-klaar', r));"
    "const knop = document.getElementById('btnImport');"
    "await wachtOp(() => !knop.hidden);";

TEST(ImportScherm, KiezenOvernemenEnOverschakelen) {
    // A made-up computer with folders of its own; everything the window finds is put there before
    // the first run.
    Computer c;
    fs::create_directories(c.pad / "pd/VELDORIX");
    // The old program's own database, which becomes the first row of the list and the source that
    // is really taken over below.
    overnamebron::oude_bron(c / "pd/VELDORIX/veldorix.sqlite");
    const fs::path backups = c.pad / "Documenten/VELDORIX";
    fs::create_directories(backups);
    // Six backups, newest first in the list; one without a date at the end.
    bestand(backups / "VELDORIX QZ Backup [31.5.2] maart.zip", 1048576, 1710000000);
    // 100 bytes, to show that a tiny file is not listed as 0 kB.
    bestand(backups / "VELDORIX QZ Backup klein.zip", 100, 1700000000);
    bestand(backups / "VELDORIX JW backup 2.zip", 5000, 1690000000);
    bestand(backups / "VELDORIX JW backup 3.zip", 5000, 1680000000);
    bestand(backups / "VELDORIX JW backup 4.zip", 5000, 1670000000);
    // 3250586 bytes is 3.1 MB. The time 0 stands for a missing date, which puts this file at the
    // end of the list.
    bestand(backups / "VELDORIX JW backup oud.zip", 3 * 1048576 + 104858, 0);
    c.database_maken();
    // An existing file that is no database. As the earlier choice it makes the dialog offer to
    // switch back, and that switch must then be refused.
    std::ofstream(c / "oud.txt") << "geen database\n";
    c.keuze_json({{"pad", c.database()}, {"vorige", c / "oud.txt"}});

    std::string fout;
    // The steps run in order in one window and each leaves one result in the array. Every step has
    // its own scope, so `knop` can be declared again, but the page keeps its state: the dialog
    // opened in the first step is the one the later steps click in.
    const Json uit = c.draaien(
        {WACHT_OP_START +
             // The button follows the rights of the signed-in user.
             "const zichtbaar = !knop.hidden;"
             "window.Gebruikers = {beheerder: () => false}; document.dispatchEvent(new CustomEvent('rechten'));"
             "const geenBeheerder = knop.hidden;"
             "window.Gebruikers = {beheerder: () => true}; document.dispatchEvent(new CustomEvent('rechten'));"
             "knop.click();"
             "const laden = document.querySelector('#impDlg .imp-zoekt').textContent.trim();" +
             wacht("document.querySelector('#impDlg .imp-intro')") +
             "const rijen = [...document.querySelectorAll('.imp-bron')].map(b => ({"
             "  wat: b.querySelector('b').textContent, versie: (b.querySelector('.pill') || {}).textContent || null,"
             "  naam: b.querySelector('small').textContent, rechts: b.querySelector('.imp-bron-r').textContent}));"
             "return {zichtbaar, geenBeheerder, nu: !knop.hidden, titel: knop.title, laden, rijen,"
             "  intro: document.querySelector('.imp-intro').textContent,"
             "  alles: document.querySelector('[data-act=alles]').textContent,"
             "  vorige: document.querySelector('.imp-vorige').textContent,"
             "  huidig: document.querySelector('.imp-huidig').textContent};",
         // "Ander bestand kiezen…" cancelled: nothing changes.
         "const voor = document.getElementById('impDlg').innerHTML;"
         "document.querySelector('[data-act=kies]').click();"
         "await wachtTotRustig();"
         "return document.getElementById('impDlg').innerHTML === voor;",
         // A refused switch: the message as a toast of 5 s, the button enabled again.
         "const toasts = []; const echt = window.toast; window.toast = (t, ms) => toasts.push([t, ms]);"
         "const knop = document.querySelector('[data-act=vorige]'); knop.click();"
         "const uit = knop.disabled;" +
             wacht("toasts.length") +
             "window.toast = echt; return {uit, toasts, weer: !knop.disabled};",
         "document.querySelector('[data-act=alles]').click();"
         "const alle = document.querySelectorAll('.imp-bron');"
         "return {n: alle.length, laatste: alle[alle.length - 1].querySelector('.imp-bron-r').textContent,"
         "  knop: !!document.querySelector('[data-act=alles]')};",
         "@schermafdruk " + c / "kies.png" + " 1100x900",
         // The takeover of the current data: busy, its progress, then the report.
         "const stappen = [];"
         "document.addEventListener('import', e => { if (e.detail.soort === 'voortgang') stappen.push({"
         "  p: e.detail.p, wat: e.detail.wat, balk: document.querySelector('#impDlg .imp-balk > div').style.width,"
         "  regel: document.querySelector('#impDlg .imp-stap').textContent}); });"
         "document.querySelector('.imp-bron').click();"
         "const bezig = document.querySelector('#impDlg [data-stap=bezig]').innerHTML;"
         "const sluitknop = !!document.querySelector('#impDlg .x:not([hidden])');"
         "document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true, cancelable: true}));"
         "const dlg = document.getElementById('impDlg');"
         "dlg.dispatchEvent(new MouseEvent('mousedown', {bubbles: true}));"
         "const nogOpen = dlg.open && !!dlg.querySelector('[data-stap=bezig]');" +
             wacht("document.querySelector('#impDlg .imp-klaar')") +
             "return {bezig, sluitknop, nogOpen, stappen,"
             "  klaar: document.querySelector('.imp-klaar').textContent,"
             "  tegels: [...document.querySelectorAll('.imp-tegel')].map(t => t.innerText.replace(/\\n+/g, ' ')),"
             "  dozen: document.querySelectorAll('.imp-doos').length,"
             "  noten: [...document.querySelectorAll('.imp-noten > li')].map(l => l.textContent),"
             "  open: document.querySelector('.imp-noten summary').textContent,"
             "  doel: document.querySelector('.imp-doel code').textContent};",
         "@schermafdruk " + c / "klaar.png" + " 1100x900",
         // The switch restarts the program, which ends this run.
         "document.querySelector('[data-act=gebruik]').click(); await new Promise(() => {});"},
        &fout);
    // The eighth step restarts the program and never finishes by itself, so only the seven results
    // before it are certain.
    ASSERT_GE(uit.size(), 7u) << fout;
    const Json& a = uit[0];
    // Checked first, because the fields below can only be read from an object; a failed step shows
    // its text here.
    ASSERT_TRUE(a.is_object()) << uit[0] << fout;
    EXPECT_TRUE(a["zichtbaar"]);
    EXPECT_TRUE(a["geenBeheerder"]) << "hidden for a signed-in user who is no administrator";
    EXPECT_TRUE(a["nu"]);
    EXPECT_EQ(a["titel"], "Gegevens overnemen uit VELDORIX QZ of JW (backup of database)");
    EXPECT_EQ(a["laden"], "Zoeken naar VELDORIX-gegevens op deze computer…");
    EXPECT_TRUE(a["intro"].get<std::string>().ends_with("naar de nieuwste VELDORIX (32.1.1.1.QZ).")) << a["intro"];
    // Six backups and the current data make seven sources. The list starts with six rows and
    // leaves the rest to this button.
    EXPECT_EQ(a["alles"], "Alle 7 tonen");
    ASSERT_EQ(a["rijen"].size(), 6u) << a["rijen"];
    EXPECT_EQ(a["rijen"][0]["wat"], "VELDORIX QZ (huidige gegevens)");
    // The version comes from the brackets in the file name. 1048576 bytes shows as 1,0 MB, and
    // 1710000000 seconds falls on 09-03-2024.
    EXPECT_EQ(a["rijen"][1], (Json{{"wat", "Backup VELDORIX QZ"}, {"versie", "31.5.2"},
                                   {"naam", "VELDORIX QZ Backup [31.5.2] maart.zip"}, {"rechts", "09-03-2024 · 1,0 MB"}}));
    EXPECT_EQ(a["rijen"][2]["rechts"], "14-11-2023 · 1 kB");
    EXPECT_EQ(a["rijen"][3]["rechts"], "22-07-2023 · 5 kB");
    // A name without a version in brackets gets no version label, which the step reports as null.
    EXPECT_EQ(a["rijen"][3]["versie"], nullptr);
    // textContent joins the sentence and the label of the button behind it, hence the last words.
    EXPECT_EQ(a["vorige"], "Eerder werkte VELDORIX ZEV met " + c / "oud.txt" + " Weer die gegevens gebruiken");
    EXPECT_EQ(a["huidig"], "Nu in gebruik: " + c.database());

    EXPECT_EQ(uit[1], true) << "a cancelled file choice changes nothing";
    // The button is disabled right after the click, so the switch cannot be asked for twice, and
    // works again once the refusal is shown. 5000 is the toast's time in milliseconds.
    EXPECT_EQ(uit[2], (Json{{"uit", true}, {"toasts", Json::array({{"Dit is geen VELDORIX-database.", 5000}})}, {"weer", true}}));
    // With all rows shown the button is gone. The last row has only a size: 3250586 / 1048576 is
    // 3.1.
    EXPECT_EQ(uit[3], (Json{{"n", 7}, {"laatste", "3,1 MB"}, {"knop", false}})) << "no date for a time of 0";
    EXPECT_EQ(uit[4]["breedte"], 1100) << uit[4];

    const Json& b = uit[5];
    ASSERT_TRUE(b.is_object()) << uit[5] << fout;
    // Position 0 means the busy screen starts with this sentence; what follows it is left open.
    EXPECT_EQ(b["bezig"].get<std::string>().find("<p>Gegevens overnemen uit <b>veldorix.sqlite</b>…</p>"), 0u) << b["bezig"];
    // No visible close button while the takeover runs.
    EXPECT_FALSE(b["sluitknop"]);
    EXPECT_TRUE(b["nogOpen"]) << "Escape and a click beside the busy dialog do nothing";
    ASSERT_FALSE(b["stappen"].empty());
    // Bar and text were read inside the event itself, so the window must already have drawn that
    // same event when the test's listener runs. A share of 0.5 must give "50%" in both places.
    for (const auto& s : b["stappen"]) {
        const int pct = static_cast<int>(std::lround(s["p"].get<double>() * 100));
        EXPECT_EQ(s["balk"], std::to_string(pct) + "%") << s;
        EXPECT_EQ(s["regel"], s["wat"].get<std::string>() + "…  " + std::to_string(pct) + "%") << s;
    }
    const std::string klaar = b["klaar"];
    // The duration and the old version differ per run or source, so only their form is checked;
    // regex_match still demands that the whole text fits.
    EXPECT_TRUE(std::regex_match(klaar, std::regex("Klaar in [0-9]+,[0-9] s\\. VELDORIX QZ .+ → nieuwste structuur 32\\.1\\.1\\.1\\.QZ")))
        << klaar;
    // The line breaks between number and label were replaced by a blank. Tiles with a count of 0
    // are shown too, and the labels do not change for a count of 1.
    EXPECT_EQ(b["tegels"], (Json{"3 Klanten", "4 Facturen", "1 Offertes", "5 Documenten", "5 Factuurregels", "1 Producten",
                                 "0 Uitgaven", "0 Bijlagen"}));
    EXPECT_EQ(b["dozen"], 0) << "no red or amber box";
    // The report holds other notes as well, so this one is found by its opening words. Counting
    // the hits catches both a missing and a doubled note, which the comparison inside the loop
    // alone would not.
    int hulptabellen = 0;
    for (const auto& n : b["noten"])
        if (n.get<std::string>().starts_with("Oude hulptabellen")) {
            ++hulptabellen;
            EXPECT_EQ(n, "Oude hulptabellen die VELDORIX niet meer gebruikt, overgeslagen: reportlines.");
        }
    EXPECT_EQ(hulptabellen, 1) << b["noten"];
    EXPECT_EQ(b["open"], "61 bijwerkstappen zijn nog niet in VELDORIX ZEV overgezet");
    const std::string doel = b["doel"];
    // The new database is placed directly in the import folder beside the current data, not over
    // the current database.
    EXPECT_EQ(fs::path(doel).parent_path(), c.pad / "local/VELDORIX/ZEV/import");
    EXPECT_TRUE(fs::is_regular_file(doel));

    // The switch: database.json names the new data, and the next start opens it.
    EXPECT_EQ(c.keuze_lezen(), (Json{{"pad", doel}, {"vorige", c.database()}}));
    // A second start on the same computer. It reads the choice saved by the switch, so this proves
    // that the new data is really opened and not just written down.
    const Json na = c.draaien({"return (await invoke('import_bronnen', {})).huidig;"}, &fout);
    ASSERT_EQ(na.size(), 1u) << fout;
    EXPECT_EQ(na[0], doel);
    // Only when the variable names a folder are the two screenshots kept there. Overwriting is
    // asked for because copy_file otherwise fails on the pictures of an earlier run.
    if (const char* m = std::getenv("VZ_SCHERMAFDRUKKEN")) {
        fs::copy_file(c / "kies.png", fs::path(m) / "import-kies.png", fs::copy_options::overwrite_existing);
        fs::copy_file(c / "klaar.png", fs::path(m) / "import-klaar.png", fs::copy_options::overwrite_existing);
    }
}

// Names and texts from the chosen file are shown as text: a source whose column and table are
// named like markup, and a report with such texts, run no script and add no element. A file
// that is no source ends in the failed screen, and "Terug" leads back to the choice.
TEST(ImportScherm, TekstUitHetBestandBlijftTekst) {
    Computer c;
    c.database_maken();
    {
        // The file does not exist yet, so SQLITE_OPEN_CREATE is needed. The surrounding block ends
        // the life of `db` before the window opens the same file.
        auto db = Db::openen(c / "xss.sqlite", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(db.has_value());
        // Each name carries its own number for window.__xss, so a failure shows which text was run
        // as script: 1 the column, 2 the table. Both hold a row, so the report has something to
        // mention.
        ASSERT_TRUE(db->exec("CREATE TABLE klanten (KlantID INTEGER, \"<img src=x onerror=window.__xss=1>\" TEXT);"
                             "INSERT INTO klanten VALUES (1, 'ja');"
                             "CREATE TABLE \"<img src=y onerror=window.__xss=2>\" (a);"
                             "INSERT INTO \"<img src=y onerror=window.__xss=2>\" VALUES (1);"));
    }
    std::ofstream(c / "kapot.zip") << "geen zip en geen database\n";
    // The answers are given out in this order: the second step chooses the database and the third
    // the broken file.
    c.keuzes({c / "xss.sqlite", c / "kapot.zip"});

    std::string fout;
    // The last step sends a hand-made report as an `import` event, so texts that no real takeover
    // would easily produce also reach the report screen.
    const Json uit = c.draaien(
        {WACHT_OP_START + "knop.click();" + wacht("document.querySelector('#impDlg .imp-intro')") +
             "return document.querySelector('.imp-niets').textContent;",
         "document.querySelector('[data-act=kies]').click();" + wacht("document.querySelector('#impDlg .imp-klaar')") +
             "return {xss: window.__xss ?? null, img: document.querySelectorAll('#impDlg img').length,"
             "  dozen: [...document.querySelectorAll('.imp-doos')].map(d => d.textContent)};",
         // "Nu niet" closes; a file that is no source fails; "Terug" shows the choice again.
         "document.querySelector('.imp-knoppen [data-act=sluit]').click();"
         "const dicht = !document.getElementById('impDlg');"
         "document.getElementById('btnImport').click();" +
             wacht("document.querySelector('#impDlg .imp-intro')") +
             "document.querySelector('[data-act=kies]').click();" + wacht("document.querySelector('#impDlg .imp-fout')") +
             "const melding = document.querySelector('.imp-fout').textContent;"
             "const rood = getComputedStyle(document.querySelector('.imp-fout')).color;"
             "document.querySelector('[data-act=terug]').click();"
             "return {dicht, melding, rood, terug: !!document.querySelector('#impDlg .imp-intro')};",
         "document.dispatchEvent(new CustomEvent('import', {detail: {soort: 'klaar', rapport: {"
         "  fouten: ['<img src=z onerror=window.__xss=3>'], wezen: [{rijen: 2, tabel: '<i>t</i>', verwijstNaar: '<u>k</u>'}],"
         "  bron: {soort: '<s>QZ</s>', versie: '<img src=v onerror=window.__xss=4>', tekenset: 'latin1 (Windows-1252)'},"
         "  nieuwsteVersie: '32.1.1.1.QZ', duurMs: 1234, samenvatting: {klanten: 1234567}, doel: '<b>d</b>',"
         "  tabellenWeg: [{rijen: 0, tabel: 'leeg', verouderd: false}], kolommenWeg: [], appfixesOpen: [], appfixesUitgevoerd: []}}}));"
         "await wachtTotRustig();"
         "return {xss: window.__xss ?? null, elementen: document.querySelectorAll('#impDlg img, #impDlg i, #impDlg u, #impDlg s').length,"
         "  klaar: document.querySelector('.imp-klaar').textContent, eerste: document.querySelector('.imp-getal').textContent,"
         "  dozen: [...document.querySelectorAll('.imp-doos')].map(d => d.className + ': ' + d.textContent),"
         "  noten: [...document.querySelectorAll('.imp-noten > li')].map(l => l.textContent),"
         "  doel: document.querySelector('.imp-doel code').textContent};"},
        &fout);
    ASSERT_EQ(uit.size(), 4u) << fout;
    // The sources of this test lie outside the folders that are searched, so the dialog opens with
    // an empty list and the file must be chosen by hand.
    EXPECT_EQ(uit[0], "Niets gevonden in Documenten/VELDORIX of bij VELDORIX QZ.");
    EXPECT_EQ(uit[1]["xss"], nullptr);
    // Counted besides the script check, because onerror fires some time after an image is added:
    // an element could already be there while its script has not run yet.
    EXPECT_EQ(uit[1]["img"], 0);
    // The names appear literally, as text. The (1) behind each matches the single row that was
    // inserted.
    EXPECT_EQ(uit[1]["dozen"],
              (Json{"Deze tabellen bestaan niet meer in de nieuwste VELDORIX en zijn niet overgenomen:"
                    "<img src=y onerror=window.__xss=2> (1).",
                    "Deze velden bestaan niet meer in de nieuwste VELDORIX en zijn niet overgenomen:"
                    "klanten.<img src=x onerror=window.__xss=1> (1)."}));
    // "Nu niet" takes the dialog out of the document instead of hiding it, so the next click
    // builds a new one.
    EXPECT_EQ(uit[2]["dicht"], true);
    EXPECT_EQ(uit[2]["melding"], "Dit bestand herken ik niet als VELDORIX-backup of -database.");
    // The computed colour shows that the style sheet really applies to the message, not just that
    // the class is set.
    EXPECT_EQ(uit[2]["rood"], "rgb(198, 40, 40)");
    EXPECT_EQ(uit[2]["terug"], true);
    EXPECT_EQ(uit[3]["xss"], nullptr);
    // The b element is not counted, since the dialog uses it in its own texts. The target path,
    // which holds a b tag, is therefore compared as text below.
    EXPECT_EQ(uit[3]["elementen"], 0);
    // 1234 ms is shown as 1,2 s, with a decimal comma.
    EXPECT_EQ(uit[3]["klaar"], "Klaar in 1,2 s. VELDORIX <s>QZ</s> <img src=v onerror=window.__xss=4> → nieuwste structuur 32.1.1.1.QZ");
    // Thousands are separated by dots, so 1234567 becomes 1.234.567.
    EXPECT_EQ(uit[3]["eerste"], "1.234.567");
    // The errors come first in red, then the orphaned rows in orange with their count, table and
    // the table they refer to.
    EXPECT_EQ(uit[3]["dozen"],
              (Json{"imp-doos rood: Niet alles ging goed:<img src=z onerror=window.__xss=3>",
                    "imp-doos oranje: Sommige regels verwijzen naar iets dat in de backup niet (meer) bestaat. Ze zijn wel "
                    "overgenomen:2 × <i>t</i> → <u>k</u>"}))
        << "an empty outdated table shows no box";
    // The other lists in the made-up report are empty, so the converted character set is the only
    // note left.
    EXPECT_EQ(uit[3]["noten"], (Json{"Tekst omgezet van Windows-1252 (latin1) naar UTF-8."}));
    EXPECT_EQ(uit[3]["doel"], "<b>d</b>");
}

// A refused start (the folder "import" cannot be made beside the database) shows its message.
TEST(ImportScherm, GeweigerdeStart) {
    Computer c;
    c.database_maken();
    // A plain file already has the name the folder needs, so creating it fails whatever rights the
    // test runs with. ofstream makes no folders, so the one around it must exist by this point.
    std::ofstream(c / "local/VELDORIX/ZEV/import") << "een bestand in de weg\n";
    // A good source, so that the refusal can only come from the folder and not from the chosen
    // file.
    overnamebron::nieuwste_bron(c / "bron.sqlite");
    c.keuzes({c / "bron.sqlite"});
    std::string fout;
    const Json uit = c.draaien({WACHT_OP_START + "knop.click();" + wacht("document.querySelector('#impDlg .imp-intro')") +
                                "document.querySelector('[data-act=kies]').click();" +
                                wacht("document.querySelector('#impDlg .imp-fout')") +
                                "return document.querySelector('.imp-fout').textContent;"},
                               &fout);
    ASSERT_EQ(uit.size(), 1u) << fout;
    const std::string melding = uit[0];
    // Only the beginning is fixed; the reason behind the colon is left open.
    EXPECT_TRUE(melding.starts_with("Kan " + c / "local/VELDORIX/ZEV/import" + " niet maken: ")) << melding;
}

// A workstation takes nothing over: no button, and the dialog says why.
TEST(ImportScherm, OpEenWerkplekGeenKnop) {
    // A workstation without a working link opens the Connection dialog, which searches the
    // network for main computers: only in a network of the test's own.
    VZ_EIGEN_NETWERK();
    Computer c;
    // Written before the start, so the program comes up as a workstation from the first moment. No
    // database is made here.
    std::ofstream(c / "roaming/nl.veldorix.zev/verbinding.json") << R"({"modus": "werkplek", "hoofd": null})";
    std::string fout;
    // WACHT_OP_START cannot be used: it waits until the button is visible, and here it stays
    // hidden. For the same reason the dialog is opened by calling Imp.open() directly.
    const Json uit = c.draaien(
        {"await new Promise(r => window.vzKlaar ? r() : document.addEventListener('vz-klaar', r));"
         "const modus = (await invoke('verbinding', {})).modus;"
         "await wachtTotRustig();"
         "const verborgen = document.getElementById('btnImport').hidden;"
         "Imp.open();" +
         wacht("document.querySelector('#impDlg .imp-fout')") +
         "return {modus, verborgen, fout: document.querySelector('.imp-fout').textContent};"},
        &fout);
    ASSERT_EQ(uit.size(), 1u) << fout;
    // The hidden button and the refusal are separate: even when opened from code, the dialog shows
    // the reason instead of a list of sources.
    EXPECT_EQ(uit[0], (Json{{"modus", "werkplek"}, {"verborgen", true},
                            {"fout", "Gegevens overnemen kan alleen op de computer waar de gegevens staan (niet op een werkplek)."}}));
}

}  // namespace
