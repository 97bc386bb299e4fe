// The orders of the series output (several documents printed or exported in one run):
// by number, by date or by customer, each falling back on the kind of document and its
// number in natural order (kern/sorteer.h). The sorts are stable.
#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vz {

// Kind rank of a document in series output: "factuur" 0, "credit" 1, "order" 2, else 3.
int soort_rang(std::string_view soort);

enum class ReeksSortering { nummer, datum, klant };
// The request's "sortering" after trimming: "datum", "klant", anything else (also "") nummer.
ReeksSortering reeks_sortering(std::string_view tekst);

// What the orders of the series output look at in one document.
struct ReeksSleutel {
    std::string_view nummer;          // FullCardID, or CardID as text
    std::string_view datum;           // "%Y-%m-%d" or ""
    std::string_view soort;           // "factuur", "credit", "order", "offerte"
    std::string_view bedrijfsnaam;
    std::string_view volledige_naam;
    std::int64_t klant_id = 0;
};

// datum: date (bytes), kind rank, number (natural).
// klant: customer name (natural; trimmed company name, else trimmed full name), customer
//        id, date, kind rank, number.
// nummer: kind rank, number (natural).
std::weak_ordering reeks_vergelijken(const ReeksSleutel& a, const ReeksSleutel& b, ReeksSortering s);

template <class T, class Sleutel>
void reeks_sorteren(std::vector<T>& docs, ReeksSortering s, Sleutel sleutel) {
    std::stable_sort(docs.begin(), docs.end(),
                     [&](const T& x, const T& y) { return reeks_vergelijken(sleutel(x), sleutel(y), s) < 0; });
}

}  // namespace vz
