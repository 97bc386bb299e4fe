// The user's own companies: the business details on every invoice, quote and letter, and the
// sender address for e-mail.
//
// A company is a row of `company` (CompanyID, an AUTOINCREMENT key, so numbers of deleted
// companies are never reused); its sender address is its first `companyemail` row (lowest
// UniquePK). The first company (lowest CompanyID) is the one every record without a company
// falls back on: it can never be deleted. A company is deleted only while nothing depends
// on it (documents, expenses, received Peppol messages).
//
// BedrijfInvoer, the company form as JSON (keys: id, bedrijfsnaam, naam, adres, adresExtra,
// postcode, plaats, provincie, landId, telefoon, mobiel, website, email, emailNaam, kvk, btw,
// iban, tenaam, voorvoegsel, vrijgesteld, and for the check only landCode), is read by the
// company opdrachten and by the document preview. Stored numbers are always the normalised
// forms of validators.h.
//
// Handlers run under the database state lock (bedrijf_controle needs no database); each
// answers JSON or one message text in the thread's language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/opmaakstandaard.h"
#include "kern/uitkomst.h"

namespace vz {

// The colour of a company without a layout of its own is STANDAARD_KLEUR (kern/opmaakstandaard.h).

// {bedrijven, bedrijf, landen, voorbeeld, standaardKleur} for the given company, or for the
// first company when none is given or it does not exist. `bedrijf` carries `versie`, the
// version stamp of its form as stored.
Uitkomst<Json> bedrijf(Db& db, std::optional<std::int64_t> company_id);
// {fouten, meldingen, waarden}, each keyed by form field. Reads nothing from the database.
Json bedrijf_controle(const Json& args);
// Stores a new (no whole-number id) or changed company in one transaction; answers bedrijf()
// of it. Refuses with the blocking field messages joined by line breaks, in key order. A
// changed company whose `versie` is not that of its form as stored now is refused: it was
// saved elsewhere since the form was read.
Uitkomst<Json> bedrijf_opslaan(Db& db, const Json& args);
// Deletes a company nothing depends on, with its footers, general documents and unused logos.
Uitkomst<Json> bedrijf_verwijderen(Db& db, std::int64_t company_id);

// Why the company cannot be deleted (first company, documents, expenses or Peppol
// messages), or nothing.
std::optional<std::string> bedrijf_gebruik_tellen(Db& db, std::int64_t company_id);
// Rows of a table (one of the program's fixed names) with this CompanyID; a failing query,
// for example on a table a later version brings, counts 0.
std::int64_t bedrijf_rijen_tellen(Db& db, std::string_view tabel, std::int64_t company_id);
// The country's letter code, trimmed and in capitals; "" without id, row, or on failure.
std::string landcode_van_land(Db& db, std::optional<std::int64_t> land_id);

// The company of a document as the document data builder makes it (the fields of a
// template's company block). `bedrijf_proef_toepassen` overwrites it from an unsaved form.
struct DocumentBedrijf {
    std::string id, naam, adres, adresExtra, postcode, plaats, land, iban, tenaam, kvk, btw, telefoon, mobiel,
        website, email, landcode;
};

// Lays the company form (a JSON object; a missing or non-text key counts as "") over the
// document's company: texts trimmed, the name falling back on the person's name, the three
// numbers normalised when their validator accepts them and otherwise shown as typed, the
// country name and code from landId. The id stays. Writes nothing; never fails.
void bedrijf_proef_toepassen(Db& db, const Json& form, DocumentBedrijf& b);

}  // namespace vz
