// Online approval of quotes against a stand-in of the maker's service on 127.0.0.1: when a
// link is registered, re-registered or handed out again, what the registration carries, and
// how the fetched answers change quotes, rows and logs exactly once.
#include <stdlib.h>

#include <memory>

#include <gtest/gtest.h>

#include "backup/meldpunt.h"
#include "document/testdb.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "termijnen/arms_offerteakkoord.h"
#include "termijnen/offerteakkoord.h"
#include "schemavrij.h"
#include "vz/versie.h"

using namespace vz;

namespace {

class AkkoordTest : public ::testing::Test {
protected:
    test::Meldpunt dienst;
    test::TestDb t;
    // Declared after t and so destroyed before it, which closes this connection before the test
    // database goes.
    std::unique_ptr<DatabaseStaat> staat;
    SessieRegister sessies;
    // Read at the moment a request comes in, so a test can change it after SetUp.
    Json status_antwoord = Json{{"offertes", Json::array()}};

    void SetUp() override {
        staat.reset(new DatabaseStaat{t.pad.string(), std::move(*Db::openen(t.pad.string())), {}, nullptr, {}});
        staat->db.schema_vergrendelen();
        // Clears the tables so that company 3 and customer 9 are the ones the quotes meet.
        sql("DELETE FROM company; DELETE FROM klanten;");
        t.rij("company", {{"CompanyID", 3}, {"CompanyName", "  Bouw BV "}});
        t.rij("companyemail", {{"CompanyID", 3}, {"AfzenderEmailAdres", ";a@x.nl, b@y.nl"}});
        t.rij("klanten", {{"KlantID", 9}, {"Bedrijfsnaam", "Klant"}});
        dienst.antwoorden([this](const test::Ontvangen& o) -> test::Meldpunt::Antwoord {
            const Json v = Json::parse(o.inhoud);
            if (v["action"] == "offerte_status") return {200, status_antwoord.dump()};
            return {200, "{\"ok\":true}"};
        });
    }
    void sql(const std::string& s) { ASSERT_TRUE(test::schema_sql(t.db, s)) << s << ": " << t.db.fouttekst(); }
    // Makes a card that is a quote unless type says otherwise. FullCardID stays empty and CardID
    // is 100 plus the handle, so quote 5 is expected to appear as number 105.
    std::int64_t offerte(std::int64_t handle, double incl, const std::string& geldig = "2025-01-31", int type = 1,
                         int status = 2, int taal = 1) {
        t.rij("cards", {{"CardsHandle", handle}, {"MasterID", handle}, {"CardType", type}, {"CardStatus", status},
                        {"KlantID", 9}, {"CompanyID", 3}, {"CardID", 100 + handle}, {"FullCardID", ""},
                        {"LanguageID", taal}, {"VervalDatum", geldig}, {"TotaalBedragInclBTW", incl}});
        return handle;
    }
    // Makes a link row as an earlier registration would have left it. The values are pasted into
    // the SQL, so they may not contain quotes; gemaakt is an SQL expression, which lets a test
    // give the row an age.
    void rij(std::int64_t handle, const std::string& token, double bedrag, const std::string& status,
             const std::string& geldig = "2025-01-31", const std::string& sleutel = std::string(32, 'k'),
             const std::string& gemaakt = "datetime('now', 'localtime')") {
        sql("INSERT INTO offerteakkoord (CardsHandle, Token, Sleutel, Bedrag, GeldigTot, Status, DateCreate, KlantNaam, "
            "KlantOpmerking, KlantIP) VALUES (" + std::to_string(handle) + ", '" + token + "', '" + sleutel + "', " +
            std::to_string(bedrag) + ", '" + geldig + "', '" + status + "', " + gemaakt + ", '', '', '')");
    }
    // First column of the first row as text. No row, a failed step and a stored null all give
    // "NULL", so a test that must tell them apart needs another query.
    std::string waarde(const std::string& q) {
        auto s = t.db.prepare(q);
        auto r = s->stap();
        if (!r || !*r || s->is_null(0)) return "NULL";
        return s->tekst(0);
    }
    // The requests since the start of the test, oldest first. The list keeps growing, so later
    // checks compare sizes or take the last one.
    std::vector<Json> verzoeken() {
        std::vector<Json> uit;
        for (const auto& o : dienst.ontvangen()) uit.push_back(Json::parse(o.inhoud));
        return uit;
    }
    // gewijzigd is written on success alone. The language is set for the call because the error
    // texts depend on it.
    Json maken(std::int64_t handle, std::size_t* gewijzigd = nullptr) {
        auto a = met_taal(NL, [&] { return akkoordlink_maken(*staat, handle); });
        if (!a) return a.error();
        if (gewijzigd) *gewijzigd = a->gewijzigd.size();
        return a->antwoord;
    }
    Json bijwerken(Taal taal = NL) {
        auto a = met_taal(taal, [&] { return offerteakkoord_bijwerken(*staat, sessies); });
        return a ? a->antwoord : Json(a.error());
    }
};

std::string basis() { return ::getenv("VELDORIX_API"); }
std::string link(const std::string& token) {
    std::string b = basis();
    // Cuts nine characters, the length of "index.php", so the address in VELDORIX_API must be set
    // and end in that name.
    return b.substr(0, b.size() - 9) + "?offerte=" + token;
}

}  // namespace

TEST_F(AkkoordTest, LinkZonderWijzigingZonderVerzoek) {
    offerte(5, 1210.00);
    rij(5, "t1", 1210, "open");
    // Starts at a value that is not expected, so the 0 below proves it was written.
    std::size_t gewijzigd = 9;
    EXPECT_EQ(maken(5, &gewijzigd), (Json{{"link", link("t1")}}));
    EXPECT_EQ(gewijzigd, 0u);
    EXPECT_TRUE(dienst.ontvangen().empty());
    EXPECT_EQ(akkoordlink_van_offerte(staat->db, 5), link("t1"));
}

TEST_F(AkkoordTest, NieuwBedragVervangtOpenLinkMetDezelfdeSleutel) {
    offerte(5, 1300.00);
    rij(5, "t1", 1210, "open");
    EXPECT_EQ(akkoordlink_van_offerte(staat->db, 5), "") << "the amount no longer matches";
    std::size_t gewijzigd = 0;
    Json a = maken(5, &gewijzigd);
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["nieuw"], true);
    EXPECT_EQ(gewijzigd, 1u);
    auto v = verzoeken();
    ASSERT_EQ(v.size(), 1u);
    // The token is new on each registration, so it is taken from the request and checked by form:
    // 64 lowercase hex digits.
    const std::string token = v[0]["token"];
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(a["link"], link(token));
    // The whole request is compared, so an added field fails too. The key is the old row's, and
    // vervangt names the token that loses its place. computernaam is copied from the request
    // itself, so its value is not tested.
    Json verwacht{{"action", "offerte_link"}, {"token", token}, {"sleutel", std::string(32, 'k')}, {"vervangt", "t1"},
                  {"offertenummer", "105"}, {"bedrijfsnaam", "Bouw BV"}, {"bedrag", "1300.00"}, {"valuta", "EUR"},
                  {"geldig_tot", "2025-01-31"}, {"taal", "nl"}, {"melding_email", "a@x.nl"},
                  {"volledigenaam", "Bouw BV"}, {"versie", std::string(vz::PROGRAMMA_VERSIE + 1) + ".ZEV"}, {"computernaam", v[0]["computernaam"]}};
    EXPECT_EQ(v[0], verwacht);
    // The old row is kept and marked, not deleted; the new amount gets a row of its own.
    EXPECT_EQ(waarde("SELECT Status FROM offerteakkoord WHERE Token = 't1'"), "vervallen");
    EXPECT_EQ(waarde("SELECT Status || ' ' || Bedrag || ' ' || GeldigTot FROM offerteakkoord WHERE Token = '" + token + "'"),
              "open 1300 2025-01-31");
    EXPECT_EQ(akkoordlink_van_offerte(staat->db, 5), link(token));
    // Asked again: the same link, nothing sent.
    EXPECT_EQ(maken(5), (Json{{"link", link(token)}}));
    EXPECT_EQ(dienst.ontvangen().size(), 1u);
}

TEST_F(AkkoordTest, WanneerEenVerzoekGaatEnWatHetVervangt) {
    struct Geval {
        const char* naam;
        std::string status, geldig_rij, sleutel;
        double bedrag_rij;
        int verzoeken;
        std::string vervangt;   // of the request, when one
        bool zelfde_token;      // the request re-registers the row's token
        std::string status_na;  // of the row afterwards
        std::string geldig_na;
    };
    const std::string k(32, 'k');
    // The quote is 1210 until 2025-01-31 in each case. An open row with the same amount but
    // another date is registered again under its own token. An accepted one with the same amount
    // is handed out as it stands. Declined and lapsed rows lead to a new token that replaces
    // nothing, while an open row with another amount is named in vervangt. The key is carried over
    // unless it is too short, as with "kort".
    const Geval gevallen[] = {
        {"afgewezen, ander bedrag", "afgewezen", "2025-01-31", k, 1000, 1, "", false, "afgewezen", "2025-01-31"},
        {"open, datum verschoven", "open", "2025-01-01", k, 1210, 1, "", true, "open", "2025-01-31"},
        {"geaccepteerd, andere datum", "geaccepteerd", "2025-01-01", k, 1210, 0, "", false, "geaccepteerd", "2025-01-01"},
        {"vervallen, zelfde bedrag", "vervallen", "2025-01-31", k, 1210, 1, "", false, "vervallen", "2025-01-31"},
        {"sleutel te kort", "open", "2025-01-31", "kort", 1000, 1, "t1", false, "vervallen", "2025-01-31"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        sql("DELETE FROM offerteakkoord; DELETE FROM cards;");
        const auto voor = dienst.ontvangen().size();
        offerte(5, 1210.00);
        rij(5, "t1", g.bedrag_rij, g.status, g.geldig_rij, g.sleutel);
        Json a = maken(5);
        ASSERT_TRUE(a.is_object()) << a;
        auto v = verzoeken();
        ASSERT_EQ(v.size() - voor, static_cast<std::size_t>(g.verzoeken));
        EXPECT_EQ(waarde("SELECT Status || ' ' || GeldigTot FROM offerteakkoord WHERE Token = 't1'"),
                  g.status_na + " " + g.geldig_na);
        // In these cases the answer is the known link without "nieuw"; the checks after the
        // continue are for a fresh token.
        if (g.verzoeken == 0 || g.zelfde_token) {
            EXPECT_EQ(a, (Json{{"link", link("t1")}}));
            if (g.zelfde_token) {
                EXPECT_EQ(v.back()["token"], "t1");
                EXPECT_EQ(v.back()["sleutel"], k);
                EXPECT_EQ(v.back()["geldig_tot"], "2025-01-31");
                EXPECT_EQ(v.back()["vervangt"], "");
            }
            continue;
        }
        EXPECT_EQ(a["nieuw"], true);
        EXPECT_EQ(v.back()["vervangt"], g.vervangt);
        if (g.sleutel != k) {
            const std::string nieuw = v.back()["sleutel"];
            EXPECT_EQ(nieuw.size(), 32u);
            EXPECT_NE(nieuw, g.sleutel);
        } else {
            EXPECT_EQ(v.back()["sleutel"], k);
        }
    }
}

TEST_F(AkkoordTest, OffertefeitenInHetVerzoek) {
    offerte(6, 80.5, "", 1, 2, 4);
    sql("UPDATE cards SET FullCardID = ' OF-7 ' WHERE CardsHandle = 6");
    Json a = maken(6);
    ASSERT_TRUE(a.is_object()) << a;
    auto v = verzoeken();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]["taal"], "en");
    // A quote without an expiry date sends an empty text, while the row stores null.
    EXPECT_EQ(v[0]["geldig_tot"], "");
    EXPECT_EQ(v[0]["offertenummer"], "OF-7");
    EXPECT_EQ(v[0]["bedrag"], "80.50");
    EXPECT_EQ(waarde("SELECT GeldigTot FROM offerteakkoord"), "NULL");
    // An invoice has no approval link.
    offerte(7, 10, "", 0);
    // Card 7 is of type 0 and card 99 does not exist; both give a null link and no error, and
    // nothing is sent.
    EXPECT_EQ(maken(7), (Json{{"link", nullptr}}));
    EXPECT_EQ(maken(99), (Json{{"link", nullptr}}));
    EXPECT_EQ(dienst.ontvangen().size(), 1u);
}

TEST_F(AkkoordTest, GeweigerdeRegistratieBewaartNiets) {
    offerte(5, 1210.00);
    // The code in the service's answer goes into the message behind the HTTP status; with an
    // answer that is not JSON, the status stands alone.
    dienst.antwoorden(403, R"({"errors":[{"code":"forbidden"}]})");
    EXPECT_EQ(maken(5),
              "De akkoordlink voor offerte 105 kon niet worden aangemaakt (HTTP 403, forbidden). Het document bevat "
              "daarom geen akkoordlink. Probeer het later opnieuw.");
    dienst.antwoorden(500, "<html>");
    EXPECT_NE(maken(5).get<std::string>().find("(HTTP 500)"), std::string::npos);
    // Status 200 is not enough: an answer that cannot be read also counts as a failure.
    dienst.antwoorden(200, "geen json");
    EXPECT_TRUE(maken(5).is_string());
    EXPECT_EQ(waarde("SELECT COUNT(*) FROM offerteakkoord"), "0");
}

TEST(AkkoordUrl, DrieVormen) {
    // A final "index.php" is cut off and a slash added where one is missing. The comparison is
    // case sensitive, so "Index.PHP" is kept as a folder name.
    const std::pair<const char*, const char*> gevallen[] = {
        {"https://d.example/api/index.php", "https://d.example/api/?offerte=ab"},
        {"https://d.example/api/", "https://d.example/api/?offerte=ab"},
        {"https://d.example/api", "https://d.example/api/?offerte=ab"},
        {"index.php", "/?offerte=ab"},
        {"https://d.example/Index.PHP", "https://d.example/Index.PHP/?offerte=ab"},
    };
    for (auto [adres, verwacht] : gevallen) {
        ::setenv("VELDORIX_API", adres, 1);
        EXPECT_EQ(akkoordlink_url("ab"), verwacht) << adres;
    }
    ::unsetenv("VELDORIX_API");
}

TEST_F(AkkoordTest, GeenOpenLinksGeenVerzoek) {
    offerte(5, 10);
    // An open link of 401 days old is no longer asked about, and an accepted one has its answer
    // already, so there is nothing to send.
    rij(5, "oud", 10, "open", "2025-01-31", std::string(32, 'k'), "datetime('now', 'localtime', '-401 days')");
    rij(5, "klaar", 10, "geaccepteerd");
    EXPECT_EQ(bijwerken(), (Json{{"beantwoord", Json::array()}}));
    EXPECT_TRUE(dienst.ontvangen().empty());
    for (int i = 0; i < 600; ++i) rij(5, "r" + std::to_string(i), 10, "open");
    EXPECT_EQ(bijwerken(), (Json{{"beantwoord", Json::array()}}));
    auto v = verzoeken();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]["action"], "offerte_status");
    // One request carries 500 tokens at most, newest first: of r0 to r599 these are r599 down to
    // r100.
    ASSERT_EQ(v[0]["tokens"].size(), 500u);
    EXPECT_EQ(v[0]["tokens"][0], "r599");
    EXPECT_EQ(v[0]["tokens"][499], "r100");
}

TEST_F(AkkoordTest, AntwoordenVeranderenOffertesEenKeer) {
    offerte(1, 10);
    offerte(2, 10);
    // Status 15 instead of 2: the acceptance is recorded and logged, but the card keeps its
    // status.
    offerte(3, 10, "2025-01-31", 1, 15);
    offerte(4, 10);
    offerte(5, 10);
    for (int i = 1; i <= 5; ++i) rij(i, "t" + std::to_string(i), 10, "open");
    const std::string lang(1200, 'o');
    // Besides usable answers the list holds entries that must change nothing: an unknown token, a
    // second entry for t1 that says open, one without a token and one whose status is a number.
    status_antwoord = Json{{"offertes",
                            {Json{{"token", "t1"}, {"status", "geaccepteerd"}, {"naam", " Piet "}, {"opmerking", "Graag"},
                                  {"tijd", "2025-01-02 10:11:12.345"}, {"ip", "10.0.0.1"}},
                             Json{{"token", "t2"}, {"status", "afgewezen"}},
                             Json{{"token", "t3"}, {"status", "geaccepteerd"}, {"naam", "Kees"}, {"opmerking", lang}},
                             Json{{"token", "t4"}, {"status", "verlopen"}, {"naam", "Ans"}},
                             Json{{"token", "t5"}, {"status", "afgewezen"}},
                             Json{{"token", "t9"}, {"status", "afgewezen"}},
                             Json{{"token", "t1"}, {"status", "open"}},
                             Json{{"status", "afgewezen"}},
                             Json{{"token", "t2"}, {"status", 6}}}}};
    // Another session holds quote 5, so its answer has to wait: the row stays open and is asked
    // about again next time.
    ASSERT_TRUE(sessies.bewerkslot_nemen(factuur_sleutel(5), "Deze offerte", Aanroeper{"s1", "Jan"}));
    Json a = bijwerken(EN);
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["beantwoord"],
              Json::parse(R"([{"cardsHandle":1,"klantId":9,"naam":"Piet","nummer":"101","status":"geaccepteerd"},
                              {"cardsHandle":2,"klantId":9,"naam":"","nummer":"102","status":"afgewezen"},
                              {"cardsHandle":3,"klantId":9,"naam":"Kees","nummer":"103","status":"geaccepteerd"}])"));
    // Accepted gives card status 7 and declined gives 6. The name of who changed it follows the
    // language of the call.
    EXPECT_EQ(waarde("SELECT CardStatus || ' ' || GewijzigdDoor FROM cards WHERE CardsHandle = 1"), "7 Online approval");
    EXPECT_EQ(waarde("SELECT Omschrijving || '|' || Category FROM cardactionlog WHERE CardsHandle = 1"),
              "Accepted online by Piet. Remark: Graag|12");
    EXPECT_EQ(waarde("SELECT Status || '|' || KlantNaam || '|' || KlantTijd || '|' || KlantIP FROM offerteakkoord "
                     "WHERE Token = 't1'"),
              "geaccepteerd|Piet|2025-01-02 10:11:12|10.0.0.1");
    EXPECT_EQ(waarde("SELECT CardStatus FROM cards WHERE CardsHandle = 2"), "6");
    EXPECT_EQ(waarde("SELECT CardStatus FROM cards WHERE CardsHandle = 3"), "15");
    // The remark of 1200 characters is cut twice: to 250 with its lead text in the log, and to
    // 1000 in the link row.
    EXPECT_EQ(waarde("SELECT length(Omschrijving) FROM cardactionlog WHERE CardsHandle = 3"), "250");
    EXPECT_EQ(waarde("SELECT length(KlantOpmerking) FROM offerteakkoord WHERE Token = 't3'"), "1000");
    // An expired link updates its own row and nothing else: card status 2 stays, no log line is
    // written and it is not reported as answered.
    EXPECT_EQ(waarde("SELECT Status || '|' || KlantNaam FROM offerteakkoord WHERE Token = 't4'"), "verlopen|Ans");
    EXPECT_EQ(waarde("SELECT CardStatus || '|' || (SELECT COUNT(*) FROM cardactionlog WHERE CardsHandle = 4) FROM cards "
                     "WHERE CardsHandle = 4"),
              "2|0");
    EXPECT_EQ(waarde("SELECT Status FROM offerteakkoord WHERE Token = 't5'"), "open") << "being edited";
    EXPECT_EQ(waarde("SELECT COUNT(*) FROM cardactionlog"), "3");

    // In Dutch a declined answer without a name; the edited quote once its lock is gone; the
    // answers already applied are not applied again.
    sessies.bewerkslot_vrijgeven(factuur_sleutel(5), "s1");
    // The service gives the same list again, but just t5 still has an open row, so that is the one
    // applied.
    a = bijwerken(NL);
    EXPECT_EQ(a["beantwoord"], Json::parse(R"([{"cardsHandle":5,"klantId":9,"naam":"","nummer":"105","status":"afgewezen"}])"));
    EXPECT_EQ(waarde("SELECT Omschrijving FROM cardactionlog WHERE CardsHandle = 5"), "Online afgewezen");
    EXPECT_EQ(waarde("SELECT COUNT(*) FROM cardactionlog"), "4");
    EXPECT_EQ(waarde("SELECT CardStatus FROM cards WHERE CardsHandle = 5"), "6");
    EXPECT_EQ(bijwerken(NL), (Json{{"beantwoord", Json::array()}})) << "nothing open is left";
}

TEST_F(AkkoordTest, DienstOnbereikbaarVerandertNiets) {
    offerte(1, 10);
    rij(1, "t1", 10, "open");
    dienst.antwoorden(502, "<html>");
    EXPECT_EQ(bijwerken(EN), "Could not fetch online quote approvals (HTTP 502).");
    // The row stays open after a failed fetch, so a later attempt can still pick up the answer.
    EXPECT_EQ(waarde("SELECT Status FROM offerteakkoord"), "open");
}

TEST_F(AkkoordTest, ArmsMeldenGewijzigdeOffertes) {
    ArmRegister arms;
    Diensten diensten;
    registreer_offerteakkoord(arms);
    auto vraag = [&](std::string_view naam, const Json& args) {
        return opdracht_uitvoeren(arms, diensten, *staat, Aanroeper{"s1", "Tester"}, naam, args);
    };
    auto meldingen = [&] {
        std::vector<std::string> uit;
        // Asks as another session than the one that acts, for what came after notice 1. The list
        // is cumulative within the test.
        for (const auto& w : sessie_register(*staat).wijzigingen_wachten(1, Aanroeper{"s2", "Ander"}, {}).events)
            uit.push_back(w.soort + " " + std::to_string(w.id));
        return uit;
    };
    // A first notice, so that the ones after it can be asked for.
    sessie_register(*staat).wijziging_melden("begin", 0, false, Aanroeper{"s0", "Begin"});
    offerte(5, 1210.00);
    EXPECT_EQ(vraag("akkoordlink_maken", Json::object()).error(), "cardsHandle ontbreekt");
    auto a = vraag("akkoordlink_maken", Json{{"cardsHandle", 5}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["nieuw"], true);
    // A new link is announced for the quote and for its customer.
    EXPECT_EQ(meldingen(), (std::vector<std::string>{"factuur 5", "klant 9"}));
    a = vraag("akkoordlink_maken", Json{{"cardsHandle", 5}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_FALSE(a->contains("nieuw"));
    EXPECT_EQ(meldingen().size(), 2u) << "handing out the same link announces nothing";
    status_antwoord = Json{{"offertes", {Json{{"token", verzoeken()[0]["token"]}, {"status", "geaccepteerd"}}}}};
    auto b = vraag("offerteakkoord_bijwerken", Json());
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ((*b)["beantwoord"].size(), 1u);
    // The second pair comes from the acceptance, which again touches both the quote and the
    // customer.
    EXPECT_EQ(meldingen(), (std::vector<std::string>{"factuur 5", "klant 9", "factuur 5", "klant 9"}));
}
