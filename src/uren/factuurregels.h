// How chosen hours entries and trips become invoice lines: which posts share a line under each
// grouping, the order of the lines, their quantity, price and text. A pure computation: it
// reads and writes nothing, and writes its texts in the calling thread's language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kern/taal.h"

namespace vz {

// One chosen hours entry or trip as read for invoicing.
struct FactuurPost {
    std::string datum;         // "YYYY-MM-DD"
    std::string omschrijving;  // may be empty
    std::string project;       // the project's name, empty without one
    std::string van, naar;     // trips: from and to; hours: empty
    std::int64_t id = 0;
    std::int64_t minuten = 0;  // hours; 0 for a trip
    double km = 0;             // trips: business kilometres; 0 for hours
    double tarief = 0;         // per hour or per kilometre, excluding VAT
    bool is_rit = false;
    bool retour = false;
};

// One invoice line made from a group of posts.
struct UrenFactuurRegel {
    std::string tekst;
    std::vector<std::int64_t> ids;  // the posts on the line, in group order
    double hoeveelheid = 0;         // hours to 4 decimals, or kilometres to 2
    double prijs = 0;               // the rate to 4 decimals
    bool is_rit = false;
};

// "dag" (one line per date, kind and rate), "totaal" (per kind and rate), "project" (per
// project, kind and rate); any other text (letter case counts) one line per post. Hours lines
// come before trip lines, each kind in the order of its lines' first dates; every post stands
// on exactly one line. Rates that agree to 4 decimals share a line.
std::vector<UrenFactuurRegel> uren_groeperen(const std::vector<FactuurPost>& posten, std::string_view groeperen);

struct UrenGroepering {
    std::vector<UrenFactuurRegel> regels;
    std::string eenheid_uren;  // "uur" / "hour" / "Std."
    std::string eenheid_km;    // "km"
};

// uren_groeperen with the thread's language set to `taal` for the step (and put back after).
UrenGroepering uren_groeperen_in_taal(Taal taal, const std::vector<FactuurPost>& posten, std::string_view groeperen);

// "2024-03-05" as "05-03-2024" (a text shorter than 10 characters comes back as it is).
std::string datum_dmj(std::string_view datum);

// One date, or "{van} t/m {tot}" / "{van} to {tot}" / "{van} bis {tot}" of two.
std::string periode_tekst(std::string_view eerste, std::string_view laatste);

}  // namespace vz
