// The SMTP client: delivers one finished message to the user's own mail server, or, without
// an envelope, only proves that the server accepts the connection, the encryption and the
// sign-in.
//
// Plain SMTP, TLS from the first byte on port 465, or STARTTLS on any other port when
// encryption is on; AUTH PLAIN or AUTH LOGIN. Every failure is one message text in the
// request's language that says what to change. One connection per call, closed before it
// returns; runs on the caller's thread and shares nothing, so dialogues may run at once.
// Nothing is logged; the password travels only inside the AUTH lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"
#include "mail/instellingen.h"
#include "platform/tcp.h"
#include "platform/tls.h"

namespace vz {

// Where and how to connect. Port 0 or less counts as 587; an empty user name means no
// sign-in.
struct SmtpServer {
    std::string host = {};
    int poort = 0;
    bool ssl = false;
    std::string gebruiker = {};
    // Authorities trusted besides the compiled-in roots (PEM; tests bring their own CA).
    std::string extra_ca = {};
    std::chrono::milliseconds verbind_tijd = std::chrono::seconds(20);
    std::chrono::milliseconds lees_schrijf_tijd = std::chrono::seconds(60);
};

// The user's own mail server as the mail settings name it (host and user name trimmed).
SmtpServer smtp_server_van(const MailInstellingen& instellingen);

// What to deliver: the sender address, the To and blind-copy addresses in that order, and
// the message text with CR LF line ends.
struct SmtpEnvelop {
    std::string afzender = {};
    std::vector<std::string> ontvangers = {};
    std::string bericht = {};
};

// One reply: the code of its last line and the text of every line.
struct SmtpAntwoord {
    std::uint16_t code = 0;
    std::vector<std::string> regels = {};
};

// An open connection: the socket, TLS once switched on, and the received bytes not yet read.
struct SmtpVerbinding {
    TcpSocket socket = {};
    std::unique_ptr<TlsKanaal> tls = {};
    std::string host = {};
    std::string extra_ca = {};
    std::string buffer = {};
};

Uitkomst<void> smtp_versturen(const SmtpServer& server, const std::optional<std::string>& wachtwoord,
                              const std::optional<SmtpEnvelop>& envelop);

// Writes the command and CR LF, reads one reply and accepts it when code / 100 is `klasse`;
// otherwise the explanation of smtp_fout_uitleg.
Uitkomst<SmtpAntwoord> smtp_opdracht(SmtpVerbinding& v, std::string_view opdracht, int klasse);
Uitkomst<SmtpAntwoord> smtp_antwoord_lezen(SmtpVerbinding& v);
// Switches the connection to TLS (handshake completed).
Uitkomst<void> smtp_verbinden(SmtpVerbinding& v);
std::string smtp_fout_uitleg(int code, std::string_view server_tekst, std::string_view opdracht);

// The DATA bytes of a message: dot-stuffed, CR LF after every line, trailing empty lines
// dropped, then "." and CR LF.
std::string smtp_data(std::string_view bericht);

}  // namespace vz
