/*
 * Turns a label request into a printout or a PDF. The options are adjusted first, then the route
 * makes the document, and a reply without labels is refused before `via` picks the printer or the
 * PDF writer. Both get the same HTML and paper size. Failures of the route, the printer and the
 * PDF writer become the command's own error.
 */
#include "etiketten/etiketuitvoer.h"

#include "document/direct_document.h"
#include "kern/taal.h"
#include "platform/bestanden.h"
#include "platform/pdf.h"
#include "platform/printer.h"
#include "platform/route.h"

namespace vz {

namespace {

constexpr Drietal M_NIETS{"Er is nog niets om af te drukken: kies eerst wie of wat er op de etiketten komt.",
                          "There is nothing to print yet: first choose who or what goes on the labels.",
                          "Es gibt noch nichts zu drucken: wählen Sie zuerst, wer oder was auf die Etiketten kommt."};

// A missing key, a value that is no number and an `o` that is no object all give `anders`.
double getal_of(const Json& o, const char* k, double anders) {
    if (!o.is_object()) return anders;
    auto it = o.find(k);
    return it != o.end() && it->is_number() ? it->get<double>() : anders;
}

Uitkomst<Json> etiket_uitvoer(DirectContext& c) {
    Json opties = c.args.waarde_optie("opties");
    auto via = c.args.tekst("via");
    if (!via) return fout(via.error());
    auto printer = c.args.tekst_optie("printer");
    if (!printer) return fout(printer.error());
    const Json correctie = c.args.waarde_optie("correctie");

    if (opties.is_object()) {
        opties["voorbeeld"] = false;
        // The null replaces any correctie the caller had already put inside opties.
        opties["correctie"] = *via == "afdrukken" ? correctie : Json(nullptr);
    }
    auto a = opdracht_route_uitvoeren(c.staat, "etiket_html", opties);
    if (!a) return fout(a.error());
    // Checked before the way, so that a PDF of nothing is refused the same as a printout.
    const Json* n = a->is_object() && a->contains("etiketten") ? &(*a)["etiketten"] : nullptr;
    if (!n || !n->is_number_integer() || n->get<std::int64_t>() <= 0) return fout(std::string(tekst(M_NIETS)));
    const std::string html = a->contains("html") && (*a)["html"].is_string() ? (*a)["html"].get<std::string>() : "";
    const Json papier = a->value("papier", Json());
    // The sides fall back separately: a papier with only breedte 62 gives 62 × 297.
    const Papiermaat maat{getal_of(papier, "breedte", 210), getal_of(papier, "hoogte", 297)};
    Json antwoord{{"etiketten", *n}, {"vellen", a->value("vellen", Json())}, {"laatste", a->value("laatste", Json())}};

    if (*via == "afdrukken") {
        if (auto r = html_afdrukken(html, maat, *printer, c.diensten.limieten); !r) return fout(r.error());
        return antwoord;
    }
    if (*via == "pdf") {
        const Json naam = a->value("bestandsnaam", Json());
        auto pad = pdf_opslaan_vragen(naam.is_string() ? naam.get<std::string>() : "Etiketten.pdf");
        // Without a path from the dialog the command still succeeds, with a null pad and no
        // counts.
        if (!pad) return Json{{"pad", nullptr}};
        if (auto r = html_naar_pdf(html, *pad, false, maat, c.diensten.limieten); !r) return fout(r.error());
        (void)map_tonen_in_verkenner(*pad, false);
        antwoord["pad"] = *pad;
        return antwoord;
    }
    // An unknown `via` surfaces here, after the document was made and its labels counted.
    return fout("Onbekende uitvoer: " + *via);
}

}  // namespace

void registreer_direct_etiketten(DirectRegister& r) {
    r.voeg_toe("etiket_uitvoer", DirectSoort::Dialoog, etiket_uitvoer, true);
}

}  // namespace vz
