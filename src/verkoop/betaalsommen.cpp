/*
 * Adds up payments per document in one ordered pass and then answers, for a document's total,
 * whether the unpaid rest lies under a limit. The reader builds a vector sorted by handle, and
 * both look-ups depend on that order. They return pointers into the caller's storage, which
 * rest_onder takes together with a row that is still current.
 */
#include "verkoop/betaalsommen.h"

#include <algorithm>
#include <cmath>

namespace vz {

void SqlSom::erbij_geheel(std::int64_t v) {
    ++n;
    r += static_cast<double>(v);
    // The exact sum stops at the first non-integer or overflow, so i counts only while both flags
    // are false; r and n go on regardless.
    if (!benaderd && !overloop && __builtin_add_overflow(i, v, &i)) overloop = true;
}

void SqlSom::erbij_getal(double v) {
    ++n;
    r += v;
    benaderd = true;
}

void SqlSom::erbij(const Stmt& s, int kolom) {
    switch (s.soort(kolom)) {
        case Kolomsoort::null: return;
        case Kolomsoort::geheel: erbij_geheel(s.geheel(kolom)); return;
        default: erbij_getal(s.getal(kolom)); return;
    }
}

Uitkomst<std::vector<Betaalsom>> betaalsommen_lezen(Db& db, std::int64_t van, std::int64_t tot) {
    // By amount within each document: the order of cardpayments_stand, in which a sum of one
    // document's payments reads them.
    auto b = db.prepare(
        "SELECT CardsHandle, BedragVoldaan FROM cardpayments WHERE CardsHandle BETWEEN ?1 AND ?2 ORDER BY CardsHandle, "
        "BedragVoldaan");
    if (!b) return fout(b.error());
    b->bind(1, van);
    b->bind(2, tot);
    std::vector<Betaalsom> uit;
    for (;;) {
        auto r = b->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        const std::int64_t h = b->geheel(0);
        // Rows arrive grouped by handle, so comparing with the last entry is enough. A document
        // whose amounts are all NULL still gets an entry, with n at 0.
        if (uit.empty() || uit.back().handle != h) uit.push_back(Betaalsom{h, {}, true});
        Betaalsom& s = uit.back();
        const Kolomsoort k = b->soort(1);
        s.getallen = s.getallen && (k == Kolomsoort::geheel || k == Kolomsoort::getal || k == Kolomsoort::null);
        s.som.erbij(*b, 1);
    }
    return uit;
}

const Betaalsom* betaalsom_van(std::span<const Betaalsom> sommen, std::int64_t handle) {
    auto it = std::lower_bound(sommen.begin(), sommen.end(), handle,
                               [](const Betaalsom& s, std::int64_t h) { return s.handle < h; });
    if (it == sommen.end() || it->handle != handle) return nullptr;
    return &*it;
}

// Keeps only a view: the sums must outlive the table and stay unchanged. Every early return leaves
// plaats_ empty, which sends van to the binary search.
Betaalsomtabel::Betaalsomtabel(std::span<const Betaalsom> sommen) : sommen_(sommen) {
    if (sommen.empty() || sommen.size() >= GEEN) return;
    const std::int64_t eerste = sommen.front().handle, laatste = sommen.back().handle;
    // The span in unsigned arithmetic: handles may lie anywhere in the 64-bit range.
    const std::uint64_t breedte = static_cast<std::uint64_t>(laatste) - static_cast<std::uint64_t>(eerste);
    // Dividing avoids overflow in 16 times the size. With 10 sums a breadth of 159 gives 9 and
    // builds 160 places; 160 gives 10 and builds none.
    if (breedte / 16 >= sommen.size()) return;
    eerste_ = eerste;
    plaats_.assign(static_cast<std::size_t>(breedte) + 1, GEEN);
    for (std::size_t i = 0; i < sommen.size(); ++i) {
        // Only over handles that rise, as betaalsom_van takes them.
        if (i > 0 && sommen[i].handle <= sommen[i - 1].handle) {
            plaats_.clear();
            return;
        }
        plaats_[static_cast<std::size_t>(static_cast<std::uint64_t>(sommen[i].handle) - static_cast<std::uint64_t>(eerste))] =
            static_cast<std::uint32_t>(i);
    }
}

const Betaalsom* Betaalsomtabel::van(std::int64_t handle) const {
    if (plaats_.empty()) return betaalsom_van(sommen_, handle);
    if (handle < eerste_) return nullptr;
    const std::uint64_t i = static_cast<std::uint64_t>(handle) - static_cast<std::uint64_t>(eerste_);
    if (i >= plaats_.size() || plaats_[i] == GEEN) return nullptr;
    return &sommen_[plaats_[i]];
}

Uitkomst<std::optional<bool>> rest_onder(const Stmt& s, int kolom, const Betaalsom* som, double grens) {
    const Kolomsoort k = s.soort(kolom);
    if (k == Kolomsoort::null) return std::optional<bool>();
    // IFNULL(SUM(...), 0): the integer 0 without payments (or with only NULLs).
    const bool geen = !som || som->som.n == 0;
    // Once a non-integer has been added the sum is r, so an earlier integer overflow no longer
    // matters.
    if (!geen && som->som.overloop && !som->som.benaderd) return fout(std::string("integer overflow"));
    const bool som_geheel = geen || !som->som.benaderd;
    if (k == Kolomsoort::geheel && som_geheel) {
        std::int64_t rest = 0;
        // If the exact difference does not fit in 64 bits, the doubles below decide.
        if (!__builtin_sub_overflow(s.geheel(kolom), geen ? 0 : som->som.i, &rest))
            return std::optional<bool>(static_cast<double>(rest) < grens);
    }
    const double betaald = geen ? 0.0 : som_geheel ? static_cast<double>(som->som.i) : som->som.r;
    const double rest = s.getal(kolom) - betaald;
    // Infinity minus infinity, for example, has no order against the limit, so the answer is
    // nothing, as for a NULL total.
    if (std::isnan(rest)) return std::optional<bool>();
    return std::optional<bool>(rest < grens);
}

}  // namespace vz
