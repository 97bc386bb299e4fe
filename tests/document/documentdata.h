// Stored sales documents for the document-data tests, written straight into the tables of a
// real new database, as the sales-document save would leave them.
#pragma once

#include <string>

#include "bedrijf/voorkeuren.h"
#include "betalingen/documentblokken.h"
#include "document/document_html.h"
#include "kern/diensten.h"
#include "testdb.h"
#include "verkoop/berekening.h"

namespace vz::test {

// The services the document data gets in these tests: the payment module's blocks (reminder
// values, payment links).
inline Diensten document_diensten() {
    Diensten d;
    d.document_blokken.push_back(betaal_documentblokken());
    return d;
}

struct Documenten : TestDb {
    Documenten() {
        rij("company", {{"CompanyID", 1},
                        {"CompanyName", "Houtwerk Van Dijk B.V."},
                        {"Adres", "Ambachtsweg 14"},
                        {"Postcode", "3542 DK"},
                        {"Woonplaats", "Utrecht"},
                        {"Land", "Nederland"},
                        {"LandID", 146},
                        {"BankRekening", " nl91 abna 0417 1643 00 "},
                        {"BankTenaam", ""},
                        {"KvKnummer", "81234567"},
                        {"BTWnr", "NL862345678B01"},
                        {"Telefoon", ""},
                        {"GSM", "06 12345678"},
                        {"Website", "https://http://houtwerk.nl///"},
                        {"IsVrijgesteldVanBTW", 0}});
        rij("companyemail", {{"CompanyID", 1}, {"AfzenderEmailAdres", "info@houtwerk.nl"}});
        rij("klanten", {{"KlantID", 1}, {"Bedrijfsnaam", "Bakkerij"}, {"VolledigeNaam", "A & B"},
                        {"BtwNummer", "NL004495445B01"}});
    }

    // A document with its header columns; totals and lines come later.
    void document(std::int64_t handle, Json kop = Json::object()) {
        Json w{{"CardsHandle", handle},  {"MasterID", handle},     {"CardType", 0},
               {"KlantID", 1},           {"CompanyID", 1},         {"CardDatum", "2025-03-01"},
               {"VervalDatum", "2025-03-31"}, {"FullCardID", "2025-" + std::to_string(handle)},
               // the per-document options a save copies from the preferences' defaults
               {"IsShowKortingBedragInSummary", 1}, {"IsShowValutaSymbol", 1}, {"IsShowValutaSymbolOpRegel", 1},
               {"IsShowProductCode", 1}};
        for (auto& [k, v] : kop.items()) w[k] = v;
        rij("cards", w);
    }

    // An ordinary line whose amounts follow from quantity, price, VAT and discount.
    void regel(std::int64_t handle, int volgorde, Json velden) {
        double q = velden.value("Hoeveelheid", 1.0), p = velden.value("EenheidsPrijsExclBTW", 0.0),
               pct = velden.value("EenheidsBtwPercentage", 21.0), k = velden.value("UserRegelKortingPercentage", 0.0);
        double excl = regelbedrag(q * p, 1 - k / 100);
        double incl = regelbedrag(excl, 1 + pct / 100);
        Json w{{"CardsHandle", handle},   {"SortOrder", volgorde},      {"Hoeveelheid", q},
               {"EenheidsPrijsExclBTW", p}, {"EenheidsBtwPercentage", pct}, {"BtwCode", 1},
               {"TotaalPrijsExclBTW", excl}, {"TotaalPrijsInclBTW", incl},
               {"TotaalPrijsExclBTWzonderKorting", regelbedrag(q * p, 1)},
               {"TotaalPrijsInclBTWzonderKorting", regelbedrag(q * p, 1 + pct / 100)}};
        for (auto& [k2, v] : velden.items()) w[k2] = v;
        rij("cardlines", w);
    }

    // Stores the totals the engine gives, as a save does.
    DocumentTotalen totalen_opslaan(std::int64_t handle) {
        auto t = document_totalen(db, handle, VOORSCHOT_VRAAG);
        if (!t || !*t) throw std::runtime_error("geen totalen");
        auto u = db.uitvoeren("UPDATE cards SET TotaalBedragExclBTW = ?2, TotaalBedragInclBTW = ?3 WHERE CardsHandle = ?1",
                              handle, (*t)->excl, (*t)->incl);
        if (!u) throw std::runtime_error(u.error());
        return **t;
    }

    void betaling(std::int64_t handle, double bedrag, Json extra = Json::object()) {
        Json w{{"CardsHandle", handle}, {"BedragVoldaan", bedrag}, {"BedragVoldaanVia", "bank"}};
        for (auto& [k, v] : extra.items()) w[k] = v;
        rij("cardpayments", w);
    }

    void zet(const std::string& sql) {
        auto u = db.exec(sql);
        if (!u) throw std::runtime_error(u.error());
    }
};

}  // namespace vz::test
