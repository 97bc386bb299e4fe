// The VAT return statement: the invoices of a period sorted into the boxes of the Dutch
// return, the grids of the Belgian return or the Kennzahlen of the German advance return (by
// the company's country), with the expenses, the input tax and the grid totals. Only reads.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"

namespace vz {

// The customer's or supplier's country seen from the company.
enum class Landklasse { binnenland, eu, buiten_eu };

// The box of a VAT group for the layout "NL", "BE" or "DE": two characters, "?" (no box takes
// it) or the empty text (no VAT: no box). `dienst`: the group's lines are services; only a
// reverse charge to a customer in another EU country tells them from goods (in Belgium and
// Germany an intra-Community supply of goods has a box of its own; the Dutch 3b holds both).
std::string btw_rubriek(std::string_view indeling, std::int64_t code, double pct, Landklasse klasse, bool dienst);

// The number of documents that contributed and the unrounded sums of one box. A document's
// contributions come one after the other (invoices one by one, expense lines by expense), so
// counting the changes of id counts the distinct documents.
struct RubriekTotaal {
    std::int64_t documenten = 0;
    std::optional<std::int64_t> laatste;
    double excl = 0, incl = 0;
    void bij(std::int64_t id, double e, double i) {
        if (laatste != id) ++documenten, laatste = id;
        excl += e;
        incl += i;
    }
};
// bedrag(a - b), for two amounts of cents (the totals engine's sums, bedrag's own results) as
// the difference of their cents; any other amounts as bedrag(a - b) itself.
double bedrag_verschil(double a, double b);

// {documenten, excl, btw, incl} in cents, btw from the rounded amounts.
Json rubriek_json(const RubriekTotaal& t);
using Rubrieken = std::map<std::string, RubriekTotaal>;

// The expense side: the `uitgaven` object and the Belgian purchase-grid amounts.
struct BtwUitgaven {
    Json uitgaven;
    std::map<std::string, double> roosters;
};
Uitkomst<BtwUitgaven> btw_uitgaven(Db& db, std::string_view van, std::string_view tot, std::int64_t bedrijf,
                                   std::optional<std::int64_t> land, bool vrijgesteld, double verlegd_pct);
// The input tax of the expense boxes (their JSON form).
double btw_sommen(const Json& rubrieken);
// The grid object of "BE" or "DE"; null otherwise.
Json btw_roosters(std::string_view indeling, const Rubrieken& facturen, const Json& uitgaven_rubrieken,
                  const std::map<std::string, double>& inkoop);

// The opdracht, its reply written as JSON text (a written answer, kern/jsontekst.h). The
// per-invoice form recalculates every invoice with document_totalen; the other reads the
// period's lines at once and gives the same reply.
Uitkomst<Json> rapport_btw(Db& db, const Json& args);
Uitkomst<Json> rapport_btw_per_factuur(Db& db, const Json& args);

}  // namespace vz
