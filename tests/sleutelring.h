// A private D-Bus session with gnome-keyring-daemon, for tests of the credential store's
// Secret Service side. starten() is false when the programs are not installed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/sleutelbos.h"

namespace vz {

namespace fs = std::filesystem;

// A bus daemon of our own in `map`, without service activation: otherwise a call that comes
// before a test's service has claimed its name would start the system's own. Stopped again
// by the id we started.
class PriveBus {
public:
    PriveBus() = default;
    PriveBus(const PriveBus&) = delete;
    PriveBus& operator=(const PriveBus&) = delete;
    // False when dbus-daemon is not installed or does not start.
    bool starten(const fs::path& map) {
        if (::access("/usr/bin/dbus-daemon", X_OK) != 0) return false;
        const auto conf = map / "bus.conf";
        std::ofstream(conf) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig><type>session</type><listen>unix:tmpdir=" +
                                   map.string() +
                                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                   "<allow own=\"*\"/></policy></busconfig>\n";
        const std::string opdracht =
            "dbus-daemon --config-file=" + conf.string() + " --fork --print-address=1 --print-pid=1";
        FILE* p = ::popen(opdracht.c_str(), "r");
        if (!p) return false;
        char adres[512] = {}, pid[64] = {};
        bool ok = std::fgets(adres, sizeof adres, p) && std::fgets(pid, sizeof pid, p);
        ::pclose(p);
        if (!ok) return false;
        adres_ = adres;
        while (!adres_.empty() && (adres_.back() == '\n' || adres_.back() == '\r')) adres_.pop_back();
        pid_ = std::atoi(pid);
        return pid_ > 0;
    }
    const std::string& adres() const { return adres_; }
    ~PriveBus() {
        if (pid_ > 0) ::kill(pid_, SIGTERM);
    }

private:
    std::string adres_;
    pid_t pid_ = -1;
};

// A private session bus with gnome-keyring-daemon, stopped again by the ids we started.
class PriveSleutelring {
public:
    bool starten() {
        if (::access("/usr/bin/dbus-daemon", X_OK) != 0 || ::access("/usr/bin/gnome-keyring-daemon", X_OK) != 0)
            return false;
        map_ = fs::temp_directory_path() / ("vz_sleutelring_" + std::to_string(::getpid()));
        fs::remove_all(map_);
        fs::create_directories(map_);
        if (!bus_.starten(map_)) return false;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.adres().c_str(), 1);

        int invoer[2];
        if (::pipe(invoer) != 0) return false;
        ring_pid_ = ::fork();
        if (ring_pid_ == 0) {
            ::dup2(invoer[0], 0);
            ::close(invoer[0]);
            ::close(invoer[1]);
            int nul = ::open("/dev/null", O_WRONLY);
            ::dup2(nul, 1);
            ::dup2(nul, 2);
            ::setenv("HOME", map_.c_str(), 1);
            ::setenv("XDG_DATA_HOME", (map_ / "data").c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", map_.c_str(), 1);
            ::execl("/usr/bin/gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--unlock",
                    "--components=secrets", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(invoer[0]);
        (void)!::write(invoer[1], "proef", 5);
        ::close(invoer[1]);
        return ring_pid_ > 0;
    }
    ~PriveSleutelring() {
        if (ring_pid_ > 0) {
            ::kill(ring_pid_, SIGTERM);
            ::waitpid(ring_pid_, nullptr, 0);
        }
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        std::error_code ec;
        fs::remove_all(map_, ec);
    }

private:
    fs::path map_;
    PriveBus bus_;
    pid_t ring_pid_ = -1;
};

// With the Secret Service as `bos`: waits until the daemon has claimed its name on the bus
// and made its login collection from the password it was given.
inline bool sleutelring_klaar(const Sleutelbos& bos) {
    bool klaar = false;
    for (int i = 0; i < 200 && !klaar; ++i) {
        klaar = static_cast<bool>(sleutelbos_bewaren(bos, "VELDORIX ZEV proef", "x"));
        if (!klaar) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return klaar && sleutelbos_wissen(bos, "VELDORIX ZEV proef");
}

// The file store holding its answer back, as a keyring that waits to be unlocked does: its
// sleutelbos.json (somewhere under `map`) becomes a named pipe, so that a read of the store
// waits in open() until the test lets it go. `wordt_gelezen()` is true once a reader waits
// there (a writer can then open the pipe without waiting); `loslaten()` hands it the file's
// bytes and puts the file back as it was.
class OpgehoudenBestandsbos {
public:
    explicit OpgehoudenBestandsbos(const fs::path& map) {
        for (const auto& e : fs::recursive_directory_iterator(map))
            if (e.path().filename() == "sleutelbos.json") pad_ = e.path();
        if (pad_.empty()) return;
        std::ifstream in(pad_, std::ios::binary);
        inhoud_.assign(std::istreambuf_iterator<char>(in), {});
        in.close();
        fs::remove(pad_);
        klaar_ = ::mkfifo(pad_.c_str(), 0600) == 0;
    }
    OpgehoudenBestandsbos(const OpgehoudenBestandsbos&) = delete;
    OpgehoudenBestandsbos& operator=(const OpgehoudenBestandsbos&) = delete;
    ~OpgehoudenBestandsbos() { loslaten(); }
    bool klaar() const { return klaar_; }
    bool wordt_gelezen() {
        if (fd_ < 0) fd_ = ::open(pad_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return fd_ >= 0;
    }
    void loslaten() {
        if (!klaar_) return;
        klaar_ = false;
        // The file back first under another name: a reader that comes after this one finds it.
        const fs::path tijdelijk = pad_.string() + ".terug";
        std::ofstream(tijdelijk, std::ios::binary) << inhoud_;
        fs::permissions(tijdelijk, fs::perms::owner_read | fs::perms::owner_write);
        if (fd_ >= 0) {
            ::fcntl(fd_, F_SETFL, 0);
            for (std::size_t gedaan = 0; gedaan < inhoud_.size();) {
                const ssize_t n = ::write(fd_, inhoud_.data() + gedaan, inhoud_.size() - gedaan);
                if (n <= 0) break;
                gedaan += static_cast<std::size_t>(n);
            }
            ::close(fd_);
            fd_ = -1;
        }
        fs::rename(tijdelijk, pad_);
    }

private:
    fs::path pad_;
    std::string inhoud_;
    bool klaar_ = false;
    int fd_ = -1;
};

}  // namespace vz
