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
    return std::max(0.0, std::floor(std::round((eigen - open) * 10000.0) / 10000.0));
}

struct Update {
    Json object;
    std::int64_t rij = 0;
    std::string naam;
};

// A stock as a decimal without trailing zeros: 7, 7.5.
std::string kaal_getal(double x) { return fmt::format("{}", x); }

}  // namespace

std::vector<WooActie> woo_acties_lezen(const Json& args) {
    std::vector<WooActie> uit;
    const Json& lijst = woo_veld(args, "acties");
    if (!lijst.is_array()) return uit;
    for (const Json& e : lijst) {
        const Json& rij = woo_veld(e, "rij");
        const Json& soort = woo_veld(e, "soort");
        const Json& richting = woo_veld(e, "richting");
        if (!(rij.is_number_integer() && !rij.is_number_unsigned()) &&
            !(rij.is_number_unsigned() && rij.get<std::uint64_t>() <= std::uint64_t(INT64_MAX)))
            continue;
        if (!soort.is_string() || !richting.is_string()) continue;
        const std::string& s = soort.get_ref<const std::string&>();
        const std::string& r = richting.get_ref<const std::string&>();
        if (s != "nieuw" && s != "prijs" && s != "naam" && s != "voorraad") continue;
        if (r != "naarWinkel" && r != "naarZev") continue;
        uit.push_back({rij.is_number_unsigned() ? static_cast<std::int64_t>(rij.get<std::uint64_t>())
                                                : rij.get<std::int64_t>(),
                       s, r});
    }
    return uit;
}

Uitkomst<void> woo_telling_vastleggen(Db& db, std::int64_t product, double hoeveelheid, std::string_view notitie,
                                      std::string_view door) {
    auto t = voorraad_telling_vastleggen(db, product, hoeveelheid, tekens_afkappen(notitie, 255), door);
    if (!t) return fout(woo_databasefout(t.error()));
    return {};
}

Uitkomst<Json> woo_producten_uitvoeren(Opdracht& op) {
    WooAanvraag a = woo_aanvraag(op);
    const std::vector<WooActie> acties = woo_acties_lezen(a.args);
    if (acties.empty()) return fout(std::string(tekst(NIETS)));
    const std::string begin = datumtijd_tekst();

    // Under the lock: what goes to the shop, per batch path (a product's or its variable
    // product's variations).
    WooWinkel winkel;
    std::map<std::string, std::vector<Update>> groepen;
    std::optional<WooVerbinding> verbinding;
    {
        auto slot = woo_vergrendelen(a.staat);
        if (!slot) return fout(slot.error());
        Db& db = a.staat.db;
        auto w = woo_gereed_controleren(db, a.bedrijf);
        if (!w) return fout(w.error());
        winkel = std::move(*w);
        for (const WooActie& actie : acties) {
            if (actie.richting != "naarWinkel" || (actie.soort != "prijs" && actie.soort != "voorraad")) continue;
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
                const double prijs = std::round(s->getal(winkel.prijzen_incl_btw ? 5 : 4) * 100.0) / 100.0;
                u.object = {{"id", woo}, {"regular_price", fmt::format("{:.2f}", prijs)}};
            } else {
                if (s->geheel(6) != 1) continue;
                double eigen = 0;
                if (auto v = db.prepare("SELECT IFNULL(Voorraad, 0) FROM productvoorraad WHERE ProductID = ?1")) {
                    v->bind(1, product);
                    if (auto vr = v->stap(); vr && *vr) eigen = v->getal(0);
                    v->opnieuw();
                }
                const double doel = doelvoorraad(eigen, woo_open_besteld(db, winkel.id, woo));
                u.object = {{"id", woo}, {"manage_stock", true}, {"stock_quantity", static_cast<std::int64_t>(doel)}};
            }
            s->opnieuw();
            groepen[ouder > 0 ? "/products/" + std::to_string(ouder) + "/variations/batch" : "/products/batch"]
                .push_back(std::move(u));
        }
        // Keys only when something goes to the shop: own-side actions work without them.
        if (!groepen.empty()) {
            auto v = woo_sleutels_lezen(db, a.bos, winkel);
            if (!v) return fout(v.error());
            verbinding = std::move(*v);
        }
    }

    // Without the lock while the shop answers.
    std::vector<std::string> details;
    std::int64_t gelukt = 0, mislukt = 0;
    struct Bijgewerkt {
        std::int64_t rij;
        Json antwoord;
    };
    std::vector<Bijgewerkt> bijgewerkt;
    for (const auto& [pad, updates] : groepen) {
        std::vector<Json> antwoorden;
        std::optional<std::string> fout_tekst;
        for (std::size_t i = 0; i < updates.size(); i += 100) {
            Json lijst = Json::array();
            for (std::size_t j = i; j < std::min(updates.size(), i + 100); ++j) lijst.push_back(updates[j].object);
            auto p = woo_verzoek(*verbinding, "POST", pad, {}, Json{{"update", std::move(lijst)}});
            if (!p) {
                fout_tekst = p.error();
                break;
            }
            if (const Json& u = woo_veld(p->waarde, "update"); u.is_array())
                for (const Json& o : u) antwoorden.push_back(o);
        }
        if (fout_tekst) {
            // The shop may have taken earlier requests of the group: the next preview shows it.
            mislukt += static_cast<std::int64_t>(updates.size());
            details.push_back(*fout_tekst);
            continue;
        }
        for (const Update& u : updates) {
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
                if (reden.empty()) reden = tekst(GEEN_ANTWOORD);
            }
            if (!reden.empty()) {
                ++mislukt;
                details.push_back(tekst_format(W_MISLUKT, {{"n", u.naam}, {"m", reden}}));
                continue;
            }
            ++gelukt;
            details.push_back(u.object.contains("regular_price")
                                  ? tekst_format(W_PRIJS, {{"n", u.naam}, {"p", u.object["regular_price"].get<std::string>()}})
                                  : tekst_format(W_VOORRAAD, {{"n", u.naam}, {"v", u.object["stock_quantity"].dump()}}));
            bijgewerkt.push_back({u.rij, *antwoord});
        }
    }

    auto slot = woo_vergrendelen(a.staat);
    if (!slot) return fout(slot.error());
    Db& db = a.staat.db;
    const std::string land = woo_bedrijfsland(db, winkel.bedrijf);
    const double standaard = btw_percentages(db).standaard;
    std::vector<std::int64_t> gewijzigd;
    {
        Transactie tx(db);
        if (tx.beginfout()) return fout(woo_databasefout(*tx.beginfout()));
        for (const Bijgewerkt& b : bijgewerkt) {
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
        for (const WooActie& actie : acties) {
            if (actie.richting != "naarZev") continue;
            auto s = db.prepare(
                "SELECT WooID, SKU, Naam, Prijs, BtwStatus, BtwKlasse, VoorraadBeheer, Voorraad, ProductID FROM "
                "wooproducten WHERE ID = ?1 AND WinkelID = ?2");
            if (!s) return fout(woo_databasefout(s.error()));
            s->binden(actie.rij, winkel.id);
            auto r = s->stap();
            if (!r) return fout(woo_databasefout(r.error()));
            if (!*r) continue;
            const std::int64_t woo = s->geheel(0);
            const std::string sku = s->tekst(1), naam = s->tekst(2), btw_status = s->tekst(4), klasse = s->tekst(5);
            const bool heeft_prijs = !s->is_null(3), beheer = s->geheel(6) == 1, heeft_voorraad = !s->is_null(7);
            const double prijs = s->getal(3), voorraad = s->getal(7);
            const bool gekoppeld = !s->is_null(8);
            const std::int64_t product = s->geheel(8);
            s->opnieuw();

            // One savepoint per action: a failing one leaves nothing half done and the
            // others stand. Should SQLite have dropped the whole transaction (a full disk, an
            // I/O error), nothing after it could be committed: stop and say so.
            Transactie stap(db);
            if (stap.beginfout()) return fout(woo_databasefout(*stap.beginfout()));
            std::optional<std::string> mis;
            std::string goed;
            std::optional<std::int64_t> veranderd;
            auto sql = [&](std::string_view q, auto... w) {
                if (mis) return;
                if (auto u = db.uitvoeren(q, w...); !u) mis = woo_databasefout(u.error());
            };
            auto telling = [&](std::int64_t p, double n, const Drietal& notitie) {
                if (mis) return;
                if (auto t = woo_telling_vastleggen(db, p, n, tekst(notitie), a.door); !t) mis = t.error();
            };
            if (actie.soort == "naam" && gekoppeld) {
                sql("UPDATE producten SET Omschrijving = ?2, GewijzigdOp = datetime('now', 'localtime') WHERE ProductID "
                    "= ?1",
                    product, naam);
                goed = tekst_format(Z_NAAM, {{"n", naam}});
                veranderd = product;
            } else if (actie.soort == "prijs" && gekoppeld) {
                if (!heeft_prijs) {
                    mis = tekst_format(GEEN_PRIJS, {{"n", naam}});
                } else {
                    sql(winkel.prijzen_incl_btw
                            ? "UPDATE producten SET PrijsExclBTW = round(?2 / (1 + BtwPercentage / 100.0), 10), "
                              "GewijzigdOp = datetime('now', 'localtime') WHERE ProductID = ?1"
                            : "UPDATE producten SET PrijsExclBTW = round(?2, 10), GewijzigdOp = datetime('now', "
                              "'localtime') WHERE ProductID = ?1",
                        product, prijs);
                    goed = tekst_format(Z_PRIJS, {{"n", naam}, {"p", woo_bedrag_komma(prijs)}});
                    veranderd = product;
                }
            } else if (actie.soort == "voorraad" && gekoppeld) {
                if (!beheer || !heeft_voorraad) {
                    mis = tekst_format(GEEN_VOORRAAD, {{"n", naam}});
                } else {
                    // The shop took open orders off its stock already; here they are not
                    // invoiced yet, so they still count as in stock.
                    const double n = voorraad + woo_open_besteld(db, winkel.id, woo);
                    sql("UPDATE producten SET VoorraadBijhouden = 1 WHERE ProductID = ?1", product);
                    telling(product, n, NOTITIE_TELLING);
                    goed = tekst_format(Z_VOORRAAD, {{"n", naam}, {"v", kaal_getal(n)}});
                    veranderd = product;
                }
            } else if (actie.soort == "nieuw" && !gekoppeld) {
                const double pct = btw_status == "none"
                                       ? 0.0
                                       : woo_tarief_zoeken(db, winkel.id, klasse, land).value_or(standaard);
                double excl = heeft_prijs ? prijs : 0.0;
                if (winkel.prijzen_incl_btw) excl /= 1 + pct / 100;
                auto nieuw = product_controleren_opslaan(
                    db,
                    Json{{"code", std::string(witruimte_bijknippen(tekens_afkappen(sku, 80)))},
                         {"omschrijving", naam},
                         {"btw", pct},
                         {"prijs", excl}},
                    a.door);
                if (!nieuw) {
                    mis = tekst_format(NIET_GEMAAKT, {{"n", naam}, {"e", nieuw.error()}});
                } else {
                    sql("UPDATE wooproducten SET ProductID = ?2 WHERE ID = ?1", actie.rij, *nieuw);
                    if (beheer) {
                        sql("UPDATE producten SET VoorraadBijhouden = 1 WHERE ProductID = ?1", *nieuw);
                        telling(*nieuw, (heeft_voorraad ? voorraad : 0.0) + woo_open_besteld(db, winkel.id, woo),
                                NOTITIE_NIEUW);
                    }
                    goed = tekst_format(Z_NIEUW, {{"n", naam}});
                    veranderd = *nieuw;
                }
            } else {
                mis = tekst_format(PAST_NIET, {{"n", naam}});
            }
            if (mis) {
                stap.rollback();
                if (!db.in_transactie()) return fout(*mis);
                ++mislukt;
                details.push_back(*mis);
                continue;
            }
            if (auto c = stap.commit(); !c) return fout(woo_databasefout(c.error()));
            ++gelukt;
            details.push_back(std::move(goed));
            if (veranderd) gewijzigd.push_back(*veranderd);
        }
        if (auto c = tx.commit(); !c) return fout(woo_databasefout(c.error()));
    }

    auto alle = [&](const char* soort) {
        return std::all_of(acties.begin(), acties.end(), [&](const WooActie& x) { return x.soort == soort; });
    };
    const std::string samenvatting =
        tekst_format(SAMENVATTING, {{"g", std::to_string(gelukt)}, {"m", std::to_string(mislukt)}});
    woo_logboek_schrijven(db, winkel.id, begin, alle("voorraad") ? "voorraad" : alle("prijs") ? "prijzen" : "producten",
                          mislukt == 0, gelukt, samenvatting, details, a.door);
    auto verschillen = woo_verschillen(db, winkel);
    if (!verschillen) return fout(verschillen.error());
    auto tellers = wooproducten_gekoppeld_tellen(db, winkel.id);
    if (!tellers) return fout(tellers.error());
    for (const std::int64_t p : gewijzigd) a.meldingen.push_back(Melding{"product", p, false});
    if (!gewijzigd.empty()) a.meldingen.push_back(Melding{"product", 0, false});
    return Json{{"gelukt", gelukt},
                {"mislukt", mislukt},
                {"details", details},
                {"samenvatting", samenvatting},
                {"verschillen", std::move(*verschillen)},
                {"gekoppeld", tellers->gekoppeld},
                {"totaal", tellers->totaal}};
}

}  // namespace vz
