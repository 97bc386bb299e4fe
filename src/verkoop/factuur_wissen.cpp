/*
 * Throws away documents still in creation and deletes saved invoices together with their credit
 * notes. Discarding reads the document once to see whether it may go and then removes it in the
 * same transaction. Deleting is split into a check that writes nothing and fills a WisUitkomst,
 * and a delete step that runs the check again inside its own transaction and carries out what the
 * result says. The check stops at the first refusal, so the order of its tests decides which
 * message the user sees. Errors and refusals come back as text through fout, and leaving before
 * commit keeps nothing.
 */
#include "verkoop/factuur_wissen.h"

#include "kern/sessies.h"
#include <fmt/format.h>

#include "db/hulp.h"
#include "kern/taal.h"
#include "verkoop/documentopslag.h"
#include "verkoop/factuur_nieuw.h"

namespace vz {

// Reads the rows one step at a time until a step gives false. An error halfway returns only the
// error, so a caller can't mistake a partial list for the complete one.
Uitkomst<std::vector<std::pair<std::int64_t, std::string>>> onaf_documenten_lijst(Db& db) {
    auto s = db.prepare("SELECT CardsHandle, Sessie FROM cardsindemaak ORDER BY CardsHandle");
    if (!s) return fout(s.error());
    std::vector<std::pair<std::int64_t, std::string>> lijst;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        lijst.emplace_back(s->geheel(0), s->tekst(1));
    }
    return lijst;
}

// An empty optional is a success that means "left alone"; only a database failure gives an error.
// Callers must therefore test both the outcome and the optional inside it.
Uitkomst<std::optional<Weggegooid>> factuur_weggooien(Db& db, std::int64_t cards_handle) {
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    Weggegooid w;
    {
        // The inner join finds a row only for a document that is in creation. Column 2 is 1 when
        // there is neither a payment nor an action-log row, and 0 as soon as either exists.
        // Customer and quote are read here because they can't be looked up once the rows are
        // deleted.
        auto s = db.prepare(
            "SELECT c.KlantID, m.UitOfferte, "
            "NOT EXISTS (SELECT 1 FROM cardpayments p WHERE p.CardsHandle = c.CardsHandle) AND "
            "NOT EXISTS (SELECT 1 FROM cardactionlog a WHERE a.CardsHandle = c.CardsHandle) "
            "FROM cards c INNER JOIN cardsindemaak m ON m.CardsHandle = c.CardsHandle WHERE c.CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, cards_handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        // No row (unknown or already saved) and a row with column 2 at 0 end the same way. Nothing
        // has been written yet, so leaving without a commit changes nothing.
        if (!*r || s->geheel(2) == 0) return std::optional<Weggegooid>{};
        w.klant_id = s->geheel(0);
        w.uit_offerte = s->geheel_optie(1);
    }
    if (auto r = onaf_document_verwijderen(db, cards_handle); !r) return fout(r.error());
    if (auto r = t.commit(); !r) return fout(r.error());
    return std::optional<Weggegooid>{w};
}

void verlaten_documenten_opruimen(DatabaseStaat& staat) {
    // The lambda adapts factuur_weggooien to a callback without a value: it passes errors on and
    // drops the customer and quote. A document left alone because of a payment or log entry thus
    // reports success too.
    onaf_documenten_opruimen(staat, onaf_documenten_lijst, [](Db& db, std::int64_t h) -> Uitkomst<void> {
        auto r = factuur_weggooien(db, h);
        if (!r) return fout(r.error());
        return {};
    });
}

}  // namespace vz

namespace vz {

namespace {

// The number a user sees: FullCardID when filled, else CardID as text. With FullCardID empty or
// NULL and CardID 57 it gives "57". The column names carry no table prefix, so use it only in a
// SELECT where they can't be ambiguous.
constexpr std::string_view NUMMER = "CASE WHEN IFNULL(FullCardID, '') = '' THEN CAST(CardID AS TEXT) ELSE FullCardID END";

constexpr Drietal FACTUUR_WEG{"Deze factuur bestaat niet (meer).", "This invoice no longer exists.",
                              "Diese Rechnung gibt es nicht (mehr)."};
constexpr Drietal ALLEEN_FACTUUR{"Alleen een factuur kan hier gewist worden.", "Only an invoice can be deleted here.",
                                 "Nur eine Rechnung kann hier gelöscht werden."};
constexpr Drietal INGEPLAND{"Een ingeplande factuur kan hier niet gewist worden.",
                            "A scheduled invoice cannot be deleted here.",
                            "Eine geplante Rechnung kann hier nicht gelöscht werden."};
constexpr Drietal NIET_OPGESLAGEN{"Deze factuur is nog niet opgeslagen; Annuleren gooit hem weg.",
                                  "This invoice has not been saved yet; Cancel discards it.",
                                  "Diese Rechnung wurde noch nicht gespeichert; Abbrechen verwirft sie."};
constexpr Drietal IN_GEBRUIK{
    "Van factuur {n} wordt nu een creditfactuur of ander document gemaakt. Sla dat eerst op of annuleer het.",
    "A credit note or other document is being created from invoice {n}. Save or cancel it first.",
    "Aus Rechnung {n} wird gerade eine Gutschrift oder ein anderes Dokument erstellt. Speichern oder verwerfen Sie es "
    "zuerst."};
constexpr Drietal VERSTUURD{
    "Deze factuur is al verstuurd (afgedrukt, pdf, e-mail of PEPPOL) en kan niet meer gewist worden. Maak een "
    "creditfactuur (knop Crediteren), of zet \"Verstuurde facturen mogen gewijzigd worden\" aan (Instellingen → "
    "Facturen en invoer).",
    "This invoice has already been sent (printed, PDF, email or PEPPOL) and can no longer be deleted. Create a credit "
    "note (Credit button), or turn on \"Sent invoices may be changed\" (Settings → Invoices and entry).",
    "Diese Rechnung wurde bereits versendet (gedruckt, PDF, E-Mail oder PEPPOL) und kann nicht mehr gelöscht werden. "
    "Erstellen Sie eine Gutschrift (Schaltfläche Gutschreiben) oder schalten Sie \"Versendete Rechnungen dürfen "
    "geändert werden\" ein (Einstellungen → Rechnungen und Eingabe)."};
constexpr Drietal NIET_NIEUWSTE{
    "Alleen de nieuwste factuur kan gewist worden. Maak een creditfactuur (knop Crediteren), of zet \"Verstuurde "
    "facturen mogen gewijzigd worden\" aan (Instellingen → Facturen en invoer).",
    "Only the most recent invoice can be deleted. Create a credit note (Credit button), or turn on \"Sent invoices may "
    "be changed\" (Settings → Invoices and entry).",
    "Nur die neueste Rechnung kann gelöscht werden. Erstellen Sie eine Gutschrift (Schaltfläche Gutschreiben) oder "
    "schalten Sie \"Versendete Rechnungen dürfen geändert werden\" ein (Einstellungen → Rechnungen und Eingabe)."};
constexpr Drietal EERST_REST{
    "Factuur {f} is na deze creditfactuur helemaal gecrediteerd. Wis eerst de creditfactuur die de rest crediteerde.",
    "Invoice {f} was fully credited after this credit note. First delete the credit note that credited the rest.",
    "Rechnung {f} wurde nach dieser Gutschrift vollständig gutgeschrieben. Löschen Sie zuerst die Gutschrift über den "
    "Rest."};
constexpr Drietal BETAALLINK{
    "Bij factuur {n} staat nog een betaallink van Mollie open: de klant kan er nog mee betalen. Open de factuur en trek "
    "de betaallink eerst in.",
    "Invoice {n} still has an open Mollie payment link: the customer can still pay with it. Open the invoice and "
    "withdraw the payment link first.",
    "Zu Rechnung {n} ist noch ein Mollie-Zahlungslink offen: Der Kunde kann damit noch bezahlen. Öffnen Sie die "
    "Rechnung und ziehen Sie den Zahlungslink zuerst zurück."};
// {f} is the invoice that was to be deleted, {e} the one whose line deducts it; swapping them
// would send the user to the wrong document.
constexpr Drietal IN_MINDERING{
    "Factuur {f} is in mindering gebracht op factuur {e}. Haal die regel daar eerst weg, of wis eerst factuur {e}.",
    "Invoice {f} has been deducted on invoice {e}. Remove that line there first, or delete invoice {e} first.",
    "Rechnung {f} wurde auf Rechnung {e} angerechnet. Entfernen Sie dort zuerst diese Zeile, oder löschen Sie zuerst "
    "Rechnung {e}."};
constexpr Drietal KON_NIET_WEG{"Factuur {n} kon niet weg.", "Invoice {n} could not be deleted.",
                               "Rechnung {n} konnte nicht gelöscht werden."};

std::string weigering(const Drietal& d) { return std::string(tekst(d)); }

// Runs a query whose first column is a yes or no; no row counts as no. ?2 is bound only when `b`
// is given, so the SQL must use ?2 exactly when the caller passes a second value.
Uitkomst<bool> bestaat(Db& db, std::string_view sql, std::int64_t a, std::optional<std::int64_t> b = std::nullopt) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->bind(1, a);
    if (b) s->bind(2, *b);
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r && s->geheel(0) != 0;
}

}  // namespace

// Gives the caller the descriptive fields only: credit_handles, origineel_handle and
// origineel_herstellen stay internal to the delete. `origineel` becomes JSON null when there is no
// credited invoice to name.
Json factuur_wissen_uitkomst(const WisUitkomst& w) {
    return Json{{"cardsHandle", w.cards_handle},
                {"nummer", w.nummer},
                {"klantId", w.klant_id},
                {"isCredit", w.is_credit},
                {"credits", w.credits},
                {"origineel", w.origineel ? Json(*w.origineel) : Json(nullptr)},
                {"gewist", w.gewist}};
}

// Fills the result while it checks, so the later tests depend on fields set by the earlier ones:
// is_credit decides whether credit notes are collected, and those handles decide which documents
// the last two queries cover.
Uitkomst<WisUitkomst> factuur_wissen_controle(Db& db, std::int64_t cards_handle) {
    WisUitkomst w;
    w.cards_handle = cards_handle;
    std::int64_t soort = 0, status = 0, master = 0;
    {
        // The last column makes a document a credit note only when all three hold: status 4, a
        // link to an original and a negative total. The link alone isn't enough.
        auto s = db.prepare(fmt::format(
            "SELECT CardType, CardStatus, IFNULL(MasterID, 0), {}, KlantID, CardsHandleToOrigineel, (CardStatus = {} AND "
            "CardsHandleToOrigineel IS NOT NULL AND TotaalBedragInclBTW < 0) FROM cards WHERE CardsHandle = ?1",
            NUMMER, 4));
        if (!s) return fout(s.error());
        s->bind(1, cards_handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(weigering(FACTUUR_WEG));
        soort = s->geheel(0);
        status = s->geheel(1);
        master = s->geheel(2);
        w.nummer = s->tekst(3);
        w.klant_id = s->geheel(4);
        w.origineel_handle = s->geheel_optie(5);
        w.is_credit = s->geheel(6) != 0;
    }
    // A document that has a link but isn't a credit note loses it here, so the delete step can't
    // reopen an invoice on its account.
    if (!w.is_credit) w.origineel_handle.reset();
    if (soort != 0) return fout(weigering(ALLEEN_FACTUUR));
    if (status == 5) return fout(weigering(INGEPLAND));
    // A session found means the document is still in creation, which is the territory of
    // factuur_weggooien; this function handles saved invoices only.
    auto sessie = onaf_document_sessie(db, cards_handle);
    if (!sessie) return fout(sessie.error());
    if (*sessie) return fout(weigering(NIET_OPGESLAGEN));
    // Catches both ways a document in creation can depend on this one: through UitOfferte in its
    // register row, or through its own link to the original. The left join keeps register rows
    // that have no matching row in cards.
    auto bezig = bestaat(db,
                         "SELECT EXISTS (SELECT 1 FROM cardsindemaak m LEFT JOIN cards n ON n.CardsHandle = m.CardsHandle "
                         "WHERE m.UitOfferte = ?1 OR n.CardsHandleToOrigineel = ?1)",
                         cards_handle);
    if (!bezig) return fout(bezig.error());
    if (*bezig) return fout(tekst_format(IN_GEBRUIK, {{"n", w.nummer}}));

    // Credit notes don't get credit notes of their own here, so the list stays empty for them.
    // credit_handles and credits are filled in step and share the same order.
    if (!w.is_credit) {
        auto s = db.prepare(fmt::format("SELECT CardsHandle, {} FROM cards WHERE CardsHandleToOrigineel = ?1 AND CardType = "
                                        "{} AND CardStatus = {} ORDER BY MasterID, CardsHandle",
                                        NUMMER, 0, 4));
        if (!s) return fout(s.error());
        s->bind(1, cards_handle);
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            w.credit_handles.push_back(s->geheel(0));
            w.credits.push_back(s->tekst(1));
        }
    }

    std::int64_t wijzigbaar = 0;
    // A failed read leaves the value at 0, so the stricter rules below apply rather than the
    // looser ones.
    if (auto g = geheel_lezen(db, "SELECT IFNULL(MAX(IsAllowCardsEdit), 0) FROM config")) wijzigbaar = *g;
    if (wijzigbaar == 0) {
        auto verstuurd = bestaat(
            db, fmt::format("SELECT EXISTS (SELECT 1 FROM cardactionlog WHERE CardsHandle = ?1 AND Category IN ({}))",
                            "5, 6, 7, 11"),
            cards_handle);
        if (!verstuurd) return fout(verstuurd.error());
        if (*verstuurd) return fout(weigering(VERSTUURD));
        // Only saved, unscheduled invoices with a customer count as newer. Deleting MasterID 120
        // is refused when 121 is saved, but not when 121 is still in creation. A missing MasterID
        // was read as 0, so any such invoice with a positive MasterID blocks it.
        auto nieuwer = bestaat(db,
                               fmt::format("SELECT EXISTS (SELECT 1 FROM cards x WHERE x.CardType = {} AND x.KlantID > 0 "
                                           "AND x.MasterID > ?1 AND x.CardStatus <> {} AND NOT EXISTS (SELECT 1 FROM "
                                           "cardsindemaak m WHERE m.CardsHandle = x.CardsHandle))",
                                           0, 5),
                               master);
        if (!nieuwer) return fout(nieuwer.error());
        // Credit notes also block the delete under the strict setting. An invoice can therefore
        // take its credit notes along only when sent invoices may be changed.
        if (*nieuwer || !w.credit_handles.empty()) return fout(weigering(NIET_NIEUWSTE));
    }

    if (w.is_credit && w.origineel_handle) {
        auto s = db.prepare(fmt::format("SELECT {}, CardStatus FROM cards WHERE CardsHandle = ?1", NUMMER));
        if (!s) return fout(s.error());
        s->bind(1, *w.origineel_handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r) {
            w.origineel = s->tekst(0);
            const bool volledig = s->geheel(1) == 4;
            // A payment row on the original that names this credit note marks a partial credit; a
            // fully credited original without such a row marks the note that credited the rest.
            // Say 100 is credited by 40 and then by 60: the note of 40 has the row and is refused
            // while the original has status 4, the note of 60 has none and sets
            // origineel_herstellen. If the original isn't fully credited, neither applies.
            auto betaling = bestaat(db,
                                    "SELECT EXISTS (SELECT 1 FROM cardpayments WHERE CardsHandle = ?1 AND "
                                    "CreditCardsHandle = ?2)",
                                    *w.origineel_handle, cards_handle);
            if (!betaling) return fout(betaling.error());
            if (*betaling && volledig) return fout(tekst_format(EERST_REST, {{"f", *w.origineel}}));
            w.origineel_herstellen = !*betaling && volledig;
        }
    }

    // The document goes last, after the credit notes that point to it. With credit notes 12 and 15
    // on document 9 the list is 12, 15, 9, and `h` becomes "12, 15, 9". It is never empty, so the
    // IN lists below are always valid SQL.
    w.gewist = w.credit_handles;
    w.gewist.push_back(cards_handle);
    // Handles read from the file, joined into fixed SQL text: no caller text enters here.
    std::string h;
    for (auto g : w.gewist) h += (h.empty() ? "" : ", ") + std::to_string(g);
    {
        auto s = db.prepare(fmt::format("SELECT {} FROM cards WHERE CardsHandle IN (SELECT CardsHandle FROM betaallinks "
                                        "WHERE CardsHandle IN ({}) AND Status IN ('open', 'created')) LIMIT 1",
                                        NUMMER, h));
        if (!s) return fout(s.error());
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r) return fout(tekst_format(BETAALLINK, {{"n", s->tekst(0)}}));
    }
    {
        // The NOT IN part ignores deductions on documents that are deleted in the same go, since
        // those lines disappear too. LIMIT 1 names one blocking invoice; after resolving it the
        // user may meet the next.
        auto s = db.prepare(fmt::format("SELECT (SELECT {0} FROM cards WHERE CardsHandle = l.CardsHandleInMindering), "
                                        "(SELECT {0} FROM cards WHERE CardsHandle = l.CardsHandle) FROM cardlines l WHERE "
                                        "l.CardsHandleInMindering IN ({1}) AND l.CardsHandle NOT IN ({1}) LIMIT 1",
                                        NUMMER, h));
        if (!s) return fout(s.error());
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r) return fout(tekst_format(IN_MINDERING, {{"f", s->tekst(0)}, {"e", s->tekst(1)}}));
    }
    return w;
}

// The transaction starts before the check, so the check and the writes belong to one unit, and an
// earlier result from factuur_wissen_controle isn't relied on. Each early return leaves before the
// commit, which undoes the steps already taken.
Uitkomst<WisUitkomst> factuur_wissen(Db& db, std::int64_t cards_handle, std::string_view door) {
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    auto w = factuur_wissen_controle(db, cards_handle);
    if (!w) return fout(w.error());
    std::string h;
    for (auto g : w->gewist) h += (h.empty() ? "" : ", ") + std::to_string(g);
    // Bank transactions matched to any of the documents become 'nieuw' again with both links
    // cleared. Without this they would keep pointing to a document that is gone and would still
    // look handled.
    if (auto r = db.uitvoeren(fmt::format("UPDATE banktransacties SET Status = 'nieuw', CardsHandle = NULL, "
                                          "BetalingID = NULL WHERE CardsHandle IN ({})",
                                          h));
        !r)
        return fout(r.error());
    // Set only for the credit note that credited the rest; for a partial one the original's status
    // wasn't 4, so there is no full credit to turn back.
    if (w->origineel_herstellen) {
        if (auto r = creditering_terugdraaien(db, *w->origineel_handle, door); !r) return fout(r.error());
    }
    for (auto g : w->gewist) {
        auto weg = factuur_verwijderen(db, g);
        if (!weg) return fout(weg.error());
        // Anything but exactly one deleted document counts as a failure, even without a database
        // error. Credit notes deleted earlier in the loop then come back as well, so the set goes
        // completely or not at all.
        if (*weg != 1) return fout(tekst_format(KON_NIET_WEG, {{"n", std::to_string(g)}}));
    }
    if (auto r = t.commit(); !r) return fout(r.error());
    return w;
}

}  // namespace vz
