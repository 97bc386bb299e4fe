// Label formats: how labels lie on the paper, read from and written to `etiketvellen`.
//
// A format is a paper size, a grid of columns and rows, the label size, the margins to the
// first label, the gaps between labels and a corner radius, all in millimetres. Built-in
// formats carry a `Code` and are read-only (the table's triggers refuse a change); own formats
// have none and belong to the business. Every list of formats is in one order: the built-ins
// in their display order (etiketten.h), then the own formats by their lower-cased name.
//
// All functions run on the caller's connection under the database state lock the arm holds,
// and expect the label tables to be there (the completion of the schema makes them at opening).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"

namespace vz {

struct Etiketvel {
    std::optional<std::int64_t> id;
    std::optional<std::string> code;  // only on a built-in format
    std::string naam;
    std::string merken;
    bool rol = false;  // a roll for a label printer: one label per page
    double papier_breedte = 0, papier_hoogte = 0;
    std::int64_t kolommen = 0, rijen = 0;
    double etiket_breedte = 0, etiket_hoogte = 0;
    double marge_boven = 0, marge_links = 0, tussen_kolommen = 0, tussen_rijen = 0, hoek = 0;
};

// The sixteen columns every query of formats selects, in the order etiketvel_uit_rij reads.
inline constexpr std::string_view ETIKETVEL_KOLOMMEN =
    "ID, Code, Naam, Merken, Soort, PapierBreedte, PapierHoogte, Kolommen, Rijen, EtiketBreedte, EtiketHoogte, "
    "MargeBoven, MargeLinks, TussenKolommen, TussenRijen, Hoek";

// One row of those columns; a column of the wrong type gives SQLite's "datatype mismatch".
Uitkomst<Etiketvel> etiketvel_uit_rij(const Stmt& s);
// {"id", "code", "naam", "merken", "soort" ("rol"/"vel"), the sizes, "kolommen", "rijen",
// "vast" (a built-in)}; "id" and "code" are null when absent.
Json etiketvel_json(const Etiketvel& v);
Json etiketvel_json(Etiketvel&& v);

// The format with that ID; nullopt when there is none; a database error as its text.
Uitkomst<std::optional<Etiketvel>> etiketvel_lezen(Db& db, std::int64_t id);
// Every format, in list order.
Uitkomst<std::vector<Etiketvel>> etiketvellen_lijst(Db& db);
// The format in force for a kind of label: the format `id` when that row exists (built-in or
// own), else the kind's built-in default (etiket_standaard_code). Only a database failure
// fails, with SQLite's text.
Uitkomst<Etiketvel> etiketvel_voor_soort(Db& db, std::string_view soort, std::optional<std::int64_t> id);

// Millimetres for a message: two decimals at most, no trailing zeros, a decimal comma in every
// language (210 -> "210", 199.6 -> "199,6", 205.349 -> "205,35").
std::string maat_tekst(double mm);
// A size or font size as the label document writes it: three decimals at most, no trailing
// zeros, a decimal point; "-0" becomes "0" (70 -> "70", 42.3 -> "42.3", 0.1234 -> "0.123").
std::string getal_kort(double x);

// The opdrachten. etiket_vellen: {"vellen": [...]}. etiket_vel_opslaan: one format object as
// etiketvel_json writes it ("code" and "vast" ignored); it checks everything before it writes
// one row, adds a new own format when "id" is absent, names a built-in format or a removed
// one, and answers the list with "id" of the saved row. etiket_vel_verwijderen: removes an
// own format (its settings rows fall back to the kind's default), answers the list; a missing
// id is not an error.
Uitkomst<Json> etiket_vellen(Db& db);
Uitkomst<Json> etiket_vel_opslaan(Db& db, const Json& args);
Uitkomst<Json> etiket_vel_verwijderen(Db& db, std::int64_t id);

}  // namespace vz
