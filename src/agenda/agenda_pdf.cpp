#include "agenda/agenda_pdf.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "document/direct_document.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "platform/bestanden.h"
#include "platform/pdf.h"
#include "platform/route.h"
#include "platform/schrijven.h"
#include "platform/tijdelijk.h"

namespace vz {

namespace {

namespace fs = std::filesystem;

constexpr Drietal TE_GROOT{"De afdruk is te groot; kies een kortere periode.",
                           "The printout is too large; choose a shorter period.",
                           "Der Ausdruck ist zu groß; wählen Sie einen kürzeren Zeitraum."};
constexpr Drietal GEEN_LEZER{"De PDF staat klaar in {p}, maar er is geen programma dat PDF's opent.",
                             "The PDF is ready in {p}, but there is no program that opens PDFs.",
                             "Das PDF liegt in {p} bereit, aber es gibt kein Programm, das PDFs öffnet."};

// A fresh sub-folder of the print folder, named by the clock. Two prints in the same
// millisecond share it only when they also share the name, and then the later one wins,
// as a second save under one name would.
Uitkomst<fs::path> tijdelijke_afdrukmap() {
    auto basis = tijdelijke_map("afdruk");
    if (!basis) return fout(basis.error());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    fs::path map = *basis / agenda_pdf_mapnaam(ms);
    if (int e = mappen_maken(map)) return fout(tijdelijke_map_melding(schrijf_systeemfout_tekst(e)));
    return map;
}

// The document where it lies in the arguments: a copy of up to 40 MB would only add to the
// program's peak while the PDF is made.
Uitkomst<const std::string*> document_lezen(const DirectArgs& args) {
    const Json& ruw = args.ruw();
    const auto w = ruw.is_object() ? ruw.find("html") : ruw.end();
    if (w == ruw.end()) return fout(args.ontbreekt("html"));
    if (!w->is_string()) return fout(args.tekst("html").error());
    return &w->get_ref<const std::string&>();
}

Uitkomst<Json> agenda_pdf(DirectContext& c) {
    // The page's HTML is made into a file only for someone signed in, as every other document
    // is: any area at the lowest level asks no right beyond the sign-in (the hours, projects
    // and reports screens print through here as well as the calendar).
    if (auto r = rechten_eis(*c.staat, "agenda:0"); !r) return fout(r.error());
    auto html = document_lezen(c.args);
    if (!html) return fout(html.error());
    auto naam = c.args.tekst("naam");
    if (!naam) return fout(naam.error());
    auto liggend = c.args.waarheid("liggend");
    if (!liggend) return fout(liggend.error());
    auto opslaan = c.args.waarheid("opslaan");
    if (!opslaan) return fout(opslaan.error());
    if ((*html)->size() > AGENDA_PDF_MAX) return fout(std::string(tekst(TE_GROOT)));
    const std::string bestand = agenda_pdf_naam(*naam);

    std::string pad;
    if (*opslaan) {
        auto gekozen = pdf_opslaan_vragen(bestand);
        if (!gekozen) return Json(nullptr);
        pad = *gekozen;
    } else {
        auto map = tijdelijke_afdrukmap();
        if (!map) return fout(map.error());
        pad = (*map / bestand).string();
    }
    // The screens write their own @page rules (week pages landscape, lists portrait); the
    // landscape flag only serves a page that has none.
    Papiermaat maat;
    maat.css_paginamaat = true;
    // A list of a year runs to hundreds of pages, whose tagging would take most of the time.
    maat.getagd = false;
    if (auto r = html_naar_pdf(**html, pad, *liggend, maat, c.diensten.limieten); !r) return fout(r.error());
    if (!map_tonen_in_verkenner(pad, false)) return fout(tekst_format(GEEN_LEZER, {{"p", pad}}));
    return Json(pad);
}

}  // namespace

std::string agenda_pdf_naam(std::string_view naam) {
    const std::string schoon = bestandsnaam_streepjes(naam);
    const std::string_view kern = witruimte_bijknippen(schoon);
    return kern.empty() ? std::string("Agenda.pdf") : std::string(kern);
}

std::string agenda_pdf_mapnaam(std::int64_t ms) { return std::to_string(ms < 0 ? 0 : ms); }

void registreer_direct_agenda(DirectRegister& r) { r.voeg_toe("agenda_pdf", DirectSoort::Dialoog, agenda_pdf, true); }

}  // namespace vz
