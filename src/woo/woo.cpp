#include "woo/woo.h"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "kern/argumenten.h"
#include "kern/rijk.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "woo/afhandelen.h"
#include "woo/bestellingen.h"
#include "woo/factureren.h"
#include "woo/instellingen.h"
#include "woo/logboek.h"
#include "woo/ophalen.h"
#include "woo/productacties.h"
#include "woo/testen.h"
#include "woo/winkel.h"
#include "woo/winkelproducten.h"

namespace vz {

namespace {


// What the sub-dispatcher reads for an opdracht before its handler.
enum class Leest : std::uint8_t { niets, bedrijf, bedrijf_alles, id, bedrijf_verplicht };

struct Ingang {
    std::string_view naam;
    Leest leest;
    bool vasthouden;  // the sub-dispatcher holds the lock for the handler
    bool woo_melding;  // a success adds the notice "woo" after the handler's own
    WooHandler handler;
};

// The fifteen opdrachten of the link.
constexpr Ingang OPDRACHTEN[] = {
    {"woo_testen", Leest::bedrijf, false, false, woo_testen},
    {"woo_opslaan", Leest::niets, false, true, woo_opslaan},
    {"woo_ophalen", Leest::bedrijf_alles, false, true, &woo_ophalen},
    {"woo_logboek", Leest::bedrijf, true, false, woo_logboek},
    {"woo_producten", Leest::niets, true, false, woo_producten},
    {"woo_bestelling", Leest::id, true, false, &woo_bestelling},
    {"woo_factureren", Leest::niets, false, false, woo_factureren},
    {"woo_afhandelen", Leest::niets, true, true, woo_afhandelen},
    {"woo_instellingen", Leest::niets, true, false, woo_instellingen},
    {"woo_bestellingen", Leest::niets, true, false, &woo_bestellingen},
    {"woo_klant_koppelen", Leest::niets, true, true, woo_klant_koppelen},
    {"woo_sleutels_wissen", Leest::bedrijf_verplicht, false, true, woo_sleutels_wissen},
    {"woo_product_koppelen", Leest::niets, true, true, woo_product_koppelen},
    {"woo_producten_voorbeeld", Leest::bedrijf, false, true, woo_producten_voorbeeld},
    {"woo_producten_uitvoeren", Leest::niets, false, true, woo_producten_uitvoeren},
};

// How many of the seven tables the file has. Names compare without regard to case, as
// SQLite's do.
constexpr std::string_view PROBE =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name COLLATE NOCASE IN ('woowinkels', "
    "'woobestellingen', 'woobestelregels', 'wooproducten', 'wooklanten', 'wootarieven', 'woologboek')";

// True when all seven are there; a probe that fails counts as not.
bool tabellen_er(Db& db) {
    auto s = db.prepare(PROBE);
    if (!s) return false;
    auto r = s->stap();
    return r && *r && s->geheel(0) == 7;
}

Uitkomst<Json> arm_woo(Opdracht& op) {
    auto u = woo_opdracht(op.staat, op.naam, op.args, op.aanroeper.naam, op.aanroeper.sessie, op.diensten.sleutelbos,
                          op.diensten.klok);
    if (!u) return fout(u.error());
    for (auto& m : u->meldingen) op.melden(std::move(m.soort), m.id, m.nieuw);
    return std::move(u->antwoord);
}

}  // namespace

Uitkomst<WooAntwoord> woo_opdracht(DatabaseStaat& staat, std::string_view naam, const Json& args,
                                   std::string_view door, std::string_view sessie, const Sleutelbos& bos,
                                   const Klok& klok) {
    // A name that is none of the fifteen is answered at once, before the lock and the tables.
    const Ingang* ingang = nullptr;
    for (const auto& i : OPDRACHTEN)
        if (i.naam == naam) ingang = &i;
    if (!ingang) return fout(onbekend_commando(naam));
    {
        auto slot = woo_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        if (!tabellen_er(staat.db)) return fout(woo_geen_tabel_melding());
    }
    WooAanvraag a{.staat = staat, .args = args, .bedrijf = arg_geheel_getal_optie(args, "bedrijf"),
                  .door = door, .sessie = sessie, .klok = klok, .bos = bos, .db = nullptr, .meldingen = {}};
    switch (ingang->leest) {
        case Leest::niets:
        case Leest::bedrijf:
            break;
        case Leest::bedrijf_alles:
            a.alles = args.is_object() && args.contains("alles") && args["alles"] == true;
            break;
        case Leest::id:
            if (auto id = arg_geheel_getal_optie(args, "id")) a.id = *id;
            else return fout(ontbreekt("id"));
            break;
        case Leest::bedrijf_verplicht:
            if (!a.bedrijf) return fout(ontbreekt("bedrijf"));
            break;
    }
    Uitkomst<Json> uit;
    if (ingang->vasthouden) {
        auto slot = woo_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        a.db = &staat.db;
        uit = ingang->handler(a);
    } else {
        uit = ingang->handler(a);
    }
    if (!uit) return fout(uit.error());
    WooAntwoord antwoord{std::move(*uit), std::move(a.meldingen)};
    if (ingang->woo_melding) antwoord.meldingen.push_back(Melding{"woo", 0, false});
    return antwoord;
}

void registreer_woo(ArmRegister& r) {
    r.voorvoegsel("woo_", arm_woo);
}

Uitkomst<StaatSlot> woo_vergrendelen(DatabaseStaat& staat) { return staat_vergrendelen(staat); }

WooAntwoord woo_met_wijziging(Json antwoord) { return WooAntwoord{std::move(antwoord), {Melding{"woo", 0, false}}}; }

std::string datumtijd_tekst() {
    std::time_t nu = std::time(nullptr);
    std::tm lokaal{};
    localtime_r(&nu, &lokaal);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &lokaal);
    return buf;
}

std::string woo_databasefout(std::string_view melding) { return "WooCommerce: " + std::string(melding); }
Fout woo_databasefout(const Fout& f) { return zelfde_soort(woo_databasefout(std::string_view(f)), f); }

std::string woo_bedrag_komma(double bedrag) {
    std::string s = fmt::format("{:.2f}", std::round(bedrag * 100.0) / 100.0);
    if (s == "-0.00") s = "0.00";
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

std::string woo_json_tekst(const Json& w) {
    if (w.is_number_integer() || w.is_number_unsigned()) return w.dump();
    if (w.is_number_float()) {
        double d = w.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return fmt::format("{:.0f}", d);
        return fmt::format("{}", d);
    }
    if (!w.is_string()) return {};
    return std::string(witruimte_bijknippen(w.get_ref<const std::string&>()));
}

std::string woo_winkeltekst(const Json& w) {
    std::string t = woo_json_tekst(w);
    if (t.find_first_of("&<") != std::string::npos) return rijk_naar_tekst(t);
    return t;
}

const Json& woo_veld(const Json& o, const char* k) {
    static const Json leeg;
    if (!o.is_object()) return leeg;
    auto i = o.find(k);
    return i == o.end() ? leeg : *i;
}

std::optional<std::string> woo_winkeldatum(const Json& w) {
    std::string t = woo_json_tekst(w);
    if (t.size() < 19) return std::nullopt;
    // The 19th byte must end a character: the next byte is no continuation byte.
    if (t.size() > 19 && (static_cast<unsigned char>(t[19]) & 0xC0) == 0x80) return std::nullopt;
    t.resize(19);
    for (char& c : t)
        if (c == 'T') c = ' ';
    std::tm tm{};
    const char* eind = strptime(t.c_str(), "%Y-%m-%d %H:%M:%S", &tm);
    if (!eind || *eind != '\0') return std::nullopt;
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return std::string(buf);
}

}  // namespace vz
