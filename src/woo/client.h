// The WooCommerce REST client: one request to a shop's REST API version 3, or every page of
// a list, with every failure turned into one message that tells the user what to check.
//
// Requests go through the program's one HTTP client (platform/http.h): https, or plain http
// to this computer only; certificates verified; redirects followed to the same origin only
// while a key travels (a redirect elsewhere is refused, the key never leaves). The keys go
// in an Authorization header ("Basic", RFC 7617). A shop that answers 401 at an https
// address is asked once more with the keys in the query (some servers drop the header);
// when that works the context keeps doing so. Messages name the shop address as stored,
// never an address that carries keys.
//
// A context belongs to one handler run on one thread; the database lock is not held while
// it talks to the shop.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kern/uitkomst.h"
#include "platform/http.h"

namespace vz {

struct WooVerbinding {
    std::string basis;    // the shop address without trailing "/", then "/wp-json/wc/v3"
    std::string sleutel;  // consumer key
    std::string geheim;   // consumer secret
    bool sleutels_in_query = false;  // set by a 401 retry that worked, for the rest of the run
    // The client's limits: connecting, a whole request, redirects followed.
    std::chrono::milliseconds verbinden{10000};
    std::chrono::milliseconds totaal{40000};
    int max_doorverwijzingen = 3;
    std::string ca_pem;  // a test authority as the only one; empty: the system's
};

using WooQuery = std::vector<std::pair<std::string, std::string>>;

// The context of one handler run. Cannot fail.
WooVerbinding woo_verbinding_maken(std::string_view adres, std::string_view sleutel, std::string_view geheim);

// The shop address as stored, for messages.
std::string woo_winkeladres(const WooVerbinding& v);

// "key=value" pairs joined with "&", values percent-coded; the keys appended when the
// context sends them in the query.
std::string woo_queryparameters(const WooVerbinding& v, const WooQuery& query);

// One request with that Authorization value: the raw answer or the client's failure text.
Uitkomst<HttpAntwoord> woo_verzoek_maken(const WooVerbinding& v, std::string_view methode, std::string_view pad,
                                         const WooQuery& query, const std::optional<Json>& inhoud,
                                         const std::string& autorisatie);

struct WooPagina {
    Json waarde;
    std::uint32_t paginas = 1;  // X-WP-TotalPages; 1 when missing or unreadable
};

// One request ("GET" or "POST"; the path begins with "/"). A body goes as JSON.
Uitkomst<WooPagina> woo_verzoek(WooVerbinding& v, std::string_view methode, std::string_view pad,
                                const WooQuery& query = {}, const std::optional<Json>& inhoud = std::nullopt);

struct WooLijst {
    std::vector<Json> elementen;
    // The list went on beyond the last page read (100 pages of 100): the caller has part of it.
    bool afgekapt = false;
};

// All pages of a list, 100 per page, at most 100 pages. A failing page ends it with its
// message and nothing of the pages read.
Uitkomst<WooLijst> woo_alle_paginas(WooVerbinding& v, std::string_view pad, const WooQuery& query = {});

// A shop's body as JSON after any leading byte-order marks; a discarded value when it is none.
Json woo_json_ontleden(std::string_view inhoud);

// The page count of a header value: trimmed, an unsigned 32-bit decimal with an optional
// leading "+"; missing or unreadable gives 1.
std::uint32_t woo_paginatal(const std::optional<std::string>& kop);

}  // namespace vz
