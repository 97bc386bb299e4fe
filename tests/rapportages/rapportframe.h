// The dispatcher frame over a copy of a new database with the report and dashboard arms, and
// rows written as plain rows: own companies, customers, documents, lines, payments, expenses.
#pragma once

#include <cstdint>
#include <string>

#include "kern/jsontekst.h"
#include "opdrachtframe.h"
#include "rapportages/arms_rapportages.h"
#include "rapportages/btw.h"

namespace vz::test {

// The VAT return asked through the dispatcher; the per-invoice road gives the same reply (but
// for the moment it was made).
inline Json btw_langs_twee_wegen(OpdrachtFrame& f, const Json& args) {
    Json a = f.vraag("rapport_btw", args, NL);
    EXPECT_TRUE(a.is_object()) << a;
    auto b = rapport_btw_per_factuur(f.staat->db, args);
    EXPECT_TRUE(b.has_value());
    if (b && a.is_object()) {
        Json x = a, y = Json::parse(json_schrijven(*b));
        x.erase("aangemaakt");
        y.erase("aangemaakt");
        EXPECT_EQ(x, y);
    }
    return a;
}

struct RapportFrame : OpdrachtFrame {
    std::int64_t master = 1000;

    RapportFrame() : OpdrachtFrame([](TestDb& t) { (void)t.db.exec("DELETE FROM company"); }, registreer_rapportages) {}

    Db& db() { return staat->db; }
    std::int64_t laatste(const std::string& sql) { return std::stoll(waarde(sql)); }

    void bedrijf(std::int64_t id, const std::string& naam, Json meer = Json::object()) {
        meer["CompanyID"] = id;
        meer["CompanyName"] = naam;
        rij("company", meer);
    }
    void klant(std::int64_t id, const std::string& naam, Json meer = Json::object()) {
        meer["KlantID"] = id;
        meer["Bedrijfsnaam"] = naam;
        rij("klanten", meer);
    }
    // A document (an invoice of customer 1 and company 1 unless `velden` says otherwise); its handle.
    std::int64_t document(const std::string& datum, double excl, Json velden = Json::object()) {
        velden["MasterID"] = ++master;
        velden["CardDatum"] = datum;
        velden["TotaalBedragExclBTW"] = excl;
        if (!velden.contains("TotaalBedragInclBTW")) velden["TotaalBedragInclBTW"] = excl * 1.21;
        if (!velden.contains("KlantID")) velden["KlantID"] = 1;
        if (!velden.contains("CardType")) velden["CardType"] = 0;
        if (!velden.contains("CardID")) velden["CardID"] = master;
        if (!velden.contains("CompanyID")) velden["CompanyID"] = 1;
        rij("cards", velden);
        return laatste("SELECT MAX(CardsHandle) FROM cards");
    }
    void betaling(std::int64_t handle, double bedrag, Json datum, Json meer = Json::object()) {
        meer["CardsHandle"] = handle;
        meer["BedragVoldaan"] = bedrag;
        meer["DatumVoldaan"] = datum;
        rij("cardpayments", meer);
    }
    // An expense of company 1 with one line; the expense's id.
    std::int64_t uitgave(const std::string& datum, double prijs, double pct = 21, Json regel = Json::object(),
                         Json kop = Json::object()) {
        kop["Datum"] = datum;
        if (!kop.contains("CompanyID")) kop["CompanyID"] = 1;
        rij("uitgaven", kop);
        const auto id = laatste("SELECT MAX(ID) FROM uitgaven");
        regel["UitgaveID"] = id;
        regel["PrijsExclBTW"] = prijs;
        regel["BtwPercentage"] = pct;
        rij("uitgaveregels", regel);
        return id;
    }
};

}  // namespace vz::test
