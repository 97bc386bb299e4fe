// Replays arbitrary bytes as a legacy dump into an in-memory database. Besides crashes and
// hangs it fails on anything reaching SQLite other than creating, dropping and filling tables.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "overname/dump.h"

namespace {

int alleen_tabellen(void*, int actie, const char* a, const char*, const char*, const char*) {
    switch (actie) {
        case SQLITE_CREATE_TABLE:
        case SQLITE_DROP_TABLE:
        case SQLITE_INSERT:
        case SQLITE_TRANSACTION:
            return SQLITE_OK;
        // CREATE and DROP TABLE write the schema table and read it back.
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
        case SQLITE_READ:
            if (a && (std::strcmp(a, "sqlite_master") == 0 || std::strcmp(a, "sqlite_schema") == 0 ||
                      std::strcmp(a, "sqlite_temp_master") == 0))
                return SQLITE_OK;
            if (actie == SQLITE_DELETE) return SQLITE_OK;  // DROP TABLE empties the table first
            break;
        default:
            break;
    }
    std::fprintf(stderr, "ongevraagde SQL-actie %d op %s\n", actie, a ? a : "-");
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto db = vz::Db::geheugen();
    if (!db) return 0;
    sqlite3_set_authorizer(db->ruw(), alleen_tabellen, nullptr);
    (void)vz::is_mysql_dump({data, size});
    (void)vz::mysql_dump_inlezen({data, size}, *db, [](float) {});
    return 0;
}
