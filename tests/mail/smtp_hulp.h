// The aiosmtpd stand-in of the mail tests: a real SMTP server on a loopback address in a
// child process, with test certificates for the encrypted modes; every event it saw is one
// JSON line.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gereedschap.h"
#include "mail_hulp.h"

namespace vz::test {

// ---------------------------------------------------------------- test certificates

struct Certificaten {
    MailMap map;
    std::string ca, server_pem, server_key, fout_pem, fout_key;
};

// A CA, a server certificate for the loopback addresses and one for another name, made once
// per test program with the openssl command.
inline const Certificaten* certificaten() {
    static Certificaten* c = [] {
        auto* c = new Certificaten;
        const std::string m = c->map.pad.string();
        std::string san = "subjectAltName=DNS:localhost";
        for (int i = 2; i < 40; ++i) san += ",IP:127.0.0." + std::to_string(i);
        bestand_schrijven(c->map.pad / "goed.ext", san + "\nextendedKeyUsage=serverAuth\n");
        bestand_schrijven(c->map.pad / "fout.ext", "subjectAltName=DNS:anders.example\nextendedKeyUsage=serverAuth\n");
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes ";
        const std::string script =
            "set -e; cd '" + m + "'; "
            "openssl req -x509" + ec + "-keyout ca.key -out ca.pem -days 2 -subj '/CN=VZ Test CA' 2>/dev/null; "
            "for n in goed fout; do "
            "openssl req" + ec + "-keyout $n.key -out $n.csr -subj /CN=$n 2>/dev/null; "
            "openssl x509 -req -in $n.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile $n.ext "
            "-out $n.pem 2>/dev/null; done";
        int status = 0;
        draaien({"/bin/sh", "-c", script}, "", status);
        if (status != 0) return static_cast<Certificaten*>(nullptr);
        c->ca = bestand_lezen(c->map.pad / "ca.pem");
        c->server_pem = (c->map.pad / "goed.pem").string();
        c->server_key = (c->map.pad / "goed.key").string();
        c->fout_pem = (c->map.pad / "fout.pem").string();
        c->fout_key = (c->map.pad / "fout.key").string();
        return c;
    }();
    return c;
}

// ---------------------------------------------------------------- aiosmtpd

// Starts a stand-in program (`argv`, the program's path first) with its standard output on a
// pipe and waits for its line "klaar", at most 15 s between two reads. Gives the child's pid
// (-1 when none started) and whether it said it was ready.
inline std::pair<pid_t, bool> stand_in_starten(std::vector<std::string> argv) {
    int uit[2];
    if (::pipe(uit) != 0) return {-1, false};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(uit[1], 1);
        ::close(uit[0]);
        std::vector<char*> a;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        ::execv(a[0], a.data());
        ::_exit(127);
    }
    ::close(uit[1]);
    std::string gelezen;
    pollfd p{uit[0], POLLIN, 0};
    while (pid > 0 && gelezen.find("klaar\n") == std::string::npos && ::poll(&p, 1, 15000) > 0) {
        char buf[256];
        const ssize_t n = ::read(uit[0], buf, sizeof buf);
        if (n <= 0) break;
        gelezen.append(buf, static_cast<std::size_t>(n));
    }
    ::close(uit[0]);
    return {pid, gelezen.find("klaar\n") != std::string::npos};
}

struct PythonOpties {
    std::string modus = "plain";
    bool fout_certificaat = false;
    std::string gebruiker = {};
    std::string wachtwoord = {};
    bool alleen_login = false;
    std::string weiger = {};
};

class PythonServer {
public:
    PythonServer(const std::string& ip, int poort, const PythonOpties& o) {
        log_ = map_.pad / "log.jsonl";
        std::vector<std::string> argv = {"/usr/bin/python3", std::string(VZ_BRON) + "/tests/mail/smtp_server.py",
                                          "--host", ip, "--port", std::to_string(poort), "--mode", o.modus,
                                          "--log", log_.string()};
        if (o.modus != "plain") {
            const auto* c = certificaten();
            argv.insert(argv.end(), {"--cert", o.fout_certificaat ? c->fout_pem : c->server_pem, "--key",
                                     o.fout_certificaat ? c->fout_key : c->server_key});
        }
        if (!o.gebruiker.empty()) argv.insert(argv.end(), {"--user", o.gebruiker, "--password", o.wachtwoord});
        if (o.alleen_login) argv.push_back("--login-only");
        if (!o.weiger.empty()) argv.insert(argv.end(), {"--weiger", o.weiger});
        std::tie(pid_, klaar_) = stand_in_starten(std::move(argv));
    }
    ~PythonServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool klaar() const { return klaar_; }
    std::vector<nlohmann::json> gebeurtenissen() const {
        std::vector<nlohmann::json> uit;
        std::istringstream in(bestand_lezen(log_));
        for (std::string r; std::getline(in, r);) uit.push_back(nlohmann::json::parse(r));
        return uit;
    }
    // The first event that holds `sleutel`, or null.
    nlohmann::json eerste(const std::string& sleutel) const {
        for (const auto& g : gebeurtenissen())
            if (g.contains(sleutel)) return g;
        return nullptr;
    }

private:
    MailMap map_;
    std::filesystem::path log_;
    pid_t pid_ = -1;
    bool klaar_ = false;
};

inline bool aiosmtpd_aanwezig() { return python_module_aanwezig("aiosmtpd"); }

}  // namespace vz::test
