#include "platform/bestanden.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "kern/argumenten.h"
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
constexpr Drietal SCHRIJVEN_SCHIJF{"Kan {p} niet schrijven: {e}.", "Cannot write {p}: {e}.",
                                   "{p} kann nicht geschrieben werden: {e}."};
constexpr Drietal OPENEN_NIET{"Kan het bestand niet openen: {e}", "Cannot open the file: {e}",
                              "Die Datei kann nicht geöffnet werden: {e}"};
constexpr Drietal GEEN_WEBADRES{"geen https-adres", "not an https address", "keine https-Adresse"};
constexpr Drietal BROWSER_NIET{"Kan de browser niet openen: {e}", "Cannot open the browser: {e}",
                               "Der Browser lässt sich nicht öffnen: {e}"};

std::string bestand_url(const std::string& pad) {
    static constexpr char hex[] = "0123456789ABCDEF";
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

std::string schrijf_systeemfout_tekst(int n) {
    return n == ENOSPC || n == EDQUOT || n == EIO ? schrijffout_reden(n) : systeemfout_tekst(n);
}

std::optional<std::string> schijf_schrijffout(const std::string& pad, int fout_nummer) {
    if (fout_nummer != ENOSPC && fout_nummer != EDQUOT && fout_nummer != EIO) return std::nullopt;
    return tekst_format(SCHRIJVEN_SCHIJF, {{"p", pad}, {"e", schrijffout_reden(fout_nummer)}});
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
    auto mislukt = [](const fs::path& p, int e) {
        // Anything but a full or failing disk may be a lock by the program that has the file open.
        if (auto schijf = schijf_schrijffout(p.string(), e)) return fout(std::move(*schijf));
        return fout(tekst_format(SCHRIJVEN_NIET, {{"p", p.string()}, {"e", systeemfout_tekst(e)}}));
    };
    if (int e = mappen_maken(map)) {
        const bool schijf = e == ENOSPC || e == EDQUOT || e == EIO;
        return fout(tekst_format(MAP_NIET, {{"m", map}, {"e", schijf ? schrijffout_reden(e) : systeemfout_tekst(e)}}));
    }
    fs::path doel = fs::path(map) / naam;
    // The file is written in full under a temporary name beside its place and only then
    // given its name: a full disk leaves the file it replaces as it was, and never half a
    // file under the name the user chose. A private file is 0600 from its first byte on;
    // another that replaces a file keeps that file's mode.
    mode_t modus = prive ? 0600 : 0644;
    Umask umask = prive ? Umask::negeren : Umask::toepassen;
    struct stat st {};
    if (!prive && !uniek && ::stat(doel.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        modus = st.st_mode & 07777;
        umask = Umask::negeren;
    }
    fs::path tijdelijk;
    if (int e = tijdelijk_naast(doel, std::string_view(reinterpret_cast<const char*>(inhoud.data()), inhoud.size()),
                                modus, umask, tijdelijk))
        return mislukt(doel, e);
    struct stat eigen {};
    const bool bekend = ::stat(tijdelijk.c_str(), &eigen) == 0;
    int e = 0;
    for (unsigned n = 0;; ++n) {
        if (uniek) doel = fs::path(map) / (n == 0 ? naam : vrije_naam(naam, n));
        e = atomisch_plaatsen(tijdelijk, doel, std::nullopt, uniek ? Plaats::vrij : Plaats::vervangen);
        if (!uniek || e != EEXIST) break;
    }
    // A file linked under its free name whose folder could not be synced is taken back: the
    // name was free, and a save answered as failed leaves nothing. A replacement renamed in
    // place stays: the old file is gone, and the new one is whole.
    if (e != 0 && uniek && bekend && ::lstat(doel.c_str(), &st) == 0 && st.st_dev == eigen.st_dev &&
        st.st_ino == eigen.st_ino)
        ::unlink(doel.c_str());
    ::unlink(tijdelijk.c_str());  // after a link it has two names; after a rename, none
    if (e != 0) return mislukt(doel, e);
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
