#include "aantekeningen/aantekeningen_opdracht.h"

#include <algorithm>
#include <string>

#include "aantekeningen/aantekeningen.h"
#include "aantekeningen/aantekeningkluis.h"
#include "aantekeningen/kluis_opdrachten.h"
#include "kern/argumenten.h"
#include "kern/geheim.h"

namespace vz {

namespace {

constexpr std::string_view BEVEILIGING = "aantekeningbeveiliging";
constexpr std::string_view NOTITIE = "aantekening";

// The notice "aantekening" for the customer of a reply, when it names one.
void notitie_melden(Opdracht& op, const Json& antwoord, bool nieuw = false) {
    if (antwoord.is_object() && antwoord.contains("klantId") && antwoord["klantId"].is_number_integer())
        op.melden(std::string(NOTITIE), antwoord["klantId"].get<std::int64_t>(), nieuw);
}

// Permanent deletion: one notice per customer whose notes went, and {"klanten": [...]}.
Uitkomst<Json> wissen(Db& db, Opdracht& op, const WisKeuze& keuze) {
    auto klanten = aantekeningen_wissen(db, keuze);
    if (!klanten) return fout(klanten.error());
    for (std::int64_t k : *klanten) op.melden(std::string(NOTITIE), k, false);
    return Json{{"klanten", *klanten}};
}

// The vault opdrachten that check a code: they take the lock themselves, so that the key
// derivation runs without it. Access is checked first; a change of the vault asks for its notice.
using Codehandler = Uitkomst<Json> (*)(Opdracht&);
template <Codehandler H, bool MELDEN>
Uitkomst<Json> code_arm(Opdracht& op) {
    auto toegang = op.vergrendeld([&](Db& db) -> Uitkomst<bool> {
        auto b = kluis_beveiliging_lezen(db);
        if (!b) return fout(b.error());
        if (!kluis_toegang(*b, op.aanroeper)) return false;
        // Any notes opdracht of the session counts as use of its open vault.
        (void)kluis_sleutel_halen(*b, op.staat.pad, op.aanroeper, kluis_nu(op.diensten.klok));
        return true;
    });
    if (!toegang) return fout(toegang.error());
    if (!*toegang) return fout(kluis_geen_toegang_tekst());
    auto r = H(op);
    if (r && MELDEN) op.melden(std::string(BEVEILIGING), 0);
    return r;
}

// The vault row read, the caller's access checked and its open key looked up (which counts as
// use and applies the automatic lock), all under the frame's hold of the lock. Then `werk`
// with the key (none when the vault has no code), once the caller has access and the vault is
// open; a locked vault refuses, or answers `vergrendeld` when one is given.
template <class F>
Uitkomst<Json> in_open_kluis(Opdracht& op, F&& werk, const Json* vergrendeld = nullptr) {
    Db& db = op.db();
    auto b = kluis_beveiliging_lezen(db);
    if (!b) return fout(b.error());
    if (!kluis_toegang(*b, op.aanroeper)) return fout(kluis_geen_toegang_tekst());
    const auto sleutel = kluis_sleutel_halen(*b, op.staat.pad, op.aanroeper, kluis_nu(op.diensten.klok));
    if (b->verzegeld() && !sleutel) {
        if (vergrendeld) return *vergrendeld;
        return fout(kluis_vergrendeld_tekst());
    }
    return werk(db, sleutel ? &*sleutel : nullptr);
}

// The status answers also without access; with access, asking it counts as use of the key.
Uitkomst<Json> arm_status(Opdracht& op) {
    auto b = kluis_beveiliging_lezen(op.db());
    if (!b) return fout(b.error());
    const KluisMoment nu = kluis_nu(op.diensten.klok);
    if (kluis_toegang(*b, op.aanroeper)) (void)kluis_sleutel_halen(*b, op.staat.pad, op.aanroeper, nu);
    return kluis_status(*b, op.staat.pad, op.aanroeper, nu);
}

// The count answers {"toegang": false} without access, and is given also while the vault is
// locked.
Uitkomst<Json> arm_telling(Opdracht& op) {
    Db& db = op.db();
    auto b = kluis_beveiliging_lezen(db);
    if (!b) return fout(b.error());
    if (!kluis_toegang(*b, op.aanroeper)) return Json{{"toegang", false}};
    (void)kluis_sleutel_halen(*b, op.staat.pad, op.aanroeper, kluis_nu(op.diensten.klok));
    auto klant = op.geheel_optie("klantId");
    if (!klant) return fout(ontbreekt("klantId"));
    return aantekeningen_telling(db, *klant);
}

Uitkomst<Json> arm_lijst(Opdracht& op) {
    static const Json vergrendeld{{"vergrendeld", true}};
    return in_open_kluis(
        op,
        [&](Db& db, const KluisSleutel* sleutel) -> Uitkomst<Json> {
            if (auto r = aantekeningen_opruimen(db); !r) return fout(r.error());
            return aantekeningen_lijst(db, op.args, sleutel);
        },
        &vergrendeld);
}

Uitkomst<Json> arm_opslaan(Opdracht& op) {
    return in_open_kluis(op, [&](Db& db, const KluisSleutel* sleutel) {
        auto r = aantekening_opslaan(db, op.args, op.aanroeper.naam, sleutel);
        if (r && (*r)["gewijzigdNu"] != Json(false)) notitie_melden(op, *r, (*r)["nieuw"] == Json(true));
        return r;
    });
}

Uitkomst<Json> arm_prullenbak_legen(Opdracht& op) {
    return in_open_kluis(op, [&](Db& db, const KluisSleutel*) -> Uitkomst<Json> {
        const auto klant = op.geheel_optie("klantId");
        // A customer named in a form that does not read as a number must not empty every trash.
        if (!op.waarde("klantId").is_null() && !klant) return fout(ontbreekt("klantId"));
        return wissen(db, op, WisKeuze{std::nullopt, klant, "definitief", op.aanroeper.naam});
    });
}

Uitkomst<Json> arm_instellingen(Opdracht& op) {
    return in_open_kluis(op, [&](Db& db, const KluisSleutel*) {
        auto r = kluis_instellingen(db, op);
        if (r) op.melden(std::string(BEVEILIGING), 0);
        return r;
    });
}

Uitkomst<Json> arm_logboek(Opdracht& op) {
    return in_open_kluis(op, [](Db& db, const KluisSleutel*) { return kluis_logboek(db); });
}

// One note by `id`, asked for once the vault is open.
template <class F>
Uitkomst<Json> met_notitie(Opdracht& op, F&& werk) {
    return in_open_kluis(op, [&](Db& db, const KluisSleutel* sleutel) -> Uitkomst<Json> {
        const auto id = op.geheel_optie("id");
        if (!id) return fout(ontbreekt("id"));
        return werk(db, *id, sleutel);
    });
}

Uitkomst<Json> arm_versies(Opdracht& op) {
    return met_notitie(op, [](Db& db, std::int64_t id, const KluisSleutel* s) { return aantekening_versies(db, id, s); });
}

Uitkomst<Json> arm_definitief(Opdracht& op) {
    return met_notitie(op, [&](Db& db, std::int64_t id, const KluisSleutel*) {
        return wissen(db, op, WisKeuze{id, std::nullopt, "definitief", op.aanroeper.naam});
    });
}

Uitkomst<Json> arm_vastzetten(Opdracht& op) {
    return met_notitie(op, [&](Db& db, std::int64_t id, const KluisSleutel* s) {
        auto r = aantekening_vastzetten(db, id, op.waar("aan"), s);
        if (r) notitie_melden(op, *r);
        return r;
    });
}

Uitkomst<Json> arm_verwijderen(Opdracht& op) {
    return met_notitie(op, [&](Db& db, std::int64_t id, const KluisSleutel* s) {
        auto r = aantekening_verwijderen(db, id, op.tekst_optie("gewijzigd"), op.aanroeper.naam, s);
        if (r) notitie_melden(op, *r);
        return r;
    });
}

Uitkomst<Json> arm_terugzetten(Opdracht& op) {
    return met_notitie(op, [&](Db& db, std::int64_t id, const KluisSleutel* s) {
        auto r = aantekening_terugzetten(db, id, op.aanroeper.naam, s);
        if (r) notitie_melden(op, *r);
        return r;
    });
}

// What may carry a note's content or a code, in its arguments or its answer: all but the
// status and the count.
constexpr std::string_view GEHEIM[] = {
    "aantekeningen",
    "aantekening_opslaan",
    "aantekeningen_prullenbak_legen",
    "aantekening_versies",
    "aantekening_definitief",
    "aantekening_vastzetten",
    "aantekening_verwijderen",
    "aantekening_terugzetten",
    "aantekeningen_instellingen",
    "aantekeningen_logboek",
    "aantekeningen_code",
    "aantekeningen_code_uit",
    "aantekeningen_ontgrendel",
    "aantekeningen_vergrendel",
    "aantekeningen_herstelcode",
};

// The arm with every block it frees overwritten (kern/geheim.h).
Arm geheim(Arm arm) {
    return [arm = std::move(arm)](Opdracht& op) {
        GeheimBereik bereik;
        return arm(op);
    };
}

}  // namespace

bool aantekeningen_geheim(std::string_view opdracht) {
    if (!opdracht.starts_with("aantekening")) return false;
    return std::ranges::find(GEHEIM, opdracht) != std::end(GEHEIM);
}

void registreer_aantekeningen(ArmRegister& r) {
    // Every argument is checked after the vault's access and state, as the screen has always
    // been answered: none is refused by the frame. What may carry a note's content or a code
    // runs secret (GEHEIM).
    auto verklaren = [&r](Verklaring v) {
        if (aantekeningen_geheim(v.naam)) v.arm = geheim(std::move(v.arm));
        r.opdracht(std::move(v));
    };
    const std::vector<std::string_view> notitie{NOTITIE};
    const std::vector<std::string_view> beveiliging{BEVEILIGING};
    verklaren({.naam = "aantekeningen_status", .slot = Slotvorm::handler, .arm = arm_status});
    verklaren({.naam = "aantekeningen_telling",
               .args = {arg::geheel_optie("klantId")},
               .slot = Slotvorm::handler,
               .arm = arm_telling});
    verklaren({.naam = "aantekeningen",
               .args = {arg::geheel_optie("klantId"), arg::waarde_optie("van"), arg::waarde_optie("tot"),
                        arg::waarde_optie("soort"), arg::waarde_optie("zoek"), arg::waarde_optie("prullenbak")},
               .slot = Slotvorm::handler,
               .arm = arm_lijst});
    verklaren({.naam = "aantekening_opslaan",
               .args = {arg::geheel_optie("id"), arg::geheel_optie("klantId"), arg::waarde_optie("moment"),
                        arg::waarde_optie("soort"), arg::waarde_optie("titel"), arg::waarde_optie("tekst"),
                        arg::waarde_optie("vastgezet"), arg::waarde_optie("bijlagen"),
                        arg::waarde_optie("gewijzigd")},
               .slot = Slotvorm::handler,
               .meldingen = notitie,
               .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
               .arm = arm_opslaan});
    // Any value of the customer counts as given: one that is no number refuses, never empties all.
    verklaren({.naam = "aantekeningen_prullenbak_legen",
               .args = {arg::waarde_optie("klantId")},
               .slot = Slotvorm::handler,
               .meldingen = notitie,
               .arm = arm_prullenbak_legen});
    verklaren({.naam = "aantekening_versies",
               .args = {arg::geheel_optie("id")},
               .slot = Slotvorm::handler,
               .fouten = {Foutsoort::niet_gevonden},
               .arm = arm_versies});
    verklaren({.naam = "aantekening_definitief",
               .args = {arg::geheel_optie("id")},
               .slot = Slotvorm::handler,
               .meldingen = notitie,
               .fouten = {Foutsoort::niet_gevonden},
               .arm = arm_definitief});
    verklaren({.naam = "aantekening_vastzetten",
               .args = {arg::geheel_optie("id"), arg::vlag("aan")},
               .slot = Slotvorm::handler,
               .meldingen = notitie,
               .fouten = {Foutsoort::niet_gevonden},
               .arm = arm_vastzetten});
    verklaren({.naam = "aantekening_verwijderen",
               .args = {arg::geheel_optie("id"), arg::tekst_optie("gewijzigd")},
               .slot = Slotvorm::handler,
               .meldingen = notitie,
               .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
               .arm = arm_verwijderen});
    verklaren({.naam = "aantekening_terugzetten",
               .args = {arg::geheel_optie("id")},
               .slot = Slotvorm::handler,
               .meldingen = notitie,
               .fouten = {Foutsoort::niet_gevonden},
               .arm = arm_terugzetten});
    verklaren({.naam = "aantekeningen_instellingen",
               .args = {arg::geheel_optie("vergrendelen"), arg::waarde_optie("toegang")},
               .slot = Slotvorm::handler,
               .meldingen = beveiliging,
               .arm = arm_instellingen});
    verklaren({.naam = "aantekeningen_logboek", .slot = Slotvorm::handler, .arm = arm_logboek});
    const std::vector<Argument> code{arg::tekst_optie("code"), arg::tekst_optie("herstelcode")};
    verklaren({.naam = "aantekeningen_code",
               .args = {arg::tekst_optie("nieuw"), arg::tekst_optie("code"), arg::tekst_optie("herstelcode")},
               .slot = Slotvorm::fase,
               .meldingen = beveiliging,
               .fouten = {Foutsoort::conflict},
               .arm = code_arm<kluis_code, true>});
    verklaren({.naam = "aantekeningen_code_uit",
               .args = {arg::tekst_optie("code")},
               .slot = Slotvorm::fase,
               .meldingen = beveiliging,
               .fouten = {Foutsoort::conflict},
               .arm = code_arm<kluis_code_uit, true>});
    verklaren({.naam = "aantekeningen_ontgrendel",
               .args = code,
               .slot = Slotvorm::fase,
               .fouten = {Foutsoort::conflict},
               .arm = code_arm<kluis_ontgrendelen, false>});
    verklaren({.naam = "aantekeningen_vergrendel", .slot = Slotvorm::fase, .arm = code_arm<kluis_vergrendelen, false>});
    verklaren({.naam = "aantekeningen_herstelcode",
               .args = {arg::tekst_optie("code")},
               .slot = Slotvorm::fase,
               .meldingen = beveiliging,
               .fouten = {Foutsoort::conflict},
               .arm = code_arm<kluis_herstelcode, true>});
}

}  // namespace vz
