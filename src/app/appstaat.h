// The application state: built once by the setup step, shared (reference counted) by
// `call`, the direct commands, the event pump and the backup thread for the rest of the
// run. Only `config`, `lopend_koppelverzoek` and `offline_tekst` change after it is
// built, each under its own lock, which is held briefly and never across a network call.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "opwaardering/openen.h"
#include "db/staat.h"
#include "kern/dispatcher.h"
#include "kern/uitkomst.h"

namespace vz {

class HoofdServer;      // the main computer's server (main computer and workstations)
class RelayStaat;       // the main computer's relay side
class HoofdVerbinding;  // a workstation's link to its main computer

// The link of a workstation to its main computer, as `verbinding.json` keeps it.
struct HoofdCfg {
    std::string adres;   // address with port
    std::string naam;    // the main computer's name
    std::string fp;      // certificate fingerprint, 64 hexadecimal digits
    std::string token;   // the workstation's access token
    std::optional<std::string> relay;  // the main computer's relay mailbox id
    bool internet = false;             // the link runs over the internet relay
};

// The contents of `verbinding.json`.
struct Config {
    std::string modus;  // "alleen", "hoofd", "werkplek"; anything else counts as "alleen"
    std::optional<HoofdCfg> hoofd;
    std::string taal;   // the screen language as the screen sent it; "" when none
};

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

struct AppStaat {
    std::optional<Reden> reden;
    std::string modus;  // exactly "alleen", "hoofd" or "werkplek"
    Aanroeper aanroeper;  // this window: 16 lower-case hex digits, and gebruikersnaam_lezen
    std::string gegevensmap;  // the data folder, profile level included
    std::optional<DbWeg> db_weg;

    mutable std::mutex config_slot;  // guards `config`; also held across a write of verbinding.json
    Config config;

    std::shared_ptr<DatabaseStaat> database;
    std::shared_ptr<HoofdServer> server;
    std::shared_ptr<RelayStaat> relay;
    std::shared_ptr<HoofdVerbinding> hoofd;

    mutable std::mutex koppel_slot;
    std::optional<Json> lopend_koppelverzoek;

    mutable std::mutex offline_slot;
    std::optional<std::string> offline_tekst;

    // A copy of `config` taken under its lock.
    Config config_kopie() const {
        std::lock_guard l(config_slot);
        return config;
    }
};

}  // namespace vz
