// The document editor's side of the sales documents: the records in which the editor sends
// a document (header, lines, instalments), the recalculation of its lines with their VAT
// codes, the VAT-rate choice lists, and a few small helpers that larger document
// operations use.
//
// Records from the screen are read from JSON objects with exact camelCase keys (or, never
// sent by the editor, an array of the values in declaration order): unknown keys are
// ignored, a missing key takes the empty text, false, 0 or no value, null is accepted only
// by optional fields. A fault is described by the reader; the opdracht puts the argument's
// name before it.
//
// The recalculation (regels_doorrekenen) reads the document's VAT context, stored lines and
// stored header on the caller's connection while the caller holds the database state lock;
// it writes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"
#include "verkoop/berekening.h"

namespace vz {

// ---- input records -------------------------------------------------------------------------

// The edited document header (argument `kop`). Fourteen fields in this order.
struct KopInvoer {
    std::string datum;
    std::string vervaldatum;
    std::string kenmerk;
    std::string ordernummer;
    std::string verkoper;
    std::string intro;    // rich-text memo
    std::string afsluit;  // rich-text memo
    bool verlegd = false;
    bool regels_incl = false;  // counts only while VAT applies
    double factuurkorting = 0;
    bool factuurkorting_is_bedrag = false;
    std::optional<std::int64_t> project_id;        // the editor sends -1 for none
    std::optional<double> voorschot_waarde;        // advance invoices only
    std::optional<bool> voorschot_is_bedrag;       // advance invoices only
};

// One edited line (element of argument `regels`). Twenty-one fields in this order.
struct RegelInvoer {
    std::optional<std::int64_t> unique_pk;  // the stored line it edits; none for a new line
    bool tekst = false;
    bool herrekenen = false;
    std::string omschrijving;  // rich-text memo
    std::string aantekening;   // rich-text memo
    std::optional<std::int64_t> product_id;
    std::string product_code;
    std::string eenheid;
    std::string product_groep;
    bool is_dienst = false;
    bool is_export = false;
    bool is_korting_regel = false;
    bool hide_on_print = false;
    bool is_geleverd = false;
    std::string datum_levering;
    double hoeveelheid = 0;
    double prijs = 0;  // incl. VAT when the header's regelsIncl takes effect
    double pct = 0;
    double korting = 0;
    double kost_excl = 0;  // per unit
    double kost_incl = 0;  // per unit
};

// One instalment of a payment schedule (element of argument `termijnen`).
struct TermijnInvoer {
    std::optional<std::int64_t> id;
    std::string omschrijving;
    std::string soort;  // "percentage", "bedrag" or "rest"
    std::optional<double> waarde;
    bool incl_btw = false;
    std::optional<std::string> datum;
};

// Readers of one record; the failure is the reader's description of the fault.
Uitkomst<KopInvoer> kop_lezen(const Json& v);
Uitkomst<RegelInvoer> regel_lezen(const Json& v);
Uitkomst<TermijnInvoer> termijn_lezen(const Json& v);
// A JSON array of lines or instalments; the first fault ends the reading.
Uitkomst<std::vector<RegelInvoer>> regels_lezen(const Json& v);
Uitkomst<std::vector<TermijnInvoer>> termijnen_lezen(const Json& v);

struct DocumentInvoer {
    KopInvoer kop;
    std::vector<RegelInvoer> regels;
};

// Reads `kop` and `regels` of the editor's opdrachten (recalculate and save): "kop ontbreekt",
// "kop: …", "regels ontbreken", "regels: …" (Dutch in every language). The memo fields come
// back cleaned (rijk_schoon).
Uitkomst<DocumentInvoer> documentinvoer_lezen(const Json& args);

// ---- VAT codes -----------------------------------------------------------------------------

// Country ids of the `landen` table that the VAT rules know.
inline constexpr std::int64_t LAND_NL = 146, LAND_BE = 18, LAND_DE = 50;

struct BtwContext {
    std::int64_t bedrijfsland = -1;  // the selling company's country; -1 none
    std::int64_t documentland = -1;  // the document's own country (verkoop/documentland.h); -1 none
    bool verlegd = false;            // the header's reverse charge (not the stored column)
    bool vrijgesteld = false;        // the company is exempt from VAT
    bool land_eu = false;            // the document country is in the EU
    bool klant_bedrijf = false;      // the customer is a business
};

// -1 none, 0 exempt, 1..5/13/14 rates, 6/7/15 reverse charge NL/BE/DE, 8/9 intra-EU goods and
// service, 10 export.
std::int64_t btwcode_bepalen(const BtwContext& c, double pct, bool dienst, bool export_);

// ---- line amounts --------------------------------------------------------------------------

struct Regelbedragen {
    double pct = 0;      // the rate that applies
    double korting = 0;  // the discount that applies (0..100)
    double eenheid_excl = 0;
    double excl_zk = 0;
    double incl_zk = 0;
    double excl = 0;
    double incl = 0;
};

// One line from price p, quantity q, discount k (percent) and rate v. The amount excl. VAT
// is derived from the amount incl. VAT. A negative price gets no line discount; a negative
// quantity keeps its discount (a credit of part of a discounted line credits what was
// charged).
Regelbedragen regelbedrag_berekenen(double p, double q, double k, double v, bool btw_geldt,
                                    bool prijzen_incl);

// The outcome of one input line.
struct RegelUitkomst {
    std::int64_t btw_code = -1;
    std::int64_t card_line_type = 0;
    double hoeveelheid = 0;
    double pct = 0;
    double korting = 0;
    double eenheid_excl = 0;
    double excl_zk = 0;
    double incl_zk = 0;
    double excl = 0;
    double incl = 0;
    double user_korting = 0;        // to store as UserRegelKortingPercentage
    double berekende_korting = 0;   // to store as CalculatedRegelKortingsPercentage
    double kost_excl = 0;           // whole line
    double kost_incl = 0;
    bool mindering = false;         // the stored line deducts an advance invoice
    bool telt_mee = false;          // takes part in the totals
};
Json naar_json(const RegelUitkomst& r);

// The advance data of an advance invoice: its settings, the totals of the whole work and its
// own totals.
struct VoorschotData {
    bool is_bedrag = false;
    double waarde = 0;
    bool incl_btw = false;
    double werk_excl = 0, werk_incl = 0;
    double excl = 0, incl = 0;
};
Json voorschot_object(const VoorschotData& v);

struct Doorrekening {
    std::vector<RegelUitkomst> regels;
    DocumentTotalen totalen;
    std::optional<VoorschotData> voorschot;
    bool heeft_gewone_regel = false;  // the stored document has an ordinary line
};

// Recalculates the edited lines of document `handle` in its VAT context; writes nothing.
Uitkomst<Doorrekening> regels_doorrekenen(Db& db, std::int64_t handle, const KopInvoer& kop,
                                          const std::vector<RegelInvoer>& regels);

// The answer of the opdracht factuur_reken for document `handle` and the editor's args.
Uitkomst<Json> factuur_reken(Db& db, std::int64_t handle, const Json& args);
// The same answer written straight as its JSON text (kern/jsontekst.h), the tree's text to the
// byte: the editor asks it after every change, for documents of thousands of lines.
Uitkomst<Json> factuur_reken_geschreven(Db& db, std::int64_t handle, const Json& args);

// ---- VAT-rate choices ----------------------------------------------------------------------

struct BtwKeuze {
    std::vector<double> pcts;  // highest first, no two within 0.00005
    double standaard = 21;
};
Json naar_json(const BtwKeuze& k);

struct BtwRij {
    double pct = 0;
    bool standaard = false;
};
// The rows of table `btw`, highest rate first; the failure is that of the prepare step.
Uitkomst<std::vector<BtwRij>> btw_rijen(Db& db);
// The choice for a list of country ids (fixed sets for 146, 18, 50, plus the table's rates).
BtwKeuze btw_tarieven(Db& db, const std::vector<std::int64_t>& landen);
// The countries of all own companies (empty when the query fails).
std::vector<std::int64_t> bedrijfslanden(Db& db);
BtwKeuze btw_tarieven_bedrijven(Db& db);
BtwKeuze btw_tarieven_document(Db& db, std::int64_t handle);

// ---- small helpers -------------------------------------------------------------------------

// 21 -> "21%", 9.5 -> "9,5%" ("9.5%" when the request is in English).
std::string getal_met_komma(double x);
// "In mindering: voorschotnota {f}" in the given language, whatever the request's language.
std::string voorschot_in_mindering_tekst(Taal taal, std::string_view nummer);
// The select expressions of a credit note's copy of its invoice row: MasterID becomes the
// next free number, every other name is quoted (a taken-over database supplies the names).
std::vector<std::string> masterid_kolommen(const std::vector<std::string>& kolommen,
                                           std::int64_t volgend_masterid);
// The text without leading and trailing ASCII white space.
std::string bijsnijden(std::string_view s);
// The uniquePk of every entry that has one, in order.
std::vector<std::int64_t> bewaarde_regelnummers(const std::vector<RegelInvoer>& regels);

}  // namespace vz
