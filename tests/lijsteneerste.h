// What the tests of the lists' first screenfuls share: an answer as the page reads it, and the
// page's own order of a whole list's rows on a column, against which a first screenful is the
// head.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/paginavolgorde.h"
#include "kern/jsontekst.h"

namespace vz::test {

// The answer as the page reads it (a written answer is text).
inline Json tabel_van(const Uitkomst<Json>& u) {
    EXPECT_TRUE(u) << (u ? "" : u.error());
    if (!u) return nullptr;
    return Json::parse(json_schrijven(*u));
}

// A value as the page reads it into a text column.
inline std::string als_tekst(const Json& v) {
    if (v.is_null()) return "";
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

// The rows in the order the grid sorts them on column `k` (`getal`: as numbers, else as texts
// by the page's collator) in `richting`: a stable sort, ties in their own order.
inline std::vector<Json> in_paginavolgorde(const Json& rijen, std::size_t k, bool getal, int richting) {
    std::vector<Json> uit(rijen.begin(), rijen.end());
    const auto num = [](const Json& v) { return v.is_number() ? v.get<double>() : 0.0; };
    std::stable_sort(uit.begin(), uit.end(), [&](const Json& a, const Json& b) {
        const int v = getal ? (num(a[k]) < num(b[k]) ? -1 : num(a[k]) > num(b[k]) ? 1 : 0)
                            : paginavolgorde_vergelijk(als_tekst(a[k]), als_tekst(b[k]));
        return v * richting < 0;
    });
    return uit;
}

}  // namespace vz::test
