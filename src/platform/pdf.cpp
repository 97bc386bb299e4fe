#include "platform/pdf.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "kern/argumenten.h"
#include "kern/base64.h"
#include "kern/taal.h"
#include "platform/bestanden.h"
#include "platform/devtools.h"
#include "platform/schrijven.h"
#include "platform/tijdelijk.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

constexpr const char* LAADDE_NIET = "Het document laadde niet binnen 20 seconden.";
constexpr const char* DUURDE_TE_LANG = "Het maken van de PDF duurde langer dan een minuut.";
constexpr const char* NIET_GEMAAKT =
    "De PDF kon niet worden gemaakt (is het bestand misschien geopend in een ander programma?).";

std::atomic<std::uint32_t> teller{0};

std::mutex browser_slot;
std::shared_ptr<DevtoolsPijp> browser;  // guarded by browser_slot
fs::path browser_profiel;

Uitkomst<std::shared_ptr<DevtoolsPijp>> pdf_browser() {
    std::lock_guard l(browser_slot);
    if (browser && browser->open()) return browser;
    browser.reset();
    auto map = met_taal(NL, [] { return tijdelijke_map("pdf"); });
    if (!map) return fout(map.error());
    // A fresh profile per browser: nothing of an earlier run (cache, storage) comes along.
    std::string sjabloon = (*map / "profiel-XXXXXX").string();
    if (int e = nieuwe_map_maken(sjabloon)) return fout(tijdelijke_map_melding(schrijffout_reden(e)));
    BrowserOpties o;
    o.profielmap = sjabloon;
    o.verborgen = true;
    // A page made blank by navigating to about:blank counts as a public site, and
    // Chromium would refuse its requests to this computer or the local network (a logo on
    // an intranet server) and call the page loaded without them. Our documents are the
    // user's own, and loaded from a file they could reach those addresses as well.
    o.extra = {"--disable-features=LocalNetworkAccessChecks"};
    auto p = met_taal(NL, [&] { return DevtoolsPijp::starten(o); });
    if (!p) {
        std::error_code ec;
        fs::remove_all(sjabloon, ec);
        return fout(p.error());
    }
    if (!browser_profiel.empty()) {
        std::error_code ec;
        fs::remove_all(browser_profiel, ec);
    }
    browser_profiel = sjabloon;
    browser = std::shared_ptr<DevtoolsPijp>(std::move(*p));
    return browser;
}

// True when the document may run script or leave the page on its own: a script element,
// an event-handler attribute (on…=), a javascript: address, a frame or embedded object (their
// content is not looked into) or an http-equiv other than a security policy or a content
// type (a meta refresh; every built-in document names its policy so). Errs towards true; a false answer is safe
// because such documents get a page with script switched off.
}  // namespace

bool kan_script_draaien(std::string_view html) {
    auto klein = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    auto begint_met = [&](size_t i, std::string_view w) {
        if (i + w.size() > html.size()) return false;
        for (size_t k = 0; k < w.size(); ++k)
            if (klein(html[i + k]) != w[k]) return false;
        return true;
    };
    // The value of an http-equiv at `i`: only a security policy and a content type are sure to
    // keep the document where it is (a refresh leaves it; a value in any other spelling, with
    // character references or spaces, is not looked into).
    auto http_equiv_veilig = [&](size_t i) {
        size_t k = i + std::string_view("http-equiv").size();
        while (k < html.size() && std::isspace(static_cast<unsigned char>(html[k]))) ++k;
        if (k >= html.size() || html[k] != '=') return true;  // no value: it does nothing
        ++k;
        while (k < html.size() && std::isspace(static_cast<unsigned char>(html[k]))) ++k;
        const char aanhaling = k < html.size() && (html[k] == '"' || html[k] == '\'') ? html[k++] : '\0';
        for (std::string_view w : {"content-security-policy", "content-type"}) {
            if (!begint_met(k, w)) continue;
            const size_t na = k + w.size();
            if (na >= html.size()) return false;
            const char e = html[na];
            return aanhaling ? e == aanhaling : (e == '>' || std::isspace(static_cast<unsigned char>(e)));
        }
        return false;
    };
    for (size_t i = 0; i < html.size(); ++i) {
        char c = klein(html[i]);
        if (c == '<') {
            for (std::string_view w : {"<script", "<iframe", "<frame", "<object", "<embed"})
                if (begint_met(i, w)) return true;
        } else if (c == 'h' && begint_met(i, "http-equiv")) {
            // Wherever it stands: an attribute is not told from text here.
            if (!http_equiv_veilig(i)) return true;
        } else if (c == 'j' && begint_met(i, "javascript:")) {
            return true;
        } else if (c == 'o' && i > 0 && begint_met(i, "on") &&
                   (std::isspace(static_cast<unsigned char>(html[i - 1])) || html[i - 1] == '/' ||
                    html[i - 1] == '"' || html[i - 1] == '\'')) {
            size_t k = i + 2;
            while (k < html.size() && std::isalpha(static_cast<unsigned char>(html[k]))) ++k;
            if (k == i + 2) continue;
            while (k < html.size() && std::isspace(static_cast<unsigned char>(html[k]))) ++k;
            if (k < html.size() && html[k] == '=') return true;
        }
    }
    return false;
}

namespace {

struct TijdelijkBestand {
    fs::path pad;
    ~TijdelijkBestand() {
        if (!pad.empty()) ::unlink(pad.c_str());
    }
};

// Pages of the PDF browser. Loading a document into a page by navigation costs a new
// document and often a new renderer (20-50 ms), so a call writes its HTML into a blank page
// that is ready beforehand (Page.setDocumentContent), which replaces the whole document but
// keeps the page's window object.
//
// Script is switched off on every page (Emulation.setScriptExecutionDisabled): no document
// runs script here. Most documents (every built-in template) cannot leave their page either,
// so such a page serves the next call at once. A page used by a document that might (see
// `kan_script_draaien`: frames, embedded objects, a meta refresh, script it would have run)
// is emptied by navigating it to about:blank (a new window object: nothing carries over)
// before it serves again. Emptying costs the browser about as much as a print, so while
// nothing prints a thread of its own does it; a call that finds no ready page empties a used
// one itself rather than opening another.
//
// The browser holds at most POOLMAAT pages (each with a renderer of its own): a call that
// finds none ready, none to empty and no room for a new one waits until another call hands
// its page back. A series of any length so runs on the same few pages. A page whose call
// failed is closed, never reused; a page that could not be opened is tried again (see
// `pagina_nemen`).
struct Pagina {
    std::string target, sessie, frame;
};

// Kept on the heap and never destroyed: a page that is being emptied in the background
// may still reach for it while the program ends.
struct Paginapool {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Pagina> vrij;  // ready, of the browser in `van`
    std::vector<Pagina> vuil;  // used pages of documents that might leave them, waiting to be emptied
    std::weak_ptr<DevtoolsPijp> van;
    // The pages of `van` that exist: ready, used, in a call, being emptied or being opened.
    std::size_t paginas = 0;
    // The targets of `van` that are the pool's own (every page it opened and has not closed)
    // and those the browser had when it started: any other page is one whose opening was
    // given up (see `wezen_sluiten`).
    std::set<std::string> eigen, vooraf;
    bool vooraf_gelezen = false;
    bool wezen_mogelijk = false;  // an opening was given up since the last look
    int afdrukken = 0;             // calls running
    bool bezig_met_legen = false;  // the emptying thread runs
    // `pdf_browser_sluiten` runs: no page is emptied or closed any more, the browser closes
    // them all, and a command written after its Browser.close would meet a pipe nobody reads.
    int sluitend = 0;
};
Paginapool& pool() {
    static Paginapool* p = new Paginapool;
    return *p;
}
constexpr std::size_t POOLMAAT = PDF_PAGINAS;
constexpr int OPEN_POGINGEN = 3;
constexpr std::chrono::seconds LEEGMAAK_LIMIET{5};
constexpr std::chrono::seconds OPEN_LIMIET{30};
// Openings of pages one at a time: the few a browser ever needs cost nothing in waiting, and
// a look for pages whose opening was given up sees none half-made.
std::mutex openen_slot;
// Test seam: this many next openings are given up as if the browser did not answer in time.
std::atomic<unsigned> opgegeven_openingen{0};

bool zelfde_browser(const Paginapool& pl, const DevtoolsPijp& p) { return pl.van.lock().get() == &p; }

// Makes the pool that of `pijp` when its pages are of a browser that is gone. With the lock held.
void pool_van(Paginapool& pl, const std::shared_ptr<DevtoolsPijp>& pijp) {
    if (zelfde_browser(pl, *pijp)) return;
    pl.vrij.clear();
    pl.vuil.clear();
    pl.eigen.clear();
    pl.vooraf.clear();
    pl.vooraf_gelezen = false;
    pl.wezen_mogelijk = false;
    pl.paginas = 0;
    pl.van = pijp;
}

void pagina_sluiten(DevtoolsPijp& p, const Pagina& pg) {
    p.sturen_zonder_wachten("Target.closeTarget", {{"targetId", pg.target}});
}

// A page of the pool that goes: closed (unless the browser is closing anyway) and no longer
// counted. Called with the pool's lock held, which it lets go while it writes to the browser.
void pagina_weg(std::unique_lock<std::mutex>& l, DevtoolsPijp& p, const Pagina& pg) {
    Paginapool& pl = pool();
    if (zelfde_browser(pl, p)) {
        if (pl.paginas > 0) --pl.paginas;
        pl.eigen.erase(pg.target);
    }
    pl.cv.notify_all();
    if (pl.sluitend > 0 || pg.target.empty()) return;
    l.unlock();
    pagina_sluiten(p, pg);
    l.lock();
}

// The id of the page's main frame, which Page.setDocumentContent addresses.
Uitkomst<std::string> hoofdframe(DevtoolsPijp& p, const std::string& sessie) {
    auto boom = p.vraag("Page.getFrameTree", Json::object(), sessie);
    if (!boom) return fout(boom.error());
    std::string id = boom->value("/frameTree/frame/id"_json_pointer, std::string());
    if (id.empty()) return fout(std::string("Page.getFrameTree: geen frame"));
    return id;
}

// Makes a used page blank again: true when it is a finished blank document.
bool pagina_leeg_maken(DevtoolsPijp& pijp, Pagina& pg) {
    auto geladen = pijp.wachter("Page.loadEventFired", pg.sessie);
    auto nav = pijp.vraag("Page.navigate", {{"url", "about:blank"}}, pg.sessie, LEEGMAAK_LIMIET);
    bool goed = nav && nav->value("errorText", std::string()).empty() && geladen->wachten(LEEGMAAK_LIMIET);
    geladen.reset();
    // The load seen may be that of a navigation the document itself started; only a
    // finished blank document goes back (the load event is sent in the same task that
    // completes the document, so none of this page's is still on its way).
    if (goed) {
        auto blank = pijp.vraag("Runtime.evaluate",
                                {{"expression", "location.href === 'about:blank' && document.readyState === 'complete'"},
                                 {"returnByValue", true}},
                                pg.sessie, LEEGMAAK_LIMIET);
        goed = blank && blank->value("/result/value"_json_pointer, false);
    }
    if (goed) {
        auto frame = hoofdframe(pijp, pg.sessie);
        goed = frame.has_value();
        if (goed) pg.frame = *frame;
    }
    return goed;
}

// Starts the emptying thread when used pages wait and no print runs; it stops as soon as a
// print begins (the page it is on is finished first; a call that needs a page meanwhile
// empties one itself) and is started again by the last print that ends. Called with the
// pool's lock held.
void legen_plannen(std::unique_lock<std::mutex>& l) {
    Paginapool& pl = pool();
    if (pl.bezig_met_legen || pl.afdrukken > 0 || pl.vuil.empty() || pl.sluitend > 0) return;
    pl.bezig_met_legen = true;
    std::thread([] {
        Paginapool& pl = pool();
        std::unique_lock l(pl.m);
        while (pl.afdrukken == 0 && !pl.vuil.empty() && pl.sluitend == 0) {
            Pagina pg = std::move(pl.vuil.back());
            pl.vuil.pop_back();
            auto pijp = pl.van.lock();
            l.unlock();
            bool goed = pijp && pijp->open() && pagina_leeg_maken(*pijp, pg);
            l.lock();
            if (pl.sluitend > 0) {
                // the browser goes with all its pages
            } else if (goed && zelfde_browser(pl, *pijp)) {
                pl.vrij.push_back(std::move(pg));
                pl.cv.notify_all();
            } else if (pijp) {
                pagina_weg(l, *pijp, pg);
            }
        }
        pl.bezig_met_legen = false;
        pl.cv.notify_all();
    }).detach();
    (void)l;
}

// The page of one call: taken from the pool (or made) and handed back at the end.
struct Doelpagina {
    std::shared_ptr<DevtoolsPijp> pijp;
    Pagina pagina;
    bool stil = false;   // the document cannot leave its page: it serves the next call as it is
    bool terug = false;  // set when the call went well: the page may serve again
    ~Doelpagina() {
        Paginapool& pl = pool();
        std::unique_lock l(pl.m);
        --pl.afdrukken;
        if (pijp && !pagina.target.empty()) {
            if (terug && zelfde_browser(pl, *pijp) && pijp->open()) {
                (stil ? pl.vrij : pl.vuil).push_back(std::move(pagina));
            } else {
                pagina_weg(l, *pijp, pagina);
            }
        }
        legen_plannen(l);
        pl.cv.notify_all();
    }
};

// Closes the pages of the browser that are neither the pool's nor its first one: pages whose
// opening was given up after the browser made them all the same. Under `openen_slot`.
void wezen_sluiten(DevtoolsPijp& p) {
    auto lijst = p.vraag("Target.getTargets", Json::object(), {}, LEEGMAAK_LIMIET);
    if (!lijst) return;  // tried again after the next opening that is given up
    std::vector<std::string> weg;
    {
        Paginapool& pl = pool();
        std::lock_guard l(pl.m);
        if (!zelfde_browser(pl, p)) return;
        for (const auto& t : lijst->value("targetInfos", Json::array())) {
            const std::string id = t.value("targetId", "");
            if (t.value("type", "") == "page" && !pl.eigen.contains(id) && !pl.vooraf.contains(id)) weg.push_back(id);
        }
        pl.wezen_mogelijk = false;
    }
    for (const auto& id : weg) pagina_sluiten(p, Pagina{id, {}, {}});
}

// Opens a new page of the pool (counted already by the caller).
Uitkomst<Pagina> pagina_openen(DevtoolsPijp& p) {
    Paginapool& pl = pool();
    Pagina pg;
    {
        std::lock_guard slot(openen_slot);
        bool vooraf_lezen, wezen;
        {
            std::lock_guard l(pl.m);
            vooraf_lezen = !pl.vooraf_gelezen;
            wezen = pl.wezen_mogelijk;
        }
        std::string overnemen;  // the browser's own first page, which becomes the pool's first
        if (vooraf_lezen) {
            if (auto lijst = p.vraag("Target.getTargets", Json::object(), {}, LEEGMAAK_LIMIET)) {
                std::lock_guard l(pl.m);
                if (zelfde_browser(pl, p) && !pl.vooraf_gelezen) {
                    for (const auto& t : lijst->value("targetInfos", Json::array())) {
                        const std::string id = t.value("targetId", "");
                        if (pl.eigen.contains(id)) continue;
                        if (overnemen.empty() && t.value("type", "") == "page" && t.value("url", "") == "about:blank")
                            overnemen = id;
                        else
                            pl.vooraf.insert(id);
                    }
                    pl.vooraf_gelezen = true;
                }
            }
        } else if (wezen) {
            wezen_sluiten(p);
        }
        if (!overnemen.empty()) {
            std::lock_guard l(pl.m);
            pg.target = overnemen;
            if (zelfde_browser(pl, p)) pl.eigen.insert(pg.target);
        }
        if (pg.target.empty()) {
            std::chrono::milliseconds limiet = OPEN_LIMIET;
            for (unsigned n = opgegeven_openingen.load(); n > 0;)
                if (opgegeven_openingen.compare_exchange_weak(n, n - 1)) {
                    limiet = std::chrono::milliseconds(0);
                    break;
                }
            auto doel = p.vraag("Target.createTarget", {{"url", "about:blank"}}, {}, limiet);
            std::lock_guard l(pl.m);
            if (!doel) {
                // The browser may still make the page after the time-out: the next opening looks.
                pl.wezen_mogelijk = true;
                return fout(doel.error());
            }
            pg.target = doel->value("targetId", "");
            if (zelfde_browser(pl, p)) pl.eigen.insert(pg.target);
        }
    }
    // A page that was made but cannot serve is closed again.
    auto mislukt = [&](const std::string& melding) -> Uitkomst<Pagina> {
        {
            std::lock_guard l(pl.m);
            pl.eigen.erase(pg.target);
        }
        pagina_sluiten(p, pg);
        return fout(melding, Foutsoort::buitendienst);
    };
    auto s = p.vraag("Target.attachToTarget", {{"targetId", pg.target}, {"flatten", true}});
    if (!s) return mislukt(s.error());
    pg.sessie = s->value("sessionId", "");
    // No page of this browser runs script: nothing the program prints needs it, and a
    // document's own policy against script can be defeated by markup before its head.
    std::vector<std::pair<const char*, Json>> opzet = {{"Page.enable", Json::object()},
                                                       {"Emulation.setScriptExecutionDisabled", {{"value", true}}}};
    for (const auto& [methode, params] : opzet)
        if (auto r = p.vraag(methode, params, pg.sessie); !r) return mislukt(r.error());
    auto frame = hoofdframe(p, pg.sessie);
    if (!frame) return mislukt(frame.error());
    pg.frame = *frame;
    return pg;
}

// A page for one call: a ready one, else a used one emptied here, else a new one while the
// pool has room, else the first that another call hands back (waiting at most `wachten`). A
// page that cannot be opened or emptied is closed and another tried, OPEN_POGINGEN openings
// in all, before the call fails.
Uitkomst<Pagina> pagina_nemen(const std::shared_ptr<DevtoolsPijp>& pijp, std::chrono::milliseconds wachten) {
    DevtoolsPijp& p = *pijp;
    Paginapool& pl = pool();
    const auto eind = std::chrono::steady_clock::now() + wachten;
    std::string laatste_fout = "time-out";
    int openingen = 0;
    std::unique_lock l(pl.m);
    for (;;) {
        if (!p.open()) return fout(std::string("browser gesloten"), Foutsoort::buitendienst);
        pool_van(pl, pijp);
        if (!pl.vrij.empty()) {
            Pagina pg = std::move(pl.vrij.back());
            pl.vrij.pop_back();
            return pg;
        }
        if (!pl.vuil.empty()) {
            Pagina pg = std::move(pl.vuil.back());
            pl.vuil.pop_back();
            l.unlock();
            bool goed = p.open() && pagina_leeg_maken(p, pg);
            l.lock();
            if (goed && zelfde_browser(pl, p)) return pg;
            pagina_weg(l, p, pg);
            continue;
        }
        if (pl.paginas < POOLMAAT) {
            if (openingen == OPEN_POGINGEN) return fout(laatste_fout, Foutsoort::buitendienst);
            ++openingen;
            ++pl.paginas;
            l.unlock();
            auto pg = pagina_openen(p);
            l.lock();
            if (pg) {
                if (zelfde_browser(pl, p)) return pg;
                continue;  // of a browser that made way for another meanwhile, which goes with its pages
            }
            laatste_fout = pg.error();
            if (zelfde_browser(pl, p) && pl.paginas > 0) --pl.paginas;
            pl.cv.notify_all();
            if (!p.open()) return fout(laatste_fout, Foutsoort::buitendienst);
            continue;
        }
        if (pl.cv.wait_until(l, eind) == std::cv_status::timeout && pl.vrij.empty() && pl.vuil.empty() &&
            pl.paginas >= POOLMAAT)
            return fout(laatste_fout, Foutsoort::buitendienst);
    }
}

Uitkomst<std::vector<std::uint8_t>> maken(std::string_view html, bool liggend, std::optional<Papiermaat> maat,
                                           const Limieten& lim) {
    const std::uint32_t n = teller.fetch_add(1);

    auto map = met_taal(NL, [] { return tijdelijke_map("pdf"); });
    if (!map) return fout(map.error());
    // The document also lies on disk while the call runs, under the name the temporary
    // cleanup knows; the page itself gets it through the protocol (see Pagina).
    TijdelijkBestand html_bestand;
    {
        fs::path pad = *map / ("document-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".html");
        // A name of this process and call; one an earlier run of the same id left is stale.
        ::unlink(pad.c_str());
        if (int e = nieuw_schrijven(pad, html, 0600)) return fout(tijdelijke_map_melding(schrijffout_reden(e)));
        html_bestand.pad = pad;
    }

    auto pijp = pdf_browser();
    if (!pijp) return fout_als("Venster voor de PDF: " + pijp.error(), pijp.error());
    auto& p = **pijp;
    {
        std::lock_guard l(pool().m);
        ++pool().afdrukken;  // from here on no page is emptied until this call ends
    }
    Doelpagina pagina{*pijp, {}, !kan_script_draaien(html)};
    // Every page in use by calls that each hold theirs at most this long.
    auto pg = pagina_nemen(*pijp, lim.pdf_laden + lim.pdf_maken + LEEGMAAK_LIMIET);
    if (!pg) return fout_als("Venster voor de PDF: " + pg.error(), pg.error());
    pagina.pagina = *pg;
    const std::string sessie = pg->sessie;

    // Only the first finished load counts; a page that navigates again is printed as it
    // stands after that first load. Writing the document loads what it refers to, so the
    // write already counts against the load limit.
    const auto begin = std::chrono::steady_clock::now();
    auto geladen = p.wachter("Page.loadEventFired", sessie);
    bool tijd_om = false;
    auto gezet =
        p.vraag("Page.setDocumentContent", {{"frameId", pg->frame}, {"html", html}}, sessie, lim.pdf_laden, &tijd_om);
    if (!gezet) {
        if (tijd_om) return fout(LAADDE_NIET, Foutsoort::buitendienst);
        return fout_als("Venster voor de PDF: " + gezet.error(), gezet.error());
    }
    auto over =
        lim.pdf_laden - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
    if (!geladen->wachten(std::max(over, std::chrono::milliseconds(0)))) return fout(LAADDE_NIET, Foutsoort::buitendienst);

    Papiermaat m = maat.value_or(Papiermaat{});
    Json instellingen = {
        {"landscape", liggend},
        {"paperWidth", m.breedte_mm / 25.4},
        {"paperHeight", m.hoogte_mm / 25.4},
        {"scale", 1.0},
        {"marginTop", 0},
        {"marginBottom", 0},
        {"marginLeft", 0},
        {"marginRight", 0},
        {"printBackground", true},
        {"displayHeaderFooter", false},
        {"preferCSSPageSize", m.css_paginamaat},
    };
    if (!m.getagd) instellingen["generateTaggedPDF"] = false;
    auto pdf = p.vraag("Page.printToPDF", instellingen, sessie, lim.pdf_maken, &tijd_om);
    if (!pdf) {
        if (tijd_om) return fout(DUURDE_TE_LANG, Foutsoort::buitendienst);
        return fout_als("PDF maken: " + pdf.error(), pdf.error());
    }
    auto data = pdf->find("data");
    if (data == pdf->end() || !data->is_string()) return fout(NIET_GEMAAKT, Foutsoort::buitendienst);
    auto bytes = base64_decoderen(data->get_ref<const std::string&>());
    if (!bytes || bytes->empty()) return fout(NIET_GEMAAKT, Foutsoort::buitendienst);
    pagina.terug = true;
    return std::move(*bytes);
}

}  // namespace

Uitkomst<std::vector<std::uint8_t>> html_naar_pdf_bytes(std::string_view html, bool liggend,
                                                        std::optional<Papiermaat> maat, const Limieten& limieten) {
    return maken(html, liggend, maat, limieten);
}

Uitkomst<void> html_naar_pdf(std::string_view html, const std::string& doel, bool liggend,
                             std::optional<Papiermaat> maat, const Limieten& limieten) {
    auto bytes = maken(html, liggend, maat, limieten);
    if (!bytes) return fout(bytes.error());
    // Written beside the target and renamed over it: a reader never sees half a PDF.
    std::string_view inhoud(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (int e = atomisch_vervangen(doel, inhoud, 0644)) {
        if (auto schijf = schijf_schrijffout(doel, e)) return fout(std::move(*schijf));
        return fout(NIET_GEMAAKT);
    }
    return gelukt();
}

std::optional<PdfBrowserStand> pdf_browser_stand() {
    std::shared_ptr<DevtoolsPijp> p;
    {
        std::lock_guard l(browser_slot);
        p = browser;
    }
    if (!p || !p->open()) return std::nullopt;
    PdfBrowserStand s;
    s.pid = p->pid();
    auto lijst = p->vraag("Target.getTargets", Json::object(), {}, LEEGMAAK_LIMIET);
    if (!lijst) return std::nullopt;
    for (const auto& t : lijst->value("targetInfos", Json::array()))
        if (t.value("type", "") == "page") s.pagina_ids.push_back(t.value("targetId", ""));
    s.paginas = s.pagina_ids.size();
    s.renderers = browser_renderers(s.pid).size();
    return s;
}

unsigned pdf_openingen_opgeven(unsigned n) { return opgegeven_openingen.exchange(n); }

void pdf_browser_sluiten() {
    std::shared_ptr<DevtoolsPijp> weg;
    fs::path profiel;
    {
        std::lock_guard l(browser_slot);
        weg = std::move(browser);
        profiel = std::move(browser_profiel);
        browser_profiel.clear();
    }
    Paginapool& pl = pool();
    {
        // The page being emptied is finished first and no other is begun, so that nothing
        // is written to the browser after Browser.close. One page takes a few commands of
        // milliseconds; a browser that hangs in one is closed all the same after the limit
        // (a write that then finds it gone fails, see `alles_doorgeven`).
        std::unique_lock l(pl.m);
        ++pl.sluitend;
        pl.cv.wait_for(l, LEEGMAAK_LIMIET, [&] { return !pl.bezig_met_legen; });
    }
    if (weg) weg->sluiten();
    {
        // The emptying ends quickly once the browser is gone; it holds the browser until then.
        std::unique_lock l(pl.m);
        pl.cv.wait_for(l, std::chrono::seconds(10), [&] { return !pl.bezig_met_legen; });
        pl.vrij.clear();
        pl.vuil.clear();
        --pl.sluitend;
    }
    weg.reset();
    if (!profiel.empty()) {
        std::error_code ec;
        fs::remove_all(profiel, ec);
    }
}

}  // namespace vz
