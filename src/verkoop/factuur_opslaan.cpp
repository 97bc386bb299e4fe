/*
 * Saves an edited document, from the editor's arguments to the answer and the notices of what
 * changed. factuur_opslaan looks at the edit lock first, takes the state lock next, compares
 * versions and then calls document_opslaan. That reads and checks the input before its
 * transaction; within it the document is tested for being changeable, the lines are recalculated
 * and document_schrijven writes. The DocumentOpslag record carries input and results from one step
 * to the next. Edit locks are released and notices collected only after the commit, so a refused
 * save leaves the user's lock in place.
 */
#include "verkoop/factuur_opslaan.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "kern/argumenten.h"
#include "kern/kalender.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "verkoop/creditnota.h"
#include "verkoop/documentopslag.h"
#include "verkoop/factuur.h"
#include "verkoop/factuur_bewerk.h"
#include "verkoop/factuur_nieuw.h"

namespace vz {

namespace {

constexpr Drietal BESTAAT_NIET{"Dit document bestaat niet (meer).", "This document no longer exists.",
                               "Dieses Dokument gibt es nicht (mehr)."};
constexpr Drietal CREDIT_VAST{"Een creditfactuur of een gecrediteerde factuur kan niet meer gewijzigd worden.",
                              "A credit note or a credited invoice can no longer be changed.",
                              "Eine Gutschrift oder eine gutgeschriebene Rechnung kann nicht mehr geändert werden."};
constexpr Drietal HEEFT_EINDNOTA{
    "Bij deze voorschotnota hoort al eindnota {e}, die het voorschot aftrekt. Wijzigen kan pas als die eindnota weg "
    "of gecrediteerd is.",
    "This advance invoice already has final invoice {e}, which deducts the advance. It can only be changed once that "
    "final invoice is gone or credited.",
    "Zu dieser Vorschussrechnung gehört bereits Schlussrechnung {e}, die den Vorschuss abzieht. Ändern ist erst "
    "möglich, wenn diese Schlussrechnung gelöscht oder gutgeschrieben ist."};
constexpr Drietal VERSTUURD{
    "Deze factuur is al verstuurd (afgedrukt, pdf, e-mail of PEPPOL) en kan niet meer gewijzigd worden. Maak een "
    "creditfactuur (knop Crediteren).",
    "This invoice has already been sent (printed, PDF, email or PEPPOL) and can no longer be changed. Create a credit "
    "note (Credit button).",
    "Diese Rechnung wurde bereits versendet (gedruckt, PDF, E-Mail oder PEPPOL) und kann nicht mehr geändert werden. "
    "Erstellen Sie eine Gutschrift (Schaltfläche Gutschreiben)."};

constexpr Drietal BEWERKT_DOOR{
    "Dit document wordt nu bewerkt door {n}; opslaan kan pas als die klaar is.",
    "This document is being edited by {n}; saving is possible once they are done.",
    "Dieses Dokument wird gerade von {n} bearbeitet; Speichern ist erst möglich, wenn diese Person fertig ist."};
// The placeholder {door} stands directly against the word before it, so the text filled in must
// bring its own leading space or be empty.
constexpr Drietal INTUSSEN_GEWIJZIGD{
    "Dit document is intussen gewijzigd{door}. Sluit het venster en open het opnieuw; je wijzigingen zijn niet "
    "opgeslagen.",
    "This document has been changed in the meantime{door}. Close the window and open it again; your changes have not "
    "been saved.",
    "Dieses Dokument wurde inzwischen geändert{door}. Schließen Sie das Fenster und öffnen Sie es erneut; Ihre "
    "Änderungen wurden nicht gespeichert."};

// One sentence serves four kinds of document: {naam} takes one of the names below, article
// included because it opens the sentence, and {anders} takes the hint about cancelling or nothing.
constexpr Drietal ZONDER_REGELS{"{naam} zonder regels wordt niet bewaard: voeg een regel toe.{anders}",
                                "{naam} without lines is not saved: add a line.{anders}",
                                "{naam} ohne Zeilen wird nicht gespeichert: Fügen Sie eine Zeile hinzu.{anders}"};
constexpr Drietal NAAM_OFFERTE{"Een offerte", "A quote", "Ein Angebot"};
constexpr Drietal NAAM_CREDIT{"Een creditfactuur", "A credit note", "Eine Gutschrift"};
constexpr Drietal NAAM_ORDER{"Een order", "An order", "Ein Auftrag"};
constexpr Drietal NAAM_FACTUUR{"Een factuur", "An invoice", "Eine Rechnung"};
// The leading space separates this from the full stop it is glued to.
constexpr Drietal ANNULEREN{" Annuleren gooit hem weg.", " Cancel discards it.", " Abbrechen verwirft es."};

constexpr Drietal DATUM_FOUT{"Vul een geldige factuurdatum in.", "Fill in a valid invoice date.",
                             "Geben Sie ein gültiges Rechnungsdatum ein."};
constexpr Drietal VERVAL_FOUT{"De vervaldatum is geen geldige datum.", "The due date is not a valid date.",
                              "Das Fälligkeitsdatum ist kein gültiges Datum."};
constexpr Drietal LEVER_FOUT{"Regel {n}: de leverdatum is geen geldige datum.",
                             "Line {n}: the delivery date is not a valid date.",
                             "Zeile {n}: Das Lieferdatum ist kein gültiges Datum."};

constexpr Drietal VOORSCHOT_LEEG{"Vul het voorschot in: een percentage of een bedrag groter dan 0.",
                                 "Fill in the advance: a percentage or an amount greater than 0.",
                                 "Geben Sie den Vorschuss ein: einen Prozentsatz oder einen Betrag größer als 0."};
constexpr Drietal VOORSCHOT_PCT{"Het voorschot kan niet meer dan 100 % zijn.", "The advance cannot be more than 100%.",
                                "Der Vorschuss kann nicht mehr als 100 % betragen."};
constexpr Drietal VOORSCHOT_HOOG{"Het voorschot ({v}) is hoger dan het totaal van het werk ({w}).",
                                 "The advance ({v}) is higher than the total of the work ({w}).",
                                 "Der Vorschuss ({v}) ist höher als die Summe der Arbeit ({w})."};

std::string weigering(const Drietal& d) { return std::string(tekst(d)); }

// Text of only white space counts as not filled in, so an optional date may be left blank. Other
// text comes back trimmed.
std::optional<std::string> leeg_is_null(std::string_view s) {
    std::string t = bijsnijden(s);
    if (t.empty()) return std::nullopt;
    return t;
}

// SQLite's date() gives 2024-02-30 back unchanged, so the day is also checked against its month.
bool datum_geldig(Db& db, std::string_view d) {
    // IS gives 0 where = would give NULL when date() cannot read the text. Text that SQLite reads
    // but writes differently also fails: "2024-05-17 10:00" comes back as "2024-05-17". A database
    // failure likewise counts as an invalid date, since the function only answers yes or no.
    auto s = db.prepare("SELECT date(?1) IS ?1");
    if (!s) return false;
    s->bind(1, d);
    auto r = s->stap();
    if (!r || !*r || s->geheel(0) == 0 || d.size() != 10) return false;
    // The tests above have already ensured ten characters in the form that date() writes, so the
    // three pieces are numbers and std::stoll does not throw: "2024-05-17" gives 2024, 5 and 17.
    auto deel = [&](std::size_t b, std::size_t n) { return std::stoll(std::string(d.substr(b, n))); };
    return is_kalenderdatum(deel(0, 4), deel(5, 2), deel(8, 2));
}

// A missing row and a NULL in the column both come out as no value; callers that need the
// difference must find it elsewhere.
Uitkomst<std::optional<std::int64_t>> een_geheel(Db& db, std::string_view sql, std::int64_t p) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->bind(1, p);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<std::int64_t>{};
    return s->geheel_optie(0);
}

}  // namespace

// MAX makes one row that switches the setting on enough, and an empty table gives 0. A failing
// query answers false, so the check on sent invoices then stays in force.
bool wijzigen_altijd_toegestaan(Db& db) {
    auto s = db.prepare("SELECT IFNULL(MAX(IsAllowCardsEdit), 0) FROM config");
    if (!s) return false;
    auto r = s->stap();
    return r && *r && s->geheel(0) != 0;
}

// The order of the tests decides the outcome. The final-invoice test comes before the setting that
// always allows changes, so that setting does not lift it; it lifts only the last test, whether
// the invoice was sent. An empty result means that the document may change.
Uitkomst<void> document_wijzigbaar_controleren(Db& db, std::int64_t handle) {
    std::int64_t soort = 0, status = 0;
    bool voorschotnota = false;
    {
        auto s = db.prepare("SELECT CardType, CardStatus, IFNULL(IsVoorschotNota, 0) <> 0 FROM cards WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(weigering(BESTAAT_NIET));
        soort = s->geheel(0);
        status = s->geheel(1);
        voorschotnota = s->geheel(2) != 0;
    }
    // Only kind 0 is restricted; other kinds may change without any of the tests below.
    if (soort != 0) return {};
    if (status == 4) {
        // A document with status 4 is still open while a session is registered as making it,
        // otherwise a new credit note could never be saved for the first time. It then goes on to
        // the remaining tests.
        auto sessie = onaf_document_sessie(db, handle);
        if (!sessie) return fout(sessie.error());
        if (!*sessie) return fout(weigering(CREDIT_VAST));
    } else if (status == 5) {
        // Status 5 is let through at once, before the final invoice or the log is looked at.
        return {};
    }
    if (voorschotnota) {
        auto e = eindnota_van_voorschot(db, handle);
        if (!e) return fout(e.error());
        if (*e) return fout(tekst_format(HEEFT_EINDNOTA, {{"e", (*e)->nummer}}));
    }
    if (wijzigen_altijd_toegestaan(db)) return {};
    // One log entry in any of these four categories marks the invoice as sent, however long ago it
    // was written.
    auto verstuurd = een_geheel(
        db, "SELECT EXISTS (SELECT 1 FROM cardactionlog WHERE CardsHandle = ?1 AND Category IN (5, 6, 7, 11))", handle);
    if (!verstuurd) return fout(verstuurd.error());
    if (verstuurd->value_or(0) != 0) return fout(weigering(VERSTUURD));
    return {};
}

namespace {

// The first half of the check: the input, whether the document is in creation, no empty
// document, valid dates. Reads only; runs before the transaction.
Uitkomst<DocumentOpslag> invoer_controleren(Db& db, std::int64_t handle, const Json& args) {
    auto invoer = documentinvoer_lezen(args);
    if (!invoer) return fout(invoer.error());
    DocumentOpslag o;
    o.handle = handle;
    o.kop = std::move(invoer->kop);
    o.regels = std::move(invoer->regels);
    // These refer to the records inside o, because the move has emptied the ones in invoer.
    const KopInvoer& kop = o.kop;
    const std::vector<RegelInvoer>& regels = o.regels;
    {
        auto s = db.prepare("SELECT UitOfferte FROM cardsindemaak WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        // The row alone puts the document in creation; UitOfferte may be NULL, and then no quote
        // is passed on.
        if (*r) o.in_de_maak = true, o.uit_offerte = s->geheel_optie(0);
    }

    // Saving without lines is refused for a document in creation and for one that has stored
    // lines, which would otherwise lose them all. A finished document that already has no lines
    // passes, so its header can still be changed.
    if (regels.empty()) {
        auto s = db.prepare(
            "SELECT CardType, EXISTS (SELECT 1 FROM cardlines l WHERE l.CardsHandle = c.CardsHandle), "
            "CardsHandleToOrigineel IS NOT NULL AND CardStatus = 4 FROM cards c WHERE c.CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(weigering(BESTAAT_NIET));
        if (o.in_de_maak || s->geheel(1) != 0) {
            const std::int64_t soort = s->geheel(0);
            // Tested from top to bottom: a document of kind 0 that points to an original and has
            // status 4 is called a credit note, while without those two it is an invoice. Kind 3
            // ends at invoice as well.
            const Drietal& naam = soort == 1                          ? NAAM_OFFERTE
                                  : soort == 2 || s->geheel(2) != 0 ? NAAM_CREDIT
                                  : soort == 4                      ? NAAM_ORDER
                                                                    : NAAM_FACTUUR;
            return fout(tekst_format(ZONDER_REGELS, {{"naam", std::string(tekst(naam))},
                                                     {"anders", o.in_de_maak ? std::string(tekst(ANNULEREN)) : ""}}));
        }
    }

    // The document date is required and checked untrimmed: an empty text or one with a space
    // around it is refused. The due date and the delivery dates may be blank, and their trimmed
    // copies serve only the check; the record keeps the text as it was read.
    if (!datum_geldig(db, kop.datum)) return fout(weigering(DATUM_FOUT));
    const auto verval = leeg_is_null(kop.vervaldatum);
    if (verval && !datum_geldig(db, *verval)) return fout(weigering(VERVAL_FOUT));
    for (std::size_t i = 0; i < regels.size(); ++i) {
        auto d = leeg_is_null(regels[i].datum_levering);
        if (d && !datum_geldig(db, *d)) return fout(tekst_format(LEVER_FOUT, {{"n", std::to_string(i + 1)}}));
    }
    return o;
}

// The second half, inside the transaction: may the document change, every line recalculated
// as the editor's preview did, a sound advance. Reads only.
Uitkomst<void> opslag_berekenen(Db& db, DocumentOpslag& o) {
    // This runs in the transaction that also writes, so the decision and the write rest on the
    // same state of the database. It is also where a missing document is refused when the input
    // has lines.
    if (auto w = document_wijzigbaar_controleren(db, o.handle); !w) return fout(w.error());
    auto d = regels_doorrekenen(db, o.handle, o.kop, o.regels);
    if (!d) return fout(d.error());
    if (d->voorschot) {
        const VoorschotData& v = *d->voorschot;
        // The advance is measured against the work total on its own VAT basis. The limit below
        // allows half a cent for rounding: an advance of 121.00 passes against a work total of
        // 120.996, but 121.01 against 121.00 is refused. Against a work total of -1000 an advance
        // of 1000 passes.
        const double werk = v.incl_btw ? v.werk_incl : v.werk_excl;
        if (v.waarde <= 0) return fout(weigering(VOORSCHOT_LEEG));
        // The limit of 100 holds only for a percentage; an amount of 250 goes on to the comparison
        // with the work total.
        if (!v.is_bedrag && v.waarde > 100) return fout(weigering(VOORSCHOT_PCT));
        // A credit note of an advance invoice has a negative work total: the sizes count.
        if (v.is_bedrag && std::fabs(v.waarde) > std::fabs(werk) + 0.005)
            return fout(tekst_format(VOORSCHOT_HOOG, {{"v", bedrag_komma(v.waarde)}, {"w", bedrag_komma(werk)}}));
    }
    // Kept in the record because document_opslaan takes the totals of its answer from it after the
    // commit.
    o.doorrekening = std::move(*d);
    return {};
}

}  // namespace

// Expects the caller to hold the state lock. Each return before the commit leaves the transaction
// uncommitted, so a refusal or a failed write stores nothing. The answer is built only once the
// commit has succeeded.
Uitkomst<Json> document_opslaan(Db& db, std::int64_t handle, const Json& args, std::string_view door) {
    auto o = invoer_controleren(db, handle, args);
    if (!o) return fout(o.error());
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    if (auto b = opslag_berekenen(db, *o); !b) return fout(b.error());
    // Everything so far only read and checked; the document store writes.
    auto g = document_schrijven(db, *o, door);
    if (!g) return fout(g.error());
    if (auto r = t.commit(); !r) return fout(r.error());

    // Absent handles become JSON null and not a missing key, and factuur_opslaan relies on that
    // when it reads the three handle keys.
    auto optie = [](const std::optional<std::int64_t>& v) { return v ? Json(*v) : Json(nullptr); };
    return Json{{"excl", o->doorrekening.totalen.excl},
                {"incl", o->doorrekening.totalen.incl},
                {"regels", o->regels.size()},
                {"weg", g->weg},
                {"uitOfferte", o->in_de_maak ? optie(o->uit_offerte) : Json(nullptr)},
                {"creditVan", optie(g->credit_van)},
                {"eindnotaVan", optie(g->eindnota_van)}};
}

Uitkomst<Opgeslagen> factuur_opslaan(DatabaseStaat& staat, const Diensten& diensten, const Aanroeper& wie,
                                     const Json& args) {
    auto handle = arg_geheel_getal(args, "cardsHandle");
    if (!handle) return fout(handle.error());
    const std::string sleutel = factuur_sleutel(*handle);
    SessieRegister& reg = sessie_register(staat);
    // Only another session's lock refuses the save; the lock of the caller's own session does not.
    if (auto ander = reg.bewerkt_door_ander(sleutel, wie.sessie))
        return fout(tekst_format(BEWERKT_DOOR, {{"n", *ander}}));

    // Declared outside the block so that the answer outlives the state lock, which is released at
    // the closing brace.
    Opgeslagen uit;
    {
        // The save's own locked phase: the edit lock above is looked at without the state lock
        // (edit locks come first), so the opdracht runs this function outside it.
        auto slot = staat_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        Db& db = staat.db;
        // The comparison is made only when the editor sends a version as text; without one the
        // save goes on unchecked against changes in between.
        if (args.is_object() && args.contains("versie") && args["versie"].is_string()) {
            // Loads the document as it is stored now and derives its version again. Any difference
            // from the version sent means that another save came in between, and writing would
            // overwrite it. This must come before document_opslaan, which changes the document
            // itself.
            auto doc = factuur_laden(db, diensten, *handle);
            if (!doc) return fout(doc.error());
            if (document_versie(*doc) != args["versie"].get<std::string>()) {
                auto door = reg.laatste_wijziger("factuur", *handle);
                return fout(tekst_format(INTUSSEN_GEWIJZIGD,
                                         {{"door", door_achtervoegsel(door ? std::optional<std::string_view>(*door)
                                                                           : std::nullopt)}}));
            }
        }
        // No value here means a NULL customer or a missing document. The second is refused in
        // document_opslaan, so the -1 in the notice below stands for a document without a
        // customer.
        auto klant = een_geheel(db, "SELECT KlantID FROM cards WHERE CardsHandle = ?1", *handle);
        if (!klant) return fout(klant.error());
        auto a = document_opslaan(db, *handle, args, wie.naam);
        if (!a) return fout(a.error());
        uit.antwoord = std::move(*a);
        // Reached only after a successful save: on a refusal the session keeps its lock and can
        // correct the input.
        reg.bewerkslot_vrijgeven(sleutel, wie.sessie);
        // The save can also touch the quote it came from, the credited invoice or the advance
        // invoice. For example, creditVan 17 releases this session's lock on document 17 and adds
        // a notice for it; a null is skipped.
        for (const char* k : {"uitOfferte", "creditVan", "eindnotaVan"}) {
            const Json& v = uit.antwoord[k];
            if (!v.is_number_integer()) continue;
            reg.bewerkslot_vrijgeven(factuur_sleutel(v.get<std::int64_t>()), wie.sessie);
            uit.meldingen.push_back(Melding{"factuur", v.get<std::int64_t>(), false});
        }
        uit.meldingen.push_back(Melding{"factuur", *handle, false});
        uit.meldingen.push_back(Melding{"klant", klant->value_or(-1), false});
    }
    return uit;
}

}  // namespace vz
