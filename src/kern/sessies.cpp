/*
 * Lets sessions that share one database see each other's changes, locks and presence.
 * wijziging_melden numbers a notice, puts it in the ring and wakes the polls waiting in
 * wijzigingen_wachten, which compare the reader's number with the ring. Edit locks live only as
 * long as their session's activity entry, so the methods that judge locks or presence prune first.
 * Methods ending in _locked expect the caller to hold m_. The free functions at the end take the
 * database state lock and, where they use the registry, enter it under that lock.
 */
#include "kern/sessies.h"

#include <algorithm>

#include <fmt/format.h>

#include "kern/slot.h"
#include "kern/taal.h"

namespace vz {

namespace {
// tekst_format finds {label} and {naam} by their literal spelling, so all three translations must
// keep these names; a differing one would stay in the message as it is.
constexpr Drietal BEWERKT_DOOR{
    "{label} wordt nu bewerkt door {naam}. Probeer het straks opnieuw.",
    "{label} is being edited by {naam}. Please try again later.",
    "{label} wird gerade von {naam} bearbeitet. Bitte versuchen Sie es später erneut.",
};
// The idle time is cut to whole seconds first: 74.9 seconds counts as 74 and stays, 75.0 is
// dropped.
constexpr std::int64_t ACTIEF_SECONDEN = 74;  // dropped once whole seconds idle exceed this
}  // namespace

Json Wijziging::naar_json() const {
    Json j = Json::object();
    j["door"] = door;
    j["id"] = id;
    j["nieuw"] = nieuw;
    j["sessie"] = sessie;
    j["soort"] = soort;
    return j;
}

Json WijzigingenAntwoord::naar_json() const {
    Json j = Json::object();
    Json ev = Json::array();
    for (const auto& w : events) ev.push_back(w.naar_json());
    j["events"] = std::move(ev);
    if (reset) j["reset"] = true;
    j["seq"] = seq;
    return j;
}

Json SessieInfo::naar_json() const {
    Json j = Json::object();
    j["bewerkt"] = bewerkt;
    j["naam"] = naam;
    j["secondenGeleden"] = seconden_geleden;
    j["sessie"] = sessie;
    return j;
}

SessieRegister::SessieRegister(Klok klok) : klok_(std::move(klok)) {}

// An empty klok_ means the real steady clock.
std::chrono::steady_clock::time_point SessieRegister::nu() const {
    return klok_ ? klok_() : std::chrono::steady_clock::now();
}

void SessieRegister::activiteit_locked(const Aanroeper& wie) {
    auto& a = activiteit_[wie.sessie];
    a.naam = wie.naam;
    a.laatst = nu();
}

// Sessions go before locks, because the second loop keeps a lock only if its session still has an
// entry. The other way round, the locks of a session that expires now would survive until the next
// pruning.
void SessieRegister::opruimen_locked() {
    const auto t = nu();
    for (auto it = activiteit_.begin(); it != activiteit_.end();) {
        auto sec = std::chrono::duration_cast<std::chrono::seconds>(t - it->second.laatst).count();
        if (sec > ACTIEF_SECONDEN)
            it = activiteit_.erase(it);
        else
            ++it;
    }
    for (auto it = sloten_.begin(); it != sloten_.end();) {
        if (!activiteit_.contains(it->second.sessie))
            it = sloten_.erase(it);
        else
            ++it;
    }
}

void SessieRegister::activiteit(const Aanroeper& wie) {
    std::lock_guard l(m_);
    activiteit_locked(wie);
}

void SessieRegister::wijziging_melden(std::string_view soort, std::int64_t id, bool nieuw, const Aanroeper& wie) {
    {
        std::lock_guard l(m_);
        // Raised before the push, under the same mutex, so the first notice is number 1 and the
        // ring holds consecutive numbers ending at seq_. The index computed in wijzigingen_wachten
        // depends on this.
        ++seq_;
        ring_.push_back(Wijziging{std::string(soort), id, nieuw, wie.naam, wie.sessie, seq_});
        while (ring_.size() > RING) ring_.pop_front();
    }
    // Woken after m_ is released, so a poll does not wake only to block on the mutex.
    cv_.notify_all();
}

WijzigingenAntwoord SessieRegister::wijzigingen_wachten(std::uint64_t since, const Aanroeper& wie,
                                                       std::chrono::milliseconds langste_wacht, bool leeg_gezien) {
    // The deadline runs on the real clock: the injected clock only decides activity.
    const auto einde = std::chrono::steady_clock::now() + langste_wacht;
    std::unique_lock l(m_);
    // Stamped once, on entry, and not again while waiting, so the longest wait must stay below the
    // idle limit for a polling session to keep its locks.
    activiteit_locked(wie);
    // A reader from 0 learns where the ring stands, at once. One that saw it stand at 0 (it
    // never held a notice) waits like any other: every notice since is news to it.
    if (since == 0 && !leeg_gezien) {
        WijzigingenAntwoord a;
        a.seq = seq_;
        return a;
    }
    for (;;) {
        WijzigingenAntwoord a;
        a.seq = seq_;
        // With notices 11 to 510 in the ring, since 10 can still be served (11 is there), but
        // since 9 has missed number 10 and must reset. Testing since > seq_ first also keeps since
        // + 1 from overflowing.
        if (since > seq_ || (!ring_.empty() && since + 1 < ring_.front().seq)) {
            a.reset = true;
            return a;
        }
        if (since < seq_) {
            // Numbers in the ring are consecutive, so the first one to send sits at a known place.
            std::size_t vanaf = ring_.empty() ? 0 : static_cast<std::size_t>(since + 1 - ring_.front().seq);
            // With 11 at the front and since 13, vanaf is 3, which is notice 14.
            for (std::size_t i = vanaf; i < ring_.size(); ++i) a.events.push_back(ring_[i]);
            return a;
        }
        // Checked after the ring, so a notice that arrives at the deadline is still sent. A wake
        // without news loops back here; on time-out the answer has no events and the current seq.
        if (std::chrono::steady_clock::now() >= einde) return a;
        cv_.wait_until(l, einde);
    }
}

std::optional<std::string> SessieRegister::laatste_wijziger(std::string_view soort, std::int64_t id) {
    std::lock_guard l(m_);
    // Searched from the back, so the newest match wins. A change whose notice has dropped out of
    // the ring gives nothing.
    for (auto it = ring_.rbegin(); it != ring_.rend(); ++it)
        if (it->id == id && it->soort == soort) return it->door;
    return std::nullopt;
}

Uitkomst<void> SessieRegister::bewerkslot_nemen(std::string_view sleutel, std::string_view label,
                                                const Aanroeper& wie) {
    std::lock_guard l(m_);
    // Stamped before pruning, so that a caller returning after a long pause keeps the locks it
    // still has.
    activiteit_locked(wie);
    opruimen_locked();
    auto it = sloten_.find(std::string(sleutel));
    if (it != sloten_.end() && it->second.sessie != wie.sessie)
        return fout(tekst_format(BEWERKT_DOOR, {{"label", std::string(label)}, {"naam", it->second.naam}}));
    sloten_[std::string(sleutel)] = Houder{wie.sessie, wie.naam};
    return gelukt();
}

std::optional<std::string> SessieRegister::bewerkt_door_ander(std::string_view sleutel, std::string_view sessie) {
    std::lock_guard l(m_);
    opruimen_locked();
    auto it = sloten_.find(std::string(sleutel));
    if (it != sloten_.end() && it->second.sessie != sessie) return it->second.naam;
    return std::nullopt;
}

bool SessieRegister::bewerkslot_bestaat(std::string_view sleutel) {
    std::lock_guard l(m_);
    opruimen_locked();
    return sloten_.contains(std::string(sleutel));
}

void SessieRegister::bewerkslot_vrijgeven(std::string_view sleutel, std::string_view sessie) {
    std::lock_guard l(m_);
    auto it = sloten_.find(std::string(sleutel));
    // The session check matters for a late release: if the lock expired and someone else took it,
    // the new holder keeps it.
    if (it != sloten_.end() && it->second.sessie == sessie) sloten_.erase(it);
}

std::vector<SessieInfo> SessieRegister::sessies() {
    std::lock_guard l(m_);
    opruimen_locked();
    // One moment for the whole list, so the ages can be compared with each other.
    const auto t = nu();
    std::vector<SessieInfo> uit;
    uit.reserve(activiteit_.size());
    for (const auto& [sessie, a] : activiteit_) {
        SessieInfo s;
        s.sessie = sessie;
        s.naam = a.naam;
        s.seconden_geleden = std::chrono::duration_cast<std::chrono::seconds>(t - a.laatst).count();
        for (const auto& [sleutel, h] : sloten_)
            if (h.sessie == sessie) s.bewerkt.push_back(sleutel);
        // The hash map has no fixed order; sorting keeps the keys from changing places between
        // calls.
        std::sort(s.bewerkt.begin(), s.bewerkt.end());
        uit.push_back(std::move(s));
    }
    // Byte order of the names; equal names keep a fixed order by session so that the list
    // does not jump between polls.
    std::stable_sort(uit.begin(), uit.end(), [](const SessieInfo& a, const SessieInfo& b) {
        if (a.naam != b.naam) return a.naam < b.naam;
        return a.sessie < b.sessie;
    });
    return uit;
}

bool SessieRegister::sessie_actief(std::string_view sessie) {
    std::lock_guard l(m_);
    opruimen_locked();
    return activiteit_.contains(std::string(sessie));
}

std::uint64_t SessieRegister::seq() {
    std::lock_guard l(m_);
    return seq_;
}

std::string factuur_sleutel(std::int64_t n) { return fmt::format("factuur:{}", n); }
std::string klant_sleutel(std::int64_t n) { return fmt::format("klant:{}", n); }
std::string uitgave_sleutel(std::int64_t n) { return fmt::format("uitgave:{}", n); }

// The state lock is held only for the gate and is released on return, so the long poll that
// follows does not block work on the database. Without a gate the caller goes on unchanged.
Uitkomst<Aanroeper> wacht_via_poort(const ArmRegister& arms, DatabaseStaat& staat, const Aanroeper& wie) {
    auto slot = staat_vergrendelen(staat);
    if (!slot) return fout(slot.error());
    if (!arms.poort()) return wie;
    static const Json geen = nullptr;
    return arms.poort()(staat.db, staat.pad, wie, "wacht", geen);
}

void onaf_documenten_opruimen(DatabaseStaat& staat, const OnafLijst& lijst, const OnafWeggooien& weggooien) {
    auto slot = staat_vergrendelen(staat);
    if (!slot) return;
    auto docs = lijst(staat.db);
    if (!docs) return;
    auto& reg = sessie_register(staat);
    for (const auto& [handle, sessie] : *docs) {
        // Asked anew for each document, since registry activity can change without the state lock.
        // This takes m_ under the state lock, the permitted order.
        if (reg.sessie_actief(sessie)) continue;
        (void)weggooien(staat.db, handle);  // a failed discard leaves the document for a later round
    }
}

}  // namespace vz
