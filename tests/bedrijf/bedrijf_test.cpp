// Own companies: the form check, save, delete, the answer of `bedrijf` and the preview overlay.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "bedrijf/arms_bedrijf.h"
#include "bedrijf/bedrijf.h"
#include "betalingen/arms_betalingen.h"
#include "db/staat.h"
#include "kern/dispatcher.h"
#include "kern/taal.h"
#include "testdb.h"

using namespace vz;

namespace {

// Row ids of two countries, passed as landId; further down 18 must resolve to the name België and
// the landcode BE.
constexpr std::int64_t BELGIE = 18, NEDERLAND = 146;

// A Dutch company that passes the check. The keys of extra overwrite the base or come on top of
// it, so a test names just what differs: another iban replaces the good one, an id turns the save
// into an update of that company.
Json form(const Json& extra = Json::object()) {
    Json f{{"bedrijfsnaam", "Eerste BV"}, {"naam", "Ans"}, {"iban", "NL91ABNA0417164300"}, {"btw", "NL100000009B01"},
           {"landId", NEDERLAND}, {"email", "ans@eerste.nl"}, {"emailNaam", "Ans"}};
    for (const auto& [k, v] : extra.items()) f[k] = v;
    return f;
}

// Saves a company and returns its id. A refusal is reported with its text and gives 0; ADD_FAILURE
// is used because the fatal ASSERT macros of gtest need a function that returns void, so the test
// goes on after it.
std::int64_t nieuw(Db& db, const Json& f) {
    auto a = bedrijf_opslaan(db, f);
    if (!a) {
        ADD_FAILURE() << a.error();
        return 0;
    }
    return (*a)["bedrijf"]["id"].get<std::int64_t>();
}

// Gives a success a marker text of its own, so that comparing with an expected message fails
// readably instead of asking a successful result for its error.
std::string fout_van(const Uitkomst<Json>& u) { return u ? "<geslaagd>" : u.error(); }

}  // namespace

TEST(Bedrijf, EmptyDatabase) {
    test::TestDb t;
    // With no company asked for and none stored the read still succeeds: an empty list and an
    // empty object stand in for the company.
    auto a = bedrijf(t.db, std::nullopt);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["bedrijven"], Json::array());
    EXPECT_EQ((*a)["bedrijf"], Json::object());
    // The countries come along even without a company. This is a lower bound, not an exact count.
    EXPECT_GT((*a)["landen"].size(), 200u);
    // With no document stored there is nothing to preview, so the key is null;
    // ExemptionFixedOnceDocumentsExist below shows it filled.
    EXPECT_EQ((*a)["voorbeeld"], nullptr);
    EXPECT_EQ((*a)["standaardKleur"], "#1f5ea8");
}

TEST(Bedrijf, SaveNormalisesAndAnswersTheCompany) {
    test::TestDb t;
    // The language is state outside the test database, so it is set before the Dutch sentences
    // below are compared.
    taal_byte() = NL;
    auto a = bedrijf_opslaan(t.db, form({{"landId", BELGIE}, {"iban", "be68 5390 0754 7034"}, {"btw", "BE 123456749"},
                                         {"kvk", "be 0123 456 749"}, {"voorvoegsel", "  F-  "}, {"plaats", " Gent "}}));
    ASSERT_TRUE(a) << a.error();
    const Json& b = (*a)["bedrijf"];
    EXPECT_EQ(b["iban"], "BE68539007547034");
    // Nine digits after BE get a leading zero: "BE 123456749" becomes BE0123456749. The kvk field
    // holds the same number, loses its "be" and is grouped as 4.3.3 digits.
    EXPECT_EQ(b["btw"], "BE0123456749");
    EXPECT_EQ(b["kvk"], "0123.456.749");
    // The prefix loses its leading blanks but keeps the trailing ones, as they are part of what
    // precedes a number; the town is trimmed on both sides.
    EXPECT_EQ(b["voorvoegsel"], "F-  ");
    EXPECT_EQ(b["plaats"], "Gent");
    EXPECT_EQ(b["landId"], BELGIE);
    EXPECT_EQ(b["email"], "ans@eerste.nl");
    EXPECT_EQ(b["documenten"], 0);
    // The reason why a company can't be deleted travels with the company itself. Here it is the
    // first and only one.
    EXPECT_TRUE(b["verwijderNiet"].get<std::string>().starts_with("Het eerste bedrijf blijft altijd"));
    std::int64_t id = b["id"];
    // The save stores the country's name in Land and makes a row in opmaak with the default
    // colour. Without that row the join would give no result at all.
    EXPECT_EQ(t.tekst("SELECT Land || '|' || Kleur FROM company JOIN opmaak USING (CompanyID) WHERE CompanyID = " + std::to_string(id)),
              "België|#1f5ea8");
    // Saving again with an empty address removes the first sender row only.
    ASSERT_TRUE(t.db.uitvoeren("INSERT INTO companyemail (CompanyID, AfzenderEmailAdres, AfzenderEmailNaam) VALUES (?1, 'twee@x.nl', 'Twee')", id));
    a = bedrijf_opslaan(t.db, form({{"id", id}, {"email", ""}}));
    ASSERT_TRUE(a) << a.error();
    // The second sender row moves up, as the answer shows the first one that is left.
    EXPECT_EQ((*a)["bedrijf"]["email"], "twee@x.nl");
    // An unknown id is a vanished company; an unknown country is refused before anything.
    EXPECT_EQ(fout_van(bedrijf_opslaan(t.db, form({{"id", 999}}))), "Dit bedrijf bestaat niet meer.");
    EXPECT_EQ(fout_van(bedrijf_opslaan(t.db, form({{"landId", 99999}}))), "Dit land staat niet in de lijst.");
}

TEST(Bedrijf, RefusalListsEveryBlockingFieldInKeyOrder) {
    test::TestDb t;
    taal_byte() = NL;
    // Two faults at once: the last digit of the IBAN is one too high for its check digits, and the
    // address has no dot after the @. The messages are joined by a newline with email before iban,
    // although form() writes iban first.
    auto a = bedrijf_opslaan(t.db, form({{"iban", "NL91ABNA0417164301"}, {"email", "ans@eerste"}}));
    EXPECT_EQ(fout_van(a),
              "Dit is geen geldig e-mailadres.\n"
              "Dit IBAN klopt niet (het controlegetal past niet). Kijk het na op een typefout.");
    // A refused save leaves no row behind.
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM company"), "0");
}

TEST(Bedrijf, FormCheck) {
    taal_byte() = NL;
    // The address needs something before the @, a dot inside the domain but not at either end of
    // it, and no blank. An empty address passes, since the field is optional.
    struct {
        const char* email;
        bool goed;
    } adressen[] = {{"a@b.nl", true}, {"a@bnl", false},  {"a@.b.nl", false}, {"a@b.nl.", false},
                    {"@b.nl", false}, {"a b@c.nl", false}, {"", true}};
    for (const auto& g : adressen) {
        Json c = bedrijf_controle(form({{"email", g.email}}));
        // An accepted address has no key in fouten at all, so the test is on the key and not on an
        // empty message.
        EXPECT_EQ(!c["fouten"].contains("email"), g.goed) << g.email;
    }
    // A name of blanks counts as empty, and one of bedrijfsnaam and naam has to be filled. The VAT
    // number fails for want of its two letters in front.
    Json c = bedrijf_controle(Json{{"bedrijfsnaam", "   "}, {"naam", ""}, {"landCode", "nl"}, {"btw", "123456789B01"}});
    EXPECT_EQ(c["fouten"]["bedrijfsnaam"], "Vul de bedrijfsnaam of je naam in.");
    EXPECT_EQ(c["fouten"]["btw"], "Een btw-nummer begint met de landcode, bijvoorbeeld NL.");
    // A missing IBAN is a melding and not a fout, so it warns without blocking: the next form has
    // no IBAN either and its fouten are empty.
    EXPECT_EQ(c["meldingen"]["iban"], "Zonder IBAN staat er geen betaalverzoek op de factuur.");
    // A field that the form leaves out comes back in waarden as an empty string, not as a missing
    // key.
    EXPECT_EQ(c["waarden"]["iban"], "");
    c = bedrijf_controle(Json{{"naam", "Ans"}, {"vrijgesteld", true}});
    EXPECT_TRUE(c["fouten"].empty());
    // An exempt company gets no warning about a missing VAT number; the same form without
    // vrijgesteld does, as the next line shows.
    EXPECT_FALSE(c["meldingen"].contains("btw"));
    EXPECT_EQ(bedrijf_controle(Json{{"naam", "Ans"}})["meldingen"]["btw"], "Een factuur met btw moet je btw-nummer vermelden.");
}

TEST(Bedrijf, DeleteOnlyWhatNothingUses) {
    test::TestDb t;
    taal_byte() = NL;
    // The order of these three saves matters: the one saved first is the one that can't be
    // deleted.
    auto eerste = nieuw(t.db, form());
    auto tweede = nieuw(t.db, form({{"bedrijfsnaam", "Tweede"}}));
    auto derde = nieuw(t.db, form({{"bedrijfsnaam", "Derde"}}));
    // Nothing refers to this company yet, so the refusal rests on its being the first alone.
    EXPECT_EQ(fout_van(bedrijf_verwijderen(t.db, eerste)),
              "Het eerste bedrijf blijft altijd bestaan: ZEV valt erop terug als een document geen bedrijf heeft.");
    t.rij("uitgaven", {{"CompanyID", tweede}, {"Datum", "2026-01-01"}});
    t.rij("uitgaven", {{"CompanyID", tweede}, {"Datum", "2026-01-02"}});
    t.rij("peppolinbox", {{"CompanyID", tweede}, {"OntvangenDatum", "2026-01-01"}});
    // Expenses and inbox messages are added up in one number: 2 + 1 = 3.
    EXPECT_EQ(fout_van(bedrijf_verwijderen(t.db, tweede)), "Aan dit bedrijf hangen nog 3 uitgaven of PEPPOL-berichten.");
    t.rij("klanten", {{"KlantID", 1}});
    t.rij("cards", {{"CardsHandle", 1}, {"MasterID", 1}, {"KlantID", 1}, {"CardType", 0}, {"CardDatum", "2026-01-02"}, {"CompanyID", tweede}});
    // The three rows from before are still there, yet the message now speaks of the document: that
    // check goes first.
    EXPECT_EQ(fout_van(bedrijf_verwijderen(t.db, tweede)), "Dit bedrijf heeft 1 documenten; die blijven bij dit bedrijf horen.");
    // The third goes, with its footers, documents and the logo only it used.
    t.rij("emailfooter", {{"CompanyID", derde}, {"TemplateNaam", "v"}});
    t.rij("companydocuments", {{"CompanyID", derde}});
    ASSERT_TRUE(t.db.exec("INSERT INTO logo (LogoID, Mime, Data) VALUES (1, 'image/png', x'01'), (2, 'image/png', x'02')"));
    // The third company uses logos 1 and 2, the first one also uses 2. Deleting the third may
    // therefore take logo 1 along but has to leave 2.
    t.rij("opmaaklogo", {{"CompanyID", derde}, {"Plek", "kop"}, {"Volgorde", 1}, {"LogoID", 1}});
    t.rij("opmaaklogo", {{"CompanyID", derde}, {"Plek", "kop"}, {"Volgorde", 2}, {"LogoID", 2}});
    t.rij("opmaaklogo", {{"CompanyID", eerste}, {"Plek", "kop"}, {"Volgorde", 1}, {"LogoID", 2}});
    auto a = bedrijf_verwijderen(t.db, derde);
    ASSERT_TRUE(a) << a.error();
    // After a delete the answer holds the first company, so the caller has one to show.
    EXPECT_EQ((*a)["bedrijf"]["id"], eerste);
    // Four results glued into one text: 0 footers, 0 documents, the logo ids that are left (2) and
    // the layout rows of the two remaining companies (2), together 0022.
    EXPECT_EQ(t.tekst("SELECT (SELECT COUNT(*) FROM emailfooter) || (SELECT COUNT(*) FROM companydocuments) || "
                      "(SELECT group_concat(LogoID) FROM logo) || (SELECT COUNT(*) FROM opmaak)"),
              "002" + std::to_string(2));
    EXPECT_EQ(fout_van(bedrijf_verwijderen(t.db, derde)), "Dit bedrijf bestaat niet meer.");
}

TEST(Bedrijf, ExemptionFixedOnceDocumentsExist) {
    test::TestDb t;
    auto id = nieuw(t.db, form({{"vrijgesteld", true}}));
    t.rij("klanten", {{"KlantID", 1}});
    // One document of this company is enough to fix its exemption.
    t.rij("cards", {{"CardsHandle", 1}, {"MasterID", 1}, {"KlantID", 1}, {"CardType", 0}, {"CardDatum", "2026-01-02"}, {"CompanyID", id}});
    // The save succeeds although it asks for a change that is not made: vrijgesteld keeps its
    // stored value and the phone number in the same form is stored. A caller has to read the
    // answer to see this.
    auto a = bedrijf_opslaan(t.db, form({{"id", id}, {"vrijgesteld", false}, {"telefoon", "010"}}));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["bedrijf"]["vrijgesteld"], true);
    EXPECT_EQ((*a)["bedrijf"]["telefoon"], "010");
    // The preview now has a document to show, the card with handle 1.
    EXPECT_EQ((*a)["voorbeeld"], 1);
}

TEST(Bedrijf, ChoiceAndCountryFromTheStoredName) {
    test::TestDb t;
    auto eerste = nieuw(t.db, form());
    // Without a bedrijfsnaam the list shows the person's name.
    auto tweede = nieuw(t.db, form({{"bedrijfsnaam", ""}, {"naam", "Bob"}}));
    // Imitates a record that holds the country's name but no usable id; the read has to find id 50
    // from "Duitsland".
    ASSERT_TRUE(t.db.uitvoeren("UPDATE company SET LandID = -1, Land = 'Duitsland' WHERE CompanyID = ?1", tweede));
    auto a = bedrijf(t.db, tweede);
    EXPECT_EQ((*a)["bedrijf"]["landId"], 50);
    // Compares the whole entry, so an extra key in the list would fail here as well.
    EXPECT_EQ((*a)["bedrijven"][1], Json({{"id", tweede}, {"naam", "Bob"}}));
    // Reading an unknown id falls back on the first company, whereas saving or deleting one is
    // refused.
    EXPECT_EQ((*bedrijf(t.db, 12345))["bedrijf"]["id"], eerste);
}

TEST(BedrijfProef, FormOverTheDocumentsCompany) {
    test::TestDb t;
    DocumentBedrijf b;
    b.id = "7";
    b.website = "oud.nl";
    Json f{{"bedrijfsnaam", " "}, {"naam", " Ans "}, {"btw", "BE 123456749"}, {"kvk", "be 0123 456 749"},
           {"iban", "NL91ABNA0417164301"}, {"landId", BELGIE}};
    // Lays the form over the company of a document. The id stays as it was, but a text field
    // missing from the form is emptied rather than kept: website goes from "oud.nl" to "".
    bedrijf_proef_toepassen(t.db, f, b);
    EXPECT_EQ(b.id, "7");
    EXPECT_EQ(b.naam, "Ans");
    EXPECT_EQ(b.btw, "BE0123456749");
    EXPECT_EQ(b.kvk, "0123.456.749");
    EXPECT_EQ(b.iban, "NL91ABNA0417164301");  // refused: shown as typed
    EXPECT_EQ(b.land, "België");
    EXPECT_EQ(b.landcode, "BE");
    EXPECT_EQ(b.website, "");
    // Without a country the name and code are emptied, and the kvk number is shown as typed since
    // the Belgian grouping no longer applies.
    f["landId"] = nullptr;
    f["iban"] = "nl91 abna 0417 1643 00";
    bedrijf_proef_toepassen(t.db, f, b);
    EXPECT_EQ(b.kvk, "be 0123 456 749");
    EXPECT_EQ(b.iban, "NL91ABNA0417164300");
    EXPECT_EQ(b.land, "");
    EXPECT_EQ(b.landcode, "");
    // The overlay works on the given object alone; no company is stored by it.
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM company"), "0");
}

TEST(BedrijfArms, ThroughTheFrame) {
    test::TestDb t;
    auto eerste = nieuw(t.db, form());
    auto tweede = nieuw(t.db, form({{"bedrijfsnaam", "Tweede"}}));
    // t.db is moved into staat here and moved back at the end of the test, so in between it must
    // not be used.
    auto staat = std::unique_ptr<DatabaseStaat>(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
    ArmRegister arms;
    Diensten diensten;
    registreer_bedrijf(arms);
    Aanroeper wie{"s1", "Tester"};
    // Runs a command by name and turns a refusal into Json too, so one EXPECT_EQ can check either
    // an answer or an error text.
    auto vraag = [&](const char* naam, const char* args) {
        auto u = opdracht_uitvoeren(arms, diensten, *staat, wie, naam, Json::parse(args));
        return u ? *u : Json(u.error());
    };
    std::string twee = std::to_string(tweede);
    EXPECT_EQ(vraag("bedrijf", ("{\"companyId\":" + twee + "}").c_str())["bedrijf"]["id"], tweede);
    // An id counts only as a JSON integer. The same number written with .0 or as a string is
    // treated as not given, and the read falls back on the first company.
    EXPECT_EQ(vraag("bedrijf", ("{\"companyId\":" + twee + ".0}").c_str())["bedrijf"]["id"], eerste);
    EXPECT_EQ(vraag("bedrijf", ("{\"companyId\":\"" + twee + "\"}").c_str())["bedrijf"]["id"], eerste);
    // Commands that change something don't fall back: without companyId they are refused.
    EXPECT_EQ(vraag("bedrijf_verwijderen", "{}"), "companyId ontbreekt");
    EXPECT_EQ(vraag("bedrijf_teksten_vervangen", "{}"), "companyId ontbreekt");
    EXPECT_EQ(vraag("bedrijf_controle", "{\"naam\":\"x\",\"vrijgesteld\":true}")["fouten"], Json::object());
    // Preferences and texts are registered by the same call as the company commands.
    EXPECT_TRUE(vraag("voorkeuren", "{}").contains("waarden"));
    EXPECT_TRUE(vraag("teksten", "{}").contains("talen"));
    t.db = std::move(staat->db);
}

// A settings save that names the version it was read in is refused once that record was saved
// elsewhere since (as a conflict, to read again), goes through with the version it was read in,
// and without a version goes as it always did: for each settings record whose page merges its
// work with what was stored meanwhile.
TEST(BedrijfArms, SaveOfAnOlderVersionIsRefused) {
    test::TestDb t;
    auto id = nieuw(t.db, form());
    auto staat = std::unique_ptr<DatabaseStaat>(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
    ArmRegister arms;
    Diensten diensten;
    registreer_bedrijf(arms);
    registreer_betalingen(arms);
    Aanroeper wie{"s1", "Tester"};
    taal_byte() = NL;
    // Returns the raw outcome, unlike the helper in the test above, because the kind of error is
    // checked here.
    auto vraag = [&](std::string_view naam, const Json& args) { return opdracht_uitvoeren(arms, diensten, *staat, wie, naam, args); };
    const Json bedrijf_form = form({{"id", id}});
    int teller = 0;  // each save a value of its own
    struct Geval {
        // The name of the read command; with "_opslaan" behind it, it is the save command too.
        const char* naam;
        std::function<Json()> lezen;                   // the record's read, with its `versie`
        std::function<Json(const Json& gelezen)> opslaan;  // the save's arguments after that read
    } const gevallen[] = {
        {"bedrijf", [&] { return (*vraag("bedrijf", {{"companyId", id}}))["bedrijf"]; },
         [&](const Json& g) { Json f = bedrijf_form; f["telefoon"] = "010 " + std::to_string(++teller); f["versie"] = g["versie"]; return f; }},
        {"herinnering_schema", [&] { return *vraag("herinnering_schema", Json::object()); },
         [&](const Json& g) { return Json{{"dagenNaVerval", ++teller}, {"herinnering", 7}, {"aanmaning", 14}, {"ingebreke", 7}, {"versie", g["versie"]}}; }},
        {"voorkeuren", [&] { return *vraag("voorkeuren", Json::object()); },
         [&](const Json& g) { return Json{{"waarden", {{"minimaal", ++teller}}}, {"versie", g["versie"]}}; }},
        {"voorkeuren_adresblok", [&] { return *vraag("voorkeuren_adresblok", Json::object()); },
         [&](const Json& g) { return Json{{"regels", {"0", "2;16;" + std::to_string(++teller) + "x"}}, {"versie", g["versie"]}}; }},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        const std::string opslaan = std::string(g.naam) + "_opslaan";
        const Json eerst = g.lezen();
        ASSERT_TRUE(eerst.contains("versie")) << eerst;
        EXPECT_EQ(g.lezen()["versie"], eerst["versie"]) << "two reads of an unchanged record give one version";
        // Another session saves with the version it read: through.
        ASSERT_TRUE(vraag(opslaan, g.opslaan(eerst)));
        // Serves twice: its versie is the newest one, and the whole record is what must still be
        // there after the refused save.
        const Json na = g.lezen();
        EXPECT_NE(na["versie"], eerst["versie"]);
        // The save made against the first read is refused as a conflict, and stores nothing.
        auto oud = vraag(opslaan, g.opslaan(eerst));
        ASSERT_FALSE(oud);
        // The kind, not the text, is what tells a stale version apart from a form that was filled
        // in wrongly.
        EXPECT_EQ(oud.error().soort, Foutsoort::conflict);
        EXPECT_EQ(oud.error().tekst(),
                  "Dit is intussen elders opgeslagen (op een andere werkplek of pagina). Sla opnieuw op: wat je zelf "
                  "veranderde blijft staan.");
        // The refused save carried a new value of teller, so anything it had stored would show up
        // in this comparison.
        EXPECT_EQ(g.lezen(), na);
        // Read again, it goes through; without a version it goes as before.
        EXPECT_TRUE(vraag(opslaan, g.opslaan(na)));
        // Built on the oldest read, whose versie would be refused by now; with the key erased
        // there is nothing to compare and the save goes through.
        Json zonder = g.opslaan(eerst);
        zonder.erase("versie");
        EXPECT_TRUE(vraag(opslaan, zonder));
    }
    t.db = std::move(staat->db);
}
