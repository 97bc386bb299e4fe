/*
 * Creates the web shop tables, moves the older product's shop data into them and drops the old
 * tables. woo_tabellen_v32_nodig tells whether that work is still to be done; woo_tabellen_v32
 * does it as one unit. It finds or makes one shop row for the lowest company, then copies tax
 * rates, customers, products, orders and order lines, in that order, with INSERT ... SELECT
 * statements. Their SQL is put together from small helpers that turn a legacy column, present or
 * missing, into an expression with a default, so files with different sets of columns take the
 * same path.
 */
#include "opwaardering/woo_v32.h"

#include <fmt/format.h>

#include <set>
#include <string_view>
#include <vector>

#include "db/hulp.h"

namespace vz {

namespace {

// IF NOT EXISTS makes the batch repeatable: tables that are already there keep their rows. The
// copying statements below are shaped by these constraints: ids above 0, rates from 0 to 100,
// moments in exactly the form datetime() gives, country codes of at most two characters, and one
// row per (WinkelID, WooID). A new constraint here needs a matching conversion there, because
// INSERT OR IGNORE drops a row that breaks a CHECK or UNIQUE without an error.
constexpr std::string_view SCHEMA = R"(
CREATE TABLE IF NOT EXISTS woowinkels (
  ID INTEGER PRIMARY KEY,
  CompanyID INTEGER NOT NULL UNIQUE REFERENCES company (CompanyID) ON DELETE CASCADE,
  Url TEXT NOT NULL DEFAULT '' CHECK (Url = '' OR ((Url LIKE 'https://_%' OR Url LIKE 'http://_%') AND Url NOT LIKE '%/')),
  SleutelID TEXT NOT NULL CHECK (length(SleutelID) >= 16),
  SleutelUitVeldorix TEXT,
  WinkelNaam TEXT NOT NULL DEFAULT '',
  PrijzenInclBtw INTEGER NOT NULL DEFAULT 1 CHECK (PrijzenInclBtw IN (0, 1)),
  FactuurDatum TEXT NOT NULL DEFAULT 'bestelling' CHECK (FactuurDatum IN ('bestelling', 'vandaag')),
  TeFactureren TEXT NOT NULL DEFAULT 'processing,completed' CHECK (TeFactureren <> ''),
  KlantenAanmaken INTEGER NOT NULL DEFAULT 1 CHECK (KlantenAanmaken IN (0, 1)),
  BestellingenVanaf TEXT CHECK (BestellingenVanaf IS NULL OR date(BestellingenVanaf) = BestellingenVanaf),
  Gecontroleerd TEXT CHECK (Gecontroleerd IS NULL OR datetime(Gecontroleerd) = Gecontroleerd),
  LaatstOpgehaald TEXT CHECK (LaatstOpgehaald IS NULL OR datetime(LaatstOpgehaald) = LaatstOpgehaald)
) STRICT;
CREATE TABLE IF NOT EXISTS woobestellingen (
  ID INTEGER PRIMARY KEY,
  WinkelID INTEGER NOT NULL REFERENCES woowinkels (ID) ON DELETE CASCADE,
  WooID INTEGER NOT NULL CHECK (WooID > 0),
  Nummer TEXT NOT NULL DEFAULT '',
  Status TEXT NOT NULL DEFAULT '',
  Valuta TEXT NOT NULL DEFAULT 'EUR' CHECK (Valuta <> ''),
  Datum TEXT NOT NULL CHECK (datetime(Datum) = Datum),
  BetaaldOp TEXT CHECK (BetaaldOp IS NULL OR datetime(BetaaldOp) = BetaaldOp),
  Betaalwijze TEXT NOT NULL DEFAULT '',
  TransactieID TEXT NOT NULL DEFAULT '',
  PrijzenInclBtw INTEGER NOT NULL DEFAULT 0 CHECK (PrijzenInclBtw IN (0, 1)),
  Totaal REAL NOT NULL DEFAULT 0,
  TotaalBtw REAL NOT NULL DEFAULT 0,
  Korting REAL NOT NULL DEFAULT 0,
  WooKlantID INTEGER NOT NULL DEFAULT 0 CHECK (WooKlantID >= 0),
  Email TEXT NOT NULL DEFAULT '',
  Telefoon TEXT NOT NULL DEFAULT '',
  Voornaam TEXT NOT NULL DEFAULT '',
  Achternaam TEXT NOT NULL DEFAULT '',
  Bedrijf TEXT NOT NULL DEFAULT '',
  BtwNummer TEXT NOT NULL DEFAULT '',
  Adres TEXT NOT NULL DEFAULT '',
  Adres2 TEXT NOT NULL DEFAULT '',
  Postcode TEXT NOT NULL DEFAULT '',
  Plaats TEXT NOT NULL DEFAULT '',
  Land TEXT NOT NULL DEFAULT '' CHECK (length(Land) <= 2),
  BezorgNaam TEXT NOT NULL DEFAULT '',
  BezorgBedrijf TEXT NOT NULL DEFAULT '',
  BezorgAdres TEXT NOT NULL DEFAULT '',
  BezorgAdres2 TEXT NOT NULL DEFAULT '',
  BezorgPostcode TEXT NOT NULL DEFAULT '',
  BezorgPlaats TEXT NOT NULL DEFAULT '',
  BezorgLand TEXT NOT NULL DEFAULT '' CHECK (length(BezorgLand) <= 2),
  KlantNotitie TEXT NOT NULL DEFAULT '',
  Kortingsbonnen TEXT NOT NULL DEFAULT '',
  KlantID INTEGER REFERENCES klanten (KlantID) ON DELETE SET NULL,
  CardsHandle INTEGER UNIQUE REFERENCES cards (CardsHandle) ON DELETE SET NULL,
  Afgehandeld INTEGER NOT NULL DEFAULT 0 CHECK (Afgehandeld IN (0, 1)),
  GewijzigdInWinkel TEXT CHECK (GewijzigdInWinkel IS NULL OR datetime(GewijzigdInWinkel) = GewijzigdInWinkel),
  OpgehaaldOp TEXT NOT NULL CHECK (datetime(OpgehaaldOp) = OpgehaaldOp),
  UNIQUE (WinkelID, WooID)
) STRICT;
CREATE INDEX IF NOT EXISTS woobestellingen_datum ON woobestellingen (WinkelID, Datum);
CREATE INDEX IF NOT EXISTS woobestellingen_klant ON woobestellingen (KlantID);
CREATE TABLE IF NOT EXISTS woobestelregels (
  ID INTEGER PRIMARY KEY,
  BestellingID INTEGER NOT NULL REFERENCES woobestellingen (ID) ON DELETE CASCADE,
  Volgorde INTEGER NOT NULL DEFAULT 0,
  Soort TEXT NOT NULL CHECK (Soort IN ('product', 'verzending', 'toeslag')),
  WooRegelID INTEGER NOT NULL DEFAULT 0,
  Omschrijving TEXT NOT NULL DEFAULT '',
  SKU TEXT NOT NULL DEFAULT '',
  WooProductID INTEGER NOT NULL DEFAULT 0 CHECK (WooProductID >= 0),
  WooVariatieID INTEGER NOT NULL DEFAULT 0 CHECK (WooVariatieID >= 0),
  Aantal REAL NOT NULL DEFAULT 1,
  Subtotaal REAL NOT NULL DEFAULT 0,
  SubtotaalBtw REAL NOT NULL DEFAULT 0,
  TotaalExcl REAL NOT NULL DEFAULT 0,
  Btw REAL NOT NULL DEFAULT 0,
  BtwKlasse TEXT NOT NULL DEFAULT '',
  WooTariefID INTEGER NOT NULL DEFAULT 0 CHECK (WooTariefID >= 0)
) STRICT;
CREATE INDEX IF NOT EXISTS woobestelregels_bestelling ON woobestelregels (BestellingID, Volgorde);
CREATE TABLE IF NOT EXISTS wooproducten (
  ID INTEGER PRIMARY KEY,
  WinkelID INTEGER NOT NULL REFERENCES woowinkels (ID) ON DELETE CASCADE,
  WooID INTEGER NOT NULL CHECK (WooID > 0),
  WooOuderID INTEGER NOT NULL DEFAULT 0 CHECK (WooOuderID >= 0),
  Soort TEXT NOT NULL DEFAULT 'simple',
  ProductID INTEGER REFERENCES producten (ProductID) ON DELETE SET NULL,
  SKU TEXT NOT NULL DEFAULT '',
  Naam TEXT NOT NULL DEFAULT '',
  Status TEXT NOT NULL DEFAULT '',
  Prijs REAL,
  Actieprijs REAL,
  BtwStatus TEXT NOT NULL DEFAULT '',
  BtwKlasse TEXT NOT NULL DEFAULT '',
  VoorraadBeheer INTEGER NOT NULL DEFAULT 0 CHECK (VoorraadBeheer IN (0, 1)),
  Voorraad REAL,
  GewijzigdInWinkel TEXT CHECK (GewijzigdInWinkel IS NULL OR datetime(GewijzigdInWinkel) = GewijzigdInWinkel),
  OpgehaaldOp TEXT NOT NULL CHECK (datetime(OpgehaaldOp) = OpgehaaldOp),
  UNIQUE (WinkelID, WooID)
) STRICT;
CREATE UNIQUE INDEX IF NOT EXISTS wooproducten_product ON wooproducten (WinkelID, ProductID) WHERE ProductID IS NOT NULL;
CREATE TABLE IF NOT EXISTS wooklanten (
  ID INTEGER PRIMARY KEY,
  WinkelID INTEGER NOT NULL REFERENCES woowinkels (ID) ON DELETE CASCADE,
  WooID INTEGER NOT NULL CHECK (WooID > 0),
  KlantID INTEGER NOT NULL REFERENCES klanten (KlantID) ON DELETE CASCADE,
  Email TEXT NOT NULL DEFAULT '',
  UNIQUE (WinkelID, WooID)
) STRICT;
CREATE INDEX IF NOT EXISTS wooklanten_klant ON wooklanten (KlantID);
CREATE TABLE IF NOT EXISTS wootarieven (
  ID INTEGER PRIMARY KEY,
  WinkelID INTEGER NOT NULL REFERENCES woowinkels (ID) ON DELETE CASCADE,
  WooID INTEGER NOT NULL CHECK (WooID > 0),
  Land TEXT NOT NULL DEFAULT '',
  Klasse TEXT NOT NULL DEFAULT '',
  Tarief REAL NOT NULL CHECK (Tarief BETWEEN 0 AND 100),
  Naam TEXT NOT NULL DEFAULT '',
  Volgorde INTEGER NOT NULL DEFAULT 0,
  UNIQUE (WinkelID, WooID)
) STRICT;
CREATE TABLE IF NOT EXISTS woologboek (
  ID INTEGER PRIMARY KEY,
  WinkelID INTEGER NOT NULL REFERENCES woowinkels (ID) ON DELETE CASCADE,
  Begin TEXT NOT NULL CHECK (datetime(Begin) = Begin),
  Einde TEXT CHECK (Einde IS NULL OR datetime(Einde) = Einde),
  Soort TEXT NOT NULL CHECK (Soort IN ('verbinding', 'bestellingen', 'producten', 'voorraad', 'prijzen', 'factuur', 'koppeling')),
  Gelukt INTEGER NOT NULL DEFAULT 1 CHECK (Gelukt IN (0, 1)),
  Aantal INTEGER NOT NULL DEFAULT 0,
  Samenvatting TEXT NOT NULL DEFAULT '',
  Details TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(Details)),
  Door TEXT NOT NULL DEFAULT ''
) STRICT;
CREATE INDEX IF NOT EXISTS woologboek_winkel ON woologboek (WinkelID, ID);
)";

// Serves three purposes: a name that still exists means the step is needed, it decides which copy
// blocks run, and it is dropped at the end.
constexpr const char* OUDE_TABELLEN[] = {"woosettings", "wooorders",   "wooorderlines", "wooorderfees",
                                         "woocustomers", "wooproducts", "wootaxrates"};

// Must name tables that SCHEMA creates. A name here without its CREATE TABLE would keep
// woo_tabellen_v32_nodig answering true after every run.
constexpr const char* NIEUWE_TABELLEN[] = {"woowinkels",  "woobestellingen", "woobestelregels", "wooproducten",
                                           "wooklanten",  "wootarieven",     "woologboek"};

// Adds the label to a bare SQLite text. Errors from `schrijf` already carry that label, so they
// are passed on with fout() instead; using this for them would print the label twice.
Uitkomst<Json> mis(const std::string& e) { return fout("WooCommerce: " + e); }

// A table that does not exist gives an empty list, which makes `k` fall back to its default for
// each column asked.
std::vector<std::string> kolommen(Db& db, std::string_view t) {
    std::vector<std::string> uit;
    auto s = db.prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid");
    if (!s) return uit;
    s->bind(1, t);
    for (;;) {
        auto r = s->stap();
        if (!r || !*r) break;
        uit.push_back(s->tekst(0));
    }
    return uit;
}

// Compares column names without regard to case, as SQLite does for ASCII names. The bytes go
// through unsigned char because std::tolower is undefined for negative values, which a plain char
// above 127 can have.
bool gelijk(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

// A reference to a legacy column (alias."Stored name"), or the default for a missing one.
std::string k(const std::vector<std::string>& lijst, std::string_view alias, std::string_view naam,
              std::string_view standaard) {
    // The stored spelling is used, not the asked one. Quotes inside a name are doubled, so with
    // alias o a column named a"b becomes o."a""b" and stays one identifier.
    for (const auto& c : lijst) {
        if (!gelijk(c, naam)) continue;
        std::string q;
        for (char ch : c) {
            if (ch == '"') q += '"';
            q += ch;
        }
        return fmt::format("{}.\"{}\"", alias, q);
    }
    // The default goes into the statement as it is, so it must itself be SQL: '' with its quotes,
    // 0 or NULL. An empty default turns the call into a test, since a column that exists never
    // gives an empty text.
    return std::string(standaard);
}

// Never gives NULL, which the NOT NULL text columns rely on: NULL becomes '', the number 12
// becomes '12' and ' AB ' becomes 'AB'. CAST also makes blobs and numbers acceptable to a STRICT
// text column.
std::string tekst(std::string_view x) { return fmt::format("trim(IFNULL(CAST({} AS TEXT), ''))", x); }
// Never gives NULL either: NULL and text without a leading number both become 0, while '12.5'
// becomes 12.5.
std::string getal(std::string_view x) { return fmt::format("IFNULL(CAST({} AS REAL), 0)", x); }
// Keeps "no price" apart from a price of zero: a blank or NULL gives NULL, '0' gives 0.0. For a
// missing column the default NULL is returned as it is.
std::string leeg_prijs(std::string_view x) {
    return x == "NULL" ? std::string("NULL") : fmt::format("CAST(NULLIF(trim(CAST({} AS TEXT)), '') AS REAL)", x);
}
// NULL falls through to 0, because neither comparison is then true. So -1 and 'True' give 1, while
// NULL, 'no' and 2 give 0.
std::string waar(std::string_view x) {
    return fmt::format("(CASE WHEN {0} IN (1, -1, '1', '-1') OR lower(CAST({0} AS TEXT)) IN ('true', 't') THEN 1 ELSE 0 END)",
                       x);
}
// Turns a day number into a datetime text. Adding 2415018.5 makes it a Julian day, which
// datetime() reads: 45292.5 becomes 2460311.0, or 2024-01-01 12:00:00. Values of 2 and below, NULL
// and text without a number give NULL, so an unset date of 0 does not become a day in 1899.
std::string tijd(std::string_view x) {
    return fmt::format("(CASE WHEN CAST({0} AS REAL) > 2 THEN datetime(CAST({0} AS REAL) + 2415018.5) END)", x);
}

// Gives 0 when the statement fails or has no row. The callers pass EXISTS questions, so the answer
// is 0 or 1 and can be used as a yes/no.
std::int64_t tel(Db& db, std::string_view sql) {
    auto s = db.prepare(sql);
    if (!s) return 0;
    auto r = s->stap();
    if (!r || !*r) return 0;
    return s->geheel(0);
}

// Runs one copying statement and gives the number of rows it changed. The shop id is bound as ?1
// when the statement has a parameter; more parameters than that are not supported here, so other
// values have to be part of the SQL text.
Uitkomst<std::int64_t> schrijf(Db& db, std::string_view sql, std::int64_t winkel) {
    auto s = db.prepare(sql);
    if (!s) return fout("WooCommerce: " + s.error());
    if (s->parameters() >= 1) s->bind(1, winkel);
    if (auto r = s->uitvoeren(); !r) return fout("WooCommerce: " + r.error());
    return static_cast<std::int64_t>(db.wijzigingen());
}

}  // namespace

// Answers true when a new table is missing or an old one is still there. A file with all the new
// tables and a leftover woosettings therefore still gives true. Once woo_tabellen_v32 has
// committed, both loops run through and the answer is false, so a caller can ask again at no risk
// of repeating the work.
Uitkomst<bool> woo_tabellen_v32_nodig(Db& db) {
    for (std::string_view t : NIEUWE_TABELLEN) {
        auto b = tabel_bestaat(db, t);
        if (!b) return fout("WooCommerce: " + b.error());
        if (!*b) return true;
    }
    for (std::string_view t : OUDE_TABELLEN) {
        auto b = tabel_bestaat(db, t);
        if (!b) return fout("WooCommerce: " + b.error());
        if (*b) return true;
    }
    return false;
}

// Gives a report with the shop flag and, when there is a shop, the numbers copied. Every error
// leaves before tx.commit() at the end, so the new rows and the removal of the old tables belong
// together.
Uitkomst<Json> woo_tabellen_v32(Db& db) {
    // One unit of work: at run time its own transaction, inside an upgrade a savepoint.
    Transactie tx(db);
    // A constructor cannot return an error, so a failed start is asked for here, before anything
    // is written.
    if (tx.beginfout()) return mis(*tx.beginfout());
    // Runs before the lookups, since these already read woowinkels.
    if (auto r = db.exec(SCHEMA); !r) return mis(r.error());
    // `winkel` stays false when there is no shop to copy into; the four counts are then absent
    // from the report.
    Json verslag{{"stap", "woocommerce"}, {"winkel", false}};

    // The old data is attached to one company, the one with the lowest CompanyID. MIN over an
    // empty table still gives one row, holding NULL, so the NULL test is what detects a database
    // without companies.
    std::optional<std::int64_t> bedrijf;
    {
        auto s = db.prepare("SELECT MIN(CompanyID) FROM company");
        if (s) {
            auto r = s->stap();
            if (r && *r && !s->is_null(0)) bedrijf = s->geheel(0);
        }
    }
    // Which legacy tables the file has, read once: nothing below drops one before the end.
    std::set<std::string_view> aanwezig;
    for (std::string_view t : OUDE_TABELLEN) {
        auto b = tabel_bestaat(db, t);
        if (!b) return mis(b.error());
        if (*b) aanwezig.insert(t);
    }
    // Answers from the set without a query; the Db argument is not used. The set holds views on
    // the constants in OUDE_TABELLEN, which live as long as the program.
    auto tabel = [&](Db&, std::string_view t) { return aanwezig.contains(t); };
    const bool iets_oud = !aanwezig.empty();

    // The old tables are the gate for all copying: once they are gone, WooCustomerID and
    // WooProductID columns left in klanten and producten no longer start anything. A company is
    // required too, because woowinkels.CompanyID is NOT NULL and refers to it.
    if (iets_oud && bedrijf) {
        std::optional<std::int64_t> winkel;
        {
            // CompanyID is UNIQUE, so there is at most one row. An existing shop keeps its
            // address, key and settings; the old data is only added to it.
            auto s = db.prepare("SELECT ID FROM woowinkels WHERE CompanyID = ?1");
            if (s) {
                s->bind(1, *bedrijf);
                auto r = s->stap();
                if (r && *r) winkel = s->geheel(0);
            }
        }
        const auto kk = kolommen(db, "klanten");
        const auto pk = kolommen(db, "producten");
        // Existence tests through `k`: a present column gives something like k."WooCustomerID", a
        // missing one the empty default.
        const bool klant_woo = !k(kk, "k", "WooCustomerID", "").empty();
        const bool product_woo = !k(pk, "p", "WooProductID", "").empty();
        // Looks for a sign that the shop was really used, since old tables without rows are no
        // reason to make a shop. A row in the settings, orders or products is enough; failing
        // that, a customer or product linked to a shop id above 0 counts. Rows in wootaxrates or
        // woocustomers alone do not.
        bool feit = (tabel(db, "woosettings") && tel(db, "SELECT EXISTS (SELECT 1 FROM woosettings)")) ||
                    (tabel(db, "wooorders") && tel(db, "SELECT EXISTS (SELECT 1 FROM wooorders)")) ||
                    (tabel(db, "wooproducts") && tel(db, "SELECT EXISTS (SELECT 1 FROM wooproducts)"));
        if (!feit && klant_woo)
            feit = tel(db, fmt::format("SELECT EXISTS (SELECT 1 FROM klanten k WHERE CAST({} AS INTEGER) > 0)",
                                       k(kk, "k", "WooCustomerID", "0"))) != 0;
        if (!feit && product_woo)
            feit = tel(db, fmt::format("SELECT EXISTS (SELECT 1 FROM producten p WHERE {} > 0)",
                                       k(pk, "p", "WooProductID", "0"))) != 0;

        if (!winkel && feit) {
            std::string url;
            std::optional<std::string> sleutel;
            std::int64_t incl = 1;
            // The sign of use may have come from an order or a product, so settings can be absent.
            // The shop is then made with an empty address, without a key and with prices including
            // VAT.
            if (tabel(db, "woosettings") && tel(db, "SELECT EXISTS (SELECT 1 FROM woosettings)")) {
                const auto sk = kolommen(db, "woosettings");
                // The first row by rowid counts if there are more. A column the file lacks is read
                // as its literal default, so the four result positions stay the same.
                auto sql = fmt::format("SELECT {}, {}, {}, {} FROM woosettings s ORDER BY s.rowid LIMIT 1",
                                       tekst(k(sk, "s", "WebsiteURL", "''")), tekst(k(sk, "s", "KlantSleutel", "''")),
                                       tekst(k(sk, "s", "KlantGeheim", "''")),
                                       waar(k(sk, "s", "IsWooDashboardPricesInclusiefBTW", "1")));
                auto s = db.prepare(sql);
                if (!s) return mis(s.error());
                auto r = s->stap();
                if (!r) return mis(r.error());
                if (*r) {
                    url = s->tekst(0);
                    auto a = s->tekst(1), b = s->tekst(2);
                    // The two parts form one secret, separated by a newline: A and B become A,
                    // newline, B. Both are needed; with one of them blank `sleutel` stays without
                    // a value, and oude_sleutels_naar_kluis looks only at rows whose column is not
                    // NULL.
                    if (!a.empty() && !b.empty()) sleutel = a + "\n" + b;
                    incl = s->geheel(3);
                }
            }
            // SleutelID is 16 random bytes written as 32 hex characters, which meets the minimum
            // of 16 in the CHECK. It later becomes part of the target name under which the key is
            // saved, so it must not change while a saved key belongs to it.
            auto s = db.prepare(
                "INSERT INTO woowinkels (CompanyID, Url, SleutelID, SleutelUitVeldorix, PrijzenInclBtw) "
                "VALUES (?1, ?2, lower(hex(randomblob(16))), ?3, ?4)");
            if (!s) return mis(s.error());
            // The Url column takes an empty text or an http(s) address without a closing slash.
            // This is a plain INSERT, so an address that breaks that rule ends the step with an
            // error, unlike the OR IGNORE copies below.
            s->binden(*bedrijf, woo_url_normaliseren(url), sleutel, incl);
            if (auto r = s->uitvoeren(); !r) return mis(r.error());
            // Read at once, before another INSERT replaces the last id; all copies below bind this
            // value.
            winkel = db.laatste_id();
        }

        // Reached with a shop just made as well as with one that already existed. For the latter
        // the unique (WinkelID, WooID) keeps rows that are already there, as the copies skip
        // duplicates.
        if (winkel) {
            verslag["winkel"] = true;
            std::int64_t tarieven = 0, klanten = 0, producten = 0, bestellingen = 0;
            if (tabel(db, "wootaxrates")) {
                const auto x = kolommen(db, "wootaxrates");
                // The inner query adds the cleaned id and is again called x, so the same column
                // expressions work inside and outside it. Ids of 0 or less are left out, and a
                // rate is pulled into 0 to 100: 121 becomes 100 and -5 becomes 0. Without that, OR
                // IGNORE would drop the row on its CHECK.
                auto r = schrijf(
                    db,
                    fmt::format("INSERT OR IGNORE INTO wootarieven (WinkelID, WooID, Land, Klasse, Tarief, Naam, Volgorde) "
                                "SELECT ?1, id, upper({land}), {klasse}, min(max({rate}, 0), 100), {naam}, "
                                "IFNULL(CAST({vo} AS INTEGER), 0) FROM (SELECT x.*, IFNULL(CAST({id} AS INTEGER), 0) AS id "
                                "FROM wootaxrates x) x WHERE id > 0",
                                fmt::arg("land", tekst(k(x, "x", "Country", "''"))),
                                fmt::arg("klasse", tekst(k(x, "x", "TaxClass", "''"))),
                                fmt::arg("rate", getal(k(x, "x", "Rate", "0"))),
                                fmt::arg("naam", tekst(k(x, "x", "TaxName", "''"))),
                                fmt::arg("vo", k(x, "x", "RateOrder", "0")),
                                fmt::arg("id", k(x, "x", "WooTaxRateID", "0"))),
                    *winkel);
                if (!r) return fout(r.error());
                tarieven = *r;
            }
            // The links come from klanten itself; woocustomers is needed for the e-mail address
            // alone.
            if (klant_woo) {
                // An SQL literal, not an empty C++ text: it is placed in the SELECT list as it is,
                // so the statement stays valid when no address can be looked up.
                std::string email = "''";
                if (tabel(db, "woocustomers")) {
                    const auto ck = kolommen(db, "woocustomers");
                    // The lookup needs both the address and the id to match on. The outer IFNULL
                    // in it covers a customer without a row in woocustomers, because Email is NOT
                    // NULL.
                    if (!k(ck, "c", "email", "").empty() && !k(ck, "c", "WooCustomerID", "").empty())
                        email = fmt::format(
                            "IFNULL((SELECT {} FROM woocustomers c WHERE {} = CAST({} AS INTEGER)), '')",
                            tekst(k(ck, "c", "email", "''")), k(ck, "c", "WooCustomerID", "0"),
                            k(kk, "k", "WooCustomerID", "0"));
                }
                // ORDER BY decides who wins when two customers carry the same shop id: with
                // customers 4 and 9 both linked to 77, customer 4 is inserted first and 9 is
                // skipped by the unique (WinkelID, WooID).
                auto r = schrijf(db,
                                 fmt::format("INSERT OR IGNORE INTO wooklanten (WinkelID, WooID, KlantID, Email) "
                                             "SELECT ?1, CAST({0} AS INTEGER), k.KlantID, {1} FROM klanten k "
                                             "WHERE CAST({0} AS INTEGER) > 0 ORDER BY k.KlantID",
                                             k(kk, "k", "WooCustomerID", "0"), email),
                                 *winkel);
                if (!r) return fout(r.error());
                klanten = *r;
            }
            if (tabel(db, "wooproducts")) {
                const auto x = kolommen(db, "wooproducts");
                // Used twice in the statement: as the VoorraadBeheer flag and as the condition for
                // copying the stock. A product without stock keeping gets NULL as Voorraad, which
                // stays distinct from a counted stock of 0.
                std::string beheer = waar(k(x, "x", "ManageStock", "0"));
                // Copies the shop's products without a link to producten; ProductID stays NULL
                // until the UPDATE further on. An empty product type becomes 'simple', and blank
                // prices stay NULL.
                auto r = schrijf(
                    db,
                    fmt::format(
                        "INSERT OR IGNORE INTO wooproducten (WinkelID, WooID, Soort, SKU, Naam, Status, Prijs, Actieprijs, "
                        "BtwStatus, BtwKlasse, VoorraadBeheer, Voorraad, GewijzigdInWinkel, OpgehaaldOp) "
                        "SELECT ?1, id, CASE WHEN {soort} = '' THEN 'simple' ELSE {soort} END, {sku}, {naam}, {status}, "
                        "{prijs}, {actie}, {btws}, {btwk}, {beheer}, CASE WHEN {beheer} = 1 THEN {voorraad} END, {gew}, "
                        "datetime('now', 'localtime') FROM (SELECT x.*, IFNULL(CAST({id} AS INTEGER), 0) AS id "
                        "FROM wooproducts x) x WHERE id > 0",
                        fmt::arg("soort", tekst(k(x, "x", "ProductType", "''"))),
                        fmt::arg("sku", tekst(k(x, "x", "SKU", "''"))), fmt::arg("naam", tekst(k(x, "x", "Name", "''"))),
                        fmt::arg("status", tekst(k(x, "x", "StatusPRODUCT", "''"))),
                        fmt::arg("prijs", leeg_prijs(k(x, "x", "RegularPrice", "NULL"))),
                        fmt::arg("actie", leeg_prijs(k(x, "x", "SalePrice", "NULL"))),
                        fmt::arg("btws", tekst(k(x, "x", "TaxStatus", "''"))),
                        fmt::arg("btwk", tekst(k(x, "x", "TaxClass", "''"))), fmt::arg("beheer", beheer),
                        fmt::arg("voorraad", getal(k(x, "x", "StockQuantity", "0"))),
                        fmt::arg("gew", tijd(k(x, "x", "DateModified", "NULL"))),
                        fmt::arg("id", k(x, "x", "WooProductID", "0"))),
                    *winkel);
                if (!r) return fout(r.error());
            }
            // Works from the program's own products and must come after the copy of wooproducts: a
            // shop id that already has a row is skipped, so the fuller legacy row stays. Only ids
            // without such a row get a short one, with code and description from producten.
            if (product_woo) {
                auto w = k(pk, "p", "WooProductID", "0");
                auto r = schrijf(db,
                                 fmt::format("INSERT OR IGNORE INTO wooproducten (WinkelID, WooID, SKU, Naam, OpgehaaldOp) "
                                             "SELECT ?1, {0}, p.ProductCode, p.Omschrijving, datetime('now', 'localtime') "
                                             "FROM producten p WHERE {0} > 0 ORDER BY p.ProductID",
                                             w),
                                 *winkel);
                if (!r) return fout(r.error());
                // Links a shop product to the lowest ProductID that carries its id: if products 3
                // and 8 both have 50, shop product 50 gets 3 and product 8 stays unlinked. The NOT
                // EXISTS leaves out a product already linked in this shop; this UPDATE has no OR
                // IGNORE, so a clash with the unique index wooproducten_product would end the
                // step.
                auto koppel = schrijf(
                    db,
                    fmt::format("UPDATE wooproducten AS w SET ProductID = (SELECT MIN(p.ProductID) FROM producten p "
                                "WHERE {0} = w.WooID) WHERE w.WinkelID = ?1 AND w.ProductID IS NULL "
                                "AND (SELECT MIN(p.ProductID) FROM producten p WHERE {0} = w.WooID) IS NOT NULL "
                                "AND NOT EXISTS (SELECT 1 FROM wooproducten v WHERE v.WinkelID = ?1 AND v.ProductID = "
                                "(SELECT MIN(p.ProductID) FROM producten p WHERE {0} = w.WooID))",
                                w),
                    *winkel);
                if (!koppel) return fout(koppel.error());
                // Counts the links made, not the rows copied into wooproducten.
                producten = *koppel;
            }
            if (tabel(db, "wooorders")) {
                const auto o = kolommen(db, "wooorders");
                const auto ck = kolommen(db, "cards");
                // The invoice of an order: one grouped pass over the documents, not a search per order.
                std::string facturen = "(SELECT NULL AS w, NULL AS h WHERE 0)";
                // The same id expression serves the order query, the join with the invoices and
                // the shipping lines, so these agree on which order is meant.
                auto ow = k(o, "o", "WooOrderID", "0");
                // Without a WooOrderID column in cards, `facturen` stays a query without rows that
                // still has the columns w and h; the LEFT JOIN then works and no order gets an
                // invoice. With the column, GROUP BY leaves one row per order id, so the join
                // cannot double an order, and the lowest CardsHandle wins when several documents
                // of CardType 0 name the same order.
                if (!k(ck, "c", "WooOrderID", "").empty())
                    facturen = fmt::format("(SELECT {} AS w, MIN(c.CardsHandle) AS h FROM cards c WHERE c.CardType = 0 "
                                           "GROUP BY 1)",
                                           k(ck, "c", "WooOrderID", "NULL"));
                // The legacy order number is a NOT NULL integer column: 0 there means "no number".
                auto sql = fmt::format(
                    "INSERT OR IGNORE INTO woobestellingen (WinkelID, WooID, Nummer, Status, Valuta, Datum, BetaaldOp, "
                    "Betaalwijze, TransactieID, PrijzenInclBtw, Totaal, TotaalBtw, Korting, WooKlantID, Email, Telefoon, "
                    "Voornaam, Achternaam, Bedrijf, Adres, Adres2, Postcode, Plaats, Land, BezorgNaam, BezorgBedrijf, "
                    "BezorgAdres, BezorgAdres2, BezorgPostcode, BezorgPlaats, BezorgLand, KlantNotitie, CardsHandle, "
                    "KlantID, Afgehandeld, GewijzigdInWinkel, OpgehaaldOp) "
                    "SELECT ?1, q.id, CASE WHEN {nummer} IN ('', '0') THEN CAST(q.id AS TEXT) ELSE {nummer} END, {status}, "
                    "CASE WHEN upper({valuta}) = '' THEN 'EUR' ELSE upper({valuta}) END, "
                    "IFNULL({datum}, datetime('now', 'localtime')), {betaald}, {wijze}, {trans}, {incl}, {tot}, {totbtw}, "
                    "{korting}, max(IFNULL(CAST({klant} AS INTEGER), 0), 0), {email}, {tel}, {voor}, {achter}, {bedrijf}, "
                    "{adres}, {adres2}, {pc}, {plaats}, substr(upper({land}), 1, 2), trim({bvoor} || ' ' || {bachter}), "
                    "{bbedrijf}, {badres}, {badres2}, {bpc}, {bplaats}, substr(upper({bland}), 1, 2), {notitie}, "
                    "q.factuur, (SELECT c.KlantID FROM cards c JOIN klanten kl ON kl.KlantID = c.KlantID "
                    "WHERE c.CardsHandle = q.factuur), "
                    "CASE WHEN q.factuur IS NULL AND CAST({eigen} AS INTEGER) = 1 THEN 1 ELSE 0 END, {gew}, "
                    "datetime('now', 'localtime') "
                    "FROM wooorders o JOIN (SELECT o.rowid AS r, {ow} AS id, f.h AS factuur FROM wooorders o "
                    "LEFT JOIN {facturen} f ON f.w = {ow}) AS q ON q.r = o.rowid WHERE q.id > 0 ORDER BY q.id, o.rowid",
                    fmt::arg("nummer", tekst(k(o, "o", "Number", "''"))),
                    fmt::arg("status", tekst(k(o, "o", "StatusWOOCOMMERCE", "''"))),
                    fmt::arg("valuta", tekst(k(o, "o", "currency", "''"))),
                    fmt::arg("datum", tijd(k(o, "o", "DateCreated", "NULL"))),
                    fmt::arg("betaald", tijd(k(o, "o", "DatePaid", "NULL"))),
                    fmt::arg("wijze", tekst(k(o, "o", "PaymentMethodTitle", "''"))),
                    fmt::arg("trans", tekst(k(o, "o", "TransactionID", "''"))),
                    fmt::arg("incl", waar(k(o, "o", "PricesIncludeTax", "0"))),
                    fmt::arg("tot", getal(k(o, "o", "Total", "0"))), fmt::arg("totbtw", getal(k(o, "o", "TotalTax", "0"))),
                    fmt::arg("korting", getal(k(o, "o", "DiscountTotal", "0"))),
                    fmt::arg("klant", k(o, "o", "WooCustomerID", "0")),
                    fmt::arg("email", tekst(k(o, "o", "BillingEmail", "''"))),
                    fmt::arg("tel", tekst(k(o, "o", "BillingPhone", "''"))),
                    fmt::arg("voor", tekst(k(o, "o", "BillingFirstName", "''"))),
                    fmt::arg("achter", tekst(k(o, "o", "BillingLastName", "''"))),
                    fmt::arg("bedrijf", tekst(k(o, "o", "BillingCompany", "''"))),
                    fmt::arg("adres", tekst(k(o, "o", "BillingAddress1", "''"))),
                    fmt::arg("adres2", tekst(k(o, "o", "BillingAddress2", "''"))),
                    fmt::arg("pc", tekst(k(o, "o", "BillingPostcode", "''"))),
                    fmt::arg("plaats", tekst(k(o, "o", "BillingCity", "''"))),
                    fmt::arg("land", tekst(k(o, "o", "BillingCountry", "''"))),
                    fmt::arg("bvoor", tekst(k(o, "o", "ShippingFirstName", "''"))),
                    fmt::arg("bachter", tekst(k(o, "o", "ShippingLastName", "''"))),
                    fmt::arg("bbedrijf", tekst(k(o, "o", "ShippingCompany", "''"))),
                    fmt::arg("badres", tekst(k(o, "o", "ShippingAddress1", "''"))),
                    fmt::arg("badres2", tekst(k(o, "o", "ShippingAddress2", "''"))),
                    fmt::arg("bpc", tekst(k(o, "o", "ShippingPostcode", "''"))),
                    fmt::arg("bplaats", tekst(k(o, "o", "ShippingCity", "''"))),
                    fmt::arg("bland", tekst(k(o, "o", "ShippingCountry", "''"))),
                    fmt::arg("notitie", tekst(k(o, "o", "CustomerNote", "''"))),
                    fmt::arg("eigen", k(o, "o", "StatusVELDORIX", "0")), fmt::arg("gew", tijd(k(o, "o", "DateModified", "NULL"))),
                    fmt::arg("ow", ow), fmt::arg("facturen", facturen));
                // Of rows with the same order id the lowest rowid is inserted and the rest are
                // skipped. An unusable creation date becomes the present moment, as Datum is NOT
                // NULL. The customer comes from the invoice and is joined with klanten, because OR
                // IGNORE does not cover foreign keys: an id without a customer would end the step,
                // and now gives NULL. Afgehandeld becomes 1 for an order without an invoice whose
                // StatusVELDORIX is 1.
                auto r = schrijf(db, sql, *winkel);
                if (!r) return fout(r.error());
                bestellingen = *r;

                // Must run before the fees and shipping: its NOT EXISTS leaves out orders that
                // have a line of any kind, so an order with a fee already inserted would lose its
                // products. The same test keeps orders that already had lines from getting them
                // twice.
                if (tabel(db, "wooorderlines")) {
                    const auto l = kolommen(db, "wooorderlines");
                    auto lsql = fmt::format(
                        "INSERT INTO woobestelregels (BestellingID, Volgorde, Soort, WooRegelID, Omschrijving, SKU, "
                        "WooProductID, WooVariatieID, Aantal, Subtotaal, SubtotaalBtw, TotaalExcl, Btw, BtwKlasse) "
                        "SELECT b.ID, row_number() OVER (PARTITION BY b.ID ORDER BY {lid}, l.rowid), 'product', "
                        "max(IFNULL(CAST({lid} AS INTEGER), 0), 0), {naam}, {sku}, max(IFNULL(CAST({pid} AS INTEGER), 0), 0), "
                        "max(IFNULL(CAST({vid} AS INTEGER), 0), 0), IFNULL(CAST({aantal} AS REAL), 0), {sub}, {subbtw}, "
                        "{tot}, {btw}, {klasse} FROM wooorderlines l JOIN woobestellingen b ON b.WinkelID = ?1 "
                        "AND b.WooID = {oid} WHERE NOT EXISTS (SELECT 1 FROM woobestelregels r WHERE r.BestellingID = b.ID) "
                        "ORDER BY b.ID, {lid}, l.rowid",
                        fmt::arg("lid", k(l, "l", "WooLineID", "0")), fmt::arg("naam", tekst(k(l, "l", "Name", "''"))),
                        fmt::arg("sku", tekst(k(l, "l", "SKU", "''"))), fmt::arg("pid", k(l, "l", "ProductID", "0")),
                        fmt::arg("vid", k(l, "l", "VariationID", "0")), fmt::arg("aantal", k(l, "l", "Quantity", "1")),
                        fmt::arg("sub", getal(k(l, "l", "SubTotal", "0"))),
                        fmt::arg("subbtw", getal(k(l, "l", "SubTotalTax", "0"))),
                        fmt::arg("tot", getal(k(l, "l", "Total", "0"))), fmt::arg("btw", getal(k(l, "l", "TotalTax", "0"))),
                        fmt::arg("klasse", tekst(k(l, "l", "TaxClass", "''"))), fmt::arg("oid", k(l, "l", "WooOrderID", "0")));
                    if (auto w = schrijf(db, lsql, *winkel); !w) return fout(w.error());
                }
                if (tabel(db, "wooorderfees")) {
                    const auto f = kolommen(db, "wooorderfees");
                    // Fees are numbered from 1001 and shipping gets 2000, so sorting on Volgorde
                    // gives products, fees, shipping, as long as an order has at most 1000 product
                    // lines and 999 fees. A fee has one amount, which fills both the subtotal and
                    // the total, with quantity 1.
                    auto fsql = fmt::format(
                        "INSERT INTO woobestelregels (BestellingID, Volgorde, Soort, WooRegelID, Omschrijving, Aantal, "
                        "Subtotaal, TotaalExcl, SubtotaalBtw, Btw, BtwKlasse) "
                        "SELECT b.ID, 1000 + row_number() OVER (PARTITION BY b.ID ORDER BY {fid}, f.rowid), 'toeslag', "
                        "max(IFNULL(CAST({fid} AS INTEGER), 0), 0), {naam}, 1, {tot}, {tot}, {btw}, {btw}, {klasse} "
                        "FROM wooorderfees f JOIN woobestellingen b ON b.WinkelID = ?1 AND b.WooID = {oid} "
                        "ORDER BY b.ID, {fid}, f.rowid",
                        fmt::arg("fid", k(f, "f", "WooFeeID", "0")), fmt::arg("naam", tekst(k(f, "f", "Name", "''"))),
                        fmt::arg("tot", getal(k(f, "f", "Total", "0"))), fmt::arg("btw", getal(k(f, "f", "TotalTax", "0"))),
                        fmt::arg("klasse", tekst(k(f, "f", "TaxClass", "''"))), fmt::arg("oid", k(f, "f", "WooOrderID", "0")));
                    if (auto w = schrijf(db, fsql, *winkel); !w) return fout(w.error());
                }
                // Shipping is an amount on the old order and becomes a line of its own here. A
                // ShippingTotal of 6.95 with 1.46 tax gives one line with 6.95 as subtotal and
                // total and 1.46 in both tax columns; a total of 0 gives no line. The NOT EXISTS
                // leaves out orders that already have a shipping line.
                auto vsql = fmt::format(
                    "INSERT INTO woobestelregels (BestellingID, Volgorde, Soort, Omschrijving, Aantal, Subtotaal, "
                    "TotaalExcl, SubtotaalBtw, Btw) "
                    "SELECT b.ID, 2000, 'verzending', 'Verzendkosten', 1, {st}, {st}, {sb}, {sb} FROM wooorders o "
                    "JOIN woobestellingen b ON b.WinkelID = ?1 AND b.WooID = {ow} WHERE {st} <> 0 "
                    "AND NOT EXISTS (SELECT 1 FROM woobestelregels r WHERE r.BestellingID = b.ID AND r.Soort = 'verzending')",
                    fmt::arg("st", getal(k(o, "o", "ShippingTotal", "0"))),
                    fmt::arg("sb", getal(k(o, "o", "ShippingTax", "0"))), fmt::arg("ow", ow));
                if (auto w = schrijf(db, vsql, *winkel); !w) return fout(w.error());
            }
            // These are numbers of rows changed, so they can be lower than the numbers in the old
            // tables: skipped duplicates and ids of 0 or less are not in them.
            verslag["tarieven"] = tarieven;
            verslag["klanten"] = klanten;
            verslag["producten"] = producten;
            verslag["bestellingen"] = bestellingen;
        }
    }
    // Comes before the drops, since SQLite refuses to drop a table while a SELECT on the same
    // connection is unfinished.
    db.cache_legen();
    // Runs whether or not anything was copied, as a remaining old table would make
    // woo_tabellen_v32_nodig ask for this step again. It has to stay behind all copying: the
    // queries above still read these tables, and `aanwezig` is not updated when one goes.
    for (auto t : OUDE_TABELLEN) {
        // The names are this module's own constants.
        if (auto r = db.exec(fmt::format("DROP TABLE IF EXISTS {}", t)); !r) return mis(r.error());
    }
    // The report is handed out after the commit has succeeded, so its numbers describe stored
    // rows.
    if (auto r = tx.commit(); !r) return mis(r.error());
    return verslag;
}

}  // namespace vz
