// A bank statement of 80 MB (unpacked; a zip of a few MB) chosen on the bank tab with the
// program's address space limited to what it maps plus a little room (as `prlimit --as` does):
// told too large for this computer's memory, or not enough memory for the import, or read;
// never the end of the program, and the tab takes the next statement. Without the limit it is
// read.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "bankscherm.h"
#include "camthulp.h"
#include "kiesdialoog.h"
#include "uitwissel/zip.h"

using vz::Json;
using vz::test::BankScherm;

TEST(BankSchermCamt, AfschriftVan80MbMetTeWeinigGeheugen) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a limited address space does not fit the sanitizer's shadow memory";
#endif
    BankScherm s([](vz::test::TestDb&) {});
    std::string posten;
    for (int i = 0; posten.size() < (std::size_t{80} << 20); ++i)
        posten += vzt::ntry("1.00", "<NtryRef>GROOT-" + std::to_string(i) + "</NtryRef><AddtlNtryInf>Bakkerij Jansen " +
                                        std::to_string(i * 7919) + " " + std::string(200, 'x') + "</AddtlNtryInf>");
    auto z = vz::zip_schrijven(std::vector<vz::ZipItem>{{"afschrift.xml", vzt::camt053(posten)}});
    ASSERT_TRUE(z) << z.error();
    posten.clear();
    ASSERT_LT(z->size(), std::size_t{30} << 20) << "the tab takes files of up to 30 MB";
    std::ofstream(s.map / "afschrift.zip", std::ios::binary) << *z;
    const std::string pad = (s.map / "afschrift.zip").string();
    const auto bin = vz::toets::kiesdialoog(s.map, {pad, pad, pad});
    const std::vector<std::string> omgeving = {"DISPLAY=:99", "PATH=" + bin.string() + ":" + std::getenv("PATH")};
    // The statement chosen, and what the tab says once it is free again.
    auto importeren = [](int n) {
        return "bank('#bankCamt').click();\n"
               "await wacht(() => meldingen.length === " + std::to_string(n) + " && !bank('#bankCamt').disabled, 180000);\n"
               "await wachtTotRustig();\n"
               "return { melding: meldingen[" + std::to_string(n - 1) + "][0], chip: tekst('.bank-chip') };";
    };
    auto stappen = vz::test::BANK_OPENEN;
    for (const std::string& stap : std::vector<std::string>{"@geheugengrens 64", importeren(1), "@geheugengrens 160",
                                                            importeren(2), "@geheugengrens uit", importeren(3)})
        stappen.push_back(stap);
    std::vector<Json> w;
    ASSERT_TRUE(s.draaien(stappen, w, omgeving));
    ASSERT_EQ(w.size(), stappen.size());
    SCOPED_TRACE(Json(w).dump());
    const std::string te_groot = "afschrift.zip is too large for this computer's memory.";
    const std::string tekort = "Not enough memory for the command bank_camt.";
    const std::string gelezen = " new transactions imported";
    for (std::size_t i : {2u, 4u}) {
        const std::string m = w[i]["melding"];
        EXPECT_TRUE(m.starts_with(te_groot) || m.starts_with(tekort) || m.find(gelezen) != std::string::npos) << m;
        EXPECT_EQ(w[i]["chip"], "Ponto not linked") << "the tab is free again";
    }
    // With the room given back: read, or found read already by an earlier try.
    const std::string laatste = w[6]["melding"];
    EXPECT_TRUE(laatste.find(gelezen) != std::string::npos || laatste.starts_with("No new transactions")) << laatste;
}
