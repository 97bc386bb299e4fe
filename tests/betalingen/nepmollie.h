// A stand-in for Mollie's v2 payment-link API on 127.0.0.1, and the frame the Mollie tests
// share: a copy of a new database, the credential store in a private folder, and
// VELDORIX_MOLLIE_API pointing at the stand-in.
#pragma once

#include <httplib.h>

#include "tools/lusdienst.h"
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "armframe.h"
#include "betalingen/mollie.h"
#include "platform/sleutelbos.h"

namespace vz::test {

// Serves payment-link requests on loopback from a small in-memory collection, and builds the test
// frame around that server. Each request handler first calls `voorafgaand`, which records the
// request and may answer it already; after that the handler takes `m` and works on `links` and
// `volgorde`. Tests steer the same state from their own thread, through methods such as
// `toevoegen` and `betalen` or by setting the fields. `MollieFrame` starts the server first,
// because `MollieOmgeving` needs its port to publish the address, and then hands its credential
// store to the program's services.
inline const std::string TESTSLEUTEL = "test_abcdefghij0123456789";  // 20 letters and digits

// Answers as Mollie does: the published payment-link object, the list with `_embedded` and
// `_links.next`, 401 for another key, and whatever a test forces.
struct NepMollie {
    httplib::Server server;
    int poort = 0;
    std::thread draad;

    // Handlers run on server threads while the test adds or pays links. The mutex is not
    // recursive: `voorafgaand` takes it itself, so a handler locks after that call, while `object`
    // and `json` do not lock and may be called with it held.
    std::mutex m;
    std::vector<std::string> volgorde;  // ids in the order made
    // The full object by id. `volgorde` holds the same ids and gives the listing its positions, so
    // a new link has to go into both.
    std::map<std::string, Json> links;
    std::vector<std::string> verzoeken;  // "GET /v2/payment-links/pl_1"
    std::string sleutel = TESTSLEUTEL;
    std::string agent;
    // 0 means off. It is tested before the key, so a request with a wrong key gets the forced
    // status too.
    int geforceerd = 0;  // a status every request answers with
    std::string geforceerd_inhoud;
    std::string geforceerd_locatie;  // a Location header with the forced status
    // When set, it replaces the listing's own "next", also on the last page.
    std::string volgende_elders;        // a "next" address on another host
    // A hidden link is still found when asked for by its id.
    std::vector<std::string> verborgen;  // ids left out of every listing
    std::vector<std::string> weigeren;   // ids whose withdrawal is refused
    // Atomic, because the test switches it while a handler is waiting on it without the mutex.
    std::atomic<bool> hangen{false};

    // Usable once the constructor has set `poort`; before that the address would have port 0.
    std::string basis() const { return "http://127.0.0.1:" + std::to_string(poort) + "/v2"; }

    // `extra_veld` adds a field or replaces a standard one, with text as its value. A second call
    // with the same id replaces the object but lists the id twice.
    void toevoegen(const std::string& id, const std::string& bedrag, const std::string& extra_veld = "",
                   const std::string& extra = "") {
        std::lock_guard l(m);
        Json j = object(id, bedrag, "Factuur");
        if (!extra_veld.empty()) j[extra_veld] = extra;
        links[id] = j;
        volgorde.push_back(id);
    }
    // The id must have been added before: `links[id]` would otherwise create a bare entry that is
    // found by id but is in no listing.
    void betalen(const std::string& id, const std::string& wanneer = "2024-06-03T10:00:00+00:00") {
        std::lock_guard l(m);
        links[id]["paidAt"] = wanneer;
    }
    // Returns a copy made under the lock, so the test can walk through it while new requests come
    // in.
    std::vector<std::string> gevraagd() {
        std::lock_guard l(m);
        return verzoeken;
    }
    void vergeten() {
        std::lock_guard l(m);
        verzoeken.clear();
    }

    // A new link is unpaid and not archived. `bedrag` is passed on as text, so "100.00" keeps its
    // two decimals.
    static Json object(const std::string& id, const std::string& bedrag, const std::string& omschrijving) {
        return Json{{"resource", "payment-link"},
                    {"id", id},
                    {"mode", "test"},
                    {"description", omschrijving},
                    {"amount", {{"currency", "EUR"}, {"value", bedrag}}},
                    {"archived", false},
                    {"redirectUrl", "https://example.org/"},
                    {"webhookUrl", "https://example.org/"},
                    {"profileId", "pfl_QkEhN94Ba"},
                    {"createdAt", "2021-03-20T09:29:56.0Z"},
                    {"paidAt", nullptr},
                    {"expiresAt", nullptr},
                    {"_links", {{"paymentLink", {{"href", "https://paymentlink.mollie.com/payment/" + id + "/"},
                                                 {"type", "text/html"}}}}}};
    }

    // Common checks; false when the request is answered already.
    bool voorafgaand(const httplib::Request& q, httplib::Response& a) {
        {
            // Recorded before the waiting and the refusals, so hung, forced and unauthorised
            // requests count as well. The lock ends with this block; held during the wait below,
            // it would block `gevraagd` and other requests.
            std::lock_guard l(m);
            verzoeken.push_back(q.method + " " + q.target);
            agent = q.get_header_value("User-Agent");
        }
        vz::test::afwachten([this] { return !hangen; }, std::chrono::seconds(60));  // a hung peer, a minute at most
        if (geforceerd) {
            a.status = geforceerd;
            if (!geforceerd_locatie.empty()) a.set_header("Location", geforceerd_locatie);
            // The first character of the body picks the type: `{"status":500}` goes out as JSON,
            // an HTML page or an empty body as text/html.
            a.set_content(geforceerd_inhoud, geforceerd_inhoud.starts_with("{") ? "application/hal+json" : "text/html");
            return false;
        }
        // The whole header must match. A request without the header yields an empty string here
        // and so gets the 401 as well.
        if (q.get_header_value("Authorization") != "Bearer " + sleutel) {
            a.status = 401;
            a.set_content(R"({"status":401,"title":"Unauthorized Request","detail":"Missing authentication"})",
                          "application/hal+json");
            return false;
        }
        return true;
    }
    void json(httplib::Response& a, const Json& j, int status = 200) {
        a.status = status;
        a.set_content(j.dump(), "application/hal+json");
    }

    NepMollie() {
        server.Get("/v2/payment-links", [this](const httplib::Request& q, httplib::Response& a) {
            if (!voorafgaand(q, a)) return;
            // `limit` is required, since `stoul` throws on an empty text. `from` is a position in
            // `volgorde` here, not a link id.
            std::size_t limiet = std::stoul(q.get_param_value("limit"));
            std::size_t vanaf = q.has_param("from") ? std::stoul(q.get_param_value("from")) : 0;
            std::lock_guard l(m);
            Json lijst = Json::array();
            // With three links and limit 2, the first page takes positions 0 and 1 and stops at i
            // = 2, so "next" says from=2. The second page takes the last link, ends at i = 3 and
            // has no "next". Hidden ids are passed over without counting towards the limit.
            std::size_t i = vanaf;
            for (; i < volgorde.size() && lijst.size() < limiet; ++i)
                if (std::find(verborgen.begin(), verborgen.end(), volgorde[i]) == verborgen.end())
                    lijst.push_back(links[volgorde[i]]);
            Json volgende = nullptr;
            if (!volgende_elders.empty()) volgende = {{"href", volgende_elders}, {"type", "application/hal+json"}};
            else if (i < volgorde.size())
                volgende = {{"href", basis() + "/payment-links?limit=" + std::to_string(limiet) + "&from=" +
                                         std::to_string(i)},
                            {"type", "application/hal+json"}};
            json(a, {{"count", lijst.size()},
                     {"_embedded", {{"payment_links", lijst}}},
                     {"_links", {{"self", {{"href", basis() + q.target}}}, {"previous", nullptr}, {"next", volgende}}}});
        });
        server.Get(R"(/v2/payment-links/([^/]+))", [this](const httplib::Request& q, httplib::Response& a) {
            if (!voorafgaand(q, a)) return;
            std::lock_guard l(m);
            auto w = links.find(q.matches[1]);
            if (w == links.end()) return json(a, {{"status", 404}, {"detail", "No payment link exists"}}, 404);
            json(a, w->second);
        });
        server.Patch(R"(/v2/payment-links/([^/]+))", [this](const httplib::Request& q, httplib::Response& a) {
            if (!voorafgaand(q, a)) return;
            std::lock_guard l(m);
            std::string id = q.matches[1];
            // The refusal comes before the lookup, so an id in `weigeren` gives 422 even when no
            // such link exists.
            if (std::find(weigeren.begin(), weigeren.end(), id) != weigeren.end())
                return json(a, {{"status", 422}, {"detail", "The payment link cannot be archived"}}, 422);
            auto w = links.find(id);
            if (w == links.end()) return json(a, {{"status", 404}, {"detail", "No payment link exists"}}, 404);
            // Archiving is the one change carried out: `archived: false` does not undo it and
            // other fields are ignored. The answer is the whole object either way.
            if (Json::parse(q.body).value("archived", false)) w->second["archived"] = true;
            json(a, w->second);
        });
        server.Post("/v2/payment-links", [this](const httplib::Request& q, httplib::Response& a) {
            if (!voorafgaand(q, a)) return;
            Json b = Json::parse(q.body);
            std::lock_guard l(m);
            // With two links present the new id is "pl_n3". `volgorde` never shrinks, so the
            // number is not given out twice.
            std::string id = "pl_n" + std::to_string(volgorde.size() + 1);
            Json j = object(id, b["amount"]["value"], b["description"]);
            j["redirectUrl"] = b["redirectUrl"];
            j["webhookUrl"] = b["webhookUrl"];
            j["gestuurd"] = b;  // for the test: what came in
            links[id] = j;
            volgorde.push_back(id);
            json(a, j, 201);
        });
        // Started last, when all routes are registered, so no request can arrive before its
        // handler exists.
        poort = vz::test::lus_starten(server, draad);
    }
    ~NepMollie() {
        // First let go of handlers that are still waiting; stopping the server would otherwise
        // have to sit out their minute.
        hangen = false;
        vz::test::lus_stoppen(server, draad);
    }
};

// The credential store in a private folder for this test program, and the stand-in's address.
struct MollieOmgeving {
    std::filesystem::path map;
    Sleutelbos bos{SleutelbosSoort::bestand};  // the file store in `map`
    MollieOmgeving(const NepMollie& nep) {
        // The process id separates test programs running side by side, the test name the tests
        // within one program. `current_test_info()` is null outside a running test, so this can be
        // built only inside one.
        map = std::filesystem::temp_directory_path() /
              ("vz-mollie-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(map);
        ::setenv("APPDATA", map.c_str(), 1);
        ::setenv("VELDORIX_MOLLIE_API", nep.basis().c_str(), 1);
        for (const char* n : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(n);
    }
    ~MollieOmgeving() {
        std::error_code ec;
        // The overload with an error code does not throw, which a destructor must not do; a folder
        // that cannot be removed is left behind.
        std::filesystem::remove_all(map, ec);
    }
};

// Customer 7 "Bakker BV" and its documents, the stand-in and the store.
struct MollieFrame : ArmFrame {
    // Declared before `omgeving`, whose constructor reads the port. Destruction runs the other way
    // round, so the server outlives the folder.
    NepMollie nep;
    MollieOmgeving omgeving{nep};

    MollieFrame()
        : ArmFrame([](TestDb& t) {
              t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}});
              t.rij("klanten", {{"KlantID", 7}, {"Bedrijfsnaam", "Bakker BV"}, {"VolledigeNaam", "Piet Bakker"}});
          }) {
        diensten.sleutelbos = omgeving.bos;
        // The stand-in answers at once or not at all: short time-outs.
        diensten.limieten.mollie_verbinden = std::chrono::milliseconds(2000);
        diensten.limieten.mollie_totaal = std::chrono::milliseconds(5000);
    }

    // `h` serves as handle, master and number at once: 5 gives invoice "F2024-5". Customer 7 and
    // company 1 are the rows the constructor made.
    void document(std::int64_t h, double totaal, std::int64_t soort = 0, std::int64_t status = 0,
                  const std::string& valuta = "EUR") {
        rij("cards", {{"CardsHandle", h}, {"MasterID", h}, {"KlantID", 7}, {"CompanyID", 1}, {"CardType", soort},
                      {"CardStatus", status}, {"CardID", h}, {"FullCardID", "F2024-" + std::to_string(h)},
                      {"CardDatum", "2024-05-01"}, {"TotaalBedragInclBTW", totaal}, {"Valuta", valuta},
                      {"LanguageID", 1}});
    }
    // An open link of the document both here and at the stand-in.
    void link(std::int64_t h, const std::string& id, double bedrag) {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", bedrag);
        nep.toevoegen(id, b);
        sql("INSERT INTO betaallinks (CardsHandle, MollieID, Status, Link, Bedrag) VALUES (" + std::to_string(h) +
            ", '" + id + "', 'open', 'https://paymentlink.mollie.com/payment/" + id + "/', " + b + ")");
    }
    // A stored key and links switched on.
    void aan(const Json& extra = Json::object()) {
        // `extra` is merged over the defaults, so it can also replace `sleutel` or `actief`.
        Json args = {{"sleutel", TESTSLEUTEL}, {"actief", true}};
        args.update(extra);
        Json a = vraag("mollie_opslaan", args);
        ASSERT_TRUE(a.is_object()) << a;
        nep.vergeten();
        meldingen();
    }
};

}  // namespace vz::test
