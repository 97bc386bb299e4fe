/*
 * Turns a Werkmap value into the bytes of an .xlsx package in two steps. First lezen makes typed
 * sheets of the JSON, keeping a written row list as text with the offsets of its rows. Then
 * xlsx_schrijven settles the sheet names, checks the limits and writes the parts one after another
 * into a ZipSchrijver. Everything that needs rows goes through rijen_langs, which hides whether
 * they are values or text, and each cell goes through cel_toevoegen, which picks its XML from the
 * JSON type and the column's kind. Cell styles are bare positions in the table of stijlen, so that
 * table and the STIJL_ constants must change together.
 */
#include "uitwissel/xlsx.h"


#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>
#include <utility>

#include "kern/jsontekst.h"
#include "kern/kalender.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "uitwissel/tekens.h"
#include "uitwissel/zip.h"



namespace vz {
namespace {

// ---- the fixed parts -------------------------------------------------------------------

constexpr std::string_view KOP = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// These addresses are identifiers that a reader compares character by character; nothing is
// fetched from them. A changed letter makes the parts unrecognisable to Excel.
constexpr std::string_view NS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view NS_R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view NS_PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships";
// A prefix that ends in a slash: xlsx_schrijven puts "worksheet", "styles" or "officeDocument"
// straight behind it.
constexpr std::string_view REL_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A cell's s attribute is a zero-based position in the cellXfs list built here, and the fontId and
// numFmtId in that list point at the fonts and formats above it. Inserting an entry anywhere but
// at the end shifts the meaning of the later numbers.
std::string stijlen() {
    std::string s(KOP);
    s += fmt::format("<styleSheet xmlns=\"{}\">", NS_MAIN);
    // Numbers below 164 belong to the built-in formats, so own formats start there. The text
    // format 49 used further down is built in and needs no entry here.
    s += "\n<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"&quot;€ &quot;#,##0.00\"/>"
         "<numFmt numFmtId=\"165\" formatCode=\"dd\\-mm\\-yyyy\"/></numFmts>";
    s += "\n<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
         "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>";
    // Excel reserves the first two fills for "none" and "gray125"; a fill of our own would have to
    // come third.
    s += "\n<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill></fills>";
    s += "\n<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>";
    s += "\n<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
    s += "\n<cellXfs count=\"8\">";
    struct Xf {
        int fmt, font;
        std::string_view extra;
    };
    // The order is the contract with cel_toevoegen: number, money, date, text, then the same four
    // in bold. A bold style is therefore the plain one plus 4: money is 1 and bold money 5. The
    // count written above must equal the length of this list.
    constexpr Xf xfs[] = {
        {0, 0, ""},
        {164, 0, " applyNumberFormat=\"1\""},
        {165, 0, " applyNumberFormat=\"1\""},
        {49, 0, " applyNumberFormat=\"1\""},
        {0, 1, " applyFont=\"1\""},
        {164, 1, " applyNumberFormat=\"1\" applyFont=\"1\""},
        {165, 1, " applyNumberFormat=\"1\" applyFont=\"1\""},
        {49, 1, " applyNumberFormat=\"1\" applyFont=\"1\""},
    };
    for (const Xf& x : xfs)
        s += fmt::format("\n<xf numFmtId=\"{}\" fontId=\"{}\" fillId=\"0\" borderId=\"0\" xfId=\"0\"{}/>", x.fmt,
                         x.font, x.extra);
    s += "\n</cellXfs>";
    s += "\n<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>";
    s += "\n</styleSheet>";
    return s;
}

// ---- limits ------------------------------------------------------------------------------

constexpr std::size_t MAX_RIJEN = 1'048'576, MAX_KOLOMMEN = 16'384, MAX_CELTEKENS = 32'767;

// {b} and {n} are filled in by xlsx_schrijven and must appear in all three languages. {n} includes
// the header row, so it can be compared directly with the maximum in the text.
constexpr Drietal TE_VEEL_RIJEN{
    "Het blad '{b}' heeft {n} rijen; Excel opent een blad van hoogstens 1.048.576 rijen. Splits de gegevens over "
    "meer bladen of kies een kortere periode.",
    "The sheet '{b}' has {n} rows; Excel opens a sheet of at most 1,048,576 rows. Split the data over more sheets "
    "or choose a shorter period.",
    "Das Blatt '{b}' hat {n} Zeilen; Excel öffnet ein Blatt mit höchstens 1.048.576 Zeilen. Verteilen Sie die "
    "Daten auf mehrere Blätter oder wählen Sie einen kürzeren Zeitraum."};
constexpr Drietal TE_VEEL_KOLOMMEN{
    "Het blad '{b}' heeft {n} kolommen; Excel opent een blad van hoogstens 16.384 kolommen.",
    "The sheet '{b}' has {n} columns; Excel opens a sheet of at most 16,384 columns.",
    "Das Blatt '{b}' hat {n} Spalten; Excel öffnet ein Blatt mit höchstens 16.384 Spalten."};

// One row of a Werkmap value, read leniently: an array its cells, an object its "cellen" and
// "vet", anything else an empty row.
template <class J>
WerkmapRij rij_van(J&& r) {
    // Stays as it is, without cells and not bold, when the value is neither an array nor an
    // object. An unreadable row thus still takes up its row number and the rows below it do not
    // move up.
    WerkmapRij rij;
    if (r.is_array()) {
        // An rvalue gives up its cells, which leaves the source array empty; a const value is
        // copied. Both branches must exist at compile time, because the move does not compile for
        // a const source.
        if constexpr (std::is_rvalue_reference_v<J&&>)
            rij.cellen = std::move(r.template get_ref<Json::array_t&>());
        else
            rij.cellen = r.template get_ref<const Json::array_t&>();
    } else if (r.is_object()) {
        if (auto c = r.find("cellen"); c != r.end() && c->is_array()) {
            if constexpr (std::is_rvalue_reference_v<J&&>)
                rij.cellen = std::move(c->template get_ref<Json::array_t&>());
            else
                rij.cellen = c->template get_ref<const Json::array_t&>();
        }
        // Still works after the cells were moved out above, since the object keeps its keys.
        // Anything but a real boolean leaves the row plain.
        if (auto v = r.find("vet"); v != r.end() && v->is_boolean()) rij.vet = v->template get<bool>();
    }
    return rij;
}

// Each row of the sheet in order, a written list's rows read one at a time from where they lie
// (WerkmapBlad::rijstukken); a row that does not read is an empty one.
template <class F>
void rijen_langs(const WerkmapBlad& b, F&& per_rij) {
    // An empty rijtekst is the sign that the rows are in b.rijen; rijtal makes the same test, so
    // both must agree on where the rows are.
    if (b.rijtekst.empty()) {
        for (const WerkmapRij& r : b.rijen) per_rij(r);
        return;
    }
    // The offsets count from the start of rijtekst, so they stay right when the sheet is moved.
    // Each row is parsed, handed over and dropped before the next one; per_rij must not keep a
    // reference to it.
    const auto* t = b.rijtekst.data();
    for (const auto& [begin, eind] : b.rijstukken) per_rij(rij_van(Json::parse(t + begin, t + eind, nullptr, false)));
}

// Where each row of a written list lies and the most cells of one: the elements of an array
// row, the "cellen" of an object row (read, as only totals rows are objects).
bool rijen_splitsen(std::string_view t, std::vector<std::pair<std::size_t, std::size_t>>& stukken,
                    std::size_t& meeste) {
    // Refuses before `meeste` is touched when the text is not a list.
    if (!json_lijst_delen(t, stukken)) return false;
    for (const auto& [begin, eind] : stukken) {
        const std::string_view rij = t.substr(begin, eind - begin);
        // An array row is only counted, without making values of its cells. An object row has to
        // be parsed, since its own length is its number of keys and not its number of cells.
        meeste = std::max(meeste, rij.front() == '{' ? rij_van(Json::parse(rij, nullptr, false)).cellen.size()
                                                     : json_lijst_lengte(rij));
    }
    return true;
}

// Data rows only; the callers add 1 for the header.
std::size_t rijtal(const WerkmapBlad& b) { return b.rijtekst.empty() ? b.rijen.size() : b.geschreven_rijen; }

// The widest of the column list and the rows. Rows may be longer than the column list, and
// werkblad_schrijven indexes its letters by this number, so it has to cover the longest row.
std::size_t kolomtal(const WerkmapBlad& b) {
    std::size_t n = std::max(b.kolommen.size(), b.geschreven_cellen);
    for (const WerkmapRij& r : b.rijen) n = std::max(n, r.cellen.size());
    return n;
}

// ---- cells -------------------------------------------------------------------------------

constexpr int STIJL_GETAL = 0, STIJL_GELD = 1, STIJL_DATUM = 2, STIJL_TEKST = 3;

// Writes the shortest digits that read back as the same double, never with an exponent and always
// with a point, whatever the locale. Fixed notation of the largest or smallest doubles takes over
// 300 characters, hence the buffer of 400.
void getal_toevoegen(std::string& uit, double v) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    uit.append(buf, r.ptr);
}

void geheel_toevoegen(std::string& uit, std::uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    uit.append(buf, r.ptr);
}

// Appends the escaped text (see xml_celtekst).
void celtekst_toevoegen(std::string& uit, std::string_view s) {
    // Counts characters of the input, not bytes of the output: "&" counts as one although five
    // bytes are written, and a dropped control character counts as well.
    std::size_t tekens = 0;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && tekens < MAX_CELTEKENS) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            // A run of plain ASCII is copied in one go.
            std::size_t j = i;
            // Stops at the first character that needs a decision. For "a&b" it copies "a", the
            // switch below writes "&amp;", and the next turn of the outer loop copies "b".
            while (j < n && tekens < MAX_CELTEKENS) {
                unsigned char d = static_cast<unsigned char>(s[j]);
                if (d >= 0x80 || d < 0x20 || d == '&' || d == '<' || d == '>' || d == '"') break;
                ++j;
                ++tekens;
            }
            uit.append(s.data() + i, j - i);
            i = j;
            if (i >= n || tekens >= MAX_CELTEKENS) break;
            c = static_cast<unsigned char>(s[i]);
            // Not counted yet and i still points at it, so the outer loop decodes it as UTF-8.
            if (c >= 0x80) continue;
            ++tekens;
            ++i;
            switch (c) {
                case '&': uit += "&amp;"; break;
                case '<': uit += "&lt;"; break;
                case '>': uit += "&gt;"; break;
                case '"': uit += "&quot;"; break;
                case '\t': uit += '\t'; break;
                case '\n': uit += '\n'; break;
                default: break;  // CR and the other control characters are dropped
            }
            continue;
        }
        // The length separates the two cases of U+FFFD: one byte means the input was invalid
        // there, while a real U+FFFD is three bytes long and is copied like any other character.
        auto [cp, len] = utf8_teken(s, i);
        ++tekens;
        if (cp == 0xFFFD && len == 1) {
            uit += "\xEF\xBF\xBD";  // invalid byte
        } else if (cp == 0xFFFE || cp == 0xFFFF) {
            // not allowed in XML
        } else {
            uit.append(s.data() + i, len);
        }
        i += len;
    }
}

// The text is inline, so no shared-string part has to be kept in step. xml:space="preserve" keeps
// leading and trailing blanks, which a reader may otherwise drop.
void tekstcel(std::string& uit, std::string_view ref_kol, std::size_t rijnr, int stijl, std::string_view tekst) {
    uit += "<c r=\"";
    uit += ref_kol;
    geheel_toevoegen(uit, rijnr);
    uit += "\" t=\"inlineStr\" s=\"";
    // One digit is enough because styles run from 0 to 7; a table of more than ten formats would
    // need a real number here.
    uit += static_cast<char>('0' + stijl);
    uit += "\"><is><t xml:space=\"preserve\">";
    celtekst_toevoegen(uit, tekst);
    uit += "</t></is></c>";
}

void getalcel(std::string& uit, std::string_view ref_kol, std::size_t rijnr, int stijl, double v) {
    // XML spreadsheets have no notation for infinity or NaN, so such a value leaves the cell out
    // and the cell is simply empty.
    if (!std::isfinite(v)) return;
    uit += "<c r=\"";
    uit += ref_kol;
    geheel_toevoegen(uit, rijnr);
    uit += "\" s=\"";
    uit += static_cast<char>('0' + stijl);
    uit += "\"><v>";
    getal_toevoegen(uit, v);
    uit += "</v></c>";
}

// Appends nothing for an empty cell. That is allowed because every cell names its own position, so
// the cells after it stay in their column.
void cel_toevoegen(std::string& uit, std::string_view kol, std::size_t rijnr, const Json& v, KolomSoort soort,
                   bool vet) {
    // The distance between a plain style and its bold twin in stijlen.
    const int plus = vet ? 4 : 0;
    switch (v.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded: return;
        case Json::value_t::boolean:
            tekstcel(uit, kol, rijnr, STIJL_TEKST + plus, v.get<bool>() ? "\u2713" : "");
            return;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: {
            // A text column wins over the JSON type: the number 1234 is stored as the text "1234",
            // and Excel does not align or sum it as a number.
            if (soort == KolomSoort::tekst) {
                tekstcel(uit, kol, rijnr, STIJL_TEKST + plus, v.dump());
                return;
            }
            // A number in a date column is taken to be a day number already: 45292 shows as
            // 01-01-2024.
            const int basis = soort == KolomSoort::datum  ? STIJL_DATUM
                              : soort == KolomSoort::geld ? STIJL_GELD
                                                          : STIJL_GETAL;
            getalcel(uit, kol, rijnr, basis + plus, v.get<double>());
            return;
        }
        case Json::value_t::string: {
            const std::string& s = v.get_ref<const std::string&>();
            if (s.empty()) return;
            if (soort == KolomSoort::datum) {
                // A text that is no date falls through and is written as it stands, so nothing the
                // user entered is lost.
                if (auto d = xlsx_dagnummer(s)) {
                    getalcel(uit, kol, rijnr, STIJL_DATUM + plus, static_cast<double>(*d));
                    return;
                }
            }
            tekstcel(uit, kol, rijnr, STIJL_TEKST + plus, s);
            return;
        }
        default: tekstcel(uit, kol, rijnr, STIJL_TEKST + plus, v.dump()); return;
    }
}

// ---- widths ------------------------------------------------------------------------------

std::string breedte_tekst(const WerkmapBlad& b, std::size_t i) {
    // Needs i to be an index of b.kolommen; columns that exist only in longer rows get no width.
    const WerkmapKolom& k = b.kolommen[i];
    double w;
    if (k.breedte > 0) {
        w = k.breedte;
    } else {
        const std::size_t t = tekens_tellen(k.titel);
        std::size_t m = 0;
        bool bereikt = false;
        // Walks the whole sheet for this one column, so a written list is parsed again for each
        // column without a given width. A given width skips the walk.
        rijen_langs(b, [&](const WerkmapRij& r) {
            if (r.cellen.size() <= i) return;
            bereikt = true;
            const Json& c = r.cellen[i];
            // Text counts its characters and a number counts as 12, room for a formatted amount or
            // date; other values do not widen the column.
            if (c.is_string())
                m = std::max(m, tekens_tellen(c.get_ref<const std::string&>()));
            else if (c.is_number())
                m = std::max<std::size_t>(m, 12);
        });
        if (!bereikt) m = t;
        // Two characters of air are added before the limits apply: title 4 and longest cell 20
        // give 22.0, numbers under a short title give 14.0, and a cell of 300 gives 60.0. A given
        // width is not limited.
        w = static_cast<double>(std::clamp<std::size_t>(std::max(t, m) + 2, 8, 60));
    }
    return fmt::format("{:.1f}", w);
}

// ---- one worksheet, streamed into the zip in pieces ---------------------------------------

constexpr std::size_t STUK = 1 << 18;

Uitkomst<void> werkblad_schrijven(ZipSchrijver& z, const WerkmapBlad& b) {
    std::string uit;
    uit.reserve(STUK + 4096);
    // Hands the buffer to the zip once it holds at least STUK bytes and empties it for reuse. It
    // is called after a complete row, so the buffer can grow past STUK by one row.
    auto leeg = [&]() -> Uitkomst<void> {
        if (uit.size() < STUK) return gelukt();
        auto r = z.schrijf(uit);
        uit.clear();
        return r;
    };
    const std::size_t kolommen = kolomtal(b);
    // Letters of every column in use, made once.
    std::vector<std::string> letters(std::max<std::size_t>(kolommen, 1));
    for (std::size_t i = 0; i < letters.size(); ++i) letters[i] = kolomletters(i);

    uit += KOP;
    uit += fmt::format("<worksheet xmlns=\"{}\" xmlns:r=\"{}\">", NS_MAIN, NS_R);
    // From A1 to the last column and row, header included: 3 columns and 10 data rows give A1:C11.
    // SpreadsheetML fixes the order of the elements from here on: dimension, sheetViews,
    // sheetFormatPr, cols, sheetData, pageMargins.
    uit += "<dimension ref=\"A1:";
    uit += letters[kolommen == 0 ? 0 : kolommen - 1];
    geheel_toevoegen(uit, rijtal(b) + 1);
    uit += "\"/>";
    uit += "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
           "activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews>";
    uit += "<sheetFormatPr defaultRowHeight=\"15\"/>";
    // An empty cols element is not valid, so it is left out altogether without columns.
    if (!b.kolommen.empty()) {
        uit += "<cols>";
        for (std::size_t i = 0; i < b.kolommen.size(); ++i)
            uit += fmt::format("<col min=\"{0}\" max=\"{0}\" width=\"{1}\" customWidth=\"1\"/>", i + 1,
                               breedte_tekst(b, i));
        uit += "</cols>";
    }
    // The header row is written even when no column has a title, because the data starts at row 2
    // and the frozen pane counts on it.
    uit += "<sheetData><row r=\"1\">";
    for (std::size_t i = 0; i < b.kolommen.size(); ++i)
        if (!b.kolommen[i].titel.empty())
            tekstcel(uit, letters[i], 1, STIJL_TEKST + 4, b.kolommen[i].titel);
    uit += "</row>";
    std::size_t rijnr = 1;
    Uitkomst<void> zipfout = gelukt();
    rijen_langs(b, [&](const WerkmapRij& r) {
        // rijen_langs cannot be stopped halfway, so after a zip error the remaining rows pass by
        // without being written and the first error is kept.
        if (!zipfout) return;
        ++rijnr;
        uit += "<row r=\"";
        geheel_toevoegen(uit, rijnr);
        uit += "\">";
        for (std::size_t i = 0; i < r.cellen.size(); ++i) {
            // Cells beyond the column list have no kind and follow their JSON type alone.
            const KolomSoort soort = i < b.kolommen.size() ? b.kolommen[i].soort : KolomSoort::geen;
            cel_toevoegen(uit, letters[i], rijnr, r.cellen[i], soort, r.vet);
        }
        uit += "</row>";
        zipfout = leeg();
    });
    if (!zipfout) return zipfout;
    uit += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
           "footer=\"0.3\"/></worksheet>";
    // Writes what is left below STUK, whatever its size.
    return z.schrijf(uit);
}

// ---- Werkmap reading -----------------------------------------------------------------------

KolomSoort soort_van(const Json& k) {
    // A missing, non-text or unknown kind is no error; the column then follows the JSON types of
    // its cells.
    auto it = k.find("soort");
    if (it == k.end() || !it->is_string()) return KolomSoort::geen;
    const std::string& s = it->get_ref<const std::string&>();
    if (s == "tekst") return KolomSoort::tekst;
    if (s == "getal") return KolomSoort::getal;
    if (s == "geld") return KolomSoort::geld;
    if (s == "datum") return KolomSoort::datum;
    return KolomSoort::geen;
}

template <class J>
Uitkomst<std::vector<WerkmapBlad>> lezen(J&& waarde) {
    if (!waarde.is_object()) return fout(std::string(GEEN_BLADEN));
    auto bl = waarde.find("bladen");
    if (bl == waarde.end() || !bl->is_array() || bl->empty()) return fout(std::string(GEEN_BLADEN));
    std::vector<WerkmapBlad> uit;
    uit.reserve(bl->size());
    // An entry that is not an object still becomes an empty sheet, so the number of sheets and the
    // positions used in "Blad<n>" match the input.
    for (auto& b : *bl) {
        WerkmapBlad blad;
        if (b.is_object()) {
            if (auto n = b.find("naam"); n != b.end() && n->is_string()) blad.naam = n->template get<std::string>();
            if (auto ks = b.find("kolommen"); ks != b.end() && ks->is_array()) {
                for (const auto& k : *ks) {
                    // Added even when the entry is no object, because cells find their column by
                    // position.
                    WerkmapKolom kol;
                    if (k.is_object()) {
                        if (auto t = k.find("titel"); t != k.end() && t->is_string())
                            kol.titel = t->template get<std::string>();
                        kol.soort = soort_van(k);
                        if (auto w = k.find("breedte"); w != k.end() && w->is_number())
                            kol.breedte = w->template get<double>();
                    }
                    blad.kolommen.push_back(std::move(kol));
                }
            }
            if (auto rs = b.find("rijen"); rs != b.end() && rs->is_array()) {
                blad.rijen.reserve(rs->size());
                for (auto& r : *rs) {
                    if constexpr (std::is_rvalue_reference_v<J&&>)
                        blad.rijen.push_back(rij_van(std::move(r)));
                    else
                        blad.rijen.push_back(rij_van(r));
                }
            } else if (rs != b.end() && geschreven_json(*rs)) {
                // Takes over the bytes themselves; the view below is made afterwards, on the
                // sheet's own copy.
                if constexpr (std::is_rvalue_reference_v<J&&>)
                    blad.rijtekst = std::move(rs->get_binary());
                else
                    blad.rijtekst = rs->get_binary();
                // A text that is no JSON list (which no writer of this program makes) has no rows.
                const std::string_view t(reinterpret_cast<const char*>(blad.rijtekst.data()), blad.rijtekst.size());
                if (rijen_splitsen(t, blad.rijstukken, blad.geschreven_cellen)) {
                    blad.geschreven_rijen = blad.rijstukken.size();
                } else {
                    // With an empty rijtekst the sheet counts as one with ordinary rows, of which
                    // it has none.
                    blad.rijtekst.clear();
                    blad.rijstukken.clear();
                    blad.geschreven_cellen = 0;
                }
            }
        }
        uit.push_back(std::move(blad));
    }
    return uit;
}

}  // namespace

// ---- public ------------------------------------------------------------------------------

Uitkomst<std::vector<WerkmapBlad>> werkmap_lezen(const Json& waarde) { return lezen(waarde); }
// Afterwards the rows of `waarde` have lost their cells; the names and titles were copied.
Uitkomst<std::vector<WerkmapBlad>> werkmap_lezen(Json&& waarde) { return lezen(std::move(waarde)); }

// The order matters: blanks and dots go first, so that "lijst.xlsx. " still shows its ending and
// becomes "lijst.xlsx" instead of getting a second one. "lijst.csv" gives "lijst.xlsx" too.
std::string excel_bestandsnaam(std::string_view voorstel) {
    std::string s = bestandsnaam_streepjes(voorstel);
    s = std::string(witruimte_bijknippen(s));
    while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
    if (s.ends_with(".xlsx"))
        s.resize(s.size() - 5);
    else if (s.ends_with(".csv"))
        s.resize(s.size() - 4);
    if (s.empty()) s = "Export";
    return s + ".xlsx";
}

std::string kolomletters(std::size_t index) {
    std::string s;
    std::size_t n = index + 1;
    // Counts in 26 without a zero, hence the minus 1 in both steps. The last letter comes out
    // first: index 27 gives n = 28, then "B" and n = 1, then "A" in front, so "AB".
    while (n > 0) {
        s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    return s;
}

std::string xml_celtekst(std::string_view tekst) {
    std::string uit;
    uit.reserve(tekst.size());
    celtekst_toevoegen(uit, tekst);
    return uit;
}

std::string cel_xml(std::size_t rij, std::size_t kolom, const Json& waarde, KolomSoort soort, bool vet) {
    std::string uit;
    // Spreadsheet rows start at 1: rij 1 and kolom 2 give C2. The cell comes from the same
    // function the worksheets use.
    cel_toevoegen(uit, kolomletters(kolom), rij + 1, waarde, soort, vet);
    return uit;
}

namespace {
// Accepts digits only, so no sign or blank. There is no overflow check; the callers pass at most
// four characters.
bool cijfers(std::string_view s, int& uit) {
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    uit = v;
    return !s.empty();
}
}  // namespace

std::optional<std::int64_t> xlsx_dagnummer(std::string_view tekst) {
    std::string herbouwd;
    if (tekst.size() == 10 && tekst[2] == '-' && tekst[5] == '-') {
        // Turned into year-first form so that one set of checks serves both notations. The string
        // is declared outside this block because tekst points into it from here on.
        herbouwd = std::string(tekst.substr(6, 4)) + "-" + std::string(tekst.substr(3, 2)) + "-" +
                   std::string(tekst.substr(0, 2));
        tekst = herbouwd;
    }
    // Only the first ten characters are read, so a time behind the date is ignored.
    if (tekst.size() < 10 || tekst[4] != '-' || tekst[7] != '-') return std::nullopt;
    int j, m, d;
    if (!cijfers(tekst.substr(0, 4), j) || !cijfers(tekst.substr(5, 2), m) || !cijfers(tekst.substr(8, 2), d))
        return std::nullopt;
    // The day is checked against 31 and not against its month. Years before 1900 have no day
    // number in Excel and remain text.
    if (m < 1 || m > 12 || d < 1 || d > 31 || j < 1900) return std::nullopt;
    // A day past the month's end runs on into the next month (2023-02-30 is 2 March).
    const std::int64_t n = dagen_sinds_1970(j, static_cast<unsigned>(m), 1) + (d - 1) + DAGNUMMER_1970;
    // Excel counts a 29 February 1900 that never was; from 1 March 1900 on its numbers are
    // one above the true count from 31 December 1899, which is what the formula above gives
    // (1900-03-01 is 61). Before that day the true count is what Excel shows: 1900-01-01 is 1.
    return n <= 60 ? n - 1 : n;
}

std::vector<std::string> bladnamen_maken(std::span<const WerkmapBlad> bladen) {
    std::vector<std::string> namen, klein;
    namen.reserve(bladen.size());
    for (std::size_t p = 0; p < bladen.size(); ++p) {
        std::string s = bladnaam_veilig(bladen[p].naam);
        // v looks into s, which must outlive it. The apostrophes are stripped after the blanks
        // because Excel refuses a sheet name that begins or ends with one.
        std::string_view v = witruimte_bijknippen(s);
        while (!v.empty() && v.front() == '\'') v.remove_prefix(1);
        while (!v.empty() && v.back() == '\'') v.remove_suffix(1);
        // The number is the sheet's position, not a count of nameless sheets: an empty third sheet
        // is "Blad3".
        std::string basis = v.empty() ? fmt::format("Blad{}", p + 1) : tekens_afkappen(v, 31);
        std::string kandidaat = basis;
        for (std::size_t teller = 2;; ++teller) {
            // Excel treats "Klant" and "klant" as the same name, so lower-case forms are compared
            // while the name keeps its own capitals.
            const std::string k = naar_kleine_letters(kandidaat);
            if (std::find(klein.begin(), klein.end(), k) == klein.end()) {
                klein.push_back(k);
                break;
            }
            const std::string achter = fmt::format(" ({})", teller);
            // Cut from basis and not from the previous attempt, so endings do not pile up. For "
            // (2)" the base keeps 27 characters, for " (10)" it keeps 26, and the whole stays
            // within 31.
            kandidaat = tekens_afkappen(basis, 31 - achter.size()) + achter;
        }
        namen.push_back(std::move(kandidaat));
    }
    return namen;
}

Uitkomst<std::string> xlsx_schrijven(std::span<const WerkmapBlad> bladen) {
    // Made before the checks so that a message names the sheet as the workbook would show it.
    const std::vector<std::string> namen = bladnamen_maken(bladen);
    for (std::size_t n = 0; n < bladen.size(); ++n) {
        if (rijtal(bladen[n]) + 1 > MAX_RIJEN)
            return fout(tekst_format(TE_VEEL_RIJEN, {{"b", namen[n]}, {"n", fmt::format("{}", rijtal(bladen[n]) + 1)}}));
        if (const std::size_t k = kolomtal(bladen[n]); k > MAX_KOLOMMEN)
            return fout(tekst_format(TE_VEEL_KOLOMMEN, {{"b", namen[n]}, {"n", fmt::format("{}", k)}}));
    }

    std::string types(KOP), werkboek(KOP), relaties(KOP);
    types += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
             "<Override PartName=\"/xl/styles.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    werkboek += fmt::format("<workbook xmlns=\"{}\" xmlns:r=\"{}\"><bookViews><workbookView/></bookViews><sheets>",
                            NS_MAIN, NS_R);
    relaties += fmt::format("<Relationships xmlns=\"{}\">", NS_PKG_REL);
    // Sheet n is tied together by its number in four places: the part name, the content type,
    // sheetId and the relationship rId<n>. They must keep using the same n.
    for (std::size_t n = 1; n <= bladen.size(); ++n) {
        types += fmt::format("<Override PartName=\"/xl/worksheets/sheet{}.xml\" "
                             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>",
                             n);
        // The name stands in an attribute, so a quote in it has to be escaped; xml_celtekst does
        // that as well.
        werkboek += fmt::format("<sheet name=\"{}\" sheetId=\"{}\" r:id=\"rId{}\"/>", xml_celtekst(namen[n - 1]), n, n);
        relaties += fmt::format("<Relationship Id=\"rId{0}\" Type=\"{1}worksheet\" Target=\"worksheets/sheet{0}.xml\"/>",
                                n, REL_TYPE);
    }
    types += "</Types>";
    werkboek += "</sheets></workbook>";
    // The styles take the first id after the sheets: with 3 sheets they get rId4.
    relaties += fmt::format("<Relationship Id=\"rId{}\" Type=\"{}styles\" Target=\"styles.xml\"/></Relationships>",
                            bladen.size() + 1, REL_TYPE);
    std::string pakket(KOP);
    pakket += fmt::format("<Relationships xmlns=\"{}\"><Relationship Id=\"rId1\" Type=\"{}officeDocument\" "
                          "Target=\"xl/workbook.xml\"/></Relationships>",
                          NS_PKG_REL, REL_TYPE);

    // Each begin opens a part and the writes after it belong to that part until the next begin.
    // Any failure ends the whole package.
    ZipSchrijver z;
    const std::pair<std::string_view, const std::string*> vast[] = {
        {"[Content_Types].xml", &types},
        {"_rels/.rels", &pakket},
        {"xl/workbook.xml", &werkboek},
        {"xl/_rels/workbook.xml.rels", &relaties},
    };
    for (const auto& [naam, data] : vast) {
        if (auto r = z.begin(naam); !r) return std::unexpected(r.error());
        if (auto r = z.schrijf(*data); !r) return std::unexpected(r.error());
    }
    if (auto r = z.begin("xl/styles.xml"); !r) return std::unexpected(r.error());
    if (auto r = z.schrijf(stijlen()); !r) return std::unexpected(r.error());
    // The part names must match the ones listed in the content types and relationships above,
    // which start at 1.
    for (std::size_t n = 0; n < bladen.size(); ++n) {
        if (auto r = z.begin(fmt::format("xl/worksheets/sheet{}.xml", n + 1)); !r) return std::unexpected(r.error());
        if (auto r = werkblad_schrijven(z, bladen[n]); !r) return std::unexpected(r.error());
    }
    return z.afsluiten();
}

}  // namespace vz
