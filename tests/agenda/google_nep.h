// Stand-ins on 127.0.0.1 for the maker's service and Google (sign-in page, Calendar API and
// revocation), and the environment of a Google-link test: the addresses, the file that
// receives the sign-in address, a profile and a credential file store of its own. The test
// plays the browser.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/sha.h>

#include "agenda/google.h"
#include "kern/base64.h"
#include "platform/lusaanmelding.h"
#include "platform/sleutelbos.h"
#include "tools/afwachten.h"
#include "tools/lusdienst.h"
#include "tools/variabele.h"

namespace vz::test {

// One request that reached the stand-in.
struct GoogleVerzoek {
    std::string methode, target, inhoud, autorisatie;
};

class NepGoogle {
public:
    using Dienst = std::function<void(const Json& verzoek, httplib::Response&)>;
    using Api = std::function<void(const httplib::Request&, httplib::Response&)>;

    NepGoogle() {
        dienst("google_client", [](const Json&, httplib::Response& a) {
            a.set_content(R"({"client_id":"cid 1.apps"})", "application/json");
        });
        // The exchange checks the verifier against the challenge the sign-in page got, as
        // Google does: base64url(SHA-256(code_verifier)).
        dienst("google_token", [this](const Json& v, httplib::Response& a) {
            std::string verifier = v.value("code_verifier", "");
            unsigned char d[SHA256_DIGEST_LENGTH];
            ::SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), d);
            std::string uitdaging = base64url_coderen(std::string_view(reinterpret_cast<char*>(d), sizeof d));
            if (uitdaging != gezien("code_challenge")) {
                a.status = 400;
                a.set_content(R"({"errors":[{"code":"invalidGrant","detail":"PKCE"}]})", "application/json");
                return;
            }
            a.set_content(R"({"access_token":"A1","refresh_token":"R1","expires_in":3600})", "application/json");
        });
        dienst("google_refresh", [](const Json&, httplib::Response& a) {
            a.set_content(R"({"access_token":"A2","expires_in":3600})", "application/json");
        });
        api([](const httplib::Request& v, httplib::Response& a) {
            if (v.path == "/calendar/v3/users/me/calendarList") {
                a.set_content(R"({"items":[{"id":"werk@x","summary":"Werk","selected":true},
                                           {"id":"zoo@x","summary":"zoo","primary":true,"backgroundColor":"#9fe1e7"}]})",
                              "application/json");
            } else {
                a.set_content(R"({"items":[]})", "application/json");
            }
        });
        server_.Post("/veldorix-api/index.php", [this](const httplib::Request& v, httplib::Response& a) {
            Json j = Json::parse(v.body, nullptr, false);
            Dienst h;
            {
                std::lock_guard l(m_);
                verzoeken_.push_back({v.method, v.target, v.body, v.get_header_value("Content-Type")});
                auto it = diensten_.find(j.is_object() ? j.value("action", "") : "");
                if (it != diensten_.end()) h = it->second;
            }
            if (h) {
                h(j, a);
            } else {
                a.status = 400;
            }
        });
        server_.Get("/calendar/v3/.*", [this](const httplib::Request& v, httplib::Response& a) {
            Api h;
            {
                std::lock_guard l(m_);
                verzoeken_.push_back({v.method, v.target, v.body, v.get_header_value("Authorization")});
                h = api_;
            }
            h(v, a);
        });
        server_.Post("/revoke", [this](const httplib::Request& v, httplib::Response& a) {
            std::lock_guard l(m_);
            verzoeken_.push_back({v.method, v.target, v.body, v.get_header_value("Content-Type")});
            a.status = 200;
        });
        poort_ = lus_starten(server_, draad_);
    }
    ~NepGoogle() { lus_stoppen(server_, draad_); }
    NepGoogle(const NepGoogle&) = delete;
    NepGoogle& operator=(const NepGoogle&) = delete;

    std::string adres() const { return "http://127.0.0.1:" + std::to_string(poort_); }
    void dienst(const std::string& actie, Dienst h) {
        std::lock_guard l(m_);
        diensten_[actie] = std::move(h);
    }
    void api(Api h) {
        std::lock_guard l(m_);
        api_ = std::move(h);
    }
    // A query value of the sign-in address as the browser got it (set by the test).
    void aanmeldadres_zetten(std::string adres) {
        std::lock_guard l(m_);
        aanmeldadres_ = std::move(adres);
    }
    std::string gezien(const std::string& sleutel) {
        std::lock_guard l(m_);
        auto q = query_lezen(aanmeldadres_);
        auto it = q.find(sleutel);
        return it == q.end() ? std::string() : it->second;
    }
    // The requests whose target begins with `begin` (the maker's service: "/veldorix-api").
    std::vector<GoogleVerzoek> verzoeken(const std::string& begin = "") {
        std::lock_guard l(m_);
        std::vector<GoogleVerzoek> uit;
        for (const auto& v : verzoeken_)
            if (v.target.starts_with(begin)) uit.push_back(v);
        return uit;
    }
    // The bodies of the maker's-service requests of one action.
    std::vector<Json> dienstverzoeken(const std::string& actie) {
        std::vector<Json> uit;
        for (const auto& v : verzoeken("/veldorix-api")) {
            Json j = Json::parse(v.inhoud, nullptr, false);
            if (j.is_object() && j.value("action", "") == actie) uit.push_back(j);
        }
        return uit;
    }
    std::size_t api_verzoeken() { return verzoeken("/calendar/v3").size(); }
    void vergeten() {
        std::lock_guard l(m_);
        verzoeken_.clear();
    }

private:
    httplib::Server server_;
    std::thread draad_;
    int poort_ = 0;
    std::mutex m_;
    std::map<std::string, Dienst> diensten_;
    Api api_;
    std::string aanmeldadres_;
    std::vector<GoogleVerzoek> verzoeken_;
};

// The credential store of the Google tests: the file store, in GoogleOmgeving's APPDATA.
inline const Sleutelbos GOOGLE_BOS{SleutelbosSoort::bestand};

// Everything a Google test points elsewhere, undone at its end; the link's state starts empty.
struct GoogleOmgeving {
    std::filesystem::path map;
    NepGoogle nep;
    Omgeving appdata, xdg, api, auth, calendar, url_naar, profiel;

    GoogleOmgeving()
        : map(maak_map()),
          appdata("APPDATA", map.string()),
          xdg("XDG_CONFIG_HOME", map.string()),
          api("VELDORIX_API", nep.adres() + "/veldorix-api/index.php"),
          auth("VELDORIX_GOOGLE_AUTH", nep.adres() + "/o/oauth2/v2/auth"),
          calendar("VELDORIX_GOOGLE_API", nep.adres() + "/calendar/v3"),
          url_naar("VELDORIX_GOOGLE_URL_NAAR", (map / "aanmeldadres.txt").string()),
          profiel("VELDORIX_PROFIEL", "test") {
        std::lock_guard l(google_staat_mutex());
        google_staat() = GoogleStaat{};
    }
    ~GoogleOmgeving() {
        std::error_code e;
        std::filesystem::remove_all(map, e);
    }

    // The sign-in address once the program has written it (empty after the deadline); the
    // stand-in learns it as Google's sign-in page would.
    std::string aanmeldadres() {
        std::string s;
        afwachten([&] {
            std::ifstream in(map / "aanmeldadres.txt");
            s.clear();
            return in && std::getline(in, s) && !s.empty();
        });
        nep.aanmeldadres_zetten(s);
        return s;
    }
    // The browser's return to the redirect address of the sign-in address.
    httplib::Result terug(const std::string& query) {
        std::string terugadres = query_lezen(aanmeldadres_cache())["redirect_uri"];
        httplib::Client c(terugadres);
        c.set_connection_timeout(2);
        c.set_url_encode(false);  // the target goes as a browser sends it
        return c.Get(("/" + query).c_str());
    }
    void koppeling_bewaren(const std::string& geheim) {
        ASSERT_TRUE(sleutelbos_bewaren(GOOGLE_BOS, google_sleutel_naam(), geheim));
    }
    Json opgeslagen() {
        auto g = sleutelbos_lezen(GOOGLE_BOS, google_sleutel_naam());
        if (!g || !*g) return nullptr;
        return Json(**g);
    }

private:
    std::string aanmeldadres_cache() {
        std::ifstream in(map / "aanmeldadres.txt");
        std::string s;
        std::getline(in, s);
        return s;
    }
    static std::filesystem::path maak_map() {
        auto p = std::filesystem::temp_directory_path() /
                 ("vz_google_" + std::to_string(::getpid()) + "_" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(p);
        return p;
    }
};

}  // namespace vz::test
