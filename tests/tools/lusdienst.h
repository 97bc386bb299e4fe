// A cpp-httplib server on 127.0.0.1 in a thread of its own, for the stand-ins of outside
// services.
#pragma once

#include <chrono>
#include <thread>

#include <httplib.h>

#include "afwachten.h"

namespace vz::test {

// Binds to a free port, starts listening and gives the port once the server runs (see
// server_afwachten).
inline int lus_starten(httplib::Server& server, std::thread& draad) {
    const int poort = server.bind_to_any_port("127.0.0.1");
    draad = std::thread([&server] { server.listen_after_bind(); });
    try {
        server_afwachten(server);
    } catch (...) {
        server.stop();
        draad.join();
        throw;
    }
    return poort;
}

inline void lus_stoppen(httplib::Server& server, std::thread& draad) {
    server.stop();
    if (draad.joinable()) draad.join();
}

}  // namespace vz::test
