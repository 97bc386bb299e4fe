#include "etiketten/pakbon.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "document/formaat.h"
#include "etiketten/pakbonhtml.h"
#include "kern/argumenten.h"
#include "kern/cp1252.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr int HOOGUIT_KOPIEEN = 20;

int kopieen_begrensd(std::int64_t n) { return static_cast<int>(std::clamp<std::int64_t>(n, 1, HOOGUIT_KOPIEEN)); }

// An integer within the signed 64-bit range; a fraction, text or boolean is none.
std::optional<std::int64_t> geheel_getal(const Json& w) {
    if (w.is_number_unsigned()) {
        if (w.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(w.get<std::uint64_t>());
    }
    if (w.is_number_integer()) return w.get<std::int64_t>();
    return std::nullopt;
}

// The stored texts as valid UTF-8 (legacy rows may hold Windows-1252).
std::string tekst_kolom(const Stmt& s, int c) { return utf8_of_cp1252(kolom_als_tekst(s, c)); }

// One kind of slip's stored values, each in a column of its own. `vierkant` is empty for the
// warehouse slip, which has no tick-box setting.
struct Kolommen {
    std::string_view sortering, locatie, vierkant, kopieen;
};
constexpr Kolommen PAKBON_KOLOMMEN{"PrintSortOrderPakbon", "IsShowProductLocatieOnPakbon",
                                   "IsShowGeleverdPakbonVierkant", "DefaultPrintCopiesPakbon"};
constexpr Kolommen MAGAZIJNBON_KOLOMMEN{"PrintSortOrderMagazijnbon", "IsShowProductLocatieOnMagazijnbon", "",
                                        "DefaultPrintCopiesMagazijnbon"};

// Writes one column in the one row of its table (in every row, should there be more; none
// when the table is empty). The SQL is built from the constant names above only.
Uitkomst<void> schrijven(Db& db, std::string_view tabel, std::string_view kolom, std::int64_t waarde) {
    return db.uitvoeren("UPDATE " + std::string(tabel) + " SET " + std::string(kolom) + " = ?1", waarde);
}

Uitkomst<void> soort_opslaan(Db& db, const Json& args, const char* sleutel, const Kolommen& k) {
    if (!args.is_object()) return gelukt();
    auto i = args.find(sleutel);
    if (i == args.end() || !i->is_object()) return gelukt();
    const Json& s = *i;
    if (auto w = s.find("sortering"); w != s.end())
        if (auto v = pakbon_volgorde_van_naam(*w))
            if (auto r = schrijven(db, "reportsettings", k.sortering, static_cast<int>(*v)); !r) return r;
    if (auto w = s.find("locatie"); w != s.end() && w->is_boolean())
        if (auto r = schrijven(db, "reportsettings", k.locatie, w->get<bool>() ? 1 : 0); !r) return r;
    if (!k.vierkant.empty())
        if (auto w = s.find("vierkant"); w != s.end() && w->is_boolean())
            if (auto r = schrijven(db, "reportsettings", k.vierkant, w->get<bool>() ? 1 : 0); !r) return r;
    if (auto w = s.find("kopieen"); w != s.end())
        if (auto n = geheel_getal(*w))
            if (auto r = schrijven(db, "config", k.kopieen, kopieen_begrensd(*n)); !r) return r;
    return gelukt();
}

constexpr std::string_view INSTELLINGEN_SQL =
    "SELECT IFNULL(PrintSortOrderPakbon, 0), IFNULL(PrintSortOrderMagazijnbon, 0), "
    "IFNULL(IsShowProductLocatieOnPakbon, 1) <> 0, IFNULL(IsShowProductLocatieOnMagazijnbon, 1) <> 0, "
    "IFNULL(IsShowGeleverdPakbonVierkant, 0) <> 0 FROM reportsettings LIMIT 1";
constexpr std::string_view KOPIEEN_SQL =
    "SELECT IFNULL(DefaultPrintCopiesPakbon, 1), IFNULL(DefaultPrintCopiesMagazijnbon, 1) FROM config LIMIT 1";

// The customer of the document: its number and name.
constexpr std::string_view KLANT_SQL =
    "SELECT c.KlantID, k.Bedrijfsnaam, k.VolledigeNaam FROM cards c JOIN klanten k ON k.KlantID = c.KlantID "
    "WHERE c.CardsHandle = ?1";

}  // namespace

// The index cards_klant_datum (made by the completion of the schema) hands the customer's
// documents over newest first, so SQLite stops after the 200th that qualifies and counts the
// lines of those 200 only; the count is read from the index of countable lines alone.
//
// A quote or order confirmation that was turned into an order confirmation or invoice of the
// same customer (one that points back to it through CardsHandleToOfferte and is offered itself)
// is not offered: its goods are on that document, and ticking both would put them on the slips
// (and in a combined list) twice. The index cards_offerte is named: nearly every document has
// no source, so the statistics of ANALYZE make that index look useless and SQLite would walk
// the customer's documents (or all of them) once per row instead of one look-up.
const std::string_view PAKBON_DOCUMENTEN_SQL =
    "SELECT c.CardsHandle, c.FullCardID, c.CardID, c.CardType, c.CardDatum, (SELECT COUNT(*) FROM cardlines l "
    "WHERE l.CardsHandle = c.CardsHandle AND IFNULL(l.IsTextRegel, 0) = 0 AND IFNULL(l.CardLineType, 0) = 0 AND "
    "IFNULL(l.IsKortingRegel, 0) = 0 AND IFNULL(l.HideOnPrint, 0) = 0) FROM cards c WHERE c.KlantID = ?1 AND "
    "c.CardType IN (0, 1, 4) AND NOT (c.CardType = 0 AND IFNULL(c.CardStatus, 0) = 5) AND NOT EXISTS (SELECT 1 "
    "FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle) AND NOT (c.CardType IN (1, 4) AND EXISTS (SELECT 1 "
    "FROM cards d INDEXED BY cards_offerte WHERE d.CardsHandleToOfferte = c.CardsHandle AND d.CardsHandle <> "
    "c.CardsHandle AND d.KlantID = ?1 AND d.CardType IN (0, 4) AND NOT (d.CardType = 0 AND "
    "IFNULL(d.CardStatus, 0) = 5) AND NOT EXISTS (SELECT 1 FROM cardsindemaak dm WHERE dm.CardsHandle = "
    "d.CardsHandle))) ORDER BY c.CardDatum DESC, c.CardsHandle DESC LIMIT 200";

// The displayed status of up to 200 documents at once. A list of values, unlike a join or a
// subquery, is handed into the view's grouping, so the view works through those documents
// and their payments only; parameters left unbound (NULL) match nothing.
std::string_view pakbon_status_sql() {
    static const std::string sql = [] {
        std::string t =
            "SELECT s.CardsHandle, s.Status, st.StatusText FROM factuurstand s LEFT JOIN cardstatus st ON "
            "st.CardStatus = s.Status WHERE s.KlantID = ?1 AND s.CardsHandle IN (";
        for (int i = 0; i < PAKBON_HOOGUIT_DOCUMENTEN; ++i) t += (i ? ", ?" : "?") + std::to_string(i + 2);
        return t + ")";
    }();
    return sql;
}

namespace {

// The list holds invoices (and credit notes), quotes and order confirmations only.
std::string soortnaam(std::int64_t soort) {
    switch (soort) {
        case 0: return std::string(tekst({"Factuur", "Invoice", "Rechnung"}));
        case 1: return std::string(tekst({"Offerte", "Quote", "Angebot"}));
        case 4: return std::string(tekst({"Orderbevestiging", "Order confirmation", "Auftragsbestätigung"}));
        default: return {};
    }
}

// One document of the list as read, before its status is known.
struct Aangeboden {
    std::int64_t handle = 0, soort = 0, regels = 0;
    std::string nummer, datum;
    bool met_status = false;
    std::optional<std::int64_t> status;
    std::string status_tekst;
};

// Its reply object, filled in key order (a copy of a finished object costs less than eight
// look-ups and inserts).
Json aangeboden_json(Aangeboden&& d) {
    static const Json SJABLOON = [] {
        Json j = Json::object();
        for (const char* k : {"cardType", "cardsHandle", "datum", "nummer", "regels", "soort", "status", "statusTekst"})
            j[k] = nullptr;
        return j;
    }();
    Json j = SJABLOON;
    auto it = j.begin();  // the keys in byte order, as above
    *it++ = d.soort;
    *it++ = d.handle;
    *it++ = std::move(d.datum);
    *it++ = std::move(d.nummer);
    *it++ = d.regels;
    *it++ = soortnaam(d.soort);
    *it++ = d.status ? Json(*d.status) : Json(nullptr);
    *it = std::move(d.status_tekst);
    return j;
}

}  // namespace

std::optional<PakbonVolgorde> pakbon_volgorde_van_naam(const Json& w) {
    if (!w.is_string()) return std::nullopt;
    for (int i = 0; i <= 6; ++i) {
        auto v = static_cast<PakbonVolgorde>(i);
        if (w.get_ref<const std::string&>() == pakbon_volgorde_naam(v)) return v;
    }
    return std::nullopt;
}

PakbonInstellingen pakbon_instellingen_lezen(Db& db) {
    PakbonInstellingen i;
    auto lees = [&](std::string_view sql, auto&& vullen) {
        auto s = db.prepare(sql);
        if (!s) return;
        auto r = s->stap();
        if (r && *r) vullen(*s);
    };
    auto volgorde = [](std::int64_t index) { return static_cast<PakbonVolgorde>(std::clamp<std::int64_t>(index, 0, 6)); };
    lees(INSTELLINGEN_SQL, [&](const Stmt& s) {
        i.pakbon.sortering = volgorde(s.geheel(0));
        i.magazijnbon.sortering = volgorde(s.geheel(1));
        i.pakbon.locatie = s.geheel(2) != 0;
        i.magazijnbon.locatie = s.geheel(3) != 0;
        i.pakbon.vierkant = s.geheel(4) != 0;
    });
    lees(KOPIEEN_SQL, [&](const Stmt& s) {
        i.pakbon.kopieen = kopieen_begrensd(s.geheel(0));
        i.magazijnbon.kopieen = kopieen_begrensd(s.geheel(1));
    });
    i.werkbon = {PakbonVolgorde::volgorde, false, i.pakbon.vierkant, 1};
    return i;
}

Json pakbon_instellingen_json(const PakbonInstellingen& i) {
    auto naam = [](PakbonVolgorde v) { return std::string(pakbon_volgorde_naam(v)); };
    return Json{{"pakbon",
                 {{"sortering", naam(i.pakbon.sortering)},
                  {"locatie", i.pakbon.locatie},
                  {"vierkant", i.pakbon.vierkant},
                  {"kopieen", i.pakbon.kopieen}}},
                {"magazijnbon",
                 {{"sortering", naam(i.magazijnbon.sortering)},
                  {"locatie", i.magazijnbon.locatie},
                  {"kopieen", i.magazijnbon.kopieen}}},
                {"werkbon",
                 {{"sortering", naam(i.werkbon.sortering)},
                  {"locatie", i.werkbon.locatie},
                  {"vierkant", i.werkbon.vierkant},
                  {"kopieen", i.werkbon.kopieen}}}};
}

Uitkomst<Json> pakbon_instellingen_opslaan(Db& db, const Json& args) {
    if (auto r = soort_opslaan(db, args, "pakbon", PAKBON_KOLOMMEN); !r) return fout(r.error());
    if (auto r = soort_opslaan(db, args, "magazijnbon", MAGAZIJNBON_KOLOMMEN); !r) return fout(r.error());
    return pakbon_instellingen_json(pakbon_instellingen_lezen(db));
}

Uitkomst<Json> pakbon_documenten(Db& db, std::int64_t cards_handle) {
    auto weg = [&] {
        return fout(tekst_format({"Document {ch} bestaat niet (meer).", "Document {ch} no longer exists.",
                                  "Dokument {ch} gibt es nicht (mehr)."},
                                 {{"ch", std::to_string(cards_handle)}}));
    };
    std::int64_t klant_id = 0;
    std::string klant;
    {
        auto s = db.prepare(KLANT_SQL);
        if (!s) return weg();
        s->bind(1, cards_handle);
        auto r = s->stap();
        if (!r || !*r || s->soort(0) != Kolomsoort::geheel) return weg();
        klant_id = s->geheel(0);
        klant = witruimte_bijknippen(tekst_kolom(*s, 1));
        if (klant.empty()) klant = tekst_kolom(*s, 2);
    }

    auto s = db.prepare(PAKBON_DOCUMENTEN_SQL);
    if (!s) return fout(s.error());
    s->bind(1, klant_id);
    std::vector<Aangeboden> lijst;
    lijst.reserve(PAKBON_HOOGUIT_DOCUMENTEN);
    for (;;) {
        auto r = s->stap();
        // A failure part-way is the answer: a shorter list would look complete.
        if (!r) return fout(r.error());
        if (!*r) break;
        if (s->soort(0) != Kolomsoort::geheel || s->soort(3) != Kolomsoort::geheel) continue;
        Aangeboden d;
        d.handle = s->geheel(0);
        d.soort = s->geheel(3);
        d.regels = s->geheel(5);
        d.nummer = tekst_kolom(*s, 1);
        if (d.nummer.empty()) d.nummer = kolom_als_tekst(*s, 2);
        d.datum = datum_nl(kolom_als_tekst(*s, 4));
        lijst.push_back(std::move(d));
    }

    // The statuses, looked up by handle in the list's positions sorted by handle.
    std::vector<std::size_t> op_handle(lijst.size());
    for (std::size_t i = 0; i < lijst.size(); ++i) op_handle[i] = i;
    std::sort(op_handle.begin(), op_handle.end(),
              [&](std::size_t a, std::size_t b) { return lijst[a].handle < lijst[b].handle; });
    auto st = db.prepare(pakbon_status_sql());
    if (!st) return fout(st.error());
    st->bind(1, klant_id);
    for (std::size_t i = 0; i < lijst.size(); ++i) st->bind(static_cast<int>(i) + 2, lijst[i].handle);
    for (;;) {
        auto rs = st->stap();
        if (!rs) return fout(rs.error());
        if (!*rs) break;
        if (st->soort(0) != Kolomsoort::geheel) continue;
        const std::int64_t handle = st->geheel(0);
        auto p = std::lower_bound(op_handle.begin(), op_handle.end(), handle,
                                  [&](std::size_t a, std::int64_t h) { return lijst[a].handle < h; });
        if (p == op_handle.end() || lijst[*p].handle != handle) continue;
        Aangeboden& d = lijst[*p];
        // A status the list cannot read leaves the document out.
        const Kolomsoort status = st->soort(1);
        if (status != Kolomsoort::null && status != Kolomsoort::geheel) continue;
        d.met_status = true;
        if (status == Kolomsoort::geheel) d.status = st->geheel(1);
        d.status_tekst = tekst_kolom(*st, 2);
    }

    Json documenten = Json::array();
    auto& rijen = documenten.get_ref<Json::array_t&>();
    rijen.reserve(lijst.size());
    for (auto& d : lijst)
        if (d.met_status) rijen.push_back(aangeboden_json(std::move(d)));  // without a status row: not a document
    return Json{{"klantId", klant_id}, {"klant", std::move(klant)}, {"documenten", std::move(documenten)}};
}

void registreer_pakbon(ArmRegister& r) {
    using S = Slotvorm;
    r.opdracht({.naam = "pakbon_documenten",
                .args = {arg::geheel("cardsHandle")},
                .slot = S::handler,
                .arm = [](Opdracht& op) { return pakbon_documenten(op.db(), op.geheel("cardsHandle")); }});
    r.opdracht({.naam = "pakbon_instellingen",
                .slot = S::handler,
                .arm = [](Opdracht& op) -> Uitkomst<Json> {
                    return pakbon_instellingen_json(pakbon_instellingen_lezen(op.db()));
                }});
    // The settings' and the slips' other fields are the module's to read.
    r.opdracht({.naam = "pakbon_instellingen_opslaan",
                .slot = S::handler,
                .arm = [](Opdracht& op) { return pakbon_instellingen_opslaan(op.db(), op.args); }});
    r.opdracht({.naam = "pakbon_html",
                .args = {arg::lijst_optie("cardsHandles")},
                .slot = S::handler,
                .arm = [](Opdracht& op) {
                    // The whole numbers of the list, in order; anything else in it, or no list, is left out.
                    std::vector<std::int64_t> handles;
                    if (const Json& l = op.waarde("cardsHandles"); l.is_array())
                        for (const Json& h : l)
                            if (auto n = geheel_getal(h)) handles.push_back(*n);
                    return pakbon_html(op.db(), op.diensten, handles, op.args);
                }});
}

}  // namespace vz
