/*
 * Fetches a shop's VAT rates and orders, turns the JSON into plain rows and stores them. The
 * network part runs without the lock and only collects rows in memory; after that the lock is
 * taken and one transaction writes rates, orders, order lines, customer links and the time of the
 * fetch. That time is the moment before the first request and bounds the next fetch, so a failed
 * run leaves the old bound and the same period is asked for again. An order that has been invoiced
 * or handled keeps its amounts and lines, and just its status and payment data follow the shop.
 */
#include "woo/ophalen.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>

#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "woo/klantzoeken.h"
#include "woo/logboek.h"

namespace vz {

namespace {

// The names between braces are filled by tekst_format, so the three languages of a text must use
// the same ones.
constexpr Drietal SAMENVATTING{"{n} nieuw, {g} gewijzigd, {t} te factureren", "{n} new, {g} changed, {t} to invoice",
                               "{n} neu, {g} geändert, {t} abzurechnen"};
constexpr Drietal NIEUW{"Nieuw: #{n} ({s}, € {b})", "New: #{n} ({s}, € {b})", "Neu: #{n} ({s}, € {b})"};
constexpr Drietal GEWIJZIGD{"Gewijzigd: #{n} ({s})", "Changed: #{n} ({s})", "Geändert: #{n} ({s})"};
constexpr Drietal TARIEVEN{"{n} btw-tarieven bijgewerkt", "{n} VAT rates updated", "{n} MwSt.-Sätze aktualisiert"};
constexpr Drietal MISLUKT{"Bestellingen ophalen mislukt", "Fetching orders failed",
                          "Bestellungen abrufen fehlgeschlagen"};
constexpr Drietal VERZENDING{"Verzendkosten", "Shipping", "Versandkosten"};

std::string hoofd(const Json& w) { return naar_hoofdletters(woo_json_tekst(w)); }

// Appends the lines of one kind to `uit`; `soort` decides which JSON fields are read. A list that
// is missing or no array adds nothing.
void regels_lezen(const Json& lijst, std::string_view soort, std::vector<WooRegelRij>& uit) {
    if (!lijst.is_array()) return;
    for (const Json& l : lijst) {
        WooRegelRij r;
        r.soort = soort;
        // Ids below zero become 0, the value that also stands for a missing id.
        r.woo_regel = std::max<std::int64_t>(woo_geheel(woo_veld(l, "id")), 0);
        r.sku = woo_json_tekst(woo_veld(l, "sku"));
        r.product = std::max<std::int64_t>(woo_geheel(woo_veld(l, "product_id")), 0);
        r.variatie = std::max<std::int64_t>(woo_geheel(woo_veld(l, "variation_id")), 0);
        r.klasse = woo_json_tekst(woo_veld(l, "tax_class"));
        r.tarief = woo_belaste_taxregel(woo_veld(l, "taxes"));
        r.totaal = woo_getal(woo_veld(l, "total"));
        r.btw = woo_getal(woo_veld(l, "total_tax"));
        if (soort == "product") {
            r.omschrijving = woo_winkeltekst(woo_veld(l, "name"));
            r.aantal = woo_getal(woo_veld(l, "quantity"));
            // A missing, unreadable or zero quantity counts as one piece, so that an amount per
            // piece can be worked out. A negative quantity stays.
            if (r.aantal == 0) r.aantal = 1;
            r.subtotaal = woo_getal(woo_veld(l, "subtotal"));
            r.subtotaal_btw = woo_getal(woo_veld(l, "subtotal_tax"));
        } else {
            r.omschrijving = woo_winkeltekst(woo_veld(l, soort == "toeslag" ? "name" : "method_title"));
            if (soort == "verzending" && r.omschrijving.empty()) r.omschrijving = tekst(VERZENDING);
            // Fees and shipping get their total as subtotal too, so that the difference between
            // the two, the discount on a product line, is zero for them.
            r.subtotaal = r.totaal;
            r.subtotaal_btw = r.btw;
        }
        uit.push_back(std::move(r));
    }
}

// "%Y-%m-%d %H:%M:%S" minus one day, as "%Y-%m-%dT%H:%M:%S"; nothing when it does not read.
std::optional<std::string> dag_eerder(const std::string& t) {
    // "2024-03-01 10:00:00" becomes "2024-02-29T10:00:00".
    std::tm tm{};
    const char* eind = strptime(t.c_str(), "%Y-%m-%d %H:%M:%S", &tm);
    // Text left over after the seconds is refused as well, not just a date that fails to parse.
    if (!eind || *eind) return std::nullopt;
    // Plain calendar arithmetic on the wall-clock time: UTC rules have no DST jumps.
    std::time_t s = timegm(&tm) - 86400;
    std::tm uit{};
    gmtime_r(&s, &uit);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &uit);
    return std::string(buf);
}

// Binds parameters 3 to 36, which have the same numbers in INVOEGEN and BIJWERKEN; the caller
// binds 1 (shop) and 2 (the shop's order id). A new column therefore needs the same number in both
// statements and a bind here. Parameter 35 is the present time, not a value of the order.
Stmt& volle_kolommen(Stmt& s, const WooBestellingRij& b) {
    s.bind(3, b.nummer).bind(4, b.status).bind(5, b.valuta).bind(6, b.datum).bind(7, b.betaald_op);
    s.bind(8, b.betaalwijze).bind(9, b.transactie).bind(10, b.incl).bind(11, b.totaal).bind(12, b.totaal_btw);
    s.bind(13, b.korting).bind(14, b.woo_klant).bind(15, b.email).bind(16, b.telefoon).bind(17, b.voornaam);
    s.bind(18, b.achternaam).bind(19, b.bedrijf).bind(20, b.btwnummer).bind(21, b.adres).bind(22, b.adres2);
    s.bind(23, b.postcode).bind(24, b.plaats).bind(25, b.land).bind(26, b.bezorg_naam).bind(27, b.bezorg_bedrijf);
    s.bind(28, b.bezorg_adres).bind(29, b.bezorg_adres2).bind(30, b.bezorg_postcode).bind(31, b.bezorg_plaats);
    s.bind(32, b.bezorg_land).bind(33, b.notitie).bind(34, b.gewijzigd).bind(35, datumtijd_tekst());
    s.bind(36, b.kortingsbonnen);
    return s;
}

// KlantID, CardsHandle and Afgehandeld are not in the list, so a new order starts with the table's
// defaults for them.
constexpr std::string_view INVOEGEN =
    "INSERT INTO woobestellingen (WinkelID, WooID, Nummer, Status, Valuta, Datum, BetaaldOp, Betaalwijze, "
    "TransactieID, PrijzenInclBtw, Totaal, TotaalBtw, Korting, WooKlantID, Email, Telefoon, Voornaam, Achternaam, "
    "Bedrijf, BtwNummer, Adres, Adres2, Postcode, Plaats, Land, BezorgNaam, BezorgBedrijf, BezorgAdres, "
    "BezorgAdres2, BezorgPostcode, BezorgPlaats, BezorgLand, KlantNotitie, GewijzigdInWinkel, OpgehaaldOp, "
    "Kortingsbonnen) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, "
    "?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33, ?34, ?35, ?36)";

// Leaves KlantID, CardsHandle and Afgehandeld out, so that fetching an order again does not undo
// its customer link, its invoice or its handled mark.
constexpr std::string_view BIJWERKEN =
    "UPDATE woobestellingen SET Nummer = ?3, Status = ?4, Valuta = ?5, Datum = ?6, BetaaldOp = ?7, "
    "Betaalwijze = ?8, TransactieID = ?9, PrijzenInclBtw = ?10, Totaal = ?11, TotaalBtw = ?12, Korting = ?13, "
    "WooKlantID = ?14, Email = ?15, Telefoon = ?16, Voornaam = ?17, Achternaam = ?18, Bedrijf = ?19, "
    "BtwNummer = ?20, Adres = ?21, Adres2 = ?22, Postcode = ?23, Plaats = ?24, Land = ?25, BezorgNaam = ?26, "
    "BezorgBedrijf = ?27, BezorgAdres = ?28, BezorgAdres2 = ?29, BezorgPostcode = ?30, BezorgPlaats = ?31, "
    "BezorgLand = ?32, KlantNotitie = ?33, GewijzigdInWinkel = ?34, OpgehaaldOp = ?35, Kortingsbonnen = ?36 "
    "WHERE WinkelID = ?1 AND WooID = ?2";

// Takes the result of a prepare that has not been checked yet. Callers bind inside `if (s)` and
// leave both failures, of preparing and of running, to this one place.
Uitkomst<void> uitvoeren(Uitkomst<Stmt>& s) {
    if (!s) return fout(woo_databasefout(s.error()));
    if (auto u = s->uitvoeren(); !u) return fout(woo_databasefout(u.error()));
    return gelukt();
}

}  // namespace

// Reads a JSON number or a text that is a number as a whole. " 12.50 " and "+5" are read; "12,50",
// "1e3", "" and "inf" give nothing.
std::optional<double> woo_getal_optie(const Json& w) {
    if (w.is_number()) return w.get<double>();
    if (!w.is_string()) return std::nullopt;
    std::string_view s = witruimte_bijknippen(w.get_ref<const std::string&>());
    // std::from_chars accepts a minus sign but no plus sign.
    if (s.starts_with('+')) s.remove_prefix(1);
    double d = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::fixed);
    // Without the comparison of `p` with the end, "12,50" would be read as 12.
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Unreadable and zero look the same here; woo_getal_optie keeps them apart.
double woo_getal(const Json& w) { return woo_getal_optie(w).value_or(0); }

std::int64_t woo_geheel(const Json& w) {
    // A whole JSON number does not pass through a double, which would round ids above 2^53.
    if (w.is_number_integer()) return w.get<std::int64_t>();
    if (w.is_number_unsigned()) {
        auto u = w.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(u);
    }
    // Texts and fractions are cut towards zero: "12.9" gives 12, "-3.7" gives -3, and an
    // unreadable value gives 0.
    double d = std::trunc(woo_getal(w));
    if (std::isnan(d)) return 0;
    // The bound is 2^63, one above the largest int64, which a double cannot hold exactly. Casting
    // a double at or above it is undefined behaviour, so the limit is returned before the cast.
    if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

// "nl" becomes "NL", and a longer text is cut: "nld" also gives "NL". The look-up in `landen` for
// a new customer relies on the capitals.
std::string woo_landcode(const Json& w) { return tekens_afkappen(hoofd(w), 2); }

// Looks for the VAT number among the order's free metadata, where the key differs from shop to
// shop. The first usable entry wins: "billing_vat" with "nl 0012 b01" gives "NL0012B01". No usable
// entry gives an empty text.
std::string woo_btwnummer_meta(const Json& meta) {
    if (!meta.is_array()) return {};
    for (const Json& m : meta) {
        const Json& k = woo_veld(m, "key");
        const Json& v = woo_veld(m, "value");
        const std::string sleutel = naar_kleine_letters(woo_json_tekst(k));
        if (sleutel.find("vat") == std::string::npos && sleutel.find("btw") == std::string::npos) continue;
        // A key such as "is_vat_exempt" or "vat_valid" holds an answer about the number, not the
        // number itself.
        if (sleutel.find("valid") != std::string::npos || sleutel.find("exempt") != std::string::npos) continue;
        // Numbers, booleans and objects are passed over, and the search goes on with the next
        // entry.
        if (!v.is_string()) continue;
        std::string t = woo_json_tekst(v);
        if (t.empty()) continue;
        return naar_hoofdletters(witruimte_weg(t));
    }
    return {};
}

// Gives the id of the rate that actually taxed a line: entries {id 1, total ""} and {id 3, total
// "2.10"} give 3. An untaxed line gives 0, and of several taxes the first one counts.
std::int64_t woo_belaste_taxregel(const Json& taxes) {
    if (!taxes.is_array()) return 0;
    for (const Json& t : taxes) {
        // The subtotal counts too, so that a line discounted to zero still shows its rate. The
        // absolute value lets a negative tax count, and the small bound treats rounding remains as
        // zero.
        if (std::fabs(woo_getal(woo_veld(t, "total"))) >= 0.00001 || std::fabs(woo_getal(woo_veld(t, "subtotal"))) >= 0.00001)
            return std::max<std::int64_t>(woo_geheel(woo_veld(t, "id")), 0);
    }
    return 0;
}

// Turns one order of the shop into a row without touching the database. Missing fields get a
// fallback here, so that storing does not have to deal with them.
WooBestellingRij woo_bestelling_lezen(const Json& o) {
    WooBestellingRij b;
    b.woo_id = woo_geheel(woo_veld(o, "id"));
    // The rest of the row stays unfilled; callers recognise it by woo_id below 1 and drop it.
    if (b.woo_id < 1) return b;
    b.nummer = woo_json_tekst(woo_veld(o, "number"));
    // An order without a number is shown by its id.
    if (b.nummer.empty()) b.nummer = std::to_string(b.woo_id);
    b.status = woo_json_tekst(woo_veld(o, "status"));
    b.valuta = hoofd(woo_veld(o, "currency"));
    if (b.valuta.empty()) b.valuta = "EUR";
    // The order date falls back to now, while the payment date below stays empty, since an empty
    // BetaaldOp means that no payment date is known.
    b.datum = woo_winkeldatum(woo_veld(o, "date_created")).value_or(datumtijd_tekst());
    b.betaald_op = woo_winkeldatum(woo_veld(o, "date_paid"));
    b.betaalwijze = woo_winkeltekst(woo_veld(o, "payment_method_title"));
    b.transactie = woo_json_tekst(woo_veld(o, "transaction_id"));
    // A missing value or one that is no boolean counts as prices without VAT.
    b.incl = woo_veld(o, "prices_include_tax").is_boolean() && woo_veld(o, "prices_include_tax").get<bool>();
    b.totaal = woo_getal(woo_veld(o, "total"));
    b.totaal_btw = woo_getal(woo_veld(o, "total_tax"));
    b.korting = woo_getal(woo_veld(o, "discount_total"));
    // 0 means an order without a shop account, and negative values are brought to that too.
    b.woo_klant = std::max<std::int64_t>(woo_geheel(woo_veld(o, "customer_id")), 0);
    const Json& f = woo_veld(o, "billing");
    // Lower case from the start, so that the stored address does not depend on how the buyer typed
    // it.
    b.email = naar_kleine_letters(woo_json_tekst(woo_veld(f, "email")));
    b.telefoon = woo_json_tekst(woo_veld(f, "phone"));
    b.voornaam = woo_winkeltekst(woo_veld(f, "first_name"));
    b.achternaam = woo_winkeltekst(woo_veld(f, "last_name"));
    b.bedrijf = woo_winkeltekst(woo_veld(f, "company"));
    b.btwnummer = woo_btwnummer_meta(woo_veld(o, "meta_data"));
    b.adres = woo_winkeltekst(woo_veld(f, "address_1"));
    b.adres2 = woo_winkeltekst(woo_veld(f, "address_2"));
    b.postcode = hoofd(woo_veld(f, "postcode"));
    b.plaats = woo_winkeltekst(woo_veld(f, "city"));
    b.land = woo_landcode(woo_veld(f, "country"));
    const Json& z = woo_veld(o, "shipping");
    // Trimming makes the name empty when both parts are; the lone space would otherwise pass for a
    // recipient.
    b.bezorg_naam = std::string(
        witruimte_bijknippen(woo_winkeltekst(woo_veld(z, "first_name")) + " " + woo_winkeltekst(woo_veld(z, "last_name"))));
    b.bezorg_bedrijf = woo_winkeltekst(woo_veld(z, "company"));
    b.bezorg_adres = woo_winkeltekst(woo_veld(z, "address_1"));
    b.bezorg_adres2 = woo_winkeltekst(woo_veld(z, "address_2"));
    b.bezorg_postcode = hoofd(woo_veld(z, "postcode"));
    b.bezorg_plaats = woo_winkeltekst(woo_veld(z, "city"));
    b.bezorg_land = woo_landcode(woo_veld(z, "country"));
    b.notitie = woo_json_tekst(woo_veld(o, "customer_note"));
    b.gewijzigd = woo_winkeldatum(woo_veld(o, "date_modified"));
    // Codes "zomer" and "vip" become "zomer, vip"; empty codes leave no stray comma.
    if (const Json& c = woo_veld(o, "coupon_lines"); c.is_array())
        for (const Json& bon : c)
            if (auto code = woo_json_tekst(woo_veld(bon, "code")); !code.empty())
                b.kortingsbonnen += (b.kortingsbonnen.empty() ? "" : ", ") + code;
    // The order of these three calls is the order in which the lines are numbered when stored:
    // products, fees, shipping.
    regels_lezen(woo_veld(o, "line_items"), "product", b.regels);
    regels_lezen(woo_veld(o, "fee_lines"), "toeslag", b.regels);
    regels_lezen(woo_veld(o, "shipping_lines"), "verzending", b.regels);
    return b;
}

// A rate without a usable id is returned as well; woo_ophalen skips it when storing.
WooTariefRij woo_tarief_lezen(const Json& r) {
    WooTariefRij t;
    t.woo_id = woo_geheel(woo_veld(r, "id"));
    t.land = hoofd(woo_veld(r, "country"));
    t.klasse = woo_json_tekst(woo_veld(r, "class"));
    // The shop calls the standard class "standard" in its rates but leaves it empty on order
    // lines. Both are stored empty, so that a line and its rate can be compared.
    if (t.klasse == "standard") t.klasse.clear();
    // "21.0000" gives 21; values outside 0 to 100 are brought to the nearest bound.
    t.tarief = std::clamp(woo_getal(woo_veld(r, "rate")), 0.0, 100.0);
    t.naam = woo_winkeltekst(woo_veld(r, "name"));
    t.volgorde = woo_geheel(woo_veld(r, "order"));
    return t;
}

// Builds the filters for the order list; the page parameters are added per request. A last fetch
// time that does not read sets no bound, which asks for more orders rather than too few.
WooQuery woo_ophaal_query(const WooWinkel& winkel, bool alles) {
    // Oldest first: an order placed during the paging comes at the end and does not push others to
    // a page that was already read.
    WooQuery q{{"orderby", "date"}, {"order", "asc"}};
    // The bound goes back one day because the stored time comes from this computer's clock, which
    // may differ from the shop's. Orders that come twice are updated, not doubled, as they are
    // found by their WooID.
    if (!alles && winkel.laatst_opgehaald)
        if (auto m = dag_eerder(*winkel.laatst_opgehaald)) q.emplace_back("modified_after", *m);
    // Holds with `alles` too: that lifts the bound on changes, not the shop's chosen start date.
    if (winkel.bestellingen_vanaf) q.emplace_back("after", *winkel.bestellingen_vanaf + "T00:00:00");
    return q;
}

// Inserts a new order, rewrites an open one, or updates the few free columns of an invoiced or
// handled one, and then looks for a customer if it has none. It opens no transaction of its own:
// the caller's must undo the deleted lines when a later insert fails.
Uitkomst<WooOpslagUitkomst> woo_bestelling_opslaan(Db& db, const WooWinkel& winkel, const WooBestellingRij& b,
                                                   WooKlantZoeker* zoeker) {
    if (b.woo_id < 1) return WooOpslagUitkomst{};
    auto stand = db.prepare(
        "SELECT ID, Status, CardsHandle, Afgehandeld, GewijzigdInWinkel, KlantID IS NULL FROM woobestellingen "
        "WHERE WinkelID = ?1 AND WooID = ?2");
    if (!stand) return fout(woo_databasefout(stand.error()));
    stand->binden(winkel.id, b.woo_id);
    auto gevonden = stand->stap();
    if (!gevonden) return fout(woo_databasefout(gevonden.error()));

    WooOpslagUitkomst uit;
    std::int64_t id = 0;
    bool volledig = true;       // the shop's data follows in full until invoiced or handled
    bool zonder_klant = true;   // a new order has no customer yet
    if (!*gevonden) {
        auto s = db.prepare(INVOEGEN);
        if (s) volle_kolommen(s->bind(1, winkel.id).bind(2, b.woo_id), b);
        if (auto u = uitvoeren(s); !u) return fout(u.error());
        // Read straight after the insert, because the inserts of the order lines would change it.
        id = db.laatste_id();
        uit.nieuw = true;
    } else {
        id = stand->geheel(0);
        const bool gefactureerd = !stand->is_null(2);
        const bool afgehandeld = stand->geheel(3) == 1;
        // Compared with the stored values before the update overwrites them. An order that came
        // along just because of the one-day overlap has the same status and change time, and so is
        // not reported as changed.
        uit.gewijzigd = stand->tekst(1) != b.status || stand->tekst_optie(4) != b.gewijzigd;
        // The updates below leave the customer link alone, so it is read here once.
        zonder_klant = stand->geheel(5) == 1;
        // The values needed are copied by now; the read ends before the same row is written.
        stand->opnieuw();
        volledig = !gefactureerd && !afgehandeld;
        if (volledig) {
            auto s = db.prepare(BIJWERKEN);
            if (s) volle_kolommen(s->bind(1, winkel.id).bind(2, b.woo_id), b);
            if (auto u = uitvoeren(s); !u) return fout(u.error());
        } else {
            // Amounts, addresses and lines stay as they were when invoiced or handled.
            auto s = db.prepare(
                "UPDATE woobestellingen SET Status = ?2, BetaaldOp = ?3, Betaalwijze = ?4, TransactieID = ?5, "
                "GewijzigdInWinkel = ?6, OpgehaaldOp = ?7 WHERE ID = ?1");
            if (s) s->binden(id, b.status, b.betaald_op, b.betaalwijze, b.transactie, b.gewijzigd, datumtijd_tekst());
            if (auto u = uitvoeren(s); !u) return fout(u.error());
        }
    }
    // Lines are replaced as a whole, not matched one by one, so a line that was removed in the
    // shop disappears here too.
    if (volledig) {
        // A new order has no lines yet.
        if (!uit.nieuw)
            if (auto u = db.uitvoeren("DELETE FROM woobestelregels WHERE BestellingID = ?1", id); !u)
                return fout(woo_databasefout(u.error()));
        auto s = db.prepare(
            "INSERT INTO woobestelregels (BestellingID, Volgorde, Soort, WooRegelID, Omschrijving, SKU, "
            "WooProductID, WooVariatieID, Aantal, Subtotaal, SubtotaalBtw, TotaalExcl, Btw, BtwKlasse, WooTariefID) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
        if (!s) return fout(woo_databasefout(s.error()));
        std::int64_t volgorde = 0;
        for (const WooRegelRij& r : b.regels) {
            // One prepared statement serves all lines; it has to be reset before it is bound
            // again. Volgorde starts at 1.
            s->opnieuw().binden(id, ++volgorde, r.soort, r.woo_regel, r.omschrijving, r.sku, r.product, r.variatie, r.aantal,
                      r.subtotaal, r.subtotaal_btw, r.totaal, r.btw, r.klasse, r.tarief);
            if (auto u = s->uitvoeren(); !u) return fout(woo_databasefout(u.error()));
        }
    }
    // Only an existing own customer is linked here; the remembered link is invoicing's work.
    if (zonder_klant) {
        // A row written in full holds the shop's values as they are here; an invoiced or
        // handled one keeps its own, so it is read.
        Uitkomst<std::optional<WooKlantTreffer>> t = std::optional<WooKlantTreffer>{};
        if (volledig) {
            const WooKlantGegevens g{b.woo_klant, b.email, b.voornaam, b.achternaam, b.bedrijf, b.postcode};
            // Without a searcher the queries run for this single order.
            t = zoeker ? zoeker->zoeken(g) : woo_klant_zoeken(db, winkel, g);
        } else {
            t = woo_klant_zoeken(db, winkel, id);
        }
        if (!t) return fout(t.error());
        if (*t)
            if (auto u = db.uitvoeren("UPDATE woobestellingen SET KlantID = ?2 WHERE ID = ?1", id, (*t)->klant); !u)
                return fout(woo_databasefout(u.error()));
    }
    // For a known order without changes both flags are false.
    return uit;
}

// The condition for an order that can be invoiced, for a query that calls the orders `b` and the
// shop `alias`. Commas around both sides make whole statuses match: ",processing,completed,"
// contains ",completed," but not ",complete,". The alias becomes part of the SQL, so it must be a
// fixed name from the code.
std::string woo_te_factureren_sql(std::string_view alias) {
    return "b.CardsHandle IS NULL AND b.Afgehandeld = 0 AND instr(',' || " + std::string(alias) +
           ".TeFactureren || ',', ',' || b.Status || ',') > 0";
}

// Uses the same condition as text, so that the number agrees with other queries built on it. A
// shop that does not exist gives 0.
Uitkomst<std::int64_t> woo_te_factureren_tellen(Db& db, std::int64_t winkel) {
    auto s = db.prepare(
        "SELECT COUNT(*) FROM woobestellingen b JOIN woowinkels w ON w.ID = b.WinkelID WHERE b.WinkelID = ?1 AND " +
        woo_te_factureren_sql("w"));
    if (!s) return fout(woo_databasefout(s.error()));
    s->binden(winkel);
    auto r = s->stap();
    if (!r) return fout(woo_databasefout(r.error()));
    std::int64_t n = *r ? s->geheel(0) : 0;
    s->opnieuw();
    return n;
}

// Runs in three stages: fetch without the lock, store under the lock in one transaction, then
// count and log.
Uitkomst<Json> woo_ophalen(Opdracht& op) {
    auto wv = woo_winkel_verbinden(op.staat, op.diensten.sleutelbos, op.geheel_optie("bedrijf"));
    if (!wv) return fout(wv.error());
    const WooWinkel& winkel = wv->winkel;
    WooVerbinding& v = wv->verbinding;
    // Taken before the first request and stored as LaatstOpgehaald at the end, so an order that
    // changes during the fetch falls within the next one.
    const std::string begin = datumtijd_tekst();
    const WooQuery query = woo_ophaal_query(winkel, op.waar("alles"));

    // Without the lock: other opdrachten run while the shop answers. A failed tax request
    // counts as no rates.
    std::vector<WooTariefRij> tarieven;
    if (auto t = woo_alle_paginas(v, "/taxes"))
        for (const Json& r : t->elementen) tarieven.push_back(woo_tarief_lezen(r));

    // Every page the shop announces, each turned into rows at once, so that a large shop
    // is neither cut off at a page limit nor held as JSON in memory.
    std::vector<WooBestellingRij> bestellingen;
    std::optional<std::string> fout_tekst;
    std::int64_t opgehaald = 0;
    // With 250 orders this asks for pages 1, 2 and 3 and stops when `pagina` reaches the announced
    // count, which is read anew from each reply.
    for (std::uint32_t pagina = 1;; ++pagina) {
        WooQuery q = query;
        q.emplace_back("per_page", "100");
        q.emplace_back("page", std::to_string(pagina));
        auto p = woo_verzoek(v, "GET", "/orders", q);
        if (!p) {
            // One failed page gives up the whole fetch: orders of earlier pages are not stored,
            // since storing them would need a time bound that skips the rest.
            fout_tekst = p.error();
            break;
        }
        if (!p->waarde.is_array() || p->waarde.empty()) break;
        for (const Json& o : p->waarde) {
            // Counts what the shop sent, including entries dropped for lack of a usable id.
            ++opgehaald;
            if (auto b = woo_bestelling_lezen(o); b.woo_id >= 1) bestellingen.push_back(std::move(b));
        }
        if (pagina >= p->paginas) break;
    }

    // Held until the function returns, so that storing, counting and logging see the same data.
    // The log row of a failed fetch needs it as well, which is why the error is handled after
    // this.
    auto slot = woo_vergrendelen(op.staat);
    if (!slot) return fout(slot.error());
    Db& db = op.staat.db;
    if (fout_tekst) {
        woo_logboek_schrijven(db, winkel.id, begin, "bestellingen", false, 0, tekst(MISLUKT), {*fout_tekst}, op.aanroeper.naam);
        return fout(*fout_tekst);
    }

    std::int64_t nieuw = 0, gewijzigd = 0, tarieven_n = 0;
    std::vector<std::string> details;
    {
        // Covers rates, orders and the new time bound together; a return before the commit stores
        // none of them.
        Transactie tx(db);
        if (tx.beginfout()) return fout(woo_databasefout(*tx.beginfout()));
        Json ids = Json::array();
        for (const WooTariefRij& t : tarieven) {
            if (t.woo_id < 1) continue;
            ids.push_back(t.woo_id);
            auto u = db.uitvoeren(
                "INSERT INTO wootarieven (WinkelID, WooID, Land, Klasse, Tarief, Naam, Volgorde) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (WinkelID, WooID) DO UPDATE SET "
                "Land = excluded.Land, Klasse = excluded.Klasse, Tarief = excluded.Tarief, Naam = excluded.Naam, "
                "Volgorde = excluded.Volgorde",
                winkel.id, t.woo_id, t.land, t.klasse, t.tarief, t.naam, t.volgorde);
            if (!u) return fout(woo_databasefout(u.error()));
        }
        tarieven_n = static_cast<std::int64_t>(ids.size());
        // With an empty list NOT IN is true for each row, and the delete would remove all rates of
        // the shop. An empty list may come from a failed request, so the old rates then stay.
        if (tarieven_n > 0) {
            // The ids are bound as one JSON list, never written into the statement.
            auto u = db.uitvoeren(
                "DELETE FROM wootarieven WHERE WinkelID = ?1 AND WooID NOT IN (SELECT value FROM json_each(?2))",
                winkel.id, ids.dump());
            if (!u) return fout(woo_databasefout(u.error()));
        }
        // Made inside the transaction and used for this loop only. The loop changes orders and
        // their lines but no customers, so what the searcher has read stays valid.
        WooKlantZoeker zoeker(db, winkel);
        for (const WooBestellingRij& b : bestellingen) {
            auto o = woo_bestelling_opslaan(db, winkel, b, &zoeker);
            if (!o) return fout(o.error());
            if (o->nieuw) {
                ++nieuw;
                details.push_back(tekst_format(
                    NIEUW, {{"n", b.nummer}, {"s", b.status}, {"b", woo_bedrag_komma(b.totaal)}}));
            } else if (o->gewijzigd) {
                ++gewijzigd;
                details.push_back(tekst_format(GEWIJZIGD, {{"n", b.nummer}, {"s", b.status}}));
            }
        }
        // Part of the same transaction, so the bound moves forward only together with the orders
        // it covers.
        if (auto u = db.uitvoeren("UPDATE woowinkels SET LaatstOpgehaald = ?2 WHERE ID = ?1", winkel.id, begin); !u)
            return fout(woo_databasefout(u.error()));
        if (auto c = tx.commit(); !c) return fout(woo_databasefout(c.error()));
    }
    // Counts over the whole shop, not just the orders of this fetch. It runs after the commit, so
    // a failure here leaves the orders stored.
    auto te = woo_te_factureren_tellen(db, winkel.id);
    if (!te) return fout(te.error());
    const std::string samenvatting = tekst_format(
        SAMENVATTING, {{"n", std::to_string(nieuw)}, {"g", std::to_string(gewijzigd)}, {"t", std::to_string(*te)}});
    if (tarieven_n > 0) details.push_back(tekst_format(TARIEVEN, {{"n", std::to_string(tarieven_n)}}));
    woo_logboek_schrijven(db, winkel.id, begin, "bestellingen", true, nieuw + gewijzigd, samenvatting, details, op.aanroeper.naam);
    // `opgehaald` can exceed the other two together: of 40 orders received, 3 new and 2 changed,
    // 35 were known and unchanged.
    return Json{{"nieuw", nieuw},
                {"gewijzigd", gewijzigd},
                {"opgehaald", opgehaald},
                {"teFactureren", *te},
                {"samenvatting", samenvatting}};
}

}  // namespace vz
