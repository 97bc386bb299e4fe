// A stand-in main computer on 127.0.0.1 with a certificate of its own, for the workstation's
// side: every route answers what the test sets for it, and counts and keeps its requests.
#pragma once

#include <httplib.h>
#include <openssl/pem.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kern/hex.h"
#include "netwerk/certificaat.h"
#include "tools/afwachten.h"

namespace vz::test {

// A stand-in main computer on 127.0.0.1 with a certificate of its own: every route answers
// what the test sets for it, and counts its requests.
struct StandIn {
    HoofdCertificaat cert;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread draad;
    std::uint16_t poort = 0;
    std::mutex slot;
    std::map<std::string, std::pair<int, std::string>> antwoorden;  // path without query
    std::map<std::string, int> geteld;
    std::vector<httplib::Request> verzoeken;
    std::atomic<int> wacht_ms{0};
    // Routes of the test's own, asked first: true when it answered.
    std::function<bool(const httplib::Request&, httplib::Response&)> eigen;

    StandIn() {
        auto c = certificaat_maken();
        if (!c) throw std::runtime_error(c.error());
        cert = *c;
    }
    ~StandIn() { stoppen(); }

    std::string fp() const { return hex_kleine_letters(cert.fp); }
    std::string adres() const { return "127.0.0.1:" + std::to_string(poort); }

    void zetten(const std::string& pad, int status, std::string inhoud) {
        std::lock_guard l(slot);
        antwoorden[pad] = {status, std::move(inhoud)};
    }
    int aantal(const std::string& pad) {
        std::lock_guard l(slot);
        return geteld[pad];
    }

    void starten(std::uint16_t vaste_poort = 0) {
        BIO* b = BIO_new_mem_buf(cert.pem.data(), static_cast<int>(cert.pem.size()));
        X509* x = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
        BIO_free(b);
        b = BIO_new_mem_buf(cert.sleutel_pem.data(), static_cast<int>(cert.sleutel_pem.size()));
        EVP_PKEY* k = PEM_read_bio_PrivateKey(b, nullptr, nullptr, nullptr);
        BIO_free(b);
        server = std::make_unique<httplib::SSLServer>(x, k);
        X509_free(x);
        EVP_PKEY_free(k);
        auto behandel = [this](const httplib::Request& rq, httplib::Response& rs) {
            std::pair<int, std::string> a{404, R"({"fout":"onbekend adres"})"};
            {
                std::lock_guard l(slot);
                ++geteld[rq.path];
                verzoeken.push_back(rq);
                if (auto it = antwoorden.find(rq.path); it != antwoorden.end()) a = it->second;
            }
            if (eigen && eigen(rq, rs)) return;
            if (int ms = wacht_ms.load(); ms > 0 && rq.path != "/hallo") std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            rs.status = a.first;
            if (!a.second.empty()) rs.set_content(a.second, "application/json");
        };
        server->Get(".*", behandel);
        server->Post(".*", behandel);
        if (vaste_poort) {
            if (!server->bind_to_port("127.0.0.1", vaste_poort)) throw std::runtime_error("bind");
            poort = vaste_poort;
        } else {
            poort = static_cast<std::uint16_t>(server->bind_to_any_port("127.0.0.1"));
        }
        draad = std::thread([this] { server->listen_after_bind(); });
        server_afwachten(*server);
    }
    void stoppen() {
        if (!server) return;
        server->stop();
        if (draad.joinable()) draad.join();
        server.reset();
    }
};

}  // namespace vz::test
