/*
 * Joins several PDF files into one by copying their objects under new numbers, without decoding a
 * stream. Each input is read through its classic xref table into a map of views on its bytes, and
 * gets a shift equal to the summed sizes of the inputs before it. The write pass adds that shift
 * to object numbers and references, drops the old catalogs and hangs the old page trees under one
 * new root, then writes a new table and trailer. Input outside this simple shape is refused with a
 * reason, and one refusal ends the whole join.
 */
#include "document/pdfsamen.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace vz {

namespace {

// The six white-space bytes of PDF: NUL, tab, line feed, form feed, carriage return and space.
bool wit(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool scheiding(unsigned char c) { return wit(c) || std::strchr("%()/<>[]{}", c) != nullptr; }
bool cijfer(unsigned char c) { return c >= '0' && c <= '9'; }

std::size_t wit_overslaan(std::string_view b, std::size_t p) {
    while (p < b.size() && wit(static_cast<unsigned char>(b[p]))) ++p;
    return p;
}

// The end of a literal string that opens at `p` ("("): after its matching ")", or the length.
std::size_t string_einde(std::string_view b, std::size_t p) {
    // Parentheses nest in a PDF string, and a backslash hides the byte after it. In (a(b)\)) the
    // depth goes 1, 2, 1, the escaped parenthesis is skipped, and the last one brings it to 0.
    int diepte = 0;
    for (; p < b.size(); ++p) {
        char c = b[p];
        if (c == '\\') {
            ++p;
        } else if (c == '(') {
            ++diepte;
        } else if (c == ')') {
            if (--diepte == 0) return p + 1;
        }
    }
    return b.size();
}

std::unexpected<Fout> weiger(std::string_view reden) { return fout("PDF samenvoegen: " + std::string(reden)); }

bool utf8_geldig(std::string_view s) {
    // Decodes each sequence and then refuses overlong forms, surrogates and values above 10FFFF.
    // The bytes C0 80 have the right shape, but decode to 0, which is below 80 hex for a two-byte
    // form, so they fail.
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte is still counted in what is left, so n continuation bytes need more than n
        // bytes.
        if (s.size() - i <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

std::optional<std::uint64_t> token_getal(std::string_view t) {
    // The whole token has to be digits; an empty token, a sign or a number beyond 64 bits gives
    // none.
    if (t.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : t) {
        if (!cijfer(static_cast<unsigned char>(c))) return std::nullopt;
        std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying: v * 10 + d fits exactly when v is at most (max - d) / 10.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

// The value runs from behind "obj" to the end of its dictionary, or to "endobj" when it is not a
// dictionary; data holds the raw stream bytes, and is absent without a stream. Both are views, so
// the input bytes must outlive them.
struct Object {
    std::string_view waarde;
    std::optional<std::string_view> data;
};

// The size is the count of object numbers the file takes up, 0 included, and the catalog is the
// number its trailer names. The shift is filled in by the joining function, not by the reader.
struct Gelezen {
    std::map<std::uint64_t, Object> objecten;
    std::uint64_t grootte = 0;
    std::uint64_t catalogus = 0;
    std::uint64_t verschuiving = 0;
};

// Works in three passes: table to offsets, offsets to value ranges, and then the streams. All
// ranges must be known before the streams are cut, because a /Length can refer to an object with a
// higher number.
Uitkomst<Gelezen> lezen(std::string_view b) {
    if (b.size() < 5 || b.substr(0, 5) != "%PDF-") return weiger("geen PDF");
    // Searched in the whole file and not just in the trailer, so the word leads to a refusal
    // wherever it stands. Older PDF ciphers mix the object number into the key, so encrypted data
    // would not survive renumbering.
    if (b.find("/Encrypt") != std::string_view::npos) return weiger("versleutelde PDF");
    // Searched from the end, where the one that counts stands; the 9 below is the length of the
    // word.
    auto sx = b.rfind("startxref");
    if (sx == std::string_view::npos) return weiger("geen startxref");
    auto xo = pdf_getal_lezen(b, sx + 9);
    if (!xo) return weiger("startxref zonder getal");
    const std::uint64_t x = xo->first;
    // The offset is checked against the length first, so the subtraction cannot wrap. A file with
    // a cross-reference stream has an object at this place instead of the word xref, and is
    // refused.
    if (x >= b.size() || b.size() - x < 4 || b.substr(x, 4) != "xref") return weiger("geen klassieke xref-tabel");
    if (b.size() - x < 7) return weiger("geen trailer");
    auto tr = b.find("trailer", x + 4);
    if (tr == std::string_view::npos) return weiger("geen trailer");
    std::string_view tabel = b.substr(x + 4, tr - (x + 4));
    if (!utf8_geldig(tabel)) return weiger("xref onleesbaar");

    // The table: subsections of a start, a count and count entries of three tokens.
    std::vector<std::string_view> tokens;
    for (std::size_t i = 0; i < tabel.size();) {
        auto is_sep = [](char c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; };
        while (i < tabel.size() && is_sep(tabel[i])) ++i;
        std::size_t s = i;
        while (i < tabel.size() && !is_sep(tabel[i])) ++i;
        if (i > s) tokens.push_back(tabel.substr(s, i - s));
    }
    // Object number to byte offset, for entries in use only. A subsection "0 2" with the entries
    // "0000000000 65535 f" and "0000000015 00000 n" gives just 1 at offset 15.
    std::map<std::uint64_t, std::uint64_t> kruis;
    for (std::size_t t = 0; t < tokens.size();) {
        auto start = token_getal(tokens[t]);
        if (!start || t + 1 >= tokens.size()) return weiger("xref onleesbaar");
        auto aantal = token_getal(tokens[t + 1]);
        if (!aantal) return weiger("xref onleesbaar");
        t += 2;
        for (std::uint64_t k = 0; k < *aantal; ++k) {
            // This also bounds the loop when the count is absurdly large, since it stops when the
            // tokens run out.
            if (tokens.size() - t < 3) return weiger("xref te kort");
            if (tokens[t + 2] == "n") {
                auto gen = token_getal(tokens[t + 1]);
                // Objects are written out with generation 0, so one with a higher generation
                // cannot keep its identity.
                if (!gen || *gen != 0) return weiger("object met generatie > 0");
                auto off = token_getal(tokens[t]);
                if (!off) return weiger("xref onleesbaar");
                kruis[*start + k] = *off;
            }
            t += 3;
        }
    }

    if (b.size() - tr < 2) return weiger("trailer zonder dict");
    auto open = b.find("<<", tr);
    if (open == std::string_view::npos) return weiger("trailer zonder dict");
    // Cut off at the end of the dictionary, so the key searches below do not run on into the rest
    // of the file.
    std::string_view trailer = b.substr(tr, pdf_dict_einde(b, open) - tr);
    // /Prev points to an older table whose objects are not read here, so the copy would be
    // incomplete.
    if (pdf_sleutel_getal(trailer, "/Prev").second != PdfGetalSoort::Afwezig)
        return weiger("PDF met latere aanvullingen (/Prev)");
    auto root = pdf_sleutel_getal(trailer, "/Root");
    if (root.second == PdfGetalSoort::Afwezig) return weiger("geen /Root");
    auto size = pdf_sleutel_getal(trailer, "/Size");
    if (size.second == PdfGetalSoort::Afwezig) return weiger("geen /Size");

    struct Plek {
        std::size_t begin, einde;
    };
    // Each offset has to lead to "number generation obj" with the very number the table gave it.
    std::map<std::uint64_t, Plek> plekken;
    for (const auto& [nummer, off] : kruis) {
        if (off >= b.size()) return weiger("object zonder nummer");
        auto n = pdf_getal_lezen(b, off);
        if (!n) return weiger("object zonder nummer");
        auto g = pdf_getal_lezen(b, n->second);
        if (!g) return weiger("object zonder generatie");
        std::size_t p = wit_overslaan(b, g->second);
        if (b.size() - p < 3 || b.substr(p, 3) != "obj") {
            // Tells two cases apart for the message: no "obj" anywhere further on, or one that is
            // not where the table says.
            if (b.size() - g->second < 3 || b.find("obj", g->second) == std::string_view::npos) return weiger("geen obj");
            return weiger("xref wijst niet naar het object");
        }
        if (n->first != nummer) return weiger("xref wijst niet naar het object");
        std::size_t begin = wit_overslaan(b, p + 3);
        // For a stream object this range stops after the dictionary, in front of the word
        // "stream".
        plekken[nummer] = {begin, pdf_dict_einde(b, begin)};
    }

    Gelezen g;
    for (const auto& [nummer, plek] : plekken) {
        Object o{b.substr(plek.begin, plek.einde - plek.begin), std::nullopt};
        std::size_t p = wit_overslaan(b, plek.einde);
        if (b.size() - p >= 6 && b.substr(p, 6) == "stream") {
            // The line end after the word, CR LF or a single LF, does not belong to the data and
            // is stepped over; a lone CR is left in place.
            std::size_t d = p + 6;
            if (b.size() - d >= 2 && b[d] == '\r' && b[d + 1] == '\n')
                d += 2;
            else if (d < b.size() && b[d] == '\n')
                d += 1;
            // The end of the data is computed and not searched for, because binary data may itself
            // contain the word "endstream".
            auto lengte = pdf_sleutel_getal(o.waarde, "/Length");
            if (lengte.second == PdfGetalSoort::Afwezig) return weiger("stream zonder /Length");
            std::uint64_t l = lengte.first;
            // In "/Length 7 0 R" the number read is 7, the object that holds the length, so the
            // real value is taken from that object's range.
            if (lengte.second == PdfGetalSoort::Verwijzing) {
                auto ander = plekken.find(l);
                if (ander == plekken.end()) return weiger("/Length wijst nergens heen");
                std::string_view w = b.substr(ander->second.begin, ander->second.einde - ander->second.begin);
                std::size_t q = wit_overslaan(w, 0);
                if (q >= w.size() || !cijfer(static_cast<unsigned char>(w[q]))) return weiger("/Length is geen getal");
                auto v = pdf_getal_lezen(w, q);
                if (!v) return weiger("/Length is geen getal");
                l = v->first;
            }
            // Written as a subtraction because d + l could overflow for a huge length.
            if (l > b.size() - d) return weiger("stream te kort");
            // Sixteen bytes hold the nine of "endstream" and up to seven of white space before it.
            std::string_view na = b.substr(d + l, 16);
            std::size_t q = wit_overslaan(na, 0);
            if (na.size() - q < 9 || na.substr(q, 9) != "endstream") return weiger("/Length klopt niet");
            o.data = b.substr(d, l);
        }
        g.objecten.emplace(nummer, o);
    }
    // Refused before the next step adds 1, which would wrap to 0 for the largest 64-bit number.
    if (!kruis.empty() && kruis.rbegin()->first >= b.size()) return weiger("/Size te groot");
    // The highest number counts as well as /Size, so the number ranges of two files cannot overlap
    // when /Size is too low: /Size 5 with an object 9 gives 10.
    g.grootte = std::max(size.first, kruis.empty() ? 0 : kruis.rbegin()->first + 1);
    // Every object takes a 20-byte table entry: a size beyond the file's length is no PDF of
    // this shape and would only make a table of that many entries.
    if (g.grootte > b.size()) return weiger("/Size te groot");
    g.catalogus = root.first;
    return g;
}

void getal_schrijven(std::string& uit, std::uint64_t v) { uit += std::to_string(v); }

// Copies a value, every object reference shifted by `o`; strings keep their bytes.
std::string herschrijven(std::string_view t, std::uint64_t o) {
    // Goes through the value token by token. Strings and hex strings are copied whole, because the
    // digits in (see 3 0 R) are text and no reference.
    std::string uit;
    uit.reserve(t.size() + 16);
    std::size_t i = 0;
    while (i < t.size()) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == '(') {
            std::size_t e = string_einde(t, i);
            uit.append(t.substr(i, e - i));
            i = e;
        } else if ((c == '<' || c == '>') && i + 1 < t.size() && t[i + 1] == static_cast<char>(c)) {
            // Both bytes are taken at once; otherwise the second < would be read as the start of a
            // hex string.
            uit.append(t.substr(i, 2));
            i += 2;
        } else if (c == '<') {
            auto e = t.find('>', i + 1);
            e = e == std::string_view::npos ? t.size() : e + 1;
            uit.append(t.substr(i, e - i));
            i = e;
        } else if (cijfer(c) && (i == 0 || scheiding(static_cast<unsigned char>(t[i - 1])))) {
            // A digit starts a number only at the beginning or after a delimiter, so the 1 in /F1
            // stays part of the name. With a shift of 10, "/F1 3 0 R" becomes "/F1 13 0 R"; the
            // generation is kept.
            auto n = pdf_getal_lezen(t, i);
            bool gelukt = false;
            if (n && n->second < t.size() && wit(static_cast<unsigned char>(t[n->second]))) {
                auto g = pdf_getal_lezen(t, n->second);
                if (g && g->second < t.size() && wit(static_cast<unsigned char>(t[g->second]))) {
                    std::size_t r = wit_overslaan(t, g->second);
                    if (r < t.size() && t[r] == 'R' && (r + 1 == t.size() || scheiding(static_cast<unsigned char>(t[r + 1])))) {
                        getal_schrijven(uit, n->first + o);
                        uit += ' ';
                        getal_schrijven(uit, g->first);
                        uit += " R";
                        i = r + 1;
                        gelukt = true;
                    }
                }
            }
            if (!gelukt) {
                // Copies this one number, with its decimal point, and goes on right behind it,
                // since the next number may begin a reference: in "[5 3 0 R]" the 5 fails, and
                // then 3 0 R matches.
                std::size_t e = i;
                while (e < t.size() && (cijfer(static_cast<unsigned char>(t[e])) || t[e] == '.')) ++e;
                uit.append(t.substr(i, e - i));
                i = e;
            }
        } else {
            uit += static_cast<char>(c);
            ++i;
        }
    }
    return uit;
}

}  // namespace

std::optional<std::pair<std::uint64_t, std::size_t>> pdf_getal_lezen(std::string_view b, std::size_t pos) {
    // The position returned is the one just after the last digit, so calls can be chained: "12 0
    // obj" gives 12 with position 2, and reading on from there gives 0 with position 4. A sign,
    // another non-digit, the end of the text or an overflow gives none.
    std::size_t p = wit_overslaan(b, pos);
    if (p >= b.size() || !cijfer(static_cast<unsigned char>(b[p]))) return std::nullopt;
    std::uint64_t v = 0;
    while (p < b.size() && cijfer(static_cast<unsigned char>(b[p]))) {
        std::uint64_t d = static_cast<std::uint64_t>(b[p] - '0');
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
        ++p;
    }
    return std::pair{v, p};
}

std::pair<std::uint64_t, PdfGetalSoort> pdf_sleutel_getal(std::string_view b, std::string_view sleutel) {
    // "/Size 12" gives 12 as a number and "/Root 5 0 R" gives 5 as a reference. A key with no
    // number behind it is reported as absent, just like a missing key.
    std::size_t van = 0;
    while (true) {
        auto k = b.find(sleutel, van);
        if (k == std::string_view::npos) return {0, PdfGetalSoort::Afwezig};
        std::size_t na = k + sleutel.size();
        if (na >= b.size()) return {0, PdfGetalSoort::Afwezig};
        // Keeps /Length from matching /Length1: the byte after the key is then a digit and no
        // delimiter, so the search moves on.
        if (!scheiding(static_cast<unsigned char>(b[na]))) {
            van = k + 1;
            continue;
        }
        auto eerste = pdf_getal_lezen(b, na);
        if (!eerste) return {0, PdfGetalSoort::Afwezig};
        if (auto tweede = pdf_getal_lezen(b, eerste->second)) {
            std::size_t r = wit_overslaan(b, tweede->second);
            if (r < b.size() && b[r] == 'R' && (r + 1 == b.size() || scheiding(static_cast<unsigned char>(b[r + 1]))))
                return {eerste->first, PdfGetalSoort::Verwijzing};
        }
        return {eerste->first, PdfGetalSoort::Getal};
    }
}

std::size_t pdf_dict_einde(std::string_view b, std::size_t pos) {
    if (pos >= b.size() || b.size() - pos < 2) return b.size();
    // A number, an array or another plain value has no closing mark to match, so it ends where the
    // next "endobj" begins, or at the end of the text.
    if (b.substr(pos, 2) != "<<") {
        auto e = b.find("endobj", pos);
        return e == std::string_view::npos ? b.size() : e;
    }
    // The text here starts with <<, so the depth is 1 before a >> can be met, and the unsigned
    // count never goes below 0.
    std::uint64_t diepte = 0;
    std::size_t p = pos;
    while (p < b.size()) {
        // Comments, strings and hex strings are stepped over whole, because a >> inside them
        // closes nothing. A dictionary that is never closed runs to the end of the text.
        char c = b[p];
        if (c == '<' && p + 1 < b.size() && b[p + 1] == '<') {
            ++diepte;
            p += 2;
        } else if (c == '>' && p + 1 < b.size() && b[p + 1] == '>') {
            p += 2;
            if (--diepte == 0) return p;
        } else if (c == '%') {
            while (p < b.size() && b[p] != '\n' && b[p] != '\r') ++p;
        } else if (c == '(') {
            p = string_einde(b, p);
        } else if (c == '<') {
            auto e = b.find('>', p + 1);
            p = e == std::string_view::npos ? b.size() : e + 1;
        } else {
            ++p;
        }
    }
    return b.size();
}

Uitkomst<std::vector<std::uint8_t>> pdf_samenvoegen(const std::vector<std::vector<std::uint8_t>>& invoer) {
    if (invoer.empty()) return weiger("niets om samen te voegen");
    std::vector<Gelezen> delen;
    delen.reserve(invoer.size());
    std::uint64_t som = 0;
    for (const auto& bytes : invoer) {
        std::string_view b(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        auto g = lezen(b);
        if (!g) return fout(g.error());
        // Sizes of 10 and 8 give shifts of 0 and 10 and a sum of 18, so object 3 of the second
        // file becomes 13.
        g->verschuiving = som;
        som += g->grootte;  // each size is bounded by its file's length: no overflow
        delen.push_back(std::move(*g));
    }
    // The first number beyond all parts, used for the new page root; P + 1 is the new catalog.
    const std::uint64_t P = som;

    // The four bytes above 127 in the comment line mark the file as binary for programs that would
    // otherwise treat it as text.
    std::string uit = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::map<std::uint64_t, std::size_t> plaatsen;
    std::vector<std::uint64_t> kinderen;
    std::uint64_t paginas = 0;
    for (const auto& d : delen) {
        const std::uint64_t o = d.verschuiving;
        auto cat = d.objecten.find(d.catalogus);
        if (cat == d.objecten.end()) return weiger("Catalog ontbreekt");
        auto pages = pdf_sleutel_getal(cat->second.waarde, "/Pages");
        if (pages.second == PdfGetalSoort::Afwezig) return weiger("Catalog zonder /Pages");
        const std::uint64_t p = pages.first;
        auto wortel = d.objecten.find(p);
        if (wortel == d.objecten.end()) return weiger("/Pages ontbreekt");
        auto count = pdf_sleutel_getal(wortel->second.waarde, "/Count");
        if (count.second == PdfGetalSoort::Afwezig) return weiger("/Pages zonder /Count");
        // The root gets a /Parent below, and a second one would put the same key in the dictionary
        // twice.
        if (wortel->second.waarde.find("/Parent") != std::string_view::npos)
            return weiger("/Pages-wortel heeft al een /Parent");
        // The /Count of a page root covers all pages beneath it, so the sum is the count for the
        // new root.
        paginas += count.first;
        kinderen.push_back(p + o);
        for (const auto& [nummer, obj] : d.objecten) {
            // The catalog at P + 1 takes over its role and names the new page root.
            if (nummer == d.catalogus) continue;
            std::string waarde = herschrijven(obj.waarde, o);
            if (nummer == p) {
                auto open = waarde.size() < 2 ? std::string::npos : waarde.find("<<");
                if (open == std::string::npos) return weiger("/Pages is geen dict");
                // Inserted after the renumbering, because P is already a final number: with a
                // shift of 10, an 18 would have turned into 28.
                waarde.insert(open + 2, " /Parent " + std::to_string(P) + " 0 R ");
            }
            // Noted before the first byte of the object is written, since the table must point at
            // its number.
            plaatsen[nummer + o] = uit.size();
            getal_schrijven(uit, nummer + o);
            uit += " 0 obj\n";
            uit += waarde;
            if (obj.data) {
                uit += "\nstream\n";
                // The bytes go over unchanged, so the /Length in the dictionary still holds; the
                // line feed added after them is not part of the data.
                uit.append(*obj.data);
                uit += "\nendstream";
            }
            uit += "\nendobj\n";
        }
    }

    plaatsen[P] = uit.size();
    uit += std::to_string(P) + " 0 obj\n<< /Type /Pages /Kids [";
    // The children stand in the order of the input, which makes that the order of the pages.
    for (std::size_t i = 0; i < kinderen.size(); ++i) {
        if (i) uit += ' ';
        uit += std::to_string(kinderen[i]) + " 0 R";
    }
    uit += "] /Count " + std::to_string(paginas) + " >>\nendobj\n";
    plaatsen[P + 1] = uit.size();
    uit += std::to_string(P + 1) + " 0 obj\n<< /Type /Catalog /Pages " + std::to_string(P) + " 0 R >>\nendobj\n";

    // The position of the word xref, which has to be repeated after "startxref" at the end.
    const std::size_t x = uit.size();
    // One subsection covers the numbers 0 to P + 1, which makes P + 2 entries.
    uit += "xref\n0 " + std::to_string(P + 2) + "\n";
    uit.reserve(uit.size() + (P + 2) * 20 + 100);
    char regel[32];
    for (std::uint64_t j = 0; j <= P + 1; ++j) {
        auto f = plaatsen.find(j);
        if (f != plaatsen.end()) {
            // An entry has to be exactly 20 bytes, because readers compute its place from its
            // number: ten digits, a space, five digits, a space, the letter, a space and a line
            // feed.
            std::snprintf(regel, sizeof regel, "%010llu 00000 n \n", static_cast<unsigned long long>(f->second));
            uit += regel;
        } else {
            // A number without an object, such as that of a dropped catalog, gets a free entry.
            // Entry 0 is the head of the free list, with generation 65535.
            uit += j == 0 ? "0000000000 65535 f \n" : "0000000000 00000 f \n";
        }
    }
    uit += "trailer\n<< /Size " + std::to_string(P + 2) + " /Root " + std::to_string(P + 1) + " 0 R >>\nstartxref\n" +
           std::to_string(x) + "\n%%EOF\n";
    return std::vector<std::uint8_t>(uit.begin(), uit.end());
}

}  // namespace vz
