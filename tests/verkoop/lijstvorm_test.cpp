// The quotes' and orders' lists against the shape they had, which looked up every figure of a
// row by a statement of its own: the same rows, in the same order, with the same fields.
#include <gtest/gtest.h>

#include <string>

#include "documenthulp.h"
#include "kern/tabel.h"

using namespace vz;
using namespace vz::test;

namespace {

// The former statement of both lists, ?1 the kind of document.
constexpr const char* VORIGE_VORM =
    "SELECT c.CardsHandle, c.MasterID, CASE WHEN c.FullCardID = '' THEN CAST(c.CardID AS TEXT) ELSE "
    "c.FullCardID END AS FullCardID, c.CardID, c.CardType, t.CardTypeText, CASE WHEN m.CardsHandle IS NOT "
    "NULL THEN 'In de maak' ELSE IFNULL(st.StatusText, '') END AS StatusText, CASE WHEN m.CardsHandle IS NOT "
    "NULL THEN -1 ELSE c.CardStatus END AS CardStatus, c.KlantID, CASE WHEN IFNULL(k.Bedrijfsnaam, '') = '' "
    "THEN k.VolledigeNaam ELSE k.Bedrijfsnaam END AS Klant, julianday(c.CardDatum) - 2415018.5 AS CardDatum, "
    "julianday(c.VervalDatum) - 2415018.5 AS VervalDatum, CASE WHEN m.CardsHandle IS NULL AND c.CardStatus = "
    "2 AND c.VervalDatum >= '1900' AND date(c.VervalDatum) < date('now', 'localtime') THEN 1 ELSE 0 END AS "
    "IsVerlopen, c.KenmerkOpdrachtgever, (SELECT COUNT(*) FROM cardlines l WHERE l.CardsHandle = "
    "c.CardsHandle AND l.CardLineType = 0 AND l.IsTextRegel = 0) AS AantalItems, c.TotaalBedragExclBTW, "
    "c.TotaalBtwBedrag, c.TotaalBedragInclBTW, IFNULL((SELECT group_concat(n, ', ') FROM (SELECT CASE WHEN "
    "d.FullCardID = '' THEN CAST(d.CardID AS TEXT) ELSE d.FullCardID END AS n FROM cards d WHERE "
    "d.CardsHandleToOfferte = c.CardsHandle AND d.CardType = 0 AND NOT EXISTS (SELECT 1 FROM cardsindemaak "
    "dm WHERE dm.CardsHandle = d.CardsHandle) ORDER BY d.CardsHandle)), '') AS Factuur, IFNULL((SELECT "
    "group_concat(n, ', ') FROM (SELECT CASE WHEN d.FullCardID = '' THEN CAST(d.CardID AS TEXT) ELSE "
    "d.FullCardID END AS n FROM cards d WHERE d.CardsHandleToOfferte = c.CardsHandle AND d.CardType = 4 AND "
    "NOT EXISTS (SELECT 1 FROM cardsindemaak dm WHERE dm.CardsHandle = d.CardsHandle) ORDER BY "
    "d.CardsHandle)), '') AS OrderNr, IFNULL((SELECT CASE WHEN q.FullCardID = '' THEN CAST(q.CardID AS TEXT) "
    "ELSE q.FullCardID END FROM cards q WHERE q.CardsHandle = c.CardsHandleToOfferte AND q.CardType = 1), "
    "'') AS OfferteNr, IFNULL((SELECT SUM(f.CardsHandle IS NOT NULL AND f.CardStatus <> 4 AND NOT EXISTS "
    "(SELECT 1 FROM cardsindemaak fm WHERE fm.CardsHandle = f.CardsHandle)) || '/' || COUNT(*) FROM "
    "termijnen tj LEFT JOIN cards f ON f.CardsHandle = tj.FactuurCardsHandle WHERE tj.CardsHandle = "
    "c.CardsHandle HAVING COUNT(*) > 0), '') AS Termijnen, c.UitvoerNaar, c.VerkoperNaam, c.Valuta, "
    "c.CompanyID, IFNULL(y.CompanyName, '') AS CompanyName FROM cards c JOIN klanten k ON k.KlantID = "
    "c.KlantID JOIN cardtypes t ON t.CardType = c.CardType LEFT JOIN cardstatus st ON st.CardStatus = "
    "c.CardStatus LEFT JOIN company y ON y.CompanyID = c.CompanyID LEFT JOIN cardsindemaak m ON "
    "m.CardsHandle = c.CardsHandle WHERE c.CardType = ?1 AND c.CardType <> 0 AND c.KlantID >= 1 ORDER BY "
    "c.CardDatum DESC, c.CardID DESC";

}  // namespace

TEST(VerkoopLijsten, GelijkAanDeVorigeVorm) {
    VerkoopFrame f;
    f.klant(1);
    f.klant(2, {{"Bedrijfsnaam", ""}, {"VolledigeNaam", "Piet Persoon"}});
    tweede_bedrijf(f);
    const auto bewaard = [&](std::int64_t klant, int soort, std::vector<Json> regels) {
        return bewaard_document(f, klant, soort, regels);
    };
    // A quote without lines; one with a text line beside its items; one invoiced twice (the
    // invoice made first has the higher number and an empty number of its own) and once more
    // by an invoice still being made; one turned into an order, which was invoiced itself.
    const std::int64_t leeg = bewaard(1, 1, {regel(1, 1)});
    f.sql(q("DELETE FROM cardlines WHERE CardsHandle = {}", leeg));
    const std::int64_t tekst = bewaard(2, 1, {regel(1, 10), regel(2, 5), regel(1, 0)});
    f.sql(q("UPDATE cardlines SET IsTextRegel = 1 WHERE UniquePK = (SELECT max(UniquePK) FROM cardlines WHERE "
            "CardsHandle = {})", tekst));
    const std::int64_t tweemaal = bewaard(1, 1, {regel(1, 100)});
    const std::int64_t f1 = bewaard(1, 0, {regel(1, 60)}), f2 = bewaard(1, 0, {regel(1, 40)});
    f.sql(q2("UPDATE cards SET CardsHandleToOfferte = {0}, FullCardID = 'F-' || (SELECT CardID FROM cards WHERE "
             "CardsHandle = {1}) || '-9' WHERE CardsHandle = {1}", tweemaal, f2));
    f.sql(q2("UPDATE cards SET CardsHandleToOfferte = {0}, FullCardID = '' WHERE CardsHandle = {1}", tweemaal, f1));
    const std::int64_t inmaak = f.nieuw(1, 0);
    f.sql(q2("UPDATE cards SET CardsHandleToOfferte = {0} WHERE CardsHandle = {1}", tweemaal, inmaak));
    const std::int64_t naarorder = bewaard(2, 1, {regel(3, 7)});
    const std::int64_t order = bewaard(2, 4, {regel(3, 7)}), orderfactuur = bewaard(2, 0, {regel(3, 7)});
    f.sql(q2("UPDATE cards SET CardsHandleToOfferte = {0} WHERE CardsHandle = {1}", naarorder, order));
    f.sql(q2("UPDATE cards SET CardsHandleToOfferte = {0} WHERE CardsHandle = {1}", order, orderfactuur));
    // Instalments: one invoiced, one invoiced by a credited invoice, one still open; a quote
    // offered long ago (expired), of the second company; and a quote and an order being made.
    const std::int64_t termijn = bewaard(1, 1, {regel(1, 300)});
    const std::int64_t t1 = bewaard(1, 0, {regel(1, 100)}), t2 = bewaard(1, 0, {regel(1, 100)});
    f.sql(fmt::format("INSERT INTO termijnen (CardsHandle, Volgorde, Soort, Waarde, FactuurCardsHandle) VALUES "
                      "({0}, 1, 'percentage', 30, {1}), ({0}, 2, 'percentage', 30, {2}), ({0}, 3, 'rest', NULL, NULL);"
                      "UPDATE cards SET CardStatus = 4 WHERE CardsHandle = {2};"
                      "UPDATE cards SET CardStatus = 2, VervalDatum = '2000-01-01', CompanyID = 2 WHERE CardsHandle = {0}",
                      termijn, t1, t2));
    f.nieuw(2, 1);
    f.nieuw(1, 4);
    // Two on one day, told apart by their numbers.
    f.sql(q2("UPDATE cards SET CardDatum = '2024-03-01' WHERE CardsHandle IN ({0}, {1})", leeg, tekst));
    for (const int soort : {1, 4}) {
        SCOPED_TRACE(soort);
        const Json nu = f.vraag(soort == 1 ? "offertes" : "orders", nullptr);
        ASSERT_TRUE(nu.is_object()) << nu;
        auto vorige = tabel_opvragen_getal(f.staat->db, VORIGE_VORM, soort);
        ASSERT_TRUE(vorige) << vorige.error();
        Json verwacht = tabel_json(*vorige);
        EXPECT_EQ(nu["columns"], verwacht["columns"]);
        ASSERT_EQ(nu["rows"].size(), verwacht["rows"].size());
        for (std::size_t i = 0; i < nu["rows"].size(); ++i) EXPECT_EQ(nu["rows"][i], verwacht["rows"][i]) << i;
    }
    // The fixture holds what it is for: the figures the former shape looked up per row.
    const Json o = f.vraag("offertes", nullptr);
    const auto kolom = [&](const char* naam) {
        const auto& c = o["columns"];
        return std::size_t(std::find(c.begin(), c.end(), naam) - c.begin());
    };
    const auto rij = [&](std::int64_t h) {
        for (const auto& r : o["rows"])
            if (r[0] == h) return r;
        return Json();
    };
    const std::string n1 = f.waarde(q("SELECT CardID FROM cards WHERE CardsHandle = {}", f1));
    const std::string n2 = f.waarde(q("SELECT CardID FROM cards WHERE CardsHandle = {}", f2));
    EXPECT_EQ(rij(tweemaal)[kolom("Factuur")], n1 + ", F-" + n2 + "-9");
    EXPECT_EQ(rij(naarorder)[kolom("OrderNr")], f.waarde(q("SELECT FullCardID FROM cards WHERE CardsHandle = {}", order)));
    EXPECT_EQ(rij(leeg)[kolom("AantalItems")], 0);
    EXPECT_EQ(rij(tekst)[kolom("AantalItems")], 2);
    EXPECT_EQ(rij(termijn)[kolom("Termijnen")], "1/3");
    EXPECT_EQ(rij(termijn)[kolom("IsVerlopen")], 1);
    EXPECT_EQ(rij(tekst)[kolom("Klant")], "Piet Persoon");
    EXPECT_EQ(o["rows"].size(), 6u);
}

// The first screenful of the quotes and the orders is the head of the whole list, row for row
// in its order, also where documents share their date and their number (two companies each
// number their own), and it carries the whole list's count and amounts.
TEST(VerkoopLijsten, EersteSchermIsDeKopVanDeHeleLijst) {
    VerkoopFrame f;
    f.klant(1);
    f.klant(2);
    std::vector<std::int64_t> handles;
    for (const int soort : {1, 4})
        for (int i = 0; i < 7; ++i) {
            const std::int64_t h = f.nieuw(1 + i % 2, soort);
            const Json a = f.opslaan(h, {regel(1, 10.25 * (i + 1))});
            EXPECT_TRUE(a.is_object()) << a;
            f.vraag("factuur_sluit", {{"cardsHandle", h}});
            handles.push_back(h);
        }
    // Two invoices and an order made from one quote, one from an order; three on one day with
    // one number, two on another; one still being made.
    for (const auto& [bron, soort] : {std::pair{0, 0}, std::pair{0, 0}, std::pair{0, 4}, std::pair{8, 0}}) {
        const std::int64_t h = f.nieuw(1, soort);
        f.opslaan(h, {regel(1, 5)});
        f.vraag("factuur_sluit", {{"cardsHandle", h}});
        f.sql(q2("UPDATE cards SET CardsHandleToOfferte = {0} WHERE CardsHandle = {1}", handles[bron], h));
    }
    f.sql(q2("UPDATE cards SET CardDatum = '2024-05-01', CardID = 7 WHERE CardsHandle IN ({0}, {1})", handles[1], handles[4]));
    f.sql(q("UPDATE cards SET CardDatum = '2024-05-01', CardID = 7 WHERE CardsHandle = {}", handles[5]));
    f.sql(q2("UPDATE cards SET CardDatum = '2023-01-09' WHERE CardsHandle IN ({0}, {1})", handles[8], handles[12]));
    f.nieuw(2, 1);
    for (const auto& [soort, naam] : {std::pair{1, "offertes"}, std::pair{4, "orders"}}) {
        SCOPED_TRACE(naam);
        const Json heel = f.vraag(naam, nullptr);
        ASSERT_TRUE(heel.is_object()) << heel;
        const std::size_t n = heel["rows"].size();
        ASSERT_GE(n, 6u);
        const auto& c = heel["columns"];
        for (const std::int64_t eerste : {0L, 1L, 2L, 4L, static_cast<long>(n) - 1, static_cast<long>(n), static_cast<long>(n) + 5}) {
            SCOPED_TRACE(eerste);
            const Json deel = f.vraag(naam, {{"eerste", eerste}, {"totalen", true}});
            ASSERT_TRUE(deel.is_object()) << deel;
            EXPECT_EQ(deel["columns"], c);
            ASSERT_EQ(deel["rows"].size(), std::min<std::size_t>(eerste, n));
            for (std::size_t i = 0; i < deel["rows"].size(); ++i) EXPECT_EQ(deel["rows"][i], heel["rows"][i]) << i;
            EXPECT_EQ(deel["aantal"], n);
            for (const char* som : {"TotaalBedragExclBTW", "TotaalBtwBedrag", "TotaalBedragInclBTW"}) {
                const std::size_t k = std::find(c.begin(), c.end(), som) - c.begin();
                double verwacht = 0;
                for (const auto& r : heel["rows"]) verwacht += r[k].is_number() ? r[k].get<double>() : 0;
                EXPECT_NEAR(deel["sommen"][som].get<double>(), verwacht, 1e-6) << som;
            }
            // Without the totals, the same rows alone.
            const Json rijen = f.vraag(naam, {{"eerste", eerste}});
            EXPECT_EQ(rijen["rows"], deel["rows"]);
            EXPECT_FALSE(rijen.contains("aantal"));
            EXPECT_FALSE(rijen.contains("sommen"));
        }
    }
}
