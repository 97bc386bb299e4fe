// A stand-in for the maker's report service on 127.0.0.1: it parses each upload as
// cpp-httplib does, records it, and answers what the test asks (by default 201). While it
// lives, VELDORIX_API points at it.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <httplib.h>

#include "tools/lusdienst.h"

namespace vz::test {

struct Ontvangen {
    std::string soort;        // the Content-Type header
    std::string accept;       // the Accept header
    std::size_t lengte = 0;   // the Content-Length header
    std::string inhoud;       // the body of a JSON request
    bool heeft_veld = false;  // a form field "bugreport"
    std::string veld, bestandsnaam, veldsoort;
};

class Meldpunt {
public:
    using Antwoord = std::pair<int, std::string>;  // status, JSON body (empty: none)

    Meldpunt() {
        server_.Post("/veldorix-api/index.php", [this](const httplib::Request& v, httplib::Response& a) {
            Ontvangen o;
            o.soort = v.get_header_value("Content-Type");
            o.accept = v.get_header_value("Accept");
            o.lengte = v.has_header("Content-Length") ? std::stoul(v.get_header_value("Content-Length")) : 0;
            o.inhoud = v.body;
            if (v.has_file("bugreport")) {
                auto f = v.get_file_value("bugreport");
                o.heeft_veld = true;
                o.veld = f.content;
                o.bestandsnaam = f.filename;
                o.veldsoort = f.content_type;
            }
            Antwoord antw;
            {
                std::lock_guard l(m_);
                ontvangen_.push_back(o);
                antw = antwoord_ ? antwoord_(o) : Antwoord{201, ""};
            }
            a.status = antw.first;
            if (!antw.second.empty()) a.set_content(antw.second, "application/json");
        });
        poort_ = vz::test::lus_starten(server_, draad_);
        ::setenv("VELDORIX_API", adres().c_str(), 1);
    }
    ~Meldpunt() {
        vz::test::lus_stoppen(server_, draad_);
        ::unsetenv("VELDORIX_API");
    }
    Meldpunt(const Meldpunt&) = delete;
    Meldpunt& operator=(const Meldpunt&) = delete;

    std::string adres() const { return "http://127.0.0.1:" + std::to_string(poort_) + "/veldorix-api/index.php"; }
    void antwoorden(int status, std::string inhoud = "") {
        antwoorden([=](const Ontvangen&) { return Antwoord{status, inhoud}; });
    }
    void antwoorden(std::function<Antwoord(const Ontvangen&)> f) {
        std::lock_guard l(m_);
        antwoord_ = std::move(f);
    }
    std::vector<Ontvangen> ontvangen() const {
        std::lock_guard l(m_);
        return ontvangen_;
    }

private:
    httplib::Server server_;
    std::thread draad_;
    int poort_ = -1;
    mutable std::mutex m_;
    std::function<Antwoord(const Ontvangen&)> antwoord_;
    std::vector<Ontvangen> ontvangen_;
};

}  // namespace vz::test
