/*
 * Loads, completes and saves the switch and identity for working from outside, and keeps the poll
 * status shown beside them. `relay_laden` builds the shared `RelayStaat` from the file and the
 * credential store and passes it through `relay_geheim`, which settles the identity, stores it and
 * hands the id to the server; `relay_zetten` changes the switch and goes the same way. Settings
 * and status have a mutex each, so reading the status does not wait for a store or file write.
 */
#include "netwerk/relay.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <thread>

#include "kern/crypto.h"
#include "kern/json_strikt.h"
#include "netwerk/brievenbus.h"
#include "netwerk/certificaat.h"  // netwerk_doel
#include "netwerk/hoofdserver.h"
#include "platform/sleutelbos.h"
#include "platform/verbinding.h"  // zijbestand_schrijven

namespace vz {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t GEHEIM_LENGTE = 64;

std::string nieuw_hub_id() {
    // 32 random bits, folded onto the nine-digit range.
    const std::string hex = willekeur(4);
    std::uint32_t n = 0;
    std::from_chars(hex.data(), hex.data() + hex.size(), n, 16);
    // The result lies between 100000000 and 999999999, so it has nine digits and no leading zero:
    // 0 gives 100000000, 4294967295 gives 794967295.
    return std::to_string(n % 900000000u + 100000000u);
}

std::string als_json(std::string_view s) { return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

HubCfg hubcfg_lezen(std::string_view tekst) {
    const Json j = json_strikt_lezen(tekst);  // a key given twice makes the file invalid
    if (j.is_discarded() || !j.is_object()) return {};
    HubCfg c;
    if (auto a = j.find("aan"); a != j.end()) {
        if (!a->is_boolean()) return {};
        c.aan = a->get<bool>();
    }
    // A key that is absent keeps its default, but a wrong type returns a fresh HubCfg and so also
    // drops an `aan` or `id` already read.
    for (auto [sleutel, veld] : {std::pair{"id", &c.id}, std::pair{"geheim", &c.geheim}}) {
        auto v = j.find(sleutel);
        if (v == j.end()) continue;
        if (!v->is_string()) return {};
        *veld = v->get<std::string>();
    }
    return c;
}

std::string hubcfg_tekst(const HubCfg& c) {
    return std::string("{\n  \"aan\": ") + (c.aan ? "true" : "false") + ",\n  \"id\": " + als_json(c.id) +
           ",\n  \"geheim\": " + als_json(c.geheim) + "\n}";
}

std::string brievenbus_doel() { return netwerk_doel("brievenbus"); }

RelayStaat::RelayStaat(fs::path pad, std::shared_ptr<HoofdServer> server, HubCfg cfg, RelayHaken haken)
    : pad_(std::move(pad)), server_(std::move(server)), haken_(std::move(haken)), cfg_(std::move(cfg)) {}

HubCfg RelayStaat::cfg() const {
    std::lock_guard l(cfg_slot_);
    return cfg_;
}

// Id and secret are copied under one lock, so a turn never pairs a new id with an old secret.
std::optional<RelayStaat::Identiteit> RelayStaat::werkend() const {
    std::lock_guard l(cfg_slot_);
    if (!cfg_.aan || kapot_ || cfg_.id.empty() || cfg_.geheim.size() != GEHEIM_LENGTE) return std::nullopt;
    return Identiteit{cfg_.id, cfg_.geheim};
}

void RelayStaat::sleutelbos_kapot_zetten(std::string melding) {
    kapot_ = true;
    sleutelbos_melding_zetten(std::move(melding));
}

void RelayStaat::poll_gelukt(bool met_verzoeken) {
    std::lock_guard l(status_slot_);
    ok_ = true;
    fout_.clear();
    // An empty poll leaves the moment as it was, so the active period runs on from the last poll
    // that brought requests.
    if (met_verzoeken) verzoeken_op_ = server_->nu();
}

void RelayStaat::poll_mislukt(std::string melding) {
    std::lock_guard l(status_slot_);
    ok_ = false;
    fout_ = std::move(melding);
}

// Forgetting `verzoeken_op_` ends the active period at once; the credential store's message stays,
// as it does not depend on polls.
void RelayStaat::status_wissen() {
    std::lock_guard l(status_slot_);
    ok_ = false;
    fout_.clear();
    verzoeken_op_.reset();
}

bool RelayStaat::thuis_actief() const {
    std::lock_guard l(status_slot_);
    // With the default of 120 s, a poll with requests counts at 119 s and no longer at 120 s.
    return verzoeken_op_ && server_->nu() - *verzoeken_op_ < haken_.tijden.actief;
}

void RelayStaat::sleutelbos_melding_zetten(std::optional<std::string> melding) {
    std::lock_guard l(status_slot_);
    sleutelbos_melding_ = std::move(melding);
}

RelayStaat::Stand RelayStaat::stand() const {
    // Asked before the lock below, because `thuis_actief` takes the same mutex, which is not
    // recursive.
    const bool actief = thuis_actief();
    std::lock_guard l(status_slot_);
    // A store that fails outlasts any poll's outcome: it is what keeps the identity from use.
    return {ok_, sleutelbos_melding_ ? *sleutelbos_melding_ : fout_, actief};
}

std::shared_ptr<RelayStaat> relay_laden(std::shared_ptr<HoofdServer> server, const std::string& map,
                                        RelayHaken haken) {
    const fs::path pad = fs::path(map) / "relay.json";
    std::ifstream in(pad, std::ios::binary);
    std::ostringstream tekst;
    if (in) tekst << in.rdbuf();
    HubCfg cfg = hubcfg_lezen(tekst.str());
    std::optional<std::string> kapot;
    // A secret found in the file wins, and the store is then not read at all.
    if (cfg.geheim.empty()) {
        // "Absent" and "failed" are different: only an absent secret may be made anew.
        auto g = sleutelbos_lezen(server->wegen().sleutelbos, brievenbus_doel());
        if (!g) kapot = g.error();
        else if (*g) cfg.geheim = **g;
    }
    auto relay = std::make_shared<RelayStaat>(pad, std::move(server), std::move(cfg), std::move(haken));
    // Must come before `relay_geheim`: without the flag, an unreadable secret would look absent
    // there, and a new identity would be drawn and stored over the old one.
    if (kapot) relay->sleutelbos_kapot_zetten(*kapot);
    relay_geheim(*relay);
    return relay;
}

std::shared_ptr<RelayStaat> relay_starten(std::shared_ptr<HoofdServer> server, const std::string& map,
                                          RelayHaken haken) {
    // The identity is settled before the thread exists, so the first turn of the loop already
    // finds it complete or finds it off.
    auto relay = relay_laden(std::move(server), map, std::move(haken));
    // The loop lives as long as the process; a thread that cannot start throws, which ends
    // the program as the start-up cannot go on without it.
    std::thread([relay] { brievenbus_lus(relay); }).detach();
    return relay;
}

void relay_geheim(RelayStaat& relay) {
    const bool kapot = relay.sleutelbos_kapot();
    // Stays empty when the store was not written to; the message is then left alone, so one from a
    // failed read at the start survives.
    std::optional<Uitkomst<void>> bewaard;
    relay.cfg_bij([&](HubCfg& c) {
        // Both are drawn together even if only one is unusable: an id with a 10-character secret
        // is replaced as well. While the switch is off, nothing is drawn.
        if (!kapot && c.aan && (c.id.empty() || c.geheim.size() != GEHEIM_LENGTE)) {
            c.id = nieuw_hub_id();
            c.geheim = willekeur(32);
        }
        // The secret first: a file written without it while the store refused it would lose
        // the identity at the next start.
        bool schrijven = true;
        if (!kapot && !c.geheim.empty()) {
            bewaard = sleutelbos_bewaren(relay.server().wegen().sleutelbos, brievenbus_doel(), c.geheim);
            schrijven = bewaard->has_value();
        }
        if (schrijven) {
            // Cleared in a copy, as `werkend` still needs the secret in memory.
            HubCfg opslag = c;
            opslag.geheim.clear();
            (void)zijbestand_schrijven(relay.pad(), hubcfg_tekst(opslag));  // the settings in memory still apply
        }
        // When this does not hold, the server is given no id, which withdraws one handed over
        // earlier.
        const bool telt = c.aan && !kapot && !c.id.empty();
        relay.server().relay_id_zetten(telt ? std::optional<std::string>(c.id) : std::nullopt);
    });
    // The status lock only after the HubCfg lock is let go.
    if (bewaard) relay.sleutelbos_melding_zetten(*bewaard ? std::nullopt : std::optional<std::string>(bewaard->error()));
}

void relay_zetten(RelayStaat& relay, bool aan) {
    // The lock is let go before `relay_geheim`, which takes it itself and would otherwise block on
    // it.
    relay.cfg_bij([&](HubCfg& c) { c.aan = aan; });
    relay_geheim(relay);
    relay.status_wissen();
}

Json relay_stand(const RelayStaat& relay) {
    const HubCfg c = relay.cfg();
    // After a failed read of the store this shows off, even though `aan` in the settings keeps the
    // user's choice.
    const bool aan = c.aan && !relay.sleutelbos_kapot();
    std::string id = c.id;
    // "123456789" becomes "123 456 789"; the length test keeps `substr` within the text, and an
    // empty id stays empty.
    if (id.size() == 9) id = id.substr(0, 3) + " " + id.substr(3, 3) + " " + id.substr(6);
    const RelayStaat::Stand s = relay.stand();
    return Json{{"aan", aan}, {"id", id}, {"via", brievenbus_host()}, {"ok", s.ok}, {"fout", s.fout},
                {"thuisActief", s.thuis_actief}};
}

}  // namespace vz
