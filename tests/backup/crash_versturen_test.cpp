// The crash-report actions, the upload to a stand-in report service, the installation
// notice and the background sender with a fake clock.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "backup/crash_versturen.h"
#include "crash_hulp.h"
#include "gereedschap.h"
#include "kern/crypto.h"
#include "kern/logring.h"
#include "kern/taal.h"
#include "meldpunt.h"
#include "platform/omgeving.h"
#include "vz/versie.h"

namespace fs = std::filesystem;
using namespace vz;
using vz::test::Meldpunt;

namespace {

// The date and time parts match the moment at which the fake clock `nu` stands at the start; the
// notice test expects 2026-12-16 16:50:00 from the same clock.
const std::string ID = "20261216-165000-0123456789abcdef";
// The tail is the hex form of repeated 0xAB bytes, so an upload made by an action carries this
// boundary only while VasteWillekeur is in place. The HetLichaamByteVoorByte test passes it in
// directly and needs no fixed randomness.
const std::string GRENS = "----VELDORIXZEVabababababababababababab";
// Port 1 on loopback, where normally nothing listens: connecting fails without a request leaving
// the machine.
constexpr const char* GEEN_DIENST = "http://127.0.0.1:1/veldorix-api/index.php";

// Every random byte 0xAB: the boundary becomes GRENS.
struct VasteWillekeur {
    // Returning true tells the caller that the buffer was filled, so the code under test goes on
    // as with real random bytes.
    WillekeurVervangen w{[](std::span<std::uint8_t> b) {
        std::memset(b.data(), 0xAB, b.size());
        return true;
    }};
};

// Folds success and failure into one string, so a table can hold both kinds of answer in one
// column. dump() without an indent gives compact text, hence the expected strings without spaces;
// a JSON null becomes "null".
std::string fout_of_json(const Uitkomst<Json>& u) { return u ? u->dump() : "fout: " + u.error(); }

// Adds the environment to what CrashMapTest sets up. The tests switch behaviour through VELDORIX_
// variables, which belong to the whole process, so one left set would change the tests that run
// after it.
class CrashVersturenTest : public CrashMapTest {
protected:
    void SetUp() override {
        CrashMapTest::SetUp();
        ::unsetenv("VELDORIX_CRASHTEST");
        ::unsetenv("VELDORIX_PROFIEL");
    }
    void TearDown() override {
        ::unsetenv("VELDORIX_CRASHTEST");
        ::unsetenv("VELDORIX_API");
        CrashMapTest::TearDown();
    }
    // Reads the file anew at each call, so a test sees what an action really left on disk and not
    // an earlier copy. Empty once the report has been removed.
    std::optional<Rapport> op_schijf(const std::string& id) { return rapport_lezen(map / (id + ".json")); }
    // Runs the action in the given language. Dutch is the default, so expected messages are Dutch
    // unless a call names EN or DE.
    Uitkomst<Json> actie(std::string_view a, const Json& args, Taal taal = NL) {
        return met_taal(taal, [&] { return crashrapport_actie(a, args); });
    }
};

}  // namespace

TEST(CrashUpload, HetLichaamByteVoorByte) {
    // Mixes CRLF, bare LF, a two-byte character and a final newline on purpose: the upload must
    // pass all of them on unchanged, without evening out the line ends.
    const std::string tekst = "date/time          : 2026-12-16\r\nmessage:\nFout in één regel\n";
    // The CRLF before the closing boundary belongs to the boundary and not to the text. That is
    // why the text's own last newline is still followed by another line break.
    const std::string verwacht = "--" + GRENS +
                                 "\r\nContent-Disposition: form-data; name=\"bugreport\"; filename=\"bugreport.txt\"\r\n"
                                 "Content-Type: text/plain; charset=utf-8\r\n\r\n" +
                                 tekst + "\r\n--" + GRENS + "--\r\n";
    const std::string lichaam = rapport_upload(GRENS, tekst);
    EXPECT_EQ(lichaam, verwacht);

    // A second opinion: Python's e-mail parser reads the one part back, byte for byte.
    VZ_VEREIST(vz::test::programma_aanwezig("/usr/bin/python3"), "python3");
    // A writable array, because mkstemp fills in the X's in place; the script and the unlink below
    // use the resulting name.
    char pad[] = "/tmp/vz-upload-XXXXXX";
    int fd = ::mkstemp(pad);
    ASSERT_GE(fd, 0);
    // The parser needs the Content-Type header to learn the boundary. In a real request that
    // header travels outside the body, so it is put in front here, with the blank line that ends a
    // header block.
    std::string bestand = "Content-Type: multipart/form-data; boundary=" + GRENS + "\r\n\r\n" + lichaam;
    ASSERT_EQ(::write(fd, bestand.data(), bestand.size()), static_cast<ssize_t>(bestand.size()));
    ::close(fd);
    // The program sits between double quotes for the shell, so the Python inside uses single
    // quotes only. A failed assert ends Python with a non-zero status, and the part is written
    // through the binary buffer so that no newline or encoding conversion can hide a difference.
    std::string script =
        "/usr/bin/python3 -c \"import sys, email, email.policy\n"
        "m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.HTTP)\n"
        "d = m.get_payload()\n"
        "assert m.is_multipart() and len(d) == 1 and not m.defects, m.defects\n"
        "p = d[0]\n"
        "assert p.get_param('name', header='content-disposition') == 'bugreport'\n"
        "assert p.get_filename() == 'bugreport.txt'\n"
        "assert p.get_content_type() == 'text/plain' and p.get_content_charset() == 'utf-8'\n"
        "sys.stdout.buffer.write(p.get_payload(decode=True))\" " +
        std::string(pad);
    std::string uit;
    FILE* p = ::popen(script.c_str(), "r");
    ASSERT_TRUE(p);
    char buf[512];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) uit.append(buf, n);
    // Zero means that Python ran to its end and thus that its asserts held; without this check a
    // broken body would show only as missing output.
    EXPECT_EQ(::pclose(p), 0);
    ::unlink(pad);
    EXPECT_EQ(uit, tekst);
}

TEST_F(CrashVersturenTest, VersturenNaarDeDienst) {
    // Must exist before the action runs, since the boundary is drawn during the send.
    VasteWillekeur vast;
    Meldpunt dienst;
    rapport(ID, nu);
    // Taken before sending, because a successful send deletes the file.
    const std::string tekst = op_schijf(ID)->tekst;

    EXPECT_EQ(fout_of_json(actie("versturen", {{"id", ID}})), R"({"verstuurd":true})");
    EXPECT_FALSE(fs::exists(map / (ID + ".json")));
    auto o = dienst.ontvangen();
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].soort, "multipart/form-data; boundary=" + GRENS);
    // The length covers the whole multipart body, boundaries and part headers included, not just
    // the report text.
    EXPECT_EQ(o[0].lengte, rapport_upload(GRENS, tekst).size());
    EXPECT_TRUE(o[0].heeft_veld);
    EXPECT_EQ(o[0].veld, tekst);
    EXPECT_EQ(o[0].bestandsnaam, "bugreport.txt");
    EXPECT_EQ(o[0].veldsoort, "text/plain; charset=utf-8");

    // Sent a moment earlier (by the background thread): nothing left to send.
    EXPECT_EQ(fout_of_json(actie("versturen", {{"id", ID}})), R"({"verstuurd":true})");
    // Still one request: the second answer came from the missing file and not from a second
    // upload.
    EXPECT_EQ(dienst.ontvangen().size(), 1u);
}

TEST_F(CrashVersturenTest, AntwoordenVanDeDienst) {
    struct Geval {
        int status;
        std::string inhoud;
        std::string antwoord;  // the action's JSON, or "fout: " and the message
        bool blijft;
        std::string laatste_fout;
    };
    // Three outcomes: 201 and 302 count as sent and remove the report; 500, 503 and 404 keep it
    // for later; 400, 403 and 413 are final, so the report goes and the user gets an error. The
    // code comes from the first entry in "errors", and only if it is a string: too_large is shown
    // and the x after it ignored, while 7 or a plain "nee" leaves just the HTTP status.
    const Geval gevallen[] = {
        {201, "", R"({"verstuurd":true})", false, ""},
        {302, "", R"({"verstuurd":true})", false, ""},
        {503, "", R"({"later":true,"verstuurd":false})", true, "HTTP 503"},
        {500, R"({"errors":[{"code":"kapot"}]})", R"({"later":true,"verstuurd":false})", true, "HTTP 500 kapot"},
        {404, "geen json", R"({"later":true,"verstuurd":false})", true, "HTTP 404"},
        {413, R"({"errors":[{"code":"too_large"},{"code":"x"}]})",
         "fout: De VELDORIX-dienst nam het rapport niet aan (HTTP 413 too_large).", false, ""},
        {413, "", "fout: De VELDORIX-dienst nam het rapport niet aan (HTTP 413).", false, ""},
        {400, R"({"errors":[{"code":7}]})", "fout: De VELDORIX-dienst nam het rapport niet aan (HTTP 400).", false, ""},
        {403, R"({"errors":"nee"})", "fout: De VELDORIX-dienst nam het rapport niet aan (HTTP 403).", false, ""},
    };
    Meldpunt dienst;
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.status);
        dienst.antwoorden(g.status, g.inhoud);
        // Each case writes the report afresh, which is why the attempt counter below is 1 every
        // time and does not add up over the table.
        rapport(ID, nu);
        EXPECT_EQ(fout_of_json(actie("versturen", {{"id", ID}})), g.antwoord);
        auto r = op_schijf(ID);
        ASSERT_EQ(r.has_value(), g.blijft);
        if (r) {
            // A failed send leaves the report agreed to, and that is the status the background
            // sender looks for; the user need not be asked again.
            EXPECT_EQ(r->status, "goedgekeurd");
            EXPECT_EQ(r->pogingen, 1u);
            EXPECT_EQ(r->laatste_fout, g.laatste_fout);
            fs::remove(map / (ID + ".json"));
        }
    }
    // In English the rejection speaks English.
    dienst.antwoorden(403);
    // Needed again, because the last case in the table removed the report.
    rapport(ID, nu);
    EXPECT_EQ(actie("versturen", {{"id", ID}}, EN).error(), "The VELDORIX service did not accept the report (HTTP 403).");
}

TEST_F(CrashVersturenTest, GeenVerbindingProbeertLater) {
    ::setenv("VELDORIX_API", GEEN_DIENST, 1);
    rapport(ID, nu);
    // The same file goes through both rounds, so the count can only reach 2 if the first failed
    // attempt was saved to disk.
    for (std::uint32_t poging = 1; poging <= 2; ++poging) {
        EXPECT_EQ(fout_of_json(actie("versturen", {{"id", ID}})), R"({"later":true,"verstuurd":false})");
        auto r = op_schijf(ID);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, "goedgekeurd");
        EXPECT_EQ(r->pogingen, poging);
        // The wording depends on the network layer, so only its presence and its size are checked.
        EXPECT_FALSE(r->laatste_fout.empty());
        // At most 300 bytes of message plus the ellipsis, which takes three bytes in UTF-8: 303 in
        // all.
        EXPECT_LE(r->laatste_fout.size(), 300u + std::strlen("…"));
    }
}

TEST_F(CrashVersturenTest, OnbekendRapport) {
    Meldpunt dienst;
    // Made of harmless letters, unlike "a/b" below, yet it gets the same answer: the caller cannot
    // tell a malformed id from one that does not exist.
    const std::string zestig(60, 'a');
    EXPECT_EQ(actie("versturen", {{"id", zestig}}, EN).error(), "Unknown report.");
    EXPECT_EQ(actie("versturen", {{"id", "a/b"}}, DE).error(), "Unbekannter Bericht.");
    // Arguments that are null, with no id in them, also end in this error and not in an exception.
    EXPECT_EQ(actie("versturen", Json()).error(), "Onbekend rapport.");
    // From here there is no crash folder to look in, so even a well-formed id is unknown.
    crashstaat_zetten({});
    EXPECT_EQ(actie("versturen", {{"id", ID}}).error(), "Onbekend rapport.");
    EXPECT_TRUE(dienst.ontvangen().empty());
}

TEST_F(CrashVersturenTest, DienstAdres) {
    ::setenv("VELDORIX_API", "", 1);
    // An empty variable counts as not set; otherwise the upload would have no address at all.
    EXPECT_EQ(rapport_dienst_adres(), MAKER_DIENST);
    ::unsetenv("VELDORIX_API");
    EXPECT_EQ(rapport_dienst_adres(), MAKER_DIENST);
    EXPECT_TRUE(std::string(MAKER_DIENST).starts_with("https://"));
    ::setenv("VELDORIX_API", GEEN_DIENST, 1);
    EXPECT_EQ(rapport_dienst_adres(), GEEN_DIENST);
}

TEST_F(CrashVersturenTest, MeldenVanHetScherm) {
    struct Geval {
        std::string soort, klasse;
    };
    const std::string honderd(100, 'x');
    // One x, 49 characters of two bytes and one x make 100 bytes. The two-byte characters start at
    // odd offsets, so one of them covers bytes 79 and 80.
    const std::string tweebytes = "x" + [] {
        std::string s;
        for (int i = 0; i < 49; ++i) s += "é";
        return s;
    }() + "x";  // 100 bytes; byte 80 lies inside a character
    // The class is trimmed, replaced by a default when nothing is left, and cut at 80 bytes
    // without splitting a character. For tweebytes a cut at 80 would keep half a character, so it
    // falls back to 79 bytes: the x and 39 whole characters.
    const Geval gevallen[] = {
        {"", "JavaScript Error"},
        {"  \t ", "JavaScript Error"},
        {" TypeError ", "TypeError"},
        {honderd, std::string(80, 'x') + "…"},
        {tweebytes, tweebytes.substr(0, 79) + "…"},
    };
    int i = 0;
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.klasse);
        // The counter i gives each case its own message (stuk a, stuk b and so on). The first two
        // cases share the default class and the location, and a repeated error yields no report.
        // The spaces and newline around the values check the trimming.
        auto r = actie("melden", {{"soort", g.soort}, {"bericht", std::string(" stuk ") + char('a' + i++) + "\n"}, {"plek", " app.js:1 "}});
        ASSERT_TRUE(r && r->is_object()) << fout_of_json(r);
        const std::string t = (*r)["tekst"];
        EXPECT_NE(t.find("exception class    : " + g.klasse + "\n"), std::string::npos) << t;
        EXPECT_NE(t.find("location           : app.js:1\n"), std::string::npos) << t;
        EXPECT_TRUE(op_schijf((*r)["id"])) << "stored";
        crash_teller_terugzetten();
    }
    // The log line carries the trimmed class name as well, so a later report shows what went wrong
    // on screen before it.
    EXPECT_NE(logregels_rapportdeel().find("scherm: TypeError"), std::string::npos);
    // The same error again within the week: no report.
    auto eerst = actie("melden", {{"soort", "E"}, {"bericht", "twee keer"}});
    ASSERT_TRUE(eerst && eerst->is_object());
    // One hour on, well inside the week. The answer is then a JSON null and not an error, so the
    // page has nothing to show.
    nu += 3600;
    EXPECT_EQ(fout_of_json(actie("melden", {{"soort", "E"}, {"bericht", "twee keer"}})), "null");
    // Without arguments at all (the command passes null): a report of the empty error.
    crash_teller_terugzetten();
    auto leeg = actie("melden", Json());
    ASSERT_TRUE(leeg && leeg->is_object());
    EXPECT_NE((*leeg)["tekst"].get<std::string>().find("exception class    : JavaScript Error\n"), std::string::npos);
}

TEST_F(CrashVersturenTest, WachtendEnWeigeren) {
    // An empty array, not null, so the page can loop over the answer without a check.
    EXPECT_EQ(fout_of_json(actie("wachtend", Json())), "[]");
    // Times run from nu - 99 for r01 to nu - 75 for r25, and the two-digit names sort the same
    // way. The newest 20 are therefore r06 to r25, listed oldest first.
    for (int i = 1; i <= 25; ++i) rapport(fmt::format("r{:02}", i), nu - 100 + i);
    auto w = actie("wachtend", Json::object());
    ASSERT_TRUE(w && w->is_array()) << fout_of_json(w);
    ASSERT_EQ(w->size(), 20u);
    EXPECT_EQ((*w)[0]["id"], "r06");
    EXPECT_EQ((*w)[19]["id"], "r25");
    // Newer than r25, so it takes one of the 20 places and pushes r06 out, although it does not
    // appear in the list itself.
    rapport("akkoord", nu - 50, "goedgekeurd");
    w = actie("wachtend", Json::object());
    ASSERT_TRUE(w && w->is_array()) << fout_of_json(w);
    // Pruning keeps the newest 20 of all 26; the agreed one is not offered.
    ASSERT_EQ(w->size(), 19u);
    EXPECT_EQ((*w)[0]["id"], "r07");
    EXPECT_EQ((*w)[18]["id"], "r25");
    EXPECT_EQ((*w)[18]["tekst"], "tekst r25");
    EXPECT_FALSE(fs::exists(map / "r06.json"));

    // Ids with a path in them are refused silently. The answer is null, the same as for a real
    // removal, so only the look at the disk below shows that r07 was left alone.
    EXPECT_EQ(fout_of_json(actie("weigeren", {{"id", "../crashrapporten/r07"}})), "null");
    EXPECT_EQ(fout_of_json(actie("weigeren", {{"id", "r07/"}})), "null");
    EXPECT_TRUE(fs::exists(map / "r07.json"));
    EXPECT_EQ(fout_of_json(actie("weigeren", {{"id", "r07"}})), "null");
    EXPECT_FALSE(fs::exists(map / "r07.json"));
    EXPECT_EQ(fout_of_json(actie("weigeren", {{"id", "r07"}})), "null") << "already gone";
    crashstaat_zetten({});
    EXPECT_EQ(fout_of_json(actie("wachtend", Json())), "[]");
}

TEST_F(CrashVersturenTest, TestactiesAlleenMetSchakelaar) {
    // Only the exact value 1 opens the test actions; "true" and "1 " do not. The null pointer
    // stands for an unset variable, and its cast is needed because the list must have one element
    // type.
    for (const char* waarde : {static_cast<const char*>(nullptr), "true", "1 ", ""}) {
        if (waarde)
            ::setenv("VELDORIX_CRASHTEST", waarde, 1);
        else
            ::unsetenv("VELDORIX_CRASHTEST");
        // While the switch is off these names get the same error as a name that does not exist.
        // The text is Dutch even when English is asked for.
        for (const char* a : {"test", "test_hard", "test_installatie"})
            EXPECT_EQ(actie(a, Json(), EN).error(), std::string("Onbekende crash-actie: ") + a) << (waarde ? waarde : "-");
    }
    // Action names are case-sensitive.
    EXPECT_EQ(actie("Melden", Json()).error(), "Onbekende crash-actie: Melden");
    ::setenv("VELDORIX_CRASHTEST", "1", 1);
    // Calls the action directly, since the test crash leaves it as an exception and not as an
    // error result. "(niets)" marks a call that returned normally, which would fail the
    // comparisons.
    auto gooit = [&](const Json& args) {
        try {
            (void)crashrapport_actie("test", args);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("(niets)");
    };
    EXPECT_EQ(gooit(Json()), "Testcrash van VELDORIX ZEV (kan weg)");
    // A tekst that is not a string is ignored and the default wording used.
    EXPECT_EQ(gooit({{"tekst", 5}}), "Testcrash van VELDORIX ZEV (kan weg)");
    EXPECT_EQ(gooit({{"tekst", "zomaar"}}), "Testcrash van VELDORIX ZEV (zomaar)");
}

TEST_F(CrashVersturenTest, TestHardEindigtDoorSigsegvMetRapportBijVolgendeStart) {
    ::setenv("VELDORIX_CRASHTEST", "1", 1);
    // Empties the stdio buffers before the fork, so the child gets no copy of pending output that
    // it could print a second time.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    // The child closes stderr to keep the crash output out of the test log. Its _exit(0) is
    // reached only if the action returns, and then WIFSIGNALED below fails.
    if (pid == 0) {
        ::close(2);
        crash_installeren(basis.string());
        (void)crashrapport_actie("test_hard", Json::object());
        ::_exit(0);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    // The process must die of the signal itself: a crash handler that ended with a normal exit
    // would hide the crash from whoever started the program.
    ASSERT_TRUE(WIFSIGNALED(st));
    EXPECT_EQ(WTERMSIG(st), SIGSEGV);
    crash_installeren(basis.string());  // the next start
    auto lijst = rapporten_lijst(map);
    ASSERT_EQ(lijst.size(), 1u);
    EXPECT_NE(lijst[0].second.tekst.find("exception class    : Linux SIGSEGV\n"), std::string::npos)
        << lijst[0].second.tekst;
    crash_installeren(std::nullopt);
}

TEST_F(CrashVersturenTest, InstallatiemeldingInDeWachtrij) {
    ::setenv("VELDORIX_API", GEEN_DIENST, 1);
    // The language in force when the notice is queued ends up in "taal". The default is shared by
    // the process, so it is set back straight after.
    standaard_taal_zetten(DE);
    installatie_melden("hoofd");
    standaard_taal_zetten(NL);
    const std::string id = lees(map / "installatie.txt");
    ASSERT_EQ(id.size(), 16u);
    // Spelled out in full, so the key order, the two-space indent and the absence of a final
    // newline are all fixed. Only the id, the system text and the version are filled in from the
    // running code.
    const std::string verwacht = "{\n"
                                 "  \"action\": \"installatie_melden\",\n"
                                 "  \"app\": \"veldorix-zev.exe\",\n"
                                 "  \"installatie\": \"" + id + "\",\n"
                                 "  \"modus\": \"hoofd\",\n"
                                 "  \"os\": \"" + besturingssysteem_tekst() + "\",\n"
                                 "  \"structuur\": 39,\n"
                                 "  \"taal\": \"de\",\n"
                                 "  \"tijd\": \"2026-12-16 16:50:00\",\n"
                                 "  \"versie\": \"" + std::string(vz::PROGRAMMA_VERSIE) + ".ZEV\"\n"
                                 "}";
    EXPECT_EQ(lees(map / "installatie-melden.json"), verwacht);
    EXPECT_NE(logregels_rapportdeel().find("nieuwe installatie"), std::string::npos);
    EXPECT_TRUE(rapporten_lijst(map).empty()) << "the notice is no report";
    // Queued again before it went: the new one replaces it, with its own time.
    nu += 61;
    installatie_melden("alleen");
    auto j = crashbestand_json(map / "installatie-melden.json");
    ASSERT_TRUE(j);
    // 61 seconds after 16:50:00. The id below stays the same, because it is read back from
    // installatie.txt and not drawn again.
    EXPECT_EQ((*j)["tijd"], "2026-12-16 16:51:01");
    EXPECT_EQ((*j)["modus"], "alleen");
    EXPECT_EQ((*j)["installatie"], id);

    // A second profile says nothing, unless a test service listens.
    fs::remove(map / "installatie-melden.json");
    ::setenv("VELDORIX_PROFIEL", "tweede", 1);
    ::unsetenv("VELDORIX_API");
    installatie_melden("alleen");
    EXPECT_FALSE(fs::exists(map / "installatie-melden.json"));
    {
        // The constructor sets VELDORIX_API and the destructor clears it, so the block limits how
        // long the second profile has a service to talk to.
        Meldpunt dienst;
        installatie_melden("alleen");
        EXPECT_TRUE(fs::exists(map / "installatie-melden.json"));
        installatiemelding_versturen();
        EXPECT_EQ(dienst.ontvangen().size(), 1u) << "sent to the VELDORIX_API address";
    }
    ::unsetenv("VELDORIX_PROFIEL");
    crashstaat_zetten({});
    installatie_melden("alleen");  // no crash folder: nothing, and no failure
}

TEST_F(CrashVersturenTest, InstallatiemeldingVersturen) {
    Meldpunt dienst;
    struct Geval {
        int status;  // 0: no service
        bool blijft;
    };
    // Not the same split as for reports: here a 400 or 403 drops the notice quietly, whereas 404
    // and 413 keep it queued, just as a server error or a missing connection does.
    const Geval gevallen[] = {{201, false}, {200, false}, {400, false}, {403, false},
                              {500, true},  {404, true},  {413, true},  {0, true}};
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.status);
        ::setenv("VELDORIX_API", g.status ? dienst.adres().c_str() : GEEN_DIENST, 1);
        dienst.antwoorden(g.status);
        installatie_melden("werkplek");
        // Read before the send, which may delete the file.
        const std::string wachtrij = lees(map / "installatie-melden.json");
        // One service serves the whole table, so each case counts from what was already received.
        const std::size_t voor = dienst.ontvangen().size();
        installatiemelding_versturen();
        EXPECT_EQ(fs::exists(map / "installatie-melden.json"), g.blijft);
        if (g.status) {
            auto o = dienst.ontvangen();
            ASSERT_EQ(o.size(), voor + 1);
            EXPECT_EQ(o.back().soort, "application/json");
            EXPECT_FALSE(o.back().heeft_veld);
            // Compared as parsed JSON, because the queue file is indented and the request body is
            // not.
            EXPECT_EQ(Json::parse(o.back().inhoud), Json::parse(wachtrij));
            EXPECT_EQ(o.back().inhoud.find('\n'), std::string::npos) << "compact";
        }
    }
    // Not JSON: stays, and nothing is sent.
    ::setenv("VELDORIX_API", dienst.adres().c_str(), 1);
    dienst.antwoorden(201);
    // An unfinished object: the file has to survive unchanged and must not cost a request.
    schrijf(map / "installatie-melden.json", "{");
    const std::size_t voor = dienst.ontvangen().size();
    installatiemelding_versturen();
    EXPECT_EQ(lees(map / "installatie-melden.json"), "{");
    EXPECT_EQ(dienst.ontvangen().size(), voor);
    // Any JSON value goes.
    schrijf(map / "installatie-melden.json", "[1]");
    installatiemelding_versturen();
    EXPECT_FALSE(fs::exists(map / "installatie-melden.json"));
    ASSERT_EQ(dienst.ontvangen().size(), voor + 1);
    EXPECT_EQ(dienst.ontvangen().back().inhoud, "[1]");
}

TEST_F(CrashVersturenTest, TestInstallatieActie) {
    ::setenv("VELDORIX_CRASHTEST", "1", 1);
    Meldpunt dienst;
    // This action queues the notice and sends it in one go; the answer tells whether it is still
    // in the queue afterwards. Without a modus it uses "alleen".
    EXPECT_EQ(fout_of_json(actie("test_installatie", Json())), R"({"nog_te_versturen":false})");
    ASSERT_EQ(dienst.ontvangen().size(), 1u);
    EXPECT_EQ(Json::parse(dienst.ontvangen()[0].inhoud)["modus"], "alleen");
    dienst.antwoorden(500);
    EXPECT_EQ(fout_of_json(actie("test_installatie", {{"modus", "hoofd"}})), R"({"nog_te_versturen":true})");
    EXPECT_EQ(Json::parse(dienst.ontvangen()[1].inhoud)["modus"], "hoofd");
    crashstaat_zetten({});
    // With no crash folder nothing can be queued, so nothing is left to send either.
    EXPECT_EQ(fout_of_json(actie("test_installatie", Json())), R"({"nog_te_versturen":false})");
}

TEST_F(CrashVersturenTest, AchtergrondMetNepklok) {
    Meldpunt dienst;
    // The notice is taken; every report waits for later.
    dienst.antwoorden([](const vz::test::Ontvangen& o) {
        return Meldpunt::Antwoord{o.heeft_veld ? 503 : 201, ""};
    });
    installatie_melden("alleen");
    // Written c before a, yet a must go first, being the older one. The report with status nieuw
    // lies between them in time and must be skipped.
    rapport("c-later", nu - 10, "goedgekeurd");
    rapport("a-eerst", nu - 30, "goedgekeurd");
    rapport("b-nieuw", nu - 20, "nieuw");
    std::vector<std::pair<long, std::vector<std::string>>> rondes;  // each wait and what came before it
    // Stands in for sleeping: it notes the requested wait and everything received so far, then
    // returns at once. Returning false on the third call ends the loop; without that the sender
    // would go on for ever.
    periodiek_melden([&](std::chrono::seconds s) {
        std::vector<std::string> wat;
        for (const auto& o : dienst.ontvangen()) wat.push_back(o.heeft_veld ? o.veld : "melding");
        rondes.emplace_back(s.count(), wat);
        return rondes.size() < 3;
    });
    ASSERT_EQ(rondes.size(), 3u);
    EXPECT_EQ(rondes[0].first, 15);
    EXPECT_TRUE(rondes[0].second.empty()) << "nothing before the first 15 s";
    EXPECT_EQ(rondes[1].first, 3600);
    EXPECT_EQ(rondes[1].second, (std::vector<std::string>{"melding", "tekst a-eerst", "tekst c-later"}));
    EXPECT_EQ(rondes[2].first, 3600);
    EXPECT_EQ(rondes[2].second, (std::vector<std::string>{"melding", "tekst a-eerst", "tekst c-later", "tekst a-eerst",
                                                          "tekst c-later"}))
        << "the notice went once; the agreed reports again; never the new one";
    // Three waits enclose two passes, and each pass made one attempt.
    EXPECT_EQ(op_schijf("a-eerst")->pogingen, 2u);
    EXPECT_EQ(op_schijf("b-nieuw")->status, "nieuw");
    // Taken at the next pass: gone.
    dienst.antwoorden(201);
    // Runs a single pass without the waiting loop, now that the service accepts reports.
    rapporten_versturen();
    EXPECT_FALSE(op_schijf("a-eerst"));
    EXPECT_FALSE(op_schijf("c-later"));
    EXPECT_TRUE(op_schijf("b-nieuw"));
}

TEST_F(CrashVersturenTest, EersteStartMeldtAlleenEenNieuweInstallatie) {
    ::setenv("VELDORIX_API", GEEN_DIENST, 1);
    installatie_melden_bij_eerste_start("alleen");
    ASSERT_TRUE(fs::exists(map / "installatie-melden.json"));
    // Deleting the queue file plays the part of a sent notice, while installatie.txt with the id
    // stays behind.
    fs::remove(map / "installatie-melden.json");
    // Every later start without database.json counts as a first start again: the id says
    // this installation was counted already.
    installatie_melden_bij_eerste_start("alleen");
    EXPECT_FALSE(fs::exists(map / "installatie-melden.json"));
}
