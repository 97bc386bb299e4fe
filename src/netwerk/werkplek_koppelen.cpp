/*
 * Runs a pairing from this side in two stages. koppelverzoek_sturen greets the main computer, pins
 * the certificate it saw, posts a commitment to its nonce, reveals that nonce in a first poll and
 * returns the check code once the other side's nonce fits its own commitment. koppelverzoek_volgen
 * then polls with the id and fingerprint from that result. The two share a
 * VerzondenKoppelverzoeken, which holds the pickup secret and nonce between calls, so both must be
 * given the same one.
 */
#include "netwerk/werkplek_koppelen.h"

#include <algorithm>

#include "kern/crypto.h"
#include "kern/hex.h"
#include "kern/taal.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/koppelen.h"
#include "netwerk/relay_sleutels.h"
#include "netwerk/werkplek.h"
#include "vz/versie.h"

namespace vz {

namespace {

constexpr Drietal GEEN_CERTIFICAAT{"De hoofdcomputer stuurde geen certificaat.",
                                   "The main computer did not send a certificate.",
                                   "Der Hauptcomputer hat kein Zertifikat gesendet."};
constexpr Drietal ONLEESBAAR{"Onleesbaar antwoord van de hoofdcomputer.", "Unreadable answer from the main computer.",
                             "Unlesbare Antwort vom Hauptcomputer."};
constexpr Drietal VERLOPEN{"Het verzoek is verlopen. Probeer het opnieuw.", "The request has expired. Please try again.",
                           "Die Anfrage ist abgelaufen. Bitte versuchen Sie es erneut."};

// The type test comes first because get_ref throws on a value that is not a string. Either letter
// case passes.
bool hex_tekst(const Json& j, std::size_t lengte) {
    if (!j.is_string()) return false;
    const auto& t = j.get_ref<const std::string&>();
    return t.size() == lengte && std::all_of(t.begin(), t.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// GET /koppel/{id} of request `v` (its nonce and pickup secret) with `agent`.
Uitkomst<Json> stand_vragen(const HoofdAgent& agent, const std::string& adres, std::uint64_t id,
                            const std::optional<VerzondenKoppelverzoeken::Verzoek>& v) {
    // A request that is no longer kept goes out without the nonce parameter and with nothing after
    // "Bearer ".
    std::string url = "https://" + adres + "/koppel/" + std::to_string(id);
    if (v) url += "?nonce=" + v->nonce;
    HttpVerzoek rq = agent_verzoek(agent, "GET", url);
    rq.koppen = {{"X-Versie", PROGRAMMA_VERSIE}, {"Authorization", "Bearer " + (v ? v->geheim : std::string())}};
    return hoofd_vragen(rq);
}

}  // namespace

void VerzondenKoppelverzoeken::toevoegen(Verzoek v) {
    std::lock_guard l(slot_);
    // An entry with the same address and id is replaced, so zoeken can never return an older
    // secret for that pair.
    std::erase_if(lijst_, [&](const Verzoek& o) { return o.adres == v.adres && o.id == v.id; });
    lijst_.push_back(std::move(v));
    // New entries go to the back, so the oldest are dropped: with five in the list, end minus four
    // is the second, and only the first is erased.
    if (lijst_.size() > MAX) lijst_.erase(lijst_.begin(), lijst_.end() - MAX);
}

std::optional<VerzondenKoppelverzoeken::Verzoek> VerzondenKoppelverzoeken::zoeken(std::string_view adres,
                                                                                  std::uint64_t id) const {
    // The result is a copy made under the lock, so it stays usable when another thread forgets the
    // entry.
    std::lock_guard l(slot_);
    for (const auto& v : lijst_)
        if (v.adres == adres && v.id == id) return v;
    return std::nullopt;
}

void VerzondenKoppelverzoeken::vergeten(std::string_view adres, std::uint64_t id) {
    std::lock_guard l(slot_);
    std::erase_if(lijst_, [&](const Verzoek& o) { return o.adres == adres && o.id == id; });
}

// For example, " kantoor " becomes "kantoor:47123" and "kantoor:5000" stays as it is. Blank input
// gives ":47123" without a host.
std::string adres_met_poort(std::string_view adres) {
    constexpr std::string_view WIT = " \t\n\r\v\f";
    const auto begin = adres.find_first_not_of(WIT);
    if (begin == std::string_view::npos) return ":" + std::to_string(HOOFD_POORT);
    std::string a(adres.substr(begin, adres.find_last_not_of(WIT) - begin + 1));
    if (a.find(':') == std::string::npos) a += ":" + std::to_string(HOOFD_POORT);
    return a;
}

// The proof covers the commitment of this one request, so it does not fit a request with another
// nonce. The token itself is not put in the result.
Json vorige_bewijs_maken(std::string_view token, std::string_view toezegging) {
    const Sha256 sleutel = relay_sleutel(token);
    const std::string bericht = std::string(VORIGE_BEWIJS_LABEL) + std::string(toezegging);
    return Json{{"bewijs", hex_kleine_letters(hmac_sha256(sleutel, bytes_van(bericht)))}, {"id", hub_id_kort(token)}};
}

Uitkomst<Json> koppelverzoek_sturen(VerzondenKoppelverzoeken& verzonden, const std::string& adres,
                                    const std::string& naam, const std::optional<std::string>& vorige_token,
                                    std::chrono::milliseconds limiet) {
    const std::string basis = "https://" + adres;
    // Without a fingerprint this client has nothing to compare the certificate with, so it serves
    // for the greeting alone. No secret or name is sent over it.
    const HoofdAgent open = agent_maken(std::nullopt, limiet, true);
    auto hallo = hoofd_vragen(agent_verzoek(open, "GET", basis + "/hallo"));
    if (!hallo) return fout(hallo.error());
    // An answer that is no object, or has no version, becomes null here and ends in the version
    // refusal with an empty version text.
    const Json versie = hallo->is_object() ? hallo->value("versie", Json()) : Json();
    if (versie != PROGRAMMA_VERSIE)
        return fout(versie_verschil_tekst(versie.is_string() ? versie.get<std::string>() : "", PROGRAMMA_VERSIE));
    // Read only after the greeting, because the certificate is seen during that connection.
    const auto fp = open.pin->gezien();
    if (!fp) return fout(std::string(tekst(GEEN_CERTIFICAAT)));
    const HoofdAgent vast = agent_maken(*fp, limiet, true);

    const std::string nonce = willekeur(16), geheim = willekeur(32);
    // The hash is taken over the hexadecimal text of the nonce, not over the 16 bytes it stands
    // for. The check of the main computer's nonce below works the same way.
    const std::string toezegging = hex_kleine_letters(sha256(nonce));
    Json inhoud = {{"naam", naam},
                   {"nonce_hash", toezegging},
                   {"ophaal", hex_kleine_letters(sha256(geheim))},
                   {"vorige", vorige_token ? vorige_bewijs_maken(*vorige_token, toezegging) : Json()}};
    HttpVerzoek rq = agent_verzoek(vast, "POST", basis + "/koppel?taal=" + std::string(code_van_taal(huidige_taal())));
    rq.koppen = {{"X-Versie", PROGRAMMA_VERSIE}, {"Content-Type", "application/json"}};
    // With the replace handler, invalid UTF-8 in the name becomes a replacement character; the
    // default handler would throw.
    rq.inhoud = inhoud.dump(-1, ' ', false, Json::error_handler_t::replace);
    auto a = hoofd_vragen(rq);
    if (!a) return fout(a.error());
    const Json id = a->is_object() ? a->value("id", Json()) : Json();
    const Json hoofd_toezegging = a->is_object() ? a->value("nonce_hash", Json()) : Json();
    // A negative or fractional id is refused here, so the conversion to 64 bits below is exact.
    if (!id.is_number_unsigned() || !hex_tekst(hoofd_toezegging, 64)) return fout(std::string(tekst(ONLEESBAAR)));

    // The reveal, at once: this nonce for the main computer's, which opens its commitment.
    // Only now can anybody know the code, and the main computer shows it.
    const VerzondenKoppelverzoeken::Verzoek v{adres, id.get<std::uint64_t>(), geheim, nonce};
    // Stored before the reveal, so that later polls through koppelverzoek_volgen can find the
    // secret. A failed reveal takes it out again.
    verzonden.toevoegen(v);
    auto stand = stand_vragen(vast, adres, v.id, v);
    const Json status = stand && stand->is_object() ? stand->value("status", Json()) : Json();
    // The status can only be "wacht" when the answer arrived and is an object, which makes the
    // dereference valid.
    const Json hoofd_nonce = status == "wacht" ? stand->value("nonce", Json()) : Json();
    const auto beloofd = vingerafdruk_lezen(hoofd_toezegging.get<std::string>());  // 64 hexadecimal digits
    // The order matters: the text test must pass before get reads the nonce as a string. The
    // commitment is compared as bytes, so its letter case is irrelevant, while the nonce is hashed
    // exactly as received.
    if (!stand || !hex_tekst(hoofd_nonce, 32) || sha256(hoofd_nonce.get<std::string>()) != beloofd) {
        verzonden.vergeten(adres, v.id);
        if (!stand) return fout(stand.error());
        return fout(std::string(tekst(status == "verlopen" ? VERLOPEN : ONLEESBAAR)));
    }

    // The greeting is known to be an object by now, since the version check would have refused
    // anything else; value throws on other types.
    const Json hoofd_naam = hallo->value("naam", Json());
    const Json relay = hallo->value("relay", Json());
    return Json{{"id", id},
                {"adres", adres},
                {"naam", hoofd_naam.is_string() ? hoofd_naam : Json("")},
                {"fp", hex_kleine_letters(*fp)},
                {"code", controlecode(*fp, nonce, hoofd_nonce.get<std::string>())},
                {"relay", relay.is_string() ? relay : Json()}};
}

Uitkomst<Json> koppelverzoek_volgen(VerzondenKoppelverzoeken& verzonden, const std::string& adres,
                                    const std::string& fp, std::uint64_t id, std::chrono::milliseconds limiet) {
    const auto vingerafdruk = vingerafdruk_lezen(fp);
    if (!vingerafdruk) return fout(vingerafdruk_beschadigd_tekst());
    // Unknown here: an empty secret, which the main computer answers with "verlopen".
    const auto v = verzonden.zoeken(adres, id);
    auto a = stand_vragen(agent_maken(*vingerafdruk, limiet, true), adres, id, v);
    // A failed poll returns before the secrets are touched, so the caller can poll again with the
    // same id.
    if (!a) return fout(a.error());
    const Json status = a->is_object() ? a->value("status", Json()) : Json();
    // An answer without a readable status counts as final too, and a later poll for this id then
    // goes out without its secret.
    if (status != "wacht") verzonden.vergeten(adres, id);
    return *a;
}

}  // namespace vz
