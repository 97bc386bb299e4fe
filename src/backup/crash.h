// Crash reports: every fault that nothing else handles becomes one plain-text report.
//
// Four kinds of fault come in: a panic (an exception that escaped to a catch-all or to
// std::terminate, paniek_melden in kern/paniek.h), a fatal signal (crash_signaal.h), an
// error a caller reports (fout_melden) and an error of the screen. Each becomes a report:
// twelve header lines at most, the message, the call stack and the last log lines. The
// fingerprint of the fault and the seen register decide whether a report is made at all:
// the user is asked about one fault at most once a week, and at most five reports are made
// per run. A report waits in the crash folder as "nieuw" (crash_opslag.h) until the user
// decides; nothing leaves the computer without consent.
//
// Report text (every value on one line: CR and LF become blanks):
//
//   date/time          : 2026-12-16 16:50:00         labels padded to 19
//   executable         : veldorix-zev.exe            the product's name at the maker's service
//   version            : V2027.1.7.ZEV
//   exception class    : <soort>
//   exception message  : first line of bericht, trimmed, at most 300 bytes plus "…"
//   operating system   : Linux <release> <machine>
//   database / mode    : of the crash state, "-" when empty
//   language           : the program-wide default, nl/en/de
//   installation       : the installation id
//   count              : how often this fingerprint occurred
//   location           : plek, at most 300 bytes plus "…"; left out when empty
//
//   then "message:" (at most 4 000 bytes plus "…"), "backtrace:" (only for a stack that is
//   not blank; at most 16 000 bytes) and "last log lines:" (only when the ring holds some).
//   HOME (and USERPROFILE) longer than three bytes are masked as "~" ("%USERPROFILE%").
//
// Fingerprint: the first 8 bytes of SHA-256 over soort, the version, the first 300
// characters of bericht with every digit "#", and plek up to ", thread", joined by line
// feeds, in lower-case hexadecimal.
//
// Thread safety: any thread may report at once; the report lock serialises the file work.
// A fault met while the same thread is already reporting is passed on unreported.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "kern/uitkomst.h"

namespace vz {

// Installed once by the program entry, first thing of the desktop program: the crash
// folder becomes `gegevensmap`/crashrapporten (absent without one), the panic hook of
// kern, std::set_terminate and the fatal-signal handlers are installed around the ones
// found, and the records that an earlier run's signal handler left become reports.
void crash_installeren(const std::optional<std::string>& gegevensmap);
// Set-up moves the folder (to the data folder) and gives the mode and database texts.
void crash_map_instellen(const std::string& gegevensmap, const std::string& modus, const std::string& database);

// An error that is not a panic: logs "fout: " and the kind, and reports it with the
// caller's file and line as location.
void fout_melden(std::string_view soort, std::string_view bericht,
                 std::source_location plek = std::source_location::current());

// Builds, stores and returns one report {id, tekst}, or nothing (no crash folder, seen
// within a week, five made already in this run).
std::optional<Json> rapport_opbouwen(std::string_view soort, std::string_view bericht, std::string_view plek,
                                     std::string_view stack);

// Offers a new report to the window on a short-lived thread "crashrapport"; dropped while
// no window has been stored (the report then waits in the folder).
void crashrapport_aanbieden(const Json& rapport);
// The window's side of the offer: sends the event "crashrapport" with the report. Set
// once, when the window exists.
void crash_venster_zetten(std::function<void(const Json&)> sturen);

// "Linux ", the kernel release, a blank and the machine.
std::string besturingssysteem_tekst();

// The pieces of the report, pure (tested without a folder).
std::string vingerafdruk(std::string_view soort, std::string_view bericht, std::string_view plek);
struct Rapportkop {
    std::string datum;  // "%Y-%m-%d %H:%M:%S"
    std::string soort, bericht, plek, stack;
    std::string besturingssysteem, database, modus, taal, installatie;
    std::uint32_t aantal = 0;
    std::string logdeel;  // logregels_rapportdeel()
};
std::string rapporttekst(const Rapportkop& k);
std::string map_maskeren(std::string tekst);
// The frames after the last marker of the crash machinery among the first 25 frame lines.
std::string backtrace_inkorten(std::string_view stack);
// The current thread's call stack as frame lines "N: module+0xoffset name", innermost
// first, with the frames of the capture itself named.
std::string stack_vastleggen();

// At most `n` bytes of `s`, cut on a character boundary, with "…" added when cut.
std::string bytes_afkappen(std::string_view s, std::size_t n);
// Unix seconds as local time in the strftime form `vorm`.
std::string lokale_tijd(std::int64_t t, const char* vorm);

// Tests only: forget the reports made in this run.
void crash_teller_terugzetten();

}  // namespace vz
