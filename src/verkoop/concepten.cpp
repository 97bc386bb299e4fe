/*
 * Copies, converts, deletes and sums up drafts, which are `cards` rows with CardType 3. The three
 * changes each open a transaction, let concept_controleren refuse a missing, wrong or unsaved
 * document, and commit last. Copying and converting follow one path: nieuw_document makes the row,
 * the draft's header is laid over it, cardlines_kopieren brings the lines, and the result is
 * registered as in creation for the session. Only a conversion registers the draft as its source,
 * and concept_verwijderen looks for that registration before it deletes.
 */
#include "verkoop/concepten.h"

#include "kern/taal.h"
#include "verkoop/documentopslag.h"
#include "verkoop/factuur_nieuw.h"
#include "verkoop/offertes.h"

namespace vz {

namespace {

constexpr Drietal CONCEPT_WEG{"Dit concept bestaat niet (meer).", "This draft no longer exists.",
                              "Diesen Entwurf gibt es nicht (mehr)."};
constexpr Drietal GEEN_CONCEPT{"Dit is geen concept.", "This is not a draft.", "Dies ist kein Entwurf."};
constexpr Drietal NIET_OPGESLAGEN{"Dit concept is nog niet opgeslagen.", "This draft has not been saved yet.",
                                  "Dieser Entwurf ist noch nicht gespeichert."};
constexpr Drietal NAAR_FOUT{"Een concept kan alleen naar een factuur, offerte of orderbevestiging.",
                            "A draft can only become an invoice, quote or order confirmation.",
                            "Ein Entwurf kann nur zu einer Rechnung, einem Angebot oder einer Auftragsbestätigung werden."};
constexpr Drietal IN_GEBRUIK{"Uit dit concept wordt nu een document gemaakt. Sla dat eerst op of annuleer het.",
                             "A document is being created from this draft. Save or cancel it first.",
                             "Aus diesem Entwurf wird gerade ein Dokument erstellt. Speichern oder verwerfen Sie es zuerst."};
constexpr Drietal KON_NIET_WEG{"Concept {n} kon niet weg.", "Draft {n} could not be deleted.",
                               "Entwurf {n} konnte nicht gelöscht werden."};

std::string weigering(const Drietal& d) { return std::string(tekst(d)); }

}  // namespace

// Reads everything in one row, including whether the handle still stands in `cardsindemaak`. The
// kind is tested before the unsaved state, so an invoice in creation is refused as "not a draft"
// rather than "not saved yet".
Uitkomst<ConceptGegevens> concept_controleren(Db& db, std::int64_t handle) {
    auto s = db.prepare(
        "SELECT CardType, KlantID, CompanyID, CASE WHEN FullCardID = '' THEN CAST(CardID AS TEXT) ELSE FullCardID END, "
        "EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = cards.CardsHandle) FROM cards WHERE CardsHandle = ?1");
    if (!s) return fout(s.error());
    s->bind(1, handle);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return fout(weigering(CONCEPT_WEG));
    ConceptGegevens c{s->geheel(0), s->geheel(1), s->geheel_optie(2), s->tekst(3), s->geheel(4) != 0};
    if (c.soort != 3) return fout(weigering(GEEN_CONCEPT));
    if (c.onaf) return fout(weigering(NIET_OPGESLAGEN));
    return c;
}

Uitkomst<Json> concept_kopie(Db& db, std::int64_t ontwerp, std::optional<std::int64_t> klant,
                             std::optional<std::int64_t> bedrijf, std::string_view door, std::string_view sessie) {
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    auto c = concept_controleren(db, ontwerp);
    if (!c) return fout(c.error());
    // Without a given customer the copy stays with the draft's own. Naming that same customer
    // explicitly has the same effect, because kop_kopieren is steered by comparing the two ids,
    // not by whether one was given.
    const std::int64_t nieuwe_klant = klant.value_or(c->klant);
    // A company given by the caller goes before the draft's; when neither is set, the value passed
    // on stays empty.
    auto doc = nieuw_document(db, nieuwe_klant, 3, bedrijf ? bedrijf : c->bedrijf, door);
    if (!doc) return fout(doc.error());
    const std::int64_t nieuw = (*doc)["cardsHandle"].get<std::int64_t>();
    if (auto r = kop_kopieren(db, ontwerp, nieuw, nieuwe_klant == c->klant); !r) return fout(r.error());
    auto regels = cardlines_kopieren(db, ontwerp, nieuw);
    if (!regels) return fout(regels.error());
    // No source is registered for a copy, so the draft it came from is not held back from deletion
    // by it.
    if (auto r = onaf_document_registreren(db, nieuw, sessie, std::nullopt); !r) return fout(r.error());
    if (auto r = t.commit(); !r) return fout(r.error());
    (*doc)["kopieVan"] = c->nummer;
    (*doc)["regels"] = *regels;
    return doc;
}

Uitkomst<Json> concept_omzetten(Db& db, std::int64_t ontwerp, std::int64_t naar, std::optional<std::int64_t> bedrijf,
                                std::string_view door, std::string_view sessie) {
    // Refused before a transaction is opened. 3 is refused too, as a draft is copied with
    // concept_kopie instead. Passing this test also means `naar` is not negative when it is cast
    // to unsigned below.
    if (naar != 0 && naar != 1 && naar != 4) return fout(weigering(NAAR_FOUT));
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    auto c = concept_controleren(db, ontwerp);
    if (!c) return fout(c.error());
    // Unlike concept_kopie this takes no other customer, so the draft's location and customer
    // reference still fit the new document.
    auto doc = nieuw_document(db, c->klant, static_cast<std::uint64_t>(naar), bedrijf ? bedrijf : c->bedrijf, door);
    if (!doc) return fout(doc.error());
    const std::int64_t nieuw = (*doc)["cardsHandle"].get<std::int64_t>();
    // Unlike a copy, the language, currency, rate and project come along, and the new document
    // points back to the draft.
    if (auto r = conceptkop_overnemen(db, nieuw, ontwerp); !r) return fout(r.error());
    auto regels = cardlines_kopieren(db, ontwerp, nieuw);
    if (!regels) return fout(regels.error());
    // The draft goes along as source; as long as this registration stands, concept_verwijderen
    // refuses to delete the draft.
    if (auto r = onaf_document_registreren(db, nieuw, sessie, ontwerp); !r) return fout(r.error());
    if (auto r = t.commit(); !r) return fout(r.error());
    (*doc)["concept"] = c->nummer;
    (*doc)["soort"] = naar;
    (*doc)["regels"] = *regels;
    return doc;
}

Uitkomst<std::int64_t> concept_verwijderen(Db& db, std::int64_t ontwerp) {
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    auto c = concept_controleren(db, ontwerp);
    if (!c) return fout(c.error());
    {
        // UitOfferte holds the source of a document in creation. Its saved counterpart,
        // CardsHandleToOfferte in `cards`, does not block the deletion: concept_wissen clears that
        // link.
        auto s = db.prepare("SELECT EXISTS (SELECT 1 FROM cardsindemaak WHERE UitOfferte = ?1)");
        if (!s) return fout(s.error());
        s->bind(1, ontwerp);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r && s->geheel(0) != 0) return fout(weigering(IN_GEBRUIK));
    }
    auto weg = concept_wissen(db, ontwerp);
    if (!weg) return fout(weg.error());
    // concept_wissen counts the deleted header, not the lines. Any other count returns before the
    // commit.
    if (*weg != 1) return fout(tekst_format(KON_NIET_WEG, {{"n", std::to_string(ontwerp)}}));
    if (auto r = t.commit(); !r) return fout(r.error());
    return c->klant;
}

Uitkomst<Json> concepten_samenvatting(Db& db, std::int64_t bedrijf) {
    // The drafts come from the index of the documents that are no invoice, a small part of all
    // documents: "CardType <> 0" is that index's condition, which SQLite does not derive from
    // "CardType = 3" itself. The unary plus keeps it off the customer index. The open drafts
    // are added up in handle order, the order of a scan of the documents.
    auto s = db.prepare(
        "SELECT COUNT(*), IFNULL(SUM(x.TotaalBedragExclBTW), 0), MIN(x.CardDatum), (SELECT COUNT(*) FROM cards a WHERE "
        "a.CardType = 3 AND a.CardType <> 0 AND +a.KlantID >= 1) FROM (SELECT c.TotaalBedragExclBTW, c.CardDatum FROM "
        "cards c WHERE c.CardType = 3 AND c.CardType <> 0 AND +c.KlantID >= 1 AND c.CardStatus = ?2 AND (?1 < 0 OR "
        "c.CompanyID = ?1) AND NOT EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle) AND NOT "
        "EXISTS (SELECT 1 FROM cards d WHERE d.CardsHandleToOfferte = c.CardsHandle AND d.CardsHandle <> c.CardsHandle "
        "AND NOT EXISTS (SELECT 1 FROM cardsindemaak dm WHERE dm.CardsHandle = d.CardsHandle)) ORDER BY c.CardsHandle) x");
    if (!s) return fout(s.error());
    // ?1 is the company, where a negative value switches the company condition off; ?2 is the
    // status of an open draft.
    s->binden(bedrijf, std::int64_t{8});
    // An aggregate without GROUP BY gives one row even over no drafts, so the result of the step
    // needs no test for "no row".
    auto r = s->stap();
    if (!r) return fout(r.error());
    // Without open drafts this gives `open` 0, `bedrag` 0 and `oudste` null, since MIN over
    // nothing is NULL.
    return Json{{"open", s->geheel(0)},
                {"bedrag", s->getal(1)},
                {"oudste", s->is_null(2) ? Json(nullptr) : Json(s->tekst(2))},
                {"totaal", s->geheel(3)}};
}

}  // namespace vz
