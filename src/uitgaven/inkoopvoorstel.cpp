/*
 * Fills the blank expense form from a purchase invoice and returns it as a proposal; the SQL here
 * only reads. Both routes meet in uitgave_uit_inkoopfactuur: recognised invoices come in directly,
 * and received e-invoices through peppolinbox_boek, which parses the stored XML and adds an
 * attachment. The company and supplier are settled first, because the title, the search for a
 * duplicate, the cost centre and the VAT treatment depend on them.
 */
#include "uitgaven/inkoopvoorstel.h"

#include <cmath>

#include "db/hulp.h"
#include "kern/base64.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "uitgaven/peppolinbox.h"
#include "uitgaven/uitgaven.h"
#include "verkoop/berekening.h"
#include "verkoop/factuur_bewerk.h"

namespace vz {

namespace {

// The finished title is also what the duplicate search compares, so other wording no longer
// matches expenses titled with the old one.
constexpr Drietal TITEL{"Factuur {n} van {l}", "Invoice {n} from {l}", "Rechnung {n} von {l}"};
constexpr Drietal REGEL_OMSCHRIJVING{"{o}, btw {p}", "{o}, VAT {p}", "{o}, MwSt. {p}"};
constexpr Drietal REGEL_FACTUUR{"Factuur {n}, btw {p}", "Invoice {n}, VAT {p}", "Rechnung {n}, MwSt. {p}"};
constexpr Drietal NIET_IN_INBOX{"Deze factuur staat niet (meer) in de inbox.", "This invoice is no longer in the inbox.",
                                "Diese Rechnung ist nicht (mehr) im Posteingang."};
constexpr Drietal GEEN_UBL{"Van deze factuur is de e-factuur (UBL) niet bewaard.",
                           "The e-invoice (UBL) of this invoice was not saved.",
                           "Von dieser Rechnung wurde die E-Rechnung (UBL) nicht gespeichert."};
// This name and the one with a number serve as the subject of the message when memory runs out.
constexpr Drietal E_FACTUUR{"De e-factuur", "The e-invoice", "Die E-Rechnung"};
constexpr Drietal E_FACTUUR_NUMMER{"De e-factuur {n}", "The e-invoice {n}", "Die E-Rechnung {n}"};
constexpr Drietal GEEN_FACTUUR{"Dit is geen factuur maar een {s}.", "This is not an invoice but a {s}.",
                               "Dies ist keine Rechnung, sondern ein {s}."};

auto dbfout(const std::string& e) { return fout(inkoopfactuur_dbfout(e)); }

// Cents, half away from zero, clamped to the 64-bit range (NaN gives 0).
double op_centen(double x) { return static_cast<double>(verzadigd(std::round(x * 100))) / 100; }

// Returns its own copy, so the result does not depend on the text it was cut from.
std::string bijgeknipt(std::string_view s) { return std::string(witruimte_bijknippen(s)); }

// Capitals, then without spaces, dashes and points: the form in which VAT and register
// numbers are compared.
std::string spatie_streep_punt_weg(std::string_view s) {
    // "nl 12.34-b" becomes "NL1234B".
    std::string uit;
    for (char c : naar_hoofdletters(s))
        if (c != ' ' && c != '-' && c != '.') uit += c;
    return uit;
}

// The name is the stored one, which can differ from the name on the invoice.
struct Relatie {
    std::int64_t id = 0;
    std::string naam;
};

// The query has one text parameter and selects the number and the name, in that order. No row is
// an empty optional, so callers can tell "not found" from a failure.
Uitkomst<std::optional<Relatie>> relatie_zoeken(Db& db, std::string_view sql, std::string_view waarde) {
    auto s = db.prepare(sql);
    if (!s) return dbfout(s.error());
    s->bind(1, waarde);
    auto r = s->stap();
    if (!r) return dbfout(r.error());
    if (!*r) return std::optional<Relatie>();
    return std::optional<Relatie>(Relatie{s->geheel(0), bijgeknipt(s->tekst(1))});
}

// An empty Bedrijfsnaam counts as missing, and VolledigeNaam takes its place.
#define KLANT_SELECT "SELECT KlantID, IFNULL(NULLIF(Bedrijfsnaam, ''), VolledigeNaam) FROM klanten "
// Has to remove the same characters as spatie_streep_punt_weg: the column goes through this and
// the parameter through that, and a difference would make equal numbers miss each other.
#define GENORMALISEERD(k) "UPPER(REPLACE(REPLACE(REPLACE(" k ", ' ', ''), '.', ''), '-', ''))"

// Tries the VAT number, then KvKnummer, then the name, from most to least certain. When several
// relations match, the lowest KlantID wins, so the outcome is the same each time.
Uitkomst<std::optional<Relatie>> leverancier_zoeken(Db& db, const Leverancier& l) {
    struct Nummer {
        const std::string& waarde;
        const char* sql;
    };
    for (const Nummer& n : {Nummer{l.btw_nummer, KLANT_SELECT "WHERE " GENORMALISEERD("BtwNummer") " = ?1 ORDER BY KlantID LIMIT 1"},
                            Nummer{l.kvk_nummer, KLANT_SELECT "WHERE " GENORMALISEERD("KvKnummer") " = ?1 ORDER BY KlantID LIMIT 1"}}) {
        const std::string norm = spatie_streep_punt_weg(n.waarde);
        // Four characters or less match too many numbers by chance.
        if (tekens_tellen(norm) <= 4) continue;
        auto r = relatie_zoeken(db, n.sql, norm);
        // Stops at a failure or a hit; only "not found" goes on to the next number.
        if (!r || *r) return r;
    }
    const std::string naam = bijgeknipt(l.naam);
    // An empty name would match any relation stored with an empty Bedrijfsnaam.
    if (naam.empty()) return std::optional<Relatie>();
    // The name has to be equal as a whole; NOCASE ignores case for the letters A to Z only.
    return relatie_zoeken(db, KLANT_SELECT "WHERE Bedrijfsnaam = ?1 COLLATE NOCASE ORDER BY KlantID LIMIT 1", naam);
}

// The first column of the first row as text, or empty without a row.
template <class... A>
Uitkomst<std::optional<Json>> dubbel_lezen(Db& db, std::string_view sql, const A&... a) {
    auto s = db.prepare(sql);
    if (!s) return dbfout(s.error());
    s->binden(a...);
    auto r = s->stap();
    if (!r) return dbfout(r.error());
    if (!*r) return std::optional<Json>();
    // The query has to select the title and the date, in that order.
    return std::optional<Json>(Json{{"titel", s->tekst(0)}, {"datum", s->tekst(1)}});
}

// These keys are the ones leverancier_aanmaken reads, which differ from the field names:
// `adres_regel2` becomes `adres2` and `landcode` becomes `land`.
Json nieuwe_relatie_object(const Leverancier& l) {
    return Json{{"naam", l.naam},       {"btw", l.btw_nummer},     {"kvk", l.kvk_nummer}, {"adres", l.adres},
                {"adres2", l.adres_regel2}, {"postcode", l.postcode}, {"plaats", l.plaats},  {"land", l.landcode},
                {"email", l.email},     {"telefoon", l.telefoon},  {"iban", l.iban}};
}

}  // namespace

// Starts from the blank form and replaces only what the invoice knows, so the other members keep
// the form's values. An unknown supplier or a missing number is no failure; database errors are.
Uitkomst<Json> uitgave_uit_inkoopfactuur(Db& db, const Inkoopfactuur& f, std::string_view omschrijving, bool betaald,
                                         std::optional<std::int64_t> bedrijf,
                                         const std::optional<InkoopBijlage>& bijlage) {
    auto formulier = uitgave_formulier(db, std::nullopt);
    if (!formulier) return fout(formulier.error());
    Json& form = *formulier;

    std::optional<std::int64_t> gekozen;
    if (bedrijf) {
        auto s = db.prepare("SELECT EXISTS (SELECT 1 FROM company WHERE CompanyID = ?1)");
        if (!s) return dbfout(s.error());
        s->bind(1, *bedrijf);
        auto r = s->stap();
        if (!r) return dbfout(r.error());
        // A company that does not exist is not refused: the one from the blank form takes its
        // place below.
        if (*r && s->geheel(0) != 0) gekozen = *bedrijf;
    }
    if (!gekozen && form["uitgave"].is_object() && form["uitgave"].value("bedrijf", Json()).is_number_integer())
        gekozen = form["uitgave"]["bedrijf"].get<std::int64_t>();

    bool vrijgesteld = false;
    {
        auto s = db.prepare("SELECT IFNULL(IsVrijgesteldVanBTW, 0) <> 0 FROM company WHERE CompanyID = ?1");
        if (!s) return dbfout(s.error());
        // Without a company -1 is looked up; no row means not exempt.
        s->bind(1, gekozen.value_or(-1));
        auto r = s->stap();
        if (!r) return dbfout(r.error());
        vrijgesteld = *r && s->geheel(0) != 0;
    }

    auto relatie = leverancier_zoeken(db, f.leverancier);
    if (!relatie) return fout(relatie.error());
    // The stored name goes before the one on the invoice, so titles for one supplier stay alike
    // however the invoice spells it.
    const std::string l = *relatie ? (*relatie)->naam : bijgeknipt(f.leverancier.naam);
    const std::string beschrijving = bijgeknipt(omschrijving);

    std::string titel;
    // With number 17 the title is "Factuur 17 van" and the name; without a number it is the name,
    // a colon and the description, or just the name.
    if (!f.factuurnummer.empty()) titel = tekst_format(TITEL, {{"n", f.factuurnummer}, {"l", l}});
    else if (!beschrijving.empty()) titel = l + ": " + beschrijving;
    else titel = l;
    // Cut before the duplicate search, so that the search uses the same text the proposal carries.
    titel = tekens_afkappen(titel, 255);

    Json dubbel;
    std::string kostenplaats;
    // Without a known supplier there are no earlier expenses to compare with: `dubbel` stays null
    // and the cost centre empty.
    if (*relatie) {
        const std::int64_t klant = (*relatie)->id;
        Uitkomst<std::optional<Json>> d = std::optional<Json>();
        // With an invoice number the title identifies the invoice. Without one, the date and the
        // total have to agree, the total to within half a cent because the sum is a floating-point
        // number. With neither, no search is done.
        if (!f.factuurnummer.empty())
            d = dubbel_lezen(db, "SELECT Titel, Datum FROM uitgaven WHERE KlantID = ?1 AND Titel = ?2 ORDER BY ID DESC LIMIT 1",
                             klant, titel);
        else if (!f.factuurdatum.empty())
            d = dubbel_lezen(db,
                             "SELECT u.Titel, u.Datum FROM uitgaven u WHERE u.KlantID = ?1 AND u.Datum = ?2 AND "
                             "ABS(IFNULL((SELECT round(SUM(r.TotaalInclBTW), 2) FROM uitgaveregels r WHERE r.UitgaveID = "
                             "u.ID), 0) - ?3) < 0.005 ORDER BY u.ID DESC LIMIT 1",
                             klant, f.factuurdatum, f.totaal_incl_btw);
        if (!d) return fout(d.error());
        if (*d) dubbel = **d;

        // Proposes the cost centre of this supplier's latest expense; lines without a cost centre
        // drop out through the join.
        auto s = db.prepare(
            "SELECT kp.Naam FROM uitgaveregels r JOIN uitgaven u ON u.ID = r.UitgaveID JOIN kostenplaatsen kp ON "
            "kp.ID = r.KostenplaatsID WHERE u.KlantID = ?1 ORDER BY u.Datum DESC, r.ID DESC LIMIT 1");
        if (!s) return dbfout(s.error());
        s->bind(1, klant);
        auto r = s->stap();
        if (!r) return dbfout(r.error());
        if (*r) kostenplaats = s->tekst(0);
    }

    std::vector<BtwRegel> btw_regels = f.btw_regels;
    // Without VAT lines one is derived from the totals: 100 without and 121 with VAT gives 21 /
    // 100 * 10000 = 2100, so 21 percent. An amount of 0 gets 0 percent, which avoids dividing by
    // zero.
    if (btw_regels.empty()) {
        const double e = f.totaal_excl_btw, b = f.totaal_incl_btw - f.totaal_excl_btw;
        const double pct = e == 0 ? 0 : static_cast<double>(verzadigd(std::round(b / e * 10000))) / 100;
        btw_regels.push_back(BtwRegel{"", pct, e, b});
    }

    // Taken from the first line of the blank form before the lines are replaced, and repeated on
    // every new line.
    Json via = "";
    if (form["regels"].is_array() && !form["regels"].empty() && form["regels"][0].is_object())
        via = form["regels"][0].value("via", Json(""));

    Json regels = Json::array();
    for (const BtwRegel& r : btw_regels) {
        const std::string p = getal_met_komma(r.percentage);
        const std::string tekst_ = beschrijving.empty()
                                       ? tekst_format(REGEL_FACTUUR, {{"n", f.factuurnummer}, {"p", p}})
                                       : tekst_format(REGEL_OMSCHRIJVING, {{"o", beschrijving}, {"p", p}});
        // An exempt company cannot deduct VAT, so it becomes part of the price: 100 + 21 gives a
        // price of 121 with 0 percent, not deductible.
        const double prijs = vrijgesteld ? op_centen(r.bedrag_excl_btw + r.btw_bedrag) : prijs_excl_uit_btwregel(r);
        const double btw = vrijgesteld ? 0 : r.percentage;
        // For `incl`, the price times (100 + percentage) is already in cents: 100 * 121 = 12100,
        // which gives 121.00 with a single rounding.
        regels.push_back(Json{{"omschrijving", tekens_afkappen(tekst_, 250)},
                              {"kostenplaats", kostenplaats},
                              {"via", via},
                              {"aantal", 1},
                              {"prijsExcl", prijs},
                              {"btw", btw},
                              {"aftrekbaar", !vrijgesteld},
                              {"excl", op_centen(prijs)},
                              {"incl", static_cast<double>(verzadigd(std::round(prijs * (btw + 100)))) / 100}});
    }

    // Has to be read before form["uitgave"] is overwritten below, since the form's own date is the
    // fallback.
    const std::string datum = !f.factuurdatum.empty() ? f.factuurdatum
                              : form["uitgave"].is_object() && form["uitgave"].value("datum", Json()).is_string()
                                  ? form["uitgave"]["datum"].get<std::string>()
                                  : std::string();
    // An unmatched supplier leaves `klantId` null and `relatie` empty; its data then go into
    // `nieuweRelatie`.
    form["uitgave"] = Json{{"id", nullptr},
                           {"bedrijf", gekozen ? Json(*gekozen) : Json()},
                           {"datum", datum},
                           {"titel", titel},
                           {"betaald", betaald},
                           {"klantId", *relatie ? Json((*relatie)->id) : Json()},
                           {"relatie", *relatie ? (*relatie)->naam : std::string()}};
    form["regels"] = std::move(regels);
    // Only for an unmatched supplier with a name, as leverancier_aanmaken refuses one without.
    form["nieuweRelatie"] =
        !*relatie && !bijgeknipt(f.leverancier.naam).empty() ? nieuwe_relatie_object(f.leverancier) : Json();
    form["dubbel"] = dubbel;
    form["valuta"] = f.valuta;
    // `grootte` is the size of the file itself, not of its Base64 text: 3 bytes give 4 characters
    // in `data`.
    if (bijlage)
        form["bijlagenNieuw"] = Json::array({Json{{"naam", bijlage->naam},
                                                  {"grootte", bijlage->bytes.size()},
                                                  {"data", base64_coderen(bijlage->bytes)}}});
    return form;
}

// `extensie` is given without its point.
std::string bijlage_naam_inkoopfactuur(const Inkoopfactuur& f, std::string_view extensie) {
    const std::string naam = bijgeknipt(f.leverancier.naam), nummer = bijgeknipt(f.factuurnummer);
    // Trailing points and spaces are removed below, so the name does not run into the point of the
    // extension.
    std::string t = bestandsnaam_lage_streepjes(naam + " " + nummer);
    while (!t.empty() && (t.back() == '.' || t.back() == ' ')) t.pop_back();
    // Reached when nothing usable is left of the name and number, so the file never consists of an
    // extension alone.
    if (t.empty()) t = "factuur";
    return t + "." + std::string(extensie);
}

// Answers either `uitgaveId` alone, when the row is already booked, or a complete proposal.
Uitkomst<Json> peppolinbox_boek(Db& db, std::int64_t id) {
    auto er = tabel_bestaat(db, "peppolinbox");
    if (!er) return fout(inkoopfactuur_dbfout(er.error()));
    if (!*er) return fout(geen_peppolinbox_tekst());
    // The join gives -1 when the row is not linked or its expense has been deleted; both can be
    // booked again.
    auto s = db.prepare(
        "SELECT p.CompanyID, IFNULL(u.ID, -1), p.IsBetaald <> 0, IFNULL(p.FactuurNummer, '') FROM peppolinbox p "
        "LEFT JOIN uitgaven u ON u.ID = p.PaymentMasterID AND p.PaymentMasterID > 0 WHERE p.UniquePK = ?1");
    if (!s) return dbfout(s.error());
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return dbfout(r.error());
    if (!*r) return fout(std::string(tekst(NIET_IN_INBOX)));
    const std::int64_t bedrijf = s->geheel(0), uitgave = s->geheel(1);
    const bool betaald = s->geheel(2) != 0;
    // Returns before the document is read, so a booked invoice opens even when its XML is missing
    // or unreadable.
    if (uitgave >= 1) return Json{{"uitgaveId", uitgave}};
    const std::string nummer(witruimte_bijknippen(s->tekst(3)));
    // A document too large for this computer's memory (its bytes, its tree, the proposal) is
    // told by its number.
    const std::string naam =
        nummer.empty() ? std::string(tekst(E_FACTUUR)) : tekst_format(E_FACTUUR_NUMMER, {{"n", nummer}});
    return binnen_geheugen(naam, [&]() -> Uitkomst<Json> {
        auto x = db.prepare("SELECT XmlContent FROM peppolinbox WHERE UniquePK = ?1");
        if (!x) return dbfout(x.error());
        x->bind(1, id);
        auto rij = x->stap();
        // A shortage of memory inside the database comes back as an error value, not as an
        // exception, so it is asked for separately to get the same message.
        if (!rij) return Db::draad_geheugentekort() ? fout(geheugen_tekort(naam)) : dbfout(rij.error());
        std::string xml;
        // The bytes whether the column holds a blob or a text; NULL or a number counts as empty.
        if (*rij && x->soort(0) == Kolomsoort::blob) {
            // Copied, because the database's own bytes last no longer than the statement's current
            // row.
            const auto b = x->blob(0);
            xml.assign(b.begin(), b.end());
        } else if (*rij && x->soort(0) == Kolomsoort::tekst) {
            xml = x->tekst(0);
        }
        // Also reached when the row has disappeared since the first query.
        if (xml.empty()) return fout(std::string(tekst(GEEN_UBL)));
        auto f = ubl_lezen(xml);
        if (!f) return fout(f.error());
        // Other document types can be parsed too, but have no meaning as an expense; the message
        // shows the type as the document gives it.
        if (!factuur_of_creditnota(f->doc_type)) return fout(tekst_format(GEEN_FACTUUR, {{"s", f->doc_type}}));
        // The embedded PDF is preferred as the attachment; without one the XML itself is kept, so
        // the proposal has a document either way.
        InkoopBijlage bijlage = f->pdf ? InkoopBijlage{bijlage_naam_inkoopfactuur(*f, "pdf"), *f->pdf}
                                       : InkoopBijlage{bijlage_naam_inkoopfactuur(*f, "xml"), xml};
        // No description is given, so the lines get the invoice number as their text.
        auto voorstel = uitgave_uit_inkoopfactuur(db, *f, "", betaald, bedrijf, bijlage);
        if (!voorstel) return voorstel;
        (*voorstel)["peppolInbox"] = id;
        // `peppolInbox` holds the row's UniquePK, the value peppolinbox_koppelen takes as `rij`.
        return voorstel;
    });
}

}  // namespace vz
