#include "kern/paniek.h"
#include "platform/direct.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "kern/geheim.h"
#include "kern/geheugen.h"
#include "kern/taal.h"


namespace vz {

namespace {

std::string soortnaam(const Json& w) {
    switch (w.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a sequence";
        case Json::value_t::object: return "a map";
        case Json::value_t::number_float: return "a floating point number";
        default: return "an integer";
    }
}

// The JSON reader's description of a mismatch: "invalid type: <found>, expected <wanted>".
std::string mismatch(const Json& w, std::string_view verwacht) {
    std::string gevonden = soortnaam(w);
    if (w.is_string()) gevonden = "string " + w.dump();
    else if (w.is_boolean()) gevonden = std::string("boolean `") + (w.get<bool>() ? "true" : "false") + "`";
    else if (w.is_number_integer()) gevonden = "integer `" + w.dump() + "`";
    else if (w.is_number_float()) gevonden = "floating point `" + w.dump() + "`";
    else if (w.is_null()) gevonden = "null";
    return "invalid type: " + gevonden + ", expected " + std::string(verwacht);
}

}  // namespace

const Json* DirectArgs::zoek(std::string_view sleutel) const {
    if (!args_.is_object()) return nullptr;
    auto it = args_.find(std::string(sleutel));
    return it == args_.end() ? nullptr : &*it;
}

std::string DirectArgs::ontbreekt(std::string_view sleutel) const {
    return verkeerd(sleutel, "command " + opdracht_ + " missing required key " + std::string(sleutel));
}

std::string DirectArgs::verkeerd(std::string_view sleutel, std::string_view reden) const {
    return "invalid args `" + std::string(sleutel) + "` for command `" + opdracht_ + "`: " + std::string(reden);
}

Uitkomst<std::string> DirectArgs::tekst(std::string_view s) const {
    const Json* w = zoek(s);
    if (!w) return fout(ontbreekt(s));
    if (!w->is_string()) return fout(verkeerd(s, mismatch(*w, "a string")));
    return w->get<std::string>();
}

Uitkomst<std::optional<std::string>> DirectArgs::tekst_optie(std::string_view s) const {
    const Json* w = zoek(s);
    if (!w || w->is_null()) return std::optional<std::string>{};
    if (!w->is_string()) return fout(verkeerd(s, mismatch(*w, "a string")));
    return std::optional<std::string>(w->get<std::string>());
}

Uitkomst<std::int64_t> DirectArgs::geheel(std::string_view s) const {
    const Json* w = zoek(s);
    if (!w) return fout(ontbreekt(s));
    if (w->is_number_unsigned() && w->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        return fout(verkeerd(s, "invalid value: integer `" + w->dump() + "`, expected i64"));
    if (!w->is_number_integer()) return fout(verkeerd(s, mismatch(*w, "i64")));
    return w->get<std::int64_t>();
}

Uitkomst<std::optional<std::int64_t>> DirectArgs::geheel_optie(std::string_view s) const {
    const Json* w = zoek(s);
    if (!w || w->is_null()) return std::optional<std::int64_t>{};
    auto g = geheel(s);
    if (!g) return fout(g.error());
    return std::optional<std::int64_t>(*g);
}

Uitkomst<std::uint64_t> DirectArgs::natuurlijk(std::string_view s) const {
    const Json* w = zoek(s);
    if (!w) return fout(ontbreekt(s));
    if (w->is_number_integer() && !w->is_number_unsigned() && w->get<std::int64_t>() < 0)
        return fout(verkeerd(s, "invalid value: integer `" + w->dump() + "`, expected u64"));
    if (!w->is_number_integer()) return fout(verkeerd(s, mismatch(*w, "u64")));
    return w->get<std::uint64_t>();
}

Uitkomst<bool> DirectArgs::waarheid(std::string_view s) const {
    const Json* w = zoek(s);
    if (!w) return fout(ontbreekt(s));
    if (!w->is_boolean()) return fout(verkeerd(s, mismatch(*w, "a boolean")));
    return w->get<bool>();
}

Uitkomst<std::optional<bool>> DirectArgs::waarheid_optie(std::string_view s) const {
    const Json* w = zoek(s);
    if (!w || w->is_null()) return std::optional<bool>{};
    if (!w->is_boolean()) return fout(verkeerd(s, mismatch(*w, "a boolean")));
    return std::optional<bool>(w->get<bool>());
}

Uitkomst<std::vector<std::int64_t>> DirectArgs::gehelen(std::string_view s) const {
    const Json* w = zoek(s);
    if (!w) return fout(ontbreekt(s));
    if (!w->is_array()) return fout(verkeerd(s, mismatch(*w, "a sequence")));
    std::vector<std::int64_t> uit;
    for (const auto& e : *w) {
        if (!e.is_number_integer() || (e.is_number_unsigned() && e.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)))
            return fout(verkeerd(s, mismatch(e, "i64")));
        uit.push_back(e.get<std::int64_t>());
    }
    return uit;
}

Uitkomst<Json> DirectArgs::waarde(std::string_view s) const {
    const Json* w = zoek(s);
    if (!w) return fout(ontbreekt(s));
    return *w;
}

Json DirectArgs::waarde_optie(std::string_view s) const {
    const Json* w = zoek(s);
    return w ? *w : Json();
}

void DirectRegister::voeg_toe(std::string naam, DirectSoort soort, DirectWerk werk, bool met_taal) {
    if (commandos_.contains(naam)) {
        std::fprintf(stderr, "direct command registered twice: %s\n", naam.c_str());
        std::abort();
    }
    commandos_.emplace(std::move(naam), Commando{soort, std::move(werk), met_taal});
}

bool DirectRegister::bekend(std::string_view naam) const { return commandos_.find(naam) != commandos_.end(); }

std::vector<std::string> DirectRegister::namen() const {
    std::vector<std::string> uit;
    for (const auto& [n, c] : commandos_) uit.push_back(n);
    return uit;
}

namespace {

// The threads of the blocking pool. A task goes to a thread that waits for work, else to a new
// one: every page call runs here, and starting a thread (with its alternate signal stack) for
// each one cost a trivial opdracht a good part of its round. Any number run at once; a thread
// that finished waits for the next task and is never ended (the program ends with them). Where
// no new thread can start (no room for its stack), the task waits for a thread at work to come
// free; with none at work, it runs on the caller's thread.
class Werkers {
public:
    void geven(std::function<void()> taak) {
        std::unique_lock l(m_);
        taken_.push_back(std::move(taak));
        if (wachtend_ >= taken_.size()) {
            // A waiting thread takes it. Woken after the lock is free, so that it does not wake
            // only to wait for it.
            l.unlock();
            cv_.notify_one();
            return;
        }
        ++aan_het_werk_;  // the new thread's, from now on
        l.unlock();
        try {
            std::thread([this] { draaien(); }).detach();
            return;
        } catch (...) {
            // std::system_error (no room for the thread's stack) or std::bad_alloc.
        }
        l.lock();
        --aan_het_werk_;
        if (aan_het_werk_ > 0 || taken_.empty()) return;
        std::function<void()> hier = std::move(taken_.front());
        taken_.pop_front();
        l.unlock();
        uitvoeren(hier);
    }

private:
    // One task, as on a thread of its own: no language of an earlier one. A task answers its
    // own failures; one that still escapes ends neither the thread nor the program.
    static void uitvoeren(std::function<void()>& taak) {
        const Taal voor = taal_byte();
        taal_byte() = TAAL_NIET_GEZET;
        try {
            taak();
        } catch (const std::bad_alloc&) {
            geheugen_tekort_vergeten();
            geheugen_teruggeven();
        } catch (...) {
            paniek_melden(paniek_bericht(std::current_exception()));
        }
        // A task that handled a secret frees its closure (arguments, answer) still marked.
        taak = nullptr;
        geheim_taak_einde();
        taal_byte() = voor;
    }

    void draaien() {
        for (;;) {
            std::function<void()> taak;
            {
                std::unique_lock l(m_);
                --aan_het_werk_;
                ++wachtend_;
                cv_.wait(l, [&] { return !taken_.empty(); });
                --wachtend_;
                ++aan_het_werk_;
                taak = std::move(taken_.front());
                taken_.pop_front();
            }
            uitvoeren(taak);
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> taken_;
    std::size_t wachtend_ = 0;   // threads waiting for a task
    std::size_t aan_het_werk_ = 0;  // threads at a task, or starting for one
};

}  // namespace

void blokkerend_uitvoeren(std::function<void()> taak) {
    // Never destroyed: its threads wait on it until the program ends.
    static Werkers* const werkers = new Werkers;
    werkers->geven(std::move(taak));
}

DirectRegister::DirectRegister() {
    static const Diensten zonder_buren;
    diensten_ = &zonder_buren;
}

bool DirectRegister::uitvoeren(const std::string& naam, Json args, std::shared_ptr<PlatformStaat> staat,
                               Toepassing* toepassing, DirectAntwoord antwoord, const Vensterdraad& vensterdraad) const {
    if (naam.size() < 3 || naam.size() > 24) return false;
    auto it = commandos_.find(naam);
    if (it == commandos_.end()) return false;
    const Commando& c = it->second;
    // The arguments travel with the work: the task may outlive this call.
    auto werk = [c, naam, args = std::move(args), staat = std::move(staat), toepassing, antwoord = std::move(antwoord),
                 diensten = diensten_]() {
        DirectContext ctx{staat, toepassing, DirectArgs(naam, args), NL, *diensten};
        Uitkomst<Json> u;
        try {
            if (c.met_taal) {
                auto t = ctx.args.tekst_optie("taal");
                if (!t) {
                    antwoord(fout(t.error()));
                    return;
                }
                ctx.taal = taal_code(t->value_or(""));
                u = met_taal(ctx.taal, [&] { return c.werk(ctx); });
            } else {
                u = c.werk(ctx);
            }
        } catch (const std::bad_alloc&) {
            // A shortage of memory of this command: what it took is back, and it says so.
            u = fout(c.met_taal ? met_taal(ctx.taal, [&] { return geheugen_tekort_voor(opdracht_als_werk(naam)); })
                                : geheugen_tekort_voor(opdracht_als_werk(naam)));
        } catch (...) {
            std::string bericht = paniek_bericht(std::current_exception());
            paniek_melden(bericht);
            // A dialog command that failed is told as a failure too: only the user's own cancel
            // answers null. In the caller's language, as its other answers are.
            u = fout(c.met_taal ? met_taal(ctx.taal, [&] { return paniek_antwoord(naam, bericht); })
                                : paniek_antwoord(naam, bericht),
                     Foutsoort::fout);
        }
        antwoord(std::move(u));
    };
    if (c.soort == DirectSoort::Inline || c.soort == DirectSoort::Synchroon) {
        if (vensterdraad) vensterdraad(std::move(werk));
        else werk();
    } else {
        blokkerend_uitvoeren(std::move(werk));
    }
    return true;
}

}  // namespace vz
