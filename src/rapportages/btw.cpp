#include "rapportages/btw.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "kern/jsontekst.h"
#include "rapportages/rapport_kop.h"
#include "verkoop/berekening.h"

namespace vz {

namespace {

// The return's layout by the company's country.
std::string indeling_van(std::optional<std::int64_t> land) {
    if (land == 146) return "NL";
    if (land == 18) return "BE";
    if (land == 50) return "DE";
    return "";
}

Landklasse klasse_van(std::optional<std::int64_t> land, bool eu, std::optional<std::int64_t> eigen) {
    if (!land || *land <= 0 || land == eigen) return Landklasse::binnenland;
    return eu ? Landklasse::eu : Landklasse::buiten_eu;
}

std::optional<std::int64_t> land_kolom(const Stmt& s, int c) {
    return s.is_null(c) ? std::nullopt : std::optional<std::int64_t>(s.geheel(c));
}

}  // namespace

std::string btw_rubriek(std::string_view indeling, std::int64_t code, double pct, Landklasse klasse, bool dienst) {
    auto is = [&](double r) { return std::fabs(pct - r) < 0.0001; };
    const bool rond_nul = std::fabs(pct) < 0.0001;
    auto verlegd = [&](const char* binnen, const char* eu_goederen, const char* eu_diensten, const char* buiten) {
        return std::string(klasse == Landklasse::binnenland ? binnen
                           : klasse == Landklasse::eu       ? (dienst ? eu_diensten : eu_goederen)
                                                            : buiten);
    };
    if (indeling == "NL") {
        if (code == -1 || code == 0) {
            if (is(21)) return "1a";
            if (is(9) || is(6)) return "1b";
            if (pct > 0) return "1c";
            return code == 0 ? "" : "?";
        }
        switch (code) {
            case 1: return "1a";
            case 2: return "1b";
            case 3: return "1c";
            case 4: return "1b";
            case 5: return "1e";
            case 6:
            case 7:
            case 15: return verlegd("1e", "3b", "3b", "?");
            case 8:
            case 9: return "3b";
            case 10: return "3a";
            case 11: return "1d";
            default: return "?";
        }
    }
    if (indeling == "BE") {
        if (code == -1 || code == 0) {
            if (is(6)) return "01";
            if (is(12)) return "02";
            if (is(21)) return "03";
            return code == 0 && rond_nul ? "" : "?";
        }
        switch (code) {
            case 1: return "03";
            case 3: return "02";
            case 4: return "01";
            case 6:
            case 7:
            case 15: return verlegd("45", "46", "44", "47");
            case 8: return "46";
            case 9: return "44";
            case 10: return "47";
            default: return "?";
        }
    }
    if (indeling == "DE") {
        if (code == -1 || code == 0) {
            if (is(19)) return "81";
            if (is(7)) return "86";
            if (pct > 0.0001) return "35";
            return code == 0 && rond_nul ? "" : "?";
        }
        switch (code) {
            case 13: return "81";
            case 14: return "86";
            case 6:
            case 7:
            case 15: return verlegd("60", "41", "21", "45");
            case 8: return "41";
            case 9: return "21";
            case 10: return "43";
            default: return "?";
        }
    }
    return "";
}

double bedrag_verschil(double a, double b) {
    // Below 1e11 the subtraction of two such doubles misses the cents it stands for by far less
    // than half a cent, so bedrag of it gives those cents: the difference of the cents is the
    // same figure without working out the digits of, say, 12.1 - 10 (2.0999999999999996).
    const auto centen = [](double x, double& k) {
        k = std::round(x * 100);
        return std::fabs(x) < 1e11 && k / 100 == x;
    };
    double ka = 0, kb = 0;
    if (centen(a, ka) && centen(b, kb)) return (ka - kb) / 100 + 0.0;
    return bedrag(a - b);
}

Json rubriek_json(const RubriekTotaal& t) {
    const double e = bedrag(t.excl), i = bedrag(t.incl);
    return Json{{"documenten", t.documenten}, {"excl", e}, {"btw", bedrag_verschil(i, e)}, {"incl", i}};
}

double btw_sommen(const Json& rubrieken) {
    double som = 0;
    for (const char* k : {"5b", "4a", "4b", "59", "63", "8688", "87", "66", "8946", "84"})
        if (auto it = rubrieken.find(k); it != rubrieken.end() && it->contains("btw")) som += (*it)["btw"].get<double>();
    return som;
}

// ---------------------------------------------------------------- expenses

namespace {

// The supplier's country: that of the expense's own location, else that of the supplier's
// first location (the main one first). A customer has at most one main location (IsHoofdLocatie
// is 0 or 1, and unique per customer where 1), so that location is the main one if there is
// one, else the lowest: two look-ups in the location indexes instead of sorting the supplier's
// locations for every expense.
#define VZ_LEVERANCIERSLAND                                                                                 \
    "COALESCE(lo.LandID, (SELECT x.LandID FROM klantlocaties x WHERE x.LocatieID = IFNULL((SELECT h.LocatieID " \
    "FROM klantlocaties h WHERE h.KlantID = u.KlantID AND h.IsHoofdLocatie = 1), (SELECT MIN(f.LocatieID) "    \
    "FROM klantlocaties f WHERE f.KlantID = u.KlantID))))"

#define VZ_UITGAVEN_PERIODE VZ_RAPPORT_BEDRIJF("u", "?3") " AND u.Datum >= ?1 AND u.Datum <= ?2"

// The period's expenses, each once with its supplier and the supplier's country, and then their
// lines in the same order: the country's look-up per expense, not per line.
constexpr std::string_view UITGAVEN_SQL =
    "SELECT u.ID, u.Datum, u.Titel, IFNULL(NULLIF(k.Bedrijfsnaam, ''), k.VolledigeNaam), " VZ_LEVERANCIERSLAND ", "
    "IFNULL(l.CountryLetterCode, ''), IFNULL(l.IsLandEU, 0) FROM uitgaven u LEFT JOIN klanten k ON "
    "k.KlantID = u.KlantID LEFT JOIN klantlocaties lo ON lo.LocatieID = u.LocatieID LEFT JOIN landen l ON l.ID = "
    VZ_LEVERANCIERSLAND " WHERE " VZ_UITGAVEN_PERIODE " ORDER BY u.Datum, u.ID";
constexpr std::string_view UITGAVEREGELS_SQL =
    "SELECT u.ID, r.BtwPercentage, r.IsBtwAftrekbaar, r.TotaalExclBTW, r.TotaalInclBTW FROM uitgaven u JOIN "
    "uitgaveregels r ON r.UitgaveID = u.ID WHERE " VZ_UITGAVEN_PERIODE " ORDER BY u.Datum, u.ID, r.ID";
#undef VZ_UITGAVEN_PERIODE

// One expense as its header reads.
struct Uitgavekop {
    std::int64_t id = 0;
    std::string datum, titel, relatie, land;
    std::optional<std::int64_t> land_id;
    bool eu = false;
};

bool verlegde_rubriek(std::string_view r) {
    return r == "4a" || r == "4b" || r == "8688" || r == "87" || r == "8946" || r == "84";
}

struct Uitgave {
    std::int64_t id = 0;
    std::string datum, titel, relatie, land;
    double excl = 0, incl = 0, voorbelasting = 0;
    std::set<std::string> rubrieken;
};

}  // namespace

Uitkomst<BtwUitgaven> btw_uitgaven(Db& db, std::string_view van, std::string_view tot, std::int64_t bedrijf,
                                   std::optional<std::int64_t> land, bool vrijgesteld, double verlegd_pct) {
    const std::string indeling = indeling_van(land);
    const bool be = indeling == "BE", de = indeling == "DE";
    Rubrieken rubrieken;
    RubriekTotaal totaal;
    std::map<std::string, double> inkoop;
    std::vector<Uitgave> lijst;
    std::string fout_tekst;
    // The headers are stepped beside the lines: while the lines' statement runs, both read the
    // same state of the file.
    auto ks = db.prepare(UITGAVEN_SQL);
    if (!ks) return fout(rapport_fout(ks.error()));
    ks->binden(van, tot, bedrijf);
    Uitgavekop kop;
    bool kop_gelezen = false;
    auto kop_van = [&](std::int64_t id) -> Uitkomst<bool> {
        while (!kop_gelezen || kop.id != id) {
            auto rij = ks->stap();
            if (!rij) return fout(rij.error());
            if (!*rij) return false;
            const Stmt& s = *ks;
            kop = Uitgavekop{s.geheel(0), tekst_of_leeg(s, 1), tekst_of_leeg(s, 2), tekst_of_leeg(s, 3),
                             tekst_of_leeg(s, 5), land_kolom(s, 4), s.geheel(6) != 0};
            kop_gelezen = true;
        }
        return true;
    };
    auto r = rapport_rijen(db, UITGAVEREGELS_SQL, van, tot, bedrijf, [&](const Stmt& s) {
        if (!fout_tekst.empty()) return;
        for (int c : {1, 2, 3, 4})
            if (s.is_null(c)) fout_tekst = rapport_fout("NULL in uitgaveregels");
        const std::int64_t id = s.geheel(0);
        auto gevonden = kop_van(id);
        if (!gevonden || !*gevonden) {
            fout_tekst = rapport_fout(gevonden ? "uitgave zonder kop" : gevonden.error());
            return;
        }
        const double pct = s.getal(1), e = s.getal(3), i = s.getal(4);
        const bool aftrekbaar = s.geheel(2) != 0 && !vrijgesteld;
        const bool met_btw = std::fabs(pct) > 0.0001;
        const bool credit = e < 0 || (e == 0 && i < 0);
        const Landklasse klasse = klasse_van(kop.land_id, kop.eu, land);

        // The box numbers are literals: views of them (GCC 12's -O3 took strings assigned from
        // them for possibly uninitialised).
        std::string_view rubriek;
        if (aftrekbaar) {
            if (met_btw) rubriek = be ? (credit ? "63" : "59") : de ? "66" : "5b";
            else if (klasse == Landklasse::binnenland) rubriek = "0";
            else if (klasse == Landklasse::eu) rubriek = be ? (credit ? "?" : "8688") : de ? "8946" : "4b";
            else rubriek = be ? (credit ? "?" : "87") : de ? "84" : "4a";
        }
        const bool verlegd = verlegde_rubriek(rubriek);
        const double verlegde_btw = verlegd_pct * e / 100;
        rubrieken[std::string(rubriek)].bij(id, e, verlegd ? e * (1 + verlegd_pct / 100) : i);
        totaal.bij(id, e, i);
        const double voorbelasting = verlegd ? verlegde_btw
                                     : (rubriek == "5b" || rubriek == "59" || rubriek == "63" || rubriek == "66")
                                         ? i - e
                                         : 0.0;

        std::string_view grid;
        if (be) {
            grid = aftrekbaar && credit && !met_btw && klasse == Landklasse::eu ? "84" : credit ? "85" : "82";
            inkoop[std::string(grid)] += aftrekbaar ? std::fabs(e) : std::fabs(i);
            if (rubriek == "59") inkoop["59"] += i - e;
            if (rubriek == "63") inkoop["63"] += e - i;
            if (rubriek == "8688" || rubriek == "87") {
                inkoop[std::string(rubriek)] += e;
                inkoop[rubriek == "8688" ? "55" : "56"] += verlegde_btw;
                inkoop["59"] += verlegde_btw;
            }
        }

        if (lijst.empty() || lijst.back().id != id)
            lijst.push_back(Uitgave{id, std::move(kop.datum), std::move(kop.titel), std::move(kop.relatie),
                                   std::move(kop.land), 0, 0, 0, {}});
        Uitgave& u = lijst.back();
        u.excl += e;
        u.incl += i;
        u.voorbelasting += voorbelasting;
        if (!grid.empty()) u.rubrieken.insert(std::string(grid));
        if (!rubriek.empty()) u.rubrieken.insert(std::string(rubriek));
    });
    if (!r) return fout(r.error());
    if (!fout_tekst.empty()) return fout(fout_tekst);

    Json rj = Json::object();
    // A reverse-charge box holds E × (1 + rate) as its amount including VAT, so its `btw` is
    // the VAT the company owes itself.
    for (const auto& [k, t] : rubrieken) rj[k] = rubriek_json(t);
    Json tj = rubriek_json(totaal);
    tj["voorbelasting"] = bedrag(btw_sommen(rj));
    Json documenten = Json::array();
    documenten.get_ref<Json::array_t&>().reserve(lijst.size());
    for (auto& u : lijst) {
        const double e = bedrag(u.excl), i = bedrag(u.incl);
        // In place in the order of the keys, the texts moved (as the invoices' entries are made).
        Json doc = Json::object();
        auto& o = doc.get_ref<Json::object_t&>();
        auto zet = [&o](const char* sleutel, auto&& waarde) {
            o.emplace_hint(o.end(), sleutel, std::forward<decltype(waarde)>(waarde));
        };
        Json vakken = Json::array();
        for (const auto& v : u.rubrieken) vakken.get_ref<Json::array_t&>().emplace_back(v);
        zet("btw", bedrag_verschil(i, e));
        zet("datum", std::move(u.datum));
        zet("excl", e);
        zet("id", u.id);
        zet("incl", i);
        zet("land", std::move(u.land));
        zet("relatie", std::move(u.relatie));
        zet("rubrieken", std::move(vakken));
        zet("titel", std::move(u.titel));
        zet("voorbelasting", bedrag(u.voorbelasting));
        documenten.push_back(std::move(doc));
    }
    BtwUitgaven uit;
    uit.uitgaven = Json{{"rubrieken", std::move(rj)},
                        {"totaal", std::move(tj)},
                        {"verlegdPct", verlegd_pct},
                        {"documenten", std::move(documenten)}};
    if (be) uit.roosters = std::move(inkoop);
    return uit;
}

// ---------------------------------------------------------------- grids

Json btw_roosters(std::string_view indeling, const Rubrieken& facturen, const Json& uitgaven_rubrieken,
                  const std::map<std::string, double>& inkoop) {
    auto excl = [&](const char* k) {
        auto it = facturen.find(k);
        return it == facturen.end() ? 0.0 : bedrag(it->second.excl);
    };
    auto btw = [&](const char* k) {
        auto it = facturen.find(k);
        return it == facturen.end() ? 0.0 : bedrag_verschil(bedrag(it->second.incl), bedrag(it->second.excl));
    };
    auto vak = [&](const char* k, const char* veld) {
        auto it = uitgaven_rubrieken.find(k);
        return it == uitgaven_rubrieken.end() ? 0.0 : (*it)[veld].get<double>();
    };
    Json g = Json::object();
    if (indeling == "BE") {
        for (const char* k : {"00", "01", "02", "03", "44", "45", "46", "47", "48", "49"}) g[k] = excl(k);
        for (const char* k : {"82", "84", "85", "8688", "87", "55", "56", "59", "63"}) {
            auto it = inkoop.find(k);
            g[k] = bedrag(it == inkoop.end() ? 0.0 : it->second);
        }
        auto v = [&](const char* k) { return g[k].get<double>(); };
        g["54"] = bedrag(btw("01") + btw("02") + btw("03"));
        g["64"] = bedrag(btw("48") + btw("49"));
        g["XX"] = bedrag(v("54") + v("55") + v("56") + v("63"));
        g["YY"] = bedrag(v("59") + v("64"));
        const double verschil = bedrag(v("XX") - v("YY"));
        g["71"] = verschil > 0 ? verschil : 0.0;
        g["72"] = verschil < 0 ? -verschil : 0.0;
        return g;
    }
    if (indeling == "DE") {
        for (const char* k : {"81", "86", "35", "41", "43", "21", "45", "60"}) g[k] = excl(k);
        g["St81"] = btw("81");
        g["St86"] = btw("86");
        g["36"] = btw("35");
        g["8946"] = vak("8946", "excl");
        g["St8946"] = vak("8946", "btw");
        g["84"] = vak("84", "excl");
        g["85"] = vak("84", "btw");
        g["66"] = vak("66", "btw");
        auto v = [&](const char* k) { return g[k].get<double>(); };
        g["6167"] = v("St8946");
        g["67"] = v("85");
        g["USt"] = bedrag(v("St81") + v("St86") + v("36") + v("St8946") + v("85"));
        g["VSt"] = bedrag(v("66") + v("6167") + v("67"));
        g["83"] = bedrag(v("USt") - v("VSt"));
        return g;
    }
    return nullptr;
}

// ---------------------------------------------------------------- invoices

namespace {

// The unary plus: a scan of the documents, not a walk of the customer index (every document
// has a customer). The documents in creation are left out by their handles, read once
// (IN_DE_MAAK_HANDLES_SQL): there are few of them, where a look-up beside every invoice cost a
// quarter of the query.
#define VZ_BTW_FACTUREN                                                                                   \
    "c.CardType = 0 AND +c.KlantID >= 1 AND " VZ_RAPPORT_BEDRIJF("c", "?3") " AND c.CardDatum >= ?1 AND " \
    "c.CardDatum <= ?2"

// The customer's country and the company's exemption are the same for many invoices: they are
// read once (LANDEN_SQL, VRIJGESTELD_SQL) instead of looked up beside every invoice. Each invoice
// is handed to the walk bound as ?4 inside SQLite's loop (as the lines are), its texts as texts;
// the date index is named, so that the walk meets the invoices in its order.
constexpr std::string_view FACTUREN_SQL =
    "SELECT 1 FROM cards c INDEXED BY cards_datum CROSS JOIN klanten k ON k.KlantID = c.KlantID WHERE " VZ_BTW_FACTUREN
    " AND vz_elk(?4, c.CardsHandle, CAST(CASE WHEN c.FullCardID = '' THEN CAST(c.CardID AS TEXT) ELSE c.FullCardID END "
    "AS TEXT), CAST(c.CardDatum AS TEXT), CAST(IFNULL(NULLIF(k.Bedrijfsnaam, ''), k.VolledigeNaam) AS TEXT), c.KlantID, "
    "c.LandID, IFNULL(c.TotaalBedragExclBTW, 0), IFNULL(c.TotaalBedragInclBTW, 0), "
    "CASE WHEN c.TotaalBedragInclBTW < 0 THEN 1 ELSE 0 END, IFNULL(c.CardStatus, 0), c.CompanyID, "
    "c.KortingOpTotaalBedrag, c.KortingOpTotaalBedragType, c.IsShowCardLinesInclBTW, c.IsBtwVerlegd, "
    "c.IsVoorschotNota, c.VoorschotType, c.VoorschotValue, c.IsEindNota) ORDER BY c.CardDatum, c.CardID";
constexpr std::string_view LANDEN_SQL = "SELECT ID, IFNULL(CountryLetterCode, ''), IFNULL(IsLandEU, 0) FROM landen";
// An invoice's company is the chosen one or none (which no company row matches: not exempt).
constexpr std::string_view VRIJGESTELD_SQL =
    "SELECT IFNULL((SELECT y.IsVrijgesteldVanBTW FROM company y WHERE y.CompanyID = ?1), 0)";

// The documents in creation, of every company and date: the invoices among them are left out.
constexpr std::string_view IN_DE_MAAK_HANDLES_SQL = "SELECT CardsHandle FROM cardsindemaak ORDER BY CardsHandle";
// Without the rule for a missing company: only the chosen one's own invoices.
constexpr std::string_view IN_DE_MAAK_SQL =
    "SELECT COUNT(*) FROM cardsindemaak m CROSS JOIN cards c ON c.CardsHandle = m.CardsHandle WHERE c.CardType = 0 AND "
    "c.KlantID >= 1 AND c.CompanyID = ?3 AND c.CardDatum >= ?1 AND c.CardDatum <= ?2";

struct Factuur {
    std::int64_t handle = 0, klant = 0, status = 0;
    std::string nummer, datum, naam, landcode;
    std::optional<std::int64_t> land;
    bool eu = false, credit = false;
    double vast_excl = 0, vast_incl = 0;
    RekenKop kop;  // what the totals engine needs of the header (columns 12 to 20)
};

// The engine's header from the values that the invoice query hands on beside the invoice, read
// as the totals engine reads those columns for one document; the exemption is the company's.
RekenKop rekenkop(const Rijwaarnemer::Waarden& w, std::size_t c, bool vrijgesteld) {
    const auto is_een = [](const Rijwaarnemer::Waarde& v) { return v.soort() == Kolomsoort::geheel && v.geheel() == 1; };
    const auto vlag = [](const Rijwaarnemer::Waarde& v) {
        switch (v.soort()) {
            case Kolomsoort::geheel: return v.geheel() != 0;
            case Kolomsoort::getal: return v.getal() != 0;
            case Kolomsoort::tekst: return vlag_tekst(v.tekst());
            default: return false;
        }
    };
    RekenKop k;
    k.korting = w[c].getal();
    k.korting_is_bedrag = is_een(w[c + 1]);
    k.regels_incl = vlag(w[c + 2]);
    k.verlegd = vlag(w[c + 3]);
    k.vrijgesteld = vrijgesteld;
    k.voorschotnota = vlag(w[c + 4]);
    k.voorschot_is_bedrag = is_een(w[c + 5]);
    k.voorschot_waarde = w[c + 6].getal();
    k.eindnota = vlag(w[c + 7]);
    return k;
}

Uitkomst<Json> btw_opstellen(Db& db, const Json& args, bool per_factuur);

}  // namespace

Uitkomst<Json> rapport_btw(Db& db, const Json& args) { return btw_opstellen(db, args, false); }
Uitkomst<Json> rapport_btw_per_factuur(Db& db, const Json& args) { return btw_opstellen(db, args, true); }

namespace {

// ---- the period's lines at once

// The calculation lines of the invoices named in ?1 (a JSON array of handles), in the order the
// totals engine reads one document's lines. Written as IN: SQLite then walks the lines' index
// in handle order, and that order is the one asked, where a join with the list sorted every line
// of the period once more. The cost prices (and the quantity, whose sign only turns them) are
// left out: the return shows no cost, and the engine's cost sums stay 0. The columns are those
// of the index cardlines_btw, so the lines are read from it alone. Each line is handed to the
// walk bound as ?3 inside SQLite's loop (vz_elk), which costs less than stepping out for it and
// reading its columns one by one; the index is named, so that the walk meets the lines in its
// order whatever the planner would choose.
#define VZ_REGELKOLOMMEN "SELECT 1 FROM cardlines l INDEXED BY cardlines_btw WHERE "
#define VZ_REGELVOLGORDE                                                                                        \
    " AND l.CardLineType = 0 AND l.IsTextRegel = 0 AND vz_elk(?3, l.CardsHandle, IFNULL(l.BtwCode, -1), "       \
    "l.EenheidsBtwPercentage, l.TotaalPrijsExclBTWzonderKorting, l.TotaalPrijsInclBTWzonderKorting, "            \
    "l.UserRegelKortingPercentage + l.CalculatedRegelKortingsPercentage, l.CardsHandleInMindering IS NOT NULL) " \
    "ORDER BY l.CardsHandle, l.SortOrder, l.UniquePK"
constexpr std::string_view REGELS_SQL =
    VZ_REGELKOLOMMEN "l.CardsHandle IN (SELECT j.value FROM json_each(?1) j)" VZ_REGELVOLGORDE;
// The same over a run of handles (?1 to ?2), in the same order. Documents are numbered as they
// are made, so a period's invoices mostly lie close together: one walk of the index over their
// run, passing over the few lines of other documents in it, costs half the lookup of every
// handle by itself.
constexpr std::string_view REGELS_REEKS_SQL = VZ_REGELKOLOMMEN "l.CardsHandle BETWEEN ?1 AND ?2" VZ_REGELVOLGORDE;
#undef VZ_REGELKOLOMMEN
#undef VZ_REGELVOLGORDE

// The period's lines one after another in handle order, each invoice's run found by its handle:
// one allocation for all of them instead of a list per invoice.
struct Periodeinvoer {
    std::vector<RekenRegel> regels;
    std::vector<std::pair<std::int64_t, std::size_t>> begin;  // (handle, first line), ascending
    std::vector<RekenRegel> werk;                              // one invoice's lines, reused

    const std::vector<RekenRegel>& van(std::int64_t handle) {
        werk.clear();
        auto it = std::ranges::lower_bound(begin, handle, {}, &std::pair<std::int64_t, std::size_t>::first);
        if (it != begin.end() && it->first == handle) {
            const std::size_t eind = std::next(it) == begin.end() ? regels.size() : std::next(it)->second;
            werk.assign(regels.begin() + static_cast<std::ptrdiff_t>(it->second),
                        regels.begin() + static_cast<std::ptrdiff_t>(eind));
        }
        return werk;
    }
};

// `handles` ascending.
Uitkomst<void> periode_lezen(Db& db, const std::vector<std::int64_t>& handles, Periodeinvoer& p) {
    // A run at most twice as long as the list: the walk over it reads at most as many other
    // documents' lines as the period's own.
    const bool reeks = !handles.empty() && handles.back() - handles.front() < 2 * static_cast<std::int64_t>(handles.size());
    auto s = db.prepare(reeks ? REGELS_REEKS_SQL : REGELS_SQL);
    if (!s) return fout(rapport_fout(s.error()));
    if (reeks) s->bind(1, handles.front()).bind(2, handles.back());
    else s->bind(1, Json(handles).dump());
    p.regels.reserve(handles.size() * 4);
    p.begin.reserve(handles.size());
    struct Lezer : Rijwaarnemer {
        const std::vector<std::int64_t>& handles;
        Periodeinvoer& p;
        bool reeks;
        std::size_t volgende = 0;  // the first handle of the list not passed yet
        Lezer(const std::vector<std::int64_t>& h, Periodeinvoer& pi, bool r) : handles(h), p(pi), reeks(r) {}
        void rij(const Waarde&, const Waarde&) override {}
        void rij_van(const Waarden& w) override {
            const std::int64_t handle = w[0].geheel();
            if (reeks) {
                while (volgende < handles.size() && handles[volgende] < handle) ++volgende;
                if (volgende == handles.size() || handles[volgende] != handle) return;  // another document's line
            }
            RekenRegel l;
            l.code = w[1].geheel();
            l.pct = w[2].getal();
            l.excl_zk = w[3].getal();
            l.incl_zk = w[4].getal();
            l.korting = w[5].getal();
            l.mindering = w[6].geheel() != 0;
            if (p.begin.empty() || p.begin.back().first != handle) p.begin.emplace_back(handle, p.regels.size());
            p.regels.push_back(l);
        }
    } lezer(handles, p, reeks);
    s->bind(3, lezer);
    if (auto r = s->uitvoeren(); !r) return fout(rapport_fout(r.error()));
    return gelukt();
}

struct Land {
    std::int64_t id;
    std::string code;
    bool eu;
};

// The countries by id, and whether the company is exempt.
struct Landen {
    std::vector<Land> landen;
    bool bedrijf_vrijgesteld = false;

    const Land* van(std::optional<std::int64_t> id) const {
        if (!id) return nullptr;
        auto it = std::ranges::lower_bound(landen, *id, {}, &Land::id);
        return it != landen.end() && it->id == *id ? &*it : nullptr;
    }
};

Uitkomst<Landen> landen_lezen(Db& db, std::int64_t bedrijf) {
    Landen l;
    auto s = db.prepare(LANDEN_SQL);
    if (!s) return fout(rapport_fout(s.error()));
    auto r = rijen_lezen(*s, [&](const Stmt& rij) {
        l.landen.push_back(Land{rij.geheel(0), tekst_of_leeg(rij, 1), rij.geheel(2) != 0});
    });
    if (!r) return fout(rapport_fout(r.error()));
    std::ranges::sort(l.landen, {}, &Land::id);
    auto v = db.prepare(VRIJGESTELD_SQL);
    if (!v) return fout(rapport_fout(v.error()));
    v->bind(1, bedrijf);
    r = rijen_lezen(*v, [&](const Stmt& rij) { l.bedrijf_vrijgesteld = vlag_kolom(rij, 0); });
    if (!r) return fout(rapport_fout(r.error()));
    return l;
}

// The period's invoices, but those still being made.
Uitkomst<std::vector<Factuur>> facturen_lezen(Db& db, const RapportKop& kop, const Landen& landen) {
    std::vector<std::int64_t> in_de_maak_handles;  // ascending
    {
        auto s = db.prepare(IN_DE_MAAK_HANDLES_SQL);
        if (!s) return fout(rapport_fout(s.error()));
        auto r = rijen_lezen(*s, [&](const Stmt& rij) { in_de_maak_handles.push_back(rij.geheel(0)); });
        if (!r) return fout(rapport_fout(r.error()));
    }
    struct Lezer : Rijwaarnemer {
        const std::vector<std::int64_t>& in_de_maak;
        const Landen& landen;
        std::vector<Factuur> facturen;
        Lezer(const std::vector<std::int64_t>& m, const Landen& l) : in_de_maak(m), landen(l) {}
        void rij(const Waarde&, const Waarde&) override {}
        void rij_van(const Waarden& w) override {
            const std::int64_t handle = w[0].geheel();
            if (!in_de_maak.empty() && std::ranges::binary_search(in_de_maak, handle)) return;
            const std::optional<std::int64_t> klantland =
                w[5].soort() == Kolomsoort::null ? std::nullopt : std::optional<std::int64_t>(w[5].geheel());
            const Land* l = landen.van(klantland);
            facturen.push_back(Factuur{handle, w[4].geheel(), w[9].geheel(), std::string(w[1].tekst()),
                                       std::string(w[2].tekst()), std::string(w[3].tekst()),
                                       l ? l->code : std::string(), klantland, l && l->eu, w[8].geheel() != 0,
                                       w[6].getal(), w[7].getal(),
                                       rekenkop(w, 11, w[10].soort() != Kolomsoort::null && landen.bedrijf_vrijgesteld)});
        }
    } lezer(in_de_maak_handles, landen);
    auto s = db.prepare(FACTUREN_SQL);
    if (!s) return fout(rapport_fout(s.error()));
    s->binden(kop.van, kop.tot, kop.bedrijf).bind(4, lezer);
    auto r = s->uitvoeren();
    if (!r) return fout(rapport_fout(r.error()));
    return std::move(lezer.facturen);
}

using Tariefsleutel = std::tuple<std::int64_t, std::int64_t, std::string>;
using Tarieven = std::map<Tariefsleutel, std::pair<double, RubriekTotaal>>;

// A group's box follows from its code, its own rate (not only the rate's key: 21.004 % shares
// the key of 21 % but not its box), the customer's class, (in Belgium) whether it is a credit and
// (for a reverse charge within the EU) whether it holds goods or services; a period has few such
// combinations. Each is looked up once and kept with its rate entry and box (nodes of the maps
// below, which stay in place), so an invoice's groups cost no string comparisons.
struct Vak {
    std::int64_t code;
    double pct;
    Landklasse klasse;
    bool be_credit, dienst;
    const std::string* rubriek;
    RubriekTotaal* tarief;
    RubriekTotaal* totaal;  // null without a layout
    double teken;
};

// Whether the goods and the services of a group stand in different boxes, by code, rate and class.
struct Splitsing {
    std::int64_t code;
    double pct;
    Landklasse klasse;
    bool apart;
};

struct Vakindeling {
    const std::string& indeling;
    Tarieven tarieven;
    Rubrieken rubrieken;
    std::vector<Vak> vakken;
    std::vector<Splitsing> splitsingen;

    bool apart(const BtwGroep& g, Landklasse klasse) {
        if (indeling.empty()) return false;
        for (const Splitsing& s : splitsingen)
            if (s.code == g.code && s.pct == g.pct && s.klasse == klasse) return s.apart;
        const bool a = btw_rubriek(indeling, g.code, g.pct, klasse, false) != btw_rubriek(indeling, g.code, g.pct, klasse, true);
        splitsingen.push_back(Splitsing{g.code, g.pct, klasse, a});
        return a;
    }

    const Vak& van(const BtwGroep& g, Landklasse klasse, bool be_credit, bool dienst) {
        for (const Vak& v : vakken)
            if (v.code == g.code && v.pct == g.pct && v.klasse == klasse && v.be_credit == be_credit && v.dienst == dienst)
                return v;
        std::string rubriek = indeling.empty() ? "" : btw_rubriek(indeling, g.code, g.pct, klasse, dienst);
        if (be_credit) {
            if (rubriek == "44" || rubriek == "46") rubriek = "48";
            else if (rubriek == "00" || rubriek == "01" || rubriek == "02" || rubriek == "03" || rubriek == "45" ||
                     rubriek == "47")
                rubriek = "49";
        }
        // The first group of a rate entry gives its pct.
        auto t =
            tarieven.try_emplace(Tariefsleutel{g.code, tariefsleutel(g.pct), rubriek}, g.pct, RubriekTotaal{}).first;
        Vak v{g.code, g.pct, klasse, be_credit, dienst, &std::get<2>(t->first), &t->second.second, nullptr, 1};
        if (!indeling.empty()) {
            auto r = rubrieken.try_emplace(std::move(rubriek)).first;
            v.rubriek = &r->first;
            v.totaal = &r->second;
            v.teken = indeling == "BE" && (*v.rubriek == "48" || *v.rubriek == "49") ? -1 : 1;
        }
        return vakken.emplace_back(v);
    }
};

// Whether each of an invoice's calculation lines is a service, in the order the totals engine
// reads them.
constexpr std::string_view DIENSTEN_SQL =
    "SELECT IsDienst FROM cardlines WHERE CardsHandle = ?1 AND CardLineType = 0 AND IsTextRegel = 0 "
    "ORDER BY SortOrder, UniquePK";

Uitkomst<std::vector<bool>> diensten_lezen(Db& db, std::int64_t handle) {
    auto s = db.prepare(DIENSTEN_SQL);
    if (!s) return fout(rapport_fout(s.error()));
    s->bind(1, handle);
    std::vector<bool> uit;
    auto r = rijen_lezen(*s, [&](const Stmt& rij) { uit.push_back(vlag_kolom(rij, 0)); });
    if (!r) return fout(rapport_fout(r.error()));
    return uit;
}

// A group's goods and its services, each with the lines of the group's code that are (or are
// not) services. The document discount and an advance scale a group as a whole, so the goods get
// the group's amounts in the proportion of their lines' amounts (after the line discount) to all
// of the code's lines, in cents, and the services the rest: the two add up to the group, and
// without a discount each is exactly the sum of its lines.
struct Groepsdelen {
    BtwGroep goederen, diensten;
    bool met_goederen = false, met_diensten = false;
};

Groepsdelen groep_delen(const BtwGroep& g, const std::vector<RekenRegel>& regels, const std::vector<bool>& diensten) {
    Groepsdelen d{g, g};
    double goed_x = 0, goed_i = 0, alle_x = 0, alle_i = 0;
    for (std::size_t n = 0; n < regels.size(); ++n) {
        const RekenRegel& r = regels[n];
        if (r.code != g.code) continue;
        const double f = 1 - std::min(100.0, std::max(0.0, r.korting)) / 100;
        const double x = regelbedrag(r.excl_zk, f), i = regelbedrag(r.incl_zk, f);
        alle_x += x;
        alle_i += i;
        if (n < diensten.size() && diensten[n]) {
            d.met_diensten = true;
        } else {
            d.met_goederen = true;
            goed_x += x;
            goed_i += i;
        }
    }
    const auto deel = [](double groep, double goed, double alle) {
        return centen(alle == 0 ? goed : goed * (groep / alle));
    };
    d.goederen.excl = deel(g.excl, goed_x, alle_x);
    d.goederen.incl = deel(g.incl, goed_i, alle_i);
    d.diensten.excl = bedrag_verschil(g.excl, d.goederen.excl);
    d.diensten.incl = bedrag_verschil(g.incl, d.goederen.incl);
    return d;
}

// The sums over the period's invoices and their entries.
struct Optelling {
    RubriekTotaal totaal;
    double vast_excl = 0, vast_incl = 0;
    std::int64_t credit = 0, ingepland = 0, concepten = 0;
    Json verschillen = Json::array();
    JsonSchrijver documenten;  // the entries' list, written as text
    bool eerste = true;
    std::vector<const std::string*> eigen;  // the boxes of one invoice
};

// An invoice's entry in `documenten`, written straight into the list's text in the order of its
// keys: ten thousand entries made as objects first cost more to make and to free than the rest
// of the return together.
void factuurregel(JsonSchrijver& w, bool eerste, const Factuur& f, const DocumentTotalen& d, bool klopt,
                  std::vector<const std::string*>& eigen) {
    std::ranges::sort(eigen, [](const std::string* x, const std::string* y) { return *x < *y; });
    w.ruw(eerste ? "{\"afwijkend\":" : ",{\"afwijkend\":");
    w.ruw(klopt ? "false" : "true");
    w.ruw(",\"btw\":");
    w.getal(bedrag_verschil(d.incl, d.excl));
    w.ruw(",\"cardsHandle\":");
    w.geheel(f.handle);
    w.ruw(",\"credit\":");
    w.ruw(f.credit ? "true" : "false");
    w.ruw(",\"datum\":");
    w.tekst(f.datum);
    w.ruw(",\"excl\":");
    w.getal(bedrag(d.excl));
    w.ruw(",\"incl\":");
    w.getal(bedrag(d.incl));
    w.ruw(",\"klant\":");
    w.tekst(f.naam);
    w.ruw(",\"klantId\":");
    w.geheel(f.klant);
    w.ruw(",\"land\":");
    w.tekst(f.landcode);
    w.ruw(",\"nummer\":");
    w.tekst(f.nummer);
    w.ruw(",\"rubrieken\":[");
    for (std::size_t i = 0; i < eigen.size(); ++i) {
        if (i > 0 && eigen[i] == eigen[i - 1]) continue;
        if (i > 0) w.ruw(',');
        w.tekst(*eigen[i]);
    }
    w.ruw("]}");
}

// An invoice as the return adds it up: its totals, the calculation lines they came from, and
// whether each of those is a service (read only where a box asks).
struct Factuurtotalen {
    DocumentTotalen totalen;
    const std::vector<RekenRegel>* regels = nullptr;
    std::optional<std::vector<bool>> diensten;
};

// One invoice's totals added to its rates and boxes, the period's total and its entries; a group
// whose goods and services stand in different boxes goes to both, in its parts.
Uitkomst<void> factuur_optellen(Db& db, Factuur& f, Factuurtotalen& t, Landklasse klasse, Vakindeling& vakken,
                                Optelling& o) {
    const DocumentTotalen& d = t.totalen;
    o.eigen.clear();
    const auto boeken = [&](const BtwGroep& g, bool dienst) {
        const Vak& v = vakken.van(g, klasse, vakken.indeling == "BE" && f.credit && g.excl < 0, dienst);
        v.tarief->bij(f.handle, g.excl, g.incl);
        if (v.totaal) {
            v.totaal->bij(f.handle, v.teken * g.excl, v.teken * g.incl);
            if (!v.rubriek->empty()) o.eigen.push_back(v.rubriek);
        }
    };
    for (const auto& g : d.groepen) {
        if (!t.regels || !vakken.apart(g, klasse)) {
            boeken(g, false);
            continue;
        }
        if (!t.diensten) {
            auto l = diensten_lezen(db, f.handle);
            if (!l) return fout(l.error());
            t.diensten = std::move(*l);
        }
        const Groepsdelen delen = groep_delen(g, *t.regels, *t.diensten);
        if (!delen.met_diensten) boeken(g, false);
        else if (!delen.met_goederen) boeken(g, true);
        else {
            boeken(delen.goederen, false);
            boeken(delen.diensten, true);
        }
    }
    o.totaal.bij(f.handle, d.excl, d.incl);
    if (f.credit) ++o.credit;
    o.vast_excl += f.vast_excl;
    o.vast_incl += f.vast_incl;
    const bool klopt =
        totalen_vergelijken(f.vast_excl, f.vast_incl, d.excl, d.incl, d.excl, d.incl) == TotaalControle::Klopt;
    if (!klopt)
        o.verschillen.push_back(Json{{"cardsHandle", f.handle},
                                     {"nummer", f.nummer},
                                     {"datum", f.datum},
                                     {"klant", f.naam},
                                     {"vastExcl", bedrag(f.vast_excl)},
                                     {"vastIncl", bedrag(f.vast_incl)},
                                     {"excl", bedrag(d.excl)},
                                     {"incl", bedrag(d.incl)}});
    factuurregel(o.documenten, o.eerste, f, d, klopt, o.eigen);
    o.eerste = false;
    return gelukt();
}

// Every invoice of the period added up; scheduled ones and drafts only counted. A final invoice
// that deducts an advance invoice is read on its own (the advance may lie outside the period);
// so is every invoice on the per-invoice road.
Uitkomst<void> facturen_optellen(Db& db, std::vector<Factuur>& facturen, bool per_factuur,
                                 std::optional<std::int64_t> land, Vakindeling& vakken, Optelling& o) {
    Periodeinvoer periode;
    if (!per_factuur) {
        std::vector<std::int64_t> handles;
        for (const auto& f : facturen)
            if (f.status != 5 && f.status != 8 && !f.kop.eindnota) handles.push_back(f.handle);
        // In date order the invoices mostly stand in handle order already.
        if (!std::ranges::is_sorted(handles)) std::ranges::sort(handles);
        if (auto p = periode_lezen(db, handles, periode); !p) return fout(p.error());
    }
    std::optional<BerekeningInvoer> eigen;  // an invoice read on its own
    auto totalen = [&](const Factuur& f) -> Uitkomst<Factuurtotalen> {
        Factuurtotalen t;
        if (!per_factuur && !f.kop.eindnota) {
            t.regels = &periode.van(f.handle);
            t.totalen = eindtotalen_berekenen(f.kop, *t.regels);
            return t;
        }
        auto in = regels_voor_berekening(db, f.handle, VOORSCHOT_VRAAG);
        if (!in) return fout(in.error());
        eigen = std::move(*in);
        if (eigen) {
            t.regels = &eigen->regels;
            t.totalen = eindtotalen_berekenen(eigen->kop, eigen->regels, eigen->voorschot);
        }
        return t;
    };
    o.documenten = JsonSchrijver(facturen.size() * 256);
    o.documenten.ruw('[');
    for (auto& f : facturen) {
        if (f.status == 5) {
            ++o.ingepland;
            continue;
        }
        if (f.status == 8) {
            ++o.concepten;
            continue;
        }
        const Landklasse klasse = klasse_van(f.land, f.eu, land);
        auto t = totalen(f);
        if (!t) return fout(rapport_fout(t.error()));
        if (auto r = factuur_optellen(db, f, *t, klasse, vakken, o); !r) return r;
    }
    return gelukt();
}

Json tarieven_json(const Tarieven& tarieven) {
    Json tj = Json::array();
    for (const auto& [sleutel, w] : tarieven) {
        Json e = rubriek_json(w.second);
        e["code"] = std::get<0>(sleutel);
        e["pct"] = w.first;
        e["rubriek"] = std::get<2>(sleutel);
        tj.push_back(std::move(e));
    }
    return tj;
}

Uitkomst<Json> btw_opstellen(Db& db, const Json& args, bool per_factuur) {
    auto kop = rapport_kop(db, args);
    if (!kop) return fout(kop.error());
    const Json& b = kop->kop["bedrijf"];
    const std::int64_t land_id = b["land"].get<std::int64_t>();
    const std::optional<std::int64_t> land = land_id == -1 ? std::nullopt : std::optional<std::int64_t>(land_id);
    const bool vrijgesteld = b["vrijgesteld"].get<bool>();
    const std::string indeling = indeling_van(land);
    const double verlegd_pct = land == 50 ? 19 : 21;

    auto landen = landen_lezen(db, kop->bedrijf);
    if (!landen) return fout(landen.error());
    auto facturen = facturen_lezen(db, *kop, *landen);
    if (!facturen) return fout(facturen.error());
    std::int64_t in_de_maak = 0;
    auto r = rapport_rijen(db, IN_DE_MAAK_SQL, kop->van, kop->tot, kop->bedrijf,
                           [&](const Stmt& s) { in_de_maak = s.geheel(0); });
    if (!r) return fout(r.error());

    Vakindeling vakken{indeling, {}, {}, {}, {}};
    Optelling o;
    if (auto t = facturen_optellen(db, *facturen, per_factuur, land, vakken, o); !t) return fout(t.error());

    auto uitgaven = btw_uitgaven(db, kop->van, kop->tot, kop->bedrijf, land, vrijgesteld, verlegd_pct);
    if (!uitgaven) return fout(uitgaven.error());

    Json rj = Json::object();
    for (const auto& [k, t] : vakken.rubrieken) rj[k] = rubriek_json(t);
    Json totaal_json = rubriek_json(o.totaal);
    totaal_json["credit"] = o.credit;
    totaal_json["vastExcl"] = bedrag(o.vast_excl);
    totaal_json["vastIncl"] = bedrag(o.vast_incl);
    Json roosters = btw_roosters(indeling, vakken.rubrieken, uitgaven->uitgaven["rubrieken"], uitgaven->roosters);
    // Assembled by moving: the lists can be long, and a braced list would copy them.
    Json a = std::move(kop->kop);
    a["indeling"] = indeling;
    a["rubrieken"] = std::move(rj);
    a["roosters"] = std::move(roosters);
    a["tarieven"] = tarieven_json(vakken.tarieven);
    a["totaal"] = std::move(totaal_json);
    a["nietMee"] = Json{{"ingepland", o.ingepland}, {"concept", o.concepten}, {"inDeMaak", in_de_maak}};
    a["verschillen"] = std::move(o.verschillen);
    o.documenten.ruw(']');
    a["documenten"] = o.documenten.klaar();
    a["uitgaven"] = std::move(uitgaven->uitgaven);
    // Handed on as written text, the list in it as it was written.
    JsonSchrijver w;
    w.ruw(json_schrijven(a));
    return w.klaar();
}

}  // namespace

}  // namespace vz
