// The bulk-mail SMTP stand-in (tests/bulkmail/smtp_bulk.py, aiosmtpd) on a loopback address
// and a port that is free there (so that tests of several build trees never meet on one), in
// a child process with a folder of its own: per-address replies to DATA, one address held
// after DATA until the release file exists, one JSON line per event.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "smtp_hulp.h"

namespace vz::test {

class BulkSmtp {
public:
    BulkSmtp(const std::string& ip, const nlohmann::json& antwoorden, const std::string& houd = "") {
        const int poort = poort_ = vrije_poort(ip);
        map_ = std::filesystem::temp_directory_path() /
               ("vz-bulksmtp-" + std::to_string(::getpid()) + "-" + std::to_string(poort));
        std::filesystem::remove_all(map_);
        std::filesystem::create_directories(map_);
        std::vector<std::string> argv = {"/usr/bin/python3", std::string(VZ_BRON) + "/tests/bulkmail/smtp_bulk.py",
                                          "--host", ip, "--port", std::to_string(poort), "--log", (map_ / "log").string(),
                                          "--antwoorden", antwoorden.dump(), "--houd", houd, "--los", los().string()};
        std::tie(pid_, klaar_) = stand_in_starten(std::move(argv));
    }
    ~BulkSmtp() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(map_, ec);
    }
    bool klaar() const { return klaar_; }
    int poort() const { return poort_; }
    std::filesystem::path los() const { return map_ / "los"; }
    // Every event, one JSON value each.
    std::vector<nlohmann::json> log() const {
        std::vector<nlohmann::json> uit;
        std::ifstream in(map_ / "log");
        for (std::string r; std::getline(in, r);) uit.push_back(nlohmann::json::parse(r, nullptr, false));
        return uit;
    }
    // How often each address had an event of that kind ("data" or "geleverd").
    std::map<std::string, int> tel(const std::string& soort) const {
        std::map<std::string, int> uit;
        for (const auto& j : log())
            if (j.is_object() && j.contains(soort)) ++uit[j[soort].get<std::string>()];
        return uit;
    }

private:
    // A port of `ip` that nothing uses now: the system's choice for a socket bound to port 0.
    static int vrije_poort(const std::string& ip) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
        socklen_t n = sizeof a;
        int poort = 0;
        if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            poort = ntohs(a.sin_port);
        if (s >= 0) ::close(s);
        return poort;
    }

    int poort_ = 0;
    std::filesystem::path map_;
    pid_t pid_ = -1;
    bool klaar_ = false;
};

}  // namespace vz::test
