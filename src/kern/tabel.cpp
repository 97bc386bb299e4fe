/*
 * Each query goes through one loop that prepares the statement, hands over the column names,
 * checks the parameter count, binds, and then steps row by row. Two collectors sit on that loop:
 * one builds a Tabel with a JSON value per field, the other writes the JSON text directly,
 * optionally with some columns written by the caller and the rows put in another order. The public
 * query functions choose a collector and supply the binding. The remaining functions pick the
 * first rows of a list, wrap a written table with totals, and keep fields written beforehand so
 * that they can be looked up by row key.
 */
#include "kern/tabel.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "db/db.h"
#include "kern/cp1252.h"
#include "kern/jsontekst.h"
#include "kern/taal.h"

namespace vz {

namespace {

using Klok = std::chrono::steady_clock;

// Prepares `sql`, checks that `binden` (which gets the statement and binds exactly `aantal`
// parameters) fits it, hands the column names to `kop` and each row to `rij`: the road both
// forms of a table take.
template <class Binden, class Kop, class Rij>
Uitkomst<void> lopen(Db& db, std::string_view sql, int aantal, Binden&& binden, Kop&& kop, Rij&& rij) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    // The names are known once the statement is prepared, so the head is handled before binding
    // and stepping. It also runs when the count check below fails; the callers then drop what it
    // collected.
    kop(*s);
    // SQLite reads an unbound parameter as NULL and would run the statement without complaint, so
    // a count that differs in either direction stops here, before binden runs.
    if (s->parameters() != aantal) {
        static constexpr Drietal d{"Verkeerd aantal parameters: de opdracht vraagt er {nodig}, er zijn er {gegeven} gegeven.",
                                   "Wrong number of parameters: the statement needs {nodig}, {gegeven} given.",
                                   "Falsche Anzahl von Parametern: die Anweisung braucht {nodig}, {gegeven} angegeben."};
        return fout(tekst_format(d, {{"nodig", std::to_string(s->parameters())}, {"gegeven", std::to_string(aantal)}}));
    }
    binden(*s);
    for (;;) {
        // A step has three outcomes: an error, false when the rows are finished, or true with a
        // row ready to read. A statement without rows therefore succeeds after the head alone.
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return {};
        rij(*s);
    }
}

// The tree form: both callbacks share n, which the head sets before the first row is read. A
// failure halfway returns the error, and the rows gathered so far go with the local table.
template <class Binden>
Uitkomst<Tabel> uitvoeren(Db& db, std::string_view sql, int aantal, Binden&& binden) {
    auto begin = Klok::now();
    Tabel t;
    int n = 0;
    auto r = lopen(
        db, sql, aantal, binden,
        [&](const Stmt& s) {
            n = s.kolommen();
            t.columns.reserve(static_cast<size_t>(n));
            for (int c = 0; c < n; ++c) t.columns.emplace_back(s.kolomnaam(c));
        },
        [&](const Stmt& s) {
            Json rij = Json::array();
            // The array inside the Json value is reached directly because reserving is an
            // operation of that vector; each row then gets its room at once instead of growing per
            // column.
            rij.get_ref<Json::array_t&>().reserve(static_cast<size_t>(n));
            for (int c = 0; c < n; ++c) rij.push_back(kolom_naar_json(s, c));
            t.rows.push_back(std::move(rij));
        });
    if (!r) return fout(r.error());
    t.ms = std::chrono::duration<double, std::milli>(Klok::now() - begin).count();
    return t;
}

// `eigen` (a flag per column, or empty): the columns `schrijf` writes; `volgorde`: the rows'
// order, if not the statement's.
template <class Binden>
Uitkomst<Json> schrijven(Db& db, std::string_view sql, int aantal, Binden&& binden, const std::vector<char>& eigen = {},
                         const Veldschrijver* schrijf = nullptr, const Rijvolgorde* volgorde = nullptr) {
    auto begin = Klok::now();
    // The keys in the tree's order: "columns", "ms", "rows". The time is known only after the
    // last row, so the rows are written on their own and put behind the head at the end.
    JsonSchrijver kop(256);
    JsonSchrijver rijen(1 << 16);
    std::vector<std::size_t> grenzen;  // where each row begins, when they are put in order
    int n = 0;
    auto r = lopen(
        db, sql, aantal, binden,
        [&](const Stmt& s) {
            n = s.kolommen();
            kop.ruw("{\"columns\":[");
            for (int c = 0; c < n; ++c) {
                if (c > 0) kop.ruw(',');
                kop.tekst(s.kolomnaam(c));
            }
            kop.ruw("],\"ms\":");
        },
        [&](const Stmt& s) {
            if (volgorde) {
                // A row that may be moved is written without a separating comma, since its
                // neighbour is not known yet. Its start is noted here, and the commas are added
                // when the rows are joined.
                grenzen.push_back(rijen.grootte());
                rijen.ruw('[');
            } else {
                // Every row writes at least its brackets, so a size of 0 can only mean the first
                // row; each later one puts the comma in front of itself.
                rijen.ruw(rijen.grootte() == 0 ? "[" : ",[");
            }
            for (int c = 0; c < n; ++c) {
                if (c > 0) rijen.ruw(',');
                // The flags may be shorter than the column list, or empty; a column beyond their
                // end takes the statement's own value.
                if (schrijf && static_cast<std::size_t>(c) < eigen.size() && eigen[static_cast<std::size_t>(c)])
                    (*schrijf)(s, c, rijen);
                else
                    kolom_schrijven(rijen, s, c);
            }
            rijen.ruw(']');
        });
    if (!r) return fout(r.error());
    // The time is taken here, before the parts are joined, so it covers preparing, reading and
    // writing the rows but not the final copy.
    kop.getal(std::chrono::duration<double, std::milli>(Klok::now() - begin).count());
    kop.ruw(",\"rows\":[");
    // The view below points into this value's bytes, so it has to stay alive until the answer has
    // been put together.
    const Json tekst = rijen.klaar();
    const std::string_view alle = geschreven_zicht(*geschreven_json(tekst));
    // The answer in room for all of it at once: grown piece by piece, a long list's text would
    // be copied to new memory once more at its end, and again for each doubling on the way.
    const Json kopje = kop.klaar();
    const std::string_view begin_tekst = geschreven_zicht(*geschreven_json(kopje));
    // Room for the head, the rows, a comma per row and the closing two characters. Without a
    // volgorde, grenzen is empty and the commas are already part of the rows.
    JsonSchrijver uit(begin_tekst.size() + alle.size() + grenzen.size() + 2);
    uit.ruw(begin_tekst);
    if (volgorde) {
        // The end of the text closes the last row, so row i runs from grenzen[i] to grenzen[i +
        // 1]. Rows "[1]" and "[22]" give 0, 3, 7: two rows, with row 1 being the 4 bytes from 3.
        grenzen.push_back(alle.size());
        bool eerst = true;
        for (const std::size_t i : (*volgorde)(grenzen.size() - 1)) {
            // With two rows grenzen holds three entries, so position 2 gives 3 >= 3 and is
            // skipped. A row whose position is not returned is left out, and one returned twice is
            // written twice.
            if (i + 1 >= grenzen.size()) continue;
            if (!eerst) uit.ruw(',');
            eerst = false;
            uit.ruw(alle.substr(grenzen[i], grenzen[i + 1] - grenzen[i]));
        }
    } else {
        uit.ruw(alle);
    }
    uit.ruw("]}");
    return uit.klaar();
}

}  // namespace

// The choice is made for the text as a whole: one invalid byte makes all of it decode as
// Windows-1252. "caf" followed by byte E9 becomes "café", but a valid two-byte "é" in the same
// text as a stray byte would come out as "Ã©".
void tekstveld_schrijven(JsonSchrijver& w, std::string_view t) {
    if (geldige_utf8(t)) w.tekst_utf8(t);
    else w.tekst_utf8(cp1252_naar_utf8(t));
}

// One column's value as kolom_naar_json makes it, written as the library writes that value.
void kolom_schrijven(JsonSchrijver& w, const Stmt& s, int kolom) {
    sqlite3_value* v = sqlite3_column_value(s.ruw(), kolom);
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: w.geheel(static_cast<std::int64_t>(sqlite3_value_int64(v))); return;
        case SQLITE_FLOAT: w.getal(sqlite3_value_double(v)); return;  // an infinity as null
        case SQLITE_TEXT: {
            // The text is fetched before its length: sqlite3_value_text may convert the value to
            // UTF-8, and the byte count has to be that of the converted form. The length also
            // keeps texts with a zero byte inside whole.
            auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            tekstveld_schrijven(w, p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view());
            return;
        }
        default: w.ruw("null");  // NULL and BLOB
    }
}

// The tree form of a field. Its cases must stay equal to those of kolom_schrijven, or the same
// query would give different answers as a tree and as written text.
Json kolom_naar_json(const Stmt& s, int kolom) {
    // The column's value fetched once and read as it is: each sqlite3_column_* call looks the
    // column up and checks for a failed allocation again, twice the work for a list of
    // thousands of rows. The connection is used by one thread at a time, which is what
    // reading an unprotected value asks.
    sqlite3_value* w = sqlite3_column_value(s.ruw(), kolom);
    switch (sqlite3_value_type(w)) {
        case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_value_int64(w));
        case SQLITE_FLOAT: {
            double d = sqlite3_value_double(w);
            // The null is made here, so that the tree itself holds null and not an infinity that
            // turns into null only when it is written out.
            return std::isfinite(d) ? Json(d) : Json(nullptr);
        }
        case SQLITE_TEXT: {
            auto p = reinterpret_cast<const char*>(sqlite3_value_text(w));
            std::string_view v = p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(w))) : std::string_view();
            // The text is copied because SQLite's buffer lasts no longer than the next step of the
            // statement.
            if (geldige_utf8(v)) return std::string(v);
            return cp1252_naar_utf8(v);
        }
        default: return nullptr;  // NULL and BLOB
    }
}

Json tabel_json(const Tabel& t) {
    Json uit = Json::object();
    uit["columns"] = t.columns;
    uit["ms"] = t.ms;
    uit["rows"] = t.rows;
    return uit;
}

Uitkomst<Json> tabel_naar_waarde(const Tabel& t) {
    // bad_alloc is itself a std::exception, so its handler has to come first; otherwise a shortage
    // of memory would be returned as an ordinary error text.
    try {
        return tabel_json(t);
    } catch (const std::bad_alloc&) {
        throw;  // the opdracht's shortage of memory, which its frame tells in words
    } catch (const std::exception& e) {
        return fout(e.what());
    }
}

Uitkomst<Tabel> tabel_opvragen(Db& db, std::string_view sql) {
    return uitvoeren(db, sql, 0, [](Stmt&) {});
}

Uitkomst<Tabel> tabel_opvragen_getal(Db& db, std::string_view sql, std::int32_t waarde) {
    return uitvoeren(db, sql, 1, [&](Stmt& s) { s.bind(1, static_cast<std::int64_t>(waarde)); });
}

Uitkomst<Tabel> tabel_opvragen_id(Db& db, std::string_view sql, std::int64_t id) {
    return uitvoeren(db, sql, 1, [&](Stmt& s) { s.bind(1, id); });
}

Uitkomst<Json> tabel_geschreven(Db& db, std::string_view sql) {
    return schrijven(db, sql, 0, [](Stmt&) {});
}

Uitkomst<Json> tabel_geschreven_eigen(Db& db, std::string_view sql, std::span<const int> eigen,
                                      const Veldschrijver& schrijf) {
    return tabel_geschreven_eigen(db, sql, 0, [](Stmt&) {}, eigen, schrijf);
}

namespace {

// Turns column positions into a flag per column, so that the row loop tests a column without
// searching. {3, 1} gives 0, 1, 0, 1: the first position makes room for four flags, the second
// fits. Negative positions are skipped, duplicates change nothing, and an empty list gives no
// flags.
std::vector<char> eigen_vlaggen(std::span<const int> eigen) {
    std::vector<char> vlag;
    for (int c : eigen) {
        if (c < 0) continue;
        if (static_cast<std::size_t>(c) >= vlag.size()) vlag.resize(static_cast<std::size_t>(c) + 1, 0);
        vlag[static_cast<std::size_t>(c)] = 1;
    }
    return vlag;
}

}  // namespace

Uitkomst<Json> tabel_geschreven_eigen(Db& db, std::string_view sql, int aantal, const std::function<void(Stmt&)>& binden,
                                      std::span<const int> eigen, const Veldschrijver& schrijf) {
    return schrijven(db, sql, aantal, binden, eigen_vlaggen(eigen), &schrijf);
}

Uitkomst<Json> tabel_geschreven_eigen(Db& db, std::string_view sql, int aantal, const std::function<void(Stmt&)>& binden,
                                      std::span<const int> eigen, const Veldschrijver& schrijf,
                                      const Rijvolgorde& volgorde) {
    return schrijven(db, sql, aantal, binden, eigen_vlaggen(eigen), &schrijf, &volgorde);
}

namespace {

constexpr Drietal M_KOLOM{"Op deze kolom wordt de lijst niet in delen gelezen: {veld}",
                          "The list is not read in parts on this column: {veld}",
                          "Auf dieser Spalte wird die Liste nicht in Teilen gelesen: {veld}"};

}  // namespace

// The field is checked before the empty list, so a named field with no kolommen is an error, while
// no field with no kolommen gives an empty Kop. If two columns carry the same field, the last one
// counts.
Uitkomst<Kop> eerste_kiezen(Db& db, std::span<const Lijstkolom> kolommen, const std::optional<std::string>& veld,
                            int richting, std::int64_t eerste, bool tellen) {
    const Lijstkolom* kolom = nullptr;
    if (veld) {
        for (const auto& k : kolommen)
            if (k.veld == *veld) kolom = &k;
        if (!kolom) return fout(tekst_format(M_KOLOM, {{"veld", *veld}}));
    }
    if (kolommen.empty()) return Kop{};
    // Without a field the first column's statement is read in list order; otherwise getal decides
    // between comparing numbers and comparing texts. A negative eerste becomes 0 before the cast,
    // which would turn -1 into an enormous count.
    return kop_kiezen(db, kolom ? kolom->sql : kolommen.front().sql,
                      !kolom ? Kopvolgorde::lijst : kolom->getal ? Kopvolgorde::getal : Kopvolgorde::tekst, richting,
                      static_cast<std::size_t>(std::max<std::int64_t>(eerste, 0)), tellen);
}

// Splices text instead of parsing the table again: the outer braces come off and the new keys go
// around what is left. With aantal 5 and sommen {"x":2}, {"ms":1} becomes
// {"aantal":5,"ms":1,"sommen":{"x":2}}. Invalid UTF-8 in sommen is replaced rather than thrown on.
Json tabel_met_totalen(const Json& geschreven, std::int64_t aantal, const Json& sommen) {
    const auto* b = geschreven_json(geschreven);
    if (!b) return geschreven;
    const std::string_view tabel = geschreven_zicht(*b);
    if (tabel.size() < 2 || tabel.front() != '{' || tabel.back() != '}') return geschreven;
    // The keys in the library's order: aantal, then the table's (columns, ms, rows), sommen.
    const std::string s = sommen.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The 40 is exact for the longest count: the added keys and punctuation take 22 characters, a
    // 64-bit integer at most 20, and the table loses its 2 braces.
    JsonSchrijver w(tabel.size() + s.size() + 40);
    w.ruw("{\"aantal\":");
    w.geheel(aantal);
    // An empty object has nothing between its braces, and the comma would then leave two in a row
    // before "sommen".
    if (tabel.size() > 2) {
        w.ruw(',');
        w.ruw(tabel.substr(1, tabel.size() - 2));
    }
    w.ruw(",\"sommen\":");
    w.ruw(s);
    w.ruw('}');
    return w.klaar();
}

VoorafGeschreven::VoorafGeschreven() : w_(std::make_unique<JsonSchrijver>(1 << 16)) {}
// Defined here because the header only declares JsonSchrijver, and unique_ptr needs the complete
// type to delete it.
VoorafGeschreven::~VoorafGeschreven() = default;

// The order of calls is rij, then for each field the writing followed by veld, and klaar once
// after the last row. Each row thus leaves its start and one end per field in grenzen_, which is
// velden + 1 entries; van relies on that fixed width.
void VoorafGeschreven::rij(std::int64_t sleutel) {
    sleutels_.push_back(sleutel);
    grenzen_.push_back(w_->grootte());
}

void VoorafGeschreven::veld() { grenzen_.push_back(w_->grootte()); }

void VoorafGeschreven::klaar(std::size_t velden) {
    velden_ = velden;
    laatste_ = false;
    const Json tekst = w_->klaar();
    // The bytes are copied into the object because tekst ends with this function, while the views
    // van gives out point into tekst_.
    if (const auto* b = geschreven_json(tekst)) tekst_ = *b;
    // Only the keys are sorted; the text and its bounds stay as written, and volgorde_ leads from
    // a sorted place to the written row. Keys 7, 3 become 3, 7 with volgorde_ 1, 0. Keys already
    // in order leave volgorde_ empty, which van takes as the same place.
    if (!std::is_sorted(sleutels_.begin(), sleutels_.end())) {
        volgorde_.resize(sleutels_.size());
        for (std::size_t i = 0; i < volgorde_.size(); ++i) volgorde_[i] = i;
        std::stable_sort(volgorde_.begin(), volgorde_.end(),
                         [&](std::size_t a, std::size_t b) { return sleutels_[a] < sleutels_[b]; });
        std::vector<std::int64_t> geordend(sleutels_.size());
        for (std::size_t i = 0; i < volgorde_.size(); ++i) geordend[i] = sleutels_[volgorde_[i]];
        sleutels_ = std::move(geordend);
    }
}

// Works only after klaar, since the binary search needs sorted keys. The returned view lasts as
// long as tekst_ is unchanged. Although const, it updates the remembered row, so two threads may
// not call it on one object at the same time.
std::optional<std::string_view> VoorafGeschreven::van(std::int64_t sleutel, std::size_t veld) const {
    if (!laatste_ || laatste_sleutel_ != sleutel) {
        auto it = std::lower_bound(sleutels_.begin(), sleutels_.end(), sleutel);
        // A key that is not found is remembered too, as an empty row, so asking for its other
        // fields does not search again.
        laatste_rij_.reset();
        if (it != sleutels_.end() && *it == sleutel) {
            const auto rij = static_cast<std::size_t>(it - sleutels_.begin());
            laatste_rij_ = volgorde_.empty() ? rij : volgorde_[rij];
        }
        laatste_sleutel_ = sleutel;
        laatste_ = true;
    }
    if (!laatste_rij_ || veld >= velden_) return std::nullopt;
    // With 2 fields a row takes 3 bounds: field 1 of row 1 starts at index 1 * 3 + 1 = 4 and ends
    // at the bound in index 5.
    const std::size_t b = *laatste_rij_ * (velden_ + 1) + veld;
    return geschreven_zicht(tekst_).substr(grenzen_[b], grenzen_[b + 1] - grenzen_[b]);
}

Uitkomst<Json> tabel_geschreven_getal(Db& db, std::string_view sql, std::int32_t waarde) {
    return schrijven(db, sql, 1, [&](Stmt& s) { s.bind(1, static_cast<std::int64_t>(waarde)); });
}

Uitkomst<Tabel> tabel_opvragen_params(Db& db, std::string_view sql, const std::vector<Json>& params) {
    return uitvoeren(db, sql, static_cast<int>(params.size()), [&](Stmt& s) {
        // SQLite numbers parameters from 1 and the vector from 0, so params[0] goes to ?1.
        for (size_t i = 0; i < params.size(); ++i) s.bind_json(static_cast<int>(i + 1), params[i]);
    });
}

Uitkomst<Json> tabel_geschreven_params(Db& db, std::string_view sql, const std::vector<Json>& params) {
    return schrijven(db, sql, static_cast<int>(params.size()), [&](Stmt& s) {
        for (size_t i = 0; i < params.size(); ++i) s.bind_json(static_cast<int>(i + 1), params[i]);
    });
}

Uitkomst<Json> tabel_geschreven_gebonden(Db& db, std::string_view sql, int aantal,
                                         const std::function<void(Stmt&)>& binden) {
    return schrijven(db, sql, aantal, binden);
}

}  // namespace vz
