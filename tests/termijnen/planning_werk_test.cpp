// Creating, changing, pausing, making, skipping and removing schedules through the dispatcher
// frame on a real new database: replies, rows, change notices and edit locks.
#include <memory>

#include <gtest/gtest.h>

#include "db/staat.h"
#include "kern/dispatcher.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "legacy.h"
#include "termijn_db.h"
#include "termijnen/arms_termijnen.h"
#include "termijnen/planning_basis.h"
#include "termijnen/planning_maak.h"
#include "schemavrij.h"

namespace vz {
namespace {

// The fixture moves a new test database into a DatabaseStaat and registers the schedule commands
// on it. Tests write their starting rows directly with SQL, send commands through vraag as Tester
// in session s1, and then read the rows back. Direct SQL reports no change, so what meldingen
// returns comes from commands. Because meldingen remembers how far it has read, a test calls it
// once to discard earlier notices before the action it wants to check.
class PlanningWerk : public ::testing::Test {
protected:
    // SetUp moves t.db away, so after that the database is reached through db(); t still provides
    // the path.
    test::TermijnDb t;
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    // Sequence number up to which the notices have been read; meldingen moves it forward on each
    // call.
    std::uint64_t gezien = 0;

    void SetUp() override {
        staat.reset(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
        registreer_termijnen(arms);
        // The ring answers "since 0" with where it stands only: start it past 0.
        sessie_register(*staat).wijziging_melden("start", 0, false, Aanroeper{"s0", "Begin"});
        // Reads away the start notice, so the first call in a test returns that test's own
        // notices.
        meldingen();
    }
    Db& db() { return staat->db; }
    Uitkomst<Json> vraag(std::string_view naam, const Json& args, const char* sessie = "s1") {
        return opdracht_uitvoeren(arms, diensten, *staat, Aanroeper{sessie, "Tester"}, naam, args);
    }
    // The notices since the last call, as "soort id nieuw".
    std::vector<std::string> meldingen() {
        // The zero wait makes the call return at once when there is nothing new, so a test can
        // also check that no notice came.
        auto a = sessie_register(*staat).wijzigingen_wachten(gezien, Aanroeper{"s9", "Kijker"}, std::chrono::milliseconds(0));
        gezien = a.seq;
        std::vector<std::string> uit;
        for (const auto& w : a.events) uit.push_back(w.soort + " " + std::to_string(w.id) + (w.nieuw ? " nieuw" : ""));
        return uit;
    }
    std::int64_t getal(const std::string& sql) { return legacy::getal(db(), sql); }
    std::string tekst(const std::string& sql) { return legacy::tekst(db(), sql); }
    // ASSERT_TRUE leaves this helper, not the test that called it: after a failed statement the
    // test is marked failed but runs on.
    void sql(const std::string& s) { ASSERT_TRUE(test::schema_sql(db(), s)) << s; }

    // A base invoice with lines and its schedule, written as rows.
    std::int64_t basis_met_regels(std::int64_t taal = 1) {
        // Type 0, status 5, number -1 and an empty FullCardID are the marks planning_nieuw gives a
        // base invoice as well. MasterID is one above the highest present, so the helper can be
        // called repeatedly in one test.
        sql("INSERT INTO cards (MasterID, CardType, CardStatus, KlantID, CardDatum, CardID, FullCardID, LanguageID, "
            "IntroTekst, AfsluitTekst, KenmerkOpdrachtgever) VALUES ((SELECT IFNULL(MAX(MasterID), 0) + 1 FROM cards), 0, 5, "
            "1, '2026-12-01', -1, '', " + std::to_string(taal) + ", '<p>Huur [*PERIODE*]</p>', '<p>Tot [*PERIODETOT*]</p>', 'K-7')");
        // Read before the lines are inserted, since those inserts change the last id.
        const std::int64_t h = db().laatste_id();
        const std::string hs = std::to_string(h);
        // The line with SortOrder 2 goes in before the one with SortOrder 1, so a made invoice has
        // the heading first only if the lines are sorted. The bare & shows whether a plain
        // description is left unescaped.
        sql("INSERT INTO cardlines (CardsHandle, SortOrder, Omschrijving, Hoeveelheid, EenheidsPrijsExclBTW, "
            "EenheidsBtwPercentage, BtwCode, TotaalPrijsExclBTW, TotaalPrijsInclBTW, TotaalPrijsExclBTWzonderKorting, "
            "TotaalPrijsInclBTWzonderKorting, DatumLevering) VALUES (" + hs + ", 2, 'Huur [*PERIODE*] & service', 1, 100, 21, 1, "
            "100, 121, 100, 121, '2026-12-01')");
        sql("INSERT INTO cardlines (CardsHandle, SortOrder, Omschrijving, IsTextRegel) VALUES (" + hs + ", 1, 'Kop', 1)");
        return h;
    }
    // The extra column names and values each start with a comma and must match in number and
    // order, such as ", EindDatum" with ", '2026-12-31'". Without them the schedule is monthly
    // from 2027-01-01, with no period made yet.
    std::int64_t schema(std::int64_t basis, const std::string& extra_kolommen = "", const std::string& extra_waarden = "") {
        sql("INSERT INTO factuurplanning (CardsHandle, Naam, Eenheid, Elke, Anker, AangemaaktOp" + extra_kolommen +
            ") VALUES (" + std::to_string(basis) + ", 'Huur', 'maand', 1, '2027-01-01', '2027-01-01 00:00:00'" +
            extra_waarden + ")");
        return db().laatste_id();
    }
    Json maak(std::int64_t id, const char* periode, bool overslaan = false) {
        return Json{{"planningId", id}, {"periode", periode}, {"overslaan", overslaan}};
    }
    // An unexpected success becomes text too, so comparing it with the expected message fails and
    // shows the reply.
    std::string fout_van(const Uitkomst<Json>& r) { return r ? "(geslaagd) " + r->dump() : r.error().tekst(); }
};

// Input is tidied on the way in: the name " Huur " is stored without its spaces and the text "12"
// becomes the maximum 12. Both refusals come before a card is written, so the card count stays 0.
TEST_F(PlanningWerk, NieuwVoorEenKlant) {
    Json args{{"naam", " Huur "}, {"eenheid", "maand"}, {"volgende", "2027-01-01"}, {"maxAantal", "12"}};
    EXPECT_EQ(fout_van(vraag("planning_nieuw", args)), "Kies eerst een klant.");
    EXPECT_EQ(getal("SELECT COUNT(*) FROM cards"), 0);
    // A changed copy, so args itself stays valid for the successful call further on.
    Json fout = args;
    fout["eenheid"] = "maanden";
    fout["klantId"] = 1;
    EXPECT_EQ(fout_van(vraag("planning_nieuw", fout)), "Kies dagen, weken, maanden of jaren.");
    EXPECT_EQ(getal("SELECT COUNT(*) FROM cards"), 0);
    EXPECT_TRUE(meldingen().empty());

    args["klantId"] = 1;
    auto r = vraag("planning_nieuw", args);
    ASSERT_TRUE(r) << r.error();
    const auto h = (*r)["cardsHandle"].get<std::int64_t>(), id = (*r)["planningId"].get<std::int64_t>();
    EXPECT_EQ((*r)["klantId"], 1);
    // IFNULL is needed because a base invoice has no due date, and one NULL would make the whole
    // joined text NULL.
    EXPECT_EQ(tekst("SELECT CardType || '/' || CardStatus || '/' || CardID || '/' || FullCardID || '/' || "
                    "IFNULL(VervalDatum, 'geen') FROM cards WHERE CardsHandle = " + std::to_string(h)),
              "0/5/-1//geen");
    EXPECT_EQ(tekst("SELECT Naam || '/' || Anker || '/' || Stap || '/' || MaxAantal || '/' || AangemaaktDoor FROM "
                    "factuurplanning WHERE PlanningID = " + std::to_string(id)),
              "Huur/2027-01-01/0/12/Tester");
    // The order counts as well: first the new schedule, then the client it belongs to.
    EXPECT_EQ(meldingen(), (std::vector<std::string>{"planning " + std::to_string(id) + " nieuw", "klant 1"}));
}

// With a source document the client comes from that document: klantId 999 is passed along, but the
// reply says 1. The copy takes over the columns, except those that make it a base invoice, such as
// type, status, number and dates.
TEST_F(PlanningWerk, BasisfactuurAlsKopie) {
    // A column a later version might add, with a name that needs quoting, travels along.
    sql("ALTER TABLE cards ADD COLUMN \"Later \"\"kolom\"\"\" TEXT NOT NULL DEFAULT ''");
    sql("INSERT INTO cards (CardsHandle, MasterID, CardType, CardStatus, KlantID, CardDatum, CardID, FullCardID, "
        "VervalDatum, CardsHandleToOfferte, \"Later \"\"kolom\"\"\") VALUES (50, 50, 1, 2, 1, '2026-01-05', 7, 'O7', "
        "'2026-02-05', NULL, 'mee')");
    // Card 40 is there to be referred to, by the deduction line of card 50 and by a credit case
    // further on.
    sql("INSERT INTO cards (CardsHandle, MasterID, CardType, CardStatus, KlantID, CardDatum, CardID) VALUES "
        "(40, 40, 0, 3, 1, '2026-01-01', 1)");
    // Inserted as c, a, b with SortOrder 3, 1, 2; the copy must read a, b, c in UniquePK order, so
    // its lines are written sorted.
    sql("INSERT INTO cardlines (CardsHandle, SortOrder, Omschrijving) VALUES (50, 3, 'c'), (50, 1, 'a'), (50, 2, 'b')");
    // A line that deducts another invoice stays behind: the copy has three lines, not four.
    sql("INSERT INTO cardlines (CardsHandle, SortOrder, Omschrijving, CardsHandleInMindering) VALUES (50, 4, 'aftrek', 40)");
    Json args{{"naam", "Abonnement"}, {"eenheid", "jaar"}, {"volgende", "2027-01-01"}, {"bron", 50}, {"klantId", 999}};
    auto r = vraag("planning_nieuw", args);
    ASSERT_TRUE(r) << r.error();
    const std::string h = std::to_string((*r)["cardsHandle"].get<std::int64_t>());
    EXPECT_EQ((*r)["klantId"], 1);
    // The two comparisons yield 1 when true: the copy is dated today instead of 2026-01-05, and
    // its MasterID is a new one above the 50 of its source.
    EXPECT_EQ(tekst("SELECT CardType || '/' || CardStatus || '/' || CardID || '/' || FullCardID || '/' || "
                    "IFNULL(VervalDatum, 'geen') || '/' || (CardDatum = date('now', 'localtime')) || '/' || "
                    "\"Later \"\"kolom\"\"\" || '/' || GewijzigdDoor || '/' || (MasterID > 50) FROM cards WHERE CardsHandle = " + h),
              "0/5/-1//geen/1/mee/Tester/1");
    EXPECT_EQ(tekst("SELECT group_concat(Omschrijving, ',') FROM (SELECT Omschrijving FROM cardlines WHERE CardsHandle = " +
                    h + " ORDER BY UniquePK)"),
              "a,b,c");

    // Each case sets up source 60 and names the refusal it must give. The second is of type 0 but
    // counts as a credit invoice, with a link to an original and a total of -12.1. The fourth has
    // the type of the first plus a row in cardsindemaak, so the message about saving shows which
    // check comes first. The last creates no card 60 at all.
    struct {
        const char* opzet;
        const char* fout;
    } gevallen[] = {
        {"INSERT INTO cards (CardsHandle, MasterID, CardType, CardStatus, KlantID, CardDatum) VALUES (60, 60, 2, 0, 1, '2026-01-01')",
         "Een creditfactuur kan niet ingepland worden."},
        {"INSERT INTO cards (CardsHandle, MasterID, CardType, CardStatus, KlantID, CardDatum, CardsHandleToOrigineel, "
         "TotaalBedragInclBTW) VALUES (60, 60, 0, 4, 1, '2026-01-01', 40, -12.1)",
         "Een creditfactuur kan niet ingepland worden."},
        {"INSERT INTO cards (CardsHandle, MasterID, CardType, CardStatus, KlantID, CardDatum) VALUES (60, 60, 0, 5, 1, '2026-01-01')",
         "Dit is al de basisfactuur van een planning."},
        {"INSERT INTO cards (CardsHandle, MasterID, CardType, CardStatus, KlantID, CardDatum) VALUES (60, 60, 2, 0, 1, '2026-01-01');"
         "INSERT INTO cardsindemaak (CardsHandle, Sessie, Begonnen) VALUES (60, 's1', '2026-01-01 00:00:00')",
         "Sla het document eerst op."},
        {"SELECT 1", "Dit document bestaat niet (meer)."},
    };
    for (const auto& g : gevallen) {
        sql(g.opzet);
        const auto voor = getal("SELECT COUNT(*) FROM cards");
        args["bron"] = 60;
        EXPECT_EQ(fout_van(vraag("planning_nieuw", args)), g.fout) << g.opzet;
        EXPECT_EQ(getal("SELECT COUNT(*) FROM cards"), voor);
        // The cases share handle 60, so each one clears it for the next; for the last case there
        // is nothing to delete.
        sql("DELETE FROM cardsindemaak; DELETE FROM cards WHERE CardsHandle = 60");
    }
    EXPECT_EQ(getal("SELECT COUNT(*) FROM factuurplanning"), 1);
}

// The next period is not stored but follows from Anker plus Stap times the interval: 2027-01-01
// with step 2, monthly, gives 2027-03-01. Saving that same date with the same rhythm keeps anchor
// and step. Another date, unit or interval makes the given date the new anchor and sets the step
// to 0.
TEST_F(PlanningWerk, OpslaanHoudtOfHerbegintDeTelling) {
    // In the sixth case one month after 31 January is cut off to 28 February. That still counts as
    // unchanged, so the anchor keeps day 31; starting again from the 28th would lose it. The last
    // case also sends vervolg, the next period the screen had read, and it matches.
    struct {
        const char* anker;
        std::int64_t stap;
        Json wijziging;
        const char* uit;  // Anker/Stap afterwards
    } gevallen[] = {
        {"2027-01-01", 2, {{"volgende", "2027-03-01"}}, "2027-01-01/2"},
        {"2027-01-01", 2, {{"volgende", "2027-03-01"}, {"naam", "Nieuw"}, {"vooraf", 5}, {"achteraf", true}}, "2027-01-01/2"},
        {"2027-01-01", 2, {{"volgende", "2027-03-01"}, {"elke", 3}}, "2027-03-01/0"},
        {"2027-01-01", 2, {{"volgende", "2027-03-01"}, {"eenheid", "week"}}, "2027-03-01/0"},
        {"2027-01-01", 2, {{"volgende", "2027-03-02"}}, "2027-03-02/0"},
        {"2027-01-31", 1, {{"volgende", "2027-02-28"}}, "2027-01-31/1"},
        {"2027-01-01", 2, {{"volgende", "2027-03-01"}, {"vervolg", "2027-03-01"}}, "2027-01-01/2"},
    };
    for (const auto& g : gevallen) {
        const auto id = schema(basis_met_regels());
        // schema() starts at step 0, so the case's own anchor and step are written over it.
        sql("UPDATE factuurplanning SET Anker = '" + std::string(g.anker) + "', Stap = " + std::to_string(g.stap) +
            " WHERE PlanningID = " + std::to_string(id));
        // These are the values schema() stored, so a case changes the rhythm only where it
        // overrides one of them.
        Json args{{"planningId", id}, {"naam", "Huur"}, {"eenheid", "maand"}};
        for (auto& [k, v] : g.wijziging.items()) args[k] = v;
        auto r = vraag("planning_opslaan", args);
        ASSERT_TRUE(r) << r.error() << " " << g.wijziging.dump();
        EXPECT_EQ(*r, (Json{{"klantId", 1}, {"planningId", id}}));
        EXPECT_EQ(tekst("SELECT Anker || '/' || Stap FROM factuurplanning WHERE PlanningID = " + std::to_string(id)), g.uit)
            << g.wijziging.dump();
        EXPECT_EQ(tekst("SELECT GewijzigdDoor FROM factuurplanning WHERE PlanningID = " + std::to_string(id)), "Tester");
    }
    // Drops the notices of the saves above, so the check at the end shows that the refusals
    // reported nothing.
    meldingen();

    // The screen read the schedule before a period was made elsewhere: refused, nothing changes.
    const auto id = schema(basis_met_regels());
    sql("UPDATE factuurplanning SET Stap = 1 WHERE PlanningID = " + std::to_string(id));
    // With step 1 the next period is 2027-02-01, while vervolg still says 2027-01-01. That
    // difference gives the refusal; without it, the save would move the schedule back to a period
    // already dealt with.
    Json oud{{"planningId", id}, {"naam", "Huur"}, {"eenheid", "maand"}, {"volgende", "2027-01-01"}, {"vervolg", "2027-01-01"}};
    EXPECT_EQ(fout_van(vraag("planning_opslaan", oud)),
              "Deze periode van Huur is al gemaakt of overgeslagen, misschien op een andere computer. Bekijk het overzicht opnieuw.");
    EXPECT_EQ(tekst("SELECT Anker || '/' || Stap FROM factuurplanning WHERE PlanningID = " + std::to_string(id)), "2027-01-01/1");
    oud["planningId"] = 9999;
    EXPECT_EQ(fout_van(vraag("planning_opslaan", oud)), "Deze planning bestaat niet (meer).");
    // An id sent as text is not converted, unlike maxAantal: it finds no schedule even though the
    // number exists.
    oud["planningId"] = std::to_string(id);
    EXPECT_EQ(fout_van(vraag("planning_opslaan", oud)), "Deze planning bestaat niet (meer).");
    EXPECT_TRUE(meldingen().empty());
}

// Only the boolean false resumes a schedule in these cases. Leaving pauze out pauses, and so does
// the text "false", which is not a boolean.
TEST_F(PlanningWerk, Pauze) {
    const auto id = schema(basis_met_regels());
    const std::string p = "SELECT Gepauzeerd FROM factuurplanning WHERE PlanningID = " + std::to_string(id);
    struct {
        Json args;
        std::int64_t uit;
    } gevallen[] = {
        {{{"planningId", id}}, 1},
        {{{"planningId", id}, {"pauze", false}}, 0},
        {{{"planningId", id}, {"pauze", "false"}}, 1},
        {{{"planningId", id}, {"pauze", true}}, 1},
    };
    for (const auto& g : gevallen) {
        auto r = vraag("planning_pauze", g.args);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(*r, (Json{{"gepauzeerd", g.uit == 1}, {"planningId", id}}));
        EXPECT_EQ(getal(p), g.uit) << g.args.dump();
    }
    // Four notices for four calls: the last call pauses a schedule that is already paused and is
    // still reported.
    EXPECT_EQ(meldingen().size(), 4u);
    EXPECT_EQ(fout_van(vraag("planning_pauze", Json{{"planningId", 9999}})), "Deze planning bestaat niet (meer).");
    EXPECT_EQ(fout_van(vraag("planning_pauze", Json::object())), "planningId ontbreekt");
    EXPECT_TRUE(meldingen().empty());
}

// Making a period copies the base invoice into a numbered draft, fills in the placeholders,
// records the period and moves the schedule one step on. That step is what makes a second request
// for the same period fail.
TEST_F(PlanningWerk, PeriodeMaken) {
    const auto basis = basis_met_regels();
    const auto id = schema(basis);
    const std::string ids = std::to_string(id);
    meldingen();
    // A time after the date is accepted and dropped; the reply and the row hold the bare date.
    auto r = vraag("planning_maak", maak(id, "2027-01-01T00:00"));
    ASSERT_TRUE(r) << r.error();
    const auto n = (*r)["cardsHandle"].get<std::int64_t>();
    const std::string ns = std::to_string(n);
    EXPECT_EQ((*r)["periode"], "2027-01-01");
    EXPECT_EQ((*r)["overgeslagen"], false);
    EXPECT_EQ((*r)["klantId"], 1);
    EXPECT_EQ((*r)["fullCardId"], tekst("SELECT FullCardID FROM cards WHERE CardsHandle = " + ns));
    // PeriodeTot is the last day of the period, so one day before the next one starts: 2027-01-31
    // for a month from 2027-01-01.
    EXPECT_EQ(tekst("SELECT Periode || '/' || PeriodeTot || '/' || CardsHandle || '/' || Overgeslagen || '/' || Door FROM "
                    "factuurplanninggemaakt WHERE PlanningID = " + ids),
              "2027-01-01/2027-01-31/" + ns + "/0/Tester");
    EXPECT_EQ(getal("SELECT Stap FROM factuurplanning WHERE PlanningID = " + ids), 1);
    // The draft has status 0 and a real number in place of the base invoice's 5 and -1. The helper
    // set no totals on the base card, only on its line, which holds the same 100 and 121.
    EXPECT_EQ(tekst("SELECT CardType || '/' || CardStatus || '/' || (CardID > 0) || '/' || KenmerkOpdrachtgever || '/' || "
                    "IntroTekst || '/' || AfsluitTekst || '/' || TotaalBedragExclBTW || '/' || TotaalBedragInclBTW "
                    "FROM cards WHERE CardsHandle = " + ns),
              "0/0/1/K-7/<p>Huur januari 2027</p>/<p>Tot 31 januari 2027</p>/100.0/121.0");
    // The delivery date moves from 2026-12-01 to the start of the period, but a line without one
    // keeps NULL, shown here as a dash. The & in the description stays a plain character.
    EXPECT_EQ(tekst("SELECT group_concat(Omschrijving || '|' || IFNULL(DatumLevering, '-'), ';') FROM (SELECT * FROM "
                    "cardlines WHERE CardsHandle = " + ns + " ORDER BY UniquePK)"),
              "Kop|-;Huur januari 2027 & service|2027-01-01");
    // The base invoice itself stays as it was.
    EXPECT_EQ(tekst("SELECT Omschrijving FROM cardlines WHERE CardsHandle = " + std::to_string(basis) + " AND SortOrder = 2"),
              "Huur [*PERIODE*] & service");
    EXPECT_EQ(meldingen(), (std::vector<std::string>{"planning " + ids, "factuur " + ns + " nieuw", "klant 1"}));

    // The same period again, or a period written otherwise: already dealt with.
    const std::string al = "Deze periode van Huur is al gemaakt of overgeslagen, misschien op een andere computer. "
                           "Bekijk het overzicht opnieuw.";
    // The schedule now expects 2027-02-01. The next two calls mean that day but write it as
    // 2027-2-1 or with a stray byte behind it, and they get the same refusal, because the period
    // must match as text.
    EXPECT_EQ(fout_van(vraag("planning_maak", maak(id, "2027-01-01"))), al);
    EXPECT_EQ(fout_van(vraag("planning_maak", maak(id, "2027-2-1"))), al);
    EXPECT_EQ(fout_van(vraag("planning_maak", maak(id, "2027-02-01\x80"))), al);
    EXPECT_EQ(fout_van(vraag("planning_maak", Json{{"planningId", id}})), "periode ontbreekt");

    // Skipping: a made row without invoice, only the schedule's notice.
    meldingen();
    auto s = vraag("planning_maak", maak(id, "2027-02-01", true));
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(*s, (Json{{"overgeslagen", true}, {"periode", "2027-02-01"}, {"planningId", id}}));
    EXPECT_EQ(tekst("SELECT IFNULL(CardsHandle, 'geen') || '/' || Overgeslagen || '/' || PeriodeTot FROM "
                    "factuurplanninggemaakt WHERE Periode = '2027-02-01'"),
              "geen/1/2027-02-28");
    // The base invoice and the January invoice; skipping added no card.
    EXPECT_EQ(getal("SELECT COUNT(*) FROM cards"), 2);
    EXPECT_EQ(meldingen(), (std::vector<std::string>{"planning " + ids}));
}

// The language comes from LanguageID on the base invoice, not from the user: 2 gives "January"
// where 1 gave "januari".
TEST_F(PlanningWerk, TaalVanDeFactuur) {
    const auto id = schema(basis_met_regels(2));
    auto r = vraag("planning_maak", maak(id, "2027-01-01"));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(tekst("SELECT group_concat(Omschrijving, ';') FROM cardlines WHERE CardsHandle = " +
                    std::to_string((*r)["cardsHandle"].get<std::int64_t>())),
              "Kop;Huur January 2027 & service");
    // Values up to 1 give Dutch, including zero and negative ones; 3 gives German, and 2 and the
    // other numbers tried give English.
    struct {
        std::int64_t id;
        Taal taal;
    } gevallen[] = {{-3, NL}, {0, NL}, {1, NL}, {2, EN}, {3, DE}, {4, EN}, {17, EN}};
    for (const auto& g : gevallen) EXPECT_EQ(taal_van_document(g.id), g.taal) << g.id;

    // In list order: a value that holds an earlier code stays as it is.
    const Plaatshouders w{{"A", "x & <y>"}, {"B", "[*A*]"}};
    // A is replaced first. B then puts in the text [*A*], which stays because A has had its turn.
    // Codes are case-sensitive, so [*a*] is left alone.
    EXPECT_EQ(plaatshouders_vervangen(w, "[*A*] [*a*] [*B*] [*A*]"), "x & <y> [*a*] [*A*] x & <y>");
    // This variant escapes the value for HTML, which the one above does not.
    EXPECT_EQ(plaatshouders_invullen("[*A*]", w), "x &amp; &lt;y&gt;");
}

// A refused period must leave no trace: the number of cards, the made rows and the step stay as
// they were, so the same period can still be made once the cause is gone.
TEST_F(PlanningWerk, WeigeringenVoorIetsGeschrevenIs) {
    // Inserts a base invoice without lines and returns its handle.
    const auto leeg = [&] {
        sql("INSERT INTO cards (MasterID, CardType, CardStatus, KlantID, CardDatum, CardID) VALUES "
            "((SELECT IFNULL(MAX(MasterID), 0) + 1 FROM cards), 0, 5, 1, '2026-12-01', -1)");
        return db().laatste_id();
    };
    // The first schedule is both paused and used up, and the pause is what gets reported.
    // EerderGemaakt counts towards MaxAantal, so 1 of 1 is finished without a row in the made
    // table. The end date 2026-12-31 lies before the first period of 2027-01-01.
    struct {
        std::string kolommen, waarden;
        bool met_regels;
        const char* fout;
    } gevallen[] = {
        {", Gepauzeerd, MaxAantal, EerderGemaakt", ", 1, 1, 1", true, "Huur staat op pauze."},
        {", MaxAantal, EerderGemaakt", ", 1, 1", true, "Huur is afgelopen."},
        {", EindDatum", ", '2026-12-31'", true, "Huur is afgelopen."},
        {"", "", false, "De basisfactuur van Huur heeft nog geen regels. Vul eerst de basisfactuur (Basisfactuur bewerken)."},
    };
    for (const auto& g : gevallen) {
        const auto id = schema(g.met_regels ? basis_met_regels() : leeg(), g.kolommen, g.waarden);
        const auto kaarten = getal("SELECT COUNT(*) FROM cards");
        EXPECT_EQ(fout_van(vraag("planning_maak", maak(id, "2027-01-01"))), g.fout);
        EXPECT_EQ(getal("SELECT COUNT(*) FROM cards"), kaarten);
        EXPECT_EQ(getal("SELECT COUNT(*) FROM factuurplanninggemaakt"), 0);
        EXPECT_EQ(getal("SELECT Stap FROM factuurplanning WHERE PlanningID = " + std::to_string(id)), 0);
    }
    // Id 1 is the paused schedule of the first case, the first one inserted in this new database.
    // The refusal follows the language in force during the call.
    EXPECT_EQ(met_taal(EN, [&] { return fout_van(vraag("planning_maak", maak(1, "2027-01-01"))); }), "Huur is paused.");

    // A period that starts on the end date is still made; one text line is enough.
    const auto h = leeg();
    sql("INSERT INTO cardlines (CardsHandle, SortOrder, Omschrijving, IsTextRegel) VALUES (" + std::to_string(h) + ", 1, 'Alleen tekst', 1)");
    const auto id = schema(h, ", EindDatum", ", '2027-01-01'");
    auto r = vraag("planning_maak", maak(id, "2027-01-01"));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(getal("SELECT COUNT(*) FROM cardlines WHERE CardsHandle = " + std::to_string((*r)["cardsHandle"].get<std::int64_t>())), 1);
}

// Making a period is one transaction: when recording it fails, the invoice and its lines must
// vanish too, and the step must not move.
TEST_F(PlanningWerk, AllesOfNiets) {
    const auto id = schema(basis_met_regels());
    const auto kaarten = getal("SELECT COUNT(*) FROM cards"), regels = getal("SELECT COUNT(*) FROM cardlines");
    // The trigger breaks the insert into the made table, which both making and skipping need. Its
    // text comes back unchanged as the error.
    sql("CREATE TRIGGER kapot BEFORE INSERT ON factuurplanninggemaakt BEGIN SELECT RAISE(ABORT, 'schijf vol'); END");
    for (bool overslaan : {false, true}) {
        EXPECT_EQ(fout_van(vraag("planning_maak", maak(id, "2027-01-01", overslaan))), "schijf vol");
        EXPECT_EQ(getal("SELECT COUNT(*) FROM cards"), kaarten);
        EXPECT_EQ(getal("SELECT COUNT(*) FROM cardlines"), regels);
        EXPECT_EQ(getal("SELECT Stap FROM factuurplanning"), 0);
        // A transaction left open would also swallow the writes of later commands.
        EXPECT_FALSE(db().in_transactie());
    }
    EXPECT_TRUE(meldingen().empty());
}

// An edit lock that someone else holds on the base invoice blocks both making a period and
// removing the schedule. Removal takes the base invoice along but leaves the invoices made from
// it.
TEST_F(PlanningWerk, BewerktDoorEenAnderEnVerwijderen) {
    const auto basis = basis_met_regels();
    const auto id = schema(basis);
    auto gemaakt = vraag("planning_maak", maak(id, "2027-01-01"));
    ASSERT_TRUE(gemaakt) << gemaakt.error();
    const auto factuur = (*gemaakt)["cardsHandle"].get<std::int64_t>();

    auto& reg = sessie_register(*staat);
    ASSERT_TRUE(reg.bewerkslot_nemen(factuur_sleutel(basis), "Dit document", Aanroeper{"s2", "Anna"}));
    const std::string bezet = "De basisfactuur van deze planning wordt nu bewerkt door Anna. Probeer het straks opnieuw.";
    EXPECT_EQ(fout_van(vraag("planning_maak", maak(id, "2027-02-01"))), bezet);
    EXPECT_EQ(fout_van(vraag("planning_verwijderen", Json{{"planningId", id}})), bezet);
    // Still 1 from the January invoice, so the refused February period did not count.
    EXPECT_EQ(getal("SELECT Stap FROM factuurplanning"), 1);
    reg.bewerkslot_vrijgeven(factuur_sleutel(basis), "s2");

    // The caller's own lock on the base invoice neither blocks nor outlives the removal.
    ASSERT_TRUE(reg.bewerkslot_nemen(factuur_sleutel(basis), "Dit document", Aanroeper{"s1", "Tester"}));
    // Drops what making the January invoice reported, so that only the removal is compared below.
    meldingen();
    auto weg = vraag("planning_verwijderen", Json{{"planningId", id}});
    ASSERT_TRUE(weg) << weg.error();
    EXPECT_EQ(*weg, Json(true));
    EXPECT_FALSE(reg.bewerkslot_bestaat(factuur_sleutel(basis)));
    EXPECT_EQ(meldingen(), (std::vector<std::string>{"planning " + std::to_string(id), "factuur " + std::to_string(basis),
                                                     "klant 1"}));
    EXPECT_EQ(getal("SELECT COUNT(*) FROM factuurplanning"), 0);
    // The record of the January period goes with the schedule, while the invoice it points to is
    // still there, as the check on factuur shows.
    EXPECT_EQ(getal("SELECT COUNT(*) FROM factuurplanninggemaakt"), 0);
    EXPECT_EQ(getal("SELECT COUNT(*) FROM cards WHERE CardsHandle = " + std::to_string(basis)), 0);
    EXPECT_EQ(getal("SELECT COUNT(*) FROM cardlines WHERE CardsHandle = " + std::to_string(basis)), 0);
    EXPECT_EQ(getal("SELECT COUNT(*) FROM cards WHERE CardsHandle = " + std::to_string(factuur)), 1);
    EXPECT_EQ(fout_van(vraag("planning_verwijderen", Json{{"planningId", id}})), "Deze planning bestaat niet (meer).");
}

}  // namespace
}  // namespace vz
