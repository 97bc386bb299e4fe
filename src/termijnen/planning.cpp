#include "termijnen/planning.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "db/hulp.h"
#include "kern/kalender.h"
#include "kern/taal.h"
#include "termijnen/kolom_lezen.h"

namespace vz {

namespace {

constexpr std::int64_t MAX_I32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t MAX_I64 = std::numeric_limits<std::int64_t>::max();
constexpr std::size_t MAX_AAN_DE_BEURT = 60;

// The schedule query; the fifteenth value counts the made (not skipped) periods.
constexpr std::string_view PLANNING_SQL =
    "SELECT p.PlanningID, p.CardsHandle, p.Naam, p.Eenheid, p.Elke, p.Anker, p.Stap, p.EindDatum, p.MaxAantal, "
    "p.EerderGemaakt, p.Vooraf, p.Achteraf, p.Gepauzeerd, p.Opmerkingen, "
    "(SELECT COUNT(*) FROM factuurplanninggemaakt g INDEXED BY factuurplanninggemaakt_planning WHERE g.PlanningID = "
    "p.PlanningID AND g.Overgeslagen = 0) "
    "FROM factuurplanning p";

constexpr Drietal BESTAAT_NIET{"Deze planning bestaat niet (meer).", "This schedule no longer exists.",
                               "Diese Planung gibt es nicht (mehr)."};

// Dates that "%Y-%m-%d" writes with four digits and SQLite's date() reads back.
std::optional<Datum> datum_binnen_bereik(std::int64_t jaar, unsigned maand, unsigned dag) {
    if (jaar < 0 || jaar > 9999) return std::nullopt;
    return Datum{std::chrono::year(static_cast<int>(jaar)), std::chrono::month(maand), std::chrono::day(dag)};
}

std::int64_t dagnummer(const Datum& d) {
    return dagen_sinds_1970(static_cast<int>(d.year()), static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
}

std::optional<Datum> plus_dagen(const Datum& d, std::int64_t dagen) {
    auto k = datum_van_dagen(dagnummer(d) + dagen);
    return datum_binnen_bereik(k.jaar, k.maand, k.dag);
}

// Anker plus m calendar months, the day lowered to the target month's last day.
std::optional<Datum> plus_maanden(const Datum& d, std::int64_t m) {
    std::int64_t totaal = static_cast<int>(d.year()) * std::int64_t{12} + (static_cast<unsigned>(d.month()) - 1) + m;
    std::int64_t jaar = totaal / 12;
    auto maand = static_cast<unsigned>(totaal % 12 + 1);
    if (jaar < 0 || jaar > 9999) return std::nullopt;
    unsigned laatste = static_cast<unsigned>(
        std::chrono::year_month_day_last(std::chrono::year(static_cast<int>(jaar)), std::chrono::month_day_last(std::chrono::month(maand)))
            .day());
    return datum_binnen_bereik(jaar, maand, std::min(static_cast<unsigned>(d.day()), laatste));
}

std::int64_t verzadigd_min(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_sub_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<std::int64_t>::min() : MAX_I64;
    return r;
}

}  // namespace

// ---------------------------------------------------------------- dates

std::optional<Datum> iso_datum_lezen(std::string_view t) {
    if (t.size() < 10) return std::nullopt;
    auto cijfers = [&](std::size_t van, std::size_t n) -> std::optional<unsigned> {
        unsigned v = 0;
        for (std::size_t i = van; i < van + n; ++i) {
            if (t[i] < '0' || t[i] > '9') return std::nullopt;
            v = v * 10 + static_cast<unsigned>(t[i] - '0');
        }
        return v;
    };
    auto j = cijfers(0, 4), m = cijfers(5, 2), d = cijfers(8, 2);
    if (!j || !m || !d || t[4] != '-' || t[7] != '-' || !is_kalenderdatum(*j, *m, *d)) return std::nullopt;
    return datum_binnen_bereik(*j, *m, *d);
}

std::string iso_datum(const Datum& d) {
    const int jaar = static_cast<int>(d.year());
    const auto maand = static_cast<unsigned>(d.month()), dag = static_cast<unsigned>(d.day());
    if (jaar < 0 || jaar > 9999 || maand > 99 || dag > 99) return fmt::format("{:04}-{:02}-{:02}", jaar, maand, dag);
    // Written by hand: the lists write several dates per due period.
    char b[10] = {char('0' + jaar / 1000), char('0' + jaar / 100 % 10), char('0' + jaar / 10 % 10), char('0' + jaar % 10),
                  '-', char('0' + maand / 10), char('0' + maand % 10), '-', char('0' + dag / 10), char('0' + dag % 10)};
    return std::string(b, sizeof b);
}

Uitkomst<Datum> planning_vandaag(Db& db) {
    auto s = db.prepare("SELECT date('now', 'localtime')");
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    auto d = *r ? iso_datum_lezen(s->tekst_zicht(0)) : std::nullopt;
    if (!d) return fout("datum");
    return *d;
}

// ---------------------------------------------------------------- reading schedules

Uitkomst<Planning> planning_rij_lezen(const Stmt& s) {
    Rijlezer r(s);
    Planning p;
    p.planning_id = r.geheel(0);
    p.cards_handle = r.geheel(1);
    p.naam = r.tekst(2);
    p.eenheid = r.tekst(3);
    p.elke = r.geheel(4);
    const std::string anker = r.tekst(5);
    p.stap = r.geheel(6);
    const auto eind = r.tekst_optie(7);
    p.max_aantal = r.geheel_optie(8);
    p.eerder_gemaakt = r.geheel(9);
    p.vooraf = r.geheel(10);
    p.achteraf = r.geheel(11) != 0;
    p.gepauzeerd = r.geheel(12) != 0;
    p.opmerkingen = r.tekst(13);
    p.gemaakt = r.geheel(14);
    if (r.fout()) return fout(*r.fout());
    p.anker = iso_datum_lezen(anker).value_or(Datum{std::chrono::year(1970), std::chrono::January, std::chrono::day(1)});
    if (eind) p.eind_datum = iso_datum_lezen(*eind);
    return p;
}

std::string planning_bestaat_niet() { return std::string(tekst(BESTAAT_NIET)); }

Uitkomst<Planning> planning_laden(Db& db, std::int64_t planning_id) {
    auto s = db.prepare(std::string(PLANNING_SQL) + " WHERE p.PlanningID = ?1");
    if (!s) return fout(s.error());
    s->bind(1, planning_id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return fout(planning_bestaat_niet());
    return planning_rij_lezen(*s);
}

Uitkomst<std::vector<Planning>> planningen_laden(Db& db) {
    // An older database without the table has no schedules.
    auto bestaat = tabel_bestaat(db, "factuurplanning");
    if (!bestaat) return fout(bestaat.error());
    if (!*bestaat) return std::vector<Planning>{};
    auto s = db.prepare(std::string(PLANNING_SQL) + " ORDER BY p.Naam COLLATE NOCASE, p.PlanningID");
    if (!s) return fout(s.error());
    std::vector<Planning> uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        auto p = planning_rij_lezen(*s);
        if (!p) return fout(p.error());
        uit.push_back(std::move(*p));
    }
    return uit;
}

// ---------------------------------------------------------------- derived values

std::optional<std::int64_t> planning_nog(const Planning& p) {
    if (!p.max_aantal) return std::nullopt;
    return verzadigd_min(verzadigd_min(*p.max_aantal, p.eerder_gemaakt), p.gemaakt);
}

std::int64_t planning_gemaakt_totaal(const Planning& p) {
    std::int64_t r;
    if (__builtin_add_overflow(p.eerder_gemaakt, p.gemaakt, &r)) return MAX_I64;
    return r;
}

bool planning_afgelopen(const Planning& p) {
    if (auto nog = planning_nog(p); nog && *nog <= 0) return true;
    auto begin = periode_begin(p, p.stap);
    return !begin || (p.eind_datum && *p.eind_datum < *begin);
}

// ---------------------------------------------------------------- period arithmetic

std::optional<Datum> periode_begin(const Planning& p, std::int64_t n) {
    std::int64_t c;
    if (n < 0 || p.elke < 0 || __builtin_mul_overflow(n, p.elke, &c) || c >= (std::int64_t{1} << 32))
        return std::nullopt;
    if (p.eenheid == "dag") return c <= MAX_I32 ? plus_dagen(p.anker, c) : std::nullopt;
    if (p.eenheid == "week") return 7 * c <= MAX_I32 ? plus_dagen(p.anker, 7 * c) : std::nullopt;
    if (p.eenheid == "maand") {
        if (c == 0) return p.anker;
        return c <= MAX_I32 ? plus_maanden(p.anker, c) : std::nullopt;
    }
    if (p.eenheid == "jaar") {
        if (c > 357913941) return std::nullopt;
        if (c == 0) return p.anker;
        return plus_maanden(p.anker, 12 * c);
    }
    return std::nullopt;
}

std::optional<Datum> periode_einde(const Planning& p, std::int64_t n) {
    if (n == MAX_I64) return std::nullopt;
    auto volgende = periode_begin(p, n + 1);
    return volgende ? plus_dagen(*volgende, -1) : std::nullopt;
}

std::optional<Datum> periode_beurt(const Planning& p, std::int64_t n) {
    if (p.achteraf && n == MAX_I64) return std::nullopt;
    auto basis = periode_begin(p, p.achteraf ? n + 1 : n);
    return basis ? plus_dagen(*basis, -std::max<std::int64_t>(p.vooraf, 0)) : std::nullopt;
}

namespace {

// Period n is due on `vandaag`: it starts, not after EindDatum, and its due day is known and
// not after `vandaag`.
bool valt_op(const Planning& p, std::int64_t n, const Datum& vandaag) {
    auto begin = periode_begin(p, n);
    if (!begin || (p.eind_datum && *begin > *p.eind_datum)) return false;
    auto beurt = periode_beurt(p, n);
    return beurt && *beurt <= vandaag;
}

}  // namespace

std::size_t aantal_aan_de_beurt(const Planning& p, const Datum& vandaag) {
    if (p.gepauzeerd) return 0;
    auto nog = planning_nog(p);
    if (nog && *nog <= 0) return 0;
    // Past this, Stap is not negative: a negative period number has no start.
    auto eerste = periode_begin(p, p.stap);
    if (!eerste || (p.eind_datum && *p.eind_datum < *eerste)) return 0;
    auto grens = static_cast<std::int64_t>(MAX_AAN_DE_BEURT);
    if (nog && *nog < grens) grens = *nog;
    if (MAX_I64 - p.stap < grens - 1) grens = MAX_I64 - p.stap + 1;  // the last period number
    if (!valt_op(p, p.stap, vandaag)) return 0;
    // The due run ends at the first period that is not due. Starts and due days never go down
    // as n grows, and a start or due day that is past computing stays so; a due day falling
    // before year 0 could be followed by one that is a date, but the first period's is one.
    // So no period after one that is not due is due again, and that first one is found by
    // halving the range instead of trying each.
    std::int64_t laag = 1, hoog = grens;
    while (laag < hoog) {
        const std::int64_t midden = laag + (hoog - laag) / 2;
        if (valt_op(p, p.stap + midden, vandaag)) laag = midden + 1;
        else hoog = midden;
    }
    return static_cast<std::size_t>(laag);
}

std::vector<std::int64_t> perioden_aan_de_beurt(const Planning& p, const Datum& vandaag) {
    std::vector<std::int64_t> uit(aantal_aan_de_beurt(p, vandaag));
    for (std::size_t i = 0; i < uit.size(); ++i) uit[i] = p.stap + static_cast<std::int64_t>(i);
    return uit;
}

// ---------------------------------------------------------------- labels

std::string maandnaam(const Datum& d) {
    // The long date is "5 maart 2026" / "5. März 2026": the name stands between the first
    // and the last blank, and month names hold no blank.
    std::string lang = datum_lang(iso_datum(d));
    auto eerste = lang.find(' '), laatste = lang.rfind(' ');
    if (eerste == std::string::npos || laatste <= eerste) return {};
    return lang.substr(eerste + 1, laatste - eerste - 1);
}

std::string periode_tekst(std::string_view eenheid, std::int64_t elke, const Datum& begin, const Datum& einde) {
    static constexpr Drietal KWARTAAL{"{q}e kwartaal {j}", "Q{q} {j}", "{q}. Quartal {j}"};
    static constexpr Drietal HALFJAAR{"{h}e halfjaar {j}", "H{h} {j}", "{h}. Halbjahr {j}"};
    // "{van} t/m {tot}" / "{van} to {tot}" / "{van} bis {tot}", joined directly: the due list
    // writes one label per row.
    static constexpr Drietal TOT{" t/m ", " to ", " bis "};
    const auto maand = static_cast<unsigned>(begin.month());
    const std::string jaar = std::to_string(static_cast<int>(begin.year()));
    if (begin.day() == std::chrono::day(1)) {
        if (eenheid == "jaar" && elke == 1 && maand == 1) return jaar;
        if (eenheid == "maand" && elke == 1) return maandnaam(begin) + ' ' + jaar;
        if (eenheid == "maand" && elke == 3 && (maand - 1) % 3 == 0)
            return tekst_format(KWARTAAL, {{"q", std::to_string((maand - 1) / 3 + 1)}, {"j", jaar}});
        if (eenheid == "maand" && elke == 6 && (maand == 1 || maand == 7))
            return tekst_format(HALFJAAR, {{"h", maand == 1 ? "1" : "2"}, {"j", jaar}});
    }
    std::string uit = datum_lang(iso_datum(begin));
    uit += tekst(TOT);
    uit += datum_lang(iso_datum(einde));
    return uit;
}

std::optional<Plaatshouders> periode_plaatshouders(const Planning& p, std::int64_t n) {
    auto begin = periode_begin(p, n);
    auto einde = periode_einde(p, n);
    if (!begin || !einde) return std::nullopt;
    const auto maand = static_cast<unsigned>(begin->month());
    return Plaatshouders{
        {"PERIODE", periode_tekst(p.eenheid, p.elke, *begin, *einde)},
        {"PERIODEVAN", datum_lang(iso_datum(*begin))},
        {"PERIODETOT", datum_lang(iso_datum(*einde))},
        {"PERIODEMAAND", maandnaam(*begin)},
        {"PERIODEKWARTAAL", std::to_string((maand - 1) / 3 + 1)},
        {"PERIODEJAAR", std::to_string(static_cast<int>(begin->year()))},
    };
}

}  // namespace vz
