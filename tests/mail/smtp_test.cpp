#include "mail/smtp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "gereedschap.h"
#include "kern/base64.h"
#include "kern/taal.h"
#include "mail/mime.h"
#include "mail_hulp.h"
#include "smtp_hulp.h"

namespace vz {
namespace {

using test::bestand_lezen;
using test::bestand_schrijven;
using test::draaien;
using test::MailMap;
using test::aiosmtpd_aanwezig;
using test::certificaten;
using test::PythonOpties;
using test::PythonServer;

// ---------------------------------------------------------------- scripted server

// One connection on ip:poort, handled by `script`; everything the client sent is kept.
class ScriptServer {
public:
    // The script's view of one accepted connection. `buffer` holds bytes received but not yet
    // handed out as a line; `ontvangen` points to the server's record, which must outlive the
    // conversation.
    struct Gesprek {
        int fd;
        std::string buffer = {};
        std::string* ontvangen;
        // MSG_NOSIGNAL matters because the fixture puts SIGPIPE back to its default: a reply to a
        // client that has already gone would otherwise end the whole test program. The result is
        // ignored, since the tests judge by what the client reports.
        void zeg(std::string_view s) { (void)::send(fd, s.data(), s.size(), MSG_NOSIGNAL); }
        // One line without CR LF; "" when the client closed.
        std::string regel() {
            // TCP keeps no line borders: one recv may bring half a line or several. The loop reads
            // until a full line is there and is skipped when an earlier read already brought one.
            while (buffer.find("\r\n") == std::string::npos) {
                char buf[65536];
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                // On a close or an error a half line is not returned, but its bytes are already in
                // the record. An empty line from the client gives "" as well, so a script cannot
                // tell the two apart by the return value.
                if (n <= 0) return {};
                buffer.append(buf, static_cast<std::size_t>(n));
                // The record takes the raw bytes as they arrive, CR LF included, whether or not
                // the script ever asks for them as lines.
                ontvangen->append(buf, static_cast<std::size_t>(n));
            }
            const auto p = buffer.find("\r\n");
            std::string r = buffer.substr(0, p);
            // Removes the line with its CR LF and leaves the rest for the next call: from
            // "DATA\r\nQUIT\r\n" the first call returns "DATA" and "QUIT\r\n" stays.
            buffer.erase(0, p + 2);
            return r;
        }
    };

    // Binds and listens before the thread starts, so a client may connect as soon as the
    // constructor returns: the kernel queues the connection until the thread accepts it. Failure
    // is not thrown but kept for gebonden().
    ScriptServer(const std::string& ip, int poort, std::function<void(Gesprek&)> script) {
        // Close-on-exec keeps the listening socket out of programs that the test process starts,
        // such as openssl or the Python server; an inherited copy would hold the port open after
        // this object is gone.
        luister_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Address reuse lets a new run bind while connections of an earlier run on the same port
        // still linger in TIME_WAIT.
        int ja = 1;
        ::setsockopt(luister_, SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(poort));
        ::inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
        // Both steps must succeed. A failed socket() leaves -1 in luister_, which makes bind fail
        // too, so this one flag covers all three calls.
        gebonden_ = ::bind(luister_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(luister_, 4) == 0;
        // The script is moved into the thread's closure and lives as long as the thread does. The
        // closure also uses `this`, which is why the destructor joins before any member goes away.
        draad_ = std::thread([this, script = std::move(script)] {
            // The wait is limited to 15 s: when a test stops before connecting, the thread ends by
            // itself and the join in the destructor returns. Without a bound socket it ends at
            // once.
            pollfd p{luister_, POLLIN, 0};
            if (!gebonden_ || ::poll(&p, 1, 15000) <= 0) return;
            // One connection is accepted; a second attempt by the client would sit in the queue
            // and get no answer.
            Gesprek g{::accept(luister_, nullptr, nullptr), {}, &ontvangen_};
            if (g.fd < 0) return;
            script(g);
            // Wait for the client to close before closing our side.
            while (!g.regel().empty()) {
            }
            ::close(g.fd);
        });
    }
    // Joins first, because the thread may still be polling or accepting on the listening socket. A
    // join already done by ontvangen() is skipped through joinable().
    ~ScriptServer() {
        if (draad_.joinable()) draad_.join();
        ::close(luister_);
    }
    // To be checked before connecting. Binding fails when the address and port are taken, and on a
    // usual Linux setup also when the process may not use ports below 1024, such as 25, 465 and
    // 587.
    bool gebonden() const { return gebonden_; }
    // Everything received, once the client has closed.
    const std::string& ontvangen() {
        // The join is both the wait and the synchronisation: after it the thread no longer writes,
        // so the returned reference can be read without a lock. With a client that is still
        // connected, this call would block.
        if (draad_.joinable()) draad_.join();
        return ontvangen_;
    }

private:
    int luister_ = -1;
    // Written before the thread starts and not changed after that, so both threads read it without
    // a lock.
    bool gebonden_ = false;
    // Filled by the server thread through the pointer in Gesprek; the test thread reads it after
    // the join.
    std::string ontvangen_;
    std::thread draad_;
};

// Client settings for a test server. The time-outs are far shorter than the 20 and 60 seconds of a
// server made from the settings, so a hanging case fails quickly.
SmtpServer server_op(const std::string& ip, int poort, bool ssl = false, std::string gebruiker = {}) {
    SmtpServer s;
    s.host = ip;
    s.poort = poort;
    s.ssl = ssl;
    s.gebruiker = std::move(gebruiker);
    // Trusts the test CA on top of the built-in roots. The first call in the program runs openssl;
    // when that fails the field stays empty and the unencrypted tests can still run.
    if (const auto* c = certificaten()) s.extra_ca = c->ca;
    s.verbind_tijd = std::chrono::seconds(5);
    s.lees_schrijf_tijd = std::chrono::seconds(10);
    return s;
}

// Decodes the message text from the server's log. Bad input becomes a readable marker, so a
// comparison fails with a clear text and not with an empty string.
std::string van_base64(const std::string& s) {
    const auto b = base64_decoderen(s);
    return b ? std::string(b->begin(), b->end()) : std::string("<geen base64>");
}

// Base of all tests here. It sets process-wide state before each test, so no test depends on what
// an earlier one left behind.
class Smtp : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected error texts below are the English ones; another language would break the
        // comparisons.
        taal_byte() = EN;
        std::signal(SIGPIPE, SIG_DFL);  // a write to a closed server must not need this ignored
    }
};

// Against a real server: aiosmtpd and certificates made with the openssl command.
class SmtpEcht : public Smtp {
protected:
    // Runs the base set-up first and then checks what the real server needs. A fatal failure here
    // keeps the test body from running, which PythonServer relies on: for the encrypted modes it
    // uses the certificates without a null check.
    void SetUp() override {
        Smtp::SetUp();
        VZ_VEREIST(aiosmtpd_aanwezig(), "python3-aiosmtpd");
        VZ_PROGRAMMA_VEREIST("openssl");
        ASSERT_NE(certificaten(), nullptr);
    }
};

// ---------------------------------------------------------------- pure parts

TEST_F(Smtp, DataMetPuntenEnLegeRegels) {
    // Pairs of message and wire form. Each line that starts with a dot gets one more ("..c"
    // becomes "...c"), trailing empty lines collapse into one line end, and a missing line end is
    // added before the closing dot. An empty message still gives a line end and then the dot.
    const std::vector<std::pair<std::string, std::string>> gevallen = {
        {"a\r\n.b\r\n..c\r\n.\r\n", "a\r\n..b\r\n...c\r\n..\r\n.\r\n"},
        {".begin\r\nx\r\n\r\n\r\n\r\n", "..begin\r\nx\r\n.\r\n"},
        {"zonder einde", "zonder einde\r\n.\r\n"},
        {"", "\r\n.\r\n"},
        {"\r\n\r\n", "\r\n.\r\n"},
    };
    for (const auto& [in, uit] : gevallen) EXPECT_EQ(smtp_data(in), uit) << in;
}

// The explanation depends on the code, the server's text and the command together. Code 534 shows
// this: with "Application-specific password" in the text it asks for an app password, with another
// text it means a rejected sign-in. A 454 on AUTH gets the general text, and "RCPT TO:<>" holds no
// address to name.
TEST_F(Smtp, FoutUitleg) {
    struct Geval {
        int code;
        std::string tekst, opdracht, verwacht;
    };
    const std::vector<Geval> gevallen = {
        {535, "5.7.8 Bad credentials", "AUTH PLAIN AGEA",
         "The mail server rejects the username or password. Server: 535 5.7.8 Bad credentials"},
        {534, "5.7.9 Application-specific password required", "AUTH PLAIN x",
         "The mail server wants an app password instead of your normal password (Gmail, Outlook, iCloud: create one "
         "in your account). Server: 534 5.7.9 Application-specific password required"},
        {534, "5.7.14 Please log in via your web browser", "AUTH LOGIN",
         "The mail server rejects the username or password. Server: 534 5.7.14 Please log in via your web browser"},
        {454, "TLS not available", "AUTH", "The mail server rejects the message. Server: 454 TLS not available"},
        {553, "not yours", "MAIL FROM:<a@b.nl>",
         "The mail server does not accept this sender address (usually it must be the same as your account). "
         "Server: 553 not yours"},
        {550, "No such user", "RCPT TO:<x@y.nl>", "The mail server rejects the address x@y.nl. Server: 550 No such user"},
        {550, "No", "RCPT TO:<>", "The mail server rejects a recipient. Server: 550 No"},
        {554, "spam", "DATA", "The mail server rejects the message. Server: 554 spam"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(smtp_fout_uitleg(g.code, g.tekst, g.opdracht), g.verwacht) << g.opdracht;
}

// Feeds raw reply bytes through a socket pair, without a server. The cases cover several lines, a
// code without text, a bare LF, trailing spaces, a byte that is not UTF-8 (\xe9 comes back as the
// replacement character), a malformed code and a reply cut off before its line end.
TEST_F(Smtp, AntwoordenLezen) {
    struct Geval {
        std::string bytes;
        int code;
        std::vector<std::string> regels;
        std::string fout;
    };
    const std::vector<Geval> gevallen = {
        {"250-een\r\n250-twee\r\n250 drie\r\n", 250, {"een", "twee", "drie"}, ""},
        {"250\r\n", 250, {""}, ""},
        {"221 bye  \n", 221, {"bye"}, ""},
        {"220 caf\xe9\r\n", 220, {"caf\xef\xbf\xbd"}, ""},
        {"25\r\n", 0, {}, "Unexpected response from the mail server: 25"},
        {"2x0 nee\r\n", 0, {}, "Unexpected response from the mail server: 2x0 nee"},
        {"250-half", 0, {}, "The mail server h closed the connection."},
    };
    for (const auto& g : gevallen) {
        int paar[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, paar), 0);
        SmtpVerbinding v;
        v.socket = TcpSocket(paar[0]);
        v.host = "h";
        // All bytes are written and the far end closed before the reading starts, so one thread is
        // enough: the short replies fit in the socket's buffer. The close is also what ends the
        // "250-half" case.
        ASSERT_EQ(::write(paar[1], g.bytes.data(), g.bytes.size()), static_cast<ssize_t>(g.bytes.size()));
        ::close(paar[1]);
        const auto a = smtp_antwoord_lezen(v);
        if (g.fout.empty()) {
            ASSERT_TRUE(a.has_value()) << a.error();
            EXPECT_EQ(a->code, g.code);
            EXPECT_EQ(a->regels, g.regels);
        } else {
            ASSERT_FALSE(a.has_value()) << g.bytes;
            EXPECT_EQ(a.error(), g.fout);
        }
    }
}

// Spaces and tabs around the host and user name are dropped; port and encryption are taken over as
// they are.
TEST_F(Smtp, ServerUitDeInstellingen) {
    MailInstellingen m;
    m.host = " smtp.example.nl ";
    m.poort = 465;
    m.ssl = true;
    m.gebruiker = " jan@example.nl\t";
    const SmtpServer s = smtp_server_van(m);
    EXPECT_EQ(s.host, "smtp.example.nl");
    EXPECT_EQ(s.poort, 465);
    EXPECT_TRUE(s.ssl);
    EXPECT_EQ(s.gebruiker, "jan@example.nl");
    // The real roots only, and the time-outs of a dead server.
    EXPECT_TRUE(s.extra_ca.empty());
    EXPECT_EQ(s.verbind_tijd, std::chrono::seconds(20));
    EXPECT_EQ(s.lees_schrijf_tijd, std::chrono::seconds(60));
    // The low 32 bits of 1 << 40 are all zero, so a plain cut to 32 bits would give port 0, which
    // the client treats as 587. An impossible port has to stay recognisable as one.
    m.poort = 1LL << 40;
    EXPECT_GT(smtp_server_van(m).poort, 65535);
}

// Addresses, underscores and a closing dot are accepted. Refused are an empty name, an empty
// label, a hyphen at either end of a label, a space, a slash and a name with a port. A colon alone
// is not the reason, as "::1" passes.
TEST_F(Smtp, ServernaamVoorTls) {
    for (const char* goed : {"smtp.example.nl", "127.0.0.1", "::1", "mail-1.x_y.nl.", "localhost"})
        EXPECT_TRUE(tls_servernaam_geldig(goed)) << goed;
    for (const char* fout : {"", "a..b", "-a.nl", "a-.nl", "a b.nl", "a/b", "smtp.example.nl:587"})
        EXPECT_FALSE(tls_servernaam_geldig(fout)) << fout;
    // A lower bound and not an exact count, so the test survives small changes in the set of
    // roots.
    EXPECT_GE(tls_ingebouwde_wortels(), 100u);
}

// Every address ends up in a command line of the dialogue, so a CR LF inside one would start a
// second command. Here the second recipient is the bad one, which shows that checking stops
// neither at the first recipient nor after connecting.
TEST_F(Smtp, AdresMetRegeleindeWordtGeweigerdVoorHetVerbinden) {
    SmtpEnvelop e;
    e.afzender = "a@b.nl";
    e.ontvangers = {"x@y.nl", "y@y.nl>\r\nRCPT TO:<kwaad@z.nl"};
    e.bericht = "x";
    // Nothing listens here: a connection attempt would give another message.
    const auto r = smtp_versturen(server_op("127.0.0.1", 1), std::nullopt, e);
    ASSERT_FALSE(r.has_value());
    // The CR and the LF are each shown as a space, hence the two spaces before RCPT; the message
    // itself stays on one line.
    EXPECT_EQ(r.error(), "y@y.nl>  RCPT TO:<kwaad@z.nl is not a valid email address.");
    e.ontvangers = {"x@y.nl"};
    // Six characters and the NUL make 7. The length must be given, since a string built from the
    // bare literal would stop at the NUL and be a valid address.
    e.afzender = std::string("a@b.nl\0", 7);
    EXPECT_TRUE(smtp_versturen(server_op("127.0.0.1", 1), std::nullopt, e).error().ends_with("is not a valid email address."));
}

// ---------------------------------------------------------------- against aiosmtpd

TEST_F(SmtpEcht, AfleverenBijAiosmtpd) {
    // server_poort is where the server listens and client_poort what the client is told; they
    // differ in the case where 0 has to lead to 587. The last two fields say what the server's log
    // must show.
    struct Geval {
        std::string naam, ip;
        int server_poort, client_poort;
        PythonOpties opties;
        bool ssl;
        std::string gebruiker;
        bool verwacht_tls;
        std::string verwacht_auth;
    };
    const std::vector<Geval> gevallen = {
        {"plain", "127.0.0.2", 587, 587, {}, false, "", false, ""},
        {"starttls verplicht, PLAIN", "127.0.0.3", 587, 587, {"require_starttls", false, "jan", "geheim"}, true,
         "jan", true, "PLAIN"},
        {"tls op 465", "127.0.0.4", 465, 465, {"tls", false, "jan", "geheim"}, true, "jan", true, "PLAIN"},
        {"alleen LOGIN", "127.0.0.5", 587, 587, {"starttls", false, "jan", "geheim", true}, true, "jan", true,
         "LOGIN"},
        {"poort 0 is 587, AUTH zonder TLS", "127.0.0.6", 587, 0, {"plain", false, "jan", "geheim"}, false, "jan",
         false, "PLAIN"},
        {"587 zonder versleuteling gebruikt geen aangeboden STARTTLS", "127.0.0.7", 587, 587, {"starttls"}, false, "",
         false, ""},
        {"465 zonder versleuteling spreekt gewoon SMTP", "127.0.0.24", 465, 465, {}, false, "", false, ""},
    };
    // Built to test the transfer: a character outside ASCII, a 5000-byte attachment, a line that
    // starts with a dot, and two empty lines at the end.
    const std::string bericht =
        mail_bericht_opbouwen(mail_adres_kop("Bedrijf", "info@bedrijf.nl"), {"aan@klant.nl"}, "Factuur é",
                              "<p>Beste klant</p>", {test::bijlage_van("factuur.pdf", std::string(5000, '\x01'))}) +
        ".punt aan het begin\r\n\r\n\r\n";
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // A new server with its own log for each case; its destructor stops and reaps the child
        // before the next one starts.
        PythonServer server(g.ip, g.server_poort, g.opties);
        ASSERT_TRUE(server.klaar());
        // The second recipient is in the envelope but not in the message's headers. The log must
        // therefore list it as a recipient, while the received text must not contain it.
        const SmtpEnvelop e{"info@bedrijf.nl", {"aan@klant.nl", "blind@kantoor.nl"}, bericht};
        // The password is passed in each case, even when it is empty. Whether the client signs in
        // depends on the user name: without one the log must hold no "auth" event.
        const auto r = smtp_versturen(server_op(g.ip, g.client_poort, g.ssl, g.gebruiker),
                                      std::optional<std::string>(g.opties.wachtwoord), e);
        ASSERT_TRUE(r.has_value()) << r.error();
        const auto data = server.eerste("data");
        ASSERT_FALSE(data.is_null());
        // The log holds the message as base64. The last 4 bytes of the original are the two empty
        // lines that the client drops, so the comparison leaves them out.
        const std::string ontvangen = van_base64(data["data"]);
        // The line with a leading dot came through whole; the trailing empty lines are gone.
        EXPECT_TRUE(ontvangen == bericht.substr(0, bericht.size() - 4)) << ontvangen.substr(ontvangen.size() - 60);
        EXPECT_EQ(data["ssl"], g.verwacht_tls);
        EXPECT_EQ(data["ontvangers"], nlohmann::json({"aan@klant.nl", "blind@kantoor.nl"}));
        EXPECT_EQ(ontvangen.find("blind@kantoor.nl"), std::string::npos);
        const auto auth = server.eerste("auth");
        if (g.verwacht_auth.empty()) {
            EXPECT_TRUE(auth.is_null());
        } else {
            ASSERT_FALSE(auth.is_null());
            EXPECT_EQ(auth["auth"], g.verwacht_auth);
            EXPECT_EQ(auth["ok"], true);
        }
    }
}

// Each case must fail with a given message. The options are filled by position: the second value
// selects the certificate for the other name, the sixth the recipient that the server refuses.
TEST_F(SmtpEcht, WeigeringenVanAiosmtpd) {
    struct Geval {
        std::string naam, ip;
        int poort;
        PythonOpties opties;
        bool ssl;
        std::string gebruiker, wachtwoord;
        bool eigen_ca;
        // Just the start of the message, because the rest comes from the server or the TLS layer
        // and may differ between versions.
        std::string verwacht_begin;
    };
    const std::vector<Geval> gevallen = {
        {"535", "127.0.0.8", 587, {"plain", false, "jan", "geheim"}, false, "jan", "fout", true,
         "The mail server rejects the username or password. Server: 535 "},
        {"550 op RCPT", "127.0.0.9", 587, {"plain", false, "", "", false, "x@y.nl"}, false, "", "", true,
         "The mail server rejects the address x@y.nl. Server: 550 5.1.1 No such user"},
        {"certificaat met een andere naam", "127.0.0.10", 465, {"tls", true}, true, "", "", true,
         "A secure connection with 127.0.0.10 fails ("},
        {"onbekende CA zonder eigen vertrouwen", "127.0.0.11", 465, {"tls"}, true, "", "", false,
         "A secure connection with 127.0.0.11 fails ("},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        PythonServer server(g.ip, g.poort, g.opties);
        ASSERT_TRUE(server.klaar());
        const SmtpEnvelop e{"info@bedrijf.nl", {"x@y.nl", "later@y.nl"}, "Subject: x\r\n\r\ny\r\n"};
        auto s = server_op(g.ip, g.poort, g.ssl, g.gebruiker);
        // Without the test CA the built-in roots are left, and none of them signed the server's
        // certificate, so the handshake has to fail.
        if (!g.eigen_ca) s.extra_ca.clear();
        const auto r = smtp_versturen(s, g.wachtwoord, e);
        ASSERT_FALSE(r.has_value());
        EXPECT_TRUE(r.error().starts_with(g.verwacht_begin)) << r.error();
        // The detail between the brackets is left unchecked; the fixed text on both sides of it is
        // what the user needs.
        if (g.verwacht_begin.starts_with("A secure")) {
            EXPECT_TRUE(r.error().ends_with("). Is the server name correct (as in the server's certificate)?"));
        }
        // The first refusal ends the dialogue: no later recipient, no DATA.
        for (const auto& ev : server.gebeurtenissen()) {
            EXPECT_FALSE(ev.contains("data"));
            if (ev.contains("rcpt")) {
                EXPECT_EQ(ev["rcpt"], "x@y.nl");
            }
        }
    }
}

// ---------------------------------------------------------------- scripted servers

TEST_F(Smtp, GesprekZonderGebruikerEnZonderEnvelop) {
    // An empty user name: MAIL FROM right after EHLO, even when AUTH is offered; the data goes
    // dot-stuffed in one piece.
    {
        // Each regel() waits for one command, so every reply follows its command: EHLO, MAIL,
        // RCPT, DATA, the message lines, QUIT. AUTH and STARTTLS are offered so that the test can
        // show that neither is used.
        ScriptServer s("127.0.0.12", 587, [](ScriptServer::Gesprek& g) {
            g.zeg("220 hallo\r\n");
            g.regel();
            g.zeg("250-hier\r\n250-AUTH PLAIN LOGIN\r\n250 STARTTLS\r\n");
            g.regel();
            g.zeg("250 ok\r\n");
            g.regel();
            g.zeg("250 ok\r\n");
            g.regel();
            g.zeg("354 go\r\n");
            // Reads up to the closing dot. The message has a line with a single dot of its own; it
            // arrives as ".." and does not end the loop early.
            while (g.regel() != ".") {
            }
            g.zeg("250 queued\r\n");
            g.regel();
            g.zeg("221 bye\r\n");
        });
        ASSERT_TRUE(s.gebonden());
        // The second and third body lines start with a dot, so the wire must show ".." and "..x".
        SmtpEnvelop e{"a@b.nl", {"x@y.nl"}, "Subject: s\r\n\r\n.\r\n.x\r\n"};
        const auto r = smtp_versturen(server_op("127.0.0.12", 587), "geheim", e);
        ASSERT_TRUE(r.has_value()) << r.error();
        const std::string& w = s.ontvangen();
        EXPECT_TRUE(w.starts_with("EHLO ")) << w;
        // Skips the EHLO line, because the name that the client gives there is not part of this
        // check. From there on the exact order of the commands counts.
        const auto na_ehlo = w.substr(w.find("\r\n") + 2);
        EXPECT_TRUE(na_ehlo.starts_with("MAIL FROM:<a@b.nl>\r\nRCPT TO:<x@y.nl>\r\nDATA\r\n"
                                        "Subject: s\r\n\r\n..\r\n..x\r\n.\r\nQUIT\r\n"))
            << na_ehlo;
    }
    // Test mode: sign in, then QUIT.
    {
        ScriptServer s("127.0.0.13", 587, [](ScriptServer::Gesprek& g) {
            g.zeg("220 hallo\r\n");
            g.regel();
            g.zeg("250 hier\r\n");  // no AUTH line: AUTH PLAIN
            g.regel();
            g.zeg("235 ok\r\n");
            g.regel();
            g.zeg("221 bye\r\n");
        });
        ASSERT_TRUE(s.gebonden());
        // No envelope means signing in and nothing more: no MAIL FROM may follow the sign-in.
        const auto r = smtp_versturen(server_op("127.0.0.13", 587, false, "jan"), "geheim", std::nullopt);
        ASSERT_TRUE(r.has_value()) << r.error();
        const std::string& w = s.ontvangen();
        const auto na_ehlo = w.substr(w.find("\r\n") + 2);
        // The encoded text is NUL, "jan", NUL, "geheim": 1 + 3 + 1 + 6 = 11 bytes. The length is
        // given because the string starts with a NUL.
        EXPECT_EQ(na_ehlo, "AUTH PLAIN " + base64_coderen(std::string("\0jan\0geheim", 11)) + "\r\nQUIT\r\n");
    }
}

TEST_F(Smtp, NaHetAanmeldenZwijgendeServerHoudtDeTestNietOp) {
    // The server takes the sign-in and then never answers again: the test reports success at
    // once; waiting for the sign-off's reply would hang here for the hour-long read time-out.
    ScriptServer s("127.0.0.24", 587, [](ScriptServer::Gesprek& g) {
        g.zeg("220 hallo\r\n");
        g.regel();
        g.zeg("250-hier\r\n250 AUTH PLAIN\r\n");
        g.regel();
        g.zeg("235 ok\r\n");
    });
    ASSERT_TRUE(s.gebonden());
    auto srv = server_op("127.0.0.24", 587, false, "jan");
    // An hour, so that waiting for the reply to QUIT shows up as a hanging test and not as a short
    // delay that still passes.
    srv.lees_schrijf_tijd = std::chrono::hours(1);
    const auto r = smtp_versturen(srv, "geheim", std::nullopt);
    ASSERT_TRUE(r.has_value()) << r.error();
    // The client does send QUIT; it just does not wait for the answer. After the script ends, the
    // server thread keeps reading until the client closes, which is how QUIT gets into the record.
    EXPECT_TRUE(s.ontvangen().ends_with("QUIT\r\n")) << s.ontvangen();
}

// Servers that answer in unusual ways, each with the complete message expected. The password is
// passed in all cases, also where there is no user name.
TEST_F(Smtp, VreemdeServers) {
    using Script = std::function<void(ScriptServer::Gesprek&)>;
    // The shared opening of several scripts. They capture it by reference, so it must live as long
    // as the list of cases; both are locals of this test.
    const auto groet_en_ehlo = [](ScriptServer::Gesprek& g, std::string_view ehlo) {
        g.zeg("220 hallo\r\n");
        g.regel();
        g.zeg(ehlo);
    };
    struct Geval {
        std::string naam, ip;
        int poort;
        bool ssl;
        std::string gebruiker;
        Script script;
        std::string verwacht;
    };
    const std::vector<Geval> gevallen = {
        {"twee cijfers", "127.0.0.14", 587, false, "", [](auto& g) { g.zeg("25\r\n"); },
         "Unexpected response from the mail server: 25"},
        {"sluit na de groet", "127.0.0.15", 587, false, "",
         [](auto& g) {
             // The script uses shutdown and not close: the descriptor stays valid for the reading
             // loop in ScriptServer, which does the one close.
             g.zeg("220 hallo\r\n");
             ::shutdown(g.fd, SHUT_RDWR);
         },
         "The mail server 127.0.0.15 closed the connection."},
        {"534 app-wachtwoord", "127.0.0.16", 587, false, "jan",
         [&](auto& g) {
             groet_en_ehlo(g, "250-hier\r\n250 AUTH LOGIN PLAIN\r\n");
             g.regel();
             // A reply of two lines becomes one text: the code appears once in front and the lines
             // are joined with a space.
             g.zeg("534-5.7.9 Application-specific password required.\r\n534 5.7.9 Learn more\r\n");
         },
         "The mail server wants an app password instead of your normal password (Gmail, Outlook, iCloud: create one "
         "in your account). Server: 534 5.7.9 Application-specific password required. 5.7.9 Learn more"},
        {"bytes achter het STARTTLS-antwoord", "127.0.0.17", 587, true, "",
         [&](auto& g) {
             // The keyword is in lower case and must still count as an offer; otherwise the
             // message about the missing STARTTLS would come back instead.
             groet_en_ehlo(g, "250-hier\r\n250 starttls\r\n");
             g.regel();
             // The extra line leaves in the same send as the 220, so it is plain text from before
             // the handshake. The client must refuse it and not take it for an answer inside the
             // encrypted session.
             g.zeg("220 go ahead\r\n250-AUTH PLAIN\r\n");
         },
         "Unexpected response from the mail server: 250-AUTH PLAIN"},
        {"poort 25 zonder STARTTLS", "127.0.0.18", 25, true, "",
         [&](auto& g) { groet_en_ehlo(g, "250-hier\r\n250 AUTH PLAIN\r\n"); },
         "The mail server 127.0.0.18 offers no encrypted connection (STARTTLS) on port 25. Try port 465, or switch "
         "encryption off if your provider wants that."},
        {"groet 554", "127.0.0.19", 587, false, "", [](auto& g) { g.zeg("554-geen\r\n554 toegang\r\n"); },
         "The mail server 127.0.0.19 refuses the connection: 554 geen toegang"},
        {"AUTH LOGIN: gebruikersnaam geweigerd", "127.0.0.20", 587, false, "jan",
         [&](auto& g) {
             groet_en_ehlo(g, "250-hier\r\n250 AUTH LOGIN\r\n");
             g.regel();
             g.zeg("334 VXNlcm5hbWU6\r\n");
             g.regel();
             // The refusal comes after the user name, before the password has been sent. The
             // message names the step as AUTH and leaves out the encoded line.
             g.zeg("535 nee\r\n");
         },
         "The mail server rejects the message. Server (AUTH): 535 nee"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // The script is copied from the const list into the server, so the list stays intact for
        // the remaining cases.
        ScriptServer s(g.ip, g.poort, g.script);
        ASSERT_TRUE(s.gebonden());
        SmtpEnvelop e{"a@b.nl", {"x@y.nl"}, "x"};
        const auto r = smtp_versturen(server_op(g.ip, g.poort, g.ssl, g.gebruiker), "geheim", e);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), g.verwacht);
        // Neither the password nor the encoded sign-in line shows in a message.
        EXPECT_EQ(r.error().find("geheim"), std::string::npos);
        // Covers both forms in which the password can travel: inside the PLAIN line, and by itself
        // as in LOGIN.
        EXPECT_EQ(r.error().find(base64_coderen(std::string("\0jan\0geheim", 11))), std::string::npos);
        EXPECT_EQ(r.error().find(base64_coderen("geheim")), std::string::npos);
    }
}

TEST_F(Smtp, TransportFouten) {
    // A server that never answers: the read time-out.
    {
        // The empty script sends no greeting, yet the connection stays open, because the server
        // thread goes on reading until the client closes. The client must therefore give up by
        // itself after its 300 ms.
        ScriptServer s("127.0.0.21", 587, [](ScriptServer::Gesprek&) {});
        ASSERT_TRUE(s.gebonden());
        auto srv = server_op("127.0.0.21", 587);
        srv.lees_schrijf_tijd = std::chrono::milliseconds(300);
        const auto r = smtp_versturen(srv, std::nullopt, std::nullopt);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), "The mail server 127.0.0.21 does not respond (timed out).");
    }
    // A server that closes while the data is written: a message, not SIGPIPE.
    {
        ScriptServer s("127.0.0.22", 587, [](ScriptServer::Gesprek& g) {
            g.zeg("220 hallo\r\n");
            g.regel();
            g.zeg("250 hier\r\n");
            g.regel();
            g.zeg("250 ok\r\n");
            g.regel();
            g.zeg("250 ok\r\n");
            g.regel();
            g.zeg("354 go\r\n");
            // Lingering switched on with a time of 0 makes the later close in ScriptServer send a
            // reset, so unsent and unread data is thrown away.
            linger l{1, 0};  // close with a reset
            ::setsockopt(g.fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            ::shutdown(g.fd, SHUT_RDWR);
        });
        ASSERT_TRUE(s.gebonden());
        // 32 << 20 is 33,554,432 bytes, meant to exceed what the socket buffers take, so the
        // client is still writing when the connection breaks. SIGPIPE has its default action here,
        // so an unguarded write would end the test program.
        SmtpEnvelop e{"a@b.nl", {"x@y.nl"}, std::string(32 << 20, 'a')};
        const auto r = smtp_versturen(server_op("127.0.0.22", 587), std::nullopt, e);
        ASSERT_FALSE(r.has_value());
        EXPECT_TRUE(r.error().starts_with("Connection with the mail server 127.0.0.22 lost (")) << r.error();
    }
    // Nothing listens on the port.
    {
        // No server is started on this address, so the connection itself is refused. The system's
        // reason between the brackets is not compared.
        const auto r = smtp_versturen(server_op("127.0.0.23", 587), std::nullopt, std::nullopt);
        ASSERT_FALSE(r.has_value());
        EXPECT_TRUE(r.error().starts_with("No connection with 127.0.0.23:587 (")) << r.error();
        EXPECT_TRUE(r.error().ends_with("). Is the port correct (usually 587 or 465)?")) << r.error();
    }
    // A name the resolver refuses without asking anyone (a label longer than 63 characters).
    {
        const std::string naam = std::string(70, 'a') + ".invalid";
        const auto r = smtp_versturen(server_op(naam, 587), std::nullopt, std::nullopt);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(),
                  "The mail server " + naam + " cannot be found. Is the name correct, and is there internet?");
    }
}

}  // namespace
}  // namespace vz
