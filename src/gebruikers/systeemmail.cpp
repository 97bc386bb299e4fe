/*
 * Builds a system mail and posts it as JSON to a mail service, turning a failure into a text the
 * user can read. systeemmail_opbouwen fills in the recipient, subject, HTML and company name and
 * leaves the sender fields to the caller; mail_afleveren then wraps the HTML in a full page and
 * sends it. Nothing escapes the HTML along the way, so plain values must pass through
 * html_veilig_maken before they are placed in it.
 */
#include "gebruikers/systeemmail.h"


#include <cstdlib>

#include "kern/base64.h"
#include "kern/taal.h"
#include "platform/http.h"
#include "platform/tcp.h"
#include "vz/versie.h"

namespace vz {

namespace {

// The maker's mail service; VELDORIX_API replaces it.
constexpr const char* MAILDIENST = "https://api.veldorix.nl/veldorix-api/index.php";

// The names between braces must be the same in all three languages and match the keys given to
// tekst_format in mail_afleveren.
constexpr Drietal GEEN_VERBINDING{
    "Geen verbinding met de VELDORIX-dienst ({e}). Controleer de internetverbinding en probeer het opnieuw.",
    "No connection with the VELDORIX service ({e}). Check the internet connection and try again.",
    "Keine Verbindung mit dem VELDORIX-Dienst ({e}). Prüfen Sie die Internetverbindung und versuchen Sie es erneut."};
constexpr Drietal DIENST_DETAIL{"{d} (VELDORIX-dienst, HTTP {s}).", "{d} (VELDORIX service, HTTP {s}).",
                                "{d} (VELDORIX-Dienst, HTTP {s})."};
constexpr Drietal DIENST_CODE{"Versturen via VELDORIX is mislukt (Postmark-code {c}: {m}).",
                              "Sending via VELDORIX failed (Postmark code {c}: {m}).",
                              "Versand über VELDORIX fehlgeschlagen (Postmark-Code {c}: {m})."};
constexpr Drietal DIENST_HTTP{"Versturen via VELDORIX is mislukt (HTTP {s}).", "Sending via VELDORIX failed (HTTP {s}).",
                              "Versand über VELDORIX fehlgeschlagen (HTTP {s})."};

}  // namespace

// "a < b & c" becomes "a &lt; b &amp; c". Quotes stay as they are, so the result suits text
// between tags and not attribute values. Text that was already escaped is escaped again.
std::string html_veilig_maken(std::string_view s) {
    std::string uit;
    uit.reserve(s.size());
    for (char c : s) {
        if (c == '&') uit += "&amp;";
        else if (c == '<') uit += "&lt;";
        else if (c == '>') uit += "&gt;";
        else uit += c;
    }
    return uit;
}

Systeemmail systeemmail_opbouwen(Db& db, std::string aan, std::string onderwerp, std::string html) {
    Systeemmail m;
    m.aan = std::move(aan);
    m.onderwerp = std::move(onderwerp);
    m.html = std::move(html);
    // Takes the company with the lowest CompanyID. When the query fails or the table is empty, the
    // name is left alone and the mail is still built.
    if (auto s = db.prepare("SELECT IFNULL(CompanyName, '') FROM company ORDER BY CompanyID LIMIT 1"))
        if (auto r = s->stap(); r && *r) m.bedrijf = s->tekst(0);
    return m;
}

// Returns nothing on success, else the error text. The call blocks until the service answers or a
// time limit passes.
std::optional<std::string> mail_afleveren(const Systeemmail& mail) {
    const std::string document =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>ul, ol { margin: 4px 0; padding-left: 22px; }"
        "</style></head><body><div style=\"font-family: Arial, Helvetica, sans-serif; font-size: 14px; "
        "line-height: 1.45\">" +
        mail.html + "</div></body></html>";
    Json bericht{{"FromName", mail.afzender_naam},
                 {"To", mail.aan},
                 {"Subject", mail.onderwerp},
                 {"HtmlBodyBase64", base64_coderen(std::string_view(document))}};
    // ReplyTo is left out altogether without a sender address, whereas bedrijf_email below is sent
    // even when empty.
    if (!mail.afzender_email.empty()) bericht["ReplyTo"] = mail.afzender_email;
    Json verzoek{{"action", "send_mail"},
                 {"versie", std::string(PROGRAMMA_VERSIE) + ".ZEV"},
                 {"computernaam", dns_hostnaam()},
                 {"volledigenaam", mail.bedrijf},
                 {"bedrijf_email", mail.afzender_email},
                 {"message", bericht}};
    HttpVerzoek v;
    v.methode = "POST";
    v.url = MAILDIENST;
    if (const char* a = std::getenv("VELDORIX_API"); a && *a) v.url = a;
    v.koppen = {{"Content-Type", "application/json"}};
    // Invalid UTF-8, for example in a company name, is replaced by a substitute character; the
    // default handler would throw.
    v.inhoud = verzoek.dump(-1, ' ', false, Json::error_handler_t::replace);
    v.verbinden = std::chrono::seconds(30);
    v.totaal = std::chrono::seconds(120);
    auto a = http_verzoek(v);
    if (!a) return tekst_format(GEEN_VERBINDING, {{"e", a.error()}});
    // Any status below 400 counts as delivered, and the answer's body is then not read.
    if (a->status < 400) return std::nullopt;
    const std::string s = std::to_string(a->status);
    Json j = Json::parse(a->inhoud, nullptr, false);
    if (j.is_object()) {
        // The most specific explanation wins: first the detail of the first error, then a positive
        // ErrorCode with its Message, and last the bare HTTP status. Every step checks the type,
        // so an unexpected answer falls through to the next.
        if (auto e = j.find("errors"); e != j.end() && e->is_array() && !e->empty() && (*e)[0].is_object())
            if (auto d = (*e)[0].find("detail"); d != (*e)[0].end() && d->is_string())
                return tekst_format(DIENST_DETAIL, {{"d", d->get<std::string>()}, {"s", s}});
        std::int64_t code = 0;
        // A missing or negative code ends up as 0 and so leads to the text with only the status.
        if (auto c = j.find("ErrorCode"); c != j.end() && c->is_number_integer()) code = std::max<std::int64_t>(0, c->get<std::int64_t>());
        std::string m;
        if (auto t = j.find("Message"); t != j.end() && t->is_string()) m = t->get<std::string>();
        if (code > 0) return tekst_format(DIENST_CODE, {{"c", std::to_string(code)}, {"m", m}});
    }
    return tekst_format(DIENST_HTTP, {{"s", s}});
}

}  // namespace vz
