/*
 * Creates an advance invoice, and later the final invoice that settles it. Both makers work inside
 * one transaction: nieuw_document makes the draft, its header is marked, the draft is registered
 * for the session, and the commit comes last, so an error on the way returns before anything is
 * committed. The final invoice first passes a chain of refusals based on the stored advance
 * invoice. Its lines are then copied, and the deduction is added after the highest position among
 * them.
 */
#include "verkoop/voorschot.h"

#include "kern/taal.h"
#include "verkoop/documentopslag.h"
#include "verkoop/factuur_bewerk.h"
#include "verkoop/factuur_nieuw.h"
#include "verkoop/mindering.h"
#include "verkoop/offertes.h"

namespace vz {

namespace {

// Each message holds Dutch, English and German, in that order; tekst picks one of them.
constexpr Drietal VOORSCHOT_WEG{"Deze voorschotnota bestaat niet (meer).", "This advance invoice no longer exists.",
                                "Diese Vorschussrechnung gibt es nicht (mehr)."};
constexpr Drietal GEEN_VOORSCHOT{"Een eindnota maak je bij een voorschotnota.",
                                 "A final invoice is made from an advance invoice.",
                                 "Eine Schlussrechnung wird zu einer Vorschussrechnung erstellt."};
constexpr Drietal NIET_OPGESLAGEN{"Deze voorschotnota is nog niet opgeslagen.",
                                  "This advance invoice has not been saved yet.",
                                  "Diese Vorschussrechnung wurde noch nicht gespeichert."};
constexpr Drietal GECREDITEERD{
    "Deze voorschotnota is gecrediteerd: daar hoort geen eindnota meer bij.",
    "This advance invoice has been credited: it no longer gets a final invoice.",
    "Diese Vorschussrechnung wurde gutgeschrieben: dazu gehört keine Schlussrechnung mehr."};
// tekst_format fills {e} with the number of the final invoice that was found, so the key used
// there must match this placeholder.
constexpr Drietal AL_EINDNOTA{"Bij deze voorschotnota hoort al eindnota {e}.",
                              "This advance invoice already has final invoice {e}.",
                              "Zu dieser Vorschussrechnung gehört bereits Schlussrechnung {e}."};

std::string weigering(const Drietal& d) { return std::string(tekst(d)); }

}  // namespace

// MAX without matching lines still yields one row, holding NULL, which IFNULL turns into 0. Lines
// at positions 1, 2 and 5 give 5.
Uitkomst<std::int64_t> hoogste_regelvolgorde_factuur_nieuw(Db& db, std::int64_t handle) {
    auto s = db.prepare("SELECT IFNULL(MAX(SortOrder), 0) FROM cardlines WHERE CardsHandle = ?1");
    if (!s) return fout(s.error());
    s->bind(1, handle);
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r ? s->geheel(0) : 0;
}

Uitkomst<Json> voorschotnota_maken(Db& db, std::int64_t klant, std::optional<std::int64_t> bedrijf,
                                   std::string_view door, std::string_view sessie) {
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    auto doc = nieuw_document(db, klant, 0, bedrijf, door);
    if (!doc) return fout(doc.error());
    const std::int64_t handle = (*doc)["cardsHandle"].get<std::int64_t>();
    // An amount of 0 is no default: then the advance is 50 percent, not an amount of 50.
    if (auto r = voorschotnota_markeren(db, handle); !r) return fout(r.error());
    // Registered before the commit, so the draft and its tie to the session become visible
    // together. eindfactuur_maken relies on this registration to recognise an advance invoice that
    // is still unsaved.
    if (auto r = onaf_document_registreren(db, handle, sessie, std::nullopt); !r) return fout(r.error());
    if (auto r = t.commit(); !r) return fout(r.error());
    (*doc)["voorschotnota"] = true;
    return doc;
}

Uitkomst<Json> eindfactuur_maken(Db& db, std::int64_t voorschot, std::optional<std::int64_t> bedrijf,
                                 std::string_view door, std::string_view sessie) {
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    std::int64_t soort = 0, status = 0, klant = 0, taal_id = 1;
    bool is_voorschot = false;
    std::optional<std::int64_t> eigen_bedrijf;
    std::string nummer;
    {
        // One read collects what the checks, the new header and the deduction text need. A null
        // status counts as 0 and a null language as 1.
        auto s = db.prepare(
            "SELECT CardType, IFNULL(CardStatus, 0), IFNULL(IsVoorschotNota, 0) <> 0, KlantID, CompanyID, CASE WHEN "
            "FullCardID = '' THEN CAST(CardID AS TEXT) ELSE FullCardID END, IFNULL(LanguageID, 1) FROM cards WHERE "
            "CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, voorschot);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(weigering(VOORSCHOT_WEG));
        soort = s->geheel(0);
        status = s->geheel(1);
        is_voorschot = s->geheel(2) != 0;
        klant = s->geheel(3);
        eigen_bedrijf = s->geheel_optie(4);
        nummer = s->tekst(5);
        taal_id = s->geheel(6);
    }
    // The kind is judged before the state, so another sort of document gets this answer and not
    // one about saving or crediting. Statuses 5 and 8 are turned away here too, even when the
    // advance mark is set.
    if (soort != 0 || status == 5 || status == 8 || !is_voorschot) return fout(weigering(GEEN_VOORSCHOT));
    // A session here means the advance invoice is still in creation. Cancelling would discard it
    // and leave a final invoice deducting something that is gone.
    auto sessie_voorschot = onaf_document_sessie(db, voorschot);
    if (!sessie_voorschot) return fout(sessie_voorschot.error());
    if (*sessie_voorschot) return fout(weigering(NIET_OPGESLAGEN));
    if (status == 4) return fout(weigering(GECREDITEERD));
    // An advance invoice gets one final invoice; a second would deduct the same amount again.
    auto eind = eindnota_van_voorschot(db, voorschot);
    if (!eind) return fout(eind.error());
    if (*eind) return fout(tekst_format(AL_EINDNOTA, {{"e", (*eind)->nummer}}));

    // The company asked for wins; without one the new document follows the advance invoice's own
    // company, which may also be absent.
    auto doc = nieuw_document(db, klant, 0, bedrijf ? bedrijf : eigen_bedrijf, door);
    if (!doc) return fout(doc.error());
    const std::int64_t nieuw = (*doc)["cardsHandle"].get<std::int64_t>();
    if (auto r = eindnotakop_van_voorschot(db, nieuw, voorschot); !r) return fout(r.error());

    auto regels = cardlines_kopieren(db, voorschot, nieuw, Regelfilter::MinderingLeeg);
    if (!regels) return fout(regels.error());

    // Asked after the copy, so the copied lines count: if they run to position 7, the deduction
    // starts from 7 and not from 0.
    auto hoogste = hoogste_regelvolgorde_factuur_nieuw(db, nieuw);
    if (!hoogste) return fout(hoogste.error());
    // The deduction text becomes part of the document, so it follows the advance invoice's
    // language and not that of the user's messages.
    const Taal taal = taal_van_document(taal_id);
    const std::string tekst_regel = voorschot_in_mindering_tekst(taal, nummer);
    if (auto r = mindering_regels_toevoegen(db, nieuw, *hoogste, voorschot, tekst_regel, taal); !r)
        return fout(r.error());
    if (auto r = onaf_document_registreren(db, nieuw, sessie, std::nullopt); !r) return fout(r.error());
    if (auto r = t.commit(); !r) return fout(r.error());
    (*doc)["voorschotnota"] = nummer;
    (*doc)["regels"] = *regels;
    return doc;
}

}  // namespace vz
