/*
 * Delivers one mail over SMTP and turns each failure into a sentence for the user. smtp_versturen
 * runs the session in fixed order: check the addresses, connect, encrypt, log in, hand over the
 * mail; the first failure ends it. Commands and replies pass through schrijven and
 * smtp_antwoord_lezen, which use the TLS channel as soon as smtp_verbinden has set v.tls and the
 * bare socket until then. v.buffer carries bytes read past the end of one reply over to the next.
 * Without an envelope the session stops after the login, which tests the settings without sending
 * anything.
 */
#include "mail/smtp.h"

#include <algorithm>

#include "kern/base64.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

// Each text stands in Dutch, English and German. The names in braces must match in all three and
// in the tekst_format call: {h} host, {p} port, {e} the network error, {r} the server's reply, {s}
// the "Server: code text" line, {a} an address.
constexpr Drietal NIET_GEVONDEN{
    "De mailserver {h} is niet te vinden. Klopt de naam, en is er internet?",
    "The mail server {h} cannot be found. Is the name correct, and is there internet?",
    "Der Mailserver {h} ist nicht zu finden. Stimmt der Name, und gibt es Internet?"};
constexpr Drietal GEEN_VERBINDING{
    "Geen verbinding met {h}:{p} ({e}). Klopt de poort (meestal 587 of 465)?",
    "No connection with {h}:{p} ({e}). Is the port correct (usually 587 or 465)?",
    "Keine Verbindung mit {h}:{p} ({e}). Stimmt der Port (meist 587 oder 465)?"};
constexpr Drietal WEIGERT{"De mailserver {h} weigert de verbinding: {r}",
                          "The mail server {h} refuses the connection: {r}",
                          "Der Mailserver {h} verweigert die Verbindung: {r}"};
constexpr Drietal GEEN_STARTTLS{
    "De mailserver {h} biedt op poort {p} geen versleutelde verbinding (STARTTLS). Probeer poort 465, of zet "
    "versleuteling uit als uw provider dat wil.",
    "The mail server {h} offers no encrypted connection (STARTTLS) on port {p}. Try port 465, or switch encryption "
    "off if your provider wants that.",
    "Der Mailserver {h} bietet auf Port {p} keine verschlüsselte Verbindung (STARTTLS). Versuchen Sie Port 465, oder "
    "schalten Sie die Verschlüsselung aus, wenn Ihr Anbieter das verlangt."};
constexpr Drietal GESLOTEN{"De mailserver {h} heeft de verbinding gesloten.",
                           "The mail server {h} closed the connection.",
                           "Der Mailserver {h} hat die Verbindung geschlossen."};
constexpr Drietal ONVERWACHT{"Onverwacht antwoord van de mailserver: {r}",
                             "Unexpected response from the mail server: {r}",
                             "Unerwartete Antwort des Mailservers: {r}"};
constexpr Drietal TIJD_OM{"De mailserver {h} antwoordt niet (time-out).",
                          "The mail server {h} does not respond (timed out).",
                          "Der Mailserver {h} antwortet nicht (Zeitüberschreitung)."};
constexpr Drietal VERLOREN{"Verbinding met de mailserver {h} verbroken ({e}).",
                           "Connection with the mail server {h} lost ({e}).",
                           "Verbindung mit dem Mailserver {h} unterbrochen ({e})."};
constexpr Drietal ONGELDIGE_NAAM{"Ongeldige servernaam: {h}", "Invalid server name: {h}",
                                 "Ungültiger Servername: {h}"};
// Not used for a time-out during the handshake, which gets TIJD_OM: the hint about the certificate
// name would mislead there.
constexpr Drietal TLS_MISLUKT{
    "Een beveiligde verbinding met {h} mislukt ({e}). Klopt de servernaam (zoals in het certificaat van de server)?",
    "A secure connection with {h} fails ({e}). Is the server name correct (as in the server's certificate)?",
    "Eine sichere Verbindung mit {h} schlägt fehl ({e}). Stimmt der Servername (wie im Zertifikat des Servers)?"};
constexpr Drietal APP_WACHTWOORD{
    "De mailserver wil een app-wachtwoord in plaats van uw gewone wachtwoord (Gmail, Outlook, iCloud: maak er een "
    "aan in uw account). {s}",
    "The mail server wants an app password instead of your normal password (Gmail, Outlook, iCloud: create one in "
    "your account). {s}",
    "Der Mailserver verlangt ein App-Passwort statt Ihres normalen Passworts (Gmail, Outlook, iCloud: erstellen Sie "
    "eines in Ihrem Konto). {s}"};
constexpr Drietal WACHTWOORD{"De mailserver weigert de gebruikersnaam of het wachtwoord. {s}",
                             "The mail server rejects the username or password. {s}",
                             "Der Mailserver lehnt den Benutzernamen oder das Passwort ab. {s}"};
constexpr Drietal BERICHT{"De mailserver weigert het bericht. {s}", "The mail server rejects the message. {s}",
                          "Der Mailserver lehnt die Nachricht ab. {s}"};
constexpr Drietal AFZENDER{
    "De mailserver accepteert dit afzenderadres niet (meestal moet het gelijk zijn aan uw account). {s}",
    "The mail server does not accept this sender address (usually it must be the same as your account). {s}",
    "Der Mailserver akzeptiert diese Absenderadresse nicht (meist muss sie Ihrem Konto entsprechen). {s}"};
constexpr Drietal ADRES{"De mailserver weigert het adres {a}. {s}", "The mail server rejects the address {a}. {s}",
                        "Der Mailserver lehnt die Adresse {a} ab. {s}"};
constexpr Drietal ONTVANGER{"De mailserver weigert een ontvanger. {s}", "The mail server rejects a recipient. {s}",
                            "Der Mailserver lehnt einen Empfänger ab. {s}"};
constexpr Drietal ONGELDIG_ADRES{"{a} is geen geldig e-mailadres.", "{a} is not a valid email address.",
                                 "{a} ist keine gültige E-Mail-Adresse."};

// The size of one read, not a limit on a reply; v.buffer grows until a line is complete.
constexpr std::size_t LEES_BLOK = 4096;

// Servers may write their keywords in any case, so they are compared in capitals; ASCII only,
// whatever the locale.
std::string hoofdletters_ascii(std::string_view s) {
    std::string uit(s);
    for (char& c : uit)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return uit;
}

std::string kleine_letters_ascii(std::string_view s) {
    std::string uit(s);
    for (char& c : uit)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return uit;
}

// Makes one line of a reply of several lines, for use in an error message.
std::string samengevoegd(const std::vector<std::string>& regels) {
    std::string uit;
    for (const auto& r : regels) {
        if (!uit.empty()) uit += ' ';
        uit += r;
    }
    return uit;
}

// Invalid bytes become U+FFFD; trailing white space (CR and LF included) goes.
std::string regel_ontcijferen(std::string_view ruw) {
    std::string uit;
    uit.reserve(ruw.size());
    for (std::size_t i = 0; i < ruw.size();) utf8_toevoegen(uit, utf8_volgende(ruw, i));
    while (!uit.empty() && (uit.back() == ' ' || uit.back() == '\t' || uit.back() == '\r' || uit.back() == '\n' ||
                            uit.back() == '\v' || uit.back() == '\f'))
        uit.pop_back();
    return uit;
}

// A time-out gets its own sentence, without the system's text; every other network error is
// reported as a lost connection with that text.
std::string transport_fout(const SmtpVerbinding& v, const NetFout& f) {
    if (f.soort == NetFoutSoort::tijd_om) return tekst_format(TIJD_OM, {{"h", v.host}});
    return tekst_format(VERLOREN, {{"h", v.host}, {"e", f.tekst}});
}

// Once v.tls is set, nothing may go to the socket directly, as plain bytes would break the
// encrypted stream.
Uitkomst<void> schrijven(SmtpVerbinding& v, std::string_view data) {
    const auto r = v.tls ? v.tls->schrijven(data) : tcp_schrijven(v.socket.fd(), data);
    if (!r) return fout(transport_fout(v, r.error()));
    return gelukt();
}

// ASCII letters, digits and "-" only; nothing left gives the product's own name.
std::string ehlo_naam() {
    // Dots go as well: "pc_1.local" is announced as "pc1local".
    std::string uit;
    for (char c : dns_hostnaam())
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') uit += c;
    return uit.empty() ? "veldorix-zev" : uit;
}

// An address goes into the envelope as it is: a line break or NUL in it would end the
// command early and let the rest act as commands of its own.
bool adres_veilig(std::string_view a) { return a.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos; }

// The address as the message shows it: every CR, LF and NUL a blank.
std::string adres_getoond(std::string_view a) {
    // Line ends at the end of the address are trimmed here already; those in the middle become
    // blanks below, so the error stays on one line.
    std::string uit = regel_ontcijferen(a);
    for (char& c : uit)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    return uit;
}

}  // namespace

// Trims the host and user name, so a user name of only blanks counts as none and smtp_versturen
// skips the login. The time limits and extra_ca keep the defaults of SmtpServer, and the password
// is passed separately.
SmtpServer smtp_server_van(const MailInstellingen& instellingen) {
    SmtpServer s;
    s.host = std::string(witruimte_bijknippen(instellingen.host));
    // Out of the port range: 0 (587) below it, one past it above, which no connection reaches.
    s.poort = static_cast<int>(std::clamp<std::int64_t>(instellingen.poort, 0, 65536));
    s.ssl = instellingen.ssl;
    s.gebruiker = std::string(witruimte_bijknippen(instellingen.gebruiker));
    return s;
}

// Picks the sentence by the first word of the command that was refused. Of the command itself only
// the address of a RCPT is repeated in the text, so the login data behind AUTH does not end up in
// a message.
std::string smtp_fout_uitleg(int code, std::string_view server_tekst, std::string_view opdracht) {
    const std::string s = "Server: " + std::to_string(code) + " " + std::string(server_tekst);
    const auto begin = opdracht.find_first_not_of(" \t\r\n");
    // Guards against a blank command: substr with npos as its start would throw.
    const std::string_view rest = begin == std::string_view::npos ? std::string_view() : opdracht.substr(begin);
    const std::string woord(rest.substr(0, rest.find_first_of(" \t\r\n")));
    if (woord == "AUTH") {
        const std::string klein = kleine_letters_ascii(server_tekst);
        // Code 534 alone is not enough for the app-password advice; the server's text must mention
        // it too. Otherwise 534 falls through to the general login message.
        const bool app = klein.find("application-specific") != std::string::npos ||
                         klein.find("app password") != std::string::npos;
        if (code == 534 && app) return tekst_format(APP_WACHTWOORD, {{"s", s}});
        if (code == 530 || code == 535 || code == 534) return tekst_format(WACHTWOORD, {{"s", s}});
        // Other codes at this stage, such as a temporary 454, say nothing certain about the
        // password and get the general text.
        return tekst_format(BERICHT, {{"s", s}});
    }
    if (woord == "MAIL") return tekst_format(AFZENDER, {{"s", s}});
    if (woord == "RCPT") {
        const auto open = opdracht.find('<');
        const auto dicht = open == std::string_view::npos ? open : opdracht.find('>', open + 1);
        if (dicht != std::string_view::npos && dicht > open + 1)
            return tekst_format(ADRES, {{"a", std::string(opdracht.substr(open + 1, dicht - open - 1))}, {"s", s}});
        return tekst_format(ONTVANGER, {{"s", s}});
    }
    return tekst_format(BERICHT, {{"s", s}});
}

// Collects lines until one has no "-" behind its code. "250-SIZE" followed by "250 STARTTLS" gives
// code 250 with the lines "SIZE" and "STARTTLS". The code kept is that of the last line.
Uitkomst<SmtpAntwoord> smtp_antwoord_lezen(SmtpVerbinding& v) {
    SmtpAntwoord antwoord;
    while (true) {
        std::size_t lf;
        // A line may arrive over several reads, and one read may bring several lines; what follows
        // the line end stays in v.buffer.
        while ((lf = v.buffer.find('\n')) == std::string::npos) {
            char blok[LEES_BLOK];
            const auto n = v.tls ? v.tls->lezen(blok, sizeof blok) : tcp_lezen(v.socket.fd(), blok, sizeof blok);
            if (!n) return fout(transport_fout(v, n.error()));
            // Zero bytes means the other side has closed; reading on would never complete the
            // line.
            if (*n == 0) return fout(tekst_format(GESLOTEN, {{"h", v.host}}));
            v.buffer.append(blok, *n);
        }
        const std::string regel = regel_ontcijferen(std::string_view(v.buffer).substr(0, lf + 1));
        v.buffer.erase(0, lf + 1);
        // With three digits certain, std::stoi cannot throw and the value is at most 999, which
        // fits the 16-bit code.
        const bool cijfers = regel.size() >= 3 && std::all_of(regel.begin(), regel.begin() + 3,
                                                              [](char c) { return c >= '0' && c <= '9'; });
        if (!cijfers) return fout(tekst_format(ONVERWACHT, {{"r", regel}}));
        antwoord.code = static_cast<std::uint16_t>(std::stoi(regel.substr(0, 3)));
        antwoord.regels.push_back(regel.size() > 4 ? regel.substr(4) : std::string());
        // The length test comes first because a line can be just the code: "250 " has lost its
        // blank in regel_ontcijferen, and regel[3] would then be no character of the reply.
        if (regel.size() == 3 || regel[3] != '-') return antwoord;
    }
}

// `klasse` is the first digit of the expected code: 2 for done, 3 for go on. 235 / 100 is 2 and
// passes a 2; a 334 at that point is an error. The command comes without its line end, which is
// added here.
Uitkomst<SmtpAntwoord> smtp_opdracht(SmtpVerbinding& v, std::string_view opdracht, int klasse) {
    std::string regel(opdracht);
    regel += "\r\n";
    if (auto s = schrijven(v, regel); !s) return fout(s.error());
    auto a = smtp_antwoord_lezen(v);
    if (!a) return a;
    if (a->code / 100 != klasse) return fout(smtp_fout_uitleg(a->code, samengevoegd(a->regels), opdracht));
    return a;
}

Uitkomst<void> smtp_verbinden(SmtpVerbinding& v) {
    // Tested before the handshake, so a malformed name gets its own message instead of a vague TLS
    // error.
    if (!tls_servernaam_geldig(v.host)) return fout(tekst_format(ONGELDIGE_NAAM, {{"h", v.host}}));
    auto k = TlsKanaal::openen(v.socket.fd(), v.host, v.extra_ca);
    if (!k) {
        if (k.error().soort == NetFoutSoort::tijd_om) return fout(transport_fout(v, k.error()));
        return fout(tekst_format(TLS_MISLUKT, {{"h", v.host}, {"e", k.error().tekst}}));
    }
    // Set only after a successful handshake; from here on every read and write is encrypted.
    v.tls = std::move(*k);
    return gelukt();
}

// A line with a single dot ends the message in SMTP, so each line that starts with a dot gets one
// more, which the server takes off again. ".a\r\nb" becomes "..a\r\nb\r\n.\r\n".
std::string smtp_data(std::string_view bericht) {
    // Counts the extra dots first so the copy is reserved in one go; the 5 are a last CR LF and
    // the closing ".\r\n".
    std::size_t punten = bericht.starts_with('.') ? 1 : 0;
    for (std::size_t p = bericht.find("\r\n."); p != std::string_view::npos; p = bericht.find("\r\n.", p + 3)) ++punten;
    std::string uit;
    uit.reserve(bericht.size() + punten + 5);
    std::size_t begin = 0;
    while (true) {
        const auto eind = bericht.find("\r\n", begin);
        const std::string_view regel =
            bericht.substr(begin, eind == std::string_view::npos ? std::string_view::npos : eind - begin);
        if (regel.starts_with('.')) uit += '.';
        uit += regel;
        uit += "\r\n";
        // A message that ends in CR LF has an empty last piece here, which adds a blank line:
        // "a\r\n" becomes "a\r\n\r\n". The loop below takes it off, along with blank lines the
        // message itself ends in.
        if (eind == std::string_view::npos) break;
        begin = eind + 2;
    }
    while (uit.size() >= 4 && uit.ends_with("\r\n\r\n")) uit.resize(uit.size() - 2);
    uit += ".\r\n";
    return uit;
}

// Stops at the first failure and returns its text, ready to show. A missing password is sent as an
// empty one, and an empty user name skips the login altogether.
Uitkomst<void> smtp_versturen(const SmtpServer& server, const std::optional<std::string>& wachtwoord,
                              const std::optional<SmtpEnvelop>& envelop) {
    // Comes before connecting, so one bad address stops the delivery before anything reaches the
    // server.
    if (envelop) {
        if (!adres_veilig(envelop->afzender))
            return fout(tekst_format(ONGELDIG_ADRES, {{"a", adres_getoond(envelop->afzender)}}));
        for (const auto& a : envelop->ontvangers)
            if (!adres_veilig(a)) return fout(tekst_format(ONGELDIG_ADRES, {{"a", adres_getoond(a)}}));
    }

    const int poort = server.poort <= 0 ? 587 : server.poort;
    const std::string poort_tekst = std::to_string(poort);
    SmtpVerbinding v;
    v.host = server.host;
    v.extra_ca = server.extra_ca;
    // Must come before the cast to 16 bits, which would turn 65536 into port 0.
    if (poort > 65535) return fout(tekst_format(GEEN_VERBINDING, {{"h", v.host}, {"p", poort_tekst}, {"e", ""}}));
    auto s = tcp_verbinden(server.host, static_cast<std::uint16_t>(poort), server.verbind_tijd);
    if (!s) {
        if (s.error().soort == NetFoutSoort::niet_gevonden) return fout(tekst_format(NIET_GEVONDEN, {{"h", v.host}}));
        return fout(tekst_format(GEEN_VERBINDING, {{"h", v.host}, {"p", poort_tekst}, {"e", s.error().tekst}}));
    }
    v.socket = std::move(*s);
    // Set before the first read, so the TLS handshake and the greeting fall under the time limits
    // as well.
    tcp_tijdslimieten(v.socket.fd(), server.lees_schrijf_tijd, server.lees_schrijf_tijd);

    // On port 465 the encryption starts at once and the server greets only after it; on other
    // ports the greeting comes first and STARTTLS follows below.
    if (poort == 465 && server.ssl) {
        if (auto t = smtp_verbinden(v); !t) return t;
    }
    const auto groet = smtp_antwoord_lezen(v);
    if (!groet) return fout(groet.error());
    if (groet->code != 220)
        return fout(tekst_format(WEIGERT, {{"h", v.host},
                                           {"r", std::to_string(groet->code) + " " + samengevoegd(groet->regels)}}));

    const std::string ehlo = "EHLO " + ehlo_naam();
    auto mogelijkheden = smtp_opdracht(v, ehlo, 2);
    if (!mogelijkheden) return fout(mogelijkheden.error());

    if (server.ssl && poort != 465) {
        // The whole line must be the keyword. regel_ontcijferen has already removed trailing
        // blanks, so a plain comparison is enough.
        const bool starttls = std::any_of(mogelijkheden->regels.begin(), mogelijkheden->regels.end(),
                                          [](const std::string& r) { return hoofdletters_ascii(r) == "STARTTLS"; });
        // Stops rather than going on without encryption, because the password and the mail would
        // follow in readable form.
        if (!starttls) return fout(tekst_format(GEEN_STARTTLS, {{"h", v.host}, {"p", poort_tekst}}));
        if (auto a = smtp_opdracht(v, "STARTTLS", 2); !a) return fout(a.error());
        // Bytes behind the STARTTLS reply were sent before the encryption: reading them as
        // replies of the encrypted session would let anyone on the path answer for the server.
        if (!v.buffer.empty()) return fout(tekst_format(ONVERWACHT, {{"r", regel_ontcijferen(v.buffer)}}));
        if (auto t = smtp_verbinden(v); !t) return t;
        // Asked again because the first list came over the open connection, and servers often
        // offer AUTH only once it is encrypted.
        mogelijkheden = smtp_opdracht(v, ehlo, 2);
        if (!mogelijkheden) return fout(mogelijkheden.error());
    }

    if (!server.gebruiker.empty()) {
        std::string auth;
        for (const auto& r : mogelijkheden->regels) {
            const std::string groot = hoofdletters_ascii(r);
            // Takes the first line that starts with AUTH, for example "AUTH LOGIN PLAIN"; without
            // one `auth` stays empty and neither method counts as offered.
            if (groot.starts_with("AUTH")) {
                auth = groot;
                break;
            }
        }
        const bool plain = auth.find("PLAIN") != std::string::npos;
        const bool login = auth.find("LOGIN") != std::string::npos;
        const std::string ww = wachtwoord.value_or("");
        // PLAIN is preferred and is also tried when the server names neither method, so that its
        // answer tells what is wrong. LOGIN is used only when it is offered without PLAIN.
        if (plain || !login) {
            std::string bewijs;
            // The proof is NUL, user name, NUL, password; the empty place before the first NUL
            // means the user acts as himself. The NULs are added as characters, since a string
            // literal "\0" would append nothing.
            bewijs += '\0';
            bewijs += server.gebruiker;
            bewijs += '\0';
            bewijs += ww;
            if (auto a = smtp_opdracht(v, "AUTH PLAIN " + base64_coderen(bewijs), 2); !a) return fout(a.error());
        } else {
            if (auto a = smtp_opdracht(v, "AUTH LOGIN", 3); !a) return fout(a.error());
            if (auto a = smtp_opdracht(v, base64_coderen(server.gebruiker), 3); !a) {
                // The command here was the bare encoded name, without the word AUTH, so
                // smtp_fout_uitleg gave its general sentence. Changing "Server:" to "Server
                // (AUTH):" shows that the login failed; a network error lacks that label and stays
                // as it is.
                std::string m = a.error();
                if (const auto p = m.find("Server:"); p != std::string::npos) m.replace(p, 7, "Server (AUTH):");
                return fout(m);
            }
            // Sent without smtp_opdracht so that a refusal can be explained as "AUTH", with the
            // sentence about user name and password, and the encoded password is not handed on as
            // the command text.
            if (auto w = schrijven(v, base64_coderen(ww) + "\r\n"); !w) return w;
            const auto a = smtp_antwoord_lezen(v);
            if (!a) return fout(a.error());
            if (a->code < 200 || a->code > 299) return fout(smtp_fout_uitleg(a->code, samengevoegd(a->regels), "AUTH"));
        }
    }

    if (envelop) {
        if (auto a = smtp_opdracht(v, "MAIL FROM:<" + envelop->afzender + ">", 2); !a) return fout(a.error());
        // One refused recipient ends the whole delivery. That happens before DATA, so the accepted
        // recipients get nothing either.
        for (const auto& ontvanger : envelop->ontvangers)
            if (auto a = smtp_opdracht(v, "RCPT TO:<" + ontvanger + ">", 2); !a) return fout(a.error());
        // Expects a 3, the server's sign to go on; the message may be written only after that.
        if (auto a = smtp_opdracht(v, "DATA", 3); !a) return fout(a.error());
        if (auto w = schrijven(v, smtp_data(envelop->bericht)); !w) return w;
        // The server answers only after the closing dot. If this read fails, the server may
        // already have taken the mail, so an error from here does not prove that nothing was
        // delivered.
        const auto a = smtp_antwoord_lezen(v);
        if (!a) return fout(a.error());
        if (a->code < 200 || a->code > 299) return fout(smtp_fout_uitleg(a->code, samengevoegd(a->regels), "DATA"));
    }

    // Its reply and any failure of it change nothing, so none is waited for: a server that
    // falls silent after accepting would otherwise hold the caller for the whole read time-out.
    (void)schrijven(v, "QUIT\r\n");
    return gelukt();
}

}  // namespace vz
