// Direct commands: the page's `invoke(naam, args)` for desktop work.
//
// The page calls `invoke` with a command name and an object of named arguments and gets
// a promise that resolves with one JSON value or rejects with one message text. Each
// module folder that owns direct commands exports
//
//     void registreer_direct_<module>(DirectRegister& r);
//
// which adds its commands with `r.voeg_toe(naam, soort, werk, met_taal)`; the program
// entry calls every such function once at start (no static initialisers). A name added
// twice is a programming error and stops the program at start.
//
// A command is a plain function `Uitkomst<Json>(DirectContext&)`:
//   - it reads its arguments through `c.args` in the order its table gives; the first
//     failing read is its answer (return fout(x.error())), before any work;
//   - it reaches data only through the routing of platform/route.h (`opdracht_route_uitvoeren`
//     with `*c.staat`), never through a database handle of its own;
//   - its JSON value resolves the page's promise; its message text rejects it.
//
// Run kinds (where the work runs; the page sees no difference):
//   Soort::Inline, Soort::Synchroon  on the window thread, one at a time: short work only
//                                    (side files, starting a thread, asking the routing);
//   Soort::Blokkerend                 on a thread of the blocking pool; any number at once;
//   Soort::Dialoog                    on a thread of its own that may show a dialog
//                                     (platform/dialogen.h) and wait for the user.
// With `met_taal` the optional argument `taal` is read first ("taal_code": "en" English,
// "de" German, anything else and a missing value Dutch) and the thread's language is set
// to it for the work and put back afterwards; without it the thread's language is left
// alone (the program-wide default applies).
//
// A command that throws is a panic: the panic hook (kern/paniek.h) reports it, and the
// answer names the command and holds "panicked" with the exception's message, for a dialog
// command too (only the user's own cancel answers null). A failed allocation is no panic:
// the answer is "not enough memory for" the command, in its language (kern/geheugen.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/diensten.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

struct PlatformStaat;

// What the window shell offers a command beyond its arguments.
class Toepassing {
public:
    virtual ~Toepassing() = default;
    // Sends the event `naam` with `inhoud` to the page; failures are ignored.
    virtual void gebeurtenis_sturen(const std::string& naam, const Json& inhoud) = 0;
    // Releases the browser, the database and every descriptor and starts the same program
    // with the same command line. Does not return when it succeeds.
    virtual void herstarten() = 0;
    // Sets the main window's title; ignored without a window.
    virtual void titel_zetten(const std::string& titel) = 0;
};

// Reads the arguments of one invoke by key. Every failure is the fixed text
// "invalid args `<key>` for command `<command>`: <reason>".
class DirectArgs {
public:
    DirectArgs(std::string_view opdracht, const Json& args) : opdracht_(opdracht), args_(args) {}

    Uitkomst<std::string> tekst(std::string_view sleutel) const;
    Uitkomst<std::optional<std::string>> tekst_optie(std::string_view sleutel) const;
    Uitkomst<std::int64_t> geheel(std::string_view sleutel) const;
    Uitkomst<std::optional<std::int64_t>> geheel_optie(std::string_view sleutel) const;
    Uitkomst<std::uint64_t> natuurlijk(std::string_view sleutel) const;
    Uitkomst<bool> waarheid(std::string_view sleutel) const;
    Uitkomst<std::optional<bool>> waarheid_optie(std::string_view sleutel) const;
    Uitkomst<std::vector<std::int64_t>> gehelen(std::string_view sleutel) const;
    // Any JSON value; required (null counts as present).
    Uitkomst<Json> waarde(std::string_view sleutel) const;
    // Any JSON value; a missing key gives null.
    Json waarde_optie(std::string_view sleutel) const;

    const Json& ruw() const { return args_; }
    std::string_view opdracht() const { return opdracht_; }

    // The two failure texts, for readers of kinds not covered above.
    std::string ontbreekt(std::string_view sleutel) const;
    std::string verkeerd(std::string_view sleutel, std::string_view reden) const;

private:
    const Json* zoek(std::string_view sleutel) const;
    std::string opdracht_;
    const Json& args_;
};

struct DirectContext {
    std::shared_ptr<PlatformStaat> staat;  // the application state; never null once the setup step has run
    Toepassing* toepassing = nullptr;  // never null in the program; may be null in tests
    DirectArgs args;
    Taal taal = NL;  // the command's language (meaningful with met_taal)
    const Diensten& diensten;  // the program's services (kern/diensten.h)
};

enum class DirectSoort { Inline, Synchroon, Blokkerend, Dialoog };

using DirectWerk = std::function<Uitkomst<Json>(DirectContext&)>;
// The one reply of an invoke (resolve with a value, reject with a text).
using DirectAntwoord = std::function<void(Uitkomst<Json>)>;

class DirectRegister {
public:
    // The commands get `diensten`, which must outlive every command started; without it they
    // get services with no neighbours and the real clock (tests of single commands).
    DirectRegister();
    explicit DirectRegister(const Diensten& diensten) : diensten_(&diensten) {}

    void voeg_toe(std::string naam, DirectSoort soort, DirectWerk werk, bool met_taal = false);
    // A command that may never answer (herstart): the work gets no reply to give.
    bool bekend(std::string_view naam) const;

    // Runs one invoke. Answers false (and does nothing else) for an unknown name; the
    // window shell then rejects with "Command <naam> not found". Otherwise the command
    // runs in its kind and `antwoord` is called exactly once, on whatever thread the work
    // ended (never for a restart that succeeded). The work keeps `args` for itself (moved in,
    // or copied from a caller that keeps its own). The kinds of the window thread run through
    // `vensterdraad` (which queues them there) when one is given, else here: call without it
    // from the window thread only.
    using Vensterdraad = std::function<void(std::function<void()>)>;
    bool uitvoeren(const std::string& naam, Json args, std::shared_ptr<PlatformStaat> staat,
                   Toepassing* toepassing, DirectAntwoord antwoord, const Vensterdraad& vensterdraad = {}) const;

    std::vector<std::string> namen() const;

private:
    struct Commando {
        DirectSoort soort;
        DirectWerk werk;
        bool met_taal;
    };
    std::map<std::string, Commando, std::less<>> commandos_;
    const Diensten* diensten_;
};

// Runs `taak` on a thread of the blocking pool: one that waits for work, else a new one (the
// pool grows as needed and keeps its threads).
void blokkerend_uitvoeren(std::function<void()> taak);

}  // namespace vz
