/*
 * Lists, reads, stores and deletes the rows of klantbijlagen, turning content into Base64 on the
 * way out and back into bytes through upload_controleren on the way in. Storing takes two
 * statements, an update and then perhaps an insert, and starts no transaction itself, so the
 * caller has to keep other writers away meanwhile.
 */
#include "klant/bijlage.h"

#include "kern/base64.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal BESTAAT_NIET{"Bijlage {n} bestaat niet (meer).", "Attachment {n} no longer exists.",
                               "Anhang {n} existiert nicht (mehr)."};
constexpr Drietal EERST_OPSLAAN{"Sla de klant eerst op; daarna kun je bijlagen toevoegen.",
                                "Save the customer first; then you can add attachments.",
                                "Speichern Sie zuerst den Kunden; danach können Sie Anhänge hinzufügen."};

}  // namespace

// Asks the database for the length only, so listing does not load the contents. No attachments
// gives an empty array, not an error.
Uitkomst<Json> bijlagen(Db& db, std::int64_t klant_id) {
    auto s = db.prepare("SELECT Naam, length(Inhoud) FROM klantbijlagen WHERE KlantID = ?1 ORDER BY Naam COLLATE NOCASE");
    if (!s) return fout(s.error());
    s->bind(1, klant_id);
    Json uit = Json::array();
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return uit;
        uit.push_back(Json{{"naam", s->tekst(0)}, {"grootte", s->geheel(1)}});
    }
}

Uitkomst<std::vector<std::uint8_t>> bijlage_inhoud(Db& db, std::int64_t klant_id, std::string_view naam) {
    auto s = db.prepare("SELECT Inhoud FROM klantbijlagen WHERE KlantID = ?1 AND Naam = ?2");
    if (!s) return fout(s.error());
    s->binden(klant_id, naam);
    auto r = s->stap();
    if (!r) return fout(r.error());
    // No row is an error, which keeps a missing attachment apart from a stored one with empty
    // content.
    if (!*r) return fout(tekst_format(BESTAAT_NIET, {{"n", std::string(naam)}}));
    return s->blob(0);
}

Uitkomst<Json> bijlage_get(Db& db, std::int64_t klant_id, std::string_view naam) {
    auto b = bijlage_inhoud(db, klant_id, naam);
    if (!b) return fout(b.error());
    return Json{{"naam", naam}, {"data", base64_coderen(std::span<const std::uint8_t>(*b))}};
}

Uitkomst<Json> bijlage_toevoegen(Db& db, std::int64_t klant_id, std::string_view naam, std::string_view data) {
    // A customer that has not been saved has no number to attach to; this is refused before the
    // upload is examined.
    if (klant_id < 1) return fout(std::string(tekst(EERST_OPSLAAN)));
    auto u = upload_controleren(naam, data);
    if (!u) return fout(u.error());
    // Built over a span of u->inhoud, so `u` has to stay alive until both statements have run.
    const Blob inhoud{std::span<const std::uint8_t>(u->inhoud)};
    // Tries to replace first: with "offerte.pdf" stored, adding "Offerte.PDF" updates that row and
    // its spelling, where an insert would clash with the table's key.
    auto s = db.prepare(
        "UPDATE klantbijlagen SET Inhoud = ?1, Naam = ?3, ToegevoegdOp = datetime('now', 'localtime') "
        "WHERE KlantID = ?2 AND Naam = ?3 COLLATE NOCASE");
    if (!s) return fout(s.error());
    s->bind(1, inhoud).bind(2, klant_id).bind(3, u->naam);
    if (auto r = s->uitvoeren(); !r) return fout(r.error());
    // Read straight after the update, because a later statement would change the count.
    const bool vervangen = db.wijzigingen() > 0;
    if (!vervangen)
        if (auto r = db.uitvoeren("INSERT INTO klantbijlagen (KlantID, Inhoud, Naam, ToegevoegdOp) VALUES (?1, ?2, ?3, "
                                  "datetime('now', 'localtime'))",
                                  klant_id, inhoud, u->naam);
            !r)
            return fout(r.error());
    return Json{{"naam", u->naam}, {"vervangen", vervangen}};
}

// A name that matches nothing, even by letter case alone, gives `gewist` 0 and no error.
Uitkomst<Json> bijlage_wissen(Db& db, std::int64_t klant_id, std::string_view naam) {
    if (auto r = db.uitvoeren("DELETE FROM klantbijlagen WHERE KlantID = ?1 AND Naam = ?2", klant_id, naam); !r)
        return fout(r.error());
    return Json{{"gewist", db.wijzigingen()}};
}

}  // namespace vz
