// herinnering_versturen through the real window: the page calls invoke() as the reminders
// window does; the Documents folder and the printers are the test's own.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "cupsd.h"
#include "documentdata.h"
#include "gereedschap.h"
#include "mail/algemeen.h"
#include "mail/instellingen.h"
#include "schermtest.h"
#include "kern/base64.h"
#include "tools/nepdiensten.h"
#include "uitvoer.h"

namespace fs = std::filesystem;
using namespace vz;

namespace {

// A folder of its own with a copy of a new database: invoice 12 ("2024-0012", due long ago)
// for customer 1, whose invoice address is `email`.
struct Herinnermap {
    // The database and the Documents folder both lie inside map, so removing map clears
    // everything. The space in the folder's name makes the tests cover paths with spaces.
    fs::path map, db, documenten;
    // vooraf changes the database before it is copied, so its settings are in place when the
    // window first opens it.
    explicit Herinnermap(const std::string& email, const std::function<void(Db&)>& vooraf = {}) {
        std::string sjabloon = (fs::temp_directory_path() / "vz-herinnering-scherm-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs a string it can change.
        map = ::mkdtemp(sjabloon.data());
        db = map / "veldorix.sqlite";
        documenten = map / "Mijn documenten";
        vz::test::Documenten d;
        d.document(12, {{"FullCardID", "2024-0012"}, {"VervalDatum", "2024-03-01"}});
        d.regel(12, 1, {{"Omschrijving", "Eiken tafel"}, {"EenheidsPrijsExclBTW", 1020.30}});
        // The totals depend on the invoice line, so they are stored after it has been added.
        d.totalen_opslaan(12);
        // An empty address adds no row at all, which makes a customer without an invoice address.
        if (!email.empty()) d.rij("klantemail", {{"KlantID", 1}, {"Email", email}, {"IsUseOnFactuurEmail", 1}});
        if (vooraf) vooraf(d.db);
        { Db dicht = std::move(d.db); }
        // The block above moves the connection into a local that ends there, so it is gone before
        // the file is copied. After that d.db must not be used again; waarde reads the copy.
        fs::copy_file(d.pad, db);
    }
    ~Herinnermap() {
        // With an error code remove_all does not throw on a file system error, which matters in a
        // destructor.
        std::error_code ec;
        fs::remove_all(map, ec);
    }
    // Runs the script in the window with the test's own database and Documents folder, added to
    // the variables the caller gives. Runs of one Herinnermap share both, so a later run finds
    // what an earlier one recorded and saved.
    vz::toets::Schermrun draaien(const std::string& script, std::vector<std::string> extra = {}) {
        extra.push_back("VELDORIX_DB=" + db.string());
        extra.push_back("XDG_DOCUMENTS_DIR=" + documenten.string());
        return vz::toets::schermtest_draaien(map, {script}, extra);
    }
    std::string waarde(const std::string& sql) { return vz::test::db_waarde(db, sql); }
    // Lists folders as well as files, relative to Documents: one PDF in one folder gives two
    // entries. It is sorted because a directory is read in no fixed order. A folder that was never
    // created gives an empty list.
    std::vector<std::string> bestanden() {
        std::vector<std::string> uit;
        if (fs::exists(documenten))
            for (const auto& e : fs::recursive_directory_iterator(documenten))
                uit.push_back(fs::relative(e.path(), documenten).string());
        std::sort(uit.begin(), uit.end());
        return uit;
    }
};

// Four values in one string: the reminder step, the invoice's status, whether it went by e-mail,
// and the number of reminder rows in the history. After one second step on paper it reads
// "2,11,0,1"; an untouched invoice gives "0,0,0,0".
constexpr const char* kStand = "SELECT IFNULL(HerinneringSeverity, 0) || ',' || CardStatus || ',' || "
                               "IsIncludedOrgCardHerinnering || ',' || (SELECT COUNT(*) FROM cardactionlog WHERE "
                               "Category IN (1, 2, 3)) FROM cards WHERE CardsHandle = 12";

// Makes the page script. It catches a refusal and returns it as fout, so a refused reminder still
// ends the run normally and the test can compare the text.
std::string versturen(const char* via, int stap = 2, const char* taal = "nl") {
    return std::string("try { return {ok: await invoke('herinnering_versturen', {cardsHandle: 12, stap: ") +
           std::to_string(stap) + ", via: '" + via + "', taal: '" + taal + "'})}; } catch (e) { return {fout: String(e)}; }";
}

Json antwoord(const vz::toets::Schermrun& r) {
    EXPECT_EQ(r.code, 0) << r.fout;
    // Parsing without exceptions gives a value that is not an object when the output is no JSON,
    // so the check below can show the raw output.
    auto j = Json::parse(r.uit, nullptr, false);
    EXPECT_TRUE(j.is_object()) << r.uit << r.fout;
    return j;
}

}  // namespace

TEST(HerinneringScherm, ZonderAdresGeenMail) {
    VZ_PROGRAMMA_VEREIST("chromium");
    Herinnermap m("");
    Json a = antwoord(m.draaien(versturen("email", 2, "en")));
    EXPECT_EQ(a["fout"], "This customer has no email address for invoices; choose PDF.") << a;
    // The refusal comes before anything is made or recorded: no file, and an untouched invoice.
    EXPECT_EQ(m.bestanden(), std::vector<std::string>{});
    EXPECT_EQ(m.waarde(kStand), "0,0,0,0");
}

TEST(HerinneringScherm, PdfInDocumenten) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    Herinnermap m("boek@bakkerij.nl");
    // The date comes from SQLite in local time, because it must equal the date in the folder's
    // name.
    const std::string vandaag = m.waarde("SELECT date('now', 'localtime')");
    Json a = antwoord(m.draaien(versturen("pdf")));
    const fs::path map = m.documenten / ("Herinneringen " + vandaag);
    // For a PDF the answer names the folder but no recipient.
    EXPECT_EQ(a["ok"], Json({{"map", map.string()}, {"aan", ""}})) << a;
    // Letter and invoice are joined into a single file named after the letter; step 2 is called
    // Aanmaning.
    ASSERT_EQ(m.bestanden(), (std::vector<std::string>{"Herinneringen " + vandaag,
                                                        "Herinneringen " + vandaag + "/Aanmaning 2024-0012.pdf"}));
    const fs::path pdf = map / "Aanmaning 2024-0012.pdf";
    const std::string info = vz::test::opdracht_uitvoer("pdfinfo '" + pdf.string() + "'");
    EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << "letter plus invoice: " << info;
    const std::string eerste = vz::test::opdracht_uitvoer("pdftotext -f 1 -l 1 '" + pdf.string() + "' -");
    EXPECT_NE(eerste.find("Aanmaning"), std::string::npos) << "the letter's page first: " << eerste;
    EXPECT_NE(eerste.find("185,18"), std::string::npos) << eerste;
    EXPECT_EQ(m.waarde(kStand), "2,11,0,1");

    // An English screen names the folder in English, though the letter stays Dutch.
    Json b = antwoord(m.draaien(versturen("pdf", 1, "en")));
    EXPECT_EQ(b["ok"]["map"], (m.documenten / ("Reminders " + vandaag)).string()) << b;
    EXPECT_TRUE(fs::exists(m.documenten / ("Reminders " + vandaag) / "Herinnering 2024-0012.pdf"));

    // Any other way: both PDFs in the folder, not joined, nothing mailed, recorded without e-mail.
    Json c = antwoord(m.draaien(versturen("fax", 3)));
    // The screen language is Dutch again by default, so this run writes to the first folder, not
    // to the English one.
    EXPECT_EQ(c["ok"], Json({{"map", map.string()}, {"aan", ""}})) << c;
    EXPECT_TRUE(fs::exists(map / "Ingebrekestelling 2024-0012.pdf"));
    EXPECT_TRUE(fs::exists(map / "Factuur 2024-0012.pdf"));
    // The third run on this database: step 3 with status 12, and three history rows, one for each
    // run.
    EXPECT_EQ(m.waarde(kStand), "3,12,0,3");
}

TEST(HerinneringScherm, AfdrukkenBriefDanFactuur) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("/usr/sbin/cupsd");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    Herinnermap m("boek@bakkerij.nl");
    // Two printers, of which Standaard is the default, so the test can tell a chosen printer from
    // the fallback.
    vz::test::PrivateCups cups({{"Standaard", true}, {"Kantoor"}});
    ASSERT_TRUE(cups.klaar);
    Json a = antwoord(m.draaien(versturen("afdrukken"), {"VELDORIX_ZEV_PRINTER=Kantoor"}));
    EXPECT_EQ(a["ok"], Json({{"map", nullptr}, {"aan", ""}})) << a;
    // Two jobs, since letter and invoice are printed separately and not joined as in the PDF.
    EXPECT_EQ(cups.banen("Kantoor"), 2);
    EXPECT_EQ(cups.banen("Standaard"), 0);
    // CUPS names a spooled file after its job number, so d00001 is the first job. Finding the
    // letter there and the invoice in d00002 proves the order of printing.
    const std::string brief = vz::test::opdracht_uitvoer("pdftotext '" + (cups.map / "spool" / "d00001-001").string() + "' -");
    const std::string factuur = vz::test::opdracht_uitvoer("pdftotext '" + (cups.map / "spool" / "d00002-001").string() + "' -");
    EXPECT_NE(brief.find("Aanmaning"), std::string::npos) << brief;
    EXPECT_NE(factuur.find("Eiken tafel"), std::string::npos) << factuur;
    // Printing leaves nothing in Documents, which fits the null folder in the answer.
    EXPECT_EQ(m.bestanden(), std::vector<std::string>{});
    EXPECT_EQ(m.waarde(kStand), "2,11,0,1");

    // Without the variable: the default printer.
    Json b = antwoord(m.draaien(versturen("afdrukken", 3)));
    EXPECT_TRUE(b["ok"].is_object()) << b;
    // This printer had no jobs after the first run, so both come from this one.
    EXPECT_EQ(cups.banen("Standaard"), 2);
}

TEST(HerinneringScherm, RegistratieGeweigerd) {
    VZ_PROGRAMMA_VEREIST("chromium");
    Herinnermap m("boek@bakkerij.nl");
    {
        // The history refuses reminder rows: the letter is made, its registration fails.
        auto c = Db::openen(m.db.string());
        ASSERT_TRUE(c);
        // ABORT makes the insert fail with the text "vol", which returns at the end of the message
        // below. The WHEN clause leaves other history rows alone.
        ASSERT_TRUE(c->exec("CREATE TRIGGER weiger BEFORE INSERT ON cardactionlog WHEN NEW.Category IN (1, 2, 3) "
                            "BEGIN SELECT RAISE(ABORT, 'vol'); END"));
    }
    Json a = antwoord(m.draaien(versturen("pdf", 1, "en")));
    EXPECT_EQ(a["fout"], "The reminder has been made, but was not recorded on the invoice: Registering reminder: vol")
        << a;
    // Two entries: the folder and the PDF in it.
    EXPECT_EQ(m.bestanden().size(), 2u) << "the PDF stays for the user";
    // Only the history row was refused, yet the step and the status are unchanged too: the
    // registration succeeds or fails as a whole.
    EXPECT_EQ(m.waarde(kStand), "0,0,0,0");
}

TEST(HerinneringScherm, MailprogrammaKrijgtEml) {
    VZ_PROGRAMMA_VEREIST("chromium");
    Herinnermap m("boek@bakkerij.nl", [](Db& db) {
        ASSERT_TRUE(mail_instellingen_lezen(db));
        // With this setting the program does not send the mail itself: it writes an .eml file and
        // hands it to the desktop's mail program through xdg-open.
        ASSERT_TRUE(db.exec("UPDATE email SET ProviderSelection = 0"));
        ASSERT_TRUE(algemeen_document_toevoegen(db, "voorwaarden.txt", "dm9vcndhYXJkZW4=", ""));
        // Documents marked as standard go along with the mail without being named in the command.
        ASSERT_TRUE(algemene_documenten_standaard(db, true));
    });
    fs::create_directories(m.map / "bin");
    // A small script that writes each argument on its own line to xdg.log, so the test sees what
    // would be opened. The stream is a temporary and closes at the end of the statement, before
    // the file is made executable and run.
    std::ofstream(m.map / "bin" / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (m.map / "xdg.log").string()
                                             << "'\n";
    fs::permissions(m.map / "bin" / "xdg-open", fs::perms::owner_all);
    const std::string vandaag = m.waarde("SELECT date('now', 'localtime')");
    // The test's folder comes first in PATH so that its xdg-open is found before the system's; the
    // rest stays so that other programs can still be found.
    Json a = antwoord(m.draaien(versturen("email", 3), {"PATH=" + (m.map / "bin").string() + ":" + std::getenv("PATH")}));
    const fs::path map = m.documenten / ("Herinneringen " + vandaag);
    EXPECT_EQ(a["ok"], Json({{"map", map.string()}, {"aan", "boek@bakkerij.nl"}})) << a;
    const std::string d = "Herinneringen " + vandaag;
    // By e-mail the letter and the invoice stay separate files, beside the .eml that carries them.
    EXPECT_EQ(m.bestanden(), (std::vector<std::string>{d, d + "/Factuur 2024-0012.pdf", d + "/Ingebrekestelling 2024-0012.eml",
                                                        d + "/Ingebrekestelling 2024-0012.pdf"}));
    const std::string eml = vz::toets::bestand_lezen(map / "Ingebrekestelling 2024-0012.eml");
    // This header marks the message as a draft that the user still has to send.
    EXPECT_NE(eml.find("X-Unsent: 1"), std::string::npos);
    EXPECT_NE(eml.find("To: boek@bakkerij.nl"), std::string::npos);
    const auto brief = eml.find("filename=\"Ingebrekestelling 2024-0012.pdf\""),
               factuur = eml.find("filename=\"Factuur 2024-0012.pdf\""), algemeen = eml.find("filename=\"voorwaarden.txt\"");
    EXPECT_TRUE(brief != std::string::npos && factuur != std::string::npos && algemeen != std::string::npos) << eml;
    EXPECT_LT(brief, factuur);
    EXPECT_LT(factuur, algemeen) << "the general documents after the two PDFs";
    std::string xdg;
    // The window may answer before the script has written its log, so the test tries up to 100
    // times with 50 ms between, about five seconds in all.
    for (int i = 0; i < 100 && xdg.empty(); ++i) {
        xdg = vz::toets::bestand_lezen(m.map / "xdg.log");
        if (xdg.empty()) ::usleep(50'000);
    }
    // Exactly one line: opened once, with the path as the only argument.
    EXPECT_EQ(xdg, (map / "Ingebrekestelling 2024-0012.eml").string() + "\n");
    EXPECT_EQ(m.waarde(kStand), "3,12,1,1") << "recorded as sent by e-mail";
}

TEST(HerinneringScherm, AlleenKijkenOpKlantenWeigert) {
    VZ_PROGRAMMA_VEREIST("chromium");
    Herinnermap m("boek@bakkerij.nl");
    // Makes Anna, then a role that may only view customers, and Bert with that role, who signs in
    // after the sign-out. The reminder is then sent as Bert. It has its own invoke command and
    // does not pass through "call", so it has to check the rights itself.
    const std::string script = R"(
        const c = (cmd, args = {}) => invoke('call', {cmd, args, taal: 'en'});
        await c('gebruiker_opslaan', {gebruiker: {naam: 'Anna', loginNaam: 'anna', rolId: 1, wachtwoord: 'geheim1'}});
        const rol = await c('rol_opslaan', {rol: {naam: 'Klanten kijken', rechten: {onderdelen: {klanten: 1}}}});
        await c('gebruiker_opslaan', {gebruiker: {naam: 'Bert', loginNaam: 'bert', rolId: rol.id, wachtwoord: 'geheim2'}});
        await c('afmelden');
        await c('aanmelden', {loginNaam: 'bert', wachtwoord: 'geheim2'});
        )" + versturen("pdf", 1, "en");
    Json a = antwoord(m.draaien(script));
    EXPECT_EQ(a["fout"], "You may only view Customers & invoices, not change it. Ask the administrator for more rights "
                         "(Settings → Users).")
        << a;
    // The rights are checked before the letter is made, so no file or folder is left behind.
    EXPECT_EQ(m.bestanden(), std::vector<std::string>{});
    EXPECT_EQ(m.waarde(kStand), "0,0,0,0");
}

TEST(HerinneringScherm, DirectPerMail) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    vz::test::Nepdiensten dienst;
    Herinnermap m("boek@bakkerij.nl", [](Db& db) {
        ASSERT_TRUE(mail_instellingen_lezen(db));
        // With this setting the program sends through the mail service, whose address the run gets
        // from VELDORIX_API; the requests are then read back from dienst.
        ASSERT_TRUE(db.exec("UPDATE email SET ProviderSelection = 5"));
        ASSERT_TRUE(algemeen_document_toevoegen(db, "voorwaarden.txt", "dm9vcndhYXJkZW4=", ""));
        ASSERT_TRUE(algemene_documenten_standaard(db, true));
    });
    Json a = antwoord(m.draaien(versturen("email", 2),
                                {"VELDORIX_API=" + dienst.adres() + "/veldorix-api/index.php"}));
    EXPECT_EQ(a["ok"], Json({{"map", nullptr}, {"aan", "boek@bakkerij.nl"}})) << a;
    Json mail;
    for (const auto& v : dienst.verzoeken()) {
        // Other requests may arrive as well, with a body that is no JSON or with another action;
        // these are skipped.
        Json j = Json::parse(v.inhoud, nullptr, false);
        if (j.is_object() && j.value("action", "") == "send_mail") mail = j["message"];
    }
    ASSERT_TRUE(mail.is_object()) << "the mail service got the mail";
    EXPECT_EQ(mail["Subject"], "Factuur 2024-0012 (Aanmaning)");
    // The order matters to the reader of the mail: letter, invoice, then the general document.
    ASSERT_EQ(mail["Attachments"].size(), 3u) << mail["Attachments"];
    EXPECT_EQ(mail["Attachments"][0]["Name"], "Aanmaning 2024-0012.pdf");
    EXPECT_EQ(mail["Attachments"][1]["Name"], "Factuur 2024-0012.pdf");
    EXPECT_EQ(mail["Attachments"][2]["Name"], "voorwaarden.txt");
    // The content travels as base64; once decoded it must begin with the signature of a PDF file.
    auto brief = base64_decoderen(mail["Attachments"][0]["Content"].get<std::string>());
    ASSERT_TRUE(brief);
    EXPECT_EQ(std::string(brief->begin(), brief->begin() + 5), "%PDF-");
    // group_concat would give "2,2" for two rows, so this also proves that the mail was logged
    // once.
    EXPECT_EQ(m.waarde("SELECT group_concat(Soort, ',') FROM emaillog"), "2") << "a reminder in the e-mail log";
    EXPECT_EQ(m.bestanden(), std::vector<std::string>{});
    std::size_t over = 0;
    // Searches the whole test folder and not just Documents, so that PDFs left in a working folder
    // are found too.
    for (const auto& e : fs::recursive_directory_iterator(m.map))
        over += e.path().extension() == ".pdf";
    EXPECT_EQ(over, 0u) << "the mail folder is gone";
    // The same step and status as on paper, but with the third value at 1 because it went by
    // e-mail.
    EXPECT_EQ(m.waarde(kStand), "2,11,1,1");
}
