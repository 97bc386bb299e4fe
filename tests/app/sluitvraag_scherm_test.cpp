// The window's close button asks before it drops unsaved work, on every page that can hold
// some: every settings page and every form that a "Nieuw…" button of a tab opens, each found
// by the test itself in a first start. In one visible start under Xvfb each gets one field
// typed into (as by the user's keys), then the window's close button: the question names the
// page, "Verder bewerken" keeps the window and the value, "Weggooien" lets it close; without
// unsaved work the window closes at once. A second start shows "Weggooien" ending the program.
#ifdef VZ_MET_X11

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "schermstappen.h"
#include "vensterbeheer.h"

using vz::toets::SJson;

namespace {

// The page's helpers: the field of a work area the test changes (shown and enabled: one to
// type in, else a box to tick, else a choice), the areas found, and opening one of them.
const std::string HULP = R"(
await wachtOp(() => window.vzKlaar, 30000);
const zichtbaar = e => !!e && e.getClientRects().length > 0;
const VELDSOORTEN = [
  ['tekst', 'input:not([type]), input[type=text], input[type=email], input[type=tel], input[type=url], input[type=number], input[type=password], textarea'],
  ['vink', 'input[type=checkbox]'], ['keuze', 'select:not([multiple])']];
const bruikbaar = v => zichtbaar(v) && !v.disabled && !v.readOnly && !v.matches('.vz-datum, .vz-tijd, .vz-moment') &&
  !v.closest('[data-geen-werk], .grid') && (v.tagName !== 'SELECT' || v.options.length > 1);
const veldSoort = vak => { for (const [soort, s] of VELDSOORTEN) { const v = [...vak.querySelectorAll(s)].find(bruikbaar); if (v) return { soort, v }; } return null; };
const veldIn = vak => (veldSoort(vak) || {}).v;
const waardeVan = v => (v.type === 'checkbox' ? v.checked : v.value);
const knopMet = tekst => [...document.querySelectorAll('button')].find(b => zichtbaar(b) && !b.disabled && b.textContent.trim() === tekst);
const allesDicht = async () => { for (let i = 0; i < 5 && Dialoog.boven(); ++i) { Dialoog.boven().sluit(); await wachtTotRustig(); } };
const nieuwKnoppen = tab => [...document.querySelectorAll('#' + tab + ' button')]
  .filter(b => zichtbaar(b) && !b.disabled && !b.closest('dialog') && /^\+?\s*Nieuw/.test(b.textContent.trim()));
// Opens an area as found: a settings page, or the dialog of a tab's button. Answers its element.
const openen = async g => {
  await allesDicht();
  if (g.soort === 'instelling') {
    Instellingen.open(g.sectie);
    await wachtTotRustig();
    return document.querySelector('#instPanelen > section:not([hidden])');
  }
  toonTab(g.tab);
  await wachtTotRustig();
  const knop = nieuwKnoppen(g.tab).find(b => b.textContent.trim() === g.knop);
  if (!knop) return null;
  const voor = Dialoog.boven();
  knop.click();
  await wachtTotRustig();
  await wachtOp(() => Dialoog.boven() !== voor && veldIn(Dialoog.boven().element), 5000).catch(() => null);
  return Dialoog.boven() && Dialoog.boven() !== voor ? Dialoog.boven().element : null;
};
)";

// Every settings page and every dialog of a tab's "Nieuw…" button, with whether it has a save
// button and a text field.
const std::string VINDEN = R"(
// A file in use has its own company.
if (!(await api('woo_instellingen', {})).bedrijven.length) await api('bedrijf_opslaan', { bedrijfsnaam: 'Eigen Zaak BV', landId: null });
await wachtTotRustig();
const uit = [];
for (const k of [...document.querySelectorAll('#instLijst [data-sectie]')]) {
  if (k.classList.contains('recht-uit') || k.hidden) continue;
  const g = { soort: 'instelling', sectie: k.dataset.sectie, naam: k.textContent.trim() };
  const vak = await openen(g);
  const v = vak && veldSoort(vak);
  uit.push(Object.assign(g, { opslaan: !!(vak && _opslaanKnop(vak)), veld: !!v, veldsoort: v ? v.soort : null }));
}
Instellingen.open('algemeen');
for (const tab of [...document.querySelectorAll('#tabs [data-tab]')].filter(zichtbaar).map(b => b.dataset.tab)) {
  await allesDicht();
  toonTab(tab);
  await wachtTotRustig();
  for (const tekst of [...new Set(nieuwKnoppen(tab).map(b => b.textContent.trim()))]) {
    const g = { soort: 'nieuw', tab, knop: tekst };
    const vak = await openen(g);
    const v = vak && veldSoort(vak);
    uit.push(Object.assign(g, { naam: vak ? _werkvakNaam(vak) : '', opslaan: !!(vak && _opslaanKnop(vak)), veld: !!v, veldsoort: v ? v.soort : null }));
    await allesDicht();
  }
}
return uit;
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

// The steps for area `i` (`g` its JSON), with the place of each answer: opened with its field
// focused (`open`), changed by the keys, read (`getypt`), the window closed from outside
// (title "sluit-<i>a") and "Verder bewerken" chosen (`verder`), closed again ("sluit-<i>b") and
// "Weggooien" chosen, with the page's own close held so that this start goes on, then the
// field given its old value again (`weg`).
struct Gebied {
    std::size_t open = 0, getypt = 0, verder = 0, weg = 0;
};
Gebied stappen_voor(std::size_t i, const SJson& g, std::vector<std::string>& stappen) {
    const std::string nr = std::to_string(i);
    Gebied p;
    p.open = stappen.size();
    stappen.push_back(HULP + "const g = " + g.dump() + ";\nconst vak = await openen(g);\nif (!vak) return { fout: 'niet geopend' };\n"
        "const veld = veldIn(vak);\nwindow.__t = { vak, veld, oud: waardeVan(veld) };\nveld.focus();\n"
        "if (veld.type === 'text' || veld.tagName === 'TEXTAREA') veld.setSelectionRange(veld.value.length, veld.value.length);\n"
        "return { naam: _werkvakNaam(vak) };");
    for (auto& t : toetsen(g.value("veldsoort", "tekst"))) stappen.push_back(std::move(t));
    p.getypt = stappen.size();
    stappen.push_back(HULP + "await wachtTotRustig();\nconst veranderd = waardeVan(window.__t.veld) !== window.__t.oud;\n"
        "document.title = 'sluit-" + nr + "a';\nreturn { veranderd };");
    p.verder = stappen.size();
    stappen.push_back(HULP + "const knop = await wachtOp(() => knopMet('Verder bewerken'), 60000);\n"
        "const vraag = knop.closest('dialog, .fd-vraag, .kf-weg').textContent;\nknop.click();\nawait wachtTotRustig();\n"
        "const w = window.__t;\n"
        "// A page that draws itself anew at a change keeps the value in the field that stands there now.\n"
        "const nu = w.veld.isConnected ? w.veld : veldIn(w.vak);\n"
        "const uit = { vraag, gehouden: !!nu && waardeVan(nu) !== w.oud && w.vak.isConnected,\n"
        "  eigen: _eigenVraagVoor(w.vak), vraagWeg: !knopMet('Verder bewerken') };\n"
        "window.__sluiten = window.close;\nwindow.close = () => { window.__gesloten = true; };\n"
        "document.title = 'sluit-" + nr + "b';\nreturn uit;");
    p.weg = stappen.size();
    stappen.push_back(HULP + "const knop = await wachtOp(() => knopMet('Weggooien'), 60000);\nknop.click();\n"
        "const gesloten = !!(await wachtOp(() => window.__gesloten, 10000).catch(() => false));\n"
        "window.close = window.__sluiten;\nwindow.__gesloten = false;\n_sluitenMag = false;\n"
        "const w = window.__t;\nif (w.vak.tagName === 'DIALOG') await allesDicht();\n"
        "else {\n"
        "  const v = w.veld.isConnected ? w.veld : veldIn(w.vak);\n"
        "  if (v.type === 'checkbox') v.checked = w.oud; else v.value = w.oud;\n"
        "  for (const e of ['input', 'change']) v.dispatchEvent(new Event(e, { bubbles: true }));\n"
        "  await wachtTotRustig();\n"
        "  // A page that changed more with the field (a sender filled in with its box) throws it away itself.\n"
        "  const terug = [...w.vak.querySelectorAll('button')].find(b => !b.disabled && /weggooien|terugzetten/i.test(b.textContent));\n"
        "  if (_werkvakHeeftWerk(w.vak) && terug) terug.click();\n}\n"
        "await wachtTotRustig();\n"
        "return { gesloten, over: _werkvakkenMetWerk().map(_werkvakNaam).concat(_metWerk().map(() => 'eigen')) };");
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

// The page's last step waits longer than the test: the window closes first, and the run then
// ends without that step's answer.
const std::string BLIJFT = "await wachtOp(() => false, 60000); return 'bleef open';";

}  // namespace

TEST(SluitvraagScherm, ElkePaginaMetOnopgeslagenWerkVraagtVoorHetVensterSluit) {
    VZ_PROGRAMMA_VEREIST("Xvfb");
    VZ_PROGRAMMA_VEREIST("chromium");
    vz::toets::Schermmap map;
    vz::toets::Diensten stil;
    // The pages, found in a start of their own (headless: nothing is closed there).
    auto gevonden = vz::toets::stappen_draaien(map.pad, {HULP + VINDEN}, stil.omgeving());
    ASSERT_EQ(gevonden.run.code, 0) << gevonden.run.fout << gevonden.run.uit;
    ASSERT_EQ(gevonden.waarden.size(), 1u) << gevonden.run.uit;
    std::vector<SJson> vakken;
    std::vector<std::string> namen;
    for (const auto& g : gevonden.waarden[0])
        if (g["opslaan"] == true && g["veld"] == true) {
            vakken.push_back(g);
            const std::string naam = g["naam"].get<std::string>();
            namen.push_back(naam.empty() ? g.value("knop", "") : naam);
        }
    // What the users met must be among them, so that a search that finds little fails here.
    for (const char* naam : {"Bedrijfsgegevens", "E-mail", "Nieuwe uitgave", "Nieuwe klant"})
        EXPECT_NE(std::find(namen.begin(), namen.end(), naam), namen.end()) << naam << " not found in " << gevonden.waarden[0];

    vz::test::venster::EigenXvfb x;
    ASSERT_FALSE(x.scherm().empty()) << "Xvfb started no display";
    vz::test::venster::XVast vast(x.scherm());
    ASSERT_NE(vast.d, nullptr);
    std::vector<std::string> omgeving = stil.omgeving();
    omgeving.push_back("DISPLAY=" + x.scherm());

    // Every area in one start, then a close without unsaved work.
    std::vector<std::string> stappen{R"(@devtools Runtime.evaluate {"expression": "1", "userGesture": true})"};
    std::vector<Gebied> plaatsen;
    for (std::size_t i = 0; i < vakken.size(); ++i) plaatsen.push_back(stappen_voor(i, vakken[i], stappen));
    stappen.push_back(HULP + "document.title = 'sluit-leeg';\nreturn _werkvakkenMetWerk().length + _metWerk().length;");
    stappen.push_back(BLIJFT);
    auto z = zichtbaar_draaien(map.pad, stappen, omgeving, [&] {
        for (std::size_t i = 0; i < vakken.size(); ++i)
            for (const char* d : {"a", "b"}) {
                const std::string titel = "sluit-" + std::to_string(i) + d;
                if (!vz::test::venster::venster_afwachten(
                        [&] { return vz::test::venster::sluiten_als_vensterbeheer(x.scherm(), titel); },
                        std::chrono::seconds(90))) {
                    ADD_FAILURE() << "no window " << titel;
                    return;
                }
            }
        EXPECT_TRUE(vz::test::venster::venster_afwachten(
            [&] { return vz::test::venster::sluiten_als_vensterbeheer(x.scherm(), "sluit-leeg"); }, std::chrono::seconds(90)));
    });
    ASSERT_EQ(z.waarden.size(), stappen.size() - 1) << z.run.fout << z.run.uit;
    for (std::size_t i = 0; i < vakken.size(); ++i) {
        const std::string naam = namen[i];
        SCOPED_TRACE(naam);
        const SJson& open = z.waarden[plaatsen[i].open];
        const SJson& getypt = z.waarden[plaatsen[i].getypt];
        const SJson& verder = z.waarden[plaatsen[i].verder];
        const SJson& weg = z.waarden[plaatsen[i].weg];
        if (!open["naam"].get<std::string>().empty()) {
            EXPECT_EQ(open["naam"], naam) << open;
        }
        EXPECT_EQ(getypt["veranderd"], true) << getypt;
        // The shell's question names the page; a dialog with a question of its own asks that.
        if (verder["eigen"] == false) {
            EXPECT_NE(verder["vraag"].get<std::string>().find("“" + naam + "”"), std::string::npos) << verder;
        }
        EXPECT_NE(verder["vraag"].get<std::string>().find("eggooien"), std::string::npos) << verder;
        EXPECT_EQ(verder["gehouden"], true) << verder;
        EXPECT_EQ(verder["vraagWeg"], true) << verder;
        EXPECT_EQ(weg["gesloten"], true) << weg;
        EXPECT_EQ(weg["over"], SJson::array()) << weg;
    }
    EXPECT_EQ(z.waarden.back(), 0) << "no unsaved work left before the last close";
    // Without unsaved work the close button closed the window at once: the program ended by
    // itself, before the last step's minute.
    EXPECT_TRUE(vz::test::venster::vanzelf_gesloten(z.run.code, z.run.fout)) << z.run.code << " " << z.run.fout;
    EXPECT_EQ(z.run.fout.find("wachtOp: na 60000 ms"), std::string::npos) << z.run.fout;

    // "Weggooien" itself closes the window: the program ends.
    ASSERT_FALSE(vakken.empty());
    std::vector<std::string> weg{R"(@devtools Runtime.evaluate {"expression": "1", "userGesture": true})"};
    std::vector<std::string> eerste;
    const Gebied p = stappen_voor(0, vakken[0], eerste);
    weg.insert(weg.end(), eerste.begin(), eerste.begin() + static_cast<std::ptrdiff_t>(p.verder));
    weg.push_back(HULP + "const knop = await wachtOp(() => knopMet('Weggooien'), 60000);\n"
                         "setTimeout(() => knop.click(), 0);\nreturn 1;");
    weg.push_back(BLIJFT);
    auto w = zichtbaar_draaien(map.pad, weg, omgeving, [&] {
        EXPECT_TRUE(vz::test::venster::venster_afwachten(
            [&] { return vz::test::venster::sluiten_als_vensterbeheer(x.scherm(), "sluit-0a"); }, std::chrono::seconds(90)));
    });
    EXPECT_TRUE(vz::test::venster::vanzelf_gesloten(w.run.code, w.run.fout)) << w.run.code << " " << w.run.fout;
    EXPECT_EQ(w.waarden.size(), weg.size() - 1) << w.run.fout << w.run.uit;
    EXPECT_EQ(w.run.fout.find("wachtOp: na 60000 ms"), std::string::npos) << w.run.fout;
}

#endif
