// Reading a result row as the types a query promises, so that a row of another shape is a
// failure with a clear text instead of a silent conversion (SQLite would turn text into 0).
// The text is the database layer's kind: untranslated, naming the column.
//
// A Rijlezer reads column after column; a column of the wrong type gives a neutral value and
// the first such failure is kept, so a reader checks once, after the last column.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/db.h"

namespace vz {

class Rijlezer {
public:
    explicit Rijlezer(const Stmt& s) : s_(s) {}
    std::int64_t geheel(int c);
    std::optional<std::int64_t> geheel_optie(int c);
    std::string tekst(int c);
    std::optional<std::string> tekst_optie(int c);
    // An integer is taken as a real (SQLite keeps whole amounts in REAL columns as integers).
    std::optional<double> getal_optie(int c);
    // The first failure, if any.
    const std::optional<std::string>& fout() const { return fout_; }

private:
    bool soort_is(int c, Kolomsoort a, Kolomsoort b, bool null_mag, const char* verwacht);
    const Stmt& s_;
    std::optional<std::string> fout_;
};

}  // namespace vz
