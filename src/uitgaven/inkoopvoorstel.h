// From a purchase invoice to a proposed expense, and booking a received e-invoice.
//
// The proposal is the expense window's new form filled in: company, supplier (a customer
// found by VAT number, company-register number or name, or else a new one proposed), title,
// one line per VAT rate priced so that the rounded line gives back the invoice's cents,
// the supplier's last cost centre, a warning when the invoice seems booked already, and the
// attachment. Nothing is written: saving the expense stores it and links the inbox row.
//
// Database failures are "Inkoopfactuur: " and SQLite's text. Both run on the caller's
// connection under the caller's lock and only read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/uitkomst.h"
#include "uitgaven/ubl_lezen.h"

namespace vz {

struct InkoopBijlage {
    std::string naam;
    std::string bytes;
};

// The `UitgaveVoorstel`: the new form with `uitgave` and `regels` replaced and `nieuweRelatie`,
// `dubbel`, `valuta` (and with an attachment `bijlagenNieuw`) added.
Uitkomst<Json> uitgave_uit_inkoopfactuur(Db& db, const Inkoopfactuur& factuur, std::string_view omschrijving,
                                         bool betaald, std::optional<std::int64_t> bedrijf,
                                         const std::optional<InkoopBijlage>& bijlage);

// The opdracht `peppolinbox_boek`: {uitgaveId} for a booked row, else the proposal with
// `peppolInbox`.
Uitkomst<Json> peppolinbox_boek(Db& db, std::int64_t id);

// "<supplier> <number>.<ext>" made safe for a file name; "factuur.<ext>" when nothing is left.
std::string bijlage_naam_inkoopfactuur(const Inkoopfactuur& factuur, std::string_view extensie);

}  // namespace vz
