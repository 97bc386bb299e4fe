/*
 * Makes a PDF or a printout of one document on this computer and lists the printers. Both output
 * commands follow the same path: read the arguments, obtain the HTML through the routing, render
 * it here, and report the output through the routing once it has succeeded. The smaller steps
 * (reading the choice, asking for the HTML, picking fields from the answer, recording) are
 * separate functions with external linkage, so other commands follow the same rules.
 */
#include "document/direct_document.h"

#include <limits>

#include "document/reeks_uitvoer.h"
#include "kern/logring.h"
#include "kern/taal.h"
#include "platform/bestanden.h"
#include "platform/dialogen.h"
#include "platform/pdf.h"
#include "platform/printer.h"
#include "platform/route.h"

namespace vz {

namespace {

// The most copies one command prints; a larger request is lowered to this number, not refused.
constexpr std::uint64_t kMaxExemplaren = 20;

// The HTML is requested before the save dialog opens, because its answer supplies the proposed
// file name. Cancelling the dialog answers null, not an error, and records nothing.
Uitkomst<Json> document_pdf(DirectContext& c) {
    auto k = document_keuze_lezen(c.args, true);
    if (!k) return fout(k.error());
    auto doc = document_html_opvragen(c.staat, k->cards_handle, k->sjabloon, k->opmaak, k->voorwaarden);
    if (!doc) return fout(doc.error());
    auto pad = pdf_opslaan_vragen(document_bestandsnaam(*doc));
    if (!pad) return Json(nullptr);
    // html_naar_pdf writes beside the target and renames: a failed render keeps the old file.
    auto r = html_naar_pdf(document_html_tekst(*doc), *pad, false, std::nullopt, c.diensten.limieten);
    if (!r) return fout(r.error());
    // Recorded only after the file has been written. A failure to record goes to the log, so the
    // user still gets the path of the PDF.
    document_uitvoeren(c.staat, "pdf", Json::array({Json{{"cardsHandle", k->cards_handle}, {"bestand", *pad}}}));
    (void)map_tonen_in_verkenner(*pad, false);
    return Json(*pad);
}

Uitkomst<Json> document_afdrukken(DirectContext& c) {
    auto k = document_keuze_lezen(c.args, false);
    if (!k) return fout(k.error());
    auto printer = c.args.tekst_optie("printer");
    if (!printer) return fout(printer.error());
    std::uint64_t exemplaren = 1;
    // An absent or null argument means one copy. 0 also becomes 1, 3 stays 3 and 50 becomes 20; a
    // number above the 32-bit range is refused with an error.
    if (auto e = c.args.waarde_optie("exemplaren"); !e.is_null()) {
        auto n = c.args.natuurlijk("exemplaren");
        if (!n) return fout(n.error());
        if (*n > std::numeric_limits<std::uint32_t>::max())
            return fout(c.args.verkeerd("exemplaren", "invalid value: integer `" + e.dump() + "`, expected u32"));
        exemplaren = *n == 0 ? 1 : std::min(*n, kMaxExemplaren);
    }
    // document_keuze_lezen was called without the layout, so null goes along here: a preview's
    // unsaved layout is not printed.
    auto doc = document_html_opvragen(c.staat, k->cards_handle, k->sjabloon, nullptr, k->voorwaarden);
    if (!doc) return fout(doc.error());
    const std::string html = document_html_tekst(*doc);
    std::uint64_t klaar = 0;
    Uitkomst<void> afloop = gelukt();
    // Each copy is a separate print call, and the first failure ends the loop. If 3 are asked and
    // the second fails, klaar is 1: the output is recorded, yet the command answers the error.
    while (klaar < exemplaren) {
        afloop = html_afdrukken(html, std::nullopt, *printer, c.diensten.limieten);
        if (!afloop) break;
        ++klaar;
    }
    // The copies that came out are recorded once, also when a later copy failed.
    if (klaar > 0) document_uitvoeren(c.staat, "afdrukken", Json::array({Json{{"cardsHandle", k->cards_handle}}}));
    if (!afloop) return fout(afloop.error());
    return Json{{"afgedrukt", klaar}};
}

Uitkomst<Json> printers(DirectContext&) {
    auto l = printers_opvragen();
    // "standaard" is null when no default printer is reported.
    return Json{{"printers", l.printers}, {"standaard", l.standaard ? Json(*l.standaard) : Json(nullptr)}};
}

}  // namespace

// Reads the arguments one by one and returns the first refusal. The layout is taken over without a
// type check, and stays null when `met_opmaak` is false even if the caller sent one.
Uitkomst<DocumentKeuze> document_keuze_lezen(const DirectArgs& a, bool met_opmaak) {
    DocumentKeuze k;
    auto kaart = a.geheel("cardsHandle");
    if (!kaart) return fout(kaart.error());
    k.cards_handle = *kaart;
    auto sjabloon = a.tekst_optie("sjabloon");
    if (!sjabloon) return fout(sjabloon.error());
    k.sjabloon = *sjabloon;
    if (met_opmaak) k.opmaak = a.waarde_optie("opmaak");
    auto voorwaarden = a.waarheid_optie("voorwaarden");
    if (!voorwaarden) return fout(voorwaarden.error());
    k.voorwaarden = *voorwaarden;
    return k;
}

Uitkomst<Json> document_html_opvragen(const std::shared_ptr<PlatformStaat>& staat, std::int64_t cards_handle,
                                      const std::optional<std::string>& sjabloon, const Json& opmaak,
                                      std::optional<bool> voorwaarden) {
    Json args{{"cardsHandle", cards_handle},
              {"sjabloon", sjabloon ? Json(*sjabloon) : Json(nullptr)},
              {"opmaak", opmaak},
              {"voorwaarden", voorwaarden ? Json(*voorwaarden) : Json(nullptr)}};
    return opdracht_route_uitvoeren(staat, "document_html", args);
}

// A value of another type than text counts as missing too, so the caller gets an empty string
// instead of an exception.
std::string document_html_tekst(const Json& antwoord) {
    if (antwoord.is_object() && antwoord.contains("html") && antwoord["html"].is_string())
        return antwoord["html"].get<std::string>();
    return {};
}

std::string document_bestandsnaam(const Json& antwoord) {
    if (antwoord.is_object() && antwoord.contains("bestandsnaam") && antwoord["bestandsnaam"].is_string())
        return antwoord["bestandsnaam"].get<std::string>();
    return "document.pdf";
}

void document_uitvoeren(const std::shared_ptr<PlatformStaat>& staat, std::string_view soort, const Json& documenten) {
    // Skips the round trip along the routing when there is nothing to record.
    if (documenten.is_array() && documenten.empty()) return;
    auto r = opdracht_route_uitvoeren(staat, "document_uitvoer", Json{{"soort", soort}, {"documenten", documenten}});
    if (!r) logregel_schrijven("document_uitvoer " + std::string(soort) + ": " + r.error());
}

std::optional<std::string> pdf_opslaan_vragen(const std::string& voorstel) {
    static constexpr Drietal kTitel{"PDF opslaan", "Save PDF", "PDF speichern"};
    static constexpr Drietal kFilter{"PDF-document", "PDF document", "PDF-Dokument"};
    return bestand_kiezen(std::string(tekst(kTitel)), {Bestandsfilter{std::string(tekst(kFilter)), "*.pdf"}}, voorstel,
                          "pdf", true);
}

void registreer_direct_document(DirectRegister& r) {
    // document_pdf speaks the screen's language, as agenda_pdf does: its save dialog and every
    // refusal on the way (a sign-in asked first, a right missing).
    r.voeg_toe("document_pdf", DirectSoort::Dialoog, document_pdf, true);
    r.voeg_toe("document_afdrukken", DirectSoort::Blokkerend, document_afdrukken, true);
    r.voeg_toe("printers", DirectSoort::Blokkerend, printers);
    registreer_direct_reeks(r);
}

}  // namespace vz
