// Small helpers of the shell about this user, computer and program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vz {

inline constexpr const char* APP_ID = "nl.veldorix.zev";
inline constexpr const char* APP_ID_VORIG = "nl.veldorix.proef";

// The maker's one service address: the new-version check, the installation notice, crash
// reports and the maker's other services all post to it. VELDORIX_API replaces it (tests
// point it at a stand-in on this computer); read it through `maker_dienst_adres`.
inline constexpr const char* MAKER_DIENST = "https://api.veldorix.nl/veldorix-api/index.php";

// The maker's support address: help, the support copy of the database.
inline constexpr const char* SUPPORT_EMAIL = "support@veldorix.nl";

// The one reader of the environment: the value of the variable `naam` when it is set to
// valid, non-empty UTF-8, taken as it is (not trimmed); otherwise nothing. An empty value
// counts as unset, and a value that is no valid UTF-8 as well, so that no path or address is
// ever built from bytes that no text of this program can hold.
std::optional<std::string> omgevingswaarde(const char* naam);
// The same with `standaard` for nothing.
std::string omgevingswaarde_of(const char* naam, std::string_view standaard);
// The one display check: DISPLAY or WAYLAND_DISPLAY is set (as omgevingswaarde reads it).
// Without it no window, dialog or warning can be shown.
bool beeldscherm_aanwezig();
// VELDORIX_API when set and not empty, else MAKER_DIENST.
std::string maker_dienst_adres();

// "<user> op <host>", the host alone without a user name (USERNAME, else USER); with
// VELDORIX_PROFIEL " (<profile>)" after it.
std::string gebruikersnaam_lezen();
// The computer's name as the older product recorded it: COMPUTERNAME when set and valid
// UTF-8, else "" (Linux sets no such variable; tests and a migrated setup may).
std::string computernaam();
// "VELDORIX ZEV " a " " b.
std::string productversie_tekst(std::string_view a, std::string_view b);
// True when VELDORIX_LOG is exactly "1"; read once.
bool logboek_schakelaar();
// "VELDORIX ZEV " and PROGRAMMA_VERSIE (vz/versie.h), with " · hoofdcomputer" / " · werkplek"
// (thread's language) for those modes.
std::string venstertitel(std::string_view modus);
// 16 lower-case hexadecimal digits from 8 bytes of the system's secure random source;
// stops the program with "geen willekeur beschikbaar" when the source fails.
std::string sessie_id_maken();

}  // namespace vz
