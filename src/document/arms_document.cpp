// Each arm reads its arguments under the state lock, calls one handler and answers its
// result; none of them publishes a change notice (other workstations see layouts and
// templates when their screens read them again).
#include "document/arms_document.h"

#include "document/document_gegevens.h"

#include "document/document_html.h"
#include "document/eigen_sjablonen.h"
#include "document/mailsjablonen.h"
#include "document/opmaak.h"
#include "document/reeks.h"
#include "kern/argumenten.h"
#include "kern/tabel.h"

namespace vz {

namespace {

// The document's company when the document and its company exist, else the lowest company
// number, else nothing (no own company at all).
Uitkomst<std::optional<std::int64_t>> bedrijf_van_kaart(Db& db, std::int64_t kaart) {
    auto s = db.prepare(
        "SELECT IFNULL((SELECT CompanyID FROM cards WHERE CardsHandle = ?1 AND CompanyID IN (SELECT CompanyID FROM company)),\n"
        "  (SELECT MIN(CompanyID) FROM company))");
    if (!s) return fout(s.error());
    s->bind(1, kaart);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r || s->is_null(0)) return std::optional<std::int64_t>{};
    return std::optional<std::int64_t>{s->geheel(0)};
}

Uitkomst<Json> arm_opmaak(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto company = arg_geheel_getal_optie(op.args, "companyId");
        if (!company) {
            auto gevonden = bedrijf_van_kaart(db, arg_geheel_getal_optie(op.args, "cardsHandle").value_or(-1));
            if (!gevonden) return fout(gevonden.error());
            if (!*gevonden) return fout(geen_eigen_bedrijf());
            company = **gevonden;
        }
        auto antwoord = opmaak(db, *company);
        if (!antwoord) return antwoord;
        auto tabel = tabel_opvragen(db, "SELECT CompanyID, CompanyName FROM company ORDER BY CompanyID");
        if (!tabel) return fout(tabel.error());
        auto waarde = tabel_naar_waarde(*tabel);
        if (!waarde) return fout(waarde.error());
        (*antwoord)["bedrijven"] = std::move(*waarde);
        return antwoord;
    });
}

Uitkomst<Json> arm_opmaak_opslaan(Opdracht& op) {
    return op.vergrendeld([&](Db& db) { return opmaak_opslaan(db, op.args); });
}

Uitkomst<Json> arm_logo_toevoegen(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto naam = arg_tekst(op.args, "naam");
        if (!naam) return fout(naam.error());
        auto data = arg_tekst(op.args, "data");
        if (!data) return fout(data.error());
        return logo_toevoegen(db, *naam, *data);
    });
}

Uitkomst<Json> arm_sjablonen_overzicht(Opdracht& op) {
    return op.vergrendeld([](Db& db) { return sjablonen_overzicht(db); });
}

Uitkomst<Json> arm_sjabloon_lees(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = arg_tekst(op.args, "id");
        if (!id) return fout(id.error());
        return sjabloon_lees(db, *id);
    });
}

Uitkomst<Json> arm_sjabloon_opslaan(Opdracht& op) {
    return op.vergrendeld([&](Db& db) { return sjabloon_opslaan(db, op.args); });
}

Uitkomst<Json> arm_sjabloon_verwijderen(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = arg_tekst(op.args, "id");
        if (!id) return fout(id.error());
        return sjabloon_verwijderen(db, *id);
    });
}

Uitkomst<Json> arm_document_html(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto kaart = arg_geheel_getal(op.args, "cardsHandle");
        if (!kaart) return fout(kaart.error());
        auto lid = [&](std::string_view k) -> const Json* {
            if (!op.args.is_object()) return nullptr;
            auto it = op.args.find(k);
            return it == op.args.end() ? nullptr : &*it;
        };
        auto tekst_optie = [&](std::string_view k) -> std::optional<std::string_view> {
            const Json* v = lid(k);
            if (!v || !v->is_string()) return std::nullopt;
            return std::string_view(v->get_ref<const std::string&>());
        };
        const Json* vw = lid("voorwaarden");
        std::optional<bool> voorwaarden;
        if (vw && vw->is_boolean()) voorwaarden = vw->get<bool>();
        return document_html(db, op.diensten, *kaart, tekst_optie("sjabloon"), lid("opmaak"), tekst_optie("bron"), voorwaarden);
    });
}

Uitkomst<Json> arm_mailsjablonen(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto kaart = arg_geheel_getal(op.args, "cardsHandle");
        if (!kaart) return fout(kaart.error());
        return mailsjablonen(db, *kaart, [&](Db& d, std::int64_t h) { return document_voor_mail(d, op.diensten, h); });
    });
}

}  // namespace

void registreer_document(ArmRegister& r) {
    r.exact("opmaak", arm_opmaak);
    r.exact("opmaak_opslaan", arm_opmaak_opslaan);
    r.exact("logo_toevoegen", arm_logo_toevoegen);
    r.exact("sjablonen_overzicht", arm_sjablonen_overzicht);
    r.exact("sjabloon_lees", arm_sjabloon_lees);
    r.exact("sjabloon_opslaan", arm_sjabloon_opslaan);
    r.exact("sjabloon_verwijderen", arm_sjabloon_verwijderen);
    r.exact("mailsjablonen", arm_mailsjablonen);
    r.exact("document_html", arm_document_html);
    r.exact("voorkeuren_voorbeeld",
            [](Opdracht& op) { return op.vergrendeld([&](Db& db) { return voorkeuren_voorbeeld(db, op.diensten, op.args); }); });
    registreer_reeks(r);
}

}  // namespace vz
