/*
 * Works out the switches for one document in layers, each overriding the one before, and sums a
 * product's quantity on a saved invoice. Both only read from the database; the first falls back on
 * a value where a read fails, the second passes the error on.
 */
#include "bedrijf/documentopties.h"

#include "kern/instellingen.h"

namespace vz {

DocumentOpties documentopties_lezen(Db& db, std::int64_t cards_handle, const Json* args) {
    DocumentOpties o;
    for (const auto& d : DOCUMENTOPTIES) {
        bool aan = instelling_getal_lezen(db, "reportsettings", d.kolom, d.standaard).geheel != 0;
        if (d.per_document) {
            auto s = db.prepare("SELECT " + std::string(d.kolom) + " FROM cards WHERE CardsHandle = ?1");
            if (s) {
                s->bind(1, cards_handle);
                auto r = s->stap();
                // NULL or a missing document keeps the general value: with general 1, a NULL
                // leaves the switch on and a stored 0 turns it off.
                if (r && *r && s->soort(0) == Kolomsoort::geheel) aan = s->geheel(0) != 0;
            }
        }
        o.*d.veld = aan;
    }
    o.datumLang = instelling_getal_lezen(db, "reportsettings", "CardDateFormat", 0).geheel == 1;
    if (args && args->is_object()) {
        auto it = args->find("documentopties");
        if (it != args->end() && it->is_object()) {
            for (const auto& [k, v] : it->items()) {
                if (!v.is_boolean()) continue;
                if (k == "datumLang") o.datumLang = v.get<bool>();
                // An unknown key matches no option and changes nothing.
                for (const auto& d : DOCUMENTOPTIES)
                    if (d.sleutel == k) o.*d.veld = v.get<bool>();
            }
        }
    }
    return o;
}

Uitkomst<double> producthoeveelheid_op_document(Db& db, std::int64_t cards_handle, std::int64_t product_id) {
    auto s = db.prepare(
        "SELECT IFNULL(SUM(l.Hoeveelheid), 0) FROM cardlines l JOIN cards c ON c.CardsHandle = l.CardsHandle "
        "WHERE l.CardsHandle = ?1 AND l.ProductID = ?2 AND l.CardLineType = 0 AND c.CardType = 0 "
        "AND c.CardStatus <> 5 AND IFNULL(c.IsVoorschotNota, 0) = 0 "
        "AND NOT EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle)");
    if (!s) return fout(s.error());
    s->binden(cards_handle, product_id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    // An aggregate without GROUP BY gives one row even when nothing matches, so a document that is
    // excluded answers 0, just like one without the product.
    return *r ? s->getal(0) : 0.0;
}

}  // namespace vz
