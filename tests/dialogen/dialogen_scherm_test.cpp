// Every dialog of the screens, one row each: opened the way the screen opens it, over a
// database with real rows. Through the real window, with real key presses (the DevTools
// input events): the focus is inside the dialog and stays inside while Tab and Shift+Tab go
// round; Escape closes it and the focus is back where it was; opened again, its close cross
// closes it and the focus is back again. Every one declares its work to the shell. A screenshot of each open dialog goes to the folder
// VZ_SCHERMAFDRUK_MAP names (to look at), else to the run's own folder.
//
// A dialog with a field to type in gets, opened once more, the field the shell's register counts
// the typed text of (a work field of its declaration, else one the frame counts beyond it: what
// is typed in a dialog is its work, whatever it declares) typed into with the keys; Escape, a
// real press on its backdrop and the window's close then each keep it open and ask (the question
// names it, "Verder bewerken" has the focus, also after the press on the backdrop), and a real
// Enter keeps the dialog and the value; a last Escape answered "Weggooien" closes it without a
// second question. A dialog that saves by itself saves what it holds on Escape instead.
//
// A dialog may open over another one (the notes window's log over the notes window): closing
// it leaves the one under it open, with the focus back inside. A dialog that must be answered
// (the recovery code) stays open on Escape and has no cross; its answer closes it.
//
// A new dialog is a new row of DIALOGEN: its name, what brings the screen to the point of
// opening (may be empty), the one action that opens it, and where needed the element that
// has the focus, the selector of the dialog that opens and the answer of one that must be
// answered.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "dialoogdb.h"
#include "gereedschap.h"
#include "kern/base64.h"
#include "nepwinkel.h"
#include "schermstappen.h"
#include "testdb.h"
#include "uitgaven/peppolinbox.h"
#include "werkvakhulp.h"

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
    // What the opened dialog matches, which then stands on top; empty: any dialog on top.
    const char* soort = "";
    // For a dialog that must be answered: the page script that answers it.
    const char* antwoord = nullptr;
    // The web shop of company 1 is the stand-in shop (its address in window.__winkel), its
    // keys in the program's own file store.
    bool winkel = false;
    // For a dialog whose work fields show only once the user starts on something (an edit, a
    // new note, a mail): the page script that starts it, the dialog open; it may open the
    // dialog anew (`window.__dlg` is then the new one). None: one that cannot be opened a third
    // time, and holds no work.
    const char* werk = "";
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

// The notes window on customer 1, loaded.
constexpr const char* AANTEKENINGEN =
    "Aantekeningen.open(1); await wachtOp(() => Aantekeningen._staat() && Aantekeningen._staat().klaar); await wachtTotRustig();";
// The vault of the notes with a code, locked; the recovery code in window.__hc.
constexpr const char* KLUIS =
    "window.__hc = (await api('aantekeningen_code', {nieuw: 'een lange zin'})).herstelcode;"
    " await api('aantekeningen_vergrendel', {});";
// The calendar tab. Its hours have the focus, as the calendar gives it back after each dialog.
constexpr const char* AGENDA =
    "toonTab('agenda'); await wachtOp(() => document.querySelector('#agenda .ag-uren')); await wachtTotRustig();"
    " document.querySelector('#agenda .ag-uren').tabIndex = -1;";
// The bulk mail window on a new mail.
constexpr const char* BULKMAIL =
    "Bulkmail.open(); await wachtOp(() => document.querySelector('.bm-dlg .bm-p-opstellen .bm-onderwerp'));"
    " await wachtTotRustig();";
// The same on its recipients tab.
constexpr const char* BULKMAIL_ONTVANGERS =
    "Bulkmail.open(); await wachtOp(() => document.querySelector('.bm-dlg .bm-p-opstellen .bm-onderwerp'));"
    " await wachtTotRustig(); document.querySelector('.bm-dlg .bm-tabs [data-tab=\"ontvangers\"]').click();"
    " await wachtOp(() => document.querySelector('.bm-dlg .bm-los')); await wachtTotRustig();";
// The projects tab, and one project in window.__p.
constexpr const char* PROJECTEN =
    "window.__p = (await api('project_bewaar', {id: null, code: 'P1', naam: 'Verbouwing', klantId: 1, locatieId: null,"
    " status: 'open', startDatum: '', eindDatum: '', uurTarief: null, kmTarief: null, opmerkingen: '',"
    " standaardVanKlant: false, onderdelen: []})).id;"
    " toonTab('projecten'); await wachtOp(() => document.querySelector('#projecten .grid-scroll tbody tr'));"
    " await wachtTotRustig();";
// The hours tab with one billable hour of customer 1.
constexpr const char* UREN =
    "await api('uur_opslaan', {klantId: 1, projectId: null, medewerkerId: null, omschrijving: 'Onderhoud', tarief: 60,"
    " declarabel: true, datum: '2024-06-03', minuten: 60});"
    " toonTab('uren'); await wachtOp(() => document.querySelector('#uren .grid-scroll')); await wachtTotRustig();";

// The web-shop tab, with the stand-in shop set up.
constexpr const char* WINKEL =
    "await api('woo_opslaan', {bedrijf: 1, url: window.__winkel, sleutel: 'ck_' + 'a'.repeat(24),"
    " geheim: 'cs_' + 'b'.repeat(24), prijzenInclBtw: false, klantenAanmaken: true, factuurDatum: 'bestelling',"
    " bestellingenVanaf: '2024-01-01', teFactureren: ['processing', 'completed']});"
    " toonTab('woo'); await wachtOp(() => document.querySelector('#woo .grid-scroll')"
    " && !document.getElementById('wooProducten').disabled); await wachtTotRustig();";
// The same with its products dialog open.
constexpr const char* WINKELPRODUCTEN =
    "await api('woo_opslaan', {bedrijf: 1, url: window.__winkel, sleutel: 'ck_' + 'a'.repeat(24),"
    " geheim: 'cs_' + 'b'.repeat(24), prijzenInclBtw: false, klantenAanmaken: true, factuurDatum: 'bestelling',"
    " bestellingenVanaf: '2024-01-01', teFactureren: ['processing', 'completed']});"
    " toonTab('woo'); await wachtOp(() => !document.getElementById('wooProducten').disabled); await wachtTotRustig();"
    " document.getElementById('wooProducten').click(); await wachtOp(() => document.querySelector('.woo-pdlg .woo-koppel'));"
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
    // A fault of the page itself: its report waits for a decision in a dialog of its own, which
    // holds no work. The second opening is another kind of fault, as a fault seen before makes
    // no new report.
    {.naam = "crashrapport", .voorbereiding = "",
     .openen = "if (window.__fout) Promise.reject(new Error('Proef van het rapportvenster, afgewezen'));"
               " else setTimeout(() => { window.__fout = 1; throw new Error('Proef van het rapportvenster'); }, 0);",
     .werk = nullptr},
    // Signed in as the first administrator: the password from the name button's menu.
    {"wachtwoord",
     "const rollen = (await api('gebruikers', {})).rollen;"
     " await api('gebruiker_opslaan', {gebruiker: {naam: 'Anna', loginNaam: 'anna', email: 'anna@eigen.example',"
     " rolId: rollen.find(r => r.beheerder).id, moetWijzigen: false, actief: true, wachtwoord: 'geheim12'}});"
     " await Gebruikers.start(); await wachtOp(() => document.getElementById('naamKnop')); await wachtTotRustig();",
     "document.getElementById('naamKnop').click(); document.querySelector('#gebrMenu [role=menuitem]').click();",
     "#naamKnop"},
    {.naam = "document", .voorbereiding = "", .openen = "Factuur.open({CardsHandle: 1, FullCardID: 'F2024-001'});",
     .werk = "await Factuur.bewerk(); await wachtOp(() => Factuur._staat.ed); await wachtTotRustig();"},
    {.naam = "voorbeeld", .voorbereiding = "", .openen = "Voorbeeld.open(1);",
     .werk = "document.querySelector('#vbDlg [data-a=aanpassen]').click();"
             " await wachtOp(() => Voorbeeld.staat().ed && Voorbeeld.staat().ed.undo); await wachtTotRustig();"},
    {.naam = "termijnen", .voorbereiding = "", .openen = "Termijnen.open(1);",
     .werk = "document.querySelector('.termdlg [data-a=snel]').click();"
             " await wachtOp(() => document.querySelector('.termdlg .tm-oms')); await wachtTotRustig();"},
    {"reeks", "", "Reeks.open({});"},
    {"klantkiezer", "", "DocLijst.kiesKlant(null, {titel: 'Klant'});"},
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
    // A product that cannot be read says so in a small dialog of its own.
    {.naam = "product_onleesbaar", .voorbereiding = PRODUCTEN, .openen = "Producten.open(987654);", .soort = ".pd-klein"},
    {.naam = "aantekeningen", .voorbereiding = "", .openen = "Aantekeningen.open(1);", .soort = ".ant-dlg",
     .werk = "await wachtOp(() => Aantekeningen._staat() && Aantekeningen._staat().klaar); await wachtTotRustig();"
             " document.querySelector('.ant-dlg .ant-nieuw').click();"
             " await wachtOp(() => document.querySelector('.ant-bewerk input:not([type]), .ant-bewerk input[type=text]'));"
             " await wachtTotRustig();"},
    {.naam = "aantekeningen_logboek", .voorbereiding = AANTEKENINGEN,
     .openen = "document.querySelector('.ant-dlg .ant-logknop').click();", .anker = ".ant-dlg .ant-logknop",
     .soort = ".ant-log"},
    {.naam = "aantekeningen_beveiliging", .voorbereiding = AANTEKENINGEN,
     .openen = "document.querySelector('.ant-dlg .ant-bevknop').click();", .anker = ".ant-dlg .ant-bevknop",
     .soort = ".ant-beveiliging"},
    {.naam = "aantekeningen_versies",
     .voorbereiding = "await api('aantekening_opslaan', {klantId: 1, moment: '2024-06-03 10:00', soort: 'Gesprek',"
                      " titel: 'Offerte besproken', tekst: 'Koffie', vastgezet: false});"
                      " Aantekeningen.open(1); await wachtOp(() => document.querySelector('.ant-lijst li[data-id]'));"
                      " document.querySelector('.ant-lijst li[data-id]').click();"
                      " await wachtOp(() => document.querySelector('.ant-versies:not([disabled])')); await wachtTotRustig();",
     .openen = "document.querySelector('.ant-dlg .ant-versies').click();", .anker = ".ant-dlg .ant-versies",
     .soort = ".ant-versiedlg"},
    // Turning the code on shows the recovery code once, over the notes window.
    {.naam = "aantekeningen_herstelcode", .voorbereiding = AANTEKENINGEN,
     .openen = "document.querySelector('.ant-dlg .ant-bevknop').click();"
               " await wachtOp(() => document.querySelector('.ant-beveiliging .ant-aanzetten'));"
               " typ('.ant-code-nieuw', 'een lange zin'); typ('.ant-code-herhaal', 'een lange zin');"
               " document.querySelector('.ant-aanzetten').click();",
     .anker = ".ant-dlg .ant-bevknop", .soort = ".ant-herstel",
     .antwoord = "document.querySelector('.ant-herstel .ant-bewaard').click();"
                 " document.querySelector('.ant-herstel .ant-klaar').click();"},
    {.naam = "aantekeningen_slot", .voorbereiding = KLUIS, .openen = "Aantekeningen.open(1);", .soort = ".ant-slot"},
    // Unlocked with the recovery code, a new code is offered.
    {.naam = "aantekeningen_nieuwe_code", .voorbereiding = KLUIS,
     .openen = "await api('aantekeningen_vergrendel', {}); Aantekeningen._slot();"
               " await wachtOp(() => document.querySelector('.ant-slot .ant-herstellink'));"
               " document.querySelector('.ant-slot .ant-herstellink').click(); typ('.ant-slot .ant-hcode', window.__hc);"
               " document.querySelector('.ant-slot .ant-ontgrendel').click();",
     .soort = ".ant-nacode"},
    {.naam = "agenda_afspraak", .voorbereiding = AGENDA, .openen = "document.querySelector('#agenda .ag-nieuw').click();",
     .anker = "#agenda .ag-uren", .soort = "#agDlg"},
    {.naam = "agenda_instellingen", .voorbereiding = AGENDA,
     .openen = "document.querySelector('#agenda .ag-instellingen').click();", .anker = "#agenda .ag-uren",
     .soort = "#agInstDlg"},
    {.naam = "agenda_google", .voorbereiding = AGENDA, .openen = "document.querySelector('#agenda .ag-google').click();",
     .anker = "#agenda .ag-uren", .soort = "#agGoogleDlg"},
    {.naam = "agenda_afdrukken", .voorbereiding = AGENDA, .openen = "document.querySelector('#agenda .ag-afdruk').click();",
     .anker = "#agenda .ag-uren", .soort = "#agAfdrukDlg"},
    {.naam = "bulkmail", .voorbereiding = "", .openen = "Bulkmail.open();", .soort = ".bm-dlg",
     .werk = "await wachtOp(() => document.querySelector('.bm-dlg .bm-opstellen .bm-onderwerp')); await wachtTotRustig();"
             " document.querySelector('.bm-dlg .bm-tabs [data-tab=\"opstellen\"]').click(); await wachtTotRustig();"},
    {.naam = "bulkmail_los_adres",
     .voorbereiding = BULKMAIL_ONTVANGERS,
     .openen = "document.querySelector('.bm-dlg .bm-los').click();", .anker = ".bm-dlg .bm-los", .soort = ".bm-losdlg"},
    {.naam = "bulkmail_sjabloon", .voorbereiding = BULKMAIL,
     .openen = "document.querySelector('.bm-dlg .bm-alssjabloon').click();", .anker = ".bm-dlg .bm-alssjabloon",
     .soort = ":has(.bm-sjabloonnaam)"},
    {.naam = "bulkmail_afmeldingen", .voorbereiding = BULKMAIL,
     .openen = "document.querySelector('.bm-dlg .bm-afmeldknop').click();", .anker = ".bm-dlg .bm-afmeldknop",
     .soort = ".bm-afmdlg"},
    {.naam = "etiketten", .voorbereiding = "", .openen = "Etiketten.open({});", .soort = ".etikdlg",
     .werk = "await wachtOp(() => document.querySelector('.etikdlg [data-a=eigenFormaat]')); await wachtTotRustig();"
             " document.querySelector('.etikdlg [data-a=eigenFormaat]').click();"
             " await wachtOp(() => document.querySelector('.etikdlg [data-e]')); await wachtTotRustig();"},
    // Its mail form is there once mail goes out by the program itself: opened anew with that.
    {.naam = "pakbon", .voorbereiding = "", .openen = "Pakbon.open({CardsHandle: 1, FullCardID: 'F2024-001'});",
     .soort = ".pakdlg",
     .werk = "Dialoog.boven().sluit(); await wachtTotRustig();"
             " const mi = await api('mail_instellingen', {}); mi.methode = 'veldorix'; mi.wachtwoord = '';"
             " await api('mail_instellingen_opslaan', mi);"
             " Pakbon.open({CardsHandle: 1, FullCardID: 'F2024-001'});"
             " await wachtOp(() => Dialoog.boven() && Dialoog.boven().element.matches('.pakdlg')"
             " && document.querySelector('.pakdlg [data-a=mail]:not([disabled])'));"
             " await wachtTotRustig(); window.__dlg = Dialoog.boven().element;"
             " document.querySelector('.pakdlg [data-a=mail]').click();"
             " await wachtOp(() => document.getElementById('pbAan')); await wachtTotRustig();"},
    {.naam = "project", .voorbereiding = PROJECTEN, .openen = "Projecten.projectDialoog(window.__p);",
     .anker = "#projecten .grid-scroll", .soort = ".pj-projectdlg"},
    {.naam = "project_koppelen", .voorbereiding = PROJECTEN,
     .openen = "Projecten.koppelDialoog(window.__p, 'Verbouwing', 'Jansen BV');", .anker = "#projecten .grid-scroll",
     .soort = ".pj-koppeldlg"},
    {.naam = "uren_invoer", .voorbereiding = UREN, .openen = "Uren.invoerDialoog('uur', null, null);",
     .anker = "#uren .grid-scroll", .soort = ".ur-invoerdlg"},
    {.naam = "uren_factureren", .voorbereiding = UREN, .openen = "Uren.facturerenOpenen(1);",
     .anker = "#uren .grid-scroll", .soort = ".ur-factdlg"},
    {.naam = "uren_instellingen", .voorbereiding = UREN, .openen = "Uren.instellingenOpenen();",
     .anker = "#uren .grid-scroll", .soort = ".ur-instdlg"},
    {.naam = "uitwisselen", .voorbereiding = "", .openen = "Uitwissel.open('export');", .soort = "#uitwDlg"},
    {.naam = "uitgaven_peppol_inbox",
     .voorbereiding = "toonTab('uitgaven'); await wachtOp(() => document.getElementById('uitgPeppolInbox'));"
                      " await wachtTotRustig();",
     .openen = "document.getElementById('uitgPeppolInbox').click();", .anker = "#uitgPeppolInbox", .soort = ".uitg-inbox"},
    // The name of a text template, asked over the document window from its template menu.
    {.naam = "document_sjabloonnaam",
     .voorbereiding = "await Factuur.open({CardsHandle: 1, FullCardID: 'F2024-001'}); await wachtTotRustig(); await Factuur.bewerk();"
                      " await wachtOp(() => document.querySelector('#factDlg [data-sjabloon=\"intro\"]'));"
                      " const v = document.querySelector('#factDlg rijk-memo[data-k=\"intro\"]'); v.value = 'Beste klant,';"
                      " v.dispatchEvent(new Event('input', {bubbles: true})); await wachtTotRustig();",
     .openen = "document.querySelector('#factDlg [data-sjabloon=\"intro\"]').click();"
               " await wachtOp(() => document.querySelector('.dl-menu'));"
               " [...document.querySelectorAll('.dl-menu button')].pop().click();",
     .anker = "#factDlg [data-sjabloon=\"intro\"]", .soort = "[aria-label=\"Naam van het sjabloon\"]"},
    {.naam = "webwinkel_logboek", .voorbereiding = WINKEL, .openen = "document.getElementById('wooLogboek').click();",
     .anker = "#wooLogboek", .soort = ".woo-logdlg", .winkel = true},
    {.naam = "webwinkel_producten", .voorbereiding = WINKEL,
     .openen = "document.getElementById('wooProducten').click();", .anker = "#woo .grid-scroll", .soort = ".woo-pdlg",
     .winkel = true},
    {.naam = "webwinkel_product_kiezen", .voorbereiding = WINKELPRODUCTEN,
     .openen = "document.querySelector('.woo-pdlg .woo-koppel').click();", .anker = ".woo-pdlg .woo-koppel",
     .soort = ".woo-pickdlg", .winkel = true},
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
    vz::test::ZonderProxy zp;
    vz::toets::Schermmap map;

    // Company 1; customer 1 with an address; invoices F2024-001 (overdue, 121.00) and
    // F2024-002; one bank credit; one line of the email log; one received Peppol invoice.
    void SetUp() override {
        vz::test::TestDb t;
        vz::test::dialoogrijen(t);
        t.rij("banktransacties", {{"ID", 1}, {"Referentie", "R1"}, {"Rekening", "NL02ABNA0123456789"},
                                  {"Datum", "2024-06-03"}, {"Bedrag", 121}, {"Valuta", "EUR"}, {"Naam", "Jansen BV"},
                                  {"Iban", "NL20INGB0001234567"}, {"Omschrijving", "Betaling factuur F2024-001"}});
        auto log = t.db.exec(
            "INSERT INTO emaillog (EventDate, LoginUserID, CardsHandle, Soort, Provider, Status, EmailTO, EmailBCC, "
            "Afzender, Onderwerp, Document, Klant, AantalBijlagen, Foutmelding) VALUES (julianday('now', 'localtime') "
            "- 2415018.5 - 1, 0, 1, 0, 0, 1, 'inkoop@jansen.example', '', 'info@eigen.example', 'Factuur F2024-001', "
            "'F2024-001', 'Jansen BV', 1, '')");
        ASSERT_TRUE(log) << log.error();
        const std::string ubl = "<Invoice><ID>7</ID><AccountingSupplierParty><Party><PartyName><Name>Leverancier BV"
                                "</Name></PartyName></Party></AccountingSupplierParty></Invoice>";
        auto inbox = vz::peppolinbox_opslaan(t.db, 1, "m1", "0106:12345678", "2024-06-04", vz::base64_coderen(ubl));
        ASSERT_TRUE(inbox) << inbox.error();
        { vz::Db dicht = std::move(t.db); }
        fs::copy_file(t.pad, map.pad / "veldorix.sqlite");
    }

    std::string afdruk(const std::string& naam) const {
        const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
        return (((m && *m) ? fs::path(m) : map.pad) / naam).string();
    }

    // The steps in one start, with the stand-in shop for a row that needs one.
    vz::toets::Stappenrun draai(const Dialoogrij& rij, std::vector<std::string> stappen) {
        std::optional<vz::test::NepWinkel> winkel;
        std::vector<std::string_view> weg;
        if (rij.winkel) {
            winkel.emplace();
            winkel->route("/wp-json", {200, R"({"name":"Bakkerij Online"})"});
            winkel->route("/settings/general/woocommerce_currency", {200, R"({"id":"woocommerce_currency","value":"EUR"})"});
            winkel->route("/settings/tax/woocommerce_prices_include_tax", {200, R"({"value":"no"})"});
            winkel->gepagineerd("/taxes", {{{"id", 4}, {"country", "NL"}, {"class", "standard"}, {"rate", "21.0000"},
                                            {"name", "BTW"}, {"order", 1}}});
            winkel->gepagineerd("/products", {{{"id", 2}, {"name", "Lamp"}, {"sku", "L-1"}, {"type", "simple"},
                                               {"status", "publish"}, {"regular_price", "20.00"}, {"tax_status", "taxable"},
                                               {"tax_class", ""}, {"manage_stock", false}, {"stock_quantity", nullptr}}});
            stappen.front() = "window.__winkel = " + SJson(winkel->adres).dump() + ";\n" + stappen.front();
            weg = {"DBUS_SESSION_BUS_ADDRESS", "VELDORIX_PROFIEL"};
        }
        return vz::toets::stappen_draaien(map.pad, stappen, {"VELDORIX_DB=" + (map.pad / "veldorix.sqlite").string()}, weg);
    }
};

// The page script that opens the row's dialog from its anchor: the dialog that opened is the new
// top one (over the dialogs open before, if any), in window.__dlg.
std::string openen_stap(const Dialoogrij& rij) {
    return std::string(WIE) + R"(
      const anker = document.querySelector()" + SJson(rij.anker).dump() + R"();
      anker.focus();
      window.__anker = anker;
      window.__onder = Dialoog.aantal;
      const gefocust = document.activeElement === anker;
      )" + rij.openen + R"(
      const soort = )" + SJson(rij.soort).dump() + R"(;
      await wachtOp(() => Dialoog.aantal > window.__onder && (!soort || Dialoog.boven().element.matches(soort)));
      await wachtTotRustig();
      const d = Dialoog.boven().element;
      window.__dlg = d;
      const vak = vzWerkvakken().find(v => v.element === d);
      return {gefocust, binnen: d.contains(document.activeElement), modaal: d.matches(':modal'), focus: wie(document.activeElement),
              verklaard: !!vak && !vak.onverklaard};)";
}

TEST_P(Dialogen, OpenenFocusEscapeEnKruis) {
    const Dialoogrij& rij = GetParam();
    const bool vast = rij.antwoord != nullptr;
    const std::string openen = openen_stap(rij);
    // Closed after `actie`: the dialog is gone, those under it stay, and the focus is back on
    // the anchor.
    auto dicht = [](const std::string& actie) {
        return std::string(WIE) + actie + R"(
      await wachtOp(() => !window.__dlg.isConnected && Dialoog.aantal === window.__onder); await wachtTotRustig();
      return {dicht: !window.__dlg.isConnected && Dialoog.aantal === window.__onder
                && document.querySelectorAll('dialog[open]').length === window.__onder,
              terug: document.activeElement === window.__anker, focus: wie(document.activeElement)};)";
    };
    // Still open, on top.
    const std::string nogOpen = R"(await wachtTotRustig();
      const d = Dialoog.boven();
      return {open: window.__dlg.isConnected && d !== null && d.element === window.__dlg, kruis: !!d && !d.kruis.hidden};)";

    std::vector<std::string> stappen;
    auto stap = [&](std::string s) {
        stappen.push_back(std::move(s));
        return stappen.size() - 1;
    };
    stap(std::string("await wachtOp(() => window.vzKlaar); await wachtTotRustig();") + rij.voorbereiding + " return true;");
    const auto open = stap(openen);
    stap("@schermafdruk " + afdruk(std::string("dialoog-") + rij.naam + ".png"));
    // Every focus that lands outside the dialog while Tab goes round is counted.
    stap(R"(window.__buiten = [];
      document.addEventListener('focusin', e => {
        if (!window.__dlg.contains(e.target)) window.__buiten.push(e.target.tagName);
      }, true);
      return true;)");
    for (auto& s : toetsen("Tab", 9, 12)) stap(s);
    for (auto& s : toetsen("Tab", 9, 4, true)) stap(s);
    const auto rond = stap(std::string(WIE) + R"(const d = window.__dlg;
      return {buiten: window.__buiten, binnen: d.isConnected && d.contains(document.activeElement), focus: wie(document.activeElement)};)");
    for (auto& s : toetsen("Escape", 27, 1)) stap(s);
    std::size_t escape = 0, opnieuw = 0, kruis = 0, blijft = 0, antwoord = 0, getypt = 0, gevraagd = 0, gehouden = 0, weggegooid = 0;
    std::size_t achtergrond = 0, achtergrond_gehouden = 0, gesloten = 0, gesloten_gehouden = 0;
    if (!vast) {
        escape = stap(dicht(""));
        opnieuw = stap(openen);
        kruis = stap(dicht("Dialoog.boven().kruis.click();"));
    }
    if (!vast && rij.werk) {
        // Opened once more: the field the register counts typed text of (a work field to type
        // in, else one whose typed text the frame counts beyond the declaration; a search last),
        // typed in with the keys (none: nothing has the focus, and the keys that follow do
        // nothing but close it).
        stap(openen);
        getypt = stap(std::string(vz::toets::WERKVAK_HULP) + rij.werk + R"(
      const d = window.__dlg, vak = vakVan(d);
      const veld = typVeld(d);
      // Text typed at the end of what the field holds; a date typed over a date field's text.
      const datum = !!veld && veld.matches('.vz-datum');
      window.__w = veld ? { veld, oud: tekstVan(veld), getypt: datum ? '01-02-2024' : tekstVan(veld) + '7' } : null;
      window.__vraag = false;
      if (veld) {
        veld.focus();
        if (datum) veld.select();
        else try { veld.setSelectionRange(veld.value.length, veld.value.length); } catch (e) { /* a number field */ }
        await typToetsen(datum ? '01-02-2024' : '7');
      } else if (document.activeElement) document.activeElement.blur();
      if (window.__dicht === undefined) { window.__dicht = 0; window.close = () => { window.__dicht++; }; }
      // Every field a user can type text into, as the page shows it, whatever the register says.
      const tekstvelden = [...d.querySelectorAll(VELDSOORTEN[0][1] + ', input[type=search]')]
        .filter(v => zichtbaar(v) && !v.disabled && !v.readOnly && !v.closest('.grid') && !v.closest('[data-geen-werk]')).length;
      return { veld: !!veld, tekstvelden, zelf: !!vak && vak.zelf, wie: veld ? veld.id || veld.className || veld.tagName : null };)");
        stap(std::string(vz::toets::WERKVAK_HULP) + "await wachtTotRustig();\nconst w = window.__w;\n"
             "return w ? { veranderd: tekstVan(w.veld) !== w.oud, werk: vakVan(window.__dlg).werk } : null;");
        // The question as it stands: its text, the focused answer, whether the dialog is open with
        // the value and the work.
        const std::string vraag_nu = std::string(vz::toets::WERKVAK_HULP) + R"(
      await wachtTotRustig();
      if (!window.__w) return null;
      const houden = vraagKnop(HOUDEN);
      if (houden) window.__vraag = true;
      const vak = vakVan(window.__dlg);
      return { open: window.__dlg.isConnected, werk: !!vak && vak.werk, vraag: houden ? vraagTekst(houden) : null,
               gefocust: !!houden && document.activeElement === houden, focus: document.activeElement ? document.activeElement.tagName : null,
               houdt: houden ? houden.textContent.trim() : null, naam: vak ? vak.naam : '' };)";
        // After Enter on the keeping answer: the question gone, the dialog open with the value.
        const std::string gehouden_nu = std::string(vz::toets::WERKVAK_HULP) + R"(
      const w = window.__w;
      if (!w || !window.__vraag) return null;
      await wachtOp(() => !vraagKnop(HOUDEN), 10000).catch(() => null);
      await wachtTotRustig();
      // The field as it stands (drawn anew by its dialog, found by its key).
      const sleutel = w.veld.id ? '[id="' + w.veld.id + '"]' : w.veld.dataset.sleutel ? '[data-sleutel="' + w.veld.dataset.sleutel + '"]' : null;
      const nu = w.veld.isConnected ? w.veld : sleutel && window.__dlg.querySelector(sleutel);
      return { open: window.__dlg.isConnected, vraag: !!vraagKnop(HOUDEN), waarde: !!nu && tekstVan(nu) === w.getypt,
               werk: vakVan(window.__dlg).werk, dicht: window.__dicht };)";
        for (auto& s : toetsen("Escape", 27, 1)) stap(s);
        gevraagd = stap(vraag_nu);
        stap("@schermafdruk " + afdruk(std::string("dialoog-") + rij.naam + "-escape.png"));
        for (auto& s : vz::toets::toets_stappen("Enter", 13)) stap(s);
        gehouden = stap(gehouden_nu);
        // A real press of the mouse on the backdrop, beside the dialog's box.
        stap(std::string(vz::toets::WERKVAK_HULP) + R"(
      if (!window.__vraag) return null;
      const r = window.__dlg.getBoundingClientRect();
      const p = r.left > 4 || r.top > 4 ? { x: 2, y: 2 } : { x: innerWidth - 2, y: innerHeight - 2 };
      await muisKlik(p);
      return p;)");
        achtergrond = stap(vraag_nu);
        stap("@schermafdruk " + afdruk(std::string("dialoog-") + rij.naam + "-achtergrond.png"));
        for (auto& s : vz::toets::toets_stappen("Enter", 13)) stap(s);
        achtergrond_gehouden = stap(gehouden_nu);
        // The window's close, as the back end asks it.
        stap("if (window.__vraag) _vensterSluitvraag(); return true;");
        gesloten = stap(vraag_nu);
        for (auto& s : vz::toets::toets_stappen("Enter", 13)) stap(s);
        gesloten_gehouden = stap(gehouden_nu);
        for (auto& s : toetsen("Escape", 27, 1)) stap(s);
        weggegooid = stap(std::string(vz::toets::WERKVAK_HULP) + R"(
      if (!window.__w) return null;
      const knop = await wachtOp(() => vraagKnop(WEG) || !window.__dlg.isConnected, 10000).catch(() => null);
      if (knop && knop !== true) knop.click();
      await wachtTotRustig();
      return { werk: !!vakVan(window.__dlg) && vakVan(window.__dlg).werk, nogEenVraag: !!vraagKnop(HOUDEN) };)");
    }
    if (vast) {
        blijft = stap(nogOpen);
        antwoord = stap(dicht(rij.antwoord));
    }

    auto r = draai(rij, stappen);
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    ASSERT_EQ(r.waarden.size(), stappen.size()) << r.run.uit;
    SCOPED_TRACE(std::string(rij.naam) + ": " + r.run.uit);
    const SJson& o = r.waarden[open];
    EXPECT_EQ(o["gefocust"], true) << o;
    EXPECT_EQ(o["modaal"], true) << o;
    EXPECT_EQ(o["binnen"], true) << o;
    // Every dialog declares its work to the shell, or that it holds none.
    EXPECT_EQ(o["verklaard"], true) << o;
    EXPECT_EQ(r.waarden[rond]["buiten"], SJson::array()) << r.waarden[rond];
    EXPECT_EQ(r.waarden[rond]["binnen"], true) << r.waarden[rond];
    if (!vast) {
        EXPECT_EQ(r.waarden[escape]["dicht"], true) << r.waarden[escape];
        EXPECT_EQ(r.waarden[escape]["terug"], true) << r.waarden[escape];
        EXPECT_EQ(r.waarden[opnieuw]["binnen"], true) << r.waarden[opnieuw];
        EXPECT_EQ(r.waarden[kruis]["dicht"], true) << r.waarden[kruis];
        EXPECT_EQ(r.waarden[kruis]["terug"], true) << r.waarden[kruis];
    }
    if (!vast && rij.werk) {
        const SJson& g = r.waarden[getypt];
        // A dialog with a field to type in has one the register counts the typed text of.
        EXPECT_EQ(g["veld"], g["tekstvelden"].get<int>() > 0) << g;
        // Typed into, a dialog holds work, whatever its declaration; Escape, a press on its
        // backdrop and the window's close each keep it open and ask, the keeping answer focused,
        // and Enter keeps the value. One that saves by itself saves what it holds on Escape.
        if (g["veld"] == true) {
            EXPECT_EQ(r.waarden[getypt + 1], (SJson{{"veranderd", true}, {"werk", true}})) << r.waarden[getypt + 1];
            const SJson& v = r.waarden[gevraagd];
            if (g["zelf"] == true && v["werk"] == false) {
                // Saved by itself (what it could not save, it asks about as the others do).
                EXPECT_TRUE(v["vraag"].is_null()) << v;
            } else {
                for (const auto& [waar, vraag, gehouden_na] : {std::tuple{"Escape", gevraagd, gehouden},
                                                              std::tuple{"backdrop", achtergrond, achtergrond_gehouden},
                                                              std::tuple{"window's close", gesloten, gesloten_gehouden}}) {
                    SCOPED_TRACE(waar);
                    const SJson& w = r.waarden[vraag];
                    EXPECT_EQ(w["open"], true) << "the typed work was thrown away: " << w;
                    ASSERT_FALSE(w["vraag"].is_null()) << "nothing asked: " << w;
                    EXPECT_EQ(w["gefocust"], true) << w;
                    EXPECT_EQ(w["houdt"], "Verder bewerken") << w;
                    const std::string naam = w["naam"].get<std::string>();
                    if (!naam.empty()) {
                        EXPECT_NE(w["vraag"].get<std::string>().find("“" + naam + "”"), std::string::npos) << w;
                    }
                    EXPECT_EQ(r.waarden[gehouden_na], (SJson{{"open", true}, {"vraag", false}, {"waarde", true}, {"werk", true}, {"dicht", 0}}))
                        << r.waarden[gehouden_na];
                }
                // Let go, the work goes at once: the dialog's own closing asks no second time.
                EXPECT_EQ(r.waarden[weggegooid], (SJson{{"werk", false}, {"nogEenVraag", false}})) << r.waarden[weggegooid];
            }
        }
    }
    if (vast) {
        EXPECT_EQ(r.waarden[blijft], (SJson{{"open", true}, {"kruis", false}})) << "Escape closed it, or it has a cross";
        EXPECT_EQ(r.waarden[antwoord]["dicht"], true) << r.waarden[antwoord];
        EXPECT_EQ(r.waarden[antwoord]["terug"], true) << r.waarden[antwoord];
    }
}

// A dialog's footer keeps its place while the user works in it: once a key is pressed in the
// dialog, its buttons stay where they stand whatever comes and goes above or beside them (the
// frame's error line, content that goes and comes back), and nor does the dialog grow narrower;
// only a dialog that reaches the window's lower edge moves up, as far as it must to stay in it.
// Nor is the content right above the footer squeezed to hold it (a dialog of a height of its
// own grows by the error line instead; beside a footer that is a side panel the content may give
// up the error line's room).
// The footer is the frame's row of buttons, else the row that ends the content (the shell's own
// account, which the step also gives for the dialogs that have one of their own).
TEST_P(Dialogen, DeVoetBlijftWaarHijStaat) {
    const Dialoogrij& rij = GetParam();
    std::vector<std::string> stappen{
        std::string("await wachtOp(() => window.vzKlaar); await wachtTotRustig();") + rij.voorbereiding + " return true;",
        openen_stap(rij)};
    for (auto& s : toetsen("Shift", 16, 1)) stappen.push_back(s);
    stappen.push_back(R"(
await wachtTotRustig();
const d = Dialoog.boven(), e = d.element;
const zichtbaar = x => x.getClientRects().length > 0;
const voet = Dialoog.voetVan(e);
if (!voet) return { voet: null };
const knoppen = () => JSON.stringify([...voet.querySelectorAll('button')].filter(zichtbaar)
  .map(b => { const r = b.getBoundingClientRect(); return [b.textContent.trim(), Math.round(r.left), Math.round(r.top)]; }));
const voor = knoppen(), breedte = e.getBoundingClientRect().width;
// The content right above the footer keeps its height: nothing squeezes it to hold the footer
// (it may give up the room the error line takes, where that comes beside it).
const ruimte = () => { const p = voet.previousElementSibling; return p ? Math.round(p.getBoundingClientRect().height) : null; };
const ruimteVoor = ruimte();
// Something above the footer (or beside it) that goes: the first block of the content, down
// along the blocks that hold the footer.
let weg = null;
for (let p = d.body; p && !weg;) {
  const kinderen = [...p.children].filter(zichtbaar);
  weg = kinderen.find(k => !k.contains(voet)) || null;
  p = weg ? null : kinderen.find(k => k.contains(voet) && k !== voet) || null;
}
const uit = { voet: voet === d.voet ? 'kader' : voet.className, knoppen: JSON.parse(voor).length, blok: weg ? weg.className || weg.tagName : null };
d.fout('Proef: een melding van het venster, lang genoeg om naast de knoppen over een tweede regel te lopen als dat moet.');
await wachtTotRustig();
// A dialog that reaches the window's lower edge moves up as far as it must to stay in the window.
const aanRand = () => e.getBoundingClientRect().bottom >= innerHeight - 9;
uit.fout = knoppen() === voor || aanRand();
uit.naFout = knoppen();
const foutRegel = e.querySelector(':scope > .dlg-fout');
const foutHoogte = foutRegel.getBoundingClientRect().height + (parseFloat(getComputedStyle(foutRegel).marginTop) || 0);
uit.ruimte = ruimte() >= ruimteVoor - foutHoogte - 1 || aanRand();
uit.ruimten = [ruimteVoor, ruimte()];
if (weg) weg.style.display = 'none';
await wachtTotRustig();
uit.weg = knoppen() === voor || aanRand();
uit.naWeg = knoppen();
uit.smaller = e.getBoundingClientRect().width < breedte - 0.5;
if (weg) weg.style.display = '';
d.fout('');
await wachtTotRustig();
uit.terug = knoppen() === voor || aanRand();
uit.tekst = [voor, knoppen()];
return uit;)");
    auto r = draai(rij, stappen);
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    ASSERT_EQ(r.waarden.size(), stappen.size()) << r.run.uit;
    const SJson& w = r.waarden.back();
    SCOPED_TRACE(std::string(rij.naam) + ": " + w.dump());
    if (w["voet"].is_null()) return;
    EXPECT_GT(w["knoppen"].get<int>(), 0);
    EXPECT_EQ(w["fout"], true) << "the error line moved the buttons";
    EXPECT_EQ(w["ruimte"], true) << "the error line squeezed the content above the footer";
    EXPECT_EQ(w["weg"], true) << "what went above the footer moved its buttons";
    EXPECT_EQ(w["smaller"], false);
    EXPECT_EQ(w["terug"], true) << "what came back moved the buttons";
}

INSTANTIATE_TEST_SUITE_P(Schermen, Dialogen, ::testing::ValuesIn(DIALOGEN),
                         [](const ::testing::TestParamInfo<Dialoogrij>& i) { return std::string(i.param.naam); });

// A script error in one screen leaves the others working: the shell's shared pieces let go of
// what the failing one held. A list whose own test of a change notice fails keeps no other list
// from hearing it; a dialog that cannot open leaves no open dialog behind (nor its work area);
// the customer picker that failed while opening opens again, and a customer is chosen with the
// keys; a dialog whose cancel fails still closes on Escape, so that the page behind it works.
TEST(DialoogNaFout, EenFoutInEenSchermLaatDeAnderenWerken) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vz::test::ZonderProxy zp;
    vz::toets::Schermmap map;
    {
        vz::test::TestDb t;
        vz::test::dialoogrijen(t);
        { vz::Db dicht = std::move(t.db); }
        fs::copy_file(t.pad, map.pad / "veldorix.sqlite");
    }
    // Dialogs' showModal fails once, as a fault inside the opening would.
    const std::string EENMAAL_KAPOT = R"(
const echt = HTMLDialogElement.prototype.showModal;
HTMLDialogElement.prototype.showModal = function () { HTMLDialogElement.prototype.showModal = echt; throw new Error('kapot bij het openen'); };
)";
    std::vector<std::string> stappen{
        R"(await wachtOp(() => window.vzKlaar); await wachtTotRustig();
window.__fouten = [];
window.addEventListener('error', e => window.__fouten.push(String(e.message)));
window.addEventListener('unhandledrejection', e => window.__fouten.push(String(e.reason && e.reason.message || e.reason)));
window.__gehoord = 0;
lijstVolgt('kapot', ['klant'], { open: () => { throw new Error('kapotte lijst'); }, laad: () => {}, wacht: 0 });
lijstVolgt('heel', ['klant'], { laad: () => { window.__gehoord++; }, wacht: 0 });
eigenWijziging('klant');
await wachtTotRustig();
return { gehoord: window.__gehoord };)",
        EENMAAL_KAPOT + R"(
let fout = '';
try { Dialoog.open({ titel: 'Kapot', werk: false }); } catch (e) { fout = String(e.message); }
await wachtTotRustig();
return { fout, open: Dialoog.aantal, dialoogOpen: dialoogOpen(), elementen: document.querySelectorAll('dialog').length,
         vakken: vzWerkvakken().filter(v => v.element && !v.element.isConnected).length };)",
        EENMAAL_KAPOT + R"(
let fout = '';
try { await DocLijst.kiesKlant(null, { titel: 'Klant' }); } catch (e) { fout = String(e.message); }
await wachtTotRustig();
const na = { fout, kiezer: DocLijst.pickerOpen(), open: Dialoog.aantal };
window.__gekozen = DocLijst.kiesKlant(1, { titel: 'Klant', sub: 'Voor wie?' });
await wachtOp(() => document.querySelector('dialog.kk-wrap .kk-rij'));
await wachtTotRustig();
na.titel = Dialoog.boven().titel.textContent;
na.sub = document.querySelector('dialog.kk-wrap .dlg-sub').textContent;
na.focus = document.activeElement.type;
return na;)",
        R"(@devtools Input.insertText {"text": "Jansen"})"};
    for (auto& t : vz::toets::toets_stappen("Enter", 13)) stappen.push_back(t);
    const std::size_t gekozen_stap = stappen.size();
    stappen.push_back(R"(const k = await window.__gekozen;
await wachtTotRustig();
window.__kapot = Dialoog.open({ titel: 'Kapot', werk: false, opAnnuleren: () => { throw new Error('kapotte annulering'); } });
await wachtTotRustig();
return { gekozen: k && k.Bedrijfsnaam, kiezer: DocLijst.pickerOpen(), open: Dialoog.aantal };)");
    for (auto& t : toetsen("Escape", 27, 1)) stappen.push_back(t);
    stappen.push_back(R"(await wachtOp(() => !window.__kapot.element.isConnected, 5000).catch(() => null);
await wachtTotRustig();
// What stays is the report of the fault, for the user to decide on.
const uit = { dicht: !window.__kapot.element.isConnected, open: [...document.querySelectorAll('dialog[open]')].map(d => d.className) };
// The screens behind it: the customer form opens and closes, the picker opens.
KlantForm.open(1);
await wachtOp(() => KlantForm.isOpen() && document.querySelector('.kf [data-f="Bedrijfsnaam"]'));
await wachtTotRustig();
uit.klant = document.querySelector('.kf [data-f="Bedrijfsnaam"]').value;
Dialoog.boven().kruis.click();
await wachtOp(() => !KlantForm.isOpen());
const kiezen = DocLijst.kiesKlant(null, { titel: 'Klant' });
await wachtOp(() => document.querySelector('dialog.kk-wrap'));
uit.kiezer = DocLijst.pickerOpen();
Dialoog.boven().kruis.click();
uit.gekozen = await kiezen;
uit.fouten = window.__fouten;
return uit;)");
    auto r = vz::toets::stappen_draaien(map.pad, stappen, {"VELDORIX_DB=" + (map.pad / "veldorix.sqlite").string()});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    ASSERT_EQ(r.waarden.size(), stappen.size()) << r.run.uit;
    EXPECT_EQ(r.waarden[0], (SJson{{"gehoord", 1}})) << "the notice reached the list after the failing one";
    EXPECT_EQ(r.waarden[1], (SJson{{"fout", "kapot bij het openen"}, {"open", 0}, {"dialoogOpen", false}, {"elementen", 0}, {"vakken", 0}}));
    const SJson& k = r.waarden[2];
    EXPECT_EQ(k["fout"], "kapot bij het openen");
    EXPECT_EQ(k["kiezer"], false) << "the picker let go of its flag";
    EXPECT_EQ(k["open"], 0);
    EXPECT_EQ(k["titel"], "Klant");
    EXPECT_EQ(k["sub"], "Voor wie?");
    EXPECT_EQ(k["focus"], "search");
    const SJson& gekozen = r.waarden[gekozen_stap];
    EXPECT_EQ(gekozen, (SJson{{"gekozen", "Jansen BV"}, {"kiezer", false}, {"open", 1}}));
    const SJson& na = r.waarden.back();
    EXPECT_EQ(na["dicht"], true) << "a failing cancel still closes its dialog: " << na;
    EXPECT_EQ(na["open"], (SJson{"dlg crash-dlg"})) << na;
    EXPECT_EQ(na["klant"], "Jansen BV") << na;
    EXPECT_EQ(na["kiezer"], true) << na;
    EXPECT_TRUE(na["gekozen"].is_null()) << na;
    // The page saw the faults of the test's own making, and no other.
    EXPECT_EQ(na["fouten"], (SJson{"kapotte annulering"})) << na;
}

}  // namespace
