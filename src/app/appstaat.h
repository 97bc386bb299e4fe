// The application state: built once by the setup step, shared (reference counted) by
// `call`, the direct commands, the event pump and the backup thread for the rest of the
// run. The part that the routing and the side files read is platform's (platform/staat.h).
// Only `config`, `lopend_koppelverzoek` and `offline_tekst` change after it is built, each
// under its own lock, which is held briefly and never across a network call.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "opwaardering/openen.h"
#include "kern/uitkomst.h"
#include "platform/staat.h"

namespace vz {

class HoofdServer;  // the main computer's server (main computer and workstations)
class RelayStaat;   // the main computer's relay side

// Why no data can be reached.
struct RedenNietGekoppeld {};
struct RedenTekst {
    std::string tekst;  // already in the start-up language
};
struct RedenFout {
    DatabaseOpenFout fout;  // the database could not be opened
};
using Reden = std::variant<RedenNietGekoppeld, RedenTekst, RedenFout>;

// The chosen database file was missing at start.
struct DbWeg {
    std::string pad;                  // the missing file
    std::optional<std::string> nieuw;  // where a new empty database may be made
};

// Why no data can be reached, in the thread's language ("Deze werkplek is nog niet
// gekoppeld aan een hoofdcomputer." for none and NietGekoppeld).
std::string geen_gegevens_reden(const std::optional<Reden>& reden);

struct AppStaat : PlatformStaat {
    std::optional<Reden> reden;
    std::string modus;  // exactly "alleen", "hoofd" or "werkplek"
    std::optional<DbWeg> db_weg;

    std::shared_ptr<HoofdServer> server;
    std::shared_ptr<RelayStaat> relay;

    mutable std::mutex koppel_slot;
    std::optional<Json> lopend_koppelverzoek;

    mutable std::mutex offline_slot;
    std::optional<std::string> offline_tekst;

    std::string geen_gegevens_tekst() const override { return geen_gegevens_reden(reden); }
};

}  // namespace vz
