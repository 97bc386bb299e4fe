/*
 * Registers, deletes and lists payments on invoices, and picks out the invoices that may still be
 * open. Registering and deleting follow one path: the arguments are read first, then a transaction
 * opens, betaalstand_lezen gives the document's state, the refusals are checked, the row is
 * written, and overzicht reads everything back before vastleggen commits. The plain listing is
 * that same overzicht without a transaction. Refusals and database failures travel as one message
 * text in an Uitkomst, so a caller sees either the overview or a sentence to show. The walk over
 * open invoices stands apart: it changes nothing and merges two lists sorted by handle.
 */
#include "betalingen/betalingen.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "betalingen/datum.h"
#include "betalingen/geld.h"
#include "kern/argumenten.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "verkoop/betaalsommen.h"
#include "verkoop/factuur_nieuw.h"

namespace vz {

namespace {

constexpr Drietal BETALINGEN_FOUT{"Betalingen: {e}", "Payments: {e}", "Zahlungen: {e}"};
constexpr Drietal ONGELDIGE_DATUM{"Ongeldige betaaldatum.", "Invalid payment date.", "Ungültiges Zahlungsdatum."};
constexpr Drietal FACTUUR_WEG{"Deze factuur bestaat niet (meer).", "This invoice no longer exists.",
                              "Diese Rechnung gibt es nicht (mehr)."};
constexpr Drietal GEEN_FACTUUR{"Betalingen horen bij een factuur.", "Payments belong to an invoice.",
                               "Zahlungen gehören zu einer Rechnung."};
constexpr Drietal IN_DE_MAAK{"Deze factuur is nog in de maak; sla hem eerst op.",
                             "This invoice is still being created; save it first.",
                             "Diese Rechnung wird noch erstellt; speichern Sie sie zuerst."};
constexpr Drietal GECREDITEERD{"Deze factuur is gecrediteerd.", "This invoice has been credited.",
                               "Diese Rechnung wurde gutgeschrieben."};
constexpr Drietal AL_BETAALD{"Deze factuur is al helemaal betaald.", "This invoice has already been paid in full.",
                             "Diese Rechnung ist bereits vollständig bezahlt."};
constexpr Drietal ONGELDIG_BEDRAG{"Ongeldig bedrag.", "Invalid amount.", "Ungültiger Betrag."};
constexpr Drietal BEDRAG_NUL{"Vul een bedrag groter dan 0 in.", "Enter an amount greater than 0.",
                             "Geben Sie einen Betrag größer als 0 ein."};
constexpr Drietal TE_HOOG{"Het bedrag is hoger dan wat er nog openstaat.",
                          "The amount is higher than what is still outstanding.",
                          "Der Betrag ist höher als der noch offene Betrag."};
constexpr Drietal VIA_TE_LANG{"\"Betaald via\" is hooguit 50 tekens.", "\"Paid via\" is at most 50 characters.",
                              "\"Bezahlt über\" hat höchstens 50 Zeichen."};
constexpr Drietal BETALING_WEG{"Deze betaling bestaat niet (meer).", "This payment no longer exists.",
                               "Diese Zahlung gibt es nicht (mehr)."};
constexpr Drietal AFTREK{"Dit is de aftrek van een creditfactuur; die gaat weg met de creditfactuur.",
                         "This is the deduction of a credit note; it goes away with the credit note.",
                         "Dies ist der Abzug einer Gutschrift; er entfällt mit der Gutschrift."};
constexpr Drietal GECREDITEERD_BLIJFT{
    "Deze factuur is gecrediteerd; de betalingen blijven zoals ze waren toen de creditfactuur gemaakt werd.",
    "This invoice has been credited; the payments stay as they were when the credit note was created.",
    "Diese Rechnung wurde gutgeschrieben; die Zahlungen bleiben so, wie sie bei der Erstellung der Gutschrift "
    "waren."};

// Counted in characters by tekens_tellen, not in bytes, so accented letters do not shorten the
// allowed text.
constexpr std::size_t VIA_MAX = 50;
// The value that Betaalstand.status carries for a credited invoice; it blocks both registering and
// deleting.
constexpr std::int64_t STATUS_GECREDITEERD = 4;

std::unexpected<Fout> dbfout(const std::string& e) { return fout(tekst_format(BETALINGEN_FOUT, {{"e", e}})); }
std::unexpected<Fout> weigering(const Drietal& d) { return fout(std::string(tekst(d))); }

// The shown number of a document: FullCardID, or CardID as text when that is empty.
#define VZ_NUMMER(a) "CASE WHEN IFNULL(" a ".FullCardID, '') = '' THEN CAST(" a ".CardID AS TEXT) ELSE " a ".FullCardID END"

// A JSON integer (not 12.0, not "12"); anything else is the argument's missing-text.
Uitkomst<std::int64_t> json_geheel(const Json& args, const char* sleutel) {
    // Signed and unsigned JSON numbers both count as integers here. An unsigned value above
    // INT64_MAX is refused before the conversion, because it would otherwise turn into a negative
    // handle.
    if (args.is_object()) {
        auto it = args.find(sleutel);
        if (it != args.end() && it->is_number_integer()) {
            if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
                return fout(ontbreekt(sleutel));
            return it->get<std::int64_t>();
        }
    }
    return fout(ontbreekt(sleutel));
}

// Keeps a NULL column apart from an empty text, so the answer shows null for a missing date rather
// than "".
Json tekst_of_null(const Stmt& s, int c) { return s.is_null(c) ? Json(nullptr) : Json(s.tekst(c)); }

// Inside a changing operation this runs on the same connection before the commit, so it already
// shows the payment just added or removed.
Uitkomst<Json> overzicht(Db& db, std::int64_t handle) {
    auto stand = betaalstand_lezen(db, handle);
    if (!stand) return fout(stand.error());

    Json factuur;
    {
        // The customer is compared with IS rather than =, so a document without a customer (NULL
        // on both sides) still finds its row in the view.
        auto s = db.prepare(
            "SELECT " VZ_NUMMER("c") ", c.CardDatum, "
            "CASE WHEN IFNULL(k.Bedrijfsnaam, '') <> '' THEN k.Bedrijfsnaam ELSE IFNULL(k.VolledigeNaam, '') END, "
            "c.TotaalBedragInclBTW, f.Voldaan, f.DoorKlant, f.DatumBetaald, IFNULL(NULLIF(c.Valuta, ''), 'EUR') "
            "FROM cards c JOIN factuurstand f ON f.CardsHandle = c.CardsHandle AND f.KlantID IS c.KlantID "
            "LEFT JOIN klanten k ON k.KlantID = c.KlantID WHERE c.CardsHandle = ?1");
        if (!s) return dbfout(s.error());
        s->bind(1, handle);
        auto r = s->stap();
        if (!r) return dbfout(r.error());
        if (!*r) return weigering(FACTUUR_WEG);
        // The open amount, status and customer come from stand, not from this query. The refusal
        // in nietBetaalbaar is judged on that same stand, so the two cannot contradict each other
        // within one answer.
        factuur = {{"cardsHandle", handle},
                   {"nummer", s->tekst(0)},
                   {"datum", tekst_of_null(*s, 1)},
                   {"klant", s->tekst(2)},
                   {"klantId", stand->klant_id ? Json(*stand->klant_id) : Json(nullptr)},
                   {"totaal", s->getal(3)},
                   {"voldaan", s->getal(4)},
                   {"doorKlant", s->getal(5)},
                   {"datumBetaald", tekst_of_null(*s, 6)},
                   {"valuta", s->tekst(7)},
                   {"openstaand", stand->openstaand},
                   {"status", stand->status}};
    }

    Json lijst = Json::array();
    {
        // "DatumVoldaan IS NULL" sorts as 0 or 1, which puts undated payments last; payments of
        // the same day follow their key. The join to the credit note is a LEFT JOIN because an
        // ordinary payment has none.
        auto s = db.prepare(
            "SELECT p.UniquePK, p.DatumVoldaan, p.BedragVoldaan, p.BedragVoldaanVia, "
            "CASE WHEN p.CreditCardsHandle IS NULL THEN NULL ELSE " VZ_NUMMER("k") " END "
            "FROM cardpayments p LEFT JOIN cards k ON k.CardsHandle = p.CreditCardsHandle "
            "WHERE p.CardsHandle = ?1 ORDER BY p.DatumVoldaan IS NULL, p.DatumVoldaan, p.UniquePK");
        if (!s) return dbfout(s.error());
        s->bind(1, handle);
        for (;;) {
            auto r = s->stap();
            if (!r) return dbfout(r.error());
            if (!*r) break;
            lijst.push_back({{"id", s->geheel(0)},
                             {"datum", tekst_of_null(*s, 1)},
                             {"bedrag", s->getal(2)},
                             {"via", s->tekst(3)},
                             {"creditfactuur", tekst_of_null(*s, 4)}});
        }
    }

    auto wijzen = betaalwijzen_lezen(db);
    if (!wijzen) return fout(wijzen.error());
    // The same check that registering uses, so a screen can show beforehand the reason that
    // betaling_registreren would refuse with. A reason is part of a good answer here; only a
    // failed lookup ends the overview.
    auto reden = betaalbaar_controleren(db, handle, *stand);
    if (!reden) return fout(reden.error());

    return Json{{"factuur", std::move(factuur)},
                {"betalingen", std::move(lijst)},
                {"wijzen", wijzen->namen},
                {"standaard", wijzen->standaard ? Json(*wijzen->standaard) : Json(nullptr)},
                {"nietBetaalbaar", *reden ? Json(**reden) : Json(nullptr)}};
}

// The amount to store, from the argument and the outstanding amount (step 6 of registering).
Uitkomst<double> bedrag_bepalen(const Json& args, double openstaand) {
    // A missing or null amount means "pay the rest". The rest keeps four decimals, while a given
    // amount is rounded to whole cents.
    const Json* b = nullptr;
    if (auto it = args.find("bedrag"); it != args.end()) b = &*it;
    if (!b || b->is_null()) return decimaal_afronden(openstaand, 4);
    if (!b->is_number()) return weigering(ONGELDIG_BEDRAG);
    double x = b->get<double>();
    if (!std::isfinite(x)) return weigering(ONGELDIG_BEDRAG);
    // Rounding comes before the test on zero, so 0.004 becomes 0.00 and is refused instead of
    // being stored as an empty payment.
    double bedrag = decimaal_afronden(x, 2);
    if (bedrag <= 0) return weigering(BEDRAG_NUL);
    // Half a cent of room lets a rounded amount pass when the rest has more decimals. With 99.996
    // open, 100.00 is below 100.001 and passes; the next test then stores 99.996, so the invoice
    // is not overpaid.
    if (bedrag > openstaand + HALVE_CENT) return weigering(TE_HOOG);
    // Within half a cent of the rest: pay exactly the rest, so the invoice ends at nothing open.
    if (std::fabs(bedrag - openstaand) < HALVE_CENT) return decimaal_afronden(openstaand, 4);
    return bedrag;
}

// The method as given, or the default when none was given (step 7).
Uitkomst<std::string> via_bepalen(Db& db, const Json& args) {
    // A given text that is blank after trimming means "no method" and is returned empty. Only a
    // missing or non-text argument falls back on the default.
    auto it = args.find("via");
    if (it != args.end() && it->is_string()) {
        std::string via(witruimte_bijknippen(it->get_ref<const std::string&>()));
        if (tekens_tellen(via) > VIA_MAX) return weigering(VIA_TE_LANG);
        return via;
    }
    auto wijzen = betaalwijzen_lezen(db);
    if (!wijzen) return fout(wijzen.error());
    return wijzen->standaard.value_or("");
}

// Records a non-empty method and makes it the default; gives the name as stored (a stored
// "Bank" wins over a typed "bank").
Uitkomst<std::string> betaalwijze_vastleggen(Db& db, const std::string& via) {
    // The old default is cleared before the new one is set, so the two updates never leave two
    // defaults between them. A method that is already the default is skipped by the clearing. Must
    // run inside the caller's transaction, since a failure half-way would otherwise leave no
    // default.
    for (const char* sql : {"INSERT INTO betaalwijzen (Naam) VALUES (?1) ON CONFLICT (Naam) DO NOTHING",
                            "UPDATE betaalwijzen SET IsStandaard = 0 WHERE IsStandaard = 1 AND Naam <> ?1",
                            "UPDATE betaalwijzen SET IsStandaard = 1 WHERE Naam = ?1"})
        if (auto r = db.uitvoeren(sql, via); !r) return dbfout(r.error());
    auto s = db.prepare("SELECT Naam FROM betaalwijzen WHERE Naam = ?1");
    if (!s) return dbfout(s.error());
    s->bind(1, via);
    auto r = s->stap();
    if (!r) return dbfout(r.error());
    return *r ? s->tekst(0) : via;
}

// Commits only when the answer was built. The argument is evaluated before this call, so a failing
// overview returns without a commit and the write before it does not stay.
Uitkomst<Json> vastleggen(Transactie& t, Uitkomst<Json> antwoord) {
    if (!antwoord) return antwoord;
    if (auto c = t.commit(); !c) return dbfout(c.error());
    return antwoord;
}

}  // namespace

// No row is a refusal, not an empty state, so callers can use the result without testing for a
// missing document. The columns fill Betaalstand by position: the select list and the struct's
// fields must keep the same order.
Uitkomst<Betaalstand> betaalstand_lezen(Db& db, std::int64_t handle) {
    // The customer is named twice so that the view sums only that customer's payments.
    auto s = db.prepare(
        "SELECT c.KlantID, c.CardType, f.Status, f.Openstaand FROM cards c "
        "JOIN factuurstand f ON f.CardsHandle = c.CardsHandle AND f.KlantID IS c.KlantID "
        "WHERE c.CardsHandle = ?1 AND f.CardsHandle = ?1");
    if (!s) return dbfout(s.error());
    s->bind(1, handle);
    auto r = s->stap();
    if (!r) return dbfout(r.error());
    if (!*r) return weigering(FACTUUR_WEG);
    return Betaalstand{s->geheel_optie(0), s->geheel(1), s->geheel(2), s->getal(3)};
}

// Two layers of outcome: the outer error is a failed lookup, the inner optional is the reason for
// refusal. The order of the tests decides which message the user sees when several apply.
Uitkomst<std::optional<std::string>> betaalbaar_controleren(Db& db, std::int64_t handle, const Betaalstand& stand) {
    using Reden = std::optional<std::string>;
    if (stand.soort != 0) return Reden{std::string(tekst(GEEN_FACTUUR))};
    auto sessie = onaf_document_sessie(db, handle);
    if (!sessie) return dbfout(sessie.error());
    if (*sessie) return Reden{std::string(tekst(IN_DE_MAAK))};
    // Tested before the open amount, because a credited invoice has nothing open either and would
    // otherwise be reported as paid in full.
    if (stand.status == STATUS_GECREDITEERD) return Reden{std::string(tekst(GECREDITEERD))};
    if (stand.openstaand < NIETS_OPEN) return Reden{std::string(tekst(AL_BETAALD))};
    return Reden{};
}

// The alias goes into the SQL text as it is, so it must be a fixed name from the code. It cannot
// be "p", which the inner query uses for the payments and which would then hide the outer row.
std::string openstaand_sql(std::string_view a) {
    const std::string rest = fmt::format(
        "({0}.TotaalBedragInclBTW - IFNULL((SELECT SUM(p.BedragVoldaan) FROM cardpayments p WHERE p.CardsHandle = "
        "{0}.CardsHandle), 0))",
        a);
    // The literal must stay equal to NIETS_OPEN. With a total of 100.00 and 99.995 paid, the rest
    // of 0.005 gives 0; with 99.99 paid, the cent stays open. An overpaid invoice also gives 0,
    // and a NULL total gives NULL.
    return fmt::format(
        "CASE WHEN {0}.CardType <> 0 OR {0}.CardStatus IN (4, 5) OR {1} < 0.00999 THEN 0 ELSE round({1}, 4) END", a, rest);
}

// A caller goes on with laatste + 1 as the next vanaf, since the lower bound is inclusive. A LIMIT
// of -1 means no limit in SQLite.
Uitkomst<MogelijkOpenDeel> mogelijk_open_facturen_deel(Db& db, std::int64_t vanaf, std::int64_t aantal) {
    auto f = db.prepare(
        "SELECT x.CardsHandle, x.TotaalBedragInclBTW FROM cards x WHERE x.CardType = 0 AND (x.CardStatus IS NULL OR "
        "x.CardStatus NOT IN (4, 5)) AND x.CardsHandle >= ?1 ORDER BY x.CardsHandle LIMIT ?2");
    if (!f) return fout(f.error());
    f->bind(1, vanaf);
    f->bind(2, aantal);
    // SQLite types each value rather than each column, so a total may turn out to be text;
    // arithmetic here would then not be reliable.
    auto getal_of_null = [](Kolomsoort k) { return k == Kolomsoort::geheel || k == Kolomsoort::getal || k == Kolomsoort::null; };
    struct Factuur {
        std::int64_t handle;
        double totaal;
        bool leeg;   // no total
        bool getal;  // a total that is no number is left to the database
    };
    // The part's invoices first: its payments are then read for their handles only.
    std::vector<Factuur> facturen;
    for (;;) {
        auto r = f->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        facturen.push_back({f->geheel(0), f->getal(1), f->is_null(1), getal_of_null(f->soort(1))});
    }
    MogelijkOpenDeel uit;
    // An empty laatste tells the caller that the walk has ended. It also guards the back() below.
    if (facturen.empty()) return uit;
    // The sums are bounded by the first handle asked for and the last invoice found, so a part
    // reads no payments beyond its own range.
    auto sommen = betaalsommen_lezen(db, vanaf, facturen.back().handle);
    if (!sommen) return fout(sommen.error());
    // Both lists ascend by handle, so this iterator only moves forward and each list is passed
    // once. Either list in another order would make payments go unmatched.
    auto betaling = sommen->cbegin();
    for (const Factuur& x : facturen) {
        const std::int64_t h = x.handle;
        uit.laatste = h;
        ++uit.gelezen;
        // Payments of handles without an invoice here are passed over.
        while (betaling != sommen->cend() && betaling->handle < h) ++betaling;
        const bool eigen = betaling != sommen->cend() && betaling->handle == h;
        const double betaald = eigen ? betaling->som.r : 0;
        // Certain only when the total and the paid sum are both made of numbers. In doubt the
        // invoice is kept, as the caller still computes the real amount.
        const bool zeker = x.getal && (!eigen || betaling->getallen);
        // The limit works out at 0.00899, just under NIETS_OPEN, so rounding in the sums cannot
        // drop an invoice that counts. A total of 50.00 with 49.991 paid leaves 0.009 and is kept
        // here, though openstaand_sql will call it 0.
        if (zeker && (x.leeg || !(x.totaal - betaald > NIETS_OPEN - 0.001))) continue;
        uit.handles.push_back(h);
    }
    return uit;
}

// A comma is written once the text is longer than the opening bracket: 3 and 7 give "[3,7]", and
// an empty list gives "[]", which is still valid JSON.
std::string handles_json(const std::vector<std::int64_t>& handles) {
    std::string uit = "[";
    for (auto h : handles) {
        if (uit.size() > 1) uit += ',';
        uit += std::to_string(h);
    }
    uit += ']';
    return uit;
}

Uitkomst<std::string> mogelijk_open_facturen(Db& db) {
    // The lowest possible handle, with no limit, makes the single part cover the whole table.
    auto deel = mogelijk_open_facturen_deel(db, std::numeric_limits<std::int64_t>::min(), -1);
    if (!deel) return fout(deel.error());
    return handles_json(deel->handles);
}

std::string factuur_weg_tekst() { return std::string(tekst(FACTUUR_WEG)); }

Uitkomst<Betaalwijzen> betaalwijzen_lezen(Db& db) {
    auto s = db.prepare("SELECT Naam, IsStandaard FROM betaalwijzen ORDER BY Naam COLLATE NOCASE");
    if (!s) return dbfout(s.error());
    Betaalwijzen w;
    for (;;) {
        auto r = s->stap();
        if (!r) return dbfout(r.error());
        if (!*r) break;
        w.namen.push_back(s->tekst(0));
        // The first marked row wins, should more than one be marked.
        if (!w.standaard && s->geheel(1) == 1) w.standaard = s->tekst(0);
    }
    return w;
}

// Arguments that need no database are checked before the transaction opens; the amount waits,
// because it is measured against the open amount read inside it.
Uitkomst<Json> betaling_registreren(Db& db, const Json& args) {
    auto handle = json_geheel(args, "cardsHandle");
    if (!handle) return fout(handle.error());

    // Today stands unless a non-blank text is given: a missing, non-text or blank date is no
    // error, but a filled-in date that names no real day is.
    std::string datum = vandaag_lokaal();
    if (auto it = args.find("datum"); it != args.end() && it->is_string()) {
        auto getrimd = witruimte_bijknippen(it->get_ref<const std::string&>());
        if (!getrimd.empty()) {
            auto d = datum_lezen(getrimd);
            if (!d) return weigering(ONGELDIGE_DATUM);
            datum = *d;
        }
    }

    // Opened before the state is read, so the open amount that bedrag_bepalen compares with is
    // still true at the insert.
    Transactie t(db);
    if (t.beginfout()) return dbfout(*t.beginfout());

    auto stand = betaalstand_lezen(db, *handle);
    if (!stand) return fout(stand.error());
    auto reden = betaalbaar_controleren(db, *handle, *stand);
    if (!reden) return fout(reden.error());
    if (*reden) return fout(**reden);

    auto bedrag = bedrag_bepalen(args, stand->openstaand);
    if (!bedrag) return fout(bedrag.error());
    auto via = via_bepalen(db, args);
    if (!via) return fout(via.error());
    // Without a method the list and its default stay untouched. Otherwise the payment takes the
    // spelling returned from the table, so "bank" does not appear beside "Bank".
    if (!via->empty()) {
        auto opgeslagen = betaalwijze_vastleggen(db, *via);
        if (!opgeslagen) return fout(opgeslagen.error());
        *via = std::move(*opgeslagen);
    }

    // CreditCardsHandle is NULL for a payment entered here; that is what later lets
    // betaling_verwijderen remove it.
    if (auto r = db.uitvoeren("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan, "
                              "CreditCardsHandle) VALUES (?1, ?2, ?3, ?4, NULL)",
                              *handle, *bedrag, *via, datum);
        !r)
        return dbfout(r.error());
    return vastleggen(t, overzicht(db, *handle));
}

Uitkomst<Json> betaling_verwijderen(Db& db, const Json& args) {
    auto handle = json_geheel(args, "cardsHandle");
    if (!handle) return fout(handle.error());
    auto id = json_geheel(args, "id");
    if (!id) return fout(id.error());

    Transactie t(db);
    if (t.beginfout()) return dbfout(*t.beginfout());
    {
        // Both keys must match, so an id that belongs to another invoice is answered as a payment
        // that no longer exists and cannot be deleted through the wrong document.
        auto s = db.prepare("SELECT CreditCardsHandle FROM cardpayments WHERE UniquePK = ?1 AND CardsHandle = ?2");
        if (!s) return dbfout(s.error());
        s->binden(*id, *handle);
        auto r = s->stap();
        if (!r) return dbfout(r.error());
        if (!*r) return weigering(BETALING_WEG);
        // A filled CreditCardsHandle marks the deduction of a credit note. Deleting it on its own
        // would leave the credit note without its effect on the invoice.
        if (!s->is_null(0)) return weigering(AFTREK);
    }
    auto stand = betaalstand_lezen(db, *handle);
    if (!stand) return fout(stand.error());
    // Checked on the state inside the transaction, so a credit note made just before is noticed.
    if (stand->status == STATUS_GECREDITEERD) return weigering(GECREDITEERD_BLIJFT);
    // The bank table's trigger puts a transaction that made this payment back to 'nieuw'.
    if (auto r = db.uitvoeren("DELETE FROM cardpayments WHERE UniquePK = ?1", *id); !r) return dbfout(r.error());
    return vastleggen(t, overzicht(db, *handle));
}

Uitkomst<Json> betalingen(Db& db, std::int64_t cards_handle) { return overzicht(db, cards_handle); }

}  // namespace vz
