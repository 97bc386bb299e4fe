// TCP connections to an outside server: name resolution, a connect time-out per address,
// read and write time-outs, and writes that never raise SIGPIPE.
//
// Failures come back as a kind and the system's text, so that each protocol on top keeps
// its own message for the user. Blocking calls; safe from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace vz {

enum class NetFoutSoort {
    niet_gevonden,   // the name gave no address
    geen_verbinding, // no address accepted the connection
    tijd_om,         // a read or write waited longer than its time-out
    verbroken,       // any other failure of an open connection
};

struct NetFout {
    NetFoutSoort soort = NetFoutSoort::verbroken;
    std::string tekst = {};  // the system's error text (empty when there is none)
};

// An open socket, closed on destruction.
class TcpSocket {
public:
    TcpSocket() = default;
    explicit TcpSocket(int fd) : fd_(fd) {}
    TcpSocket(TcpSocket&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    TcpSocket& operator=(TcpSocket&& o) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    ~TcpSocket();
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Resolves `host` with `poort` through the system resolver and tries the addresses in the
// order given, each with `verbind_tijd`; the first that connects is answered. Without an
// address: niet_gevonden; when none connects: geen_verbinding with the last attempt's text.
std::expected<TcpSocket, NetFout> tcp_verbinden(const std::string& host, std::uint16_t poort,
                                                std::chrono::milliseconds verbind_tijd);

// Read and write time-outs of the socket (failures to set them are ignored).
void tcp_tijdslimieten(int fd, std::chrono::milliseconds lees, std::chrono::milliseconds schrijf);

// Writes all bytes (MSG_NOSIGNAL: a peer that closed gives a failure, not a signal).
std::expected<void, NetFout> tcp_schrijven(int fd, std::string_view data);
// Reads up to n bytes; 0 means the peer closed the connection.
std::expected<std::size_t, NetFout> tcp_lezen(int fd, char* buf, std::size_t n);

// This computer's DNS host name (its own label, without a domain).
std::string dns_hostnaam();

// The kind and text of a failed socket call with error number `fout`.
NetFout net_fout_van(int fout);

}  // namespace vz
