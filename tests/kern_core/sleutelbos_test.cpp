// The credential store on both back ends: the file store always, the Secret Service through
// a private D-Bus session with gnome-keyring-daemon when those programs are installed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <libsecret/secret.h>

#include "geheimdienst.h"
#include "gereedschap.h"
#include "kern/logring.h"
#include "kern/taal.h"
#include "sleutelring.h"
#include "platform/sleutelbos.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

fs::path tijdelijke_map(const char* naam) {
    auto p = fs::temp_directory_path() / (std::string(naam) + "_" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Save, read, overwrite, delete: what every caller relies on.
void rondgang(const Sleutelbos& bos, const std::string& voorvoegsel) {
    const std::string doel = "VELDORIX ZEV SMTP " + voorvoegsel + "@mail.example";
    auto leeg = sleutelbos_lezen(bos, doel);
    ASSERT_TRUE(leeg) << leeg.error();
    EXPECT_FALSE(leeg->has_value());
    EXPECT_TRUE(sleutelbos_wissen(bos, doel));  // deleting what is not there succeeds

    auto eerste = sleutelbos_bewaren(bos, doel, "eerste");
    ASSERT_TRUE(eerste) << eerste.error();
    auto b = sleutelbos_bewaren(bos, doel, "gehe\xC3\xAFm \xE2\x82\xAC \xF0\x9F\x94\x91");
    ASSERT_TRUE(b) << b.error();
    auto l = sleutelbos_lezen(bos, doel);
    ASSERT_TRUE(l) << l.error();
    ASSERT_TRUE(l->has_value());
    EXPECT_EQ(**l, "gehe\xC3\xAFm \xE2\x82\xAC \xF0\x9F\x94\x91");

    const std::string ander = "VELDORIX ZEV Mollie " + voorvoegsel;
    ASSERT_TRUE(sleutelbos_bewaren(bos, ander, ""));
    auto e = sleutelbos_lezen(bos, ander);
    ASSERT_TRUE(e && e->has_value());
    EXPECT_EQ(**e, "");  // an empty secret is an entry, not nothing

    ASSERT_TRUE(sleutelbos_wissen(bos, doel));
    auto weg = sleutelbos_lezen(bos, doel);
    ASSERT_TRUE(weg);
    EXPECT_FALSE(weg->has_value());
    auto blijft = sleutelbos_lezen(bos, ander);
    ASSERT_TRUE(blijft && blijft->has_value());
    ASSERT_TRUE(sleutelbos_wissen(bos, ander));
}

class OmgevingTerug {
public:
    explicit OmgevingTerug(const char* naam) : naam_(naam) {
        if (const char* v = std::getenv(naam)) oud_ = v;
    }
    ~OmgevingTerug() {
        if (oud_)
            ::setenv(naam_, oud_->c_str(), 1);
        else
            ::unsetenv(naam_);
    }

private:
    const char* naam_;
    std::optional<std::string> oud_;
};

TEST(Sleutelbos, BestandRondgangEnRechten) {
    auto map = tijdelijke_map("vz_sleutelbos");
    OmgevingTerug terug("APPDATA");
    ::setenv("APPDATA", map.c_str(), 1);
    const Sleutelbos bos{SleutelbosSoort::bestand};
    EXPECT_EQ(sleutelbos_soort(bos), SleutelbosSoort::bestand);
    rondgang(bos, "bestand");

    auto d = sleutelbos_map();
    EXPECT_EQ(d, map / "nl.veldorix.zev.sleutelbos");
    ASSERT_TRUE(sleutelbos_bewaren(bos, "VELDORIX ZEV Ponto koppeling", "token-123"));
    for (auto naam : {"sleutelbos.json", "sleutelbos.sleutel"}) {
        struct stat st {};
        ASSERT_EQ(::stat((d / naam).c_str(), &st), 0) << naam;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << naam;
    }
    struct stat mst {};
    ASSERT_EQ(::stat(d.c_str(), &mst), 0);
    EXPECT_EQ(mst.st_mode & 0777, 0700u);

    // The secret is not in the file in clear, and a changed file is refused, not misread.
    std::ifstream in(d / "sleutelbos.json");
    std::string inhoud((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(inhoud.find("token-123"), std::string::npos);
    auto j = Json::parse(inhoud);
    std::string w = j["VELDORIX ZEV Ponto koppeling"];
    j["VELDORIX ZEV Google agenda"] = w;  // sealed under another target name
    std::ofstream(d / "sleutelbos.json") << j.dump();
    EXPECT_FALSE(sleutelbos_lezen(bos, "VELDORIX ZEV Google agenda"));
    auto echt = sleutelbos_lezen(bos, "VELDORIX ZEV Ponto koppeling");
    ASSERT_TRUE(echt && echt->has_value());
    EXPECT_EQ(**echt, "token-123");

    fs::remove_all(map);
}

TEST(Sleutelbos, SecretServiceRondgang) {
    OmgevingTerug terug("DBUS_SESSION_BUS_ADDRESS");
    PriveSleutelring ring;
    VZ_VEREIST(ring.starten(), "dbus-daemon or gnome-keyring-daemon");
    const Sleutelbos bos{SleutelbosSoort::secret_service};
    VZ_VEREIST(sleutelring_klaar(bos), "a private keyring that answers");
    rondgang(bos, "dbus");
}

// The store is the one the caller hands in: in one process, while a Secret Service answers,
// a file store keeps its secrets in its file and the Secret Service never sees them.
TEST(Sleutelbos, DeSoortIsDieVanDeAanroeper) {
    OmgevingTerug bus("DBUS_SESSION_BUS_ADDRESS");
    OmgevingTerug terug("APPDATA");
    auto map = tijdelijke_map("vz_sleutelbos_soort");
    ::setenv("APPDATA", map.c_str(), 1);
    PriveSleutelring ring;
    VZ_VEREIST(ring.starten(), "dbus-daemon or gnome-keyring-daemon");
    const Sleutelbos dienst{SleutelbosSoort::secret_service}, bestand{SleutelbosSoort::bestand};
    VZ_VEREIST(sleutelring_klaar(dienst), "a private keyring that answers");
    const std::string doel = "VELDORIX ZEV soort " + std::to_string(::getpid());
    ASSERT_TRUE(sleutelbos_bewaren(bestand, doel, "in het bestand"));
    ASSERT_TRUE(sleutelbos_bewaren(dienst, doel, "in de dienst"));
    EXPECT_EQ(sleutelbos_lezen(bestand, doel).value(), std::optional<std::string>("in het bestand"));
    EXPECT_EQ(sleutelbos_lezen(dienst, doel).value(), std::optional<std::string>("in de dienst"));
    ASSERT_TRUE(sleutelbos_wissen(bestand, doel));
    EXPECT_EQ(sleutelbos_lezen(dienst, doel).value(), std::optional<std::string>("in de dienst"));
    EXPECT_TRUE(fs::exists(sleutelbos_map() / "sleutelbos.json"));
    ASSERT_TRUE(sleutelbos_wissen(dienst, doel));
    fs::remove_all(map);
}

// A credential store that does not answer: our own Secret Service holds every write and read
// back. A call gives up at the time limit of the services (here 300 ms, not libsecret's 25 s)
// and says in the user's language that the keyring did not answer; libsecret's own English goes
// to the log only.
TEST(Sleutelbos, EenSleutelbosDieNietAntwoordtInDeTaalVanDeGebruiker) {
    using namespace std::chrono_literals;
    OmgevingTerug bus("DBUS_SESSION_BUS_ADDRESS");
    NepGeheimdienst dienst;
    VZ_VEREIST(dienst.starten(), "dbus-daemon");
    const Sleutelbos bos{SleutelbosSoort::secret_service, 300ms};
    const std::string doel = "VELDORIX ZEV SMTP piet@mail.example";
    ASSERT_TRUE(sleutelbos_bewaren(bos, doel, "oud"));  // an entry whose read is then held back
    dienst.vasthouden([](const std::string&, const std::string&) { return true; });
    dienst.lezen_vasthouden([](const std::string&) { return true; });
    logring_legen();
    const struct {
        Taal taal;
        bool lezen;
        const char* tekst;
    } gevallen[] = {
        {NL, false, "Bewaren in de sleutelbos lukte niet: de sleutelbos gaf geen antwoord."},
        {EN, false, "Could not save to the credential store: the credential store did not answer."},
        {DE, false, "Speichern im Schlüsselbund fehlgeschlagen: der Schlüsselbund hat nicht geantwortet."},
        {NL, true, "Lezen uit de sleutelbos lukte niet: de sleutelbos gaf geen antwoord."},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.tekst);
        const auto begin = std::chrono::steady_clock::now();
        const std::string fout = met_taal(g.taal, [&]() -> std::string {
            if (g.lezen) {
                auto r = sleutelbos_lezen(bos, doel);
                return r ? "gelezen" : r.error();
            }
            auto r = sleutelbos_bewaren(bos, doel, "geheim");
            return r ? "bewaard" : r.error();
        });
        EXPECT_EQ(fout, g.tekst);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 20s) << "given up at the services' limit";
    }
    dienst.loslaten();
    std::string log;
    for (const auto& r : logregels()) log += r + "\n";
    EXPECT_NE(log.find("sleutelbos (bewaren): time-out"), std::string::npos) << log;
    EXPECT_NE(log.find("sleutelbos (lezen): time-out"), std::string::npos) << log;
}

// A keyring that hangs on a change and carries it out after the program gave up (the service's
// time limit, here 300 ms): the program said the change was not made, and it is not: what the
// entry held before stands in the service once the program's watcher has looked after it, and
// this program reads that meanwhile. A second change given up on while the first still hangs
// takes the first one's place; a change that gets its answer stands.
TEST(Sleutelbos, EenTeLaatGedaneWijzigingWordtTeruggedraaid) {
    using namespace std::chrono_literals;
    OmgevingTerug bus("DBUS_SESSION_BUS_ADDRESS");
    NepGeheimdienst dienst;
    VZ_VEREIST(dienst.starten(), "dbus-daemon");
    const Sleutelbos bos{SleutelbosSoort::secret_service, 300ms};
    const std::string NIET_BEWAARD = "Bewaren in de sleutelbos lukte niet: de sleutelbos gaf geen antwoord.",
                      NIET_GEWIST = "Wissen uit de sleutelbos lukte niet: de sleutelbos gaf geen antwoord.";
    const struct {
        const char* naam;
        std::optional<std::string> voor;
        std::vector<std::optional<std::string>> wijzigingen;  // given up on, one after the other
    } gevallen[] = {
        {"bewaren over een sleutel", "oud", {"nieuw"}},
        {"bewaren waar geen sleutel was", std::nullopt, {"nieuw"}},
        {"wissen", "oud", {std::nullopt}},
        {"twee keer bewaren", "oud", {"nieuw", "nieuwer"}},
        {"bewaren en dan wissen", std::nullopt, {"nieuw", std::nullopt}},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        const std::string doel = std::string("VELDORIX ZEV proef ") + g.naam;
        if (g.voor) {
            ASSERT_TRUE(sleutelbos_bewaren(bos, doel, *g.voor));
        }
        dienst.vastlopen([&](const std::string& d, const std::string&) { return d == doel; });
        for (const auto& w : g.wijzigingen) {
            const std::string fout = met_taal(NL, [&]() -> std::string {
                auto r = w ? sleutelbos_bewaren(bos, doel, *w) : sleutelbos_wissen(bos, doel);
                return r ? "gedaan" : r.error();
            });
            EXPECT_EQ(fout, w ? NIET_BEWAARD : NIET_GEWIST);
            ASSERT_TRUE(dienst.wacht_op_vastgehouden(20s));
            EXPECT_EQ(sleutelbos_lezen(bos, doel).value(), g.voor) << "while the keyring hangs";
        }
        dienst.loslaten();  // the keyring carries out every change it was asked, in order
        ASSERT_TRUE(sleutelbos_nakomers_afwachten(20s));
        EXPECT_EQ(dienst.geheim(doel), g.voor);
        EXPECT_EQ(sleutelbos_lezen(bos, doel).value(), g.voor);
        ASSERT_TRUE(sleutelbos_bewaren(bos, doel, "daarna"));
        EXPECT_EQ(dienst.geheim(doel), "daarna");
    }
    std::string log;
    for (const auto& r : logregels()) log += r + "\n";
    EXPECT_NE(log.find("sleutelbos: een wijziging zonder antwoord kwam te laat en is teruggedraaid"), std::string::npos)
        << log;
}

// What the user is told of libsecret's errors: a keyring that did not answer (a D-Bus time-out,
// no service on the bus, a connection gone), one that is locked, or one that refused.
TEST(Sleutelbos, StoringenVanDeSecretService) {
    const struct {
        GQuark domein;
        int code;
        SleutelbosStoring soort;
    } gevallen[] = {
        {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, SleutelbosStoring::geen_antwoord},
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, SleutelbosStoring::geen_antwoord},
        {G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY, SleutelbosStoring::geen_antwoord},
        {G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN, SleutelbosStoring::geen_antwoord},
        {G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER, SleutelbosStoring::geen_antwoord},
        {SECRET_ERROR, SECRET_ERROR_IS_LOCKED, SleutelbosStoring::vergrendeld},
        {G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED, SleutelbosStoring::geweigerd},
        {SECRET_ERROR, SECRET_ERROR_PROTOCOL, SleutelbosStoring::geweigerd},
        {G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, SleutelbosStoring::geweigerd},
    };
    for (const auto& g : gevallen)
        EXPECT_EQ(sleutelbos_storing(g.domein, g.code), g.soort) << g_quark_to_string(g.domein) << " " << g.code;
}

}  // namespace
}  // namespace vz
