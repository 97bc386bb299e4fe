// The support dialog through the real window: a successful send reaches the stand-in mail
// service with the typed message, and the page says where it went and how big it was.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "kern/base64.h"
#include "schermstappen.h"
#include "tools/nepmaildienst.h"

namespace {

namespace fs = std::filesystem;
using vz::toets::SJson;

TEST(SupportScherm, DialoogVerstuurtEnMeldtAdresEnGrootte) {
    // Has to outlive the run below: the window is given this address in its environment and sends
    // its mail there.
    vz::test::NepMaildienst dienst;
    vz::toets::Schermmap m;
    // The screenshots go to VZ_SCHERMAFDRUK_MAP when set, else into the test's own folder.
    const char* map = std::getenv("VZ_SCHERMAFDRUK_MAP");
    // An empty variable counts as not set.
    const fs::path afdrukken = map && *map ? fs::path(map) : m.pad;
    const fs::path dialoog = afdrukken / "support-dialoog.png", afdruk = afdrukken / "support.png";
    // Each step leaves one value, screenshots included, so the four steps fill indexes 0 to 3 and
    // the toast text is at 2. The typed text holds angle brackets, a line break and spaces around
    // the address, to exercise the escaping and trimming checked below.
    auto r = vz::toets::stappen_draaien(
        m.pad,
        {R"(
        await new Promise(r => { if (window.vzKlaar) r(); else document.addEventListener('vz-klaar', r); });
        Backup.naarSupport();
        await wacht(() => q('#bkSupportDlg'));
        q('#bkProbleem').value = 'De btw-aangifte <klopt> niet\nsinds maart';
        q('#bkAntwoord').value = ' hulp@wij.nl ';
        q('#bkToestemming').checked = true; kies('#bkToestemming', true);
        await wachtTotRustig();
        return q('#bkVersturen').disabled;)",
         "@schermafdruk " + dialoog.string() + " 1024x700",
         R"(
        q('#bkVersturen').click();
        await wacht(() => !q('#bkSupportDlg') && toastTekst().includes('verstuurd'));
        return toastTekst();)",
         "@schermafdruk " + afdruk.string() + " 1024x700"},
        {"VELDORIX_API=" + dienst.adres()});
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    ASSERT_EQ(r.waarden.size(), 4u) << r.run.uit;
    EXPECT_EQ(r.waarden[0], false) << "the send button is on once permission is given";

    ASSERT_EQ(dienst.mails().size(), 1u);
    const SJson mail = dienst.laatste()["message"];
    EXPECT_EQ(mail["To"], "support@veldorix.nl");
    // The spaces typed around the address are gone.
    EXPECT_EQ(mail["ReplyTo"], "hulp@wij.nl");
    auto html = vz::base64_decoderen(mail["HtmlBodyBase64"].get<std::string>());
    ASSERT_TRUE(html);
    const std::string tekst(html->begin(), html->end());
    // Angle brackets arrive escaped, so typed text cannot become markup in the mail, and the line
    // break becomes a br tag.
    EXPECT_NE(tekst.find("<b>Bericht:</b><br>De btw-aangifte &lt;klopt&gt; niet<br>sinds maart"), std::string::npos)
        << tekst;
    auto zip = vz::base64_decoderen(mail["Attachments"][0]["Content"].get<std::string>());
    ASSERT_TRUE(zip);
    // The expected message below is in kB, so the test insists on a backup under 1 MiB.
    ASSERT_LT(zip->size(), 1048576u);
    // Rounded to the nearest kB with a minimum of 1: 1536 bytes give 2, and 300 bytes would round
    // to 0 but show as 1.
    const auto kb = std::max<long>(1, std::lround(static_cast<double>(zip->size()) / 1024));
    EXPECT_EQ(r.waarden[2], "Backup verstuurd naar support@veldorix.nl (" + std::to_string(kb) +
                                " kB). We nemen contact op via hulp@wij.nl.");
    EXPECT_TRUE(fs::exists(dialoog));
    EXPECT_TRUE(fs::exists(afdruk));
}

}  // namespace
