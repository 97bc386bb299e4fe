/*
 * Brings a freshly filled database in order with four separate steps that share only the handle
 * `db` and the list `fouten`. The header text step builds one INSERT from the columns it finds in
 * the attached source schema `b`, so `b` must still be attached when it runs. The others take
 * their statements from embedded texts, one split on semicolons and two parsed as JSON. A
 * statement that fails adds a line to `fouten` and the next one still runs, except in the header
 * text loop, which stops at its first failure.
 */
#include "overname/herstel.h"

#include <sqlite3.h>

#include <set>

#include "db/hulp.h"
#include "kern/taal.h"
#include "overname/kolomkaart.h"

namespace vz {

namespace {

constexpr Drietal kKopteksten{"kopteksten overnemen: {e}", "importing header texts: {e}", "Kopftexte übernehmen: {e}"};
constexpr Drietal kStandaardVullen{"standaard vullen ({s}): {e}", "filling defaults ({s}): {e}",
                                   "Standardwerte füllen ({s}): {e}"};

// Reads the first column of the first row as a yes or no; no row counts as no. Callers also take
// an error as no, so a table that cannot be counted gets no inserts.
Uitkomst<bool> waarheid(Db& db, std::string_view sql) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r && s->geheel(0) != 0;
}

// Returns an owned copy, because herstelscript_uitvoeren assigns the result back to the very
// string the view points into.
std::string trim(std::string_view s) {
    auto wit = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && wit(s.front())) s.remove_prefix(1);
    while (!s.empty() && wit(s.back())) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

void bedrijfsteksten_overnemen(Db& db, const std::map<std::string, std::string>& brontabellen, Json& fouten,
                               Json& kolommen_weg) {
    // Stays empty when the source has no such table or its columns cannot be read. `heeft` then
    // answers false for every name, which keeps `bron->second` below from being used on an end
    // iterator.
    std::vector<KolomRecord> kolommen;
    auto bron = brontabellen.find("reportlanguage");
    if (bron != brontabellen.end()) {
        if (auto k = schema_kolommen(db, "b", bron->second)) kolommen = std::move(*k);
    }
    auto heeft = [&](std::string_view naam) {
        for (const auto& k : kolommen)
            if (ascii_klein(k.naam) == ascii_klein(naam)) return true;
        return false;
    };
    auto leeg = waarheid(db, "SELECT COUNT(*) = 0 FROM companytext");
    if (leeg && *leeg && heeft("PrintAreaBedrijf1")) {
        // ?1 is both the LanguageID stored and the one looked up. A column the source lacks
        // becomes a literal NULL, since naming it would make the whole INSERT fail; a language
        // without a source row also gives NULLs.
        std::string sql =
            "INSERT INTO companytext (CompanyID, LanguageID, PrintAreaAantalVrijeInvulVakken, PrintAreaBedrijf1, "
            "PrintAreaBedrijf2, PrintAreaBedrijf3, PrintAreaBedrijf4) SELECT MIN(CompanyID), ?1, 4, ";
        for (int n = 1; n <= 4; ++n) {
            std::string kolom = "PrintAreaBedrijf" + std::to_string(n);
            if (n > 1) sql += ", ";
            sql += heeft(kolom) ? "(SELECT " + kolom + " FROM b." + sql_naam_quoten(bron->second) + " WHERE LanguageID = ?1)"
                                : "NULL";
        }
        // An aggregate without GROUP BY yields one row even when `company` is empty. HAVING drops
        // that row, so no header texts appear without a company.
        sql += " FROM company HAVING MIN(CompanyID) IS NOT NULL";
        // Languages 0 to 9 all run the same SQL, so the first failure ends the loop with one
        // message instead of up to ten.
        for (int taal = 0; taal <= 9; ++taal) {
            auto r = db.uitvoeren(sql, taal);
            if (!r) {
                fouten.push_back(tekst_format(kKopteksten, {{"e", r.error()}}));
                break;
            }
        }
    }
    // Once the header texts live in companytext, the old table's columns are not lost.
    auto aanwezig = waarheid(db, "SELECT COUNT(*) > 0 FROM companytext");
    // This also holds when `companytext` had rows beforehand and nothing was copied above.
    if (aanwezig && *aanwezig) {
        Json over = Json::array();
        for (auto& e : kolommen_weg)
            if (!(e.contains("tabel") && e["tabel"] == "reportlanguage")) over.push_back(e);
        kolommen_weg = std::move(over);
    }
}

// The split looks at semicolons only, before comments are removed, so the script may not have one
// inside a quoted text or a comment.
void herstelscript_uitvoeren(Db& db, Json& fouten) {
    std::string_view script = herstelscript_sql();
    std::size_t start = 0;
    while (start <= script.size()) {
        std::size_t eind = script.find(';', start);
        std::string_view stuk = script.substr(start, eind == std::string_view::npos ? std::string_view::npos : eind - start);
        // Size plus one marks the end. With "A;B" start goes 0, 2, 4: the last piece is handled
        // without a closing semicolon, and 4 > 3 stops the loop.
        start = eind == std::string_view::npos ? script.size() + 1 : eind + 1;
        std::string statement;
        std::size_t r = 0;
        while (r <= stuk.size()) {
            std::size_t lf = stuk.find('\n', r);
            std::string_view regel = stuk.substr(r, lf == std::string_view::npos ? std::string_view::npos : lf - r);
            r = lf == std::string_view::npos ? stuk.size() + 1 : lf + 1;
            std::string_view kaal = regel;
            while (!kaal.empty() && (kaal.front() == ' ' || kaal.front() == '\t' || kaal.front() == '\r')) kaal.remove_prefix(1);
            // Only lines that are comment from the start are dropped; a comment behind SQL stays
            // for SQLite to skip.
            if (kaal.starts_with("--")) continue;
            if (!statement.empty()) statement += '\n';
            statement += regel;
        }
        statement = trim(statement);
        if (statement.empty()) continue;
        if (auto u = db.exec(statement); !u) fouten.push_back("FixISNULL (" + statement + "): " + u.error());
    }
}

Uitkomst<void> standaardrijen_toepassen(Db& db, Json& fouten) {
    Json rijen = Json::parse(standaardrijen_json(), nullptr, false);
    if (rijen.is_discarded() || !rijen.is_array()) return fout("standaardrijen: ongeldige JSON");
    for (const auto& e : rijen) {
        if (e.contains("als_leeg") && e["als_leeg"].is_string()) {
            // Counted when the entry's turn comes, so rows added by an earlier entry count. The
            // test covers the entry's whole `sql` list and is not repeated between its statements.
            auto leeg = waarheid(db, "SELECT COUNT(*) = 0 FROM " + sql_naam_quoten(e["als_leeg"].get<std::string>()));
            if (!leeg || !*leeg) continue;
        }
        if (!e.contains("sql") || !e["sql"].is_array()) continue;
        for (const auto& s : e["sql"]) {
            if (!s.is_string()) continue;
            const std::string& sql = s.get_ref<const std::string&>();
            if (auto r = db.exec(sql); !r) fouten.push_back(tekst_format(kStandaardVullen, {{"s", sql}, {"e", r.error()}}));
        }
    }
    return gelukt();
}

Uitkomst<void> appfixes_naspelen(Db& db, Json& fouten, Json& uitgevoerd, Json& open) {
    std::set<std::string> gedaan;
    {
        auto s = db.prepare("SELECT AppFix FROM appfixes");
        if (!s) return fout(s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            // Trimmed like the listed names below, so stray spaces around a recorded name do not
            // make its fix run again.
            if (s->soort(0) == Kolomsoort::tekst) gedaan.insert(trim(s->tekst_zicht(0)));
        }
    }
    Json lijst = Json::parse(appfixlijst_json(), nullptr, false);
    if (lijst.is_discarded() || !lijst.is_array()) return fout("appfixes: ongeldige JSON");
    for (const auto& e : lijst) {
        std::string naam = trim(e.contains("naam") && e["naam"].is_string() ? e["naam"].get<std::string>() : "");
        if (gedaan.contains(naam)) continue;
        std::string als = e.contains("als") && e["als"].is_string() ? e["als"].get<std::string>() : "";
        // A fix whose condition does not hold is neither recorded nor reported, so a later replay
        // tests it afresh.
        if (!voorwaarde_geldt(als)) continue;
        if (e.contains("sql") && e["sql"].is_array()) {
            for (const auto& s : e["sql"]) {
                if (!s.is_string()) continue;
                const std::string& sql = s.get_ref<const std::string&>();
                if (auto r = db.exec(sql); !r) fouten.push_back("appfix " + naam + " (" + sql + "): " + r.error());
            }
            // Recorded even when some of its statements failed: those are in `fouten` and are not
            // tried again.
            if (auto r = db.uitvoeren("INSERT INTO appfixes (AppFix) VALUES (?)", naam); !r) return fout(r.error());
            uitgevoerd.push_back(naam);
        } else {
            // Without an `sql` array the fix is only passed on and not recorded here; a missing
            // `code` or `unit` becomes JSON null.
            open.push_back({{"code", e.contains("code") ? e["code"] : Json()},
                            {"naam", naam},
                            {"unit", e.contains("unit") ? e["unit"] : Json()}});
        }
    }
    return gelukt();
}

}  // namespace vz
