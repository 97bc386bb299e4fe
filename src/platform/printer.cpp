#include "platform/printer.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "kern/taal.h"
#include "kern/utf8.h"
#include "platform/omgeving.h"

namespace vz {

namespace {

constexpr Drietal kGeenPrinter{"Er is geen (standaard)printer beschikbaar.", "No (default) printer is available.",
                               "Es ist kein (Standard-)Drucker verfügbar."};
constexpr Drietal kMislukt{"Het afdrukken is mislukt.", "Printing failed.", "Das Drucken ist fehlgeschlagen."};
constexpr Drietal kTeLang{"Het afdrukken duurde langer dan vijf minuten.", "Printing took longer than five minutes.",
                          "Das Drucken dauerte länger als fünf Minuten."};

std::string bijgesneden(std::string_view s) {
    constexpr std::string_view wit = " \t\r\n\f\v";
    auto b = s.find_first_not_of(wit);
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(wit) - b + 1));
}

// What the CUPS thread hands back; the caller picks the text in its own language.
struct Afloop {
    enum Soort { Gelukt, GeenPrinter, Geweigerd, Mislukt } soort = Mislukt;
    std::string fout;  // CUPS's text for Geweigerd
};

// The job options of a page of its own size (labels): that paper, and no scaling, so the
// printer does not fit the page to the paper in its tray.
std::vector<std::pair<std::string, std::string>> jobopties(const std::optional<Papiermaat>& maat) {
    if (!maat) return {};
    auto mm = [](double x) {
        std::string s = fmt::format("{:.2f}", x);
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        return s;
    };
    return {{"media", "Custom." + mm(maat->breedte_mm) + "x" + mm(maat->hoogte_mm) + "mm"}, {"print-scaling", "none"}};
}

Afloop naar_cups(const std::string& naam, std::shared_ptr<const std::vector<std::uint8_t>> pdf,
                 const std::vector<std::pair<std::string, std::string>>& opties) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, naam.empty() ? nullptr : naam.c_str(), nullptr);
    if (!dest) return {Afloop::GeenPrinter, {}};
    struct Vrij {
        cups_dest_t* d;
        http_t* h = CUPS_HTTP_DEFAULT;
        cups_dinfo_t* i = nullptr;
        ~Vrij() {
            if (i) cupsFreeDestInfo(i);
            cupsFreeDests(1, d);
        }
    } vrij{dest};
    // The queues are the scheduler's: its own connection (CUPS_SERVER or the local one)
    // reaches them, also where the queue's advertised host name does not resolve here.
    vrij.i = cupsCopyDestInfo(vrij.h, dest);
    if (!vrij.i) return {Afloop::Mislukt, {}};
    auto geweigerd = [] { return Afloop{Afloop::Geweigerd, cupsLastErrorString() ? cupsLastErrorString() : ""}; };
    struct Opties {
        int n = 0;
        cups_option_t* o = nullptr;
        ~Opties() { cupsFreeOptions(n, o); }
    } opt;
    for (const auto& [k, v] : opties) opt.n = cupsAddOption(k.c_str(), v.c_str(), opt.n, &opt.o);
    int job = 0;
    if (cupsCreateDestJob(vrij.h, dest, vrij.i, &job, "VELDORIX ZEV", opt.n, opt.o) != IPP_STATUS_OK) return geweigerd();
    if (cupsStartDestDocument(vrij.h, dest, vrij.i, job, "document.pdf", CUPS_FORMAT_PDF, 0, nullptr, 1) !=
        HTTP_STATUS_CONTINUE)
        return geweigerd();
    if (cupsWriteRequestData(vrij.h, reinterpret_cast<const char*>(pdf->data()), pdf->size()) != HTTP_STATUS_CONTINUE) {
        cupsFinishDestDocument(vrij.h, dest, vrij.i);
        return geweigerd();
    }
    if (cupsFinishDestDocument(vrij.h, dest, vrij.i) != IPP_STATUS_OK) return geweigerd();
    return {Afloop::Gelukt, {}};
}

}  // namespace

Uitkomst<void> html_afdrukken(std::string_view html, std::optional<Papiermaat> maat, std::optional<std::string> printer,
                              const Limieten& limieten) {
    std::string naam = printer ? bijgesneden(*printer) : std::string();
    if (naam.empty())
        naam = bijgesneden(omgevingswaarde_of("VELDORIX_ZEV_PRINTER", ""));

    auto pdf = html_naar_pdf_bytes(html, false, maat ? maat : Papiermaat{}, limieten);
    if (!pdf) return fout(pdf.error());

    // CUPS has no overall time-out of its own: its work runs on a thread of its own, and the
    // caller stops waiting at the limit (the thread finishes or fails by itself later).
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*pdf));
    std::packaged_task<Afloop()> taak([naam, bytes, opties = jobopties(maat)] { return naar_cups(naam, bytes, opties); });
    auto uitkomst = taak.get_future();
    std::thread(std::move(taak)).detach();
    if (uitkomst.wait_for(limieten.printer) != std::future_status::ready)
        return fout(std::string(tekst(kTeLang)));
    auto a = uitkomst.get();
    switch (a.soort) {
        case Afloop::Gelukt: return gelukt();
        case Afloop::GeenPrinter: return fout(std::string(tekst(kGeenPrinter)));
        case Afloop::Geweigerd: return fout("Afdrukken: " + a.fout);
        case Afloop::Mislukt: break;
    }
    return fout(std::string(tekst(kMislukt)));
}

std::vector<std::string> printernamen_ordenen(std::vector<std::string> namen) {
    std::vector<std::string> uniek;
    for (auto& n : namen)
        if (!n.empty() && std::find(uniek.begin(), uniek.end(), n) == uniek.end()) uniek.push_back(std::move(n));
    // Lower-case forms once per name, compared byte by byte (a shorter prefix first).
    std::vector<std::pair<std::string, std::string>> paren;
    for (auto& n : uniek) paren.emplace_back(naar_kleine_letters(n), std::move(n));
    std::stable_sort(paren.begin(), paren.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> uit;
    for (auto& p : paren) uit.push_back(std::move(p.second));
    return uit;
}

PrinterLijst printers_opvragen() {
    struct Verzameling {
        std::vector<std::string> namen;
        std::optional<std::string> standaard;
    } v;
    auto terug = [](void* gebruiker, unsigned vlaggen, cups_dest_t* dest) -> int {
        auto* v = static_cast<Verzameling*>(gebruiker);
        if ((vlaggen & CUPS_DEST_FLAGS_REMOVED) || !dest || !dest->name || dest->instance) return 1;
        v->namen.emplace_back(dest->name);
        if (dest->is_default) v->standaard = dest->name;
        return 1;
    };
    // Only queues: the discovered-printer bit masked to 0 keeps DNS-SD browsing out.
    cupsEnumDests(CUPS_DEST_FLAGS_NONE, 1000, nullptr, 0, CUPS_PRINTER_DISCOVERED, terug, &v);
    PrinterLijst l;
    l.printers = printernamen_ordenen(std::move(v.namen));
    if (v.standaard && !v.standaard->empty()) l.standaard = v.standaard;
    return l;
}

}  // namespace vz
