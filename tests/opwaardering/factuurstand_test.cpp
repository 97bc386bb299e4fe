// The final form of the invoice-state view, case by case.
#include <gtest/gtest.h>

#include "opwaardering/factuurstand.h"
#include "legacy.h"

namespace vz {
namespace {

// Each case stores one card with its payments, reads the view's row for that card as a single
// '|'-joined string and compares it with the expected text, so one comparison covers six columns.
TEST(Factuurstand, DefinitieveVorm) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(
        "CREATE TABLE cards (CardsHandle INTEGER PRIMARY KEY, KlantID INTEGER, CardType INTEGER, CardStatus INTEGER, "
        "TotaalBedragInclBTW REAL);"
        "CREATE TABLE cardpayments (UniquePK INTEGER PRIMARY KEY, CardsHandle INTEGER, BedragVoldaan REAL, "
        "DatumVoldaan TEXT, CreditCardsHandle INTEGER);"));
    ASSERT_TRUE(db->exec(factuurstand_sql()));
    // A partial payment of 40 turns status 0 into 9, while status 11 stays 11. Paying 99.995 of
    // 100 leaves half a cent, which counts as paid, yet 12.345678 without payments stays open as
    // 12.3457.
    struct {
        int soort, status;
        double totaal;
        std::vector<std::pair<double, bool>> betalingen;  // amount, by credit note
        const char* stand;  // Voldaan|DoorKlant|Openstaand|IsVoldaan|DatumBetaald|Status
    } gevallen[] = {
        {0, 0, 100, {}, "0|0|100.0|0|-|0"},
        {0, 0, 100, {{40, false}}, "40.0|40.0|60.0|0|-|9"},
        {0, 11, 100, {{40, false}}, "40.0|40.0|60.0|0|-|11"},
        {0, 0, 100, {{100, true}}, "100.0|0|0|1|2024-05-01|1"},
        {0, 0, 100, {{99.995, false}}, "99.995|99.995|0|1|2024-05-01|1"},
        {0, 4, 100, {{30, false}}, "30.0|30.0|0|0|-|4"},
        {0, 5, 100, {{30, false}}, "30.0|30.0|0|0|-|5"},
        {1, 2, 100, {}, "0|0|0|0|-|2"},
        {0, 0, 100, {{150, false}}, "150.0|150.0|0|1|2024-05-01|1"},
        {0, 0, 12.345678, {}, "0|0|12.3457|0|-|0"},
        {0, 8, 100, {}, "0|0|100.0|0|-|8"},
        {0, 17, 0, {}, "0|0|0|1|-|17"},
    };
    // Rows of earlier cases stay in the tables, so the handle must be unique per case; it also
    // numbers the case in a failure message.
    int h = 0;
    for (const auto& g : gevallen) {
        ++h;
        ASSERT_TRUE(db->uitvoeren("INSERT INTO cards VALUES (?1, 7, ?2, ?3, ?4)", h, g.soort, g.status, g.totaal));
        for (const auto& [bedrag, credit] : g.betalingen)
            ASSERT_TRUE(db->uitvoeren("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, DatumVoldaan, CreditCardsHandle) "
                                      "VALUES (?1, ?2, '2024-05-01', ?3)",
                                      h, bedrag, credit ? std::optional<std::int64_t>(999) : std::nullopt));
        // In SQLite, || with a NULL operand gives NULL, hence the IFNULL around the date, which is
        // empty until the card is paid. The text also shows the number type: "100.0" is a real,
        // "0" an integer.
        EXPECT_EQ(legacy::tekst(*db, "SELECT Voldaan || '|' || DoorKlant || '|' || Openstaand || '|' || IsVoldaan || '|' || "
                                     "IFNULL(DatumBetaald, '-') || '|' || Status FROM factuurstand WHERE CardsHandle = " +
                                         std::to_string(h)),
                  g.stand)
            << "geval " << h;
    }
}

}  // namespace
}  // namespace vz
