// The dialogs of the calendar tab through the real window: the appointment (new, edited, a
// series with moved occurrences, an imported pattern, one occurrence deleted), the settings
// with 40 labels and clearing, the Google link (cancelled and completed sign-in, the test
// playing the browser) and the print (checks, a cancelled save and a real preview PDF).
#include <thread>

#include "../agenda/pdflezen.h"
#include "agendavaste.h"
#include "agenda/herhaling.h"
#include "db/db.h"
#include "platform/lusaanmelding.h"
#include "tools/afwachten.h"

namespace {

// The dialogs' own helpers: an element of a dialog, a field's value set as a user does (an
// input and a change event), and the yes/no box answered.
const std::string DLG = R"(
const d = (id, s) => document.querySelector('#' + id + ' ' + s);
const zet = (el, v) => { el.value = v; el.dispatchEvent(new Event('input', { bubbles: true })); el.dispatchEvent(new Event('change', { bubbles: true })); };
const dicht = async id => { await wacht(() => !document.getElementById(id)); await wachtTotRustig(); };
const vraagTekst = async () => { await wacht(() => document.querySelector('.bevestig .bevestig-tekst')); return document.querySelector('.bevestig .bevestig-tekst').textContent; };
const antwoord = async ja => { document.querySelector('.bevestig ' + (ja ? '.ja' : '.nee')).click(); await wacht(() => !document.querySelector('.bevestig')); };
const open = async () => { await wacht(() => document.querySelector('#agDlg [name="titel"]')); await wachtTotRustig(); };
)";

// The appointments of the screen's tests, with room for more before the step returns.
const std::string AFSPRAKEN_EN = AFSPRAKEN.substr(0, AFSPRAKEN.rfind("return ids;"));

// Adds dialog helpers to the screen's fixture. The page lives on through the steps of one `draai`
// call, so a later step can use a dialog or a `window` value left by an earlier one. Each step
// yields one result, screenshots included, which is why the tests below read their results by the
// step's position.
class AgendaDialogen : public AgendaScherm {
protected:
    // The steps with the dialogs' helpers after the screen's.
    std::vector<SJson> draaiD(std::vector<std::string> stappen) {
        // Each script gets the helpers anew, since a step is a function body of its own and its
        // constants end with it. Steps starting with "@" are commands such as the screenshot and
        // would no longer be recognised with script text in front.
        for (auto& s : stappen)
            if (!s.starts_with("@")) s = DLG + s;
        return draai(stappen);
    }
    // A stand-in save dialog (cancelling the first time, then answering `gekozen`) and a
    // recording opener on PATH.
    void standinsOpPad() {
        // Call this before `draaiD`: the programs have to be on disk and the environment filled in
        // before the window starts.
        const fs::path bin = tmp.pad / "bin";
        fs::create_directories(bin);
        const fs::path keer = tmp.pad / "keer";
        std::ofstream(bin / "zenity") << "#!/bin/sh\necho x >> '" << keer.string() << "'\n[ $(wc -l < '" << keer.string()
                                      << "') -eq 1 ] && exit 1\necho '" << (tmp.pad / "opgeslagen.pdf").string() << "'\n";
        // One line per call with the first argument, so a test can see what was opened without a
        // viewer starting.
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (tmp.pad / "xdg.log").string() << "'\n";
        // A file written by a stream is not executable, and without that permission the search
        // along PATH would pass over it.
        for (const char* n : {"zenity", "xdg-open"}) fs::permissions(bin / n, fs::perms::owner_all);
        extra_.push_back("PATH=" + bin.string() + ":" + std::getenv("PATH"));
        extra_.push_back("DISPLAY=:99");  // a display, so that the save dialog is asked
    }
};

}  // namespace

// Works in three stages: a first run creates the appointments through the program, the database is
// then changed directly for a pattern the form cannot make, and a second run drives the dialogs on
// that data.
TEST_F(AgendaDialogen, AfspraakNieuwBewerkenReeksEnVerwijderen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // `AFSPRAKEN_EN` stops before its `return ids;`, so this script adds its own appointments and
    // must return the ids itself. The checks below need those of `reeks` and `standup`. The 45
    // minutes of Planning are chosen to be missing from the form's fixed list of reminders.
    auto opzet = draai({AFSPRAKEN_EN + R"(
ids.planning = (await a('Planning', '2026-12-10T10:00', '2026-12-10T11:30', { herinnering: 45, label: klant })).id;
ids.vrij = (await a('Vrije dag', '2026-12-11T00:00', '2026-12-11', { heleDag: true })).id;
// The weekly series: its occurrence of 8 December moved, that of 15 December deleted.
await api('afspraak_verplaatsen', { ouder: ids.reeks, index: 1, start: '2026-12-08T10:00', eind: '2026-12-08T10:45' });
await api('afspraak_verwijderen', { ouder: ids.reeks, index: 2 });
ids.standup = (await a('Standup', '2026-12-07T07:00', '2026-12-07T07:15', { herhaling: { soort: 'werkdag' } })).id;
return ids;)"});
    ASSERT_EQ(opzet.size(), 1u);
    {
        // Every second working day: a pattern the form cannot show.
        auto d = vz::Db::openen(db().string(), 0x00000002);
        // The handle and its statement live in this block, so they are gone before the second run
        // opens the window on the same database.
        ASSERT_TRUE(d) << d.error();
        auto s = d->prepare("SELECT RecurrenceInfo FROM calender WHERE ID = ?1");
        ASSERT_TRUE(s);
        s->bind(1, opzet[0]["standup"].get<std::int64_t>());
        // An error and a missing row both end the test here, before a column is read.
        ASSERT_TRUE(s->stap().value_or(false));
        auto blob = s->blob(0);
        // The length is checked before a byte is addressed by its position.
        ASSERT_EQ(blob.size(), vz::HERHALING_BYTES);
        s->opnieuw();
        // One byte is changed in the pattern as the program itself stored it; the rest stays as it
        // was. This turns "every working day" into every second one.
        blob[18] = 2;
        ASSERT_TRUE(d->uitvoeren("UPDATE calender SET RecurrenceInfo = ?1 WHERE ID = ?2", vz::Blob{blob},
                                  opzet[0]["standup"].get<std::int64_t>()));
    }
    // The steps depend on their order. Planning and the weekly series are each split around a
    // screenshot: the first half leaves the dialog open for the picture and keeps its findings on
    // `window`, and the second half goes on in that dialog and returns both parts. So results 4
    // and 7 hold the full findings, while 2 and 5 return just true. The stored reminder is removed
    // before the defaults are read, as a remembered choice would replace them.
    auto w = draaiD({
        TIJDZONE,
        OPEN + R"(
// A new all-day appointment on 16 December, without a remembered reminder.
localStorage.removeItem('agenda.herinner');
Agenda.dialogen.afspraak({ nieuw: true, start: '2026-12-16T00:00', eind: '2026-12-17T00:00', heleDag: true });
await open();
const nieuw = { titel: d('agDlg', '.dlg-titel').textContent, herinner: d('agDlg', '[name="herinnering"]').value,
  van: d('agDlg', '[name="startDag"]').value, tot: d('agDlg', '[name="eindDag"]').value,
  tijdVerborgen: d('agDlg', '[name="startTijd"]').hidden, focus: document.activeElement.name,
  herhaal: [...d('agDlg', '[name="soort"]').options].map(o => o.textContent) };
zet(d('agDlg', '[name="titel"]'), 'Kerstmarkt');
d('agDlg', '.agd-opslaan').click();
await dicht('agDlg');
const args = vragen('afspraak_opslaan').pop()[1];
const id = (await api('agenda', { van: '2026-12-16', tot: '2026-12-16' })).items.find(i => i.titel === 'Kerstmarkt').id;
const bewaard = await api('afspraak', { id });
// Without a remembered reminder a new timed one proposes 15 minutes; 30 chosen is proposed
// the next time.
localStorage.removeItem('agenda.herinner');
Agenda.dialogen.afspraak({ nieuw: true, start: '2026-12-17T09:00', eind: '2026-12-17T10:00', heleDag: false });
await open();
const vijftien = d('agDlg', '[name="herinnering"]').value;
zet(d('agDlg', '[name="titel"]'), 'Bellen');
zet(d('agDlg', '[name="herinnering"]'), '30');
document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true, bubbles: true, cancelable: true }));
await dicht('agDlg');
Agenda.dialogen.afspraak({ nieuw: true, start: '2026-12-18T09:00', eind: '2026-12-18T10:00', heleDag: false });
await open();
const dertig = d('agDlg', '[name="herinnering"]').value;
// An empty subject; a click beside the dialog after typing keeps it and asks, and so does
// Escape, whose "Weggooien" closes it.
d('agDlg', '.agd-opslaan').click();
const leeg = [d('agDlg', '.agd-melding').textContent, document.activeElement.name];
zet(d('agDlg', '[name="titel"]'), 'X');
const leegWeg = d('agDlg', '.agd-melding').hidden;
const dlg = document.getElementById('agDlg');
dlg.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, clientX: 2, clientY: 2 }));
const vraagBuiten = await vraagTekst();
await antwoord(false);
const blijft = !!document.getElementById('agDlg') && d('agDlg', '[name="titel"]').value === 'X';
d('agDlg', '[name="titel"]').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
const vraagEscape = await vraagTekst();
await antwoord(true);
await dicht('agDlg');
// An unchanged dialog closes on a click beside it.
Agenda.dialogen.afspraak({ nieuw: true, start: '2026-12-18T09:00', eind: '2026-12-18T10:00', heleDag: false });
await open();
document.getElementById('agDlg').dispatchEvent(new MouseEvent('mousedown', { bubbles: true, clientX: 2, clientY: 2 }));
await dicht('agDlg');
return { nieuw, args, bewaard: [bewaard.start, bewaard.eind, bewaard.heleDag, bewaard.herinnering], vijftien, dertig,
  opgeslagen: localStorage.getItem('agenda.herinner'), leeg, leegWeg, blijft, vraagBuiten, vraagEscape, focusTerug: document.activeElement.className };)",
        R"(
// Planning: 45 minutes is an extra choice; the start moved by 90 minutes moves the end.
blok('Planning').click();
await open();
const keuzes = [...d('agDlg', '[name="herinnering"]').options].map(o => o.textContent);
const gekozen = d('agDlg', '[name="herinnering"]').value;
const label = d('agDlg', '[name="label"]:checked').parentElement.textContent;
window.planning = { keuzes, gekozen, label, knop: d('agDlg', '.agd-weg').textContent, titel: d('agDlg', '.dlg-titel').textContent };
return true;)",
        "@schermafdruk " + afdruk("agenda-afspraak-nl.png") + " 1440x900",
        R"(
zet(d('agDlg', '[name="startTijd"]'), '11:30');
const verzet = [d('agDlg', '[name="eindDag"]').value, d('agDlg', '[name="eindTijd"]').value];
// An end typed first counts: 11:30 to 14:00 moved to 12:00 ends at 14:30; a day on keeps it.
d('agDlg', '[name="eindTijd"]').value = '14:00';
zet(d('agDlg', '[name="startTijd"]'), '12:00');
zet(d('agDlg', '[name="startDag"]'), '2026-12-11');
verzet.push(d('agDlg', '[name="eindDag"]').value, d('agDlg', '[name="eindTijd"]').value);
d('agDlg', '.agd-annuleer').click();
await dicht('agDlg');
// All day off on a midnight-to-midnight appointment: 09:00 to 10:00 on its day.
await klikOp(() => alle('.ag-bar').find(b => b.textContent === 'Vrije dag'));
await open();
const heel = [d('agDlg', '[name="startDag"]').value, d('agDlg', '[name="eindDag"]').value, d('agDlg', '[name="heleDag"]').checked];
const hd = d('agDlg', '[name="heleDag"]');
hd.checked = false;
hd.dispatchEvent(new Event('change', { bubbles: true }));
const uit = [d('agDlg', '[name="startTijd"]').value, d('agDlg', '[name="eindTijd"]').value, d('agDlg', '[name="eindDag"]').value, d('agDlg', '[name="startTijd"]').hidden];
d('agDlg', '.agd-annuleer').click();
await dicht('agDlg');
return Object.assign(window.planning, { verzet, heel, uit });)",
        R"(
// The moved occurrence of the weekly series, then the whole series.
blok('Weekstart').click();
await open();
const keer = { titel: d('agDlg', '.dlg-titel').textContent, sub: d('agDlg', '.agd-sub').textContent, herhaal: !!d('agDlg', '[name="soort"]'),
  weg: d('agDlg', '.agd-weg').textContent, modus: [...document.querySelectorAll('#agDlg .agd-modus button')].map(b => b.textContent) };
d('agDlg', '[data-modus="reeks"]').click();
await wacht(() => d('agDlg', '[name="soort"]'));
await wachtTotRustig();
const reeks = { titel: d('agDlg', '.dlg-titel').textContent, sub: d('agDlg', '.agd-sub').textContent, soort: d('agDlg', '[name="soort"]').value,
  start: d('agDlg', '[name="startDag"]').value, dagen: [...document.querySelectorAll('#agDlg .agd-dag.actief')].map(b => b.textContent),
  weg: d('agDlg', '.agd-weg').textContent };
window.weekstart = { keer, reeks };
return true;)",
        "@schermafdruk " + afdruk("agenda-reeks-nl.png") + " 1440x900",
        R"(
const { keer, reeks } = window.weekstart;
// The last weekday on stays on.
d('agDlg', '.agd-dag.actief').click();
const laatste = [...document.querySelectorAll('#agDlg .agd-dag.actief')].map(b => b.textContent);
// Another interval asks about the two loose occurrences; no keeps the dialog.
zet(d('agDlg', '[name="elke"]'), '2');
const eenheid = d('agDlg', '.agd-eenheid').textContent;
d('agDlg', '.agd-opslaan').click();
const vraagTxt = await vraagTekst();
await antwoord(false);
const nogOpen = !!document.getElementById('agDlg') && vragen('afspraak_opslaan').length;
// Only the title: no question.
zet(d('agDlg', '[name="elke"]'), '1');
zet(d('agDlg', '[name="titel"]'), 'Weekstart <i>team</i>');
const voor = vragen('afspraak_opslaan').length;
d('agDlg', '.agd-opslaan').click();
await dicht('agDlg');
const gevraagd = !!document.querySelector('.bevestig');
const args = vragen('afspraak_opslaan').pop()[1];
return { keer, reeks, laatste, eenheid, vraag: vraagTxt, nogOpen: nogOpen === voor, args, gevraagd, na: vragen('afspraak_opslaan').length - voor };)",
        R"(
// A pattern the form cannot show; deleting one occurrence.
await geladen(1);
await wacht(() => alle('.ag-blok').some(b => b.textContent.startsWith('Standup')));
const standups = alle('.ag-blok').filter(b => b.querySelector('.ag-tekst').textContent === 'Standup');
standups[0].click();
await open();
d('agDlg', '[data-modus="reeks"]').click();
await wacht(() => d('agDlg', '[name="soort"]'));
await wachtTotRustig();
const zoals = [d('agDlg', '[name="soort"]').value, d('agDlg', '[name="soort"]').options[0].textContent, d('agDlg', '.agd-sub').textContent,
  d('agDlg', '[name="einde"]').closest('.agd-rij').hidden];
d('agDlg', '.agd-opslaan').click();
await dicht('agDlg');
const zoalsArgs = vragen('afspraak_opslaan').pop()[1].herhaling;
await wachtTotRustig();
const tweede = alle('.ag-blok').filter(b => b.querySelector('.ag-tekst').textContent === 'Standup')[1];
const dagVan = tweede.parentElement.dataset.dag;
tweede.click();
await open();
d('agDlg', '.agd-weg').click();
const vraagTxt = await vraagTekst();
const gevaar = document.querySelector('.bevestig .ja').classList.contains('gevaar');
await antwoord(true);
await dicht('agDlg');
return { zoals, zoalsArgs, dagVan, vraag: vraagTxt, gevaar, weg: vragen('afspraak_verwijderen').pop()[1] };)",
    });
    // Nine steps, nine results. A step added or removed above shifts the indexes used below.
    ASSERT_EQ(w.size(), 9u);
    const SJson& a = w[1];
    // Prints the step's whole result with each failure in this scope, which is often enough to see
    // what the page showed.
    SCOPED_TRACE(a.dump(1));
    EXPECT_EQ(a["nieuw"]["titel"], "Nieuwe afspraak");
    // Twelve hours ahead is proposed for an all-day appointment when no reminder is remembered; a
    // timed one gets 15 minutes, checked further on.
    EXPECT_EQ(a["nieuw"]["herinner"], "720");
    EXPECT_EQ(a["nieuw"]["van"], "2026-12-16");
    // The dialog was given midnight of the 17th as its end. For an all-day appointment the form
    // shows the last day itself, so 16 December appears twice.
    EXPECT_EQ(a["nieuw"]["tot"], "2026-12-16");
    EXPECT_EQ(a["nieuw"]["tijdVerborgen"], true);
    EXPECT_EQ(a["nieuw"]["focus"], "titel");
    // The full list for a new appointment. The extra choice for an imported pattern is absent here
    // and is checked with Standup.
    EXPECT_EQ(a["nieuw"]["herhaal"], (SJson{"Niet herhalen", "Dagelijks", "Elke werkdag", "Wekelijks", "Maandelijks", "Jaarlijks"}));
    // The request carries the last day, as the form shows it, while the stored appointment ends at
    // midnight of the next day. The two forms meet here: "2026-12-16" goes out and
    // "2026-12-17T00:00" comes back.
    EXPECT_EQ(a["args"]["eind"], "2026-12-16");
    EXPECT_EQ(a["args"]["start"], "2026-12-16T00:00");
    EXPECT_EQ(a["args"]["herhaling"], (SJson{{"soort", "geen"}}));
    EXPECT_EQ(a["bewaard"], (SJson{"2026-12-16T00:00", "2026-12-17T00:00", true, 720}));
    EXPECT_EQ(a["vijftien"], "15");
    // The 30 was chosen in the appointment before this one and saved with Ctrl+S, so this also
    // shows that the shortcut saves and that the choice is remembered.
    EXPECT_EQ(a["dertig"], "30");
    EXPECT_EQ(a["opgeslagen"], "30");
    // The refused save shows its message and puts the focus in the field that needs attention.
    // Typing a subject then takes the message away.
    EXPECT_EQ(a["leeg"], (SJson{"Geef de afspraak een onderwerp", "titel"}));
    EXPECT_EQ(a["leegWeg"], true);
    EXPECT_EQ(a["blijft"], true);
    // The question quotes the dialog's title, not the subject "X" that had been typed. Answering
    // no must leave that typed subject in place, which `blijft` covers.
    EXPECT_EQ(a["vraagBuiten"], "De wijzigingen in “Nieuwe afspraak” zijn nog niet opgeslagen. Wijzigingen weggooien?");
    EXPECT_EQ(a["vraagEscape"], a["vraagBuiten"]);

    // Result 4 is the object from the step before the screenshot with `verzet`, `heel` and `uit`
    // added to it.
    const SJson& p = w[4];
    SCOPED_TRACE(p.dump(1));
    EXPECT_EQ(p["titel"], "Afspraak");
    EXPECT_EQ(p["gekozen"], "45");
    // A reminder outside the fixed list is added at the end and not sorted in by its length.
    EXPECT_EQ(p["keuzes"].back(), "45 minuten van tevoren");
    EXPECT_EQ(p["keuzes"][0], "Geen herinnering");
    EXPECT_EQ(p["keuzes"][1], "Bij het begin");
    // Fixed positions pin down the order of the list and the wording of the units, including the
    // half day with a decimal comma.
    EXPECT_EQ(p["keuzes"][11], "0,5 dag van tevoren");
    EXPECT_EQ(p["keuzes"][16], "2 weken van tevoren");
    EXPECT_EQ(p["label"], "Klant");
    EXPECT_EQ(p["knop"], "Verwijderen");
    // Planning runs 10:00 to 11:30, so moving its start to 11:30 puts the end at 13:00. The end is
    // then set to 14:00 without an event, and a start at 12:00, half an hour later, has to read
    // that value and make it 14:30. A change of day takes the end day along and leaves its time.
    EXPECT_EQ(p["verzet"], (SJson{"2026-12-10", "13:00", "2026-12-11", "14:30"}));
    EXPECT_EQ(p["heel"], (SJson{"2026-12-11", "2026-12-11", true}));
    // Midnight to midnight would be useless as times, so switching all day off fills in a working
    // hour on the same day. The last value says that the time field is visible again.
    EXPECT_EQ(p["uit"], (SJson{"09:00", "10:00", "2026-12-11", false}));

    // Result 7 combines what the step before the screenshot saw, one occurrence and then the
    // series, with what happened after changing the series.
    const SJson& r = w[7];
    SCOPED_TRACE(r.dump(1));
    EXPECT_EQ(r["keer"]["titel"], "Afspraak uit een reeks");
    // Clicking an occurrence opens that occurrence alone; the series is a second mode of the same
    // dialog. The date is that of the occurrence, and the repeat fields are missing because a
    // single occurrence has no pattern of its own.
    EXPECT_EQ(r["keer"]["sub"], "Deze keer: di 08-12-2026");
    EXPECT_EQ(r["keer"]["herhaal"], false);
    EXPECT_EQ(r["keer"]["weg"], "Deze keer verwijderen");
    EXPECT_EQ(r["keer"]["modus"], (SJson{"Alleen deze keer", "De hele reeks"}));
    EXPECT_EQ(r["reeks"]["titel"], "Reeks wijzigen");
    EXPECT_EQ(r["reeks"]["soort"], "week");
    // In the series mode the start is that of the first occurrence, not of the 8 December that was
    // clicked.
    EXPECT_EQ(r["reeks"]["start"], "2026-12-01");
    EXPECT_EQ(r["reeks"]["dagen"], (SJson{"di"}));
    EXPECT_EQ(r["reeks"]["weg"], "Reeks verwijderen");
    // The wording of the pattern's description is left free here; it just has to be there.
    EXPECT_FALSE(r["reeks"]["sub"].get<std::string>().empty());
    // A weekly pattern without a weekday would have no occurrences, so clicking the one active day
    // leaves it on.
    EXPECT_EQ(r["laatste"], (SJson{"di"}));
    EXPECT_EQ(r["eenheid"], "weken");
    // The two are those made in the setup: number 1 was moved and number 2 deleted. Loose
    // occurrences hang on the number in the series, which loses its meaning when the interval
    // changes.
    EXPECT_EQ(r["vraag"], "Je wijzigt de herhaling of het begin van de reeks. De 2 keren die los zijn verplaatst of weggehaald, vervallen dan.");
    // `nogOpen` holds false when the dialog had closed, and that never equals a count. True
    // therefore means that the dialog survived the "no" and that no save was sent while the fields
    // were being put back.
    EXPECT_EQ(r["nogOpen"], true);
    EXPECT_EQ(r["gevraagd"], false);
    // A changed title leaves the numbering alone, so one save goes out without a question. The
    // interval had been put back to 1 first, or the question would have come again.
    EXPECT_EQ(r["na"], 1);
    EXPECT_EQ(r["args"]["id"], opzet[0]["reeks"]);
    // The markup is sent as typed; it is text to the form and nothing is stripped or escaped on
    // the way out.
    EXPECT_EQ(r["args"]["titel"], "Weekstart <i>team</i>");
    EXPECT_EQ(r["args"]["herhaling"]["soort"], "week");
    // Tuesday goes out as 2. With braces this is a list of one number, as the page sends it, and
    // not a bare number.
    EXPECT_EQ(r["args"]["herhaling"]["weekdagen"], (SJson{2}));
    // A request for the series carries its own `id` and no `ouder`; with `ouder` it would be about
    // one occurrence.
    EXPECT_FALSE(r["args"].contains("ouder"));

    // The last step works on the row whose pattern was changed in the database, and after that
    // deletes one of its occurrences.
    const SJson& z = w[8];
    SCOPED_TRACE(z.dump(1));
    EXPECT_EQ(z["zoals"][0], "zoals");
    // The form offers the pattern as an extra choice, described in words with this ending. The row
    // for the end of the series is hidden with it, since that too is part of the pattern taken
    // over.
    EXPECT_TRUE(z["zoals"][1].get<std::string>().ends_with(" (overgenomen)")) << z["zoals"][1];
    EXPECT_EQ(z["zoals"][3], true);
    // Saving without a change sends this marker and no interval or days, so the form does not pass
    // off its own approximation as the pattern.
    EXPECT_EQ(z["zoalsArgs"], (SJson{{"soort", "zoals"}}));
    EXPECT_EQ(z["gevaar"], true);
    // A single occurrence is addressed by its series and its number. An `id` in this request would
    // name a stored appointment instead, so its absence is checked as well.
    EXPECT_EQ(z["weg"]["ouder"], opzet[0]["standup"]);
    EXPECT_TRUE(z["weg"].contains("index"));
    EXPECT_FALSE(z["weg"].contains("id"));
    // The question names the day of the occurrence clicked.
    const std::string dag = z["dagVan"];
    static const char* namen[] = {"ma", "di", "wo", "do", "vr", "za", "zo"};
    // The day of the month from a date such as "2026-12-09". The month and year are fixed in the
    // expected text, so the occurrence clicked must lie in December 2026.
    const int nr = std::stoi(dag.substr(8, 2));
    // 7 December 2026 is a Monday and the series starts on it, so the number is at least 7 and the
    // remainder counts from Monday: the 9th gives 2, "wo". The weekday is worked out here on its
    // own, which makes it a check on the page's date text.
    EXPECT_EQ(z["vraag"], std::string("Alleen de keer van ") + namen[(nr - 7) % 7] + " " + dag.substr(8, 2) + "-12-2026 verwijderen? De rest van de reeks blijft staan.");
}

// Fills the labels up to their maximum, takes the settings dialog through its limits, and ends by
// clearing the calendar. Clearing has to come last, because the label question needs appointments
// to count.
TEST_F(AgendaDialogen, InstellingenLabelsEnWissen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The order inside the last step matters. With 40 labels the fields for a new one are
    // disabled, so L39 is deleted before the duplicate name is tried. The birthdays are unticked
    // before the dialog opens, so that their coming on can be put down to the setting. The new
    // labels start counting from the number that exists, which makes the last one L39 whatever the
    // setup had.
    auto w = draaiD({
        TIJDZONE,
        AFSPRAKEN_EN + R"(
// The Klant label on a third appointment; labels up to 40, one a markup name.
await api('afspraak_opslaan', { id: ids.overleg, titel: 'Overleg', start: '2026-12-07T09:00', eind: '2026-12-07T10:00', locatie: 'Kantoor', label: klant });
await api('agenda_label_opslaan', { naam: '<b>Vet</b>', kleur: '#112233' });
let st = await api('agenda_instellingen', {});
for (let i = st.labels.length; i < 40; ++i) st = await api('agenda_label_opslaan', { naam: 'L' + i, kleur: '#445566' });
// A customer whose birthday falls on Friday of the week shown.
await api('klant_save', { klant: { VolledigeNaam: 'Jet Jarig', GeboorteDatum: '1990-12-11' } });
return [st.labels.length, st.afspraken];)",
        OPEN + R"(
Agenda.vinkZetten('verjaardagen', false);
klik('#agenda .ag-instellingen');
await wacht(() => d('agInstDlg', '.agd-klaar'));
await wachtTotRustig();
return { titel: d('agInstDlg', '.dlg-titel').textContent, focus: document.activeElement.textContent, rijen: document.querySelectorAll('#agInstDlg .agd-labelrij[data-id]').length,
  naamUit: d('agInstDlg', '[name="nieuwNaam"]').disabled, knopUit: d('agInstDlg', '.agd-toevoegen').disabled,
  vet: [...document.querySelectorAll('#agInstDlg [name="naam"]')].some(i => i.value === '<b>Vet</b>'), markup: document.querySelectorAll('#agInstDlg b').length,
  eerste: [d('agInstDlg', '.agd-labelrij[data-id] .agd-op').disabled, [...document.querySelectorAll('#agInstDlg .agd-labelrij[data-id] .agd-neer')].pop().disabled],
  aantal: d('agInstDlg', '.agd-aantal').textContent, schaal: d('agInstDlg', '[name="schaal"]').value };)",
        "@schermafdruk " + afdruk("agenda-instellingen-nl.png") + " 1440x900",
        R"(
// A label without appointments goes without a question.
const rijen = () => [...document.querySelectorAll('#agInstDlg .agd-labelrij[data-id]')];
const leeg = rijen().find(r => r.querySelector('[name="naam"]').value === 'L39');
leeg.querySelector('.agd-weg').click();
await wacht(() => rijen().length === 39);
await wachtTotRustig();
const zonderVraag = !document.querySelector('.bevestig');
// A duplicate new name keeps the typed name and colour and shows the server's message.
zet(d('agInstDlg', '[name="nieuwNaam"]'), 'Klant');
zet(d('agInstDlg', '[name="nieuwKleur"]'), '#123456');
d('agInstDlg', '.agd-toevoegen').click();
await wacht(() => d('agInstDlg', '.agd-labelfout'));
await wachtTotRustig();
const dubbel = [d('agInstDlg', '.agd-labelfout').textContent, d('agInstDlg', '[name="nieuwNaam"]').value, d('agInstDlg', '[name="nieuwKleur"]').value];
// An unchanged name sends nothing.
const voor = vragen('agenda_label_opslaan').length;
const klantRij = rijen().find(r => r.querySelector('[name="naam"]').value === 'Klant');
klantRij.querySelector('[name="naam"]').dispatchEvent(new Event('change', { bubbles: true }));
await wachtTotRustig();
const onveranderd = vragen('agenda_label_opslaan').length - voor;
// Klant has three appointments: a question first; no keeps it.
klantRij.querySelector('.agd-weg').click();
const vraagTxt = await vraagTekst();
await antwoord(false);
await wachtTotRustig();
// Moving the first label down sends all ids.
rijen()[0].querySelector('.agd-neer').click();
await wachtTotRustig();
const volgorde = vragen('agenda_labels_volgorde').pop()[1].ids.length;
// Birthdays on: the screen's tick for them comes on at once, and with it the customer's
// birthday on its day.
const jarig = () => alle('[data-sleutel]').find(e => e.textContent.includes('Jet Jarig (36)'));
const jarigVoor = !!jarig();
const vj = d('agInstDlg', '[name="verjaardagen"]');
vj.checked = true;
vj.dispatchEvent(new Event('change', { bubbles: true }));
await wacht(() => vragen('agenda_instellingen_opslaan').length);
await wacht(() => jarig());
await wachtTotRustig();
const verjaardagen = [Agenda.staat().toon.verjaardagen, !!ag('.ag-vink[data-agenda="verjaardagen"] input:checked'), vragen('agenda_instellingen_opslaan').pop()[1]];
const jarigDag = jarig().closest('[data-dag]') ? jarig().closest('[data-dag]').dataset.dag : null;
// Clearing all appointments.
const aantal = d('agInstDlg', '.agd-aantal').textContent;
d('agInstDlg', '.agd-wissen').click();
const wisVraag = await vraagTekst();
await antwoord(true);
await wacht(() => d('agInstDlg', '.agd-wissen').disabled);
await wachtTotRustig();
return { zonderVraag, dubbel, onveranderd, vraag: vraagTxt, volgorde, verjaardagen, jarigVoor, jarigDag, aantal, wisVraag, toast: toasts.pop(),
  na: d('agInstDlg', '.agd-aantal').textContent, blokken: alle('.ag-blok.ag-eigen').length };)",
    });
    ASSERT_EQ(w.size(), 5u);
    // 12 is the number the later texts must repeat, in the dialog, in the question and in the
    // message after clearing.
    EXPECT_EQ(w[1], (SJson{40, 12}));
    const SJson& a = w[2];
    SCOPED_TRACE(a.dump(1));
    EXPECT_EQ(a["titel"], "Agenda-instellingen");
    EXPECT_EQ(a["focus"], "Klaar");
    EXPECT_EQ(a["rijen"], 40);
    // At 40 labels the maximum is reached, and both the name field and the button to add one are
    // off.
    EXPECT_EQ(a["naamUit"], true);
    EXPECT_EQ(a["knopUit"], true);
    EXPECT_EQ(a["vet"], true);
    // The name with markup appears as the value of an input, and no element was made from it.
    EXPECT_EQ(a["markup"], 0);
    // The first row cannot go up and the last cannot go down.
    EXPECT_EQ(a["eerste"], (SJson{true, true}));
    EXPECT_EQ(a["aantal"], "Er staan 12 afspraken in de agenda (herhalingen tellen één keer). Vervaldata en verjaardagen rekent ZEV zelf uit; die blijven.");
    EXPECT_EQ(a["schaal"], "30");
    const SJson& b = w[4];
    SCOPED_TRACE(b.dump(1));
    EXPECT_EQ(b["zonderVraag"], true);
    // The server refuses the name, and its message appears beside the fields. What was typed has
    // to survive the redraw, or the user would have to enter the colour and name again.
    EXPECT_EQ(b["dubbel"], (SJson{"Er is al een label \"Klant\"", "Klant", "#123456"}));
    // A change event alone is no reason to save; the name is compared with the known one first.
    EXPECT_EQ(b["onveranderd"], 0);
    EXPECT_EQ(b["vraag"], "Label \"Klant\" verwijderen? 3 afspraken hebben dit label; die krijgen dan geen label meer.");
    // 40 labels less L39. The refused duplicate added none and the "no" for Klant removed none, so
    // the count confirms those two as well. The full order is sent, not just the two rows that
    // changed places.
    EXPECT_EQ(b["volgorde"], 39);
    // The screen's state, its tick and the request agree, and the request holds the one setting
    // that was changed.
    EXPECT_EQ(b["verjaardagen"], (SJson{true, true, {{"verjaardagen", true}}}));
    EXPECT_EQ(b["jarigVoor"], false) << "birthdays were off";
    // The date of birth is 11 December 1990, so the birthday falls on the Friday of the week shown
    // with age 36. The day is read from the column in which the entry stands.
    EXPECT_EQ(b["jarigDag"], "2026-12-11");
    EXPECT_EQ(b["wisVraag"], "Alle 12 afspraken uit de agenda wissen, met hun herinneringen? Dit kan niet ongedaan worden gemaakt.");
    EXPECT_EQ(b["toast"], "12 afspraken gewist");
    // After clearing, the sentence changes to one for an empty calendar instead of counting to 0.
    EXPECT_EQ(b["na"], "Er staan geen afspraken in de agenda. Vervaldata en verjaardagen rekent ZEV zelf uit; die blijven.");
    // Counts the user's own blocks; other kinds of entries are calculated and may remain on the
    // screen.
    EXPECT_EQ(b["blokken"], 0);
}

// Two runs of the window: the first starts linked, unlinks and cancels a sign-in, and the second
// completes one. The stored data carries over, so the second run finds the calendar unlinked.
TEST_F(AgendaDialogen, GoogleKoppelenAnnulerenEnKiezen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The sign-in address lands in this file instead of in a real browser, which lets the thread
    // below play the browser's part. Both settings have to be in place before the first run.
    const fs::path adres = tmp.pad / "aanmeldadres.txt";
    extra_.push_back("VELDORIX_GOOGLE_URL_NAAR=" + adres.string());
    extra_.push_back("VELDORIX_GOOGLE_AUTH=" + nep.adres() + "/o/oauth2/v2/auth");
    // A stored choice is set before the dialog opens, so that the ticks can be told apart from the
    // default of showing every calendar. In the last step the sign-in is left to become busy
    // before Escape; cancelled sooner, there would be nothing running to cancel. The step then
    // waits until the program itself reports that it has stopped, so the second run starts without
    // a sign-in still going.
    auto w = draaiD({
        TIJDZONE,
        AFSPRAKEN,
        OPEN + R"(
localStorage.setItem('agenda.google', JSON.stringify(['werk@x']));
Agenda.googleKeuzeZetten(['werk@x']);
klik('#agenda .ag-google');
await wacht(() => d('agGoogleDlg', '.agd-glijst'));
await wachtTotRustig();
return { tekst: d('agGoogleDlg', '.agd-google p').textContent, alles: d('agGoogleDlg', '.dlg-lijf').textContent, kop: d('agGoogleDlg', '.dlg-titel').textContent,
  lijst: [...document.querySelectorAll('#agGoogleDlg .agd-glijst label')].map(l => [l.textContent, l.querySelector('input').checked, l.querySelector('.agd-kleur').style.background]),
  focus: document.activeElement.textContent };)",
        "@schermafdruk " + afdruk("agenda-google-nl.png") + " 1440x900",
        R"(
// Unlinking asks first.
d('agGoogleDlg', '.agd-ontkoppel').click();
const vraagTxt = await vraagTekst();
await antwoord(true);
await wacht(() => d('agGoogleDlg', '.agd-koppel'));
await wachtTotRustig();
const los = [d('agGoogleDlg', '.agd-google p').textContent, localStorage.getItem('agenda.google'), Agenda.staat().google.gekoppeld];
// A sign-in closed with Escape is cancelled and shows nothing.
d('agGoogleDlg', '.agd-koppel').click();
await wacht(() => d('agGoogleDlg', '.spin'));
// As a user does, who sees the browser open: the sign-in runs before it is cancelled.
await wacht(async () => (await invoke('google', { actie: 'status', args: {}, taal: TAAL })).bezig);
const bezig = d('agGoogleDlg', '.agd-google p').textContent;
document.getElementById('agGoogleDlg').dispatchEvent(new MouseEvent('mousedown', { bubbles: true, clientX: 2, clientY: 2 }));
const blijft = !!document.getElementById('agGoogleDlg');
d('agGoogleDlg', '.agd-annuleer').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
await dicht('agGoogleDlg');
await wacht(async () => !(await invoke('google', { actie: 'status', args: {}, taal: TAAL })).bezig);
await wachtTotRustig();
return { vraag: vraagTxt, los, bezig, blijft, melding: document.body.textContent.includes('Koppelen geannuleerd.'), toasts };)",
    });
    ASSERT_EQ(w.size(), 5u);
    // The second sign-in, completed by the test as the browser: it waits for the sign-in
    // address and returns to its redirect address with a code.
    fs::remove(adres);
    // The thread starts before `draaiD`, which does not return until its steps are done, while one
    // of those steps waits for this sign-in. The old file was removed first: an address left by
    // the cancelled sign-in would carry another state. The thread uses local variables by
    // reference and has to be joined before they go.
    std::thread browser([&] {
        std::string s;
        vz::test::afwachten([&] {
            // Opened afresh on each try, as the file need not exist yet. Clearing the string keeps
            // text from an earlier try out of the next one.
            std::ifstream in(adres);
            s.clear();
            // The state is what the answer needs, so a line without it, such as one still being
            // written, counts as not there yet.
            return in && std::getline(in, s) && s.find("state=") != std::string::npos;
        }, std::chrono::seconds(60));
        // With no address within the minute the thread simply ends. The page's own wait then fails
        // the step, and the join below does not hang.
        if (s.empty()) return;
        nep.aanmeldadres_zetten(s);
        auto q = vz::query_lezen(s);
        // The redirect address is where the program itself listens during the sign-in; a request
        // to it is what a browser does after the user has agreed.
        httplib::Client c(q["redirect_uri"]);
        c.set_connection_timeout(2);
        // The state goes back exactly as received. In OAuth it ties the answer to the request that
        // was started, and an answer with another one is to be refused.
        c.Get(("/?code=c1&state=" + q["state"]).c_str());
    });
    // The appointments are not created again, as they are still in the database. The choice is
    // narrowed to one calendar beforehand to show that linking widens it again. The wait for the
    // list is a full minute because it spans the whole sign-in.
    auto w2 = draaiD({
        TIJDZONE, R"(
klokOp('2026-12-09T10:17:00');
toonTab('agenda');
// The tab may have been shown at the start, before the clock was pinned.
klik('#agenda .ag-vandaag');
await wacht(() => ag('.ag-titel').textContent.includes('week 50') && alle('.ag-blok').length > 0);
await wachtTotRustig();
// Every calendar Google shows is shown after linking, whatever was chosen before.
localStorage.setItem('agenda.google', JSON.stringify(['zoo@x']));
Agenda.googleKeuzeZetten(['zoo@x']);
klik('#agenda .ag-google');
await wacht(() => d('agGoogleDlg', '.agd-koppel'));
d('agGoogleDlg', '.agd-koppel').click();
await wacht(() => d('agGoogleDlg', '.agd-glijst'), 60000);
await wachtTotRustig();
return { lijst: [...document.querySelectorAll('#agGoogleDlg .agd-glijst label')].map(l => [l.dataset.id, l.querySelector('input').checked]),
  keuze: Agenda.staat().googleKeuze, bewaard: localStorage.getItem('agenda.google'), gekoppeld: Agenda.staat().google.gekoppeld,
  vink: !!ag('.ag-vink[data-agenda="google"] input:checked'), fout: !!d('agGoogleDlg', '.agd-fout'),
  google: alle('.ag-blok.ag-c-google').length };)",
    });
    // Joined before the first assertion: a failing ASSERT returns from the test, and destroying a
    // thread that has not been joined ends the whole test program.
    browser.join();
    ASSERT_EQ(w2.size(), 2u);
    const SJson& a = w[2];
    SCOPED_TRACE(a.dump(1));
    EXPECT_EQ(a["kop"], "Google Agenda Alleen lezen");
    EXPECT_EQ(a["tekst"], "Gekoppeld met zoo@x. Welke agenda's wil je zien?");
    // The text of the whole body runs together without spaces between elements, so this fixes the
    // order of the list and the buttons, and shows that there is no further text such as an error.
    EXPECT_EQ(a["alles"], "Gekoppeld met zoo@x. Welke agenda's wil je zien?zoo hoofdagendaWerkOntkoppelenKlaar");
    // A stored choice holds until the next link: only Werk is ticked.
    EXPECT_EQ(a["lijst"][0][1], false);
    EXPECT_EQ(a["lijst"][1][1], true);
    // A calendar without a colour of its own gets Google's blue.
    EXPECT_EQ(a["lijst"][1][2], "rgb(26, 115, 232)");
    ASSERT_EQ(a["lijst"].size(), 2u);
    EXPECT_EQ(a["focus"], "Klaar");
    const SJson& b = w[4];
    SCOPED_TRACE(b.dump(1));
    EXPECT_EQ(b["vraag"], "Google Agenda ontkoppelen? De afspraken uit Google verdwijnen dan uit ZEV. In Google zelf verandert niets.");
    // Unlinking removes the stored choice altogether; a missing key reads as null. A choice that
    // stayed behind would apply to whichever account is linked next.
    EXPECT_EQ(b["los"][1], nullptr);
    EXPECT_EQ(b["los"][2], false);
    // During a sign-in a click beside the dialog does not close it, since the user is expected to
    // go to the browser and come back. Escape does close it and cancels.
    EXPECT_EQ(b["blijft"], true);
    // The user cancelled on purpose, so no message about it appears anywhere on the page.
    EXPECT_EQ(b["melding"], false);
    EXPECT_TRUE(b["bezig"].get<std::string>().starts_with(" Je browser is geopend.")) << b["bezig"];
    const SJson& c = w2[1];
    SCOPED_TRACE(c.dump(1));
    // Null means no choice was made, and then each calendar is shown. The earlier choice of one
    // calendar is gone from the state and from storage, and both rows below are ticked.
    EXPECT_EQ(c["keuze"], nullptr);
    EXPECT_EQ(c["bewaard"], nullptr);
    EXPECT_EQ(c["gekoppeld"], true);
    EXPECT_EQ(c["vink"], true);
    EXPECT_EQ(c["fout"], false);
    EXPECT_EQ(c["lijst"], SJson::parse(R"([["zoo@x",true],["werk@x",true]])"));
    EXPECT_GT(c["google"], 0);
}

// Goes through the print dialog's checks one by one, each by changing as little as possible from
// the previous state, and then makes a PDF twice: once with a cancelled save and once as a
// preview.
TEST_F(AgendaDialogen, AfdrukkenControlesEnPdf) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    // Comes before `draaiD`, because the window takes its environment when it starts.
    standinsOpPad();
    // Stored options with faulty values are planted first, to see what the dialog makes of them:
    // equal hours and a word where a yes or no belongs. In the long step the dialog stays open
    // throughout, so each check inherits the dates and ticks of the one before. The hours are put
    // right at the end because they are remembered even though the month style does not use them.
    auto w = draaiD({
        TIJDZONE,
        AFSPRAKEN,
        OPEN + R"(
localStorage.removeItem('agenda.afdruk');
localStorage.setItem('agenda.afdrukopties', JSON.stringify({ uurVan: 8, uurTot: 8, weekend: false, ruimer: 'ja' }));
klik('#agenda .ag-maand');
await wacht(() => ag('.ag-maandview'));
await wachtTotRustig();
klik('#agenda .ag-afdruk');
await wacht(() => d('agAfdrukDlg', '.agd-voorbeeld'));
const maand = { van: d('agAfdrukDlg', '[name="van"]').value, tot: d('agAfdrukDlg', '[name="tot"]').value, stijl: d('agAfdrukDlg', '[name="stijl"]:checked').value,
  focus: document.activeElement.textContent, kies: [...document.querySelectorAll('#agAfdrukDlg .agd-kies label')].map(l => l.textContent),
  weekend: d('agAfdrukDlg', '[data-optie="weekend"]').checked };
d('agAfdrukDlg', '[name="stijl"][value="dag"]').click();
const uren = [d('agAfdrukDlg', '[name="uurVan"]').value, d('agAfdrukDlg', '[name="uurTot"]').value, d('agAfdrukDlg', '[data-optie="ruimer"]').checked,
  d('agAfdrukDlg', '.agd-uitleg').textContent, d('agAfdrukDlg', '[name="richting"]:checked').value];
return { maand, uren };)",
        "@schermafdruk " + afdruk("agenda-afdruk-nl.png") + " 1440x900",
        R"(
const fout = () => (d('agAfdrukDlg', '.agd-fout') || { textContent: '' }).textContent;
zet(d('agAfdrukDlg', '[name="van"]'), '2027-01-01');
zet(d('agAfdrukDlg', '[name="tot"]'), '2027-03-04');
d('agAfdrukDlg', '.agd-voorbeeld').click();
const perDag = fout();
d('agAfdrukDlg', '[name="stijl"][value="maand"]').click();
const gewist = fout();
zet(d('agAfdrukDlg', '[name="van"]'), '2026-01-01');
zet(d('agAfdrukDlg', '[name="tot"]'), '2027-06-30');
d('agAfdrukDlg', '.agd-voorbeeld').click();
const jaar = fout();
zet(d('agAfdrukDlg', '[name="tot"]'), '2025-12-01');
d('agAfdrukDlg', '.agd-voorbeeld').click();
const voor = fout();
// Only Google ticked, and the link gone meanwhile.
zet(d('agAfdrukDlg', '[name="van"]'), '2026-12-01');
zet(d('agAfdrukDlg', '[name="tot"]'), '2026-12-31');
for (const v of document.querySelectorAll('#agAfdrukDlg .agd-kies input')) v.checked = v.dataset.agenda === 'google';
await invoke('google', { actie: 'ontkoppel', args: {}, taal: TAAL });
await Agenda.statusVragen();
d('agAfdrukDlg', '.agd-voorbeeld').click();
const geen = fout();
// Hours "to" before "from" in the week style.
for (const v of document.querySelectorAll('#agAfdrukDlg .agd-kies input')) v.checked = v.dataset.agenda === 'afspraken';
d('agAfdrukDlg', '[name="stijl"][value="week"]').click();
zet(d('agAfdrukDlg', '[name="uurVan"]'), '10');
zet(d('agAfdrukDlg', '[name="uurTot"]'), '9');
d('agAfdrukDlg', '.agd-voorbeeld').click();
const uren = fout();
zet(d('agAfdrukDlg', '[name="uurTot"]'), '18');
// A cancelled save keeps the dialog with its choices; the choices are remembered anyway.
d('agAfdrukDlg', '[name="stijl"][value="maand"]').click();
d('agAfdrukDlg', '.agd-opslaan').click();
await wacht(() => d('agAfdrukDlg', '.spin'));
const bezig = [d('agAfdrukDlg', '.agd-voorbeeld').disabled, d('agAfdrukDlg', '[name="van"]').disabled, d('agAfdrukDlg', '.agd-bezig').textContent];
await wacht(() => !d('agAfdrukDlg', '.spin'), 60000);
await wachtTotRustig();
const na = { open: !!document.getElementById('agAfdrukDlg'), stijl: d('agAfdrukDlg', '[name="stijl"]:checked').value, van: d('agAfdrukDlg', '[name="van"]').value,
  fout: fout(), afdruk: localStorage.getItem('agenda.afdruk'), opties: JSON.parse(localStorage.getItem('agenda.afdrukopties')) };
// The preview: the PDF opens and the dialog closes.
d('agAfdrukDlg', '.agd-voorbeeld').click();
await dicht('agAfdrukDlg');
return { dag: perDag, gewist, jaar, voor, geen, uren, bezig, na };)",
    });
    ASSERT_EQ(w.size(), 5u);
    const SJson& a = w[2];
    SCOPED_TRACE(a.dump(1));
    // The dialog takes its period and style from the view it was opened from, here the month of
    // December.
    EXPECT_EQ(a["maand"]["van"], "2026-12-01");
    EXPECT_EQ(a["maand"]["tot"], "2026-12-31");
    EXPECT_EQ(a["maand"]["stijl"], "maand");
    EXPECT_EQ(a["maand"]["focus"], "Afdrukvoorbeeld");
    EXPECT_EQ(a["maand"]["kies"], (SJson{"Afspraken", "Vervaldata", "Google"}));
    // The valid part of the stored options is respected even though the hours beside it are not
    // usable.
    EXPECT_EQ(a["maand"]["weekend"], false);
    // Equal hours would leave an empty day, so both fall back to 7 and 19. The fields hold text,
    // hence the quotes; what is stored later holds numbers.
    EXPECT_EQ(a["uren"], (SJson{"7", "19", true, "Elke dag een pagina met de uren, staand. Overlappende afspraken naast elkaar, met de notitie als er plaats is.", "staand"}));
    const SJson& b = w[4];
    SCOPED_TRACE(b.dump(1));
    // 1 January to 4 March 2027 is 31 + 28 + 4 = 63 days, one more than allowed.
    EXPECT_EQ(b["dag"], "Per dag kan hooguit 62 dagen (een pagina per dag); kies een kortere periode.");
    // Choosing another style clears the message, as the limit in it belongs to the style per day.
    EXPECT_EQ(b["gewist"], "");
    EXPECT_EQ(b["jaar"], "Kies een periode van hooguit een jaar.");
    // The end was set before the unchanged start of 1 January 2026.
    EXPECT_EQ(b["voor"], "\"Tot en met\" ligt voor \"Van\".");
    // Google is still ticked but no longer linked, so it does not count as a calendar to print.
    EXPECT_EQ(b["geen"], "Kies minstens één agenda.");
    EXPECT_EQ(b["uren"], "De uren: \"tot\" moet na \"van\" liggen.");
    // While the PDF is being made the buttons and fields are off, so a second one cannot be
    // started and the choices cannot change halfway.
    EXPECT_EQ(b["bezig"], (SJson{true, true, " PDF maken…"}));
    // A cancelled save is not an error: the dialog is there again with the same style and dates,
    // and without a message.
    EXPECT_EQ(b["na"]["open"], true);
    EXPECT_EQ(b["na"]["stijl"], "maand");
    EXPECT_EQ(b["na"]["van"], "2026-12-01");
    EXPECT_EQ(b["na"]["fout"], "");
    // The choices are remembered when the PDF is asked for, not when it is saved, so the cancelled
    // save did not lose them.
    EXPECT_EQ(b["na"]["afdruk"], "maand");
    EXPECT_EQ(b["na"]["opties"]["uurVan"], 10);
    EXPECT_EQ(b["na"]["opties"]["uurTot"], 18);
    // The preview went to the opener, not through the save dialog a second time; it is A4.
    std::string geopend;
    // The opener runs as a program of its own, so its log may appear after the dialog has closed.
    // The file is read again on each try until there is something in it.
    vz::test::afwachten([&] { geopend = vz::toets::bestand_lezen(tmp.pad / "xdg.log"); return !geopend.empty(); });
    ASSERT_FALSE(geopend.empty());
    // The log has a line for each file opened; the first is the path of the preview.
    const std::string pdf = geopend.substr(0, geopend.find('\n'));
    EXPECT_TRUE(pdf.ends_with(".pdf")) << pdf;
    // One line means one call of the save dialog, the cancelled one. The preview did not ask for a
    // place to save.
    EXPECT_EQ(vz::toets::bestand_lezen(tmp.pad / "keer"), "x\n");
    // The month style was chosen last, and it prints in landscape.
    EXPECT_EQ(vz::test::paginamaat(pdf), "landscape A4");
}

// Opens the dialogs for an appointment, the settings and printing in English, mainly for their
// texts and pictures; how they work is tested above in Dutch.
TEST_F(AgendaDialogen, EngelseTeksten) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The language is stored in a run of its own, so that the next run starts the page with it and
    // no text is left over from a switch halfway.
    ASSERT_EQ(draai({"localStorage.setItem('taal', 'en');\n" + AFSPRAKEN}).size(), 1u);
    // The dialogs are opened one after another, each closed at the start of the step after its
    // screenshot. The last step puts the stored language back to Dutch.
    auto w = draaiD({
        TIJDZONE, OPEN + R"(
blok('Klantbezoek').click();
await open();
return { titel: d('agDlg', '.dlg-titel').textContent, labels: [...document.querySelectorAll('#agDlg .agd-label')].map(l => l.textContent),
  herinner: d('agDlg', '[name="herinnering"]').selectedOptions[0].textContent, opslaan: d('agDlg', '.agd-opslaan').textContent };)",
        "@schermafdruk " + afdruk("agenda-afspraak-en.png") + " 1440x900",
        R"(
d('agDlg', '.agd-annuleer').click();
await dicht('agDlg');
klik('#agenda .ag-instellingen');
await wacht(() => d('agInstDlg', '.agd-klaar'));
await wachtTotRustig();
return { titel: d('agInstDlg', '.dlg-titel').textContent, aantal: d('agInstDlg', '.agd-aantal').textContent };)",
        "@schermafdruk " + afdruk("agenda-instellingen-en.png") + " 1440x900",
        R"(
d('agInstDlg', '.agd-klaar').click();
await dicht('agInstDlg');
klik('#agenda .ag-afdruk');
await wacht(() => d('agAfdrukDlg', '.agd-voorbeeld'));
return { titel: d('agAfdrukDlg', '.dlg-titel').textContent, knoppen: [...document.querySelectorAll('#agAfdrukDlg .agd-voet button')].map(b => b.textContent) };)",
        "@schermafdruk " + afdruk("agenda-afdruk-en.png") + " 1440x900",
        R"(localStorage.setItem('taal', 'nl'); return true;)",
    });
    // Screenshots count as results too, so the texts are in 1, 3 and 5.
    ASSERT_EQ(w.size(), 8u);
    SCOPED_TRACE(w[1].dump(1));
    EXPECT_EQ(w[1]["titel"], "Appointment");
    EXPECT_EQ(w[1]["herinner"], "15 minutes before");
    // The shortcut is part of the button's text, just as the star for a required field is part of
    // the label below.
    EXPECT_EQ(w[1]["opslaan"], "Save Ctrl+S");
    EXPECT_EQ(w[1]["labels"][0], "Subject *");
    EXPECT_EQ(w[3]["titel"], "Calendar settings");
    // The same 12 as in Dutch, here with the English sentence about series and calculated dates.
    EXPECT_EQ(w[3]["aantal"], "There are 12 appointments in the calendar (a series counts once). ZEV works out due dates and birthdays itself; they stay.");
    EXPECT_EQ(w[5]["titel"], "Print calendar");
    EXPECT_EQ(w[5]["knoppen"], (SJson{"Cancel", "Save as PDF…", "Print preview"}));
}
