// Stand-ins on this computer for every outside service of the program, so that no test
// run reaches the maker's or anyone else's address.
//
// `Nepdiensten` is a small HTTP server on 127.0.0.1 (a port of its own). It answers the
// maker's service (the new-version check answers the program's own version, so no notice
// appears; any other action answers {"ok": true}) and refuses everything else with 503,
// and it records every request it gets. `omgeving_zetten` points each service variable
// that is not set yet at it (a variable the test set stays as it is), and points the
// proxy variables at it too, so an address built into the program without a variable of
// its own (the general help page) fails on this computer instead of going out.
#pragma once

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "lusdienst.h"
#include <nlohmann/json.hpp>

#include "vz/versie.h"

namespace vz::test {

// Every VELDORIX_* variable that names an outside service's address.
inline constexpr const char* DIENST_VARIABELEN[] = {
    "VELDORIX_API",        "VELDORIX_RELAY",      "VELDORIX_MOLLIE_API", "VELDORIX_PONTO_API",
    "VELDORIX_PONTO_IBANITY", "VELDORIX_PEPPOL_URL", "VELDORIX_GOOGLE_API", "VELDORIX_GOOGLE_AUTH",
    "VELDORIX_PDOK",       "VELDORIX_VIES",       "VELDORIX_HULP_BASIS",
};

struct NepVerzoek {
    std::string methode, pad, inhoud;
};

class Nepdiensten {
public:
    Nepdiensten() {
        server_.Post("/veldorix-api/index.php", [this](const httplib::Request& v, httplib::Response& a) {
            bewaren(v);
            auto j = nlohmann::json::parse(v.body, nullptr, false);
            if (j.is_object() && j.value("action", "") == "nieuwste_versie") {
                std::lock_guard l(m_);
                a.set_content(nlohmann::json{{"nieuwste_versie", nieuwste_}, {"website_versie", nieuwste_}}.dump(),
                              "application/json");
            } else {
                a.set_content(R"({"ok":true})", "application/json");
            }
        });
        auto weigeren = [this](const httplib::Request& v, httplib::Response& a) {
            bewaren(v);
            a.status = 503;
        };
        server_.set_error_handler([](const httplib::Request&, httplib::Response& a) {
            if (a.status == 404) a.status = 503;
        });
        server_.Get(".*", weigeren);
        server_.Post(".*", weigeren);
        server_.Put(".*", weigeren);
        server_.Delete(".*", weigeren);
        poort_ = vz::test::lus_starten(server_, draad_);
    }
    ~Nepdiensten() {
        vz::test::lus_stoppen(server_, draad_);
    }
    Nepdiensten(const Nepdiensten&) = delete;
    Nepdiensten& operator=(const Nepdiensten&) = delete;

    int poort() const { return poort_; }
    // The version the new-version check answers (default: the program's own, no notice).
    void nieuwste_zetten(std::string versie) {
        std::lock_guard l(m_);
        nieuwste_ = std::move(versie);
    }
    std::string adres() const { return "http://127.0.0.1:" + std::to_string(poort_); }

    // Sets every service variable that is not set yet (in this process, so children inherit).
    void omgeving_zetten() const {
        for (const char* v : DIENST_VARIABELEN) {
            std::string naar = std::string(v) == "VELDORIX_API" ? adres() + "/veldorix-api/index.php"
                                                                 : adres() + "/" + v + "/";
            ::setenv(v, naar.c_str(), 0);
        }
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::setenv(v, adres().c_str(), 0);
        ::setenv("no_proxy", "127.0.0.1,localhost,::1", 0);
        ::setenv("NO_PROXY", "127.0.0.1,localhost,::1", 0);
    }

    std::vector<NepVerzoek> verzoeken() const {
        std::lock_guard l(m_);
        return verzoeken_;
    }

private:
    void bewaren(const httplib::Request& v) {
        std::lock_guard l(m_);
        verzoeken_.push_back({v.method, v.path, v.body});
    }

    httplib::Server server_;
    std::thread draad_;
    int poort_ = -1;
    mutable std::mutex m_;
    std::vector<NepVerzoek> verzoeken_;
    std::string nieuwste_ = std::string(PROGRAMMA_VERSIE).substr(1);
};

}  // namespace vz::test
