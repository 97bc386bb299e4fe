#include "kern/dispatcher.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "kern/argumenten.h"
#include "kern/paniek.h"
#include "kern/sessies.h"
#include "kern/taal.h"

namespace vz {

namespace {

std::mutex register_maken;

}  // namespace

Opdracht::Opdracht(DatabaseStaat& s, const Diensten& d, const Aanroeper& a, std::string_view n, const Json& j)
    : staat(s), diensten(d), aanroeper(a), naam(n), args(j) {}

SessieRegister& Opdracht::sessies() const { return sessie_register(staat); }

void voorrang_geven(DatabaseStaat& staat, std::chrono::milliseconds hoogstens) {
    // A waiter leaves the count as soon as it holds the lock. Released and taken again at once,
    // the lock would mostly stay with this thread, the waiter still waking up; so the turn is
    // handed over here. A steady stream of others cannot hold a part back beyond the deadline.
    const auto eind = std::chrono::steady_clock::now() + hoogstens;
    while (staat.slot.wachtend() > 0 && std::chrono::steady_clock::now() < eind) std::this_thread::yield();
}

SessieRegister& sessie_register(DatabaseStaat& staat) {
    if (auto p = std::atomic_load(&staat.register_)) return *p;
    std::lock_guard l(register_maken);
    auto p = std::atomic_load(&staat.register_);
    if (!p) {
        p = std::make_shared<SessieRegister>();
        std::atomic_store(&staat.register_, p);
    }
    return *p;
}

void ArmRegister::exact(std::string_view naam, Arm arm, std::initializer_list<Wachtsoort> wachten) {
    std::uint32_t bits = 0;
    for (auto w : wachten) bits |= 1u << static_cast<unsigned>(w);
    auto [it, nieuw] = exact_.try_emplace(std::string(naam), Ingang{std::move(arm), bits});
    if (!nieuw) dubbel_.emplace_back(naam);
}

void ArmRegister::bewaking(Wachtsoort soort, Bewaking b) { bewakingen_.emplace_back(soort, std::move(b)); }

bool ArmRegister::bewaakt(std::string_view naam, Wachtsoort soort) const {
    auto it = exact_.find(naam);
    return it != exact_.end() && (it->second.wachten & (1u << static_cast<unsigned>(soort))) != 0;
}

Uitkomst<void> ArmRegister::bewaken(std::uint32_t wachten, Db& db, const Json& args) const {
    for (const auto& [soort, b] : bewakingen_)
        if (wachten & (1u << static_cast<unsigned>(soort)))
            if (auto r = b(db, args); !r) return r;
    return gelukt();
}

void ArmRegister::voorvoegsel(std::string_view voorvoegsel, Arm arm) {
    for (const auto& [v, a] : voorvoegsels_)
        if (v == voorvoegsel) {
            dubbel_.emplace_back(voorvoegsel);
            return;
        }
    voorvoegsels_.emplace_back(std::string(voorvoegsel), std::move(arm));
}

void ArmRegister::poort_zetten(Poort poort) { poort_ = std::move(poort); }

ArmRegister::Treffer ArmRegister::vinden(std::string_view naam) const {
    if (auto it = exact_.find(naam); it != exact_.end()) return {&it->second.arm, it->second.wachten};
    for (const auto& [v, a] : voorvoegsels_)
        if (naam.starts_with(v)) return {&a, 0};
    return {};
}

const Arm* ArmRegister::zoeken(std::string_view naam) const { return vinden(naam).arm; }

std::vector<std::string> ArmRegister::exacte_namen() const {
    std::vector<std::string> uit;
    uit.reserve(exact_.size());
    for (const auto& [n, a] : exact_) uit.push_back(n);
    std::sort(uit.begin(), uit.end());
    return uit;
}

std::vector<std::string> ArmRegister::voorvoegsels() const {
    std::vector<std::string> uit;
    for (const auto& [v, a] : voorvoegsels_) uit.push_back(v);
    return uit;
}

std::string onbekend_commando(std::string_view naam) {
    std::string s = "Onbekend commando: ";
    s += naam;
    return s;
}

namespace {

// A full disk, an I/O error or a damaged file under a failure, wherever in the frame it came
// (the gate's reads, a guard, the arm, its commit), is what the user must hear of, in their
// language, not SQLite's English nor a message about their input.
// Read from what this thread met: the shared connection's own record may be another
// request's by now (one that ran between this opdracht's locked parts and cleared it).
std::string opslag_of(std::string tekst) {
    if (Db::draad_opslagfout() != 0) return opslagfout_tekst(Db::draad_opslagfout());
    if (Db::draad_schade() != 0) return schade_tekst();
    return tekst;
}

}  // namespace

Uitkomst<Json> opdracht_uitvoeren(const ArmRegister& arms, const Diensten& diensten, DatabaseStaat& staat,
                                  const Aanroeper& aanroeper, std::string_view naam, const Json& args) {
    try {
        // 1-3: the gate and the arm's guards, under one hold of the state lock.
        const auto treffer = arms.vinden(naam);
        Aanroeper effectief;
        Uitkomst<void> bewaakt;
        {
            auto slot = staat_vergrendelen(staat);
            if (!slot) return fout(slot.error());
            Db::draad_opslagfout_wissen();
            // With guards to run, the gate's reads and theirs share one read of the file (one
            // lock of it instead of one per statement); a lone gate reads as it always did.
            std::optional<Leesmoment> lezen;
            if (treffer.wachten) lezen.emplace(staat.db);
            if (arms.poort()) {
                auto p = arms.poort()(staat.db, staat.pad, aanroeper, naam, args);
                if (!p) return fout(opslag_of(p.error()));
                effectief = std::move(*p);
            } else {
                effectief = aanroeper;
            }
            if (treffer.wachten) bewaakt = arms.bewaken(treffer.wachten, staat.db, args);
            if (!bewaakt) bewaakt = fout(opslag_of(bewaakt.error()));
        }

        // 4: activity, also for open opdrachten, unknown names and refused guards.
        auto& reg = sessie_register(staat);
        reg.activiteit(effectief);
        if (!bewaakt) return fout(bewaakt.error());

        // 5: match and run.
        if (!treffer.arm) return fout(onbekend_commando(naam));
        Opdracht op(staat, diensten, effectief, naam, args);
        Db::draad_opslagfout_wissen();
        auto antwoord = (*treffer.arm)(op);
        if (!antwoord) return fout(opslag_of(antwoord.error()));

        // 6: notices only after success, and never under the state lock (the arm's locked
        // sections have ended by now).
        for (const auto& m : op.meldingen) reg.wijziging_melden(m.soort, m.id, m.nieuw, effectief);
        return antwoord;
    } catch (...) {
        // An arm that throws is a fault of the program: it becomes a crash report.
        std::string bericht = paniek_bericht(std::current_exception());
        paniek_melden(bericht);
        return fout(paniek_antwoord(naam, bericht));
    }
}

}  // namespace vz
