// The customers' list's first screenful: the head of the whole list as the page sorts it, on
// every column it can be sorted on first, both ways, for every length, with ties among equal
// names, and the figures of those customers as the whole list gives them.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/paginavolgorde.h"
#include "klant/klant.h"
#include "lijsteneerste.h"
#include "testdb.h"

using namespace vz;
using vz::test::tabel_van;

namespace {

// Names the collator orders otherwise than their bytes: case, accents, numbers by value and
// with leading zeros, punctuation, empty and missing, long numbers, and several that tie.
const char* const NAMEN[] = {
    "Bedrijf 10 B.V.", "bedrijf 9 b.v.", "Bedrijf 9 B.V.", "", "BEDRIJF 9 B.V.", "Éclair", "eclair", "Eclair",
    "Product nummer 02", "Product nummer 2", "Product nummer 10", "x-1", "x.1", "x 1", "x1", "ijs", "IJs",
    "Zoë", "zoe", "12345678901234567890", "9", "0", "00", "Straße", "strasse", "Œuvre", "oeuvre", "naïef",
    "a_b", "a-b", "Ångström", "angstrom", "1111111111111111111111111111111111111111111",
    // Told from their first characters, or not: what follows a number or a difference.
    "Bedrijf 9", "bedrijf 9 Ã¼", "Bedrijf 9Ì", "Bedrijf 9Ù£", "Bedrijf 1", "Bedrijf 1.5",
    "Bedrijf 10a", "bedrijf 9a", "Bedrijf", "Bedrijf-9", "Bedrijf 009", "Bedrijf 0", "Bedrijf bÃ©", "Bedrijf ba",
};

}  // namespace

TEST(KlantenEerste, IsDeKopVanDeHeleLijstInDeVolgordeVanDePagina) {
    test::TestDb t;
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < std::size(NAMEN); ++i) {
        const std::string n = std::to_string(i);
        Json k = {{"Bedrijfsnaam", NAMEN[i]}, {"VolledigeNaam", NAMEN[(i * 7) % std::size(NAMEN)]},
                  {"Telefoon_WERK", i % 3 ? "06-" + std::to_string(100 - i % 5) : ""}};
        if (i % 4) k["_locaties"] = {{{"Adres", "Weg " + std::to_string(i % 6)}, {"Plaats", NAMEN[(i * 3) % std::size(NAMEN)]},
                                      {"Postcode", i % 2 ? "1234 AB" : "1234 ab"}}};
        if (i % 5 == 1) k["_emails"] = {{{"Email", "k" + n + "@x.nl"}}, {{"Email", "b" + n + "@x.nl"}}};
        auto r = klant_opslaan_transactie(t.db, k);
        ASSERT_TRUE(r) << r.error();
        ids.push_back(r->klant_id);
    }
    // One hidden, which neither list shows; invoices (open, paid, credited) for some, and a
    // turnover period, so that every figure of a row is one of its own.
    ASSERT_TRUE(klant_opslaan_transactie(t.db, {{"Bedrijfsnaam", "Aaa verborgen"}, {"VisibilityFilter", 3}}));
    int master = 900000;
    for (std::size_t i = 0; i < ids.size(); i += 2)
        for (const auto& [status, bedrag] : {std::pair{0, 100.25}, std::pair{2, 0.0}, std::pair{4, -20.5}})
            t.rij("cards", {{"MasterID", ++master}, {"CardID", master}, {"KlantID", ids[i]}, {"CardType", 0},
                            {"CardStatus", status}, {"CardDatum", "2020-01-1" + std::to_string(i % 10)},
                            {"TotaalBedragInclBTW", bedrag}, {"TotaalBedragExclBTW", bedrag}});
    t.rij("klantsettings", {{"OmzetPeriodeDateStart", 43831}, {"OmzetPeriodeDateEnd", 43861}});

    const Json heel = tabel_van(klanten_tabel(t.db));
    ASSERT_TRUE(heel.is_object());
    const std::size_t n = heel["rows"].size();
    ASSERT_EQ(n, std::size(NAMEN));
    const auto& c = heel["columns"];
    for (const char* veld : {"", "KlantID", "Bedrijfsnaam", "VolledigeNaam", "Adres", "Postcode", "Woonplaats", "Telefoon_WERK"}) {
        const std::size_t k = std::find(c.begin(), c.end(), veld) - c.begin();
        for (const int richting : {1, -1}) {
            SCOPED_TRACE(std::string(veld) + " " + std::to_string(richting));
            // The page's order: a stable sort of the whole list's rows.
            const std::vector<Json> verwacht =
                *veld ? test::in_paginavolgorde(heel["rows"], k, std::string_view(veld) == "KlantID", richting)
                      : std::vector<Json>(heel["rows"].begin(), heel["rows"].end());
            for (const std::size_t eerste : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{5}, n - 1, n, n + 5}) {
                SCOPED_TRACE(eerste);
                const std::optional<std::string> v = *veld ? std::optional<std::string>(veld) : std::nullopt;
                const Json deel = tabel_van(klanten_eerste(t.db, static_cast<std::int64_t>(eerste), v, richting, true));
                ASSERT_TRUE(deel.is_object());
                EXPECT_EQ(deel["columns"], c);
                ASSERT_EQ(deel["rows"].size(), std::min(eerste, n));
                for (std::size_t i = 0; i < deel["rows"].size(); ++i) EXPECT_EQ(deel["rows"][i], verwacht[i]) << i;
                EXPECT_EQ(deel["aantal"], n);
                EXPECT_EQ(deel["sommen"], Json::object());
                const Json rijen = tabel_van(klanten_eerste(t.db, static_cast<std::int64_t>(eerste), v, richting, false));
                EXPECT_EQ(rijen["rows"], deel["rows"]);
                EXPECT_FALSE(rijen.contains("aantal"));
            }
        }
    }
    // The figures are those of the whole list (a customer with invoices among the first).
    const Json een = tabel_van(klanten_eerste(t.db, 1, std::nullopt, 1, false));
    ASSERT_EQ(een["rows"].size(), 1u);
    EXPECT_EQ(een["rows"][0][15], 3);
    EXPECT_GT(een["rows"][0][14].get<std::int64_t>(), 1000);
    EXPECT_EQ(een["rows"][0], heel["rows"][0]);
    // A column the first screenful cannot be chosen on is a failure, not another order.
    EXPECT_FALSE(klanten_eerste(t.db, 5, std::string("NumberOfCards"), 1, false));
}

// The page's key orders as the collator does wherever it covers both texts.
TEST(KlantenEerste, DeSnelleSleutelOrdentAlsDeCollator) {
    std::vector<std::string> teksten(std::begin(NAMEN), std::end(NAMEN));
    for (const char* s : {"a b", "a  b", "a.b", "a-b", "x10", "x9", "x09", "b", "B", "-", ".", " ", "1.5", "10.5"})
        teksten.emplace_back(s);
    int gedekt = 0;
    for (const auto& a : teksten)
        for (const auto& b : teksten) {
            const auto ka = snel_sleutel(a), kb = snel_sleutel(b);
            if (!ka || !kb) continue;
            ++gedekt;
            const int sleutel = *ka < *kb ? -1 : *ka > *kb ? 1 : 0;
            // An accent in front leaves the key out: the collator alone compares them.
            const int collator = paginavolgorde_vergelijk("\xc3\xa9" + a, "\xc3\xa9" + b);
            EXPECT_EQ(sleutel, collator) << a << " | " << b;
        }
    EXPECT_GT(gedekt, 100);
}
