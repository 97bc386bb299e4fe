// The program's visible window under an X server of the test's own, closed from outside as a
// window manager closes it: a display per test (`EigenXvfb`), a connection held for the test
// (`XVast`), and the window found by its class and title.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "gereedschap.h"

namespace vz::test::venster {

// A display of its own for one test. Every test program runs in a network namespace of its
// own, where an X server cannot see the servers of the others (their abstract sockets), so
// Xvfb's own search for a free number would give each the same one, and they would take
// each other's socket file and keymap file. The number is therefore claimed with a lock
// file shared by all test programs, held while the server runs; a server that ends on the
// way is replaced by one on the next number, within a deadline. The server never resets:
// by default it resets whenever its last client leaves, and a client that connects during
// that reset (the program's browser, while the test looks with xwininfo) is dropped.
class EigenXvfb {
public:
    // `maat`: the screen's width, height and depth, as Xvfb takes them.
    explicit EigenXvfb(std::string maat = "1600x1000x24") : maat_(std::move(maat)) {
        auto eind = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int n = 90; scherm_.empty() && n < 400 && std::chrono::steady_clock::now() < eind; ++n) {
            std::string slotpad = "/tmp/vz-schermtest-x" + std::to_string(n) + ".lock";
            slot_ = ::open(slotpad.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (slot_ < 0) continue;
            if (::flock(slot_, LOCK_EX | LOCK_NB) == 0 && starten(n, eind) && neemt_verbinding(n, eind)) {
                scherm_ = ":" + std::to_string(n);
            } else {
                stoppen();
                ::close(slot_);
                slot_ = -1;
            }
        }
    }
    ~EigenXvfb() {
        stoppen();
        if (slot_ >= 0) ::close(slot_);
    }
    const std::string& scherm() const { return scherm_; }

private:
    // True once the server says it listens (it writes its number); false when it ends or
    // stays silent.
    bool starten(int n, std::chrono::steady_clock::time_point eind) {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            int nul = ::open("/dev/null", O_WRONLY);
            ::dup2(nul, 1);
            ::dup2(nul, 2);
            int fd = ::dup(p[1]);  // without close-on-exec
            ::execlp("Xvfb", "Xvfb", (":" + std::to_string(n)).c_str(), "-displayfd", std::to_string(fd).c_str(),
                     "-screen", "0", maat_.c_str(), "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(p[1]);
        std::string nummer;
        for (char c;;) {
            auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(eind - std::chrono::steady_clock::now());
            pollfd pf{p[0], POLLIN, 0};
            if (rest.count() <= 0 || ::poll(&pf, 1, static_cast<int>(rest.count())) <= 0) break;
            if (::read(p[0], &c, 1) != 1 || c == '\n') break;
            nummer += c;
        }
        ::close(p[0]);
        return nummer == std::to_string(n);
    }
    // Its socket file is its own once a client gets through it and the server still runs.
    bool neemt_verbinding(int n, std::chrono::steady_clock::time_point eind) {
        const std::string pad = "/tmp/.X11-unix/X" + std::to_string(n);
        auto verbindt = [&] {
            int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (s < 0) return false;
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::snprintf(a.sun_path, sizeof a.sun_path, "%s", pad.c_str());
            const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(s);
            return ok;
        };
        bool geland = false, geeindigd = false;
        auto geeindigd_zien = [&] { return geeindigd = geeindigd || ::waitpid(pid_, nullptr, WNOHANG) == pid_; };
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(eind - std::chrono::steady_clock::now());
        // Ended servers need no more waiting.
        vz::test::afwachten([&] { return geeindigd_zien() || (geland = verbindt()); },
                            std::max(rest, std::chrono::milliseconds(0)));
        if (geland && !geeindigd_zien()) return true;
        if (geeindigd) pid_ = -1;
        return false;
    }
    void stoppen() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (!vz::test::afwachten([&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, std::chrono::seconds(10))) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    std::string maat_;
    pid_t pid_ = -1;
    int slot_ = -1;
    std::string scherm_;
};

// The window closed and the program then ended by itself, without error: the screen-test
// tool reports that one way (its exit 3), whichever of the page, its session or the browser
// went first.
inline bool vanzelf_gesloten(int code, const std::string& fout) {
    return code == 3 && fout.find("het programma sloot af (code 0)") != std::string::npos;
}

}  // namespace vz::test::venster

#ifdef VZ_MET_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vz::test::venster {

// The browser makes and drops windows of its own while the tree is walked: a window gone
// between the listing and the question about it is no fault of the test, where Xlib's own
// handler would end the whole test program. The question then simply finds nothing.
inline int x_fout_negeren(Display*, XErrorEvent*) { return 0; }

inline Display* x_openen(const std::string& scherm) {
    XSetErrorHandler(x_fout_negeren);
    return XOpenDisplay(scherm.c_str());
}

// The top-level window of the class "VELDORIX ZEV" whose title is `titel`, or 0.
inline Window venster_zoeken(Display* d, const std::string& titel) {
    std::function<Window(Window)> zoek = [&](Window w) -> Window {
        XClassHint klasse{};
        bool raak = false;
        if (XGetClassHint(d, w, &klasse)) {
            // The title's bytes as they are (the browser writes it as UTF8_STRING).
            XTextProperty naam{};
            raak = klasse.res_class && std::string(klasse.res_class) == "VELDORIX ZEV" && XGetWMName(d, w, &naam) &&
                   naam.value && titel == std::string(reinterpret_cast<const char*>(naam.value), naam.nitems);
            if (naam.value) XFree(naam.value);
            if (klasse.res_name) XFree(klasse.res_name);
            if (klasse.res_class) XFree(klasse.res_class);
        }
        if (raak) return w;
        Window wortel, ouder, *kinderen = nullptr;
        unsigned n = 0;
        Window gevonden = 0;
        if (XQueryTree(d, w, &wortel, &ouder, &kinderen, &n)) {
            for (unsigned i = 0; i < n && !gevonden; ++i) gevonden = zoek(kinderen[i]);
            if (kinderen) XFree(kinderen);
        }
        return gevonden;
    };
    return zoek(DefaultRootWindow(d));
}

// Does `doe` to the window of that title on `scherm`; true when it was found.
inline bool met_venster(const std::string& scherm, const std::string& titel, const std::function<void(Display*, Window)>& doe) {
    Display* d = x_openen(scherm);
    if (!d) return false;
    Window w = venster_zoeken(d, titel);
    if (w) {
        doe(d, w);
        XFlush(d);
    }
    XCloseDisplay(d);
    return w != 0;
}

// Waits for `voorwaarde` at the pace of a person, not of a loop: every X connection costs
// the server one of its few client slots, and a connection every few milliseconds would
// keep the browser itself from getting one.
inline bool venster_afwachten(const std::function<bool()>& voorwaarde, std::chrono::seconds grens) {
    return vz::test::afwachten([&] {
        if (voorwaarde()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return false;
    }, grens);
}

// A connection held for a whole test: an X server resets itself when its last client goes,
// and a browser that starts during that reset finds no display. Tests that start the
// program more than once on one display hold one.
struct XVast {
    // Waits out a reset that is under way (the server's own probe of the display was its
    // first client).
    explicit XVast(const std::string& scherm) {
        vz::test::afwachten([&] {
            d = x_openen(scherm);
            if (!d) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return d != nullptr;
        }, std::chrono::seconds(30));
    }
    ~XVast() {
        if (d) XCloseDisplay(d);
    }
    XVast(const XVast&) = delete;
    XVast& operator=(const XVast&) = delete;
    Display* d = nullptr;
};

// Closes the program's window as the window manager does for its close button: the
// WM_DELETE_WINDOW message of the window's protocols.
inline bool sluiten_als_vensterbeheer(const std::string& scherm, const std::string& titel) {
    return met_venster(scherm, titel, [](Display* d, Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
    });
}

}  // namespace vz::test::venster
#endif
