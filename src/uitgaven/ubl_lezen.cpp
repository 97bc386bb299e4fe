/*
 * Turns the bytes of a received UBL document into one Inkoopfactuur record. ubl_lezen repairs the
 * UTF-8, steps over byte order marks, looks for a document type declaration and then lets pugixml
 * parse the repaired copy in place. From the root it fills the record through the path helpers,
 * which accept a null node and pass the emptiness on, so a missing element ends as an empty text
 * or 0 and not as an error. The sign for a credit note is settled once from the root's name and
 * applied to the amounts as they are read.
 */
#include "uitgaven/ubl_lezen.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "kern/base64.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal GEEN_XML{"De e-factuur is geen geldige XML ({e}).", "The e-invoice is not valid XML ({e}).",
                           "Die E-Rechnung ist kein gültiges XML ({e})."};

char klein(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool gelijk_ascii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (klein(a[i]) != klein(b[i])) return false;
    return true;
}

// The result is a view into the node's name, so it must not outlive the document; ubl_lezen copies
// it before storing it. "cbc:ID" gives "ID", and a name without a colon comes back whole.
std::string_view lokale_naam(const char* naam) {
    std::string_view n(naam);
    const auto dp = n.rfind(':');
    return dp == std::string_view::npos ? n : n.substr(dp + 1);
}

bool heet(pugi::xml_node e, std::string_view naam) {
    return e.type() == pugi::node_element && gelijk_ascii(lokale_naam(e.name()), naam);
}

pugi::xml_node kind(pugi::xml_node e, std::string_view naam) {
    for (pugi::xml_node k = e.first_child(); k; k = k.next_sibling())
        if (heet(k, naam)) return k;
    return {};
}

// The text before the element's first child that is not text.
std::string leidende_tekst(pugi::xml_node e) {
    std::string t;
    // The parser's default options drop comments, yet the text on either side stays in separate
    // nodes. Joining them makes "12", a comment and "3" read as "123".
    for (pugi::xml_node k = e.first_child(); k && (k.type() == pugi::node_pcdata || k.type() == pugi::node_cdata);
         k = k.next_sibling())
        t += k.value();
    return t;
}

std::string bijgeknipt(std::string_view s) { return std::string(witruimte_bijknippen(s)); }

// Where the prolog holds a document type declaration. Only the prolog can hold one: further
// on the parser refuses it by itself.
bool heeft_doctype(std::string_view s) {
    std::size_t i = 0;
    for (;;) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
        const std::string_view rest = s.substr(i);
        if (rest.starts_with("<?")) {
            const auto e = rest.find("?>");
            // An instruction or comment that is not closed is left to the parser, which refuses it
            // as broken XML.
            if (e == std::string_view::npos) return false;
            i += e + 2;
        } else if (rest.starts_with("<!--")) {
            // The search starts behind the four opening characters, so their own dashes cannot
            // count as part of the closing mark.
            const auto e = rest.find("-->", 4);
            if (e == std::string_view::npos) return false;
            i += e + 3;
        } else {
            return rest.starts_with("<!DOCTYPE");
        }
    }
}

// The first AdditionalDocumentReference in document order (the root's descendants, walked
// without recursion) whose attachment says mimeCode "application/pdf"; its bytes when the
// Base64 reads, else none. A later reference is never tried.
std::optional<std::string> ingebedde_pdf(pugi::xml_node wortel) {
    pugi::xml_node k = wortel.first_child();
    while (k) {
        if (heet(k, "AdditionalDocumentReference")) {
            const pugi::xml_node obj = xml_pad_zoeken(k, {"Attachment", "EmbeddedDocumentBinaryObject"});
            const pugi::xml_attribute mime = obj ? obj.attribute("mimeCode") : pugi::xml_attribute();
            if (mime && gelijk_ascii(mime.value(), "application/pdf")) {
                auto bytes = base64_decoderen(witruimte_weg(leidende_tekst(obj)));
                // Base64 that is broken and Base64 that decodes to nothing both end as no PDF, so
                // a filled optional holds at least one byte.
                if (!bytes || bytes->empty()) return std::nullopt;
                return std::string(bytes->begin(), bytes->end());
            }
        }
        // Children go before siblings, which gives document order. A reference that did not match
        // is entered as well.
        if (k.first_child()) {
            k = k.first_child();
            continue;
        }
        while (k && k != wortel && !k.next_sibling()) k = k.parent();
        // The climb stops at the root, so the walk ends there and does not run on into nodes
        // beside it.
        if (!k || k == wortel) break;
        k = k.next_sibling();
    }
    return std::nullopt;
}

double maal(double x, double teken) { return x * teken + 0.0; }  // + 0.0: no "-0" for a credit note

}  // namespace

bool is_creditnota(std::string_view doc_type) { return gelijk_ascii(doc_type, "creditnote"); }

bool factuur_of_creditnota(std::string_view doc_type) {
    return gelijk_ascii(doc_type, "invoice") || gelijk_ascii(doc_type, "creditnote");
}

pugi::xml_node xml_pad_zoeken(pugi::xml_node e, std::initializer_list<std::string_view> pad) {
    for (auto naam : pad) {
        if (!e) return {};
        e = kind(e, naam);
    }
    return e;
}

std::string xml_pad_tekst(pugi::xml_node e, std::initializer_list<std::string_view> pad) {
    const pugi::xml_node n = xml_pad_zoeken(e, pad);
    return n ? bijgeknipt(leidende_tekst(n)) : std::string();
}

// "2024-03-01T00:00:00" gives "2024-03-01". Only the shape is tested, not the calendar:
// "2024-13-45" passes.
std::string xml_pad_datum(pugi::xml_node e, std::initializer_list<std::string_view> pad) {
    const std::string t = xml_pad_tekst(e, pad);
    if (t.size() < 10) return {};
    for (std::size_t i = 0; i < 10; ++i) {
        const bool streep = i == 4 || i == 7;
        if (streep ? t[i] != '-' : !(t[i] >= '0' && t[i] <= '9')) return {};
    }
    return t.substr(0, 10);
}

double ubl_getal(std::string_view t) {
    std::size_t i = 0;
    auto cijfers = [&] {
        const std::size_t b = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        return i > b;
    };
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!cijfers()) return 0;
    // The comma steps over the point and then asks for digits, so "12." reads as 0, just as ".5"
    // does at the check before.
    if (i < t.size() && t[i] == '.' && (++i, !cijfers())) return 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!cijfers()) return 0;
    }
    // What is left over makes the whole text invalid: "1,234.50" stops at the comma and reads as
    // 0, not as 1.
    if (i != t.size()) return 0;
    // from_chars knows no leading "+"; it reads the rest in the C locale, whatever the program's.
    const std::size_t begin = t[0] == '+' ? 1 : 0;
    double x = 0;
    const auto r = std::from_chars(t.data() + begin, t.data() + t.size(), x, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(x)) return 0;
    return x;
}

Uitkomst<Inkoopfactuur> ubl_lezen(std::string_view bytes, std::uint64_t geheugen) {
    // Judged on the size alone, before the copy and the tree take any memory.
    if (!xml_past(bytes.size(), geheugen)) throw std::bad_alloc();
    std::string tekst_ = utf8_herstellen(bytes);
    std::size_t bom = 0;
    while (std::string_view(tekst_).substr(bom).starts_with("\xEF\xBB\xBF")) bom += 3;
    const std::string_view xml = std::string_view(tekst_).substr(bom);
    if (heeft_doctype(xml))
        return fout(tekst_format(GEEN_XML, {{"e", "document type declaration not allowed"}}));
    // The tree points into tekst_, so that string has to stay alive and unchanged from here on.
    // Being declared earlier, it is destroyed after doc.
    pugi::xml_document doc;
    // Parsed in place: the repaired copy is ours already, no second copy of a large message.
    const pugi::xml_parse_result r = doc.load_buffer_inplace(tekst_.data() + bom, tekst_.size() - bom,
                                                             pugi::parse_default, pugi::encoding_utf8);
    // Tested before the general failure, which would otherwise report a lack of memory as invalid
    // XML.
    if (r.status == pugi::status_out_of_memory) throw std::bad_alloc();
    if (!r) return fout(tekst_format(GEEN_XML, {{"e", r.description()}}));
    const pugi::xml_node wortel = doc.document_element();
    if (!wortel) return fout(tekst_format(GEEN_XML, {{"e", "No document element found"}}));

    Inkoopfactuur f;
    f.doc_type = std::string(lokale_naam(wortel.name()));
    if (!factuur_of_creditnota(f.doc_type)) return f;
    const double teken = is_creditnota(f.doc_type) ? -1 : 1;

    f.factuurnummer = xml_pad_tekst(wortel, {"ID"});
    f.factuurdatum = xml_pad_datum(wortel, {"IssueDate"});
    f.vervaldatum = xml_pad_datum(wortel, {"DueDate"});
    f.valuta = xml_pad_tekst(wortel, {"DocumentCurrencyCode"});

    Leverancier& l = f.leverancier;
    const pugi::xml_node p = xml_pad_zoeken(wortel, {"AccountingSupplierParty", "Party"});
    l.naam = xml_pad_tekst(p, {"PartyName", "Name"});
    if (l.naam.empty()) l.naam = xml_pad_tekst(p, {"PartyLegalEntity", "RegistrationName"});
    // The first non-empty CompanyID per code wins; a scheme with an empty one leaves the field
    // open for a later scheme.
    for (pugi::xml_node s = p ? p.first_child() : pugi::xml_node(); s; s = s.next_sibling()) {
        if (!heet(s, "PartyTaxScheme")) continue;
        const std::string code = xml_pad_tekst(s, {"TaxScheme", "ID"});
        if (gelijk_ascii(code, "VAT") && l.btw_nummer.empty()) l.btw_nummer = xml_pad_tekst(s, {"CompanyID"});
        if (gelijk_ascii(code, "KVK") && l.kvk_nummer.empty()) l.kvk_nummer = xml_pad_tekst(s, {"CompanyID"});
    }
    if (l.btw_nummer.empty()) l.btw_nummer = xml_pad_tekst(p, {"PartyTaxScheme", "CompanyID"});
    if (l.kvk_nummer.empty()) l.kvk_nummer = xml_pad_tekst(p, {"PartyLegalEntity", "CompanyID"});
    l.adres = xml_pad_tekst(p, {"PostalAddress", "StreetName"});
    l.adres_regel2 = xml_pad_tekst(p, {"PostalAddress", "AdditionalStreetName"});
    l.postcode = xml_pad_tekst(p, {"PostalAddress", "PostalZone"});
    l.plaats = xml_pad_tekst(p, {"PostalAddress", "CityName"});
    l.landcode = naar_hoofdletters(xml_pad_tekst(p, {"PostalAddress", "Country", "IdentificationCode"}));
    l.email = xml_pad_tekst(p, {"Contact", "ElectronicMail"});
    l.telefoon = xml_pad_tekst(p, {"Contact", "Telephone"});

    // In a credit note "121.00" becomes -121, and a missing amount stays 0.
    f.totaal_excl_btw = maal(ubl_getal(xml_pad_tekst(wortel, {"LegalMonetaryTotal", "TaxExclusiveAmount"})), teken);
    f.totaal_incl_btw = maal(ubl_getal(xml_pad_tekst(wortel, {"LegalMonetaryTotal", "TaxInclusiveAmount"})), teken);
    f.te_betalen = maal(ubl_getal(xml_pad_tekst(wortel, {"LegalMonetaryTotal", "PayableAmount"})), teken);

    // A TaxTotal in another currency has only its TaxAmount: the first one with subtotals counts.
    for (pugi::xml_node tt = wortel.first_child(); tt && f.btw_regels.empty(); tt = tt.next_sibling()) {
        if (!heet(tt, "TaxTotal")) continue;
        // The outer loop looks at btw_regels only between two TaxTotals, so the chosen one
        // delivers its subtotals in full. The percentage gets no sign.
        for (pugi::xml_node st = tt.first_child(); st; st = st.next_sibling()) {
            if (!heet(st, "TaxSubtotal")) continue;
            f.btw_regels.push_back(BtwRegel{xml_pad_tekst(st, {"TaxCategory", "ID"}),
                                            ubl_getal(xml_pad_tekst(st, {"TaxCategory", "Percent"})),
                                            maal(ubl_getal(xml_pad_tekst(st, {"TaxableAmount"})), teken),
                                            maal(ubl_getal(xml_pad_tekst(st, {"TaxAmount"})), teken)});
        }
    }

    const bool verval_uit_betaling = f.vervaldatum.empty();
    for (pugi::xml_node pm = wortel.first_child(); pm; pm = pm.next_sibling()) {
        if (!heet(pm, "PaymentMeans")) continue;
        // Reference, due date and IBAN are each filled by the first PaymentMeans that has them, so
        // they may come from different ones.
        if (f.betalingskenmerk.empty()) f.betalingskenmerk = xml_pad_tekst(pm, {"PaymentID"});
        if (verval_uit_betaling && f.vervaldatum.empty()) f.vervaldatum = xml_pad_datum(pm, {"PaymentDueDate"});
        if (l.iban.empty()) l.iban = xml_pad_tekst(pm, {"PayeeFinancialAccount", "ID"});
    }

    f.pdf = ingebedde_pdf(wortel);
    return f;
}

}  // namespace vz
