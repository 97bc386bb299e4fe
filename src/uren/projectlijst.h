// The project list and the project detail of the projects screen. Both read every source once
// (the list for all projects together, joined in memory by project number) and write nothing.
// `vandaag` is today's local date "YYYY-MM-DD", empty when unknown (then no time share).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

class Db;

// One project row with its customer's name.
struct ProjectRij {
    std::int64_t id = 0;
    std::string code, naam;
    std::optional<std::int64_t> klantId;
    std::string klant;
    std::optional<std::int64_t> locatieId;
    std::string status;
    std::optional<std::string> startDatum, eindDatum;
    std::optional<double> uurTarief, kmTarief;
    std::string opmerkingen;
    std::optional<std::string> aangemaaktOp;
};

// All projects, or the one, in ascending number. Failure: `projectfout`.
Uitkomst<std::vector<ProjectRij>> project_keuzelijst(Db& db, std::optional<std::int64_t> project);

// One flat object per project with its budget figures, signal and counts.
Uitkomst<Json> projecten(Db& db, std::string_view vandaag);

// Everything about one project: {project, onderdelen, monitor, maanden, documenten, uitgaven,
// uren, vandaag}.
Uitkomst<Json> project_detail(Db& db, std::int64_t id, std::string_view vandaag);

}  // namespace vz
