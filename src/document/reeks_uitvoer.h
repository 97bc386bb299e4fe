// Series output, the desktop side: many documents printed, merged into one PDF ("samen") or
// saved as one PDF each in a folder ("los"), driven by the direct commands
//
//   reeks_kies_map {begin, taal}  -> the chosen folder, or null
//   reeks_uitvoer {cardsHandles, uitvoer, voorwaarden, zonderLogos, stempel?, exemplaren,
//                  map?, naam?, taal?} -> the outcome object, or one message text
//   reeks_stop {}                 -> null; the running series takes no new document
//
// One series runs at a time in the process. Names and HTML come along the routing
// (opdrachten reeks_namen and document_html), so a workstation makes its PDFs itself; the
// page follows the work through the event "reeks" {klaar, totaal, nummer, fouten, fase}.
// At most three PDFs are in the making at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"
#include "platform/direct.h"
#include "platform/staat.h"

namespace vz {

struct ReeksInvoer {
    std::vector<std::int64_t> cards_handles;
    std::string uitvoer;
    bool voorwaarden = false;
    bool zonder_logos = false;
    std::string stempel;
    std::uint64_t exemplaren = 1;  // clamped to 1..10 by the job
    std::string map;
    std::string naam;
};

// Runs one series in the calling thread's language; `app` may be null (no events). The PDFs
// are made by the maker and within the limits of `diensten`, which must outlive the run.
Uitkomst<Json> reeks_starten(const ReeksInvoer& in, const std::shared_ptr<PlatformStaat>& staat, Toepassing* app,
                             const Diensten& diensten);

// The stamp laid across every page: at most 30 characters, without < > & ' ", before the
// last closing body tag (any case), else at the end. Blank after cleaning: no stamp.
std::string stempel_invoegen(std::string html, std::string_view stempel);

// A file name from the names opdracht made safe to create in a chosen folder (it may come
// from a main computer): file-name characters become hyphens, at most 240 bytes (the
// ".pdf" end kept), and "", "." and ".." refused.
std::optional<std::string> reeks_bestand_veilig(std::string_view bestand);

void registreer_direct_reeks(DirectRegister& r);

}  // namespace vz
