// Saving drafts and templates with their recipients, copying, applying a template, deleting.
#include <gtest/gtest.h>

#include "bulkmail/bulkmail.h"
#include "bulkmail_hulp.h"

namespace vz {
namespace {

using test::BulkFrame;
using test::TestDb;

struct Opslaan : ::testing::Test {
    BulkFrame f{[](TestDb& t) {
        ASSERT_TRUE(test::schema_sql(t.db, "DELETE FROM company; DELETE FROM klanten; DELETE FROM emailfooter;"));
        t.rij("company", {{"CompanyID", 3}, {"CompanyName", "Acme"}});
        t.rij("emailfooter", {{"FooterID", 4}, {"TemplateNaam", "v"}, {"IsDefault", 1}, {"CompanyID", 3}});
        // The customers go in before the contacts that refer to them. Each customer has one
        // contact, so a test can offer a contact together with the wrong customer.
        for (int k : {1, 2}) t.rij("klanten", {{"KlantID", k}, {"Bedrijfsnaam", "Klant " + std::to_string(k)}});
        t.rij("klantcontacten", {{"ContactID", 11}, {"KlantID", 1}, {"ContactNaam", "Piet"}});
        t.rij("klantcontacten", {{"ContactID", 21}, {"KlantID", 2}, {"ContactNaam", "Anna"}});
    }};

    // Reads the stored rows instead of trusting the answer of the save. A NULL customer or contact
    // becomes a JSON null, so it can't be taken for id 0.
    Json ontvangers(std::int64_t id) {
        Json uit = Json::array();
        auto s = f.db().prepare(
            "SELECT Volgorde, KlantID, ContactID, Naam, Email FROM bulkmailontvangers WHERE BulkmailID = ?1 ORDER BY "
            "Volgorde");
        // Parameters count from 1, the columns read below from 0.
        s->bind(1, id);
        while (*s->stap())
            uit.push_back({s->geheel(0), s->is_null(1) ? Json() : Json(s->geheel(1)),
                           s->is_null(2) ? Json() : Json(s->geheel(2)), s->tekst(3), s->tekst(4)});
        return uit;
    }
};

TEST_F(Opslaan, OntvangersEnWeggelaten) {
    f.sql("INSERT INTO emailafmeldingen (Email, AfgemeldOp) VALUES ('info@MÜLLER.de', '2026-01-01 10:00:00'), "
          "('Weg@X.nl', '2026-01-01 10:00:00')");
    // Three of the eleven entries stay. The second is the first in other capitals. Contact 11 does
    // not belong to customer 2, so that entry keeps its customer and loses the contact. Customer
    // 99 does not exist, so both ids go and the address stays. With the double one, the invalid,
    // unsubscribed, empty and non-text addresses and the loose string make 8 left out.
    const Json lijst = Json::parse(R"([
        {"klantId": 1, "contactId": 11, "persoon": " Piet ", "email": " piet@klant.nl "},
        {"email": "PIET@klant.nl"},
        {"klantId": "2", "contactId": 11, "email": "b@klant.nl"},
        {"email": "geen-adres"},
        {"email": "@x@y.nl"},
        {"email": "info@müller.de"},
        {"email": "weg@x.NL"},
        {"email": ""},
        {"email": 5},
        "los",
        {"klantId": 99, "contactId": 11, "persoon": "Los", "email": "los@x.nl"}
    ])");
    auto a = f.vraag("bulkmail_opslaan", {{"onderwerp", "Hoi"}, {"ontvangers", lijst}, {"filter", {{"bron", "beide"}}}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["weggelaten"], 8);
    const std::int64_t id = a["id"];
    // An id given as text is stored as a number, names and addresses are trimmed, and Volgorde
    // runs on without gaps for the entries left out.
    EXPECT_EQ(ontvangers(id), Json::parse(R"([[1, 1, 11, "Piet", "piet@klant.nl"], [2, 2, null, "", "b@klant.nl"],
                                              [3, null, null, "Los", "los@x.nl"]])"));
    EXPECT_EQ(a["tellers"]["totaal"], 3);
    EXPECT_EQ(a["filter"], Json::parse(R"({"bron": "beide"})"));
    EXPECT_EQ(a["gewijzigdDoor"], "Tester");
    EXPECT_EQ(f.meldingen(), Json::array({{"bulkmail", id, false}}));

    // Without "ontvangers" the list stays; an empty list empties it.
    a = f.vraag("bulkmail_opslaan", {{"id", id}, {"onderwerp", "Hoi"}});
    EXPECT_EQ(a["weggelaten"], 0);
    EXPECT_EQ(ontvangers(id).size(), 3u);
    // Unlike the recipients, the filter does not survive a save that leaves it out: it becomes an
    // empty object.
    EXPECT_EQ(a["filter"], Json::object());
    a = f.vraag("bulkmail_opslaan", {{"id", id}, {"ontvangers", Json::array()}});
    EXPECT_EQ(a["weggelaten"], 0);
    EXPECT_EQ(ontvangers(id), Json::array());
}

TEST_F(Opslaan, InhoudVeldenEnOnderwerp) {
    auto a = f.vraag("bulkmail_opslaan", {{"onderwerp", "  Zomer \r\n\r\n  actie  "},
                                          {"tekst", "<p>Hallo <span>daar</span></p>"},
                                          {"companyId", 3},
                                          {"footerId", "4"},
                                          {"zonderVoet", true},
                                          {"afmeldregel", 0},
                                          {"filter", "geen object"}});
    ASSERT_TRUE(a.is_object()) << a;
    // Line breaks and runs of spaces come down to one space, so the subject stays on a single
    // line.
    EXPECT_EQ(a["onderwerp"], "Zomer actie");
    // The p and span tags go and their text stays.
    EXPECT_EQ(a["tekst"], "Hallo daar");
    EXPECT_EQ(a["companyId"], 3);
    EXPECT_EQ(a["footerId"], 4);
    EXPECT_EQ(a["zonderVoet"], true);
    EXPECT_EQ(a["afmeldregel"], false);
    EXPECT_EQ(a["status"], "concept");
    EXPECT_EQ(a["aangemaakt"], a["gewijzigd"]);
    // A company or footer that is gone is stored as none.
    a = f.vraag("bulkmail_opslaan", {{"id", a["id"]}, {"companyId", 8}, {"footerId", 9}});
    EXPECT_EQ(a["companyId"], nullptr);
    EXPECT_EQ(a["footerId"], nullptr);
    EXPECT_EQ(a["afmeldregel"], true);
    // Without the footer table (writing a mail then needs the foreign keys off, as its
    // reference names that table).
    f.sql("PRAGMA foreign_keys = OFF; DROP TABLE emailfooter");
    a = f.vraag("bulkmail_opslaan", {{"id", a["id"]}, {"footerId", 4}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["footerId"], nullptr);
}

TEST_F(Opslaan, SjablonenWeigerenZonderNaamOfMetOntvangers) {
    EXPECT_EQ(f.vraag("bulkmail_opslaan", {{"sjabloon", true}, {"naam", " \t "}}, NL), "Geef het sjabloon een naam.");
    // Even an empty list is refused: the presence of ontvangers counts and not its length. The 1
    // is taken as true.
    EXPECT_EQ(f.vraag("bulkmail_opslaan", {{"sjabloon", 1}, {"naam", "S"}, {"ontvangers", Json::array()}}, NL),
              "Een sjabloon heeft geen ontvangers.");
    // The refused saves leave no row behind and send no notice.
    EXPECT_EQ(f.tel("SELECT COUNT(*) FROM bulkmails"), 0);
    EXPECT_EQ(f.meldingen(), Json::array());

    auto s = f.vraag("bulkmail_opslaan", {{"sjabloon", true}, {"naam", " Nieuwsbrief "}, {"onderwerp", "x"}});
    ASSERT_TRUE(s.is_object()) << s;
    EXPECT_EQ(s["naam"], "Nieuwsbrief");
    EXPECT_EQ(s["sjabloon"], true);
    // A save without "sjabloon" makes it a mail.
    s = f.vraag("bulkmail_opslaan", {{"id", s["id"]}, {"onderwerp", "x"}});
    EXPECT_EQ(s["sjabloon"], false);
}

TEST_F(Opslaan, MisluktOpslaanVerandertNiets) {
    const std::int64_t id = f.mail({{"onderwerp", "Oud"}, {"ontvangers", {{{"email", "a@b.nl"}}}}});
    // Subject and time of change are joined, so one comparison catches a change in either.
    const std::string voor = f.waarde("SELECT Onderwerp || GewijzigdOp FROM bulkmails");
    // The template refusal comes after the mail was rewritten: it is all rolled back.
    EXPECT_EQ(f.vraag("bulkmail_opslaan", {{"id", id}, {"sjabloon", true}, {"naam", "S"}, {"onderwerp", "Nieuw"},
                                           {"ontvangers", Json::array()}}),
              "A template has no recipients.");
    EXPECT_EQ(f.waarde("SELECT Onderwerp || GewijzigdOp FROM bulkmails"), voor);
    EXPECT_EQ(f.tel("SELECT COUNT(*) FROM bulkmailontvangers"), 1);
    // A database refusal halfway through the recipients as well.
    f.sql("CREATE TRIGGER nee BEFORE INSERT ON bulkmailontvangers WHEN NEW.Email = 'x@y.nl' BEGIN "
          "SELECT RAISE(ABORT, 'geweigerd'); END");
    EXPECT_EQ(f.vraag("bulkmail_opslaan", {{"id", id}, {"onderwerp", "Nieuw"},
                                           {"ontvangers", {{{"email", "c@d.nl"}}, {{"email", "x@y.nl"}}}}}),
              "geweigerd");
    EXPECT_EQ(f.waarde("SELECT Onderwerp || GewijzigdOp FROM bulkmails"), voor);
    EXPECT_EQ(f.waarde("SELECT group_concat(Email) FROM bulkmailontvangers"), "a@b.nl");
    // A mail that left the draft status.
    f.sql("UPDATE bulkmails SET Status = 'gepauzeerd'");
    EXPECT_EQ(f.vraag("bulkmail_opslaan", {{"id", id}, {"onderwerp", "Nieuw"}}, DE),
              "Diese E-Mail wurde bereits (teilweise) versendet und kann nicht mehr geändert werden. Erstellen Sie "
              "eine Kopie, um sie wieder zu verwenden.");
    EXPECT_EQ(f.vraag("bulkmail_opslaan", {{"id", 77}}), "This email no longer exists.");
    EXPECT_EQ(f.waarde("SELECT Onderwerp || GewijzigdOp FROM bulkmails"), voor);
}

TEST_F(Opslaan, KopieEnAlsSjabloon) {
    const std::int64_t id = f.mail({{"onderwerp", "Zomer"},
                                    {"tekst", "Tekst"},
                                    {"companyId", 3},
                                    {"zonderVoet", true},
                                    {"filter", {{"zoek", "x"}}},
                                    {"ontvangers", {{{"email", "a@b.nl"}}}}});
    // Four base64 characters of which two are padding hold one byte, hence the grootte of 1 below.
    ASSERT_TRUE(f.vraag("bulkmail_bijlage", {{"id", id}, {"naam", "a.txt"}, {"data", "eA=="}}).is_object());
    // The original gets a finished status and old dates, so a copy that took them over would show
    // it.
    f.sql("UPDATE bulkmails SET Status = 'klaar', GestartOp = '2026-01-01 10:00:00', KlaarOp = '2026-01-01 11:00:00', "
          "AangemaaktOp = '2025-01-01 10:00:00'");
    f.meldingen();
    Aanroeper ander{"s2", "Anna"};
    auto k = f.vraag("bulkmail_kopie", {{"id", std::to_string(id)}}, EN, &ander);
    ASSERT_TRUE(k.is_object()) << k;
    EXPECT_NE(k["id"], id);
    // The filter comes along with the content, while the recipients below do not.
    for (const char* veld : {"onderwerp", "tekst", "companyId", "zonderVoet", "filter"}) EXPECT_EQ(k[veld], f.vraag("bulkmail_get", {{"id", id}})[veld]) << veld;
    EXPECT_EQ(k["status"], "concept");
    EXPECT_EQ(k["gestart"], nullptr);
    // The copy stands in the name of the caller who asked for it, not of the one who made the
    // original.
    EXPECT_EQ(k["gewijzigdDoor"], "Anna");
    EXPECT_EQ(k["ontvangers"], Json::array());
    EXPECT_EQ(k["bijlagen"], Json::parse(R"([{"naam": "a.txt", "grootte": 1}])"));
    EXPECT_NE(k["aangemaakt"], "2025-01-01 10:00:00");
    EXPECT_EQ(f.meldingen(), Json::array({{"bulkmail", k["id"], false}}));

    auto s = f.vraag("bulkmail_als_sjabloon", {{"id", id}, {"naam", " Zomer "}});
    ASSERT_TRUE(s.is_object()) << s;
    EXPECT_EQ(s["sjabloon"], true);
    EXPECT_EQ(s["naam"], "Zomer");
    // Where a copy keeps the filter, a template made from a mail drops it. The attachments go
    // along in both.
    EXPECT_EQ(s["filter"], Json::object());
    EXPECT_EQ(s["bijlagen"].size(), 1u);

    // The name is checked before anything else, even without an id.
    EXPECT_EQ(f.vraag("bulkmail_als_sjabloon", {{"naam", "  "}}, NL), "Geef het sjabloon een naam.");
    // With a good name the missing id is reported next, and after that a mail that does not exist.
    EXPECT_EQ(f.vraag("bulkmail_als_sjabloon", {{"naam", "x"}}), "id ontbreekt");
    EXPECT_EQ(f.vraag("bulkmail_als_sjabloon", {{"id", 404}, {"naam", "x"}}), "This email no longer exists.");
    EXPECT_EQ(f.vraag("bulkmail_kopie", {{"id", 404}}, NL), "Deze e-mail bestaat niet meer.");
    // These are the original, the copy and the template; the refusals added none.
    EXPECT_EQ(f.tel("SELECT COUNT(*) FROM bulkmails"), 3);
}

TEST_F(Opslaan, SjabloonToepassen) {
    const std::int64_t sjabloon = f.mail({{"sjabloon", true}, {"naam", "S"}, {"onderwerp", "Van sjabloon"}, {"companyId", 3}});
    ASSERT_TRUE(f.vraag("bulkmail_bijlage", {{"id", sjabloon}, {"naam", "s.txt"}, {"data", "eA=="}}).is_object());
    const std::int64_t id = f.mail({{"onderwerp", "Eigen"}, {"filter", {{"zoek", "z"}}}, {"ontvangers", {{{"email", "a@b.nl"}}}}});
    ASSERT_TRUE(f.vraag("bulkmail_bijlage", {{"id", id}, {"naam", "eigen.txt"}, {"data", "eA=="}}).is_object());
    f.meldingen();

    // Content and attachments come from the template, so eigen.txt goes. Filter and recipients
    // stay the mail's own, and the mail does not become a template itself.
    auto m = f.vraag("bulkmail_sjabloon_toepassen", {{"id", id}, {"sjabloonId", sjabloon}});
    ASSERT_TRUE(m.is_object()) << m;
    EXPECT_EQ(m["onderwerp"], "Van sjabloon");
    EXPECT_EQ(m["companyId"], 3);
    EXPECT_EQ(m["sjabloon"], false);
    EXPECT_EQ(m["filter"], Json::parse(R"({"zoek": "z"})"));
    EXPECT_EQ(m["ontvangers"].size(), 1u);
    EXPECT_EQ(m["bijlagen"], Json::parse(R"([{"naam": "s.txt", "grootte": 1}])"));
    EXPECT_EQ(f.meldingen(), Json::array({{"bulkmail", id, false}}));

    // A mail applied to itself keeps its attachments.
    m = f.vraag("bulkmail_sjabloon_toepassen", {{"id", id}, {"sjabloonId", id}});
    EXPECT_EQ(m["bijlagen"], Json::parse(R"([{"naam": "s.txt", "grootte": 1}])"));

    // A template deleted meanwhile changes nothing.
    ASSERT_EQ(f.vraag("bulkmail_verwijderen", {{"id", sjabloon}}), Json({{"id", sjabloon}}));
    // One mail is left after the deletion, so this update without a WHERE touches that one.
    f.sql("UPDATE bulkmails SET Onderwerp = 'Eigen'");
    EXPECT_EQ(f.vraag("bulkmail_sjabloon_toepassen", {{"id", id}, {"sjabloonId", sjabloon}}, NL),
              "Dit sjabloon bestaat niet meer.");
    EXPECT_EQ(f.waarde("SELECT Onderwerp FROM bulkmails"), "Eigen");
    EXPECT_EQ(f.waarde("SELECT group_concat(Naam) FROM bulkmailbijlagen"), "s.txt");
    // The message for a missing id is not translated: it stays Dutch although German is asked.
    EXPECT_EQ(f.vraag("bulkmail_sjabloon_toepassen", {{"id", id}}, DE), "sjabloonId ontbreekt");
    EXPECT_EQ(f.vraag("bulkmail_sjabloon_toepassen", {{"sjabloonId", id}}, DE), "id ontbreekt");
    f.sql("UPDATE bulkmails SET Status = 'klaar'");
    EXPECT_EQ(f.vraag("bulkmail_sjabloon_toepassen", {{"id", id}, {"sjabloonId", id}}),
              "This email has already been (partly) sent and can no longer change. Make a copy to use it again.");
}

TEST_F(Opslaan, Verwijderen) {
    const std::int64_t id = f.mail({{"ontvangers", {{{"email", "a@b.nl"}}}}});
    ASSERT_TRUE(f.vraag("bulkmail_bijlage", {{"id", id}, {"naam", "a"}, {"data", "eA=="}}).is_object());
    // A mail being sent by a thread of this process.
    f.sql("UPDATE bulkmails SET Status = 'bezig'");
    // No thread is started: the test registers the mail as running by hand. The entry joins the
    // identity of the database to the id, so an equal id in another database is a different mail.
    bulkmail_lopend_erbij(database_identiteit(f.db()), id);
    EXPECT_EQ(f.vraag("bulkmail_verwijderen", {{"id", id}}, NL), "Deze e-mail wordt nu verstuurd: pauzeer eerst.");
    // Paused, but its thread is still ending.
    f.sql("UPDATE bulkmails SET Status = 'gepauzeerd'");
    // The register decides here and not the status, so a mail can't be deleted while its thread is
    // still finishing.
    EXPECT_EQ(f.vraag("bulkmail_verwijderen", {{"id", id}}), "This email is being sent now: pause first.");
    // From here on the mail counts as having no thread, which the recovery below depends on.
    bulkmail_lopend_weg(database_identiteit(f.db()), id);
    f.meldingen();
    // "bezig" without a thread is recovered first and can then go.
    f.sql("UPDATE bulkmails SET Status = 'bezig'");
    EXPECT_EQ(f.vraag("bulkmail_verwijderen", {{"id", id}}), Json({{"id", id}}));
    // The recovery adds no notice of its own: one comes out for the whole request.
    EXPECT_EQ(f.meldingen(), Json::array({{"bulkmail", id, false}}));
    // The sum is 0 when the three tables are all empty, so the recipients and attachments went
    // with the mail.
    EXPECT_EQ(f.tel("SELECT (SELECT COUNT(*) FROM bulkmails) + (SELECT COUNT(*) FROM bulkmailontvangers) + "
                    "(SELECT COUNT(*) FROM bulkmailbijlagen)"),
              0);
    // Deleting a mail that is already gone gives the same answer and no error.
    EXPECT_EQ(f.vraag("bulkmail_verwijderen", {{"id", id}}), Json({{"id", id}}));
    EXPECT_EQ(f.vraag("bulkmail_verwijderen", Json::object()), "id ontbreekt");
}

}  // namespace
}  // namespace vz
