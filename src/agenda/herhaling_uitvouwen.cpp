#include "agenda/herhaling_uitvouwen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "agenda/dagnummer.h"

namespace vz {

namespace {

// Beyond this a double no longer holds every whole day, and the sums below could overflow.
constexpr std::int64_t GRENS = std::int64_t{1} << 53;

std::int64_t deel_omlaag(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

bool werkdag(std::int64_t d) {
    const int w = weekdag(d);
    return w >= 1 && w <= 5;
}

std::int64_t werkdag_vanaf(std::int64_t d) {
    while (!werkdag(d)) ++d;
    return d;
}

std::int64_t weekenddag_vanaf(std::int64_t d) {
    while (werkdag(d)) ++d;
    return d;
}

std::int64_t maandag_van(std::int64_t d) { return d - (weekdag(d) + 6) % 7; }

// Monday-based position 0..6 of a weekday bit set, Sunday last.
bool in_set(std::uint8_t bits, std::int64_t d) { return (bits >> weekdag(d)) & 1u; }

// The numbers every expansion starts from.
struct Reeks {
    const RecurrenceInfo& r;
    std::int64_t s = 0;       // the day of the series' start
    double t = 0;             // its time of day
    double duur = 0;          // Finish - Start
    std::int64_t span = 0;    // days past its own day that an occurrence reaches
    std::int64_t laatste = 0;  // the last day that may hold an occurrence
    std::int64_t n = 1;       // every n days, weeks or months
    std::int64_t jaarstap = 1;
    std::int64_t grens = MAX_KEREN;  // numbers stay below this (Aantal, the cap)
    bool geldig = false;

    Reeks(const RecurrenceInfo& rec, double start, double eind, std::int64_t tot) : r(rec) {
        s = dag_van(start);
        if (s < -GRENS || s > GRENS) return;
        t = start - static_cast<double>(s);
        duur = eind - start;
        span = std::clamp(dag_van(start + duur), -GRENS, GRENS) - s;
        laatste = r.Aantal == 0 ? std::min(dag_van(r.Einddag), tot) : tot;
        n = std::max<std::int64_t>(1, r.Interval);
        jaarstap = std::max<std::int64_t>(1, r.JaarInterval);
        if (r.Aantal > 0) grens = std::min<std::int64_t>(grens, r.Aantal);
        geldig = true;
    }

    Keer keer(std::int64_t i, std::int64_t dag) const {
        const double begin = static_cast<double>(dag) + t;
        return {i, begin, begin + duur};
    }
};

// The walk of the rules, candidate after candidate.
class Stapper {
public:
    explicit Stapper(const Reeks& x) : x_(x) {}

    std::optional<std::int64_t> eerste() {
        const RecurrenceInfo& r = x_.r;
        switch (r.Patroon) {
            case 0:
                if (r.DagSoort == 2) return werkdag_vanaf(x_.s);
                if (r.DagSoort == 3) return weekenddag_vanaf(x_.s);
                return x_.s;
            case 1: {
                if ((r.WeekdagBits & 0x7f) == 0) return std::nullopt;
                std::int64_t d = x_.s;
                while (!in_set(r.WeekdagBits, d)) ++d;
                return d;
            }
            case 2: {
                const KalenderDatum k = ole_datum(x_.s);
                maand_ = k.jaar * 12 + (k.maand - 1);
                return nde_dag_van_maand(r, k.jaar, k.maand);
            }
            case 3: {
                jaar_ = ole_datum(x_.s).jaar;
                auto d = nde_dag_van_maand(r, jaar_, r.Interval);
                if (d && *d < x_.s) d = nde_dag_van_maand(r, ++jaar_, r.Interval);
                return d;
            }
            default: return std::nullopt;
        }
    }

    std::optional<std::int64_t> volgende(std::int64_t d) {
        const RecurrenceInfo& r = x_.r;
        switch (r.Patroon) {
            case 0:
                if (r.DagSoort == 1) return d + x_.n;
                if (r.DagSoort == 3) return weekenddag_vanaf(d + 1);
                return werkdag_vanaf(d + 1);
            case 1: {
                const std::int64_t zondag = maandag_van(d) + 6;
                for (std::int64_t e = d + 1; e <= zondag; ++e)
                    if (in_set(r.WeekdagBits, e)) return e;
                std::int64_t e = maandag_van(d) + 7 * x_.n;
                while (!in_set(r.WeekdagBits, e)) ++e;
                return e;
            }
            case 2:
                maand_ += x_.n;
                return nde_dag_van_maand(r, deel_omlaag(maand_, 12), maand_ - 12 * deel_omlaag(maand_, 12) + 1);
            default:
                jaar_ += x_.jaarstap;
                return nde_dag_van_maand(r, jaar_, r.Interval);
        }
    }

    // Yearly: the year of the first day's rule (the day itself may fall in another year).
    std::int64_t jaar() const { return jaar_; }

private:
    const Reeks& x_;
    std::int64_t maand_ = 0;  // year * 12 + month - 1
    std::int64_t jaar_ = 0;
};

// The rules of a fixed step as a function of the number: the day of candidate i without
// walking the ones before it. Only for the patterns where such a form exists; the daily
// working-day and weekend-day rules are walked.
class Sprong {
public:
    // False when the pattern has no closed form here (or no first day at all).
    bool voorbereiden(const Reeks& x, std::int64_t eerste, std::int64_t eerste_jaar) {
        const RecurrenceInfo& r = x.r;
        x_ = &x;
        eerste_ = eerste;
        switch (r.Patroon) {
            case 0: return r.DagSoort == 1;
            case 1: {
                maandag_ = maandag_van(eerste);
                const int plek_eerste = static_cast<int>(eerste - maandag_);
                for (int p = 0; p < 7; ++p)
                    if ((r.WeekdagBits >> ((p + 1) % 7)) & 1u) {
                        if (p == plek_eerste) eerste_plek_ = aantal_;
                        plekken_[static_cast<std::size_t>(aantal_++)] = p;
                    }
                in_week0_ = aantal_ - eerste_plek_;
                return true;
            }
            case 2: {
                const KalenderDatum k = ole_datum(x.s);
                basis_ = k.jaar * 12 + (k.maand - 1);
                return true;
            }
            case 3:
                basis_ = eerste_jaar;
                return true;
            default: return false;
        }
    }

    std::int64_t dag(std::int64_t i) const {
        const RecurrenceInfo& r = x_->r;
        switch (r.Patroon) {
            case 0: return eerste_ + i * x_->n;
            case 1: {
                if (i < in_week0_) return maandag_ + plekken_[static_cast<std::size_t>(eerste_plek_ + i)];
                const std::int64_t j = i - in_week0_;
                return maandag_ + 7 * x_->n * (1 + j / aantal_) + plekken_[static_cast<std::size_t>(j % aantal_)];
            }
            case 2: {
                const std::int64_t m = basis_ + i * x_->n;
                return *nde_dag_van_maand(r, deel_omlaag(m, 12), m - 12 * deel_omlaag(m, 12) + 1);
            }
            default: return *nde_dag_van_maand(r, basis_ + i * x_->jaarstap, r.Interval);
        }
    }

private:
    const Reeks* x_ = nullptr;
    std::int64_t eerste_ = 0;
    std::int64_t maandag_ = 0;
    std::array<std::int64_t, 7> plekken_{};
    std::int64_t aantal_ = 0, eerste_plek_ = 0, in_week0_ = 0;
    std::int64_t basis_ = 0;  // monthly: year * 12 + month - 1 of the start; yearly: the first year
};

}  // namespace

std::optional<std::int64_t> nde_dag_van_maand(const RecurrenceInfo& r, std::int64_t jaar, std::int64_t maand) {
    if (maand < 1 || maand > 12 || r.DagSoort >= 11) return std::nullopt;
    const std::int64_t n = r.DagNummer;
    const std::int64_t f = ole_dagnummer(jaar, maand, 1);
    const std::int64_t lengte = ole_dagnummer(jaar, maand + 1, 1) - f;
    switch (r.DagSoort) {
        case 0: return f + std::min(n, lengte) - 1;
        case 1: return n == 5 ? f + lengte - 1 : f + n - 1;
        case 2:
        case 3: {
            const bool werk = r.DagSoort == 2;
            if (n == 5) {
                std::int64_t d = f + lengte - 1;
                while (werkdag(d) != werk) --d;
                return d;
            }
            // The max(n, 1)-th day of the kind from the 1st on, counted in whole weeks.
            const std::int64_t nn = std::max<std::int64_t>(n, 1);
            if (werk) {
                const std::int64_t eerste = werkdag_vanaf(f);
                const std::int64_t a = weekdag(eerste) - 1;  // Monday 0 .. Friday 4
                const std::int64_t q = a + nn - 1;
                return eerste + (q / 5) * 7 + q % 5 - a;
            }
            const std::int64_t eerste = weekenddag_vanaf(f);
            const std::int64_t b = weekdag(eerste) == 6 ? 0 : 1;  // Saturday 0, Sunday 1
            const std::int64_t q = b + nn - 1;
            return eerste + (q / 2) * 7 + q % 2 - b;
        }
        default: {
            const std::int64_t w = r.DagSoort - 4;
            const std::int64_t o = ((w - weekdag(f)) % 7 + 7) % 7;
            const std::int64_t rang = o + 7 * (n - 1);
            return rang <= lengte - 1 ? f + rang : f + rang - 7;
        }
    }
}

std::vector<Keer> herhaling_uitvouwen_stapsgewijs(const RecurrenceInfo& r, double start, double eind,
                                                  std::int64_t van, std::int64_t tot) {
    std::vector<Keer> uit;
    const Reeks x(r, start, eind, tot);
    if (!x.geldig) return uit;
    Stapper stapper(x);
    std::optional<std::int64_t> dag = stapper.eerste();
    for (std::int64_t i = 0;; ++i) {
        if (!dag || i >= x.grens || *dag > x.laatste) break;
        if (*dag + x.span >= van) uit.push_back(x.keer(i, *dag));
        if (i == MAX_KEREN - 1) break;
        dag = stapper.volgende(*dag);
    }
    return uit;
}

std::vector<Keer> herhaling_uitvouwen(const RecurrenceInfo& r, double start, double eind, std::int64_t van,
                                      std::int64_t tot) {
    const Reeks x(r, start, eind, tot);
    if (!x.geldig) return {};
    Stapper stapper(x);
    const std::optional<std::int64_t> eerste = stapper.eerste();
    if (!eerste) return {};
    Sprong sprong;
    if (!sprong.voorbereiden(x, *eerste, stapper.jaar())) return herhaling_uitvouwen_stapsgewijs(r, start, eind, van, tot);

    // The days grow strictly with the number (a monthly step moves at least 28 days, the day
    // rule within a month at most 13), so the candidates passed over before the window are
    // exactly those below the first number that reaches it, and none of them can have ended
    // the walk: a day past the end would make every later day pass it too. The same order
    // gives the first number past the end.
    auto eerste_waar = [&](std::int64_t laag, std::int64_t hoog, auto&& voorwaarde) {
        while (laag < hoog) {
            const std::int64_t midden = laag + (hoog - laag) / 2;
            if (voorwaarde(sprong.dag(midden)))
                hoog = midden;
            else
                laag = midden + 1;
        }
        return laag;
    };
    std::int64_t van_nummer, tot_nummer;
    if (r.Patroon == 0) {
        // Every n days: both ends by division. The window's ends are held within reach of the
        // candidates first, so that nothing overflows.
        const std::int64_t vroegst = std::clamp(van, -4 * GRENS, 4 * GRENS) - x.span - *eerste;
        const std::int64_t laatst = std::clamp(x.laatste, -4 * GRENS, 4 * GRENS) - *eerste;
        // Every day (the usual case) needs no division.
        auto deel = [n = x.n](std::int64_t a) { return n == 1 ? a : a / n; };
        van_nummer = std::clamp<std::int64_t>(vroegst <= 0 ? 0 : deel(vroegst + x.n - 1), 0, x.grens);
        tot_nummer = std::clamp<std::int64_t>(laatst < 0 ? 0 : deel(laatst) + 1, van_nummer, x.grens);
    } else {
        van_nummer = eerste_waar(0, x.grens, [&](std::int64_t dag) { return dag + x.span >= van; });
        tot_nummer = eerste_waar(van_nummer, x.grens, [&](std::int64_t dag) { return dag > x.laatste; });
    }
    // The list is sized once and written through a pointer, with the series' values in locals,
    // so that the loop keeps everything in registers (a push_back per entry left the loop for
    // an out-of-line call): a month view of a series of fifteen years costs about as much as
    // the list it returns.
    std::vector<Keer> uit(static_cast<std::size_t>(tot_nummer - van_nummer));
    Keer* p = uit.data();
    const double t = x.t, duur = x.duur;
    if (r.Patroon == 0) {
        const std::int64_t n = x.n;
        std::int64_t dag = *eerste + van_nummer * n;
        for (std::int64_t i = van_nummer; i < tot_nummer; ++i, dag += n, ++p) {
            const double begin = static_cast<double>(dag) + t;
            p->index = i, p->start = begin, p->eind = begin + duur;
        }
    } else {
        for (std::int64_t i = van_nummer; i < tot_nummer; ++i, ++p) {
            const double begin = static_cast<double>(sprong.dag(i)) + t;
            p->index = i, p->start = begin, p->eind = begin + duur;
        }
    }
    return uit;
}

}  // namespace vz
