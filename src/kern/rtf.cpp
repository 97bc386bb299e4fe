/*
 * Turns RTF, or plain text when no RTF signature is found, into the rijk form. A reader object
 * walks the bytes once with a stack of groups, each holding the formatting and skip state in
 * force. Text gathers in a pending run that is written out whenever the format changes or
 * something must follow it in order. Finished runs land in the current paragraph, and list labels
 * decide whether that paragraph becomes a list item. At the end the paragraphs are joined into
 * HTML and passed through rijk_schoon, which brings the result into its fixed form.
 */
#include "kern/rtf.h"

#include <array>
#include <cstdint>
#include <vector>

#include "kern/cp1252.h"
#include "kern/rijk.h"
#include "kern/utf8.h"

namespace vz {

namespace {

// Each Windows-1252 byte as its UTF-8 text, made once from the shared decoder.
const std::array<std::string, 256>& cp1252_tabel() {
    // A function-local static is initialised exactly once even with concurrent first calls, and
    // the returned reference stays valid afterwards.
    static const std::array<std::string, 256> tabel = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b) {
            char c = static_cast<char>(b);
            t[static_cast<std::size_t>(b)] = cp1252_naar_utf8(std::string_view(&c, 1));
        }
        return t;
    }();
    return tabel;
}

// State that an opening brace copies and a closing brace drops. Inside a list label both overslaan
// and lijsttekst are set: control words do nothing, while text is still collected.
struct Groep {
    bool overslaan = false;
    RunOpmaak f;
    bool lijsttekst = false;
};

struct Alinea {
    std::string html;
    int soort = 2;  // 0 bulleted, 1 numbered, 2 no list
};

// Matched as prefixes of what follows the brace, so "\\header" also catches \headerl and \headerr.
constexpr std::string_view BESTEMMINGEN[] = {
    "\\fonttbl", "\\colortbl", "\\stylesheet", "\\info",      "\\pict",      "\\generator",         "\\header",
    "\\footer",  "\\object",   "\\listtable",  "\\listoverridetable", "\\rsidtbl", "\\themedata", "\\latentstyles",
};

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool cijfer(char c) { return c >= '0' && c <= '9'; }

int hexwaarde(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class Lezer {
public:
    // The base group stands for the state outside all braces. It is never popped, so groep()
    // always has an element to return.
    Lezer(std::string_view s, bool utf8) : s_(s), utf8_(utf8), tabel_(cp1252_tabel()) { groepen_.emplace_back(); }

    // Call once per object: it moves alinea_ away and leaves alineas_ filled.
    std::string lezen() {
        const std::size_t n = s_.size();
        std::size_t i = 0;
        while (i < n) {
            char c = s_[i];
            if (c == '\\') {
                if (i + 1 >= n) break;
                char d = s_[i + 1];
                if (d == '\\' || d == '{' || d == '}') {
                    tekstbyte(std::string(1, d));
                    i += 2;
                } else if (d == '\'') {
                    int h1 = i + 2 < n ? hexwaarde(s_[i + 2]) : -1;
                    int h2 = i + 3 < n ? hexwaarde(s_[i + 3]) : -1;
                    i = std::min(i + 4, n);
                    // Example: \'e9 gives 14 * 16 + 9 = 233, the Windows-1252 byte for "é". The
                    // table is used here even when the raw bytes are UTF-8. With a bad or absent
                    // digit nothing is written.
                    if (h1 >= 0 && h2 >= 0) tekstbyte(tabel_[static_cast<std::size_t>(h1 * 16 + h2)]);
                } else if (letter(d)) {
                    i = stuurwoord(i + 1);
                } else {
                    i += 2;
                    if (!groep().overslaan) {
                        if (d == '_') toevoegen("-");
                        if (d == '~') toevoegen("\xC2\xA0");
                    }
                }
            } else if (c == '{') {
                // Only looks ahead at the word after the brace; the loop still reads that word
                // itself on its next turn.
                groep_openen(i + 1);
                ++i;
            } else if (c == '}') {
                groep_sluiten();
                ++i;
            } else if (c == '\r' || c == '\n' || c == '\0') {
                ++i;
            } else {
                std::size_t lengte = 1;
                // The lead byte gives the sequence length, e.g. 0xE2 >> 4 is 14, so 3 bytes, cut
                // off at the end of the input. Passing the sequence on whole makes it count as one
                // character for the skip counter.
                if (utf8_ && static_cast<unsigned char>(c) >= 0x80) {
                    unsigned char u = static_cast<unsigned char>(c);
                    lengte = (u >> 5) == 6 ? 2 : (u >> 4) == 14 ? 3 : (u >> 3) == 30 ? 4 : 1;
                    lengte = std::min(lengte, n - i);
                    tekstbyte(std::string(s_.substr(i, lengte)));
                } else {
                    tekstbyte(tabel_[static_cast<unsigned char>(c)]);
                }
                i += lengte;
            }
        }
        // The last paragraph often has no \par behind it, so it is closed here. If there was one,
        // this adds an empty paragraph whose <br> rijk_schoon removes.
        wachtende_schrijven();
        alineas_.push_back(std::move(alinea_));
        return samenstellen();
    }

private:
    Groep& groep() { return groepen_.back(); }

    void wachtende_schrijven() {
        if (wachtend_.empty()) return;
        rijk_run_schrijven(alinea_.html, wachtend_, wachtend_f_);
        wachtend_.clear();
    }

    // Text that joins the pending run; a run always keeps the format it was read in.
    void toevoegen(std::string_view t) {
        // The old run must go out before wachtend_f_ is overwritten, or it would get the new
        // format. Control words only change the group's flags, so the difference is noticed here,
        // at the next text.
        if (!wachtend_.empty() && !(wachtend_f_ == groep().f)) wachtende_schrijven();
        wachtend_f_ = groep().f;
        wachtend_ += t;
    }

    void tekstbyte(const std::string& teken) {
        if (overslaan_teller_ > 0) {
            --overslaan_teller_;
            return;
        }
        if (groep().lijsttekst) {
            lijsttekst_ += teken;
            return;
        }
        if (groep().overslaan) return;
        toevoegen(teken);
    }

    void teken_schrijven(std::uint32_t cp) {
        wachtende_schrijven();
        std::string b;
        utf8_toevoegen(b, cp);
        rijk_run_schrijven(alinea_.html, b, groep().f);
    }

    void alinea_einde() {
        wachtende_schrijven();
        alineas_.push_back(std::move(alinea_));
        alinea_ = Alinea{};
    }

    void groep_openen(std::size_t na) {
        Groep g = groep();
        std::string_view rest = s_.substr(na);
        if (rest.starts_with("\\listtext") || rest.starts_with("\\pntext")) {
            if (!g.overslaan) {
                // A label makes the paragraph bulleted for now; groep_sluiten changes that to
                // numbered if the label holds a digit.
                if (alinea_.soort == 2) alinea_.soort = 0;
                lijsttekst_.clear();
            }
            g.overslaan = true;
            g.lijsttekst = true;
        } else if (rest.starts_with("\\*")) {
            g.overslaan = true;
        } else {
            for (auto b : BESTEMMINGEN)
                if (rest.starts_with(b)) {
                    g.overslaan = true;
                    break;
                }
        }
        groepen_.push_back(g);
    }

    void groep_sluiten() {
        if (groepen_.size() <= 1) return;
        bool was_lijst = groep().lijsttekst;
        groepen_.pop_back();
        // Groups nested in a label inherit lijsttekst, so the scan waits until the outermost one
        // closes. "1." gives a numbered item, "•" or "a." a bulleted one.
        if (was_lijst && !groep().lijsttekst) {
            for (char c : lijsttekst_)
                if (cijfer(c)) {
                    alinea_.soort = 1;
                    break;
                }
        }
    }

    // Takes the index of the word's first letter and returns the index after the word, its number
    // and one delimiting space. For "\b0 x" the word is b, the number 0, and reading resumes at x.
    std::size_t stuurwoord(std::size_t i) {
        const std::size_t n = s_.size();
        std::size_t b = i;
        while (i < n && letter(s_[i])) ++i;
        std::string_view woord = s_.substr(b, i - b);
        bool heeft = false;
        std::int64_t param = 0;
        if (i < n && (s_[i] == '-' || cijfer(s_[i]))) {
            bool neg = s_[i] == '-';
            std::size_t p = neg ? i + 1 : i;
            std::size_t q = p;
            while (q < n && cijfer(s_[q])) ++q;
            if (q > p) {
                heeft = true;
                std::uint64_t v = 0;
                for (std::size_t k = p; k < q && heeft; ++k) {
                    std::uint64_t nv = v * 10 + static_cast<std::uint64_t>(s_[k] - '0');
                    // The division exposes wrap-around of the unsigned product. The negative limit
                    // is one higher because the smallest int64 has no positive counterpart;
                    // negating in unsigned arithmetic below avoids signed overflow for that value.
                    if (nv / 10 != v || nv > (neg ? 9223372036854775808ull : 9223372036854775807ull))
                        heeft = false;  // does not fit: counts as absent
                    v = nv;
                }
                if (heeft) param = neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
            }
            i = q;
        }
        if (i < n && s_[i] == ' ') ++i;
        // The word has been consumed by now but has no effect, so a \par inside a header does not
        // end a body paragraph.
        if (groep().overslaan) return i;
        // \b and \b1 switch on, \b0 switches off.
        const bool aan = !heeft || param != 0;
        auto& f = groep().f;
        if (woord == "b") {
            f.b = aan;
        } else if (woord == "i") {
            f.i = aan;
        } else if (woord == "ul" || woord == "uld" || woord == "ulw" || woord == "uldb" || woord == "ulth" ||
                   woord == "ulthd" || woord == "uldash" || woord == "ulwave" || woord == "uldashd" ||
                   woord == "ulhwave" || woord == "ulldash" || woord == "uldashdd") {
            f.u = aan;
        } else if (woord == "ulnone") {
            f.u = false;
        } else if (woord == "strike" || woord == "striked") {
            f.s = aan;
        } else if (woord == "plain") {
            f = RunOpmaak{};
        } else if (woord == "uc") {
            overslaan_waarde_ = !heeft ? 1 : param < 0 ? 0 : param;
        } else if (woord == "u") {
            if (heeft) {
                overslaan_teller_ = overslaan_waarde_;
                // Code units above 32767 arrive as negative 16-bit numbers: -3913 + 65536 = 61623,
                // which is U+F0B7.
                std::int64_t cp = param < 0 ? param + 65536 : param;
                if (cp >= 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF))
                    teken_schrijven(static_cast<std::uint32_t>(cp));
            }
        } else if (woord == "par" || woord == "row") {
            alinea_einde();
        } else if (woord == "line") {
            wachtende_schrijven();
            alinea_.html += "<br>";
        } else if (woord == "tab") {
            wachtende_schrijven();
            // No-break spaces, since the rijk form would collapse ordinary ones into a single
            // space.
            rijk_run_schrijven(alinea_.html, "\xC2\xA0\xC2\xA0\xC2\xA0\xC2\xA0", groep().f);
        } else if (woord == "cell") {
            // Cells are parted by a space and \row ends the paragraph, so a table row becomes one
            // line of text.
            teken_schrijven(' ');
        } else if (woord == "emdash") {
            teken_schrijven(0x2014);
        } else if (woord == "endash") {
            teken_schrijven(0x2013);
        } else if (woord == "bullet") {
            teken_schrijven(0x2022);
        } else if (woord == "lquote") {
            teken_schrijven(0x2018);
        } else if (woord == "rquote") {
            teken_schrijven(0x2019);
        } else if (woord == "ldblquote") {
            teken_schrijven(0x201C);
        } else if (woord == "rdblquote") {
            teken_schrijven(0x201D);
        }
        return i;
    }

    std::string samenstellen() {
        std::string h;
        int vorige = 2;
        for (const auto& a : alineas_) {
            // Neighbouring items of one kind share a list; any other step closes the open list and
            // opens the next. Kinds 0, 0, 1, 2 give a <ul> with two items, an <ol> with one, then
            // text with <br>.
            if (a.soort == 2 || vorige == 2 || a.soort != vorige) {
                if (vorige == 0) h += "</ul>";
                if (vorige == 1) h += "</ol>";
                if (a.soort == 0) h += "<ul>";
                if (a.soort == 1) h += "<ol>";
            }
            if (a.soort == 2) {
                h += a.html;
                h += "<br>";
            } else {
                h += "<li>";
                h += a.html;
                h += "</li>";
            }
            vorige = a.soort;
        }
        // No later paragraph closes a list that runs to the end.
        if (vorige == 0) h += "</ul>";
        if (vorige == 1) h += "</ol>";
        return rijk_schoon(h);
    }

    // A view only: the caller's bytes must outlive the reader.
    std::string_view s_;
    bool utf8_;
    const std::array<std::string, 256>& tabel_;
    std::vector<Groep> groepen_;
    std::string wachtend_;
    RunOpmaak wachtend_f_;
    Alinea alinea_;
    std::vector<Alinea> alineas_;
    std::string lijsttekst_;
    std::int64_t overslaan_waarde_ = 1;
    std::int64_t overslaan_teller_ = 0;
};

}  // namespace

// The signature must stand at byte 0. The utf8 flag says how raw bytes from 0x80 up are read, in
// both branches.
std::string rtf_lezen(std::string_view bytes, bool utf8) {
    if (bytes.size() < 5 || !bytes.starts_with("{\\rtf"))
        return tekst_naar_rijk(utf8 ? std::string(bytes) : cp1252_naar_utf8(bytes));
    return Lezer(bytes, utf8).lezen();
}

std::string rtf_naar_html(std::string_view bytes) {
    if (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
    const bool utf8 = geldige_utf8(bytes);
    // HTML's white space and the vertical tab.
    auto wit = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '\v'; };
    std::size_t b = 0;
    while (b < bytes.size() && wit(bytes[b])) ++b;
    // Leading white space is passed over only to find the signature; plain text below is converted
    // with that space still in place.
    if (bytes.substr(b).starts_with("{\\rtf")) {
        // The reader gets the original bytes: decoding first and reading the result as
        // Windows-1252 again would turn every legacy "é" into "Ã©".
        return rtf_lezen(bytes.substr(b), utf8);
    }
    return tekst_naar_rijk(utf8 ? std::string(bytes) : cp1252_naar_utf8(bytes));
}

}  // namespace vz
