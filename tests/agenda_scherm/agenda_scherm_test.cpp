// The calendar tab through the real window on a new database: real appointments saved with
// afspraak_opslaan, a real invoice's due date and the events of a Google stand-in on this
// computer (the link stored in the program's own credential file store), drawn in the week
// and month views with the page clock pinned to Wednesday 9 December 2026 10:17 in
// Europe/Amsterdam. Drags are real mouse events of the DevTools protocol.
#include "agendavaste.h"

// Runs the calendar tab through lists of steps that draai carries out in one page: scripts, or
// commands starting with @ such as a screenshot, a DevTools call or a clock jump. Every step gives
// one JSON result, commands included, and the C++ part then checks those results by index, so
// adding or removing a step shifts the numbers used below it. A script is a function body, so its
// constants end with it; what a later step needs is put on window. Scripts collect plain values
// and leave the judging to the expectations, with vragen giving the requests the page has made.
// Setting window.weiger makes a chosen command fail, and window.houd holds its reply back.
TEST_F(AgendaScherm, WeekEnMaandMetEchteRijenEnGoogle) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The order of the steps matters. The scale goes back to 30 minutes before the double-click,
    // because the proposal snaps down to a row of that scale: 23:50 becomes 23:30. The column is
    // measured again after scrolling, as its top has moved by then. The block kept in
    // window.oudBlok is taken just before the clock jump, so that the last step can tell whether
    // the same element is still in the page.
    auto w = draai({
        TIJDZONE,
        AFSPRAKEN,
        OPEN + R"(
const nacht = alle('.ag-blok').filter(b => b.querySelector('.ag-tekst').textContent === 'Nachtdienst');
const stijl = b => ({ top: b.style.top, hoogte: b.style.height, links: b.style.left, breedte: b.style.width });
const sprint = blok('<b>Sprint</b>');
const lijn = ag('.ag-nu');
return {
  titel: ag('.ag-titel').textContent,
  uurhoogte: ag('.ag-raster').style.height,
  overleg: stijl(blok('Overleg')), bezoek: stijl(blok('Klantbezoek')),
  nul: [stijl(blok('Telefoontje')), blok('Telefoontje').querySelector('.ag-tijd').textContent],
  nacht: nacht.map(b => [b.parentElement.dataset.dag, b.querySelector('.ag-greep') !== null, stijl(b).top, stijl(b).hoogte]),
  reeks: blok('Weekstart').querySelector('.ag-tijd').textContent,
  balken: alle('.ag-bcel').map(c => [c.dataset.dag, [...c.querySelectorAll('.ag-item')].map(i => i.textContent + (i.classList.contains('ag-voor') ? '<' : '') + (i.classList.contains('ag-na') ? '>' : ''))]).filter(c => c[1].length),
  boos: alle('img').length + document.querySelectorAll('#agenda b, #agenda i').length,
  sprint: [sprint.title, sprint.style.getPropertyValue('--ag-a'), sprint.classList.contains('ag-c-google')],
  werk: [blok('Werkoverleg').style.getPropertyValue('--ag-a'), blok('Werkoverleg').title.split('\n').pop()],
  bezoekKleur: blok('Klantbezoek').style.getPropertyValue('--ag-a'),
  vinken: alle('.ag-vink').map(v => v.textContent),
  google: ag('.ag-google').title,
  lijn: [lijn.parentElement.dataset.dag, lijn.style.top],
  agendaVraag: vragen('agenda')[0][1],
  scroll: ag('.ag-uren').scrollTop,
};)",
        "@schermafdruk " + afdruk("agenda-week-nl.png") + " 1440x900",
        R"(
// The scales: 6 minutes gives an hour of 220 px, 60 minutes one of 44.
Agenda.schaalZetten(6);
const zes = [ag('.ag-raster').style.height, blok('Overleg').style.height, ag('.ag-raster').style.getPropertyValue('--ag-rij')];
Agenda.schaalZetten(60);
const zestig = [ag('.ag-raster').style.height, ag('.ag-raster').style.getPropertyValue('--ag-rij')];
Agenda.schaalZetten(30);
// A double-click at 23:50 proposes 23:30 to 00:30 of the next day.
const voorstellen = [];
Agenda.dialogen.afspraak = v => voorstellen.push(v);
const kol = dag('2026-12-09');
const r = kol.getBoundingClientRect();
ag('.ag-uren').scrollTop = 10000;
const r2 = kol.getBoundingClientRect();
kol.dispatchEvent(new MouseEvent('dblclick', { bubbles: true, clientX: r2.left + 20, clientY: r2.top + (23 + 50 / 60) * 44 }));
const bcel = ag('.ag-bcel[data-dag="2026-12-12"]');
bcel.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
// Ctrl+N in the current week: today at the next whole hour.
document.dispatchEvent(new KeyboardEvent('keydown', { key: 'n', ctrlKey: true, bubbles: true, cancelable: true }));
return { zes, zestig, voorstellen };)",
        R"(
// Three weeks on: the week of Monday 28 December is week 53.
for (let i = 0; i < 3; ++i) klik('#agenda .ag-volgende');
await wacht(() => ag('.ag-titel').textContent.includes('53'));
await wachtTotRustig();
const w53 = ag('.ag-titel').textContent;
const periode = vragen('agenda').pop()[1];
for (let i = 0; i < 3; ++i) klik('#agenda .ag-vorige');
await wacht(() => ag('.ag-titel').textContent.includes('week 50'));
await wachtTotRustig();
// The month view: a day with five items shows three and "+2 meer".
klik('#agenda .ag-maand');
await wacht(() => ag('.ag-maandview'));
await wachtTotRustig();
const cel = ag('.ag-mdag[data-dag="2026-12-16"]');
return {
  w53, periode, titel: ag('.ag-titel').textContent, maandVraag: vragen('agenda').pop()[1],
  cel: [...cel.querySelectorAll('.ag-item')].map(i => i.textContent), meer: cel.querySelector('.ag-meer').textContent,
  weeknrs: alle('button.ag-mweeknr').map(b => b.textContent),
  buiten: ag('.ag-mdag[data-dag="2026-11-30"]').classList.contains('ag-buiten'),
  bewaard: localStorage.getItem('agenda.weergave'),
};)",
        "@schermafdruk " + afdruk("agenda-maand-nl.png") + " 1440x900",
        R"(
// "+2 meer" shows that week; an anchor on the 31st gives that month at its 28th.
klik('#agenda .ag-mdag[data-dag="2026-12-16"] .ag-meer');
await wacht(() => ag('.ag-weekview'));
await wachtTotRustig();
const week = ag('.ag-titel').textContent;
Agenda.dialogen.afspraak = () => {};
Agenda.openAfspraak({ start: '2026-12-31T10:00' });
await wacht(() => ag('.ag-titel').textContent.includes('week 53'));
await wachtTotRustig();
klik('#agenda .ag-maand');
await wacht(() => ag('.ag-maandview'));
await wachtTotRustig();
const maand = [ag('.ag-titel').textContent, Agenda.staat().anker.getDate()];
klik('#agenda .ag-volgende');
await wacht(() => ag('.ag-titel').textContent.startsWith('Januari'));
await wachtTotRustig();
const verder = ag('.ag-titel').textContent;
klik('#agenda .ag-week');
await wachtTotRustig();
klik('#agenda .ag-vandaag');
await wacht(() => ag('.ag-titel').textContent.includes('week 50'));
await wachtTotRustig();
window.oudBlok = blok('Overleg');
return { week, maand, verder, lijn: ag('.ag-nu').style.top };)",
        // The page clock stays paused after this: the next step waits for no timer.
        "@klok 61000",
        ZONDER_HULP + R"(
const lijn = document.querySelector('#agenda .ag-nu');
const nu = new Date();
return { zelfde: window.oudBlok.isConnected, top: lijn.style.top, klopt: Math.abs(parseFloat(lijn.style.top) - (nu.getHours() * 60 + nu.getMinutes()) / 60 * 44) < 0.01 };)",
    });
    // Ten steps, ten results: the screenshots (3 and 6) and the clock jump (8) take a place too.
    // This must be an ASSERT, since the fixed indexes below would otherwise reach past the end
    // after a run that stopped early.
    ASSERT_EQ(w.size(), 10u);
    const SJson& a = w[2];
    SCOPED_TRACE(a.dump(1));
    EXPECT_EQ(a["titel"], "7 – 13 december 2026 week 50");
    // 24 hours of 44 px; the other positions follow from this scale.
    EXPECT_EQ(a["uurhoogte"], "1056px");
    // 09:00 is 9 × 44 = 396 px, and one hour is 44 px less 2 px of space between blocks. The width
    // is half a column because Klantbezoek (09:30 – 11:00) overlaps it and takes the other half,
    // starting at 50%.
    EXPECT_EQ(a["overleg"], (SJson{{"top", "396px"}, {"hoogte", "42px"}, {"links", "calc(0% + 1px)"}, {"breedte", "calc(50% - 3px)"}}));
    EXPECT_EQ(a["bezoek"]["links"], "calc(50% + 1px)");
    EXPECT_EQ(a["nul"][1], "08:00 – 08:15") << "zero minutes is a quarter of an hour";
    ASSERT_EQ(a["nacht"].size(), 2u);
    // A night shift from 22:00 to 02:00 is drawn as two blocks, one in each day column: 22 × 44 =
    // 968 px with two hours of 88 − 2 = 86 px, then the same height from the top of the next day.
    EXPECT_EQ(a["nacht"][0], (SJson{"2026-12-08", false, "968px", "86px"}));
    EXPECT_EQ(a["nacht"][1], (SJson{"2026-12-09", true, "0px", "86px"})) << "the grip on the day it ends";
    EXPECT_EQ(a["reeks"], "08:30 – 09:15 ↻");
    // The script marks a bar that goes on after its day with ">" and one that began earlier with
    // "<", and drops days without bars. The expected value is parsed from text because a braced
    // list of pairs that start with a string would become an object in SJson, as in the check of
    // Overleg, and not an array of arrays.
    EXPECT_EQ(a["balken"], SJson::parse(R"([["2026-12-10",["Factuur F2026-1 · Bakkerij <b>Vos</b>","Congres>"]],["2026-12-11",["Congres<"]]])"));
    EXPECT_EQ(a["boos"], 0) << "titles, locations and notes are text";
    // The notes come back whole, tags included, since a title attribute holds text. The count of
    // img, b and i elements above shows that the same strings did not become elements elsewhere in
    // the tab.
    EXPECT_NE(a["sprint"][0].get<std::string>().find("<img src=x onerror=alert(2)>"), std::string::npos);
    EXPECT_EQ(a["sprint"][1], "#d4f2f4");
    // The custom property stays empty when the colour is refused, so the style sheet decides. The
    // second value is the last line of the tooltip, which names the calendar the event came from.
    EXPECT_EQ(a["werk"], (SJson{"", "Google Agenda: Werk"})) << "a colour that is no colour is not used";
    EXPECT_EQ(a["bezoekKleur"], "#a1c5a3");
    // textContent joins the name of a tick box and the number of items behind it, so there is no
    // space between them.
    EXPECT_EQ(a["vinken"], (SJson{"Afspraken7", "Vervaldata1", "Google3"}));
    EXPECT_EQ(a["google"], "Google Agenda: gekoppeld met zoo@x");
    EXPECT_EQ(a["lijn"][0], "2026-12-09");
    // Both dates are included: Monday up to and including Sunday, seven days. It is the first
    // request of the page, so the opening view loads just its own week.
    EXPECT_EQ(a["agendaVraag"], (SJson{{"van", "2026-12-07"}, {"tot", "2026-12-13"}}));
    EXPECT_EQ(a["scroll"], 7 * 44 - 8) << "scrolled to 07:00";

    const SJson& s = w[4];
    // An hour of 220 px makes a day of 5280 px, a one-hour block of 218 px, and ten rows of 6
    // minutes of 22 px each. At 60 minutes a row is the whole hour, 44 px.
    EXPECT_EQ(s["zes"], (SJson{"5280px", "218px", "22px"}));
    EXPECT_EQ(s["zestig"], (SJson{"1056px", "44px"}));
    ASSERT_EQ(s["voorstellen"].size(), 3u) << s;
    EXPECT_EQ(s["voorstellen"][0], (SJson{{"nieuw", true}, {"start", "2026-12-09T23:30"}, {"eind", "2026-12-10T00:30"}, {"heleDag", false}}));
    // A double-click in the all-day strip gives a whole day whose end is excluded: midnight of the
    // 12th to midnight of the 13th. Anything that reads this proposal must not count the 13th as a
    // second day.
    EXPECT_EQ(s["voorstellen"][1], (SJson{{"nieuw", true}, {"start", "2026-12-12T00:00"}, {"eind", "2026-12-13T00:00"}, {"heleDag", true}}));
    // The pinned clock stands at 10:17, so the next whole hour is 11:00. Only the start is
    // compared here.
    EXPECT_EQ(s["voorstellen"][2]["start"], "2026-12-09T11:00");

    const SJson& m = w[5];
    SCOPED_TRACE(m.dump(1));
    EXPECT_EQ(m["w53"], "28 dec – 3 jan 2027 week 53");
    // The period runs across the new year and is asked for in one request, while the title gives
    // the year once, with the end date.
    EXPECT_EQ(m["periode"], (SJson{{"van", "2026-12-28"}, {"tot", "2027-01-03"}}));
    EXPECT_EQ(m["titel"], "December 2026");
    // The month view asks for all the days it draws, not for the month alone: six weeks of seven
    // days from Monday 30 November to Sunday 10 January. That is why the 30th is there to carry
    // the class for days outside the month.
    EXPECT_EQ(m["maandVraag"], (SJson{{"van", "2026-11-30"}, {"tot", "2027-01-10"}}));
    EXPECT_EQ(m["cel"], (SJson{"09:00Taak 1", "10:00Taak 2", "11:00Taak 3"}));
    EXPECT_EQ(m["meer"], "+2 meer");
    // One button for each of the six rows. 2026 has a week 53, so the row after it starts again at
    // 1.
    EXPECT_EQ(m["weeknrs"], (SJson{"49", "50", "51", "52", "53", "1"}));
    EXPECT_EQ(m["buiten"], true);
    EXPECT_EQ(m["bewaard"], "maand");

    EXPECT_EQ(w[7]["week"], "14 – 20 december 2026 week 51");
    // The anchor came from the 31st and is brought back to the 28th, a day that every month has.
    // Going on from there by whole months cannot skip a short month; the next step lands in
    // January.
    EXPECT_EQ(w[7]["maand"], (SJson{"December 2026", 28}));
    EXPECT_EQ(w[7]["verder"], "Januari 2027");
    // The element remembered before the clock jump is still connected to the document. A redraw of
    // the week would have replaced it, so the time line was moved on its own.
    EXPECT_EQ(w[9]["zelfde"], true) << "the line moves without a redraw";
    // The script works out the expected place from the page's own clock rather than a fixed
    // number, because some time may have passed since the start. At 10:18 it would be 618 / 60 ×
    // 44 = 453.2 px.
    EXPECT_EQ(w[9]["klopt"], true) << w[9];
    // Guards against a line that never moved: one minute is about 0.73 px, so the two texts must
    // differ.
    EXPECT_NE(w[9]["top"], w[7]["lijn"]);
}

namespace {

// Puts a point of a block (its middle, or 3 px above its lower edge for the grip) at
// (400, 300) of the window, with day columns of exactly 150 px, so that the mouse events
// of the next steps can be written down beforehand.
const std::string ZET = R"(
const zet = (titel, greep = false) => {
  const vlak = ag('.ag-vlak');
  vlak.style.transform = '';
  ag('.ag-raster').style.gridTemplateColumns = '54px repeat(7, 150px)';
  const b = blok(titel);
  b.scrollIntoView({ block: 'center' });
  const r = b.getBoundingClientRect();
  const x = r.left + r.width / 2, y = greep ? r.bottom - 3 : r.top + r.height / 2;
  vlak.style.transform = 'translate(' + (400 - x) + 'px,' + (300 - y) + 'px)';
  const bij = document.elementFromPoint(400, 300);
  return { raak: b.contains(bij), greep: bij.classList.contains('ag-greep') };
};
const verplaatst = () => vragen('afspraak_verplaatsen').map(v => v[1]);
)";
// Builds one step that sends a left-button mouse event at a point of the window. "buttons" is the
// set of buttons held down during the event: 1 while pressing and moving, 0 once released. A move
// with 0 would read as a pointer passing by and not as a drag.
std::string muis(const std::string& soort, int x, int y) {
    return "@devtools Input.dispatchMouseEvent {\"type\":\"" + soort + "\",\"x\":" + std::to_string(x) + ",\"y\":" +
           std::to_string(y) + ",\"button\":\"left\",\"buttons\":" + (soort == "mouseReleased" ? "0" : "1") +
           ",\"clickCount\":1}";
}
// A drag from (400, 300) by (dx, dy) in two moves.
std::vector<std::string> sleep(int dx, int dy) {
    // Always four steps, and so four results, which the indexes in the test below count on. The
    // halfway point is a whole number because dx / 2 is an integer division; the end point uses
    // the full distance, so rounding does not change where the drag ends.
    return {muis("mousePressed", 400, 300), muis("mouseMoved", 400 + dx / 2, 300 + dy / 2), muis("mouseMoved", 400 + dx, 300 + dy),
            muis("mouseReleased", 400 + dx, 300 + dy)};
}

}  // namespace

// Each round first lets zet bring a block under the point (400, 300), then adds the mouse steps of
// a drag from there, then waits for the result to settle and places the next block. The rounds
// build on one another within one page and one database. The last script reads back both the
// requests sent and the starts that were stored, so a block that only looks moved is noticed.
TEST_F(AgendaScherm, SlepenVerplaatstEnRektUit) {
    VZ_PROGRAMMA_VEREIST("chromium");
    std::vector<std::string> stappen{TIJDZONE, AFSPRAKEN, OPEN + ZET + R"(
window.geopend = [];
Agenda.dialogen.afspraak = v => geopend.push(v);
return zet('Overleg');)"};
    // Appends the steps of a whole gesture to the list. It holds stappen by reference, so the
    // order of the calls below is the order in which the page carries them out.
    auto erbij = [&](std::vector<std::string> v) { stappen.insert(stappen.end(), v.begin(), v.end()); };
    // What every step after a gesture begins with. ZET is repeated because its helpers are
    // constants of a single script. The waits come first: placing a block while the drag still
    // shows or a reload is under way would measure an element that is about to be replaced.
    const std::string NA = ZET + R"(
await wacht(() => !document.querySelector('.ag-sleept'));
await wachtTotRustig();
)";
    // Monday 09:00 one column right and an hour down: Tuesday 10:00.
    erbij(sleep(150, 44));
    // This block is found by a title that is itself markup, so the drag also covers an appointment
    // with such a title. It stands on Wednesday at 13:00, and the drag of 2000 px is more than 13
    // columns.
    stappen.push_back(NA + "return zet('<img src=x onerror=alert(1)>');");
    // Wednesday 13:00 far beyond Sunday: it stays on Sunday.
    erbij(sleep(2000, 0));
    // The second argument aims at the grip, 3 px above the lower edge, so the next drag changes
    // the end and leaves the start alone. 300 px up is almost seven hours, far more than the hour
    // and a half the appointment lasts.
    stappen.push_back(NA + "return zet('Klantbezoek', true);");
    // The grip of 09:30–11:00 far up: one step of 15 minutes is left.
    erbij(sleep(0, -300));
    stappen.push_back(NA + "return zet('Weekstart');");
    // An occurrence of the weekly series an hour down.
    erbij(sleep(0, 44));
    // From here on the move command is refused with this text, so the next drag gets an error
    // instead of a stored change. The function returns null for other commands, which lets the
    // reload after the refusal go through.
    stappen.push_back(NA + R"(
const toast = toasts.slice();
window.weiger = cmd => (cmd === 'afspraak_verplaatsen' ? 'Deze afspraak is net door een ander gewijzigd.' : null);
return zet('Telefoontje');)");
    // A failing move: the toast, and the block back where it is stored.
    erbij(sleep(0, 88));
    // The refusal is lifted before the next gesture. The place of the block is read before zet is
    // called, because the properties of an object literal are worked out in order.
    stappen.push_back(NA + R"(
window.weiger = null;
// Less than 4 px is a click: the appointment opens.
return { waar: blok('Telefoontje').parentElement.dataset.dag + ' ' + blok('Telefoontje').style.top, zet: zet('Telefoontje') };)");
    // The pointer travels 3 px across and 2 px down, about 3.6 px in all, which stays under the
    // limit of 4. Both the move and the release are sent, so a tremble of the hand during a click
    // is what gets tested.
    erbij({muis("mousePressed", 400, 300), muis("mouseMoved", 403, 302), muis("mouseReleased", 403, 302)});
    // Asks the program for each appointment again, instead of trusting what is drawn. The invoice
    // is left out, since its id does not belong to an appointment.
    stappen.push_back(NA + R"(
const opgeslagen = {};
for (const [k, id] of Object.entries(ids)) if (k !== 'factuur') opgeslagen[k] = (await api('afspraak', { id })).start;
return { verplaatst: verplaatst(), toasts, geopend: geopend.map(v => v.titel), opgeslagen,
  reeks: alle('.ag-blok').filter(b => b.querySelector('.ag-tekst').textContent === 'Weekstart').map(b => b.parentElement.dataset.dag + ' ' + b.querySelector('.ag-tijd').textContent) };)");
    auto w = draai(stappen);
    ASSERT_EQ(w.size(), stappen.size());
    // Says that the point (400, 300) really lies on the block and not on its grip. Without this
    // check a drag that caught something else would only show up later, as a puzzling date.
    EXPECT_EQ(w[2], (SJson{{"raak", true}, {"greep", false}}));
    // Index 12 comes from 3 opening steps, 4 mouse steps, 1 placement and again 4 mouse steps.
    EXPECT_EQ(w[12], (SJson{{"raak", true}, {"greep", true}})) << "the grip of Klantbezoek";
    const SJson& e = w.back();
    SCOPED_TRACE(e.dump(1));
    // The refused move counts, as the request was made. The short click at the end adds none.
    ASSERT_EQ(e["verplaatst"].size(), 5u);
    // The id is filled in from the request itself, so what is compared is the two times and the
    // exact set of fields: a plain appointment is sent with its id and without the fields of a
    // series.
    EXPECT_EQ(e["verplaatst"][0], (SJson{{"start", "2026-12-08T10:00"}, {"eind", "2026-12-08T11:00"}, {"id", e["verplaatst"][0]["id"]}}));
    EXPECT_EQ(e["verplaatst"][1]["start"], "2026-12-13T13:00") << "beyond Sunday stays on Sunday";
    EXPECT_EQ(e["verplaatst"][1]["eind"], "2026-12-13T14:00");
    EXPECT_EQ(e["verplaatst"][2]["start"], "2026-12-07T09:30");
    EXPECT_EQ(e["verplaatst"][2]["eind"], "2026-12-07T09:45") << "the grip keeps one step";
    EXPECT_EQ(e["verplaatst"][3]["start"], "2026-12-08T09:30");
    EXPECT_EQ(e["verplaatst"][3]["eind"], "2026-12-08T10:15");
    // An occurrence is named by its number in the series, counted from 0: the series starts on 1
    // December, so the 8th is number 1. It has no id of its own yet, which is why the request must
    // not contain one.
    EXPECT_EQ(e["verplaatst"][3]["index"], 1);
    EXPECT_FALSE(e["verplaatst"][3].contains("id"));
    // Two hours of 44 px below 08:00. This is the request that was refused; the stored start
    // further on is still 08:00.
    EXPECT_EQ(e["verplaatst"][4]["start"], "2026-12-08T10:00");
    EXPECT_EQ(e["toasts"], (SJson{"Alleen deze keer verplaatst; de reeks blijft zoals hij was", "Deze afspraak is net door een ander gewijzigd."}));
    // Five from the end is the step that read the position: after it come three mouse steps and
    // the closing script. 352 px is 8 × 44, so 08:00 again.
    EXPECT_EQ(w[w.size() - 5]["waar"], "2026-12-08 352px") << "after the failure the block is where it is stored";
    EXPECT_EQ(e["geopend"], (SJson{"Telefoontje"})) << "a drag's own click opens nothing";
    EXPECT_EQ(e["opgeslagen"]["overleg"], "2026-12-08T10:00");
    EXPECT_EQ(e["opgeslagen"]["boos"], "2026-12-13T13:00");
    EXPECT_EQ(e["opgeslagen"]["nul"], "2026-12-08T08:00");
    EXPECT_EQ(e["opgeslagen"]["reeks"], "2026-12-01T08:30") << "the series stays as it was";
    // The single entry shows that the moved occurrence replaces the one at 08:30 and does not
    // stand beside it. The ↻ of a series is gone from its time.
    EXPECT_EQ(e["reeks"], (SJson{"2026-12-08 09:30 – 10:15"})) << "now an occurrence of its own";
}

// Follows what the tab asks for and what it leaves alone. The first script hides and shows the
// Google calendar, opens items by clicking and lets a load fail; the second walks into weeks that
// fail at Google; the third sends notices and returns held replies in reverse order. Loads are
// counted as differences in vragen, so each part is independent of the requests made before it.
TEST_F(AgendaScherm, GoogleVerborgenFoutEnVerversen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto w = draai({
        TIJDZONE, AFSPRAKEN, OPEN + R"(
// A marker in the stand-in's log: an items request for a day of 1999.
window.merk = n => invoke('google', { actie: 'items', args: { van: '1999-01-0' + n, tot: '1999-01-0' + n }, taal: 'nl' });
await merk(1);
const voor = vragen('agenda').length;
q('#agenda .ag-vink[data-agenda=google] input').click();
await wachtTotRustig();
const verborgen = { google: alle('.ag-c-google.ag-item').length, geladen: vragen('agenda').length - voor, toon: JSON.parse(localStorage.getItem('agenda.toon')) };
klik('#agenda .ag-volgende');
await geladen(voor + 1);
await merk(2);
q('#agenda .ag-vink[data-agenda=google] input').click();
await geladen(voor + 2);
await merk(3);
const weer = Agenda.staat().data.items.filter(i => i.agenda === 'google').length;
// Clicks: a Google event opens its box (as text), a due date its document.
klik('#agenda .ag-vorige');
await wacht(() => blok('<b>Sprint</b>'));
await wachtTotRustig();
blok('<b>Sprint</b>').click();
await wacht(() => q('.bevestig-wrap'));
const doos = { titel: q('.bevestig-wrap .dlg-h, .bevestig-wrap h2, .bevestig-wrap h3') && q('.bevestig-wrap .dlg-h, .bevestig-wrap h2, .bevestig-wrap h3').textContent,
  tekst: tekst('.bevestig-wrap .bevestig-tekst'), knoppen: [...document.querySelectorAll('.bevestig-wrap button')].map(b => b.textContent).filter(x => x.length > 1),
  img: document.querySelectorAll('.bevestig-wrap img, .bevestig-wrap b').length };
klik('.bevestig-wrap .nee');
await wacht(() => !q('.bevestig-wrap'));
const geopend = [];
const echtOpen = Factuur.open;
Factuur.open = d => geopend.push(d);
ag('.ag-item.ag-c-vervaldata').click();
Factuur.open = echtOpen;
// A failing load shows its message in red; the tool bar stays.
window.weiger = cmd => (cmd === 'agenda' ? 'Agenda: database is locked' : null);
klik('#agenda .ag-vernieuw');
await wacht(() => ag('.ag-melding'));
await wachtTotRustig();
window.weiger = null;
const fout = [tekst('#agenda .ag-melding'), ag('.ag-melding').classList.contains('err'), !!ag('.ag-balk .ag-nieuw')];
klik('#agenda .ag-vernieuw');
await wacht(() => ag('.ag-weekview'));
await wachtTotRustig();
return { verborgen, weer, titel: ag('.ag-titel').textContent, doos, geopend, fout };)",
        R"(
// Every load of 2027 fails the same way at Google (two of them here): one toast, and "!" on the tick.
const voor = vragen('agenda').length;
for (let i = 0; i < 5; ++i) { klik('#agenda .ag-volgende'); await geladen(voor + i + 1); }
const vink = ag('.ag-vink[data-agenda=google]');
const r = { titel: ag('.ag-titel').textContent, toasts: toasts.slice(), vink: vink.textContent, tip: vink.title,
  eigen: alle('.ag-blok, .ag-bar').length >= 0, fout: vink.querySelector('.ag-fout') && getComputedStyle(vink.querySelector('.ag-fout')).color };
return r;)",
        R"(
// Notices of another session: one reload 300 ms after the last, only while the tab shows.
klik('#agenda .ag-vandaag');
await wachtTotRustig();
const meld = soort => document.dispatchEvent(new CustomEvent('veldorix', { detail: { soort: 'events', events: [{ soort, id: 1 }] } }));
const voor = vragen('agenda').length;
for (const s of ['agenda', 'factuur', 'klant', 'uitgave', 'agenda']) meld(s);
await wachtTotRustig();
const zichtbaar = vragen('agenda').length - voor;
toonTab('klanten');
meld('agenda');
await wachtTotRustig();
const verborgen = vragen('agenda').length - voor - zichtbaar;
toonTab('agenda');
await wachtTotRustig();
// "›" ten times quickly, the replies coming back newest first: only the last period is drawn.
const tekeningen = [];
new MutationObserver(() => tekeningen.push(Agenda.staat().data && Agenda.staat().data.van)).observe(ag('.ag-vlak'), { childList: true });
const wachtend = [];
window.houd = cmd => (cmd === 'agenda' ? new Promise(r => wachtend.push(r)) : null);
for (let i = 0; i < 10; ++i) klik('#agenda .ag-volgende');
await wacht(() => wachtend.length === 10);
window.houd = null;
for (const r of wachtend.reverse()) { r(); await new Promise(k => setTimeout(k, 20)); }
await wachtTotRustig();
return { zichtbaar, verborgen, tekeningen, titel: ag('.ag-titel').textContent, laden: q('#agenda').classList.contains('ag-laden') };)",
    });
    ASSERT_EQ(w.size(), 5u);
    SCOPED_TRACE(w[2].dump() + "\n" + w[3].dump() + "\n" + w[4].dump());
    EXPECT_EQ(w[2]["verborgen"]["google"], 0);
    // Unticking filters items that are already there. Ticking again does need a load if the period
    // on screen was fetched while Google was hidden, which is what the script waits for after the
    // second click.
    EXPECT_EQ(w[2]["verborgen"]["geladen"], 0) << "hiding redraws without a load";
    // The choice is kept for all the kinds of items together, in the browser's own storage, so
    // that it outlives the page.
    EXPECT_EQ(w[2]["verborgen"]["toon"], (SJson{{"afspraken", true}, {"vervaldata", true}, {"verjaardagen", true}, {"google", false}}));
    EXPECT_EQ(w[2]["weer"], 3);
    EXPECT_EQ(w[2]["titel"], "7 – 13 december 2026 week 50");
    EXPECT_EQ(w[2]["doos"]["titel"], "<b>Sprint</b>");
    // The place and the notes show their tags as typed, and the count of img and b elements in the
    // box is 0.
    EXPECT_EQ(w[2]["doos"]["tekst"], "vr 11-12-2026, 10:00 – 11:30\nZaal <i>3</i>\nGoogle Agenda: zoo\n\nNeem mee: <img src=x onerror=alert(2)>");
    EXPECT_EQ(w[2]["doos"]["knoppen"], (SJson{"Sluiten", "Openen in Google"}));
    EXPECT_EQ(w[2]["doos"]["img"], 0);
    ASSERT_EQ(w[2]["geopend"].size(), 1u);
    EXPECT_EQ(w[2]["geopend"][0]["FullCardID"], "F2026-1");
    // The message, its error class and a tool bar that still has its button. The script depends on
    // that last one: the refresh button is how the tab gets back to the week view.
    EXPECT_EQ(w[2]["fout"], (SJson{"Agenda: database is locked", true, true}));
    // Between the markers 1 and 2 (Google hidden) nothing was asked of Google; after it, the week of 14 December.
    std::vector<std::string> log;
    // Turns the request log into a short list of events. The searched text is 17 characters long,
    // so the character after it is the marker's number: a timeMin of 1999-01-02 gives "merk2".
    // Requests for other periods are passed over.
    for (const auto& v : nep.verzoeken("/calendar/v3/calendars")) {
        if (v.target.find("timeMin=1999-01-0") != std::string::npos) log.push_back("merk" + v.target.substr(v.target.find("timeMin=1999-01-0") + 17, 1));
        else if (v.target.find("timeMin=2026-12-14") != std::string::npos) log.push_back("w51");
    }
    // Only equal neighbours are merged, so the number of requests a load needs does not matter
    // while the order stays visible. A week asked for before marker 2 would still stand between
    // merk1 and merk2.
    log.erase(std::unique(log.begin(), log.end()), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"merk1", "merk2", "w51", "merk3"}));

    const SJson& f = w[3];
    // Five weeks on from week 50: 51, 52, 53, 1 and 2. The last two lie wholly in 2027 and are the
    // ones that fail.
    EXPECT_EQ(f["titel"], "11 – 17 januari 2027 week 2");
    ASSERT_EQ(f["toasts"].size(), 1u) << "the same failure twice: one toast";
    // The "!" takes the place of the number of items, and the tooltip repeats the toast, so the
    // reason can still be read after the toast has gone.
    EXPECT_EQ(f["vink"], "Google!");
    EXPECT_EQ(f["tip"], f["toasts"][0]);
    EXPECT_EQ(f["fout"], "rgb(198, 40, 40)");

    const SJson& v = w[4];
    // Five notices in a row lead to one load, since each new one starts the wait of 300 ms again.
    EXPECT_EQ(v["zichtbaar"], 1);
    EXPECT_EQ(v["verborgen"], 0);
    // Checked first because back() needs an element, and the loop below would pass without
    // checking anything on an empty list.
    ASSERT_FALSE(v["tekeningen"].empty());
    // Ten weeks after Monday 7 December. The ten replies are released newest first, so the nine
    // that follow belong to periods already left, and drawing one of them would add an older date
    // to this list.
    EXPECT_EQ(v["tekeningen"].back(), "2027-02-15");
    for (const auto& t : v["tekeningen"]) EXPECT_EQ(t, "2027-02-15") << "only the last period is drawn";
    EXPECT_EQ(v["titel"], "15 – 21 februari 2027 week 7");
    // The loading mark must also go when the replies that come in last are ones the tab ignores.
    EXPECT_EQ(v["laden"], false);
}

namespace {

// The reminder panel on the real clock: appointments a number of minutes from now.
const std::string HER = R"(
const over = min => { const d = new Date(Date.now() + min * 60000); d.setSeconds(0, 0); return d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate()) + 'T' + pad(d.getHours()) + ':' + pad(d.getMinutes()); };
const maak = async (titel, start, eind, extra = {}) => (await api('afspraak_opslaan', { titel, start, eind, ...extra })).id;
const panel = () => q('#agHer .ah-paneel');
const rijen = () => [...document.querySelectorAll('#agHer .ah-rij')];
const rij = titel => rijen().find(r => r.querySelector('.ah-titel').textContent.startsWith(titel));
const keuzes = () => [...document.querySelectorAll('#agHer .ah-keuze option')].map(o => Number(o.value));
const gekozen = () => Number(q('#agHer .ah-keuze').value);
const check = async () => { await AgendaHerinnering.controleer(); await wachtTotRustig(); };
const VAST = [5, 10, 15, 30, 60, 120, 240, 480, 720, 1440, 2880, 4320, 5760, 10080, 20160];
)";

}  // namespace

// Works on the real clock, with appointments made a few minutes from now, and calls controleer
// directly instead of waiting for the periodic check. The scripts build on each other: the two
// appointments of the first are still due in the second, which adds a third, closes one and
// snoozes one. The last covers series, opening an appointment, a refused request, switching
// reminders off and the desktop notification.
TEST_F(AgendaScherm, HerinneringenpaneelKeuzesVerbergenEnSluiten) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // A gdbus that writes down its arguments, one a line, stands in for the session bus.
    const fs::path bin = tmp.pad / "bin", log = tmp.pad / "gdbus.log";
    fs::create_directories(bin);
    // The script ends each argument with "|" and each call with a line break, so that the borders
    // between arguments can be seen in the log and an empty argument still leaves a trace.
    std::ofstream(bin / "gdbus") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done >> '" << log.string() << "'\necho >> '"
                                 << log.string() << "'\n";
    // The execute permission is needed: a plain file is skipped when a program is looked up along
    // PATH.
    fs::permissions(bin / "gdbus", fs::perms::owner_all);
    // The folder goes in front of the existing PATH, so this gdbus is found before an installed
    // one while other programs remain reachable. The bus address points into the test's own
    // folder, away from the desktop session of whoever runs the test.
    extra_ = {"PATH=" + bin.string() + ":" + std::getenv("PATH"), "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (tmp.pad / "bus").string()};
    // The appointments lie up to 50 minutes ahead and their texts must say "Vandaag". Close to
    // midnight they would fall on the next day, so the run uses a time zone in which it is around
    // noon. It has to be set before draai.
    tijdzone_ = zone_rond_het_middaguur();
    auto w = draai({
        "@devtools Emulation.setFocusEmulationEnabled {\"enabled\":false}",
        HER + R"(
window.a = await maak('Over twintig', over(20), over(50), { herinnering: 30, locatie: 'Kantoor <b>2</b>' });
await check();
const r = { open: AgendaHerinnering.isOpen(), kop: tekst('#agHer .ah-kop .ah-titel'), keuzes: keuzes(), gekozen: gekozen(),
  labels: [...document.querySelectorAll('#agHer .ah-keuze option')].slice(0, 5).map(o => o.textContent),
  wanneer: rij('Over twintig').querySelector('.ah-wanneer').textContent, rel: rij('Over twintig').querySelector('.ah-rel').textContent,
  knoppen: [...document.querySelectorAll('#agHer .ah-knoppen button')].map(b => b.textContent) };
// A second one, three minutes away: the selection stays; alone it offers only "at the start".
window.b = await maak('Over drie', over(3), over(33), { herinnering: 5 });
await check();
r.lijst = rijen().map(x => x.querySelector('.ah-titel').textContent);
r.nogSteeds = rijen().filter(x => x.classList.contains('gekozen')).map(x => x.querySelector('.ah-titel').textContent);
rij('Over drie').click();
r.drie = [keuzes().slice(0, 2), gekozen()];
rij('Over twintig').dispatchEvent(new MouseEvent('click', { bubbles: true, ctrlKey: true }));
r.twee = [keuzes(), gekozen(), rijen().filter(x => x.classList.contains('gekozen')).length];
r.alles = tekst('#agHer .ah-alles');
// The payment reminders' start question, shown at the same time, stands clear of the panel.
const vraag = document.body.appendChild(Object.assign(document.createElement('div'), { className: 'her-vraag',
  textContent: 'Er staan 3 openstaande facturen klaar voor een herinnering, aanmaning of ingebrekestelling. Er is nog niets verstuurd.' }));
const p1 = q('#agHer .ah-paneel').getBoundingClientRect(), p2 = vraag.getBoundingClientRect();
r.vrij = p1.right <= p2.left || p2.right <= p1.left || p1.bottom <= p2.top || p2.bottom <= p1.top;
vraag.remove();
return r;)",
        "@schermafdruk " + afdruk("agenda-herinnering-nl.png") + " 1440x900",
        HER + R"(
// Hidden with ✕ while two are due: it stays hidden, until a third one comes.
q('#agHer .ah-verberg').click();
await check();
const verborgen = [AgendaHerinnering.isOpen(), !!panel()];
const vandaag = over(0).slice(0, 10);
window.c = await maak('Beurs', vandaag, vandaag, { heleDag: true, herinnering: 0 });
await check();
const terug = rijen().map(x => x.querySelector('.ah-titel').textContent);
rij('Beurs').click();
const heledag = [keuzes(), gekozen(), rij('Beurs').querySelector('.ah-wanneer').textContent, !!rij('Beurs').querySelector('.ah-rel')];
// A chosen snooze survives the periodic check, not another selection.
kies('#agHer .ah-keuze', '30');
await check();
const blijft = gekozen();
rij('Over twintig').click();
const ander = gekozen();
rij('Beurs').click();
// Dismiss the all-day one, snooze "Over twintig" to 5 minutes before its start.
const voor = vragen('agenda_herinnering').length;
klik('#agHer .ah-sluit');
await wacht(() => rijen().length === 2);
rij('Over twintig').click();
kies('#agHer .ah-keuze', '-5');
klik('#agHer .ah-uitstellen');
await wacht(() => rijen().length === 1);
await wachtTotRustig();
const verzoeken = vragen('agenda_herinnering').slice(voor).map(v => [v[1].actie, v[1].minuten, v[1].items.map(i => [i.id, i.index, i.start.length])]);
await check();
const na = rijen().map(x => x.querySelector('.ah-titel').textContent);
return { verborgen, terug, heledag, blijft, ander, verzoeken, na, ids: [a, b, c] };)",
        HER + R"(
// Two occurrences of one series are two entries: today's, and tomorrow's moved to today.
const reeks = await maak('Dagstart', over(10), over(20), { herinnering: 30, herhaling: { soort: 'dag' } });
const morgen = (() => { const d = new Date(Date.now() + 864e5 + 10 * 60000); d.setSeconds(0, 0); return d; })();
await api('afspraak_verplaatsen', { ouder: reeks, index: 1, start: over(12), eind: over(22) });
await check();
const reeksRijen = rijen().filter(x => x.querySelector('.ah-titel').textContent.startsWith('Dagstart')).map(x => [x.dataset.sleutel, x.querySelector('.ah-titel').textContent]);
// "Openen" shows the hidden calendar tab on the reminder's week and opens the appointment.
const geopend = [];
Agenda.dialogen.afspraak = v => geopend.push(v);
const eerste = rijen()[0];
eerste.click();
klik('#agHer .ah-open');
await wacht(() => Agenda.zichtbaar() && q('#agenda .ag-weekview'));
await wachtTotRustig();
const open = { titel: geopend.map(v => v.titel), dag: Agenda.staat().anker.getDate() === new Date(geopend[0].start).getDate(),
  blok: [...document.querySelectorAll('#agenda .ag-blok .ag-tekst')].some(e => e.textContent === geopend[0].titel) };
// A failing dismissal keeps the list and says why.
window.weiger = cmd => (cmd === 'agenda_herinnering' ? 'Agenda (herinnering): database is locked' : null);
const aantal = rijen().length;
klik('#agHer .ah-sluit');
await wachtTotRustig();
window.weiger = null;
const mislukt = [rijen().length === aantal, toasts.pop()];
// Reminders switched off: the next check closes the panel.
await api('agenda_instellingen_opslaan', { herinneringen: false });
await check();
// The desktop is told through the session bus, its texts as text.
const aandacht = await invoke('aandacht', { titel: '1 "herinnering"', tekst: 'Over <b>drie</b> & meer\\n', taal: 'nl' });
return { reeks, reeksRijen, open, mislukt, uit: [AgendaHerinnering.isOpen(), !!panel()], aandacht };)",
    });
    ASSERT_EQ(w.size(), 5u);
    // Drops the result of the focus command, so index 0 is the first script, 1 the screenshot, 2
    // the script that hides the panel and the last one the series.
    w.erase(w.begin());
    const SJson& a = w[0];
    SCOPED_TRACE(a.dump(1));
    EXPECT_EQ(a["open"], true);
    EXPECT_EQ(a["kop"], "🔔 1 herinnering");
    // Negative values count from the start of the appointment, positive ones from now. With twenty
    // minutes to go, 15, 10, 5 and 0 minutes before the start are still ahead and are offered;
    // longer ones would lie in the past.
    SJson twintig = SJson::array({-15, -10, -5, 0});
    for (int m : {5, 10, 15, 30, 60, 120, 240, 480, 720, 1440, 2880, 4320, 5760, 10080, 20160}) twintig.push_back(m);
    EXPECT_EQ(a["keuzes"], twintig);
    EXPECT_EQ(a["gekozen"], -5);
    EXPECT_EQ(a["labels"], (SJson{"15 minuten vóór het begin", "10 minuten vóór het begin", "5 minuten vóór het begin", "bij het begin", "over 5 minuten"}));
    EXPECT_TRUE(a["wanneer"].get<std::string>().starts_with("Vandaag ")) << a["wanneer"];
    EXPECT_TRUE(a["wanneer"].get<std::string>().ends_with(" · Kantoor <b>2</b>"));
    // The start is cut down to the whole minute, so a little less than twenty minutes is left, and
    // either text can be right.
    EXPECT_TRUE(a["rel"] == "over 19 minuten" || a["rel"] == "over 20 minuten") << a["rel"];
    EXPECT_EQ(a["knoppen"], (SJson{"Openen", "Sluiten"})) << "\"Alles sluiten\" only with two";
    // Sorted by start and not by when they were made: the second appointment comes first.
    EXPECT_EQ(a["lijst"], (SJson{"Over drie", "Over twintig"}));
    EXPECT_EQ(a["nogSteeds"], (SJson{"Over twintig"}));
    // With three minutes left, 5 minutes before the start has already passed, so only the start
    // itself remains, followed by the fixed delays. The proposed choice is then 5 minutes from
    // now.
    EXPECT_EQ(a["drie"], (SJson{{0, 5}, 5}));
    SJson vast = SJson::array();
    for (int m : {5, 10, 15, 30, 60, 120, 240, 480, 720, 1440, 2880, 4320, 5760, 10080, 20160}) vast.push_back(m);
    // Two selected appointments have different starts, so the choices that count back from a start
    // are gone and 10 minutes from now is proposed. The last number is how many rows are selected.
    EXPECT_EQ(a["twee"], (SJson{vast, 10, 2}));
    EXPECT_EQ(a["alles"], "Alles sluiten");
    EXPECT_EQ(a["vrij"], true) << "the payment reminders' question lies under the panel";

    const SJson& b = w[2];
    SCOPED_TRACE(b.dump(1));
    // Both the state and the element are checked, after a new check with two appointments still
    // due.
    EXPECT_EQ(b["verborgen"], (SJson{false, false}));
    // A new reminder brings back the whole list, including those that were hidden. The all-day one
    // begins at midnight and so stands on top.
    EXPECT_EQ(b["terug"], (SJson{"Beurs", "Over drie", "Over twintig"}));
    EXPECT_EQ(b["heledag"][0], vast);
    EXPECT_EQ(b["heledag"][1], 10);
    EXPECT_EQ(b["heledag"][2], "Vandaag, hele dag");
    EXPECT_EQ(b["heledag"][3], false);
    // The periodic check redraws the list but keeps a snooze picked by hand. Selecting another row
    // proposes the default for that row again, −5 here.
    EXPECT_EQ(b["blijft"], 30);
    EXPECT_EQ(b["ander"], -5);
    // The ids are in the order a, b, c: 0 is "Over twintig", 1 "Over drie" and 2 "Beurs".
    const auto id = [&](int i) { return b["ids"][i]; };
    // Closing sends the minutes from the list box along as well. The index is null for
    // appointments outside a series, and a start has 16 characters, as in 2026-12-09T11:00, for an
    // all-day one too.
    EXPECT_EQ(b["verzoeken"], (SJson{{"sluiten", 10, {{id(2), nullptr, 16}}}, {"uitstellen", -5, {{id(0), nullptr, 16}}}}));
    EXPECT_EQ(b["na"], (SJson{"Over drie"})) << "the snoozed one comes back 5 minutes before its start";

    const SJson& d = w.back();
    SCOPED_TRACE(d.dump(1));
    ASSERT_EQ(d["reeksRijen"].size(), 2u);
    // The keys must differ although both entries come from one series and have the same title;
    // with equal keys, selecting or closing one would also hit the other.
    EXPECT_NE(d["reeksRijen"][0][0], d["reeksRijen"][1][0]);
    EXPECT_EQ(d["open"]["titel"].size(), 1u);
    EXPECT_EQ(d["open"]["dag"], true);
    EXPECT_EQ(d["open"]["blok"], true) << "the appointment is drawn in the week shown";
    // The row count is compared with the one before the click, so the entry stays on the list
    // until the program has accepted the dismissal.
    EXPECT_EQ(d["mislukt"], (SJson{true, "Agenda (herinnering): database is locked"}));
    EXPECT_EQ(d["uit"], (SJson{false, false}));
    EXPECT_EQ(d["aandacht"], true);
    // gdbus is started and not waited for.
    std::string regels;
    // The reply to "aandacht" can arrive before the script has written its line, so the log is
    // read again until the text is there. The last reading stays in regels for the check below.
    vz::test::afwachten([&] { regels = vz::toets::bestand_lezen(log); return regels.find("meer") != std::string::npos; });
    // Two kinds of escaping meet here. In the body, < > and & become entities, so tags are shown
    // as typed. Then both texts become quoted strings for gdbus, with a backslash before each
    // quote and each backslash: the typed \n, two characters, arrives as \\n and not as a line
    // break. The empty list and the empty dictionary carry their types, since gdbus cannot tell
    // these from an empty value.
    EXPECT_NE(regels.find("call|--session|--dest|org.freedesktop.Notifications|--object-path|/org/freedesktop/Notifications|"
                          "--method|org.freedesktop.Notifications.Notify|\"VELDORIX ZEV\"|uint32 0|\"\"|\"1 \\\"herinnering\\\"\"|"
                          "\"Over &lt;b&gt;drie&lt;/b&gt; &amp; meer\\\\n\"|@as []|@a{sv} {}|int32 -1|"),
              std::string::npos)
        << regels;
}

// Checks the same week and month in English. The language is read from the browser's storage, so a
// first run only stores it and makes the appointments, and a second run opens the tab with it. The
// last step sets Dutch again.
TEST_F(AgendaScherm, EngelseTeksten) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // A run of its own with a single step; storage and database carry over to the next one. The
    // ASSERT stops the test here if the appointments could not be made.
    ASSERT_EQ(draai({"localStorage.setItem('taal', 'en');\n" + AFSPRAKEN}).size(), 1u);
    auto w = draai({
        TIJDZONE, OPEN + R"(
const nacht = blok('Nachtdienst');
return { titel: ag('.ag-titel').textContent, tab: tekst('#tabs [data-tab=agenda]'), google: ag('.ag-google').title,
  knoppen: alle('.ag-balk > .btn').map(b => b.textContent), heleDag: tekst('#agenda .ag-wbalken .ag-goot'),
  vinken: alle('.ag-vink').map(v => v.textContent), kop: alle('.ag-dkop .ag-dnaam').map(e => e.textContent),
  tip: blok('Klantbezoek').title, factuur: ag('.ag-item.ag-c-vervaldata').title };)",
        "@schermafdruk " + afdruk("agenda-week-en.png") + " 1440x900",
        R"(
klik('#agenda .ag-maand');
await wacht(() => ag('.ag-maandview'));
await wachtTotRustig();
return { titel: ag('.ag-titel').textContent, meer: tekst('#agenda .ag-meer'), week: ag('button.ag-mweeknr').title };)",
        "@schermafdruk " + afdruk("agenda-maand-en.png") + " 1440x900",
        R"(localStorage.setItem('taal', 'nl'); return true;)",
    });
    // Six results: time zone, week, screenshot, month, screenshot and the language put back. The
    // texts are therefore at 1 and 3.
    ASSERT_EQ(w.size(), 6u);
    const SJson& a = w[1];
    SCOPED_TRACE(a.dump(1));
    EXPECT_EQ(a["titel"], "7 – 13 December 2026 week 50");
    EXPECT_EQ(a["tab"], "Calendar");
    EXPECT_EQ(a["google"], "Google Calendar: linked with zoo@x");
    EXPECT_EQ(a["knoppen"], (SJson{"‹", "Today", "›", "Google Calendar", "Refresh", "Print", "Settings", "New appointment"}));
    EXPECT_EQ(a["heleDag"], "all day");
    // The same numbers as in the Dutch test: the language changes the words and not what is
    // loaded.
    EXPECT_EQ(a["vinken"], (SJson{"Appointments7", "Due dates1", "Google3"}));
    EXPECT_EQ(a["kop"], (SJson{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    // What the user typed, the title and the place, stays as it was; only the program's own words
    // are translated.
    EXPECT_EQ(a["tip"], "Klantbezoek\n09:30 – 11:00\nUtrecht\n🔔 15 minutes before");
    // The day name follows the language, while the date and the amount keep the Dutch notation
    // with hyphens and a decimal comma.
    EXPECT_EQ(a["factuur"], "Invoice F2026-1 for Bakkerij <b>Vos</b>\nDue on Thu 10-12-2026\nOutstanding: € 605,00\nOverdue\nClick: view the document");
    EXPECT_EQ(w[3]["titel"], "December 2026");
    EXPECT_EQ(w[3]["meer"], "+2 more");
    // The first week button of the month, for the row that starts on 30 November.
    EXPECT_EQ(w[3]["week"], "Week 49: week view");
}
