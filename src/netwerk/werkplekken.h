// The register of linked workstations as it lies on disk: "werkplekken.json" in the data
// folder, one array of records, and each record's relay key in the credential store.
//
// The file is read all or nothing: a record that lacks a field, a field of another kind or
// a key given twice makes the whole file unreadable. The main computer then starts with an
// empty register and keeps the unreadable file aside, so that no later save overwrites the
// links it still holds.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/diensten.h"
#include "kern/uitkomst.h"

namespace vz {

struct Werkplek {
    std::string id;             // 12 lower-case hex digits
    std::string naam;           // as the workstation named itself when it asked to be linked
    std::string token_hash;     // SHA-256 of the token text, 64 lower-case hex digits
    std::string sinds;          // "%d-%m-%Y %H:%M", local time of linking
    std::string relay_sleutel;  // 64 hex digits, empty until derived; never in the file
    std::string via;            // "internet" for a link made with a link code, else empty
};

// "VELDORIX ZEV relaysleutel <id>" (and the profile): where a record's relay key is kept.
std::string relaysleutel_doel(std::string_view id);

// The records of the file's text, relay keys as the file holds them (none: empty).
Uitkomst<std::vector<Werkplek>> werkplekken_uit_tekst(std::string_view tekst);
// The file's text: two blanks a level; id, naam, token_hash, sinds, via only when set.
std::string werkplekken_tekst(const std::vector<Werkplek>& lijst);

// Reads the file: none when it does not exist, a failure when it exists but cannot be read
// as the register. A record whose file entry holds no relay key takes it from the store.
Uitkomst<std::optional<std::vector<Werkplek>>> werkplekken_lezen(const std::filesystem::path& pad,
                                                                 const Sleutelbos& bos);
// Stores every relay key in the credential store, then writes the file atomically (0600).
// A key the store refuses is derived again from the token at the workstation's next request;
// a file that cannot be written keeps its old content and the failure is answered.
Uitkomst<void> werkplekken_bewaren(const std::filesystem::path& pad, const Sleutelbos& bos,
                                   const std::vector<Werkplek>& lijst);
// The Connection screen's list: {id, naam, sinds, via} per record.
Json werkplekken_scherm(const std::vector<Werkplek>& lijst);

}  // namespace vz
