// The direct command uitwissel_ubl: export_ubl on a real database, a stand-in zenity that
// answers the folder dialog, and the files in that folder.
#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "hulp.h"
#include "platform/direct.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "uitwissel/hulp.h"
#include "uitwissel/uitwisselscherm.h"

namespace vz::test {
namespace {

using vzt::lees;
using vzt::TijdelijkeMap;
namespace fs = std::filesystem;

struct Bureau {
    TijdelijkeMap m;
    std::string oud_pad = std::getenv("PATH") ? std::getenv("PATH") : "";
    fs::path bin = m / "bin";
    std::shared_ptr<PlatformStaat> staat = std::make_shared<PlatformStaat>();

    // `reply`, when given, stands in for the main computer's answer to export_ubl.
    explicit Bureau(UblDb& u, std::optional<Json> reply = std::nullopt) {
        fs::create_directories(bin);
        ::setenv("PATH", (bin.string() + ":" + oud_pad).c_str(), 1);
        ::setenv("DISPLAY", ":99", 1);
        auto db = Db::openen(u.t.pad.string());
        EXPECT_TRUE(db);
        db->schema_vergrendelen();
        staat->database.reset(new DatabaseStaat{"", std::move(*db), {}, nullptr, {}});
        staat->lokale_weg = [reply](DatabaseStaat& s, const Aanroeper&, std::string_view naam,
                                  const Json& args) -> Uitkomst<Json> {
            if (naam != "export_ubl") return fout(std::string("onverwacht: ") + std::string(naam));
            if (reply) return *reply;
            return export_ubl(s.db, args);
        };
    }
    ~Bureau() {
        staat->lokale_weg = nullptr;
        ::setenv("PATH", oud_pad.c_str(), 1);
    }
    // The folder dialog answers `antwoord` (exit code 1: cancelled) and logs its arguments.
    void dialoog(const std::string& antwoord, int code = 0) {
        const fs::path z = bin / "zenity";
        vzt::schrijf(z, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (m / "zenity.log").string() +
                            "'\nprintf '%s\\n' '" + antwoord + "'\nexit " + std::to_string(code) + "\n");
        fs::permissions(z, fs::perms::owner_all);
    }
    std::string zenity() const { return fs::exists(m / "zenity.log") ? lees(m / "zenity.log") : "(geen dialoog)"; }

    Uitkomst<Json> invoke(const Json& args) {
        static const DirectRegister r = [] {
            DirectRegister d;
            registreer_direct_uitwissel(d);
            return d;
        }();
        auto beloofd = std::make_shared<std::promise<Uitkomst<Json>>>();
        auto toekomst = beloofd->get_future();
        EXPECT_TRUE(r.uitvoeren("uitwissel_ubl", args, staat, nullptr,
                                [beloofd](Uitkomst<Json> a) { beloofd->set_value(std::move(a)); }));
        if (toekomst.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return fout("(geen antwoord)");
        return toekomst.get();
    }
};

const Json PERIODE{{"van", "2024-01-01"}, {"tot", "2024-12-31"}, {"bedrijf", 0}};

TEST(UitwisselUbl, BestandenInDeGekozenMap) {
    UblDb u;
    u.klant(2, {{"BtwNummer", ""}, {"KvKnummer", ""}, {"Bedrijfsnaam", "Anoniem"}});
    u.eenvoudig(1, {{"FullCardID", "7"}, {"CardDatum", "2024-02-01"}});
    u.eenvoudig(2, {{"FullCardID", "7"}, {"CardDatum", "2024-03-01"}});
    u.eenvoudig(3, {{"KlantID", 2}, {"LocatieID", 2}});
    Bureau b(u);
    const fs::path doel = b.m / "ubl";
    fs::create_directories(doel);
    b.dialoog(doel.string());
    auto r = b.invoke({{"args", PERIODE}, {"taal", "en"}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["map"], doel.string());
    EXPECT_EQ((*r)["aantal"], 2);
    EXPECT_FALSE(r->contains("geannuleerd"));
    ASSERT_EQ((*r)["overgeslagen"].size(), 1u);
    EXPECT_EQ((*r)["overgeslagen"][0]["reden"], "The customer has no VAT or CoC/KBO number: there is no PEPPOL address.");
    EXPECT_NE(b.zenity().find("--title=Folder for the UBL files\n"), std::string::npos) << b.zenity();
    EXPECT_NE(b.zenity().find("--directory\n"), std::string::npos) << b.zenity();
    const std::string eerste = lees(doel / "Invoice Acme 7.xml");
    EXPECT_TRUE(eerste.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice"));
    EXPECT_NE(eerste.find("<cbc:ID>7 ID-5001</cbc:ID>"), std::string::npos);
    EXPECT_NE(lees(doel / "Invoice Acme 7 (2).xml").find("<cbc:ID>7 ID-5002</cbc:ID>"), std::string::npos);
}

TEST(UitwisselUbl, GeenBestandenGeenDialoog) {
    UblDb u;
    u.klant(2, {{"BtwNummer", ""}, {"KvKnummer", ""}});
    u.eenvoudig(1, {{"KlantID", 2}, {"LocatieID", 2}});
    Bureau b(u);
    b.dialoog(b.m.pad.string());
    auto r = b.invoke({{"args", PERIODE}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["map"], "");
    EXPECT_EQ((*r)["aantal"], 0);
    EXPECT_EQ((*r)["overgeslagen"].size(), 1u);
    EXPECT_EQ(b.zenity(), "(geen dialoog)");
}

TEST(UitwisselUbl, GeannuleerdSchrijftNiets) {
    UblDb u;
    u.eenvoudig(1);
    Bureau b(u);
    b.dialoog("", 1);
    auto r = b.invoke({{"args", PERIODE}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (Json{{"map", ""}, {"aantal", 0}, {"geannuleerd", true}, {"overgeslagen", Json::array()}}));
    EXPECT_NE(b.zenity().find("--title=Map voor de UBL-bestanden\n"), std::string::npos);
}

TEST(UitwisselUbl, MislukteSchrijfactieHoudtEerdereBestanden) {
    UblDb u;
    u.eenvoudig(1, {{"FullCardID", "A"}});
    u.eenvoudig(2, {{"FullCardID", "B"}});
    Bureau b(u);
    const fs::path doel = b.m / "ubl";
    fs::create_directories(doel / "Factuur Acme B.xml" / "binnen");  // a folder in the way
    b.dialoog(doel.string());
    auto r = b.invoke({{"args", PERIODE}, {"taal", "nl"}});
    ASSERT_FALSE(r);
    const std::string pad = (doel / "Factuur Acme B.xml").string();
    EXPECT_TRUE(r.error().starts_with("Kan " + pad + " niet schrijven (")) << r.error();
    EXPECT_TRUE(r.error().ends_with(").")) << r.error();
    EXPECT_TRUE(fs::exists(doel / "Factuur Acme A.xml"));
}

// A reply from the main computer is outside input: names become plain names in the folder.
TEST(UitwisselUbl, NamenUitHetAntwoord) {
    UblDb u;
    const Json reply{{"bestanden", Json::array({Json{{"xml", "<a/>"}}, Json{{"naam", "../../buiten.xml"}},
                                                Json{{"naam", std::string("ab\x01" "c\x7f.xml")}, {"xml", "x"}},
                                                Json{{"naam", ".."}, {"xml", "y"}}})}};
    Bureau b(u, reply);
    const fs::path doel = b.m / "ubl";
    fs::create_directories(doel);
    b.dialoog(doel.string());
    auto r = b.invoke({{"args", PERIODE}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["aantal"], 4);
    EXPECT_TRUE((*r)["overgeslagen"].is_null());
    EXPECT_EQ(lees(doel / "factuur.xml"), "y");  // the nameless entry, then ".." over it
    EXPECT_EQ(lees(doel / "....buiten.xml"), "");
    EXPECT_EQ(lees(doel / "abc.xml"), "x");
    EXPECT_FALSE(fs::exists(b.m / "buiten.xml"));
    EXPECT_FALSE(fs::exists(b.m.pad.parent_path() / "buiten.xml"));
}

}  // namespace
}  // namespace vz::test
