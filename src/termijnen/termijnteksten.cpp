/*
 * Composes the invoice texts for instalments and looks up which instalment an invoice belongs to.
 * The text builders do their work inside a met_taal callback, because the helpers they call take
 * the language from the thread. termijn_van_factuur does the reverse lookup through
 * FactuurCardsHandle, and termijn_documenttitel builds on it to pick a title, in whatever language
 * the thread has at that moment.
 */
#include "termijnen/termijnteksten.h"

namespace vz {

std::string termijn_omschrijving_in_taal(Taal taal, const TermijnRij& rij, bool facturen) {
    return met_taal(taal, [&] { return termijn_omschrijving(rij, facturen); });
}

std::string termijn_percentage_tekst(Taal taal, const TermijnRij& rij, std::optional<double> waarde,
                                     std::int64_t card_type, std::string_view nummer, std::string_view label) {
    return met_taal(taal, [&] {
        std::string t(label);
        // Rows of another kind get no bracketed part; a percentage row without a value reads "(0
        // %)". With 30 and label "Termijn 1" the Dutch result starts "Termijn 1 (30 %) van".
        if (rij.soort == "percentage") t += " (" + getal_tekst_kort(waarde.value_or(0)) + " %)";
        t += ' ';
        t += tekst({"van", "of", "von"});
        t += ' ';
        t += card_type == 4 ? tekst({"order", "order", "Auftrag"}) : tekst({"offerte", "quote", "Angebot"});
        t += ' ';
        t += nummer;
        return t;
    });
}

std::string termijn_in_mindering_tekst(Taal taal, const TermijnRij& rij, bool facturen, const TermijnFactuur& factuur) {
    return met_taal(taal, [&] {
        return tekst_format({"In mindering: {t}, factuur {f}", "Less: {t}, invoice {f}", "Abzüglich: {t}, Rechnung {f}"},
                            {{"t", termijn_omschrijving(rij, facturen)}, {"f", factuur.nummer}});
    });
}

std::string btw_tarief_tekst(Taal taal, const TermijnDeel& deel, std::string_view tekst) {
    return met_taal(taal, [&] { return std::string(tekst) + ", " + btw_tarief_stuk(deel.tarief); });
}

Uitkomst<std::optional<TermijnVanFactuur>> termijn_van_factuur(Db& db, std::int64_t factuur) {
    auto s = db.prepare("SELECT CardsHandle, TermijnID, Soort FROM termijnen WHERE FactuurCardsHandle = ?1");
    if (!s) return fout(s.error());
    s->bind(1, factuur);
    auto r = s->stap();
    if (!r) return fout(r.error());
    // No row is a success holding an empty optional, so callers must test the result and then its
    // content.
    if (!*r) return std::optional<TermijnVanFactuur>{};
    return std::optional<TermijnVanFactuur>{TermijnVanFactuur{s->geheel(0), s->geheel(1), s->tekst(2)}};
}

std::optional<std::string> termijn_documenttitel(Db& db, std::int64_t factuur) {
    auto t = termijn_van_factuur(db, factuur);
    // A failed lookup and an ordinary invoice end the same way here: no special title.
    if (!t || !*t) return std::nullopt;
    auto s = db.prepare("SELECT CardType FROM cards WHERE CardsHandle = ?1");
    if (!s) return std::nullopt;
    s->bind(1, (*t)->document);
    auto r = s->stap();
    if (!r || !*r || s->is_null(0)) return std::nullopt;
    // The CardType is that of the document holding the schedule, not of the invoice. With 4 and
    // kind "rest" the Dutch title is "Eindnota".
    const std::int64_t soort = s->geheel(0);
    // A payment schedule on an invoice makes no invoices of its own.
    if (soort != 1 && soort != 4) return std::nullopt;
    if ((*t)->soort == "rest") return std::string(tekst({"Eindnota", "Final invoice", "Schlussrechnung"}));
    return std::string(tekst({"Termijnfactuur", "Instalment invoice", "Abschlagsrechnung"}));
}

}  // namespace vz
