// vz-schermtest SCRIPT
//
// Starts the program headless (VELDORIX_VENSTER=verborgen; the data folders come from the
// usual variables APPDATA, LOCALAPPDATA, TMPDIR, HOME), waits for its page, runs SCRIPT in
// the page as the body of an async function (for example `return await api('db_info', {})`
// or `return document.title`), prints the value as JSON on standard output and stops the
// program. Exit 0 when the script gave a value; 1 with the error text on standard error
// when it threw or the program did not answer.
//
// The script travels over a socket pair whose one end the program inherits (its number in
// VELDORIX_SCHERMTEST_FD), never over a port. VELDORIX_PROGRAMMA overrides the program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace {

void stoppen(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        int st;
        if (::waitpid(pid, &st, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    int st;
    ::waitpid(pid, &st, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "gebruik: %s SCRIPT\n", argv[0]);
        return 2;
    }
    const char* programma = std::getenv("VELDORIX_PROGRAMMA");
    if (!programma || !*programma) programma = VZ_PROGRAMMA;
    int paar[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paar) != 0) {
        std::perror("socketpair");
        return 1;
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::dup(paar[1]);  // without close-on-exec
        ::setenv("VELDORIX_SCHERMTEST_FD", std::to_string(fd).c_str(), 1);
        ::setenv("VELDORIX_VENSTER", "verborgen", 1);
        ::execl(programma, programma, static_cast<char*>(nullptr));
        std::perror(programma);
        ::_exit(127);
    }
    ::close(paar[1]);
    std::string script = argv[1];
    const char* p = script.c_str();
    size_t over = script.size();
    while (over > 0) {
        ssize_t n = ::write(paar[0], p, over);
        if (n <= 0) break;
        p += n;
        over -= static_cast<size_t>(n);
    }
    ::shutdown(paar[0], SHUT_WR);

    std::string antwoord;
    auto einde = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (;;) {
        auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(einde - std::chrono::steady_clock::now());
        if (rest.count() <= 0) break;
        pollfd pf{paar[0], POLLIN, 0};
        if (::poll(&pf, 1, static_cast<int>(rest.count())) <= 0) break;
        char buf[4096];
        ssize_t n = ::read(paar[0], buf, sizeof buf);
        if (n <= 0) break;
        antwoord.append(buf, static_cast<size_t>(n));
    }
    ::close(paar[0]);
    stoppen(pid);

    auto j = nlohmann::json::parse(antwoord, nullptr, false);
    if (!j.is_object()) {
        std::fprintf(stderr, "het programma gaf geen antwoord\n");
        return 1;
    }
    if (j.contains("fout")) {
        std::fprintf(stderr, "%s\n", j["fout"].get<std::string>().c_str());
        return 1;
    }
    std::printf("%s\n", j["waarde"].dump().c_str());
    return 0;
}
