#include "mutatie.h"

#include "handzip.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <optional>

namespace vzf {
namespace {

std::uint64_t kies(Toeval& t, std::uint64_t n) { return n ? t() % n : 0; }
bool kans(Toeval& t, unsigned procent) { return kies(t, 100) < procent; }

std::uint64_t le(std::string_view b, std::uint64_t p, int w) {
    std::uint64_t v = 0;
    for (int i = w - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[p + static_cast<std::uint64_t>(i)]);
    return v;
}
void le_zetten(std::string& b, std::uint64_t p, int w, std::uint64_t v) {
    for (int i = 0; i < w && p + static_cast<std::uint64_t>(i) < b.size(); ++i)
        b[p + static_cast<std::uint64_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void be_zetten(std::string& b, std::uint64_t p, int w, std::uint64_t v) {
    for (int i = 0; i < w && p + static_cast<std::uint64_t>(i) < b.size(); ++i)
        b[p + static_cast<std::uint64_t>(i)] = static_cast<char>((v >> (8 * (w - 1 - i))) & 0xFF);
}

// A value for a field of `w` bytes at `plek` in a file of `n` bytes that now holds `v`: where
// sums of an offset and a record's length wrap, where signed and unsigned sizes part, and where
// the file ends or the field itself stands.
std::uint64_t waarde(Toeval& t, std::uint64_t v, std::uint64_t plek, std::uint64_t n, int w) {
    const std::uint64_t top = w >= 8 ? ~0ull : (1ull << (8 * w)) - 1;
    switch (kies(t, 17)) {
        case 0: return 0;
        case 1: return 1 + kies(t, 64);
        case 2: return top;
        case 3: return top - kies(t, 80);
        case 4: return (1ull << 31) - 3 + kies(t, 6);
        case 5: return (1ull << 32) - 3 + kies(t, 6);
        case 6: return (1ull << 63) - 2 + kies(t, 4);
        case 7: return ~0ull - kies(t, 80);  // 2^64 less a record's length and then some
        case 8: return n - kies(t, 80);
        case 9: return n + kies(t, 80);
        case 10: return v + 1 + kies(t, 16);
        case 11: return v - 1 - kies(t, 16);
        case 12: return v ^ (1ull << kies(t, static_cast<std::uint64_t>(8 * w)));
        case 13: return plek - kies(t, 64);
        case 14: return kies(t, n + 1);
        case 15: return v * 2;
        default: return t();
    }
}

// ---- zip ---------------------------------------------------------------------------------

// One entry as the mutations see it.
struct ZipDeel {
    std::string naam, inhoud;  // the unpacked bytes
    bool inpakken = true;      // deflate (8), else stored (0)
};

struct Veld {
    std::uint64_t plek;
    int breedte;
};

// The fields by record (the end record, the locator, the zip64 end record, each central
// directory header, local header and zip64 field), so that a record of one is picked as often as
// the many headers of a large directory.
struct ZipBeeld {
    std::vector<std::vector<Veld>> records;
    std::vector<ZipDeel> delen;
    bool zip64 = false;
    bool heel = true;  // every entry unpacked
};

// The fields of a zip64 extra field list (header 0x0001) from `b`, `lengte` bytes at `p`.
void zip64_velden(std::string_view f, std::uint64_t p, std::uint64_t lengte, ZipBeeld& z) {
    for (std::uint64_t q = p; q + 4 <= p + lengte && q + 4 <= f.size();) {
        const std::uint64_t id = le(f, q, 2), maat = le(f, q + 2, 2);
        std::vector<Veld> r{{q + 2, 2}};
        if (id == 1) {
            z.zip64 = true;
            for (std::uint64_t v = q + 4; v + 8 <= q + 4 + maat && v + 8 <= f.size(); v += 8) r.push_back({v, 8});
        }
        z.records.push_back(std::move(r));
        q += 4 + maat;
    }
}

void record(ZipBeeld& z, std::uint64_t begin, std::initializer_list<std::pair<int, int>> velden) {
    std::vector<Veld> r;
    for (auto [d, w] : velden) r.push_back({begin + static_cast<std::uint64_t>(d), w});
    z.records.push_back(std::move(r));
}

std::optional<std::string> opblazen(std::string_view in) {
    z_stream s{};
    if (inflateInit2(&s, -15) != Z_OK) return std::nullopt;
    std::string uit;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = static_cast<uInt>(in.size());
    char buf[1 << 15];
    int rc = Z_OK;
    while (rc == Z_OK && uit.size() < (64u << 20)) {
        s.next_out = reinterpret_cast<Bytef*>(buf);
        s.avail_out = sizeof buf;
        rc = inflate(&s, Z_NO_FLUSH);
        uit.append(buf, sizeof buf - s.avail_out);
    }
    inflateEnd(&s);
    if (rc != Z_STREAM_END) return std::nullopt;
    return uit;
}

// What a sound zip holds: its length and offset fields and its entries. None when `f` is no zip
// this can follow.
std::optional<ZipBeeld> zip_lezen(std::string_view f) {
    const std::uint64_t n = f.size();
    if (n < 22 || f.substr(0, 2) != "PK") return std::nullopt;
    std::uint64_t eind = n;
    for (std::uint64_t p = n - 22;; --p) {
        if (f.substr(p, 4) == std::string_view("PK\5\6", 4)) {
            eind = p;
            break;
        }
        if (p == 0 || n - p > 66'000) break;
    }
    if (eind == n) return std::nullopt;
    ZipBeeld z;
    record(z, eind, {{8, 2}, {10, 2}, {12, 4}, {16, 4}, {20, 2}});
    std::uint64_t aantal = le(f, eind + 10, 2), map = le(f, eind + 16, 4);
    if (eind >= 20 && f.substr(eind - 20, 4) == std::string_view("PK\6\7", 4)) {
        const std::uint64_t loc = eind - 20, r = le(f, loc + 8, 8);
        record(z, loc, {{4, 4}, {8, 8}, {16, 4}});
        if (r <= n - 56 && f.substr(r, 4) == std::string_view("PK\6\6", 4)) {
            z.zip64 = true;
            record(z, r, {{4, 8}, {16, 4}, {20, 4}, {24, 8}, {32, 8}, {40, 8}, {48, 8}});
            aantal = le(f, r + 32, 8);
            map = le(f, r + 48, 8);
        }
    }
    for (std::uint64_t i = 0, c = map; i < aantal && i < 10'000; ++i) {
        if (c > n || n - c < 46 || f.substr(c, 4) != std::string_view("PK\1\2", 4)) return std::nullopt;
        record(z, c, {{10, 2}, {20, 4}, {24, 4}, {28, 2}, {30, 2}, {32, 2}, {34, 2}, {42, 4}});
        const std::uint64_t naam = le(f, c + 28, 2), extra = le(f, c + 30, 2), opm = le(f, c + 32, 2);
        std::uint64_t gecomp = le(f, c + 20, 4), kop = le(f, c + 42, 4);
        const std::uint64_t methode = le(f, c + 10, 2);
        if (c + 46 + naam + extra > n) return std::nullopt;
        zip64_velden(f, c + 46 + naam, extra, z);
        // The zip64 field holds, in order, the sizes and the offset that stand as all ones.
        std::uint64_t q = 0, ongecomp = le(f, c + 24, 4);
        for (std::uint64_t e = c + 46 + naam; e + 4 <= c + 46 + naam + extra;) {
            const std::uint64_t id = le(f, e, 2), maat = le(f, e + 2, 2);
            if (id == 1) {
                q = e + 4;
                for (std::uint64_t* v : {&ongecomp, &gecomp, &kop})
                    if (*v == 0xFFFF'FFFF && q + 8 <= e + 4 + maat) {
                        *v = le(f, q, 8);
                        q += 8;
                    }
            }
            e += 4 + maat;
        }
        if (kop > n || n - kop < 30) return std::nullopt;
        record(z, kop, {{8, 2}, {18, 4}, {22, 4}, {26, 2}, {28, 2}});
        const std::uint64_t lnaam = le(f, kop + 26, 2), lextra = le(f, kop + 28, 2);
        zip64_velden(f, kop + 30 + lnaam, lextra, z);
        const std::uint64_t data = kop + 30 + lnaam + lextra;
        ZipDeel deel{std::string(f.substr(c + 46, naam)), {}, methode == 8};
        if (data <= n && gecomp <= n - data) {
            const std::string_view bytes = f.substr(data, gecomp);
            if (methode == 0) {
                deel.inhoud = bytes;
            } else if (auto o = methode == 8 ? opblazen(bytes) : std::nullopt) {
                deel.inhoud = std::move(*o);
            } else {
                z.heel = false;
            }
        } else {
            z.heel = false;
        }
        z.delen.push_back(std::move(deel));
        c += 46 + naam + extra + opm;
    }
    return z;
}

std::string inpakken(std::string_view in) {
    z_stream s{};
    deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string uit(deflateBound(&s, in.size()), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = reinterpret_cast<Bytef*>(uit.data());
    s.avail_out = static_cast<uInt>(uit.size());
    deflate(&s, Z_FINISH);
    uit.resize(uit.size() - s.avail_out);
    deflateEnd(&s);
    return uit;
}

// The entries written anew; with `zip64` in the form with the 64-bit extension throughout.
std::string zip_maken(const std::vector<ZipDeel>& delen, bool zip64) {
    std::vector<vzt::HandIngang> ingangen;
    for (const ZipDeel& d : delen)
        ingangen.push_back({d.naam, d.inpakken ? inpakken(d.inhoud) : d.inhoud, d.inpakken ? 8 : 0, d.inhoud.size()});
    return vzt::handzip(ingangen, zip64, zip64);
}

// ---- text --------------------------------------------------------------------------------

// Tokens that the readers of XML (statements, workbook parts, e-invoices) and of SQL dumps must
// weigh: declarations and entities, character references past Unicode or to surrogates,
// encodings, bytes that are no UTF-8, and the elements and statements whose values they read.
constexpr std::array WOORDEN = {
    "<!DOCTYPE a [<!ENTITY e \"xx\">]>", "&e;", "&#xD800;", "&#xDFFF;", "&#0;", "&#x110000;", "&#1114111;",
    "&#65535;", "&amp;", "&lt;", "&#", "&", "<![CDATA[", "]]>", "<!--", "-->", "<?xml version=\"1.0\"?>",
    "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
    "\xEF\xBB\xBF", "\xA4", "\x80", "\xFF\xFE", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82",
    " xmlns=\"\"", " xmlns:a=\"b\"", "<a:b>", "</a:b>", "/>", "<", ">", "\"", "'", "=", "",
    "<row r=\"4294967296\">", "</row>", "<row>", "<c r=\"XFD1048576\" t=\"s\"><v>4294967295</v></c>",
    "<c t=\"inlineStr\"><is><t>x</t></is></c>", "<c t=\"d\"><v>2024-02-30</v></c>", "<c t=\"b\"><v>1</v></c>",
    "<si><t>x</t></si>", "<sheet name=\"x\" r:id=\"rId9\"/>", "<Relationship Id=\"rId1\" Target=\"/xl/a.xml\"/>",
    "<numFmt numFmtId=\"4294967295\" formatCode=\"yyyy\"/>", "<xf numFmtId=\"14\"/>", "<c s=\"18446744073709551615\"><v>45000</v></c>",
    "<Ntry>", "</Ntry>", "<Amt Ccy=\"EUR\">1e308</Amt>", "<Amt>-0</Amt>", "<CdtDbtInd>DBIT</CdtDbtInd>",
    "<BookgDt><Dt>9999-99-99</Dt></BookgDt>", "<DtTm>2024-02-30T25:61:61</DtTm>", "<NtryRef>", "</NtryRef>",
    "<Stmt>", "<Rpt>", "<Ntfctn>", "<BkToCstmrStmt>", "<Sts><Cd>BOOK</Cd></Sts>", "<IBAN>", "<Ustrd>",
    "<cbc:ID>", "<cbc:IssueDate>", "<cac:TaxTotal>", "<cac:TaxSubtotal>", "<cbc:Percent>1e400</cbc:Percent>",
    "<cbc:PayableAmount currencyID=\"EUR\">-1e308</cbc:PayableAmount>",
    "<cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\">", "JVBERi0=", "====", "<CreditNote>",
    "INSERT INTO `klanten` VALUES ", "CREATE TABLE `x` (", "DROP TABLE IF EXISTS `x`;", "LOCK TABLES `x` WRITE;",
    "/*!40101 SET NAMES latin1 */;", "SET NAMES utf8mb4;", "\\'", "\\\\", "\\0", "0x", "0xZZ", "X'", "_binary '",
    "NULL", "),(", "--", "/*", "*/", ";", "`", "\n", "\r\n", "DELIMITER ;;", "b'101'", "(", ")", ",",
};
constexpr std::array GETALLEN = {
    "0", "-0", "-1", "1", "2147483647", "2147483648", "-2147483649", "4294967295", "4294967296",
    "9223372036854775807", "9223372036854775808", "-9223372036854775809", "18446744073709551615",
    "18446744073709551616", "1e308", "1e309", "-1e309", "4.9e-324", "1e-400", "NaN", "inf", "0x7fffffff",
    "99999999999999999999999999", "1.5", "", "+", "--1", "1e", "00000000000000000000001",
};

// Texts put between the tags of an XML document, where the readers take their values.
constexpr std::array INHOUD = {
    "", " ", "&#xD800;", "&#0;", "&#x10FFFF;", "&amp;&lt;", "\xC3\xA9\xE2\x82\xAC", "\xFF", "<![CDATA[x]]>",
    "NL91 ABNA 0417 1643 00", "2024-02-30", "2024-13-01", "9999-12-31T23:59:60+14:00", "BOOK", "DBIT", "CRDT",
    "EUR", "-", "application/pdf",
};

// About the most a repetition adds: a few MB, which a reader takes in a moment.
constexpr std::uint64_t GROOT = 4u << 20;

// Where the element whose start tag begins at `b` ends (past its end tag or its "/>"), by the
// nesting of its name; none for no start tag or one that never closes.
std::optional<std::uint64_t> element_eind(std::string_view s, std::uint64_t b) {
    if (b + 1 >= s.size() || s[b] != '<' || s[b + 1] == '/' || s[b + 1] == '!' || s[b + 1] == '?') return std::nullopt;
    std::uint64_t e = b + 1;
    while (e < s.size() && s[e] != '>' && s[e] != '/' && s[e] != ' ' && s[e] != '\t' && s[e] != '\n' && s[e] != '\r') ++e;
    const std::string naam(s.substr(b + 1, e - b - 1));
    const auto sluit = s.find('>', b);
    if (naam.empty() || sluit == std::string_view::npos) return std::nullopt;
    if (s[sluit - 1] == '/') return sluit + 1;
    int diepte = 1;
    for (std::uint64_t p = sluit + 1; (p = s.find('<', p)) != std::string_view::npos; ++p) {
        const bool eind = s.substr(p + 1).starts_with("/");
        const std::string_view na = s.substr(p + (eind ? 2 : 1));
        if (!na.starts_with(naam) || na.size() <= naam.size()) continue;
        const char c = na[naam.size()];
        if (c != '>' && c != ' ' && c != '/' && c != '\t' && c != '\n' && c != '\r') continue;
        const auto gt = s.find('>', p);
        if (gt == std::string_view::npos) return std::nullopt;
        if (!eind && s[gt - 1] != '/') ++diepte;
        if (eind && --diepte == 0) return gt + 1;
    }
    return std::nullopt;
}

// A mutation that keeps an XML document well formed, so that it reaches the reader behind the
// parser: an element repeated (at times some thousands of times), nested in itself, dropped or
// copied elsewhere, or the text of an element replaced.
bool xml_muteren(std::string& s, Toeval& t) {
    std::vector<std::uint64_t> begins;
    for (std::uint64_t p = 0; (p = s.find('<', p)) != std::string::npos; ++p)
        if (p + 1 < s.size() && s[p + 1] != '/' && s[p + 1] != '!' && s[p + 1] != '?') begins.push_back(p);
    if (begins.empty()) return false;
    const std::uint64_t b = begins[kies(t, begins.size())];
    const auto e = element_eind(s, b);
    if (!e) return false;
    const std::string stuk = s.substr(b, *e - b);
    switch (kies(t, 5)) {
        case 0: {
            const std::uint64_t k = kans(t, 10) ? 100 + kies(t, 5000) : 1 + kies(t, 3);
            std::string herhaald;
            for (std::uint64_t i = 0; i < std::min(k, GROOT / stuk.size() + 1); ++i) herhaald += stuk;
            s.insert(*e, herhaald);
            break;
        }
        case 4: {  // the element nested in itself, at times a hundred thousand deep
            const auto gt = s.find('>', b);
            const std::string open = s.substr(b, gt + 1 - b);
            if (open.ends_with("/>")) return false;
            const std::string naam = open.substr(1, open.find_first_of(" \t\r\n>", 1) - 1);
            const std::uint64_t k = std::min(kans(t, 10) ? 1000 + kies(t, 100'000) : 1 + kies(t, 20), GROOT / open.size() + 1);
            std::string binnen, buiten;
            for (std::uint64_t i = 0; i < k; ++i) binnen += open;
            for (std::uint64_t i = 0; i < k; ++i) buiten += "</" + naam + ">";
            s.insert(*e, buiten);
            s.insert(b, binnen);
            break;
        }
        case 1: s.erase(b, stuk.size()); break;
        case 2: {
            const std::uint64_t doel = begins[kies(t, begins.size())];
            if (doel <= b || doel >= *e) s.insert(doel, stuk);
            break;
        }
        default: {
            const auto gt = s.find('>', b);
            const auto lt = s.find('<', gt);
            if (gt == std::string::npos || lt == std::string::npos || lt > *e) return false;
            const std::string_view w = kans(t, 50) ? INHOUD[kies(t, INHOUD.size())] : GETALLEN[kies(t, GETALLEN.size())];
            s.replace(gt + 1, lt - gt - 1, w);
        }
    }
    return true;
}

void tekst_muteren(std::string& s, Toeval& t) {
    const std::uint64_t n = s.size();
    const bool xml = s.find("<?xml") < 4 || s.starts_with("<");
    switch (kies(t, xml ? 5 : 3)) {
        case 0: {  // a token at a place, often at the start of a tag
            std::uint64_t p = kies(t, n + 1);
            if (kans(t, 50) && n > 0) {
                const auto lt = s.find('<', p);
                if (lt != std::string::npos) p = lt;
            }
            const std::string_view w = WOORDEN[kies(t, WOORDEN.size())];
            s.insert(p, w.empty() ? std::string_view("\0", 1) : w);  // "" stands for a NUL byte
            break;
        }
        case 1: {  // a number for another
            const std::uint64_t p = n ? s.find_first_of("0123456789", kies(t, n)) : std::string::npos;
            if (p == std::string::npos) {
                s.insert(kies(t, n + 1), GETALLEN[kies(t, GETALLEN.size())]);
                break;
            }
            std::uint64_t e = p;
            while (e < n && ((s[e] >= '0' && s[e] <= '9') || s[e] == '.' || s[e] == 'e' || s[e] == '-')) ++e;
            s.replace(p, e - p, GETALLEN[kies(t, GETALLEN.size())]);
            break;
        }
        case 2: {  // any span between two angle brackets repeated or dropped
            if (n == 0) break;
            const std::uint64_t b = s.find('<', kies(t, n));
            if (b == std::string::npos) break;
            std::uint64_t e = b;
            for (std::uint64_t k = 1 + kies(t, 6); k > 0 && e != std::string::npos; --k) e = s.find('>', e + 1);
            if (e == std::string::npos) e = n - 1;
            const std::string stuk = s.substr(b, e + 1 - b);
            if (kans(t, 50)) {
                s.erase(b, stuk.size());
            } else {
                std::string herhaald;
                for (std::uint64_t k = 1 + (kans(t, 10) ? kies(t, 2000) : kies(t, 3)); k > 0; --k) herhaald += stuk;
                s.insert(e + 1, herhaald);
            }
            break;
        }
        default:
            if (!xml_muteren(s, t)) tekst_muteren(s, t);
    }
}

// ---- bytes -------------------------------------------------------------------------------

// The big-endian fields of an SQLite file: the header's, and each b-tree page's header with its
// first cell pointers.
std::vector<Veld> sqlite_velden(std::string_view f) {
    std::vector<Veld> v;
    for (auto [p, w] : {std::pair{16, 2}, {18, 1}, {19, 1}, {20, 1}, {21, 1}, {24, 4}, {28, 4}, {32, 4}, {36, 4},
                        {40, 4}, {44, 4}, {48, 4}, {52, 4}, {56, 4}, {60, 4}, {64, 4}, {68, 4}, {92, 4}, {96, 4}})
        v.push_back({static_cast<std::uint64_t>(p), w});
    std::uint64_t pagina = le(f, 16, 1) << 8 | le(f, 17, 1);
    if (pagina == 1) pagina = 65536;
    if (pagina < 512) return v;
    for (std::uint64_t p = 0; p < f.size(); p += pagina) {
        const std::uint64_t h = p == 0 ? 100 : p;
        if (h + 12 > f.size()) break;
        for (auto [d, w] : {std::pair{0, 1}, {1, 2}, {3, 2}, {5, 2}, {7, 1}, {8, 4}}) v.push_back({h + d, w});
        const std::uint64_t cellen = (le(f, h + 3, 1) << 8) | le(f, h + 4, 1);
        const std::uint64_t eerste = h + (f[h] == 2 || f[h] == 5 ? 12 : 8);
        for (std::uint64_t c = 0; c < cellen && c < 8 && eerste + 2 * c + 2 <= f.size(); ++c) v.push_back({eerste + 2 * c, 2});
    }
    return v;
}

void veld_zetten(std::string& s, const Veld& v, Toeval& t, bool groot_eind) {
    if (v.plek + static_cast<std::uint64_t>(v.breedte) > s.size()) return;
    std::uint64_t nu = 0;
    for (int i = 0; i < v.breedte; ++i)
        nu |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[v.plek + static_cast<std::uint64_t>(groot_eind ? v.breedte - 1 - i : i)]))
              << (8 * i);
    const std::uint64_t w = waarde(t, nu, v.plek, s.size(), v.breedte);
    if (groot_eind)
        be_zetten(s, v.plek, v.breedte, w);
    else
        le_zetten(s, v.plek, v.breedte, w);
}

void bytes_muteren(std::string& s, Toeval& t) {
    const std::uint64_t n = s.size();
    switch (kies(t, 9)) {
        case 0:  // bits flipped
            for (std::uint64_t k = 1 + kies(t, 8); k > 0 && n > 0; --k) s[kies(t, n)] ^= static_cast<char>(1u << kies(t, 8));
            break;
        case 1:  // bytes set
            for (std::uint64_t k = 1 + kies(t, 4); k > 0 && n > 0; --k)
                s[kies(t, n)] = static_cast<char>(kans(t, 50) ? t() : std::array{0, 0xFF, 0x7F, 0x80, int{'<'}, int{'\''}, int{'P'}}[kies(t, 7)]);
            break;
        case 2: {  // a field of 1, 2, 4 or 8 bytes anywhere, either byte order
            const int w = 1 << kies(t, 4);
            if (n < static_cast<std::uint64_t>(w)) break;
            veld_zetten(s, {kies(t, n - static_cast<std::uint64_t>(w) + 1), w}, t, kans(t, 50));
            break;
        }
        case 3:  // cut off at the end
            s.resize(kies(t, n + 1));
            break;
        case 4: {  // a part cut out
            const std::uint64_t b = kies(t, n + 1), l = kies(t, std::min<std::uint64_t>(n - b, kans(t, 80) ? 64 : n) + 1);
            s.erase(b, l);
            break;
        }
        case 5: {  // a part repeated elsewhere
            if (n == 0) break;
            const std::uint64_t b = kies(t, n), l = 1 + kies(t, std::min<std::uint64_t>(n - b, 256));
            const std::string stuk = s.substr(b, l);
            s.insert(kies(t, s.size() + 1), stuk);
            break;
        }
        case 6: {  // random bytes put in
            std::string r(1 + kies(t, 16), '\0');
            for (char& c : r) c = static_cast<char>(t());
            s.insert(kies(t, n + 1), r);
            break;
        }
        default:
            tekst_muteren(s, t);
    }
}

// One change of a zip: a length or offset field set, or one entry's content mutated and the
// archive written anew.
void zip_muteren(std::string& s, Toeval& t) {
    auto z = zip_lezen(s);
    if (!z) {
        bytes_muteren(s, t);
        return;
    }
    if (z->heel && !z->delen.empty() && kans(t, 45)) {
        const bool inhoud = kans(t, 60);
        if (inhoud) {
            ZipDeel& d = z->delen[kies(t, z->delen.size())];
            for (std::uint64_t k = 1 + kies(t, 3); k > 0; --k) {
                if (kans(t, 70))
                    tekst_muteren(d.inhoud, t);
                else
                    bytes_muteren(d.inhoud, t);
            }
            if (kans(t, 20)) d.inpakken = !d.inpakken;
        }
        s = zip_maken(z->delen, kans(t, 60));
        z = zip_lezen(s);
        if (!z || (inhoud && kans(t, 50))) return;
    }
    if (z->records.empty()) return;
    const auto& r = z->records[kies(t, z->records.size())];
    veld_zetten(s, r[kies(t, r.size())], t, false);
}

}  // namespace

std::string muteren(std::string_view zaad, Toeval& t) {
    std::string s(zaad);
    const bool zip = s.size() >= 22 && s.starts_with("PK");
    const bool sqlite = s.size() >= 100 && s.starts_with(std::string_view("SQLite format 3\0", 16));
    // A text (a statement, an e-invoice, a dump): most of its first bytes printable.
    const std::string_view kop = std::string_view(s).substr(0, 512);
    const bool tekst = !zip && !sqlite && std::count_if(kop.begin(), kop.end(), [](char c) {
        return (c >= ' ' && c < 127) || c == '\n' || c == '\r' || c == '\t';
    }) * 10 >= static_cast<std::ptrdiff_t>(kop.size()) * 9;
    std::vector<Veld> sqlite_v;
    if (sqlite) sqlite_v = sqlite_velden(s);
    for (std::uint64_t k = 1 + (kans(t, 30) ? kies(t, 4) : 0); k > 0; --k) {
        if (zip && kans(t, 75))
            zip_muteren(s, t);
        else if (sqlite && !sqlite_v.empty() && kans(t, 60))
            veld_zetten(s, sqlite_v[kies(t, sqlite_v.size())], t, true);
        else if (tekst && kans(t, 60))
            tekst_muteren(s, t);
        else
            bytes_muteren(s, t);
    }
    return s;
}

}  // namespace vzf
