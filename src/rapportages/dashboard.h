// The start screen's figures in one reply: turnover in fixed windows and in a period, open
// and overdue invoices, expenses, reminders and schedules that are due, drafts, the Peppol
// inbox and sends, payment links, bank transactions to process, a monthly chart, the largest
// debtors, a count per document filter, the documents of one filter, the own companies and
// the years that hold documents. It only reads; the arm passes the reply through the rights
// filters before it leaves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "gebruikers/rechten.h"

namespace vz {

// A document filter: its condition on `cards c` joined with the invoice state `s`, and
// whether the period applies to it.
struct Filtervoorwaarde {
    std::string voorwaarde;
    bool gebonden = false;
};
// "Onbekend dashboardfilter: " and the key for a key that is not in the table.
Uitkomst<Filtervoorwaarde> filtervoorwaarde(Db& db, std::string_view sleutel);

// The opdracht, with today from the database's local clock, or given ("%Y-%m-%d").
Uitkomst<Json> dashboard(Db& db, const Json& args);
Uitkomst<Json> dashboard_op(Db& db, const Json& args, std::string_view vandaag);

// After dashboard_filteren: a caller without view rights on customers gets the document list
// without rows, no debtors and the open amounts 0; one who may not see turnover gets the
// amount cells of the document list as null. Same shape of reply.
Json dashboard_inperken(bool gebruikers_actief, const std::optional<Rechten>& rol, Json antwoord);

}  // namespace vz
