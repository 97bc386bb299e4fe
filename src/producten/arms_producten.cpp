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

template <Uitkomst<Json> (*H)(Db&, const Json&)>
Uitkomst<Json> met_args(Opdracht& op) {
    return op.vergrendeld([&](Db& db) { return H(db, op.args); });
}

// Arms whose handler takes the required integer `sleutel` (its "ontbreekt" when missing).
template <Uitkomst<Json> (*H)(Db&, std::int64_t)>
Arm met_id(const char* sleutel) {
    return [sleutel](Opdracht& op) {
        return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
            auto id = arg_geheel_getal(op.args, sleutel);
            if (!id) return fout(id.error());
            return H(db, *id);
        });
    };
}

// The id of a notice: only a whole number that fits 64 bits counts, else 0.
std::int64_t meld_id(const Json& j, const char* sleutel) { return arg_geheel_getal_optie(j, sleutel).value_or(0); }

Uitkomst<Json> arm_producten(Opdracht& op) {
    std::string zoek = op.args.is_object() && op.args.contains("zoek") && op.args["zoek"].is_string()
                           ? op.args["zoek"].get<std::string>()
                           : std::string{};
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto t = tabel_opvragen_producten(db, zoek);
        if (!t) return fout(t.error());
        return tabel_json(*t);
    });
}

Uitkomst<Json> arm_product(Opdracht& op) {
    return op.vergrendeld([&](Db& db) { return product_detail(db, arg_geheel_getal_optie(op.args, "id")); });
}

Uitkomst<Json> arm_product_opslaan(Opdracht& op) {
    auto u = op.vergrendeld([&](Db& db) { return product_opslaan(db, op.args, op.aanroeper.naam); });
    if (u) op.melden("product", meld_id(*u, "id"), !arg_geheel_getal_optie(op.args, "id"));
    return u;
}

Uitkomst<Json> arm_product_verwijderen(Opdracht& op) {
    auto id = arg_geheel_getal(op.args, "id");
    if (!id) return fout(id.error());
    auto u = op.vergrendeld([&](Db& db) { return product_verwijderen(db, *id); });
    if (u) op.melden("product", *id);
    return u;
}

// A bulk change of products: one notice for all of them.
template <Uitkomst<Json> (*H)(Db&, const Json&)>
Uitkomst<Json> met_productmelding(Opdracht& op) {
    auto u = op.vergrendeld([&](Db& db) { return H(db, op.args); });
    if (u) op.melden("product", 0);
    return u;
}

Uitkomst<Json> arm_productgroepen(Opdracht& op) {
    return op.vergrendeld([](Db& db) { return productgroepen_lijst(db); });
}

Uitkomst<Json> arm_productgroep_verwijderen(Opdracht& op) {
    auto u = op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = arg_geheel_getal(op.args, "id");
        if (!id) return fout(id.error());
        return productgroep_verwijderen(db, *id);
    });
    if (u) op.melden("product", 0);
    return u;
}

// The product is read before the handler runs: a request without it changes nothing, so a
// retry after an answer never doubles a correction.
Uitkomst<Json> arm_voorraad_aanpassen(Opdracht& op) {
    auto id = arg_geheel_getal_optie(op.args, "id");
    auto u = op.vergrendeld([&](Db& db) { return voorraad_aanpassen(db, id, op.args, op.aanroeper.naam); });
    if (u && id) op.melden("product", *id);
    return u;
}

Uitkomst<Json> arm_productsets(Opdracht& op) {
    return op.vergrendeld([](Db& db) { return productsets_lijst(db); });
}

Uitkomst<Json> arm_productset_regels(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = arg_geheel_getal(op.args, "id");
        if (!id) return fout(id.error());
        return productset_regels(db, *id, op.args);
    });
}

Uitkomst<Json> arm_productset_opslaan(Opdracht& op) {
    auto u = op.vergrendeld([&](Db& db) { return productset_opslaan(db, op.args); });
    if (u) op.melden("productset", meld_id(*u, "id"), !arg_geheel_getal_optie(op.args, "id"));
    return u;
}

Uitkomst<Json> arm_productset_verwijderen(Opdracht& op) {
    auto id = arg_geheel_getal(op.args, "id");
    if (!id) return fout(id.error());
    auto u = op.vergrendeld([&](Db& db) { return productset_verwijderen(db, *id); });
    if (u) op.melden("productset", *id);
    return u;
}

Uitkomst<Json> arm_afbeelding_toevoegen(Opdracht& op) {
    auto product = arg_geheel_getal(op.args, "productId");
    if (!product) return fout(product.error());
    if (!op.args.is_object() || !op.args.contains("data") || !op.args["data"].is_string())
        return fout("Geen afbeelding meegegeven");
    auto u = op.vergrendeld([&](Db& db) { return productafbeelding_toevoegen(db, *product, op.args); });
    if (u) op.melden("productafbeelding", *product);
    return u;
}

Uitkomst<Json> arm_afbeelding_verwijderen(Opdracht& op) {
    auto u = op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = arg_geheel_getal(op.args, "id");
        if (!id) return fout(id.error());
        return productafbeelding_verwijderen(db, *id);
    });
    if (u) op.melden("productafbeelding", meld_id(*u, "productId"));
    return u;
}

Uitkomst<Json> arm_afbeeldingen_volgorde(Opdracht& op) {
    auto product = arg_geheel_getal(op.args, "productId");
    if (!product) return fout(product.error());
    if (!op.args.is_object() || !op.args.contains("ids") || !op.args["ids"].is_array())
        return fout("Geen volgorde meegegeven");
    for (const Json& i : op.args["ids"])
        if (!arg_geheel_getal_optie(Json{{"i", i}}, "i")) return fout("Ongeldige volgorde");
    auto u = op.vergrendeld([&](Db& db) { return productafbeeldingen_volgorde(db, *product, op.args["ids"]); });
    if (u) op.melden("productafbeelding", *product);
    return u;
}

// Mail goes out through the outside service, so the image is read under the lock and the
// delivery runs after it is released.
Uitkomst<Json> arm_afbeelding_mailen(Opdracht& op) {
    auto a = op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = arg_geheel_getal(op.args, "id");
        if (!id) return fout(id.error());
        return productafbeelding_mailargumenten(db, *id, op.args);
    });
    if (!a) return a;
    const auto& buren = op.diensten.productafbeelding;
    if (!buren || !buren->mailen) return fout(geen_mailer_tekst());
    return buren->mailen(op, *a);
}

// The list, or with `eerste` only its first screenful (arg_eerste_scherm).
Uitkomst<Json> arm_producten_lijst(Opdracht& op) {
    const auto e = arg_eerste_scherm(op.args);
    return op.vergrendeld([&](Db& db) {
        return e ? producten_eerste(db, op.args, e->eerste, e->veld, e->richting, e->totalen) : producten_lijst(db, op.args);
    });
}

}  // namespace

void registreer_producten(ArmRegister& r) {
    r.exact("producten", arm_producten);
    r.exact("producten_lijst", arm_producten_lijst);
    r.exact("product", arm_product);
    r.exact("product_opslaan", arm_product_opslaan);
    r.exact("product_verwijderen", arm_product_verwijderen);
    r.exact("product_calculator", [](Opdracht& op) { return product_calculator(op.args); });
    r.exact("producten_btw", met_args<producten_btw>);
    r.exact("producten_btw_wijzigen", met_productmelding<producten_btw_wijzigen>);
    r.exact("producten_index", met_args<producten_index>);
    r.exact("producten_indexeren", met_productmelding<producten_indexeren>);
    r.exact("productgroepen", arm_productgroepen);
    r.exact("productgroep_opslaan", met_productmelding<productgroep_opslaan>);
    r.exact("productgroep_verwijderen", arm_productgroep_verwijderen);
    r.exact("voorraad_aanpassen", arm_voorraad_aanpassen);
    r.exact("productsets", arm_productsets);
    r.exact("productset", met_id<productset>("id"));
    r.exact("productset_regels", arm_productset_regels);
    r.exact("productset_excel", met_id<productset_excel>("id"));
    r.exact("productset_opslaan", arm_productset_opslaan);
    r.exact("productset_verwijderen", arm_productset_verwijderen);
    r.exact("productafbeeldingen", met_id<productafbeeldingen_lijst>("productId"));
    r.exact("productafbeelding", met_id<productafbeelding_lezen>("id"));
    r.exact("productafbeelding_toevoegen", arm_afbeelding_toevoegen);
    r.exact("productafbeelding_verwijderen", arm_afbeelding_verwijderen);
    r.exact("productafbeeldingen_volgorde", arm_afbeeldingen_volgorde);
    r.exact("productafbeelding_mailen", arm_afbeelding_mailen);
}

}  // namespace vz
