// The rows the dialog tests of this folder open their screens over.
#pragma once

#include <string>

#include "testdb.h"

namespace vz::test {

// Company 1; customer 1 with an e-mail address and a bank account; invoices F2024-001
// (overdue, 121.00) and F2024-002 (60.50) of that customer.
inline void dialoogrijen(TestDb& t) {
    t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen BV"}});
    t.rij("klanten", {{"KlantID", 1}, {"Bedrijfsnaam", "Jansen BV"}, {"Email", "inkoop@jansen.example"},
                      {"BankRekeningNr", "NL20INGB0001234567"}, {"VisibilityFilter", 0}});
    auto factuur = [&](int h, const std::string& nr, double totaal, const std::string& datum) {
        t.rij("cards", {{"CardsHandle", h}, {"MasterID", h}, {"KlantID", 1}, {"CompanyID", 1}, {"CardType", 0},
                        {"CardStatus", 0}, {"CardID", h}, {"FullCardID", nr}, {"CardDatum", datum},
                        {"TotaalBedragInclBTW", totaal}, {"LanguageID", 2}});
    };
    factuur(1, "F2024-001", 121, "2024-05-01");
    factuur(2, "F2024-002", 60.5, "2024-06-01");
}

}  // namespace vz::test
