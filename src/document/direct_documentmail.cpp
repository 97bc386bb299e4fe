/*
 * Sends one document by e-mail in two ways: through a mail file opened in the user's mail program,
 * or directly through the routing. Both read the same choice of document, obtain its HTML and have
 * pdf_in_mailmap render it into a newly made mail folder. After that they part: document_mail
 * leaves the folder in place and records the output itself, while document_versturen loads the PDF
 * into memory, deletes the folder and passes the bytes on as base64.
 */
#include "document/direct_documentmail.h"

#include <cerrno>
#include <fstream>
#include <iterator>

#include "document/direct_document.h"
#include "kern/base64.h"
#include "mail/direct_mail.h"
#include "mail/mime.h"
#include "platform/bestanden.h"
#include "platform/pdf.h"
#include "platform/route.h"

namespace vz {

namespace {

namespace fs = std::filesystem;

// The choice of document plus the numbers of the general documents that go along; the list is
// empty when none were given.
struct Verzending : DocumentKeuze {
    std::vector<std::int64_t> algemeen;
};

Uitkomst<Verzending> verzending_lezen(const DirectArgs& a) {
    auto k = document_keuze_lezen(a, true);
    if (!k) return fout(k.error());
    Verzending v{*k, {}};
    // gehelen is called only when the argument is there, so leaving it out or sending null means
    // no general documents, while a wrong value is still refused.
    if (!a.waarde_optie("algemeen").is_null()) {
        auto ids = a.gehelen("algemeen");
        if (!ids) return fout(ids.error());
        v.algemeen = std::move(*ids);
    }
    return v;
}

// Gives "" for a missing key, a value of another type or an answer that is not an object, so a
// mail without a stored address or subject can still be made.
std::string tekstveld(const Json& j, const char* k) {
    return j.is_object() && j.contains(k) && j[k].is_string() ? j[k].get<std::string>() : std::string();
}

// The PDF of the document in a fresh mail folder. Only the last part of the template's
// file name counts: a name with a folder in it stays inside the mail folder.
Uitkomst<fs::path> pdf_in_mailmap(const Json& document, const Limieten& limieten) {
    // "map/offerte.pdf" becomes "offerte.pdf". A name ending in a slash leaves an empty part and
    // "map/.." leaves "..", which would point outside the folder; both become the fixed name.
    fs::path naam = fs::path(document_bestandsnaam(document)).filename();
    if (naam.empty() || naam == "." || naam == "..") naam = "document.pdf";
    auto map = mailmap_maken();
    if (!map) return fout(map.error());
    const fs::path pdf = *map / naam;
    if (auto r = html_naar_pdf(document_html_tekst(document), pdf.string(), false, std::nullopt, limieten); !r)
        return fout(r.error());
    return pdf;
}

Uitkomst<Json> document_mail(DirectContext& c) {
    auto v = verzending_lezen(c.args);
    if (!v) return fout(v.error());
    // The general documents are fetched before the PDF is rendered, so a failure here leaves no
    // mail folder behind.
    auto algemeen = algemene_documenten_ophalen(*c.staat, v->algemeen);
    if (!algemeen) return fout(algemeen.error());
    auto doc = document_html_opvragen(c.staat, v->cards_handle, v->sjabloon, v->opmaak, v->voorwaarden);
    if (!doc) return fout(doc.error());
    auto pdf = pdf_in_mailmap(*doc, c.diensten.limieten);
    if (!pdf) return fout(pdf.error());
    const std::string aan = tekstveld(*doc, "email");
    auto eml = eml_maken(pdf->string(), aan, tekstveld(*doc, "onderwerp"), tekstveld(*doc, "tekst"), *algemeen);
    if (!eml) return fout(eml.error());
    if (auto o = eml_openen(*eml); !o) return fout(o.error());
    // Recorded once the mail file has been opened; whether the user then sends the message is not
    // known here.
    document_uitvoeren(c.staat, "mailprogramma", Json::array({Json{{"cardsHandle", v->cards_handle}}}));
    return Json{{"aan", aan}, {"pdf", pdf->string()}};
}

Uitkomst<Json> document_versturen(DirectContext& c) {
    auto v = verzending_lezen(c.args);
    if (!v) return fout(v.error());
    // Address, subject and text are read before any HTML is requested, so a refused argument costs
    // no rendering.
    auto aan = c.args.tekst("aan");
    if (!aan) return fout(aan.error());
    auto onderwerp = c.args.tekst("onderwerp");
    if (!onderwerp) return fout(onderwerp.error());
    auto tekst = c.args.tekst("tekst");
    if (!tekst) return fout(tekst.error());
    auto doc = document_html_opvragen(c.staat, v->cards_handle, v->sjabloon, v->opmaak, v->voorwaarden);
    if (!doc) return fout(doc.error());
    auto pdf = pdf_in_mailmap(*doc, c.diensten.limieten);
    if (!pdf) return fout(pdf.error());
    std::string bytes;
    {
        // Cleared so that an older error is not reported for this file. If opening fails without
        // setting errno, ENOENT is used.
        errno = 0;
        std::ifstream in(*pdf, std::ios::binary);
        if (!in) return fout(pdf->string() + ": " + systeemfout_tekst(errno ? errno : ENOENT));
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return fout(pdf->string() + ": " + systeemfout_tekst(errno ? errno : EIO));
    }
    // Once the PDF is in memory nothing of this sending stays on disk, whatever follows.
    std::error_code ec;
    // With `ec` a failed removal does not throw and the sending goes on. The pdf path is still
    // used below, but just for its name, which needs no file.
    fs::remove_all(pdf->parent_path(), ec);
    return opdracht_route_uitvoeren(c.staat, "mail_versturen",
                                    Json{{"cardsHandle", v->cards_handle},
                                         {"aan", *aan},
                                         {"onderwerp", *onderwerp},
                                         {"tekst", *tekst},
                                         {"bijlageNaam", pdf->filename().string()},
                                         {"bijlage", base64_coderen(std::string_view(bytes))},
                                         {"algemeen", v->algemeen}});
}

}  // namespace

void registreer_direct_documentmail(DirectRegister& r) {
    r.voeg_toe("document_mail", DirectSoort::Blokkerend, document_mail, true);
    r.voeg_toe("document_versturen", DirectSoort::Blokkerend, document_versturen, true);
}

}  // namespace vz
