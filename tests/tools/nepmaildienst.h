// The maker's mail service on 127.0.0.1: keeps every mail it is sent (action "send_mail";
// the version check and the installation notice share the address and are not kept) and
// answers as `antwoord` decides (200 with an empty body when it is not set). With
// `omgeving_zetten` VELDORIX_API points at it until the object goes.
#pragma once

#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "lusdienst.h"

namespace vz::test {

class NepMaildienst {
public:
    std::function<void(const nlohmann::json& verzoek, httplib::Response&)> antwoord;

    NepMaildienst() {
        server_.set_payload_max_length(64u << 20);
        server_.Post("/veldorix-api/index.php", [this](const httplib::Request& v, httplib::Response& a) {
            auto j = nlohmann::json::parse(v.body, nullptr, false);
            if (!j.is_object() || j.value("action", "") != "send_mail") return;
            {
                std::lock_guard l(m_);
                mails_.push_back(j);
            }
            if (antwoord) antwoord(j, a);
        });
        poort_ = lus_starten(server_, draad_);
    }
    ~NepMaildienst() {
        lus_stoppen(server_, draad_);
        if (gezet_) {
            if (oud_) ::setenv("VELDORIX_API", oud_->c_str(), 1);
            else ::unsetenv("VELDORIX_API");
        }
    }
    std::string adres() const { return "http://127.0.0.1:" + std::to_string(poort_) + "/veldorix-api/index.php"; }
    void omgeving_zetten() {
        if (const char* o = std::getenv("VELDORIX_API")) oud_ = o;
        gezet_ = true;
        ::setenv("VELDORIX_API", adres().c_str(), 1);
    }
    std::vector<nlohmann::json> mails() {
        std::lock_guard l(m_);
        return mails_;
    }
    nlohmann::json laatste() {
        auto m = mails();
        return m.empty() ? nlohmann::json() : m.back();
    }

private:
    httplib::Server server_;
    std::thread draad_;
    int poort_ = 0;
    std::mutex m_;
    std::vector<nlohmann::json> mails_;
    std::optional<std::string> oud_;
    bool gezet_ = false;
};

inline void antwoorden(httplib::Response& a, int status, std::string body, const char* soort = "application/json") {
    a.status = status;
    a.set_content(std::move(body), soort);
}

}  // namespace vz::test
