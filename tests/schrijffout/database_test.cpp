// Disk full and I/O errors inside the database's own writes: every xWrite, xSync and
// xTruncate of an operation fails in turn, and the database stays whole and usable.
#include <gtest/gtest.h>

#include "armframe.h"
#include "lus.h"
#include "verkoopframe.h"

using namespace vz;
using namespace vz::test;

namespace {

Json regel(double aantal, double prijs) {
    return Json{{"hoeveelheid", aantal}, {"prijs", prijs}, {"pct", 21}, {"omschrijving", "Werk"}};
}

}  // namespace

// A new invoice takes the next number when it is made and gets its lines when it is saved.
// A failure in either leaves no number taken twice nor skipped: the invoice is not there, or
// there as made, unsaved; the next try finishes it under the number that follows.
TEST(Schrijffout, FactuurMetNummering) {
    lus("new invoice with numbering, saved", [](const Storing& f) -> std::uint64_t {
        VerkoopFrame v;
        v.klant(1);
        // one invoice before, so that the number follows an earlier one
        Json a = v.opslaan(v.nieuw(1), {regel(1, 10)});
        EXPECT_TRUE(a.is_object()) << a;
        const std::int64_t nummer_voor = std::stoll(v.waarde("SELECT MAX(CardID) FROM cards WHERE CardType = 0"));
        const std::string kaarten_voor = v.waarde("SELECT COUNT(*) || '/' || IFNULL(SUM(TotaalBedragInclBTW), 0) FROM cards");

        // made, opened for editing and saved, as the window does
        std::optional<std::int64_t> h;
        auto maken_en_opslaan = [&]() -> Json {
            if (!h) {
                Json n = v.vraag("factuur_nieuw", {{"klantId", 1}, {"soort", 0}}, NL);
                if (!n.is_object()) return n;
                h = n["cardsHandle"].get<std::int64_t>();
            }
            Json open = v.vraag("factuur", {{"cardsHandle", *h}, {"bewerken", true}}, NL);
            if (!open.is_object()) return open;
            return v.vraag("factuur_opslaan",
                           {{"cardsHandle", *h}, {"versie", open["versie"]}, {"kop", {{"datum", open["kop"]["CardDatum"]}}},
                            {"regels", Json{regel(2, 50)}}},
                           NL);
        };
        std::uint64_t geteld = 0;
        {
            Wapen w(f.n, f.fout, f.blijvend);
            a = maken_en_opslaan();
            geteld = schrijffout::geteld();
        }
        if (f.n == 0) {
            EXPECT_TRUE(a.is_object()) << a;
            return geteld;
        }
        melding_verwacht(a, f);
        EXPECT_EQ(db_heel(v.t.pad.string()), "ok");
        EXPECT_EQ(v.waarde("PRAGMA integrity_check"), "ok");
        if (!h) {
            EXPECT_EQ(v.waarde("SELECT COUNT(*) || '/' || IFNULL(SUM(TotaalBedragInclBTW), 0) FROM cards"), kaarten_voor);
        } else {
            EXPECT_EQ(v.waarde(fmt::format("SELECT CardID || '/' || (IFNULL(TotaalBedragInclBTW, 0) = 0) FROM cards WHERE "
                                           "CardsHandle = {}",
                                           *h)),
                      std::to_string(nummer_voor + 1) + "/1");
        }
        // the next try, with the disk free again, finishes it under the next number
        a = maken_en_opslaan();
        EXPECT_TRUE(a.is_object()) << a;
        EXPECT_EQ(v.waarde("SELECT COUNT(*) || '/' || MAX(CardID) || '/' || SUM(TotaalBedragInclBTW) FROM cards WHERE CardType = 0"),
                  fmt::format("{0}/{0}/133.1", nummer_voor + 1));
        EXPECT_EQ(db_heel(v.t.pad.string()), "ok");
        return geteld;
    });
}

// A credit note of a whole invoice, made (it takes the next number of the invoice series)
// and saved (the invoice becomes credited). A failure in either leaves no number taken twice
// nor skipped and the invoice as open as before: the credit note is not there, or there as
// made, unsaved; the next try finishes it under the number that follows.
TEST(Schrijffout, Creditnota) {
    lus("credit note of an invoice, saved", [](const Storing& f) -> std::uint64_t {
        VerkoopFrame v;
        v.klant(1);
        const std::int64_t factuur = v.nieuw(1);
        Json a = v.opslaan(factuur, {regel(1, 100)});
        EXPECT_TRUE(a.is_object()) << a;
        const std::string reeks = "SELECT COUNT(*) || '/' || MAX(CardID) FROM cards WHERE CardType = 0";
        const std::string status = fmt::format("SELECT CardStatus FROM cards WHERE CardsHandle = {}", factuur);
        std::optional<std::int64_t> credit;
        auto crediteren_en_opslaan = [&]() -> Json {
            if (!credit) {
                Json c = v.vraag("factuur_crediteren", {{"cardsHandle", factuur}}, NL);
                if (!c.is_object()) return c;
                credit = c["cardsHandle"].get<std::int64_t>();
            }
            Json doc = v.vraag("factuur", {{"cardsHandle", *credit}}, NL);
            if (!doc.is_object()) return doc;
            std::vector<Json> regels;
            for (const auto& r : doc["regels"]["rows"]) regels.push_back(Json{{"uniquePk", r[0]}});
            return v.opslaan(*credit, regels);
        };
        std::uint64_t geteld = 0;
        {
            Wapen w(f.n, f.fout, f.blijvend);
            a = crediteren_en_opslaan();
            geteld = schrijffout::geteld();
        }
        if (f.n == 0) {
            EXPECT_TRUE(a.is_object()) << a;
            EXPECT_EQ(v.waarde(status), "4");
            return geteld;
        }
        melding_verwacht(a, f);
        EXPECT_EQ(db_heel(v.t.pad.string()), "ok");
        EXPECT_EQ(v.waarde(status), "0") << "credited by a credit note answered as failed";
        EXPECT_EQ(v.waarde("SELECT COUNT(*) FROM cardpayments"), "0");
        if (!credit) {
            EXPECT_EQ(v.waarde(reeks), "1/1");
        } else {
            EXPECT_EQ(v.waarde(reeks), "2/2");
            EXPECT_EQ(v.waarde(fmt::format("SELECT COUNT(*) FROM cardsindemaak WHERE CardsHandle = {}", *credit)), "1")
                << "saved, though answered as failed";
        }
        a = crediteren_en_opslaan();
        EXPECT_TRUE(a.is_object()) << a;
        EXPECT_EQ(v.waarde(reeks), "2/2");
        EXPECT_EQ(v.waarde(status), "4");
        EXPECT_EQ(v.waarde(fmt::format("SELECT TotaalBedragInclBTW FROM cards WHERE CardsHandle = {}", credit.value_or(0))),
                  "-121.0");
        EXPECT_EQ(db_heel(v.t.pad.string()), "ok");
        return geteld;
    });
}

// A payment in full: after a failure the invoice is as unpaid as before, after the next try
// paid, with the one payment.
TEST(Schrijffout, Betaling) {
    lus("registering a payment", [](const Storing& f) -> std::uint64_t {
        ArmFrame b([](TestDb& t) {
            t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}});
            t.rij("klanten", {{"KlantID", 7}, {"Bedrijfsnaam", "Klant"}});
            t.rij("cards", {{"CardsHandle", 1}, {"MasterID", 1}, {"KlantID", 7}, {"CompanyID", 1}, {"CardType", 0},
                            {"CardStatus", 0}, {"CardID", 1}, {"FullCardID", "F-1"}, {"CardDatum", "2024-05-01"},
                            {"TotaalBedragInclBTW", 100}});
        });
        const Json args = {{"cardsHandle", 1}, {"datum", "2024-06-01"}, {"bedrag", 100}};
        const std::string toestand = "SELECT COUNT(*) || '/' || IFNULL(SUM(BedragVoldaan), 0) FROM cardpayments";
        Json a;
        std::uint64_t geteld = 0;
        {
            Wapen w(f.n, f.fout, f.blijvend);
            a = b.vraag("betaling_registreren", args, NL);
            geteld = schrijffout::geteld();
        }
        if (f.n == 0) {
            EXPECT_TRUE(a.is_object()) << a;
            return geteld;
        }
        melding_verwacht(a, f);
        EXPECT_EQ(db_heel(b.t.pad.string()), "ok");
        EXPECT_EQ(b.waarde(toestand), "0/0");
        EXPECT_EQ(b.vraag("betalingen", {{"cardsHandle", 1}})["factuur"]["status"], 0);
        EXPECT_EQ(b.meldingen(), Json::array()) << "no notice after a failure";
        a = b.vraag("betaling_registreren", args, NL);
        EXPECT_TRUE(a.is_object()) << a;
        EXPECT_EQ(a.is_object() ? a["factuur"]["status"] : Json(), 1);
        EXPECT_EQ(b.waarde(toestand), "1/100.0");
        EXPECT_EQ(db_heel(b.t.pad.string()), "ok");
        return geteld;
    });
}
