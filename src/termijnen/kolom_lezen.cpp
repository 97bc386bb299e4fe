/*
 * Checks the stored type of a result column before fetching it. The readers share soort_is: each
 * names the types it accepts and touches the value only when that returns true.
 */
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

}  // namespace

// A false result has two meanings: a permitted NULL, which leaves fout_ alone, and a mismatch,
// which is recorded only while fout_ is still empty. A reader that accepts a single type passes it
// twice.
bool Rijlezer::soort_is(int c, Kolomsoort a, Kolomsoort b, bool null_mag, const char* verwacht) {
    const Kolomsoort k = s_.soort(c);
    if (k == a || k == b) return true;
    if (k != Kolomsoort::null || !null_mag) {
        if (!fout_)
            fout_ = fmt::format("kolom {} ({}) heeft type {}, verwacht {}", c, s_.kolomnaam(c), soortnaam(k), verwacht);
    }
    return false;
}

std::int64_t Rijlezer::geheel(int c) {
    return soort_is(c, Kolomsoort::geheel, Kolomsoort::geheel, false, "INTEGER") ? s_.geheel(c) : 0;
}

// NULL and a wrong type both give nullopt; only fout() tells them apart, so it must be checked
// before an empty value is believed.
std::optional<std::int64_t> Rijlezer::geheel_optie(int c) {
    if (soort_is(c, Kolomsoort::geheel, Kolomsoort::geheel, true, "INTEGER of NULL")) return s_.geheel(c);
    return std::nullopt;
}

std::string Rijlezer::tekst(int c) {
    return soort_is(c, Kolomsoort::tekst, Kolomsoort::tekst, false, "TEXT") ? s_.tekst(c) : std::string();
}

std::optional<std::string> Rijlezer::tekst_optie(int c) {
    if (soort_is(c, Kolomsoort::tekst, Kolomsoort::tekst, true, "TEXT of NULL")) return s_.tekst(c);
    return std::nullopt;
}

std::optional<double> Rijlezer::getal_optie(int c) {
    if (soort_is(c, Kolomsoort::getal, Kolomsoort::geheel, true, "REAL of NULL")) return s_.getal(c);
    return std::nullopt;
}

}  // namespace vz
