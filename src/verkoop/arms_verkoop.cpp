/*
 * Connects the sales requests of the dispatcher to the functions that do the work on documents.
 * Two locks meet here: an edit key per document, held by a session in the session register, and
 * the state lock, under which the database is used. An arm that makes a document from a source
 * takes the source's key before the state lock, and a successful change is followed by notices
 * about the document or its customer. Failures travel back as the error of an Uitkomst.
 * registreer_verkoop at the end declares the name, arguments, locking, notices and error kinds
 * that go with each arm.
 */
#include "verkoop/arms_verkoop.h"

#include "bedrijf/voorkeuren.h"
#include "kern/argumenten.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "verkoop/concepten.h"
#include "verkoop/creditnota.h"
#include "verkoop/documentopslag.h"
#include "verkoop/factuur.h"
#include "verkoop/factuur_bewerk.h"
#include "verkoop/factuur_nieuw.h"
#include "verkoop/factuur_opslaan.h"
#include "verkoop/factuur_wissen.h"
#include "verkoop/offertes.h"
#include "verkoop/voorschot.h"

namespace vz {

namespace {

// These labels name the document in the edit key, in the language of the request.
constexpr Drietal LABEL_DOCUMENT{"Dit document", "This document", "Dieses Dokument"};
constexpr Drietal LABEL_FACTUUR{"Deze factuur", "This invoice", "Diese Rechnung"};
constexpr Drietal LABEL_VOORSCHOT{"Deze voorschotnota", "This advance invoice", "Diese Vorschussrechnung"};
constexpr Drietal LABEL_OFFERTE{"Deze offerte", "This quote", "Dieses Angebot"};
constexpr Drietal LABEL_ORDER{"Deze orderbevestiging", "This order confirmation", "Diese Auftragsbestätigung"};
constexpr Drietal LABEL_CONCEPT{"Dit concept", "This draft", "Dieser Entwurf"};
// For an arm that learns the kind of document at run time. Its placeholders are {label} and
// {naam}, unlike the {n} of the fixed sentences below, so the two sorts cannot be swapped without
// changing the call.
constexpr Drietal LABEL_BEZIG{"{label} wordt nu bewerkt door {naam}. Probeer het straks opnieuw.",
                              "{label} is being edited by {naam}. Please try again later.",
                              "{label} wird gerade von {naam} bearbeitet. Bitte versuchen Sie es später erneut."};
// The sentences with {n} are filled in by bezet, which passes a value under that name alone.
constexpr Drietal FACTUUR_BEZIG{"Deze factuur wordt nu bewerkt door {n}. Probeer het straks opnieuw.",
                                "This invoice is being edited by {n}. Please try again later.",
                                "Diese Rechnung wird gerade von {n} bearbeitet. Bitte versuchen Sie es später erneut."};
constexpr Drietal OFFERTE_BEZIG{"Deze offerte wordt nu bewerkt door {n}. Probeer het straks opnieuw.",
                                "This quote is being edited by {n}. Please try again later.",
                                "Dieses Angebot wird gerade von {n} bearbeitet. Bitte versuchen Sie es später erneut."};
constexpr Drietal CONCEPT_BEZIG{"Dit concept wordt nu bewerkt door {n}. Probeer het straks opnieuw.",
                                "This draft is being edited by {n}. Please try again later.",
                                "Dieser Entwurf wird gerade von {n} bearbeitet. Bitte versuchen Sie es später erneut."};

// The order of the tests matters: reading a missing key from a const JSON object is not allowed,
// so contains comes before the index. A missing or non-integer value gives -1.
std::int64_t id_of_min1(const Json& v, const char* k) {
    return v.is_object() && v.contains(k) && v[k].is_number_integer() ? v[k].get<std::int64_t>() : -1;
}

// Before a document is made: discard those in creation by sessions that are gone.
void opruimen(Opdracht& op) { verlaten_documenten_opruimen(op.staat); }

// The refusal when another session holds the key; nothing when it is free or the caller's own.
std::optional<std::string> bezet(Opdracht& op, const std::string& sleutel, const Drietal& bezig) {
    // The caller's own session does not count as another, so a user who has the document open can
    // go on with it.
    if (auto naam = op.sessies().bewerkt_door_ander(sleutel, op.aanroeper.sessie))
        return tekst_format(bezig, {{"n", *naam}});
    return std::nullopt;
}

// The two notices of every opdracht that makes a document from another one.
Uitkomst<Json> nieuw_gemeld(Opdracht& op, Uitkomst<Json> a) {
    // A failed making is handed on untouched, so nobody is told of a document that does not exist.
    if (!a) return a;
    // The flag true marks the document as new; the customer was there already and gets false. Both
    // ids come from the answer of the making function.
    op.melden("factuur", id_of_min1(*a, "cardsHandle"), true);
    op.melden("klant", id_of_min1(*a, "klantId"), false);
    return a;
}

// Makes a document from the source whose key this session takes first (with `label`): the
// key is released when the making fails and kept on success, until the new document is saved
// or discarded.
template <class F>
Uitkomst<Json> uit_bron_maken(Opdracht& op, const std::string& sleutel, std::string_view label, F&& maken) {
    // Taken before the state lock and before anything is made. When it is refused, `maken` does
    // not run and no notice goes out.
    if (auto r = op.sessies().bewerkslot_nemen(sleutel, label, op.aanroeper); !r) return fout(r.error());
    // The state lock is released once the inner call returns, so nieuw_gemeld publishes its
    // notices outside it.
    return nieuw_gemeld(op, op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto a = maken(db);
        // Without this release a failed attempt would leave the source locked for other sessions,
        // with no new document whose saving or discarding could free it.
        if (!a) op.sessies().bewerkslot_vrijgeven(sleutel, op.aanroeper.sessie);
        return a;
    }));
}

// The editor asks this after every change: recalculate without saving. It takes no edit
// lock, writes nothing and publishes no notice; the handle is read under the state lock. Its
// answer is written as text, without a tree of an object per line.
Uitkomst<Json> arm_factuur_reken(Opdracht& op) {
    // The arm reads op.db() without calling op.vergrendeld, which goes with the Slotvorm::handler
    // of its declaration.
    return factuur_reken_geschreven(op.db(), op.geheel("cardsHandle"), op.args);
}

// Opens a document for reading, or for editing when `bewerken` is set. Reading takes no edit key,
// so it works while another session is editing.
Uitkomst<Json> arm_factuur(Opdracht& op) {
    const std::int64_t handle = op.geheel("cardsHandle");
    const bool bewerken = op.waar("bewerken");
    const std::string sleutel = factuur_sleutel(handle);
    if (bewerken) {
        // The key comes first, so that the content read below cannot be one that another session
        // is still editing.
        if (auto r = op.sessies().bewerkslot_nemen(sleutel, tekst(LABEL_DOCUMENT), op.aanroeper); !r)
            return fout(r.error());
    }
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto a = factuur_openen(db, op.diensten, handle, bewerken);
        // Gives back the key when opening fails, but just in the editing case, since a plain read
        // took none.
        if (!a && bewerken) op.sessies().bewerkslot_vrijgeven(sleutel, op.aanroeper.sessie);
        return a;
    });
}

// Three ways to a new document: a final invoice from the advance invoice in `eindnotaVan`, an
// advance invoice when `voorschot` is set, and otherwise a document of kind `soort`. The first
// takes precedence and does not look at `klantId`, `soort` or `voorschot`.
Uitkomst<Json> arm_factuur_nieuw(Opdracht& op) {
    opruimen(op);
    const auto bedrijf = op.geheel_optie("bedrijf");
    if (auto voorschot = op.geheel_optie("eindnotaVan")) {
        // The advance invoice stays locked for this session until its final invoice is saved or
        // discarded, so nobody changes what the final invoice deducts.
        return uit_bron_maken(op, factuur_sleutel(*voorschot), tekst(LABEL_VOORSCHOT), [&](Db& db) {
            return eindfactuur_maken(db, *voorschot, bedrijf, op.aanroeper.naam, op.aanroeper.sessie);
        });
    }
    // Without a final invoice to make, the customer is required.
    const auto klant = op.geheel_nagaan("klantId");
    if (!klant) return fout(klant.error());
    // Left out, the kind is 0, the same number that factuur_kopie accepts as its source kind.
    const std::int64_t soort = op.geheel_optie("soort").value_or(0);
    const bool voorschot = op.waar("voorschot");
    auto a = op.vergrendeld([&](Db& db) {
        if (voorschot) return voorschotnota_maken(db, *klant, bedrijf, op.aanroeper.naam, op.aanroeper.sessie);
        return nieuw_document_maken(db, *klant, static_cast<std::uint64_t>(soort), bedrijf, op.aanroeper.naam,
                                    op.aanroeper.sessie);
    });
    // The notices are sent here and not through nieuw_gemeld, because the customer is known from
    // the request and need not be read from the answer.
    if (!a) return a;
    op.melden("factuur", id_of_min1(*a, "cardsHandle"), true);
    op.melden("klant", *klant, false);
    return a;
}

// factuur_opslaan handles the locking itself, so this arm hands it the state, the services and the
// caller instead of a database.
Uitkomst<Json> arm_factuur_opslaan(Opdracht& op) {
    auto u = factuur_opslaan(op.staat, op.diensten, op.aanroeper, op.args);
    if (!u) return fout(u.error());
    // The save decides which notices are due and returns them as a list; they are published after
    // it has succeeded. The kind is moved out of the list, which is not used again.
    for (auto& m : u->meldingen) op.melden(std::move(m.soort), m.id, m.nieuw);
    return std::move(u->antwoord);
}

// Closing the editor just gives back the edit key. The database is not touched, and the answer is
// null.
Uitkomst<Json> arm_factuur_sluit(Opdracht& op) {
    const std::int64_t handle = op.geheel("cardsHandle");
    op.sessies().bewerkslot_vrijgeven(factuur_sleutel(handle), op.aanroeper.sessie);
    return Json(nullptr);
}

// The credited invoice is the source here, so its key stays with this session while the credit
// note is in creation, and arm_factuur_weggooien gives it back when the note is discarded.
Uitkomst<Json> arm_factuur_crediteren(Opdracht& op) {
    opruimen(op);
    const std::int64_t handle = op.geheel("cardsHandle");
    return uit_bron_maken(op, factuur_sleutel(handle), tekst(LABEL_FACTUUR), [&](Db& db) {
        return factuur_crediteren(db, handle, op.aanroeper.naam, op.aanroeper.sessie);
    });
}

// Discards a document that is still in creation by this session. The answer is false, without an
// error, when there was nothing of this session to discard.
Uitkomst<Json> arm_factuur_weggooien(Opdracht& op) {
    const std::int64_t handle = op.geheel("cardsHandle");
    SessieRegister& reg = op.sessies();
    // The document's own key goes first and whatever follows, also when the answer turns out to be
    // false.
    reg.bewerkslot_vrijgeven(factuur_sleutel(handle), op.aanroeper.sessie);
    // Filled inside the lock and read after it, because the keys and the notice are dealt with
    // once the database work is done.
    std::optional<Weggegooid> weg;
    std::optional<std::int64_t> gecrediteerd, voorschot;
    auto r = op.vergrendeld([&](Db& db) -> Uitkomst<bool> {
        auto sessie = onaf_document_sessie(db, handle);
        if (!sessie) return fout(sessie.error());
        // A document without a creating session, or with another one, is left alone. This keeps
        // one user from discarding what a colleague is still making.
        if (!*sessie || **sessie != op.aanroeper.sessie) return false;
        {
            // The link to the credited invoice is read before the discarding, as the row that
            // holds it may be gone afterwards. The block ends the statement before the next
            // database calls.
            auto s = db.prepare("SELECT CardsHandleToOrigineel FROM cards WHERE CardsHandle = ?1");
            if (!s) return fout(s.error());
            s->bind(1, handle);
            auto st = s->stap();
            if (!st) return fout(st.error());
            if (*st) gecrediteerd = s->geheel_optie(0);
        }
        // The deducted advance invoice is looked up before the discarding for the same reason.
        auto v = verrekende_voorschotnota(db, handle);
        if (!v) return fout(v.error());
        voorschot = *v;
        auto w = factuur_weggooien(db, handle);
        if (!w) return fout(w.error());
        weg = *w;
        return weg.has_value();
    });
    if (!r) return fout(r.error());
    if (!*r) return Json(false);
    // The counterpart of uit_bron_maken, which kept the source's key on success. The sources may
    // be a quote, a credited invoice or an advance invoice; those that are absent are skipped.
    for (const auto& bron : {weg->uit_offerte, gecrediteerd, voorschot})
        if (bron) reg.bewerkslot_vrijgeven(factuur_sleutel(*bron), op.aanroeper.sessie);
    op.melden("klant", weg->klant_id, false);
    return Json(true);
}

// Makes an arm that copies a document of the given kinds. The list is captured by value, because
// the returned arm is called long after this function has ended. No edit key is asked for on the
// source.
Arm arm_document_kopie(std::vector<std::int64_t> soorten) {
    return [soorten](Opdracht& op) -> Uitkomst<Json> {
        opruimen(op);
        const auto klant = op.geheel_optie("klantId");
        const auto bedrijf = op.geheel_optie("bedrijf");
        const std::int64_t bron = op.geheel("cardsHandle");
        return nieuw_gemeld(op, op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
            return document_kopie(db, bron, soorten, klant, bedrijf, op.aanroeper.naam, op.aanroeper.sessie);
        }));
    };
}

// Makes an invoice from a quote or an order confirmation. With `controle` set it just reports
// whether the source is free, so the screen can ask beforehand.
Uitkomst<Json> arm_factuur_uit_offerte(Opdracht& op) {
    opruimen(op);
    const std::int64_t handle = op.geheel("cardsHandle");
    const std::string sleutel = factuur_sleutel(handle);
    // The kind is read to choose the right word in messages. A missing row gives -1, and that or a
    // failed read leads to the quote label; a real problem with the source is left to the making
    // below.
    auto soort_bron = op.vergrendeld([&](Db& db) -> Uitkomst<std::int64_t> {
        auto s = db.prepare("SELECT CardType FROM cards WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        return *r ? s->geheel(0) : -1;
    });
    const std::string label(tekst(soort_bron && *soort_bron == 4 ? LABEL_ORDER : LABEL_OFFERTE));
    // The check takes no key, so a true answer reserves nothing: the later request still has to
    // win the key in uit_bron_maken.
    if (op.waar("controle")) {
        if (auto naam = op.sessies().bewerkt_door_ander(sleutel, op.aanroeper.sessie))
            return fout(tekst_format(LABEL_BEZIG, {{"label", label}, {"naam", *naam}}));
        return Json(true);
    }
    const std::int64_t soort = op.geheel_optie("soort").value_or(0);
    // The lambda captures by reference, which holds because uit_bron_maken runs it before it
    // returns.
    return uit_bron_maken(op, sleutel, label, [&](Db& db) {
        return factuur_uit_offerte(db, handle, soort, op.geheel_optie("bedrijf"), op.aanroeper.naam,
                                   op.aanroeper.sessie);
    });
}

// Like arm_document_kopie, but concept_kopie gets no list of kinds.
Uitkomst<Json> arm_concept_kopie(Opdracht& op) {
    opruimen(op);
    const auto klant = op.geheel_optie("klantId");
    const auto bedrijf = op.geheel_optie("bedrijf");
    const std::int64_t bron = op.geheel("cardsHandle");
    return nieuw_gemeld(op, op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        return concept_kopie(db, bron, klant, bedrijf, op.aanroeper.naam, op.aanroeper.sessie);
    }));
}

// The key of the draft is held while its successor is being made. With `controle` set, the arm
// stops after asking whether another session has the draft.
Uitkomst<Json> arm_concept_omzetten(Opdracht& op) {
    opruimen(op);
    const std::int64_t handle = op.geheel("cardsHandle");
    const std::string sleutel = factuur_sleutel(handle);
    if (op.waar("controle")) {
        if (auto m = bezet(op, sleutel, CONCEPT_BEZIG)) return fout(*m);
        return Json(true);
    }
    // When `naar` is missing the lambda returns an error, and uit_bron_maken then gives the key
    // back.
    return uit_bron_maken(op, sleutel, tekst(LABEL_CONCEPT), [&](Db& db) -> Uitkomst<Json> {
        // Asked for only once the draft is taken.
        auto naar = op.geheel_nagaan("naar");
        if (!naar) return fout(naar.error());
        return concept_omzetten(db, handle, *naar, op.geheel_optie("bedrijf"), op.aanroeper.naam,
                                op.aanroeper.sessie);
    });
}

// An arm that changes one saved document which another session must not have open; the
// handler gives the document's customer. The answer is true.
template <class F>
Uitkomst<Json> bestaand_wijzigen(Opdracht& op, const Drietal& bezig, bool slot_vrijgeven, F&& handler) {
    const std::int64_t handle = op.geheel("cardsHandle");
    const std::string sleutel = factuur_sleutel(handle);
    // Asks whether the key is free but does not take it. The refusal comes before the state lock
    // is requested.
    if (auto m = bezet(op, sleutel, bezig)) return fout(*m);
    auto klant = op.vergrendeld([&](Db& db) { return handler(db, handle); });
    if (!klant) return fout(klant.error());
    // Reached on success alone: after a failure the document still stands, and a session that had
    // it open keeps its key.
    if (slot_vrijgeven) op.sessies().bewerkslot_vrijgeven(sleutel, op.aanroeper.sessie);
    // Marked false, for a document that changed or went rather than a new one.
    op.melden("factuur", handle, false);
    op.melden("klant", *klant, false);
    return Json(true);
}

// The key is released because the draft it belongs to has been deleted.
Uitkomst<Json> arm_concept_verwijderen(Opdracht& op) {
    return bestaand_wijzigen(op, CONCEPT_BEZIG, true, [](Db& db, std::int64_t h) { return concept_verwijderen(db, h); });
}

// The key is left as it is, so a session that has the quote open itself can change the status and
// go on editing.
Uitkomst<Json> arm_offerte_status(Opdracht& op) {
    return bestaand_wijzigen(op, OFFERTE_BEZIG, false, [&](Db& db, std::int64_t h) -> Uitkomst<std::int64_t> {
        // Asked for only once nobody else has the quote open.
        auto status = op.geheel_nagaan("status");
        if (!status) return fout(status.error());
        return offerte_status(db, h, *status, op.aanroeper.naam);
    });
}

// Deletes an invoice in two steps. The first finds out which documents are involved, so that their
// keys can be checked; the second does the work. With `controle` set the outcome of the first step
// is the answer and nothing is deleted.
Uitkomst<Json> arm_factuur_wissen(Opdracht& op) {
    const std::int64_t handle = op.geheel("cardsHandle");
    auto controle = op.vergrendeld([&](Db& db) { return factuur_wissen_controle(db, handle); });
    if (!controle) return fout(controle.error());
    SessieRegister& reg = op.sessies();
    std::vector<std::int64_t> sleutels;
    // The original is not in the list of deleted documents but is touched by the deletion, so
    // nobody else may have it open either.
    if (controle->origineel) sleutels.push_back(*controle->origineel_handle);
    sleutels.insert(sleutels.end(), controle->gewist.begin(), controle->gewist.end());
    // The whole list is checked before the deletion starts, so one document in use elsewhere
    // refuses the request with no part of it done.
    for (auto h : sleutels)
        if (auto m = bezet(op, factuur_sleutel(h), FACTUUR_BEZIG)) return fout(*m);
    // Placed after the key check, so that a trial run also reports that a document is being
    // edited.
    if (op.waar("controle")) return factuur_wissen_uitkomst(*controle);
    // This is a separate turn under the state lock with a result of its own; the releases, notices
    // and answer below therefore use `w` and not the earlier check.
    auto w = op.vergrendeld([&](Db& db) { return factuur_wissen(db, handle, op.aanroeper.naam); });
    if (!w) return fout(w.error());
    for (auto h : w->gewist) {
        reg.bewerkslot_vrijgeven(factuur_sleutel(h), op.aanroeper.sessie);
        op.melden("factuur", h, false);
    }
    // The original remains, so it gets a notice but its key is not released.
    if (w->origineel) op.melden("factuur", *w->origineel_handle, false);
    op.melden("klant", w->klant_id, false);
    return factuur_wissen_uitkomst(*w);
}

Uitkomst<Json> arm_bedrijven(Opdracht& op) { return bedrijven(op.db()); }

Uitkomst<Json> arm_facturen(Opdracht& op) { return facturen_lijst(op.db(), op.diensten, op.geheel("klantId")); }

// The general document options written onto every document ({aantal: documents changed}).
Uitkomst<Json> arm_voorkeuren_toepassen(Opdracht& op) {
    Db& db = op.db();
    // Comes first, so that a failure to lay down the columns ends the request before
    // documentopties_toepassen starts.
    if (auto u = voorkeurkolommen_aanleggen(db); !u) return fout(u.error());
    auto n = documentopties_toepassen(db);
    if (!n) return fout(n.error());
    return Json{{"aantal", *n}};
}

}  // namespace

namespace {

// The optional module "orders" is in use once order confirmations exist.
std::int64_t orders_stand(Db& db) {
    // A failed query counts as 0, the same as having no order confirmations.
    auto s = db.prepare("SELECT COUNT(*) FROM cards WHERE CardType = 4");
    if (!s) return 0;
    auto r = s->stap();
    return (r && *r) ? s->geheel(0) : 0;
}

// The quotes (1) or orders (4); with `eerste`, only the list's first screenful of that many rows,
// and with `totalen` true beside it the whole list's count and sums.
Verklaring offertes_verklaring(std::string_view naam, std::int32_t soort) {
    // Serves quotes and orders with one declaration; `soort` is captured by value because the arm
    // outlives this call. Without `eerste` the full list is given and `totalen` has no effect.
    return {.naam = naam,
            .args = {arg::geheel_optie("eerste"), arg::vlag("totalen")},
            .slot = Slotvorm::handler,
            .arm = [soort](Opdracht& op) {
                const auto eerste = op.geheel_optie("eerste");
                return eerste ? offertes_eerste(op.db(), soort, *eerste, op.waar("totalen"))
                              : offertes_lijst(op.db(), soort);
            }};
}

}  // namespace

// In this table, arms with Slotvorm::handler use op.db() directly, and those that name no slot use
// op.vergrendeld or, for saving, leave the locking to factuur_opslaan. An arm that moves from one
// way to the other needs its declaration changed with it.
void registreer_verkoop(ArmRegister& r) {
    using F = Foutsoort;
    r.modulestand("orders", orders_stand);
    r.opdracht({.naam = "factuur_reken",
                .args = {arg::geheel("cardsHandle")},
                .slot = Slotvorm::handler,
                .fouten = {F::niet_gevonden},
                .arm = arm_factuur_reken});
    r.opdracht({.naam = "factuur",
                .args = {arg::geheel("cardsHandle"), arg::vlag("bewerken")},
                .fouten = {F::niet_gevonden, F::conflict},
                .arm = arm_factuur});
    // `klantId` is optional here because a final invoice does not need it; the arm itself refuses
    // its absence in the other cases.
    r.opdracht({.naam = "factuur_nieuw",
                .args = {arg::geheel_optie("bedrijf"), arg::geheel_optie("eindnotaVan"), arg::geheel_optie("klantId"),
                         arg::geheel_optie("soort"), arg::vlag("voorschot")},
                .meldingen = {"factuur", "klant"},
                .fouten = {F::niet_gevonden, F::conflict},
                .arm = arm_factuur_nieuw});
    // The save checks the edit lock before it takes the state lock for its own part.
    r.opdracht({.naam = "factuur_opslaan",
                .args = {arg::geheel("cardsHandle"), arg::tekst_optie("versie")},
                .meldingen = {"factuur", "klant"},
                .fouten = {F::niet_gevonden, F::conflict},
                .arm = arm_factuur_opslaan});
    // No slot is needed, since the arm works on the session register alone.
    r.opdracht({.naam = "factuur_sluit", .args = {arg::geheel("cardsHandle")}, .slot = Slotvorm::geen, .arm = arm_factuur_sluit});
    r.opdracht({.naam = "factuur_crediteren",
                .args = {arg::geheel("cardsHandle")},
                .wachten = {Wachtsoort::document},
                .meldingen = {"factuur", "klant"},
                .fouten = {F::niet_gevonden, F::conflict},
                .arm = arm_factuur_crediteren});
    // Announces the customer but no document, matching the single notice that the arm sends.
    r.opdracht({.naam = "factuur_weggooien",
                .args = {arg::geheel("cardsHandle")},
                .meldingen = {"klant"},
                .fouten = {F::niet_gevonden},
                .arm = arm_factuur_weggooien});
    // Shared by the three copying requests, which read the same arguments.
    const std::vector<Argument> kopie_args{arg::geheel_optie("klantId"), arg::geheel_optie("bedrijf"),
                                           arg::geheel("cardsHandle")};
    r.opdracht({.naam = "factuur_kopie",
                .args = kopie_args,
                .wachten = {Wachtsoort::document},
                .meldingen = {"factuur", "klant"},
                .fouten = {F::niet_gevonden},
                .arm = arm_document_kopie({0})});
    // Accepts both quotes (1) and order confirmations (4) as source, where factuur_kopie accepts
    // kind 0.
    r.opdracht({.naam = "offerte_kopie",
                .args = kopie_args,
                .meldingen = {"factuur", "klant"},
                .fouten = {F::niet_gevonden},
                .arm = arm_document_kopie({1, 4})});
    r.opdracht({.naam = "factuur_uit_offerte",
                .args = {arg::geheel("cardsHandle"), arg::vlag("controle"), arg::geheel_optie("soort"),
                         arg::geheel_optie("bedrijf")},
                .meldingen = {"factuur", "klant"},
                .fouten = {F::niet_gevonden, F::conflict},
                .arm = arm_factuur_uit_offerte});
    r.opdracht({.naam = "concept_kopie",
                .args = kopie_args,
                .meldingen = {"factuur", "klant"},
                .fouten = {F::niet_gevonden},
                .arm = arm_concept_kopie});
    // The target kind is asked for only once the draft is taken.
    r.opdracht({.naam = "concept_omzetten",
                .args = {arg::geheel("cardsHandle"), arg::vlag("controle"), arg::geheel_optie("naar"),
                         arg::geheel_optie("bedrijf")},
                .meldingen = {"factuur", "klant"},
                .fouten = {F::niet_gevonden, F::conflict},
                .arm = arm_concept_omzetten});
    r.opdracht({.naam = "concept_verwijderen",
                .args = {arg::geheel("cardsHandle")},
                .meldingen = {"factuur", "klant"},
                .fouten = {F::niet_gevonden, F::conflict},
                .arm = arm_concept_verwijderen});
    // The status is asked for only once nobody else has the quote open.
    r.opdracht({.naam = "offerte_status",
                .args = {arg::geheel("cardsHandle"), arg::geheel_optie("status")},
                .meldingen = {"factuur", "klant"},
                .fouten = {F::niet_gevonden, F::conflict},
                .arm = arm_offerte_status});
    r.opdracht({.naam = "factuur_wissen",
                .args = {arg::geheel("cardsHandle"), arg::vlag("controle")},
                .wachten = {Wachtsoort::document},
                .tabellen = {"banktransacties"},
                .meldingen = {"factuur", "klant"},
                .fouten = {F::niet_gevonden, F::conflict},
                .arm = arm_factuur_wissen});
    // From here on the arms send no notices and declare none.
    r.opdracht({.naam = "voorkeuren_toepassen", .slot = Slotvorm::handler, .arm = arm_voorkeuren_toepassen});
    r.opdracht({.naam = "bedrijven", .slot = Slotvorm::handler, .arm = arm_bedrijven});
    r.opdracht({.naam = "facturen",
                .args = {arg::geheel("klantId")},
                .slot = Slotvorm::handler,
                .arm = arm_facturen});
    r.opdracht(offertes_verklaring("offertes", 1));
    r.opdracht(offertes_verklaring("orders", 4));
    r.opdracht({.naam = "concepten",
                .slot = Slotvorm::handler,
                .arm = [](Opdracht& op) { return concepten_lijst(op.db()); }});
}

}  // namespace vz
