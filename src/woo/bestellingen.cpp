/*
 * Reads stored shop orders and shapes them into the replies for the list and for a single order.
 * The list query and its counters share the same SQL conditions, so a row's stand, the filters and
 * the totals agree. The single-order reply loads the header, shop and lines, then works out for
 * each line a VAT rate and the linked own product, and adds the customer, the invoice and whether
 * the order is due for invoicing. Loading failures that would make a reply wrong are returned as
 * errors, while lookups with a usable fallback, such as rates and names, carry on with it.
 */
#include "woo/bestellingen.h"

#include <cmath>

#include "kern/taal.h"
#include "woo/klantzoeken.h"
#include "woo/ophalen.h"
#include "woo/winkel.h"

namespace vz {

namespace {

constexpr Drietal BESTAAT_NIET{"Deze bestelling bestaat niet (meer).", "This order no longer exists.",
                               "Diese Bestellung gibt es nicht (mehr)."};

// Rounds to two decimals, halves away from zero: 33.333 becomes 33.33 and 16.667 becomes 16.67.
double centen(double x) { return std::round(x * 100.0) / 100.0; }

// Gives the WHERE condition for a list filter; `c` is the shop's own condition for orders due for
// invoicing. The requested filter is only compared and its text never enters the SQL. No filter
// means "nieuw", while an unknown one gives "1", which lets every order through.
std::string filter_sql(const std::optional<std::string>& filter, const std::string& c) {
    const std::string f = filter.value_or("nieuw");
    if (f == "nieuw") return c;
    // The remainder: neither invoiced nor handled, yet not due either. `c` is put in brackets so
    // that NOT covers the whole condition.
    if (f == "wacht") return "b.CardsHandle IS NULL AND b.Afgehandeld = 0 AND NOT (" + c + ")";
    if (f == "gefactureerd") return "b.CardsHandle IS NOT NULL";
    if (f == "afgehandeld") return "b.Afgehandeld = 1";
    return "1";
}

// Marks orders that were invoiced and whose shop status is refunded or cancelled, so the invoice
// may need attention. It expects the alias b for woobestellingen.
constexpr std::string_view LET_OP = "(b.CardsHandle IS NOT NULL AND b.Status IN ('refunded', 'cancelled'))";

}  // namespace

// Customer and invoice are read through their own tables and not straight from the order. A link
// to a deleted row therefore comes back empty, and callers can take a filled `klant` or `factuur`
// as an existing one.
Uitkomst<WooBestellingKop> woo_bestelling_laden(Db& db, std::int64_t bestelling) {
    auto s = db.prepare(
        "SELECT Nummer, Status, Datum, BetaaldOp, Betaalwijze, PrijzenInclBtw, Totaal, "
        "(SELECT k.KlantID FROM klanten k WHERE k.KlantID = b.KlantID), "
        "(SELECT c.CardsHandle FROM cards c WHERE c.CardsHandle = b.CardsHandle), Afgehandeld, WinkelID "
        "FROM woobestellingen b WHERE ID = ?1");
    if (!s) return fout(woo_databasefout(s.error()));
    s->bind(1, bestelling);
    auto r = s->stap();
    if (!r) return fout(woo_databasefout(r.error()));
    if (!*r) return fout(std::string(tekst(BESTAAT_NIET)));
    WooBestellingKop k{.nummer = s->tekst(0),
                       .status = s->tekst(1),
                       .datum = s->tekst(2),
                       .betaald_op = s->tekst_optie(3),
                       .betaalwijze = s->tekst(4),
                       .prijzen_incl_btw = s->geheel(5) == 1,
                       .totaal = s->getal(6),
                       .klant = s->geheel_optie(7),
                       .factuur = s->geheel_optie(8),
                       .afgehandeld = s->geheel(9) == 1,
                       .winkel = s->geheel(10)};
    s->opnieuw();
    return k;
}

// Products come first, then surcharges ("toeslag"), then all other kinds, each group in its stored
// order. ID settles equal positions, so the order is the same on every read. An order without
// lines gives an empty list, not an error.
Uitkomst<std::vector<WooBestelRegel>> woo_bestelregels_laden(Db& db, std::int64_t bestelling) {
    auto s = db.prepare(
        "SELECT Soort, Omschrijving, SKU, WooProductID, WooVariatieID, Aantal, Subtotaal, SubtotaalBtw, TotaalExcl, "
        "Btw, BtwKlasse, WooTariefID FROM woobestelregels WHERE BestellingID = ?1 "
        "ORDER BY CASE Soort WHEN 'product' THEN 0 WHEN 'toeslag' THEN 1 ELSE 2 END, Volgorde, ID");
    if (!s) return fout(woo_databasefout(s.error()));
    s->bind(1, bestelling);
    std::vector<WooBestelRegel> uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(woo_databasefout(r.error()));
        if (!*r) break;
        uit.push_back({.soort = s->tekst(0),
                       .omschrijving = s->tekst(1),
                       .sku = s->tekst(2),
                       .product = s->geheel(3),
                       .variatie = s->geheel(4),
                       .aantal = s->getal(5),
                       .subtotaal = s->getal(6),
                       .subtotaal_btw = s->getal(7),
                       .totaal_excl = s->getal(8),
                       .btw = s->getal(9),
                       .klasse = s->tekst(10),
                       .tarief_id = s->geheel(11)});
    }
    return uit;
}

std::optional<double> woo_tarief_zoeken(Db& db, std::int64_t winkel, std::string_view klasse, std::string_view land) {
    // Klasse is compared literally in the query, so this name has to be rewritten to the stored
    // form first.
    if (klasse == "standard") klasse = "";
    // The comparison Land = ?3 is 1 for the country itself and 0 otherwise; sorted descending, a
    // rate for the country goes before the general one. Volgorde and then WooID decide between
    // equals.
    auto s = db.prepare(
        "SELECT Tarief FROM wootarieven WHERE WinkelID = ?1 AND Klasse = ?2 AND Land IN (?3, '') "
        "ORDER BY Land = ?3 DESC, Volgorde, WooID LIMIT 1");
    if (!s) return std::nullopt;
    s->binden(winkel, klasse, land);
    auto r = s->stap();
    if (!r || !*r) return std::nullopt;
    double t = s->getal(0);
    s->opnieuw();
    return t;
}

// Collects the own VAT percentages that woo_regel_tarief matches against, and the default it falls
// back on. Without a default row, `standaard` keeps the value it was constructed with.
WooPercentages btw_percentages(Db& db) {
    WooPercentages p;
    if (auto s = db.prepare("SELECT DISTINCT CAST(BtwPercentage AS REAL) FROM btw")) {
        for (;;) {
            auto r = s->stap();
            if (!r) {
                // A list cut short by an error could make a line match the wrong percentage.
                // Emptied, it makes woo_regel_tarief use the calculated percentage instead.
                p.lijst.clear();
                break;
            }
            if (!*r) break;
            p.lijst.push_back(s->getal(0));
        }
    }
    if (auto s = db.prepare("SELECT CAST(BtwPercentage AS REAL) FROM btw WHERE IsDefault <> 0 LIMIT 1")) {
        auto r = s->stap();
        if (r && *r && !s->is_null(0)) p.standaard = s->getal(0);
        s->opnieuw();
    }
    return p;
}

// The country code by which the general rate lookup chooses. A failed read, an unknown company, a
// missing country or a code that is not two bytes long all end in "NL", so callers always have a
// code to search with.
std::string woo_bedrijfsland(Db& db, std::int64_t bedrijf) {
    auto s = db.prepare(
        "SELECT upper(trim(l.CountryLetterCode)) FROM company y JOIN landen l ON l.ID = y.LandID "
        "WHERE y.CompanyID = ?1");
    if (!s) return "NL";
    s->bind(1, bedrijf);
    auto r = s->stap();
    if (!r || !*r || s->is_null(0)) return "NL";
    std::string land = s->tekst(0);
    s->opnieuw();
    return land.size() == 2 ? land : "NL";
}

// Without a readable name the customer number itself serves as the name, so replies and log
// entries still show which customer is meant: customer 42 becomes "42".
std::string woo_klantnaam(Db& db, std::int64_t klant) {
    if (auto s = db.prepare("SELECT Naam FROM klanten WHERE KlantID = ?1")) {
        s->bind(1, klant);
        auto r = s->stap();
        if (r && *r && !s->is_null(0)) {
            std::string n = s->tekst(0);
            s->opnieuw();
            return n;
        }
    }
    return std::to_string(klant);
}

std::string woo_koppelwijze_tekst(std::string_view hoe) {
    static constexpr Drietal WOO{"gekoppeld via het klantnummer van de winkel", "linked via the shop's customer number",
                                 "über die Kundennummer des Shops verknüpft"};
    static constexpr Drietal EMAIL{"gevonden op e-mailadres", "found by email address",
                                   "über die E-Mail-Adresse gefunden"};
    static constexpr Drietal NAAM{"gevonden op naam en postcode", "found by name and postcode",
                                  "über Name und Postleitzahl gefunden"};
    static constexpr Drietal NIEUW{"nieuw aangemaakt", "newly created", "neu angelegt"};
    static constexpr Drietal GEKOZEN{"zelf gekozen", "chosen manually", "selbst gewählt"};
    static constexpr Drietal GEKOPPELD{"al gekoppeld", "already linked", "bereits verknüpft"};
    // Any word not listed, "gekoppeld" included, ends in the last text, "already linked".
    const Drietal& d = hoe == "woo"       ? WOO
                       : hoe == "email"   ? EMAIL
                       : hoe == "naam"    ? NAAM
                       : hoe == "nieuw"   ? NIEUW
                       : hoe == "gekozen" ? GEKOZEN
                                          : GEKOPPELD;
    return std::string(tekst(d));
}

// Pairs column names with the values of the first row. The loop stops at the shorter of the two,
// and a table without rows gives no object, so the caller can choose null.
std::optional<Json> tabel_eerste_rij(const Tabel& t) {
    if (!t.rows.is_array() || t.rows.empty()) return std::nullopt;
    Json uit = Json::object();
    const Json& rij = t.rows[0];
    for (std::size_t i = 0; i < t.columns.size() && i < rij.size(); ++i) uit[t.columns[i]] = rij[i];
    return uit;
}

// Finds a line's VAT percentage in three steps: the shop's rate the line refers to, else the
// percentage its amounts imply, else the rate for its class and country or the default. Only the
// first step sets the flag that says the rate came from the shop.
WooRegelTarief woo_regel_tarief(Db& db, const WooBestelRegel& r, std::int64_t winkel, std::string_view land,
                                const WooPercentages& p) {
    if (r.tarief_id >= 1) {
        if (auto s = db.prepare("SELECT Tarief FROM wootarieven WHERE WinkelID = ?1 AND WooID = ?2")) {
            s->binden(winkel, r.tarief_id);
            auto st = s->stap();
            if (st && *st) {
                double t = s->getal(0);
                s->opnieuw();
                return {t, true};
            }
        }
    }
    // Below half a cent there is nothing sensible to divide by. A line discounted to 0 thus skips
    // to the class rate.
    if (std::fabs(r.totaal_excl) >= 0.005) {
        if (std::fabs(r.btw) < 0.005) return {0, false};
        // The implied percentage, before it is matched with a known one: 2.10 VAT on 10.00 gives
        // 21.
        const double e = r.btw / r.totaal_excl * 100.0;
        // The VAT amount is exact to half a cent; one per cent slack on top.
        const double tol = std::max(0.005 / std::fabs(r.totaal_excl) * 100.0 * 1.01, 0.5);
        std::optional<double> beste;
        for (double pct : p.lijst)
            if (std::fabs(pct - e) <= tol && (!beste || std::fabs(pct - e) < std::fabs(*beste - e))) beste = pct;
        // Without a known percentage in reach the implied one is kept, rounded: 1.50 on 10.00
        // gives 15.
        return {beste ? *beste : centen(e), false};
    }
    return {woo_tarief_zoeken(db, winkel, r.klasse, land).value_or(p.standaard), false};
}

// Answers the filtered list together with counters for the whole shop. The shop check comes first,
// since its id limits both queries.
Uitkomst<Json> woo_bestellingen(Opdracht& op) {
    Db& db = op.db();
    auto w = woo_gereed_controleren(db, op.geheel_optie("bedrijf"));
    if (!w) return fout(w.error());
    const std::string c = woo_te_factureren_sql("w");
    // The CASE for Stand tests invoiced first, then handled, then due, so an order gets exactly
    // one stand. The left joins keep orders whose customer or invoice no longer exists. INDEXED BY
    // makes SQLite refuse the query if that index is gone, so dropping or renaming it breaks this
    // list.
    auto t = tabel_opvragen_id(
        db,
        "SELECT b.ID, b.Nummer, b.Datum, b.Status, b.Valuta, b.Totaal, b.TotaalBtw, b.BetaaldOp, b.Betaalwijze, "
        "b.Email, CASE WHEN b.Bedrijf <> '' THEN b.Bedrijf ELSE trim(b.Voornaam || ' ' || b.Achternaam) END AS Naam, "
        "b.Plaats, b.Land, b.KlantID, IFNULL(k.Naam, '') AS Klant, b.CardsHandle, IFNULL(c.FullCardID, '') AS "
        "Factuur, c.TotaalBedragInclBTW AS FactuurTotaal, b.Afgehandeld, CASE WHEN b.CardsHandle IS NOT NULL THEN "
        "'gefactureerd' WHEN b.Afgehandeld = 1 THEN 'afgehandeld' WHEN " +
            c + " THEN 'nieuw' ELSE 'wacht' END AS Stand, " + std::string(LET_OP) +
            " AS LetOp, (SELECT count(*) FROM woobestelregels r INDEXED BY woobestelregels_bestelling WHERE r.BestellingID = "
            "b.ID AND r.Soort = 'product') "
            "AS Regels FROM woobestellingen b JOIN woowinkels w ON w.ID = b.WinkelID "
            "LEFT JOIN klanten k ON k.KlantID = b.KlantID LEFT JOIN cards c ON c.CardsHandle = b.CardsHandle "
            "WHERE b.WinkelID = ?1 AND (" +
            filter_sql(op.tekst_optie("filter"), c) + ") ORDER BY b.Datum DESC, b.WooID DESC LIMIT 5000",
        w->id);
    if (!t) return fout(t.error());
    // Counts over all orders of the shop, regardless of the filter and the limit of 5000 above.
    // Each condition is 1 or 0, so SUM counts the matches; IFNULL covers a shop without orders.
    // The letOp orders are also in the invoiced count: five invoiced of which one refunded gives 5
    // and 1.
    auto s = db.prepare("SELECT IFNULL(SUM(" + c + "), 0), IFNULL(SUM(b.CardsHandle IS NOT NULL), 0), "
                        "IFNULL(SUM(b.Afgehandeld = 1), 0), IFNULL(SUM(" + std::string(LET_OP) +
                        "), 0) FROM woobestellingen b JOIN woowinkels w ON w.ID = b.WinkelID WHERE b.WinkelID = ?1");
    if (!s) return fout(woo_databasefout(s.error()));
    s->bind(1, w->id);
    auto r = s->stap();
    if (!r) return fout(woo_databasefout(r.error()));
    Json tellers = {{"nieuw", s->geheel(0)}, {"gefactureerd", s->geheel(1)}, {"afgehandeld", s->geheel(2)},
                    {"letOp", s->geheel(3)}};
    s->opnieuw();
    Json rijen = {{"columns", std::move(t->columns)}, {"rows", std::move(t->rows)}, {"ms", t->ms}};
    return Json{{"rijen", std::move(rijen)},
                {"winkel", w->id},
                {"url", w->url},
                {"laatstOpgehaald", w->laatst_opgehaald ? Json(*w->laatst_opgehaald) : Json()},
                {"tellers", std::move(tellers)}};
}

// Builds the full reply for one order, used by woo_bestelling and, after a change, by
// woo_klant_koppelen. It reads the stored state afresh, so it must run after the change is
// written.
Uitkomst<Json> woo_bestelling_antwoord(Db& db, std::int64_t id) {
    auto kop = woo_bestelling_laden(db, id);
    if (!kop) return fout(kop.error());
    auto winkel = woo_winkel_laden(db, kop->winkel);
    if (!winkel) return fout(winkel.error());
    auto t = tabel_opvragen_id(db, "SELECT * FROM woobestellingen WHERE ID = ?1", id);
    if (!t) return fout(t.error());
    // Percentages and country are the same for every line, so they are read once before the loop.
    const WooPercentages pct = btw_percentages(db);
    const std::string land = woo_bedrijfsland(db, winkel->bedrijf);
    auto regels = woo_bestelregels_laden(db, id);
    if (!regels) return fout(regels.error());

    Json uit_regels = Json::array();
    double excl = 0, btw = 0;
    for (const WooBestelRegel& r : *regels) {
        const WooRegelTarief tarief = woo_regel_tarief(db, r, winkel->id, land, pct);
        Json product = nullptr;
        // A variation is more specific than its product, so its id is looked up when there is one:
        // variation 88 of product 12 searches for 88. With neither id at 1 or higher, the line has
        // no product link and `product` stays null.
        if (const std::int64_t woo = r.variatie >= 1 ? r.variatie : r.product; woo >= 1) {
            auto s = db.prepare(
                "SELECT p.ProductID, p.ProductCode, p.Omschrijving FROM wooproducten x JOIN producten p ON "
                "p.ProductID = x.ProductID WHERE x.WinkelID = ?1 AND x.WooID = ?2");
            if (!s) return fout(woo_databasefout(s.error()));
            s->binden(winkel->id, woo);
            auto st = s->stap();
            if (!st) return fout(woo_databasefout(st.error()));
            if (*st) product = {{"id", s->geheel(0)}, {"code", s->tekst(1)}, {"omschrijving", s->tekst(2)}};
            s->opnieuw();
        }
        // The totals add the stored amounts and are rounded once at the end, so rounding per line
        // does not pile up.
        excl += r.totaal_excl;
        btw += r.btw;
        uit_regels.push_back({{"soort", r.soort},
                              {"omschrijving", r.omschrijving},
                              {"sku", r.sku},
                              {"aantal", r.aantal},
                              {"subtotaal", r.subtotaal},
                              {"excl", r.totaal_excl},
                              {"btw", r.btw},
                              {"incl", centen(r.totaal_excl + r.btw)},
                              {"korting", centen(r.subtotaal - r.totaal_excl)},
                              {"pct", tarief.pct},
                              {"tariefUitWinkel", tarief.uit_winkel},
                              {"product", std::move(product)}});
    }

    Json klant = nullptr;
    std::optional<WooKlantTreffer> treffer;
    // `klant` is also empty when the linked customer was deleted, so such an order is searched for
    // again. If the search finds nobody, the reply holds null for the customer.
    if (kop->klant) {
        treffer = WooKlantTreffer{*kop->klant, "gekoppeld"};
    } else {
        auto z = woo_klant_zoeken(db, *winkel, id);
        if (!z) return fout(z.error());
        treffer = *z;
    }
    if (treffer)
        klant = {{"id", treffer->klant},
                 {"naam", woo_klantnaam(db, treffer->klant)},
                 {"hoe", treffer->hoe},
                 {"hoeTekst", woo_koppelwijze_tekst(treffer->hoe)}};

    Json factuur = nullptr;
    if (kop->factuur) {
        auto f = tabel_opvragen_id(
            db, "SELECT CardsHandle, FullCardID, TotaalBedragInclBTW, KlantID FROM cards WHERE CardsHandle = ?1",
            *kop->factuur);
        if (!f) return fout(f.error());
        if (auto e = tabel_eerste_rij(*f)) factuur = std::move(*e);
    }
    bool te_factureren = false;
    // An order that is invoiced or handled is not due whatever its status, so the shop's list is
    // only consulted for the others.
    if (!kop->factuur && !kop->afgehandeld) {
        // Byte for byte against the stored list, as the list's condition does.
        auto s = db.prepare("SELECT instr(',' || TeFactureren || ',', ',' || ?2 || ',') > 0 FROM woowinkels WHERE ID = ?1");
        if (!s) return fout(woo_databasefout(s.error()));
        // Commas around both sides make only whole entries match: with "processing,completed"
        // stored, the status "completed" is found, but "complete" is not.
        s->binden(winkel->id, kop->status);
        auto st = s->stap();
        if (!st) return fout(woo_databasefout(st.error()));
        te_factureren = *st && s->geheel(0) == 1;
        s->opnieuw();
    }
    return Json{{"kop", tabel_eerste_rij(*t).value_or(Json())},
                {"regels", std::move(uit_regels)},
                {"totaalExcl", centen(excl)},
                {"totaalBtw", centen(btw)},
                {"klant", std::move(klant)},
                {"klantenAanmaken", winkel->klanten_aanmaken},
                {"factuur", std::move(factuur)},
                {"teFactureren", te_factureren}};
}

Uitkomst<Json> woo_bestelling(Opdracht& op) { return woo_bestelling_antwoord(op.db(), op.geheel("id")); }

}  // namespace vz
