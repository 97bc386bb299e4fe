#include "verkoop/factuur_bewerk.h"

#include "db/hulp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>
#include <sqlite3.h>

#include "bedrijf/voorkeuren.h"
#include "kern/jsontekst.h"
#include "kern/rijk.h"
#include "verkoop/documentland.h"

namespace vz {

// ---- input records -------------------------------------------------------------------------

namespace {

std::string json_soort(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "een vlag";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "een geheel getal";
        case Json::value_t::number_float: return "een getal";
        case Json::value_t::string: return "een tekst";
        case Json::value_t::array: return "een lijst";
        case Json::value_t::object: return "een object";
        default: return "een waarde";
    }
}

std::string kort(const Json& v) {
    std::string s = v.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// The JSON kinds a record field may hold, with the words a fault names them by.
template <class T>
struct Veldsoort;
template <>
struct Veldsoort<std::string> {
    static constexpr const char* verwacht = "een tekst";
    static constexpr const char* verwacht_of_null = "een tekst of null";
    static bool past(const Json& w) { return w.is_string(); }
    static std::string waarde(const Json& w) { return w.get<std::string>(); }
};
template <>
struct Veldsoort<bool> {
    static constexpr const char* verwacht = "true of false";
    static constexpr const char* verwacht_of_null = "true, false of null";
    static bool past(const Json& w) { return w.is_boolean(); }
    static bool waarde(const Json& w) { return w.get<bool>(); }
};
template <>
struct Veldsoort<double> {
    static constexpr const char* verwacht = "een getal";
    static constexpr const char* verwacht_of_null = "een getal of null";
    static bool past(const Json& w) { return w.is_number(); }
    static double waarde(const Json& w) { return w.get<double>(); }
};
// Any integer that fits in 64 signed bits, also one the parser read as unsigned.
template <>
struct Veldsoort<std::int64_t> {
    static constexpr const char* verwacht = "een geheel getal (64 bits)";
    static constexpr const char* verwacht_of_null = "een geheel getal (64 bits) of null";
    static bool past(const Json& w) {
        if (w.is_number_unsigned())
            return w.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max());
        return w.is_number_integer();
    }
    static std::int64_t waarde(const Json& w) {
        return w.is_number_unsigned() ? static_cast<std::int64_t>(w.get<std::uint64_t>()) : w.get<std::int64_t>();
    }
};

// Reads the fields of one record, from an object by key or from an array by position, in
// declaration order. The first fault is kept; later reads then do nothing.
class Velden {
public:
    Velden(const Json& v, std::size_t aantal) : v_(v) {
        if (v.is_object()) return;
        if (v.is_array()) {
            if (v.size() > aantal)
                fout_ = fmt::format("een lijst van {} waarden, hoogstens {} verwacht", v.size(), aantal);
            return;
        }
        fout_ = fmt::format("een object verwacht, kreeg {} {}", json_soort(v), kort(v));
    }

    bool ok() const { return fout_.empty(); }
    const std::string& fout() const { return fout_; }

    // One field into `doel`: a missing field leaves it as it is; a value of another kind is
    // the fault. An optional field also takes null, which empties it.
    template <class T>
    void lees(const char* sleutel, T& doel) {
        if (const Json* w = volgende(sleutel)) {
            if (Veldsoort<T>::past(*w))
                doel = Veldsoort<T>::waarde(*w);
            else
                fout_zetten(sleutel, Veldsoort<T>::verwacht, *w);
        }
    }
    template <class T>
    void lees(const char* sleutel, std::optional<T>& doel) {
        if (const Json* w = volgende(sleutel)) {
            if (w->is_null())
                doel.reset();
            else if (Veldsoort<T>::past(*w))
                doel = Veldsoort<T>::waarde(*w);
            else
                fout_zetten(sleutel, Veldsoort<T>::verwacht_of_null, *w);
        }
    }

private:
    // The value for the next field, or nullptr when it is missing (or a fault is pending).
    const Json* volgende(const char* sleutel) {
        std::size_t i = positie_++;
        if (!ok()) return nullptr;
        if (v_.is_object()) {
            auto it = v_.find(sleutel);
            return it == v_.end() ? nullptr : &*it;
        }
        return i < v_.size() ? &v_[i] : nullptr;
    }
    void fout_zetten(const char* sleutel, const char* verwacht, const Json& w) {
        fout_ = fmt::format("{}: {} verwacht, kreeg {} {}", sleutel, verwacht, json_soort(w), kort(w));
    }

    const Json& v_;
    std::size_t positie_ = 0;
    std::string fout_;
};

template <class T, class F>
Uitkomst<std::vector<T>> lijst_lezen(const Json& v, const char* wat, F&& lees) {
    if (!v.is_array()) return fout(fmt::format("een lijst verwacht, kreeg {} {}", json_soort(v), kort(v)));
    std::vector<T> uit;
    uit.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        auto r = lees(v[i]);
        if (!r) return fout(fmt::format("{} {}: {}", wat, i + 1, r.error()));
        uit.push_back(std::move(*r));
    }
    return uit;
}

}  // namespace

Uitkomst<KopInvoer> kop_lezen(const Json& v) {
    KopInvoer k;
    Velden l(v, 14);
    l.lees("datum", k.datum);
    l.lees("vervaldatum", k.vervaldatum);
    l.lees("kenmerk", k.kenmerk);
    l.lees("ordernummer", k.ordernummer);
    l.lees("verkoper", k.verkoper);
    l.lees("intro", k.intro);
    l.lees("afsluit", k.afsluit);
    l.lees("verlegd", k.verlegd);
    l.lees("regelsIncl", k.regels_incl);
    l.lees("factuurkorting", k.factuurkorting);
    l.lees("factuurkortingIsBedrag", k.factuurkorting_is_bedrag);
    l.lees("projectId", k.project_id);
    l.lees("voorschotWaarde", k.voorschot_waarde);
    l.lees("voorschotIsBedrag", k.voorschot_is_bedrag);
    if (!l.ok()) return fout(l.fout());
    return k;
}

Uitkomst<RegelInvoer> regel_lezen(const Json& v) {
    RegelInvoer r;
    Velden l(v, 21);
    l.lees("uniquePk", r.unique_pk);
    l.lees("tekst", r.tekst);
    l.lees("herrekenen", r.herrekenen);
    l.lees("omschrijving", r.omschrijving);
    l.lees("aantekening", r.aantekening);
    l.lees("productId", r.product_id);
    l.lees("productCode", r.product_code);
    l.lees("eenheid", r.eenheid);
    l.lees("productGroep", r.product_groep);
    l.lees("isDienst", r.is_dienst);
    l.lees("isExport", r.is_export);
    l.lees("isKortingRegel", r.is_korting_regel);
    l.lees("hideOnPrint", r.hide_on_print);
    l.lees("isGeleverd", r.is_geleverd);
    l.lees("datumLevering", r.datum_levering);
    l.lees("hoeveelheid", r.hoeveelheid);
    l.lees("prijs", r.prijs);
    l.lees("pct", r.pct);
    l.lees("korting", r.korting);
    l.lees("kostExcl", r.kost_excl);
    l.lees("kostIncl", r.kost_incl);
    if (!l.ok()) return fout(l.fout());
    return r;
}

Uitkomst<TermijnInvoer> termijn_lezen(const Json& v) {
    TermijnInvoer t;
    Velden l(v, 6);
    l.lees("id", t.id);
    l.lees("omschrijving", t.omschrijving);
    l.lees("soort", t.soort);
    l.lees("waarde", t.waarde);
    l.lees("inclBtw", t.incl_btw);
    l.lees("datum", t.datum);
    if (!l.ok()) return fout(l.fout());
    return t;
}

Uitkomst<std::vector<RegelInvoer>> regels_lezen(const Json& v) {
    return lijst_lezen<RegelInvoer>(v, "regel", regel_lezen);
}

Uitkomst<std::vector<TermijnInvoer>> termijnen_lezen(const Json& v) {
    return lijst_lezen<TermijnInvoer>(v, "termijn", termijn_lezen);
}

Uitkomst<DocumentInvoer> documentinvoer_lezen(const Json& args) {
    static const Json leeg = Json::object();
    const Json& a = args.is_object() ? args : leeg;
    auto kop_it = a.find("kop");
    if (kop_it == a.end()) return fout("kop ontbreekt");
    auto kop = kop_lezen(*kop_it);
    if (!kop) return fout("kop: " + kop.error());
    auto regels_it = a.find("regels");
    if (regels_it == a.end()) return fout("regels ontbreken");
    auto regels = regels_lezen(*regels_it);
    if (!regels) return fout("regels: " + regels.error());

    DocumentInvoer uit{std::move(*kop), std::move(*regels)};
    uit.kop.intro = rijk_schoon(uit.kop.intro);
    uit.kop.afsluit = rijk_schoon(uit.kop.afsluit);
    for (auto& r : uit.regels) {
        r.omschrijving = rijk_schoon(r.omschrijving);
        r.aantekening = rijk_schoon(r.aantekening);
    }
    return uit;
}

// ---- VAT codes -----------------------------------------------------------------------------

namespace {

struct TariefCode {
    double pct;
    std::int64_t code;
};
constexpr TariefCode TABEL_NL[] = {{21, 1}, {9, 2}, {0, 5}};
constexpr TariefCode TABEL_BE[] = {{21, 1}, {12, 3}, {6, 4}, {0, 5}};
constexpr TariefCode TABEL_DE[] = {{19, 13}, {7, 14}, {0, 5}};
constexpr TariefCode TABEL_ANDER[] = {{21, 1}, {9, 2}, {12, 3}, {6, 4}, {19, 13}, {7, 14}, {0, 5}};

template <std::size_t N>
std::int64_t zoek_code(const TariefCode (&tabel)[N], double pct) {
    for (const auto& t : tabel)
        if (std::fabs(t.pct - pct) < 0.0001) return t.code;
    return -1;
}

}  // namespace

std::int64_t btwcode_bepalen(const BtwContext& c, double pct, bool dienst, bool export_) {
    if (c.vrijgesteld) return 0;
    if (c.verlegd) {
        switch (c.bedrijfsland) {
            case LAND_NL: return 6;
            case LAND_BE: return 7;
            case LAND_DE: return 15;
            default: return -1;
        }
    }
    if (export_) return 10;
    if (c.klant_bedrijf && c.land_eu && std::fabs(pct) < 0.0001 && c.bedrijfsland != c.documentland)
        return dienst ? 9 : 8;
    switch (c.bedrijfsland) {
        case LAND_NL: return zoek_code(TABEL_NL, pct);
        case LAND_BE: return zoek_code(TABEL_BE, pct);
        case LAND_DE: return zoek_code(TABEL_DE, pct);
        default: return zoek_code(TABEL_ANDER, pct);
    }
}

// ---- line amounts --------------------------------------------------------------------------

Regelbedragen regelbedrag_berekenen(double p, double q, double k, double v, bool btw_geldt,
                                    bool prijzen_incl) {
    Regelbedragen r;
    const double h = btw_geldt && v > 0 ? v : 0;
    const double F = h / 100 + 1;
    const double U = prijzen_incl ? p : btw_geldt ? p * F : p;
    const double G = rond4(rond4(U) * rond4(q));
    // A negative price is never discounted. A negative quantity is: lowering the quantity of
    // a discounted line on a credit note must credit the discounted amount, not the full one.
    const double m = p < 0 ? 0 : std::min(100.0, std::max(0.0, k));
    const double rest = (100 - m) / 100;
    const double C = centen4(G * rest);
    const double T = m <= 0 ? C : m >= 100 ? centen4(G) : rond4(C / (100 - m) * 100);
    r.pct = h;
    r.korting = m;
    r.incl_zk = centen4(T);
    r.excl_zk = centen4(rond4(T / F));
    r.incl = centen4(r.incl_zk * rest);
    r.excl = centen4(r.excl_zk * rest);
    r.eenheid_excl = btw_geldt && prijzen_incl ? p / F : p;
    return r;
}

Json naar_json(const RegelUitkomst& r) {
    return Json{{"btwCode", r.btw_code},   {"cardLineType", r.card_line_type},
                {"hoeveelheid", r.hoeveelheid}, {"pct", r.pct},
                {"korting", r.korting},    {"eenheidExcl", r.eenheid_excl},
                {"exclZk", r.excl_zk},     {"inclZk", r.incl_zk},
                {"excl", r.excl},          {"incl", r.incl}};
}

Json voorschot_object(const VoorschotData& v) {
    return Json{{"isBedrag", v.is_bedrag}, {"waarde", v.waarde},     {"inclBtw", v.incl_btw},
                {"werkExcl", v.werk_excl}, {"werkIncl", v.werk_incl}, {"excl", v.excl},
                {"incl", v.incl}};
}

// ---- recalculation -------------------------------------------------------------------------

namespace {

constexpr Drietal BESTAAT_NIET{"Dit document bestaat niet (meer).", "This document no longer exists.",
                               "Dieses Dokument gibt es nicht (mehr)."};
constexpr Drietal VERLEGGEN_PARTICULIER{
    "Btw verleggen kan alleen naar een bedrijf, niet naar een particulier.",
    "VAT can only be reverse-charged to a business, not to a private person.",
    "Die Steuerschuldumkehr ist nur bei Unternehmen möglich, nicht bei Privatpersonen."};
constexpr Drietal REGEL_WEG{
    "Regel {n} bestaat niet meer in dit document. Sluit het venster en open de factuur opnieuw.",
    "Line {n} no longer exists in this document. Close the window and open the invoice again.",
    "Zeile {n} gibt es in diesem Dokument nicht mehr. Schließen Sie das Fenster und öffnen Sie die "
    "Rechnung erneut."};
constexpr Drietal REGEL_GEEN_GETAL{"Regel {n}: aantal, prijs, btw of korting is geen getal.",
                                   "Line {n}: quantity, price, VAT or discount is not a number.",
                                   "Zeile {n}: Menge, Preis, MwSt. oder Rabatt ist keine Zahl."};

// The document country is the document's own (cards.LandID); only one stored without a country
// is recalculated with its customer's, which its save then stores (verkoop/documentland.h), so
// that what the editor shows is what is stored.
constexpr std::string_view SQL_CONTEXT =
    "SELECT c.IsBtwVerlegd, IFNULL(y.IsVrijgesteldVanBTW, 0), IFNULL(y.LandID, -1), IFNULL(k.IsBedrijf, 0) "
    "FROM cards c JOIN klanten k ON k.KlantID = c.KlantID "
    "LEFT JOIN company y ON y.CompanyID = c.CompanyID "
    "WHERE c.CardsHandle = ?1";

constexpr std::string_view SQL_BEWAARD =
    "SELECT UniquePK, CardLineType, EenheidsBtwPercentage, EenheidsPrijsExclBTW, "
    "TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting, TotaalPrijsExclBTW, "
    "TotaalPrijsInclBTW, UserRegelKortingPercentage, CalculatedRegelKortingsPercentage, "
    "KostPrijsExclBTW, KostPrijsInclBTW, Hoeveelheid, IsTextRegel, "
    "CardsHandleInMindering IS NOT NULL "
    "FROM cardlines WHERE CardsHandle = ?1";

struct BewaardeRegel {
    std::int64_t card_line_type = 0;
    double pct = 0, eenheid_excl = 0, excl_zk = 0, incl_zk = 0, excl = 0, incl = 0;
    double user_korting = 0, berekende_korting = 0, kost_excl = 0, kost_incl = 0, hoeveelheid = 0;
    bool mindering = false;
};

std::string n_tekst(const Drietal& d, std::size_t n) { return tekst_format(d, {{"n", std::to_string(n)}}); }

// The decimals of a price excluding VAT: the preference, clamped to 2-4 (4 when unreadable).
int precisie_lezen(Db& db) {
    return static_cast<int>(voorkeur_lezen(db, "decimalen"));
}

double prijs_op_precisie(double p, int d) {
    const double schaal = d == 2 ? 100 : d == 3 ? 1000 : 10000;
    const double teken = p < 0 ? -1 : 1;
    return teken * std::round(std::fabs(p * schaal) + 0.000000001) / schaal;
}

}  // namespace

namespace {

// The VAT context of the stored document, and whether it is stored as reverse-charged.
struct Context {
    BtwContext ctx;
    bool bewaard_verlegd = false;
};

Uitkomst<Context> context_lezen(Db& db, std::int64_t handle, const KopInvoer& kop) {
    auto s = db.prepare(SQL_CONTEXT);
    if (!s) return fout(s.error());
    s->bind(1, handle);
    auto rij = s->stap();
    if (!rij) return fout(rij.error());
    if (!*rij) return fout(std::string(tekst(BESTAAT_NIET)));
    Context c;
    c.bewaard_verlegd = vlag_kolom(*s, 0);
    c.ctx.vrijgesteld = vlag_kolom(*s, 1);
    c.ctx.bedrijfsland = s->is_null(2) ? -1 : s->geheel(2);
    c.ctx.klant_bedrijf = vlag_kolom(*s, 3);
    c.ctx.verlegd = kop.verlegd;
    auto land = documentland_bepalen(db, handle, Landweg::opslaan);
    if (!land) return fout(land.error());
    if (!*land) return fout(std::string(tekst(BESTAAT_NIET)));
    c.ctx.documentland = (*land)->land.land;
    c.ctx.land_eu = (*land)->land.eu;
    return c;
}

// The stored lines by their key; sets `heeft_gewone_regel` when one is an ordinary line.
Uitkomst<std::unordered_map<std::int64_t, BewaardeRegel>> bewaarde_regels_lezen(Db& db, std::int64_t handle,
                                                                                 bool& heeft_gewone_regel) {
    std::unordered_map<std::int64_t, BewaardeRegel> bewaard;
    auto s = db.prepare(SQL_BEWAARD);
    if (!s) return fout(s.error());
    s->bind(1, handle);
    for (;;) {
        auto rij = s->stap();
        if (!rij) return fout(rij.error());
        if (!*rij) break;
        BewaardeRegel b;
        b.card_line_type = s->geheel(1);
        b.pct = s->getal(2);
        b.eenheid_excl = s->getal(3);
        b.excl_zk = s->getal(4);
        b.incl_zk = s->getal(5);
        b.excl = s->getal(6);
        b.incl = s->getal(7);
        b.user_korting = s->getal(8);
        b.berekende_korting = s->getal(9);
        b.kost_excl = s->getal(10);
        b.kost_incl = s->getal(11);
        b.hoeveelheid = s->getal(12);
        b.mindering = s->geheel(14) != 0;
        if (b.card_line_type == 0 && !vlag_kolom(*s, 13)) heeft_gewone_regel = true;
        bewaard[s->geheel(0)] = b;
    }
    return bewaard;
}

// What every line is computed with: the VAT context and how prices are read.
struct Rekenwijze {
    const Context& context;
    bool btw_geldt;
    bool prijzen_incl;
    int precisie;
};

// A stored line that keeps its amounts: a special line, or an ordinary one not asked to be
// recomputed while the reverse charge stays as stored.
RegelUitkomst bewaarde_regel(const Rekenwijze& wijze, const RegelInvoer& in, const BewaardeRegel& b) {
    RegelUitkomst r;
    r.card_line_type = b.card_line_type;
    r.hoeveelheid = b.hoeveelheid;
    r.pct = b.pct;
    r.eenheid_excl = b.eenheid_excl;
    r.excl_zk = b.excl_zk;
    r.incl_zk = b.incl_zk;
    r.excl = b.excl;
    r.incl = b.incl;
    r.user_korting = b.user_korting;
    r.berekende_korting = b.berekende_korting;
    r.korting = b.user_korting + b.berekende_korting;
    r.kost_excl = b.kost_excl;
    r.kost_incl = b.kost_incl;
    r.btw_code = btwcode_bepalen(wijze.context.ctx, b.pct, in.is_dienst, in.is_export);
    r.mindering = b.mindering;
    r.telt_mee = b.card_line_type == 0;
    return r;
}

// A line computed from what the editor holds; line `n` in the messages.
Uitkomst<RegelUitkomst> nieuwe_regel(const Rekenwijze& wijze, const RegelInvoer& in, const BewaardeRegel* b,
                                     std::size_t n) {
    if (!std::isfinite(in.hoeveelheid) || !std::isfinite(in.prijs) || !std::isfinite(in.pct) ||
        !std::isfinite(in.korting))
        return fout(n_tekst(REGEL_GEEN_GETAL, n));
    double prijs = wijze.prijzen_incl ? in.prijs : prijs_op_precisie(in.prijs, wijze.precisie);
    Regelbedragen a = regelbedrag_berekenen(prijs, in.hoeveelheid, in.korting, in.pct, wijze.btw_geldt,
                                            wijze.prijzen_incl);
    RegelUitkomst r;
    r.card_line_type = b ? b->card_line_type : 0;
    r.hoeveelheid = in.hoeveelheid;
    r.pct = a.pct;
    r.korting = a.korting;
    r.eenheid_excl = a.eenheid_excl;
    r.excl_zk = a.excl_zk;
    r.incl_zk = a.incl_zk;
    r.excl = a.excl;
    r.incl = a.incl;
    r.user_korting = a.korting;
    r.berekende_korting = 0;
    r.kost_excl = rond4(in.hoeveelheid * in.kost_excl);
    r.kost_incl = rond4(in.hoeveelheid * in.kost_incl);
    r.btw_code = btwcode_bepalen(wijze.context.ctx, a.pct, in.is_dienst, in.is_export);
    r.mindering = b ? b->mindering : false;
    r.telt_mee = true;
    return r;
}

// One input line: a text line, a stored line that keeps its amounts, or a computed one.
Uitkomst<RegelUitkomst> regel_doorrekenen(const Rekenwijze& wijze, const KopInvoer& kop, const RegelInvoer& in,
                                          const BewaardeRegel* b, std::size_t n) {
    if (in.tekst) {
        RegelUitkomst r;
        r.btw_code = 16;
        r.card_line_type = b ? b->card_line_type : 0;
        r.hoeveelheid = std::isfinite(in.hoeveelheid) ? in.hoeveelheid : 0;
        return r;
    }
    if (b && (b->card_line_type != 0 || (!in.herrekenen && kop.verlegd == wijze.context.bewaard_verlegd)))
        return bewaarde_regel(wijze, in, *b);
    return nieuwe_regel(wijze, in, b, n);
}

// What the totals read of a line that counts.
RekenRegel rekenregel(const RegelUitkomst& r) {
    RekenRegel rr;
    rr.code = r.btw_code;
    rr.pct = r.pct;
    rr.excl_zk = r.excl_zk;
    rr.incl_zk = r.incl_zk;
    rr.hoeveelheid = r.hoeveelheid;
    rr.kost_excl = r.kost_excl;
    rr.kost_incl = r.kost_incl;
    rr.korting = r.korting;
    rr.mindering = r.mindering;
    return rr;
}

// The stored header with the edited values in place.
Uitkomst<RekenKop> kop_bewerken(Db& db, std::int64_t handle, const KopInvoer& kop, bool prijzen_incl) {
    auto bewaarde_kop = rekenkop_lezen(db, handle);
    if (!bewaarde_kop) return fout(bewaarde_kop.error());
    if (!*bewaarde_kop) return fout(std::string(tekst(BESTAAT_NIET)));
    RekenKop h = **bewaarde_kop;
    h.korting = std::isfinite(kop.factuurkorting) ? std::max(kop.factuurkorting, 0.0) : 0.0;
    h.korting_is_bedrag = kop.factuurkorting_is_bedrag;
    h.regels_incl = prijzen_incl;
    h.verlegd = kop.verlegd;
    if (h.voorschotnota) {
        if (kop.voorschot_waarde && std::isfinite(*kop.voorschot_waarde))
            h.voorschot_waarde = std::max(*kop.voorschot_waarde, 0.0);
        if (kop.voorschot_is_bedrag) h.voorschot_is_bedrag = *kop.voorschot_is_bedrag;
        // The advance is stored with two decimals; the totals charge exactly what is stored, so
        // the final invoice later deducts the same amount.
        h.voorschot_waarde = std::round(h.voorschot_waarde * 100) / 100;
    }
    return h;
}

}  // namespace

Uitkomst<Doorrekening> regels_doorrekenen(Db& db, std::int64_t handle, const KopInvoer& kop,
                                          const std::vector<RegelInvoer>& regels) {
    // 1. The VAT context.
    auto context = context_lezen(db, handle, kop);
    if (!context) return fout(context.error());

    // 2. A document already stored as reverse-charged keeps it; a new one needs a business.
    if (kop.verlegd && !context->bewaard_verlegd && !context->ctx.klant_bedrijf)
        return fout(std::string(tekst(VERLEGGEN_PARTICULIER)));

    // 3., 4.
    const bool btw_geldt = !kop.verlegd && !context->ctx.vrijgesteld;
    const Rekenwijze wijze{*context, btw_geldt, kop.regels_incl && btw_geldt, precisie_lezen(db)};

    // 5. The stored lines.
    Doorrekening uit;
    auto bewaard = bewaarde_regels_lezen(db, handle, uit.heeft_gewone_regel);
    if (!bewaard) return fout(bewaard.error());

    // 6. Every input line, in order; the first bad line ends it.
    std::vector<RekenRegel> reken;
    reken.reserve(regels.size());
    uit.regels.reserve(regels.size());
    for (std::size_t i = 0; i < regels.size(); ++i) {
        const RegelInvoer& in = regels[i];
        const BewaardeRegel* b = nullptr;
        if (in.unique_pk) {
            auto it = bewaard->find(*in.unique_pk);
            if (it == bewaard->end()) return fout(n_tekst(REGEL_WEG, i + 1));
            b = &it->second;
        }
        auto r = regel_doorrekenen(wijze, kop, in, b, i + 1);
        if (!r) return fout(r.error());
        if (r->telt_mee) reken.push_back(rekenregel(*r));
        uit.regels.push_back(*r);
    }

    // 7. The stored header with the edited values in place.
    auto h = kop_bewerken(db, handle, kop, wijze.prijzen_incl);
    if (!h) return fout(h.error());

    // 8. The totals, lines in the editor's order.
    uit.totalen = eindtotalen_berekenen(*h, reken);

    // 9. An advance invoice also reports the whole work.
    if (h->voorschotnota) {
        RekenKop werk = *h;
        werk.voorschotnota = false;
        DocumentTotalen w = eindtotalen_berekenen(werk, reken);
        uit.voorschot = VoorschotData{h->voorschot_is_bedrag, h->voorschot_waarde, h->regels_incl,
                                      w.excl,                 w.incl,               uit.totalen.excl,
                                      uit.totalen.incl};
    }
    return uit;
}

namespace {

Uitkomst<Doorrekening> args_doorrekenen(Db& db, std::int64_t handle, const Json& args) {
    auto invoer = documentinvoer_lezen(args);
    if (!invoer) return fout(invoer.error());
    return regels_doorrekenen(db, handle, invoer->kop, invoer->regels);
}

bool handmatig(const Doorrekening& d) { return d.totalen.aantal == 0 && !d.heeft_gewone_regel; }

}  // namespace

Uitkomst<Json> factuur_reken(Db& db, std::int64_t handle, const Json& args) {
    auto d = args_doorrekenen(db, handle, args);
    if (!d) return fout(d.error());

    Json regels = Json::array();
    double rx = 0, ri = 0;
    for (const auto& r : d->regels) {
        regels.push_back(naar_json(r));
        if (r.card_line_type == 0) {
            rx += r.excl;
            ri += r.incl;
        }
    }
    Json btw = Json::array();
    for (const auto& g : d->totalen.groepen) btw.push_back(btw_groep_json(g));
    const auto& t = d->totalen;
    Json totalen{{"excl", t.excl},
                 {"incl", t.incl},
                 {"aantal", t.aantal},
                 {"exclZonderKorting", t.excl_zk},
                 {"inclZonderKorting", t.incl_zk},
                 {"regelsExcl", centen(rx)},
                 {"regelsIncl", centen(ri)}};
    return Json{{"regels", std::move(regels)},
                {"btw", std::move(btw)},
                {"totalen", std::move(totalen)},
                {"handmatig", handmatig(*d)},
                {"voorschot", d->voorschot ? voorschot_object(*d->voorschot) : Json(nullptr)}};
}

Uitkomst<Json> factuur_reken_geschreven(Db& db, std::int64_t handle, const Json& args) {
    auto d = args_doorrekenen(db, handle, args);
    if (!d) return fout(d.error());
    // The keys in the library's order (sorted), so the text is the tree's to the byte.
    JsonSchrijver w(d->regels.size() * 192 + 512);
    w.ruw("{\"btw\":[");
    for (std::size_t i = 0; i < d->totalen.groepen.size(); ++i) {
        const BtwGroep& g = d->totalen.groepen[i];
        w.ruw(i ? ",{\"btw\":" : "{\"btw\":");
        w.getal(centen(g.incl - g.excl));
        w.ruw(",\"code\":");
        w.geheel(g.code);
        w.ruw(",\"excl\":");
        w.getal(g.excl);
        w.ruw(",\"incl\":");
        w.getal(g.incl);
        w.ruw(",\"naam\":");
        w.tekst(btw_soort_tekst(g.code, g.pct));
        w.ruw(",\"pct\":");
        w.getal(g.pct);
        w.ruw('}');
    }
    w.ruw(handmatig(*d) ? "],\"handmatig\":true,\"regels\":[" : "],\"handmatig\":false,\"regels\":[");
    double rx = 0, ri = 0;
    for (std::size_t i = 0; i < d->regels.size(); ++i) {
        const RegelUitkomst& r = d->regels[i];
        w.ruw(i ? ",{\"btwCode\":" : "{\"btwCode\":");
        w.geheel(r.btw_code);
        w.ruw(",\"cardLineType\":");
        w.geheel(r.card_line_type);
        w.ruw(",\"eenheidExcl\":");
        w.getal(r.eenheid_excl);
        w.ruw(",\"excl\":");
        w.getal(r.excl);
        w.ruw(",\"exclZk\":");
        w.getal(r.excl_zk);
        w.ruw(",\"hoeveelheid\":");
        w.getal(r.hoeveelheid);
        w.ruw(",\"incl\":");
        w.getal(r.incl);
        w.ruw(",\"inclZk\":");
        w.getal(r.incl_zk);
        w.ruw(",\"korting\":");
        w.getal(r.korting);
        w.ruw(",\"pct\":");
        w.getal(r.pct);
        w.ruw('}');
        if (r.card_line_type == 0) {
            rx += r.excl;
            ri += r.incl;
        }
    }
    const auto& t = d->totalen;
    w.ruw("],\"totalen\":{\"aantal\":");
    w.geheel(t.aantal);
    w.ruw(",\"excl\":");
    w.getal(t.excl);
    w.ruw(",\"exclZonderKorting\":");
    w.getal(t.excl_zk);
    w.ruw(",\"incl\":");
    w.getal(t.incl);
    w.ruw(",\"inclZonderKorting\":");
    w.getal(t.incl_zk);
    w.ruw(",\"regelsExcl\":");
    w.getal(centen(rx));
    w.ruw(",\"regelsIncl\":");
    w.getal(centen(ri));
    w.ruw("},\"voorschot\":");
    if (const auto& v = d->voorschot) {
        w.ruw("{\"excl\":");
        w.getal(v->excl);
        w.ruw(",\"incl\":");
        w.getal(v->incl);
        w.ruw(v->incl_btw ? ",\"inclBtw\":true" : ",\"inclBtw\":false");
        w.ruw(v->is_bedrag ? ",\"isBedrag\":true,\"waarde\":" : ",\"isBedrag\":false,\"waarde\":");
        w.getal(v->waarde);
        w.ruw(",\"werkExcl\":");
        w.getal(v->werk_excl);
        w.ruw(",\"werkIncl\":");
        w.getal(v->werk_incl);
        w.ruw("}}");
    } else {
        w.ruw("null}");
    }
    return w.klaar();
}

// ---- VAT-rate choices ----------------------------------------------------------------------

namespace {

constexpr double DICHTBIJ = 0.00005;

const std::vector<double>* vaste_set(std::int64_t land) {
    static const std::vector<double> nl{21, 9, 0}, be{21, 12, 6, 0}, de{19, 7, 0};
    switch (land) {
        case LAND_NL: return &nl;
        case LAND_BE: return &be;
        case LAND_DE: return &de;
        default: return nullptr;
    }
}

bool in_lijst(const std::vector<double>& lijst, double pct) {
    return std::any_of(lijst.begin(), lijst.end(), [&](double x) { return std::fabs(x - pct) < DICHTBIJ; });
}

constexpr std::string_view SQL_BTW = "SELECT BtwPercentage, IsDefault FROM btw ORDER BY BtwPercentage DESC";

constexpr std::string_view SQL_LANDEN =
    "SELECT DISTINCT IFNULL(IFNULL(NULLIF(y.LandID, -1), "
    "(SELECT l.ID FROM landen l WHERE l.Landnaam = y.Land)), -1) FROM company y";

constexpr std::string_view SQL_DOCUMENTLAND =
    "SELECT IFNULL(NULLIF(y.LandID, -1), (SELECT l.ID FROM landen l WHERE l.Landnaam = y.Land)) "
    "FROM cards c JOIN company y ON y.CompanyID = c.CompanyID WHERE c.CardsHandle = ?1";

}  // namespace

Json naar_json(const BtwKeuze& k) { return Json{{"pcts", k.pcts}, {"standaard", k.standaard}}; }

Uitkomst<std::vector<BtwRij>> btw_rijen(Db& db) {
    auto s = db.prepare(SQL_BTW);
    if (!s) return fout(s.error());
    std::vector<BtwRij> rijen;
    for (;;) {
        auto rij = s->stap();
        if (!rij || !*rij) break;  // a failing step ends the list
        Kolomsoort t = s->soort(0);
        if (t != Kolomsoort::geheel && t != Kolomsoort::getal) continue;
        BtwRij r;
        r.pct = s->getal(0);
        r.standaard = s->soort(1) == Kolomsoort::geheel && s->geheel(1) != 0;
        rijen.push_back(r);
    }
    return rijen;
}

BtwKeuze btw_tarieven(Db& db, const std::vector<std::int64_t>& landen) {
    std::vector<BtwRij> rijen;
    if (auto r = btw_rijen(db))
        rijen = std::move(*r);
    else
        rijen = {{21, true}, {9, false}, {0, false}};

    const bool vast = !landen.empty() &&
                      std::all_of(landen.begin(), landen.end(), [](std::int64_t l) { return vaste_set(l); });
    std::vector<double> lijst;
    if (vast) {
        for (auto l : landen) lijst.insert(lijst.end(), vaste_set(l)->begin(), vaste_set(l)->end());
        const std::vector<double> sets = lijst;
        for (const auto& r : rijen)
            if (!in_lijst(sets, r.pct)) lijst.push_back(r.pct);
    } else {
        for (const auto& r : rijen) lijst.push_back(r.pct);
    }
    std::stable_sort(lijst.begin(), lijst.end(), std::greater<double>());
    BtwKeuze k;
    for (double p : lijst)
        if (k.pcts.empty() || std::fabs(k.pcts.back() - p) >= DICHTBIJ) k.pcts.push_back(p);

    for (const auto& r : rijen) {
        if (r.standaard && in_lijst(k.pcts, r.pct)) {
            k.standaard = r.pct;
            return k;
        }
    }
    if (vast)
        k.standaard = vaste_set(landen.front())->front();
    else if (!k.pcts.empty())
        k.standaard = k.pcts.front();
    else
        k.standaard = 21;
    return k;
}

std::vector<std::int64_t> bedrijfslanden(Db& db) {
    std::vector<std::int64_t> landen;
    auto s = db.prepare(SQL_LANDEN);
    if (!s) return landen;
    for (;;) {
        auto rij = s->stap();
        if (!rij || !*rij) break;
        if (s->soort(0) != Kolomsoort::geheel) continue;
        landen.push_back(s->geheel(0));
    }
    return landen;
}

BtwKeuze btw_tarieven_bedrijven(Db& db) { return btw_tarieven(db, bedrijfslanden(db)); }

BtwKeuze btw_tarieven_document(Db& db, std::int64_t handle) {
    if (auto s = db.prepare(SQL_DOCUMENTLAND)) {
        s->bind(1, handle);
        auto rij = s->stap();
        if (rij && *rij && s->soort(0) == Kolomsoort::geheel) {
            std::int64_t land = s->geheel(0);
            return btw_tarieven(db, {land});
        }
    }
    return btw_tarieven_bedrijven(db);
}

// ---- small helpers -------------------------------------------------------------------------

std::string getal_met_komma(double x) {
    std::string t = fmt::format("{:.2f}", x);
    if (t.find('.') != std::string::npos) {
        while (!t.empty() && t.back() == '0') t.pop_back();
        if (!t.empty() && t.back() == '.') t.pop_back();
    }
    if (t == "-0") t = "0";
    if (huidige_taal() != EN) std::replace(t.begin(), t.end(), '.', ',');
    return t + "%";
}

std::string voorschot_in_mindering_tekst(Taal taal, std::string_view nummer) {
    constexpr Drietal d{"In mindering: voorschotnota {f}", "Less: advance invoice {f}",
                        "Abzüglich: Vorschussrechnung {f}"};
    return met_taal(taal, [&] { return tekst_format(d, {{"f", std::string(nummer)}}); });
}

std::vector<std::string> masterid_kolommen(const std::vector<std::string>& kolommen,
                                           std::int64_t volgend_masterid) {
    std::vector<std::string> uit;
    uit.reserve(kolommen.size());
    for (const auto& k : kolommen)
        uit.push_back(k == "MasterID" ? fmt::format("{} AS MasterID", volgend_masterid) : sql_naam_quoten(k));
    return uit;
}

std::string bijsnijden(std::string_view s) {
    const char* wit = " \t\r\n\f\v";
    const auto b = s.find_first_not_of(wit);
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(wit) - b + 1));
}

std::vector<std::int64_t> bewaarde_regelnummers(const std::vector<RegelInvoer>& regels) {
    std::vector<std::int64_t> uit;
    for (const auto& r : regels)
        if (r.unique_pk) uit.push_back(*r.unique_pk);
    return uit;
}

}  // namespace vz
