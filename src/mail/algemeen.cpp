/*
 * Manages the general documents in the database and supplies them as mail attachments.
 * algemeen_document_lezen is the one place that loads a document's bytes, and both the download
 * and the list of attachments go through it, so they refuse the same documents. Descriptions pass
 * through one clean-up before they are stored. The setting for sending along by default lives in
 * the table email; it is read by bijlageopties_lezen and changed by algemene_documenten_standaard.
 */
#include "mail/algemeen.h"

#include <algorithm>

#include "db/hulp.h"
#include "kern/base64.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "mail/instellingen.h"
#include "kern/upload.h"

namespace vz {

namespace {

constexpr Drietal BESTAAT_NIET{"Dit algemene document bestaat niet meer.", "This general document no longer exists.",
                               "Dieses allgemeine Dokument existiert nicht mehr."};
constexpr Drietal LEEG{"Het algemene document {n} is leeg.", "The general document {n} is empty.",
                       "Das allgemeine Dokument {n} ist leer."};

// This is a mask and not a bit position: it is used directly with & and |.
constexpr std::int64_t STANDAARD_BIT = 2;

// Trimming comes first, so leading white space does not use up part of the 200.
std::string omschrijving_schoon(std::string_view s) { return tekens_afkappen(witruimte_bijknippen(s), 200); }

}  // namespace

Uitkomst<Json> algemene_documenten_lijst(Db& db) {
    // length() gives the size without fetching the contents. A NULL document counts as 0 and is
    // still listed, although algemeen_document_lezen refuses it.
    auto s = db.prepare(
        "SELECT UniquePK, IFNULL(FileName, ''), IFNULL(Omschrijving, ''), IFNULL(length(CompanyDocument), 0) "
        "FROM companydocuments ORDER BY FileName COLLATE NOCASE, UniquePK");
    if (!s) return fout(s.error());
    Json lijst = Json::array();
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        lijst.push_back({{"id", s->geheel(0)},
                         {"naam", std::string(witruimte_bijknippen(s->tekst_zicht(1)))},
                         {"omschrijving", std::string(witruimte_bijknippen(s->tekst_zicht(2)))},
                         {"grootte", s->geheel(3)}});
    }
    return lijst;
}

bool bijlageopties_lezen(Db& db) {
    auto s = db.prepare("SELECT IFNULL(AttachmentOptions, 0) FROM email LIMIT 1");
    if (!s) return false;
    auto r = s->stap();
    // The order matters: the column may be read only after a step that succeeded and gave a row.
    return r && *r && (s->geheel(0) & STANDAARD_BIT) != 0;
}

Uitkomst<Json> standaard_algemene_documenten(Db& db) {
    if (!bijlageopties_lezen(db)) return Json::array();
    return algemene_documenten_lijst(db);
}

Uitkomst<MailBijlage> algemeen_document_lezen(Db& db, std::int64_t id) {
    auto s = db.prepare("SELECT IFNULL(FileName, ''), CompanyDocument FROM companydocuments WHERE UniquePK = ?1");
    if (!s) return fout(s.error());
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return fout(std::string(tekst(BESTAAT_NIET)));
    // A NULL column and a blob of zero bytes both end as an empty vector and so give the same
    // message.
    MailBijlage b{std::string(witruimte_bijknippen(s->tekst_zicht(0))), s->is_null(1) ? std::vector<std::uint8_t>()
                                                                                       : s->blob(1)};
    if (b.bytes.empty()) return fout(tekst_format(LEEG, {{"n", b.naam}}));
    if (b.naam.empty()) b.naam = "document-" + std::to_string(id);
    return b;
}

Uitkomst<std::vector<MailBijlage>> algemene_documenten_bijlagen(Db& db, const std::vector<std::int64_t>& ids) {
    std::vector<MailBijlage> uit;
    // Ids already handled: {5, 3, 5} gives the documents 5 and 3, in that order. On a failure the
    // attachments read so far are dropped, so a caller never gets a partial set.
    std::vector<std::int64_t> gehad;
    for (auto id : ids) {
        if (std::find(gehad.begin(), gehad.end(), id) != gehad.end()) continue;
        gehad.push_back(id);
        auto b = algemeen_document_lezen(db, id);
        if (!b) return fout(b.error());
        uit.push_back(std::move(*b));
    }
    return uit;
}

Uitkomst<Json> algemene_documenten(Db& db) {
    auto lijst = algemene_documenten_lijst(db);
    if (!lijst) return fout(lijst.error());
    return Json{{"documenten", std::move(*lijst)}, {"standaard", bijlageopties_lezen(db)}};
}

Uitkomst<Json> algemeen_document(Db& db, std::int64_t id) {
    auto b = algemeen_document_lezen(db, id);
    if (!b) return fout(b.error());
    return Json{{"naam", b->naam}, {"data", base64_coderen(b->bytes)}};
}

// An upload whose name already exists, ignoring ASCII case, replaces that document and keeps its
// id, so stored references to the id still work. With several matches the lowest id is taken. The
// upload is checked before the database is touched.
Uitkomst<Json> algemeen_document_toevoegen(Db& db, std::string_view naam, std::string_view data,
                                           std::string_view omschrijving) {
    auto up = upload_controleren(naam, data);
    if (!up) return fout(up.error());
    const std::string oms = omschrijving_schoon(omschrijving);
    std::optional<std::int64_t> bestaand;
    {
        auto zoek = db.prepare("SELECT UniquePK FROM companydocuments WHERE FileName = ?1 COLLATE NOCASE "
                               "ORDER BY UniquePK LIMIT 1");
        if (!zoek) return fout(zoek.error());
        zoek->bind(1, up->naam);
        auto r = zoek->stap();
        if (!r) return fout(r.error());
        if (*r) bestaand = zoek->geheel(0);
    }
    // The span does not own the bytes; up must stay alive and unchanged until the statement below
    // has run.
    const Blob inhoud{std::span<const std::uint8_t>(up->inhoud)};
    if (bestaand) {
        // An empty description keeps the stored one, so a new version of a file does not lose its
        // text. The name is rewritten too and takes the capitals of the new upload. The numbered
        // parameters follow the argument list, not their order in the SQL.
        auto u = db.uitvoeren(
            "UPDATE companydocuments SET FileName = ?1, CompanyDocument = ?2, "
            "Omschrijving = CASE WHEN ?4 = '' THEN IFNULL(Omschrijving, '') ELSE ?4 END WHERE UniquePK = ?3",
            up->naam, inhoud, *bestaand, oms);
        if (!u) return fout(u.error());
        return Json{{"id", *bestaand}, {"naam", up->naam}, {"vervangen", true}};
    }
    auto i = db.uitvoeren("INSERT INTO companydocuments (CompanyID, LanguageID, FileName, Omschrijving, "
                          "CompanyDocument) VALUES (-1, 1, ?1, ?2, ?3)",
                          up->naam, oms, inhoud);
    if (!i) return fout(i.error());
    // The id must be asked for directly after the INSERT, before another one changes it.
    return Json{{"id", db.laatste_id()}, {"naam", up->naam}, {"vervangen", false}};
}

// Unlike an upload, an empty description here does clear the stored text.
Uitkomst<Json> algemeen_document_omschrijving(Db& db, std::int64_t id, std::string_view omschrijving) {
    const std::string oms = omschrijving_schoon(omschrijving);
    auto u = db.uitvoeren("UPDATE companydocuments SET Omschrijving = ?2 WHERE UniquePK = ?1", id, oms);
    if (!u) return fout(u.error());
    // SQLite counts matched rows even if the text stays the same, so zero means that the id does
    // not exist.
    if (db.wijzigingen() == 0) return fout(std::string(tekst(BESTAAT_NIET)));
    return Json{{"id", id}, {"omschrijving", oms}};
}

Uitkomst<Json> algemeen_document_wissen(Db& db, std::int64_t id) {
    auto u = db.uitvoeren("DELETE FROM companydocuments WHERE UniquePK = ?1", id);
    if (!u) return fout(u.error());
    // An unknown id is no error; the answer then holds 0.
    return Json{{"gewist", db.wijzigingen()}};
}

Uitkomst<Json> algemene_documenten_standaard(Db& db, bool aan) {
    auto n = geheel_lezen(db, "SELECT COUNT(*) FROM email");
    // On an empty table the UPDATE below would change nothing. With no row, or when counting
    // fails, the mail settings are therefore read first, and a failure there ends the action.
    if (!n || *n == 0)
        if (auto m = mail_instellingen_lezen(db); !m) return fout(m.error());
    // Clears the bit and then sets it if wanted, leaving the other options alone: 5 becomes 7 when
    // switched on, and 7 becomes 5 when switched off. NULL counts as 0.
    auto u = db.uitvoeren("UPDATE email SET AttachmentOptions = (IFNULL(AttachmentOptions, 0) & ~?1) | ?2",
                          STANDAARD_BIT, aan ? STANDAARD_BIT : std::int64_t{0});
    if (!u) return fout(u.error());
    // The answer is read back from the database, so the caller sees the stored state and not the
    // requested one.
    return algemene_documenten(db);
}

}  // namespace vz
