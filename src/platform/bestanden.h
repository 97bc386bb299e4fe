// Writing a file for the user, and handing a file, folder or web address to the desktop.
//
// Files are always written to and shown on this computer, also on a workstation.
// Messages follow the thread's language; {e} is the system's text with its number
// ("No such file or directory (os error 2)").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

// Writes `inhoud` as `naam` in `map` (made with its parents). With `uniek` the name is
// never one that exists (file or folder): "offerte.pdf", then "offerte (1).pdf",
// "offerte (2).pdf" ...; the name is claimed atomically, so two saves at once never
// share a file. Without `uniek` an existing file is replaced, keeping its mode. The file is
// written beside its place and then put there whole (platform/schrijven.h): after a
// failure the name holds what it held before, or (a replacement whose folder could not be
// synced) the whole new file, and no temporary file is left. Answers the full path.
// Failures: "Kan map {m} niet maken: {e}", "Kan {p} niet schrijven: de schijf is vol." (or
// another reason of a full or failing disk), "Kan {p} niet schrijven ({e}). Staat het
// bestand nog open in een ander programma?". With `prive` the file is the user's alone
// (0600) from its first byte on, also when it replaces a file that was readable to others.
Uitkomst<std::string> bestand_schrijven(const std::string& map, const std::string& naam,
                                        const std::vector<std::uint8_t>& inhoud, bool uniek, bool prive = false);
// The name for the n-th free candidate (n >= 1): "offerte (n).pdf", "notities (n)",
// "archief.tar (n).gz", ".profiel (n)".
std::string vrije_naam(const std::string& naam, unsigned n);

// Shows `pad` in the desktop's file manager: with `selecteren` its folder with the file
// selected (the file manager's ShowItems, else the folder opened); else the file opened
// in its program (or the folder opened) through xdg-open. Returns at once.
// Failure: "Kan het bestand niet openen: {e}".
Uitkomst<void> map_tonen_in_verkenner(const std::string& pad, bool selecteren);

// Opens a web address in the default browser (xdg-open, with the address as its one
// argument), without waiting for it. When VELDORIX_GOOGLE_URL_NAAR names a file, the address
// is written to that file instead. Only an "https://" address without control characters is
// opened; "http://127.0.0.1" as well with `lus_toegestaan`, which a caller passes only when
// its address comes from an override that points at a stand-in on this computer.
// Failure: "Kan de browser niet openen: {e}".
bool webadres_toegestaan(std::string_view url, bool lus_toegestaan);
Uitkomst<void> url_in_browser_openen(const std::string& url, bool lus_toegestaan = false);

// A write of `pad` that failed on a full or failing disk (ENOSPC, EDQUOT, EIO), in the
// thread's language: "Kan {p} niet schrijven: de schijf is vol."; none for any other error,
// which each writer says in its own words.
std::optional<std::string> schijf_schrijffout(const std::string& pad, int fout_nummer);

// The system's text for an error number, with the number: "… (os error 2)".
std::string systeemfout_tekst(int fout_nummer);
// A full or failing disk told as such in the user's language (schrijffout_reden), any other
// error number as systeemfout_tekst.
std::string schrijf_systeemfout_tekst(int fout_nummer);

}  // namespace vz
