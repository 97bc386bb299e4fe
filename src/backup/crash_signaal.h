// Fatal signals on Linux: what stands in for the unhandled-exception filter.
//
// Nothing that builds a report (locks, allocation, local time, JSON) is safe inside a
// signal handler: a fault inside malloc would freeze the program. So the work is split:
//
//   at install   backtrace() is called once (it loads the unwinder then, not in the
//                handler), the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT
//                go in on an alternate stack, the previous actions are kept, and
//                "pending-<pid>.raw" is opened in the crash folder (O_APPEND|O_CLOEXEC;
//                opened again when the folder moves). Every thread gets an alternate
//                stack of its own as it starts.
//   the handler  only formats into a buffer on its stack and calls write(2): one record
//                of text lines (signal, code, instruction address, load base of the
//                executable, the fault address, time, mode, database, language, thread
//                name, the frames; no frames for a stack overflow), ending in "einde".
//                Then it puts the previous action back and raises the signal again, so
//                the process still dies by it.
//   next start   ruwe_map_zetten turns the records that dead processes left into reports
//                through the ordinary report building and removes their files.
//
// A record line is "<key> <value>"; a frame line is "frame 0x<address>" with an optional
// name after it (our handler, the kernel's return trampoline).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kern/uitkomst.h"

namespace vz {

// The circumstances of a fault met in an earlier run: its time, and the database, mode and
// language texts of that run (no log lines: the ring belonged to the dead process).
struct Omstandigheden {
    std::int64_t tijd = 0;
    std::string database, modus;
    std::uint8_t taal = 0;
};
std::optional<Json> rapport_opbouwen_met(std::string_view soort, std::string_view bericht, std::string_view plek,
                                         std::string_view stack, const Omstandigheden* o);

// Per thread: set while the thread is reporting (and for good once a terminate is being
// reported); a fault on such a thread is passed on unreported.
bool& crash_draad_bezig();

void signalen_installeren();
// Turns the records left in the folder into reports and opens this process's own file
// there (none: closes it).
void ruwe_map_zetten(const std::optional<std::filesystem::path>& map);
void ruwe_omstandigheden_zetten(const std::string& modus, const std::string& database);
// Gives the calling thread an alternate signal stack (once per thread).
void draad_altstack_geven();

// The report of one record; tests feed it records they wrote.
void ruwe_records_omzetten(std::string_view inhoud);

}  // namespace vz
