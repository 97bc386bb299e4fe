/*
 * Builds the JSON record of a document's schedule from the document, its instalment rows, their
 * computed amounts and what has been paid on them. Rows, amounts and payments are parallel lists
 * matched by index, so they must all come from the same read of the rows. The loop that writes the
 * rows also adds up what is invoiced and paid, and the summary is derived from those sums. The
 * shorter form for the document loader counts the rows first and builds the full record only when
 * there are some.
 */
#include "termijnen/termijnen_overzicht.h"

#include "termijnen/termijnbedragen.h"

namespace vz {

namespace {

// An absent value is written as an explicit null, so the key is still present in the record.
Json of_null(const std::optional<double>& w) { return w ? Json(*w) : Json(nullptr); }
Json of_null(const std::optional<std::string>& w) { return w ? Json(*w) : Json(nullptr); }
Json of_null(const std::optional<std::string_view>& w) { return w ? Json(*w) : Json(nullptr); }

}  // namespace

Uitkomst<Json> termijnen_overzicht(Db& db, std::int64_t handle) {
    auto doc = termijn_document_lezen(db, handle);
    if (!doc) return fout(doc.error());
    auto rijen = termijnrijen_lezen(db, handle);
    if (!rijen) return fout(rijen.error());
    const auto bedragen = termijnbedragen_berekenen(*doc, *rijen);

    std::string valuta, klant;
    {
        // The company name wins unless it is empty, then the full name. The LEFT JOIN keeps the
        // row when there is no customer, and the name is then an empty string.
        auto s = db.prepare(
            "SELECT IFNULL(c.Valuta, ''), IFNULL(NULLIF(k.Bedrijfsnaam, ''), IFNULL(k.VolledigeNaam, ''))\n"
            "FROM cards c LEFT JOIN klanten k ON k.KlantID = c.KlantID WHERE c.CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r) {
            valuta = s->tekst(0);
            klant = s->tekst(1);
        }
    }
    auto betaald = termijnen_betaald(db, handle, doc->card_type, *rijen, bedragen);
    if (!betaald) return fout(betaald.error());

    const bool facturen = doc->facturen();
    Json termijnen = Json::array();
    double som_betaald = 0, gefactureerd = 0;
    bool alles_definitief = true;
    for (std::size_t i = 0; i < rijen->size(); ++i) {
        const TermijnRij& r = (*rijen)[i];
        const auto& [paid, open] = (*betaald)[i];
        som_betaald += paid;
        // One row that is not definitief() is enough to clear alles_definitief, which decides
        // below whether anything is left to invoice.
        if (r.definitief())
            gefactureerd += r.factuur->incl;
        else
            alles_definitief = false;
        Json factuur = nullptr;
        // Stays null for a credited invoice, of which only the number is reported, under
        // "gecrediteerd".
        if (r.gefactureerd()) {
            const TermijnFactuur& f = *r.factuur;
            factuur = Json{{"cardsHandle", f.cards_handle}, {"nummer", f.nummer}, {"datum", f.datum},
                           {"excl", f.excl},   {"incl", f.incl},     {"open", f.open},
                           {"inDeMaak", f.in_de_maak}};
        }
        // "kanFactureren" and "reden" both derive from this one answer, so they cannot contradict
        // each other.
        auto reden = termijn_factureerbaar(doc->card_type, doc->in_de_maak, *rijen, bedragen, i);
        termijnen.push_back(Json{
            {"id", *r.termijn_id},
            {"volgorde", r.volgorde},
            {"omschrijving", r.omschrijving},
            {"naam", termijn_omschrijving(r, facturen)},
            {"soort", r.soort},
            {"waarde", of_null(r.waarde)},
            {"inclBtw", r.incl_btw},
            {"datum", of_null(r.datum)},
            {"excl", bedragen[i].first},
            {"incl", bedragen[i].second},
            {"betaald", paid},
            {"open", open},
            {"factuur", factuur},
            {"gecrediteerd", r.gecrediteerd() ? Json(r.factuur->nummer) : Json(nullptr)},
            {"vast", r.gefactureerd()},
            {"kanFactureren", !reden},
            {"reden", of_null(reden ? std::optional<std::string_view>(*reden) : std::nullopt)},
        });
    }

    const double totaal = doc->totalen.incl;
    // Rounding after adding removes floating-point residue before the sums are subtracted.
    gefactureerd = centen(gefactureerd);
    som_betaald = centen(som_betaald);
    // With a total of 1210.00, 363.00 invoiced and 100.00 paid, 263.00 is open when instalments
    // are invoiced, but 1110.00 on a payment schedule, where the whole total is due.
    const double open = centen(facturen ? gefactureerd - som_betaald : totaal - som_betaald);
    double nog = 0;
    // Once every instalment is finally invoiced this stays 0, even if the document's total has
    // changed since. The test for an empty list is needed because alles_definitief is still true
    // when the loop never ran; the whole total is then left to invoice.
    if (facturen && !(alles_definitief && !rijen->empty())) nog = centen(totaal - gefactureerd);

    return Json{
        {"document",
         {{"cardsHandle", handle},
          {"nummer", doc->nummer},
          {"soort", doc->card_type},
          {"klantId", doc->klant_id},
          {"klant", klant},
          {"valuta", valuta},
          {"excl", doc->totalen.excl},
          {"incl", totaal},
          {"inDeMaak", doc->in_de_maak},
          {"regelsIncl", doc->regels_incl},
          {"zonderBtw", doc->zonder_btw()}}},
        {"modus", facturen ? "facturen" : "betaalschema"},
        {"termijnen", std::move(termijnen)},
        {"samenvatting",
         {{"totaal", totaal},
          {"gefactureerd", gefactureerd},
          {"betaald", som_betaald},
          {"open", open},
          {"nogTeFactureren", nog}}},
    };
}

Json termijnen_voor_document(Db& db, std::int64_t handle) {
    std::int64_t aantal = 0;
    // Errors are not passed on: a failed prepare or step leaves the count at 0, which returns
    // below with both other fields null.
    if (auto s = db.prepare("SELECT COUNT(*) FROM termijnen WHERE CardsHandle = ?1")) {
        s->bind(1, handle);
        if (auto r = s->stap(); r && *r) aantal = s->geheel(0);
    }
    Json uit{{"aantal", aantal}, {"modus", nullptr}, {"termijnen", nullptr}};
    if (aantal < 1) return uit;
    if (auto o = termijnen_overzicht(db, handle)) {
        if (auto m = o->find("modus"); m != o->end()) uit["modus"] = std::move(*m);
        if (auto t = o->find("termijnen"); t != o->end()) uit["termijnen"] = std::move(*t);
    }
    return uit;
}

}  // namespace vz
