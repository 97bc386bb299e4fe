// Customer attachments: the name and upload checks and the four opdrachten through the frame.
#include <gtest/gtest.h>

#include "db/staat.h"
#include "kern/base64.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "klant/arms_klant.h"
#include "klant/bijlage.h"
#include "klant/klant.h"
#include "testdb.h"

using namespace vz;

namespace {

// The first test calls the checks on names and uploads directly, the second sends requests through
// opdracht_uitvoeren as two different sessions. The steps of the second test build on each other:
// a file is added, replaced under another spelling, read, protected while the other session edits
// the customer, and finally deleted. Its database connection moves into a DatabaseStaat for the
// requests and goes back to the TestDb at the end.
std::string b64(std::size_t n, char c = 'x') { return base64_coderen(std::string(n, c)); }

// Gives an empty text for an accepted upload, so comparing with an expected message fails when the
// upload should have been refused.
std::string fout_van(const Uitkomst<Upload>& u) { return u ? "" : u.error(); }

}  // namespace

TEST(Bijlage, NameAndUploadChecks) {
    struct {
        std::string naam;
        std::string verwacht;  // the cleaned name, or the message
        bool goed;
    } gevallen[] = {
        {"C:\\Users\\x\\brief.pdf", "brief.pdf", true},
        {"/tmp/a/ offerte.pdf ", "offerte.pdf", true},
        {std::string(255, 'a'), std::string(255, 'a'), true},
        {std::string(254, 'a') + "é", std::string(254, 'a') + "é", true},
        {std::string(256, 'a'), "De bestandsnaam is te lang (max. 255 tekens).", false},
        {"   ", "Ongeldige bestandsnaam.", false},
        {"map/..", "Ongeldige bestandsnaam.", false},
        {".", "Ongeldige bestandsnaam.", false},
        {" wat? ", "De bestandsnaam \"wat?\" bevat tekens die niet in een bestandsnaam mogen.", false},
        {"a\tb", "De bestandsnaam \"a\tb\" bevat tekens die niet in een bestandsnaam mogen.", false},
        {"CON", "CON", true},
    };
    // The folder part goes, with either kind of slash, and then the spaces around the name. The
    // length counts characters and not bytes: 254 letters and an é take 256 bytes but pass as 255
    // characters. A refusal quotes the name after cleaning, so " wat? " appears as "wat?".
    for (const auto& g : gevallen) {
        auto n = bestandsnaam_controleren(g.naam);
        EXPECT_EQ(n ? *n : n.error(), g.verwacht) << g.naam;
        // Needed beside the text comparison, which by itself would not tell a cleaned name from a
        // message.
        EXPECT_EQ(n.has_value(), g.goed) << g.naam;
    }
    // The limit is inclusive and applies to the decoded content: these 10,000,000 bytes arrive as
    // 13,333,336 characters of base64. A megabyte is a million bytes here, so 12,345,678 bytes is
    // reported as 12,3 MB.
    EXPECT_EQ(upload_controleren("a.bin", b64(10'000'000))->inhoud.size(), 10'000'000u);
    EXPECT_EQ(fout_van(upload_controleren("a.bin", b64(12'345'678))),
              "Sorry! Het bestand is te groot (12,3 MB; maximaal 10 MB).");
    // The check takes no language argument; it follows the language that met_taal sets around the
    // call. The decimal comma stays in English.
    met_taal(EN, [&] {
        EXPECT_EQ(fout_van(upload_controleren("a.bin", b64(12'345'678))),
                  "Sorry! The file is too large (12,3 MB; max. 10 MB).");
        EXPECT_EQ(fout_van(upload_controleren("a.bin", "eA")), "The file did not arrive correctly.");
        EXPECT_EQ(fout_van(upload_controleren("a.bin", "e!==")), "The file did not arrive correctly.");
    });
}

TEST(Bijlage, OpdrachtenThroughTheFrame) {
    test::TestDb t;
    auto k = klant_opslaan_transactie(t.db, {{"Bedrijfsnaam", "Acme"}});
    ASSERT_TRUE(k);
    const std::int64_t id = k->klant_id;
    // From here on the connection belongs to staat, so t.db must not be used until it is moved
    // back on the last line.
    auto staat = std::unique_ptr<DatabaseStaat>(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
    ArmRegister arms;
    Diensten diensten;
    registreer_klant(arms);
    const Aanroeper A{"s1", "Anna"}, B{"s2", "Bram"};
    // Turns a refusal into a Json text, so that one comparison can check a reply or an error
    // message.
    auto vraag = [&](const Aanroeper& wie, const char* naam, Json args) {
        auto u = opdracht_uitvoeren(arms, diensten, *staat, wie, naam, args);
        return u ? *u : Json(u.error());
    };
    EXPECT_EQ(vraag(A, "bijlage_toevoegen", {{"klantId", id}, {"naam", "Report.pdf"}, {"data", b64(3)}}),
              (Json{{"naam", "Report.pdf"}, {"vervangen", false}}));
    // The name differs from the stored one only in case, so the file is replaced and takes the new
    // spelling.
    EXPECT_EQ(vraag(A, "bijlage_toevoegen", {{"klantId", id}, {"naam", "report.PDF"}, {"data", b64(5)}}),
              (Json{{"naam", "report.PDF"}, {"vervangen", true}}));
    EXPECT_EQ(vraag(A, "bijlagen", {{"klantId", id}}), Json::parse(R"([{"grootte": 5, "naam": "report.PDF"}])"));
    // Reading does distinguish case, unlike adding: the old spelling no longer finds the file.
    EXPECT_EQ(vraag(A, "bijlage_get", {{"klantId", id}, {"naam", "Report.pdf"}}), "Bijlage Report.pdf bestaat niet (meer).");
    EXPECT_EQ(vraag(A, "bijlage_get", {{"klantId", id}, {"naam", "report.PDF"}})["data"], b64(5));
    // The data is invalid too, but the unsaved customer is reported first.
    EXPECT_EQ(vraag(A, "bijlage_toevoegen", {{"klantId", 0}, {"naam", "x"}, {"data", "!"}}),
              "Sla de klant eerst op; daarna kun je bijlagen toevoegen.");
    EXPECT_EQ(vraag(A, "bijlage_toevoegen", {{"klantId", id}, {"naam", "x"}}), "data ontbreekt");
    // Another session edits the customer: changes refused, reading still works.
    EXPECT_TRUE(vraag(B, "klant_get", {{"klantId", id}, {"bewerken", true}}).is_object());
    const std::string bewerkt =
        "Klant " + std::to_string(id) + " wordt nu bewerkt door Bram; bijlagen wijzigen kan pas als die klaar is.";
    EXPECT_EQ(vraag(A, "bijlage_wissen", {{"klantId", id}, {"naam", "report.PDF"}}), bewerkt);
    EXPECT_EQ(vraag(A, "bijlage_toevoegen", {{"klantId", id}, {"naam", "y"}, {"data", b64(1)}}), bewerkt);
    // One attachment is left, so neither the refused deletion nor the refused addition changed
    // anything.
    EXPECT_EQ(vraag(A, "bijlagen", {{"klantId", id}}).size(), 1u);
    // Bram holds the customer and may change it. Deleting under the old spelling matches nothing,
    // which is a count of zero and not an error.
    EXPECT_EQ(vraag(B, "bijlage_wissen", {{"klantId", id}, {"naam", "Report.pdf"}}), (Json{{"gewist", 0}}));
    EXPECT_EQ(vraag(B, "bijlage_wissen", {{"klantId", id}, {"naam", "report.PDF"}}), (Json{{"gewist", 1}}));
    t.db = std::move(staat->db);
}
