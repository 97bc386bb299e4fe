/*
 * Runs a route with the request's language set and a log line before it, and turns whatever it
 * throws into an ordinary failure result; opdracht_taak is the same frame with the dispatcher as
 * its route.
 */
#include "kern/kern.h"

#include <exception>
#include <string>

#include "kern/geheugen.h"
#include "kern/logring.h"
#include "kern/paniek.h"

namespace vz {

Uitkomst<Json> opdracht_taak_via(std::string_view cmd, Taal taal, const std::function<Uitkomst<Json>()>& route) {
    std::string regel = "call ";
    regel += cmd;
    logregel_schrijven(regel);
    Uitkomst<Json> uit = met_taal(taal, [&]() -> Uitkomst<Json> {
        try {
            return route();
        } catch (const std::bad_alloc&) {
            // Caught ahead of the catch-all, so a lack of memory is not reported as a panic. Both
            // handlers sit inside met_taal, so their texts are made while the request's language
            // still holds.
            return fout(geheugen_tekort_voor(opdracht_als_werk(cmd)));
        } catch (...) {
            std::string bericht = paniek_bericht(std::current_exception());
            paniek_melden(bericht);
            return fout(paniek_antwoord(cmd, bericht), Foutsoort::fout);
        }
    });
    if (!uit) logregel_schrijven(regel + ": fout");
    return uit;
}

Uitkomst<Json> opdracht_taak(const ArmRegister& arms, const Diensten& diensten, DatabaseStaat& staat,
                             const Aanroeper& wie, std::string_view cmd, const Json& args, Taal taal,
                             std::vector<Melding>* gemeld) {
    return opdracht_taak_via(cmd, taal,
                             [&] { return opdracht_uitvoeren(arms, diensten, staat, wie, cmd, args, gemeld); });
}

}  // namespace vz
