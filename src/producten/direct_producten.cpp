/*
 * Carries out the actions on product images and product sets that end in a file, a file manager, a
 * mail or a save dialog. A handler checks its arguments, fetches the data with
 * opdracht_route_uitvoeren under a command name that arms_producten.cpp registers, and hands the
 * result on. The image handlers all rely on beeld_ophalen; opening and saving reach it through
 * productafbeelding_naar_bestand.
 */
#include "producten/direct_producten.h"

#include <chrono>

#include "kern/base64.h"
#include "kern/taal.h"
#include "platform/bestanden.h"
#include "platform/mappen.h"
#include "platform/route.h"
#include "platform/tijdelijk.h"
#include "producten/productafbeeldingen.h"
#include "producten/afbeeldingen.h"
#include "uitwissel/uitwisselscherm.h"

namespace vz {

namespace {

constexpr Drietal M_GEEN_EML{"Een mail klaarzetten in het mailprogramma kan pas als het mailen is ingericht.",
                             "A mail can be prepared in the mail program only once mail has been set up.",
                             "Eine Mail kann erst im Mailprogramm vorbereitet werden, wenn der Mailversand "
                             "eingerichtet ist."};

// naam already ends in an extension that fits the image type, so it serves as a file name as it
// stands.
struct Beeld {
    std::string naam;
    std::vector<std::uint8_t> bytes;
};

// The image through the routing: its bytes and the name it is written under.
Uitkomst<Beeld> beeld_ophalen(const std::shared_ptr<PlatformStaat>& staat, std::int64_t id) {
    auto a = opdracht_route_uitvoeren(staat, "productafbeelding", Json{{"id", id}});
    if (!a) return fout(a.error());
    // A missing or non-string field reads as "", so an answer of another shape does not throw
    // here.
    auto veld = [&](const char* k) {
        return a->is_object() && a->contains(k) && (*a)[k].is_string() ? (*a)[k].get<std::string>() : std::string{};
    };
    std::string mime = veld("mime");
    // With no type given the image counts as a jpeg: "foto.png" would then be written as
    // "foto.png.jpg".
    if (mime.empty()) mime = "image/jpeg";
    auto bytes = base64_decoderen(veld("data"));
    if (!bytes) return fout(bytes.error());
    return Beeld{afbeelding_naam_met_soort(veld("naam"), mime), std::move(*bytes)};
}

Uitkomst<Json> afbeelding_open(DirectContext& c) {
    auto id = c.args.geheel("id");
    if (!id) return fout(id.error());
    auto map = tijdelijke_map("afbeeldingen");
    if (!map) return fout(map.error());
    // A subfolder per id keeps two images with the same name from sharing one path.
    auto pad = productafbeelding_naar_bestand(c.staat, *id, *map / std::to_string(*id), false);
    if (!pad) return fout(pad.error());
    // Showing the file is the whole task here, so a failure is answered, unlike in
    // afbeelding_bewaar.
    if (auto r = map_tonen_in_verkenner(*pad, false); !r) return fout(r.error());
    return Json(nullptr);
}

Uitkomst<Json> afbeelding_bewaar(DirectContext& c) {
    auto id = c.args.geheel("id");
    if (!id) return fout(id.error());
    auto map = downloadmap();
    if (!map) return fout(map.error());
    auto pad = productafbeelding_naar_bestand(c.staat, *id, *map, true);
    if (!pad) return fout(pad.error());
    (void)map_tonen_in_verkenner(*pad, true);  // the file is saved even when no file manager starts
    return Json(*pad);
}

Uitkomst<Json> afbeelding_eml(DirectContext& c) {
    auto id = c.args.geheel("id");
    if (!id) return fout(id.error());
    AfbeeldingEml m;
    // Each key is paired with the member it fills; an absent text becomes "".
    for (auto [sleutel, doel] : {std::pair{"aan", &m.aan}, {"onderwerp", &m.onderwerp}, {"tekst", &m.tekst}}) {
        auto t = c.args.tekst_optie(sleutel);
        if (!t) return fout(t.error());
        *doel = t->value_or("");
    }
    // The image is fetched before the mail service is looked up, so an error in fetching it is
    // reported first.
    auto beeld = beeld_ophalen(c.staat, *id);
    if (!beeld) return fout(beeld.error());
    const auto& buren = c.diensten.productafbeelding;
    if (!buren || !buren->eml) return fout(std::string(tekst(M_GEEN_EML)));
    m.naam = std::move(beeld->naam);
    m.bytes = std::move(beeld->bytes);
    return buren->eml(c, m);
}

Uitkomst<Json> set_excel(DirectContext& c) {
    auto id = c.args.geheel("id");
    if (!id) return fout(id.error());
    // The same name serves in both registers: this handler shows the dialog, the routed command
    // supplies the workbook.
    auto werkmap = opdracht_route_uitvoeren(c.staat, "productset_excel", Json{{"id", *id}});
    if (!werkmap) return fout(werkmap.error());
    std::string naam = werkmap->is_object() && werkmap->contains("naam") && (*werkmap)["naam"].is_string()
                           ? (*werkmap)["naam"].get<std::string>()
                           : std::string("Productset");
    auto pad = excel_opslaan_dialoog(naam, *werkmap);
    if (!pad) return fout(pad.error());
    // No path from the dialog is a valid outcome and answers null, not an error.
    return *pad ? Json(**pad) : Json(nullptr);
}

}  // namespace

Uitkomst<std::string> productafbeelding_naar_bestand(const std::shared_ptr<PlatformStaat>& staat, std::int64_t id,
                                                     const std::filesystem::path& map, bool uniek) {
    auto beeld = beeld_ophalen(staat, id);
    if (!beeld) return fout(beeld.error());
    return bestand_schrijven(map.string(), beeld->naam, beeld->bytes, uniek);
}


// set_excel is the one that waits on a save dialog, hence its own DirectSoort.
void registreer_direct_producten(DirectRegister& r) {
    r.voeg_toe("productafbeelding_open", DirectSoort::Blokkerend, afbeelding_open, true);
    r.voeg_toe("productafbeelding_bewaar", DirectSoort::Blokkerend, afbeelding_bewaar, true);
    r.voeg_toe("productafbeelding_eml", DirectSoort::Blokkerend, afbeelding_eml, true);
    r.voeg_toe("productset_excel", DirectSoort::Dialoog, set_excel, true);
}

}  // namespace vz
