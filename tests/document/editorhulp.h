// A document saved as the editor saves it when the user changed nothing: its stored header and
// lines sent back as they stand, through the editor's opdrachten.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "opdrachtframe.h"

namespace vz::test {

// The stored lines as the editor sends them when nobody touched them, from the answer of
// `factuur` opened for editing.
inline std::vector<Json> als_de_editor(const Json& open) {
    std::vector<Json> uit;
    const Json& cols = open["regels"]["columns"];
    for (const Json& rij : open["regels"]["rows"]) {
        Json r = Json::object();
        for (std::size_t i = 0; i < cols.size(); ++i) r[cols[i].get<std::string>()] = rij[i];
        uit.push_back({{"uniquePk", r["UniquePK"]}, {"herrekenen", false}, {"isDienst", r["IsDienst"] == 1},
                       {"isExport", r["IsExport"] == 1}, {"hoeveelheid", r["Hoeveelheid"]},
                       {"prijs", r["EenheidsPrijsExclBTW"]}, {"pct", r["EenheidsBtwPercentage"]}, {"korting", r["Korting"]},
                       {"omschrijving", r["Omschrijving"]}});
    }
    return uit;
}

// The stored header as the editor sends it when nobody touched it.
inline Json kop_als_de_editor(const Json& open) {
    const Json& k = open["kop"];
    const auto tekst = [&](const char* kolom) { return k[kolom].is_string() ? k[kolom] : Json(""); };
    const auto vlag = [&](const char* kolom) { return k[kolom] == 1; };
    return {{"datum", k["CardDatum"]},
            {"vervaldatum", tekst("VervalDatum")},
            {"kenmerk", tekst("KenmerkOpdrachtgever")},
            {"ordernummer", tekst("OrderNummer")},
            {"verkoper", tekst("VerkoperNaam")},
            {"intro", tekst("IntroTekst")},
            {"afsluit", tekst("AfsluitTekst")},
            {"verlegd", vlag("IsBtwVerlegd")},
            {"regelsIncl", vlag("IsShowCardLinesInclBTW")},
            {"factuurkorting", k["KortingOpTotaalBedrag"].is_number() ? k["KortingOpTotaalBedrag"] : Json(0)},
            {"factuurkortingIsBedrag", vlag("KortingOpTotaalBedragType")}};
}

// Opens the document for editing and saves it as it stands, with `kop` over the stored header
// where it says so; the save's answer.
inline Json ongewijzigd_opslaan(OpdrachtFrame& f, std::int64_t h, const Json& kop = Json::object()) {
    const Json open = f.vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}});
    if (!open.is_object()) return open;
    Json k = kop_als_de_editor(open);
    k.update(kop);
    return f.vraag("factuur_opslaan",
                   {{"cardsHandle", h}, {"versie", open["versie"]}, {"kop", k}, {"regels", Json(als_de_editor(open))}});
}

}  // namespace vz::test
