// Disk full and I/O errors at every write of a new customer with attachments: the customer
// saved, then two attachments added, one of them replaced.
#include <gtest/gtest.h>

#include "kern/base64.h"
#include "klant/arms_klant.h"
#include "lus.h"
#include "opdrachtframe.h"

using namespace vz;
using namespace vz::test;

namespace {

// A page-sized file and a larger one, so that an attachment spans several pages.
const std::string BRIEF(3'000, 'b'), TEKENING(40'000, 't'), TEKENING2(30'000, 'T');

}  // namespace

// After a failure what was saved is there whole and nothing of what failed: the customer
// not there, or there without the attachment that failed, every attachment there with its
// whole content; the next try (the window tries again what failed) finishes it.
TEST(Schrijffout, KlantMetBijlagen) {
    lus("a customer with attachments", [](const Storing& f) -> std::uint64_t {
        OpdrachtFrame k([](TestDb&) {}, [](ArmRegister& a) { registreer_klant(a); });
        const std::string klanten_voor = k.waarde("SELECT COUNT(*) FROM klanten");
        std::optional<std::int64_t> id;
        int stap = 0;  // the steps done: the customer, the two attachments, the replacement
        auto verder = [&]() -> Json {
            if (!id) {
                Json a = k.vraag("klant_save", {{"klant", {{"Bedrijfsnaam", "Houtwerk"}}}}, NL);
                if (!a.is_object()) return a;
                id = a["klantId"].get<std::int64_t>();
                stap = 1;
            }
            const std::pair<const char*, const std::string*> bijlagen[] = {
                {"brief.pdf", &BRIEF}, {"tekening.png", &TEKENING}, {"tekening.png", &TEKENING2}};
            for (; stap <= 3; ++stap) {
                const auto& [naam, inhoud] = bijlagen[stap - 1];
                Json a = k.vraag("bijlage_toevoegen", {{"klantId", *id}, {"naam", naam}, {"data", base64_coderen(*inhoud)}}, NL);
                if (!a.is_object()) return a;
            }
            return Json::object();
        };
        // name:size:first byte and how many bytes differ from it, per attachment
        auto bijlagen = [&] {
            return k.waarde(
                "SELECT IFNULL(group_concat(Naam || ':' || length(Inhoud) || ':' || substr(t, 1, 1) || "
                "length(replace(t, substr(t, 1, 1), '')), ','), '') FROM "
                "(SELECT Naam, Inhoud, CAST(Inhoud AS TEXT) AS t FROM klantbijlagen ORDER BY Naam)");
        };
        std::uint64_t geteld = 0;
        Json a;
        {
            Wapen w(f.n, f.fout, f.blijvend);
            a = verder();
            geteld = schrijffout::geteld();
        }
        const std::string heel = "brief.pdf:3000:b0,tekening.png:30000:T0";
        if (f.n == 0) {
            EXPECT_TRUE(a.is_object()) << a;
            EXPECT_EQ(bijlagen(), heel);
            return geteld;
        }
        melding_verwacht(a, f);
        EXPECT_EQ(db_heel(k.t.pad.string()), "ok");
        if (!id) {
            EXPECT_EQ(k.waarde("SELECT COUNT(*) FROM klanten"), klanten_voor);
        } else {
            const std::string na[] = {"", "brief.pdf:3000:b0", "brief.pdf:3000:b0,tekening.png:40000:t0"};
            EXPECT_EQ(bijlagen(), na[stap - 1]) << "after " << stap << " steps";
        }
        a = verder();
        EXPECT_TRUE(a.is_object()) << a;
        EXPECT_EQ(bijlagen(), heel);
        EXPECT_EQ(k.waarde("SELECT COUNT(*) FROM klanten WHERE Bedrijfsnaam = 'Houtwerk'"), "1");
        EXPECT_EQ(db_heel(k.t.pad.string()), "ok");
        return geteld;
    });
}
