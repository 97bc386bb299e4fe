// The main window: Debian's Chromium in app mode (or headless for tests and automation),
// driven over the DevTools pipe.
//
// How it is put together:
//   1. the browser starts with its own profile folder: headless on about:blank, visible as an
//      app window (no tab strip, no address bar, no way to another tab) on a small data:
//      page that carries the title, with the window class "VELDORIX ZEV" so the desktop
//      names and groups it; we attach to that page (flat session), and before anything of
//      ours loads we
//        - intercept every request of the page (Fetch): requests to our one fixed https
//          origin are answered from the files compiled into the program, everything
//          else is refused, so the page can neither navigate away nor load outside code;
//        - add the binding through which the page invokes direct commands;
//        - add the page shim (window.veldorix: invoke, luister) to every new document;
//   2. the caller navigates to the origin (`openen_op`), once the application state exists.
// The origin is fixed because the screens' local storage lives per origin.
//
// The page may ask to begin afresh, when what it held must not outlive it (the notes, once
// locked): `veldorix.invoke("__venster_vernieuwen")` ends its renderer process (Page.crash,
// after every renderer of the browser is kept from writing a core dump) and, once the browser
// saw it end, loads the origin anew in a fresh one, in the same window (its size, place and
// title) and DevTools session, whose interception, binding and page shim hold for the new
// renderer as for every navigation. What the old page kept, also in memory it freed, goes with
// its process; what it wants to find again it keeps in its session storage. The ask is never
// answered when it succeeds; a renderer that did not end in time leaves the page as it was,
// which then gets a failure.
//
// An invoke is accepted only from the default context of the page's main frame on our
// origin: iframes, popups and pages of other origins are ignored. Every page beside the
// window's own is closed as soon as the browser names it, whoever opened it.
// Replies and events travel as argument values of Runtime.callFunctionOn (JSON text that
// the shim parses), never as script text; a large reply is instead fetched once by the page
// from our origin under a name nobody can guess, deflated, and unpacked by the shim. Each
// invoke has a number; the shim keeps the promise of each number and answers it exactly once.
// A failure rejects the promise with its text, as it always has; an invoke asked as
// `veldorix.invoke(naam, args, { soort: true })` is rejected with { tekst, soort } instead, the
// kind's wire name (foutsoort_naam) beside the unchanged text.
//
// Threads: DevTools events arrive on the pipe's reader thread, and so do invokes: the
// handler is called there and hands its work on (a pool thread, or the window thread through
// `op_vensterdraad`), so a call reaches the thread that runs it in one step. Invokes start in
// the order they came: while work of the window thread is waiting or running, a later invoke
// waits behind it and its handler is called on the window thread. The window thread is the
// thread that runs `lus`. Replies and events may be sent from any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kern/jsontekst.h"
#include "kern/uitkomst.h"
#include "platform/devtools.h"
#include "platform/direct.h"

namespace vz {

// The fixed origin of the front end.
inline constexpr std::string_view VENSTER_OORSPRONG = "https://zev.veldorix.invalid";
// The event the page gets when the user closes the window while the page holds unsaved work
// (its `beforeunload` held the close back): the page asks its own question and closes the
// window itself (`window.close()`) when the work may go.
inline constexpr std::string_view SLUITVRAAG = "venster-sluiten";

// One file of the front end compiled into the program.
struct UiBestand {
    std::string_view pad;   // "index.html", "app.js" ...
    std::string_view mime;  // "text/html; charset=utf-8" ...
    std::span<const unsigned char> inhoud;
};
using UiBestanden = std::function<std::optional<UiBestand>(std::string_view pad)>;

// One invoke from the page, to be answered through `antwoord` exactly once. The arguments are
// the handler's own: a large call moves them on instead of copying them. It runs on the pipe's
// reader thread (which every later message waits for) or on the window thread: it must not
// wait itself, but hand longer work to another thread (`Venster::op_vensterdraad`, the
// blocking pool).
using InvokeHandler = std::function<void(const std::string& naam, Json args, DirectAntwoord antwoord)>;

struct VensterOpties {
    bool verborgen = false;      // headless
    std::string profielmap;      // the browser's user-data folder
    // The profile is this process's alone (BrowserOpties::eigen_profiel): a browser an earlier
    // run left on it is ended rather than refused.
    bool eigen_profiel = false;
    std::string titel;           // the window's title from its first page on
    std::string klasse = "VELDORIX ZEV";  // the X window class (visible window only)
    int breedte = 1440, hoogte = 880;
    UiBestanden bestanden;
    // Where the visible window keeps its size, place and state between runs ("venster.json"
    // in the configuration folder); empty for none. Read at opening (a missing or unreadable
    // file leaves the size above), written whenever the page's size changes and when it is
    // closed.
    std::string standbestand;
};

// A window rectangle in screen pixels.
struct Rechthoek {
    int x = 0, y = 0, breedte = 0, hoogte = 0;
};
// Fits a window to its work area: none when it fits (outer size at most the work area
// less 16 in both directions), else the shrunk outer size centred on the work area.
std::optional<Rechthoek> venster_passen(Rechthoek werkgebied, Rechthoek buiten);

// The window as it was left: its last normal rectangle and whether it was maximised. A
// minimised or full-screen window keeps the state it had before; a maximised one keeps the
// rectangle it had before it was maximised.
struct VensterStand {
    Rechthoek normaal;
    bool gemaximaliseerd = false;
};
// The stand's JSON text ({"x","y","breedte","hoogte","gemaximaliseerd"}) and back; none when
// the text is unreadable or its size is out of reason (below 400 by 300, above 16384).
std::string venster_stand_tekst(const VensterStand& s);
std::optional<VensterStand> venster_stand_lezen(std::string_view tekst);

// A message of the page's binding, checked: `n` (when readable as a whole number), the
// command's name and its arguments, or the text that refuses it.
inline constexpr size_t MAX_BERICHT = size_t{64} << 20;
inline constexpr size_t MAX_BERICHT_DIEPTE = 512;
struct BerichtVanPagina {
    std::optional<std::int64_t> nummer;
    std::string naam;
    Json args = Json::object();
    std::optional<std::string> fout;  // the refusal, in the session's language
};
BerichtVanPagina bericht_van_pagina_lezen(std::string_view payload);

class Venster : public Toepassing {
public:
    // Opens the window. A visible window without a display fails at once with a message
    // (thread's language) that names VELDORIX_VENSTER=verborgen; a browser that is missing
    // or ends early fails with DevtoolsPijp's message.
    static Uitkomst<std::unique_ptr<Venster>> openen(VensterOpties o);
    ~Venster() override;

    // Sets the invoke handler (before `openen_op`).
    void bij_invoke(InvokeHandler h);
    // Which opdrachten carry a secret of the user (before `openen_op`, once): an invoke whose
    // arguments name one as `cmd` (the bridge command `call`) is read, handed on and answered
    // with every freed block overwritten, and the pipe's buffers that held it are wiped
    // (kern/geheim.h). Such an answer always goes in the message, never as a packed fetch.
    // An invoke of any command whose arguments open with "geheim": true declares itself so.
    void bij_geheim(std::function<bool(std::string_view opdracht)> f);
    // Navigates to the origin's `pad` ("index.html").
    Uitkomst<void> openen_op(std::string_view pad);
    // Runs the window thread until the window closes or `stoppen` is called.
    void lus();
    // Queues `taak` for the window thread, in order; one that throws is reported and the
    // loop goes on. Called on the window thread itself, it runs `taak` at once.
    void op_vensterdraad(std::function<void()> taak);
    void stoppen();
    bool open() const;

    // Toepassing
    void gebeurtenis_sturen(const std::string& naam, const Json& inhoud) override;
    void herstarten() override;
    void titel_zetten(const std::string& titel) override;

    // Puts the visible window back as it was left (`VensterOpties::standbestand`), then fits
    // it to its screen's work area (does nothing headless).
    void passen();
    // For screen tests: waits until the page finished loading, then runs `bron` as the body
    // of an async function in the page and answers its value (JSON) or the error text.
    Uitkomst<Json> evalueren(const std::string& bron, std::chrono::milliseconds limiet);
    // For screen tests: one DevTools command to the page (else to the browser), once the
    // page finished loading; its result object or the error text. With `wacht_op`, the
    // answer is the params of that event of the page, which the command causes.
    Uitkomst<Json> devtools(const std::string& methode, const Json& params, bool pagina,
                            std::chrono::milliseconds limiet, const std::string& wacht_op = {});

    // How often the page began afresh: an answer for a page before goes nowhere, and a screen
    // test's step that ran in it finds its end so.
    std::uint64_t vernieuwingen() const;
    // How many pages beside the window's own the browser opened, each closed at once (a page
    // of ours opens none: a link's click that would open one in a new tab or window does what
    // its plain click does).
    std::uint64_t vreemde_paginas_gesloten() const;

    // Closes the browser and waits for it (idempotent).
    void sluiten();
    // Called once, on the window thread's side, when the browser ended by itself.
    void bij_gesloten(std::function<void()> f);

    // Registered before a restart releases everything; each runs once (database, servers).
    void bij_herstart(std::function<void()> f);

private:
    Venster() = default;
    void gebeurtenis(const std::string& methode, const Json& params, const std::string& sessie);
    void verzoek(const Json& params);
    void grootantwoord_geven(const std::string& verzoek_id, const std::string& naam);
    void binding(const Json& params);
    void binding_ongelezen(std::string_view kop, std::string_view staart, DevtoolsPijp::Ongelezen waarom);
    static void taak_draaien(const std::function<void()>& taak);
    void antwoorden(int context, std::int64_t nummer, Uitkomst<Json> u);
    void titel_toepassen(int context);
    std::optional<int> hoofdcontext() const;
    Uitkomst<int> geladen_context(std::chrono::steady_clock::time_point einde);
    void stand_bewaren();
    void pagina_vernieuwen(int context, std::optional<std::int64_t> nummer);

    VensterOpties opties_;
    std::unique_ptr<DevtoolsPijp> pijp_;
    // What an invoke's answer reaches the window by. An answer may come from another thread
    // after the window went (a call whose page or caller gave up waiting): the window's end
    // waits for the answers under way and leaves the later ones no window to reach.
    struct Bereik {
        std::shared_mutex m;
        Venster* venster = nullptr;
    };
    std::shared_ptr<Bereik> bereik_ = std::make_shared<Bereik>();
    std::string target_, sessie_;
    std::shared_ptr<const InvokeHandler> invoke_;
    std::function<bool(std::string_view)> geheim_;  // set once, before the page can ask

    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> taken_;
    bool bezig_ = false;  // the window thread runs a task
    std::thread::id vensterdraad_;
    bool stop_ = false;
    std::set<int> eigen_contexten_;  // default contexts of our main frame on our origin
    // Large answers waiting for the page to fetch them, by their one-time name; each with the
    // context it belongs to, so that a page that goes leaves none behind.
    // An answer's JSON text: written by the library, or taken over from a written answer.
    struct AntwoordTekst {
        std::string tekst;
        std::vector<std::uint8_t> geschreven;
        std::string_view zicht() const { return geschreven.empty() ? std::string_view(tekst) : geschreven_zicht(geschreven); }
    };
    struct GrootAntwoord {
        int context = 0;
        std::string gepakt;  // the answer's JSON text, deflated
    };
    std::map<std::string, GrootAntwoord> grote_antwoorden_;
    std::optional<int> laatste_context_;
    bool geladen_ = false;
    std::string titel_;
    std::function<void()> gesloten_;
    std::optional<VensterStand> stand_;  // as read at opening, then as last kept
    std::vector<std::function<void()>> herstart_;
    std::string pad_;  // the page on the origin (`openen_op`), loaded again by a renewal
    std::uint64_t vernieuwingen_ = 0;  // renewals that ended a renderer
    std::set<std::string> vreemd_dicht_;  // pages of others being closed, until they are gone
    std::uint64_t vreemd_gesloten_ = 0;
};

}  // namespace vz
