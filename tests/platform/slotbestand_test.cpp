// Lock files: refused to a second holder in this process and in another, released on destruction,
// never handed to a started child.
#include "platform/slotbestand.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

namespace vz {
namespace {

namespace fs = std::filesystem;

struct Map {
    fs::path pad;
    Map() {
        char sjabloon[] = "/tmp/vz_slot_XXXXXX";
        pad = ::mkdtemp(sjabloon);
    }
    ~Map() {
        std::error_code e;
        fs::remove_all(pad, e);
    }
};

// Runs the probe in a child process and gives its exit code (the child's own view of the lock).
int in_ander_proces(const std::function<int()>& probe) {
    pid_t p = ::fork();
    if (p == 0) ::_exit(probe());
    int status = 0;
    ::waitpid(p, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// 0: the OFD lock was free, 1: taken by someone else, 2: the probe itself failed.
int ofd_vrij(const fs::path& pad) {
    int fd = ::open(pad.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return 2;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    int r = ::fcntl(fd, F_OFD_SETLK, &fl);
    int e = errno;
    ::close(fd);
    if (r == 0) return 0;
    return (e == EAGAIN || e == EACCES) ? 1 : 2;
}

int flock_vrij(const fs::path& pad) {
    int fd = ::open(pad.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 2;
    int r = ::flock(fd, LOCK_EX | LOCK_NB);
    int e = errno;
    ::close(fd);
    if (r == 0) return 0;
    return e == EWOULDBLOCK ? 1 : 2;
}

TEST(Slotbestand, OfdTweedeSlotInDitProcesGeweigerd) {
    Map m;
    const fs::path pad = m.pad / "db.sqlite-kern";
    auto eerste = ofd_slot_nemen(pad.string());
    ASSERT_TRUE(eerste);
    EXPECT_TRUE(eerste->vast());
    auto tweede = ofd_slot_nemen(pad.string());
    ASSERT_FALSE(tweede);
    EXPECT_EQ(tweede.error().soort, Slotfout::Soort::Bezet);
    // The file was made, empty, and stays after the lock is gone.
    EXPECT_EQ(fs::file_size(pad), 0u);
    eerste = std::unexpected(Slotfout{Slotfout::Soort::Openen, 0});
    EXPECT_TRUE(fs::exists(pad));
    EXPECT_TRUE(ofd_slot_nemen(pad.string()));
}

TEST(Slotbestand, OfdSlotGezienDoorAnderProcesEnVrijNaAfloop) {
    Map m;
    const fs::path pad = m.pad / "db.sqlite-kern";
    {
        auto slot = ofd_slot_nemen(pad.string());
        ASSERT_TRUE(slot);
        EXPECT_EQ(in_ander_proces([&] { return ofd_vrij(pad); }), 1);
        EXPECT_EQ(in_ander_proces([&] { return ofd_slot_nemen(pad.string()) ? 0 : 1; }), 1);
    }
    EXPECT_EQ(in_ander_proces([&] { return ofd_vrij(pad); }), 0);
}

TEST(Slotbestand, OfdFoutenPerSoort) {
    Map m;
    auto geen_map = ofd_slot_nemen((m.pad / "ontbreekt" / "x-kern").string());
    ASSERT_FALSE(geen_map);
    EXPECT_EQ(geen_map.error().soort, Slotfout::Soort::Openen);
    EXPECT_EQ(geen_map.error().fout, ENOENT);
}

TEST(Slotbestand, FlockOpMapGezienDoorAnderProcesEnVrijNaAfloop) {
    Map m;
    {
        auto slot = flock_slot_wachten(m.pad.string());
        ASSERT_TRUE(slot);
        EXPECT_EQ(in_ander_proces([&] { return flock_vrij(m.pad); }), 1);
    }
    EXPECT_EQ(in_ander_proces([&] { return flock_vrij(m.pad); }), 0);
}

TEST(Slotbestand, FlockMaaktBestandMetRechten) {
    Map m;
    const fs::path pad = m.pad / "sleutelbos.slot";
    const mode_t oud = ::umask(0);
    auto slot = flock_slot_wachten(pad.string(), 0600);
    ::umask(oud);
    ASSERT_TRUE(slot);
    struct stat st {};
    ASSERT_EQ(::stat(pad.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(in_ander_proces([&] { return flock_vrij(pad); }), 1);
    auto zonder = flock_slot_wachten((m.pad / "ontbreekt").string());
    ASSERT_FALSE(zonder);
    EXPECT_EQ(zonder.error().soort, Slotfout::Soort::Openen);
}

TEST(Slotbestand, NietGeerfdDoorGestartProgramma) {
    // A program started while the lock is held must not keep it once this holder lets go:
    // the descriptor is close-on-exec.
    Map m;
    const fs::path pad = m.pad / "db.sqlite-kern";
    auto slot = ofd_slot_nemen(pad.string());
    ASSERT_TRUE(slot);
    // The pipe is close-on-exec too: its end of file tells that the child has reached exec.
    int pijp[2];
    ASSERT_EQ(::pipe2(pijp, O_CLOEXEC), 0);
    pid_t p = ::fork();
    if (p == 0) {
        ::close(pijp[0]);
        ::execl("/bin/sleep", "sleep", "5", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(p, 0);
    ::close(pijp[1]);
    char c;
    while (::read(pijp[0], &c, 1) < 0 && errno == EINTR) {
    }
    ::close(pijp[0]);
    slot = std::unexpected(Slotfout{Slotfout::Soort::Openen, 0});
    EXPECT_EQ(in_ander_proces([&] { return ofd_vrij(pad); }), 0);
    ::kill(p, SIGKILL);
    ::waitpid(p, nullptr, 0);
}

}  // namespace
}  // namespace vz
