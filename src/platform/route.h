// The one routing rule by which desktop work reaches data, and the rights check.
//
// On a computer that holds the database an opdracht runs in this process through the
// dispatcher, with this window's own caller record; on a linked workstation it is
// forwarded to the main computer; with neither the answer is the text that says why no
// data can be reached. The database is looked at first: a computer that holds the
// database never forwards. The routing adds nothing: no retry, no logging, no change of
// the arguments. Texts follow the calling thread's language (a direct command sets it
// from its `taal` before it calls here).
//
// The two roads it does not own (running here, forwarding) are the state's own
// (`PlatformStaat::lokale_weg`, `doorstuur_weg`). Any thread may call these; they take no
// lock of their own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kern/uitkomst.h"
#include "platform/staat.h"

namespace vz {

// Runs one opdracht along the routing. The two names are one operation: the second is
// for tasks that hold a shared handle of the state beyond the command call.
Uitkomst<Json> opdracht_lokaal_of_hoofd(const PlatformStaat& staat, std::string_view naam, const Json& args);
Uitkomst<Json> opdracht_route_uitvoeren(const std::shared_ptr<PlatformStaat>& staat, std::string_view naam,
                                        const Json& args);

// "Deze werkplek is nog niet gekoppeld aan een hoofdcomputer.", in the thread's language.
std::string niet_gekoppeld_tekst();

// Asks the opdracht `rechten_eis` {"wat": recht} along the routing. Succeeds at once when
// neither a database nor a link is there. A message text is the refusal, unchanged.
Uitkomst<void> rechten_eis(const PlatformStaat& staat, std::string_view recht);

}  // namespace vz
