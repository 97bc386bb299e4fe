#include "netwerk/netwerklog.h"

#include <chrono>
#include <cstdio>

#include <fmt/format.h>

#include "platform/omgeving.h"

namespace vz {

std::string netwerk_logregel(std::int64_t ms_sinds_1970, std::string_view regel) {
    const std::int64_t rest = ((ms_sinds_1970 % 100000) + 100000) % 100000;
    return fmt::format("{:2}.{:03} {}", rest / 1000, rest % 1000, regel);
}

void netwerk_log(std::string_view regel) {
    if (!logboek_schakelaar()) return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    std::string r = netwerk_logregel(ms, regel);
    r += '\n';
    std::fwrite(r.data(), 1, r.size(), stderr);
}

}  // namespace vz
