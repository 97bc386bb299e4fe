// The direct command `herinnering_versturen`: one reminder letter with its invoice by mail
// (directly or through the user's mail program), as one PDF in the Documents folder, or on
// paper; then the step is recorded on the invoice.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/direct.h"

namespace vz {

// One PDF per invoice: the two files joined into the letter's file, the letter's pages first,
// then the invoice's file removed. The joined file replaces the letter atomically; any
// failure (joining, writing) leaves both files as they were.
void brief_en_factuur_samenvoegen(const std::filesystem::path& brief, const std::vector<std::uint8_t>& brief_pdf,
                                  const std::filesystem::path& factuur, const std::vector<std::uint8_t>& factuur_pdf);

void registreer_direct_herinnering(DirectRegister& r);

}  // namespace vz
