// Preparation of an outgoing mail: the arguments of a send request become one
// self-contained UitgaandeMail (settings, password, sender, recipients, blind copy, subject,
// cleaned body, attachment bytes, company, kind).
//
// Runs under the state lock (it reads the settings, the credential store, the company and
// the general documents); what it returns refers to nothing shared, so delivery can run
// after the lock is released and the log row is written from the same record afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/diensten.h"
#include "kern/uitkomst.h"
#include "mail/uitgaand.h"
#include "platform/sleutelbos.h"

namespace vz {

// The addresses of a To text: split at "," and ";", each piece trimmed, leading "<" and
// trailing ">" removed and trimmed again; empty pieces dropped, order and duplicates kept.
// "Name <a@b>" keeps "Name <a@b", which the address test then refuses.
std::vector<std::string> adressen_splitsen(std::string_view tekst);

// The addresses joined by ", ", as the log, the answers and the mail service show them.
std::string adressen_samenvoegen(const std::vector<std::string>& adressen);

// Normal mode (every sender but the two settings tests): the stored settings and password;
// the method must send by itself, the recipients must be there and plausible, a blind copy
// is added when asked. Test mode: the settings and password as typed on the settings
// screen, no recipient checks and no blind copy. The first refusal is the answer.
Uitkomst<UitgaandeMail> mail_voorbereiden(Db& db, const VoorgelezenSleutels& vooraf, const Json& args, bool testmodus);

// "{a} is not a valid email address." in the request's language.
std::string ongeldig_adres_tekst(std::string_view adres);

}  // namespace vz
