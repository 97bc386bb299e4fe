// The direct commands of the general documents, and the fetch that the document mail and
// the reminder sending share with them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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

// `algemeen_document_open` and `algemeen_document_bewaar`.
void registreer_direct_mail(DirectRegister& r);

}  // namespace vz
