/*
 * Sends, answers and collects the UDP probes by which computers find each other on a local
 * segment. The responder blocks in a receive loop on the fixed port and returns one prebuilt JSON
 * text to whoever sent the exact probe; the searcher sends from a port the system picks, so the
 * answers come back to that port. Each call opens its own socket in a UdpSocket, which closes it
 * on whatever path the function leaves.
 */
#include "netwerk/ontdekking.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "netwerk/hoofdserver.h"

namespace vz {

namespace {

// Sole owner of its descriptor: a copy would close the same number twice, and that number may
// belong to another file by then.
class UdpSocket {
public:
    UdpSocket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~UdpSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    int fd() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

bool binden(int fd, const char* ip, std::uint16_t poort) {
    sockaddr_in a = ipv4_adres(ip, poort);
    return ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

std::string ip_tekst(const in_addr& a) {
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

}  // namespace

sockaddr_in ipv4_adres(const char* ip, std::uint16_t poort) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(poort);
    ::inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

std::string ontdekking_antwoord(const std::string& naam, const std::string& fp) {
    // With `replace`, a name that is not valid UTF-8 is sent with replacement characters; the
    // default handler would throw here.
    return Json{{"app", "veldorix-zev"}, {"fp", fp}, {"naam", naam}, {"poort", HOOFD_POORT}}.dump(
        -1, ' ', false, Json::error_handler_t::replace);
}

void ontdekking_beantwoorden(std::string naam, std::string fp) {
    const std::string antwoord = ontdekking_antwoord(naam, fp);
    std::optional<UdpSocket> s;
    for (;;) {
        s.emplace();
        // Leaving the loop keeps the bound socket in `s`; a failed one is closed before the pause,
        // so retries do not pile up descriptors.
        if (*s && binden(s->fd(), "0.0.0.0", ONTDEKKING_POORT)) break;
        s.reset();
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    for (;;) {
        // Must be larger than the 19-byte probe: a longer datagram is cut to 64 bytes and still
        // differs in length, while a 19-byte buffer would make anything that begins with the probe
        // match.
        char buf[64];
        sockaddr_in van{};
        // Set again for each datagram, as recvfrom overwrites it with the length of the sender's
        // address.
        socklen_t lengte = sizeof van;
        ssize_t n = ::recvfrom(s->fd(), buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&van), &lengte);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (std::string_view(buf, static_cast<size_t>(n)) != ONTDEKKING_PROEF) continue;
        (void)::sendto(s->fd(), antwoord.data(), antwoord.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&van),
                       lengte);
    }
}

Json zoek_hoofd() {
    Json lijst = Json::array();
    UdpSocket s;
    if (!s || !binden(s.fd(), "0.0.0.0", 0)) return lijst;
    // Without SO_BROADCAST the kernel refuses to send to 255.255.255.255.
    int ja = 1;
    (void)::setsockopt(s.fd(), SOL_SOCKET, SO_BROADCAST, &ja, sizeof ja);
    // 0.3 s per receive, so that the loop below gets back to its clock when nobody answers. A
    // receive begun just before the 1.2 s are over can stretch the search to about 1.5 s.
    timeval tijd{0, 300'000};
    (void)::setsockopt(s.fd(), SOL_SOCKET, SO_RCVTIMEO, &tijd, sizeof tijd);
    for (const char* doel : {"255.255.255.255", "127.0.0.1"}) {
        sockaddr_in a = ipv4_adres(doel, ONTDEKKING_POORT);
        (void)::sendto(s.fd(), ONTDEKKING_PROEF.data(), ONTDEKKING_PROEF.size(), MSG_NOSIGNAL,
                       reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    const auto einde = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    while (std::chrono::steady_clock::now() < einde) {
        char buf[1024];
        sockaddr_in van{};
        socklen_t lengte = sizeof van;
        ssize_t n = ::recvfrom(s.fd(), buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&van), &lengte);
        if (n < 0) continue;
        Json j = Json::parse(std::string_view(buf, static_cast<size_t>(n)), nullptr, false);
        if (j.is_discarded()) continue;
        std::uint64_t poort = HOOFD_POORT;
        if (j.is_object()) {
            auto p = j.find("poort");
            if (p != j.end() && p->is_number_unsigned()) poort = p->get<std::uint64_t>();
        }
        const std::string adres = ip_tekst(van.sin_addr) + ":" + std::to_string(poort);
        const bool lus = (ntohl(van.sin_addr.s_addr) >> 24) == 127;
        // An answer without a fingerprint gets null here, so all such answers share one entry.
        Json fp = j.is_object() && j.contains("fp") ? j["fp"] : Json();
        Json naam = j.is_object() && j.contains("naam") ? j["naam"] : Json();
        bool bekend = false;
        for (auto& e : lijst) {
            if (e["fp"] != fp) continue;
            bekend = true;
            if (!lus) e["adres"] = adres;
            break;
        }
        if (!bekend) lijst.push_back(Json{{"adres", adres}, {"fp", fp}, {"naam", naam}});
    }
    return lijst;
}

std::optional<std::string> eigen_ip() {
    UdpSocket s;
    if (!s || !binden(s.fd(), "0.0.0.0", 0)) return std::nullopt;
    sockaddr_in doel = ipv4_adres("192.0.2.1", 9);
    // Connecting a UDP socket sends nothing: the kernel only picks the route and fills in the
    // local address, which getsockname then reads.
    if (::connect(s.fd(), reinterpret_cast<sockaddr*>(&doel), sizeof doel) != 0) return std::nullopt;
    sockaddr_in eigen{};
    socklen_t lengte = sizeof eigen;
    if (::getsockname(s.fd(), reinterpret_cast<sockaddr*>(&eigen), &lengte) != 0) return std::nullopt;
    return ip_tekst(eigen.sin_addr);
}

}  // namespace vz
