/*
 * Makes new documents out of existing ones and changes the status of quotes and order
 * confirmations. factuur_uit_offerte and document_kopie follow the same path: read the source,
 * refuse what is not allowed, create a document with nieuw_document, fill its head and lines,
 * register it with onaf_document_registreren and commit. The answer is the Json of the new
 * document, with the source's number and the result of copying the lines added. offerte_status
 * opens no transaction itself and leaves the change to status_wijzigen.
 */
#include "verkoop/offertes.h"

#include <algorithm>

#include <fmt/format.h>

#include "kern/taal.h"
#include "verkoop/documentopslag.h"
#include "verkoop/factuur_nieuw.h"
#include "verkoop/mindering.h"

namespace vz {

namespace {

// The texts stand in the order Dutch, English, German; `weigering` turns the chosen one into an
// error message.
constexpr Drietal SOORT_FOUT{"Alleen een factuur of orderbevestiging kan hier.",
                             "Only an invoice or order confirmation is possible here.",
                             "Hier ist nur eine Rechnung oder Auftragsbestätigung möglich."};
constexpr Drietal BRON_WEG{"Deze offerte of orderbevestiging bestaat niet (meer).",
                           "This quote or order confirmation no longer exists.",
                           "Dieses Angebot oder diese Auftragsbestätigung gibt es nicht (mehr)."};
constexpr Drietal ALLEEN_OFFERTE_NAAR_ORDER{"Alleen een offerte kan naar een orderbevestiging.",
                                            "Only a quote can become an order confirmation.",
                                            "Nur ein Angebot kann eine Auftragsbestätigung werden."};
constexpr Drietal ALLEEN_NAAR_FACTUUR{"Alleen een offerte of orderbevestiging kan naar een factuur.",
                                      "Only a quote or order confirmation can become an invoice.",
                                      "Nur ein Angebot oder eine Auftragsbestätigung kann eine Rechnung werden."};

constexpr Drietal FACTUUR_WEG{"Deze factuur bestaat niet (meer).", "This invoice no longer exists.",
                              "Diese Rechnung gibt es nicht (mehr)."};
constexpr Drietal OFFERTE_WEG{"Deze offerte bestaat niet (meer).", "This quote no longer exists.",
                              "Dieses Angebot gibt es nicht (mehr)."};
constexpr Drietal FACTUUR_SOORT{"Alleen een factuur kan hier gekopieerd worden.", "Only an invoice can be copied here.",
                                "Hier kann nur eine Rechnung kopiert werden."};
constexpr Drietal OFFERTE_SOORT{"Alleen een offerte of orderbevestiging kan hier gekopieerd worden.",
                                "Only a quote or order confirmation can be copied here.",
                                "Hier kann nur ein Angebot oder eine Auftragsbestätigung kopiert werden."};
constexpr Drietal FACTUUR_ONAF{"Deze factuur is nog niet opgeslagen.", "This invoice has not been saved yet.",
                               "Diese Rechnung wurde noch nicht gespeichert."};
constexpr Drietal OFFERTE_ONAF{"Deze offerte is nog niet opgeslagen.", "This quote has not been saved yet.",
                               "Dieses Angebot ist noch nicht gespeichert."};
constexpr Drietal INGEPLAND{"Een ingeplande factuur kan niet gekopieerd worden.", "A scheduled invoice cannot be copied.",
                            "Eine geplante Rechnung kann nicht kopiert werden."};
constexpr Drietal CREDIT{"Een creditfactuur kan niet gekopieerd worden. Nog een creditfactuur maken? Kies dan de factuur "
                         "en Crediteren.",
                         "A credit note cannot be copied. Another credit note? Select the invoice and choose Credit.",
                         "Eine Gutschrift kann nicht kopiert werden. Noch eine Gutschrift? Wählen Sie die Rechnung und "
                         "Gutschreiben."};

constexpr Drietal STATUS_OFFERTE{"Deze status kan niet bij een offerte.", "This status is not possible for a quote.",
                                 "Dieser Status ist bei einem Angebot nicht möglich."};
constexpr Drietal STATUS_ORDER{"Deze status kan niet bij een orderbevestiging.",
                               "This status is not possible for an order confirmation.",
                               "Dieser Status ist bei einer Auftragsbestätigung nicht möglich."};
constexpr Drietal GEEN_OFFERTE{"Dit is geen offerte of orderbevestiging.", "This is not a quote or order confirmation.",
                               "Dies ist kein Angebot und keine Auftragsbestätigung."};
constexpr Drietal ORDER_ONAF{"Deze orderbevestiging is nog niet opgeslagen.",
                             "This order confirmation has not been saved yet.",
                             "Diese Auftragsbestätigung ist noch nicht gespeichert."};

std::string weigering(const Drietal& d) { return std::string(tekst(d)); }

}  // namespace

Uitkomst<Json> factuur_uit_offerte(Db& db, std::int64_t bron, std::int64_t soort, std::optional<std::int64_t> bedrijf,
                                   std::string_view door, std::string_view sessie) {
    // Checked before the transaction opens, and the cast to unsigned further down relies on it:
    // only 0 and 4 get through.
    if (soort != 0 && soort != 4) return fout(weigering(SOORT_FOUT));
    // One transaction spans reading the source and the writes that follow, so a document without
    // its lines or its registration is never committed.
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    std::int64_t kind = 0, klant = 0, korting_type = 0;
    std::optional<std::int64_t> bron_bedrijf;
    std::string kenmerk, intro, afsluit, nummer;
    double korting = 0;
    {
        // An empty FullCardID falls back on CardID as text, so a source with CardID 12 and no
        // shown number is reported as 12. This number goes into the answer, not into the head of
        // the new document.
        auto s = db.prepare(
            "SELECT CardType, KlantID, CompanyID, KenmerkOpdrachtgever, KortingOpTotaalBedrag, "
            "KortingOpTotaalBedragType, IntroTekst, AfsluitTekst, CASE WHEN FullCardID = '' THEN CAST(CardID AS TEXT) "
            "ELSE FullCardID END FROM cards WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, bron);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(weigering(BRON_WEG));
        kind = s->geheel(0);
        klant = s->geheel(1);
        bron_bedrijf = s->geheel_optie(2);
        kenmerk = s->tekst(3);
        korting = s->getal(4);
        korting_type = s->geheel(5);
        intro = s->tekst(6);
        afsluit = s->tekst(7);
        nummer = s->tekst(8);
    }
    // A quote (1) can go to both targets, an order confirmation (4) only to an invoice: 4 to 4 and
    // 0 to 0 are refused.
    if (soort == 4 && kind != 1) return fout(weigering(ALLEEN_OFFERTE_NAAR_ORDER));
    if (soort == 0 && kind != 1 && kind != 4) return fout(weigering(ALLEEN_NAAR_FACTUUR));
    // A company given by the caller wins; otherwise the source's company is passed on, which may
    // itself be absent.
    auto doc = nieuw_document(db, klant, static_cast<std::uint64_t>(soort), bedrijf ? bedrijf : bron_bedrijf, door);
    if (!doc) return fout(doc.error());
    const std::int64_t nieuw = (*doc)["cardsHandle"].get<std::int64_t>();
    if (auto r = offertekop_zetten(db, nieuw, bron, kenmerk, korting, korting_type, intro, afsluit); !r)
        return fout(r.error());
    // No filter is given here, unlike in document_kopie, which leaves deduction lines out.
    auto regels = cardlines_kopieren(db, bron, nieuw);
    if (!regels) return fout(regels.error());
    // The source is named in the registration here, whereas document_kopie registers its copy
    // without one.
    if (auto r = onaf_document_registreren(db, nieuw, sessie, bron); !r) return fout(r.error());
    // The answer is completed only after this succeeds, so a failed commit never hands out a
    // document that was not stored.
    if (auto r = t.commit(); !r) return fout(r.error());
    (*doc)["offerte"] = nummer;
    (*doc)["regels"] = *regels;
    return doc;
}

Uitkomst<Json> document_kopie(Db& db, std::int64_t bron, const std::vector<std::int64_t>& soorten,
                              std::optional<std::int64_t> klant, std::optional<std::int64_t> bedrijf,
                              std::string_view door, std::string_view sessie) {
    // Decided from what the caller allows, not from the source, because the text for a missing
    // document is needed when no kind could be read.
    const bool factuurteksten = std::find(soorten.begin(), soorten.end(), 0) != soorten.end();
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    std::int64_t kind = 0, status = 0, bron_klant = 0;
    std::optional<std::int64_t> bron_bedrijf;
    std::string nummer;
    bool onaf = false, credit = false;
    {
        // Besides the fields, the query answers two questions: whether the document is still in
        // `cardsindemaak`, and whether it is a credit note. The latter takes all four conditions
        // together, so a negative invoice without a link to an original is not refused as one.
        // IFNULL turns an unknown outcome, such as a missing status, into no.
        auto s = db.prepare(
            "SELECT CardType, IFNULL(CardStatus, 0), KlantID, CompanyID, CASE WHEN FullCardID = '' THEN CAST(CardID AS "
            "TEXT) ELSE FullCardID END, EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = cards.CardsHandle), "
            "IFNULL(CardType = 0 AND CardStatus = 4 AND CardsHandleToOrigineel IS NOT NULL AND TotaalBedragInclBTW < 0, "
            "0) FROM cards WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, bron);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(weigering(factuurteksten ? FACTUUR_WEG : OFFERTE_WEG));
        kind = s->geheel(0);
        status = s->geheel(1);
        bron_klant = s->geheel(2);
        bron_bedrijf = s->geheel_optie(3);
        nummer = s->tekst(4);
        onaf = s->geheel(5) != 0;
        credit = s->geheel(6) != 0;
    }
    // An invoice offered where only 1 and 4 are allowed stops here, with the text that fits the
    // allowed kinds.
    if (std::find(soorten.begin(), soorten.end(), kind) == soorten.end())
        return fout(weigering(factuurteksten ? FACTUUR_SOORT : OFFERTE_SOORT));
    if (onaf) return fout(weigering(kind == 0 ? FACTUUR_ONAF : OFFERTE_ONAF));
    // Status 5 is tested for kind 0 alone, so the same status on another kind does not stop the
    // copy.
    if (kind == 0 && status == 5) return fout(weigering(INGEPLAND));
    if (credit) return fout(weigering(CREDIT));
    const std::int64_t nieuwe_klant = klant.value_or(bron_klant);
    auto doc = nieuw_document(db, nieuwe_klant, static_cast<std::uint64_t>(kind), bedrijf ? bedrijf : bron_bedrijf, door);
    if (!doc) return fout(doc.error());
    const std::int64_t nieuw = (*doc)["cardsHandle"].get<std::int64_t>();
    // The last argument says whether the customer stayed the same: naming the source's own
    // customer in `klant` has the same effect as leaving it out.
    if (auto r = kop_kopieren(db, bron, nieuw, nieuwe_klant == bron_klant); !r) return fout(r.error());
    // Deduction lines take back what one particular invoice charged; copied along, they would
    // deduct that amount a second time.
    auto regels = cardlines_kopieren(db, bron, nieuw, Regelfilter::ZonderMindering);
    if (!regels) return fout(regels.error());
    if (auto r = onaf_document_registreren(db, nieuw, sessie, std::nullopt); !r) return fout(r.error());
    if (auto r = t.commit(); !r) return fout(r.error());
    (*doc)["kopieVan"] = nummer;
    (*doc)["regels"] = *regels;
    return doc;
}

Uitkomst<std::int64_t> offerte_status(Db& db, std::int64_t handle, std::int64_t status, std::string_view door) {
    std::int64_t kind = 0, klant = 0;
    bool onaf = false;
    {
        auto s = db.prepare(
            "SELECT c.CardType, c.KlantID, EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle) "
            "FROM cards c WHERE c.CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(weigering(OFFERTE_WEG));
        kind = s->geheel(0);
        klant = s->geheel(1);
        onaf = s->geheel(2) != 0;
    }
    auto mag = [status](std::initializer_list<std::int64_t> l) {
        return std::find(l.begin(), l.end(), status) != l.end();
    };
    // The sets overlap in 2 and 3 only: 6 and 7 belong to quotes, 0 and 16 to order confirmations,
    // so 6 on kind 4 is refused.
    if (kind == 1) {
        if (!mag({2, 3, 6, 7})) return fout(weigering(STATUS_OFFERTE));
    } else if (kind == 4) {
        if (!mag({0, 2, 3, 16})) return fout(weigering(STATUS_ORDER));
    } else {
        return fout(weigering(GEEN_OFFERTE));
    }
    // Comes after the status test, so an unfinished quote asked to take status 0 is told that the
    // status is not possible, not that it is unsaved.
    if (onaf) return fout(weigering(kind == 1 ? OFFERTE_ONAF : ORDER_ONAF));
    // Gets the kind found above, so it must stay behind the checks; the customer read along with
    // that kind is what the caller gets back.
    if (auto r = status_wijzigen(db, handle, kind, status, door); !r) return fout(r.error());
    return klant;
}

}  // namespace vz
