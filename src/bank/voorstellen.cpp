#include "bank/voorstellen.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

#include "bank/bank.h"
#include "betalingen/betalingen.h"
#include "betalingen/datum.h"
#include "betalingen/geld.h"
#include "kern/jsontekst.h"
#include "kern/kalender.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal REDEN_NUMMER{"factuurnummer in de omschrijving", "invoice number in the description",
                               "Rechnungsnummer im Verwendungszweck"};
constexpr Drietal REDEN_KLANT_IBAN{"bedrag en IBAN van de klant", "amount and customer IBAN",
                                   "Betrag und IBAN des Kunden"};
constexpr Drietal REDEN_ENIG_OPEN{"alleen dit bedrag staat open", "the only matching outstanding amount",
                                  "einziger passender offener Betrag"};
constexpr Drietal REDEN_RELATIE_IBAN{"bedrag en IBAN van de relatie", "amount and IBAN of the contact",
                                     "Betrag und IBAN des Kontakts"};
constexpr Drietal REDEN_ENIGE_UITGAVE{"alleen deze uitgave heeft dit bedrag", "the only expense with this amount",
                                      "einzige Ausgabe mit diesem Betrag"};

constexpr Drietal LABEL_GENEGEERD{"Genegeerd", "Ignored", "Ignoriert"};
constexpr Drietal LABEL_VERWERKT{"Verwerkt", "Processed", "Verarbeitet"};
constexpr Drietal LABEL_IBAN_GENEGEERD{"IBAN genegeerd", "IBAN ignored", "IBAN ignoriert"};
constexpr Drietal LABEL_TE_VERWERKEN{"Te verwerken", "To process", "Zu verarbeiten"};

constexpr double DREMPEL = 0.00999;  // below this an amount counts as nothing
constexpr double HALVE_CENT = 0.005;
constexpr std::int64_t BEREIK_DAGEN = 90;
constexpr std::size_t KORTSTE_SLEUTEL = 3;

// The full lower case of one character, appended (ASCII without a table).
void kleine_letters_toevoegen(std::string& uit, std::string_view teken, char32_t c) {
    if (c < 0x80) {
        uit += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
        return;
    }
    uit += naar_kleine_letters(teken);
}

// An invoice number's key: its letters and digits, each lower-cased on its own (as the
// description is read, so that both sides compare alike).
std::string nummer_sleutel(std::string_view nummer) {
    std::string uit;
    for (std::size_t i = 0; i < nummer.size();) {
        std::size_t begin = i;
        char32_t c = utf8_volgende(nummer, i);
        if (is_alfanumeriek(c)) kleine_letters_toevoegen(uit, nummer.substr(begin, i - begin), c);
    }
    return uit;
}

// Day number of a "%Y-%m-%d" text, or nothing.
std::optional<std::int64_t> dagnummer(std::string_view datum) {
    auto d = datum_lezen(datum);
    if (!d) return std::nullopt;
    const std::string& t = *d;  // zero-padded "YYYY-MM-DD"
    auto getal = [&](std::size_t van, std::size_t n) {
        std::int64_t v = 0;
        for (std::size_t k = van; k < van + n; ++k) v = v * 10 + (t[k] - '0');
        return v;
    };
    return dagen_sinds_1970(getal(0, 4), static_cast<unsigned>(getal(5, 2)), static_cast<unsigned>(getal(8, 2)));
}

bool gelijk_bedrag(double a, double b) { return std::fabs(a - b) < HALVE_CENT; }

using Centenindex = std::unordered_map<std::int64_t, std::vector<std::size_t>>;

// The candidates (list order) whose amount `bedrag_van(k)` equals `doel`: only the buckets of
// the neighbouring whole cents can hold one.
template <class F>
std::vector<std::size_t> op_bedrag(const Centenindex& index, double doel, F bedrag_van) {
    std::vector<std::size_t> uit;
    const std::int64_t c = centen(doel);
    for (std::int64_t d = -1; d <= 1; ++d) {
        auto it = index.find(c + d);
        if (it == index.end()) continue;
        for (std::size_t k : it->second)
            if (gelijk_bedrag(bedrag_van(k), doel)) uit.push_back(k);
    }
    std::sort(uit.begin(), uit.end());
    return uit;
}

struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

}  // namespace

struct FactuurIndex::Groep {
    std::string valuta;
    struct Sleutel {
        std::size_t kandidaat;  // the first in list order with this key
        bool begint_alfa, eindigt_alfa;
    };
    std::unordered_map<std::string, Sleutel, Hash, std::equal_to<>> sleutels;
    std::vector<bool> lengte_bestaat;  // by byte length
    Centenindex op_centen;
};

FactuurIndex::FactuurIndex(const std::vector<FactuurKandidaat>& kandidaten) : kandidaten_(kandidaten) {
    for (std::size_t k = 0; k < kandidaten.size(); ++k) {
        const auto& f = kandidaten[k];
        auto g = std::find_if(groepen_.begin(), groepen_.end(), [&](const auto& x) { return x->valuta == f.valuta; });
        if (g == groepen_.end()) {
            groepen_.push_back(std::make_unique<Groep>());
            groepen_.back()->valuta = f.valuta;
            g = groepen_.end() - 1;
        }
        Groep& groep = **g;
        groep.op_centen[centen(f.openstaand)].push_back(k);
        std::string sleutel = nummer_sleutel(f.nummer);
        if (sleutel.size() < KORTSTE_SLEUTEL) continue;
        std::size_t i = 0;
        const char32_t eerste = utf8_volgende(sleutel, i);
        char32_t slot = eerste;
        for (i = 0; i < sleutel.size();) slot = utf8_volgende(sleutel, i);
        if (groep.lengte_bestaat.size() <= sleutel.size()) groep.lengte_bestaat.resize(sleutel.size() + 1, false);
        groep.lengte_bestaat[sleutel.size()] = true;
        groep.sleutels.try_emplace(std::move(sleutel), Groep::Sleutel{k, is_alfabetisch(eerste), is_alfabetisch(slot)});
    }
}

FactuurIndex::~FactuurIndex() = default;

std::optional<Voorstel> bank_voorstel_reden_factuur(const FactuurIndex& index, double bedrag, std::string_view valuta,
                                                    std::string_view iban, std::string_view omschrijving) {
    if (!(bedrag > DREMPEL)) return std::nullopt;
    auto g = std::find_if(index.groepen_.begin(), index.groepen_.end(), [&](const auto& x) { return x->valuta == valuta; });
    if (g == index.groepen_.end()) return std::nullopt;
    const FactuurIndex::Groep& groep = **g;

    // 1. The number in the description. The description's letters and digits, lower-cased,
    // as one byte string with where each character starts and which description character
    // it came from; every slice of a key's byte length is looked up.
    if (!groep.sleutels.empty()) {
        std::vector<char32_t> tekens;  // the description, character by character
        std::string s;                 // its letters and digits, lower-cased
        std::vector<std::size_t> begin, bron;
        for (std::size_t i = 0; i < omschrijving.size();) {
            std::size_t b = i;
            char32_t c = utf8_volgende(omschrijving, i);
            if (is_alfanumeriek(c)) {
                std::string klein;
                kleine_letters_toevoegen(klein, omschrijving.substr(b, i - b), c);
                for (std::size_t j = 0; j < klein.size();) {
                    begin.push_back(s.size());
                    bron.push_back(tekens.size());
                    std::size_t v = j;
                    utf8_volgende(klein, j);
                    s.append(klein, v, j - v);
                }
            }
            tekens.push_back(c);
        }
        begin.push_back(s.size());
        const std::size_t langste = groep.lengte_bestaat.size() - 1;
        std::optional<std::pair<std::size_t, std::size_t>> beste;  // (key length, candidate)
        const std::size_t n = bron.size();
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 1; j <= n; ++j) {
                const std::size_t lengte = begin[j] - begin[i];
                if (lengte > langste) break;
                if (!groep.lengte_bestaat[lengte]) continue;
                if (beste && (lengte < beste->first)) continue;
                auto it = groep.sleutels.find(std::string_view(s).substr(begin[i], lengte));
                if (it == groep.sleutels.end()) continue;
                const auto& sl = it->second;
                const std::size_t eerste = bron[i], laatste = bron[j - 1];
                auto vrij = [](char32_t t, bool alfa_telt) { return !is_numeriek(t) && !(alfa_telt && is_alfabetisch(t)); };
                if (eerste > 0 && !vrij(tekens[eerste - 1], sl.begint_alfa)) continue;
                if (laatste + 1 < tekens.size() && !vrij(tekens[laatste + 1], sl.eindigt_alfa)) continue;
                if (!beste || lengte > beste->first || sl.kandidaat < beste->second) beste = {lengte, sl.kandidaat};
            }
        }
        if (beste) return Voorstel{beste->second, &REDEN_NUMMER};
    }

    auto gelijk = op_bedrag(groep.op_centen, bedrag, [&](std::size_t k) { return index.kandidaten_[k].openstaand; });
    // 2. The customer's IBAN and the amount.
    if (!iban.empty())
        for (std::size_t k : gelijk)
            if (index.kandidaten_[k].iban == iban) return Voorstel{k, &REDEN_KLANT_IBAN};
    // 3. The only open amount.
    if (gelijk.size() == 1) return Voorstel{gelijk.front(), &REDEN_ENIG_OPEN};
    return std::nullopt;
}

struct UitgaveIndex::Inhoud {
    const std::vector<UitgaveKandidaat>& kandidaten;
    std::vector<std::optional<std::int64_t>> dagen;
    Centenindex op_centen;
};

UitgaveIndex::UitgaveIndex(const std::vector<UitgaveKandidaat>& kandidaten)
    : inhoud_(new Inhoud{kandidaten, {}, {}}) {
    inhoud_->dagen.reserve(kandidaten.size());
    for (std::size_t k = 0; k < kandidaten.size(); ++k) {
        inhoud_->dagen.push_back(dagnummer(kandidaten[k].datum));
        inhoud_->op_centen[centen(kandidaten[k].totaal)].push_back(k);
    }
}

UitgaveIndex::~UitgaveIndex() = default;

std::optional<Voorstel> bank_voorstel_reden(const UitgaveIndex& index, double bedrag, std::string_view iban,
                                            std::string_view datum) {
    if (!(bedrag < -DREMPEL)) return std::nullopt;
    auto dag = dagnummer(datum);
    if (!dag) return std::nullopt;
    const auto& in = *index.inhoud_;
    std::vector<std::pair<std::size_t, std::int64_t>> bereik;  // (candidate, days apart)
    for (std::size_t k : op_bedrag(in.op_centen, -bedrag, [&](std::size_t x) { return in.kandidaten[x].totaal; })) {
        if (!in.dagen[k]) continue;
        const std::int64_t afstand = std::abs(*in.dagen[k] - *dag);
        if (afstand <= BEREIK_DAGEN) bereik.emplace_back(k, afstand);
    }
    if (!iban.empty()) {
        std::optional<std::pair<std::size_t, std::int64_t>> beste;
        for (const auto& b : bereik)
            if (in.kandidaten[b.first].iban == iban && (!beste || b.second < beste->second)) beste = b;
        if (beste) return Voorstel{beste->first, &REDEN_RELATIE_IBAN};
    }
    if (bereik.size() == 1) return Voorstel{bereik.front().first, &REDEN_ENIGE_UITGAVE};
    return std::nullopt;
}

Uitkomst<std::vector<FactuurKandidaat>> bank_factuurkandidaten(Db& db) {
    // Each invoice's own payments, instead of the view's grouping of every document of every
    // customer before the first row; the open amount as the view computes it, for the invoices
    // that may be open only.
    auto handles = mogelijk_open_facturen(db);
    if (!handles) return fout(bank_fout(handles.error()));
    auto s = db.prepare(
        "SELECT c.CardsHandle, CASE WHEN c.FullCardID = '' THEN CAST(c.CardID AS TEXT) ELSE c.FullCardID END, "
        "COALESCE(NULLIF(k.Bedrijfsnaam, ''), k.VolledigeNaam, ''), IFNULL(k.BankRekeningNr, ''), " +
        openstaand_sql("c") +
        " AS Openstaand, IFNULL(c.Valuta, '') FROM cards c LEFT JOIN klanten k ON k.KlantID = c.KlantID "
        "WHERE c.CardsHandle IN (SELECT j.value FROM json_each(?2) j) AND c.CardType = 0 AND Openstaand > ?1 "
        "AND NOT EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle) "
        "ORDER BY c.CardDatum DESC, c.CardsHandle DESC");
    if (!s) return fout(bank_fout(s.error()));
    s->binden(DREMPEL, *handles);
    std::vector<FactuurKandidaat> uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(bank_fout(r.error()));
        if (!*r) break;
        uit.push_back(FactuurKandidaat{s->geheel(0), s->tekst(1), s->tekst(2), iban_normaliseren(s->tekst_zicht(3)),
                                       s->getal(4), valuta_of_eur(s->tekst_zicht(5))});
    }
    return uit;
}

namespace {

Uitkomst<std::vector<UitgaveKandidaat>> uitgavekandidaten_lezen(Db& db, const std::string_view* venster) {
    auto s = db.prepare(std::string(
        "SELECT u.ID, u.Titel, COALESCE(NULLIF(k.Bedrijfsnaam, ''), k.VolledigeNaam, ''), IFNULL(k.BankRekeningNr, ''), "
        "u.Datum, IFNULL((SELECT round(SUM(r.TotaalInclBTW), 2) FROM uitgaveregels r INDEXED BY uitgaveregels_lijst "
        "WHERE r.UitgaveID = u.ID), 0), "
        "u.IsBetaald FROM uitgaven u LEFT JOIN klanten k ON k.KlantID = u.KlantID "
        "WHERE NOT EXISTS (SELECT 1 FROM banktransacties b WHERE b.UitgaveID = u.ID AND b.Status = 'verwerkt') ") +
        (venster ? "AND u.Datum BETWEEN date(?1, '-" + std::to_string(BEREIK_DAGEN) + " days') AND date(?2, '+" +
                       std::to_string(BEREIK_DAGEN) + " days') "
                 : std::string()) +
        "ORDER BY u.Datum DESC, u.ID DESC");
    if (!s) return fout(bank_fout(s.error()));
    if (venster) s->binden(venster[0], venster[1]);
    std::vector<UitgaveKandidaat> uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(bank_fout(r.error()));
        if (!*r) break;
        uit.push_back(UitgaveKandidaat{s->geheel(0), s->tekst(1), s->tekst(2), iban_normaliseren(s->tekst_zicht(3)),
                                       s->tekst(4), s->getal(5), s->geheel(6) != 0});
    }
    return uit;
}

}  // namespace

Uitkomst<std::vector<UitgaveKandidaat>> bank_uitgavekandidaten(Db& db) { return uitgavekandidaten_lezen(db, nullptr); }

Uitkomst<std::vector<UitgaveKandidaat>> bank_uitgavekandidaten(Db& db, std::string_view van, std::string_view tot) {
    const std::string_view venster[] = {van, tot};
    return uitgavekandidaten_lezen(db, venster);
}

std::string bank_status_label(std::string_view status, bool iban_genegeerd) {
    if (status == "genegeerd") return std::string(tekst(LABEL_GENEGEERD));
    if (status == "verwerkt") return std::string(tekst(LABEL_VERWERKT));
    return std::string(tekst(iban_genegeerd ? LABEL_IBAN_GENEGEERD : LABEL_TE_VERWERKEN));
}

namespace {

struct Ophaalstand {
    Json vanaf = Json::object();
    std::optional<std::string> laatste_ponto;  // over every account, the empty one included
};

// Per own account (the empty one included) its newest Ponto booking and its newest booking of
// any source. The accounts are walked one by one through the account index, each taking
// two look-ups, instead of a pass over every transaction; few accounts hold many bookings.
Uitkomst<Ophaalstand> ophaalstand_lezen(Db& db) {
    auto s = db.prepare(
        "WITH RECURSIVE r(k) AS (SELECT MIN(Rekening) FROM banktransacties UNION ALL SELECT (SELECT MIN(Rekening) "
        "FROM banktransacties WHERE Rekening > r.k) FROM r WHERE r.k IS NOT NULL) SELECT r.k, (SELECT MAX(Datum) FROM "
        "banktransacties WHERE Rekening = r.k AND Referentie LIKE 'PT-%'), (SELECT MAX(Datum) FROM banktransacties "
        "WHERE Rekening = r.k) FROM r WHERE r.k IS NOT NULL");
    if (!s) return fout(bank_fout(s.error()));
    Ophaalstand uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(bank_fout(r.error()));
        if (!*r) break;
        auto ponto = s->tekst_optie(1);
        if (ponto && (!uit.laatste_ponto || *uit.laatste_ponto < *ponto)) uit.laatste_ponto = *ponto;
        if (s->tekst_zicht(0).empty()) continue;
        std::optional<std::int64_t> dag;
        if (ponto && (dag = dagnummer(*ponto))) *dag -= 7;
        else if (auto laatst = s->tekst_optie(2)) dag = dagnummer(*laatst);
        if (!dag) continue;
        auto d = datum_van_dagen(*dag);
        uit.vanaf[s->tekst(0)] = fmt::format("{:04}-{:02}-{:02}", d.jaar, d.maand, d.dag);
    }
    return uit;
}

}  // namespace

Uitkomst<Json> ophalen_vanaf(Db& db) {
    auto stand = ophaalstand_lezen(db);
    if (!stand) return fout(stand.error());
    return std::move(stand->vanaf);
}

Json factuurkandidaat_naar_json(const FactuurKandidaat& k) {
    return Json{{"cardsHandle", k.cards_handle}, {"nummer", k.nummer}, {"klant", k.klant}, {"openstaand", k.openstaand}};
}

Json uitgavekandidaat_naar_json(const UitgaveKandidaat& k) {
    return Json{{"uitgaveId", k.uitgave_id}, {"titel", k.titel},   {"relatie", k.relatie},
                {"datum", k.datum},          {"totaal", k.totaal}, {"betaald", k.betaald}};
}

namespace {

// The list's row condition for the request's `filter`; it comes from this fixed choice only,
// nothing of the request enters the SQL.
const char* filtervoorwaarde(const Json& args) {
    std::string_view filter = "open";
    if (args.is_object())
        if (auto it = args.find("filter"); it != args.end() && it->is_string()) filter = it->get_ref<const std::string&>();
    if (filter == "alle") return "1";
    if (filter == "verwerkt") return "b.Status = 'verwerkt'";
    if (filter == "genegeerd") return "(b.Status = 'genegeerd' OR (b.Status = 'nieuw' AND g.Iban IS NOT NULL))";
    return "b.Status = 'nieuw' AND g.Iban IS NULL";
}

// The columns of the list query.
enum Kolom : int {
    ID, DATUM, BEDRAG, VALUTA, NAAM, IBAN, OMSCHRIJVING, STATUS, GENEGEERD, HANDLE, NUMMER, KLANT, BETALING, REKENING,
    UITGAVE_ID, UITGAVE
};

// A row's proposal: the chosen invoice or expense and the reason; nothing chosen when both
// are null.
struct Gekozen {
    const FactuurKandidaat* factuur = nullptr;
    const UitgaveKandidaat* uitgave = nullptr;
    const Drietal* reden = nullptr;
    bool volgt = false;  // a credit's proposal, left to the whole list
};

// The two candidate lists, each read when the first transaction that waits for a proposal of
// its side comes up: finding the open invoices sums the payments of every invoice, which a
// list without new incoming transactions has no need of.
class Kandidaten {
public:
    Kandidaten(Db& db, const char* voorwaarde) : db_(db), voorwaarde_(voorwaarde) {}
    // Only debits dated from `van` to `tot` ask (none when `van` is empty), and credits are
    // left for the whole list: the open invoices are found by walking every invoice.
    Kandidaten(Db& db, std::string van, std::string tot)
        : db_(db), voorwaarde_(nullptr), bereik_{{std::move(van), std::move(tot)}} {}

    Uitkomst<Gekozen> voor(const Stmt& s, double bedrag) {
        Gekozen g;
        if (bedrag > 0 && bereik_) {
            g.volgt = bedrag > DREMPEL;
        } else if (bedrag > 0) {
            if (!facturen_) {
                auto k = bank_factuurkandidaten(db_);
                if (!k) return fout(k.error());
                facturen_ = std::move(*k);
                factuurindex_.emplace(*facturen_);
            }
            if (auto v = bank_voorstel_reden_factuur(*factuurindex_, bedrag, valuta_of_eur(s.tekst_zicht(VALUTA)),
                                                     s.tekst_zicht(IBAN), s.tekst_zicht(OMSCHRIJVING)))
                g = {&(*facturen_)[v->kandidaat], nullptr, v->reden};
        } else {
            if (!uitgaven_) {
                auto k = uitgaven_in_bereik();
                if (!k) return fout(k.error());
                uitgaven_ = std::move(*k);
                uitgaveindex_.emplace(*uitgaven_);
            }
            if (auto v = bank_voorstel_reden(*uitgaveindex_, bedrag, s.tekst_zicht(IBAN), s.tekst_zicht(DATUM)))
                g = {nullptr, &(*uitgaven_)[v->kandidaat], v->reden};
        }
        return g;
    }

private:
    // Only an expense dated within reach of a listed debit that waits for a proposal can ever
    // be proposed: the others are left unread (a list of a few months among years of expenses).
    Uitkomst<std::vector<UitgaveKandidaat>> uitgaven_in_bereik() {
        if (bereik_) {
            if (bereik_->first.empty()) return std::vector<UitgaveKandidaat>{};
            return bank_uitgavekandidaten(db_, bereik_->first, bereik_->second);
        }
        auto s = db_.prepare(std::string(
            "SELECT MIN(d), MAX(d) FROM (SELECT b.Datum d, b.Status s, g.Iban gi, b.Bedrag a FROM banktransacties b "
            "LEFT JOIN bankibannegeren g INDEXED BY sqlite_autoindex_bankibannegeren_1 ON g.Iban = b.Iban AND "
            "b.Iban <> '' WHERE ") + voorwaarde_ +
            " ORDER BY b.Datum DESC, b.ID DESC LIMIT 5000) WHERE s = 'nieuw' AND gi IS NULL AND a < 0");
        if (!s) return fout(bank_fout(s.error()));
        auto r = s->stap();
        if (!r) return fout(bank_fout(r.error()));
        if (!*r || s->is_null(0) || s->is_null(1)) return std::vector<UitgaveKandidaat>{};
        return bank_uitgavekandidaten(db_, s->tekst(0), s->tekst(1));
    }

    Db& db_;
    const char* voorwaarde_;
    std::optional<std::pair<std::string, std::string>> bereik_;
    std::optional<std::vector<FactuurKandidaat>> facturen_;
    std::optional<FactuurIndex> factuurindex_;
    std::optional<std::vector<UitgaveKandidaat>> uitgaven_;
    std::optional<UitgaveIndex> uitgaveindex_;
};

// Every row of the list under `voorwaarde`, newest first, at most 5000, handed to
// `rij(stmt, bedrag, status, iban_genegeerd, gekozen)`; only a new transaction whose IBAN is
// not ignored gets a proposal.
constexpr const char* LIJST_KOLOMMEN =
    "SELECT b.ID, b.Datum, b.Bedrag, b.Valuta, b.Naam, b.Iban, b.Omschrijving, b.Status, g.Iban IS NOT NULL, "
    "b.CardsHandle, CASE WHEN c.FullCardID = '' THEN CAST(c.CardID AS TEXT) ELSE c.FullCardID END, "
    "COALESCE(NULLIF(k.Bedrijfsnaam, ''), k.VolledigeNaam, ''), b.BetalingID, b.Rekening, b.UitgaveID, u.Titel "
    "FROM banktransacties b LEFT JOIN bankibannegeren g INDEXED BY sqlite_autoindex_bankibannegeren_1 ON g.Iban = "
    "b.Iban AND b.Iban <> '' "
    "LEFT JOIN cards c ON c.CardsHandle = b.CardsHandle LEFT JOIN klanten k ON k.KlantID = c.KlantID "
    "LEFT JOIN uitgaven u ON u.ID = b.UitgaveID WHERE ";

// The rows of statement `s` handed to `rij` as transacties_lezen does, their proposals chosen
// from `kandidaten`.
template <class F>
Uitkomst<void> rijen_lezen(Stmt& s, Kandidaten& kandidaten, F&& rij) {
    for (;;) {
        auto r = s.stap();
        if (!r) return fout(bank_fout(r.error()));
        if (!*r) break;
        const double bedrag = s.getal(BEDRAG);
        const std::string_view status = s.tekst_zicht(STATUS);
        const bool genegeerd = s.geheel(GENEGEERD) != 0;
        Gekozen gekozen;
        if (status == "nieuw" && !genegeerd) {
            auto g = kandidaten.voor(s, bedrag);
            if (!g) return fout(g.error());
            gekozen = *g;
        }
        rij(s, bedrag, status, genegeerd, gekozen);
    }
    return gelukt();
}

template <class F>
Uitkomst<void> transacties_lezen(Db& db, const char* voorwaarde, F&& rij) {
    auto s = db.prepare(std::string(LIJST_KOLOMMEN) + voorwaarde + " ORDER BY b.Datum DESC, b.ID DESC LIMIT 5000");
    if (!s) return fout(bank_fout(s.error()));
    Kandidaten kandidaten(db, voorwaarde);
    return rijen_lezen(*s, kandidaten, std::forward<F>(rij));
}

// The transactions still to process over the whole table, without the list's limit.
Uitkomst<std::int64_t> te_verwerken_tellen(Db& db) {
    auto t = db.prepare(
        "SELECT COUNT(*) FROM banktransacties b LEFT JOIN bankibannegeren g INDEXED BY "
        "sqlite_autoindex_bankibannegeren_1 ON g.Iban = b.Iban AND b.Iban <> '' "
        "WHERE b.Status = 'nieuw' AND g.Iban IS NULL");
    if (!t) return fout(bank_fout(t.error()));
    auto r = t->stap();
    if (!r) return fout(bank_fout(r.error()));
    return *r ? t->geheel(0) : 0;
}

// One row record, its keys in the order the library writes an object's keys.
void rij_schrijven(JsonSchrijver& w, const Stmt& s, double bedrag, std::string_view status, bool genegeerd,
                   const Gekozen& g) {
    auto geheel_of_null = [&](const char* sleutel, int c) {
        w.ruw(sleutel);
        if (s.is_null(c)) w.ruw("null");
        else w.geheel(s.geheel(c));
    };
    auto tekstveld = [&](const char* sleutel, int c) {
        w.ruw(sleutel);
        w.tekst(s.tekst_zicht(c));
    };
    auto tekst_of_null = [&](const char* sleutel, int c) {
        w.ruw(sleutel);
        if (s.is_null(c)) w.ruw("null");
        else w.tekst(s.tekst_zicht(c));
    };
    w.ruw("{\"bedrag\":");
    w.getal(bedrag);
    geheel_of_null(",\"betalingId\":", BETALING);
    geheel_of_null(",\"cardsHandle\":", HANDLE);
    tekstveld(",\"datum\":", DATUM);
    tekstveld(",\"iban\":", IBAN);
    w.ruw(genegeerd ? ",\"ibanGenegeerd\":true,\"id\":" : ",\"ibanGenegeerd\":false,\"id\":");
    w.geheel(s.geheel(ID));
    tekstveld(",\"klant\":", KLANT);
    tekstveld(",\"naam\":", NAAM);
    tekst_of_null(",\"nummer\":", NUMMER);
    tekstveld(",\"omschrijving\":", OMSCHRIJVING);
    tekstveld(",\"rekening\":", REKENING);
    w.ruw(",\"status\":");
    w.tekst(status);
    w.ruw(",\"statusTekst\":");
    w.tekst(bank_status_label(status, genegeerd));
    tekst_of_null(",\"uitgave\":", UITGAVE);
    geheel_of_null(",\"uitgaveId\":", UITGAVE_ID);
    tekstveld(",\"valuta\":", VALUTA);
    w.ruw(",\"voorstel\":");
    if (const FactuurKandidaat* f = g.factuur) {
        w.ruw("{\"cardsHandle\":");
        w.geheel(f->cards_handle);
        w.ruw(",\"klant\":");
        w.tekst(f->klant);
        w.ruw(",\"nummer\":");
        w.tekst(f->nummer);
        w.ruw(",\"openstaand\":");
        w.getal(f->openstaand);
        w.ruw(",\"reden\":");
        w.tekst(tekst(*g.reden));
        w.ruw('}');
    } else if (const UitgaveKandidaat* u = g.uitgave) {
        w.ruw("{\"reden\":");
        w.tekst(tekst(*g.reden));
        w.ruw(",\"relatie\":");
        w.tekst(u->relatie);
        w.ruw(",\"titel\":");
        w.tekst(u->titel);
        w.ruw(",\"totaal\":");
        w.getal(u->totaal);
        w.ruw(",\"uitgaveId\":");
        w.geheel(u->uitgave_id);
        w.ruw('}');
    } else {
        w.ruw("null");
    }
    if (g.volgt) w.ruw(",\"voorstelVolgt\":true");
    w.ruw('}');
}

// Writes each row handed to it as the next element of the list of rows.
struct Rijschrijver {
    JsonSchrijver& w;
    bool eerst = true;
    void operator()(const Stmt& s, double bedrag, std::string_view status, bool genegeerd, const Gekozen& g) {
        if (!eerst) w.ruw(',');
        eerst = false;
        rij_schrijven(w, s, bedrag, status, genegeerd, g);
    }
};

// "laatsteDatum" and "ophalenVanaf" with their values.
void stand_schrijven(JsonSchrijver& w, const Ophaalstand& stand) {
    w.ruw("\"laatsteDatum\":");
    if (stand.laatste_ponto) w.tekst(*stand.laatste_ponto);
    else w.ruw("null");
    w.ruw(",\"ophalenVanaf\":");
    w.ruw(json_schrijven(stand.vanaf));
}

// The page's filter buttons, each as it picks rows of the list (status, IBAN ignored).
struct Paginafilter {
    const char* sleutel;
    bool (*past)(std::string_view status, bool genegeerd);
};
constexpr Paginafilter PAGINAFILTERS[] = {
    {"alle", [](std::string_view, bool) { return true; }},
    {"genegeerd", [](std::string_view s, bool g) { return s == "genegeerd" || (s == "nieuw" && g); }},
    {"open", [](std::string_view s, bool g) { return s == "nieuw" && !g; }},
    {"verwerkt", [](std::string_view s, bool) { return s == "verwerkt"; }},
};

}  // namespace

Uitkomst<Json> banktransacties_lijst(Db& db, const Json& args) {
    const char* voorwaarde = filtervoorwaarde(args);
    auto te_verwerken = te_verwerken_tellen(db);
    if (!te_verwerken) return fout(te_verwerken.error());
    // The newest Ponto date of the whole table is the newest of every account's.
    auto stand = ophaalstand_lezen(db);
    if (!stand) return fout(stand.error());

    // Thousands of rows: written straight into the answer's text, its keys in the library's
    // order (laatsteDatum, ophalenVanaf, rijen, teVerwerken).
    JsonSchrijver w(std::size_t{5000} * 512);
    w.ruw('{');
    stand_schrijven(w, *stand);
    w.ruw(",\"rijen\":[");
    auto r = transacties_lezen(db, voorwaarde, Rijschrijver{w});
    if (!r) return fout(r.error());
    w.ruw("],\"teVerwerken\":");
    w.geheel(*te_verwerken);
    w.ruw('}');
    return w.klaar();
}

Uitkomst<Json> bank_eerste(Db& db, std::int64_t eerste, const Json& args) {
    const char* voorwaarde = filtervoorwaarde(args);
    std::string_view toon = "alle";
    if (args.is_object())
        if (auto it = args.find("toon"); it != args.end() && it->is_string()) toon = it->get_ref<const std::string&>();
    const Paginafilter* gekozen = &PAGINAFILTERS[0];
    for (const auto& f : PAGINAFILTERS)
        if (toon == f.sleutel) gekozen = &f;

    // The list's rows as few columns, in its order: what each button counts, the amounts
    // summed in that order from 0 as the page sums its rows (so the same double comes out), and
    // the first screenful's record numbers.
    auto v = db.prepare(std::string(
        "SELECT b.ID, b.Datum, b.Bedrag, b.Status, g.Iban IS NOT NULL FROM banktransacties b LEFT JOIN bankibannegeren g "
        "INDEXED BY sqlite_autoindex_bankibannegeren_1 ON g.Iban = b.Iban AND b.Iban <> '' WHERE ") +
        voorwaarde + " ORDER BY b.Datum DESC, b.ID DESC LIMIT 5000");
    if (!v) return fout(bank_fout(v.error()));
    constexpr std::size_t N = std::size(PAGINAFILTERS);
    std::int64_t aantallen[N] = {};
    double som = 0;
    std::vector<std::int64_t> ids;
    std::string van, tot;  // the dates of the first screenful's debits that wait for a proposal
    for (;;) {
        auto r = v->stap();
        if (!r) return fout(bank_fout(r.error()));
        if (!*r) break;
        const std::string_view status = v->tekst_zicht(3);
        const bool genegeerd = v->geheel(4) != 0;
        for (std::size_t f = 0; f < N; ++f) aantallen[f] += PAGINAFILTERS[f].past(status, genegeerd);
        if (!gekozen->past(status, genegeerd)) continue;
        const double bedrag = v->getal(2);
        som += bedrag;
        if (static_cast<std::int64_t>(ids.size()) >= eerste) continue;
        ids.push_back(v->geheel(0));
        if (status == "nieuw" && !genegeerd && !(bedrag > 0)) {
            const std::string_view d = v->tekst_zicht(1);
            if (van.empty() || d < van) van = d;
            if (tot.empty() || tot < d) tot = d;
        }
    }

    // Not the count of everything to process: over a whole table of years it takes longer than
    // the rest of the screenful, and the tab does not show it.
    auto stand = ophaalstand_lezen(db);
    if (!stand) return fout(stand.error());

    // Keys in the library's order: aantal, aantallen, laatsteDatum, ophalenVanaf, rijen, sommen.
    JsonSchrijver w(ids.size() * 512 + 1024);
    w.ruw("{\"aantal\":");
    w.geheel(aantallen[gekozen - PAGINAFILTERS]);
    w.ruw(",\"aantallen\":{");
    for (std::size_t f = 0; f < N; ++f) {
        if (f) w.ruw(',');
        w.tekst(PAGINAFILTERS[f].sleutel);
        w.ruw(':');
        w.geheel(aantallen[f]);
    }
    w.ruw("},");
    stand_schrijven(w, *stand);
    w.ruw(",\"rijen\":[");
    if (!ids.empty()) {
        auto s = db.prepare(std::string(LIJST_KOLOMMEN) +
                            "b.ID IN (SELECT j.value FROM json_each(?1) j) ORDER BY b.Datum DESC, b.ID DESC");
        if (!s) return fout(bank_fout(s.error()));
        s->binden(handles_json(ids));
        Kandidaten kandidaten(db, van, tot);
        auto r = rijen_lezen(*s, kandidaten, Rijschrijver{w});
        if (!r) return fout(r.error());
    }
    w.ruw("],\"sommen\":{\"bedrag\":");
    w.getal(som);
    w.ruw("}}");
    return w.klaar();
}

Uitkomst<Json> bank_overzicht(Db& db) {
    std::int64_t totaal = 0;
    {
        auto s = db.prepare("SELECT COUNT(*) FROM banktransacties");
        if (!s) return fout(bank_fout(s.error()));
        auto r = s->stap();
        if (!r) return fout(bank_fout(r.error()));
        totaal = *r ? s->geheel(0) : 0;
    }
    if (totaal == 0) return Json{{"totaal", 0}, {"teVerwerken", 0}};
    auto te_verwerken = te_verwerken_tellen(db);
    if (!te_verwerken) return fout(te_verwerken.error());
    // The open list's rows, as the list shows them.
    std::int64_t voorstellen = 0, bij = 0, af = 0;
    double bij_som = 0, af_som = 0;
    std::optional<std::string> oudste;
    auto r = transacties_lezen(db, filtervoorwaarde(Json{{"filter", "open"}}),
                               [&](const Stmt& s, double v, std::string_view, bool, const Gekozen& g) {
                                   if (g.factuur || g.uitgave) ++voorstellen;
                                   if (v > 0) ++bij, bij_som += v;
                                   if (v < 0) ++af, af_som += v;
                                   const std::string_view d = s.tekst_zicht(DATUM);
                                   if (!oudste || d < *oudste) oudste = std::string(d);
                               });
    if (!r) return fout(r.error());
    return Json{{"totaal", totaal},
                {"teVerwerken", *te_verwerken},
                {"voorstellen", voorstellen},
                {"bij", bij},
                {"bijBedrag", decimaal_afronden(bij_som, 2)},
                {"af", af},
                {"afBedrag", decimaal_afronden(af_som, 2)},
                {"oudste", oudste ? Json(std::move(*oudste)) : Json()}};
}

}  // namespace vz
