// The payment links of invoices: reading Mollie's answers into `betaallinks`, making and
// withdrawing links, booking paid ones, and the refresh of all links.
#include <charconv>
#include <cmath>
#include <ctime>
#include <set>
#include <unordered_map>

#include "betalingen/betalingen.h"
#include "betalingen/datum.h"
#include "betalingen/geld.h"
#include "betalingen/mollie.h"
#include "betalingen/mollie_intern.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"

namespace vz {

namespace {

constexpr Drietal LINKS_UIT{"Mollie-betaallinks staan uit (Instellingen → Mollie).",
                            "Mollie payment links are switched off (Settings → Mollie).",
                            "Mollie-Zahlungslinks sind ausgeschaltet (Einstellungen → Mollie)."};
constexpr Drietal GEEN_FACTUUR{"Een betaallink hoort bij een factuur.", "A payment link belongs to an invoice.",
                               "Ein Zahlungslink gehört zu einer Rechnung."};
constexpr Drietal ALLEEN_EURO{"Betaallinks alleen voor facturen in euro.", "Payment links only for invoices in euros.",
                              "Zahlungslinks nur für Rechnungen in Euro."};
constexpr Drietal TE_WEINIG{"Er staat minder dan {b} open (Instellingen → Mollie).",
                            "Less than {b} is outstanding (Settings → Mollie).",
                            "Es ist weniger als {b} offen (Einstellungen → Mollie)."};
constexpr Drietal LINK_WEG{"Deze betaallink bestaat niet (meer).", "This payment link no longer exists.",
                           "Diesen Zahlungslink gibt es nicht (mehr)."};
constexpr Drietal ALLEEN_OPEN{"Alleen een open betaallink kan worden ingetrokken.",
                              "Only an open payment link can be withdrawn.",
                              "Nur ein offener Zahlungslink kann zurückgezogen werden."};
constexpr Drietal GEEN_ID{"Onverwacht antwoord van Mollie (geen id).", "Unexpected answer from Mollie (no id).",
                          "Unerwartete Antwort von Mollie (keine ID)."};

// Returns the bare error, which converts to a Uitkomst of whatever type the calling function
// answers with.
std::unexpected<Fout> weigering(const Drietal& d) { return fout(std::string(tekst(d))); }

// The underscore is a wildcard in LIKE, so it is escaped; unescaped, "plx1" would match as well.
// The backslashes are doubled for C++, SQL sees a single one. Ids of another shape are left out of
// the queries that use this.
constexpr const char* OPEN_PAYMENTLINK = "MollieID LIKE 'pl\\_%' ESCAPE '\\'";

// Year first and every part with a fixed width, so two of these texts compare in time order.
// mollie_antwoord_lezen relies on that for the expiry.
std::string lokaal_schrijven(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}
std::string nu_lokaal() { return lokaal_schrijven(std::time(nullptr)); }

// An amount with two decimals and a decimal point: 121.5 gives "121.50".
std::string bedrag_punt(double bedrag) {
    // Works in whole cents, with the sign taken off first. -0.05 is -5 cents, and -5 / 100 is 0,
    // which would lose the minus; now it gives "-", "0", "." and "05".
    std::int64_t c = centen(bedrag);
    std::string teken = c < 0 ? "-" : "";
    std::int64_t a = c < 0 ? -c : c;
    // One digit needs a zero in front: 105 cents leaves "5" and must give "1.05", not "1.5".
    std::string rest = std::to_string(a % 100);
    return teken + std::to_string(a / 100) + "." + (rest.size() < 2 ? "0" : "") + rest;
}

// A missing field, a null, another type and a value that is no object all give "", so callers can
// chain it without checks of their own.
std::string tekstveld(const Json& j, std::string_view sleutel) {
    if (!j.is_object()) return "";
    auto v = j.find(sleutel);
    return v != j.end() && v->is_string() ? v->get<std::string>() : "";
}

// Mollie withdraws a payment link by archiving it. The answer is the link as it now stands and can
// show that it was paid meanwhile, so callers write it with mollie_antwoord_lezen and look at the
// status.
Uitkomst<Json> intrekken_bij_mollie(const std::string& mollie_id, const std::string& sleutel, const Limieten& lim) {
    return mollie_versturen("PATCH", "/payment-links/" + mollie_id, sleutel, Json{{"archived", true}}, lim);
}

struct Intrekking {
    std::int64_t aantal = 0;
    // A link turned out to be paid. It is written but not yet booked: the caller has to run
    // betaling_boeken.
    bool betaald = false;
    // Mollie's first refusal, kept for the message; later ones are dropped.
    std::optional<std::string> eerste_fout;
};

// Withdraws at Mollie the open links of documents that no longer need one (not an invoice,
// credited, paid in full), leaving out documents still being created. A refused withdrawal is
// remembered and the next link follows; a database failure ends it.
Uitkomst<Intrekking> overbodige_links_intrekken(DatabaseStaat& staat, const std::string& sleutel,
                                                std::optional<std::int64_t> cards_handle, const Limieten& lim) {
    // The rows are collected first, so that the statement and the lock are both gone before the
    // first request.
    std::vector<std::pair<std::int64_t, std::string>> rijen;
    {
        auto slot = mollie_slot(staat);
        if (!slot) return fout(slot.error());
        auto st = staat.db.prepare(
            "SELECT b.CardsHandle, b.MollieID FROM betaallinks b JOIN cards c ON c.CardsHandle = b.CardsHandle "
            "JOIN factuurstand f ON f.CardsHandle = b.CardsHandle "
            "WHERE b.Status = 'open' AND b.MollieID LIKE 'pl\\_%' ESCAPE '\\' AND (?1 IS NULL OR b.CardsHandle = ?1) "
            "AND (c.CardType <> ?2 OR f.Status = ?3 OR f.Openstaand < ?4) "
            "AND NOT EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = b.CardsHandle) ORDER BY b.ID");
        if (!st) return fout(mollie_db_fout(st.error()));
        // ?2 is the card type of an invoice, ?3 the credited status. Without a handle ?1 is NULL
        // and the query covers all documents.
        st->binden(cards_handle, std::int64_t{0}, std::int64_t{4}, NIETS_OPEN);
        for (;;) {
            auto r = st->stap();
            if (!r) return fout(mollie_db_fout(r.error()));
            if (!*r) break;
            rijen.emplace_back(st->geheel(0), st->tekst(1));
        }
    }
    Intrekking uit;
    for (const auto& [handle, id] : rijen) {
        auto a = intrekken_bij_mollie(id, sleutel, lim);
        if (!a) {
            if (!uit.eerste_fout) uit.eerste_fout = a.error();
            continue;
        }
        // The lock is taken per link, after its request, and released at the end of each round.
        auto slot = mollie_slot(staat);
        if (!slot) return fout(slot.error());
        auto status = mollie_antwoord_lezen(staat.db, handle, *a);
        if (!status) return fout(status.error());
        // Paid between the query and the withdrawal: not counted as withdrawn but reported for
        // booking.
        if (*status == "paid") uit.betaald = true;
        else ++uit.aantal;
    }
    return uit;
}

Json geboekt_json(const std::vector<GeboekteLink>& lijst) {
    Json j = Json::array();
    for (const auto& g : lijst) j.push_back(g.naar_json());
    return j;
}

// The open payment links of an invoice, newest first: (MollieID, Bedrag).
Uitkomst<std::vector<std::pair<std::string, double>>> open_links(Db& db, std::int64_t handle) {
    // The caller needs the state lock. Newest first by row id, which is the order in which the
    // links were first written here.
    auto st = db.prepare(std::string("SELECT MollieID, Bedrag FROM betaallinks WHERE CardsHandle = ?1 AND Status = "
                                     "'open' AND ") +
                         OPEN_PAYMENTLINK + " ORDER BY ID DESC");
    if (!st) return fout(mollie_db_fout(st.error()));
    st->binden(handle);
    std::vector<std::pair<std::string, double>> uit;
    for (;;) {
        auto r = st->stap();
        if (!r) return fout(mollie_db_fout(r.error()));
        if (!*r) break;
        uit.emplace_back(st->tekst(0), st->getal(1));
    }
    return uit;
}

}  // namespace

Json GeboekteLink::naar_json() const {
    return Json{{"cardsHandle", cards_handle}, {"klantId", klant_id}, {"nummer", nummer}, {"klant", klant},
                {"bedrag", bedrag},            {"datum", datum},      {"teveel", teveel}};
}

// The document must exist in both cards and factuurstand, but a missing customer only gives an
// empty name. Blanks are replaced in the query: currency by EUR, an empty FullCardID by the
// CardID, an empty company name by the full name, a missing language by 1.
Uitkomst<BetaallinkFactuur> betaallink_factuur(Db& db, std::int64_t cards_handle) {
    auto st = db.prepare(
        "SELECT c.CardType, f.Status, f.Openstaand, COALESCE(NULLIF(trim(c.Valuta), ''), 'EUR'), "
        "CASE WHEN c.FullCardID = '' THEN CAST(c.CardID AS TEXT) ELSE c.FullCardID END, "
        "COALESCE(NULLIF(k.Bedrijfsnaam, ''), k.VolledigeNaam, ''), c.KlantID, IFNULL(c.LanguageID, 1) "
        "FROM cards c JOIN factuurstand f ON f.CardsHandle = c.CardsHandle "
        "LEFT JOIN klanten k ON k.KlantID = c.KlantID WHERE c.CardsHandle = ?1");
    if (!st) return fout(mollie_db_fout(st.error()));
    st->binden(cards_handle);
    auto r = st->stap();
    if (!r) return fout(mollie_db_fout(r.error()));
    if (!*r) return fout(factuur_weg_tekst());
    BetaallinkFactuur f;
    f.soort = st->geheel(0);
    f.status = st->geheel(1);
    f.openstaand = st->getal(2);
    f.valuta = st->tekst(3);
    f.nummer = st->tekst(4);
    f.klant = st->tekst(5);
    f.klant_id = st->geheel(6);
    f.taal = st->geheel(7);
    return f;
}

// A database failure also gives "", so the caller cannot tell it from "no link". Status "created"
// counts as open here, as it does in mollie_status_label.
std::string betaallink_voor_bedrag(Db& db, std::int64_t cards_handle, double bedrag) {
    // Written as a negation so that NaN is turned away too.
    if (!(bedrag >= NIETS_OPEN)) return "";
    auto st = db.prepare(
        "SELECT Link FROM betaallinks WHERE CardsHandle = ?1 AND Status IN ('open', 'created') AND Link <> '' "
        "AND abs(Bedrag - ?2) < 0.005 ORDER BY ID DESC LIMIT 1");
    if (!st) return "";
    // The balance can carry more decimals than a link: 121.5049 is compared as 121.50. The margin
    // in the query takes up the inexactness of binary fractions.
    st->binden(cards_handle, decimaal_afronden(bedrag, 2));
    auto r = st->stap();
    if (!r || !*r) return "";
    return st->tekst(0);
}

bool betaallink_als_qr(Db& db) {
    // The subquery inside IFNULL gives a row even when the settings row does not exist, and that
    // reads as no QR. Unlike mollie_tabel this makes no row, so asking for it writes nothing.
    auto st = db.prepare("SELECT IFNULL((SELECT IsToonQr FROM mollie WHERE ID = 1), 0) <> 0");
    if (!st) return false;
    auto r = st->stap();
    if (!r || !*r || st->is_null(0)) return false;
    return st->geheel(0) != 0;
}

// Three outcomes: a failure, a reason, or an empty value when a link may be made. The first reason
// that applies is given, so the order decides what the user reads: the switch, the kind of
// document, whether it can be paid, the currency, the amount.
Uitkomst<std::optional<std::string>> betaallink_toegestaan(Db& db, std::int64_t cards_handle,
                                                           const MollieInstellingen& inst,
                                                           const BetaallinkFactuur& f) {
    using Reden = std::optional<std::string>;
    if (!inst.actief) return Reden(std::string(tekst(LINKS_UIT)));
    if (f.soort != 0) return Reden(std::string(tekst(GEEN_FACTUUR)));
    // Being created, credited, paid in full: the reasons a payment is refused.
    Betaalstand stand{f.klant_id, f.soort, f.status, f.openstaand};
    auto betaalbaar = betaalbaar_controleren(db, cards_handle, stand);
    if (!betaalbaar) return fout(betaalbaar.error());
    // The reason from the payment check is passed on word for word.
    if (*betaalbaar) return *betaalbaar;
    std::string valuta = f.valuta;
    // ASCII capitals only, enough to let "eur" count as EUR.
    for (char& c : valuta)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (valuta != "EUR") return Reden(std::string(tekst(ALLEEN_EURO)));
    // The margin is for equal amounts that differ in binary: with a minimum of 25, an outstanding
    // 24.999999 still gets its link.
    if (inst.vanaf > f.openstaand + HALVE_CENT) {
        std::string b = bedrag_punt(inst.vanaf);
        // bedrag_punt ends in a point and two digits, so the point is the third character from the
        // end: "2.00" becomes "2,00". The comma is used in all three languages.
        b[b.size() - 3] = ',';
        return Reden(tekst_format(TE_WEINIG, {{"b", "€ " + b}}));
    }
    return Reden();
}

// Language 3 is German, 1 or lower is Dutch, and any other is English. Number "1001" and customer
// "Bakkerij" give "Factuur 1001 - Bakkerij"; a blank name leaves out the dash as well. The whole
// is cut to 255 characters.
std::string betaallink_omschrijving(const BetaallinkFactuur& f) {
    std::string woord = f.taal <= 1 ? "Factuur" : f.taal == 3 ? "Rechnung" : "Invoice";
    std::string t = woord + " " + trim_blanco(f.nummer);
    if (auto k = trim_blanco(f.klant); !k.empty()) t += " - " + k;
    return tekens_afkappen(t, 255);
}

// An unknown status comes back as it is, so the screen shows Mollie's word instead of nothing.
// mollie_antwoord_lezen itself writes open, paid, archived and expired.
std::string mollie_status_label(std::string_view status) {
    static constexpr std::pair<std::string_view, Drietal> LABELS[] = {
        {"open", {"Open", "Open", "Offen"}},
        {"created", {"Open", "Open", "Offen"}},
        {"paid", {"Betaald", "Paid", "Bezahlt"}},
        {"completed", {"Betaald", "Paid", "Bezahlt"}},
        {"expired", {"Verlopen", "Expired", "Abgelaufen"}},
        {"archived", {"Ingetrokken", "Withdrawn", "Zurückgezogen"}},
        {"canceled", {"Ingetrokken", "Withdrawn", "Zurückgezogen"}},
        {"shipping", {"Verzonden", "Shipped", "Versandt"}},
        {"authorized", {"Geautoriseerd", "Authorised", "Autorisiert"}},
    };
    for (const auto& [s, d] : LABELS)
        if (s == status) return std::string(tekst(d));
    return std::string(status);
}

// Reads the fixed positions up to the seconds, then an optional fraction, then a zone that must be
// there. A text that departs from this gives nothing, never a half-read time.
std::optional<std::string> mollie_tijd(std::string_view t) {
    // YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)
    auto getal = [&](std::size_t van, std::size_t n, int& uit) {
        // Tests the length before it reads, so callers may ask for positions beyond the end of a
        // short text.
        if (van + n > t.size()) return false;
        uit = 0;
        for (std::size_t i = van; i < van + n; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            uit = uit * 10 + (t[i] - '0');
        }
        return true;
    };
    int j, mnd, d, u, m, s;
    // The order guards the indexing: the length test stands before the first t[...]. 20 is the 19
    // characters up to the seconds plus at least a zone letter.
    if (!getal(0, 4, j) || t.size() < 20 || t[4] != '-' || !getal(5, 2, mnd) || t[7] != '-' || !getal(8, 2, d) ||
        (t[10] != 'T' && t[10] != 't' && t[10] != ' ') || !getal(11, 2, u) || t[13] != ':' || !getal(14, 2, m) ||
        t[16] != ':' || !getal(17, 2, s))
        return std::nullopt;
    // Position 19 is the first one behind the seconds.
    std::size_t i = 19;
    if (i < t.size() && t[i] == '.') {
        ++i;
        std::size_t begin = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        // A point without digits is refused. A fraction that is there is skipped, not rounded:
        // 10:00:00.9 stays 10:00:00.
        if (i == begin) return std::nullopt;
    }
    long verschuiving = 0;
    if (i < t.size() && (t[i] == 'Z' || t[i] == 'z')) {
        ++i;
    } else if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        int oh, om;
        // The length is tested before the colon is looked at, and the minutes are read after that,
        // so "+02" and "+0200" are refused without reading past the end.
        if (!getal(i + 1, 2, oh) || i + 3 >= t.size() || t[i + 3] != ':' || !getal(i + 4, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        // Seconds east of UTC: +02:00 gives 7200 and -01:30 gives -5400.
        verschuiving = (oh * 60L + om) * 60L * (t[i] == '-' ? -1 : 1);
        i += 6;
    } else {
        return std::nullopt;
    }
    // Anything behind the zone makes the whole text invalid.
    if (i != t.size()) return std::nullopt;
    // Second 60 is allowed for a leap second; timegm carries it into the next minute.
    if (mnd < 1 || mnd > 12 || d < 1 || d > 31 || u > 23 || m > 59 || s > 60) return std::nullopt;
    char dag[24];
    std::snprintf(dag, sizeof dag, "%04d-%02d-%02d", j, mnd, d);
    // The range test lets 31 April through, and timegm would silently turn that into 1 May, so the
    // calendar date gets a check of its own.
    if (!iso_datum_geldig(dag)) return std::nullopt;
    std::tm tm{};
    tm.tm_year = j - 1900;
    tm.tm_mon = mnd - 1;
    tm.tm_mday = d;
    tm.tm_hour = u;
    tm.tm_min = m;
    tm.tm_sec = s;
    // timegm takes the fields as UTC, so the offset is subtracted: 14:00:00+02:00 is 14:00 less
    // 7200 seconds, 12:00 UTC. That moment is then written in the machine's local time.
    return lokaal_schrijven(timegm(&tm) - verschuiving);
}

// The one place that writes `betaallinks` from an answer, used after making, withdrawing and
// refreshing. The caller holds the state lock. It books nothing itself: a returned "paid" is left
// to betaling_boeken.
Uitkomst<std::string> mollie_antwoord_lezen(Db& db, std::int64_t cards_handle, const Json& a) {
    std::string id = tekstveld(a, "id");
    // Without an id there is nothing to recognise the row by later. A filled id also proves that
    // the answer is an object, on which the lookups below depend.
    if (id.empty()) return weigering(GEEN_ID);
    Json bedrag = a.is_object() && a.contains("amount") ? a["amount"] : Json();
    double waarde = 0;
    if (std::string w = tekstveld(bedrag, "value"); !w.empty()) {
        // The amount comes as text and is read with a decimal point whatever the locale. It must
        // be a number to its last character: "12.50x" counts as 0. The link is then still written
        // with its status.
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), waarde);
        if (ec != std::errc() || p != w.data() + w.size() || !std::isfinite(waarde)) waarde = 0;
    }
    std::string valuta = "EUR";
    if (bedrag.is_object() && bedrag.contains("currency") && bedrag["currency"].is_string())
        valuta = bedrag["currency"].get<std::string>();
    std::string link;
    if (auto l = a.find("_links"); l != a.end() && l->is_object())
        if (auto p = l->find("paymentLink"); p != l->end()) link = tekstveld(*p, "href");
    std::string omschrijving = tekstveld(a, "description");
    auto aangemaakt = mollie_tijd(tekstveld(a, "createdAt"));
    auto verloopt = mollie_tijd(tekstveld(a, "expiresAt"));
    auto betaald = mollie_tijd(tekstveld(a, "paidAt"));
    auto ar = a.find("archived");
    // Paid goes first: a link both paid and archived must still be booked, and betaling_boeken
    // looks for 'paid'. It goes by the raw paidAt, so a time that mollie_tijd cannot read still
    // counts as paid, with an empty BetaaldOp. Expiry compares two local times as text.
    std::string status = !tekstveld(a, "paidAt").empty()                        ? "paid"
                         : ar != a.end() && ar->is_boolean() && ar->get<bool>() ? "archived"
                         : verloopt && *verloopt < nu_lokaal()                  ? "expired"
                                                                                : "open";
    // Matters for a new row only, since the update below leaves AangemaaktOp alone.
    if (!aangemaakt) aangemaakt = nu_lokaal();
    // A known MollieID updates just the status, two times and the address. The document, the
    // amount and IsGeboekt stay as they were, so a paid link read again is not booked again. An
    // answer without an address keeps the one already stored.
    auto u = db.uitvoeren(
        "INSERT INTO betaallinks (CardsHandle, MollieID, Status, Link, Bedrag, Valuta, Omschrijving, AangemaaktOp, "
        "VerlooptOp, BetaaldOp) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) "
        "ON CONFLICT (MollieID) DO UPDATE SET Status = excluded.Status, BetaaldOp = excluded.BetaaldOp, "
        "VerlooptOp = excluded.VerlooptOp, Link = CASE WHEN excluded.Link <> '' THEN excluded.Link ELSE "
        "betaallinks.Link END",
        cards_handle, id, status, link, waarde, valuta, omschrijving, aangemaakt, verloopt, betaald);
    if (!u) return fout(mollie_db_fout(u.error()));
    return status;
}

// The payment and its IsGeboekt mark are committed together. If they could part, a link would be
// booked twice on the next run, or marked without a payment. The caller holds the state lock.
Uitkomst<std::vector<GeboekteLink>> betaling_boeken(Db& db) {
    Transactie tx(db);
    if (tx.beginfout()) return fout(mollie_db_fout(*tx.beginfout()));
    struct Rij {
        std::int64_t id, handle;
        double bedrag;
        std::string betaald_op;
    };
    // All rows are read and the statement is closed before the loop below starts to change the
    // same table.
    std::vector<Rij> rijen;
    {
        auto st = db.prepare(
            "SELECT ID, CardsHandle, Bedrag, BetaaldOp FROM betaallinks WHERE Status = 'paid' AND IsGeboekt = 0 "
            "ORDER BY ID");
        if (!st) return fout(mollie_db_fout(st.error()));
        for (;;) {
            auto r = st->stap();
            if (!r) return fout(mollie_db_fout(r.error()));
            if (!*r) break;
            rijen.push_back({st->geheel(0), st->geheel(1), st->getal(2), st->tekst_optie(3).value_or("")});
        }
    }
    std::vector<GeboekteLink> lijst;
    for (const auto& rij : rijen) {
        // Read for each link and not once per invoice: an earlier round of this loop may have
        // booked a payment on the same document.
        auto f = betaallink_factuur(db, rij.handle);
        if (!f) return fout(f.error());
        // The first ten characters of the payment time are its date. Without a readable time the
        // payment gets today's date.
        std::string datum = rij.betaald_op.size() >= 10 ? rij.betaald_op.substr(0, 10) : vandaag_lokaal();
        double boeken = 0;
        // For a document that is no invoice, is credited or has nothing open, no payment is
        // written: boeken stays 0 and the whole amount is reported as teveel.
        if (f->soort == 0 && f->status != 4 && f->openstaand >= NIETS_OPEN) {
            double open = decimaal_afronden(f->openstaand, 4);
            // Books at most what is open: 100 paid on 80 books 80, while 50 on 80 books 50. Almost
            // equal counts as equal: 121.50 paid on 121.5012 books 121.5012, so that no fraction
            // of a cent stays open.
            boeken = rij.bedrag > open || std::fabs(rij.bedrag - open) < HALVE_CENT ? open : rij.bedrag;
            // Makes sure the payment method exists; the insert does nothing when the name is
            // already there.
            if (auto u = db.uitvoeren("INSERT INTO betaalwijzen (Naam) VALUES (?1) ON CONFLICT (Naam) DO NOTHING",
                                      "Mollie");
                !u)
                return fout(mollie_db_fout(u.error()));
            if (auto u = db.uitvoeren("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, "
                                      "DatumVoldaan, CreditCardsHandle) VALUES (?1, ?2, ?3, ?4, NULL)",
                                      rij.handle, boeken, "Mollie", datum);
                !u)
                return fout(mollie_db_fout(u.error()));
        }
        // Stands outside the condition above: a link that could not be booked is marked too, or it
        // would be found and reported again on every run.
        if (auto u = db.uitvoeren("UPDATE betaallinks SET IsGeboekt = 1 WHERE ID = ?1", rij.id); !u)
            return fout(mollie_db_fout(u.error()));
        GeboekteLink g;
        g.cards_handle = rij.handle;
        g.klant_id = f->klant_id;
        g.nummer = f->nummer;
        g.klant = f->klant;
        g.datum = datum;
        g.bedrag = decimaal_afronden(boeken, 2);
        // What was paid above the booked amount: 100 paid with 80 booked gives 20. Both sides are
        // rounded to cents first, so 121.50 against 121.5012 gives 0.
        g.teveel = decimaal_afronden(decimaal_afronden(rij.bedrag, 2) - g.bedrag, 2);
        lijst.push_back(std::move(g));
    }
    if (auto c = tx.commit(); !c) return fout(mollie_db_fout(c.error()));
    return lijst;
}

// Needs the state lock and asks Mollie nothing. In the answer a null "huidige" means that no
// usable link fits the present balance, and a null "geenLink" that one may be made.
Uitkomst<Json> betaallinks_antwoord(Db& db, std::int64_t cards_handle) {
    auto inst = mollie_tabel(db);
    if (!inst) return fout(inst.error());
    auto f = betaallink_factuur(db, cards_handle);
    if (!f) return fout(f.error());
    Json links = Json::array();
    auto st = db.prepare(
        "SELECT ID, MollieID, Status, Link, Bedrag, Valuta, AangemaaktOp, BetaaldOp, IsGeboekt FROM betaallinks "
        "WHERE CardsHandle = ?1 ORDER BY ID DESC");
    if (!st) return fout(mollie_db_fout(st.error()));
    st->binden(cards_handle);
    for (;;) {
        auto r = st->stap();
        if (!r) return fout(mollie_db_fout(r.error()));
        if (!*r) break;
        // An SQL NULL becomes a JSON null, so the screen can tell "not paid" from an empty text.
        auto optie = [&](int c) { return st->is_null(c) ? Json() : Json(st->tekst(c)); };
        std::string status = st->tekst(2);
        links.push_back(Json{{"id", st->geheel(0)},
                             {"mollieId", st->tekst(1)},
                             {"statusTekst", mollie_status_label(status)},
                             {"status", status},
                             {"link", st->tekst(3)},
                             {"bedrag", st->getal(4)},
                             {"valuta", st->tekst(5)},
                             {"aangemaakt", optie(6)},
                             {"betaald", optie(7)},
                             {"geboekt", st->geheel(8) == 1}});
    }
    // Looks for the balance as it is now: after a part payment the older link is still in the list
    // but is no longer the current one.
    std::string huidige = betaallink_voor_bedrag(db, cards_handle, f->openstaand);
    auto reden = betaallink_toegestaan(db, cards_handle, *inst, *f);
    if (!reden) return fout(reden.error());
    return Json{{"cardsHandle", cards_handle},
                {"actief", inst->actief},
                {"qr", inst->qr},
                {"links", std::move(links)},
                {"huidige", huidige.empty() ? Json() : Json(huidige)},
                {"openstaand", f->openstaand},
                {"geenLink", *reden ? Json(**reden) : Json()}};
}

namespace {

// betaallink_maken with the key read beforehand (`vooraf`), or without it (null): then, where the
// key is needed, nothing is the answer before anything was written, and the caller reads the key
// without the state lock and runs it again.
Uitkomst<std::optional<MollieUitkomst>> maken(DatabaseStaat& staat, std::int64_t handle, bool stil, bool nieuw,
                                              const Limieten& lim, const VoorgelezenSleutels* vooraf) {
    // Held up to one of the two calls of vrijgeven below, or to the return. What was read under it
    // may be outdated after that.
    auto slot = mollie_slot(staat);
    if (!slot) return fout(slot.error());
    Db& db = staat.db;
    auto inst = mollie_tabel(db);
    if (!inst) return fout(inst.error());
    auto f = betaallink_factuur(db, handle);
    if (!f) return fout(f.error());
    auto reden = betaallink_toegestaan(db, handle, *inst, *f);
    if (!reden) return fout(reden.error());
    if (*reden) {
        std::optional<std::string> sleutel;
        // The key is needed here only if the invoice is credited or paid in full, because then its
        // open links have to be withdrawn. For the other reasons, such as an amount below the
        // minimum, nothing is withdrawn.
        if (inst->actief && f->soort == 0 && (f->status == 4 || f->openstaand < NIETS_OPEN)) {
            if (!vooraf) return std::nullopt;
            auto s = mollie_sleutel_lezen(db, *vooraf);
            if (!s) return fout(s.error());
            // May be empty: without a key the withdrawal is skipped and the reason is still the
            // answer.
            sleutel = *s;
        }
        // The withdrawal takes the lock itself and sends requests, so this one has to be released
        // first.
        slot->vrijgeven();
        std::int64_t aantal = 0;
        if (sleutel) {
            auto in = overbodige_links_intrekken(staat, *sleutel, handle, lim);
            if (!in) return fout(in.error());
            aantal = in->aantal;
            if (in->betaald) {
                auto s2 = mollie_slot(staat);
                if (!s2) return fout(s2.error());
                if (auto b = betaling_boeken(staat.db); !b) return fout(b.error());
            }
        }
        // For a user who asked for a link the reason is a failure; a silent call gets it as an
        // ordinary answer. In both cases the withdrawal above has already been done.
        if (!stil) return fout(**reden);
        MollieUitkomst uit{{}, Json{{"gemaakt", false}, {"reden", **reden}, {"ingetrokken", aantal}}};
        if (aantal > 0) uit.paren.emplace_back(handle, f->klant_id);
        return uit;
    }
    auto open = open_links(db, handle);
    if (!open) return fout(open.error());
    // One open link for the present balance is used again; none, several, a changed balance or
    // `nieuw` asks for a new one. A link of 121.50 on a balance of 100.00 differs by 21.50 and is
    // replaced. The size is tested before front(), which an empty list does not have.
    bool nodig = nieuw || open->size() != 1 ||
                 std::fabs(open->front().second - decimaal_afronden(f->openstaand, 2)) >= HALVE_CENT;
    if (!nodig) {
        auto a = betaallinks_antwoord(db, handle);
        if (!a) return fout(a.error());
        (*a)["gemaakt"] = false;
        return MollieUitkomst{{}, std::move(*a)};
    }
    // Reached without a key only if a request is really needed, so an invoice with a fitting link
    // never wakes the store.
    if (!vooraf) return std::nullopt;
    auto sleutel = mollie_sleutel_lezen(db, *vooraf);
    if (!sleutel) return fout(sleutel.error());
    if (!*sleutel) return fout(geen_sleutel_tekst());
    slot->vrijgeven();
    // The old links go before the new one is made, so the customer does not hold two that can both
    // be paid. If one withdrawal fails, the function ends and makes no new link.
    for (const auto& [id, bedrag] : *open) {
        auto a = intrekken_bij_mollie(id, **sleutel, lim);
        if (!a) return fout(a.error());
        auto s2 = mollie_slot(staat);
        if (!s2) return fout(s2.error());
        auto status = mollie_antwoord_lezen(staat.db, handle, *a);
        if (!status) return fout(status.error());
        // The customer paid while the link was being replaced. The payment is booked and no new
        // link is made, as that would ask for the same money again.
        if (*status == "paid") {
            auto geboekt = betaling_boeken(staat.db);
            if (!geboekt) return fout(geboekt.error());
            auto ant = betaallinks_antwoord(staat.db, handle);
            if (!ant) return fout(ant.error());
            (*ant)["gemaakt"] = false;
            (*ant)["geboekt"] = geboekt_json(*geboekt);
            return MollieUitkomst{{{handle, f->klant_id}}, std::move(*ant)};
        }
    }
    const std::string adres = std::string(MOLLIE_WEBHOOK_HOST) + MOLLIE_WEBHOOK_PAD;
    // The amount goes as text with two decimals, because a JSON number would turn 121.50 into
    // 121.5. The currency can be fixed, since betaallink_toegestaan has refused any other.
    Json inhoud{{"amount", {{"currency", "EUR"}, {"value", bedrag_punt(f->openstaand)}}},
                {"description", betaallink_omschrijving(*f)},
                {"redirectUrl", adres},
                {"webhookUrl", adres}};
    auto gemaakt = mollie_versturen("POST", "/payment-links", **sleutel, inhoud, lim);
    if (!gemaakt) return fout(gemaakt.error());
    auto s3 = mollie_slot(staat);
    if (!s3) return fout(s3.error());
    if (auto st = mollie_antwoord_lezen(staat.db, handle, *gemaakt); !st) return fout(st.error());
    // Built after the new row is written, so the list contains the new link.
    auto ant = betaallinks_antwoord(staat.db, handle);
    if (!ant) return fout(ant.error());
    (*ant)["gemaakt"] = true;
    return MollieUitkomst{{{handle, f->klant_id}}, std::move(*ant)};
}

}  // namespace

// Tries first without the key and asks the store only when that attempt comes back empty. The
// second attempt starts from the beginning, because the invoice and its links can have changed
// while the lock was free.
Uitkomst<MollieUitkomst> betaallink_maken(DatabaseStaat& staat, std::int64_t handle, bool stil, bool nieuw,
                                          const Limieten& lim, const Sleutelbos& bos) {
    auto zonder = maken(staat, handle, stil, nieuw, lim, nullptr);
    if (!zonder) return fout(zonder.error());
    if (*zonder) return std::move(**zonder);
    auto vooraf = mollie_sleutel_voorlezen(staat, bos);
    if (!vooraf) return fout(vooraf.error());
    auto met = maken(staat, handle, stil, nieuw, lim, &*vooraf);
    if (!met) return fout(met.error());
    if (!*met) return fout(geen_sleutel_tekst());  // not met: with the key at hand it always answers
    return std::move(**met);
}

// Checks the link and the key under the lock, sends the request without it, then takes the lock
// again to write, book and answer.
Uitkomst<MollieUitkomst> betaallink_intrekken(DatabaseStaat& staat, std::int64_t handle, std::int64_t id,
                                              const Limieten& lim, const Sleutelbos& bos) {
    std::string mollie_id, sleutel;
    std::int64_t klant = 0;
    auto vooraf = mollie_sleutel_voorlezen(staat, bos);
    if (!vooraf) return fout(vooraf.error());
    {
        auto slot = mollie_slot(staat);
        if (!slot) return fout(slot.error());
        Db& db = staat.db;
        if (auto inst = mollie_tabel(db); !inst) return fout(inst.error());
        // Both the row id and the document must fit, so an id belonging to another document gives
        // "no longer exists".
        auto st = db.prepare("SELECT MollieID, Status FROM betaallinks WHERE ID = ?1 AND CardsHandle = ?2");
        if (!st) return fout(mollie_db_fout(st.error()));
        st->binden(id, handle);
        auto r = st->stap();
        if (!r) return fout(mollie_db_fout(r.error()));
        if (!*r) return weigering(LINK_WEG);
        mollie_id = st->tekst(0);
        // Goes by the stored status, which may lag behind Mollie's; the answer to the request
        // below corrects it.
        if (st->tekst(1) != "open" || !mollie_id.starts_with("pl_")) return weigering(ALLEEN_OPEN);
        auto s = mollie_sleutel_lezen(db, *vooraf);
        if (!s) return fout(s.error());
        if (!*s) return fout(geen_sleutel_tekst());
        sleutel = **s;
        auto f = betaallink_factuur(db, handle);
        if (!f) return fout(f.error());
        // Kept for the notice at the end, so the customer is known before the lock is let go.
        klant = f->klant_id;
    }
    auto a = intrekken_bij_mollie(mollie_id, sleutel, lim);
    if (!a) return fout(a.error());
    auto slot = mollie_slot(staat);
    if (!slot) return fout(slot.error());
    if (auto s = mollie_antwoord_lezen(staat.db, handle, *a); !s) return fout(s.error());
    // The answer can show that the link was paid before it could be withdrawn. This books that
    // payment, along with any other paid link still waiting.
    auto geboekt = betaling_boeken(staat.db);
    if (!geboekt) return fout(geboekt.error());
    auto ant = betaallinks_antwoord(staat.db, handle);
    if (!ant) return fout(ant.error());
    (*ant)["geboekt"] = geboekt_json(*geboekt);
    return MollieUitkomst{{{handle, klant}}, std::move(*ant)};
}

Uitkomst<std::int64_t> mollie_pagina_lezen(Db& db, const Json& pagina,
                                           const std::unordered_map<std::string, std::int64_t>& links,
                                           std::set<std::string>& gevonden) {
    const Json* lijst = nullptr;
    // A page without this list counts as zero links, not as a failure. The refresh then asks for
    // the missing links one by one.
    if (auto e = pagina.find("_embedded"); e != pagina.end() && e->is_object())
        if (auto p = e->find("payment_links"); p != e->end() && p->is_array()) lijst = &*p;
    if (!lijst) return 0;
    // One transaction per page keeps the lock short (one commit, not one per link); what was
    // written before a failure is kept, as every lock phase keeps its steps.
    Transactie tx(db);
    if (tx.beginfout()) return fout(mollie_db_fout(*tx.beginfout()));
    std::int64_t n = 0;
    Uitkomst<void> gevolg = gelukt();
    for (const auto& el : *lijst) {
        std::string id = tekstveld(el, "id");
        auto w = links.find(id);
        // The listing covers the whole Mollie account, so it can hold links this database does not
        // know. The second test keeps a link that appears on two pages from being counted twice.
        if (w == links.end() || gevonden.contains(id)) continue;
        if (auto s = mollie_antwoord_lezen(db, w->second, el); !s) {
            // Leaves the loop instead of the function, so that the commit below still runs for the
            // links already written.
            gevolg = fout(s.error());
            break;
        }
        // Marked after the write: an id in this set has been stored.
        gevonden.insert(id);
        ++n;
    }
    if (auto c = tx.commit(); !c) return fout(mollie_db_fout(c.error()));
    if (!gevolg) return fout(gevolg.error());
    return n;
}

// Runs in phases: collect the links and the key, fetch their state from Mollie, book what was
// paid, withdraw what is no longer needed, and build the answer. The lock is taken per step and is
// free during each request, so every phase reads the database again.
Uitkomst<MollieUitkomst> mollie_bijwerken(DatabaseStaat& staat, std::optional<std::int64_t> handle, bool stil,
                                          const Limieten& lim, const Sleutelbos& bos) {
    std::vector<std::pair<std::int64_t, std::string>> links;  // (document, MollieID)
    std::optional<std::string> sleutel;
    // The key is read (without the lock) only when links are on or one invoice is asked for:
    // the refresh of every half hour leaves a store alone that Mollie does not need.
    VoorgelezenSleutels vooraf;
    {
        bool nodig = handle.has_value();
        if (!nodig) {
            auto slot = mollie_slot(staat);
            if (!slot) return fout(slot.error());
            auto inst = mollie_tabel(staat.db);
            if (!inst) return fout(inst.error());
            nodig = inst->actief;
        }
        if (nodig) {
            auto v = mollie_sleutel_voorlezen(staat, bos);
            if (!v) return fout(v.error());
            vooraf = std::move(*v);
        }
    }
    {
        auto slot = mollie_slot(staat);
        if (!slot) return fout(slot.error());
        Db& db = staat.db;
        auto inst = mollie_tabel(db);
        if (!inst) return fout(inst.error());
        // AND binds tighter than OR in the last part. Without a handle these are the open links of
        // all documents; with one, the links of that document in any status, so an expired or
        // archived link is looked at again too.
        auto st = db.prepare(std::string("SELECT CardsHandle, MollieID FROM betaallinks WHERE ") + OPEN_PAYMENTLINK +
                             " AND (?1 IS NULL AND Status = 'open' OR CardsHandle = ?1) ORDER BY ID");
        if (!st) return fout(mollie_db_fout(st.error()));
        st->binden(handle);
        for (;;) {
            auto r = st->stap();
            if (!r) return fout(mollie_db_fout(r.error()));
            if (!*r) break;
            links.emplace_back(st->geheel(0), st->tekst(1));
        }
        auto s = mollie_sleutel_lezen(db, vooraf);
        if (!s) return fout(s.error());
        // With links switched off, one invoice can still be refreshed. A general refresh then goes
        // without a key: no request is sent, but paid links already stored are booked below.
        if (inst->actief || handle) sleutel = *s;
        // A silent refresh goes on without a key, while one the user asked for says what is
        // missing.
        if (!sleutel && inst->actief && !stil) return fout(geen_sleutel_tekst());
    }
    std::int64_t bijgewerkt = 0;
    // Fetches one link and writes it. It reads *sleutel, so it may run only where a key is known
    // to be there. The lock is taken after the request.
    auto los_ophalen = [&](std::int64_t doc, const std::string& id) -> Uitkomst<void> {
        auto a = mollie_ophalen(mollie_api_adres() + "/payment-links/" + id, *sleutel, lim);
        if (!a) return fout(a.error());
        auto slot = mollie_slot(staat);
        if (!slot) return fout(slot.error());
        if (auto s = mollie_antwoord_lezen(staat.db, doc, *a); !s) return fout(s.error());
        ++bijgewerkt;
        return gelukt();
    };
    if (sleutel && !links.empty()) {
        // Up to five links, or those of one invoice, are asked for one by one. From six on, the
        // listing with 250 per page takes fewer requests.
        if (links.size() < 6 || handle) {
            for (const auto& [doc, id] : links)
                if (auto r = los_ophalen(doc, id); !r) return fout(r.error());
        } else {
            std::set<std::string> gevonden;
            std::unordered_map<std::string, std::int64_t> per_id;
            for (const auto& [doc, id] : links) per_id.emplace(id, doc);
            std::string adres = mollie_api_adres() + "/payment-links?limit=250";
            for (int pagina = 1;; ++pagina) {
                auto a = mollie_ophalen(adres, *sleutel, lim);
                if (!a) return fout(a.error());
                {
                    auto slot = mollie_slot(staat);
                    if (!slot) return fout(slot.error());
                    auto n = mollie_pagina_lezen(staat.db, *a, per_id, gevonden);
                    if (!n) return fout(n.error());
                    bijgewerkt += *n;
                }
                std::string volgende;
                if (auto l = a->find("_links"); l != a->end() && l->is_object())
                    if (auto n = l->find("next"); n != l->end()) volgende = tekstveld(*n, "href");
                // Stops at the last page, when every wanted link has been found, or after ten
                // pages, which at 250 each is 2500 links. The page limit also ends a listing that
                // keeps naming a next page.
                if (volgende.empty() || gevonden.size() >= links.size() || pagina >= 10) break;
                // An address out of Mollie's answer; mollie_ophalen refuses it if it lies outside
                // the base address.
                adres = volgende;
            }
            // The links that the pages did not bring are fetched one by one, so stopping early
            // skips none of them.
            for (const auto& [doc, id] : links)
                if (!gevonden.contains(id))
                    if (auto r = los_ophalen(doc, id); !r) return fout(r.error());
        }
    }
    std::vector<GeboekteLink> geboekt;
    {
        auto slot = mollie_slot(staat);
        if (!slot) return fout(slot.error());
        // Before the withdrawal below: an invoice that this booking pays in full has nothing open
        // any more, and its other open links then count as superfluous.
        auto b = betaling_boeken(staat.db);
        if (!b) return fout(b.error());
        geboekt = std::move(*b);
    }
    Json antwoord{{"bijgewerkt", bijgewerkt}, {"ingetrokken", 0}, {"nietIngetrokken", nullptr}};
    if (sleutel) {
        auto in = overbodige_links_intrekken(staat, *sleutel, handle, lim);
        if (!in) return fout(in.error());
        antwoord["ingetrokken"] = in->aantal;
        // A refused withdrawal does not make the refresh fail; its text goes along in the answer.
        if (in->eerste_fout) antwoord["nietIngetrokken"] = *in->eerste_fout;
        // Some links proved to be paid only when they were being withdrawn, after the first
        // booking. They are booked now and added to the same list.
        if (in->betaald) {
            auto slot = mollie_slot(staat);
            if (!slot) return fout(slot.error());
            auto b = betaling_boeken(staat.db);
            if (!b) return fout(b.error());
            geboekt.insert(geboekt.end(), b->begin(), b->end());
        }
    }
    // Read last, so the invoice is shown with the bookings and withdrawals of this run.
    if (handle) {
        auto slot = mollie_slot(staat);
        if (!slot) return fout(slot.error());
        auto f = betaallinks_antwoord(staat.db, *handle);
        if (!f) return fout(f.error());
        antwoord["factuur"] = std::move(*f);
    }
    antwoord["geboekt"] = geboekt_json(geboekt);
    MollieUitkomst uit{{}, std::move(antwoord)};
    // One pair per booked link, so an invoice with two booked links appears twice.
    for (const auto& g : geboekt) uit.paren.emplace_back(g.cards_handle, g.klant_id);
    return uit;
}

}  // namespace vz
