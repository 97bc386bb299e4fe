/*
 * Builds an unsaved expense form from one bank debit. The transaction is read and checked first,
 * then the expense module supplies an empty form; the counterparty's IBAN leads to a customer, and
 * that customer to its newest expense line. VAT rate, deductibility and cost centre come from that
 * line or from defaults, and the price is worked back from the paid amount. Finally the form's
 * `uitgave` and `regels` are replaced, while its other parts, such as the choices, stay as they
 * were delivered.
 */
#include "bank/uitgavevoorstel.h"

#include "bank/bank.h"
#include "bank/koppelen.h"
#include "betalingen/geld.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal NIET_AF{"Alleen een afschrijving die nog niet verwerkt is.",
                          "Only a debit that has not been processed yet.",
                          "Nur eine Abbuchung, die noch nicht verarbeitet ist."};
constexpr Drietal AFSCHRIJVING{"Afschrijving", "Debit", "Abbuchung"};

constexpr std::size_t TITEL_MAX = 255;
constexpr std::size_t OMSCHRIJVING_MAX = 250;

struct Relatie {
    std::int64_t klant_id;
    std::string naam;
};

// The customer whose account is the IBAN, the highest KlantID first. Both sides are
// normalised alike, so an account stored with a tab or a no-break space is found too.
Uitkomst<std::optional<Relatie>> relatie_bij_iban(Db& db, std::string_view iban) {
    // The accounts are compared in code rather than in the WHERE clause, because the stored text
    // has to go through `iban_normaliseren` too. The descending order makes the first match the
    // highest KlantID, so the loop can stop there. An empty company name falls back to the full
    // name.
    auto s = db.prepare(
        "SELECT KlantID, COALESCE(NULLIF(Bedrijfsnaam, ''), VolledigeNaam, ''), BankRekeningNr FROM klanten "
        "WHERE IFNULL(BankRekeningNr, '') <> '' ORDER BY KlantID DESC");
    if (!s) return fout(bank_fout(s.error()));
    const std::string gezocht = iban_normaliseren(iban);
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(bank_fout(r.error()));
        if (!*r) return std::optional<Relatie>();
        if (iban_normaliseren(s->tekst_zicht(2)) == gezocht) return std::optional<Relatie>(Relatie{s->geheel(0), s->tekst(1)});
    }
}

struct Regel {
    std::string kostenplaats;
    double btw;
    bool aftrekbaar;
};

// The supplier's newest expense line: of its latest expense date, the highest line id.
Uitkomst<std::optional<Regel>> laatste_uitgaveregel(Db& db, std::int64_t klant) {
    // The LEFT JOIN keeps a line that has no cost centre; its name then reads as an empty text
    // instead of the line being passed over for an older one.
    auto s = db.prepare(
        "SELECT IFNULL(kp.Naam, ''), r.BtwPercentage, r.IsBtwAftrekbaar FROM uitgaveregels r "
        "JOIN uitgaven u ON u.ID = r.UitgaveID LEFT JOIN kostenplaatsen kp ON kp.ID = r.KostenplaatsID "
        "WHERE u.KlantID = ?1 ORDER BY u.Datum DESC, r.ID DESC LIMIT 1");
    if (!s) return fout(bank_fout(s.error()));
    s->bind(1, klant);
    auto r = s->stap();
    if (!r) return fout(bank_fout(r.error()));
    if (!*r) return std::optional<Regel>();
    return std::optional<Regel>(Regel{s->tekst(0), s->getal(1), s->geheel(2) != 0});
}

// The company of the form is exempt from VAT when its entry among the choices says so.
bool bedrijf_vrijgesteld(const Json& formulier) {
    const Json* bedrijf = nullptr;
    if (auto u = formulier.find("uitgave"); u != formulier.end() && u->is_object())
        if (auto b = u->find("bedrijf"); b != u->end()) bedrijf = &*b;
    if (!bedrijf || !bedrijf->is_number_integer()) return false;
    auto k = formulier.find("keuzes");
    if (k == formulier.end() || !k->is_object()) return false;
    auto lijst = k->find("bedrijven");
    if (lijst == k->end() || !lijst->is_array()) return false;
    // A missing `id` becomes null and cannot equal the company's integer. `vrijgesteld` has to be
    // the boolean true; a number 1 does not count as exempt.
    for (const auto& e : *lijst)
        if (e.is_object() && e.value("id", Json()) == *bedrijf && e.value("vrijgesteld", Json()) == true) return true;
    return false;
}

// The `btw` of the form's first line when it is a number, else 21.
double standaard_btw(const Json& formulier) {
    auto r = formulier.find("regels");
    if (r != formulier.end() && r->is_array() && !r->empty() && (*r)[0].is_object())
        if (auto b = (*r)[0].find("btw"); b != (*r)[0].end() && b->is_number()) return b->get<double>();
    return 21;
}

}  // namespace

Uitkomst<Json> bank_uitgave_voorstel(Db& db, const Json& args, const UitgaveDiensten& diensten) {
    auto id = bank_arg_id(args, "id");
    if (!id) return fout(id.error());
    auto stand = bank_transactie_lezen(db, *id);
    if (!stand) return fout(stand.error());
    // The limit lies just under one cent, so a debit of 0.01 passes while zero and credits are
    // refused. Of the statuses only \"verwerkt\" is refused; an ignored debit can still get a
    // proposal.
    if (!(stand->bedrag < -0.00999) || stand->status == "verwerkt") return fout(std::string(tekst(NIET_AF)));
    std::string naam, iban, omschrijving;
    {
        auto s = db.prepare("SELECT Naam, Iban, Omschrijving FROM banktransacties WHERE ID = ?1");
        if (!s) return fout(bank_fout(s.error()));
        s->bind(1, *id);
        auto r = s->stap();
        if (!r) return fout(bank_fout(r.error()));
        if (*r) naam = s->tekst(0), iban = s->tekst(1), omschrijving = s->tekst(2);
    }
    // Both services are needed, so the proposal stops here before either is called, with the text
    // of an unknown opdracht.
    if (!diensten.nieuw_formulier || !diensten.prijs_excl) return fout("onbekende opdracht bank_uitgave_voorstel");
    auto formulier = diensten.nieuw_formulier(db);
    if (!formulier) return fout(formulier.error());

    std::optional<Relatie> relatie;
    if (!iban.empty()) {
        auto r = relatie_bij_iban(db, iban);
        if (!r) return fout(r.error());
        relatie = std::move(*r);
    }
    std::optional<Regel> vorige;
    if (relatie) {
        auto r = laatste_uitgaveregel(db, relatie->klant_id);
        if (!r) return fout(r.error());
        vorige = std::move(*r);
    }
    const bool vrijgesteld = bedrijf_vrijgesteld(*formulier);
    // Exemption goes before everything, then the supplier's last line, then the form's own rate. A
    // previous line at 9 percent thus gives 9, but 0 for an exempt company, which also never
    // deducts.
    const double btw = vrijgesteld ? 0 : vorige ? vorige->btw : standaard_btw(*formulier);
    const bool aftrekbaar = !vrijgesteld && (vorige ? vorige->aftrekbaar : true);
    const std::string kostenplaats = vorige ? vorige->kostenplaats : std::string();

    // The amount excluding VAT in whole cents, and a 4-decimal price that gives it back.
    const double betaald = -stand->bedrag;
    // A debit of 50.00 at 21 percent gives 50 / 1.21 = 41.3223, so `excl` is 41.32. The VAT is
    // taken as the remainder, 8.68, so that both parts always add up to the paid amount.
    const double excl = static_cast<double>(decimaal_eenheden(betaald / (1 + btw / 100), 2)) / 100;
    const double prijs = diensten.prijs_excl(btw, excl, betaald - excl);

    std::string relatienaam = relatie ? std::string(witruimte_bijknippen(relatie->naam)) : std::string();
    // The customer's own name goes before the name in the bank transaction, which serves when no
    // customer matched or its name is blank.
    const std::string titelnaam = !relatienaam.empty() ? relatienaam : std::string(witruimte_bijknippen(naam));
    const std::string beschrijving(witruimte_bijknippen(omschrijving));
    std::string titel;
    if (!titelnaam.empty() && !beschrijving.empty()) titel = titelnaam + ": " + beschrijving;
    else if (!titelnaam.empty()) titel = titelnaam;
    else if (!beschrijving.empty()) titel = beschrijving;
    else titel = tekst(AFSCHRIJVING);

    Json& f = *formulier;
    // The company is copied out before `uitgave` is overwritten on the next line; otherwise the
    // form would lose it. It stays null when the form names none.
    const Json bedrijf = f.contains("uitgave") && f["uitgave"].is_object() ? f["uitgave"].value("bedrijf", Json()) : Json();
    // Without a matched customer `klantId` is null and `relatie` is empty, even though the title
    // may show the bank's name for the counterparty. The title is cut by characters, not bytes.
    f["uitgave"] = Json{{"id", nullptr},
                        {"bedrijf", bedrijf},
                        {"datum", stand->datum},
                        {"titel", tekens_afkappen(titel, TITEL_MAX)},
                        {"betaald", true},
                        {"klantId", relatie ? Json(relatie->klant_id) : Json()},
                        {"relatie", relatie ? titelnaam : std::string()}};
    // One line replaces whatever lines the new form had, so their rate must be read before this.
    // `incl` multiplies by the percentage without dividing, which yields cents directly: at 21
    // percent a price of 41.32 gives 121 * 41.32 = 4999.72, rounded to 5000, thus 50.00.
    f["regels"] = Json::array({Json{{"omschrijving", tekens_afkappen(beschrijving.empty() ? titelnaam : beschrijving,
                                                                       OMSCHRIJVING_MAX)},
                                    {"kostenplaats", kostenplaats},
                                    {"via", "Bank"},
                                    {"aantal", 1},
                                    {"prijsExcl", prijs},
                                    {"btw", btw},
                                    {"aftrekbaar", aftrekbaar},
                                    {"excl", decimaal_afronden(prijs, 2)},
                                    {"incl", static_cast<double>(decimaal_eenheden((btw + 100) * prijs, 0)) / 100}}});
    f["bankTransactie"] = *id;
    return std::move(*formulier);
}

}  // namespace vz
