#include "platform/slaapblokkade.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <string>

namespace vz {

namespace {

// The descriptor logind handed out; closing it ends the lock.
class LogindBlokkade final : public Slaapblokkade {
public:
    explicit LogindBlokkade(int fd) : fd_(fd) {}
    ~LogindBlokkade() override { ::close(fd_); }

private:
    int fd_;
};

constexpr int TIJDSLIMIET_MS = 2000;

}  // namespace

std::unique_ptr<Slaapblokkade> logind_slaap_blokkeren(std::string_view waarom) {
    GError* fout = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &fout);
    if (!bus) {
        if (fout) g_error_free(fout);
        return nullptr;
    }
    const std::string reden(waarom);
    GUnixFDList* uit = nullptr;
    // No auto-start: a logind that is not running is not started for us, and the call fails
    // at once instead of waiting for its time limit.
    GVariant* antwoord = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Inhibit",
        g_variant_new("(ssss)", "sleep", "VELDORIX ZEV", reden.c_str(), "block"), G_VARIANT_TYPE("(h)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, TIJDSLIMIET_MS, nullptr, &uit, nullptr, &fout);
    g_object_unref(bus);
    if (!antwoord) {
        if (fout) g_error_free(fout);
        if (uit) g_object_unref(uit);
        return nullptr;
    }
    gint32 index = -1;
    g_variant_get(antwoord, "(h)", &index);
    g_variant_unref(antwoord);
    int fd = -1;
    if (uit && index >= 0) fd = g_unix_fd_list_get(uit, index, nullptr);  // a duplicate of ours
    if (uit) g_object_unref(uit);
    if (fd < 0) return nullptr;
    return std::make_unique<LogindBlokkade>(fd);
}

}  // namespace vz
