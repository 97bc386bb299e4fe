// The sleep lock against a stand-in for logind on a bus of the test's own: what is asked,
// that the lock lasts exactly as long as the hold, and nothing where nobody answers.
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/slaapblokkade.h"
#include "sleutelring.h"  // PriveBus
#include "tools/afwachten.h"
#include "tools/variabele.h"

namespace vz {
namespace {

// logind's Manager.Inhibit on a bus: each call is recorded and answered with the writing end
// of a pipe, whose reading end the stand-in keeps to see when the caller lets go.
class NepLogind {
public:
    bool starten(const std::string& adres) {
        context_ = g_main_context_new();
        g_main_context_push_thread_default(context_);
        GError* e = nullptr;
        bus_ = g_dbus_connection_new_for_address_sync(
            adres.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &e);
        bool ok = bus_ != nullptr;
        if (ok) {
            GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(
                "<node><interface name='org.freedesktop.login1.Manager'><method name='Inhibit'>"
                "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
                "<arg type='s' direction='in'/><arg type='h' direction='out'/></method></interface></node>",
                nullptr);
            static const GDBusInterfaceVTable tabel = {&NepLogind::oproep, nullptr, nullptr, {}};
            ok = g_dbus_connection_register_object(bus_, "/org/freedesktop/login1", info->interfaces[0], &tabel, this,
                                                   nullptr, nullptr) > 0;
            g_dbus_node_info_unref(info);
            GVariant* r = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", "org.freedesktop.login1", 4u), nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            ok = ok && r;
            if (r) g_variant_unref(r);
        }
        if (e) g_error_free(e);
        g_main_context_pop_thread_default(context_);
        if (!ok) return false;
        lus_ = std::thread([this] {
            g_main_context_push_thread_default(context_);
            while (!stop_) g_main_context_iteration(context_, FALSE), std::this_thread::sleep_for(std::chrono::milliseconds(2));
            g_main_context_pop_thread_default(context_);
        });
        return true;
    }
    ~NepLogind() {
        stop_ = true;
        if (lus_.joinable()) lus_.join();
        if (bus_) g_object_unref(bus_);
        if (context_) g_main_context_unref(context_);
        for (int fd : lees_) ::close(fd);
    }
    std::vector<std::vector<std::string>> vragen() {
        std::lock_guard l(slot_);
        return vragen_;
    }
    // Locks still held: pipes whose writing end the caller has not closed yet.
    int vastgehouden() {
        std::lock_guard l(slot_);
        int n = 0;
        for (int fd : lees_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) == 0) ++n;  // no end of file yet
        }
        return n;
    }

private:
    static void oproep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* args,
                       GDBusMethodInvocation* aanroep, gpointer zelf_p) {
        auto* zelf = static_cast<NepLogind*>(zelf_p);
        const gchar *wat, *wie, *waarom, *soort;
        g_variant_get(args, "(&s&s&s&s)", &wat, &wie, &waarom, &soort);
        int buis[2];
        if (::pipe(buis) != 0) return g_dbus_method_invocation_return_error(aanroep, G_IO_ERROR, G_IO_ERROR_FAILED, "pipe");
        GUnixFDList* lijst = g_unix_fd_list_new();
        const int index = g_unix_fd_list_append(lijst, buis[1], nullptr);
        ::close(buis[1]);
        {
            std::lock_guard l(zelf->slot_);
            zelf->vragen_.push_back({wat, wie, waarom, soort});
            zelf->lees_.push_back(buis[0]);
        }
        g_dbus_method_invocation_return_value_with_unix_fd_list(aanroep, g_variant_new("(h)", index), lijst);
        g_object_unref(lijst);
    }

    GMainContext* context_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    std::thread lus_;
    std::atomic<bool> stop_{false};
    std::mutex slot_;
    std::vector<std::vector<std::string>> vragen_;
    std::vector<int> lees_;
};

// The system bus is found once per process: each case runs as a test program of its own.
TEST(Slaapblokkade, LogindHoudtHemVastZolangDeBlokkadeLeeft) {
    const fs::path map = fs::temp_directory_path() / ("vz-logind-" + std::to_string(::getpid()));
    fs::remove_all(map);
    fs::create_directories(map);
    PriveBus bus;
    if (!bus.starten(map)) GTEST_SKIP() << "dbus-daemon ontbreekt";
    test::Omgeving systeem("DBUS_SYSTEM_BUS_ADDRESS", bus.adres());
    NepLogind logind;
    ASSERT_TRUE(logind.starten(bus.adres()));

    auto blokkade = logind_slaap_blokkeren("Werken van buitenaf staat aan");
    ASSERT_TRUE(blokkade);
    EXPECT_EQ(logind.vragen(),
              (std::vector<std::vector<std::string>>{{"sleep", "VELDORIX ZEV", "Werken van buitenaf staat aan", "block"}}));
    EXPECT_EQ(logind.vastgehouden(), 1);
    blokkade.reset();
    EXPECT_TRUE(test::afwachten([&] { return logind.vastgehouden() == 0; }));
    fs::remove_all(map);
}

TEST(Slaapblokkade, NietsWaarNiemandAntwoordt) {
    // A bus without logind on it, and no bus at all.
    const fs::path map = fs::temp_directory_path() / ("vz-geenlogind-" + std::to_string(::getpid()));
    fs::remove_all(map);
    fs::create_directories(map);
    PriveBus bus;
    if (!bus.starten(map)) GTEST_SKIP() << "dbus-daemon ontbreekt";
    {
        test::Omgeving systeem("DBUS_SYSTEM_BUS_ADDRESS", bus.adres());
        EXPECT_EQ(logind_slaap_blokkeren("proef"), nullptr);
    }
    fs::remove_all(map);
}

TEST(Slaapblokkade, NietsZonderBus) {
    test::Omgeving systeem("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vz-geen-bus");
    EXPECT_EQ(logind_slaap_blokkeren("proef"), nullptr);
}

}  // namespace
}  // namespace vz
