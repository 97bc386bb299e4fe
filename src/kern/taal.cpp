#include "kern/taal.h"

#include <atomic>

namespace vz {

namespace {
thread_local Taal draad_taal = TAAL_NIET_GEZET;
std::atomic<Taal> programma_taal{NL};
}  // namespace

Taal& taal_byte() { return draad_taal; }

void standaard_taal_zetten(Taal t) { programma_taal.store(t <= DE ? t : NL, std::memory_order_relaxed); }
Taal standaard_taal() { return programma_taal.load(std::memory_order_relaxed); }

Taal huidige_taal() {
    Taal t = draad_taal;
    return t <= DE ? t : standaard_taal();
}

Taal taal_code(std::string_view code) {
    size_t i = 0;
    while (i < code.size() && (code[i] == ' ' || code[i] == '\t' || code[i] == '\n' || code[i] == '\r')) ++i;
    code.remove_prefix(i);
    if (code.size() < 2) return NL;
    auto klein = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    char a = klein(code[0]), b = klein(code[1]);
    if (a == 'e' && b == 'n') return EN;
    if (a == 'd' && b == 'e') return DE;
    return NL;
}

static std::string_view kies(Taal t, const Drietal& d) {
    std::string_view v = t == EN ? d.en : t == DE ? d.de : d.nl;
    return v.empty() ? d.nl : v;
}

std::string_view tekst(const Drietal& d) { return kies(huidige_taal(), d); }

std::string tekst_format(const Drietal& d, const Invullingen& paren) {
    std::string uit(tekst(d));
    for (const auto& [naam, waarde] : paren) {
        std::string patroon;
        patroon.reserve(naam.size() + 2);
        patroon += '{';
        patroon += naam;
        patroon += '}';
        std::string nieuw;
        size_t pos = 0;
        for (;;) {
            size_t hit = uit.find(patroon, pos);
            if (hit == std::string::npos) break;
            nieuw.append(uit, pos, hit - pos);
            nieuw += waarde;
            pos = hit + patroon.size();
        }
        if (pos == 0) continue;  // pattern absent: nothing to replace
        nieuw.append(uit, pos, std::string::npos);
        uit = std::move(nieuw);
    }
    return uit;
}

std::string tekst_in_taal(Taal t, const Drietal& d) {
    return met_taal(t, [&] { return std::string(tekst(d)); });
}

}  // namespace vz
