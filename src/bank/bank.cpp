/*
 * Turns a Ponto fetch into stored bookings, reads one stored transaction back, and answers the two
 * searches of the linking dialog. Storing passes each array element through ponto_boeking and
 * hands the usable ones to banktransacties_opslaan in a single call. Both searches share one path:
 * zoektekst folds the typed text, bedrag_tekst_lezen tries that text as an amount, and zoeken
 * walks the candidates with a match test supplied by the caller. No state is kept between calls,
 * and failures travel back as Uitkomst errors.
 */
#include "bank/bank.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "bank/camt.h"
#include "bank/koppelen.h"
#include "bank/transacties.h"
#include "bank/uitgavediensten.h"
#include "bank/uitgavevoorstel.h"
#include "bank/voorstellen.h"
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
    // The id is not cut, since two long ids shortened to the same text would end up sharing one
    // reference.
    std::string id(veld(e, "id", std::string::npos));
    if (id.empty()) return std::nullopt;
    auto datum = e.find("datum");
    if (datum == e.end() || !datum->is_string() || !iso_datum_geldig(datum->get_ref<const std::string&>()))
        return std::nullopt;
    auto bedrag = e.find("bedrag");
    if (bedrag == e.end() || !bedrag->is_number()) return std::nullopt;

    BankTransactie t;
    // Id "a1" gives reference "PT-a1", while references from CAMT entries are stored without a
    // prefix.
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

constexpr std::size_t ZOEK_MAX = 50;

// The search text: `zoek` trimmed and lower-cased; the amount it may stand for.
std::string zoektekst(const Json& args) {
    // Arguments that are no object, or that lack a text `zoek`, give the empty search, which takes
    // every candidate up to the limit.
    if (!args.is_object()) return {};
    auto it = args.find("zoek");
    if (it == args.end() || !it->is_string()) return {};
    return naar_kleine_letters(witruimte_bijknippen(it->get_ref<const std::string&>()));
}

// Only `waarin` is folded here, so `wat` must already be lower case, as zoektekst delivers it; a
// capital in it would never match.
bool bevat(std::string_view waarin, std::string_view wat) { return naar_kleine_letters(waarin).find(wat) != std::string::npos; }

// Half a cent of tolerance absorbs binary rounding yet keeps neighbouring cents apart: 99.99 does
// not match 100.00. Text that is no amount matches nothing.
bool gelijk_bedrag(const std::optional<double>& a, double b) { return a && std::fabs(*a - b) < 0.005; }

// These overloads let the zoeken template pick the right conversion from the candidate's type.
Json naar_json(const FactuurKandidaat& k) { return factuurkandidaat_naar_json(k); }
Json naar_json(const UitgaveKandidaat& k) { return uitgavekandidaat_naar_json(k); }

// The first 50 candidates, in list order, that an empty search takes all of and any other
// search only where `past` says so.
template <class K, class F>
Uitkomst<Json> zoeken(const Uitkomst<std::vector<K>>& kandidaten, const std::string& zoek, std::optional<double> bedrag,
                      F past) {
    if (!kandidaten) return fout(kandidaten.error());
    Json uit = Json::array();
    for (const auto& k : *kandidaten) {
        // Tested before adding, so the limit counts matches and not candidates looked at.
        if (uit.size() == ZOEK_MAX) break;
        if (zoek.empty() || past(k, bedrag)) uit.push_back(naar_json(k));
    }
    return uit;
}

}  // namespace

std::optional<double> bedrag_tekst_lezen(std::string_view tekst) {
    std::string t;
    t.reserve(tekst.size());
    for (std::size_t i = 0; i < tekst.size();) {
        std::size_t b = i;
        // utf8_volgende moves `i` past one character, so bytes `b` up to `i` are that whole
        // character and are copied or dropped together.
        char32_t c = utf8_volgende(tekst, i);
        if (!is_witruimte(c) && c != U'\u20AC') t.append(tekst.substr(b, i - b));
    }
    const auto komma = t.rfind(','), punt = t.rfind('.');
    auto weg = [&](char c) { std::erase(t, c); };
    auto komma_wordt_punt = [&] { std::replace(t.begin(), t.end(), ',', '.'); };
    if (komma != std::string::npos && punt != std::string::npos) {
        if (punt > komma) weg(',');
        else weg('.'), komma_wordt_punt();
    } else if (komma != std::string::npos) {
        // Several commas, as in "1,2,3", become "1.2.3", which the full-length check at the end
        // refuses.
        komma_wordt_punt();
    } else if (punt != std::string::npos) {
        const bool een_punt = std::count(t.begin(), t.end(), '.') == 1;
        const std::size_t erna = t.size() - punt - 1;
        // "12.5" keeps its point; "1.234", "1.234.567" and "12." lose theirs and read as 1234,
        // 1234567 and 12.
        if (!(een_punt && erna >= 1 && erna <= 2)) weg('.');
    }
    // A decimal number: an optional sign, digits with an optional fraction, an optional exponent.
    std::string_view v = t;
    bool negatief = false;
    // std::from_chars accepts no leading "+", so the sign is taken off here and a minus is put
    // back on return.
    if (!v.empty() && (v.front() == '-' || v.front() == '+')) negatief = v.front() == '-', v.remove_prefix(1);
    // Demanding a digit or point refuses a second sign, and also "inf" and "nan", which from_chars
    // would accept.
    if (v.empty() || !((v.front() >= '0' && v.front() <= '9') || v.front() == '.')) return std::nullopt;
    double w = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), w);
    // The whole text must be consumed: "12abc" stops after 12 and is refused, and "1e999" fails as
    // out of range.
    if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(w)) return std::nullopt;
    return negatief ? -w : w;
}

Uitkomst<Json> bank_facturen(Db& db, const Json& args) {
    const std::string zoek = zoektekst(args);
    // One text serves both tests: "100" finds an invoice whose number contains 100 as well as one
    // with 100.00 open.
    return zoeken(bank_factuurkandidaten(db), zoek, bedrag_tekst_lezen(zoek), [&](const FactuurKandidaat& k, auto bedrag) {
        return bevat(k.nummer, zoek) || bevat(k.klant, zoek) || gelijk_bedrag(bedrag, k.openstaand);
    });
}

Uitkomst<Json> bank_uitgaven(Db& db, const Json& args) {
    const std::string zoek = zoektekst(args);
    std::string zonder_min = zoek;  // a debit typed with its minus sign finds the positive total
    std::erase(zonder_min, '-');
    // Only the amount is read from the text without hyphens; titles and names are still searched
    // with them, so "a-b" finds "A-B".
    return zoeken(bank_uitgavekandidaten(db), zoek, bedrag_tekst_lezen(zonder_min), [&](const UitgaveKandidaat& k, auto bedrag) {
        return bevat(k.titel, zoek) || bevat(k.relatie, zoek) || gelijk_bedrag(bedrag, k.totaal);
    });
}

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
    // The column order is tied to the indexes 0 to 4 in the return below; change both together.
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
        // Counted before filtering: of 10 elements with 2 lacking an id, 8 go to the store and the
        // answer still says 10 received.
        ontvangen = it->size();
        lijst.reserve(ontvangen);
        for (const auto& e : *it)
            if (auto t = ponto_boeking(e)) lijst.push_back(std::move(*t));
    }
    auto uit = banktransacties_opslaan(db, lijst);
    if (!uit) return fout(uit.error());
    return Json{{"nieuw", uit->nieuw}, {"al", uit->al}, {"dubbel", uit->dubbel}, {"ontvangen", ontvangen}};
}

}  // namespace vz
