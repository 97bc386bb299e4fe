#include "aantekeningen/aantekeningen_opdracht.h"

#include <array>
#include <string>

#include "aantekeningen/aantekeningkluis.h"
#include "aantekeningen/kluis_opdrachten.h"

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

// The notes themselves, reached in the open state with the vault key (none when the vault
// has no code).
Uitkomst<Json> notitie_opdracht(Db&, Opdracht& op, const KluisSleutel*) { return fout(onbekend(op.naam)); }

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
