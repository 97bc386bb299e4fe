// Each arm runs under the state lock, calls one handler and answers its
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
    // A document whose CompanyID is no longer in company yields NULL in the inner SELECT, just as
    // an unknown document does, and IFNULL then takes the lowest number. With companies 2 and 5, a
    // document of company 5 gives 5, and one that still points at 9 gives 2.
    auto s = db.prepare(
        "SELECT IFNULL((SELECT CompanyID FROM cards WHERE CardsHandle = ?1 AND CompanyID IN (SELECT CompanyID FROM company)),\n"
        "  (SELECT MIN(CompanyID) FROM company))");
    if (!s) return fout(s.error());
    s->bind(1, kaart);
    auto r = s->stap();
    if (!r) return fout(r.error());
    // MIN over an empty company table still returns one row, holding NULL, so the NULL test is
    // what detects that there is no own company.
    if (!*r || s->is_null(0)) return std::optional<std::int64_t>{};
    return std::optional<std::int64_t>{s->geheel(0)};
}

// A given companyId is passed on as it stands; the document is consulted only without one. The
// list of companies is added to the answer of opmaak afterwards, so an error from opmaak goes back
// unchanged and without that list.
Uitkomst<Json> arm_opmaak(Opdracht& op) {
    Db& db = op.db();
    auto company = op.geheel_optie("companyId");
    if (!company) {
        // Without cardsHandle the lookup uses -1; when no card has that handle, the query ends at
        // the lowest company number.
        auto gevonden = bedrijf_van_kaart(db, op.geheel_optie("cardsHandle").value_or(-1));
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
}

Uitkomst<Json> arm_opmaak_opslaan(Opdracht& op) { return opmaak_opslaan(op.db(), op.args); }

Uitkomst<Json> arm_logo_toevoegen(Opdracht& op) { return logo_toevoegen(op.db(), op.tekst("naam"), op.tekst("data")); }

Uitkomst<Json> arm_sjablonen_overzicht(Opdracht& op) { return sjablonen_overzicht(op.db()); }

Uitkomst<Json> arm_sjabloon_lees(Opdracht& op) { return sjabloon_lees(op.db(), op.tekst("id")); }

Uitkomst<Json> arm_sjabloon_opslaan(Opdracht& op) { return sjabloon_opslaan(op.db(), op.args); }

Uitkomst<Json> arm_sjabloon_verwijderen(Opdracht& op) { return sjabloon_verwijderen(op.db(), op.tekst("id")); }

Uitkomst<Json> arm_document_html(Opdracht& op) {
    // The view borrows the string inside the JSON value instead of copying it, so it holds only as
    // long as that value does. A value of another type counts as not given.
    auto tekst_optie = [&](std::string_view k) -> std::optional<std::string_view> {
        const Json& v = op.waarde(k);
        if (!v.is_string()) return std::nullopt;
        return std::string_view(v.get_ref<const std::string&>());
    };
    const Json& vw = op.waarde("voorwaarden");
    // Three states: true, false and not given. Null or a non-boolean leaves it empty, so
    // document_html can tell "no choice made" from a plain false.
    std::optional<bool> voorwaarden;
    if (vw.is_boolean()) voorwaarden = vw.get<bool>();
    const Json& opmaak = op.waarde("opmaak");
    return document_html(op.db(), op.diensten, op.geheel("cardsHandle"), tekst_optie("sjabloon"),
                         opmaak.is_object() ? &opmaak : nullptr, tekst_optie("bron"), voorwaarden);
}

Uitkomst<Json> arm_mailsjablonen(Opdracht& op) {
    // The lambda captures op by reference, so it may be called only while this arm is running.
    return mailsjablonen(op.db(), op.geheel("cardsHandle"),
                         [&](Db& d, std::int64_t h) { return document_voor_mail(d, op.diensten, h); });
}

// Builds a declaration that runs under the handler lock. Leaving out `fouten` declares
// niet_gevonden; passing {} explicitly, as logo_toevoegen does, declares no error kinds, so the
// two are not interchangeable.
Verklaring onder_slot(std::string_view naam, std::vector<Argument> args, Arm arm,
                      std::vector<Foutsoort> fouten = {Foutsoort::niet_gevonden}) {
    return {.naam = naam, .args = std::move(args), .slot = Slotvorm::handler, .fouten = std::move(fouten), .arm = std::move(arm)};
}

}  // namespace

// opmaak_opslaan, sjabloon_opslaan and voorkeuren_voorbeeld list no arguments here although their
// handlers receive op.args whole; a change in what they read does not show in this table.
void registreer_document(ArmRegister& r) {
    r.opdracht(onder_slot("opmaak", {arg::geheel_optie("companyId"), arg::geheel_optie("cardsHandle")}, arm_opmaak));
    r.opdracht(onder_slot("opmaak_opslaan", {}, arm_opmaak_opslaan));
    r.opdracht(onder_slot("logo_toevoegen", {arg::tekst("naam"), arg::tekst("data")}, arm_logo_toevoegen, {}));
    r.opdracht(onder_slot("sjablonen_overzicht", {}, arm_sjablonen_overzicht, {}));
    r.opdracht(onder_slot("sjabloon_lees", {arg::tekst("id")}, arm_sjabloon_lees));
    r.opdracht(onder_slot("sjabloon_opslaan", {}, arm_sjabloon_opslaan, {Foutsoort::niet_gevonden, Foutsoort::conflict}));
    r.opdracht(onder_slot("sjabloon_verwijderen", {arg::tekst("id")}, arm_sjabloon_verwijderen));
    r.opdracht(onder_slot("mailsjablonen", {arg::geheel("cardsHandle")}, arm_mailsjablonen));
    r.opdracht(onder_slot("document_html",
                          {arg::geheel("cardsHandle"), arg::tekst_optie("sjabloon"), arg::object_optie("opmaak"),
                           arg::tekst_optie("bron"), arg::waarde_optie("voorwaarden")},
                          arm_document_html));
    r.opdracht(onder_slot(
        "voorkeuren_voorbeeld", {},
        [](Opdracht& op) { return voorkeuren_voorbeeld(op.db(), op.diensten, op.args); }));
    registreer_reeks(r);
}

}  // namespace vz
