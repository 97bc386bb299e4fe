// Disk full and I/O errors at every write of reading a bank statement (CAMT): all its
// entries are taken, or none.
#include <gtest/gtest.h>

#include "armframe.h"
#include "camthulp.h"
#include "kern/base64.h"
#include "lus.h"

using namespace vz;
using namespace vz::test;

TEST(Schrijffout, CamtImport) {
    // Signed amounts: 100.00 in, 12.50 out (DBIT) and 7.25 in add up to 94.75, so a lost entry or
    // a wrong sign shows in the sum.
    const std::string afschrift =
        vzt::camt053(vzt::ntry("100.00", "<NtryRef>A-1</NtryRef>") + vzt::ntry("12.50", "<NtryRef>A-2</NtryRef>", "DBIT") +
                     vzt::ntry("7.25", "<NtryRef>A-3</NtryRef>", "CRDT", "<Dt>2024-03-02</Dt>"));
    const Json args{{"bestanden", Json::array({Json{{"naam", "afschrift.xml"}, {"data", base64_coderen(afschrift)}}})}};
    const std::string toestand = "SELECT COUNT(*) || '/' || IFNULL(SUM(Bedrag), 0) FROM banktransacties";
    lus("reading a bank statement (CAMT)", [&](const Storing& f) -> std::uint64_t {
        ArmFrame b;
        // one entry of the statement came in before: it is recognised, not taken twice
        Json a = b.vraag("bank_camt", {{"bestanden", Json::array({Json{{"naam", "eerder.xml"},
                                                                         {"data", base64_coderen(vzt::camt053(vzt::ntry(
                                                                                      "100.00", "<NtryRef>A-1</NtryRef>")))}}})}});
        EXPECT_TRUE(a.is_object()) << a;
        // Empties the notices of this first import, so that the check after a failure sees only
        // what the failed one sent.
        b.meldingen();
        std::uint64_t geteld = 0;
        {
            // Failures are armed for this block alone: the count is read before it closes, and the
            // checks and the second try below run on a working disk.
            Wapen w(f.n, f.fout, f.blijvend);
            a = b.vraag("bank_camt", args, NL);
            geteld = schrijffout::geteld();
        }
        if (f.n == 0) {
            EXPECT_TRUE(a.is_object()) << a;
            // Two and not three, as A-1 was already in. EXPECT does not stop the test, hence the
            // is_object() guard before indexing.
            EXPECT_EQ(a.is_object() ? a["nieuw"] : Json(), 2);
            EXPECT_EQ(b.waarde(toestand), "3/94.75");
            return geteld;
        }
        melding_verwacht(a, f);
        EXPECT_EQ(db_heel(b.t.pad.string()), "ok");
        // Still only the earlier A-1: neither A-2 nor A-3 may stay behind.
        EXPECT_EQ(b.waarde(toestand), "1/100.0");
        EXPECT_EQ(b.meldingen(), Json::array()) << "no notice after a failure";
        a = b.vraag("bank_camt", args, NL);
        EXPECT_TRUE(a.is_object()) << a;
        // Two new, one known: had the failed try left A-2 behind, this would read 1/2.
        EXPECT_EQ(a.is_object() ? a["nieuw"].dump() + "/" + a["al"].dump() : a.dump(), "2/1");
        EXPECT_EQ(b.waarde(toestand), "3/94.75");
        EXPECT_EQ(db_heel(b.t.pad.string()), "ok");
        return geteld;
    });
}
