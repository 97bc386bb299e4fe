// The direct command uitwissel_excel: the export and the example workbook run on a real
// database through the real dispatcher and its gate, a stand-in zenity answers the save
// dialog, and openpyxl reads the saved file.
#include <gtest/gtest.h>

#include "bureaublad.h"
#include "gereedschap.h"
#include "hulp.h"
#include "omgeving.h"
#include "uitwissel/arms_uitwissel.h"
#include "uitwisselexport/arms_uitwisselexport.h"

using namespace vz;
using namespace vzt;

namespace {

// The desktop, with a real database behind the real dispatcher and its gate.
struct Bureau : Bureaublad {
    // Declared before staat because the constructor builds staat from it. Members are destroyed in
    // reverse order, so staat goes first.
    std::shared_ptr<toets::Omgeving> o = std::make_shared<toets::Omgeving>();
    std::shared_ptr<PlatformStaat> staat;

    Bureau() {
        // The tests call both export and import_voorbeeld, so the arms of both modules are
        // registered before the state is built.
        registreer_uitwisselexport(o->arms);
        registreer_uitwissel(o->arms);
        staat = toets::platform_staat(o);
    }
    // ProposedNameFromTheReply installs a callback that holds a reference to a local of the test.
    // That local is gone by the time this runs, so the callback is dropped here and must not be
    // called afterwards.
    ~Bureau() { staat->lokale_weg = nullptr; }

    // A failed ASSERT returns from this helper, not from the test. The test is marked failed but
    // runs on with incomplete data.
    void sql(const std::string& s) {
        auto r = o->db().exec(s);
        ASSERT_TRUE(r) << s << ": " << (r ? "" : r.error());
    }
    Uitkomst<Json> invoke(const Json& args) { return direct_uitwissel("uitwissel_excel", args, staat); }
};

Json facturen(const std::string& van = "2026-01-01", const std::string& tot = "2026-12-31") {
    return Json{{"soort", "facturen"}, {"van", van}, {"tot", tot}};
}

}  // namespace

TEST(UitwisselExcel, OnlyTheTwoOpdrachtenRun) {
    Bureau b;
    b.dialoog((b.m / "x.xlsx").string());
    // The name must match exactly: "Export" with a capital is as unknown as the empty string, and
    // real names such as export_ubl get no way in here.
    for (const char* naam : {"Export", "export_ubl", "import_uitvoeren", ""}) {
        auto r = b.invoke({{"opdracht", naam}, {"args", facturen()}, {"taal", "en"}});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), std::string("uitwissel_excel: onbekende opdracht '") + naam + "'");
    }
    // A missing opdracht and missing args are both refused as well. Only the refusal is checked,
    // not its text.
    EXPECT_FALSE(b.invoke({{"args", facturen()}}));
    EXPECT_FALSE(b.invoke({{"opdracht", "export"}}));
    EXPECT_EQ(b.zenity(), "(geen dialoog)");
}

TEST(UitwisselExcel, EmptyPeriodIsRefusedWithoutDialog) {
    Bureau b;
    b.dialoog((b.m / "x.xlsx").string());
    b.sql("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Bakkerij')");
    // The one invoice is dated 2025-06-01 while facturen() asks for 2026, so the selection is
    // empty although the database is not.
    b.sql("INSERT INTO cards (MasterID, CardType, KlantID, CardDatum, FullCardID, CardID, CardStatus) VALUES "
          "(1, 0, 1, '2025-06-01', '2025-001', 1, 0)");
    for (const auto& [taal, tekst] : std::vector<std::pair<std::string, std::string>>{
             {"nl", "Er is niets om te exporteren (kijk naar de periode en het bedrijf)."},
             {"en", "There is nothing to export (check the period and the company)."},
             {"de", "Es gibt nichts zu exportieren (prüfen Sie den Zeitraum und die Firma)."}}) {
        auto r = b.invoke({{"opdracht", "export"}, {"args", facturen()}, {"taal", taal}});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), tekst);
    }
    EXPECT_EQ(b.zenity(), "(geen dialoog)");
}

TEST(UitwisselExcel, SavedExportAnswersPathAndCount) {
    VZ_VEREIST(vz::test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    Bureau b;
    // A customer name with the characters a file name cannot hold: the proposed name is cleaned.
    b.sql("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Bakkerij')");
    b.sql("INSERT INTO cards (MasterID, CardType, KlantID, CardDatum, FullCardID, CardID, CardStatus, TotaalBedragExclBTW, "
          "TotaalBedragInclBTW) VALUES (1, 0, 1, '2026-03-01', '2026-001', 1, 0, 100, 121), "
          "(2, 0, 1, '2026-04-01', '2026-002', 2, 0, 50, 60.5)");
    const fs::path doel = b.m / "facturen.xlsx";
    b.dialoog(doel.string());
    auto r = b.invoke({{"opdracht", "export"}, {"args", facturen()}, {"taal", "nl"}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (Json{{"pad", doel.string()}, {"aantal", 3}}));  // two invoices and the total row
    const std::string z = b.zenity();
    // The newline in the searched text pins the end of the argument, so a longer title would not
    // match.
    EXPECT_NE(z.find("--title=Opslaan als Excel-bestand\n"), std::string::npos) << z;
    // This is only the proposal, made from the kind and the period. The file goes to the path the
    // dialog answers, here facturen.xlsx.
    EXPECT_NE(z.find("--filename=Facturen 2026-01-01 2026-12-31.xlsx\n"), std::string::npos) << z;
    const Json gelezen = Json::parse(uitvoeren(std::string(PYTHON) + " " +
                                               q(fs::path(VZ_BRON) / "tests/uitwissel/openpyxl_lezen.py") + " " + q(doel)));
    ASSERT_EQ(gelezen["bladen"].size(), 1u);
    // Row 0 holds the titles, so the first invoice is row 1. Four rows are titles, two invoices
    // and the total.
    EXPECT_EQ(gelezen["bladen"][0]["rijen"][1][0], "2026-001");
    EXPECT_EQ(gelezen["bladen"][0]["rijen"].size(), 4u);
}

TEST(UitwisselExcel, ExampleWorkbookHasNoCountAndCancelGivesNull) {
    Bureau b;
    const fs::path doel = b.m / "voorbeeld.xlsx";
    b.dialoog(doel.string());
    auto r = b.invoke({{"opdracht", "import_voorbeeld"}, {"args", {{"soort", "klanten"}}}, {"taal", "en"}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["pad"], doel.string());
    EXPECT_TRUE((*r)["aantal"].is_null());
    EXPECT_TRUE(fs::exists(doel));
    EXPECT_NE(b.zenity().find("--title=Save as Excel file\n"), std::string::npos) << b.zenity();

    // An empty answer with status 1 plays a cancelled dialog. The command then succeeds with null,
    // which lets a caller tell cancelling from failing.
    b.dialoog("", 1);
    auto weg = b.invoke({{"opdracht", "import_voorbeeld"}, {"args", {{"soort", "producten"}}}});
    ASSERT_TRUE(weg) << weg.error();
    EXPECT_TRUE(weg->is_null());
}

// A reply of the opdracht (for instance from the main computer) without a name or with a name
// no file may carry.
TEST(UitwisselExcel, ProposedNameFromTheReply) {
    Bureau b;
    const Json werkmap{{"bladen", Json::array({Json{{"naam", "Blad"}, {"kolommen", Json::array({Json{{"titel", "A"}}})},
                                                    {"rijen", Json::array({Json::array({"x"})})}}})}};
    Json antwoord = werkmap;
    // Takes the place of the normal route and ignores what it is asked. It reads antwoord at the
    // moment of the call, so the test changes the reply by assigning to that variable.
    b.staat->lokale_weg = [&antwoord](DatabaseStaat&, const Aanroeper&, std::string_view, const Json&) -> Uitkomst<Json> {
        return antwoord;
    };
    // No name and a name that is not text both fall back to "Export". In the last case the slash,
    // the colon and the control character each become a hyphen: "a/b: c\x01" gives "a-b- c-".
    for (const auto& [naam, verwacht] : std::vector<std::pair<Json, std::string>>{
             {nullptr, "Export.xlsx"}, {12, "Export.xlsx"}, {std::string("Klant a/b: c\x01"), "Klant a-b- c-.xlsx"}}) {
        antwoord = werkmap;
        if (!naam.is_null()) antwoord["naam"] = naam;
        // Cancelling is enough, since the proposed name has already been passed to the dialog by
        // then.
        b.dialoog("", 1);
        auto r = b.invoke({{"opdracht", "export"}, {"args", Json::object()}});
        ASSERT_TRUE(r) << r.error();
        EXPECT_NE(b.zenity().find("--filename=" + verwacht + "\n"), std::string::npos) << b.zenity();
    }
    // An "aantal" that is not the integer 0 is saved.
    antwoord = werkmap;
    // Cut to an integer, 0.5 would be 0 and be refused as an empty export. It must pass and come
    // back unchanged.
    antwoord["aantal"] = 0.5;
    b.dialoog((b.m / "half.xlsx").string());
    auto r = b.invoke({{"opdracht", "export"}, {"args", Json::object()}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["aantal"], 0.5);
}

TEST(UitwisselExcel, RoleWithoutExportGetsTheGateBeforeAnyDialog) {
    Bureau b;
    b.dialoog((b.m / "x.xlsx").string());
    b.o->gebruiker("beheer");
    // The role has access to klanten, so the refusal can come only from its export flag.
    b.o->gebruiker("zonder", b.o->rol("Zonder", R"({"onderdelen":{"klanten":2},"export":false})"));
    // The login is stored on the caller inside staat, the one the direct command acts for.
    ASSERT_TRUE(b.o->aanmelden("zonder", b.staat->aanroeper));
    auto r = b.invoke({{"opdracht", "export"}, {"args", facturen()}, {"taal", "nl"}});
    ASSERT_FALSE(r);
    // The database has no invoices, so without the gate the answer would be that there is nothing
    // to export. This text shows that the gate comes first.
    EXPECT_EQ(r.error(), "Je mag niet exporteren of importeren. Vraag de beheerder om dit aan te zetten (Instellingen → Gebruikers).");
    EXPECT_EQ(b.zenity(), "(geen dialoog)");
}
