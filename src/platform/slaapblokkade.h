// Keeping the computer awake: while a `Slaapblokkade` lives, systemd-logind holds off sleep.
//
// It is logind's inhibitor lock (org.freedesktop.login1.Manager.Inhibit, what "sleep", mode
// "block") on the system bus: logind hands back a file descriptor, and the lock lasts as long
// as that descriptor is open. Dropping the object closes it, and sleep is allowed again at once.
//
// Where no system bus runs or logind does not answer (a container, CI), there is nothing to
// hold: `logind_slaap_blokkeren` gives none, within a short time limit, and the caller goes on
// without it. Safe from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace vz {

class Slaapblokkade {
public:
    virtual ~Slaapblokkade() = default;
};

// Makes a hold, or none when none can be had. Tests hand in their own.
using SlaapblokkadeMaker = std::function<std::unique_ptr<Slaapblokkade>()>;

// logind's inhibitor lock in the name of this program with `waarom` as its reason; none when
// logind does not answer within two seconds.
std::unique_ptr<Slaapblokkade> logind_slaap_blokkeren(std::string_view waarom);

}  // namespace vz
