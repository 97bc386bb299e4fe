/*
 * Builds the Json for one export list and for the choices the export tab offers.
 * export_invoer_lezen turns loose arguments into a filled ExportInvoer, so exporteren can branch
 * on soort alone, fetch the sheets from the matching builder, count their rows and name the
 * result. The hours list needs tables that a database may lack: export_uren refuses without them,
 * while export_keuzes reports their absence as a plain false. Nothing is kept between calls.
 */
#include "uitwisselexport/uitwisselexport.h"

#include <cstdint>
#include <ctime>
#include <string_view>

#include "betalingen/betalingen.h"
#include "betalingen/datum.h"
#include "db/db.h"
#include "db/hulp.h"
#include "kern/diensten.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "uitwissel/importcel.h"
#include "uitwisselexport/exportbladen.h"
#include "uitwisselexport/documentexport.h"
#include "uitwisselexport/exporthulp.h"
#include "uitwisselexport/klantexport.h"
#include "uren/werkmap.h"
#include "verkoop/factuur.h"

namespace vz {

namespace {

std::string tekst_arg(const Json& args, std::string_view sleutel) {
    if (!args.is_object()) return {};
    auto it = args.find(sleutel);
    return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A bound that is missing, not a text or not a valid date gives the default, so a bad argument
// raises no error.
std::string datum_of(const Json& args, std::string_view sleutel, std::string standaard) {
    std::string d = tekst_arg(args, sleutel);
    return iso_datum_geldig(d) ? d : standaard;
}

// Whether the file has the hours and the trips (a file made before them lacks both).
Uitkomst<bool> uren_tabellen(Db& db) {
    for (std::string_view tabel : {"uren", "ritten"}) {
        auto er = tabel_bestaat(db, tabel);
        // Stops at the first table that fails or is absent and hands that answer back: an error
        // stays an error, and false means at least one of the two is missing.
        if (!er || !*er) return er;
    }
    return true;
}

Uitkomst<Json> export_uren(Db& db, const ExportInvoer& in) {
    auto er = uren_tabellen(db);
    if (!er) return fout("Export: " + er.error());
    if (!*er)
        return fout(std::string(tekst({"Deze database heeft nog geen uren en ritten.", "This database does not have hours and trips yet.",
                                       "Diese Datenbank hat noch keine Stunden und Fahrten."})));
    auto r = uren_export(db, Json{{"van", in.van}, {"tot", in.tot}});
    if (!r) return r;
    // exporteren walks its result as an array of sheets, so the array is taken out of the object;
    // without one the export has no sheets and counts 0 rows.
    if (auto it = r->find("bladen"); it != r->end() && it->is_array()) return std::move(*it);
    return Json::array();
}

}  // namespace

ExportInvoer export_invoer_lezen(const Json& args, int jaar) {
    ExportInvoer in;
    const std::string j = std::to_string(jaar);
    in.soort = tekst_arg(args, "soort");
    in.van = datum_of(args, "van", j + "-01-01");
    in.tot = datum_of(args, "tot", j + "-12-31");
    if (args.is_object()) {
        if (auto it = args.find("bedrijf"); it != args.end()) {
            // A JSON reader stores 5 as unsigned, while a value built in code may be signed, so
            // both forms are handled. The bound is tested before the cast: 9223372036854775808
            // would turn negative as an int64 and is ignored instead. Zero, negative numbers and
            // 5.0 leave the filter unset too.
            if (it->is_number_unsigned()) {
                const auto u = it->get<std::uint64_t>();
                if (u > 0 && u <= static_cast<std::uint64_t>(INT64_MAX)) in.bedrijf = static_cast<std::int64_t>(u);
            } else if (it->is_number_integer() && it->get<std::int64_t>() > 0) {
                in.bedrijf = it->get<std::int64_t>();
            }
        }
        if (auto it = args.find("uitgebreid"); it != args.end() && it->is_boolean()) in.uitgebreid = it->get<bool>();
    }
    in.status = tekst_arg(args, "status");
    in.betaalwijze = std::string(witruimte_bijknippen(tekst_arg(args, "betaalwijze")));
    return in;
}

int lokaal_jaar(const Diensten& diensten) {
    const std::time_t nu = static_cast<std::time_t>(diensten.klok.nu_seconden());
    std::tm lokaal{};
    // localtime_r fills the caller's own struct, so threads do not share a result. tm_year counts
    // from 1900: 125 gives 2025.
    localtime_r(&nu, &lokaal);
    return lokaal.tm_year + 1900;
}

Uitkomst<Json> exporteren(Db& db, const ExportInvoer& in) {
    const std::string& s = in.soort;
    // Products and customers clear this: their name and periode then carry no dates, whatever van
    // and tot hold.
    bool met_periode = true;
    std::string titel;
    Uitkomst<Json> bladen = Json::array();
    if (s == "producten") {
        met_periode = false;
        titel = tekst({"Producten", "Products", "Produkte"});
        bladen = export_producten(db);
    } else if (s == "klanten") {
        met_periode = false;
        titel = tekst({"Klanten", "Customers", "Kunden"});
        bladen = export_klanten(db);
    } else if (s == "facturen") {
        titel = in.uitgebreid ? tekst({"Facturen met regels", "Invoices with lines", "Rechnungen mit Positionen"})
                              : tekst({"Facturen", "Invoices", "Rechnungen"});
        // The number picks the kind of document: 0 for invoices, 1 for quotes, 4 for order
        // confirmations. The last two pass an empty status, so a status in the arguments has no
        // effect on them.
        bladen = export_documenten(db, 0, in.van, in.tot, in.bedrijf, in.uitgebreid, in.status, in.geschreven);
    } else if (s == "offertes") {
        titel = tekst({"Offertes", "Quotes", "Angebote"});
        bladen = export_documenten(db, 1, in.van, in.tot, in.bedrijf, in.uitgebreid, {}, in.geschreven);
    } else if (s == "orders") {
        titel = tekst({"Orderbevestigingen", "Order confirmations", "Auftragsbestätigungen"});
        bladen = export_documenten(db, 4, in.van, in.tot, in.bedrijf, in.uitgebreid, {}, in.geschreven);
    } else if (s == "betalingen") {
        titel = tekst({"Betalingen", "Payments", "Zahlungen"});
        bladen = export_betalingen(db, in.van, in.tot, in.bedrijf, in.betaalwijze);
    } else if (s == "uitgaven") {
        titel = tekst({"Uitgaven", "Expenses", "Ausgaben"});
        bladen = export_uitgaven(db, in.van, in.tot, in.bedrijf);
    } else if (s == "uren") {
        titel = tekst({"Uren en ritten", "Hours and trips", "Stunden und Fahrten"});
        bladen = export_uren(db, in);
    } else {
        return fout("Export: onbekende soort '" + s + "'");
    }
    if (!bladen) return bladen;

    // Rows are added up over the sheets: two sheets of 10 and 25 rows give 35. This has to happen
    // before the sheets are moved into the answer.
    std::size_t aantal = 0;
    for (const auto& blad : *bladen)
        if (auto it = blad.find("rijen"); blad.is_object() && it != blad.end()) aantal += rijen_aantal(*it);
    std::string naam = titel, periode;
    if (met_periode) {
        naam += " " + in.van + " " + in.tot;
        periode = datum_lang(in.van) + " \u2013 " + datum_lang(in.tot);
    }
    return Json{{"naam", std::move(naam)}, {"bladen", std::move(*bladen)}, {"aantal", aantal}, {"periode", std::move(periode)}};
}

Uitkomst<Json> export_keuzes(Db& db) {
    auto bedrijf = bedrijven(db);
    if (!bedrijf) return fout("Export: " + bedrijf.error());

    auto wijzen = betaalwijzen_lezen(db);
    if (!wijzen) return fout("Export: " + wijzen.error());
    std::vector<std::string> namen = std::move(wijzen->namen);
    auto getypt = rijen_doorlopen(db,
                                  "SELECT DISTINCT trim(BedragVoldaanVia) FROM cardpayments WHERE trim(BedragVoldaanVia) <> '' "
                                  "ORDER BY 1",
                                  {}, [&](const Stmt& st) {
                                      // namen starts with the names from betaalwijzen_lezen and
                                      // grows here, so a payment's spelling is compared with those
                                      // and with the ones added before it. With "PIN" in the list
                                      // a stored "pin" adds nothing, though DISTINCT returns both.
                                      std::string t = waarde_tekst(sqlwaarde_json(st, 0));
                                      for (const auto& n : namen)
                                          if (gelijk_zonder_ascii_hoofdletters(n, t)) return;
                                      namen.push_back(std::move(t));
                                  });
    if (!getypt) return fout(getypt.error());

    Json jaren = Json::array();
    auto jr = rijen_doorlopen(db, "SELECT DISTINCT CAST(substr(CardDatum, 1, 4) AS INTEGER) FROM cards ORDER BY 1 DESC", {},
                              [&](const Stmt& st) {
                                  // A null CardDatum gives a null year, which is not of the
                                  // whole-number kind and is left out.
                                  if (st.soort(0) == Kolomsoort::geheel) jaren.push_back(st.geheel(0));
                              });
    if (!jr) return fout(jr.error());
    auto uren = uren_tabellen(db);
    if (!uren) return fout("Export: " + uren.error());

    return Json{{"bedrijven", std::move(*bedrijf)}, {"betaalwijzen", std::move(namen)}, {"jaren", std::move(jaren)},
                {"uren", *uren}};
}

}  // namespace vz
