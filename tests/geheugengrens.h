// Work done as on a computer with too little memory for it: in a forked child whose address
// space is limited (RLIMIT_AS, as `prlimit --as` does it) to what it maps at the fork plus a
// little room (after the allocator gave back what it kept of freed blocks). The child answers a text of its own making; the test reads it and how the child
// ended (an abort ends it with SIGABRT).
//
// A limited address space does not fit the shadow memory of the sanitizers: a test that uses it
// skips itself there (VZ_GEHEUGENGRENS_VEREIST).
#pragma once

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <new>
#include <string>

#include "kern/procbestand.h"

#ifdef VZ_MIMALLOC
#include <mimalloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VZ_GEHEUGENGRENS_VEREIST() \
    GTEST_SKIP() << "a limited address space does not fit the sanitizer's shadow memory"
#else
#define VZ_GEHEUGENGRENS_VEREIST() (void)0
#endif

namespace vzt {

struct Begrensd {
    bool normaal = false;  // the child ended with exit 0 (no signal, no abort)
    int signaal = 0;       // the signal that ended it, else 0
    std::string antwoord;  // what it wrote
};

// Writes through `p` in a way the compiler keeps: an allocation whose block is never used may
// be left out altogether.
inline void aanraken(void* p, std::size_t n) {
    volatile char* v = static_cast<char*>(p);
    v[0] = 1;
    v[n - 1] = 1;
}

// What this process maps now (VmSize), in bytes; 0 when unknown.
inline std::size_t adresruimte_nu() {
    const std::string status = vz::procbestand_lezen("/proc/self/status");
    const auto p = status.find("VmSize:");
    unsigned long long kb = 0;
    if (p == std::string::npos || std::sscanf(status.c_str() + p + 7, "%llu", &kb) != 1) return 0;
    return static_cast<std::size_t>(kb) * 1024;
}

// Runs `werk` in a child limited to what it maps plus `ruimte` bytes. The child first proves the
// limit holds (an allocation of 1 GiB fails); an exception that leaves `werk` is answered as its
// text. The child ends with _exit, so nothing of the test's own teardown runs twice.
inline Begrensd begrensd_uitvoeren(std::size_t ruimte, const std::function<std::string()>& werk) {
    int pijp[2];
    if (::pipe(pijp) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pijp[0]);
        std::string antwoord;
        // What the allocator keeps of freed blocks goes back first: kept, it would be room the
        // limit does not count.
#ifdef VZ_MIMALLOC
        mi_collect(true);
#else
        ::malloc_trim(0);
#endif
        rlimit r{};
        ::getrlimit(RLIMIT_AS, &r);
        r.rlim_cur = adresruimte_nu() + ruimte;
        if (::setrlimit(RLIMIT_AS, &r) != 0) {
            antwoord = "setrlimit mislukt";
        } else {
            try {
                char* p = new char[std::size_t{1} << 30];
                aanraken(p, std::size_t{1} << 30);
                delete[] p;
                antwoord = "de grens houdt niet";
            } catch (const std::bad_alloc&) {
                try {
                    antwoord = werk();
                } catch (const std::exception& e) {
                    antwoord = std::string("uitzondering: ") + e.what();
                }
            }
        }
        for (std::size_t gedaan = 0; gedaan < antwoord.size();) {
            const ssize_t n = ::write(pijp[1], antwoord.data() + gedaan, antwoord.size() - gedaan);
            if (n <= 0) break;
            gedaan += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pijp[1]);
    Begrensd b;
    char buf[4096];
    for (ssize_t n; (n = ::read(pijp[0], buf, sizeof buf)) > 0;) b.antwoord.append(buf, static_cast<std::size_t>(n));
    ::close(pijp[0]);
    int st = 0;
    if (pid > 0 && ::waitpid(pid, &st, 0) == pid) {
        b.normaal = WIFEXITED(st) && WEXITSTATUS(st) == 0;
        b.signaal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
    }
    return b;
}

}  // namespace vzt
