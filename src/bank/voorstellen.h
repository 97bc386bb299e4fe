// The bank list and its matching proposals: which open invoice a credit most likely pays,
// which expense a debit most likely pays, and why.
//
// Two candidate lists are read once per request, newest first: the open invoices (invoices
// open by more than 0.00999, not in creation) and the expenses no processed transaction is
// linked to (for the list only those within reach of its new debits). Every row of the list is matched against them in memory, through indexes built
// once: invoices per currency by whole cents of the open amount and by their number key (the
// number's letters and digits, lower-cased) hashed per byte length; expenses by whole cents
// of their total. A description is read once into its letters and digits, and every slice of
// a length some key has is looked up, so no row is ever compared with every candidate.
//
// The rules, in order (amounts equal when they differ by less than 0.005):
//   credit  1. the invoice number in the description (a key of at least 3 bytes, not glued to
//              a digit, nor to a letter where the key begins or ends with one; the longest
//              key wins, then the newest invoice), whatever the amount;
//           2. an open amount equal to the credit from the customer's IBAN (the newest);
//           3. the only open amount equal to the credit.
//           Only invoices in the transaction's currency take part.
//   debit   only expenses whose total equals the debit and whose date lies at most 90 days
//           from it take part; 1. the one with the supplier's IBAN closest in date (on equal
//           distance the newer); 2. the only one.
// Nothing here writes; every database failure is "Bank: " and SQLite's text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/taal.h"

namespace vz {

struct FactuurKandidaat {
    std::int64_t cards_handle = 0;
    std::string nummer;      // FullCardID, else CardID as text
    std::string klant;       // the customer's shown name
    std::string iban;        // the customer's account, iban_normaliseren
    double openstaand = 0;
    std::string valuta;      // trimmed, upper case, "EUR" when empty
};

struct UitgaveKandidaat {
    std::int64_t uitgave_id = 0;
    std::string titel;
    std::string relatie;     // the supplier's shown name
    std::string iban;        // the supplier's account, iban_normaliseren
    std::string datum;
    double totaal = 0;       // the lines' total incl. VAT, rounded to cents
    bool betaald = false;
};

Uitkomst<std::vector<FactuurKandidaat>> bank_factuurkandidaten(Db& db);
Uitkomst<std::vector<UitgaveKandidaat>> bank_uitgavekandidaten(Db& db);
// The same list without the expenses that lie more than 90 days before `van` or after `tot`
// ("YYYY-MM-DD"): what the debit rule can choose from for debits dated within them.
Uitkomst<std::vector<UitgaveKandidaat>> bank_uitgavekandidaten(Db& db, std::string_view van, std::string_view tot);

// A chosen candidate (its place in the list the index was built from) and the reason.
struct Voorstel {
    std::size_t kandidaat = 0;
    const Drietal* reden = nullptr;
};

// The credit rule's index over a candidate list, which must outlive it.
class FactuurIndex {
public:
    explicit FactuurIndex(const std::vector<FactuurKandidaat>& kandidaten);
    ~FactuurIndex();
    FactuurIndex(const FactuurIndex&) = delete;
    FactuurIndex& operator=(const FactuurIndex&) = delete;
    struct Groep;

private:
    friend std::optional<Voorstel> bank_voorstel_reden_factuur(const FactuurIndex&, double, std::string_view,
                                                               std::string_view, std::string_view);
    const std::vector<FactuurKandidaat>& kandidaten_;
    std::vector<std::unique_ptr<Groep>> groepen_;  // one per currency
};

// The debit rule's index over a candidate list, which must outlive it.
class UitgaveIndex {
public:
    explicit UitgaveIndex(const std::vector<UitgaveKandidaat>& kandidaten);
    ~UitgaveIndex();
    UitgaveIndex(const UitgaveIndex&) = delete;
    UitgaveIndex& operator=(const UitgaveIndex&) = delete;
    struct Inhoud;

private:
    friend std::optional<Voorstel> bank_voorstel_reden(const UitgaveIndex&, double, std::string_view, std::string_view);
    std::unique_ptr<Inhoud> inhoud_;
};

// The credit rule for amount `bedrag`, the transaction's currency (valuta_of_eur), its stored
// IBAN and its description.
std::optional<Voorstel> bank_voorstel_reden_factuur(const FactuurIndex& index, double bedrag, std::string_view valuta,
                                                    std::string_view iban, std::string_view omschrijving);
// The debit rule for amount `bedrag` (negative), the stored IBAN and the booking date.
std::optional<Voorstel> bank_voorstel_reden(const UitgaveIndex& index, double bedrag, std::string_view iban,
                                            std::string_view datum);

// The status label in the request's language.
std::string bank_status_label(std::string_view status, bool iban_genegeerd);

// Own account -> the date the next Ponto fetch starts: a week before its newest Ponto booking,
// else its newest booking of any source. Accounts without bookings are absent.
Uitkomst<Json> ophalen_vanaf(Db& db);

// The opdracht `bank` {filter}: {rijen, teVerwerken, laatsteDatum, ophalenVanaf}. `filter`
// "alle", "verwerkt", "genegeerd"; anything else (also missing) means "open". At most the
// 5000 newest rows, newest first; `teVerwerken` counts over the whole table. The answer is a
// written answer (kern/jsontekst.h): the text the library would write of that object.
Uitkomst<Json> banktransacties_lijst(Db& db, const Json& args);

// The list's first screenful as the bank tab shows it before the whole list: of the list
// under `filter` (as above), the first `eerste` rows that the tab's filter button `toon`
// ("open", "verwerkt", "genegeerd"; anything else, also missing: "alle") shows, in the
// list's order, each as the whole list writes it, except that a credit waiting for a
// proposal has none yet and says so ("voorstelVolgt": true): the whole list chooses it. Beside
// them "aantal" and "sommen" ({"bedrag"}) of every row `toon` shows, "aantallen" (each
// button's count: alle, genegeerd, open, verwerkt), and laatsteDatum and ophalenVanaf as the
// whole list has them (not teVerwerken). A written answer.
Uitkomst<Json> bank_eerste(Db& db, std::int64_t eerste, const Json& args);

// The dashboard's bank figures: {totaal, teVerwerken} for an empty table, else also
// voorstellen, bij, bijBedrag, af, afBedrag and oudste over the open list.
Uitkomst<Json> bank_overzicht(Db& db);

// Candidate JSON as the searches and the proposals answer them.
Json factuurkandidaat_naar_json(const FactuurKandidaat& k);
Json uitgavekandidaat_naar_json(const UitgaveKandidaat& k);

}  // namespace vz
