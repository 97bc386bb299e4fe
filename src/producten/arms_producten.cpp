/*
 * Connects the command names for products, groups, stock, sets and images to the functions that do
 * the work. registreer_producten declares the commands with their arguments, lock form, notices
 * and error kinds; a call then reaches an arm, which takes its values from the Opdracht, calls the
 * function and, after a successful change, sends a notice with op.melden. Plain commands go
 * through the templates met_args, met_id and met_productmelding. Two depart from the usual lock:
 * product_calculator takes none, and the mailing arm takes it itself for part of its work. A kind
 * that an arm sends also stands in the meldingen of its declaration.
 */
#include "producten/arms_producten.h"

#include "kern/argumenten.h"
#include "kern/tabel.h"
#include "producten/calculator.h"
#include "producten/groepen.h"
#include "producten/prijswijziging.h"
#include "producten/productafbeeldingen.h"
#include "producten/producten.h"
#include "producten/productsets.h"
#include "producten/voorraad.h"
#include "producten/zoeken.h"

namespace vz {

namespace {

// Texts for a required argument that is absent. The declarations take them by address, so they
// live at namespace scope, where the address stays valid for the whole run.
constexpr Drietal GEEN_AFBEELDING{"Geen afbeelding meegegeven", "Geen afbeelding meegegeven", "Geen afbeelding meegegeven"};
constexpr Drietal GEEN_VOLGORDE{"Geen volgorde meegegeven", "Geen volgorde meegegeven", "Geen volgorde meegegeven"};

// Handlers that read the request themselves, under the lock held for them.
template <Uitkomst<Json> (*H)(Db&, const Json&)>
Uitkomst<Json> met_args(Opdracht& op) {
    return H(op.db(), op.args);
}

// Handlers that take one required integer, declared under the key `sleutel`.
template <Uitkomst<Json> (*H)(Db&, std::int64_t)>
Verklaring met_id(std::string_view naam, std::string_view sleutel) {
    // The lambda keeps sleutel as a view, not a copy. The callers pass string literals, which live
    // as long as the program; a view of a temporary string would dangle by the time the arm runs.
    return {.naam = naam,
            .args = {arg::geheel(sleutel)},
            .slot = Slotvorm::handler,
            .fouten = {Foutsoort::niet_gevonden},
            .arm = [sleutel](Opdracht& op) { return H(op.db(), op.geheel(sleutel)); }};
}

// The id of a notice: only a whole number that fits 64 bits counts, else 0.
std::int64_t meld_id(const Json& j, const char* sleutel) { return arg_geheel_getal_optie(j, sleutel).value_or(0); }

Uitkomst<Json> arm_producten(Opdracht& op) {
    auto t = tabel_opvragen_producten(op.db(), op.tekst_optie("zoek").value_or(std::string{}));
    if (!t) return fout(t.error());
    return tabel_json(*t);
}

// The id is optional here, so product_detail can receive an empty value and decides itself what
// that means.
Uitkomst<Json> arm_product(Opdracht& op) { return product_detail(op.db(), op.geheel_optie("id")); }

Uitkomst<Json> arm_product_opslaan(Opdracht& op) {
    auto u = product_opslaan(op.db(), op.args, op.aanroeper.naam);
    // The id comes from the answer because a request for a new product has none. The last argument
    // is true when the request carried no id: {"id": 42} in the answer to such a request gives
    // melden("product", 42, true).
    if (u) op.melden("product", meld_id(*u, "id"), !op.geheel_optie("id"));
    return u;
}

Uitkomst<Json> arm_product_verwijderen(Opdracht& op) {
    const std::int64_t id = op.geheel("id");
    auto u = product_verwijderen(op.db(), id);
    if (u) op.melden("product", id);
    return u;
}

// A bulk change of products: one notice for all of them.
template <Uitkomst<Json> (*H)(Db&, const Json&)>
Uitkomst<Json> met_productmelding(Opdracht& op) {
    auto u = H(op.db(), op.args);
    if (u) op.melden("product", 0);
    return u;
}

Uitkomst<Json> arm_productgroepen(Opdracht& op) { return productgroepen_lijst(op.db()); }

Uitkomst<Json> arm_productgroep_verwijderen(Opdracht& op) {
    auto u = productgroep_verwijderen(op.db(), op.geheel("id"));
    // A group is no single product, so the notice carries 0, as for a bulk change.
    if (u) op.melden("product", 0);
    return u;
}

// The product is read before the handler runs: a request without it changes nothing, so a
// retry after an answer never doubles a correction.
Uitkomst<Json> arm_voorraad_aanpassen(Opdracht& op) {
    auto id = op.geheel_optie("id");
    auto u = voorraad_aanpassen(op.db(), id, op.args, op.aanroeper.naam);
    // Both tests are needed: u for success, id because an empty optional may not be dereferenced.
    // Success without an id would therefore send no notice.
    if (u && id) op.melden("product", *id);
    return u;
}

Uitkomst<Json> arm_productsets(Opdracht& op) { return productsets_lijst(op.db()); }

Uitkomst<Json> arm_productset_regels(Opdracht& op) { return productset_regels(op.db(), op.geheel("id"), op.args); }

Uitkomst<Json> arm_productset_opslaan(Opdracht& op) {
    auto u = productset_opslaan(op.db(), op.args);
    // As in arm_product_opslaan: the id from the answer, and true when the request had none.
    if (u) op.melden("productset", meld_id(*u, "id"), !op.geheel_optie("id"));
    return u;
}

Uitkomst<Json> arm_productset_verwijderen(Opdracht& op) {
    const std::int64_t id = op.geheel("id");
    auto u = productset_verwijderen(op.db(), id);
    if (u) op.melden("productset", id);
    return u;
}

Uitkomst<Json> arm_afbeelding_toevoegen(Opdracht& op) {
    const std::int64_t product = op.geheel("productId");
    auto u = productafbeelding_toevoegen(op.db(), product, op.args);
    // Notices of this kind carry the product's id, not the image's, also in the two arms below.
    if (u) op.melden("productafbeelding", product);
    return u;
}

Uitkomst<Json> arm_afbeelding_verwijderen(Opdracht& op) {
    auto u = productafbeelding_verwijderen(op.db(), op.geheel("id"));
    // The request names only the image, so the product is read from the answer; an answer without
    // a whole productId gives 0.
    if (u) op.melden("productafbeelding", meld_id(*u, "productId"));
    return u;
}

Uitkomst<Json> arm_afbeeldingen_volgorde(Opdracht& op) {
    const std::int64_t product = op.geheel("productId");
    const Json& ids = op.waarde("ids");
    // arg_geheel_getal_optie reads by key, so each element is wrapped in a small object first. The
    // whole list is checked before the handler is called: [3, "x"] is refused with nothing
    // changed, while an empty list passes on to the handler.
    for (const Json& i : ids)
        if (!arg_geheel_getal_optie(Json{{"i", i}}, "i")) return fout("Ongeldige volgorde", Foutsoort::ongeldig);
    auto u = productafbeeldingen_volgorde(op.db(), product, ids);
    if (u) op.melden("productafbeelding", product);
    return u;
}

// Mail goes out through the outside service, so the image is read under the lock and the
// delivery runs after it is released.
Uitkomst<Json> arm_afbeelding_mailen(Opdracht& op) {
    const std::int64_t id = op.geheel("id");
    // Only the callback works on db; what mailen needs comes back in a, and an error there ends
    // the arm before the mail service is looked up.
    auto a = op.vergrendeld([&](Db& db) { return productafbeelding_mailargumenten(db, id, op.args); });
    if (!a) return a;
    const auto& buren = op.diensten.productafbeelding;
    if (!buren || !buren->mailen) return fout(geen_mailer_tekst());
    return buren->mailen(op, *a);
}

// The list, or with `eerste` only its first screenful (arg_eerste_scherm). The filters are the
// list's own, read from the whole request.
Uitkomst<Json> arm_producten_lijst(Opdracht& op) {
    const auto e = arg_eerste_scherm(op.args);
    return e ? producten_eerste(op.db(), op.args, e->eerste, e->veld, e->richting, e->totalen)
             : producten_lijst(op.db(), op.args);
}

// Declares neither arguments nor error kinds, so a handler that takes input reads and checks
// op.args itself.
Verklaring onder_slot(std::string_view naam, Arm arm, std::vector<std::string_view> meldingen = {}) {
    return {.naam = naam, .slot = Slotvorm::handler, .meldingen = std::move(meldingen), .arm = std::move(arm)};
}

}  // namespace

void registreer_producten(ArmRegister& r) {
    r.opdracht({.naam = "producten", .args = {arg::tekst_optie("zoek")}, .slot = Slotvorm::handler, .arm = arm_producten});
    r.opdracht(onder_slot("producten_lijst", arm_producten_lijst));
    r.opdracht({.naam = "product",
                .args = {arg::geheel_optie("id")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_product});
    // The id is declared optional because one command covers both a new and an existing product;
    // the other fields are left to product_opslaan, which gets the whole request.
    r.opdracht({.naam = "product_opslaan",
                .args = {arg::geheel_optie("id")},
                .slot = Slotvorm::handler,
                .meldingen = {"product"},
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_product_opslaan});
    r.opdracht({.naam = "product_verwijderen",
                .args = {arg::geheel("id")},
                .slot = Slotvorm::handler,
                .meldingen = {"product"},
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_product_verwijderen});
    // Works on op.args alone and so takes no lock.
    r.opdracht({.naam = "product_calculator",
                .slot = Slotvorm::geen,
                .arm = [](Opdracht& op) { return product_calculator(op.args); }});
    // Here and in the next three lines a command without a notice goes through met_args and its
    // changing partner through met_productmelding, whose notice kind is repeated in the last
    // argument.
    r.opdracht(onder_slot("producten_btw", met_args<producten_btw>));
    r.opdracht(onder_slot("producten_btw_wijzigen", met_productmelding<producten_btw_wijzigen>, {"product"}));
    r.opdracht(onder_slot("producten_index", met_args<producten_index>));
    r.opdracht(onder_slot("producten_indexeren", met_productmelding<producten_indexeren>, {"product"}));
    r.opdracht(onder_slot("productgroepen", arm_productgroepen));
    r.opdracht(onder_slot("productgroep_opslaan", met_productmelding<productgroep_opslaan>, {"product"}));
    r.opdracht({.naam = "productgroep_verwijderen",
                .args = {arg::geheel("id")},
                .slot = Slotvorm::handler,
                .meldingen = {"product"},
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_productgroep_verwijderen});
    r.opdracht({.naam = "voorraad_aanpassen",
                .args = {arg::geheel_optie("id")},
                .slot = Slotvorm::handler,
                .meldingen = {"product"},
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_voorraad_aanpassen});
    r.opdracht(onder_slot("productsets", arm_productsets));
    r.opdracht(met_id<productset>("productset", "id"));
    r.opdracht({.naam = "productset_regels",
                .args = {arg::geheel("id")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_productset_regels});
    r.opdracht(met_id<productset_excel>("productset_excel", "id"));
    r.opdracht({.naam = "productset_opslaan",
                .args = {arg::geheel_optie("id")},
                .slot = Slotvorm::handler,
                .meldingen = {"productset"},
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_productset_opslaan});
    r.opdracht({.naam = "productset_verwijderen",
                .args = {arg::geheel("id")},
                .slot = Slotvorm::handler,
                .meldingen = {"productset"},
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_productset_verwijderen});
    // These two look alike but take different ids: the first that of a product, the second that of
    // an image.
    r.opdracht(met_id<productafbeeldingen_lijst>("productafbeeldingen", "productId"));
    r.opdracht(met_id<productafbeelding_lezen>("productafbeelding", "id"));
    // The arm itself reads only productId; data is declared with its own refusal text and reaches
    // productafbeelding_toevoegen inside op.args.
    r.opdracht({.naam = "productafbeelding_toevoegen",
                .args = {arg::geheel("productId"), arg::tekst("data", &GEEN_AFBEELDING)},
                .slot = Slotvorm::handler,
                .meldingen = {"productafbeelding"},
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_afbeelding_toevoegen});
    r.opdracht({.naam = "productafbeelding_verwijderen",
                .args = {arg::geheel("id")},
                .slot = Slotvorm::handler,
                .meldingen = {"productafbeelding"},
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_afbeelding_verwijderen});
    r.opdracht({.naam = "productafbeeldingen_volgorde",
                .args = {arg::geheel("productId"), arg::lijst("ids", &GEEN_VOLGORDE)},
                .slot = Slotvorm::handler,
                .meldingen = {"productafbeelding"},
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_afbeeldingen_volgorde});
    // Slotvorm::fase goes with an arm that calls op.vergrendeld itself; buitendienst is declared
    // because the delivery depends on an outside service.
    r.opdracht({.naam = "productafbeelding_mailen",
                .args = {arg::geheel("id")},
                .slot = Slotvorm::fase,
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::buitendienst},
                .sleutelbos = true,  // the mail's password
                .arm = arm_afbeelding_mailen});
}

}  // namespace vz
