// The window's close button asks before it drops unsaved work, for every work area the shell's
// register holds: every settings page and every form that a "Nieuw…" button of a tab opens (and a
// few dialogs opened otherwise), each found by the test itself in a first start and looked up in
// the register, where a page or dialog with editable fields that has no declaration fails. In one
// visible start under Xvfb each gets one field changed by the user's keys, then the window's close
// button: the question names the area, Enter keeps the window and the value; its save refused (as
// on a full disk) keeps the typed value in its field, and the close asks again, where "Weggooien"
// lets it close; after a save that went through the close goes at once. Without unsaved work the
// window closes at once. A second start shows "Weggooien" ending the program.
#ifdef VZ_MET_X11

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "schermstappen.h"
#include "vensterbeheer.h"
#include "werkvakhulp.h"

using vz::toets::SJson;

namespace {

// The page's helpers: the register's declaration of an element, its work field the test changes
// (shown and enabled: one to type in, else a box to tick, else a choice), the questions, and
// opening the areas found.
const std::string HULP = std::string(vz::toets::WERKVAK_HULP) + R"(
await wachtOp(() => window.vzKlaar, 30000);
// Whatever a declaration says: the fields of an element a user could type in, tick or choose.
const bewerkbaar = e => [...e.querySelectorAll('input, select, textarea')].filter(v => bruikbaar(v) &&
  !['search', 'button', 'submit', 'reset', 'file', 'hidden', 'image', 'color'].includes(v.type));
// The field of the area as it stands now: the one changed, or the one drawn in its place.
const veldNu = w => (w.veld.isConnected ? w.veld : (w.veld.id && w.vak.querySelector('[id="' + w.veld.id + '"]')) || veldIn(w.vak));
const knopMet = tekst => [...document.querySelectorAll('button')].find(b => zichtbaar(b) && !b.disabled && b.textContent.trim() === tekst);
const allesDicht = async () => { for (let i = 0; i < 5 && Dialoog.boven(); ++i) { Dialoog.boven().sluit(); await wachtTotRustig(); } };
const nieuwKnoppen = tab => [...document.querySelectorAll('#' + tab + ' button')]
  .filter(b => zichtbaar(b) && !b.disabled && !b.closest('dialog') && /^\+?\s*Nieuw/.test(b.textContent.trim()));
// The window's own close held, so that this start goes on: `window.__gesloten` tells it came.
const sluitenVangen = () => { window.__sluiten = window.__sluiten || window.close; window.close = () => { window.__gesloten = true; }; window.__gesloten = false; };
const sluitenTerug = () => { if (window.__sluiten) window.close = window.__sluiten; window.__gesloten = false; _sluitenMag = false; };
// The areas opened other than by a settings page or a "Nieuw…" button, by name: a dialog opened, or
// a panel of a tab answered.
const ANDERE = {
  urenregel: async () => { toonTab('uren'); await wachtTotRustig(); return wachtOp(() => document.querySelector('#uren form.ur-snel .ur-qtijd') && document.querySelector('#uren form.ur-snel')); },
  gebruiker: async () => { Instellingen.open('gebruikers'); await wachtOp(() => zichtbaar(document.getElementById('gebrNieuw'))); document.getElementById('gebrNieuw').click(); },
  rol: async () => { Instellingen.open('gebruikers'); await wachtOp(() => zichtbaar(document.getElementById('rolNieuw'))); document.getElementById('rolNieuw').click(); },
  productgroepen: async () => { toonTab('producten'); await wachtTotRustig(); document.querySelector('#producten .p-groepen').click(); },
  productsets: async () => { toonTab('producten'); await wachtTotRustig(); document.querySelector('#producten .p-sets').click(); },
  agendainstellingen: async () => { toonTab('agenda'); await wachtTotRustig(); Agenda.dialogen.instellingen(); },
};
// Opens an area as found: a settings page, or the dialog of a button. Answers its element.
const openen = async g => {
  await allesDicht();
  if (g.soort === 'instelling') {
    Instellingen.open(g.sectie);
    await wachtTotRustig();
    return document.querySelector('#instPanelen > section:not([hidden])');
  }
  const voor = Dialoog.boven();
  if (g.soort === 'ander') {
    const paneel = await ANDERE[g.knop]();
    if (paneel) return paneel;
  } else {
    toonTab(g.tab);
    await wachtTotRustig();
    const knop = nieuwKnoppen(g.tab).find(b => b.textContent.trim() === g.knop);
    if (!knop) return null;
    knop.click();
  }
  await wachtTotRustig();
  await wachtOp(() => Dialoog.boven() !== voor && bewerkbaar(Dialoog.boven().element).length, 5000).catch(() => null);
  return Dialoog.boven() && Dialoog.boven() !== voor ? Dialoog.boven().element : null;
};
)";

// Every settings page, every dialog of a tab's "Nieuw…" button and the other areas named, with
// how the register declares it; and the pages and dialogs that came without a declaration. One
// step each for the settings, for each tab (the n-th shown, `TAB`) and for the others, so that
// no step runs long on a loaded machine.
const std::string BESCHRIJF = R"(
const beschrijf = (g, e) => {
  const vak = vakVan(e);
  const v = e && veldSoort(e);
  return Object.assign(g, { naam: vak ? vak.naam : '', verklaard: !!vak && !vak.onverklaard, geenWerk: !!(vak && vak.geenWerk),
    velden: e ? bewerkbaar(e).length : 0, opslaan: !!(vak && vak.opslaan), veld: !!v, veldsoort: v ? v.soort : null });
};
const uit = [];
)";
const std::string VINDEN_INSTELLINGEN = R"(
// A file in use has its own company.
if (!(await api('woo_instellingen', {})).bedrijven.length) await api('bedrijf_opslaan', { bedrijfsnaam: 'Eigen Zaak BV', landId: null });
await wachtTotRustig();
for (const k of [...document.querySelectorAll('#instLijst [data-sectie]')]) {
  if (k.classList.contains('recht-uit') || k.hidden) continue;
  const g = { soort: 'instelling', sectie: k.dataset.sectie };
  uit.push(beschrijf(g, await openen(g)));
}
Instellingen.open('algemeen');
return uit;
)";
const std::string VINDEN_TAB = R"(
const tab = ([...document.querySelectorAll('#tabs [data-tab]')].filter(zichtbaar).map(b => b.dataset.tab))[TAB];
if (!tab) return uit;
await allesDicht();
toonTab(tab);
await wachtTotRustig();
for (const tekst of [...new Set(nieuwKnoppen(tab).map(b => b.textContent.trim()))]) {
  const g = { soort: 'nieuw', tab, knop: tekst };
  uit.push(beschrijf(g, await openen(g)));
  await allesDicht();
}
return uit;
)";
const std::string VINDEN_ANDERE = R"(
for (const knop of Object.keys(ANDERE)) {
  const g = { soort: 'ander', knop };
  uit.push(beschrijf(g, await openen(g)));
  await allesDicht();
}
Instellingen.open('algemeen');
return { gebieden: uit, onverklaard: vzWerkvakken.onverklaard() };
)";

// The keys the user changes a field of that kind with: text typed, a box ticked with the space
// bar, the next choice with the arrow key.
std::vector<std::string> toetsen(const std::string& soort) {
    auto toets = [](const char* soort_, const char* key, const char* code, int vk) {
        return std::string("@devtools Input.dispatchKeyEvent ") +
               SJson{{"type", soort_}, {"key", key}, {"code", code}, {"windowsVirtualKeyCode", vk}}.dump();
    };
    if (soort == "vink") return {toets("keyDown", " ", "Space", 32), toets("keyUp", " ", "Space", 32)};
    if (soort == "keuze") return {toets("rawKeyDown", "ArrowDown", "ArrowDown", 40), toets("keyUp", "ArrowDown", "ArrowDown", 40)};
    return {R"(@devtools Input.insertText {"text": "7"})"};
}

// A settings page with what was typed: another section and back, another tab and back (as the
// user clicks them); the typed value is still in its field (`terug`), the section's dot shows
// (`stip`), and the page still holds the work.
const std::string WEG_EN_TERUG = R"(
const getypt = waardeVan(w.veld);
const knop = s => document.querySelector('#instLijst [data-sectie="' + s + '"]');
const ander = [...document.querySelectorAll('#instLijst [data-sectie]')].find(k => k.dataset.sectie !== g.sectie && zichtbaar(k) && !k.classList.contains('recht-uit'));
ander.click();
await wachtTotRustig();
knop(g.sectie).click();
await wachtTotRustig();
document.querySelector('#tabs [data-tab="klanten"]').click();
await wachtTotRustig();
document.querySelector('#tabs [data-tab="instellingen"]').click();
await wachtTotRustig();
const nu = veldNu(w);
uit.terug = !!nu && nu.isConnected && !w.vak.hidden && waardeVan(nu) === getypt;
uit.stip = knop(g.sectie).classList.contains('gewijzigd');
uit.werkTerug = vakVan(w.vak).werk;
)";

// The areas whose save the walk does not make go through: a first user signs everyone in,
// after which the next start would ask for a password.
bool mag_opslaan(const SJson& g) { return g.value("knop", "") != "gebruiker"; }

// The steps for area `i` (`g` its JSON), with the place of each answer:
//   open     opened, its work field focused
//   getypt   the field changed by the keys; the window's close (title "sluit-<i>a")
//   vraag    the question; Enter
//   verder   the window and the typed value still there
//   geweigerd  its save refused on a full disk (with another call answering meanwhile); the
//            close again ("sluit-<i>b")
//   weg      "Weggooien" lets the window close (held, so that this start goes on)
//   bewaard  its save as the disk allows it, and what holds a close back then; after it the
//            area is put back as it was, unless it is the `laatste`, whose save is followed by
//            the window's real close.
struct Gebied {
    std::size_t open = 0, getypt = 0, vraag = 0, verder = 0, geweigerd = 0, weg = 0, bewaard = 0;
    static constexpr std::size_t GEEN = static_cast<std::size_t>(-1);
};
Gebied stappen_voor(std::size_t i, const SJson& g, std::vector<std::string>& stappen, bool laatste = false) {
    const std::string nr = std::to_string(i);
    const bool opslaan = g.value("opslaan", false);
    Gebied p;
    p.geweigerd = p.bewaard = Gebied::GEEN;
    p.open = stappen.size();
    stappen.push_back(HULP + "const g = " + g.dump() + ";\nconst vak = await openen(g);\nif (!vak) return { fout: 'niet geopend' };\n"
        "const veld = veldIn(vak);\nwindow.__t = { vak, veld, oud: waardeVan(veld) };\nveld.focus();\n"
        "if (veld.type === 'text' || veld.tagName === 'TEXTAREA') veld.setSelectionRange(veld.value.length, veld.value.length);\n"
        "return { naam: vakVan(vak).naam };");
    for (auto& t : toetsen(g.value("veldsoort", "tekst"))) stappen.push_back(std::move(t));
    p.getypt = stappen.size();
    stappen.push_back(HULP + "await wachtTotRustig();\nconst w = window.__t;\n"
        "const uit = { veranderd: waardeVan(w.veld) !== w.oud, werk: vakVan(w.vak).werk };\n" +
        (g.value("soort", "") == "instelling" ? "const g = " + g.dump() + ";\n" + WEG_EN_TERUG : std::string()) +
        "document.title = 'sluit-" + nr + "a';\nreturn uit;");
    p.vraag = stappen.size();
    stappen.push_back(HULP + "const houden = await wachtOp(() => vraagKnop(HOUDEN), 60000);\n"
        "return { vraag: houden.closest('dialog').textContent, gefocust: document.activeElement === houden };");
    for (auto& t : vz::toets::toets_stappen("Enter", 13)) stappen.push_back(std::move(t));
    p.verder = stappen.size();
    stappen.push_back(HULP + "await wachtOp(() => !vraagKnop(HOUDEN), 10000).catch(() => null);\nawait wachtTotRustig();\nconst w = window.__t;\n"
        "const nu = veldNu(w);\n"
        "return { vraagWeg: !vraagKnop(HOUDEN), gehouden: !!nu && waardeVan(nu) !== w.oud && w.vak.isConnected, werk: !!vakVan(w.vak) && vakVan(w.vak).werk };");
    if (opslaan) {
        stappen.push_back("@schrijffout vol");
        p.geweigerd = stappen.size();
        stappen.push_back(HULP + "const w = window.__t;\nconst vak = vakVan(w.vak);\n"
            "// Another call answers while the save runs: no evidence of a save.\n"
            "const [antwoord] = await Promise.all([vak.opslaan().catch(e => 'fout: ' + e), api('db_info', {})]);\nawait wachtTotRustig();\n"
            "const nu = veldNu(w);\n"
            "return { antwoord, gehouden: !!nu && waardeVan(nu) !== w.oud, werk: !!vakVan(w.vak) && vakVan(w.vak).werk };");
        stappen.push_back("@schrijffout uit");
        stappen.push_back(HULP + "sluitenVangen();\ndocument.title = 'sluit-" + nr + "b';\nreturn 1;");
    } else {
        stappen.push_back(HULP + "sluitenVangen();\ndocument.title = 'sluit-" + nr + "b';\nreturn 1;");
    }
    p.weg = stappen.size();
    stappen.push_back(HULP + "const weg = await wachtOp(() => vraagKnop(WEG), 60000);\n"
        "const vraag = weg.closest('dialog').textContent;\nweg.click();\n"
        "const gesloten = !!(await wachtOp(() => window.__gesloten, 10000).catch(() => false));\nsluitenTerug();\nawait wachtTotRustig();\n"
        "return { vraag, gesloten };");
    if (opslaan && mag_opslaan(g)) {
        // Its save as the disk allows it: after one that went through nothing holds a close back
        // (the last area's close is the window's real one).
        p.bewaard = stappen.size();
        stappen.push_back(HULP + "const w = window.__t;\nconst vak = vakVan(w.vak);\n"
            "const antwoord = vak ? await vak.opslaan().catch(e => 'fout: ' + e) : 'dicht';\nawait wachtTotRustig();\n"
            "const nu = vakVan(w.vak);\n"
            "return { antwoord, werk: !!nu && nu.werk, houdt: vzWerkvakken().filter(v => v.werk || v.lopend).map(v => v.naam) };");
    }
    if (laatste) return p;
    // The area as it was: a dialog closed, a page's field given its old value (a page that changed
    // more with the field throws it away itself).
    stappen.push_back(HULP + "const w = window.__t;\nif (w.vak.tagName === 'DIALOG') await allesDicht();\n"
        "else {\n"
        "  const v = veldNu(w);\n"
        "  if (v) { if (v.type === 'checkbox') v.checked = w.oud; else v.value = w.oud;\n"
        "    for (const e of ['input', 'change']) v.dispatchEvent(new Event(e, { bubbles: true })); }\n"
        "  await wachtTotRustig();\n"
        "  const terug = [...w.vak.querySelectorAll('button')].find(b => !b.disabled && /weggooien|terugzetten|ongedaan/i.test(b.textContent));\n"
        "  if (vakVan(w.vak).werk && terug) terug.click();\n}\n"
        "await wachtTotRustig();\n"
        "return { over: vzWerkvakken().filter(v => v.werk).map(v => v.naam) };");
    return p;
}

// Runs the steps in a visible window on `scherm`, in `map`, while `sluiten` closes it from
// outside; answers the values of the steps that answered and the run.
struct Zichtbaar {
    vz::toets::Schermrun run;
    std::vector<SJson> waarden;
};
Zichtbaar zichtbaar_draaien(const std::filesystem::path& map, const std::vector<std::string>& stappen,
                            const std::vector<std::string>& omgeving, const std::function<void()>& sluiten) {
    std::ostringstream bestand;
    for (std::size_t i = 0; i < stappen.size(); ++i) {
        if (i) bestand << "\n---\n";
        bestand << (stappen[i].rfind("@", 0) == 0 ? stappen[i] : vz::toets::STAP_HULP + stappen[i]);
    }
    std::ofstream(map / "stappen.txt") << bestand.str() << "\n";
    Zichtbaar z;
    std::thread loop([&] {
        z.run = vz::toets::schermtest_draaien(map, {"--zichtbaar", "-f", (map / "stappen.txt").string()}, omgeving,
                                              {"WAYLAND_DISPLAY"});
    });
    sluiten();
    loop.join();
    std::istringstream uit(z.run.uit);
    for (std::string regel; std::getline(uit, regel);)
        if (!regel.empty()) z.waarden.push_back(SJson::parse(regel, nullptr, false));
    return z;
}

// Closes the window of each title in turn, as its page names itself; false (with a failure of
// the calling test) when one does not come.
bool na_elkaar_sluiten(const std::string& scherm, const std::vector<std::string>& titels) {
    for (const auto& titel : titels)
        if (!vz::test::venster::venster_afwachten([&] { return vz::test::venster::sluiten_als_vensterbeheer(scherm, titel); },
                                                  std::chrono::seconds(90))) {
            ADD_FAILURE() << "no window " << titel;
            return false;
        }
    return true;
}

// The page's last step waits longer than the test: the window closes first, and the run then
// ends without that step's answer.
const std::string BLIJFT = "await wachtOp(() => false, 60000); return 'bleef open';";

}  // namespace

// The walk goes in parts, each a start of its own over every third area (and the role, whose
// save goes through, last in each), so that no one start runs long on a loaded machine.
constexpr int DELEN = 3;
class SluitvraagDeel : public testing::TestWithParam<int> {};

TEST_P(SluitvraagDeel, ElkePaginaMetOnopgeslagenWerkVraagtVoorHetVensterSluit) {
    const int deel = GetParam();
    VZ_PROGRAMMA_VEREIST("Xvfb");
    VZ_PROGRAMMA_VEREIST("chromium");
    vz::toets::Schermmap map;
    vz::toets::Diensten stil;
    // The areas, found in a start of their own (headless: nothing is closed there).
    std::vector<std::string> zoeken{HULP + BESCHRIJF + VINDEN_INSTELLINGEN};
    constexpr int TABS = 24;  // more than the tab strip holds
    for (int i = 0; i < TABS; ++i) zoeken.push_back(HULP + BESCHRIJF + "const TAB = " + std::to_string(i) + ";\n" + VINDEN_TAB);
    zoeken.push_back(HULP + BESCHRIJF + VINDEN_ANDERE);
    auto gevonden = vz::toets::stappen_draaien(map.pad, zoeken, stil.omgeving());
    ASSERT_EQ(gevonden.run.code, 0) << gevonden.run.fout << gevonden.run.uit;
    ASSERT_EQ(gevonden.waarden.size(), zoeken.size()) << gevonden.run.uit;
    SJson vondst = gevonden.waarden.back();
    for (std::size_t i = gevonden.waarden.size() - 1; i-- > 0;) {
        auto& g = vondst["gebieden"];
        g.insert(g.begin(), gevonden.waarden[i].begin(), gevonden.waarden[i].end());
    }
    // Every page or dialog with a field to edit declares its work, or that it holds none.
    EXPECT_EQ(vondst["onverklaard"], SJson::array()) << vondst;
    std::vector<SJson> vakken;
    std::vector<std::string> namen;
    for (const auto& g : vondst["gebieden"]) {
        const std::string wie = g.value("sectie", g.value("knop", ""));
        if (g["velden"].get<int>() > 0) {
            EXPECT_TRUE(g["verklaard"].get<bool>()) << wie << " has fields to edit and no declaration: " << g;
        }
        if (g["verklaard"] == true && g["geenWerk"] == false) {
            // A declared area with fields names one of them as its work.
            EXPECT_TRUE(g["veld"].get<bool>() || g["velden"].get<int>() == 0) << wie << " names no work field: " << g;
        }
        if (g["veld"] == true && g["geenWerk"] == false) {
            vakken.push_back(g);
            namen.push_back(g["naam"].get<std::string>().empty() ? wie : g["naam"].get<std::string>());
        }
    }
    // What the users met must be among them, so that a search that finds little fails here.
    for (const char* naam : {"Bedrijfsgegevens", "E-mail", "Webwinkel", "Nieuwe uitgave", "Nieuwe gebruiker", "Nieuwe rol"})
        EXPECT_NE(std::find(namen.begin(), namen.end(), naam), namen.end()) << naam << " not found in " << vondst;
    for (const char* naam : {"Algemeen", "Modules", "Gebruikers"}) {
        bool zonder = false;
        for (const auto& g : vondst["gebieden"]) zonder = zonder || (g["naam"] == naam && g["geenWerk"] == true);
        EXPECT_TRUE(zonder) << naam << " is declared as holding no work";
    }

    vz::test::venster::EigenXvfb x;
    ASSERT_FALSE(x.scherm().empty()) << "Xvfb started no display";
    vz::test::venster::XVast vast(x.scherm());
    ASSERT_NE(vast.d, nullptr);
    std::vector<std::string> omgeving = stil.omgeving();
    omgeving.push_back("DISPLAY=" + x.scherm());

    // This part's areas in one start, the role last: right after its save goes through, the
    // window's close without unsaved work.
    const auto rol = std::find(namen.begin(), namen.end(), "Nieuwe rol");
    ASSERT_NE(rol, namen.end());
    const auto r = static_cast<std::size_t>(rol - namen.begin());
    {
        std::vector<SJson> v;
        std::vector<std::string> n;
        for (std::size_t i = 0, k = 0; i < vakken.size(); ++i) {
            if (i == r) continue;
            if (static_cast<int>(k++ % DELEN) != deel) continue;
            v.push_back(vakken[i]);
            n.push_back(namen[i]);
        }
        v.push_back(vakken[r]);
        n.push_back(namen[r]);
        vakken = std::move(v);
        namen = std::move(n);
    }
    std::vector<std::string> stappen{R"(@devtools Runtime.evaluate {"expression": "1", "userGesture": true})"};
    std::vector<Gebied> plaatsen;
    std::vector<std::string> titels;
    for (std::size_t i = 0; i < vakken.size(); ++i) {
        plaatsen.push_back(stappen_voor(i, vakken[i], stappen, i + 1 == vakken.size()));
        for (const char* d : {"a", "b"}) titels.push_back("sluit-" + std::to_string(i) + d);
    }
    stappen.push_back(HULP + "document.title = 'sluit-leeg';\nreturn vzWerkvakken().filter(v => v.werk).map(v => v.naam);");
    titels.push_back("sluit-leeg");
    stappen.push_back(BLIJFT);
    auto z = zichtbaar_draaien(map.pad, stappen, omgeving, [&] { na_elkaar_sluiten(x.scherm(), titels); });
    ASSERT_EQ(z.waarden.size(), stappen.size() - 1) << z.run.fout << z.run.uit;
    std::vector<std::string> bewaard;
    for (std::size_t i = 0; i < vakken.size(); ++i) {
        const std::string naam = namen[i];
        SCOPED_TRACE(naam);
        const Gebied& p = plaatsen[i];
        const SJson& open = z.waarden[p.open];
        const SJson& getypt = z.waarden[p.getypt];
        const SJson& vraag = z.waarden[p.vraag];
        const SJson& verder = z.waarden[p.verder];
        const SJson& weg = z.waarden[p.weg];
        EXPECT_EQ(open["naam"], vakken[i]["naam"]) << open;
        EXPECT_EQ(getypt["veranderd"], true) << getypt;
        EXPECT_EQ(getypt["werk"], true) << "the change counts as work: " << getypt;
        if (vakken[i]["soort"] == "instelling") {
            // Shown again, a settings page keeps what was typed, with its dot and its work.
            EXPECT_EQ(getypt["terug"], true) << getypt;
            EXPECT_EQ(getypt["stip"], true) << getypt;
            EXPECT_EQ(getypt["werkTerug"], true) << getypt;
        }
        // The shell's question names the area (in its sentence, or as its title where the area
        // says what goes in a sentence of its own) and has the keeping answer focused.
        const std::string v = vraag["vraag"].get<std::string>();
        EXPECT_NE(v.find(naam), std::string::npos) << vraag;
        EXPECT_NE(v.find("Weggooien"), std::string::npos) << vraag;
        EXPECT_EQ(vraag["gefocust"], true) << vraag;
        EXPECT_EQ(verder["vraagWeg"], true) << verder;
        EXPECT_EQ(verder["gehouden"], true) << verder;
        EXPECT_EQ(verder["werk"], true) << verder;
        if (p.geweigerd != Gebied::GEEN) {
            const SJson& geweigerd = z.waarden[p.geweigerd];
            // On a full disk nothing is stored: the save says so, and the typed value and the work stay.
            EXPECT_NE(geweigerd["antwoord"], true) << geweigerd;
            EXPECT_EQ(geweigerd["gehouden"], true) << geweigerd;
            EXPECT_EQ(geweigerd["werk"], true) << geweigerd;
        }
        EXPECT_NE(weg["vraag"].get<std::string>().find("Weggooien"), std::string::npos) << weg;
        EXPECT_EQ(weg["gesloten"], true) << weg;
        // An area whose "Weggooien" throws the work away itself (closing its dialog) has no save left to make.
        if (p.bewaard != Gebied::GEEN && z.waarden[p.bewaard]["antwoord"] != "dicht") {
            const SJson& na = z.waarden[p.bewaard];
            // A save that went through leaves no work and nothing that holds a close back; one
            // refused for what was typed leaves the work.
            EXPECT_EQ(na["werk"], na["antwoord"] != true) << na;
            if (na["antwoord"] == true) {
                EXPECT_EQ(na["houdt"], SJson::array()) << na;
                bewaard.push_back(naam);
            }
        }
        if (i + 1 < vakken.size()) {
            EXPECT_EQ(z.waarden[plaatsen[i + 1].open - 1]["over"], SJson::array()) << "the area put back holds no work";
        }
    }
    // The saves that go through are the common case, not the exception.
    for (const char* naam : {"Bedrijfsgegevens", "Teksten", "Nieuwe rol"})
        if (std::find(namen.begin(), namen.end(), naam) != namen.end()) {
            EXPECT_NE(std::find(bewaard.begin(), bewaard.end(), naam), bewaard.end()) << naam << " was not saved: " << testing::PrintToString(bewaard);
        }
    EXPECT_EQ(z.waarden.back(), SJson::array()) << "no unsaved work left before the last close";
    // After the role's save, without unsaved work, the close button closed the window at once:
    // the program ended by itself, before the last step's minute.
    EXPECT_TRUE(vz::test::venster::vanzelf_gesloten(z.run.code, z.run.fout)) << z.run.code << " " << z.run.fout;
    EXPECT_EQ(z.run.fout.find("wachtOp: na 60000 ms"), std::string::npos) << z.run.fout;

    // "Weggooien" itself closes the window: the program ends (once, in the first part).
    if (deel != 0) return;
    ASSERT_FALSE(vakken.empty());
    std::vector<std::string> weg{R"(@devtools Runtime.evaluate {"expression": "1", "userGesture": true})"};
    std::vector<std::string> eerste;
    const Gebied p = stappen_voor(0, vakken[0], eerste);
    weg.insert(weg.end(), eerste.begin(), eerste.begin() + static_cast<std::ptrdiff_t>(p.vraag));
    weg.push_back(HULP + "const knop = await wachtOp(() => vraagKnop(WEG), 60000);\nsetTimeout(() => knop.click(), 0);\nreturn 1;");
    weg.push_back(BLIJFT);
    auto w = zichtbaar_draaien(map.pad, weg, omgeving, [&] { na_elkaar_sluiten(x.scherm(), {"sluit-0a"}); });
    EXPECT_TRUE(vz::test::venster::vanzelf_gesloten(w.run.code, w.run.fout)) << w.run.code << " " << w.run.fout;
    EXPECT_EQ(w.waarden.size(), weg.size() - 1) << w.run.fout << w.run.uit;
    EXPECT_EQ(w.run.fout.find("wachtOp: na 60000 ms"), std::string::npos) << w.run.fout;
}

INSTANTIATE_TEST_SUITE_P(SluitvraagScherm, SluitvraagDeel, testing::Range(0, DELEN),
                         [](const testing::TestParamInfo<int>& i) { return "Deel" + std::to_string(i.param + 1); });

namespace {

// A visible start of `stappen` on its own display, the window closed from outside at each title.
struct Venster {
    vz::toets::Schermmap map;
    vz::toets::Diensten stil;
    vz::test::venster::EigenXvfb x;
    std::optional<vz::test::venster::XVast> vast;
    Venster() {
        if (!x.scherm().empty()) vast.emplace(x.scherm());
    }
    bool klaar() const { return !x.scherm().empty() && vast && vast->d; }
    Zichtbaar draaien(std::vector<std::string> stappen, const std::vector<std::string>& titels) {
        stappen.insert(stappen.begin(), R"(@devtools Runtime.evaluate {"expression": "1", "userGesture": true})");
        std::vector<std::string> omgeving = stil.omgeving();
        omgeving.push_back("DISPLAY=" + x.scherm());
        return zichtbaar_draaien(map.pad, stappen, omgeving, [&] { na_elkaar_sluiten(x.scherm(), titels); });
    }
};
std::vector<std::string> met(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<std::string> ENTER = vz::toets::toets_stappen("Enter", 13);
const std::vector<std::string> ESCAPE = vz::toets::toets_stappen("Escape", 27);
std::string typ(const std::string& tekst) { return "@devtools Input.insertText " + SJson{{"text", tekst}}.dump(); }
// The question that a close asks, once it is there: its text and whether its keeping answer has the focus.
const std::string VRAAG = HULP + "const houden = await wachtOp(() => vraagKnop(HOUDEN), 60000);\n"
    "return { vraag: houden.closest('dialog').textContent, gefocust: document.activeElement === houden };";

}  // namespace

// The user dialog, new and of an existing user: a field changed, then the window's close, asks
// in its name, and Enter keeps the dialog and what was typed; Escape in the dialog asks too;
// "Weggooien" lets the window go and leaves the stored user as it was.
TEST(SluitvraagScherm, GebruikerDialoogVraagtBijSluitenEnEscape) {
    VZ_PROGRAMMA_VEREIST("Xvfb");
    VZ_PROGRAMMA_VEREIST("chromium");
    Venster v;
    ASSERT_TRUE(v.klaar()) << "Xvfb started no display";
    const std::string open = HULP + "Instellingen.open('gebruikers');\nawait wachtOp(() => zichtbaar(document.getElementById('gebrNieuw')));\n"
        "await wachtTotRustig();\ndocument.getElementById('gebrNieuw').click();\nawait wachtOp(() => document.getElementById('gdNaam'));\n"
        "document.getElementById('gdNaam').focus();\nreturn 1;";
    const std::string staat = HULP + "await wachtOp(() => !vraagKnop(HOUDEN), 10000).catch(() => null);\nawait wachtTotRustig();\n"
        "const d = document.getElementById('gebrDlg');\n"
        "return { open: !!d, naam: d && d.querySelector('#gdNaam').value, email: d && d.querySelector('#gdEmail').value,"
        " werk: !!d && vakVan(d).werk };";
    // Two users, the second one's dialog opened from its row, its name changed at its end.
    const std::string bestaand = HULP + "const l = await api('gebruikers', {});\nconst rol = l.rollen.find(r => r.beheerder).id;\n"
        "const g = (naam, login, email) => api('gebruiker_opslaan', { gebruiker: { naam, loginNaam: login, email, rolId: rol,"
        " moetWijzigen: false, actief: true, wachtwoord: 'geheim123' } });\n"
        "await g('Anna', 'anna', 'anna@eigen.example');\nawait g('Piet', 'piet', 'piet@eigen.example');\n"
        "await Gebruikers.toon();\nawait wachtTotRustig();\n"
        "const rij = await wachtOp(() => [...document.querySelectorAll('#gebrTabel tr')].find(r => r.textContent.includes('Piet')));\n"
        "rij.querySelector('[data-bewerk]').click();\nconst e = await wachtOp(() => document.querySelector('#gebrDlg #gdNaam'));\n"
        "e.focus();\ne.setSelectionRange(e.value.length, e.value.length);\nreturn 1;";
    std::vector<std::string> stappen{open, typ("Jan Smit"), HULP + "await wachtTotRustig();\ndocument.title = 'sluit-1';\nreturn 1;", VRAAG};
    const std::size_t nieuw_vraag = stappen.size() - 1;
    stappen = met(stappen, ENTER);
    stappen.push_back(staat);
    const std::size_t nieuw_verder = stappen.size() - 1;
    stappen = met(stappen, ESCAPE);
    stappen.push_back(VRAAG);
    const std::size_t escape_vraag = stappen.size() - 1;
    stappen = met(stappen, ENTER);
    stappen.push_back(staat);
    const std::size_t escape_verder = stappen.size() - 1;
    stappen = met(stappen, ESCAPE);
    stappen.push_back(HULP + "(await wachtOp(() => vraagKnop(WEG), 60000)).click();\n"
        "await wachtOp(() => !document.getElementById('gebrDlg'));\nawait wachtTotRustig();\n"
        "return (await api('gebruikers', {})).gebruikers.length;");
    const std::size_t escape_weg = stappen.size() - 1;
    stappen.push_back(bestaand);
    stappen.push_back(typ(" Jansen"));
    stappen.push_back(HULP + "await wachtTotRustig();\ndocument.title = 'sluit-2';\nreturn 1;");
    stappen.push_back(VRAAG);
    const std::size_t bestaand_vraag = stappen.size() - 1;
    stappen = met(stappen, ENTER);
    stappen.push_back(staat);
    const std::size_t bestaand_verder = stappen.size() - 1;
    stappen.push_back(HULP + "sluitenVangen();\ndocument.title = 'sluit-3';\nreturn 1;");
    stappen.push_back(HULP + "(await wachtOp(() => vraagKnop(WEG), 60000)).click();\nconst gesloten = !!(await wachtOp(() => window.__gesloten, 10000));\n"
        "sluitenTerug();\nreturn { gesloten, namen: (await api('gebruikers', {})).gebruikers.map(g => g.naam).sort() };");
    const std::size_t bestaand_weg = stappen.size() - 1;
    auto z = v.draaien(stappen, {"sluit-1", "sluit-2", "sluit-3"});
    ASSERT_EQ(z.run.code, 0) << z.run.fout << z.run.uit;
    ASSERT_EQ(z.waarden.size(), stappen.size() + 1) << z.run.uit;
    auto w = [&](std::size_t i) { return z.waarden[i + 1]; };
    for (std::size_t i : {nieuw_vraag, escape_vraag}) {
        EXPECT_NE(w(i)["vraag"].get<std::string>().find("De wijzigingen in “Nieuwe gebruiker” zijn nog niet opgeslagen."), std::string::npos) << w(i);
        EXPECT_EQ(w(i)["gefocust"], true) << w(i);
    }
    for (std::size_t i : {nieuw_verder, escape_verder}) {
        EXPECT_EQ(w(i), (SJson{{"open", true}, {"naam", "Jan Smit"}, {"email", ""}, {"werk", true}})) << "Enter keeps the dialog and the name";
    }
    EXPECT_EQ(w(escape_weg), 0) << "nothing was stored";
    EXPECT_NE(w(bestaand_vraag)["vraag"].get<std::string>().find("“Piet”"), std::string::npos) << w(bestaand_vraag);
    EXPECT_EQ(w(bestaand_vraag)["gefocust"], true) << w(bestaand_vraag);
    EXPECT_EQ(w(bestaand_verder), (SJson{{"open", true}, {"naam", "Piet Jansen"}, {"email", "piet@eigen.example"}, {"werk", true}}));
    EXPECT_EQ(w(bestaand_weg), (SJson{{"gesloten", true}, {"namen", {"Anna", "Piet"}}})) << "the stored user stays as it was";
}

// A save refused is no save, whatever answered meanwhile: a new expense with a title only, a new
// product with a price only, the web shop's keys refused by the shop. The refusal stands in the
// area, the typed values stay in their fields (also where the area draws itself anew), and the
// window's close asks.
TEST(SluitvraagScherm, GeweigerdeOpslagBlijftOnopgeslagen) {
    VZ_PROGRAMMA_VEREIST("Xvfb");
    VZ_PROGRAMMA_VEREIST("chromium");
    Venster v;
    ASSERT_TRUE(v.klaar()) << "Xvfb started no display";
    // Its save button clicked, while another call answers at the same moment.
    auto opslaan = [](const std::string& knop) {
        return HULP + "const klik = (async () => { document.querySelector(" + SJson(knop).dump() + ").click(); })();\n"
            "await Promise.all([klik, api('db_info', {})]);\nawait wachtTotRustig();\nreturn 1;";
    };
    std::vector<std::string> stappen{
        HULP + "toonTab('uitgaven');\nawait wachtTotRustig();\nnieuwKnoppen('uitgaven')[0].click();\n"
            "const titel = await wachtOp(() => document.getElementById('uitgTitel'));\nawait wachtTotRustig();\ntitel.focus();\nreturn 1;",
        typ("Kantoorartikelen"),
        opslaan("#uitgOpslaan"),
        HULP + "const d = document.querySelector('dialog.uitg-venster');\n"
            "const uit = { fout: document.getElementById('uitgFout').textContent, titel: document.getElementById('uitgTitel').value, werk: vakVan(d).werk };\n"
            "document.title = 'sluit-u';\nreturn uit;",
        VRAAG,
        HULP + "vraagKnop(HOUDEN).click();\nawait wachtTotRustig();\n"
            "return { open: !!document.querySelector('dialog.uitg-venster'), titel: document.getElementById('uitgTitel').value };",
        HULP + "await allesDicht();\ntoonTab('producten');\nawait wachtTotRustig();\nnieuwKnoppen('producten')[0].click();\n"
            "const prijs = await wachtOp(() => document.querySelector('dialog.pw [data-prijs=\"prijs\"][data-kant=\"excl\"]'));\n"
            "await wachtTotRustig();\nprijs.focus();\nprijs.select();\nreturn 1;",
        typ("12,50"),
        opslaan("dialog.pw .pw-opslaan"),
        HULP + "const d = document.querySelector('dialog.pw');\n"
            "const uit = { fout: d.querySelector('.pw-voet .melding').textContent,"
            " prijs: d.querySelector('[data-prijs=\"prijs\"][data-kant=\"excl\"]').value, werk: vakVan(d).werk };\n"
            "document.title = 'sluit-p';\nreturn uit;",
        VRAAG,
        HULP + "vraagKnop(HOUDEN).click();\nawait wachtTotRustig();\nconst d = document.querySelector('dialog.pw');\n"
            "return { open: !!d, prijs: d && d.querySelector('[data-prijs=\"prijs\"][data-kant=\"excl\"]').value };",
        // The shop's address is a port where nothing listens: the check of the keys fails.
        HULP + "await allesDicht();\nif (!(await api('woo_instellingen', {})).bedrijven.length) await api('bedrijf_opslaan', { bedrijfsnaam: 'Eigen Zaak BV', landId: null });\n"
            "Instellingen.open('woocommerce');\nconst url = await wachtOp(() => document.getElementById('wooIUrl'));\nawait wachtTotRustig();\n"
            "url.focus();\nreturn 1;",
        typ("http://127.0.0.1:9"),
        HULP + "document.getElementById('wooISleutel').focus();\nreturn 1;",
        typ("ck_proef"),
        HULP + "document.getElementById('wooIGeheim').focus();\nreturn 1;",
        typ("cs_proef"),
        HULP + "document.getElementById('wooIVanaf').focus();\nreturn 1;",
        typ("01-02-2024"),
        opslaan("#wooIOpslaan"),
        HULP + "await wachtOp(() => document.querySelector('#instWoo .woo-ifout'), 30000);\n"
            "const uit = { fout: !!document.querySelector('#instWoo .woo-ifout').textContent, url: document.getElementById('wooIUrl').value,"
            " sleutel: document.getElementById('wooISleutel').value, vanaf: document.getElementById('wooIVanaf').value,"
            " werk: vakVan(document.getElementById('instWoo')).werk };\n"
            "document.title = 'sluit-w';\nreturn uit;",
        VRAAG,
    };
    const std::size_t woo_vraag = stappen.size() - 1;
    stappen = met(stappen, ENTER);
    stappen.push_back(HULP + "await wachtOp(() => !vraagKnop(HOUDEN), 10000);\nawait wachtTotRustig();\n"
        "return { url: document.getElementById('wooIUrl').value, vanaf: document.getElementById('wooIVanaf').value,"
        " werk: vakVan(document.getElementById('instWoo')).werk };");
    auto z = v.draaien(stappen, {"sluit-u", "sluit-p", "sluit-w"});
    ASSERT_EQ(z.run.code, 0) << z.run.fout << z.run.uit;
    ASSERT_EQ(z.waarden.size(), stappen.size() + 1) << z.run.uit;
    auto w = [&](std::size_t i) { return z.waarden[i + 1]; };
    // The expense.
    EXPECT_EQ(w(3), (SJson{{"fout", "Vul minstens één regel in."}, {"titel", "Kantoorartikelen"}, {"werk", true}}));
    EXPECT_NE(w(4)["vraag"].get<std::string>().find("De wijzigingen in “Nieuwe uitgave” zijn nog niet opgeslagen."), std::string::npos) << w(4);
    EXPECT_EQ(w(5), (SJson{{"open", true}, {"titel", "Kantoorartikelen"}}));
    // The product, drawn anew on its first tab with the price as typed.
    EXPECT_EQ(w(9), (SJson{{"fout", "Vul een omschrijving of een code in."}, {"prijs", "12,50"}, {"werk", true}}));
    EXPECT_NE(w(10)["vraag"].get<std::string>().find("De wijzigingen in “Nieuw product” zijn nog niet opgeslagen."), std::string::npos) << w(10);
    EXPECT_EQ(w(11), (SJson{{"open", true}, {"prijs", "12,50"}}));
    // The web shop: the section drawn anew after the refusal keeps the address, the keys and the date.
    EXPECT_EQ(w(woo_vraag - 1), (SJson{{"fout", true}, {"url", "http://127.0.0.1:9"}, {"sleutel", "ck_proef"}, {"vanaf", "2024-02-01"}, {"werk", true}}));
    EXPECT_NE(w(woo_vraag)["vraag"].get<std::string>().find("De wijzigingen in “Webwinkel” zijn nog niet opgeslagen."), std::string::npos) << w(woo_vraag);
    EXPECT_EQ(w(woo_vraag)["gefocust"], true) << w(woo_vraag);
    EXPECT_EQ(z.waarden.back(), (SJson{{"url", "http://127.0.0.1:9"}, {"vanaf", "2024-02-01"}, {"werk", true}}));
}

// A note saves itself after a pause in the typing. Closed before that pause is over, the window
// saves the note first and closes without a question; when that save fails (a full disk), the
// question comes, and Enter keeps the note. Its pause is held back here, as on a slow machine,
// so that the close surely comes while the save is pending.
TEST(SluitvraagScherm, AantekeningWordtBewaardVoorHetVensterSluit) {
    VZ_PROGRAMMA_VEREIST("Xvfb");
    VZ_PROGRAMMA_VEREIST("chromium");
    Venster v;
    ASSERT_TRUE(v.klaar()) << "Xvfb started no display";
    std::vector<std::string> stappen{
        HULP + "const k = (await api('klant_save', { klant: { Bedrijfsnaam: 'Bakkerij De Korenaar', IsBedrijf: 1 } })).klantId;\n"
            "const echt = window.setTimeout;\nwindow.setTimeout = (f, ms, ...a) => echt(f, ms === 1500 ? 600000 : ms, ...a);\n"
            "await Aantekeningen.open(k);\nawait wachtOp(() => document.querySelector('.ant-dlg .ant-nieuw'));\nawait wachtTotRustig();\n"
            "document.querySelector('.ant-dlg .ant-nieuw').click();\nconst titel = await wachtOp(() => document.querySelector('.ant-f-titel'));\n"
            "titel.focus();\nreturn k;",
        typ("Belafspraak"),
        "@schrijffout vol",
        HULP + "const st = Aantekeningen._staat();\nconst uit = { vuil: st.vuil };\ndocument.title = 'sluit-1';\nreturn uit;",
        VRAAG,
    };
    stappen = met(stappen, ENTER);
    // (Not settled: the note's held pause counts as pending.)
    stappen.push_back(HULP + "await wachtOp(() => !vraagKnop(HOUDEN), 10000);\n"
        "return { titel: document.querySelector('.ant-f-titel').value, werk: vakVan(document.querySelector('dialog.ant-dlg')).werk };");
    const std::size_t verder = stappen.size() - 1;
    stappen.push_back("@schrijffout uit");
    stappen.push_back(HULP + "document.title = 'sluit-2';\nreturn 1;");
    stappen.push_back(BLIJFT);
    auto z = v.draaien(stappen, {"sluit-1", "sluit-2"});
    ASSERT_EQ(z.waarden.size(), stappen.size()) << z.run.fout << z.run.uit;
    auto w = [&](std::size_t i) { return z.waarden[i + 1]; };
    const int klant = w(0).get<int>();
    EXPECT_EQ(w(3), (SJson{{"vuil", true}})) << "the close comes while the save is pending";
    EXPECT_NE(w(4)["vraag"].get<std::string>().find("De wijzigingen in “Aantekeningen” zijn nog niet opgeslagen."), std::string::npos) << w(4);
    EXPECT_EQ(w(4)["gefocust"], true) << w(4);
    EXPECT_EQ(w(verder), (SJson{{"titel", "Belafspraak"}, {"werk", true}})) << "Enter keeps the note";
    // Its save went through, and the window closed by itself, without a question.
    EXPECT_TRUE(vz::test::venster::vanzelf_gesloten(z.run.code, z.run.fout)) << z.run.code << " " << z.run.fout;
    EXPECT_EQ(z.run.fout.find("wachtOp: na 60000 ms"), std::string::npos) << z.run.fout;
    auto na = vz::toets::stappen_draaien(v.map.pad, {"await wachtOp(() => window.vzKlaar, 30000);\nreturn (await api('aantekeningen', { klantId: " +
                                                         std::to_string(klant) + " })).aantekeningen.map(a => a.titel);"},
                                         v.stil.omgeving());
    ASSERT_EQ(na.waarden.size(), 1u) << na.run.fout << na.run.uit;
    EXPECT_EQ(na.waarden[0], SJson::array({"Belafspraak"}));
}

#endif
