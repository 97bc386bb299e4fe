// The test's own hand on the schema of a connection that a module gets: a fixture that makes an
// older or a broken file (a table dropped, a trigger that refuses) lifts the lock on schema
// changes (Db::schema_vergrendelen) for the statements of its own scope, and puts it back.
#pragma once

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

}  // namespace vz::test
