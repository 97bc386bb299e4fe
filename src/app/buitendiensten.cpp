/*
 * Answers the five direct commands by reading their arguments, choosing a function from the shared
 * BuitendienstHaken and passing its answer or error on. google and ponto look their action up in a
 * table, whose row binds the function to its arguments; actie_uitvoeren then asks the right, if
 * the row names one, and runs it. kvk and crashrapport hand the action to a single function, and
 * factuur_lezen places its function between two routed opdrachten. The hooks are only read here.
 */
#include "app/buitendiensten.h"

#include <span>

#include "platform/route.h"

namespace vz {

namespace {

// An operation bound to its arguments; empty when its module did not hand it in.
using Gebonden = std::function<Uitkomst<Json>()>;
using H = BuitendienstHaken;

// binden only prepares the call and runs nothing, which leaves room for the right check in
// between. It is a plain function pointer, so the lambdas in the tables capture nothing and get
// hooks and arguments as parameters.
struct Dienstactie {
    std::string_view naam;
    std::string_view recht;  // empty: none
    Gebonden (*binden)(const H& h, const Json& args);
};

// An empty f has to give an empty result. Wrapped in the lambda it would look present, and calling
// it would throw std::bad_function_call.
Gebonden zonder_antwoord(const std::function<void()>& f) {
    if (!f) return {};
    return [f] {
        f();
        return Uitkomst<Json>(Json());
    };
}

// A row that copies a hook of Gebonden's own type needs no test, since a copy of an empty
// std::function is empty too. Rows that wrap their hook in a lambda test it first, because the
// wrapped result would never be empty.
const Dienstactie GOOGLE[] = {
    {"status", "", [](const H& h, const Json&) { return Gebonden(h.google_status); }},
    {"koppel", "", [](const H& h, const Json&) { return Gebonden(h.google_koppel); }},
    {"agendas", "",
     [](const H& h, const Json& a) -> Gebonden {
         if (!h.google_agendas) return {};
         // Only the JSON value true asks for a fresh list; 1 or "true" do not.
         bool vernieuw = a.is_object() && a.contains("vernieuw") && a["vernieuw"].is_boolean() &&
                         a["vernieuw"].get<bool>();
         return [f = h.google_agendas, vernieuw] { return f(vernieuw); };
     }},
    {"items", "",
     [](const H& h, const Json& a) -> Gebonden {
         if (!h.google_items) return {};
         return [f = h.google_items, a] { return f(a); };
     }},
    {"open", "",
     [](const H& h, const Json& a) -> Gebonden {
         if (!h.google_open) return {};
         // A missing url or one that is no text becomes the empty string and is left to the hook
         // to judge.
         std::string url = a.is_object() && a.contains("url") && a["url"].is_string() ? a["url"].get<std::string>() : "";
         return [f = h.google_open, url]() -> Uitkomst<Json> {
             // The hook gives no value, so success is answered with JSON null.
             if (auto r = f(url); !r) return fout(r.error());
             return Json();
         };
     }},
    {"annuleer", "", [](const H& h, const Json&) { return zonder_antwoord(h.google_annuleer); }},
    {"ontkoppel", "", [](const H& h, const Json&) { return Gebonden(h.google_ontkoppel); }},
};

const Dienstactie PONTO[] = {
    {"status", "", [](const H& h, const Json&) { return Gebonden(h.ponto_status); }},
    {"koppel", "bank:2", [](const H& h, const Json&) { return Gebonden(h.ponto_koppelen); }},
    {"ophalen", "bank:2",
     [](const H& h, const Json& a) -> Gebonden {
         if (!h.ponto_ophalen) return {};
         return [f = h.ponto_ophalen, a] { return f(a); };
     }},
    {"annuleer", "", [](const H& h, const Json&) { return zonder_antwoord(h.ponto_annuleren); }},
    {"ontkoppel", "bank:2", [](const H& h, const Json&) { return Gebonden(h.ponto_ontkoppelen); }},
};

Uitkomst<Json> actie_uitvoeren(DirectContext& c, const H& haken, std::span<const Dienstactie> tabel,
                               std::string_view onbekend) {
    auto actie = c.args.tekst("actie");
    if (!actie) return fout(actie.error());
    auto args = c.args.waarde("args");
    if (!args) return fout(args.error());
    for (const Dienstactie& a : tabel) {
        if (a.naam != *actie) continue;
        Gebonden werk = a.binden(haken, *args);
        // The name has matched, so searching on is pointless; leaving the loop gives the same
        // answer as an unknown action.
        if (!werk) break;
        if (!a.recht.empty() && c.staat) {
            if (auto r = rechten_eis(*c.staat, a.recht); !r) return fout(r.error());
        }
        return werk();
    }
    return fout(std::string(onbekend) + *actie);
}

Uitkomst<Json> google_taak(DirectContext& c, const H& h) { return actie_uitvoeren(c, h, GOOGLE, "Onbekende Google-actie: "); }
Uitkomst<Json> ponto_taak(DirectContext& c, const H& h) { return actie_uitvoeren(c, h, PONTO, "Onbekende Ponto-actie: "); }

Uitkomst<Json> kvk_taak(DirectContext& c, const H& h) {
    auto actie = c.args.tekst("actie");
    if (!actie) return fout(actie.error());
    auto args = c.args.waarde("args");
    if (!args) return fout(args.error());
    const auto& f = h.kvk_actie;
    if (!f) return fout("Onbekende KvK-actie: " + *actie);
    return f(*actie, *args);
}

Uitkomst<Json> crashrapport_taak(DirectContext& c, const H& h) {
    auto actie = c.args.tekst("actie");
    if (!actie) return fout(actie.error());
    // Unlike in kvk_taak there is no failure to test: this read gives a plain Json, so a call
    // without args goes on.
    Json args = c.args.waarde_optie("args");
    const auto& f = h.crashrapport_actie;
    if (!f) return fout("Onbekende crash-actie: " + *actie);
    return f(*actie, args);
}

Uitkomst<Json> factuur_lezen_taak(DirectContext& c, const H& h) {
    // Two layers: the outer result fails on an unusable argument, the inner optional is empty when
    // none was given and travels on as JSON null. All three arguments are read before the first
    // opdracht, so a malformed call never reaches the routing.
    auto bedrijf = c.args.geheel_optie("bedrijf");
    if (!bedrijf) return fout(bedrijf.error());
    auto mediatype = c.args.tekst("mediatype");
    if (!mediatype) return fout(mediatype.error());
    auto data = c.args.tekst("data");
    if (!data) return fout(data.error());

    auto klaar = opdracht_route_uitvoeren(c.staat, "factuurlezen_klaar",
                                          Json{{"bedrijf", *bedrijf ? Json(**bedrijf) : Json()}});
    if (!klaar) return fout(klaar.error());
    // Looked at only after the first step, so a refusal by factuurlezen_klaar comes before the
    // answer that the command is not there.
    const auto& verzoek = h.factuur_lezen_verzoek;
    if (!verzoek) return fout("Command factuur_lezen not found");
    auto antwoord = verzoek(*klaar, *mediatype, *data);
    if (!antwoord) return fout(antwoord.error());
    // Taken from the reply rather than the argument, so a bedrijf that the first step filled in is
    // passed on; a reply without one gives null.
    Json naar = klaar->is_object() && klaar->contains("bedrijf") ? (*klaar)["bedrijf"] : Json();
    return opdracht_route_uitvoeren(c.staat, "factuurlezen_voorstel",
                                    Json{{"antwoord", std::move(*antwoord)}, {"bedrijf", std::move(naar)}});
}

}  // namespace

void registreer_direct_buitendiensten(DirectRegister& r, std::shared_ptr<const BuitendienstHaken> haken) {
    // Each registered command keeps its own shared_ptr, so the hooks live as long as the commands
    // do. The pointer is dereferenced at each call without a test, so haken must not be null.
    auto met = [haken](Uitkomst<Json> (*taak)(DirectContext&, const H&)) {
        return [haken, taak](DirectContext& c) { return taak(c, *haken); };
    };
    r.voeg_toe("factuur_lezen", DirectSoort::Blokkerend, met(factuur_lezen_taak), true);
    r.voeg_toe("google", DirectSoort::Blokkerend, met(google_taak), true);
    r.voeg_toe("ponto", DirectSoort::Blokkerend, met(ponto_taak), true);
    r.voeg_toe("kvk", DirectSoort::Blokkerend, met(kvk_taak), true);
    r.voeg_toe("crashrapport", DirectSoort::Blokkerend, met(crashrapport_taak), true);
}

}  // namespace vz
