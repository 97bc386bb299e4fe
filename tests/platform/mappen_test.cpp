// The folder table under each set of variables, and the atomic writer and write-all loop.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/mappen.h"
#include "platform/schrijven.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// Sets the folder variables of one case and puts the old values back afterwards.
class Variabelen {
public:
    static constexpr const char* NAMEN[] = {"APPDATA", "LOCALAPPDATA", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME",
                                            "VELDORIX_PROFIEL", "ProgramData", "USERPROFILE"};
    explicit Variabelen(const std::map<std::string, std::string>& waarden) {
        for (const char* n : NAMEN) {
            if (const char* w = std::getenv(n)) oud_[n] = w;
            ::unsetenv(n);
        }
        for (const auto& [n, w] : waarden) ::setenv(n.c_str(), w.c_str(), 1);
    }
    ~Variabelen() {
        for (const char* n : NAMEN) ::unsetenv(n);
        for (const auto& [n, w] : oud_) ::setenv(n.c_str(), w.c_str(), 1);
    }

private:
    std::map<std::string, std::string> oud_;
};

TEST(Mappen, TabelPerOmgeving) {
    struct Geval {
        std::map<std::string, std::string> omgeving;
        const char *gegevens, *database, *browser, *sleutelbos;
    };
    const Geval gevallen[] = {
        {{{"APPDATA", "/r"}, {"LOCALAPPDATA", "/l"}, {"XDG_CONFIG_HOME", "/xc"}, {"HOME", "/h"}},
         "/r/nl.veldorix.zev", "/l/VELDORIX/ZEV", "/l/nl.veldorix.zev/EBWebView", "/r/nl.veldorix.zev.sleutelbos"},
        {{{"XDG_CONFIG_HOME", "/xc"}, {"XDG_DATA_HOME", "/xd"}, {"HOME", "/h"}},
         "/xc/nl.veldorix.zev", "/xd/VELDORIX/ZEV", "/xd/nl.veldorix.zev/EBWebView", "/xc/nl.veldorix.zev.sleutelbos"},
        // A relative XDG variable is ignored, and so is an empty one.
        {{{"XDG_CONFIG_HOME", "xc"}, {"XDG_DATA_HOME", ""}, {"APPDATA", ""}, {"HOME", "/h"}},
         "/h/.config/nl.veldorix.zev", "/h/.local/share/VELDORIX/ZEV", "/h/.local/share/nl.veldorix.zev/EBWebView",
         "/h/.config/nl.veldorix.zev.sleutelbos"},
        // The profile goes under every folder but the credential file's.
        {{{"HOME", "/h"}, {"VELDORIX_PROFIEL", "twee"}},
         "/h/.config/nl.veldorix.zev/twee", "/h/.local/share/VELDORIX/ZEV/twee",
         "/h/.local/share/nl.veldorix.zev/twee/EBWebView", "/h/.config/nl.veldorix.zev.sleutelbos"},
        // An empty profile, and a root that is no UTF-8, count as unset.
        {{{"HOME", "/h"}, {"VELDORIX_PROFIEL", ""}, {"APPDATA", "/r\xff"}},
         "/h/.config/nl.veldorix.zev", "/h/.local/share/VELDORIX/ZEV", "/h/.local/share/nl.veldorix.zev/EBWebView",
         "/h/.config/nl.veldorix.zev.sleutelbos"},
    };
    for (const Geval& g : gevallen) {
        Variabelen v(g.omgeving);
        SCOPED_TRACE(g.gegevens);
        EXPECT_EQ(gegevensmap_bepalen().value_or("fout"), g.gegevens);
        EXPECT_EQ(databasemap_bepalen().value_or("fout"), g.database);
        EXPECT_EQ(browsermap_bepalen().value_or("fout"), g.browser);
        EXPECT_EQ(sleutelbos_map(), fs::path(g.sleutelbos));
    }
    // Without any of them the program has no place for its data; only the credential file
    // falls back to the home folder of the password file.
    Variabelen niets({});
    EXPECT_EQ(gegevensmap_bepalen().error(), "environment variable not found: APPDATA");
    EXPECT_EQ(browsermap_bepalen().error(), "environment variable not found: LOCALAPPDATA");
    EXPECT_TRUE(sleutelbos_map().string().ends_with("/.config/nl.veldorix.zev.sleutelbos")) << sleutelbos_map();
    EXPECT_EQ(basismap_variabele(Basismap::instellingen), std::nullopt);
}

TEST(Mappen, OudeMappenVanDeOvername) {
    struct Geval {
        std::map<std::string, std::string> omgeving;
        const char* programmagegevens;
        const char* documenten;  // the first of the four, or "" for none
    };
    const Geval gevallen[] = {
        {{{"ProgramData", "/pd"}, {"USERPROFILE", "/u"}, {"HOME", "/h"}}, "/pd", "/u/Documents"},
        {{{"HOME", "/h"}}, "/var/lib", "/h/Documents"},
        // Empty counts as unset.
        {{{"ProgramData", ""}, {"USERPROFILE", ""}, {"HOME", "/h"}}, "/var/lib", "/h/Documents"},
        {{}, "/var/lib", ""},
    };
    for (const Geval& g : gevallen) {
        Variabelen v(g.omgeving);
        SCOPED_TRACE(g.documenten);
        EXPECT_EQ(oude_programmagegevens(), fs::path(g.programmagegevens));
        auto mappen = oude_documentmappen();
        if (*g.documenten == '\0') {
            EXPECT_TRUE(mappen.empty());
            continue;
        }
        ASSERT_EQ(mappen.size(), 4u);
        EXPECT_EQ(mappen[0], fs::path(g.documenten));
        EXPECT_EQ(mappen[3], fs::path(g.documenten).parent_path() / "OneDrive/Documenten");
    }
}

struct TijdelijkeMap {
    fs::path pad;
    TijdelijkeMap() {
        std::string s = (fs::temp_directory_path() / "vz-schrijven-XXXXXX").string();
        pad = ::mkdtemp(s.data());
    }
    ~TijdelijkeMap() { fs::remove_all(pad); }
};

std::string lezen(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

mode_t modus_van(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(Schrijven, AtomischVervangen) {
    TijdelijkeMap m;
    fs::path doel = m.pad / "bestand.json";
    mode_t oud_masker = ::umask(077);
    struct Geval {
        std::string inhoud;
        mode_t modus;
        Umask umask;
        mode_t verwacht;
    };
    const Geval gevallen[] = {
        {"eerste", 0644, Umask::toepassen, 0600},  // the umask takes group and others away
        {std::string(300000, 'z'), 0644, Umask::negeren, 0644},
        {"", 0600, Umask::negeren, 0600},
    };
    for (const Geval& g : gevallen) {
        ASSERT_EQ(atomisch_vervangen(doel, g.inhoud, g.modus, g.umask), 0);
        EXPECT_EQ(lezen(doel), g.inhoud);
        EXPECT_EQ(modus_van(doel), g.verwacht);
        EXPECT_EQ(std::distance(fs::directory_iterator(m.pad), fs::directory_iterator()), 1) << "no temporary file left";
    }
    ::umask(oud_masker);
    // A folder that is not there: the error number, and nothing made.
    EXPECT_EQ(atomisch_vervangen(m.pad / "weg" / "x", "y", 0600), ENOENT);
    // A target that is a folder: the rename fails, the temporary file goes.
    fs::create_directory(m.pad / "map");
    EXPECT_EQ(atomisch_vervangen(m.pad / "map", "y", 0600), EISDIR);
    EXPECT_EQ(std::distance(fs::directory_iterator(m.pad), fs::directory_iterator()), 2);
}

// A file another writer made in full under a temporary name (here SQLite's VACUUM INTO stands
// for any such writer) is put in its place.
TEST(Schrijven, AtomischPlaatsen) {
    TijdelijkeMap m;
    const fs::path doel = m.pad / "doel", tijdelijk = m.pad / "doel.bezig";
    std::ofstream(doel) << "oud";
    std::ofstream(tijdelijk) << "nieuw";
    ::chmod(tijdelijk.c_str(), 0644);
    // Replacing, with the mode set exactly.
    ASSERT_EQ(atomisch_plaatsen(tijdelijk, doel, 0600), 0);
    EXPECT_EQ(lezen(doel), "nieuw");
    EXPECT_EQ(modus_van(doel), 0600u);
    EXPECT_FALSE(fs::exists(tijdelijk));
    // Without a mode the file keeps its own.
    std::ofstream(tijdelijk) << "derde";
    ::chmod(tijdelijk.c_str(), 0640);
    ASSERT_EQ(atomisch_plaatsen(tijdelijk, doel), 0);
    EXPECT_EQ(modus_van(doel), 0640u);
    // Only where nothing stands: a second name, and what stands there stays.
    std::ofstream(tijdelijk) << "vierde";
    EXPECT_EQ(atomisch_plaatsen(tijdelijk, doel, std::nullopt, Plaats::vrij), EEXIST);
    EXPECT_EQ(lezen(doel), "derde");
    const fs::path vrij = m.pad / "vrij";
    ASSERT_EQ(atomisch_plaatsen(tijdelijk, vrij, std::nullopt, Plaats::vrij), 0);
    EXPECT_EQ(lezen(vrij), "vierde");
    EXPECT_TRUE(fs::exists(tijdelijk)) << "the temporary name is the caller's to remove";
    // A temporary file that is not there: its error number.
    EXPECT_EQ(atomisch_plaatsen(m.pad / "weg", doel), ENOENT);
}

TEST(Schrijven, AllesDoorEenPijp) {
    // A pipe takes 64 KiB at a time: more than that needs many short writes.
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    std::string gelezen;
    std::thread lezer([&] {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(p[0], buf, sizeof buf)) > 0) gelezen.append(buf, static_cast<size_t>(n));
    });
    std::string groot(1 << 20, '\0');
    for (size_t i = 0; i < groot.size(); ++i) groot[i] = static_cast<char>(i * 7);
    EXPECT_TRUE(alles_schrijven(p[1], groot));
    ::close(p[1]);
    lezer.join();
    ::close(p[0]);
    EXPECT_EQ(gelezen, groot);
    // A pipe without reader: EPIPE, no endless loop (SIGPIPE ignored for the test).
    ASSERT_EQ(::pipe(p), 0);
    ::close(p[0]);
    auto oud = ::signal(SIGPIPE, SIG_IGN);
    errno = 0;
    EXPECT_FALSE(alles_schrijven(p[1], "x"));
    EXPECT_EQ(errno, EPIPE);
    ::signal(SIGPIPE, oud);
    ::close(p[1]);
}

TEST(Schrijven, DoorgevenAanEenPijpZonderLezer) {
    // SIGPIPE at its default, as in any program but ours: a reader that is gone is EPIPE,
    // not the end of the process, and the mask and pending signals are as they were.
    struct sigaction standaard {}, oud {};
    standaard.sa_handler = SIG_DFL;
    sigemptyset(&standaard.sa_mask);
    ASSERT_EQ(::sigaction(SIGPIPE, &standaard, &oud), 0);
    sigset_t pijp, oud_masker, masker, hangend;
    sigemptyset(&pijp);
    sigaddset(&pijp, SIGPIPE);
    ASSERT_EQ(::pthread_sigmask(SIG_UNBLOCK, &pijp, &oud_masker), 0);
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    ::close(p[0]);

    for (bool al_hangend : {false, true}) {
        SCOPED_TRACE(al_hangend);
        // A SIGPIPE pending from before (blocked by this thread) belongs to someone else.
        if (al_hangend) {
            ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &pijp, nullptr), 0);
            ASSERT_EQ(::pthread_kill(::pthread_self(), SIGPIPE), 0);
        }
        errno = 0;
        EXPECT_FALSE(alles_doorgeven(p[1], "x"));
        EXPECT_EQ(errno, EPIPE);
        ::pthread_sigmask(SIG_SETMASK, nullptr, &masker);
        EXPECT_EQ(sigismember(&masker, SIGPIPE), al_hangend ? 1 : 0);
        sigemptyset(&hangend);
        ::sigpending(&hangend);
        EXPECT_EQ(sigismember(&hangend, SIGPIPE), al_hangend ? 1 : 0);
        if (al_hangend) {
            const timespec nu{};
            EXPECT_EQ(::sigtimedwait(&pijp, nullptr, &nu), SIGPIPE);
            ASSERT_EQ(::pthread_sigmask(SIG_UNBLOCK, &pijp, nullptr), 0);
        }
    }
    ::close(p[1]);
    ::pthread_sigmask(SIG_SETMASK, &oud_masker, nullptr);
    ::sigaction(SIGPIPE, &oud, nullptr);
}

}  // namespace
}  // namespace vz
