// Pairing on the local network, the workstation's side: the link request to a main computer
// and the polls for its outcome.
//
// The request greets the main computer unpinned and learns the fingerprint of the
// certificate it presents; everything after that is pinned to that fingerprint. The check
// code is taken over that fingerprint, this workstation's nonce and the main computer's:
// each side sends first only the SHA-256 of its own, then this side reveals its nonce on the
// first poll, right after the request, and the answer brings the main computer's, which
// must open its commitment (netwerk/koppelverzoek.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

// The requests this process sent, each with the pickup secret and the nonce that only it
// knows; the last four are kept.
class VerzondenKoppelverzoeken {
public:
    struct Verzoek {
        std::string adres;  // with port, as the request went out
        std::uint64_t id = 0;
        std::string geheim;  // the pickup secret, 64 hexadecimal digits
        std::string nonce;   // this workstation's nonce, 32 hexadecimal digits
    };
    static constexpr std::size_t MAX = 4;

    void toevoegen(Verzoek v);
    std::optional<Verzoek> zoeken(std::string_view adres, std::uint64_t id) const;
    void vergeten(std::string_view adres, std::uint64_t id);

private:
    mutable std::mutex slot_;
    std::vector<Verzoek> lijst_;
};

// The typed address trimmed; ":47123" appended when it holds no colon.
std::string adres_met_poort(std::string_view adres);
// {"bewijs", "id"}: the proof, under the earlier token's relay key, of the commitment text.
Json vorige_bewijs_maken(std::string_view token, std::string_view toezegging);

// Greets the main computer at `adres`, sends the link request, reveals its nonce with the
// first poll and keeps its secrets in `verzonden`: {id, adres, naam, fp, code, relay}, or a
// message (also when the main computer refuses the reveal, or ended the request before it).
Uitkomst<Json> koppelverzoek_sturen(VerzondenKoppelverzoeken& verzonden, const std::string& adres,
                                    const std::string& naam, const std::optional<std::string>& vorige_token,
                                    std::chrono::milliseconds limiet = std::chrono::milliseconds(8000));
// One poll of request `id`: the main computer's {status[, token]}, or a message. Once the
// answer is anything but "wacht" the secrets are forgotten.
Uitkomst<Json> koppelverzoek_volgen(VerzondenKoppelverzoeken& verzonden, const std::string& adres,
                                    const std::string& fp, std::uint64_t id,
                                    std::chrono::milliseconds limiet = std::chrono::milliseconds(8000));

}  // namespace vz
