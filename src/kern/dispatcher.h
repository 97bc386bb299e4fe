// The opdracht dispatcher: one frame, and a registry of declared opdrachten.
//
// Every opdracht that runs on the computer holding the database passes through
// opdracht_uitvoeren. Each is registered as a declaration (Verklaring): its name from the one
// list (kern/opdrachtnamen.h), its arguments as a small typed schema, how it holds the
// database state lock, the guards that apply, the tables it needs, the notices it may
// publish, the kinds of failure it may give, and the handler. The frame, in order:
//   1. take the database state lock (a poisoned lock is the reply; nothing else happens);
//   2. run the sign-in gate with the caller as given; a refusal is the reply, unchanged,
//      and no activity is recorded;
//   3. still under that lock, the guards the declaration names, each of a kind that some
//      module supplied (ArmRegister::bewaking); when there are any, the gate and they read
//      inside one read transaction (db's Leesmoment);
//   4. release the lock, record the effective caller's activity in the session registry; a
//      guard's refusal is the reply now, and the handler does not run;
//   5. find the declaration ("Onbekend commando: " and the name when there is none), check
//      the arguments against its schema (the first argument that is missing or of the wrong
//      type is the reply, with its declared text), then run the handler: under the state
//      lock for the whole handler (Slotvorm::handler), or with the handler taking it around
//      its own phases (Slotvorm::fase), or without it (Slotvorm::geen);
//   6. after the handler succeeded (and so after the state lock is released), publish the
//      change notices it asked for, under the effective caller.
// The frame itself knows no opdracht and reads no table: what an opdracht may not touch is
// said by the module whose rule it is.
// An exception that escapes any step is a fault of the program: it goes to the panic hook
// (kern/paniek.h, a crash report once the program entry set it) and the reply names the
// opdracht and holds "panicked"; when it left the state lock poisoned, the reply is of the
// kind Foutsoort::herstart, as every later one is. Reading an argument the declaration does
// not name, or taking the state lock in a way the declaration does not say, is such a fault.
// A failed allocation (std::bad_alloc, SQLite's out-of-memory) is none: the opdracht's own
// shortage of memory, answered as "not enough memory for" the opdracht in the caller's
// language, with no report, the lock sound (kern/slot.h).
//
// A handler takes its checked arguments from the Opdracht (geheel, tekst, ...), takes or
// checks edit locks, does its database work, calls the module's functions and asks for
// notices with Opdracht::melden. It holds no logic of its own, and never dispatches on its
// own name: two opdrachten are two declarations.
//
// Each module folder exports `void registreer_<module>(ArmRegister&)` that declares its
// opdrachten; start-up calls them all from alle_arms_registreren (app/registratie.h). A
// declared name that is not in the list, or one declared twice, is a programming fault that
// the tests catch; so is a declared table that the completion step at opening does not make.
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
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/staat.h"
#include "kern/diensten.h"
#include "kern/slot.h"
#include "kern/taal.h"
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
struct Verklaring;

// How an opdracht holds the database state lock.
enum class Slotvorm : std::uint8_t {
    // Never: the handler does no database work under the state (it works on files, on the
    // session registry, or hands work to a thread that takes the lock itself).
    geen,
    // For the whole handler: the frame takes it before the handler runs and releases it after;
    // the handler reaches the connection as Opdracht::db().
    handler,
    // Around the handler's own phases (Opdracht::vergrendeld): the calls to outside services,
    // edit locks and waits between them run without it.
    fase,
};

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

    // The declaration this opdracht runs under; nullptr for one built by hand (tests of a
    // handler alone), which may read any argument and lock as it likes.
    const Verklaring* verklaring = nullptr;

    // The declared arguments, already checked by the frame. A required one is there and of its
    // type; an optional one is nothing when missing, null or of another type. Asking for a key
    // the declaration does not name, or with another type than declared, throws (a fault).
    std::int64_t geheel(std::string_view sleutel) const;
    std::optional<std::int64_t> geheel_optie(std::string_view sleutel) const;
    // A declared optional whole number read as a required one is checked (fractions cut toward
    // zero, the range's nearest end beyond it), or "<key> ontbreekt": for an argument that is
    // required only in some cases, checked where the handler comes to it.
    Uitkomst<std::int64_t> geheel_nagaan(std::string_view sleutel) const;
    double getal(std::string_view sleutel) const;
    std::optional<double> getal_optie(std::string_view sleutel) const;
    const std::string& tekst(std::string_view sleutel) const;
    std::optional<std::string> tekst_optie(std::string_view sleutel) const;
    // True only for the JSON value true; false when missing or anything else.
    bool waar(std::string_view sleutel) const;
    // An object, a list or any value as declared; a missing optional one is null.
    const Json& waarde(std::string_view sleutel) const;
    // Whether the request holds the declared key at all, null included: for the few arms
    // that tell an explicit null from a key left out.
    bool gegeven(std::string_view sleutel) const;

    // The connection, for a handler declared Slotvorm::handler (the frame holds the lock).
    Db& db() const;

    // Runs f(Db&) under the database state lock and gives its result; a poisoned lock gives
    // its text without calling f. The lock is released before this returns. Under a
    // declaration that holds the lock for the handler, f runs at once under that hold.
    template <class F>
    auto vergrendeld(F&& f) -> decltype(f(std::declval<Db&>())) {
        if (slot_vast()) return f(staat.db);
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

    // Set by the frame while it holds the state lock for a Slotvorm::handler declaration.
    bool slot_vast_ = false;

private:
    // Whether the frame holds the lock; throws when the declaration says the handler never
    // takes it.
    bool slot_vast() const;
};

using Arm = std::function<Uitkomst<Json>(Opdracht&)>;

// The type of one declared argument.
enum class Argsoort : std::uint8_t {
    geheel,  // a JSON number as a signed 64-bit integer (fractions cut toward zero, the range's
             // nearest end beyond it); a text "12" is not one
    geheel_strikt,  // a JSON integer within the signed 64-bit range: 5.0, "5" and 2^64-1 are none
    getal,   // any JSON number
    tekst,   // a JSON text, unchanged ("" is one)
    waarheid,  // a flag: true only for the JSON value true (never refused)
    object,  // a JSON object
    lijst,   // a JSON array
    waarde,  // any JSON value but null
};

// One argument of an opdracht's schema. `weigering` is the refusal when a required argument
// is missing or of another type, in the request's language; without one it is the key
// followed by " ontbreekt", as every opdracht has answered.
struct Argument {
    std::string_view sleutel;
    Argsoort soort = Argsoort::waarde;
    bool verplicht = true;
    const Drietal* weigering = nullptr;
};

// Schema helpers: `arg::geheel("klantId")`, `arg::tekst_optie("zoek")`, `arg::object("klant", &MIJN_TEKST)`.
namespace arg {
constexpr Argument geheel(std::string_view k, const Drietal* w = nullptr) { return {k, Argsoort::geheel, true, w}; }
constexpr Argument geheel_optie(std::string_view k) { return {k, Argsoort::geheel, false, nullptr}; }
constexpr Argument geheel_strikt(std::string_view k, const Drietal* w = nullptr) {
    return {k, Argsoort::geheel_strikt, true, w};
}
constexpr Argument getal(std::string_view k, const Drietal* w = nullptr) { return {k, Argsoort::getal, true, w}; }
constexpr Argument getal_optie(std::string_view k) { return {k, Argsoort::getal, false, nullptr}; }
constexpr Argument tekst(std::string_view k, const Drietal* w = nullptr) { return {k, Argsoort::tekst, true, w}; }
constexpr Argument tekst_optie(std::string_view k) { return {k, Argsoort::tekst, false, nullptr}; }
constexpr Argument vlag(std::string_view k) { return {k, Argsoort::waarheid, false, nullptr}; }
constexpr Argument object(std::string_view k, const Drietal* w = nullptr) { return {k, Argsoort::object, true, w}; }
constexpr Argument object_optie(std::string_view k) { return {k, Argsoort::object, false, nullptr}; }
constexpr Argument lijst(std::string_view k, const Drietal* w = nullptr) { return {k, Argsoort::lijst, true, w}; }
constexpr Argument lijst_optie(std::string_view k) { return {k, Argsoort::lijst, false, nullptr}; }
constexpr Argument waarde(std::string_view k, const Drietal* w = nullptr) { return {k, Argsoort::waarde, true, w}; }
constexpr Argument waarde_optie(std::string_view k) { return {k, Argsoort::waarde, false, nullptr}; }
}  // namespace arg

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

// An opdracht as the frame runs it. Fields in this order, for designated initialisers:
//   r.opdracht({.naam = "klant_get",
//               .args = {arg::geheel("klantId"), arg::vlag("bewerken")},
//               .slot = Slotvorm::fase,
//               .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
//               .arm = arm_klant_get});
struct Verklaring {
    std::string_view naam;
    // Checked in this order before the handler runs; the first refusal is the reply.
    std::vector<Argument> args = {};
    Slotvorm slot = Slotvorm::fase;
    std::vector<Wachtsoort> wachten = {};
    // The tables (or views) the handler reads or writes that not every file made by an older
    // version had: the completion step at opening makes them, so the handler never asks.
    std::vector<std::string_view> tabellen = {};
    // The kinds of change notice the handler may ask for (Opdracht::melden).
    std::vector<std::string_view> meldingen = {};
    // The kinds of failure the handler may give beyond those any opdracht can meet
    // (ongeldig, geweigerd, niet_aangemeld, opslag and fout).
    std::vector<Foutsoort> fouten = {};
    // The handler reads or writes the credential store (platform/sleutelbos.h), whose keyring
    // may wait for its user for as long as the user takes: it does so without the state lock,
    // so such an opdracht never holds the lock for the whole handler (the register refuses
    // Slotvorm::handler with it). In the test build the store fails a call made under the
    // state lock, or from the handler of an opdracht that does not say this.
    bool sleutelbos = false;
    Arm arm = {};
};

class ArmRegister {
public:
    // Declares an opdracht. A second declaration of the same name is kept out and remembered
    // (dubbel), so a test can name it. A declaration that asks the credential store under the
    // lock for the whole handler is a fault of the program (std::logic_error).
    void opdracht(Verklaring v);
    // The declaration of a name; nullptr when unknown.
    const Verklaring* verklaring(std::string_view naam) const;

    // An exact opdracht name, with the kinds of guard that apply to it. A second registration
    // of the same name is kept out and remembered (dubbel), so a test can name it.
    void exact(std::string_view naam, Arm arm, std::initializer_list<Wachtsoort> wachten = {});
    // The sign-in gate; without one every opdracht passes with the caller as given.
    void poort_zetten(Poort poort);
    // A guard of one kind; it runs for every exact name registered with that kind. Several
    // guards of one kind run in the order they were added.
    void bewaking(Wachtsoort soort, Bewaking b);

    // The arm for a name; nullptr when unknown.
    const Arm* zoeken(std::string_view naam) const;
    // The same with the kinds of guard the exact name asked for (a bit per Wachtsoort).
    struct Treffer {
        const Arm* arm = nullptr;
        std::uint32_t wachten = 0;
        const Verklaring* verklaring = nullptr;  // nullptr for a name registered by exact()
    };
    Treffer vinden(std::string_view naam) const;

    std::vector<std::string> exacte_namen() const;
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
        std::shared_ptr<const Verklaring> verklaring;  // nullptr for a name registered by exact()
    };
    std::unordered_map<std::string, Ingang, Hash, std::equal_to<>> exact_;
    std::vector<std::pair<Wachtsoort, Bewaking>> bewakingen_;
    std::shared_ptr<ModuleStanden> standen_ = std::make_shared<ModuleStanden>();
    std::vector<std::string> dubbel_;
    Poort poort_;
};

// The frame. Synchronous: runs on the caller's thread (a blocking task). The reply is the
// arm's JSON value or one message text in the thread's language. The value may be a written
// answer (kern/jsontekst.h), its text already; the frame passes it on as any other.
// `diensten` is handed to the arm through its opdracht. `gemeld`, when given, receives the
// notices the opdracht published (after success), so that the window that asked can follow
// its own change at once, as the ring tells every other session of it.
Uitkomst<Json> opdracht_uitvoeren(const ArmRegister& arms, const Diensten& diensten, DatabaseStaat& staat,
                                  const Aanroeper& aanroeper, std::string_view naam, const Json& args,
                                  std::vector<Melding>* gemeld = nullptr);

// The session registry of an open database (made on first use when the opener did not).
SessieRegister& sessie_register(DatabaseStaat& staat);

// Reply of an unknown name: "Onbekend commando: " and the name (the same in every language).
std::string onbekend_commando(std::string_view naam);

}  // namespace vz
