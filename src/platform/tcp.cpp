/*
 * Makes connections and moves bytes over blocking sockets, turning errno values into a NetFout.
 * tcp_verbinden hands the resolved addresses one by one to verbind_een and wraps the first
 * connected descriptor in a TcpSocket. Reading and writing work on the bare descriptor and wait
 * without a limit of their own until tcp_tijdslimieten has been called on it.
 */
#include "platform/tcp.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/bestanden.h"

namespace vz {

TcpSocket& TcpSocket::operator=(TcpSocket&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

TcpSocket::~TcpSocket() {
    if (fd_ >= 0) ::close(fd_);
}

NetFout net_fout_van(int fout) {
    // A blocking socket whose SO_RCVTIMEO or SO_SNDTIMEO runs out reports EAGAIN, hence its place
    // beside ETIMEDOUT.
    if (fout == EAGAIN || fout == EWOULDBLOCK || fout == ETIMEDOUT)
        return {NetFoutSoort::tijd_om, systeemfout_tekst(fout)};
    return {NetFoutSoort::verbroken, systeemfout_tekst(fout)};
}

namespace {

// One address with a time-out: a non-blocking connect, a poll, then blocking again.
int verbind_een(const addrinfo& a, std::chrono::milliseconds tijd, int& fout) {
    const int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) {
        fout = errno;
        return -1;
    }
    const int vlaggen = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, vlaggen | O_NONBLOCK);
    int r = ::connect(fd, a.ai_addr, a.ai_addrlen);
    // A connect that succeeds or fails at once skips the poll and goes straight to the check of r
    // below.
    if (r != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        do {
            r = ::poll(&p, 1, static_cast<int>(tijd.count()));
        } while (r < 0 && errno == EINTR);
        if (r == 0) {
            fout = ETIMEDOUT;
            ::close(fd);
            return -1;
        }
        // A refused connection also ends the poll, so only SO_ERROR tells the outcome: 0 when
        // connected, ECONNREFUSED for instance when not. It is put in errno for the shared failure
        // branch.
        int so = 0;
        socklen_t len = sizeof so;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so, &len);
        r = so == 0 ? 0 : -1;
        errno = so;
    }
    if (r != 0) {
        // Read before the close, which may change errno.
        fout = errno;
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, vlaggen);
    return fd;
}

}  // namespace

std::expected<TcpSocket, NetFout> tcp_verbinden(const std::string& host, std::uint16_t poort,
                                                std::chrono::milliseconds verbind_tijd) {
    addrinfo hint{};
    hint.ai_family = AF_UNSPEC;
    hint.ai_socktype = SOCK_STREAM;
    hint.ai_flags = AI_ADDRCONFIG;
    addrinfo* lijst = nullptr;
    const int r = ::getaddrinfo(host.c_str(), std::to_string(poort).c_str(), &hint, &lijst);
    if (r != 0 || !lijst) {
        if (lijst) ::freeaddrinfo(lijst);
        return std::unexpected(NetFout{NetFoutSoort::niet_gevonden, ::gai_strerror(r)});
    }
    int fout = 0;
    int fd = -1;
    // The time counts per address: three silent addresses at 5 s each take 15 s. Each failure
    // overwrites fout.
    for (const addrinfo* a = lijst; a && fd < 0; a = a->ai_next) fd = verbind_een(*a, verbind_tijd, fout);
    ::freeaddrinfo(lijst);
    if (fd < 0) return std::unexpected(NetFout{NetFoutSoort::geen_verbinding, systeemfout_tekst(fout)});
    return TcpSocket(fd);
}

void tcp_tijdslimieten(int fd, std::chrono::milliseconds lees, std::chrono::milliseconds schrijf) {
    const auto tv = [](std::chrono::milliseconds m) {
        timeval t{};
        t.tv_sec = static_cast<time_t>(m.count() / 1000);
        // The remainder in microseconds: 2500 ms gives 2 s and 500000. A limit of 0 ms means
        // waiting forever.
        t.tv_usec = static_cast<suseconds_t>(m.count() % 1000 * 1000);
        return t;
    };
    const timeval l = tv(lees), s = tv(schrijf);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &l, sizeof l);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &s, sizeof s);
}

std::expected<void, NetFout> tcp_schrijven(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(net_fout_van(errno));
        if (n == 0) return std::unexpected(net_fout_van(EPIPE));
        // send may take only part: if 600 of 1000 bytes went out, the next round offers the other
        // 400.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::expected<std::size_t, NetFout> tcp_lezen(int fd, char* buf, std::size_t n) {
    while (true) {
        const ssize_t r = ::recv(fd, buf, n, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return std::unexpected(net_fout_van(errno));
        // With n at 0 the result is 0 as well, so a caller that takes 0 for a closed connection
        // must pass a larger n.
        return static_cast<std::size_t>(r);
    }
}

std::string dns_hostnaam() {
    // The host label the system reports (what Windows calls the physical DNS host name).
    char naam[256] = {};
    // The last byte stays out of reach and zero, so that a name cut off at the limit still ends.
    if (::gethostname(naam, sizeof naam - 1) != 0) return {};
    return naam;
}

}  // namespace vz
