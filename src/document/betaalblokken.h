// The blocks below a document's totals: the payment or validity sentence (`betaaltekst`) and
// the link block (`betaallink`) for paying online or, on a quote, for accepting it online.
// Each builder picks its words by the document's language (the thread's language is set for
// the call and restored afterwards). Nothing here fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

struct Betaalgegevens {
    std::string voettekst;   // the document's footer line after filling; a non-empty one wins
    bool factuur = false;    // CardType 0 (credit notes stored as invoices too)
    double openstaand = 0;
    std::string iban;        // as printed; may be empty
    std::string symbool;     // currency symbol of the totals, "" when they carry none
    std::string datum;       // VervalDatum as stored (due date, or a quote's last valid day)
    std::string tenaam;
    std::string nummer;
    std::int64_t soort = 0;  // CardType
};

// The transfer request of an invoice, the validity sentence of a quote, or "".
std::string document_betaalteksten(Taal taal, const Betaalgegevens& g);

// The approval block of a quote {url, qr, tekst, uitleg}, or null when there is no link or
// one of the texts already holds it.
Json akkoord_blok(std::string_view link, const std::vector<std::string>& teksten);
Json akkoord_blok_in_taal(Taal taal, std::string_view link, const std::vector<std::string>& teksten);

// The pay-online block {url, qr, tekst, uitleg}; a QR code only when `qr_tonen`.
Json online_betalen_teksten(Taal taal, bool qr_tonen, std::string_view link);

}  // namespace vz
