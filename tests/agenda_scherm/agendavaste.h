// The calendar screen's test fixture, shared by the screen's and the dialogs' tests: a new
// database, the Google stand-in with two calendars and the link in the program's own
// credential file store, the page helpers and the appointments of the week of 7 December 2026.
#pragma once

#include <stdlib.h>
#include <cstdlib>
#include <ctime>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../agenda/google_nep.h"
#include "gereedschap.h"
#include "overname/nieuw.h"
#include "platform/sleutelbos.h"
#include "schermstappen.h"

namespace {

namespace fs = std::filesystem;
using vz::toets::SJson;

// Every opdracht is kept (`vraag`); `window.houd(cmd, args)` may hold a reply back until the
// promise it answers resolves, `window.weiger(cmd, args)` may answer a failure text instead.
// `toasts` collects what the toast bar showed. Google requests are counted by the stand-in.
const std::string HULP = R"(
await wacht(() => window.vzKlaar);
if (!window.vraag) {
  window.vraag = [];
  window.toasts = [];
  const echteToast = window.toast;
  window.toast = (s, ms) => { window.toasts.push(String(s)); echteToast(s, ms); };
  const echt = window.api;
  window.api = async (cmd, args) => {
    window.vraag.push([cmd, JSON.parse(JSON.stringify(args ?? {}))]);
    if (window.houd) { const p = window.houd(cmd, args); if (p) await p; }
    const f = window.weiger && window.weiger(cmd, args);
    if (f) throw f;
    return echt(cmd, args);
  };
}
const vragen = c => vraag.filter(v => v[0] === c);
const ag = s => q('#agenda ' + s);
const alle = s => [...document.querySelectorAll('#agenda ' + s)];
const dag = d => ag('.ag-dag[data-dag="' + d + '"]');
const blokken = d => [...dag(d).querySelectorAll('.ag-blok')];
const blok = titel => alle('.ag-blok').find(b => b.querySelector('.ag-tekst').textContent === titel);
const geladen = async n => { await wacht(() => vragen('agenda').length >= n); await wachtTotRustig(); };
const klik = s => q(s).click();
)" + std::string(vz::toets::DOCUMENT_HULP);

// The appointments of the week of 7 December 2026 and the days around it, and an invoice due
// on Thursday 10 December.
const std::string AFSPRAKEN = R"(
const a = (titel, start, eind, extra = {}) => api('afspraak_opslaan', { titel, start, eind, ...extra });
const labels = (await api('agenda_label_opslaan', { naam: 'Klant', kleur: '#2e7d32' })).labels;
const klant = labels.find(l => l.naam === 'Klant').id;
const ids = {};
ids.overleg = (await a('Overleg', '2026-12-07T09:00', '2026-12-07T10:00', { locatie: 'Kantoor' })).id;
ids.bezoek = (await a('Klantbezoek', '2026-12-07T09:30', '2026-12-07T11:00', { label: klant, locatie: 'Utrecht', herinnering: 15 })).id;
ids.nul = (await a('Telefoontje', '2026-12-08T08:00', '2026-12-08T08:00')).id;
ids.nacht = (await a('Nachtdienst', '2026-12-08T22:00', '2026-12-09T02:00')).id;
ids.congres = (await a('Congres', '2026-12-10T09:00', '2026-12-11T09:00')).id;
ids.reeks = (await a('Weekstart', '2026-12-01T08:30', '2026-12-01T09:15', { herhaling: { soort: 'week' }, label: klant })).id;
ids.boos = (await a('<img src=x onerror=alert(1)>', '2026-12-09T13:00', '2026-12-09T14:00')).id;
for (let i = 1; i <= 5; ++i) await a('Taak ' + i, '2026-12-16T' + pad(8 + i) + ':00', '2026-12-16T' + pad(8 + i) + ':30');
const k = (await api('klant_save', { klant: { Bedrijfsnaam: 'Bakkerij <b>Vos</b>', IsBedrijf: 1 } })).klantId;
ids.factuur = await doc(k, 0, '2026-12-10', [regel('Broodkratten', 125, 4)]);
window.ids = ids;
return ids;
)";

// A step that begins with this gets no helpers (they wait on timers).
const std::string ZONDER_HULP = "// zonder hulp\n";

class AgendaScherm : public ::testing::Test {
protected:
    vz::toets::Schermmap tmp;
    vz::test::NepGoogle nep;
    fs::path db() const { return tmp.pad / "veldorix.sqlite"; }

    void SetUp() override {
        auto r = vz::database_nieuw_maken(db().string());
        ASSERT_TRUE(r) << r.error();
        // Two calendars: the primary one with a colour, and one whose colour is no colour.
        nep.api([this](const httplib::Request& v, httplib::Response& a) {
            if (v.path == "/calendar/v3/users/me/calendarList") {
                a.set_content(R"({"items":[{"id":"werk@x","summary":"Werk","selected":true,"backgroundColor":"red;background:url(x);"},
                                           {"id":"zoo@x","summary":"zoo","primary":true,"backgroundColor":"#9fe1e7"}]})",
                              "application/json");
            } else if (v.get_param_value("timeMin").starts_with("2027")) {
                a.status = 500;
                a.set_content(R"({"error":{"message":"kapot"}})", "application/json");
            } else if (v.path.find("zoo%40x/events") != std::string::npos || v.path.find("zoo@x/events") != std::string::npos) {
                a.set_content(R"({"items":[
                  {"id":"g1","summary":"<b>Sprint</b>","location":"Zaal <i>3</i>",
                   "description":"<p>Neem mee: &lt;img src=x onerror=alert(2)&gt;</p>",
                   "start":{"dateTime":"2026-12-11T10:00:00+01:00"},"end":{"dateTime":"2026-12-11T11:30:00+01:00"},
                   "htmlLink":"https://www.google.com/calendar/event?eid=g1"},
                  {"id":"g2","summary":"Kerstvrij","start":{"date":"2026-12-24"},"end":{"date":"2026-12-27"}}]})",
                              "application/json");
            } else if (v.path.find("/events") != std::string::npos) {
                a.set_content(R"({"items":[{"id":"w1","summary":"Werkoverleg","start":{"dateTime":"2026-12-11T14:00:00+01:00"},
                                           "end":{"dateTime":"2026-12-11T15:00:00+01:00"}}]})",
                              "application/json");
            } else {
                a.set_content(R"({"items":[]})", "application/json");
            }
        });
        vz::test::Omgeving appdata("APPDATA", (tmp.pad / "roaming").string());
        vz::test::Omgeving profiel("VELDORIX_PROFIEL", std::nullopt);
        ASSERT_TRUE(vz::sleutelbos_bewaren(vz::Sleutelbos{vz::SleutelbosSoort::bestand}, vz::google_sleutel_naam(),
                                           R"({"account":"zoo@x","refresh":"R1"})"));
    }
    std::vector<SJson> draai(std::vector<std::string> stappen) {
        for (auto& s : stappen) {
            if (s.starts_with(ZONDER_HULP)) s = s.substr(ZONDER_HULP.size());
            else if (!s.starts_with("@")) s = HULP + s;
        }
        std::vector<std::string> omgeving{"VELDORIX_DB=" + db().string(), "TZ=" + tijdzone_,
                                          "VELDORIX_API=" + nep.adres() + "/veldorix-api/index.php",
                                          "VELDORIX_GOOGLE_API=" + nep.adres() + "/calendar/v3"};
        omgeving.insert(omgeving.end(), extra_.begin(), extra_.end());
        auto r = vz::toets::stappen_draaien(tmp.pad, stappen, omgeving, {"DBUS_SESSION_BUS_ADDRESS", "VELDORIX_PROFIEL"});
        EXPECT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
        if (r.waarden.size() != stappen.size()) {
            ADD_FAILURE() << r.run.fout << "\n" << r.run.uit;
            return std::vector<SJson>(stappen.size());
        }
        return r.waarden;
    }
    // Where a screenshot goes: VZ_SCHERMAFDRUK_MAP when set, else the test's own folder.
    std::string afdruk(const std::string& naam) const {
        const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
        return (((m && *m) ? fs::path(m) : tmp.pad) / naam).string();
    }
    std::vector<std::string> extra_;  // more environment entries of a test
    std::string tijdzone_ = "Europe/Amsterdam";  // the program's and the page's zone
    // A zone of whole hours in which it is now about noon: a test on the real clock that
    // makes appointments minutes from now then keeps them on today, at any hour it runs.
    static std::string zone_rond_het_middaguur() {
        const std::time_t nu = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&nu, &utc);
        const int verschil = 12 - utc.tm_hour;  // -11 … 12, hours ahead of UTC
        // The Etc zones count the other way: Etc/GMT-5 is five hours ahead of UTC.
        return verschil == 0 ? "Etc/GMT" : "Etc/GMT" + std::string(verschil > 0 ? "-" : "+") + std::to_string(std::abs(verschil));
    }
    std::size_t google_events() {
        std::size_t n = 0;
        for (const auto& v : nep.verzoeken("/calendar/v3/calendars")) n += v.target.find("/events") != std::string::npos;
        return n;
    }
};

const std::string TIJDZONE = R"(@devtools Emulation.setTimezoneOverride {"timezoneId":"Europe/Amsterdam"})";
const std::string OPEN = R"(
klokOp('2026-12-09T10:17:00');
localStorage.removeItem('agenda.toon');
localStorage.removeItem('agenda.weergave');
toonTab('agenda');
await wacht(() => alle('.ag-blok').length > 0 && ag('.ag-c-google.ag-blok'));
await wachtTotRustig();
)";

}  // namespace
