// The part of the application state that this layer reads: the routing (route.h), the side
// files (verbinding.h) and the direct commands (direct.h). The application state of the
// program (app/appstaat.h) extends it with what only start-up knows, among which the reason
// why no data can be reached; the routing asks for that text through geen_gegevens_tekst.
//
// Only `config` changes after start-up has built the state, under `config_slot`, which is
// held briefly and never across a network call.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "db/staat.h"
#include "kern/dispatcher.h"
#include "platform/config.h"

namespace vz {

class HoofdVerbinding;  // a workstation's link to its main computer

struct PlatformStaat {
    PlatformStaat() = default;
    PlatformStaat(const PlatformStaat&) = delete;
    PlatformStaat& operator=(const PlatformStaat&) = delete;
    virtual ~PlatformStaat() = default;

    Aanroeper aanroeper;  // this window: 16 lower-case hex digits, and gebruikersnaam_lezen
    std::string gegevensmap;  // the data folder, profile level included

    mutable std::mutex config_slot;  // guards `config`; also held across a write of verbinding.json
    Config config;

    std::shared_ptr<DatabaseStaat> database;
    std::shared_ptr<HoofdVerbinding> hoofd;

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
