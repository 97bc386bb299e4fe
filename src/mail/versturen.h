// The send opdrachten: `mail_versturen` (prepare under the state lock, deliver without it,
// log under it again), and the two settings tests `mail_testen` and `mail_testmail`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kern/dispatcher.h"
#include "mail/uitgaand.h"

namespace vz {

// What the mail arms need of modules above them (Diensten::mail).
struct MailBuren {
    // Refuses a document that another session is still creating (the sales module's check).
    std::function<Uitkomst<void>(Db&, std::int64_t, std::string_view)> nog_in_aanmaak;
};

// The sequence of `mail_versturen` with `args`: with `document_controle` a document still
// being created by another session is refused first; the log row is written with the
// caller's name; with `melden` a sent document mail asks for the notice "factuur".
// Answers {aan, via} or one message (a failed delivery is logged, then answered).
Uitkomst<Json> mail_versturen_uitvoeren(Opdracht& op, const Json& args, bool document_controle, bool melden);

// Delivers without the state lock, then logs the attempt under it with the caller's name.
// The delivery's message, or the lock's text when the log row cannot be written (the mail
// then went out unlogged).
Uitkomst<void> mail_afleveren_en_loggen(Opdracht& op, const UitgaandeMail& mail);

// mail_versturen, mail_testen, mail_testmail.
void registreer_mail_versturen(ArmRegister& r);

}  // namespace vz
