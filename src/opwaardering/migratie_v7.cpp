// Step 6 -> 7: the register of documents in creation.
//
// A new document gets its row in `cards` at once; while it has a row in `cardsindemaak` it is
// still being created by the session named there, and lists, reports and sending leave it
// out. Deleting the document deletes its row; deleting the quote it came from empties
// `UitOfferte`.
#include <fmt/format.h>

#include "opwaardering/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v7(Db& db) {
    auto mis = [](const char* context, const std::string& e) {
        return fout(fmt::format("Documenten in de maak ({}): {}", context, e));
    };
    if (auto r = db.exec(R"sql(
CREATE TABLE cardsindemaak (
  CardsHandle INTEGER PRIMARY KEY REFERENCES cards (CardsHandle) ON DELETE CASCADE,
  Sessie TEXT NOT NULL CHECK (Sessie <> ''),
  UitOfferte INTEGER REFERENCES cards (CardsHandle) ON DELETE SET NULL,
  Begonnen TEXT NOT NULL
) STRICT;
)sql");
        !r)
        return mis("nieuwe tabel", r.error());
    if (auto r = db.exec("PRAGMA user_version = 7"); !r) return mis("versie", r.error());
    return Json{{"versie", 7}};
}

}  // namespace vz
