// A database of the newest version for the schedule tests, with base invoices, made invoices
// and schedules written as plain rows (the sales documents are not needed to read them).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "db/db.h"

namespace vz::proef {

// A fresh copy of a version-39 database (built once per test program) in its own file.
class PlanningDb {
public:
    PlanningDb();
    ~PlanningDb();
    PlanningDb(const PlanningDb&) = delete;
    PlanningDb& operator=(const PlanningDb&) = delete;
    Db db;
    std::filesystem::path pad;
};

void klant(Db& db, std::int64_t id, const std::string& bedrijfsnaam, const std::string& volledige_naam = "");
void bedrijf(Db& db, std::int64_t id, const std::string& naam);

// A `cards` row: CardType 0, with `regels` item lines plus one text line.
std::int64_t factuur(Db& db, std::int64_t klant_id, std::optional<std::int64_t> bedrijf, double excl, double incl,
                     int regels = 1, int status = 5, std::int64_t card_id = -1, const std::string& nummer = "",
                     const std::string& datum = "2027-01-01");

struct PlanningVelden {
    std::string naam = "Abonnement";
    std::string eenheid = "maand";
    std::int64_t elke = 1;
    std::string anker = "2027-01-01";
    std::int64_t stap = 0;
    std::optional<std::string> eind_datum = std::nullopt;
    std::optional<std::int64_t> max_aantal = std::nullopt;
    std::int64_t eerder_gemaakt = 0;
    std::int64_t vooraf = 0;
    bool achteraf = false;
    bool gepauzeerd = false;
};
std::int64_t planning(Db& db, std::int64_t basis, const PlanningVelden& v);

// One dealt period of a schedule: made with that invoice, or skipped when it has none.
void gemaakt(Db& db, std::int64_t planning_id, const std::string& periode, const std::string& tot,
             std::optional<std::int64_t> factuur, bool overgeslagen = false);

std::int64_t getal(Db& db, const std::string& sql);

}  // namespace vz::proef
