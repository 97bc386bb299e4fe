/*
 * Turns one stored sales document into the JSON object its template prints, together with the
 * template's name and the placeholder values. document_gegevens runs the steps in a fixed order,
 * since later ones build on earlier ones: company and customer feed the placeholders, the links
 * feed both placeholders and texts, and the filled texts decide which payment sentence and link
 * block appear. Amounts and dates leave here as finished strings in the document's language. A
 * failure in the main reads ends the build, while several smaller lookups fall back to a default.
 */
#include "document/document_gegevens.h"

#include <cmath>

#include "bedrijf/bedrijf.h"
#include "bedrijf/documentopties.h"
#include "document/betaalblokken.h"
#include "document/documentregels.h"
#include "document/formaat.h"
#include "document/koppen.h"
#include "document/opmaak.h"
#include "document/rijke_tekst.h"
#include "kern/kalender.h"
#include "kern/rijk.h"
#include "kern/utf8.h"
#include "klant/klant.h"
#include "verkoop/berekening.h"
#include "verkoop/factuur.h"

namespace vz {

namespace {

// ---- providers ------------------------------------------------------------------------------

// The first provider that has the block `lid`, or nullptr.
template <class F>
const F* blok_van(const Diensten& d, F DocumentBlokLeverancier::*lid) {
    // Takes a pointer to a member of the provider, so one search serves every kind of block.
    // Providers that are null or lack the block are passed over, and the first match in list order
    // wins. The result points into the provider itself and holds only as long as that provider
    // does.
    for (const auto& p : d.document_blokken)
        if (p && (*p).*lid) return &((*p).*lid);
    return nullptr;
}

// ---- texts ----------------------------------------------------------------------------------

constexpr Drietal BESTAAT_NIET{"Dit document bestaat niet (meer).", "This document no longer exists.",
                               "Dieses Dokument gibt es nicht (mehr)."};
constexpr Drietal GELDIG_TOT{"Geldig tot", "Valid until", "Gültig bis"};
constexpr Drietal VERVALDATUM{"Vervaldatum", "Due date", "Fällig am"};
constexpr Drietal INCL{"incl. btw", "incl. VAT", "inkl. MwSt."};
constexpr Drietal EXCL{"excl. btw", "excl. VAT", "zzgl. MwSt."};
constexpr Drietal CREDITFACTUUR{"Creditfactuur", "Credit note", "Gutschrift"};
constexpr Drietal VOORSCHOTNOTA{"Voorschotnota", "Advance invoice", "Abschlagsrechnung"};
constexpr Drietal EINDNOTA{"Eindnota", "Final invoice", "Schlussrechnung"};
constexpr Drietal FACTUUR{"Factuur", "Invoice", "Rechnung"};
constexpr Drietal OFFERTE{"Offerte", "Quote", "Angebot"};
constexpr Drietal CONCEPT{"Concept", "Draft", "Entwurf"};
constexpr Drietal ORDER{"Orderbevestiging", "Order confirmation", "Auftragsbestätigung"};
constexpr Drietal DOCUMENT{"Document", "Document", "Dokument"};
constexpr Drietal GELEVERD{"Geleverd", "Delivered", "Geliefert"};

constexpr Drietal KORTING{"Korting", "Discount", "Rabatt"};
constexpr Drietal KORTING_PCT{"Korting {p}%", "Discount {p}%", "Rabatt {p} %"};
constexpr Drietal VOORSCHOT{"Voorschot", "Advance", "Vorschuss"};
constexpr Drietal VOORSCHOT_PCT{"Voorschot {p}%", "Advance {p}%", "Vorschuss {p} %"};
constexpr Drietal BTW_RIJ{"Btw {p}%", "VAT {p}%", "MwSt. {p} %"};
constexpr Drietal BRUTO{"Totaal zonder korting", "Total before discount", "Summe ohne Rabatt"};
constexpr Drietal VERLEGD_NAAR{"Btw verlegd naar {nr}.", "VAT reverse-charged to {nr}.",
                               "Steuerschuldnerschaft des Leistungsempfängers ({nr})."};
constexpr Drietal VERLEGD{"Btw verlegd naar de afnemer.", "VAT reverse-charged to the customer.",
                          "Steuerschuldnerschaft des Leistungsempfängers."};
constexpr Drietal VRIJGESTELD{"Vrijgesteld van btw.", "Exempt from VAT.", "Von der Umsatzsteuer befreit."};
// A fragment that goes into {naar} of the two sentences below. It carries its own leading space,
// so with an empty fragment, when there is no VAT number, the sentence still closes neatly: "btw
// verlegd." against "btw verlegd naar X1.".
constexpr Drietal NAAR{" naar {nr}", " to {nr}", " ({nr})"};
constexpr Drietal ICP_LEVERING{"Intracommunautaire levering, btw verlegd{naar}.",
                               "Intra-Community supply, VAT reverse-charged{naar}.",
                               "Innergemeinschaftliche Lieferung, Steuerschuldnerschaft des Leistungsempfängers{naar}."};
constexpr Drietal ICP_DIENST{
    "Intracommunautaire dienst, btw verlegd{naar}.", "Intra-Community service, VAT reverse-charged{naar}.",
    "Innergemeinschaftliche Dienstleistung, Steuerschuldnerschaft des Leistungsempfängers{naar}."};
constexpr Drietal EXPORT{"Export buiten de EU, 0% btw.", "Export outside the EU, 0% VAT.",
                         "Ausfuhr außerhalb der EU, 0 % MwSt."};
constexpr Drietal CREDITERING{"Creditering van factuur {nr}", "Credit for invoice {nr}", "Gutschrift zu Rechnung {nr}"};
constexpr Drietal BETAALD{"Status: betaald", "Status: paid", "Status: bezahlt"};
constexpr Drietal DEELS{"Status: deels betaald", "Status: partly paid", "Status: teilweise bezahlt"};
constexpr Drietal OPEN{"Status: open", "Status: open", "Status: offen"};

std::string in_taal(Taal t, const Drietal& d) { return tekst_in_taal(t, d); }
// tekst_format has no language parameter, so the thread's language is switched around the call
// through met_taal.
std::string format_in_taal(Taal t, const Drietal& d, const Invullingen& p) {
    return met_taal(t, [&] { return tekst_format(d, p); });
}

// bijgeknipt (klant.h): white space cut from both ends.

// ---- reading the stored document --------------------------------------------------------------

// The rows of a loader table {columns, rows}, each paired with the column names (the text
// elements of "columns") into a map; a row that is not an array gives an empty map.
Json tabel_als_rijen(const Json& tabel) {
    Json rijen = Json::array();
    if (!tabel.is_object()) return rijen;
    std::vector<std::string> kolommen;
    if (auto c = tabel.find("columns"); c != tabel.end() && c->is_array())
        for (const auto& k : *c)
            if (k.is_string()) kolommen.push_back(k.get<std::string>());
    auto r = tabel.find("rows");
    if (r == tabel.end() || !r->is_array()) return rijen;
    for (const auto& rij : *r) {
        Json m = Json::object();
        // Stops at the shorter of the two: columns A, B, C with the row [1, 2] give {A: 1, B: 2}.
        // C is then absent, not null, and cells beyond the last column are dropped.
        if (rij.is_array())
            for (size_t i = 0; i < kolommen.size() && i < rij.size(); ++i) m[kolommen[i]] = rij[i];
        rijen.push_back(std::move(m));
    }
    return rijen;
}

// The few columns of the card that steer the build. `company` is empty when the column is NULL,
// which makes bedrijfsrij_lezen choose the first company.
struct Kaart {
    std::optional<std::int64_t> company;
    std::int64_t klant = 0;
    std::int64_t soort = 0;
    TaalNummer taal;
    std::int64_t herinnering = 0;
};

Uitkomst<Kaart> kaart_lezen(Db& db, std::int64_t handle) {
    Kaart k;
    // A failing language query counts as Dutch.
    if (auto s = db.prepare("SELECT CASE WHEN IFNULL(LanguageID, 0) <= 0 THEN 1 ELSE LanguageID END FROM cards "
                            "WHERE CardsHandle = ?1")) {
        s->bind(1, handle);
        // A LanguageID of another storage type than integer is ignored as well, and k.taal keeps
        // its initial value.
        if (auto r = s->stap(); r && *r && s->soort(0) == Kolomsoort::geheel) k.taal.id = s->geheel(0);
    }
    auto s = db.prepare("SELECT CompanyID, KlantID, CardType, IFNULL(HerinneringSeverity, 0) FROM cards "
                        "WHERE CardsHandle = ?1");
    if (!s) return fout(s.error());
    s->bind(1, handle);
    auto r = s->stap();
    if (!r) return fout(r.error());
    // A handle without a row is no error here; the fields simply keep their defaults.
    if (*r) {
        k.company = s->geheel_optie(0);
        k.klant = s->geheel(1);
        k.soort = s->geheel(2);
        k.herinnering = s->geheel(3);
    }
    return k;
}

// The sixteen texts of the document's company (or of the first company).
Uitkomst<std::optional<DocumentBedrijf>> bedrijfsrij_lezen(Db& db, std::optional<std::int64_t> company) {
    // A NULL or unknown ?1 matches no company, so COALESCE moves on to the lowest CompanyID. The
    // e-mail address is that of the first companyemail row by UniquePK. The country code comes
    // from LandID when that is set and not -1, and otherwise from a country whose name equals the
    // company's Land.
    auto s = db.prepare(
        "SELECT c.CompanyID, c.CompanyName, c.VolledigeNaam, c.Adres, c.AdresExtra, c.Postcode, c.Woonplaats, c.Land, "
        "c.BankRekening, c.BankTenaam, c.KvKnummer, c.BTWnr, c.Telefoon, c.GSM, c.Website, "
        "(SELECT e.AfzenderEmailAdres FROM companyemail e WHERE e.CompanyID = c.CompanyID ORDER BY e.UniquePK LIMIT 1), "
        "COALESCE((SELECT g.CountryLetterCode FROM landen g WHERE g.ID = c.LandID AND c.LandID <> -1), "
        "(SELECT g.CountryLetterCode FROM landen g WHERE g.Landnaam = c.Land)) "
        "FROM company c WHERE c.CompanyID = COALESCE((SELECT CompanyID FROM company WHERE CompanyID = ?1), "
        "(SELECT MIN(CompanyID) FROM company))");
    if (!s) return fout(s.error());
    s->bind(1, company);
    auto r = s->stap();
    if (!r) return fout(r.error());
    // No row means there is no own company at all. That is not an error: document_gegevens goes on
    // with an empty DocumentBedrijf.
    if (!*r) return std::optional<DocumentBedrijf>{};
    // Columns are read by position, so a column added to or moved within the SELECT means
    // renumbering the t(i) calls below.
    auto t = [&](int i) { return kolom_als_tekst(*s, i); };
    DocumentBedrijf b;
    b.id = t(0);
    // A company name of only white space is replaced by VolledigeNaam, so the heading does not
    // stay blank while a name is known.
    b.naam = witruimte_bijknippen(t(1)).empty() ? t(2) : t(1);
    b.adres = t(3), b.adresExtra = t(4), b.postcode = t(5), b.plaats = t(6), b.land = t(7);
    b.iban = t(8), b.tenaam = t(9), b.kvk = t(10), b.btw = t(11), b.telefoon = t(12), b.mobiel = t(13);
    b.website = t(14), b.email = t(15), b.landcode = t(16);
    return std::optional<DocumentBedrijf>{std::move(b)};
}

// Accepts an optional sign followed by digits and nothing else. Empty text, a lone sign, a space
// or a decimal point gives nothing, and so does a value outside 64 bits.
std::optional<std::int64_t> decimaal_geheel(std::string_view s) {
    size_t i = 0;
    bool min = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) min = s[i++] == '-';
    if (i == s.size()) return std::nullopt;
    std::uint64_t w = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        std::uint64_t n = w * 10 + static_cast<std::uint64_t>(s[i] - '0');
        // Dividing back exposes a multiplication that wrapped round. The limit is one higher for a
        // negative number, since 9223372036854775808 fits in 64 bits only with a minus sign.
        if (n / 10 != w || n > static_cast<std::uint64_t>(INT64_MAX) + (min ? 1 : 0)) return std::nullopt;
        w = n;
    }
    // Subtracting in unsigned arithmetic also yields the lowest 64-bit value, which could not be
    // made by negating a signed number.
    return min ? static_cast<std::int64_t>(0 - w) : static_cast<std::int64_t>(w);
}

// An IBAN-like account in groups of four; anything else merely trimmed.
std::string iban_gegroepeerd(std::string_view rekening) {
    std::string kaal;
    for (size_t i = 0; i < rekening.size();) {
        // White space is judged per UTF-8 character, and what remains is copied by its byte range,
        // so a character of several bytes is not split.
        size_t begin = i;
        char32_t c = utf8_volgende(rekening, i);
        if (!is_witruimte(c)) kaal.append(rekening.substr(begin, i - begin));
    }
    kaal = naar_hoofdletters(kaal);
    auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    // Checks the shape only: 15 to 34 characters, two letters first, then letters or digits. "xx12
    // 34567890123" has 15 characters without its space and becomes "XX12 3456 7890 123". The check
    // digits are not verified, and a text that does not fit keeps its own spacing and case.
    bool goed = kaal.size() >= 15 && kaal.size() <= 34 && letter(kaal[0]) && letter(kaal[1]);
    for (char c : kaal) goed = goed && (letter(c) || (c >= '0' && c <= '9'));
    if (!goed) return bijgeknipt(rekening);
    std::string uit;
    for (size_t i = 0; i < kaal.size(); i += 4) {
        if (i) uit += ' ';
        uit += kaal.substr(i, 4);
    }
    return uit;
}

// Strips the scheme and the closing slashes for display; a path inside the address stays. The
// comparison is case-sensitive, so a scheme written in capitals is left in place.
std::string website_kaal(std::string w) {
    while (w.starts_with("https://")) w.erase(0, 8);
    while (w.starts_with("http://")) w.erase(0, 7);
    while (!w.empty() && w.back() == '/') w.pop_back();
    return w;
}

std::string postcode_plaats(const std::string& postcode, const std::string& plaats) {
    if (postcode.empty()) return plaats;
    if (plaats.empty()) return postcode;
    return postcode + "  " + plaats;
}

// Trims each text and fills two gaps: the mobile number replaces an empty telephone number, and
// the company name replaces an empty account holder. Blank address lines are left out, so the
// template needs no test per line. The keys "iban" and "tenaam" must stay present and textual,
// because later steps read them back as strings without checking.
Json bedrijf_json(const DocumentBedrijf& b) {
    const std::string naam = bijgeknipt(b.naam), tenaam = bijgeknipt(b.tenaam), telefoon = bijgeknipt(b.telefoon);
    Json adres = Json::array();
    for (const std::string& r : {bijgeknipt(b.adres), bijgeknipt(b.adresExtra),
                                 postcode_plaats(bijgeknipt(b.postcode), bijgeknipt(b.plaats)), bijgeknipt(b.land)})
        if (!r.empty()) adres.push_back(r);
    return Json{{"naam", naam},
                {"adres", std::move(adres)},
                {"telefoon", telefoon.empty() ? bijgeknipt(b.mobiel) : telefoon},
                {"email", bijgeknipt(b.email)},
                {"website", website_kaal(bijgeknipt(b.website))},
                {"kvk", bijgeknipt(b.kvk)},
                {"btw", bijgeknipt(b.btw)},
                {"iban", iban_gegroepeerd(b.iban)},
                {"tenaam", tenaam.empty() ? naam : tenaam}};
}

// Accepts "#" with exactly six hexadecimal digits; the short form "#abc" is refused. A null
// pointer gives false, so the result of `lid` can be passed in directly.
bool is_kleur(const Json* v) {
    if (!v || !v->is_string()) return false;
    const auto& s = v->get_ref<const std::string&>();
    if (s.size() != 7 || s[0] != '#') return false;
    for (size_t i = 1; i < 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// Looks up a key without throwing: a null pointer, a value that is not an object and a missing key
// all give nullptr, so calls can be chained. The result points into the object and is invalid once
// that object is changed or gone.
const Json* lid(const Json* o, std::string_view k) {
    if (!o || !o->is_object()) return nullptr;
    auto it = o->find(k);
    return it == o->end() ? nullptr : &*it;
}

// Keeps the order of the stored logos. An entry without a textual "plek" appears in neither the
// head nor the foot; a missing src, hoogte or naam becomes null, so the three keys are present in
// the result.
Json logos_op_plek(const Json& logos, std::string_view plek) {
    Json uit = Json::array();
    for (const auto& e : logos) {
        const Json* p = lid(&e, "plek");
        if (!p || !p->is_string() || p->get_ref<const std::string&>() != plek) continue;
        auto kopie = [&](std::string_view k) {
            const Json* v = lid(&e, k);
            return v ? *v : Json(nullptr);
        };
        uit.push_back(Json{{"src", kopie("src")}, {"hoogte", kopie("hoogte")}, {"naam", kopie("naam")}});
    }
    return uit;
}

// Days from 1970 of an exact "YYYY-MM-DD", else nothing.
std::optional<std::int64_t> dagnummer(std::string_view d) {
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return std::nullopt;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (d[i] < '0' || d[i] > '9') return std::nullopt;
    // The positions were checked to be digits above, so this conversion needs no error path of its
    // own.
    auto getal = [&](size_t van, size_t n) {
        std::int64_t w = 0;
        for (size_t i = van; i < van + n; ++i) w = w * 10 + (d[i] - '0');
        return w;
    };
    std::int64_t maand = getal(5, 2);
    if (maand < 1 || maand > 12) return std::nullopt;
    return dagen_sinds_1970(getal(0, 4), static_cast<unsigned>(maand), static_cast<unsigned>(getal(8, 2)));
}

// Returns `anders` when the query cannot be prepared, fails, has no row or yields NULL, so the
// caller decides what an unknown setting means.
bool vraag_waar(Db& db, std::string_view sql, bool anders) {
    auto s = db.prepare(sql);
    if (!s) return anders;
    auto r = s->stap();
    if (!r || !*r || s->is_null(0)) return anders;
    return s->geheel(0) != 0;
}

// The first pair with the code wins; an unknown code gives "", which callers treat as having no
// value.
std::string paar(const Plaatshouders& p, std::string_view code) {
    for (const auto& [c, w] : p)
        if (c == code) return w;
    return {};
}

// ---- totals, payments and state -------------------------------------------------------------

struct Totaalinvoer {
    // The reference members borrow the caller's data, so an instance serves the one call it is
    // built for. It is filled by position in document_gegevens, so the order of the members
    // counts.
    const Json& kop;
    const Json& regels;      // all lines, hidden ones too
    const Json& betalingen;
    const Json& btw;         // [{code, pct, excl, btw}]
    const Json& voorschot;   // advance data or null
    const DocumentOpties& opties;
    Taal taal;
    std::int64_t soort;
    bool credit, verlegd, vrijgesteld;
    std::string btwnummer;   // trimmed, also when the address shows it
    std::string symbool;     // of the totals
};

// `status` stays empty when the option is off or there is nothing to report; `klasse` is filled
// only for paid and partly paid invoices.
struct Totaalblok {
    Json totaal;
    std::string status, klasse;
};

// Makes the amounts below the lines and the payment state. The stored totals E (excluding VAT), I
// (including VAT) and O (open) are printed as they are, not recalculated; the sums over the lines,
// S and G, serve only the discount row and the gross total. Every amount goes out as text with the
// currency symbol of the totals.
Totaalblok totaal_maken(Db& db, std::int64_t handle, const Totaalinvoer& in) {
    const Taal t = in.taal;
    auto bms = [&](double x) { return bedrag_met_valutasymbool(x, in.symbool); };
    // S adds up the line totals, G the unit price times the quantity. A line of 2 at 50.00 with a
    // line total of 90.00 adds 90 to S and 100 to G.
    double S = 0, G = 0;
    for (const auto& r : in.regels) {
        // Text lines and lines of another type do not count. veld_geheel gives an empty optional
        // for a missing value, which differs from 0, so a line without CardLineType is skipped
        // too.
        if (veld_waar(r, "IsTextRegel") || veld_geheel(r, "CardLineType") != 0) continue;
        S += veld_getal(r, "TotaalPrijsExclBTW");
        G += veld_getal(r, "EenheidsPrijsExclBTW") * veld_getal(r, "Hoeveelheid");
    }
    const double E = veld_getal(in.kop, "TotaalBedragExclBTW"), I = veld_getal(in.kop, "TotaalBedragInclBTW"),
                 O = veld_getal(in.kop, "Openstaand");
    const bool voorschotnota = veld_waar(in.kop, "IsVoorschotNota") && in.voorschot.is_object();
    // W is the value of the work, excluding VAT. On an advance invoice E holds just the advance,
    // so the discount must be measured against werkExcl: for work of 1000 with an advance of 300,
    // E is 300 and W is 1000. In other cases, or when werkExcl is no number, W equals E.
    const double W = voorschotnota && in.voorschot.contains("werkExcl") && in.voorschot["werkExcl"].is_number()
                         ? in.voorschot["werkExcl"].get<double>()
                         : E;

    Json rijen = Json::array();
    const double korting = veld_getal(in.kop, "KortingOpTotaalBedrag");
    // The discount is shown as a difference: lines of 1000 and work of 900 give a subtotal of 1000
    // and an amount of -100. Type 1 gets the plain label; any other type shows the stored number
    // as a percentage.
    if (in.opties.kortingBedrag && korting != 0) {
        std::string label = veld_geheel(in.kop, "KortingOpTotaalBedragType") == 1
                                ? in_taal(t, KORTING)
                                : format_in_taal(t, KORTING_PCT, {{"p", getal_zonder_nullen(korting)}});
        rijen.push_back(Json{{"label", label}, {"subtotaal", bms(S)}, {"bedrag", bms(W - S)}});
    }
    // This row leads from the value of the work to the part now invoiced, for example a subtotal
    // of 1000 and an amount of 300. It comes after the discount, because W is already reduced by
    // it.
    if (in.soort == 0 && in.voorschot.is_object()) {
        const Json* is_bedrag = lid(&in.voorschot, "isBedrag");
        std::string label = is_bedrag && is_bedrag->is_boolean() && is_bedrag->get<bool>()
                                ? in_taal(t, VOORSCHOT)
                                : format_in_taal(t, VOORSCHOT_PCT,
                                                 {{"p", getal_zonder_nullen(veld_getal(in.voorschot, "waarde"))}});
        rijen.push_back(Json{{"label", label}, {"subtotaal", bms(W)}, {"bedrag", bms(E)}});
    }

    Json btw_rijen = Json::array();
    bool code8 = false, code9 = false, code10 = false;
    for (const auto& g : in.btw) {
        // The codes are noted before empty groups are skipped below; otherwise a group at 0% would
        // lose its explanatory sentence together with its row.
        if (auto c = veld_geheel(g, "code")) code8 |= *c == 8, code9 |= *c == 9, code10 |= *c == 10;
        const double pct = veld_getal(g, "pct"), bedrag = veld_getal(g, "btw");
        // A group is dropped only when rate and amount are both zero. A group at 21% whose VAT
        // comes to 0 keeps its row.
        if (bedrag == 0 && pct == 0) continue;
        btw_rijen.push_back(Json{{"naam", format_in_taal(t, BTW_RIJ, {{"p", getal_zonder_nullen(pct)}})},
                                 {"over", bms(veld_getal(g, "excl"))},
                                 {"bedrag", bms(bedrag)}});
    }

    std::string btwtekst;
    // The document's own regime goes first: reverse charge, then exemption. Only without either do
    // the codes of the VAT groups count, and then several sentences can appear one after another,
    // separated by a space.
    if (in.verlegd) {
        btwtekst = in.btwnummer.empty() ? in_taal(t, VERLEGD) : format_in_taal(t, VERLEGD_NAAR, {{"nr", in.btwnummer}});
    } else if (in.vrijgesteld) {
        btwtekst = in_taal(t, VRIJGESTELD);
    } else {
        std::string naar = in.btwnummer.empty() ? std::string() : format_in_taal(t, NAAR, {{"nr", in.btwnummer}});
        auto erbij = [&](const std::string& zin) { btwtekst += (btwtekst.empty() ? "" : " ") + zin; };
        if (code8) erbij(format_in_taal(t, ICP_LEVERING, {{"naar", naar}}));
        if (code9) erbij(format_in_taal(t, ICP_DIENST, {{"naar", naar}}));
        if (code10) erbij(in_taal(t, EXPORT));
    }

    Json betalingen = Json::array();
    if (in.soort == 0)
        for (const auto& b : in.betalingen)
            betalingen.push_back(betaling_voor_document(b, t, in.symbool, in.opties.datumBetaling));

    // Paid means the view's status 1 (settled by payments): a credited or scheduled invoice
    // also shows nothing open, and a credit note is never "paid".
    const std::optional<std::int64_t> status = veld_geheel(in.kop, "CardStatus");
    // A credit note stored as an invoice keeps type 0, so the type alone is not enough to call it
    // an ordinary invoice.
    const bool gewone_factuur = in.soort == 0 && !in.credit;
    // The total must differ from zero by at least half a cent, so an empty invoice with nothing
    // open is not marked as paid.
    const bool betaald = gewone_factuur && status == 1 && std::fabs(O) < 0.005 && std::fabs(I) >= 0.005;

    Totaalblok uit;
    // "factuurkorting" has three shapes: null without rows, the row itself for one, an array for
    // two. The order of the entries matters: "openstaand" tests the payments before "betalingen"
    // moves them away, and entries in braces are evaluated from left to right. The gross total
    // appears only when it differs from W by half a cent or more.
    uit.totaal = Json{
        {"factuurkorting", rijen.empty() ? Json(nullptr) : rijen.size() == 1 ? rijen[0] : rijen},
        {"excl", bms(E)},
        {"btw", std::move(btw_rijen)},
        {"incl", bms(I)},
        {"btwTekst", btwtekst},
        {"openstaand", in.soort == 0 && !betalingen.empty() ? Json(bms(O)) : Json(nullptr)},
        {"betalingen", std::move(betalingen)},
        {"isBetaald", betaald},
        {"bruto", in.opties.brutoTotaal && std::fabs(G - W) >= 0.005
                      ? Json{{"label", in_taal(t, BRUTO)}, {"bedrag", bms(G)}}
                      : Json(nullptr)},
    };
    // Set afterwards, because it looks at the VAT rows, which have been moved into the object by
    // now. It is true only when there is no VAT row or special regime and both totals agree to
    // within half a cent.
    uit.totaal["eenvoudig"] = in.opties.eenvoudigeBtw && uit.totaal["btw"].empty() && !in.verlegd &&
                              !in.vrijgesteld && std::fabs(I - E) < 0.005;

    if (in.opties.status) {
        if (in.soort == 2 || in.credit) {
            // Names the invoice being credited. Without a link to an original the text is empty
            // and no status is printed.
            std::string nr = rijke_tekst_lezen(
                db, "SELECT o.FullCardID FROM cards x JOIN cards o ON o.CardsHandle = x.CardsHandleToOrigineel "
                    "WHERE x.CardsHandle = ?1",
                handle);
            if (!nr.empty()) uit.status = format_in_taal(t, CREDITERING, {{"nr", nr}});
        } else if (in.soort == 0 && (status == 4 || status == 5)) {
            // Credited or scheduled: the view shows nothing open, yet nothing was paid.
        } else if (in.soort == 0) {
            // With a total of 121, nothing paid leaves 121 open and gives "open"; with 21 still
            // open the difference is 100 and the state is partly paid. Differences up to 0.004 are
            // taken as rounding.
            if (betaald) {
                uit.klasse = "betaald";
                uit.status = in_taal(t, BETAALD);
            } else if (I > 0 && I - O > 0.004) {
                uit.klasse = "deels";
                uit.status = in_taal(t, DEELS);
            } else {
                uit.status = in_taal(t, OPEN);
            }
        }
    }
    return uit;
}

}  // namespace

// Collects the same data as the printed document, without preview settings, and lets the mail
// setting decide on the terms. The template name is dropped, since a mail needs just the data and
// the placeholders.
Uitkomst<DocumentVoorMail> document_voor_mail(Db& db, const Diensten& diensten, std::int64_t cards_handle) {
    auto d = document_gegevens(db, diensten, cards_handle, nullptr, Voorwaarden::volgens_mailinstelling);
    if (!d) return fout(d.error());
    return DocumentVoorMail{std::move(d->gegevens), std::move(d->plaatshouders)};
}

// Chooses white or dark text for a background colour by the contrast formula of WCAG. White is
// used from a ratio of 3, which means a luminance of at most 0.30. Black gives 1.05 / 0.05 = 21
// and so white text; white gives 1.05 / 1.05 = 1 and so dark text.
std::string kleur_op_accent(std::string_view kleur) {
    double lin[3];
    for (int i = 0; i < 3; ++i) {
        size_t p = 1 + 2 * static_cast<size_t>(i);
        // A colour that is too short counts as 00 for the missing part, and a pair with a
        // character that is not hexadecimal counts as 0 in full, so any text gives an answer.
        std::string stuk = p + 2 <= kleur.size() ? std::string(kleur.substr(p, 2)) : std::string("00");
        unsigned w = 0;
        bool goed = true;
        for (char c : stuk) {
            int h = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : (c >= 'a' && c <= 'f')                  ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F')                  ? c - 'A' + 10
                                                              : -1;
            if (h < 0) goed = false;
            w = w * 16 + static_cast<unsigned>(h < 0 ? 0 : h);
        }
        double c = (goed ? w : 0) / 255.0;
        // Converts the sRGB value to linear light, which the weighted sum below requires; adding
        // the raw values would misjudge mid-tones.
        lin[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    double L = 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
    return 1.05 / (L + 0.05) >= 3 ? "#ffffff" : "#111827";
}

namespace {

// The stored document, as the document screen loads it.
struct Geladen {
    // After loading, `kop` is an object, `btw` an array, and `regels` and `betalingen` are arrays
    // of maps by column name. `voorschot` can be null.
    Json kop, regels, betalingen, btw, voorschot;
};

// Brings the loader's answer into fixed shapes: a missing or differently typed header, table or
// VAT list becomes an empty one, so the steps after this can loop and look up without testing the
// type again.
Uitkomst<Geladen> geladen_lezen(Db& db, const Diensten& diensten, std::int64_t handle) {
    auto geladen = factuur_laden(db, diensten, handle);
    if (!geladen) return fout(geladen.error());
    Geladen g;
    g.kop = geladen->contains("kop") && (*geladen)["kop"].is_object() ? (*geladen)["kop"] : Json::object();
    g.regels = tabel_als_rijen(geladen->value("regels", Json()));
    g.betalingen = tabel_als_rijen(geladen->value("betalingen", Json()));
    g.btw = geladen->contains("btw") && (*geladen)["btw"].is_array() ? (*geladen)["btw"] : Json::array();
    g.voorschot = geladen->value("voorschot", Json());
    return g;
}

// Layout, colour and logos: those of the company the preview names when it exists, else the
// document's company; the preview's own colour and logos before them.
struct Opmaak {
    std::string sjabloon, kleur;
    Json logos;
};

Uitkomst<Opmaak> opmaak_kiezen(Db& db, const Json* opties_bron, std::optional<std::int64_t> companynummer) {
    std::optional<std::int64_t> opmaak_van = companynummer;
    // The company of the preview counts only when its number is stored. For a company still being
    // entered, or when this check itself fails, the layout stays that of the document's company.
    if (const Json* form = lid(opties_bron, "bedrijf"); form && form->is_object()) {
        if (auto id = veld_geheel(*form, "id")) {
            auto s = db.prepare("SELECT EXISTS (SELECT 1 FROM company WHERE CompanyID = ?1)");
            if (s) {
                s->bind(1, *id);
                if (auto r = s->stap(); r && *r && s->geheel(0) != 0) opmaak_van = *id;
            }
        }
    }
    // Used as it stands when there is no own company, so a document can be shown even then.
    Json layout = Json{{"sjabloon", "zev"}, {"kleur", std::string(STANDAARD_KLEUR)}, {"logos", Json::array()}};
    if (opmaak_van) {
        auto o = opmaak(db, *opmaak_van);
        if (!o) return fout(o.error());
        layout = std::move(*o);
    }
    Opmaak uit;
    const Json* lsjabloon = lid(&layout, "sjabloon");
    uit.sjabloon = lsjabloon && lsjabloon->is_string() ? lsjabloon->get<std::string>() : "zev";
    const Json* vkleur = lid(opties_bron, "kleur");
    const Json* lkleur = lid(&layout, "kleur");
    // The preview's colour must be a full "#rrggbb", so a half-typed value falls back to the
    // stored colour instead of reaching the page. The stored colour is taken over as any text.
    uit.kleur = is_kleur(vkleur)                 ? vkleur->get<std::string>()
                : lkleur && lkleur->is_string() ? lkleur->get<std::string>()
                                                : std::string(STANDAARD_KLEUR);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold.
    for (char& c : uit.kleur) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    uit.logos = Json::array();
    // An array in the preview replaces the stored logos even when it is empty, which is how a
    // preview shows a page without logos. Entries for which logo_gegevens gives nothing are left
    // out.
    if (const Json* vl = lid(opties_bron, "logos"); vl && vl->is_array()) {
        for (const auto& e : *vl)
            if (auto g = logo_gegevens(db, e)) uit.logos.push_back(std::move(*g));
    } else if (const Json* ll = lid(&layout, "logos"); ll && ll->is_array()) {
        uit.logos = *ll;
    }
    return uit;
}

// The customer block, and its VAT number (shown apart only when the address lacks it).
struct Klantblok {
    // `btwnummer` keeps the number even when the customer block hides it, since the VAT sentence
    // and a placeholder need it too.
    Json klant;
    std::string btwnummer;
};

// The customer record of a document (klant_lezen), or one with no address when it cannot be read.
Json klantrecord_lezen(Db& db, std::int64_t klant_id) {
    if (auto k = klant_lezen(db, klant_id); k && k->is_object()) return std::move(*k);
    return Json{{"adres", Json::array()}, {"email", ""}, {"btwNummer", ""}};
}

// The printed address: the record's block, else the header's own name and address.
Json adres_maken(const Json& klantrecord, const Json& kop) {
    Json adres = Json::array();
    if (const Json* a = lid(&klantrecord, "adres"); a && a->is_array())
        for (const auto& r : *a)
            if (r.is_string())
                if (std::string t = bijgeknipt(r.get_ref<const std::string&>()); !t.empty()) adres.push_back(t);
    // The header is used only when the record gave no line at all; the two sources are not mixed.
    // Blank parts are left out here as well.
    if (adres.empty()) {
        for (const std::string& r : {veld_tekst(kop, "KlantNaam"), veld_tekst(kop, "LocatieNaam"), veld_tekst(kop, "Adres"),
                                     postcode_plaats(veld_tekst(kop, "Postcode"), veld_tekst(kop, "Plaats"))})
            if (!r.empty()) adres.push_back(r);
    }
    return adres;
}

Klantblok klant_maken(Db& db, const Json& kop, std::int64_t klant_id, const DocumentOpties& opties) {
    const Json klantrecord = klantrecord_lezen(db, klant_id);
    Json adres = adres_maken(klantrecord, kop);
    const Json* bn = lid(&klantrecord, "btwNummer");
    std::string btwnummer = bn && bn->is_string() ? bijgeknipt(bn->get_ref<const std::string&>()) : std::string();
    // Numbers are compared without spaces, so an address line "Btw AB 12 34" is recognised as
    // holding "AB1234" and the number is not printed twice. Upper and lower case still count as
    // different.
    auto zonder_spaties = [](std::string s) {
        std::erase(s, ' ');
        return s;
    };
    bool getoond = false;
    if (!btwnummer.empty())
        for (const auto& r : adres)
            getoond = getoond || zonder_spaties(r.get<std::string>()).find(zonder_spaties(btwnummer)) != std::string::npos;
    Json details = Json::array();
    if (opties.klantDetails)
        for (auto& r : klant_adresblok_document(db, klant_id)) details.push_back(std::move(r));
    const Json* kemail = lid(&klantrecord, "email");
    // "heeftDetails" comes before "details" because it must look at the list before that is moved
    // into the object.
    Json klant{{"adres", adres},
               {"btwNummer", getoond ? std::string() : btwnummer},
               {"email", kemail ? *kemail : Json(nullptr)},
               {"heeftDetails", !details.empty()},
               {"details", std::move(details)}};
    return Klantblok{std::move(klant), std::move(btwnummer)};
}

// The kind word: the language's credit label, advance or final invoice, the term schedule's
// title, or the word of the document's kind.
std::string soortwoord_kiezen(Db& db, const Diensten& diensten, std::int64_t handle, const Json& kop, Taal taal,
                              std::int64_t soort, bool credit) {
    // For an invoice the order of the tests sets the priority: a credit note that is also marked
    // as an advance invoice gets the credit word, and the title of a term schedule is asked for
    // only when none of the other marks apply.
    std::string soortwoord;
    if (soort == 0 && credit) {
        // The label is stored as formatted text, so it is reduced to plain text and trimmed. If
        // nothing remains, the fixed word is used.
        soortwoord = bijgeknipt(rijk_naar_tekst(rijke_tekst_lezen(
            db, "SELECT r.LabelCardTypeCreditFactuur FROM reportlanguage r JOIN cards x ON r.LanguageID = CASE WHEN "
                "IFNULL(x.LanguageID, 0) <= 0 THEN 1 ELSE x.LanguageID END WHERE x.CardsHandle = ?1",
            handle)));
        if (soortwoord.empty()) soortwoord = in_taal(taal, CREDITFACTUUR);
    } else if (soort == 0 && veld_waar(kop, "IsVoorschotNota")) {
        soortwoord = in_taal(taal, VOORSCHOTNOTA);
    } else if (soort == 0 && veld_waar(kop, "IsEindNota")) {
        soortwoord = in_taal(taal, EINDNOTA);
    } else if (soort == 0) {
        std::optional<std::string> titel;
        // The provider builds its title in the thread's language, hence met_taal. No provider, or
        // no title for this invoice, leads to the ordinary word.
        if (auto f = blok_van(diensten, &DocumentBlokLeverancier::termijn_titel))
            titel = met_taal(taal, [&] { return (*f)(db, handle); });
        soortwoord = titel ? *titel : in_taal(taal, FACTUUR);
    } else if (soort == 1) {
        soortwoord = in_taal(taal, OFFERTE);
    } else if (soort == 2) {
        soortwoord = in_taal(taal, CREDITFACTUUR);
    } else if (soort == 3) {
        soortwoord = in_taal(taal, CONCEPT);
    } else if (soort == 4) {
        soortwoord = in_taal(taal, ORDER);
    } else {
        // A kind without a word of its own uses the text from the header, and "Document" when that
        // is empty.
        soortwoord = veld_tekst(kop, "CardTypeText");
        if (soortwoord.empty()) soortwoord = in_taal(taal, DOCUMENT);
    }
    return soortwoord;
}

// The database's local today: the date, the time and the year.
struct Vandaag {
    std::string datum, tijd;
    std::int64_t jaar = 0;
};

Uitkomst<Vandaag> vandaag_lezen(Db& db) {
    Vandaag v;
    // Date and time come from one statement, so they belong to the same moment, also around
    // midnight.
    auto s = db.prepare("SELECT date('now', 'localtime'), strftime('%H:%M', 'now', 'localtime')");
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (*r) v.datum = kolom_als_tekst(*s, 0), v.tijd = kolom_als_tekst(*s, 1);
    // The year is the first four characters of the date. An empty date gives 0 instead of an
    // error.
    v.jaar = decimaal_geheel(std::string_view(v.datum).substr(0, std::min<size_t>(4, v.datum.size()))).value_or(0);
    return v;
}

// What the placeholders and texts are made from, gathered by the steps before them.
struct Tekstinvoer {
    // Holds references to locals of document_gegevens and is filled there by position: keep the
    // order of the members equal to that list, and do not keep an instance beyond that call.
    const Json& kop;
    const Kaart& kaart;
    const DocumentOpties& opties;
    const Json* opties_bron;
    const DocumentBedrijf& b;
    const Json& bedrijf;
    Taal taal;
    std::int64_t soort;
    const std::string& btwnummer;
    const std::string& soortwoord;
    const std::string& nummer;
    const Vandaag& vandaag;
    const std::string& symbool_totaal;
};

// The links the services make for the document: online payment of an invoice, and the
// acceptance of a quote.
struct Links {
    Betaallink betaal;
    std::string akkoord;
};

// Each link is requested once, and both the placeholders and the blocks use this result, so a link
// in the text and the one below the totals are the same. Kinds other than invoice and quote get no
// link.
Links links_maken(Db& db, const Diensten& diensten, std::int64_t handle, std::int64_t soort, double open) {
    Links l;
    if (soort == 0)
        if (auto f = blok_van(diensten, &DocumentBlokLeverancier::betaallink)) l.betaal = (*f)(db, handle, open);
    if (soort == 1)
        if (auto f = blok_van(diensten, &DocumentBlokLeverancier::akkoordlink)) l.akkoord = (*f)(db, handle);
    return l;
}

// The placeholders of the document's texts, the reminder's fields last.
Uitkomst<Plaatshouders> plaatshouders_maken(Db& db, const Diensten& diensten, const Tekstinvoer& in, const Links& links) {
    const Json& kop = in.kop;
    const Taal taal = in.taal;
    const double open = veld_getal(kop, "Openstaand");
    const std::string carddatum = veld_tekst(kop, "CardDatum"), vervaldatum = veld_tekst(kop, "VervalDatum");
    std::int64_t dagen = 0;
    // The number of days between the two dates without sign: 1 January to 31 January gives 30.
    // When either date is not an exact "YYYY-MM-DD" it stays 0.
    if (auto a = dagnummer(carddatum), v = dagnummer(vervaldatum); a && v) dagen = std::llabs(*v - *a);
    std::string klantnaam;
    if (auto s = db.prepare("SELECT VolledigeNaam FROM klanten WHERE KlantID = ?1")) {
        s->bind(1, in.kaart.klant);
        if (auto r = s->stap(); r && *r) klantnaam = bijgeknipt(kolom_als_tekst(*s, 0));
    }
    const std::string verval_lang = met_taal(taal, [&] { return datum_lang(vervaldatum); });
    const std::int64_t jaar = in.vandaag.jaar;
    // In German the kind word keeps its capital, since nouns are written with one; the other
    // languages get it in small letters, for use within a sentence. The open amount has no
    // currency symbol. teksten_maken looks up AKKOORDLINK by this exact name, so renaming it here
    // alone would make the approval block disappear.
    Plaatshouders paren{
        {"BANKREKENING", bijgeknipt(in.b.iban)},
        {"BANKREKENINGTENAAM", in.bedrijf["tenaam"].get<std::string>()},
        {"BEDRIJFSNAAM", bijgeknipt(in.b.naam)},
        {"BETAALTERMIJNDAGEN", std::to_string(dagen)},
        {"BETAALTERMIJNDATUM", in.opties.datumLang ? verval_lang : datum_nl(vervaldatum)},
        {"BTWNUMMERKLANT", in.btwnummer},
        {"DATUMTIJD", datum_nl(in.vandaag.datum) + " " + in.vandaag.tijd},
        {"DATUM", datum_nl(in.vandaag.datum)},
        {"DOCDATUM", datum_nl(carddatum)},
        {"DOCNUMMER", in.nummer},
        {"DOCUMENTTYPE", taal == DE ? in.soortwoord : naar_kleine_letters(in.soortwoord)},
        {"VOLGENDJAAR", std::to_string(jaar + 1)},
        {"VORIGJAAR", std::to_string(jaar - 1)},
        {"JAAR", std::to_string(jaar)},
        {"KLANTNAAM", klantnaam},
        {"KLANTNUMMER", std::to_string(in.kaart.klant)},
        {"OPENSTAANDBEDRAG", getal_tekst(open, 2)},
        {"BETAALLINK", links.betaal.adres},
        {"AKKOORDLINK", links.akkoord},
    };
    std::int64_t niveau = in.kaart.herinnering;
    // A whole number in the preview takes precedence over the level stored with the document, so a
    // reminder can be shown before its level is saved.
    if (auto h = lid(in.opties_bron, "herinnering"); h && h->is_number_integer()) niveau = h->get<std::int64_t>();
    // The three codes get an empty value when there is no provider, so they remain known
    // placeholders. A negative open amount is passed to the provider as 0.
    Uitkomst<Plaatshouders> velden =
        Plaatshouders{{"INCASSOKOSTEN", ""}, {"TOTAALMETKOSTEN", ""}, {"UITERSTEBETAALDATUM", ""}};
    if (auto f = blok_van(diensten, &DocumentBlokLeverancier::herinner_velden))
        velden = (*f)(db, open > 0 ? open : 0.0, niveau, in.opties.datumLang, taal);
    // Unlike a missing provider, a provider that reports an error ends the whole build.
    if (!velden) return fout(velden.error());
    for (auto& p : *velden) paren.push_back(std::move(p));
    return paren;
}

// The texts with their placeholders filled in: footer, terms, payment texts and blocks, the
// term schedule, intro and closing.
struct Teksten {
    // `heeft_voorwaarden` says that terms are stored for this company and language, `voorwaarden`
    // holds them only when they are to be included; the first can be true while the second is
    // empty.
    std::string voetregel, voorwaarden, betaaltekst, intro, afsluit;
    bool heeft_voorwaarden = false;
    Json betaalblok = nullptr, termijnen = nullptr;
};

Teksten teksten_maken(Db& db, const Diensten& diensten, std::int64_t handle, const Tekstinvoer& in,
                      TaalNummer taalnummer, std::optional<std::int64_t> companynummer, Voorwaarden voorwaarden,
                      const Links& links, const Plaatshouders& paren) {
    const Json& kop = in.kop;
    const Taal taal = in.taal;
    const std::int64_t soort = in.soort;
    Teksten t;
    // The footer is there for invoices, quotes and credit notes only, and a quote has a column of
    // its own. It is filled in first because the payment sentence below depends on whether it is
    // empty.
    if (in.opties.voetregel && (soort == 0 || soort == 1 || soort == 2)) {
        t.voetregel = plaatshouders_invullen(
            rijke_tekst_lezen(db,
                              soort == 1 ? "SELECT DefaultOfferteVoetregel FROM reportlanguage WHERE LanguageID = ?1"
                                         : "SELECT DefaultFactuurVoetregel FROM reportlanguage WHERE LanguageID = ?1",
                              taalnummer.id),
            paren);
    }
    // Without a company number NULL is bound, which equals no CompanyID in SQL, so no terms are
    // found.
    const std::string T = rijke_tekst_lezen_met_parameters(
        db, "SELECT Voorwaarden FROM companyvoorwaarden WHERE CompanyID = ?1 AND LanguageID = ?2",
        {companynummer ? Json(*companynummer) : Json(nullptr), Json(taalnummer.id)});
    t.heeft_voorwaarden = !T.empty();
    // Explicit inclusion skips the setting. When the mail setting decides, a missing row, a NULL
    // or a failing query all count as yes. With any other choice the terms are left out.
    const bool opnemen =
        !T.empty() && (voorwaarden == Voorwaarden::opnemen ||
                       (voorwaarden == Voorwaarden::volgens_mailinstelling &&
                        vraag_waar(db, "SELECT IFNULL(IsSendVoorwaardenWithInvoice, 1) <> 0 FROM email LIMIT 1", true)));
    t.voorwaarden = opnemen ? plaatshouders_invullen(T, paren) : std::string();
    const std::string& betaallink = links.betaal.adres;
    if (!betaallink.empty())
        t.betaalblok = online_betalen_teksten(taal, links.betaal.qr, betaallink);
    // Receives the footer with its placeholders filled in: a non-empty one suppresses the payment
    // sentence. The values are given by position, in the order of Betaalgegevens.
    t.betaaltekst = document_betaalteksten(
        taal, Betaalgegevens{t.voetregel, soort == 0, veld_getal(kop, "Openstaand"), in.bedrijf["iban"].get<std::string>(),
                             in.symbool_totaal, veld_tekst(kop, "VervalDatum"), in.bedrijf["tenaam"].get<std::string>(),
                             in.nummer, soort});
    // The provider may have no schedule for this document; `termijnen` then stays null.
    if (auto f = blok_van(diensten, &DocumentBlokLeverancier::termijnstaat))
        if (auto st = met_taal(taal, [&] { return (*f)(db, handle, in.symbool_totaal); })) t.termijnen = std::move(*st);
    t.intro = plaatshouders_invullen(rijk_schoon(veld_tekst(kop, "IntroTekst")), paren);
    t.afsluit = plaatshouders_invullen(rijk_schoon(veld_tekst(kop, "AfsluitTekst")), paren);
    // Comes last because the filled texts must be searched for the approval link. With the link
    // already in the closing text the block is null, so the customer does not see it twice.
    if (soort == 1)
        t.betaalblok =
            akkoord_blok_in_taal(taal, paar(paren, "AKKOORDLINK"), {t.intro, t.afsluit, t.voetregel, t.voorwaarden});
    return t;
}

// The column and total labels in the document's language, the currency code beside the totals
// when asked or when it is not the euro.
Json labels_maken(const Json& kop, const DocumentOpties& opties, Taal taal, std::int64_t soort, bool credit,
                  const std::string& landcode) {
    Json l = document_koppen_in_taal(taal, soort, credit, landcode);
    // A header without a currency counts as euro. With "usd" the total label gets " (USD)" behind
    // it, also when the option is off; for euro the code appears only with the option on.
    std::string code = naar_hoofdletters(witruimte_bijknippen(veld_tekst(kop, "Valuta")));
    if (code.empty()) code = "EUR";
    if (opties.valuta || code != "EUR")
        for (const char* k : {"totaalExcl", "totaal"})
            if (l[k].is_string()) l[k] = l[k].get<std::string>() + " (" + code + ")";
    l["geleverd"] = in_taal(taal, GELEVERD);
    return l;
}

// The document block: its kind, number, dates, references, texts and state.
Json docblok_maken(const Tekstinvoer& in, const Teksten& t, bool credit, bool incl, const Totaalblok& totaal) {
    // Runs while the final object is being built, after `bedrijf` has been moved into it, so
    // in.bedrijf must not be read in this function.
    const Json& kop = in.kop;
    const Taal taal = in.taal;
    const std::int64_t soort = in.soort;
    const std::string carddatum = veld_tekst(kop, "CardDatum"), vervaldatum = veld_tekst(kop, "VervalDatum");
    const std::string datum_lang_doc = met_taal(taal, [&] { return datum_lang(carddatum); });
    const std::string verval_lang = met_taal(taal, [&] { return datum_lang(vervaldatum); });
    // "datum" and "vervaldatum" follow the option for long dates, while "datumLang" and
    // "vervaldatumLang" hold the long form in either case, so a template can choose it itself.
    return Json{{"soort", in.soortwoord},
                {"nummer", in.nummer},
                {"isFactuur", soort == 0},
                {"isOfferte", soort == 1},
                {"isCredit", soort == 2 || credit},
                {"datum", in.opties.datumLang ? datum_lang_doc : datum_nl(carddatum)},
                {"datumLang", datum_lang_doc},
                {"vervaldatum", in.opties.datumLang ? verval_lang : datum_nl(vervaldatum)},
                {"vervaldatumLang", verval_lang},
                {"vervalLabel", in_taal(taal, soort == 1 ? GELDIG_TOT : VERVALDATUM)},
                {"kenmerk", veld_tekst(kop, "KenmerkOpdrachtgever")},
                {"ordernummer", veld_tekst(kop, "OrderNummer")},
                {"verkoper", veld_tekst(kop, "VerkoperNaam")},
                {"intro", t.intro},
                {"afsluit", t.afsluit},
                {"incl", incl},
                {"inclTekst", in_taal(taal, incl ? INCL : EXCL)},
                {"status", totaal.status},
                {"statusKlasse", totaal.klasse}};
}

}  // namespace

// Gives the address under the same rules as the printed document. A header without KlantID passes
// null as the record, which leads straight to the name and address in the header.
Json document_adres(Db& db, const Json& kop) {
    const auto klant = veld_geheel(kop, "KlantID");
    return adres_maken(klant ? klantrecord_lezen(db, *klant) : Json(nullptr), kop);
}

// `voorbeeld` carries settings from a preview that take precedence over the stored ones; null or a
// value that is not an object means the document as stored. The steps read the database and return
// the first error that they do not absorb themselves.
Uitkomst<DocumentGegevens> document_gegevens(Db& db, const Diensten& diensten, std::int64_t handle,
                                            const Json* voorbeeld, Voorwaarden voorwaarden) {
    // 1. The stored document, as the document screen loads it.
    auto geladen = geladen_lezen(db, diensten, handle);
    if (!geladen) return fout(geladen.error());
    // A reference into `geladen`, which therefore has to stay in place until the end of the
    // function.
    const Json& kop = geladen->kop;

    // 2, 3. Language, company, customer and kind.
    auto kaart = kaart_lezen(db, handle);
    if (!kaart) return fout(kaart.error());
    const TaalNummer taalnummer = kaart->taal;
    const Taal taal = taalnummer.taal();
    const std::int64_t soort = kaart->soort;

    // 4. Options.
    const Json* opties_bron = voorbeeld && voorbeeld->is_object() ? voorbeeld : nullptr;
    const DocumentOpties opties = documentopties_lezen(db, handle, opties_bron);

    // 5, 6, 7. The company.
    auto rij = bedrijfsrij_lezen(db, kaart->company);
    if (!rij) return fout(rij.error());
    DocumentBedrijf b = rij->value_or(DocumentBedrijf{});
    // The preview's company details are laid over the stored ones before the number and the
    // company block are derived, so both already reflect them.
    if (const Json* form = lid(opties_bron, "bedrijf"); form && form->is_object()) bedrijf_proef_toepassen(db, *form, b);
    // With no own company the id is empty and this gives nothing: the layout becomes the built-in
    // one and no terms are found.
    const std::optional<std::int64_t> companynummer = decimaal_geheel(b.id);
    Json bedrijf = bedrijf_json(b);

    // 8, 9, 10. Layout, colour and logos.
    auto opmaak = opmaak_kiezen(db, opties_bron, companynummer);
    if (!opmaak) return fout(opmaak.error());

    // 11-14. The customer.
    Klantblok klant = klant_maken(db, kop, kaart->klant, opties);

    // 15, 16, 17. Currency, VAT regime, credit note.
    const std::string valuta_s = valuta_symbool(veld_tekst(kop, "Valuta"));
    // Totals and lines have separate options for the symbol, so an amount can carry it below the
    // lines and not in them.
    const std::string symbool_totaal = opties.valutaSymbool ? valuta_s : std::string();
    const std::string symbool_regel = opties.valutaSymboolRegel ? valuta_s : std::string();
    const bool verlegd = veld_waar(kop, "IsBtwVerlegd"), vrijgesteld = veld_waar(kop, "IsVrijgesteld");
    // Under reverse charge or exemption the lines are shown without VAT, whatever the header asks
    // for.
    const bool incl = veld_waar(kop, "IsShowCardLinesInclBTW") && !verlegd && !vrijgesteld;
    // Status 4 alone also fits an invoice that was credited; the negative total tells the two
    // apart. With status 4, a total of -121 is the credit note and 121 the invoice it belongs to.
    const bool credit =
        soort == 0 && veld_getal(kop, "CardStatus") == 4 && veld_getal(kop, "TotaalBedragInclBTW") < 0;

    // 18. The kind word.
    const std::string soortwoord = soortwoord_kiezen(db, diensten, handle, kop, taal, soort, credit);
    const std::string nummer = veld_tekst(kop, "FullCardID");

    // 19. The printed lines.
    Json gedrukt = Json::array();
    // Hidden lines are left out of the print only. The totals below receive the full list, because
    // the stored amounts include those lines and the discount row would otherwise not add up.
    for (const auto& r : geladen->regels)
        if (!veld_waar(r, "HideOnPrint")) gedrukt.push_back(r);
    RegelInstellingen ri{taal, symbool_regel, incl, prijzen_incl_gedrukt(opties, incl, verlegd, vrijgesteld),
                         opties.kortingInOmschrijving};
    // The columns are chosen from the lines that are printed, so a hidden line has no influence on
    // them.
    Json kolommen = kolommen_maken(gedrukt, opties, verlegd, vrijgesteld);
    Json regellijst = Json::array();
    for (const auto& r : gedrukt) regellijst.push_back(documentregels_maken(r, ri));

    // 20. Totals, payments and state.
    Totaalblok totaal =
        totaal_maken(db, handle,
                     Totaalinvoer{kop, geladen->regels, geladen->betalingen, geladen->btw, geladen->voorschot, opties,
                                  taal, soort, credit, verlegd, vrijgesteld, klant.btwnummer, symbool_totaal});

    // 21. Today.
    auto vandaag = vandaag_lezen(db);
    if (!vandaag) return fout(vandaag.error());

    // 22. Placeholders and texts.
    const Tekstinvoer in{kop,   *kaart, opties,     opties_bron, b,      bedrijf,  taal,
                         soort, klant.btwnummer, soortwoord, nummer, *vandaag, symbool_totaal};
    // Must come before the placeholders, two of which hold these links.
    const Links links = links_maken(db, diensten, handle, soort, veld_getal(kop, "Openstaand"));
    auto paren = plaatshouders_maken(db, diensten, in, links);
    if (!paren) return fout(paren.error());
    Teksten t = teksten_maken(db, diensten, handle, in, taalnummer, companynummer, voorwaarden, links, *paren);

    // 23. The object.
    Json gegevens{{"titel", soortwoord + " " + nummer},
                  {"taal", taal == DE ? "de" : taal == EN ? "en" : "nl"},
                  {"taalId", taalnummer.id},
                  {"l", labels_maken(kop, opties, taal, soort, credit, b.landcode)},
                  {"kleur", opmaak->kleur},
                  {"kleurLicht", kleur_mengen(opmaak->kleur, 0.1)},
                  {"kleurMidden", kleur_mengen(opmaak->kleur, 0.35)},
                  {"kleurOp", kleur_op_accent(opmaak->kleur)},
                  {"logoKop", logos_op_plek(opmaak->logos, "kop")},
                  {"logoVoet", logos_op_plek(opmaak->logos, "voet")},
                  {"bedrijf", std::move(bedrijf)},
                  {"klant", std::move(klant.klant)},
                  {"doc", docblok_maken(in, t, credit, incl, totaal)},
                  {"kolommen", std::move(kolommen)},
                  {"regels", std::move(regellijst)},
                  {"totaal", std::move(totaal.totaal)},
                  {"termijnen", std::move(t.termijnen)},
                  {"betaaltekst", t.betaaltekst},
                  {"betaallink", std::move(t.betaalblok)},
                  {"voetregel", t.voetregel},
                  {"voorwaarden", t.voorwaarden},
                  {"heeftVoorwaarden", t.heeft_voorwaarden}};
    // The placeholders are moved out only here, after the texts have been filled with them; the
    // caller needs them for texts of its own, such as those of a mail.
    return DocumentGegevens{std::move(opmaak->sjabloon), std::move(gegevens), std::move(*paren)};
}

}  // namespace vz
