// The one error shape of the back end.
//
// Every operation that can fail returns Uitkomst<T>: the value, or one message text in
// the language of the request (already chosen and filled). The text travels unchanged to
// the screen. There is no second error channel: exceptions do not cross a handler.
#pragma once

#include <expected>
#include <string>
#include <nlohmann/json.hpp>

namespace vz {

// nlohmann's default object keeps its keys in byte order, which every answer, change
// notice and version-stamp input relies on.
using Json = nlohmann::json;

template <class T>
using Uitkomst = std::expected<T, std::string>;

// An Uitkomst<void> that succeeded.
inline Uitkomst<void> gelukt() { return {}; }

// The failure side, for `return fout("...")`.
inline std::unexpected<std::string> fout(std::string tekst) {
    return std::unexpected<std::string>(std::move(tekst));
}

}  // namespace vz
