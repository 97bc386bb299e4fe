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

// The newest 200 are chosen from `cards` alone before anything else is read for them, so the
// lines are counted for those 200 only.
const std::string_view PAKBON_DOCUMENTEN_SQL =
    "SELECT x.CardsHandle, x.FullCardID, x.CardID, x.CardType, x.CardDatum, t.CardTypeText, (SELECT COUNT(*) "
    "FROM cardlines l WHERE l.CardsHandle = x.CardsHandle AND IFNULL(l.IsTextRegel, 0) = 0 AND "
    "IFNULL(l.CardLineType, 0) = 0 AND IFNULL(l.IsKortingRegel, 0) = 0 AND IFNULL(l.HideOnPrint, 0) = 0) FROM "
    "(SELECT c.CardsHandle, c.FullCardID, c.CardID, c.CardType, c.CardDatum FROM cards c WHERE c.KlantID = ?1 AND "
    "c.CardType IN (0, 1, 4) AND NOT (c.CardType = 0 AND IFNULL(c.CardStatus, 0) = 5) AND NOT EXISTS (SELECT 1 "
    "FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle) ORDER BY c.CardDatum DESC, c.CardsHandle DESC "
    "LIMIT 200) x LEFT JOIN cardtypes t ON t.CardType = x.CardType ORDER BY x.CardDatum DESC, x.CardsHandle DESC";

// The displayed status of one document. Asked per document with both keys, the view works
// through that one document and its payments; joined to the list it would first work through
// every document of the customer.
const std::string_view PAKBON_STATUS_SQL =
    "SELECT s.Status, st.StatusText FROM factuurstand s LEFT JOIN cardstatus st ON st.CardStatus = s.Status "
    "WHERE s.KlantID = ?1 AND s.CardsHandle = ?2";

namespace {

std::string soortnaam(std::int64_t soort, const Stmt& s, int kolom) {
    switch (soort) {
        case 0: return std::string(tekst({"Factuur", "Invoice", "Rechnung"}));
        case 1: return std::string(tekst({"Offerte", "Quote", "Angebot"}));
        case 4: return std::string(tekst({"Orderbevestiging", "Order confirmation", "Auftragsbestätigung"}));
        default: return tekst_kolom(s, kolom);
    }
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
    auto st = db.prepare(PAKBON_STATUS_SQL);
    if (!st) return fout(st.error());
    s->bind(1, klant_id);
    Json documenten = Json::array();
    for (;;) {
        auto r = s->stap();
        // A failure part-way is the answer: a shorter list would look complete.
        if (!r) return fout(r.error());
        if (!*r) break;
        if (s->soort(0) != Kolomsoort::geheel || s->soort(3) != Kolomsoort::geheel) continue;
        const std::int64_t handle = s->geheel(0);
        st->opnieuw().binden(klant_id, handle);
        auto rs = st->stap();
        if (!rs) return fout(rs.error());
        if (!*rs) continue;  // the view has no row for it: not a document to offer
        // A status the list cannot read leaves the document out.
        const Kolomsoort status = st->soort(0);
        if (status != Kolomsoort::null && status != Kolomsoort::geheel) continue;
        std::string nummer = tekst_kolom(*s, 1);
        if (nummer.empty()) nummer = kolom_als_tekst(*s, 2);
        const std::int64_t soort = s->geheel(3);
        documenten.push_back({{"cardsHandle", handle},
                              {"nummer", std::move(nummer)},
                              {"cardType", soort},
                              {"datum", datum_nl(kolom_als_tekst(*s, 4))},
                              {"soort", soortnaam(soort, *s, 5)},
                              {"status", status == Kolomsoort::null ? Json(nullptr) : Json(st->geheel(0))},
                              {"statusTekst", tekst_kolom(*st, 1)},
                              {"regels", s->geheel(6)}});
    }
    return Json{{"klantId", klant_id}, {"klant", std::move(klant)}, {"documenten", std::move(documenten)}};
}

void registreer_pakbon(ArmRegister& r) {
    r.exact("pakbon_documenten", [](Opdracht& op) {
        return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
            auto handle = arg_geheel_getal(op.args, "cardsHandle");
            if (!handle) return fout(handle.error());
            return pakbon_documenten(db, *handle);
        });
    });
    r.exact("pakbon_instellingen", [](Opdracht& op) {
        return op.vergrendeld(
            [](Db& db) -> Uitkomst<Json> { return pakbon_instellingen_json(pakbon_instellingen_lezen(db)); });
    });
    r.exact("pakbon_instellingen_opslaan", [](Opdracht& op) {
        return op.vergrendeld([&](Db& db) { return pakbon_instellingen_opslaan(db, op.args); });
    });
    r.exact("pakbon_html", [](Opdracht& op) {
        // The whole numbers of the list, in order; anything else in it, or no list, is left out.
        std::vector<std::int64_t> handles;
        if (op.args.is_object())
            if (auto l = op.args.find("cardsHandles"); l != op.args.end() && l->is_array())
                for (const Json& h : *l)
                    if (auto n = geheel_getal(h)) handles.push_back(*n);
        return op.vergrendeld([&](Db& db) { return pakbon_html(db, op.diensten, handles, op.args); });
    });
}

}  // namespace vz
