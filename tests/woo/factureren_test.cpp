// Invoicing stored orders: which orders are invoiced and which refused, the customer, the
// dates, the invoice total beside the shop's and the payment, the claim on an order, the lines
// as the invoice gets them; and handling orders without invoice and relinking their customer.
#include <gtest/gtest.h>

#include "document/jsongetallen.h"
#include "kern/rijk.h"
#include "kern/taal.h"
#include "tijdzone.h"
#include "woo/afhandelen.h"
#include "woo/factureren.h"
#include "woo/factuurregels.h"
#include "woo/winkel.h"
#include "woodb.h"

namespace vz::test {
namespace {

// A shop of company 3 with customer 8 (Jan Smit, jan@smit.nl, 14 days), and orders made to
// measure: by default order of 2024-03-31 23:50, processing, paid by iDEAL, 121.00, one line
// of 100.00 + 21 % VAT, for jan@smit.nl.
struct Facturen {
    WooDb w;
    std::int64_t winkel = w.winkel(3);
    std::int64_t volgende = 0;

    Facturen() {
        w.rij("klanten", {{"KlantID", 8}, {"VolledigeNaam", "Jan Smit"}, {"IsAktieveKlant", 1},
                          {"BetalingsTermijn", 14}});
        w.rij("klantemail", {{"KlantID", 8}, {"Email", "jan@smit.nl"}});
    }
    // An order with its line; `velden` overrides the defaults, `regel` those of the line
    // (false: no line).
    std::int64_t order(const Json& velden = Json::object(), const Json& regel = Json::object()) {
        ++volgende;
        Json v = {{"WinkelID", winkel},
                  {"WooID", volgende},
                  {"Nummer", std::to_string(1000 + volgende)},
                  {"Status", "processing"},
                  {"Datum", "2024-03-31 23:50:00"},
                  {"BetaaldOp", "2024-04-01 09:30:00"},
                  {"Betaalwijze", "iDEAL"},
                  {"Totaal", 121.0},
                  {"TotaalBtw", 21.0},
                  {"Email", "jan@smit.nl"},
                  {"Voornaam", "Jan"},
                  {"Achternaam", "Smit"},
                  {"OpgehaaldOp", "2024-04-01 10:00:00"}};
        if (velden.is_object()) v.update(velden);
        invoegen("woobestellingen", v);
        const std::int64_t id = w.db().laatste_id();
        if (regel != false) {
            Json r = {{"BestellingID", id}, {"Soort", "product"}, {"Omschrijving", "Stoel"}, {"Aantal", 1},
                      {"Subtotaal", 100.0}, {"SubtotaalBtw", 21.0}, {"TotaalExcl", 100.0}, {"Btw", 21.0}};
            if (regel.is_object()) r.update(regel);
            invoegen("woobestelregels", r);
        }
        return id;
    }
    void invoegen(const std::string& tabel, const Json& v) {
        std::string kol, par;
        int i = 0;
        for (auto it = v.begin(); it != v.end(); ++it) {
            kol += (i ? ", " : "") + it.key();
            par += (i ? ", ?" : "?") + std::to_string(i + 1);
            ++i;
        }
        auto s = w.db().prepare("INSERT INTO " + tabel + " (" + kol + ") VALUES (" + par + ")");
        ASSERT_TRUE(s) << s.error();
        i = 0;
        for (auto it = v.begin(); it != v.end(); ++it) s->bind_json(++i, *it);
        auto r = s->uitvoeren();
        ASSERT_TRUE(r) << r.error();
    }
    Uitkomst<WooAntwoord> factureren(const Json& args, Taal t = NL) {
        return met_taal(t, [&] { return w.opdracht("woo_factureren", args); });
    }
    // The reply of invoicing exactly these ids, which must succeed as an opdracht.
    Json reply(const Json& args, Taal t = NL) {
        auto a = factureren(args, t);
        EXPECT_TRUE(a) << a.error();
        return a ? a->antwoord : Json();
    }
    std::string waarde(const std::string& sql) { return w.tekst(sql).value_or("∅"); }
    std::string order_veld(std::int64_t id, const std::string& kolom) {
        return waarde("SELECT " + kolom + " FROM woobestellingen WHERE ID = " + std::to_string(id));
    }
    std::string kaart(std::int64_t handle, const std::string& kolommen) {
        return waarde("SELECT " + kolommen + " FROM cards WHERE CardsHandle = " + std::to_string(handle));
    }
    std::int64_t aantal(const std::string& tabel) { return w.getal("SELECT count(*) FROM " + tabel); }
    // The newest log row: Soort|Gelukt|Aantal|Samenvatting|Details.
    std::string log() {
        return waarde("SELECT Soort || '|' || Gelukt || '|' || Aantal || '|' || Samenvatting || '|' || Details || "
                      "'|' || Door FROM woologboek ORDER BY ID DESC LIMIT 1");
    }
};

TEST(WooFactureren, HeleGetallenUitEenLijst) {
    EXPECT_EQ(json_getallen(Json::parse("[7, \"8\", 7.5, -5, 7, 9223372036854775807, 9223372036854775808, "
                                        "18446744073709551615, null, [1], true]")),
              (std::vector<std::int64_t>{7, -5, 7, INT64_MAX}));
    EXPECT_EQ(json_getallen(Json::object()), std::nullopt);
    EXPECT_EQ(json_getallen(Json(3)), std::nullopt);
    EXPECT_EQ(woo_bestelling_ids(Json{{"ids", 7}}), std::vector<std::int64_t>{});
    EXPECT_EQ(woo_bestelling_ids(Json::array({1})), std::vector<std::int64_t>{});
}

TEST(WooFactureren, AlleenHeleIdsEnElkeBestellingEenKeer) {
    Facturen f;
    auto zeven = f.order(), acht = f.order();
    auto leeg = f.factureren({{"ids", Json::array()}});
    ASSERT_FALSE(leeg);
    EXPECT_EQ(leeg.error(), "Kies een of meer bestellingen.");
    EXPECT_FALSE(f.factureren(Json::object()));
    EXPECT_EQ(f.factureren({{"ids", {"1", 1.5}}}, EN).error(), "Select one or more orders.");

    auto a = f.factureren({{"ids", {zeven, std::to_string(acht), 7.5, zeven}}});
    ASSERT_TRUE(a) << a.error();
    const Json& r = a->antwoord;
    ASSERT_EQ(r["gemaakt"].size(), 1u) << r.dump();
    const Json& g = r["gemaakt"][0];
    const std::int64_t h = g["cardsHandle"];
    EXPECT_EQ(g["id"], zeven);
    EXPECT_EQ(g["nummer"], "1001");
    EXPECT_EQ(g["klantId"], 8);
    EXPECT_EQ(g["klantNieuw"], false);
    EXPECT_EQ(g["hoe"], "email");
    EXPECT_EQ(g["verschil"], 0.0);
    EXPECT_EQ(g["totaal"], 121.0);
    EXPECT_EQ(g["betaling"], (Json{{"ok", true}, {"via", "iDEAL"}}));
    EXPECT_EQ(g["fullCardId"], f.kaart(h, "FullCardID"));
    // The second time the same order is refused with the invoice it has.
    const std::string nummer = g["fullCardId"];
    EXPECT_EQ(r["fouten"],
              (Json::array({{{"id", zeven}, {"fout", "Bestelling #1001 is al gefactureerd (" + nummer + ")."}}})));
    EXPECT_EQ(f.log(), "factuur|0|0|Bestelling #1001 niet gefactureerd|[\"Bestelling #1001 is al gefactureerd (" +
                           nummer + ").\"]|Tester");

    // The invoice as the document editor would have saved it, paid in full.
    EXPECT_EQ(f.order_veld(zeven, "CardsHandle"), std::to_string(h));
    EXPECT_EQ(f.order_veld(acht, "IFNULL(CardsHandle, 'vrij')"), "vrij");
    EXPECT_EQ(f.kaart(h, "CardType || '|' || KlantID || '|' || CompanyID || '|' || date(CardDatum) || '|' || "
                         "date(VervalDatum) || '|' || OrderNummer || '|' || TotaalBedragInclBTW"),
              "0|8|3|2024-03-31|2024-04-14|1001|121.0");
    EXPECT_EQ(f.aantal("cardsindemaak"), 0);
    EXPECT_EQ(f.waarde("SELECT BedragVoldaan || '|' || BedragVoldaanVia || '|' || date(DatumVoldaan) FROM cardpayments"),
              "121.0|iDEAL|2024-04-01");
    EXPECT_EQ(f.waarde("SELECT Samenvatting FROM woologboek WHERE Gelukt = 1"),
              "Bestelling #1001 → factuur " + nummer + " voor Jan Smit (klant gevonden op e-mailadres)");

    // One notice per invoice and its customer, then the web shop's.
    ASSERT_EQ(a->meldingen.size(), 3u);
    EXPECT_EQ(a->meldingen[0].soort, "factuur");
    EXPECT_EQ(a->meldingen[0].id, h);
    EXPECT_TRUE(a->meldingen[0].nieuw);
    EXPECT_EQ(a->meldingen[1].soort, "klant");
    EXPECT_EQ(a->meldingen[1].id, 8);
    EXPECT_FALSE(a->meldingen[1].nieuw);
    EXPECT_EQ(a->meldingen[2].soort, "woo");
}

TEST(WooFactureren, Weigeringen) {
    Facturen f;
    f.w.sql("UPDATE woowinkels SET KlantenAanmaken = 0");
    struct Geval {
        Json velden, regel;
        const char* fout;  // nullptr: invoiced
    };
    const Geval gevallen[] = {
        {{{"Status", "refunded"}}, {}, "is in de winkel geannuleerd, terugbetaald of mislukt; die wordt niet gefactureerd."},
        {{{"Status", "cancelled"}}, {}, "is in de winkel geannuleerd"},
        {{{"Status", "trash"}}, {}, "is in de winkel geannuleerd"},
        {{{"Status", "pending"}}, {}, nullptr},
        {{{"Status", "on-hold"}}, {}, nullptr},
        {{{"Afgehandeld", 1}}, {}, "is als afgehandeld gemarkeerd (zonder factuur). Zet dat eerst terug."},
        {{}, false, "heeft geen regels."},
        {{{"Email", "ander@voorbeeld.nl"}},
         {},
         "Bij bestelling #{} is geen klant gevonden. Koppel een klant (of zet \"nieuwe klanten aanmaken\" aan)."},
    };
    Json ids = Json::array();
    for (const auto& g : gevallen) ids.push_back(f.order(g.velden, g.regel));
    // Every order of the list is tried, whatever the ones before it did.
    Json r = f.reply({{"ids", ids}});
    std::size_t fout = 0, gemaakt = 0;
    for (std::size_t i = 0; i < std::size(gevallen); ++i) {
        const std::string nummer = "#" + std::to_string(1001 + i);
        if (!gevallen[i].fout) {
            ASSERT_LT(gemaakt, r["gemaakt"].size());
            EXPECT_EQ(r["gemaakt"][gemaakt++]["id"], ids[i]);
            continue;
        }
        ASSERT_LT(fout, r["fouten"].size());
        const Json& e = r["fouten"][fout++];
        EXPECT_EQ(e["id"], ids[i]);
        std::string verwacht = gevallen[i].fout;
        if (auto p = verwacht.find("#{}"); p != std::string::npos) verwacht.replace(p, 3, nummer);
        EXPECT_NE(e["fout"].get<std::string>().find(verwacht), std::string::npos) << e["fout"];
        EXPECT_NE(e["fout"].get<std::string>().find(nummer), std::string::npos) << e["fout"];
    }
    EXPECT_EQ(gemaakt, r["gemaakt"].size());
    EXPECT_EQ(fout, r["fouten"].size());
    EXPECT_EQ(f.w.getal("SELECT count(*) FROM woologboek WHERE Gelukt = 0"), 6);
    // A refused order is not claimed and no customer is made for it.
    EXPECT_EQ(f.aantal("cards"), 2);
    EXPECT_EQ(f.aantal("klanten"), 1);

    // In English, with the order number in place.
    auto en = f.reply({{"ids", {ids[0]}}}, EN);
    EXPECT_EQ(en["fouten"][0]["fout"], "Order #1001 was cancelled, refunded or failed in the shop; it will not be invoiced.");
}

TEST(WooFactureren, GekozenGekoppeldEnNieuweKlant) {
    Facturen f;
    f.w.rij("klanten", {{"KlantID", 20}, {"VolledigeNaam", "Piet Puk"}, {"IsAktieveKlant", 1}});
    // A chosen customer for one order: invoiced to it and remembered for the shop customer.
    auto een = f.order({{"WooKlantID", 55}});
    Json r = f.reply({{"ids", {een}}, {"klantId", 20}});
    ASSERT_EQ(r["gemaakt"].size(), 1u) << r.dump();
    EXPECT_EQ(r["gemaakt"][0]["klantId"], 20);
    EXPECT_EQ(r["gemaakt"][0]["hoe"], "gekozen");
    EXPECT_EQ(f.waarde("SELECT WooID || ':' || KlantID || ':' || Email FROM wooklanten"), "55:20:jan@smit.nl");
    EXPECT_EQ(f.order_veld(een, "KlantID"), "20");

    // With two orders the choice is ignored: the next order of shop customer 55 finds 20
    // through the remembered link, the other one its customer by e-mail.
    auto twee = f.order({{"WooKlantID", 55}}), drie = f.order();
    r = f.reply({{"ids", {twee, drie}}, {"klantId", 8}});
    ASSERT_EQ(r["gemaakt"].size(), 2u) << r.dump();
    EXPECT_EQ(r["gemaakt"][0]["klantId"], 20);
    EXPECT_EQ(r["gemaakt"][0]["hoe"], "woo");
    EXPECT_EQ(r["gemaakt"][1]["klantId"], 8);
    EXPECT_EQ(r["gemaakt"][1]["hoe"], "email");

    // A chosen customer that does not exist is refused before anything is made.
    auto vier = f.order();
    r = f.reply({{"ids", {vier}}, {"klantId", 999}});
    EXPECT_EQ(r["fouten"][0]["fout"], "Die klant bestaat niet (meer).");

    // A linked customer deleted meanwhile: the order is searched again, and a new customer is
    // made from it when none is found.
    f.w.sql("UPDATE woobestellingen SET KlantID = 20, Email = 'nieuw@voorbeeld.nl', Voornaam = 'Nel' WHERE ID = " +
            std::to_string(vier));
    f.w.sql("PRAGMA foreign_keys = OFF");
    f.w.sql("DELETE FROM klanten WHERE KlantID = 20");
    f.w.sql("PRAGMA foreign_keys = ON");
    auto a = f.factureren({{"ids", {vier}}});
    ASSERT_TRUE(a) << a.error();
    ASSERT_EQ(a->antwoord["gemaakt"].size(), 1u) << a->antwoord.dump();
    const Json& g = a->antwoord["gemaakt"][0];
    EXPECT_EQ(g["hoe"], "nieuw");
    EXPECT_EQ(g["klantNieuw"], true);
    EXPECT_NE(g["klantId"], 20);
    EXPECT_EQ(f.waarde("SELECT VolledigeNaam FROM klanten WHERE KlantID = " + g["klantId"].dump()), "Nel Smit");
    EXPECT_EQ(a->meldingen[1].soort, "klant");
    EXPECT_TRUE(a->meldingen[1].nieuw);
}

TEST(WooFactureren, FactuurdatumEnVervaldatum) {
    Facturen f;
    auto verval = [&](std::int64_t id) {
        Json r = f.reply({{"ids", {id}}});
        EXPECT_EQ(r["gemaakt"].size(), 1u) << r.dump();
        if (r["gemaakt"].empty()) return std::string("?");
        return f.kaart(r["gemaakt"][0]["cardsHandle"], "date(CardDatum) || ' ' || IFNULL(date(VervalDatum), '-')");
    };
    EXPECT_EQ(verval(f.order()), "2024-03-31 2024-04-14");
    // Without a term: due on the invoice date; a leap day is a day like any other.
    f.w.sql("UPDATE klanten SET BetalingsTermijn = 0 WHERE KlantID = 8");
    EXPECT_EQ(verval(f.order({{"Datum", "2024-02-29 08:00:00"}})), "2024-02-29 2024-02-29");
    f.w.sql("UPDATE klanten SET BetalingsTermijn = 1 WHERE KlantID = 8");
    EXPECT_EQ(verval(f.order({{"Datum", "2024-02-28 08:00:00"}})), "2024-02-28 2024-02-29");
    // "vandaag": the local day of invoicing by the program's clock (2026-12-18 23:30 UTC is
    // already the 19th in Amsterdam).
    Tijdzone tz("Europe/Amsterdam");
    f.w.sql("UPDATE klanten SET BetalingsTermijn = 30 WHERE KlantID = 8");
    f.w.sql("UPDATE woowinkels SET FactuurDatum = 'vandaag'");
    f.w.klok.seconden = [] { return std::int64_t{1797595200 + 11 * 3600 + 1800}; };
    EXPECT_EQ(verval(f.order()), "2026-12-19 2027-01-18");
}

TEST(WooFactureren, MeerdereBestellingenOudsteEerst) {
    Facturen f;
    // Given newest first, as the list shows them; on one day the lower number goes first, also
    // when it has fewer digits.
    const auto a = f.order({{"Datum", "2026-12-20 09:00:00"}}), b = f.order({{"Datum", "2026-12-22 09:00:00"}}),
               c = f.order({{"Datum", "2026-12-21 18:00:00"}, {"Nummer", "1000"}}),
               d = f.order({{"Datum", "2026-12-21 18:00:00"}, {"Nummer", "999"}});
    Json r = f.reply({{"ids", {b, c, d, a}}});
    ASSERT_EQ(r["gemaakt"].size(), 4u) << r.dump();
    std::vector<std::int64_t> volgorde;
    for (const Json& g : r["gemaakt"]) volgorde.push_back(g["id"]);
    EXPECT_EQ(volgorde, (std::vector<std::int64_t>{a, d, c, b}));
    EXPECT_EQ(f.waarde("SELECT group_concat(date(CardDatum) || '=' || OrderNummer, ' ') FROM (SELECT * FROM cards ORDER "
                       "BY CardID)"),
              "2026-12-20=1001 2026-12-21=999 2026-12-21=1000 2026-12-22=1002");
    // One order alone is invoiced as given.
    const auto e = f.order({{"Datum", "2026-12-01 09:00:00"}});
    EXPECT_EQ(f.reply({{"ids", {e}}})["gemaakt"][0]["id"], e);
}

TEST(WooFactureren, TotaalVerschilEnBetaling) {
    Facturen f;
    // 99.96 + 21 % is 120.95 on the invoice, against 121.00 in the shop.
    auto afwijkend = f.order({}, {{"Subtotaal", 99.96}, {"SubtotaalBtw", 20.99}, {"TotaalExcl", 99.96}, {"Btw", 20.99}});
    Json r = f.reply({{"ids", {afwijkend}}});
    ASSERT_EQ(r["gemaakt"].size(), 1u) << r.dump();
    const Json& g = r["gemaakt"][0];
    EXPECT_EQ(g["verschil"], -0.05);
    EXPECT_EQ(g["totaal"], 120.95);
    const std::string nummer = g["fullCardId"];
    EXPECT_EQ(f.log(), "factuur|1|1|Bestelling #1001 → factuur " + nummer +
                           " voor Jan Smit (klant gevonden op e-mailadres)|[\"Bestelling #1001 → factuur " + nummer +
                           " voor Jan Smit (klant gevonden op e-mailadres)\",\"Let op: het factuurtotaal (€ 120,95) "
                           "wijkt € -0,05 af van de winkel (€ 121,00).\"]|Tester");
    EXPECT_EQ(f.waarde("SELECT BedragVoldaan FROM cardpayments"), "120.95");

    // Less than a cent apart counts as equal: no note, and the payment is the invoice's whole
    // open amount (the booking is asked without an amount), not the shop's 121.004.
    f.w.sql("DELETE FROM cardpayments");
    auto gelijk = f.order({{"Totaal", 121.004}});
    r = f.reply({{"ids", {gelijk}}});
    ASSERT_EQ(r["gemaakt"].size(), 1u) << r.dump();
    EXPECT_EQ(r["gemaakt"][0]["verschil"], 0.0);
    EXPECT_EQ(r["gemaakt"][0]["totaal"], 121.0);
    EXPECT_EQ(Json::parse(f.waarde("SELECT Details FROM woologboek ORDER BY ID DESC LIMIT 1")).size(), 1u) << f.log();
    EXPECT_EQ(f.waarde("SELECT group_concat(BedragVoldaan) FROM cardpayments"), "121.0");

    // Completed without a payment date: nothing booked. An empty method is booked as the shop's.
    f.w.sql("DELETE FROM cardpayments");
    auto onbetaald = f.order({{"Status", "completed"}, {"BetaaldOp", nullptr}});
    auto zonder_wijze = f.order({{"Status", "completed"}, {"Betaalwijze", ""}});
    auto wacht = f.order({{"Status", "on-hold"}});
    r = f.reply({{"ids", {onbetaald, zonder_wijze, wacht}}});
    ASSERT_EQ(r["gemaakt"].size(), 3u) << r.dump();
    EXPECT_EQ(r["gemaakt"][0]["betaling"], nullptr);
    EXPECT_EQ(r["gemaakt"][1]["betaling"], (Json{{"ok", true}, {"via", "WooCommerce"}}));
    EXPECT_EQ(r["gemaakt"][2]["betaling"], nullptr);
    EXPECT_EQ(f.waarde("SELECT group_concat(CardsHandle || ':' || BedragVoldaan || ':' || BedragVoldaanVia) FROM "
                       "cardpayments"),
              r["gemaakt"][1]["cardsHandle"].dump() + ":121.0:WooCommerce");

    // A refused payment leaves the invoice and says why in the log.
    auto te_veel = f.order({{"Totaal", 0.0}}, {});
    r = f.reply({{"ids", {te_veel}}}, EN);
    ASSERT_EQ(r["gemaakt"].size(), 1u) << r.dump();
    EXPECT_EQ(r["gemaakt"][0]["betaling"]["ok"], false);
    const std::string reden = r["gemaakt"][0]["betaling"]["fout"];
    EXPECT_FALSE(reden.empty());
    EXPECT_NE(f.log().find("\"Payment not registered: " + reden + "\""), std::string::npos) << f.log();
    EXPECT_NE(f.log().find("Note: the invoice total (€ 121,00) differs € 121,00 from the shop (€ 0,00)."),
              std::string::npos);
}

TEST(WooFactureren, MisluktOpslaanGeeftDeBestellingVrij) {
    Facturen f;
    auto id = f.order({{"Email", "nieuw@voorbeeld.nl"}, {"Voornaam", "Nel"}});
    f.w.sql("CREATE TRIGGER weiger BEFORE INSERT ON cardlines BEGIN SELECT RAISE(ABORT, 'regel geweigerd'); END");
    Json r = f.reply({{"ids", {id}}});
    ASSERT_EQ(r["fouten"].size(), 1u) << r.dump();
    const std::string fout = r["fouten"][0]["fout"];
    EXPECT_EQ(fout.rfind("Bestelling #1001: ", 0), 0u) << fout;
    EXPECT_NE(fout.find("regel geweigerd"), std::string::npos) << fout;
    EXPECT_EQ(f.order_veld(id, "IFNULL(CardsHandle, 'vrij')"), "vrij");
    EXPECT_EQ(f.aantal("cards"), 0);
    EXPECT_EQ(f.aantal("cardsindemaak"), 0);
    // The customer made for the order stays, and is linked to it.
    EXPECT_EQ(f.aantal("klanten"), 2);
    EXPECT_EQ(f.order_veld(id, "(SELECT VolledigeNaam FROM klanten k WHERE k.KlantID = woobestellingen.KlantID)"),
              "Nel Smit");
    f.w.sql("DROP TRIGGER weiger");
    r = f.reply({{"ids", {id}}});
    ASSERT_EQ(r["gemaakt"].size(), 1u) << r.dump();
    EXPECT_EQ(r["gemaakt"][0]["hoe"], "gekoppeld");
}

TEST(WooFactureren, AndereWerkplekClaimtEerst) {
    Facturen f;
    auto id = f.order();
    // Another workstation claims the order between our checks and our claim: its update lands
    // the moment our document is registered as in creation.
    f.w.sql("CREATE TEMP TRIGGER claim AFTER INSERT ON cardsindemaak BEGIN UPDATE woobestellingen SET CardsHandle = "
            "NEW.CardsHandle WHERE ID = " + std::to_string(id) + "; END");
    Json r = f.reply({{"ids", {id}}});
    ASSERT_EQ(r["fouten"].size(), 1u) << r.dump();
    EXPECT_EQ(r["fouten"][0]["fout"], "Bestelling #1001 wordt al gefactureerd (door een andere werkplek?).");
    // Rolled back: no document, no claim, no link.
    EXPECT_EQ(f.aantal("cards"), 0);
    EXPECT_EQ(f.order_veld(id, "IFNULL(CardsHandle, 'vrij') || ':' || IFNULL(KlantID, 'geen')"), "vrij:geen");
}

// ---- invoice lines from order lines

struct Regels : Facturen {
    // The invoice lines of an order of the given lines (prices excluding VAT unless `incl`).
    Json lijnen(const std::vector<Json>& regels, bool incl = false) {
        auto id = order({{"PrijzenInclBtw", incl ? 1 : 0}}, false);
        for (const Json& r : regels) {
            Json v = {{"BestellingID", id}, {"Soort", "product"}};
            v.update(r);
            invoegen("woobestelregels", v);
        }
        auto winkelrij = woo_winkel_laden(w.db(), winkel);
        EXPECT_TRUE(winkelrij) << winkelrij.error();
        auto l = woo_regels_naar_factuur(w.db(), *winkelrij, id, incl);
        EXPECT_TRUE(l) << l.error();
        return l ? *l : Json();
    }
};

TEST(WooFactuurregels, PrijsEnKortingUitDeBedragen) {
    Regels f;
    struct Geval {
        Json regel;
        bool incl;
        double hoeveelheid, prijs, korting;
        bool dienst;
    };
    const Geval gevallen[] = {
        // A coupon of 5.00 on 2 pieces of 10.00: the list price with 25 % off, with or without VAT.
        {{{"Aantal", 2}, {"Subtotaal", 20.0}, {"TotaalExcl", 15.0}, {"Btw", 3.15}}, false, 2, 10, 25, false},
        {{{"Aantal", 2}, {"Subtotaal", 20.0}, {"SubtotaalBtw", 4.2}, {"TotaalExcl", 15.0}, {"Btw", 3.15}},
         true, 2, 12.1, 25, false},
        {{{"Aantal", 3}, {"Subtotaal", 10.0}, {"TotaalExcl", 10.0}, {"Btw", 2.1}}, false, 3, 3.3333, 0, false},
        // Shipping keeps its share of a coupon in the price; it is a service.
        {{{"Soort", "verzending"}, {"Subtotaal", 5.5}, {"TotaalExcl", 4.95}, {"Btw", 1.04}}, false, 1, 4.95, 0, true},
        {{{"Soort", "toeslag"}, {"Aantal", 1}, {"Subtotaal", 2.0}, {"TotaalExcl", 2.0}}, false, 1, 2, 0, true},
        {{{"Aantal", 0}, {"Subtotaal", 5.0}, {"TotaalExcl", 5.0}, {"Btw", 1.05}}, false, 1, 5, 0, false},
        // A negative net amount is not a discount.
        {{{"Aantal", 1}, {"Subtotaal", 4.0}, {"TotaalExcl", -1.0}}, false, 1, -1, 0, false},
    };
    std::vector<Json> regels;
    for (const auto& g : gevallen) regels.push_back(g.regel);
    // Each case on an order of its own: the prices-include flag is the order's.
    for (std::size_t i = 0; i < std::size(gevallen); ++i) {
        const Geval& g = gevallen[i];
        Json l = f.lijnen({g.regel}, g.incl);
        ASSERT_EQ(l.size(), 1u) << i;
        EXPECT_EQ(l[0]["hoeveelheid"], g.hoeveelheid) << i;
        EXPECT_DOUBLE_EQ(l[0]["prijs"].get<double>(), g.prijs) << i;
        EXPECT_NEAR(l[0]["korting"].get<double>(), g.korting, 1e-9) << i;
        EXPECT_EQ(l[0]["isDienst"], g.dienst) << i;
        EXPECT_EQ(l[0]["herrekenen"], true);
        EXPECT_EQ(l[0]["productId"], nullptr);
    }
    // Products first, then fees, then shipping, as the order detail shows them.
    Json alle = f.lijnen(regels);
    ASSERT_EQ(alle.size(), regels.size());
    EXPECT_EQ(alle[4]["prijs"], -1.0);
    EXPECT_EQ(alle[5]["prijs"], 2.0);
    EXPECT_EQ(alle[6]["prijs"], 4.95);
}

TEST(WooFactuurregels, EigenProductEnArtikelcode) {
    Regels f;
    f.w.rij("productgroepen", {{"ID", 4}, {"Naam", "Meubels"}});
    f.w.rij("producten", {{"ProductID", 30}, {"ProductCode", "ST-1"}, {"Eenheid", "stuk"}, {"ProductGroepID", 4},
                          {"IsDienst", 0}});
    f.w.rij("producten", {{"ProductID", 31}, {"ProductCode", ""}, {"Eenheid", "uur"}, {"IsDienst", 1}});
    const std::string w = std::to_string(f.winkel);
    f.w.sql("INSERT INTO wooproducten (WinkelID, WooID, ProductID, OpgehaaldOp) VALUES (" + w +
            ", 500, 31, '2024-01-01 00:00:00'), (" + w + ", 501, 30, '2024-01-01 00:00:00')");
    std::string sku;
    for (int i = 0; i < 100; ++i) sku += "é";
    Json l = f.lijnen({
        // A variation is linked by itself, not by its variable product.
        {{"Omschrijving", "Stoel <rood>"}, {"WooProductID", 500}, {"WooVariatieID", 501}, {"SKU", "S"}},
        // A linked product without a code falls back to the shop's SKU; a service by its product.
        {{"Omschrijving", "Montage"}, {"WooProductID", 500}, {"SKU", "MONT"}},
        {{"Omschrijving", "Los"}, {"WooProductID", 777}, {"SKU", sku}},
    });
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0]["productId"], 30);
    EXPECT_EQ(l[0]["productCode"], "ST-1");
    EXPECT_EQ(l[0]["eenheid"], "stuk");
    EXPECT_EQ(l[0]["productGroep"], "Meubels");
    EXPECT_EQ(l[0]["isDienst"], false);
    // The shop line's own text, as a memo.
    EXPECT_EQ(l[0]["omschrijving"], tekst_naar_rijk("Stoel <rood>"));
    EXPECT_EQ(l[1]["productId"], 31);
    EXPECT_EQ(l[1]["productCode"], "MONT");
    EXPECT_EQ(l[1]["eenheid"], "uur");
    EXPECT_EQ(l[1]["isDienst"], true);
    EXPECT_EQ(l[2]["productId"], nullptr);
    EXPECT_EQ(l[2]["productCode"], sku.substr(0, 160));  // 80 characters of two bytes
    EXPECT_EQ(l[2]["eenheid"], "");
    EXPECT_EQ(l[2]["productGroep"], "");
}

TEST(WooFactuurregels, NietGekoppeldKrijgtHetEnigeProductVanDeSku) {
    Regels f;
    f.w.rij("producten", {{"ProductID", 40}, {"ProductCode", "ST-1"}, {"Eenheid", "stuk"}, {"IsDienst", 0}});
    f.w.rij("producten", {{"ProductID", 41}, {"ProductCode", "dubbel"}});
    f.w.rij("producten", {{"ProductID", 42}, {"ProductCode", "DUBBEL"}});
    f.w.rij("producten", {{"ProductID", 43}, {"ProductCode", "BEZET"}});
    f.w.rij("producten", {{"ProductID", 44}, {"ProductCode", "VERZ"}});
    const std::string w = std::to_string(f.winkel);
    // BEZET belongs to another shop product already; shop product 90 is known but unlinked.
    f.w.sql("INSERT INTO wooproducten (WinkelID, WooID, ProductID, OpgehaaldOp) VALUES (" + w +
            ", 600, 43, '2024-01-01 00:00:00'), (" + w + ", 90, NULL, '2024-01-01 00:00:00')");
    Json l = f.lijnen({
        {{"Omschrijving", "Stoel"}, {"WooProductID", 70}, {"SKU", "st-1"}},
        {{"Omschrijving", "Stoel"}, {"WooProductID", 90}, {"SKU", "ST-1"}},
        {{"Omschrijving", "Twee met die code"}, {"WooProductID", 71}, {"SKU", "Dubbel"}},
        {{"Omschrijving", "Al gekoppeld"}, {"WooProductID", 72}, {"SKU", "bezet"}},
        {{"Omschrijving", "Verzending"}, {"Soort", "verzending"}, {"SKU", "VERZ"}},
        {{"Omschrijving", "Zonder SKU"}, {"WooProductID", 73}, {"SKU", ""}},
    });
    ASSERT_EQ(l.size(), 6u);
    // Products first, then shipping.
    const std::vector<Json> verwacht = {40, 40, nullptr, nullptr, nullptr, nullptr};
    std::vector<Json> gekregen;
    for (const Json& r : l) gekregen.push_back(r["productId"]);
    EXPECT_EQ(gekregen, verwacht) << l.dump();
    EXPECT_EQ(l[0]["productCode"], "ST-1");
    EXPECT_EQ(l[0]["eenheid"], "stuk");
    EXPECT_EQ(l[2]["productCode"], "Dubbel");
    EXPECT_EQ(l[4]["productCode"], "");
}

TEST(WooFactuurregels, KortingInclBtwKomtUitOpHetWinkeltotaal) {
    Facturen f;
    // 2 × 12.10 with a coupon of 6.05: the shop's 18.15 is the invoice's total to the cent.
    auto id = f.order({{"PrijzenInclBtw", 1}, {"Totaal", 18.15}},
                      {{"Aantal", 2}, {"Subtotaal", 20.0}, {"SubtotaalBtw", 4.2}, {"TotaalExcl", 15.0}, {"Btw", 3.15}});
    Json r = f.reply({{"ids", {id}}});
    ASSERT_EQ(r["gemaakt"].size(), 1u) << r.dump();
    EXPECT_EQ(r["gemaakt"][0]["verschil"], 0.0);
    EXPECT_EQ(r["gemaakt"][0]["totaal"], 18.15);
    EXPECT_EQ(f.waarde("SELECT BedragVoldaan FROM cardpayments"), "18.15");
}

// ---- handling without invoice and relinking

struct Afhandelen : Facturen {
    std::int64_t met_id(std::int64_t id, const Json& velden = Json::object()) {
        Json v = {{"ID", id}};
        v.update(velden);
        return order(v);
    }
    Uitkomst<WooAntwoord> afhandelen(const Json& args, Taal t = NL) {
        return met_taal(t, [&] { return w.opdracht("woo_afhandelen", args); });
    }
    std::string standen() {
        return waarde("SELECT group_concat(ID || ':' || Afgehandeld, ' ') FROM (SELECT * FROM woobestellingen ORDER "
                      "BY ID)");
    }
};

TEST(WooAfhandelen, AlleenHeleIdsEnNietsHalfs) {
    Afhandelen f;
    f.met_id(12), f.met_id(13), f.met_id(14);
    auto a = f.afhandelen({{"ids", {12, "x", 13.5, 14}}, {"afgehandeld", "false"}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->antwoord, (Json{{"aantal", 2}}));
    ASSERT_EQ(a->meldingen.size(), 1u);
    EXPECT_EQ(a->meldingen[0].soort, "woo");
    EXPECT_EQ(f.standen(), "12:1 13:0 14:1");
    EXPECT_EQ(f.log(), "koppeling|1|2|Afgehandeld zonder factuur: #1001, #1003|[]|Tester");

    // An unknown order in the list: nothing changes, nothing is logged.
    const auto logrijen = f.aantal("woologboek");
    auto weg = f.afhandelen({{"ids", {13, 99, 12}}, {"afgehandeld", false}}, EN);
    ASSERT_FALSE(weg);
    EXPECT_EQ(weg.error(), "This order no longer exists.");
    EXPECT_EQ(f.standen(), "12:1 13:0 14:1");
    EXPECT_EQ(f.aantal("woologboek"), logrijen);

    // Back again; an order already in that stand counts too.
    a = f.afhandelen({{"ids", {12, 13}}, {"afgehandeld", false}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->antwoord["aantal"], 2);
    EXPECT_EQ(f.standen(), "12:0 13:0 14:1");
    EXPECT_EQ(f.log(), "koppeling|1|2|Weer te factureren: #1001, #1002|[]|Tester");

    a = f.afhandelen({{"ids", Json::array()}});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->antwoord["aantal"], 0);
    EXPECT_EQ(f.aantal("woologboek"), logrijen + 1);
}

TEST(WooAfhandelen, GefactureerdeBestellingBlijftStaan) {
    Afhandelen f;
    f.met_id(20), f.met_id(21);
    ASSERT_EQ(f.reply({{"ids", {20}}})["gemaakt"].size(), 1u);
    auto a = f.afhandelen({{"ids", {20, 21}}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->antwoord["aantal"], 1);
    EXPECT_EQ(f.standen(), "20:0 21:1");
    EXPECT_EQ(f.log(), "koppeling|1|1|Afgehandeld zonder factuur: #1001, #1002|[]|Tester");
}

struct Koppelen : Afhandelen {
    Koppelen() { w.rij("klanten", {{"KlantID", 20}, {"VolledigeNaam", "Piet Puk"}, {"IsAktieveKlant", 1}}); }
    Uitkomst<WooAntwoord> koppelen(const Json& args, Taal t = NL) {
        return met_taal(t, [&] { return w.opdracht("woo_klant_koppelen", args); });
    }
};

TEST(WooKlantKoppelen, GastEnWinkelklant) {
    Koppelen f;
    auto gast = f.order();
    auto a = f.koppelen({{"id", gast}, {"klantId", 20}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->antwoord["kop"]["KlantID"], 20);
    EXPECT_EQ(a->antwoord["klant"]["hoe"], "gekoppeld");
    ASSERT_EQ(a->meldingen.size(), 1u);
    EXPECT_EQ(a->meldingen[0].soort, "woo");
    EXPECT_EQ(f.aantal("wooklanten"), 0);
    EXPECT_EQ(f.log(), "koppeling|1|1|Bestelling #1001 gekoppeld aan Piet Puk|[]|Tester");

    // The second order of shop customer 60 relinked: the remembered customer follows, the
    // first order keeps its own.
    auto een = f.order({{"WooKlantID", 60}}), twee = f.order({{"WooKlantID", 60}, {"Email", "piet@puk.nl"}});
    ASSERT_TRUE(f.koppelen({{"id", een}, {"klantId", 8}}));
    ASSERT_TRUE(f.koppelen({{"id", twee}, {"klantId", 20}}));
    EXPECT_EQ(f.waarde("SELECT WooID || ':' || KlantID || ':' || Email FROM wooklanten"), "60:20:piet@puk.nl");
    EXPECT_EQ(f.order_veld(een, "KlantID"), "8");
    EXPECT_EQ(f.order_veld(twee, "KlantID"), "20");
}

TEST(WooKlantKoppelen, Weigeringen) {
    Koppelen f;
    auto id = f.order({{"WooKlantID", 61}});
    auto gefactureerd = f.order();
    ASSERT_EQ(f.reply({{"ids", {gefactureerd}}})["gemaakt"].size(), 1u);
    const auto logrijen = f.aantal("woologboek");
    struct Geval {
        Json args;
        std::string fout;
    };
    for (const auto& g : {Geval{{{"klantId", 20}}, "id ontbreekt"},
                          Geval{{{"id", std::to_string(id)}, {"klantId", 20}}, "id ontbreekt"},
                          Geval{{{"id", id}, {"klantId", 20.0}}, "klantId ontbreekt"},
                          Geval{{{"id", 999}}, "klantId ontbreekt"},
                          Geval{{{"id", 999}, {"klantId", 20}}, "Deze bestelling bestaat niet (meer)."},
                          Geval{{{"id", gefactureerd}, {"klantId", 999}},
                                "Deze bestelling is al gefactureerd; de klant ligt vast."},
                          Geval{{{"id", id}, {"klantId", 999}}, "Die klant bestaat niet (meer)."}}) {
        auto a = f.koppelen(g.args);
        ASSERT_FALSE(a) << g.args.dump();
        EXPECT_EQ(a.error(), g.fout) << g.args.dump();
    }
    EXPECT_EQ(f.koppelen({{"id", id}, {"klantId", 999}}, EN).error(), "That customer no longer exists.");
    EXPECT_EQ(f.koppelen({{"id", gefactureerd}, {"klantId", 20}}, EN).error(),
              "This order has already been invoiced; the customer is fixed.");

    // Remembering the shop customer fails: the order keeps its customer too, nothing is logged.
    f.w.sql("CREATE TRIGGER weiger BEFORE INSERT ON wooklanten BEGIN SELECT RAISE(ABORT, 'nee'); END");
    auto a = f.koppelen({{"id", id}, {"klantId", 20}});
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "WooCommerce: nee");
    EXPECT_EQ(f.order_veld(id, "IFNULL(KlantID, 'geen')"), "geen");
    EXPECT_EQ(f.aantal("woologboek"), logrijen);
    EXPECT_EQ(f.aantal("wooklanten"), 0);
}

}  // namespace
}  // namespace vz::test
