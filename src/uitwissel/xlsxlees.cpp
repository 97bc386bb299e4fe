#include "uitwissel/xlsxlees.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "kern/geheugen.h"
#include "kern/kalender.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "uitwissel/tekens.h"
#include "uitwissel/xmlnamen.h"
#include "uitwissel/ziplees.h"



namespace vz {

using namespace xmlnaam;

namespace {

constexpr Drietal GEEN_EXCEL{
    "Dit is geen Excel-bestand (.xlsx). Sla het in Excel op als 'Excel-werkmap (*.xlsx)' en probeer het opnieuw.",
    "This is not an Excel file (.xlsx). Save it in Excel as 'Excel Workbook (*.xlsx)' and try again.",
    "Dies ist keine Excel-Datei (.xlsx). Speichern Sie sie in Excel als 'Excel-Arbeitsmappe (*.xlsx)' und "
    "versuchen Sie es erneut."};
constexpr Drietal OUD_EXCEL{
    "Dit is een oud Excel-bestand (.xls). Open het in Excel en sla het op als 'Excel-werkmap (*.xlsx)'.",
    "This is an old Excel file (.xls). Open it in Excel and save it as 'Excel Workbook (*.xlsx)'.",
    "Dies ist eine alte Excel-Datei (.xls). Öffnen Sie sie in Excel und speichern Sie sie als "
    "'Excel-Arbeitsmappe (*.xlsx)'."};
constexpr Drietal GEEN_BLADEN{"Deze werkmap heeft geen bladen met cellen.", "This workbook has no sheets with cells.",
                              "Diese Arbeitsmappe hat keine Blätter mit Zellen."};

// A cap reached: the workbook is sound but too large for this reader. Each names the limit it
// passed and {deel}, the part it passed it in (deel_tekst).
constexpr Drietal DEEL_TE_GROOT{
    "Deze werkmap is te groot om te lezen: uitgepakt is het deel {deel} groter dan {n} MiB, de grens voor één "
    "deel. Verdeel de gegevens over kleinere werkmappen en probeer het opnieuw.",
    "This workbook is too large to read: unpacked, the part {deel} is larger than {n} MiB, the limit for one "
    "part. Split the data over smaller workbooks and try again.",
    "Diese Arbeitsmappe ist zu groß zum Lesen: Entpackt ist der Teil {deel} größer als {n} MiB, die Grenze für "
    "einen Teil. Verteilen Sie die Daten auf kleinere Arbeitsmappen und versuchen Sie es erneut."};
constexpr Drietal PAKKET_TE_GROOT{
    "Deze werkmap is te groot om te lezen: uitgepakt is ze groter dan {n} MiB, de grens voor een hele werkmap; "
    "die werd bereikt bij het deel {deel}. Verdeel de gegevens over kleinere werkmappen en probeer het opnieuw.",
    "This workbook is too large to read: unpacked, it is larger than {n} MiB, the limit for a whole workbook, "
    "which was reached at the part {deel}. Split the data over smaller workbooks and try again.",
    "Diese Arbeitsmappe ist zu groß zum Lesen: Entpackt ist sie größer als {n} MiB, die Grenze für eine ganze "
    "Arbeitsmappe; sie wurde beim Teil {deel} erreicht. Verteilen Sie die Daten auf kleinere Arbeitsmappen und "
    "versuchen Sie es erneut."};
constexpr Drietal DEEL_TE_VEEL{
    "Deze werkmap is te groot om te lezen: het deel {deel} heeft meer dan {n} XML-elementen, de grens voor één "
    "deel. Verdeel de gegevens over kleinere werkmappen en probeer het opnieuw.",
    "This workbook is too large to read: the part {deel} has more than {n} XML elements, the limit for one part. "
    "Split the data over smaller workbooks and try again.",
    "Diese Arbeitsmappe ist zu groß zum Lesen: Der Teil {deel} hat mehr als {n} XML-Elemente, die Grenze für "
    "einen Teil. Verteilen Sie die Daten auf kleinere Arbeitsmappen und versuchen Sie es erneut."};
constexpr Drietal RIJ_TE_VEEL{
    "Deze werkmap is te groot om te lezen: een rij van het deel {deel} heeft meer dan {n} XML-elementen (cellen "
    "en hun waarden), de grens voor één rij. Verwijder de overbodige cellen uit die rij en probeer het opnieuw.",
    "This workbook is too large to read: a row of the part {deel} has more than {n} XML elements (cells and their "
    "values), the limit for one row. Remove the cells that are not needed from that row and try again.",
    "Diese Arbeitsmappe ist zu groß zum Lesen: Eine Zeile des Teils {deel} hat mehr als {n} XML-Elemente (Zellen "
    "und ihre Werte), die Grenze für eine Zeile. Entfernen Sie die überflüssigen Zellen aus dieser Zeile und "
    "versuchen Sie es erneut."};
constexpr Drietal TEKST_TE_VEEL{
    "Deze werkmap is te groot om te lezen: een tekst van het deel {deel} heeft meer dan {n} XML-elementen, de "
    "grens voor één tekst. Verdeel de gegevens over kleinere werkmappen en probeer het opnieuw.",
    "This workbook is too large to read: a text of the part {deel} has more than {n} XML elements, the limit for "
    "one text. Split the data over smaller workbooks and try again.",
    "Diese Arbeitsmappe ist zu groß zum Lesen: Ein Text des Teils {deel} hat mehr als {n} XML-Elemente, die "
    "Grenze für einen Text. Verteilen Sie die Daten auf kleinere Arbeitsmappen und versuchen Sie es erneut."};

// What the parts hold, for the messages.
constexpr Drietal WAT_BLAD{"blad '{b}'", "sheet '{b}'", "Blatt '{b}'"};
constexpr Drietal WAT_BLAD_ZONDER_NAAM{"een blad", "a sheet", "ein Blatt"};
constexpr Drietal WAT_WERKMAP{"bladenlijst", "list of sheets", "Blattliste"};
constexpr Drietal WAT_RELATIES{"verwijzingen naar de bladen", "references to the sheets", "Verweise auf die Blätter"};
constexpr Drietal WAT_GEDEELD{"gedeelde teksten", "shared strings", "gemeinsame Texte"};
constexpr Drietal WAT_STIJLEN{"opmaak", "styles", "Formatvorlagen"};

constexpr std::uint64_t MAX_DEEL = 256ull << 20;    // inflated bytes of one part
constexpr std::uint64_t MAX_PAKKET = XLSX_MAX_PAKKET;  // inflated bytes of the whole package
// Elements of one tree: a part parsed whole, or one row of a sheet or one shared string. The
// tree costs some 64 bytes an element, so this keeps a few hundred KiB of "<a/>" from
// growing into gigabytes; a full row of 200 cells has a few hundred.
constexpr std::size_t MAX_ELEMENTEN = 24'000'000;
// Rows of a sheet, or strings of the shared strings, parsed as one tree at a time.
constexpr std::size_t DEEL_ELEMENTEN = 2048;
constexpr std::size_t DEEL_BYTES = 4u << 20;  // or as many as fill this much text

// A whole number with the thousands marked as the language marks them (24.000.000).
std::string met_duizendtallen(std::uint64_t n) {
    const std::string cijfers = std::to_string(n);
    const std::string_view teken = tekst({".", ",", "."});
    std::string uit;
    for (std::size_t i = 0; i < cijfers.size(); ++i) {
        if (i > 0 && (cijfers.size() - i) % 3 == 0) uit += teken;
        uit += cijfers[i];
    }
    return uit;
}

// A part as the messages name it: its name in the package and what it holds.
std::string deel_tekst(std::string_view pad, const std::string& wat) { return fmt::format("'{}' ({})", pad, wat); }

std::string blad_tekst(std::string_view pad, const std::string& naam) {
    return deel_tekst(pad, naam.empty() ? std::string(tekst(WAT_BLAD_ZONDER_NAAM))
                                        : tekst_format(WAT_BLAD, {{"b", naam}}));
}

std::unexpected<Fout> te_veel(const Drietal& melding, const std::string& deel) {
    return fout(tekst_format(melding, {{"deel", deel}, {"n", met_duizendtallen(MAX_ELEMENTEN)}}));
}

// Whether the text from b to e opens more elements than one tree may hold (every '<' not
// followed by '/' counts: comments and the like as well, which only errs on the safe side).
bool te_veel_elementen(const char* b, const char* const e) {
    std::size_t elementen = 0;
    for (const char* p = b; (p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(e - p)))); ++p)
        if (p + 1 < e && p[1] != '/' && ++elementen > MAX_ELEMENTEN) return true;
    return false;
}

// The package's parts, unpacked one at a time when the reader asks for them: a part that no
// sheet refers to is never inflated, nor counted. The caps hold for all taken parts together.
// The central directory is read once, into the records of each name: a workbook that names a
// part for each of a million sheets costs a million look-ups, not a million walks of a directory
// of as many records.
struct Pakket {
    std::string_view f;
    // The unpacked bytes one part may hold in memory (see xlsx_lezen).
    std::uint64_t geheugen = UINT64_MAX;
    std::uint64_t gebruikt = 0;
    std::vector<ZipMapIngang> map;
    // The records of each name without leading slashes (every "\\" a "/"), in directory order.
    std::optional<std::unordered_map<std::string, std::vector<std::size_t>>> namen;

    // The part by its name without leading slashes (the last entry of that name), none when
    // absent. A zip structure that refuses the package makes it no Excel file; a cap reached
    // is said as the workbook being too large, with the limit and `wat`, the part as the
    // messages name it. A part that does not fit in memory throws std::bad_alloc, as an
    // allocation that fails does.
    Uitkomst<std::optional<std::string>> neem(const std::string& deel, const std::string& wat) {
        if (!namen) {
            auto m = zip_map_lezen(f);
            if (!m) return fout(geen_excel_melding());
            map = std::move(*m);
            namen.emplace();
            for (std::size_t i = 0; i < map.size(); ++i) {
                std::string s = map[i].naam;
                std::replace(s.begin(), s.end(), '\\', '/');
                std::size_t b = 0;
                while (b < s.size() && s[b] == '/') ++b;
                (*namen)[s.substr(b)].push_back(i);
            }
        }
        const auto it = namen->find(deel);
        if (it == namen->end()) return std::optional<std::string>();
        ZipLeesregels regels;
        regels.max_ingang = MAX_DEEL;
        regels.max_totaal = MAX_PAKKET - gebruikt;
        regels.geheugen = geheugen;
        ZipTelling telling;
        std::string inhoud;
        // Every entry of the name is unpacked and held to the caps; the last one counts.
        for (const std::size_t i : it->second) {
            auto u = zip_ingang_uitpakken(f, map[i], regels, telling);
            if (!u) {
                if (u.error().soort == ZipLeesFout::geen_geheugen) throw std::bad_alloc();
                if (u.error().soort == ZipLeesFout::boven_grens) {
                    const bool een = !u.error().ingang.empty();
                    return fout(tekst_format(een ? DEEL_TE_GROOT : PAKKET_TE_GROOT,
                                             {{"deel", wat}, {"n", std::to_string((een ? MAX_DEEL : MAX_PAKKET) >> 20)}}));
                }
                return fout(geen_excel_melding());
            }
            inhoud = std::move(*u);
        }
        gebruikt += telling.totaal;
        return std::optional<std::string>(std::move(inhoud));
    }
};

// ---- XML helpers -------------------------------------------------------------------------

// The text directly inside an element: its first child when that is text.
std::string_view tekst_van(pugi::xml_node n) {
    if (!n) return {};
    if (*n.value()) return n.value();  // embedded first text (parse_embed_pcdata)
    pugi::xml_node k = n.first_child();
    if (k.type() == pugi::node_pcdata || k.type() == pugi::node_cdata) return k.value();
    return {};
}

// Every element of that local name below n, at any depth, in document order.
std::string_view trim(std::string_view s) { return witruimte_bijknippen(s); }

// ASCII digits with at most one leading "+".
template <class T>
std::optional<T> zonder_teken(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty() || s[0] < '0' || s[0] > '9') return std::nullopt;
    T v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> getal(std::string_view s) {
    if (s.size() >= 2 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double v;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ptr != s.data() + s.size()) return std::nullopt;
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the double range: an overflow is infinite (left out), an underflow is zero.
        const auto e = s.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-') return 0.0;
        return HUGE_VAL;
    }
    if (r.ec != std::errc()) return std::nullopt;
    return v;
}

// "%Y-%m-%d" of days since 1970-01-01.
std::string datum_tekst(std::int64_t z) {
    const KalenderDatum d = datum_van_dagen(z);
    return fmt::format("{:04}-{:02}-{:02}", d.jaar, d.maand, d.dag);
}

}  // namespace

std::string geen_excel_melding() { return std::string(tekst(GEEN_EXCEL)); }

std::optional<std::string> excel_datum(double x) {
    if (!(x >= 1 && x < 2958466)) return std::nullopt;
    const double d = std::floor(x);
    const std::int64_t dag = static_cast<std::int64_t>(d);
    // Excel's day 60 is 29 February 1900, which did not exist; it reads as 1 March.
    const std::int64_t sinds_1970 = (dag >= 61 ? dag : dag + 1) - DAGNUMMER_1970;
    std::string s = datum_tekst(sinds_1970);
    const long m = std::lround((x - d) * 1440.0);
    if (m >= 1 && m <= 1439) s += fmt::format(" {:02}:{:02}", m / 60, m % 60);
    return s;
}

bool is_datumformaat(std::uint32_t id, const Getalformaten& eigen) {
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    auto it = eigen.find(id);
    if (it == eigen.end()) return false;
    bool quotes = false, haken = false;
    char vorige = ' ';
    for (char c : it->second) {
        if (c == '"') {
            quotes = !quotes;
        } else if (c == '[' && !quotes) {
            haken = true;
        } else if (c == ']' && !quotes) {
            haken = false;
        } else if (!quotes && !haken && vorige != '\\' &&
                   std::string_view("dmyhsDMYHS").find(c) != std::string_view::npos) {
            return true;
        }
        vorige = c;
    }
    return false;
}

Uitkomst<std::unique_ptr<XmlDeel>> xml_deel_lezen(std::string bytes, std::string_view wat) {
    if (!is_utf8(bytes)) return fout(geen_excel_melding());
    std::size_t bom = 0;
    while (bytes.compare(bom, 3, "\xEF\xBB\xBF") == 0) bom += 3;
    if (bom) bytes.erase(0, bom);
    if (te_veel_elementen(bytes.data(), bytes.data() + bytes.size())) return te_veel(DEEL_TE_VEEL, std::string(wat));
    auto deel = std::make_unique<XmlDeel>();
    deel->tekst = std::move(bytes);
    const unsigned opties =
        pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype | pugi::parse_embed_pcdata;
    pugi::xml_parse_result r =
        deel->doc.load_buffer_inplace(deel->tekst.data(), deel->tekst.size(), opties, pugi::encoding_utf8);
    if (r.status == pugi::status_out_of_memory) throw std::bad_alloc();
    if (!r) return fout(std::string("Excel: ") + r.description(), Foutsoort::ongeldig);
    for (pugi::xml_node k : deel->doc.children()) {
        // The internal subset of a document type is where entities are declared; such a part
        // is refused instead of being half-understood.
        if (k.type() == pugi::node_doctype && std::strchr(k.value(), '['))
            return fout("Excel: document type with declarations", Foutsoort::ongeldig);
    }
    return deel;
}

std::string tekstdelen_samenvoegen(pugi::xml_node element) {
    std::string uit;
    // Walk the subtree; skip whatever lies inside an rPh (phonetic run).
    pugi::xml_node k = element.first_child();
    while (k) {
        bool afdalen = true;
        if (k.type() == pugi::node_element) {
            const std::string_view l = lokaal(k.name());
            if (l == "rPh") {
                afdalen = false;
            } else if (l == "t") {
                uit += tekst_van(k);
                afdalen = false;  // a t holds text, not further runs
            }
        }
        if (afdalen && k.first_child()) {
            k = k.first_child();
            continue;
        }
        while (k && k != element && !k.next_sibling()) k = k.parent();
        if (!k || k == element) break;
        k = k.next_sibling();
    }
    return uit;
}

namespace {

// The shared strings of a workbook, one after the other in one text: a million short strings
// cost their bytes and an offset each, not a string object and an allocation each.
struct Gedeeld {
    std::string tekst;
    std::vector<std::size_t> eind;  // string i is tekst[eind[i-1] (0 for i = 0), eind[i])
    std::size_t size() const { return eind.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t b = i == 0 ? 0 : eind[i - 1];
        return std::string_view(tekst).substr(b, eind[i] - b);
    }
    void erbij(std::string_view s) {
        tekst.append(s);
        eind.push_back(tekst.size());
    }
};

struct Werkboek {
    Gedeeld gedeeld;
    std::vector<bool> datumstijl;
};

// Where a tag's name ends (white space, '>' or '/').
std::size_t naam_eind(std::string_view t, std::size_t i) {
    while (i < t.size() && t[i] != '>' && t[i] != '/' && t[i] != ' ' && t[i] != '\t' && t[i] != '\n' && t[i] != '\r')
        ++i;
    return i;
}

std::string_view lokaal_deel(std::string_view naam) {
    const std::size_t d = naam.find(':');
    return d == std::string_view::npos ? naam : naam.substr(d + 1);
}

// One tag of the text: where it starts, whether it closes, its local name, and where to look
// for the next. Every '<' of well-formed XML opens markup (in text and attribute values it
// must be escaped), so tags are found by their '<' alone; comments, CDATA sections,
// processing instructions and declarations are stepped over whole.
struct Tag {
    std::size_t begin = std::string_view::npos, verder = std::string_view::npos;
    bool sluit = false, overig = false;  // overig: no element tag (comment, CDATA, ...)
    std::string_view lokaal;
};
Tag volgende_tag(std::string_view t, std::size_t vanaf) {
    Tag g;
    g.begin = t.find('<', vanaf);
    if (g.begin == std::string_view::npos) return g;
    auto tot = [&](std::string_view sluit, std::size_t na) {
        const std::size_t e = t.find(sluit, na);
        return e == std::string_view::npos ? t.size() : e + sluit.size();
    };
    const std::string_view rest = t.substr(g.begin);
    g.overig = true;
    if (rest.starts_with("<!--")) g.verder = tot("-->", g.begin + 4);
    else if (rest.starts_with("<![CDATA[")) g.verder = tot("]]>", g.begin + 9);
    else if (rest.starts_with("<?")) g.verder = tot("?>", g.begin + 2);
    else if (rest.starts_with("<!")) g.verder = tot(">", g.begin + 2);
    else {
        g.overig = false;
        g.sluit = rest.starts_with("</");
        const std::size_t n0 = g.begin + (g.sluit ? 2 : 1), n1 = naam_eind(t, n0);
        g.lokaal = lokaal_deel(t.substr(n0, n1 - n0));
        g.verder = n1;
    }
    return g;
}

// The elements of local name `naam` (rows of a sheet, strings of the shared strings) in parts
// of `per` elements each (or of DEEL_BYTES of text), every part parsed on its own as an XML
// fragment: the tree of one part is small, where the tree of a whole sheet of a million rows
// cost a gigabyte. The rest of the part, everything before the first of them and from the
// closing tag of `ouder` (the element that holds them) on, is parsed as a document of its own
// first, so that a part is refused as before when it is no well-formed XML or declares a
// document type with entities. `deel` answers false to stop early (a sheet past its last kept
// row). What does not parse is no Excel file. A tree past MAX_ELEMENTEN is too large: the rest
// of the part as the part `wat`, one of its elements (a row, a string) with `stuk_te_veel`.
template <class F>
Uitkomst<void> per_deel(std::string& bytes, std::string_view naam, std::string_view ouder, std::size_t per,
                        const std::string& wat, const Drietal& stuk_te_veel, F&& deel) {
    if (!is_utf8(bytes)) return fout(geen_excel_melding());
    const std::string_view t(bytes);
    std::size_t eerste = std::string_view::npos;
    for (Tag g = volgende_tag(t, 0); g.begin != std::string_view::npos; g = volgende_tag(t, g.verder)) {
        if (!g.overig && !g.sluit && g.lokaal == naam) {
            eerste = g.begin;
            break;
        }
    }
    // The closing tag of `ouder`, sought from the end: a sheet stops reading at its last kept
    // row, long before the end.
    std::size_t slot = t.size();
    if (eerste != std::string_view::npos) {
        for (std::size_t p = t.rfind("</"); p != std::string_view::npos && p > eerste; p = p ? t.rfind("</", p - 1) : std::string_view::npos) {
            const std::size_t n1 = naam_eind(t, p + 2);
            if (lokaal_deel(t.substr(p + 2, n1 - p - 2)) == ouder) {
                slot = p;
                break;
            }
        }
    }
    {
        std::string rest = eerste == std::string_view::npos ? bytes : bytes.substr(0, eerste) + bytes.substr(slot);
        auto skelet = xml_deel_lezen(std::move(rest), wat);
        if (!skelet) return fout(skelet.error());
    }
    if (eerste == std::string_view::npos) return gelukt();

    const unsigned opties = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_embed_pcdata |
                            pugi::parse_fragment;
    auto boom = [&](std::size_t van, std::size_t tot) -> Uitkomst<bool> {
        if (tot <= van) return true;
        pugi::xml_document doc;
        pugi::xml_parse_result r = doc.load_buffer_inplace(bytes.data() + van, tot - van, opties, pugi::encoding_utf8);
        if (r.status == pugi::status_out_of_memory) throw std::bad_alloc();
        if (!r) return fout(geen_excel_melding());
        return deel(static_cast<pugi::xml_node>(doc));
    };
    // One long element is one tree still, and the cap on the elements of a tree holds for it.
    // Only the last element of a part can be long (the part ends once it holds DEEL_BYTES of
    // text), so the ones before it, from `van` to `laatste`, are read first when the whole
    // passes the cap: it is then that element alone that passes it, or none.
    auto verwerken = [&](std::size_t van, std::size_t tot, std::size_t laatste) -> Uitkomst<bool> {
        if (!te_veel_elementen(bytes.data() + van, bytes.data() + tot)) return boom(van, tot);
        if (laatste <= van || te_veel_elementen(bytes.data() + laatste, bytes.data() + tot))
            return te_veel(stuk_te_veel, wat);
        auto r = boom(van, laatste);
        if (!r || !*r) return r;
        return boom(laatste, tot);
    };
    std::size_t begin = eerste, laatste = eerste, aantal = 0;
    const char* const basis = t.data();
    for (std::size_t i = eerste + 1; i < slot;) {
        // Only closing tags end a part: an opening tag is passed over at once.
        const char* p = static_cast<const char*>(std::memchr(basis + i, '<', slot - i));
        if (!p) break;
        i = static_cast<std::size_t>(p - basis);
        if (i + 1 < slot && p[1] != '/' && p[1] != '!' && p[1] != '?') {
            ++i;
            continue;
        }
        Tag g = volgende_tag(t, i);
        i = g.verder;
        if (g.overig || g.lokaal != naam) continue;
        const std::size_t e = t.find('>', g.verder);
        i = e == std::string_view::npos ? t.size() : e + 1;
        if (++aantal < per && i - begin < DEEL_BYTES) {
            laatste = i;
            continue;
        }
        auto r = verwerken(begin, std::min(i, slot), laatste);
        if (!r) return fout(r.error());
        if (!*r) return gelukt();
        begin = laatste = i;
        aantal = 0;
    }
    if (auto r = verwerken(begin, slot, laatste); !r) return fout(r.error());
    return gelukt();
}

// The attributes of a cell that the reader uses, each the first of its local name: found in
// one walk over the cell's attributes, as a sheet may hold millions of cells.
struct Celkenmerken {
    pugi::xml_attribute r, t, s;
};

Celkenmerken celkenmerken(pugi::xml_node c) {
    Celkenmerken k;
    for (pugi::xml_attribute a : c.attributes()) {
        const std::string_view l = lokaal(a.name());
        if (l.size() != 1) continue;
        pugi::xml_attribute* plek = l[0] == 'r' ? &k.r : l[0] == 't' ? &k.t : l[0] == 's' ? &k.s : nullptr;
        if (plek && !*plek) *plek = a;
    }
    return k;
}

std::optional<Json> celwaarde(pugi::xml_node c, const Celkenmerken& k, const Werkboek& wb) {
    const pugi::xml_attribute ta = k.t;
    const std::string_view soort = ta ? std::string_view(ta.value()) : std::string_view("n");
    const std::string_view ruw = tekst_van(kind(c, "v"));
    if (soort == "s") {
        auto i = zonder_teken<std::uint64_t>(trim(ruw));
        if (!i || *i >= wb.gedeeld.size() || wb.gedeeld[*i].empty()) return std::nullopt;
        return Json(std::string(wb.gedeeld[*i]));
    }
    if (soort == "str") {
        if (ruw.empty()) return std::nullopt;
        return Json(std::string(ruw));
    }
    if (soort == "inlineStr") {
        pugi::xml_node is_ = kind(c, "is");
        if (!is_) return std::nullopt;
        std::string s = tekstdelen_samenvoegen(is_);
        if (s.empty()) return std::nullopt;
        return Json(std::move(s));
    }
    if (soort == "b") return Json(trim(ruw) == "1");
    if (soort == "d") {
        if (ruw.empty()) return std::nullopt;
        return Json(tekens_afkappen(ruw, 10));
    }
    if (soort == "e") return std::nullopt;
    auto x = getal(trim(ruw));
    if (!x) {
        if (ruw.empty()) return std::nullopt;
        return Json(std::string(ruw));
    }
    const std::uint64_t stijl = zonder_teken<std::uint64_t>(k.s.value()).value_or(0);
    if (stijl < wb.datumstijl.size() && wb.datumstijl[stijl]) {
        if (auto d = excel_datum(*x)) return Json(std::move(*d));
    }
    if (std::fabs(*x) < 9e15 && *x == std::floor(*x)) return Json(static_cast<std::int64_t>(*x));
    if (std::isfinite(*x)) return Json(*x);
    return std::nullopt;
}

// Column of a reference such as "B7" (0-based); nothing when it starts with no letter.
std::optional<std::uint64_t> kolom_van(std::string_view r) {
    if (r.empty() || !std::isalpha(static_cast<unsigned char>(r[0]))) return std::nullopt;
    std::uint64_t k = 0;
    for (char c : r) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 'a' && u <= 'z')
            k = k * 26 + (u - 'a' + 1);
        else if (u >= 'A' && u <= 'Z')
            k = k * 26 + (u - 'A' + 1);
        else
            break;
        if (k > 1'000'000) k = 1'000'000;  // far past the limit; keeps the sum from overflowing
    }
    return k - 1;
}

// The rows among the children of `ouder` into the sheet; false once a row lies past the last
// row kept (the rest of the sheet is not read).
bool rijen_lezen(pugi::xml_node ouder, const Werkboek& wb, XlsxBlad& blad) {
    for (pugi::xml_node row : ouder.children()) {
        if (!is(row, "row")) continue;
        std::uint64_t index;
        if (auto r = zonder_teken<std::uint64_t>(attr(row, "r").value()))
            index = *r == 0 ? 0 : *r - 1;
        else
            index = blad.rijen.size();
        if (index >= XLSX_MAX_RIJEN) {
            blad.rijen_afgekapt = true;
            return false;
        }
        if (blad.rijen.size() <= index) blad.rijen.resize(index + 1);
        Json::array_t& cellen = blad.rijen[index];
        std::uint64_t loper = 0;
        for (pugi::xml_node c : row.children()) {
            if (!is(c, "c")) continue;
            const Celkenmerken k = celkenmerken(c);
            const std::uint64_t kol = kolom_van(k.r.value()).value_or(loper);
            loper = kol + 1;
            if (kol >= XLSX_MAX_KOLOMMEN) {
                blad.kolommen_afgekapt = true;
                continue;
            }
            auto v = celwaarde(c, k, wb);
            if (!v) continue;
            if (cellen.size() <= kol) cellen.resize(kol + 1);
            cellen[kol] = std::move(*v);
        }
    }
    return true;
}

void lege_rijen_weg(XlsxBlad& blad) {
    while (!blad.rijen.empty() &&
           std::all_of(blad.rijen.back().begin(), blad.rijen.back().end(), [](const Json& j) { return j.is_null(); }))
        blad.rijen.pop_back();
}

Uitkomst<std::vector<XlsxBlad>> pakket_lezen(Pakket& pakket) {
    auto wat = [](std::string_view pad, const Drietal& houdt) { return deel_tekst(pad, std::string(tekst(houdt))); };
    const std::string werkboek = wat("xl/workbook.xml", WAT_WERKMAP);
    auto boek = pakket.neem("xl/workbook.xml", werkboek);
    if (!boek) return fout(boek.error());
    if (!*boek) return fout(geen_excel_melding());
    auto wb_deel = xml_deel_lezen(std::move(**boek), werkboek);
    if (!wb_deel) return std::unexpected(wb_deel.error());

    std::unordered_map<std::string, std::string> relaties;
    const std::string verwijzingen = wat("xl/_rels/workbook.xml.rels", WAT_RELATIES);
    auto rels = pakket.neem("xl/_rels/workbook.xml.rels", verwijzingen);
    if (!rels) return fout(rels.error());
    if (auto& s = *rels) {
        auto d = xml_deel_lezen(std::move(*s), verwijzingen);
        if (!d) return std::unexpected(d.error());
        alle((*d)->doc, "Relationship", [&](pugi::xml_node r) {
            pugi::xml_attribute id = attr(r, "Id"), doel = attr(r, "Target");
            if (id && doel) relaties.insert_or_assign(id.value(), doel.value());
        });
    }

    Werkboek wb;
    const std::string teksten = wat("xl/sharedStrings.xml", WAT_GEDEELD);
    auto gedeeld = pakket.neem("xl/sharedStrings.xml", teksten);
    if (!gedeeld) return fout(gedeeld.error());
    if (auto& s = *gedeeld) {
        auto r = per_deel(*s, "si", "sst", DEEL_ELEMENTEN, teksten, TEKST_TE_VEEL, [&](pugi::xml_node d) {
            for (pugi::xml_node si : d.children())
                if (is(si, "si")) wb.gedeeld.erbij(tekstdelen_samenvoegen(si));
            return true;
        });
        if (!r) return fout(r.error());
        s.reset();
    }
    const std::string opmaak = wat("xl/styles.xml", WAT_STIJLEN);
    auto stijlen = pakket.neem("xl/styles.xml", opmaak);
    if (!stijlen) return fout(stijlen.error());
    if (auto& s = *stijlen) {
        auto d = xml_deel_lezen(std::move(*s), opmaak);
        if (!d) return std::unexpected(d.error());
        Getalformaten eigen;
        alle((*d)->doc, "numFmt", [&](pugi::xml_node f) {
            auto id = zonder_teken<std::uint32_t>(attr(f, "numFmtId").value());
            pugi::xml_attribute code = attr(f, "formatCode");
            if (id && code) eigen.insert_or_assign(*id, code.value());
        });
        if (pugi::xml_node xfs = eerste((*d)->doc, "cellXfs"))
            for (pugi::xml_node xf : xfs.children())
                if (is(xf, "xf"))
                    wb.datumstijl.push_back(
                        is_datumformaat(zonder_teken<std::uint32_t>(attr(xf, "numFmtId").value()).value_or(0), eigen));
    }

    std::vector<XlsxBlad> bladen;
    std::vector<pugi::xml_node> kandidaten;
    alle((*wb_deel)->doc, "sheet", [&](pugi::xml_node s) { kandidaten.push_back(s); });
    for (std::size_t i = 0; i < kandidaten.size(); ++i) {
        pugi::xml_node s = kandidaten[i];
        std::string doel;
        if (auto it = relaties.find(attr(s, "id").value()); it != relaties.end())
            doel = it->second;
        else
            doel = fmt::format("worksheets/sheet{}.xml", i + 1);
        const std::string deel = doel.starts_with('/') ? doel.substr(1) : "xl/" + doel;
        XlsxBlad blad;
        blad.naam = attr(s, "name").value();
        const std::string dit_blad = blad_tekst(deel, blad.naam);
        auto inhoud = pakket.neem(deel, dit_blad);
        if (!inhoud) return fout(inhoud.error());
        if (!*inhoud) continue;
        auto r = per_deel(**inhoud, "row", "sheetData", DEEL_ELEMENTEN, dit_blad, RIJ_TE_VEEL,
                          [&](pugi::xml_node d) { return rijen_lezen(d, wb, blad); });
        if (!r) return fout(r.error());
        lege_rijen_weg(blad);
        bladen.push_back(std::move(blad));
    }
    if (bladen.empty()) return fout(std::string(tekst(GEEN_BLADEN)));
    return bladen;
}

}  // namespace

Uitkomst<std::vector<XlsxBlad>> xlsx_lezen(std::string_view f, std::string_view naam, std::uint64_t geheugen) {
    if (f.size() < 4) return fout(geen_excel_melding());
    if (f.size() < 22 || f.substr(0, 2) != "PK") {
        if (f.substr(0, 4) == "\xD0\xCF\x11\xE0") return fout(std::string(tekst(OUD_EXCEL)));
        return fout(geen_excel_melding());
    }
    try {
        // A part is held once as its unpacked bytes, and once more while its text grows (by
        // doubling) to them: half of what the computer has is what one part may take.
        Pakket pakket;
        pakket.f = f;
        pakket.geheugen = geheugen / 2;
        auto bladen = pakket_lezen(pakket);
        // A part the XML parser refuses makes the file no workbook we can read: the user gets
        // that in the session's language, not the parser's English.
        // The parser's refusals are the only failures of the reading that say the input is
        // wrong (ongeldig); the others (the package, the limits) keep their own text.
        if (!bladen && bladen.error().soort == Foutsoort::ongeldig) return fout(geen_excel_melding());
        return bladen;
    } catch (const std::bad_alloc&) {
        // A sound workbook, too large for this computer: said as such, never as no Excel file.
        return fout(geheugen_tekort(naam));
    }
}

}  // namespace vz
