// The main computer: the state it shares between its HTTPS server, its discovery responder,
// the working-from-outside side and the direct commands (`HoofdServer`), its start
// (`hoofdcomputer_starten`) and the routes by which workstations reach it
// (`verzoek_routeren`, also the road of requests that come through the internet mailbox).
//
// Threads: one accept loop, a capped pool of request threads (a change poll keeps its thread
// up to 25 s; see HoofdGrenzen), one connection watchdog, one discovery responder. Each list and optional value of `HoofdServer` has a lock of
// its own; none is held during a network call, and "werkplekken.json" is written only under
// the workstation lock. Request threads reach the database only through the command core's
// road and the change poll, which take the database state's own locks.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/staat.h"
#include "kern/crypto.h"
#include "kern/dispatcher.h"
#include "kern/sessies.h"
#include "kern/uitkomst.h"
#include "netwerk/aangenomen.h"
#include "netwerk/koppelcode.h"
#include "netwerk/koppelverzoek.h"
#include "netwerk/werkplekken.h"
#include "platform/staat.h"

namespace vz {

class HoofdServer;

inline constexpr std::uint16_t HOOFD_POORT = 47123;
inline constexpr std::size_t HOOFD_MAX_INHOUD = std::size_t{16} << 20;  // request bodies beyond are not read
inline constexpr std::size_t HOOFD_MAX_KOPPEL_INHOUD = std::size_t{64} << 10;  // the same of a link request
inline constexpr std::chrono::seconds LANGSTE_WACHT{25};               // of one change poll

// The HTTPS server's limits (netwerk/hoofdverbindingen.h says how each is kept): request
// threads, connections waiting for one, connections of one peer address and of one linked
// workstation at once, and the deadlines of reading a request's head and body and of writing
// its answer. A linked workstation keeps being served while a flood of connections waits or
// is refused, also one that carries another workstation's token.
struct HoofdGrenzen {
    // A workstation's window sends its opdrachten side by side, each on a connection of its
    // own, beside its change poll: an address may hold a good number before it is a flood.
    std::size_t draden = 128;
    std::size_t wachtrij = 512;
    std::size_t per_adres = 32;
    std::size_t per_werkplek = 32;
    std::chrono::milliseconds kop{10'000};
    // A workstation sends its body right behind its head. The largest it sends, 16 MiB (a
    // 10 MB file as base64 is 13.3 MB), came whole over TLS in 1.7 s over 100 Mbit/s and in
    // 7.5 s over a poor wireless link of 20 Mbit/s. Its bytes must come at 128 KiB/s on
    // average, a seventeenth of that: the largest then has 133 s, more than the workstation
    // itself waits for an opdracht (120 s), and `inhoud` leaves a small body time for a few
    // retransmissions in a row. A body that trickles in is cut after `inhoud`.
    std::chrono::milliseconds inhoud{5'000};
    std::size_t inhoud_tempo = std::size_t{128} << 10;  // bytes a second
    std::chrono::milliseconds schrijven{60'000};
    std::chrono::seconds keep_alive{5};  // the wait for a connection's next request
};

// What the server does not own itself, handed in by the program entry.
struct HoofdWegen {
    // The command core: runs an opdracht with the workstation's caller record. Unset: every
    // name is unknown.
    LokaleWeg opdracht;
    // The sign-in gate of the change poll ("wacht", under the database lock): the caller to
    // go on with, or the refusal. Unset: every caller passes as it is.
    std::function<Uitkomst<Aanroeper>(DatabaseStaat&, const Aanroeper&)> poort;
    // The wait of the change poll. Unset: the session registry's long poll.
    std::function<WijzigingenAntwoord(DatabaseStaat&, std::uint64_t sinds, const Aanroeper&, std::chrono::milliseconds)>
        wachten;
    // Pairing on the local network: the state of link request `id` for its pickup secret and
    // the workstation's nonce when the poll reveals it (GET /koppel/{id}?nonce=; unset:
    // "verlopen"), and a new link request (POST /koppel; unset, the path is no route of its
    // own and goes on to the token check).
    std::function<Json(HoofdServer&, std::uint64_t id, const std::string& ophaal, const std::optional<std::string>& nonce)>
        koppel_stand;
    std::function<std::pair<int, Json>(HoofdServer&, const Json& inhoud, const std::string& adres)> koppel_ontvangen;
    // The steady clock of the link requests' expiry. Unset: the system's.
    std::function<std::chrono::steady_clock::time_point()> klok;
    // The credential store of the certificate's key and the workstations' relay keys (the
    // program's `Diensten::sleutelbos`).
    Sleutelbos sleutelbos;
    // The HTTPS server's limits.
    HoofdGrenzen grenzen;
};

class HoofdServer {
public:
    HoofdServer(std::filesystem::path map, std::string naam, std::shared_ptr<DatabaseStaat> database, Sha256 fp,
                std::vector<Werkplek> werkplekken, HoofdWegen wegen);
    HoofdServer(const HoofdServer&) = delete;
    HoofdServer& operator=(const HoofdServer&) = delete;

    const std::filesystem::path& gegevensmap() const { return map_; }
    const std::filesystem::path& werkplekken_pad() const { return werkplekken_pad_; }
    const std::string& naam() const { return naam_; }
    // sessie "systeem", naam "Hoofdcomputer" in the language of the start: the author of the
    // notices the main computer raises itself.
    const Aanroeper& eigen_aanroeper() const { return eigen_; }
    DatabaseStaat& database() const { return *database_; }
    const Sha256& fp() const { return fp_; }
    std::string fp_tekst() const;
    const HoofdWegen& wegen() const { return wegen_; }

    // The linked workstations. A copy of the register, in file order.
    std::vector<Werkplek> werkplekken() const;
    // Changes the register under its lock and saves it (pairing adds, a proven earlier link
    // goes). A save that fails puts the register back as it was and answers the failure.
    Uitkomst<void> werkplekken_wijzigen(const std::function<void(std::vector<Werkplek>&)>& wijzig);
    // Removes every record with this id and its relay key, then saves (also when none matched).
    void werkplek_ontkoppelen(std::string_view id);
    // The Connection screen's list.
    Json werkplekken_lijst() const;
    // The record of this bearer token, copied; a record that has no relay key yet gets the
    // token's, and the register is saved.
    std::optional<Werkplek> werkplek_bij_token(std::string_view token);

    // The open link requests in arrival order, changed under their own lock. The workstation
    // lock may be taken inside it, never the other way round.
    template <class F>
    auto koppelverzoeken_bij(F&& f) {
        std::lock_guard l(koppel_slot_);
        return f(koppelverzoeken_);
    }
    // The same list with what pairing counted lately, under the same lock.
    template <class F>
    auto koppelstaat_bij(F&& f) {
        std::lock_guard l(koppel_slot_);
        return f(koppelverzoeken_, koppelpogingen_);
    }
    std::chrono::steady_clock::time_point nu() const {
        return wegen_.klok ? wegen_.klok() : std::chrono::steady_clock::now();
    }

    // The link code and its release mark, under their own lock. It is taken before the
    // workstation lock, never inside it.
    template <class F>
    auto koppelcode_bij(F&& f) {
        std::lock_guard l(koppelcode_slot_);
        return f(koppelcode_);
    }

    // The mailbox id while working from outside is on.
    std::optional<std::string> relay_id() const;
    void relay_id_zetten(std::optional<std::string> id);

    // Records a mailbox request id as accepted now: false when it was accepted already within
    // `bewaren` (a replay). Ids older than that are forgotten on the way. The ids are kept in
    // "aangenomen-verzoeken.jsonl" of the data folder, written before true is answered, so a
    // restart does not forget them (netwerk/aangenomen.h).
    bool verzoek_id_aannemen(const std::string& id, std::chrono::seconds bewaren);
    // How long an accepted mailbox request id counts as a replay.
    static constexpr std::chrono::seconds AANGENOMEN_BEWAREN{900};

private:
    std::filesystem::path map_, werkplekken_pad_;
    std::string naam_;
    Aanroeper eigen_;
    std::shared_ptr<DatabaseStaat> database_;
    Sha256 fp_;
    HoofdWegen wegen_;

    mutable std::mutex werkplek_slot_;
    std::vector<Werkplek> werkplekken_;

    mutable std::mutex koppel_slot_;
    std::vector<Koppelverzoek> koppelverzoeken_;
    KoppelPogingen koppelpogingen_;

    std::mutex koppelcode_slot_;
    KoppelcodeStaat koppelcode_;

    mutable std::mutex relay_slot_;
    std::optional<std::string> relay_id_;

    AangenomenVerzoeken aangenomen_;
};

// One request as the routes see it.
struct HoofdVerzoek {
    std::string methode;               // "GET", "POST", ...
    std::string url;                   // path, and after the first "?" the query
    std::optional<std::string> token;  // after "Bearer " of the first Authorization header
    std::string sessie;                // X-Sessie
    std::string versie;                // X-Versie
    std::string inhoud;                // at most HOOFD_MAX_INHOUD bytes
    std::string adres;                 // the peer's IP address, or "internet"
};

struct HoofdAntwoord {
    int status = 200;
    Json inhoud;
};

// The route table: greeting, version, pairing, token, opdracht, change poll, 404.
HoofdAntwoord verzoek_routeren(HoofdServer& server, const HoofdVerzoek& verzoek);

// The change poll: the gate, then the wait for what remains of `langste`; a refused gate
// waits the same and answers no notices, with the true `seq`.
WijzigingenAntwoord wijzigingen_geven(HoofdServer& server, std::uint64_t sinds, const Aanroeper& wie,
                                      std::chrono::seconds langste);

// The refusal of another version: which side must install which. Also phrased by
// workstations, in their own language.
std::string versie_verschil_tekst(std::string_view hoofd, std::string_view werkplek);

// The first "<sleutel>=" piece of the query decides: decimal digits (one "+" allowed) below
// 2^64, else none.
std::optional<std::uint64_t> queryparameter_getal(std::string_view query, std::string_view sleutel);
// The rest of that piece as it stands.
std::optional<std::string> queryparameter_taal(std::string_view query, std::string_view sleutel = "taal");

// Makes sure of the certificate, loads the register, opens the HTTPS server on 0.0.0.0:47123
// (16 attempts 300 ms apart), starts the accept loop and the discovery responder. Returns
// once the server listens, or with the message why it does not.
Uitkomst<std::shared_ptr<HoofdServer>> hoofdcomputer_starten(std::shared_ptr<DatabaseStaat> database,
                                                             const std::string& map, const std::string& naam,
                                                             HoofdWegen wegen);

}  // namespace vz
