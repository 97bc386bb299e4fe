// The panic hook: where every fault that a catch-all or the terminate handler meets is
// reported.
//
// kern sits below the module that writes crash reports, so the report itself is a hook
// that the program entry sets once, before any task runs. Until it is set (tests of the
// core, the takeover without a window) paniek_melden does nothing.
//
// Every catch-all that turns an escaped exception into an answer calls paniek_melden and
// answers paniek_antwoord: a text that names the task and holds the word "panicked", by
// which the screen knows that the back end already made the report.
//
// Thread-safe: the hook is one atomic pointer; it may be called from any thread.
#pragma once

#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace vz {

using PaniekHaak = void (*)(std::string_view bericht, const std::source_location& plek);

// Sets the hook (nullptr removes it) and answers the one it replaces, so that a new hook
// can still call the old one. Called by the program entry before any task runs.
PaniekHaak paniek_haak_zetten(PaniekHaak haak);

// Reports a panic through the hook; nothing when none is set.
void paniek_melden(std::string_view bericht, std::source_location plek = std::source_location::current());

// The message of an escaped exception: what() of a std::exception, a thrown text as it
// is, else "(panic zonder tekst)".
std::string paniek_bericht(const std::exception_ptr& e);

// The answer of a catch-all in the thread's language: the task's name, "panicked" and the
// message.
std::string paniek_antwoord(std::string_view taak, std::string_view bericht);

}  // namespace vz
