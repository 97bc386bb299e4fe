// What the payments module gives the document data: the reminder values and the online
// payment link with its QR setting. The program puts it among its document providers.
#pragma once

#include <memory>

#include "document/document_gegevens.h"

namespace vz {

std::shared_ptr<const DocumentBlokLeverancier> betaal_documentblokken();

}  // namespace vz
