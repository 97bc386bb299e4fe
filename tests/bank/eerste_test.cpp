// The bank list's first screenful (`bank` with `eerste`) against the whole list the tab reads
// after it: the head of the rows the tab's filter button shows, row for row and key for key;
// the counts and the sum of every row that button shows; only a credit still waiting for its
// proposal differs, and says that its proposal follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bankframe.h"

using namespace vz;

namespace {

// Transactions at the edges of what the list and its proposals do: several on one day (the
// higher ID first), credits that an invoice number, an IBAN and amount or the only open amount
// propose (a part payment, a credit note's deduction, another currency), debits that an
// expense in reach proposes or none does, rows linked to an invoice and to an expense,
// processed, ignored, with an ignored IBAN, a credit of nothing and one below the threshold.
struct Bankstaat : vz::test::BankFrame {
    Bankstaat() {
        klant(7, "Jansen BV", "NL01KLANT");
        klant(8, "Leverancier", "NL02LEV");
        factuur(1, "F2024-001", 100, 7, "2024-05-01");
        factuur(2, "F2024-002", 121, 8, "2024-05-10");
        factuur(3, "F2024-003", 250, 7, "2024-05-20");
        factuur(4, "F2024-004", 80, 7, "2024-05-21", "USD");
        factuur(5, "F2024-005", 60, 8, "2024-05-22");
        sql("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan) VALUES (3, 150, "
            "'Bank', '2024-05-25');"
            "INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan, CreditCardsHandle) "
            "VALUES (5, 20, 'Creditfactuur', '2024-05-26', 2)");
        uitgave(1, "Huur", 50, "2024-06-01", 8);
        uitgave(2, "Stroom", 89.95, "2024-06-10");
        uitgave(3, "Ver weg", 30, "2023-01-01");
        transactie(1, "2024-06-30", 100, "", "Betaling F2024-001");
        transactie(2, "2024-06-30", 100, "NL01KLANT", "deel F2024-003");
        transactie(3, "2024-06-30", -50, "NL02LEV", "huur");
        transactie(4, "2024-06-29", 40, "", "na creditnota");
        transactie(5, "2024-06-29", 80, "", "dollars", "", "USD");
        transactie(6, "2024-06-29", -89.95);
        transactie(7, "2024-06-28", -30);
        transactie(8, "2024-06-28", 0.00999);
        transactie(9, "2024-06-28", 0);
        transactie(10, "2024-06-27", 121, "NL09GENEGEERD", "F2024-002");
        transactie(11, "2024-06-27", 121.004, "", "");
        transactie(12, "2024-06-26", -12.34, "", "genegeerd");
        transactie(13, "2024-06-26", 55.55, "", "verwerkt");
        transactie(14, "2024-06-25", -7.25, "", "uitgave gekoppeld");
        transactie(15, "2024-06-30", 0.1, "", "", "PT-15");
        transactie(16, "2024-06-30", 0.2);
        sql("UPDATE banktransacties SET Status = 'genegeerd' WHERE ID = 12;"
            "UPDATE banktransacties SET Status = 'verwerkt', CardsHandle = 1 WHERE ID = 13;"
            "UPDATE banktransacties SET Status = 'verwerkt', UitgaveID = 3 WHERE ID = 14;"
            "INSERT INTO bankibannegeren (Iban, Naam) VALUES ('NL09GENEGEERD', 'Spaar');");
    }
};

// What the tab's filter buttons show of the list's rows.
bool toont(const std::string& toon, const Json& r) {
    const bool nieuw = r["status"] == "nieuw", genegeerd = r["ibanGenegeerd"].get<bool>();
    if (toon == "open") return nieuw && !genegeerd;
    if (toon == "verwerkt") return r["status"] == "verwerkt";
    if (toon == "genegeerd") return r["status"] == "genegeerd" || (nieuw && genegeerd);
    return true;
}

// The first screenful of `n` rows under `filter` for button `toon` against the whole list.
void vergelijken(vz::test::BankFrame& f, const Json& filter, const std::string& toon, std::int64_t n) {
    SCOPED_TRACE(filter.dump() + " " + toon + " " + std::to_string(n));
    Json args = filter.is_null() ? Json::object() : Json{{"filter", filter}};
    const Json heel = f.vraag("bank", args);
    args["eerste"] = n;
    if (!toon.empty()) args["toon"] = toon;
    const Json eerste = f.vraag("bank", args);
    const std::string knop = toon == "open" || toon == "verwerkt" || toon == "genegeerd" ? toon : "alle";

    std::vector<Json> getoond;
    double som = 0;
    Json aantallen = {{"alle", 0}, {"genegeerd", 0}, {"open", 0}, {"verwerkt", 0}};
    for (const auto& r : heel["rijen"]) {
        for (const char* k : {"alle", "genegeerd", "open", "verwerkt"})
            if (toont(k, r)) aantallen[k] = aantallen[k].get<int>() + 1;
        if (!toont(knop, r)) continue;
        getoond.push_back(r);
        som += r["bedrag"].get<double>();  // in list order, from 0, as the page sums
    }
    EXPECT_EQ(eerste["aantal"], getoond.size());
    EXPECT_EQ(eerste["aantallen"], aantallen);
    EXPECT_EQ(eerste["sommen"], (Json{{"bedrag", som}}));
    for (const char* k : {"laatsteDatum", "ophalenVanaf"}) EXPECT_EQ(eerste[k], heel[k]) << k;
    EXPECT_FALSE(eerste.contains("teVerwerken"));

    const std::size_t verwacht = std::min<std::size_t>(getoond.size(), static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
    ASSERT_EQ(eerste["rijen"].size(), verwacht);
    for (std::size_t i = 0; i < verwacht; ++i) {
        const Json& r = eerste["rijen"][i];
        Json h = getoond[i];
        const bool wacht = h["status"] == "nieuw" && !h["ibanGenegeerd"].get<bool>() && h["bedrag"].get<double>() > 0.00999;
        if (wacht) {
            EXPECT_TRUE(r["voorstel"].is_null()) << r;
            EXPECT_EQ(r.value("voorstelVolgt", false), true) << r;
            h["voorstel"] = nullptr;
            h["voorstelVolgt"] = true;
        }
        EXPECT_EQ(r, h) << i;
    }
}

}  // namespace

TEST(BankEerste, HetEersteSchermIsDeKopVanDeHeleLijst) {
    Bankstaat f;
    const Json heel = f.vraag("bank", {{"filter", "alle"}});
    const std::int64_t n = static_cast<std::int64_t>(heel["rijen"].size());
    ASSERT_EQ(n, 16);
    for (const Json& filter : {Json("alle"), Json("open"), Json("verwerkt"), Json(nullptr)})
        for (const std::string toon : {"", "alle", "open", "verwerkt", "genegeerd", "anders"})
            for (std::int64_t k : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, std::int64_t{3},
                                   std::int64_t{7}, n - 1, n, n + 5})
                vergelijken(f, filter, toon, k);
}

// The proposals the first screenful carries are those of the whole list: the debits' of
// every kind, written out, so that both roads cannot drift together unnoticed.
TEST(BankEerste, DeVoorstellenVanHetEersteScherm) {
    Bankstaat f;
    const Json a = met_taal(EN, [&] { return f.vraag("bank", {{"filter", "alle"}, {"eerste", 100}, {"toon", "open"}}); });
    std::vector<std::string> gekregen;
    for (const auto& r : a["rijen"]) {
        const Json& v = r["voorstel"];
        std::string s = std::to_string(r["id"].get<int>()) + ": ";
        if (r.value("voorstelVolgt", false)) s += "volgt";
        else if (v.is_null()) s += "-";
        else s += v.contains("uitgaveId") ? "uitgave " + std::to_string(v["uitgaveId"].get<int>()) + " " + v["reden"].get<std::string>()
                                          : "factuur";
        gekregen.push_back(s);
    }
    EXPECT_EQ(gekregen, (std::vector<std::string>{"16: volgt", "15: volgt", "3: uitgave 1 amount and IBAN of the contact",
                                                  "2: volgt", "1: volgt", "6: uitgave 2 the only expense with this amount",
                                                  "5: volgt", "4: volgt", "9: -", "8: -", "7: -", "11: volgt"}));
    EXPECT_EQ(a["aantallen"], (Json{{"alle", 16}, {"genegeerd", 2}, {"open", 12}, {"verwerkt", 2}}));
}

// Past the list's 5 000 rows the first screenful counts and sums what the list holds, not the
// whole table.
TEST(BankEerste, HoogstensDeRijenVanDeLijst) {
    vz::test::BankFrame f;
    f.sql("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 5003) "
          "INSERT INTO banktransacties (ID, Referentie, Rekening, Datum, Bedrag, Status) SELECT n, 'R' || n, 'NL01OWN', "
          "date('2010-01-01', '+' || (n / 3) || ' days'), (n % 97) - 40.37, CASE n % 5 WHEN 0 THEN 'verwerkt' ELSE "
          "'nieuw' END FROM r");
    for (const std::string toon : {"alle", "open", "verwerkt"})
        for (std::int64_t k : {std::int64_t{0}, std::int64_t{60}, std::int64_t{4999}, std::int64_t{5001}})
            vergelijken(f, Json("alle"), toon, k);
    const Json a = f.vraag("bank", {{"filter", "alle"}, {"eerste", 10}});
    EXPECT_EQ(a["aantal"], 5000);
    EXPECT_EQ(f.vraag("bank", {{"filter", "alle"}})["teVerwerken"], 4003);
}
