// The state of sent invoices at the access point: one invoice on demand (`peppol_status`) and
// every open sending of the last 30 days in the background (`peppol_bijwerken`).
//
// A sending is "offered" until the access point says where it is: OUTBOX (on its way), SENT
// (delivered) or FAILED (not delivered, with a reason). SENT and FAILED are final; the
// background refresh no longer asks for them, nor for sendings older than 30 days.
//
// The background refresh starts at most once per 240 seconds in the whole process (every
// workstation's call arrives here), unless asked with `nu`; the moment of the last start is
// kept on a monotonic clock, so setting the wall clock changes nothing.
//
// Locking: the state lock is taken for each group of database steps and never held while a
// request runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "db/staat.h"
#include "kern/diensten.h"
#include "kern/uitkomst.h"
#include "peppol/peppol_client.h"

namespace vz {

// The folder (trimmed, upper-cased) and the reason of a failure (at most 500 characters).
struct PeppolBerichtStand {
    std::string map;
    std::string status;
};

// GET "/message/{id}" and, for a FAILED message, its "/report" (whose failure is ignored).
PeppolAntwoord<PeppolBerichtStand> peppol_bericht_lezen(const PeppolKlant& klant, std::string_view sleutel,
                                                        std::string_view bericht);

// {eerder, meldingen}: refreshes the newest five sendings of one invoice.
Uitkomst<Json> peppol_status(DatabaseStaat& staat, const Sleutelbos& bos, std::int64_t handle);

// When the last background refresh started; one per process, its own mutex.
struct PeppolRem {
    using Klok = std::function<std::chrono::steady_clock::time_point()>;
    std::mutex m;
    std::optional<std::chrono::steady_clock::time_point> laatste;
    static PeppolRem& proces();
};

// {gekeken, gewijzigd[, overgeslagen]}.
Uitkomst<Json> peppol_bijwerken(DatabaseStaat& staat, const Sleutelbos& bos, bool nu,
                                PeppolRem& rem = PeppolRem::proces(),
                                const PeppolRem::Klok& klok = std::chrono::steady_clock::now);

}  // namespace vz
