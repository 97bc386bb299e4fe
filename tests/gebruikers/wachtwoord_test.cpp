// Password hashes, the password rule, and the waits after wrong tries.
#include <gtest/gtest.h>

#include "gebruikers/wachtwoord.h"
#include "omgeving.h"

using namespace vz;
using toets::NepKlok;

// Hashes one password and checks the text's layout, then that only the exact spelling verifies:
// without its accents the same word is refused.
TEST(Wachtwoord, NieuweHashHeeftHetVasteFormaatEnVerifieert) {
    const std::string h = wachtwoord_hashen("héél geheim");
    EXPECT_EQ(h.size(), 90u) << h;
    EXPECT_TRUE(h.starts_with("pbkdf2-sha256$600000$")) << h;
    // The prefix with its round count takes 21 characters and the salt 24, so the next separator
    // is at index 45; 44 characters of key after it make the 90 above.
    EXPECT_EQ(h[21 + 24], '$');
    EXPECT_TRUE(wachtwoord_verifieren("héél geheim", h));
    EXPECT_FALSE(wachtwoord_verifieren("heel geheim", h));
    EXPECT_NE(wachtwoord_hashen("héél geheim"), h) << "a salt of its own";
}

TEST(Wachtwoord, PythonHashEnBeschadigdeTeksten) {
    EXPECT_TRUE(wachtwoord_verifieren(toets::WACHTWOORD, toets::SNELLE_HASH));
    EXPECT_FALSE(wachtwoord_verifieren("geheim wachtwoord!", toets::SNELLE_HASH));
    // This pair verifies with 1000 rounds, as the last check shows, so the refusals in the loop
    // come from the part that was damaged.
    const std::string zout = "MDEyMzQ1Njc4OWFiY2RlZg==", sleutel = "7mFiJwuEG8AFuDiRHDGCv4xMlwPtXfucUXRgHv4rors=";
    for (const std::string& kapot : {
             "pbkdf2-sha256$1000$" + zout + "$" + sleutel + "$",  // five fields
             "pbkdf2-sha256$$" + zout + "$" + sleutel,
             "pbkdf2-sha256$0$" + zout + "$" + sleutel,
             "pbkdf2-sha256$4294967296$" + zout + "$" + sleutel,
             "pbkdf2-sha256$4000000000$" + zout + "$" + sleutel,  // absurd: would take half an hour
             "pbkdf2-sha256$-1$" + zout + "$" + sleutel,
             "pbkdf2-sha1$1000$" + zout + "$" + sleutel,
             "pbkdf2-sha256$1000$niet*base64$" + sleutel,
             "pbkdf2-sha256$1000$$" + sleutel,  // empty salt
             "pbkdf2-sha256$1000$" + zout + "$",  // empty key: would match every password
             std::string(),
         })
        EXPECT_FALSE(wachtwoord_verifieren(toets::WACHTWOORD, kapot)) << kapot;
    // A plus sign before the round count is accepted, unlike the minus sign above.
    EXPECT_TRUE(wachtwoord_verifieren(toets::WACHTWOORD, "pbkdf2-sha256$+1000$" + zout + "$" + sleutel));
}

TEST(Wachtwoord, Eisen) {
    EXPECT_EQ(wachtwoord_eisen("vijf5").value_or(""), "Een wachtwoord heeft minstens 6 tekens.");
    // Spaces count as characters: two letters and four spaces reach the minimum of six.
    for (const char* goed : {"zes6!!", "éééééé", "a    b"}) EXPECT_FALSE(wachtwoord_eisen(goed)) << goed;
}

TEST(Wachtwoord, WachttijdenGroeien) {
    NepKlok klok;
    const Klok tijd = klok.klok();
    // The hex escape ends at the w, which is no hex digit.
    const std::string k = "toets\x01wachten";
    // Failures are kept per key outside this test's own variables, so it clears them before and
    // after.
    fouten_wissen(k);
    for (int i = 0; i < 4; ++i) fout_registreren(tijd, k);
    EXPECT_FALSE(wachttijd_na_fouten(tijd, k)) << "four failures cost nothing";
    fout_registreren(tijd, k);
    klok.verder(9.5);
    // The fifth failure fits a wait of 30 seconds: after 9.5 there are 20.5 left, shown rounded up
    // to 21.
    EXPECT_EQ(wacht_melding(tijd, k).value_or(""),
              "Te vaak een verkeerd wachtwoord. Probeer het over 21 seconden opnieuw.");
    klok.verder(21);
    EXPECT_FALSE(wachttijd_na_fouten(tijd, k));
    // An expired wait does not reset the count: this sixth failure costs 60 seconds.
    fout_registreren(tijd, k);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(*wachttijd_na_fouten(tijd, k)).count(), 60);
    // Twelve failures in all now.
    for (int i = 0; i < 6; ++i) fout_registreren(tijd, k);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(*wachttijd_na_fouten(tijd, k)).count(), 300);
    fouten_wissen(k);
    EXPECT_FALSE(wachttijd_na_fouten(tijd, k));
}
