// The browser sign-in's pieces that return to this computer (see lusaanmelding.h).
#include "platform/lusaanmelding.h"

#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <span>
#include <thread>

#include <httplib.h>

#include "kern/base64.h"
#include "kern/crypto.h"
#include "kern/utf8.h"
#include "platform/bestanden.h"

namespace vz {

namespace {

int hexwaarde(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The hash runs over the verifier's text as given, not over the random bytes behind it; its 32
// bytes give 43 characters.
std::string pkce_uitdaging(std::string_view verifier) {
    Sha256 d = sha256(verifier);
    return base64url_coderen(std::span<const std::uint8_t>(d.data(), d.size()));
}

// The length follows from n: 48 bytes become 64 characters, 24 become 32.
Uitkomst<std::string> willekeurig_url_veilig(std::size_t n) {
    auto b = willekeurige_bytes(n);
    if (!b) return fout(b.error());
    return base64url_coderen(std::span<const std::uint8_t>(b->data(), b->size()));
}

// Works in two passes, since one character may span several escapes: "%C3%A9" first becomes the
// bytes C3 A9 and is only then read as one UTF-8 character.
std::string procent_decoderen(std::string_view tekst) {
    std::string bytes;
    bytes.reserve(tekst.size());
    for (std::size_t i = 0; i < tekst.size(); ++i) {
        char c = tekst[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%' && i + 2 < tekst.size() && hexwaarde(tekst[i + 1]) >= 0 && hexwaarde(tekst[i + 2]) >= 0) {
            // "%4A" gives 4 * 16 + 10 = 74, the letter J. A "%4" at the end of the text fails the
            // length test and stays as written.
            bytes += static_cast<char>(hexwaarde(tekst[i + 1]) * 16 + hexwaarde(tekst[i + 2]));
            i += 2;
        } else {
            bytes += c;
        }
    }
    std::string uit;
    uit.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) utf8_toevoegen(uit, utf8_volgende(bytes, i));
    return uit;
}

std::map<std::string, std::string> query_lezen(std::string_view target) {
    std::map<std::string, std::string> uit;
    auto vraag = target.find('?');
    if (vraag == std::string_view::npos) return uit;
    std::string_view rest = target.substr(vraag + 1);
    // Splits before decoding, so an escaped separator stays part of its value:
    // "?code=a%26b&state=x" gives code "a&b" and state "x".
    while (true) {
        auto en = rest.find('&');
        std::string_view stuk = rest.substr(0, en);
        if (auto is = stuk.find('='); is != std::string_view::npos) {
            uit[procent_decoderen(stuk.substr(0, is))] = procent_decoderen(stuk.substr(is + 1));
        }
        if (en == std::string_view::npos) break;
        rest = rest.substr(en + 1);
    }
    return uit;
}

// Shared by the listener's threads and the waiting caller: m guards uitkomst, klaar is atomic, and
// state and pagina are set before the thread starts and not changed afterwards.
struct Lusluisteraar::Binnen {
    std::string state;
    Pagina pagina;
    httplib::Server server;
    std::thread draad;
    std::atomic<bool> klaar = false;
    std::mutex m;
    std::condition_variable cv;
    std::optional<Terugkeer> uitkomst;

    void behandelen(const httplib::Request& v, httplib::Response& a) {
        auto q = query_lezen(v.target);
        std::lock_guard l(m);
        auto s = q.find("state");
        // Once uitkomst is set, even a request with the right state gets 404 and cannot replace
        // the result.
        if (uitkomst || s == q.end() || s->second != state) {
            a.status = 404;
            return;
        }
        // In both branches the page is made before uitkomst is set, so a page function that throws
        // leaves no result. It runs with m held and must not call wachten on this listener.
        if (auto f = q.find("error"); f != q.end()) {
            a.set_content(pagina(true), "text/html; charset=utf-8");
            uitkomst = Terugkeer{true, f->second};
        } else if (auto c = q.find("code"); c == q.end() || c->second.empty()) {
            a.status = 400;
            return;
        } else {
            a.set_content(pagina(false), "text/html; charset=utf-8");
            uitkomst = Terugkeer{false, c->second};
        }
        cv.notify_all();
    }
};

Lusluisteraar::Lusluisteraar(std::string state, Pagina pagina) : b_(std::make_unique<Binnen>()) {
    b_->state = std::move(state);
    b_->pagina = std::move(pagina);
}

Lusluisteraar::~Lusluisteraar() {
    // stop() only acts on a server that runs: wait for the thread to get there first.
    if (b_->draad.joinable()) {
        while (!b_->server.is_running() && !b_->klaar) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    b_->server.stop();
    if (b_->draad.joinable()) b_->draad.join();
}

// Binds on the caller's thread, so a port in use is reported here; only the accepting runs on the
// new thread. Do not call it again after a success: assigning to a thread that is still joinable
// ends the program.
Uitkomst<std::uint16_t> Lusluisteraar::starten(std::uint16_t poort) {
    auto& s = b_->server;
    // Only SO_REUSEADDR: a second listener on the same port must fail, not share it.
    s.set_socket_options([](int sok) {
        int ja = 1;
        ::setsockopt(sok, SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
    });
    // One request per connection and a short read: a browser's spare connection must not
    // hold up the end of the sign-in.
    s.set_keep_alive_max_count(1);
    s.set_keep_alive_timeout(1);
    s.set_read_timeout(2, 0);
    s.set_pre_routing_handler([b = b_.get()](const httplib::Request& v, httplib::Response& a) {
        b->behandelen(v, a);
        return httplib::Server::HandlerResponse::Handled;
    });
    // Cleared so that an older error is not taken for this bind's; a failure that leaves it at 0
    // is reported as EADDRINUSE.
    errno = 0;
    int gebonden = poort;
    bool ok = poort == 0 ? (gebonden = s.bind_to_any_port("127.0.0.1")) > 0 : s.bind_to_port("127.0.0.1", poort);
    if (!ok) return fout(systeemfout_tekst(errno ? errno : EADDRINUSE));
    b_->draad = std::thread([b = b_.get()] {
        b->server.listen_after_bind();
        // Tells the destructor that listening has ended, even if it ended at once; otherwise its
        // loop could wait forever for a server that no longer runs.
        b->klaar = true;
    });
    return static_cast<std::uint16_t>(gebonden);
}

// The predicate is tested before sleeping, so a return that came earlier is found at once, and a
// spurious wake-up does not end the wait. The result is copied and stays for later calls.
std::optional<Terugkeer> Lusluisteraar::wachten(std::chrono::milliseconds hoogstens) {
    std::unique_lock l(b_->m);
    b_->cv.wait_for(l, hoogstens, [this] { return b_->uitkomst.has_value(); });
    return b_->uitkomst;
}

Uitkomst<std::string> Lusluisteraar::code_afwachten(std::chrono::milliseconds ronde,
                                                    const std::function<std::optional<std::string>()>& onderbreking,
                                                    const Drietal& geweigerd, const Drietal& andere_fout) {
    std::optional<Terugkeer> terug;
    while (!terug) {
        // There is no deadline here: `onderbreking` must supply one. A cancel during a pass is
        // noticed when that pass ends without a return, so `ronde` sets the delay.
        if (auto stop = onderbreking()) return fout(std::move(*stop));
        terug = wachten(ronde);
    }
    if (!terug->fout) return std::move(terug->waarde);
    if (terug->waarde == "access_denied") return fout(std::string(tekst(geweigerd)));
    return fout(tekst_format(andere_fout, {{"f", terug->waarde}}));
}

}  // namespace vz
