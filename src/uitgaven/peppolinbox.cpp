/*
 * Takes received e-invoices into the inbox table, keeps their confirmation state and lists them
 * with the expense each was booked on. A message goes from Base64 to bytes, through the UBL reader
 * to the summary columns, and into the row together with those bytes, which stay the full source.
 * Confirming is a separate later step that only sets a flag. Without the table, storing is an
 * error, while the other operations answer with an empty result or do nothing. Dates may be stored
 * as day numbers or as text, so the list brings both to one form in SQL.
 */
#include "uitgaven/peppolinbox.h"

#include <charconv>
#include <ctime>
#include <limits>

#include "db/hulp.h"
#include "kern/base64.h"
#include "kern/geheugen.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "uitgaven/ubl_lezen.h"

namespace vz {

namespace {

constexpr Drietal GEEN_INBOX{"Er is geen PEPPOL-inbox.", "There is no PEPPOL inbox.",
                             "Es gibt keinen PEPPOL-Posteingang."};
constexpr Drietal ONLEESBAAR{"De e-factuur {id} kon niet gelezen worden ({e}).",
                             "The e-invoice {id} could not be read ({e}).",
                             "Die E-Rechnung {id} konnte nicht gelesen werden ({e})."};
constexpr Drietal LEEG{"De e-factuur {id} is leeg.", "The e-invoice {id} is empty.", "Die E-Rechnung {id} ist leer."};

// True for an empty text as well; the callers have checked the total length first, so their pieces
// are never empty.
bool cijfers(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}
// std::stoi throws on text without digits, so call this only after `cijfers` has approved the
// piece.
int getal(std::string_view s) { return std::stoi(std::string(s)); }

// "YYYY-MM-DD" with a month 1-12 and a day 1-31.
bool is_datum(std::string_view s) {
    // The length test comes first, as it keeps the indexing and the substr calls below within the
    // text.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    if (!cijfers(s.substr(0, 4)) || !cijfers(s.substr(5, 2)) || !cijfers(s.substr(8, 2))) return false;
    const int m = getal(s.substr(5, 2)), d = getal(s.substr(8, 2));
    return m >= 1 && m <= 12 && d >= 1 && d <= 31;
}
// "HH:MM:SS" within a day (a leap second allowed).
bool is_tijd(std::string_view s) {
    if (s.size() != 8 || s[2] != ':' || s[5] != ':') return false;
    if (!cijfers(s.substr(0, 2)) || !cijfers(s.substr(3, 2)) || !cijfers(s.substr(6, 2))) return false;
    return getal(s.substr(0, 2)) <= 23 && getal(s.substr(3, 2)) <= 59 && getal(s.substr(6, 2)) <= 60;
}

std::optional<std::string> lokaal(std::int64_t t) {
    // time_t can be narrower than 64 bits, and the cast below would then change the value
    // silently.
    if (t < std::numeric_limits<std::time_t>::min() || t > std::numeric_limits<std::time_t>::max()) return std::nullopt;
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!::localtime_r(&tt, &tm)) return std::nullopt;
    char buf[64];
    // tm_year counts from 1900. Years outside 0-9999 do not fit the four-digit form and give
    // nothing, which makes the caller fall back to the current time.
    if (tm.tm_year + 1900 < 0 || tm.tm_year + 1900 > 9999) return std::nullopt;
    if (std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm) == 0) return std::nullopt;
    return std::string(buf);
}

// The receipt time from the list's "created": a date text (with its time when it has one)
// as written, else Unix seconds (or milliseconds above 10^11) in local time, else now.
std::string ontvangen_moment(const Json& w) {
    if (w.is_string()) {
        const std::string& s = w.get_ref<const std::string&>();
        if (s.size() >= 10 && is_datum(std::string_view(s).substr(0, 10))) {
            // The character between date and time is not looked at, and what follows the seconds
            // is dropped without conversion: "2024-05-03T14:07:09Z" becomes "2024-05-03 14:07:09".
            // A date without a valid time gets midnight.
            const bool tijd = s.size() >= 19 && is_tijd(std::string_view(s).substr(11, 8));
            return s.substr(0, 10) + " " + (tijd ? s.substr(11, 8) : std::string("00:00:00"));
        }
    }
    // From here on this name hides the function `getal` above. It stays empty for fractions, other
    // JSON types and unusable text, which leads to the current time.
    std::optional<std::int64_t> getal;
    // An unsigned JSON number also counts as an integer, and one above the int64 maximum would
    // turn into a wrong value when read as signed, so it is left out.
    if (w.is_number_integer() && !(w.is_number_unsigned() && w.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))
        getal = w.get<std::int64_t>();
    else if (w.is_string()) {
        std::string_view s = w.get_ref<const std::string&>();
        // std::from_chars accepts a minus but no plus, so one plus is removed by hand; `teken_ok`
        // then refuses "+-5".
        const bool plus = s.starts_with('+');
        if (plus) s.remove_prefix(1);
        std::int64_t v = 0;
        const bool teken_ok = !(plus && s.starts_with('-'));
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // The whole text must be the number: "1714745229" counts, "1714745229 s" does not.
        if (teken_ok && !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size()) getal = v;
    }
    if (getal) {
        // For example, 1714745229000 is above the limit and becomes 1714745229; a value of exactly
        // 10^11 is still taken as seconds.
        const std::int64_t sec = *getal > 100'000'000'000 ? *getal / 1000 : *getal;
        if (auto t = lokaal(sec)) return *t;
    }
    return lokaal(std::time(nullptr)).value_or("1970-01-01 00:00:00");
}

// One date column of the list in either stored form: a day number above 1, or ISO text.
std::string datum_expr(std::string_view k) {
    // SQLite's date() reads a number as a Julian day, so adding 2415018.5 makes day numbers count
    // from 1899-12-30: 45000 gives 2023-03-15. Numbers up to 1, texts of another shape and years
    // up to 1900 give NULL. The name is pasted into the SQL as it stands, so pass only column
    // expressions written in the code.
    const std::string c(k);
    return "CASE WHEN typeof(" + c + ") IN ('integer', 'real') THEN CASE WHEN " + c + " > 1 THEN date(" + c +
           " + 2415018.5) END WHEN typeof(" + c + ") = 'text' AND " + c + " LIKE '____-__-__%' AND substr(" + c +
           ", 1, 4) > '1900' THEN substr(" + c + ", 1, 10) END";
}

}  // namespace

std::string geen_peppolinbox_tekst() { return std::string(tekst(GEEN_INBOX)); }

std::string inkoopfactuur_dbfout(std::string_view f) { return "Inkoopfactuur: " + std::string(f); }

namespace {

// Older files may lack the inbox table; a probe that fails is a failure, not "absent".
Uitkomst<bool> peppolinbox_bestaat(Db& db) {
    auto er = tabel_bestaat(db, "peppolinbox");
    if (!er) return fout(inkoopfactuur_dbfout(er.error()));
    return *er;
}

}  // namespace

Uitkomst<Json> peppolinbox_opslaan(Db& db, std::int64_t bedrijf, std::string_view bericht, std::string_view afzender,
                                   const Json& ontvangen, std::string_view inhoud) {
    auto er = peppolinbox_bestaat(db);
    if (!er) return fout(er.error());
    if (!*er) return fout(geen_peppolinbox_tekst());
    // The id is the key for the duplicate check and for confirming, so a message without one could
    // not be told apart later.
    if (witruimte_bijknippen(bericht).empty()) return fout("PEPPOL: bericht zonder id");
    // Base64 that cannot be decoded, or that decodes to nothing, ends in a message without a row,
    // unlike a decoded document that the UBL reader refuses.
    auto bytes = base64_decoderen(witruimte_weg(inhoud));
    if (!bytes) return fout(tekst_format(ONLEESBAAR, {{"id", std::string(bericht)}, {"e", bytes.error()}}));
    if (bytes->empty()) return fout(tekst_format(LEEG, {{"id", std::string(bericht)}}));
    {
        // EXISTS always yields one row, so the answer is in its value, not in whether a row came.
        // Looking before the document is read spares that work for a repeated message and leaves
        // the stored row, with its confirmation and booking, untouched.
        auto s = db.prepare("SELECT EXISTS (SELECT 1 FROM peppolinbox WHERE MessageID = ?1)");
        if (!s) return fout(inkoopfactuur_dbfout(s.error()));
        s->bind(1, bericht);
        auto r = s->stap();
        if (!r) return fout(inkoopfactuur_dbfout(r.error()));
        if (*r && s->geheel(0) != 0) return Json{{"nieuw", false}};
    }
    // Only a view on `bytes`, which must therefore stay alive and unchanged while it is being
    // read.
    const std::string_view xml(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // A message too large for memory now is stored all the same (so that it is confirmed), as
    // one the reader could not read; its booking tells what it is.
    auto gelezen = binnen_geheugen({}, [&] { return ubl_lezen(xml); });
    // When reading fails, the other fields keep their defaults, so the insert below is the same
    // for both cases.
    Inkoopfactuur f;
    if (gelezen) f = std::move(*gelezen);
    else f.doc_type = "ONLEESBAAR";  // stored so that it is confirmed; the reader's text is not kept
    // A missing date is stored as NULL rather than as an empty text.
    auto leeg_is_null = [](const std::string& d) { return d.empty() ? std::optional<std::string>() : d; };
    // A new row starts unpaid and unconfirmed. Its PaymentMasterID of -1 means no expense, as the
    // list joins only on values above 0.
    auto s = db.prepare(
        "INSERT INTO peppolinbox (CompanyID, MessageID, Sender, OntvangenDatum, DocType, FactuurNummer, FactuurDatum, "
        "VervalDatum, LeverancierNaam, LeverancierBtwNummer, Valuta, TotaalExclBTW, TotaalInclBTW, TeBetalen, Iban, "
        "BetalingsKenmerk, HasPDF, IsBetaald, BetaaldDatum, IsConfirmed, PaymentMasterID, XmlContent) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, 0, NULL, 0, -1, ?18)");
    if (!s) return fout(inkoopfactuur_dbfout(s.error()));
    // The order must follow ?1 to ?18 above. The document goes in as a blob of the decoded bytes,
    // also when it was unreadable, so that nothing of it is lost.
    s->binden(bedrijf, bericht, afzender, ontvangen_moment(ontvangen), f.doc_type, f.factuurnummer,
              leeg_is_null(f.factuurdatum), leeg_is_null(f.vervaldatum), f.leverancier.naam, f.leverancier.btw_nummer,
              f.valuta, f.totaal_excl_btw, f.totaal_incl_btw, f.te_betalen, f.leverancier.iban, f.betalingskenmerk,
              f.pdf.has_value(), Blob{std::span<const std::uint8_t>(*bytes)});
    if (auto r = s->uitvoeren(); !r) return fout(inkoopfactuur_dbfout(r.error()));
    return Json{{"nieuw", true}, {"id", db.laatste_id()}};
}

Uitkomst<Json> peppolinbox_bevestigd(Db& db, const std::vector<std::string>& berichten) {
    // Made an object explicitly, since a default Json is null and would be passed on as such when
    // no id has a row.
    Json uit = Json::object();
    auto er = peppolinbox_bestaat(db);
    if (!er) return fout(er.error());
    if (!*er) return uit;
    auto s = db.prepare("SELECT IsConfirmed <> 0 FROM peppolinbox WHERE MessageID = ?1");
    if (!s) return fout(inkoopfactuur_dbfout(s.error()));
    for (const auto& id : berichten) {
        // The statement is prepared once for all ids; SQLite refuses new bindings on a stepped
        // statement until it is reset.
        s->opnieuw();
        s->bind(1, id);
        auto r = s->stap();
        if (!r) return fout(inkoopfactuur_dbfout(r.error()));
        // The caller can tell three cases apart: a missing key is a message not stored yet, false
        // is stored but still to be confirmed, and true is finished.
        if (*r) uit[id] = s->geheel(0) != 0;
    }
    return uit;
}

Uitkomst<void> peppolinbox_bevestigen(Db& db, std::string_view bericht) {
    auto er = peppolinbox_bestaat(db);
    if (!er) return fout(er.error());
    if (!*er) return {};
    // Repeating this is harmless, and an unknown id changes no row and still counts as success.
    if (auto r = db.uitvoeren("UPDATE peppolinbox SET IsConfirmed = 1 WHERE MessageID = ?1", bericht); !r)
        return fout(inkoopfactuur_dbfout(r.error()));
    return {};
}

Uitkomst<Json> peppolinbox_lijst(Db& db) {
    Json lijst = Json::array();
    auto er = peppolinbox_bestaat(db);
    if (!er) return fout(er.error());
    if (!*er) return lijst;
    // The link to the expense is given only when that expense still exists; after its removal the
    // row shows as not booked, although PaymentMasterID keeps its value. The receipt date is
    // selected twice, as a plain day and as a moment with its time. Sorting uses the stored value:
    // SQLite ranks text above numbers, so descending puts text dates before day numbers, and
    // UniquePK settles ties.
    auto s = db.prepare(
        "SELECT p.UniquePK, " + datum_expr("p.OntvangenDatum") + ", " + datum_expr("p.FactuurDatum") + ", " +
        datum_expr("p.VervalDatum") +
        ", p.DocType, p.FactuurNummer, p.LeverancierNaam, p.Valuta, p.TotaalInclBTW, p.TeBetalen, p.IsBetaald, "
        "p.HasPDF, CASE WHEN u.ID IS NULL THEN NULL ELSE p.PaymentMasterID END, u.Titel, "
        "CASE WHEN typeof(p.OntvangenDatum) IN ('integer', 'real') THEN datetime(p.OntvangenDatum + 2415018.5) "
        "ELSE datetime(p.OntvangenDatum) END, IFNULL(p.Sender, ''), IFNULL(p.MessageID, ''), p.CompanyID "
        "FROM peppolinbox p LEFT JOIN uitgaven u ON u.ID = p.PaymentMasterID AND p.PaymentMasterID > 0 "
        "ORDER BY p.OntvangenDatum DESC, p.UniquePK DESC");
    if (!s) return fout(inkoopfactuur_dbfout(s.error()));
    auto tekst_of_null = [&](int c) { return s->is_null(c) ? Json() : Json(s->tekst(c)); };
    // Any value other than 0 is true, so -1 counts as well as 1. A column stored as a real is
    // compared as a real, because reading it as an integer would cut 0.5 to 0.
    auto vlag = [&](int c) {
        return s->soort(c) == Kolomsoort::getal ? s->getal(c) != 0 : s->geheel(c) != 0;
    };
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(inkoopfactuur_dbfout(r.error()));
        if (!*r) break;
        const std::string soort = s->tekst(4);
        // The numbers are positions in the SELECT above, so a column added in its middle shifts
        // all that follow.
        lijst.push_back(Json{{"id", s->geheel(0)},
                             {"ontvangen", tekst_of_null(1)},
                             {"datum", tekst_of_null(2)},
                             {"verval", tekst_of_null(3)},
                             {"soort", soort},
                             {"credit", is_creditnota(soort)},
                             {"nummer", s->tekst(5)},
                             {"leverancier", s->tekst(6)},
                             {"valuta", s->tekst(7)},
                             {"incl", s->getal(8)},
                             {"teBetalen", s->getal(9)},
                             {"betaald", vlag(10)},
                             {"pdf", vlag(11)},
                             {"uitgaveId", s->is_null(12) ? Json() : Json(s->geheel(12))},
                             {"uitgave", tekst_of_null(13)},
                             {"moment", tekst_of_null(14)},
                             {"afzender", s->tekst(15)},
                             {"bericht", s->tekst(16)},
                             {"bedrijfId", s->geheel(17)}});
    }
    return lijst;
}

}  // namespace vz
