// The screen's memo cleaner (ui/rijk.js) beside the back end's: run in a real headless
// Chromium over the DevTools pipe, on well-formed markup both must give the same text, and
// whatever the screen writes must be stored unchanged by the back end.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "kern/rijk.h"
#include "platform/devtools.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// The browser, its one page and the protocol session are static and live as long as the suite, so
// the tests work in the same page without reloading it. Elements and globals that one test leaves
// there, such as window.api from the modules test, are still present in the next. A new test
// should therefore look up elements inside a holder of its own or replace the body first.
class RijkJs : public ::testing::Test {
protected:
    // Starts the browser, opens a blank page, attaches to it and loads rijk.js, in that order
    // because each step needs the result of the one before. Each early return leaves klaar_ false,
    // and SetUp reports that for each test.
    static void SetUpTestSuite() {
        if (!chromium_pad()) return;
        // The process id in the name keeps test runs that go on at the same time out of each
        // other's profile.
        profiel_ = fs::temp_directory_path() / ("vz_rijkjs_" + std::to_string(::getpid()));
        fs::create_directories(profiel_);
        BrowserOpties o;
        o.profielmap = profiel_.string();
        o.verborgen = true;
        auto p = DevtoolsPijp::starten(o);
        if (!p) return;
        pijp_ = std::move(*p);
        auto doel = pijp_->vraag("Target.createTarget", {{"url", "about:blank"}});
        if (!doel) return;
        // With flatten the page's commands go over this same pipe, marked with the session id.
        // That is why the later calls pass sessie_ as their last argument.
        auto s = pijp_->vraag("Target.attachToTarget", {{"targetId", doel->value("targetId", "")}, {"flatten", true}});
        if (!s) return;
        sessie_ = s->value("sessionId", "");
        std::ifstream in(std::string(VZ_BRON) + "/ui/rijk.js");
        std::stringstream b;
        b << in.rdbuf();
        // A top-level const, let or class does not become a property of window, so Rijk is put
        // there explicitly for later evaluations. The closing true keeps the result a plain value.
        auto r = pijp_->vraag("Runtime.evaluate", {{"expression", b.str() + "\nwindow.Rijk = Rijk; true"}}, sessie_);
        // A script that throws still gets a successful protocol answer, with the error under
        // exceptionDetails, so both have to be checked.
        klaar_ = r && !r->contains("exceptionDetails");
    }
    static void TearDownTestSuite() {
        // The pipe goes first, so that the profile directory is not deleted under an object that
        // still uses it. With the error_code a failed removal does not throw, and an empty path,
        // left when no browser was found, removes nothing.
        pijp_.reset();
        std::error_code ec;
        fs::remove_all(profiel_, ec);
    }
    void SetUp() override {
        // chromium_pad() is empty when there is no browser, so the message falls back to a bare
        // name.
        VZ_VEREIST(klaar_, "headless Chromium (" + chromium_pad().value_or("chromium") + ")");
    }
    // Runs fn (a JS function name of Rijk) on every input in the page.
    static std::vector<std::string> in_pagina(const std::string& fn, const std::vector<std::string>& invoer) {
        // JSON text is also a valid JavaScript array literal, so quotes, backslashes and line
        // breaks in the inputs reach the page without escaping by hand.
        Json lijst = invoer;
        // The arrow function passes just the one argument. Handing Rijk's function to map directly
        // would also give it the index and the array, and lose its this.
        std::string expr = "JSON.stringify(" + lijst.dump() + ".map(x => Rijk." + fn + "(x)))";
        auto r = pijp_->vraag("Runtime.evaluate", {{"expression", expr}, {"returnByValue", true}}, sessie_);
        EXPECT_TRUE(r) << (r ? "" : r.error());
        if (!r) return {};
        // The page returns one string that itself holds JSON, hence the second parse. The results
        // stand in the order of the inputs, which the callers rely on when they compare by index.
        return Json::parse(r->at("result").at("value").get<std::string>()).get<std::vector<std::string>>();
    }
    static inline std::unique_ptr<DevtoolsPijp> pijp_;
    static inline std::string sessie_;
    static inline fs::path profiel_;
    static inline bool klaar_ = false;
};

// Three pairs are compared: schoon with rijk_schoon, vanTekst with tekst_naar_rijk and kaal with
// rijk_naar_tekst. Only agreement is asked here; the expected texts themselves are in the
// RijkSchoon and RijkConversies tests, so a rule changed on both sides has to be changed there
// too. The table input writes out its tbody because an HTML parser would add one anyway.
TEST_F(RijkJs, ZelfdeUitkomstAlsDeAchterkant) {
    const std::vector<std::string> invoer = {
        "",
        "<p>a</p><p>b</p>",
        "<div>a</div><div><br></div><div>b</div>",
        "<b>a</b><br><b>b</b>",
        "<i>x</i><b><i>y</i></b>",
        "<span style='font-weight:700'>x</span>",
        "<b>a<span style=\"font-weight: 500\">b</span></b>",
        "<ul><li>a</li><li>b</li></ul>",
        "<ul><li> </li></ul>",
        "<script>x</script>y",
        "<!-- x -->y",
        "a &lt; b &amp; c",
        "&nbsp;",
        "<table><tbody><tr><td>a</td><td>b</td></tr></tbody></table>",
        "<h1>Kop</h1>tekst",
        "x<ul><li>y</li></ul>z",
        "<b>a<ul><li>b</li></ul></b>",
        "<p>eerste <i>regel</i></p><ol><li>een</li><li>twee <u>onder</u></li></ol><p>slot</p>",
        "<div>a</div><br><ul><li>b</li></ul>",
        "<p>a  \n b</p><p> </p><p>c</p>",
        "caf\xC3\xA9 \xE2\x82\xAC",
    };
    auto js = in_pagina("schoon", invoer);
    // This check stops the test, since in_pagina gives an empty list on failure and the loop below
    // indexes by the size of invoer.
    ASSERT_EQ(js.size(), invoer.size());
    for (std::size_t i = 0; i < invoer.size(); ++i) EXPECT_EQ(js[i], rijk_schoon(invoer[i])) << invoer[i];

    const std::vector<std::string> teksten = {"a  b", " a", "a\tb", "a\r\n\r\nb", "x<y", ""};
    auto van = in_pagina("vanTekst", teksten);
    for (std::size_t i = 0; i < teksten.size(); ++i) EXPECT_EQ(van[i], tekst_naar_rijk(teksten[i])) << teksten[i];

    const std::vector<std::string> memos = {"<ul><li>a</li><li>b</li></ul>", "<ol><li>a</li><li>b</li></ol>",
                                            "x<ul><li>y</li></ul>z", "a&nbsp;&amp;&lt;b"};
    auto kaal = in_pagina("kaal", memos);
    for (std::size_t i = 0; i < memos.size(); ++i) EXPECT_EQ(kaal[i], rijk_naar_tekst(memos[i])) << memos[i];
}

// The random pieces give badly nested markup, which a browser may repair differently from the back
// end, so the two cleaners are not compared on the same input. The back end only has to leave the
// screen's output as it is: rijk_schoon(js[i]) equals js[i].
TEST_F(RijkJs, WatHetSchermSchrijftBlijftOngewijzigd) {
    const std::string_view stukjes[] = {"<b>", "</b>", "<i>", "</i>", "<u>", "</u>", "<p>", "</p>", "<div>", "</div>",
                                        "<br>", "<ul>", "</ul>", "<ol>", "</ol>", "<li>", "</li>", "a", "bc", " ",
                                        "\n", "&nbsp;", "&amp;", "<span style='font-style:italic'>", "</span>",
                                        "<table><tr><td>", "</td></tr></table>", "<h2>", "</h2>", "<s>", "</s>"};
    // The fixed seed gives the same 400 inputs on each run, because the output of mt19937 is laid
    // down by the standard. Each has 0 to 29 pieces.
    std::mt19937 rng(99);
    std::vector<std::string> invoer;
    for (int n = 0; n < 400; ++n) {
        std::string s;
        int l = static_cast<int>(rng() % 30);
        for (int k = 0; k < l; ++k) s += stukjes[rng() % std::size(stukjes)];
        invoer.push_back(s);
    }
    auto js = in_pagina("schoon", invoer);
    ASSERT_EQ(js.size(), invoer.size());
    for (std::size_t i = 0; i < invoer.size(); ++i) EXPECT_EQ(rijk_schoon(js[i]), js[i]) << invoer[i];
}

// The optional-modules panel in the page, with the bridge answered by a stand-in.
TEST_F(RijkJs, ModulesPaneelEnZijbalk) {
    std::ifstream in(std::string(VZ_BRON) + "/ui/modules.js");
    std::stringstream b;
    b << in.rdbuf();
    // The shell's markup pieces first (escaping, the html template, zetHtml): the panel draws
    // with them. Only those: the whole shell would start and load the modules itself.
    std::ifstream schil_in(std::string(VZ_BRON) + "/ui/app.js");
    std::stringstream schil_s;
    schil_s << schil_in.rdbuf();
    const std::string schil_heel = schil_s.str();
    // The cut runs from esc up to, but not including, tHtml. Renaming or moving either function in
    // app.js makes the asserts below stop the test, rather than load a wrong piece of the shell.
    const auto van = schil_heel.find("function esc("), tot = schil_heel.find("function tHtml(");
    ASSERT_NE(van, std::string::npos);
    ASSERT_NE(tot, std::string::npos);
    const std::string schil = schil_heel.substr(van, tot - van);
    // Bank and uitgaven, the two tabs under Geld, start switched off, and offertes, the only tab
    // under Verkoop, starts on. The bridge records each call in gevraagd and merges a saved change
    // into its answer, so the panel sees the new state after saving.
    const std::string opzet = R"JS(
      document.body.innerHTML = '<div class="tabs"><div class="tabgroep">Geld</div>' +
        '<div class="tab" data-tab="bank">Bank</div><div class="tab" data-tab="uitgaven">Uitgaven</div>' +
        '<div class="tabgroep">Verkoop</div><div class="tab" data-tab="offertes">Offertes</div></div>' +
        '<button id="lkNieuweOfferte"></button><div id="instModules"></div>';
      window.gevraagd = [];
      window.api = (cmd, args) => {
        gevraagd.push([cmd, args]);
        const m = {offertes: true, orders: false, concepten: true, ingepland: true, producten: true, agenda: true,
          projecten: true, uren: true, uitgaven: false, peppol: false, bank: false, rapportages: true};
        if (cmd === 'modules_opslaan') Object.assign(m, args.modules);
        return Promise.resolve({modules: m, orderbevestigingen: 0});
      };
    )JS";
    auto r = pijp_->vraag("Runtime.evaluate",
                          {{"expression", schil + opzet + b.str() + "\nwindow.Modules = Modules; true"}}, sessie_);
    ASSERT_TRUE(r && !r->contains("exceptionDetails")) << (r ? r->dump() : r.error());
    // Setting checked from a script fires no event, so the change event is sent by hand. The wait
    // for the save has a deadline, so a panel that does not save gives an error instead of a test
    // that hangs.
    const std::string proef = R"JS(
      (async () => {
        const voor = Modules.aan('bank');
        await Modules.toon();
        const uit = {};
        uit.voor = voor;
        uit.bank = Modules.aan('bank');
        uit.tabBank = document.querySelector('[data-tab=bank]').classList.contains('module-uit');
        uit.kopGeld = document.querySelectorAll('.tabgroep')[0].classList.contains('module-uit');
        uit.kopVerkoop = document.querySelectorAll('.tabgroep')[1].classList.contains('module-uit');
        uit.vakjes = document.querySelectorAll('#instModules input[data-module]').length;
        uit.geenOrders = document.getElementById('instModules').textContent.includes('Er zijn nog geen orderbevestigingen.');
        const vak = document.querySelector('input[data-module=offertes]');
        vak.checked = false;
        vak.dispatchEvent(new Event('change'));
        // The stand-in answers at once: once the save is asked, its answer is handled within
        // the same turn of the page, before the next timer.
        const eind = Date.now() + 15000;
        do {
          if (Date.now() > eind) throw new Error('modules_opslaan niet gevraagd');
          await new Promise(verder => setTimeout(verder, 15));
        } while (!gevraagd.some(g => g[0] === 'modules_opslaan'));
        uit.opslaan = JSON.stringify(gevraagd[gevraagd.length - 1]);
        uit.knop = document.getElementById('lkNieuweOfferte').classList.contains('module-uit');
        uit.kopVerkoopNa = document.querySelectorAll('.tabgroep')[1].classList.contains('module-uit');
        return JSON.stringify(uit);
      })()
    )JS";
    // The expression yields a promise. Without awaitPromise the answer would describe the pending
    // promise, not the JSON string it resolves to.
    auto a = pijp_->vraag("Runtime.evaluate", {{"expression", proef}, {"awaitPromise", true}, {"returnByValue", true}},
                          sessie_);
    ASSERT_TRUE(a && !a->contains("exceptionDetails")) << (a ? a->dump() : a.error());
    Json u = Json::parse(a->at("result").at("value").get<std::string>());
    EXPECT_EQ(u["voor"], true);  // nothing loaded yet: everything on
    EXPECT_EQ(u["bank"], false);
    EXPECT_EQ(u["tabBank"], true);
    EXPECT_EQ(u["kopGeld"], true);  // bank and uitgaven both off
    EXPECT_EQ(u["kopVerkoop"], false);
    EXPECT_EQ(u["vakjes"], 12);
    EXPECT_EQ(u["geenOrders"], true);
    // The save carries just the module that changed, not the whole set.
    EXPECT_EQ(u["opslaan"], R"(["modules_opslaan",{"modules":{"offertes":false}}])");
    EXPECT_EQ(u["knop"], true);
    // A group heading goes once all the tabs under it are off; offertes was the only one here.
    EXPECT_EQ(u["kopVerkoopNa"], true);
}

// The memo field: its starting value, reading and writing, the placeholder and its input event.
TEST_F(RijkJs, MemoVeld) {
    // Follows a value from Rijk.veld's markup through the parser into the element and back. The
    // input event is fired on the inner text, yet the last one seen by the holder must have
    // rijk-memo as its target, so that a listener can read value from the target.
    const std::string proef = R"JS(
      (() => {
        const houder = document.createElement('div');
        const veld = Rijk.veld('<p>a "b" &amp; <script>x</script><b>c</b></p>', 'data-veld="opm"', 'Notitie');
        houder.innerHTML = veld;
        document.body.appendChild(houder);
        const m = houder.querySelector('rijk-memo');
        const uit = {};
        uit.html = veld;
        uit.waarde = m.value;
        uit.balk = m.querySelectorAll('.rbalk button').length;
        uit.placeholder = m.querySelector('.rtekst').dataset.placeholder;
        let doel = null;
        houder.addEventListener('input', e => { doel = e.target; });
        m.querySelector('.rtekst').innerHTML = '<div>x</div><div><i>y</i></div>';
        m.querySelector('.rtekst').dispatchEvent(new Event('input', {bubbles: true}));
        uit.gebeurtenis = doel === m;
        uit.na = m.value;
        m.value = '<ul><li></li></ul>';
        uit.leeg = m.value;
        return JSON.stringify(uit);
      })()
    )JS";
    auto a = pijp_->vraag("Runtime.evaluate", {{"expression", proef}, {"returnByValue", true}}, sessie_);
    ASSERT_TRUE(a && !a->contains("exceptionDetails")) << (a ? a->dump() : a.error());
    Json u = Json::parse(a->at("result").at("value").get<std::string>());
    // The value is cleaned first, which drops the p and the script, and then escaped for the
    // attribute. The memo's own &amp; thus becomes &amp;amp;, and the quotes become &quot;.
    EXPECT_EQ(u["html"],
              "<rijk-memo data-veld=\"opm\" value=\"a &quot;b&quot; &amp;amp; <b>c</b>\" data-placeholder=\"Notitie\">"
              "</rijk-memo>");
    // The parser takes off one layer of escaping, which leaves the clean memo, still with its own
    // &amp;.
    EXPECT_EQ(u["waarde"], "a \"b\" &amp; <b>c</b>");
    EXPECT_EQ(u["balk"], 7);
    EXPECT_EQ(u["placeholder"], "Notitie");
    EXPECT_EQ(u["gebeurtenis"], true);
    EXPECT_EQ(u["na"], "x<br><i>y</i>");
    // A list with only an empty item reads as an empty string, so a field without text does not
    // look filled.
    EXPECT_EQ(u["leeg"], "");
}

}  // namespace
}  // namespace vz
