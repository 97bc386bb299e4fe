#include "kern/dispatcher.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

#include "kern/argumenten.h"
#include "kern/paniek.h"
#include "kern/sessies.h"
#include "kern/taal.h"

namespace vz {

namespace {

constexpr Drietal BASISFACTUUR{
    "Dit is de basisfactuur van een planning, geen echte factuur. Maak de factuur in Ingepland; die kun je "
    "versturen.",
    "This is the base invoice of a schedule, not a real invoice. Create the invoice in Scheduled; that one you "
    "can send.",
    "Dies ist die Basisrechnung einer Planung, keine echte Rechnung. Erstellen Sie die Rechnung unter Geplant; "
    "diese können Sie versenden.",
};

constexpr std::array<std::string_view, 9> BEWAAKT{
    "betaallink_maken",       "betaling_registreren", "factuur_crediteren",
    "factuur_kopie",          "factuur_wissen",       "herinnering_registreer",
    "mail_versturen",         "peppol_versturen",     "termijnen_opslaan",
};

// Whether a document is the base invoice of a recurring schedule (an invoice, CardType 0,
// with CardStatus 5). A database failure is its text.
Uitkomst<void> planning_basis_bewaking(Db& db, std::int64_t kaart) {
    auto s = db.prepare(
        "SELECT EXISTS (SELECT 1 FROM cards WHERE CardsHandle = ?1 AND CardType = ?2 AND CardStatus = ?3)");
    if (!s) return fout(s.error());
    s->binden(kaart, 0, 5);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (*r && s->geheel(0) != 0) return fout(std::string(tekst(BASISFACTUUR)));
    return gelukt();
}

std::mutex register_maken;

}  // namespace

Opdracht::Opdracht(DatabaseStaat& s, const Diensten& d, const Aanroeper& a, std::string_view n, const Json& j)
    : staat(s), diensten(d), aanroeper(a), naam(n), args(j) {}

SessieRegister& Opdracht::sessies() const { return sessie_register(staat); }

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

void ArmRegister::exact(std::string_view naam, Arm arm) {
    auto [it, nieuw] = exact_.try_emplace(std::string(naam), std::move(arm));
    if (!nieuw) dubbel_.emplace_back(naam);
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

const Arm* ArmRegister::zoeken(std::string_view naam) const {
    if (auto it = exact_.find(naam); it != exact_.end()) return &it->second;
    for (const auto& [v, a] : voorvoegsels_)
        if (naam.starts_with(v)) return &a;
    return nullptr;
}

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

bool basisfactuur_bewaakt(std::string_view naam) {
    return std::find(BEWAAKT.begin(), BEWAAKT.end(), naam) != BEWAAKT.end();
}

Uitkomst<Json> opdracht_uitvoeren(const ArmRegister& arms, const Diensten& diensten, DatabaseStaat& staat,
                                  const Aanroeper& aanroeper, std::string_view naam, const Json& args) {
    try {
        // 1-4: the gate, under the state lock.
        Aanroeper effectief;
        {
            auto slot = staat_vergrendelen(staat);
            if (!slot) return fout(slot.error());
            if (arms.poort()) {
                auto p = arms.poort()(staat.db, staat.pad, aanroeper, naam, args);
                if (!p) return fout(p.error());
                effectief = std::move(*p);
            } else {
                effectief = aanroeper;
            }
        }

        // 5: activity, also for open opdrachten and unknown names.
        auto& reg = sessie_register(staat);
        reg.activiteit(effectief);

        // 6: a document opdracht must not touch the base invoice of a schedule.
        if (basisfactuur_bewaakt(naam)) {
            // Read exactly as the arms read it (a fraction cut toward zero), so the check looks
            // at the very document the arm is about to touch; a text or a missing key skips it.
            if (auto kaart = arg_geheel_getal(args, "cardsHandle")) {
                auto slot = staat_vergrendelen(staat);
                if (!slot) return fout(slot.error());
                auto b = planning_basis_bewaking(staat.db, *kaart);
                if (!b) return fout(b.error());
            }
        }

        // 7: match and run.
        const Arm* arm = arms.zoeken(naam);
        if (!arm) return fout(onbekend_commando(naam));
        Opdracht op(staat, diensten, effectief, naam, args);
        auto antwoord = (*arm)(op);
        if (!antwoord) return antwoord;

        // 8: notices only after success, and never under the state lock (the arm's locked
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
