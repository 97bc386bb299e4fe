// The documents a packing slip can be made of, through the opdracht on a real database.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/opdrachtframe.h"
#include "etiketten/pakbon.h"

using namespace vz;
using namespace vz::test;

namespace {

void klant(TestDb& t, std::int64_t id, const char* bedrijf, const char* naam) {
    t.rij("klanten", {{"KlantID", id}, {"Bedrijfsnaam", bedrijf}, {"VolledigeNaam", naam}});
}

void document(TestDb& t, std::int64_t handle, Json kop = Json::object()) {
    Json w{{"CardsHandle", handle},      {"MasterID", handle},    {"CardType", 0},
           {"KlantID", 1},               {"CompanyID", 1},        {"CardDatum", "2026-03-01"},
           {"FullCardID", "F-" + std::to_string(handle)}, {"CardID", handle}};
    for (auto& [k, v] : kop.items()) w[k] = v;
    t.rij("cards", w);
}

void regel(TestDb& t, std::int64_t handle, Json velden) {
    static int volgorde = 0;
    Json w{{"CardsHandle", handle}, {"SortOrder", ++volgorde}, {"Hoeveelheid", 1}};
    for (auto& [k, v] : velden.items()) w[k] = v;
    t.rij("cardlines", w);
}

struct Documenten : OpdrachtFrame {
    explicit Documenten(const std::function<void(TestDb&)>& vooraf)
        : OpdrachtFrame(
              [&](TestDb& t) {
                  t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}});
                  klant(t, 1, "  Bakkerij Jansen ", "Piet Jansen");
                  vooraf(t);
              },
              registreer_pakbon) {}
    Json lijst(std::int64_t handle, Taal taal = NL) {
        return vraag("pakbon_documenten", {{"cardsHandle", handle}}, taal);
    }
    static std::vector<std::int64_t> handles(const Json& a) {
        std::vector<std::int64_t> h;
        for (const auto& d : a["documenten"]) h.push_back(d["cardsHandle"].get<std::int64_t>());
        return h;
    }
};

}  // namespace

TEST(PakbonDocumenten, TheNewest200OfTheCustomer) {
    Documenten f([](TestDb& t) {
        klant(t, 2, "Ander", "");
        ASSERT_TRUE(t.db.exec("BEGIN"));
        for (int h = 1; h <= 250; ++h) {
            char datum[16];
            std::snprintf(datum, sizeof datum, "2026-01-%02d", 1 + h % 20);
            document(t, h, {{"CardDatum", datum}, {"CardType", h % 3 == 0 ? 1 : h % 3 == 1 ? 0 : 4}});
        }
        document(t, 300, {{"KlantID", 2}, {"CardDatum", "2027-01-01"}});
        ASSERT_TRUE(t.db.exec("COMMIT"));
    });
    Json a = f.lijst(1);
    std::vector<std::int64_t> verwacht;
    for (int h = 1; h <= 250; ++h) verwacht.push_back(h);
    std::sort(verwacht.begin(), verwacht.end(), [](std::int64_t x, std::int64_t y) {
        return std::pair(x % 20, x) > std::pair(y % 20, y);  // date, then handle, descending
    });
    verwacht.resize(200);
    EXPECT_EQ(Documenten::handles(a), verwacht);
    EXPECT_EQ(a["klantId"], 1);
    EXPECT_EQ(a["klant"], "Bakkerij Jansen");
}

TEST(PakbonDocumenten, OnlyDocumentsThatCanGoOnASlip) {
    Documenten f([](TestDb& t) {
        document(t, 10);                                                         // invoice
        document(t, 11, {{"CardType", 3}});                                      // draft
        document(t, 12, {{"CardStatus", 5}});                                    // base of a schedule
        document(t, 13);                                                         // still being made
        document(t, 14, {{"CardType", 0}, {"CardStatus", 4}, {"FullCardID", ""}, {"CardID", 77}});  // credit note
        document(t, 15, {{"CardType", 1}, {"CardStatus", 5}});                   // a quote of status 5 stays
        document(t, 16, {{"CardType", 4}, {"CardDatum", "2026-02-01"}});
        document(t, 17, {{"CardType", 2}});
        t.rij("cardsindemaak", {{"CardsHandle", 13}, {"Sessie", "s9"}, {"Begonnen", "2026-03-01 10:00"}});
    });
    for (std::int64_t geopend : {11, 12, 13}) {
        Json a = f.lijst(geopend, EN);
        EXPECT_EQ(Documenten::handles(a), (std::vector<std::int64_t>{15, 14, 10, 16})) << geopend;
        EXPECT_EQ(a["klant"], "Bakkerij Jansen");
    }
    Json a = f.lijst(10, DE);
    const Json& credit = a["documenten"][1];
    EXPECT_EQ(credit["nummer"], "77");  // an empty full number shows the number
    EXPECT_EQ(credit["soort"], "Rechnung");
    EXPECT_EQ(credit["status"], 4);
    EXPECT_EQ(credit["statusTekst"], f.waarde("SELECT StatusText FROM cardstatus WHERE CardStatus = 4"));
    EXPECT_EQ(credit["datum"], "01-03-2026");
    EXPECT_EQ(a["documenten"][0]["soort"], "Angebot");
    EXPECT_EQ(a["documenten"][3]["soort"], "Auftragsbestätigung");
    EXPECT_EQ(f.lijst(16, EN)["documenten"][3]["soort"], "Order confirmation");
}

TEST(PakbonDocumenten, LinesCountedForTheSlip) {
    Documenten f([](TestDb& t) {
        document(t, 20);
        regel(t, 20, {{"IsTextRegel", 1}, {"Omschrijving", "tekst"}});
        regel(t, 20, {{"IsKortingRegel", 1}});
        regel(t, 20, {{"HideOnPrint", 1}});
        regel(t, 20, {{"CardLineType", 1}});
        document(t, 21);
        regel(t, 21, {{"Omschrijving", "stoel"}});
        regel(t, 21, {{"Omschrijving", "montage"}, {"IsDienst", 1}});
        regel(t, 21, {{"HideOnPrint", 1}});
    });
    Json a = f.lijst(20);
    ASSERT_EQ(a["documenten"].size(), 2u) << a;
    EXPECT_EQ(a["documenten"][0]["cardsHandle"], 21);
    EXPECT_EQ(a["documenten"][0]["regels"], 2);
    EXPECT_EQ(a["documenten"][1]["regels"], 0);
}

TEST(PakbonDocumenten, CustomerNameAndMissingDocuments) {
    Documenten f([](TestDb& t) {
        klant(t, 3, "   ", "Anna de Vries");
        document(t, 30, {{"KlantID", 3}});
        klant(t, 4, "Weg", "");
        document(t, 12, {{"KlantID", 4}});
    });
    EXPECT_EQ(f.lijst(30)["klant"], "Anna de Vries");
    EXPECT_EQ(f.vraag("pakbon_documenten", Json::object()), "cardsHandle ontbreekt");
    EXPECT_EQ(f.vraag("pakbon_documenten", {{"cardsHandle", "30"}}), "cardsHandle ontbreekt");
    EXPECT_EQ(f.lijst(999), "Document 999 bestaat niet (meer).");
    f.sql("PRAGMA foreign_keys = OFF; DELETE FROM klanten WHERE KlantID = 4; PRAGMA foreign_keys = ON");
    EXPECT_EQ(f.lijst(12), "Document 12 bestaat niet (meer).");
    EXPECT_EQ(f.lijst(12, EN), "Document 12 no longer exists.");
}

// A status the list cannot read leaves that document out; a failure of the database while the
// rows are read is the answer, never a shortened list.
TEST(PakbonDocumenten, UnreadableRowsAndDatabaseFailures) {
    Documenten f([](TestDb& t) {
        for (int h = 40; h <= 43; ++h) document(t, h, {{"CardDatum", "2026-03-0" + std::to_string(h - 39)}});
    });
    f.sql("DROP VIEW factuurstand; CREATE VIEW factuurstand AS SELECT CardsHandle, KlantID, CASE CardsHandle "
          "WHEN 42 THEN 'open' ELSE CardStatus END AS Status FROM cards");
    EXPECT_EQ(Documenten::handles(f.lijst(40)), (std::vector<std::int64_t>{43, 41, 40}));
    f.sql("DROP VIEW factuurstand; CREATE VIEW factuurstand AS SELECT CardsHandle, KlantID, CASE CardsHandle "
          "WHEN 41 THEN json('{') ELSE CardStatus END AS Status FROM cards");
    Json a = f.lijst(40);
    ASSERT_TRUE(a.is_string()) << a;
    EXPECT_NE(a.get<std::string>().find("malformed JSON"), std::string::npos) << a;
}

// The goods of a quote that became an order confirmation or invoice (or of an order that became
// an invoice) are on that document: the list offers the newer document, not the old one beside
// it, so the slips and the combined list hold each item once.
TEST(PakbonDocumenten, ADocumentTurnedIntoAnotherIsNotOfferedBesideIt) {
    Documenten f([](TestDb& t) {
        klant(t, 2, "Ander", "");
        // A quote made into an order, and that order made into an invoice.
        document(t, 50, {{"CardType", 1}, {"FullCardID", "R2026-1"}, {"CardStatus", 15}});
        document(t, 51, {{"CardType", 4}, {"CardsHandleToOfferte", 50}});
        document(t, 52, {{"CardType", 0}, {"CardsHandleToOfferte", 51}});
        // A quote whose order is still being made, and one whose order went to another customer.
        document(t, 53, {{"CardType", 1}});
        document(t, 54, {{"CardType", 4}, {"CardsHandleToOfferte", 53}});
        t.rij("cardsindemaak", {{"CardsHandle", 54}, {"Sessie", "s9"}, {"Begonnen", "2026-03-01 10:00"}});
        document(t, 55, {{"CardType", 1}});
        document(t, 56, {{"CardType", 4}, {"KlantID", 2}, {"CardsHandleToOfferte", 55}});
        // A quote made straight into an invoice; an order whose invoice is a schedule's base.
        document(t, 57, {{"CardType", 1}});
        document(t, 58, {{"CardType", 0}, {"CardsHandleToOfferte", 57}});
        document(t, 59, {{"CardType", 4}});
        document(t, 60, {{"CardType", 0}, {"CardStatus", 5}, {"CardsHandleToOfferte", 59}});
        // An invoice pointing at itself is still offered.
        document(t, 61, {{"CardType", 0}, {"CardsHandleToOfferte", 61}});
        document(t, 62, {{"CardType", 1}});
    });
    const std::vector<std::int64_t> verwacht{62, 61, 59, 58, 55, 53, 52};
    for (std::int64_t geopend : {50, 51, 52}) EXPECT_EQ(Documenten::handles(f.lijst(geopend)), verwacht) << geopend;
    // Once the order is gone the quote is offered again.
    f.sql("DELETE FROM cards WHERE CardsHandle IN (51, 52)");
    EXPECT_EQ(Documenten::handles(f.lijst(50)), (std::vector<std::int64_t>{62, 61, 59, 58, 55, 53, 50}));
}
