/*
 * Builds the two sheets of the export from the list tables that uren_tabel and ritten_tabel return
 * for one period. Each list is walked from its end to its start; Rij reads a row by column name,
 * the customer and project filters drop rows, and the kept values become cells in the order of the
 * sheet's column table. The sums gathered on the way fill a closing total row through totaalrij.
 * The column tables, the cell lists and the index numbers given to totaalrij are tied by position
 * alone, so a change to one needs the same change in the others.
 */
#include "uren/werkmap.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "betalingen/datum.h"
#include "betalingen/geld.h"
#include "kern/kalender.h"
#include "kern/taal.h"
#include "uren/lijsten.h"
#include "uren/uren.h"

namespace vz {

namespace {

// Title in three languages, cell type and width of one sheet column; kolommen turns it into JSON
// with the title in one language.
struct Kolom {
    Drietal titel;
    const char* soort;
    int breedte;
};

// Fifteen columns, in the order in which uren_export pushes its cells. The duration is at index 6
// and the amount at index 12, the two places where the total row puts its sums.
const Kolom UREN_KOLOMMEN[] = {
    {{"Datum", "Date", "Datum"}, "datum", 11},
    {{"Week", "Week", "Woche"}, "getal", 6},
    {{"Maand", "Month", "Monat"}, "getal", 6},
    {{"Jaar", "Year", "Jahr"}, "getal", 6},
    {{"Van", "From", "Von"}, "tekst", 6},
    {{"Tot", "To", "Bis"}, "tekst", 6},
    {{"Tijdsduur (uren)", "Duration (hours)", "Dauer (Stunden)"}, "getal", 10},
    {{"Klant", "Customer", "Kunde"}, "tekst", 28},
    {{"Project", "Project", "Projekt"}, "tekst", 18},
    {{"Medewerker", "Employee", "Mitarbeiter"}, "tekst", 16},
    {{"Omschrijving", "Description", "Beschreibung"}, "tekst", 40},
    {{"Tarief", "Rate", "Satz"}, "geld", 10},
    {{"Bedrag", "Amount", "Betrag"}, "geld", 12},
    {{"Declarabel", "Billable", "Abrechenbar"}, "tekst", 9},
    {{"Factuur", "Invoice", "Rechnung"}, "tekst", 12},
};

// Twenty columns; the total row fills index 9 (kilometres), 10 (business), 11 (private) and 18
// (amount). Inserting a column before one of these shifts the indexes in uren_export too.
const Kolom RITTEN_KOLOMMEN[] = {
    {{"Datum", "Date", "Datum"}, "datum", 11},
    {{"Week", "Week", "Woche"}, "getal", 6},
    {{"Maand", "Month", "Monat"}, "getal", 6},
    {{"Jaar", "Year", "Jahr"}, "getal", 6},
    {{"Vertrekadres", "Departure address", "Abfahrtsadresse"}, "tekst", 28},
    {{"Bezoekadres", "Destination", "Zieladresse"}, "tekst", 28},
    {{"Retour", "Return", "Hin und zurück"}, "tekst", 7},
    {{"Beginstand", "Start reading", "Anfangsstand"}, "getal", 10},
    {{"Eindstand", "End reading", "Endstand"}, "getal", 10},
    {{"Kilometers", "Kilometres", "Kilometer"}, "getal", 10},
    {{"Zakelijk", "Business", "Geschäftlich"}, "getal", 9},
    {{"Privé", "Private", "Privat"}, "getal", 8},
    {{"Kenteken", "Registration", "Kennzeichen"}, "tekst", 10},
    {{"Klant", "Customer", "Kunde"}, "tekst", 28},
    {{"Project", "Project", "Projekt"}, "tekst", 18},
    {{"Medewerker", "Employee", "Mitarbeiter"}, "tekst", 16},
    {{"Doel", "Purpose", "Zweck"}, "tekst", 30},
    {{"Per km", "Per km", "Pro km"}, "geld", 9},
    {{"Bedrag", "Amount", "Betrag"}, "geld", 12},
    {{"Factuur", "Invoice", "Rechnung"}, "tekst", 12},
};

// N is deduced from the array, so both column tables pass through here without a separate length.
template <std::size_t N>
Json kolommen(const Kolom (&k)[N]) {
    Json uit = Json::array();
    for (const auto& c : k) uit.push_back({{"titel", tekst(c.titel)}, {"soort", c.soort}, {"breedte", c.breedte}});
    return uit;
}

// One list row read by column name; a missing column is null.
class Rij {
public:
    // Keeps a reference to the row, so the table must outlive this object. With a column name that
    // occurs twice, emplace keeps the first position.
    Rij(const Tabel& t, const Json& rij) : rij_(rij) {
        for (std::size_t i = 0; i < t.columns.size(); ++i) index_.emplace(t.columns[i], i);
    }
    const Json& operator[](const std::string& naam) const {
        // One shared null that outlives the call, as the operator returns a reference. A row
        // shorter than its header gets it as well.
        static const Json leeg;
        auto it = index_.find(naam);
        return it == index_.end() || it->second >= rij_.size() ? leeg : rij_[it->second];
    }
    // Null or a value of another type gives an empty text, so a cell built from it still holds a
    // string.
    std::string tekst(const std::string& naam) const {
        const Json& v = (*this)[naam];
        return v.is_string() ? v.get<std::string>() : std::string();
    }
    // Null or text counts as 0, which lets the sums run on over incomplete rows.
    double getal(const std::string& naam) const {
        const Json& v = (*this)[naam];
        return v.is_number() ? v.get<double>() : 0.0;
    }
    bool een(const std::string& naam) const { return (*this)[naam] == 1; }
    // Without a filter each row passes. With one, a row whose column is null fails, so entries
    // without a project drop out of a project's export.
    bool past(const std::string& naam, std::optional<std::int64_t> filter) const {
        if (!filter) return true;
        const Json& v = (*this)[naam];
        return v.is_number_integer() && v.get<std::int64_t>() == *filter;
    }

private:
    const Json& rij_;
    std::unordered_map<std::string, std::size_t> index_;
};

// Reads digits at a fixed place: "2024-12-30" with 5 and 2 gives 12. A text that is too short or
// holds another character there gives null, not 0.
Json geheel_of_null(std::string_view dag, std::size_t van, std::size_t lengte) {
    if (dag.size() < van + lengte) return nullptr;
    int v = 0;
    for (char c : dag.substr(van, lengte)) {
        if (c < '0' || c > '9') return nullptr;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Date, ISO week, month and year: the first four cells of both sheets.
Json::array_t datumcellen(const std::string& dag) {
    auto w = iso_week(dag);
    return {dag, w ? Json(*w) : Json(nullptr), geheel_of_null(dag, 5, 2), geheel_of_null(dag, 0, 4)};
}

// The pairs hold a zero-based column index and its sum; an index must be below `kolommen`. Unlike
// the plain arrays of the other rows this one is an object, which carries the bold mark beside its
// cells.
Json totaalrij(std::size_t kolommen, const std::vector<std::pair<std::size_t, double>>& sommen) {
    Json::array_t cellen(kolommen, nullptr);
    cellen[0] = tekst({"Totaal", "Total", "Summe"});
    for (const auto& [k, v] : sommen) cellen[k] = decimaal_afronden(v, 2);
    return Json{{"vet", true}, {"cellen", std::move(cellen)}};
}

}  // namespace

std::optional<int> iso_week(std::string_view d) {
    // Checked first, because the substr and stoll calls below would throw on a text without digits
    // in those places.
    if (!iso_datum_geldig(d)) return std::nullopt;
    auto deel = [&](std::size_t van, std::size_t n) { return std::stoll(std::string(d.substr(van, n))); };
    const std::int64_t dag = dagen_sinds_1970(deel(0, 4), static_cast<unsigned>(deel(5, 2)), static_cast<unsigned>(deel(8, 2)));
    // Monday becomes 0 and Sunday 6. The second modulo keeps days before 1970 in that range: day
    // -4 gives -1, then 6, a Sunday.
    const std::int64_t maandag_nul = ((dag + 3) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
    const std::int64_t donderdag = dag - maandag_nul + 3;      // the week belongs to its Thursday's year
    const std::int64_t jan1 = dagen_sinds_1970(datum_van_dagen(donderdag).jaar, 1, 1);
    // For 2021-01-03, a Sunday, the Thursday is 2020-12-31. That is 365 days after 1 January 2020,
    // and 365 / 7 + 1 gives week 53.
    return static_cast<int>((donderdag - jan1) / 7 + 1);
}

Uitkomst<Json> uren_export(Db& db, const Json& args) {
    const auto [van, tot] = uren_periode(args);
    const auto klant = uren_id_arg(args, "klantId");
    const auto project = uren_id_arg(args, "projectId");
    const std::string ja(tekst({"ja", "yes", "ja"}));

    auto uren = uren_tabel(db, van, tot);
    if (!uren) return fout(uren.error());
    Json rijen = Json::array();
    double uren_som = 0, bedrag_som = 0;
    // Walked backwards to turn the order of the list around for the sheet.
    for (auto it = uren->rows.rbegin(); it != uren->rows.rend(); ++it) {
        const Rij r(*uren, *it);
        if (!r.past("KlantID", klant) || !r.past("ProjectID", project)) continue;
        const bool declarabel = r.een("IsDeclarabel");
        // An entry that is not billable still counts in the hours, but its amount is 0 in both the
        // cell and the sum.
        const double u = r.getal("Uren"), bedrag = declarabel ? r.getal("Bedrag") : 0.0;
        uren_som += u;
        bedrag_som += bedrag;
        Json::array_t cellen = datumcellen(r.tekst("Dag"));
        // The cells after the four date cells, in column order. The rate goes in as the list holds
        // it, so a missing rate stays null instead of turning into 0.
        for (Json c : {Json(r.tekst("Begin")), Json(r.tekst("Eind")), Json(u), Json(r.tekst("Klant")), Json(r.tekst("Project")),
                       Json(r.tekst("Medewerker")), Json(r.tekst("Omschrijving")), r["Tarief"], Json(bedrag),
                       Json(declarabel ? ja : std::string()), Json(r.tekst("Factuur"))})
            cellen.push_back(std::move(c));
        rijen.push_back(std::move(cellen));
    }
    rijen.push_back(totaalrij(15, {{6, uren_som}, {12, bedrag_som}}));
    Json blad_uren{{"naam", tekst({"Uren", "Hours", "Stunden"})}, {"kolommen", kolommen(UREN_KOLOMMEN)}, {"rijen", std::move(rijen)}};

    auto ritten = ritten_tabel(db, van, tot);
    if (!ritten) return fout(ritten.error());
    // The rows of the first sheet were moved away, so the variable gets a new array, and the
    // amount sum below starts again at 0.
    rijen = Json::array();
    double km_som = 0, zakelijk_som = 0;
    bedrag_som = 0;
    for (auto it = ritten->rows.rbegin(); it != ritten->rows.rend(); ++it) {
        const Rij r(*ritten, *it);
        if (!r.past("KlantID", klant) || !r.past("ProjectID", project)) continue;
        const double km = r.getal("Kilometers"), zakelijk = r.getal("ZakelijkeKm");
        const double bedrag = r.een("IsDeclarabel") ? r.getal("Bedrag") : 0.0;
        km_som += km;
        zakelijk_som += zakelijk;
        bedrag_som += bedrag;
        Json::array_t cellen = datumcellen(r.tekst("Dag"));
        // Private kilometres are the difference, rounded: 120.5 driven with 100 business gives
        // 20.5.
        for (Json c : {Json(r.tekst("VanAdres")), Json(r.tekst("NaarAdres")), Json(r.een("IsRetour") ? ja : std::string()),
                       r["BeginStand"], r["EindStand"], Json(km), Json(zakelijk), Json(decimaal_afronden(km - zakelijk, 2)),
                       Json(r.tekst("Kenteken")), Json(r.tekst("Klant")), Json(r.tekst("Project")),
                       Json(r.tekst("Medewerker")), Json(r.tekst("Omschrijving")), r["KmTarief"], Json(bedrag),
                       Json(r.tekst("Factuur"))})
            cellen.push_back(std::move(c));
        rijen.push_back(std::move(cellen));
    }
    rijen.push_back(totaalrij(20, {{9, km_som}, {10, zakelijk_som}, {11, km_som - zakelijk_som}, {18, bedrag_som}}));
    Json blad_ritten{
        {"naam", tekst({"Ritten", "Trips", "Fahrten"})}, {"kolommen", kolommen(RITTEN_KOLOMMEN)}, {"rijen", std::move(rijen)}};

    return Json{{"naam", tekst({"Uren en ritten", "Hours and trips", "Stunden und Fahrten"})},
                {"bladen", Json::array({std::move(blad_uren), std::move(blad_ritten)})}};
}

}  // namespace vz
