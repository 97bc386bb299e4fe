// The data folder, the choice of the database file and the two side files that steer the
// start: `verbinding.json` (mode, language, link to a main computer) and `database.json`
// (the database chosen on the screen).
//
// The folders themselves come from the folder table (platform/mappen.h).
//
// Side files hold what a workstation needs to reach its main computer (its token), so the
// data folder is made 0700 and side files are written 0600, through a temporary file that
// is renamed over the old one: a crash leaves the old file or the new one, never half.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kern/uitkomst.h"
#include "platform/config.h"
#include "platform/mappen.h"
#include "platform/staat.h"

namespace vz {

// The command line of the program, kept at start for the database rule and `herstart`.
void opdrachtregel_zetten(int argc, char** argv);
const std::vector<std::string>& opdrachtregel();

// The database fixed from outside: a first argument that does not start with "--", else
// VELDORIX_DB, else none.
std::optional<std::string> databasepad_uit_omgeving();
// (path, first start): the fixed path; else `pad` of database.json; else the default file
// "veldorix.sqlite" (a first start only when database.json does not exist).
std::pair<std::string, bool> databasepad_bepalen(const std::string& gegevensmap, const std::string& databasemap);
// The path of the open database, none without one.
std::optional<std::string> databasepad_tekst(const PlatformStaat& staat);

// verbinding.json. Missing, unreadable or invalid gives the empty Config; a `hoofd` that
// lacks a required key makes the whole file invalid.
// The side files (verbinding.json, database.json) are read only as regular files of at most
// this size.
inline constexpr size_t ZIJBESTAND_MAX = size_t{1} << 20;
// A side file's text: a regular file of at most ZIJBESTAND_MAX bytes (a pipe, a device or a
// link to one is never read: it could block the start or never end), else the system's text.
// A file of this user that others may read or write is made the user's alone (0600) as it is
// read: side files hold links and tokens, and one copied in from elsewhere keeps its modes.
Uitkomst<std::string> zijbestand_lezen(const std::filesystem::path& pad);
// verbinding.json, or the defaults when it is missing or cannot be read.
Config config_lezen(const std::string& gegevensmap);
// verbinding.json: none when missing, a message when it is there but damaged (no regular
// file, too large, no UTF-8 or JSON, fields of the wrong kind, a workstation without its link).
Uitkomst<std::optional<Config>> config_lezen_streng(const std::string& gegevensmap);
// Keeps a damaged verbinding.json aside as "verbinding.json.beschadigd-<stamp>"; the new name.
Uitkomst<std::string> verbinding_opzij_zetten(const std::string& gegevensmap);
// Keeps any damaged side file aside as "<name>.beschadigd-<stamp>" (a number added when that
// name is taken); the new name, or the system's text when the rename fails.
Uitkomst<std::string> zijbestand_opzij_zetten(const std::filesystem::path& pad);
// Whether a damaged verbinding.json was ever kept aside in this folder.
bool verbinding_ooit_beschadigd(const std::string& gegevensmap);
Uitkomst<Config> config_uit_json(const Json& j);
// Indented JSON, two blanks a level: modus, hoofd (null or the link), taal when not empty.
std::string config_tekst(const Config& c);
// Writes verbinding.json (data folder made when missing). Does not touch the state. A link's
// token goes to the state's credential store first (`werkplek_token_doel`) and the file keeps
// ""; a store that fails leaves the file as it was and answers its message. An empty token
// leaves the store as it is.
Uitkomst<void> verbinding_schrijven(const PlatformStaat& staat, const Config& c);
// "VELDORIX ZEV werkplek", with " (<profile>)" when a second profile is in use.
std::string werkplek_token_doel();
// The token of a stored link: a token still in the file is the token; else the credential
// store's, "" when it holds none. A store that cannot be read answers its message.
Uitkomst<std::string> werkplek_token_lezen(const Sleutelbos& bos, const HoofdCfg& h);
// A link read with its token still in verbinding.json (as older versions wrote it): the token
// goes into the credential store and the file is written with "" in its place, at the first
// start that reads it rather than at the next change of the link. Nothing to do for a file
// without a token; a store or a write that fails leaves file and state as they were and
// answers its message (the link goes on working from the file).
Uitkomst<void> oud_token_verplaatsen(PlatformStaat& staat);
// One writer over copy, change, write and swap: under the state's config lock takes a
// copy, lets `wijzig` change it (false: nothing to do), writes it and on success puts it
// in place. A failed write leaves the state's Config as it was and answers the error.
Uitkomst<void> config_wijzigen(PlatformStaat& staat, const std::function<bool(Config&)>& wijzig);

// Writes `inhoud` to `pad` atomically with mode 0600 (folder made 0700 when missing).
Uitkomst<void> zijbestand_schrijven(const std::filesystem::path& pad, std::string_view inhoud);

}  // namespace vz
