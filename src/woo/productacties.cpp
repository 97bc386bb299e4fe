/*
 * Carries out chosen price, stock, name and new-product actions between a web shop and the own
 * product tables, in both directions. The request's list is parsed first; what goes to the shop is
 * gathered under the lock, sent in batches without it, and matched to the answers by id. With the
 * lock taken again, the shop's answered state and the own-side actions are written in one
 * transaction. One Uitslag runs through both halves and supplies the counts and lines for the log
 * and the returned JSON.
 */
#include "woo/productacties.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "kern/rijk.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "producten/producten.h"
#include "producten/voorraad.h"
#include "woo/bestellingen.h"
#include "woo/logboek.h"
#include "woo/ophalen.h"
#include "woo/winkel.h"
#include "woo/winkelproducten.h"

namespace vz {

namespace {

// Each text is given in Dutch, English and German. A name in braces has to be spelled the same in
// all three and in the tekst_format call that fills it.
constexpr Drietal NIETS{"Er is niets gekozen om bij te werken.", "Nothing was selected to update.",
                        "Es wurde nichts zum Aktualisieren ausgewählt."};
constexpr Drietal W_PRIJS{"Winkel: prijs van {n} → {p}", "Shop: price of {n} → {p}", "Shop: Preis von {n} → {p}"};
constexpr Drietal W_VOORRAAD{"Winkel: voorraad van {n} → {v}", "Shop: stock of {n} → {v}",
                             "Shop: Bestand von {n} → {v}"};
constexpr Drietal W_MISLUKT{"Mislukt in de winkel: {n}: {m}", "Failed in the shop: {n}: {m}",
                            "Im Shop fehlgeschlagen: {n}: {m}"};
constexpr Drietal GEEN_ANTWOORD{"geen antwoord", "no response", "keine Antwort"};
constexpr Drietal Z_PRIJS{"ZEV: prijs van {n} → {p}", "ZEV: price of {n} → {p}", "ZEV: Preis von {n} → {p}"};
constexpr Drietal Z_VOORRAAD{"ZEV: voorraad van {n} → {v}", "ZEV: stock of {n} → {v}", "ZEV: Bestand von {n} → {v}"};
constexpr Drietal Z_NAAM{"ZEV: omschrijving → {n}", "ZEV: description → {n}", "ZEV: Beschreibung → {n}"};
constexpr Drietal Z_NIEUW{"ZEV: nieuw product {n}", "ZEV: new product {n}", "ZEV: neues Produkt {n}"};
constexpr Drietal GEEN_PRIJS{"{n}: de winkel heeft geen prijs", "{n}: the shop has no price",
                             "{n}: der Shop hat keinen Preis"};
constexpr Drietal GEEN_VOORRAAD{"{n}: de winkel houdt geen voorraad bij", "{n}: the shop does not track stock",
                                "{n}: der Shop führt keinen Bestand"};
constexpr Drietal PAST_NIET{"{n}: deze actie past niet (meer)", "{n}: this action no longer applies",
                            "{n}: diese Aktion passt nicht (mehr)"};
constexpr Drietal NIET_GEMAAKT{"{n}: {e}", "{n}: {e}", "{n}: {e}"};
constexpr Drietal NOTITIE_TELLING{"Voorraad uit de webwinkel", "Stock from the web shop", "Bestand aus dem Webshop"};
constexpr Drietal NOTITIE_NIEUW{"Uit de webwinkel", "From the web shop", "Aus dem Webshop"};
constexpr Drietal SAMENVATTING{"{g} bijgewerkt, {m} mislukt", "{g} updated, {m} failed",
                               "{g} aktualisiert, {m} fehlgeschlagen"};

// Whole pieces for the shop: never negative, a hair below a whole number still counts as it.
double doelvoorraad(double eigen, double open) {
    // The rounding to four decimals comes before the floor: 6.99999999 becomes 7 and stays 7,
    // where a bare floor would lose a piece. 6.5 gives 6, and -3 gives 0.
    return std::max(0.0, std::floor(std::round((eigen - open) * 10000.0) / 10000.0));
}

// One pending change for the shop: the JSON it receives, the wooproducten row that will take its
// answer, and the name used in the report line.
struct Update {
    Json object;
    std::int64_t rij = 0;
    std::string naam;
};

// A stock as a decimal without trailing zeros: 7, 7.5.
std::string kaal_getal(double x) { return fmt::format("{}", x); }

}  // namespace

// Unusable entries are dropped without an error. A list with nothing usable comes back empty,
// which woo_producten_uitvoeren reports as nothing selected. Duplicates stay in and are carried
// out one by one.
std::vector<WooActie> woo_acties_lezen(const Json& args) {
    std::vector<WooActie> uit;
    const Json& lijst = woo_veld(args, "acties");
    if (!lijst.is_array()) return uit;
    for (const Json& e : lijst) {
        const Json& rij = woo_veld(e, "rij");
        const Json& soort = woo_veld(e, "soort");
        const Json& richting = woo_veld(e, "richting");
        // is_number_integer is also true for unsigned numbers, so the signed ones are singled out
        // first. An unsigned one passes up to INT64_MAX; a larger one would turn negative in the
        // cast below. Fractions and numbers written as text are skipped.
        if (!(rij.is_number_integer() && !rij.is_number_unsigned()) &&
            !(rij.is_number_unsigned() && rij.get<std::uint64_t>() <= std::uint64_t(INT64_MAX)))
            continue;
        if (!soort.is_string() || !richting.is_string()) continue;
        const std::string& s = soort.get_ref<const std::string&>();
        const std::string& r = richting.get_ref<const std::string&>();
        // Kind and direction are checked apart from each other, so their combination is not judged
        // here. The collecting step for the shop and zev_acties_toepassen's caller each pick out
        // what they handle.
        if (s != "nieuw" && s != "prijs" && s != "naam" && s != "voorraad") continue;
        if (r != "naarWinkel" && r != "naarZev") continue;
        uit.push_back({rij.is_number_unsigned() ? static_cast<std::int64_t>(rij.get<std::uint64_t>())
                                                : rij.get<std::int64_t>(),
                       s, r});
    }
    return uit;
}

// Shared way to record a counted stock: the note is cut to 255 first, and a failure comes back as
// this module's own database message. ZevStap::telling calls it inside an action's savepoint.
Uitkomst<void> woo_telling_vastleggen(Db& db, std::int64_t product, double hoeveelheid, std::string_view notitie,
                                      std::string_view door) {
    auto t = voorraad_telling_vastleggen(db, product, hoeveelheid, tekens_afkappen(notitie, 255), door);
    if (!t) return fout(woo_databasefout(t.error()));
    return {};
}

namespace {

// The batch path of each product going to the shop (a product's or its variable product's
// variations) with what it sends.
using Winkelgroepen = std::map<std::string, std::vector<Update>>;

// What the price and stock actions towards the shop send; products no longer linked, and stock
// of a product that keeps none, are passed over.
Uitkomst<Winkelgroepen> winkelupdates_verzamelen(Db& db, const WooWinkel& winkel, const std::vector<WooActie>& acties) {
    // Runs twice per request with the same actions: the first result tells whether keys are
    // needed, the second is what is sent.
    Winkelgroepen groepen;
    for (const WooActie& actie : acties) {
        if (actie.richting != "naarWinkel" || (actie.soort != "prijs" && actie.soort != "voorraad")) continue;
        // The LEFT JOIN still gives a row when the link is empty or its product no longer exists.
        // Column 7 comes from producten and is null in both cases, which is why the test below
        // uses it and not the link in column 3. The condition on WinkelID keeps out a row number
        // that belongs to another shop.
        auto s = db.prepare(
            "SELECT x.WooID, x.WooOuderID, x.Naam, x.ProductID, p.PrijsExclBTW, p.PrijsInclBTW, "
            "IFNULL(p.VoorraadBijhouden, 0), p.ProductID FROM wooproducten x LEFT JOIN producten p ON p.ProductID = "
            "x.ProductID WHERE x.ID = ?1 AND x.WinkelID = ?2");
        if (!s) return fout(woo_databasefout(s.error()));
        s->binden(actie.rij, winkel.id);
        auto r = s->stap();
        if (!r) return fout(woo_databasefout(r.error()));
        if (!*r || s->is_null(7)) continue;
        const std::int64_t woo = s->geheel(0), ouder = s->geheel(1), product = s->geheel(7);
        Update u{.object = Json::object(), .rij = actie.rij, .naam = s->tekst(2)};
        if (actie.soort == "prijs") {
            // The shop's own setting decides between the price with tax (column 5) and without
            // (column 4). It goes out as text with two decimals: 12.5 becomes "12.50".
            const double prijs = std::round(s->getal(winkel.prijzen_incl_btw ? 5 : 4) * 100.0) / 100.0;
            u.object = {{"id", woo}, {"regular_price", fmt::format("{:.2f}", prijs)}};
        } else {
            if (s->geheel(6) != 1) continue;
            double eigen = 0;
            // A product without a stock row counts as having 0 pieces.
            if (auto v = db.prepare("SELECT IFNULL(Voorraad, 0) FROM productvoorraad WHERE ProductID = ?1")) {
                v->bind(1, product);
                if (auto vr = v->stap(); vr && *vr) eigen = v->getal(0);
                v->opnieuw();
            }
            // Open shop orders are still part of the own stock, while the shop has already taken
            // them off. With 10 pieces here and 3 on open orders, the shop gets 7.
            const double doel = doelvoorraad(eigen, woo_open_besteld(db, winkel.id, woo));
            // manage_stock goes along with the quantity, so a shop product that kept no stock
            // starts keeping it.
            u.object = {{"id", woo}, {"manage_stock", true}, {"stock_quantity", static_cast<std::int64_t>(doel)}};
        }
        s->opnieuw();
        // Variations are updated under their parent, so each parent forms a group of its own:
        // parent 41 gives /products/41/variations/batch. Products without a parent share
        // /products/batch.
        groepen[ouder > 0 ? "/products/" + std::to_string(ouder) + "/variations/batch" : "/products/batch"]
            .push_back(std::move(u));
    }
    return groepen;
}

// The tally of the actions and a line for each.
struct Uitslag {
    std::vector<std::string> details;
    std::int64_t gelukt = 0, mislukt = 0;
};

// A product the shop took, with its answer.
struct Bijgewerkt {
    // The ID of the wooproducten row, not the shop's own id.
    std::int64_t rij;
    Json antwoord;
};

// The shop's answers to one group matched to its updates by id: each without an answer or with
// an error fails.
void groep_nagaan(const std::vector<Update>& updates, const std::vector<Json>& antwoorden, Uitslag& uitslag,
                  std::vector<Bijgewerkt>& bijgewerkt) {
    for (const Update& u : updates) {
        // Answers are matched by id, not by position, because antwoorden holds those of all the
        // group's requests and one may be absent.
        const std::int64_t id = u.object["id"].get<std::int64_t>();
        const Json* antwoord = nullptr;
        for (const Json& o : antwoorden)
            if (woo_geheel(woo_veld(o, "id")) == id) {
                antwoord = &o;
                break;
            }
        std::string reden;
        if (!antwoord) {
            reden = tekst(GEEN_ANTWOORD);
        } else if (antwoord->is_object() && antwoord->contains("error")) {
            reden = rijk_naar_tekst(woo_json_tekst(woo_veld((*antwoord)["error"], "message")));
            // An empty reason means success below, so an error that comes without a message has to
            // get some text here.
            if (reden.empty()) reden = tekst(GEEN_ANTWOORD);
        }
        if (!reden.empty()) {
            ++uitslag.mislukt;
            uitslag.details.push_back(tekst_format(W_MISLUKT, {{"n", u.naam}, {"m", reden}}));
            continue;
        }
        ++uitslag.gelukt;
        // The keys of the sent object tell the two kinds apart: a price update carries
        // regular_price, a stock update does not.
        uitslag.details.push_back(
            u.object.contains("regular_price")
                ? tekst_format(W_PRIJS, {{"n", u.naam}, {"p", u.object["regular_price"].get<std::string>()}})
                : tekst_format(W_VOORRAAD, {{"n", u.naam}, {"v", u.object["stock_quantity"].dump()}}));
        // The answer is copied, since antwoorden lives for one group and winkelstand_opslaan reads
        // it after all groups are done.
        bijgewerkt.push_back({u.rij, *antwoord});
    }
}

// Every group sent to the shop, a hundred updates a request; run without the lock while the
// shop answers. What the shop took.
std::vector<Bijgewerkt> winkel_bijwerken(WooVerbinding& verbinding, const Winkelgroepen& groepen,
                                         Uitslag& uitslag) {
    std::vector<Bijgewerkt> bijgewerkt;
    for (const auto& [pad, updates] : groepen) {
        std::vector<Json> antwoorden;
        std::optional<std::string> fout_tekst;
        // 250 updates make three requests, of 100, 100 and 50.
        for (std::size_t i = 0; i < updates.size(); i += 100) {
            Json lijst = Json::array();
            for (std::size_t j = i; j < std::min(updates.size(), i + 100); ++j) lijst.push_back(updates[j].object);
            auto p = woo_verzoek(verbinding, "POST", pad, {}, Json{{"update", std::move(lijst)}});
            if (!p) {
                fout_tekst = p.error();
                // A failed request ends its own group; the remaining groups are still sent.
                break;
            }
            // Without an update list in the reply nothing is added, and groep_nagaan then counts
            // those updates as unanswered.
            if (const Json& u = woo_veld(p->waarde, "update"); u.is_array())
                for (const Json& o : u) antwoorden.push_back(o);
        }
        if (fout_tekst) {
            // The shop may have taken earlier requests of the group: the next preview shows it.
            uitslag.mislukt += static_cast<std::int64_t>(updates.size());
            // One line covers the whole group while mislukt rises by all its updates, so there can
            // be fewer lines than the two counts together.
            uitslag.details.push_back(*fout_tekst);
            continue;
        }
        groep_nagaan(updates, antwoorden, uitslag, bijgewerkt);
    }
    return bijgewerkt;
}

// The shop's own state of what it took, as it answered.
Uitkomst<void> winkelstand_opslaan(Db& db, const std::vector<Bijgewerkt>& bijgewerkt) {
    for (const Bijgewerkt& b : bijgewerkt) {
        // Anything other than the JSON value true counts as stock not kept. The quantity is then
        // left empty, whatever number came with the answer.
        const bool beheer = woo_veld(b.antwoord, "manage_stock") == true;
        const std::optional<double> voorraad =
            beheer ? woo_getal_optie(woo_veld(b.antwoord, "stock_quantity")) : std::nullopt;
        auto u = db.uitvoeren(
            "UPDATE wooproducten SET Prijs = ?2, VoorraadBeheer = ?3, Voorraad = ?4, GewijzigdInWinkel = ?5, "
            "OpgehaaldOp = ?6 WHERE ID = ?1",
            b.rij, woo_getal_optie(woo_veld(b.antwoord, "regular_price")), beheer, voorraad,
            woo_winkeldatum(woo_veld(b.antwoord, "date_modified")), datumtijd_tekst());
        if (!u) return fout(woo_databasefout(u.error()));
    }
    return gelukt();
}

// A shop product as stored, for an action towards ZEV.
struct Winkelproduct {
    std::int64_t woo = 0;
    std::string sku, naam, btw_status, klasse;
    // These flags keep an empty column apart from a zero: a price of 0 can be taken over, a
    // missing price is refused.
    bool heeft_prijs = false, beheer = false, heeft_voorraad = false;
    double prijs = 0, voorraad = 0;
    bool gekoppeld = false;
    std::int64_t product = 0;
};

// The outer result carries a database failure. An empty optional means that this shop has no such
// row, which zev_acties_uitvoeren passes over without counting it.
Uitkomst<std::optional<Winkelproduct>> winkelproduct_lezen(Db& db, std::int64_t rij, std::int64_t winkel) {
    auto s = db.prepare(
        "SELECT WooID, SKU, Naam, Prijs, BtwStatus, BtwKlasse, VoorraadBeheer, Voorraad, ProductID FROM "
        "wooproducten WHERE ID = ?1 AND WinkelID = ?2");
    if (!s) return fout(woo_databasefout(s.error()));
    s->binden(rij, winkel);
    auto r = s->stap();
    if (!r) return fout(woo_databasefout(r.error()));
    if (!*r) return std::optional<Winkelproduct>();
    Winkelproduct w;
    // The numbers follow the column order of the SELECT, so a column inserted in its middle shifts
    // the ones after it.
    w.woo = s->geheel(0);
    w.sku = s->tekst(1), w.naam = s->tekst(2), w.btw_status = s->tekst(4), w.klasse = s->tekst(5);
    w.heeft_prijs = !s->is_null(3), w.beheer = s->geheel(6) == 1, w.heeft_voorraad = !s->is_null(7);
    w.prijs = s->getal(3), w.voorraad = s->getal(7);
    w.gekoppeld = !s->is_null(8);
    w.product = s->geheel(8);
    s->opnieuw();
    return std::optional<Winkelproduct>(std::move(w));
}

// What every action towards ZEV needs besides its product.
struct ZevKader {
    // The database, the shop and door are borrowed from woo_producten_uitvoeren and have to
    // outlive this struct.
    Db& db;
    const WooWinkel& winkel;
    std::string land;
    // Tax percentage for a new product when no rate is found for its class and country.
    double standaard = 0;
    std::string_view door;
};

// One action towards ZEV as it goes: its first failure ends it, with the line that says what it did.
struct ZevStap {
    const ZevKader& k;
    // Once this is set, sql and telling do nothing more, so the steps of an action can follow each
    // other without a check after each. goed may be filled in even then, which is why the caller
    // looks at mis first.
    std::optional<std::string> mis;
    std::string goed;
    // The product to report as changed, read when the action succeeded.
    std::optional<std::int64_t> veranderd;

    template <typename... W>
    void sql(std::string_view q, const W&... w) {
        // Skipping here also keeps the first message from being overwritten by a later one.
        if (mis) return;
        if (auto u = k.db.uitvoeren(q, w...); !u) mis = woo_databasefout(u.error());
    }
    void telling(std::int64_t p, double n, const Drietal& notitie) {
        if (mis) return;
        if (auto t = woo_telling_vastleggen(k.db, p, n, tekst(notitie), k.door); !t) mis = t.error();
    }
};

// A new product made from the shop's, linked to it, with its stock when the shop keeps one.
void nieuw_product_maken(ZevStap& stap, std::int64_t rij, const Winkelproduct& w) {
    const ZevKader& k = stap.k;
    // An untaxed product gets 0 percent without a lookup; otherwise the shop's rate for the class
    // and country is used, with the default behind it.
    const double pct =
        w.btw_status == "none" ? 0.0 : woo_tarief_zoeken(k.db, k.winkel.id, w.klasse, k.land).value_or(k.standaard);
    double excl = w.heeft_prijs ? w.prijs : 0.0;
    // Own prices are stored without tax: 121 with 21 percent becomes 121 / 1.21 = 100.
    if (k.winkel.prijzen_incl_btw) excl /= 1 + pct / 100;
    // The code is cut to 80 first and trimmed after, so whitespace left at the cut goes too.
    auto nieuw = product_controleren_opslaan(k.db,
                                             Json{{"code", std::string(witruimte_bijknippen(tekens_afkappen(w.sku, 80)))},
                                                  {"omschrijving", w.naam},
                                                  {"btw", pct},
                                                  {"prijs", excl}},
                                             k.door);
    // The steps below need the new product's number, so a refusal ends the action here, with the
    // reason it gave.
    if (!nieuw) {
        stap.mis = tekst_format(NIET_GEMAAKT, {{"n", w.naam}, {"e", nieuw.error()}});
        return;
    }
    // With the link stored, later actions in the same request see the row as linked.
    stap.sql("UPDATE wooproducten SET ProductID = ?2 WHERE ID = ?1", rij, *nieuw);
    if (w.beheer) {
        stap.sql("UPDATE producten SET VoorraadBijhouden = 1 WHERE ProductID = ?1", *nieuw);
        // A shop that keeps stock but gave no quantity counts as 0. A shop stock of 4 with 2 on
        // open orders starts the product at 6.
        stap.telling(*nieuw, (w.heeft_voorraad ? w.voorraad : 0.0) + woo_open_besteld(k.db, k.winkel.id, w.woo),
                     NOTITIE_NIEUW);
    }
    stap.goed = tekst_format(Z_NIEUW, {{"n", w.naam}});
    stap.veranderd = *nieuw;
}

// The shop's description, price or stock taken over by the linked product, or a new product.
void zev_actie_toepassen(ZevStap& stap, const WooActie& actie, const Winkelproduct& w) {
    const ZevKader& k = stap.k;
    if (actie.soort == "naam" && w.gekoppeld) {
        stap.sql("UPDATE producten SET Omschrijving = ?2, GewijzigdOp = datetime('now', 'localtime') WHERE ProductID "
                 "= ?1",
                 w.product, w.naam);
        stap.goed = tekst_format(Z_NAAM, {{"n", w.naam}});
        stap.veranderd = w.product;
    } else if (actie.soort == "prijs" && w.gekoppeld) {
        if (!w.heeft_prijs) {
            stap.mis = tekst_format(GEEN_PRIJS, {{"n", w.naam}});
            return;
        }
        // The tax is taken off with the product's own percentage, not the shop's rate. Dividing by
        // 100.0 keeps it a decimal division, as 21 / 100 on integers would give 0 in SQLite. Ten
        // decimals are enough to get back: 10 with 21 percent is stored as 8.2644628099, which
        // with tax is 10.00 again.
        stap.sql(k.winkel.prijzen_incl_btw
                     ? "UPDATE producten SET PrijsExclBTW = round(?2 / (1 + BtwPercentage / 100.0), 10), "
                       "GewijzigdOp = datetime('now', 'localtime') WHERE ProductID = ?1"
                     : "UPDATE producten SET PrijsExclBTW = round(?2, 10), GewijzigdOp = datetime('now', "
                       "'localtime') WHERE ProductID = ?1",
                 w.product, w.prijs);
        // The line shows the price as the shop has it, with or without tax, and not the converted
        // amount that was stored.
        stap.goed = tekst_format(Z_PRIJS, {{"n", w.naam}, {"p", woo_bedrag_komma(w.prijs)}});
        stap.veranderd = w.product;
    } else if (actie.soort == "voorraad" && w.gekoppeld) {
        // Stricter than for a new product: a missing quantity is refused here, so that it does not
        // overwrite an existing stock with 0.
        if (!w.beheer || !w.heeft_voorraad) {
            stap.mis = tekst_format(GEEN_VOORRAAD, {{"n", w.naam}});
            return;
        }
        // The shop took open orders off its stock already; here they are not invoiced yet, so
        // they still count as in stock.
        const double n = w.voorraad + woo_open_besteld(k.db, k.winkel.id, w.woo);
        stap.sql("UPDATE producten SET VoorraadBijhouden = 1 WHERE ProductID = ?1", w.product);
        stap.telling(w.product, n, NOTITIE_TELLING);
        stap.goed = tekst_format(Z_VOORRAAD, {{"n", w.naam}, {"v", kaal_getal(n)}});
        stap.veranderd = w.product;
    } else if (actie.soort == "nieuw" && !w.gekoppeld) {
        nieuw_product_maken(stap, actie.rij, w);
    } else {
        // Reached by a new product for a row that is already linked, and by a name, price or stock
        // for a row that is not.
        stap.mis = tekst_format(PAST_NIET, {{"n", w.naam}});
    }
}

// Every action towards ZEV, one savepoint each: a failing one leaves nothing half done and the
// others stand. Should SQLite have dropped the whole transaction (a full disk, an I/O error),
// nothing after it could be committed: stop and say so. The products it changed go to `gewijzigd`.
Uitkomst<void> zev_acties_uitvoeren(const ZevKader& k, const std::vector<WooActie>& acties, Uitslag& uitslag,
                                    std::vector<std::int64_t>& gewijzigd) {
    Db& db = k.db;
    for (const WooActie& actie : acties) {
        if (actie.richting != "naarZev") continue;
        // Read again for each action, because an earlier one may have changed the row. A second
        // "nieuw" for the same row finds it linked and is refused, so no second product is made.
        auto w = winkelproduct_lezen(db, actie.rij, k.winkel.id);
        if (!w) return fout(w.error());
        if (!*w) continue;
        // Nested in the transaction that woo_producten_uitvoeren holds open, so committing this
        // one becomes final with the outer commit.
        Transactie tx(db);
        if (tx.beginfout()) return fout(woo_databasefout(*tx.beginfout()));
        ZevStap stap{k, std::nullopt, {}, std::nullopt};
        zev_actie_toepassen(stap, actie, **w);
        if (stap.mis) {
            // This also takes back steps that did succeed, such as a product that was created
            // before its stock count failed.
            tx.rollback();
            if (!db.in_transactie()) return fout(*stap.mis);
            ++uitslag.mislukt;
            uitslag.details.push_back(*stap.mis);
            continue;
        }
        if (auto c = tx.commit(); !c) return fout(woo_databasefout(c.error()));
        ++uitslag.gelukt;
        uitslag.details.push_back(std::move(stap.goed));
        if (stap.veranderd) gewijzigd.push_back(*stap.veranderd);
    }
    return gelukt();
}

}  // namespace

// Takes the lock three times: to see what goes to the shop, to gather it again with the keys, and
// to store the results. The lock is free while the credential store is read and while the shop
// answers. Failed actions are counted in the result; an error is returned when the request as a
// whole can't go on.
Uitkomst<Json> woo_producten_uitvoeren(Opdracht& op) {
    WooAanvraag a = woo_aanvraag(op);
    const std::vector<WooActie> acties = woo_acties_lezen(a.args);
    if (acties.empty()) return fout(std::string(tekst(NIETS)));
    // Taken before the work starts, so the log entry's start time includes the waiting for the
    // shop.
    const std::string begin = datumtijd_tekst();

    // Under the lock: what goes to the shop; the keys, when something goes there, from the
    // credential store without the lock, and then the connection under it.
    WooWinkel winkel;
    Winkelgroepen groepen;
    std::optional<WooVerbinding> verbinding;
    {
        auto slot = woo_vergrendelen(a.staat);
        if (!slot) return fout(slot.error());
        auto w = woo_gereed_controleren(a.staat.db, a.bedrijf);
        if (!w) return fout(w.error());
        auto g = winkelupdates_verzamelen(a.staat.db, *w, acties);
        if (!g) return fout(g.error());
        groepen = std::move(*g);
        // The address matters only when something is sent, so actions towards the own side go on
        // without this check.
        if (!groepen.empty())
            if (auto ad = woo_adres_controleren(*w); !ad) return fout(ad.error());
        winkel = std::move(*w);
    }
    VoorgelezenSleutels vooraf;
    if (!groepen.empty()) {
        auto v = woo_sleutels_voorlezen(a.staat, a.bos, winkel.id);
        if (!v) return fout(v.error());
        vooraf = std::move(*v);
    }
    {
        auto slot = woo_vergrendelen(a.staat);
        if (!slot) return fout(slot.error());
        Db& db = a.staat.db;
        // The lock was released in between, so the shop's settings and the products may have
        // changed. Both are read again, and the prices and stocks sent are those of this moment.
        auto w = woo_gereed_controleren(db, a.bedrijf);
        if (!w) return fout(w.error());
        winkel = std::move(*w);
        auto g = winkelupdates_verzamelen(db, winkel, acties);
        if (!g) return fout(g.error());
        groepen = std::move(*g);
        // Keys only when something goes to the shop: own-side actions work without them.
        if (!groepen.empty()) {
            auto v = woo_sleutels_lezen(db, vooraf, winkel);
            if (!v) return fout(v.error());
            verbinding = std::move(*v);
        }
    }

    // Without the lock while the shop answers.
    Uitslag uitslag;
    // The connection is filled only when there are groups, so this test also guards the
    // dereference.
    const std::vector<Bijgewerkt> bijgewerkt =
        groepen.empty() ? std::vector<Bijgewerkt>() : winkel_bijwerken(*verbinding, groepen, uitslag);

    // Held until the function returns, so the writes, the log entry and the fresh tallies are made
    // under one lock.
    auto slot = woo_vergrendelen(a.staat);
    if (!slot) return fout(slot.error());
    Db& db = a.staat.db;
    const ZevKader kader{db, winkel, woo_bedrijfsland(db, winkel.bedrijf), btw_percentages(db).standaard, a.door};
    std::vector<std::int64_t> gewijzigd;
    {
        Transactie tx(db);
        if (tx.beginfout()) return fout(woo_databasefout(*tx.beginfout()));
        // The shop's answers are stored before the own-side actions, which read the same rows
        // through winkelproduct_lezen. If a request sends a price to the shop and takes the stock
        // of the same row, the stock taken is the one just answered.
        if (auto u = winkelstand_opslaan(db, bijgewerkt); !u) return fout(u.error());
        if (auto z = zev_acties_uitvoeren(kader, acties, uitslag, gewijzigd); !z) return fout(z.error());
        if (auto c = tx.commit(); !c) return fout(woo_databasefout(c.error()));
    }

    // The log names one kind only when all actions share it; a mix of price and stock is logged as
    // "producten". The list isn't empty here, so the test can't hold for want of actions.
    auto alle = [&](const char* soort) {
        return std::all_of(acties.begin(), acties.end(), [&](const WooActie& x) { return x.soort == soort; });
    };
    const std::string samenvatting =
        tekst_format(SAMENVATTING, {{"g", std::to_string(uitslag.gelukt)}, {"m", std::to_string(uitslag.mislukt)}});
    woo_logboek_schrijven(db, winkel.id, begin, alle("voorraad") ? "voorraad" : alle("prijs") ? "prijzen" : "producten",
                          uitslag.mislukt == 0, uitslag.gelukt, samenvatting, uitslag.details, a.door);
    // Worked out after the commit, so the caller gets the differences that remain.
    auto verschillen = woo_verschillen(db, winkel);
    if (!verschillen) return fout(verschillen.error());
    auto tellers = wooproducten_gekoppeld_tellen(db, winkel.id);
    if (!tellers) return fout(tellers.error());
    // Added after the last early return, so a call that ends in an error reports no changed
    // products.
    for (const std::int64_t p : gewijzigd) a.meldingen.push_back(Melding{"product", p, false});
    if (!gewijzigd.empty()) a.meldingen.push_back(Melding{"product", 0, false});
    return Json{{"gelukt", uitslag.gelukt},
                {"mislukt", uitslag.mislukt},
                {"details", uitslag.details},
                {"samenvatting", samenvatting},
                {"verschillen", std::move(*verschillen)},
                {"gekoppeld", tellers->gekoppeld},
                {"totaal", tellers->totaal}};
}

}  // namespace vz
