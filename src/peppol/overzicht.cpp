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

#include "db/hulp.h"
#include "db/staat.h"
#include "gebruikers/aanmelding.h"
#include "gebruikers/rechten.h"
#include "kern/utf8.h"
#include "peppol/peppol_client.h"
#include "peppol/peppol_sleutels.h"
#include "uitgaven/peppolinbox.h"

namespace vz {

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

// One outgoing row with what ordering and resolving need, kept beside the JSON so those steps
// read no JSON members.
struct Uitgaand {
    Json rij;
    double tijd = 0;                       // a missing time counts as 0
    std::optional<std::int64_t> factuur;   // the invoice, when the row names one
    bool mislukt = false;                  // FAILED or GEWEIGERD
};

Uitgaand uitgaand(Json rij, const Stmt& s, int handle, int tijd) {
    Uitgaand u;
    if (!s.is_null(tijd)) u.tijd = s.getal(tijd);
    if (!s.is_null(handle)) u.factuur = s.geheel(handle);
    const auto& map = rij["map"];
    u.mislukt = map == "FAILED" || map == "GEWEIGERD";
    u.rij = std::move(rij);
    return u;
}

Json getal_of_null(const Stmt& s, int c) {
    if (s.is_null(c)) return nullptr;
    if (s.soort(c) == Kolomsoort::geheel) return s.geheel(c);
    return s.getal(c);
}

Json tekst_of_leeg(const Stmt& s, int c) { return s.is_null(c) ? std::string() : s.tekst(c); }


}  // namespace

std::string peppol_verzendingen_sql(Db& db) {
    // The action-log entry closest to the sending, within a thousandth of a day. SQLite cannot
    // order a subquery by a column of the outer query, so the smallest distance is found with
    // MIN over "distance as fixed-width text, then the name" (a distance below 0.001 always
    // prints as eleven characters) and the name cut off behind it: one lookup per sending.
    const std::string door =
        actielog_heeft_door(db)
            ? "(SELECT substr(MIN(printf('%.9f', ABS(a.EventDate - pc.DateCreate)) || a.Door), 12) "
              "FROM cardactionlog a WHERE a.CardsHandle = pc.CardsHandle AND a.Category = 11 "
              "AND typeof(pc.DateCreate) IN ('integer', 'real') AND ABS(a.EventDate - pc.DateCreate) < 0.001)"
            : "NULL";
    // The newest state row of the message (the last written), found once and joined.
    return
        "SELECT pc.UniquePK, pc.CardsHandle, "
        "CASE WHEN typeof(pc.DateCreate) IN ('integer', 'real') THEN datetime(pc.DateCreate + 2415018.5) "
        "ELSE datetime(pc.DateCreate) END, "
        "COALESCE(NULLIF(UPPER(TRIM(pi.InvoiceFolder)), ''), 'AANGEBODEN'), IFNULL(pi.DetailedStatus, ''), "
        "IFNULL(pc.InvoiceID, ''), IFNULL(pi.InvoiceRecipient, ''), IFNULL(" + door + ", ''), " +
        DOCUMENT_KOLOMMEN +
        ", CASE WHEN typeof(pc.DateCreate) IN ('integer', 'real') THEN pc.DateCreate "
        "ELSE julianday(pc.DateCreate) - 2415018.5 END "
        "FROM peppolcards pc LEFT JOIN peppolinvoices pi ON pi.rowid = "
        "(SELECT MAX(p2.rowid) FROM peppolinvoices p2 WHERE p2.InvoiceID = pc.InvoiceID)" +
        document_joins("pc.CardsHandle");
}

namespace {

// Reads sendings or attempts: both statements give the same columns (id, invoice, moment,
// folder, reason, message, address, sender, the six document columns, the day number). The
// row object is filled in key order with a hint, which spares the map its searches: the
// overview builds tens of thousands of them.
Uitkomst<void> uitgaande_lezen(Db& db, const std::string& sql, const char* voorvoegsel, const char* soort,
                               std::vector<Uitgaand>& uit) {
    auto s = db.prepare(sql);
    if (!s) return fout(peppol_dbfout(s.error()));
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(peppol_dbfout(r.error()));
        if (!*r) break;
        Json rij = Json::object();
        auto& o = rij.get_ref<Json::object_t&>();
        auto zet = [&](const char* sleutel, Json waarde) { o.emplace_hint(o.end(), sleutel, std::move(waarde)); };
        zet("adres", tekst_of_leeg(*s, 6));
        zet("bedrag", s->is_null(11) ? Json(nullptr) : Json(s->getal(11)));
        zet("bedrijfId", s->is_null(13) ? Json(nullptr) : Json(s->geheel(13)));
        zet("bericht", tekst_of_leeg(*s, 5));
        zet("bestaat", !s->is_null(8) && s->geheel(8) != 0);
        zet("cardsHandle", s->is_null(1) ? Json(nullptr) : Json(s->geheel(1)));
        zet("door", tekst_of_leeg(*s, 7));
        zet("map", tekst_of_leeg(*s, 3));
        zet("moment", tekst_of_leeg(*s, 2));
        zet("nummer", tekst_of_leeg(*s, 9));
        zet("reden", tekst_of_leeg(*s, 4));
        zet("relatie", tekst_of_leeg(*s, 10));
        zet("sleutel", voorvoegsel + std::to_string(s->geheel(0)));
        zet("soort", soort);
        zet("tijd", getal_of_null(*s, 14));
        zet("valuta", tekst_of_leeg(*s, 12));
        uit.push_back(uitgaand(std::move(rij), *s, 1, 14));
    }
    return {};
}

// A failure is resolved when the same invoice went out later in a sending that did not fail.
void opgelost_bepalen(std::vector<Uitgaand>& rijen) {
    std::vector<std::pair<std::int64_t, double>> gelukt;
    for (const auto& r : rijen)
        if (!r.mislukt && r.factuur) gelukt.emplace_back(*r.factuur, r.tijd);
    std::sort(gelukt.begin(), gelukt.end());
    for (auto& r : rijen) {
        bool opgelost = false;
        if (r.mislukt && r.factuur) {
            // The greatest time among the invoice's good sendings decides.
            auto eind = std::upper_bound(gelukt.begin(), gelukt.end(),
                                         std::pair<std::int64_t, double>{*r.factuur, INFINITY});
            if (eind != gelukt.begin() && std::prev(eind)->first == *r.factuur) opgelost = std::prev(eind)->second > r.tijd;
        }
        r.rij["opgelost"] = opgelost;
    }
}

bool ingesteld_bepalen(Db& db, const Sleutelbos& bos, const std::vector<PeppolBedrijf>& bedrijven) {
    // A probe that fails counts as present: reading the keys then finds none.
    if (!tabel_bestaat(db, "peppol").value_or(true)) return false;
    for (const auto& b : bedrijven) {
        auto k = peppol_sleutel_lezen(db, bos, b.id);
        if (k && *k) return true;
    }
    return false;
}

}  // namespace

Uitkomst<Json> peppol_overzicht(Db& db, const Sleutelbos& bos) {
    std::vector<Uitgaand> uit;
    std::map<std::string_view, bool> er;
    for (std::string_view tabel : {"peppolcards", "peppolinvoices", "peppolpogingen"}) {
        auto b = tabel_bestaat(db, tabel);
        if (!b) return fout(peppol_dbfout(b.error()));
        er[tabel] = *b;
    }
    if (er["peppolcards"] && er["peppolinvoices"])
        if (auto r = uitgaande_lezen(db, peppol_verzendingen_sql(db), "v", "verzonden", uit); !r) return fout(r.error());
    if (er["peppolpogingen"]) {
        const std::string sql =
            std::string("SELECT p.ID, p.CardsHandle, substr(p.Moment, 1, 19), 'GEWEIGERD', p.Fout, '', '', p.Door, ") +
            DOCUMENT_KOLOMMEN + ", julianday(p.Moment) - 2415018.5 FROM peppolpogingen p" + document_joins("p.CardsHandle");
        if (auto r = uitgaande_lezen(db, sql, "p", "poging", uit); !r) return fout(r.error());
    }
    opgelost_bepalen(uit);
    // Stable, so at equal times sendings stay before attempts; a NaN never reaches here
    // (SQLite has none), so greater-than is a total order.
    std::stable_sort(uit.begin(), uit.end(), [](const Uitgaand& a, const Uitgaand& b) { return a.tijd > b.tijd; });
    Json uitlijst = Json::array();
    uitlijst.get_ref<Json::array_t&>().reserve(uit.size());
    for (auto& u : uit) uitlijst.push_back(std::move(u.rij));

    auto in = peppolinbox_lijst(db);
    if (!in) return fout(in.error());
    auto bedrijven = peppol_bedrijven_lezen(db);
    if (!bedrijven) return fout(bedrijven.error());
    Json lijst = Json::array();
    for (const auto& b : *bedrijven) lijst.push_back(Json{{"id", b.id}, {"naam", b.naam}});
    return Json{{"uit", std::move(uitlijst)},
                {"in", std::move(*in)},
                {"ingesteld", ingesteld_bepalen(db, bos, *bedrijven)},
                {"bedrijven", std::move(lijst)}};
}

void registreer_peppol_overzicht(ArmRegister& r) {
    r.exact("peppol_overzicht", [](Opdracht& op) -> Uitkomst<Json> {
        auto slot = peppol_staat_vergrendelen(op.staat);
        if (!slot) return fout(slot.error());
        Db& db = op.staat.db;
        auto a = peppol_overzicht(db, op.diensten.sleutelbos);
        if (!a) return a;
        auto actief = actieve_gebruiker_bestaat(db);
        if (!actief) return fout(actief.error());
        std::optional<Rechten> rol;
        if (*actief)
            if (auto g = sessie_gebruiker(op.staat.pad, op.aanroeper)) rol = rol_rechten_lezen(db, g->id);
        return peppol_overzicht_filteren(*actief, rol, std::move(*a));
    });
}

}  // namespace vz
