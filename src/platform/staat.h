// The part of the application state that this layer reads: the routing (route.h), the side
// files (verbinding.h) and the direct commands (direct.h). The application state of the
// program (app/appstaat.h) extends it with what only start-up knows, among which the reason
// why no data can be reached; the routing asks for that text through geen_gegevens_tekst.
//
// Only `config` changes after start-up has built the state, under `config_slot`, which is
// held briefly and never across a network call; the rest (the two roads of the routing among
// it) is set before the state is shared and only read afterwards.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "db/staat.h"
#include "kern/dispatcher.h"
#include "platform/config.h"

namespace vz {

class HoofdVerbinding;  // a workstation's link to its main computer

// The two roads that the routing (route.h) does not own itself:
//   the local one runs an opdracht on this computer's database (the command core);
//   the forwarding one sends it to the main computer (main computer and workstations).
using LokaleWeg = std::function<Uitkomst<Json>(DatabaseStaat&, const Aanroeper&, std::string_view, const Json&)>;
using DoorstuurWeg = std::function<Uitkomst<Json>(HoofdVerbinding&, std::string_view, const Json&)>;

struct PlatformStaat {
    PlatformStaat() = default;
    PlatformStaat(const PlatformStaat&) = delete;
    PlatformStaat& operator=(const PlatformStaat&) = delete;
    virtual ~PlatformStaat() = default;

    Aanroeper aanroeper;  // this window: 16 lower-case hex digits, and gebruikersnaam_lezen
    std::string gegevensmap;  // the data folder, profile level included
    // The credential store that keeps the workstation's token (the program's
    // `Diensten::sleutelbos`).
    Sleutelbos sleutelbos;

    mutable std::mutex config_slot;  // guards `config`; also held across a write of verbinding.json
    Config config;

    std::shared_ptr<DatabaseStaat> database;
    std::shared_ptr<HoofdVerbinding> hoofd;

    // Unset, a local opdracht answers "Onbekend commando: " and the name, and a forwarded one
    // the not-linked text.
    LokaleWeg lokale_weg;
    DoorstuurWeg doorstuur_weg;

    // A copy of `config` taken under its lock.
    Config config_kopie() const {
        std::lock_guard l(config_slot);
        return config;
    }

    // Why neither a database nor a link is there, in the thread's language. Without a
    // reason of start-up's: the text that this workstation is not linked yet.
    virtual std::string geen_gegevens_tekst() const;
};

}  // namespace vz
