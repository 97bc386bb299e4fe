/*
 * Shows a desktop notification by having gdbus call the notification service on the session bus.
 * gdbus parses its arguments as GVariant text, so gvariant_tekst turns each free text into a
 * quoted literal first.
 */
#include "agenda/aandacht.h"

#include <cstdio>

#include "mail/systeemmails.h"
#include "platform/direct.h"
#include "platform/omgeving.h"
#include "platform/proces.h"

namespace vz {

namespace {

Uitkomst<Json> aandacht(DirectContext& c) {
    auto titel = c.args.tekst("titel");
    if (!titel) return fout(titel.error());
    // The body may hold a little markup, which the service reads: the texts come from the
    // user's appointments, so they go as text.
    auto tekst = c.args.tekst("tekst");
    if (!tekst) return fout(tekst.error());
    // Without a session bus or gdbus the answer is false, not an error.
    if (!omgevingswaarde("DBUS_SESSION_BUS_ADDRESS") || !programma_bestaat("gdbus")) return Json(false);
    auto s = programma_starten({"gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                                "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.Notify",
                                gvariant_tekst("VELDORIX ZEV"), "uint32 0", gvariant_tekst(""), gvariant_tekst(*titel),
                                gvariant_tekst(html_escape(*tekst)), "@as []", "@a{sv} {}", "int32 -1"});
    return Json(static_cast<bool>(s));
}

}  // namespace

std::string gvariant_tekst(std::string_view s) {
    std::string uit = "\"";
    for (unsigned char c : s) {
        // A bare quote would end the literal early and a bare backslash would start an escape: a"b
        // becomes "a\"b".
        if (c == '\\' || c == '"') {
            uit += '\\';
            uit += static_cast<char>(c);
        } else if (c == '\n') {
            uit += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            uit += b;
        } else {
            uit += static_cast<char>(c);
        }
    }
    return uit + "\"";
}

void registreer_direct_aandacht(DirectRegister& r) { r.voeg_toe("aandacht", DirectSoort::Blokkerend, aandacht, true); }

}  // namespace vz
