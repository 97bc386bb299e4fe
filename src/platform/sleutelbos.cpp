#include "platform/sleutelbos.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "kern/base64.h"
#include "kern/crypto.h"
#include "kern/logring.h"
#include "kern/slot.h"
#include "kern/taal.h"
#include "platform/bestanden.h"
#include "platform/schrijven.h"
#include "platform/slotbestand.h"

namespace vz {

namespace {

constexpr Drietal BEWAREN_MISLUKT{"Bewaren in de sleutelbos lukte niet: {e}",
                                  "Could not save to the credential store: {e}",
                                  "Speichern im Schlüsselbund fehlgeschlagen: {e}"};
constexpr Drietal LEZEN_MISLUKT{"Lezen uit de sleutelbos lukte niet: {e}",
                                "Could not read from the credential store: {e}",
                                "Lesen aus dem Schlüsselbund fehlgeschlagen: {e}"};
constexpr Drietal WISSEN_MISLUKT{"Wissen uit de sleutelbos lukte niet: {e}",
                                 "Could not delete from the credential store: {e}",
                                 "Löschen aus dem Schlüsselbund fehlgeschlagen: {e}"};

constexpr const char* GEBRUIKER = "VELDORIX ZEV";

std::string mislukt(const Drietal& d, std::string_view e) { return tekst_format(d, {{"e", std::string(e)}}); }

std::string os_fout(int nummer) { return fmt::format("{} (os error {})", std::strerror(nummer), nummer); }

// ---- Secret Service -------------------------------------------------------------------

const SecretSchema* schema() {
    static const SecretSchema s = {
        "nl.veldorix.zev.Sleutel",
        SECRET_SCHEMA_NONE,
        {
            {"doel", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"gebruiker", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &s;
}

// How the Secret Service failed, in the user's words ("Bewaren in de sleutelbos lukte niet: de
// sleutelbos gaf geen antwoord."); libsecret's own text, English, goes to the log.
constexpr Drietal GEEN_ANTWOORD{"de sleutelbos gaf geen antwoord.", "the credential store did not answer.",
                                "der Schlüsselbund hat nicht geantwortet."};
constexpr Drietal VERGRENDELD{"de sleutelbos is vergrendeld; ontgrendel hem en probeer het opnieuw.",
                              "the credential store is locked; unlock it and try again.",
                              "der Schlüsselbund ist gesperrt; entsperren Sie ihn und versuchen Sie es erneut."};
constexpr Drietal GEWEIGERD{"de sleutelbos weigerde het.", "the credential store refused it.",
                            "der Schlüsselbund hat es abgelehnt."};

// The failure of one call, told in the thread's language by `wat` (BEWAREN_MISLUKT ...); `e`
// (freed here) is libsecret's error, none when the time limit ended the call.
Fout ss_fout(const Drietal& wat, std::string_view bewerking, GError* e) {
    const SleutelbosStoring soort =
        e ? sleutelbos_storing(e->domain, e->code) : SleutelbosStoring::geen_antwoord;
    logregel_schrijven(fmt::format("sleutelbos ({}): {}", bewerking,
                                   e ? fmt::format("{} ({})", e->message, e->code) : std::string("time-out")));
    if (e) g_error_free(e);
    const Drietal& reden = soort == SleutelbosStoring::geen_antwoord ? GEEN_ANTWOORD
                           : soort == SleutelbosStoring::vergrendeld ? VERGRENDELD
                                                                     : GEWEIGERD;
    return Fout(mislukt(wat, tekst(reden)));
}

// Valid UTF-8 of any bytes (invalid sequences as U+FFFD); the service stores texts.
std::string geldig(std::string_view s) {
    if (s.empty()) return {};
    gchar* g = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    std::string t(g);
    g_free(g);
    return t;
}

// The time limit of one call of libsecret's: with a limit, a thread of its own cancels the
// call's GCancellable once the limit has passed (the call then ends at once, as cancelled);
// zero: no cancellable, only libsecret's own limits (its D-Bus calls time out, a prompt to
// unlock waits for its user).
class Tijdslimiet {
public:
    explicit Tijdslimiet(std::chrono::milliseconds limiet) {
        if (limiet.count() <= 0) return;
        stop_ = g_cancellable_new();
        draad_ = std::thread([this, limiet] {
            std::unique_lock l(m_);
            if (!cv_.wait_for(l, limiet, [&] { return klaar_; })) {
                te_laat_ = true;
                g_cancellable_cancel(stop_);
            }
        });
    }
    Tijdslimiet(const Tijdslimiet&) = delete;
    Tijdslimiet& operator=(const Tijdslimiet&) = delete;
    ~Tijdslimiet() {
        if (draad_.joinable()) {
            {
                std::lock_guard l(m_);
                klaar_ = true;
            }
            cv_.notify_one();
            draad_.join();
        }
        if (stop_) g_object_unref(stop_);
    }
    GCancellable* stop() const { return stop_; }
    // Whether the limit ended the call: its error (freed here) then says only that it was
    // cancelled, and none is answered.
    GError* fout(GError* e) {
        std::lock_guard l(m_);
        if (!te_laat_ || !e) return e;
        g_error_free(e);
        return nullptr;
    }

private:
    GCancellable* stop_ = nullptr;
    std::thread draad_;
    std::mutex m_;
    std::condition_variable cv_;
    bool klaar_ = false, te_laat_ = false;
};

// What the entry holds, asked of the service itself within `limiet`; `wat` tells a failure
// (LEZEN_MISLUKT, or the change that needed it).
Uitkomst<std::optional<std::string>> ss_vragen(const std::string& doel, Tijdslimiet& limiet, const Drietal& wat,
                                               std::string_view bewerking) {
    GError* e = nullptr;
    gchar* w = secret_password_lookup_sync(schema(), limiet.stop(), &e, "doel", doel.c_str(), "gebruiker", GEBRUIKER,
                                           nullptr);
    if (e) return fout(ss_fout(wat, bewerking, limiet.fout(e)));
    if (!w) return std::optional<std::string>();
    std::string t = geldig(w);
    secret_password_free(w);
    return std::optional<std::string>(std::move(t));
}

// Makes the entry hold `geheim`, or holds none when there is none; false with libsecret's
// error in `e` (none for an entry that was not there to delete).
bool ss_zetten(const std::string& doel, const std::optional<std::string>& geheim, Tijdslimiet& limiet, GError** e) {
    if (!geheim) {
        secret_password_clear_sync(schema(), limiet.stop(), e, "doel", doel.c_str(), "gebruiker", GEBRUIKER, nullptr);
        return *e == nullptr;
    }
    const std::string label = "VELDORIX ZEV: " + doel;
    return secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), geheim->c_str(), limiet.stop(),
                                      e, "doel", doel.c_str(), "gebruiker", GEBRUIKER, nullptr);
}

// ---- Changes the service carries out late ------------------------------------------------
//
// A change of the Secret Service that got no answer (the time limit cancelled it, or libsecret's
// own D-Bus call timed out) may still be carried out when the service answers at last: the user
// was told the key was not saved (or not deleted), the rest of that save stayed as it was, and
// the store would hold the new key after all, in this run and the next. So a change first reads
// what the entry holds; one that got no answer leaves a watcher (a thread of its own) that asks
// the service again, without a limit of ours, until it answers. The service answers in the
// order it is asked, so that answer comes after the change it may have carried out: where the
// entry then holds what was given up on, the watcher puts back what it held before (or deletes
// it, when there was none). Until the watcher is done, a read of that entry in this process
// answers what it held before, and a new change of the entry takes the watcher's place (with
// the watcher's "before"). The changes of one entry go one at a time, the watcher's putting back
// among them, so that none of them can overtake a change it would undo.

// What the entry held before the changes given up on, what those would make it hold, and the
// watcher that looks after them now.
struct Nakomer {
    std::optional<std::string> voor;
    std::vector<std::optional<std::string>> opgegeven;
    std::uint64_t nummer = 0;
};

struct Nakomers {
    std::mutex m;
    std::condition_variable klaar;
    std::map<std::string, Nakomer, std::less<>> lopend;
    std::uint64_t teller = 0;
    // The entries whose changes someone holds now, and the call of their release. (No
    // std::timed_mutex: its timed wait is a call that ThreadSanitizer does not see.)
    std::set<std::string, std::less<>> bezet;
    std::condition_variable vrijgekomen;
};

// The lock of one entry's changes, taken by `nemen` (until `tot`, or for as long as it takes)
// and held for the object's life.
class Wijzigslot {
public:
    Wijzigslot(Nakomers& n, std::string doel) : n_(n), doel_(std::move(doel)) {}
    Wijzigslot(const Wijzigslot&) = delete;
    Wijzigslot& operator=(const Wijzigslot&) = delete;
    ~Wijzigslot() {
        if (!genomen_) return;
        {
            std::lock_guard l(n_.m);
            n_.bezet.erase(doel_);
        }
        n_.vrijgekomen.notify_all();
    }
    bool nemen(std::optional<std::chrono::steady_clock::time_point> tot = std::nullopt) {
        std::unique_lock l(n_.m);
        const auto vrij = [&] { return !n_.bezet.contains(doel_); };
        if (!tot) n_.vrijgekomen.wait(l, vrij);
        else if (!n_.vrijgekomen.wait_until(l, *tot, vrij)) return false;
        n_.bezet.insert(doel_);
        return genomen_ = true;
    }

private:
    Nakomers& n_;
    std::string doel_;
    bool genomen_ = false;
};

// Kept by every watcher too, so that a watcher still waiting for the service when the process
// ends never finds it gone.
std::shared_ptr<Nakomers> nakomers() {
    static const std::shared_ptr<Nakomers> alle = std::make_shared<Nakomers>();
    return alle;
}

// The longest a watcher's putting back may hold up the changes behind it.
constexpr std::chrono::seconds TERUGZETTEN_BINNEN{25};

// The entry's watcher, until it has looked after change `nummer` or a newer change took over.
void nakomen(std::shared_ptr<Nakomers> n, std::string doel, std::uint64_t nummer) {
    using namespace std::chrono_literals;
    auto nog_van_mij = [&](Nakomer* uit) {
        std::lock_guard l(n->m);
        auto it = n->lopend.find(doel);
        if (it == n->lopend.end() || it->second.nummer != nummer) return false;
        if (uit) *uit = it->second;
        return true;
    };
    auto klaar = [&](std::string_view hoe) {
        {
            std::lock_guard l(n->m);
            if (auto it = n->lopend.find(doel); it != n->lopend.end() && it->second.nummer == nummer) n->lopend.erase(it);
        }
        n->klaar.notify_all();
        logregel_schrijven(fmt::format("sleutelbos: een wijziging zonder antwoord {}", hoe));
    };
    for (auto pauze = 1s;; pauze = std::min<std::chrono::seconds>(pauze * 2, 60s)) {
        Nakomer na;
        if (!nog_van_mij(&na)) return;
        Tijdslimiet geen(std::chrono::milliseconds(0));
        auto nu = ss_vragen(doel, geen, LEZEN_MISLUKT, "nakijken");
        if (nu) {
            Wijzigslot w(*n, doel);
            w.nemen();
            if (!nog_van_mij(nullptr)) return;
            if (*nu == na.voor || std::ranges::find(na.opgegeven, *nu) == na.opgegeven.end()) return klaar("bleef uit");
            // Within a limit, so that the changes behind it never wait for good; a putting back
            // that lands late puts back the same, and the next look finds it.
            Tijdslimiet limiet(TERUGZETTEN_BINNEN);
            GError* e = nullptr;
            if (ss_zetten(doel, na.voor, limiet, &e)) return klaar("kwam te laat en is teruggedraaid");
            (void)ss_fout(LEZEN_MISLUKT, "terugdraaien", limiet.fout(e));
        }
        std::this_thread::sleep_for(pauze);
    }
}

// A change of the entry: `geheim`, or none to delete it. `wat` tells its failure.
Uitkomst<void> ss_wijzigen(const Sleutelbos& bos, const std::string& doel, std::optional<std::string> geheim,
                           const Drietal& wat, std::string_view bewerking) {
    const auto n = nakomers();
    const auto begin = std::chrono::steady_clock::now();
    Wijzigslot w(*n, doel);
    if (!w.nemen(bos.wachttijd.count() <= 0 ? std::nullopt : std::optional(begin + bos.wachttijd)))
        return fout(ss_fout(wat, bewerking, nullptr));
    Tijdslimiet limiet(bos.wachttijd.count() <= 0 ? bos.wachttijd
                                                  : std::max(std::chrono::milliseconds(1),
                                                             std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                 begin + bos.wachttijd - std::chrono::steady_clock::now())));
    std::optional<std::string> voor;
    bool bewaakt = false;
    {
        std::lock_guard l(n->m);
        if (auto it = n->lopend.find(doel); it != n->lopend.end()) {
            voor = it->second.voor;
            bewaakt = true;
        }
    }
    if (!bewaakt) {
        auto v = ss_vragen(doel, limiet, wat, bewerking);
        if (!v) return fout(v.error());
        voor = std::move(*v);
    }
    GError* e = nullptr;
    if (ss_zetten(doel, geheim, limiet, &e)) {
        {
            std::lock_guard l(n->m);
            n->lopend.erase(doel);
        }
        n->klaar.notify_all();
        return gelukt();
    }
    // A change answered with a refusal was not carried out; one without an answer may still be.
    // Either way a watcher that read the entry before this change is out of date.
    e = limiet.fout(e);
    const bool zonder_antwoord = !e || sleutelbos_storing(e->domain, e->code) == SleutelbosStoring::geen_antwoord;
    if (zonder_antwoord || bewaakt) {
        std::uint64_t nummer;
        {
            std::lock_guard l(n->m);
            Nakomer& na = n->lopend[doel];
            na.voor = std::move(voor);
            if (zonder_antwoord) na.opgegeven.push_back(std::move(geheim));
            na.nummer = nummer = ++n->teller;
        }
        std::thread(nakomen, n, doel, nummer).detach();
    }
    return fout(ss_fout(wat, bewerking, e));
}

Uitkomst<void> ss_bewaren(const Sleutelbos& bos, const std::string& doel, std::string_view geheim) {
    return ss_wijzigen(bos, doel, geldig(geheim), BEWAREN_MISLUKT, "bewaren");
}

Uitkomst<void> ss_wissen(const Sleutelbos& bos, const std::string& doel) {
    return ss_wijzigen(bos, doel, std::nullopt, WISSEN_MISLUKT, "wissen");  // nothing to delete is no failure
}

// While a change given up on is looked after, the entry holds, for this process, what it held
// before it.
Uitkomst<std::optional<std::string>> ss_lezen(const Sleutelbos& bos, const std::string& doel) {
    {
        const auto n = nakomers();
        std::lock_guard l(n->m);
        if (auto it = n->lopend.find(doel); it != n->lopend.end()) return it->second.voor;
    }
    Tijdslimiet limiet(bos.wachttijd);
    return ss_vragen(doel, limiet, LEZEN_MISLUKT, "lezen");
}

bool secret_service_antwoordt(const Sleutelbos& bos) {
    GError* e = nullptr;
    Tijdslimiet limiet(bos.wachttijd);
    SecretService* s = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, limiet.stop(), &e);
    if (e) g_error_free(e);
    if (!s) return false;
    g_object_unref(s);
    return true;
}

// ---- File store ------------------------------------------------------------------------
//
// sleutelbos.json: {"<target>": "<base64 of nonce (12 bytes), ciphertext and tag>"}.
// sleutelbos.sleutel: the 32 key bytes. Both 0600 in a 0700 folder. Every change rewrites
// the whole file through a temporary file and a rename, under an exclusive lock on the
// folder's lock file, so that two processes never lose each other's entries.

std::mutex bestand_mutex;

// The folder's lock file, locked until the result goes; only a file that cannot be opened is a
// failure (a lock call that fails otherwise leaves the work unguarded, as it always did).
Uitkomst<std::expected<Slotbestand, Slotfout>> vergrendelen(const std::filesystem::path& map) {
    auto slot = flock_slot_wachten((map / "sleutelbos.slot").string(), 0600);
    if (!slot && slot.error().soort == Slotfout::Soort::Openen) return fout(os_fout(slot.error().fout));
    return slot;
}

Uitkomst<void> map_maken(const std::filesystem::path& map) {
    if (int e = mappen_maken(map)) return fout(schrijf_systeemfout_tekst(e));
    if (::chmod(map.c_str(), 0700) != 0) return fout(os_fout(errno));
    return gelukt();
}

Uitkomst<std::string> bestand_lezen(const std::filesystem::path& pad) {
    int fd = ::open(pad.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::string();
        return fout(os_fout(errno));
    }
    std::string uit;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            return fout(os_fout(e));
        }
        if (n == 0) break;
        uit.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return uit;
}

// The whole file replaced at once, 0600 whatever the umask.
Uitkomst<void> bestand_schrijven(const std::filesystem::path& pad, std::string_view inhoud) {
    // A full or failing disk is told as such, in the user's language.
    if (int e = atomisch_vervangen(pad, inhoud, 0600, Umask::negeren)) return fout(schrijf_systeemfout_tekst(e));
    return gelukt();
}

// The key; made on first use when `maken` is set. Nothing when there is none yet.
Uitkomst<std::optional<Bytes>> sleutel(const std::filesystem::path& map, bool maken) {
    auto pad = map / "sleutelbos.sleutel";
    auto t = bestand_lezen(pad);
    if (!t) return fout(t.error());
    if (!t->empty()) {
        if (t->size() != CHACHA_SLEUTEL) return fout(std::string("sleutelbos.sleutel: ") + os_fout(EINVAL));
        return std::optional<Bytes>(Bytes(t->begin(), t->end()));
    }
    if (!maken) return std::optional<Bytes>();
    auto nieuw = willekeurige_bytes(CHACHA_SLEUTEL);
    if (!nieuw) return fout(nieuw.error());
    auto w = bestand_schrijven(pad, std::string_view(reinterpret_cast<const char*>(nieuw->data()), nieuw->size()));
    if (!w) return fout(w.error());
    return std::optional<Bytes>(std::move(*nieuw));
}

Uitkomst<Json> inhoud_lezen(const std::filesystem::path& map) {
    auto t = bestand_lezen(map / "sleutelbos.json");
    if (!t) return fout(t.error());
    if (t->empty()) return Json::object();
    Json j = Json::parse(*t, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fout(std::string("sleutelbos.json: ") + os_fout(EINVAL));
    return j;
}

Uitkomst<void> bestand_bewaren(const std::string& doel, std::string_view geheim) {
    std::lock_guard l(bestand_mutex);
    auto map = sleutelbos_map();
    if (auto m = map_maken(map); !m) return fout(mislukt(BEWAREN_MISLUKT, m.error()));
    auto slot = vergrendelen(map);
    if (!slot) return fout(mislukt(BEWAREN_MISLUKT, slot.error()));
    auto k = sleutel(map, true);
    if (!k) return fout(mislukt(BEWAREN_MISLUKT, k.error()));
    auto inhoud = inhoud_lezen(map);
    if (!inhoud) return fout(mislukt(BEWAREN_MISLUKT, inhoud.error()));
    auto nonce = willekeurige_bytes(CHACHA_NONCE);
    if (!nonce) return fout(mislukt(BEWAREN_MISLUKT, nonce.error()));
    auto dicht = chacha20poly1305_versleutelen(**k, *nonce, bytes_van(geheim), bytes_van(doel));
    if (!dicht) return fout(mislukt(BEWAREN_MISLUKT, dicht.error()));
    Bytes alles = *nonce;
    alles.insert(alles.end(), dicht->begin(), dicht->end());
    (*inhoud)[doel] = base64_coderen(std::span<const std::uint8_t>(alles));
    if (auto w = bestand_schrijven(map / "sleutelbos.json", inhoud->dump(2)); !w)
        return fout(mislukt(BEWAREN_MISLUKT, w.error()));
    return gelukt();
}

Uitkomst<std::optional<std::string>> bestand_lezen_geheim(const std::string& doel) {
    std::lock_guard l(bestand_mutex);
    auto map = sleutelbos_map();
    auto inhoud = inhoud_lezen(map);
    if (!inhoud) return fout(mislukt(LEZEN_MISLUKT, inhoud.error()));
    auto it = inhoud->find(doel);
    if (it == inhoud->end() || !it->is_string()) return std::optional<std::string>();
    auto k = sleutel(map, false);
    if (!k) return fout(mislukt(LEZEN_MISLUKT, k.error()));
    if (!*k) return fout(mislukt(LEZEN_MISLUKT, std::string("sleutelbos.sleutel: ") + os_fout(ENOENT)));
    auto alles = base64_decoderen(it->get<std::string>());
    if (!alles || alles->size() < CHACHA_NONCE + CHACHA_TAG)
        return fout(mislukt(LEZEN_MISLUKT, std::string("sleutelbos.json: ") + os_fout(EINVAL)));
    std::span<const std::uint8_t> a(*alles);
    auto open = chacha20poly1305_ontsleutelen(**k, a.first(CHACHA_NONCE), a.subspan(CHACHA_NONCE), bytes_van(doel));
    if (!open) return fout(mislukt(LEZEN_MISLUKT, open.error()));
    return std::optional<std::string>(geldig(std::string_view(reinterpret_cast<const char*>(open->data()), open->size())));
}

Uitkomst<void> bestand_wissen(const std::string& doel) {
    std::lock_guard l(bestand_mutex);
    auto map = sleutelbos_map();
    if (!std::filesystem::exists(map / "sleutelbos.json")) return gelukt();
    auto slot = vergrendelen(map);
    if (!slot) return fout(mislukt(WISSEN_MISLUKT, slot.error()));
    auto inhoud = inhoud_lezen(map);
    if (!inhoud) return fout(mislukt(WISSEN_MISLUKT, inhoud.error()));
    if (!inhoud->contains(doel)) return gelukt();
    inhoud->erase(doel);
    if (auto w = bestand_schrijven(map / "sleutelbos.json", inhoud->dump(2)); !w)
        return fout(mislukt(WISSEN_MISLUKT, w.error()));
    return gelukt();
}

// The automatic choice asks the desktop once: whether its Secret Service answers does not
// change while the session lasts.
std::once_flag automatisch_gekozen;
SleutelbosSoort automatisch_resultaat = SleutelbosSoort::bestand;

// A call that would keep the state lock, or an opdracht that does not say it asks the store.
// The test build (VZ_SLEUTELBOS_CONTROLE, set where the tests are built) makes it a fault of
// the program; a user's program writes it to the log and carries on.
void nagaan(std::string_view wat) {
    std::string slip;
    if (staat_slot_op_draad()) {
        slip = fmt::format("de sleutelbos wordt gevraagd ({}) terwijl de draad het slot van de database vasthoudt", wat);
        if (const auto* o = draad_opdracht()) slip += fmt::format(" (opdracht {})", o->naam);
    } else if (const auto* o = draad_opdracht(); o && !o->sleutelbos) {
        slip = fmt::format("opdracht {} vraagt de sleutelbos ({}) maar verklaart dat niet", o->naam, wat);
    }
    if (slip.empty()) return;
#ifdef VZ_SLEUTELBOS_CONTROLE
    throw std::logic_error(slip);
#else
    logregel_schrijven(slip);
#endif
}

// The locks of the target names that someone holds or waits for; an entry goes with its last
// holder.
std::mutex doelen_mutex;
std::map<std::string, std::shared_ptr<std::mutex>, std::less<>> doelen;

}  // namespace

SleutelDoelSlot::SleutelDoelSlot(std::string_view doel) : doel_(doel) {
    nagaan("doelslot");
    std::shared_ptr<std::mutex> m;
    {
        std::lock_guard l(doelen_mutex);
        auto& plek = doelen[doel_];
        if (!plek) plek = std::make_shared<std::mutex>();
        m = plek;
    }
    m->lock();
    slot_ = std::move(m);
}

SleutelDoelSlot::~SleutelDoelSlot() {
    auto m = std::static_pointer_cast<std::mutex>(slot_);
    m->unlock();
    slot_.reset();
    std::lock_guard l(doelen_mutex);
    // Held here and in the table only: nobody else holds or waits for it.
    if (auto it = doelen.find(doel_); it != doelen.end() && it->second.use_count() == 2) doelen.erase(it);
}

Uitkomst<std::optional<std::string>> sleutel_overnemen(
    const Sleutelbos& bos, std::string_view doel, const std::function<Uitkomst<std::optional<OudeSleutel>>()>& in_bestand,
    const std::function<Uitkomst<void>(const std::string& kolom)>& uit_bestand) {
    SleutelDoelSlot slot(doel);
    // Read again under the target's lock: a save that came first has emptied the column.
    auto oud = in_bestand();
    if (!oud) return fout(oud.error());
    if (!*oud) return std::optional<std::string>();
    if (auto b = sleutelbos_bewaren(bos, doel, (*oud)->sleutel); !b) return fout(b.error());
    if (auto u = uit_bestand((*oud)->kolom); !u) return fout(u.error());
    return std::optional<std::string>(std::move((*oud)->sleutel));
}

Uitkomst<void> VoorgelezenSleutels::lezen(const Sleutelbos& bos, const std::string& doel) {
    auto g = sleutelbos_lezen(bos, doel);
    if (!g) return fout(g.error());
    zetten(doel, std::move(*g));
    return gelukt();
}

Uitkomst<void> VoorgelezenSleutels::overnemen_of_lezen(
    const Sleutelbos& bos, const std::string& doel, bool in_bestand_gezien,
    const std::function<Uitkomst<std::optional<OudeSleutel>>()>& in_bestand,
    const std::function<Uitkomst<void>(const std::string& kolom)>& uit_bestand) {
    if (in_bestand_gezien) {
        auto verhuisd = sleutel_overnemen(bos, doel, in_bestand, uit_bestand);
        if (!verhuisd) return fout(verhuisd.error());
        if (*verhuisd) {
            zetten(doel, std::move(*verhuisd));
            return gelukt();
        }
    }
    return lezen(bos, doel);
}

SleutelbosStoring sleutelbos_storing(std::uint32_t domein, int code) {
    if (domein == G_IO_ERROR)
        switch (code) {
            case G_IO_ERROR_TIMED_OUT:
            case G_IO_ERROR_NOT_CONNECTED:
            case G_IO_ERROR_CONNECTION_CLOSED:
            case G_IO_ERROR_CONNECTION_REFUSED: return SleutelbosStoring::geen_antwoord;
            default: return SleutelbosStoring::geweigerd;
        }
    if (domein == G_DBUS_ERROR)
        switch (code) {
            case G_DBUS_ERROR_NO_REPLY:
            case G_DBUS_ERROR_TIMEOUT:
            case G_DBUS_ERROR_TIMED_OUT:
            case G_DBUS_ERROR_SERVICE_UNKNOWN:
            case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
            case G_DBUS_ERROR_NO_SERVER:
            case G_DBUS_ERROR_DISCONNECTED:
            case G_DBUS_ERROR_SPAWN_FAILED:
            case G_DBUS_ERROR_SPAWN_CHILD_EXITED: return SleutelbosStoring::geen_antwoord;
            default: return SleutelbosStoring::geweigerd;
        }
    if (domein == SECRET_ERROR && code == SECRET_ERROR_IS_LOCKED) return SleutelbosStoring::vergrendeld;
    return SleutelbosStoring::geweigerd;
}

bool sleutelbos_nakomers_afwachten(std::chrono::milliseconds hoogstens) {
    const auto n = nakomers();
    std::unique_lock l(n->m);
    return n->klaar.wait_for(l, hoogstens, [&] { return n->lopend.empty(); });
}

SleutelbosSoort sleutelbos_soort(const Sleutelbos& bos) {
    if (bos.soort != SleutelbosSoort::automatisch) return bos.soort;
    std::call_once(automatisch_gekozen, [&] {
        automatisch_resultaat = secret_service_antwoordt(bos) ? SleutelbosSoort::secret_service : SleutelbosSoort::bestand;
    });
    return automatisch_resultaat;
}

Uitkomst<void> sleutelbos_bewaren(const Sleutelbos& bos, std::string_view doel, std::string_view geheim) {
    nagaan("bewaren");
    std::string d(doel);
    return sleutelbos_soort(bos) == SleutelbosSoort::secret_service ? ss_bewaren(bos, d, geheim)
                                                                     : bestand_bewaren(d, geheim);
}

Uitkomst<std::optional<std::string>> sleutelbos_lezen(const Sleutelbos& bos, std::string_view doel) {
    nagaan("lezen");
    std::string d(doel);
    return sleutelbos_soort(bos) == SleutelbosSoort::secret_service ? ss_lezen(bos, d) : bestand_lezen_geheim(d);
}

Uitkomst<void> sleutelbos_wissen(const Sleutelbos& bos, std::string_view doel) {
    nagaan("wissen");
    std::string d(doel);
    return sleutelbos_soort(bos) == SleutelbosSoort::secret_service ? ss_wissen(bos, d) : bestand_wissen(d);
}

}  // namespace vz
