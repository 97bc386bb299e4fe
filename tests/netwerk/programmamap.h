// Running the real program more than once in one folder, as the network's end-to-end tests do:
// the environment without the computer's keyring, and whether an earlier run still holds the folder.
#pragma once

#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"
#include "overname/nieuw.h"
#include "platform/slotbestand.h"

namespace vz::toets {

// No program of a test may reach a keyring of the computer the tests run on: each keeps its
// secrets in the file store of its own folder.
inline const std::vector<std::string_view> ZONDER_SLEUTELRING = {"DBUS_SESSION_BUS_ADDRESS"};

// Makes `map` a folder in which the program starts as a main computer: a new database
// (answered as its path, for VELDORIX_DB) and the link file that says "hoofd".
inline Uitkomst<std::filesystem::path> hoofdcomputer_inrichten(const std::filesystem::path& map) {
    const std::filesystem::path db = map / "veldorix.sqlite";
    if (auto nieuw = vz::database_nieuw_maken(db.string()); !nieuw) return fout(nieuw.error());
    const std::filesystem::path gegevens = map / "roaming" / "nl.veldorix.zev";
    std::filesystem::create_directories(gegevens);
    std::ofstream(gegevens / "verbinding.json") << "{\n  \"modus\": \"hoofd\",\n  \"hoofd\": null\n}\n";
    return db;
}

// Whether nothing of an earlier run holds the folder any more: the program's instance lock
// is free and no browser still runs on its profile. The screen-test tool stops a program that
// restarted itself once its new run has started, and waits for it to close its browser; one it
// had to kill at its deadline leaves that browser behind until it notices its pipe has closed,
// and a browser started on that profile meanwhile refuses to run ("Failed to create a
// ProcessSingleton"). A lock whose browser has ended (killed, so it could not remove it) is no
// hold: a new browser takes it over.
inline bool map_vrij(const std::filesystem::path& map) {
    if (!vz::ofd_slot_nemen((map / "roaming" / "nl.veldorix.zev" / "instantie.slot").string())) return false;
    std::error_code ec;
    const std::filesystem::path doel =
        std::filesystem::read_symlink(map / "local" / "nl.veldorix.zev" / "EBWebView" / "SingletonLock", ec);
    if (ec) return true;  // no lock: no browser
    const std::string t = doel.string();  // "<host>-<pid>"
    const auto streep = t.rfind('-');
    if (streep == std::string::npos) return true;
    const pid_t pid = static_cast<pid_t>(std::stol(t.substr(streep + 1)));
    return pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH);
}

}  // namespace vz::toets
