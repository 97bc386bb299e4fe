// A stand-in WooCommerce shop on 127.0.0.1 (plain HTTP, or HTTPS with a certificate of its
// own that the tests trust as the only authority), with switches for the ways real shops
// fail, and a record of every request it got.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "kern/uitkomst.h"
#include "tools/lusdienst.h"

namespace vz::test {

// Proxy variables of the machine would send loopback requests elsewhere.
struct ZonderProxy {
    ZonderProxy() {
        for (const char* n : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(n);
    }
};

// A self-signed certificate for 127.0.0.1 that is its own authority: cert.pem and
// sleutel.pem in `map`; gives the certificate's PEM.
inline std::string testautoriteit_maken(const std::filesystem::path& map) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> sleutel(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> x(X509_new(), X509_free);
    X509_set_version(x.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), 3600);
    X509_set_pubkey(x.get(), sleutel.get());
    X509_NAME* naam = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(naam, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(x.get(), naam);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x.get(), x.get(), nullptr, nullptr, 0);
    for (auto [nid, waarde] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                               std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, waarde);
        X509_add_ext(x.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    X509_sign(x.get(), sleutel.get(), EVP_sha256());
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(bio.get(), x.get());
    char* data = nullptr;
    long n = BIO_get_mem_data(bio.get(), &data);
    std::string pem(data, static_cast<size_t>(n));
    std::ofstream(map / "cert.pem") << pem;
    FILE* f = std::fopen((map / "sleutel.pem").c_str(), "w");
    PEM_write_PrivateKey(f, sleutel.get(), nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    return pem;
}

struct NepVerzoek {
    std::string methode, target, pad, autorisatie, host, inhoud;
};

struct NepAntwoord {
    NepAntwoord(int s = 200, std::string i = "{}", std::string so = "application/json",
                std::optional<std::string> p = std::nullopt)
        : status(s), inhoud(std::move(i)), soort(std::move(so)), paginas(std::move(p)) {}
    int status;
    std::string inhoud;
    std::string soort;
    std::optional<std::string> paginas;  // X-WP-TotalPages
};

class NepWinkel {
public:
    explicit NepWinkel(bool https = false) {
        if (https) {
            map_ = std::filesystem::temp_directory_path() / ("vz-nepwinkel-" + std::to_string(::getpid()) + "-" +
                                                             std::to_string(reinterpret_cast<std::uintptr_t>(this)));
            std::filesystem::create_directories(map_);
            pem = testautoriteit_maken(map_);
            server_ = std::make_unique<httplib::SSLServer>((map_ / "cert.pem").c_str(), (map_ / "sleutel.pem").c_str());
        } else {
            server_ = std::make_unique<httplib::Server>();
        }
        routes();
        poort = lus_starten(*server_, draad_);
        adres = std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(poort);
    }
    ~NepWinkel() {
        {
            std::lock_guard l(m_);
            stoppen_ = true;
        }
        cv_.notify_all();
        lus_stoppen(*server_, draad_);
        if (!map_.empty()) std::filesystem::remove_all(map_);
    }

    int poort = 0;
    std::string adres;  // the shop address as a test stores it
    std::string pem;    // the test authority (https only)

    // ---- switches (set before the request; read under the lock)
    void kop_weg(bool aan) { zet([&] { kop_weg_ = aan; }); }
    void vast(std::optional<NepAntwoord> a) { zet([&] { vast_ = std::move(a); }); }
    void bom(bool aan) { zet([&] { bom_ = aan; }); }
    void hangen(bool aan) {
        zet([&] { hangen_ = aan; });
        cv_.notify_all();  // off: a waiting request goes on
    }
    // Only requests for page `pagina` of a list wait (0: none), as `hangen` does.
    void hangen_op_pagina(int pagina) {
        zet([&] { hang_pagina_ = pagina; });
        cv_.notify_all();
    }
    // The list at /lijst: `aantal` objects {"id": n}, 100 a page unless per_page says less;
    // every page answers X-WP-TotalPages `paginas`; page `faalt` answers 500.
    void lijst(int aantal, std::optional<std::string> paginas, int faalt = 0) {
        zet([&] {
            lijst_aantal_ = aantal;
            lijst_paginas_ = std::move(paginas);
            lijst_faalt_ = faalt;
        });
    }
    // A fixed answer for one path under /wp-json/wc/v3 (or "/wp-json" itself).
    void route(const std::string& pad, NepAntwoord a) { zet([&] { routes_[pad] = std::move(a); }); }
    // A list of JSON objects at `pad` (e.g. "/orders"), paged like the shop: per_page (10
    // unless given) and page, X-WP-TotalPages from the list's length. Page `faalt` answers 500.
    void gepagineerd(const std::string& pad, Json lijst, int faalt = 0) {
        zet([&] { paglijsten_[pad] = {std::move(lijst), faalt}; });
    }

    // Batch updates at every path ending in "/batch" (POST {"update": [...]}): each update comes
    // back as the shop stores it (its id, the fields sent, a modification time), except the
    // ids in `zonder` (left out of the answer) and those in `weigeren` (an object with an
    // "error" carrying that message). Batch request number `faalt` (1-based, counted over all
    // batch requests) answers 500.
    void batch(std::set<std::int64_t> zonder = {}, std::map<std::int64_t, std::string> weigeren = {}, int faalt = 0) {
        zet([&] {
            batch_zonder_ = std::move(zonder);
            batch_weigeren_ = std::move(weigeren);
            batch_faalt_ = faalt;
            batch_teller_ = 0;
        });
    }

    std::vector<NepVerzoek> verzoeken() const {
        std::lock_guard l(m_);
        return verzoeken_;
    }
    void vergeten() {
        std::lock_guard l(m_);
        verzoeken_.clear();
    }

private:
    template <class F>
    void zet(F&& f) {
        std::lock_guard l(m_);
        f();
    }

    void antwoorden(const NepAntwoord& a, httplib::Response& r) {
        r.status = a.status;
        if (a.paginas) r.set_header("X-WP-TotalPages", *a.paginas);
        r.set_content((bom_ ? "\xEF\xBB\xBF" : "") + a.inhoud, a.soort);
    }

    void routes() {
        server_->set_pre_routing_handler([this](const httplib::Request& q, httplib::Response&) {
            std::lock_guard l(m_);
            verzoeken_.push_back({q.method, q.target, q.path, q.get_header_value("Authorization"),
                                  q.get_header_value("Host"), q.body});
            return httplib::Server::HandlerResponse::Unhandled;
        });
        auto api = [this](const httplib::Request& q, httplib::Response& r) {
            std::unique_lock l(m_);
            // The body is read after the pre-routing handler has recorded the request.
            for (auto v = verzoeken_.rbegin(); v != verzoeken_.rend(); ++v)
                if (v->target == q.target) {
                    v->inhoud = q.body;
                    break;
                }
            auto hangt = [&] {
                return hangen_ || (hang_pagina_ > 0 && q.get_param_value("page") == std::to_string(hang_pagina_));
            };
            if (hangt()) {
                // Until the test lets go or ends (the client may give up before).
                cv_.wait_for(l, std::chrono::seconds(30), [&] { return stoppen_ || !hangt(); });
                if (stoppen_) return;
            }
            const std::string pad = q.path.substr(std::string_view("/wp-json/wc/v3").size());
            if (kop_weg_) {
                // A server that drops the header before WordPress: only query keys count.
                if (!q.has_param("consumer_key") || !q.has_param("consumer_secret")) {
                    antwoorden({401, R"({"code":"woocommerce_rest_cannot_view","message":"Consumer key is missing."})"},
                               r);
                    return;
                }
            }
            if (vast_) return antwoorden(*vast_, r);
            if (q.method == "POST" && pad.ends_with("/batch")) {
                if (++batch_teller_ == batch_faalt_) return antwoorden({500, R"({"message":"batch kapot"})"}, r);
                Json uit = Json::array();
                const Json body = Json::parse(q.body, nullptr, false);
                for (const Json& u : body.value("update", Json::array())) {
                    const std::int64_t id = u.value("id", std::int64_t{0});
                    if (batch_zonder_.count(id)) continue;
                    if (auto w = batch_weigeren_.find(id); w != batch_weigeren_.end()) {
                        uit.push_back({{"id", id}, {"error", {{"code", "fout"}, {"message", w->second}}}});
                        continue;
                    }
                    Json o = u;
                    o["date_modified"] = "2026-01-02T03:04:05";
                    if (!o.contains("regular_price")) o["regular_price"] = "1.00";
                    if (!o.contains("manage_stock")) o["manage_stock"] = false;
                    uit.push_back(std::move(o));
                }
                return antwoorden({200, Json{{"update", uit}}.dump()}, r);
            }
            if (pad == "/lus") {
                r.status = 302;
                r.set_header("Location", "/wp-json/wc/v3/lus");
                return;
            }
            if (pad == "/naar-localhost") {
                r.status = 302;
                r.set_header("Location", "http://localhost:" + std::to_string(poort) + "/wp-json/wc/v3/orders");
                return;
            }
            if (pad == "/lijst") {
                const int per = q.has_param("per_page") ? std::stoi(q.get_param_value("per_page")) : 10;
                const int pagina = q.has_param("page") ? std::stoi(q.get_param_value("page")) : 1;
                if (pagina == lijst_faalt_) return antwoorden({500, R"({"message":"kapot"})"}, r);
                Json lijst = Json::array();
                for (int i = (pagina - 1) * per; i < pagina * per && i < lijst_aantal_; ++i) lijst.push_back({{"id", i + 1}});
                return antwoorden({200, lijst.dump(), "application/json", lijst_paginas_}, r);
            }
            if (auto p = paglijsten_.find(pad); p != paglijsten_.end()) {
                const int per = q.has_param("per_page") ? std::stoi(q.get_param_value("per_page")) : 10;
                const int pagina = q.has_param("page") ? std::stoi(q.get_param_value("page")) : 1;
                if (pagina == p->second.second) return antwoorden({500, R"({"message":"kapot"})"}, r);
                const Json& alle = p->second.first;
                const int n = static_cast<int>(alle.size());
                Json deel = Json::array();
                for (int i = (pagina - 1) * per; i >= 0 && i < pagina * per && i < n; ++i) deel.push_back(alle[i]);
                return antwoorden({200, deel.dump(), "application/json", std::to_string(std::max(1, (n + per - 1) / per))}, r);
            }
            if (auto a = routes_.find(pad); a != routes_.end()) return antwoorden(a->second, r);
            antwoorden({200, R"({"ok":true})"}, r);
        };
        server_->Get(R"(/wp-json/wc/v3/.*)", api);
        server_->Post(R"(/wp-json/wc/v3/.*)", api);
        server_->Get("/wp-json", [this](const httplib::Request&, httplib::Response& r) {
            std::lock_guard l(m_);
            if (auto a = routes_.find("/wp-json"); a != routes_.end()) return antwoorden(a->second, r);
            antwoorden({200, R"({"name":"Testwinkel"})"}, r);
        });
    }

    std::unique_ptr<httplib::Server> server_;
    std::thread draad_;
    std::filesystem::path map_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool stoppen_ = false;
    std::vector<NepVerzoek> verzoeken_;
    bool kop_weg_ = false, bom_ = false, hangen_ = false;
    int hang_pagina_ = 0;
    std::optional<NepAntwoord> vast_;
    int lijst_aantal_ = 0, lijst_faalt_ = 0;
    std::optional<std::string> lijst_paginas_;
    std::map<std::string, NepAntwoord> routes_;
    std::map<std::string, std::pair<Json, int>> paglijsten_;
    std::set<std::int64_t> batch_zonder_;
    std::map<std::int64_t, std::string> batch_weigeren_;
    int batch_faalt_ = 0, batch_teller_ = 0;
};

}  // namespace vz::test
