/*
 * Checks a stock change, appends it as a row to `voorraadmutaties` and answers with the stock the
 * view then gives. Input is checked before the transaction opens; inside it the product's flag is
 * read and one row is inserted, so both rest on the same state. A count goes through
 * voorraad_telling_vastleggen, a correction is inserted directly. Rows are added, not updated, so
 * the stock figure is always read back and not computed here.
 */
#include "producten/voorraad.h"

#include <fmt/format.h>

#include <cmath>

#include "db/hulp.h"
#include "kern/taal.h"
#include "producten/invoer.h"

namespace vz {

namespace {

constexpr Drietal M_PRODUCT{"Product ontbreekt", "Product missing", "Produkt fehlt"};
constexpr Drietal M_HOEVEELHEID{"Vul een hoeveelheid in", "Enter a quantity", "Geben Sie eine Menge ein"};
constexpr Drietal M_NUL{"Vul een hoeveelheid in (niet 0)", "Enter a quantity (not 0)",
                        "Geben Sie eine Menge ein (nicht 0)"};
constexpr Drietal M_GEEN_VOORRAAD{"Voor dit product wordt geen voorraad bijgehouden",
                                  "No stock is kept for this product", "Für dieses Produkt wird kein Bestand geführt"};
constexpr Drietal M_SOORT{"Onbekende soort aanpassing", "Unknown kind of adjustment", "Unbekannte Art der Anpassung"};
constexpr Drietal L_OPMERKING{"De opmerking", "The remark", "Die Bemerkung"};

// Marks errors from the database steps; messages about the input go out without this prefix.
std::string vfout(const std::string& e) { return "Voorraad: " + e; }

}  // namespace

Uitkomst<int> voorraad_telling_vastleggen(Db& db, std::int64_t product, double hoeveelheid, std::string_view opmerking,
                                          std::string_view door) {
    // VerkochtBij makes later sales measurable: a count of 12 taken with 40 invoiced stores 12 and
    // 40, so an invoiced total of 43 later means 3 sold since. Advance invoices, status 5 and
    // documents in `cardsindemaak` stay out of the sum. The outer IFNULL gives 0 for a product
    // without such lines, where SUM is NULL.
    auto s = db.prepare(
        "INSERT INTO voorraadmutaties (ProductID, Datum, Soort, Hoeveelheid, VerkochtBij, Opmerking, Door) "
        "VALUES (?1, datetime('now', 'localtime'), 'telling', ?2, "
        "IFNULL((SELECT SUM(l.Hoeveelheid) FROM cardlines l JOIN cards c ON c.CardsHandle = l.CardsHandle "
        "WHERE l.ProductID = ?1 AND c.CardType = 0 AND c.CardStatus <> 5 AND l.CardLineType = 0 "
        "AND IFNULL(c.IsVoorschotNota, 0) = 0 "
        "AND NOT EXISTS (SELECT 1 FROM cardsindemaak dm WHERE dm.CardsHandle = c.CardsHandle)), 0), ?3, ?4)");
    if (!s) return fout(s.error());
    s->binden(product, hoeveelheid, opmerking, door);
    if (auto r = s->uitvoeren(); !r) return fout(r.error());
    return db.wijzigingen();
}

Uitkomst<std::optional<bool>> voorraad_bijgehouden(Db& db, std::int64_t product) {
    auto s = db.prepare("SELECT VoorraadBijhouden FROM producten WHERE ProductID = ?1");
    if (!s) return fout(s.error());
    s->bind(1, product);
    auto r = s->stap();
    if (!r) return fout(r.error());
    // No row is an empty optional inside a successful result, so callers can tell an unknown
    // product from a failed query and from a flag that is off.
    if (!*r) return std::optional<bool>{};
    return std::optional<bool>{s->geheel(0) != 0};
}

Uitkomst<Json> voorraad_aanpassen(Db& db, std::optional<std::int64_t> id, const Json& args, std::string_view door) {
    if (!id) return fout(std::string(tekst(M_PRODUCT)));
    double hoeveelheid = 0;
    {
        const Json* h = args.is_object() && args.contains("hoeveelheid") ? &args["hoeveelheid"] : nullptr;
        if (!h || !h->is_number()) return fout(std::string(tekst(M_HOEVEELHEID)));
        hoeveelheid = h->get<double>();
        // The bound is exclusive and applies to both signs: -5 passes, 1e9 and -1e9 do not.
        if (!std::isfinite(hoeveelheid) || std::fabs(hoeveelheid) >= 1e9) return fout(std::string(tekst(M_HOEVEELHEID)));
    }
    auto opmerking = veld_tekst(args, "opmerking", 255, L_OPMERKING);
    if (!opmerking) return fout(opmerking.error());
    // A missing or non-text `soort` becomes empty and ends in the M_SOORT branch, after the
    // product checks.
    std::string soort = args.is_object() && args.contains("soort") && args["soort"].is_string()
                            ? args["soort"].get<std::string>()
                            : std::string{};
    Transactie tx(db);
    if (tx.beginfout()) return fout(vfout(*tx.beginfout()));
    auto bij = voorraad_bijgehouden(db, *id);
    if (!bij) return fout(vfout(bij.error()));
    // One star tests whether the product exists, two stars read its flag; the order matters, as
    // the flag of an empty optional may not be read.
    if (!*bij) return fout(std::string(tekst(PRODUCT_WEG)));
    if (!**bij) return fout(std::string(tekst(M_GEEN_VOORRAAD)));
    if (soort == "telling") {
        if (auto r = voorraad_telling_vastleggen(db, *id, hoeveelheid, *opmerking, door); !r) return fout(vfout(r.error()));
    } else if (soort == "correctie") {
        // Zero is refused only here: a count of 0 is a valid finding, a correction of 0 changes
        // nothing.
        if (hoeveelheid == 0) return fout(std::string(tekst(M_NUL)));
        if (auto r = db.uitvoeren("INSERT INTO voorraadmutaties (ProductID, Datum, Soort, Hoeveelheid, Opmerking, Door) "
                                  "VALUES (?1, datetime('now', 'localtime'), 'correctie', ?2, ?3, ?4)",
                                  *id, hoeveelheid, *opmerking, door);
            !r)
            return fout(vfout(r.error()));
    } else {
        return fout(std::string(tekst(M_SOORT)));
    }
    if (auto c = tx.commit(); !c) return fout(vfout(c.error()));
    auto s = db.prepare("SELECT Voorraad FROM productvoorraad WHERE ProductID = ?1");
    if (!s) return fout(vfout(s.error()));
    s->bind(1, *id);
    auto r = s->stap();
    if (!r) return fout(vfout(r.error()));
    Json uit = Json::object();
    // Null means the view has no row or no value for the product; a stock of 0 stays the number 0.
    uit["voorraad"] = *r && !s->is_null(0) ? Json(s->getal(0)) : Json(nullptr);
    return uit;
}

}  // namespace vz
