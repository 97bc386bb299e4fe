// The whole of a small file of /proc (a process's stat line, command line or mappings, the
// system's meminfo), read with the C library's stream: when the process ends in the middle of
// the read, the read fails with ESRCH and this gives what came before it (an iostream's
// buffer would throw there). Empty when the file cannot be opened.
//
// Header only, and needing nothing of the program, so that the tools beside it read /proc the
// same way.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace vz {

inline std::string procbestand_lezen(const std::string& pad) {
    std::string uit;
    if (std::FILE* f = std::fopen(pad.c_str(), "re")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) uit.append(buf, n);
        std::fclose(f);
    }
    return uit;
}

inline std::string proc_lezen(pid_t pid, const char* wat) {
    return procbestand_lezen("/proc/" + std::to_string(pid) + "/" + wat);
}

}  // namespace vz
