// Deleting an expense with its bank and inbox links, the new supplier's number and the
// inbox link's refusal and paid dates.
#include <gtest/gtest.h>

#include "bank/koppelen.h"
#include "hulp.h"
#include "uitgaven/inkoopfactuur.h"

namespace vz {
namespace {

using test::Uitgaven;

// Gives a test one company and one bank row with ID 1. Inbox rows are left to the test, since the
// cases differ in which expense a row names and whether it is already paid.
struct Gekoppeld : Uitgaven {
    Gekoppeld() {
        bedrijf(1);
        t.rij("banktransacties", {{"ID", 1}, {"Referentie", "r1"}, {"Datum", "2024-03-01"}, {"Bedrag", -12.1}});
    }
    // An uitgave of -1 means booked to no expense, the value a deletion puts back. Without a datum
    // the paid date is passed as a null Json. The MessageID is built from the key, so keys 7 and 8
    // give "m7" and "m8".
    void inbox(std::int64_t pk, std::int64_t uitgave, bool betaald = false, const char* datum = nullptr) {
        t.rij("peppolinbox", {{"UniquePK", pk}, {"PaymentMasterID", uitgave}, {"IsBetaald", betaald ? 1 : 0},
                              {"BetaaldDatum", datum ? Json(datum) : Json()}, {"XmlContent", ""},
                              {"MessageID", "m" + std::to_string(pk)}});
    }
};

TEST(UitgaveVerwijderen, LinksGaanTerug) {
    Gekoppeld u;
    u.inbox(7, -1);
    auto a = u.opslaan(Uitgaven::invoer({{"peppolInbox", 7}, {"bankTransactie", 1},
                                         {"bijlagenNieuw", Json::array({Json{{"naam", "a.pdf"}, {"data", "eA=="}}})}}));
    ASSERT_TRUE(a.is_object()) << a;
    const std::int64_t id = a["id"];
    // Shows that the save really made the link and marked the row paid; without this the -1
    // expected after the deletion could be a value that never changed.
    EXPECT_EQ(u.tekst("SELECT PaymentMasterID || '/' || IsBetaald FROM peppolinbox"), std::to_string(id) + "/1");
    EXPECT_EQ(Uitgaven::nl([&] { return uitgave_verwijderen(u.db, id); }), Json({{"id", id}}));
    // In SQL, joining text with NULL gives NULL, so IFNULL puts 'leeg' in place of the cleared
    // UitgaveID to keep the status readable.
    EXPECT_EQ(u.tekst("SELECT Status || '/' || IFNULL(UitgaveID, 'leeg') FROM banktransacties"), "nieuw/leeg");
    EXPECT_EQ(u.tekst("SELECT PaymentMasterID FROM peppolinbox"), "-1");
    // Counts cannot be negative, so a sum of 0 proves both tables empty: the lines and the
    // attachment went with the expense.
    EXPECT_EQ(u.tekst("SELECT (SELECT COUNT(*) FROM uitgaveregels) + (SELECT COUNT(*) FROM uitgavebijlagen)"), "0");
}

TEST(UitgaveVerwijderen, VerdwenenUitgaveRoltDeBankTerug) {
    Gekoppeld u;
    // A processed row that still names an expense that is gone (written without the key check).
    u.sql("PRAGMA foreign_keys = OFF; UPDATE banktransacties SET Status = 'verwerkt', UitgaveID = 99;"
          "PRAGMA foreign_keys = ON;");
    EXPECT_EQ(Uitgaven::nl([&] { return uitgave_verwijderen(u.db, 99); }), "Deze uitgave bestaat niet (meer).");
    // The row must still name expense 99 after the refusal: a bank link released during the failed
    // deletion may not stay released.
    EXPECT_EQ(u.tekst("SELECT Status || '/' || UitgaveID FROM banktransacties"), "verwerkt/99");
    // The refusal must also close its transaction, or later work on this connection would still
    // run inside it.
    EXPECT_FALSE(u.db.in_transactie());
}

TEST(UitgaveVerwijderen, ZonderBankOfInboxTabel) {
    Gekoppeld u;
    auto a = u.opslaan(Uitgaven::invoer());
    // The expense is saved while both tables exist and they are dropped afterwards, so this tests
    // the deletion alone: a missing link table must not stop it.
    u.sql("DROP TABLE banktransacties; DROP TABLE peppolinbox;");
    EXPECT_EQ(Uitgaven::nl([&] { return uitgave_verwijderen(u.db, a["id"].get<std::int64_t>()); }), Json({{"id", a["id"]}}));
}

TEST(LeverancierAanmaken, NummerUitMinimumOfHoogste) {
    // The new number is the larger of the configured minimum and the highest number plus one: 1000
    // with highest 1500 gives 1501, and 0 with no customers gives 1. A hoogste of 0 means that no
    // customer is added.
    const struct {
        std::int64_t minimaal, hoogste, verwacht;
    } gevallen[] = {{1000, 0, 1000}, {1000, 1500, 1501}, {0, 0, 1}, {0, 12, 13}};
    Uitgaven u;
    for (const auto& g : gevallen) {
        // The cases share one database. Without this reset the 1501 made in the second case would
        // still be the highest in the third, which expects 1.
        u.sql("DELETE FROM klantemail; DELETE FROM klantlocaties; DELETE FROM klanten; DELETE FROM config;");
        u.t.rij("config", {{"MinimalKlantID", g.minimaal}});
        if (g.hoogste > 0) {
            u.klant(g.hoogste, "Oud");
        }
        auto k = Uitgaven::nl([&] { return leverancier_aanmaken(u.db, Json{{"naam", "N"}, {"land", "be"}}, "T"); });
        EXPECT_EQ(k, g.verwacht) << g.minimaal << " " << g.hoogste;
        EXPECT_EQ(u.tekst("SELECT VisibilityFilter || '/' || IsBedrijf || '/' || IsShowCardLinesInclBTW FROM klanten "
                          "WHERE KlantID = " + std::to_string(g.verwacht)),
                  "2/1/0");
        // The country is passed in lower case as "be". The expected code is read from landen
        // instead of being written out, so the check follows the case stored there.
        EXPECT_EQ(u.tekst("SELECT IFNULL(l.CountryLetterCode, '') FROM klantlocaties k JOIN landen l ON l.ID = k.LandID "
                          "WHERE k.KlantID = " + std::to_string(g.verwacht) + " AND k.IsHoofdLocatie = 1"),
                  u.tekst("SELECT CountryLetterCode FROM landen WHERE CountryLetterCode = 'BE' COLLATE NOCASE"));
    }
    EXPECT_EQ(Uitgaven::nl([&] { return leverancier_aanmaken(u.db, Json{{"naam", "  "}}, "T"); }),
              "De nieuwe leverancier heeft geen naam.");
}

TEST(PeppolinboxKoppelen, GeboektOpEenAndereUitgave) {
    Gekoppeld u;
    auto a = u.opslaan(Uitgaven::invoer());
    auto b = u.opslaan(Uitgaven::invoer());
    u.inbox(7, a["id"]);
    // Row 7 already belongs to expense a, so saving b with it is refused, and the row must keep
    // naming a.
    EXPECT_EQ(u.opslaan(Uitgaven::invoer({{"id", b["id"]}, {"peppolInbox", 7}})),
              "Deze PEPPOL-factuur is intussen al geboekt (op een andere werkplek?).");
    EXPECT_EQ(u.tekst("SELECT PaymentMasterID FROM peppolinbox"), a["id"].dump());
    // The same expense may save again; a row booked to an expense that is gone is free.
    EXPECT_TRUE(u.opslaan(Uitgaven::invoer({{"id", a["id"]}, {"peppolInbox", 7}})).is_object());
    u.sql("PRAGMA foreign_keys = OFF; UPDATE peppolinbox SET PaymentMasterID = 99;");
    EXPECT_TRUE(u.opslaan(Uitgaven::invoer({{"id", b["id"]}, {"peppolInbox", 7}, {"betaald", false}})).is_object());
    // Saving b as unpaid takes over the row and leaves it unpaid without a date, hence "/0/leeg"
    // after the ID.
    EXPECT_EQ(u.tekst("SELECT PaymentMasterID || '/' || IsBetaald || '/' || IFNULL(BetaaldDatum, 'leeg') FROM peppolinbox"),
              b["id"].dump() + "/0/leeg");
    // No inbox row 8 exists. An unknown row gets the same message as one booked elsewhere.
    EXPECT_EQ(u.opslaan(Uitgaven::invoer({{"peppolInbox", 8}})),
              "Deze PEPPOL-factuur is intussen al geboekt (op een andere werkplek?).");
}

TEST(PeppolinboxKoppelen, BankLinkZetBeideRijenBetaald) {
    Gekoppeld u;
    // Saved as unpaid on purpose: nieuw_betaald can be true below because the bank link is what
    // makes the expense paid.
    auto a = u.opslaan(Uitgaven::invoer({{"betaald", false}}));
    const std::int64_t id = a["id"];
    u.inbox(7, id);
    u.inbox(8, id, true, "2024-01-05");
    // The return type is spelled out because the lambda returns both an error and a Json, from
    // which no single type can be deduced.
    auto k = Uitgaven::nl([&]() -> Uitkomst<Json> {
        auto r = bank_koppelen_uitgave(u.db, 1, id, [](Db& d, std::int64_t x) {
            // No inbox row is named here, only the expense x, and still both rows booked to it
            // must end up paid.
            return peppolinbox_koppelen(d, std::nullopt, x, 0, true);
        });
        if (!r) return fout(r.error());
        return Json{{"titel", r->titel}, {"nieuw", r->nieuw_betaald}};
    });
    EXPECT_EQ(k, Json({{"titel", "Papier"}, {"nieuw", true}}));
    // The comparison gives 1 when the date is right: today's local date for row 7, which had none,
    // and the existing 2024-01-05 for row 8, which must not be overwritten. So "7:1:1" reads as
    // key, paid, date correct.
    EXPECT_EQ(u.tekst("SELECT group_concat(UniquePK || ':' || IsBetaald || ':' || (BetaaldDatum = "
                      "CASE UniquePK WHEN 7 THEN date('now', 'localtime') ELSE '2024-01-05' END), ',') FROM peppolinbox"),
              "7:1:1,8:1:1");
    EXPECT_EQ(Uitgaven::nl([&]() -> Uitkomst<Json> {
                  auto r = bank_koppelen_uitgave(u.db, 2, id, nullptr);
                  if (!r) return fout(r.error());
                  return Json();
              }),
              "Deze transactie bestaat niet (meer).");
}

}  // namespace
}  // namespace vz
