// The read sheets as the import screen gets them (kept apart from the dialogs so that a
// program that only reads workbooks links without the desktop layer).
#include "uitwissel/uitwisselscherm.h"

namespace vz {

namespace {

// Whether the reader cut the sheet, and by which of its limits: the screen says which.
void afkapping(Json& uit, const XlsxBlad& blad) {
    uit["afgekapt"] = blad.afgekapt();
    uit["afgekaptRijen"] = blad.rijen_afgekapt;
    uit["afgekaptKolommen"] = blad.kolommen_afgekapt;
}

}  // namespace

Json xlsxblad_json(const XlsxBlad& blad) {
    Json uit{{"naam", blad.naam}, {"rijen", blad.rijen}};
    afkapping(uit, blad);
    return uit;
}

Json xlsxblad_json(XlsxBlad&& blad) {
    Json rijen = Json::array();
    auto& lijst = rijen.get_ref<Json::array_t&>();
    lijst.reserve(blad.rijen.size());
    for (auto& r : blad.rijen) lijst.emplace_back(std::move(r));
    Json uit{{"naam", std::move(blad.naam)}, {"rijen", std::move(rijen)}};
    afkapping(uit, blad);
    return uit;
}

Json bladen_json(std::vector<XlsxBlad>&& bladen) {
    Json lijst = Json::array();
    for (auto& b : bladen) lijst.push_back(xlsxblad_json(std::move(b)));
    return Json{{"bladen", std::move(lijst)}};
}

}  // namespace vz
