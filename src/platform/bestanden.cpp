#include "platform/bestanden.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "kern/taal.h"
#include "platform/omgeving.h"
#include "platform/proces.h"
#include "platform/schrijven.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

constexpr Drietal MAP_NIET{"Kan map {m} niet maken: {e}", "Cannot create folder {m}: {e}",
                           "Ordner {m} kann nicht erstellt werden: {e}"};
constexpr Drietal SCHRIJVEN_NIET{
    "Kan {p} niet schrijven ({e}). Staat het bestand nog open in een ander programma?",
    "Cannot write {p} ({e}). Is the file still open in another program?",
    "{p} kann nicht geschrieben werden ({e}). Ist die Datei noch in einem anderen Programm geöffnet?"};
constexpr Drietal OPENEN_NIET{"Kan het bestand niet openen: {e}", "Cannot open the file: {e}",
                              "Die Datei kann nicht geöffnet werden: {e}"};
constexpr Drietal GEEN_WEBADRES{"geen https-adres", "not an https address", "keine https-Adresse"};
constexpr Drietal BROWSER_NIET{"Kan de browser niet openen: {e}", "Cannot open the browser: {e}",
                               "Der Browser lässt sich nicht öffnen: {e}"};

std::string bestand_url(const std::string& pad) {
    static const char* hex = "0123456789ABCDEF";
    std::string uit = "file://";
    for (unsigned char c : pad) {
        bool vrij = std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (vrij) {
            uit += static_cast<char>(c);
        } else {
            uit += '%';
            uit += hex[c >> 4];
            uit += hex[c & 15];
        }
    }
    return uit;
}

}  // namespace

std::string systeemfout_tekst(int n) {
    return std::string(std::strerror(n)) + " (os error " + std::to_string(n) + ")";
}

std::string vrije_naam(const std::string& naam, unsigned n) {
    size_t punt = naam.rfind('.');
    std::string stam = naam, ext;
    if (punt != std::string::npos && punt > 0) {
        stam = naam.substr(0, punt);
        ext = naam.substr(punt);  // with the dot
    }
    return stam + " (" + std::to_string(n) + ")" + ext;
}

Uitkomst<std::string> bestand_schrijven(const std::string& map, const std::string& naam,
                                        const std::vector<std::uint8_t>& inhoud, bool uniek, bool prive) {
    const mode_t modus = prive ? 0600 : 0644;
    std::error_code ec;
    fs::create_directories(map, ec);
    if (ec || !fs::is_directory(map)) {
        int e = ec ? ec.value() : ENOTDIR;
        return fout(tekst_format(MAP_NIET, {{"m", map}, {"e", systeemfout_tekst(e)}}));
    }
    fs::path doel = fs::path(map) / naam;
    int fd = -1;
    if (uniek) {
        for (unsigned n = 0;; ++n) {
            doel = fs::path(map) / (n == 0 ? naam : vrije_naam(naam, n));
            fd = ::open(doel.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modus);
            if (fd >= 0 || errno != EEXIST) break;
        }
    } else {
        fd = ::open(doel.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, modus);
    }
    if (fd < 0)
        return fout(tekst_format(SCHRIJVEN_NIET, {{"p", doel.string()}, {"e", systeemfout_tekst(errno)}}));
    // A replaced file keeps its old mode unless it is set here, before the first byte.
    if (prive && ::fchmod(fd, modus) != 0) {
        int e = errno;
        ::close(fd);
        return fout(tekst_format(SCHRIJVEN_NIET, {{"p", doel.string()}, {"e", systeemfout_tekst(e)}}));
    }
    bool goed = alles_schrijven(fd, inhoud.data(), inhoud.size());
    int e = errno;
    if (::close(fd) != 0 && goed) {
        goed = false;
        e = errno;
    }
    if (!goed) return fout(tekst_format(SCHRIJVEN_NIET, {{"p", doel.string()}, {"e", systeemfout_tekst(e)}}));
    return doel.string();
}

Uitkomst<void> map_tonen_in_verkenner(const std::string& pad, bool selecteren) {
    if (selecteren) {
        // The desktop's file manager shows the file selected in its folder; without one
        // (no session bus, no file manager) the folder itself opens.
        auto r = programma_uitvoeren({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
                                      "--type=method_call", "/org/freedesktop/FileManager1",
                                      "org.freedesktop.FileManager1.ShowItems",
                                      "array:string:" + bestand_url(fs::absolute(pad).string()), "string:"});
        if (r && r->code == 0) return gelukt();
        std::string map = fs::path(pad).parent_path().string();
        auto s = programma_starten({"xdg-open", map.empty() ? std::string(".") : map});
        if (!s) return fout(tekst_format(OPENEN_NIET, {{"e", s.error()}}));
        return gelukt();
    }
    auto s = programma_starten({"xdg-open", pad});
    if (!s) return fout(tekst_format(OPENEN_NIET, {{"e", s.error()}}));
    return gelukt();
}

bool webadres_toegestaan(std::string_view url, bool lus_toegestaan) {
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    if (url.starts_with("https://")) return true;
    constexpr std::string_view LUS = "http://127.0.0.1";
    return lus_toegestaan && url.starts_with(LUS) &&
           (url.size() == LUS.size() || url[LUS.size()] == ':' || url[LUS.size()] == '/');
}

Uitkomst<void> url_in_browser_openen(const std::string& url, bool lus_toegestaan) {
    // xdg-open also opens files and other schemes, and addresses come from outside: only a
    // web address goes to the browser.
    if (!webadres_toegestaan(url, lus_toegestaan)) {
        return fout(tekst_format(BROWSER_NIET, {{"e", std::string(tekst(GEEN_WEBADRES))}}));
    }
    if (auto naar = omgevingswaarde("VELDORIX_GOOGLE_URL_NAAR")) {
        std::ofstream uit(*naar, std::ios::binary | std::ios::trunc);
        uit << url;
        uit.close();
        if (!uit) return fout(tekst_format(BROWSER_NIET, {{"e", systeemfout_tekst(errno)}}));
        return gelukt();
    }
    auto s = programma_starten({"xdg-open", url});
    if (!s) return fout(tekst_format(BROWSER_NIET, {{"e", s.error()}}));
    return gelukt();
}

}  // namespace vz
