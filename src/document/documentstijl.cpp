/*
 * Cuts the shared stylesheet into named parts and puts them in place of the lines that refer to
 * them in a document's source. stijl() does the cutting on its first call and keeps the result for
 * later ones. documentstijl_invullen() then copies the source line by line through invullen(),
 * which calls itself for a part it finds.
 */
#include "document/documentstijl.h"

#include <map>

#include "ingebouwd_html.h"

namespace vz {

namespace {

constexpr std::string_view DEEL_BEGIN = "/* deel: ", VERWIJZING_BEGIN = "/*@ ", EIND = " */";

std::string_view zonder_witruimte(std::string_view r) {
    while (!r.empty() && (r.front() == ' ' || r.front() == '\t')) r.remove_prefix(1);
    while (!r.empty() && (r.back() == ' ' || r.back() == '\t' || r.back() == '\r')) r.remove_suffix(1);
    return r;
}

// The name between `begin` and " */" when that is the whole line.
std::string_view naam_in(std::string_view regel, std::string_view begin) {
    regel = zonder_witruimte(regel);
    if (!regel.starts_with(begin) || !regel.ends_with(EIND) || regel.size() <= begin.size() + EIND.size()) return {};
    return regel.substr(begin.size(), regel.size() - begin.size() - EIND.size());
}

template <class F>
void regels(std::string_view t, F&& per) {
    while (!t.empty()) {
        const auto n = t.find('\n');
        per(t.substr(0, n), n != std::string_view::npos);
        if (n == std::string_view::npos) break;
        t.remove_prefix(n + 1);
    }
}

struct Stijl {
    std::vector<std::string> namen;
    std::map<std::string, std::string, std::less<>> delen;  // each part's lines, each ended by '\n'
};

const Stijl& stijl() {
    static const Stijl s = [] {
        Stijl uit;
        std::string* huidig = nullptr;
        regels(kCss_document, [&](std::string_view regel, bool) {
            if (auto naam = naam_in(regel, DEEL_BEGIN); !naam.empty()) {
                uit.namen.emplace_back(naam);
                // Map entries stay in place when others are added, so the pointer remains valid.
                // Lines before the first part line are dropped.
                huidig = &uit.delen[std::string(naam)];
                return;
            }
            if (huidig) *huidig += std::string(regel) + '\n';
        });
        for (auto& [naam, tekst] : uit.delen)
            while (tekst.ends_with("\n\n") || tekst == "\n") tekst.pop_back();
        return uit;
    }();
    return s;
}

void invullen(std::string& uit, std::string_view bron, int diepte) {
    const auto& delen = stijl().delen;
    regels(bron, [&](std::string_view regel, bool met_eind) {
        // The depth limit ends parts that name each other: at depth 8 the reference is copied as
        // plain text.
        if (auto naam = naam_in(regel, VERWIJZING_BEGIN); !naam.empty() && diepte < 8) {
            if (auto d = delen.find(naam); d != delen.end()) {
                // The part's lines bring their own '\n', so the one of the reference line is not
                // added.
                invullen(uit, d->second, diepte + 1);
                return;
            }
        }
        uit += regel;
        if (met_eind) uit += '\n';
    });
}

}  // namespace

std::string documentstijl_invullen(std::string_view bron) {
    std::string uit;
    uit.reserve(bron.size() * 5 / 4);
    invullen(uit, bron, 0);
    return uit;
}

std::vector<std::string> documentstijl_delen() { return stijl().namen; }

}  // namespace vz
