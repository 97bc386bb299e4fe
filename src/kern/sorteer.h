// Sort orders of lists that people read.
//
// The comparison rules every module shares, and the orders of the lists that more than one
// caller builds the same way. All sorts here are stable: elements that compare equal keep
// the order in which the list was built (the query's, the folder listing's, first
// appearance).
//
//   natural order   both texts lower-cased (full Unicode mapping), runs of ASCII digits
//                   compared by numeric value (any length, leading zeros ignored), other
//                   characters by code point: "Factuur 9" < "Factuur 10", "A2" == "a2",
//                   "x007" == "x7".
//   byte order      UTF-8 bytes compared one by one; a proper prefix first.
//   reals, plain    by value; a not-a-number is equal to everything.
//   reals, total    IEEE total order: -NaN, negatives, -0, +0, positives, +NaN.
//   optional        a missing value before every value.
#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

std::weak_ordering natuurlijk_vergelijken(std::string_view a, std::string_view b);

struct NatuurlijkKleiner {
    bool operator()(std::string_view a, std::string_view b) const { return natuurlijk_vergelijken(a, b) < 0; }
};

std::strong_ordering byte_vergelijken(std::string_view a, std::string_view b);
std::weak_ordering reeel_gewoon_vergelijken(double a, double b);
std::strong_ordering reeel_totaal_vergelijken(double a, double b);

template <class T, class Cmp>
std::weak_ordering optie_vergelijken(const std::optional<T>& a, const std::optional<T>& b, Cmp cmp) {
    if (!a || !b) return a.has_value() <=> b.has_value();
    return cmp(*a, *b);
}

// Kind rank of a document in series output: "factuur" 0, "credit" 1, "order" 2, else 3.
int soort_rang(std::string_view soort);

// ---------------------------------------------------------------- series output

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

// ---------------------------------------------------------------- packing-slip lines

// The settings PrintSortOrderPakbon / PrintSortOrderMagazijnbon: 0 and anything above 6
// (or below 0) keep the document's order.
enum class PakbonVolgorde { volgorde = 0, omschrijving, code, bedrag, aantal, eenheid, locatie };
PakbonVolgorde pakbon_volgorde(std::int64_t instelling);
// "volgorde", "omschrijving", "code", "bedrag", "aantal", "eenheid", "locatie".
std::string_view pakbon_volgorde_naam(PakbonVolgorde v);

struct PakbonSleutel {
    std::string_view omschrijving;  // the plain text of the line's description
    std::string_view code;          // product code; empty: none
    double bedrag = 0;
    double aantal = 0;
    std::string_view eenheid;
    std::string_view locatie;       // product location; empty: none
};

// omschrijving, eenheid: natural; code: lines with a code first, codes natural; bedrag,
// aantal: plain order of reals; locatie: lines with a location first, locations natural,
// then code natural. volgorde: all equal.
std::weak_ordering pakbon_vergelijken(const PakbonSleutel& a, const PakbonSleutel& b, PakbonVolgorde v);

template <class T, class Sleutel>
void pakbon_sorteren(std::vector<T>& regels, PakbonVolgorde v, Sleutel sleutel) {
    if (v == PakbonVolgorde::volgorde) return;
    std::stable_sort(regels.begin(), regels.end(),
                     [&](const T& x, const T& y) { return pakbon_vergelijken(sleutel(x), sleutel(y), v) < 0; });
}

// ---------------------------------------------------------------- other shared orders

// The key by which invoice numbers found in a bank description are ranked: the number's
// letters and digits, lower-cased. Longer keys (in bytes) go first.
std::string bank_factuursleutel(std::string_view nummer);

template <class T, class Nummer>
void factuurnummers_langste_eerst(std::vector<T>& facturen, Nummer nummer) {
    std::vector<std::pair<std::size_t, std::size_t>> lengte;  // (key length, original index)
    lengte.reserve(facturen.size());
    for (std::size_t i = 0; i < facturen.size(); ++i) lengte.emplace_back(bank_factuursleutel(nummer(facturen[i])).size(), i);
    std::stable_sort(lengte.begin(), lengte.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<T> uit;
    uit.reserve(facturen.size());
    for (auto& [_, i] : lengte) uit.push_back(std::move(facturen[i]));
    facturen = std::move(uit);
}

// VAT rates offered for choice: highest first (total order), then every rate that lies
// within 0.00005 of the rate kept before it is dropped.
std::vector<double> btw_tarieven_ordenen(std::vector<double> tarieven);

// Note kinds offered for choice: empty kinds left out, kinds counted without regard to
// letter case under their first spelling, most notes first, then the kind in byte order;
// at most 50.
std::vector<std::string> soorten_ordenen(const std::vector<std::string>& soorten_van_notities);

// Backups, newest first: the name's time stamp ("%Y-%m-%d-%H%M") in byte order descending,
// then its sequence number descending (a name without one counts as 1).
struct BackupSleutel {
    std::string_view stempel;
    std::int64_t volgnummer = 1;
};
std::weak_ordering backup_vergelijken(const BackupSleutel& a, const BackupSleutel& b);

// Payment methods of the payments export: one entry per method name (names equal without
// regard to ASCII letter case are one entry, under the first spelling) with the number of
// payments and their total; largest total first (plain order of reals), ties in order of
// first appearance.
struct BetaalmethodeTotaal {
    std::string naam;
    std::int64_t aantal = 0;
    double totaal = 0;
};
std::vector<BetaalmethodeTotaal> betaalmethoden_samenvatten(
    const std::vector<std::pair<std::string, double>>& betalingen);

}  // namespace vz
