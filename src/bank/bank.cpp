#include "bank/bank.h"

#include "bank/camt.h"
#include "bank/transacties.h"
#include "betalingen/datum.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal TRANSACTIE_WEG{"Deze transactie bestaat niet (meer).", "This transaction no longer exists.",
                                 "Diese Transaktion gibt es nicht (mehr)."};

// A text field of a fetched booking: a missing or non-text value counts as empty; trimmed and
// cut to `max` characters (never inside one).
std::string veld(const Json& e, const char* sleutel, std::size_t max) {
    auto it = e.find(sleutel);
    if (it == e.end() || !it->is_string()) return {};
    return tekens_afkappen(witruimte_bijknippen(it->get_ref<const std::string&>()), max);
}

// One element of `transacties` as a booking, or nothing when it is to be left out.
std::optional<BankTransactie> ponto_boeking(const Json& e) {
    if (!e.is_object()) return std::nullopt;
    std::string id(veld(e, "id", std::string::npos));
    if (id.empty()) return std::nullopt;
    auto datum = e.find("datum");
    if (datum == e.end() || !datum->is_string() || !iso_datum_geldig(datum->get_ref<const std::string&>()))
        return std::nullopt;
    auto bedrag = e.find("bedrag");
    if (bedrag == e.end() || !bedrag->is_number()) return std::nullopt;

    BankTransactie t;
    t.referentie = "PT-" + id;
    t.rekening = iban_normaliseren(veld(e, "rekening", 40));
    t.datum = datum->get<std::string>();
    t.bedrag = bedrag->get<double>();
    t.valuta = naar_hoofdletters(veld(e, "valuta", 8));
    if (t.valuta.empty()) t.valuta = "EUR";
    t.naam = veld(e, "naam", 140);
    t.iban = iban_normaliseren(veld(e, "iban", 40));
    t.bic = veld(e, "bic", 15);
    t.omschrijving = veld(e, "omschrijving", 1024);
    return t;
}

}  // namespace

std::string bank_fout(std::string_view databasetekst) {
    std::string s = "Bank: ";
    s += databasetekst;
    return s;
}

std::string valuta_of_eur(std::string_view valuta) {
    std::string v = naar_hoofdletters(witruimte_bijknippen(valuta));
    return v.empty() ? "EUR" : v;
}

std::string iban_normaliseren(std::string_view tekst) {
    std::string zonder;
    zonder.reserve(tekst.size());
    for (std::size_t i = 0; i < tekst.size();) {
        std::size_t begin = i;
        char32_t c = utf8_volgende(tekst, i);
        if (!is_witruimte(c)) zonder.append(tekst.substr(begin, i - begin));
    }
    return naar_hoofdletters(zonder);
}

Uitkomst<TransactieStand> bank_transactie_lezen(Db& db, std::int64_t id) {
    auto s = db.prepare("SELECT Status, Bedrag, Datum, CardsHandle, BetalingID FROM banktransacties WHERE ID = ?1");
    if (!s) return fout(bank_fout(s.error()));
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(bank_fout(r.error()));
    if (!*r) return fout(std::string(tekst(TRANSACTIE_WEG)));
    return TransactieStand{s->tekst(0), s->getal(1), s->tekst(2), s->geheel_optie(3), s->geheel_optie(4)};
}

Uitkomst<Json> bank_opslaan(Db& db, const Json& args) {
    std::vector<BankTransactie> lijst;
    std::size_t ontvangen = 0;
    if (auto it = args.find("transacties"); it != args.end() && it->is_array()) {
        ontvangen = it->size();
        lijst.reserve(ontvangen);
        for (const auto& e : *it)
            if (auto t = ponto_boeking(e)) lijst.push_back(std::move(*t));
    }
    auto uit = banktransacties_opslaan(db, lijst);
    if (!uit) return fout(uit.error());
    return Json{{"nieuw", uit->nieuw}, {"al", uit->al}, {"dubbel", uit->dubbel}, {"ontvangen", ontvangen}};
}

Uitkomst<BankAntwoord> bank_opdracht(Db& db, std::string_view naam, const Json& args) {
    if (naam == "bank_opslaan") {
        auto w = bank_opslaan(db, args);
        if (!w) return fout(w.error());
        return BankAntwoord{std::move(*w), {}, {}};
    }
    if (naam == "bank_camt") {
        auto w = bank_camt(db, args);
        if (!w) return fout(w.error());
        return BankAntwoord{std::move(*w), {}, {}};
    }
    return fout("onbekende opdracht " + std::string(naam));
}

}  // namespace vz
