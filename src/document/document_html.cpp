/*
 * Turns one stored sales document into filled template HTML and gathers the texts shown beside it.
 * The document data comes first, because it names the default template and feeds everything after
 * it: the filled HTML, the subject, the file name and the mail text. A failure while building the
 * data or filling the template ends the call with one message. The settings preview picks a
 * document and takes the same path, with its proposed options laid over the stored ones.
 */
#include "document/document_html.h"

#include "document/document_gegevens.h"
#include "document/eigen_sjablonen.h"
#include "document/mailsjablonen.h"
#include "document/rijke_tekst.h"
#include "document/sjabloon.h"
#include "kern/utf8.h"

namespace vz {

namespace {

// tekst_format picks the language the thread holds at that moment. The error therefore comes out
// in the caller's language, while the subject follows the document because its call is wrapped in
// met_taal.
constexpr Drietal SJABLOON_FOUT{"Sjabloon {n}: {e}", "Template {n}: {e}", "Vorlage {n}: {e}"};
constexpr Drietal ONDERWERP{"{s} {n} van {b}", "{s} {n} from {b}", "{s} {n} von {b}"};

// A missing step or a value that is no string gives "", so absent and empty look the same here;
// tekst_aanwezig tells them apart.
std::string tekst_lid(const Json& o, std::string_view a, std::string_view b) {
    if (!o.is_object()) return {};
    auto i = o.find(a);
    if (i == o.end() || !i->is_object()) return {};
    auto j = i->find(b);
    return j != i->end() && j->is_string() ? j->get<std::string>() : std::string();
}

// The contains tests must stay before the indexing: on a const object, operator[] cannot add a
// missing key and must not be asked for one.
bool tekst_aanwezig(const Json& o, std::string_view a, std::string_view b) {
    return o.is_object() && o.contains(a) && o[std::string(a)].is_object() && o[std::string(a)].contains(b) &&
           o[std::string(a)][std::string(b)].is_string();
}

// The engine's message with its first character in upper case (the template editor shows it
// as a sentence).
std::string hoofdletter_vooraan(const std::string& e) {
    // utf8_volgende moves i past the whole first code point, so a first letter of several bytes is
    // raised as a unit and not cut in half.
    size_t i = 0;
    utf8_volgende(e, i);
    return naar_hoofdletters(std::string_view(e).substr(0, i)) + e.substr(i);
}

// The characters that may follow "<head" in a real head tag; the 'e' in "<header>" is not among
// them.
bool is_kopafsluiter(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '>'; }

// The pointer refers into `o` and is valid as long as `o` lives unchanged; nullptr means absent,
// while a stored JSON null gives a pointer.
const Json* veld(const Json& o, std::string_view k) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(k);
    return it == o.end() ? nullptr : &*it;
}

}  // namespace

std::string csp_invoegen(std::string_view html) {
    // Lowering just A to Z keeps every byte at its place, so positions found in `klein` also hold
    // in `html`, from which the result is cut.
    std::string klein(html);
    for (char& c : klein)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (size_t p = klein.find("<head"); p != std::string::npos; p = klein.find("<head", p + 1)) {
        size_t na = p + 5;
        // Skips longer tag names and searches on: in "<header><head>" the match at 0 is passed
        // over and the one at 8 is used.
        if (na < klein.size() && !is_kopafsluiter(klein[na])) continue;
        size_t sluit = klein.find('>', p);
        if (sluit == std::string::npos) continue;
        std::string uit;
        uit.reserve(html.size() + DOCUMENT_CSP.size() + DOCUMENT_STIJL.size());
        uit.append(html.substr(0, sluit + 1)).append(DOCUMENT_CSP).append(DOCUMENT_STIJL).append(html.substr(sluit + 1));
        return uit;
    }
    // Without a usable head tag, as in a bare fragment, policy and style go in front of the whole
    // text.
    std::string uit(DOCUMENT_CSP);
    uit.append(DOCUMENT_STIJL).append(html);
    return uit;
}

// Works per code point, so each forbidden character becomes one "-" and other text keeps its
// bytes: "Factuur" with "2024/15" gives "Factuur 2024-15.pdf".
std::string pdf_bestandsnaam(std::string_view a, std::string_view b) {
    std::string s = std::string(a) + " " + std::string(b);
    std::string uit;
    uit.reserve(s.size() + 4);
    for (size_t i = 0; i < s.size();) {
        size_t begin = i;
        char32_t c = utf8_volgende(s, i);
        if (is_stuurteken(c) || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|')
            uit += '-';
        else
            uit.append(s, begin, i - begin);
    }
    // Trimming comes before the extension is added, so an empty number gives "Factuur.pdf" without
    // a blank before the dot.
    return std::string(witruimte_bijknippen(uit)) + ".pdf";
}

Uitkomst<Json> document_html(Db& db, const Diensten& diensten, std::int64_t cards_handle,
                             std::optional<std::string_view> sjabloon,
                             const Json* opmaak, std::optional<std::string_view> bron,
                             std::optional<bool> voorwaarden) {
    // Anything but an object counts as no preview, so a JSON null here leaves the stored values in
    // force.
    const Json* voorbeeld = opmaak && opmaak->is_object() ? opmaak : nullptr;
    auto d = document_gegevens(db, diensten, cards_handle, voorbeeld,
                               !voorwaarden ? Voorwaarden::volgens_mailinstelling
                               : *voorwaarden ? Voorwaarden::opnemen
                                              : Voorwaarden::weglaten);
    if (!d) return fout(d.error());
    const Json& g = d->gegevens;

    // An empty template id falls back to the company's, just like an absent one. `bron` then
    // replaces the text alone; the id found here is still the one in the answer.
    GevondenSjabloon gevonden = sjabloon_bron(db, sjabloon && !sjabloon->empty() ? *sjabloon : d->sjabloon);
    if (bron) gevonden.html = std::string(*bron);
    auto html = sjabloon_vullen(gevonden.html, g);
    if (!html) {
        // With `bron` the message stands alone, without the template's name; otherwise the name
        // tells the user which template fails.
        if (bron) return fout(hoofdletter_vooraan(html.error()));
        return fout(tekst_format(SJABLOON_FOUT, {{"n", gevonden.naam}, {"e", html.error()}}));
    }

    // "Document" stands in when the kind is absent or no string; a kind stored as "" stays empty.
    const std::string soort = tekst_aanwezig(g, "doc", "soort") ? tekst_lid(g, "doc", "soort") : "Document";
    const std::string nummer = tekst_lid(g, "doc", "nummer");
    const std::string bedrijfsnaam = tekst_lid(g, "bedrijf", "naam");
    // Without a company name the subject is just kind and number, which avoids a dangling "van".
    std::string onderwerp = bedrijfsnaam.empty()
                                ? soort + " " + nummer
                                : met_taal(document_taal(g), [&] {
                                      return tekst_format(ONDERWERP, {{"s", soort}, {"n", nummer}, {"b", bedrijfsnaam}});
                                  });
    // The lowest UniquePK wins when several templates of this type are marked default, so the
    // choice is stable.
    const std::string mailsjabloon = rijke_tekst_lezen_met_parameters(
        db, "SELECT Template FROM templates WHERE IsDefault <> 0 AND TemplateType = 0 ORDER BY UniquePK LIMIT 1", {});

    // Stays null when the data has no customer e-mail member, so the answer always has the key.
    Json email = nullptr;
    if (g.contains("klant") && g["klant"].is_object() && g["klant"].contains("email")) email = g["klant"]["email"];
    const Json* vw = g.contains("voorwaarden") ? &g["voorwaarden"] : nullptr;
    // The policy is inserted after filling, so unsaved `bron` text gets it as well as a stored
    // template.
    return Json{{"html", csp_invoegen(*html)},
                {"sjabloon", gevonden.id},
                {"standaard", d->sjabloon},
                {"sjablonen", sjablonen_en_documenten(db)},
                {"bestandsnaam", pdf_bestandsnaam(soort, nummer)},
                {"email", std::move(email)},
                {"onderwerp", std::move(onderwerp)},
                {"tekst", emailtekst_invullen(db, cards_handle, g, d->plaatshouders, mailsjabloon)},
                {"heeftVoorwaarden", g.contains("heeftVoorwaarden") ? g["heeftVoorwaarden"] : Json(nullptr)},
                {"voorwaarden", vw && vw->is_string() && !vw->get_ref<const std::string&>().empty()}};
}

Uitkomst<Json> voorkeuren_voorbeeld(Db& db, const Diensten& diensten, const Json& args) {
    std::int64_t kaart = 0;
    if (auto ch = veld(args, "cardsHandle"); ch && ch->is_number_integer()) {
        kaart = ch->get<std::int64_t>();
    } else {
        // Type 0 goes before type 1, then cards without a CardsHandleToOrigineel, then the highest
        // handle. With type 0 cards 12 and 15, where 15 refers to 12, card 12 is chosen.
        auto s = db.prepare(
            "SELECT c.CardsHandle FROM cards c WHERE c.CardType IN (0, 1) AND NOT (c.CardType = 0 AND c.CardStatus = 5) "
            "AND c.KlantID >= 1 AND EXISTS (SELECT 1 FROM cardlines l WHERE l.CardsHandle = c.CardsHandle) "
            "ORDER BY c.CardType, (IFNULL(c.CardsHandleToOrigineel, 0) > 0), c.CardsHandle DESC LIMIT 1");
        if (!s) return fout(s.error());
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return Json{{"html", nullptr}};
        kaart = s->geheel(0);
    }
    // The proposed switches reach the document options as a preview; terms stay out.
    const Json* opties = veld(args, "opties");
    // The options are wrapped under the member name the preview object uses; without `opties` the
    // member is null.
    Json opmaak{{"documentopties", opties ? *opties : Json(nullptr)}};
    std::optional<std::string_view> sjabloon;
    // The view points into the string inside `args`, which outlives the document_html call below.
    if (auto sj = veld(args, "sjabloon"); sj && sj->is_string()) sjabloon = sj->get_ref<const std::string&>();
    auto antwoord = document_html(db, diensten, kaart, sjabloon, &opmaak, std::nullopt, false);
    if (!antwoord) return antwoord;
    (*antwoord)["cardsHandle"] = kaart;
    return antwoord;
}

}  // namespace vz
