// The notes dispatcher: access per workstation, the locked state, the unknown names and the
// change notices.
#include <gtest/gtest.h>

#include "kern/geheim.h"
#include "kern/opdrachtnamen.h"
#include "kern/taal.h"
#include "kluisomgeving.h"

using namespace vz;
using namespace vz::test;

namespace {

// Fourteen characters, so it clears the minimum of 6; LockedVault seals the vault with it and
// later opens it again with the same text.
const std::string CODE = "een goede code";
const std::string GEEN_TOEGANG =
    "Deze werkplek heeft geen toegang tot de aantekeningen. Dat stel je in op de hoofdcomputer (Aantekeningen → "
    "Beveiliging).";
const std::string VERGRENDELD = "De aantekeningen zijn vergrendeld. Vul de code in om verder te gaan.";

}  // namespace

TEST(NotitieDispatcher, SeventeenNamesAndNoOther) {
    ArmRegister r;
    registreer_aantekeningen(r);
    // An opdracht added to or dropped from the registration has to be counted here too. The two
    // lookups below use near misses: "aantekening" is the beginning of registered names, so a
    // lookup by prefix would fail the test.
    EXPECT_EQ(r.exacte_namen().size(), 17u);
    EXPECT_TRUE(r.dubbel().empty());
    for (const auto& n : r.exacte_namen()) EXPECT_TRUE(opdracht_bekend(n)) << n;
    EXPECT_EQ(r.zoeken("aantekeningen_alles"), nullptr);
    EXPECT_EQ(r.zoeken("aantekening"), nullptr);
}

// Every opdracht that may carry a note's content or a code runs secret; its mark ends with it.
TEST(NotitieDispatcher, WhatCarriesContentOrACodeIsSecret) {
    ArmRegister r;
    registreer_aantekeningen(r);
    // Both sides are bools: a name must be secret exactly when it is neither the status nor the
    // count. A newly registered name is thus expected to be secret until it is excepted here.
    for (const auto& n : r.exacte_namen())
        EXPECT_EQ(aantekeningen_geheim(n), n != "aantekeningen_status" && n != "aantekeningen_telling") << n;
    for (const char* n : {"klanten", "aantekening", "aantekeningen_alles", ""})
        EXPECT_FALSE(aantekeningen_geheim(n)) << n;
    // `aantekeningen` is one of the secret names, so the request runs under the mark; the check
    // after it fails if the mark outlives the request.
    Kluisomgeving o;
    EXPECT_TRUE(o.vraag(HIER, "aantekeningen").is_object());
    EXPECT_FALSE(geheim_actief());
}

TEST(NotitieDispatcher, TheComputerItselfAlwaysHasAccess) {
    Kluisomgeving o;
    // An empty list admits no workstation at all, whereas null would admit every one, so access
    // below can only come from being the computer itself.
    o.sql("UPDATE aantekeningbeveiliging SET Toegang = '[]'");
    for (const auto& wie : {HIER, Aanroeper{"systeem", "Systeem"}}) {
        auto s = o.vraag(wie, "aantekeningen_status");
        EXPECT_EQ(s["toegang"], true);
        EXPECT_EQ(s["beheer"], true);
        EXPECT_TRUE(o.vraag(wie, "aantekeningen_logboek").is_array());
    }
}

TEST(NotitieDispatcher, AnUnlistedWorkstation) {
    Kluisomgeving o;
    o.sql(R"(UPDATE aantekeningbeveiliging SET Toegang = '[{"id":"pc3","naam":"PC3"}]')");
    // The whole object is compared, so a refused workstation may not receive a count next to
    // `toegang`.
    EXPECT_EQ(o.vraag(PC2, "aantekeningen_telling"), Json({{"toegang", false}}));
    auto s = o.vraag(PC2, "aantekeningen_status");
    // Refusals come back as a string, and indexing a string by key throws; the assertion stops the
    // test with the answer printed instead.
    ASSERT_TRUE(s.is_object()) << s;
    EXPECT_EQ(s["toegang"], false);
    EXPECT_EQ(s["beheer"], false);
    EXPECT_EQ(s["werkplek"], "PC2");
    EXPECT_EQ(s["minCode"], 6);
    EXPECT_EQ(s["toegangLijst"], Json::parse(R"([{"id":"pc3","naam":"PC3"}])"));
    // No arguments are sent, so the access check must come before their validation:
    // `aantekeningen_code` without `nieuw` would otherwise complain about the code's length.
    for (const char* naam : {"aantekeningen", "aantekening_opslaan", "aantekeningen_logboek", "aantekeningen_code",
                             "aantekeningen_ontgrendel", "aantekeningen_vergrendel", "aantekeningen_code_uit",
                             "aantekeningen_herstelcode", "aantekeningen_instellingen"})
        EXPECT_EQ(o.vraag(PC2, naam), GEEN_TOEGANG) << naam;
    EXPECT_EQ(met_taal(DE, [&] { return o.vraag(PC2, "aantekeningen"); }),
              "Dieser Arbeitsplatz hat keinen Zugriff auf die Notizen. Das stellen Sie am Hauptcomputer ein (Notizen "
              "→ Sicherheit).");
    // The listed workstation gets in; a session beginning with ':' is a workstation too.
    EXPECT_TRUE(o.vraag(PC3, "aantekeningen_logboek").is_array());
    EXPECT_EQ(o.vraag(Aanroeper{":abc", "X"}, "aantekeningen_logboek"), GEEN_TOEGANG);
    EXPECT_EQ(o.vraag(Aanroeper{":abc", "X"}, "aantekeningen_status")["beheer"], false);
}

TEST(NotitieDispatcher, LockedVault) {
    Kluisomgeving o;
    // One note and no versions, made while the vault is still plain; that is why the version list
    // at the end is an empty array.
    o.notities_maken(1, 0);
    o.snelle_kluis(CODE, "ABCD-EFGH-JK23-4567-89MN");
    // A binned note that the purge would remove stays: a locked listing does not purge.
    o.sql("UPDATE aantekeningen SET Verwijderd = '2020-01-01 00:00:00'");
    // The listing reports the lock as an object, while the opdrachten in the loop below answer
    // with the message text.
    EXPECT_EQ(o.vraag(HIER, "aantekeningen"), Json({{"vergrendeld", true}}));
    EXPECT_EQ(o.waarde("SELECT COUNT(*) FROM aantekeningen"), "1");
    for (const char* naam : {"aantekening_opslaan", "aantekeningen_logboek", "aantekeningen_instellingen",
                             "aantekening_versies", "aantekeningen_prullenbak_legen"})
        EXPECT_EQ(o.vraag(HIER, naam, {{"id", 1}}), VERGRENDELD) << naam;
    EXPECT_EQ(met_taal(EN, [&] { return o.vraag(HIER, "aantekening_opslaan"); }),
              "The notes are locked. Enter the code to continue.");
    auto s = o.vraag(HIER, "aantekeningen_status");
    EXPECT_EQ(s["versleuteld"], true);
    EXPECT_EQ(s["open"], false);
    EXPECT_EQ(s["sinds"], "2026-01-01 00:00:00");
    // Open, the vault's own opdrachten and the notes run.
    ASSERT_EQ(o.vraag(HIER, "aantekeningen_ontgrendel", {{"code", CODE}})["open"], true);
    EXPECT_TRUE(o.vraag(HIER, "aantekeningen_logboek").is_array());
    EXPECT_EQ(o.vraag(HIER, "aantekening_versies", {{"id", 1}}), Json::array());
}

TEST(NotitieDispatcher, TheVaultNoticeGoesOutOnlyAfterAChange) {
    Kluisomgeving o;
    // None of the four requests changes anything: the status only reads, 0 minutes falls outside 1
    // to 480, "kort" has 4 of the 6 characters needed, and unlocking a plain vault just answers
    // the status.
    auto stand = o.meldingstand();
    o.vraag(HIER, "aantekeningen_status");
    o.vraag(HIER, "aantekeningen_instellingen", {{"vergrendelen", 0}});
    o.vraag(HIER, "aantekeningen_code", {{"nieuw", "kort"}});
    o.vraag(HIER, "aantekeningen_ontgrendel");
    EXPECT_TRUE(o.meldingen_sinds(stand).empty());
    // 9 is within range and differs from the stored 15 minutes, so this one is a real change. It
    // comes from the second window, hence "Bram" in the notice.
    o.vraag(TWEEDE, "aantekeningen_instellingen", {{"vergrendelen", 9}});
    auto m = o.meldingen_sinds(stand);
    // Indexing an empty vector is undefined, so the size must hold before `m[0]` is read.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].soort, "aantekeningbeveiliging");
    EXPECT_EQ(m[0].id, 0);
    EXPECT_FALSE(m[0].nieuw);
    EXPECT_EQ(m[0].door, "Bram");
}

TEST(NotitieDispatcher, AMissingVaultRowStopsEveryOpdracht) {
    Kluisomgeving o;
    o.sql("DELETE FROM aantekeningbeveiliging");
    // HIER passes the access check whatever the list says, so the missing row is the cause here;
    // even the status and the count, which answer without access, cannot do without it.
    for (const char* naam : {"aantekeningen_status", "aantekeningen_telling", "aantekeningen_ontgrendel", "aantekeningen"})
        EXPECT_EQ(o.vraag(HIER, naam), "aantekeningbeveiliging ontbreekt") << naam;
}
