/*
 * Carries out one run of slips on the desktop. It fetches the finished HTML with the suggested
 * file name, address and mail text in one reply from the routed opdracht pakbon_html, then hands
 * the HTML to the chosen output. A failure in fetching, converting or printing returns at once
 * with that step's text, so the order of the steps decides what has already been printed or
 * written. The two mail outputs first make a PDF in a mail folder; sending also reads it back and
 * passes it on inside the opdracht mail_versturen.
 */
#include "etiketten/pakbon_uitvoer.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "document/direct_document.h"
#include "kern/base64.h"
#include "mail/direct_mail.h"
#include "mail/mime.h"
#include "platform/bestanden.h"
#include "platform/pdf.h"
#include "platform/printer.h"
#include "platform/route.h"

namespace vz {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t HOOGUIT_KOPIEEN = 20;

// A missing key, another kind of value or a reply that is no object gives the empty text.
std::string tekstveld(const Json& j, const char* k) {
    return j.is_object() && j.contains(k) && j[k].is_string() ? j[k].get<std::string>() : std::string();
}

// The argument when it is given (also as the empty text), else the answer's value.
Uitkomst<std::string> argument_of(const DirectArgs& a, const char* sleutel, const Json& antwoord, const char* veld) {
    auto w = a.tekst_optie(sleutel);
    if (!w) return fout(w.error());
    // The outer value tells whether the argument was given: an empty aan stays empty, an absent
    // one takes the reply's email.
    return *w ? **w : tekstveld(antwoord, veld);
}

Uitkomst<std::string> bestand_lezen(const fs::path& pad) {
    // errno is cleared first, since a stream need not set it and a value left by an earlier call
    // would give the wrong reason. Where it stays 0, ENOENT or EIO stands in.
    errno = 0;
    std::ifstream in(pad, std::ios::binary);
    if (!in) return fout(pad.string() + ": " + systeemfout_tekst(errno ? errno : ENOENT));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fout(pad.string() + ": " + systeemfout_tekst(errno ? errno : EIO));
    return bytes;
}

Uitkomst<Json> pakbon_uitvoer(DirectContext& c) {
    std::vector<std::int64_t> handles;
    if (!c.args.waarde_optie("cardsHandles").is_null()) {
        auto h = c.args.gehelen("cardsHandles");
        if (!h) return fout(h.error());
        handles = std::move(*h);
    }
    auto via = c.args.tekst("via");
    if (!via) return fout(via.error());
    std::optional<std::uint64_t> kopieen;
    if (!c.args.waarde_optie("kopieen").is_null()) {
        auto k = c.args.natuurlijk("kopieen");
        if (!k) return fout(k.error());
        kopieen = *k;
    }

    Json verzoek = c.args.waarde_optie("opties");
    // The handles of the command replace a cardsHandles key inside opties.
    if (verzoek.is_object()) verzoek["cardsHandles"] = handles;
    auto antwoord = opdracht_route_uitvoeren(c.staat, "pakbon_html", verzoek);
    if (!antwoord) return fout(antwoord.error());
    const std::string html = tekstveld(*antwoord, "html");
    std::string bestandsnaam = tekstveld(*antwoord, "bestandsnaam");
    if (bestandsnaam.empty()) bestandsnaam = "Pakbon.pdf";

    if (*via == "pdf") {
        auto pad = pdf_opslaan_vragen(bestandsnaam);
        // Without a chosen path nothing is written and the reply is a null pad, not an error.
        if (!pad) return Json{{"pad", nullptr}};
        if (auto r = html_naar_pdf(html, *pad, false, std::nullopt, c.diensten.limieten); !r) return fout(r.error());
        (void)map_tonen_in_verkenner(*pad, false);
        return Json{{"pad", *pad}};
    }
    if (*via == "afdrukken") {
        // No number or 0 gives one copy, 3 gives 3 and 50 is cut to 20.
        const std::uint64_t n = !kopieen || *kopieen == 0 ? 1 : std::min(*kopieen, HOOGUIT_KOPIEEN);
        // Each copy is a job of its own; copies that came out before a failure stay printed.
        for (std::uint64_t i = 0; i < n; ++i)
            if (auto r = html_afdrukken(html, std::nullopt, std::nullopt, c.diensten.limieten); !r)
                return fout(r.error());
        return Json{{"afgedrukt", n}};
    }
    if (*via == "mail" || *via == "versturen") {
        auto map = mailmap_maken();
        if (!map) return fout(map.error());
        // Only the last part of the name counts: a name with a folder in it stays in the mail folder.
        fs::path naam = fs::path(bestandsnaam).filename();
        // A name ending in a separator has an empty last part, and . or .. would name a folder
        // instead of a file.
        if (naam.empty() || naam == "." || naam == "..") naam = "Pakbon.pdf";
        const fs::path pdf = *map / naam;
        if (auto r = html_naar_pdf(html, pdf.string(), false, std::nullopt, c.diensten.limieten); !r)
            return fout(r.error());
        auto aan = argument_of(c.args, "aan", *antwoord, "email");
        if (!aan) return fout(aan.error());
        auto onderwerp = argument_of(c.args, "onderwerp", *antwoord, "onderwerp");
        if (!onderwerp) return fout(onderwerp.error());
        auto tekst = argument_of(c.args, "tekst", *antwoord, "tekst");
        if (!tekst) return fout(tekst.error());
        // This way returns with the mail folder still in place; versturen goes on and removes it.
        if (*via == "mail") {
            auto eml = eml_maken(pdf.string(), *aan, *onderwerp, *tekst, {});
            if (!eml) return fout(eml.error());
            if (auto o = eml_openen(*eml); !o) return fout(o.error());
            return Json{{"aan", *aan}};
        }
        auto bytes = bestand_lezen(pdf);
        if (!bytes) return fout(bytes.error());
        // Once the PDF is in memory nothing of this sending stays on disk, whatever follows.
        std::error_code ec;
        // A failed removal lands in ec and does not stop the sending.
        fs::remove_all(*map, ec);
        // A run of several documents is sent under its first handle, or null when there are none.
        // The PDF travels as base64, as raw bytes do not fit in JSON text.
        return opdracht_route_uitvoeren(c.staat, "mail_versturen",
                                        Json{{"cardsHandle", handles.empty() ? Json(nullptr) : Json(handles.front())},
                                             {"aan", *aan},
                                             {"onderwerp", *onderwerp},
                                             {"tekst", *tekst},
                                             {"soort", 3},
                                             {"bijlageNaam", naam.string()},
                                             {"bijlage", base64_coderen(std::string_view(*bytes))}});
    }
    return fout("Onbekende uitvoer: " + *via);
}

}  // namespace

void registreer_direct_pakbon(DirectRegister& r) {
    // A dialog command: "pdf" asks where to save; the other ways only block.
    r.voeg_toe("pakbon_uitvoer", DirectSoort::Dialoog, pakbon_uitvoer, true);
}

}  // namespace vz
