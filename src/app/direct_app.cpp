// The shell's own direct commands: call, herstart, map_tonen, logo_kies, bijlage_kies,
// bestanden_kies, link_openen, hulp_openen, nieuwe_versie, zoek_hoofd, verbinding and
// verbinding_modus (and, from app/direct_koppel.cpp, the pairing commands).
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "aantekeningen/aantekeningen_opdracht.h"
#include "app/hulp.h"
#include "app/opstart.h"
#include "kern/base64.h"
#include "kern/geheim.h"
#include "kern/kern.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "netwerk/werkplek.h"
#include "platform/bestanden.h"
#include "platform/dialogen.h"
#include "platform/http.h"
#include "platform/makerdienst.h"
#include "platform/omgeving.h"
#include "platform/route.h"
#include "platform/verbinding.h"
#include "uitwissel/tekens.h"
#include "vz/versie.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

constexpr Drietal MAP_BESTAAT_NIET{"De map {p} bestaat niet (meer).", "The folder {p} no longer exists.",
                                   "Der Ordner {p} existiert nicht (mehr)."};
constexpr Drietal GEEN_MOLLIE{"Dit is geen link van Mollie.", "This is not a Mollie link.", "Dies ist kein Mollie-Link."};
constexpr Drietal ONBEKEND_HULP{"Onbekend hulponderwerp.", "Unknown help topic.", "Unbekanntes Hilfethema."};
constexpr Drietal HULP_NIET_ONLINE{
    "De hulp voor dit scherm staat nog niet online. Kom je er niet uit? Mail naar {m}.",
    "The help for this screen is not online yet. Need help? Email {m}.",
    "Die Hilfe für diesen Bildschirm ist noch nicht online. Brauchen Sie Hilfe? Schreiben Sie an {m}."};
constexpr Drietal VERSIE_GEEN_VERBINDING{
    "Kan nu niet nagaan of er een nieuwe versie is: geen verbinding met de VELDORIX-dienst. Probeer het later opnieuw.",
    "Cannot check for a new version right now: no connection with the VELDORIX service. Please try again later.",
    "Derzeit kann nicht geprüft werden, ob es eine neue Version gibt: keine Verbindung zum VELDORIX-Dienst. Bitte "
    "versuchen Sie es später erneut."};
constexpr Drietal KOPPEL_EERST{"Koppel eerst met een hoofdcomputer.", "Link with a main computer first.",
                               "Koppeln Sie zuerst mit einem Hauptcomputer."};
constexpr Drietal ONBEKENDE_STAND{"onbekende stand {m}", "unknown mode {m}", "unbekannter Modus {m}"};

// The status of a HEAD request; none when no connection could be made at all.
std::optional<long> kop_status(const std::string& url) {
    HttpVerzoek v;
    v.methode = "HEAD";
    v.url = url;
    v.verbinden = std::chrono::milliseconds(4000);
    v.totaal = std::chrono::milliseconds(8000);
    auto a = http_verzoek(v);
    if (!a) return std::nullopt;
    return a->status;
}

bool ontbreekt(const std::string& url) {
    auto s = kop_status(url);
    return s && (*s == 404 || *s == 410);
}

Uitkomst<Json> versie_nagaan() {
    auto a = maker_dienst_posten(
        Json{{"action", "nieuwste_versie"}, {"versie", std::string(PROGRAMMA_VERSIE) + ".ZEV"}}.dump(),
        "application/json", std::chrono::milliseconds(5000), std::chrono::milliseconds(10000),
        {{"Accept", "application/json"}});
    if (!a) return fout(a.error());
    if (a->status < 200 || a->status >= 300) return fout("HTTP " + std::to_string(a->status));
    Json j = Json::parse(a->inhoud, nullptr, false);
    if (j.is_discarded()) return fout("geen JSON");
    return j;
}

Uitkomst<Json> openen(const std::string& url, const char* antwoord) {
    // A help base of this computer (a stand-in) may be plain http.
    if (auto r = url_in_browser_openen(url, omgevingswaarde("VELDORIX_HULP_BASIS").has_value()); !r)
        return fout(r.error());
    return Json(antwoord);
}

Uitkomst<Json> hulp_openen(DirectContext& c) {
    auto onderwerp = c.args.tekst_optie("onderwerp");
    if (!onderwerp) return fout(onderwerp.error());
    auto anker = c.args.tekst_optie("anker");
    if (!anker) return fout(anker.error());
    auto terug = c.args.tekst_optie("terug");
    if (!terug) return fout(terug.error());
    std::string o = onderwerp->value_or(""), a = anker->value_or(""), t = terug->value_or("");
    if (!hulponderwerp_geldig(o) || !hulponderwerp_geldig(a) || !hulponderwerp_geldig(t))
        return fout(std::string(tekst(ONBEKEND_HULP)));
    if (!o.empty()) {
        std::string pagina = hulp_basis(o);
        if (!ontbreekt(pagina)) return openen(a.empty() ? pagina : pagina + "#" + a, "pagina");
        if (!t.empty() && t != o) {
            std::string terugpagina = hulp_basis(t);
            auto s = kop_status(terugpagina);
            if (s && *s != 404 && *s != 410) return openen(terugpagina, "terug");
        }
    }
    if (ontbreekt(hulp_overzicht())) return fout(tekst_format(HULP_NIET_ONLINE, {{"m", HULP_EMAIL}}));
    return openen(hulp_overzicht(), "overzicht");
}

Uitkomst<Json> nieuwe_versie(DirectContext& c) {
    auto actie = c.args.tekst("actie");
    if (!actie) return fout(actie.error());
    if (*actie == "start") {
        auto d = versie_nagaan();
        return versie_antwoord(d ? *d : Json(), PROGRAMMA_VERSIE, false);
    }
    if (*actie == "controle") {
        auto d = versie_nagaan();
        if (!d) return fout(std::string(tekst(VERSIE_GEEN_VERBINDING)));
        return versie_antwoord(*d, PROGRAMMA_VERSIE, true);
    }
    if (*actie == "download") {
        if (auto r = url_in_browser_openen(DOWNLOAD_PAGINA); !r) return fout(r.error());
        return Json();
    }
    return fout("Onbekende actie: " + *actie);
}

Uitkomst<Json> map_tonen(DirectContext& c) {
    auto pad = c.args.tekst("pad");
    if (!pad) return fout(pad.error());
    struct stat st {};
    bool bestaat = ::stat(pad->c_str(), &st) == 0;
    if (bestaat && S_ISREG(st.st_mode)) {
        if (auto r = map_tonen_in_verkenner(*pad, true); !r) return fout(r.error());
        return Json();
    }
    if (bestaat && S_ISDIR(st.st_mode)) {
        if (auto r = map_tonen_in_verkenner(*pad, false); !r) return fout(r.error());
        return Json();
    }
    return fout(tekst_format(MAP_BESTAAT_NIET, {{"p", *pad}}));
}

// A chosen file as {naam, grootte, data} (its bytes in base64), or the reason it could not be
// read. A file larger than `grens` bytes is not read and comes without `data`: the page that
// set the limit refuses it with its own message, and no file of gigabytes crosses to the page
// for that. The name's bytes that are no UTF-8 are replaced, so that the answer can be sent.
Uitkomst<Json> bestand_lezen(const std::string& pad, std::optional<std::uint64_t> grens) {
    Json uit = {{"naam", utf8_gerepareerd(fs::path(pad).filename().string())}};
    std::error_code ec;
    auto grootte = fs::file_size(pad, ec);
    if (ec) return fout(pad + ": " + systeemfout_tekst(ec.value()));
    uit["grootte"] = grootte;
    if (grens && grootte > *grens) return uit;
    std::ifstream in(pad, std::ios::binary);
    std::ostringstream s;
    if (in) s << in.rdbuf();
    if (!in || in.bad()) return fout(pad + ": " + systeemfout_tekst(errno ? errno : EIO));
    uit["data"] = base64_coderen(s.str());
    return uit;
}

// The file chosen in the open dialog as {naam, grootte, data}, null when the user cancelled,
// or the reason it could not be read.
Uitkomst<Json> gekozen_bestand(const std::string& titel, const std::vector<Bestandsfilter>& filters) {
    auto pad = bestand_kiezen(titel, filters);
    if (!pad) return Json();
    return bestand_lezen(*pad, std::nullopt);
}

Uitkomst<Json> logo_kies(DirectContext&) {
    std::vector<Bestandsfilter> filters = {
        {std::string(tekst({"Afbeeldingen", "Images", "Bilder"})), "*.png;*.jpg;*.jpeg;*.gif;*.svg;*.webp;*.bmp"},
        filter_alle_bestanden(),
    };
    return gekozen_bestand(std::string(tekst({"Logo kiezen", "Choose logo", "Logo wählen"})), filters);
}

// An attachment for a mail, of any type, in the program's own open dialog.
Uitkomst<Json> bijlage_kies(DirectContext&) {
    return gekozen_bestand(std::string(tekst({"Bijlage kiezen", "Choose attachment", "Anhang wählen"})),
                           {filter_alle_bestanden()});
}

// The files a screen takes, chosen in the program's own open dialog: the page gives the title
// and its file types in its language ({naam, patronen} with the patterns separated by ";"),
// "Alle bestanden" comes last; with `meerdere` several at once. Answers the files in the
// dialog's order as bestand_lezen gives them (`grens` in bytes), null when the user cancelled,
// or the reason the first unreadable file could not be read.
Uitkomst<Json> bestanden_kies(DirectContext& c) {
    auto titel = c.args.tekst("titel");
    if (!titel) return fout(titel.error());
    auto meerdere = c.args.waarheid_optie("meerdere");
    if (!meerdere) return fout(meerdere.error());
    auto grens = c.args.geheel_optie("grens");
    if (!grens) return fout(grens.error());
    if (*grens && **grens < 0) return fout(c.args.verkeerd("grens", "negative"));
    std::vector<Bestandsfilter> filters;
    Json f = c.args.waarde_optie("filters");
    if (!f.is_null() && !f.is_array()) return fout(c.args.verkeerd("filters", "not an array"));
    for (const auto& een : f.is_array() ? f : Json::array()) {
        if (!een.is_object() || !een.contains("naam") || !een["naam"].is_string() || !een.contains("patronen") ||
            !een["patronen"].is_string())
            return fout(c.args.verkeerd("filters", "each a {naam, patronen} of texts"));
        filters.push_back({een["naam"].get<std::string>(), een["patronen"].get<std::string>()});
    }
    filters.push_back(filter_alle_bestanden());
    std::optional<std::uint64_t> max;
    if (*grens) max = static_cast<std::uint64_t>(**grens);
    std::vector<std::string> paden;
    if (meerdere->value_or(false)) {
        auto p = bestanden_kiezen(*titel, filters);
        if (!p) return Json();
        paden = std::move(*p);
    } else {
        auto p = bestand_kiezen(*titel, filters);
        if (!p) return Json();
        paden.push_back(std::move(*p));
    }
    Json uit = Json::array();
    for (const auto& pad : paden) {
        auto b = bestand_lezen(pad, max);
        if (!b) return fout(b.error());
        uit.push_back(std::move(*b));
    }
    return uit;
}

Uitkomst<Json> link_openen(DirectContext& c) {
    auto url = c.args.tekst("url");
    if (!url) return fout(url.error());
    if (!mollie_link_toegestaan(*url)) return fout(std::string(tekst(GEEN_MOLLIE)));
    if (auto r = url_in_browser_openen(*url); !r) return fout(r.error());
    return Json();
}

// The notices of a change this window made go to its own screens as a delivery of the event
// pump does, before the answer: the ring tells every other session, and the pump passes over
// those of this session, which the window has had already this way. The page handles the
// delivery as it comes, so a list follows the change before the screen that made it goes on.
void eigen_meldingen_sturen(DirectContext& c, const std::vector<Melding>& gemeld) {
    if (gemeld.empty() || !c.toepassing) return;
    Json events = Json::array();
    for (const auto& m : gemeld)
        events.push_back(Wijziging{m.soort, m.id, m.nieuw, c.staat->aanroeper.naam, c.staat->aanroeper.sessie}.naar_json());
    c.toepassing->gebeurtenis_sturen("veldorix", {{"soort", "events"}, {"eigen", true}, {"events", std::move(events)}});
}

Uitkomst<Json> call(const ArmRegister& arms, const Diensten& diensten, DirectContext& c) {
    auto cmd = c.args.tekst("cmd");
    if (!cmd) return fout(cmd.error());
    // Read in place: the arguments of a large call are not copied on their way to the arm.
    const Json& alle = c.args.ruw();
    auto gevonden = alle.find("args");
    if (gevonden == alle.end()) return fout(c.args.ontbreekt("args"));
    const Json* args = &*gevonden;
    // A secret opdracht marks the rest of this task: its answer on its way to the page and
    // the request's arguments, freed after it, are overwritten too.
    if (aantekeningen_geheim(*cmd)) geheim_taak_markeren();
    // The command core's task frame: log lines, the request's language, an escaped
    // exception turned into a text; the road inside it is this computer's database, the
    // main computer, or the reason why neither is there.
    if (c.staat->database) {
        std::vector<Melding> gemeld;
        auto uit = opdracht_taak(arms, diensten, *c.staat->database, c.staat->aanroeper, *cmd, *args, c.taal, &gemeld);
        eigen_meldingen_sturen(c, gemeld);
        return uit;
    }
    return opdracht_taak_via(*cmd, c.taal, [&] { return opdracht_route_uitvoeren(c.staat, *cmd, *args); });
}

// The program entry hands every command the application state, not only platform's part.
AppStaat& app_staat(DirectContext& c) { return dynamic_cast<AppStaat&>(*c.staat); }


Uitkomst<Json> verbinding(DirectContext& c, const OpstartHaken& haken) {
    AppStaat& s = app_staat(c);
    auto taal = c.args.tekst_optie("taal");
    if (!taal) return fout(taal.error());
    if (*taal) {
        Taal t = taal_code(**taal);
        standaard_taal_zetten(t);
        bool veranderd = false;
        (void)config_wijzigen(s, [&](Config& k) {
            if (k.taal == code_van_taal(t)) return false;
            k.taal = code_van_taal(t);
            veranderd = true;
            return true;
        });
        if (veranderd && c.toepassing) c.toepassing->titel_zetten(met_taal(t, [&] { return venstertitel(s.modus); }));
    }
    Config k = s.config_kopie();
    Json uit = {{"modus", s.modus}, {"naam", s.aanroeper.naam}};
    uit["fout"] = s.reden ? Json(geen_gegevens_reden(s.reden)) : Json();
    uit["hoofd"] = k.hoofd ? Json{{"naam", k.hoofd->naam}, {"adres", k.hoofd->adres}} : Json();
    if (s.db_weg) {
        const DbWeg& w = *s.db_weg;
        fs::path map = fs::path(w.pad).parent_path();
        Json weg = {{"pad", w.pad}, {"map", map.empty() ? Json() : Json(map.string())},
                    {"mapBestaat", !map.empty() && fs::is_directory(map)},
                    {"nieuw", w.nieuw ? Json(*w.nieuw) : Json()}, {"vast", databasepad_uit_omgeving().has_value()}};
        Json vorige;
        std::ifstream in(fs::path(s.gegevensmap) / "database.json");
        if (in) {
            std::ostringstream b;
            b << in.rdbuf();
            Json d = Json::parse(b.str(), nullptr, false);
            if (d.is_object() && d.contains("vorige") && d["vorige"].is_string()) {
                std::string v = d["vorige"];
                std::error_code ec;
                if (fs::is_regular_file(v, ec) && v != w.pad) vorige = v;
            }
        }
        weg["vorige"] = vorige;
        uit["dbWeg"] = weg;
    }
    if (haken.verbinding_aanvullen) haken.verbinding_aanvullen(s, uit);
    if (s.hoofd) {
        // The route in use now, as the last request went: the stored flag follows it only when
        // the event pump gets round to writing it.
        uit["via"] = s.hoofd->via_internet() ? "internet" : "netwerk";
        uit["relayBekend"] = k.hoofd && k.hoofd->relay.has_value();
        std::lock_guard l(s.offline_slot);
        uit["offline"] = s.offline_tekst.value_or("");
    }
    if (s.database) {
        Json sessies = Json::array();
        for (const auto& i : sessie_register(*s.database).sessies()) sessies.push_back(i.naar_json());
        uit["sessies"] = sessies;
        uit["eigenSessie"] = s.aanroeper.sessie;
    }
    return uit;
}

Uitkomst<Json> verbinding_modus(DirectContext& c) {
    AppStaat& s = app_staat(c);
    auto modus = c.args.tekst("modus");
    if (!modus) return fout(modus.error());
    if (!(s.modus == "werkplek" && *modus == "alleen"))
        if (auto r = rechten_eis(s, "beheer"); !r) return fout(r.error());
    std::optional<std::string> melding;
    auto r = config_wijzigen(s, [&](Config& k) {
        if (*modus == "werkplek" && !k.hoofd) {
            melding = std::string(tekst(KOPPEL_EERST));
            return false;
        }
        if (*modus != "hoofd" && *modus != "alleen" && *modus != "werkplek") {
            melding = tekst_format(ONBEKENDE_STAND, {{"m", *modus}});
            return false;
        }
        k.modus = *modus;
        return true;
    });
    if (melding) return fout(*melding);
    if (!r) return fout(r.error());
    return Json();
}

}  // namespace

void registreer_direct_app(DirectRegister& r, const ArmRegister& arms, const Diensten& diensten,
                           const OpstartHaken& haken) {
    r.voeg_toe("call", DirectSoort::Blokkerend, [&arms, &diensten](DirectContext& c) { return call(arms, diensten, c); }, true);
    r.voeg_toe("herstart", DirectSoort::Inline, [](DirectContext& c) -> Uitkomst<Json> {
        if (c.toepassing) c.toepassing->herstarten();
        return fout("herstart mislukt");
    });
    r.voeg_toe("map_tonen", DirectSoort::Synchroon, map_tonen);
    r.voeg_toe("logo_kies", DirectSoort::Dialoog, logo_kies);
    r.voeg_toe("bijlage_kies", DirectSoort::Dialoog, bijlage_kies, true);
    r.voeg_toe("bestanden_kies", DirectSoort::Dialoog, bestanden_kies, true);
    r.voeg_toe("link_openen", DirectSoort::Inline, link_openen, true);
    r.voeg_toe("hulp_openen", DirectSoort::Blokkerend, hulp_openen, true);
    r.voeg_toe("nieuwe_versie", DirectSoort::Blokkerend, nieuwe_versie, true);
    r.voeg_toe("zoek_hoofd", DirectSoort::Blokkerend, [&haken](DirectContext&) -> Uitkomst<Json> {
        // No main computer answering, or a search that failed, is an empty list.
        try {
            auto& zoek = haken.zoek_hoofd;
            Json lijst = zoek ? zoek() : Json::array();
            return lijst.is_array() ? lijst : Json::array();
        } catch (...) {
            return Json::array();
        }
    });
    r.voeg_toe("verbinding", DirectSoort::Synchroon, [&haken](DirectContext& c) { return verbinding(c, haken); });
    r.voeg_toe("verbinding_modus", DirectSoort::Synchroon, verbinding_modus, true);
    registreer_direct_koppel(r, haken);
}

}  // namespace vz
