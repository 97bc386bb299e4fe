// The event pump of a computer that holds the database: it waits on the change ring of the
// session registry and hands the notices of other sessions to the window as the event
// "veldorix" (those of the window's own session it had already, with the answer of the call
// that made them: `call` in app/direct_app.cpp). The workstation's loop (long polls of the main computer) belongs to the
// main-computer subsystem and starts from there.
#include <thread>

#include "aantekeningen/aantekeningkluis.h"
#include "app/opstart.h"
#include "kern/sessies.h"

namespace vz {

namespace {

void melding_naar_venster(Toepassing* t, const std::string& soort, const Json& velden) {
    if (!t) return;
    Json inhoud = {{"soort", soort}};
    if (velden.is_object())
        for (auto it = velden.begin(); it != velden.end(); ++it) inhoud[it.key()] = it.value();
    t->gebeurtenis_sturen("veldorix", inhoud);
}

// Whether a notice comes from `eigen_sessie` (also as "<prefix>:<eigen_sessie>").
bool van_eigen_sessie(const Json& e, const std::string& eigen_sessie) {
    if (!e.is_object()) return false;
    auto s = e.find("sessie");
    if (s == e.end() || !s->is_string()) return false;
    const auto& sessie = s->get_ref<const std::string&>();
    return sessie == eigen_sessie || sessie.ends_with(":" + eigen_sessie);
}

const Json* events_van(const Json& antwoord) {
    if (!antwoord.is_object()) return nullptr;
    auto events = antwoord.find("events");
    return events != antwoord.end() && events->is_array() ? &*events : nullptr;
}

}  // namespace

Json eigen_gebeurtenissen_weg(const std::string& eigen_sessie, const Json& antwoord) {
    Json uit = Json::array();
    if (const Json* events = events_van(antwoord))
        for (const auto& e : *events)
            if (!van_eigen_sessie(e, eigen_sessie)) uit.push_back(e);
    return uit;
}

Json eigen_gebeurtenissen_merken(const std::string& eigen_sessie, const Json& antwoord) {
    Json uit = Json::array();
    if (const Json* events = events_van(antwoord))
        for (const auto& e : *events) {
            uit.push_back(e);
            if (van_eigen_sessie(e, eigen_sessie)) uit.back()["eigen"] = true;
        }
    return uit;
}

void gebeurtenispomp_starten(std::shared_ptr<AppStaat> staat, Toepassing* toepassing, const OpstartHaken& haken) {
    if (!staat->database) {
        if (staat->hoofd && haken.werkplek_pomp) {
            auto lus = haken.werkplek_pomp;
            std::thread([lus, staat, toepassing] { lus(staat, toepassing); }).detach();
        }
        return;
    }
    std::thread([staat, toepassing] {
        SessieRegister& register_ = sessie_register(*staat->database);
        std::uint64_t seq = 0;
        bool leeg = false;  // told the ring stands at 0: its first notice must not be lost
        for (;;) {
            WijzigingenAntwoord a =
                register_.wijzigingen_wachten(seq, staat->aanroeper, std::chrono::milliseconds(25000), leeg);
            Json j = a.naar_json();
            // A reader that fell behind the ring (or is ahead after a restart) lost notices:
            // the screens reload everything, as on a workstation.
            if (a.reset && seq != 0) melding_naar_venster(toepassing, "reset", Json::object());
            seq = a.seq;
            leeg = seq == 0;
            Json rest = eigen_gebeurtenissen_weg(staat->aanroeper.sessie, j);
            if (!rest.empty()) melding_naar_venster(toepassing, "events", {{"events", rest}});
            // The notes keys of vaults that locked themselves meanwhile go now, not at the
            // next request (a wait ends within half a minute).
            kluis_verlopen_vergeten(kluis_nu(Klok{}));
            // A ring that never held a notice stands at 0, and the first wait from 0 answers at
            // once: look again after a short pause instead of spinning.
            if (seq == 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }).detach();
}

}  // namespace vz
