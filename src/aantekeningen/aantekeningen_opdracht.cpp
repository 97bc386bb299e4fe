#include "aantekeningen/aantekeningen_opdracht.h"

#include <array>
#include <string>

#include "aantekeningen/aantekeningen.h"
#include "aantekeningen/aantekeningkluis.h"
#include "aantekeningen/kluis_opdrachten.h"
#include "kern/argumenten.h"

namespace vz {

namespace {

constexpr std::array<std::string_view, 17> NAMEN{
    "aantekeningen",           "aantekening_opslaan",        "aantekening_verwijderen",
    "aantekening_versies",     "aantekening_terugzetten",    "aantekening_vastzetten",
    "aantekening_definitief",  "aantekeningen_instellingen", "aantekeningen_logboek",
    "aantekeningen_status",    "aantekeningen_telling",      "aantekeningen_prullenbak_legen",
    "aantekeningen_code",      "aantekeningen_code_uit",     "aantekeningen_herstelcode",
    "aantekeningen_vergrendel", "aantekeningen_ontgrendel"};

constexpr std::string_view BEVEILIGING = "aantekeningbeveiliging";
constexpr std::string_view NOTITIE = "aantekening";

std::string onbekend(std::string_view naam) { return "aantekeningen: onbekende opdracht " + std::string(naam); }

// The vault opdrachten that check a code: they take the lock themselves, so that the key
// derivation runs without it.
using Handler = Uitkomst<Json> (*)(Opdracht&);
struct Codearm {
    std::string_view naam;
    Handler handler;
    bool melden;  // the vault notice after success
};
constexpr std::array<Codearm, 5> CODEARMS{{
    {"aantekeningen_code", kluis_code, true},
    {"aantekeningen_code_uit", kluis_code_uit, true},
    {"aantekeningen_ontgrendel", kluis_ontgrendelen, false},
    {"aantekeningen_vergrendel", kluis_vergrendelen, false},
    {"aantekeningen_herstelcode", kluis_herstelcode, true},
}};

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

// The notes themselves, reached with access (and, but for the count, in the open state) with
// the vault key (none when the vault has no code).
Uitkomst<Json> notitie_opdracht(Db& db, Opdracht& op, const KluisSleutel* sleutel) {
    const std::string_view naam = op.naam;
    if (naam == "aantekeningen_telling") {
        auto klant = arg_geheel_getal_optie(op.args, "klantId");
        if (!klant) return fout(ontbreekt("klantId"));
        return aantekeningen_telling(db, *klant);
    }
    if (naam == "aantekeningen") {
        if (auto r = aantekeningen_opruimen(db); !r) return fout(r.error());
        return aantekeningen_lijst(db, op.args, sleutel);
    }
    if (naam == "aantekening_opslaan") {
        auto r = aantekening_opslaan(db, op.args, op.aanroeper.naam, sleutel);
        if (r && (*r)["gewijzigdNu"] != Json(false)) notitie_melden(op, *r, (*r)["nieuw"] == Json(true));
        return r;
    }
    if (naam == "aantekeningen_prullenbak_legen") {
        const bool gegeven = op.args.is_object() && op.args.contains("klantId") && !op.args["klantId"].is_null();
        const auto klant = arg_geheel_getal_optie(op.args, "klantId");
        // A customer named in a form that does not read as a number must not empty every trash.
        if (gegeven && !klant) return fout(ontbreekt("klantId"));
        return wissen(db, op, WisKeuze{std::nullopt, klant, "definitief", op.aanroeper.naam});
    }
    const auto id = arg_geheel_getal_optie(op.args, "id");
    const bool bekend = naam == "aantekening_versies" || naam == "aantekening_vastzetten" ||
                        naam == "aantekening_definitief" || naam == "aantekening_verwijderen" ||
                        naam == "aantekening_terugzetten";
    if (!bekend) return fout(onbekend(naam));
    if (!id) return fout(ontbreekt("id"));
    if (naam == "aantekening_versies") return aantekening_versies(db, *id, sleutel);
    if (naam == "aantekening_definitief")
        return wissen(db, op, WisKeuze{*id, std::nullopt, "definitief", op.aanroeper.naam});
    Uitkomst<Json> r = fout("");
    if (naam == "aantekening_vastzetten") {
        const bool aan = op.args.is_object() && op.args.value("aan", Json()) == Json(true);
        r = aantekening_vastzetten(db, *id, aan, sleutel);
    } else if (naam == "aantekening_verwijderen") {
        std::optional<std::string> gewijzigd;
        if (op.args.is_object() && op.args.contains("gewijzigd") && op.args["gewijzigd"].is_string())
            gewijzigd = op.args["gewijzigd"].get<std::string>();
        r = aantekening_verwijderen(db, *id, gewijzigd, op.aanroeper.naam, sleutel);
    } else {
        r = aantekening_terugzetten(db, *id, op.aanroeper.naam, sleutel);
    }
    if (r) notitie_melden(op, *r);
    return r;
}

}  // namespace

Uitkomst<Json> aantekeningen_opdracht(Opdracht& op) {
    const std::string_view naam = op.naam;
    for (const Codearm& a : CODEARMS) {
        if (a.naam != naam) continue;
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
        auto r = a.handler(op);
        if (r && a.melden) op.melden(std::string(BEVEILIGING), 0);
        return r;
    }
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto b = kluis_beveiliging_lezen(db);
        if (!b) return fout(b.error());
        const KluisMoment nu = kluis_nu(op.diensten.klok);
        if (!kluis_toegang(*b, op.aanroeper)) {
            if (naam == "aantekeningen_status") return kluis_status(*b, op.staat.pad, op.aanroeper, nu);
            if (naam == "aantekeningen_telling") return Json{{"toegang", false}};
            return fout(kluis_geen_toegang_tekst());
        }
        const auto sleutel = kluis_sleutel_halen(*b, op.staat.pad, op.aanroeper, nu);
        if (naam == "aantekeningen_status") return kluis_status(*b, op.staat.pad, op.aanroeper, nu);
        if (naam == "aantekeningen_telling") return notitie_opdracht(db, op, sleutel ? &*sleutel : nullptr);
        if (b->verzegeld() && !sleutel) {
            if (naam == "aantekeningen") return Json{{"vergrendeld", true}};
            return fout(kluis_vergrendeld_tekst());
        }
        if (naam == "aantekeningen_instellingen") {
            auto r = kluis_instellingen(db, op);
            if (r) op.melden(std::string(BEVEILIGING), 0);
            return r;
        }
        if (naam == "aantekeningen_logboek") return kluis_logboek(db);
        return notitie_opdracht(db, op, sleutel ? &*sleutel : nullptr);
    });
}

void registreer_aantekeningen(ArmRegister& r) {
    for (std::string_view n : NAMEN) r.exact(n, aantekeningen_opdracht);
}

}  // namespace vz
