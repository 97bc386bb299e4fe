// The candidate recipients, the unsubscribe list and its opdrachten, and the screen's choices.
#include <gtest/gtest.h>

#include <fstream>

#include "bulkmail_hulp.h"
#include "mail/instellingen.h"
#include "omgeving.h"

namespace vz {
namespace {

using test::BulkFrame;
using test::TestDb;

// Four customers: 1 with no address of its own and a contact without one, 2 with three addresses
// of which the second is for invoices, 3 with two of which none is flagged, and 0, whose address
// and contact must not show up as candidates.
struct Kandidaten : ::testing::Test {
    BulkFrame f{[](TestDb& t) {
        ASSERT_TRUE(test::schema_sql(t.db, "DELETE FROM klanten; DELETE FROM klantemail; DELETE FROM klantcontacten;"));
        t.rij("klanten", {{"KlantID", 1}, {"Bedrijfsnaam", "Zonder BV"}, {"VolledigeNaam", " Zoe "}, {"IsAktieveKlant", 1},
                          {"LanguageID", 2}});
        t.rij("klanten", {{"KlantID", 2}, {"Bedrijfsnaam", "Drie BV"}, {"IsBedrijf", 1}, {"VisibilityFilter", 2}});
        t.rij("klanten", {{"KlantID", 3}, {"Bedrijfsnaam", "Geen vlag"}});
        t.rij("klanten", {{"KlantID", 0}, {"Bedrijfsnaam", "Nul"}});
        auto adres = [&](std::int64_t pk, std::int64_t k, const std::string& e, const std::string& naam, bool factuur) {
            t.rij("klantemail", {{"UniquePK", pk}, {"KlantID", k}, {"Email", e}, {"VolledigeNaam", naam},
                                 {"IsUseOnFactuurEmail", factuur ? 1 : 0}});
        };
        adres(1, 2, "een@drie.nl", "", false);
        adres(2, 2, "Twee@Drie.nl", " Jan ", true);
        // Without a dot in the domain this address is expected to be marked as invalid.
        adres(3, 2, "drie@drie", "", false);
        // The b address has the lower key and the a address the higher, so taking the first one
        // can't be mistaken for sorting by address.
        adres(4, 3, "b@geen.nl", "", false);
        adres(5, 3, "a@geen.nl", "", false);
        adres(6, 0, "nul@x.nl", "", false);
        t.rij("klantcontacten", {{"ContactID", 7}, {"KlantID", 2}, {"ContactNaam", " Anna "}, {"ContactEmail", " anna@drie.nl "},
                                 {"FunctieOmschrijving", "Inkoop"}});
        t.rij("klantcontacten", {{"ContactID", 8}, {"KlantID", 1}, {"ContactNaam", "Bob"}, {"ContactEmail", ""}});
        t.rij("klantcontacten", {{"ContactID", 9}, {"KlantID", 0}, {"ContactNaam", "Nul"}, {"ContactEmail", "n@x.nl"}});
        t.rij("klantlocaties", {{"LocatieID", 1}, {"KlantID", 2}, {"Plaats", " Gent "}, {"LandID", 21}, {"IsFactuurAdres", 1}});
    }};
    // Gives a copy of the row, or a JSON null when no row has the key. The fields of that null
    // read as null too, so a check against nullptr counts just for a key that is known to be
    // there.
    Json rij(const Json& rijen, const std::string& sleutel) {
        for (const auto& r : rijen)
            if (r["sleutel"] == sleutel) return r;
        return nullptr;
    }
};

TEST_F(Kandidaten, RijenPerAdresEnContact) {
    f.sql("INSERT INTO emailafmeldingen (Email, AfgemeldOp, Reden) VALUES ('TWEE@drie.nl', '2026-01-01 10:00:00', 'x'), "
          "('Anna@Drie.NL', '2026-01-03 10:00:00', 'y')");
    auto a = f.vraag("bulkmail_kandidaten", Json::object());
    // A refused request answers with its message as plain text instead of an object, so a failure
    // here prints that message.
    ASSERT_TRUE(a.is_object()) << a;
    const Json& rijen = a["rijen"];
    std::vector<std::string> sleutels;
    for (const auto& r : rijen) sleutels.push_back(r["sleutel"]);
    // The rows go by KlantID, and per customer its own addresses come before its contacts. The key
    // is k, KlantID and the address in lower case, or c and ContactID. Customer 1 and contact 8
    // get a row although they have no address; the address and contact of customer 0 are left out.
    EXPECT_EQ(sleutels, (std::vector<std::string>{"k:1:", "c:8", "k:2:een@drie.nl", "k:2:twee@drie.nl",
                                                  "k:2:drie@drie", "c:7", "k:3:b@geen.nl", "k:3:a@geen.nl"}));
    auto zonder = rij(rijen, "k:1:");
    EXPECT_EQ(zonder["email"], "");
    EXPECT_EQ(zonder["standaard"], true);
    EXPECT_EQ(zonder["persoon"], "Zoe");
    // An absent address does not count as an invalid one.
    EXPECT_EQ(zonder["ongeldig"], false);
    EXPECT_EQ(zonder["taal"], 2);
    EXPECT_EQ(zonder["actief"], true);
    EXPECT_EQ(zonder["laatsteFactuur"], nullptr);
    EXPECT_EQ(zonder["landId"], nullptr);
    // Of three addresses only the one for invoices is the standard.
    EXPECT_EQ(rij(rijen, "k:2:een@drie.nl")["standaard"], false);
    auto twee = rij(rijen, "k:2:twee@drie.nl");
    EXPECT_EQ(twee["standaard"], true);
    EXPECT_EQ(twee["persoon"], "Jan");
    EXPECT_EQ(twee["afgemeld"], Json::parse(R"({"op": "2026-01-01 10:00:00", "reden": "x"})"));
    EXPECT_EQ(twee["plaats"], "Gent");
    EXPECT_EQ(twee["landId"], 21);
    EXPECT_EQ(twee["zicht"], 2);
    EXPECT_EQ(twee["bedrijf"], true);
    EXPECT_EQ(twee["soort"], "klant");
    EXPECT_EQ(twee["contactId"], nullptr);
    auto drie = rij(rijen, "k:2:drie@drie");
    EXPECT_EQ(drie["email"], "drie@drie");
    EXPECT_EQ(drie["ongeldig"], true);
    // This address has no name and the customer no VolledigeNaam, so the company name stands in.
    EXPECT_EQ(drie["persoon"], "Drie BV");
    // None flagged: the first address.
    EXPECT_EQ(rij(rijen, "k:3:b@geen.nl")["standaard"], true);
    EXPECT_EQ(rij(rijen, "k:3:a@geen.nl")["standaard"], false);
    auto anna = rij(rijen, "c:7");
    EXPECT_EQ(anna["email"], "anna@drie.nl");
    EXPECT_EQ(anna["persoon"], "Anna");
    EXPECT_EQ(anna["functie"], "Inkoop");
    EXPECT_EQ(anna["contactId"], 7);
    EXPECT_EQ(anna["klantId"], 2);
    EXPECT_EQ(anna["soort"], "contact");
    EXPECT_EQ(anna["standaard"], true);
    EXPECT_EQ(anna["plaats"], "Gent");
    // A contact's trimmed address is looked up in any capitals too; other addresses stay free.
    EXPECT_EQ(anna["afgemeld"], Json::parse(R"({"op": "2026-01-03 10:00:00", "reden": "y"})"));
    EXPECT_EQ(rij(rijen, "k:2:een@drie.nl")["afgemeld"], nullptr);
    EXPECT_EQ(rij(rijen, "c:8")["afgemeld"], nullptr);
}

// Whole rows, every key with its value: a value under a neighbour's key shows here.
TEST_F(Kandidaten, HeleRijen) {
    f.sql("INSERT INTO emailafmeldingen (Email, AfgemeldOp, Reden) VALUES ('TWEE@drie.nl', '2026-01-01 10:00:00', 'x')");
    f.rij("cards", {{"CardsHandle", 1}, {"MasterID", 1}, {"CardType", 0}, {"CardStatus", 0}, {"KlantID", 2},
                    {"CardDatum", "2026-03-01"}, {"VervalDatum", "2999-01-01"}, {"TotaalBedragInclBTW", 12.5}});
    auto a = f.vraag("bulkmail_kandidaten", Json::object());
    ASSERT_TRUE(a.is_object()) << a;
    // The address keeps its capitals while the key is in lower case. The fixture sets no
    // IsAktieveKlant or LanguageID for customer 2, which still gives true and 1.
    EXPECT_EQ(rij(a["rijen"], "k:2:twee@drie.nl"), Json::parse(R"({"actief": true,
        "afgemeld": {"op": "2026-01-01 10:00:00", "reden": "x"}, "bedrijf": true, "contactId": null,
        "email": "Twee@Drie.nl", "functie": "", "klant": "Drie BV", "klantId": 2, "laatsteFactuur": "2026-03-01",
        "land": "Bermuda", "landId": 21, "ongeldig": false, "openstaand": 12.5, "persoon": "Jan", "plaats": "Gent",
        "sleutel": "k:2:twee@drie.nl", "soort": "klant", "standaard": true, "taal": 1, "vervallen": false,
        "zicht": 2})"));
    // A contact carries the invoice figures, city and country of its customer, but its own name,
    // address and function.
    EXPECT_EQ(rij(a["rijen"], "c:7"), Json::parse(R"({"actief": true, "afgemeld": null, "bedrijf": true,
        "contactId": 7, "email": "anna@drie.nl", "functie": "Inkoop", "klant": "Drie BV", "klantId": 2,
        "laatsteFactuur": "2026-03-01", "land": "Bermuda", "landId": 21, "ongeldig": false, "openstaand": 12.5,
        "persoon": "Anna", "plaats": "Gent", "sleutel": "c:7", "soort": "contact", "standaard": true, "taal": 1,
        "vervallen": false, "zicht": 2})"));
    // The name under klant keeps the space that VolledigeNaam begins with, hence two spaces after
    // the dash; persoon is trimmed.
    EXPECT_EQ(rij(a["rijen"], "k:1:"), Json::parse(R"({"actief": true, "afgemeld": null, "bedrijf": true,
        "contactId": null, "email": "", "functie": "", "klant": "Zonder BV -  Zoe", "klantId": 1, "laatsteFactuur": null,
        "land": "", "landId": null, "ongeldig": false, "openstaand": 0.0, "persoon": "Zoe", "plaats": "",
        "sleutel": "k:1:", "soort": "klant", "standaard": true, "taal": 2, "vervallen": false, "zicht": 0})"));
}

TEST_F(Kandidaten, OpenstaandVervallenEnLaatsteFactuur) {
    auto kaart = [&](std::int64_t h, std::int64_t status, const std::string& datum, const std::string& verval, double totaal) {
        f.rij("cards", {{"CardsHandle", h}, {"MasterID", h}, {"CardType", 0}, {"CardStatus", status}, {"KlantID", 3},
                        {"CardDatum", datum}, {"VervalDatum", verval}, {"TotaalBedragInclBTW", totaal}});
    };
    kaart(1, 0, "2026-01-01", "2026-01-15", 100.005);
    kaart(2, 10, "2026-02-01", "2999-01-01", 50);
    kaart(3, 5, "2026-09-01", "2020-01-01", 70);  // scheduled
    auto a = f.vraag("bulkmail_kandidaten", Json::object());
    auto r = rij(a["rijen"], "k:3:b@geen.nl");
    // 100.005 + 50 = 150.005 is rounded to cents. The scheduled card 3 adds nothing and its later
    // date is not taken as the last invoice. The overdue flag comes from card 1, since card 2 is
    // due in 2999.
    EXPECT_DOUBLE_EQ(r["openstaand"].get<double>(), 150.01);
    EXPECT_EQ(r["vervallen"], true);
    EXPECT_EQ(r["laatsteFactuur"], "2026-02-01");
}

TEST_F(Kandidaten, AfmeldenEnTerug) {
    const std::int64_t eerste = f.mail({{"ontvangers", {{{"email", "info@müller.de"}}, {{"email", "a@x.nl"}}}}});
    const std::int64_t tweede = f.mail({{"ontvangers", {{{"email", "INFO@MÜLLER.de"}}}}});
    // This recipient has already been sent to, so the unsubscribing below must leave its status
    // alone.
    f.sql("UPDATE bulkmailontvangers SET Status = 'verstuurd', VerstuurdOp = '2026-01-01 10:00:00' WHERE Email = 'a@x.nl'");
    // Reading the notices also empties them, so the next check sees just what follows.
    f.meldingen();
    EXPECT_EQ(f.vraag("emailafmelden", {{"emails", {"b@x.nl", "geen adres", "c@x.nl"}}}, NL),
              "geen adres is geen geldig e-mailadres.");
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM emailafmeldingen"), "0");
    EXPECT_EQ(f.meldingen(), Json::array());

    Aanroeper ander{"s2", "Anna"};
    // The spaces are trimmed, and the 5, which is no text, is passed over without refusing the
    // rest.
    auto a = f.vraag("emailafmelden", {{"emails", {" Info@Müller.de ", "a@x.nl", 5}}, {"reden", " telefoon "}}, EN, &ander);
    ASSERT_TRUE(a.is_object()) << a;
    ASSERT_EQ(a["afmeldingen"].size(), 2u);
    EXPECT_EQ(a["afmeldingen"][0]["door"], "Anna");
    EXPECT_EQ(a["afmeldingen"][0]["reden"], "telefoon");
    const std::string datum = f.waarde("SELECT strftime('%d-%m-%Y', 'now', 'localtime')");
    // The waiting recipient is skipped in both mails, also where the address is in other capitals,
    // Ü included. The reason is written in the language of the request and carries today's date.
    EXPECT_EQ(f.waarde("SELECT group_concat(Status || ' ' || Foutmelding, ',') FROM bulkmailontvangers WHERE BulkmailID "
                       "IN (" + std::to_string(eerste) + ", " + std::to_string(tweede) + ") AND Email <> 'a@x.nl'"),
              "overgeslagen Unsubscribed on " + datum + ".,overgeslagen Unsubscribed on " + datum + ".");
    EXPECT_EQ(f.waarde("SELECT Status FROM bulkmailontvangers WHERE Email = 'a@x.nl'"), "verstuurd");
    // One notice covers both mails, with 0 in the place of a mail's id.
    EXPECT_EQ(f.meldingen(), Json::parse(R"([["bulkmail", 0, false]])"));
    // Already listed in other capitals: the row stays as it was.
    f.vraag("emailafmelden", {{"emails", {"A@X.NL"}}, {"reden", "anders"}});
    EXPECT_EQ(f.waarde("SELECT Email || ' ' || Reden FROM emailafmeldingen WHERE Email = 'a@x.nl'"), "a@x.nl telefoon");
    // An empty list writes nothing and still answers and notifies.
    EXPECT_EQ(f.vraag("emailafmelden", {{"emails", Json::array()}})["afmeldingen"].size(), 2u);
    // One notice is for the repeated address and one for the empty list.
    EXPECT_EQ(f.meldingen().size(), 2u);

    // Removing trims the address and ignores its capitals, as adding does.
    auto w = f.vraag("emailafmelding_weg", {{"email", " A@X.nl "}});
    ASSERT_TRUE(w.is_object()) << w;
    EXPECT_EQ(w["afmeldingen"].size(), 1u);
    // The removal answers with the same list as the separate request, so a caller need not ask for
    // it again.
    EXPECT_EQ(f.vraag("emailafmeldingen", Json::object()), w);
    EXPECT_EQ(f.vraag("bulkmail_lijst", Json::object())["afgemeld"], 1);
}

TEST_F(Kandidaten, WieGebruiktEenAfgemeldAdres) {
    f.sql("UPDATE klantcontacten SET ContactEmail = 'anna@drie.nl' WHERE ContactID = 7");
    f.sql("INSERT INTO emailafmeldingen (Email, AfgemeldOp) VALUES ('EEN@drie.nl', '2026-01-02 10:00:00'), "
          "('anna@drie.nl', '2026-01-01 10:00:00'), ('los@x.nl', '2026-01-03 10:00:00')");
    auto a = f.vraag("emailafmeldingen", Json::object());
    ASSERT_EQ(a["afmeldingen"].size(), 3u);
    // The answer has the newest first: los of the 3rd, EEN of the 2nd, anna of the 1st.
    EXPECT_EQ(a["afmeldingen"][0]["wie"], "");
    EXPECT_EQ(a["afmeldingen"][1]["wie"], f.waarde("SELECT Naam FROM klanten WHERE KlantID = 2"));
    // ContactNaam is stored with spaces around it and goes between the brackets as it is.
    EXPECT_EQ(a["afmeldingen"][2]["wie"], f.waarde("SELECT Naam || ' ( Anna )' FROM klanten WHERE KlantID = 2"));
}

// Who uses an unsubscribed address, case by case: a customer's own e-mail wins over a contact's,
// and of several customers or contacts sharing it the lowest KlantID or ContactID. Case is folded
// for ASCII letters only.
TEST_F(Kandidaten, WieGebruiktHetAdresPerGeval) {
    // For the shared address the lower UniquePK belongs to the higher KlantID, so taking the first
    // row by key would give customer 3 where 2 is expected.
    f.sql("INSERT INTO klantemail (UniquePK, KlantID, Email) VALUES (7, 3, 'gedeeld@x.nl'), (8, 2, 'GEDEELD@x.nl'), "
          "(9, 3, 'info@müller.de')");
    // Contact 11 belongs to customer 3 and contact 12 to customer 2: the lowest ContactID decides,
    // although the other contact has the lower KlantID. Contact 10 shares its address with
    // customer 3, whose own e-mail wins.
    f.sql("INSERT INTO klantcontacten (ContactID, KlantID, ContactNaam, ContactEmail) VALUES (10, 2, 'Piet', "
          "'B@geen.NL'), (11, 3, 'Zus', 'samen@x.nl'), (12, 2, 'Broer', 'SAMEN@x.nl')");
    struct Geval {
        const char* email;
        const char* op;
        const char* wie;
    };
    // The answer is compared as one list, so the cases stand in its order, newest first, and a new
    // case needs a date that fits its place. Customer 0 does count here, unlike among the
    // candidates.
    const Geval gevallen[] = {
        {"TWEE@drie.NL", "2026-01-09 10:00:00", "Drie BV"},          // a customer's, in other capitals
        {"N@X.NL", "2026-01-08 10:00:00", "Nul (Nul)"},              // a contact's only
        {"b@GEEN.nl", "2026-01-07 10:00:00", "Geen vlag"},           // a customer's and a contact's
        {"los@x.nl", "2026-01-06 10:00:00", ""},                     // nobody's
        {"gedeeld@X.NL", "2026-01-05 10:00:00", "Drie BV"},          // two customers': the lowest KlantID
        {"samen@X.nl", "2026-01-05 10:00:00", "Geen vlag (Zus)"},    // two contacts': the lowest ContactID
        {"INFO@MÜLLER.DE", "2026-01-04 10:00:00", ""},               // Ü is not ü
    };
    std::vector<std::string> verwacht;
    for (const auto& g : gevallen) {
        f.sql(std::string("INSERT INTO emailafmeldingen (Email, AfgemeldOp) VALUES ('") + g.email + "', '" + g.op + "')");
        verwacht.push_back(std::string(g.email) + " " + g.op + " " + g.wie);
    }
    auto a = f.vraag("emailafmeldingen", Json::object());
    ASSERT_TRUE(a.is_object()) << a;
    std::vector<std::string> rijen;
    for (const auto& r : a["afmeldingen"])
        rijen.push_back(r["email"].get<std::string>() + " " + r["op"].get<std::string>() + " " + r["wie"].get<std::string>());
    EXPECT_EQ(rijen, verwacht);
}

TEST_F(Kandidaten, KeuzesVanHetScherm) {
    test::PriveSleutelbos sleutels;
    f.diensten.sleutelbos = sleutels.bos;
    ASSERT_TRUE(mail_instellingen_lezen(f.db()));
    // An UPDATE adds no row, so this step and the ones below count on the table email holding one
    // by now.
    f.sql("UPDATE email SET ProviderSelection = 5");
    if (f.waarde("SELECT COUNT(*) FROM sqlite_master WHERE name = 'reportuserlanguage'") == "1") {
        f.sql("DELETE FROM reportuserlanguage");
        f.rij("reportuserlanguage", {{"ID", 1}, {"Language", "duits"}});
        // Rows 2 and 3 must stay out of talen below, in spite of the capitals, the spaces and the
        // other spelling. Row 1 comes back under its own id, with its name in the language of the
        // request.
        f.rij("reportuserlanguage", {{"ID", 2}, {"Language", " PAPIAMENTS "}});
        f.rij("reportuserlanguage", {{"ID", 3}, {"Language", "Papiamentu"}});
    }
    auto b = f.vraag("bulkmail_basis", Json::object());
    ASSERT_TRUE(b.is_object()) << b;
    EXPECT_EQ(b["methode"], "veldorix");
    EXPECT_EQ(b["via"], "VELDORIX");
    // This is 7 x 1024 x 1024.
    EXPECT_EQ(b["maxBijlagen"], 7340032);
    EXPECT_EQ(b["velden"].size(), 17u);
    EXPECT_EQ(b["velden"][0][0], "CONTACTNAAM");
    EXPECT_EQ(b["talen"], Json::parse(R"([{"id": 1, "naam": "German"}])"));
    EXPECT_TRUE(b["bedrijven"].is_array());
    EXPECT_TRUE(b["algemeen"].is_array());
    f.sql("UPDATE email SET ProviderSelection = 1, SmtpHost = 'smtp.x.nl'");
    b = f.vraag("bulkmail_basis", Json::object());
    EXPECT_EQ(b["methode"], "smtp");
    EXPECT_EQ(b["via"], "smtp.x.nl");
    // SmtpHost is still filled from the step before, yet via comes back empty: the chosen method
    // decides, not the presence of a host.
    f.sql("UPDATE email SET ProviderSelection = 0");
    b = f.vraag("bulkmail_basis", Json::object());
    EXPECT_EQ(b["methode"], "mailprogramma");
    EXPECT_EQ(b["via"], "");
}

}  // namespace
}  // namespace vz
