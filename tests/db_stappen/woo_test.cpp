// The web-shop tables and the conversion of the older web-shop link.
#include <gtest/gtest.h>

#include "opwaardering/migratie.h"
#include "legacy.h"
#include "opwaardering/woo_v32.h"

namespace vz {
namespace {

using legacy::getal;
using legacy::rij;
using legacy::Sql;
using legacy::tekst;

TEST(WooUrl, Normaliseren) {
    const std::pair<const char*, const char*> gevallen[] = {
        {"  mijnwinkel.nl/wp-json/wc/v3/  ", "https://mijnwinkel.nl"},
        {"http://winkel.nl/", "http://winkel.nl"},
        {"https://winkel.nl//", "https://winkel.nl"},
        {"   ", ""},
        {"", ""},
        {"winkel.nl/WP-JSON/wc/v3", "https://winkel.nl/WP-JSON/wc/v3"},
        {"HTTPS://winkel.nl", "https://HTTPS://winkel.nl"},
    };
    for (auto [in, uit] : gevallen) EXPECT_EQ(woo_url_normaliseren(in), uit) << in;
}

// No company row is added here, so there is nothing to attach a shop to: the step reports winkel
// false, yet still drops the old tables and raises the version.
TEST(Woo, ZonderBedrijfAlleenOpruimen) {
    Db db = legacy::basis(":memory:", false);
    rij(db, "wooorders", {{"WooOrderID", 5}});
    // The step is called directly, so the test itself sets the version that precedes it.
    ASSERT_TRUE(db.exec("PRAGMA user_version = 31"));
    auto v = migratie_v32(db);
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(*v, (Json{{"stap", "woocommerce"}, {"winkel", false}}));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('wooorders', 'woosettings')"), 0);
    EXPECT_EQ(getal(db, "PRAGMA user_version"), 32);
    // Every later run only ensures the tables.
    auto w = woo_tabellen_v32(db);
    ASSERT_TRUE(w) << w.error();
    EXPECT_EQ(*w, (Json{{"stap", "woocommerce"}, {"winkel", false}}));
}

// The old rows hold duplicates, zero keys and out-of-range values on purpose; the counts and
// queries at the end show which row wins and what each value turns into.
TEST(Woo, OudeKoppelingOvergenomen) {
    Db db = legacy::basis(":memory:", false);
    rij(db, "company", {{"CompanyID", 3}});
    // Customers 8 and 9 share web-shop customer 41. Only 8 is linked, with the trimmed address
    // from woocustomers and not its own "x".
    rij(db, "klanten", {{"KlantID", 8}, {"WooCustomerID", 41}, {"Email", "x"}});
    rij(db, "klanten", {{"KlantID", 9}, {"WooCustomerID", 41}});
    rij(db, "woocustomers", {{"WooCustomerID", 41}, {"Email", " k@winkel.nl "}});
    rij(db, "woosettings", {{"WebsiteURL", "  winkel.nl/wp-json/wc/v3/ "}, {"KlantSleutel", "ck"}, {"KlantGeheim", " "},
                            {"IsWooDashboardPricesInclusiefBTW", 0}});
    // The rate is capped, 121 becoming 100, and the country goes to capitals. The next row has key
    // 0 and is left out, so tarieven is 1.
    rij(db, "wootaxrates", {{"WooTaxRateID", 1}, {"Country", "nl"}, {"Rate", 121}, {"TaxName", "Hoog"}});
    rij(db, "wootaxrates", {{"WooTaxRateID", 0}, {"Country", "de"}, {"Rate", 19}});
    // Both products claim web-shop product 70; the lowest ProductID, 4, wins although it is
    // inserted last.
    rij(db, "producten", {{"ProductID", 6}, {"WooProductID", 70}, {"ProductCode", "A"}});
    rij(db, "producten", {{"ProductID", 4}, {"WooProductID", 70}, {"ProductCode", "B"}});
    // With ManageStock 0 the quantity of 5 is ignored and Voorraad is NULL. An empty regular price
    // also becomes NULL, not 0.
    rij(db, "wooproducts", {{"WooProductID", 70}, {"Name", "Stoel"}, {"ManageStock", 0}, {"StockQuantity", 5},
                            {"RegularPrice", Sql{"''"}}, {"SalePrice", 9.5}});
    rij(db, "cards", {{"CardsHandle", 20}, {"CardType", 0}, {"KlantID", 8}, {"WooOrderID", 100}});
    // Number 0 falls back to the order's own id, 100, and an empty currency to EUR. DatePaid 0
    // means not paid, so BetaaldOp is NULL.
    rij(db, "wooorders", {{"WooOrderID", 100}, {"Number", 0}, {"currency", ""}, {"BillingCountry", "nl"},
                          {"DateCreated", 0}, {"DatePaid", 0}, {"ShippingTotal", 4.95}, {"ShippingTax", 1.04}});
    // A second row for order 100 must not overwrite the first: its Number 7 appears nowhere.
    rij(db, "wooorders", {{"WooOrderID", 100}, {"Number", 7}});
    // The half in 45000.5 is half a day, giving 2023-03-15 12:00:00.
    rij(db, "wooorders", {{"WooOrderID", 101}, {"Number", 55}, {"StatusVELDORIX", 1}, {"DateCreated", 45000.5},
                          {"currency", "usd"}});
    rij(db, "wooorders", {{"WooOrderID", 0}});
    // The lines are inserted in reverse; WooLineID decides their order, so "a" comes out first.
    rij(db, "wooorderlines", {{"WooOrderID", 100}, {"WooLineID", 2}, {"Name", "b"}, {"Quantity", 2}});
    rij(db, "wooorderlines", {{"WooOrderID", 100}, {"WooLineID", 1}, {"Name", "a"}, {"Quantity", 1}});
    rij(db, "wooorderlines", {{"WooOrderID", 0}, {"WooLineID", 1}, {"Name", "weg"}});
    rij(db, "wooorderfees", {{"WooOrderID", 101}, {"WooFeeID", 3}, {"Name", "Toeslag"}, {"Total", 1}});
    ASSERT_TRUE(db.exec("PRAGMA user_version = 31"));
    auto v = migratie_v32(db);
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(*v, (Json{{"stap", "woocommerce"}, {"winkel", true}, {"tarieven", 1}, {"klanten", 1}, {"producten", 1},
                        {"bestellingen", 2}}));
    EXPECT_EQ(tekst(db, "SELECT Url || '|' || IFNULL(SleutelUitVeldorix, '-') || '|' || PrijzenInclBtw || '|' || CompanyID FROM woowinkels"),
              "https://winkel.nl|-|0|3");
    EXPECT_EQ(tekst(db, "SELECT Land || Tarief FROM wootarieven"), "NL100.0");
    EXPECT_EQ(tekst(db, "SELECT KlantID || Email FROM wooklanten"), "8k@winkel.nl");
    EXPECT_EQ(tekst(db, "SELECT ProductID || '|' || IFNULL(Prijs, '-') || '|' || Actieprijs || '|' || IFNULL(Voorraad, '-') FROM wooproducten"),
              "4|-|9.5|-");
    // Read the expected text as number 100, EUR, NL, unpaid, card 20, customer 8, not handled (0).
    // Card and customer come from the invoice that carries WooOrderID 100.
    EXPECT_EQ(tekst(db, "SELECT Nummer || Valuta || Land || IFNULL(BetaaldOp, '-') || CardsHandle || KlantID || Afgehandeld "
                        "FROM woobestellingen WHERE WooID = 100"),
              "100EURNL-2080");
    // The old date is 0, so no fixed value is compared, only the form: datetime() returns its
    // input unchanged only for a full "YYYY-MM-DD HH:MM:SS" text, and a NULL would fail too.
    EXPECT_EQ(getal(db, "SELECT datetime(Datum) = Datum FROM woobestellingen WHERE WooID = 100"), 1);
    EXPECT_EQ(tekst(db, "SELECT Nummer || Valuta || Datum || Afgehandeld FROM woobestellingen WHERE WooID = 101"),
              "55USD2023-03-15 12:00:001");
    // Volgorde keeps the kinds apart: products count from 1, the fee stands at 1001 and shipping
    // at 2000. Sorting by WooID first puts the three lines of order 100 before the fee of 101.
    EXPECT_EQ(tekst(db, "SELECT group_concat(Volgorde || ':' || Soort || ':' || Omschrijving, ' ') FROM (SELECT r.* FROM "
                        "woobestelregels r JOIN woobestellingen b ON b.ID = r.BestellingID ORDER BY b.WooID, r.Volgorde)"),
              "1:product:a 2:product:b 2000:verzending:Verzendkosten 1001:toeslag:Toeslag");
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('woosettings', 'wooorders', "
                        "'wooorderlines', 'wooorderfees', 'woocustomers', 'wooproducts', 'wootaxrates')"),
              0);
}

}  // namespace
}  // namespace vz
