#include "platform/venster.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <thread>
#include <vector>

#include <zlib.h>

#include "kern/base64.h"
#include "kern/jsontekst.h"
#include "kern/crypto.h"
#include "kern/geheim.h"
#include "kern/geheugen.h"
#include "kern/hex.h"
#include "kern/logring.h"
#include "kern/paniek.h"
#include "kern/taal.h"
#include "platform/omgeving.h"
#include "platform/verbinding.h"

extern char** environ;

namespace vz {

namespace {

constexpr const char* BINDING = "__vzInvoke";

// The page shim. It runs before every document's own scripts, in every frame, and gives
// only the main frame of our origin its `window.veldorix`; the back end checks the calling
// context again, so a frame that reaches the binding some other way is still ignored.
constexpr const char* SHIM = R"JS((() => {
  const oorsprong = %ORIGIN%;
  if (window !== window.top || location.origin !== oorsprong) return;
  const binding = window.__vzInvoke;
  if (typeof binding !== 'function') return;
  let volgend = 0;
  const wacht = new Map();
  const luisteraars = new Map();
  const veldorix = Object.freeze({
    invoke(naam, args, opties) {
      return new Promise((ok, nee) => {
        const n = ++volgend;
        wacht.set(n, [ok, nee, !!(opties && opties.soort)]);
        binding(JSON.stringify({ n, naam: String(naam), args: args === undefined ? {} : args }));
      });
    },
    luister(naam, f) {
      if (!luisteraars.has(naam)) luisteraars.set(naam, new Set());
      luisteraars.get(naam).add(f);
      return () => luisteraars.get(naam).delete(f);
    },
  });
  const intern = Object.freeze({
    antwoord(n, ok, tekst, adres, soort) {
      const w = wacht.get(n);
      if (!w) return;
      wacht.delete(n);
      // A failure is its text; asked with { soort: true }, the text and its kind.
      const nee = (t, s) => w[1](w[2] ? { tekst: t, soort: s || null } : t);
      if (!ok) nee(tekst, soort);
      else if (adres) fetch(adres).then(r => (r.ok ? new Response(r.body.pipeThrough(new DecompressionStream('deflate-raw'))).json()
        : Promise.reject(String(r.status)))).then(w[0], e => nee(String(e), null));
      else w[0](JSON.parse(tekst));
    },
    gebeurtenis(naam, tekst) {
      const payload = JSON.parse(tekst);
      for (const f of luisteraars.get(naam) || []) { try { f(payload); } catch (e) { console.error(e); } }
    },
  });
  Object.defineProperty(window, 'veldorix', { value: veldorix });
  Object.defineProperty(window, '__vz', { value: intern });
  // An app, not a browser: its menu (Back, Reload, View page source, Inspect) shows nowhere
  // but in a field that takes text, where it keeps cut, copy and paste.
  const GEEN_TEKST = ['button', 'checkbox', 'radio', 'submit', 'reset', 'file', 'image', 'color', 'range', 'hidden'];
  const bewerkbaar = n => n && (n.isContentEditable || n.tagName === 'TEXTAREA' ||
    (n.tagName === 'INPUT' && !GEEN_TEKST.includes(String(n.type).toLowerCase())));
  window.addEventListener('contextmenu', e => {
    if (!e.composedPath().some(bewerkbaar)) e.preventDefault();
  }, true);
  // The window's size, place and state are kept for the next start: after a change of size
  // has settled, and when the window goes.
  const stand = () => binding(JSON.stringify({ naam: %STAND% }));
  let standKlok = null;
  window.addEventListener('resize', () => { clearTimeout(standKlok); standKlok = setTimeout(stand, 400); });
  window.addEventListener('beforeunload', stand);
})();)JS";

// The window's own message of the page: its size changed (or it goes), to be kept.
constexpr std::string_view STAND_BERICHT = "__venster_stand";
// The page's ask to begin afresh in a renderer of its own (venster.h), and how long its old
// renderer may take to end.
constexpr std::string_view VERNIEUW_BERICHT = "__venster_vernieuwen";
constexpr std::chrono::seconds VERNIEUW_LIMIET{10};
constexpr Drietal NIET_VERNIEUWD{"Het venster kon niet opnieuw beginnen.", "The window could not start afresh.",
                                 "Das Fenster konnte nicht neu beginnen."};

constexpr const char* ANTWOORD_FN =
    "function(n, ok, t, a, s) { if (window.__vz) window.__vz.antwoord(n, ok, t, a, s); }";
// Answers from this size on are fetched by the page from our origin, packed (below): the
// message that carries them is then a fraction of the text, and the text reaches the page's
// JSON parser as bytes, where a protocol message's text is converted and copied several times
// on the page's own thread. The fetch's own round costs some 6 ms: a list's text of 150 kB
// came sooner in the message, one of 250 kB a little sooner by the fetch, one of 500 kB in
// half the time (12 ms against 22).
constexpr std::size_t GROOT_ANTWOORD = 256 * 1024;
constexpr std::string_view ANTWOORD_PAD = ".antwoord/";

// A large answer goes to the page deflated (raw, as the page's DecompressionStream
// "deflate-raw" reads it): the browser reads every byte of a protocol message one at a time
// on its own main thread (some 9 ms a megabyte), and a list's JSON text shrinks to a fifth or
// less, which pays for the packing many times over. Pieces of at least PAK_STUK bytes are
// packed at once on threads of their own, each from a fresh start: every piece but the last
// ends on a full flush (a whole byte, no final block), so the pieces put together in order
// are one deflate stream that unpacks to the whole text.
constexpr std::size_t PAK_STUK = 256 * 1024;
constexpr unsigned PAK_DRADEN = 4;

// A piece packed into room for its worst case (text that does not shrink, and a flush's few
// bytes), left uninitialised: only the bytes written take memory.
struct Gepakt {
    std::unique_ptr<Bytef[]> bytes;
    std::size_t grootte = 0;
};

bool stuk_inpakken(std::string_view in, bool laatste, Gepakt& uit) {
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    const std::size_t ruimte = deflateBound(&z, in.size()) + 16;
    uit.bytes.reset(new (std::nothrow) Bytef[ruimte]);
    bool goed = false;
    if (uit.bytes) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = uit.bytes.get();
        z.avail_out = static_cast<uInt>(ruimte);
        const int r = deflate(&z, laatste ? Z_FINISH : Z_FULL_FLUSH);
        goed = laatste ? r == Z_STREAM_END : (r == Z_OK && z.avail_in == 0 && z.avail_out > 0);
        uit.grootte = z.total_out;
    }
    deflateEnd(&z);
    return goed;
}

// The whole text packed, or none when memory or a piece failed (the answer then goes in the
// message itself).
std::optional<std::string> inpakken(std::string_view tekst) {
    const unsigned n = static_cast<unsigned>(
        std::clamp<std::size_t>(tekst.size() / PAK_STUK, 1, std::max(1u, std::min(PAK_DRADEN, std::thread::hardware_concurrency()))));
    const std::size_t stuk = (tekst.size() + n - 1) / n;
    std::vector<Gepakt> delen(n);
    std::vector<char> goed(n, 0);
    auto pak = [&](unsigned i) {
        const std::size_t van = std::min(tekst.size(), i * stuk);
        goed[i] = stuk_inpakken(tekst.substr(van, stuk), i + 1 == n, delen[i]);
    };
    std::vector<std::thread> draden;
    try {
        for (unsigned i = 1; i < n; ++i) draden.emplace_back(pak, i);
    } catch (const std::system_error&) {
        // No thread to be had: the pieces left are packed here, one after another.
    }
    for (unsigned i = static_cast<unsigned>(draden.size()) + 1; i < n; ++i) pak(i);
    pak(0);
    for (auto& d : draden) d.join();
    if (std::find(goed.begin(), goed.end(), 0) != goed.end()) return std::nullopt;
    std::string uit;
    std::size_t samen = 0;
    for (const auto& d : delen) samen += d.grootte;
    uit.reserve(samen);
    for (const auto& d : delen) uit.append(reinterpret_cast<const char*>(d.bytes.get()), d.grootte);
    return uit;
}

constexpr const char* GEBEURTENIS_FN = "function(naam, t) { if (window.__vz) window.__vz.gebeurtenis(naam, t); }";
constexpr const char* TITEL_FN =
    "function(t) { const z = () => { document.title = t; };"
    " if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', z, {once: true});"
    " else z(); }";

// Security headers of every served file: nothing but our own origin, data: and blob:.
const Json KOPPEN_BASIS = Json::array({
    {{"name", "Cache-Control"}, {"value", "no-store"}},
    {{"name", "X-Content-Type-Options"}, {"value", "nosniff"}},
    {{"name", "Content-Security-Policy"},
     {"value",
      "default-src 'self' data: blob:; script-src 'self'; style-src 'self' 'unsafe-inline'; "
      "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' data: blob:; object-src 'none'; "
      "frame-src 'self' data: blob: about:; base-uri 'none'; form-action 'none'"}},
});

constexpr Drietal GEEN_BEELDSCHERM{
    "geen beeldscherm gevonden (DISPLAY en WAYLAND_DISPLAY zijn leeg). Zonder venster: VELDORIX_VENSTER=verborgen.",
    "no display found (DISPLAY and WAYLAND_DISPLAY are empty). Without a window: VELDORIX_VENSTER=verborgen.",
    "kein Bildschirm gefunden (DISPLAY und WAYLAND_DISPLAY sind leer). Ohne Fenster: VELDORIX_VENSTER=verborgen."};

}  // namespace

std::optional<Rechthoek> venster_passen(Rechthoek werk, Rechthoek buiten) {
    int limiet_b = std::max(0, werk.breedte - 16), limiet_h = std::max(0, werk.hoogte - 16);
    if (buiten.breedte <= limiet_b && buiten.hoogte <= limiet_h) return std::nullopt;
    Rechthoek r;
    r.breedte = std::min(buiten.breedte, limiet_b);
    r.hoogte = std::min(buiten.hoogte, limiet_h);
    r.x = werk.x + (werk.breedte - r.breedte) / 2;
    r.y = werk.y + (werk.hoogte - r.hoogte) / 2;
    return r;
}

std::string venster_stand_tekst(const VensterStand& s) {
    return Json{{"x", s.normaal.x},
                {"y", s.normaal.y},
                {"breedte", s.normaal.breedte},
                {"hoogte", s.normaal.hoogte},
                {"gemaximaliseerd", s.gemaximaliseerd}}
        .dump();
}

std::optional<VensterStand> venster_stand_lezen(std::string_view tekst) {
    Json j = Json::parse(tekst, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto geheel = [&](const char* k) -> std::optional<int> {
        auto it = j.find(k);
        if (it == j.end() || !it->is_number_integer()) return std::nullopt;
        const auto w = it->get<std::int64_t>();
        if (w < -100000 || w > 100000) return std::nullopt;
        return static_cast<int>(w);
    };
    auto x = geheel("x"), y = geheel("y"), b = geheel("breedte"), h = geheel("hoogte");
    if (!x || !y || !b || !h || *b < 400 || *h < 300 || *b > 16384 || *h > 16384) return std::nullopt;
    VensterStand s;
    s.normaal = {*x, *y, *b, *h};
    auto m = j.find("gemaximaliseerd");
    s.gemaximaliseerd = m != j.end() && m->is_boolean() && m->get<bool>();
    return s;
}

Uitkomst<std::unique_ptr<Venster>> Venster::openen(VensterOpties o) {
    if (!o.verborgen && !beeldscherm_aanwezig()) return fout(std::string(tekst(GEEN_BEELDSCHERM)));
    std::unique_ptr<Venster> v(new Venster());
    v->bereik_->venster = v.get();
    if (!o.verborgen && !o.standbestand.empty()) {
        // A missing or unreadable file is a first start: the size of the options.
        std::ifstream in(o.standbestand, std::ios::binary);
        std::string t((std::istreambuf_iterator<char>(in)), {});
        if (in.good() || in.eof()) v->stand_ = venster_stand_lezen(t);
        if (v->stand_) {
            o.breedte = v->stand_->normaal.breedte;
            o.hoogte = v->stand_->normaal.hoogte;
        }
    }
    v->titel_ = o.titel;
    v->opties_ = std::move(o);
    BrowserOpties b;
    b.profielmap = v->opties_.profielmap;
    b.eigen_profiel = v->opties_.eigen_profiel;
    b.verborgen = v->opties_.verborgen;
    b.app_venster = !v->opties_.verborgen;
    b.app_titel = v->opties_.titel;
    b.app_klasse = v->opties_.klasse;
    b.breedte = v->opties_.breedte;
    b.hoogte = v->opties_.hoogte;
    // Date and number fields follow the `lang` of the page (the screen language), not the
    // browser's own language.
    b.extra = {"--lang=nl", "--disable-session-crashed-bubble", "--disable-infobars", "--noerrdialogs",
               "--enable-blink-features=LangAttributeAwareFormControlUI"};
    auto pijp = DevtoolsPijp::starten(b);
    if (!pijp) return fout(pijp.error());
    v->pijp_ = std::move(*pijp);
    Venster* self = v.get();
    v->pijp_->bij_gebeurtenis([self](const std::string& m, const Json& p, const std::string& s) {
        self->gebeurtenis(m, p, s);
    });
    v->pijp_->bij_ongelezen([self](std::string_view kop, std::string_view staart, DevtoolsPijp::Ongelezen waarom) {
        self->binding_ongelezen(kop, staart, waarom);
    });
    v->pijp_->bij_einde([self] {
        std::function<void()> f;
        {
            std::lock_guard l(self->m_);
            self->stop_ = true;
            f = self->gesloten_;
            self->cv_.notify_all();
        }
        if (f) f();
    });

    // The page the browser opened with.
    auto& p = *v->pijp_;
    if (auto r = p.vraag("Target.setDiscoverTargets", {{"discover", true}}); !r) return fout(r.error());
    // The pipe's reader thread already delivers events, which read target_ and sessie_: both
    // are set under the lock.
    // Until a deadline, as every command has one: a count of looks would run out sooner the
    // busier the computer is.
    std::string doel;
    const auto eind = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        auto doelen = p.vraag("Target.getTargets");
        if (!doelen) return fout(doelen.error());
        for (const auto& t : (*doelen)["targetInfos"]) {
            if (t.value("type", "") == "page") {
                doel = t.value("targetId", "");
                break;
            }
        }
        if (!doel.empty() || std::chrono::steady_clock::now() >= eind) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (doel.empty()) return fout("Chromium opende geen venster");
    {
        std::lock_guard l(v->m_);
        v->target_ = doel;
    }
    auto s = p.vraag("Target.attachToTarget", {{"targetId", doel}, {"flatten", true}});
    if (!s) return fout(s.error());
    {
        std::lock_guard l(v->m_);
        v->sessie_ = s->value("sessionId", "");
    }
    const std::string& ss = v->sessie_;
    std::string shim = SHIM;
    shim.replace(shim.find("%ORIGIN%"), 8, Json(std::string(VENSTER_OORSPRONG)).dump());
    shim.replace(shim.find("%STAND%"), 7, Json(std::string(STAND_BERICHT)).dump());
    for (auto& [methode, params] : std::vector<std::pair<std::string, Json>>{
             {"Fetch.enable", {{"patterns", Json::array({{{"urlPattern", "*"}, {"requestStage", "Request"}}})}}},
             {"Runtime.addBinding", {{"name", BINDING}}},
             {"Page.enable", Json::object()},
             {"Page.addScriptToEvaluateOnNewDocument", {{"source", shim}}},
             {"Runtime.enable", Json::object()},
         }) {
        if (auto r = p.vraag(methode, params, ss); !r) return fout(r.error());
    }
    return v;
}

Venster::~Venster() {
    sluiten();
    {
        // Answers under way end first; they meet a closed pipe, so they end soon.
        std::unique_lock l(bereik_->m);
        bereik_->venster = nullptr;
    }
    // The pipe's readers may still call back into this window, and those callbacks use pijp_:
    // end them while pijp_ still points at the pipe (reset() clears the pointer before the
    // pipe's destructor would wait for them).
    if (pijp_) pijp_->afsluiten_en_wachten();
    pijp_.reset();
}

void Venster::bij_invoke(InvokeHandler h) {
    auto gedeeld = h ? std::make_shared<const InvokeHandler>(std::move(h)) : nullptr;
    std::lock_guard l(m_);
    invoke_ = std::move(gedeeld);
}

namespace {

// The opdracht an invoke names, read from the first bytes of its protocol message: the shim
// writes `n`, `naam`, then `args` with `cmd` first, all inside the payload's quoted text.
std::optional<std::string_view> opdracht_in_kop(std::string_view kop) {
    // The protocol writes the method first.
    if (kop.substr(0, 64).find("\"Runtime.bindingCalled\"") == std::string_view::npos) return std::nullopt;
    constexpr std::string_view CMD = R"(\"cmd\":\")";
    const auto p = kop.find(CMD);
    if (p == std::string_view::npos) return std::nullopt;
    const auto begin = p + CMD.size();
    const auto eind = kop.find('\\', begin);
    if (eind == std::string_view::npos) return std::nullopt;
    return kop.substr(begin, eind - begin);
}

// Whether an invoke declares in its first bytes that it carries a secret of the user: its
// arguments open with "geheim": true (a screen's workbook of notes), inside the payload's
// quoted text as the shim writes it.
bool geheim_in_kop(std::string_view kop) {
    if (kop.substr(0, 64).find("\"Runtime.bindingCalled\"") == std::string_view::npos) return false;
    return kop.find(R"(\"args\":{\"geheim\":true)") != std::string_view::npos;
}

// The same declaration, read from the message's arguments.
bool geheim_verklaard(const Json& args) {
    auto g = args.is_object() ? args.find("geheim") : args.end();
    return g != args.end() && g->is_boolean() && g->get<bool>();
}

}  // namespace

void Venster::bij_geheim(std::function<bool(std::string_view)> f) {
    if (geheim_ || !f) return;
    geheim_ = std::move(f);
    pijp_->bij_geheim([this](std::string_view kop) {
        auto cmd = opdracht_in_kop(kop);
        return (cmd && geheim_(*cmd)) || geheim_in_kop(kop);
    });
}

void Venster::op_vensterdraad(std::function<void()> taak) {
    {
        std::unique_lock l(m_);
        if (vensterdraad_ != std::this_thread::get_id()) {
            taken_.push_back(std::move(taak));
            l.unlock();
            cv_.notify_all();
            return;
        }
    }
    // Asked by a task of the window thread itself: its turn is now.
    taak_draaien(taak);
}

void Venster::bij_gesloten(std::function<void()> f) {
    std::lock_guard l(m_);
    gesloten_ = std::move(f);
}

void Venster::bij_herstart(std::function<void()> f) {
    std::lock_guard l(m_);
    herstart_.push_back(std::move(f));
}

bool Venster::open() const { return pijp_ && pijp_->open(); }

Uitkomst<void> Venster::openen_op(std::string_view pad) {
    {
        std::lock_guard l(m_);
        pad_ = pad;
    }
    auto r = pijp_->vraag("Page.navigate", {{"url", std::string(VENSTER_OORSPRONG) + "/" + std::string(pad)}}, sessie_);
    if (!r) return fout(r.error());
    return gelukt();
}

void Venster::lus() {
    {
        std::lock_guard l(m_);
        vensterdraad_ = std::this_thread::get_id();
    }
    for (;;) {
        std::function<void()> taak;
        {
            std::unique_lock l(m_);
            bezig_ = false;
            cv_.wait(l, [&] { return stop_ || !taken_.empty(); });
            if (taken_.empty()) return;
            taak = std::move(taken_.front());
            taken_.pop_front();
            bezig_ = true;
        }
        taak_draaien(taak);
    }
}

void Venster::taak_draaien(const std::function<void()>& taak) {
    try {
        taak();
    } catch (...) {
        // Each task answers its own faults; one that still escapes ends neither the loop
        // nor the program without a report.
        paniek_melden(paniek_bericht(std::current_exception()));
    }
}

void Venster::stoppen() {
    std::lock_guard l(m_);
    stop_ = true;
    cv_.notify_all();
}

void Venster::sluiten() {
    if (pijp_) pijp_->sluiten();
    stoppen();
}

std::optional<int> Venster::hoofdcontext() const {
    std::lock_guard l(m_);
    return laatste_context_;
}

void Venster::gebeurtenis(const std::string& methode, const Json& params, const std::string& sessie) {
    std::string doel, eigen_sessie;
    {
        std::lock_guard l(m_);
        doel = target_;
        eigen_sessie = sessie_;
    }
    if (methode == "Target.targetCreated" || methode == "Target.targetInfoChanged") {
        // Nothing opens beside the one window: every page that is not the window's own is closed
        // as soon as the browser names it, whoever opened it (a popup of our page, a link opened
        // in a new tab or window by a middle, Ctrl or Shift click, which names no opener, or a
        // window of the browser's own keys). Such a page could only show a browser with its
        // address bar on an address that nothing serves. Web links for the user go to the
        // desktop's browser, not through this one.
        const Json& info = params.value("targetInfo", Json::object());
        const std::string id = info.value("targetId", "");
        if (info.value("type", "") != "page" || doel.empty() || id.empty() || id == doel) return;
        {
            std::lock_guard l(m_);
            if (!vreemd_dicht_.insert(id).second) return;
            ++vreemd_gesloten_;
        }
        pijp_->sturen_zonder_wachten("Target.closeTarget", {{"targetId", id}});
        return;
    }
    if (methode == "Target.targetDestroyed") {
        const std::string id = params.value("targetId", "");
        if (id == doel) pijp_->sturen_zonder_wachten("Browser.close");
        std::lock_guard l(m_);
        vreemd_dicht_.erase(id);
        return;
    }
    if (sessie != eigen_sessie) return;
    if (methode == "Fetch.requestPaused") {
        verzoek(params);
    } else if (methode == "Runtime.bindingCalled") {
        binding(params);
    } else if (methode == "Runtime.executionContextCreated") {
        const Json& c = params.value("context", Json::object());
        const Json& aux = c.value("auxData", Json::object());
        if (c.value("origin", "") == VENSTER_OORSPRONG && aux.value("isDefault", false) &&
            aux.value("frameId", "") == doel) {
            int id = c.value("id", 0);
            {
                std::lock_guard l(m_);
                eigen_contexten_.insert(id);
                laatste_context_ = id;
            }
            titel_toepassen(id);
        }
    } else if (methode == "Runtime.executionContextDestroyed") {
        std::lock_guard l(m_);
        int id = params.value("executionContextId", 0);
        eigen_contexten_.erase(id);
        std::erase_if(grote_antwoorden_, [id](const auto& a) { return a.second.context == id; });
        if (laatste_context_ == id) laatste_context_.reset();
    } else if (methode == "Runtime.executionContextsCleared") {
        std::lock_guard l(m_);
        eigen_contexten_.clear();
        grote_antwoorden_.clear();
        laatste_context_.reset();
        geladen_ = false;
    } else if (methode == "Page.loadEventFired") {
        {
            std::lock_guard l(m_);
            geladen_ = true;
            cv_.notify_all();
        }
        // Nothing to go back to (Alt+Left, the mouse's back button): the page the window
        // opened on, and any earlier page of ours, leave the history.
        pijp_->sturen_zonder_wachten("Page.resetNavigationHistory", Json::object(), eigen_sessie);
    } else if (methode == "Page.javascriptDialogOpening" && params.value("type", "") == "beforeunload") {
        // The window is being closed (its close button, the keys that close it) while the page
        // holds unsaved work and said so. The browser's own question (in its own language) is
        // answered at once with "stay", and the page asks its own question, in the words of
        // the dialog that holds the work; it closes the window itself when the user discards.
        pijp_->sturen_zonder_wachten("Page.handleJavaScriptDialog", {{"accept", false}}, eigen_sessie);
        gebeurtenis_sturen(std::string(SLUITVRAAG), Json::object());
    }
}

void Venster::verzoek(const Json& params) {
    std::string id = params.value("requestId", "");
    std::string url = params.value("request", Json::object()).value("url", "");
    std::string basis = std::string(VENSTER_OORSPRONG) + "/";
    if (!url.starts_with(basis)) {
        // Anything outside our origin is refused, so the page can neither leave it nor load
        // outside code; links for the user go through the link command instead. A navigation
        // gets "204 No Content", which keeps the current page where it is.
        if (params.value("resourceType", "") == "Document") {
            pijp_->sturen_zonder_wachten("Fetch.fulfillRequest",
                                         {{"requestId", id}, {"responseCode", 204}, {"responseHeaders", KOPPEN_BASIS}},
                                         sessie_);
        } else {
            pijp_->sturen_zonder_wachten("Fetch.failRequest",
                                         {{"requestId", id}, {"errorReason", "BlockedByClient"}}, sessie_);
        }
        return;
    }
    std::string pad = url.substr(basis.size());
    pad = pad.substr(0, pad.find_first_of("?#"));
    if (pad.empty()) pad = "index.html";
    if (pad.starts_with(ANTWOORD_PAD)) {
        grootantwoord_geven(id, pad.substr(ANTWOORD_PAD.size()));
        return;
    }
    std::optional<UiBestand> b;
    if (opties_.bestanden && pad.find("..") == std::string::npos) b = opties_.bestanden(pad);
    Json koppen = KOPPEN_BASIS;
    if (!b) {
        koppen.push_back({{"name", "Content-Type"}, {"value", "text/plain; charset=utf-8"}});
        pijp_->sturen_zonder_wachten("Fetch.fulfillRequest",
                                     {{"requestId", id}, {"responseCode", 404}, {"responseHeaders", koppen},
                                      {"body", base64_coderen(std::string_view("niet gevonden"))}},
                                     sessie_);
        return;
    }
    koppen.push_back({{"name", "Content-Type"}, {"value", std::string(b->mime)}});
    pijp_->sturen_zonder_wachten("Fetch.fulfillRequest",
                                 {{"requestId", id}, {"responseCode", 200}, {"responseHeaders", koppen},
                                  {"body", base64_coderen(b->inhoud)}},
                                 sessie_);
}

// A large answer to the page that fetches it, once; an unknown or used name gets 404.
void Venster::grootantwoord_geven(const std::string& verzoek_id, const std::string& naam) {
    std::optional<GrootAntwoord> a;
    {
        std::lock_guard l(m_);
        if (auto it = grote_antwoorden_.find(naam); it != grote_antwoorden_.end()) {
            a = std::move(it->second);
            grote_antwoorden_.erase(it);
        }
    }
    Json koppen = KOPPEN_BASIS;
    koppen.push_back({{"name", "Content-Type"}, {"value", a ? "application/octet-stream" : "text/plain; charset=utf-8"}});
    // Base64 needs no escaping: the body goes into the message as it is coded, a part at a time
    // (a whole number of three-byte groups each), so that the coded body is never held whole.
    const std::string voor = "{\"requestId\":" + json_schrijven(verzoek_id) + ",\"responseCode\":" + (a ? "200" : "404") +
                             ",\"responseHeaders\":" + json_schrijven(koppen) + ",\"body\":\"";
    const std::string_view body = a ? std::string_view(a->gepakt) : std::string_view("niet gevonden");
    constexpr std::size_t DEEL = 3 * (16 << 10);
    pijp_->stromend_sturen_zonder_wachten(
        "Fetch.fulfillRequest",
        [&](const DevtoolsPijp::Deelschrijver& uit) {
            uit(voor);
            for (std::size_t i = 0; i < body.size(); i += DEEL) uit(base64_coderen(body.substr(i, DEEL)));
            uit("\"}");
        },
        sessie_);
}

namespace {

constexpr Drietal BERICHT_TE_GROOT{"Het bericht van het venster is te groot (meer dan 64 MiB).",
                                   "The message from the window is too large (more than 64 MiB).",
                                   "Die Nachricht des Fensters ist zu groß (mehr als 64 MiB)."};
constexpr Drietal BERICHT_TE_DIEP{"Het bericht van het venster is te diep genest (meer dan 512 niveaus).",
                                  "The message from the window is nested too deeply (more than 512 levels).",
                                  "Die Nachricht des Fensters ist zu tief verschachtelt (mehr als 512 Ebenen)."};
constexpr Drietal BERICHT_ONLEESBAAR{"Het bericht van het venster is geen geldige JSON.",
                                     "The message from the window is not valid JSON.",
                                     "Die Nachricht des Fensters ist kein gültiges JSON."};
constexpr Drietal BERICHT_DUBBEL{"Het bericht van het venster noemt een sleutel twee keer in één object.",
                                 "The message from the window names a key twice in one object.",
                                 "Die Nachricht des Fensters nennt einen Schlüssel zweimal in einem Objekt."};
constexpr Drietal NAAM_ONGELDIG{"Het bericht van het venster noemt geen opdracht (naam moet een tekst zijn).",
                                "The message from the window names no command (naam must be a text).",
                                "Die Nachricht des Fensters nennt keinen Befehl (naam muss ein Text sein)."};
constexpr Drietal ARGS_ONGELDIG{"De argumenten van het bericht moeten een object zijn.",
                                "The arguments of the message must be an object.",
                                "Die Argumente der Nachricht müssen ein Objekt sein."};

// Builds the message's tree while counting its depth: a message nested deeper than
// MAX_BERICHT_DIEPTE is refused before it is built (copies and comparisons of the tree
// recurse). The top level's "n" is kept as soon as it is read, so a refused message can
// still be answered. A key given twice in one object is refused: the tree would keep only
// the last value, and an opdracht would act on half of what the page sent. The tree is
// built here rather than by the library's own builder so that the object being filled
// tells whether a key is new: one lookup per key, no second set of the keys beside it.
struct BerichtLezer {
    Json& doel;
    std::vector<Json*> open;     // the arrays and objects being filled, innermost last
    Json* plek = nullptr;        // the value of the key just read
    bool te_diep = false;
    bool dubbel = false;
    bool n_sleutel = false;
    std::optional<std::int64_t> nummer;

    explicit BerichtLezer(Json& d) : doel(d) {}
    template <class W>
    Json* zetten(W&& w) {
        n_sleutel = false;
        if (open.empty()) {
            doel = Json(std::forward<W>(w));
            return &doel;
        }
        Json& binnen = *open.back();
        if (binnen.is_array()) {
            auto& lijst = binnen.get_ref<Json::array_t&>();
            lijst.emplace_back(std::forward<W>(w));
            return &lijst.back();
        }
        *plek = Json(std::forward<W>(w));
        return plek;
    }
    bool null() { return zetten(nullptr), true; }
    bool boolean(bool b) { return zetten(b), true; }
    bool number_integer(Json::number_integer_t v) {
        if (n_sleutel) nummer = v;
        return zetten(v), true;
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        if (n_sleutel && v <= static_cast<Json::number_unsigned_t>(INT64_MAX)) nummer = static_cast<std::int64_t>(v);
        return zetten(v), true;
    }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return zetten(v), true; }
    bool string(Json::string_t& t) { return zetten(std::move(t)), true; }
    bool binary(Json::binary_t& b) { return zetten(Json::binary(std::move(b))), true; }
    bool openen(Json::value_t soort) {
        if (open.size() >= MAX_BERICHT_DIEPTE) {
            te_diep = true;
            return false;
        }
        open.push_back(zetten(soort));
        return true;
    }
    bool start_object(std::size_t) { return openen(Json::value_t::object); }
    bool start_array(std::size_t) { return openen(Json::value_t::array); }
    bool end_object() { return open.pop_back(), true; }
    bool end_array() { return open.pop_back(), true; }
    bool key(Json::string_t& k) {
        n_sleutel = open.size() == 1 && k == "n";
        auto [waar, nieuw] = open.back()->get_ref<Json::object_t&>().try_emplace(std::move(k));
        if (!nieuw) {
            dubbel = true;
            return false;
        }
        plek = &waar->second;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

}  // namespace

BerichtVanPagina bericht_van_pagina_lezen(std::string_view payload) {
    BerichtVanPagina uit;
    Json tekst;
    if (payload.size() > MAX_BERICHT) {
        // Only the number is looked for, in the message's first bytes, to answer it.
        BerichtLezer lezer(tekst);
        (void)Json::sax_parse(payload.substr(0, 4096), &lezer);
        uit.nummer = lezer.nummer;
        uit.fout = tekst_in_taal(huidige_taal(), BERICHT_TE_GROOT);
        return uit;
    }
    auto lezen = [&](std::string_view t) {
        tekst = Json();
        BerichtLezer lezer(tekst);
        bool ok = Json::sax_parse(t, &lezer);
        uit.nummer = lezer.nummer;
        return ok ? 0 : lezer.te_diep ? 2 : lezer.dubbel ? 3 : 1;
    };
    int r = 1;
    if (auto snel = json_snel_lezen(payload, MAX_BERICHT_DIEPTE)) {
        // The quick road read it all: the same tree, with its "n" as the builder keeps it.
        tekst = std::move(*snel);
        r = 0;
        if (auto n = tekst.is_object() ? tekst.find("n") : tekst.end(); n != tekst.end()) {
            if (n->is_number_unsigned()) {
                if (n->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
                    uit.nummer = static_cast<std::int64_t>(n->get<std::uint64_t>());
            } else if (n->is_number_integer()) {
                uit.nummer = n->get<std::int64_t>();
            }
        }
    } else {
        r = lezen(payload);
    }
    if (r == 1 && payload.find("\\u") != std::string_view::npos) r = lezen(json_surrogaten_herstellen(payload));
    if (r != 0) {
        uit.fout = tekst_in_taal(huidige_taal(), r == 2 ? BERICHT_TE_DIEP : r == 3 ? BERICHT_DUBBEL : BERICHT_ONLEESBAAR);
        return uit;
    }
    if (!tekst.is_object()) {
        uit.fout = tekst_in_taal(huidige_taal(), BERICHT_ONLEESBAAR);
        return uit;
    }
    auto n = tekst.find("n");
    if (n == tekst.end() || !n->is_number_integer()) uit.nummer.reset();
    auto naam = tekst.find("naam");
    if (naam == tekst.end() || !naam->is_string()) {
        uit.fout = tekst_in_taal(huidige_taal(), NAAM_ONGELDIG);
        return uit;
    }
    uit.naam = naam->get<std::string>();
    if (auto a = tekst.find("args"); a != tekst.end()) {
        if (!a->is_object()) {
            uit.fout = tekst_in_taal(huidige_taal(), ARGS_ONGELDIG);
            return uit;
        }
        uit.args = std::move(*a);
    }
    return uit;
}

namespace {

// The whole number after `sleutel` in `t` (at the first place when `laatste` is false, else at
// the last); none when it is not there.
template <class T>
std::optional<T> getal_na(std::string_view t, std::string_view sleutel, bool laatste) {
    const auto p = laatste ? t.rfind(sleutel) : t.find(sleutel);
    if (p == std::string_view::npos) return std::nullopt;
    T v{};
    const char* begin = t.data() + p + sleutel.size();
    const auto [eind, fout] = std::from_chars(begin, t.data() + t.size(), v);
    if (fout != std::errc() || eind == begin) return std::nullopt;
    return v;
}

// The text after `sleutel` up to `eind`; empty when it is not there.
std::string_view tekst_na(std::string_view t, std::string_view sleutel, std::string_view eind, bool laatste) {
    const auto p = laatste ? t.rfind(sleutel) : t.find(sleutel);
    if (p == std::string_view::npos) return {};
    const auto begin = p + sleutel.size();
    const auto e = t.find(eind, begin);
    return e == std::string_view::npos ? std::string_view() : t.substr(begin, e - begin);
}

}  // namespace

void Venster::binding_ongelezen(std::string_view kop, std::string_view staart, DevtoolsPijp::Ongelezen waarom) {
    // A page's call, as the protocol writes it: the method and the binding's name first, then
    // the payload (the shim writes `n` and `naam` first in it), the context and the session
    // last.
    if (kop.substr(0, 64).find("\"Runtime.bindingCalled\"") == std::string_view::npos) return;
    if (kop.find("\"name\":\"" + std::string(BINDING) + "\"") == std::string_view::npos) return;
    const auto nummer = getal_na<std::int64_t>(kop, R"("payload":"{\"n\":)", false);
    const auto context = getal_na<int>(staart, "\"executionContextId\":", true);
    if (!nummer || !context) return;
    {
        std::lock_guard l(m_);
        if (!eigen_contexten_.contains(*context) || tekst_na(staart, "\"sessionId\":\"", "\"", true) != sessie_) return;
    }
    std::string_view naam = tekst_na(kop, R"(\"naam\":\")", "\\", false);
    if (naam == "call")
        if (auto cmd = opdracht_in_kop(kop)) naam = *cmd;
    antwoorden(*context, *nummer,
               fout(waarom == DevtoolsPijp::Ongelezen::geheugen
                        ? geheugen_tekort_voor(opdracht_als_werk(naam))
                        : Fout(tekst_in_taal(huidige_taal(), BERICHT_TE_GROOT), Foutsoort::ongeldig)));
}

void Venster::binding(const Json& params) {
    if (params.value("name", "") != BINDING) return;
    int context = params.value("executionContextId", 0);
    std::uint64_t pagina = 0;  // the page that asks: its answer goes to no later one
    {
        std::lock_guard l(m_);
        if (!eigen_contexten_.contains(context)) return;  // another frame, origin or page
        pagina = vernieuwingen_;
    }
    auto p = params.find("payload");
    if (p == params.end() || !p->is_string()) return;
    BerichtVanPagina b = bericht_van_pagina_lezen(p->get_ref<const std::string&>());
    // Known for sure only now (the pipe's reader may have told it from the first bytes).
    if (geheim_ && !geheim_taak()) {
        auto cmd = b.args.find("cmd");
        if (cmd != b.args.end() && cmd->is_string() && geheim_(cmd->get_ref<const std::string&>()))
            geheim_taak_markeren();
    }
    if (!geheim_taak() && geheim_verklaard(b.args)) geheim_taak_markeren();
    if (!b.fout && b.naam == STAND_BERICHT) {
        // Asking the browser waits for its answer, which this (the reader) thread delivers.
        op_vensterdraad([this] { stand_bewaren(); });
        return;
    }
    if (!b.fout && b.naam == VERNIEUW_BERICHT) {
        {
            // From here on a wait for the page (a screen test's step) waits for the new one.
            std::lock_guard l(m_);
            geladen_ = false;
        }
        op_vensterdraad([this, context, nummer = b.nummer] { pagina_vernieuwen(context, nummer); });
        return;
    }
    if (!b.nummer) return;  // nothing the page could be waiting for
    std::int64_t nummer = *b.nummer;
    if (b.fout) {
        antwoorden(context, nummer, fout(*b.fout));
        return;
    }
    auto afgeven = [this, context, nummer, pagina, naam = std::move(b.naam), args = std::move(b.args)]() mutable {
        std::shared_ptr<const InvokeHandler> h;
        {
            std::lock_guard l(m_);
            h = invoke_;
        }
        auto eenmaal = std::make_shared<std::atomic<bool>>(false);
        DirectAntwoord antwoord = [bereik = bereik_, context, nummer, pagina, eenmaal](Uitkomst<Json> u) {
            if (eenmaal->exchange(true)) return;
            std::shared_lock l(bereik->m);
            if (!bereik->venster) return;
            // A page begun afresh numbers its contexts and calls from the start again: an answer
            // for the page before it would find a call of the new one under its numbers.
            if (bereik->venster->vernieuwingen() != pagina) return;
            bereik->venster->antwoorden(context, nummer, std::move(u));
        };
        if (!h) {
            antwoord(fout("Command " + naam + " not found", Foutsoort::ongeldig));
            return;
        }
        try {
            (*h)(naam, std::move(args), antwoord);
        } catch (const std::bad_alloc&) {
            antwoord(fout(geheugen_tekort_voor(opdracht_als_werk(naam))));
        } catch (...) {
            std::string m = paniek_bericht(std::current_exception());
            paniek_melden(m);
            antwoord(fout(paniek_antwoord(naam, m), Foutsoort::fout));
        }
    };
    {
        // Calls start in the order they came, and none while work of the window thread that
        // came before it is waiting or running: then it waits its turn there, as all did.
        std::unique_lock l(m_);
        if (bezig_ || !taken_.empty()) {
            taken_.push_back(std::move(afgeven));
            l.unlock();
            cv_.notify_all();
            return;
        }
    }
    // Otherwise handed on from here: a call that runs on the pool would else wait for two
    // threads to wake instead of one.
    afgeven();
}

void Venster::antwoorden(int context, std::int64_t nummer, Uitkomst<Json> u) {
    // The same for every answer: quoted once.
    static const std::string kop = [] {
        std::string k = "{\"functionDeclaration\":";
        json_aanhalen(k, ANTWOORD_FN);
        return k + ",\"executionContextId\":";
    }();
    std::string voor;
    voor.reserve(kop.size() + 80);
    voor += kop;
    voor += std::to_string(context);
    voor += ",\"arguments\":[{\"value\":";
    voor += std::to_string(nummer);
    voor += u ? "},{\"value\":true},{\"value\":" : "},{\"value\":false},{\"value\":";
    // A failure's message goes as a JSON string (it may hold bytes that are no UTF-8); an answer
    // as its JSON text, which the page parses. A written answer is that text already: its bytes
    // are taken over as they are.
    AntwoordTekst tekst;
    // A failure's kind goes beside its text, as the fifth argument.
    std::string staart = "}],\"returnByValue\":true}";
    if (!u) {
        std::string s = "},{\"value\":null},{\"value\":";
        json_aanhalen(s, foutsoort_naam(u.error().soort));
        staart = s + staart;
        tekst.tekst = json_schrijven(Json(u.error().tekst()));
    } else if (geschreven_json(*u)) {
        tekst.geschreven = std::move(static_cast<std::vector<std::uint8_t>&>(u->get_binary()));
    } else {
        // A written answer may also stand inside a tree: it goes out as its text there too.
        tekst.tekst = json_schrijven(*u);
    }
    // The tree is not needed once its text exists.
    if (u) *u = Json();
    std::array<std::uint8_t, 16> naam{};
    std::optional<std::string> gepakt;
    // A secret's answer is not packed: the packing threads and the waiting text would keep it.
    if (u && tekst.zicht().size() >= GROOT_ANTWOORD && !geheim_actief() && willekeurige_bytes(naam) &&
        (gepakt = inpakken(tekst.zicht()))) {
        // A name nobody can guess, good for one fetch by this context. Only the packed text
        // waits for it.
        tekst = AntwoordTekst();
        const std::string sleutel = hex_kleine_letters(naam);
        const std::string adres = std::string(VENSTER_OORSPRONG) + "/" + std::string(ANTWOORD_PAD) + sleutel;
        {
            std::lock_guard l(m_);
            grote_antwoorden_[sleutel] = {context, std::move(*gepakt)};
        }
        voor += "null},{\"value\":";
        json_aanhalen(voor, adres);
        voor += "}],\"returnByValue\":true}";
        pijp_->sturen_zonder_wachten_tekst("Runtime.callFunctionOn", voor, sessie_);
        return;
    }
    // The answer's text goes quoted straight onto the pipe: it is not copied into a tree of
    // its own and written again.
    pijp_->stromend_sturen_zonder_wachten(
        "Runtime.callFunctionOn",
        [&](const DevtoolsPijp::Deelschrijver& uit) {
            uit(voor);
            if (u) {
                // Quoted a slice at a time into a buffer of one slice, not into a copy of the
                // whole answer beside it (escaping acts on single bytes, so a slice may end
                // inside a character).
                constexpr std::size_t STUK = std::size_t{64} << 10;
                const std::string_view t = tekst.zicht();
                std::string deel = "\"";
                deel.reserve(STUK + STUK / 4 + 2);
                for (std::size_t i = 0; i < t.size(); i += STUK) {
                    json_escapen(deel, t.substr(i, STUK));
                    uit(deel);
                    deel.clear();
                }
                deel += '"';
                uit(deel);
            } else {
                uit(tekst.zicht());
            }
            uit(staart);
        },
        sessie_);
}

void Venster::gebeurtenis_sturen(const std::string& naam, const Json& inhoud) {
    auto c = hoofdcontext();
    if (!c || !pijp_) return;
    pijp_->sturen_zonder_wachten("Runtime.callFunctionOn",
                                 {{"functionDeclaration", GEBEURTENIS_FN},
                                  {"executionContextId", *c},
                                  {"arguments", Json::array({{{"value", naam}}, {{"value", json_schrijven(inhoud)}}})},
                                  {"returnByValue", true}},
                                 sessie_);
}

void Venster::titel_toepassen(int context) {
    std::string t;
    {
        std::lock_guard l(m_);
        t = titel_;
    }
    if (t.empty()) return;
    pijp_->sturen_zonder_wachten("Runtime.callFunctionOn",
                                 {{"functionDeclaration", TITEL_FN},
                                  {"executionContextId", context},
                                  {"arguments", Json::array({{{"value", t}}})},
                                  {"returnByValue", true}},
                                 sessie_);
}

void Venster::titel_zetten(const std::string& titel) {
    {
        std::lock_guard l(m_);
        titel_ = titel;
    }
    if (auto c = hoofdcontext()) titel_toepassen(*c);
}

void Venster::passen() {
    if (opties_.verborgen || !pijp_) return;
    if (stand_) {
        // Back where it was left; a maximised window is maximised again and needs no fitting.
        auto venster = pijp_->vraag("Browser.getWindowForTarget", {{"targetId", target_}});
        if (venster) {
            const auto& n = stand_->normaal;
            pijp_->vraag("Browser.setWindowBounds",
                         {{"windowId", (*venster)["windowId"]},
                          {"bounds", {{"left", n.x}, {"top", n.y}, {"width", n.breedte}, {"height", n.hoogte}}}});
            if (stand_->gemaximaliseerd) {
                pijp_->vraag("Browser.setWindowBounds",
                             {{"windowId", (*venster)["windowId"]}, {"bounds", {{"windowState", "maximized"}}}});
                return;
            }
        }
    }
    auto c = hoofdcontext();
    Json params = {{"expression",
                    "JSON.stringify({x: screen.availLeft || 0, y: screen.availTop || 0, b: screen.availWidth, "
                    "h: screen.availHeight})"},
                   {"returnByValue", true}};
    if (c) params["contextId"] = *c;
    auto scherm = pijp_->vraag("Runtime.evaluate", params, sessie_);
    auto venster = pijp_->vraag("Browser.getWindowForTarget", {{"targetId", target_}});
    if (!scherm || !venster) return;
    Json s = Json::parse((*scherm)["result"].value("value", ""), nullptr, false);
    if (!s.is_object()) return;
    const Json& g = (*venster)["bounds"];
    Rechthoek werk{s.value("x", 0), s.value("y", 0), s.value("b", 0), s.value("h", 0)};
    Rechthoek buiten{g.value("left", 0), g.value("top", 0), g.value("width", 0), g.value("height", 0)};
    if (werk.breedte <= 0 || werk.hoogte <= 0) return;
    auto nieuw = venster_passen(werk, buiten);
    if (!nieuw) return;
    pijp_->vraag("Browser.setWindowBounds",
                 {{"windowId", (*venster)["windowId"]},
                  {"bounds",
                   {{"left", nieuw->x}, {"top", nieuw->y}, {"width", nieuw->breedte}, {"height", nieuw->hoogte}}}});
}

void Venster::stand_bewaren() {
    if (opties_.verborgen || opties_.standbestand.empty() || !pijp_) return;
    auto venster = pijp_->vraag("Browser.getWindowForTarget", {{"targetId", target_}});
    if (!venster) return;
    const Json& g = (*venster)["bounds"];
    const std::string staat = g.value("windowState", "normal");
    VensterStand s = stand_.value_or(VensterStand{});
    if (staat == "normal") {
        s.normaal = {g.value("left", 0), g.value("top", 0), g.value("width", 0), g.value("height", 0)};
        s.gemaximaliseerd = false;
    } else if (staat == "maximized") {
        s.gemaximaliseerd = true;
        // Maximised from its first start on: its normal size is the one it opened with.
        if (!stand_) s.normaal = {0, 0, opties_.breedte, opties_.hoogte};
    } else {
        return;  // minimised or full screen: the state before it stays
    }
    const std::string tekst = venster_stand_tekst(s);
    if (!venster_stand_lezen(tekst)) return;
    if (stand_ && venster_stand_tekst(*stand_) == tekst) return;
    if (zijbestand_schrijven(opties_.standbestand, tekst)) stand_ = s;
}

void Venster::pagina_vernieuwen(int context, std::optional<std::int64_t> nummer) {
    // A renderer that ends by a signal may leave a core dump, which would keep the very heap
    // that ends with it: none of the browser's renderers writes one, whatever the user's limit.
    const rlimit geen{0, 0};
    for (const pid_t r : browser_renderers(pijp_->pid())) (void)::prlimit(r, RLIMIT_CORE, &geen, nullptr);
    auto geeindigd = pijp_->wachter("Inspector.targetCrashed", sessie_);
    pijp_->sturen_zonder_wachten("Page.crash", Json::object(), sessie_);
    if (!geeindigd->wachten(VERNIEUW_LIMIET)) {
        // The page goes on where it was and hears so.
        logregel_schrijven("venster: de pagina eindigde niet");
        {
            std::lock_guard l(m_);
            geladen_ = laatste_context_.has_value();
            cv_.notify_all();
        }
        if (nummer) antwoorden(context, *nummer, fout(std::string(tekst(NIET_VERNIEUWD))));
        return;
    }
    std::string pad;
    {
        // Nothing more goes to the page that ended; its large answers waiting for a fetch go too.
        std::lock_guard l(m_);
        ++vernieuwingen_;
        eigen_contexten_.clear();
        grote_antwoorden_.clear();
        laatste_context_.reset();
        geladen_ = false;
        pad = pad_;
    }
    // In the same window and session: the interception, the binding and the page shim are the
    // session's, set up once, and hold for the new renderer as for every navigation.
    if (auto r = pijp_->vraag("Page.navigate", {{"url", std::string(VENSTER_OORSPRONG) + "/" + pad}}, sessie_); !r)
        logregel_schrijven("venster: opnieuw laden: " + r.error().tekst());
}

std::uint64_t Venster::vreemde_paginas_gesloten() const {
    std::lock_guard l(m_);
    return vreemd_gesloten_;
}

std::uint64_t Venster::vernieuwingen() const {
    std::lock_guard l(m_);
    return vernieuwingen_;
}

Uitkomst<int> Venster::geladen_context(std::chrono::steady_clock::time_point einde) {
    std::unique_lock l(m_);
    cv_.wait_until(l, einde, [&] { return stop_ || (geladen_ && laatste_context_); });
    if (!geladen_ || !laatste_context_) return fout(std::string("de pagina laadde niet"));
    return *laatste_context_;
}

Uitkomst<Json> Venster::devtools(const std::string& methode, const Json& params, bool pagina,
                                 std::chrono::milliseconds limiet, const std::string& wacht_op) {
    auto einde = std::chrono::steady_clock::now() + limiet;
    if (auto c = geladen_context(einde); !c) return fout(c.error());
    auto over = [&] {
        return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(einde - std::chrono::steady_clock::now()),
                        std::chrono::milliseconds(1));
    };
    auto wachter = wacht_op.empty() ? nullptr : pijp_->wachter(wacht_op, sessie_);
    auto r = pijp_->vraag(methode, params, pagina ? sessie_ : std::string(), over());
    if (!r || !wachter) return r;
    auto g = wachter->wachten(over());
    if (!g) return fout(wacht_op + ": time-out");
    return *g;
}

Uitkomst<Json> Venster::evalueren(const std::string& bron, std::chrono::milliseconds limiet) {
    auto einde = std::chrono::steady_clock::now() + limiet;
    auto c = geladen_context(einde);
    if (!c) return fout(c.error());
    auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(einde - std::chrono::steady_clock::now());
    auto r = pijp_->vraag("Runtime.evaluate",
                          {{"expression", "(async () => {\n" + bron + "\n})().then(w => JSON.stringify(w ?? null))"},
                           {"contextId", *c},
                           {"awaitPromise", true},
                           {"returnByValue", true}},
                          sessie_, std::max(rest, std::chrono::milliseconds(1)));
    if (!r) return fout(r.error());
    if (auto e = r->find("exceptionDetails"); e != r->end()) {
        const Json& ex = e->value("exception", Json::object());
        if (ex.contains("value") && ex["value"].is_string()) return fout(ex["value"].get<std::string>());
        std::string d = ex.value("description", e->value("text", std::string("fout")));
        return fout(d);
    }
    Json w = Json::parse((*r)["result"].value("value", "null"), nullptr, false);
    return w;
}

void Venster::herstarten() {
    std::vector<std::function<void()>> stappen;
    {
        std::lock_guard l(m_);
        stappen = herstart_;
    }
    for (auto& f : stappen) f();
    sluiten();
    // Nothing of this run may live on in the next: the database lock, sockets, pipes.
    ::syscall(SYS_close_range, 3u, ~0u, 0u);
    const auto& regel = opdrachtregel();
    std::vector<char*> argv;
    for (const auto& a : regel) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execve("/proc/self/exe", argv.data(), environ);
    std::_Exit(1);
}

}  // namespace vz
