// Starting desktop programs as child processes: always an argument vector looked up on
// PATH, never a shell, with none of our descriptors (database lock, sockets) inherited.
#pragma once

#include <string>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

// Starts the program and returns at once; the child is reaped in the background.
// Fails with the system's text when it cannot be started.
Uitkomst<void> programma_starten(const std::vector<std::string>& argv);

struct ProgrammaUitkomst {
    int code = -1;       // exit status; -1 when it ended by a signal
    std::string uitvoer;  // its standard output
};
// Runs the program to its end and collects its standard output.
Uitkomst<ProgrammaUitkomst> programma_uitvoeren(const std::vector<std::string>& argv);

// Whether a program of that name is found on PATH.
bool programma_bestaat(const std::string& naam);

}  // namespace vz
