// Step 35 -> 36: invoice schedules; scheduled invoices become drafts; legacy schedules taken
// over; the final form of the invoice-state view.

#include "opwaardering/factuurstand.h"
#include "opwaardering/migratie.h"
#include "opwaardering/stap_haken.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

namespace {

// Creates the schedule tables and the view, then makes two passes over existing data. The first
// renumbers each card with CardType 0 and CardStatus 5 through the hook `conceptnummer` and turns
// it into type 3, status 8. The second turns `cardplanning` rows with a known interval into
// `factuurplanning` rows, each tied to a fresh copy of its document from the hook
// `document_kopieren`. Both passes read their whole query into a vector before they write. A hook
// is demanded only when there is work for it, and the version is raised last.
constexpr std::string_view TABELLEN = R"(
CREATE TABLE factuurplanning (
  PlanningID INTEGER PRIMARY KEY,
  CardsHandle INTEGER NOT NULL UNIQUE REFERENCES cards (CardsHandle) ON DELETE CASCADE,
  Naam TEXT NOT NULL CHECK (Naam = trim(Naam) AND Naam <> '' AND length(Naam) <= 80),
  Eenheid TEXT NOT NULL CHECK (Eenheid IN ('dag', 'week', 'maand', 'jaar')),
  Elke INTEGER NOT NULL DEFAULT 1 CHECK (Elke BETWEEN 1 AND 99),
  Anker TEXT NOT NULL CHECK (date(Anker) = Anker),
  Stap INTEGER NOT NULL DEFAULT 0 CHECK (Stap >= 0),
  EindDatum TEXT CHECK (EindDatum IS NULL OR date(EindDatum) = EindDatum),
  MaxAantal INTEGER CHECK (MaxAantal IS NULL OR MaxAantal >= 1),
  EerderGemaakt INTEGER NOT NULL DEFAULT 0 CHECK (EerderGemaakt >= 0),
  Vooraf INTEGER NOT NULL DEFAULT 0 CHECK (Vooraf BETWEEN 0 AND 365),
  Achteraf INTEGER NOT NULL DEFAULT 0 CHECK (Achteraf IN (0, 1)),
  Gepauzeerd INTEGER NOT NULL DEFAULT 0 CHECK (Gepauzeerd IN (0, 1)),
  Opmerkingen TEXT NOT NULL DEFAULT '' CHECK (length(Opmerkingen) <= 1000),
  VeldorixCardsHandle INTEGER,
  AangemaaktOp TEXT NOT NULL,
  AangemaaktDoor TEXT NOT NULL DEFAULT '',
  GewijzigdOp TEXT,
  GewijzigdDoor TEXT NOT NULL DEFAULT ''
) STRICT;
CREATE TABLE factuurplanninggemaakt (
  ID INTEGER PRIMARY KEY,
  PlanningID INTEGER NOT NULL REFERENCES factuurplanning (PlanningID) ON DELETE CASCADE,
  Periode TEXT NOT NULL CHECK (date(Periode) = Periode),
  PeriodeTot TEXT NOT NULL CHECK (date(PeriodeTot) = PeriodeTot),
  CardsHandle INTEGER REFERENCES cards (CardsHandle) ON DELETE SET NULL,
  Overgeslagen INTEGER NOT NULL DEFAULT 0 CHECK (Overgeslagen IN (0, 1)),
  Moment TEXT NOT NULL,
  Door TEXT NOT NULL DEFAULT ''
) STRICT;
CREATE INDEX factuurplanninggemaakt_planning ON factuurplanninggemaakt (PlanningID, Periode);
CREATE INDEX factuurplanninggemaakt_card ON factuurplanninggemaakt (CardsHandle);
)";

// The position is the legacy interval code, so the order must not change: code 0 is every 1
// 'jaar', code 3 every 3 'maand', code 6 every 4 'week', code 8 every 1 'week'. The units must
// stay among those the CHECK on Eenheid accepts.
constexpr struct {
    int elke;
    const char* eenheid;
} INTERVALLEN[9] = {{1, "jaar"}, {6, "maand"}, {4, "maand"}, {3, "maand"}, {2, "maand"},
                    {1, "maand"}, {4, "week"},  {2, "week"},  {1, "week"}};

// Builds SQL that turns a legacy date into ISO text, or NULL when it is no usable date. Text must
// look like yyyy-mm-dd with a year after 1900. A number above 2 is a day count from 1899-12-30,
// shifted to a Julian day: 45000 gives 2023-03-15. Since the CASE has no ELSE, a 0 gives NULL. The
// expression `x` is pasted in several times, so it must be free of side effects.
std::string datum_expr(std::string_view x) {
    return fmt::format(
        "(CASE WHEN typeof({0}) = 'text' AND {0} GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' "
        "AND substr({0}, 1, 4) > '1900' THEN {1} "
        "WHEN typeof({0}) IN ('integer', 'real') AND {0} > 2 THEN date({0} + 2415018.5) END)",
        x, stap::iso_datum(fmt::format("substr({}, 1, 10)", x)));
}

}  // namespace

// Runs the draft pass before the schedule pass, and the second depends on it: a scheduled document
// that also has a `cardplanning` row is already a draft with its new number when it is read again
// and copied.
Uitkomst<Stapverslag> migratie_v36(Db& db, const StapHaken& haken) {
    const std::string L = "Ingeplande facturen (";
    if (auto r = stap::batch(db, TABELLEN, L + "tabellen): "); !r) return fout(r.error());
    db.cache_legen();
    if (auto r = stap::batch(db, "DROP VIEW IF EXISTS factuurstand;" + factuurstand_sql(), L + "view): "); !r)
        return fout(r.error());

    struct Gepland {
        std::int64_t handle, klant;
        std::optional<std::int64_t> bedrijf;
        std::string datum;
    };
    // Collected in full first, because the loop below updates the very columns this query filters
    // on. The sort by date and then handle fixes the order in which the numbers are handed out.
    std::vector<Gepland> gepland;
    {
        auto s = db.prepare("SELECT CardsHandle, KlantID, CompanyID, CardDatum FROM cards WHERE CardType = 0 AND "
                            "CardStatus = 5 ORDER BY CardDatum, CardsHandle");
        if (!s) return fout(L + "kopieën): " + s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(L + "kopieën): " + r.error());
            if (!*r) break;
            // NULL is accepted, but a date stored as a number stops the upgrade instead of being
            // misread as text.
            if (s->soort(3) != Kolomsoort::tekst && !s->is_null(3)) return fout(L + "kopieën): documentdatum is geen tekst");
            gepland.push_back({s->geheel(0), s->geheel(1), s->geheel_optie(2), s->tekst(3)});
        }
    }
    // Tested before the first update, so a missing hook leaves the documents as they were.
    if (!gepland.empty() && !haken.conceptnummer)
        return fout(L + "nummer): het nummeren van conceptfacturen is in deze versie nog niet beschikbaar");
    for (const auto& g : gepland) {
        ConceptnummerVraag v;
        v.bedrijf = g.bedrijf;
        v.datum = g.datum;
        {
            auto s = db.prepare("SELECT GeboorteDatum FROM klanten WHERE KlantID = ?1");
            if (!s) return fout(L + "klant): " + s.error());
            s->bind(1, g.klant);
            auto r = s->stap();
            if (!r) return fout(L + "klant): " + r.error());
            // An unknown customer or a NULL date of birth is no error; the field then keeps its
            // initial value.
            if (*r && !s->is_null(0)) v.geboortedatum = s->tekst(0);
        }
        if (g.bedrijf) {
            auto s = db.prepare("SELECT IFNULL(CompanyCardIdPrefix, '') FROM company WHERE CompanyID = ?1");
            if (!s) return fout(L + "bedrijf): " + s.error());
            s->bind(1, *g.bedrijf);
            auto r = s->stap();
            if (!r) return fout(L + "bedrijf): " + r.error());
            if (*r) v.prefix = s->tekst(0);
        }
        // The fallback year for a document whose date does not begin with a four-digit year.
        v.jaar = 2026;
        if (g.datum.size() >= 4) {
            try {
                std::size_t pos = 0;
                long long j = std::stoll(g.datum.substr(0, 4), &pos);
                // All four characters must be consumed: "2024-05-01" gives 2024, while "24-5"
                // stops after two and keeps the fallback. Text that is no number at all makes
                // stoll throw, which the empty catch turns into the same fallback.
                if (pos == 4) v.jaar = j;
            } catch (...) {
            }
        }
        // A number from 0 to 9999, drawn anew for each document and handed to the hook.
        auto w = stap::getal(db, L + "nummer): ", "SELECT abs(random()) % 10000");
        if (!w) return fout(w.error());
        v.willekeurig = *w;
        // Each draft is written before the next number is requested, so the hook can find the
        // numbers given out earlier in this loop in the database.
        auto nr = haken.conceptnummer(db, v);
        if (!nr) return fout(nr.error());
        if (auto r = stap::wijzig(db, L + "concept): ",
                                  "UPDATE cards SET CardType = 3, CardStatus = 8, CardID = ?2, FullCardID = ?3, "
                                  "GewijzigdOp = datetime('now', 'localtime'), GewijzigdDoor = 'VELDORIX ZEV' "
                                  "WHERE CardsHandle = ?1",
                                  g.handle, nr->first, nr->second);
            !r)
            return fout(r.error());
    }

    std::int64_t planningen = 0;
    auto heeft_cardplanning = stap::tabel(db, L + "tabellen): ", "cardplanning");
    if (!heeft_cardplanning) return fout(heeft_cardplanning.error());
    if (*heeft_cardplanning) {
        const auto pk = stap::kolommen(db, "cardplanning");
        auto p = [&](std::string_view n, std::string_view d) { return stap::kolom_of(pk, "p", n, d); };
        // The two dates have been through `datum_expr`, so they are either ISO text or absent. The
        // interval is optional because a NULL must remain distinct from code 0, which is a valid
        // interval.
        struct Oud {
            std::int64_t handle;
            std::string ref;
            std::optional<std::string> volgende, eind;
            std::optional<std::int64_t> interval;
            std::int64_t aantal, gedaan;
            std::string opm, nummer;
        };
        std::vector<Oud> oud;
        {
            // The join drops schedules whose document no longer exists. The last column is the
            // number used for naming: FullCardID, or CardID when that is empty.
            auto sql = fmt::format(
                "SELECT p.Cardshandle, trim(IFNULL(CAST({ref} AS TEXT), '')), {volg}, {eind}, CAST({iv} AS INTEGER), "
                "IFNULL(CAST({ac} AS INTEGER), 0), IFNULL(CAST({ad} AS INTEGER), 0), trim(IFNULL(CAST({opm} AS TEXT), '')), "
                "CASE WHEN IFNULL(c.FullCardID, '') = '' THEN CAST(c.CardID AS TEXT) ELSE c.FullCardID END "
                "FROM cardplanning p JOIN cards c ON c.CardsHandle = p.Cardshandle ORDER BY p.Cardshandle",
                fmt::arg("ref", p("Referentie", "''")), fmt::arg("volg", datum_expr(p("DateNextEvent", "0"))),
                fmt::arg("eind", datum_expr(p("DateEnd", "0"))), fmt::arg("iv", p("IngeplandInterval", "-1")),
                fmt::arg("ac", p("AddCount", "0")), fmt::arg("ad", p("AddCountAlreadyDone", "0")),
                fmt::arg("opm", p("Opmerkingen", "''")));
            auto s = db.prepare(sql);
            if (!s) return fout(L + "lezen): " + s.error());
            for (;;) {
                auto r = s->stap();
                if (!r) return fout(L + "lezen): " + r.error());
                if (!*r) break;
                oud.push_back({s->geheel(0), s->tekst(1), s->tekst_optie(2), s->tekst_optie(3), s->geheel_optie(4),
                               s->geheel(5), s->geheel(6), s->tekst(7), s->tekst(8)});
            }
        }
        // Taken from SQLite in the same ISO form as the other dates, so they can be compared as
        // plain strings.
        std::string vandaag;
        {
            auto s = db.prepare("SELECT date('now', 'localtime')");
            if (!s) return fout(L + "datum): " + s.error());
            auto r = s->stap();
            if (!r) return fout(L + "datum): " + r.error());
            vandaag = s->tekst(0);
        }
        for (const auto& o : oud) {
            // Codes outside 0 to 8, including the default -1, have no entry in INTERVALLEN, so the
            // row is passed over uncounted. This comes before the hook test, so a table with only
            // such rows does not need the hook.
            if (!o.interval || *o.interval < 0 || *o.interval > 8) continue;
            if (!haken.document_kopieren)
                return fout(L + "planning): het overnemen van factuurplanningen is in deze versie nog niet beschikbaar");
            const auto& iv = INTERVALLEN[*o.interval];
            std::string naam = o.ref.empty() ? fmt::format("Factuur {}", o.nummer) : o.ref;
            // Trimmed again after the cut, because cutting at 80 characters can leave a space at
            // the end, which the CHECK on Naam refuses.
            naam = stap::trim(stap::tekens_afkappen(naam, 80));
            std::string anker = o.volgende.value_or(vandaag);
            std::optional<std::int64_t> max;
            std::int64_t eerder = 0;
            std::optional<std::string> eind;
            // A count takes precedence over an end date. With `aantal` 12 and `gedaan` 15 the
            // limit is 12 and `eerder` is clamped to 12. Without a count, an end date before the
            // anchor is dropped, which leaves the schedule without a limit.
            if (o.aantal >= 1) {
                max = o.aantal;
                eerder = std::clamp<std::int64_t>(o.gedaan, 0, o.aantal);
            } else if (o.eind && *o.eind >= anker) {
                eind = o.eind;
            }
            // The schedule gets its own copy as its document; the original's handle is kept only
            // in VeldorixCardsHandle.
            auto kopie = haken.document_kopieren(db, o.handle, "VELDORIX ZEV");
            if (!kopie) return fout(kopie.error());
            // Stap starts at 0 because Anker already holds the next date due, or today when the
            // legacy row had none.
            auto r = stap::wijzig(db, L + "planning): ",
                                  "INSERT INTO factuurplanning (CardsHandle, Naam, Eenheid, Elke, Anker, EindDatum, MaxAantal, "
                                  "EerderGemaakt, Opmerkingen, VeldorixCardsHandle, Stap, AangemaaktOp, AangemaaktDoor) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 0, datetime('now', 'localtime'), 'VELDORIX')",
                                  *kopie, naam, std::string(iv.eenheid), iv.elke, anker, eind, max, eerder,
                                  stap::tekens_afkappen(o.opm, 1000), o.handle);
            if (!r) return fout(r.error());
            ++planningen;
        }
    }
    if (auto r = stap::versie(db, 36, L + "versie): "); !r) return fout(r.error());
    return Json{{"versie", 36}, {"planningen", planningen}, {"concepten", static_cast<std::int64_t>(gepland.size())}};
}

}  // namespace vz
