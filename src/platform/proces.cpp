/*
 * Both ways of starting a child share one spawn helper, which fixes its standard input and output
 * and its signal state and closes the descriptors above stderr. One caller hands the waiting to a
 * detached thread; the other reads a pipe to its end and then waits itself. The PATH lookup stands
 * apart and starts nothing.
 */
#include "platform/proces.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace vz {

namespace {

Uitkomst<pid_t> spawnen(const std::vector<std::string>& argv, int uitvoer_fd) {
    if (argv.empty()) return fout("geen programma");
    std::vector<char*> a;
    // These pointers borrow the strings of `argv`, which must stay unchanged until the spawn call
    // returns.
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (uitvoer_fd >= 0)
        posix_spawn_file_actions_adddup2(&fa, uitvoer_fd, 1);
    else
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    // File actions run in the order added: the pipe is already on descriptor 1 when its original
    // number closes here. Descriptor 2 stays, so the child shares our stderr.
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    posix_spawnattr_t at;
    posix_spawnattr_init(&at);
    // A blocked mask and ignored signals survive exec; without this reset the child could start
    // deaf to SIGTERM.
    sigset_t leeg, standaard;
    sigemptyset(&leeg);
    sigemptyset(&standaard);
    sigaddset(&standaard, SIGPIPE);
    sigaddset(&standaard, SIGTERM);
    sigaddset(&standaard, SIGINT);
    posix_spawnattr_setsigmask(&at, &leeg);
    posix_spawnattr_setsigdefault(&at, &standaard);
    posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int r = ::posix_spawnp(&pid, a[0], &fa, &at, a.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&at);
    if (r != 0) return fout(std::strerror(r) + std::string(" (os error ") + std::to_string(r) + ")");
    return pid;
}

}  // namespace

Uitkomst<void> programma_starten(const std::vector<std::string>& argv) {
    auto pid = spawnen(argv, -1);
    if (!pid) return fout(pid.error());
    // An exited child stays a zombie until someone waits for it.
    std::thread([p = *pid] {
        int st;
        while (::waitpid(p, &st, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return gelukt();
}

Uitkomst<ProgrammaUitkomst> programma_uitvoeren(const std::vector<std::string>& argv) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return fout(std::strerror(errno));
    // Our copy of the write end must close before the read loop, or end of file would never come.
    auto pid = spawnen(argv, p[1]);
    ::close(p[1]);
    if (!pid) {
        ::close(p[0]);
        return fout(pid.error());
    }
    ProgrammaUitkomst u;
    char buf[4096];
    // Reading comes before waiting: a child that fills the pipe blocks until someone empties it.
    for (;;) {
        ssize_t n = ::read(p[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        u.uitvoer.append(buf, static_cast<size_t>(n));
    }
    ::close(p[0]);
    int st = 0;
    while (::waitpid(*pid, &st, 0) < 0 && errno == EINTR) {
    }
    u.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return u;
}

bool programma_bestaat(const std::string& naam) {
    const char* pad = std::getenv("PATH");
    std::string rest = pad ? pad : "/usr/bin:/bin";
    size_t begin = 0;
    // With `<=` a trailing empty entry counts too: for "/bin:" `begin` becomes 5, equal to the
    // size, and the current directory is tried.
    while (begin <= rest.size()) {
        size_t eind = rest.find(':', begin);
        if (eind == std::string::npos) eind = rest.size();
        std::string map = rest.substr(begin, eind - begin);
        if (map.empty()) map = ".";
        if (::access((map + "/" + naam).c_str(), X_OK) == 0) return true;
        begin = eind + 1;
    }
    return false;
}

}  // namespace vz
