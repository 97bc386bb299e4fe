// The calendar print through the real window on a new database: real appointments saved with
// afspraak_opslaan and read back with agenda, laid out by AgendaAfdruk in the page and made
// into PDFs by agenda_pdf; a stand-in zenity answers the save dialog (cancelling it first), a
// recording xdg-open stands in for the desktop. The PDFs are read back with pdfinfo,
// pdftotext and qpdf; the layout figures are read from the document in the page.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "tools/afwachten.h"
#include "pdflezen.h"
#include "overname/nieuw.h"
#include "schermstappen.h"

namespace {

namespace fs = std::filesystem;
using vz::toets::SJson;
using vz::test::opdracht_uitvoer;
using vz::test::shell;

// Page helpers: local dates, the fetch of a style's period, a document parsed without running
// anything, and a print through agenda_pdf as the print dialog makes it.
const std::string HULP = R"(
await wacht(() => window.vzKlaar);
const D = (j, m, d) => new Date(j, m - 1, d);
const iso = d => d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate());
const haal = async (stijl, van, tot) => { const r = AgendaAfdruk.bereik(stijl, van, tot); return (await api('agenda', { van: iso(r.van), tot: iso(r.tot) })).items; };
const ontleed = h => new DOMParser().parseFromString(h, 'text/html');
const teksten = (d, s) => [...d.querySelectorAll(s)].map(e => e.textContent);
const afdruk = async (stijl, van, tot, opties = {}, opslaan = false) => {
  const a = AgendaAfdruk.maak({ stijl, van, tot, items: await haal(stijl, van, tot), opties });
  return { naam: a.naam, liggend: a.liggend, pad: await invoke('agenda_pdf', { html: a.html, naam: a.naam, liggend: a.liggend, opslaan, taal: TAAL }) };
};
)";

// The appointments: three overlapping ones, an all-day one of three days and one of the
// Sunday before, one through midnight, one before the hours, a title that looks like markup,
// seven all-day ones on one Monday, a weekly series with a label colour, and seven short ones
// on one day of March.
const std::string AFSPRAKEN = R"(
const a = (titel, start, eind, extra = {}) => api('afspraak_opslaan', { titel, start, eind, ...extra });
const labels = (await api('agenda_label_opslaan', { naam: 'Klant', kleur: '#2e7d32' })).labels;
const klant = labels.find(l => l.naam === 'Klant').id;
await a('Overleg', '2026-12-07T09:00', '2026-12-07T10:00', { locatie: 'Kantoor', notitie: 'Agenda doornemen\nNotulen' });
await a('Klantbezoek', '2026-12-07T09:30', '2026-12-07T11:00', { label: klant, locatie: 'Utrecht' });
await a('Lunch', '2026-12-07T10:30', '2026-12-07T11:30');
await a('Beurs', '2026-12-07', '2026-12-09', { heleDag: true });
await a('Zondagmarkt', '2026-12-06', '2026-12-06', { heleDag: true });
await a('Nachtdienst', '2026-12-07T22:00', '2026-12-08T02:00');
await a('Vroeg', '2026-12-08T06:00', '2026-12-08T06:30');
await a('<img src=x onerror=alert(1)>', '2026-12-09T13:00', '2026-12-09T14:00');
for (let i = 1; i <= 7; ++i) await a('Vrij ' + i, '2026-12-14', '2026-12-14', { heleDag: true });
await a('Weekstart', '2026-12-01T08:30', '2026-12-01T09:15', { herhaling: { soort: 'week' }, label: klant });
for (let i = 0; i < 7; ++i) await a('Taak ' + (i + 1), '2026-03-10T' + pad(8 + i) + ':00', '2026-03-10T' + pad(8 + i) + ':30');
return true;
)";

struct Opstelling {
    vz::toets::Schermmap tmp;
    // This path and the two below are built from `tmp.pad`. Members are initialised in the order
    // they are declared, so `tmp` has to stay above them.
    fs::path db = tmp.pad / "veldorix.sqlite";
    fs::path bin = tmp.pad / "bin";
    fs::path gekozen = tmp.pad / "opgeslagen" / "dagen.pdf";

    // Builds everything a run needs before the first `draai`. A failed database check is reported
    // without stopping, because gtest's fatal ASSERT macros cannot be used in a constructor.
    Opstelling() {
        auto r = vz::database_nieuw_maken(db.string());
        EXPECT_TRUE(r) << r.error();
        fs::create_directories(bin);
        // Only the folder is made here. `dagen.pdf` itself does not exist until a saved print puts
        // it there.
        fs::create_directories(gekozen.parent_path());
        // zenity cancels the first save dialog and answers every later one with `gekozen`.
        const fs::path keer = tmp.pad / "keer";
        // Each call of the script is a new process, so the number of calls is kept in a file that
        // gains one line per call. The line is added before it is counted: the first call counts 1
        // and exits with 1 without printing a path, the second counts 2 and prints `gekozen`. The
        // arguments are logged before that choice, so a cancelled dialog leaves its arguments in
        // zenity.log too.
        std::ofstream(bin / "zenity") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " << shell((tmp.pad / "zenity.log").string())
                                      << "\necho x >> " << shell(keer.string()) << "\n[ $(wc -l < " << shell(keer.string())
                                      << ") -eq 1 ] && exit 1\necho " << shell(gekozen.string()) << "\n";
        // Writes one log line per call with each argument in its own brackets: a path split at a
        // space would show as `[a][b]` instead of `[a b]`. The newline comes last, so the number
        // of newlines is the number of calls that have finished logging.
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> "
                                        << shell((tmp.pad / "xdg.log").string()) << "\necho >> "
                                        << shell((tmp.pad / "xdg.log").string()) << "\n";
        // A file written through ofstream has no execute bit, and without it the search along PATH
        // would not run these scripts. The streams above are temporaries, so both files are
        // already closed here.
        for (const char* n : {"zenity", "xdg-open"}) fs::permissions(bin / n, fs::perms::owner_all);
    }
    // Runs the steps in order and returns one value per step. Each step gets the helpers of HULP
    // put in front, because its constants are local to that step; a step that starts with `@` is
    // passed on unchanged. The checks inside do not stop the test, so a caller must assert the
    // size of the result before indexing it.
    std::vector<SJson> draai(const std::vector<std::string>& stappen) {
        std::vector<std::string> met;
        for (const auto& s : stappen) met.push_back(s.starts_with("@") ? s : HULP + s);
        auto r = vz::toets::stappen_draaien(
            tmp.pad, met,
            {"VELDORIX_DB=" + db.string(), "DISPLAY=:99", "PATH=" + bin.string() + ":" + std::getenv("PATH")});
        EXPECT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
        EXPECT_EQ(r.waarden.size(), stappen.size()) << r.run.fout << "\n" << r.run.uit;
        return r.waarden;
    }
    // Where the PDFs are kept to be looked at: VZ_SCHERMAFDRUK_MAP when set.
    void bewaar(const std::string& pad, const std::string& naam) const {
        const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
        // An empty variable counts as not set. The folder it names must already exist: this form
        // of copy_file throws when it cannot write the copy, and that fails the test.
        if (m && *m) fs::copy_file(pad, fs::path(m) / naam, fs::copy_options::overwrite_existing);
    }
};

std::string pdfinfo(const std::string& pad) { return opdracht_uitvoer("pdfinfo " + shell(pad)); }
// Gives -1 when pdfinfo printed no page count, so that a missing or unreadable PDF fails the
// comparison in the test instead of throwing in stoi.
int paginas(const std::string& pad) {
    std::smatch m;
    // The text needs a name of its own: the match holds iterators into it, and they are still read
    // after the search.
    const std::string info = pdfinfo(pad);
    return std::regex_search(info, m, std::regex("Pages:\\s+([0-9]+)")) ? std::stoi(m[1]) : -1;
}
std::string maat(const std::string& pad) { return vz::test::paginamaat(pad); }
// `opties` goes to the shell unquoted so that it can carry several flags, such as a page range
// with -f and -l or a crop with -x, -y, -W and -H. The closing dash makes pdftotext write to
// standard output.
std::string tekst(const std::string& pad, const std::string& opties = "") {
    return opdracht_uitvoer("pdftotext -layout " + opties + " " + shell(pad) + " -");
}

// Three runs of the program share one database: Dutch with all the data, then English, then
// German. Each run ends by storing the language for the next one, so the runs cannot change
// places, and a run has to make its texts before it stores that language.
TEST(AgendaAfdrukScherm, EchteAfsprakenAlsPdfEnDeMatenVanHetDocument) {
    // qpdf is not among the programs required here; its check further down is done only when it is
    // present.
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    Opstelling o;
    auto w = o.draai({
        AFSPRAKEN,
        // The generator alone: file names, the fetch period, the layout figures.
        R"(
const maak = async (stijl, van, tot, opties = {}) => AgendaAfdruk.maak({ stijl, van, tot, items: await haal(stijl, van, tot), opties });
const namen = [
  (await maak('dag', D(2026, 12, 7), D(2026, 12, 7))).naam,
  (await maak('week', D(2026, 12, 21), D(2027, 1, 10))).naam,
  (await maak('week', D(2026, 12, 7), D(2026, 12, 20))).naam,
  (await maak('maand', D(2026, 12, 1), D(2026, 12, 31))).naam,
  (await maak('lijst', D(2026, 12, 7), D(2026, 12, 13))).naam,
];
const r = AgendaAfdruk.bereik('maand', D(2026, 3, 15), D(2026, 4, 20));
const rw = AgendaAfdruk.bereik('week', D(2026, 12, 9), D(2026, 12, 17));
// A default day page: the grid, its hours and the overlap of the three.
const dag = ontleed((await maak('dag', D(2026, 12, 7), D(2026, 12, 7), { ruimer: false })).html);
const leeg = ontleed((await maak('dag', D(2026, 12, 10), D(2026, 12, 10))).html);
const blokken = [...dag.querySelectorAll('.raster .blok')].map(b => [b.querySelector('.bk, b').textContent, b.style.left, b.style.width]);
const drie = (await haal('dag', D(2026, 12, 7), D(2026, 12, 7))).filter(i => ['Overleg', 'Klantbezoek', 'Lunch'].includes(i.titel))
  .map(i => ({ ...i, b: new Date(i.start), e: new Date(i.eind), balk: false }));
const ingedeeld = AgendaAfdruk.indelen(drie, D(2026, 12, 7), 20, 3.4, 0.3).map(b => [b.item.titel, b.kolom, b.kolommen, b.top, b.links, b.breedte]);
// 06:00-06:30 without widening: at the top of the grid, marked.
const vroeg = ontleed((await maak('dag', D(2026, 12, 8), D(2026, 12, 8), { ruimer: false })).html);
const vroegBlok = [...vroeg.querySelectorAll('.blok')].find(b => b.textContent.includes('Vroeg'));
const ruim = ontleed((await maak('dag', D(2026, 12, 8), D(2026, 12, 8))).html);
// The night shift on the default day pages of Monday and Tuesday, and a week without bars.
const nacht = async d => [...ontleed((await maak('dag', d, d)).html).querySelectorAll('.blok')].find(b => b.textContent.includes('Nachtdienst')).querySelector('.bt').textContent;
const maandag = ontleed((await maak('dag', D(2026, 12, 7), D(2026, 12, 7))).html);
const kaleWeek = ontleed((await maak('week', D(2026, 12, 21), D(2026, 12, 27))).html);
// Seven all-day ones on Monday 14 December: on the week page and on the day page.
const week = ontleed((await maak('week', D(2026, 12, 14), D(2026, 12, 20))).html);
const dag14 = ontleed((await maak('dag', D(2026, 12, 14), D(2026, 12, 14))).html);
// March 2026 as a month page; seven items on the 10th fill its cell of six lines.
const maart = ontleed((await maak('maand', D(2026, 3, 1), D(2026, 3, 31))).html);
const cel10 = [...maart.querySelectorAll('.cel')].find(c => c.querySelector('.cnr').textContent === '10' && !c.classList.contains('anders'));
// The list of the week, and the period texts.
const lijstDoc = ontleed((await maak('lijst', D(2026, 12, 7), D(2026, 12, 13))).html);
const rijen = [...lijstDoc.querySelectorAll('.ldag')].map(d => [d.querySelector('.lkop').textContent,
  ...[...d.querySelectorAll('.lr')].map(r => r.textContent)]);
const jaarwissel = ontleed((await maak('lijst', D(2026, 12, 28), D(2027, 1, 3))).html);
const csp = lijstDoc.querySelector('meta[http-equiv="Content-Security-Policy"]').getAttribute('content');
const html = (await maak('week', D(2026, 12, 7), D(2026, 12, 13))).html;
// Items as the calendar hands them, beside the stored ones: due dates, a birthday, bars that
// run in from the week before and on into the next, a colour that is no colour.
const los = [
  { agenda: 'vervaldata', titel: 'Offerte 2026-0012', klant: 'Bakkerij', cardType: 1, bedrag: 1234.5, start: '2026-12-08T00:00', heleDag: true, verlopen: true },
  { agenda: 'vervaldata', titel: 'Factuur 2026-0042', klant: 'Van Dijk', cardType: 0, bedrag: 99, valuta: 'USD', start: '2026-12-10T00:00', heleDag: true, verlopen: false },
  { agenda: 'verjaardagen', titel: 'Jan de Boer', leeftijd: 50, start: '2026-12-11T00:00', heleDag: true },
  { agenda: 'afspraken', titel: 'Reis', start: '2026-12-05T00:00', eind: '2026-12-09T00:00', heleDag: true, kleur: 'rood' },
  { agenda: 'afspraken', titel: 'Cursus', start: '2026-12-13T00:00', eind: '2026-12-16T00:00', heleDag: true },
];
const losLijst = ontleed(AgendaAfdruk.maak({ stijl: 'lijst', van: D(2026, 12, 7), tot: D(2026, 12, 13), items: los }).html);
const losWeek = ontleed(AgendaAfdruk.maak({ stijl: 'week', van: D(2026, 12, 7), tot: D(2026, 12, 13), items: los }).html);
const eigenKleur = [...lijstDoc.querySelectorAll('.lr')].find(r => r.textContent.includes('Klantbezoek')).getAttribute('style');
return {
  namen, bereik: [iso(r.van), iso(r.tot), iso(rw.van), iso(rw.tot)],
  dag: { raster: leeg.querySelector('.raster').style.height, uren: teksten(leeg, '.uur'), blokken,
    metStrook: [dag.querySelector('.strook').style.height, dag.querySelector('.raster').style.height] },
  ingedeeld,
  nacht: [await nacht(D(2026, 12, 7)), await nacht(D(2026, 12, 8)), teksten(maandag, '.uur').pop()],
  kaleWeek: [kaleWeek.querySelector('.raster').style.height, kaleWeek.querySelector('.kol').style.width, !!kaleWeek.querySelector('.strook')],
  vroeg: { tijd: vroegBlok.querySelector('.bt').textContent, top: vroegBlok.style.top, eerste: teksten(ruim, '.uur')[0] },
  week: { chips: week.querySelectorAll('.strook .chip').length, meer: teksten(week, '.strook .meer'), strook: week.querySelector('.strook').style.height },
  dag14: { chips: dag14.querySelectorAll('.strook .chip').length, meer: teksten(dag14, '.strook .meer') },
  maart: { rijen: maart.querySelectorAll('.mrij').length, hoogte: maart.querySelector('.mrij').style.height,
    eerste: maart.querySelector('.mrij .cnr').textContent, week: maart.querySelector('.mrij .wnr').textContent,
    cel10: teksten(cel10, '.mregel, .meer') },
  rijen, sub: lijstDoc.querySelector('.sub').textContent, jaarwissel: jaarwissel.querySelector('.sub').textContent,
  csp, script: /<script/i.test(html),
  img: lijstDoc.querySelectorAll('img').length, lang: lijstDoc.documentElement.lang,
  titel: lijstDoc.title,
  los: [...losLijst.querySelectorAll('.lr')].map(r => [r.textContent, r.getAttribute('style')]),
  balken: [...losWeek.querySelectorAll('.strook .chip')].map(c => [c.textContent, c.className]),
  eigenKleur,
};)",
        // Through agenda_pdf: a week print, a day print saved after a cancelled dialog, a month
        // print and a long list.
        R"(
const weken = await afdruk('week', D(2026, 12, 7), D(2026, 12, 27));
const weg = await afdruk('dag', D(2026, 12, 7), D(2026, 12, 8), {}, true);
const dagen = await afdruk('dag', D(2026, 12, 7), D(2026, 12, 8), { notitievak: true }, true);
const maand = await afdruk('maand', D(2026, 12, 1), D(2026, 12, 31));
const lijst = await afdruk('lijst', D(2026, 12, 1), D(2027, 2, 28), { leeg: true });
localStorage.setItem('taal', 'en');
return { weken, weg, dagen, maand, lijst };)",
    });
    ASSERT_EQ(w.size(), 3u);
    const SJson& g = w[1];
    // 21 December to 10 January covers weeks 52 and 53 of 2026 and week 1 of 2027, so both years
    // are in the name. Weeks 50 and 51 share a year, which is then written once, at the end.
    EXPECT_EQ(g["namen"], (SJson{"Agenda 07-12-2026.pdf", "Agenda week 52 2026 tot en met week 1 2027.pdf",
                                 "Agenda week 50 tot en met 51 2026.pdf", "Agenda december 2026.pdf",
                                 "Agenda 07-12-2026 tot en met 13-12-2026.pdf"}));
    // A month print fetches whole weeks around whole months: 15 March widens to 1 March, a Sunday,
    // whose week starts on 23 February, and 20 April widens to 30 April, whose week ends on 3 May.
    // A week print goes from Wednesday the 9th back to Monday the 7th and from Thursday the 17th
    // on to Sunday the 20th.
    EXPECT_EQ(g["bereik"], (SJson{"2026-02-23", "2026-05-03", "2026-12-07", "2026-12-20"}));
    // Measured on 10 December, a day without appointments, so nothing widens the hours and no
    // strip of bars takes height.
    EXPECT_EQ(g["dag"]["raster"], "250mm");
    // Monday the 7th has one all-day item. Its strip is taken from the grid, so the two together
    // keep the height of the empty day: 5.4 + 244.6 = 250.
    EXPECT_EQ(g["dag"]["metStrook"], (SJson{"5.4mm", "244.6mm"})) << "one lane of bars: 4 + 1.4 mm";
    // Twelve labels, one for the start of each hour, so the last one, 18:00, stands for the hour
    // up to 19:00.
    ASSERT_EQ(g["dag"]["uren"].size(), 12u) << g["dag"];
    EXPECT_EQ(g["dag"]["uren"][0], "07:00");
    EXPECT_EQ(g["dag"]["uren"][11], "18:00");
    // Two columns; the third takes the first again.
    EXPECT_EQ(g["ingedeeld"], (SJson{{"Overleg", 0, 2, 180, 0, 50}, {"Klantbezoek", 1, 2, 190, 50, 50}, {"Lunch", 0, 2, 210, 0, 50}}));
    // The three overlapping appointments and the night shift. The shift keeps a block although
    // this page was made without widening and 22:00 lies after the last hour; Beurs is in the
    // strip and does not count.
    EXPECT_EQ(g["dag"]["blokken"].size(), 4u) << g["dag"];
    // One appointment seen from two pages: each names the day only for the end that falls on the
    // other date.
    EXPECT_EQ(g["nacht"], (SJson{"22:00 – di 02:00", "ma 22:00 – 02:00", "23:00"})) << "Monday's grid runs to midnight";
    // This week has no all-day item, so the strip is left out altogether rather than drawn empty.
    // Seven columns of 37.86 mm make 265.02 mm.
    EXPECT_EQ(g["kaleWeek"], (SJson{"156.5mm", "37.86mm", false}));  // with the night shift from 22:00
    // The text and the position come from the page made with `ruimer: false`, where 06:00 lies
    // above the first hour: the block is held at the top edge and the arrow shows that it starts
    // earlier. The first hour checked after them comes from a page with the default options.
    EXPECT_EQ(g["vroeg"]["tijd"], "▲ 06:00") << "a block of one line shows only its start";
    EXPECT_EQ(g["vroeg"]["top"], "0mm");
    EXPECT_EQ(g["vroeg"]["eerste"], "00:00") << "the night shift from Monday pulls Tuesday's grid to midnight";
    // A day and a week page have different limits for the same seven items, but nothing goes
    // uncounted: 3 shown and 4 counted on the week page, 5 shown and 2 counted on the day page.
    EXPECT_EQ(g["week"]["chips"], 3);
    EXPECT_EQ(g["week"]["meer"], (SJson{"+ 4 meer"}));
    EXPECT_EQ(g["week"]["strook"], "17mm");
    EXPECT_EQ(g["dag14"]["chips"], 5);
    EXPECT_EQ(g["dag14"]["meer"], (SJson{"+ 2 meer"}));
    // 1 March 2026 is a Sunday, so the first row runs from 23 February and holds six days of
    // February. Those six and the 31 of March make 37 cells, more than five rows can hold.
    EXPECT_EQ(g["maart"]["rijen"], 6);
    EXPECT_EQ(g["maart"]["hoogte"], "26.42mm");
    EXPECT_EQ(g["maart"]["eerste"], "23");
    EXPECT_EQ(g["maart"]["week"], "9");
    // Six lines: five items and the count of the other two.
    ASSERT_EQ(g["maart"]["cel10"].size(), 6u) << g["maart"];
    EXPECT_EQ(g["maart"]["cel10"][0], "08:00 Taak 1");
    EXPECT_EQ(g["maart"]["cel10"][5], "+ 2 meer");
    // The parts of a row run together because textContent joins them without a separator. An item
    // of several days returns under each day it touches: in full on the first, then with an arrow
    // and its end, then as the last day. The comparison is exact, so the absence of Thursday to
    // Sunday also shows that days without items are left out by default.
    const SJson verwacht = {
        {"Maandag 7 december 2026", "Hele dag t/m wo 09-12-2026Beurs", "09:00 – 10:00OverlegKantoorAgenda doornemen\nNotulen",
         "09:30 – 11:00KlantbezoekUtrecht", "10:30 – 11:30Lunch", "22:00 – di 08-12-2026 02:00Nachtdienst"},
        {"Dinsdag 8 december 2026", "↳ t/m wo 09-12-2026 · Beurs", "↳ tot 02:00 · Nachtdienst", "06:00 – 06:30Vroeg",
         "08:30 – 09:15Weekstart↻ Elke week op di"},
        {"Woensdag 9 december 2026", "↳ laatste dag · Beurs", "13:00 – 14:00<img src=x onerror=alert(1)>"},
    };
    EXPECT_EQ(g["rijen"], verwacht) << "Sunday's all-day item ends where the period begins and is not listed";
    // A period inside one month names the month and year once; the one across New Year writes both
    // dates in full.
    EXPECT_EQ(g["sub"], "7 – 13 december 2026");
    EXPECT_EQ(g["jaarwissel"], "28 december 2026 – 3 januari 2027");
    EXPECT_EQ(g["csp"], "default-src 'none'; style-src 'unsafe-inline'");
    // Looked for in the generated text itself, while the next check counts elements in the parsed
    // list. An appointment title there reads like an img tag; if it were put in unescaped, the
    // parser would make an element of it and the count would be 1.
    EXPECT_EQ(g["script"], false);
    EXPECT_EQ(g["img"], 0);
    EXPECT_EQ(g["lang"], "nl");
    EXPECT_EQ(g["titel"], "Agenda 07-12-2026 tot en met 13-12-2026");
    // Worked out for the red part of #2e7d32, which is 46: 45 % colour on white gives 255 - 209 ×
    // 0.45 = 160.95, rounded to 161 or a1, and 75 % gives 34.5, rounded to 35 or 23.
    EXPECT_EQ(g["eigenKleur"], "--a:#a1c5a3;--b:#235e26") << "the label colour 45 % into white, and 75 % into black";
    // The end of these all-day items is exclusive: Reis ends at midnight on the 9th, so its last
    // day is the 8th, and Cursus ends on the 15th. Reis began before the period, so its first row
    // also gives the start date. `rood` is not a usable colour, and Reis gets the same pair as
    // Cursus, which has none. Without a currency the amount is in euros; USD is written as its
    // code.
    const SJson los = SJson::array({
        {"Hele dag, za 05-12-2026 t/m di 08-12-2026Reis", "--a:#e6effa;--b:#1f5ea8"},
        {"↳ laatste dag · Reis", "--a:#e6effa;--b:#1f5ea8"},
        {"Geldig totOfferte 2026-0012 · BakkerijBedrag € 1.234,50 · verlopen", "--a:#fde7e5;--b:#b42318"},
        {"VervaltFactuur 2026-0042 · Van DijkOpenstaand USD 99,00", "--a:#fdf0d9;--b:#c27a00"},
        {"VerjaardagJan de Boer (50)", "--a:#f7e9f4;--b:#9b3d8a"},
        {"Hele dag t/m di 15-12-2026Cursus", "--a:#e6effa;--b:#1f5ea8"},
    });
    EXPECT_EQ(g["los"], los);
    // The list above repeats Reis under both of its days, but here it is one bar over Monday and
    // Tuesday, hence five entries against six. The arrows and the classes `voor` and `na` mark a
    // bar that continues outside the week on that side.
    const SJson balken = SJson::array({
        {"◂ Reis", "chip balk voor"},
        {"Offerte 2026-0012 · Bakkerij", "chip balk"},
        {"Factuur 2026-0042 · Van Dijk", "chip balk"},
        {"Jan de Boer (50)", "chip balk"},
        {"Cursus▸", "chip balk na"},
    });
    EXPECT_EQ(g["balken"], balken);

    const SJson& p = w[2];
    // The first save dialog is the one that zenity cancels: the command then returns null instead
    // of a path. The second print with `opslaan` gets the answer `gekozen`, so these two calls
    // have to stay in this order.
    EXPECT_TRUE(p["weg"]["pad"].is_null()) << p;
    ASSERT_TRUE(p["weken"]["pad"].is_string()) << p;
    const std::string weken = p["weken"]["pad"], maand = p["maand"]["pad"], lijst = p["lijst"]["pad"];
    EXPECT_EQ(p["dagen"]["pad"], o.gekozen.string());
    const std::string dagen = o.gekozen.string();
    EXPECT_EQ(fs::path(weken).filename(), "Agenda week 50 tot en met 52 2026.pdf");
    // The file lies one folder deeper than `afdruk`; the name of the folder in between is not
    // checked.
    EXPECT_EQ(fs::path(weken).parent_path().parent_path().filename(), "afdruk");
    EXPECT_EQ(fs::path(lijst).filename(), "Agenda 01-12-2026 tot en met 28-02-2027.pdf");
    EXPECT_EQ(maat(weken), "landscape A4");
    EXPECT_EQ(maat(maand), "landscape A4");
    EXPECT_EQ(maat(dagen), "portrait A4");
    EXPECT_EQ(maat(lijst), "portrait A4");
    // One page for each week, day or month in the period: 7 to 27 December is three weeks, and the
    // box for notes does not push the two days onto extra pages.
    EXPECT_EQ(paginas(weken), 3);
    EXPECT_EQ(paginas(dagen), 2);
    EXPECT_EQ(paginas(maand), 1);
    const int n = paginas(lijst);
    // Only a lower limit, because the length depends on how the rows fall. With `leeg` the list
    // prints all 90 days from 1 December to 28 February, including the empty ones.
    EXPECT_GE(n, 3);
    // Untagged: tagging hundreds of pages would take most of a long list's time.
    EXPECT_TRUE(std::regex_search(pdfinfo(lijst), std::regex("Tagged:\\s+no"))) << pdfinfo(lijst);
    const std::string week3 = tekst(weken, "-f 3 -l 3");
    EXPECT_NE(week3.find("Week 52"), std::string::npos) << week3;
    EXPECT_NE(week3.find("21 – 27 december 2026"), std::string::npos) << week3;
    const std::string week1 = tekst(weken, "-f 1 -l 1");
    for (const char* s : {"Week 50", "Nachtdienst", "Beurs", "<img src=x"}) EXPECT_NE(week1.find(s), std::string::npos) << s;
    const std::string dag = tekst(dagen, "-f 1 -l 1");
    for (const char* s : {"Maandag 7 december 2026", "week 50", "Notities", "Overleg"})
        EXPECT_NE(dag.find(s), std::string::npos) << s << "\n" << dag;
    EXPECT_NE(tekst(maand).find("December 2026"), std::string::npos);
    // The bottom margin (12 mm, 34 pt) of the list's pages holds the print line and the page count.
    const std::string voet1 = tekst(lijst, "-f 1 -l 1 -x 0 -y 806 -W 596 -H 36");
    // pdftotext takes the crop at 72 dots an inch, so in points: A4 is 842 high, and from 806 a
    // strip of 36 covers the bottom margin. Text found here is really in the margin and not in the
    // list.
    EXPECT_NE(voet1.find("Pagina 1 van " + std::to_string(n)), std::string::npos) << voet1;
    EXPECT_NE(voet1.find("Afgedrukt "), std::string::npos) << voet1;
    const std::string voetN = tekst(lijst, "-f " + std::to_string(n) + " -l " + std::to_string(n) + " -x 0 -y 806 -W 596 -H 36");
    // The last page is checked as well, so the total in the footer has to agree with the number
    // pdfinfo reports.
    EXPECT_NE(voetN.find("Pagina " + std::to_string(n) + " van " + std::to_string(n)), std::string::npos) << voetN;
    EXPECT_NE(tekst(lijst).find("Geen afspraken"), std::string::npos);
    if (vz::test::programma_aanwezig("qpdf")) {
        for (const auto& pad : {weken, dagen, maand, lijst})
            EXPECT_NE(opdracht_uitvoer("qpdf --check " + shell(pad) + " 2>&1").find("No syntax or stream encoding errors"),
                      std::string::npos)
                << pad;
    }
    // Each PDF opened once, as one argument; the cancelled one made nothing and opened nothing.
    // The opener is started, not waited for.
    const auto geopend = [&] { return vz::toets::bestand_lezen(o.tmp.pad / "xdg.log"); };
    // Four PDFs are opened, so four complete lines are awaited, with the log read again at each
    // try. The outcome of the wait is not used: the comparison below reports a missing line, and
    // also an extra one that is already in the log. The `g` inside the lambda hides the JSON value
    // of the same name.
    vz::test::afwachten([&] { const std::string g = geopend(); return std::count(g.begin(), g.end(), '\n') >= 4; });
    // In the order of the print calls. This must be compared before the English run, which prints
    // a list as well and adds a line to the same log.
    EXPECT_EQ(geopend(),
              "[" + weken + "]\n[" + dagen + "]\n[" + maand + "]\n[" + lijst + "]\n");
    const std::string zenity = vz::toets::bestand_lezen(o.tmp.pad / "zenity.log");
    // The name offered in the dialog is the generated one, although the file ends up under the
    // name that the dialog returns.
    EXPECT_NE(zenity.find("Agenda 07-12-2026 tot en met 08-12-2026.pdf"), std::string::npos) << zenity;
    o.bewaar(weken, "agenda-week.pdf");
    o.bewaar(dagen, "agenda-dag.pdf");
    o.bewaar(maand, "agenda-maand.pdf");
    o.bewaar(lijst, "agenda-lijst.pdf");

    // English, then German: the names, the period texts and the page words.
    auto en = o.draai({R"(
const week = AgendaAfdruk.maak({ stijl: 'week', van: D(2026, 12, 7), tot: D(2026, 12, 20), items: await haal('week', D(2026, 12, 7), D(2026, 12, 20)) });
const lijst = await afdruk('lijst', D(2026, 12, 7), D(2026, 12, 13));
const d = ontleed(AgendaAfdruk.maak({ stijl: 'lijst', van: D(2026, 12, 7), tot: D(2026, 12, 13), items: await haal('lijst', D(2026, 12, 7), D(2026, 12, 13)) }).html);
localStorage.setItem('taal', 'de');
return { naam: week.naam, pad: lijst.pad, sub: d.querySelector('.sub').textContent, eerste: d.querySelector('.lr .lw').textContent };)"});
    // The English texts come from the appointments saved in the first run; this run saves none
    // itself.
    ASSERT_EQ(en.size(), 1u);
    EXPECT_EQ(en[0]["naam"], "Calendar week 50 to 51 2026.pdf");
    EXPECT_EQ(en[0]["sub"], "7 – 13 December 2026");
    EXPECT_EQ(en[0]["eerste"], "All day to Wed 09-12-2026") << "the short day name of the screen language";
    const std::string enLijst = en[0]["pad"];
    // Only the words follow the language; the dates keep the order day, month, year.
    EXPECT_EQ(fs::path(enLijst).filename(), "Calendar 07-12-2026 to 13-12-2026.pdf");
    EXPECT_NE(tekst(enLijst).find("Page 1 of 1"), std::string::npos) << tekst(enLijst);

    // Nothing is printed in this run. The list and the week get no items at all, which shows that
    // the name and the period text come from the dates alone.
    auto de = o.draai({R"(
const d = ontleed(AgendaAfdruk.maak({ stijl: 'dag', van: D(2026, 12, 7), tot: D(2026, 12, 7), items: await haal('dag', D(2026, 12, 7), D(2026, 12, 7)) }).html);
const l = AgendaAfdruk.maak({ stijl: 'lijst', van: D(2026, 12, 7), tot: D(2026, 12, 13), items: [] });
const wk = AgendaAfdruk.maak({ stijl: 'week', van: D(2026, 12, 7), tot: D(2026, 12, 20), items: [] });
localStorage.setItem('taal', 'nl');
return { titel: d.querySelector('.titel').textContent, sub: d.querySelector('.sub').textContent,
  periode: ontleed(l.html).querySelector('.sub').textContent, leeg: ontleed(l.html).querySelector('.geenp').textContent, naam: wk.naam };)"});
    ASSERT_EQ(de.size(), 1u);
    EXPECT_EQ(de[0]["titel"], "Montag, 7. Dezember 2026");
    EXPECT_EQ(de[0]["sub"], "KW 50");
    EXPECT_EQ(de[0]["periode"], "7. – 13. Dezember 2026");
    // Without `leeg`, an empty list gives one sentence for the whole period instead of a line for
    // each day.
    EXPECT_EQ(de[0]["leeg"], "Keine Termine in diesem Zeitraum.");
    EXPECT_EQ(de[0]["naam"], "Kalender KW 50 bis 51 2026.pdf");
}

}  // namespace
