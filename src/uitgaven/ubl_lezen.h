// Reading a received e-invoice: a UBL 2.1 `Invoice` or `CreditNote` as Peppol carries it,
// into the purchase-invoice record the inbox, the expense proposal and booking work with.
//
// The format. A UBL invoice is one XML element tree whose root names the kind of document.
// Every element sits in one of two namespaces, written with the prefixes "cbc" (a basic
// value: cbc:ID, cbc:IssueDate, cbc:TaxableAmount ...) and "cac" (an aggregate of further
// elements: cac:AccountingSupplierParty, cac:TaxTotal ...). Senders choose their own
// prefixes, and some write names in another case, so every element here is found by its
// local name alone, compared without regard to ASCII case, always taking the first child
// that matches (no backtracking). The fields read:
//
//   ID, IssueDate, DueDate, DocumentCurrencyCode      number, dates, currency
//   AccountingSupplierParty/Party                     the supplier: name, tax schemes (VAT,
//                                                     KVK), legal entity, address, contact
//   TaxTotal/TaxSubtotal                              one VAT line per subtotal, of the first
//                                                     TaxTotal that has any
//   LegalMonetaryTotal                                totals excluding and including VAT, payable
//   PaymentMeans                                      payment reference, due date, IBAN
//   AdditionalDocumentReference/Attachment/           the invoice's own PDF, in Base64, taken
//     EmbeddedDocumentBinaryObject @mimeCode          only under mimeCode "application/pdf"
//
// A credit note carries positive amounts; the reader turns them negative, so that a credit
// note always lowers costs. Other documents (an ApplicationResponse ...) give a record that
// names only their kind.
//
// Received XML is hostile input. A document type declaration is refused before the parser
// sees it (entity declarations live there); the parser builds the tree without recursion,
// and every walk here is a loop, so a document nested a million deep costs memory, not the
// stack. Amounts are read only in the plain decimal form [+-]digits[.digits][e[+-]digits]
// with a finite value: "NaN", "inf", hex and an overflowing exponent read as 0, so no
// amount can poison the NOT NULL columns it is stored in.
//
// Pure functions, no database; safe from any thread.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "kern/geheugen.h"
#include "kern/uitkomst.h"
#include "uitgaven/btwregel.h"

namespace vz {

// Where every UBL 2.1 namespace name starts: the document kinds ("Invoice-2") and the component
// sets follow it. Peers match these identifiers to the letter.
inline constexpr std::string_view UBL_NAAMRUIMTE = "urn:oasis:names:specification:ubl:schema:xsd:";

// The namespace attributes of a UBL 2.1 document with that root ("Invoice", "CreditNote"):
// its own namespace and the two component sets under the prefixes cac and cbc. The reader
// here goes by local names and needs none of them.
inline std::string ubl_naamruimten(std::string_view wortel) {
    constexpr std::string_view basis = UBL_NAAMRUIMTE;
    std::string u = "xmlns=\"";
    u.append(basis).append(wortel).append("-2\" xmlns:cac=\"");
    u.append(basis).append("CommonAggregateComponents-2\" xmlns:cbc=\"");
    u.append(basis).append("CommonBasicComponents-2\"");
    return u;
}

struct Leverancier {
    std::string naam, btw_nummer, kvk_nummer, adres, adres_regel2, postcode, plaats, landcode, email, telefoon, iban;
};

// One purchase invoice. Texts trimmed; amounts unrounded as written, negative for a credit
// note (percentages never).
struct Inkoopfactuur {
    std::string doc_type;  // the root's local name as written
    std::string factuurnummer;
    std::string factuurdatum;  // "YYYY-MM-DD" or empty
    std::string vervaldatum;   // idem
    std::string valuta;
    Leverancier leverancier;
    std::vector<BtwRegel> btw_regels;
    std::string betalingskenmerk;
    double totaal_excl_btw = 0;
    double totaal_incl_btw = 0;
    double te_betalen = 0;
    std::optional<std::string> pdf;  // the embedded PDF's bytes
};

// True for "invoice" and "creditnote" in any ASCII case: the documents that can be booked.
bool factuur_of_creditnota(std::string_view doc_type);
// True for "creditnote" in any ASCII case.
bool is_creditnota(std::string_view doc_type);

// Fails only on a document that is not XML (a DOCTYPE included): "De e-factuur is geen
// geldige XML ({e})." in the thread's language.
// A document that does not fit in `geheugen` (the memory available, kern/geheugen.h) with its
// tree, or whose parse runs out of memory, throws std::bad_alloc, as an allocation that fails
// does; the caller tells it with the document's name.
Uitkomst<Inkoopfactuur> ubl_lezen(std::string_view bytes, std::uint64_t geheugen = geheugen_beschikbaar());

// The path helpers (first matching child by local name, any ASCII case, elements only).
pugi::xml_node xml_pad_zoeken(pugi::xml_node e, std::initializer_list<std::string_view> pad);
// The leading text of the element reached, trimmed; empty when missing.
std::string xml_pad_tekst(pugi::xml_node e, std::initializer_list<std::string_view> pad);
// That text's first ten characters when they are a date "NNNN-NN-NN", else empty.
std::string xml_pad_datum(pugi::xml_node e, std::initializer_list<std::string_view> pad);

// A decimal number [+-]digits[.digits][(e|E)[+-]digits] with a finite value; else 0.
double ubl_getal(std::string_view tekst);

}  // namespace vz
