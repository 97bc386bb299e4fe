/*
 * Sends an invoice as an e-invoice, on request with its PDF enclosed as base64. document_peppol
 * reads the handle and the choice, lets factuur_pdf do the rendering when asked, and passes the
 * result to peppol_versturen along the routing. The PDF exists on disk only as a step between the
 * renderer, which writes a file, and the encoder, which needs bytes; it gets a folder of its own
 * below the temporary folder.
 */
#include "document/direct_peppol.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "document/direct_document.h"
#include "kern/argumenten.h"
#include "kern/base64.h"
#include "platform/pdf.h"
#include "platform/route.h"
#include "platform/schrijven.h"
#include "platform/tijdelijk.h"

namespace vz {

namespace {

namespace fs = std::filesystem;

// The folder of one sending below the kind's folder, named by the time in milliseconds.
Uitkomst<fs::path> verzendmap(std::string_view soort) {
    auto basis = tijdelijke_map(soort);
    if (!basis) return fout(basis.error());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    // A system clock set before 1970 gives a negative count, which becomes 0 so that the folder
    // name has no minus sign.
    fs::path map = *basis / std::to_string(ms < 0 ? 0 : ms);
    if (int e = mappen_maken(map)) return fout(tijdelijke_map_melding(schrijffout_reden(e)));
    return map;
}

Uitkomst<std::string> bestand_lezen(const fs::path& pad) {
    std::ifstream f(pad, std::ios::binary);
    if (!f) return fout(pad.string() + ": " + std::error_code(errno, std::generic_category()).message());
    std::string inhoud((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Reaching the end of the file sets eof, not bad, so this catches a real read error instead of
    // returning a truncated PDF as if it were complete.
    if (f.bad()) return fout(pad.string() + ": " + std::error_code(errno, std::generic_category()).message());
    return inhoud;
}

// The invoice's PDF as {pdfNaam, pdf}; the sending's folder is removed once it is read.
Uitkomst<std::pair<std::string, std::string>> factuur_pdf(DirectContext& c, std::int64_t handle) {
    // The arguments are checked and the HTML is obtained before the folder is made, so a refusal
    // in those steps leaves nothing on disk.
    auto sjabloon = c.args.tekst_optie("sjabloon");
    if (!sjabloon) return fout(sjabloon.error());
    auto voorwaarden = c.args.waarheid_optie("voorwaarden");
    if (!voorwaarden) return fout(voorwaarden.error());
    auto doc = document_html_opvragen(c.staat, handle, *sjabloon, c.args.waarde_optie("opmaak"), *voorwaarden);
    if (!doc) return fout(doc.error());
    std::string naam = doc->is_object() && doc->contains("bestandsnaam") && (*doc)["bestandsnaam"].is_string()
                           ? (*doc)["bestandsnaam"].get<std::string>()
                           : std::string("factuur.pdf");
    auto map = verzendmap("peppol");
    if (!map) return fout(map.error());
    const fs::path pad = *map / naam;
    if (auto r = html_naar_pdf(document_html_tekst(*doc), pad.string(), false, std::nullopt, c.diensten.limieten); !r)
        return fout(r.error());
    auto inhoud = bestand_lezen(pad);
    if (!inhoud) return fout(inhoud.error());
    // The contents are already in memory, so a failed removal is ignored and does not stop the
    // sending.
    std::error_code ec;
    fs::remove_all(*map, ec);
    return std::pair{std::move(naam), base64_coderen(*inhoud)};
}

// Template, layout and terms are read only in factuur_pdf, so without the PDF they are not even
// checked. In that case the keys pdfNaam and pdf are absent from the request, not null.
Uitkomst<Json> document_peppol(DirectContext& c) {
    auto handle = c.args.geheel("cardsHandle");
    if (!handle) return fout(handle.error());
    auto met_pdf = c.args.waarheid("pdf");
    if (!met_pdf) return fout(met_pdf.error());
    Json args{{"cardsHandle", *handle}};
    if (*met_pdf) {
        auto pdf = factuur_pdf(c, *handle);
        if (!pdf) return fout(pdf.error());
        args["pdfNaam"] = std::move(pdf->first);
        args["pdf"] = std::move(pdf->second);
    }
    return opdracht_route_uitvoeren(c.staat, "peppol_versturen", args);
}

}  // namespace

void registreer_direct_peppol(DirectRegister& r) { r.voeg_toe("document_peppol", DirectSoort::Blokkerend, document_peppol, true); }

}  // namespace vz
