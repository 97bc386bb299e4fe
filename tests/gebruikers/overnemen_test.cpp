// The older product's accounts taken over when a database at version 34 is upgraded.
#include <gtest/gtest.h>

#include "gebruikers/overnemen.h"
#include "gebruikers/wachtwoord.h"
#include "kern/base64.h"
#include "legacy.h"
#include "opwaardering/stap_haken.h"

using namespace vz;

namespace {

// Puts a zero byte after each character, which is UTF-16 with the low byte first, and then codes
// it as base64. This holds for ASCII only; "kassa123" becomes 16 bytes.
std::string b64_utf16(std::string_view ascii) {
    std::string b;
    for (char c : ascii) b += c, b += '\0';
    return base64_coderen(std::string_view(b));
}

// Gives the first column of the first row. "<geen>" stands for no row, so that it cannot be
// confused with an empty text.
std::string tekst(Db& db, const std::string& sql) {
    auto s = db.prepare(sql);
    EXPECT_TRUE(s) << sql;
    auto r = s->stap();
    return r && *r ? s->tekst(0) : "<geen>";
}

}  // namespace

TEST(Overnemen, RechtenUitWeigeringen) {
    EXPECT_EQ(loginual_rechten({}).dump(), R"({"export":true,"omzet":true,"onderdelen":{}})");
    // Refusals are turned into levels per part: 0 closes a part, and a part without a refusal is
    // not listed. The case below also reaches level 1 and switches both flags off.
    EXPECT_EQ(loginual_rechten({11, 20}).dump(),
              R"({"export":true,"omzet":true,"onderdelen":{"concepten":0,"ingepland":0,"offertes":0,"orders":0}})");
    EXPECT_EQ(loginual_rechten({2, 14, 17, 6, 31, 1}).dump(), R"({"export":false,"omzet":false,"onderdelen":{"klanten":1}})");
}

TEST(Overnemen, VersieVierendertigMetGebruikersWordtNegenendertig) {
    Db db = legacy::basis(":memory:", true);
    // The old accounts have to be in place at version 34, because the takeover runs as a hook
    // inside the migration.
    legacy::tot_versie(db, 34);
    using legacy::rij;
    rij(db, "loginusers", {{"LoginUserID", 1}, {"LoginNaam", " Root "}, {"Password", base64_coderen(std::string_view("x"))}});
    rij(db, "loginusers", {{"LoginUserID", 2}, {"LoginNaam", "Kassa"}, {"VolledigeNaam", "Kassa Een"},
                           {"Password", b64_utf16("kassa123")}});
    // This login differs from "Kassa" only in case, so it is expected back as "kassa2". It has no
    // full name and takes its login name instead. Its password has four characters, under the
    // minimum of six, and the account comes over with MoetWijzigen set to 1.
    rij(db, "loginusers", {{"LoginUserID", 3}, {"LoginNaam", "kassa"}, {"Password", base64_coderen(std::string_view("kort"))}});
    rij(db, "loginusers", {{"LoginUserID", 4}, {"LoginNaam", "piet"}, {"VolledigeNaam", " Piet "},
                           {"Password", base64_coderen(std::string_view("pietpiet"))}});
    // A login name of only spaces gives no user; this row is absent from the three expected below.
    rij(db, "loginusers", {{"LoginUserID", 5}, {"LoginNaam", "  "}, {"Password", "???"}});
    // Users 2 and 3 get the same refusals in opposite order, to show that the order does not lead
    // to two roles.
    for (auto [id, item] : {std::pair{2, 20}, {2, 11}, {3, 11}, {3, 20}}) rij(db, "loginual", {{"LoginUserID", id}, {"UserItem", item}});

    auto stappen = migraties_uitvoeren(db, {.gebruikers_overnemen = gebruikers_overnemen});
    ASSERT_TRUE(stappen) << stappen.error();
    EXPECT_EQ(tekst(db, "PRAGMA user_version"), "39");
    // The inner query sorts by id so that the joined text has a fixed order. The spaces around
    // "Piet" are gone.
    EXPECT_EQ(tekst(db, "SELECT group_concat(LoginNaam || ':' || Naam || ':' || MoetWijzigen, '|') FROM "
                        "(SELECT * FROM gebruikers ORDER BY GebruikerID)"),
              "Kassa:Kassa Een:0|kassa2:kassa:1|piet:Piet:0");
    // Identical refusals share one role; both lose drafts (items 20 and 11: the lower wins).
    EXPECT_EQ(tekst(db, "SELECT COUNT(DISTINCT RolID) FROM gebruikers WHERE LoginNaam LIKE 'kassa%'"), "1");
    EXPECT_EQ(tekst(db, "SELECT json_extract(r.Rechten, '$.onderdelen.concepten') FROM gebruikers g JOIN rollen r "
                        "USING (RolID) WHERE LoginNaam = 'kassa2'"),
              "0");
    // The shared role takes its name from the first account that needed it.
    EXPECT_EQ(tekst(db, "SELECT r.Naam FROM gebruikers g JOIN rollen r USING (RolID) WHERE LoginNaam = 'Kassa'"),
              "Zoals Kassa Een");
    // Nobody was an administrator: the first account without refusals became one.
    EXPECT_EQ(tekst(db, "SELECT r.IsBeheerder FROM gebruikers g JOIN rollen r USING (RolID) WHERE LoginNaam = 'piet'"), "1");
    EXPECT_EQ(tekst(db, "SELECT group_concat(Gebeurtenis, '|') FROM gebruikerlogboek"),
              "Geen beheerder in VELDORIX: Piet is beheerder geworden|3 gebruiker(s) overgenomen uit VELDORIX");
    EXPECT_TRUE(wachtwoord_verifieren("kassa123", tekst(db, "SELECT Wachtwoord FROM gebruikers WHERE LoginNaam = 'Kassa'")))
        << "UTF-16 passwords are read as text";
    // The short password still works after the takeover; the minimum length does not shut the user
    // out.
    EXPECT_TRUE(wachtwoord_verifieren("kort", tekst(db, "SELECT Wachtwoord FROM gebruikers WHERE LoginNaam = 'kassa2'")));
    // Joined without a separator, the five old passwords give an empty text only if none has a
    // character left. That includes the rows that did not become users.
    EXPECT_EQ(tekst(db, "SELECT group_concat(Password, '') FROM loginusers"), "") << "the old passwords are blanked";
}
