// The words an instalment puts on an invoice: the line texts of instalment and final
// invoices, the deduction texts, and the title of an invoice made from an instalment.
//
// These texts stand on a document, so they speak the document's language, not the language of
// the request: every builder takes the language, sets the thread's language byte to it for
// the one step and puts the earlier byte back before it returns (also when that byte was
// TAAL_NIET_GEZET), so that the messages of the request stay in the request's language.
// Numbers are written by getal_tekst_kort of that language: 5.5 reads "5,5" in Dutch and
// German and "5.5" in English.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"
#include "termijnen/termijnbedragen.h"

namespace vz {

// `termijn_omschrijving` of the row in that language.
std::string termijn_omschrijving_in_taal(Taal taal, const TermijnRij& rij, bool facturen);

// The text of an instalment invoice's lines: the label, " (30 %)" for a percentage, then
// "van offerte 2024-0017" ("of quote", "von Angebot"; CardType 4 is "order" / "Auftrag").
std::string termijn_percentage_tekst(Taal taal, const TermijnRij& rij, std::optional<double> waarde,
                                     std::int64_t card_type, std::string_view nummer, std::string_view label);

// "In mindering: Termijn 1, factuur 2024-0101": the row's label and its invoice's number.
std::string termijn_in_mindering_tekst(Taal taal, const TermijnRij& rij, bool facturen, const TermijnFactuur& factuur);

// "{text}, btw 21 %": one line of an instalment split over several VAT groups.
std::string btw_tarief_tekst(Taal taal, const TermijnDeel& deel, std::string_view tekst);

// The instalment an invoice was made for.
struct TermijnVanFactuur {
    std::int64_t document = 0;  // the document that holds the schedule
    std::int64_t termijn_id = 0;
    std::string soort;
};
// Nothing when no instalment names the invoice.
Uitkomst<std::optional<TermijnVanFactuur>> termijn_van_factuur(Db& db, std::int64_t factuur);

// The printed title of an invoice made from an instalment of a quote or order confirmation:
// "Eindnota" for the rest, else "Termijnfactuur" (thread's language; the document-data
// builder sets it to the document's). Nothing for every other document and on any failure.
std::optional<std::string> termijn_documenttitel(Db& db, std::int64_t factuur);

}  // namespace vz
