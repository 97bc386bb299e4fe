/*
 * Checks the period a report was asked for, chooses the own company and gathers the keys common to
 * the replies, and holds the small rules for dates, amounts and row order that the reports share.
 * rapport_kop runs first: its van, tot and bedrijf feed the queries, while its kop is later merged
 * with the report's own keys by rapport_samenvoegen. Failures come back as texts for the user,
 * database failures through rapport_fout. No state is kept between calls.
 */
#include "rapportages/rapport_kop.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "betalingen/geld.h"
#include "kern/argumenten.h"
#include "kern/kalender.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal BEGIN_NA_EINDE{"Het begin van de periode ligt na het einde.", "The start of the period is after the end.",
                                 "Der Beginn des Zeitraums liegt nach dem Ende."};
constexpr Drietal GEEN_BEDRIJF{"Er is nog geen eigen bedrijf ingevuld.", "No own company has been entered yet.",
                               "Es wurde noch keine eigene Firma eingetragen."};

// True for an empty text too, so callers check the length first.
bool cijfers(std::string_view t) {
    return std::ranges::all_of(t, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The length is tested before positions 4 and 7 are read. " 2024-01-05 " gives "2024-01-05", and
// "2024-02-31" passes unchanged, so later code may not assume a real day. The view points into
// args, hence the copy on return.
std::optional<std::string> datum_argument(const Json& args, std::string_view sleutel) {
    if (!args.is_object()) return std::nullopt;
    auto it = args.find(sleutel);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    const std::string_view t = witruimte_bijknippen(it->get_ref<const std::string&>());
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    if (!cijfers(t.substr(0, 4)) || !cijfers(t.substr(5, 2)) || !cijfers(t.substr(8, 2))) return std::nullopt;
    return std::string(t);
}

// 2024-03-31 gives 2023-03-31, and 2024-02-29 gives 2023-02-28 because 2023 has no 29 February.
// Any other rest that is no real day also ends in 28 February.
std::string vorig_jaar_datum(std::string_view datum) {
    std::int64_t jaar = 0;
    for (char c : datum.substr(0, 4))
        if (c >= '0' && c <= '9') jaar = jaar * 10 + (c - '0');
    const std::string j = fmt::format("{:04}", jaar - 1);
    const std::string_view rest = datum.size() > 4 ? datum.substr(4) : std::string_view();
    // The rest must read "-mm-dd" naming a real day of that earlier year.
    const bool geldig = jaar >= 1 && rest.size() == 6 && rest[0] == '-' && rest[3] == '-' && cijfers(rest.substr(1, 2)) &&
                        cijfers(rest.substr(4, 2)) &&
                        is_kalenderdatum(jaar - 1, (rest[1] - '0') * 10 + (rest[2] - '0'),
                                         (rest[4] - '0') * 10 + (rest[5] - '0'));
    return geldig ? j + std::string(rest) : j + "-02-28";
}

// A key present in both takes the value from eigen; the other keys of the kop stay.
Json rapport_samenvoegen(Json kop, Json eigen) {
    for (auto& [k, v] : eigen.items()) kop[k] = std::move(v);
    return kop;
}

std::string rapport_fout(std::string_view databasefout) { return "Rapport: " + std::string(databasefout); }

double bedrag(double x) {
    // Most amounts of a report are sums the totals engine rounded to cents already. Such a value
    // is the double nearest to k / 100, whose shortest form has at most two decimals: the
    // decimal rounding would give it back unchanged, so its digits need not be worked out.
    if (std::fabs(x) < 1e13) {
        // 12.34 comes back equal and is returned at once; 0.1 + 0.2 differs from 0.3 in its last
        // bits and goes on to the decimal rounding. Below the bound x * 100 stays under 1e15,
        // where a double still holds whole numbers exactly. Adding 0.0 keeps "-0" out of the
        // reply.
        const double r = std::round(x * 100) / 100;
        if (r == x) return x + 0.0;
    }
    return decimaal_afronden(x, 2) + 0.0;
}

void rijen_sorteren_excl_naam(std::vector<Json>& rijen) {
    // A missing or non-numeric amount sorts as zero instead of failing.
    auto getal = [](const Json& r, const char* k) {
        auto it = r.find(k);
        return it != r.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    std::ranges::stable_sort(rijen, [&](const Json& a, const Json& b) {
        const double ea = getal(a, "excl"), eb = getal(b, "excl");
        if (ea != eb) return ea > eb;
        const double va = getal(a, "vorigExcl"), vb = getal(b, "vorigExcl");
        if (va != vb) return va > vb;
        auto na = a.find("naam"), nb = b.find("naam");
        const bool ta = na != a.end() && na->is_string(), tb = nb != b.end() && nb->is_string();
        // The tests on missing names keep the order consistent: a row without a name precedes one
        // with a name, and two without are equal.
        if (ta != tb) return !ta;
        if (!ta) return false;
        return na->get_ref<const std::string&>() < nb->get_ref<const std::string&>();
    });
}

// The period is checked before any query runs, so a wrong one costs no database work.
Uitkomst<RapportKop> rapport_kop(Db& db, const Json& args) {
    auto van = datum_argument(args, "van");
    auto tot = datum_argument(args, "tot");
    if (!van || !tot) return fout(std::string(tekst(KIES_PERIODE)));
    // Text order is date order here, since both have the fixed form "dddd-dd-dd". Equal dates pass
    // and mean one day.
    if (*van > *tot) return fout(std::string(tekst(BEGIN_NA_EINDE)));

    Json bedrijven = Json::array();
    std::vector<std::int64_t> ids;
    {
        auto s = db.prepare("SELECT CompanyID, IFNULL(NULLIF(CompanyName, ''), VolledigeNaam) FROM company ORDER BY CompanyID");
        if (!s) return fout(rapport_fout(s.error()));
        auto r = rijen_lezen(*s, [&](const Stmt& s) {
            ids.push_back(s.geheel(0));
            bedrijven.push_back(Json{{"id", ids.back()}, {"naam", tekst_of_leeg(s, 1)}});
        });
        if (!r) return fout(rapport_fout(r.error()));
    }
    if (ids.empty()) return fout(std::string(tekst(GEEN_BEDRIJF)));
    // The lowest CompanyID is the default. An id that is absent or not in the list falls back to
    // it without an error, so the reply's bedrijf tells which company was really used.
    std::int64_t gekozen = ids.front();
    if (auto g = arg_geheel_getal_optie(args, "bedrijf"); g && std::ranges::find(ids, *g) != ids.end()) gekozen = *g;

    Json bedrijf;
    {
        auto s = db.prepare(
            "SELECT IFNULL(NULLIF(c.CompanyName, ''), c.VolledigeNaam), c.BTWnr, c.LandID, "
            "IFNULL(l.CountryLetterCode, ''), IFNULL(c.IsVrijgesteldVanBTW, 0) <> 0 FROM company c "
            "LEFT JOIN landen l ON l.ID = c.LandID WHERE c.CompanyID = ?1");
        if (!s) return fout(rapport_fout(s.error()));
        s->bind(1, gekozen);
        auto r = s->stap();
        if (!r) return fout(rapport_fout(r.error()));
        if (!*r) return fout(rapport_fout(databasefout_tekst(101)));
        // A company without a country answers land -1 and an empty landcode.
        bedrijf = Json{{"id", gekozen},
                       {"naam", tekst_of_leeg(*s, 0)},
                       {"btwnr", tekst_of_leeg(*s, 1)},
                       {"land", s->is_null(2) ? std::int64_t{-1} : s->geheel(2)},
                       {"landcode", tekst_of_leeg(*s, 3)},
                       {"vrijgesteld", s->geheel(4) != 0}};
    }

    // The years that hold invoices: from the newest invoice date, each time the newest one before
    // that date's year, so that the invoices' date index is probed once per year instead of
    // every document being read.
    Json jaren = Json::array();
    {
        // With invoices in 2024 and 2022 the steps are 2024-05-10, then the newest date before
        // "2024", say 2022-11-03, then nothing before "2022", which ends the recursion. As text
        // "2023-12-31" sorts before "2024" and "2024-01-01" after it. UNION merges in the expense
        // years without duplicates. No company filter applies: the years are those of all own
        // companies together.
        auto s = db.prepare(
            "WITH RECURSIVE d(datum) AS (SELECT (SELECT MAX(CardDatum) FROM cards WHERE CardType = 0 AND KlantID >= 1 "
            "AND CardDatum >= '1900') UNION ALL SELECT (SELECT MAX(c.CardDatum) FROM cards c WHERE c.CardType = 0 AND "
            "c.KlantID >= 1 AND c.CardDatum >= '1900' AND c.CardDatum < substr(d.datum, 1, 4)) FROM d WHERE d.datum IS "
            "NOT NULL) SELECT j FROM (SELECT CAST(substr(datum, 1, 4) AS INTEGER) AS j FROM d WHERE datum IS NOT NULL "
            "UNION SELECT CAST(substr(Datum, 1, 4) AS INTEGER) FROM uitgaven) ORDER BY j DESC");
        if (!s) return fout(rapport_fout(s.error()));
        auto r = rijen_lezen(*s, [&](const Stmt& s) { jaren.push_back(s.geheel(0)); });
        if (!r) return fout(rapport_fout(r.error()));
    }

    Json aangemaakt = nullptr;
    {
        auto s = db.prepare("SELECT datetime('now', 'localtime')");
        if (!s) return fout(rapport_fout(s.error()));
        auto r = s->stap();
        if (!r) return fout(rapport_fout(r.error()));
        if (*r && !s->is_null(0)) aangemaakt = s->tekst(0);
    }

    RapportKop k;
    // The dates are copied into the kop before they are moved out below; the other way round the
    // kop would get emptied texts.
    k.kop = Json{{"van", *van},       {"tot", *tot},     {"bedrijf", std::move(bedrijf)}, {"bedrijven", std::move(bedrijven)},
                 {"jaren", std::move(jaren)}, {"aangemaakt", std::move(aangemaakt)}};
    k.van = std::move(*van);
    k.tot = std::move(*tot);
    k.bedrijf = gekozen;
    return k;
}

}  // namespace vz
