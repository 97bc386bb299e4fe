// The window's request for the user's attention (the reminder panel asks for it when a new
// reminder comes while the window has no focus): on this desktop a notification through the
// session bus's org.freedesktop.Notifications.
#pragma once

#include <string>
#include <string_view>

namespace vz {

class DirectRegister;

// A text as a GVariant string literal, as gdbus reads its arguments: in double quotes, with
// the backslash, the double quote and the control characters escaped.
std::string gvariant_tekst(std::string_view s);

// The direct command `aandacht` {titel, tekst, taal}: starts the notification when a session
// bus is named and gdbus is there and answers true; answers false when there is none. A
// notification service that does not answer leaves nothing behind: gdbus is not waited for.
void registreer_direct_aandacht(DirectRegister& r);

}  // namespace vz
