// The two parties of an e-invoice and their Peppol addresses.
//
// The supplier is the invoice's own company (table `company`, with the number confirmed at
// the access point in `peppol` when there is one); the customer is the invoice's customer
// with the location the invoice names. Country codes are normalised to ISO 3166 letters
// (legacy codes like "UK" and "EL" mended, a built-in table of the takeover's country ids
// for codes that are no codes), VAT numbers get their country prefix, and the endpoint in
// the Peppol network is chosen from the VAT number or the chamber-of-commerce number:
//   NL  VAT number -> 9944, else 8-digit KvK -> 0106;
//   BE  enterprise number (KvK column, else the VAT digits) -> 0208, always 10 digits;
//   DE  VAT number -> 9930;
//   any other country has no endpoint we can compute.
// An endpoint the address book gave replaces the computed one only when it really differs.
//
// All functions here are pure except the two readers, which read on the caller's connection
// under the caller's lock and write nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

struct PeppolAdres {
    std::string schema;  // "9944", "0106", "0190", "0208", "9930" ...
    std::string id;
};

struct PartijGegevens {
    std::string naam, straat, postcode, plaats, landcode, btw, kvk, contact, telefoon, email;
    // supplier only
    std::string bank;
    bool vrijgesteld = false;
    // customer only: the name of its location's country
    std::string landnaam;
};

// A column as text for the UBL: text trimmed (bytes that are not UTF-8 read as
// Windows-1252), an integer in decimal, NULL, a real and a blob as "".
std::string ubl_kolom_tekst(const Stmt& s, int c);

// Trimmed, upper-cased, "SP"/"UK"/"EL" mended; a code that is not two letters A-Z falls back
// to the built-in table of country ids ("" when the id is unknown or absent).
std::string landcode_normaliseren(std::string_view code, std::optional<std::int64_t> land_id);
std::string btw_nummer_met_landcode(std::string_view btw, std::string_view landcode);
std::optional<PeppolAdres> peppol_schema_id(std::string_view btw, std::string_view kvk, std::string_view landcode);

// The legal-entity identifier; no scheme means the number is written as it stands.
struct RechtspersoonID {
    std::optional<std::string> schema;
    std::string id;
};
std::optional<RechtspersoonID> peppol_schema(std::string_view kvk, std::string_view landcode);
// Whether the KvK number is a valid Dutch legal-entity number (8 or 20 digits).
bool nl_kvk_geldig(std::string_view kvk);

// The computed endpoint, unless the address book gave a really different one.
PeppolAdres peppol_adres_kiezen(const PeppolAdres& berekend, const std::optional<PeppolAdres>& adresboek);

// The readers. A missing row is a database error ("UBL: " and SQLite's text).
Uitkomst<PartijGegevens> leverancier_lezen(Db& db, std::int64_t company_id);
Uitkomst<PartijGegevens> klant_lezen(Db& db, std::int64_t klant_id, std::optional<std::int64_t> locatie_id);

}  // namespace vz
