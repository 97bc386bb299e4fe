// Customer attachments (`klantbijlagen`) and the checks every file from the front end passes.
//
// A file arrives as a name and standard Base64 text. `bestandsnaam_controleren` keeps only the
// last path component and refuses names that could reach outside a folder ("", ".", "..") or
// carry characters a file name may not hold; `upload_controleren` adds the decoding and the
// limit of 10,000,000 bytes. Every module that takes an upload (expenses, e-mail attachments,
// the temporary files of the shell) uses these two, so a name from outside is checked in one place.
//
// Names are unique per customer without regard to letter case (the table's key); reading and
// deleting compare exactly, replacing compares without case and takes the new spelling.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

struct Upload {
    std::string naam = {};
    std::vector<std::uint8_t> inhoud = {};
};

inline constexpr std::size_t UPLOAD_MAXIMUM = 10'000'000;

Uitkomst<std::string> bestandsnaam_controleren(std::string_view naam);
Uitkomst<Upload> upload_controleren(std::string_view naam, std::string_view base64);

// [{naam, grootte}] sorted by name without regard to case.
Uitkomst<Json> bijlagen(Db& db, std::int64_t klant_id);
// The stored bytes of one attachment (exact name).
Uitkomst<std::vector<std::uint8_t>> bijlage_inhoud(Db& db, std::int64_t klant_id, std::string_view naam);
// {naam, data} with the content in Base64.
Uitkomst<Json> bijlage_get(Db& db, std::int64_t klant_id, std::string_view naam);
// {naam, vervangen}.
Uitkomst<Json> bijlage_toevoegen(Db& db, std::int64_t klant_id, std::string_view naam, std::string_view data);
// {gewist}.
Uitkomst<Json> bijlage_wissen(Db& db, std::int64_t klant_id, std::string_view naam);

}  // namespace vz
