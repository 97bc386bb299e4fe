// The customer record and its save on real database files, directly and through the frame.
#include <gtest/gtest.h>

#include <memory>

#include "db/hulp.h"
#include "db/staat.h"
#include "kern/instellingen.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "klant/arms_klant.h"
#include "klant/klant.h"
#include "testdb.h"
#include "schemavrij.h"

using namespace vz;

namespace {

// The frame with the customer arms around a test database; gives the database back at the end.
struct Frame {
    // Borrowed, not owned: the test database has to outlive the Frame, because the destructor
    // writes the connection back into it.
    test::TestDb& t;
    // Holds the connection for as long as the Frame lives. Meanwhile `t.db` is moved-from, so a
    // test prepares its rows through `t` before it makes the Frame.
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    explicit Frame(test::TestDb& t_) : t(t_) {
        staat.reset(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
        registreer_klant(arms);
    }
    // The body runs before the members are destroyed, so `staat` still holds the connection when
    // it is moved back.
    ~Frame() { t.db = std::move(staat->db); }
    // Folds both outcomes into one Json: the answer of the arm on success, the error text as a
    // Json string on refusal. One EXPECT_EQ can therefore check a message, and `is_object()` tells
    // an answer from a refusal.
    Json vraag(const Aanroeper& wie, const char* naam, const Json& args) {
        auto u = opdracht_uitvoeren(arms, diensten, *staat, wie, naam, args);
        return u ? *u : Json(u.error());
    }
    Db& db() { return staat->db; }
};

// Two callers with their own session and name. The name comes back in the refusals about locks and
// changed versions, so the tests can see who is blamed.
const Aanroeper A{"s1", "Anna"}, B{"s2", "Bram"};

// Saves a form without `KlantID`, which makes a new customer, and returns its number. A failed
// save is reported with its message but doesn't stop the test; the caller then gets 0.
std::int64_t nieuwe_klant(Db& db, Json form) {
    auto u = klant_opslaan_transactie(db, form);
    EXPECT_TRUE(u) << (u ? "" : u.error());
    return u ? u->klant_id : 0;
}

}  // namespace

// The readers raise no error on odd input; they fall back to a default. For flags, any number
// other than 0 counts, so 2 and -1 are true, while null and an absent field are false.
TEST(KlantVelden, LenientReaders) {
    const Json o = {{"t", "TRUE"}, {"n2", 2},      {"m1", -1},    {"b", true},  {"s1", " 1"}, {"ja", "yes"},
                    {"z", "0"},    {"nul", nullptr}, {"k", "12,5"}, {"abc", "abc"}, {"f", 1.5}};
    EXPECT_TRUE(vlag_veld(o, "t"));
    EXPECT_TRUE(vlag_veld(o, "n2"));
    EXPECT_TRUE(vlag_veld(o, "m1"));
    EXPECT_TRUE(vlag_veld(o, "b"));
    // Unrecognised text is false: a 1 behind a blank and the word "yes" both fall through.
    EXPECT_FALSE(vlag_veld(o, "s1"));
    EXPECT_FALSE(vlag_veld(o, "ja"));
    EXPECT_FALSE(vlag_veld(o, "z"));
    EXPECT_FALSE(vlag_veld(o, "nul"));
    EXPECT_FALSE(vlag_veld(o, "weg"));
    // The decimal comma is read as a point: "12,5" gives 12.5. Text without a number and null give
    // 0, and true gives 1.
    EXPECT_EQ(getal_veld(o, "k"), 12.5);
    EXPECT_EQ(getal_veld(o, "abc"), 0);
    EXPECT_EQ(getal_veld(o, "nul"), 0);
    EXPECT_EQ(getal_veld(o, "b"), 1);
    EXPECT_EQ(tekst_veld(o, "f"), "1.5");
    // A boolean has no text form here and reads as empty, unlike the number 1.5 above.
    EXPECT_EQ(tekst_veld(o, "b"), "");
}

// Five entries go in and three locations come out. The first holds only a country and a flag,
// which is not enough to count as an address, and the bare 5 is not an object; both are dropped
// without an error.
TEST(KlantVelden, LocationsFromTheForm) {
    auto ls = locaties_uit_json(Json::parse(R"([
        {"LocatieID": -1, "Land": "Nederland", "IsFactuurAdres": 1},
        {"LocatieID": 23, "_key": "", "Postcode": "1234 AB", "AfstandEnkeleReis": -3},
        {"LocatieID": -1, "_key": " n1 ", "Plaats": "X", "AfstandEnkeleReis": 2.5},
        {"LocatieID": -1, "Adres": "Y", "AfstandEnkeleReis": "7,4"}, 5])"));
    ASSERT_TRUE(ls);
    ASSERT_EQ(ls->size(), 3u);
    // An empty `_key` falls back to the location's number as text, here "23". The same rule gives
    // the last entry, which has no `_key`, the key "-1", while " n1 " is trimmed and kept.
    EXPECT_EQ((*ls)[0]._key, "23");
    // A negative distance becomes 0. The others are rounded to whole numbers: 2.5 gives 3 and the
    // text "7,4" gives 7.
    EXPECT_EQ((*ls)[0].AfstandEnkeleReis, 0);
    EXPECT_EQ((*ls)[1]._key, "n1");
    EXPECT_EQ((*ls)[1].AfstandEnkeleReis, 3);
    EXPECT_EQ((*ls)[2]._key, "-1");
    EXPECT_EQ((*ls)[2].AfstandEnkeleReis, 7);
    // Anything other than an array is a failure, not an empty list; for a save an empty list would
    // mean deleting.
    EXPECT_FALSE(locaties_uit_json(Json::object()));
    auto cs = contacten_uit_json(Json::parse(R"([{"ContactNaam": "P", "Locaties": ["4", 12]}])"));
    // Links are kept as text whether the form sends "4" or 12, so stored numbers and temporary
    // keys can be compared in the same way.
    EXPECT_EQ((*cs)[0].Locaties, (std::vector<std::string>{"4", "12"}));
}

// The checker takes a comma-separated list with blanks around each address. Every part must be
// valid, so an empty text and a trailing comma both fail.
TEST(KlantVelden, EmailAddresses) {
    struct {
        const char* tekst;
        bool goed;
    } gevallen[] = {{"a@b.nl", true},      {" a@b.nl , c.d+e@x-y.com ", true}, {"", false},  {"  ", false},
                    {"a@b.nl,", false},    {"a@nl", false},                   {"a@b..nl", false},
                    {"a b@c.nl", false},   {"é@b.nl", false},                  {"a@b@c.nl", false},
                    {"a@b_c.nl", false},   {"@b.nl", false}};
    for (const auto& g : gevallen) EXPECT_EQ(emailadressen_controleren(g.tekst), g.goed) << g.tekst;
    std::vector<KlantEmail> es = {{.UniquePK = 1, .Email = "a@x.nl"}, {.UniquePK = 2, .Email = "b@x.nl"},
                                  {.UniquePK = 3, .Email = "c@x.nl"}};
    // With no address marked for invoices, all of them are joined in order; as soon as one is
    // marked, only the marked ones count.
    EXPECT_EQ(klant_factuuremail(es), "a@x.nl,b@x.nl,c@x.nl");
    es[1].IsUseOnFactuurEmail = true;
    EXPECT_EQ(klant_factuuremail(es), "b@x.nl");
}

// A new number is one above the highest in use, but never below the configured minimum: with 1000
// and 12 the result is 1000, with 1000 and 1500 it is 1501, and an empty table with minimum 0
// gives 1.
TEST(KlantOpslaan, NewNumbers) {
    struct {
        std::int64_t minimaal, hoogste, verwacht;
    } gevallen[] = {{1000, 12, 1000}, {1000, 1500, 1501}, {0, 0, 1}};
    for (const auto& g : gevallen) {
        // Each case gets its own database, otherwise the customer saved in one case would raise
        // the highest number of the next.
        test::TestDb t;
        ASSERT_TRUE(t.db.exec("DELETE FROM klanten"));
        // An UPDATE on a table without rows succeeds and changes nothing, so the settings row has
        // to exist first.
        ASSERT_TRUE(instellingenrij_zorgen(t.db, "config"));
        ASSERT_TRUE(t.db.uitvoeren("UPDATE config SET MinimalKlantID = ?1", g.minimaal));
        // 0 stands for a table without customers.
        if (g.hoogste) {
            ASSERT_TRUE(t.db.uitvoeren("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (?1, 'x')", g.hoogste));
        }
        EXPECT_EQ(nieuwe_klant(t.db, {{"Bedrijfsnaam", "Acme"}}), g.verwacht) << g.hoogste;
    }
    test::TestDb t;
    ASSERT_TRUE(t.db.exec("DELETE FROM klanten; UPDATE config SET MinimalKlantID = 0;"
                          "INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (77, 'x')"));
    // A requested number that is taken doesn't fail the save; the customer gets another one. A
    // free number is honoured, and -4 is ignored, so the count goes on from 90 to 91.
    EXPECT_NE(nieuwe_klant(t.db, {{"Bedrijfsnaam", "Acme"}, {"_nieuwKlantID", 77}}), 77);
    EXPECT_EQ(nieuwe_klant(t.db, {{"Bedrijfsnaam", "Acme"}, {"_nieuwKlantID", 90}}), 90);
    EXPECT_EQ(nieuwe_klant(t.db, {{"Bedrijfsnaam", "Acme"}, {"_nieuwKlantID", -4}}), 91);
}

TEST(KlantOpslaan, ChecksAndNormalisations) {
    test::TestDb t;
    const std::int64_t id = nieuwe_klant(t.db, {{"Bedrijfsnaam", "Acme"}, {"IsBedrijf", 1}});
    // One form per case, laid over the same customer. The bounds of the percentage are inclusive:
    // 100 passes, 100.5 and -0.1 don't. The payment term is rounded, 14.6 to 15, but its sign is
    // judged first: -0.4 would otherwise round to 0 and pass. Reverse charge is dropped for a
    // private customer and forces the percentage to 0 for a business. An impossible date such as
    // 2001-02-29 is stored as null.
    struct {
        Json form;
        const char* fout;  // nullptr: saved
        // An SQL expression, not just a column name, so one case can check two columns at once, as
        // in "0/9.0".
        const char* kolom;
        const char* waarde;
    } gevallen[] = {
        {{{"DefaultBtwPercentage", 100}}, nullptr, "DefaultBtwPercentage", "100.0"},
        {{{"DefaultBtwPercentage", 100.5}}, "Het standaard btw-percentage moet tussen 0 en 100 liggen.", nullptr, nullptr},
        {{{"DefaultBtwPercentage", -0.1}}, "Het standaard btw-percentage moet tussen 0 en 100 liggen.", nullptr, nullptr},
        {{{"BetalingsTermijn", 14.6}}, nullptr, "BetalingsTermijn", "15"},
        {{{"BetalingsTermijn", -0.4}}, "De betalingstermijn kan niet negatief zijn.", nullptr, nullptr},
        {{{"Valuta", "  "}}, nullptr, "Valuta", "EUR"},
        {{{"BtwNummer", " nl001234567b01 "}}, nullptr, "BtwNummer", "NL001234567B01"},
        {{{"IsBedrijf", 0}, {"IsBtwVerlegd", 1}, {"DefaultBtwPercentage", 9}}, nullptr, "IsBtwVerlegd || '/' || DefaultBtwPercentage", "0/9.0"},
        {{{"IsBedrijf", 1}, {"IsBtwVerlegd", 1}, {"DefaultBtwPercentage", 21}}, nullptr, "IsBtwVerlegd || '/' || DefaultBtwPercentage", "1/0.0"},
        {{{"AdresblokTAV", "A\r\nB"}}, nullptr, "AdresblokTAV", "A\nB"},
        {{{"GeboorteDatum", "2001-02-29"}}, nullptr, "IFNULL(GeboorteDatum, 'null')", "null"},
        {{{"GeboorteDatum", " 2000-02-29T10:00"}}, nullptr, "GeboorteDatum", "2000-02-29"},
        {{{"_emails", {{{"Email", "geen adres"}}}}}, "Ongeldig e-mailadres: geen adres", nullptr, nullptr},
        {{{"_contacten", {{{"ContactNaam", " "}}}}}, "Vul bij elke contactpersoon een naam in.", nullptr, nullptr},
        {{{"_locaties", {{{"LocatieNaam", "Hal"}, {"Email", "x@"}}}}}, "Ongeldig e-mailadres bij locatie 'Hal': x@", nullptr, nullptr},
    };
    for (const auto& g : gevallen) {
        Json form = g.form;
        form["KlantID"] = id;
        form["Bedrijfsnaam"] = "Acme";
        // Cases are saved as a business unless they set the kind themselves, because the kind
        // decides what happens to reverse charge.
        if (!form.contains("IsBedrijf")) form["IsBedrijf"] = 1;
        auto u = klant_opslaan_transactie(t.db, form);
        if (g.fout) {
            EXPECT_EQ(u ? "" : u.error(), g.fout) << g.form;
        } else {
            ASSERT_TRUE(u) << u.error() << g.form;
            EXPECT_EQ(t.tekst(std::string("SELECT ") + g.kolom + " FROM klanten WHERE KlantID = " + std::to_string(id)),
                      g.waarde)
                << g.form;
        }
    }
    // A number that doesn't exist is refused, not created: the form was opened on a customer that
    // has since gone.
    auto u = klant_opslaan_transactie(t.db, {{"KlantID", 999999}, {"Bedrijfsnaam", "x"}});
    EXPECT_EQ(u ? "" : u.error(), "Klant 999999 bestaat niet meer; is hij intussen verwijderd?");
    u = klant_opslaan_transactie(t.db, {{"KlantID", id}, {"Bedrijfsnaam", " "}});
    EXPECT_EQ(u ? "" : u.error(), "Vul een bedrijfsnaam of een naam in; zonder naam is de klant niet terug te vinden.");
}

TEST(KlantOpslaan, ListsByIdSwapsAndRemovedLocations) {
    test::TestDb t;
    // The rows refer to each other by temporary keys, because they have no numbers yet. The
    // contact links to "n2", which exists, and to "n9", which doesn't.
    const std::int64_t id = nieuwe_klant(
        t.db, Json::parse(R"({"Bedrijfsnaam": "Acme", "_emails": [{"UniquePK": -1, "Email": "a@x.nl"},
            {"UniquePK": -1, "Email": "b@x.nl"}, {"UniquePK": -1, "Email": "A@X.nl"}],
            "_locaties": [{"LocatieID": -1, "_key": "n1", "LocatieNaam": "Hal"}, {"LocatieID": -1, "_key": "n2", "Adres": "Weg 1"}],
            "_contacten": [{"ContactID": -1, "ContactNaam": "P", "Locaties": ["n2", "n9"]}]})"));
    // The answer has two layers: the read can fail, and it can succeed without finding a customer.
    // Both must hold a value before `**a` may be taken.
    auto lees = [&] {
        auto a = klant_antwoord(t.db, id);
        EXPECT_TRUE(a && *a);
        return a && *a ? **a : Json();
    };
    Json a = lees();
    ASSERT_EQ(a["emails"].size(), 2u);  // the case-twin dropped without a message
    ASSERT_EQ(a["locaties"].size(), 2u);
    // No location in the form asked to be the invoice address, so the first one gets it.
    EXPECT_EQ(a["locaties"][0]["IsFactuurAdres"], 1);
    EXPECT_EQ(a["locaties"][1]["IsFactuurAdres"], 0);
    const std::int64_t l2 = a["locaties"][1]["LocatieID"];
    // The save has replaced "n2" by the new location's number and dropped the link to "n9".
    EXPECT_EQ(a["contacten"][0]["Locaties"], Json::array({std::to_string(l2)}));
    // The contact's link to its location leaves the file whole to the check that opening,
    // backups and restores run.
    EXPECT_EQ(heelheid_lezen(t.db).value_or("faalde"), "ok");
    // Two stored addresses that swap texts.
    Json e = a["emails"];
    // The numbers stay in place and only the texts change places. Written row by row, both rows
    // would hold the same address for a moment, and the save has to get past that.
    std::swap(e[0]["Email"], e[1]["Email"]);
    ASSERT_TRUE(klant_opslaan_transactie(t.db, {{"KlantID", id}, {"Bedrijfsnaam", "Acme"}, {"_emails", e}}));
    a = lees();
    EXPECT_EQ(a["emails"][0]["Email"], "b@x.nl");
    // A removed location: its documents lose it, its contact links go.
    t.rij("cards", {{"KlantID", id}, {"LocatieID", l2}});
    // Only the first location is sent, so the second, which the contact and the card point at, is
    // removed.
    ASSERT_TRUE(klant_opslaan_transactie(t.db, {{"KlantID", id}, {"Bedrijfsnaam", "Acme"}, {"_locaties", {a["locaties"][0]}}}));
    // The card itself stays with the customer; only its location is emptied.
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM cards WHERE LocatieID IS NULL AND KlantID = " + std::to_string(id)), "1");
    a = lees();
    EXPECT_EQ(a["contacten"][0]["Locaties"], Json::array());
    EXPECT_EQ(a["locaties"][0]["IsBezorgAdres"], 1);  // one location carries all five flags
    // A form without lists leaves them; empty arrays delete them.
    ASSERT_TRUE(klant_opslaan_transactie(t.db, {{"KlantID", id}, {"Bedrijfsnaam", "Acme"}}));
    EXPECT_EQ(lees()["emails"].size(), 2u);
    ASSERT_TRUE(klant_opslaan_transactie(t.db, {{"KlantID", id}, {"Bedrijfsnaam", "Acme"}, {"_emails", Json::array()}}));
    EXPECT_EQ(lees()["emails"].size(), 0u);
}

TEST(KlantOpslaan, HalfWayFailureLeavesTheCustomerAsItWas) {
    test::TestDb t;
    const std::int64_t id = nieuwe_klant(t.db, Json::parse(R"({"Bedrijfsnaam": "Acme", "Website": "oud",
        "_contacten": [{"ContactID": -1, "ContactNaam": "P"}]})"));
    auto voor = klant_antwoord(t.db, id);
    // The trigger goes in after the first save, which needs to insert a contact itself. From here
    // every contact insert aborts, so whatever the next save wrote before that point has to be
    // undone.
    ASSERT_TRUE(test::schema_sql(t.db, "CREATE TRIGGER stuk BEFORE INSERT ON klantcontacten BEGIN SELECT RAISE(ABORT, 'kapot'); END"));
    auto u = klant_opslaan_transactie(t.db, Json::parse(R"({"KlantID": )" + std::to_string(id) + R"(, "Bedrijfsnaam": "Nieuw",
        "Website": "nieuw", "_emails": [{"Email": "a@x.nl"}], "_contacten": [{"ContactID": -1, "ContactNaam": "Q"}]})"));
    EXPECT_EQ(u ? "" : u.error(), "kapot");
    auto na = klant_antwoord(t.db, id);
    // Compares the complete answers, so a changed name, website, e-mail or contact would each show
    // up.
    EXPECT_EQ(**voor, **na);
    // The same for a new customer: no row with a name but without its contacts may remain.
    u = klant_opslaan_transactie(t.db, {{"Bedrijfsnaam", "Nieuw"}, {"_contacten", {{{"ContactNaam", "Q"}}}}});
    EXPECT_FALSE(u);
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM klanten WHERE Bedrijfsnaam = 'Nieuw'"), "0");
}

TEST(KlantArms, ReadLockSaveAndStaleVersion) {
    test::TestDb t;
    const std::int64_t id = nieuwe_klant(t.db, {{"Bedrijfsnaam", "Acme"}});
    // Has to run before the Frame is made, since that takes the connection out of `t`.
    ASSERT_TRUE(t.db.exec("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (5, 'Vijf')"));
    Frame f(t);
    const Json een = f.vraag(A, "klant_get", {{"klantId", id}});
    // Two reads without a save in between give the same version; without that, every save would
    // look stale.
    EXPECT_EQ(een["versie"], f.vraag(A, "klant_get", {{"klantId", id}})["versie"]);
    EXPECT_EQ(een["versie"].get<std::string>().size(), 16u);
    // The edit lock.
    EXPECT_TRUE(f.vraag(A, "klant_get", {{"klantId", 5}, {"bewerken", true}}).is_object());
    // Only a read with `bewerken` asks for the lock. Bram is refused while Anna holds it, but a
    // plain read still gets an answer.
    EXPECT_EQ(f.vraag(B, "klant_get", {{"klantId", 5}, {"bewerken", true}}),
              "Klant 5 wordt nu bewerkt door Anna. Probeer het straks opnieuw.");
    EXPECT_TRUE(f.vraag(B, "klant_get", {{"klantId", 5}}).is_object());
    // The lock is checked on saving too, so a caller who only read the customer can't write over
    // the one editing it.
    EXPECT_EQ(f.vraag(B, "klant_save", {{"klant", {{"KlantID", 5}, {"Bedrijfsnaam", "x"}}}}),
              "Klant 5 wordt nu bewerkt door Anna; opslaan kan pas als die klaar is.");
    // Closing by the holder frees the lock, after which Bram's request to edit succeeds.
    f.vraag(A, "klant_sluit", {{"klantId", 5}});
    EXPECT_TRUE(f.vraag(B, "klant_get", {{"klantId", 5}, {"bewerken", true}}).is_object());
    // An unknown customer leaves no lock behind.
    EXPECT_EQ(f.vraag(A, "klant_get", {{"klantId", 424242}, {"bewerken", true}}), "Klant 424242 bestaat niet (meer).");
    // The lock is looked up by key, because the refusal alone doesn't show whether a lock stayed
    // behind.
    EXPECT_FALSE(f.staat && sessie_register(*f.staat).bewerkslot_bestaat(klant_sleutel(424242)));
    EXPECT_EQ(f.vraag(A, "klant_get", Json::object()), "klantId ontbreekt");
    // Save with the version read, then again with that stale version.
    Json form = een["klant"];
    form["_versie"] = een["versie"];
    form["Website"] = "w";
    Json r = f.vraag(A, "klant_save", {{"klant", form}});
    EXPECT_EQ(r, (Json{{"klantId", id}, {"isNew", false}, {"blobs", "automatisch"}}));
    // The same form again, now with a version from before Anna's save. It is refused, and the
    // message names who made the change.
    EXPECT_EQ(f.vraag(B, "klant_save", {{"klant", form}}),
              "Klant " + std::to_string(id) +
                  " is intussen gewijzigd door Anna. Sluit het venster en open de klant opnieuw; je wijzigingen zijn niet "
                  "opgeslagen.");
    EXPECT_EQ(f.vraag(A, "klant_save", {{"klant", 1}}), "klant ontbreekt");
    // A form with its own attention text answers "met eigen tekst", where the earlier save without
    // one answered "automatisch".
    Json nieuw = f.vraag(A, "klant_save", {{"klant", {{"VolledigeNaam", "Zoz"}, {"AdresblokTAV", "eigen"}}}});
    EXPECT_EQ(nieuw["isNew"], true);
    EXPECT_EQ(nieuw["blobs"], "met eigen tekst");
}
