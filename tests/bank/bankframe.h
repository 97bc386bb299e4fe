// The dispatcher frame with the bank, payments and expense arms over a copy of a new
// database, and helpers that fill customers, invoices, expenses and transactions directly.
#pragma once

#include <string>

#include "armframe.h"
#include "uitgaven/arms_uitgaven.h"

namespace vz::test {

struct BankFrame : ArmFrame {
    BankFrame()
        : ArmFrame([](TestDb& t) {
              auto r = t.db.exec("DELETE FROM company; DELETE FROM klanten;");
              if (!r) ADD_FAILURE() << r.error();
              t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}, {"IsVrijgesteldVanBTW", 0}});
          }) {
        registreer_uitgaven(arms);
        diensten.uitgaven = bank_uitgavediensten();
    }
    void klant(std::int64_t id, const std::string& naam, const std::string& iban = "") {
        rij("klanten", {{"KlantID", id}, {"Bedrijfsnaam", naam}, {"BankRekeningNr", iban}, {"VisibilityFilter", 0}});
    }
    // An invoice (kind 0) of the customer with the shown number and its total.
    void factuur(std::int64_t h, const std::string& nummer, double totaal, std::int64_t klant,
                 const std::string& datum = "2024-05-01", const std::string& valuta = "") {
        rij("cards", {{"CardsHandle", h}, {"MasterID", h}, {"KlantID", klant}, {"CompanyID", 1}, {"CardType", 0},
                      {"CardStatus", 0}, {"CardID", h}, {"FullCardID", nummer}, {"CardDatum", datum},
                      {"TotaalBedragInclBTW", totaal}, {"Valuta", valuta}});
    }
    // An expense with one line of `totaal` without VAT.
    void uitgave(std::int64_t id, const std::string& titel, double totaal, const std::string& datum,
                 const Json& klant = nullptr, bool betaald = false) {
        rij("uitgaven", {{"ID", id}, {"CompanyID", 1}, {"Datum", datum}, {"Titel", titel}, {"IsBetaald", betaald ? 1 : 0},
                         {"KlantID", klant}});
        rij("uitgaveregels", {{"UitgaveID", id}, {"Aantal", 1}, {"PrijsExclBTW", totaal}, {"BtwPercentage", 0}});
    }
    void transactie(std::int64_t id, const std::string& datum, double bedrag, const std::string& iban = "",
                    const std::string& omschrijving = "", const std::string& referentie = "",
                    const std::string& valuta = "EUR", const std::string& rekening = "NL01OWN") {
        rij("banktransacties", {{"ID", id}, {"Referentie", referentie.empty() ? "R" + std::to_string(id) : referentie},
                                {"Rekening", rekening}, {"Datum", datum}, {"Bedrag", bedrag}, {"Valuta", valuta},
                                {"Naam", "Tegenpartij"}, {"Iban", iban}, {"Omschrijving", omschrijving}});
    }
};

}  // namespace vz::test
