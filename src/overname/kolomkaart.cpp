/*
 * Copies the tables of an attached source database, schema "b", into the new database, schema
 * "main", and reports what did not fit. The column map has to be applied first: it adds missing
 * columns to main and yields the kind of each column, which the copy and the filling of NULLs both
 * use to choose defaults. Names are matched in lower case throughout, but the source's own
 * spelling is kept for reading from it. Failures of a single column or table go into the report
 * and the work continues; an error is returned when a schema cannot be read or a savepoint cannot
 * be closed.
 */
#include "overname/kolomkaart.h"

#include <set>

#include "db/hulp.h"
#include "kern/taal.h"

namespace vz {

namespace {

constexpr Drietal kKolomToevoegen{"kolom {k} toevoegen: {e}", "adding column {k}: {e}", "Spalte {k} hinzufügen: {e}"};

// Auxiliary tables the older product dropped itself; reported as obsolete when a source has them.
const std::set<std::string, std::less<>> kVerouderd = {"cardsbtw", "locaties", "reportlines", "reporthelper",
                                                      "klantprojectstatus"};

bool is_witruimte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The size counts only for text and only when it is a positive whole number: 80 gives varchar(80),
// while null, 0 or "80" in quotes gives varchar(250).
std::string sql_type_van_soort(std::string_view soort, const Json& grootte) {
    if (soort == "text") {
        std::int64_t n = 250;
        if (grootte.is_number_integer() && grootte.get<std::int64_t>() > 0) n = grootte.get<std::int64_t>();
        return "varchar(" + std::to_string(n) + ")";
    }
    if (soort == "integer") return "INTEGER";
    if (soort == "boolean") return "BOOLEAN";
    if (soort == "datetime") return "DATETIME";
    if (soort == "blob") return "BLOB";
    return "decimal(13,4)";  // "float" and anything unknown
}

Uitkomst<std::int64_t> tellen(Db& db, const std::string& sql) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r ? s->geheel(0) : 0;
}

}  // namespace

// Changes only A to Z, as SQLite does when it compares table and column names; other letters must
// stay distinct here too.
std::string ascii_klein(std::string_view s) {
    std::string uit(s);
    for (char& c : uit)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return uit;
}

// All words must hold, and only VELDORIXQZ and SQLITE count as defined. So "SQLITE !TRAVOMEK"
// holds, "TRAVOMEK" and "!SQLITE" do not, and an empty condition always holds.
bool voorwaarde_geldt(std::string_view voorwaarde) {
    std::size_t i = 0;
    while (i < voorwaarde.size()) {
        while (i < voorwaarde.size() && is_witruimte(voorwaarde[i])) ++i;
        std::size_t start = i;
        while (i < voorwaarde.size() && !is_witruimte(voorwaarde[i])) ++i;
        if (start == i) break;
        std::string_view woord = voorwaarde.substr(start, i - start);
        bool ontkend = woord.starts_with('!');
        if (ontkend) woord.remove_prefix(1);
        bool gedefinieerd = woord == "VELDORIXQZ" || woord == "SQLITE";
        if (gedefinieerd == ontkend) return false;
    }
    return true;
}

// Returns a piece of SQL, not a value. The kind from the map decides first; only without a known
// kind does the declared type count, so a "varchar(40)" gives '' and a "decimal(13,4)" gives 0. An
// empty result, for the kind "blob", means that there is no default and callers must leave the
// column alone.
std::string standaardwaarde(std::string_view soort, std::string_view type) {
    if (soort == "text") return "''";
    if (soort == "blob") return "";
    if (soort == "float" || soort == "boolean" || soort == "integer" || soort == "datetime") return "0";
    std::string t = ascii_klein(type);
    if (t.find("char") != std::string::npos || t.find("text") != std::string::npos ||
        t.find("clob") != std::string::npos)
        return "''";
    if (t.find("blob") != std::string::npos) return "X''";
    return "0";
}

Uitkomst<std::vector<std::string>> schema_tabellen(Db& db, std::string_view schema) {
    // The schema is one of the two constants "main" and "b".
    return tabellen_lezen(db, schema == "b" ? "b" : "main");
}

Uitkomst<std::vector<KolomRecord>> schema_kolommen(Db& db, std::string_view schema, std::string_view tabel) {
    auto s = db.prepare("SELECT name, lower(type), \"notnull\", pk FROM pragma_table_info(?1, ?2) ORDER BY cid");
    if (!s) return fout(s.error());
    s->binden(tabel, schema);
    std::vector<KolomRecord> uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        uit.push_back({s->tekst(0), s->tekst(1), s->geheel(2) != 0, s->geheel(3) > 0});
    }
    return uit;
}

Uitkomst<Soortkaart> kolomkaart_toepassen(Db& db, const std::vector<std::string>& doeltabellen, Kopieverslag& v) {
    Json kaart = Json::parse(kolomkaart_json(), nullptr, false);
    if (kaart.is_discarded() || !kaart.contains("kolommen") || !kaart["kolommen"].is_array())
        return fout("kolomkaart: ongeldige JSON");
    std::map<std::string, std::string> doel_op_naam;
    for (const auto& t : doeltabellen) doel_op_naam[ascii_klein(t)] = t;

    Soortkaart soorten;
    for (const auto& e : kaart["kolommen"]) {
        if (!e.is_array() || e.size() < 5) continue;
        std::string tabel = e[0].is_string() ? e[0].get<std::string>() : "";
        std::string kolom = e[1].is_string() ? e[1].get<std::string>() : "";
        std::string soort = e[2].is_string() ? e[2].get<std::string>() : "";
        std::string voorwaarde = e[3].is_string() ? e[3].get<std::string>() : "";
        if (!voorwaarde_geldt(voorwaarde)) continue;
        auto doel = doel_op_naam.find(ascii_klein(tabel));
        if (doel != doel_op_naam.end()) {
            // The columns are read again for each entry, so a column added a moment ago is seen
            // and a repeated entry does not add it twice.
            auto kolommen = schema_kolommen(db, "main", doel->second);
            if (!kolommen) return fout(kolommen.error());
            bool heeft = false;
            for (const auto& k : *kolommen) heeft = heeft || ascii_klein(k.naam) == ascii_klein(kolom);
            if (!heeft) {
                auto r = db.exec("ALTER TABLE " + sql_naam_quoten(tabel) + " ADD COLUMN " + sql_naam_quoten(kolom) +
                                 " " + sql_type_van_soort(soort, e[4]));
                if (!r) v.fouten.push_back(tekst_format(kKolomToevoegen, {{"k", tabel + "." + kolom}, {"e", r.error()}}));
            }
        }
        // The kind is recorded even if the table is not in main or adding the column failed; a
        // later entry for the same column replaces an earlier one.
        soorten[{ascii_klein(tabel), ascii_klein(kolom)}] = soort;
    }
    return soorten;
}

std::map<std::string, std::string> brontabellen_opzoeken(const std::vector<std::string>& brontabellen) {
    std::map<std::string, std::string> uit;
    for (const auto& t : brontabellen) uit[ascii_klein(t)] = t;
    return uit;
}

Uitkomst<void> tabel_kopieren(Db& db, const std::string& tabel, const std::map<std::string, std::string>& bron,
                              const Soortkaart& soorten, Kopieverslag& v) {
    auto gevonden = bron.find(ascii_klein(tabel));
    if (gevonden == bron.end()) {
        v.niet_in_bron.push_back(tabel);
        return gelukt();
    }
    const std::string& s_naam = gevonden->second;
    auto doelkolommen = schema_kolommen(db, "main", tabel);
    if (!doelkolommen) return fout(doelkolommen.error());
    auto bronkolommen = schema_kolommen(db, "b", s_naam);
    if (!bronkolommen) return fout(bronkolommen.error());
    std::map<std::string, std::string> bron_op_naam;
    for (const auto& k : *bronkolommen) bron_op_naam[ascii_klein(k.naam)] = k.naam;

    const std::string t_laag = ascii_klein(tabel);
    const std::string s_q = sql_naam_quoten(s_naam);
    std::string doelen, bronnen;
    auto erbij = [](std::string& lijst, const std::string& x) {
        if (!lijst.empty()) lijst += ", ";
        lijst += x;
    };
    std::set<std::string> doelnamen;
    for (const auto& c : *doelkolommen) {
        const std::string c_laag = ascii_klein(c.naam);
        doelnamen.insert(c_laag);
        auto soort_it = soorten.find({t_laag, c_laag});
        const std::string soort = soort_it == soorten.end() ? "" : soort_it->second;
        const std::string d = standaardwaarde(soort, c.type);
        auto b = bron_op_naam.find(c_laag);
        if (b != bron_op_naam.end()) {
            erbij(doelen, sql_naam_quoten(c.naam));
            std::string x = "b." + s_q + "." + sql_naam_quoten(b->second);
            // A NULL in a NOT NULL column would make INSERT OR IGNORE drop the whole row, so it is
            // replaced by the default. Keys are left out: one shared default would make rows
            // collide and be ignored.
            if (c.niet_null && !c.sleutel && !d.empty()) x = "COALESCE(" + x + ", " + d + ")";
            erbij(bronnen, x);
        } else {
            ++v.kolommen_nieuw;
            if (c.sleutel) continue;
            // A column that the source lacks gets a default if its kind is known or it may not be
            // NULL. Otherwise it stays out of the INSERT and the table's own default applies.
            if (!d.empty() && (!soort.empty() || c.niet_null)) {
                erbij(doelen, sql_naam_quoten(c.naam));
                erbij(bronnen, d);
            }
        }
    }

    const std::int64_t bronrijen = tellen(db, "SELECT COUNT(*) FROM b." + s_q).value_or(0);

    Json weg = Json::array();
    for (const auto& k : *bronkolommen) {
        if (doelnamen.contains(ascii_klein(k.naam))) continue;
        const std::string k_q = sql_naam_quoten(k.naam);
        // A lost column is reported only if it held something: NULL, empty text and 0 do not
        // count. With the values NULL, 0, '' and 7 the report says 1 row.
        std::int64_t n = tellen(db, "SELECT COUNT(*) FROM b." + s_q + " WHERE " + k_q + " IS NOT NULL AND " + k_q +
                                        " NOT IN ('', 0)")
                             .value_or(0);
        if (n >= 1) weg.push_back({{"kolom", k.naam}, {"rijen", n}});
    }
    if (!weg.empty()) v.kolommen_weg.push_back({{"kolommen", weg}, {"tabel", tabel}});

    // A copy that fails halfway (a key holding text gives "datatype mismatch", which OR IGNORE
    // does not skip) would otherwise keep the rows it had inserted: SQLite keeps no statement
    // journal for an OR IGNORE insert. The savepoint makes the table all or nothing, so `over`
    // 0 is true and the fixed rows of an empty table still come.
    auto r = db.exec("SAVEPOINT tabelkopie");
    std::int64_t over = 0;
    if (r) {
        r = db.exec("INSERT OR IGNORE INTO main." + sql_naam_quoten(tabel) + " (" + doelen + ") SELECT " + bronnen +
                    " FROM b." + s_q);
        // Counts the rows really inserted. Of 100 source rows with 3 ignored as duplicates, "over"
        // is 97 beside "bron" 100.
        if (r) over = db.wijzigingen();
        // ROLLBACK TO undoes the rows but leaves the savepoint open, so a RELEASE has to follow in
        // both cases.
        if (auto terug = db.exec(r ? "RELEASE tabelkopie" : "ROLLBACK TO tabelkopie; RELEASE tabelkopie"); !terug)
            return fout(terug.error());
    }
    if (!r) v.fouten.push_back(tabel + ": " + r.error());
    v.tabellen.push_back({{"bron", bronrijen}, {"over", over}, {"tabel", tabel}});
    return gelukt();
}

void tabellen_weg_noteren(Db& db, const std::vector<std::string>& doeltabellen,
                          const std::vector<std::string>& brontabellen, Kopieverslag& v) {
    std::set<std::string> doel;
    for (const auto& t : doeltabellen) doel.insert(ascii_klein(t));
    for (const auto& t : brontabellen) {
        const std::string laag = ascii_klein(t);
        if (doel.contains(laag)) continue;
        std::int64_t n = tellen(db, "SELECT COUNT(*) FROM b." + sql_naam_quoten(t)).value_or(0);
        v.tabellen_weg.push_back({{"rijen", n}, {"tabel", t}, {"verouderd", kVerouderd.contains(laag)}});
    }
}

// Belongs after the copy, because NULLs in columns that allow them are copied unchanged. The
// result of each UPDATE is ignored, so a column that does not exist in main does not stop the
// rest.
void nullen_vullen(Db& db, const std::vector<std::string>& doeltabellen, const Soortkaart& soorten) {
    std::set<std::string> doel;
    for (const auto& t : doeltabellen) doel.insert(ascii_klein(t));
    for (const auto& [sleutel, soort] : soorten) {
        // Only the kind is known here, so the type is passed as empty; an unknown kind then falls
        // through to 0.
        const std::string d = standaardwaarde(soort, "");
        if (d.empty() || soort == "blob" || !doel.contains(sleutel.first)) continue;
        const std::string k = sql_naam_quoten(sleutel.second);
        (void)db.exec("UPDATE " + sql_naam_quoten(sleutel.first) + " SET " + k + " = " + d + " WHERE " + k + " IS NULL");
    }
}

}  // namespace vz
