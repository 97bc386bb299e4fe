// Online approval of quotes through the real window: the approval link before a preview, and
// the answers fetched 30 seconds after start and then every hour on the page's clock, with a
// stand-in for the maker's service on 127.0.0.1 that counts each status request.
#include <filesystem>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "schermstappen.h"
#include "termijn_db.h"

namespace fs = std::filesystem;

namespace vz {
namespace {

using toets::SJson;

// After `@klok` the page's clock stands still and no polling step can run: a step waits on a
// promise that the recorders of toasts, warnings and reloads settle once its test holds.
constexpr const char* HULP = R"(
const wachtOpMelding = f => new Promise(k => { window.__bij = () => { if (f()) k(); }; window.__bij(); });
)";

// The first step, run before the clock is moved. It wraps the window's functions with recorders
// that the later steps read. Most pass the call on to the function they replace, but
// Factuur.ververs is only recorded. The recorders of warnings and of Factuur.ververs also call
// window.__bij, which wakes a waiting wachtOpMelding. Each entry of r is a pair of found and
// expected value, compared in C++ after the run. The count of akkoordlink_maken goes to 4 for the
// four quotes, to 5 for the refused O1104, and stays 5 once Gebruikers.mag says no.
constexpr const char* OPZET = R"(
await wacht(() => window.vzKlaar);
const r = {};
window.__toasts = [];
const o = window.toast;
window.toast = function (t, ms, ...x) { window.__toasts.push([String(t), ms]); return o.call(this, t, ms, ...x); };
window.__waarschuwingen = [];
const ow = console.warn;
console.warn = (...a) => { window.__waarschuwingen.push(a.map(String).join(' ')); ow.apply(console, a); if (window.__bij) window.__bij(); };
window.__api = {};
const echt = window.api;
window.api = (c, a) => { window.__api[c] = (window.__api[c] || 0) + 1; return echt(c, a); };
window.__ververst = []; window.__lijst = 0; window.__klanten = [];
Factuur.ververs = h => { window.__ververst.push(h); if (window.__bij) window.__bij(); };
const ol = Offertes.laad;
Offertes.laad = (...a) => { window.__lijst++; return ol(...a); };
const rk = window.reloadKlanten;
window.reloadKlanten = async id => { window.__klanten.push(id); return rk(id); };
window.currentKlant = { KlantID: 1 };

// The link before a preview: made for four quotes (one stays unanswered); the refused one shows for 9 seconds and
// zorg still resolves; without the right to change quotes nothing is asked.
for (const h of [101, 102, 103, 105]) await Akkoord.zorg(h);
r.links = [window.__api.akkoordlink_maken, 4];
const z = await Akkoord.zorg(104).then(() => 'klaar', () => 'geweigerd');
r.weigering = [[z, window.__toasts.pop()], ['klaar', ['De akkoordlink voor offerte O1104 kon niet worden aangemaakt (HTTP 500, kapot). Het document bevat daarom geen akkoordlink. Probeer het later opnieuw.', 9000]]];
const mag = Gebruikers.mag;
Gebruikers.mag = (k, n) => !(k === 'offertes' && n >= 2) && mag(k, n);
await Akkoord.zorg(101);
Gebruikers.mag = mag;
r.zonderRecht = [window.__api.akkoordlink_maken, 5];
r.nogGeenRonde = [window.__api.offerteakkoord_bijwerken || 0, 0];
// The links written above are followed by the lists as every write of this window is; the
// rounds below count their own reloads.
await wachtTotRustig();
window.__klanten.length = 0;
return r;
)";

// Scripts and clock moves alternate: the even steps return something to check, the odd ones only
// advance the page's clock. The test looks at each round from two sides, by what the page recorded
// and by what the service received.
TEST(AkkoordScherm, LinkVoorVoorbeeldEnAntwoordenOpDeKlok) {
    toets::Schermmap map;
    // The database lies in the test's own folder, and the program is pointed at it through
    // VELDORIX_DB further down.
    const fs::path db = map.pad / "akkoord.sqlite";
    {
        test::TermijnDb t;
        // Amounts 100 to 500, one line each. The page's script addresses these quotes by the
        // handles 101 to 105, the service by the numbers O1101 to O1105.
        for (int i = 0; i < 5; ++i) t.document(1, {{100.0 * (i + 1), 21}});  // O1101 ... O1105
        // VACUUM INTO writes a complete copy to a new file. The block ends right after it, so the
        // source database is gone before the window opens the copy.
        ASSERT_TRUE(t.db.uitvoeren("VACUUM INTO ?1", db.string()));
    }
    toets::Diensten d;
    // httplib answers requests on worker threads, so the round counter is only touched under this
    // lock.
    std::mutex m;
    int rondes = 0;
    // A name holding markup. If the page put it in as HTML, the image would fail to load and its
    // onerror would set window.geprikt, which the last step expects to be unset. The toast must
    // also have no child elements.
    const std::string prik = "<img src=x onerror=\"window.geprikt=1\">";
    d.dienst = [&](const SJson& j, httplib::Response& a) {
        const std::string actie = j.value("action", "");
        // Only O1104 is refused. The status and the code in this body come back in the toast as
        // "(HTTP 500, kapot)".
        if (actie == "offerte_link" && j.value("offertenummer", "") == "O1104") {
            a.status = 500;
            a.set_content(R"({"errors":[{"code":"kapot"}]})", "application/json");
            return;
        }
        // Link requests for the other quotes end here too: an empty object with status 200 is
        // enough for the link to count as made.
        if (actie != "offerte_status") {
            a.set_content("{}", "application/json");
            return;
        }
        // The program chooses the token, so the answer has to repeat the one it sent earlier with
        // offerte_link for that number. Without such a request the result is an empty string.
        auto token = [&](const std::string& nr) {
            for (const auto& v : d.verzoeken())
                if (v.value("action", "") == "offerte_link" && v.value("offertenummer", "") == nr) return v.value("token", "");
            return std::string();
        };
        int ronde = 0;
        {
            // The number is copied out under the lock, so the rest of this answer keeps its own
            // round even if another request comes in.
            std::lock_guard l(m);
            ronde = ++rondes;
        }
        SJson offertes = SJson::array();
        // Round 1 answers one quote, which gives a toast naming the quote and the person. Round 2
        // answers two at once, which gives a single toast with the count.
        if (ronde == 1) offertes.push_back({{"token", token("O1101")}, {"status", "geaccepteerd"}, {"naam", prik}});
        if (ronde == 2) {
            offertes.push_back({{"token", token("O1102")}, {"status", "geaccepteerd"}, {"naam", "Piet"}});
            offertes.push_back({{"token", token("O1103")}, {"status", "afgewezen"}, {"naam", ""}});
        }
        // From the third round on the service fails. The page must then log a warning, show no
        // toast and keep the statuses from the earlier rounds: 7 for the accepted 101 and 102, 6
        // for the rejected 103, and 2 for 104 and 105, which were never answered.
        if (ronde >= 3) {
            a.status = 503;
            a.set_content(R"({"errors":[{"code":"onderhoud"}]})", "application/json");
            return;
        }
        a.set_content(SJson{{"offertes", offertes}}.dump(), "application/json");
    };
    const std::string H = HULP;
    // Each "@klok" moves the clock on by that many milliseconds. After 15 s nothing may have been
    // asked; 16 s more makes 31 s, just past the first round at 30 s. An hour later it stands at
    // 3631 s, past the second round at 3630 s, and another hour brings the third. A second timer
    // started by laadAlles() would raise the count above 2 in the second round.
    const std::vector<std::string> stappen{
        H + OPZET,
        "@klok 15000",
        H + "return window.__api.offerteakkoord_bijwerken || 0;",
        "@klok 16000",
        // One answer: the name goes in as text. Then the main computer comes back: the shell
        // starts the approvals again, which must not make a second timer.
        H + R"(
await wachtOpMelding(() => window.__ververst.length === 1);
const [gezegd, ms] = window.__toasts.pop();
const r = {
  ronde: [window.__api.offerteakkoord_bijwerken, 1],
  toast: [[gezegd, ms], ['Offerte O1101 is online geaccepteerd door <img src=x onerror="window.geprikt=1">.', 10000]],
  alsTekst: [[q('#toast').children.length, q('#toast').textContent], [0, gezegd]],
  herladen: [[window.__lijst, window.__klanten.includes(1), [...window.__ververst]], [1, true, [101]]],
};
await laadAlles();
return r;
)",
        "@klok 3600000",
        H + R"(
await wachtOpMelding(() => window.__ververst.length === 3);
return {
  ronde: [window.__api.offerteakkoord_bijwerken, 2],
  toast: [window.__toasts.pop(), ['2 offertes zijn online beantwoord. Zie de status en het logboek van de offertes.', 10000]],
  herladen: [window.__ververst.slice(1), [102, 103]],
};
)",
        "@klok 3600000",
        H + R"(
await wachtOpMelding(() => window.__waarschuwingen.length === 1);
const rijen = toObjects(await api('offertes', {}));
return {
  ronde: [window.__api.offerteakkoord_bijwerken, 3],
  waarschuwing: [window.__waarschuwingen[0], 'offerteakkoord_bijwerken: Online akkoord op offertes ophalen lukt niet (HTTP 503, onderhoud).'],
  geenToast: [window.__toasts.length, 0],
  statussen: [rijen.filter(x => Number(x.CardsHandle) <= 105).sort((a, b) => a.CardsHandle - b.CardsHandle).map(x => Number(x.CardStatus)), [7, 7, 6, 2, 2]],
  geprikt: [window.geprikt ?? 0, 0],
};
)",
    };
    auto run = toets::stappen_draaien(map.pad, stappen, [&] {
        auto e = d.omgeving();
        e.push_back("VELDORIX_DB=" + db.string());
        return e;
    }());
    ASSERT_EQ(run.run.code, 0) << run.run.fout << "\n" << run.run.uit;
    // Clock moves deliver a value as well, so the index of a value equals the index of its step.
    // The lookups below depend on that.
    ASSERT_EQ(run.waarden.size(), stappen.size());
    // These are the steps that return an object of pairs. Step 2 returns a bare number and is
    // checked separately.
    for (std::size_t i : {0u, 4u, 6u, 8u}) {
        ASSERT_TRUE(run.waarden[i].is_object()) << i << ": " << run.waarden[i].dump();
        for (auto& [k, p] : run.waarden[i].items()) EXPECT_EQ(p[0], p[1]) << "step " << i << ": " << k;
    }
    // At 15 seconds no status round may have started.
    EXPECT_EQ(run.waarden[2], 0);
    // Counted at the service as well: a repeat after the 503 that bypassed the page's api() would
    // not show in the page's own count.
    int status = 0;
    for (const auto& v : d.verzoeken()) status += v.value("action", "") == "offerte_status";
    EXPECT_EQ(status, 3);
}

// The preview of a quote asks for its link first; when the service refuses, the failure shows
// for 9 seconds and the preview opens all the same, without a link.
TEST(AkkoordScherm, VoorbeeldVanOfferteNaDeLink) {
    // No clock steps here: the page runs on its normal clock and the single script waits for the
    // dialogs themselves.
    toets::Schermmap map;
    const fs::path db = map.pad / "voorbeeld.sqlite";
    {
        test::TermijnDb t;
        t.document(1, {{100, 21}});  // O1101
        t.document(1, {{200, 21}});  // O1102
        ASSERT_TRUE(t.db.uitvoeren("VACUUM INTO ?1", db.string()));
    }
    toets::Diensten d;
    // O1101 gets its link and O1102 is refused, so one run shows the preview both with and without
    // a link.
    d.dienst = [](const SJson& j, httplib::Response& a) {
        if (j.value("action", "") == "offerte_link" && j.value("offertenummer", "") == "O1102") {
            a.status = 500;
            a.set_content(R"({"errors":[{"code":"kapot"}]})", "application/json");
            return;
        }
        a.set_content("{}", "application/json");
    };
    // voorbeeld() opens a quote, clicks through to the preview and returns two facts: whether the
    // link was asked for before document_html, and whether the page contains "?offerte=". The test
    // for >= 0 is needed because indexOf gives -1 for a call that was never made, which would also
    // count as earlier. The list of calls is emptied for each quote, so the first cannot vouch for
    // the second.
    const std::string stap = R"(
await wacht(() => window.vzKlaar);
window.__toasts = [];
const o = window.toast;
window.toast = function (t, ms, ...x) { window.__toasts.push([String(t), ms]); return o.call(this, t, ms, ...x); };
const vragen = [];
const echt = window.api;
window.api = (c, a) => { vragen.push(c); return echt(c, a); };
const vb = () => Voorbeeld.staat();
const voorbeeld = async h => {
  vragen.length = 0;
  await Factuur.open({ CardsHandle: h, FullCardID: '' });
  await wacht(() => q('#factDlg [data-a=voorbeeld]'));
  q('#factDlg [data-a=voorbeeld]').click();
  await wacht(() => vb() && vb().open && vb().geladen);
  const html = q('#vbFrame').contentDocument.documentElement.outerHTML;
  const uit = [vragen.indexOf('akkoordlink_maken') >= 0 && vragen.indexOf('akkoordlink_maken') < vragen.indexOf('document_html'), html.includes('?offerte=')];
  q('#vbDlg [data-a=terug]').click();
  Factuur.sluit();
  await wacht(() => !Factuur.isOpen());
  return uit;
};
const r = {};
r.metLink = [await voorbeeld(101), [true, true]];
r.zonderLink = [await voorbeeld(102), [true, false]];
r.melding = [window.__toasts.filter(x => x[0].startsWith('De akkoordlink')),
  [['De akkoordlink voor offerte O1102 kon niet worden aangemaakt (HTTP 500, kapot). Het document bevat daarom geen akkoordlink. Probeer het later opnieuw.', 9000]]];
return r;
)";
    auto run = toets::stappen_draaien(map.pad, {stap}, [&] {
        auto e = d.omgeving();
        e.push_back("VELDORIX_DB=" + db.string());
        return e;
    }());
    ASSERT_EQ(run.run.code, 0) << run.run.fout << "\n" << run.run.uit;
    ASSERT_EQ(run.waarden.size(), 1u);
    // metLink expects [true, true] and zonderLink [true, false]: the link is asked for in both
    // cases, but only the first document contains it.
    for (auto& [k, p] : run.waarden[0].items()) EXPECT_EQ(p[0], p[1]) << k;
}

}  // namespace
}  // namespace vz
