/*
 * Runs the queries of the export builders and shapes their results into JSON sheets.
 * rijen_doorlopen drives a statement row by row, and sqlwaarde_json turns a column of the current
 * row into a cell; rijen_ophalen joins the two for callers that want the whole result at once.
 * Finished rows are gathered in a JSON list or through ExportRijen and end in blad_maken, which
 * puts the column titles beside them.
 */
#include "uitwisselexport/exporthulp.h"

#include <cmath>
#include <utility>

#include "kern/cp1252.h"
#include "kern/geheugen.h"
#include "kern/jsontekst.h"
#include "verkoop/berekening.h"

namespace vz {

namespace {

Uitkomst<void> export_fout(const std::string& tekst) { return fout("Export: " + tekst); }

}  // namespace

// Rows reach per_rij as they are stepped, so when a later step fails the caller has already
// received the earlier ones and must drop them on an error. The Stmt is valid for reading just
// during the call, since the next step moves it on.
Uitkomst<void> rijen_doorlopen(Db& db, std::string_view sql, std::span<const ExportParameter> parameters,
                               const std::function<void(const Stmt&)>& per_rij) {
    auto s = db.prepare(sql);
    if (!s) return export_fout(s.error());
    // Compared before binding, so a wrong count ends in a message and not in a query that runs
    // with an unbound, thus NULL, parameter.
    if (static_cast<std::size_t>(s->parameters()) != parameters.size())
        return export_fout("de opdracht vraagt " + std::to_string(s->parameters()) + " parameters, gegeven " +
                           std::to_string(parameters.size()));
    int i = 0;
    for (const auto& p : parameters) {
        ++i;
        std::visit([&](const auto& v) { s->bind(i, v); }, p);
    }
    for (;;) {
        auto r = s->stap();
        if (!r) return export_fout(r.error());
        if (!*r) return gelukt();
        per_rij(*s);
    }
}

Uitkomst<std::vector<Json::array_t>> rijen_ophalen(Db& db, std::string_view sql,
                                                   std::span<const ExportParameter> parameters) {
    std::vector<Json::array_t> rijen;
    auto r = rijen_doorlopen(db, sql, parameters, [&](const Stmt& s) {
        Json::array_t rij;
        const int n = s.kolommen();
        rij.reserve(static_cast<std::size_t>(n));
        for (int c = 0; c < n; ++c) rij.push_back(sqlwaarde_json(s, c));
        rijen.push_back(std::move(rij));
    });
    // The message already carries its "Export: " prefix, so it is passed on as it is.
    if (!r) return fout(r.error());
    return rijen;
}

Json sqlwaarde_json(const Stmt& s, int c) {
    switch (s.soort(c)) {
        case Kolomsoort::geheel: return s.geheel(c);
        case Kolomsoort::getal: {
            const double d = s.getal(c);
            // JSON has no notation for infinity or NaN.
            return std::isfinite(d) ? Json(d) : Json();
        }
        case Kolomsoort::tekst: return utf8_of_cp1252(s.tekst_zicht(c));
        case Kolomsoort::blob:
        case Kolomsoort::null: break;
    }
    return nullptr;
}

std::string waarde_tekst(const Json& w) {
    if (w.is_null()) return {};
    if (w.is_string()) return w.get<std::string>();
    return w.dump();
}

// Text that looks like a number counts as 0 too: "5" gives 0.0, 5 gives 5.0.
double als_getal(const Json& w) { return w.is_number() ? w.get<double>() : 0.0; }

Json blad_maken(std::string_view naam, std::span<const ExportKolom> kolommen, Json rijen) {
    Json k = Json::array();
    for (const auto& kol : kolommen)
        k.push_back(Json{{"titel", tekst(kol.titel)}, {"soort", kol.soort}, {"breedte", kol.breedte}});
    return Json{{"naam", naam}, {"kolommen", std::move(k)}, {"rijen", std::move(rijen)}};
}

Json vette_rij(Json::array_t cellen) { return Json{{"cellen", std::move(cellen)}, {"vet", true}}; }

double centen_afronden(double x) { return centen(x); }

// Null and text count as no, even the text "1"; any number but zero, such as -1, is yes.
std::string_view ja_nee_tekst(const Json& w) {
    const bool ja = w.is_number() && w.get<double>() != 0.0;
    return ja ? tekst({"ja", "yes", "ja"}) : tekst({"nee", "no", "nein"});
}

std::string totaal_label(std::size_t n) {
    return tekst_format({"Totaal ({n})", "Total ({n})", "Summe ({n})"}, {{"n", std::to_string(n)}});
}

ExportRijen::ExportRijen(bool geschreven) : w_(geschreven ? std::make_unique<JsonSchrijver>(1 << 16) : nullptr) {}
ExportRijen::ExportRijen(ExportRijen&&) noexcept = default;
// The rows may go where memory ran out while they were gathered: they go without allocating.
ExportRijen::~ExportRijen() { json_afbreken(lijst_); }

// The separator goes before the row, so no comma has to be taken back at the end: rows [1] and [2]
// become "[[1]", ",[2]" and, from klaar, "]".
void ExportRijen::toevoegen(Json rij) {
    if (w_) {
        w_->ruw(aantal_ == 0 ? '[' : ',');
        w_->ruw(json_schrijven(rij));
    } else {
        lijst_.get_ref<Json::array_t&>().push_back(std::move(rij));
    }
    ++aantal_;
}

Json ExportRijen::klaar() {
    // An empty array takes the place of the list, because toevoegen needs lijst_ to be an array
    // and a moved-from value would be null.
    if (!w_) return std::exchange(lijst_, Json::array());
    w_->ruw(aantal_ == 0 ? "[]" : "]");
    aantal_ = 0;
    return w_->klaar();
}

std::size_t rijen_aantal(const Json& rijen) {
    if (const auto* g = geschreven_json(rijen)) return json_lijst_lengte(geschreven_zicht(*g));
    return rijen.is_array() ? rijen.size() : 0;
}

}  // namespace vz
