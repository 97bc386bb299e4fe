/*
 * Gives the mail tests a temporary folder that disappears with its object, whole-file reading and
 * writing, and a way to run an outside program. A test writes its input into the folder, runs a
 * program on it and reads back the output or the files it left.
 */
#include "mail_hulp.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vz::test {

// mkdtemp replaces the six X's inside the string itself, so the path is taken from it afterwards.
MailMap::MailMap() {
    std::string sjabloon = (std::filesystem::temp_directory_path() / "vz_mail_XXXXXX").string();
    if (!::mkdtemp(sjabloon.data())) throw std::runtime_error("mkdtemp");
    pad = sjabloon;
}

// The error_code form keeps a failed removal from throwing out of the destructor.
MailMap::~MailMap() {
    std::error_code ec;
    std::filesystem::remove_all(pad, ec);
}

// Returns once the program's output has ended and it has exited. execv does not search PATH, so
// argv[0] must be a path. Status is 127 when the program cannot be started and -1 when a signal
// ended it.
std::string draaien(const std::vector<std::string>& argv, const std::string& invoer, int& status) {
    // Holds for the whole test process: a program that stops reading early now makes write fail
    // instead of killing the tests.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], uit[2];
    // Close-on-exec keeps the child from holding in[1], which would hide the end of its own input.
    // The dup2 copies do not inherit the flag.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(uit, O_CLOEXEC)) throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(uit[1], 1);
        std::vector<char*> a;
        for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        ::execv(a[0], a.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(uit[1]);
    // Write and read in turns so a large input never blocks against a full output pipe.
    std::size_t geschreven = 0;
    std::string resultaat;
    bool schrijven = true;
    if (invoer.empty()) {
        ::close(in[1]);
        schrijven = false;
    }
    while (true) {
        // poll skips an entry with a negative descriptor, so after the input is written only the
        // output is awaited.
        pollfd p[2] = {{uit[0], POLLIN, 0}, {schrijven ? in[1] : -1, POLLOUT, 0}};
        ::poll(p, 2, -1);
        if (schrijven && (p[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(in[1], invoer.data() + geschreven, invoer.size() - geschreven);
            if (n > 0) geschreven += static_cast<std::size_t>(n);
            if (n <= 0 || geschreven == invoer.size()) {
                ::close(in[1]);
                schrijven = false;
            }
        }
        if (p[0].revents & (POLLIN | POLLHUP)) {
            char buf[65536];
            const ssize_t n = ::read(uit[0], buf, sizeof buf);
            if (n <= 0) break;
            resultaat.append(buf, static_cast<std::size_t>(n));
        }
    }
    if (schrijven) ::close(in[1]);
    ::close(uit[0]);
    int w = 0;
    ::waitpid(pid, &w, 0);
    status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    return resultaat;
}

void bestand_schrijven(const std::filesystem::path& p, const std::string& inhoud) {
    std::ofstream(p, std::ios::binary) << inhoud;
}

std::string bestand_lezen(const std::filesystem::path& p) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vz::test
