/*
 * Builds outgoing mails from the database and the request's arguments, and runs the connection
 * test; nothing here delivers a mail. The builders read through Db, while mail_testen takes a mail
 * that is already prepared and needs no database, so it can run after the state lock is released.
 * The connection test and the test mail both start from a mail prepared in test mode; the system
 * and support mails fill in their own fields and fix the carrier at 5. Text from arguments and
 * settings passes html_escape before it joins a body, but systeemmail_opbouwen takes its HTML
 * ready-made.
 */
#include "mail/systeemmails.h"

#include <fmt/format.h>

#include <algorithm>

#include "kern/taal.h"
#include "kern/utf8.h"
#include "mail/smtp.h"
#include "mail/voorbereiden.h"
#include "platform/omgeving.h"
#include "platform/tcp.h"
#include "vz/versie.h"

namespace vz {

namespace {

// The names in braces are filled in by tekst_format, so a placeholder must be spelled the same in
// all three languages and in the call.
constexpr Drietal VERBONDEN_AANGEMELD{"Verbinding met {h} gelukt en aangemeld als {g}.",
                                      "Connected to {h} and signed in as {g}.",
                                      "Verbindung mit {h} hergestellt und angemeldet als {g}."};
constexpr Drietal VERBONDEN{"Verbinding met {h} gelukt (zonder aanmelden).", "Connected to {h} (without signing in).",
                            "Verbindung mit {h} hergestellt (ohne Anmeldung)."};
constexpr Drietal NIETS_INSTELLEN{"Via VELDORIX hoeft niets ingesteld te worden.",
                                  "Via VELDORIX nothing needs to be set up.",
                                  "Über VELDORIX muss nichts eingerichtet werden."};
constexpr Drietal ALLEEN_ZELF{
    "Een testmail kan alleen met \"via VELDORIX\" of je eigen mailserver; het mailprogramma verstuurt zelf.",
    "A test email is only possible with \"via VELDORIX\" or your own mail server; the mail program sends by itself.",
    "Eine Test-E-Mail ist nur mit \"über VELDORIX\" oder Ihrem eigenen Mailserver möglich; das E-Mail-Programm "
    "versendet selbst."};
constexpr Drietal GEEN_TESTADRES{"Vul een e-mailadres in voor de testmail.", "Enter an email address for the test email.",
                                 "Geben Sie eine E-Mail-Adresse für die Test-E-Mail ein."};
constexpr Drietal VIA{"via {v}", "via {v}", "über {v}"};
constexpr Drietal TEST_ONDERWERP{"Testmail van VELDORIX ZEV", "Test email from VELDORIX ZEV",
                                 "Testmail von VELDORIX ZEV"};
constexpr Drietal TEST_TEKST{
    "Deze e-mail is verstuurd {via} om de e-mailinstellingen te testen. Komt hij aan, dan werkt versturen.",
    "This email was sent {via} to test the email settings. If it arrives, sending works.",
    "Diese E-Mail wurde {via} versendet, um die E-Mail-Einstellungen zu testen. Kommt sie an, funktioniert der "
    "Versand."};
constexpr Drietal ZIP_TE_GROOT{
    "De backup is ingepakt {mb} MB; per e-mail kan maximaal ongeveer 7 MB. Maak een backup bij Instellingen → Backup "
    "en stuur die via WeTransfer naar {s}.",
    "The backup is {mb} MB zipped; at most about 7 MB can be emailed. Make a backup under Settings → Backup and send "
    "it via WeTransfer to {s}.",
    "Die Sicherung ist gepackt {mb} MB; per E-Mail gehen höchstens etwa 7 MB. Erstellen Sie unter Einstellungen → "
    "Sicherung eine Sicherung und senden Sie sie per WeTransfer an {s}."};
constexpr Drietal GEEN_ANTWOORDADRES{
    "Vul bij Antwoord naar een e-mailadres in: het bedrijf heeft er geen, en anders kunnen we niet antwoorden.",
    "Enter an email address under Reply to: the company has none, and otherwise we cannot reply.",
    "Geben Sie bei Antwort an eine E-Mail-Adresse ein: Die Firma hat keine, sonst können wir nicht antworten."};
constexpr Drietal TEST_AFZENDER{"Afzender: {n} <{e}>", "Sender: {n} <{e}>", "Absender: {n} <{e}>"};

// Counts in units of 1,048,576 bytes with one decimal and a point: 7,815,170 bytes gives "7.5".
std::string mb(std::uint64_t bytes) { return fmt::format("{:.1f}", static_cast<double>(bytes) / 1048576.0); }

// A missing company row and a NULL name both give an empty string; an error means that the query
// itself failed.
Uitkomst<std::string> laagste_bedrijfsnaam(Db& db) {
    auto s = db.prepare("SELECT IFNULL(CompanyName, '') FROM company ORDER BY CompanyID LIMIT 1");
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r ? s->tekst(0) : std::string();
}

// A missing key, a value that is not a string and a text of only white space all come back empty,
// so callers need a single test for "not filled in".
std::string tekst_arg(const Json& args, const char* k) {
    if (!args.is_object()) return {};
    auto i = args.find(k);
    return i != args.end() && i->is_string() ? std::string(witruimte_bijknippen(i->get_ref<const std::string&>()))
                                             : std::string();
}

}  // namespace

// One pass over the input, so the "&" of an entity just written is not escaped again: "a<b & c"
// becomes "a&lt;b &amp; c". Quotes stay as they are, which suits element text but not attribute
// values.
std::string html_escape(std::string_view s) {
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

std::string supportregel(std::string_view label, std::string_view waarde) {
    return html_escape(label) + ": " + html_escape(waarde) + "<br>";
}

UitgaandeMail systeemmail_opbouwen(Db& db, std::string aan, std::string onderwerp, std::string html) {
    UitgaandeMail m;
    m.instellingen = MailInstellingen{.methode = 5, .ssl = false, .bedrijf_afzender = false};
    m.afzender_naam = "VELDORIX ZEV";
    m.aan = {std::move(aan)};
    m.onderwerp = std::move(onderwerp);
    m.tekst = std::move(html);
    // The default of soort is 1, a document, so a mail that is none must set 0 itself.
    m.soort = 0;
    // A failed lookup only leaves bedrijf empty; that is why this function needs no error result.
    if (auto b = laagste_bedrijfsnaam(db)) m.bedrijf = std::move(*b);
    return m;
}

Uitkomst<UitgaandeMail> supportmail_opbouwen(Db& db, const Json& args, const std::string& zipnaam,
                                             std::vector<std::uint8_t> zip, std::uint64_t database_grootte) {
    const std::uint64_t zipgrootte = zip.size();
    // Checked before any database work. Exactly SUPPORTZIP_MAX bytes still passes.
    if (zipgrootte > SUPPORTZIP_MAX)
        return fout(tekst_format(ZIP_TE_GROOT, {{"mb", mb(zipgrootte)}, {"s", SUPPORT_EMAIL}}));
    auto inst = mail_instellingen_lezen(db);
    if (!inst) return fout(inst.error());
    UitgaandeMail m;
    m.instellingen = std::move(*inst);
    // Overrides the carrier of the stored settings for this mail only; the other settings stay, as
    // the sender is derived from them below.
    m.instellingen.methode = 5;
    m.soort = 0;
    auto afz = afzender_van_document(db, m.instellingen, std::nullopt);
    m.afzender_naam = std::move(afz.naam);
    m.afzender_email = std::move(afz.email);
    const std::string antwoord = tekst_arg(args, "antwoord");
    // A typed reply address wins over the sender's own. An invalid one is refused instead of
    // falling back, and leaving it empty is accepted only when the sender already has an address.
    if (!antwoord.empty()) {
        if (!emailadres_geldig(antwoord)) return fout(ongeldig_adres_tekst(antwoord));
        m.afzender_email = antwoord;
    } else if (m.afzender_email.empty()) {
        return fout(std::string(tekst(GEEN_ANTWOORDADRES)));
    }
    auto naam = laagste_bedrijfsnaam(db);
    if (!naam) return fout(naam.error());
    // The sender name stands in for an empty company name in the subject and body only; m.bedrijf
    // keeps the name as stored, possibly empty.
    const std::string bedrijf = naam->empty() ? m.afzender_naam : *naam;
    m.bedrijf = *naam;
    std::string berichtdeel;
    if (const std::string bericht = tekst_arg(args, "bericht"); !bericht.empty()) {
        std::string regels;
        // Escaping comes before the line breaks are replaced, otherwise the inserted tags would be
        // escaped too: "a<b", a newline and "c" become "a&lt;b<br>c".
        for (char c : html_escape(bericht)) {
            if (c == '\n') regels += "<br>";
            else regels += c;
        }
        berichtdeel = "<p><b>Bericht:</b><br>" + regels + "</p>";
    }
    std::int64_t structuur = 0;
    if (auto s = db.prepare("PRAGMA user_version"))
        if (auto r = s->stap(); r && *r) structuur = s->geheel(0);
    m.tekst = "<p>Backup voor VELDORIX-support, verstuurd met toestemming van de gebruiker.</p>" + berichtdeel + "<p>" +
              supportregel("Bedrijf", bedrijf) + supportregel("Antwoorden naar", m.afzender_email) +
              supportregel("Versie", PROGRAMMA_VERSIE) +
              supportregel("Structuur", std::to_string(structuur)) + supportregel("Computer", dns_hostnaam()) +
              supportregel("Bestand", zipnaam + " (" + mb(zipgrootte) + " MB, database " + mb(database_grootte) +
                                          " MB)") +
              "</p>";
    m.onderwerp = "Backup voor support: " + bedrijf;
    m.aan = {SUPPORT_EMAIL};
    m.bijlagen.push_back(MailBijlage{zipnaam, std::move(zip)});
    return m;
}

Uitkomst<std::string> mail_testen(const UitgaandeMail& mail) {
    const auto& s = mail.instellingen;
    // The mail service needs no connection test, so this answers without touching the network.
    // Carriers other than 1 and 5 give an empty text, which still counts as success.
    if (s.methode == 5) return std::string(tekst(NIETS_INSTELLEN));
    if (s.methode != 1) return std::string();
    // The user waits at the screen for this answer: a server that stops answering says so
    // within a short while instead of after the minute a delivery may take.
    SmtpServer server = smtp_server_van(s);
    // Only ever shortens the wait: the default of 60 seconds becomes 20, a lower value would stay.
    server.lees_schrijf_tijd = std::min(server.lees_schrijf_tijd, TEST_LEESTIJD);
    if (auto r = smtp_versturen(server, mail.wachtwoord, std::nullopt); !r) return fout(r.error());
    // Trimmed like the name in SmtpServer, so a user name of only spaces is reported as a
    // connection without sign-in.
    const std::string gebruiker(witruimte_bijknippen(s.gebruiker));
    if (gebruiker.empty()) return tekst_format(VERBONDEN, {{"h", s.host}});
    return tekst_format(VERBONDEN_AANGEMELD, {{"h", s.host}, {"g", gebruiker}});
}

// Takes the settings, sender and recipients from the preparation, then replaces the subject and
// body with fixed test texts.
Uitkomst<UitgaandeMail> mail_testmail(Db& db, const VoorgelezenSleutels& vooraf, const Json& args) {
    auto m = mail_voorbereiden(db, vooraf, args, true);
    if (!m) return m;
    const auto methode = m->instellingen.methode;
    if (methode != 1 && methode != 5) return fout(std::string(tekst(ALLEEN_ZELF)));
    // The fallback runs before the address check, so a sender address used as recipient is
    // validated as well.
    if (m->aan.empty() && !m->afzender_email.empty()) m->aan = {m->afzender_email};
    if (m->aan.empty()) return fout(std::string(tekst(GEEN_TESTADRES)));
    for (const auto& a : m->aan)
        if (!emailadres_geldig(a)) return fout(ongeldig_adres_tekst(a));
    const std::string via = tekst_format(VIA, {{"v", methode == 1 ? m->instellingen.host : std::string("VELDORIX")}});
    m->onderwerp = std::string(tekst(TEST_ONDERWERP));
    // Escaped after the values are filled in, so the angle brackets around the sender address show
    // as text instead of being read as a tag.
    m->tekst = "<p>" + html_escape(tekst_format(TEST_TEKST, {{"via", via}})) + "</p><p>" +
               html_escape(tekst_format(TEST_AFZENDER, {{"n", m->afzender_naam}, {"e", m->afzender_email}})) + "</p>";
    // Whatever the preparation put here is dropped, so the test mail reaches only the addresses in
    // aan.
    m->bijlagen.clear();
    m->bcc.clear();
    m->soort = 5;
    return m;
}

}  // namespace vz
