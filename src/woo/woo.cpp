/*
 * Registers the commands of the shop link and holds the small helpers its other code shares. The
 * registration ties a command name to its arguments, lock form, tables, notices and handler; most
 * changing commands are wrapped so that success also announces "woo". The JSON helpers build on
 * each other: woo_veld finds a field or gives null, woo_json_tekst makes text of it, and names and
 * dates are refined from that text. None of them throws for a missing field; they answer with an
 * empty value.
 */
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

// A success adds the notice "woo" after the handler's own: the screens of the link read again.
Arm met_woo_melding(Uitkomst<Json> (*handler)(Opdracht&)) {
    // The lambda copies the function pointer, so it stays valid after this function returns. The
    // answer of the handler passes through unchanged, and an error sends no notice from here.
    return [handler](Opdracht& op) -> Uitkomst<Json> {
        auto uit = handler(op);
        if (uit) op.melden("woo", 0);
        return uit;
    };
}

}  // namespace

WooAanvraag woo_aanvraag(Opdracht& op) {
    // Designated initialisers must follow the order in which WooAanvraag declares its members;
    // moving a member there means moving it here.
    return WooAanvraag{.staat = op.staat,
                       .args = op.args,
                       .bedrijf = op.geheel_optie("bedrijf"),
                       .door = op.aanroeper.naam,
                       .sessie = op.aanroeper.sessie,
                       .klok = op.diensten.klok,
                       .bos = op.diensten.sleutelbos,
                       .meldingen = op.meldingen};
}

// In this list the commands with Slotvorm::fase are the same ones that ask for the sleutelbos.
// woo_producten_voorbeeld shows that form: it takes the lock itself once the shop has answered. A
// Slotvorm::handler command such as woo_product_koppelen goes straight to op.db(). Handlers
// wrapped in met_woo_melding also name "woo" under .meldingen, so keep the two together when
// adding one.
void registreer_woo(ArmRegister& r) {
    using F = Foutsoort;
    r.opdracht({.naam = "woo_testen",
                .args = {arg::geheel_optie("bedrijf")},
                .slot = Slotvorm::fase,
                .tabellen = {"woowinkels", "woologboek"},
                .fouten = {F::buitendienst},
                .sleutelbos = true,
                .arm = woo_testen});
    r.opdracht({.naam = "woo_opslaan",
                .args = {arg::geheel_strikt("bedrijf"), arg::tekst_optie("url"), arg::tekst_optie("sleutel"),
                         arg::tekst_optie("geheim"), arg::lijst_optie("teFactureren"), arg::tekst_optie("factuurDatum"),
                         arg::tekst_optie("bestellingenVanaf"), arg::waarde_optie("prijzenInclBtw"),
                         arg::waarde_optie("klantenAanmaken")},
                .slot = Slotvorm::fase,
                .tabellen = {"woowinkels", "woologboek"},
                .meldingen = {"woo"},
                .fouten = {F::buitendienst},
                .sleutelbos = true,
                .arm = met_woo_melding(woo_opslaan)});
    r.opdracht({.naam = "woo_ophalen",
                .args = {arg::geheel_optie("bedrijf"), arg::vlag("alles")},
                .slot = Slotvorm::fase,
                .tabellen = {"woowinkels", "woobestellingen", "woobestelregels", "wooklanten", "wootarieven",
                             "woologboek"},
                .meldingen = {"woo"},
                .fouten = {F::buitendienst},
                .sleutelbos = true,
                .arm = met_woo_melding(woo_ophalen)});
    r.opdracht({.naam = "woo_logboek",
                .args = {arg::geheel_optie("bedrijf")},
                .slot = Slotvorm::handler,
                .tabellen = {"woowinkels", "woologboek"},
                .arm = woo_logboek});
    r.opdracht({.naam = "woo_producten",
                .args = {arg::geheel_optie("bedrijf")},
                .slot = Slotvorm::handler,
                .tabellen = {"woowinkels", "wooproducten"},
                .arm = woo_producten});
    r.opdracht({.naam = "woo_bestelling",
                .args = {arg::geheel_strikt("id")},
                .slot = Slotvorm::handler,
                .tabellen = {"woowinkels", "woobestellingen", "woobestelregels", "wooklanten", "wootarieven",
                             "wooproducten"},
                .arm = woo_bestelling});
    r.opdracht({.naam = "woo_factureren",
                .args = {arg::waarde_optie("ids"), arg::geheel_optie("klantId")},
                .slot = Slotvorm::handler,
                .tabellen = {"woowinkels", "woobestellingen", "woobestelregels", "wooklanten", "wootarieven",
                             "wooproducten", "woologboek"},
                .meldingen = {"factuur", "klant", "woo"},
                .arm = woo_factureren});
    r.opdracht({.naam = "woo_afhandelen",
                .args = {arg::waarde_optie("ids"), arg::waarde_optie("afgehandeld")},
                .slot = Slotvorm::handler,
                .tabellen = {"woowinkels", "woobestellingen", "woologboek"},
                .meldingen = {"woo"},
                .arm = met_woo_melding(woo_afhandelen)});
    r.opdracht({.naam = "woo_instellingen",
                .slot = Slotvorm::fase,
                .tabellen = {"woowinkels"},
                .sleutelbos = true,
                .arm = woo_instellingen});
    r.opdracht({.naam = "woo_bestellingen",
                .args = {arg::geheel_optie("bedrijf"), arg::tekst_optie("filter")},
                .slot = Slotvorm::handler,
                .tabellen = {"woowinkels", "woobestellingen"},
                .arm = woo_bestellingen});
    r.opdracht({.naam = "woo_klant_koppelen",
                .args = {arg::geheel_strikt("id"), arg::geheel_strikt("klantId")},
                .slot = Slotvorm::handler,
                .tabellen = {"woowinkels", "woobestellingen", "woobestelregels", "wooklanten", "wootarieven",
                             "wooproducten", "woologboek"},
                .meldingen = {"woo"},
                .arm = met_woo_melding(woo_klant_koppelen)});
    r.opdracht({.naam = "woo_sleutels_wissen",
                .args = {arg::geheel_strikt("bedrijf")},
                .slot = Slotvorm::fase,
                .tabellen = {"woowinkels", "woologboek"},
                .meldingen = {"woo"},
                .sleutelbos = true,
                .arm = met_woo_melding(woo_sleutels_wissen)});
    // productId is optional because leaving it out means unlinking. The handler reads rij without
    // a check of its own and leans on the strict argument declared here.
    r.opdracht({.naam = "woo_product_koppelen",
                .args = {arg::geheel_strikt("rij"), arg::geheel_optie("productId")},
                .slot = Slotvorm::handler,
                .tabellen = {"woowinkels", "wooproducten", "woologboek"},
                .meldingen = {"woo"},
                .arm = met_woo_melding(woo_product_koppelen)});
    // Lists a notice and the log although it sounds like a mere preview: it stores the fetched
    // products and can link them by SKU.
    r.opdracht({.naam = "woo_producten_voorbeeld",
                .args = {arg::geheel_optie("bedrijf")},
                .slot = Slotvorm::fase,
                .tabellen = {"woowinkels", "wooproducten", "woologboek"},
                .meldingen = {"woo"},
                .fouten = {F::buitendienst},
                .sleutelbos = true,
                .arm = met_woo_melding(woo_producten_voorbeeld)});
    r.opdracht({.naam = "woo_producten_uitvoeren",
                .args = {arg::waarde_optie("acties"), arg::geheel_optie("bedrijf")},
                .slot = Slotvorm::fase,
                .tabellen = {"woowinkels", "wooproducten", "woologboek"},
                .meldingen = {"product", "woo"},
                .fouten = {F::buitendienst},
                .sleutelbos = true,
                .arm = met_woo_melding(woo_producten_uitvoeren)});
}

// The caller keeps the returned slot in a local variable for as long as it works on staat.db, and
// takes it only after the network requests.
Uitkomst<StaatSlot> woo_vergrendelen(DatabaseStaat& staat) { return staat_vergrendelen(staat); }

// Local time as 19 characters with fixed-width fields from year down to second, so these texts
// sort and compare in order of time. localtime_r fills a struct of the caller, where localtime
// would share one between threads.
std::string datumtijd_tekst() {
    std::time_t nu = std::time(nullptr);
    std::tm lokaal{};
    localtime_r(&nu, &lokaal);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &lokaal);
    return buf;
}

std::string woo_databasefout(std::string_view melding) { return "WooCommerce: " + std::string(melding); }
// The explicit std::string_view selects the overload above; passing f itself would call this
// function again without end. zelfde_soort takes f along, so the prefixed message is still tied to
// the original error.
Fout woo_databasefout(const Fout& f) { return zelfde_soort(woo_databasefout(std::string_view(f)), f); }

// Two decimals with a comma and no thousands separator: 1234.5 becomes "1234,50". An amount such
// as -0.004 rounds to negative zero and would print as "-0.00", so the sign is removed before the
// comma goes in.
std::string woo_bedrag_komma(double bedrag) {
    std::string s = fmt::format("{:.2f}", std::round(bedrag * 100.0) / 100.0);
    if (s == "-0.00") s = "0.00";
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

// Accepts a value whether the shop sends it as a number or as a string: 12 and " 12 " both give
// "12". Null, booleans, lists and objects give an empty text.
std::string woo_json_tekst(const Json& w) {
    if (w.is_number_integer() || w.is_number_unsigned()) return w.dump();
    if (w.is_number_float()) {
        double d = w.get<double>();
        // A whole number that arrives as a float is written without decimals or exponent: 12.0
        // gives "12". From 1e15 on, and for fractions, the shortest form of fmt is used.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return fmt::format("{:.0f}", d);
        return fmt::format("{}", d);
    }
    if (!w.is_string()) return {};
    return std::string(witruimte_bijknippen(w.get_ref<const std::string&>()));
}

std::string woo_winkeltekst(const Json& w) {
    std::string t = woo_json_tekst(w);
    // Only a text with "&" or "<" can hold HTML entities or tags, so other texts skip the
    // conversion.
    if (t.find_first_of("&<") != std::string::npos) return rijk_naar_tekst(t);
    return t;
}

// Returns a reference into o, or to one shared null value if o is no object or lacks the key.
// Nested lookups therefore need no checks in between. The reference must not outlive o, so don't
// keep one taken from a temporary.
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
    // Cuts off fractions of a second and a zone suffix such as "Z". The time is not shifted; it
    // stays the clock time the shop wrote.
    t.resize(19);
    for (char& c : t)
        if (c == 'T') c = ' ';
    std::tm tm{};
    const char* eind = strptime(t.c_str(), "%Y-%m-%d %H:%M:%S", &tm);
    // The whole text has to be consumed: a month 13 makes strptime fail, and leftover characters
    // are refused too. Both give no date rather than a partial one.
    if (!eind || *eind != '\0') return std::nullopt;
    char buf[32];
    // strptime also accepts looser spacing and single digits; writing the parsed fields back gives
    // the fixed form that datumtijd_tekst uses.
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return std::string(buf);
}

}  // namespace vz
