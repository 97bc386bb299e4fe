// The customers export: one row per customer in the column layout the customer import reads
// (its headers are the names by which the import recognises its fields), then every location
// and every contact person, each tied to its customer by the customer number in column 0.
#pragma once

#include <cstddef>
#include <string_view>

#include "kern/uitkomst.h"

namespace vz {

class Db;

// Header of column i (0 to 28) of the customers sheet in the thread's language; "" outside.
std::string_view klantkolom_kop(std::size_t i);

// The 14 cells of the locations sheet from one row of its query (14 values: customer number,
// customer name, location name, address, line 2, postal code, city, country name, e-mail and
// the flags main, invoice, delivery, quote and order): the first nine unchanged, then the
// yes/no words of the five flags.
Json::array_t locatierij_maken(const Json::array_t& rij);

// The sheets "Klanten", "Locaties" and "Contactpersonen" in that order, or the "Export: "
// message of a failed query. Reads every table once; no query per customer.
Uitkomst<Json> export_klanten(Db& db);

}  // namespace vz
