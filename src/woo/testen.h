// The connection test: the shop's orders answer with the keys, and three facts about the
// shop (its site name, its currency, whether its prices include VAT) where it tells them.
#pragma once

#include <string>
#include <vector>

#include "kern/uitkomst.h"
#include "woo/client.h"
#include "woo/woo.h"

namespace vz {

// The test requests: {"winkelNaam", "valuta", "prijzenInclBtw"}, each only when its request
// told it; or the message of the orders request.
Uitkomst<Json> woo_winkel_testen(WooVerbinding& v);

// The log row of a failed test: kind "verbinding", the failure as its one detail. The caller
// holds the connection.
void woo_test_mislukt_loggen(Db& db, std::int64_t winkel, std::string_view begin, std::string_view melding,
                             std::string_view door);

// The readable lines of a test result in the request's language.
std::vector<std::string> woo_test_details(const Json& test);

// "woo_testen": tests the stored address and keys, stores the outcome and logs it. The lock is
// held only around the database work, never during a request.
Uitkomst<Json> woo_testen(Opdracht& op);

}  // namespace vz
