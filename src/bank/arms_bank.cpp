#include "bank/arms_bank.h"

#include <algorithm>

#include "bank/bank.h"
#include "bank/camt.h"
#include "bank/koppelen.h"
#include "bank/uitgavediensten.h"
#include "bank/uitgavevoorstel.h"
#include "bank/voorstellen.h"
#include "kern/argumenten.h"
#include "kern/sessies.h"
#include "kern/taal.h"

namespace vz {

namespace {

constexpr Drietal UITGAVE_BEWERKT{"Deze uitgave wordt nu bewerkt door {a}. Probeer het straks opnieuw.",
                                  "This expense is being edited by {a}. Please try again later.",
                                  "Diese Ausgabe wird gerade von {a} bearbeitet. Bitte versuchen Sie es später erneut."};

// How a bank opdracht announces the bank itself after success.
enum class Bankmelding { geen, nieuw_opgeslagen, gewijzigd };

// After success every changed invoice and its customer, every changed expense, then the bank
// itself are announced. Imports announce the bank only when they stored something new, and
// then as new; the row's id is the request's `id` (0 without one).
Uitkomst<Json> bank_afronden(Opdracht& op, Uitkomst<BankAntwoord> antwoord, Bankmelding bank) {
    if (!antwoord) return fout(antwoord.error());
    for (const auto& [handle, klant] : antwoord->documenten) {
        op.melden("factuur", handle);
        op.melden("klant", klant);
    }
    for (auto uitgave : antwoord->uitgaven) op.melden("uitgave", uitgave);
    if (bank == Bankmelding::geen) return std::move(antwoord->waarde);
    std::int64_t id = op.geheel_optie("id").value_or(0);
    if (id < 0) id = 0;
    if (bank == Bankmelding::nieuw_opgeslagen) {
        auto n = antwoord->waarde.find("nieuw");
        if (n != antwoord->waarde.end() && n->is_number_integer() && n->get<std::int64_t>() > 0)
            op.melden("bank", id, true);
    } else {
        op.melden("bank", id);
    }
    return std::move(antwoord->waarde);
}

// An answer that announces no invoice or expense.
Uitkomst<BankAntwoord> alleen_waarde(Uitkomst<Json> w) {
    if (!w) return fout(w.error());
    return BankAntwoord{std::move(*w), {}, {}};
}

template <Uitkomst<Json> (*H)(Db&, const Json&), Bankmelding M = Bankmelding::geen>
Uitkomst<Json> waarde_arm(Opdracht& op) {
    return bank_afronden(op, alleen_waarde(H(op.db(), op.args)), M);
}

template <Uitkomst<BankAntwoord> (*H)(Db&, const Json&)>
Uitkomst<Json> koppel_arm(Opdracht& op) {
    return bank_afronden(op, H(op.db(), op.args), Bankmelding::gewijzigd);
}

// The expense opdrachten need the services of the expense module.
const UitgaveDiensten* uitgavediensten(const Opdracht& op) { return op.diensten.uitgaven.get(); }
std::string zonder_uitgaven(const Opdracht& op) { return "onbekende opdracht " + std::string(op.naam); }

Uitkomst<Json> arm_bank_uitgave_voorstel(Opdracht& op) {
    const UitgaveDiensten* d = uitgavediensten(op);
    if (!d) return fout(zonder_uitgaven(op));
    return bank_afronden(op, alleen_waarde(bank_uitgave_voorstel(op.db(), op.args, *d)), Bankmelding::geen);
}

// Linking a debit to an expense waits while another session has that expense open; the
// state lock is taken after that check.
Uitkomst<Json> arm_bank_koppelen_uitgave(Opdracht& op) {
    const std::int64_t uitgave = op.geheel("uitgaveId");
    if (auto ander = op.sessies().bewerkt_door_ander(uitgave_sleutel(uitgave), op.aanroeper.sessie))
        return fout(tekst_format(UITGAVE_BEWERKT, {{"a", *ander}}), Foutsoort::conflict);
    auto antwoord = op.vergrendeld([&](Db& db) -> Uitkomst<BankAntwoord> {
        const UitgaveDiensten* d = uitgavediensten(op);
        if (!d) return fout(zonder_uitgaven(op));
        return bank_koppelen_uitgave_opdracht(db, op.args, d->inbox_betaald);
    });
    return bank_afronden(op, std::move(antwoord), Bankmelding::gewijzigd);
}

// With `eerste`, only the list's first screenful of that many rows.
Uitkomst<Json> arm_bank(Opdracht& op) {
    const auto eerste = op.geheel_optie("eerste");
    return bank_afronden(op, alleen_waarde(eerste ? bank_eerste(op.db(), std::max<std::int64_t>(*eerste, 0), op.args)
                                                  : banktransacties_lijst(op.db(), op.args)),
                         Bankmelding::geen);
}

}  // namespace

void registreer_bank(ArmRegister& r) {
    // The ids are refused as missing also when negative; that the bank rows check themselves.
    const std::vector<std::string_view> bank_meldingen{"factuur", "klant", "uitgave", "bank"};
    r.opdracht({.naam = "bank",
                .args = {arg::tekst_optie("filter"), arg::geheel_optie("eerste"), arg::tekst_optie("toon")},
                .slot = Slotvorm::handler,
                .arm = arm_bank});
    r.opdracht({.naam = "bank_opslaan",
                .args = {arg::waarde_optie("transacties"), arg::geheel_optie("id")},
                .slot = Slotvorm::handler,
                .meldingen = {"bank"},
                .arm = waarde_arm<bank_opslaan, Bankmelding::nieuw_opgeslagen>});
    r.opdracht({.naam = "bank_camt",
                .args = {arg::waarde_optie("bestanden"), arg::geheel_optie("id")},
                .slot = Slotvorm::handler,
                .meldingen = {"bank"},
                .arm = waarde_arm<bank_camt, Bankmelding::nieuw_opgeslagen>});
    r.opdracht({.naam = "bank_facturen",
                .args = {arg::tekst_optie("zoek")},
                .slot = Slotvorm::handler,
                .arm = waarde_arm<bank_facturen>});
    r.opdracht({.naam = "bank_uitgaven",
                .args = {arg::tekst_optie("zoek")},
                .slot = Slotvorm::handler,
                .arm = waarde_arm<bank_uitgaven>});
    r.opdracht({.naam = "bank_koppelen",
                .args = {arg::geheel("id"), arg::geheel("cardsHandle")},
                .slot = Slotvorm::handler,
                .meldingen = bank_meldingen,
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = koppel_arm<bank_koppelen>});
    r.opdracht({.naam = "bank_ontkoppelen",
                .args = {arg::geheel("id")},
                .slot = Slotvorm::handler,
                .meldingen = bank_meldingen,
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = koppel_arm<bank_ontkoppelen>});
    r.opdracht({.naam = "bank_negeren",
                .args = {arg::geheel("id"), arg::waarde_optie("aan")},
                .slot = Slotvorm::handler,
                .meldingen = {"bank"},
                .fouten = {Foutsoort::niet_gevonden},
                .arm = waarde_arm<bank_negeren, Bankmelding::gewijzigd>});
    r.opdracht({.naam = "bank_iban_negeren",
                .args = {arg::tekst_optie("iban"), arg::tekst_optie("naam"), arg::waarde_optie("aan"),
                         arg::geheel_optie("id")},
                .slot = Slotvorm::handler,
                .meldingen = {"bank"},
                .arm = waarde_arm<bank_iban_negeren, Bankmelding::gewijzigd>});
    r.opdracht({.naam = "bank_uitgave_voorstel",
                .args = {arg::geheel("id")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_bank_uitgave_voorstel});
    // The transaction's id is asked for after the expense proved free, as it always was.
    r.opdracht({.naam = "bank_koppelen_uitgave",
                .args = {arg::geheel("uitgaveId"), arg::geheel_optie("id")},
                .slot = Slotvorm::fase,
                .meldingen = bank_meldingen,
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_bank_koppelen_uitgave});
}

}  // namespace vz
