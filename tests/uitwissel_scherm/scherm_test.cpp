// The exchange dialog through the real program: the export tab (periods, kinds, companies,
// the Excel and UBL saves, the series hand-over, the busy state) and the import tab (reading
// a chosen or dropped workbook, the preview, linking, the check, the backup, the import and
// its report). A stand-in zenity first on PATH answers the save and folder dialogs in turn;
// a stand-in xdg-open lets a step release a dialog that waits.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "db/db.h"
#include "gereedschap.h"
#include "grenswerkmappen.h"
#include "hulp.h"
#include "overname/nieuw.h"
#include "schermstappen.h"
#include "uitwissel/xlsx.h"

namespace fs = std::filesystem;
using vz::toets::SJson;

namespace {

// Pasted in front of each JavaScript step by draai, because a step body runs in its own scope: the
// constants here are gone when the next step starts, while anything on window stays. That is why
// the counter and its observer live on window behind guards, so a second paste neither resets the
// count nor adds a second observer. The observer adds one per batch of page changes seen while the
// busy text is there, so the number tells zero from more than zero and is no count of reads.
constexpr const char* HULP = R"(
const BOOS = '<img src=x onerror=alert(1)>';
const dq = s => q('#uitwDlg ' + s);
const dtekst = s => (dq(s) ? dq(s).textContent.trim() : null);
const openen = async tab => { Uitwissel.open(tab); await wacht(() => dq('.uitw-inhoud')); await wachtTotRustig(); };
// The bridge is frozen: whether the page started a read or an export shows in its busy text,
// which this counts while it is shown.
window.bezigGezien = window.bezigGezien || 0;
if (!window._bezigWacht) {
  window._bezigWacht = new MutationObserver(() => { if (document.querySelector('#uitwDlg .uitw-bezig')) window.bezigGezien++; });
  window._bezigWacht.observe(document.body, { childList: true, subtree: true });
}
)";

// A program folder with its own database, the stand-ins on PATH and the dialog answers.
struct Uitwisselscherm {
    // Holds all that one test leaves on disk: the database, the two scripts in bin, the answer
    // lines, the call counter, the dialog log and the workbooks. Two objects in one test therefore
    // share nothing.
    vz::toets::Schermmap tmp;
    // The constructor creates the database at this path, sql and getal open it directly, and draai
    // passes the same path to the program, so a test can prepare data before a run and count rows
    // after it.
    fs::path db() const { return tmp.pad / "veldorix.sqlite"; }
    // The folder as text, pasted as it is into the shell script, the JavaScript steps and the
    // expected JSON. Nothing escapes it on the way, so it has to be a path without quotes or
    // backslashes.
    std::string m() const { return tmp.pad.string(); }

    // Prepares everything a run needs except the answer lines, which each test that opens a dialog
    // sets itself. The check below is an EXPECT because a fatal gtest assertion returns from its
    // function without a value, which a constructor does not allow.
    Uitwisselscherm() {
        auto r = vz::database_nieuw_maken(db().string());
        // The error text is read in the failing case alone; a successful result gives an empty
        // string here.
        EXPECT_TRUE(r) << (r ? "" : r.error());
        // Both folders have to exist first: an output stream does not create missing directories,
        // and the xdg-open script marks a path only when it is a directory, so without "vrij" a
        // waiting dialog could not be released.
        fs::create_directories(tmp.pad / "bin");
        fs::create_directories(tmp.pad / "vrij");
        // zenity: each call takes the next answer line; "-" is cancel, "=wacht" waits (at most
        // 30 s) until a step asks xdg-open for the folder "vrij", then cancels.
        std::ofstream(tmp.pad / "bin" / "zenity")
            << "#!/bin/sh\nm='" << m() << "'\nn=$(cat \"$m/teller\" 2>/dev/null || echo 0); n=$((n + 1)); echo $n > \"$m/teller\"\n"
            << "for a in \"$@\"; do echo \"$a\"; done >> \"$m/zenity.log\"\n"
            << "a=$(sed -n \"${n}p\" \"$m/antwoorden\")\n"
            << "if [ \"$a\" = =wacht ]; then i=0; while [ ! -e \"$m/vrij/los\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done; exit 1; fi\n"
            << "[ \"$a\" = - ] && exit 1\necho \"$a\"\n";
        // Leaves an empty file "los" in the folder it is asked to open. That one mark has two
        // uses: in "vrij" it ends the waiting zenity script, and in the UBL folder it proves that
        // the button really opened that folder.
        std::ofstream(tmp.pad / "bin" / "xdg-open") << "#!/bin/sh\n[ -d \"$1\" ] && touch \"$1/los\"\nexit 0\n";
        // Both streams were temporaries, so the scripts are written and closed by now. A new file
        // has no execute bit, and without it the search along PATH would pass over these scripts.
        fs::permissions(tmp.pad / "bin" / "zenity", fs::perms::owner_all);
        fs::permissions(tmp.pad / "bin" / "xdg-open", fs::perms::owner_all);
    }
    // Replaces all answer lines but leaves the counter file alone. A second draai on the same
    // object therefore goes on with the next unused line instead of starting at the first. A call
    // past the last line gets an empty answer with exit code 0, which is not the same as a cancel.
    void antwoorden(const std::string& regels) { std::ofstream(tmp.pad / "antwoorden") << regels; }
    // Runs one or more statements over a connection of its own. The fatal assertions leave this
    // helper and not the calling test, so after a failed statement the test is marked as failed
    // but still goes on to start the program.
    void sql(const std::string& s) {
        auto d = vz::Db::openen(db().string());
        ASSERT_TRUE(d) << d.error();
        auto r = d->exec(s);
        ASSERT_TRUE(r) << s << ": " << r.error();
    }
    // Gives the first column of the first row as a number. A database that does not open, a
    // statement that does not prepare, a failing step and an empty result all give -1, so a test
    // that expects a count of 0 cannot pass because the query never ran.
    std::int64_t getal(const std::string& s) {
        auto d = vz::Db::openen(db().string());
        if (!d) return -1;
        auto st = d->prepare(s);
        if (!st) return -1;
        auto r = st->stap();
        return r && *r ? st->geheel(0) : -1;
    }
    // Runs the steps in one start of the program, on one page, and returns one value per answered
    // step. Steps that begin with "@" are orders to the runner and also take up a place in the
    // values, so a screenshot between two scripts shifts the index of the second one. The vector
    // is taken by value because the loop rewrites it.
    vz::toets::Stappenrun draai(std::vector<std::string> stappen) {
        // The prefix goes in front of scripts alone; an "@" order must keep its first character,
        // as that is how it is told apart.
        for (auto& s : stappen)
            if (!s.starts_with("@")) s = std::string(HULP) + s;
        // The bin folder comes first in PATH, so the program finds these zenity and xdg-open
        // scripts before any installed ones. The rest of PATH must stay behind it, since the
        // scripts themselves call cat, sed, sleep and touch.
        return vz::toets::stappen_draaien(
            tmp.pad, stappen,
            {"VELDORIX_DB=" + db().string(), "DISPLAY=:99", "PATH=" + m() + "/bin:" + std::getenv("PATH")});
    }
    // Screenshots go to the folder in VZ_SCHERMAFDRUK_MAP when it is set and not empty, and
    // otherwise into the test's own folder. The check on the first character matters: a variable
    // set to an empty string would otherwise give a path relative to the working directory.
    std::string afdruk(const std::string& naam) const {
        const char* a = std::getenv("VZ_SCHERMAFDRUK_MAP");
        return (((a && *a) ? fs::path(a) : tmp.pad) / naam).string();
    }
    // The arguments of all dialog calls so far, one per line and over all runs of this object. The
    // log is first written when a dialog is called, so a missing file means no dialog and gives an
    // empty string. A search text that ends in a line break matches an argument up to its end.
    std::string zenity() const { return fs::exists(tmp.pad / "zenity.log") ? vz::toets::bestand_lezen(tmp.pad / "zenity.log") : ""; }
    // Builds a workbook from JSON with the program's own reader of that JSON and its own xlsx
    // writer, then stores it under the given name in the test folder. A failing assertion leaves
    // this helper alone, so the file is then missing when the run starts.
    void werkmap(const std::string& naam, const std::string& json) {
        auto w = vz::werkmap_lezen(vz::Json::parse(json));
        ASSERT_TRUE(w) << w.error();
        auto b = vz::xlsx_schrijven(*w);
        ASSERT_TRUE(b) << b.error();
        std::ofstream(tmp.pad / naam, std::ios::binary) << *b;
    }
};

// Reads a saved workbook back through Python's openpyxl, so an export is judged by a reader other
// than the program's own. The callers parse its output with exceptions off: output that is no JSON
// becomes a discarded value, which the is_object check then reports with its text.
std::string openpyxl(const fs::path& pad) {
    return vzt::uitvoeren(std::string(vzt::PYTHON) + " " + vzt::q(fs::path(VZ_BRON) / "tests/uitwissel/openpyxl_lezen.py") + " " +
                          vzt::q(pad));
}

}  // namespace

// One run in Dutch goes through the export tab from the default period to the hand-over to the
// series, and a second one repeats an empty export in English. The steps build on each other: the
// kind, period and status that one step leaves behind are what the next one starts with, so moving
// or removing a step changes the later results.
TEST(UitwisselScherm, ExportTab) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_VEREIST(vz::test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    Uitwisselscherm u;
    // Two companies, three invoices of this year (one of a customer whose name is markup), no
    // trips table: a database without hours and trips.
    u.sql("INSERT INTO company (CompanyName, VolledigeNaam, Adres, AdresExtra, Postcode, Woonplaats, Provincie, Land, LandID, "
          "BankRekening, BankTenaam, KvKnummer, BTWnr, Telefoon, Website, GSM, BankrekeningExtra, BankExtraTenaam, CompanyCardIdPrefix, "
          "IsVrijgesteldVanBTW) VALUES ('Bakkerij Noord', 'Jan Jansen', 'Stationsstraat 1', '', '3511 AA', 'Utrecht', '', 'Nederland', 146, "
          "'NL91 ABNA 0417 1643 00', '', '12345678', 'NL888877666B01', '', '', '', '', '', '', 0), "
          "('Bakkerij Zuid', '', '', '', '', '', '', '', 1, '', '', '', '', '', '', '', '', '', '', 0);"
          "INSERT INTO klanten (KlantID, Bedrijfsnaam, BtwNummer, KvKnummer) VALUES (1, 'Bakkerij Jansen', 'NL123456789B01', '87654321'), "
          "(2, '<img src=x onerror=alert(1)>', '', '');"
          "INSERT INTO klantlocaties (LocatieID, KlantID, Adres, Postcode, Plaats, LandID, IsFactuurAdres, IsHoofdLocatie) VALUES "
          "(1, 1, 'Damrak 5', '1012 LG', 'Amsterdam', 146, 1, 1), (2, 2, 'Markt 1', '2611 GP', 'Delft', 146, 1, 1);"
          "INSERT INTO cards (CardsHandle, MasterID, CardType, KlantID, LocatieID, CompanyID, LanguageID, Valuta, CardDatum, VervalDatum, "
          "FullCardID, CardID, CardStatus, TotaalBedragExclBTW, TotaalBedragInclBTW) VALUES "
          "(1, 1, 0, 1, 1, 1, 1, 'EUR', date('now'), date('now', '+14 days'), 'F-001', 1, 0, 100, 121), "
          "(2, 2, 0, 2, 2, 1, 1, 'EUR', date('now'), date('now', '+14 days'), 'F-002', 2, 0, 50, 60.5), "
          "(3, 3, 0, 1, 1, 1, 1, 'EUR', date('now'), date('now', '+14 days'), 'F-003', 3, 0, 10, 12.1);"
          "INSERT INTO cardlines (CardsHandle, SortOrder, CardLineType, IsTextRegel, BtwCode, Omschrijving, Hoeveelheid, "
          "EenheidsBtwPercentage, EenheidsPrijsExclBTW, TotaalPrijsExclBTW, TotaalPrijsInclBTW, TotaalPrijsExclBTWzonderKorting, "
          "TotaalPrijsInclBTWzonderKorting) VALUES (1, 1, 0, 0, 1, 'Brood', 1, 21, 100, 100, 121, 100, 121), "
          "(2, 1, 0, 0, 1, 'Gebak', 1, 21, 50, 50, 60.5, 50, 60.5), (3, 1, 0, 0, 1, 'Koek', 1, 21, 10, 10, 12.1, 10, 12.1);"
          "DROP TABLE ritten;");
    const std::string m = u.m();
    // One line per dialog in the order in which the steps open them: the invoice workbook, the UBL
    // folder, the cancelled UBL folder, and the save dialog that waits. A dialog opened by
    // mistake, for instance for the empty period, would take the next line and shift all later
    // answers.
    u.antwoorden(m + "/facturen.xlsx\n" + m + "/ubl\n-\n=wacht\n");
    // Made beforehand because the chosen folder must be a directory for the xdg-open script to
    // leave its mark in it.
    fs::create_directories(u.tmp.pad / "ubl");
    // The first step replaces Date just long enough to choose the previous quarter, and puts the
    // real class back before it goes on, so the other periods follow the real day. In the step
    // with the waiting dialog, the page itself calls map_tonen on "vrij"; that creates the mark
    // the zenity script waits for, which then exits as a cancel.
    const auto r = u.draai({
        R"(
await wacht(() => window.vzKlaar);
await openen('export');
const begin = { periode: dq('[data-ex=periode]').value, van: dq('[data-ex=van]').value, tot: dq('[data-ex=tot]').value,
  soorten: [...document.querySelectorAll('#uitwDlg [data-act=soort]')].map(b => b.dataset.soort), gekozen: dq('.uitw-soort.actief').dataset.soort,
  bedrijven: dq('[data-ex=bedrijf]') ? [...dq('[data-ex=bedrijf]').options].map(o => o.textContent) : null };
// On 15 February the previous quarter is the last one of the year before.
const Echt = Date;
window.Date = class extends Echt { constructor(...a) { if (a.length) super(...a); else super(2026, 1, 15, 12); } };
kies(dq('[data-ex=periode]'), 'vorigkwartaal');
window.Date = Echt;
const vorigkwartaal = [dq('[data-ex=van]').value, dq('[data-ex=tot]').value];
kies(dq('[data-ex=periode]'), 'alles');
const alles = [dq('[data-ex=van]').value, dq('[data-ex=tot]').value];
typ(dq('[data-ex=van]'), '2026-12-01');
const naTypen = dq('[data-ex=periode]').value;
typ(dq('[data-ex=tot]'), '2026-01-01');
window.bezigGezien = 0;
dq('#uitwExporteer').click();
await wachtTotRustig();
const ongeldig = { fout: dtekst('.uitw-fout'), excel: window.bezigGezien };
// The hours need both tables.
dq('[data-soort=uren]').click();
const uren = { fout: dtekst('.uitw-geenuren'), uit: dq('#uitwExporteer').disabled };
return { begin, vorigkwartaal, alles, naTypen, ongeldig, uren };
)",
        R"(
// An empty period: the message, and no save dialog.
dq('[data-soort=facturen]').click();
kies(dq('[data-ex=periode]'), 'vorigjaar');
dq('#uitwExporteer').click();
await wacht(() => dq('.uitw-fout'));
const leeg = dtekst('.uitw-fout');
kies(dq('[data-ex=periode]'), 'ditjaar');
dq('#uitwExporteer').click();
await wacht(() => dq('#uitwKlaar'));
await wachtTotRustig();
return { leeg, klaar: dtekst('#uitwKlaar'), img: document.querySelectorAll('#uitwDlg img').length };
)",
        "@schermafdruk " + u.afdruk("uitwissel-export-nl.png") + " 1440x880",
        R"(
// UBL: two files in the chosen folder, the invoice of the customer without a VAT or CoC
// number skipped with its reason; then the folder dialog cancelled.
dq('[data-soort=ubl]').click();
dq('#uitwExporteer').click();
await wacht(() => dq('#uitwKlaar'));
await wachtTotRustig();
const ubl = { klaar: dtekst('#uitwKlaar'), kop: dtekst('.sublbl'), klanten: [...document.querySelectorAll('#uitwDlg .uitw-overgeslagen tbody tr td:nth-child(2)')].map(x => x.textContent),
  img: document.querySelectorAll('#uitwDlg img').length, map: !!dq('[data-act=maptonen]') };
dq('[data-act=maptonen]').click();
await wachtTotRustig();
return ubl;
)",
        "@schermafdruk " + u.afdruk("uitwissel-ubl-nl.png") + " 1440x880",
        R"(
dq('#uitwExporteer').click();
await wacht(() => dq('#uitwKlaar') && !dq('.uitw-bezig'));
await wachtTotRustig();
return dtekst('#uitwKlaar');
)",
        R"(
// Busy: while the save dialog is open, closing, the kinds and the tabs do nothing.
dq('[data-soort=facturen]').click();
dq('#uitwExporteer').click();
await wacht(() => dq('.uitw-bezig'));
q('#uitwDlg').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
dq('[data-soort=klanten]').click();
dq('[data-act=tab][data-tab=import]').click();
const tijdens = { open: !!q('#uitwDlg'), soort: dq('.uitw-soort.actief').dataset.soort, tab: dq('.uitw-inhoud').dataset.tab };
await invoke('map_tonen', { pad: ')" + m + R"(/vrij', taal: 'nl' });
await wacht(() => !dq('.uitw-bezig'));
await wachtTotRustig();
// Series: the open invoices, then quotes: the quotes go without a status.
let keuze = null;
const echtReeks = Reeks.open;
Reeks.open = k => { keuze = k; };
kies(dq('[data-ex=status]'), 'open');
dq('[data-soort=offertes]').click();
dq('#uitwReeks').click();
const offertes = keuze;
const dichtNaReeks = !q('#uitwDlg');
await openen('export');
const opnieuw = { periode: dq('[data-ex=periode]').value, soort: dq('.uitw-soort.actief').dataset.soort, status: dq('[data-ex=status]').value };
kies(dq('[data-ex=status]'), 'open');
dq('#uitwReeks').click();
const facturen = keuze;
Reeks.open = echtReeks;
return { tijdens, offertes, dichtNaReeks, opnieuw, facturen };
)",
        "localStorage.setItem('taal', 'en'); return true;",
    });
    // Comes before the look at the values, so a run that broke off shows the program's own output
    // instead of a puzzling difference in a value.
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    // Eight steps give eight values, the two screenshots at 2 and 4 included. The check is fatal
    // because the indexes below run up to 6 and would otherwise read past the end of a shorter
    // list.
    ASSERT_EQ(r.waarden.size(), 8u) << r.run.uit;
    // A second start in English.
    const auto en = u.draai({
        R"(
await wacht(() => window.vzKlaar);
await openen('export');
kies(dq('[data-ex=periode]'), 'vorigjaar');
dq('#uitwExporteer').click();
await wacht(() => dq('.uitw-fout'));
await wachtTotRustig();
return { fout: dtekst('.uitw-fout'), titel: q('#uitwDlg .dlg-titel div').textContent };
)",
        "@schermafdruk " + u.afdruk("uitwissel-export-en.png") + " 1440x880",
    });
    ASSERT_EQ(en.run.code, 0) << en.run.fout << "\n" << en.run.uit;
    // This start uses the same folder, so the language that the last step of the first run put in
    // localStorage is the one it opens in.
    ASSERT_EQ(en.waarden.size(), 2u) << en.run.uit;
    // The first step's answer: the defaults of the tab, the period choices, the refused period and
    // the hours without their table.
    const auto& a = r.waarden[0];
    // The year is taken from the start date that the page itself shows, so the expected end date
    // and the proposed file name below are compared with the year the program used.
    const std::string jaar = a["begin"]["van"].get<std::string>().substr(0, 4);
    EXPECT_EQ(a["begin"]["periode"], "ditjaar");
    EXPECT_EQ(a["begin"]["tot"], jaar + "-12-31");
    EXPECT_EQ(a["begin"]["gekozen"], "facturen");
    // JSON arrays compare in order, so this fixes the order of the kind buttons as well as which
    // ones there are.
    EXPECT_EQ(a["begin"]["soorten"],
              SJson::parse(R"(["klanten","producten","facturen","offertes","orders","betalingen","uitgaven","uren","ubl"])"));
    // The choice of company, with its entry for all companies, is there because two of them exist.
    // With a single company the list is absent, which ImportAsksFirstWithOrWithoutBackup checks.
    EXPECT_EQ(a["begin"]["bedrijven"], SJson::parse(R"(["Alle bedrijven","Bakkerij Noord","Bakkerij Zuid"])"));
    // Months count from 0 in JavaScript, so the replaced Date stands at 15 February 2026. That day
    // lies in the first quarter, and the one before it runs from October to December 2025, which
    // needs the step back to the previous year.
    EXPECT_EQ(a["vorigkwartaal"], SJson::parse(R"(["2025-10-01","2025-12-31"])"));
    EXPECT_EQ(a["alles"], SJson::parse(R"(["1900-01-01","2999-12-31"])"));
    // Typing a date by hand, after "alles" was chosen, moves the period choice to "eigen" by
    // itself.
    EXPECT_EQ(a["naTypen"], "eigen");
    EXPECT_EQ(a["ongeldig"]["fout"], "Kies een geldige periode.");
    // The typed period starts on 2026-12-01 and ends on 2026-01-01. The counter was set to 0 right
    // before the click and is still 0, so the tab refused the dates without ever becoming busy.
    EXPECT_EQ(a["ongeldig"]["excel"], 0);
    EXPECT_EQ(a["uren"]["fout"], "Deze database heeft nog geen uren en ritten.");
    // The setup dropped the table ritten while the hours need two tables, so the button is
    // disabled and the message is shown before anything is clicked.
    EXPECT_EQ(a["uren"]["uit"], true);

    // The second step's answer: last year, which has no invoices, followed by this year, which has
    // three.
    const auto& b = r.waarden[1];
    EXPECT_EQ(b["leeg"], "Er is niets om te exporteren (kijk naar de periode en het bedrijf).");
    EXPECT_EQ(b["klaar"], "Opgeslagen: " + m + "/facturen.xlsx");
    EXPECT_EQ(b["img"], 0);
    // The workbook is read back from the path the dialog answered, which shows that the chosen
    // name was used and not the proposed one.
    const auto gelezen = SJson::parse(openpyxl(u.tmp.pad / "facturen.xlsx"), nullptr, false);
    ASSERT_TRUE(gelezen.is_object()) << gelezen;
    EXPECT_EQ(gelezen["bladen"][0]["rijen"].size(), 5u) << gelezen;  // header, three invoices, total row

    const auto& c = r.waarden[3];
    // Invoices F-001 and F-003 belong to the customer with a VAT and CoC number and become files;
    // F-002 belongs to the customer without them and is left out, giving 2 saved and 1 skipped.
    // The words at the end are the text of the button inside the message.
    EXPECT_EQ(c["klaar"], "2 UBL-bestanden opgeslagen in " + m + "/ubl. Map tonen");
    EXPECT_EQ(c["kop"], "Overgeslagen (1)");
    // The customer's name is markup. It has to come back as the literal text of the cell, and the
    // count of images in the dialog has to stay 0; a name inserted as HTML would make an element
    // and fail both checks.
    EXPECT_EQ(c["klanten"], SJson::array({"<img src=x onerror=alert(1)>"}));
    EXPECT_EQ(c["img"], 0);
    EXPECT_TRUE(fs::exists(u.tmp.pad / "ubl" / "los")) << "Map tonen opened the folder";
    int xml = 0;
    // Counted by extension because the xdg-open script has put its own file "los" in the same
    // folder.
    for (const auto& e : fs::directory_iterator(u.tmp.pad / "ubl")) xml += e.path().extension() == ".xml";
    EXPECT_EQ(xml, 2);
    // The third answer line is a cancel: the UBL export is started again with the same choices and
    // ends with a message that nothing was saved.
    EXPECT_EQ(r.waarden[5], "Geen map gekozen; er is niets opgeslagen.");

    // The step with the waiting dialog. Escape, another kind and the other tab were all tried
    // while the save dialog was open, and the answer shows that the dialog, the kind and the tab
    // stayed as they were.
    const auto& d = r.waarden[6];
    EXPECT_EQ(d["tijdens"], SJson::parse(R"({"open": true, "soort": "facturen", "tab": "export"})"));
    EXPECT_EQ(d["offertes"]["soorten"], SJson::parse(R"(["offerte"])"));
    EXPECT_EQ(d["offertes"]["periode"], "jaar");
    // The status "open" was chosen while the invoices were shown. The quotes that were chosen
    // after it must not carry it along, so their hand-over has an empty status.
    EXPECT_EQ(d["offertes"]["status"], "");
    EXPECT_EQ(d["dichtNaReeks"], true);
    // Handing over to the series closes the dialog, and opening it again starts with the defaults:
    // the status is empty although "open" was chosen just before.
    EXPECT_EQ(d["opnieuw"], SJson::parse(R"({"periode": "ditjaar", "soort": "facturen", "status": ""})"));
    // The kind for invoices is handed over as two kinds, since credit notes belong to it, and this
    // time the chosen status does go with it.
    EXPECT_EQ(d["facturen"]["soorten"], SJson::parse(R"(["factuur","credit"])"));
    EXPECT_EQ(d["facturen"]["status"], "open");

    EXPECT_EQ(en.waarden[0]["fout"], "There is nothing to export (check the period and the company).");
    EXPECT_EQ(en.waarden[0]["titel"], "Import and export");
    // The empty periods never reached a dialog: the Excel save, the UBL one (no files) and the wait.
    const std::string log = u.zenity();
    // The proposed name is built from the kind and both ends of the period, here the whole current
    // year.
    EXPECT_NE(log.find("--filename=Facturen " + jaar + "-01-01 " + jaar + "-12-31.xlsx"), std::string::npos) << log;
    // Four calls for the four answer lines: the workbook, the UBL folder, the cancel and the wait.
    // The counter runs on over both starts, so it also proves that the English run opened no
    // dialog. The line break comes from echo.
    EXPECT_EQ(vz::toets::bestand_lezen(u.tmp.pad / "teller"), "4\n");
}

// The first run takes a workbook through the whole import and ends with the undo, which restarts
// the program. The second run, on the same folder, shows that the undo was carried out, and reads
// a sheet that is too long. Both runs take their files from one list of answers, the second going
// on where the first stopped.
TEST(UitwisselScherm, ImportTab) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_VEREIST(vz::test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    Uitwisselscherm u;
    const std::string m = u.m();
    // An empty sheet before the filled one, whose name and one cell are markup; a column
    // without a header; twelve customers.
    std::string rijen;
    for (int i = 1; i <= 11; ++i)
        rijen += ", [\"Klant " + std::to_string(i) + "\", \"Ede\", \"klant" + std::to_string(i) + "@example.nl\", " +
                 std::to_string(i) + ".5]";
    // The first sheet has no cells, so the tab has to pass over it to find the filled one. The
    // fourth column has values but an empty title, which tests how a column without a name is
    // shown and linked.
    u.werkmap("klanten.xlsx", R"({"bladen": [{"naam": "Leeg", "kolommen": [], "rijen": []},
        {"naam": "<img src=x onerror=alert(1)>", "kolommen": [{"titel": "Bedrijfsnaam"}, {"titel": "Plaats"}, {"titel": "E-mail"}, {"titel": ""}],
         "rijen": [["<img src=x onerror=alert(1)>", "Delft", "", 0.25])" + rijen + "]}]}");
    // The same bytes under another extension, in capitals: the tab has to accept it as a workbook
    // and show the name as it is on disk.
    fs::copy_file(u.tmp.pad / "klanten.xlsx", u.tmp.pad / "report.XLSM");
    u.werkmap("leeg.xlsx", R"({"bladen": [{"naam": "Blad1", "kolommen": [], "rijen": []}]})");
    // A sheet cut off by the reader: more than 50,000 rows.
    std::string groot = R"({"bladen": [{"naam": "Groot", "kolommen": [{"titel": "Bedrijfsnaam"}], "rijen": [)";
    // The first pass writes no comma. With the title on top the file has 50,002 rows, and the
    // reader stops at 50,000 of them, the title included, which leaves the 49,999 data rows
    // expected in the second run.
    for (int i = 0; i < 50'001; ++i) groot += (i ? ",[\"K" : "[\"K") + std::to_string(i) + "\"]";
    u.werkmap("groot.xlsx", groot + "]}]}");
    // The program's own open dialog gives the empty workbook, the filled one, and is cancelled
    // once; then the report is saved. The next start chooses the large one, then takes it once
    // more for the drops.
    u.antwoorden(m + "/leeg.xlsx\n" + m + "/report.XLSM\n-\n" + m + "/rapport.xlsx\n" + m + "/groot.xlsx\n" + m + "/groot.xlsx\n");
    // The three dropped files are refused before any dialog, so they use up no answer line.
    // Opening the chooser is a step of its own whose value is ignored; the step after it waits for
    // the result. The last step returns a promise that never settles, as the undo ends the page
    // under it.
    const auto r = u.draai({
        R"(
await wacht(() => window.vzKlaar);
await openen('import');
// Dropped files that are no workbook are refused before anything is sent.
const gevallen = [];
window.bezigGezien = 0;
for (const naam of ['report.xls', 'report.csv', 'report.ods']) {
  const dt = new DataTransfer();
  dt.items.add(new File(['x'], naam));
  dq('.uitw-sleep').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  await wachtTotRustig();
  gevallen.push(dtekst('.uitw-fout'));
}
return { gevallen, gelezen: window.bezigGezien };
)",
"dq('[data-act=kiesbestand]').click(); return 1;",
        R"(
await wacht(() => dtekst('.uitw-fout') === 'Dit bestand is leeg.');
await wachtTotRustig();
return dtekst('.uitw-fout');
)",
"dq('[data-act=kiesbestand]').click(); return 1;",
        R"(
await wacht(() => dq('.uitw-telling') && dq('[data-im=kolom]'));
await wachtTotRustig();
const links = [...document.querySelectorAll('#uitwDlg [data-im=kolom]')].map(s => s.value);
const kolomnamen = [...document.querySelectorAll('#uitwDlg .uitw-koppel tbody tr td:first-child')].map(x => x.textContent);
const voorbeeld = { telling: dtekst('.uitw-telling'), rijen: document.querySelectorAll('#uitwDlg .uitw-voorbeeld tbody tr').length,
  letters: [...document.querySelectorAll('#uitwDlg .uitw-voorbeeld thead th')].map(x => x.textContent).join(''),
  cellen: [...document.querySelectorAll('#uitwDlg .uitw-voorbeeld tbody tr:nth-child(2) td')].map(x => x.textContent),
  bladkeuze: !!dq('[data-im=blad]'), blad: dtekst('.uitw-bladnaam'), bestand: dtekst('.uitw-bestand b') };
// Without the header box the header row counts too.
dq('[data-im=kop]').click();
await wachtTotRustig();
const zonderKop = dtekst('.uitw-telling');
dq('[data-im=kop]').click();
await wacht(() => dq('[data-im=kolom]'));
await wachtTotRustig();
return { voorbeeld, zonderKop, links, kolomnamen, img: document.querySelectorAll('#uitwDlg img').length };
)",
        "@schermafdruk " + u.afdruk("uitwissel-import-nl.png") + " 1440x880",
        R"(
// A cancelled chooser keeps the file and its sheet.
dq('[data-act=kiesbestand]').click();
await wacht(() => dq('.uitw-bezig'));
await wacht(() => !dq('.uitw-bezig'));
await wachtTotRustig();
return { bestand: dtekst('.uitw-bestand b'), telling: dtekst('.uitw-telling') };
)",
        R"(
dq('#uitwControleer').click();
await wacht(() => dq('#uitwTelling'));
await wachtTotRustig();
const telling = dtekst('#uitwTelling');
// A changed link drops the check.
const sel = dq('[data-im=kolom][data-kolom="1"]');
const was = sel.value;
kies(sel, '');
const naWijzigen = !!dq('#uitwTelling');
kies(dq('[data-im=kolom][data-kolom="1"]'), was);
dq('#uitwControleer').click();
await wacht(() => dq('#uitwImporteer'));
await wachtTotRustig();
// One row skipped by its own choice: checked again with it.
kies(dq('[data-im=actie][data-rij="3"]'), 'overslaan');
await wacht(() => dq('#uitwTelling') && dtekst('#uitwTelling').includes('1 overslaan'));
await wachtTotRustig();
const metKeuze = dtekst('#uitwTelling');
const backupKeuze = { aan: dq('#uitwBackup').checked, uit: dq('#uitwBackup').disabled, waarom: dtekst('#uitwGeenBackup') };
dq('#uitwImporteer').click();
await wacht(() => q('.bevestig-wrap'));
const bevestiging = { tekst: q('.bevestig-wrap .bevestig-tekst').textContent, ja: q('.bevestig-wrap .ja').textContent };
q('.bevestig-wrap .ja').click();
await wacht(() => dq('#uitwRapport'));
await wachtTotRustig();
dq('[data-stap="4"]').scrollIntoView();
return { telling, naWijzigen, metKeuze, backupKeuze, bevestiging, rapport: dtekst('#uitwRapport'), rijen: document.querySelectorAll('#uitwDlg .uitw-rapport tbody tr[data-i]').length,
  eerste: [...document.querySelectorAll('#uitwDlg .uitw-rapport tbody tr[data-i="0"] td')].map(x => x.textContent),
  ongedaan: !!dq('#uitwOngedaan'), img: document.querySelectorAll('#uitwDlg img').length };
)",
        "@schermafdruk " + u.afdruk("uitwissel-rapport-nl.png") + " 1440x880",
        R"(
dq('#uitwRapportOpslaan').click();
await wacht(() => dq('.uitw-melding'));
await wachtTotRustig();
return dtekst('.uitw-melding');
)",
        R"(
// The customers the page sees now; then the undo puts the backup back and restarts, so the
// last step never answers.
const namen = toObjects(await api('klanten', {})).map(k => String(k.Bedrijfsnaam ?? k.Naam ?? k.naam ?? ''));
return namen.filter(n => /^Klant |^<img/.test(n)).length;
)",
        R"(
// The customer list and its search show the imported customers at once, without a reload.
const naam = k => String(k.Bedrijfsnaam ?? k.Naam ?? k.naam ?? '');
await wacht(() => window.klantGrid.rows.filter(k => /^Klant |^<img/.test(naam(k))).length === 11);
const zoek = document.getElementById('findKlanten');
zoek.value = 'Klant 7';
zoek.dispatchEvent(new Event('input'));
await wacht(() => window.klantGrid.view.length === 1);
await wachtTotRustig();
const gevonden = window.klantGrid.view.map(naam);
zoek.value = '';
zoek.dispatchEvent(new Event('input'));
await wachtTotRustig();
return { lijst: window.klantGrid.rows.filter(k => /^Klant |^<img/.test(naam(k))).length, gevonden };
)",
        R"(
dq('#uitwOngedaan').click();
await wacht(() => q('.bevestig-wrap'));
q('.bevestig-wrap .ja').click();
await new Promise(() => {});
)",
    });
    // Thirteen steps but twelve values, since the undo restarts the program before the last step
    // can answer. For the same reason the exit code is not checked in this run.
    ASSERT_EQ(r.waarden.size(), 12u) << r.run.fout << "\n" << r.run.uit;
    const std::string sleep = "Sleep een Excel-bestand (.xlsx).";
    EXPECT_EQ(r.waarden[0]["gevallen"], SJson::array({sleep, sleep, sleep}));
    // The busy text never appeared for the three refused files, so none of them was read.
    EXPECT_EQ(r.waarden[0]["gelezen"], 0);
    EXPECT_EQ(r.waarden[2], "Dit bestand is leeg.");
    // The preview of the filled workbook, taken after the header box was switched off and on
    // again.
    const auto& v = r.waarden[4];
    EXPECT_EQ(v["voorbeeld"]["telling"], "12 rijen met gegevens. De eerste rijen:");
    // The title row is shown too: the second row of the preview is the markup customer, which is
    // the first row of data. So nine rows here are the titles and eight customers.
    EXPECT_EQ(v["voorbeeld"]["rijen"], 9);
    EXPECT_EQ(v["voorbeeld"]["letters"], "ABCD");
    // The number 0.25 from the file appears with a decimal comma, as Dutch writes it, and the
    // empty cell as an empty string.
    EXPECT_EQ(v["voorbeeld"]["cellen"], SJson::parse(R"(["<img src=x onerror=alert(1)>", "Delft", "", "0,25"])"));
    // With one filled sheet there is nothing to choose, so the tab shows the sheet's name in place
    // of a list.
    EXPECT_EQ(v["voorbeeld"]["bladkeuze"], false);
    EXPECT_EQ(v["voorbeeld"]["blad"], "<img src=x onerror=alert(1)>");
    EXPECT_EQ(v["voorbeeld"]["bestand"], "report.XLSM");
    // Switching the header box off turns the title row into data: 12 rows become 13.
    EXPECT_EQ(v["zonderKop"], "13 rijen met gegevens. De eerste rijen:");
    // The title "Bedrijfsnaam" is linked to its field by itself. The column without a title gets
    // no link, and is called by its letter so that the user can still point to it.
    EXPECT_EQ(v["links"][0], "bedrijfsnaam");
    EXPECT_EQ(v["links"][3], "");
    EXPECT_EQ(v["kolomnamen"][3], "Kolom D");
    EXPECT_EQ(v["img"], 0);
    EXPECT_EQ(r.waarden[6], SJson::parse(R"({"bestand": "report.XLSM", "telling": "12 rijen met gegevens. De eerste rijen:"})"));
    // The step from the check to the finished import, which also changes a link and skips one row
    // on the way.
    const auto& w = r.waarden[7];
    // A search and not an equality: the step with the skipped row below compares the whole
    // sentence, so here the total and the number of new rows are enough.
    EXPECT_NE(w["telling"].get<std::string>().find("12 rijen: 12 nieuw"), std::string::npos) << w;
    // The check belongs to the links it was made with. Clearing one link removes its result at
    // once, and the step has to set the link back and check again before it can import.
    EXPECT_EQ(w["naWijzigen"], false);
    // Choosing to skip a row checks again without a click and moves that row from new to skipped:
    // 12 new becomes 11 new and 1 skipped, with the total unchanged.
    EXPECT_EQ(w["metKeuze"], "12 rijen: 11 nieuw, 0 bijwerken, 1 overslaan; 0 met fouten, 0 om op te letten.");
    // No users have been set up in this database, and the backup box is on, can be changed and
    // gives no reason. The cases where it is off are in
    // ImportWithoutBackupForAUserAndOnAWorkstation.
    EXPECT_EQ(w["backupKeuze"], SJson::parse(R"({"aan": true, "uit": false, "waarom": null})"));
    EXPECT_EQ(w["bevestiging"]["tekst"],
              "De rijen worden nu ingelezen: 11 nieuw, 0 bijwerken, 1 overslaan. Eerst wordt een backup gemaakt; daarmee "
              "maak je de import zo nodig ongedaan.");
    EXPECT_EQ(w["bevestiging"]["ja"], "Importeren");
    EXPECT_EQ(w["rapport"], "Klaar: 11 nieuw, 0 bijgewerkt, 1 overgeslagen.");
    // The report has a row for the skipped customer as well, so it counts 12 where 11 were
    // imported.
    EXPECT_EQ(w["rijen"], 12);
    EXPECT_EQ(w["eerste"][1], "<img src=x onerror=alert(1)>");
    EXPECT_EQ(w["ongedaan"], true);
    EXPECT_EQ(w["img"], 0);
    EXPECT_EQ(r.waarden[9], "Opgeslagen: " + m + "/rapport.xlsx");
    // Asked from the program and not from the page's list: the markup customer and ten of the
    // eleven numbered ones, one having been skipped.
    EXPECT_EQ(r.waarden[10], 11);
    // The page's own list and its search, which must show the new customers without a reload.
    // Searching for "Klant 7" leaves exactly one row, and the list is complete again once the
    // search is cleared.
    EXPECT_EQ(r.waarden[11], SJson::parse(R"({"lijst": 11, "gevonden": ["Klant 7"]})")) << r.waarden[11];
    // The backup made before the import.
    int backups = 0;
    // Looks through the whole test folder for files with "backup" in their path. The pattern is
    // wide and may match more than one file per backup, so the test asks for at least one and no
    // exact number.
    for (const auto& e : fs::recursive_directory_iterator(u.tmp.pad))
        if (e.is_regular_file() && e.path().string().find("backup") != std::string::npos) ++backups;
    EXPECT_GE(backups, 1);
    const auto rapport = SJson::parse(openpyxl(u.tmp.pad / "rapport.xlsx"), nullptr, false);
    ASSERT_TRUE(rapport.is_object()) << rapport;
    // One row more than the twelve of the report on the screen.
    EXPECT_EQ(rapport["bladen"][0]["rijen"].size(), 13u) << rapport;

    // The next start has carried out the undo: the imported customers are gone. A sheet of
    // more than 50,000 rows says it was cut off.
    const auto twee = u.draai({
        R"(
await wacht(() => window.vzKlaar);
await openen('import');
return true;
)",
        "dq('[data-act=kiesbestand]').click(); return 1;",
        R"(
await wacht(() => dq('.uitw-telling') && dtekst('.uitw-bestand b') === 'groot.xlsx');
await wachtTotRustig();
return { telling: dtekst('.uitw-telling'), fout: dtekst('.uitw-fout') };
)",
        R"(
// Two big files dropped at once: the tab is busy from the first one's encoding on, so the
// second one is not read and the first one stays shown.
const f = (await bestandenKiezen({ titel: 'Werkmap' }))[0];
for (const naam of ['eerste.xlsx', 'tweede.xlsx']) {
  const dt = new DataTransfer();
  dt.items.add(new File([f], naam));
  dq('.uitw-sleep').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
}
await wacht(() => dtekst('.uitw-bestand b') !== 'groot.xlsx');
await wachtTotRustig();
return { bestand: dtekst('.uitw-bestand b'), telling: dtekst('.uitw-telling') };
)",
    });
    // This run ends by itself, so its exit code can be checked again.
    ASSERT_EQ(twee.run.code, 0) << twee.run.fout << "\n" << twee.run.uit;
    ASSERT_EQ(twee.waarden.size(), 4u) << twee.run.uit;
    // The limit of 50,000 rows includes the title row, so 49,999 rows of data are left.
    EXPECT_EQ(twee.waarden[2]["telling"], "49.999 rijen met gegevens. De eerste rijen:");
    EXPECT_EQ(twee.waarden[2]["fout"], "Het bestand is groter dan 50.000 rijen; de rest wordt niet gelezen.");
    // The same big file was dropped twice under two names, without waiting in between. The name
    // still shown is the first one, so the second drop was ignored and did not replace it or queue
    // behind it.
    EXPECT_EQ(twee.waarden[3], SJson::parse(R"({"bestand": "eerste.xlsx", "telling": "49.999 rijen met gegevens. De eerste rijen:"})"));
    // Counts both kinds of imported names straight in the database file. A failed query would give
    // -1, so 0 really means that the backup was put back.
    EXPECT_EQ(u.getal("SELECT COUNT(*) FROM klanten WHERE Bedrijfsnaam LIKE 'Klant %' OR Bedrijfsnaam LIKE '<img%'"), 0);
}

// The kinds follow the signed-in role: its parts, and the export right for the whole tab and
// the top-bar button.
TEST(UitwisselScherm, KindsFollowTheRole) {
    VZ_PROGRAMMA_VEREIST("chromium");
    Uitwisselscherm u;
    // The first user gets role 1 and serves as administrator; the two others get a role made for
    // this test. The function als signs the current user off, signs the next one in and reads the
    // tab. The entries of the returned object are evaluated in the order written, so the three
    // sessions follow each other and never overlap.
    const auto r = u.draai({R"(
await wacht(() => window.vzKlaar);
const c = (cmd, args = {}) => invoke('call', { cmd, args, taal: 'nl' });
await c('gebruiker_opslaan', { gebruiker: { naam: 'Anna', loginNaam: 'anna', rolId: 1, wachtwoord: 'geheim1' } });
const zonderKlanten = await c('rol_opslaan', { rol: { naam: 'Zonder klanten', rechten: { onderdelen: { klanten: 0 }, export: true } } });
const niets = await c('rol_opslaan', { rol: { naam: 'Niets', rechten: { onderdelen: { klanten: 2 }, export: false } } });
await c('gebruiker_opslaan', { gebruiker: { naam: 'Bert', loginNaam: 'bert', rolId: zonderKlanten.id, wachtwoord: 'geheim2' } });
await c('gebruiker_opslaan', { gebruiker: { naam: 'Carl', loginNaam: 'carl', rolId: niets.id, wachtwoord: 'geheim3' } });
const als = async (login, wachtwoord) => {
  await c('afmelden');
  await c('aanmelden', { loginNaam: login, wachtwoord });
  await Gebruikers.start();
  await openen('export');
  const uit = { soorten: [...document.querySelectorAll('#uitwDlg [data-act=soort]')].map(b => b.dataset.soort), tekst: dtekst('.uitw-niets'),
    knop: !q('#btnUitwissel').classList.contains('recht-uit') };
  Uitwissel.sluit();
  await wacht(() => !q('#uitwDlg'));
  return uit;
};
return { bert: await als('bert', 'geheim2'), carl: await als('carl', 'geheim3'), anna: await als('anna', 'geheim1') };
)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    const auto& w = r.waarden[0];
    // Without the customers part four of the nine kinds are gone: customers, invoices, payments
    // and UBL. The other five stay, quotes and orders among them, and the button in the top bar
    // stays too.
    EXPECT_EQ(w["bert"]["soorten"], SJson::parse(R"(["producten","offertes","orders","uitgaven","uren"])"));
    EXPECT_EQ(w["bert"]["knop"], true);
    // This role has full use of the customers but not the export right, and that right decides for
    // the tab as a whole: no kinds, a sentence that says why, and no button.
    EXPECT_EQ(w["carl"]["soorten"], SJson::array());
    EXPECT_EQ(w["carl"]["tekst"], "Je rol mag niets exporteren.");
    EXPECT_EQ(w["carl"]["knop"], false);
    EXPECT_EQ(w["anna"]["soorten"].size(), 9u);
    EXPECT_EQ(w["anna"]["knop"], true);
}

// The import asks first. With its backup box ticked a backup comes before it; a row that
// cannot be saved names itself and leaves nothing behind. With the box unticked the question
// says the import cannot be undone, no backup is made and no undo is offered. One company:
// the export tab shows no company choice.
TEST(UitwisselScherm, ImportAsksFirstWithOrWithoutBackup) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Helpers for the two steps that import, pasted into both because constants do not outlive a
    // step. The function vraag clicks the import button and returns what the question says, but
    // leaves it open: the caller has to answer it with yes or no.
    const std::string VRAGEN = R"(
const backups = async () => (await invoke('backup_instellingen', { gemeld: false, taal: 'nl' })).backups.length;
const vraag = async () => {
  dq('#uitwImporteer').click();
  await wacht(() => q('.bevestig-wrap'));
  return { tekst: q('.bevestig-wrap .bevestig-tekst').textContent, ja: q('.bevestig-wrap .ja').textContent };
};
)";
    Uitwisselscherm u;
    const std::string m = u.m();
    // A single company, so that the export tab has no reason to offer a choice.
    u.sql("INSERT INTO company (CompanyName, VolledigeNaam, Adres, AdresExtra, Postcode, Woonplaats, Provincie, Land, LandID, "
          "BankRekening, BankTenaam, KvKnummer, BTWnr, Telefoon, Website, GSM, BankrekeningExtra, BankExtraTenaam, CompanyCardIdPrefix, "
          "IsVrijgesteldVanBTW) VALUES ('Bakkerij Noord', '', '', '', '', '', '', '', 146, '', '', '', '', '', '', '', '', '', '', 0)");
    // The second code is written "bezet" while the first step stores a product "BEZET", so the
    // clash depends on codes being compared without regard to case.
    u.werkmap("producten.xlsx", R"({"bladen": [{"naam": "Producten", "kolommen": [{"titel": "Productcode"}, {"titel": "Omschrijving"}],
        "rijen": [["N-1", "Eerste"], ["bezet", "Tweede"], ["N-3", "Derde"]]}]})");
    // One line is enough: the workbook is chosen once and stays loaded for the failed import and
    // for the one after it.
    u.antwoorden(m + "/producten.xlsx\n");
    // The number of backups before any import is kept on window, because two different steps
    // measure against it.
    const auto r = u.draai({
        R"(
await wacht(() => window.vzKlaar);
await api('product_opslaan', { code: 'BEZET', omschrijving: 'Al opgeslagen', prijs: 1 });
await openen('export');
return { bedrijven: (await api('export_keuzes', {})).bedrijven.length, keuze: !!dq('[data-ex=bedrijf]'), soort: dq('.uitw-soort.actief').dataset.soort };
)",
        R"(
dq('[data-act=tab][data-tab=import]').click();
kies(dq('[data-im=soort]'), 'producten');
await wachtTotRustig();
return dq('[data-im=soort]').value;
)",
"dq('[data-act=kiesbestand]').click(); return 1;",
        VRAGEN + R"(
await wacht(() => dq('[data-im=kolom]'));
await wachtTotRustig();
kies(dq('[data-im=dubbel]'), 'nieuw');
dq('#uitwControleer').click();
await wacht(() => dq('#uitwImporteer'));
await wachtTotRustig();
const voor = window.backupsVoor = await backups();
// Cancelled: no backup, no import.
await vraag();
q('.bevestig-wrap .nee').click();
await wacht(() => !q('.bevestig-wrap'));
await wachtTotRustig();
const geannuleerd = { backups: await backups() - voor, fout: dtekst('#uitwImportFout'), rapport: !!dq('#uitwRapport') };
const metBackup = await vraag();
q('.bevestig-wrap .ja').click();
await wacht(() => dq('#uitwImportFout'));
await wachtTotRustig();
const mislukt = { fout: dtekst('#uitwImportFout'), backups: await backups() - voor, rapport: !!dq('#uitwRapport'), knop: !!dq('#uitwImporteer') };
dq('#uitwImportFout').scrollIntoView();
return { geannuleerd, metBackup, mislukt };
)",
        "@schermafdruk " + u.afdruk("uitwissel-rijfout-nl.png") + " 1440x880",
        VRAGEN + R"(
// Without the backup, after the check with existing rows updated.
dq('#uitwBackup').click();
kies(dq('[data-im=dubbel]'), 'bijwerken');
await wacht(() => dq('#uitwTelling') && !dq('.uitw-bezig'));
await wachtTotRustig();
const telling = dtekst('#uitwTelling');
const vink = dq('#uitwBackup').checked;
const zonder = await vraag();
q('.bevestig-wrap .ja').click();
await wacht(() => dq('#uitwRapport'));
await wachtTotRustig();
return { telling, vink, zonder, rapport: dtekst('#uitwRapport'), ongedaan: !!dq('#uitwOngedaan'),
  backups: await backups() - window.backupsVoor };
)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 6u) << r.run.uit;
    EXPECT_EQ(r.waarden[0], SJson::parse(R"({"bedrijven": 1, "keuze": false, "soort": "facturen"})"));
    EXPECT_EQ(r.waarden[1], "producten");
    // Puts the answers of the two importing steps in one object. Their keys differ, so the update
    // adds and overwrites nothing.
    SJson w = r.waarden[3];
    w.update(r.waarden[5]);
    // Answering no leaves everything as it was: no backup, no error and no report.
    EXPECT_EQ(w["geannuleerd"], SJson::parse(R"({"backups": 0, "fout": null, "rapport": false})"));
    // The check was told to treat existing products as new, so it counts three new rows. The code
    // that is already taken comes to light when the row is saved, which is what makes this import
    // fail halfway.
    EXPECT_EQ(w["metBackup"]["tekst"],
              "De rijen worden nu ingelezen: 3 nieuw, 0 bijwerken, 0 overslaan. Eerst wordt een backup gemaakt; daarmee maak "
              "je de import zo nodig ongedaan.");
    // The row number is that of the sheet: row 1 holds the titles, row 2 is N-1, so the second
    // product stands in row 3. The message gives the row, its content and the product that holds
    // the code.
    EXPECT_EQ(w["mislukt"]["fout"],
              "Rij 3 (bezet \u00b7 Tweede): Code bezet is al in gebruik (Al opgeslagen). Er is niets ge\u00efmporteerd.");
    // The backup is made before the first row is written, so it is there although the import
    // failed.
    EXPECT_EQ(w["mislukt"]["backups"], 1);
    EXPECT_EQ(w["mislukt"]["rapport"], false);
    // The import button is still there after the failure, so the user can change a choice and try
    // again.
    EXPECT_EQ(w["mislukt"]["knop"], true);
    // Nothing of the failed import stayed: the first row is new again, not one to update.
    EXPECT_EQ(w["telling"], "3 rijen: 2 nieuw, 1 bijwerken, 0 overslaan; 0 met fouten, 0 om op te letten.");
    // Choosing to update existing rows causes a new check, and the unticked backup box has to
    // survive it; a box that came back ticked would overrule the user's choice.
    EXPECT_EQ(w["vink"], false);
    EXPECT_EQ(w["zonder"]["tekst"],
              "De rijen worden nu ingelezen zonder backup vooraf: 2 nieuw, 1 bijwerken, 0 overslaan. Deze import kun je niet "
              "ongedaan maken.");
    // The button itself names the consequence, where an import with a backup just says
    // "Importeren".
    EXPECT_EQ(w["zonder"]["ja"], "Zonder backup importeren");
    EXPECT_EQ(w["rapport"], "Klaar: 2 nieuw, 1 bijgewerkt, 0 overgeslagen.");
    EXPECT_EQ(w["ongedaan"], false);
    // Measured from before the first import, so this 1 is the backup of the failed attempt. The
    // import without a backup added none.
    EXPECT_EQ(w["backups"], 1);
    // The stored product and the two new ones, N-1 and N-3. The third row of the sheet updated the
    // stored product instead of adding a fourth.
    EXPECT_EQ(u.getal("SELECT COUNT(*) FROM producten"), 3);
    // The update replaced the description but kept the code in the capitals it was stored with.
    EXPECT_EQ(u.getal("SELECT COUNT(*) FROM producten WHERE ProductCode = 'BEZET' AND Omschrijving = 'Tweede'"), 1);
}

// Where no backup can be made the box is off and says why, and the import runs after the
// question without one: for a user who is no administrator (a real sign-in), and on a
// workstation (a real workstation, whose main computer's answers are put in at the bridge:
// those of the first program, taken down there).
TEST(UitwisselScherm, ImportWithoutBackupForAUserAndOnAWorkstation) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Used for both programs in this test: the answers recorded with the first one are played back
    // in the second, so they have to belong to the same two customers.
    const std::string werkmap = R"({"bladen": [{"naam": "Klanten", "kolommen": [{"titel": "Bedrijfsnaam"}, {"titel": "Plaats"}],
        "rijen": [["Bakkerij Oost", "Ede"], ["Bakkerij West", "Delft"]]}]})";
    // The check, the backup box in sight; the question; the import after "yes".
    const std::vector<std::string> IMPORT = {R"(
await wacht(() => dq('[data-im=kolom]'));
await wachtTotRustig();
dq('#uitwControleer').click();
await wacht(() => dq('#uitwImporteer'));
await wachtTotRustig();
dq('[data-stap="4"]').scrollIntoView();
return { aan: dq('#uitwBackup').checked, uit: dq('#uitwBackup').disabled, waarom: dtekst('#uitwGeenBackup') };
)", R"(
dq('#uitwImporteer').click();
await wacht(() => q('.bevestig-wrap'));
await wachtTotRustig();
return { tekst: q('.bevestig-wrap .bevestig-tekst').textContent, ja: q('.bevestig-wrap .ja').textContent };
)", R"(
q('.bevestig-wrap .ja').click();
await wacht(() => dq('#uitwRapport') || dq('#uitwImportFout'));
await wachtTotRustig();
)"};
    Uitwisselscherm u;
    u.werkmap("klanten.xlsx", werkmap);
    u.antwoorden(u.m() + "/klanten.xlsx\n");
    // The page's api function is wrapped so that the answers to the import commands are kept under
    // the name of the command, a later answer replacing an earlier one. The last of the shared
    // import steps has no return of its own; both runs add one, since they report different
    // things.
    const auto r = u.draai({
        R"(
await wacht(() => window.vzKlaar);
const c = (cmd, args = {}) => invoke('call', { cmd, args, taal: 'nl' });
await c('gebruiker_opslaan', { gebruiker: { naam: 'Anna', loginNaam: 'anna', rolId: 1, wachtwoord: 'geheim1' } });
const rol = await c('rol_opslaan', { rol: { naam: 'Invoer', rechten: { onderdelen: { klanten: 2 }, export: true } } });
await c('gebruiker_opslaan', { gebruiker: { naam: 'Bert', loginNaam: 'bert', rolId: rol.id, wachtwoord: 'geheim2' } });
await c('afmelden');
await c('aanmelden', { loginNaam: 'bert', wachtwoord: 'geheim2' });
await Gebruikers.start();
window.opgenomen = {};
const echt = window.api;
window.api = async (cmd, args) => { const a = await echt(cmd, args); if (cmd.startsWith('import_')) window.opgenomen[cmd] = a; return a; };
window.backupsVoor = (await invoke('backup_instellingen', { gemeld: false, taal: 'nl' })).backups.length;
await openen('import');
return Gebruikers.beheerder();
)",
"dq('[data-act=kiesbestand]').click(); return 1;",
        IMPORT[0],
        "@schermafdruk " + u.afdruk("uitwissel-geenbeheerder-nl.png") + " 1440x880",
        IMPORT[1],
        IMPORT[2] + R"(
const backups = (await invoke('backup_instellingen', { gemeld: false, taal: 'nl' })).backups.length - window.backupsVoor;
return { rapport: dtekst('#uitwRapport'), fout: dtekst('#uitwImportFout'), ongedaan: !!dq('#uitwOngedaan'), backups,
  opgenomen: window.opgenomen };
)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 6u) << r.run.uit;
    // Shows that the sign-in worked and that the user is no administrator, without which the rest
    // would prove nothing.
    EXPECT_EQ(r.waarden[0], false);
    // Shared by both runs, as the question must be the same whatever the reason why no backup can
    // be made.
    const std::string zonder =
        "De rijen worden nu ingelezen zonder backup vooraf: 2 nieuw, 0 bijwerken, 0 overslaan. Deze import kun je niet "
        "ongedaan maken.";
    EXPECT_EQ(r.waarden[2], SJson::parse(R"({"aan": false, "uit": true, "waarom": "Alleen een beheerder kan een backup maken."})"));
    EXPECT_EQ(r.waarden[4]["tekst"], zonder);
    const auto& b = r.waarden[5];
    EXPECT_EQ(b["rapport"], "Klaar: 2 nieuw, 0 bijgewerkt, 0 overgeslagen.") << b["fout"];
    EXPECT_EQ(b["ongedaan"], false);
    // Nor did the program make a backup of its own accord: the number is the same as before the
    // import.
    EXPECT_EQ(b["backups"], 0);
    EXPECT_EQ(u.getal("SELECT COUNT(*) FROM klanten WHERE Bedrijfsnaam LIKE 'Bakkerij %'"), 2);
    // Refers into the first run's values and is used again to build the second run, so that result
    // has to stay alive until then.
    const auto& opgenomen = b["opgenomen"];
    // All four answers are needed for the playback. A command that was not recorded would go
    // through to the main computer, which does not answer, and the second run would then fail for
    // a reason that has nothing to do with the backup.
    for (const char* k : {"import_velden", "import_herken", "import_controle", "import_uitvoeren"})
        ASSERT_TRUE(opgenomen.contains(k)) << k << " " << opgenomen;

    // The workstation: its main computer does not answer, so its answers come from above.
    Uitwisselscherm w;
    w.werkmap("klanten.xlsx", werkmap);
    w.antwoorden(w.m() + "/klanten.xlsx\n");
    fs::create_directories(w.tmp.pad / "roaming/nl.veldorix.zev");
    // Written before the program starts. The first step of the run asks for the mode, so a
    // settings file that was not picked up shows there and not in a later step.
    std::ofstream(w.tmp.pad / "roaming/nl.veldorix.zev/verbinding.json")
        << R"({"modus":"werkplek","hoofd":{"naam":"Kantoor","adres":"127.0.0.1:1","fp":"","token":""}})";
    // The recorded answers are pasted in as JSON, which is also valid JavaScript. The wrapper
    // answers the recorded commands itself and passes the others on. It hands out a fresh copy
    // each time, so a change the page makes to one answer cannot turn up in the next.
    const auto p = w.draai({
        R"(
await wacht(() => window.vzKlaar);
const antwoorden = )" + opgenomen.dump() + R"(;
window.gevraagd = [];
const echt = window.api;
window.api = async (cmd, args) => {
  if (!(cmd in antwoorden)) return echt(cmd, args);
  window.gevraagd.push(cmd);
  return JSON.parse(JSON.stringify(antwoorden[cmd]));
};
await openen('import');
return (await invoke('verbinding', { taal: 'nl' })).modus;
)",
"dq('[data-act=kiesbestand]').click(); return 1;",
        IMPORT[0],
        "@schermafdruk " + w.afdruk("uitwissel-werkplek-nl.png") + " 1440x880",
        IMPORT[1],
        "@schermafdruk " + w.afdruk("uitwissel-zonderbackup-vraag-nl.png") + " 1440x880",
        IMPORT[2] + R"(
return { rapport: dtekst('#uitwRapport'), fout: dtekst('#uitwImportFout'), ongedaan: !!dq('#uitwOngedaan'),
  gevraagd: window.gevraagd.filter(c => c === 'import_uitvoeren').length };
)",
    });
    ASSERT_EQ(p.run.code, 0) << p.run.fout << "\n" << p.run.uit;
    ASSERT_EQ(p.waarden.size(), 7u) << p.run.uit;
    EXPECT_EQ(p.waarden[0], "werkplek");
    // The same disabled box as for the other user, but with a reason of its own, as signing in as
    // someone else would not help here.
    EXPECT_EQ(p.waarden[2], SJson::parse(R"({"aan": false, "uit": true, "waarom":
        "Op een werkplek maakt de hoofdcomputer de backups; hier kan vooraf geen backup worden gemaakt."})"));
    EXPECT_EQ(p.waarden[4]["tekst"], zonder);
    const auto& v = p.waarden[6];
    EXPECT_EQ(v["rapport"], "Klaar: 2 nieuw, 0 bijgewerkt, 0 overgeslagen.") << v["fout"];
    EXPECT_EQ(v["ongedaan"], false);
    // The import was sent to the main computer exactly once, although the answer came from the
    // recording.
    EXPECT_EQ(v["gevraagd"], 1);
}

// The direct command uitwissel_excel from the page of the running program, with the stand-in
// save dialog: only the two opdrachten run, an empty period and a role without the export
// right never reach the dialog, the example workbook has no count, a cancel answers null, and
// a saved export answers its path and count.
TEST(UitwisselScherm, ExcelSaveThroughTheWindow) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_VEREIST(vz::test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    Uitwisselscherm u;
    const std::string m = u.m();
    // Both invoices fall in 2026, so the year 2025 serves as the empty period.
    u.sql("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Bakkerij');"
          "INSERT INTO cards (MasterID, CardType, KlantID, CardDatum, FullCardID, CardID, CardStatus, TotaalBedragExclBTW, "
          "TotaalBedragInclBTW) VALUES (1, 0, 1, '2026-03-01', '2026-001', 1, 0, 100, 121), "
          "(2, 0, 1, '2026-04-01', '2026-002', 2, 0, 50, 60.5)");
    // The example workbook, the cancel and the saved export, in that order. The unknown opdracht,
    // the empty period and the refused role come without a line, as they must not get as far as a
    // dialog.
    u.antwoorden(m + "/voorbeeld.xlsx\n-\n" + m + "/facturen.xlsx\n");
    // The wrapper turns a result and an error into plain values, so one step can collect all six
    // cases. Signing in comes last on purpose: the earlier calls run before any user exists, and
    // the last one runs with a role that may not export.
    const auto r = u.draai({R"(
await wacht(() => window.vzKlaar);
const excel = async (opdracht, args, taal = 'nl') => {
  try { return { antwoord: await invoke('uitwissel_excel', { opdracht, args, taal }) }; } catch (e) { return { fout: String(e && e.message || e) }; }
};
const facturen = (van, tot) => ({ soort: 'facturen', van, tot });
const onbekend = await excel('Export', facturen('2026-01-01', '2026-12-31'));
const leeg = await excel('export', facturen('2025-01-01', '2025-12-31'));
const voorbeeld = await excel('import_voorbeeld', { soort: 'klanten' }, 'en');
const geannuleerd = await excel('export', facturen('2026-01-01', '2026-12-31'));
const bewaard = await excel('export', facturen('2026-01-01', '2026-12-31'));
const c = (cmd, args = {}) => invoke('call', { cmd, args, taal: 'nl' });
await c('gebruiker_opslaan', { gebruiker: { naam: 'Anna', loginNaam: 'anna', rolId: 1, wachtwoord: 'geheim1' } });
const rol = await c('rol_opslaan', { rol: { naam: 'Zonder export', rechten: { onderdelen: { klanten: 2 }, export: false } } });
await c('gebruiker_opslaan', { gebruiker: { naam: 'Carl', loginNaam: 'carl', rolId: rol.id, wachtwoord: 'geheim3' } });
await c('afmelden');
await c('aanmelden', { loginNaam: 'carl', wachtwoord: 'geheim3' });
const zonderRecht = await excel('export', facturen('2026-01-01', '2026-12-31'));
return { onbekend, leeg, voorbeeld, geannuleerd, bewaard, zonderRecht };
)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    const auto& w = r.waarden[0];
    // The name is compared exactly: with a capital letter it is unknown, and the error repeats
    // what was asked.
    EXPECT_EQ(w["onbekend"], SJson({{"fout", "uitwissel_excel: onbekende opdracht 'Export'"}}));
    EXPECT_EQ(w["leeg"], SJson({{"fout", "Er is niets om te exporteren (kijk naar de periode en het bedrijf)."}}));
    // The example is no export, so it has a path but no count. A cancel, by contrast, gives null
    // as the whole answer.
    EXPECT_EQ(w["voorbeeld"], SJson::parse(R"({"antwoord": {"pad": ")" + m + R"(/voorbeeld.xlsx", "aantal": null}})"));
    EXPECT_EQ(w["geannuleerd"], SJson::parse(R"({"antwoord": null})"));
    // The count is 3 for two invoices. It matches the four rows that are read back below less the
    // row of titles, so the closing total row is included.
    EXPECT_EQ(w["bewaard"], SJson::parse(R"({"antwoord": {"pad": ")" + m + R"(/facturen.xlsx", "aantal": 3}})"));
    EXPECT_EQ(w["zonderRecht"], SJson({{"fout", "Je mag niet exporteren of importeren. Vraag de beheerder om dit aan te zetten "
                                                "(Instellingen → Gebruikers)."}}));
    // Three dialogs: the example, the cancelled export and the saved one; the first in English.
    EXPECT_EQ(vz::toets::bestand_lezen(u.tmp.pad / "teller"), "3\n");
    const std::string log = u.zenity();
    // The line break in the search text makes the title match up to its end. It is the English
    // title, because the language goes with the call and the example was asked for in English.
    EXPECT_NE(log.find("--title=Save as Excel file\n"), std::string::npos) << log;
    EXPECT_NE(log.find("--filename=Facturen 2026-01-01 2026-12-31.xlsx\n"), std::string::npos) << log;
    const auto gelezen = SJson::parse(openpyxl(u.tmp.pad / "facturen.xlsx"), nullptr, false);
    ASSERT_TRUE(gelezen.is_object()) << gelezen;
    // Row 0 holds the titles, so row 1 is the first invoice, with its number in the first column.
    EXPECT_EQ(gelezen["bladen"][0]["rijen"][1][0], "2026-001");
    EXPECT_EQ(gelezen["bladen"][0]["rijen"].size(), 4u) << gelezen;
    EXPECT_TRUE(fs::exists(u.tmp.pad / "voorbeeld.xlsx"));
}

// "Naar Excel…" from the exchange dialog opened on a list, cancelled once and then saved, and
// the dialog closed: the list behind it stays shown all along. The dialog's own tabs (and bulk
// mail's) are no tabs of the window: a click on them switched the window to a tab that does
// not exist, which left the screen blank until another tab was chosen.
TEST(UitwisselScherm, NaarExcelLaatHetSchermErachterHeel) {
    VZ_PROGRAMMA_VEREIST("chromium");
    Uitwisselscherm u;
    const std::string m = u.m();
    u.sql("INSERT INTO klanten (KlantID, Bedrijfsnaam, VisibilityFilter) VALUES (1, 'Bakkerij De Korenaar', 0), "
          "(2, 'Slagerij Van Dam', 0), (3, 'Groenteboer Jansen', 0)");
    // The cancel comes first, so the save that follows also shows that the tab can be used again
    // after a cancelled dialog.
    u.antwoorden("-\n" + m + "/klanten-export.xlsx\n");
    // Describes the window behind the dialog in one object: the current tab, whether the customer
    // list is visible, which tab buttons are marked, and how many of the three customers are
    // shown. A table without cells gives false for the rows and not 0, so it can never equal the
    // expected 3.
    const std::string achter = R"(
const achter = () => ({ tab: huidigeTab(), zichtbaar: !q('#klanten').hidden, actief: [...document.querySelectorAll('#tabs .actief')].map(k => k.dataset.tab),
  rijen: document.querySelectorAll('#klanten tbody tr td').length > 0 && [...document.querySelectorAll('#klanten tbody tr')].filter(tr => /Bakkerij|Slagerij|Groenteboer/.test(tr.textContent)).length });
)";
    const auto r = u.draai({
        achter + R"(
await wacht(() => window.vzKlaar);
toonTab('klanten');
await wacht(() => achter().rijen === 3);
await wachtTotRustig();
return achter();
)",
        achter + R"(
q('#btnUitwissel').click();
await wacht(() => dq('.uitw-inhoud'));
await wachtTotRustig();
dq('[data-act=tab][data-tab=export]').click();
await wachtTotRustig();
dq('[data-act=soort][data-soort=klanten]').click();
await wachtTotRustig();
const open = achter();
dq('[data-act=exporteer]').click();
await wachtTotRustig();
const geannuleerd = achter();
dq('[data-act=exporteer]').click();
await wacht(() => dtekst('.uitw-ok'));
await wachtTotRustig();
const bewaard = { ...achter(), melding: dtekst('.uitw-ok') };
q('#uitwDlg').closest('dialog').querySelector('.x').click();
await wacht(() => !q('#uitwDlg'));
await wachtTotRustig();
return { open, geannuleerd, bewaard, gesloten: achter() };
)",
        "@schermafdruk " + u.afdruk("uitwissel-na-excel-nl.png") + " 1440x880",
        achter + R"(
// Bulk mail's tabs neither.
Bulkmail.open();
await wacht(() => q('.bm-dlg .bm-tabs [data-tab="opstellen"]'));
await wachtTotRustig();
q('.bm-dlg .bm-tabs [data-tab="opstellen"]').click();
await wachtTotRustig();
return { ...achter(), bulkmail: q('.bm-dlg .bm-tabs .actief').dataset.tab };
)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 4u) << r.run.uit;
    // The one expected state. The test compares whole objects with it, so a change in any of the
    // four parts shows.
    const SJson heel = SJson::parse(R"({"tab": "klanten", "zichtbaar": true, "actief": ["klanten"], "rijen": 3})");
    EXPECT_EQ(r.waarden[0], heel);
    const auto& w = r.waarden[1];
    for (const char* k : {"open", "geannuleerd", "gesloten"}) EXPECT_EQ(w[k], heel) << k << " " << w;
    // The expected state with the message of the saved file added. The state itself has to be as
    // intact after the save as it was before.
    SJson bewaard = heel;
    bewaard["melding"] = "Opgeslagen: " + m + "/klanten-export.xlsx";
    EXPECT_EQ(w["bewaard"], bewaard) << w;
    EXPECT_TRUE(fs::exists(u.tmp.pad / "klanten-export.xlsx"));
    // The same state again after a click on a tab of the bulk mail dialog, with that dialog's own
    // active tab added to show that the click did arrive there.
    SJson bulkmail = heel;
    bulkmail["bulkmail"] = "opstellen";
    EXPECT_EQ(r.waarden[3], bulkmail);
}

namespace {

// The first step of a run on the import tab: the page ready, the tab open.
const std::string IMPORT_OPENEN = R"(
await wacht(() => window.vzKlaar);
await openen('import');
return true;
)";

// The next chosen file read (the tab was busy with it and is no longer), shown or refused: the
// file shown, the count of its preview, the errors and the preview's columns.
const std::string LEZEN = R"(
const lezen = async naam => {
  const bezig = window.bezigGezien;
  dq('[data-act=kiesbestand]').click();
  await wacht(() => window.bezigGezien > bezig && !dq('.uitw-bezig') &&
    (dtekst('.uitw-bestand b') === naam || dq('.uitw-fout[role=alert]')), 60000);
  await wachtTotRustig();
  return { bestand: dtekst('.uitw-bestand b'), telling: dtekst('.uitw-telling'),
    fouten: [...document.querySelectorAll('#uitwDlg .uitw-fout')].map(x => x.textContent.trim()),
    kolommen: document.querySelectorAll('#uitwDlg .uitw-voorbeeld thead th').length - 1 };
};
)";

}  // namespace

// The import tab says which limit of the reader cut a sheet, and shows a refusal of a sound
// workbook that passes a limit as too large, naming the limit and the part: a workbook of one
// row of 13 million cells (370 KB), one of four rows of 300 columns, one of 50,001 rows, and in
// English one cut by both.
TEST(UitwisselScherm, ImportZegtWelkeGrensHetBladAfkapte) {
    VZ_PROGRAMMA_VEREIST("chromium");
    Uitwisselscherm u;
    const std::string m = u.m();
    vzt::schrijf(u.tmp.pad / "een-rij.xlsx", vzt::rij_van_13_miljoen_cellen());
    // Built by hand because the title row and the data rows differ. The first row gets the texts
    // "Kolom 1" to "Kolom 300"; the others get numbers made of the row and the column, so row 2,
    // column 5 holds 2005.
    std::string breed = "<worksheet " + vzt::GRENS_NS + "><sheetData>";
    for (int r = 1; r <= 4; ++r) {
        breed += "<row r=\"" + std::to_string(r) + "\">";
        for (int k = 1; k <= 300; ++k)
            breed += r == 1 ? "<c t=\"inlineStr\"><is><t>Kolom " + std::to_string(k) + "</t></is></c>"
                            : "<c><v>" + std::to_string(r * 1000 + k) + "</v></c>";
        breed += "</row>";
    }
    // The whole sheet stands in the opening part and the repeated part is empty with a count of 0,
    // so the helper serves here just to wrap a finished sheet as a workbook.
    vzt::schrijf(u.tmp.pad / "breed.xlsx", vzt::grenswerkmap({breed, "", "</sheetData></worksheet>", 0}));
    // The first of the 50,001 equal rows is taken as the titles.
    const vzt::Herhaald rijen{"<worksheet " + vzt::GRENS_NS + "><sheetData>", "<row><c t=\"inlineStr\"><is><t>Klant</t></is></c></row>",
                              "</sheetData></worksheet>", 50'001};
    vzt::schrijf(u.tmp.pad / "rijen.xlsx", vzt::grenswerkmap(rijen));
    // A copy with one more row in front, whose second cell stands in column GS. G is the 7th
    // letter and S the 19th, so that is column 7 x 26 + 19 = 201, one past the limit; together
    // with the rows the sheet passes both limits.
    vzt::Herhaald beide = rijen;
    beide.kop += R"(<row><c t="inlineStr"><is><t>Naam</t></is></c><c r="GS1"><v>1</v></c></row>)";
    vzt::schrijf(u.tmp.pad / "beide.xlsx", vzt::grenswerkmap(beide));
    // Three lines for the Dutch run. The fourth is left for the English one, since the counter
    // goes on between starts.
    u.antwoorden(m + "/een-rij.xlsx\n" + m + "/breed.xlsx\n" + m + "/rijen.xlsx\n" + m + "/beide.xlsx\n");
    const auto r = u.draai({
        IMPORT_OPENEN,
        LEZEN + "return await lezen('een-rij.xlsx');",
        "@schermafdruk " + u.afdruk("uitwissel-te-groot-nl.png") + " 1440x880",
        LEZEN + "return await lezen('breed.xlsx');",
        "@schermafdruk " + u.afdruk("uitwissel-kolommen-nl.png") + " 1440x880",
        LEZEN + "return await lezen('rijen.xlsx');",
        "localStorage.setItem('taal', 'en'); return true;",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 7u) << r.run.uit;
    // The refused workbook is the first one chosen, so there is no file to show. A null from the
    // page arrives as JSON null and equals nullptr.
    EXPECT_EQ(r.waarden[1]["bestand"], nullptr);
    // The limit is on XML elements, and the message says that cells and their values both count.
    // That is how a row of 13 million cells can pass a limit of 24 million.
    EXPECT_EQ(r.waarden[1]["fouten"],
              SJson::array({"Deze werkmap is te groot om te lezen: een rij van het deel 'xl/worksheets/sheet1.xml' (blad "
                            "'Blad') heeft meer dan 24.000.000 XML-elementen (cellen en hun waarden), de grens voor één "
                            "rij. Verwijder de overbodige cellen uit die rij en probeer het opnieuw."}))
        << r.waarden[1];
    // Four rows less the titles give 3. Of the 300 columns 200 are kept, and the last of those is
    // GR: 7 x 26 + 18 = 200.
    EXPECT_EQ(r.waarden[3], SJson::parse(R"({"bestand": "breed.xlsx", "telling": "3 rijen met gegevens. De eerste rijen:",
        "fouten": ["Het bestand heeft meer dan 200 kolommen; de kolommen na GR worden niet gelezen."], "kolommen": 200})"));
    EXPECT_EQ(r.waarden[5], SJson::parse(R"({"bestand": "rijen.xlsx", "telling": "49.999 rijen met gegevens. De eerste rijen:",
        "fouten": ["Het bestand is groter dan 50.000 rijen; de rest wordt niet gelezen."], "kolommen": 1})"));

    const auto en = u.draai({
        IMPORT_OPENEN,
        LEZEN + "return await lezen('beide.xlsx');",
        "@schermafdruk " + u.afdruk("uitwissel-afgekapt-en.png") + " 1440x880",
    });
    ASSERT_EQ(en.run.code, 0) << en.run.fout << "\n" << en.run.uit;
    ASSERT_EQ(en.waarden.size(), 3u) << en.run.uit;
    // Both limits are reported, the rows before the columns, each as a message of its own.
    EXPECT_EQ(en.waarden[1]["fouten"], SJson::parse(R"(["The file has more than 50,000 rows; the rest is not read.",
        "The file has more than 200 columns; the columns after GR are not read."])")) << en.waarden[1];
}


// As the user met it with the program's address space limited (prlimit --as) to what it maps
// plus 64 MiB: a workbook of four million rows of inline text and one of 200 MiB of shared
// strings are each refused as too large for this computer's memory, by name, and the window
// stays and reads the next file. Without the limit, a workbook whose one sheet unpacks to 2 GiB
// (2 MB packed, its sizes in the zip64 field) is too large with the limit and the part.
TEST(UitwisselScherm, ImportTeGrootVoorHetGeheugenOfEenZipbom) {
    VZ_PROGRAMMA_VEREIST("chromium");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a limited address space does not fit the sanitizer's shadow memory";
#endif
    Uitwisselscherm u;
    const std::string m = u.m();
    // The workbooks are made here, in the test's own process. The limit on the address space is
    // set later and applies to the program, so it does not stand in the way of building them.
    vzt::schrijf(u.tmp.pad / "rijen.xlsx", vzt::rijen_van_200_mib());
    vzt::schrijf(u.tmp.pad / "teksten.xlsx", vzt::teksten_van_200_mib());
    vzt::schrijf(u.tmp.pad / "bom.xlsx", vzt::blad_van_2_gib(true));
    // The titles are in the opening part and the customer is repeated three times, which gives the
    // 3 rows of data expected below.
    vzt::schrijf(u.tmp.pad / "klein.xlsx",
                 vzt::grenswerkmap({"<worksheet " + vzt::GRENS_NS + R"(><sheetData><row><c t="inlineStr"><is><t>Naam</t></is></c></row>)",
                                    R"(<row><c t="inlineStr"><is><t>Bakkerij Jansen</t></is></c></row>)", "</sheetData></worksheet>", 3}));
    // The small workbook comes after the two that are refused and before the limit is lifted, so
    // reading it shows that the program survived and can still work within the limit.
    u.antwoorden(m + "/rijen.xlsx\n" + m + "/teksten.xlsx\n" + m + "/klein.xlsx\n" + m + "/bom.xlsx\n");
    // The limit is set once the page is open, so starting up is not affected. It is lifted before
    // the last workbook, so that the refusal there comes from the reader's own limit and not from
    // a lack of memory.
    const auto r = u.draai({
        IMPORT_OPENEN,
        "@geheugengrens 64",
        LEZEN + "return await lezen('rijen.xlsx');",
        LEZEN + "return await lezen('teksten.xlsx');",
        "@schermafdruk " + u.afdruk("uitwissel-geheugen-nl.png") + " 1440x880",
        LEZEN + "return await lezen('klein.xlsx');",
        "@geheugengrens uit",
        LEZEN + "return await lezen('bom.xlsx');",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 8u) << r.run.uit;
    // The order to limit the memory answers with the limit it set. Without a number here no limit
    // was in force, and the refusals below would mean nothing.
    EXPECT_TRUE(r.waarden[1]["grens"].is_number()) << r.waarden[1];
    const std::string zin = " is te groot voor het geheugen van deze computer. Sluit andere programma's, of verdeel de "
                            "gegevens over kleinere bestanden, en probeer het opnieuw.";
    // The column count of -1 means that there is no preview: the helper subtracts the corner cell
    // from the header cells, and 0 - 1 = -1. The brackets around the object are needed because the
    // macro would otherwise split it at its commas.
    EXPECT_EQ(r.waarden[2], (SJson{{"bestand", nullptr}, {"telling", nullptr}, {"fouten", {"rijen.xlsx" + zin}}, {"kolommen", -1}}));
    EXPECT_EQ(r.waarden[3], (SJson{{"bestand", nullptr}, {"telling", nullptr}, {"fouten", {"teksten.xlsx" + zin}}, {"kolommen", -1}}));
    EXPECT_EQ(r.waarden[5], SJson::parse(R"({"bestand": "klein.xlsx", "telling": "3 rijen met gegevens. De eerste rijen:",
        "fouten": [], "kolommen": 1})"));
    // The message names the unpacked size limit of a part and the part that passes it, with its
    // sheet, and no longer speaks of the computer's memory.
    EXPECT_EQ(r.waarden[7]["fouten"],
              SJson::array({"Deze werkmap is te groot om te lezen: uitgepakt is het deel 'xl/worksheets/sheet1.xml' (blad "
                            "'Blad') groter dan 256 MiB, de grens voor één deel. Verdeel de gegevens over kleinere "
                            "werkmappen en probeer het opnieuw."}))
        << r.waarden[7];
}

// The import tab counts in the screen's language: the preview of a sheet cut at 50,000 rows
// groups its thousands with "," in English and with "." in Dutch and German, beside the limit
// it names; the English texts are the Part's own.
TEST(UitwisselScherm, ImportTeltInDeTaalVanHetScherm) {
    VZ_PROGRAMMA_VEREIST("chromium");
    Uitwisselscherm u;
    const std::string m = u.m();
    vzt::schrijf(u.tmp.pad / "rijen.xlsx",
                 vzt::grenswerkmap({"<worksheet " + vzt::GRENS_NS + "><sheetData>", "<row><c t=\"inlineStr\"><is><t>Klant</t></is></c></row>",
                                    "</sheetData></worksheet>", 50'001}));
    // The same file three times, one line for each start of the program, as the counter is not
    // reset in between.
    u.antwoorden(m + "/rijen.xlsx\n" + m + "/rijen.xlsx\n" + m + "/rijen.xlsx\n");
    // One row per language, in the order of the runs. Dutch has to come first because the first
    // run starts in it, and a new language has to be added with all its texts.
    const struct {
        // The code that is written to localStorage for the next start and used in the name of the
        // screenshot.
        const char* taal;
        const char* kies;
        const char* kop;
        // Carries the grouping of thousands: 49.999 in Dutch and German, 49,999 in English.
        const char* telling;
        // Groups its own number, the limit of 50,000, in the same way, so the two numbers on the
        // screen cannot follow different rules.
        const char* afgekapt;
    } talen[] = {
        {"nl", "Excel-bestand kiezen…", "De eerste rij bevat de kolomnamen", "49.999 rijen met gegevens. De eerste rijen:",
         "Het bestand is groter dan 50.000 rijen; de rest wordt niet gelezen."},
        {"en", "Choose Excel file…", "The first row contains the column names", "49,999 rows of data. The first rows:",
         "The file has more than 50,000 rows; the rest is not read."},
        {"de", "Excel-Datei wählen…", "Die erste Zeile enthält die Spaltennamen", "49.999 Zeilen mit Daten. Die ersten Zeilen:",
         "Die Datei hat mehr als 50.000 Zeilen; der Rest wird nicht gelesen."},
    };
    // Each run starts in the language the one before it chose (the first in Dutch, the program's own).
    for (std::size_t i = 0; i < std::size(talen); ++i) {
        const auto& t = talen[i];
        SCOPED_TRACE(t.taal);
        // For the first row this gives "en", for the second "de", and for the last one, which has
        // no successor, "nl" again.
        const std::string volgende = i + 1 < std::size(talen) ? talen[i + 1].taal : "nl";
        // The language is changed in the last step, after the texts were read, and counts from the
        // next start. The second step adds the label of the header box to the result of the read,
        // so one comparison covers all the texts of the preview.
        const auto r = u.draai({
            R"(
await wacht(() => window.vzKlaar);
await openen('import');
return dtekst('[data-act=kiesbestand]');
)",
            LEZEN + "const w = await lezen('rijen.xlsx'); w.kop = dq('[data-im=kop]').parentElement.textContent.trim(); return w;",
            "@schermafdruk " + u.afdruk(std::string("uitwissel-telling-") + t.taal + ".png") + " 1440x880",
            "localStorage.setItem('taal', '" + volgende + "'); return true;",
        });
        // Fatal, so the loop stops here. After a failed run the next language may never have been
        // stored, and the later runs would be compared with the wrong texts.
        ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
        ASSERT_EQ(r.waarden.size(), 4u) << r.run.uit;
        EXPECT_EQ(r.waarden[0], t.kies);
        // Compares the whole object, so an extra message or a different number of columns fails as
        // well as a wrong text.
        EXPECT_EQ(r.waarden[1],
                  (SJson{{"bestand", "rijen.xlsx"}, {"telling", t.telling}, {"fouten", {t.afgekapt}}, {"kolommen", 1}, {"kop", t.kop}}));
    }
}
