// A stand-in for the internet mailbox: a real HTTP server on 127.0.0.1 that speaks the six
// verbs the program sends (vraag, ophalen, haal, antwoord, wijs, zoek) as the real mailbox
// answers them, so that a workstation and a main computer can talk through it in a test.
//
// Use:
//     NepBrievenbus bus;                       // listens on a free port
//     Omgeving relay("VELDORIX_RELAY", bus.adres());
//     bus.storen("vraag", {.status = 413});    // the next vraag is answered 413
// Set VELDORIX_RELAY before `Nepdiensten::omgeving_zetten`, which points every service
// variable not yet set at the general stand-in (where the mailbox would answer 503).
//
// What it does, per verb (every answer body is compact JSON unless it is a frame or answer):
//   - haal (hub, s, wacht): the first haal of a hub registers it with that secret; a later one
//     with another secret is 409 {"fout":"onbekende hub"}. Answers the requests not yet
//     handed over as [{"d": base64 frame, "id": …}], holding the call until one comes or
//     `wacht` seconds (at most `max_houden`) have passed, then [].
//   - vraag (hub, id, wacht; body the frame): 503 for a hub that never fetched; otherwise the
//     frame is stored (also when a fault is injected: the mailbox took it in), and
//     the call is held until its answer comes (200, the answer bytes) or
//     up to `wacht` (504 {"opgehaald": whether the hub has fetched it}).
//   - ophalen (hub, id, wacht): as the wait of vraag; an id it never got is 404.
//   - antwoord (hub, s, id; body the answer): stores the answer for the waiting vraag or
//     ophalen; 409 for a wrong secret or unknown hub, 404 for an unknown id.
//   - wijs (hub, s, k): the slot name k now leads to the hub (the empty k withdraws the hub's
//     slots); 409 {"fout":"postbus bezet"} when another hub holds it, 409 {"fout":"onbekende
//     hub"} for a hub it does not know with that secret.
//   - zoek (k): 200 {"hub": …} for a registered slot, else 404.
// Faults are injected per verb with `storen`: a delay before the call is handled, a status
// and body answered in place of the verb's own, or a dropped connection (the headers go out,
// then the connection closes in the middle of the body). Every hold and delay ends at
// once when the stand-in stops, so a test that ends early never waits for it.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "kern/base64.h"
#include "lusdienst.h"

namespace vz::test {

class NepBrievenbus {
public:
    // What happens to the next call(s) of one verb.
    // The text of a fault's answer, kept for the life of the test program in one store: a
    // fault is then trivially destructible, and a table of faults written with designated
    // initializers holds nothing whose inner state GCC 12 at -O3 takes for read before it is set
    // when the table goes (-Wmaybe-uninitialized).
    class Tekst {
    public:
        Tekst() = default;
        Tekst(std::string t) : t_(bewaren(std::move(t))) {}
        Tekst(const char* t) : Tekst(std::string(t)) {}
        const std::string& tekst() const {
            static const std::string leeg;
            return t_ ? *t_ : leeg;
        }

    private:
        static const std::string* bewaren(std::string t) {
            static std::mutex m;
            static std::deque<std::string> teksten;  // never moves what it holds
            std::lock_guard l(m);
            return &teksten.emplace_back(std::move(t));
        }
        const std::string* t_ = nullptr;
    };
    struct Storing {
        int status = 0;            // answered with this status and `inhoud`; 0: the verb's own answer
        Tekst inhoud{};
        std::chrono::milliseconds vertraging{0};  // held this long first
        bool verbreken = false;    // the connection is dropped instead of answered
    };

    // `max_houden` caps every hold of the mailbox (the program asks 15 or 20 s), so tests
    // do not wait the real times.
    explicit NepBrievenbus(std::chrono::milliseconds max_houden = std::chrono::seconds(2)) : max_houden_(max_houden) {
        auto afhandelen = [this](const httplib::Request& v, httplib::Response& a) { verwerken(v, a); };
        server_.Get(".*", afhandelen);
        server_.Post(".*", afhandelen);
        poort_ = lus_starten(server_, draad_);
    }
    ~NepBrievenbus() {
        {
            std::lock_guard l(m_);
            stoppen_ = true;
        }
        cv_.notify_all();
        lus_stoppen(server_, draad_);
    }
    NepBrievenbus(const NepBrievenbus&) = delete;
    NepBrievenbus& operator=(const NepBrievenbus&) = delete;

    int poort() const { return poort_; }
    // For VELDORIX_RELAY.
    std::string adres() const { return "http://127.0.0.1:" + std::to_string(poort_) + "/relay.php"; }
    // {h} of the messages.
    std::string host() const { return "127.0.0.1:" + std::to_string(poort_); }

    // The next `keer` calls of `verb` meet `s` (after the faults already queued for it).
    void storen(const std::string& verb, Storing s, int keer = 1) {
        std::lock_guard l(m_);
        for (int i = 0; i < keer; ++i) storingen_[verb].push_back(s);
    }
    // How many calls of `verb` came in.
    int aantal(const std::string& verb) const {
        std::lock_guard l(m_);
        auto i = tellers_.find(verb);
        return i == tellers_.end() ? 0 : i->second;
    }
    // How many calls of `verb` are being handled now (a haal held for a program that has
    // ended would hand the next requests to nobody).
    int lopend(const std::string& verb) const {
        std::lock_guard l(m_);
        auto i = lopend_.find(verb);
        return i == lopend_.end() ? 0 : i->second;
    }
    // The query of every call, in order of arrival ("a=…&hub=…").
    std::vector<std::string> oproepen() const {
        std::lock_guard l(m_);
        return oproepen_;
    }
    // Whether the hub has registered (by its first haal).
    bool hub_bekend(const std::string& hub) const {
        std::lock_guard l(m_);
        return hubs_.count(hub) > 0;
    }

private:
    struct Item {
        std::string frame;
        bool opgehaald = false;
        std::optional<std::string> antwoord;
    };

    static void json(httplib::Response& a, int status, const nlohmann::json& j) {
        a.status = status;
        a.set_content(j.dump(), "application/json");
    }
    // Headers with a body of 1000 bytes announced, then the connection closes.
    static void verbreek(httplib::Response& a) {
        a.status = 200;
        a.set_content_provider(1000, "application/octet-stream",
                               [](size_t, size_t, httplib::DataSink&) { return false; });
    }
    std::chrono::milliseconds houden(const httplib::Request& v) const {
        long s = 0;
        try {
            s = std::stol(v.get_param_value("wacht"));
        } catch (...) {
        }
        return std::min<std::chrono::milliseconds>(std::chrono::seconds(std::max(0L, s)), max_houden_);
    }
    bool geheim_klopt(const std::string& hub, const std::string& s) const {
        auto h = hubs_.find(hub);
        return h != hubs_.end() && h->second == s;
    }

    void verwerken(const httplib::Request& v, httplib::Response& a) {
        const std::string verb = v.get_param_value("a"), hub = v.get_param_value("hub"), id = v.get_param_value("id"),
                          s = v.get_param_value("s"), k = v.get_param_value("k");
        std::unique_lock l(m_);
        ++tellers_[verb];
        ++lopend_[verb];
        // Counted down under the lock, on every way out (the lock is held again by then).
        struct Uit {
            std::map<std::string, int>& lopend;
            const std::string& verb;
            ~Uit() { --lopend[verb]; }
        } uit{lopend_, verb};
        std::string vraag = v.target.substr(std::min(v.target.size(), v.target.find('?') + 1));
        oproepen_.push_back(vraag);
        // No fault queued is the fault that changes nothing (no hold, no drop, the verb's own
        // answer). A plain value rather than an optional: GCC 12 at -O3 takes the optional's
        // string for one read before it is set (-Wmaybe-uninitialized).
        Storing st;
        if (auto i = storingen_.find(verb); i != storingen_.end() && !i->second.empty()) {
            st = std::move(i->second.front());
            i->second.pop_front();
        }
        if (verb == "vraag" && hubs_.count(hub)) nieuw_item(hub, id, v.body);
        if (st.vertraging.count() > 0) {
            cv_.wait_for(l, st.vertraging, [&] { return stoppen_; });
            if (stoppen_) return verbreek(a);
        }
        if (st.verbreken) return verbreek(a);
        if (st.status) {
            a.status = st.status;
            a.set_content(st.inhoud.tekst(), "application/json");
            return;
        }
        const auto tot = std::chrono::steady_clock::now() + houden(v);
        if (verb == "haal") {
            if (!hubs_.count(hub)) hubs_[hub] = s;
            if (!geheim_klopt(hub, s)) return json(a, 409, {{"fout", "onbekende hub"}});
            auto& rij = wachtrij_[hub];
            cv_.wait_until(l, tot, [&] { return stoppen_ || !rij.empty(); });
            nlohmann::json lijst = nlohmann::json::array();
            for (const auto& i : rij) {
                auto& item = items_[{hub, i}];
                item.opgehaald = true;
                lijst.push_back({{"d", base64_coderen(item.frame)}, {"id", i}});
            }
            rij.clear();
            cv_.notify_all();
            return json(a, 200, lijst);
        }
        if (verb == "vraag" || verb == "ophalen") {
            if (verb == "vraag") {
                if (!hubs_.count(hub)) return json(a, 503, {{"fout", "niet bereikbaar"}});
            } else if (!items_.count({hub, id})) {
                return json(a, 404, {{"fout", "onbekend verzoek"}});
            }
            const std::pair<std::string, std::string> sleutel{hub, id};
            cv_.wait_until(l, tot, [&] { return stoppen_ || items_[sleutel].antwoord.has_value(); });
            auto& item = items_[sleutel];
            if (item.antwoord) {
                a.status = 200;
                a.set_content(*item.antwoord, "application/octet-stream");
                return;
            }
            return json(a, 504, {{"opgehaald", item.opgehaald}});
        }
        if (verb == "antwoord") {
            if (!geheim_klopt(hub, s)) return json(a, 409, {{"fout", "onbekende hub"}});
            auto i = items_.find({hub, id});
            if (i == items_.end()) return json(a, 404, {{"fout", "onbekend verzoek"}});
            i->second.antwoord = v.body;
            cv_.notify_all();
            return json(a, 200, {{"ok", true}});
        }
        if (verb == "wijs") {
            if (!geheim_klopt(hub, s)) return json(a, 409, {{"fout", "onbekende hub"}});
            if (k.empty()) {
                std::erase_if(sloten_, [&](const auto& p) { return p.second == hub; });
                return json(a, 200, {{"ok", true}});
            }
            if (auto i = sloten_.find(k); i != sloten_.end() && i->second != hub)
                return json(a, 409, {{"fout", "postbus bezet"}});
            sloten_[k] = hub;
            return json(a, 200, {{"ok", true}});
        }
        if (verb == "zoek") {
            auto i = sloten_.find(k);
            if (i == sloten_.end()) return json(a, 404, {{"fout", "onbekend"}});
            return json(a, 200, {{"hub", i->second}});
        }
        json(a, 400, {{"fout", "onbekende opdracht"}});
    }

    void nieuw_item(const std::string& hub, const std::string& id, const std::string& frame) {
        items_[{hub, id}] = Item{frame, false, std::nullopt};
        wachtrij_[hub].push_back(id);
        cv_.notify_all();
    }

    const std::chrono::milliseconds max_houden_;
    httplib::Server server_;
    std::thread draad_;
    int poort_ = 0;
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool stoppen_ = false;
    std::map<std::string, std::deque<Storing>> storingen_;
    std::map<std::string, int> tellers_, lopend_;
    std::vector<std::string> oproepen_;
    std::map<std::string, std::string> hubs_, sloten_;
    std::map<std::pair<std::string, std::string>, Item> items_;
    std::map<std::string, std::deque<std::string>> wachtrij_;
};

}  // namespace vz::test
