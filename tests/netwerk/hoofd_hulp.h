// A main computer for the tests: a data folder of its own, a private credential store, an
// in-memory database behind the real command core (one arm that tells who called it, in
// which language, with what) and a TLS client that talks to it over loopback.
#pragma once

#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kern/dispatcher.h"
#include "kern/hex.h"
#include "kern/jsontekst.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/relay_sleutels.h"
#include "platform/sleutelbos.h"
#include "omgeving.h"  // PriveSleutelbos

namespace vz::test {

namespace fs = std::filesystem;

inline std::string lees_bestand(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream b;
    b << in.rdbuf();
    return b.str();
}

// The output of a shell command line (standard output only, unless it redirects more).
inline std::string uitvoer(const std::string& opdracht) {
    std::string uit;
    FILE* p = ::popen(opdracht.c_str(), "r");
    if (!p) return uit;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) uit.append(buf, n);
    ::pclose(p);
    return uit;
}

inline fs::path nieuwe_map(const std::string& naam) {
    static std::atomic<int> teller{0};
    fs::path m = fs::temp_directory_path() /
                 ("vz-netwerk-" + naam + "-" + std::to_string(::getpid()) + "-" + std::to_string(teller++));
    fs::remove_all(m);
    fs::create_directories(m);
    return m;
}

// A linked workstation with a known token.
struct TestWerkplek {
    std::string token;
    Werkplek record;
};

inline TestWerkplek test_werkplek(std::string id, std::string naam, std::string token) {
    Werkplek w{id, std::move(naam), hex_kleine_letters(sha256(token)), "01-02-2027 10:00", "", ""};
    return {std::move(token), std::move(w)};
}

inline void koppelen(HoofdServer& s, const TestWerkplek& w) {
    (void)s.werkplekken_wijzigen([&](std::vector<Werkplek>& l) { l.push_back(w.record); });
}

struct HoofdOmgeving {
    PriveSleutelbos sleutels;
    fs::path map = nieuwe_map("hoofd");
    std::shared_ptr<DatabaseStaat> db;
    ArmRegister arms;
    Diensten diensten;

    HoofdOmgeving() {
        diensten.sleutelbos = sleutels.bos;
        auto d = Db::geheugen();
        db = std::make_shared<DatabaseStaat>(std::string(":memory:"), std::move(*d));
        // Tells the caller record, the request's language and the arguments back.
        auto wie = [](Opdracht& op) -> Json {
            return Json{{"sessie", op.aanroeper.sessie}, {"naam", op.aanroeper.naam},
                        {"taal", static_cast<int>(huidige_taal())}, {"args", op.args}};
        };
        arms.exact("test_wie", [wie](Opdracht& op) -> Uitkomst<Json> { return wie(op); });
        // The same answer handed over as text already written (kern/jsontekst.h).
        arms.exact("test_wie_geschreven", [wie](Opdracht& op) -> Uitkomst<Json> {
            JsonSchrijver w;
            w.ruw(wie(op).dump(-1, ' ', false, Json::error_handler_t::replace));
            return w.klaar();
        });
    }
    ~HoofdOmgeving() {
        std::error_code ec;
        fs::remove_all(map, ec);
    }

    HoofdWegen wegen() {
        HoofdWegen w;
        w.opdracht = [this](DatabaseStaat& s, const Aanroeper& a, std::string_view n, const Json& j) {
            return opdracht_uitvoeren(arms, diensten, s, a, n, j);
        };
        w.poort = [this](DatabaseStaat& s, const Aanroeper& a) { return wacht_via_poort(arms, s, a); };
        w.sleutelbos = sleutels.bos;
        return w;
    }
    Uitkomst<std::shared_ptr<HoofdServer>> starten(HoofdWegen w) {
        return hoofdcomputer_starten(db, map.string(), "Piet op HOOFD", std::move(w));
    }
    Uitkomst<std::shared_ptr<HoofdServer>> starten() { return starten(wegen()); }
};

struct Antwoord {
    int status = 0;
    Json inhoud;
    std::string tekst;
};

// A TLS client of the main computer on 127.0.0.1 (the certificate is self-signed: the
// tests that care compare its fingerprint themselves).
inline Antwoord vragen(const std::string& methode, const std::string& pad, const httplib::Headers& koppen = {},
                       const std::string& inhoud = "") {
    httplib::SSLClient c("127.0.0.1", HOOFD_POORT);
    c.enable_server_certificate_verification(false);
    c.set_read_timeout(60, 0);
    c.set_url_encode(false);  // the path goes out exactly as the test wrote it
    httplib::Result r = methode == "GET"    ? c.Get(pad.c_str(), koppen)
                        : methode == "PUT"  ? c.Put(pad.c_str(), koppen, inhoud, "application/json")
                                            : c.Post(pad.c_str(), koppen, inhoud, "application/json");
    if (!r) return {};
    return {r->status, Json::parse(r->body, nullptr, false), r->body};
}

}  // namespace vz::test
