#include "platform/pdf.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "kern/base64.h"
#include "kern/taal.h"
#include "platform/devtools.h"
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

std::mutex limiet_slot;
PdfLimieten limieten;

PdfLimieten huidige_limieten() {
    std::lock_guard l(limiet_slot);
    return limieten;
}

Uitkomst<std::shared_ptr<DevtoolsPijp>> pdf_browser() {
    std::lock_guard l(browser_slot);
    if (browser && browser->open()) return browser;
    browser.reset();
    auto map = met_taal(NL, [] { return tijdelijke_map("pdf"); });
    if (!map) return fout(map.error());
    // A fresh profile per browser: nothing of an earlier run (cache, storage) comes along.
    char sjabloon[4096];
    std::snprintf(sjabloon, sizeof sjabloon, "%s/profiel-XXXXXX", map->c_str());
    if (!::mkdtemp(sjabloon)) return fout(std::string("profiel: ") + std::strerror(errno));
    BrowserOpties o;
    o.profielmap = sjabloon;
    o.verborgen = true;
    auto p = DevtoolsPijp::starten(o);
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

// file:// URL of an absolute path: every byte outside the unreserved set and "/" escaped.
std::string bestand_url(const fs::path& pad) {
    static const char* hex = "0123456789ABCDEF";
    std::string uit = "file://";
    for (unsigned char c : pad.string()) {
        bool vrij = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == '~' || c == '/';
        if (vrij) {
            uit += static_cast<char>(c);
        } else {
            uit += '%';
            uit += hex[c >> 4];
            uit += hex[c & 15];
        }
    }
    return uit;
}

struct TijdelijkBestand {
    fs::path pad;
    ~TijdelijkBestand() {
        if (!pad.empty()) ::unlink(pad.c_str());
    }
};

// Pages of the PDF browser. A page serves one call at a time; after a call that went well
// it waits for the next one (which navigates it to its own document), which saves making a new page and its
// renderer each time. A page whose call failed is closed, never reused.
struct Pagina {
    std::string target, sessie;
};
std::mutex pagina_slot;
std::vector<Pagina> vrije_paginas;  // of the browser in `browser`
const DevtoolsPijp* paginas_van = nullptr;

struct Doelpagina {
    std::shared_ptr<DevtoolsPijp> pijp;
    Pagina pagina;
    bool terug = false;  // set when the call went well: the page goes back to the pool
    ~Doelpagina() {
        if (!pijp || pagina.target.empty()) return;
        if (terug) {
            std::lock_guard l(pagina_slot);
            if (paginas_van == pijp.get()) {
                vrije_paginas.push_back(pagina);
                return;
            }
        }
        pijp->sturen_zonder_wachten("Target.closeTarget", {{"targetId", pagina.target}});
    }
};

Uitkomst<Pagina> pagina_nemen(DevtoolsPijp& p) {
    {
        std::lock_guard l(pagina_slot);
        if (paginas_van != &p) {
            vrije_paginas.clear();
            paginas_van = &p;
        }
        if (!vrije_paginas.empty()) {
            Pagina pg = vrije_paginas.back();
            vrije_paginas.pop_back();
            return pg;
        }
    }
    auto doel = p.vraag("Target.createTarget", {{"url", "about:blank"}});
    if (!doel) return fout(doel.error());
    Pagina pg;
    pg.target = doel->value("targetId", "");
    auto s = p.vraag("Target.attachToTarget", {{"targetId", pg.target}, {"flatten", true}});
    if (!s) {
        p.sturen_zonder_wachten("Target.closeTarget", {{"targetId", pg.target}});
        return fout(s.error());
    }
    pg.sessie = s->value("sessionId", "");
    if (auto r = p.vraag("Page.enable", Json::object(), pg.sessie); !r) {
        p.sturen_zonder_wachten("Target.closeTarget", {{"targetId", pg.target}});
        return fout(r.error());
    }
    return pg;
}

Uitkomst<std::vector<std::uint8_t>> maken(std::string_view html, bool liggend, std::optional<Papiermaat> maat) {
    const std::uint32_t n = teller.fetch_add(1);
    const PdfLimieten lim = huidige_limieten();

    auto map = met_taal(NL, [] { return tijdelijke_map("pdf"); });
    if (!map) return fout(map.error());
    TijdelijkBestand html_bestand;
    {
        fs::path pad = *map / ("document-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".html");
        std::ofstream uit(pad, std::ios::binary | std::ios::trunc);
        if (!uit) return fout(std::string("Tijdelijk bestand: ") + std::strerror(errno));
        html_bestand.pad = pad;
        uit.write(html.data(), static_cast<std::streamsize>(html.size()));
        uit.close();
        if (!uit) return fout(std::string("Tijdelijk bestand: ") + std::strerror(errno));
    }

    auto pijp = pdf_browser();
    if (!pijp) return fout("Venster voor de PDF: " + pijp.error());
    auto& p = **pijp;
    auto pg = pagina_nemen(p);
    if (!pg) return fout("Venster voor de PDF: " + pg.error());
    Doelpagina pagina{*pijp, *pg};
    const std::string sessie = pg->sessie;

    // Only the first finished load counts; a page that navigates again is printed as it
    // stands after that first load.
    auto geladen = p.wachter("Page.loadEventFired", sessie);
    auto nav = p.vraag("Page.navigate", {{"url", bestand_url(html_bestand.pad)}}, sessie);
    if (!nav) return fout("Venster voor de PDF: " + nav.error());
    if (auto e = nav->find("errorText"); e != nav->end() && e->is_string() && !e->get<std::string>().empty())
        return fout("Venster voor de PDF: " + e->get<std::string>());
    if (!geladen->wachten(lim.laden)) return fout(LAADDE_NIET);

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
        {"preferCSSPageSize", false},
    };
    auto pdf = p.vraag("Page.printToPDF", instellingen, sessie, lim.maken);
    if (!pdf) {
        if (pdf.error().ends_with(": time-out")) return fout(DUURDE_TE_LANG);
        return fout("PDF maken: " + pdf.error());
    }
    auto data = pdf->find("data");
    if (data == pdf->end() || !data->is_string()) return fout(NIET_GEMAAKT);
    auto bytes = base64_decoderen(data->get_ref<const std::string&>());
    if (!bytes || bytes->empty()) return fout(NIET_GEMAAKT);
    pagina.terug = true;
    return std::move(*bytes);
}

}  // namespace

void pdf_limieten_zetten(PdfLimieten l) {
    std::lock_guard g(limiet_slot);
    limieten = l;
}

Uitkomst<std::vector<std::uint8_t>> html_naar_pdf_bytes(std::string_view html, bool liggend,
                                                        std::optional<Papiermaat> maat) {
    return maken(html, liggend, maat);
}

Uitkomst<void> html_naar_pdf(std::string_view html, const std::string& doel, bool liggend,
                             std::optional<Papiermaat> maat) {
    auto bytes = maken(html, liggend, maat);
    if (!bytes) return fout(bytes.error());
    // Written beside the target and renamed over it: a reader never sees half a PDF.
    fs::path doelpad(doel);
    fs::path tijdelijk = doelpad;
    tijdelijk += ".deel-" + std::to_string(::getpid()) + "-" + std::to_string(teller.fetch_add(1));
    int fd = ::open(tijdelijk.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fout(NIET_GEMAAKT);
    const std::uint8_t* q = bytes->data();
    size_t over = bytes->size();
    bool goed = true;
    while (over > 0) {
        ssize_t w = ::write(fd, q, over);
        if (w < 0) {
            if (errno == EINTR) continue;
            goed = false;
            break;
        }
        q += w;
        over -= static_cast<size_t>(w);
    }
    if (::close(fd) != 0) goed = false;
    if (!goed || ::rename(tijdelijk.c_str(), doelpad.c_str()) != 0) {
        ::unlink(tijdelijk.c_str());
        return fout(NIET_GEMAAKT);
    }
    return gelukt();
}

void pdf_browser_sluiten() {
    std::shared_ptr<DevtoolsPijp> weg;
    fs::path profiel;
    {
        std::lock_guard l(browser_slot);
        weg = std::move(browser);
        profiel = std::move(browser_profiel);
        browser_profiel.clear();
    }
    if (weg) weg->sluiten();
    weg.reset();
    if (!profiel.empty()) {
        std::error_code ec;
        fs::remove_all(profiel, ec);
    }
}

}  // namespace vz
