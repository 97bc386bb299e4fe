/*
 * Builds the sheet of one document in the order labels, header fields, lines, switches. The labels
 * come first because the fields and the title take their texts from them; the lines are sorted
 * before the rows are made from them. The kind of slip decides along the way which address, fields
 * and blocks appear, and missing document data passes through as null or empty text.
 */
#include "etiketten/pakbonblad.h"

#include <string_view>

#include "kern/rijk.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr std::size_t HOOGUIT_VELDEN = 8;

Json teksten_array(const std::vector<std::string>& regels) {
    Json a = Json::array();
    for (const auto& r : regels) a.push_back(r);
    return a;
}

}  // namespace

// A missing member returns one shared static null, so the reference is valid either way; a found
// one points into obj and lasts as long as obj does.
const Json& pakbon_lid(const Json& obj, std::string_view sleutel) {
    static const Json niets;
    if (!obj.is_object()) return niets;
    auto i = obj.find(sleutel);
    return i == obj.end() ? niets : *i;
}

Json pakbon_gegevens(Db& db, const PakbonDocument& d, const PakbonOpties& o, const std::string& afgedrukt) {
    Json l = magazijnbon_teksten(db, d.taal_id, d.taal, d.gegevens, o.soort);
    const Json& doc = pakbon_lid(d.gegevens, "doc");

    Json velden = Json::array();
    velden.push_back({{"label", d.soortnaam}, {"waarde", d.nummer}});
    // A field shows only with a value; its label comes from the labels object.
    auto veld = [&](const char* label, std::string_view waarde) {
        waarde = witruimte_bijknippen(waarde);
        if (!waarde.empty()) velden.push_back({{"label", l[label]}, {"waarde", std::string(waarde)}});
    };
    auto doc_tekst = [&](std::string_view sleutel) -> std::string {
        const Json& w = pakbon_lid(doc, sleutel);
        return w.is_string() ? w.get<std::string>() : std::string();
    };
    veld("datum", doc_tekst("datum"));
    veld("kenmerk", doc_tekst("kenmerk"));
    veld("ordernummer", doc_tekst("ordernummer"));
    // A warehouse slip names the customer by the first line of the delivery address, the other
    // slips by customer number.
    if (o.magazijn()) veld("klant", d.afleveradres.empty() ? std::string() : d.afleveradres.front());
    else veld("klantnummer", std::to_string(d.klant));
    if (o.werk()) {
        veld("contact", d.contact);
        veld("telefoon", d.telefoon);
    }
    veld("verkoper", doc_tekst("verkoper"));
    // A full work slip has 1 + 3 + 1 + 2 + 1 = 8 fields, which just fits; the cut takes from the
    // end.
    if (velden.size() > HOOGUIT_VELDEN) velden.erase(velden.begin() + HOOGUIT_VELDEN, velden.end());

    // Sorted as a copy, because d is read-only here.
    std::vector<PakbonRegel> regels = d.regels;
    pakbon_regels_sorteren(regels, o.sortering);
    const PakbonWeergave w = o.weergave();
    Json rijen = Json::array();
    for (const auto& r : regels) rijen.push_back(pakbon_rij(r, w, d.factuur));

    Json blad = Json::object();
    blad["ch"] = d.handle;
    blad["soort"] = l["titel"];
    blad["nummer"] = d.nummer;
    blad["bedrijf"] = pakbon_lid(d.gegevens, "bedrijf");
    blad["logoKop"] = pakbon_lid(d.gegevens, "logoKop");
    blad["logoVoet"] = pakbon_lid(d.gegevens, "logoVoet");
    blad["afleveradres"] = teksten_array(d.afleveradres);
    blad["factuuradres"] = o.magazijn() ? Json::array() : teksten_array(d.factuuradres);
    blad["gegevens"] = std::move(velden);
    blad["intro"] = o.tekst.empty() ? std::string() : tekst_naar_rijk(o.tekst);
    blad["regels"] = std::move(rijen);
    blad["kolommen"] = pakbon_kolommen(regels, w, d.kolommen);
    blad["totaalAantal"] = pakbon_totaal_aantal(regels);
    blad["intern"] = o.magazijn();
    // One option serves two blocks: handtekening here on a packing slip, aftekenen below on a work
    // slip.
    blad["handtekening"] = o.soort == PakbonSoort::pakbon && o.handtekening;
    blad["vierkant"] = o.vierkant;
    blad["afgedrukt"] = afgedrukt;
    blad["vakjes"] = o.magazijn() || o.afvinken;
    blad["werkbon"] = o.werk();
    blad["opmerkingen"] = o.opmerkingen;
    blad["aftekenen"] = o.werk() && o.handtekening;
    // Moved last, since the fields and the title above still read from l.
    blad["l"] = std::move(l);
    return blad;
}

}  // namespace vz
