/*
 * Changes VAT rates and prices of many products at once, and computes the figures shown before
 * such a change. The VAT half selects rows in SQL by their current rate and group; telling
 * supplies the counts for the preview and for the change itself. The indexing half loads the
 * products, works out each new price in 128-bit integers and then either returns a sample or
 * writes, both through indexeren. Both writing paths read and update within one transaction and
 * give each changed row a new version stamp. The kinds of price and their columns come from the
 * SOORTEN table.
 */
#include "producten/prijswijziging.h"

#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "db/hulp.h"
#include "kern/tabel.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "producten/groepen.h"
#include "producten/invoer.h"
#include "producten/schaalgetal.h"
#include "verkoop/factuur_bewerk.h"

namespace vz {

namespace {

// One kind of price: its name in requests and answers, and the columns with its VAT rate and its
// prices without and with VAT. The column names are pasted into SQL as text, so they must come
// from this table and not from a request.
struct Prijssoort {
    const char* sleutel;
    const char* tarief;
    const char* excl;
    const char* incl;
};
// The order matters: a position here is also the index in Product::prijs and Product::tarief,
// which the SELECT in indexeren fills in this same order, and in Wijziging::soort.
constexpr std::array<Prijssoort, 3> SOORTEN{{
    {"verkoop", "BtwPercentage", "PrijsExclBTW", "PrijsInclBTW"},
    {"kost", "KostprijsBtwPercentage", "KostprijsExclBTW", "KostprijsInclBTW"},
    {"dealer", "SpecialePrijsBtwPercentage", "SpecialePrijsExclBTW", "SpecialePrijsInclBTW"},
}};

constexpr Drietal M_GROEP{"Ongeldige productgroep", "Invalid product group", "Ungültige Produktgruppe"};
constexpr Drietal M_VAN{"Kies het huidige btw-percentage", "Choose the current VAT rate",
                        "Wählen Sie den aktuellen MwSt.-Satz"};
constexpr Drietal M_NAAR{"Vul het nieuwe btw-percentage in", "Enter the new VAT rate",
                         "Geben Sie den neuen MwSt.-Satz ein"};
constexpr Drietal M_BTW_SOORT{
    "Kies bij welke prijs (verkoopprijs, kostprijs of dealerprijs) het percentage wijzigt",
    "Choose which price (selling, cost or dealer price) the rate changes for",
    "Wählen Sie, bei welchem Preis (Verkaufs-, Einkaufs- oder Händlerpreis) sich der Satz ändert"};
constexpr Drietal M_HOUD{"Ongeldige keuze: excl. of incl. btw gelijk houden",
                         "Invalid choice: keep excl. or incl. VAT the same",
                         "Ungültige Wahl: netto oder brutto gleich halten"};
constexpr Drietal M_ZELFDE{"Het nieuwe percentage is hetzelfde als het oude", "The new rate is the same as the old one",
                           "Der neue Satz ist derselbe wie der alte"};
constexpr Drietal M_PCT_LEEG{"Vul een percentage in", "Enter a percentage", "Geben Sie einen Prozentsatz ein"};
constexpr Drietal M_PCT_GETAL{"Percentage: geen geldig getal", "Percentage: not a valid number",
                              "Prozentsatz: keine gültige Zahl"};
constexpr Drietal M_PCT_NUL{"Vul een percentage in (niet 0)", "Enter a percentage (not 0)",
                            "Geben Sie einen Prozentsatz ein (nicht 0)"};
constexpr Drietal M_PCT_BEREIK{
    "Het percentage ligt tussen -100 en 1000 (een prijs met 100 % of meer verlagen kan niet)",
    "The percentage is between -100 and 1000 (lowering a price by 100 % or more is not possible)",
    "Der Prozentsatz liegt zwischen -100 und 1000 (einen Preis um 100 % oder mehr senken geht nicht)"};
constexpr Drietal M_IDX_SOORT{"Kies welke prijs (verkoopprijs, kostprijs of dealerprijs) verandert",
                              "Choose which price (selling, cost or dealer price) changes",
                              "Wählen Sie, welcher Preis (Verkaufs-, Einkaufs- oder Händlerpreis) sich ändert"};
constexpr Drietal M_AFRONDEN{"Ongeldige keuze bij afronden", "Invalid rounding choice", "Ungültige Rundungswahl"};
constexpr Drietal M_IDS{"Ongeldige productnummers", "Invalid product numbers", "Ungültige Produktnummern"};
constexpr Drietal M_TE_GROOT{"De prijs van {p} is te groot om te rekenen", "The price of {p} is too large to calculate",
                             "Der Preis von {p} ist zu groß zum Rechnen"};
constexpr Drietal M_GEEN_WIJZIGING{"Er verandert geen enkele prijs (prijzen van 0 blijven 0)",
                                   "Not a single price changes (prices of 0 stay 0)",
                                   "Kein einziger Preis ändert sich (Preise von 0 bleiben 0)"};

// The group filter: the condition and the bound group id (?2).
struct Groepfilter {
    // With an empty id this default holds for every row, so it means no filter. All three forms of
    // the condition mention ?2, so a query can bind the same parameters whichever one is used.
    const char* voorwaarde = "?2 IS NULL";
    std::optional<std::int64_t> id = {};
};

// Missing or null selects all products, 0 the products without a group, and a positive number that
// group. A negative number, a fraction or a text is refused.
Uitkomst<Groepfilter> groepfilter_lezen(const Json& args) {
    if (!args.is_object() || !args.contains("groep") || args["groep"].is_null()) return Groepfilter{};
    const Json& g = args["groep"];
    if (g.is_number_integer() || g.is_number_unsigned()) {
        auto id = veld_id(args, "groep");
        if (id && *id == 0) return Groepfilter{"(ProductGroepID IS NULL AND ?2 IS NULL)", std::nullopt};
        if (id && *id > 0) return Groepfilter{"ProductGroepID = ?2", id};
    }
    return fout(std::string(tekst(M_GROEP)));
}

// The kinds named in `prijzen`, in table order.
std::vector<const Prijssoort*> soorten_lezen(const Json& args) {
    std::vector<const Prijssoort*> uit;
    if (!args.is_object() || !args.contains("prijzen") || !args["prijzen"].is_array()) return uit;
    // The table is the outer loop and the first match ends the inner one, so the order and repeats
    // of the request do not matter: ["dealer", "verkoop", "dealer"] gives verkoop, dealer. Unknown
    // names are skipped without an error, and callers that need a kind test for an empty result.
    for (const auto& s : SOORTEN)
        for (const Json& k : args["prijzen"])
            if (k.is_string() && k.get<std::string>() == s.sleutel) {
                uit.push_back(&s);
                break;
            }
    return uit;
}

// Keeps three outcomes apart: nothing when the rate is missing or null, an error when it is
// invalid, else the rate. A rate of 0 is present, so callers must test the optional and not the
// number.
Uitkomst<std::optional<double>> tarief_optie(const Json& args, const char* sleutel) {
    if (!args.is_object() || !args.contains(sleutel) || args[sleutel].is_null()) return std::optional<double>{};
    auto v = btw_waarde(args[sleutel]);
    if (!v) return fout(v.error());
    return std::optional<double>{*v};
}

// Runs a count with the rate as ?1 and the group as ?2. COUNT gives one row even when nothing
// matches, so just the error of the step needs a test.
Uitkomst<std::int64_t> tel(Db& db, const std::string& sql, double van, const Groepfilter& g) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->binden(van, g.id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    return s->geheel(0);
}

// Counts the matches per kind and the distinct products over all kinds. A product with 21 as both
// its selling and cost rate adds 1 to each of those kinds but 1 to `producten`, because the second
// query joins the conditions with OR.
Uitkomst<Json> telling(Db& db, double van, const std::vector<const Prijssoort*>& soorten, const Groepfilter& g) {
    Json per = Json::object();
    std::string of;
    for (const auto* s : soorten) {
        // Rates are stored as floating point, so they are compared within half a unit of the
        // fourth decimal: 21.00004 counts as 21, 21.0001 does not. The UPDATE in
        // producten_btw_wijzigen uses the same margin, which keeps the counts equal to the rows it
        // changes.
        std::string voorwaarde = std::string("abs(") + s->tarief + " - ?1) < 0.00005";
        auto n = tel(db, "SELECT COUNT(*) FROM producten WHERE " + voorwaarde + " AND " + g.voorwaarde, van, g);
        if (!n) return fout("Btw: " + n.error());
        per[s->sleutel] = *n;
        of += (of.empty() ? "" : " OR ") + voorwaarde;
    }
    std::int64_t producten = 0;
    // Without kinds `of` is empty and "()" would be invalid SQL, so the count stays 0.
    if (!soorten.empty()) {
        auto n = tel(db, "SELECT COUNT(*) FROM producten WHERE (" + of + ") AND " + g.voorwaarde, van, g);
        if (!n) return fout("Btw: " + n.error());
        producten = *n;
    }
    Json uit = Json::object();
    uit["producten"] = producten;
    uit["per"] = per;
    return uit;
}

// ---- indexation ----------------------------------------------------------------------------

struct Keuzes {
    // The multiplier as a whole number in units of 10^-8: 2.5 % gives 102500000, which stands for
    // 1.025.
    std::int64_t factor = 0;  // 10^8 + percentage × 10^6
    std::vector<const Prijssoort*> soorten;
    std::string afronden = "geen";
    // Empty means all products; a list without elements means none.
    std::optional<std::vector<std::int64_t>> ids;
};

Uitkomst<Keuzes> keuzes_lezen(const Json& args) {
    Keuzes k;
    if (!args.is_object() || !args.contains("percentage") || args["percentage"].is_null())
        return fout(std::string(tekst(M_PCT_LEEG)));
    if (!args["percentage"].is_number()) return fout(std::string(tekst(M_PCT_GETAL)));
    double pct = args["percentage"].get<double>();
    if (!std::isfinite(pct)) return fout(std::string(tekst(M_PCT_GETAL)));
    // Anything smaller would round to 0 millionths of a percent below, giving a factor that
    // changes nothing.
    if (std::fabs(pct) < 0.0000005) return fout(std::string(tekst(M_PCT_NUL)));
    if (pct <= -100 || pct > 1000) return fout(std::string(tekst(M_PCT_BEREIK)));
    k.factor = 100'000'000 + static_cast<std::int64_t>(std::round(pct * 1'000'000));
    k.soorten = soorten_lezen(args);
    if (k.soorten.empty()) return fout(std::string(tekst(M_IDX_SOORT)));
    if (args.contains("afronden") && args["afronden"].is_string()) {
        k.afronden = args["afronden"].get<std::string>();
        if (k.afronden != "geen" && k.afronden != "excl" && k.afronden != "incl")
            return fout(std::string(tekst(M_AFRONDEN)));
    }
    if (args.contains("ids") && !args["ids"].is_null()) {
        if (!args["ids"].is_array()) return fout(std::string(tekst(M_IDS)));
        std::vector<std::int64_t> ids;
        for (const Json& i : args["ids"]) {
            // veld_id reads a key of an object, so each element is wrapped in one. A single
            // invalid element refuses the whole request.
            Json w = {{"i", i}};
            auto id = veld_id(w, "i");
            if (!id) return fout(std::string(tekst(M_IDS)));
            ids.push_back(*id);
        }
        k.ids = std::move(ids);
    }
    return k;
}

struct Product {
    std::int64_t id = 0;
    std::string code, omschrijving;
    std::array<double, 3> prijs{}, tarief{};
};

struct Wijziging {
    std::size_t soort = 0;  // index in SOORTEN
    double oud = 0, nieuw = 0;
};

// The builtin reports true on overflow; the negation makes true mean that `uit` holds the exact
// product.
bool vermenigvuldig(i128 a, i128 b, i128& uit) { return !__builtin_mul_overflow(a, b, &uit); }

// The new price of one kind, or nothing when it does not change; a refusal on overflow.
Uitkomst<std::optional<double>> nieuwe_prijs(const Product& p, std::size_t soort, const Keuzes& k) {
    double P = p.prijs[soort];
    // A price of 0 would stay 0 under any percentage, so it is not reported as a change.
    if (P == 0) return std::optional<double>{};
    auto te_groot = [&] {
        // Names the product by its code, or by the start of its description when it has none.
        return fout(tekst_format(M_TE_GROOT, {{"p", p.code.empty() ? eerste_tekens(p.omschrijving, 60) : p.code}}));
    };
    i128 U = static_cast<i128>(std::round(P * 1e10)), X = 0;
    if (!vermenigvuldig(U, k.factor, X)) return te_groot();
    double nieuw = 0;
    if (k.afronden == "geen") {
        // Dividing by 10^14 leaves units of 10^-4, so four decimals remain: the example gives
        // 102500, or 10.25.
        nieuw = static_cast<double>(deel_half_even(X, static_cast<i128>(100'000'000'000'000LL))) / 1e4;
    } else if (k.afronden == "excl") {
        // Dividing by 10^16 leaves whole cents: 1025 in the example.
        nieuw = static_cast<double>(deel_half_weg(X, static_cast<i128>(10'000'000'000'000'000LL))) / 100;
    } else {
        double r = p.tarief[soort];
        // The VAT multiplier in units of 10^-6: 21 % gives 1210000. Y is therefore the price with
        // VAT in units of 10^-24, and dividing by 10^22 gives cents.
        i128 g = 1'000'000 + static_cast<i128>(std::round(r * 10'000)), Y = 0;
        if (!vermenigvuldig(X, g, Y)) return te_groot();
        i128 e22 = static_cast<i128>(10'000'000'000LL) * static_cast<i128>(1'000'000'000'000LL);
        double centen = static_cast<double>(deel_half_weg(Y, e22));
        // The price with VAT is the one rounded to cents, and the stored price without VAT is
        // worked back from it with ten decimals. In the example 1240.25 cents become 1240, and
        // 12.40 / 1.21 gives 10.2479338843.
        nieuw = std::round(centen / 100 / (r / 100 + 1) * 1e10) / 1e10;
    }
    // A price that rounds back to itself is no change: 0.01 raised by 2.5 % and rounded to cents
    // is 0.01 again. The margin lies below the tenth decimal, so it absorbs floating-point noise
    // without hiding a real difference.
    if (std::fabs(nieuw - P) > 0.00000000001) return std::optional<double>{nieuw};
    return std::optional<double>{};
}

// Serves both the preview and the real run, so the two follow the same selection and arithmetic. A
// refusal on any product ends the whole run before the first UPDATE.
Uitkomst<Json> indexeren(Db& db, const Json& args, bool schrijven) {
    auto k = keuzes_lezen(args);
    if (!k) return fout(k.error());
    auto fo = [](const std::string& e) { return "Indexeren: " + e; };
    std::optional<Transactie> tx;
    if (schrijven) {
        // Begun before the products are read, so that the new prices are based on the same rows
        // that the updates change. The preview needs no transaction.
        tx.emplace(db);
        if (tx->beginfout()) return fout(fo(*tx->beginfout()));
    }
    std::vector<Product> alle;
    {
        auto s = db.prepare(
            "SELECT ProductID, ProductCode, Omschrijving, PrijsExclBTW, BtwPercentage, KostprijsExclBTW, "
            "KostprijsBtwPercentage, SpecialePrijsExclBTW, SpecialePrijsBtwPercentage FROM producten "
            "ORDER BY Omschrijving COLLATE NOCASE, ProductID");
        if (!s) return fout(fo(s.error()));
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(fo(r.error()));
            if (!*r) break;
            // The columns alternate price and rate per kind, hence 3, 5, 7 for the prices and 4,
            // 6, 8 for the rates.
            alle.push_back({s->geheel(0), s->tekst(1), s->tekst(2), {s->getal(3), s->getal(5), s->getal(7)},
                            {s->getal(4), s->getal(6), s->getal(8)}});
        }
    }
    // Holds pointers into `alle`, as do the map and the list of changes below, so `alle` must not
    // grow or move from here on.
    std::vector<const Product*> gekozen;
    if (!k->ids) {
        for (const auto& p : alle) gekozen.push_back(&p);
    } else {
        std::unordered_map<std::int64_t, const Product*> op_id;
        for (const auto& p : alle) op_id[p.id] = &p;
        std::unordered_set<std::int64_t> gezien;
        // Follows the order of the request, takes a repeated id once and passes over ids that no
        // longer exist: [7, 3, 7, 99] without a product 99 gives 7, 3.
        for (auto id : *k->ids)
            if (auto it = op_id.find(id); it != op_id.end() && gezien.insert(id).second) gekozen.push_back(it->second);
    }
    std::vector<std::pair<const Product*, std::vector<Wijziging>>> wijzigingen;
    Json per = Json::object();
    // Each chosen kind starts at 0, so it is present in the answer even when none of its prices
    // change.
    for (const auto* s : k->soorten) per[s->sleutel] = 0;
    for (const auto* p : gekozen) {
        std::vector<Wijziging> w;
        for (const auto* s : k->soorten) {
            // The distance to the start of SOORTEN is the index; this holds because soorten_lezen
            // hands out pointers into that table.
            std::size_t i = static_cast<std::size_t>(s - SOORTEN.data());
            auto n = nieuwe_prijs(*p, i, *k);
            if (!n) return fout(n.error());
            if (*n) {
                w.push_back({i, p->prijs[i], **n});
                per[s->sleutel] = per[s->sleutel].get<std::int64_t>() + 1;
            }
        }
        if (!w.empty()) wijzigingen.emplace_back(p, std::move(w));
    }
    Json uit = Json::object();
    uit["gekozen"] = gekozen.size();
    uit["producten"] = wijzigingen.size();
    uit["per"] = per;
    if (!schrijven) {
        Json voorbeeld = Json::array();
        auto incl = db.prepare("SELECT round(?1 * (1 + ?2 / 100.0), 4)");
        if (!incl) return fout(fo(incl.error()));
        // Lets SQLite add the VAT, to four decimals, for the old and the new price alike: 10.25 at
        // 21 % shows as 12.4025. One prepared statement serves all calls, so it is reset before
        // each binding.
        auto met_btw = [&](double prijs, double tarief) -> Uitkomst<double> {
            incl->opnieuw().binden(prijs, tarief);
            auto r = incl->stap();
            if (!r) return fout(fo(r.error()));
            return incl->getal(0);
        };
        // The sample stops at eight products, while the counts above cover all of them.
        for (std::size_t n = 0; n < wijzigingen.size() && n < 8; ++n) {
            const auto& [p, w] = wijzigingen[n];
            // Keeps the first line of the description; without a line break find_first_of gives
            // npos and substr takes the whole text.
            std::string eerste = p->omschrijving.substr(0, p->omschrijving.find_first_of("\r\n"));
            Json prijzen = Json::array();
            for (const auto& x : w) {
                auto oi = met_btw(x.oud, p->tarief[x.soort]);
                if (!oi) return fout(oi.error());
                auto ni = met_btw(x.nieuw, p->tarief[x.soort]);
                if (!ni) return fout(ni.error());
                prijzen.push_back({{"soort", SOORTEN[x.soort].sleutel}, {"oud", x.oud}, {"nieuw", x.nieuw},
                                   {"oudIncl", *oi}, {"nieuwIncl", *ni}});
            }
            voorbeeld.push_back({{"id", p->id}, {"code", p->code},
                                 {"omschrijving", eerste_tekens(witruimte_bijknippen(eerste), 80)},
                                 {"prijzen", prijzen}});
        }
        uit["voorbeeld"] = voorbeeld;
        return uit;
    }
    // Refused just when writing; a preview without changes answers with zero counts and an empty
    // sample.
    if (wijzigingen.empty()) return fout(std::string(tekst(M_GEEN_WIJZIGING)));
    // One UPDATE per kind, prepared at its first change and then reused. A product with changes in
    // two kinds is updated twice, and the second time NIEUWE_VERSIE moves its stamp past the
    // first.
    for (std::size_t i = 0; i < SOORTEN.size(); ++i) {
        std::string sql = std::string("UPDATE producten SET ") + SOORTEN[i].excl + " = ?1, GewijzigdOp = " +
                          std::string(NIEUWE_VERSIE) + " WHERE ProductID = ?2";
        std::optional<Stmt> s;
        for (const auto& [p, w] : wijzigingen)
            for (const auto& x : w) {
                if (x.soort != i) continue;
                if (!s) {
                    auto st = db.prepare(sql);
                    if (!st) return fout(fo(st.error()));
                    s.emplace(std::move(*st));
                }
                s->opnieuw().binden(x.nieuw, p->id);
                if (auto r = s->uitvoeren(); !r) return fout(fo(r.error()));
            }
    }
    if (auto c = tx->commit(); !c) return fout(fo(c.error()));
    return uit;
}

}  // namespace

Uitkomst<Json> producten_btw(Db& db, const Json& args) {
    auto g = groepfilter_lezen(args);
    if (!g) return fout(g.error());
    auto van = tarief_optie(args, "van");
    if (!van) return fout(van.error());
    // Gives each product three rows, one per kind, so that the query around it can group by rate
    // and count the kinds side by side. A product with rates 21, 21 and 9 adds 1 to verkoop and
    // kost under 21, and 1 to dealer under 9.
    std::string deel;
    for (const auto& s : SOORTEN) {
        if (!deel.empty()) deel += " UNION ALL ";
        deel += std::string("SELECT ") + s.tarief + " AS pct, '" + s.sleutel + "' AS soort FROM producten WHERE " +
                g->voorwaarde;
    }
    auto t = tabel_opvragen_params(db,
                                   "SELECT round(pct, 4), SUM(soort = 'verkoop'), SUM(soort = 'kost'), "
                                   "SUM(soort = 'dealer') FROM (" +
                                       deel + ") GROUP BY round(pct, 4) ORDER BY round(pct, 4) DESC",
                                   {Json(nullptr), g->id ? Json(*g->id) : Json(nullptr)});
    if (!t) return fout("Btw: " + t.error());
    Json gebruik = Json::array();
    for (const auto& r : t->rows)
        gebruik.push_back({{"pct", r[0]}, {"verkoop", r[1]}, {"kost", r[2]}, {"dealer", r[3]}});
    // The LEFT JOIN keeps empty groups, and counting p.ProductID gives them 0 where COUNT(*) would
    // give 1. These counts ignore the chosen group.
    auto groepen = tabel_opvragen(db,
                                  "SELECT g.ID AS ID, g.Naam AS Naam, COUNT(p.ProductID) AS Aantal FROM productgroepen g "
                                  "LEFT JOIN producten p ON p.ProductGroepID = g.ID GROUP BY g.ID "
                                  "ORDER BY g.Naam COLLATE NOCASE");
    if (!groepen) return fout("Btw: " + groepen.error());
    auto zonder = geheel_lezen(db, "SELECT COUNT(*) FROM producten WHERE ProductGroepID IS NULL");
    if (!zonder) return fout("Btw: " + zonder.error());
    Json uit = Json::object();
    uit["gebruik"] = gebruik;
    uit["groepen"] = tabel_json(*groepen);
    uit["zonderGroep"] = *zonder;
    uit["btwKeuzes"] = naar_json(btw_tarieven_bedrijven(db));
    // The count of matches is added just when a current rate was given, and 0 is such a rate.
    if (*van) {
        auto t2 = telling(db, **van, soorten_lezen(args), *g);
        if (!t2) return fout(t2.error());
        uit["telling"] = *t2;
    }
    return uit;
}

Uitkomst<Json> producten_btw_wijzigen(Db& db, const Json& args) {
    auto van = tarief_optie(args, "van");
    if (!van) return fout(van.error());
    if (!*van) return fout(std::string(tekst(M_VAN)));
    auto naar = tarief_optie(args, "naar");
    if (!naar) return fout(naar.error());
    if (!*naar) return fout(std::string(tekst(M_NAAR)));
    auto soorten = soorten_lezen(args);
    if (soorten.empty()) return fout(std::string(tekst(M_BTW_SOORT)));
    std::string houd = "excl";
    if (args.contains("houd") && args["houd"].is_string()) {
        houd = args["houd"].get<std::string>();
        if (houd != "excl" && houd != "incl") return fout(std::string(tekst(M_HOUD)));
    }
    // Uses the margin of the row selection, so a rate that the selection itself would take for the
    // old one is refused.
    if (std::fabs(**van - **naar) < 0.00005) return fout(std::string(tekst(M_ZELFDE)));
    auto g = groepfilter_lezen(args);
    if (!g) return fout(g.error());
    auto fo = [](const std::string& e) { return "Btw wijzigen: " + e; };
    Transactie tx(db);
    if (tx.beginfout()) return fout(fo(*tx.beginfout()));
    // Must come before the updates: afterwards the changed rows no longer carry the old rate and
    // would not be counted. This count is also the answer at the end.
    auto t = telling(db, **van, soorten, *g);
    if (!t) return fout(t.error());
    for (const auto* s : soorten) {
        std::string sql = std::string("UPDATE producten SET ") + s->tarief + " = ?3, ";
        // An UPDATE in SQLite reads the row as it was before the statement, so the price with VAT
        // used here still belongs to the old rate. Going from 21 to 9 with 12.10 including VAT
        // stores 12.10 / 1.09 = 11.1009174312. With "excl" the price without VAT is left as it is.
        if (houd == "incl") sql += std::string(s->excl) + " = round(" + s->incl + " / (1 + ?3 / 100.0), 10), ";
        sql += "GewijzigdOp = " + std::string(NIEUWE_VERSIE) + " WHERE abs(" + s->tarief + " - ?1) < 0.00005 AND " +
               g->voorwaarde;
        auto st = db.prepare(sql);
        if (!st) return fout(fo(st.error()));
        st->binden(**van, g->id, **naar);
        if (auto r = st->uitvoeren(); !r) return fout(fo(r.error()));
    }
    auto btw = tabel_bestaat(db, "btw");
    if (!btw) return fout(fo(btw.error()));
    // Adds the new rate to the table of rates when that table exists and holds no rate within the
    // margin. It goes in with IsDefault 0, so it does not become the default.
    if (*btw) {
        if (auto i = db.uitvoeren("INSERT INTO btw (BtwPercentage, IsDefault) SELECT ?1, 0 WHERE NOT EXISTS "
                                  "(SELECT 1 FROM btw WHERE abs(BtwPercentage - ?1) < 0.00005)",
                                  **naar);
            !i)
            return fout(fo(i.error()));
    }
    if (auto c = tx.commit(); !c) return fout(fo(c.error()));
    return *t;
}

Uitkomst<Json> producten_index(Db& db, const Json& args) { return indexeren(db, args, false); }
Uitkomst<Json> producten_indexeren(Db& db, const Json& args) { return indexeren(db, args, true); }

}  // namespace vz
