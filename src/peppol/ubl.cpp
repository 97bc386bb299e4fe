/*
 * Turns one stored invoice into a PEPPOL UBL 2.1 invoice: XML text plus a file name. The path is
 * read, check, compute, write: the header, both parties and the lines come from the database, the
 * amounts are derived from them, the endpoints are chosen once the address and VAT rules hold, and
 * after that the XML is written front to back. The checks that can refuse the invoice run before
 * the first element is written, so a caller gets a whole document or a message. UBL prescribes the
 * sequence of elements, so the order of the writing calls is part of the format.
 */
#include "peppol/ubl.h"

#include <cmath>
#include <vector>

#include "bedrijf/validators.h"
#include "kern/base64.h"
#include "kern/kalender.h"
#include "kern/rijk.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "uitgaven/ubl_lezen.h"
#include "peppol/ubl_bedragen.h"

namespace vz {
namespace {

// ---- messages ------------------------------------------------------------------------------

constexpr Drietal WEG{"Dit document bestaat niet (meer).", "This document no longer exists.",
                      "Dieses Dokument existiert nicht (mehr)."};
// The refusals up to PDF_ONLEESBAAR are what a user reads when no UBL can be made. Their texts
// stand in the order Dutch, English, German, so a new message must keep that order.
constexpr Drietal ALLEEN_FACTUREN{"Alleen facturen hebben een UBL.", "Only invoices have a UBL.",
                                  "Nur Rechnungen haben eine UBL."};
constexpr Drietal CONCEPT{"Een concept of ingeplande factuur heeft geen UBL.", "A draft or scheduled invoice has no UBL.",
                          "Ein Entwurf oder eine geplante Rechnung hat keine UBL."};
constexpr Drietal GEEN_DATUM{"De factuur heeft geen geldige factuurdatum.", "The invoice has no valid invoice date.",
                             "Die Rechnung hat kein gültiges Rechnungsdatum."};
constexpr Drietal BEDRIJF_WEG{"Het bedrijf van deze factuur bestaat niet meer.",
                              "The company of this invoice no longer exists.",
                              "Die Firma dieser Rechnung existiert nicht mehr."};
constexpr Drietal BEDRIJF_NAAMLOOS{"Het eigen bedrijf heeft geen naam.", "Your company has no name.",
                                   "Die eigene Firma hat keinen Namen."};
constexpr Drietal KLANT_NAAMLOOS{"De klant heeft geen naam.", "The customer has no name.", "Der Kunde hat keinen Namen."};
// {l} is filled in partijen_lezen with the country name as stored with the customer. The message
// appears when there is such a name but no code for it; a customer without any country takes the
// supplier's code instead.
constexpr Drietal GEEN_LANDCODE{
    "Bij het land van de klant ({l}) is geen landcode bekend; een e-factuur kan zo niet.",
    "No country code is known for the customer's country ({l}); an e-invoice is not possible like this.",
    "Für das Land des Kunden ({l}) ist kein Ländercode bekannt; eine E-Rechnung ist so nicht möglich."};
constexpr Drietal GEEN_REGELS{"De factuur heeft geen regels met een bedrag.", "The invoice has no lines with an amount.",
                              "Die Rechnung hat keine Positionen mit Betrag."};
constexpr Drietal BEDRIJF_ZONDER_ADRES{
    "Het eigen bedrijf heeft geen btw-nummer of KvK-nummer (nodig als PEPPOL-adres).",
    "Your company has no VAT or CoC number (needed as PEPPOL address).",
    "Die eigene Firma hat keine USt-IdNr. oder Handelsregisternummer (nötig als PEPPOL-Adresse)."};
constexpr Drietal BEDRIJF_ZONDER_BTW{"Het eigen bedrijf heeft geen btw-nummer.", "Your company has no VAT number.",
                                     "Die eigene Firma hat keine USt-IdNr."};
constexpr Drietal BEDRIJF_ZONDER_LAND{"Bij het eigen bedrijf staat geen land.", "Your company has no country.",
                                      "Bei der eigenen Firma steht kein Land."};
constexpr Drietal KLANT_ZONDER_ADRES{
    "De klant heeft geen btw-nummer of KvK-/KBO-nummer: er is geen PEPPOL-adres.",
    "The customer has no VAT or CoC/KBO number: there is no PEPPOL address.",
    "Der Kunde hat keine USt-IdNr. oder Handelsregister-/KBO-Nummer: es gibt keine PEPPOL-Adresse."};
constexpr Drietal VERLEGD_ZONDER_BTW{
    "Btw verlegd of intracommunautair zonder btw-nummer van de klant.",
    "Reverse charge or intra-Community supply without the customer's VAT number.",
    "Steuerschuldumkehr oder innergemeinschaftliche Lieferung ohne USt-IdNr. des Kunden."};
// The NL_R messages are named after the PEPPOL rules they enforce. eindpunten_kiezen applies them
// for a Dutch supplier, and those about the customer or the IBAN when the customer is Dutch as
// well.
constexpr Drietal NL_R_003{
    "Het eigen bedrijf heeft geen geldig KvK-nummer (8 cijfers). Voor PEPPOL is dat bij een Nederlands bedrijf "
    "verplicht (regel NL-R-003); vul het in bij de bedrijfsgegevens.",
    "Your company has no valid Chamber of Commerce (KvK) number (8 digits). PEPPOL requires it for a Dutch company "
    "(rule NL-R-003); fill it in under the company details.",
    "Die eigene Firma hat keine gültige KvK-Nummer (8 Ziffern). PEPPOL verlangt sie bei einer niederländischen Firma "
    "(Regel NL-R-003); tragen Sie sie bei den Firmendaten ein."};
constexpr Drietal NL_R_002{
    "Het adres van het eigen bedrijf is niet compleet: straat, postcode en plaats zijn voor PEPPOL verplicht (regel "
    "NL-R-002).",
    "Your company address is incomplete: street, postcode and town are required for PEPPOL (rule NL-R-002).",
    "Die Adresse der eigenen Firma ist unvollständig: Straße, PLZ und Ort sind für PEPPOL Pflicht (Regel NL-R-002)."};
constexpr Drietal NL_R_005{
    "De klant heeft geen geldig KvK-nummer (8 cijfers). Bij een Nederlandse klant is dat voor PEPPOL verplicht (regel "
    "NL-R-005); vul het in bij de klant.",
    "The customer has no valid Chamber of Commerce (KvK) number (8 digits). PEPPOL requires it for a Dutch customer "
    "(rule NL-R-005); fill it in with the customer.",
    "Der Kunde hat keine gültige KvK-Nummer (8 Ziffern). PEPPOL verlangt sie bei einem niederländischen Kunden (Regel "
    "NL-R-005); tragen Sie sie beim Kunden ein."};
constexpr Drietal NL_R_004{
    "Het factuuradres van de klant is niet compleet: straat, postcode en plaats zijn voor PEPPOL verplicht (regel "
    "NL-R-004).",
    "The customer's invoice address is incomplete: street, postcode and town are required for PEPPOL (rule NL-R-004).",
    "Die Rechnungsadresse des Kunden ist unvollständig: Straße, PLZ und Ort sind für PEPPOL Pflicht (Regel "
    "NL-R-004)."};
constexpr Drietal NL_R_008{
    "Het eigen bedrijf heeft geen IBAN. Bij een Nederlandse klant moet de factuur een betaalwijze met rekeningnummer "
    "hebben (regel NL-R-008).",
    "Your company has no IBAN. For a Dutch customer the invoice needs a payment method with an account number (rule "
    "NL-R-008).",
    "Die eigene Firma hat keine IBAN. Bei einem niederländischen Kunden braucht die Rechnung eine Zahlungsart mit "
    "Kontonummer (Regel NL-R-008)."};
constexpr Drietal PDF_ONLEESBAAR{
    "De PDF bij de e-factuur is niet goed overgekomen (geen geldige Base64).",
    "The PDF for the e-invoice did not arrive correctly (no valid Base64).",
    "Das PDF zur E-Rechnung ist nicht richtig angekommen (kein gültiges Base64)."};

// Serves twice: as the note inside a credit invoice and as the first word of its file name.
constexpr Drietal CREDITNOTITIE{"Creditfactuur", "Credit note", "Gutschrift"};
constexpr Drietal SOORT_FACTUUR{"Factuur", "Invoice", "Rechnung"};
// {d} is the number of days between invoice date and due date. betaaltermijn_xml uses this text
// from one day upwards, so "0 days" does not occur.
constexpr Drietal TERMIJN{"Betalen binnen {d} dagen", "Payment within {d} days", "Zahlbar innerhalb von {d} Tagen"};
constexpr Drietal NA_ONTVANGST{"Betalen na ontvangst", "Payment on receipt", "Zahlbar nach Erhalt"};

// Picks the text in the language in force at the moment of the call, and returns it as a failure
// that fits whichever Uitkomst the calling function returns.
auto weiger(const Drietal& d) { return fout(std::string(tekst(d))); }
std::string dbfout(const std::string& e) { return "UBL: " + e; }

// ---- small text helpers --------------------------------------------------------------------

std::string stuurtekens_weg_behalve_regel(std::string_view s) {
    // The line feed is kept because naam_en_omschrijving still has to split the text into lines
    // afterwards. utf8_volgende moves i forward itself, which is why the loop has no step.
    std::string uit;
    for (std::size_t i = 0; i < s.size();) {
        const char32_t c = utf8_volgende(s, i);
        if (c == '\n' || !is_stuurteken(c)) utf8_toevoegen(uit, c);
    }
    return uit;
}

// Days since 1970 of an exact YYYY-MM-DD date, none for anything else.
std::optional<std::int64_t> iso_dag(std::string_view d) {
    // The length is tested first because the indexes after it rely on ten characters. A date with
    // a time behind it is longer and so gives none.
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (d[i] < '0' || d[i] > '9') return std::nullopt;
    // Reads n digits from position a without checking them; the loop above has already made sure
    // that these positions hold digits.
    auto getal = [&](std::size_t a, std::size_t n) {
        std::int64_t v = 0;
        for (std::size_t i = a; i < a + n; ++i) v = v * 10 + (d[i] - '0');
        return v;
    };
    const auto j = getal(0, 4), m = getal(5, 2), dg = getal(8, 2);
    // Digits alone do not make a date: month 13 or day 31 in a 30-day month stops here. It also
    // guarantees a positive month and day before they are cast to unsigned.
    if (!is_kalenderdatum(j, m, dg)) return std::nullopt;
    return dagen_sinds_1970(j, static_cast<unsigned>(m), static_cast<unsigned>(dg));
}

// ---- the XML text --------------------------------------------------------------------------

class XmlSchrijver {
public:
    // Public because ubl_maken puts the XML declaration in front before the first element, and
    // moves the finished text out at the end.
    std::string uit;

    // The attributes are written as given, so the caller escapes their values. Each open needs its
    // own sluit with the same tag: the class keeps a depth but no list of open tags, and does not
    // compare them.
    void open(std::string_view tag, std::string_view attrs = {}) {
        inspringen();
        uit += '<';
        uit += tag;
        if (!attrs.empty()) (uit += ' ') += attrs;
        uit += ">\n";
        ++diepte_;
    }
    void sluit(std::string_view tag) {
        // Lowered before indenting, so that the end tag stands under its start tag.
        --diepte_;
        inspringen();
        ((uit += "</") += tag) += ">\n";
    }
    // Text that is already escaped (or a number).
    void el_ruw(std::string_view tag, std::string_view inhoud, std::string_view attrs = {}) {
        // Nothing is escaped here. It is meant for formatted numbers and for Base64, whose
        // characters have no special meaning in XML; text from the database goes through el.
        inspringen();
        uit += '<';
        uit += tag;
        if (!attrs.empty()) (uit += ' ') += attrs;
        uit += '>';
        uit += inhoud;
        ((uit += "</") += tag) += ">\n";
    }
    void el(std::string_view tag, std::string_view tekst, std::string_view attrs = {}) {
        el_ruw(tag, xml_escape(tekst), attrs);
    }

private:
    // The depth must not drop below zero: cast to an unsigned size, -1 would become a huge count
    // of blanks. Matching open and sluit calls keep that from happening.
    void inspringen() { uit.append(static_cast<std::size_t>(diepte_) * 2, ' '); }
    int diepte_ = 0;
};

// The invoice header as read, with the dates still as text; ubl_maken checks them. An empty
// `company` leads to a refusal, and an empty `totaal` means the stored total is NULL, which is
// something else than a total of zero.
struct UblKop {
    std::int64_t soort = 0, status = 0, master = 0, klant = 0;
    std::string nummer, datum, verval, kenmerk, valuta;
    // `credit` is worked out by the query in kop_lezen: an invoice with status 4 that points to an
    // original and has a negative total.
    bool verlegd = false, credit = false;
    std::optional<std::int64_t> origineel, company, locatie;
    std::optional<double> totaal;
};

// Two layers of result: a failure is a database error, while success with an empty optional means
// that there is no such document. Without a location of its own, the invoice takes one of the
// customer's, an invoice address first and otherwise the lowest LocatieID.
Uitkomst<std::optional<UblKop>> kop_lezen(Db& db, std::int64_t handle) {
    auto s = db.prepare(
        "SELECT CardType, CardStatus, CASE WHEN FullCardID = '' THEN CAST(CardID AS TEXT) ELSE FullCardID END, "
        "MasterID, CardDatum, VervalDatum, KenmerkOpdrachtgever, IsBtwVerlegd, CardsHandleToOrigineel, Valuta, "
        "CardType = 0 AND CardStatus = 4 AND CardsHandleToOrigineel IS NOT NULL AND TotaalBedragInclBTW < 0, "
        "CompanyID, KlantID, IFNULL(LocatieID, (SELECT l.LocatieID FROM klantlocaties l WHERE l.KlantID = c.KlantID "
        "ORDER BY l.IsFactuurAdres DESC, l.LocatieID LIMIT 1)), TotaalBedragInclBTW "
        "FROM cards c WHERE CardsHandle = ?1");
    if (!s) return fout(dbfout(s.error()));
    s->bind(1, handle);
    auto r = s->stap();
    if (!r) return fout(dbfout(r.error()));
    if (!*r) return std::optional<UblKop>{};
    UblKop k;
    k.soort = s->geheel(0);
    k.status = s->geheel(1);
    k.nummer = ubl_kolom_tekst(*s, 2);
    k.master = s->geheel(3);
    k.datum = ubl_kolom_tekst(*s, 4);
    k.verval = ubl_kolom_tekst(*s, 5);
    k.kenmerk = ubl_kolom_tekst(*s, 6);
    k.verlegd = !s->is_null(7) && s->getal(7) != 0;
    k.origineel = s->geheel_optie(8);
    k.valuta = ubl_kolom_tekst(*s, 9);
    // The comparison in SQL can yield NULL when the total is NULL, and that counts as no credit.
    k.credit = !s->is_null(10) && s->geheel(10) != 0;
    k.company = s->geheel_optie(11);
    k.klant = s->geheel(12);
    k.locatie = s->geheel_optie(13);
    if (!s->is_null(14)) k.totaal = s->getal(14);
    return std::optional<UblKop>{std::move(k)};
}

// Text lines and other line types stay out, so an invoice with nothing but text gives an empty
// list, which ubl_maken refuses. NULL amounts and percentages become 0; a NULL BtwCode becomes -1,
// which keeps it apart from a stored code 0.
Uitkomst<std::vector<UblRegel>> regels_lezen(Db& db, std::int64_t handle) {
    auto s = db.prepare(
        "SELECT Omschrijving, ProductCode, IFNULL(Hoeveelheid, 0), IFNULL(TotaalPrijsExclBTW, 0), "
        "IFNULL(TotaalPrijsInclBTW, 0), IFNULL(EenheidsBtwPercentage, 0), IFNULL(BtwCode, -1) FROM cardlines "
        "WHERE CardsHandle = ?1 AND CardLineType = 0 AND IsTextRegel = 0 ORDER BY SortOrder, UniquePK");
    if (!s) return fout(dbfout(s.error()));
    s->bind(1, handle);
    std::vector<UblRegel> regels;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(dbfout(r.error()));
        if (!*r) break;
        UblRegel g;
        g.omschrijving = ubl_kolom_tekst(*s, 0);
        g.productcode = ubl_kolom_tekst(*s, 1);
        g.hoeveelheid = s->getal(2);
        g.excl = s->getal(3);
        g.incl = s->getal(4);
        g.pct = s->getal(5);
        g.code = s->geheel(6);
        regels.push_back(std::move(g));
    }
    return regels;
}

// "<number> ID-<MasterID>" of the credited invoice; none when it is gone or no invoice.
Uitkomst<std::optional<std::string>> creditverwijzing(Db& db, std::int64_t origineel) {
    auto s = db.prepare(
        "SELECT CASE WHEN FullCardID = '' THEN CAST(CardID AS TEXT) ELSE FullCardID END || ' ID-' || MasterID, "
        "CardDatum, CardType FROM cards WHERE CardsHandle = ?1");
    if (!s) return fout(dbfout(s.error()));
    s->bind(1, origineel);
    auto r = s->stap();
    if (!r) return fout(dbfout(r.error()));
    if (!*r || s->geheel(2) != 0) return std::optional<std::string>{};
    return std::optional<std::string>{ubl_kolom_tekst(*s, 0)};
}

// 0 Dutch, 1 English, 2 German from the document's LanguageID (a failure counts as Dutch).
Taal documenttaal(Db& db, std::int64_t handle) {
    auto s = db.prepare("SELECT IFNULL(LanguageID, 1) FROM cards WHERE CardsHandle = ?1");
    if (!s) return NL;
    s->bind(1, handle);
    auto r = s->stap();
    if (!r || !*r) return NL;
    const auto id = s->geheel(0);
    // LanguageID 3 is German, 2 and anything above 3 English, and 1 or lower Dutch. A NULL has
    // already become 1 in the query.
    return id == 3 ? DE : id >= 2 ? EN : NL;
}

// The percentage is written as 0 for every category but S, whatever the line itself says. The
// reason for an exemption goes with the VAT subtotals alone: lines and allowances pass met_reden
// as false.
void btw_categorie_xml(XmlSchrijver& w, std::string_view element, const BtwCategorie& c, double pct, bool met_reden) {
    w.open(element);
    w.el("cbc:ID", c.code);
    w.el_ruw("cbc:Percent", ubl_getal(c.code == "S" ? pct : 0.0));
    if (met_reden && c.reden_code && !c.reden_code->empty()) w.el("cbc:TaxExemptionReasonCode", *c.reden_code);
    if (met_reden && c.reden) w.el("cbc:TaxExemptionReason", *c.reden);
    w.open("cac:TaxScheme");
    w.el("cbc:ID", "VAT");
    w.sluit("cac:TaxScheme");
    w.sluit(element);
}

// Writes either party; `leverancier` matters just for the tax block. Missing address and contact
// details are skipped rather than written empty, since PEPPOL does not accept empty elements.
void ubl_partij_xml(XmlSchrijver& w, std::string_view rol, const PartijGegevens& p, const PeppolAdres& adres,
                    bool leverancier) {
    w.open(rol);
    w.open("cac:Party");
    w.el("cbc:EndpointID", adres.id, "schemeID=\"" + xml_escape(adres.schema) + "\"");
    w.open("cac:PartyName");
    w.el("cbc:Name", p.naam);
    w.sluit("cac:PartyName");
    w.open("cac:PostalAddress");
    if (!p.straat.empty()) w.el("cbc:StreetName", p.straat);
    if (!p.plaats.empty()) w.el("cbc:CityName", p.plaats);
    if (!p.postcode.empty()) w.el("cbc:PostalZone", p.postcode);
    w.open("cac:Country");
    w.el("cbc:IdentificationCode", p.landcode);
    w.sluit("cac:Country");
    w.sluit("cac:PostalAddress");
    // A VAT number wins. Without one, a supplier is still identified by its kvk number, under KBO
    // in Belgium and KVK elsewhere; a customer without a VAT number gets no tax block at all.
    if (!p.btw.empty() || (leverancier && !p.kvk.empty())) {
        w.open("cac:PartyTaxScheme");
        w.el("cbc:CompanyID", p.btw.empty() ? p.kvk : p.btw);
        w.open("cac:TaxScheme");
        w.el("cbc:ID", !p.btw.empty() ? "VAT" : p.landcode == "BE" ? "KBO" : "KVK");
        w.sluit("cac:TaxScheme");
        w.sluit("cac:PartyTaxScheme");
    }
    w.open("cac:PartyLegalEntity");
    w.el("cbc:RegistrationName", p.naam);
    // The registration number is written when a schema lookup succeeds. If the result has no
    // schema, the attribute text is empty and el leaves the attribute out.
    if (auto rp = peppol_schema(p.kvk, p.landcode))
        w.el("cbc:CompanyID", rp->id, rp->schema ? "schemeID=\"" + xml_escape(*rp->schema) + "\"" : std::string());
    w.sluit("cac:PartyLegalEntity");
    if (!p.contact.empty() || !p.telefoon.empty() || !p.email.empty()) {
        w.open("cac:Contact");
        if (!p.contact.empty()) w.el("cbc:Name", p.contact);
        if (!p.telefoon.empty()) w.el("cbc:Telephone", p.telefoon);
        if (!p.email.empty()) w.el("cbc:ElectronicMail", p.email);
        w.sluit("cac:Contact");
    }
    w.sluit("cac:Party");
    w.sluit(rol);
}

// Name and description of a line: the plain text, its first non-empty line as the name.
std::pair<std::string, std::string> naam_en_omschrijving(std::string_view omschrijving) {
    // Rich text never holds a raw line feed; older plain descriptions do, and mean a line.
    std::string html;
    // Old line feeds become breaks before the conversion to plain text, so that they survive as
    // line ends. Carriage returns are dropped, so a CR LF pair counts as one break.
    for (char c : omschrijving) {
        if (c == '\n') html += "<br>";
        else if (c != '\r') html += c;
    }
    std::string tekst(witruimte_bijknippen(stuurtekens_weg_behalve_regel(rijk_naar_tekst(html))));
    std::string naam;
    std::size_t begin = 0;
    // "<=" lets an empty text pass through once; begin then moves past the end and the loop stops.
    // For a text of "Advies" and "fase 2" on two lines, the name is "Advies" and the description
    // keeps both lines.
    while (begin <= tekst.size()) {
        auto eind = tekst.find('\n', begin);
        if (eind == std::string::npos) eind = tekst.size();
        auto stuk = witruimte_bijknippen(std::string_view(tekst).substr(begin, eind - begin));
        if (!stuk.empty()) {
            naam = tekens_afkappen(stuk, 200);
            break;
        }
        begin = eind + 1;
    }
    // An item in the UBL must have a name, so a line without readable text gets a dash.
    if (naam.empty()) naam = "-";
    return {std::move(naam), std::move(tekst)};
}

}  // namespace

std::string xml_escape(std::string_view s) {
    std::string uit;
    uit.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const char32_t c = utf8_volgende(s, i);
        if ((c < 32 && c != '\t' && c != '\n' && c != '\r') || (c >= 127 && c <= 159) || c == 0xFFFE || c == 0xFFFF)
            continue;
        switch (c) {
            case '&': uit += "&amp;"; break;
            case '<': uit += "&lt;"; break;
            case '>': uit += "&gt;"; break;
            case '"': uit += "&quot;"; break;
            case '\'': uit += "&apos;"; break;
            default: utf8_toevoegen(uit, c);
        }
    }
    return uit;
}

namespace {

// The supplier and the customer, each with its VAT number in full and the customer's country
// when it has none of its own.
struct Partijen {
    PartijGegevens lev, kl;
};

// Reads and completes both parties. The order counts: a country code has to be settled before the
// VAT number is completed with it, and the supplier comes first because the customer may borrow
// its country.
Uitkomst<Partijen> partijen_lezen(Db& db, const UblKop& kop) {
    if (!kop.company) return weiger(BEDRIJF_WEG);
    auto lev_r = leverancier_lezen(db, *kop.company);
    if (!lev_r) return fout(lev_r.error());
    PartijGegevens& lev = *lev_r;
    if (lev.naam.empty()) return weiger(BEDRIJF_NAAMLOOS);
    lev.btw = btw_nummer_met_landcode(lev.btw, lev.landcode);
    // Belgian company numbers have ten digits, and older ones were written without the leading
    // zero: 412345678 becomes 0412345678.
    if (lev.landcode == "BE" && !lev.kvk.empty()) {
        lev.kvk = alleen_cijfers(lev.kvk);
        if (lev.kvk.size() == 9) lev.kvk = "0" + lev.kvk;
    }
    auto kl_r = klant_lezen(db, kop.klant, kop.locatie);
    if (!kl_r) return fout(kl_r.error());
    PartijGegevens& kl = *kl_r;
    if (kl.naam.empty()) return weiger(KLANT_NAAMLOOS);
    // A customer without a country is taken to be in the supplier's country. A country that is
    // filled in but has no known code is refused, because assuming the supplier's country there
    // would put a wrong one on the invoice.
    if (kl.landcode.empty()) {
        if (!kl.landnaam.empty()) return fout(tekst_format(GEEN_LANDCODE, {{"l", kl.landnaam}}));
        kl.landcode = lev.landcode;
    }
    if (!kl.btw.empty()) kl.btw = btw_nummer_met_landcode(kl.btw, kl.landcode);
    return Partijen{std::move(lev), std::move(kl)};
}

// Both parties' endpoints, once the rules on addresses, VAT numbers and those of the
// Netherlands hold; whether the invoice is an intra-community supply, and the account paid to.
struct Eindpunten {
    PeppolAdres lev, kl;
    bool intracommunautair = false;
    std::string iban;
};

// The first rule that fails decides the message, so the user sees one problem at a time. It needs
// the VAT subtotals, and so runs after ubl_bedragen.
Uitkomst<Eindpunten> eindpunten_kiezen(const Partijen& p, const UblBedragen& b, const UblOpties& opties) {
    const PartijGegevens& lev = p.lev;
    const PartijGegevens& kl = p.kl;
    const auto lev_adres = peppol_schema_id(lev.btw, lev.kvk, lev.landcode);
    if (!lev_adres) return weiger(BEDRIJF_ZONDER_ADRES);
    if (lev.btw.empty() && !lev.vrijgesteld) return weiger(BEDRIJF_ZONDER_BTW);
    // This covers the customer as well: partijen_lezen gives a customer without a country the
    // supplier's code, so an empty code there means an empty one here.
    if (lev.landcode.empty()) return weiger(BEDRIJF_ZONDER_LAND);
    const auto kl_adres = peppol_schema_id(kl.btw, kl.kvk, kl.landcode);
    if (!kl_adres) return weiger(KLANT_ZONDER_ADRES);
    Eindpunten e;
    // Categories AE and K move the VAT to the customer, who must then be identified by a VAT
    // number. One subtotal with K is enough to make the invoice an intra-community supply, for
    // which ubl_maken adds the delivery block.
    for (const auto& s : b.subtotalen) {
        if ((s.categorie.code == "AE" || s.categorie.code == "K") && kl.btw.empty()) return weiger(VERLEGD_ZONDER_BTW);
        if (s.categorie.code == "K") e.intracommunautair = true;
    }
    e.iban = alfanumeriek_hoofdletters(lev.bank);
    if (lev.landcode == "NL") {
        if (!nl_kvk_geldig(lev.kvk)) return weiger(NL_R_003);
        if (lev.straat.empty() || lev.postcode.empty() || lev.plaats.empty()) return weiger(NL_R_002);
        // Customer details and the IBAN are required just between two Dutch parties. A Dutch
        // supplier with a foreign customer passes without an IBAN, and betaalwijze_xml then writes
        // a payment method without an account.
        if (kl.landcode == "NL") {
            if (!nl_kvk_geldig(kl.kvk)) return weiger(NL_R_005);
            if (kl.straat.empty() || kl.postcode.empty() || kl.plaats.empty()) return weiger(NL_R_004);
            if (e.iban.empty()) return weiger(NL_R_008);
        }
    }
    // The caller's choice of address comes last. It does not replace the details themselves: a
    // party for which no address can be derived has been refused above, even if the options name
    // one.
    e.lev = peppol_adres_kiezen(*lev_adres, opties.afzender);
    e.kl = peppol_adres_kiezen(*kl_adres, opties.ontvanger);
    return e;
}

// The PDF comes from the caller, possibly another computer: only canonical Base64.
Uitkomst<std::string> pdf_lezen(const UblOpties& opties) {
    std::string zonder_wit;
    if (!opties.pdf) return zonder_wit;
    for (std::size_t i = 0; i < opties.pdf->size();) {
        const char32_t c = utf8_volgende(*opties.pdf, i);
        if (!is_witruimte(c)) utf8_toevoegen(zonder_wit, c);
    }
    if (!zonder_wit.empty() && !base64_decoderen(zonder_wit)) return weiger(PDF_ONLEESBAAR);
    return zonder_wit;
}

// The document's identity and its references: the order, the credited invoice, the PDF.
void documentkop_xml(XmlSchrijver& w, const UblKop& kop, bool met_vervaldag, const std::string& valuta,
                     const std::optional<std::string>& verwijzing, const std::string& pdf, const UblOpties& opties) {
    w.el("cbc:UBLVersionID", "2.1");
    w.el("cbc:CustomizationID", "urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0");
    w.el("cbc:ProfileID", "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0");
    w.el("cbc:ID", kop.nummer + " ID-" + std::to_string(kop.master));
    w.el("cbc:IssueDate", kop.datum);
    // A credit invoice has nothing to pay by a certain day, so its due date is left out even when
    // the database holds one.
    if (met_vervaldag && !kop.credit) w.el("cbc:DueDate", kop.verval);
    // A credit invoice also remains an Invoice with this code. What marks it are its negative
    // amounts, the note below and the reference to the original.
    w.el("cbc:InvoiceTypeCode", "380");
    if (kop.credit) w.el("cbc:Note", tekst(CREDITNOTITIE));
    w.el("cbc:DocumentCurrencyCode", valuta);
    // PEPPOL wants a buyer reference or an order reference. Without a reference from the customer,
    // "N/A" fills the first and the order block stays out.
    w.el("cbc:BuyerReference", kop.kenmerk.empty() ? std::string("N/A") : kop.kenmerk);
    if (!kop.kenmerk.empty()) {
        w.open("cac:OrderReference");
        w.el("cbc:ID", kop.kenmerk);
        w.sluit("cac:OrderReference");
    }
    if (verwijzing) {
        w.open("cac:BillingReference");
        w.open("cac:InvoiceDocumentReference");
        w.el("cbc:ID", *verwijzing);
        w.sluit("cac:InvoiceDocumentReference");
        w.sluit("cac:BillingReference");
    }
    if (!pdf.empty()) {
        w.open("cac:AdditionalDocumentReference");
        w.el("cbc:ID", kop.nummer);
        w.open("cac:Attachment");
        w.el_ruw("cbc:EmbeddedDocumentBinaryObject", pdf,
                 "mimeCode=\"application/pdf\" filename=\"" + xml_escape(opties.pdfNaam.value_or("")) + "\"");
        w.sluit("cac:Attachment");
        w.sluit("cac:AdditionalDocumentReference");
    }
}

// The delivery of an intra-community supply: the day and the customer's country.
void levering_xml(XmlSchrijver& w, const UblKop& kop, const PartijGegevens& kl) {
    w.open("cac:Delivery");
    // The invoice date stands in for the delivery day. EN 16931 requires a delivery date or
    // invoicing period, and a delivery country, for category K.
    w.el("cbc:ActualDeliveryDate", kop.datum);
    w.open("cac:DeliveryLocation");
    w.open("cac:Address");
    w.open("cac:Country");
    w.el("cbc:IdentificationCode", kl.landcode);
    w.sluit("cac:Country");
    w.sluit("cac:Address");
    w.sluit("cac:DeliveryLocation");
    w.sluit("cac:Delivery");
}

void betaalwijze_xml(XmlSchrijver& w, const UblKop& kop, const std::string& iban) {
    w.open("cac:PaymentMeans");
    if (!iban.empty()) {
        w.el("cbc:PaymentMeansCode", "58");
        // The invoice number goes along as the payment reference, so that the supplier can match
        // the payment to the invoice.
        w.el("cbc:PaymentID", kop.nummer);
        w.open("cac:PayeeFinancialAccount");
        w.el("cbc:ID", iban);
        w.sluit("cac:PayeeFinancialAccount");
    } else {
        w.el("cbc:PaymentMeansCode", "1");
    }
    w.sluit("cac:PaymentMeans");
}

// The payment terms in the document's language: the days to pay, or on receipt when there is
// no due date and something is to be paid.
void betaaltermijn_xml(XmlSchrijver& w, Db& db, std::int64_t handle, const UblKop& kop,
                       std::optional<std::int64_t> factuurdag, std::optional<std::int64_t> vervaldag, double te_betalen) {
    // A credit invoice counts as having no term, whatever due date is stored. There are three
    // outcomes: 14 days between the dates gives "within 14 days"; no term with an amount to pay
    // gives "on receipt"; a due date on or before the invoice date gives no payment terms.
    const bool zonder_termijn = !vervaldag || kop.credit;
    std::optional<std::string> termijn;
    // The terms are meant for the customer, so their text is looked up in the document's language
    // and not in that of the user who makes the file.
    const Taal doc_taal = documenttaal(db, handle);
    // factuurdag is read without a test here: ubl_maken has refused an invoice without a valid
    // invoice date long before.
    if (!zonder_termijn && *vervaldag - *factuurdag >= 1)
        termijn = met_taal(doc_taal, [&] {
            return tekst_format(TERMIJN, {{"d", std::to_string(*vervaldag - *factuurdag)}});
        });
    else if (zonder_termijn && te_betalen > 0)
        termijn = met_taal(doc_taal, [&] { return std::string(tekst(NA_ONTVANGST)); });
    if (termijn) {
        w.open("cac:PaymentTerms");
        w.el("cbc:Note", *termijn);
        w.sluit("cac:PaymentTerms");
    }
}

// The allowances and charges, the VAT per category and the totals.
void bedragen_xml(XmlSchrijver& w, const UblBedragen& b, const std::string& munt) {
    for (const auto& k : b.kortingen) {
        // An allowance or charge points to its VAT subtotal by position, so `subtotalen` must keep
        // its order once these indexes are set. The category and percentage come from that
        // subtotal, so the two agree.
        const auto& s = b.subtotalen[k.subtotaal];
        w.open("cac:AllowanceCharge");
        w.el("cbc:ChargeIndicator", k.toeslag ? "true" : "false");
        w.el("cbc:AllowanceChargeReason", k.reden);
        w.el_ruw("cbc:Amount", ubl_bedrag(k.bedrag), munt);
        btw_categorie_xml(w, "cac:TaxCategory", s.categorie, s.pct, false);
        w.sluit("cac:AllowanceCharge");
    }

    w.open("cac:TaxTotal");
    w.el_ruw("cbc:TaxAmount", ubl_bedrag(b.btw_totaal), munt);
    for (const auto& s : b.subtotalen) {
        w.open("cac:TaxSubtotal");
        w.el_ruw("cbc:TaxableAmount", ubl_bedrag(s.grondslag), munt);
        w.el_ruw("cbc:TaxAmount", ubl_bedrag(s.btw), munt);
        btw_categorie_xml(w, "cac:TaxCategory", s.categorie, s.pct, true);
        w.sluit("cac:TaxSubtotal");
    }
    w.sluit("cac:TaxTotal");

    w.open("cac:LegalMonetaryTotal");
    w.el_ruw("cbc:LineExtensionAmount", ubl_bedrag(b.regelsom_totaal), munt);
    w.el_ruw("cbc:TaxExclusiveAmount", ubl_bedrag(b.grondslag_totaal), munt);
    w.el_ruw("cbc:TaxInclusiveAmount", ubl_bedrag(b.incl_totaal), munt);
    // Optional totals below half a cent are left out, since they would round to 0.00: 0.004
    // disappears, 0.01 is written. The rounding difference can be negative, hence its absolute
    // value.
    if (b.korting_totaal >= 0.005) w.el_ruw("cbc:AllowanceTotalAmount", ubl_bedrag(b.korting_totaal), munt);
    if (b.toeslag_totaal >= 0.005) w.el_ruw("cbc:ChargeTotalAmount", ubl_bedrag(b.toeslag_totaal), munt);
    if (std::abs(b.afronding) >= 0.005) w.el_ruw("cbc:PayableRoundingAmount", ubl_bedrag(b.afronding), munt);
    w.el_ruw("cbc:PayableAmount", ubl_bedrag(b.te_betalen), munt);
    w.sluit("cac:LegalMonetaryTotal");
}

// The lines, numbered from 1; the quantity carries the sign of the amount.
void regels_xml(XmlSchrijver& w, const std::vector<UblRegel>& regels, const UblKop& kop, bool vrijgesteld,
                const std::string& munt) {
    int n = 0;
    for (const auto& r : regels) {
        // The amount is rounded first, and both the sign and the price follow from the rounded
        // amount, so that quantity times price leads back to the amount on the line.
        const double bedrag = r2a(r.excl);
        double q = std::abs(std::round(r.hoeveelheid * 1e6) / 1e6);
        // A quantity of 0 cannot carry an amount and would mean a division by zero below. An
        // amount of 50 with quantity 0 becomes 1 times 50.
        if (q == 0) q = 1;
        // A price may not be negative in EN 16931, so the minus goes to the quantity: amount -50
        // with quantity 2 is written as -2 times 25. With an amount of zero, the stored quantity
        // decides the sign.
        if (bedrag < 0 || (bedrag == 0 && r.hoeveelheid < 0)) q = -q;
        // Takes the same exemption and reverse-charge flags that ubl_maken gives to ubl_bedragen.
        // They must stay the same in both, or a line could carry a category for which there is no
        // VAT subtotal.
        const auto cat = btw_categorie(vrijgesteld, kop.verlegd, r.pct, r.code);
        auto [naam, omschrijving] = naam_en_omschrijving(r.omschrijving);
        w.open("cac:InvoiceLine");
        w.el("cbc:ID", std::to_string(++n));
        w.el_ruw("cbc:InvoicedQuantity", ubl_getal(q), "unitCode=\"C62\"");
        w.el_ruw("cbc:LineExtensionAmount", ubl_bedrag(bedrag), munt);
        w.open("cac:Item");
        // A description of one short line equals the name and is not repeated.
        if (!omschrijving.empty() && omschrijving != naam) w.el("cbc:Description", omschrijving);
        w.el("cbc:Name", naam);
        if (!r.productcode.empty()) {
            w.open("cac:SellersItemIdentification");
            w.el("cbc:ID", r.productcode);
            w.sluit("cac:SellersItemIdentification");
        }
        btw_categorie_xml(w, "cac:ClassifiedTaxCategory", cat, r.pct, false);
        w.sluit("cac:Item");
        w.open("cac:Price");
        w.el_ruw("cbc:PriceAmount", ubl_prijs(std::abs(bedrag) / std::abs(q)), munt);
        w.el_ruw("cbc:BaseQuantity", "1", "unitCode=\"C62\"");
        w.sluit("cac:Price");
        w.sluit("cac:InvoiceLine");
    }
}

// "Factuur <supplier> <number>.xml", as a file name may hold it.
std::string ubl_bestandsnaam(const UblKop& kop, const PartijGegevens& lev) {
    std::string naam = std::string(tekst(kop.credit ? CREDITNOTITIE : SOORT_FACTUUR)) + " " + lev.naam + " " + kop.nummer;
    // Cleaning comes before trimming, as it may leave blanks at the ends. Dots at the end go as
    // well, so that number "F12." does not give two dots before the extension.
    naam = std::string(witruimte_bijknippen(bestandsnaam_opschonen(naam)));
    while (!naam.empty() && naam.back() == '.') naam.pop_back();
    return naam + ".xml";
}

}  // namespace

Uitkomst<UblBestand> ubl_maken(Db& db, std::int64_t handle, const UblOpties& opties) {
    // 1-4: the header.
    auto kop_r = kop_lezen(db, handle);
    if (!kop_r) return fout(kop_r.error());
    if (!*kop_r) return weiger(WEG);
    const UblKop& kop = **kop_r;
    if (kop.soort != 0) return weiger(ALLEEN_FACTUREN);
    // These statuses have no UBL: the invoice is still a draft or scheduled.
    if (kop.status == -1 || kop.status == 5 || kop.status == 8) return weiger(CONCEPT);
    const auto factuurdag = iso_dag(kop.datum);
    if (!factuurdag) return weiger(GEEN_DATUM);
    // Unlike the invoice date, a missing or invalid due date is no reason to refuse; the document
    // then has no due date.
    const auto vervaldag = iso_dag(kop.verval);

    // 5-7: the parties.
    auto partijen = partijen_lezen(db, kop);
    if (!partijen) return fout(partijen.error());
    const PartijGegevens& lev = partijen->lev;
    const PartijGegevens& kl = partijen->kl;

    // 8-9: lines and amounts.
    auto regels_r = regels_lezen(db, handle);
    if (!regels_r) return fout(regels_r.error());
    auto& regels = *regels_r;
    if (regels.empty()) return weiger(GEEN_REGELS);
    auto bedragen_r = ubl_bedragen(db, handle, regels, kop.totaal, kop.verlegd, lev.vrijgesteld);
    if (!bedragen_r) return fout(bedragen_r.error());
    UblBedragen& b = *bedragen_r;

    // 10-14: endpoints and the rules of the Netherlands.
    auto eind = eindpunten_kiezen(*partijen, b, opties);
    if (!eind) return fout(eind.error());

    // 16: the credited invoice.
    std::optional<std::string> verwijzing;
    // Wider than `credit` alone: a status 4 invoice whose total is not negative also names its
    // original. If the original is gone or is no invoice, the reference is left out without a
    // message.
    if (kop.origineel && (kop.credit || kop.status == 4)) {
        auto v = creditverwijzing(db, *kop.origineel);
        if (!v) return fout(v.error());
        verwijzing = std::move(*v);
    }
    auto vlag = korting_vlag(db, handle);
    if (!vlag) return fout(vlag.error());
    // Works on `b` itself, so it must come before the payment terms and the amounts are written
    // from it.
    kortingen_en_toeslagen(b, *vlag);
    auto pdf = pdf_lezen(opties);
    if (!pdf) return fout(pdf.error());

    // 17: the document.
    const std::string valuta = kop.valuta.empty() ? std::string("EUR") : naar_hoofdletters(kop.valuta);
    const std::string munt = "currencyID=\"" + xml_escape(valuta) + "\"";
    XmlSchrijver w;
    // The XML declaration has to be the very first text of the document, so it is set before the
    // root element is opened.
    w.uit = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    w.open("Invoice", ubl_naamruimten("Invoice"));
    documentkop_xml(w, kop, vervaldag.has_value(), valuta, verwijzing, *pdf, opties);
    ubl_partij_xml(w, "cac:AccountingSupplierParty", lev, eind->lev, true);
    ubl_partij_xml(w, "cac:AccountingCustomerParty", kl, eind->kl, false);
    if (eind->intracommunautair) levering_xml(w, kop, kl);
    betaalwijze_xml(w, kop, eind->iban);
    betaaltermijn_xml(w, db, handle, kop, factuurdag, vervaldag, b.te_betalen);
    bedragen_xml(w, b, munt);
    regels_xml(w, regels, kop, lev.vrijgesteld, munt);
    w.sluit("Invoice");
    return UblBestand{ubl_bestandsnaam(kop, lev), std::move(w.uit)};
}

}  // namespace vz
