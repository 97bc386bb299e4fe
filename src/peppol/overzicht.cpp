#include "peppol/overzicht.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "db/hulp.h"
#include "db/staat.h"
#include "gebruikers/aanmelding.h"
#include "gebruikers/rechten.h"
#include "kern/argumenten.h"
#include "kern/jsontekst.h"
#include "kern/utf8.h"
#include "peppol/peppol_client.h"
#include "peppol/peppol_sleutels.h"
#include "uitgaven/peppolinbox.h"

namespace vz {

// The sendings' statement with `extra` columns after its own.
std::string verzendingen_sql(Db& db, std::string_view extra);

namespace {

// The document columns the sendings and the attempts share; {ch} names their invoice.
constexpr const char* DOCUMENT_KOLOMMEN =
    "c.CardsHandle IS NOT NULL, "
    "CASE WHEN IFNULL(c.FullCardID, '') = '' THEN CAST(c.CardID AS TEXT) ELSE c.FullCardID END, "
    "IFNULL(NULLIF(kl.Bedrijfsnaam, ''), kl.VolledigeNaam), c.TotaalBedragInclBTW, IFNULL(c.Valuta, ''), "
    "c.CompanyID";

std::string document_joins(std::string_view ch) {
    return " LEFT JOIN cards c ON c.CardsHandle = " + std::string(ch) +
           " LEFT JOIN klanten kl ON kl.KlantID = c.KlantID";
}

// Whether the action log has a "door" column, by the names of a statement over all its
// columns; a statement that fails means no.
bool actielog_heeft_door(Db& db) {
    auto s = db.prepare("SELECT * FROM cardactionlog LIMIT 0");
    if (!s) return false;
    for (int i = 0; i < s->kolommen(); ++i)
        if (naar_kleine_letters(s->kolomnaam(i)) == "door") return true;
    return false;
}

// What ordering and resolving need of an outgoing row, kept beside the row (a tree or its
// written text) so those steps read neither.
struct Volgorde {
    double tijd = 0;                       // a missing time counts as 0
    std::optional<std::int64_t> factuur;   // the invoice, when the row names one
    bool mislukt = false;                  // FAILED or GEWEIGERD
    bool opgelost = false;
    bool gekozen = true;                   // part of the answer (a first screenful reads more)
};

// The columns both statements give (see Bron).
enum Kolom {
    ID, HANDLE, MOMENT, MAP, REDEN, BERICHT, ADRES, DOOR,
    BESTAAT, NUMMER, RELATIE, BEDRAG, VALUTA, BEDRIJF, TIJD
};

// A row's day number (TIJD), none when it has none.
struct Dagnummer {
    bool er = false, geheel = false;
    std::int64_t g = 0;
    double d = 0;
};

Volgorde volgorde_lezen(const Stmt& s, const Dagnummer& t) {
    Volgorde v;
    if (t.er) v.tijd = t.geheel ? static_cast<double>(t.g) : t.d;
    if (!s.is_null(HANDLE)) v.factuur = s.geheel(HANDLE);
    const std::string_view map = s.is_null(MAP) ? std::string_view() : s.tekst_zicht(MAP);
    v.mislukt = map == "FAILED" || map == "GEWEIGERD";
    return v;
}

// One outgoing row as a tree.
struct Uitgaand {
    Volgorde v;
    Json rij;
};

// One outgoing row as its written text in a shared buffer: [begin, midden) the keys before
// "opgelost", [midden, eind) those after it (starting with its comma).
struct UitgaandeTekst {
    Volgorde v;
    std::size_t begin = 0, midden = 0, eind = 0;
};

Json tekst_of_leeg(const Stmt& s, int c) { return s.is_null(c) ? std::string() : s.tekst(c); }


}  // namespace

std::string peppol_verzendingen_sql(Db& db) { return verzendingen_sql(db, ""); }

std::string verzendingen_sql(Db& db, std::string_view extra) {
    // The action-log entry closest to the sending, within a thousandth of a day. SQLite cannot
    // order a subquery by a column of the outer query, so the smallest distance is found with
    // MIN over "distance as fixed-width text, then the name" (a distance below 0.001 always
    // prints as eleven characters) and the name cut off behind it: one lookup per sending.
    // Only a day number can lie near a log entry's: a sending with a text moment asks nothing
    // of the log.
    const std::string door =
        actielog_heeft_door(db)
            ? "CASE WHEN typeof(pc.DateCreate) IN ('integer', 'real') THEN "
              "(SELECT substr(MIN(printf('%.9f', ABS(a.EventDate - pc.DateCreate)) || a.Door), 12) "
              "FROM cardactionlog a INDEXED BY cardactionlog_card WHERE a.CardsHandle = pc.CardsHandle AND "
              "a.Category = 11 "
              "AND ABS(a.EventDate - pc.DateCreate) < 0.001) END"
            : "NULL";
    // The newest state row of the message (the last written), found once and joined. A text
    // moment comes as stored, without a day number: the reader gives it as datetime() would
    // and works out its day number (see Bron).
    return
        "SELECT pc.UniquePK, pc.CardsHandle, "
        "CASE WHEN typeof(pc.DateCreate) IN ('integer', 'real') THEN datetime(pc.DateCreate + 2415018.5) "
        "ELSE pc.DateCreate END, "
        "COALESCE(NULLIF(UPPER(TRIM(pi.InvoiceFolder)), ''), 'AANGEBODEN'), IFNULL(pi.DetailedStatus, ''), "
        "IFNULL(pc.InvoiceID, ''), IFNULL(pi.InvoiceRecipient, ''), IFNULL(" + door + ", ''), " +
        DOCUMENT_KOLOMMEN +
        ", CASE WHEN typeof(pc.DateCreate) IN ('integer', 'real') THEN pc.DateCreate END" + std::string(extra) +
        " FROM peppolcards pc LEFT JOIN peppolinvoices pi ON pi.rowid = "
        "(SELECT MAX(p2.rowid) FROM peppolinvoices p2 WHERE p2.InvoiceID = pc.InvoiceID)" +
        document_joins("pc.CardsHandle");
}

namespace {

// The statements over what went out: sendings and attempts give the same columns (id,
// invoice, moment, folder, reason, message, address, sender, the six document columns, the
// day number; see Kolom), the row's key prefix and its kind. A source whose moment comes as
// stored has it read as datetime() gives it (most are in that form already, and are not
// parsed again).
struct Bron {
    std::string sql;
    const char* voorvoegsel;
    const char* soort;
    bool moment_als_datumtijd = false;
    std::string rijen, facturen;  // a first screenful's values of ?1 and ?2 (see Kop)
};

// The row's moment: into `buffer` where the source's is read as datetime() gives it.
std::string_view moment_lezen(Db& db, const Stmt& s, const Bron& b, std::string& buffer) {
    if (b.moment_als_datumtijd) {
        datumkolom_lezen(db, s, MOMENT, Datumvorm::datumtijd, buffer);
        return buffer;
    }
    return s.is_null(MOMENT) ? std::string_view() : s.tekst_zicht(MOMENT);
}

// The row's day number: the statement's; for a source whose moment comes as stored and has
// none there (a text moment), that of the moment, as julianday(moment) - 2415018.5 gives it.
Dagnummer dagnummer_lezen(Db& db, const Stmt& s, const Bron& b) {
    Dagnummer t;
    if (!s.is_null(TIJD)) {
        t.er = true;
        t.geheel = s.soort(TIJD) == Kolomsoort::geheel;
        if (t.geheel) t.g = s.geheel(TIJD);
        else t.d = s.getal(TIJD);
        return t;
    }
    if (!b.moment_als_datumtijd || s.is_null(MOMENT)) return t;
    if (s.soort(MOMENT) == Kolomsoort::tekst && in_datumvorm(s.tekst_zicht(MOMENT), Datumvorm::datumtijd)) {
        t.er = true;
        t.d = dagnummer_van(s.tekst_zicht(MOMENT));
        return t;
    }
    auto q = db.prepare("SELECT julianday(?1) - 2415018.5");
    if (!q) return t;
    sqlite3_bind_value(q->ruw(), 1, sqlite3_column_value(s.ruw(), MOMENT));
    if (auto r = q->stap(); r && *r && !q->is_null(0)) {
        t.er = true;
        t.d = q->getal(0);
    }
    return t;
}

// A sending's day number as its row gives it (a text moment read as julianday() reads it).
constexpr const char* VERZENDING_TIJD =
    "CASE WHEN typeof(pc.DateCreate) IN ('integer', 'real') THEN pc.DateCreate ELSE julianday(pc.DateCreate) - "
    "2415018.5 END";
// The column a first screenful's statements give after their own: the row is one of the first.
constexpr int GEKOZEN = TIJD + 1;

// The rows of a first screenful, as JSON arrays to bind: the record numbers of the chosen
// sendings (?1 of their statement), their invoices (?2) and those of the chosen attempts (?1).
struct Kop {
    std::string verzendingen = "[]", facturen = "[]", pogingen = "[]";
};

// The first `n` rows of the whole list's order (newest first, a missing time as 0; at equal
// times sendings before attempts, each in the order of their record numbers, as the database
// gives them), chosen from their times alone in one pass over each table.
Uitkomst<Kop> kop_kiezen(Db& db, bool verzendingen, bool pogingen, std::int64_t n) {
    struct Rij {
        double tijd;
        int bron;
        std::int64_t id;
        std::optional<std::int64_t> factuur;
    };
    if (n <= 0) return Kop{};
    std::vector<Rij> rijen;
    // A sending's moment as stored; most texts are in datetime()'s form, whose day number is
    // worked out here as the rows do (dagnummer_van), the others are left to julianday().
    const auto tijd_van = [&](const Stmt& s) {
        switch (s.soort(2)) {
        case Kolomsoort::null: return 0.0;
        case Kolomsoort::geheel: return static_cast<double>(s.geheel(2));
        case Kolomsoort::getal: return s.getal(2);
        default: break;
        }
        if (s.soort(2) == Kolomsoort::tekst && in_datumvorm(s.tekst_zicht(2), Datumvorm::datumtijd))
            return dagnummer_van(s.tekst_zicht(2));
        auto q = db.prepare("SELECT julianday(?1) - 2415018.5");
        if (!q) return 0.0;
        sqlite3_bind_value(q->ruw(), 1, sqlite3_column_value(s.ruw(), 2));
        auto r = q->stap();
        return r && *r && !q->is_null(0) ? q->getal(0) : 0.0;
    };
    const auto lezen = [&](const std::string& sql, int bron) -> Uitkomst<void> {
        auto s = db.prepare(sql);
        if (!s) return fout(peppol_dbfout(s.error()));
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(peppol_dbfout(r.error()));
            if (!*r) return {};
            rijen.push_back({tijd_van(*s), bron, s->geheel(0), s->geheel_optie(1)});
        }
    };
    if (verzendingen)
        if (auto r = lezen("SELECT pc.rowid, pc.CardsHandle, pc.DateCreate FROM peppolcards pc", 0); !r)
            return fout(r.error());
    if (pogingen)
        if (auto r = lezen("SELECT p.ID, p.CardsHandle, julianday(p.Moment) - 2415018.5 FROM peppolpogingen p", 1); !r)
            return fout(r.error());
    const auto eerder = [](const Rij& a, const Rij& b) {
        if (a.tijd != b.tijd) return a.tijd > b.tijd;
        return a.bron != b.bron ? a.bron < b.bron : a.id < b.id;
    };
    const auto m = std::min<std::size_t>(rijen.size(), static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
    std::partial_sort(rijen.begin(), rijen.begin() + static_cast<std::ptrdiff_t>(m), rijen.end(), eerder);
    Json v = Json::array(), f = Json::array(), p = Json::array();
    for (std::size_t i = 0; i < m; ++i) {
        (rijen[i].bron == 0 ? v : p).push_back(rijen[i].id);
        if (rijen[i].bron == 0 && rijen[i].factuur) f.push_back(*rijen[i].factuur);
    }
    return Kop{v.dump(), f.dump(), p.dump()};
}

// With `kop`, the statements of a first screenful: its chosen rows, and every other sending of
// the chosen sendings' invoices, which decide whether a chosen failure was resolved; each
// row's last column says whether it is one of the chosen.
Uitkomst<std::vector<Bron>> uitgaande_bronnen(Db& db, std::optional<std::int64_t> eerste = std::nullopt) {
    std::map<std::string_view, bool> er;
    for (std::string_view tabel : {"peppolcards", "peppolinvoices", "peppolpogingen"}) {
        auto b = tabel_bestaat(db, tabel);
        if (!b) return fout(peppol_dbfout(b.error()));
        er[tabel] = *b;
    }
    const bool verzendingen = er["peppolcards"] && er["peppolinvoices"], pogingen = er["peppolpogingen"];
    const std::string pogingen_sql =
        std::string("SELECT p.ID, p.CardsHandle, substr(p.Moment, 1, 19), 'GEWEIGERD', p.Fout, '', '', p.Door, ") +
        DOCUMENT_KOLOMMEN + ", julianday(p.Moment) - 2415018.5";
    const std::string pogingen_van = " FROM peppolpogingen p" + document_joins("p.CardsHandle");
    std::vector<Bron> bronnen;
    if (!eerste) {
        if (verzendingen) bronnen.push_back({peppol_verzendingen_sql(db), "v", "verzonden", true, {}, {}});
        if (pogingen) bronnen.push_back({pogingen_sql + pogingen_van, "p", "poging", false, {}, {}});
        return bronnen;
    }
    auto kop = kop_kiezen(db, verzendingen, pogingen, *eerste);
    if (!kop) return fout(kop.error());
    if (verzendingen)
        bronnen.push_back({verzendingen_sql(db, ", pc.rowid IN (SELECT value FROM json_each(?1))") +
                               " WHERE pc.rowid IN (SELECT value FROM json_each(?1)) OR pc.CardsHandle IN (SELECT value "
                               "FROM json_each(?2)) ORDER BY pc.rowid",
                           "v", "verzonden", true, kop->verzendingen, kop->facturen});
    if (pogingen)
        bronnen.push_back({pogingen_sql + ", 1" + pogingen_van +
                               " WHERE p.ID IN (SELECT value FROM json_each(?1)) ORDER BY p.ID",
                           "p", "poging", false, kop->pogingen, {}});
    return bronnen;
}

// Steps through every source's rows; `rij(stmt, bron)` takes each. With `eerste`, those of a
// first screenful of that many rows (see uitgaande_bronnen).
template <class Rij>
Uitkomst<void> uitgaande_lezen(Db& db, Rij&& rij, std::optional<std::int64_t> eerste = std::nullopt) {
    auto bronnen = uitgaande_bronnen(db, eerste);
    if (!bronnen) return fout(bronnen.error());
    for (const auto& b : *bronnen) {
        auto s = db.prepare(b.sql);
        if (!s) return fout(peppol_dbfout(s.error()));
        if (!b.rijen.empty()) s->bind(1, b.rijen);
        if (!b.facturen.empty()) s->bind(2, b.facturen);
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(peppol_dbfout(r.error()));
            if (!*r) break;
            rij(*s, b);
        }
    }
    return {};
}

// The row as a tree, filled in key order with a hint, which spares the map its searches.
Json uitgaande_rij(Db& db, const Stmt& s, const Bron& b) {
    Json rij = Json::object();
    auto& o = rij.get_ref<Json::object_t&>();
    auto zet = [&](const char* sleutel, Json waarde) { o.emplace_hint(o.end(), sleutel, std::move(waarde)); };
    zet("adres", tekst_of_leeg(s, ADRES));
    zet("bedrag", s.is_null(BEDRAG) ? Json(nullptr) : Json(s.getal(BEDRAG)));
    zet("bedrijfId", s.is_null(BEDRIJF) ? Json(nullptr) : Json(s.geheel(BEDRIJF)));
    zet("bericht", tekst_of_leeg(s, BERICHT));
    zet("bestaat", !s.is_null(BESTAAT) && s.geheel(BESTAAT) != 0);
    zet("cardsHandle", s.is_null(HANDLE) ? Json(nullptr) : Json(s.geheel(HANDLE)));
    zet("door", tekst_of_leeg(s, DOOR));
    zet("map", tekst_of_leeg(s, MAP));
    std::string moment;
    zet("moment", std::string(moment_lezen(db, s, b, moment)));
    zet("nummer", tekst_of_leeg(s, NUMMER));
    zet("reden", tekst_of_leeg(s, REDEN));
    zet("relatie", tekst_of_leeg(s, RELATIE));
    zet("sleutel", b.voorvoegsel + std::to_string(s.geheel(ID)));
    zet("soort", b.soort);
    const Dagnummer t = dagnummer_lezen(db, s, b);
    zet("tijd", !t.er ? Json(nullptr) : t.geheel ? Json(t.g) : Json(t.d));
    zet("valuta", tekst_of_leeg(s, VALUTA));
    return rij;
}

// The same row written as its text, key for key as uitgaande_rij, but for "opgelost", which
// the caller writes between the two parts once all rows are known.
UitgaandeTekst uitgaande_rij_schrijven(Db& db, JsonSchrijver& w, const Stmt& s, const Bron& b,
                                      std::string& buffer) {
    auto tekst = [&](const char* sleutel, int c) {
        w.ruw(sleutel);
        w.tekst(s.is_null(c) ? std::string_view() : s.tekst_zicht(c));
    };
    auto geheel_of_null = [&](const char* sleutel, int c) {
        w.ruw(sleutel);
        if (s.is_null(c)) w.ruw("null");
        else w.geheel(s.geheel(c));
    };
    UitgaandeTekst u;
    u.begin = w.grootte();
    tekst("{\"adres\":", ADRES);
    w.ruw(",\"bedrag\":");
    if (s.is_null(BEDRAG)) w.ruw("null");
    else w.getal(s.getal(BEDRAG));
    geheel_of_null(",\"bedrijfId\":", BEDRIJF);
    tekst(",\"bericht\":", BERICHT);
    w.ruw(!s.is_null(BESTAAT) && s.geheel(BESTAAT) != 0 ? ",\"bestaat\":true" : ",\"bestaat\":false");
    geheel_of_null(",\"cardsHandle\":", HANDLE);
    tekst(",\"door\":", DOOR);
    tekst(",\"map\":", MAP);
    w.ruw(",\"moment\":");
    w.tekst(moment_lezen(db, s, b, buffer));
    tekst(",\"nummer\":", NUMMER);
    u.midden = w.grootte();
    tekst(",\"reden\":", REDEN);
    tekst(",\"relatie\":", RELATIE);
    w.ruw(",\"sleutel\":\"");
    w.ruw(b.voorvoegsel);  // a letter: nothing to escape
    w.geheel(s.geheel(ID));
    w.ruw("\",\"soort\":\"");
    w.ruw(b.soort);
    w.ruw('"');
    w.ruw(",\"tijd\":");
    const Dagnummer t = dagnummer_lezen(db, s, b);
    if (!t.er) w.ruw("null");
    else if (t.geheel) w.geheel(t.g);
    else w.getal(t.d);
    tekst(",\"valuta\":", VALUTA);
    w.ruw('}');
    u.eind = w.grootte();
    u.v = volgorde_lezen(s, t);
    return u;
}

// A failure is resolved when the same invoice went out later in a sending that did not fail.
// Then newest first: stable, so at equal times sendings stay before attempts; a NaN never
// reaches here (SQLite has none), so greater-than is a total order.
template <class Rij>
void opgelost_en_ordenen(std::vector<Rij>& rijen) {
    std::vector<std::pair<std::int64_t, double>> gelukt;
    for (const auto& r : rijen)
        if (!r.v.mislukt && r.v.factuur) gelukt.emplace_back(*r.v.factuur, r.v.tijd);
    std::sort(gelukt.begin(), gelukt.end());
    for (auto& r : rijen) {
        r.v.opgelost = false;
        if (r.v.mislukt && r.v.factuur) {
            // The greatest time among the invoice's good sendings decides.
            auto eind = std::upper_bound(gelukt.begin(), gelukt.end(),
                                         std::pair<std::int64_t, double>{*r.v.factuur, INFINITY});
            if (eind != gelukt.begin() && std::prev(eind)->first == *r.v.factuur)
                r.v.opgelost = std::prev(eind)->second > r.v.tijd;
        }
    }
    std::stable_sort(rijen.begin(), rijen.end(), [](const Rij& a, const Rij& b) { return a.v.tijd > b.v.tijd; });
}

Uitkomst<bool> ingesteld_bepalen(Db& db, const VoorgelezenSleutels& vooraf, const std::vector<PeppolBedrijf>& bedrijven) {
    auto er = tabel_bestaat(db, "peppol");
    if (!er) return fout(er.error());
    if (!*er) return false;
    for (const auto& b : bedrijven) {
        auto k = peppol_sleutel_lezen(db, vooraf, b.id);
        if (k && *k) return true;
    }
    return false;
}

Json bedrijven_lijst(const std::vector<PeppolBedrijf>& bedrijven) {
    Json lijst = Json::array();
    for (const auto& b : bedrijven) lijst.push_back(Json{{"id", b.id}, {"naam", b.naam}});
    return lijst;
}

}  // namespace

Uitkomst<Json> peppol_overzicht(Db& db, const VoorgelezenSleutels& vooraf) {
    std::vector<Uitgaand> uit;
    auto r = uitgaande_lezen(db, [&](const Stmt& s, const Bron& b) {
        uit.push_back({volgorde_lezen(s, dagnummer_lezen(db, s, b)), uitgaande_rij(db, s, b)});
    });
    if (!r) return fout(r.error());
    opgelost_en_ordenen(uit);
    Json uitlijst = Json::array();
    uitlijst.get_ref<Json::array_t&>().reserve(uit.size());
    for (auto& u : uit) {
        u.rij["opgelost"] = u.v.opgelost;
        uitlijst.push_back(std::move(u.rij));
    }

    auto in = peppolinbox_lijst(db);
    if (!in) return fout(in.error());
    auto bedrijven = peppol_bedrijven_lezen(db);
    if (!bedrijven) return fout(bedrijven.error());
    auto ingesteld = ingesteld_bepalen(db, vooraf, *bedrijven);
    if (!ingesteld) return fout(ingesteld.error());
    return Json{{"uit", std::move(uitlijst)},
                {"in", std::move(*in)},
                {"ingesteld", *ingesteld},
                {"bedrijven", bedrijven_lijst(*bedrijven)}};
}

namespace {

// The number of outgoing rows and of those that failed and were not resolved, over the whole
// list, as its rows would give them (a failure is resolved by a later sending of its invoice
// that did not fail).
Uitkomst<std::pair<std::int64_t, std::int64_t>> uit_totalen(Db& db) {
    std::map<std::string_view, bool> er;
    for (std::string_view tabel : {"peppolcards", "peppolinvoices", "peppolpogingen"}) {
        auto b = tabel_bestaat(db, tabel);
        if (!b) return fout(peppol_dbfout(b.error()));
        er[tabel] = *b;
    }
    std::string rijen;
    if (er["peppolcards"] && er["peppolinvoices"])
        rijen = std::string("SELECT pc.CardsHandle AS h, COALESCE(NULLIF(UPPER(TRIM(pi.InvoiceFolder)), ''), "
                            "'AANGEBODEN') IN ('FAILED', 'GEWEIGERD') AS f, IFNULL(") + VERZENDING_TIJD +
                ", 0) AS t FROM peppolcards pc LEFT JOIN peppolinvoices pi ON pi.rowid = (SELECT MAX(p2.rowid) FROM "
                "peppolinvoices p2 WHERE p2.InvoiceID = pc.InvoiceID)";
    if (er["peppolpogingen"])
        rijen += std::string(rijen.empty() ? "" : " UNION ALL ") +
                 "SELECT p.CardsHandle AS h, 1 AS f, IFNULL(julianday(p.Moment) - 2415018.5, 0) AS t FROM peppolpogingen p";
    if (rijen.empty()) return std::pair<std::int64_t, std::int64_t>{0, 0};
    auto s = db.prepare("WITH r AS MATERIALIZED (" + rijen +
                        "), g AS MATERIALIZED (SELECT h, MAX(t) AS t FROM r WHERE NOT f AND h IS NOT NULL GROUP BY h) "
                        "SELECT COUNT(*), TOTAL(r.f AND NOT IFNULL(g.t > r.t, 0)) FROM r LEFT JOIN g ON g.h = r.h");
    if (!s) return fout(peppol_dbfout(s.error()));
    auto r = s->stap();
    if (!r) return fout(peppol_dbfout(r.error()));
    return std::pair<std::int64_t, std::int64_t>{s->geheel(0), static_cast<std::int64_t>(s->getal(1))};
}

}  // namespace

Uitkomst<Json> peppol_overzicht_geschreven(Db& db, const VoorgelezenSleutels& vooraf, PeppolVerborgen verborgen,
                                           std::optional<std::int64_t> eerste, bool totalen) {
    // The rows' texts go into one buffer as they are read; ordering needs them all first.
    std::vector<UitgaandeTekst> uit;
    JsonSchrijver rijen(1 << 20);
    if (!verborgen.uit) {
        std::string moment;
        auto r = uitgaande_lezen(
            db,
            [&](const Stmt& s, const Bron& b) {
                uit.push_back(uitgaande_rij_schrijven(db, rijen, s, b, moment));
                if (eerste) uit.back().v.gekozen = s.geheel(GEKOZEN) != 0;
            },
            eerste);
        if (!r) return fout(r.error());
    }
    opgelost_en_ordenen(uit);
    std::optional<std::pair<std::int64_t, std::int64_t>> uittotalen;
    if (eerste && totalen && !verborgen.uit) {
        auto t = uit_totalen(db);
        if (!t) return fout(t.error());
        uittotalen = *t;
    }
    std::string in = "[]";
    if (!verborgen.in) {
        auto l = peppolinbox_lijst(db);
        if (!l) return fout(l.error());
        in = json_schrijven(*l);
    }
    auto bedrijven = peppol_bedrijven_lezen(db);
    if (!bedrijven) return fout(bedrijven.error());
    const std::string lijst = json_schrijven(bedrijven_lijst(*bedrijven));
    const auto ingesteld_er = ingesteld_bepalen(db, vooraf, *bedrijven);
    if (!ingesteld_er) return fout(ingesteld_er.error());
    const bool ingesteld = *ingesteld_er;

    const Json tekst = rijen.klaar();
    const std::string_view alles = geschreven_zicht(*geschreven_json(tekst));
    JsonSchrijver w(256 + lijst.size() + in.size() + alles.size() + uit.size() * 20);
    // The keys in the library's order: bedrijven, in, inVerborgen, ingesteld, uit, uitTotalen,
    // uitVerborgen.
    w.ruw("{\"bedrijven\":");
    w.ruw(lijst);
    w.ruw(",\"in\":");
    w.ruw(in);
    if (verborgen.in) w.ruw(",\"inVerborgen\":true");
    w.ruw(ingesteld ? ",\"ingesteld\":true" : ",\"ingesteld\":false");
    w.ruw(",\"uit\":[");
    bool eerst = true;
    for (const auto& u : uit) {
        if (!u.v.gekozen) continue;
        if (!eerst) w.ruw(',');
        eerst = false;
        w.ruw(alles.substr(u.begin, u.midden - u.begin));
        w.ruw(u.v.opgelost ? ",\"opgelost\":true" : ",\"opgelost\":false");
        w.ruw(alles.substr(u.midden, u.eind - u.midden));
    }
    w.ruw(']');
    if (uittotalen) {
        w.ruw(",\"uitTotalen\":{\"aantal\":");
        w.geheel(uittotalen->first);
        w.ruw(",\"mislukt\":");
        w.geheel(uittotalen->second);
        w.ruw('}');
    }
    if (verborgen.uit) w.ruw(",\"uitVerborgen\":true");
    w.ruw('}');
    return w.klaar();
}

void registreer_peppol_overzicht(ArmRegister& r) {
    // Thousands of rows: the answer goes out as written text, without the lists the caller
    // may not see.
    r.opdracht({.naam = "peppol_overzicht",
                .args = {arg::geheel_optie("eerste"), arg::vlag("totalen")},
                .slot = Slotvorm::fase,
                .sleutelbos = true,
                .arm = [](Opdracht& op) -> Uitkomst<Json> {
                    // Whether Peppol is set up needs the keys, read before the lock.
                    auto vooraf = peppol_sleutels_voorlezen(op.staat, op.diensten.sleutelbos);
                    if (!vooraf) return fout(vooraf.error());
                    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
                        auto actief = actieve_gebruiker_bestaat(db);
                        if (!actief) return fout(actief.error());
                        std::optional<Rechten> rol;
                        if (*actief)
                            if (auto g = sessie_gebruiker(op.staat.pad, op.aanroeper)) rol = rol_rechten_lezen(db, g->id);
                        return peppol_overzicht_geschreven(db, *vooraf, peppol_verborgen(*actief, rol),
                                                           op.geheel_optie("eerste"), op.waar("totalen"));
                    });
                }});
}

}  // namespace vz
