// Invoice recognition: a PDF or photo of a purchase invoice goes to the maker's service,
// which reads it and answers the invoice's data; the answer becomes an expense proposal.
// Nothing is stored here: only saving the proposal in the expense window stores an expense.
//
// The direct command `factuur_lezen` runs three steps (app/buitendiensten.h): the opdracht
// `factuurlezen_klaar` under the state lock (the company and buyer), the request
// `factuur_lezen_verzoek` on the computer of the window with no lock held (10 to 60 s), and
// the opdracht `factuurlezen_voorstel` under the state lock again.
//
// Request, action "factuur_lezen" in the service's frame (uitgaven/dienstverzoek.h), with
// `mediatype`, `bestand_base64` (the screen's text, sent on unchanged), `koper_naam` and
// `koper_btwnummer`; 15 s to connect, 180 s in all. Status 200 with any body is the answer;
// every other status is a refusal whose body's `errors`[0].`code` picks the message.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/dispatcher.h"
#include "kern/uitkomst.h"

namespace vz {

// {bedrijf, koper: {naam, btw}}: the given company, else the one a new expense form would
// take; its name (CompanyName, else VolledigeNaam; at most 150 characters) and VAT number
// (at most 40). Both empty, and bedrijf null, without a company. Only reads.
Uitkomst<Json> factuurlezen_klaar(Db& db, std::optional<std::int64_t> bedrijf);

// The message for a refusal of the service (status, the first error's code), in the
// thread's language.
std::string factuurlezen_melding(long status, std::string_view code);

struct VerzoekFout {
    std::string code;  // "invalidFile", "fileTooLarge", "noConnection" or the service's
    std::string melding;
};

// Checks the file (media type exactly "application/pdf", "image/jpeg" or "image/png";
// canonical Base64 of 1 to 10 485 760 bytes) before anything is sent, then asks the service.
std::expected<Json, VerzoekFout> factuur_lezen_verzoek(const Json& klaar, std::string_view mediatype,
                                                       std::string_view base64);

// The same with the failure as its message only, as the direct command answers it.
Uitkomst<Json> factuur_lezen_verzoek_tekst(const Json& klaar, const std::string& mediatype, const std::string& data);

// ---- the answer ------------------------------------------------------------------------

// The member as a trimmed text when it is a valid calendar date written "%Y-%m-%d" in exactly
// ten characters; else "".
std::string datum_uit_antwoord(const Json& object, std::string_view lid);

// "-€ 1.234,50": cents half away from zero, '.' between thousands, in every language.
std::string euro_bedrag_tekst(double bedrag);

// What the service's `factuur` object says: the purchase-invoice record (as JSON, under the
// record's own key names; credit notes negative) and the inputs only recognition has.
struct HerkendeFactuur {
    Json inkoopfactuur;
    std::string omschrijving;  // at most 100 characters
    bool betaald = false;      // only the JSON value true
    std::string opmerking;
    bool geen_factuur = false;
    std::vector<std::string> controle;  // points for the user to check, in order
};

// The answer's `factuur` read; without a `factuur` object: "Factuur inlezen is mislukt (JSON)."
Uitkomst<HerkendeFactuur> herkenning_lezen(const Json& antwoord);

// Builds the expense proposal from a purchase-invoice record (the proposal of received
// e-invoices): (connection, record, description, paid, company) -> UitgaveVoorstel.
using VoorstelMaker = std::function<Uitkomst<Json>(Db&, const Json& inkoopfactuur, std::string_view omschrijving,
                                                   bool betaald, std::optional<std::int64_t> bedrijf)>;

// The proposal with `geenFactuur`, `controle` and `model` added. Only reads.
Uitkomst<Json> factuurlezen_voorstel(Db& db, const Json& antwoord, std::optional<std::int64_t> bedrijf,
                                     const VoorstelMaker& maker);

// The record of herkenning_lezen as the purchase-invoice struct the proposal builder takes.
struct Inkoopfactuur;
Inkoopfactuur inkoopfactuur_uit_json(const Json& record);

// The arms `factuurlezen_klaar` and `factuurlezen_voorstel` (with the proposal builder of the
// received e-invoices); the second alone with another builder, for tests.
void registreer_factuurlezen(ArmRegister& r);
void registreer_factuurlezen_voorstel(ArmRegister& r, VoorstelMaker maker);

}  // namespace vz
