// Whether an invoice can go out over Peppol: the document check (which also gives the
// sending company and its key), the parties read back out of the written UBL, the earlier
// sendings, and the opdracht `peppol_stand` that the invoice window asks on every preview.
//
// Everything here runs on the caller's connection under the caller's lock and sends nothing
// over the network: the key is not checked at the access point, nor the address book.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "db/db.h"
#include "kern/diensten.h"
#include "kern/uitkomst.h"
#include "platform/sleutelbos.h"

namespace vz {

// The sending side of an invoice that may go out.
struct PeppolAfzender {
    std::int64_t bedrijfId = 0;
    std::string bedrijfsnaam;
    std::optional<std::string> sleutel;
};

// One party as written in a UBL text; each text empty when absent.
struct UblPartij {
    std::string btw;        // CompanyID of the first PartyTaxScheme whose TaxScheme ID is "VAT"
    std::string deelnemer;  // EndpointID as "schemeID:text"
    std::string naam;       // PartyName/Name
};

// The two parties of an invoice (the supplier's name is not kept).
struct UblPartijen {
    UblPartij leverancier;
    UblPartij klant;
};

// The document exists, is an invoice (credit notes included) that is neither being made,
// scheduled nor a draft, and has a company; gives that company and its key, as read before the
// lock (peppol_documentsleutel_voorlezen).
Uitkomst<PeppolAfzender> peppol_document_controleren(Db& db, const VoorgelezenSleutels& vooraf, std::int64_t handle);

// `partij` is "AccountingSupplierParty" or "AccountingCustomerParty"; prefixes are ignored.
UblPartij ubl_partij_lezen(const pugi::xml_document& doc, std::string_view partij);
// "UBL: " and the parser's message when the text is no XML.
Uitkomst<UblPartijen> ubl_partijen_lezen(std::string_view xml);

// [{id, moment, map, status}] newest first; [] without table `peppolcards`.
Uitkomst<Json> peppol_eerder_lezen(Db& db, std::int64_t handle);

// {kan, ingesteld, bedrijf, klant, probleem, eerder}; only a failure to read the earlier
// sendings fails it, every document problem lands in "probleem".
Uitkomst<Json> peppol_stand(Db& db, const VoorgelezenSleutels& vooraf, std::int64_t handle);

}  // namespace vz
