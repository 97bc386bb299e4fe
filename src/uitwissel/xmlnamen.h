// Finding pugixml elements and attributes by local name: the prefix before ":" is ignored,
// so a document reads alike in any namespace (the workbook's transitional and strict forms,
// every version of a bank statement).
#pragma once

#include <cstring>
#include <string_view>

#include <pugixml.hpp>

namespace vz::xmlnaam {

inline std::string_view lokaal(const char* naam) {
    const char* d = std::strchr(naam, ':');
    return d ? std::string_view(d + 1) : std::string_view(naam);
}

inline bool is(pugi::xml_node n, std::string_view naam) {
    return n.type() == pugi::node_element && lokaal(n.name()) == naam;
}

inline pugi::xml_attribute attr(pugi::xml_node n, std::string_view naam) {
    for (pugi::xml_attribute a : n.attributes())
        if (lokaal(a.name()) == naam) return a;
    return {};
}

// The first child element of that name; none for a null node.
inline pugi::xml_node kind(pugi::xml_node n, std::string_view naam) {
    for (pugi::xml_node k : n.children())
        if (is(k, naam)) return k;
    return {};
}

// Walks the elements of that name below n, at any depth, in document order, until `stop`
// says true for one; gives that one, or none.
template <class F>
pugi::xml_node doorlopen(pugi::xml_node n, std::string_view naam, F&& stop) {
    pugi::xml_node k = n.first_child();
    while (k) {
        if (is(k, naam) && stop(k)) return k;
        if (k.first_child()) {
            k = k.first_child();
            continue;
        }
        while (k && k != n && !k.next_sibling()) k = k.parent();
        if (!k || k == n) break;
        k = k.next_sibling();
    }
    return {};
}

// Every element of that name below n, in document order.
template <class F>
void alle(pugi::xml_node n, std::string_view naam, F&& f) {
    doorlopen(n, naam, [&](pugi::xml_node k) {
        f(k);
        return false;
    });
}

// The first element of that name below n, at any depth, in document order.
inline pugi::xml_node eerste(pugi::xml_node n, std::string_view naam) {
    return doorlopen(n, naam, [](pugi::xml_node) { return true; });
}

}  // namespace vz::xmlnaam
