// The Email settings section, its general documents and the e-mail log window through the
// real window: a copy of a new database with two companies, general documents and log rows,
// page steps in one program start (the screen-test tool's step file), one value per step.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../backup/meldpunt.h"
#include "documentdata.h"
#include "gereedschap.h"
#include "kiesdialoog.h"
#include "mail/instellingen.h"
#include "schermtest.h"
#include "smtp_hulp.h"
#include "testdb.h"

namespace fs = std::filesystem;

namespace vz::test {
namespace {

// Goes in front of each page step. The typ function fires an input event by hand, because
// assigning value from script fires none and the form would not notice the change. The recorded
// calls live on window so that later steps can read them, and apiGehaakt keeps window.api from
// being wrapped again at every step, which would record each call more than once.
const std::string HULP = R"(
const wacht = wachtOp;
const q = s => document.querySelector(s);
const typ = (el, v) => { el = typeof el === 'string' ? q(el) : el; el.focus(); el.value = v; el.dispatchEvent(new Event('input', { bubbles: true })); };
const toastTekst = () => q('#toast').textContent;
const vraag = () => { const v = q('.bevestig-wrap'); return v ? v.querySelector('.dlg-lijf').textContent + v.querySelector('.dlg-f').textContent : null; };
const antwoord = tekst => [...document.querySelectorAll('.bevestig-wrap button')].find(b => b.textContent === tekst).click();
const aanroepen = window.aanroepen || (window.aanroepen = []);
if (!window.apiGehaakt) { const oud = window.api; window.api = (c, a) => { aanroepen.push([c, a]); return oud(c, a); }; window.apiGehaakt = true; }
)";

// `Basis` is the test database the rows go into (the document tests' one for documents).
template <class Basis = TestDb>
struct EmailSchermVan {
    // The run's own folder, and in it the database file that the program opens.
    fs::path map, db;

    template <class F>
    explicit EmailSchermVan(F&& vooraf) {
        // mkdtemp writes the final name over the X's, so it needs a string of its own that can be
        // changed.
        std::string sjabloon = (fs::temp_directory_path() / "vz-emailscherm-XXXXXX").string();
        map = ::mkdtemp(sjabloon.data());
        db = map / "veldorix.sqlite";
        fs::create_directories(map / "bin");
        fs::create_directories(map / "Downloads");
        Basis t;
        // The caller fills the database here, before it is closed and copied.
        vooraf(t);
        { Db dicht = std::move(t.db); }
        // Copied only after the block above has closed the connection, because an open SQLite
        // database can hold changes outside its main file.
        fs::copy_file(t.pad, db);
    }
    ~EmailSchermVan() {
        // With this variable set the folder stays behind, so the steps, database and screenshots
        // of a run can be looked at.
        if (std::getenv("VZ_SCHERMSTAP_BEWAREN")) return;
        std::error_code ec;
        fs::remove_all(map, ec);
    }
    // Where a screenshot goes: VZ_EMAIL_SCHERMAFDRUK when set (to look at), else this folder.
    std::string afdruk(const std::string& naam) const {
        // A variable that is set but empty counts as not set.
        const char* m = std::getenv("VZ_EMAIL_SCHERMAFDRUK");
        return ((m && *m) ? fs::path(m) : map) / naam;
    }
    // Writes the steps to one file, runs the program once over it and returns one value per step.
    // All steps of a call therefore share the same page, and a step can build on what an earlier
    // one typed or opened. Each call is a new program start on the same folder and database.
    std::vector<Json> draaien(const std::vector<std::string>& stappen, const std::vector<std::string>& extra = {}) const {
        std::string bestand;
        for (const auto& s : stappen) {
            if (!bestand.empty()) bestand += "\n---\n";
            // A step that starts with @ is a command for the tool and not page script, so the
            // helpers must not go in front of it.
            bestand += s.starts_with("@") ? s : HULP + s;
        }
        std::ofstream(map / "stappen.txt") << bestand;
        // No session bus: the SMTP password goes to the file store in this run's own folder.
        const std::vector<std::string> omgeving{"VELDORIX_DB=" + db.string(), "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                                "XDG_DOWNLOAD_DIR=" + (map / "Downloads").string(), "DISPLAY=:99",
                                                "PATH=" + (map / "bin").string() + ":" + std::getenv("PATH")};
        std::vector<std::string> alles = extra;
        alles.insert(alles.end(), omgeving.begin(), omgeving.end());
        auto r = toets::schermtest_draaien(map, {"-f", (map / "stappen.txt").string()}, alles);
        std::vector<Json> waarden;
        std::istringstream in(r.uit);
        // Each output line that is not empty is one step's value. Parsing without exceptions turns
        // a broken line into a discarded value, which then fails a comparison instead of ending
        // the test program.
        for (std::string regel; std::getline(in, regel);)
            if (!regel.empty()) waarden.push_back(Json::parse(regel, nullptr, false));
        // These are EXPECT and not ASSERT, because gtest's fatal checks only work in a function
        // that returns void. A short list can thus be returned, so callers check its size before
        // they index it.
        EXPECT_EQ(r.code, 0) << r.fout << "\n" << r.uit;
        EXPECT_EQ(waarden.size(), stappen.size()) << r.fout << "\n" << r.uit;
        return waarden;
    }
    // Sets the language in a program start of its own. It is kept in localStorage, so the next
    // draaien call starts in that language from its first screen on.
    void taal(const std::string& t) const { draaien({"localStorage.setItem('taal', '" + t + "'); return true;"}); }
};

using EmailScherm = EmailSchermVan<>;

// Replaces the companies by two known ones. Only Acme gets a sender address, so that Beta shows
// the case without one. A failed ASSERT leaves this function only, not the test that called it.
void bedrijven(TestDb& t) {
    ASSERT_TRUE(t.db.exec("DELETE FROM company"));
    t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Acme"}});
    t.rij("company", {{"CompanyID", 2}, {"CompanyName", "Beta"}});
    t.rij("companyemail", {{"CompanyID", 1}, {"AfzenderEmailAdres", "info@acme.nl"}, {"AfzenderEmailNaam", "Acme Verkoop"}});
}

// Waits for the page and then for the form itself, as the section is filled some time after open
// returns.
const std::string INSTELLINGEN_OPEN =
    "await wacht(() => window.vzKlaar); Instellingen.open('email'); await wacht(() => q('#instEmail input[name=mlMethode]'));";

TEST(EmailScherm, InstellingenKeuzesOpslaanEnAfzenders) {
    // The function bedrijven is itself the filler that the constructor calls with the test
    // database.
    EmailScherm s(bedrijven);
    s.taal("en");
    // The steps form one session: the refused input of the third is what the fourth finds back
    // after changing tabs, and the fifth starts from the values that discarding restored.
    auto w = s.draaien({
        INSTELLINGEN_OPEN +
            "const keuzes = [...document.querySelectorAll('#instEmail .ml-keuze')].map(l => [l.querySelector('input').value,"
            " l.querySelector('input').checked, l.querySelector('b').textContent]);"
            "const afzenders = [...document.querySelectorAll('#instEmail .ml-afzenders li')].map(li => li.innerHTML);"
            "return {keuzes, afzenders, noot: [...document.querySelectorAll('#instEmail .ml-afzender p')].map(p => p.textContent),"
            " status: q('#instEmail .ml-status').hidden};",
        // smtp with an empty server puts the cursor there; encryption on at port 25 gives 587.
        "q('#instEmail input[value=smtp]').click(); await wachtTotRustig();"
        "const focus = document.activeElement.id;"
        "typ('#ml-poort', '25'); const ssl = q('#ml-ssl'); ssl.click(); await wachtTotRustig();"
        "if (!q('#ml-ssl').checked) q('#ml-ssl').click(); await wachtTotRustig();"
        "return {focus, poort: q('#ml-poort').value, status: q('#instEmail .ml-status').hidden, tekst: q('#instEmail .ml-status').textContent};",
        // A refused save shows in red under the buttons and keeps the input.
        "typ('#ml-host', 'smtp.acme.nl'); typ('#ml-poort', '70000'); q('#mlOpslaan').click();"
        "await wacht(() => q('#instEmail .ml-fout').textContent); return q('#instEmail .ml-fout').textContent;",
        // Leaving the tab and coming back keeps the input; discarding restores the loaded values.
        "toonTab(document.querySelector('#tabs [data-tab]:not([data-tab=instellingen])').dataset.tab); await wachtTotRustig();"
        "Instellingen.open('email'); await wachtTotRustig(); const bewaard = q('#ml-host') && q('#ml-host').value;"
        "q('#mlTerug').click(); await wachtTotRustig();"
        "return {bewaard, na: q('#instEmail input[name=mlMethode]:checked').value};",
        // Ctrl+S saves the own server with user and password; the password field then says it is kept.
        "let gemeld = 0; document.addEventListener('mailinstellingen', () => gemeld++);"
        "q('#instEmail input[value=smtp]').click(); await wachtTotRustig();"
        "typ('#ml-host', 'smtp.acme.nl'); typ('#ml-poort', '587'); typ('#ml-gebruiker', 'ik@acme.nl'); typ('#ml-wachtwoord', 'geheim');"
        "document.dispatchEvent(new KeyboardEvent('keydown', {key: 's', ctrlKey: true, bubbles: true}));"
        "await wacht(() => toastTekst().includes('saved'));"
        "await wacht(() => q('#ml-wachtwoord') && q('#ml-wachtwoord').placeholder);"
        "return {toast: toastTekst(), gemeld, placeholder: q('#ml-wachtwoord').placeholder, veld: q('#ml-wachtwoord').value,"
        " kopie: (q('#ml-kopie').click(), await wachtTotRustig(), q('#ml-kopieAdres').placeholder)};",
        "@schermafdruk " + s.afdruk("email-instellingen.png") + " 1200x900",
    });
    // Fatal, because the lines below index w up to 4.
    ASSERT_EQ(w.size(), 6u);
    EXPECT_EQ(w[0]["keuzes"], Json::parse(R"J([["veldorix", true, "Send via VELDORIX (recommended)"],
        ["mailprogramma", false, "Prepare in my mail program"], ["smtp", false, "Send via my own mail server"]])J"));
    // Compared as innerHTML, so the escaped angle brackets around the address show that it was put
    // in as text and not as markup.
    EXPECT_EQ(w[0]["afzenders"], Json::parse(R"J(["<b>Acme</b> Acme Verkoop &lt;info@acme.nl&gt;",
        "<b>Beta</b> Beta <span class=\"ml-rood\">(no email address for the company)</span>"])J"));
    EXPECT_EQ(w[0]["noot"], Json::parse(R"J(["A document is sent in the name of its own company."])J"));
    EXPECT_EQ(w[0]["status"], true);
    EXPECT_EQ(w[1]["focus"], "ml-host");
    // The step typed 25 and then made sure that encryption ends up switched on, whatever it was at
    // first.
    EXPECT_EQ(w[1]["poort"], "587");
    EXPECT_EQ(w[1]["status"], false);
    EXPECT_EQ(w[1]["tekst"], "Unsaved changes");
    // 70000 lies above 65535, the highest port there is.
    EXPECT_EQ(w[2], "The port is a number: usually 587 (STARTTLS) or 465 (SSL).");
    EXPECT_EQ(w[3]["bewaard"], "smtp.acme.nl");
    // The refused save stored nothing, so discarding falls back to the method that was loaded.
    EXPECT_EQ(w[3]["na"], "veldorix");
    EXPECT_EQ(w[4]["toast"], "Email settings saved");
    // One save sends the page's mailinstellingen event exactly once.
    EXPECT_EQ(w[4]["gemeld"], 1);
    EXPECT_EQ(w[4]["placeholder"], "•••••••• (saved, leave empty to keep)");
    // The field itself stays empty; only the placeholder tells that a password is stored.
    EXPECT_EQ(w[4]["veld"], "");
    // The copy field suggests the company's own sender address.
    EXPECT_EQ(w[4]["kopie"], "info@acme.nl");
}

TEST(EmailScherm, AlgemeneDocumenten) {
    EmailScherm s([](TestDb& t) {
        bedrijven(t);
        // Inserts a document of a given size without building its content: zeroblob makes that
        // many zero bytes inside SQLite. These rows skip the upload check, as they go straight
        // into the table.
        auto doc = [&](const std::string& naam, std::size_t grootte) {
            auto st = t.db.prepare("INSERT INTO companydocuments (CompanyID, LanguageID, FileName, Omschrijving, CompanyDocument) "
                                   "VALUES (-1, 1, ?1, '', zeroblob(?2))");
            ASSERT_TRUE(st);
            st->binden(naam, static_cast<std::int64_t>(grootte));
            ASSERT_TRUE(st->uitvoeren());
        };
        doc("terms.pdf", 12345);
        doc("brochure.pdf", 1500000);
    });
    // Makes a file of the given size in the run's folder and returns its path for the dialog to
    // answer with.
    auto maak = [&](const std::string& naam, std::size_t grootte) {
        std::ofstream(s.map / naam, std::ios::binary) << std::string(grootte, 'x');
        return (s.map / naam).string();
    };
    // The three files are chosen at once in the program's own open dialog.
    toets::kiesdialoog(s.map, {maak("TERMS.pdf", 999) + "\n" + maak("notes", 12345) + "\n" + maak("groot.bin", 10000001)});
    // Reads the table as shown, one list per row with badge, name and size. The steps that use
    // these functions put this text in front of their own script.
    const std::string rijen =
        "const rijen = () => [...document.querySelectorAll('#adKaart tr[data-id]')].map(tr => [tr.querySelector('.ad-badge').textContent,"
        " tr.querySelector('.ad-naam').textContent, tr.querySelector('.ad-grootte').textContent]);"
        "const rij = naam => [...document.querySelectorAll('#adKaart tr[data-id]')].find(tr => tr.querySelector('.ad-naam').textContent === naam);"
        "const melding = () => q('#adKaart .ad-melding') ? q('#adKaart .ad-melding').textContent : null;";
    s.taal("nl");
    // The step that presses the add button returns at once, and the next one waits for the
    // question about replacing. Waiting within the same step would work as well, but the split
    // shows that the flow runs on between steps.
    auto w = s.draaien({
        INSTELLINGEN_OPEN + rijen + "await wacht(() => q('#adKaart tr[data-id]')); return rijen();",
        "q('#adToevoegen').click(); return 1;",
        rijen + "await wacht(() => vraag()); const v = vraag(); antwoord('Vervangen');"
                "await wacht(() => melding() && !melding().endsWith('…'));"
                "return {vraag: v, melding: melding(), rijen: rijen(),"
                " gestuurd: aanroepen.filter(a => a[0] === 'algemeen_document_toevoegen').map(a => a[1].naam)};",
        // A description goes to the back end only when its trimmed text changed.
        rijen + "const oms = rij('notes').querySelector('input'); typ(oms, ' Voor mij ');"
                "oms.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true})); await wachtTotRustig();"
                "oms.value = 'Voor mij  '; oms.dispatchEvent(new Event('blur')); await wachtTotRustig();"
                "return aanroepen.filter(a => a[0] === 'algemeen_document_omschrijving').map(a => a[1].omschrijving);",
        rijen + "rij('TERMS.pdf').querySelector('[data-a=bewaar]').click(); await wacht(() => melding() && melding().startsWith('Opgeslagen'));"
                "const bewaard = melding();"
                "rij('notes').querySelector('[data-a=wis]').click(); await wacht(() => vraag()); const v = vraag(); antwoord('Verwijderen');"
                "await wacht(() => melding() === 'notes verwijderd.');"
                "q('#adStandaard').click(); await wacht(() => melding() && melding().startsWith('Algemene'));"
                "return {bewaard, vraag: v, rijen: rijen(), standaard: melding()};",
        "@schermafdruk " + s.afdruk("email-algemeen.png") + " 1200x1000",
    });
    ASSERT_EQ(w.size(), 6u);
    // Sizes are rounded for display: 12345 bytes shows as 12 kB and 1500000 as 1,5 MB.
    EXPECT_EQ(w[0], Json::parse(R"J([["PDF", "brochure.pdf", "1,5 MB"], ["PDF", "terms.pdf", "12 kB"]])J"));
    // TERMS.pdf is held against the stored terms.pdf without regard to case. The captions of the
    // buttons follow the question because vraag() joins the texts of the dialog's body and foot.
    EXPECT_EQ(w[2]["vraag"], "TERMS.pdf bestaat al. Vervangen?AnnulerenVervangen");
    // The file that is one byte over the limit is reported by name and does not stop the other two
    // from being stored.
    EXPECT_EQ(w[2]["melding"], "2 documenten opgeslagen. groot.bin te groot (10 MB; max. 10 MB)");
    // A name without an extension gets a question mark as its badge. The replaced document shows
    // its new spelling and its new size of 999 bytes.
    EXPECT_EQ(w[2]["rijen"], Json::parse(R"J([["PDF", "brochure.pdf", "1,5 MB"], ["?", "notes", "12 kB"],
        ["PDF", "TERMS.pdf", "999 bytes"]])J"));
    EXPECT_EQ(w[2]["gestuurd"], Json::parse(R"J(["TERMS.pdf", "notes"])J"));  // the large one never went
    const auto dialogen = toets::kiesdialoog_aanroepen(s.map);
    // Three files came from a single dialog, hence the multiple option below.
    ASSERT_EQ(dialogen.size(), 1u);
    EXPECT_NE(std::find(dialogen[0].begin(), dialogen[0].end(), "--title=Documenten kiezen"), dialogen[0].end());
    EXPECT_NE(std::find(dialogen[0].begin(), dialogen[0].end(), "--multiple"), dialogen[0].end());
    // One call only: " Voor mij " was trimmed before it was sent, and "Voor mij  " is the same
    // text after trimming, so leaving the field sent nothing.
    EXPECT_EQ(w[3], Json::parse(R"J(["Voor mij"])J"));
    const std::string downloads = (s.map / "Downloads" / "TERMS.pdf").string();
    EXPECT_EQ(w[4]["bewaard"], "Opgeslagen als " + downloads);
    // The saved file has 999 bytes, the size of the replacing document and not the 12345 of the
    // first.
    EXPECT_EQ(fs::file_size(downloads), 999u);
    EXPECT_NE(w[4]["vraag"].get<std::string>().find("notes verwijderen? Het kan dan niet meer worden meegestuurd"), std::string::npos);
    // Three rows less the deleted notes.
    EXPECT_EQ(w[4]["rijen"].size(), 2u);
    EXPECT_EQ(w[4]["standaard"], "Algemene documenten gaan nu standaard mee.");
}

// Log rows: the moment as a day number, days before today.
void logrij(TestDb& t, double dagen_terug, int status, int soort, int provider, const std::string& aan,
            const std::string& onderwerp, const Json& handle, const std::string& document, const std::string& fout,
            int bijlagen) {
    // The numbered parameters do not follow the order of the arguments: soort is ?3, provider ?4
    // and status ?5. The age is subtracted in days, so 1.1 means one day and 2.4 hours ago. ?8 is
    // used three times with a single bind, and the customer is filled in only when there is a
    // document.
    auto st = t.db.prepare(
        "INSERT INTO emaillog (EventDate, LoginUserID, CardsHandle, Soort, Provider, Status, EmailTO, EmailBCC, Afzender, "
        "Onderwerp, Document, Klant, AantalBijlagen, Foutmelding) VALUES (julianday('now', 'localtime') - 2415018.5 - ?1, 0, "
        "?2, ?3, ?4, ?5, ?6, '', 'info@acme.nl', ?7, ?8, CASE WHEN ?8 = '' THEN '' ELSE 'Klant BV' END, ?9, ?10)");
    ASSERT_TRUE(st) << st.error();
    st->bind(1, dagen_terug);
    // A row without a document stores NULL as its handle and not 0.
    if (handle.is_null()) st->bind(2, nullptr);
    else st->bind(2, handle.get<std::int64_t>());
    st->bind(3, soort).bind(4, provider).bind(5, status).bind(6, aan).bind(7, onderwerp).bind(8, document).bind(9, bijlagen).bind(10, fout);
    auto r = st->uitvoeren();
    ASSERT_TRUE(r) << r.error();
}

TEST(EmailScherm, Logboek) {
    // Checked before the window is started, because the saved workbook is read with openpyxl at
    // the end.
    VZ_VEREIST(python_module_aanwezig("openpyxl"), "python3-openpyxl");
    EmailScherm s([](TestDb& t) {
        bedrijven(t);
        t.rij("klanten", {{"KlantID", 1}, {"Bedrijfsnaam", "Klant BV"}, {"VisibilityFilter", 0}});
        // The card that the first two log rows point to with handle 1; the double-click in the
        // last step opens it.
        t.rij("cards", {{"CardsHandle", 1}, {"MasterID", 1}, {"KlantID", 1}, {"CompanyID", 1}, {"CardType", 0}, {"CardStatus", 2},
                        {"CardID", 1}, {"FullCardID", "F-1"}, {"CardDatum", "2026-12-01"}});
        logrij(t, 1.1, 1, 1, 5, "klant@voorbeeld.nl", "Factuur F-1", 1, "F-1", "", 2);
        logrij(t, 2.1, 0, 1, 1, "klant@voorbeeld.nl", "Factuur F-1", 1, "F-1", "", 1);
        // A row without any details: no address, subject or handle, and -1 for both the provider
        // and the number of attachments.
        logrij(t, 3.1, 1, 0, -1, "", "", nullptr, "", "", -1);
        // The subject holds markup that would set window.geprikt if the page put it in as HTML.
        logrij(t, 4.1, 0, 2, 5, "x@y.nl", "<img src=x onerror=\"window.geprikt=1\">", nullptr, "", "Mailbox vol", 2);
        // Forty days old, so it falls outside the thirty days that the window starts with and
        // appears only after the start date is moved back.
        logrij(t, 40, 1, 1, 5, "oud@voorbeeld.nl", "Oud", nullptr, "", "", 1);
    });
    // A save dialog that answers at once: the script prints the path as if the user had chosen it.
    std::ofstream(s.map / "bin" / "zenity") << "#!/bin/sh\necho '" << (s.map / "log.xlsx").string() << "'\n";
    fs::permissions(s.map / "bin" / "zenity", fs::perms::owner_all);
    s.taal("en");
    // Reads the log's rows as cell texts, so the steps compare what is shown and not what the back
    // end sent.
    const std::string hulp =
        "const cellen = () => [...document.querySelectorAll('.emaillog tbody tr[data-i]')].map(tr => [...tr.children].map(td => td.textContent));"
        "const telling = () => q('.emaillog .el-telling').textContent;";
    // The fourth step holds back the answer to its first request, made with the early start date,
    // until the request for failed mails only has been answered. The date stays at 2000
    // afterwards, which is why the fifth step sees all five rows once the filter is off again.
    auto w = s.draaien({
        "await wacht(() => window.vzKlaar); EmailLog.open(); " + hulp +
            "await wacht(() => cellen().length === 4);"
            "const d = new Date(); const iso = x => x.getFullYear() + '-' + String(x.getMonth() + 1).padStart(2, '0') + '-' + String(x.getDate()).padStart(2, '0');"
            "return {van: q('.el-van').value === iso(new Date(d.getFullYear(), d.getMonth(), d.getDate() - 30)), tot: q('.el-tot').value === iso(d),"
            " rijen: cellen().map(c => c.slice(1)), telling: telling(), geprikt: window.geprikt ?? null};",
        "@schermafdruk " + s.afdruk("emaillog.png") + " 1400x700",
        // The search filters the received rows without asking again.
        hulp + "const voor = aanroepen.filter(a => a[0] === 'emaillog').length;"
               "const z = q('.el-zoek'); z.value = 'mailbox'; z.dispatchEvent(new Event('input'));"
               "const gevonden = cellen().map(c => c[4]); z.value = 'zzz'; z.dispatchEvent(new Event('input'));"
               "const leeg = q('.emaillog .grid-leeg').textContent; z.value = ''; z.dispatchEvent(new Event('input'));"
               "return {gevonden, leeg, vragen: aanroepen.filter(a => a[0] === 'emaillog').length - voor};",
        // An older answer that arrives after a newer one is dropped.
        hulp + "const echt = window.api; let eerste = true;"
               "let los; const vast = new Promise(k => { los = k; });"
               "window.api = async (c, a) => { if (c === 'emaillog' && eerste) { eerste = false; const r = await echt(c, a); await vast; return r; } return echt(c, a); };"
               "q('.el-van').value = '2000-01-01'; q('.el-van').dispatchEvent(new Event('change'));"
               "await wacht(() => !eerste); await wachtTotRustig(); q('.el-mislukt').click(); await wachtTotRustig();"
               "los(); await wachtTotRustig(); window.api = echt;"
               "return {rijen: cellen().length, telling: telling(), opslag: localStorage.getItem('emaillog.mislukt')};",
        hulp + "q('.el-mislukt').click(); await wacht(() => cellen().length === 5);"
               "const oudToast = toastTekst(); q('.el-excel').click(); await wacht(() => toastTekst() !== oudToast);"
               "return toastTekst();",
        // Double-click opens the document and closes the window.
        hulp + "const geopend = []; window.Factuur = {open: r => geopend.push(r)};"
               "const tr = [...document.querySelectorAll('.emaillog tbody tr[data-i]')].find(tr => tr.children[5].textContent === 'F-1');"
               "tr.dispatchEvent(new MouseEvent('dblclick', {bubbles: true})); await wachtTotRustig();"
               "return {geopend, dicht: !q('.emaillog')};",
    });
    ASSERT_EQ(w.size(), 6u);
    EXPECT_EQ(w[0]["van"], true);
    EXPECT_EQ(w[0]["tot"], true);
    // Newest first, without the first column, which depends on the moment of the run. A failed
    // mail with no message gets a fixed text instead, and the row without details says so in its
    // subject and leaves the provider and attachments empty instead of showing -1.
    EXPECT_EQ(w[0]["rijen"], Json::parse(R"J([
        ["✓ Sent", "Document", "klant@voorbeeld.nl", "Factuur F-1", "F-1", "Klant BV", "", "VELDORIX", "2"],
        ["✗ Failed", "Document", "klant@voorbeeld.nl", "Factuur F-1", "F-1", "Klant BV", "No details from the mail provider", "SMTP", "1"],
        ["✓ Sent", "Other", "", "(from before the email log, no details)", "", "", "", "", ""],
        ["✗ Failed", "Reminder", "x@y.nl", "<img src=x onerror=\"window.geprikt=1\">", "", "", "Mailbox vol", "VELDORIX", "2"]])J"));
    EXPECT_EQ(w[0]["telling"], "4 emails · 2 failed");
    // The image tag from the subject never became an element, so its onerror did not run.
    EXPECT_TRUE(w[0]["geprikt"].is_null());
    // The search for "mailbox" found the row by its error message "Mailbox vol", so it looks
    // beyond the subject and ignores case.
    EXPECT_EQ(w[2]["gevonden"], Json::parse(R"J(["<img src=x onerror=\"window.geprikt=1\">"])J"));
    EXPECT_EQ(w[2]["leeg"], "Nothing found for \"zzz\".");
    EXPECT_EQ(w[2]["vragen"], 0);
    // The delayed answer would have brought five rows; two means that it was dropped although it
    // arrived last.
    EXPECT_EQ(w[3]["rijen"], 2);  // the newer request: failed ones since 2000
    EXPECT_EQ(w[3]["telling"], "2 emails · 2 failed");
    // The choice to show only failed mails is remembered in localStorage.
    EXPECT_EQ(w[3]["opslag"], "1");
    EXPECT_EQ(w[4], "Saved: " + (s.map / "log.xlsx").string());
    // The handle and the document number both come from the log row. The page's Factuur object was
    // replaced in the step, so no real document opens.
    EXPECT_EQ(w[5]["geopend"], Json::parse(R"J([{"CardsHandle": 1, "FullCardID": "F-1"}])J")) << w[5];
    EXPECT_EQ(w[5]["dicht"], true);

    // The workbook: one sheet "Email log", the thirteen columns in order, the date as a date,
    // attachments as a number and empty for -1.
    const std::string py =
        "import openpyxl, json, sys\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "ws = wb.worksheets[0]\n"
        "rows = list(ws.iter_rows(values_only=True))\n"
        "print(json.dumps({'namen': wb.sheetnames, 'kop': list(rows[0]), 'datum': type(rows[1][0]).__name__,"
        " 'bijlagen': [r[11] for r in rows[1:]]}))\n";
    // The script goes into a file, as its quotes would otherwise have to survive the shell that
    // popen starts.
    std::ofstream(s.map / "lees.py") << py;
    FILE* p = ::popen(("/usr/bin/python3 " + (s.map / "lees.py").string() + " " + (s.map / "log.xlsx").string()).c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string uit;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) uit.append(buf, n);
    ::pclose(p);
    // Parsed without exceptions, so a Python error that leaves no usable output fails the check
    // below, with the text that was read.
    auto x = Json::parse(uit, nullptr, false);
    ASSERT_TRUE(x.is_object()) << uit;
    EXPECT_EQ(x["namen"], Json::parse(R"J(["Email log"])J"));
    EXPECT_EQ(x["kop"], Json::parse(R"J(["Date", "Time", "Result", "Type", "To", "BCC", "Sender", "Subject", "Document",
        "Customer", "Sent via", "Attachments", "Error message"])J"));
    EXPECT_EQ(x["datum"], "datetime");
    // The rows keep the order of the window, newest first, with the row of forty days ago at the
    // end. The third had -1 and is an empty cell.
    EXPECT_EQ(x["bijlagen"], Json::parse(R"J([2, 1, null, 2, 1])J"));
}

// The two tests use the input as shown, unsaved: a test mail to aiosmtpd and the connection test.
TEST(EmailScherm, TestmailEnVerbindingMetDeInvoer) {
    VZ_VEREIST(aiosmtpd_aanwezig(), "python3-aiosmtpd");
    // A local mail server on a loopback address. The step types the same address and port into the
    // form, and the server has to live until the steps are done.
    PythonServer smtp("127.0.0.31", 20531, {});
    ASSERT_TRUE(smtp.klaar());
    EmailScherm s(bedrijven);
    s.taal("en");
    // The step turns encryption off. It takes a result as final once its text no longer ends in an
    // ellipsis, and it asks the back end for the stored method to show that testing saved nothing.
    auto w = s.draaien({
        INSTELLINGEN_OPEN +
            "q('#instEmail input[value=smtp]').click(); await wachtTotRustig();"
            "typ('#ml-host', '127.0.0.31'); typ('#ml-poort', '20531'); if (q('#ml-ssl').checked) q('#ml-ssl').click(); await wachtTotRustig();"
            "typ('#mlTestAan', 'een@x.nl'); q('#mlTestmail').click();"
            "await wacht(() => q('#instEmail .ml-testuitslag') && !q('#instEmail .ml-testuitslag').textContent.endsWith('…'));"
            "const mail = q('#instEmail .ml-testuitslag').textContent;"
            "q('#mlVerbinding').click();"
            "await wacht(() => q('#instEmail .ml-testuitslag') && !q('#instEmail .ml-testuitslag').textContent.endsWith('…'));"
            "const verbinding = q('#instEmail .ml-testuitslag').textContent;"
            "const opgeslagen = (await api('mail_instellingen', {})).methode;"
            "return {mail, verbinding, opgeslagen, status: q('#instEmail .ml-status').hidden};",
    });
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0]["mail"], "Test email sent to een@x.nl (via 127.0.0.31). Check that it arrives.");
    // No user was typed in, so the connection is made without signing in.
    EXPECT_EQ(w[0]["verbinding"], "Connected to 127.0.0.31 (without signing in).");
    EXPECT_EQ(w[0]["opgeslagen"], "veldorix");  // nothing was saved
    EXPECT_EQ(w[0]["status"], false);           // still unsaved changes
    EXPECT_FALSE(smtp.eerste("rcpt").is_null() && smtp.gebeurtenissen().empty());
}

// The preview's mail panel against the real back end: the sender line and direct sending via
// the mail service, the empty To, and the mail program with a ticked general document.
TEST(EmailScherm, VoorbeeldMailpaneel) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Receives what the program sends to the mail service. Its address is passed in VELDORIX_API,
    // and it has to be there before the program starts and stay until the requests are counted.
    Meldpunt dienst;
    // Uses the document tests' database, because the preview needs a complete invoice with a
    // customer, a line and totals.
    EmailSchermVan<Documenten> s([](Documenten& d) {
        // This address is marked for invoices, and the panel offers it under To.
        d.rij("klantemail", {{"KlantID", 1}, {"Email", "klant@bakkerij.nl"}, {"IsUseOnFactuurEmail", 1}});
        d.document(7, {{"FullCardID", "F-2025-0042"}, {"CardStatus", 2}});
        d.regel(7, 1, {{"Omschrijving", "Eiken tafel"}, {"EenheidsPrijsExclBTW", 750.0}});
        // The totals are stored after the line has been added, as they depend on it.
        d.totalen_opslaan(7);
        d.rij("companydocuments", {{"UniquePK", 5}, {"CompanyID", -1}, {"LanguageID", 1}, {"FileName", "voorwaarden.pdf"},
                                   {"Omschrijving", ""}, {"CompanyDocument", "%PDF-1.4"}});
        ASSERT_TRUE(mail_instellingen_lezen(d.db));
        // Selects sending through the mail service for the first step; the second step switches to
        // the mail program.
        ASSERT_TRUE(d.db.exec("UPDATE email SET ProviderSelection = 5"));
    });
    // Writes each argument on a line of its own, so the path of the mail file can be read back
    // below.
    std::ofstream(s.map / "bin" / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (s.map / "xdg.log").string() << "'\n";
    fs::permissions(s.map / "bin" / "xdg-open", fs::perms::owner_all);
    s.taal("en");
    // Page functions for both steps: the message in the preview panel and the state of the
    // preview.
    const std::string open = R"(
const melding = () => q('#vbMelding') ? q('#vbMelding').textContent : '';
const vb = () => Voorbeeld.staat();
)";
    // The first step tries a To of blanks before it sends for real. The second saves the other
    // method through api rather than the form, so it has to fire the mailinstellingen event itself
    // to let the open panel know. If the mail does not become ready in time, that step returns the
    // panel's state, so the failure shows what was on screen.
    auto w = s.draaien(
        {
            open + "await wacht(() => window.vzKlaar);"
                   "await Factuur.open({CardsHandle: 7, FullCardID: ''}); await wacht(() => q('#factDlg [data-a=voorbeeld]'));"
                   "q('#factDlg [data-a=voorbeeld]').click(); await wacht(() => vb() && vb().open && vb().geladen);"
                   "await wacht(() => q('#vbPaneel [data-a=mail]')); q('#vbPaneel [data-a=mail]').click(); await wacht(() => q('#vbAan'));"
                   "const van = [...document.querySelectorAll('#vbPaneel .vb-klein')].map(d => d.textContent).find(x => x.startsWith('Sent via'));"
                   "const aan = q('#vbAan').value; q('#vbAan').value = '  ';"
                   "q('#vbPaneel [data-a=versturen]').click(); await wachtTotRustig(); const leeg = melding();"
                   "q('#vbAan').value = aan; q('#vbPaneel [data-a=versturen]').click();"
                   "await wacht(() => melding().startsWith('Sent to'), 20000);"
                   "return {van, aan, leeg, verstuurd: melding()};",
            open + "await api('mail_instellingen_opslaan', {...(await api('mail_instellingen', {})), methode: 'mailprogramma'});"
                   "document.dispatchEvent(new CustomEvent('mailinstellingen')); await wachtTotRustig();"
                   "await wacht(() => q('#vbPaneel [data-a=mail]'));"
                   "const vink = q('#vbPaneel input[data-alg=\"5\"]'); if (vink && !vink.checked) vink.click();"
                   "q('#vbPaneel [data-a=mail]').click();"
                   "try { await wacht(() => melding().startsWith('Email to'), 20000); } catch (e) {"
                   " return {klaar: melding(), mi: vb().mi && vb().mi.methode, paneel: vb().paneel, html: q('#vbPaneel').innerHTML.slice(0, 600)}; }"
                   "return {klaar: melding(), vink: !!vink};",
        },
        {"VELDORIX_API=" + dienst.adres()});
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0]["van"], "Sent via VELDORIX, with the name Houtwerk Van Dijk B.V.; replies go to info@houtwerk.nl.");
    EXPECT_EQ(w[0]["aan"], "klant@bakkerij.nl");
    EXPECT_EQ(w[0]["leeg"], "Enter an email address under To.");
    EXPECT_EQ(w[0]["verstuurd"], "Sent to klant@bakkerij.nl (via VELDORIX).");
    std::size_t mails = 0;
    // Adds one for each request whose body mentions send_mail; other requests to the same address
    // do not count.
    for (const auto& o : dienst.ontvangen()) mails += o.inhoud.find("send_mail") != std::string::npos;
    // Exactly one: neither the attempt with a blank To nor the mail made for the mail program went
    // through the service.
    EXPECT_EQ(mails, 1u);
    EXPECT_EQ(w[1]["klaar"], "Email to klant@bakkerij.nl is ready in your mail program.");
    EXPECT_EQ(w[1]["vink"], true);
    // The mail program got the .eml, holding the ticked general document.
    const auto log = log_afwachten(s.map / "xdg.log");
    ASSERT_TRUE(log) << "xdg-open not started";
    // The first line is the first argument, here the path of the mail file.
    const std::string eml = log->substr(0, log->find('\n'));
    EXPECT_TRUE(eml.ends_with(".eml")) << eml;
    // The attachment's name stands in the file as plain text, so a search of the raw content is
    // enough to find it.
    EXPECT_NE(toets::bestand_lezen(eml).find("voorwaarden.pdf"), std::string::npos);
}

}  // namespace
}  // namespace vz::test
