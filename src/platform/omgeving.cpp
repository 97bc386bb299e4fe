/*
 * Turns environment variables into settings and builds the texts that identify the user, program
 * and session. Lookups here go through omgevingswaarde, so an empty or malformed variable leads to
 * the same fallback as a missing one. They are repeated on each call, except for the log switch,
 * which keeps its first answer.
 */
#include "platform/omgeving.h"

#include <sys/random.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "kern/cp1252.h"
#include "kern/taal.h"
#include "platform/mappen.h"
#include "platform/tcp.h"
#include "vz/versie.h"

namespace vz {

std::string gebruikersnaam_lezen() {
    std::string gebruiker;
    // The first usable name wins: an empty USERNAME does not stop the search, so USER still gets
    // its turn.
    for (const char* v : {"USERNAME", "USER"}) {
        if (auto w = omgevingswaarde(v)) {
            gebruiker = std::move(*w);
            break;
        }
    }
    const std::string host = dns_hostnaam();
    std::string naam = gebruiker.empty() ? std::string(host) : gebruiker + " op " + host;
    if (auto p = profielnaam()) naam += " (" + *p + ")";
    return naam;
}

std::string computernaam() { return omgevingswaarde("COMPUTERNAME").value_or(""); }

std::optional<std::string> omgevingswaarde(const char* naam) {
    // getenv returns a pointer into the environment itself, which a later setenv may invalidate;
    // callers therefore get a copy.
    const char* w = std::getenv(naam);
    if (!w || !*w || !geldige_utf8(w)) return std::nullopt;
    return std::string(w);
}

std::string omgevingswaarde_of(const char* naam, std::string_view standaard) {
    return omgevingswaarde(naam).value_or(std::string(standaard));
}

bool beeldscherm_aanwezig() { return omgevingswaarde("DISPLAY") || omgevingswaarde("WAYLAND_DISPLAY"); }

std::string maker_dienst_adres() { return omgevingswaarde_of("VELDORIX_API", MAKER_DIENST); }

std::string productversie_tekst(std::string_view a, std::string_view b) {
    return "VELDORIX ZEV " + std::string(a) + " " + std::string(b);
}

bool logboek_schakelaar() {
    static const bool aan = omgevingswaarde("VELDORIX_LOG") == "1";
    return aan;
}

std::string venstertitel(std::string_view modus) {
    std::string t = std::string("VELDORIX ZEV ") + PROGRAMMA_VERSIE;
    // Any other mode, the empty one included, leaves the title at name and version.
    if (modus == "hoofd") t += " · " + std::string(tekst({"hoofdcomputer", "main computer", "Hauptcomputer"}));
    if (modus == "werkplek") t += " · " + std::string(tekst({"werkplek", "workstation", "Arbeitsplatz"}));
    return t;
}

std::string sessie_id_maken() {
    unsigned char b[8];
    size_t gelezen = 0;
    while (gelezen < sizeof b) {
        // getrandom may deliver fewer bytes than asked, so each round fills only the remainder.
        ssize_t n = ::getrandom(b + gelezen, sizeof b - gelezen, 0);
        if (n <= 0) {
            std::fputs("geen willekeur beschikbaar\n", stderr);
            std::abort();
        }
        gelezen += static_cast<size_t>(n);
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : b) {
        // High half first, keeping leading zeros: byte 0x0a becomes "0a", so the length is always
        // 16.
        s += hex[c >> 4];
        s += hex[c & 15];
    }
    return s;
}

}  // namespace vz
