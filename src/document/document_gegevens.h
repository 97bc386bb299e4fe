// The document data: one JSON object (`DocumentGegevens`) that holds everything a document
// template prints for one stored sales document, as finished texts in the document's own
// language: company, customer, header values, lines and columns, totals, payments and state,
// texts, the payment and approval blocks, accent colours, logos and the fixed labels `l`.
// Templates see nothing of the database; the member names are a contract with the users'
// own templates.
//
// The stored document is loaded as the document screen loads it (`factuur_laden`: header with
// its paid state, lines, payments, VAT groups of the totals engine, advance data). Besides
// the object, the builder gives the template the company's layout asks for and the
// placeholder pairs ("[*CODE*]") of the document, which mail texts and letters fill with.
//
// Runs on the caller's thread while the caller holds the database state lock; it only reads.
// It switches the calling thread's language for single text steps and always restores it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "document/mailsjablonen.h"
#include "kern/diensten.h"
#include "kern/plaatshouders.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

// A document's stored language number (`LanguageID`: 1 Dutch, 2 English, 3 German). Kept
// apart from `Taal` (0/1/2), the language a text is picked in.
struct TaalNummer {
    std::int64_t id = 1;
    // 3 German; 2 and every number above 3 English; anything else Dutch.
    Taal taal() const { return id == 3 ? DE : id >= 2 ? EN : NL; }
};

// Whether the terms and conditions go at the end of the document.
enum class Voorwaarden { weglaten = 0, opnemen = 1, volgens_mailinstelling = 2 };

struct DocumentGegevens {
    std::string sjabloon;  // the template id the company's layout names ("zev" by default)
    Json gegevens;         // the object templates receive
    Plaatshouders plaatshouders;
};

// `voorbeeld`: unsaved screen values laid over the stored ones for this one rendering
// (members bedrijf, kleur, logos, documentopties, herinnering), or nullptr.
// A document that does not exist answers "Dit document bestaat niet (meer)." in the
// request's language; database failures answer their text.
// The blocks of other subsystems come from the providers in `diensten`.
Uitkomst<DocumentGegevens> document_gegevens(Db& db, const Diensten& diensten, std::int64_t cards_handle,
                                            const Json* voorbeeld, Voorwaarden voorwaarden);

// The customer's address lines as the document prints them: the customer's invoice address
// block (with the country line of an address abroad), else the name and address of `kop` (a
// header as factuur_laden gives it). The document window shows these lines.
Json document_adres(Db& db, const Json& kop);

// The document data as the mail panel needs it (no preview, terms as the e-mail settings
// say).
Uitkomst<DocumentVoorMail> document_voor_mail(Db& db, const Diensten& diensten, std::int64_t cards_handle);

// "#ffffff" or "#111827": the text colour with enough contrast on the accent colour.
std::string kleur_op_accent(std::string_view kleur);

// ---- providers ------------------------------------------------------------------------------
// Blocks other subsystems own (reminder letters, payment links, instalment schedules, online
// approval of quotes). The providers are the program's services (Diensten::document_blokken);
// for each block the first provider that has it answers, and without one the block is
// "none": no reminder values, no payment link, no instalment title or schedule, no approval
// link.
struct Betaallink {
    std::string adres;     // the newest open link of the invoice for the open amount, or ""
    bool qr = false;       // whether the payment block shows it as a QR code
};
struct DocumentBlokLeverancier {
    // INCASSOKOSTEN, TOTAALMETKOSTEN and UITERSTEBETAALDATUM for an open amount and a
    // reminder level; a failure ends the rendering with its message.
    std::function<Uitkomst<Plaatshouders>(Db& db, double open, std::int64_t niveau, bool lange_datum, Taal taal)>
        herinner_velden;
    // The online payment link of an invoice for its open amount.
    std::function<Betaallink(Db& db, std::int64_t cards_handle, double open)> betaallink;
    // The title of an invoice made from an instalment, in the thread's language; nothing else.
    std::function<std::optional<std::string>(Db& db, std::int64_t cards_handle)> termijn_titel;
    // The schedule block {titel, rijen, voet} of a document that has one, else nothing.
    std::function<std::optional<Json>(Db& db, std::int64_t cards_handle, std::string_view symbool)> termijnstaat;
    // The online approval link of a quote, or "".
    std::function<std::string(Db& db, std::int64_t cards_handle)> akkoordlink;
};

}  // namespace vz
