// The opdracht dispatcher: one frame, and a registry of arms.
//
// Every opdracht that runs on the computer holding the database passes through
// opdracht_uitvoeren. The frame, in order:
//   1. take the database state lock (a poisoned lock is the reply; nothing else happens);
//   2. run the sign-in gate with the caller as given; a refusal is the reply, unchanged,
//      and no activity is recorded;
//   3. still under that lock, the guards the arm asked for when it registered, each of a
//      kind that some module supplied (ArmRegister::bewaking); when there are any, the gate
//      and they read inside one read transaction (db's Leesmoment);
//   4. release the lock, record the effective caller's activity in the session registry; a
//      guard's refusal is the reply now, and the arm does not run;
//   5. match the name: an exact name runs its arm, else the prefix rules ("woo_",
//      "bulkmail_"/"emailafmeld"), else "Onbekend commando: " and the name;
//   6. after the arm succeeded (and so after it released the state lock), publish the
//      change notices it asked for, under the effective caller.
// The frame itself knows no opdracht and reads no table: what an opdracht may not touch is
// said by the module whose rule it is.
// An exception that escapes any step is a fault of the program: it goes to the panic hook
// (kern/paniek.h, a crash report once the program entry set it) and the reply names the
// opdracht and holds "panicked".
//
// An arm reads its arguments, takes or checks edit locks, locks the state for its own
// database work (Opdracht::vergrendeld), calls one handler and asks for notices with
// Opdracht::melden. It holds no logic of its own.
//
// Each module folder exports `void registreer_<module>(ArmRegister&)` that adds its arms
// (exact names from the one list in opdrachtnamen.h, or one of its prefixes); start-up
// calls them all from alle_arms_registreren (app/registratie.h). A registered name that is not
// in the list, or one registered twice, is a programming fault that the tests catch.
//
// Thread safety: an ArmRegister is filled once, then only read; any number of threads may
// run opdracht_uitvoeren at once. Lock order: edit locks before the state lock; the state
// lock before the registry mutex; notices after the state lock is released.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/staat.h"
#include "kern/diensten.h"
#include "kern/slot.h"
#include "kern/uitkomst.h"

namespace vz {

// Who asks: the session id and the display name. The gate may hand back another record
// (the signed-in user's name); every step after the gate uses that effective caller.
struct Aanroeper {
    std::string sessie;
    std::string naam;
};

// A change notice an arm wants published once it has succeeded.
struct Melding {
    std::string soort;
    std::int64_t id = 0;
    bool nieuw = false;
};

class SessieRegister;

// Until none is waiting for the state lock, or `hoogstens` has gone.
inline constexpr std::chrono::milliseconds VOORRANG_HOOGSTENS{20};
void voorrang_geven(DatabaseStaat& staat, std::chrono::milliseconds hoogstens = VOORRANG_HOOGSTENS);

// What one arm is given for one request.
class Opdracht {
public:
    Opdracht(DatabaseStaat& staat, const Diensten& diensten, const Aanroeper& aanroeper, std::string_view naam,
             const Json& args);

    DatabaseStaat& staat;
    const Diensten& diensten;    // the program's services (kern/diensten.h)
    const Aanroeper& aanroeper;  // the effective caller
    std::string_view naam;       // the opdracht name as asked
    const Json& args;            // any JSON value; a non-object has no keys

    SessieRegister& sessies() const;

    // Runs f(Db&) under the database state lock and gives its result; a poisoned lock gives
    // its text without calling f. The lock is released before this returns.
    template <class F>
    auto vergrendeld(F&& f) -> decltype(f(std::declval<Db&>())) {
        auto slot = staat_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        return f(staat.db);
    }

    // The same for one part of work done in parts that nobody is waiting for (a counter at
    // start): whoever is already waiting for the lock has it first, so that a long count
    // delays them by one part at most. Waits for them no longer than `hoogstens`.
    template <class F>
    auto na_anderen_vergrendeld(F&& f, std::chrono::milliseconds hoogstens = VOORRANG_HOOGSTENS)
        -> decltype(f(std::declval<Db&>())) {
        voorrang_geven(staat, hoogstens);
        return vergrendeld(std::forward<F>(f));
    }

    // Asks for a notice to be published after success (the frame does it, after unlock).
    void melden(std::string soort, std::int64_t id, bool nieuw = false) {
        meldingen.push_back(Melding{std::move(soort), id, nieuw});
    }
    std::vector<Melding> meldingen;
};

using Arm = std::function<Uitkomst<Json>(Opdracht&)>;

// Kinds of guard. An arm names the kinds that apply to it when it registers; the module that
// owns the rule supplies the guard of that kind.
enum class Wachtsoort : std::uint8_t {
    // The opdracht acts on the document args.cardsHandle as on a real document (sends, pays,
    // reminds, copies, credits or deletes it).
    document,
};

// A guard: (connection, arguments) -> nothing, or the refusal text. Runs under the database
// state lock, after the gate, before the arm.
using Bewaking = std::function<Uitkomst<void>(Db&, const Json&)>;

// What a module tells about its own data for its key of the optional modules (kern/modules.h):
// how much of it there is, 0 when none or when it cannot be read. Runs under the state lock.
using ModuleStand = std::function<std::int64_t(Db&)>;
using ModuleStanden = std::vector<std::pair<std::string, ModuleStand>>;

// The sign-in gate: (connection, database path, caller as given, name, arguments) -> the
// effective caller, or the refusal text. Runs under the database state lock.
using Poort = std::function<Uitkomst<Aanroeper>(Db&, const std::string&, const Aanroeper&, std::string_view,
                                                const Json&)>;

class ArmRegister {
public:
    // An exact opdracht name, with the kinds of guard that apply to it. A second registration
    // of the same name is kept out and remembered (dubbel), so a test can name it.
    void exact(std::string_view naam, Arm arm, std::initializer_list<Wachtsoort> wachten = {});
    // A prefix rule ("woo_", "bulkmail_", "emailafmeld"), tried after the exact names.
    void voorvoegsel(std::string_view voorvoegsel, Arm arm);
    // The sign-in gate; without one every opdracht passes with the caller as given.
    void poort_zetten(Poort poort);
    // A guard of one kind; it runs for every exact name registered with that kind. Several
    // guards of one kind run in the order they were added.
    void bewaking(Wachtsoort soort, Bewaking b);

    // The arm for a name: exact first, then the prefix rules; nullptr when unknown.
    const Arm* zoeken(std::string_view naam) const;
    // The same with the kinds of guard the exact name asked for (a bit per Wachtsoort).
    struct Treffer {
        const Arm* arm = nullptr;
        std::uint32_t wachten = 0;
    };
    Treffer vinden(std::string_view naam) const;

    std::vector<std::string> exacte_namen() const;
    std::vector<std::string> voorvoegsels() const;
    const std::vector<std::string>& dubbel() const { return dubbel_; }
    const Poort& poort() const { return poort_; }
    // The state provider of a module key. The list is shared by every copy of this register,
    // so an arm registered before the providers (the core's "modules") still sees them all.
    void modulestand(std::string_view sleutel, ModuleStand stand) { standen_->emplace_back(sleutel, std::move(stand)); }
    std::shared_ptr<const ModuleStanden> modulestanden() const { return standen_; }

    // Whether the name was registered with that kind of guard.
    bool bewaakt(std::string_view naam, Wachtsoort soort) const;

    // The guards of the kinds in `wachten` (Treffer::wachten), in the order they were added;
    // the first refusal is the answer. Call under the state lock.
    Uitkomst<void> bewaken(std::uint32_t wachten, Db& db, const Json& args) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    struct Ingang {
        Arm arm;
        std::uint32_t wachten = 0;  // bit per Wachtsoort
    };
    std::unordered_map<std::string, Ingang, Hash, std::equal_to<>> exact_;
    std::vector<std::pair<Wachtsoort, Bewaking>> bewakingen_;
    std::shared_ptr<ModuleStanden> standen_ = std::make_shared<ModuleStanden>();
    std::vector<std::pair<std::string, Arm>> voorvoegsels_;
    std::vector<std::string> dubbel_;
    Poort poort_;
};

// The frame. Synchronous: runs on the caller's thread (a blocking task). The reply is the
// arm's JSON value or one message text in the thread's language. The value may be a written
// answer (kern/jsontekst.h), its text already; the frame passes it on as any other.
// `diensten` is handed to the arm through its opdracht.
Uitkomst<Json> opdracht_uitvoeren(const ArmRegister& arms, const Diensten& diensten, DatabaseStaat& staat,
                                  const Aanroeper& aanroeper, std::string_view naam, const Json& args);

// The session registry of an open database (made on first use when the opener did not).
SessieRegister& sessie_register(DatabaseStaat& staat);

// Reply of an unknown name: "Onbekend commando: " and the name (the same in every language).
std::string onbekend_commando(std::string_view naam);

}  // namespace vz
