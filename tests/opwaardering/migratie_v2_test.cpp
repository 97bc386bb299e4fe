// Step 1 -> 2: customers, countries, locations, e-mail addresses, contacts and attachments.
#include <gtest/gtest.h>

#include "opwaardering/hulp.h"
#include "opwaardering/migratie.h"
#include "legacy.h"

namespace vz {
namespace {

using legacy::getal;
using legacy::rij;
using legacy::Sql;
using legacy::tekst;

// Runs the step on version 0, as `basis` leaves it, and throws its message on failure, so that no
// test compares an empty report.
Json stap(Db& db) {
    auto r = migratie_v2_klanten(db);
    if (!r) throw std::runtime_error(r.error());
    return *r;
}

TEST(MigratieV2, LeegLegacyBestandGeeftAlleenDeVasteTellingen) {
    Db db = legacy::basis();
    Json v = stap(db);
    // These six counters are present even at 0. Others, such as locatiesExtra and
    // adresblokkenHandmatig, must be absent when there is nothing to count.
    EXPECT_EQ(v.dump(),
              R"({"aantallen":{"contactpersonen":0,"emailadressen":0,"klanten":0,"locatiesUitAdres":0,)"
              R"("locatiesUitBezorgadres":0,"locatiesUitVeldorix":0},"meldingen":[],"versie":2})");
    EXPECT_EQ(structuurversie_lezen(db), 2);
    // The contents of these three tables move to klanten, klantcontacten and klantbijlagen, so the
    // old tables must be gone.
    for (const char* t : {"klantblobs", "klantlocatiecontact", "attachments"}) EXPECT_EQ(tabel_bestaat(db, t), false) << t;
    // A STRICT table refuses values of the wrong type, which the legacy tables accepted. SQLite
    // keeps the CREATE text in sqlite_master, so the word can be looked up there.
    for (const char* t : {"klanten", "klantlocaties", "klantemail", "klantcontacten", "klantlocatiecontacten",
                          "klantbijlagen"})
        EXPECT_EQ(getal(db, std::string("SELECT COUNT(*) FROM sqlite_master WHERE name = '") + t +
                                "' AND sql LIKE '%STRICT%'"),
                  1)
            << t;
    ASSERT_TRUE(db.exec("PRAGMA foreign_keys = ON"));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
}

TEST(MigratieV2, KlantkolommenVolgensDeRegels) {
    Db db = legacy::basis();
    // Without this the NULL values below would be refused by columns that are NOT NULL.
    legacy::zonder_regels(db, "klanten");
    // Legacy dates count days from 1899-12-30: 29221 gives 1980-01-01, and 45000.5 gives
    // 2023-03-15 at noon, as the half is twelve hours. The empty full name is made from first name
    // and surname, -1 counts as true, and the VAT number is trimmed and put in capitals.
    rij(db, "klanten", {{"KlantID", 1}, {"VolledigeNaam", ""}, {"Voornaam", "Zoz"}, {"Achternaam", "Zezudo"},
                        {"IsBedrijf", Sql{"-1"}}, {"BtwNummer", " nl123b01 "}, {"GeboorteDatum", 29221},
                        {"DefaultBtwPercentage", nullptr}, {"BetalingsTermijn", nullptr}, {"Valuta", "  "},
                        {"IsAktieveKlant", nullptr}, {"DateCreate", 45000.5}, {"ComputerName", "PC1"}});
    // Values out of range are pulled to the nearest limit: 150 percent becomes 100 and a term of
    // -5 days becomes 0. Day number 2 would be 1900-01-01 and is taken as no birth date. The texts
    // "True" and "t" both count as true.
    rij(db, "klanten", {{"KlantID", 2}, {"Bedrijfsnaam", "Bouw BV"}, {"IsBedrijf", "True"},
                        {"DefaultBtwPercentage", 150}, {"BetalingsTermijn", -5}, {"GeboorteDatum", 2},
                        {"IsAktieveKlant", "t"}});
    // Company name and full name differ, so both are kept, joined as "A - B".
    rij(db, "klanten", {{"KlantID", 3}, {"IsBedrijf", "false"}, {"Bedrijfsnaam", "A"}, {"VolledigeNaam", "B"}});
    Json v = stap(db);
    EXPECT_EQ(v["aantallen"]["klanten"], 3);
    EXPECT_EQ(tekst(db, "SELECT VolledigeNaam || '|' || Naam || '|' || IsBedrijf || '|' || BtwNummer || '|' || "
                        "GeboorteDatum || '|' || DefaultBtwPercentage || '|' || BetalingsTermijn || '|' || Valuta || '|' "
                        "|| IsAktieveKlant || '|' || GewijzigdOp || '|' || GewijzigdDoor FROM klanten WHERE KlantID = 1"),
              "Zoz Zezudo|Zoz Zezudo|1|NL123B01|1980-01-01|0.0|30|EUR|0|2023-03-15 12:00:00|PC1");
    // In SQL a NULL makes the whole || chain NULL, hence the IFNULL around the one column that is
    // expected to be empty.
    EXPECT_EQ(tekst(db, "SELECT Naam || '|' || IsBedrijf || '|' || DefaultBtwPercentage || '|' || BetalingsTermijn || '|' "
                        "|| IFNULL(GeboorteDatum, 'geen') || '|' || IsAktieveKlant FROM klanten WHERE KlantID = 2"),
              "Bouw BV|1|100.0|0|geen|1");
    EXPECT_EQ(tekst(db, "SELECT Naam || '|' || IsBedrijf FROM klanten WHERE KlantID = 3"), "A - B|0");
}

TEST(MigratieV2, OntbrekendeKolommenKrijgenHunStandaard) {
    Db db = legacy::basis();
    rij(db, "klanten", {{"KlantID", 1}});
    // A missing column is not the same as a NULL in it. Without the columns the customer gets 21
    // percent and is active; with NULL, as in the test above, the result is 0 percent and
    // inactive.
    for (const char* k : {"DefaultBtwPercentage", "IsAktieveKlant", "BetalingsTermijn", "IsShowKlantTAV", "Valuta"})
        legacy::kolom_weg(db, "klanten", k);
    stap(db);
    EXPECT_EQ(tekst(db, "SELECT DefaultBtwPercentage || '|' || IsAktieveKlant || '|' || BetalingsTermijn || '|' || "
                        "IsShowKlantTAV || '|' || Valuta FROM klanten"),
              "21.0|1|30|1|EUR");
}

TEST(MigratieV2, AdresblokkenDieMetDeHandZijnGetypt) {
    Db db = legacy::basis();
    // An autofill flag of 0 marks a block that was typed by hand, and only such a block is kept.
    // The details block of customer 1 has flag 1, so its text is dropped.
    rij(db, "klanten", {{"KlantID", 1}, {"AutofillFieldTAV", 0}, {"AutofillFieldDETAIL", 1}, {"AutofillFieldBEZORGADRES", 0}});
    rij(db, "klanten", {{"KlantID", 2}, {"AutofillFieldTAV", 0}});
    // The RTF must lose its font table and turn \par into a line break. Byte 80 is no valid UTF-8
    // by itself; it is the euro sign in Windows-1252 and must come out as E2 82 AC.
    rij(db, "klantblobs", {{"KlantID", 1}, {"KlantTAV", Sql{"CAST('{\\rtf1{\\fonttbl{\\f0 Arial;}}T.a.v. Jan\\par Kade 1}' AS BLOB)"}},
                           {"KlantDETAILS", "Details"}, {"KlantBEZORGADRES", Sql{"X'80'"}}});
    rij(db, "klantblobs", {{"KlantID", 2}, {"KlantTAV", "   "}});
    Json v = stap(db);
    // The count is of blocks, not customers: both come from customer 1. The block of customer 2
    // has only blanks, so it becomes NULL and is not counted.
    EXPECT_EQ(v["aantallen"]["adresblokkenHandmatig"], 2);
    EXPECT_EQ(tekst(db, "SELECT AdresblokTAV FROM klanten WHERE KlantID = 1"), "T.a.v. Jan\nKade 1");
    EXPECT_EQ(getal(db, "SELECT AdresblokDetails IS NULL FROM klanten WHERE KlantID = 1"), 1);
    EXPECT_EQ(tekst(db, "SELECT AdresblokBezorg FROM klanten WHERE KlantID = 1"), "\xE2\x82\xAC");
    EXPECT_EQ(getal(db, "SELECT AdresblokTAV IS NULL FROM klanten WHERE KlantID = 2"), 1);
}

TEST(MigratieV2, LocatiesUitKaartEnLegacy) {
    Db db = legacy::basis();
    // Inserts the bare customer first and then sets the fields one by one, since an
    // initializer_list can't be extended. It binds only texts and whole numbers.
    auto klant = [&](int id, legacy::Velden extra) {
        rij(db, "klanten", {{"KlantID", id}});
        for (const auto& [k, w] : extra) {
            auto s = db.prepare(std::string("UPDATE klanten SET \"") + k + "\" = ?1 WHERE KlantID = ?2");
            // An ASSERT in a lambda leaves the lambda only; the test itself goes on after it.
            ASSERT_TRUE(s);
            if (auto* t = std::get_if<std::string>(&w.v)) s->bind(1, *t);
            else if (auto* g = std::get_if<std::int64_t>(&w.v)) s->bind(1, *g);
            s->bind(2, id);
            ASSERT_TRUE(s->uitvoeren());
        }
    };
    // The country text is matched without regard to case or outer blanks, so " nederland " gives
    // country 146. A single address takes all five roles.
    klant(10, {{"Adres", "Dorpsstraat 1"}, {"Woonplaats", "Ede"}, {"Land", " nederland "}});
    // A delivery address that differs becomes a second location with just the delivery role, and
    // the first location keeps the other four.
    klant(11, {{"Adres", "Dorpsstraat 1"}, {"BezorgAdres", "Loods 5"}, {"BezorgLand", "Belg"}});
    // The two addresses differ only in case, a double blank and the blank in the postcode. They
    // count as the same address, so one location has to come out.
    klant(12, {{"Adres", "Dorpsstraat  1"}, {"Postcode", "1234 AB"}, {"BezorgAdres", "dorpsstraat 1"},
               {"BezorgPostcode", "1234ab"}, {"Land", "NL"}});
    klant(13, {{"Afdeling", "Inkoop"}});
    // This customer also has legacy locations, added below. "Markt 2" is already among them as
    // 100, but "Achterom 9" is not and is added as an extra location without roles.
    klant(14, {{"Adres", "Markt 2"}, {"BezorgAdres", "Achterom 9"}});
    klant(15, {{"Adres", "Zeeweg 1"}, {"Land", "Atlantis"}});
    // The unknown country text outweighs the valid LandID on the same card: the location ends
    // without a country and the text goes to the remarks.
    klant(16, {{"Adres", "Laan 3"}, {"Land", "NEDE"}, {"LandID", 146}});
    klant(17, {});
    // The flags stand in the order main, invoice, delivery, quote, order. Each location also gets
    // a negative distance and a country that does not exist, which have to become 0 and NULL.
    auto loc = [&](int id, int k, const char* adres, std::array<int, 5> v) {
        rij(db, "klantlocaties", {{"LocatieID", id}, {"KlantID", k}, {"Adres", adres}, {"IsHoofdLocatie", v[0]},
                                  {"IsFactuurAdres", v[1]}, {"IsBezorgAdres", v[2]}, {"IsOfferteAdres", v[3]},
                                  {"IsOrderAdres", v[4]}, {"AfstandEnkeleReis", -3}, {"LandID", 5000}});
    };
    loc(100, 14, "Markt 2", {0, 0, 0, 0, 0});
    loc(101, 14, "Elders 1", {1, 0, 0, 0, 0});
    loc(102, 14, "Elders 2", {1, 0, 1, 0, 0});
    loc(103, 14, "Elders 3", {0, 0, 1, 0, 0});
    // Customer 999 does not exist, so this location is not taken over, and document 3, which
    // points to it, loses its reference.
    loc(200, 999, "Wees 1", {1, 1, 1, 1, 1});
    // Both 0 and -5 mean no location and become -1 without a report. Only the reference to 200 is
    // reported as broken.
    rij(db, "cards", {{"CardsHandle", 1}, {"KlantID", 14}, {"LocatieID", 0}});
    rij(db, "cards", {{"CardsHandle", 2}, {"KlantID", 14}, {"LocatieID", -5}});
    rij(db, "cards", {{"CardsHandle", 3}, {"KlantID", 14}, {"LocatieID", 200}});
    rij(db, "cards", {{"CardsHandle", 4}, {"KlantID", 14}, {"LocatieID", 101}});

    Json v = stap(db);
    const Json& a = v["aantallen"];
    EXPECT_EQ(a["locatiesUitVeldorix"], 4);
    // Customers 10, 11, 12, 13, 15 and 16 get a location from their card. Customer 14 already has
    // legacy ones and customer 17 has nothing to make one from.
    EXPECT_EQ(a["locatiesUitAdres"], 6);
    EXPECT_EQ(a["locatiesUitBezorgadres"], 1);
    EXPECT_EQ(a["locatiesExtra"], 1);
    // This must be an ASSERT, because the lines below read the messages by index.
    ASSERT_EQ(v["meldingen"].size(), 3u) << v.dump();
    EXPECT_EQ(v["meldingen"][0], "1 locatie(s) van een klant die niet meer bestaat, niet overgenomen.");
    EXPECT_EQ(v["meldingen"][1],
              "Onbekend land bij 2 adres(sen), in de opmerkingen van de locatie gezet: Atlantis (1\xC3\x97), NEDE (1\xC3\x97).");
    EXPECT_EQ(v["meldingen"][2],
              "1 factuur/facturen wezen naar een locatie die niet meer bestaat; die verwijzing is leeggemaakt.");

    auto vlaggen = [&](const std::string& waar) {
        return tekst(db, "SELECT group_concat(v, ' ') FROM (SELECT IsHoofdLocatie || IsFactuurAdres || IsBezorgAdres || "
                         "IsOfferteAdres || IsOrderAdres AS v FROM klantlocaties WHERE " + waar + " ORDER BY LocatieID)");
    };
    EXPECT_EQ(vlaggen("KlantID = 10"), "11111");
    EXPECT_EQ(getal(db, "SELECT LandID FROM klantlocaties WHERE KlantID = 10"), 146);
    EXPECT_EQ(vlaggen("KlantID = 11"), "11011 00100");
    EXPECT_EQ(getal(db, "SELECT LandID FROM klantlocaties WHERE KlantID = 11 AND IsBezorgAdres = 1"), 18);
    EXPECT_EQ(vlaggen("KlantID = 12"), "11111");
    EXPECT_EQ(tekst(db, "SELECT LocatieNaam || '|' || Adres FROM klantlocaties WHERE KlantID = 13"), "Inkoop|");
    EXPECT_EQ(vlaggen("KlantID = 13"), "11111");
    // Legacy locations: the first gets the roles nobody had; a second main location loses it.
    EXPECT_EQ(vlaggen("KlantID = 14"), "01011 10000 00100 00100 00000");
    EXPECT_EQ(tekst(db, "SELECT Opmerkingen FROM klantlocaties WHERE KlantID = 14 AND LocatieID > 103"),
              "Adres van de klantkaart in VELDORIX");
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM klantlocaties WHERE KlantID = 14 AND AfstandEnkeleReis = 0 AND LandID IS NULL"), 5);
    EXPECT_EQ(tekst(db, "SELECT IFNULL(LandID, 'geen') || '|' || Opmerkingen FROM klantlocaties WHERE KlantID = 15"),
              "geen|Land uit VELDORIX: Atlantis");
    EXPECT_EQ(getal(db, "SELECT LandID IS NULL FROM klantlocaties WHERE KlantID = 16"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM klantlocaties WHERE KlantID IN (17, 999)"), 0);
    EXPECT_EQ(tekst(db, "SELECT group_concat(LocatieID) FROM (SELECT LocatieID FROM cards ORDER BY CardsHandle)"),
              "-1,-1,-1,101");
    // A second main location for one customer is refused from now on.
    EXPECT_FALSE(db.exec("UPDATE klantlocaties SET IsHoofdLocatie = 1 WHERE LocatieID = 102"));
}

TEST(MigratieV2, EmailContactenEnBijlagen) {
    Db db = legacy::basis();
    for (int k : {20, 21, 22, 23}) rij(db, "klanten", {{"KlantID", k}});
    // The field of customer 21 is split on semicolons, commas and blanks. The fourth address
    // equals the first apart from case, so three remain.
    ASSERT_TRUE(db.exec("UPDATE klanten SET Email = 'a@x.nl; b@y.nl,c@z.nl  A@X.NL' WHERE KlantID = 21;"
                        "UPDATE klanten SET Email = 'kaart@x.nl' WHERE KlantID = 20"));
    // Two spellings of one address become one row, in which a flag is set if either row had it: 0
    // and 1 for invoices give 1. The address on the card of customer 20 is not added, since the
    // customer has rows here; the blank row and the one of customer 999 disappear.
    rij(db, "klantemail", {{"KlantID", 20}, {"Email", "Info@x.nl"}, {"IsUseOnFactuurEmail", 0}, {"IsShowOnDetail", 0}});
    rij(db, "klantemail", {{"KlantID", 20}, {"Email", " info@x.nl "}, {"IsUseOnFactuurEmail", 1}, {"IsShowOnDetail", "True"}});
    rij(db, "klantemail", {{"KlantID", 20}, {"Email", "   "}});
    rij(db, "klantemail", {{"KlantID", 999}, {"Email", "weg@x.nl"}});

    rij(db, "klantlocatiecontact", {{"KlantLocatieContactID", 7}, {"KlantID", 22}, {"ContactNaam", "Jan"}, {"LandID", 146}});
    rij(db, "klantlocatiecontact", {{"KlantLocatieContactID", 8}, {"KlantID", 23}, {"ContactNaam", ""}, {"LandID", 5000}});
    rij(db, "klantlocatiecontact", {{"KlantLocatieContactID", 9}, {"KlantID", 23}, {"ContactNaam", "Piet"}});
    // Locations 30 and 31 hold a telephone number without a name. Both end up with the new contact
    // 10, which carries 010-1. Location 32 names "jan", which matches contact 7 of the same
    // customer whatever the case.
    rij(db, "klantlocaties", {{"LocatieID", 30}, {"KlantID", 22}, {"ContactTelefoon", "010-1"}});
    rij(db, "klantlocaties", {{"LocatieID", 31}, {"KlantID", 22}, {"ContactTelefoon", "010-2"}});
    rij(db, "klantlocaties", {{"LocatieID", 32}, {"KlantID", 22}, {"ContactNaam", "jan"}});
    rij(db, "klantlocatiecontacten", {{"KlantLocatieContactID", 7}, {"LocatieID", 30}});
    // The same pair a second time must not give a second link.
    rij(db, "klantlocatiecontacten", {{"KlantLocatieContactID", 7}, {"LocatieID", 30}});
    // Contact 9 belongs to customer 23 and location 31 to customer 22, so this link is not taken
    // over.
    rij(db, "klantlocatiecontacten", {{"KlantLocatieContactID", 9}, {"LocatieID", 31}});

    legacy::zonder_regels(db, "attachments");
    auto bijlage = [&](int k, legacy::Waarde naam) {
        rij(db, "attachments", {{"KlantID", k}, {"FileName", naam}, {"Attachment", legacy::Bytes{{1, 2}}}});
    };
    // Names are compared without regard to case, and the number goes before the extension: the
    // second file becomes "Offerte (2).PDF" and the third "OFFERTE (3).pdf".
    bijlage(20, "offerte.pdf");
    bijlage(20, "Offerte.PDF");
    bijlage(20, "OFFERTE.pdf");
    // Only the last part of a path is kept, with either kind of slash, and a slash at the end is
    // ignored: "map/sub/" gives "sub".
    bijlage(20, "C:\\docs\\brief.txt");
    bijlage(20, "map/sub/");
    // A missing name and a blank one both become "bijlage", so the second of them needs a number
    // as well.
    bijlage(20, nullptr);
    bijlage(20, "  ");
    // A leading dot does not start an extension, so the number comes at the end: ".profiel (2)".
    bijlage(20, ".profiel");
    bijlage(20, ".profiel");
    bijlage(999, "weg.pdf");

    Json v = stap(db);
    EXPECT_EQ(v["aantallen"]["emailadressen"], 4);
    // `tekst` reads the first row only; the total of 4 above, 1 here and 3 for customer 21, shows
    // that there is no second address. The lower() leaves open which spelling is kept.
    EXPECT_EQ(tekst(db, "SELECT lower(Email) || IsUseOnFactuurEmail || IsUseOnOfferteEmail || IsShowOnDetail FROM klantemail "
                        "WHERE KlantID = 20"),
              "info@x.nl101");
    EXPECT_EQ(tekst(db, "SELECT group_concat(Email || IsUseOnFactuurEmail || IsUseOnOfferteEmail || IsShowOnDetail, ' ') "
                        "FROM (SELECT * FROM klantemail WHERE KlantID = 21 ORDER BY UniquePK)"),
              "a@x.nl110 b@y.nl110 c@z.nl110");

    EXPECT_EQ(v["aantallen"]["contactpersonen"], 4);
    EXPECT_EQ(tekst(db, "SELECT group_concat(ContactID || ':' || ContactNaam || ':' || IFNULL(LandID, '-') || ':' || "
                        "ContactTelefoon, ' ') FROM (SELECT * FROM klantcontacten ORDER BY ContactID)"),
              "7:Jan:146: 8:(zonder naam):-: 9:Piet:0: 10:(zonder naam):-:010-1");
    EXPECT_EQ(tekst(db, "SELECT group_concat(LocatieID || '-' || ContactID, ' ') FROM (SELECT * FROM klantlocatiecontacten "
                        "ORDER BY LocatieID, ContactID)"),
              "30-7 30-10 31-10 32-7");
    ASSERT_EQ(v["meldingen"].size(), 2u) << v.dump();
    EXPECT_EQ(v["meldingen"][0],
              "2 koppeling(en) tussen contactpersoon en locatie verwezen naar een andere klant of naar niets; niet "
              "overgenomen.");
    EXPECT_EQ(v["meldingen"][1], "4 bijlage(n) met een naam die de klant al had, kregen een volgnummer.");
    for (const char* naam : {"offerte.pdf", "Offerte (2).PDF", "OFFERTE (3).pdf", "brief.txt", "sub", "bijlage",
                             "bijlage (2)", ".profiel", ".profiel (2)"})
        EXPECT_EQ(getal(db, std::string("SELECT COUNT(*) FROM klantbijlagen WHERE KlantID = 20 AND Naam = '") + naam + "'"), 1)
            << naam;
    // Ten files went in, and the one of customer 999 is not taken over.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM klantbijlagen"), 9);
}

// An attachment keeps its bytes whatever its legacy storage class; a value that holds no file
// (NULL, a number) becomes an empty file.
TEST(MigratieV2, BijlageInhoudPerOpslagsoort) {
    Db db = legacy::basis();
    rij(db, "klanten", {{"KlantID", 20}});
    legacy::zonder_regels(db, "attachments");
    struct Geval {
        const char* naam;
        legacy::Waarde inhoud;
        // The expected bytes in hex. For the text these are its UTF-8 bytes: C3 A9 for the
        // accented letter and 0A for the line break.
        const char* hex;
    } gevallen[] = {
        {"blob.bin", legacy::Bytes{{0, 1, 255}}, "0001FF"},
        {"tekst.txt", "é\n", "C3A90A"},
        {"leeg.bin", legacy::Bytes{{}}, ""},
        {"niets.bin", nullptr, ""},
        {"getal.bin", 42, ""},
    };
    for (const auto& g : gevallen) rij(db, "attachments", {{"KlantID", 20}, {"FileName", g.naam}, {"Attachment", g.inhoud}});
    stap(db);
    for (const auto& g : gevallen) {
        // An empty result from hex() does not tell NULL, an empty text and an empty blob apart, so
        // typeof() is checked along with it.
        EXPECT_EQ(tekst(db, std::string("SELECT hex(Inhoud) || '/' || typeof(Inhoud) FROM klantbijlagen WHERE Naam = '") +
                                g.naam + "'"),
                  std::string(g.hex) + "/blob")
            << g.naam;
    }
}

}  // namespace
}  // namespace vz
