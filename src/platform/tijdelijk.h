// Temporary folders per kind, and their cleanup by age.
//
// Files handed to another program (a PDF viewer, the mail program, the printer) live in
// one folder per kind below the product folder, and nothing deletes them when the work is
// done: the cleanup thread removes entries that reached their age limit, once at start
// and every ten minutes for the kind "afdruk".
//
// The product folder is private to the user: /tmp is shared on Linux, so it is
// "VELDORIX-ZEV" under $XDG_RUNTIME_DIR, else "VELDORIX-ZEV-<uid>" under $TMPDIR or /tmp.
// It is made with mode 0700 and must be a real folder owned by us (not a link); a folder
// that fails that check is refused, never used.
//
// Kinds: afdruk, bijlagen, uitgaven, algemeen, afbeeldingen, mail, peppol, pdf, print, reeks.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

// The product folder, made and checked (0700, ours, not a link).
Uitkomst<std::filesystem::path> tijdelijke_productmap();
// The folder of one kind below it, made when missing. The failure is the text of
// `tijdelijke_map_melding`.
Uitkomst<std::filesystem::path> tijdelijke_map(std::string_view soort);
// "Tijdelijke map: {e}" in the thread's language.
std::string tijdelijke_map_melding(const std::string& fouttekst);

// Removes, below `map`, every file or link whose last write lies at least `limiet` before
// `nu` (an entry from the future is kept), and every sub-folder that is empty afterwards,
// except that an empty folder whose own last write is younger than `beschermd` stays
// (a PDF may be about to render into it). Links are never followed. Answers the number
// of files removed. A folder that cannot be listed gives 0.
std::uint64_t oude_bestanden_wissen(const std::filesystem::path& map, std::chrono::seconds limiet,
                                    std::filesystem::file_time_type nu,
                                    std::chrono::seconds beschermd = std::chrono::seconds(0));
// `oude_bestanden_wissen` for each kind's folder with one reference time taken now.
std::uint64_t tijdelijke_mappen_legen(const std::vector<std::string_view>& soorten, std::chrono::seconds limiet);

// The start-up pass: 300 s for afdruk, bijlagen, uitgaven, algemeen, afbeeldingen;
// 86400 s for mail, peppol, pdf, print, reeks.
std::uint64_t tijdelijk_opruimen_bij_start();
// The periodic pass: afdruk at 3600 s.
std::uint64_t tijdelijk_opruimen_periodiek();
// Starts the detached thread "tijdelijk": the start-up pass, then every 600 s the
// periodic pass. A thread that cannot start is reported, and may be ignored.
Uitkomst<void> opruimdraad_starten();

}  // namespace vz
