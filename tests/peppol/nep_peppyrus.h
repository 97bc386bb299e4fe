// A stand-in for the Peppol access point's REST API on 127.0.0.1, and the frame the access-
// point tests share: the credential store in a private folder, VELDORIX_PEPPOL_URL pointing
// at the stand-in.
#pragma once

#include <httplib.h>

#include "tools/lusdienst.h"
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kern/uitkomst.h"
#include "opdrachtframe.h"
#include "peppol/peppol_opdracht.h"
#include "platform/sleutelbos.h"

namespace vz::test {

inline const std::string PEPPOLSLEUTEL = "pk_0123456789abcdefghijklmnop";  // 29 bytes

// One message waiting in the stand-in's inbox.
struct NepBericht {
    std::string id, afzender;
    Json created;
    std::string inhoud;  // fileContent
    bool bevestigd = false;
};

// Answers "/v1/organization/info", "/v1/peppol/bestMatch" and "/v1/peppol/lookup" for the keys
// it knows ("X-Api-Key"; 401 without one, 403 for another), the inbox of each key (the list
// of at most 100 unconfirmed messages, one message, the confirmation), the sending (POST
// "/v1/message", whose bodies it keeps) with the state and report of sent messages, and
// whatever a test forces.
struct NepPeppyrus {
    httplib::Server server;
    int poort = 0;
    std::thread draad;

    std::mutex m;
    std::map<std::string, Json> organisaties;  // key -> organisation info
    std::map<std::string, std::string> deelnemers;  // "vatNumber|countryCode" -> participantId
    std::vector<std::string> bekend;  // participant ids the lookup knows
    std::vector<std::string> verzoeken;  // the targets asked, path and query as sent
    std::vector<std::string> accepts;
    int geforceerd = 0;  // a status every request answers with
    std::string geforceerd_inhoud;
    std::string geforceerd_locatie;
    std::map<std::string, std::vector<NepBericht>> inbox;  // key -> messages, oldest first
    std::set<std::string> download_404;     // message ids whose download answers 404
    std::set<std::string> bevestiging_faalt;  // message ids whose confirmation answers 500
    // Sending: every POST body kept; the answer a test forces (status and body), else a
    // success {id "m<n>", folder "OUTBOX", direction, confirmed}.
    std::vector<Json> ontvangen;
    int post_status = 0;
    std::optional<std::string> post_inhoud;
    // Sent messages: id -> the answer of "/message/{id}", and of "/message/{id}/report"
    // (no report: 404).
    std::map<std::string, Json> verzonden;
    std::map<std::string, Json> rapporten;
    std::atomic<bool> hangen{false};
    std::atomic<int> hangend{0};  // requests waiting now

    std::string basis() const { return "http://127.0.0.1:" + std::to_string(poort) + "/v1"; }

    std::vector<std::string> gevraagd() {
        std::lock_guard l(m);
        return verzoeken;
    }
    void vergeten() {
        std::lock_guard l(m);
        verzoeken.clear();
    }

    bool voorafgaand(const httplib::Request& q, httplib::Response& a) {
        {
            std::lock_guard l(m);
            verzoeken.push_back(q.target);
            accepts.push_back(q.get_header_value("Accept"));
        }
        ++hangend;
        vz::test::afwachten([this] { return !hangen; }, std::chrono::seconds(60));  // a hung peer, a minute at most
        --hangend;
        std::lock_guard l(m);
        if (geforceerd) {
            a.status = geforceerd;
            if (!geforceerd_locatie.empty()) a.set_header("Location", geforceerd_locatie);
            a.set_content(geforceerd_inhoud, geforceerd_inhoud.starts_with("{") ? "application/json" : "text/html");
            return false;
        }
        const std::string sleutel = q.get_header_value("X-Api-Key");
        if (!organisaties.contains(sleutel)) {
            a.status = sleutel.empty() ? 401 : 403;
            a.set_content(R"({"message":"Forbidden"})", "application/json");
            return false;
        }
        return true;
    }

    NepPeppyrus() {
        server.Get("/v1/organization/info", [this](const httplib::Request& q, httplib::Response& a) {
            if (!voorafgaand(q, a)) return;
            std::lock_guard l(m);
            a.set_content(organisaties[q.get_header_value("X-Api-Key")].dump(), "application/json");
        });
        server.Get("/v1/peppol/bestMatch", [this](const httplib::Request& q, httplib::Response& a) {
            if (!voorafgaand(q, a)) return;
            std::lock_guard l(m);
            auto w = deelnemers.find(q.get_param_value("vatNumber") + "|" + q.get_param_value("countryCode"));
            if (w == deelnemers.end()) {
                a.status = 404;
                return;
            }
            // "-" stands for an answer without the field.
            Json j = {{"name", "Klant BV"}};
            if (w->second != "-") j["participantId"] = w->second;
            a.set_content(j.dump(), "application/json");
        });
        server.Get("/v1/peppol/lookup", [this](const httplib::Request& q, httplib::Response& a) {
            if (!voorafgaand(q, a)) return;
            std::lock_guard l(m);
            const std::string id = q.get_param_value("participantId");
            if (std::find(bekend.begin(), bekend.end(), id) == bekend.end()) {
                a.status = 404;
                return;
            }
            a.set_content(Json{{"participantId", id}, {"services", Json::array()}}.dump(), "application/json");
        });
        server.Get("/v1/message/list", [this](const httplib::Request& q, httplib::Response& a) {
            if (!voorafgaand(q, a)) return;
            std::lock_guard l(m);
            Json items = Json::array();
            for (const auto& b : inbox[q.get_header_value("X-Api-Key")]) {
                if (b.bevestigd) continue;
                if (items.size() == 100) break;
                items.push_back({{"id", b.id}, {"sender", b.afzender}, {"created", b.created}});
            }
            a.set_content(Json{{"items", items}}.dump(), "application/json");
        });
        server.Post("/v1/message", [this](const httplib::Request& q, httplib::Response& a) {
            if (!voorafgaand(q, a)) return;
            std::lock_guard l(m);
            ontvangen.push_back(Json::parse(q.body, nullptr, false));
            if (post_status) a.status = post_status;
            if (post_inhoud) {
                a.set_content(*post_inhoud, "application/json");
                return;
            }
            const std::string id = "m" + std::to_string(ontvangen.size());
            verzonden[id] = {{"id", id}, {"folder", "OUTBOX"}};
            a.set_content(Json{{"id", id}, {"folder", "OUTBOX"}, {"direction", "OUTGOING"}, {"confirmed", false}}.dump(),
                          "application/json");
        });
        server.Get(R"(/v1/message/([^/]+)/report)", [this](const httplib::Request& q, httplib::Response& a) {
            if (!voorafgaand(q, a)) return;
            std::lock_guard l(m);
            auto w = rapporten.find(q.matches[1]);
            if (w == rapporten.end()) {
                a.status = 404;
                return;
            }
            a.set_content(w->second.dump(), "application/json");
        });
        server.Get(R"(/v1/message/([^/]+))", [this](const httplib::Request& q, httplib::Response& a) {
            if (!voorafgaand(q, a)) return;
            std::lock_guard l(m);
            const std::string id = q.matches[1];
            if (auto w = verzonden.find(id); w != verzonden.end()) {
                a.set_content(w->second.dump(), "application/json");
                return;
            }
            for (const auto& b : inbox[q.get_header_value("X-Api-Key")])
                if (b.id == id && !download_404.contains(id)) {
                    a.set_content(Json{{"id", id}, {"fileContent", b.inhoud}}.dump(), "application/json");
                    return;
                }
            a.status = 404;
        });
        server.Patch(R"(/v1/message/([^/]+)/confirm)", [this](const httplib::Request& q, httplib::Response& a) {
            if (!voorafgaand(q, a)) return;
            std::lock_guard l(m);
            const std::string id = q.matches[1];
            if (bevestiging_faalt.contains(id)) {
                a.status = 500;
                return;
            }
            for (auto& b : inbox[q.get_header_value("X-Api-Key")])
                if (b.id == id) b.bevestigd = true;
            a.set_content("{}", "application/json");
        });
        poort = vz::test::lus_starten(server, draad);
    }
    ~NepPeppyrus() {
        hangen = false;
        vz::test::lus_stoppen(server, draad);
    }
};

// A port on 127.0.0.1 where nobody listens.
inline int dichte_poort() {
    httplib::Server s;
    int p = s.bind_to_any_port("127.0.0.1");
    s.stop();
    return p;
}

// The credential store in a private folder (the file back end unless a test chooses), the
// stand-in's address in VELDORIX_PEPPOL_URL, no proxy.
struct PeppolOmgeving {
    std::filesystem::path map;
    std::optional<std::string> oud_appdata;
    Sleutelbos bos{SleutelbosSoort::bestand};  // the file store in `map`
    explicit PeppolOmgeving(const std::string& adres) {
        map = std::filesystem::temp_directory_path() /
              ("vz-peppol-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(map);
        std::filesystem::create_directories(map);
        if (const char* v = std::getenv("APPDATA")) oud_appdata = v;
        ::setenv("APPDATA", map.c_str(), 1);
        ::setenv("VELDORIX_PEPPOL_URL", adres.c_str(), 1);
        for (const char* n : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(n);
    }
    ~PeppolOmgeving() {
        if (oud_appdata) ::setenv("APPDATA", oud_appdata->c_str(), 1);
        else ::unsetenv("APPDATA");
        ::unsetenv("VELDORIX_PEPPOL_URL");
        std::error_code ec;
        std::filesystem::remove_all(map, ec);
    }
};

// Company 1 "Acme" (complete, NL812345678B01) and company 2 "Beta" (complete) behind the
// dispatcher with the Peppol arms; the stand-in knows PEPPOLSLEUTEL as Acme's account.
struct PeppolFrame {
    NepPeppyrus nep;
    PeppolOmgeving omgeving{nep.basis()};
    OpdrachtFrame f{[](TestDb& t) {
                        ASSERT_TRUE(t.db.exec("DELETE FROM company"));
                        bedrijf(t, 1, "Acme", "NL812345678B01");
                        bedrijf(t, 2, "Beta", "BE0123456749");
                    },
                    registreer_peppyrus};

    PeppolFrame() {
        f.diensten.sleutelbos = omgeving.bos;
        nep.organisaties[PEPPOLSLEUTEL] = {{"name", "ACME b.v."},   {"street", " Stationsstraat "},
                                           {"houseNumber", "1"},     {"zipCode", "3511 AA"},
                                           {"city", "Utrecht"},      {"country", "NL"},
                                           {"VAT", "nl 8123.45.678 b01"}};
    }
    static void bedrijf(TestDb& t, std::int64_t id, const std::string& naam, const std::string& btw) {
        t.rij("company", {{"CompanyID", id},
                          {"CompanyName", naam},
                          {"VolledigeNaam", "Jan Jansen"},
                          {"Adres", "Stationsstraat 1"},
                          {"Postcode", "3511 AA"},
                          {"Woonplaats", "Utrecht"},
                          {"BTWnr", btw}});
    }
    Json vraag(std::string_view naam, const Json& args = Json::object(), Taal taal = NL) {
        return f.vraag(naam, args, taal);
    }
    // A key that older data left in the column, for a company.
    void oude_sleutel(std::int64_t bedrijf, const std::string& sleutel) {
        auto s = f.staat->db.prepare(
            "INSERT INTO peppol (CompanyID, SleutelID, SleutelUitVeldorix) VALUES (?1, lower(hex(randomblob(16))), ?2)");
        ASSERT_TRUE(s);
        s->binden(bedrijf, sleutel);
        ASSERT_TRUE(s->uitvoeren());
    }
};

}  // namespace vz::test
