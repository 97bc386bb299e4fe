/*
 * Works pair by pair: each pass escapes one value and rebuilds the whole text, which the next pass
 * then searches.
 */
#include "kern/plaatshouders.h"

namespace vz {

std::string plaatshouders_invullen(std::string_view tekst, const Plaatshouders& paren) {
    if (tekst.find("[*") == std::string_view::npos) return std::string(tekst);
    std::string uit(tekst);
    std::string patroon, waarde;
    for (const auto& [code, ruw] : paren) {
        patroon = "[*";
        patroon += code;
        patroon += "*]";
        std::size_t eerste = uit.find(patroon);
        if (eerste == std::string::npos) continue;
        waarde.clear();
        for (char c : ruw) {
            switch (c) {
                case '&': waarde += "&amp;"; break;
                case '<': waarde += "&lt;"; break;
                case '>': waarde += "&gt;"; break;
                case '"': waarde += "&quot;"; break;
                case '\'': waarde += "&#39;"; break;
                default: waarde += c;
            }
        }
        std::string nieuw;
        nieuw.reserve(uit.size() + waarde.size());
        std::size_t pos = 0;
        // The search goes on in the old text behind each hit, so a value that holds its own
        // placeholder is not filled again and the loop ends. With code A and value x, "p[*A*]q"
        // has its hit at 1 and pos becomes 6; the tail "q" is added after the loop.
        for (std::size_t hit = eerste; hit != std::string::npos; hit = uit.find(patroon, pos)) {
            nieuw.append(uit, pos, hit - pos);
            nieuw += waarde;
            pos = hit + patroon.size();
        }
        nieuw.append(uit, pos, std::string::npos);
        uit = std::move(nieuw);
    }
    return uit;
}

}  // namespace vz
