/*
 * Keeps the latest log lines in a deque behind one mutex. A writer cuts its text first, then
 * stamps and appends it under the lock; readers work on a copy.
 */
#include "kern/logring.h"

#include <fmt/format.h>
#include <sys/time.h>

#include <ctime>
#include <deque>
#include <mutex>

namespace vz {

namespace {

constexpr std::size_t kMaxRegels = 40;
constexpr std::size_t kMaxBytes = 200;

std::mutex ring_mutex;
// Built on first use, so a caller that logs during static initialisation finds it ready.
std::deque<std::string>& ring() {
    static std::deque<std::string> r;
    return r;
}

std::string tijdstempel() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm t{};
    time_t sec = tv.tv_sec;
    localtime_r(&sec, &t);
    return fmt::format("{:02}:{:02}:{:02}.{:03}", t.tm_hour, t.tm_min, t.tm_sec, tv.tv_usec / 1000);
}

// The text cut to at most 200 bytes on a character boundary, with "…" when cut.
std::string afgekapt(std::string_view tekst) {
    if (tekst.size() <= kMaxBytes) return std::string(tekst);
    // If byte 200 is the second byte of a two-byte character, n steps back to 199 and the whole
    // character is dropped. The ellipsis comes on top of the limit.
    std::size_t n = kMaxBytes;
    // Byte n is the first byte left out; step back while it continues a character.
    while (n > 0 && (static_cast<unsigned char>(tekst[n]) & 0xC0) == 0x80) --n;
    std::string uit(tekst.substr(0, n));
    uit += "…";
    return uit;
}

}  // namespace

void logregel_schrijven(std::string_view tekst) {
    std::string regel = afgekapt(tekst);
    std::lock_guard slot(ring_mutex);
    auto& r = ring();
    if (r.size() >= kMaxRegels) r.pop_front();
    // Stamped under the lock, so lines stand in the order in which their times were taken.
    std::string lijn = tijdstempel();
    lijn += ' ';
    lijn += regel;
    r.push_back(std::move(lijn));
}

std::vector<std::string> logregels() {
    std::lock_guard slot(ring_mutex);
    return {ring().begin(), ring().end()};
}

std::string logregels_rapportdeel() {
    // logregels takes the mutex itself; holding it here as well would lock a non-recursive mutex
    // twice.
    auto regels = logregels();
    if (regels.empty()) return {};
    std::string uit = "\nlast log lines:\n";
    for (std::size_t i = 0; i < regels.size(); ++i) {
        if (i) uit += '\n';
        uit += regels[i];
    }
    return uit;
}

void logring_legen() {
    std::lock_guard slot(ring_mutex);
    ring().clear();
}

}  // namespace vz
