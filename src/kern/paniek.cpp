/*
 * Keeps the process-wide report hook in one atomic pointer and makes the texts a catch-all needs:
 * paniek_bericht turns the exception into a message, for paniek_melden to pass to the hook and
 * paniek_antwoord to put in the answer.
 */
#include "kern/paniek.h"

#include <atomic>

#include "kern/taal.h"

namespace vz {

namespace {

std::atomic<PaniekHaak> haak{nullptr};

// "panicked" stays in every language: the screen ignores a rejection that holds it.
constexpr Drietal PANIEK{
    "Taak {taak} is onverwacht afgebroken (panicked): {e}",
    "Task {taak} stopped unexpectedly (panicked): {e}",
    "Aufgabe {taak} wurde unerwartet abgebrochen (panicked): {e}",
};

}  // namespace

PaniekHaak paniek_haak_zetten(PaniekHaak h) { return haak.exchange(h, std::memory_order_acq_rel); }

void paniek_melden(std::string_view bericht, std::source_location plek) {
    // Loaded once into a local: with a second load for the call, a hook removed in between would
    // be called through null.
    if (PaniekHaak h = haak.load(std::memory_order_acquire)) h(bericht, plek);
}

std::string paniek_bericht(const std::exception_ptr& e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (const std::string& s) {
        return s;
    } catch (const char* s) {
        // A thrown null pointer falls through to the fixed text, because a std::string cannot be
        // built from null.
        if (s) return s;
    } catch (...) {
    }
    return "(panic zonder tekst)";
}

std::string paniek_antwoord(std::string_view taak, std::string_view bericht) {
    return tekst_format(PANIEK, {{"taak", std::string(taak)}, {"e", std::string(bericht)}});
}

}  // namespace vz
