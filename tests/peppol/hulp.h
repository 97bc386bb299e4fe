// A fresh database with one own company, customers and invoices written straight into the
// tables, and readers of the written e-invoice.
#pragma once

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include <pugixml.hpp>

#include "kern/taal.h"
#include "peppol/ubl.h"
#include "testdb.h"
#include "verkoop/berekening.h"
#include "schemavrij.h"

namespace vz::test {

// Company 1 "Acme" in Utrecht (NL) with VAT, KvK and IBAN; customer 1 "Klant BV" in Amsterdam
// (NL) with VAT and KvK. Invoice numbers are the handles.
//
// UblRijen writes these rows into any test database (also one that a dispatcher frame takes
// over afterwards); UblDb is such a database of its own.
struct UblRijen {
    TestDb& t;
    Db& db = t.db;

    explicit UblRijen(TestDb& doel) : t(doel) {}
    void basis() {
        sql("DELETE FROM company; DELETE FROM klanten;");
        bedrijf(1);
        klant(1);
    }
    void sql(const std::string& s) { ASSERT_TRUE(test::schema_sql(db, s)) << s << ": " << db.fouttekst(); }
    static Json met(Json basis, const Json& extra) {
        for (auto& [k, v] : extra.items()) basis[k] = v;
        return basis;
    }
    void bedrijf(std::int64_t id, const Json& extra = Json::object()) {
        t.rij("company", met({{"CompanyID", id},
                              {"CompanyName", "Acme"},
                              {"VolledigeNaam", "Jan Jansen"},
                              {"Adres", "Stationsstraat 1"},
                              {"Postcode", "3511 AA"},
                              {"Woonplaats", "Utrecht"},
                              {"LandID", 146},
                              {"Land", "Nederland"},
                              {"KvKnummer", "12345678"},
                              {"BTWnr", "NL888877666B01"},
                              {"BankRekening", "NL91 ABNA 0417 1643 00"},
                              {"Telefoon", "030-1234567"},
                              {"IsVrijgesteldVanBTW", 0}},
                             extra));
    }
    // A customer with one invoice-address location (LocatieID = KlantID).
    void klant(std::int64_t id, const Json& extra = Json::object(), const Json& locatie = Json::object()) {
        t.rij("klanten", met({{"KlantID", id},
                              {"Bedrijfsnaam", "Klant BV"},
                              {"BtwNummer", "NL123456789B01"},
                              {"KvKnummer", "87654321"},
                              {"VisibilityFilter", 0}},
                             extra));
        t.rij("klantlocaties", met({{"LocatieID", id},
                                    {"KlantID", id},
                                    {"Adres", "Damrak 5"},
                                    {"Postcode", "1012 LG"},
                                    {"Plaats", "Amsterdam"},
                                    {"LandID", 146},
                                    {"IsFactuurAdres", 1},
                                    {"IsHoofdLocatie", 1}},
                                   locatie));
    }
    // An invoice header; the stored totals come from the lines with `totalen_zetten`.
    void factuur(std::int64_t handle, const Json& extra = Json::object()) {
        t.rij("cards", met({{"CardsHandle", handle},
                            {"MasterID", 5000 + handle},
                            {"CardType", 0},
                            {"CardStatus", 2},
                            {"CardID", handle},
                            {"FullCardID", "2024-" + std::to_string(handle)},
                            {"CardDatum", "2024-03-01"},
                            {"VervalDatum", "2024-03-15"},
                            {"KlantID", 1},
                            {"LocatieID", 1},
                            {"CompanyID", 1},
                            {"LanguageID", 1},
                            {"Valuta", "EUR"}},
                           extra));
    }
    // One line: amount excluding VAT, rate, quantity, VAT code.
    void regel(std::int64_t handle, double excl, double pct, double aantal = 1, const std::string& omschrijving = "Werk",
               std::int64_t code = 1, const Json& extra = Json::object()) {
        const double incl = std::round(excl * (1 + pct / 100) * 100) / 100;
        t.rij("cardlines", met({{"CardsHandle", handle},
                                {"SortOrder", ++volgorde},
                                {"CardLineType", 0},
                                {"IsTextRegel", 0},
                                {"BtwCode", code},
                                {"Omschrijving", omschrijving},
                                {"Hoeveelheid", aantal},
                                {"EenheidsBtwPercentage", pct},
                                {"EenheidsPrijsExclBTW", aantal != 0 ? excl / aantal : excl},
                                {"TotaalPrijsExclBTW", excl},
                                {"TotaalPrijsInclBTW", incl},
                                {"TotaalPrijsExclBTWzonderKorting", excl},
                                {"TotaalPrijsInclBTWzonderKorting", incl}},
                               extra));
    }
    // Stores the engine's totals (what saving the document does), plus `plus` on the total.
    void totalen_zetten(std::int64_t handle, double plus = 0) {
        auto tot = document_totalen(db, handle, VOORSCHOT_VRAAG);
        ASSERT_TRUE(tot && *tot);
        auto s = db.prepare("UPDATE cards SET TotaalBedragExclBTW = ?2, TotaalBedragInclBTW = ?3 WHERE CardsHandle = ?1");
        s->binden(handle, (*tot)->excl, (*tot)->incl + plus);
        ASSERT_TRUE(s->uitvoeren());
    }
    // A plain invoice of one line of 100.00 at 21 %.
    void eenvoudig(std::int64_t handle, const Json& extra = Json::object()) {
        factuur(handle, extra);
        regel(handle, 100, 21);
        totalen_zetten(handle);
    }
    // The document in Dutch (or the given language), or the refusal text.
    Uitkomst<UblBestand> maak(std::int64_t handle, Taal taal = NL, const UblOpties& o = {}) {
        return met_taal(taal, [&] { return ubl_maken(db, handle, o); });
    }
    int volgorde = 0;
};

struct EigenTestDb {
    TestDb eigen;
};
struct UblDb : EigenTestDb, UblRijen {
    UblDb() : UblRijen(eigen) { basis(); }
};

// Runs a command line of the test's own paths; its exit status and output (stderr included).
inline std::pair<int, std::string> draai(const std::string& opdracht) {
    std::string uit;
    FILE* p = ::popen((opdracht + " 2>&1").c_str(), "r");
    if (!p) return {-1, ""};
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) uit.append(buf, n);
    const int rc = ::pclose(p);
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, uit};
}
// A path quoted for the shell.
inline std::string q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// The written document, read back.
struct Doc {
    pugi::xml_document d;
    explicit Doc(const std::string& xml) {
        auto r = d.load_string(xml.c_str());
        EXPECT_TRUE(r) << r.description() << "\n" << xml;
    }
    // Text of the first node of an XPath over the prefixed names ("" when absent).
    std::string operator[](const char* pad) const {
        auto n = d.select_node(pad);
        if (!n) return "";
        return n.attribute() ? n.attribute().value() : n.node().text().get();
    }
    std::size_t aantal(const char* pad) const { return d.select_nodes(pad).size(); }
};

}  // namespace vz::test
