/*
 * Ties stored bank transactions to invoices and expenses, undoes those ties, and marks
 * transactions or IBANs as ignored. The state lives in `banktransacties`: Status is 'nieuw',
 * 'verwerkt' or 'genegeerd', and CardsHandle, BetalingID and UitgaveID say what a processed row
 * belongs to. The linking and unlinking commands check their ids, open a Transactie, read the
 * current state, refuse what does not fit, write, and commit last, so an early return never
 * reaches the commit. A processed row has to be unlinked before it can be linked elsewhere or
 * ignored. bank_koppelen_uitgave opens no transaction of its own and relies on its caller's.
 */
#include "bank/koppelen.h"

#include <algorithm>

#include "betalingen/betalingen.h"
#include "betalingen/geld.h"
#include "db/hulp.h"
#include "kern/argumenten.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "verkoop/factuur_nieuw.h"

namespace vz {

namespace {

constexpr Drietal AL_VERWERKT{"Deze transactie is al verwerkt; ontkoppel hem eerst.",
                              "This transaction has already been processed; unlink it first.",
                              "Diese Transaktion ist bereits verarbeitet; trennen Sie sie zuerst."};
constexpr Drietal IS_VERWERKT{"Deze transactie is verwerkt; ontkoppel hem eerst.",
                              "This transaction has been processed; unlink it first.",
                              "Diese Transaktion ist verarbeitet; trennen Sie sie zuerst."};
constexpr Drietal GEEN_AF{"Alleen een afschrijving kan bij een uitgave horen.",
                          "Only a debit (outgoing amount) can belong to an expense.",
                          "Nur eine Abbuchung (Ausgang) kann zu einer Ausgabe gehören."};
constexpr Drietal GEEN_BIJ{"Alleen een bijschrijving kan bij een factuur horen.",
                           "Only a credit (incoming amount) can belong to an invoice.",
                           "Nur eine Gutschrift (Eingang) kann zu einer Rechnung gehören."};
constexpr Drietal UITGAVE_WEG{"Deze uitgave bestaat niet (meer).", "This expense no longer exists.",
                              "Diese Ausgabe gibt es nicht (mehr)."};
constexpr Drietal FACTUUR_WEG{"Deze factuur bestaat niet (meer).", "This invoice no longer exists.",
                              "Diese Rechnung gibt es nicht (mehr)."};
constexpr Drietal GEEN_FACTUUR{"Alleen aan een factuur koppelen.", "Only link to an invoice.",
                               "Nur mit einer Rechnung verknüpfen."};
constexpr Drietal ANDERE_VALUTA{
    "Deze transactie is in {a} en factuur {nr} in {b}; die kunnen niet aan elkaar gekoppeld worden.",
    "This transaction is in {a} and invoice {nr} in {b}; they cannot be linked.",
    "Diese Transaktion ist in {a} und Rechnung {nr} in {b}; sie können nicht verknüpft werden."};
constexpr Drietal IN_DE_MAAK{"Deze factuur is nog in de maak; sla hem eerst op.",
                             "This invoice is still being created; save it first.",
                             "Diese Rechnung wird noch erstellt; speichern Sie sie zuerst."};
constexpr Drietal AL_BETAALD{"Factuur {nr} is al helemaal betaald.", "Invoice {nr} has already been paid in full.",
                             "Rechnung {nr} ist bereits vollständig bezahlt."};
constexpr Drietal GECREDITEERD{
    "Deze factuur is gecrediteerd; de betalingen blijven zoals ze waren toen de creditfactuur gemaakt werd.",
    "This invoice has been credited; the payments stay as they were when the credit note was created.",
    "Diese Rechnung wurde gutgeschrieben; die Zahlungen bleiben so, wie sie bei der Erstellung der Gutschrift waren."};
constexpr Drietal GEEN_IBAN{"Deze transactie heeft geen IBAN.", "This transaction has no IBAN.",
                            "Diese Transaktion hat keine IBAN."};

// Amounts are doubles, so one cent is tested against a value just below it: 0.01 counts as an
// amount, a rounding remainder such as 0.004 counts as nothing. It decides both the direction of a
// transaction and whether an invoice is still open.
constexpr double DREMPEL = 0.00999;

// T is the success type of the function that refuses, so the message can be returned directly; the
// default void fits helpers without a value.
template <class T = void>
Uitkomst<T> melding(const Drietal& d) {
    return fout(std::string(tekst(d)));
}

// Puts a failed statement's error through bank_fout once, so callers pass r.error() on without
// wrapping it again.
Uitkomst<void> db_stap(Uitkomst<void> r) {
    if (!r) return fout(bank_fout(r.error()));
    return {};
}

// "SELECT IFNULL(KlantID, 0) FROM cards WHERE CardsHandle = ?1", 0 without a row.
Uitkomst<std::int64_t> factuur_klant_lezen(Db& db, std::int64_t handle) {
    // An invoice without a customer and an invoice that is gone both give 0; the caller cannot
    // tell them apart.
    auto s = db.prepare("SELECT IFNULL(KlantID, 0) FROM cards WHERE CardsHandle = ?1");
    if (!s) return fout(bank_fout(s.error()));
    s->bind(1, handle);
    auto r = s->stap();
    if (!r) return fout(bank_fout(r.error()));
    return *r ? s->geheel(0) : 0;
}

// A document still being created is refused with IN_DE_MAAK.
Uitkomst<void> niet_in_de_maak(Db& db, std::int64_t handle) {
    // Used when a payment is added and when one is removed, so neither happens to a document that
    // is still being made.
    auto sessie = onaf_document_sessie(db, handle);
    if (!sessie) return fout(bank_fout(sessie.error()));
    if (*sessie) return melding(IN_DE_MAAK);
    return {};
}

// `aan` counts as true unless it is exactly false.
bool aan_van(const Json& args) {
    // Arguments that are no object, a missing key, null, 0 and the text "false" all mean true;
    // only the JSON value false switches off.
    if (!args.is_object()) return true;
    auto it = args.find("aan");
    return !(it != args.end() && it->is_boolean() && !it->get<bool>());
}

}  // namespace

Uitkomst<std::int64_t> bank_arg_id(const Json& args, std::string_view sleutel) {
    // A negative number gets the same message as a missing one. Zero passes here and is left to
    // the lookups that follow.
    auto v = arg_geheel_getal_optie(args, sleutel);
    if (!v || *v < 0) return fout(ontbreekt(sleutel));
    return *v;
}

Uitkomst<UitgaveGekoppeld> bank_koppelen_uitgave(Db& db, std::int64_t transactie, std::int64_t uitgave,
                                                 const InboxBetaald& inbox_betaald) {
    auto stand = bank_transactie_lezen(db, transactie);
    if (!stand) return fout(stand.error());
    if (stand->status == "verwerkt") return melding<UitgaveGekoppeld>(AL_VERWERKT);
    // The negated comparison refuses zero, credits and NaN alike: -12.50 passes, 0 and 12.50 do
    // not.
    if (!(stand->bedrag < -DREMPEL)) return melding<UitgaveGekoppeld>(GEEN_AF);
    UitgaveGekoppeld uit;
    {
        // The existence of the expense is settled before the first write, because the UPDATE below
        // would simply match no row for an unknown ID and report no error.
        auto s = db.prepare("SELECT Titel FROM uitgaven WHERE ID = ?1");
        if (!s) return fout(bank_fout(s.error()));
        s->bind(1, uitgave);
        auto r = s->stap();
        if (!r) return fout(bank_fout(r.error()));
        if (!*r) return melding<UitgaveGekoppeld>(UITGAVE_WEG);
        uit.titel = s->tekst(0);
    }
    // The condition IsBetaald = 0 gives the change count its meaning: an expense that was paid
    // before matches no row, and nieuw_betaald stays false.
    if (auto r = db_stap(db.uitvoeren("UPDATE uitgaven SET IsBetaald = 1 WHERE ID = ?1 AND IsBetaald = 0", uitgave)); !r)
        return fout(r.error());
    // Read before inbox_betaald runs, since a write there would replace the connection's change
    // count.
    uit.nieuw_betaald = db.wijzigingen() > 0;
    // An empty function is allowed and skips this step. An error from it stops the link halfway,
    // with the expense already set paid, and the caller's rollback has to undo that.
    if (inbox_betaald)
        if (auto r = inbox_betaald(db, uitgave); !r) return fout(r.error());
    // Clearing CardsHandle and BetalingID keeps one row from pointing at an invoice and an expense
    // together.
    if (auto r = db_stap(db.uitvoeren("UPDATE banktransacties SET Status = 'verwerkt', UitgaveID = ?2, CardsHandle = NULL, "
                                      "BetalingID = NULL WHERE ID = ?1",
                                      transactie, uitgave));
        !r)
        return fout(r.error());
    return uit;
}

Uitkomst<void> bank_status_herstellen(Db& db, std::int64_t uitgave) {
    // Without this check the UPDATE would fail on a missing table, and the expense delete around
    // it would fail with it.
    auto bestaat = tabel_bestaat(db, "banktransacties");
    if (!bestaat) return fout(bank_fout(bestaat.error()));
    if (!*bestaat) return {};
    // Several transactions may hang on one expense; they are all released. CardsHandle and
    // BetalingID need no reset, as linking to an expense already made them NULL.
    return db_stap(db.uitvoeren(
        "UPDATE banktransacties SET Status = 'nieuw', UitgaveID = NULL WHERE UitgaveID = ?1 AND Status = 'verwerkt'",
        uitgave));
}

Uitkomst<BankAntwoord> bank_koppelen(Db& db, const Json& args) {
    auto id = bank_arg_id(args, "id");
    if (!id) return fout(id.error());
    auto handle = bank_arg_id(args, "cardsHandle");
    if (!handle) return fout(handle.error());

    // Opened before the state is read, so what the checks find still holds when the payment is
    // written.
    Transactie tr(db);
    if (tr.beginfout()) return fout(bank_fout(*tr.beginfout()));
    auto stand = bank_transactie_lezen(db, *id);
    if (!stand) return fout(stand.error());
    if (stand->status == "verwerkt") return melding<BankAntwoord>(AL_VERWERKT);
    // An amount of 0 is neither credit nor debit: this test and the one for expenses both refuse
    // it.
    if (!(stand->bedrag > DREMPEL)) return melding<BankAntwoord>(GEEN_BIJ);

    std::int64_t soort = 0;
    double openstaand = 0;
    std::string nummer, factuurvaluta, valuta;
    {
        // The open amount comes from `factuurstand`. Through the inner join, a document without a
        // row there is reported as gone, just like an unknown handle. CardID serves as the number
        // when FullCardID is empty.
        auto s = db.prepare(
            "SELECT c.CardType, f.Openstaand, CASE WHEN c.FullCardID = '' THEN CAST(c.CardID AS TEXT) ELSE c.FullCardID END, "
            "IFNULL(c.Valuta, '') FROM cards c JOIN factuurstand f ON f.CardsHandle = c.CardsHandle WHERE c.CardsHandle = ?1");
        if (!s) return fout(bank_fout(s.error()));
        s->bind(1, *handle);
        auto r = s->stap();
        if (!r) return fout(bank_fout(r.error()));
        if (!*r) return melding<BankAntwoord>(FACTUUR_WEG);
        soort = s->geheel(0), openstaand = s->getal(1), nummer = s->tekst(2), factuurvaluta = s->tekst(3);
    }
    if (soort != 0) return melding<BankAntwoord>(GEEN_FACTUUR);
    {
        auto s = db.prepare("SELECT Valuta FROM banktransacties WHERE ID = ?1");
        if (!s) return fout(bank_fout(s.error()));
        s->bind(1, *id);
        auto r = s->stap();
        if (!r) return fout(bank_fout(r.error()));
        if (*r) valuta = s->tekst(0);
    }
    // Both currencies pass through valuta_of_eur, so the comparison and the message use the same
    // form. Nothing is converted further down: the two amounts are compared and subtracted as they
    // stand.
    if (valuta_of_eur(valuta) != valuta_of_eur(factuurvaluta))
        return fout(tekst_format(ANDERE_VALUTA,
                                 {{"a", valuta_of_eur(valuta)}, {"nr", nummer}, {"b", valuta_of_eur(factuurvaluta)}}));
    if (auto r = niet_in_de_maak(db, *handle); !r) return fout(r.error());
    // An open amount below a cent, or a negative one, counts as paid. Together with the test on
    // the credit this keeps a payment of zero or less from being written.
    if (openstaand < DREMPEL) return fout(tekst_format(AL_BETAALD, {{"nr", nummer}}));

    // Pays no more than is still open. A credit of 121.00 on an invoice with 100.00 open gives
    // betaling 100.00 and teveel 21.00; a credit of 50.00 gives betaling 50.00 and teveel 0.
    const double betaling = decimaal_afronden(std::min(openstaand, stand->bedrag), 4);
    // Makes sure the payment method named in the payment below exists; on later links the conflict
    // clause leaves the present row as it is.
    if (auto r = db_stap(db.uitvoeren("INSERT INTO betaalwijzen (Naam) VALUES (?1) ON CONFLICT (Naam) DO NOTHING", "Bank"));
        !r)
        return fout(r.error());
    // CreditCardsHandle NULL marks a plain payment. bank_ontkoppelen looks for exactly that before
    // it deletes one.
    if (auto r = db_stap(db.uitvoeren("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan, "
                                      "CreditCardsHandle) VALUES (?1, ?2, ?3, ?4, NULL)",
                                      *handle, betaling, "Bank", stand->datum));
        !r)
        return fout(r.error());
    // Taken before any other INSERT can replace it. BetalingID then names this one payment, so
    // unlinking need not search by amount or date.
    const std::int64_t betaling_id = db.laatste_id();
    if (auto r = db_stap(db.uitvoeren(
            "UPDATE banktransacties SET Status = 'verwerkt', CardsHandle = ?2, BetalingID = ?3 WHERE ID = ?1", *id,
            *handle, betaling_id));
        !r)
        return fout(r.error());
    // Needed only for the answer, but read before the commit, so that a failure here still undoes
    // the link.
    auto klant = factuur_klant_lezen(db, *handle);
    if (!klant) return fout(klant.error());
    if (auto c = tr.commit(); !c) return fout(bank_fout(c.error()));
    return BankAntwoord{Json{{"cardsHandle", *handle},
                             {"nummer", nummer},
                             {"bedrag", betaling},
                             {"teveel", decimaal_afronden(stand->bedrag - betaling, 2)}},
                        {{*handle, *klant}},
                        {}};
}

Uitkomst<BankAntwoord> bank_koppelen_uitgave_opdracht(Db& db, const Json& args, const InboxBetaald& inbox_betaald) {
    auto id = bank_arg_id(args, "id");
    if (!id) return fout(id.error());
    auto uitgave = bank_arg_id(args, "uitgaveId");
    if (!uitgave) return fout(uitgave.error());
    Transactie tr(db);
    if (tr.beginfout()) return fout(bank_fout(*tr.beginfout()));
    auto k = bank_koppelen_uitgave(db, *id, *uitgave, inbox_betaald);
    if (!k) return fout(k.error());
    // The commit follows the inbox step, so a failure there also takes back the paid mark and the
    // link.
    if (auto c = tr.commit(); !c) return fout(bank_fout(c.error()));
    return BankAntwoord{Json{{"uitgaveId", *uitgave}, {"titel", k->titel}, {"betaaldGezet", k->nieuw_betaald}}, {}, {*uitgave}};
}

Uitkomst<BankAntwoord> bank_ontkoppelen(Db& db, const Json& args) {
    auto id = bank_arg_id(args, "id");
    if (!id) return fout(id.error());
    Transactie tr(db);
    if (tr.beginfout()) return fout(bank_fout(*tr.beginfout()));
    auto stand = bank_transactie_lezen(db, *id);
    if (!stand) return fout(stand.error());
    std::optional<std::pair<std::int64_t, std::int64_t>> betaling;  // (payment, invoice)
    if (stand->betaling_id) {
        // The payment may have changed since the link was made, so BetalingID is looked up again,
        // and the invoice is taken from the payment row itself.
        auto s = db.prepare("SELECT UniquePK, CardsHandle FROM cardpayments WHERE UniquePK = ?1 AND CreditCardsHandle IS NULL");
        if (!s) return fout(bank_fout(s.error()));
        s->bind(1, *stand->betaling_id);
        auto r = s->stap();
        if (!r) return fout(bank_fout(r.error()));
        if (*r) betaling.emplace(s->geheel(0), s->geheel(1));
    }
    // A payment that is gone (deleted, or turned into a credit note's deduction) is left alone.
    if (betaling) {
        if (auto m = niet_in_de_maak(db, betaling->second); !m) return fout(m.error());
        bool gecrediteerd = false;
        {
            auto f = db.prepare("SELECT Status FROM factuurstand WHERE CardsHandle = ?1");
            if (!f) return fout(bank_fout(f.error()));
            f->bind(1, betaling->second);
            auto r = f->stap();
            if (!r) return fout(bank_fout(r.error()));
            // Status 4 is the credited state. No row or a NULL status counts as not credited.
            gecrediteerd = *r && !f->is_null(0) && f->geheel(0) == 4;
        }
        // Stops the whole command, not just the removal of the payment: the transaction stays
        // processed as well.
        if (gecrediteerd) return melding<BankAntwoord>(GECREDITEERD);
        if (auto d = db_stap(db.uitvoeren("DELETE FROM cardpayments WHERE UniquePK = ?1", betaling->first)); !d)
            return fout(d.error());
    }
    // Has to be read before the UPDATE below sets UitgaveID to NULL; the answer reports it in
    // `uitgaven`.
    std::optional<std::int64_t> uitgave;
    {
        auto s = db.prepare("SELECT UitgaveID FROM banktransacties WHERE ID = ?1");
        if (!s) return fout(bank_fout(s.error()));
        s->bind(1, *id);
        auto r = s->stap();
        if (!r) return fout(bank_fout(r.error()));
        if (*r) uitgave = s->geheel_optie(0);
    }
    // Runs whether or not a payment was found, which is how an expense link is undone too. Status
    // is not tested, so an ignored row also returns to 'nieuw'.
    if (auto r = db_stap(db.uitvoeren(
            "UPDATE banktransacties SET Status = 'nieuw', CardsHandle = NULL, BetalingID = NULL, UitgaveID = NULL WHERE ID = ?1",
            *id));
        !r)
        return fout(r.error());
    BankAntwoord uit{Json{{"ok", true}}, {}, {}};
    // `stand` still holds the values from before the UPDATE, so the invoice is reported even when
    // its payment had already gone.
    if (stand->cards_handle) {
        auto klant = factuur_klant_lezen(db, *stand->cards_handle);
        if (!klant) return fout(klant.error());
        uit.documenten.emplace_back(*stand->cards_handle, *klant);
    }
    if (uitgave) uit.uitgaven.push_back(*uitgave);
    if (auto c = tr.commit(); !c) return fout(bank_fout(c.error()));
    return uit;
}

Uitkomst<Json> bank_negeren(Db& db, const Json& args) {
    auto id = bank_arg_id(args, "id");
    if (!id) return fout(id.error());
    auto stand = bank_transactie_lezen(db, *id);
    if (!stand) return fout(stand.error());
    // Overwriting 'verwerkt' here would leave a row that still points at its payment or expense
    // without the status that belongs to it.
    if (stand->status == "verwerkt") return melding<Json>(IS_VERWERKT);
    if (auto r = db_stap(db.uitvoeren("UPDATE banktransacties SET Status = ?2 WHERE ID = ?1", *id,
                                      aan_van(args) ? "genegeerd" : "nieuw"));
        !r)
        return fout(r.error());
    return Json{{"ok", true}};
}

Uitkomst<Json> bank_iban_negeren(Db& db, const Json& args) {
    // A missing argument or one that is not text becomes empty: for `iban` that ends in GEEN_IBAN,
    // for `naam` an empty name is stored.
    auto tekst_arg = [&](const char* k) -> std::string {
        if (!args.is_object()) return {};
        auto it = args.find(k);
        return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // Adding and removing use the same normalised form, so both address the same row.
    const std::string iban = iban_normaliseren(tekst_arg("iban"));
    if (iban.empty()) return melding<Json>(GEEN_IBAN);
    Uitkomst<void> r;
    if (aan_van(args))
        r = db.uitvoeren("INSERT INTO bankibannegeren (Iban, Naam) VALUES (?1, ?2) ON CONFLICT (Iban) DO NOTHING", iban,
                         std::string(witruimte_bijknippen(tekst_arg("naam"))));
    else
        r = db.uitvoeren("DELETE FROM bankibannegeren WHERE Iban = ?1", iban);
    if (!r) return fout(bank_fout(r.error()));
    return Json{{"ok", true}};
}

}  // namespace vz
