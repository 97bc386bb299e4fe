// The UBL export of a period and its arm.
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <set>

#include <fmt/format.h>

#include "kern/utf8.h"
#include "peppol/ubl.h"

namespace vz {
namespace {

// "YYYY" of today in local time.
std::string dit_jaar() {
    const std::time_t nu = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&nu, &t);
    return std::to_string(t.tm_year + 1900);
}

// The writer's name, or "<name> (n).xml" for the first n from 2 that is still free. Names
// are compared without regard to letter case: a stick or a shared folder that ignores case
// would otherwise let one file replace another.
std::string vrije_naam(const std::string& naam, std::set<std::string>& bezet) {
    // The set holds lower-case keys, while the returned name keeps its own case: after "A.xml" the
    // name "a.xml" becomes "a (2).xml".
    if (bezet.insert(naar_kleine_letters(naam)).second) return naam;
    std::string stam = naam;
    if (stam.size() >= 4 && stam.compare(stam.size() - 4, 4, ".xml") == 0) stam.resize(stam.size() - 4);
    for (int n = 2;; ++n) {
        std::string kandidaat = fmt::format("{} ({}).xml", stam, n);
        // The candidate is claimed too, so an invoice that itself is named "a (2).xml" later gets
        // "a (2) (2).xml".
        if (bezet.insert(naar_kleine_letters(kandidaat)).second) return kandidaat;
    }
}

}  // namespace

// Works in two passes: first the invoices of the period are collected, then ubl_maken writes them
// one by one. A failing query ends the export; an invoice that ubl_maken refuses goes to
// overgeslagen with its message, and the rest goes on.
Uitkomst<Json> export_ubl(Db& db, const Json& args) {
    // Read once, so both default bounds fall in the same year even when the year turns during the
    // call.
    const std::string jaar = dit_jaar();
    auto tekst_of = [&](const char* sleutel, std::string standaard) {
        if (args.is_object() && args.contains(sleutel) && args[sleutel].is_string())
            return args[sleutel].get<std::string>();
        return standaard;
    };
    const std::string van = tekst_of("van", jaar + "-01-01"), tot = tekst_of("tot", jaar + "-12-31");
    std::optional<std::int64_t> bedrijf;
    if (args.is_object() && args.contains("bedrijf") && args["bedrijf"].is_number_integer()) {
        const auto& b = args["bedrijf"];
        // Zero and negative ids leave the filter off and export all companies. An unsigned value
        // above INT64_MAX is capped, since the cast would otherwise turn it negative.
        if (b.is_number_unsigned() ? b.get<std::uint64_t>() > 0 : b.get<std::int64_t>() > 0)
            bedrijf = b.is_number_unsigned() ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                                   b.get<std::uint64_t>(), INT64_MAX))
                                             : b.get<std::int64_t>();
    }

    // The left join keeps an invoice that has no customer row. The fixed order also fixes which of
    // two equal names gets the number, so the same data gives the same file names.
    auto s = db.prepare(
        "SELECT c.CardsHandle, CASE WHEN c.FullCardID = '' THEN CAST(c.CardID AS TEXT) ELSE c.FullCardID END, "
        "IFNULL(k.Naam, '') FROM cards c LEFT JOIN klanten k ON k.KlantID = c.KlantID "
        "WHERE c.CardType = 0 AND c.CardStatus NOT IN (-1, 5, 8) AND c.CardDatum BETWEEN ?1 AND ?2 "
        "AND (?3 IS NULL OR c.CompanyID = ?3) ORDER BY c.CardDatum, c.CardID, c.CardsHandle");
    if (!s) return fout(s.error());
    s->bind(1, van);
    s->bind(2, tot);
    s->bind(3, bedrijf);
    struct Keuze {
        std::int64_t handle;
        std::string nummer, klant;
    };
    std::vector<Keuze> keuzes;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        keuzes.push_back({s->geheel(0), ubl_kolom_tekst(*s, 1), ubl_kolom_tekst(*s, 2)});
    }

    Json bestanden = Json::array(), overgeslagen = Json::array();
    std::set<std::string> bezet;
    for (const auto& k : keuzes) {
        auto b = ubl_maken(db, k.handle, {});
        if (!b) {
            overgeslagen.push_back(Json{{"nummer", k.nummer}, {"klant", k.klant}, {"reden", b.error()}});
            continue;
        }
        // Names are claimed here, after the refusals, so a skipped invoice uses up no name.
        bestanden.push_back(Json{{"naam", vrije_naam(b->naam, bezet)}, {"xml", std::move(b->xml)}});
    }
    return Json{{"bestanden", std::move(bestanden)}, {"overgeslagen", std::move(overgeslagen)}};
}

void registreer_ubl(ArmRegister& r) {
    // The export's choices are the module's to read.
    r.opdracht({.naam = "export_ubl",
                .slot = Slotvorm::handler,
                .arm = [](Opdracht& op) { return export_ubl(op.db(), op.args); }});
}

}  // namespace vz
