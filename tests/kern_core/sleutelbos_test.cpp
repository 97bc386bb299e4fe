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

#include "gereedschap.h"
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
void rondgang(const std::string& voorvoegsel) {
    const std::string doel = "VELDORIX ZEV SMTP " + voorvoegsel + "@mail.example";
    auto leeg = sleutelbos_lezen(doel);
    ASSERT_TRUE(leeg) << leeg.error();
    EXPECT_FALSE(leeg->has_value());
    EXPECT_TRUE(sleutelbos_wissen(doel));  // deleting what is not there succeeds

    auto eerste = sleutelbos_bewaren(doel, "eerste");
    ASSERT_TRUE(eerste) << eerste.error();
    auto b = sleutelbos_bewaren(doel, "gehe\xC3\xAFm \xE2\x82\xAC \xF0\x9F\x94\x91");
    ASSERT_TRUE(b) << b.error();
    auto l = sleutelbos_lezen(doel);
    ASSERT_TRUE(l) << l.error();
    ASSERT_TRUE(l->has_value());
    EXPECT_EQ(**l, "gehe\xC3\xAFm \xE2\x82\xAC \xF0\x9F\x94\x91");

    const std::string ander = "VELDORIX ZEV Mollie " + voorvoegsel;
    ASSERT_TRUE(sleutelbos_bewaren(ander, ""));
    auto e = sleutelbos_lezen(ander);
    ASSERT_TRUE(e && e->has_value());
    EXPECT_EQ(**e, "");  // an empty secret is an entry, not nothing

    ASSERT_TRUE(sleutelbos_wissen(doel));
    auto weg = sleutelbos_lezen(doel);
    ASSERT_TRUE(weg);
    EXPECT_FALSE(weg->has_value());
    auto blijft = sleutelbos_lezen(ander);
    ASSERT_TRUE(blijft && blijft->has_value());
    ASSERT_TRUE(sleutelbos_wissen(ander));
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
    sleutelbos_soort_zetten(SleutelbosSoort::bestand);
    rondgang("bestand");

    auto d = sleutelbos_map();
    EXPECT_EQ(d, map / "nl.veldorix.zev.sleutelbos");
    ASSERT_TRUE(sleutelbos_bewaren("VELDORIX ZEV Ponto koppeling", "token-123"));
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
    EXPECT_FALSE(sleutelbos_lezen("VELDORIX ZEV Google agenda"));
    auto echt = sleutelbos_lezen("VELDORIX ZEV Ponto koppeling");
    ASSERT_TRUE(echt && echt->has_value());
    EXPECT_EQ(**echt, "token-123");

    sleutelbos_soort_zetten(SleutelbosSoort::automatisch);
    fs::remove_all(map);
}

// A private session bus with gnome-keyring-daemon, stopped again by the ids we started.
class PriveSleutelring {
public:
    bool starten() {
        if (::access("/usr/bin/dbus-daemon", X_OK) != 0 || ::access("/usr/bin/gnome-keyring-daemon", X_OK) != 0)
            return false;
        map_ = tijdelijke_map("vz_sleutelring");
        // A bus of our own without service activation: otherwise a call that comes before our
        // daemon has claimed its name starts a second, locked keyring daemon.
        const auto conf = map_ / "bus.conf";
        std::ofstream(conf) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig><type>session</type><listen>unix:tmpdir=" +
                                   map_.string() +
                                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                   "<allow own=\"*\"/></policy></busconfig>\n";
        const std::string opdracht =
            "dbus-daemon --config-file=" + conf.string() + " --fork --print-address=1 --print-pid=1";
        FILE* p = ::popen(opdracht.c_str(), "r");
        if (!p) return false;
        char adres[512] = {}, pid[64] = {};
        bool ok = std::fgets(adres, sizeof adres, p) && std::fgets(pid, sizeof pid, p);
        ::pclose(p);
        if (!ok) return false;
        std::string a(adres);
        while (!a.empty() && (a.back() == '\n' || a.back() == '\r')) a.pop_back();
        bus_pid_ = std::atoi(pid);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", a.c_str(), 1);

        int invoer[2];
        if (::pipe(invoer) != 0) return false;
        ring_pid_ = ::fork();
        if (ring_pid_ == 0) {
            ::dup2(invoer[0], 0);
            ::close(invoer[0]);
            ::close(invoer[1]);
            int nul = ::open("/dev/null", O_WRONLY);
            ::dup2(nul, 1);
            ::dup2(nul, 2);
            ::setenv("HOME", map_.c_str(), 1);
            ::setenv("XDG_DATA_HOME", (map_ / "data").c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", map_.c_str(), 1);
            ::execl("/usr/bin/gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--unlock",
                    "--components=secrets", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(invoer[0]);
        (void)!::write(invoer[1], "proef", 5);
        ::close(invoer[1]);
        return ring_pid_ > 0;
    }
    ~PriveSleutelring() {
        if (ring_pid_ > 0) {
            ::kill(ring_pid_, SIGTERM);
            ::waitpid(ring_pid_, nullptr, 0);
        }
        if (bus_pid_ > 0) ::kill(bus_pid_, SIGTERM);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        std::error_code ec;
        fs::remove_all(map_, ec);
    }

private:
    fs::path map_;
    pid_t bus_pid_ = -1, ring_pid_ = -1;
};

TEST(Sleutelbos, SecretServiceRondgang) {
    OmgevingTerug terug("DBUS_SESSION_BUS_ADDRESS");
    PriveSleutelring ring;
    VZ_VEREIST(ring.starten(), "dbus-daemon or gnome-keyring-daemon");
    sleutelbos_soort_zetten(SleutelbosSoort::secret_service);
    // The daemon needs a moment to claim its name on the bus and to make its login
    // collection from the password it was given.
    bool klaar = false;
    for (int i = 0; i < 200 && !klaar; ++i) {
        klaar = static_cast<bool>(sleutelbos_bewaren("VELDORIX ZEV proef", "x"));
        if (!klaar) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    VZ_VEREIST(klaar, "a private keyring that answers");
    ASSERT_TRUE(sleutelbos_wissen("VELDORIX ZEV proef"));
    rondgang("dbus");
    sleutelbos_soort_zetten(SleutelbosSoort::automatisch);
}

}  // namespace
}  // namespace vz
