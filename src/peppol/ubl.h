// The e-invoice: a stored sales invoice written as a UBL 2.1 `Invoice` of Peppol BIS
// Billing 3.0, and the export of all e-invoices of a period.
//
// The format. One `Invoice` element in the UBL namespace with the two prefixes `cac`
// (aggregates: elements with children) and `cbc` (basics: elements with text). Its children
// come in the fixed order of the UBL schema: identification (version, customisation and
// profile of Peppol BIS 3, number, dates, type code 380), currency and references, the two
// parties, delivery, payment means and terms, document-level allowances and charges, the
// VAT total with one subtotal per VAT category and rate, the monetary totals, and the
// invoice lines. Credit notes are written as `Invoice` documents too, with negative amounts,
// a note and a reference to the credited invoice.
//
// The text. UTF-8 with "\n" line ends; an element with text on one line, an element with
// children with its start and end tag on lines of their own, two spaces of indentation per
// level, no self-closing tags and no comments. The same invoice, options and request
// language give byte for byte the same document, so golden files can pin it down.
//
// Every text from the database or the caller goes through `xml_escape`; control characters
// are dropped there because XML 1.0 cannot carry them. The embedded PDF is accepted only as
// canonical standard Base64 (white space removed first) and written as it stands.
//
// `ubl_maken` refuses, with one message in the request's language, an invoice that cannot
// become a valid e-invoice; the messages tell the user what to mend. It only reads the
// database, on the caller's connection under the caller's lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/dispatcher.h"
#include "kern/uitkomst.h"
#include "peppol/ubl_partijen.h"

namespace vz {

struct UblOpties {
    std::optional<PeppolAdres> afzender;   // the supplier's endpoint in the address book
    std::optional<PeppolAdres> ontvanger;  // the customer's
    std::optional<std::string> pdfNaam;
    std::optional<std::string> pdf;  // Base64
};

struct UblBestand {
    std::string naam;
    std::string xml;
};

std::string xml_escape(std::string_view s);

Uitkomst<UblBestand> ubl_maken(Db& db, std::int64_t handle, const UblOpties& opties = {});

// {bestanden: [{naam, xml}], overgeslagen: [{nummer, klant, reden}]} for the invoices of
// args {van, tot, bedrijf}. Names are unique within the answer without regard to letter
// case, so that no file replaces another on a folder that ignores case.
Uitkomst<Json> export_ubl(Db& db, const Json& args);

// The arm export_ubl.
void registreer_ubl(ArmRegister& r);

}  // namespace vz
