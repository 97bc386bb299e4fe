/*
 * Changes stored orders on the user's request, either marking a list of them as handled or linking
 * one to another customer. Both commands load the order first and then write the change and its
 * log entry in one transaction, with the commit as the last step. An order that has an invoice is
 * left alone by the first command and refused by the second. The small helpers turn loose JSON
 * into ids and check that a customer exists.
 */
#include "woo/afhandelen.h"

#include <set>

#include "document/jsongetallen.h"
#include "kern/argumenten.h"
#include "kern/taal.h"
#include "woo/bestellingen.h"
#include "woo/klantzoeken.h"
#include "woo/logboek.h"
#include "woo/winkel.h"

namespace vz {

namespace {

constexpr Drietal AFGEHANDELD{"Afgehandeld zonder factuur", "Handled without invoice", "Ohne Rechnung erledigt"};
constexpr Drietal TERUG{"Weer te factureren", "To be invoiced again", "Wieder abzurechnen"};
constexpr Drietal GEKOPPELD{"Bestelling #{b} gekoppeld aan {k}", "Order #{b} linked to {k}",
                            "Bestellung #{b} mit {k} verknüpft"};
constexpr Drietal KLANT_LIGT_VAST{"Deze bestelling is al gefactureerd; de klant ligt vast.",
                                  "This order has already been invoiced; the customer is fixed.",
                                  "Diese Bestellung wurde bereits abgerechnet; der Kunde steht fest."};
constexpr Drietal KLANT_WEG{"Die klant bestaat niet (meer).", "That customer no longer exists.",
                            "Dieser Kunde existiert nicht (mehr)."};

}  // namespace

// The answer is taken out before opnieuw resets the statement. A failed step gives false, so
// woo_klant_koppelen then refuses the link instead of storing an unverified customer.
bool klant_bestaat_woo(Db& db, std::int64_t klant) {
    auto s = db.prepare("SELECT 1 FROM klanten WHERE KlantID = ?1");
    if (!s) return false;
    s->bind(1, klant);
    auto r = s->stap();
    const bool er = r && *r;
    s->opnieuw();
    return er;
}

// One unusable element is enough to empty the result: when json_getallen gives no value, the
// caller sees no ids at all and not a partial list.
std::vector<std::int64_t> woo_ids(const Json& lijst) {
    if (lijst.is_null()) return {};
    return json_getallen(lijst).value_or(std::vector<std::int64_t>{});
}

std::vector<std::int64_t> woo_bestelling_ids(const Json& args) {
    if (!args.is_object()) return {};
    auto it = args.find("ids");
    if (it == args.end()) return {};
    return woo_ids(*it);
}

std::string klant_bestaat_niet_tekst() { return std::string(tekst(KLANT_WEG)); }

Uitkomst<Json> woo_afhandelen(Opdracht& op) {
    Db& db = op.db();
    const std::vector<std::int64_t> ids = woo_ids(op.waarde("ids"));
    // Only the JSON value false puts orders back; anything else marks them.
    const bool afgehandeld = op.waarde("afgehandeld") != Json(false);
    // Nothing to do is a normal answer with count 0, given before a transaction is opened or a log
    // entry written.
    if (ids.empty()) return Json{{"aantal", 0}};

    // All orders of the request or none: an unknown order in the list leaves the others as
    // they were.
    Transactie tx(db);
    if (tx.beginfout()) return fout(woo_databasefout(*tx.beginfout()));
    std::int64_t aantal = 0;
    // A set, because several orders of one shop should lead to one log entry for that shop.
    std::set<std::int64_t> winkels;
    std::string nummers;
    for (const std::int64_t id : ids) {
        // Loading comes first because the UPDATE cannot tell an unknown order from an invoiced
        // one: both match no row. Here the unknown order ends the request before the commit.
        auto kop = woo_bestelling_laden(db, id);
        if (!kop) return fout(kop.error());
        // An order with an invoice keeps its stand.
        if (auto u = db.uitvoeren("UPDATE woobestellingen SET Afgehandeld = ?2 WHERE ID = ?1 AND CardsHandle IS NULL",
                                  id, afgehandeld);
            !u)
            return fout(woo_databasefout(u.error()));
        // Counts rows really matched: of three orders, one of them invoiced, the reply says 2.
        aantal += db.wijzigingen();
        winkels.insert(kop->winkel);
        nummers += (nummers.empty() ? "#" : ", #") + kop->nummer;
    }
    const std::string samenvatting = std::string(tekst(afgehandeld ? AFGEHANDELD : TERUG)) + ": " + nummers;
    // One moment is taken for the whole request, so the entries of different shops carry the same
    // time.
    const std::string begin = datumtijd_tekst();
    for (const std::int64_t w : winkels)
        woo_logboek_schrijven(db, w, begin, "koppeling", true, aantal, samenvatting, {}, op.aanroeper.naam);
    if (auto c = tx.commit(); !c) return fout(woo_databasefout(c.error()));
    return Json{{"aantal", aantal}};
}

Uitkomst<Json> woo_klant_koppelen(Opdracht& op) {
    Db& db = op.db();
    const std::optional<std::int64_t> id = op.geheel("id");
    const std::optional<std::int64_t> klant = op.geheel("klantId");
    auto kop = woo_bestelling_laden(db, *id);
    if (!kop) return fout(kop.error());
    // An invoice already names its customer, so relinking the order would make the two disagree.
    if (kop->factuur) return fout(std::string(tekst(KLANT_LIGT_VAST)));
    auto winkel = woo_winkel_laden(db, kop->winkel);
    if (!winkel) return fout(winkel.error());
    // Checked before the transaction, so a customer deleted in the meantime gives a clear message
    // and no write is begun.
    if (!klant_bestaat_woo(db, *klant)) return fout(klant_bestaat_niet_tekst());

    // The order's customer and the shop customer's remembered one change together.
    {
        Transactie tx(db);
        if (tx.beginfout()) return fout(woo_databasefout(*tx.beginfout()));
        if (auto v = woo_klant_vastleggen(db, *winkel, *id, *klant); !v) return fout(v.error());
        woo_logboek_schrijven(db, winkel->id, datumtijd_tekst(), "koppeling", true, 1,
                              tekst_format(GEKOPPELD, {{"b", kop->nummer}, {"k", woo_klantnaam(db, *klant)}}), {},
                              op.aanroeper.naam);
        if (auto c = tx.commit(); !c) return fout(woo_databasefout(c.error()));
    }
    // Read again after the commit, so the reply shows the stored result with the new customer in
    // it.
    return woo_bestelling_antwoord(db, *id);
}

}  // namespace vz
