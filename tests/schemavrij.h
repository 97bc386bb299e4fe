// The test's own hand on the schema of a connection that a module gets: a fixture that makes an
// older or a broken file (a table dropped, a trigger that refuses) lifts the lock on schema
// changes (Db::schema_vergrendelen) for the statements of its own scope, and puts it back.
#pragma once

#include <sqlite3.h>

#include <cstring>

#include "db/db.h"

namespace vz::test {

class SchemaVrij {
public:
    explicit SchemaVrij(Db& db) : db_(db), was_(db.schema_vergrendeld()) { db_.schema_vergrendelen(false); }
    ~SchemaVrij() {
        if (was_) db_.schema_vergrendelen();
    }
    SchemaVrij(const SchemaVrij&) = delete;
    SchemaVrij& operator=(const SchemaVrij&) = delete;

private:
    Db& db_;
    bool was_;
};

// One script of the test's own, with the lock lifted while it runs.
inline Uitkomst<void> schema_sql(Db& db, std::string_view sql) {
    SchemaVrij vrij(db);
    return db.exec(sql);
}

// From here on the connection cannot read its schema's version: every question about its
// tables or columns fails, while the statements of the module still run. SQLite's authorizer
// refuses the pragma (in place of the connection's own, so the connection serves the rest of
// its test only).
inline void schemavragen_laten_mislukken(Db& db) {
    sqlite3_set_authorizer(
        db.ruw(),
        [](void*, int actie, const char* a3, const char*, const char*, const char*) {
            return actie == SQLITE_PRAGMA && a3 && std::strcmp(a3, "schema_version") == 0 ? SQLITE_DENY : SQLITE_OK;
        },
        nullptr);
    db.cache_legen();
}

}  // namespace vz::test
