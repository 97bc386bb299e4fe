/*
 * Goes through the tables of PLEKKEN, reads the rows that still hold a key, hands each key to the
 * caller's save function and empties the column after a successful save. A failed save is noted in
 * the result and skips the emptying, so that row is found again on the next run. A database error
 * ends the run.
 */
#include "opwaardering/sleutels_uit_veldorix.h"

#include <fmt/format.h>

namespace vz {

namespace {

// `lezen` must give rowid, SleutelID and key in that order; `wissen` takes the rowid as ?1 and the
// key as ?2.
struct Plek {
    std::string_view tabel, dienst, lezen, wissen;
};

// Table names and statements are constants; the values are bound.
constexpr Plek PLEKKEN[] = {
    {"mollie", "Mollie", "SELECT rowid, SleutelID, SleutelUitVeldorix FROM mollie WHERE SleutelUitVeldorix IS NOT NULL",
     "UPDATE mollie SET SleutelUitVeldorix = NULL WHERE rowid = ?1 AND SleutelUitVeldorix = ?2"},
    {"peppol", "PEPPOL", "SELECT rowid, SleutelID, SleutelUitVeldorix FROM peppol WHERE SleutelUitVeldorix IS NOT NULL",
     "UPDATE peppol SET SleutelUitVeldorix = NULL WHERE rowid = ?1 AND SleutelUitVeldorix = ?2"},
    {"woowinkels", "WooCommerce",
     "SELECT rowid, SleutelID, SleutelUitVeldorix FROM woowinkels WHERE SleutelUitVeldorix IS NOT NULL",
     "UPDATE woowinkels SET SleutelUitVeldorix = NULL WHERE rowid = ?1 AND SleutelUitVeldorix = ?2"},
};

bool heeft_kolom(Db& db, std::string_view tabel) {
    auto s = db.prepare("SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = 'SleutelUitVeldorix'");
    if (!s) return false;
    s->bind(1, tabel);
    auto r = s->stap();
    return r && *r && s->geheel(0) > 0;
}

}  // namespace

Uitkomst<SleutelVerhuizing> oude_sleutels_naar_kluis(Db& db, const SleutelBewaren& bewaren) {
    SleutelVerhuizing uit;
    for (const auto& p : PLEKKEN) {
        if (!heeft_kolom(db, p.tabel)) continue;
        struct Rij {
            std::int64_t id;
            std::string sleutel_id, geheim;
        };
        // Collected first, so the SELECT is finished before `bewaren` and the UPDATEs run.
        std::vector<Rij> rijen;
        {
            auto s = db.prepare(p.lezen);
            if (!s) return fout(s.error());
            for (;;) {
                auto r = s->stap();
                if (!r) return fout(r.error());
                if (!*r) break;
                rijen.push_back({s->geheel(0), s->tekst(1), s->tekst(2)});
            }
        }
        for (const auto& rij : rijen) {
            auto doel = fmt::format("VELDORIX ZEV {} {}", p.dienst, rij.sleutel_id);
            if (auto r = bewaren(doel, rij.geheim); !r) {
                uit.fouten.push_back(fmt::format("{}: {}", p.dienst, r.error()));
                continue;
            }
            // Matches the saved value too, so a key changed in between stays.
            if (auto r = db.uitvoeren(p.wissen, rij.id, rij.geheim); !r) return fout(r.error());
            ++uit.verhuisd;
        }
    }
    return uit;
}

}  // namespace vz
