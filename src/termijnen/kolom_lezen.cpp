#include "termijnen/kolom_lezen.h"

#include <fmt/format.h>

namespace vz {

namespace {

std::string_view soortnaam(Kolomsoort k) {
    switch (k) {
        case Kolomsoort::geheel: return "INTEGER";
        case Kolomsoort::getal: return "REAL";
        case Kolomsoort::tekst: return "TEXT";
        case Kolomsoort::blob: return "BLOB";
        case Kolomsoort::null: return "NULL";
    }
    return "?";
}

std::string verkeerd(const Stmt& s, int c, std::string_view verwacht) {
    return fmt::format("kolom {} ({}) heeft type {}, verwacht {}", c, s.kolomnaam(c), soortnaam(s.soort(c)), verwacht);
}

}  // namespace

Uitkomst<std::int64_t> kolom_geheel(const Stmt& s, int c) {
    if (s.soort(c) != Kolomsoort::geheel) return fout(verkeerd(s, c, "INTEGER"));
    return s.geheel(c);
}

Uitkomst<std::optional<std::int64_t>> kolom_geheel_optie(const Stmt& s, int c) {
    if (s.is_null(c)) return std::optional<std::int64_t>{};
    if (s.soort(c) != Kolomsoort::geheel) return fout(verkeerd(s, c, "INTEGER of NULL"));
    return std::optional<std::int64_t>{s.geheel(c)};
}

Uitkomst<std::string> kolom_tekst(const Stmt& s, int c) {
    if (s.soort(c) != Kolomsoort::tekst) return fout(verkeerd(s, c, "TEXT"));
    return s.tekst(c);
}

Uitkomst<std::optional<std::string>> kolom_tekst_optie(const Stmt& s, int c) {
    if (s.is_null(c)) return std::optional<std::string>{};
    if (s.soort(c) != Kolomsoort::tekst) return fout(verkeerd(s, c, "TEXT of NULL"));
    return std::optional<std::string>{s.tekst(c)};
}

Uitkomst<std::optional<double>> kolom_getal_optie(const Stmt& s, int c) {
    if (s.is_null(c)) return std::optional<double>{};
    if (s.soort(c) != Kolomsoort::getal && s.soort(c) != Kolomsoort::geheel) return fout(verkeerd(s, c, "REAL of NULL"));
    return std::optional<double>{s.getal(c)};
}

}  // namespace vz
