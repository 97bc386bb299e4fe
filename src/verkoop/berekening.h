// The totals engine of the sales documents.
//
// Every document total that the program shows, stores, prints, sends or reports comes out
// of this module, so the order of its steps and every rounding decide what the customer is
// charged. Amounts are doubles in the document's currency; the group that holds this code
// is compiled with -ffp-contract=off so that no product is fused into an add and the
// results are the same on every machine.
//
// Three roundings are kept apart on purpose:
//   rond4(x)        x to four decimals, half away from zero;
//   centen4(x)      x first taken as whole ten-thousandths (half away from zero), then to
//                   cents half away from zero: the rule for line amounts;
//   centen(x)       the rule for sums: trunc(x / 0.01 ± 0.5) / 100. It divides by 0.01,
//                   so 0.235 gives 0.23 (0.235 / 0.01 is 23.4999… in doubles) while
//                   centen4(0.235) gives 0.24.
//
// The pure entries (totalen_berekenen, eindtotalen_berekenen, totalen_vergelijken) check
// no input and never fail. The readers run on the caller's connection while the caller
// holds the database state lock; they only read.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// ---- roundings ---------------------------------------------------------------------------

// Sum rule: trunc(x / 0.01 + 0.5) / 100 for x >= 0, trunc(x / 0.01 - 0.5) / 100 below.
double centen(double x);
// To four decimals, half away from zero.
double rond4(double x);
// A double to a 64-bit integer with saturation; not-a-number gives 0.
std::int64_t verzadigd(double v);
// Line amount rule: n = round((z * f) * 10000) saturated, ±50 away from zero, /100 truncated,
// then /100 as a real. centen4(x) is regelbedrag(x, 1).
double regelbedrag(double z, double f);
inline double centen4(double x) { return regelbedrag(x, 1.0); }
// Rate key of a VAT group: round(rate * 100) half away from zero, saturated (21 -> 2100).
std::int64_t tariefsleutel(double pct);

// Lenient flag of an old column: a non-zero integer or real, or a text that lower-cased is
// "t", "1", "-1" or "true". NULL, blobs and other texts are false.
bool vlag_kolom(const Stmt& s, int c);
// The same rule for a text alone.
bool vlag_tekst(std::string_view tekst);

// ---- records -------------------------------------------------------------------------------

// The header settings that the engine needs, one per document.
struct RekenKop {
    double korting = 0;              // document discount (percentage, or amount)
    double voorschot_waarde = 0;     // advance value of an advance invoice
    bool korting_is_bedrag = false;  // KortingOpTotaalBedragType = 1
    bool regels_incl = false;        // lines shown including VAT
    bool verlegd = false;            // reverse charge
    bool vrijgesteld = false;        // the document's company is exempt from VAT
    bool voorschotnota = false;
    bool voorschot_is_bedrag = false;  // VoorschotType = 1
    bool eindnota = false;
    // VAT is zeroed for the whole document.
    bool btw_nul() const { return verlegd || vrijgesteld; }
};

// One line that takes part in the totals (ordinary line, not a text line).
struct RekenRegel {
    std::int64_t code = -1;
    double pct = 0;
    double excl_zk = 0;  // amount excl. VAT without discount
    double incl_zk = 0;  // amount incl. VAT without discount
    double hoeveelheid = 0;  // only its sign is used
    double kost_excl = 0;    // cost of the whole line
    double kost_incl = 0;
    double korting = 0;  // line discount in percent (user + calculated)
    bool mindering = false;  // deducts an earlier advance invoice
};

struct BtwGroep {
    std::int64_t code = -1;
    double pct = 0;
    std::int64_t aantal = 0;
    double excl = 0;
    double incl = 0;
    double excl_zk = 0;
    double incl_zk = 0;
    double kost_excl = 0;
    double kost_incl = 0;
};

using GroepSleutel = std::pair<std::int64_t, std::int64_t>;  // (VAT code, rate key)
using BtwGroepen = std::map<GroepSleutel, BtwGroep>;

struct DocumentTotalen {
    std::vector<BtwGroep> groepen;  // in key order: code, then rate
    std::int64_t aantal = 0;
    double excl = 0;      // TotaalBedragExclBTW
    double incl = 0;      // TotaalBedragInclBTW
    double excl_zk = 0;   // TotaalExclBTWZonderKorting
    double incl_zk = 0;   // TotaalInclBTWZonderKorting
    double kost_excl = 0; // TotaalKostPrijsExclBTW
    double kost_incl = 0; // TotaalKostPrijsInclBTW
    double regelsom_excl = 0;  // TotaalAbsoluteNetto
    double regelsom_incl = 0;  // TotaalAbsoluteBruto
};

// Whether a stored document's recorded totals follow from its lines. The numbers are the
// codes the schema migration reports with.
enum class TotaalControle : int { Klopt = 0, OudeRekenwijze = 1, Anders = 2 };

// A stored document as the engine reads it.
struct BerekeningInvoer {
    RekenKop kop;
    std::vector<RekenRegel> regels;
    std::optional<std::pair<RekenKop, std::vector<RekenRegel>>> voorschot;  // older final invoice
};

// ---- the engine ----------------------------------------------------------------------------

// One run over one document. sx and si are the running line sums without discount (excl.,
// incl.), updated in place.
BtwGroepen totalen_berekenen(const RekenKop& h, const std::vector<RekenRegel>& regels, double& sx,
                             double& si);

// The document totals; `voorschot` is a linked advance invoice that an older final invoice
// deducts as a whole.
DocumentTotalen eindtotalen_berekenen(
    const RekenKop& h, const std::vector<RekenRegel>& regels,
    const std::optional<std::pair<RekenKop, std::vector<RekenRegel>>>& voorschot = std::nullopt);

// recorded (rx, ri), recalculated (cx, ci), older method (ox, oi: plain sums of the stored
// line totals).
TotaalControle totalen_vergelijken(double rx, double ri, double cx, double ci, double ox, double oi);
// "klopt", "oudeRekenwijze", "anders"
Json controle_uitkomst_serialiseren(TotaalControle c);

// ---- stored documents ----------------------------------------------------------------------

// The question that finds the advance invoice an older final invoice deducts. ?1 = the final
// invoice's CardsHandle; the first column of the first row is the advance invoice's handle.
inline constexpr std::string_view VOORSCHOT_VRAAG =
    "SELECT v.CardsHandle FROM cards e JOIN cards v ON v.CardsHandle = e.CardsHandleToVoorschot "
    "WHERE e.CardsHandle = ?1 AND v.CardsHandle <> ?1 AND v.IsVoorschotNota = 1";

// The header of a stored document for the engine; nothing when there is no such document.
Uitkomst<std::optional<RekenKop>> rekenkop_lezen(Db& db, std::int64_t handle);
// The calculation lines of a stored document in the editor's order (SortOrder, then key).
Uitkomst<std::vector<RekenRegel>> rekenregels_lezen(Db& db, std::int64_t handle);

// Header and lines of a stored document, and for a final invoice the advance invoice that
// `voorschot_vraag` names (a constant SQL text with ?1). Nothing when there is no document.
Uitkomst<std::optional<BerekeningInvoer>> regels_voor_berekening(Db& db, std::int64_t handle,
                                                                 std::string_view voorschot_vraag);
// regels_voor_berekening, then eindtotalen_berekenen.
Uitkomst<std::optional<DocumentTotalen>> document_totalen(Db& db, std::int64_t handle,
                                                          std::string_view voorschot_vraag);

// ---- labels --------------------------------------------------------------------------------

// Label of a VAT group in the request's language: the named codes (reverse charge, intra-EU,
// export, private, purchase), else "21 %" / "5,5 %" for a rate above 0, else "Geen btw" for
// code 0 and "Btw onbekend" for every other code.
std::string btw_soort_tekst(std::int64_t code, double pct);

// One VAT group as the screens show it: {naam, code, pct, excl, btw, incl}.
Json btw_groep_json(const BtwGroep& g);

}  // namespace vz
