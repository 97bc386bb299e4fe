// Customer notes through the notes dispatcher on real database files: the record, listing and
// search, the count, saving with versions, conflicts, pinning, the trash and its purge.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gereedschap.h"
#include "kern/taal.h"
#include "kluisomgeving.h"
#include "schemavrij.h"
#include "sqliteklok.h"

using namespace vz;
using namespace vz::test;

namespace {

// Base for the tests here: the constructor of Kluisomgeving has already registered the arms and
// moved the database into its state, so the customers can go in at once. Customers 7 and 8 exist
// in each environment, while 9 and 99 stay free for the tests that need a customer who does not
// exist.
struct Notities : Kluisomgeving {
    Notities() {
        sql("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (7, 'Zezudo'), (8, 'Jansen BV')");
    }
    // Writes straight to the table, past the dispatcher, so a note can be tested against
    // attachments that come and go without the arms taking part. The ASSERT leaves this helper
    // alone and not the calling test, which runs on after a failure.
    void bijlage(std::int64_t klant, const std::string& naam) {
        auto r = db().uitvoeren(
            "INSERT INTO klantbijlagen (KlantID, Naam, Inhoud, ToegevoegdOp) VALUES (?1, ?2, x'00', '2026-01-01')",
            klant, naam);
        ASSERT_TRUE(r) << r.error();
    }
    // A new note; its reply.
    Json nieuw(std::int64_t klant, const std::string& titel, const std::string& tekst = "<p>tekst</p>",
               const std::string& moment = "2024-05-01 10:00", const Aanroeper& wie = HIER, Json extra = {}) {
        Json args{{"klantId", klant}, {"titel", titel}, {"tekst", tekst}, {"moment", moment}};
        // The default for `extra` is null and not an empty object, hence the test before merging.
        // A member of `extra` replaces one of the same name set above, and new names such as
        // "bijlagen" or "soort" are added.
        if (extra.is_object()) args.update(extra);
        Json r = vraag(wie, "aantekening_opslaan", args);
        // A failed arm comes back from vraag() as a JSON text, so being an object is what tells a
        // saved note from an error message. The message is printed with the failure.
        EXPECT_TRUE(r.is_object()) << r;
        return r;
    }
    Json lijst(const Json& args = Json::object()) { return vraag(HIER, "aantekeningen", args); }
    // Keeps the order of the reply, so comparing with a list of titles checks the sorting as well
    // as the selection.
    std::vector<std::string> titels(const Json& l) {
        std::vector<std::string> uit;
        for (const auto& a : l["aantekeningen"]) uit.push_back(a["titel"]);
        return uit;
    }
};

using Titels = std::vector<std::string>;

}  // namespace

TEST(NotitieRecord, CustomerAttachmentsAndPlainText) {
    Notities o;
    o.bijlage(7, "Verslag.pdf");
    // The name is passed in other capitals than the stored "Verslag.pdf": linking ignores case,
    // and the reply below must show the stored spelling.
    auto n = o.nieuw(7, "Intake", "<p><b>Eerste</b> regel<br>tweede regel</p>", "2024-05-01 10:00", HIER,
                     {{"bijlagen", {"verslag.PDF"}}});
    // The plain text drops the tags and turns the <br> into a line break, while "tekst" keeps its
    // markup.
    EXPECT_EQ(n["kaal"], "Eerste regel\ntweede regel");
    EXPECT_NE(n["tekst"].get<std::string>().find("<b>"), std::string::npos);
    EXPECT_EQ(n["bijlagen"], Json({"Verslag.pdf"}));  // the customer's own spelling
    EXPECT_EQ(n["klant"], "Zezudo");
    EXPECT_EQ(n["nieuw"], true);
    // A link in other capitals shows in the link's spelling; a gone attachment is left out
    // and shows again when it returns.
    o.sql("UPDATE aantekeningbijlagen SET Naam = 'VERSLAG.pdf'");
    const std::int64_t id = n["id"];
    // Pinning serves as a read here, because its reply is the whole note record. After the first
    // call the pin is already on, so repeating it changes nothing the checks below look at.
    auto lees = [&] { return o.vraag(HIER, "aantekening_vastzetten", {{"id", id}, {"aan", true}}); };
    EXPECT_EQ(lees()["bijlagen"], Json({"VERSLAG.pdf"}));
    // Removes the attachment but not the note's link to it. The link has to survive this for the
    // name to show again once the attachment is back.
    o.sql("DELETE FROM klantbijlagen");
    EXPECT_EQ(lees()["bijlagen"], Json::array());
    o.bijlage(7, "verslag.pdf");
    EXPECT_EQ(lees()["bijlagen"], Json({"VERSLAG.pdf"}));
    // A note of a customer that is gone reads with "klant" "".
    o.sql("PRAGMA foreign_keys = OFF");
    // Customer 99 does not exist, so this update passes only with foreign keys off. They go on
    // again before the arm runs, so it works under the normal setting.
    o.sql("UPDATE aantekeningen SET KlantID = 99");
    o.sql("PRAGMA foreign_keys = ON");
    auto weg = lees();
    EXPECT_EQ(weg["klant"], "");
    EXPECT_EQ(weg["klantId"], 99);
}

TEST(NotitieLijst, PeriodKindSearchAndLimits) {
    Notities o;
    o.bijlage(8, "offerte-2024.pdf");
    // One minute before midnight on the last day of the period asked for below, with the next note
    // exactly at midnight. "tot" 2024-12-31 must take in the first and leave out the second, so
    // the end date counts as a whole day.
    o.nieuw(7, "Café", "<p>koffie</p>", "2024-12-31 23:59");
    o.nieuw(7, "Nieuwjaar", "<p>x</p>", "2025-01-01 00:00", HIER, {{"soort", "Évaluatie"}});
    o.nieuw(8, "Bijlage", "<p>zie stuk</p>", "2024-06-01 09:00", HIER, {{"bijlagen", {"offerte-2024.pdf"}}});
    // A month of one digit is refused, whereas the spaces around the date in the next call are
    // accepted.
    EXPECT_EQ(met_taal(EN, [&] { return o.lijst({{"van", "2024-1-05"}}); }), "Invalid period.");
    EXPECT_EQ(o.titels(o.lijst({{"van", " 2024-01-05 "}, {"tot", "2024-12-31"}})), (Titels{"Café", "Bijlage"}));
    // The words are looked for separately and may match in different places: "cafe" finds the
    // title "Café" without regard to accent or capitals, and "Zezudo" matches the customer's name.
    EXPECT_EQ(o.titels(o.lijst({{"zoek", "cafe  Zezudo"}})), Titels{"Café"});
    // Within one customer's list the name of that customer is not searched, so the same words now
    // find nothing.
    EXPECT_EQ(o.titels(o.lijst({{"zoek", "cafe  Zezudo"}, {"klantId", 7}})), Titels{});
    // No title or text here holds this word: the hit comes from the name of the linked attachment.
    EXPECT_EQ(o.titels(o.lijst({{"zoek", "OFFERTE-2024"}})), Titels{"Bijlage"});
    EXPECT_EQ(o.titels(o.lijst({{"soort", "evaluatie"}})), Titels{"Nieuwjaar"});
    // Kinds: also those of other customers, none of binned notes; most used first.
    o.nieuw(8, "Weg", "<p>x</p>", "2024-01-01 00:00", HIER, {{"soort", "Prullenbak"}});
    // Two spellings of one kind, used once each. They must count together as two uses, which puts
    // them ahead of "Évaluatie" with one.
    o.nieuw(8, "S", "<p>x</p>", "2024-01-01 00:00", HIER, {{"soort", "sessie"}});
    o.nieuw(8, "S2", "<p>x</p>", "2024-01-01 00:00", HIER, {{"soort", "Sessie"}});
    // The stamp has to be recent and in local time, as a listing also purges what has been in the
    // trash too long. With an old date "Weg" would be gone before the trash is listed below.
    o.sql("UPDATE aantekeningen SET Verwijderd = strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime') WHERE Titel = 'Weg'");
    auto l = o.lijst({{"klantId", 7}});
    // The list is that of customer 7, whose notes never had the kind "sessie": it comes from
    // customer 8. Notes saved without a kind add no empty entry, and "Prullenbak" is absent
    // because its one note is in the trash.
    EXPECT_EQ(l["soorten"], Json({"sessie", "Évaluatie"}));
    EXPECT_EQ(l["klant"], Json({{"id", 7}, {"naam", "Zezudo"}}));
    EXPECT_EQ(l["totaal"], 2);
    auto bak = o.lijst({{"prullenbak", true}});
    EXPECT_EQ(o.titels(bak), Titels{"Weg"});
    EXPECT_TRUE(bak["aantekeningen"][0]["verwijderd"].is_string());
    EXPECT_EQ(bak["totaal"], 1);
    EXPECT_EQ(o.lijst({{"klantId", 9}}), "Klant 9 bestaat niet (meer).");
    EXPECT_EQ(met_taal(EN, [&] { return o.lijst({{"klantId", 9}}); }), "Customer 9 does not exist (anymore).");
}

TEST(NotitieLijst, FiveThousandAtMost) {
    Notities o;
    // The recursive query counts from 1 to 5000 and adds all the notes in one statement, without
    // 5000 trips through the dispatcher. It lands exactly on the limit, where "meer" must still be
    // false.
    o.sql(
        "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 5000) INSERT INTO aantekeningen "
        "(KlantID, Moment, Titel, Aangemaakt, Gewijzigd) SELECT 7, '2024-01-01 10:00', 'Notitie ' || n, "
        "'2024-01-01 10:00:00', '2024-01-01 10:00:00' FROM r");
    auto l = o.lijst({{"klantId", 7}});
    EXPECT_EQ(l["aantekeningen"].size(), 5000u);
    EXPECT_EQ(l["meer"], false);
    o.nieuw(7, "Nog een");
    l = o.lijst({{"klantId", 7}});
    // With 5001 notes the list keeps its length and "meer" turns true, which is how a caller tells
    // a list that was cut off from one that just fits.
    EXPECT_EQ(l["aantekeningen"].size(), 5000u);
    EXPECT_EQ(l["meer"], true);
}

TEST(NotitieTelling, OnlyNotesInUse) {
    Notities o;
    auto n = o.nieuw(7, "Enige");
    // The trashed note stays in the table, so the count must leave it out, and its moment may not
    // turn up as "laatste" either.
    o.vraag(HIER, "aantekening_verwijderen", {{"id", n["id"]}});
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_telling", {{"klantId", 7}}), Json({{"aantal", 0}, {"laatste", nullptr}}));
    o.nieuw(7, "Twee", "<p>x</p>", "2024-07-01 08:00");
    // Seals the rows without keeping the key for any session, so the vault is locked from here on.
    // The moment of a note is not part of the sealed content, which is why "laatste" can still be
    // given.
    o.snelle_kluis("een goede code", "AAAA-BBBB-CCCC-DDDD-EEEE");
    // Locked, the count still works and needs no content.
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_telling", {{"klantId", 7}}),
              Json({{"aantal", 1}, {"laatste", "2024-07-01 08:00"}}));
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_telling", {{"klantId", "7"}}), "klantId ontbreekt");
}

TEST(NotitieOpslaan, CreateValidateAndNothingChanged) {
    Notities o;
    // id 0, null and absent all create a note.
    for (int soort = 0; soort < 3; ++soort) {
        Json args{{"klantId", 7}, {"titel", "T"}, {"moment", "2024-05-01 10:00"}};
        if (soort == 0) args["id"] = 0;
        if (soort == 1) args["id"] = nullptr;
        EXPECT_EQ(o.vraag(HIER, "aantekening_opslaan", args)["nieuw"], true) << soort;
    }
    EXPECT_EQ(o.logrijen("aangemaakt"), 3);
    // One case per rule: a day that February lacks even in a leap year, hour 24, minute 60, and a
    // month written with one digit.
    for (const char* m : {"2024-02-30 10:00", "2024-02-28 24:00", "2024-02-28 10:60", "2024-2-28 10:00"})
        EXPECT_EQ(met_taal(EN, [&] {
                      return o.vraag(HIER, "aantekening_opslaan", {{"klantId", 7}, {"titel", "T"}, {"moment", m}});
                  }),
                  "Enter a valid date and time.")
            << m;
    EXPECT_EQ(o.vraag(HIER, "aantekening_opslaan", {{"titel", "T"}, {"moment", "2024-05-01 10:00"}}),
              "Kies eerst een klant.");
    // Markup without any text counts as empty, and there is no title either, so nothing is left to
    // store. The next case has a title, and there the blank paragraph is saved as an empty text.
    EXPECT_EQ(o.vraag(HIER, "aantekening_opslaan", {{"klantId", 7}, {"tekst", "<p></p>"}, {"moment", "2024-05-01 10:00"}}),
              "Een lege aantekening wordt niet bewaard: vul een titel of tekst in.");
    auto leeg = o.nieuw(7, "Alleen titel", "<p> </p>");
    EXPECT_EQ(leeg["tekst"], "");
    // A title that is too long is cut to 200 characters and not refused.
    auto lang = o.nieuw(7, std::string(205, 'x'));
    EXPECT_EQ(lang["titel"].get<std::string>().size(), 200u);
    // The same content again writes nothing and publishes nothing.
    const auto stand = o.meldingstand();
    // Sends the uncut title of 205 characters again. It must be cut before it is compared with the
    // stored 200, or this save would count as a change.
    Json args{{"id", lang["id"]}, {"klantId", 7}, {"titel", std::string(205, 'x')}, {"tekst", "<p>tekst</p>"},
              {"moment", "2024-05-01 10:00"}, {"gewijzigd", lang["gewijzigd"]}};
    auto zelfde = o.vraag(HIER, "aantekening_opslaan", args);
    EXPECT_EQ(zelfde["gewijzigdNu"], false);
    EXPECT_EQ(zelfde["gewijzigd"], lang["gewijzigd"]);
    // Its answer is the stored note as a read gives it, plain text included.
    Json gelezen = lang;
    // The reply to creating the note differs from a later read in these two flags alone, so with
    // both set to false the objects must be equal as a whole.
    gelezen["nieuw"] = false;
    gelezen["gewijzigdNu"] = false;
    EXPECT_EQ(zelfde, gelezen);
    EXPECT_TRUE(o.meldingen_sinds(stand).empty());
    // `args` still holds the first stamp. This save is accepted because the one before it left the
    // stamp as it was.
    args["tekst"] = "<p>anders</p>";
    auto anders = o.vraag(HIER, "aantekening_opslaan", args);
    EXPECT_EQ(anders["gewijzigdNu"], true);
    // Two saves within one second still get two stamps.
    EXPECT_GT(anders["gewijzigd"].get<std::string>(), lang["gewijzigd"].get<std::string>());
    // The position was taken before the unchanged save, so a single notice for both saves shows
    // that the first one published nothing. The id in the notice is that of customer 7, not that
    // of the note.
    auto m = o.meldingen_sinds(stand);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].soort, "aantekening");
    EXPECT_EQ(m[0].id, 7);
    EXPECT_FALSE(m[0].nieuw);
}

TEST(NotitieOpslaan, SealedWhenTheVaultIsOpen) {
    Notities o;
    o.snelle_kluis("een goede code", "AAAA-BBBB-CCCC-DDDD-EEEE");
    // The vault's clock is the Nepklok, which stands still unless a test moves it, so the vault
    // cannot lock itself halfway through.
    ASSERT_EQ(o.vraag(HIER, "aantekeningen_ontgrendel", {{"code", "een goede code"}})["open"], true);
    auto n = o.nieuw(7, "Geheime titel", "<p>geheime tekst</p>", "2024-05-01 10:00", HIER, {{"soort", "Medisch"}});
    EXPECT_EQ(n["titel"], "Geheime titel");
    // The three readable columns must be empty texts and the sealed one filled: "" and "" and ""
    // and "|" and 1 give "|1". A NULL in one of them would make the whole expression NULL and fail
    // as well.
    EXPECT_EQ(o.waarde("SELECT Soort || Titel || Tekst || '|' || (Geheim IS NOT NULL) FROM aantekeningen"), "|1");
    // Search and kinds work on the opened content, since the columns themselves hold nothing to
    // match.
    auto l = o.lijst({{"klantId", 7}, {"zoek", "geheime"}});
    EXPECT_EQ(o.titels(l), Titels{"Geheime titel"});
    EXPECT_EQ(l["soorten"], Json({"Medisch"}));
}

TEST(NotitieOpslaan, OneVersionPerEditingRound) {
    SqliteKlok klok;
    // Fixes the time SQLite reports, so that the stamp checked further on can be worked out. It is
    // separate from `o.klok`, which drives the vault.
    klok.zetten(1'750'000'000);
    Notities o;
    auto n = o.nieuw(7, "Versie 0");
    // There is no "gewijzigd" in here, so a save is not checked against an earlier stamp and the
    // loop can reuse the same arguments.
    Json args{{"id", n["id"]}, {"klantId", 7}, {"moment", "2024-05-01 10:00"}, {"tekst", "<p>tekst</p>"}};
    // A new round begins after a pause; making the note was the last one.
    klok.verder(60 * 20);
    // 120 saves at 5 seconds apart take 10 minutes. The first follows the pause and stores "Versie
    // 0" as a version; the others belong to the same round and store none, which leaves one
    // version and not 120.
    for (int i = 1; i <= 120; ++i) {
        klok.verder(5);
        args["titel"] = "Versie " + std::to_string(i);
        ASSERT_EQ(o.vraag(HIER, "aantekening_opslaan", args)["gewijzigdNu"], true);
    }
    auto v = o.vraag(HIER, "aantekening_versies", {{"id", n["id"]}});
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]["titel"], "Versie 0");
    klok.verder(5);
    // Another person saving starts a new round without any pause, so the last state of the first
    // round becomes a version. The stamp is 17:06:40 plus 20 minutes, 600 seconds and 5 seconds,
    // which is 17:36:45.
    args["titel"] = "Van Bram";
    o.vraag(TWEEDE, "aantekening_opslaan", args);
    v = o.vraag(HIER, "aantekening_versies", {{"id", n["id"]}});
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["titel"], "Versie 120");
    EXPECT_EQ(v[0]["vervangenDoor"], "Bram");
    // SQLite's own clock followed the test's: 1 750 000 000 is 15 June 2025, 17:06:40 in Amsterdam.
    EXPECT_EQ(v[0]["vervangen"], "2025-06-15 17:36:45");
    // Only the pin, the customer or the links: no version, but a new stamp.
    klok.verder(60 * 20);
    // Gives the current stamp to compare with. The pin is already off, so no content is touched,
    // and the pause before it makes sure that a version would be added if moving the note counted
    // as a change of content.
    const std::string voor = o.vraag(HIER, "aantekening_vastzetten", {{"id", n["id"]}, {"aan", false}})["gewijzigd"];
    args["klantId"] = 8;
    auto verhuisd = o.vraag(HIER, "aantekening_opslaan", args);
    EXPECT_GT(verhuisd["gewijzigd"].get<std::string>(), voor);
    EXPECT_EQ(o.vraag(HIER, "aantekening_versies", {{"id", n["id"]}}).size(), 2u);
    // Then only the pin, and only the links, each after a pause that would begin a new round.
    o.bijlage(8, "a.pdf");
    std::string stempel = verhuisd["gewijzigd"];
    // `args` keeps what an earlier pass set: in the second pass the pin is already stored, so the
    // links are the one thing that differs. The attachment belongs to customer 8, where the note
    // was moved above.
    for (const auto& [k, w] : std::vector<std::pair<std::string, Json>>{{"vastgezet", true}, {"bijlagen", Json::array({"a.pdf"})}}) {
        klok.verder(60 * 20);
        args[k] = w;
        auto r = o.vraag(HIER, "aantekening_opslaan", args);
        EXPECT_EQ(r["gewijzigdNu"], true) << k;
        EXPECT_EQ(r[k], w) << k;
        EXPECT_GT(r["gewijzigd"].get<std::string>(), stempel) << k;
        stempel = r["gewijzigd"];
        EXPECT_EQ(o.vraag(HIER, "aantekening_versies", {{"id", n["id"]}}).size(), 2u) << k;
    }
    // An unknown note gives an empty list and no error, while an id of the wrong type is refused.
    EXPECT_EQ(o.vraag(HIER, "aantekening_versies", {{"id", 999}}), Json::array());
    EXPECT_EQ(o.vraag(HIER, "aantekening_versies", {{"id", "1"}}), "id ontbreekt");
}

TEST(NotitieOpslaan, ConflictsTrashAndForeignAttachments) {
    Notities o;
    o.bijlage(7, "a.pdf");
    auto n = o.nieuw(7, "Origineel", "<p>x</p>", "2024-05-01 10:00", HIER, {{"bijlagen", {"a.pdf"}}});
    Json args{{"id", n["id"]}, {"klantId", 7}, {"moment", "2024-05-01 10:00"}, {"titel", "Door Anna"},
              {"gewijzigd", n["gewijzigd"]}};
    ASSERT_EQ(o.vraag(HIER, "aantekening_opslaan", args)["gewijzigdNu"], true);
    // `args` still carries the stamp from before Anna's save, so this second save by Bram must be
    // refused as a conflict.
    args["titel"] = "Door Bram";
    auto r = o.vraag(TWEEDE, "aantekening_opslaan", args);
    const std::string stempel = o.waarde("SELECT Gewijzigd FROM aantekeningen");
    // Turns the stored stamp into the order used in the message: "2024-05-01 10:15:00" becomes
    // "01-05-2024 10:15". It is read from the database because this test runs on the real clock.
    const std::string m = stempel.substr(8, 2) + "-" + stempel.substr(5, 2) + "-" + stempel.substr(0, 4) + " " +
                          stempel.substr(11, 5);
    EXPECT_EQ(r, "Deze aantekening is intussen gewijzigd door Anna (" + m +
                     "). Sluit het venster en open hem opnieuw; kopieer eventueel eerst je eigen tekst.");
    // A name the customer does not have refuses the whole save.
    args.erase("gewijzigd");
    // Without the stamp the conflict cannot be the reason for refusal. One name is valid and one
    // is not, and neither the new title nor any link may be written: the title stays "Door Anna"
    // and "a.pdf" remains linked.
    args["bijlagen"] = {"a.pdf", "b.pdf"};
    EXPECT_EQ(o.vraag(TWEEDE, "aantekening_opslaan", args), "Bijlage b.pdf hoort niet (meer) bij deze klant.");
    EXPECT_EQ(o.waarde("SELECT Titel FROM aantekeningen"), "Door Anna");
    EXPECT_EQ(o.waarde("SELECT group_concat(Naam) FROM aantekeningbijlagen"), "a.pdf");
    // Binned: saving and pinning refused; restoring twice logs once.
    EXPECT_TRUE(o.vraag(TWEEDE, "aantekening_verwijderen", {{"id", n["id"]}}).is_object());
    // Takes out the unknown attachment, so that the trash is the one thing left to refuse the save
    // for.
    args.erase("bijlagen");
    EXPECT_EQ(o.vraag(HIER, "aantekening_opslaan", args),
              "Deze aantekening staat in de prullenbak (verwijderd door Bram). Zet hem eerst terug.");
    EXPECT_EQ(met_taal(EN, [&] { return o.vraag(HIER, "aantekening_vastzetten", {{"id", n["id"]}, {"aan", true}}); }),
              "This note no longer exists.");
    EXPECT_TRUE(o.vraag(HIER, "aantekening_terugzetten", {{"id", n["id"]}}).is_object());
    // Restoring a note that is not in the trash succeeds without doing anything, so the log below
    // has one row and not two.
    EXPECT_TRUE(o.vraag(HIER, "aantekening_terugzetten", {{"id", n["id"]}}).is_object());
    EXPECT_EQ(o.logrijen("teruggezet"), 1);
    EXPECT_EQ(o.logrijen("verwijderd"), 1);
    // Deleting an unknown note gives a normal reply with no customer, but restoring one is an
    // error: after a delete the note is gone as asked, after a restore it is not there.
    EXPECT_EQ(o.vraag(HIER, "aantekening_verwijderen", {{"id", 999}}), Json({{"id", 999}, {"klantId", nullptr}}));
    EXPECT_EQ(o.vraag(HIER, "aantekening_terugzetten", {{"id", 999}}), "Deze aantekening bestaat niet meer.");
    args["id"] = 999;
    EXPECT_EQ(o.vraag(HIER, "aantekening_opslaan", args),
              "Deze aantekening bestaat niet meer (verwijderd op een andere werkplek?).");
    // Now both the note and the customer are unknown. The answer names the customer, so that check
    // comes before the lookup of the note.
    args["klantId"] = 99;
    EXPECT_EQ(o.vraag(HIER, "aantekening_opslaan", args), "Klant 99 bestaat niet (meer).");
}

TEST(NotitiePrullenbak, MovingAndItsAuditRowGoTogether) {
    Notities o;
    auto n = o.nieuw(7, "Blijft");
    {
        SchemaVrij vrij(o.db());
        // Makes writing the audit row fail after the arm has started its work. The message of
        // RAISE comes back as the reply.
        o.sql("CREATE TRIGGER geen_log BEFORE INSERT ON aantekeninglogboek BEGIN SELECT RAISE(ABORT, 'log kapot'); END");
    }
    EXPECT_EQ(o.vraag(HIER, "aantekening_verwijderen", {{"id", n["id"]}}), "log kapot");
    // The note must not be in the trash: its change and the audit row share one transaction, so a
    // failing log undoes the move as well.
    EXPECT_EQ(o.waarde("SELECT Verwijderd IS NULL FROM aantekeningen"), "1");
    // And back out of the trash.
    Notities p;
    // A second environment with its own database is needed, because the trigger in the first would
    // block the delete that has to come before this restore.
    auto m = p.nieuw(7, "Blijft weg");
    ASSERT_TRUE(p.vraag(HIER, "aantekening_verwijderen", {{"id", m["id"]}}).is_object());
    {
        SchemaVrij vrij(p.db());
        p.sql("CREATE TRIGGER geen_log BEFORE INSERT ON aantekeninglogboek BEGIN SELECT RAISE(ABORT, 'log kapot'); END");
    }
    EXPECT_EQ(p.vraag(HIER, "aantekening_terugzetten", {{"id", m["id"]}}), "log kapot");
    EXPECT_EQ(p.waarde("SELECT Verwijderd IS NOT NULL AND VerwijderdDoor <> '' FROM aantekeningen"), "1");
    EXPECT_EQ(p.logrijen("teruggezet"), 0);
}

TEST(NotitiePrullenbak, EmptyingAndThePurge) {
    Notities o;
    o.bijlage(7, "a.pdf");
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 5; ++i) {
        // Notes N0 to N2 go to customer 7 and N3 and N4 to customer 8. N0 alone has a link, so the
        // emptying below has a link, versions and another customer's notes to deal with.
        auto n = o.nieuw(i < 3 ? 7 : 8, "N" + std::to_string(i), "<p>x</p>", "2024-05-01 10:00", HIER,
                         i == 0 ? Json{{"bijlagen", {"a.pdf"}}} : Json::object());
        ids.push_back(n["id"]);
    }
    // Creating a note stores no version, so one is added by hand for each of the five.
    o.sql("INSERT INTO aantekeningversies (AantekeningID, Moment, Titel, Gewijzigd, Vervangen) "
          "SELECT ID, Moment, 'oud', Gewijzigd, Gewijzigd FROM aantekeningen");
    // The notes exist but none is in the trash yet: emptying it must leave them alone and name no
    // customer.
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_prullenbak_legen", {{"klantId", 7}}), Json({{"klanten", Json::array()}}));
    for (auto id : ids) o.vraag(HIER, "aantekening_verwijderen", {{"id", id}});
    // A delete that fails on the third note keeps all five and adds no audit row.
    {
        SchemaVrij vrij(o.db());
        // ABORT in SQLite undoes the failing statement and leaves earlier ones in the transaction
        // standing. Notes that were already deleted come back only when the arm rolls the whole
        // transaction back.
        o.sql("CREATE TRIGGER derde BEFORE DELETE ON aantekeningen WHEN OLD.Titel = 'N2' BEGIN SELECT RAISE(ABORT, "
              "'kapot'); END");
    }
    const auto definitief_voor = o.logrijen("definitief");
    // A null customer is accepted and reaches the trash of customer 7 too, unlike the text "7"
    // further on, which is refused.
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_prullenbak_legen", {{"klantId", nullptr}}), "kapot");
    EXPECT_EQ(o.waarde("SELECT COUNT(*) FROM aantekeningen"), "5");
    EXPECT_EQ(o.logrijen("definitief"), definitief_voor);
    {
        SchemaVrij vrij(o.db());
        o.sql("DROP TRIGGER derde");
    }
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_prullenbak_legen", {{"klantId", "7"}}), "klantId ontbreekt");
    const auto stand = o.meldingstand();
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_prullenbak_legen", {{"klantId", 7}}), Json({{"klanten", {7}}}));
    // Three notes give three audit rows but one notice, as they share a customer. Of the five
    // versions two remain, and the link goes while the customer's attachment itself stays.
    EXPECT_EQ(o.logrijen("definitief"), 3);
    EXPECT_EQ(o.waarde("SELECT COUNT(*) FROM aantekeningversies"), "2");
    EXPECT_EQ(o.waarde("SELECT COUNT(*) FROM aantekeningbijlagen"), "0");
    EXPECT_EQ(o.waarde("SELECT COUNT(*) FROM klantbijlagen"), "1");
    EXPECT_EQ(o.meldingen_sinds(stand).size(), 1u);
    // The purge at the next listing: 30 days and an hour ago goes, 29 days ago stays.
    o.sql("UPDATE aantekeningen SET Verwijderd = strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-30 days', "
          "'-1 hours') WHERE Titel = 'N3'");
    o.sql("UPDATE aantekeningen SET Verwijderd = strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-29 days') "
          "WHERE Titel = 'N4'");
    // The listing does not ask for the trash and still purges it. N3 is an hour past the limit and
    // goes; N4 has a day left.
    EXPECT_TRUE(o.lijst().is_object());
    EXPECT_EQ(o.waarde("SELECT group_concat(Titel) FROM aantekeningen"), "N4");
    // The purge is nobody's action, so its audit row has an empty name in front of the id.
    EXPECT_EQ(o.waarde("SELECT Wie || '|' || AantekeningID FROM aantekeninglogboek WHERE Actie = 'opgeruimd'"),
              "|" + std::to_string(ids[3]));
    EXPECT_EQ(o.vraag(HIER, "aantekening_definitief", {{"id", ids[4]}}), Json({{"klanten", {8}}}));
    EXPECT_EQ(o.waarde("SELECT COUNT(*) FROM aantekeningen"), "0");
}

TEST(NotitiePrullenbak, DeletingACustomerTakesItsNotes) {
    VZ_PROGRAMMA_VEREIST("sqlite3");
    Notities o;
    o.bijlage(7, "a.pdf");
    auto n = o.nieuw(7, "N", "<p>x</p>", "2024-05-01 10:00", HIER, {{"bijlagen", {"a.pdf"}}});
    o.nieuw(8, "Blijft");
    o.sql("INSERT INTO aantekeningversies (AantekeningID, Moment, Titel, Gewijzigd, Vervangen) "
          "SELECT ID, Moment, 'oud', Gewijzigd, Gewijzigd FROM aantekeningen");
    // Moves the contents of the write-ahead log into the main file and empties the log before
    // another process opens the database.
    o.sql("PRAGMA wal_checkpoint(TRUNCATE)");
    const std::string cmd = "sqlite3 '" + o.pad() +
                            "' 'PRAGMA foreign_keys = ON; DELETE FROM klanten WHERE KlantID = 7;' && test \"$(sqlite3 '" +
                            o.pad() +
                            "' 'SELECT (SELECT COUNT(*) FROM aantekeningen) || (SELECT COUNT(*) FROM aantekeningversies) "
                            "|| (SELECT COUNT(*) FROM aantekeningbijlagen)')\" = 110";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}
