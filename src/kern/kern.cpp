#include "kern/kern.h"

#include <exception>
#include <string>

#include "kern/logring.h"

namespace vz {

namespace {

constexpr Drietal TAAK_ZONDER_RESULTAAT{
    "De opdracht is onverwacht afgebroken: {e}",
    "The request stopped unexpectedly: {e}",
    "Der Auftrag wurde unerwartet abgebrochen: {e}",
};

}  // namespace

Uitkomst<Json> opdracht_taak_via(std::string_view cmd, Taal taal, const std::function<Uitkomst<Json>()>& route) {
    std::string regel = "call ";
    regel += cmd;
    logregel_schrijven(regel);
    Uitkomst<Json> uit = met_taal(taal, [&]() -> Uitkomst<Json> {
        try {
            return route();
        } catch (const std::exception& e) {
            return fout(tekst_format(TAAK_ZONDER_RESULTAAT, {{"e", e.what()}}));
        } catch (...) {
            return fout(tekst_format(TAAK_ZONDER_RESULTAAT, {{"e", "?"}}));
        }
    });
    if (!uit) logregel_schrijven(regel + ": fout");
    return uit;
}

Uitkomst<Json> opdracht_taak(const ArmRegister& arms, DatabaseStaat& staat, const Aanroeper& wie,
                             std::string_view cmd, const Json& args, Taal taal) {
    return opdracht_taak_via(cmd, taal, [&] { return opdracht_uitvoeren(arms, staat, wie, cmd, args); });
}

}  // namespace vz
