// A cpp-httplib server on 127.0.0.1 in a thread of its own, for the stand-ins of outside
// services.
#pragma once

#include <chrono>
#include <thread>

#include <httplib.h>

namespace vz::test {

// Binds to a free port, starts listening and gives the port once the server runs: a stop that
// came before the listen would be lost, and the join would then wait forever.
inline int lus_starten(httplib::Server& server, std::thread& draad) {
    const int poort = server.bind_to_any_port("127.0.0.1");
    draad = std::thread([&server] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return poort;
}

inline void lus_stoppen(httplib::Server& server, std::thread& draad) {
    server.stop();
    if (draad.joinable()) draad.join();
}

}  // namespace vz::test
