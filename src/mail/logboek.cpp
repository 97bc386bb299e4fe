/*
 * Writes each delivery attempt as a row of `emaillog` and reads the rows of a period back as JSON.
 * On the way in, schrijven looks up the card, inserts the row and then passes a sent document mail
 * on to actie_loggen; its errors travel up and end on standard error in emaillog_schrijven. The
 * row keeps its own copy of the document and customer text, so the list shows them as they were at
 * the time of sending. Writer and reader share the day-number form of EventDate and must change
 * together.
 */
#include "mail/logboek.h"

#include <cstdio>

#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "mail/voorbereiden.h"
#include "verkoop/documentopslag.h"

namespace vz {

namespace {

// Must stay one below the LIMIT 5001 in the query of emaillog: the extra row is how the list
// learns that there is more.
constexpr std::size_t MAX_RIJEN = 5000;
constexpr std::int64_t CATEGORIE_EMAIL = 7;

Uitkomst<void> schrijven(Db& db, const UitgaandeMail& mail, const std::optional<std::string>& fout,
                         std::string_view door) {
    std::optional<std::int64_t> handle;
    std::string document, klant;
    if (mail.cards_handle) {
        // NULLIF lets an empty company name fall through to the full name, and the IFNULLs turn a
        // missing card number or customer into an empty text.
        auto s = db.prepare(
            "SELECT c.CardsHandle, IFNULL(c.FullCardID, ''), "
            "IFNULL((SELECT COALESCE(NULLIF(k.Bedrijfsnaam, ''), k.VolledigeNaam) FROM klanten k "
            "WHERE k.KlantID = c.KlantID), '') FROM cards c WHERE c.CardsHandle = ?1");
        // The customer table has no column of its own for this: the name as shown everywhere
        // (company name, else full name).
        if (!s) return vz::fout(s.error());
        s->bind(1, *mail.cards_handle);
        auto r = s->stap();
        if (!r) return vz::fout(r.error());
        // With no such card the handle and both texts stay empty; the row is still written, but
        // nothing goes to the document's history.
        if (*r) handle = s->geheel(0), document = s->tekst(1), klant = s->tekst(2);
    }
    const bool verzonden = !fout.has_value();
    // EventDate is the local time in days since 1899-12-30, so 2000-01-01 00:00 (Julian day
    // 2451544.5) is stored as 36526. The user is the lowest LoginUserID, or 0 when there are no
    // users.
    auto r = db.uitvoeren(
        "INSERT INTO emaillog (EventDate, LoginUserID, CardsHandle, Soort, Provider, Status, EmailTO, EmailBCC, "
        "Afzender, Onderwerp, Document, Klant, AantalBijlagen, Foutmelding) VALUES "
        "(julianday('now', 'localtime') - 2415018.5, IFNULL((SELECT MIN(LoginUserID) FROM loginusers), 0), "
        "?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
        handle, mail.soort, mail.instellingen.methode, std::int64_t{verzonden ? 1 : 0}, tekens_afkappen(adressen_samenvoegen(mail.aan), 1000),
        tekens_afkappen(adressen_samenvoegen(mail.bcc), 1000), tekens_afkappen(mail.afzender_email, 250),
        tekens_afkappen(mail.onderwerp, 250), tekens_afkappen(document, 40), tekens_afkappen(klant, 250),
        static_cast<std::int64_t>(mail.bijlagen.size()), verzonden ? std::string() : tekens_afkappen(*fout, 1000));
    if (!r) return r;
    // Runs after the insert, so an error from here leaves the log row in place.
    if (verzonden && mail.soort == 1 && handle) return actie_loggen(db, *handle, CATEGORIE_EMAIL, "Gelukt", "", door);
    return gelukt();
}

}  // namespace

void emaillog_schrijven(Db& db, const UitgaandeMail& mail, const std::optional<std::string>& fout,
                        std::string_view door) {
    // The mail's own outcome stands whatever happens here.
    if (auto r = schrijven(db, mail, fout, door); !r) std::fprintf(stderr, "e-mail logboek: %s\n", r.error().c_str());
}

Uitkomst<Json> emaillog(Db& db, const Json& args) {
    // A missing key, a value that is no string and args that are no object all give "", which the
    // query reads as no bound.
    auto tekst_arg = [&](const char* k) -> std::string {
        if (!args.is_object() || !args.contains(k) || !args[k].is_string()) return "";
        return std::string(witruimte_bijknippen(args[k].get_ref<const std::string&>()));
    };
    const std::string van = tekst_arg("van"), tot = tekst_arg("tot");
    const bool alleen_mislukt = args.is_object() && args.contains("alleenMislukt") && args["alleenMislukt"] == true;

    // A day number written here, or a date-time text of a taken-over row, both as
    // "%Y-%m-%d %H:%M:%S", so that the period compares as text.
    // Only the key and the moment are sorted; the row's texts are read for the 5001 kept.
    auto s = db.prepare(
        "WITH m AS (SELECT UniquePK, CASE typeof(EventDate) "
        "WHEN 'integer' THEN datetime(EventDate + 2415018.5) WHEN 'real' THEN datetime(EventDate + 2415018.5) "
        "WHEN 'text' THEN datetime(EventDate) END AS Moment, Status FROM emaillog), "
        "k AS (SELECT UniquePK, Moment FROM m "
        "WHERE (?1 = '' OR Moment >= ?1) AND (?2 = '' OR Moment < date(?2, '+1 day')) AND (?3 = 0 OR Status = 0) "
        "ORDER BY Moment DESC, UniquePK DESC LIMIT 5001) "
        "SELECT l.UniquePK, k.Moment, l.Status, l.Soort, l.Provider, l.EmailTO, l.EmailBCC, l.Afzender, l.Onderwerp, "
        "l.Document, c.CardsHandle, l.Klant, l.AantalBijlagen, l.Foutmelding FROM k "
        "JOIN emaillog l ON l.UniquePK = k.UniquePK LEFT JOIN cards c ON c.CardsHandle = l.CardsHandle "
        "ORDER BY k.Moment DESC, k.UniquePK DESC");
    if (!s) return fout(s.error());
    // `tot` counts as a whole day: "2026-03-31" becomes Moment < "2026-04-01". A row whose moment
    // cannot be worked out is NULL, so any bound drops it; without bounds it sorts last.
    s->binden(van, tot, alleen_mislukt);
    Json rijen = Json::array();
    bool meer = false;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        // Reached only by row 5001, which is not returned. Exactly 5000 rows leave `meer` false.
        if (rijen.size() == MAX_RIJEN) {
            meer = true;
            break;
        }
        // The second argument stands in for NULL: -1 for provider and attachment count keeps "not
        // known" apart from a real 0.
        auto getal = [&](int c, std::int64_t leeg) { return s->is_null(c) ? leeg : s->geheel(c); };
        Json rij{{"id", s->geheel(0)},          {"moment", s->tekst(1)},
                 {"status", getal(2, 0)},       {"soort", getal(3, 0)},
                 {"provider", getal(4, -1)},    {"aan", s->tekst(5)},
                 {"bcc", s->tekst(6)},          {"afzender", s->tekst(7)},
                 {"onderwerp", s->tekst(8)},    {"document", s->tekst(9)},
                 {"cardsHandle", nullptr},      {"klant", s->tekst(11)},
                 {"bijlagen", getal(12, -1)},   {"fout", s->tekst(13)}};
        // Read from the joined card, not from the log row, so a card that no longer exists gives
        // null instead of a handle that leads nowhere.
        if (!s->is_null(10)) rij["cardsHandle"] = s->geheel(10);
        rijen.push_back(std::move(rij));
    }
    return Json{{"rijen", std::move(rijen)}, {"meer", meer}, {"max", MAX_RIJEN}};
}

}  // namespace vz
