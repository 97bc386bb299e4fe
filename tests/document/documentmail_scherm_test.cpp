// Sending a document by e-mail through the real window: document_versturen sends its PDF to
// a stand-in of the maker's mail service, document_mail hands a mail file to a recording
// xdg-open; the product image's two mail roads go through the same pieces.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <httplib.h>
#include <gtest/gtest.h>

#include "documentdata.h"
#include "gereedschap.h"
#include "kern/base64.h"
#include "mail/instellingen.h"
#include "schermtest.h"
#include "tools/nepmaildienst.h"
#include "uitvoer.h"

namespace vz::test {
namespace {

namespace fs = std::filesystem;

// The mail service refuses a mail whose subject is "faal".
struct Maildienst : NepMaildienst {
    Maildienst() {
        antwoord = [](const Json& j, httplib::Response& a) {
            if (j["message"]["Subject"] == "faal") antwoorden(a, 500, "<html>kapot</html>", "text/html");
        };
    }
};

struct Zaak {
    fs::path map, db;
    Zaak() {
        // mkdtemp writes the unique name over the six X's in place, so it needs a writable buffer
        // and not a literal.
        std::string sjabloon = "/tmp/vz-documentmail-XXXXXX";
        map = ::mkdtemp(sjabloon.data());
        db = map / "zaak.sqlite";
        Documenten d;
        d.rij("klantemail", {{"KlantID", 1}, {"Email", "klant@bakkerij.nl"}, {"IsUseOnFactuurEmail", 1}});
        // Customer 2 gets no row in klantemail. Document 8 belongs to it and so tries the road
        // without a known address.
        d.rij("klanten", {{"KlantID", 2}, {"Bedrijfsnaam", "Zonder adres"}});
        d.document(7, {{"FullCardID", "F-2025-0042"}});
        d.regel(7, 1, {{"Omschrijving", "Eiken tafel"}, {"EenheidsPrijsExclBTW", 750.0}});
        d.document(8, {{"FullCardID", "F-2025-0043"}, {"KlantID", 2}});
        d.rij("companydocuments", {{"UniquePK", 5}, {"FileName", "voorwaarden.pdf"}, {"CompanyDocument", "%PDF-1.4"}});
        EXPECT_TRUE(mail_instellingen_lezen(d.db));
        EXPECT_TRUE(d.db.exec("UPDATE email SET ProviderSelection = 5"));
        { Db dicht = std::move(d.db); }
        // copy_file takes only the one file, so the handle is moved into a scope and closed just
        // before; anything SQLite still kept beside the database would be missed. Only d.db was
        // moved from, so d.pad is still valid.
        fs::copy_file(d.pad, db);
        fs::create_directories(map / "bin");
    }
    ~Zaak() { fs::remove_all(map); }
    fs::path mailmap() const { return map / ("VELDORIX-ZEV-" + std::to_string(::getuid())) / "mail"; }
    std::size_t mailmappen() const {
        std::size_t n = 0;
        std::error_code ec;
        // Opening with an error_code makes a missing mail folder count as 0 instead of throwing.
        for (auto it = fs::directory_iterator(mailmap(), ec); !ec && it != fs::directory_iterator(); ++it) ++n;
        return n;
    }
    std::string waarde(const std::string& sql) const { return db_waarde(db, sql); }
    // Runs the script in the window against this database and gives back the object it returns.
    // `pad` is the whole PATH of that run, so the caller decides which xdg-open can be found, if
    // any.
    Json draaien(const std::string& script, const std::string& pad, const std::string& api) {
        const auto run = toets::schermtest_draaien(
            map, {script}, {"VELDORIX_DB=" + db.string(), "VELDORIX_API=" + api, "DISPLAY=:99", "PATH=" + pad});
        EXPECT_EQ(run.code, 0) << run.fout;
        // Parsing without exceptions turns bad output into a value that is no object, so the check
        // below fails with both output streams shown.
        auto j = Json::parse(run.uit, nullptr, false);
        EXPECT_TRUE(j.is_object()) << run.uit << run.fout;
        return j;
    }
};

void programma(const fs::path& pad, const std::string& inhoud) {
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before it is made executable and run.
    std::ofstream(pad) << "#!/bin/sh\n" << inhoud;
    fs::permissions(pad, fs::perms::owner_all);
}

// Waits until the log holds the wanted number of lines, at most 100 times 50 ms, so about five
// seconds. Counting line ends keeps a half-written line from passing. After the last try it
// returns what is there, so the caller's check can print it.
std::string xdg_log(const fs::path& p, std::size_t regels) {
    std::string s;
    for (int i = 0; i < 100; ++i) {
        s = toets::bestand_lezen(p);
        if (static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')) >= regels) break;
        ::usleep(50'000);
    }
    return s;
}

TEST(DocumentMailScherm, VersturenEnKlaarzetten) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    Zaak z;
    Maildienst dienst;
    // Writes one line per argument and appends, so several calls share one log. Because "$@" is
    // quoted, a path stays on one line, and an extra argument would show up as a line of its own.
    programma(z.map / "bin" / "xdg-open", "printf '%s\\n' \"$@\" >> '" + (z.map / "xdg.log").string() + "'\n");
    // The raw string passes the backslash escapes on to JavaScript, where btoa encodes the PNG
    // signature. Calls that should be refused are caught one by one, so the script reaches its
    // return and all outcomes are checked from one browser run.
    const std::string script = R"(
      const ok = await invoke('document_versturen', {cardsHandle: 7, aan: 'klant@bakkerij.nl; boek@bakkerij.nl',
                                                     onderwerp: 'Factuur F-2025-0042', tekst: '<p>Bijgaand</p>'});
      let faal; try { await invoke('document_versturen', {cardsHandle: 7, aan: 'klant@bakkerij.nl',
                                                          onderwerp: 'faal', tekst: 'x', algemeen: [5]}); }
      catch (e) { faal = e; }
      const mail = await invoke('document_mail', {cardsHandle: 7, algemeen: [5]});
      const zonder = await invoke('document_mail', {cardsHandle: 8});
      let weg; try { await invoke('document_mail', {cardsHandle: 7, algemeen: [5, 999]}); } catch (e) { weg = e; }
      const p = await api('product_opslaan', {code: 'K1', omschrijving: 'Kabel', prijs: 2.5});
      const b = await api('productafbeelding_toevoegen', {productId: p.id, naam: 'kabel.png',
                                                          data: btoa('\x89PNG\r\n\x1a\n' + 'rest')});
      const beeldmail = await api('productafbeelding_mailen', {id: b.id, aan: 'klant@bakkerij.nl', onderwerp: 'Kabel',
                                                               tekst: 'Zie foto', cardsHandle: 7});
      const beeldeml = await invoke('productafbeelding_eml', {id: b.id, aan: '', onderwerp: 'Kabel', tekst: 't',
                                                              taal: 'nl'});
      return {ok, faal, mail, zonder, weg, beeldmail, beeldeml};)";
    Json j = z.draaien(script, (z.map / "bin").string() + ":" + std::getenv("PATH"), dienst.adres());

    // document_versturen: the PDF as bijlage, algemeen [] when absent, no folder left.
    EXPECT_EQ(j["ok"], (Json{{"aan", "klant@bakkerij.nl, boek@bakkerij.nl"}, {"via", "VELDORIX"}}));
    EXPECT_EQ(j["faal"], "Versturen via VELDORIX is mislukt (HTTP 500).");
    const auto mails = dienst.mails();
    // Three mails: the first sending, the refused one, which is recorded too, and the product
    // image. The two roads that hand over a mail file do not reach the service.
    ASSERT_EQ(mails.size(), 3u);
    const Json& eerste = mails[0]["message"];
    ASSERT_EQ(eerste["Attachments"].size(), 1u);
    const std::string naam = eerste["Attachments"][0]["Name"];
    EXPECT_NE(naam.find("F-2025-0042"), std::string::npos) << naam;
    EXPECT_EQ(eerste["Attachments"][0]["ContentType"], "application/pdf");
    auto pdf = base64_decoderen(eerste["Attachments"][0]["Content"].get<std::string>());
    ASSERT_TRUE(pdf);
    const fs::path ontvangen = z.map / "ontvangen.pdf";
    // Written to disk so that pdfinfo can judge the decoded attachment: it must be a readable PDF
    // whose page size is reported as A4.
    std::ofstream(ontvangen, std::ios::binary).write(reinterpret_cast<const char*>(pdf->data()),
                                                      static_cast<std::streamsize>(pdf->size()));
    EXPECT_NE(opdracht_uitvoer("pdfinfo '" + ontvangen.string() + "'").find("(A4)"), std::string::npos);
    EXPECT_EQ(mails[1]["message"]["Attachments"].size(), 2u);
    // The document's own PDF comes first, the chosen general document after it.
    EXPECT_EQ(mails[1]["message"]["Attachments"][1]["Name"], "voorwaarden.pdf");
    // Status and Soort of each log row: 1:1 is the sent document, 0:1 the refused one and 1:3 the
    // product image. A failed sending is thus logged as well, while preparing a mail file adds no
    // row here.
    EXPECT_EQ(z.waarde("SELECT group_concat(Status || ':' || Soort, ',') FROM emaillog"), "1:1,0:1,1:3");

    // document_mail: the mail file beside the PDF, handed over as one argument, recorded.
    const std::string pdfpad = j["mail"]["pdf"];
    EXPECT_EQ(j["mail"]["aan"], "klant@bakkerij.nl");
    // Two levels up, because the PDF lies in a folder of its own inside the mail folder.
    EXPECT_EQ(fs::path(pdfpad).parent_path().parent_path(), z.mailmap());
    const fs::path eml = fs::path(pdfpad).replace_extension("eml");
    const std::string emltekst = toets::bestand_lezen(eml);
    // rfind from position 0 can match only at the start, so this header must open the file.
    // Outlook shows a mail marked X-Unsent as a draft that can still be edited.
    EXPECT_EQ(emltekst.rfind("X-Unsent: 1\r\n", 0), 0u);
    EXPECT_NE(emltekst.find("To: klant@bakkerij.nl"), std::string::npos);
    EXPECT_NE(emltekst.find("voorwaarden.pdf"), std::string::npos);
    EXPECT_EQ(j["zonder"]["aan"], "");
    // General document 5 exists and 999 does not; one missing document refuses the whole call.
    EXPECT_EQ(j["weg"], "Dit algemene document bestaat niet meer.");
    // Folders left: the two mail files and the product image's; the failed sending and the
    // vanished general document left none.
    EXPECT_EQ(z.mailmappen(), 3u);
    const std::string xdg = xdg_log(z.map / "xdg.log", 3);
    // The added line end in front makes the path match a whole line, not the tail of a longer one.
    EXPECT_NE(("\n" + xdg).find("\n" + eml.string() + "\n"), std::string::npos) << xdg;
    EXPECT_NE(xdg.find("/afbeelding.eml\n"), std::string::npos) << xdg;
    EXPECT_EQ(z.waarde("SELECT group_concat(Category || ':' || Omschrijving, '|') FROM cardactionlog WHERE "
                       "CardsHandle = 7 AND Omschrijving <> 'Gelukt'"),
              "7:Klaargezet");

    // The product image by mail: kind 3, no document.
    EXPECT_EQ(j["beeldmail"], (Json{{"aan", "klant@bakkerij.nl"}, {"via", "VELDORIX"}}));
    EXPECT_EQ(mails[2]["message"]["Attachments"][0]["Name"], "kabel.png");
    EXPECT_EQ(j["beeldeml"], nullptr);
}

TEST(DocumentMailScherm, ZonderMailprogramma) {
    VZ_PROGRAMMA_VEREIST("chromium");
    Zaak z;
    Maildienst dienst;
    // Only the browser is on the path: xdg-open cannot be started.
    fs::create_symlink("/usr/bin/chromium", z.map / "bin" / "chromium");
    Json j = z.draaien(
        "let fout; try { await invoke('document_mail', {cardsHandle: 7}); } catch (e) { fout = e; } return {fout};",
        (z.map / "bin").string(), dienst.adres());
    EXPECT_EQ(j["fout"], "Er is geen mailprogramma dat .eml-bestanden opent (zoals Outlook of Thunderbird).");
    // Nothing is logged as prepared when no mail program could be started, yet the folder with the
    // mail file stays.
    EXPECT_EQ(z.waarde("SELECT COUNT(*) FROM cardactionlog WHERE Category = 7"), "0");
    EXPECT_EQ(z.mailmappen(), 1u);
}

}  // namespace
}  // namespace vz::test
