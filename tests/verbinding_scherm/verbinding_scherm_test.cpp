// The Connection screen through real programs in a network of the test's own: a main computer
// with users, a computer whose user name is markup and that links itself to it, and that
// computer at work as a workstation; each headless, in a folder of its own, with the file
// credential store. The steps read the page as a user would see it, take screenshots, and
// record the shell's notices and the delays of its timers.
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "netns.h"
#include "programmamap.h"
#include "schermstappen.h"
#include "tools/afwachten.h"
#include "tools/nepbrievenbus.h"

using vz::toets::SJson;

namespace {

namespace fs = std::filesystem;

std::string afdrukmap() {
    const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
    return (m && *m) ? std::string(m) : fs::temp_directory_path().string();
}

// The name a link request carries is "<user> op <host>": here the user name is markup that
// would set `window.geprikt` if it ever became markup.
const std::string PRIK = "<img src=x onerror=window.geprikt=1>";

// Beside the steps' own helpers: the notices and the shell's timers, recorded from the first
// step on, and the texts of the Connection screen's pieces.
const std::string HULP = R"js(
if (!window.__net) {
  window.__net = { toasts: [], klokken: [] };
  const eigenToast = window.toast;
  window.toast = function (tekst, ms, ...rest) { window.__net.toasts.push([String(tekst), ms]); return eigenToast.call(this, tekst, ms, ...rest); };
  const eigenKlok = window.klokZetten;
  window.klokZetten = (f, ms, wat) => { window.__net.klokken.push([wat, ms]); return eigenKlok(f, ms, wat); };
}
const toasts = () => window.__net.toasts.map(x => x[0]);
const klokken = wat => window.__net.klokken.filter(k => k[0] === wat).map(k => k[1]);
const balk = () => (q('#netBalk') ? q('#netBalk').textContent : '');
const paneel = () => (q('dialog.verbdlg .verb-paneel') ? q('dialog.verbdlg .verb-paneel').textContent : '');
const knop = (tekst, binnen) => [...(binnen || document).querySelectorAll('button')].find(b => b.textContent.trim() === tekst);
const verbKnop = tekst => knop(tekst, q('dialog.verbdlg'));
const aanmelden = async login => {
  await api('afmelden', {});
  await api('aanmelden', { loginNaam: login, wachtwoord: 'geheim12' });
  await Gebruikers.start(await api('aanmelding', {}));
};
// A wait that may take more than one step's minute: false when it has not happened yet.
const misschien = (voorwaarde, ms) => wacht(voorwaarde, ms).catch(() => false);
const geprikt = () => window.geprikt ?? null;
)js";

const std::string KLAAR = "await wacht(() => window.vzKlaar, 30000);\n";

// A key pressed on the page as the keyboard would.
std::vector<std::string> toets(const std::string& sleutel, int code) {
    const std::string velden = "\"key\":\"" + sleutel + "\",\"code\":\"" + sleutel +
                               "\",\"windowsVirtualKeyCode\":" + std::to_string(code) +
                               ",\"nativeVirtualKeyCode\":" + std::to_string(code);
    return {"@devtools Input.dispatchKeyEvent {\"type\":\"rawKeyDown\"," + velden + "}",
            "@devtools Input.dispatchKeyEvent {\"type\":\"keyUp\"," + velden + "}"};
}

std::vector<std::string> stappen(std::initializer_list<std::vector<std::string>> delen) {
    std::vector<std::string> uit;
    for (const auto& d : delen)
        for (const auto& s : d) uit.push_back(s.rfind("@", 0) == 0 ? s : HULP + s);
    return uit;
}

}  // namespace

TEST(VerbindingScherm, KoppelenToestaanWeigerenEnWerken) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_EIGEN_NETWERK();
    // A second address of this network, on which the main computer listens too: the main
    // computer keeps out the address of a refused request, so the request that is refused
    // comes from there, and the one that is allowed from 127.0.0.1.
    const std::string ANDER_ADRES = "10.77.0.2";
    ASSERT_TRUE(vz::test::ip("addr add " + ANDER_ADRES + "/32 dev lo"));
    const std::string ANDER_ADRES_JS = "const ANDER_ADRES = '" + ANDER_ADRES + "';\n";
    const std::string afdruk = afdrukmap();
    vz::toets::Schermmap hoofd, werkplek;
    auto hoofdmap = vz::toets::hoofdcomputer_inrichten(hoofd.pad);
    ASSERT_TRUE(hoofdmap) << hoofdmap.error();
    const fs::path db = *hoofdmap;

    // The main computer: seven customers, a user with the right "beheer" and one without,
    // signed in as the latter; then the requests as its bar shows them.
    const auto hoofd_stappen = stappen({{
        KLAAR + R"js(
const lk = await api('klant_lookups', {});
for (let i = 1; i <= 7; ++i) await api('klant_save', { klant: Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: 'Klant ' + i, _emails: [], _locaties: [], _contacten: [] }) });
const rol = await api('rol_opslaan', { rol: { naam: 'Kassa', rechten: { onderdelen: { klanten: 2 } } } });
await api('gebruiker_opslaan', { gebruiker: { naam: 'Baas', loginNaam: 'baas', rolId: 1, wachtwoord: 'geheim12' } });
await api('gebruiker_opslaan', { gebruiker: { naam: 'Kim', loginNaam: 'kim', rolId: rol.id, wachtwoord: 'geheim12' } });
await aanmelden('kim');
const k = q('#modusKnop');
// The workstation, started beside this computer, may have asked already: then its request,
// which the next step reads, is all the bar holds.
const verzoek = q('#netBalk [data-verzoek]');
return { beheerder: Gebruikers.beheerder(), knop: [k.textContent, k.className, k.title],
  balk: verzoek && balk() === verzoek.textContent ? 'verzoek' : balk() };)js",
        // The first request, from the computer whose user name is markup.
        R"js(
const regel = await wacht(() => q('#netBalk [data-verzoek]'), 58000);
const toestaan = knop('Toestaan', regel), weigeren = knop('Weigeren', regel);
return { zin: regel.querySelector('.zin').textContent, vet: regel.querySelector('b').textContent, code: regel.querySelector('code').textContent,
  plaatjes: q('#netBalk').querySelectorAll('img').length, geprikt: geprikt(), toestaan: [toestaan.disabled, toestaan.title], weigeren: weigeren.disabled };)js",
        "@schermafdruk " + afdruk + "/verbinding-balk.png",
        // Refused by the user without the right, who may not allow it either through the
        // back end; then allowed by the administrator.
        R"js(
knop('Weigeren', q('#netBalk')).click();
await wacht(() => toasts().includes('Verzoek geweigerd') && !q('#netBalk [data-verzoek]'));
let nietToegestaan = null;
try { await invoke('koppel_antwoord', { id: 1, ok: true }); } catch (e) { nietToegestaan = String(e); }
await aanmelden('baas');
const regel = await wacht(() => q('#netBalk [data-verzoek]'), 58000);
const toestaan = knop('Toestaan', regel);
const mag = [toestaan.disabled, toestaan.title];
toestaan.click();
await wacht(() => toasts().includes('Werkplek gekoppeld'));
const v = await wacht(async () => { const v = await invoke('verbinding', {}); return v.werkplekken.length ? v : null; });
return { nietToegestaan, mag, werkplekken: v.werkplekken.map(w => w.naam), balk: balk() };)js",
        // The dialog, until the workstation is at work and asks to link again.
        R"js(
Net.open();
await wacht(() => q('dialog.verbdlg .verb-werkplekken'));
return await misschien(async () => (await invoke('verbinding', {})).sessies.length >= 2, 55000);)js",
        R"js(
await wacht(async () => (await invoke('verbinding', {})).sessies.length >= 2, 58000);
await wacht(() => q('#netBalk [data-verzoek]') && paneel().includes('Er staat een verzoek bovenin het venster.') &&
  q('.verb-sessies') && q('.verb-sessies').rows.length >= 2, 58000);
const uit = { rijen: [...q('.verb-werkplekken').rows].map(r => r.textContent), sessies: [...q('.verb-sessies').rows].map(r => r.textContent),
  plaatjes: document.querySelectorAll('dialog img, #netBalk img').length, geprikt: geprikt(), dialoog: q('dialog.verbdlg').getAttribute('aria-label'),
  sluiten: q('dialog.verbdlg > .x').title, buiten: !!q('#netRelay') };
// Making a link code: the answer as a notice of 4 seconds.
const n = window.__net.toasts.length;
verbKnop('Koppelcode maken').click();
await wacht(() => window.__net.toasts.length > n);
uit.koppelcode = window.__net.toasts[n];
return uit;)js",
        "@schermafdruk " + afdruk + "/verbinding-hoofdcomputer.png",
        // A change here shows on the workstation; a customer made there shows here.
        R"js(
const a = await api('klant_get', { klantId: 7, bewerken: true });
const rec = Object.assign({}, a.klant, { Bedrijfsnaam: 'Zeven bewerkt', _emails: a.emails || [], _locaties: a.locaties || [], _contacten: a.contacten || [], _versie: a.versie });
await api('klant_save', { klant: rec });
await api('klant_sluit', { klantId: 7 });
return await misschien(() => toasts().find(x => x.startsWith('Nieuwe klant 8 door ')), 55000);)js",
        R"js(
const melding = await wacht(() => toasts().find(x => x.startsWith('Nieuwe klant 8 door ')), 58000);
const lijst = klantGrid.rows.map(r => r.Bedrijfsnaam);
verbKnop('Ontkoppelen').click();
await wacht(() => paneel().includes('Nog geen'));
const v = await invoke('verbinding', {});
return { melding, lijst: lijst.includes('Kassa was hier'), werkplekken: v.werkplekken.length, geprikt: geprikt() };)js",
    }});

    // The computer that links itself: the internet route against the mailbox stand-in, the
    // typed address of the main computer's other interface, Escape while the request waits,
    // the refusal, which keeps that address out, the main computer found by the search, the
    // restart.
    const auto koppel_stappen = stappen({
        {KLAAR + ANDER_ADRES_JS + R"js(
Net.open();
await wacht(() => q('#netModus-werkplek'));
q('#netModus-werkplek').click();
typ('#netCode', 'K7M4 Q9XP');
const gezien = [];
const o = new MutationObserver(() => gezien.push(paneel()));
o.observe(q('dialog.verbdlg'), { childList: true, subtree: true, characterData: true });
q('#netCode').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
await wacht(() => verbKnop('Terug'));
o.disconnect();
const internet = { bezig: gezien.some(x => x.includes('Verbinden met de hoofdcomputer via internet…')), fout: q('.verb-paneel .rood').textContent };
verbKnop('Terug').click();
const gevonden = await wacht(() => q('.verb .gevonden button'), 20000);
typ('#netAdres', ' ' + ANDER_ADRES + ' ');
q('#netAdres').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
await wacht(() => paneel().includes('Wachten op de hoofdcomputer…') && q('#netControlecode').textContent !== '…');
return { internet, gevonden: gevonden.textContent, kop: q('.verb-paneel h3').textContent, code: q('#netControlecode').textContent, geprikt: geprikt() };)js"},
        toets("Escape", 27),
        {R"js(return { open: !!q('dialog.verbdlg'), wacht: paneel().includes('Wachten op de hoofdcomputer…') };)js",
         "@schermafdruk " + afdruk + "/verbinding-koppelen.png",
         ANDER_ADRES_JS + R"js(
await wacht(() => paneel().includes('De hoofdcomputer heeft het verzoek geweigerd.'), 58000);
verbKnop('Terug').click();
typ('#netAdres', ANDER_ADRES);
q('#netAdres').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
const buiten = (await wacht(() => q('.verb-paneel .rood'), 15000)).textContent;
verbKnop('Terug').click();
(await wacht(() => q('.verb .gevonden button'), 20000)).click();
await wacht(() => paneel().includes('Wachten op de hoofdcomputer…') && q('#netControlecode').textContent !== '…');
return { buiten, kop: q('.verb-paneel h3').textContent, code: q('#netControlecode').textContent };)js",
         R"js(
await wacht(() => paneel().includes('Gekoppeld.'), 58000);
return { koppel: [...new Set(klokken('koppel'))], herstart: klokken('herstart'), tekst: q('.verb-paneel p').textContent };)js",
         // The restart ends the run.
         R"js(await wacht(() => false, 20000); return 'niet herstart';)js"},
    });

    // The same computer started again, as a workstation signed in without the right "beheer".
    const auto werkplek_stappen = stappen({
        {R"js(
await wacht(() => q('#aanmLogin'), 30000);
const o = new PerformanceObserver(() => {});
o.observe({ type: 'element', buffered: true });
const wachtscherm = o.takeRecords().filter(e => e.identifier === 'netwacht').length;
typ('#aanmLogin', 'kim'); typ('#aanmWw', 'geheim12');
q('#aanmKnop').click();
await wacht(() => window.vzKlaar, 30000);
const k = q('#modusKnop');
return { wachtscherm, hoofd: Net.hoofd() !== null, knop: [k.textContent, k.className], beheerder: Gebruikers.beheerder() };)js",
         // Linking again from the dialog, while the main computer's user changes customer 7.
         R"js(
Net.open();
const gevonden = await wacht(() => q('.verb .gevonden button'), 20000);
const verbonden = q('.verb-paneel p').textContent;
gevonden.click();
await wacht(() => paneel().includes('Wachten op de hoofdcomputer…'));
const melding = await wacht(() => toasts().find(x => x.startsWith('Klant 7 gewijzigd door ')), 58000);
await wacht(() => klantGrid.rows.some(r => r.Bedrijfsnaam === 'Zeven bewerkt'));
verbKnop('Annuleren').click();
await wacht(() => !paneel().includes('Wachten op de hoofdcomputer…'));
return { verbonden, melding, ms: window.__net.toasts.find(x => x[0] === melding)[1] };)js"},
        toets("Escape", 27),
        {// The refresh while an address is typed, until the main computer has unlinked it.
         "@devtools Emulation.setDeviceMetricsOverride {\"width\":1100,\"height\":620,\"deviceScaleFactor\":1,\"mobile\":false}",
         R"js(
const dicht = !q('dialog.verbdlg');
Net.open();
await wacht(() => q('#netAdres') && q('.verb .gevonden button'), 20000);
const veld = q('#netAdres');
typ(veld, 'kassa.lan');
veld.setSelectionRange(2, 5);
const p = q('.verb-paneel');
p.scrollTop = p.scrollHeight;
const scroll = p.scrollTop;
const lk = await api('klant_lookups', {});
await api('klant_save', { klant: Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: 'Kassa was hier', _emails: [], _locaties: [], _contacten: [] }) });
await wacht(() => paneel().includes('nu niet bereikbaar'), 58000);
const nu = q('#netAdres');
return { dicht, scroll: scroll > 0, zelfdeScroll: q('.verb-paneel').scrollTop === scroll, opnieuwGetekend: nu !== veld, waarde: nu.value,
  selectie: [nu.selectionStart, nu.selectionEnd], focus: document.activeElement === nu, knop: q('#modusKnop').className, };)js",
         "@schermafdruk " + afdruk + "/verbinding-werkplek.png",
         // A change of route, twice; a workstation linked over the internet elsewhere.
         R"js(
const n = toasts().length;
for (let i = 0; i < 2; ++i) document.dispatchEvent(new CustomEvent('veldorix', { detail: { soort: 'via', via: 'internet' } }));
document.dispatchEvent(new CustomEvent('veldorix', { detail: { soort: 'events', events: [{ soort: 'gekoppeld', id: 0, nieuw: true, sessie: 'systeem', door: 'Laptop <i>thuis</i>' }] } }));
const nieuw = window.__net.toasts.slice(n);
return { nieuw, knop: q('#modusKnop').textContent, cursief: document.querySelectorAll('#toast i').length };)js",
         // Without "beheer": no main computer, but back to standalone.
         R"js(
q('#netModus-hoofd').click();
const hoofd = verbKnop('Toepassen en opnieuw starten');
const alsHoofd = [hoofd.disabled, hoofd.title];
q('#netModus-alleen').click();
const alleen = verbKnop('Toepassen en opnieuw starten');
return { alsHoofd, alleen: alleen.disabled };)js",
         R"js(verbKnop('Toepassen en opnieuw starten').click(); await wacht(() => false, 20000); return 'niet herstart';)js"},
    });

    vz::toets::Stappenrun h;
    const std::vector<std::string> hoofd_omgeving = {"VELDORIX_DB=" + db.string(), "USER=piet"};
    // The stand-in for every outside service is the proxy of every address but loopback's.
    const std::string direct = "127.0.0.1,localhost,::1," + ANDER_ADRES;
    const std::vector<std::string> werkplek_omgeving = {"USER=" + PRIK, "no_proxy=" + direct, "NO_PROXY=" + direct};
    std::thread hoofdcomputer(
        [&] { h = vz::toets::stappen_draaien(hoofd.pad, hoofd_stappen, hoofd_omgeving, vz::toets::ZONDER_SLEUTELRING); });
    auto k = vz::toets::stappen_draaien(werkplek.pad, koppel_stappen, werkplek_omgeving, vz::toets::ZONDER_SLEUTELRING);
    EXPECT_TRUE(vz::test::afwachten([&] { return vz::toets::map_vrij(werkplek.pad); }, std::chrono::seconds(60)))
        << "the pairing run's program or browser still holds " << werkplek.pad;
    auto w = vz::toets::stappen_draaien(werkplek.pad, werkplek_stappen, werkplek_omgeving, vz::toets::ZONDER_SLEUTELRING);
    hoofdcomputer.join();

    SCOPED_TRACE("hoofdcomputer (exit " + std::to_string(h.run.code) + "):\n" + h.run.fout + h.run.uit +
                 "\nkoppelen (exit " + std::to_string(k.run.code) + "):\n" + k.run.fout + k.run.uit +
                 "\nwerkplek (exit " + std::to_string(w.run.code) + "):\n" + w.run.fout + w.run.uit);
    EXPECT_EQ(h.run.code, 0);
    ASSERT_EQ(h.waarden.size(), 9u);
    ASSERT_EQ(k.waarden.size(), 7u) << "the restart ends the pairing run after its linked text";
    ASSERT_EQ(w.waarden.size(), 9u) << "the restart ends the workstation's run";
    EXPECT_EQ(k.run.code, 1);
    EXPECT_EQ(w.run.code, 1);
    const std::string naam = PRIK + " op ";
    // The main computer's name as the search found it ("piet op <host>").
    const std::string hoofdnaam = k.waarden[0]["kop"].get<std::string>().substr(std::string("Koppelen met ").size());

    // The main computer with a user without "beheer".
    EXPECT_EQ(h.waarden[0]["beheerder"], false);
    EXPECT_EQ(h.waarden[0]["knop"], SJson::array({"VerbindingHoofdcomputer", "btn small netknop net-groen",
                                                  "Verbinding: alleen, hoofdcomputer of werkplek"}));
    EXPECT_TRUE(h.waarden[0]["balk"] == "" || h.waarden[0]["balk"] == "verzoek") << h.waarden[0];
    // The request in the bar at once, its name as text, Allow disabled with the reason.
    const SJson& balk = h.waarden[1];
    EXPECT_EQ(balk["vet"].get<std::string>().rfind(naam, 0), 0u) << balk;
    EXPECT_EQ(balk["zin"], balk["vet"].get<std::string>() + " wil als werkplek meewerken. Controlecode " +
                               balk["code"].get<std::string>() + " — staat op die computer dezelfde code?");
    EXPECT_EQ(balk["code"], k.waarden[0]["code"]) << "both computers show the same check code";
    EXPECT_EQ(balk["plaatjes"], 0);
    EXPECT_EQ(balk["geprikt"], nullptr);
    EXPECT_EQ(balk["toestaan"], SJson::array({true, "Alleen een beheerder kan dit wijzigen."}));
    EXPECT_EQ(balk["weigeren"], false);
    // Refused, then allowed by the administrator.
    EXPECT_FALSE(h.waarden[3]["nietToegestaan"].is_null()) << h.waarden[3];
    EXPECT_EQ(h.waarden[3]["mag"], SJson::array({false, ""}));
    EXPECT_EQ(h.waarden[3]["werkplekken"], SJson::array({balk["vet"]}));
    EXPECT_EQ(h.waarden[3]["balk"], "");
    // The linked workstation and the people at work in the dialog, with a new request above.
    const SJson& dialoog = h.waarden[5];
    ASSERT_EQ(dialoog["rijen"].size(), 1u) << dialoog;
    EXPECT_EQ(dialoog["rijen"][0].get<std::string>().rfind(balk["vet"].get<std::string>() + "sinds ", 0), 0u) << dialoog;
    EXPECT_NE(dialoog["rijen"][0].get<std::string>().find("Ontkoppelen"), std::string::npos) << dialoog;
    const std::vector<std::string> sessies = dialoog["sessies"];
    // This window's own session, by the computer's name or, once it has worked signed in, by the user's.
    EXPECT_TRUE(std::any_of(sessies.begin(), sessies.end(), [&](const std::string& s) {
        return s == hoofdnaam + " (deze computer)" || s == "Baas (" + hoofdnaam + ") (deze computer)";
    })) << dialoog;
    EXPECT_NE(std::find(sessies.begin(), sessies.end(), "Kim (" + balk["vet"].get<std::string>() + ")"), sessies.end()) << dialoog;
    EXPECT_EQ(dialoog["plaatjes"], 0);
    EXPECT_EQ(dialoog["geprikt"], nullptr);
    EXPECT_EQ(dialoog["dialoog"], "Verbinding");
    EXPECT_EQ(dialoog["sluiten"], "Sluiten (Esc)");
    EXPECT_EQ(dialoog["buiten"], true) << "the main computer's relay state shows working from outside";
    // A link code needs the mailbox, and this run's stand-in for every outside service refuses
    // it (503): the mailbox's text as a notice of 4 seconds.
    EXPECT_EQ(dialoog["koppelcode"],
              SJson::array({"De hoofdcomputer is niet bereikbaar via internet. Staat hij aan, met Werken van buitenaf aan?",
                            4000}));
    // The workstation's new customer, shown here by whom; unlinked.
    const SJson& eind = h.waarden[8];
    EXPECT_EQ(eind["melding"].get<std::string>().rfind("Nieuwe klant 8 door ", 0), 0u) << eind;
    EXPECT_NE(eind["melding"].get<std::string>().find(PRIK), std::string::npos) << eind;
    EXPECT_EQ(eind["lijst"], true);
    EXPECT_EQ(eind["werkplekken"], 0);
    EXPECT_EQ(eind["geprikt"], nullptr);

    // Pairing: the internet route meets the refusing mailbox stand-in; the main computer
    // found by the search; the code in large type; Escape does nothing while it waits.
    const SJson& koppel = k.waarden[0];
    EXPECT_EQ(koppel["internet"]["bezig"], true);
    EXPECT_EQ(koppel["internet"]["fout"],
              "De hoofdcomputer is niet bereikbaar via internet. Staat hij aan, met Werken van buitenaf aan?");
    EXPECT_EQ(koppel["gevonden"].get<std::string>().find("127.0.0.1:47123"), koppel["gevonden"].get<std::string>().size() - 15)
        << koppel;
    EXPECT_EQ(koppel["kop"], "Koppelen met " + koppel["gevonden"].get<std::string>().substr(0, koppel["gevonden"].get<std::string>().size() - 16));
    EXPECT_EQ(koppel["code"].get<std::string>().size(), 7u);
    EXPECT_EQ(koppel["geprikt"], nullptr);
    EXPECT_EQ(k.waarden[3], (SJson{{"open", true}, {"wacht", true}}));
    // The refused address asks again and is kept out, in the requester's language.
    const std::string buiten = k.waarden[5]["buiten"];
    const std::string BUITEN = "De hoofdcomputer heeft de koppelverzoeken van deze computer geweigerd. Probeer het over ";
    ASSERT_EQ(buiten.rfind(BUITEN, 0), 0u) << buiten;
    const int seconden = std::atoi(buiten.c_str() + BUITEN.size());
    EXPECT_TRUE(seconden > 480 && seconden <= 600) << buiten;
    EXPECT_EQ(buiten.substr(buiten.size() - std::string(" seconden opnieuw.").size()), " seconden opnieuw.") << buiten;
    EXPECT_EQ(k.waarden[5]["kop"], koppel["kop"]) << "the typed address, trimmed, reached the main computer the search finds";
    EXPECT_NE(k.waarden[5]["code"], koppel["code"]) << "a new request has a code of its own";
    // Polls 1.2 s apart; the restart 0.9 s after "ok".
    EXPECT_EQ(k.waarden[6], (SJson{{"koppel", {1200}}, {"herstart", {900}},
                                   {"tekst", "Gekoppeld. VELDORIX ZEV start opnieuw als werkplek…"}}));

    // The workstation: no wait screen with its main computer up; at work, signed in without
    // "beheer".
    const SJson& start = w.waarden[0];
    EXPECT_EQ(start["wachtscherm"], 0);
    EXPECT_EQ(start["hoofd"], true);
    EXPECT_EQ(start["knop"][1], "btn small netknop net-groen");
    EXPECT_EQ(start["beheerder"], false);
    const SJson& werk = w.waarden[1];
    EXPECT_EQ(werk["verbonden"].get<std::string>().rfind("Verbonden met ", 0), 0u) << werk;
    EXPECT_NE(werk["verbonden"].get<std::string>().find("(127.0.0.1:47123)"), std::string::npos) << werk;
    EXPECT_EQ(werk["melding"].get<std::string>().rfind("Klant 7 gewijzigd door ", 0), 0u) << werk;
    EXPECT_EQ(werk["ms"], 3500);
    // The refresh while typing: redrawn for the main computer that went away, the typed text,
    // its selection, the focus and the scroll position kept.
    const SJson& typen = w.waarden[5];
    EXPECT_EQ(typen["dicht"], true) << "after Annuleren, Escape closes the dialog";
    EXPECT_EQ(typen["scroll"], true) << "the panel must scroll for this check";
    EXPECT_EQ(typen["zelfdeScroll"], true);
    EXPECT_EQ(typen["opnieuwGetekend"], true);
    EXPECT_EQ(typen["waarde"], "kassa.lan");
    EXPECT_EQ(typen["selectie"], SJson::array({2, 5}));
    EXPECT_EQ(typen["focus"], true);
    EXPECT_EQ(typen["knop"], "btn small netknop net-rood");
    // One notice for a change of route; a workstation linked elsewhere for 5 s, its name as text.
    EXPECT_EQ(w.waarden[7]["nieuw"], SJson::array({SJson::array({"Verbonden met " + hoofdnaam + " via internet", 3500}),
                                                   SJson::array({"Laptop <i>thuis</i> is via internet gekoppeld als werkplek", 5000})}));
    EXPECT_EQ(w.waarden[7]["knop"], "VerbindingWerkplek · " + hoofdnaam + " · via internet");
    EXPECT_EQ(w.waarden[7]["cursief"], 0);
    // Without "beheer" no other mode, but back to standalone; the link stays for later.
    EXPECT_EQ(w.waarden[8], (SJson{{"alsHoofd", {true, "Alleen een beheerder kan dit wijzigen."}}, {"alleen", false}}));
    const SJson cfg = SJson::parse(vz::toets::bestand_lezen(werkplek.pad / "roaming" / "nl.veldorix.zev" / "verbinding.json"), nullptr, false);
    EXPECT_EQ(cfg["modus"], "alleen") << cfg;
    EXPECT_EQ(cfg["hoofd"]["naam"], hoofdnaam) << cfg;
}

namespace {

// The lines the screen-test tool has printed so far for a run in `map`: one per finished step.
std::size_t regels_klaar(const fs::path& map) {
    const std::string uit = vz::toets::bestand_lezen(map / ".schermtest-uit");
    return static_cast<std::size_t>(std::count(uit.begin(), uit.end(), '\n'));
}

// A port on 127.0.0.1 that takes connections into its queue and never answers them: a main
// computer that hangs. Closing it resets every connection that waits there.
struct StommePoort {
    int fd = -1;
    explicit StommePoort(int poort) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int ja = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(poort));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) sluiten();
    }
    void sluiten() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    ~StommePoort() { sluiten(); }
};

// Waits on the page without a timer: after `@klok` the page's clock stands still.
const std::string ZONDER_KLOK = R"js(
const zonderKlok = v => new Promise(k => { const f = () => { const w = v(); if (w) { o.disconnect(); k(w); } }; const o = new MutationObserver(f); o.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true }); f(); });
const status = () => (q('#netWacht .wstatus') ? q('#netWacht .wstatus').textContent : null);
const meer = () => (q('#netWacht .meer') ? q('#netWacht .meer').textContent : null);
)js";

}  // namespace

TEST(VerbindingScherm, WachtschermPauzesOpnieuwProberenEnOnline) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_EIGEN_NETWERK();
    const std::string afdruk = afdrukmap();
    vz::toets::Schermmap hoofd, werkplek;
    auto hoofdmap = vz::toets::hoofdcomputer_inrichten(hoofd.pad);
    ASSERT_TRUE(hoofdmap) << hoofdmap.error();
    const fs::path db = *hoofdmap;
    const std::vector<std::string> hoofd_omgeving = {"VELDORIX_DB=" + db.string()};
    const auto& weg = vz::toets::ZONDER_SLEUTELRING;

    // A link made through the commands, as the Connection screen's test makes it through the
    // dialog; the main computer stays until the workstation has worked once.
    vz::toets::Stappenrun h;
    std::thread hoofdcomputer([&] {
        h = vz::toets::stappen_draaien(hoofd.pad, {KLAAR + R"js(
const r = await wacht(async () => { const v = await invoke('verbinding', {}); return v.verzoeken.length ? v.verzoeken : null; }, 55000);
await invoke('koppel_antwoord', { id: r[0].id, ok: true });
return true;)js", R"js(
return await wacht(async () => toObjects(await api('klanten', {})).some(k => k.Bedrijfsnaam === 'Werkplek was hier'), 58000);)js"},
                                       hoofd_omgeving, weg);
    });
    auto k = vz::toets::stappen_draaien(werkplek.pad, {KLAAR + "return await invoke('koppel_start', { adres: '127.0.0.1' });",
                                                       R"js(
const eind = Date.now() + 55000;
for (;;) { const s = await invoke('koppel_check', {}); if (s !== 'wacht' || Date.now() > eind) return s; await new Promise(v => setTimeout(v, 300)); })js",
                                                       "await invoke('herstart', {}); return 'niet herstart';"},
                                        {}, weg);
    EXPECT_TRUE(vz::test::afwachten([&] { return vz::toets::map_vrij(werkplek.pad); }, std::chrono::seconds(60)));
    auto w1 = vz::toets::stappen_draaien(werkplek.pad, {KLAAR + R"js(
const lk = await api('klant_lookups', {});
await api('klant_save', { klant: Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: 'Werkplek was hier', _emails: [], _locaties: [], _contacten: [] }) });
return Net.hoofd() !== null;)js"},
                                         {}, weg);
    hoofdcomputer.join();
    ASSERT_EQ(h.run.code, 0) << h.run.fout << h.run.uit << k.run.fout << k.run.uit << w1.run.fout << w1.run.uit;
    ASSERT_EQ(w1.waarden, std::vector<SJson>{true}) << w1.run.fout << w1.run.uit;
    ASSERT_TRUE(vz::test::afwachten([&] { return vz::toets::map_vrij(hoofd.pad); }, std::chrono::seconds(60)));

    // The main computer hangs: the first attempt waits until the test lets it fail.
    StommePoort stom(47123);
    ASSERT_GE(stom.fd, 0) << "port 47123 of the test's own network";
    const std::string W = HULP + ZONDER_KLOK;
    std::vector<std::string> wacht_stappen = {
        W + R"js(
await wacht(() => window.Net, 30000);
window.__w = { status: [], aanmelding: 0 };
const eigenApi = window.api;
window.api = (cmd, args) => { if (cmd === 'aanmelding') window.__w.aanmelding++; return eigenApi(cmd, args); };
await wacht(() => status(), 20000);
new MutationObserver(() => { const s = status(); if (s && s !== window.__w.status[window.__w.status.length - 1]) window.__w.status.push(s); })
  .observe(q('#netWacht'), { childList: true, subtree: true, characterData: true });
window.__w.status.push(status());
return { status: status(), titel: q('#netWacht h2').textContent, naam: q('#netWacht .naam').textContent, merk: q('#netWacht h1').innerHTML,
  meer: meer(), knop: q('#modusKnop').textContent, vzKlaar: !!window.vzKlaar };)js",
        "@schermafdruk " + afdruk + "/verbinding-wachtscherm.png",
        // Ten seconds on the page's clock without an answer: nothing more to say yet.
        "@klok 10000",
        W + R"js(return { status: status(), meer: meer() };)js",
        // Well over 15 seconds: it takes longer than usual.
        "@klok 10000",
        W + R"js(
// The redraw of the last timer may still wait for its question to the back end.
await zonderKlok(() => q('#netWachtOpnieuw'));
const o = new PerformanceObserver(() => {});
o.observe({ type: 'element', buffered: true });
const geschilderd = o.takeRecords().filter(e => e.identifier === 'netwacht').length;
const uit = { status: status(), meer: meer(), knoppen: [...q('#netWacht').querySelectorAll('button')].map(b => b.textContent), geschilderd };
q('#netWachtOpnieuw').click();
uit.pogingen = window.__w.aanmelding;
return uit;)js",
        // Here the test closes the hanging port: both attempts fail, one failure counted.
        W + R"js(
await zonderKlok(() => status() === 'Volgende poging over 3 s');
return { meer: meer(), fout: q('#netWacht .aanm').classList.contains('fout'), knoppen: [...q('#netWacht').querySelectorAll('button')].map(b => b.textContent) };)js",
        "@schermafdruk " + afdruk + "/verbinding-wachtscherm-fout.png",
        // "Nu opnieuw proberen" in the pause: an attempt at once, the next pause unchanged.
        W + R"js(
const voor = window.__w.aanmelding;
window.__net.klokken = [];
q('#netWachtOpnieuw').click();
await zonderKlok(() => status() === 'Volgende poging over 5 s');
window.__w.gezien = window.__w.aanmelding;
return window.__w.aanmelding - voor;)js",
    };
    // Each pause on the page's clock, then the attempt's failure (which takes real time) and
    // the next pause.
    for (int s : {5, 10, 20, 30}) {
        wacht_stappen.push_back("@klok " + std::to_string(s * 1000 + 1));
        wacht_stappen.push_back(W + "const na = " + std::to_string(s == 30 ? 30 : s == 20 ? 30 : s * 2) + ";" + R"js(
await zonderKlok(() => window.__w.aanmelding > window.__w.gezien && status() === 'Volgende poging over ' + na + ' s');
window.__w.gezien = window.__w.aanmelding;
return status();)js");
    }
    wacht_stappen.push_back(W + R"js(return { status: window.__w.status, pauzes: klokken('wachtscherm'), pogingen: window.__w.aanmelding };)js");
    wacht_stappen.insert(wacht_stappen.end(), {
        // Here the test starts the main computer again: its "online" ends the pause at once.
        W + R"js(
const voor = window.__w.aanmelding;
await new Promise(k => { if (window.vzKlaar) k(); else document.addEventListener('vz-klaar', k, { once: true }); });
const n = toasts().length;
document.dispatchEvent(new CustomEvent('veldorix', { detail: { soort: 'via', via: 'netwerk' } }));
const lk = await api('klant_lookups', {});
await api('klant_save', { klant: Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: 'Terug online', _emails: [], _locaties: [], _contacten: [] }) });
return { wachtscherm: !!q('#netWacht'), pogingen: window.__w.aanmelding - voor, route: toasts().slice(n), knop: q('#modusKnop').className };)js",
    });
    vz::toets::Stappenrun w;
    std::thread wachtend([&] { w = vz::toets::stappen_draaien(werkplek.pad, wacht_stappen, {}, weg); });
    const auto lang = std::chrono::seconds(120);
    EXPECT_TRUE(vz::test::afwachten([&] { return regels_klaar(werkplek.pad) >= 6; }, lang));
    stom.sluiten();
    EXPECT_TRUE(vz::test::afwachten([&] { return regels_klaar(werkplek.pad) >= wacht_stappen.size() - 1; }, lang));
    vz::toets::Stappenrun h2;
    std::thread terug([&] {
        h2 = vz::toets::stappen_draaien(hoofd.pad, {KLAAR + R"js(
return await wacht(async () => toObjects(await api('klanten', {})).some(k => k.Bedrijfsnaam === 'Terug online'), 58000);)js"},
                                        hoofd_omgeving, weg);
    });
    wachtend.join();
    terug.join();

    SCOPED_TRACE("werkplek (exit " + std::to_string(w.run.code) + "):\n" + w.run.fout + w.run.uit + "\nhoofdcomputer (exit " +
                 std::to_string(h2.run.code) + "):\n" + h2.run.fout + h2.run.uit);
    EXPECT_EQ(w.run.code, 0);
    EXPECT_EQ(h2.run.code, 0);
    ASSERT_EQ(w.waarden.size(), wacht_stappen.size());
    // The wait screen in the sign-in screen's look, nothing loaded behind it.
    EXPECT_EQ(w.waarden[0]["status"], "Zoeken in het netwerk…");
    EXPECT_EQ(w.waarden[0]["titel"], "Verbinden met de hoofdcomputer");
    EXPECT_EQ(w.waarden[0]["merk"], "VELDORIX <b>ZEV</b>");
    EXPECT_EQ(w.waarden[0]["meer"], "");
    EXPECT_EQ(w.waarden[0]["vzKlaar"], false);
    EXPECT_FALSE(w.waarden[0]["naam"].get<std::string>().empty());
    EXPECT_EQ(w.waarden[0]["knop"], "VerbindingWerkplek · " + w.waarden[0]["naam"].get<std::string>());
    // Long: its text and both buttons; a wake-up starts a second attempt beside the first.
    EXPECT_EQ(w.waarden[3], (SJson{{"status", "Zoeken in het netwerk…"}, {"meer", ""}}));
    const SJson& lang_ = w.waarden[5];
    EXPECT_EQ(lang_["status"], "Zoeken in het netwerk…");
    EXPECT_EQ(lang_["meer"], "Dit duurt langer dan normaal. Staat de hoofdcomputer aan, met VELDORIX ZEV geopend?Verbinding…Nu opnieuw proberen");
    EXPECT_GE(lang_["geschilderd"], 1) << "the wait screen's paint is recorded";
    EXPECT_EQ(lang_["pogingen"], 1);
    // The failure, its look and both buttons.
    const SJson& fout = w.waarden[6];
    EXPECT_EQ(fout["fout"], true);
    EXPECT_EQ(fout["knoppen"], SJson::array({"Verbinding…", "Nu opnieuw proberen"}));
    EXPECT_FALSE(fout["meer"].get<std::string>().empty());
    EXPECT_EQ(w.waarden[8], 1) << "Nu opnieuw proberen: one attempt at once";
    // The pauses after the failures: 3, then 5 after the wake-up, 10, 20, 30, 30.
    const SJson& reeks = w.waarden[w.waarden.size() - 2];
    EXPECT_EQ(reeks["pauzes"], SJson::array({5000, 10000, 20000, 30000, 30000})) << reeks;
    for (std::size_t i = 10; i < w.waarden.size() - 2; i += 2) EXPECT_TRUE(w.waarden[i].is_string()) << w.waarden[i];
    // The countdown never shows 0.
    const std::vector<std::string> statussen = reeks["status"];
    EXPECT_GE(statussen.size(), 10u) << reeks;
    for (const auto& s : statussen) EXPECT_EQ(s.find("over 0 s"), std::string::npos) << reeks;
    // Woken by "online": one attempt, the wait screen gone, the route it started with not told.
    const SJson& online = w.waarden.back();
    EXPECT_EQ(online["wachtscherm"], false);
    EXPECT_EQ(online["pogingen"], 1);
    EXPECT_EQ(online["route"], SJson::array());
    EXPECT_EQ(online["knop"], "btn small netknop net-groen");
}

TEST(VerbindingScherm, HoofdcomputerMetBezettePoortWerktLokaalDoor) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_EIGEN_NETWERK();
    StommePoort bezet(47123);
    ASSERT_GE(bezet.fd, 0);
    vz::toets::Schermmap hoofd;
    auto hoofdmap = vz::toets::hoofdcomputer_inrichten(hoofd.pad);
    ASSERT_TRUE(hoofdmap) << hoofdmap.error();
    const fs::path db = *hoofdmap;
    auto h = vz::toets::stappen_draaien(hoofd.pad, {HULP + KLAAR + R"js(
const v = await invoke('verbinding', {});
const lk = await api('klant_lookups', {});
await api('klant_save', { klant: Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: 'Gewoon door', _emails: [], _locaties: [], _contacten: [] }) });
const regel = q('#netBalk .netregel.rood');
return { modus: v.modus, fout: v.fout, poort: v.poort ?? null, klanten: toObjects(await api('klanten', {})).map(k => k.Bedrijfsnaam),
  balk: regel ? regel.querySelector('.zin').textContent : null, knoppen: regel ? [...regel.querySelectorAll('button')].map(b => b.textContent) : null,
  knop: q('#modusKnop').className };)js", "@schermafdruk " + afdrukmap() + "/verbinding-poort-bezet.png"},
                                          {"VELDORIX_DB=" + db.string()}, vz::toets::ZONDER_SLEUTELRING);
    ASSERT_EQ(h.run.code, 0) << h.run.fout << h.run.uit;
    ASSERT_EQ(h.waarden.size(), 2u);
    const SJson& v = h.waarden[0];
    EXPECT_EQ(v["modus"], "hoofd");
    EXPECT_EQ(v["fout"].get<std::string>().rfind("Hoofdcomputer kan poort 47123 niet openen: ", 0), 0u) << v;
    EXPECT_EQ(v["poort"], nullptr) << "no server";
    EXPECT_EQ(v["klanten"], SJson::array({"Gewoon door"})) << "the program works on with its own database";
    EXPECT_EQ(v["balk"], v["fout"]);
    EXPECT_EQ(v["knoppen"], SJson::array({"Verbinding…"}));
    EXPECT_EQ(v["knop"], "btn small netknop net-rood");
}

// The screen in the window's other languages: the button, the dialog and its panels.
TEST(VerbindingScherm, EngelsEnDuits) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_EIGEN_NETWERK();  // a workstation's panel searches the network
    struct Geval {
        const char* taal;
        SJson verwacht;
    };
    const Geval gevallen[] = {
        {"en", {{"knop", {"ConnectionThis computer only", "Connection: standalone, main computer or workstation"}},
                {"dialoog", {"Connection", "Close (Esc)"}},
                {"modi", {"This computer onlynowThe data is on this computer. Nobody else works along.",
                          "Main computerThe data is on this computer. Other computers work along as workstations, in the network or via the internet. Keep this computer switched on, with VELDORIX ZEV open, as long as people are working.",
                          "WorkstationThe data is on another computer (the main computer), in the network or elsewhere. This computer works along on it."}},
                {"alleen", "You work on this computer only. The data is in {p}."},
                {"hoofd", "This computer will share the data with workstations in the network. If a firewall is on, allow 47123/TCP and 47124/UDP.Apply and restart"},
                {"werkplek", {"Main computers in the network Search again", "Or type the address", "Link via the internet"}},
                {"adres", "e.g. 192.168.1.20"}}},
        {"de", {{"knop", {"VerbindungNur dieser Computer", "Verbindung: allein, Hauptcomputer oder Arbeitsplatz"}},
                {"dialoog", {"Verbindung", "Schließen (Esc)"}},
                {"modi", {"Nur dieser ComputerjetztDie Daten liegen auf diesem Computer. Niemand sonst arbeitet mit.",
                          "HauptcomputerDie Daten liegen auf diesem Computer. Andere Computer arbeiten als Arbeitsplatz mit, im Netzwerk oder über Internet. Lassen Sie diesen Computer eingeschaltet und VELDORIX ZEV geöffnet, solange gearbeitet wird.",
                          "ArbeitsplatzDie Daten liegen auf einem anderen Computer (dem Hauptcomputer), im Netzwerk oder anderswo. Dieser Computer arbeitet dort mit."}},
                {"alleen", "Sie arbeiten nur auf diesem Computer. Die Daten liegen in {p}."},
                {"hoofd", "Dieser Computer teilt die Daten dann mit Arbeitsplätzen im Netzwerk. Ist eine Firewall aktiv, lassen Sie 47123/TCP und 47124/UDP zu.Übernehmen und neu starten"},
                {"werkplek", {"Hauptcomputer im Netzwerk Erneut suchen", "Oder geben Sie die Adresse ein", "Über Internet koppeln"}},
                {"adres", "z. B. 192.168.1.20"}}},
    };
    for (const auto& g : gevallen) {
        vz::toets::Schermmap map;
        auto taal = vz::toets::stappen_draaien(map.pad, {KLAAR + "localStorage.setItem('taal', '" + g.taal + "'); return true;"}, {},
                                               vz::toets::ZONDER_SLEUTELRING);
        ASSERT_EQ(taal.run.code, 0) << taal.run.fout;
        ASSERT_TRUE(vz::test::afwachten([&] { return vz::toets::map_vrij(map.pad); }, std::chrono::seconds(60)));
        auto r = vz::toets::stappen_draaien(map.pad, {HULP + KLAAR + R"js(
const k = q('#modusKnop');
Net.open();
await wacht(() => q('dialog.verbdlg .verb-paneel'));
const uit = { knop: [k.textContent, k.title], dialoog: [q('dialog.verbdlg').getAttribute('aria-label'), q('dialog.verbdlg > .x').title],
  modi: [...document.querySelectorAll('.verb-modus')].map(m => m.textContent) };
uit.alleen = (await wacht(() => q('.verb-paneel p code') && q('.verb-paneel p'))).textContent;
q('#netModus-hoofd').click();
uit.hoofd = paneel();
q('#netModus-werkplek').click();
await wacht(() => !q('.verb .spin'), 20000);
uit.werkplek = [...document.querySelectorAll('.verb-paneel h3')].map(h => h.textContent);
uit.adres = q('#netAdres').placeholder;
return uit;)js"},
                                            {}, vz::toets::ZONDER_SLEUTELRING);
        ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
        ASSERT_EQ(r.waarden.size(), 1u);
        SJson verwacht = g.verwacht;
        const std::string db = (map.pad / "local" / "VELDORIX" / "ZEV" / "veldorix.sqlite").string();
        std::string alleen = verwacht["alleen"];
        alleen.replace(alleen.find("{p}"), 3, db);
        verwacht["alleen"] = alleen;
        EXPECT_EQ(r.waarden[0], verwacht) << g.taal;
    }
}

namespace {

// The line a run has printed for its step `i` (counted from 0), once it is there.
SJson regel_van(const fs::path& map, std::size_t i) {
    std::istringstream uit(vz::toets::bestand_lezen(map / ".schermtest-uit"));
    std::string regel;
    for (std::size_t n = 0; std::getline(uit, regel); ++n)
        if (n == i) return SJson::parse(regel, nullptr, false);
    return SJson();
}

}  // namespace

// Working from outside through the real window: a main computer whose mailbox is the stand-in
// of this test, its link code typed on a computer elsewhere, which then works as a workstation
// through the mailbox alone (the main computer has no address in this network to give it).
TEST(VerbindingScherm, KoppelcodeEnWerkenVanBuitenaf) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_EIGEN_NETWERK();
    const std::string afdruk = afdrukmap();
    // Holds as long as the program asks, as the real mailbox does; the search for the code's
    // slot is held a little, so that the screenshot of the pairing under way finds it so.
    vz::test::NepBrievenbus bus(std::chrono::seconds(20));
    bus.storen("zoek", {.vertraging = std::chrono::seconds(2)});
    const std::string relay = "VELDORIX_RELAY=" + bus.adres();
    const std::string HUB = "987654321";
    vz::toets::Schermmap hoofd, werkplek;
    auto hoofdmap = vz::toets::hoofdcomputer_inrichten(hoofd.pad);
    ASSERT_TRUE(hoofdmap) << hoofdmap.error();
    std::ofstream(hoofd.pad / "roaming" / "nl.veldorix.zev" / "relay.json")
        << "{\"aan\": true, \"id\": \"" << HUB << "\", \"geheim\": \"" << std::string(64, 'd') << "\"}";
    const auto& weg = vz::toets::ZONDER_SLEUTELRING;

    const auto hoofd_stappen = stappen({{
        KLAAR + R"js(
Net.open();
const stand = await wacht(() => q('.verb-paneel .groen') && q('.verb-paneel .groen').parentNode, 30000);
q('#netRelay').scrollIntoView({ block: 'center' });
// The box sits beside its text, not stretched across the line.
const vak = q('#netRelay').getBoundingClientRect();
return { stand: stand.textContent, id: q('#netRelayId').textContent, aan: q('#netRelay').checked, code: !!q('#netKoppelcode'), vakBreed: vak.width > 2 * vak.height };)js",
        "@schermafdruk " + afdruk + "/verbinding-buitenaf.png",
        R"js(
verbKnop('Koppelcode maken').click();
const code = await wacht(() => q('#netKoppelcode'), 30000);
const geldig = code.nextElementSibling.textContent;
return { code: code.textContent, grootte: getComputedStyle(code).fontSize, geldig,
  knoppen: [...code.parentNode.querySelectorAll('.regel button')].map(b => b.textContent), maken: !!verbKnop('Koppelcode maken') };)js",
        "@klembord",
        R"js(
verbKnop('Kopiëren').click();
await wacht(() => toasts().includes('Koppelcode gekopieerd'));
q('#netKoppelcode').scrollIntoView({ block: 'center' });
return { toast: window.__net.toasts.find(x => x[0] === 'Koppelcode gekopieerd'), klembord: await navigator.clipboard.readText() };)js",
        "@schermafdruk " + afdruk + "/verbinding-koppelcode.png",
        // The computer elsewhere types the code.
        R"js(
const melding = await wacht(() => window.__net.toasts.find(x => x[0].endsWith(' is via internet gekoppeld als werkplek')), 58000);
await wacht(() => q('.verb-werkplekken') && !q('#netKoppelcode'), 20000);
return { melding, rijen: [...q('.verb-werkplekken').rows].map(r => r.cells[0].textContent + ' | ' + r.cells[1].textContent.replace(/^sinds [^·]*/, 'sinds … ')),
  maken: !!verbKnop('Koppelcode maken'), koppelcode: (await invoke('verbinding', {})).koppelcode ?? null };)js",
        // Until that computer, started again as a workstation, has saved a customer through the mailbox.
        R"js(return await misschien(async () => toObjects(await api('klanten', {})).some(k => k.Bedrijfsnaam === 'Thuis aan het werk'), 55000);)js",
        R"js(
await wacht(async () => toObjects(await api('klanten', {})).some(k => k.Bedrijfsnaam === 'Thuis aan het werk'), 58000);
// A new code, withdrawn: the button to make one is back.
verbKnop('Koppelcode maken').click();
await wacht(() => q('#netKoppelcode'), 30000);
verbKnop('Intrekken').click();
await wacht(() => !q('#netKoppelcode') && verbKnop('Koppelcode maken'), 20000);
return { koppelcode: (await invoke('verbinding', {})).koppelcode ?? null, tekst: paneel().includes('Maak dan een koppelcode en typ die daar in.') };)js",
    }});

    vz::toets::Stappenrun h;
    const std::vector<std::string> hoofd_omgeving = {"VELDORIX_DB=" + hoofdmap->string(), "USER=piet", relay};
    std::thread hoofdcomputer([&] { h = vz::toets::stappen_draaien(hoofd.pad, hoofd_stappen, hoofd_omgeving, weg); });
    // The code as the main computer's window shows it.
    const auto lang = std::chrono::seconds(120);
    EXPECT_TRUE(vz::test::afwachten([&] { return regels_klaar(hoofd.pad) >= 3; }, lang));
    const SJson gemaakt = regel_van(hoofd.pad, 2);
    const std::string code = gemaakt.is_object() && gemaakt["code"].is_string() ? gemaakt["code"].get<std::string>() : "";

    const std::vector<std::string> werkplek_omgeving = {"USER=anna", relay};
    const std::string W = HULP + ZONDER_KLOK;
    const std::vector<std::string> koppel_stappen = {
        HULP + KLAAR + R"js(
Net.open();
await wacht(() => q('#netModus-werkplek'));
q('#netModus-werkplek').click();
typ('#netCode', )js" + SJson(code).dump() + R"js();
return true;)js",
        // The page's clock stands still from here: the restart's delay is counted on it.
        "@klok 1",
        W + R"js(
verbKnop('Koppelen via internet').click();
await zonderKlok(() => paneel().includes('Verbinden met de hoofdcomputer via internet…'));
return paneel();)js",
        "@schermafdruk " + afdruk + "/verbinding-internet-bezig.png",
        W + R"js(
await zonderKlok(() => paneel().includes('Gekoppeld met'));
return { paneel: paneel(), vet: q('.verb-paneel b').textContent, herstart: klokken('herstart') };)js",
        "@schermafdruk " + afdruk + "/verbinding-internet-gekoppeld.png",
        "@klok 1199",
        W + "return 'nog niet herstart';",
        "@klok 2",
        W + "await zonderKlok(() => false); return 'niet herstart';",
    };
    auto k = vz::toets::stappen_draaien(werkplek.pad, koppel_stappen, werkplek_omgeving, weg);
    EXPECT_TRUE(vz::test::afwachten([&] { return vz::toets::map_vrij(werkplek.pad); }, std::chrono::seconds(60)));

    // Started again: a workstation on the internet route from its first request.
    const auto werkplek_stappen = stappen({{
        R"js(return await misschien(() => window.vzKlaar, 55000);)js",
        R"js(
await wacht(() => window.vzKlaar, 58000);
const v = await wacht(async () => { const v = await invoke('verbinding', {}); return v.via === 'internet' ? v : null; }, 50000);
const lk = await api('klant_lookups', {});
await api('klant_save', { klant: Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: 'Thuis aan het werk', _emails: [], _locaties: [], _contacten: [] }) });
return { modus: v.modus, via: v.via, toasts: toasts(), laatste: q('#toast').textContent, knop: q('#modusKnop').textContent };)js",
        R"js(
Net.open();
await wacht(() => paneel().includes('Verbonden met'), 20000);
// The same route told again: nothing to say.
const n = toasts().length;
document.dispatchEvent(new CustomEvent('veldorix', { detail: { soort: 'via', via: 'internet' } }));
return { verbonden: q('.verb-paneel p').textContent, nieuw: toasts().slice(n) };)js",
        "@schermafdruk " + afdruk + "/verbinding-werkplek-internet.png",
    }});
    auto w = vz::toets::stappen_draaien(werkplek.pad, werkplek_stappen, werkplek_omgeving, weg);
    hoofdcomputer.join();

    SCOPED_TRACE("hoofdcomputer (exit " + std::to_string(h.run.code) + "):\n" + h.run.fout + h.run.uit +
                 "\nkoppelen (exit " + std::to_string(k.run.code) + "):\n" + k.run.fout + k.run.uit +
                 "\nwerkplek (exit " + std::to_string(w.run.code) + "):\n" + w.run.fout + w.run.uit);
    EXPECT_EQ(h.run.code, 0);
    EXPECT_EQ(w.run.code, 0);
    EXPECT_EQ(k.run.code, 1) << "the restart ends the pairing run";
    ASSERT_EQ(h.waarden.size(), hoofd_stappen.size());
    // The last clock step reports or not before the restart ends the run.
    ASSERT_GE(k.waarden.size(), koppel_stappen.size() - 2);
    ASSERT_EQ(w.waarden.size(), werkplek_stappen.size());

    // Working from outside on: the mailbox it is connected to, the id in three groups.
    EXPECT_EQ(h.waarden[0], (SJson{{"stand", "● verbonden met " + bus.host()}, {"id", "987 654 321"}, {"aan", true}, {"code", false}, {"vakBreed", false}}));
    // The code in large type with its validity; copied as the window shows it.
    const SJson& kc = h.waarden[2];
    EXPECT_EQ(code.size(), 9u) << kc;
    EXPECT_EQ(code[4], ' ') << kc;
    EXPECT_EQ(kc["grootte"], "30px");
    EXPECT_EQ(kc["geldig"].get<std::string>().rfind("Eén keer te gebruiken, geldig tot ", 0), 0u) << kc;
    EXPECT_EQ(kc["geldig"].get<std::string>().find("geldig tot ."), std::string::npos) << kc;
    EXPECT_EQ(kc["knoppen"], SJson::array({"Kopiëren", "Nieuwe code", "Intrekken"}));
    EXPECT_EQ(kc["maken"], false);
    EXPECT_EQ(h.waarden[4], (SJson{{"toast", {"Koppelcode gekopieerd", 3000}}, {"klembord", code}}));
    // Linked: told for 5 seconds, listed as linked via the internet, the code used up.
    const SJson& gekoppeld = h.waarden[6];
    const std::string werkplek_naam = gekoppeld["rijen"].size() == 1 ? gekoppeld["rijen"][0].get<std::string>().substr(0, gekoppeld["rijen"][0].get<std::string>().find(" | ")) : "";
    EXPECT_EQ(werkplek_naam.rfind("anna op ", 0), 0u) << gekoppeld;
    EXPECT_EQ(gekoppeld["melding"], SJson::array({werkplek_naam + " is via internet gekoppeld als werkplek", 5000}));
    EXPECT_EQ(gekoppeld["rijen"], SJson::array({werkplek_naam + " | sinds … · gekoppeld via internet"}));
    EXPECT_EQ(gekoppeld["maken"], true);
    EXPECT_EQ(gekoppeld["koppelcode"], nullptr);
    // Withdrawn: the button to make one back, no code left.
    EXPECT_EQ(h.waarden[8], (SJson{{"koppelcode", nullptr}, {"tekst", true}}));

    // The pairing under way, then the linked text, and the restart 1.2 s after it.
    EXPECT_EQ(k.waarden[2], "Koppelen via internet Verbinden met de hoofdcomputer via internet…");
    const SJson& klaar = k.waarden[4];
    const std::string hoofdnaam = klaar["vet"].get<std::string>().substr(std::string("Gekoppeld met ").size(),
                                                                        klaar["vet"].get<std::string>().size() - 15);
    EXPECT_EQ(hoofdnaam.rfind("piet op ", 0), 0u) << klaar;
    EXPECT_EQ(klaar["paneel"], "Koppelen via internetGekoppeld met " + hoofdnaam + ". VELDORIX ZEV start opnieuw als werkplek…");
    EXPECT_EQ(klaar["herstart"], SJson::array({1200}));
    EXPECT_EQ(k.waarden[7], "nog niet herstart");

    // The workstation at work through the mailbox alone, not told of the route it started on.
    const SJson& werk = w.waarden[1];
    EXPECT_EQ(werk["modus"], "werkplek");
    EXPECT_EQ(werk["via"], "internet");
    for (const auto& t : werk["toasts"]) EXPECT_EQ(t.get<std::string>().find("via internet"), std::string::npos) << werk;
    EXPECT_EQ(werk["laatste"].get<std::string>().find("via internet"), std::string::npos) << werk;
    EXPECT_EQ(werk["knop"], "VerbindingWerkplek · " + hoofdnaam + " · via internet");
    EXPECT_EQ(w.waarden[2]["nieuw"], SJson::array());
    EXPECT_EQ(w.waarden[2]["verbonden"].get<std::string>().rfind("Verbonden met " + hoofdnaam + " via internet", 0), 0u) << w.waarden[2];
    EXPECT_GT(bus.aantal("vraag"), 2);
}
