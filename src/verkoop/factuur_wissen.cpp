#include "verkoop/factuur_wissen.h"

#include "kern/sessies.h"

namespace vz {

Uitkomst<std::vector<std::pair<std::int64_t, std::string>>> onaf_documenten_lijst(Db& db) {
    auto s = db.prepare("SELECT CardsHandle, Sessie FROM cardsindemaak ORDER BY CardsHandle");
    if (!s) return fout(s.error());
    std::vector<std::pair<std::int64_t, std::string>> lijst;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        lijst.emplace_back(s->geheel(0), s->tekst(1));
    }
    return lijst;
}

Uitkomst<std::optional<Weggegooid>> factuur_weggooien(Db& db, std::int64_t cards_handle) {
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    Weggegooid w;
    {
        auto s = db.prepare(
            "SELECT c.KlantID, m.UitOfferte, "
            "NOT EXISTS (SELECT 1 FROM cardpayments p WHERE p.CardsHandle = c.CardsHandle) AND "
            "NOT EXISTS (SELECT 1 FROM cardactionlog a WHERE a.CardsHandle = c.CardsHandle) "
            "FROM cards c INNER JOIN cardsindemaak m ON m.CardsHandle = c.CardsHandle WHERE c.CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, cards_handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r || s->geheel(2) == 0) return std::optional<Weggegooid>{};
        w.klant_id = s->geheel(0);
        w.uit_offerte = s->geheel_optie(1);
    }
    for (const char* sql : {"DELETE FROM cardlines WHERE CardsHandle = ?1", "DELETE FROM cardsindemaak WHERE CardsHandle = ?1",
                            "DELETE FROM cards WHERE CardsHandle = ?1"}) {
        auto r = db.uitvoeren(sql, cards_handle);
        if (!r) return fout(r.error());
    }
    if (auto r = t.commit(); !r) return fout(r.error());
    return std::optional<Weggegooid>{w};
}

void verlaten_documenten_opruimen(DatabaseStaat& staat) {
    onaf_documenten_opruimen(staat, onaf_documenten_lijst, [](Db& db, std::int64_t h) -> Uitkomst<void> {
        auto r = factuur_weggooien(db, h);
        if (!r) return fout(r.error());
        return {};
    });
}

}  // namespace vz
