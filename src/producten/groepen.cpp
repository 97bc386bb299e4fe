/*
 * Lists, adds, renames and removes product groups, and finds or makes a group by its name. Both
 * functions that take a name first pass it through woorden_samenvoegen and the 80-character limit,
 * so comparing and storing work on the same form. Saving and deleting end in productgroepen_lijst,
 * which gives the caller the new state.
 */
#include "producten/groepen.h"

#include "kern/tabel.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "producten/invoer.h"

namespace vz {

namespace {

constexpr Drietal M_LEEG{"Geef de groep een naam", "Give the group a name", "Geben Sie der Gruppe einen Namen"};
constexpr Drietal M_LANG{"Een productgroep is hooguit 80 tekens", "A product group is at most 80 characters",
                         "Eine Produktgruppe hat höchstens 80 Zeichen"};
constexpr Drietal M_BESTAAT{"Er is al een groep \"{naam}\"", "There already is a group \"{naam}\"",
                            "Es gibt bereits eine Gruppe \"{naam}\""};
constexpr Drietal M_WEG{"Deze groep bestaat niet meer (door een ander verwijderd?)",
                        "This group no longer exists (deleted by someone else?)",
                        "Diese Gruppe existiert nicht mehr (von jemand anderem gelöscht?)"};

std::string dbfout(const std::string& e) { return "Productgroep: " + e; }

}  // namespace

// The count is a subquery per group, so a group without products still appears, with Aantal 0.
Uitkomst<Json> productgroepen_lijst(Db& db) {
    auto t = tabel_opvragen(db,
                            "SELECT g.ID AS ID, g.Naam AS Naam, "
                            "(SELECT COUNT(*) FROM producten p WHERE p.ProductGroepID = g.ID) AS Aantal "
                            "FROM productgroepen g ORDER BY g.Naam COLLATE NOCASE");
    if (!t) return fout(dbfout(t.error()));
    return tabel_json(*t);
}

Uitkomst<Json> productgroep_opslaan(Db& db, const Json& args) {
    std::string naam;
    if (args.is_object() && args.contains("naam") && args["naam"].is_string())
        naam = woorden_samenvoegen(args["naam"].get<std::string>());
    if (naam.empty()) return fout(std::string(tekst(M_LEEG)));
    // Measured after the words are joined, and in characters: 80 times "ü" is 160 bytes and
    // passes.
    if (tekens_tellen(naam) > 80) return fout(std::string(tekst(M_LANG)));
    auto id = veld_id(args, "id");
    // Without an id ?2 is NULL, and ID IS NOT NULL holds for each row, so the name is compared
    // with all groups. With an id the group itself is left out, so changing the capitals of its
    // own name is not refused as a duplicate.
    auto s = db.prepare("SELECT EXISTS (SELECT 1 FROM productgroepen WHERE Naam = ?1 AND ID IS NOT ?2)");
    if (!s) return fout(dbfout(s.error()));
    s->binden(naam, id);
    auto r = s->stap();
    if (!r) return fout(dbfout(r.error()));
    if (s->geheel(0) != 0) return fout(tekst_format(M_BESTAAT, {{"naam", naam}}));
    if (id) {
        if (auto u = db.uitvoeren("UPDATE productgroepen SET Naam = ?2 WHERE ID = ?1", *id, naam); !u)
            return fout(dbfout(u.error()));
        // SQLite counts the rows matched, not the values altered: saving an unchanged name still
        // counts 1, so 0 means that no group has this id.
        if (db.wijzigingen() == 0) return fout(std::string(tekst(M_WEG)));
    } else if (auto u = db.uitvoeren("INSERT INTO productgroepen (Naam) VALUES (?1)", naam); !u) {
        return fout(dbfout(u.error()));
    }
    return productgroepen_lijst(db);
}

Uitkomst<Json> productgroep_verwijderen(Db& db, std::int64_t id) {
    if (auto u = db.uitvoeren("DELETE FROM productgroepen WHERE ID = ?1", id); !u) return fout(dbfout(u.error()));
    return productgroepen_lijst(db);
}

Uitkomst<std::optional<std::int64_t>> productgroep_bij_naam(Db& db, std::string_view ruw) {
    std::string naam = woorden_samenvoegen(ruw);
    if (naam.empty()) return std::optional<std::int64_t>{};
    if (tekens_tellen(naam) > 80) return fout(std::string(tekst(M_LANG)));
    auto s = db.prepare("SELECT ID FROM productgroepen WHERE Naam = ?1");
    if (!s) return fout(dbfout(s.error()));
    s->bind(1, naam);
    auto r = s->stap();
    if (!r) return fout(dbfout(r.error()));
    if (*r) return std::optional<std::int64_t>{s->geheel(0)};
    if (auto u = db.uitvoeren("INSERT INTO productgroepen (Naam) VALUES (?1)", naam); !u)
        return fout(dbfout(u.error()));
    // Read directly after the insert, before another insert on this connection can replace it.
    return std::optional<std::int64_t>{db.laatste_id()};
}

}  // namespace vz
