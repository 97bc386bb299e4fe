// The send opdrachten: `mail_versturen` (prepare under the state lock, deliver without it,
// log under it again), and the two settings tests `mail_testen` and `mail_testmail`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "kern/dispatcher.h"

namespace vz {

// What the mail arms need of modules above them, set once at start-up.
struct MailBuren {
    // The session still creating a document, nothing once it is saved.
    std::function<Uitkomst<std::optional<std::string>>(Db&, std::int64_t)> onaf_sessie;
};
void mail_buren_zetten(MailBuren b);

// The sequence of `mail_versturen` with `args`: with `document_controle` a document still
// being created by another session is refused first; the log row is written with the
// caller's name; with `melden` a sent document mail asks for the notice "factuur".
// Answers {aan, via} or one message (a failed delivery is logged, then answered).
Uitkomst<Json> mail_versturen_uitvoeren(Opdracht& op, const Json& args, bool document_controle, bool melden);

// mail_versturen, mail_testen, mail_testmail.
void registreer_mail_versturen(ArmRegister& r);

}  // namespace vz
