/*
 * Makes, finds and removes the base invoice behind a schedule. planning_nieuw checks the form,
 * obtains a base invoice by copying a document or starting an empty one, and inserts the schedule
 * row that points to it, all in one transaction. planning_verwijderen takes both away again in one
 * transaction. The copying helpers open no transaction, so their writes stand or fall with the
 * caller's, and each failure is returned before the commit is reached.
 */
#include "termijnen/planning_basis.h"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "db/hulp.h"
#include "kern/argumenten.h"
#include "kern/taal.h"
#include "termijnen/planning.h"
#include "termijnen/planning_invoer.h"
#include "verkoop/berekening.h"
#include "verkoop/documentopslag.h"
#include "verkoop/factuur_nieuw.h"

namespace vz {

namespace {

constexpr Drietal KIES_KLANT{"Kies eerst een klant.", "Choose a customer first.", "Wählen Sie zuerst einen Kunden."};
constexpr Drietal DOCUMENT_WEG{"Dit document bestaat niet (meer).", "This document no longer exists.",
                               "Dieses Dokument gibt es nicht (mehr)."};
constexpr Drietal EERST_OPSLAAN{"Sla het document eerst op.", "Save the document first.",
                                "Speichern Sie das Dokument zuerst."};
constexpr Drietal CREDITFACTUUR{"Een creditfactuur kan niet ingepland worden.", "A credit note cannot be scheduled.",
                                "Eine Gutschrift kann nicht geplant werden."};
constexpr Drietal AL_BASIS{"Dit is al de basisfactuur van een planning.", "This is already the base invoice of a schedule.",
                           "Dies ist bereits die Basisrechnung einer Planung."};

// Together these two values mark a base invoice; planning_document_kopieren refuses a source only
// when both match.
constexpr std::int64_t SOORT_FACTUUR = 0, STATUS_GEPLAND = 5;
}  // namespace

Uitkomst<std::int64_t> klant_van_document(Db& db, std::int64_t cards_handle) {
    auto s = db.prepare("SELECT KlantID FROM cards WHERE CardsHandle = ?1");
    if (!s) return fout(s.error());
    s->bind(1, cards_handle);
    auto r = s->stap();
    // Two outcomes are kept apart: a failed query passes on its own error, while a query without a
    // row means the document is gone.
    if (!r) return fout(r.error());
    if (!*r) return fout(std::string(tekst(DOCUMENT_WEG)));
    return s->geheel(0);
}

Uitkomst<std::vector<std::string>> regels_kopieren(Db& db, std::int64_t naar, std::int64_t van,
                                                   bool zonder_mindering) {
    auto kolommen = kolommenlijst(db, "cardlines", {});
    if (!kolommen) return fout(kolommen.error());
    // Mind the order: cardlines_kopieren takes source then target, this function target then
    // source. Both are plain integers, so the compiler does not notice a swap.
    if (auto r = cardlines_kopieren(db, van, naar, zonder_mindering ? Regelfilter::ZonderMindering : Regelfilter::Alle);
        !r)
        return fout(r.error());
    return kolommen;
}

Uitkomst<void> document_totalen_opslaan(Db& db, std::int64_t h) {
    auto tot = document_totalen(db, h, VOORSCHOT_VRAAG);
    if (!tot) return fout(tot.error());
    // The outer result is the query's success, the inner one whether there are totals at all. With
    // no totals or zero lines nothing is written and the stored amounts stay as they were.
    if (!*tot || (*tot)->aantal == 0) return gelukt();
    return totalen_schrijven(db, h, **tot);
}

Uitkomst<std::int64_t> planning_document_kopieren(Db& db, std::int64_t bron, std::string_view door) {
    {
        // The third column recognises a credit note by its link to an original, status 4 and a
        // negative total: -121 with such a link counts, +121 does not. The fourth tells whether
        // the document is still being made. The block ends the statement's life before the copying
        // starts.
        auto s = db.prepare(
            "SELECT CardType, CardStatus, CardsHandleToOrigineel IS NOT NULL AND CardStatus = 4 AND "
            "TotaalBedragInclBTW < 0, EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = cards.CardsHandle) "
            "FROM cards WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, bron);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(std::string(tekst(DOCUMENT_WEG)));
        const std::int64_t soort = s->geheel(0), status = s->geheel(1);
        // Tested first, so an unsaved credit note is answered with the request to save it.
        if (s->geheel(3) != 0) return fout(std::string(tekst(EERST_OPSLAAN)));
        if (soort == 2 || s->geheel(2) != 0) return fout(std::string(tekst(CREDITFACTUUR)));
        if (soort == SOORT_FACTUUR && status == STATUS_GEPLAND) return fout(std::string(tekst(AL_BASIS)));
    }

    // The order is fixed: the lines need the new document's handle, and the totals are computed
    // from the copied lines. The source's totals would not do, because deduction lines stay
    // behind: with lines of 100 and -40 only the 100 is copied.
    auto kopie = basisfactuur_kopie_invoegen(db, bron, door);
    if (!kopie) return fout(kopie.error());
    if (auto r = regels_kopieren(db, *kopie, bron, true); !r) return fout(r.error());
    if (auto r = document_totalen_opslaan(db, *kopie); !r) return fout(r.error());
    return *kopie;
}

Uitkomst<Json> planning_nieuw(Db& db, const Json& args, std::string_view door) {
    // Checked before the transaction opens, so a rejected form touches no table.
    auto invoer = planning_invoer_controleren(args);
    if (!invoer) return fout(invoer.error());

    Transactie t(db);
    // A constructor cannot return a failure, so a transaction that did not start is detected here,
    // before the first write.
    if (t.beginfout()) return fout(*t.beginfout());
    std::int64_t basis = 0;
    // bron takes precedence: when it is given, klantId and bedrijf are not looked at.
    if (auto bron = arg_geheel_getal_optie(args, "bron")) {
        auto kopie = planning_document_kopieren(db, *bron, door);
        if (!kopie) return fout(kopie.error());
        basis = *kopie;
    } else {
        auto klant = arg_geheel_getal_optie(args, "klantId");
        if (!klant) return fout(std::string(tekst(KIES_KLANT)));
        auto doc = nieuw_document(db, *klant, SOORT_FACTUUR, arg_geheel_getal_optie(args, "bedrijf"), door);
        if (!doc) return fout(doc.error());
        basis = (*doc)["cardsHandle"].get<std::int64_t>();
        // nieuw_document is asked for an ordinary invoice; this step turns it into a base invoice,
        // which the copying route has already done.
        if (auto r = basisfactuur_markeren(db, basis); !r) return fout(r.error());
    }

    std::optional<std::string> eind;
    if (invoer->eind_datum) eind = iso_datum(*invoer->eind_datum);
    // Anker gets the entered next date and Stap starts at 0, so period 0 begins on exactly that
    // date. With 2025-01-31 and every 1 maand, period 2 begins on 2025-03-31. Columns not named
    // here, such as EerderGemaakt, take the table's defaults.
    if (auto r = db.uitvoeren(
            "INSERT INTO factuurplanning (CardsHandle, Naam, Eenheid, Elke, Anker, Stap, EindDatum, MaxAantal, Vooraf, "
            "Achteraf, Opmerkingen, AangemaaktOp, AangemaaktDoor) VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6, ?7, ?8, ?9, ?10, "
            "datetime('now', 'localtime'), ?11)",
            basis, invoer->naam, invoer->eenheid, invoer->elke, iso_datum(invoer->volgende), eind, invoer->max_aantal,
            invoer->vooraf, invoer->achteraf, invoer->opmerkingen, door);
        !r)
        return fout(r.error());
    // Read directly after the insert, because a later insert on this connection would replace the
    // value.
    const std::int64_t planning_id = db.laatste_id();
    // Read back from the base invoice, which serves both routes: a copy has its customer from the
    // source, not from the arguments.
    auto klant = klant_van_document(db, basis);
    if (!klant) return fout(klant.error());
    if (auto r = t.commit(); !r) return fout(r.error());
    return Json{{"cardsHandle", basis}, {"klantId", *klant}, {"planningId", planning_id}};
}

Uitkomst<std::int64_t> planning_basisdocument(Db& db, std::int64_t planning_id) {
    auto s = db.prepare("SELECT CardsHandle FROM factuurplanning WHERE PlanningID = ?1");
    if (!s) return fout(s.error());
    s->bind(1, planning_id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return fout(planning_bestaat_niet());
    return s->geheel(0);
}

Uitkomst<PlanningVerwijderd> planning_verwijderen(Db& db, std::int64_t planning_id) {
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    // Handle and customer are read before the deletes, since afterwards neither row is there to
    // give them.
    auto h = planning_basisdocument(db, planning_id);
    if (!h) return fout(h.error());
    auto klant = klant_van_document(db, *h);
    if (!klant) return fout(klant.error());
    // The schedule goes first, so at no point does its row refer to a base invoice that has been
    // removed.
    if (auto r = db.uitvoeren("DELETE FROM factuurplanning WHERE PlanningID = ?1", planning_id); !r) return fout(r.error());
    if (auto r = basisfactuur_verwijderen(db, *h); !r) return fout(r.error());
    if (auto r = t.commit(); !r) return fout(r.error());
    return PlanningVerwijderd{*h, *klant};
}

}  // namespace vz
