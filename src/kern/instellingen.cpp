#include "kern/instellingen.h"

#include <cmath>
#include <limits>
#include <utility>
#include <variant>


namespace vz {

namespace {

std::string klein(std::string_view s) {
    std::string uit(s);
    for (auto& c : uit)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return uit;
}

std::int64_t verzadigd(double x) {
    constexpr double grens = 9223372036854775808.0;  // 2^63
    if (std::isnan(x)) return 0;
    if (x >= grens) return std::numeric_limits<std::int64_t>::max();
    if (x < -grens) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

}  // namespace

Uitkomst<std::vector<KolomInfo>> kolommen_lezen(Db& db, std::string_view tabel) {
    auto s = db.prepare("SELECT name, type, dflt_value, pk FROM pragma_table_info(?1)");
    if (!s) return fout(s.error());
    s->bind(1, tabel);
    std::vector<KolomInfo> uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        uit.push_back(KolomInfo{s->tekst(0), klein(s->tekst_zicht(1)), s->tekst_optie(2), s->geheel(3) > 0});
    }
    return uit;
}

namespace {

// What a new row of a settings table holds where a preference gives a default other than 0:
// the numbering, document entry and stock switches of `config` with the customer's payment
// term, and the document options of `reportsettings` that are on unless switched off.
// Every other column without a declared default starts at 0 or ''.
struct Beginwaarde {
    std::string_view tabel, kolom;
    std::int64_t waarde;
};
constexpr Beginwaarde BEGINWAARDEN[] = {
    {"config", "FactuurNummerPrefixMethod", 3},
    {"config", "IsUseDashInCardID", 1},
    {"config", "IsUseCardTypePrefix", 1},
    {"config", "ExclusiefDigitsPrecisie", 4},
    {"config", "IsShowHintWhenVoorraadTeLaag", 1},
    {"config", "IsAllowNegatieveProductVoorraad", 1},
    {"config", "IsKlantAutofillFieldTAV", 1},
    {"config", "IsKlantAutofillFieldBEZORGADRES", 1},
    {"config", "DefaultBetalingsTermijn", 30},
    {"reportsettings", "IsShowVoetregel", 1},
    {"reportsettings", "IsShowKortingBedragInSummary", 1},
    {"reportsettings", "IsShowValutaSymbol", 1},
    {"reportsettings", "IsShowValutaSymbolOpRegel", 1},
    {"reportsettings", "IsShowDatumOpenstaandBedrag", 1},
    {"reportsettings", "IsShowBtwPercentage", 1},
    {"reportsettings", "IsShowEenheidsPrijs", 1},
    {"reportsettings", "IsShowProductCode", 1},
};

std::optional<std::int64_t> beginwaarde(std::string_view tabel, std::string_view kolom) {
    const std::string t = klein(tabel), k = klein(kolom);
    for (const auto& b : BEGINWAARDEN)
        if (klein(b.tabel) == t && klein(b.kolom) == k) return b.waarde;
    return std::nullopt;
}

// One new row: `sleutel` (when given) in its column, every other column that is not part of the
// primary key and has no declared default its begin value, else '' (text types) or 0.
Uitkomst<void> rij_invoegen(Db& db, std::string_view tabel,
                            std::optional<std::pair<std::string_view, std::int64_t>> sleutel) {
    auto k = kolommen_lezen(db, tabel);
    if (!k) return fout(k.error());
    // A declared default stays SQLite's business: copying its text into a statement would
    // let the schema write SQL. The others get bound values.
    std::string namen, vragen;
    std::vector<std::variant<std::int64_t, std::string_view>> waarden;
    for (const auto& c : *k) {
        const bool is_sleutel = sleutel && klein(c.naam) == klein(sleutel->first);
        if (!is_sleutel && (c.sleutel || c.standaard)) continue;
        // The per-key rows keep their memos (blobs) NULL: an empty text, as the readers take it.
        if (sleutel && !is_sleutel && c.soort.find("blob") != std::string::npos) continue;
        if (!namen.empty()) namen += ", ", vragen += ", ";
        namen += "\"" + c.naam + "\"";
        if (is_sleutel) waarden.emplace_back(sleutel->second);
        else if (auto b = beginwaarde(tabel, c.naam)) waarden.emplace_back(*b);
        else if (c.soort.find("char") != std::string::npos || c.soort.find("text") != std::string::npos)
            waarden.emplace_back(std::string_view(""));
        else waarden.emplace_back(std::int64_t{0});
        vragen += "?" + std::to_string(waarden.size());
    }
    if (waarden.empty()) return db.exec("INSERT INTO " + std::string(tabel) + " DEFAULT VALUES");
    auto s = db.prepare("INSERT INTO " + std::string(tabel) + " (" + namen + ") VALUES (" + vragen + ")");
    if (!s) return fout(s.error());
    for (size_t i = 0; i < waarden.size(); ++i)
        std::visit([&](auto w) { s->bind(static_cast<int>(i + 1), w); }, waarden[i]);
    return s->uitvoeren();
}

}  // namespace

Uitkomst<void> instellingenrij_zorgen(Db& db, std::string_view tabel) {
    {
        auto s = db.prepare("SELECT COUNT(*) FROM " + std::string(tabel));
        if (!s) return fout(s.error());
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r && s->geheel(0) >= 1) return gelukt();
    }
    return rij_invoegen(db, tabel, std::nullopt);
}

Uitkomst<void> instellingenrij_invoegen(Db& db, std::string_view tabel, std::string_view sleutelkolom,
                                        std::int64_t sleutel) {
    return rij_invoegen(db, tabel, std::pair{sleutelkolom, sleutel});
}

InstellingGetal instelling_getal_lezen(Db& db, std::string_view tabel, std::string_view kolom, std::int64_t standaard) {
    auto s = db.prepare("SELECT " + std::string(kolom) + " FROM " + std::string(tabel) + " LIMIT 1");
    if (!s) return {standaard, 0.0};
    auto r = s->stap();
    if (!r || !*r) return {standaard, 0.0};
    switch (s->soort(0)) {
        case Kolomsoort::geheel: return {s->geheel(0), static_cast<double>(s->geheel(0))};
        case Kolomsoort::getal: return {verzadigd(s->getal(0)), s->getal(0)};
        default: return {standaard, 0.0};
    }
}

Uitkomst<void> kolom_bijwerken(Db& db, std::string_view tabel, std::string_view kolom, const Json& w) {
    auto s = db.prepare("UPDATE " + std::string(tabel) + " SET " + std::string(kolom) + " = ?1");
    if (!s) return fout(s.error());
    if (w.is_number_integer() && !w.is_number_unsigned()) s->bind(1, w.get<std::int64_t>());
    else if (w.is_number_unsigned() && w.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
        s->bind(1, static_cast<std::int64_t>(w.get<std::uint64_t>()));
    else if (w.is_number_float()) s->bind(1, w.get<double>());
    else if (w.is_string()) s->bind(1, w.get_ref<const std::string&>());
    else s->bind(1, nullptr);
    return s->uitvoeren();
}

std::optional<std::int64_t> json_geheel_getal(const Json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) return verzadigd(std::round(v.get<double>()));
    return std::nullopt;
}

}  // namespace vz
