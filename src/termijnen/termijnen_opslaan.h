// Saving the schedule of one document: the list the instalments window sends replaces the
// stored schedule as a whole, in one transaction.
//
// What survives a save: the rows named by id keep their TermijnID and so their invoice; an
// invoiced instalment (its invoice exists and is not credited) keeps its kind, value and VAT
// choice whatever is sent, and cannot be left out. A schedule that is not empty always ends
// in exactly one rest, and its other instalments leave something for that rest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "termijnen/termijn.h"
#include "verkoop/factuur_bewerk.h"

namespace vz {

// One instalment after the checks.
struct GeldigeTermijn {
    std::optional<std::int64_t> id;
    std::string omschrijving;  // trimmed, at most 200 characters
    std::string soort;
    std::optional<double> waarde;  // none for the rest
    std::optional<std::string> datum;
    bool incl_btw = false;
};

// The row the amount check computes for instalment `positie` (from 1): its kind, value, VAT
// choice and id, and the invoice of the stored row it names; no label, no date.
TermijnRij termijnrij_uit_invoer(const GeldigeTermijn& t, std::int64_t positie, const std::vector<TermijnRij>& opgeslagen);

// Replaces the schedule of document `handle`; `door` is the caller's display name. Replies
// {cardsHandle, klantId, termijnen: the number of instalments it now has}.
Uitkomst<Json> termijnen_opslaan(Db& db, std::int64_t handle, const std::vector<TermijnInvoer>& lijst,
                                 const std::string& door);

}  // namespace vz
