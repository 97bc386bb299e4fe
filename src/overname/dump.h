// Replaying a legacy MySQL/MariaDB dump into an SQLite working copy.
//
// A dump is one text of SQL statements: comments, SET, DROP TABLE, LOCK TABLES, CREATE TABLE
// and INSERT … VALUES (…),(…); written by mysqldump, mariadb-dump or the older product's
// own "MyDAC" writer. We do not interpret the legacy schema. The scanner works on the raw
// bytes in place: quoted texts stay bytes (escapes undone), and only names, declared types
// and unquoted tokens become text (UTF-8, invalid sequences replaced by U+FFFD). It never
// executes anything and never fails: what it does not know it skips, and a dump cut off in
// the middle yields what was read up to there. Only a text too large for the memory
// available (kern/geheugen.h) throws std::bad_alloc, as the allocation that fails would.
//
// The replay reads the dump twice. Pass one touches no database: it counts the tuples (for
// progress) and learns the tables. Pass two creates one table per CREATE TABLE (same names,
// columns declared with a safe form of the dump's type, no keys or constraints) and inserts
// every tuple as soon as it is parsed, all in one transaction, each distinct INSERT text
// prepared once. Tuples are never collected.
//
// Texts: a text that is valid UTF-8 stays as it is; any other text is Windows-1252. Only when
// the dump's head declares another character set than utf8 with SET NAMES are all texts read
// as Windows-1252. The run reports "latin1 (Windows-1252)" as soon as one text was decoded so
// (or the head declared it), and "UTF-8" otherwise or when the head declares utf8.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// A view of bytes read from a dump file (the owning kind is kern/crypto.h's Bytes).
using Bytereeks = std::span<const std::uint8_t>;

struct DumpKolom {
    std::string naam;       // as written, without backquotes
    std::string soort;      // type word in ASCII lower case ("" when none)
    std::string typetekst;  // type word as written plus its parenthesised parameters
};

struct DumpTabel {
    std::string naam;
    std::vector<DumpKolom> kolommen;
};

struct DumpNull {};
struct DumpLetterlijk {
    std::string tekst;
};
struct DumpTekst {
    std::string bytes;
};
struct DumpHex {
    std::string bytes;
};
using DumpWaarde = std::variant<DumpNull, DumpLetterlijk, DumpTekst, DumpHex>;

// The scanner: the dump's bytes (held by the caller) and a position. Past the end every
// byte reads as NUL, which matches no keyword, quote or delimiter.
class DumpLezer {
public:
    explicit DumpLezer(std::string_view tekst) : t_(tekst) {}

    bool klaar() const { return pos_ >= t_.size(); }
    std::size_t positie() const { return pos_; }

    void witruimte_overslaan();
    void statement_overslaan();
    std::string tekst_lezen();  // at a quote byte
    std::string naam_lezen();
    DumpWaarde waarde_lezen();
    std::optional<DumpTabel> create_table_lezen();  // just after "CREATE TABLE"

    // What a statement start holds; the position is then just past the keywords.
    enum class Soort { Klaar, CreateTable, Insert, Overgeslagen };
    Soort volgende_statement();

    // INSERT reading, after volgende_statement() gave Insert: the table and its column
    // list, then each tuple through `tuple`.
    template <class F>
    void insert_lezen(std::string& tabel, std::vector<std::string>& kolommen, F&& tuple);

private:
    unsigned char byte(std::size_t i) const { return i < t_.size() ? static_cast<unsigned char>(t_[i]) : 0; }
    unsigned char nu() const { return byte(pos_); }
    bool woord_is(std::string_view woord) const;  // ASCII case-insensitive at the position
    void element_overslaan();                     // inside a CREATE TABLE definition

    std::string_view t_;
    std::size_t pos_ = 0;
    std::size_t insert_sleutellengte_ = 0;
};

// Recognises a dump by its first 200 bytes.
bool is_mysql_dump(Bytereeks bytes);

bool mysql_type_is_binair(std::string_view soort);

enum class DumpTekenset { Utf8, Windows1252 };

// Valid UTF-8 stays; anything else (or every text when forced) is Windows-1252.
std::string dump_tekst_decoderen(std::string_view bytes, DumpTekenset tekenset, bool* was_1252 = nullptr);

// One SQLite value to bind.
using DumpSqlWaarde = std::variant<std::nullptr_t, std::int64_t, double, std::string, std::vector<std::uint8_t>>;
DumpSqlWaarde dump_waarde_omzetten(const DumpWaarde& w, const DumpKolom& kolom, DumpTekenset tekenset,
                                   bool* was_1252 = nullptr);

// Day number (days since 1899-12-30, fraction the time of day) of a MySQL date/datetime text.
double dump_dagnummer(std::string_view tekst);
// Fraction of days of a MySQL time text.
double dump_tijdfractie(std::string_view tekst);

// The declared type a column gets in the working copy: the dump's text when it is a plain
// type word with numeric parameters, else the type word alone (TEXT for the text group).
std::string dump_kolomtype(const DumpKolom& kolom);

// Replays the dump into the (empty) working copy behind `db`. Gives the name of the
// character set used ("UTF-8" or "latin1 (Windows-1252)") or one message.
Uitkomst<std::string> mysql_dump_inlezen(Bytereeks dump, Db& db, const std::function<void(float)>& voortgang);

// ------------------------------------------------------------------ template body

template <class F>
void DumpLezer::insert_lezen(std::string& tabel, std::vector<std::string>& kolommen, F&& tuple) {
    pos_ += insert_sleutellengte_;
    tabel = naam_lezen();
    witruimte_overslaan();
    kolommen.clear();
    if (nu() == '(') {
        do {
            ++pos_;
            kolommen.push_back(naam_lezen());
            witruimte_overslaan();
        } while (nu() == ',');
        if (!klaar()) ++pos_;
        witruimte_overslaan();
    }
    if (woord_is("values")) {
        pos_ += 6;
        std::vector<DumpWaarde> waarden;
        for (;;) {
            witruimte_overslaan();
            if (nu() != '(') break;
            ++pos_;
            waarden.clear();
            for (;;) {
                waarden.push_back(waarde_lezen());
                witruimte_overslaan();
                unsigned char b = nu();
                if (!klaar()) ++pos_;
                if (b != ',') break;
            }
            tuple(static_cast<const std::vector<DumpWaarde>&>(waarden));
            witruimte_overslaan();
            if (nu() != ',') break;
            ++pos_;
        }
    }
    statement_overslaan();
}

}  // namespace vz
