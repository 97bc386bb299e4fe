/*
 * Converts the register of linked workstations between JSON text and records, and splits it over
 * the file and the credential store. Reading parses strictly, checks record by record and stops at
 * the first bad one, then asks the store for relay keys the file did not give. Saving puts the
 * keys in the store before the file is replaced by text without them.
 */
#include "netwerk/werkplekken.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "kern/json_strikt.h"
#include "netwerk/certificaat.h"
#include "platform/sleutelbos.h"
#include "platform/verbinding.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

// In the order of the pointers in velden: name i fills field i, so both lists and the loop's 4
// change together.
constexpr std::string_view VERPLICHT[] = {"id", "naam", "token_hash", "sinds"};

Uitkomst<Werkplek> werkplek_uit_json(const Json& j) {
    if (!j.is_object()) return fout("geen object");
    Werkplek w;
    std::string* velden[] = {&w.id, &w.naam, &w.token_hash, &w.sinds};
    for (size_t i = 0; i < 4; ++i) {
        auto it = j.find(VERPLICHT[i]);
        if (it == j.end() || !it->is_string()) return fout(std::string(VERPLICHT[i]) + " ontbreekt");
        *velden[i] = it->get<std::string>();
    }
    // Either may be absent, but one that is present must be text. A relay key is accepted here
    // although werkplekken_tekst never writes one.
    for (auto [sleutel, veld] : {std::pair{"relay_sleutel", &w.relay_sleutel}, std::pair{"via", &w.via}}) {
        auto it = j.find(sleutel);
        if (it == j.end()) continue;
        if (!it->is_string()) return fout(std::string(sleutel) + " is geen tekst");
        *veld = it->get<std::string>();
    }
    return w;
}

}  // namespace

std::string relaysleutel_doel(std::string_view id) { return netwerk_doel("relaysleutel " + std::string(id)); }

Uitkomst<std::vector<Werkplek>> werkplekken_uit_tekst(std::string_view tekst) {
    // nlohmann keeps the last of two equal keys; the register counts a doubled key as damage.
    Json j = json_strikt_lezen(tekst);
    if (j.is_discarded())  // which of the two, asked again only on this rare path
        return fout(Json::parse(tekst, nullptr, false).is_discarded() ? "geen JSON" : "dubbele sleutel");
    if (!j.is_array()) return fout("geen lijst");
    std::vector<Werkplek> lijst;
    for (const auto& e : j) {
        auto w = werkplek_uit_json(e);
        if (!w) return fout(w.error());
        lijst.push_back(std::move(*w));
    }
    return lijst;
}

std::string werkplekken_tekst(const std::vector<Werkplek>& lijst) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const auto& w : lijst) {
        nlohmann::ordered_json o;
        o["id"] = w.id;
        o["naam"] = w.naam;
        o["token_hash"] = w.token_hash;
        o["sinds"] = w.sinds;
        if (!w.via.empty()) o["via"] = w.via;
        a.push_back(std::move(o));
    }
    // With replace, invalid UTF-8 (say in a name) becomes U+FFFD; the default handler would throw.
    return a.dump(2, ' ', false, Json::error_handler_t::replace);
}

Uitkomst<std::optional<std::vector<Werkplek>>> werkplekken_lezen(const fs::path& pad, const Sleutelbos& bos) {
    std::error_code ec;
    // Links are not followed, so a dangling one goes on to the read instead of counting as no
    // register.
    if (!fs::exists(fs::symlink_status(pad, ec))) return std::optional<std::vector<Werkplek>>{};
    auto tekst = zijbestand_lezen(pad);
    if (!tekst) return fout(tekst.error());
    auto lijst = werkplekken_uit_tekst(*tekst);
    if (!lijst) return fout(lijst.error());
    for (auto& w : *lijst) {
        if (!w.relay_sleutel.empty()) continue;  // still in the file: it moves at the next save
        // When the store fails or has no entry, the record stays with an empty key and the reading
        // still succeeds.
        if (auto s = sleutelbos_lezen(bos, relaysleutel_doel(w.id)); s && *s) w.relay_sleutel = **s;
    }
    return std::optional(std::move(*lijst));
}

Uitkomst<void> werkplekken_bewaren(const fs::path& pad, const Sleutelbos& bos, const std::vector<Werkplek>& lijst) {
    for (const auto& w : lijst)
        if (!w.relay_sleutel.empty()) (void)sleutelbos_bewaren(bos, relaysleutel_doel(w.id), w.relay_sleutel);
    return zijbestand_schrijven(pad, werkplekken_tekst(lijst));
}

// Leaves out token_hash and relay_sleutel; via is present even when empty, unlike in the file.
Json werkplekken_scherm(const std::vector<Werkplek>& lijst) {
    Json a = Json::array();
    for (const auto& w : lijst) a.push_back({{"id", w.id}, {"naam", w.naam}, {"sinds", w.sinds}, {"via", w.via}});
    return a;
}

}  // namespace vz
