// Waiting for a condition with a deadline, for tests and their stand-ins: a slow machine
// costs time, never a wrong outcome, and a condition that never comes ends in a failure
// instead of a hang.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace vz::test {

// Checks `voorwaarde()` every few milliseconds until it holds or `grens` has passed; gives
// whether it held (it is checked once more at the deadline).
template <class F>
bool afwachten(F&& voorwaarde, std::chrono::milliseconds grens = std::chrono::seconds(20)) {
    const auto eind = std::chrono::steady_clock::now() + grens;
    for (;;) {
        if (voorwaarde()) return true;
        if (std::chrono::steady_clock::now() > eind) return static_cast<bool>(voorwaarde());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Waits until a cpp-httplib server started in another thread runs (a stop that came before
// its listen would be lost, and the join would then wait forever); throws when it does not
// run within `grens`, as its listen failed.
template <class Server>
void server_afwachten(Server& server, std::chrono::milliseconds grens = std::chrono::seconds(20)) {
    if (!afwachten([&] { return server.is_running(); }, grens))
        throw std::runtime_error("the stand-in server did not start within " + std::to_string(grens.count()) + " ms");
}

}  // namespace vz::test
