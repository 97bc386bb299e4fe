// The customer look-ups and attachments through the real window: the program started by the
// screen-test tool, invoke() in the page, stand-in services and a recording xdg-open here.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "gereedschap.h"
#include "tools/lusdienst.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Bytes are read unchanged, so callers can compare contents exactly. A file that cannot be opened
// gives an empty string, not an error.
std::string lees(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The register service, PDOK and VIES in one stand-in, counting what they were asked.
struct Diensten {
    httplib::Server server;
    std::thread draad;
    // Guards the counter and the lists, which the handlers change on the server's own threads. The
    // tests read them without it, only after waarde() has waited for its command to end.
    std::mutex m;
    int zoekvragen = 0;
    std::vector<std::string> pdok, vies;
    Diensten() {
        server.Post("/api", [this](const httplib::Request& q, httplib::Response& r) {
            std::lock_guard l(m);
            if (Json::parse(q.body, nullptr, false).value("action", "") == "kvk_zoeken") ++zoekvragen;
            r.set_content(R"({"resultaten": [{"naam": "Bakker BV", "kvknummer": "12345678"}]})", "application/json");
        });
        server.Get("/pdok", [this](const httplib::Request& q, httplib::Response& r) {
            std::lock_guard l(m);
            std::string fq;
            // A request may carry fq several times. Each value is added with a semicolon after it,
            // so type:adres and huisnummer:12 become "type:adres;huisnummer:12;".
            for (auto [a, b] = q.params.equal_range("fq"); a != b; ++a) fq += a->second + ";";
            pdok.push_back(q.get_param_value("q") + " " + fq);
            // A query filtered on a house number finds nothing here, which makes the program ask
            // again by postcode alone.
            const bool met_nummer = fq.find("huisnummer") != std::string::npos;
            r.set_content(met_nummer ? R"({"response": {"docs": []}})"
                                     : R"({"response": {"docs": [{"straatnaam": "Dorpsstraat", "woonplaatsnaam": "Ergens"}]}})",
                          "application/json");
        });
        server.Post("/vies", [this](const httplib::Request& q, httplib::Response& r) {
            std::lock_guard l(m);
            vies.push_back(q.body);
            r.set_content(R"({"valid": true, "name": "X", "address": "Y"})", "application/json");
        });
        const int poort = vz::test::lus_starten(server, draad);
        // The addresses go into this process's environment, which the program inherits when it
        // starts. A Diensten must therefore exist before waarde() is called.
        const std::string basis = "http://127.0.0.1:" + std::to_string(poort);
        ::setenv("VELDORIX_API", (basis + "/api").c_str(), 1);
        ::setenv("VELDORIX_PDOK", (basis + "/pdok").c_str(), 1);
        ::setenv("VELDORIX_VIES", (basis + "/vies").c_str(), 1);
    }
    ~Diensten() {
        // Stopping first lets the serving thread finish; without it the join would wait forever.
        server.stop();
        draad.join();
        for (const char* n : {"VELDORIX_API", "VELDORIX_PDOK", "VELDORIX_VIES"}) ::unsetenv(n);
    }
};

// Each test gets a temporary directory of its own that serves as the program's home, settings,
// temporary and download location. What a script leaves there can be inspected until TearDown
// removes it.
class KlantScherm : public ::testing::Test {
protected:
    fs::path map;
    std::string oud_pad = std::getenv("PATH") ? std::getenv("PATH") : "";
    void SetUp() override {
        std::string s = "/tmp/vz-klantscherm-XXXXXX";
        // mkdtemp replaces the X's in the buffer it is given, hence a writable string and not a
        // literal.
        map = ::mkdtemp(s.data());
        fs::create_directories(map / "bin");
        fs::create_directories(map / "Downloads");
        // Writes each argument on a line of its own, so a path split into several arguments would
        // show as several lines.
        std::ofstream(map / "bin" / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                                               << (map / "xdg.log").string() << "'\n";
        // Without the execute bit the search through PATH would pass over this script and could
        // reach a real xdg-open.
        fs::permissions(map / "bin" / "xdg-open", fs::perms::owner_all);
        ::setenv("PATH", ((map / "bin").string() + ":" + oud_pad).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", oud_pad.c_str(), 1);
        fs::remove_all(map);
    }
    // Runs the script in the page of the real program and reads its JSON answer.
    Json waarde(const std::string& script) {
        // Passing the script through a file and a quoted $(cat) spares it any shell escaping: its
        // quotes and dollar signs arrive as written. The temporary stream closes at the end of
        // this statement, so the file is complete before the shell reads it.
        std::ofstream(map / "script.js") << script;
        const std::string opdracht = "cd '" + map.string() + "' && APPDATA='" + (map / "roaming").string() +
                                     "' LOCALAPPDATA='" + (map / "local").string() + "' HOME='" + map.string() +
                                     "' TMPDIR='" + map.string() + "' XDG_DOWNLOAD_DIR='" + (map / "Downloads").string() +
                                     "' VELDORIX_VENSTER=verborgen '" VZ_SCHERMTEST "' \"$(cat script.js)\" 2>stderr.txt";
        FILE* p = ::popen(opdracht.c_str(), "r");
        std::string uit;
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) uit.append(buf, n);
        // This is a wait status, not a bare exit code: an exit with 1 shows as 256. Only a normal
        // exit with 0 gives 0.
        const int code = ::pclose(p);
        EXPECT_EQ(code, 0) << lees(map / "stderr.txt");
        // Output that is not JSON gives a discarded value instead of an exception, and the
        // callers' is_object() check then fails.
        return Json::parse(uit, nullptr, false);
    }
};

}  // namespace

TEST_F(KlantScherm, LookupsThroughInvoke) {
    VZ_PROGRAMMA_VEREIST("chromium");
    Diensten d;
    // The helper turns a rejected call into a text starting with "FOUT: ", so one script can
    // return answers and errors side by side.
    const Json j = waarde(R"(
      const k = (actie, args, taal = 'nl') => invoke('kvk', { actie, args, taal }).catch(e => 'FOUT: ' + e);
      const uit = {};
      uit.een = await k('zoeken', { land: 'NL', naam: 'Bakker  BV' });
      uit.twee = await k('zoeken', { land: 'NL', naam: 'bakker bv' });
      uit.vies = await k('vies', { btw: 'gr 123456789' });
      uit.vs = await k('vies', { btw: 'US123456789' });
      uit.postcode = await k('postcode', { postcode: '1234ab', huisnummer: '12-3' });
      const [en, de] = await Promise.all([k('vies', { btw: 'US1' + '234' }, 'en'), k('vies', { btw: 'US1234' }, 'de')]);
      uit.en = en; uit.de = de;
      return uit;)");
    ASSERT_TRUE(j.is_object()) << j;
    EXPECT_EQ(j["een"], j["twee"]);
    EXPECT_EQ(j["een"][0]["naam"], "Bakker BV");
    // The two searches differ in capitals and in a double space, yet count as the same question.
    EXPECT_EQ(d.zoekvragen, 1) << "the second search comes from the cache";
    // Four VIES calls were made, but the three with a US number are refused before any request
    // goes out.
    ASSERT_EQ(d.vies.size(), 1u);
    // VIES knows Greece as EL, so the typed "gr" has to be translated as well as split from the
    // number.
    EXPECT_EQ(Json::parse(d.vies[0]), (Json{{"countryCode", "EL"}, {"vatNumber", "123456789"}}));
    EXPECT_EQ(j["vs"], "FOUT: VIES kent alleen btw-nummers uit de Europese Unie.");
    EXPECT_EQ(j["postcode"]["postcode"], "1234 AB");
    // "1234ab" is sent in capitals and "12-3" as 12. The second entry is the retry after the empty
    // first answer.
    EXPECT_EQ(d.pdok, (std::vector<std::string>{"postcode:1234AB type:adres;huisnummer:12;", "postcode:1234AB type:adres;"}));
    // The English and German calls run at the same time, so this also shows that neither takes
    // over the other's language.
    EXPECT_EQ(j["en"], "FOUT: VIES only knows VAT numbers from the European Union.");
    EXPECT_EQ(j["de"], "FOUT: VIES kennt nur USt-IdNrn. aus der Europäischen Union.");
}

TEST_F(KlantScherm, AttachmentsOpenedAndSaved) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Occupies the name beforehand, so saving the attachment has to choose "offerte (1).pdf" and
    // leave this content alone.
    std::ofstream(map / "Downloads" / "offerte.pdf") << "ouder";
    const Json j = waarde(R"(
      const call = (cmd, args) => invoke('call', { cmd, args, taal: 'nl' });
      const k = await call('klant_save', { klant: { Bedrijfsnaam: 'Acme' } });
      await call('bijlage_toevoegen', { klantId: k.klantId, naam: 'offerte.pdf', data: btoa('%PDF-1') });
      const uit = { klantId: k.klantId };
      uit.open = await invoke('bijlage_open', { klantId: k.klantId, naam: 'offerte.pdf' });
      uit.bewaar = await invoke('bijlage_bewaar', { klantId: k.klantId, naam: 'offerte.pdf' });
      return uit;)");
    ASSERT_TRUE(j.is_object()) << j;
    EXPECT_EQ(j["open"], nullptr);
    EXPECT_EQ(j["bewaar"], (map / "Downloads" / "offerte (1).pdf").string());
    EXPECT_EQ(lees(map / "Downloads" / "offerte.pdf"), "ouder");
    // xdg-open got the temporary file as one argument; the file is the owner's alone.
    const std::string xdg = vz::test::log_afwachten(map / "xdg.log").value_or("");
    ASSERT_FALSE(xdg.empty());
    // The first line is the first argument, the path handed to xdg-open.
    const std::string pad = xdg.substr(0, xdg.find('\n'));
    EXPECT_NE(pad.find("/bijlagen/" + std::to_string(j["klantId"].get<long>()) + "/offerte.pdf"), std::string::npos) << xdg;
    struct stat st {};
    ASSERT_EQ(::stat(pad.c_str(), &st), 0) << pad;
    // The mask drops the file type bits; 0600 is reading and writing for the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(lees(pad), "%PDF-1");
}
