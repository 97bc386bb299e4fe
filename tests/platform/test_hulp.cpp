/*
 * Gives a test a folder tree of its own with the environment pointing into it, and runs programs
 * to collect what they print. The environment belongs to the whole process, so the object must
 * exist before anything derives a path from these variables, and two alive at once would overwrite
 * each other's settings.
 */
#include "test_hulp.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <stdexcept>

#include "platform/tijdelijk.h"

namespace fs = std::filesystem;

namespace vz::test {

TijdelijkeOmgeving::TijdelijkeOmgeving() {
    const char* t = std::getenv("TMPDIR");
    // An unset TMPDIR is kept as nullopt, apart from an empty one, so the destructor can unset it
    // again.
    oud_tmpdir = t ? std::optional<std::string>(t) : std::nullopt;
    std::string sjabloon = (fs::path(t && fs::is_directory(t) ? t : "/tmp") / "vz-platform-XXXXXX").string();
    if (!::mkdtemp(sjabloon.data())) throw std::runtime_error("mkdtemp");
    map = sjabloon;
    fs::create_directories(map / "run");
    fs::permissions(map / "run", fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (map / "run").c_str(), 1);
    ::setenv("APPDATA", (map / "appdata").c_str(), 1);
    ::setenv("LOCALAPPDATA", (map / "localappdata").c_str(), 1);
}

TijdelijkeOmgeving::~TijdelijkeOmgeving() {
    if (oud_tmpdir)
        ::setenv("TMPDIR", oud_tmpdir->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    std::error_code ec;
    fs::remove_all(map, ec);
}

fs::path TijdelijkeOmgeving::productmap() const { return *tijdelijke_productmap(); }

std::string uitvoer_van(const std::vector<std::string>& argv) {
    int p[2];
    if (::pipe(p) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(p[1], 1);
        ::close(p[0]);
        ::close(p[1]);
        std::vector<char*> a;
        for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        ::execvp(a[0], a.data());
        ::_exit(127);
    }
    ::close(p[1]);
    // Reading to end of file comes before waitpid: a child that prints more than the pipe holds
    // blocks until someone reads, so waiting first could hang both.
    std::string uit;
    std::array<char, 4096> buf;
    ssize_t n;
    while ((n = ::read(p[0], buf.data(), buf.size())) > 0) uit.append(buf.data(), static_cast<size_t>(n));
    ::close(p[0]);
    int st;
    ::waitpid(pid, &st, 0);
    return uit;
}

}  // namespace vz::test
