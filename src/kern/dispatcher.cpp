#include "kern/dispatcher.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <limits>
#include <optional>
#include <thread>

#include <stdexcept>

#include <fmt/format.h>

#include "kern/argumenten.h"
#include "kern/geheugen.h"
#include "kern/logring.h"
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

namespace {

const Json* arg_zoeken(const Json& args, std::string_view sleutel) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(sleutel);
    return it == args.end() || it->is_null() ? nullptr : &*it;
}

bool van_soort(const Json& v, Argsoort soort) {
    switch (soort) {
        case Argsoort::geheel:
        case Argsoort::getal: return v.is_number();
        case Argsoort::geheel_strikt:
            return v.is_number_integer() &&
                   (!v.is_number_unsigned() ||
                    v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
        case Argsoort::tekst: return v.is_string();
        case Argsoort::waarheid: return true;
        case Argsoort::object: return v.is_object();
        case Argsoort::lijst: return v.is_array();
        case Argsoort::waarde: return !v.is_null();
    }
    return false;
}

// The schema's entry for a key, checked against the type the handler asks it as.
const Argument& gevraagd(const Opdracht& op, std::string_view sleutel, Argsoort soort) {
    static const Argument vrij{};
    if (!op.verklaring) return vrij;
    for (const auto& a : op.verklaring->args)
        if (a.sleutel == sleutel) {
            // A strict integer is read as any integer.
            const bool strikt = a.soort == Argsoort::geheel_strikt && soort == Argsoort::geheel;
            if (a.soort != soort && !strikt && !(a.soort == Argsoort::waarde))
                throw std::logic_error(fmt::format("{} leest argument {} als ander type dan verklaard", op.naam, sleutel));
            return a;
        }
    throw std::logic_error(fmt::format("{} leest argument {}, dat het niet verklaart", op.naam, sleutel));
}

}  // namespace

std::int64_t Opdracht::geheel(std::string_view sleutel) const {
    gevraagd(*this, sleutel, Argsoort::geheel);
    auto v = arg_geheel_getal(args, sleutel);
    if (!v) throw std::logic_error(fmt::format("{}: {}", naam, v.error()));
    return *v;
}

std::optional<std::int64_t> Opdracht::geheel_optie(std::string_view sleutel) const {
    gevraagd(*this, sleutel, Argsoort::geheel);
    return arg_geheel_getal_optie(args, sleutel);
}

Uitkomst<std::int64_t> Opdracht::geheel_nagaan(std::string_view sleutel) const {
    gevraagd(*this, sleutel, Argsoort::geheel);
    auto v = arg_geheel_getal(args, sleutel);
    if (!v) return fout(v.error(), Foutsoort::ongeldig);
    return *v;
}

double Opdracht::getal(std::string_view sleutel) const {
    gevraagd(*this, sleutel, Argsoort::getal);
    const Json* v = arg_zoeken(args, sleutel);
    if (!v || !v->is_number()) throw std::logic_error(fmt::format("{}: {}", naam, ontbreekt(sleutel)));
    return v->get<double>();
}

std::optional<double> Opdracht::getal_optie(std::string_view sleutel) const {
    gevraagd(*this, sleutel, Argsoort::getal);
    const Json* v = arg_zoeken(args, sleutel);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

const std::string& Opdracht::tekst(std::string_view sleutel) const {
    gevraagd(*this, sleutel, Argsoort::tekst);
    const Json* v = arg_zoeken(args, sleutel);
    if (!v || !v->is_string()) throw std::logic_error(fmt::format("{}: {}", naam, ontbreekt(sleutel)));
    return v->get_ref<const std::string&>();
}

std::optional<std::string> Opdracht::tekst_optie(std::string_view sleutel) const {
    gevraagd(*this, sleutel, Argsoort::tekst);
    const Json* v = arg_zoeken(args, sleutel);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

bool Opdracht::waar(std::string_view sleutel) const {
    gevraagd(*this, sleutel, Argsoort::waarheid);
    const Json* v = arg_zoeken(args, sleutel);
    return v && *v == Json(true);
}

const Json& Opdracht::waarde(std::string_view sleutel) const {
    static const Json leeg;
    const Argument* a = nullptr;
    if (verklaring) {
        for (const auto& x : verklaring->args)
            if (x.sleutel == sleutel) a = &x;
        if (!a) throw std::logic_error(fmt::format("{} leest argument {}, dat het niet verklaart", naam, sleutel));
    }
    const Json* v = arg_zoeken(args, sleutel);
    if (!v || (a && !van_soort(*v, a->soort))) return leeg;
    return *v;
}

bool Opdracht::gegeven(std::string_view sleutel) const {
    if (verklaring && std::ranges::none_of(verklaring->args, [&](const Argument& a) { return a.sleutel == sleutel; }))
        throw std::logic_error(fmt::format("{} leest argument {}, dat het niet verklaart", naam, sleutel));
    return args.is_object() && args.contains(sleutel);
}

bool Opdracht::slot_vast() const {
    if (verklaring && verklaring->slot == Slotvorm::geen)
        throw std::logic_error(fmt::format("{} neemt het slot van de database, maar verklaart dat het dat nooit doet", naam));
    return slot_vast_;
}

Db& Opdracht::db() const {
    if (!slot_vast_) throw std::logic_error(fmt::format("{} vraagt de verbinding zonder het slot van de frame", naam));
    return staat.db;
}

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
    auto [it, nieuw] = exact_.try_emplace(std::string(naam), Ingang{std::move(arm), bits, nullptr});
    if (!nieuw) dubbel_.emplace_back(naam);
}

void ArmRegister::opdracht(Verklaring v) {
    if (v.sleutelbos && v.slot == Slotvorm::handler)
        throw std::logic_error(fmt::format("{} vraagt de sleutelbos, maar houdt het slot van de database voor de hele "
                                           "handler vast",
                                           v.naam));
    std::uint32_t bits = 0;
    for (auto w : v.wachten) bits |= 1u << static_cast<unsigned>(w);
    const std::string naam(v.naam);
    auto verklaring = std::make_shared<const Verklaring>(std::move(v));
    // The name's view must outlive the caller's: it is looked up by the map's own key.
    auto [it, nieuw] = exact_.try_emplace(naam, Ingang{verklaring->arm, bits, verklaring});
    if (!nieuw) dubbel_.emplace_back(naam);
}

const Verklaring* ArmRegister::verklaring(std::string_view naam) const {
    auto it = exact_.find(naam);
    return it == exact_.end() ? nullptr : it->second.verklaring.get();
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

void ArmRegister::poort_zetten(Poort poort) { poort_ = std::move(poort); }

ArmRegister::Treffer ArmRegister::vinden(std::string_view naam) const {
    if (auto it = exact_.find(naam); it != exact_.end())
        return {&it->second.arm, it->second.wachten, it->second.verklaring.get()};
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
// So is SQLite's running out of memory under the opdracht, whatever text a module wrapped
// around SQLite's own (a reader of a user's file that told it by the file's name forgot it).
Fout opslag_of(Fout f, std::string_view naam) {
    if (Db::draad_opslagfout() != 0) return Fout(opslagfout_tekst(Db::draad_opslagfout()), Foutsoort::opslag);
    if (Db::draad_schade() != 0) return Fout(schade_tekst(), Foutsoort::opslag);
    if (Db::draad_geheugentekort()) return geheugen_tekort_voor(opdracht_als_werk(naam));
    return f;
}

// The first declared argument that is missing or of another type, as its refusal.
Uitkomst<void> args_toetsen(const Verklaring& v, const Json& args) {
    for (const auto& a : v.args) {
        if (!a.verplicht) continue;
        const Json* w = arg_zoeken(args, a.sleutel);
        if (w && van_soort(*w, a.soort)) continue;
        return fout(a.weigering ? std::string(tekst(*a.weigering)) : ontbreekt(a.sleutel), Foutsoort::ongeldig);
    }
    return gelukt();
}

// A failure any opdracht can meet, whatever it declares.
bool altijd_mogelijk(Foutsoort s) {
    return s == Foutsoort::ongeldig || s == Foutsoort::geweigerd || s == Foutsoort::niet_aangemeld ||
           s == Foutsoort::opslag || s == Foutsoort::fout || s == Foutsoort::herstart;
}

// What a handler gave that its declaration does not say is a slip of the program, not of the
// request: the reply stands as the handler gave it, and the log says which declaration to
// mend.
void verklaring_nagaan(const Verklaring& v, const Uitkomst<Json>& antwoord, const std::vector<Melding>& meldingen) {
    if (!antwoord) {
        const auto s = antwoord.error().soort;
        if (!altijd_mogelijk(s) && std::ranges::find(v.fouten, s) == v.fouten.end())
            logregel_schrijven(fmt::format("opdracht {} gaf een fout van de soort {}, die het niet verklaart", v.naam,
                                           foutsoort_naam(s)));
        return;
    }
    for (const auto& m : meldingen)
        if (std::ranges::find(v.meldingen, std::string_view(m.soort)) == v.meldingen.end())
            logregel_schrijven(
                fmt::format("opdracht {} meldt een wijziging {}, die het niet verklaart", v.naam, m.soort));
}

}  // namespace

Uitkomst<Json> opdracht_uitvoeren(const ArmRegister& arms, const Diensten& diensten, DatabaseStaat& staat,
                                  const Aanroeper& aanroeper, std::string_view naam, const Json& args,
                                  std::vector<Melding>* gemeld) {
    // A lock left sound by an earlier request's shortage of memory is none of this one's.
    (void)na_tekort_gezond_gelaten();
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
                if (!p) return fout(opslag_of(p.error(), naam));
                effectief = std::move(*p);
            } else {
                effectief = aanroeper;
            }
            if (treffer.wachten) bewaakt = arms.bewaken(treffer.wachten, staat.db, args);
            if (!bewaakt) bewaakt = fout(opslag_of(bewaakt.error(), naam));
        }

        // 4: activity, also for open opdrachten, unknown names and refused guards.
        auto& reg = sessie_register(staat);
        reg.activiteit(effectief);
        if (!bewaakt) return fout(bewaakt.error());

        // 5: match, check the arguments, and run.
        if (!treffer.arm) return fout(onbekend_commando(naam), Foutsoort::ongeldig);
        Opdracht op(staat, diensten, effectief, naam, args);
        op.verklaring = treffer.verklaring;
        if (treffer.verklaring)
            if (auto r = args_toetsen(*treffer.verklaring, args); !r) return fout(r.error());
        Db::draad_opslagfout_wissen();
        Uitkomst<Json> antwoord;
        std::optional<DraadOpdracht> draad;
        std::optional<DraadOpdrachtMarkering> markering;
        if (treffer.verklaring) markering.emplace(draad.emplace(DraadOpdracht{naam, treffer.verklaring->sleutelbos}));
        if (treffer.verklaring && treffer.verklaring->slot == Slotvorm::handler) {
            auto slot = staat_vergrendelen(staat);
            if (!slot) return fout(slot.error());
            op.slot_vast_ = true;
            antwoord = (*treffer.arm)(op);
            op.slot_vast_ = false;
        } else {
            antwoord = (*treffer.arm)(op);
        }
        markering.reset();
        if (!antwoord) antwoord = fout(opslag_of(antwoord.error(), naam));
        if (treffer.verklaring) verklaring_nagaan(*treffer.verklaring, antwoord, op.meldingen);
        if (!antwoord) return antwoord;

        // 6: notices only after success, and never under the state lock (the arm's locked
        // sections have ended by now).
        for (const auto& m : op.meldingen) reg.wijziging_melden(m.soort, m.id, m.nieuw, effectief);
        if (gemeld) gemeld->insert(gemeld->end(), op.meldingen.begin(), op.meldingen.end());
        return antwoord;
    } catch (const std::bad_alloc&) {
        // A shortage of memory of this opdracht, no fault: what it took is given back, the
        // state lock it unwound through stayed sound, and the next request works.
        (void)na_tekort_gezond_gelaten();
        return fout(geheugen_tekort_voor(opdracht_als_werk(naam)));
    } catch (...) {
        // An arm that throws is a fault of the program: it becomes a crash report. A lock that
        // it unwound through as if it were a shortage of memory is poisoned now after all; and
        // with the lock poisoned nothing more works here until the program starts again.
        if (VergiftigbaarSlot* s = na_tekort_gezond_gelaten()) s->vergiftigen();
        std::string bericht = paniek_bericht(std::current_exception());
        paniek_melden(bericht);
        return fout(paniek_antwoord(naam, bericht), staat.slot.vergiftigd() ? Foutsoort::herstart : Foutsoort::fout);
    }
}

}  // namespace vz
