/*
 * Composes the mail text that goes with a document, as rich-text HTML with its placeholders
 * filled. For the template menu the stored templates are read and cleaned first, then the document
 * data is built once, and each template goes through the same filling step. That step looks up the
 * footer, settles the language, adds link sentences or writes the default body, appends the footer
 * and replaces placeholders last, so that those in the footer are filled too. The footer is
 * fetched before the body is made because a link placeholder in it suppresses the separate link
 * sentence.
 */
#include "document/mailsjablonen.h"

#include <algorithm>

#include <sqlite3.h>

#include "document/rijke_tekst.h"
#include "document/formaat.h"
#include "kern/rijk.h"
#include "kern/rtf.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal kBetaalLabel{"Direct online betalen kan via deze link:", "You can pay online right away via this link:",
                               "Sie können sofort online über diesen Link bezahlen:"};
constexpr Drietal kAkkoordLabel{
    "Gaat u akkoord? Via deze link accepteert of weigert u de offerte online:",
    "Do you agree? Use this link to accept or decline the quote online:",
    "Sind Sie einverstanden? Über diesen Link nehmen Sie das Angebot online an oder lehnen es ab:"};
// {s} is the document kind, {n} its number, {d} the long date and {b} the total including VAT; in
// the greeting below, {b} is the company name instead.
constexpr Drietal kBody{"Goedendag,\n\nIn de bijlage vindt u {s} {n} van {d} ({b}).",
                        "Hello,\n\nPlease find attached {s} {n} of {d} ({b}).",
                        "Guten Tag,\n\nanbei erhalten Sie {s} {n} vom {d} ({b})."};
constexpr Drietal kGroet{"\n\nMet vriendelijke groet,\n\n{b}", "\n\nKind regards,\n\n{b}",
                         "\n\nMit freundlichen Grüßen\n\n{b}"};
constexpr Drietal kLezen{"E-mailsjablonen lezen: {e}", "Reading email templates: {e}", "E-Mail-Vorlagen lesen: {e}"};
constexpr Drietal kGeenGegevens{"De gegevens van dit document kunnen (nog) niet worden opgebouwd.",
                                "The data of this document cannot be built (yet).",
                                "Die Daten dieses Dokuments können (noch) nicht aufgebaut werden."};

// Closing phrases, looked for in an ASCII-lower-cased copy; the German ones stop before the
// "ü" so that both spellings of the greeting match.
constexpr std::string_view kGroeten[] = {"met vriendelijke groet", "met hartelijke groet", "vriendelijke groet",
                                         "hartelijke groet",       "kind regards",         "best regards",
                                         "mit freundlichen gr",    "viele gr"};

// A text member by dotted path, "" when missing or not a text.
std::string tekst_van(const Json& d, std::initializer_list<std::string_view> pad) {
    // Goes down one object per key; an array, a text or a number halfway along the path ends the
    // search with the empty text.
    const Json* v = &d;
    for (auto k : pad) {
        if (!v->is_object()) return {};
        auto it = v->find(k);
        if (it == v->end()) return {};
        v = &*it;
    }
    return v->is_string() ? v->get<std::string>() : std::string();
}

std::string paar_waarde(const Plaatshouders& paren, std::string_view code) {
    // The first pair with this code wins. An absent code gives the empty text, which the link
    // functions treat as having no link.
    for (const auto& [c, w] : paren)
        if (c == code) return w;
    return {};
}

// Tells whether one more break is enough for a blank line before appended text, or two are needed.
bool eindigt_op_br(std::string_view t) { return t.ends_with("<br>"); }

// Judged on the trimmed plain text, so markup around mere spaces counts as empty.
bool heeft_inhoud(std::string_view rijk) { return !witruimte_bijknippen(rijk_naar_tekst(rijk)).empty(); }

}  // namespace

Taal document_taal(const Json& gegevens) {
    // Starts as Dutch, so data that is no object and a missing or non-integer taalId give Dutch,
    // as do zero and negative numbers. A taalId of 7 gives English.
    std::int64_t id = 1;
    if (gegevens.is_object()) {
        auto it = gegevens.find("taalId");
        if (it != gegevens.end() && it->is_number_integer()) id = it->get<std::int64_t>();
    }
    if (id == 3) return DE;
    if (id >= 2) return EN;
    return NL;
}

std::string linkzin_invoegen(std::string_view tekst, std::string_view voet, std::string_view link,
                             std::string_view plaatshouder, std::string_view label) {
    std::string t(tekst);
    // A placeholder in the text or the footer is replaced by the link later on, so a sentence
    // added here would show the link twice.
    if (link.empty() || tekst.find(plaatshouder) != std::string_view::npos ||
        tekst.find(link) != std::string_view::npos || voet.find(plaatshouder) != std::string_view::npos)
        return t;
    std::string zin = tekst_naar_rijk(label) + "<br>" + tekst_naar_rijk(link);
    // Lower-casing only A to Z keeps every byte in its place, so a position found in this copy is
    // valid in the text itself as well.
    std::string klein = t;
    for (char& c : klein)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    size_t groet = std::string::npos;
    // Takes the earliest position of all phrases; npos is the largest size_t, so a phrase that
    // does not occur never wins the minimum.
    for (auto g : kGroeten) groet = std::min(groet, klein.find(g));
    if (groet != std::string::npos) {
        size_t na_br = 0;
        // Finds the end of the last break that lies wholly before the greeting, so the sentence
        // goes in at the start of the greeting's line. In "Hi<br><br>Kind regards" the greeting is
        // at 10 and the breaks end at 6 and 10, so na_br becomes 10. With no break before the
        // greeting it stays 0 and the sentence opens the text.
        for (size_t p = t.find("<br>"); p != std::string::npos && p + 4 <= groet; p = t.find("<br>", p + 1)) na_br = p + 4;
        return t.substr(0, na_br) + zin + "<br><br>" + t.substr(na_br);
    }
    return t + (eindigt_op_br(t) ? "<br>" : "<br><br>") + zin;
}

std::string document_mailtekst(Taal taal, std::string_view soort, const Json& gegevens, std::string_view betaallink,
                               std::string_view voet, std::string_view akkoordlink) {
    // Inside met_taal the texts are picked in the document's language instead of the thread's own.
    // The body is put together as plain text with newlines and converted once, at the end.
    return met_taal(taal, [&] {
        std::string body = tekst_format(kBody, {{"s", std::string(soort)},
                                                {"n", tekst_van(gegevens, {"doc", "nummer"})},
                                                {"d", tekst_van(gegevens, {"doc", "datumLang"})},
                                                {"b", tekst_van(gegevens, {"totaal", "incl"})}});
        std::string betaaltekst = tekst_van(gegevens, {"betaaltekst"});
        if (!betaaltekst.empty()) body += "\n\n" + betaaltekst;
        // A footer with the placeholder shows the link itself, so the body leaves its sentence
        // out; the approval link below follows the same rule.
        if (!betaallink.empty() && voet.find("[*BETAALLINK*]") == std::string_view::npos)
            body += "\n\n" + std::string(tekst(kBetaalLabel)) + "\n" + std::string(betaallink);
        if (!akkoordlink.empty() && voet.find("[*AKKOORDLINK*]") == std::string_view::npos)
            body += "\n\n" + std::string(tekst(kAkkoordLabel)) + "\n" + std::string(akkoordlink);
        // The greeting with the company name is added only when no footer follows to close the
        // mail.
        if (voet.empty()) body += tekst_format(kGroet, {{"b", tekst_van(gegevens, {"bedrijf", "naam"})}});
        return tekst_naar_rijk(body);
    });
}

std::string verkoper_voettekst(Db& db, std::int64_t cards_handle) {
    // Each miss on the way falls through to the company's default footer: a failed query, no such
    // card, an empty name, a salesperson who is unknown or does not use a footer, or a footer
    // without visible text. The company stays empty unless its column holds an integer.
    std::optional<std::int64_t> company;
    std::string verkoper;
    if (auto s = db.prepare("SELECT CompanyID, VerkoperNaam FROM cards WHERE CardsHandle = ?1")) {
        s->bind(1, cards_handle);
        auto r = s->stap();
        if (r && *r) {
            if (s->soort(0) == Kolomsoort::geheel) company = s->geheel(0);
            verkoper = kolom_als_tekst(*s, 1);
        }
    }
    std::string_view naam = witruimte_bijknippen(verkoper);
    if (!naam.empty()) {
        if (auto s = db.prepare("SELECT f.FooterText FROM verkopers v JOIN emailfooter f ON f.FooterID = v.FooterID\n"
                                "WHERE v.VerkoperNaam = ?1 COLLATE NOCASE AND IFNULL(v.IsUseEmailFooter, 0) <> 0")) {
            s->bind(1, naam);
            auto r = s->stap();
            if (r && *r) {
                std::string voet = rijk_schoon(kolom_als_tekst(*s, 0));
                if (heeft_inhoud(voet)) return voet;
            }
        }
    }
    return standaard_emailvoet(db, company);
}

std::string emailtekst_invullen(Db& db, std::int64_t cards_handle, const Json& gegevens,
                                const Plaatshouders& paren, std::string_view sjabloon) {
    std::string voet = verkoper_voettekst(db, cards_handle);
    Taal taal = document_taal(gegevens);
    std::string betaallink = paar_waarde(paren, "BETAALLINK"), akkoordlink = paar_waarde(paren, "AKKOORDLINK");
    std::string t;
    if (!sjabloon.empty()) {
        // The payment sentence goes in first; the second call then inserts right before the
        // greeting, so the approval sentence comes after it.
        t = linkzin_invoegen(sjabloon, voet, betaallink, "[*BETAALLINK*]", tekst_in_taal(taal, kBetaalLabel));
        t = linkzin_invoegen(t, voet, akkoordlink, "[*AKKOORDLINK*]", tekst_in_taal(taal, kAkkoordLabel));
    } else {
        const Json* doc = gegevens.is_object() && gegevens.contains("doc") ? &gegevens["doc"] : nullptr;
        // The word for the kind comes from the document data, with "Document" when it is missing
        // or not a text.
        std::string soort = doc && doc->is_object() && doc->contains("soort") && (*doc)["soort"].is_string()
                                ? (*doc)["soort"].get<std::string>()
                                : std::string("Document");
        // Within a sentence Dutch and English write the kind in lower case, while a German noun
        // keeps its capital: factuur and invoice, but Rechnung.
        if (taal != DE) soort = naar_kleine_letters(soort);
        t = document_mailtekst(taal, soort, gegevens, betaallink, voet, akkoordlink);
    }
    if (!voet.empty()) t += (eindigt_op_br(t) ? "<br>" : "<br><br>") + voet;
    return plaatshouders_invullen(t, paren);
}

Uitkomst<Json> mailsjablonen(Db& db, std::int64_t cards_handle, const DocumentGegevensMaker& maker) {
    struct Rij {
        std::int64_t id;
        std::string naam;
        bool standaard;
        std::string tekst;
    };
    // All rows are collected before any is filled, in a block of their own, so the statement is
    // gone before the maker and the footer lookup run their queries.
    std::vector<Rij> rijen;
    {
        auto leesfout = [](const std::string& e) { return fout(tekst_format(kLezen, {{"e", e}})); };
        auto s = db.prepare(
            "SELECT UniquePK, IFNULL(TemplateNaam, ''), IFNULL(IsDefault, 0) <> 0, Template FROM templates "
            "WHERE TemplateType = 0 ORDER BY TemplateNaam COLLATE NOCASE, UniquePK");
        if (!s) return leesfout(s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return leesfout(r.error());
            if (!*r) break;
            if (s->soort(0) != Kolomsoort::geheel) return leesfout("UniquePK is geen geheel getal");
            std::string tekst;
            // A blob is taken as RTF and converted to HTML; a column of another type is read as
            // text.
            if (s->soort(3) == Kolomsoort::blob) {
                auto b = s->blob(3);
                tekst = rtf_naar_html(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
            } else {
                tekst = kolom_als_tekst(*s, 3);
            }
            // Cleaned after the conversion, so that both sources pass through the same step. A
            // template without visible text is left out of the menu.
            tekst = rijk_schoon(tekst);
            if (!heeft_inhoud(tekst)) continue;
            rijen.push_back({s->geheel(0), std::string(witruimte_bijknippen(kolom_als_tekst(*s, 1))), s->geheel(2) != 0,
                             std::move(tekst)});
        }
    }
    Json lijst = Json::array();
    if (rijen.empty()) return Json{{"sjablonen", lijst}};
    // Tested after the empty list has been answered, so a missing maker is an error only when
    // there is something to fill.
    if (!maker) return fout(std::string(tekst(kGeenGegevens)));
    auto doc = maker(db, cards_handle);
    if (!doc) return fout(doc.error());
    for (const auto& r : rijen)
        lijst.push_back({{"id", r.id},
                         {"naam", r.naam},
                         {"standaard", r.standaard},
                         {"tekst", emailtekst_invullen(db, cards_handle, doc->gegevens, doc->plaatshouders, r.tekst)}});
    return Json{{"sjablonen", lijst}};
}

}  // namespace vz
