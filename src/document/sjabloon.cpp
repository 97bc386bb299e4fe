/*
 * Fills a template in two passes: a parser cuts it into a flat array of text, field and section
 * nodes, and a renderer walks that array against the JSON value and appends to one output string.
 * A syntax fault ends the work after the first pass, so the renderer sees complete section ranges.
 * Nodes and contexts are views and pointers into the template and the data, so both must stay
 * unchanged until the call returns. Names are looked up in the context stack, which the renderer
 * grows and shrinks as it enters and leaves sections.
 */
#include "document/sjabloon.h"

#include <charconv>
#include <cstdint>

#include "document/formaat.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

// The parsed template is one flat array in template order. A section's body is the run of
// nodes right after it, up to (not including) its `einde`; so the next sibling of a section
// is nodes[einde]. A flat array needs no recursion to build, walk or free, whatever the depth.
enum class Soort : std::uint8_t { tekst, veld, sectie };

// Example: text a, section x around text b, then text c gives four nodes: a, x, b, c. Section x
// sits at index 1 with einde 3, so its body is node 2 and the walk goes on at node 3.
struct Knoop {
    Soort soort;
    bool vlag;               // field: raw; section: inverted
    std::string_view naam;   // text: the text itself
    std::uint32_t einde = 0; // section: index after its body
};

constexpr Drietal kMsgZonderSluit{"regel {r}: {{ zonder }}", "line {r}: {{ without }}", "Zeile {r}: {{ ohne }}"};
constexpr Drietal kMsgDrieZonderSluit{"regel {r}: {{{ zonder }}}", "line {r}: {{{ without }}}",
                                      "Zeile {r}: {{{ ohne }}}"};
constexpr Drietal kMsgSluitNiets{"regel {r}: {{/{naam}}} sluit niets", "line {r}: {{/{naam}}} closes nothing",
                                 "Zeile {r}: {{/{naam}}} schließt nichts"};
constexpr Drietal kMsgSluitNiet{"regel {r}: {{/{naam}}} sluit {{#{open}}} niet",
                                "line {r}: {{/{naam}}} does not close {{#{open}}}",
                                "Zeile {r}: {{/{naam}}} schließt {{#{open}}} nicht"};
constexpr Drietal kMsgNietGesloten{"{{#{x}}} wordt niet gesloten", "{{#{x}}} is never closed",
                                   "{{#{x}}} wird nicht geschlossen"};

struct Parser {
    std::string_view bron;
    std::vector<Knoop> knopen;
    std::vector<std::uint32_t> open;  // indices of open section nodes, innermost last
    size_t regel = 1;                 // line of position `geteld`
    size_t geteld = 0;

    // Counts on from the last position asked for, so calls must come with rising positions; an
    // earlier one would get the later line.
    size_t regel_bij(size_t pos) {
        for (; geteld < pos; ++geteld)
            if (bron[geteld] == '\n') ++regel;
        return regel;
    }

    std::string regel_tekst(size_t pos) { return std::to_string(regel_bij(pos)); }

    Uitkomst<void> parse() {
        knopen.reserve(bron.size() / 16 + 4);
        size_t pos = 0;
        for (;;) {
            size_t start = bron.find("{{", pos);
            if (start == std::string_view::npos) {
                if (pos < bron.size()) knopen.push_back({Soort::tekst, false, bron.substr(pos), 0});
                break;
            }
            if (start > pos) knopen.push_back({Soort::tekst, false, bron.substr(pos, start - pos), 0});
            // The third brace chooses the closing marker and makes a field raw. The first
            // character inside is read the same way for both forms, so a comment or section may
            // stand in three braces too.
            bool drie = start + 2 < bron.size() && bron[start + 2] == '{';
            std::string_view inhoud;
            if (drie) {
                size_t sluit = bron.find("}}}", start + 3);
                if (sluit == std::string_view::npos)
                    return fout(tekst_format(kMsgDrieZonderSluit, {{"r", regel_tekst(start)}}));
                inhoud = bron.substr(start + 3, sluit - start - 3);
                pos = sluit + 3;
            } else {
                size_t sluit = bron.find("}}", start + 2);
                if (sluit == std::string_view::npos)
                    return fout(tekst_format(kMsgZonderSluit, {{"r", regel_tekst(start)}}));
                inhoud = bron.substr(start + 2, sluit - start - 2);
                pos = sluit + 2;
            }
            inhoud = witruimte_bijknippen(inhoud);
            // An empty tag becomes a field with an empty name, by way of the default case.
            char teken = inhoud.empty() ? '\0' : inhoud[0];
            switch (teken) {
                case '!':
                    break;
                case '#':
                case '^':
                    // The index is stored, not a pointer, since later pushes may move the array.
                    // It is the size before the push, thus the place of the section node itself.
                    open.push_back(static_cast<std::uint32_t>(knopen.size()));
                    knopen.push_back({Soort::sectie, teken == '^', witruimte_bijknippen(inhoud.substr(1)), 0});
                    break;
                case '/': {
                    std::string_view naam = witruimte_bijknippen(inhoud.substr(1));
                    if (open.empty())
                        return fout(tekst_format(kMsgSluitNiets, {{"r", regel_tekst(start)}, {"naam", std::string(naam)}}));
                    Knoop& sectie = knopen[open.back()];
                    if (sectie.naam != naam)
                        return fout(tekst_format(kMsgSluitNiet, {{"r", regel_tekst(start)},
                                                                 {"naam", std::string(naam)},
                                                                 {"open", std::string(sectie.naam)}}));
                    // The closing tag gets no node; the size at this point is the index of
                    // whatever follows the section.
                    sectie.einde = static_cast<std::uint32_t>(knopen.size());
                    open.pop_back();
                    break;
                }
                default:
                    knopen.push_back({Soort::veld, drie, inhoud, 0});
            }
        }
        // Without this check an open section would keep einde 0 and send the renderer back to the
        // first node. The innermost open section is the one reported.
        if (!open.empty()) return fout(tekst_format(kMsgNietGesloten, {{"x", std::string(knopen[open.back()].naam)}}));
        return gelukt();
    }
};

// Copies runs without special characters in one piece; vanaf marks where the uncopied part starts.
// For a<b, i = 1 appends "a" and the entity, vanaf becomes 2, and the last append adds "b".
void escape_toevoegen(std::string_view s, std::string& uit) {
    size_t vanaf = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char* vervanging;
        switch (s[i]) {
            case '&': vervanging = "&amp;"; break;
            case '<': vervanging = "&lt;"; break;
            case '>': vervanging = "&gt;"; break;
            case '"': vervanging = "&quot;"; break;
            case '\'': vervanging = "&#39;"; break;
            default: continue;
        }
        uit.append(s.data() + vanaf, i - vanaf);
        uit.append(vervanging);
        vanaf = i + 1;
    }
    uit.append(s.data() + vanaf, s.size() - vanaf);
}

// Falsy for a section: missing, null, false, 0 (also -0.0), "".
bool onwaar(const Json* v) {
    if (!v) return true;
    switch (v->type()) {
        case Json::value_t::null: return true;
        case Json::value_t::boolean: return !v->get<bool>();
        case Json::value_t::number_integer: return v->get<std::int64_t>() == 0;
        case Json::value_t::number_unsigned: return v->get<std::uint64_t>() == 0;
        case Json::value_t::number_float: return v->get<double>() == 0.0;
        case Json::value_t::string: return v->get_ref<const std::string&>().empty();
        // Lists and objects count as true here, also when empty; the renderer tests for an empty
        // list itself.
        default: return false;
    }
}

// A list index: ASCII digits, optionally after "+", within the unsigned 64-bit range.
bool als_index(std::string_view s, std::uint64_t& n) {
    // from_chars takes no plus sign, so it is removed first: "+2" gives 2, and "+" alone is
    // refused.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc{} && p == s.data() + s.size();
}

const Json* sleutel(const Json& obj, std::string_view k) {
    auto it = obj.find(k);
    return it == obj.end() ? nullptr : &*it;
}

// One open level of the render walk: the body range of a section (or the root), and for a
// list the list and the item being rendered.
struct Laag {
    // i is the next node to render and begin the place to return to for the next list item. geduwd
    // records whether a context was pushed for this level, so that leaving it pops exactly what
    // entering it pushed.
    std::uint32_t i, begin, einde;
    const Json* lijst;
    size_t item;
    bool geduwd;
};

void renderen(const std::vector<Knoop>& knopen, const Json& data, std::string& uit) {
    std::vector<const Json*> ctx{&data};
    std::vector<Laag> lagen{{0, 0, static_cast<std::uint32_t>(knopen.size()), nullptr, 0, false}};
    while (!lagen.empty()) {
        Laag& l = lagen.back();
        // The body is done. A list of three runs it with item 0, 1 and 2: twice the top context is
        // replaced and i is set back, the third time the level is dropped.
        if (l.i >= l.einde) {
            if (l.lijst && l.item + 1 < l.lijst->size()) {
                ++l.item;
                ctx.back() = &(*l.lijst)[l.item];
                l.i = l.begin;
                continue;
            }
            if (l.geduwd) ctx.pop_back();
            lagen.pop_back();
            continue;
        }
        const Knoop& k = knopen[l.i];
        switch (k.soort) {
            case Soort::tekst:
                uit.append(k.naam);
                ++l.i;
                break;
            case Soort::veld: {
                ++l.i;
                const Json* v = sjabloon_opzoeken(ctx, k.naam);
                if (!v) break;
                // Texts are escaped straight from the JSON value; other values are printed to a
                // temporary first, since the JSON of a list or object can hold quotes that need
                // escaping.
                if (k.vlag || !v->is_string()) {
                    if (k.vlag) {
                        waarde_als_tekst(*v, uit);
                    } else {
                        std::string t;
                        waarde_als_tekst(*v, t);
                        escape_toevoegen(t, uit);
                    }
                } else {
                    escape_toevoegen(v->get_ref<const std::string&>(), uit);
                }
                break;
            }
            case Soort::sectie: {
                std::uint32_t body = l.i + 1, einde = k.einde;
                l.i = einde;  // `l` may dangle after a push below
                const Json* v = sjabloon_opzoeken(ctx, k.naam);
                if (k.vlag) {
                    // A missing value makes onwaar true, so v is not followed when it is nullptr.
                    bool leeg = onwaar(v) || (v->is_array() && v->empty());
                    if (leeg && body < einde) lagen.push_back({body, body, einde, nullptr, 0, false});
                    break;
                }
                if (onwaar(v) || body == einde) break;
                if (v->is_array()) {
                    if (v->empty()) break;
                    ctx.push_back(&(*v)[0]);
                    lagen.push_back({body, body, einde, v, 0, true});
                } else if (v->is_object()) {
                    ctx.push_back(v);
                    lagen.push_back({body, body, einde, nullptr, 0, true});
                } else {
                    // A true value, number or text renders the body once under the same context,
                    // so the dot inside still names the enclosing one.
                    lagen.push_back({body, body, einde, nullptr, 0, false});
                }
                break;
            }
        }
    }
}

}  // namespace

// The search outwards is for the first segment alone. Once an inner object has that key, the rest
// of the path must succeed there: with an inner totaal lacking btw, totaal.btw gives nullptr even
// when an outer totaal has it.
const Json* sjabloon_opzoeken(const std::vector<const Json*>& contexten, std::string_view naam) {
    if (naam == ".") return contexten.back();
    size_t punt = naam.find('.');
    std::string_view eerste = naam.substr(0, punt);
    const Json* v = nullptr;
    for (auto it = contexten.rbegin(); it != contexten.rend(); ++it) {
        if ((*it)->is_object()) {
            v = sleutel(**it, eerste);
            // A key holding null ends the search too, so an inner null hides an outer value.
            if (v) break;
        }
    }
    // For totaal.btw.0.naam the loop takes btw, 0 and naam in turn, with punt at the dot before
    // the segment; npos after the last one ends it.
    while (v && punt != std::string_view::npos) {
        size_t start = punt + 1;
        punt = naam.find('.', start);
        std::string_view seg = naam.substr(start, punt == std::string_view::npos ? std::string_view::npos : punt - start);
        std::uint64_t n;
        // Digits are an index for a list and an ordinary key for an object. An index at or past
        // the size gives nullptr.
        if (v->is_array() && als_index(seg, n)) {
            v = n < v->size() ? &(*v)[static_cast<size_t>(n)] : nullptr;
        } else if (v->is_object()) {
            v = sleutel(*v, seg);
        } else {
            v = nullptr;
        }
    }
    return v;
}

void waarde_als_tekst(const Json& v, std::string& uit) {
    switch (v.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            return;
        case Json::value_t::boolean:
            if (v.get<bool>()) uit += "ja";
            return;
        case Json::value_t::number_integer: {
            // The longest 64-bit value, with sign or without, takes 20 characters.
            char buf[24];
            auto r = std::to_chars(buf, buf + sizeof buf, v.get<std::int64_t>());
            uit.append(buf, r.ptr);
            return;
        }
        case Json::value_t::number_unsigned: {
            char buf[24];
            auto r = std::to_chars(buf, buf + sizeof buf, v.get<std::uint64_t>());
            uit.append(buf, r.ptr);
            return;
        }
        case Json::value_t::number_float:
            getal_kortst(v.get<double>(), KortstVorm::veld, uit);
            return;
        case Json::value_t::string:
            uit += v.get_ref<const std::string&>();
            return;
        default:
            // Bytes that are not valid UTF-8 are replaced; the default handler would throw.
            uit += v.dump(-1, ' ', false, Json::error_handler_t::replace);
            return;
    }
}

Uitkomst<std::string> sjabloon_vullen(std::string_view sjabloon, const Json& data) {
    Parser p{sjabloon, {}, {}};
    if (auto r = p.parse(); !r) return fout(std::move(r.error()));
    std::string uit;
    uit.reserve(sjabloon.size() * 2);
    renderen(p.knopen, data, uit);
    return uit;
}

}  // namespace vz
