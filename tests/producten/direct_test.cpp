// The desktop commands of products with a stand-in zenity and a recording xdg-open first on
// PATH, the opdrachten answered by the real handlers on a real database.
#include "producten/direct_producten.h"

#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "hulp.h"
#include "kern/base64.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "producten/productafbeeldingen.h"
#include "producten/producten.h"
#include "producten/productsets.h"
#include "testdb.h"
#include "uitwissel/xlsxlees.h"

using namespace vz;
using namespace vzt;

namespace {

// The local road of the next command's state, set by routeren for the test that runs.
std::optional<LokaleWeg> route;

// Redirects the programs that a command starts by name to shell scripts in a temporary folder, and
// the download folder with them. It must exist before invoke is called, because the environment is
// changed in the constructor; the destructor puts PATH back for the next test.
struct Bureaublad {
    TijdelijkeMap m;
    std::string oud_pad = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Initialised from the folder above, so it must stay declared after it.
    fs::path bin = m / "bin";

    Bureaublad() {
        fs::create_directories(bin);
        // xdg-open writes its arguments, one per line, to a log.
        maak("xdg-open", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (m / "xdg.log").string() + "'\n");
        ::setenv("PATH", (bin.string() + ":" + oud_pad).c_str(), 1);
        ::setenv("DISPLAY", ":99", 1);
        ::setenv("XDG_DOWNLOAD_DIR", (m / "Downloads").c_str(), 1);
    }
    ~Bureaublad() {
        ::setenv("PATH", oud_pad.c_str(), 1);
        ::unsetenv("XDG_DOWNLOAD_DIR");
        // The route refers to the database of the test that set it. Dropping it here keeps a later
        // test that sets no route from calling into a destroyed database.
        route.reset();
    }
    // The script needs the execute permission, or the search along PATH would not run it.
    void maak(const std::string& naam, const std::string& inhoud) {
        schrijf(bin / naam, "#!/bin/sh\n" + inhoud);
        fs::permissions(bin / naam, fs::perms::owner_all);
    }
    std::string xdg() const { return vz::test::log_afwachten(m / "xdg.log").value_or("(niet geopend)"); }
};

// Routes the opdrachten these commands ask to the real handlers.
void routeren(test::TestDb& t) {
    // The handler ignores the database state it is handed and reads the test's own database,
    // captured by reference. A name it does not know is answered with a successful null, not with
    // an error.
    route = LokaleWeg([&t](DatabaseStaat&, const Aanroeper&, std::string_view naam, const Json& args) -> Uitkomst<Json> {
        if (naam == "productafbeelding") return productafbeelding_lezen(t.db, args["id"].get<std::int64_t>());
        if (naam == "productset_excel") return productset_excel(t.db, args["id"].get<std::int64_t>());
        return Json(nullptr);
    });
}

// Runs one command as the program would and waits for its answer, turning the callback into a
// return value. Each call gets a new state with an empty in-memory database; the test's data are
// reached through the route alone.
Uitkomst<Json> invoke(const std::string& naam, const Json& args) {
    static const DirectRegister r = [] {
        DirectRegister d;
        registreer_direct_producten(d);
        return d;
    }();
    auto staat = std::make_shared<PlatformStaat>();
    auto db = Db::geheugen();
    staat->database.reset(new DatabaseStaat{"", std::move(*db), {}, nullptr, {}});
    if (route) staat->lokale_weg = *route;
    // Shared between this function and the callback, so that an answer arriving after the wait of
    // 20 seconds has been given up still finds a live promise.
    auto beloofd = std::make_shared<std::promise<Uitkomst<Json>>>();
    auto toekomst = beloofd->get_future();
    EXPECT_TRUE(r.uitvoeren(naam, args, staat, nullptr, [beloofd](Uitkomst<Json> a) { beloofd->set_value(std::move(a)); }));
    if (toekomst.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return fout("(geen antwoord)");
    return toekomst.get();
}

// Saves a product with the fixed code P and gives it one image. Codes are unique, so call this
// once per database.
std::int64_t png_toevoegen(test::TestDb& t, const std::string& naam) {
    auto p = product_opslaan(t.db, {{"code", "P"}}, "T");
    EXPECT_TRUE(p);
    // The eight bytes of the PNG signature, followed by text that is no picture at all: the image
    // is accepted on how it starts, without being decoded.
    std::string b("\x89PNG\r\n\x1a\n", 8);
    b += "rest";
    auto a = productafbeelding_toevoegen(t.db, (*p)["id"], {{"naam", naam}, {"data", base64_coderen(b)}});
    EXPECT_TRUE(a) << (a ? "" : a.error());
    return a ? (*a)["id"].get<std::int64_t>() : 0;
}

}  // namespace

TEST(DirectProducten, ImageIsOpenedUnderItsRealExtension) {
    Bureaublad b;
    test::TestDb t;
    routeren(t);
    // The name claims a shell script while the content starts as a PNG, so the file handed to
    // xdg-open must end in .png.
    auto id = png_toevoegen(t, "kwaad.sh");
    auto r = invoke("productafbeelding_open", {{"id", id}});
    ASSERT_TRUE(r) << r.error();
    std::string geopend = b.xdg();
    ASSERT_EQ(std::count(geopend.begin(), geopend.end(), '\n'), 1) << geopend;  // one argument
    EXPECT_TRUE(geopend.ends_with("/afbeeldingen/" + std::to_string(id) + "/kwaad.sh.png\n")) << geopend;
    // The log ends each argument with a newline, which is cut off to get the path.
    EXPECT_TRUE(fs::exists(geopend.substr(0, geopend.size() - 1)));
}

TEST(DirectProducten, ImageIsSavedInDownloads) {
    Bureaublad b;
    test::TestDb t;
    routeren(t);
    auto id = png_toevoegen(t, "foto.png");
    auto eerste = invoke("productafbeelding_bewaar", {{"id", id}});
    ASSERT_TRUE(eerste) << eerste.error();
    EXPECT_EQ(*eerste, (b.m / "Downloads" / "foto.png").string());
    // The same image saved again gets a number in its name, so the first file is not overwritten.
    auto tweede = invoke("productafbeelding_bewaar", {{"id", id}});
    ASSERT_TRUE(tweede) << tweede.error();
    EXPECT_EQ(*tweede, (b.m / "Downloads" / "foto (1).png").string());
    auto weg = invoke("productafbeelding_bewaar", {{"id", 999}});
    ASSERT_FALSE(weg);
    EXPECT_EQ(weg.error(), "Deze afbeelding bestaat niet meer (door een ander verwijderd?)");
    auto eml = invoke("productafbeelding_eml", {{"id", id}, {"aan", ""}});
    ASSERT_FALSE(eml);
    EXPECT_EQ(eml.error(), "Een mail klaarzetten in het mailprogramma kan pas als het mailen is ingericht.");
}

TEST(DirectProducten, SetIsSavedAsWorkbook) {
    Bureaublad b;
    test::TestDb t;
    routeren(t);
    auto p = product_opslaan(t.db, {{"code", "K1"}, {"omschrijving", "Kabel"}, {"prijs", 2.5}}, "T");
    ASSERT_TRUE(p);
    auto s = productset_opslaan(t.db, {{"naam", "Aansluiting"}, {"regels", {{{"productId", (*p)["id"]}, {"hoeveelheid", 4}}}}});
    ASSERT_TRUE(s) << s.error();
    const fs::path doel = b.m / "set.xlsx";
    // Like the real dialog, the script prints the chosen path on standard output, which is where
    // the command reads it. Its arguments go to a log, to check the suggested file name
    // afterwards.
    b.maak("zenity", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (b.m / "zenity.log").string() +
                         "'\nprintf '%s\\n' '" + doel.string() + "'\n");
    auto r = invoke("productset_excel", {{"id", (*s)["id"]}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, doel.string());
    EXPECT_NE(lees(b.m / "zenity.log").find("--filename=Productset Aansluiting.xlsx\n"), std::string::npos);
    auto gelezen = xlsx_lezen(lees(doel));
    ASSERT_TRUE(gelezen) << gelezen.error();
    EXPECT_EQ((*gelezen)[0].naam, "Aansluiting");
    // Four times 2.5 is 10, and with 21 % VAT 12.1.
    EXPECT_EQ(Json((*gelezen)[0].rijen[1]), Json::parse(R"(["K1", "Kabel", null, 4, null, 2.5, 21, 10, 12.1])"));
    // openpyxl reads the same lines and the totals row.
    VZ_VEREIST(test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    // Parsing without exceptions turns a Python error message into a value that is no object,
    // which the next check reports.
    const Json orakel = Json::parse(uitvoeren(std::string(PYTHON) + " " +
                                              q(fs::path(VZ_BRON) / "tests/uitwissel/openpyxl_lezen.py") + " " + q(doel) +
                                              " 2>&1"),
                                    nullptr, false);
    ASSERT_TRUE(orakel.is_object()) << orakel;
    EXPECT_EQ(orakel["bladen"][0]["rijen"][1], Json::parse(R"(["K1", "Kabel", null, 4, null, 2.5, 21, 10, 12.1])"));
    // The raw string needs the delimiter J, because the text itself contains a closing parenthesis
    // followed by a quote, which would end a plain one.
    EXPECT_EQ(orakel["bladen"][0]["rijen"][2], Json::parse(R"J([null, "Totaal (1 set)", null, null, null, null, null, 10, 12.1])J"));
}
