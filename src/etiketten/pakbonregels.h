// The lines of a packing slip, warehouse slip or work slip: a document's lines read into slip
// lines, and what the slip template shows of them (rows, columns, the total quantity).
//
// A slip shows no prices. Hidden lines and discount lines never reach a slip, nor do lines of
// a special line type or text lines without any text; which kinds of slip show text lines and
// service lines the renderer decides. Pure functions, no database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "etiketten/pakbonvolgorde.h"
#include "kern/uitkomst.h"

namespace vz {

// Where a line of the combined list came from: a document number and its quantity there.
struct PakbonBron {
    std::string nummer;
    double aantal = 0;
};

struct PakbonRegel {
    std::optional<std::int64_t> product;  // only a whole number above 0
    std::optional<double> voorraad;       // filled by the renderer when the product keeps stock
    std::string code;
    std::string omschrijving;  // rich-text memo
    std::string aantekening;   // rich-text memo
    std::string omschrijving_tekst;  // the plain text of omschrijving, which the order by description reads
    std::string eenheid;
    std::string levering;  // day-month-year, or empty
    std::string locatie;   // filled by the renderer (trimmed), empty: none
    std::vector<PakbonBron> bronnen;
    double aantal = 0;
    double totaal = 0;  // excluding VAT, for the order by amount
    bool tekst = false;
    bool dienst = false;
    bool geleverd = false;
};

// The lines of one document (JSON objects keyed by the column names of its lines), in
// document order, less those that never reach a slip.
std::vector<PakbonRegel> pakbon_regels_lezen(const Json& regels);

// The loader's table {columns, rows} as line objects: each row paired with the text column
// names, up to the shorter of the two; a row that is not an array gives an empty object.
Json regels_als_objecten(const Json& tabel);

// Quantities, stock and sources: Dutch notation, up to four decimals, no trailing zeros
// (3, 2,5, 1.234,125, and 0 for 0.00004).
std::string pakbon_aantal_tekst(double x);

// Sorts in place, stable, by the user's order.
void pakbon_regels_sorteren(std::vector<PakbonRegel>& regels, PakbonVolgorde volgorde);

// What the template rows and columns read of the run's options.
struct PakbonWeergave {
    bool magazijn = false;  // a warehouse slip
    bool locatie = false;   // the location column
    bool voorraad = false;  // the stock column (warehouse slips only)
    bool afvinken = false;  // a tick-box column in front of every line
};

// One template row. `alleen_facturen`: every line of the sheet comes from invoices, whose
// stock has already been lowered by the invoice itself.
Json pakbon_rij(const PakbonRegel& r, const PakbonWeergave& w, bool alleen_facturen);

// The document's own switches for the code, delivery date and delivered columns.
struct PakbonDocumentKolommen {
    bool code = true;
    bool levering = false;
    bool geleverd = false;
};

// The columns object `kolommen` over the counted lines (those that are not text lines).
Json pakbon_kolommen(const std::vector<PakbonRegel>& regels, const PakbonWeergave& w, const PakbonDocumentKolommen& d);

// The total quantity: empty with fewer than two counted lines or when their units differ
// (trimmed, without regard to case).
std::string pakbon_totaal_aantal(const std::vector<PakbonRegel>& regels);

}  // namespace vz
