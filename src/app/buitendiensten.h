// The five direct commands that reach outside services from the computer of the window:
//
//   factuur_lezen {bedrijf?, mediatype, data, taal?}   a purchase invoice to the recognition service
//   google        {actie, args, taal?}                 the read-only Google Calendar link
//   ponto         {actie, args, taal?}                 the Ponto bank link
//   kvk           {actie, args, taal?}                 company registers, postcodes, VIES
//   crashrapport  {actie, args?, taal?}                crash reports (args missing: null)
//
// Each runs on the blocking pool with the thread's language set from `taal`, so calls in
// different languages run side by side. This frame only reads the arguments, matches the
// action exactly (byte for byte), asks its right and calls the operation; the operations
// belong to their modules, which hand them in at start (`registratie` fills one
// BuitendienstHaken and registers the commands with it, before the window can ask). An
// operation that was not handed in answers as an unknown action does, without a right check.
//
// Rights: only the `ponto` actions "koppel", "ophalen" and "ontkoppel" ask "bank:2", after
// the action is matched and before the operation runs; a refusal is the answer.
//
// `factuur_lezen` runs three steps, each only after the one before succeeded: the opdracht
// `factuurlezen_klaar` {bedrijf} along the routing (local database, main computer, or the
// text why there is no data), `factuur_lezen_verzoek` from this computer, then the opdracht
// `factuurlezen_voorstel` {antwoord, bedrijf as step 1 named it} along the routing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kern/uitkomst.h"
#include "platform/direct.h"

namespace vz {

struct BuitendienstHaken {
    // google
    std::function<Uitkomst<Json>()> google_status, google_koppel, google_ontkoppel;
    std::function<Uitkomst<Json>(bool vernieuw)> google_agendas;
    std::function<Uitkomst<Json>(const Json& args)> google_items;  // {van, tot, vernieuw, agendas}
    std::function<Uitkomst<void>(const std::string& url)> google_open;
    std::function<void()> google_annuleer;
    // ponto
    std::function<Uitkomst<Json>()> ponto_status, ponto_koppelen, ponto_ontkoppelen;
    std::function<Uitkomst<Json>(const Json& args)> ponto_ophalen;  // {perRekening}
    std::function<void()> ponto_annuleren;
    // kvk and crashrapport take the action and its arguments unchanged and refuse an
    // unknown action themselves.
    std::function<Uitkomst<Json>(std::string_view actie, const Json& args)> kvk_actie, crashrapport_actie;
    // factuur_lezen: the reply of factuurlezen_klaar, the media type, the file in base64;
    // the service's answer.
    std::function<Uitkomst<Json>(const Json& klaar, const std::string& mediatype, const std::string& data)>
        factuur_lezen_verzoek;
};
void registreer_direct_buitendiensten(DirectRegister& r, std::shared_ptr<const BuitendienstHaken> haken);

}  // namespace vz
