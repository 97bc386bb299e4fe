// The mailbox request ids the main computer has accepted, kept across restarts.
//
// A sealed request that a host in between captured can be handed in again. Within the
// clock window its time still passes, so only the id tells a replay. The ids live in memory
// for the checks and in a side file of the data folder, so that a restart between the two
// deliveries does not forget them:
//
//   "aangenomen-verzoeken.jsonl"   one line per accepted id: [unix seconds, "id"]
//
// A new id is appended and synced before `aannemen` answers true, that is before the
// request runs: a crash after that leaves the id on disk, never a request that ran without
// it. The file is made at the first id. At load every line that does not read (a torn last line after a crash) is skipped and
// the file is rewritten through the atomic writer with only the ids still within the window;
// it is rewritten the same way whenever it has grown to twice its live lines.
//
// Threads: one lock inside; every call may come from any request thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace vz {

class AangenomenVerzoeken {
public:
    using Tijd = std::chrono::steady_clock::time_point;

    // Reads what the file holds of the last `bewaren` (by its unix times against `unix_nu`),
    // with monotonic times that many seconds before `nu`.
    AangenomenVerzoeken(std::filesystem::path pad, std::chrono::seconds bewaren, Tijd nu, std::int64_t unix_nu);
    ~AangenomenVerzoeken();
    AangenomenVerzoeken(const AangenomenVerzoeken&) = delete;
    AangenomenVerzoeken& operator=(const AangenomenVerzoeken&) = delete;

    // Records `id` as accepted at `nu`: false when it was accepted within `bewaren` before
    // (a replay; its time is renewed). Ids older than that are forgotten on the way. A new id
    // is on disk when true is answered; when the disk refuses, it is still kept in memory
    // (the request runs: reads still work on a full disk) and the failure is logged.
    bool aannemen(const std::string& id, std::chrono::seconds bewaren, Tijd nu, std::int64_t unix_nu);

    const std::filesystem::path& pad() const { return pad_; }

private:
    struct Aanname {
        Tijd tijd;
        std::int64_t unix = 0;
    };

    // The live ids written afresh; the append descriptor reopened. Under the lock.
    void herschrijven();

    std::filesystem::path pad_;
    std::mutex slot_;
    std::map<std::string, Aanname> ids_;
    int fd_ = -1;
    std::size_t regels_ = 0;  // lines in the file now
};

}  // namespace vz
