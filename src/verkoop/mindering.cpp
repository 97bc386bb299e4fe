#include "verkoop/mindering.h"

#include <algorithm>
#include <cmath>

#include "verkoop/berekening.h"
#include "verkoop/factuur_bewerk.h"

namespace vz {

bool kolom_mindering_aanwezig(const std::vector<std::string>& namen) {
    return std::find(namen.begin(), namen.end(), "CardsHandleInMindering") != namen.end();
}

std::vector<std::string> kolommen_zonder_mindering(const std::vector<std::string>& namen) {
    std::vector<std::string> uit;
    for (const auto& n : namen)
        if (n != "UniquePK" && n != "CardsHandle" && n != "CardsHandleInMindering") uit.push_back(n);
    return uit;
}

Uitkomst<std::int64_t> mindering_regels_toevoegen(Db& db, std::int64_t document, std::int64_t na,
                                                  std::int64_t eerder, std::string_view tekst_regel, Taal taal) {
    auto totalen = document_totalen(db, eerder, VOORSCHOT_VRAAG);
    if (!totalen) return fout(totalen.error());
    if (!*totalen) return na;
    std::vector<BtwGroep> groepen;
    for (const auto& g : (*totalen)->groepen)
        if (std::fabs(g.excl) >= 0.005 || std::fabs(g.incl) >= 0.005) groepen.push_back(g);

    constexpr Drietal BTW_WOORD{"btw", "VAT", "MwSt."};
    std::int64_t positie = na;
    for (const auto& g : groepen) {
        std::string omschrijving(tekst_regel);
        if (groepen.size() > 1)
            omschrijving += met_taal(taal, [&] {
                std::string pct = getal_met_komma(g.pct);  // "21%", "5,5%"
                pct.pop_back();
                return " (" + std::string(tekst(BTW_WOORD)) + " " + pct + " %)";
            });
        bool dienst = false, export_ = false;
        {
            auto s = db.prepare(
                "SELECT IFNULL(MAX(IsDienst <> 0), 0), IFNULL(MAX(IsExport <> 0), 0) FROM cardlines WHERE "
                "CardsHandle = ?1 AND CardLineType = 0 AND IsTextRegel = 0 AND BtwCode = ?2");
            if (!s) return fout(s.error());
            s->binden(eerder, g.code);
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (*r) {
                dienst = s->geheel(0) != 0;
                export_ = s->geheel(1) != 0;
            }
        }
        ++positie;
        if (auto r = db.uitvoeren(
                "INSERT INTO cardlines (CardsHandle, SortOrder, BtwCode, EenheidsBtwPercentage, Omschrijving, "
                "Hoeveelheid, EenheidsPrijsExclBTW, TotaalPrijsExclBTWzonderKorting, TotaalPrijsExclBTW, "
                "TotaalPrijsInclBTWzonderKorting, TotaalPrijsInclBTW, IsDienst, IsExport, CardsHandleInMindering, "
                "UserRegelKortingPercentage, CalculatedRegelKortingsPercentage, KostPrijsExclBTW, KostPrijsInclBTW, "
                "Aantekening, ProductCode, Eenheid, ProductGroep, IsKortingRegel, IsTextRegel, HideOnPrint, "
                "IsGeleverd, CardLineType, AangemaaktOp) VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, ?6, ?6, ?7, ?7, ?8, ?9, "
                "?10, 0, 0, 0, 0, '', '', '', '', 0, 0, 0, 0, 0, datetime('now', 'localtime'))",
                document, positie, g.code, g.pct, omschrijving, -g.excl, -g.incl, dienst, export_, eerder);
            !r)
            return fout(r.error());
    }
    return positie;
}

}  // namespace vz
