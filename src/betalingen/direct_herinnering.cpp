/*
 * Makes a payment reminder and delivers it by printer, as a PDF in a folder, or by email, and then
 * records it on the invoice. The letter comes from the herinnering_brief route and the invoice
 * from the document renderer; both are turned into PDF files, read back, and then joined, attached
 * to a direct mail, or packed into a message for the mail program. Recording comes last, so a
 * delivery step that returns an error leaves nothing recorded. The settings carried by the
 * letter's answer (method, address, file name, general documents) steer the later steps.
 */
#include "betalingen/direct_herinnering.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "document/direct_document.h"
#include "document/pdfsamen.h"
#include "kern/base64.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "mail/direct_mail.h"
#include "mail/mime.h"
#include "platform/bestanden.h"
#include "platform/mappen.h"
#include "platform/pdf.h"
#include "platform/printer.h"
#include "platform/route.h"
#include "platform/schrijven.h"

namespace vz {

namespace {

namespace fs = std::filesystem;

constexpr Drietal GEEN_ADRES{"Deze klant heeft geen e-mailadres voor facturen; kies PDF.",
                             "This customer has no email address for invoices; choose PDF.",
                             "Dieser Kunde hat keine E-Mail-Adresse für Rechnungen; wählen Sie PDF."};
constexpr Drietal MAP_FOUT{"Map {m}: {e}", "Folder {m}: {e}", "Ordner {m}: {e}"};
constexpr Drietal EML_FOUT{"E-mail klaarzetten: {e}", "Preparing email: {e}", "E-Mail vorbereiten: {e}"};
// Worded differently from the other failures because delivery is already done by then: the user
// should know the reminder exists before trying again.
constexpr Drietal NIET_VASTGELEGD{"De herinnering is gemaakt, maar niet bij de factuur vastgelegd: {e}",
                                  "The reminder has been made, but was not recorded on the invoice: {e}",
                                  "Die Mahnung wurde erstellt, aber nicht bei der Rechnung vermerkt: {e}"};
constexpr Drietal MAPWOORD{"Herinneringen", "Reminders", "Mahnungen"};

// A missing member, a non-text value and a non-object all give an empty text, so callers test for
// empty where the value matters.
std::string lid_tekst(const Json& o, std::string_view k) {
    if (!o.is_object()) return {};
    auto i = o.find(k);
    return i != o.end() && i->is_string() ? i->get<std::string>() : std::string();
}

Uitkomst<std::vector<std::uint8_t>> bestand_lezen(const fs::path& pad) {
    std::ifstream in(pad, std::ios::binary);
    if (!in) return fout(pad.string() + ": " + systeemfout_tekst(errno));
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fout(pad.string() + ": " + systeemfout_tekst(errno));
    return b;
}

}  // namespace

// A write that fails half-way must not destroy the letter: the joined file goes to a
// temporary name beside it and is renamed over it; only then does the invoice's file go.
void brief_en_factuur_samenvoegen(const fs::path& brief, const std::vector<std::uint8_t>& brief_pdf,
                                  const fs::path& factuur, const std::vector<std::uint8_t>& factuur_pdf) {
    // Joining is an extra, not a condition: on failure both separate files simply remain, and the
    // caller is not told.
    auto samen = pdf_samenvoegen({brief_pdf, factuur_pdf});
    if (!samen) return;
    const std::string_view bytes(reinterpret_cast<const char*>(samen->data()), samen->size());
    if (atomisch_vervangen(brief, bytes, 0644) != 0) return;
    std::error_code ec;
    fs::remove(factuur, ec);
}

namespace {

Uitkomst<Json> herinnering_versturen(DirectContext& c) {
    auto handle = c.args.geheel("cardsHandle");
    if (!handle) return fout(handle.error());
    auto stap = c.args.geheel("stap");
    if (!stap) return fout(stap.error());
    auto via = c.args.tekst("via");
    if (!via) return fout(via.error());
    auto documenten = documentenmap();
    if (!documenten) return fout(documenten.error());

    const auto& staat = c.staat;
    // Comes before the letter is made, so a user without this right causes no printing, files or
    // mail.
    if (auto r = rechten_eis(*staat, "klanten:2"); !r) return fout(r.error());
    auto brief = opdracht_route_uitvoeren(staat, "herinnering_brief", Json{{"cardsHandle", *handle}, {"stap", *stap}});
    if (!brief) return fout(brief.error());
    const bool per_mail = *via == "email";
    // Any method other than "mailprogramma", including a missing one, means sending directly.
    const bool direct = per_mail && lid_tekst(*brief, "methode") != "mailprogramma";
    const std::string aan(witruimte_bijknippen(lid_tekst(*brief, "email")));
    // The address was trimmed first, so one of only spaces counts as missing. Testing it here
    // avoids rendering PDFs for a mail that has no destination.
    if (per_mail && aan.empty()) return fout(std::string(tekst(GEEN_ADRES)));

    auto doc = document_html_opvragen(staat, *handle, std::nullopt, Json{{"herinnering", *stap}}, true);
    if (!doc) return fout(doc.error());
    const std::string brief_html = lid_tekst(*brief, "html");

    // Stays null when printing or mailing directly, as no folder is then left for the user to
    // open.
    Json map = nullptr;
    // The letter is printed before the invoice, and both must succeed before the reminder is
    // recorded.
    if (*via == "afdrukken") {
        const Limieten& lim = c.diensten.limieten;
        if (auto r = html_afdrukken(brief_html, std::nullopt, std::nullopt, lim); !r) return fout(r.error());
        if (auto r = html_afdrukken(document_html_tekst(*doc), std::nullopt, std::nullopt, lim); !r)
            return fout(r.error());
    } else {
        fs::path doelmap;
        if (direct) {
            auto t = mailmap_maken();
            if (!t) return fout(t.error());
            doelmap = *t;
        } else {
            // The name is the word in the user's language plus the letter's own "vandaag", so
            // reminders with the same value there share one folder.
            doelmap = *documenten / (std::string(tekst(MAPWOORD)) + " " + lid_tekst(*brief, "vandaag"));
            if (int e = mappen_maken(doelmap))
                return fout(tekst_format(MAP_FOUT, {{"m", doelmap.string()}, {"e", schrijf_systeemfout_tekst(e)}}));
        }
        // The mail folder of a direct mail lives only until its files are read back.
        struct Opruimen {
            // Left empty when the folder is meant to stay for the user; the destructor then
            // removes nothing. For a direct mail it also cleans up when a PDF step below returns
            // early.
            fs::path map;
            ~Opruimen() {
                std::error_code ec;
                if (!map.empty()) fs::remove_all(map, ec);
            }
        } opruimen{direct ? doelmap : fs::path()};

        const fs::path brief_pad = doelmap / lid_tekst(*brief, "bestandsnaam");
        const fs::path factuur_pad = doelmap / document_bestandsnaam(*doc);
        std::vector<MailBijlage> bijlagen;
        // The order is relied on below: the letter must be bijlagen[0] and the invoice
        // bijlagen[1], which is also the page order of the joined file.
        for (const auto& [html, pad] : {std::pair{brief_html, brief_pad},
                                        std::pair{document_html_tekst(*doc), factuur_pad}}) {
            if (auto r = html_naar_pdf(html, pad.string(), false, std::nullopt, c.diensten.limieten); !r)
                return fout(r.error());
            auto bytes = bestand_lezen(pad);
            if (!bytes) return fout(bytes.error());
            bijlagen.push_back(MailBijlage{pad.filename().string(), std::move(*bytes)});
        }
        // Only for "pdf"; by email the letter and the invoice stay two attachments. The bytes in
        // bijlagen were read before this, so joining does not change them.
        if (*via == "pdf") brief_en_factuur_samenvoegen(brief_pad, bijlagen[0].bytes, factuur_pad, bijlagen[1].bytes);

        std::vector<std::int64_t> algemeen;
        if (auto a = brief->find("algemeen"); a != brief->end() && a->is_array())
            for (const auto& id : *a)
                if (id.is_number_integer()) algemeen.push_back(id.get<std::int64_t>());
        const std::string onderwerp = lid_tekst(*brief, "onderwerp"), tekst_html = lid_tekst(*brief, "tekst");

        if (direct) {
            Json delen = Json::array();
            for (const auto& b : bijlagen) delen.push_back(Json{{"naam", b.naam}, {"data", base64_coderen(b.bytes)}});
            std::error_code ec;
            // The attachments are in memory as base64 by now, so the files can go before sending
            // starts. The guard's later removal then finds nothing, and its error is ignored.
            fs::remove_all(doelmap, ec);
            // The general documents go along as ids here, while the mail program branch has to
            // fetch them itself to put them in the message.
            auto m = opdracht_route_uitvoeren(staat, "mail_versturen",
                                              Json{{"cardsHandle", *handle},
                                                   {"aan", aan},
                                                   {"onderwerp", onderwerp},
                                                   {"tekst", tekst_html},
                                                   {"bijlagen", delen},
                                                   {"soort", 2},
                                                   {"algemeen", algemeen}});
            if (!m) return fout(m.error());
        } else {
            map = doelmap.string();
            if (per_mail) {
                auto extra = algemene_documenten_ophalen(*staat, algemeen);
                if (!extra) return fout(extra.error());
                for (auto& b : *extra) bijlagen.push_back(std::move(b));
                // The message takes the letter's name with another extension and lands in the same
                // folder as the PDFs.
                fs::path eml = brief_pad;
                eml.replace_extension("eml");
                const std::string bericht = eml_bericht_opbouwen(aan, onderwerp, tekst_html, bijlagen);
                auto w = bestand_schrijven(doelmap.string(), eml.filename().string(),
                                           std::vector<std::uint8_t>(bericht.begin(), bericht.end()), false);
                if (!w) return fout(tekst_format(EML_FOUT, {{"e", w.error()}}));
                // Opening the message counts as delivery: the reminder is recorded whether or not
                // the user then sends it from the mail program.
                if (auto o = eml_openen(*w); !o) return fout(o.error());
            }
        }
    }

    auto r = opdracht_route_uitvoeren(staat, "herinnering_registreer",
                                      Json{{"cardsHandle", *handle},
                                           {"stap", *stap},
                                           {"uiterste", lid_tekst(*brief, "uiterste")},
                                           {"viaEmail", per_mail}});
    if (!r) return fout(tekst_format(NIET_VASTGELEGD, {{"e", r.error()}}));
    // The address is returned only for email, so the caller can name the recipient; the other ways
    // give an empty text.
    return Json{{"map", map}, {"aan", per_mail ? aan : std::string()}};
}

}  // namespace

void registreer_direct_herinnering(DirectRegister& r) {
    r.voeg_toe("herinnering_versturen", DirectSoort::Blokkerend, herinnering_versturen, true);
}

}  // namespace vz
