// The document options: the switches that decide what a rendered invoice, quote or credit
// note shows, and two small helpers the rendering and the preferences share.
//
// The general values live in the one row of `reportsettings`. A document carries values of
// its own in the same columns of `cards`, set when it is made; for the nine options marked
// per document the document's own value wins, so a document keeps the look it was made with.
// `datumLang` (column CardDateFormat, 1 = long dates) is general only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

struct DocumentOpties {
    bool status = false, voetregel = true, kortingBedrag = true, brutoTotaal = false, eenvoudigeBtw = false,
         valuta = false, valutaSymbool = true, valutaSymboolRegel = true, datumBetaling = true, kolLevering = false,
         kolBtw = true, kolPrijs = true, kortingInOmschrijving = false, productcode = true, prijsInclBtw = false,
         geleverd = false, klantDetails = false;
    bool datumLang = false;
};

struct DocumentOptie {
    std::string_view sleutel;  // JSON and record name
    std::string_view kolom;    // column of reportsettings (and of cards when per document)
    int standaard;
    bool per_document;
    bool DocumentOpties::*veld;
};

// The 17 options in their fixed order (the settings screen, the upgrade of older files and
// voorkeuren_toepassen rely on it).
inline constexpr std::array<DocumentOptie, 17> DOCUMENTOPTIES{{
    {"status", "IsShowCardStatus", 0, false, &DocumentOpties::status},
    {"voetregel", "IsShowVoetregel", 1, false, &DocumentOpties::voetregel},
    {"kortingBedrag", "IsShowKortingBedragInSummary", 1, true, &DocumentOpties::kortingBedrag},
    {"brutoTotaal", "IsShowKortingTotaalAbsoluteInSummary", 0, false, &DocumentOpties::brutoTotaal},
    {"eenvoudigeBtw", "IsShowSimpleBtwIfZero", 0, false, &DocumentOpties::eenvoudigeBtw},
    {"valuta", "IsShowValuta", 0, true, &DocumentOpties::valuta},
    {"valutaSymbool", "IsShowValutaSymbol", 1, true, &DocumentOpties::valutaSymbool},
    {"valutaSymboolRegel", "IsShowValutaSymbolOpRegel", 1, true, &DocumentOpties::valutaSymboolRegel},
    {"datumBetaling", "IsShowDatumOpenstaandBedrag", 1, false, &DocumentOpties::datumBetaling},
    {"kolLevering", "IsShowDatumLevering", 0, false, &DocumentOpties::kolLevering},
    {"kolBtw", "IsShowBtwPercentage", 1, false, &DocumentOpties::kolBtw},
    {"kolPrijs", "IsShowEenheidsPrijs", 1, false, &DocumentOpties::kolPrijs},
    {"kortingInOmschrijving", "IsShowKortingInOmschrijving", 0, true, &DocumentOpties::kortingInOmschrijving},
    {"productcode", "IsShowProductCode", 1, true, &DocumentOpties::productcode},
    {"prijsInclBtw", "IsShowEenheidsprijsInclBTW", 0, true, &DocumentOpties::prijsInclBtw},
    {"geleverd", "IsShowIsGeleverd", 0, true, &DocumentOpties::geleverd},
    {"klantDetails", "IsShowKlantDETAILS", 0, true, &DocumentOpties::klantDetails},
}};

// The options of one document: general value (default when unreadable), the document's own
// value for the nine per-document options when it is a whole number, then the members of
// `args.documentopties` that are one of the 18 keys and true or false (a preview's proposed
// values; 0/1 and other kinds are passed over). Never fails.
DocumentOpties documentopties_lezen(Db& db, std::int64_t cards_handle, const Json* args = nullptr);

// Whether a document prints its unit prices including VAT: when its lines are shown including
// VAT (`regels_incl`) or its options ask for it, but never on a document without VAT (reverse
// charged, or of a company exempt from VAT). The document window shows them the same way.
inline bool prijzen_incl_gedrukt(const DocumentOpties& o, bool regels_incl, bool verlegd, bool vrijgesteld) {
    return (o.prijsInclBtw || regels_incl) && !verlegd && !vrijgesteld;
}

// The quantity of the product on the saved document: the sum of Hoeveelheid of its product
// lines (CardLineType 0), only while the document is an invoice that is not scheduled
// (status 5), not an advance invoice and not being made (cardsindemaak).
Uitkomst<double> producthoeveelheid_op_document(Db& db, std::int64_t cards_handle, std::int64_t product_id);

}  // namespace vz
