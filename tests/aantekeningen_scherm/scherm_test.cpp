// The notes window through the real program: the customer form's count and button, the time
// line, saving by itself, the conflict stop, search marks, the trash, versions, the log, and
// the vault's security and lock dialogs. What the window did is read back through the
// opdrachten, so every case checks what was stored.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "schermstappen.h"

using vz::toets::SJson;

namespace {

// A customer with a name that is markup, three notes (one pinned, one binned) and the window
// helpers. `maak` answers the customer's number and the note ids.
constexpr const char* HULP = R"(
const BOOS = '<img src=x onerror=alert(1)>';
const maak = async () => {
  const lk = await api('klant_lookups', {});
  const d = Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: BOOS, VolledigeNaam: 'Anna de Vries', _emails: [], _locaties: [], _contacten: [] });
  const klant = (await api('klant_save', { klant: d })).klantId;
  const n = async (moment, titel, tekst, extra) => (await api('aantekening_opslaan', Object.assign({ klantId: klant, moment, titel, soort: 'Gesprek', tekst }, extra || {}))).id;
  const a = await n('2026-01-05 09:00', 'Eerste gesprek', '<b>Koffie</b> gedronken over de offerte');
  const b = await n('2026-02-10 14:30', BOOS, 'Een titel die markup is', { vastgezet: true, soort: 'Sessie' });
  const c = await n('2026-03-01 11:15', 'Weggegooid', 'Deze gaat naar de prullenbak');
  const d2 = await n('2026-03-02 16:00', 'Laatste afspraak', 'Café bezocht, koffie besproken');
  await api('aantekening_verwijderen', { id: c });
  return { klant, a, b, c, d: d2 };
};
const venster = () => Aantekeningen._staat();
const geladen = async () => { await wacht(() => venster() && venster().klaar); await wachtTotRustig(); };
const titels = () => [...document.querySelectorAll('.ant-lijst li[data-id] .ant-titel')].map(e => e.textContent);
const melding = () => (q('.ant-melding') || {}).textContent;
)";

std::string stap(const std::string& s) { return std::string(HULP) + s; }

std::string afdrukmap() {
    const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
    return (m && *m) ? std::string(m) : std::filesystem::temp_directory_path().string();
}

}  // namespace

TEST(AantekeningenScherm, KlantkaartTijdlijnOpslaanEnConflict) {
    VZ_PROGRAMMA_VEREIST("chromium");
    const std::string map = afdrukmap();
    const auto w = vz::toets::stappen_waarden(
        {stap(R"(
await wacht(() => window.vzKlaar);
const ids = await maak();
window.ids = ids;
// The customer form's notes tab: the count of notes in use and the latest moment.
await KlantForm.open(ids.klant);
await wacht(() => q('.kf-tabs [data-k="notities"]'));
q('.kf-tabs [data-k="notities"]').click();
await wacht(() => q('.kf-ant') && !q('.kf-ant').hidden);
const telling = q('.kf-ant-tel').textContent;
q('.kf-ant [data-actie="aantekeningen"]').click();
await geladen();
return { telling, titels: titels(), klant: q('.ant-bereik').selectedOptions[0].textContent, img: document.querySelectorAll('.ant-dlg img').length,
  pinEerst: q('.ant-lijst li[data-id]').classList.contains('vast'), soorten: [...q('.ant-soortfilter').options].map(o => o.value) };)"),
         "@schermafdruk " + map + "/aantekeningen-venster.png 1440x880",
         stap(R"(
// Autosave: typing and pausing saves once; the saves are counted at the bridge.
let saves = 0;
const echt = window.api;
window.api = (cmd, args) => { if (cmd === 'aantekening_opslaan') saves++; return echt(cmd, args); };
q('.ant-lijst li[data-id="' + ids.a + '"]').click();
await wacht(() => q('.ant-f-titel') && q('.ant-f-titel').value === 'Eerste gesprek');
typ('.ant-f-titel', 'Eerste gesprek (bijgewerkt)');
typ('.ant-f-titel', 'Eerste gesprek (bijgewerkt!)');
await wacht(() => melding() === 'Opgeslagen');
await wachtTotRustig();
const naPauze = saves;
// Ctrl+S saves at once.
typ('.ant-f-soort', 'Telefoon');
q('.ant-f-soort').dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true, bubbles: true }));
await wacht(() => saves === naPauze + 1);
await wachtTotRustig();
// Choosing another note saves the open one.
typ('.ant-f-titel', 'Eerste gesprek (gekozen)');
q('.ant-lijst li[data-id="' + ids.d + '"]').click();
await wacht(() => q('.ant-f-titel') && q('.ant-f-titel').value === 'Laatste afspraak');
await wachtTotRustig();
const lijst = await api('aantekeningen', { klantId: ids.klant });
const a = lijst.aantekeningen.find(x => x.id === ids.a);
// Conflict: another save behind the window's back; the window's next save stops and keeps the text.
const d = lijst.aantekeningen.find(x => x.id === ids.d);
await echt('aantekening_opslaan', { id: ids.d, klantId: ids.klant, moment: d.moment, soort: d.soort, titel: 'Elders gewijzigd', tekst: d.tekst });
typ('.ant-f-titel', 'Mijn eigen tekst');
await wacht(() => venster().gestopt);
await wachtTotRustig();
const naConflict = saves;
typ('.ant-f-titel', 'Mijn eigen tekst, meer');
await wachtTotRustig();
window.api = echt;
return { naPauze, a: [a.titel, a.soort], conflict: melding(), titel: q('.ant-f-titel').value, stil: saves === naConflict,
  opgeslagen: (await api('aantekeningen', { klantId: ids.klant })).aantekeningen.find(x => x.id === ids.d).titel };)"),
         stap(R"(
// Search marks the words in the plain text; the all-customers view shows the customer.
venster().gestopt = false; venster().vuil = false;
typ('.ant-zoek', 'koffie');
await wacht(() => document.querySelectorAll('.ant-lijst mark').length);
await wachtTotRustig();
const marks = [...document.querySelectorAll('.ant-lijst mark')].map(m => m.textContent);
const gevonden = titels();
typ('.ant-zoek', '');
kies('.ant-bereik', 'alle');
await wacht(() => q('.ant-lijst .ant-klant'));
await wachtTotRustig();
const klanten = [...document.querySelectorAll('.ant-lijst .ant-klant')].map(e => e.textContent);
kies('.ant-bereik', 'klant');
await wachtTotRustig();
// Versions: the current note first, then the earlier ones; restoring saves it.
q('.ant-lijst li[data-id="' + ids.a + '"]').click();
await wacht(() => q('.ant-f-titel') && q('.ant-f-titel').value.startsWith('Eerste'));
q('.ant-versies').click();
await wacht(() => q('.ant-versiedlg'));
const versies = [...document.querySelectorAll('.ant-versie .ant-titel')].map(e => e.textContent);
const geen = q('.ant-versiedlg .ant-versies-lijst li.muted').textContent;
q('.ant-versiedlg .dlg-f .btn').click();
await wachtTotRustig();
return { marks, gevonden, klanten, versies, geen };)"),
         stap(R"(
// The trash: who binned, the 30-day notice, permanently deleting with its confirmation.
q('.ant-pb').click();
await wacht(() => !q('.ant-pbbalk').hidden && titels().length);
await wachtTotRustig();
const notitie = q('.ant-pbbalk').textContent;
const door = q('.ant-lijst .ant-door').textContent;
const inPb = titels();
q('.ant-lijst li[data-id]').click();
await wacht(() => q('.ant-definitief'));
return { notitie, door, inPb };)"),
         "@schermafdruk " + map + "/aantekeningen-prullenbak.png",
         stap(R"(
q('.ant-definitief').click();
await wacht(() => q('.bevestig .bevestig-tekst'));
const vraag = q('.bevestig .bevestig-tekst').textContent;
q('.bevestig .ja').click();
await wacht(() => q('.ant-lijst .ant-leeg'));
await wachtTotRustig();
// The log view, with its phrases and the customer's name as text.
q('.ant-logknop').click();
await wacht(() => q('.ant-log tbody tr[data-i]'));
await wachtTotRustig();
const log = [...document.querySelectorAll('.ant-log tbody tr[data-i]')].map(tr => [...tr.querySelectorAll('td')].slice(2).map(td => td.textContent));
q('.ant-log .dlg-f .btn').click();
await wachtTotRustig();
return { vraag, leeg: q('.ant-lijst .ant-leeg').textContent, log, img: document.querySelectorAll('img').length };)")});
    ASSERT_EQ(w.size(), 7u);
    // The count shows only notes in use; the latest moment as day-month-year.
    EXPECT_EQ(w[0]["telling"], "3 aantekeningen · laatste 02-03-2026 16:00") << w[0];
    // Pinned on top, then by moment; the markup name and title stay text.
    EXPECT_EQ(w[0]["titels"], SJson::parse(R"j(["<img src=x onerror=alert(1)>", "Laatste afspraak", "Eerste gesprek"])j")) << w[0];
    EXPECT_EQ(w[0]["klant"], "<img src=x onerror=alert(1)> - Anna de Vries");
    EXPECT_EQ(w[0]["img"], 0);
    EXPECT_TRUE(w[0]["pinEerst"]);
    EXPECT_EQ(w[0]["soorten"], SJson::parse(R"j(["", "Gesprek", "Sessie"])j")) << w[0];

    EXPECT_EQ(w[2]["naPauze"], 1) << w[2];
    EXPECT_EQ(w[2]["a"], SJson::parse(R"j(["Eerste gesprek (gekozen)", "Telefoon"])j")) << w[2];
    EXPECT_NE(w[2]["conflict"].get<std::string>().find("intussen gewijzigd"), std::string::npos) << w[2];
    EXPECT_EQ(w[2]["titel"], "Mijn eigen tekst, meer");
    EXPECT_TRUE(w[2]["stil"]) << w[2];
    EXPECT_EQ(w[2]["opgeslagen"], "Elders gewijzigd");

    EXPECT_EQ(w[3]["marks"], SJson::parse(R"j(["koffie", "Koffie"])j")) << w[3];
    EXPECT_EQ(w[3]["gevonden"], SJson::parse(R"j(["Elders gewijzigd", "Eerste gesprek (gekozen)"])j")) << w[3];
    EXPECT_EQ(w[3]["klanten"].size(), 3u) << w[3];
    for (const auto& k : w[3]["klanten"]) EXPECT_EQ(k, "<img src=x onerror=alert(1)> - Anna de Vries");
    // The current note first; the user's own round right after creating it left no version.
    EXPECT_EQ(w[3]["versies"], SJson::parse(R"j(["Eerste gesprek (gekozen)"])j")) << w[3];
    EXPECT_EQ(w[3]["geen"], "Geen eerdere versies.");

    EXPECT_NE(w[4]["notitie"].get<std::string>().find("30 dagen"), std::string::npos) << w[4];
    EXPECT_NE(w[4]["door"].get<std::string>().find("Verwijderd door "), std::string::npos) << w[4];
    EXPECT_EQ(w[4]["inPb"], SJson::parse(R"j(["Weggegooid"])j"));

    EXPECT_NE(w[6]["vraag"].get<std::string>().find("eerdere versies"), std::string::npos) << w[6];
    EXPECT_EQ(w[6]["leeg"], "De prullenbak is leeg.");
    EXPECT_EQ(w[6]["img"], 0);
    const auto& log = w[6]["log"];
    ASSERT_GE(log.size(), 6u) << log;
    EXPECT_EQ(log[0], SJson::parse(R"j(["definitief verwijderd", "<img src=x onerror=alert(1)> - Anna de Vries"])j")) << log;
    EXPECT_EQ(log[1], SJson::parse(R"j(["naar de prullenbak", "<img src=x onerror=alert(1)> - Anna de Vries"])j")) << log;
}
