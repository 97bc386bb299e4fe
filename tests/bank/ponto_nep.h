// A stand-in for the maker's Ponto proxy on 127.0.0.1, and the environment of a Ponto test:
// the proxy, the Connect base, a free listener port, the file that receives the sign-in
// address and a credential file store of its own, so no test touches a real link.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "tools/lusdienst.h"
#include "tools/variabele.h"

#include "kern/uitkomst.h"
#include "platform/sleutelbos.h"

namespace vz::test {

inline constexpr const char* CONNECT = "https://connect.ponto.test/ponto-connect";

// A socket bound to a free port of 127.0.0.1, listening when asked; the caller closes it.
inline int poort_bezetten(bool luisteren, int* poort) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    if (luisteren) ::listen(s, 1);
    *poort = ntohs(a.sin_port);
    return s;
}

inline int vrije_poort() {
    int poort = 0;
    ::close(poort_bezetten(false, &poort));
    return poort;
}

// The proxy: each action answers through its handler; every request is recorded.
class NepPonto {
public:
    using Handler = std::function<void(const Json& verzoek, httplib::Response&)>;

    NepPonto() {
        zetten("authorize_url", [](const Json& v, httplib::Response& a) {
            a.set_content(Json{{"url", "https://login.ponto.test/oauth?state=" + v["state"].get<std::string>()}}.dump(),
                          "application/json");
        });
        zetten("token", [](const Json&, httplib::Response& a) {
            a.set_content(R"({"access_token":"A1","refresh_token":"R1"})", "application/json");
        });
        zetten("refresh", [](const Json&, httplib::Response& a) {
            a.set_content(R"({"access_token":"A2","refresh_token":"R2"})", "application/json");
        });
        zetten("get", [this](const Json& v, httplib::Response& a) { pagina_geven(v, a); });
        server_.Post("/ponto-api/", [this](const httplib::Request& v, httplib::Response& a) {
            Json j = Json::parse(v.body, nullptr, false);
            Handler h;
            {
                std::lock_guard l(m_);
                verzoeken_.push_back(j);
                auto it = handlers_.find(j.value("action", ""));
                if (it != handlers_.end()) h = it->second;
            }
            if (h) {
                h(j, a);
            } else {
                a.status = 400;
            }
        });
        poort_ = vz::test::lus_starten(server_, draad_);
    }
    ~NepPonto() {
        vz::test::lus_stoppen(server_, draad_);
    }

    std::string adres() const { return "http://127.0.0.1:" + std::to_string(poort_) + "/ponto-api/"; }
    void zetten(const std::string& actie, Handler h) {
        std::lock_guard l(m_);
        handlers_[actie] = std::move(h);
    }
    // The default "get": the page stored for the address, else 404 with Ponto's error shape.
    void pagina_geven(const Json& v, httplib::Response& a) {
        std::string url = v["url"];
        std::lock_guard l(m_);
        auto it = paginas_.find(url);
        if (it == paginas_.end()) {
            a.status = 404;
            a.set_content(R"({"errors":[{"code":"resourceNotFound","detail":"no such page"}]})", "application/json");
        } else {
            a.set_content(it->second.dump(), "application/json");
        }
    }
    // The answer of "get" for one address.
    void pagina(const std::string& url, Json antwoord) {
        std::lock_guard l(m_);
        paginas_[url] = std::move(antwoord);
    }
    std::vector<Json> verzoeken(const std::string& actie = "") {
        std::lock_guard l(m_);
        std::vector<Json> uit;
        for (const auto& v : verzoeken_) {
            if (actie.empty() || v.value("action", "") == actie) uit.push_back(v);
        }
        return uit;
    }

private:
    httplib::Server server_;
    int poort_ = 0;
    std::thread draad_;
    std::mutex m_;
    std::map<std::string, Handler> handlers_;
    std::map<std::string, Json> paginas_;
    std::vector<Json> verzoeken_;
};

// Everything a Ponto test points elsewhere, undone at its end.
// The credential store of the bank tests: the file store, in PontoOmgeving's APPDATA.
inline const Sleutelbos PONTO_BOS{SleutelbosSoort::bestand};

struct PontoOmgeving {
    std::filesystem::path map;
    NepPonto nep;
    int luisterpoort = vrije_poort();
    Omgeving appdata, api, ibanity, poort, url_naar, sleutel;

    PontoOmgeving()
        : map(maak_map()),
          appdata("APPDATA", map.string()),
          api("VELDORIX_PONTO_API", nep.adres()),
          ibanity("VELDORIX_PONTO_IBANITY", CONNECT),
          poort("VELDORIX_PONTO_POORT", std::to_string(luisterpoort)),
          url_naar("VELDORIX_PONTO_URL_NAAR", (map / "inlogadres.txt").string()),
          sleutel("VELDORIX_PONTO_SLEUTEL", "test " + map.filename().string()) {}
    ~PontoOmgeving() {
        std::error_code e;
        std::filesystem::remove_all(map, e);
    }

    // The sign-in address once the program has written it (empty after 5 s).
    std::string inlogadres() {
        std::string s;
        vz::test::afwachten([&] {
            std::ifstream in(map / "inlogadres.txt");
            s.clear();
            return in && std::getline(in, s) && !s.empty();
        });
        return s;
    }
    std::string state() {
        std::string a = inlogadres();
        auto i = a.find("state=");
        return i == std::string::npos ? std::string() : a.substr(i + 6);
    }
    // The browser's return to the listener.
    httplib::Result terug(const std::string& pad) {
        httplib::Client c("127.0.0.1", luisterpoort);
        c.set_connection_timeout(2);
        c.set_url_encode(false);  // the path goes as a browser sends it
        return c.Get(pad.c_str());
    }

private:
    static std::filesystem::path maak_map() {
        auto p = std::filesystem::temp_directory_path() /
                 ("vz_ponto_" + std::to_string(::getpid()) + "_" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(p);
        return p;
    }
};

}  // namespace vz::test
