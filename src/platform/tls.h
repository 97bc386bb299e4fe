// A TLS client over an already connected socket (OpenSSL), for protocols that switch to TLS
// themselves (SMTP on port 465 and after STARTTLS).
//
// What it promises: TLS 1.2 or 1.3 only; the server name sent (SNI) for a DNS name; the
// certificate checked against the compiled-in public roots (Debian's ca-certificates at
// build time, never the system store at run time) plus an optional extra authority (PEM),
// and the certificate's name checked against the DNS name or IP address. Reads and writes
// follow the socket's time-outs; writes never raise SIGPIPE.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "platform/tcp.h"

namespace vz {

// A DNS name (labels of letters, digits, "-" and "_", at most 63 each, 253 in all, a
// final dot allowed) or an IPv4 or IPv6 address.
bool tls_servernaam_geldig(std::string_view naam);

class TlsKanaal {
public:
    // Completes the handshake on `fd` (not owned; it must outlive the channel). `extra_ca`
    // is a PEM text of authorities trusted besides the compiled-in ones (tests). On failure
    // the text says why (OpenSSL's reason, the certificate check's result).
    static std::expected<std::unique_ptr<TlsKanaal>, NetFout> openen(int fd, std::string_view servernaam,
                                                                     std::string_view extra_ca = {});
    ~TlsKanaal();
    TlsKanaal(const TlsKanaal&) = delete;
    TlsKanaal& operator=(const TlsKanaal&) = delete;

    // Up to n decrypted bytes; 0 when the peer closed the connection.
    std::expected<std::size_t, NetFout> lezen(char* buf, std::size_t n);
    // All bytes, encrypted and handed to the socket.
    std::expected<void, NetFout> schrijven(std::string_view data);

    struct Staat;

private:
    explicit TlsKanaal(std::unique_ptr<Staat> staat);
    std::unique_ptr<Staat> staat_;
};

// How many authorities are compiled in.
std::size_t tls_ingebouwde_wortels();

}  // namespace vz
