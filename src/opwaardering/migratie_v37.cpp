// Step 36 -> 37: who performed each document action, and the output summary of documents.
//
// The action log gets the column `Door` (the name of who did it), filled for existing rows
// from the older product's user names; an online approval by the customer (category 12) has
// no user and keeps ''. Then every document's `UitvoerNaar` ("Print, PDF, Email, PEPPOL" or
// part of it) is brought in line with what its action log records. A table or column that a
// part needs and that is missing skips that part.
#include <fmt/format.h>

#include "opwaardering/hulp.h"
#include "opwaardering/migratie.h"

namespace vz {

namespace {

// The output summary of the document whose handle is the SQL expression `kolom`: the labels of
// the output categories its log has, in a fixed order, joined by ", "; '' when none.
std::string uitvoer_naar_expressie(std::string_view kolom) {
    static constexpr std::pair<int, const char*> SOORTEN[] = {{5, "Print"}, {6, "PDF"}, {7, "Email"}, {11, "PEPPOL"}};
    std::string delen;
    for (const auto& [categorie, label] : SOORTEN) {
        if (!delen.empty()) delen += " || ";
        delen += fmt::format(
            "CASE WHEN EXISTS (SELECT 1 FROM cardactionlog u WHERE u.CardsHandle = {} AND u.Category = {}) THEN '{}, ' "
            "ELSE '' END",
            kolom, categorie, label);
    }
    return "rtrim(" + delen + ", ', ')";
}

}  // namespace

Uitkomst<Stapverslag> migratie_v37(Db& db) {
    auto mis = [](const char* context, const std::string& e) {
        return fout(fmt::format("Uitvoer van documenten ({}): {}", context, e));
    };
    std::int64_t namen = 0, uitvoer = 0;
    auto heeft_cardactionlog = tabel_bestaat(db, "cardactionlog");
    if (!heeft_cardactionlog) return mis("kolom", heeft_cardactionlog.error());
    if (*heeft_cardactionlog) {
        auto door = kolom_bestaat(db, "cardactionlog", "Door");
        if (!door) return mis("kolom", door.error());
        if (!*door) {
            if (auto r = db.exec("ALTER TABLE cardactionlog ADD COLUMN Door TEXT NOT NULL DEFAULT ''"); !r)
                return mis("kolom", r.error());
        }
        auto heeft_loginusers = tabel_bestaat(db, "loginusers");
        if (!heeft_loginusers) return mis("gebruikers", heeft_loginusers.error());
        if (*heeft_loginusers) {
            auto naam = kolom_bestaat(db, "loginusers", "VolledigeNaam");
            if (!naam) return mis("gebruikers", naam.error());
            if (*naam) {
                if (auto r = db.exec(
                        "UPDATE cardactionlog SET Door = IFNULL((SELECT trim(u.VolledigeNaam) FROM loginusers u "
                        "WHERE u.LoginUserID = cardactionlog.LoginUserID), '') WHERE Door = '' AND Category <> 12");
                    !r)
                    return mis("namen", r.error());
                namen = db.wijzigingen();
            }
        }
        auto heeft_cards = tabel_bestaat(db, "cards");
        if (!heeft_cards) return mis("facturen", heeft_cards.error());
        if (*heeft_cards) {
            auto kolom = kolom_bestaat(db, "cards", "UitvoerNaar");
            if (!kolom) return mis("facturen", kolom.error());
            if (*kolom) {
                const std::string lijst = uitvoer_naar_expressie("cards.CardsHandle");
                if (auto r = db.exec(fmt::format("UPDATE cards SET UitvoerNaar = {0} WHERE IFNULL(UitvoerNaar, '') <> {0}",
                                                 lijst));
                    !r)
                    return mis("uitvoer naar", r.error());
                uitvoer = db.wijzigingen();
            }
        }
    }
    if (auto r = db.exec("PRAGMA user_version = 37"); !r) return mis("versie", r.error());
    return Json{{"namen", namen}, {"uitvoerNaar", uitvoer}, {"versie", 37}};
}

}  // namespace vz
