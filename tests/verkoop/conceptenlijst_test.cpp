// The drafts' list against the shape it had, which looked up the documents made from each
// draft with two statements of their own per row: the same rows, in the same order, with the
// same fields, written the same.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "documenthulp.h"
#include "kern/tabel.h"

using namespace vz;
using namespace vz::test;

namespace {

constexpr const char* VORIGE_VORM =
    "SELECT c.CardsHandle, c.MasterID, CASE WHEN c.FullCardID = '' THEN CAST(c.CardID AS TEXT) ELSE "
    "c.FullCardID END AS FullCardID, c.CardID, c.CardType, CASE WHEN m.CardsHandle IS NOT NULL THEN 'In de "
    "maak' ELSE IFNULL(st.StatusText, '') END AS StatusText, CASE WHEN m.CardsHandle IS NOT NULL THEN -1 ELSE "
    "c.CardStatus END AS CardStatus, c.KlantID, CASE WHEN IFNULL(k.Bedrijfsnaam, '') = '' THEN "
    "k.VolledigeNaam ELSE k.Bedrijfsnaam END AS Klant, julianday(c.CardDatum) - 2415018.5 AS CardDatum, "
    "CAST(julianday(date('now', 'localtime')) - julianday(c.CardDatum) AS INTEGER) AS DagenOud, "
    "c.KenmerkOpdrachtgever, c.OrderNummer, (SELECT COUNT(*) FROM cardlines l INDEXED BY cardlines_btw WHERE "
    "l.CardsHandle = c.CardsHandle AND l.CardLineType = 0 AND l.IsTextRegel = 0) AS AantalItems, "
    "c.TotaalBedragExclBTW, c.TotaalBtwBedrag, c.TotaalBedragInclBTW, IFNULL((SELECT group_concat(e, '|') "
    "FROM (SELECT d.CardType || ':' || d.CardsHandle || ':' || CASE WHEN d.FullCardID = '' THEN CAST(d.CardID "
    "AS TEXT) ELSE d.FullCardID END AS e FROM cards d INDEXED BY cards_offerte WHERE d.CardsHandleToOfferte = "
    "c.CardsHandle AND d.CardsHandle <> c.CardsHandle AND NOT EXISTS (SELECT 1 FROM cardsindemaak dm WHERE "
    "dm.CardsHandle = d.CardsHandle) ORDER BY d.CardDatum, d.CardsHandle)), '') AS Omgezet, CASE WHEN "
    "m.CardsHandle IS NULL AND (c.CardStatus IN (2, 14) OR EXISTS (SELECT 1 FROM cards d INDEXED BY "
    "cards_offerte WHERE d.CardsHandleToOfferte = c.CardsHandle AND d.CardsHandle <> c.CardsHandle AND NOT "
    "EXISTS (SELECT 1 FROM cardsindemaak dm WHERE dm.CardsHandle = d.CardsHandle))) THEN 1 ELSE 0 END AS "
    "IsOmgezet, julianday(c.GewijzigdOp) - 2415018.5 AS GewijzigdOp, c.GewijzigdDoor, c.VerkoperNaam, "
    "c.Valuta, c.CompanyID, IFNULL(y.CompanyName, '') AS CompanyName FROM cards c INDEXED BY "
    "cards_soort_datum CROSS JOIN klanten k ON k.KlantID = c.KlantID LEFT JOIN cardstatus st ON st.CardStatus "
    "= c.CardStatus LEFT JOIN company y ON y.CompanyID = c.CompanyID LEFT JOIN cardsindemaak m ON "
    "m.CardsHandle = c.CardsHandle WHERE c.CardType = 3 AND c.CardType <> 0 AND c.KlantID >= 1 ORDER BY "
    "c.CardDatum DESC, c.CardID DESC";

// The drafts list as the former statement gave it, on the same file.
Json vorige_vorm(Db& db) {
    auto vorige = tabel_opvragen(db, VORIGE_VORM);
    EXPECT_TRUE(vorige) << vorige.error();
    return vorige ? tabel_json(*vorige) : Json::object();
}

// The drafts list as it is and as the former statement gives it on the same file: `rijen` rows,
// written the same.
void gelijk_aan_vorige_vorm(VerkoopFrame& f, std::size_t rijen) {
    const Json nu = f.vraag("concepten", nullptr);
    ASSERT_TRUE(nu.is_object()) << nu;
    const Json verwacht = vorige_vorm(f.staat->db);
    ASSERT_TRUE(verwacht.contains("rows")) << verwacht;
    ASSERT_EQ(nu["rows"].size(), rijen);
    ASSERT_EQ(verwacht["rows"].size(), rijen);
    EXPECT_EQ(nu["rows"].dump(), verwacht["rows"].dump());
}

}  // namespace

TEST(ConceptenLijst, GelijkAanDeVorigeVorm) {
    VerkoopFrame f;
    f.klant(1);
    f.klant(2, {{"Bedrijfsnaam", ""}, {"VolledigeNaam", "Piet Persoon"}});
    f.klant(0, {{"Bedrijfsnaam", "Verborgen"}});
    tweede_bedrijf(f);
    const auto bewaard = [&](std::int64_t klant, int soort, std::vector<Json> regels) {
        return bewaard_document(f, klant, soort, regels);
    };
    const auto van = [&](std::int64_t bron, std::int64_t doc) {
        f.sql(q2("UPDATE cards SET CardsHandleToOfferte = {0} WHERE CardsHandle = {1}", bron, doc));
    };
    // A draft made into an invoice, a quote and a credit note of that invoice, the credit note
    // dated first and the quote on the invoice's day with a lower handle's tie broken by
    // handle; one with a document still being made from it, which does not count; one marked
    // converted without documents (status 2 and 14); one being made itself, with a document
    // made from it; one pointing at itself; one of a person, of the second company, with a
    // text line beside its items and a number that is not UTF-8; two on one day with one
    // number; one of the hidden customer 0, which the list leaves out.
    const std::int64_t omgezet = bewaard(1, 3, {regel(1, 10), regel(2, 5)});
    const std::int64_t quote = bewaard(1, 1, {regel(1, 10)}), factuur = bewaard(1, 0, {regel(1, 10)});
    const std::int64_t credit = bewaard(1, 0, {regel(-1, 10)});
    f.sql(fmt::format("UPDATE cards SET CardStatus = 4, CardsHandleToOrigineel = {0}, CardDatum = '2024-01-05' WHERE "
                      "CardsHandle = {1}; UPDATE cards SET CardDatum = '2024-02-01', FullCardID = '' WHERE CardsHandle "
                      "IN ({0}, {2})",
                      factuur, credit, quote));
    for (const std::int64_t d : {factuur, quote, credit}) van(omgezet, d);
    const std::int64_t half = bewaard(2, 3, {regel(1, 1)});
    const std::int64_t inmaak = f.nieuw(1, 0);
    van(half, inmaak);
    const std::int64_t status2 = bewaard(1, 3, {regel(1, 2)}), status14 = bewaard(1, 3, {regel(1, 3)});
    f.sql(q2("UPDATE cards SET CardStatus = 2 WHERE CardsHandle = {0}; UPDATE cards SET CardStatus = 14 WHERE "
             "CardsHandle = {1}",
             status2, status14));
    const std::int64_t zelf = bewaard(1, 3, {regel(1, 4)});
    van(zelf, zelf);
    const std::int64_t tekst = bewaard(2, 3, {regel(1, 10), regel(2, 5), regel(1, 0)});
    f.sql(q("UPDATE cardlines SET IsTextRegel = 1 WHERE UniquePK = (SELECT max(UniquePK) FROM cardlines WHERE "
            "CardsHandle = {})", tekst));
    f.sql(q("UPDATE cards SET CompanyID = 2, FullCardID = 'C-' || char(233) || '-' || CAST(x'E9' AS TEXT) WHERE "
            "CardsHandle = {}", tekst));
    const std::int64_t order = bewaard(2, 4, {regel(1, 7)});
    van(tekst, order);
    f.sql(q("UPDATE cards SET FullCardID = 'O-' || CAST(x'E9' AS TEXT) WHERE CardsHandle = {}", order));
    const std::int64_t t1 = bewaard(1, 3, {regel(1, 1)}), t2 = bewaard(2, 3, {regel(1, 1)});
    f.sql(q2("UPDATE cards SET CardDatum = '2023-06-01', CardID = 77 WHERE CardsHandle IN ({0}, {1})", t1, t2));
    const std::int64_t verborgen = bewaard(1, 3, {regel(1, 1)});
    f.sql(q("UPDATE cards SET KlantID = 0 WHERE CardsHandle = {}", verborgen));
    const std::int64_t wordt = f.nieuw(2, 3);
    van(wordt, bewaard(2, 1, {regel(1, 1)}));

    // The drafts lie close together: their item lines are counted in one walk. A draft far
    // beyond them spreads them out: they are counted per draft.
    const auto vergelijken = [&](bool dicht) {
        EXPECT_EQ(f.waarde("SELECT max(CardsHandle) - min(CardsHandle) < 2 * count(*) FROM cards WHERE CardType = 3"),
                  dicht ? "1" : "0");
        const Json nu = f.vraag("concepten", nullptr);
        ASSERT_TRUE(nu.is_object()) << nu;
        const Json verwacht = vorige_vorm(f.staat->db);
        ASSERT_TRUE(verwacht.contains("rows")) << verwacht;
        EXPECT_EQ(nu["columns"], verwacht["columns"]);
        ASSERT_EQ(nu["rows"].size(), verwacht["rows"].size());
        for (std::size_t i = 0; i < nu["rows"].size(); ++i) EXPECT_EQ(nu["rows"][i], verwacht["rows"][i]) << i;
        EXPECT_EQ(nu["rows"].dump(), verwacht["rows"].dump());
    };
    vergelijken(true);
    const Json nu = f.vraag("concepten", nullptr);

    // The fixture holds what it is for.
    const auto kolom = [&](std::int64_t h, const char* naam) {
        const auto& c = nu["columns"];
        const std::size_t k = std::find(c.begin(), c.end(), naam) - c.begin();
        for (const auto& r : nu["rows"])
            if (r[0] == h) return r[k];
        return Json("<geen rij>");
    };
    const auto nummer = [&](std::int64_t h) {
        return f.waarde(q("SELECT CASE WHEN FullCardID = '' THEN CardID ELSE FullCardID END FROM cards WHERE "
                          "CardsHandle = {}", h));
    };
    EXPECT_EQ(kolom(omgezet, "Omgezet"), fmt::format("0:{}:{}|1:{}:{}|0:{}:{}", credit, nummer(credit), quote,
                                                     nummer(quote), factuur, nummer(factuur)));
    for (const auto& [h, is] : {std::pair{omgezet, 1}, std::pair{half, 0}, std::pair{status2, 1}, std::pair{status14, 1},
                                std::pair{zelf, 0}, std::pair{tekst, 1}, std::pair{t1, 0}, std::pair{wordt, 0}})
        EXPECT_EQ(kolom(h, "IsOmgezet"), is) << h;
    EXPECT_EQ(kolom(half, "Omgezet"), "");
    EXPECT_EQ(kolom(wordt, "StatusText"), "In de maak");
    EXPECT_NE(kolom(wordt, "Omgezet"), "");
    EXPECT_EQ(kolom(tekst, "Omgezet"), fmt::format("4:{}:O-\u00e9", order));
    EXPECT_EQ(kolom(tekst, "AantalItems"), 2);
    EXPECT_EQ(kolom(tekst, "Klant"), "Piet Persoon");
    EXPECT_EQ(kolom(verborgen, "CardsHandle"), "<geen rij>");
    EXPECT_EQ(nu["rows"].size(), 9u);

    f.sql("INSERT INTO cards (CardsHandle, MasterID, CardType, KlantID, CardDatum, CardID) VALUES (100000, 100000, 3, 1, "
          "'2023-06-01', 77); INSERT INTO cardlines (CardsHandle, SortOrder, Omschrijving, Hoeveelheid, "
          "TotaalPrijsExclBTW) VALUES (100000, 1, 'a', 1, 1), (100000, 2, 'b', 1, 1)");
    vergelijken(false);
}

// The fields the list works out from the draft's own columns rather than by SQL per row, over
// what the file's strict columns can hold there: statuses that count as converted and others,
// no company, the draft's own or the second; dates at the ends of the calendar and of February; change
// moments with a time, in the "T" form, of a day or hour that does not exist, a day number,
// text that is no date, empty and NULL; amounts on half a cent either side of zero (which the
// binary number holds a little above or below), large ones and whole ones; a draft being made.
// Each row as the former statement gives it, to the byte.
TEST(ConceptenLijst, VeldenUitDeEigenKolommenAlsSql) {
    VerkoopFrame f;
    f.klant(1);
    tweede_bedrijf(f);
    struct Geval {
        const char* status;
        const char* bedrijf;
        const char* datum;
        const char* gewijzigd;
        const char* excl;
        const char* incl;
    };
    const Geval gevallen[] = {
        {"2", "NULL", "'2024-03-01'", "'2024-03-01 10:11:12'", "10.005", "12.105"},
        {"14", "2", "'2024-02-29'", "'2024-03-01T10:11:12'", "-3.125", "-3.78125"},
        {"4", "CompanyID", "'1900-02-28'", "45352.25", "1e15", "1.21e15"},
        {"2", "2", "'2000-02-29'", "'gisteren'", "100", "121"},
        {"CardStatus", "CompanyID", "'0001-01-01'", "NULL", "0.125", "0.25"},
        {"CardStatus", "NULL", "'9999-12-31'", "''", "-0.004", "-0.001"},
        {"CardStatus", "CompanyID", "'1970-01-01'", "'2024-02-30 10:00:00'", "5000000000000000", "5000000000000001.5"},
        {"CardStatus", "2", "'2024-12-31'", "'2024-03-01 24:00:00'", "1.005", "2.01"},
    };
    std::vector<std::int64_t> drafts;
    for (const auto& g : gevallen) {
        const std::int64_t h = bewaard_document(f, 1, 3, {regel(1, 10)});
        f.sql(fmt::format("UPDATE cards SET CardStatus = {}, CompanyID = {}, CardDatum = {}, GewijzigdOp = {}, "
                          "TotaalBedragExclBTW = {}, TotaalBedragInclBTW = {} WHERE CardsHandle = {}",
                          g.status, g.bedrijf, g.datum, g.gewijzigd, g.excl, g.incl, h));
        drafts.push_back(h);
    }
    const std::int64_t inmaak = f.nieuw(1, 3);
    EXPECT_EQ(f.waarde(q("SELECT COUNT(*) FROM cardsindemaak WHERE CardsHandle = {}", inmaak)), "1");

    const Json nu = f.vraag("concepten", nullptr);
    ASSERT_TRUE(nu.is_object()) << nu;
    const Json verwacht = vorige_vorm(f.staat->db);
    ASSERT_TRUE(verwacht.contains("rows")) << verwacht;
    EXPECT_EQ(nu["columns"], verwacht["columns"]);
    ASSERT_EQ(nu["rows"].size(), std::size(gevallen) + 1);
    ASSERT_EQ(nu["rows"].size(), verwacht["rows"].size());
    for (std::size_t i = 0; i < nu["rows"].size(); ++i) EXPECT_EQ(nu["rows"][i].dump(), verwacht["rows"][i].dump()) << i;
}

// A draft's number where it has no full one is its number alone as text, as the former
// statement's CAST gives it; a full number is written as it stands, whatever it holds.
TEST(ConceptenLijst, NummerZonderVolledigNummerAlsSql) {
    VerkoopFrame f;
    f.klant(1);
    const std::pair<const char*, const char*> gevallen[] = {
        {"''", "0"}, {"''", "12345"}, {"''", "-7"}, {"''", "9223372036854775807"},
        {"'C-1'", "3"}, {"'a\"b\\\\c'", "4"}, {"' '", "5"},
    };
    for (const auto& [vol, nummer] : gevallen) {
        const std::int64_t h = bewaard_document(f, 1, 3, {regel(1, 10)});
        f.sql(fmt::format("UPDATE cards SET FullCardID = {}, CardID = {} WHERE CardsHandle = {}", vol, nummer, h));
    }
    gelijk_aan_vorige_vorm(f, std::size(gevallen));
}

// The drafts read in handle order are put in the date index's order, with numbers of 32 bits
// and beyond, and a date that the column's check would refuse (a file edited past it) where the
// index holds it.
TEST(ConceptenLijst, VolgordeAlsDeIndexOokBijEenDatumBuitenDeVorm) {
    VerkoopFrame f;
    f.klant(1);
    const std::pair<const char*, const char*> gevallen[] = {
        {"'2024-03-01'", "5"}, {"'2024-03-01'", "5"}, {"'2023-12-31'", "9"}, {"'2024-03-01'", "6"},
        {"'2024-03-01'", "5"}, {"'2025-01-01'", "-1"}, {"'2023-12-31'", "10"},
    };
    std::vector<std::int64_t> drafts;
    for (const auto& [datum, nummer] : gevallen) {
        drafts.push_back(bewaard_document(f, 1, 3, {regel(1, 10)}));
        f.sql(fmt::format("UPDATE cards SET CardDatum = {}, CardID = {} WHERE CardsHandle = {}", datum, nummer,
                          drafts.back()));
    }
    const auto vergelijken = [&] { gelijk_aan_vorige_vorm(f, std::size(gevallen)); };
    vergelijken();
    // A number beyond 32 bits among them: put in order the general way, the ties as before.
    f.sql(fmt::format("UPDATE cards SET CardID = 5000000000 WHERE CardsHandle = {}", drafts[6]));
    vergelijken();
    for (const char* datum : {"'2024-3-01'", "'2024-03-01 '", "'2024/03/01'"}) {
        f.sql(fmt::format("PRAGMA ignore_check_constraints = ON; UPDATE cards SET CardDatum = {} WHERE CardsHandle = {}; "
                          "PRAGMA ignore_check_constraints = OFF",
                          datum, drafts[3]));
        vergelijken();
    }
}

// Each customer's name is looked up once for all of their drafts; a draft whose customer is not
// in the file (a file edited past its references) is left out, as the join of the customers left
// it out, whether the drafts lie close together or spread out.
TEST(ConceptenLijst, KlantNietInHetBestandLaatHetConceptWeg) {
    VerkoopFrame f;
    f.klant(1);
    f.klant(2, {{"Bedrijfsnaam", ""}, {"VolledigeNaam", "Piet Persoon"}});
    std::vector<std::int64_t> drafts;
    for (const std::int64_t klant : {1, 2, 1, 1, 2, 1}) drafts.push_back(bewaard_document(f, klant, 3, {regel(1, 10)}));
    f.sql(fmt::format("PRAGMA foreign_keys = OFF; UPDATE cards SET KlantID = 999 WHERE CardsHandle IN ({}, {}); "
                      "PRAGMA foreign_keys = ON",
                      drafts[1], drafts[3]));
    const auto vergelijken = [&](bool dicht) {
        EXPECT_EQ(f.waarde("SELECT max(CardsHandle) - min(CardsHandle) < 2 * count(*) FROM cards WHERE CardType = 3"),
                  dicht ? "1" : "0");
        gelijk_aan_vorige_vorm(f, drafts.size() - 2);
    };
    vergelijken(true);
    f.sql("INSERT INTO cards (CardsHandle, MasterID, CardType, KlantID, CardDatum, CardID) VALUES (100000, 100000, 3, 2, "
          "'2023-06-01', 77)");
    drafts.push_back(100000);
    vergelijken(false);
}
