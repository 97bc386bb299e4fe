// The mails the system makes itself: the settings tests, the password code and the support
// copy of the database. Each becomes an UitgaandeMail under the state lock; delivery is
// mail_afleveren, without it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/diensten.h"
#include "kern/uitkomst.h"
#include "mail/uitgaand.h"
#include "platform/sleutelbos.h"

namespace vz {

// "&", "<" and ">" as entities, in that order; nothing else.
std::string html_escape(std::string_view s);
// The escaped label, ": ", the escaped value and "<br>".
std::string supportregel(std::string_view label, std::string_view waarde);

// A system mail (the password code): always through the mail service, from "VELDORIX ZEV"
// without an address, for the lowest company; the HTML is used as it is. Never fails.
UitgaandeMail systeemmail_opbouwen(Db& db, std::string aan, std::string onderwerp, std::string html);

// The support copy: the zip (at most 7,815,170 bytes) to the maker's support address
// through the mail service, with `antwoord` (trimmed, checked) as the reply address and
// `bericht` escaped. Texts are Dutch whatever the request's language.
Uitkomst<UitgaandeMail> supportmail_opbouwen(Db& db, const Json& args, const std::string& zipnaam,
                                             std::vector<std::uint8_t> zip, std::uint64_t database_grootte);
inline constexpr std::size_t SUPPORTZIP_MAX = 7'815'170;

// The connection test of a mail prepared in test mode: the text to show, or the message. Each
// read and write waits at most TEST_LEESTIJD (a server that stops answering gives the
// time-out's message); the sign-off is not waited for.
inline constexpr std::chrono::milliseconds TEST_LEESTIJD = std::chrono::seconds(20);
Uitkomst<std::string> mail_testen(const UitgaandeMail& mail);
// The test mail from the settings as typed, to `aan` or else the sender address.
Uitkomst<UitgaandeMail> mail_testmail(Db& db, const VoorgelezenSleutels& vooraf, const Json& args);

}  // namespace vz
