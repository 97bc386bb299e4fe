// Filling one recipient's mail: the seventeen placeholders, the footer and the unsubscribe
// line, the same for the preview, the test mail and every sent mail; beside it the
// placeholder catalogue of the compose screen, the map of unsubscribed addresses and the
// condition that leaves out documents still being created.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bulkmail/bulkmail.h"

namespace vz {

struct IngevuldeMail {
    std::string onderwerp;             // placeholders filled with their plain values
    std::string html;                  // text, footer and unsubscribe line, values HTML-escaped
    std::vector<std::string> onbekend;  // names that are none of the codes, in order of appearance
    std::vector<std::string> leeg;      // codes whose value is empty for this recipient
};

// Never fails: a lookup that fails leaves its values empty (amount 0, year 0).
IngevuldeMail bulkmail_invullen(Db& db, const BulkmailInhoud& inhoud, const BulkmailOntvanger& ontvanger);

// (code, description in the thread's language), in the order the screen lists them.
std::vector<std::pair<std::string, std::string>> bulkmail_velden();

// Unsubscribed addresses keyed by their Unicode lower case (naar_kleine_letters), the one rule
// every comparison of addresses uses: (AfgemeldOp, Reden).
using AfgemeldeAdressen = std::unordered_map<std::string, std::pair<std::string, std::string>>;
Uitkomst<AfgemeldeAdressen> afgemelde_adressen(Db& db);

// "AND NOT EXISTS (...)" over table cards under `alias` when table cardsindemaak exists, so
// documents still being created stay out; else the empty text. A schema that cannot be read
// is that failure.
Uitkomst<std::string> niet_in_aanmaak_voorwaarde(Db& db, std::string_view alias);

}  // namespace vz
