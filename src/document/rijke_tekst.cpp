/*
 * Runs a query for one memo and returns its first column cleaned, or an empty text when that
 * fails. The readers differ in how they bind values; all hand the prepared statement to one helper
 * that takes a single step, cleans the text and decides whether anything visible is left.
 */
#include "document/rijke_tekst.h"

#include "db/hulp.h"
#include "kern/rijk.h"

namespace vz {

namespace {

std::string rijk_uit(Uitkomst<Stmt>& s) {
    if (!s) return {};
    auto r = s->stap();
    if (!r || !*r) return {};
    std::string schoon = rijk_schoon(kolomwaarde_tekst(*s, 0));
    std::string plat = rijk_naar_tekst(schoon);
    bool leeg = true;
    // The test looks at the plain text but the cleaned form is returned, so a memo of mere spaces
    // and line breaks gives an empty text.
    for (char c : plat)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') {
            leeg = false;
            break;
        }
    return leeg ? std::string() : schoon;
}

}  // namespace

std::string rijke_tekst_lezen(Db& db, std::string_view sql, std::int64_t waarde) {
    auto s = db.prepare(sql);
    if (!s || s->parameters() != 1) return {};
    s->bind(1, waarde);
    return rijk_uit(s);
}

std::string rijke_tekst_lezen_zonder_parameters(Db& db, std::string_view sql) {
    auto s = db.prepare(sql);
    if (!s || s->parameters() != 0) return {};
    return rijk_uit(s);
}

std::string rijke_tekst_lezen_met_parameters(Db& db, std::string_view sql, const std::vector<Json>& waarden) {
    auto s = db.prepare(sql);
    if (!s || s->parameters() != static_cast<int>(waarden.size())) return {};
    for (size_t i = 0; i < waarden.size(); ++i) s->bind_json(static_cast<int>(i + 1), waarden[i]);
    return rijk_uit(s);
}

std::string standaard_emailvoet(Db& db, std::optional<std::int64_t> bedrijf) {
    // A matching company sorts as 1 before 0; without a match FooterID decides.
    auto s = db.prepare(
        "SELECT FooterText FROM emailfooter WHERE IsDefault <> 0 ORDER BY CompanyID = ?1 DESC, FooterID LIMIT 1");
    if (!s) return {};
    s->bind(1, bedrijf);
    return rijk_uit(s);
}

}  // namespace vz
