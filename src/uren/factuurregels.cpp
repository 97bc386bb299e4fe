/*
 * Sorts the chosen posts, gathers those with the same grouping key, kind and rate, and makes one
 * line of each group with summed quantity, rate and text. The sort comes first and the later steps
 * lean on it: groups arise in sorted order, hours before trips, and the first and last post of a
 * group give its period. Texts follow the language of the calling thread, which
 * `uren_groeperen_in_taal` sets around the whole computation.
 */
#include "uren/factuurregels.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "betalingen/geld.h"

namespace vz {

namespace {

constexpr Drietal LABEL_UREN{"Gewerkte uren", "Hours worked", "Geleistete Stunden"};
constexpr Drietal LABEL_RITTEN{"Kilometers", "Mileage", "Kilometer"};
constexpr Drietal RIT{"Rit", "Trip", "Fahrt"};
constexpr Drietal RETOUR{"(retour)", "(return)", "(hin und zurück)"};
constexpr Drietal EENHEID_UREN{"uur", "hour", "Std."};
constexpr std::string_view STREEP = " – ";

std::string samen(const std::vector<std::string>& delen, std::string_view tussen) {
    std::string t;
    for (const auto& d : delen) {
        // Skipping empty parts keeps separators from doubling: "a", "", "b" gives a and b with one
        // separator between them.
        if (d.empty()) continue;
        if (!t.empty()) t += tussen;
        t += d;
    }
    return t;
}

// The text of a line of one post (grouping "regel" and unknown groupings).
std::string posttekst(const FactuurPost& p) {
    std::string rit;
    if (p.is_rit) {
        rit = tekst(RIT);
        std::string route;
        if (!p.naar.empty()) route = p.van.empty() ? p.naar : p.van + " → " + p.naar + (p.retour ? " " + std::string(tekst(RETOUR)) : "");
        if (!route.empty()) rit += " " + route;
    }
    // A trip without a description already has its own word in `rit`; hours get the general label,
    // or the line might show only a date.
    std::string oms = p.omschrijving;
    if (oms.empty() && !p.is_rit) oms = tekst(LABEL_UREN);
    return samen({datum_dmj(p.datum), p.project, rit, oms}, STREEP);
}

}  // namespace

std::string datum_dmj(std::string_view d) {
    if (d.size() < 10) return std::string(d);
    std::string t;
    t += d.substr(8, 2);
    t += '-';
    t += d.substr(5, 2);
    t += '-';
    t += d.substr(0, 4);
    return t;
}

std::string periode_tekst(std::string_view eerste, std::string_view laatste) {
    if (eerste == laatste) return datum_dmj(eerste);
    return tekst_format({"{van} t/m {tot}", "{van} to {tot}", "{van} bis {tot}"},
                        {{"van", datum_dmj(eerste)}, {"tot", datum_dmj(laatste)}});
}

std::vector<UrenFactuurRegel> uren_groeperen(const std::vector<FactuurPost>& posten, std::string_view groeperen) {
    std::vector<const FactuurPost*> volgorde;
    volgorde.reserve(posten.size());
    for (const auto& p : posten) volgorde.push_back(&p);
    std::stable_sort(volgorde.begin(), volgorde.end(), [](const FactuurPost* a, const FactuurPost* b) {
        // Dates as "YYYY-MM-DD" sort correctly as text, and the id settles the order within one
        // date. False sorts before true, which puts hours first.
        return std::tie(a->is_rit, a->datum, a->id) < std::tie(b->is_rit, b->datum, b->id);
    });

    // A rate counts to 4 decimals of what was typed: 65 and 65.00004 are one rate.
    using Sleutel = std::tuple<std::string, bool, std::int64_t>;
    std::map<Sleutel, std::size_t> gezien;
    std::vector<std::pair<std::int64_t, std::vector<const FactuurPost*>>> groepen;  // rate key, posts
    for (std::size_t i = 0; i < volgorde.size(); ++i) {
        // For other groupings the position itself becomes the key, "#0", "#1" and so on, so that
        // no two posts share a line.
        const FactuurPost& p = *volgorde[i];
        std::string sleutel = groeperen == "dag"       ? p.datum
                              : groeperen == "totaal"  ? std::string()
                              : groeperen == "project" ? p.project
                                                       : "#" + std::to_string(i);
        const std::int64_t tarief = decimaal_eenheden(p.tarief, 4);
        // The map stores the index a new group is about to get, so `groepen` keeps the order of
        // first appearance while the map only looks up.
        auto [it, nieuw] = gezien.try_emplace(Sleutel{std::move(sleutel), p.is_rit, tarief}, groepen.size());
        if (nieuw) groepen.push_back({tarief, {}});
        groepen[it->second].second.push_back(&p);
    }

    std::vector<UrenFactuurRegel> regels;
    regels.reserve(groepen.size());
    for (const auto& [tarief, groep] : groepen) {
        UrenFactuurRegel r;
        r.is_rit = groep.front()->is_rit;
        // Minutes are added before rounding: three posts of 20 give 60 and so 1 hour, where
        // rounding each to 0.3333 would give 0.9999.
        std::int64_t minuten = 0;
        double km = 0;
        for (const auto* p : groep) {
            r.ids.push_back(p->id);
            minuten += p->minuten;
            km += p->km;
        }
        // Hours to 4 decimals of the summed minutes, half away from zero, in whole numbers.
        r.hoeveelheid = r.is_rit ? decimaal_afronden(km, 2)
                                 : static_cast<double>((minuten * 10000 + (minuten >= 0 ? 30 : -30)) / 60) / 10000.0;
        // Taken from the group's key, not from a post: 65.00004 became 650000 and comes back as
        // 65, one price for the whole line.
        r.prijs = static_cast<double>(tarief) / 10000.0;
        const std::string label(tekst(r.is_rit ? LABEL_RITTEN : LABEL_UREN));
        const FactuurPost& eerste = *groep.front();
        const FactuurPost& laatste = *groep.back();
        if (groeperen == "dag") {
            std::vector<std::string> teksten;
            // Equal descriptions appear once, in the order of their first post; when there are
            // none, the label stands in.
            for (const auto* p : groep)
                if (!p->omschrijving.empty() && std::find(teksten.begin(), teksten.end(), p->omschrijving) == teksten.end())
                    teksten.push_back(p->omschrijving);
            r.tekst = datum_dmj(eerste.datum) + std::string(STREEP) + (teksten.empty() ? label : samen(teksten, "; "));
        } else if (groeperen == "totaal" || groeperen == "project") {
            r.tekst = label + " " + periode_tekst(eerste.datum, laatste.datum);
            if (groeperen == "project" && !eerste.project.empty()) r.tekst = eerste.project + ": " + r.tekst;
        } else {
            r.tekst = posttekst(eerste);
        }
        regels.push_back(std::move(r));
    }
    return regels;
}

UrenGroepering uren_groeperen_in_taal(Taal taal, const std::vector<FactuurPost>& posten, std::string_view groeperen) {
    return met_taal(taal, [&] {
        return UrenGroepering{uren_groeperen(posten, groeperen), std::string(tekst(EENHEID_UREN)), "km"};
    });
}

}  // namespace vz
