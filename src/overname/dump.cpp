/*
 * Reads a MySQL dump as text and replays its tables and rows into a SQLite database. A scanner
 * moves one position through the text: volgende_statement names the next statement, and the
 * matching reader must then carry the position on from there. Values first keep the raw form they
 * have in the dump, and become SQL values only once the column's type and the dump's character set
 * are known. The replay scans the text twice, once to count the tuples and once to write them,
 * with the writing in a single transaction. The first failure stops further writing, and at the
 * end everything is rolled back.
 */
#include "overname/dump.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <map>
#include <regex>

#include "kern/cp1252.h"
#include "kern/geheugen.h"
#include "kern/kalender.h"
#include "kern/utf8.h"
#include "db/hulp.h"
#include "kern/taal.h"

namespace vz {

namespace {

bool is_witruimte(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool is_naamteken(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
// From this size on a text of the dump is held against the memory available.
constexpr std::size_t GROTE_TEKST = std::size_t{64} << 20;

// Changes ASCII letters only, so the bytes of a multi-byte character pass through untouched and no
// locale plays a part.
unsigned char klein(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
// The -1 for a byte that is no hex digit also serves as the stop sign when waarde_lezen looks for
// the end of a 0x run.
int hexwaarde(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Names and tokens only need to be text: invalid bytes become U+FFFD.
std::string utf8_verliesvrij_genoeg(std::string_view s) {
    if (geldige_utf8(s)) return std::string(s);
    std::string uit;
    uit.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size();) utf8_toevoegen(uit, utf8_volgende(s, i));
    return uit;
}

// The whole text must be an optional sign and digits. Spaces, a decimal point or a value beyond 64
// bits give nullopt, so 9223372036854775808 fails here and a caller can still try drijvend_getal.
std::optional<std::int64_t> geheel_getal(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::size_t i = 0;
    bool negatief = false;
    // The comma operator keeps both assignments under the if: without a sign, i stays 0.
    if (s[0] == '+' || s[0] == '-') negatief = s[0] == '-', i = 1;
    if (i == s.size()) return std::nullopt;
    for (std::size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return std::nullopt;
    // Parse with the sign so that the most negative value fits.
    std::string cijfers = negatief ? "-" : "";
    // A leading plus is left out here, because from_chars does not accept one.
    cijfers.append(s.substr(i));
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(cijfers.data(), cijfers.data() + cijfers.size(), v);
    if (ec != std::errc() || p != cijfers.data() + cijfers.size()) return std::nullopt;
    return v;
}

// The form is checked by hand before from_chars sees it. At least one digit must stand before or
// after the point, so "5." and ".5" pass, while "1e", "inf" and "nan", which from_chars would
// partly or wholly take, are refused.
std::optional<double> drijvend_getal(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t voor = 0, na = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++voor;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++na;
    }
    if (voor + na == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
        if (exp == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    std::string_view t = s;
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (p != t.data() + t.size()) return std::nullopt;
    // from_chars gives no value when the number is out of range; strtod does, such as infinity for
    // 1e400.
    if (ec == std::errc::result_out_of_range) return std::strtod(std::string(t).c_str(), nullptr);
    if (ec != std::errc()) return std::nullopt;
    return v;
}

// A number part of a time: parsed as a floating-point number without trimming; 0 when not.
double tijddeel(std::string_view s) { return drijvend_getal(s).value_or(0.0); }

// Splits at colons into at most three parts; a part that is absent or no number counts as 0.
// "12:30" gives 12 * 3600 + 30 * 60 = 45000. Hours have no upper limit, so "30:00:00" gives
// 108000, more than a day.
double tijd_seconden(std::string_view tijd) {
    std::string_view delen[3];
    int n = 0;
    std::size_t start = 0;
    // The loop runs one step past the last character, so that the end of the text closes the last
    // part just as a colon would.
    for (std::size_t i = 0; i <= tijd.size() && n < 3; ++i) {
        if (i == tijd.size() || tijd[i] == ':') {
            delen[n++] = tijd.substr(start, i - start);
            start = i + 1;
        }
    }
    return tijddeel(delen[0]) * 3600 + tijddeel(delen[1]) * 60 + tijddeel(delen[2]);
}

// Text that is no number and a number outside 32 bits both become 0, which dump_dagnummer takes as
// "no date".
std::int32_t int32_of_nul(std::string_view s) {
    auto v = geheel_getal(s);
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return 0;
    return static_cast<std::int32_t>(*v);
}

// Decides how a quoted or hexadecimal value is converted; several MySQL types share one group.
enum class Groep { Binair, Geheel, Reeel, Datum, Tijd, Tekst };

// Expects the bare type word in lower case, as create_table_lezen stores it. A word that is not in
// the table, such as varchar or enum, and also an empty one, counts as text.
Groep groep_van(std::string_view soort) {
    static const std::map<std::string_view, Groep> tabel = {
        {"bit", Groep::Binair},      {"blob", Groep::Binair},      {"binary", Groep::Binair},
        {"tinyblob", Groep::Binair}, {"longblob", Groep::Binair},  {"geometry", Groep::Binair},
        {"varbinary", Groep::Binair}, {"mediumblob", Groep::Binair}, {"int", Groep::Geheel},
        {"integer", Groep::Geheel},  {"tinyint", Groep::Geheel},   {"smallint", Groep::Geheel},
        {"mediumint", Groep::Geheel}, {"bigint", Groep::Geheel},   {"year", Groep::Geheel},
        {"float", Groep::Reeel},     {"double", Groep::Reeel},     {"real", Groep::Reeel},
        {"decimal", Groep::Reeel},   {"numeric", Groep::Reeel},    {"date", Groep::Datum},
        {"datetime", Groep::Datum},  {"timestamp", Groep::Datum},  {"time", Groep::Tijd},
    };
    auto it = tabel.find(soort);
    return it == tabel.end() ? Groep::Tekst : it->second;
}

bool gelijk_ascii_hoofdletterongevoelig(std::string_view a, std::string_view b) {
    // Equal lengths are needed before the loop, which uses one index for both texts.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (klein(static_cast<unsigned char>(a[i])) != klein(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

// ------------------------------------------------------------------ scanner

bool DumpLezer::woord_is(std::string_view woord) const {
    // Without the min, a position past the end would make the unsigned subtraction wrap to a huge
    // number. Only the prefix is compared; what follows the word is not looked at.
    if (t_.size() - std::min(pos_, t_.size()) < woord.size()) return false;
    for (std::size_t i = 0; i < woord.size(); ++i)
        if (klein(byte(pos_ + i)) != klein(static_cast<unsigned char>(woord[i]))) return false;
    return true;
}

void DumpLezer::witruimte_overslaan() {
    for (;;) {
        if (klaar()) return;
        unsigned char c = nu();
        if (is_witruimte(c)) {
            ++pos_;
            continue;
        }
        bool twee = t_.size() - pos_ >= 2;
        if (c == '#' || (twee && c == '-' && byte(pos_ + 1) == '-')) {
            std::size_t lf = t_.find('\n', pos_);
            // The position stops on the line feed itself, which the next round skips as
            // whitespace. A comment without an end runs to the end of the dump.
            pos_ = lf == std::string_view::npos ? t_.size() : lf;
            continue;
        }
        if (twee && c == '/' && byte(pos_ + 1) == '*') {
            std::size_t eind = t_.find("*/", pos_ + 2);
            pos_ = eind == std::string_view::npos ? t_.size() : eind + 2;
            continue;
        }
        return;
    }
}

// Must be called with the position on the opening quote, since that byte decides what closes the
// text. Afterwards the position is just past the closing quote, or at the end of the dump when
// there is none. 'it''s' and 'it\'s' both give it's; between backticks a backslash is an ordinary
// character.
std::string DumpLezer::tekst_lezen() {
    const unsigned char q = nu();
    ++pos_;
    std::string uit;
    std::size_t nagaan = GROTE_TEKST;
    // Copy runs of ordinary bytes at once: texts are the bulk of a dump.
    while (!klaar()) {
        std::size_t start = pos_;
        while (pos_ < t_.size()) {
            unsigned char c = static_cast<unsigned char>(t_[pos_]);
            if (c == q || (c == '\\' && q != '`')) break;
            ++pos_;
        }
        // A text that grows large (an attachment of the older product) is held against the
        // memory available each time it doubles: a text and its copy to the database must fit.
        if (uit.size() + (pos_ - start) > nagaan) {
            if (2 * (uit.size() + (pos_ - start)) > geheugen_beschikbaar()) throw std::bad_alloc();
            nagaan *= 2;
        }
        uit.append(t_.data() + start, pos_ - start);
        if (klaar()) break;
        unsigned char c = nu();
        if (c == '\\') {
            if (pos_ + 1 >= t_.size()) {
                uit += '\\';
                ++pos_;
                break;
            }
            unsigned char e = byte(pos_ + 1);
            switch (e) {
                case '0': uit += '\0'; break;
                case 'b': uit += '\b'; break;
                case 'n': uit += '\n'; break;
                case 'r': uit += '\r'; break;
                case 't': uit += '\t'; break;
                case 'Z': uit += '\x1A'; break;
                // Other escaped bytes stand for themselves, which covers the backslash and both
                // quotes.
                default: uit += static_cast<char>(e);
            }
            pos_ += 2;
        } else {  // the quote
            // A doubled quote is one quote inside the text, so reading goes on; a single one
            // closes it.
            if (pos_ + 1 < t_.size() && byte(pos_ + 1) == q) {
                uit += static_cast<char>(q);
                pos_ += 2;
            } else {
                ++pos_;
                break;
            }
        }
    }
    return uit;
}

// Quoted parts are read as a whole, so that a semicolon inside a text or name, as in 'a;b', does
// not end the statement early.
void DumpLezer::statement_overslaan() {
    while (!klaar()) {
        unsigned char c = nu();
        if (c == '\'' || c == '"' || c == '`') {
            tekst_lezen();
        } else if (c == ';') {
            ++pos_;
            return;
        } else {
            ++pos_;
        }
    }
}

// A bare name ends at the first byte that is no letter, digit or underscore, and may come out
// empty; a name between backticks may hold other characters too.
std::string DumpLezer::naam_lezen() {
    witruimte_overslaan();
    if (nu() == '`') return utf8_verliesvrij_genoeg(tekst_lezen());
    std::size_t start = pos_;
    while (!klaar() && is_naamteken(nu())) ++pos_;
    return std::string(t_.substr(start, pos_ - start));
}

// Reads one value by its written form alone; the column's type comes in later, in
// dump_waarde_omzetten. The prefixed forms are tested first, because the last branch takes
// whatever is left as a bare literal.
DumpWaarde DumpLezer::waarde_lezen() {
    witruimte_overslaan();
    unsigned char b = nu();
    if (b == '0' && (byte(pos_ + 1) == 'x' || byte(pos_ + 1) == 'X')) {
        pos_ += 2;
        std::size_t start = pos_;
        while (!klaar() && hexwaarde(nu()) >= 0) ++pos_;
        std::string bytes;
        // Two digits make one byte: 0x4142 becomes the two bytes "AB".
        for (std::size_t i = start; i + 1 < pos_; i += 2)
            bytes += static_cast<char>(hexwaarde(byte(i)) * 16 + hexwaarde(byte(i + 1)));
        return DumpHex{std::move(bytes)};
    }
    if ((b == 'N' || b == 'n') && woord_is("null")) {
        pos_ += 4;
        return DumpNull{};
    }
    if ((b == 'X' || b == 'x') && byte(pos_ + 1) == '\'') {
        // Steps over the X only, because tekst_lezen has to start on the quote.
        ++pos_;
        std::string tekst = tekst_lezen();
        std::string bytes;
        for (std::size_t i = 0; i + 1 < tekst.size(); i += 2) {
            int h = hexwaarde(static_cast<unsigned char>(tekst[i])), l = hexwaarde(static_cast<unsigned char>(tekst[i + 1]));
            bytes += static_cast<char>((h < 0 ? 0 : h) * 16 + (l < 0 ? 0 : l));
        }
        return DumpHex{std::move(bytes)};
    }
    // A character set prefix, as in _binary 'abc', is skipped up to the quote and has no influence
    // on the decoding.
    if (b == '_') {
        std::size_t q = t_.find('\'', pos_);
        if (q == std::string_view::npos) {
            pos_ = t_.size();
            return DumpTekst{};
        }
        pos_ = q;
        return DumpTekst{tekst_lezen()};
    }
    if (b == '\'' || b == '"') return DumpTekst{tekst_lezen()};
    // The whitespace, comma or parenthesis that ends a bare literal is not consumed; the caller
    // still needs it to see whether more values follow.
    std::size_t start = pos_;
    while (!klaar()) {
        unsigned char c = nu();
        if (is_witruimte(c) || c == ')' || c == ',') break;
        ++pos_;
    }
    return DumpLetterlijk{utf8_verliesvrij_genoeg(t_.substr(start, pos_ - start))};
}

// Stops on the comma or closing parenthesis that ends the element, without consuming it. Depth and
// quotes are tracked because neither the comma in decimal(10,2) nor the one in DEFAULT ',' ends
// the element.
void DumpLezer::element_overslaan() {
    int diepte = 0;
    while (!klaar()) {
        unsigned char c = nu();
        if (c == '\'' || c == '"' || c == '`') {
            tekst_lezen();
            continue;
        }
        if (c == '(') {
            ++diepte;
        } else if (c == ')') {
            if (diepte == 0) return;
            --diepte;
        } else if (c == ',' && diepte == 0) {
            return;
        }
        ++pos_;
    }
}

// Starts just after the words CREATE TABLE, where volgende_statement leaves the position, and ends
// past the semicolon. A statement without a column list, such as CREATE TABLE a LIKE b, is skipped
// and gives nullopt.
std::optional<DumpTabel> DumpLezer::create_table_lezen() {
    witruimte_overslaan();
    if (woord_is("if not exists")) pos_ += 13;
    DumpTabel tabel;
    tabel.naam = naam_lezen();
    witruimte_overslaan();
    if (nu() != '(') {
        statement_overslaan();
        return std::nullopt;
    }
    ++pos_;
    for (;;) {
        witruimte_overslaan();
        // Only an element that starts with a backtick is a column. PRIMARY KEY, KEY and CONSTRAINT
        // lines start with a bare word and fall through to element_overslaan.
        if (nu() == '`') {
            DumpKolom k;
            k.naam = naam_lezen();
            while (!klaar() && is_witruimte(nu())) ++pos_;
            std::size_t start = pos_;
            while (!klaar() && is_naamteken(nu())) ++pos_;
            std::size_t woord_eind = pos_;
            // For DECIMAL(10,2) unsigned, soort becomes "decimal" for the lookup in groep_van,
            // while typetekst keeps "DECIMAL(10,2)" as written.
            for (std::size_t i = start; i < woord_eind; ++i) k.soort += static_cast<char>(klein(byte(i)));
            if (nu() == '(') {
                int diepte = 1;
                ++pos_;
                while (diepte > 0 && !klaar()) {
                    unsigned char c = nu();
                    if (c == '(') {
                        ++diepte;
                        ++pos_;
                    } else if (c == ')') {
                        --diepte;
                        ++pos_;
                    } else if (c == '\'') {
                        // An enum value may itself hold a parenthesis, as in enum('a)','b'), which
                        // must not change the depth.
                        tekst_lezen();
                    } else {
                        ++pos_;
                    }
                }
            }
            k.typetekst = utf8_verliesvrij_genoeg(t_.substr(start, pos_ - start));
            tabel.kolommen.push_back(std::move(k));
        }
        // Passes over what follows the type, such as NOT NULL, a default or a comment; none of it
        // reaches the new table.
        element_overslaan();
        if (klaar()) break;
        unsigned char einde = nu();
        ++pos_;
        if (einde != ',') break;
    }
    // Table options after the closing parenthesis, such as ENGINE, are dropped.
    statement_overslaan();
    return tabel;
}

// The position afterwards depends on the answer. For CreateTable it is past the keywords; for
// Insert it is still on them, with their length kept in insert_sleutellengte_; a skipped statement
// has been consumed whole. After the first two, the matching reader must run before the next call.
DumpLezer::Soort DumpLezer::volgende_statement() {
    witruimte_overslaan();
    if (klaar()) return Soort::Klaar;
    if (woord_is("create table")) {
        pos_ += 12;
        return Soort::CreateTable;
    }
    for (std::string_view k : {std::string_view("insert into"), std::string_view("INSERT IGNORE INTO"),
                               std::string_view("replace into")}) {
        if (woord_is(k)) {
            insert_sleutellengte_ = k.size();
            return Soort::Insert;
        }
    }
    statement_overslaan();
    return Soort::Overgeslagen;
}

// ------------------------------------------------------------------ values

bool is_mysql_dump(Bytereeks bytes) {
    std::string_view alles(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The cut at 200 bytes can fall inside a character; the conversion still gives valid text to
    // search.
    std::string kop = utf8_verliesvrij_genoeg(alles.substr(0, 200));
    for (std::string_view k : {"MySQL dump", "MyDAC", "CREATE TABLE"})
        if (kop.find(k) != std::string::npos) return true;
    return kop.starts_with("--") || kop.starts_with("/*");
}

bool mysql_type_is_binair(std::string_view soort) { return groep_van(soort) == Groep::Binair; }

// With Utf8, valid UTF-8 stays as it is and other bytes are read as Windows-1252, decided per
// value: a lone byte E9 becomes é. With Windows1252 the bytes are converted even if they happen to
// be valid UTF-8. The flag is set but never cleared, so one variable can collect the outcome over
// many values.
std::string dump_tekst_decoderen(std::string_view bytes, DumpTekenset tekenset, bool* was_1252) {
    if (tekenset == DumpTekenset::Utf8 && geldige_utf8(bytes)) return std::string(bytes);
    if (was_1252) *was_1252 = true;
    return cp1252_naar_utf8(bytes);
}

// The whole part is the day and the fraction the time, so 12:00:00 adds 0.5. A space or a T may
// separate the two. Text that holds no usable date gives 0.0.
double dump_dagnummer(std::string_view tekst) {
    std::string_view t = witruimte_bijknippen(tekst);
    std::size_t scheiding = t.find_first_of(" T");
    std::string_view datum = t.substr(0, scheiding);
    std::string_view tijd = scheiding == std::string_view::npos ? std::string_view() : t.substr(scheiding + 1);
    std::string_view delen[3];
    int streepjes = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= datum.size(); ++i) {
        if (i == datum.size() || datum[i] == '-') {
            // The check keeps a text with extra hyphens from writing past the three parts.
            if (streepjes < 3) delen[streepjes] = datum.substr(start, i - start);
            if (i < datum.size()) ++streepjes;
            start = i + 1;
        }
    }
    if (streepjes < 2) return 0.0;
    std::int64_t j = int32_of_nul(delen[0]), m = int32_of_nul(delen[1]), d = int32_of_nul(delen[2]);
    // MySQL's zero date 0000-00-00 ends here, as do parts that are no number, since int32_of_nul
    // turns those into 0.
    if (j == 0 || m == 0 || d == 0 || !is_kalenderdatum(j, m, d)) return 0.0;
    double dagen = static_cast<double>(dagen_sinds_1970(j, static_cast<unsigned>(m), static_cast<unsigned>(d)) +
                                       DAGNUMMER_1970);
    if (!tijd.empty()) dagen += tijd_seconden(tijd) / 86400.0;
    return dagen;
}

// The sign is taken off first and applied to the total; otherwise it would count for the hours
// only. "-01:30:00" is 5400 seconds, so -0.0625, where a sign on the hours alone would give -3600
// + 1800.
double dump_tijdfractie(std::string_view tekst) {
    std::string_view t = witruimte_bijknippen(tekst);
    bool negatief = !t.empty() && t[0] == '-';
    while (!t.empty() && t[0] == '-') t.remove_prefix(1);
    double f = tijd_seconden(t) / 86400.0;
    return negatief ? -f : f;
}

DumpSqlWaarde dump_waarde_omzetten(const DumpWaarde& w, const DumpKolom& kolom, DumpTekenset tekenset,
                                   bool* was_1252) {
    Groep g = groep_van(kolom.soort);
    if (std::holds_alternative<DumpNull>(w)) return nullptr;
    if (auto* l = std::get_if<DumpLetterlijk>(&w)) {
        // A bare literal is judged by its own form, whatever the column's type. Whole numbers are
        // tried first so that 5 stays an integer; 1.5 becomes a double, and a word such as TRUE
        // stays text.
        if (auto i = geheel_getal(l->tekst)) return *i;
        if (auto r = drijvend_getal(l->tekst)) return *r;
        return l->tekst;
    }
    if (auto* h = std::get_if<DumpHex>(&w)) {
        if (g == Groep::Binair) return std::vector<std::uint8_t>(h->bytes.begin(), h->bytes.end());
        return dump_tekst_decoderen(h->bytes, tekenset, was_1252);
    }
    const std::string& bytes = std::get<DumpTekst>(w).bytes;
    switch (g) {
        case Groep::Binair: return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
        // Quoted text that is no number is kept as text instead of becoming 0 or NULL, so its
        // content is not lost. The same holds for the floating-point group below.
        case Groep::Geheel: {
            std::string t = dump_tekst_decoderen(bytes, tekenset, was_1252);
            if (auto i = geheel_getal(witruimte_bijknippen(t))) return *i;
            return t;
        }
        case Groep::Reeel: {
            std::string t = dump_tekst_decoderen(bytes, tekenset, was_1252);
            if (auto r = drijvend_getal(witruimte_bijknippen(t))) return *r;
            return t;
        }
        case Groep::Datum: return dump_dagnummer(dump_tekst_decoderen(bytes, tekenset, was_1252));
        case Groep::Tijd: return dump_tijdfractie(dump_tekst_decoderen(bytes, tekenset, was_1252));
        case Groep::Tekst: break;
    }
    return dump_tekst_decoderen(bytes, tekenset, was_1252);
}

std::string dump_kolomtype(const DumpKolom& kolom) {
    // A declared type reaches SQL text, so only a plain word with numeric parameters passes
    // as written: anything else could carry quotes, comments or statements of its own.
    static const std::regex veilig(R"(^[A-Za-z0-9_]*(\([0-9 ,]*\))?$)");
    if (std::regex_match(kolom.typetekst, veilig)) return kolom.typetekst;
    // Types with quoted parameters, such as enum('a','b') or set(...), end here.
    if (groep_van(kolom.soort) == Groep::Tekst) return "TEXT";
    // This goes into the SQL unquoted, which holds because create_table_lezen builds soort from
    // letters, digits and underscores only.
    return kolom.soort;
}

// ------------------------------------------------------------------ replay

namespace {

constexpr Drietal kTabelFout{"tabel {t}: {e}", "table {t}: {e}", "Tabelle {t}: {e}"};
constexpr Drietal kNietGelezen{"Backup kon niet gelezen worden: {f}", "The backup could not be read: {f}",
                               "Die Sicherung konnte nicht gelesen werden: {f}"};

// At most one of the two is true. With both false the dump is read as UTF-8, with the fallback per
// value.
struct Kopkeuze {
    bool utf8_verklaard = false;    // "SET NAMES utf8" wholly within the first 4096 bytes
    bool ander_verklaard = false;   // SET NAMES with another character set there
};

// Searches the raw text, because dumps often put SET NAMES in a conditional comment, which the
// scanner skips.
Kopkeuze kop_lezen(std::string_view dump) {
    Kopkeuze k;
    std::string_view kop = dump.substr(0, 4096);
    // Matches utf8mb4 and utf8mb3 as well, and wins over another SET NAMES in the header,
    // whichever comes first.
    if (kop.find("SET NAMES utf8") != std::string_view::npos) {
        k.utf8_verklaard = true;
        return k;
    }
    std::size_t p = kop.find("SET NAMES ");
    while (p != std::string_view::npos) {
        std::size_t n = p + 10;
        // SET NAMES followed by a quote or a variable such as @OLD names no plain character set,
        // so the search goes on.
        if (n < kop.size() && is_naamteken(static_cast<unsigned char>(kop[n]))) {
            k.ander_verklaard = true;
            break;
        }
        p = kop.find("SET NAMES ", p + 1);
    }
    return k;
}

Uitkomst<void> binden(Stmt& s, int i, const DumpSqlWaarde& v) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // Bytes are wrapped as Blob so that they are bound as binary data and not as text.
            if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>)
                s.bind(i, Blob{std::span<const std::uint8_t>(x)});
            else
                s.bind(i, x);
        },
        v);
    return gelukt();
}

}  // namespace

// Gives the name of the character set for display, or one error message. The connection must not
// be in a transaction already, since BEGIN would then fail.
Uitkomst<std::string> mysql_dump_inlezen(Bytereeks dump, Db& db, const std::function<void(float)>& voortgang) {
    std::string_view tekst(reinterpret_cast<const char*>(dump.data()), dump.size());

    // The working copy is filled from a file that came from outside: no attached databases
    // and no writes to the schema other than through CREATE/DROP TABLE.
    sqlite3_db_config(db.ruw(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // This limit and the defensive setting stay on the connection after the function returns.
    sqlite3_limit(db.ruw(), SQLITE_LIMIT_ATTACHED, 0);

    const Kopkeuze kop = kop_lezen(tekst);
    const DumpTekenset tekenset = kop.ander_verklaard ? DumpTekenset::Windows1252 : DumpTekenset::Utf8;

    // Pass 1: count the tuples, for the progress fraction.
    std::uint64_t totaal = 0;
    {
        DumpLezer lezer(tekst);
        std::string tabel;
        std::vector<std::string> kolommen;
        for (;;) {
            auto soort = lezer.volgende_statement();
            if (soort == DumpLezer::Soort::Klaar) break;
            // The definition is not needed in this pass, but reading it moves the scanner past the
            // statement.
            if (soort == DumpLezer::Soort::CreateTable)
                lezer.create_table_lezen();
            else if (soort == DumpLezer::Soort::Insert)
                lezer.insert_lezen(tabel, kolommen, [&](const std::vector<DumpWaarde>&) { ++totaal; });
        }
    }

    if (auto r = db.exec("BEGIN DEFERRED"); !r) return fout(r.error());

    std::map<std::string, DumpTabel> tabellen;
    std::optional<std::string> mislukt;
    std::uint64_t verwerkt = 0;
    // Only decides the character set name that is returned; the decoding itself goes by tekenset.
    bool gebruikte_1252 = kop.ander_verklaard;
    std::string insert_sql;
    std::vector<const DumpKolom*> doel;

    DumpLezer lezer(tekst);
    std::string tabelnaam;
    std::vector<std::string> kolomnamen;
    for (;;) {
        auto soort = lezer.volgende_statement();
        if (soort == DumpLezer::Soort::Klaar) break;
        if (soort == DumpLezer::Soort::CreateTable) {
            auto tabel = lezer.create_table_lezen();
            if (!tabel) continue;
            // After a failure the scan still runs to the end, but nothing more is written and the
            // first message is kept.
            if (!mislukt) {
                std::string naam = sql_naam_quoten(tabel->naam);
                std::string create = "CREATE TABLE " + naam + " (";
                for (std::size_t i = 0; i < tabel->kolommen.size(); ++i) {
                    if (i) create += ", ";
                    create += sql_naam_quoten(tabel->kolommen[i].naam);
                    std::string type = dump_kolomtype(tabel->kolommen[i]);
                    if (!type.empty()) create += " " + type;
                }
                create += ")";
                // Two single statements, never a batch.
                auto r = db.uitvoeren("DROP TABLE IF EXISTS " + naam);
                if (r) {
                    db.cache_legen();
                    r = db.uitvoeren(create);
                }
                if (!r) mislukt = "tabel " + tabel->naam + ": " + r.error();
            }
            // A later CREATE TABLE with the same name replaces the definition, in step with the
            // DROP TABLE above.
            tabellen[tabel->naam] = std::move(*tabel);
            continue;
        }
        if (soort != DumpLezer::Soort::Insert) continue;
        lezer.insert_lezen(tabelnaam, kolomnamen, [&](const std::vector<DumpWaarde>& waarden) {
            if (mislukt) return;
            auto it = tabellen.find(tabelnaam);
            // Rows for a table that has no CREATE TABLE earlier in the dump are passed over
            // without an error, and do not count as processed.
            if (it == tabellen.end()) return;
            const DumpTabel& tabel = it->second;
            doel.clear();
            // Without a column list the values go to the columns by position. Three values for
            // five columns fill the first three; five values for three columns fail the size check
            // below.
            if (kolomnamen.empty()) {
                for (std::size_t i = 0; i < tabel.kolommen.size() && i < waarden.size(); ++i)
                    doel.push_back(&tabel.kolommen[i]);
            } else {
                // The targets follow the order of the INSERT, not that of the table. A name the
                // table does not have adds no target, so the sizes differ and the import fails
                // instead of shifting values to the wrong column.
                for (const auto& n : kolomnamen)
                    for (const auto& k : tabel.kolommen)
                        if (gelijk_ascii_hoofdletterongevoelig(k.naam, n)) {
                            doel.push_back(&k);
                            break;
                        }
            }
            if (doel.size() != waarden.size()) {
                mislukt = "tabel " + tabel.naam + ": " + std::to_string(waarden.size()) + " waarden voor " +
                          std::to_string(doel.size()) + " kolommen";
                return;
            }
            // Only quoted names become part of the SQL text; the values are bound as parameters.
            insert_sql = "INSERT INTO " + sql_naam_quoten(tabel.naam) + " (";
            for (std::size_t i = 0; i < doel.size(); ++i) {
                if (i) insert_sql += ",";
                insert_sql += sql_naam_quoten(doel[i]->naam);
            }
            insert_sql += ") VALUES (";
            for (std::size_t i = 0; i < doel.size(); ++i) insert_sql += i ? ",?" : "?";
            insert_sql += ")";
            auto s = db.prepare(insert_sql);
            Uitkomst<void> r = s ? Uitkomst<void>() : Uitkomst<void>(fout(s.error()));
            if (r) {
                // SQLite numbers parameters from 1, hence i + 1.
                for (std::size_t i = 0; i < waarden.size(); ++i)
                    binden(*s, static_cast<int>(i + 1),
                           dump_waarde_omzetten(waarden[i], *doel[i], tekenset, &gebruikte_1252));
                r = s->uitvoeren();
            }
            if (!r) mislukt = tekst_format(kTabelFout, {{"t", tabel.naam}, {"e", r.error()}});
            ++verwerkt;
            // Reports once per 2000 tuples: 2000 of 8000 gives 0.25. The cap of 0.99 keeps 1.0 for
            // after the COMMIT, and the max prevents division by zero.
            if (!mislukt && verwerkt % 2000 == 0 && voortgang)
                voortgang(static_cast<float>(std::min(
                    static_cast<double>(verwerkt) / static_cast<double>(std::max<std::uint64_t>(totaal, 1)), 0.99)));
        });
    }

    if (mislukt) {
        (void)db.exec("ROLLBACK");
        return fout(tekst_format(kNietGelezen, {{"f", *mislukt}}));
    }
    if (auto r = db.exec("COMMIT"); !r) {
        // A failed COMMIT, for instance on a locked database, can leave the transaction open; if
        // SQLite has already ended it, a ROLLBACK would itself be an error.
        if (db.in_transactie()) (void)db.exec("ROLLBACK");
        return fout(r.error());
    }
    if (voortgang) voortgang(1.0f);
    // A declared UTF-8 header decides the name, even when single values were read as Windows-1252.
    if (kop.utf8_verklaard) return std::string("UTF-8");
    return std::string(gebruikte_1252 ? "latin1 (Windows-1252)" : "UTF-8");
}

}  // namespace vz
