// Documents with instalments written as plain rows into a new database: a customer, quotes
// and invoices with item lines per VAT rate, instalment rows, invoices made from them,
// payments and documents in creation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/testdb.h"
#include "verkoop/berekening.h"

namespace vz::test {

// Puts rows straight into the tables, so a test decides for itself which totals, statuses and
// links are stored. A document takes its handle from one counter, and the other helpers take that
// handle to hang instalments, payments or a creation record on it. An invoice for an instalment
// goes through the same path as any document and only replaces its totals and status. The row id
// returned for an instalment is what tests later send as its id. The SQL run directly here reports
// a failed insert as a test failure, after which the test runs on.
struct Regel {
    double excl;
    double pct;
    std::int64_t code = 1;
    bool dienst = false;
    // The trailing underscore is needed because export is a C++ keyword.
    bool export_ = false;
};

class TermijnDb : public TestDb {
public:
    TermijnDb() {
        rij("klanten", {{"KlantID", 1}, {"Bedrijfsnaam", "Acme BV"}, {"VolledigeNaam", "Jan Acme"}});
    }

    // A document of `type` with one item line per entry (incl. = excl. * (1 + pct / 100),
    // rounded to cents) and its stored totals.
    std::int64_t document(std::int64_t type, const std::vector<Regel>& regels, const Json& extra = Json::object()) {
        double excl = 0, incl = 0;
        for (const auto& r : regels) {
            excl += r.excl;
            // Rounds per line before adding, so the total equals the sum of the stored lines. Two
            // lines of 0.03 at 21 % give 0.04 + 0.04 = 0.08, while rounding only the sum would
            // give 0.07.
            incl += centen(r.excl * (1 + r.pct / 100));
        }
        // Raised before use: the first document gets handle 101, CardID 1101 and number F1101 or
        // O1101.
        const std::int64_t handle = ++volgend_;
        Json kaart{{"CardsHandle", handle},
                   {"CardType", type},
                   {"KlantID", 1},
                   {"CardID", 1000 + handle},
                   {"MasterID", handle},
                   {"FullCardID", (type == 0 ? "F" : "O") + std::to_string(1000 + handle)},
                   {"CardStatus", type == 0 ? 3 : 2},
                   {"CardDatum", "2027-01-05"},
                   {"LanguageID", 1},
                   {"TotaalBedragExclBTW", excl},
                   {"TotaalBedragInclBTW", incl}};
        // Runs after the defaults are filled in, so a key in `extra` wins over them, the totals
        // included.
        for (auto& [k, v] : extra.items()) kaart[k] = v;
        rij("cards", kaart);
        int n = 0;
        for (const auto& r : regels) {
            double i = centen(r.excl * (1 + r.pct / 100));
            rij("cardlines", {{"CardsHandle", handle},
                              {"SortOrder", ++n},
                              {"CardLineType", 0},
                              {"IsTextRegel", 0},
                              {"Hoeveelheid", 1},
                              {"EenheidsPrijsExclBTW", r.excl},
                              {"EenheidsBtwPercentage", r.pct},
                              {"BtwCode", r.code},
                              {"IsDienst", r.dienst},
                              {"IsExport", r.export_},
                              {"TotaalPrijsExclBTWzonderKorting", r.excl},
                              {"TotaalPrijsInclBTWzonderKorting", i},
                              {"TotaalPrijsExclBTW", r.excl},
                              {"TotaalPrijsInclBTW", i}});
        }
        return handle;
    }

    // An invoice made for an instalment: its own totals, a status, optionally in creation.
    std::int64_t termijnfactuur(double excl, double incl, std::int64_t status = 3, bool in_de_maak = false,
                                const std::string& nummer = "") {
        Json extra{{"CardStatus", status}, {"TotaalBedragExclBTW", excl}, {"TotaalBedragInclBTW", incl}};
        if (!nummer.empty()) extra["FullCardID"] = nummer;
        // Without item lines the computed totals would be 0; the totals in `extra` take their
        // place.
        std::int64_t h = document(0, {}, extra);
        if (in_de_maak) in_de_maak_zetten(h);
        return h;
    }

    void in_de_maak_zetten(std::int64_t h) {
        auto r = db.uitvoeren(
            "INSERT INTO cardsindemaak (CardsHandle, Sessie, Begonnen) VALUES (?1, 's1', datetime('now'))", h);
        if (!r) ADD_FAILURE() << r.error();
    }

    void betaling(std::int64_t h, double bedrag) {
        rij("cardpayments", {{"CardsHandle", h}, {"BedragVoldaan", bedrag}, {"DatumVoldaan", "2027-01-10"}});
    }

    // `factuur` links the row to an invoice that must be made first, since its handle is passed
    // in.
    std::int64_t termijn(std::int64_t doc, std::int64_t volgorde, const std::string& soort,
                         std::optional<double> waarde, bool incl = false, std::optional<std::int64_t> factuur = {},
                         const std::string& omschrijving = "", std::optional<std::string> datum = {}) {
        auto r = db.uitvoeren(
            "INSERT INTO termijnen (CardsHandle, Volgorde, Omschrijving, Soort, Waarde, InclBtw, Datum, "
            "FactuurCardsHandle) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
            doc, volgorde, omschrijving, soort, waarde, incl, datum, factuur);
        if (!r) ADD_FAILURE() << r.error();
        return db.laatste_id();
    }

private:
    std::int64_t volgend_ = 100;
};

}  // namespace vz::test
