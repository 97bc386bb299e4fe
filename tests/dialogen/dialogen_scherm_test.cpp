// Every dialog of the screens, one row each: opened the way the screen opens it, over a
// database with real rows. Through the real window, with real key presses (the DevTools
// input events): the focus is inside the dialog and stays inside while Tab and Shift+Tab go
// round; Escape closes it and the focus is back where it was; opened again, its close cross
// closes it and the focus is back again. A screenshot of each open dialog goes to the folder
// VZ_SCHERMAFDRUK_MAP names (to look at), else to the run's own folder.
//
// A new dialog is a new row of DIALOGEN: its name, what brings the screen to the point of
// opening (may be empty), and the one action that opens it.
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "schermstappen.h"
#include "testdb.h"

namespace fs = std::filesystem;
using vz::toets::SJson;

namespace {

struct Dialoogrij {
    const char* naam;
    const char* voorbereiding;  // page script before the focus is placed; may wait
    const char* openen;         // page script that opens the dialog
    // The element that has the focus when the dialog opens, and has it back afterwards: the
    // first tab unless the way of opening puts it elsewhere.
    const char* anker = "#tabs [data-tab]:not([hidden])";
};

// The Products tab with two products in a group, one keeping stock, and a set.
constexpr const char* PRODUCTEN =
    "const maak = extra => api('product_opslaan', Object.assign({omschrijving: '', eenheid: 'stuk', groep: 'Bevestiging',"
    " btw: 21, prijs: 0.35, kostprijs: 0.12, kostBtw: 21, dealerprijs: 0, dealerBtw: 21, voorraadBijhouden: false,"
    " drempel: 0, beginvoorraad: 0}, extra));"
    " await maak({code: 'BOUT-8', omschrijving: 'Bout M8', voorraadBijhouden: true, drempel: 100, beginvoorraad: 250});"
    " await maak({code: 'MOER-8', omschrijving: 'Moer M8', prijs: 0.1});"
    " await api('productset_opslaan', {id: null, naam: 'Bevestigingsset', regels: [{productId: 1, hoeveelheid: 4, dealerprijs: false}]});"
    " toonTab('producten'); await wachtOp(() => document.querySelector('#producten .pgrid tbody tr'));"
    " await wachtTotRustig();";

const Dialoogrij DIALOGEN[] = {
    {"bevestig", "", "bevestig('De factuur <b>verwijderen</b>?', {titel: 'Verwijderen', gevaar: true});"},
    {"backup_support", "", "Backup.naarSupport('Na crashrapport 7:\\n');"},
    {"bank_koppelen",
     "toonTab('bank'); await wachtOp(() => document.querySelector('#bank tbody tr[data-i]')); await wachtTotRustig();",
     "document.querySelector('#bank tbody tr[data-i]').dispatchEvent(new MouseEvent('dblclick', {bubbles: true}));"},
    {"betalingen", "", "Betalingen.open({CardsHandle: 1, FullCardID: 'F2024-001'});"},
    {"emaillog", "", "EmailLog.open();"},
    {"herinneringen", "", "Herinneringen.open();"},
    {"import", "", "Imp.open();"},
    {"ingepland_planning", "", "Ingepland.nieuw({KlantID: 1, Bedrijfsnaam: 'Jansen BV'});"},
    {"ingepland_aan_de_beurt",
     "await api('planning_nieuw', {naam: 'Huur', klantId: 1, eenheid: 'maand', elke: 1, vooraf: 0, achteraf: false,"
     " opmerkingen: '', eindDatum: '', maxAantal: null, volgende: '2024-01-01'});",
     "Ingepland.aanDeBeurt();"},
    {"gebruiker",
     "Instellingen.open('gebruikers'); await wachtOp(() => document.getElementById('gebrNieuw')); await wachtTotRustig();",
     "document.getElementById('gebrNieuw').click();"},
    {"rol", "Instellingen.open('gebruikers'); await wachtOp(() => document.getElementById('rolNieuw')); await wachtTotRustig();",
     "document.getElementById('rolNieuw').click();"},
    // A fault of the page itself: its report waits for a decision in a dialog of its own. The
    // second opening is another kind of fault, as a fault seen before makes no new report.
    {"crashrapport", "",
     "if (window.__fout) Promise.reject(new Error('Proef van het rapportvenster, afgewezen'));"
     " else setTimeout(() => { window.__fout = 1; throw new Error('Proef van het rapportvenster'); }, 0);"},
    // Signed in as the first administrator: the password from the name button's menu.
    {"wachtwoord",
     "const rollen = (await api('gebruikers', {})).rollen;"
     " await api('gebruiker_opslaan', {gebruiker: {naam: 'Anna', loginNaam: 'anna', email: 'anna@eigen.example',"
     " rolId: rollen.find(r => r.beheerder).id, moetWijzigen: false, actief: true, wachtwoord: 'geheim12'}});"
     " await Gebruikers.start(); await wachtOp(() => document.getElementById('naamKnop')); await wachtTotRustig();",
     "document.getElementById('naamKnop').click(); document.querySelector('#gebrMenu [role=menuitem]').click();",
     "#naamKnop"},
    {"document", "", "Factuur.open({CardsHandle: 1, FullCardID: 'F2024-001'});"},
    {"voorbeeld", "", "Voorbeeld.open(1);"},
    {"termijnen", "", "Termijnen.open(1);"},
    {"reeks", "", "Reeks.open({});"},
    {"klantkiezer", "", "DocLijst.kiesKlant({titel: 'Klant'});"},
    {"klantform", "", "KlantForm.open(1);"},
    {"klantsnel", "", "KlantSnel.open();"},
    {"uitgave", "", "Uitgaven.nieuw();"},
    {"kostenplaatsen", "", "Uitgaven.kostenplaatsen();"},
    {"product", PRODUCTEN, "Producten.open(1);"},
    {"productgroepen", PRODUCTEN, "document.querySelector('#producten .p-groepen').click();"},
    {"productsets", PRODUCTEN, "document.querySelector('#producten .p-sets').click();"},
    {"btw_wijzigen", PRODUCTEN, "document.querySelector('#producten .p-btw').click();"},
    {"indexeren", PRODUCTEN, "document.querySelector('#producten .p-index').click();"},
    // The Connection dialog gives the focus back to the customer list, where it was opened from here.
    {"verbinding", "", "Net.open();", "#klanten .grid-scroll"},
    {"andere_periode", PRODUCTEN,
     "const s = document.querySelector('#producten .p-vip'); s.value = 'anders';"
     " s.dispatchEvent(new Event('change', {bubbles: true}));"},
};

// A row is named by its name in the test list.
void PrintTo(const Dialoogrij& r, std::ostream* os) { *os << r.naam; }

// The page's focus, as something a test can compare: the element's id, else its tag and classes.
constexpr const char* WIE = R"(const wie = e => (e ? (e.id || e.tagName + '.' + [...e.classList].join('.')) : null);
)";

std::vector<std::string> toetsen(const char* toets, int code, int n, bool shift = false) {
    std::vector<std::string> uit;
    for (int i = 0; i < n; ++i) {
        SJson neer{{"type", "rawKeyDown"}, {"key", toets}, {"code", toets}, {"windowsVirtualKeyCode", code}};
        if (shift) neer["modifiers"] = 8;
        SJson op = neer;
        op["type"] = "keyUp";
        uit.push_back("@devtools Input.dispatchKeyEvent " + neer.dump());
        uit.push_back("@devtools Input.dispatchKeyEvent " + op.dump());
    }
    return uit;
}

class Dialogen : public ::testing::TestWithParam<Dialoogrij> {
protected:
    vz::toets::Schermmap map;

    // Company 1; customer 1 with an address; invoices F2024-001 (overdue, 121.00) and
    // F2024-002; one bank credit; one line of the email log.
    void SetUp() override {
        vz::test::TestDb t;
        t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen BV"}});
        t.rij("klanten", {{"KlantID", 1}, {"Bedrijfsnaam", "Jansen BV"}, {"Email", "inkoop@jansen.example"},
                          {"BankRekeningNr", "NL20INGB0001234567"}, {"VisibilityFilter", 0}});
        auto factuur = [&](int h, const std::string& nr, double totaal, const std::string& datum) {
            t.rij("cards", {{"CardsHandle", h}, {"MasterID", h}, {"KlantID", 1}, {"CompanyID", 1}, {"CardType", 0},
                            {"CardStatus", 0}, {"CardID", h}, {"FullCardID", nr}, {"CardDatum", datum},
                            {"TotaalBedragInclBTW", totaal}, {"LanguageID", 2}});
        };
        factuur(1, "F2024-001", 121, "2024-05-01");
        factuur(2, "F2024-002", 60.5, "2024-06-01");
        t.rij("banktransacties", {{"ID", 1}, {"Referentie", "R1"}, {"Rekening", "NL02ABNA0123456789"},
                                  {"Datum", "2024-06-03"}, {"Bedrag", 121}, {"Valuta", "EUR"}, {"Naam", "Jansen BV"},
                                  {"Iban", "NL20INGB0001234567"}, {"Omschrijving", "Betaling factuur F2024-001"}});
        auto log = t.db.exec(
            "INSERT INTO emaillog (EventDate, LoginUserID, CardsHandle, Soort, Provider, Status, EmailTO, EmailBCC, "
            "Afzender, Onderwerp, Document, Klant, AantalBijlagen, Foutmelding) VALUES (julianday('now', 'localtime') "
            "- 2415018.5 - 1, 0, 1, 0, 0, 1, 'inkoop@jansen.example', '', 'info@eigen.example', 'Factuur F2024-001', "
            "'F2024-001', 'Jansen BV', 1, '')");
        ASSERT_TRUE(log) << log.error();
        { vz::Db dicht = std::move(t.db); }
        fs::copy_file(t.pad, map.pad / "veldorix.sqlite");
    }

    std::string afdruk(const std::string& naam) const {
        const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
        return (((m && *m) ? fs::path(m) : map.pad) / naam).string();
    }
};

TEST_P(Dialogen, OpenenFocusEscapeEnKruis) {
    const Dialoogrij& rij = GetParam();
    const std::string openen = std::string(WIE) + R"(
      const anker = document.querySelector()" + SJson(rij.anker).dump() + R"();
      anker.focus();
      window.__anker = anker;
      )" + rij.openen + R"(
      await wachtOp(() => Dialoog.boven());
      await wachtTotRustig();
      const d = Dialoog.boven().element;
      return {binnen: d.contains(document.activeElement), modaal: d.matches(':modal'), focus: wie(document.activeElement)};)";

    std::vector<std::string> stappen;
    stappen.push_back(std::string("await wachtOp(() => window.vzKlaar); await wachtTotRustig();") + rij.voorbereiding +
                      " return true;");
    stappen.push_back(openen);
    stappen.push_back("@schermafdruk " + afdruk(std::string("dialoog-") + rij.naam + ".png"));
    // Every focus that lands outside the dialog while Tab goes round is counted.
    stappen.push_back(R"(window.__buiten = [];
      document.addEventListener('focusin', e => {
        const d = Dialoog.boven();
        if (!d || !d.element.contains(e.target)) window.__buiten.push(e.target.tagName);
      }, true);
      return true;)");
    for (auto& s : toetsen("Tab", 9, 12)) stappen.push_back(s);
    for (auto& s : toetsen("Tab", 9, 4, true)) stappen.push_back(s);
    stappen.push_back(std::string(WIE) + R"(const d = Dialoog.boven();
      return {buiten: window.__buiten, binnen: !!d && d.element.contains(document.activeElement), focus: wie(document.activeElement)};)");
    for (auto& s : toetsen("Escape", 27, 1)) stappen.push_back(s);
    stappen.push_back(std::string(WIE) + R"(await wachtOp(() => !Dialoog.boven()); await wachtTotRustig();
      return {dicht: !document.querySelector('dialog[open]'), terug: document.activeElement === window.__anker, focus: wie(document.activeElement)};)");
    stappen.push_back(openen);
    stappen.push_back(std::string(WIE) + R"(Dialoog.boven().kruis.click();
      await wachtOp(() => !Dialoog.boven()); await wachtTotRustig();
      return {dicht: !document.querySelector('dialog[open]'), terug: document.activeElement === window.__anker, focus: wie(document.activeElement)};)");

    auto r = vz::toets::stappen_draaien(map.pad, stappen, {"VELDORIX_DB=" + (map.pad / "veldorix.sqlite").string()});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    ASSERT_EQ(r.waarden.size(), stappen.size()) << r.run.uit;
    SCOPED_TRACE(std::string(rij.naam) + ": " + r.run.uit);
    const SJson& open = r.waarden[1];
    EXPECT_EQ(open["modaal"], true) << open;
    EXPECT_EQ(open["binnen"], true) << open;
    const SJson& rond = r.waarden[r.waarden.size() - 6];
    EXPECT_EQ(rond["buiten"], SJson::array()) << rond;
    EXPECT_EQ(rond["binnen"], true) << rond;
    const SJson& escape = r.waarden[r.waarden.size() - 3];
    EXPECT_EQ(escape["dicht"], true) << escape;
    EXPECT_EQ(escape["terug"], true) << escape;
    const SJson& opnieuw = r.waarden[r.waarden.size() - 2];
    EXPECT_EQ(opnieuw["binnen"], true) << opnieuw;
    const SJson& kruis = r.waarden.back();
    EXPECT_EQ(kruis["dicht"], true) << kruis;
    EXPECT_EQ(kruis["terug"], true) << kruis;
}

INSTANTIATE_TEST_SUITE_P(Schermen, Dialogen, ::testing::ValuesIn(DIALOGEN),
                         [](const ::testing::TestParamInfo<Dialoogrij>& i) { return std::string(i.param.naam); });

}  // namespace
