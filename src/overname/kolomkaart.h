// Copying the tables of a legacy source into a new database of the newest legacy structure.
//
// The source is attached as schema "b"; the target is "main". Tables and columns are matched by
// name without regard to ASCII case; every table is copied by one INSERT OR IGNORE … SELECT, so
// no row passes through the program. Columns the target has and the source lacks get a default
// chosen by their kind (from the column map) or their declared type; NOT NULL columns whose
// source value is NULL get it through COALESCE. Rows that break a constraint of the new
// structure are skipped by SQLite; the report shows the difference between `bron` and `over`.
//
// The column map lists columns the older product added at run time, with a kind: "text",
// "integer", "boolean", "datetime", "float" or "blob". Entries carry a condition over the
// product's build symbols ("VELDORIXQZ" and "SQLITE" are defined; "!X" negates).
//
// Every name read from a file reaches SQL only quoted by sql_naam_quoten.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/db.h"

namespace vz {

std::string_view kolomkaart_json();

struct KolomRecord {
    std::string naam;
    std::string type;  // declared type, lower case
    bool niet_null = false;
    bool sleutel = false;
};

// (lower-case table, lower-case column) -> kind
using Soortkaart = std::map<std::pair<std::string, std::string>, std::string>;

// The report lists the copy fills (members of the takeover report).
struct Kopieverslag {
    Json tabellen = Json::array();
    Json niet_in_bron = Json::array();
    Json tabellen_weg = Json::array();
    Json kolommen_weg = Json::array();
    std::int64_t kolommen_nieuw = 0;
    Json fouten = Json::array();
};

bool voorwaarde_geldt(std::string_view voorwaarde);
// The default expression for a column, or "" when it gets none.
std::string standaardwaarde(std::string_view soort, std::string_view type);
std::string ascii_klein(std::string_view s);

// The ordinary tables of "main" or "b", ascending by name.
Uitkomst<std::vector<std::string>> schema_tabellen(Db& db, std::string_view schema);
Uitkomst<std::vector<KolomRecord>> schema_kolommen(Db& db, std::string_view schema, std::string_view tabel);

// Adds to "main" the mapped columns it lacks and gives the kind map.
Uitkomst<Soortkaart> kolomkaart_toepassen(Db& db, const std::vector<std::string>& doeltabellen, Kopieverslag& v);

// Source tables by lower-case name (a later name in the list replaces an earlier one).
std::map<std::string, std::string> brontabellen_opzoeken(const std::vector<std::string>& brontabellen);

// Copies one table of "main" from the source.
Uitkomst<void> tabel_kopieren(Db& db, const std::string& tabel, const std::map<std::string, std::string>& bron,
                              const Soortkaart& soorten, Kopieverslag& v);

// Lists the source tables that the new structure lacks.
void tabellen_weg_noteren(Db& db, const std::vector<std::string>& doeltabellen,
                          const std::vector<std::string>& brontabellen, Kopieverslag& v);

// Replaces NULLs of mapped columns by their kind's default; failures are ignored.
void nullen_vullen(Db& db, const std::vector<std::string>& doeltabellen, const Soortkaart& soorten);

}  // namespace vz
