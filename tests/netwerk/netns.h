// A network of the test's own: the main computer binds fixed ports (47123, 47124) on every
// interface and the search broadcasts, so every test that starts one or searches runs in a
// network namespace it makes itself, with only `lo` up (and veth pairs where it needs a
// network address). Nothing reaches the host's network, and tests may run side by side.
//
// The test program enters a user namespace of its own once, before main (a user namespace
// can only be entered while the process has one thread); after that each test makes a new
// network namespace for its main thread, and every thread it starts inherits it.
#pragma once

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vz::test {

inline bool& netns_beschikbaar() {
    static bool b = false;
    return b;
}

inline bool schrijf_proc(const char* pad, const std::string& tekst) {
    int fd = ::open(pad, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::write(fd, tekst.data(), tekst.size()) == static_cast<ssize_t>(tekst.size());
    ::close(fd);
    return ok;
}

// Enters a user namespace in which this process is root, so that it may make network
// namespaces and interfaces of its own. Runs from a static initialiser.
inline bool gebruikersnaamruimte_betreden() {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
    (void)schrijf_proc("/proc/self/setgroups", "deny");
    return schrijf_proc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           schrijf_proc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

inline bool lo_aanzetten() {
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP;
    ok = ok && ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    ::close(s);
    return ok;
}

// A fresh network namespace with `lo` up for the calling thread (and the threads it starts).
inline bool netns_nieuw() {
    if (!netns_beschikbaar()) return false;
    return ::unshare(CLONE_NEWNET) == 0 && lo_aanzetten();
}

// Runs `ip` (iproute2) with the arguments in the calling thread's namespace.
inline bool ip(const std::string& args) {
    const std::string opdracht = "ip " + args + " >/dev/null 2>&1";
    return std::system(opdracht.c_str()) == 0;
}

// The id of the calling thread, for `ip link set ... netns <tid>`.
inline long draad_id() { return ::syscall(SYS_gettid); }

// Once per program, before main and its threads.
inline const bool netns_klaar = (netns_beschikbaar() = gebruikersnaamruimte_betreden() && lo_aanzetten());

}  // namespace vz::test

// Every test that needs its own network begins with this.
#define VZ_EIGEN_NETWERK()                                                                             \
    do {                                                                                               \
        if (!::vz::test::netns_nieuw()) {                                                              \
            GTEST_SKIP() << "no user and network namespaces on this host";                             \
        }                                                                                              \
    } while (0)
