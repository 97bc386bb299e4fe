// Running the real program through the screen-test tool from a test: one way for every test
// folder. The program gets a folder of its own (APPDATA, LOCALAPPDATA, HOME and TMPDIR inside
// it), runs headless, and never sees this process's XDG_RUNTIME_DIR or VELDORIX_DB unless the
// test names them. The test target defines VZ_SCHERMTEST as the tool's path.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace vz::toets {

struct Schermrun {
    int code = -1;     // the tool's exit code, -1 when it did not exit normally
    std::string uit;   // its standard output: one line of JSON per step
    std::string fout;  // its standard error
};

inline std::string bestand_lezen(const std::filesystem::path& p) {
    std::ostringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
}

// The start of a step that sets what the next start shows (its language, its tab): the start
// shows its own first tab and keeps it as the one the window was left on, so a value set before
// that would be written over.
inline constexpr const char* NA_DE_START = "await wachtOp(() => window.vzKlaar, 30000); ";

// Runs the tool with `args` (a script, or the tool's own options) inside `map`. `extra` holds
// "NAME=value" entries that win over everything; names in `weg` are left out of the environment.
inline Schermrun schermtest_draaien(const std::filesystem::path& map, const std::vector<std::string>& args,
                                    const std::vector<std::string>& extra = {},
                                    const std::vector<std::string_view>& weg = {}) {
    std::vector<std::string> omgeving = extra;
    for (std::string e : {"APPDATA=" + (map / "roaming").string(), "LOCALAPPDATA=" + (map / "local").string(),
                          "HOME=" + map.string(), "TMPDIR=" + map.string(), std::string("VELDORIX_VENSTER=verborgen")}) {
        std::string_view naam = std::string_view(e).substr(0, e.find('='));
        bool gezet = std::any_of(omgeving.begin(), omgeving.end(),
                                 [&](const std::string& o) { return std::string_view(o).substr(0, o.find('=')) == naam; });
        if (!gezet) omgeving.push_back(e);
    }
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        std::string_view naam = v.substr(0, v.find('='));
        bool eigen = naam == "XDG_RUNTIME_DIR" || naam == "VELDORIX_DB" ||
                     std::find(weg.begin(), weg.end(), naam) != weg.end();
        for (const auto& o : omgeving) eigen = eigen || std::string_view(o).substr(0, o.find('=')) == naam;
        if (!eigen) omgeving.emplace_back(v);
    }
    std::vector<char*> envp;
    for (auto& e : omgeving) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_tekst{VZ_SCHERMTEST};
    argv_tekst.insert(argv_tekst.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_tekst) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::filesystem::path uit = map / ".schermtest-uit", fout = map / ".schermtest-fout";
    posix_spawn_file_actions_t acties;
    posix_spawn_file_actions_init(&acties);
    posix_spawn_file_actions_addopen(&acties, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acties, 1, uit.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&acties, 2, fout.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Schermrun r;
    int fout_spawn = posix_spawn(&pid, VZ_SCHERMTEST, &acties, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acties);
    if (fout_spawn != 0) {
        r.fout = "posix_spawn: " + std::to_string(fout_spawn);
        return r;
    }
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.uit = bestand_lezen(uit);
    r.fout = bestand_lezen(fout);
    return r;
}

}  // namespace vz::toets
