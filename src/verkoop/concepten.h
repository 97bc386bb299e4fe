// Drafts (CardType 3): copying a draft, turning it into an invoice, quote or order
// confirmation, deleting it, and the dashboard's summary of open drafts.
//
// Runs on the caller's connection while the caller holds the state lock; every change runs in
// one transaction of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"

namespace vz {

struct ConceptGegevens {
    std::int64_t soort = 0;
    std::int64_t klant = 0;
    std::optional<std::int64_t> bedrijf;
    std::string nummer;  // the shown number
    bool onaf = false;
};

// The draft, or "does not exist", "is not a draft" or "not saved yet".
Uitkomst<ConceptGegevens> concept_controleren(Db& db, std::int64_t handle);

// A new draft in creation copied from a saved draft; answers with `kopieVan` and `regels`.
Uitkomst<Json> concept_kopie(Db& db, std::int64_t ontwerp, std::optional<std::int64_t> klant,
                             std::optional<std::int64_t> bedrijf, std::string_view door, std::string_view sessie);

// A new invoice (0), quote (1) or order confirmation (4) in creation made from a saved draft;
// answers with `concept`, `soort` and `regels`.
Uitkomst<Json> concept_omzetten(Db& db, std::int64_t ontwerp, std::int64_t naar, std::optional<std::int64_t> bedrijf,
                                std::string_view door, std::string_view sessie);

// Deletes a saved draft and its lines; documents made from it lose the link. Gives its customer.
Uitkomst<std::int64_t> concept_verwijderen(Db& db, std::int64_t ontwerp);

// {open, bedrag, oudste, totaal} over the drafts of a company (negative: all companies).
Uitkomst<Json> concepten_samenvatting(Db& db, std::int64_t bedrijf);

}  // namespace vz
