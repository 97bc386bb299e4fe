// Every question that can throw the user's work or data away is the shell's one question: it
// names the area ("De wijzigingen in “X” zijn nog niet opgeslagen. Wijzigingen weggooien?", or
// the sentence of what goes: a new document, a record deleted, a backup restored) and answers
// "Verder bewerken" (or "Annuleren": the default, with the focus) or "Weggooien" (or what goes:
// "Verwijderen"), so that Enter or Space pressed out of habit keeps. The questions are found in
// the screens' own scripts: no screen asks about unsaved work, a delete, a replacement or a
// restore with a `bevestig(` of its own, only the shell's `weggooiVraag` draws its yes as a
// danger for them, every `weggooiVraag(` names its area, and no screen asks in a footer of its
// own. Then, in one start of the real program, real keys answer each of these in turn: the
// window's close question over the company details, the Peppol proposal's question, the customer
// form's and the document editor's, and the window's close over those two; each time the
// question goes, the typed value stays and the window stays open.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/db.h"
#include "gereedschap.h"
#include "kern/base64.h"
#include "overname/nieuw.h"
#include "schermstappen.h"
#include "uitgaven/peppolinbox.h"

using vz::toets::SJson;
namespace fs = std::filesystem;

namespace {

std::string lezen(const fs::path& pad) {
    std::ifstream f(pad, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The end of the call whose "(" stands at `open`: the matching ")", past strings and
// templates, or with `bij_komma` the comma that ends its first argument, when that comes
// first; npos when the text ends first.
std::size_t einde_van_aanroep(const std::string& bron, std::size_t open, bool bij_komma = false) {
    int diepte = 0;
    for (std::size_t i = open; i < bron.size(); ++i) {
        const char c = bron[i];
        if (c == '\'' || c == '"' || c == '`') {
            for (++i; i < bron.size() && bron[i] != c; ++i)
                if (bron[i] == '\\') ++i;
        } else if (c == '(' || c == '[' || c == '{') {
            ++diepte;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--diepte == 0) return i;
        } else if (c == ',' && diepte == 1 && bij_komma) {
            return i;
        }
    }
    return std::string::npos;
}

// The first argument of the call whose "(" stands at `open`, trimmed.
std::string eerste_argument(const std::string& bron, std::size_t open) {
    const std::size_t eind = einde_van_aanroep(bron, open, true);
    if (eind == std::string::npos) return {};
    const std::string a = bron.substr(open + 1, eind - open - 1);
    const auto b = a.find_first_not_of(" \n\t"), e = a.find_last_not_of(" \n\t");
    return b == std::string::npos ? std::string() : a.substr(b, e - b + 1);
}

// Where `naam(` is called in `bron` (not as a method, not its definition), with the line.
std::vector<std::pair<std::size_t, std::size_t>> aanroepen(const std::string& bron, const std::string& naam) {
    std::vector<std::pair<std::size_t, std::size_t>> uit;
    for (std::size_t p = bron.find(naam + "("); p != std::string::npos; p = bron.find(naam + "(", p + 1)) {
        if (p > 0 && (std::isalnum(static_cast<unsigned char>(bron[p - 1])) || bron[p - 1] == '_' || bron[p - 1] == '.')) continue;
        const std::size_t regelbegin = bron.rfind('\n', p) == std::string::npos ? 0 : bron.rfind('\n', p) + 1;
        const std::string ervoor = bron.substr(regelbegin, p - regelbegin);
        if (ervoor.find("//") != std::string::npos || ervoor.find("function ") != std::string::npos) continue;
        uit.emplace_back(p + naam.size(), static_cast<std::size_t>(std::count(bron.begin(), bron.begin() + p, '\n')) + 1);
    }
    return uit;
}

struct Vraag {
    std::string bestand;
    std::size_t regel = 0;
    std::string tekst;
};

// Every call of `bevestig(` in the screens' scripts (its definition and comments left out).
std::vector<Vraag> bevestig_aanroepen() {
    std::vector<Vraag> uit;
    for (const auto& e : fs::directory_iterator(fs::path(VZ_BRON) / "ui")) {
        if (e.path().extension() != ".js") continue;
        const std::string bron = lezen(e.path());
        for (const auto& [open, regel] : aanroepen(bron, "bevestig")) {
            const std::size_t eind = einde_van_aanroep(bron, open);
            if (eind == std::string::npos) continue;
            const std::size_t begin = open - std::string("bevestig").size();
            uit.push_back({e.path().filename().string(), regel, bron.substr(begin, eind + 1 - begin)});
        }
    }
    return uit;
}

}  // namespace

// No screen asks about unsaved work, a delete, a replacement or a restore in words of its own:
// every such question is the shell's, names its area, and no screen asks in a footer of its own.
TEST(Weggooivragen, ElkeVraagOverOnopgeslagenWerkZegtDatHijWerkWeggooit) {
    const std::regex werk_weg(R"(weggooien|niet opslaan|zonder opslaan|niet opgeslagen|gaan (dan )?verloren)", std::regex::icase);
    // What a question's yes throws away: a record deleted, emptied or withdrawn, a text or file
    // replaced, a database put back.
    const std::regex data_weg(R"(verwijder|wissen|\bwis\b|legen\b|terugzetten|teruggaan|gaat terug naar de backup|intrekken|weghalen|vervang|ontkoppel|vervalt dan|vervallen dan|zijn dan weg|Delete|Remove|Löschen)");
    const auto vragen = bevestig_aanroepen();
    ASSERT_GT(vragen.size(), 25u) << "the scripts' questions were not found";
    for (const auto& v : vragen) {
        if (v.bestand == "app.js") continue;
        EXPECT_FALSE(std::regex_search(v.tekst, werk_weg))
            << v.bestand << ":" << v.regel << " asks about unsaved work in its own words, not with the shell's weggooiVraag:\n" << v.tekst;
        EXPECT_FALSE(std::regex_search(v.tekst, data_weg))
            << v.bestand << ":" << v.regel << " asks before data goes in its own words, not with the shell's weggooiVraag:\n" << v.tekst;
    }
    // In the shell, only the one question draws its yes as a danger, with the keeping answer focused.
    std::size_t in_shell = 0;
    for (const auto& v : vragen)
        if (v.bestand == "app.js" && v.tekst.find("gevaar: true") != std::string::npos) ++in_shell;
    EXPECT_EQ(in_shell, 1u);

    std::set<std::string> vragers;
    std::size_t verwijderen = 0;
    for (const auto& e : fs::directory_iterator(fs::path(VZ_BRON) / "ui")) {
        if (e.path().extension() != ".js") continue;
        const std::string bron = lezen(e.path());
        const std::string bestand = e.path().filename().string();
        // Each question names the area whose work goes.
        for (const auto& [open, regel] : aanroepen(bron, "weggooiVraag")) {
            const std::string naam = eerste_argument(bron, open);
            vragers.insert(bestand);
            EXPECT_FALSE(naam.empty() || naam == "''" || naam == "\"\"" || naam == "null" || naam == "undefined")
                << bestand << ":" << regel << " asks without naming the area: (" << naam << ")";
            const std::size_t eind = einde_van_aanroep(bron, open);
            if (eind != std::string::npos && bron.substr(open, eind - open).find(" ja:") != std::string::npos) ++verwijderen;
        }
        if (bestand == "app.js") continue;
        // The answers' words are the shell's, and so is the question: no footer of a screen's own.
        for (const char* eigen : {"t('Weggooien'", "t('Verder bewerken'", "t('Niet opslaan'", "WEGGOOIEN()", "VERDER_BEWERKEN()", "weggooiTekst("})
            EXPECT_EQ(bron.find(eigen), std::string::npos) << bestand << " has " << eigen << " of its own";
    }
    // The deletes, replacements and restores of the screens ask it, each with its own yes.
    EXPECT_GT(verwijderen, 40u);
    // Those the users met are among them: the shell's own and the timer's, and the screens that
    // ask through their area's question (`werk.vragen()`, the shell's in the area's name): the
    // product window, the expense and the Peppol proposal, Nieuw project, the instalments.
    for (const char* b : {"app.js", "uren.js"}) EXPECT_TRUE(vragers.count(b)) << b;
    for (const char* b : {"producten.js", "uitgaven.js", "projectdialoog.js", "termijnen.js", "bulkmail.js", "voorbeeld.js", "klant.js", "factuur.js"})
        EXPECT_NE(lezen(fs::path(VZ_BRON) / "ui" / b).find("werk.vragen("), std::string::npos) << b;
    for (const char* b : {"betalingen.js", "backup.js", "producten.js", "klant.js", "factuur.js", "uitwissel.js"})
        EXPECT_TRUE(vragers.count(b)) << b;
}

namespace {

// Shared by every step: a text field of an area, the focused element's text, and the
// window's close held, so that a discarding answer shows instead of ending this start.
const std::string HULP = R"(
await wachtOp(() => window.vzKlaar, 30000);
const zichtbaar = e => !!e && e.getClientRects().length > 0;
const tekstveld = vak => [...vak.querySelectorAll('input:not([type]), input[type=text], textarea')]
  .find(v => zichtbaar(v) && !v.disabled && !v.readOnly && !v.matches('.vz-datum, .vz-tijd, .vz-moment'));
const focusTekst = () => (document.activeElement ? document.activeElement.textContent.trim() : '');
if (window.__dicht === undefined) { window.__dicht = 0; window.close = () => { window.__dicht++; }; }
)";

// One question: how the work is made (`opzetten`, which leaves the focus where `typen` types),
// how the question is asked, what shows that the work is kept, and how it is thrown away
// after the case, so that the next starts clean.
struct Geval {
    std::string naam, opzetten, typen, vragen, nazien, opruimen;
};

const std::string KLANT_OPEN = R"(
await KlantForm.open();
const veld = await wachtOp(() => q('.kf-body [data-f="Bedrijfsnaam"]'));
veld.focus();
return true;)";
const std::string KLANT_GEHOUDEN = R"(
await wachtTotRustig();
return { vraag: !!q('dialog.bevestig'), gehouden: KlantForm.isOpen() && q('.kf [data-f="Bedrijfsnaam"]').value === 'Zwaluw BV', dicht: window.__dicht };)";
const std::string KLANT_WEG = R"(
q('.kf-sluit').click();
(await wachtOp(() => q('dialog.bevestig .ja'))).click();
await wachtOp(() => !KlantForm.isOpen());
await wachtTotRustig();
return vzWerkvakken().filter(w => w.werk).length;)";
const std::string DOCUMENT_OPEN = R"(
await Factuur.nieuw(window.__klant, 0);
const veld = await wachtOp(() => q('#factDlg [data-n=prijs]'));
await wachtTotRustig();
veld.focus();
veld.select();
return true;)";
const std::string DOCUMENT_GEHOUDEN = R"(
await wachtTotRustig();
return { vraag: !!q('dialog.bevestig'), gehouden: !!Factuur._staat.ed && q('#factDlg [data-n=prijs]').value === '12', dicht: window.__dicht };)";
const std::string DOCUMENT_WEG = R"(
q('#factDlg [data-a=annuleer]').click();
(await wachtOp(() => q('dialog.bevestig .ja'))).click();
await wachtOp(() => !Factuur.isOpen());
await wachtTotRustig();
return vzWerkvakken().filter(w => w.werk).length;)";
// The window's close asks as the back end's "venster-sluiten" makes it ask.
std::string venster_vraagt(const std::string& klaar) {
    return "await wachtTotRustig();\n_vensterSluitvraag();\nawait wachtOp(() => " + klaar +
           ");\nreturn { vraag: document.activeElement.closest('dialog').textContent, focus: focusTekst() };";
}

std::vector<Geval> gevallen(std::int64_t inbox) {
    return {
        {"venster: Bedrijfsgegevens", R"(
Instellingen.open('bedrijf');
await wachtTotRustig();
const vak = document.querySelector('#instPanelen > section:not([hidden])');
const veld = tekstveld(vak);
window.__g = { vak, veld, oud: veld.value };
veld.focus();
veld.setSelectionRange(veld.value.length, veld.value.length);
return (vzWerkvakken().find(w => w.element === vak) || {}).naam;)",
         "7", venster_vraagt("q('dialog.bevestig[open]') && document.activeElement.closest('dialog.bevestig')"), R"(
await wachtTotRustig();
const g = window.__g;
const nu = g.veld.isConnected ? g.veld : tekstveld(g.vak);
return { vraag: !!q('dialog.bevestig'), gehouden: nu.value === g.oud + '7' && vzWerkvakken().some(w => w.werk && w.element === g.vak), dicht: window.__dicht };)",
         R"(
q('#bedrWeggooien').click();
await wachtTotRustig();
return vzWerkvakken().filter(w => w.werk).length;)"},
        {"Peppol-voorstel", "await Uitgaven.boeken(" + std::to_string(inbox) + ");\nawait wachtOp(() => q('.uitg-venster') && q('#uitgTitel'));\n"
                            "window.__titel = q('#uitgTitel').value;\nreturn window.__titel;",
         "", R"(
q('#uitgSluiten').click();
await wachtOp(() => q('dialog.bevestig[open]') && document.activeElement.closest('dialog.bevestig'));
return { vraag: q('dialog.bevestig').textContent, focus: focusTekst() };)",
         R"(
await wachtTotRustig();
return { vraag: !!q('dialog.bevestig'), gehouden: !!q('.uitg-venster') && q('#uitgTitel').value === window.__titel && !!window.__titel, dicht: window.__dicht };)",
         R"(
q('#uitgSluiten').click();
(await wachtOp(() => q('dialog.bevestig .ja'))).click();
await wachtOp(() => !q('.uitg-venster'));
await wachtTotRustig();
return vzWerkvakken().filter(w => w.werk).length;)"},
        {"klant", KLANT_OPEN, "Zwaluw BV", R"(
q('.kf-sluit').click();
await wachtOp(() => q('dialog.bevestig .nee') && document.activeElement === q('dialog.bevestig .nee'));
return { vraag: q('dialog.bevestig').textContent, focus: focusTekst() };)",
         KLANT_GEHOUDEN, KLANT_WEG},
        {"venster: klant", KLANT_OPEN, "Zwaluw BV", venster_vraagt("q('dialog.bevestig .nee') && document.activeElement === q('dialog.bevestig .nee')"), KLANT_GEHOUDEN, KLANT_WEG},
        {"document", DOCUMENT_OPEN, "12", R"(
q('#factDlg [data-a=annuleer]').click();
await wachtOp(() => q('dialog.bevestig .nee') && document.activeElement === q('dialog.bevestig .nee'));
return { vraag: q('dialog.bevestig').textContent, focus: focusTekst() };)",
         DOCUMENT_GEHOUDEN, DOCUMENT_WEG},
        {"venster: document", DOCUMENT_OPEN, "12", venster_vraagt("q('dialog.bevestig .nee') && document.activeElement === q('dialog.bevestig .nee')"), DOCUMENT_GEHOUDEN, DOCUMENT_WEG},
    };
}

// A real key on the focused element: Enter, or the space bar.
std::vector<std::string> toets(bool spatie) {
    if (!spatie) return vz::toets::toets_stappen("Enter", 13);
    SJson neer{{"type", "keyDown"}, {"key", " "}, {"code", "Space"}, {"windowsVirtualKeyCode", 32}, {"text", " "}};
    SJson op{{"type", "keyUp"}, {"key", " "}, {"code", "Space"}, {"windowsVirtualKeyCode", 32}};
    return {"@devtools Input.dispatchKeyEvent " + neer.dump(), "@devtools Input.dispatchKeyEvent " + op.dump()};
}

}  // namespace

TEST(WeggooivragenScherm, EnterEnSpatieHoudenHetWerk) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vz::toets::Schermmap map;
    const fs::path db = map.pad / "veldorix.sqlite";
    ASSERT_TRUE(vz::database_nieuw_maken(db.string()));
    std::int64_t inbox = 0;
    {
        auto d = vz::Db::openen(db.string());
        ASSERT_TRUE(d) << d.error();
        const std::string ubl = lezen(fs::path(VZ_FIXTURES) / "peppol" / "base-example.xml");
        ASSERT_FALSE(ubl.empty());
        auto r = vz::peppolinbox_opslaan(*d, 1, "weggooivraag-1", "0208:123", "2024-05-06T09:30:00Z", vz::base64_coderen(ubl));
        ASSERT_TRUE(r) << r.error();
        inbox = (*r)["id"].get<std::int64_t>();
    }
    // The window's question with its focus, where VZ_SCHERMAFDRUK_MAP says, else in the run's folder.
    const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
    const fs::path afdruk = ((m && *m) ? fs::path(m) : map.pad) / "weggooivraag.png";
    std::vector<std::string> stappen{HULP + R"(
await api('bedrijf_opslaan', { bedrijfsnaam: 'Eigen Zaak BV', landId: null });
const k = await api('klant_save', { klant: { Bedrijfsnaam: 'Vaduro NV', IsBedrijf: 1 } });
window.__klant = { KlantID: k.klantId, Bedrijfsnaam: 'Vaduro NV' };
return true;)"};
    struct Plaats {
        std::string naam;
        bool spatie;
        std::size_t vraag, nazien, opruimen;
    };
    std::vector<Plaats> plaatsen;
    for (bool spatie : {false, true})
        for (const auto& g : gevallen(inbox)) {
            stappen.push_back(HULP + g.opzetten);
            if (!g.typen.empty()) stappen.push_back("@devtools Input.insertText " + SJson{{"text", g.typen}}.dump());
            Plaats p{g.naam, spatie, stappen.size(), 0, 0};
            stappen.push_back(HULP + g.vragen);
            if (!spatie && plaatsen.empty()) stappen.push_back("@schermafdruk " + afdruk.string());
            for (auto& s : toets(spatie)) stappen.push_back(std::move(s));
            p.nazien = stappen.size();
            stappen.push_back(HULP + g.nazien);
            p.opruimen = stappen.size();
            stappen.push_back(HULP + g.opruimen);
            plaatsen.push_back(p);
        }
    vz::toets::Diensten stil;
    auto omgeving = stil.omgeving();
    omgeving.push_back("VELDORIX_DB=" + db.string());
    auto r = vz::toets::stappen_draaien(map.pad, stappen, omgeving);
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), stappen.size()) << r.run.uit;
    for (std::size_t i = 0; i < plaatsen.size(); ++i) {
        const auto& p = plaatsen[i];
        SCOPED_TRACE(p.naam + (p.spatie ? " (spatie)" : " (Enter)"));
        const SJson& vraag = r.waarden[p.vraag];
        const SJson& nazien = r.waarden[p.nazien];
        EXPECT_EQ(vraag["focus"], "Verder bewerken") << vraag;
        EXPECT_EQ(nazien["vraag"], false) << "the question went: " << nazien;
        EXPECT_EQ(nazien["gehouden"], true) << nazien;
        EXPECT_EQ(nazien["dicht"], 0) << "the window stayed open";
        EXPECT_EQ(r.waarden[p.opruimen], 0) << "no work left for the next case";
    }
    // The questions name their area: the window's own the page, the Peppol proposal's its window,
    // the customer form's its form, the new document's says that it goes as a whole.
    EXPECT_NE(r.waarden[plaatsen[0].vraag]["vraag"].get<std::string>().find("“Bedrijfsgegevens”"), std::string::npos)
        << r.waarden[plaatsen[0].vraag];
    EXPECT_NE(r.waarden[plaatsen[1].vraag]["vraag"].get<std::string>().find("“Nieuwe uitgave”"), std::string::npos)
        << r.waarden[plaatsen[1].vraag];
    EXPECT_NE(r.waarden[plaatsen[2].vraag]["vraag"].get<std::string>().find("De wijzigingen in “Nieuwe klant”"), std::string::npos)
        << r.waarden[plaatsen[2].vraag];
    EXPECT_NE(r.waarden[plaatsen[4].vraag]["vraag"].get<std::string>().find("Nieuwe factuur weggooien?"), std::string::npos)
        << r.waarden[plaatsen[4].vraag];
}

// A question asked after a click shows which answer Enter takes: the focused one has a ring of
// its own (the browser draws none after a click), the yes of a plain question and the keeping
// answer of the shell's question alike, a delete's "Annuleren" as the close's "Verder bewerken".
TEST(WeggooivragenScherm, DeGefocusteAntwoordHeeftEenRing) {
    VZ_PROGRAMMA_VEREIST("chromium");
    const std::string RING = R"(
await wachtOp(() => document.querySelector('dialog.bevestig'));
await wachtTotRustig();
const a = document.activeElement, s = getComputedStyle(a);
const uit = { focus: a.textContent.trim(), ring: s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) >= 2 };
const ander = [...document.querySelectorAll('dialog.bevestig .dlg-f .btn')].find(b => b !== a);
uit.ander = getComputedStyle(ander).outlineStyle === 'none';
Dialoog.boven().sluit();
await wachtTotRustig();
return uit;)";
    std::vector<std::string> stappen{"await wachtOp(() => window.vzKlaar, 30000); return 1;",
        R"(@devtools Input.dispatchMouseEvent {"type":"mousePressed","x":700,"y":500,"button":"left","clickCount":1})",
        R"(@devtools Input.dispatchMouseEvent {"type":"mouseReleased","x":700,"y":500,"button":"left","clickCount":1})",
        "bevestig('Nog een factuur maken?', { titel: 'Factuur', ja: 'Nog een factuur maken' });\n" + RING,
        "weggooiVraag('Verwijderen', { tekst: 'Product BOUT-8 verwijderen?', ja: 'Verwijderen' });\n" + RING,
        "weggooiVraag('Nieuwe afspraak');\n" + RING};
    vz::toets::Diensten stil;
    vz::toets::Schermmap map;
    auto r = vz::toets::stappen_draaien(map.pad, stappen, stil.omgeving());
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), stappen.size()) << r.run.uit;
    EXPECT_EQ(r.waarden[3], (SJson{{"focus", "Nog een factuur maken"}, {"ring", true}, {"ander", true}}));
    EXPECT_EQ(r.waarden[4], (SJson{{"focus", "Annuleren"}, {"ring", true}, {"ander", true}}));
    EXPECT_EQ(r.waarden[5], (SJson{{"focus", "Verder bewerken"}, {"ring", true}, {"ander", true}}));
}

// The questions that delete a payment, a customer's attachment, a product or an invoice, or
// that put a backup back, are the shell's: the keeping answer "Annuleren" has the focus, and a
// real Enter keeps what would go. So does a new invoice's close: the shell's question says that
// the new invoice goes, "Verder bewerken" is focused, and Enter keeps the editor with the price.
TEST(WeggooivragenScherm, VerwijderenEnTerugzettenHoudenBijEnter) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vz::toets::Schermmap map;
    vz::toets::Diensten stil;
    // The question as it shows: its title, its text, the focused answer and the other one.
    const std::string VRAAG = R"(
const vraag = async () => {
  const d = await wachtOp(() => document.querySelector('dialog.bevestig[open]'));
  await wachtTotRustig();
  return { titel: d.querySelector('.dlg-titel').textContent, tekst: d.querySelector('.bevestig-tekst').textContent,
           focus: document.activeElement.textContent.trim(), ja: d.querySelector('.ja').textContent.trim() };
};
const weg = () => wachtOp(() => !document.querySelector('dialog.bevestig'));
)";
    struct Geval {
        std::string naam, vragen, nazien;
    };
    const std::vector<Geval> gevallen{
        {"betaling", R"(
Betalingen.open({ CardsHandle: window.__d.h, FullCardID: window.__d.nr });
(await wachtOp(() => document.querySelector('.betdlg [data-weg]'))).click();
return await vraag();)", R"(
await weg();
const uit = (await api('betalingen', { cardsHandle: window.__d.h })).betalingen.length;
Dialoog.boven().sluit();
await wachtTotRustig();
return uit;)"},
        {"bijlage van een klant", R"(
await KlantForm.open(window.__d.klant);
(await wachtOp(() => document.querySelector('.kf-tabs [data-k="bijlagen"]'))).click();
(await wachtOp(() => document.querySelector('.kf [data-actie=bijlWeg]'))).click();
return await vraag();)", R"(
await weg();
const lijst = await api('bijlagen', { klantId: window.__d.klant });
const uit = (Array.isArray(lijst) ? lijst : toObjects(lijst)).length;
document.querySelector('.kf-sluit').click();
await wachtOp(() => !KlantForm.isOpen());
return uit;)"},
        {"product", R"(
await Producten.open(window.__d.product);
(await wachtOp(() => document.querySelector('dialog.pw .pw-weg'))).click();
return await vraag();)", R"(
await weg();
const uit = toObjects(await api('producten', {})).length;
document.querySelector('dialog.pw .pw-annuleer').click();
await wachtOp(() => !document.querySelector('dialog.pw'));
return uit;)"},
        {"factuur", R"(
Factuur.wissen({ CardsHandle: window.__d.h, CardType: 0, IsCredit: 0, FullCardID: window.__d.nr });
return await vraag();)", R"(
await weg();
return (await api('factuur', { cardsHandle: window.__d.h })).kop.FullCardID;)"},
        {"backup", R"(
Instellingen.open('backup');
(await wachtOp(() => document.querySelector('#bkLijst button[data-terug]'))).click();
return await vraag();)", R"(
await weg();
await wachtTotRustig();
return (await invoke('backup_instellingen', { taal: 'nl' })).backups.length;)"},
    };
    std::vector<std::string> stappen{std::string(vz::toets::DOCUMENT_HULP) + R"(
await wachtOp(() => window.vzKlaar, 30000);
await api('bedrijf_opslaan', { bedrijfsnaam: 'Eigen Zaak BV', landId: null });
const klant = (await api('klant_save', { klant: { Bedrijfsnaam: 'Vaduro NV', IsBedrijf: 1 } })).klantId;
await api('bijlage_toevoegen', { klantId: klant, naam: 'offerte.pdf', data: btoa('%PDF-1.4') });
const product = (await api('product_opslaan', { code: 'BOUT-8', omschrijving: 'Bout M8', eenheid: 'stuk', groep: '', btw: 21, prijs: 0.35,
  kostprijs: 0.12, kostBtw: 21, dealerprijs: 0, dealerBtw: 21, voorraadBijhouden: false, drempel: 0, beginvoorraad: 0 })).id;
const h = await doc(klant, 0, '2024-06-03', [regel('Onderhoud', 100)]);
await api('betaling_registreren', { cardsHandle: h, bedrag: 50, datum: '2024-06-10' });
await invoke('backup_nu', { taal: 'nl' });
const nr = (await api('factuur', { cardsHandle: h })).kop.FullCardID;
window.__d = { klant, product, h, nr };
return { product: !!product, nr };)"};
    std::vector<std::size_t> vragen, nazien;
    for (const auto& g : gevallen) {
        vragen.push_back(stappen.size());
        stappen.push_back(VRAAG + g.vragen);
        for (auto& t : vz::toets::toets_stappen("Enter", 13)) stappen.push_back(std::move(t));
        nazien.push_back(stappen.size());
        stappen.push_back(VRAAG + g.nazien);
    }
    // A new invoice, a price typed with the keys, closed by its own "Annuleren".
    stappen.push_back(R"(
await Factuur.nieuw({ KlantID: window.__d.klant, Bedrijfsnaam: 'Vaduro NV' }, 0);
const veld = await wachtOp(() => document.querySelector('#factDlg [data-n=prijs]'));
await wachtTotRustig();
veld.focus();
veld.select();
return true;)");
    stappen.push_back(R"(@devtools Input.insertText {"text": "12"})");
    const std::size_t nieuw = stappen.size();
    stappen.push_back(VRAAG + "await wachtTotRustig();\ndocument.querySelector('#factDlg [data-a=annuleer]').click();\nreturn await vraag();");
    for (auto& t : vz::toets::toets_stappen("Enter", 13)) stappen.push_back(std::move(t));
    const std::size_t nieuw_na = stappen.size();
    stappen.push_back(VRAAG + R"(
await weg();
await wachtTotRustig();
const uit = { editor: !!Factuur._staat.ed, prijs: document.querySelector('#factDlg [data-n=prijs]').value };
document.querySelector('#factDlg [data-a=annuleer]').click();
(await wachtOp(() => document.querySelector('dialog.bevestig .ja'))).click();
await wachtOp(() => !Factuur.isOpen());
return uit;)");
    auto r = vz::toets::stappen_draaien(map.pad, stappen, stil.omgeving());
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), stappen.size()) << r.run.uit;
    const SJson& begin = r.waarden[0];
    ASSERT_EQ(begin["product"], true) << begin;
    // What each would have deleted is still there: one payment, one attachment, one product,
    // the invoice, the backup (and this run: the restore would have started the program anew).
    const std::vector<SJson> over{1, 1, 1, begin["nr"], 1};
    for (std::size_t i = 0; i < gevallen.size(); ++i) {
        SCOPED_TRACE(gevallen[i].naam);
        const SJson& v = r.waarden[vragen[i]];
        EXPECT_EQ(v["focus"], "Annuleren") << v;
        EXPECT_NE(v["ja"], "Annuleren") << v;
        EXPECT_EQ(r.waarden[nazien[i]], over[i]) << r.waarden[nazien[i]];
    }
    EXPECT_EQ(r.waarden[vragen[0]]["titel"], "Betaling verwijderen");
    EXPECT_EQ(r.waarden[vragen[4]]["ja"], "Terugzetten en opnieuw starten");
    const SJson& n = r.waarden[nieuw];
    EXPECT_EQ(n["tekst"], "Nieuwe factuur weggooien?") << n;
    EXPECT_EQ(n["titel"], "Nieuwe factuur") << n;
    EXPECT_EQ(n["focus"], "Verder bewerken") << n;
    EXPECT_EQ(n["ja"], "Weggooien") << n;
    EXPECT_EQ(r.waarden[nieuw_na]["editor"], true) << r.waarden[nieuw_na];
    EXPECT_EQ(r.waarden[nieuw_na]["prijs"], "12") << r.waarden[nieuw_na];
}
