/*
 * Turns one instalment into a new invoice, with all reading and writing in one transaction. After
 * the check that it can be invoiced now, a new document is created, the source's header is copied
 * onto it and the lines are written. An ordinary instalment gets one line per VAT group; a rest
 * becomes the final invoice, which repeats the source's lines and deducts the other finally
 * invoiced instalments. The instalment row is then linked to the new invoice by a conditional
 * update, and the commit comes last, after every step that can fail.
 */
#include "termijnen/termijnfactuur.h"

#include <algorithm>
#include <array>

#include "kern/taal.h"
#include "termijnen/termijnbedragen.h"
#include "verkoop/mindering.h"
#include "termijnen/termijnteksten.h"
#include "verkoop/documentopslag.h"
#include "verkoop/factuur_nieuw.h"

namespace vz {

namespace {

// Only a row without invoice or with a credited one (status 4) is taken.
constexpr std::string_view CLAIM_SQL =
    "UPDATE termijnen SET FactuurCardsHandle = ?2, GewijzigdOp = datetime('now', 'localtime'), GewijzigdDoor = ?3 "
    "WHERE TermijnID = ?1 AND (FactuurCardsHandle IS NULL OR FactuurCardsHandle IN "
    "(SELECT CardsHandle FROM cards WHERE CardStatus = ?4))";

// Keeps the order of `namen`; names are compared exactly, including case.
std::vector<std::string> zonder(const std::vector<std::string>& namen, std::initializer_list<std::string_view> weg) {
    std::vector<std::string> uit;
    for (const auto& n : namen)
        if (std::find(weg.begin(), weg.end(), n) == weg.end()) uit.push_back(n);
    return uit;
}

// `sql` takes one parameter. No row and a NULL both give 0, so the caller cannot tell them from a
// stored 0.
Uitkomst<std::int64_t> een_geheel(Db& db, std::string_view sql, std::int64_t p) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->bind(1, p);
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r && !s->is_null(0) ? s->geheel(0) : 0;
}

Uitkomst<void> termijnregels_schrijven(Db& db, std::int64_t nieuw, const TermijnDocument& doc, const TermijnRij& rij,
                                       Taal taal, const std::string& label) {
    // The same split that gives an instalment its amounts, so the lines are worth what the
    // schedule shows. Each part becomes one line, numbered from 1.
    const auto delen = termijn_splitsen(doc.totalen.groepen, rij.soort, rij.waarde.value_or(0), rij.incl_btw,
                                        doc.regels_incl, doc.zonder_btw());
    const std::string t = termijn_percentage_tekst(taal, rij, rij.waarde, doc.card_type, doc.nummer, label);
    std::int64_t volgorde = 0;
    for (const TermijnDeel& d : delen) {
        auto soort = regelsoort_per_btwcode(db, doc.cards_handle, d.btw_code);
        if (!soort) return fout(soort.error());
        Termijnregel r;
        r.cards_handle = nieuw;
        r.sort_order = ++volgorde;
        r.btw_code = d.btw_code;
        r.pct = d.tarief;
        // With a single part the text stands as it is; with several, each line's text is made from
        // its own part, to tell the rates apart.
        r.omschrijving = delen.size() == 1 ? t : btw_tarief_tekst(taal, d, t);
        // The price is not rounded here: 100.00 incl. at 21% gives 82.6446..., while r.excl takes
        // the amount from the split. A rate of 0 divides by 1.
        r.prijs_excl = d.bedrag_incl ? d.bedrag / (1 + d.tarief / 100) : d.bedrag;
        r.excl = d.excl;
        r.incl = d.incl;
        r.dienst = soort->first;
        r.export_ = soort->second;
        if (auto w = termijnregel_invoegen(db, r); !w) return w;
    }
    return {};
}

Uitkomst<void> eindnota_schrijven(Db& db, std::int64_t nieuw, const TermijnDocument& doc,
                                  const std::vector<TermijnRij>& rijen, std::int64_t termijn_id, Taal taal) {
    if (auto r = eindnotakop_overnemen(db, nieuw, doc.cards_handle); !r) return r;
    // The lines repeat, but deduct nothing by themselves.
    if (auto r = cardlines_kopieren(db, doc.cards_handle, nieuw, Regelfilter::MinderingLeeg); !r) return fout(r.error());
    // Read after the lines are copied, so that the deductions are placed behind them.
    auto laatste = hoogste_regelvolgorde(db, nieuw);
    if (!laatste) return fout(laatste.error());
    for (const TermijnRij& r : rijen) {
        // Skips the rest itself and instalments without a final invoice. On lines totalling
        // 1210.00, final invoices of 363.00 and 242.00 are deducted and 605.00 remains.
        if (r.termijn_id == termijn_id || !r.definitief()) continue;
        const std::string t = termijn_in_mindering_tekst(taal, r, true, *r.factuur);
        // Returns the highest position used, which is the starting point for the next invoice's
        // deduction.
        auto m = mindering_regels_toevoegen(db, nieuw, *laatste, r.factuur->cards_handle, t, taal);
        if (!m) return fout(m.error());
        *laatste = *m;
    }
    return {};
}

}  // namespace

Uitkomst<std::int64_t> termijn_document(Db& db, std::int64_t termijn_id) {
    auto s = db.prepare("SELECT CardsHandle FROM termijnen WHERE TermijnID = ?1");
    if (!s) return fout(s.error());
    s->bind(1, termijn_id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r)
        return fout(std::string(tekst({"Deze termijn bestaat niet (meer).", "This instalment no longer exists.",
                                       "Diese Rate gibt es nicht (mehr)."})));
    return s->geheel(0);
}

// Gives 0 for a document without lines.
Uitkomst<std::int64_t> hoogste_regelvolgorde(Db& db, std::int64_t handle) {
    return een_geheel(db, "SELECT IFNULL(MAX(SortOrder), 0) FROM cardlines WHERE CardsHandle = ?1", handle);
}

std::vector<std::string> kolommen_zonder_cardshandle(const std::vector<std::string>& namen) {
    return zonder(namen, {"CardsHandle"});
}

Uitkomst<Json> termijn_factureren(Db& db, std::int64_t termijn_id, std::optional<std::int64_t> bedrijf,
                                  std::string_view door, std::string_view sessie) {
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    auto bron = termijn_document(db, termijn_id);
    if (!bron) return fout(bron.error());
    auto doc = termijn_document_lezen(db, *bron);
    if (!doc) return fout(doc.error());
    auto rijen = termijnrijen_lezen(db, *bron);
    if (!rijen) return fout(rijen.error());
    const auto bedragen = termijnbedragen_berekenen(*doc, *rijen);

    // The position matters as well as the row: termijn_factureerbaar finds the row and its amount
    // by index.
    const auto it = std::find_if(rijen->begin(), rijen->end(),
                                 [&](const TermijnRij& r) { return r.termijn_id == termijn_id; });
    if (it == rijen->end()) return fout(std::string("termijn"));
    const TermijnRij& rij = *it;
    if (auto nee = termijn_factureerbaar(doc->card_type, doc->in_de_maak, *rijen, bedragen,
                                         static_cast<std::size_t>(it - rijen->begin())))
        return fout(*nee);

    // Texts on the invoice follow the document's language, whereas the error messages here use the
    // thread's.
    const Taal taal = taal_van_document(doc->taal);
    auto nieuw_json = nieuw_document(db, doc->klant_id, 0, bedrijf ? bedrijf : doc->company_id, door);
    if (!nieuw_json) return fout(nieuw_json.error());
    const auto& h = (*nieuw_json)["cardsHandle"];
    const std::int64_t nieuw = h.is_number_integer() ? h.get<std::int64_t>() : -1;

    if (auto r = termijnkop_overnemen(db, nieuw, *bron); !r) return fout(r.error());
    // The texts of the copied language; without them the invoice keeps nieuw_document's.
    (void)standaardteksten_zetten(db, nieuw);

    const std::string label = termijn_omschrijving_in_taal(taal, rij, true);
    const bool eindnota = rij.soort == "rest";
    auto regels = eindnota ? eindnota_schrijven(db, nieuw, *doc, *rijen, termijn_id, taal)
                           : termijnregels_schrijven(db, nieuw, *doc, rij, taal, label);
    if (!regels) return fout(regels.error());

    if (auto r = db.uitvoeren(CLAIM_SQL, termijn_id, nieuw, door, 4); !r) return fout(r.error());
    // No changed row means that the instalment already has an invoice that is not credited. The
    // count belongs to the last statement, so it must be read before another one runs.
    if (db.wijzigingen() == 0)
        return fout(std::string(tekst({"Deze termijn is intussen al gefactureerd.",
                                       "This instalment has already been invoiced in the meantime.",
                                       "Diese Rate wurde inzwischen bereits abgerechnet."})));
    // Done before the commit, so the registration and the invoice become permanent together.
    if (auto r = onaf_document_registreren(db, nieuw, sessie, *bron); !r) return fout(r.error());
    if (auto r = t.commit(); !r) return fout(r.error());

    // `h` refers into nieuw_json and may not be used after this move; the handle was copied to
    // `nieuw` earlier.
    Json antwoord = std::move(*nieuw_json);
    antwoord["bron"] = doc->nummer;
    antwoord["termijn"] = label;
    antwoord["eindnota"] = eindnota;
    return antwoord;
}

}  // namespace vz
