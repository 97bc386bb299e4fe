#include "woo/factureren.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <map>

#include <fmt/format.h>

#include "betalingen/betalingen.h"
#include "kern/argumenten.h"
#include "kern/kalender.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "verkoop/factuur_nieuw.h"
#include "verkoop/factuur_opslaan.h"
#include "verkoop/factuur_wissen.h"
#include "woo/afhandelen.h"
#include "woo/bestellingen.h"
#include "woo/factuurregels.h"
#include "woo/klantzoeken.h"
#include "woo/logboek.h"
#include "woo/verleggen.h"
#include "woo/winkel.h"

namespace vz {

namespace {

constexpr Drietal GEEN_IDS{"Kies een of meer bestellingen.", "Select one or more orders.",
                           "Wählen Sie eine oder mehrere Bestellungen."};
constexpr Drietal AL_GEFACTUREERD{"Bestelling #{b} is al gefactureerd ({f}).",
                                  "Order #{b} has already been invoiced ({f}).",
                                  "Bestellung #{b} wurde bereits abgerechnet ({f})."};
constexpr Drietal AFGEHANDELD{
    "Bestelling #{b} is als afgehandeld gemarkeerd (zonder factuur). Zet dat eerst terug.",
    "Order #{b} is marked as handled (without invoice). Undo that first.",
    "Bestellung #{b} ist als erledigt markiert (ohne Rechnung). Machen Sie das zuerst rückgängig."};
constexpr Drietal GEEN_VERKOOP{
    "Bestelling #{b} is in de winkel geannuleerd, terugbetaald of mislukt; die wordt niet gefactureerd.",
    "Order #{b} was cancelled, refunded or failed in the shop; it will not be invoiced.",
    "Bestellung #{b} wurde im Shop storniert, erstattet oder ist fehlgeschlagen; sie wird nicht abgerechnet."};
constexpr Drietal GEEN_REGELS{"Bestelling #{b} heeft geen regels.", "Order #{b} has no lines.",
                              "Bestellung #{b} hat keine Zeilen."};
constexpr Drietal GEEN_KLANT{
    "Bij bestelling #{b} is geen klant gevonden. Koppel een klant (of zet \"nieuwe klanten aanmaken\" aan).",
    "No customer was found for order #{b}. Link a customer (or turn on \"create new customers\").",
    "Für Bestellung #{b} wurde kein Kunde gefunden. Verknüpfen Sie einen Kunden (oder aktivieren Sie \"neue Kunden "
    "anlegen\")."};
constexpr Drietal CLAIM_WEG{"Bestelling #{b} wordt al gefactureerd (door een andere werkplek?).",
                            "Order #{b} is already being invoiced (by another workstation?).",
                            "Bestellung #{b} wird bereits abgerechnet (von einem anderen Arbeitsplatz?)."};
constexpr Drietal OPSLAAN_MISLUKT{"Bestelling #{b}: {e}", "Order #{b}: {e}", "Bestellung #{b}: {e}"};
constexpr Drietal LOG_FACTUUR{"Bestelling #{b} → factuur {f} voor {k} (klant {h})",
                              "Order #{b} → invoice {f} for {k} (customer {h})",
                              "Bestellung #{b} → Rechnung {f} für {k} (Kunde {h})"};
constexpr Drietal LOG_VERSCHIL{"Let op: het factuurtotaal (€ {f}) wijkt € {v} af van de winkel (€ {w}).",
                               "Note: the invoice total (€ {f}) differs € {v} from the shop (€ {w}).",
                               "Achtung: Die Rechnungssumme (€ {f}) weicht € {v} vom Shop (€ {w}) ab."};
constexpr Drietal LOG_BETALING{"Betaling niet geregistreerd: {e}", "Payment not registered: {e}",
                               "Zahlung nicht erfasst: {e}"};
constexpr Drietal LOG_MISLUKT{"Bestelling #{b} niet gefactureerd", "Order #{b} not invoiced",
                              "Bestellung #{b} nicht abgerechnet"};

// Shop statuses of an order that was never a sale, or no longer is one.
bool geen_verkoop(std::string_view status) {
    return status == "cancelled" || status == "refunded" || status == "failed" || status == "checkout-draft" ||
           status == "trash";
}

std::string vandaag(const Klok& klok) {
    const std::time_t nu = klok.nu_seconden();
    std::tm t{};
    localtime_r(&nu, &t);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &t);
    return buf;
}

// "%Y-%m-%d" plus whole days; '' when the date does not read as one or the result leaves the
// four-digit years.
std::string datum_plus_dagen(std::string_view datum, std::int64_t dagen) {
    if (datum.size() != 10 || datum[4] != '-' || datum[7] != '-') return {};
    auto deel = [&](std::size_t van, std::size_t lengte) -> std::optional<std::int64_t> {
        std::int64_t w = 0;
        const char* b = datum.data() + van;
        auto [p, ec] = std::from_chars(b, b + lengte, w);
        if (ec != std::errc{} || p != b + lengte) return std::nullopt;
        return w;
    };
    const auto j = deel(0, 4), m = deel(5, 2), d = deel(8, 2);
    if (!j || !m || !d || !is_kalenderdatum(*j, *m, *d)) return {};
    // Beyond a few million years the sum could overflow; no calendar of ours reaches there.
    if (dagen > 4'000'000 || dagen < -4'000'000) return {};
    const KalenderDatum u =
        datum_van_dagen(dagen_sinds_1970(*j, static_cast<unsigned>(*m), static_cast<unsigned>(*d)) + dagen);
    if (u.jaar < 1 || u.jaar > 9999) return {};
    return fmt::format("{:04}-{:02}-{:02}", u.jaar, u.maand, u.dag);
}

// Frees the order from a document that did not become its invoice, and throws the document
// away while it is still in creation. Both are best effort: the document's reference clears
// itself when the document goes.
void claim_vrijgeven(Db& db, std::int64_t bestelling, std::int64_t handle) {
    (void)db.uitvoeren("UPDATE woobestellingen SET CardsHandle = NULL WHERE ID = ?1 AND CardsHandle = ?2", bestelling,
                       handle);
    (void)factuur_weggooien(db, handle);
}

// Orders oldest first, by their date and then their number, so that invoice numbers rise with
// the order dates whatever order the list came in. Orders that cannot be read keep their place
// after the others; equal ones keep theirs among themselves.
void oudste_eerst(Db& db, std::vector<std::int64_t>& ids) {
    if (ids.size() < 2) return;
    struct Sleutel {
        bool gelezen = false;
        std::string datum;
        std::int64_t getal = 0;
        bool is_getal = false;
        std::string nummer;
    };
    std::map<std::int64_t, Sleutel> sleutels;
    for (const std::int64_t id : ids) {
        if (sleutels.contains(id)) continue;
        Sleutel k;
        if (auto s = db.prepare("SELECT Datum, Nummer FROM woobestellingen WHERE ID = ?1")) {
            s->bind(1, id);
            if (auto r = s->stap(); r && *r) {
                k.gelezen = true;
                k.datum = s->tekst(0);
                k.nummer = s->tekst(1);
                const char* b = k.nummer.data();
                auto [p, ec] = std::from_chars(b, b + k.nummer.size(), k.getal);
                k.is_getal = !k.nummer.empty() && ec == std::errc{} && p == b + k.nummer.size();
            }
            s->opnieuw();
        }
        sleutels.emplace(id, std::move(k));
    }
    std::stable_sort(ids.begin(), ids.end(), [&](std::int64_t x, std::int64_t y) {
        const Sleutel &a = sleutels[x], &b = sleutels[y];
        if (a.gelezen != b.gelezen) return a.gelezen;
        if (a.datum != b.datum) return a.datum < b.datum;
        // Order numbers are mostly whole numbers: 999 before 1000.
        if (a.is_getal && b.is_getal) return a.getal < b.getal;
        if (a.is_getal != b.is_getal) return a.is_getal;
        return a.nummer < b.nummer;
    });
}

struct GekozenKlant {
    std::int64_t id = 0;
    std::string hoe;
    bool nieuw = false;
};

// The order's lines, once it is known that the order may become an invoice.
Uitkomst<std::vector<WooBestelRegel>> factureerbare_regels(Db& db, std::int64_t bestelling, const WooBestellingKop& kop) {
    const Invullingen b{{"b", kop.nummer}};
    if (kop.factuur) {
        std::string f;
        if (auto s = db.prepare("SELECT IFNULL(FullCardID, '') FROM cards WHERE CardsHandle = ?1")) {
            s->bind(1, *kop.factuur);
            if (auto r = s->stap(); r && *r) f = s->tekst(0);
            s->opnieuw();
        }
        return fout(tekst_format(AL_GEFACTUREERD, {{"b", kop.nummer}, {"f", f}}));
    }
    if (kop.afgehandeld) return fout(tekst_format(AFGEHANDELD, b));
    if (geen_verkoop(kop.status)) return fout(tekst_format(GEEN_VERKOOP, b));
    auto regels = woo_bestelregels_laden(db, bestelling);
    if (!regels) return fout(regels.error());
    if (regels->empty()) return fout(tekst_format(GEEN_REGELS, b));
    return regels;
}

// The customer: the chosen one, the one linked to the order, one found by its details, or a new
// one when the shop makes them.
Uitkomst<GekozenKlant> klant_kiezen(Db& db, const WooWinkel& winkel, std::int64_t bestelling,
                                    const WooBestellingKop& kop, std::optional<std::int64_t> gekozen) {
    if (gekozen) {
        // Said plainly here, rather than as the foreign key's refusal further on.
        if (!klant_bestaat_woo(db, *gekozen)) return fout(klant_bestaat_niet_tekst());
        return GekozenKlant{*gekozen, "gekozen"};
    }
    if (kop.klant) return GekozenKlant{*kop.klant, "gekoppeld"};
    auto z = woo_klant_zoeken(db, winkel, bestelling);
    if (!z) return fout(z.error());
    if (*z) return GekozenKlant{(*z)->klant, (*z)->hoe};
    if (!winkel.klanten_aanmaken) return fout(tekst_format(GEEN_KLANT, {{"b", kop.nummer}}));
    // Committed on its own: the customer stays even when the invoice fails below.
    auto n = woo_klant_aanmaken(db, bestelling);
    if (!n) return fout(n.error());
    return GekozenKlant{*n, "nieuw", true};
}

// The new document claimed by the order, and what its header starts with.
struct Geclaimd {
    std::int64_t handle = 0;
    std::int64_t termijn = 0;
    std::string intro, afsluit;
    bool verlegd = false;
};

// The document and the claim on the order: both or neither.
Uitkomst<Geclaimd> document_claimen(Db& db, const WooWinkel& winkel, std::int64_t bestelling,
                                    const WooBestellingKop& kop, std::int64_t klant, bool binnen_eu,
                                    std::string_view door, std::string_view sessie) {
    Geclaimd g;
    Transactie tx(db);
    if (tx.beginfout()) return fout(woo_databasefout(*tx.beginfout()));
    if (auto v = woo_klant_vastleggen(db, winkel, bestelling, klant); !v) return fout(v.error());
    // Before the document: it takes reverse charge from its customer.
    if (binnen_eu)
        if (auto v = woo_klant_verleggen(db, klant); !v) return fout(woo_databasefout(v.error()));
    auto doc = nieuw_document(db, klant, 0, winkel.bedrijf, door);
    if (!doc) return fout(doc.error());
    auto h = arg_geheel_getal_optie(*doc, "cardsHandle");
    if (!h) return fout("cardsHandle");
    g.handle = *h;
    if (auto r = onaf_document_registreren(db, g.handle, sessie, std::nullopt); !r) return fout(r.error());
    if (auto c = db.uitvoeren("UPDATE woobestellingen SET CardsHandle = ?2 WHERE ID = ?1 AND CardsHandle IS NULL",
                              bestelling, g.handle);
        !c)
        return fout(woo_databasefout(c.error()));
    if (db.wijzigingen() == 0) return fout(tekst_format(CLAIM_WEG, {{"b", kop.nummer}}));
    // A term that cannot be read counts as none: the invoice is due at once.
    if (auto s = db.prepare("SELECT IFNULL(BetalingsTermijn, 0) FROM klanten WHERE KlantID = ?1")) {
        s->bind(1, klant);
        if (auto r = s->stap(); r && *r) g.termijn = s->geheel(0);
        s->opnieuw();
    }
    auto s = db.prepare(
        "SELECT IFNULL(IntroTekst, ''), IFNULL(AfsluitTekst, ''), IFNULL(IsBtwVerlegd, 0) <> 0 FROM cards "
        "WHERE CardsHandle = ?1");
    if (!s) return fout(woo_databasefout(s.error()));
    s->bind(1, g.handle);
    auto r = s->stap();
    if (!r) return fout(woo_databasefout(r.error()));
    if (*r) {
        g.intro = s->tekst(0);
        g.afsluit = s->tekst(1);
        g.verlegd = s->geheel(2) == 1;
    }
    s->opnieuw();
    if (auto c = tx.commit(); !c) return fout(woo_databasefout(c.error()));
    return g;
}

// The saved invoice's number and total.
struct Gefactureerd {
    std::string nummer;
    double totaal = 0;
};

Uitkomst<Gefactureerd> factuur_teruglezen(Db& db, std::int64_t handle) {
    Gefactureerd f;
    auto s = db.prepare("SELECT IFNULL(FullCardID, ''), IFNULL(TotaalBedragInclBTW, 0) FROM cards WHERE "
                        "CardsHandle = ?1");
    if (s) s->bind(1, handle);
    Uitkomst<bool> r = s ? s->stap() : Uitkomst<bool>(fout(s.error()));
    if (!r) return fout(r.error());
    if (*r) {
        f.nummer = s->tekst(0);
        f.totaal = s->getal(1);
    }
    s->opnieuw();
    return f;
}

// The payment of a paid order, in the same transaction as the invoice; `betaalfout` says why it
// was refused.
struct Betaling {
    Json betaling = nullptr;
    std::string betaalfout;
};

Betaling betaling_boeken(Db& db, const WooBestellingKop& kop, std::int64_t handle, double totaal, bool wijkt_af) {
    Betaling b;
    if ((kop.status == "completed" || kop.status == "processing") && kop.betaald_op) {
        const std::string via = tekens_afkappen(kop.betaalwijze.empty() ? "WooCommerce" : kop.betaalwijze, 50);
        const Json bedrag = wijkt_af ? Json(std::max(0.0, std::min(kop.totaal, totaal))) : Json(nullptr);
        auto p = betaling_registreren(
            db, {{"cardsHandle", handle}, {"datum", kop.betaald_op->substr(0, 10)}, {"via", via}, {"bedrag", bedrag}});
        if (p) {
            b.betaling = {{"ok", true}, {"via", via}};
        } else {
            b.betaalfout = p.error();
            b.betaling = {{"ok", false}, {"fout", p.error()}};
        }
    }
    return b;
}

void factuur_loggen(Db& db, const WooWinkel& winkel, const WooBestellingKop& kop, const GekozenKlant& klant,
                    const Gefactureerd& f, double verschil, bool wijkt_af, const std::string& betaalfout,
                    std::string_view door) {
    std::vector<std::string> regels_log{tekst_format(
        LOG_FACTUUR, {{"b", kop.nummer}, {"f", f.nummer}, {"k", woo_klantnaam(db, klant.id)},
                      {"h", woo_koppelwijze_tekst(klant.hoe)}})};
    if (wijkt_af)
        regels_log.push_back(tekst_format(LOG_VERSCHIL, {{"f", woo_bedrag_komma(f.totaal)},
                                                         {"v", woo_bedrag_komma(verschil)},
                                                         {"w", woo_bedrag_komma(kop.totaal)}}));
    if (!betaalfout.empty()) regels_log.push_back(tekst_format(LOG_BETALING, {{"e", betaalfout}}));
    woo_logboek_schrijven(db, winkel.id, datumtijd_tekst(), "factuur", true, 1, regels_log.front(), regels_log, door);
}

}  // namespace

Uitkomst<Json> woo_bestelling_factureren(Db& db, std::int64_t bestelling, std::optional<std::int64_t> gekozen,
                                         std::string_view door, std::string_view sessie, const Klok& klok) {
    auto kop = woo_bestelling_laden(db, bestelling);
    if (!kop) return fout(kop.error());
    auto winkel = woo_winkel_laden(db, kop->winkel);
    if (!winkel) return fout(winkel.error());
    auto regels = factureerbare_regels(db, bestelling, *kop);
    if (!regels) return fout(regels.error());
    auto klant = klant_kiezen(db, *winkel, bestelling, *kop, gekozen);
    if (!klant) return fout(klant.error());
    auto lijnen = woo_regels_naar_factuur(db, *winkel, *regels, kop->prijzen_incl_btw);
    if (!lijnen) return fout(lijnen.error());
    const bool binnen_eu = woo_verlegd_binnen_eu(db, bestelling, winkel->bedrijf);
    auto claim = document_claimen(db, *winkel, bestelling, *kop, klant->id, binnen_eu, door, sessie);
    if (!claim) return fout(claim.error());
    const std::int64_t handle = claim->handle;

    const std::string datum = winkel->factuur_datum == "vandaag" ? vandaag(klok) : kop->datum.substr(0, 10);
    Json body = {{"kop",
                  {{"datum", datum},
                   {"vervaldatum", datum_plus_dagen(datum, claim->termijn)},
                   {"ordernummer", kop->nummer},
                   {"intro", std::move(claim->intro)},
                   {"afsluit", std::move(claim->afsluit)},
                   {"verlegd", claim->verlegd},
                   {"regelsIncl", kop->prijzen_incl_btw}}},
                 {"regels", std::move(*lijnen)}};

    // The save, the payment and the log row commit together; the payment has a savepoint of
    // its own, so its refusal leaves the invoice.
    Transactie tx(db);
    if (tx.beginfout()) {
        claim_vrijgeven(db, bestelling, handle);
        return fout(woo_databasefout(*tx.beginfout()));
    }
    if (auto o = document_opslaan(db, handle, body, door); !o) {
        tx.rollback();
        claim_vrijgeven(db, bestelling, handle);
        return fout(tekst_format(OPSLAAN_MISLUKT, {{"b", kop->nummer}, {"e", o.error()}}));
    }
    // The invoice is saved: when its number and total cannot be read back, it stays (with its
    // claim) and only this order's report fails.
    auto f = factuur_teruglezen(db, handle);
    if (!f) {
        (void)tx.commit();
        return fout(woo_databasefout(f.error()));
    }
    const double verschil = std::round((f->totaal - kop->totaal) * 100.0) / 100.0;
    const bool wijkt_af = std::fabs(verschil) >= 0.01;
    Betaling betaling = betaling_boeken(db, *kop, handle, f->totaal, wijkt_af);
    factuur_loggen(db, *winkel, *kop, *klant, *f, verschil, wijkt_af, betaling.betaalfout, door);

    if (auto c = tx.commit(); !c) {
        claim_vrijgeven(db, bestelling, handle);
        return fout(woo_databasefout(c.error()));
    }
    return Json{{"id", bestelling},        {"nummer", kop->nummer},   {"cardsHandle", handle},
                {"fullCardId", f->nummer}, {"klantId", klant->id},    {"klantNieuw", klant->nieuw},
                {"hoe", klant->hoe},       {"verschil", verschil},    {"betaling", std::move(betaling.betaling)},
                {"totaal", f->totaal}};
}

Uitkomst<Json> woo_factureren(Opdracht& op) {
    std::vector<std::int64_t> ids = woo_ids(op.waarde("ids"));
    if (ids.empty()) return fout(std::string(tekst(GEEN_IDS)));
    // A chosen customer belongs to one order only.
    const std::optional<std::int64_t> gekozen =
        ids.size() == 1 ? op.geheel_optie("klantId") : std::nullopt;

    // Held for the whole batch: no other opdracht runs between the orders.
    Db& db = op.db();
    oudste_eerst(db, ids);
    Json gemaakt = Json::array(), fouten = Json::array();
    for (const std::int64_t id : ids) {
        auto r = woo_bestelling_factureren(db, id, gekozen, op.aanroeper.naam, op.aanroeper.sessie, op.diensten.klok);
        if (r) {
            op.melden("factuur", (*r)["cardsHandle"].get<std::int64_t>(), true);
            op.melden("klant", (*r)["klantId"].get<std::int64_t>(), (*r)["klantNieuw"].get<bool>());
            gemaakt.push_back(std::move(*r));
            continue;
        }
        if (auto kop = woo_bestelling_laden(db, id))
            woo_logboek_schrijven(db, kop->winkel, datumtijd_tekst(), "factuur", false, 0,
                                  tekst_format(LOG_MISLUKT, {{"b", kop->nummer}}), {r.error()}, op.aanroeper.naam);
        fouten.push_back({{"id", id}, {"fout", r.error()}});
    }
    op.melden("woo", 0);
    return Json{{"gemaakt", std::move(gemaakt)}, {"fouten", std::move(fouten)}};
}

}  // namespace vz
