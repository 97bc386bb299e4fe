// The direct commands of the general documents, and the fetch that the document mail and
// the reminder sending share with them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"
#include "mail/uitgaand.h"
#include "platform/direct.h"

namespace vz {

struct PlatformStaat;

// Fetches each general document with the opdracht `algemeen_document` along the routing,
// in the order of the ids; the first failure is the answer.
Uitkomst<std::vector<MailBijlage>> algemene_documenten_ophalen(const PlatformStaat& staat,
                                                                const std::vector<std::int64_t>& ids);

// A fresh mail folder under the temporary kind "mail", named by the time since 1970 in
// milliseconds (nanoseconds with `nanoseconden`; 0 before 1970), with its parents.
// Failure: "Temporary folder: {e}".
Uitkomst<std::filesystem::path> mailmap_maken(bool nanoseconden = false);
// Hands a mail file to the desktop, which opens it in the mail program; failure: "There is
// no mail program that opens .eml files (such as Outlook or Thunderbird).", the desktop's
// own text dropped.
Uitkomst<void> eml_openen(const std::string& pad);
// A mail with its attachments in memory for the mail program: a fresh mail folder, the
// draft written there as `bestandsnaam` ("E-mail klaarzetten: {e}"), and opened. Answers
// the path of the mail file.
Uitkomst<std::string> eml_klaarzetten(std::string_view aan, std::string_view onderwerp, std::string_view tekst,
                                      const std::vector<MailBijlage>& bijlagen, std::string_view bestandsnaam);

// `algemeen_document_open` and `algemeen_document_bewaar`.
void registreer_direct_mail(DirectRegister& r);

}  // namespace vz
