/*
 * Bundles two payment functions into one provider, so the document code gets reminder values and
 * payment links through callbacks instead of calling the payments module directly.
 */
#include "betalingen/documentblokken.h"

#include "betalingen/herinneringen.h"
#include "betalingen/mollie.h"

namespace vz {

std::shared_ptr<const DocumentBlokLeverancier> betaal_documentblokken() {
    DocumentBlokLeverancier l;
    l.herinner_velden = herinner_velden_invullen;
    l.betaallink = [](Db& db, std::int64_t h, double open) {
        Betaallink b{betaallink_voor_bedrag(db, h, open)};
        // The QR setting is read only when there is a link; with an empty address `qr` keeps its
        // default.
        if (!b.adres.empty()) b.qr = betaallink_als_qr(db);
        return b;
    };
    return std::make_shared<const DocumentBlokLeverancier>(std::move(l));
}

}  // namespace vz
