/*
 * Turns a quote into an approval link registered with the service, and brings the customer's
 * answer back into the quote's status and log. akkoordlink_maken reads the quote and its newest
 * link row under the lock, releases it, and then reuses the row, registers it again or goes
 * through nieuwe_link. offerteakkoord_bijwerken collects the open tokens under one lock, asks the
 * service without it and applies the answers under a second. Because other work can run between
 * the locks, a row is matched as still open before its status changes.
 */
#include "termijnen/offerteakkoord.h"

#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "kern/crypto.h"
#include "kern/sessies.h"
#include "kern/slot.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "uitgaven/dienstverzoek.h"
#include "verkoop/berekening.h"
#include "verkoop/documentopslag.h"

namespace vz {

namespace {

constexpr Drietal NIET_AANGEMAAKT{
    "De akkoordlink voor offerte {nr} kon niet worden aangemaakt ({e}). Het document bevat daarom geen akkoordlink. "
    "Probeer het later opnieuw.",
    "The approval link for quote {nr} could not be created ({e}). The document therefore contains no approval link. "
    "Please try again later.",
    "Der Zustimmungslink für Angebot {nr} konnte nicht erstellt werden ({e}). Das Dokument enthält daher keinen "
    "Zustimmungslink. Bitte versuchen Sie es später erneut."};
constexpr Drietal NIET_OPGEHAALD{"Online akkoord op offertes ophalen lukt niet ({e}).",
                                 "Could not fetch online quote approvals ({e}).",
                                 "Online-Zustimmungen zu Angeboten konnten nicht abgerufen werden ({e})."};
constexpr Drietal GEWIJZIGD_DOOR{"Online akkoord", "Online approval", "Online-Zustimmung"};
constexpr Drietal GEACCEPTEERD{"Online geaccepteerd door {n}", "Accepted online by {n}", "Online angenommen von {n}"};
constexpr Drietal AFGEWEZEN_NAAM{"Online afgewezen ({n})", "Declined online ({n})", "Online abgelehnt ({n})"};
constexpr Drietal AFGEWEZEN{"Online afgewezen", "Declined online", "Online abgelehnt"};
constexpr Drietal OPMERKING{". Opmerking: {o}", ". Remark: {o}", ". Bemerkung: {o}"};

// Compared both with the stored Status and with the word the service reports, so the spelling has
// to suit both.
constexpr const char* OPEN = "open";
constexpr const char* VERVALLEN = "vervallen";
constexpr std::int64_t OFFERTE = 1;
constexpr std::int64_t MAX_DAGEN = 400, MAX_TOKENS = 500;

std::unexpected<Fout> dbfout(std::string_view e) { return fout("Offerte-akkoord: " + std::string(e)); }

std::string bijgeknipt(std::string_view s) { return std::string(witruimte_bijknippen(s)); }

// One quote's facts, or none when the document is no quote.
constexpr const char* OFFERTE_SQL =
    "SELECT c.FullCardID, c.CardID, c.TotaalBedragInclBTW, c.VervalDatum, c.LanguageID, c.KlantID, "
    "  (SELECT CASE WHEN trim(IFNULL(b.CompanyName, '')) <> '' THEN b.CompanyName ELSE IFNULL(b.VolledigeNaam, '') END "
    "     FROM company b WHERE b.CompanyID = IFNULL((SELECT x.CompanyID FROM company x WHERE x.CompanyID = c.CompanyID), "
    "                                              (SELECT MIN(y.CompanyID) FROM company y))), "
    "  (SELECT e.AfzenderEmailAdres FROM companyemail e WHERE e.CompanyID = c.CompanyID ORDER BY e.UniquePK LIMIT 1) "
    "FROM cards c WHERE c.CardsHandle = ?1 AND c.CardType = ?2";

// An empty optional means the handle names no quote, which is not a failure. Columns are read by
// position, so the order in OFFERTE_SQL and the indices below must change together. The company
// name falls back to the lowest CompanyID when the quote's own company is not found; the sender
// address has no such fallback and stays empty.
Uitkomst<std::optional<AkkoordOfferte>> offerte_lezen(Db& db, std::int64_t handle) {
    auto s = db.prepare(OFFERTE_SQL);
    if (!s) return dbfout(s.error());
    s->binden(handle, OFFERTE);
    auto rij = s->stap();
    if (!rij) return dbfout(rij.error());
    if (!*rij) return std::optional<AkkoordOfferte>();
    AkkoordOfferte o;
    o.nummer = s->is_null(0) ? "" : s->tekst(0);
    if (witruimte_bijknippen(o.nummer).empty()) o.nummer = s->is_null(1) ? "" : s->tekst(1);
    // A NULL amount counts as 0 here and in the query of akkoordlink_van_offerte, so both treat
    // such a quote alike.
    o.bedrag = centen(s->is_null(2) ? 0.0 : s->getal(2));
    const std::string verval = s->is_null(3) ? "" : s->tekst(3);
    // This is a text comparison, which works because the year comes first: "1899-12-30" and an
    // empty text sort below "1900" and leave the quote without a validity date. Cutting to ten
    // characters drops a time part, so "2026-03-31 00:00:00" becomes "2026-03-31" and can be
    // compared with the date from laatste_rij.
    if (verval >= "1900") o.geldig_tot = tekens_afkappen(verval, 10);
    const std::int64_t taal = s->is_null(4) ? 1 : s->geheel(4);
    // NULL was read as 1, so it gives "nl", as does anything below 2. Only 3 gives "de"; 2 and
    // every number above 3 give "en".
    o.taal = taal == 3 ? "de" : taal >= 2 ? "en" : "nl";
    o.klant_id = s->is_null(5) ? 0 : s->geheel(5);
    o.bedrijfsnaam = s->is_null(6) ? "" : s->tekst(6);
    o.afzender = s->is_null(7) ? "" : s->tekst(7);
    return std::optional<AkkoordOfferte>(std::move(o));
}

// The date is held as ten characters, or empty for NULL, the same form as
// AkkoordOfferte::geldig_tot, so the two can be compared directly.
struct LaatsteRij {
    std::int64_t id = 0;
    std::string token, sleutel;
    double bedrag = 0;
    std::string geldig_tot, status;
};

// The newest row is returned whatever its status, replaced and answered ones included;
// akkoordlink_maken decides what each status means.
Uitkomst<std::optional<LaatsteRij>> laatste_rij(Db& db, std::int64_t handle) {
    auto s = db.prepare(
        "SELECT UniquePK, Token, Sleutel, Bedrag, substr(IFNULL(GeldigTot, ''), 1, 10), Status FROM offerteakkoord "
        "WHERE CardsHandle = ?1 ORDER BY UniquePK DESC LIMIT 1");
    if (!s) return dbfout(s.error());
    s->binden(handle);
    auto rij = s->stap();
    if (!rij) return dbfout(rij.error());
    if (!*rij) return std::optional<LaatsteRij>();
    return std::optional<LaatsteRij>(
        LaatsteRij{s->geheel(0), s->tekst(1), s->tekst(2), s->getal(3), s->tekst(4), s->tekst(5)});
}

// The first piece of the sender text (split at ';' and ',') that is not empty.
std::string melding_email(std::string_view afzender) {
    // For "; a, b" the piece before the ';' is empty, p moves to 1, and the next piece " a" is
    // trimmed to "a" and returned. After a closing separator p equals the size, which substr still
    // accepts: the last piece is then empty and the loop ends.
    std::size_t p = 0;
    while (p <= afzender.size()) {
        const std::size_t q = afzender.find_first_of(";,", p);
        const std::string_view stuk = afzender.substr(p, q == std::string_view::npos ? std::string_view::npos : q - p);
        if (auto t = witruimte_bijknippen(stuk); !t.empty()) return tekens_afkappen(t, 254);
        if (q == std::string_view::npos) break;
        p = q + 1;
    }
    return {};
}

Json link_antwoord(std::string_view token, bool nieuw) {
    Json j{{"link", akkoordlink_url(token)}};
    if (nieuw) j["nieuw"] = true;
    return j;
}

// A new token registered, then stored (the replaced open row, if any, made "vervallen").
Uitkomst<AkkoordAntwoord> nieuwe_link(DatabaseStaat& staat, std::int64_t handle, const AkkoordOfferte& o,
                                      const std::optional<LaatsteRij>& laatste, std::string_view vervangt) {
    // The key is taken over from the latest row whatever its status, but only at the full length
    // of 32 digits; otherwise a fresh one is drawn.
    const std::string sleutel = laatste && laatste->sleutel.size() == 32 ? laatste->sleutel : willekeur(16);
    const std::string token = willekeur(32);
    // The service is asked before anything is stored, so a failed registration leaves no row with
    // a token it did not confirm. The caller must have released the lock by now, because the
    // request can be slow and the lock is taken again below.
    if (auto r = offerte_link(o, token, sleutel, vervangt); !r)
        return fout(tekst_format(NIET_AANGEMAAKT, {{"nr", o.nummer}, {"e", r.error()}}));
    auto slot = staat_vergrendelen(staat);
    if (!slot) return fout(slot.error());
    // An empty validity date is stored as NULL, which laatste_rij reads back as an empty text.
    if (auto r = staat.db.uitvoeren(
            "INSERT INTO offerteakkoord (CardsHandle, Token, Sleutel, Bedrag, GeldigTot, Status, DateCreate, KlantNaam, "
            "KlantOpmerking, KlantTijd, KlantIP) VALUES (?1, ?2, ?3, ?4, NULLIF(?5, ''), ?6, "
            "datetime('now', 'localtime'), '', '', NULL, '')",
            handle, token, sleutel, o.bedrag, o.geldig_tot, OPEN);
        !r)
        return dbfout(r.error());
    // The old row is closed only if it is still open: an answer stored while the request was
    // running is kept.
    if (!vervangt.empty())
        if (auto r = staat.db.uitvoeren("UPDATE offerteakkoord SET Status = ?1 WHERE Token = ?2 AND Status = ?3",
                                        VERVALLEN, vervangt, OPEN);
            !r)
            return dbfout(r.error());
    return AkkoordAntwoord{link_antwoord(token, true), {{handle, o.klant_id}}};
}

}  // namespace

std::string akkoordlink_url(std::string_view token) {
    std::string basis = dienst_adres();
    // Nine is the length of "index.php". A base ending in "map/index.php" becomes "map/", and the
    // link then ends in "map/?offerte=" and the token. The empty test on the next line must come
    // before back(), which is undefined on an empty string.
    if (basis.size() >= 9 && basis.ends_with("index.php")) basis.resize(basis.size() - 9);
    if (basis.empty() || basis.back() != '/') basis += '/';
    return basis + "?offerte=" + std::string(token);
}

Uitkomst<Json> offerteakkoord_post(std::string_view actie, Json velden) {
    auto a = dienst_verzenden(actie, std::move(velden), std::chrono::seconds(10), std::chrono::seconds(20));
    if (!a) return fout(a.error());
    const std::string http = "HTTP " + std::to_string(a->status);
    if (a->status >= 200 && a->status < 300) {
        try {
            return Json::parse(a->inhoud);
        } catch (const Json::exception& e) {
            return fout(std::string(e.what()));
        }
    }
    // Parsing without exceptions turns an unreadable body into a value that is no object, so the
    // failure is then just "HTTP 500", for example. Each level is tested before it is indexed,
    // since indexing a const Json with a missing key is undefined.
    const Json j = Json::parse(a->inhoud, nullptr, false);
    if (j.is_object() && j.contains("errors") && j["errors"].is_array() && !j["errors"].empty()) {
        const Json& eerste = j["errors"][0];
        if (eerste.is_object() && eerste.contains("code") && eerste["code"].is_string())
            return fout(http + ", " + eerste["code"].get<std::string>());
    }
    return fout(http);
}

Uitkomst<void> offerte_link(const AkkoordOfferte& o, std::string_view token, std::string_view sleutel,
                            std::string_view vervangt) {
    const std::string naam = bijgeknipt(o.bedrijfsnaam);
    // The amount travels as text with two decimals: 1250.5 is sent as "1250.50". Both name fields
    // come from the same trimmed company name and differ only in their length limit.
    Json velden{{"token", token},
                {"sleutel", sleutel},
                {"vervangt", vervangt},
                {"offertenummer", tekens_afkappen(witruimte_bijknippen(o.nummer), 50)},
                {"bedrijfsnaam", tekens_afkappen(naam, 200)},
                {"bedrag", fmt::format("{:.2f}", o.bedrag)},
                {"valuta", "EUR"},
                {"geldig_tot", o.geldig_tot},
                {"taal", o.taal},
                {"melding_email", melding_email(o.afzender)},
                {"volledigenaam", tekens_afkappen(naam, 250)}};
    // The content of the reply is not used: a 2xx status with readable JSON counts as registered.
    auto a = offerteakkoord_post("offerte_link", std::move(velden));
    if (!a) return fout(a.error());
    return gelukt();
}

Uitkomst<AkkoordAntwoord> akkoordlink_maken(DatabaseStaat& staat, std::int64_t handle) {
    std::optional<AkkoordOfferte> offerte;
    std::optional<LaatsteRij> laatste;
    {
        // Quote and row are read under one lock so that they belong to the same moment, and are
        // moved out of the block because they are used after the lock is gone.
        auto slot = staat_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        auto o = offerte_lezen(staat.db, handle);
        if (!o) return fout(o.error());
        if (!*o) return AkkoordAntwoord{Json{{"link", nullptr}}, {}};
        offerte = std::move(*o);
        auto l = laatste_rij(staat.db, handle);
        if (!l) return fout(l.error());
        laatste = std::move(*l);
    }
    // No lock from here on while the service is asked.
    const AkkoordOfferte& o = *offerte;
    if (!laatste) return nieuwe_link(staat, handle, o, laatste, "");
    const LaatsteRij& r = *laatste;
    // The amount is tested before the status, so an answered link also gets a successor when the
    // amount changes. Only an open token is passed as replaced; an answered row keeps its answer.
    // Going from 100.00 to 100.01 differs by 0.01 and gives a new link, while rounding noise below
    // half a cent does not.
    if (std::fabs(r.bedrag - o.bedrag) >= 0.005) return nieuwe_link(staat, handle, o, laatste, r.status == OPEN ? r.token : "");
    // The amount is unchanged, but the newest row is already closed, so its token is not handed
    // out again and there is nothing left to replace.
    if (r.status == VERVALLEN) return nieuwe_link(staat, handle, o, laatste, "");
    // An answered link is left out: it keeps the date stored with it.
    if (r.geldig_tot != o.geldig_tot && r.status == OPEN) {
        // The validity date moved: the same token and key again, with the new date. When the
        // service cannot be reached the old link stays good; the next preview tries again.
        if (offerte_link(o, r.token, r.sleutel, "")) {
            // The date is stored only after the service took it. Written earlier, a failed request
            // would leave both dates equal and this branch would not be entered again.
            auto slot = staat_vergrendelen(staat);
            if (!slot) return fout(slot.error());
            if (auto u = staat.db.uitvoeren("UPDATE offerteakkoord SET GeldigTot = NULLIF(?1, '') WHERE UniquePK = ?2",
                                            o.geldig_tot, r.id);
                !u)
                return dbfout(u.error());
        }
    }
    // Also reached after a date change. The token is the same then, so the link is not reported as
    // new and `gewijzigd` stays empty.
    return AkkoordAntwoord{link_antwoord(r.token, false), {}};
}

// Unlike akkoordlink_maken, this looks past newer rows that do not fit. If a quote was accepted at
// 100.00, got an open link at 120.00 and went back to 100.00, the accepted row's link is returned.
std::string akkoordlink_van_offerte(Db& db, std::int64_t handle) {
    auto s = db.prepare(
        "SELECT o.Token FROM offerteakkoord o JOIN cards c ON c.CardsHandle = o.CardsHandle AND c.CardType = ?2 "
        "WHERE o.CardsHandle = ?1 AND o.Status <> ?3 "
        "AND abs(o.Bedrag - round(IFNULL(c.TotaalBedragInclBTW, 0), 2)) < 0.005 "
        "ORDER BY o.UniquePK DESC LIMIT 1");
    // A database failure gives the same empty text as a quote without a link, so the caller cannot
    // tell them apart.
    if (!s) return {};
    s->binden(handle, OFFERTE, VERVALLEN);
    auto rij = s->stap();
    if (!rij || !*rij) return {};
    return akkoordlink_url(s->tekst(0));
}

namespace {

// `status` is the CardStatus of the quote, not the status of the link row.
struct Beantwoord {
    std::int64_t id, handle, klant, status;
    std::string nummer;
};

// Applies one answer in its own transaction; true when the quote was accepted or declined.
Uitkomst<bool> antwoord_toepassen(Db& db, const Beantwoord& b, const std::string& status, const std::string& naam,
                                  const std::string& opmerking, const std::string& tijd, const std::string& ip) {
    Transactie t(db);
    // Checked before the first write, so that the row, the quote's status and the log line are not
    // written outside a transaction.
    if (t.beginfout()) return dbfout(*t.beginfout());
    if (auto r = db.uitvoeren(
            "UPDATE offerteakkoord SET Status = ?1, KlantNaam = ?2, KlantOpmerking = ?3, KlantTijd = NULLIF(?4, ''), "
            "KlantIP = ?5 WHERE UniquePK = ?6",
            tekens_afkappen(witruimte_bijknippen(status), 20), tekens_afkappen(naam, 200),
            tekens_afkappen(opmerking, 1000), tekens_afkappen(tijd, 19), tekens_afkappen(ip, 45), b.id);
        !r)
        return dbfout(r.error());
    const bool geaccepteerd = status == "geaccepteerd";
    // Any other word is stored on the row, which is then no longer open and is not asked about
    // again. The quote and its log stay untouched, and false keeps it out of the caller's list.
    if (!geaccepteerd && status != "afgewezen") {
        if (auto r = t.commit(); !r) return dbfout(r.error());
        return false;
    }
    // Only a quote with CardStatus 2 moves, to 7 when accepted and to 6 when declined. In any
    // other status it stays where it is, but the answer is still logged and true is returned.
    if (b.status == 2)
        if (auto r = status_wijzigen(db, b.handle, OFFERTE, geaccepteerd ? 7 : 6, tekst(GEWIJZIGD_DOOR)); !r)
            return dbfout(r.error());
    // A decline without a name has its own text, as the one with a name would end in empty
    // brackets.
    std::string log = geaccepteerd     ? tekst_format(GEACCEPTEERD, {{"n", naam}})
                      : naam.empty()   ? std::string(tekst(AFGEWEZEN))
                                       : tekst_format(AFGEWEZEN_NAAM, {{"n", naam}});
    // The log is given the whole remark, while the row holds at most 1000 characters of it.
    if (!opmerking.empty()) log += tekst_format(OPMERKING, {{"o", opmerking}});
    if (auto r = actie_loggen(db, b.handle, ACTIE_ONLINE_AKKOORD, log, "", ""); !r) return dbfout(r.error());
    if (auto r = t.commit(); !r) return dbfout(r.error());
    return true;
}

// A member that is absent or not a string counts as empty, so an incomplete answer does not throw.
std::string lid_tekst(const Json& o, std::string_view k) {
    auto it = o.find(k);
    if (it == o.end() || !it->is_string()) return {};
    return bijgeknipt(it->get_ref<const std::string&>());
}

}  // namespace

Uitkomst<AkkoordAntwoord> offerteakkoord_bijwerken(DatabaseStaat& staat, SessieRegister& sessies) {
    Json tokens = Json::array();
    {
        // The block ends both the lock and the statement before the request is made.
        auto slot = staat_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        auto s = staat.db.prepare(
            "SELECT o.Token FROM offerteakkoord o JOIN cards c ON c.CardsHandle = o.CardsHandle "
            "WHERE o.Status = ?1 AND c.CardType = ?2 AND o.DateCreate > datetime('now', 'localtime', ?3) "
            "ORDER BY o.UniquePK DESC LIMIT ?4");
        if (!s) return dbfout(s.error());
        // The day limit becomes the SQLite modifier "-400 days", counted from the local time in
        // which DateCreate is written.
        s->binden(OPEN, OFFERTE, "-" + std::to_string(MAX_DAGEN) + " days", MAX_TOKENS);
        for (;;) {
            auto rij = s->stap();
            if (!rij) return dbfout(rij.error());
            if (!*rij) break;
            tokens.push_back(s->tekst(0));
        }
    }
    AkkoordAntwoord uit{Json{{"beantwoord", Json::array()}}, {}};
    // Without open links the service is not asked at all.
    if (tokens.empty()) return uit;

    auto a = offerteakkoord_post("offerte_status", Json{{"tokens", std::move(tokens)}});
    if (!a) return fout(tekst_format(NIET_OPGEHAALD, {{"e", a.error()}}));

    auto slot = staat_vergrendelen(staat);
    if (!slot) return fout(slot.error());
    Db& db = staat.db;
    const Json leeg = Json::array();
    // A reply without an "offertes" array is treated as having no answers. `leeg` is a named value
    // because the reference needs something that outlives this line.
    const Json& offertes = a->is_object() && a->contains("offertes") && (*a)["offertes"].is_array() ? (*a)["offertes"] : leeg;
    for (const Json& e : offertes) {
        // A malformed entry is passed over so that it does not hold up the others.
        if (!e.is_object() || !e.contains("token") || !e["token"].is_string() || !e.contains("status") ||
            !e["status"].is_string())
            continue;
        const std::string status = e["status"].get<std::string>();
        if (status == OPEN) continue;
        // The row is looked up again because it may have been replaced or answered during the
        // request; it then no longer matches as open and the entry is skipped. The same happens to
        // a token listed twice once its first entry has been applied.
        auto s = db.prepare(
            "SELECT o.UniquePK, o.CardsHandle, c.KlantID, c.CardStatus, "
            "  CASE WHEN trim(IFNULL(c.FullCardID, '')) <> '' THEN c.FullCardID ELSE CAST(c.CardID AS TEXT) END "
            "FROM offerteakkoord o JOIN cards c ON c.CardsHandle = o.CardsHandle AND c.CardType = ?3 "
            "WHERE o.Token = ?1 AND o.Status = ?2");
        if (!s) return dbfout(s.error());
        s->binden(e["token"].get<std::string>(), OPEN, OFFERTE);
        auto rij = s->stap();
        if (!rij) return dbfout(rij.error());
        if (!*rij) continue;
        const Beantwoord b{s->geheel(0), s->geheel(1), s->is_null(2) ? 0 : s->geheel(2), s->is_null(3) ? 0 : s->geheel(3),
                           s->is_null(4) ? "" : s->tekst(4)};
        // All values needed are in `b` by now, so the reading statement is reset before
        // antwoord_toepassen begins its transaction.
        s->opnieuw();
        const bool antwoord = status == "geaccepteerd" || status == "afgewezen";
        // An open editor never has the status changed underneath it: the row stays open.
        if (antwoord && sessies.bewerkslot_bestaat(factuur_sleutel(b.handle))) continue;
        const std::string naam = lid_tekst(e, "naam");
        auto r = antwoord_toepassen(db, b, status, naam, lid_tekst(e, "opmerking"), lid_tekst(e, "tijd"),
                                    lid_tekst(e, "ip"));
        // A failure ends the run, but the answers before it were committed one by one and stay
        // applied.
        if (!r) return fout(r.error());
        if (!*r) continue;
        uit.antwoord["beantwoord"].push_back(
            Json{{"cardsHandle", b.handle}, {"klantId", b.klant}, {"nummer", b.nummer}, {"status", status}, {"naam", naam}});
        uit.gewijzigd.push_back({b.handle, b.klant});
    }
    return uit;
}

}  // namespace vz
