// Start-up corrections: repairs the older product made each time it started (paid state and
// open amounts of invoices, credit notes, stable and shown numbers, duplicate document rows),
// carried out once on a freshly taken-over database, inside the takeover's transaction, while
// it still has the legacy structure. Two of the older product's one-time fixes that it did in
// program code ("9.38CA" and "22.17CA") are carried out here too when they are still open.
// On a new, empty database every repair finds nothing.
#pragma once

#include <string>
#include <vector>

#include "db/db.h"

namespace vz {

struct Opstartuitkomst {
    std::vector<std::string> gedekt;  // the open fix names carried out, in that order
    Json tellingen = Json::object();  // repair name -> count (only counts that are not 0)
};

// `open`: the names of the older product's fixes that are still open. Fails with the first
// database error, unchanged.
Uitkomst<Opstartuitkomst> opstartcorrecties(Db& db, const std::vector<std::string>& open);

// The total of a document including VAT (0 for a missing document).
Uitkomst<double> document_totaal_lezen(Db& db, std::int64_t handle);
// Marks one document settled; true when a payment row was added for the rest.
Uitkomst<bool> document_voldaan_boeken(Db& db, std::int64_t handle);

// The shown number of an invoice rebuilt from the legacy numbering settings.
Uitkomst<std::string> documentnummer_opbouwen(Db& db, std::int64_t handle);

// Now in local time as a day number (days since 1899-12-30, with the fraction of the day).
double dagnummer_van_nu();

struct Datum {
    int jaar, maand, dag;
};
// Year, month and day of a day number (fraction dropped); none when out of range.
std::optional<Datum> dagnummer_naar_datum(double dagnummer);

}  // namespace vz
