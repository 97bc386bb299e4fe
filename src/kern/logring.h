// The log ring: the last 40 things the program did, kept in memory only.
//
// There is no log file. Every request, start-up, document output, backup notice and
// crash-report action writes one line here, so that a crash report can say what happened
// just before the fault. A line is the local time "HH:MM:SS.mmm", one space and the text;
// a text over 200 bytes is cut at the last character boundary at or before byte 200 and
// gets "…" appended. The ring holds at most 40 lines, oldest first.
//
// Any thread may write or read; one mutex guards the ring and is held only while one line
// is added or the lines are copied.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

// Appends one line; never fails.
void logregel_schrijven(std::string_view tekst);

// A copy of the lines, oldest first.
std::vector<std::string> logregels();

// For the crash report: "\nlast log lines:\n" and the lines joined by "\n", or the empty
// text when the ring is empty.
std::string logregels_rapportdeel();

// Empties the ring (tests only).
void logring_legen();

}  // namespace vz
