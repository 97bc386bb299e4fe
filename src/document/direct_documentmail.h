// Sending one sales document by e-mail from the preview: `document_mail` hands a mail file
// with the document's PDF to the user's mail program, `document_versturen` sends the PDF
// directly with the opdracht `mail_versturen`. The PDF is made on the computer of the
// window, from the same HTML as the preview; data and sending go along the routing, so on a
// workstation the main computer sends and logs.
#pragma once

#include "platform/direct.h"

namespace vz {

// document_mail, document_versturen.
void registreer_direct_documentmail(DirectRegister& r);

}  // namespace vz
