// A Chromium of our own, driven over the DevTools protocol on a private pipe.
//
// The browser is started with --remote-debugging-pipe: it reads commands from its file
// descriptor 3 and writes answers and events to its descriptor 4. Every message is one
// JSON object followed by a NUL byte. A command carries a number `id`, a `method`, its
// `params` and, for a page, the `sessionId` of the target it addresses (flat sessions from
// Target.attachToTarget with flatten). An answer repeats the `id` with `result` or `error`;
// an event has a `method` and `params` and no `id`. No TCP port is ever opened.
//
// One reader thread per browser reads the pipe, hands answers to the thread that waits for
// them and events to the handler and to waiters registered beforehand. When the pipe
// closes (the browser ended, or the user closed its last window) every waiting command
// fails and the end handler runs once.
//
// Thread safety: every member may be called from any thread, except that the event and
// end handlers run on the reader thread and must not wait for a command answer there
// (they may send commands without waiting through `sturen_zonder_wachten`).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

struct BrowserOpties {
    std::string profielmap;       // --user-data-dir; must exist or be creatable
    // The profile is this process's alone: the caller holds the lock that keeps every other
    // run of the program off it (the instance lock of its data folder). A browser still on it
    // is then one of an earlier run, and one that does not go by itself is ended (see
    // `browserprofiel_vrijmaken`); on any other profile a browser is only waited for.
    bool eigen_profiel = false;
    bool verborgen = true;        // headless
    // The visible main window as an app window (no tab strip, no address bar): Chromium
    // makes one only for a real address, so it opens on a small data: page with
    // `app_titel` as its title and the window class `app_klasse` (--class).
    bool app_venster = false;
    std::string app_titel, app_klasse;
    int breedte = 0, hoogte = 0;  // --window-size when both are above 0
    std::vector<std::string> extra;  // further switches
};

// The program to start: "chromium", else "chromium-browser", looked up in PATH; Debian's
// shell wrapper /usr/bin/chromium is replaced by the binary behind it. None when neither
// is found.
std::optional<std::string> chromium_pad();
// A data: address (base64) of "<title>…</title>" for an app window's first page.
std::string app_startpagina(std::string_view titel);
// The switches every browser of ours gets (no network services, no first-run, no sandbox
// only when running as root).
std::vector<std::string> chromium_argumenten(const BrowserOpties& o);

// Waits, at most `hoogstens`, until no browser of this computer still runs on the profile
// folder: its lock ("SingletonLock", a link to "<host>-<pid>") names a process that is alive.
// A browser of an earlier run of ours can still be ending when the program starts again (a
// restart after a restore, a run that was killed); a browser started on its profile
// meanwhile refuses to run. True when the profile is free (no lock, a lock of a process that
// has ended or of another computer), false when the deadline passed first.
bool browserprofiel_vrij_afwachten(const std::string& profielmap, std::chrono::milliseconds hoogstens);
// Ends the browser that still runs on the profile folder, once it is proven to be a browser of
// ours that nothing uses any more: the process its lock names runs on this computer under our
// user, is the Chromium that `chromium_pad` finds, runs as the browser (not as one of its
// helpers) on this very folder (its --user-data-dir), and is no child of another running
// program of ours. It gets SIGTERM, and SIGKILL when it is still there at half the limit.
// True when the profile is free within `hoogstens`; false when it is not, also when the lock
// names a process not proven such a browser, which is left alone.
bool browserprofiel_vrijmaken(const std::string& profielmap, std::chrono::milliseconds hoogstens);

// The renderer processes of the browser `browser`: every process whose line of ancestors
// reaches it (they hang below its zygote) and whose command line names the renderer type, read
// in /proc.
std::vector<pid_t> browser_renderers(pid_t browser);

// JSON text with every lone surrogate escape ("\\ud800" without its partner) made U+FFFD,
// as invalid bytes are; the rest stays as it is.
std::string json_surrogaten_herstellen(std::string_view tekst);
// Parses JSON text, reading lone surrogate escapes as U+FFFD; discarded when unreadable.
Json json_ruim_lezen(std::string_view tekst);
// The quick road for the bridge's large messages: the tree the library's parser makes of
// `tekst`, read a few times faster, or none when the text holds anything the quick road
// leaves to the library (an error of any kind, a lone surrogate, a key twice in one object,
// nesting deeper than `max_diepte`, a number out of range), so the caller then asks the
// library, which gives the answer (or the refusal) for it.
std::optional<Json> json_snel_lezen(std::string_view tekst, size_t max_diepte);
// The quick road's own depth for messages that have no bound of their own (its reader
// recurses; deeper messages go the library's way).
inline constexpr size_t MAX_SNEL_DIEPTE = 512;
// Appends `utf8` (valid UTF-8) to `uit` as a JSON string, quotes included, escaped exactly as
// the library writes a string: a JSON text that travels as a string value is quoted in one
// pass instead of being put into a tree and written again.
void json_aanhalen(std::string& uit, std::string_view utf8);
// Writes the JSON text of `j` (invalid UTF-8 replaced) as a JSON string, what json_aanhalen
// of that text gives, in one pass and in parts to `uit`: the text itself is never held.
void json_aangehaald_schrijven(const std::function<void(std::string_view)>& uit, const Json& j);
inline void json_aangehaald_schrijven(std::string& uit, const Json& j) {
    json_aangehaald_schrijven([&uit](std::string_view deel) { uit += deel; }, j);
}

// Messages from this size on are parsed apart from the small ones.
inline constexpr size_t GROOT_BERICHT = size_t{1} << 20;
// A message on the pipe larger than this is skipped (memory stays bounded).
inline constexpr size_t MAX_PIJPBERICHT = size_t{512} << 20;

class DevtoolsPijp {
public:
    using Gebeurtenis = std::function<void(const std::string& methode, const Json& params,
                                           const std::string& sessie)>;

    // Starts the browser and its reader threads and waits for its first answer on the pipe.
    // A browser that is missing, or that ends before it answers, gives a message that
    // names the program tried and ends with the last lines it wrote to its standard error
    // (those lines also go to the log ring). On a profile of our own (`eigen_profiel`) a
    // browser that refused it because another one held it (Chromium's exit 21) is started
    // once more, after the other one went or was ended.
    static Uitkomst<std::unique_ptr<DevtoolsPijp>> starten(const BrowserOpties& o);
    ~DevtoolsPijp();  // closes the browser (Browser.close, then a signal) and waits for it

    DevtoolsPijp(const DevtoolsPijp&) = delete;
    DevtoolsPijp& operator=(const DevtoolsPijp&) = delete;

    // Sends a command and waits for its answer: the `result` object, or a text made of the
    // protocol's error message (or "time-out", or "browser gesloten"), of the kind
    // buitendienst.
    Uitkomst<Json> vraag(const std::string& methode, Json params = Json::object(),
                         const std::string& sessie = {},
                         std::chrono::milliseconds limiet = std::chrono::seconds(30));
    // The same; on a failure `tijd_om` says whether it was the limit that passed.
    Uitkomst<Json> vraag(const std::string& methode, Json params, const std::string& sessie,
                         std::chrono::milliseconds limiet, bool* tijd_om);
    // Sends a command whose answer nobody waits for (safe on the reader thread).
    void sturen_zonder_wachten(const std::string& methode, Json params = Json::object(),
                               const std::string& sessie = {});
    // The same with `params` written by `schrijven` as the JSON text of an object, in parts
    // that go onto the pipe in blocks as they come: a large answer for the page is never held
    // whole as text. `schrijven` runs under the pipe's write lock and must not throw.
    using Deelschrijver = std::function<void(std::string_view)>;
    void stromend_sturen_zonder_wachten(const std::string& methode,
                                        const std::function<void(const Deelschrijver&)>& schrijven,
                                        const std::string& sessie = {});
    // The same with the params as JSON text already made: a large answer to the page is then
    // written once, not copied into a Json and written again.
    void sturen_zonder_wachten_tekst(const std::string& methode, std::string_view params,
                                     const std::string& sessie = {});

    // One handler for all events (set before the events of interest can come).
    void bij_gebeurtenis(Gebeurtenis g);
    // Tells from a message's first bytes (at most KOP_GEHEIM) whether it carries a secret:
    // such a message is read and handled under the thread's secret mark (kern/geheim.h), and
    // the reader's buffers that held it are wiped after it. A handler may also mark its message
    // itself (geheim_taak_markeren) once it knows. Set once, before the messages of interest
    // come.
    static constexpr size_t KOP_GEHEIM = 512;
    void bij_geheim(std::function<bool(std::string_view kop)> f);
    // A wait for every event `methode` of `sessie` (each handed to `elk` on the reader thread)
    // as long as the returned object lives.
    std::shared_ptr<void> luisteraar(const std::string& methode, const std::string& sessie,
                                     std::function<void(const Json& params)> elk);
    // Runs once on the reader thread when the pipe closes.
    void bij_einde(std::function<void()> f);
    // A message the reader could not read or handle whole: for want of memory to hold or
    // parse it, or larger than MAX_PIJPBERICHT. Told with its first bytes (at most
    // KOP_ONGELEZEN) and its last ones (at most STAART_ONGELEZEN), so that whoever waits for
    // its answer can be told (the window answers the page's call it carried). Runs on a reader
    // thread; set once, before the messages of interest come.
    static constexpr size_t KOP_ONGELEZEN = 4096;
    static constexpr size_t STAART_ONGELEZEN = 512;
    enum class Ongelezen : std::uint8_t { geheugen, te_groot };
    using OngelezenHaak = std::function<void(std::string_view kop, std::string_view staart, Ongelezen waarom)>;
    void bij_ongelezen(OngelezenHaak f);

    // A one-shot wait for the next event `methode` of `sessie`, registered before the
    // command that causes it is sent.
    class Wachter {
    public:
        // The event's params, or none when the time passed or the browser ended.
        std::optional<Json> wachten(std::chrono::milliseconds limiet);
        ~Wachter();

    private:
        friend class DevtoolsPijp;
        struct Plek;
        DevtoolsPijp* pijp_ = nullptr;
        std::shared_ptr<Plek> plek_;
    };
    std::unique_ptr<Wachter> wachter(const std::string& methode, const std::string& sessie);

    bool open() const { return open_.load(); }
    pid_t pid() const { return pid_; }
    // The last lines the browser wrote to its standard error, oldest first (at most 20).
    std::vector<std::string> foutregels() const;
    // Asks the browser to close and waits up to `limiet` for it, then kills it. A call while
    // another one closes it returns once the browser is gone.
    void sluiten(std::chrono::milliseconds limiet = std::chrono::seconds(5));
    // Closes the browser and waits until the readers (also the one of large messages) have
    // ended, so no callback runs after it returns. Not from a reader's own callback.
    void afsluiten_en_wachten();

private:
    DevtoolsPijp() = default;
    // One start; `eindstatus` gets the wait status of a browser that ended before it answered.
    static Uitkomst<std::unique_ptr<DevtoolsPijp>> eenmaal_starten(const BrowserOpties& o, int* eindstatus);
    void lezen();
    void bericht(std::string_view tekst);
    void bericht_veilig(std::string_view tekst);
    // Tells the hook of bij_ongelezen, as well as it goes (never throws).
    void ongelezen_melden(std::string_view kop, std::string_view staart, Ongelezen waarom) noexcept;
    bool schrijven(const std::string& tekst);

    pid_t pid_ = -1;
    int naar_browser_ = -1, van_browser_ = -1;
    std::thread lezer_;
    // The browser's standard error, read by a thread of its own that owns this share: a
    // helper process may hold the pipe after the browser ended, and the reader is then left
    // behind rather than waited for.
    struct Foutuitvoer;
    std::shared_ptr<Foutuitvoer> foutuitvoer_;
    int eindstatus_ = -1;  // the browser's wait status once reaped
    std::atomic<bool> open_{false};
    std::atomic<bool> gewacht_{false};
    // Held by `sluiten` until the browser is reaped: a second caller returns only then.
    std::mutex sluit_;

    std::mutex schrijf_;
    std::mutex m_;
    std::condition_variable cv_;
    std::uint64_t volgend_id_ = 1;
    struct Antwoord {
        bool klaar = false;
        Json inhoud;
    };
    std::map<std::uint64_t, std::shared_ptr<Antwoord>> wachtend_;
    std::vector<std::shared_ptr<Wachter::Plek>> wachters_;
    Gebeurtenis gebeurtenis_;
    std::function<bool(std::string_view)> geheim_;
    std::atomic<bool> geheim_gezet_{false};
    OngelezenHaak ongelezen_;
    std::atomic<bool> ongelezen_gezet_{false};
    struct Luisteraar;
    std::vector<std::shared_ptr<Luisteraar>> luisteraars_;
    std::function<void()> einde_;
};

}  // namespace vz
