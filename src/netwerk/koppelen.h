// Pairing on the local network, the main computer's side: the bodies of POST /koppel and
// GET /koppel/{id}, the operator's answer, the list the Connection screen shows, the check
// code and the proof of an earlier link.
//
// A request is shown (and can be answered) only once the workstation revealed the nonce it
// committed to (see netwerk/koppelverzoek.h); an honest workstation reveals right after its
// request. Expiry, applied before every list, answer and poll: any request 600 s after it
// arrived, an open one also 180 s after its last poll, one not revealed 30 s after it arrived.
//
// What the limits below keep, and why nothing the operator cannot see holds pairing shut:
//
//   | what                  | bound                                                      |
//   |-----------------------|------------------------------------------------------------|
//   | guessing a check code | codes shown (reveals): in all 20 at once, then one every   |
//   |                       | 3 s (20 a minute, at most 20 + t / 3 s over any time t);   |
//   |                       | per address 5 a minute, and 5 s after each reveal until    |
//   |                       | it is answered; a refusal takes nothing off the counts     |
//   | the screen's places   | 5 revealed open requests, each shown and refusable         |
//   | requests not revealed | no place and no count, as they show and try nothing; one   |
//   |                       | per address (a new one replaces it), 32 in all (then the   |
//   |                       | oldest goes), 30 s each                                    |
//   | refused addresses     | kept out for 10 minutes, refused one by one or all at      |
//   |                       | once, also when the request the screen showed was replaced |
//   |                       | since                                                      |
//
// A flood that reveals is on the screen, and the operator refuses it in one go; one that
// does not reveal holds nothing a workstation needs. Beyond the limits POST /koppel answers
// 429 {"fout", "wacht"} (the seconds to wait) or 429 {"fout"} (the places are taken), the
// text in the requester's language; a reveal that comes when the codes or the places are
// used up ends its request and is answered the same body, in the language of its request.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kern/crypto.h"
#include "kern/uitkomst.h"
#include "netwerk/werkplekken.h"

namespace vz {

class HoofdServer;
struct HoofdWegen;

// The version label of the earlier-link proof (19 ASCII characters, the same on both sides).
inline constexpr std::string_view VORIGE_BEWIJS_LABEL = "veldorix-vorige-v1:";
inline constexpr std::size_t MAX_OPEN_KOPPELVERZOEKEN = 5;
inline constexpr std::size_t MAX_VERBORGEN_KOPPELVERZOEKEN = 32;
inline constexpr std::chrono::seconds KOPPEL_VERBORGEN_LEVEN{30};
inline constexpr std::chrono::seconds KOPPEL_WACHT_NA_ONTHULLING{5};
// Codes shown per window: per address within any window, in all as many at once and then at
// the rate of the window.
inline constexpr std::chrono::seconds KOPPEL_POGINGEN_VENSTER{60};
inline constexpr std::size_t KOPPEL_POGINGEN_PER_ADRES = 5;
inline constexpr std::size_t KOPPEL_POGINGEN_IN_ALLES = 20;
// A refused address is kept out this long, whether the operator refused its request alone
// or every request the screen showed at once (a refusal says how long to wait, in the
// requester's language): a refused address that could ask again at once would take the next
// code from the workstation that is really meant.
inline constexpr std::chrono::seconds KOPPEL_BUITEN_NA_WEIGEREN{600};

// The check code of a digest: its first four bytes big-endian, modulo 1,000,000, as two
// groups of three digits ("007 042").
std::string controlecode_uit_digest(const Sha256& digest);
// The check code over the fingerprint's 32 bytes, the workstation's nonce and the main
// computer's nonce (their UTF-8 bytes as sent).
std::string controlecode(const Sha256& fp, std::string_view werkplek_nonce, std::string_view hoofd_nonce);

// The 16-character id of the earlier link that `vorige` proves over `toezegging` (the text
// of the workstation's commitment), or none.
std::optional<std::string> vorige_bewijs(const std::vector<Werkplek>& werkplekken, const Json& vorige,
                                         std::string_view toezegging);

// POST /koppel: {naam, nonce_hash, ophaal, vorige} from the peer at `adres` → status and body
// (200 {"id", "nonce_hash"}, 400, 429 too many open or too many attempts, see above). The
// texts are in the calling thread's language, which the request keeps for its reveal.
std::pair<int, Json> koppelverzoek_ontvangen(HoofdServer& server, const Json& inhoud, const std::string& adres);
// GET /koppel/{id}: the pickup secret is the bearer; `nonce` reveals the workstation's nonce
// on its first poll. {"status"}, with "wacht" also the main computer's "nonce"; a reveal
// refused as above {"fout"[, "wacht"]}.
Json koppelverzoek_stand(HoofdServer& server, std::uint64_t id, const std::string& ophaal,
                         const std::optional<std::string>& nonce);
// The operator allows or refuses an open, revealed request. Allowing adds the workstation
// and saves the register first; a save that fails is answered and the request stays open.
// Refusing is `koppelverzoeken_weigeren` of this one id: its address is kept out.
Uitkomst<void> koppelverzoek_beantwoorden(HoofdServer& server, std::uint64_t id, bool toestaan);
// The operator refuses the open requests with these ids (those the screen shows) in one go
// and keeps their addresses out (see above), with every other request of those addresses:
// the number of ids that reached an address, or the text that none of them is open any more.
Uitkomst<std::size_t> koppelverzoeken_weigeren(HoofdServer& server, const std::vector<std::uint64_t>& ids);
// [{id, naam, code}] of the open, revealed requests in arrival order; from then on they
// count as shown.
Json koppelverzoeken_lijst(HoofdServer& server);

// Now as a linked workstation's `sinds`: "%d-%m-%Y %H:%M", local time.
std::string nu_lokaal();

// Sets the two pairing roads of the routes.
void koppelwegen_zetten(HoofdWegen& wegen);

// `naam` trimmed of white space and cut to its first 80 characters (whole UTF-8 sequences).
std::string koppelnaam(std::string_view naam);

}  // namespace vz
