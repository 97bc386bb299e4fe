// The screen for a database that was gone at start, through the real window: its texts and
// choices by the state of the folder and by a database fixed from outside, keys that cannot
// close it, a refused and a cancelled choice, and a new database at the same place.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "schermcomputer.h"

using namespace vz;
using vz::toets::Computer;
using vz::toets::wacht;
namespace fs = std::filesystem;

namespace {

// What the screen shows, as one value.
const std::string SCHERM =
    wacht("document.getElementById('dbWeg')") +
    "const s = document.getElementById('dbWeg');"
    "const link = s.querySelector('.dbweg-link');"
    "return {label: s.getAttribute('aria-label'), kop: s.querySelector('h1').textContent,"
    "  tekst: s.querySelector('h1 + p').textContent, vet: (s.querySelector('h1 + p b') || {}).textContent || null,"
    "  pad: s.querySelector('.dbweg-pad').textContent, link: link ? link.textContent : null,"
    "  focus: document.activeElement.dataset.k || null,"
    "  keuzes: [...s.querySelectorAll('.dbweg-keuze')].map(b => [b.dataset.k, b.classList.contains('hoofd'),"
    "    b.querySelector('.dbweg-titel').textContent, b.querySelector('.dbweg-uitleg').textContent])};";

TEST(DatabaseWegScherm, MapErNogKeuzesEnNieuwBeginnen) {
    Computer c;
    c.database_maken();
    fs::create_directories(c.pad / "data");
    std::ofstream(c / "ander.txt") << "geen database\n";
    const std::string weg = c / "data/zaak.sqlite";
    const Json keuze = {{"pad", weg}, {"vorige", c.database()}};
    c.keuze_json(keuze);
    c.keuzes({"-", c / "ander.txt"});
    const std::string alle_aan = "[...document.querySelectorAll('#dbWeg [data-k]')].every(k => !k.disabled)";
    std::string fout;
    const Json uit = c.draaien(
        {SCHERM,
         // Escape and F5 are swallowed; a real F5 does not reload the page.
         "window.blijft = 1;"
         "return [window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', cancelable: true})),"
         "        window.dispatchEvent(new KeyboardEvent('keydown', {key: 'F5', cancelable: true}))];",
         R"(@devtools Input.dispatchKeyEvent {"type": "rawKeyDown", "key": "F5", "code": "F5", "windowsVirtualKeyCode": 116, "nativeVirtualKeyCode": 116})",
         R"(@devtools Input.dispatchKeyEvent {"type": "keyUp", "key": "F5", "code": "F5", "windowsVirtualKeyCode": 116, "nativeVirtualKeyCode": 116})",
         // The key is handed on once the page has handled it: a reload would have begun.
         "await wachtTotRustig();"
         "return window.blijft === 1 && !!document.getElementById('dbWeg');",
         // A cancelled file choice: all enabled again, no message.
         "document.querySelector('[data-k=kies]').click();" + wacht("!document.querySelector('#dbWeg .spin')") +
             "return {aan: " + alle_aan + ", fout: document.querySelector('.dbweg-fout').textContent};",
         // A refused choice: all disabled with a spinner in the chosen one, then enabled with the message.
         "document.querySelector('[data-k=kies]').click();"
         "const tijdens = [...document.querySelectorAll('#dbWeg [data-k]')].every(k => k.disabled);"
         "const spinner = document.querySelector('#dbWeg .spin').closest('[data-k]').dataset.k;" +
             wacht("document.querySelector('.dbweg-fout').textContent") +
             "return {tijdens, spinner, aan: " + alle_aan + ", fout: document.querySelector('.dbweg-fout').textContent};",
         "@schermafdruk " + c / "weg.png" + " 1100x700",
         // A new database at the same place, then the restart ends this run.
         "document.querySelector('[data-k=nieuw]').click(); await new Promise(() => {});"},
        &fout);
    ASSERT_GE(uit.size(), 8u) << fout;
    const Json& a = uit[0];
    EXPECT_EQ(a["label"], "Database niet gevonden");
    EXPECT_EQ(a["kop"], "Je database is er niet meer");
    EXPECT_EQ(a["tekst"], "VELDORIX ZEV werkte met zaak.sqlite, maar dat bestand staat niet meer in de map. Gewist of "
                          "verplaatst? Kies hoe je verder wilt.");
    EXPECT_EQ(a["vet"], "zaak.sqlite");
    EXPECT_EQ(a["pad"], weg);
    EXPECT_EQ(a["link"], "Bestand teruggezet? Opnieuw proberen");
    EXPECT_EQ(a["focus"], "nieuw");
    EXPECT_EQ(a["keuzes"],
              (Json{{"nieuw", true, "Nieuw beginnen",
                     "Een nieuwe, lege database op dezelfde plek. Daarna vul je je bedrijfsgegevens in, of neem je je "
                     "gegevens over uit VELDORIX."},
                    {"vorige", false, "Terug naar de vorige database", c.database()},
                    {"kies", false, "Een andere database kiezen…",
                     "Heb je de database verplaatst, of staat er ergens een kopie? Wijs het bestand aan."}}));
    EXPECT_EQ(uit[1], (Json{false, false})) << "Escape and F5 are cancelled";
    EXPECT_EQ(uit[4], true);
    EXPECT_EQ(uit[5], (Json{{"aan", true}, {"fout", ""}}));
    EXPECT_EQ(uit[6], (Json{{"tijdens", true}, {"spinner", "kies"}, {"aan", true}, {"fout", "Dit is geen VELDORIX-database."}}));
    EXPECT_EQ(uit[7]["breedte"], 1100);
    EXPECT_TRUE(fs::is_regular_file(weg)) << "the new database stands where the old one was";
    EXPECT_EQ(c.keuze_lezen(), keuze) << "database.json is left alone";
    if (const char* m = std::getenv("VZ_SCHERMAFDRUKKEN"))
        fs::copy_file(c / "weg.png", fs::path(m) / "dbweg.png", fs::copy_options::overwrite_existing);
}

// The folder is gone (a network drive or USB stick): try again first, a new database at the
// default place; a database fixed from outside offers no other database.
TEST(DatabaseWegScherm, MapWegEnVastgezet) {
    Computer c;
    c.keuze_json({{"pad", c / "usb/zaak.sqlite"}});
    std::string fout;
    Json uit = c.draaien({SCHERM}, &fout);
    ASSERT_EQ(uit.size(), 1u) << fout;
    EXPECT_EQ(uit[0]["kop"], "Je database is niet bereikbaar");
    EXPECT_EQ(uit[0]["tekst"], "De map van je database is er niet. Staat hij op een netwerkschijf of USB-stick? Sluit die "
                               "aan en probeer het opnieuw.");
    EXPECT_EQ(uit[0]["link"], nullptr);
    EXPECT_EQ(uit[0]["focus"], "opnieuw");
    EXPECT_EQ(uit[0]["keuzes"],
              (Json{{"opnieuw", true, "Opnieuw proberen", "Als de netwerkschijf of USB-stick weer bereikbaar is."},
                    {"nieuw", false, "Nieuw beginnen",
                     "Een nieuwe, lege database op deze computer (" + c.database() +
                         "). Daarna vul je je bedrijfsgegevens in, of neem je je gegevens over uit VELDORIX."},
                    {"kies", false, "Een andere database kiezen…",
                     "Heb je de database verplaatst, of staat er ergens een kopie? Wijs het bestand aan."}}));

    c.database_maken();
    fs::create_directories(c.pad / "data");
    c.keuze_json({{"pad", c / "data/zaak.sqlite"}, {"vorige", c.database()}});
    uit = c.draaien({SCHERM}, &fout, {"VELDORIX_DB=" + c / "data/zaak.sqlite"});
    ASSERT_EQ(uit.size(), 1u) << fout;
    EXPECT_EQ(uit[0]["kop"], "Je database is er niet meer");
    ASSERT_EQ(uit[0]["keuzes"].size(), 1u) << uit[0];
    EXPECT_EQ(uit[0]["keuzes"][0][0], "nieuw");
}

}  // namespace
