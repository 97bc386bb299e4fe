// The list of mails and templates, one mail, the progress, the recovery of interrupted
// sends, and the dispatcher's own frame.
#include <gtest/gtest.h>

#include <map>

#include "bulkmail/bulkmail.h"
#include "bulkmail/overzicht.h"
#include "kern/jsontekst.h"
#include "kern/opdrachtnamen.h"
#include "bulkmail_hulp.h"

namespace vz {
namespace {

using test::BulkFrame;

struct Overzicht : ::testing::Test {
    BulkFrame f;

    // A mail row with its times, straight into the table.
    void rij(std::int64_t id, const std::string& status, const std::string& aangemaakt,
             const std::string& gewijzigd = "", const std::string& gestart = "", bool sjabloon = false) {
        auto s = f.db().prepare(
            "INSERT INTO bulkmails (ID, IsSjabloon, Naam, Status, AangemaaktOp, GewijzigdOp, GestartOp, KlaarOp) "
            "VALUES (?1, ?2, ?3, ?4, ?5, NULLIF(?6, ''), NULLIF(?7, ''), CASE WHEN ?4 = 'klaar' THEN ?5 END)");
        s->binden(id, sjabloon, sjabloon ? "S" + std::to_string(id) : std::string(), status, aangemaakt, gewijzigd,
                  gestart);
        ASSERT_TRUE(s->uitvoeren());
    }
    void ontvanger(std::int64_t mail, const std::string& email, const std::string& status,
                   std::optional<std::int64_t> klant = {}, std::int64_t volgorde = 0) {
        auto s = f.db().prepare(
            "INSERT INTO bulkmailontvangers (BulkmailID, Volgorde, KlantID, Naam, Email, Status, VerstuurdOp) VALUES "
            "(?1, ?2, ?3, 'P', ?4, ?5, CASE WHEN ?5 = 'verstuurd' THEN '2026-02-02 10:00:00' END)");
        s->binden(mail, volgorde, klant, email, status);
        ASSERT_TRUE(s->uitvoeren()) << f.db().fouttekst();
    }
    std::vector<std::int64_t> ids(const Json& rijen) {
        std::vector<std::int64_t> uit;
        for (const auto& r : rijen) uit.push_back(r["id"]);
        return uit;
    }
};

TEST_F(Overzicht, LijstVolgordeEnSplitsing) {
    rij(1, "klaar", "2026-03-01 10:00:00", "", "2026-03-09 10:00:00");
    rij(2, "concept", "2026-01-01 10:00:00");
    rij(3, "concept", "2026-01-01 10:00:00", "2026-02-01 10:00:00");
    rij(4, "gepauzeerd", "2025-01-01 10:00:00", "", "2026-01-15 10:00:00");
    rij(5, "gepauzeerd", "2025-01-01 10:00:00", "2026-05-01 10:00:00", "2026-01-15 10:00:00");
    rij(6, "concept", "2026-04-01 10:00:00", "", "", true);
    rij(7, "concept", "2026-01-01 10:00:00", "", "", true);
    rij(8, "klaar", "2026-01-01 10:00:00", "", "2026-01-02 10:00:00");
    f.sql("INSERT INTO emailafmeldingen (Email, AfgemeldOp) VALUES ('a@b.nl', '2026-01-01 10:00:00')");
    auto l = f.vraag("bulkmail_lijst", Json::object());
    ASSERT_TRUE(l.is_object()) << l;
    // Unfinished first, most recent first (start, else change, else creation), ties by the higher number.
    EXPECT_EQ(ids(l["mails"]), (std::vector<std::int64_t>{3, 5, 4, 2, 1, 8}));
    EXPECT_EQ(ids(l["sjablonen"]), (std::vector<std::int64_t>{6, 7}));
    EXPECT_EQ(l["afgemeld"], 1);
    EXPECT_EQ(l["mails"][0], Json::parse(R"({"id": 3, "sjabloon": false, "naam": "", "onderwerp": "",
        "status": "concept", "aangemaakt": "2026-01-01 10:00:00", "gewijzigd": "2026-02-01 10:00:00",
        "gestart": null, "klaar": null, "aantal": 0, "verstuurd": 0, "fout": 0, "wacht": 0, "overgeslagen": 0})"));
    EXPECT_EQ(l["sjablonen"][1]["naam"], "S7");
    EXPECT_EQ(l["sjablonen"][1]["sjabloon"], true);
}

TEST_F(Overzicht, TellersInLijstEnVoortgang) {
    rij(1, "gepauzeerd", "2026-01-01 10:00:00");
    f.sql("DELETE FROM klanten");
    f.rij("klanten", {{"KlantID", 4}, {"Bedrijfsnaam", "Klant BV"}});
    f.rij("klanten", {{"KlantID", 5}, {"Bedrijfsnaam", "Weg BV"}});
    ontvanger(1, "a@x.nl", "wacht", 4, 3);
    ontvanger(1, "b@x.nl", "bezig", 5, 1);
    ontvanger(1, "c@x.nl", "verstuurd", {}, 2);
    ontvanger(1, "d@x.nl", "fout", {}, 2);
    ontvanger(1, "e@x.nl", "overgeslagen", {}, 5);
    f.sql("DELETE FROM klanten WHERE KlantID = 5");
    f.sql("UPDATE bulkmailontvangers SET Foutmelding = '550 weg', Naam = 'Piet' WHERE Email = 'd@x.nl';"
          "UPDATE bulkmailontvangers SET Naam = 'Ans' WHERE Email = 'a@x.nl'");
    bulkmail_lopend_erbij(database_identiteit(f.db()), 1);  // keeps the recovery off
    auto l = f.vraag("bulkmail_lijst", Json::object());
    EXPECT_EQ(l["mails"][0]["aantal"], 5);
    EXPECT_EQ(l["mails"][0]["wacht"], 2);
    EXPECT_EQ(l["mails"][0]["verstuurd"], 1);
    EXPECT_EQ(l["mails"][0]["fout"], 1);
    EXPECT_EQ(l["mails"][0]["overgeslagen"], 1);
    auto s = f.vraag("bulkmail_stand", {{"id", " 1 "}});
    bulkmail_lopend_weg(database_identiteit(f.db()), 1);
    ASSERT_TRUE(s.is_object()) << s;
    EXPECT_EQ(s["tellers"], Json::parse(R"({"totaal": 5, "wacht": 1, "bezig": 1, "verstuurd": 1, "fout": 1, "overgeslagen": 1})"));
    EXPECT_EQ(s["loopt"], true);
    std::vector<std::string> volgorde;
    for (const auto& o : s["ontvangers"]) volgorde.push_back(o["email"]);
    EXPECT_EQ(volgorde, (std::vector<std::string>{"b@x.nl", "c@x.nl", "d@x.nl", "a@x.nl", "e@x.nl"}));
    EXPECT_EQ(s["ontvangers"][0], Json::parse(R"({"id": 2, "klantId": null, "contactId": null, "persoon": "P",
        "email": "b@x.nl", "status": "bezig", "fout": "", "op": null, "klant": ""})"));
    EXPECT_EQ(s["ontvangers"][1]["op"], "2026-02-02 10:00:00");
    EXPECT_EQ(s["ontvangers"][3]["klant"], "Klant BV");
    EXPECT_EQ(s["ontvangers"][3]["klantId"], 4);
    // Whole rows whose values all differ: a value under a neighbour's key shows here.
    EXPECT_EQ(s["ontvangers"][2], Json::parse(R"({"id": 4, "klantId": null, "contactId": null, "persoon": "Piet",
        "email": "d@x.nl", "status": "fout", "fout": "550 weg", "op": null, "klant": ""})"));
    EXPECT_EQ(s["ontvangers"][3], Json::parse(R"({"id": 1, "klantId": 4, "contactId": null, "persoon": "Ans",
        "email": "a@x.nl", "status": "wacht", "fout": "", "op": null, "klant": "Klant BV"})"));
    EXPECT_EQ(s["ontvangers"][1], Json::parse(R"({"id": 3, "klantId": null, "contactId": null, "persoon": "P",
        "email": "c@x.nl", "status": "verstuurd", "fout": "", "op": "2026-02-02 10:00:00", "klant": ""})"));
}

// Sending order is the order number, then the row number, whatever the status: a later row
// with the same number comes after, also when its status is read first.
TEST_F(Overzicht, VoortgangInVerzendvolgorde) {
    rij(1, "gepauzeerd", "2026-01-01 10:00:00");
    ontvanger(1, "a@x.nl", "wacht", {}, 9);
    ontvanger(1, "b@x.nl", "bezig", {}, 9);
    ontvanger(1, "c@x.nl", "verstuurd", {}, -1);
    ontvanger(1, "d@x.nl", "fout", {}, 9);
    ontvanger(1, "e@x.nl", "overgeslagen", {}, 3);
    ontvanger(1, "f@x.nl", "wacht", {}, 3);
    bulkmail_lopend_erbij(database_identiteit(f.db()), 1);  // keeps the recovery off
    auto s = f.vraag("bulkmail_stand", {{"id", 1}});
    bulkmail_lopend_weg(database_identiteit(f.db()), 1);
    ASSERT_TRUE(s.is_object()) << s;
    std::vector<std::string> volgorde;
    for (const auto& o : s["ontvangers"]) volgorde.push_back(o["email"]);
    EXPECT_EQ(volgorde, (std::vector<std::string>{"c@x.nl", "e@x.nl", "f@x.nl", "a@x.nl", "b@x.nl", "d@x.nl"}));
    EXPECT_EQ(s["tellers"]["totaal"], 6);
}

// The progress put in order from the index's runs is the same as every recipient read plainly
// in sending order: order numbers repeated, negative and out of step with the row numbers,
// statuses changed afterwards (so the index gives many short runs), customers and contacts
// present, absent and removed, texts empty, short and long, another mail's rows in between.
TEST_F(Overzicht, VoortgangGelijkAanGewoneLezing) {
    rij(1, "gepauzeerd", "2026-01-01 10:00:00");
    rij(2, "gepauzeerd", "2026-01-01 10:00:00");
    f.sql("DELETE FROM klanten");
    f.rij("klanten", {{"KlantID", 4}, {"Bedrijfsnaam", "Klant BV"}});
    f.rij("klanten", {{"KlantID", 5}, {"Bedrijfsnaam", "Tweede"}, {"VolledigeNaam", "Jan Jansen-van der Berg"}});
    f.rij("klanten", {{"KlantID", 6}, {"Bedrijfsnaam", "Weg BV"}});
    f.rij("klantcontacten", {{"ContactID", 7}, {"KlantID", 4}, {"ContactNaam", "Anna"}});
    const char* statussen[] = {"wacht", "bezig", "verstuurd", "fout", "overgeslagen"};
    auto s = f.db().prepare(
        "INSERT INTO bulkmailontvangers (BulkmailID, Volgorde, KlantID, ContactID, Naam, Email, Status, Foutmelding, "
        "VerstuurdOp) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, CASE WHEN ?7 = 'verstuurd' THEN '2026-02-02 10:00:00' END)");
    for (int i = 0; i < 400; ++i) {
        const std::int64_t mail = i % 7 == 3 ? 2 : 1;
        const std::string status = statussen[(i * 3) % 5];
        std::optional<std::int64_t> klant, contact;
        if (i % 3 != 1) klant = i % 3 == 0 ? 4 : i % 11 == 0 ? 6 : 5;
        if (klant == 4 && i % 2 == 0) contact = 7;
        const std::string naam = i % 4 == 0 ? "" : i % 4 == 1 ? "P" + std::to_string(i) : "Persoon met een lange naam " + std::to_string(i);
        s->opnieuw();
        s->binden(mail, (i * 37) % 23 - 11, klant, contact, naam, "r" + std::to_string(i) + "@voorbeeld.nl", status,
                  status == "fout" ? "550 mailbox unavailable " + std::to_string(i) : std::string());
        ASSERT_TRUE(s->uitvoeren()) << f.db().fouttekst();
    }
    f.sql("UPDATE bulkmailontvangers SET Status = 'verstuurd', VerstuurdOp = '2026-03-03 10:00:00' WHERE ID % 13 = 5;"
          "UPDATE bulkmailontvangers SET Status = 'wacht', VerstuurdOp = NULL WHERE ID % 17 = 2;"
          "DELETE FROM klanten WHERE KlantID = 6");
    // Texts the answer's text must escape or replace exactly as the library does: quotes, a
    // backslash, control characters, non-ASCII, bytes that are no UTF-8; and a mail with a start.
    f.sql("UPDATE bulkmailontvangers SET Naam = 'Müller \"Ü\" — 東京 😀' || char(1) || char(9) || char(10) || "
          "char(31) || char(127) || '\\' WHERE ID % 9 = 1;"
          "UPDATE bulkmailontvangers SET Foutmelding = CAST(X'436166E920C328' AS TEXT) WHERE ID % 9 = 2;"
          "UPDATE bulkmailontvangers SET Naam = CAST(X'FF' AS TEXT) || '\"', Foutmelding = char(8) || char(12) || "
          "char(13) WHERE ID % 9 = 4;"
          "UPDATE klanten SET Bedrijfsnaam = 'Tw\"ee' || char(0x1F) || ' Straße ' || CAST(X'C3' AS TEXT) WHERE KlantID = 5;"
          "UPDATE bulkmails SET Melding = 'Gestopt: \"550\"' || char(10) || 'é', GestartOp = '2026-02-01 09:00:00' "
          "WHERE ID = 1");
    std::vector<Json> gewoon;
    {
        auto g = f.db().prepare(
            "SELECT o.ID, o.KlantID, o.ContactID, o.Naam, o.Email, o.Status, o.Foutmelding, o.VerstuurdOp, "
            "IFNULL(k.Naam, '') FROM bulkmailontvangers o LEFT JOIN klanten k ON k.KlantID = o.KlantID "
            "WHERE o.BulkmailID = 1 ORDER BY o.Volgorde, o.ID");
        while (*g->stap())
            gewoon.push_back(Json{{"id", g->geheel(0)},
                                  {"klantId", g->is_null(1) ? Json(nullptr) : Json(g->geheel(1))},
                                  {"contactId", g->is_null(2) ? Json(nullptr) : Json(g->geheel(2))},
                                  {"persoon", g->tekst(3)},
                                  {"email", g->tekst(4)},
                                  {"status", g->tekst(5)},
                                  {"fout", g->tekst(6)},
                                  {"op", g->is_null(7) ? Json(nullptr) : Json(g->tekst(7))},
                                  {"klant", g->tekst(8)}});
    }
    bulkmail_lopend_erbij(database_identiteit(f.db()), 1);  // keeps the recovery off
    auto stand = f.vraag("bulkmail_stand", {{"id", 1}});
    bulkmail_lopend_weg(database_identiteit(f.db()), 1);
    ASSERT_TRUE(stand.is_object()) << stand;
    ASSERT_GT(gewoon.size(), 300u);
    // The page reads the text, in which bytes that are no UTF-8 became U+FFFD.
    const auto tekst = [](const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); };
    EXPECT_EQ(tekst(stand["ontvangers"]), tekst(Json(gewoon)));
    EXPECT_EQ(stand["tellers"]["totaal"], gewoon.size());
    EXPECT_EQ(stand["melding"], "Gestopt: \"550\"\né");
    // The written answer is the tree's text byte for byte, for a mail with and without
    // recipients, running or not.
    for (const std::int64_t mail : {1, 2, 3}) {
        if (mail == 3) rij(3, "concept", "2026-01-01 10:00:00");
        for (const bool loopt : {false, true}) {
            if (loopt) bulkmail_lopend_erbij(database_identiteit(f.db()), mail);
            auto boom = bulkmail_stand(f.db(), mail);
            auto geschreven = bulkmail_stand_geschreven(f.db(), mail);
            if (loopt) bulkmail_lopend_weg(database_identiteit(f.db()), mail);
            ASSERT_TRUE(boom && geschreven) << mail;
            ASSERT_NE(geschreven_json(*geschreven), nullptr) << mail;
            EXPECT_EQ(json_schrijven(*geschreven), tekst(*boom)) << mail << " " << loopt;
        }
    }
    EXPECT_EQ(bulkmail_stand_geschreven(f.db(), 99).error(), bulkmail_stand(f.db(), 99).error());
}

// Several mails whose recipients were added in turns: each mail counts its own only.
TEST_F(Overzicht, TellersPerMailGescheiden) {
    rij(1, "gepauzeerd", "2026-01-01 10:00:00");
    rij(2, "gepauzeerd", "2026-01-02 10:00:00");
    rij(3, "concept", "2026-01-03 10:00:00");
    const char* statussen[] = {"wacht", "verstuurd", "fout", "bezig", "overgeslagen", "verstuurd", "wacht"};
    int i = 0;
    for (const char* st : statussen) {
        ontvanger(1, "a" + std::to_string(i) + "@x.nl", st);
        if (i % 2 == 0) ontvanger(2, "b" + std::to_string(i) + "@x.nl", st);
        ++i;
    }
    bulkmail_lopend_erbij(database_identiteit(f.db()), 1);
    bulkmail_lopend_erbij(database_identiteit(f.db()), 2);
    auto l = f.vraag("bulkmail_lijst", Json::object());
    bulkmail_lopend_weg(database_identiteit(f.db()), 1);
    bulkmail_lopend_weg(database_identiteit(f.db()), 2);
    ASSERT_TRUE(l.is_object()) << l;
    std::map<std::int64_t, Json> per_id;
    for (const auto& m : l["mails"]) per_id[m["id"]] = m;
    auto tellers = [](const Json& m) {
        return std::vector<std::int64_t>{m["aantal"], m["wacht"], m["verstuurd"], m["fout"], m["overgeslagen"]};
    };
    // Mail 1: wacht, verstuurd, fout, bezig, overgeslagen, verstuurd, wacht; "bezig" counts as waiting.
    EXPECT_EQ(tellers(per_id[1]), (std::vector<std::int64_t>{7, 3, 2, 1, 1}));
    // Mail 2: wacht, fout, overgeslagen, wacht.
    EXPECT_EQ(tellers(per_id[2]), (std::vector<std::int64_t>{4, 2, 0, 1, 1}));
    EXPECT_EQ(tellers(per_id[3]), (std::vector<std::int64_t>{0, 0, 0, 0, 0}));
}

TEST_F(Overzicht, LegeMailEnOnbekendeMail) {
    const std::int64_t id = f.mail();
    auto l = f.vraag("bulkmail_lijst", Json::object());
    EXPECT_EQ(l["mails"][0]["aantal"], 0);
    auto s = f.vraag("bulkmail_stand", {{"id", id}});
    EXPECT_EQ(s["ontvangers"], Json::array());
    EXPECT_EQ(s["tellers"]["totaal"], 0);
    EXPECT_EQ(s["loopt"], false);
    auto g = f.vraag("bulkmail_get", {{"id", id}});
    for (const char* k : {"status", "melding", "loopt", "gestart", "klaarOp", "tellers", "ontvangers", "bijlagen", "filter"})
        EXPECT_TRUE(g.contains(k)) << k;
    for (Taal t : {NL, EN, DE}) {
        EXPECT_EQ(f.vraag("bulkmail_get", Json::object(), t), "id ontbreekt");
        EXPECT_EQ(f.vraag("bulkmail_stand", {{"id", "x"}}, t), "id ontbreekt");
    }
    EXPECT_EQ(f.vraag("bulkmail_get", {{"id", 99}}, DE), "Diese E-Mail existiert nicht mehr.");
    EXPECT_EQ(f.vraag("bulkmail_stand", {{"id", 99}}, NL), "Deze e-mail bestaat niet meer.");
    // A filter that does not parse reads as the empty object.
    f.sql("PRAGMA ignore_check_constraints = ON; UPDATE bulkmails SET Filter = '{x'; PRAGMA ignore_check_constraints = OFF");
    EXPECT_EQ(f.vraag("bulkmail_get", {{"id", id}})["filter"], Json::object());
}

TEST_F(Overzicht, HerstelNaEenAfgebrokenProgramma) {
    rij(1, "bezig", "2026-01-01 10:00:00", "", "2026-01-01 11:00:00");
    rij(2, "bezig", "2026-01-01 10:00:00", "", "2026-01-01 11:00:00");
    ontvanger(1, "a@x.nl", "verstuurd");
    ontvanger(1, "b@x.nl", "bezig");
    ontvanger(1, "c@x.nl", "wacht");
    bulkmail_lopend_erbij(database_identiteit(f.db()), 2);
    auto l = f.vraag("bulkmail_lijst", Json::object(), NL);
    EXPECT_EQ(l["mails"][1]["status"], "gepauzeerd");
    EXPECT_EQ(l["mails"][0]["status"], "bezig");  // its thread still runs
    auto s = f.vraag("bulkmail_stand", {{"id", 1}}, NL);
    EXPECT_EQ(s["status"], "gepauzeerd");
    EXPECT_EQ(s["loopt"], false);
    EXPECT_EQ(s["melding"],
              "Het versturen is onderbroken (ZEV werd afgesloten of de computer met de database herstartte). Klik op "
              "Hervatten om verder te gaan.");
    EXPECT_EQ(s["ontvangers"][1]["status"], "fout");
    EXPECT_EQ(s["ontvangers"][1]["fout"],
              "Onderbroken tijdens het versturen: deze e-mail is misschien wél aangekomen. Controleer dat voordat je "
              "hem opnieuw verstuurt.");
    EXPECT_EQ(s["ontvangers"][2]["status"], "wacht");
    EXPECT_EQ(s["ontvangers"][0]["status"], "verstuurd");
    EXPECT_EQ(s["gestart"], "2026-01-01 11:00:00");
    // The progress runs the recovery too, in its own language, once the thread has ended.
    EXPECT_EQ(f.waarde("SELECT Status FROM bulkmails WHERE ID = 2"), "bezig");
    bulkmail_lopend_weg(database_identiteit(f.db()), 2);
    auto s2 = f.vraag("bulkmail_stand", {{"id", 2}}, EN);
    EXPECT_EQ(s2["melding"], "Sending was interrupted (ZEV was closed or the computer with the database restarted). Click Resume to continue.");
}

TEST(BulkmailDispatcher, OnbekendeNamenEnPoort) {
    BulkFrame f;
    for (const char* naam : {"bulkmail_lijstje", "bulkmail_", "bulkmail_GET", "emailafmeldingenx", "emailafmeld"})
        EXPECT_EQ(f.vraag(naam, Json::object(), DE), std::string("Onbekend commando: ") + naam);
    // The lock per arm: a poisoned lock is the answer, and nothing runs.
    f.staat->slot.vergiftigen();
    EXPECT_EQ(f.vraag("bulkmail_lijst", Json::object()), "poisoned lock: another task failed inside");
}

// The twenty names are declared opdrachten of the one list, and every table they name is there
// in a new file, made at its opening.
TEST(BulkmailVerklaard, NamenEnTabellen) {
    BulkFrame f;
    const auto namen = f.arms.exacte_namen();
    EXPECT_EQ(namen.size(), 20u);
    for (const auto& n : namen) {
        const Verklaring* v = f.arms.verklaring(n);
        ASSERT_NE(v, nullptr) << n;
        EXPECT_TRUE(opdracht_bekend(n)) << n;
        for (auto t : v->tabellen)
            EXPECT_EQ(f.waarde("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '" + std::string(t) + "'"), "1")
                << n << ": " << t;
    }
    // A name outside the twenty that begins as theirs is unknown.
    EXPECT_EQ(f.vraag("bulkmail_onbekend", Json::object()), "Onbekend commando: bulkmail_onbekend");
    EXPECT_EQ(f.vraag("emailafmeldingenx", Json::object()), "Onbekend commando: emailafmeldingenx");
}

}  // namespace
}  // namespace vz
