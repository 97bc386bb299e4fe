/*
 * Delivers a prepared mail over one of two routes and turns a refusal into one message for the
 * user. mail_afleveren picks the route by the configured method: the SMTP route builds the full
 * message plus an envelope, the service route serialises what maildienst_verzoek returns, checks
 * its size and posts it. An answer of 400 or more goes through maildienst_fouttekst, which uses
 * adres_uit_dienstmelding to name the address concerned. The mail is passed by const reference
 * throughout and nothing is kept between calls.
 */
#include "mail/afleveren.h"

#include <fmt/format.h>

#include <algorithm>

#include "kern/base64.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "mail/mime.h"
#include "mail/smtp.h"
#include "mail/voorbereiden.h"
#include "platform/makerdienst.h"
#include "platform/tcp.h"
#include "vz/versie.h"

namespace vz {

namespace {

// The texts stand in the order Dutch, English, German. Names in braces are filled in by
// tekst_format, so a placeholder must be spelled the same in all three languages and at the call.
constexpr Drietal NIET_AAN{"Versturen staat niet aan.", "Sending is not switched on.",
                           "Versenden ist nicht eingeschaltet."};
constexpr Drietal TE_GROOT{
    "De bijlage is te groot: {mb} MB, terwijl via VELDORIX hooguit 10 MB verstuurd kan worden.",
    "The attachment is too large: {mb} MB, while at most 10 MB can be sent via VELDORIX.",
    "Der Anhang ist zu groß: {mb} MB, über VELDORIX können höchstens 10 MB versendet werden."};
constexpr Drietal GEEN_VERBINDING{
    "Geen verbinding met de VELDORIX-dienst ({e}). Controleer de internetverbinding en probeer het opnieuw.",
    "No connection with the VELDORIX service ({e}). Check the internet connection and try again.",
    "Keine Verbindung mit dem VELDORIX-Dienst ({e}). Prüfen Sie die Internetverbindung und versuchen Sie es erneut."};
constexpr Drietal DIENST_DETAIL{"{d} (VELDORIX-dienst, HTTP {s}).", "{d} (VELDORIX service, HTTP {s}).",
                                "{d} (VELDORIX-Dienst, HTTP {s})."};
constexpr Drietal ADRES_ONGELDIG{
    "Het e-mailadres {a} is ongeldig. Controleer het e-mailadres van de klant.",
    "The email address {a} is invalid. Check the customer's email address.",
    "Die E-Mail-Adresse {a} ist ungültig. Prüfen Sie die E-Mail-Adresse des Kunden."};
constexpr Drietal GEBLOKKEERD{
    "E-mail naar {a} wordt niet meer bezorgd: een eerdere e-mail naar dit adres kwam terug of werd als spam "
    "gemeld. Controleer het e-mailadres van de klant. Klopt het adres, neem dan contact op met support om het "
    "vrij te laten geven.",
    "Email to {a} is no longer delivered: an earlier email to this address bounced or was reported as spam. Check "
    "the customer's email address. If the address is correct, contact support to have it released.",
    "E-Mails an {a} werden nicht mehr zugestellt: Eine frühere E-Mail an diese Adresse kam zurück oder wurde als "
    "Spam gemeldet. Prüfen Sie die E-Mail-Adresse des Kunden. Ist die Adresse richtig, wenden Sie sich an den "
    "Support, um sie freigeben zu lassen."};
constexpr Drietal BESTANDSTYPE{
    "Een van de bijlagen heeft een bestandstype dat niet per e-mail verstuurd mag worden.",
    "One of the attachments has a file type that may not be sent by email.",
    "Einer der Anhänge hat einen Dateityp, der nicht per E-Mail versendet werden darf."};
constexpr Drietal DIENST_CODE{"Versturen via VELDORIX is mislukt (Postmark-code {c}: {m}).",
                              "Sending via VELDORIX failed (Postmark code {c}: {m}).",
                              "Versand über VELDORIX fehlgeschlagen (Postmark-Code {c}: {m})."};
// This text and DIENST_DETAIL carry the HTTP status; the texts chosen by ErrorCode add none of
// their own.
constexpr Drietal DIENST_HTTP{"Versturen via VELDORIX is mislukt (HTTP {s}).", "Sending via VELDORIX failed (HTTP {s}).",
                              "Versand über VELDORIX fehlgeschlagen (HTTP {s})."};

// Changes ASCII letters only and byte for byte, so the length stays the same and a position found
// in the result also fits the original text.
std::string kleine_letters(std::string_view s) {
    std::string uit(s);
    for (auto& c : uit)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return uit;
}

Uitkomst<void> via_eigen_server(const UitgaandeMail& m) {
    const std::string van = mail_adres_kop(m.afzender_naam, m.afzender_email);
    SmtpEnvelop e;
    e.afzender = m.afzender_email;
    e.ontvangers = m.aan;
    // Blind copies join the envelope's recipients but are not handed to mail_bericht_opbouwen, so
    // the message itself does not name them.
    e.ontvangers.insert(e.ontvangers.end(), m.bcc.begin(), m.bcc.end());
    e.bericht = mail_bericht_opbouwen(van, m.aan, m.onderwerp, m.tekst, m.bijlagen);
    return smtp_versturen(smtp_server_van(m.instellingen), m.wachtwoord, e);
}

Uitkomst<void> via_maildienst(const UitgaandeMail& m) {
    // With the replace handler, invalid UTF-8 in a name or subject becomes a replacement
    // character; the default handler would throw here.
    std::string inhoud = maildienst_verzoek(m).dump(-1, ' ', false, Json::error_handler_t::replace);
    // The limit applies to the serialised body, where base64 turns 3 bytes into 4 characters.
    // Attachments of 7,864,320 bytes (7.5 MiB) already fill 10,485,760 characters, before the body
    // text and field names are added. The size must be read before the string is moved into the
    // request.
    if (inhoud.size() > MAILDIENST_MAX)
        return fout(tekst_format(
            TE_GROOT, {{"mb", fmt::format("{:.1f}", static_cast<double>(inhoud.size()) / 1048576.0)}}));
    auto a = maker_dienst_posten(std::move(inhoud), "application/json", std::chrono::seconds(30),
                                 std::chrono::seconds(120));
    if (!a) return fout(tekst_format(GEEN_VERBINDING, {{"e", a.error()}}));
    if (a->status < 400) return gelukt();
    return fout(maildienst_fouttekst(a->status, a->inhoud, m.aan));
}

// The service knows the bare number with the edition word: PROGRAMMA_VERSIE carries the
// "V" of the title.
std::string maildienst_versie() {
    // Drops at most one leading "V": "V2027.1.7" becomes "2027.1.7.ZEV", and a version without it
    // only gets the suffix.
    std::string_view v = PROGRAMMA_VERSIE;
    if (!v.empty() && v.front() == 'V') v.remove_prefix(1);
    return std::string(v) + ".ZEV";
}

}  // namespace

Json mail_bijlagen_json(const std::vector<MailBijlage>& bijlagen) {
    Json uit = Json::array();
    for (const auto& b : bijlagen)
        uit.push_back({{"Name", b.naam},
                       {"Content", base64_coderen(b.bytes)},
                       {"ContentType", b.naam.empty() ? std::string("application/octet-stream")
                                                      : mime_type_van_naam(b.naam)}});
    return uit;
}

Json maildienst_verzoek(const UitgaandeMail& m) {
    // The string_view covers the result of mail_html_document only within this full expression,
    // while that result still exists; the encoded copy is what stays in the JSON.
    Json bericht{{"FromName", m.afzender_naam},
                 {"To", adressen_samenvoegen(m.aan)},
                 {"Subject", m.onderwerp},
                 {"HtmlBodyBase64", base64_coderen(std::string_view(mail_html_document(m.tekst)))}};
    // The message object has no field for a sender address besides this one, so replies depend on
    // it. The outer bedrijf_email is sent even when it is empty.
    if (!m.afzender_email.empty()) bericht["ReplyTo"] = m.afzender_email;
    if (!m.bcc.empty()) bericht["Bcc"] = adressen_samenvoegen(m.bcc);
    if (!m.bijlagen.empty()) bericht["Attachments"] = mail_bijlagen_json(m.bijlagen);
    return Json{{"action", "send_mail"},
                {"versie", maildienst_versie()},
                {"computernaam", dns_hostnaam()},
                {"volledigenaam", m.bedrijf},
                {"bedrijf_email", m.afzender_email},
                {"message", std::move(bericht)}};
}

std::string adres_uit_dienstmelding(std::string_view melding, std::string_view marker,
                                    const std::vector<std::string>& aan) {
    const std::string laag = kleine_letters(melding);
    // Both sides are lowered for the search, but the result is cut from the original, so the
    // address keeps its own capitals.
    if (const auto p = laag.find(kleine_letters(marker)); p != std::string::npos) {
        std::string_view rest = melding.substr(p + marker.size());
        // The cut needs the blank after the dot; a bare dot would cut the address inside its
        // domain. A dot that ends the whole message has no blank behind it and is removed by the
        // loop below.
        if (const auto punt = rest.find(". "); punt != std::string_view::npos) rest = rest.substr(0, punt);
        rest = witruimte_bijknippen(rest);
        while (!rest.empty() && rest.back() == '.') rest.remove_suffix(1);
        auto rand = [](char c) { return c == ' ' || c == '\''; };
        while (!rest.empty() && rand(rest.front())) rest.remove_prefix(1);
        while (!rest.empty() && rand(rest.back())) rest.remove_suffix(1);
        // An empty remainder or one above 250 bytes is not taken as an address; the recipients of
        // the mail are named instead.
        if (!rest.empty() && rest.size() < 251) return std::string(rest);
    }
    return adressen_samenvoegen(aan);
}

std::string maildienst_fouttekst(long status, std::string_view inhoud, const std::vector<std::string>& aan) {
    const std::string s = std::to_string(status);
    // With exceptions off, a body that is not JSON gives a discarded value. That is no object, so
    // code stays 0 and the text with the bare HTTP status results.
    const Json j = Json::parse(inhoud, nullptr, false);
    std::int64_t code = 0;
    std::string melding;
    if (j.is_object()) {
        // The test for an empty array must come before [0], because operator[] on a const array
        // does not check the range.
        if (auto e = j.find("errors"); e != j.end() && e->is_array() && !e->empty() && (*e)[0].is_object())
            if (auto d = (*e)[0].find("detail"); d != (*e)[0].end() && d->is_string())
                return tekst_format(DIENST_DETAIL, {{"d", d->get<std::string>()}, {"s", s}});
        // The parser stores non-negative whole numbers as unsigned and negative ones as signed,
        // hence two branches. So 406 takes the second branch, -5 becomes 0 in the first, and a
        // value above INT64_MAX, a fraction or a string leaves 0, which means no usable code.
        if (auto c = j.find("ErrorCode"); c != j.end() && c->is_number_integer() && !c->is_number_unsigned())
            code = std::max<std::int64_t>(0, c->get<std::int64_t>());
        else if (c != j.end() && c->is_number_unsigned() && c->get<std::uint64_t>() <= INT64_MAX)
            code = static_cast<std::int64_t>(c->get<std::uint64_t>());
        if (auto t = j.find("Message"); t != j.end() && t->is_string()) melding = t->get<std::string>();
    }
    // Code 300 counts as an address problem only when the message mentions an address; otherwise
    // it falls through to the general text with code and message.
    if (code == 300 && kleine_letters(melding).find("address") != std::string::npos)
        return tekst_format(ADRES_ONGELDIG, {{"a", adres_uit_dienstmelding(melding, "address:", aan)}});
    if (code == 406) return tekst_format(GEBLOKKEERD, {{"a", adres_uit_dienstmelding(melding, "addresses:", aan)}});
    if (code == 411) return std::string(tekst(BESTANDSTYPE));
    if (code > 0) return tekst_format(DIENST_CODE, {{"c", std::to_string(code)}, {"m", melding}});
    return tekst_format(DIENST_HTTP, {{"s", s}});
}

Uitkomst<void> mail_afleveren(const UitgaandeMail& mail) {
    // The method is the only thing that decides the route; a failure on one route is returned and
    // never retried over the other.
    switch (mail.instellingen.methode) {
        case 1: return via_eigen_server(mail);
        case 5: return via_maildienst(mail);
        default: return fout(std::string(tekst(NIET_AAN)));
    }
}

}  // namespace vz
