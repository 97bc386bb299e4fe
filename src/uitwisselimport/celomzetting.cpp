/*
 * Converts the linked cells of one sheet row into typed values and messages. gekoppelde_velden
 * joins the field catalogue with the column links, gekoppeld_omzetten runs each linked cell that
 * is not empty through an Omzetter, and the row rules for products or customers come last, over
 * the converted values. A value goes into waarden, a refusal into fouten and a reservation into
 * letOp. A row with fouten is skipped later on, while letOp alone does not stop it.
 */
#include "uitwisselimport/celomzetting.h"

#include <cmath>

#include "bedrijf/validators.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "klant/klant.h"
#include "uitwissel/importcel.h"
#include "uitwissel/importregels.h"

namespace vz {

namespace {

// In these texts {v} is the field's title and {w} the cell as text. The ones up to GEEN_SOORT end
// in fouten and stop the row; the ones after it end in letOp.
constexpr Drietal GEEN_GETAL{"{v}: '{w}' is geen getal", "{v}: '{w}' is not a number", "{v}: '{w}' ist keine Zahl"};
constexpr Drietal GEEN_GEHEEL{"{v}: {w} is geen geheel getal van 0 of meer", "{v}: {w} is not a whole number of 0 or more",
                              "{v}: {w} ist keine ganze Zahl ab 0"};
constexpr Drietal BUITEN_BTW{"{v}: {w} ligt niet tussen 0 en 100", "{v}: {w} is not between 0 and 100",
                             "{v}: {w} liegt nicht zwischen 0 und 100"};
constexpr Drietal GEEN_JA_NEE{"{v}: '{w}' is geen ja of nee", "{v}: '{w}' is not yes or no", "{v}: '{w}' ist nicht ja oder nein"};
constexpr Drietal GEEN_DATUM{"{v}: '{w}' is geen datum", "{v}: '{w}' is not a date", "{v}: '{w}' ist kein Datum"};
constexpr Drietal GEEN_SOORT{"{v}: '{w}' is geen bedrijf of particulier", "{v}: '{w}' is not company or private",
                             "{v}: '{w}' ist weder Firma noch privat"};
constexpr Drietal ONGELDIG_EMAIL{"Ongeldig e-mailadres '{e}' wordt niet overgenomen", "Invalid email address '{e}' is not imported",
                                 "Ungültige E-Mail-Adresse '{e}' wird nicht übernommen"};
constexpr Drietal LAND_WORDT{"Land '{l}' is onbekend; het wordt {s}", "Country '{l}' is unknown; it becomes {s}",
                             "Land '{l}' ist unbekannt; es wird {s}"};
constexpr Drietal LAND_ZONDER{"Land '{l}' is onbekend: het adres komt erin zonder land",
                              "Country '{l}' is unknown: the address is imported without a country",
                              "Land '{l}' ist unbekannt: die Adresse wird ohne Land übernommen"};
constexpr Drietal IBAN_FOUT{"IBAN {i} klopt niet (controlegetal of lengte)", "IBAN {i} is not valid (check digits or length)",
                            "IBAN {i} ist ungültig (Prüfziffer oder Länge)"};
constexpr Drietal BTWNUMMER_FOUT{"Btw-nummer {b} heeft niet de juiste vorm", "VAT number {b} does not have the right format",
                                 "USt-IdNr. {b} hat nicht das richtige Format"};

// True for an empty string as well, so the callers test the length themselves.
bool alle_cijfers(std::string_view s) { return alleen_cijfers(s).size() == s.size(); }
bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }

bool in(std::string_view w, std::initializer_list<std::string_view> woorden) {
    for (auto x : woorden)
        if (w == x) return true;
    return false;
}

// The pieces of an e-mail cell: split at ";", ",", blanks, line feeds and tabs, trimmed,
// angle brackets off both ends, empty pieces dropped.
std::vector<std::string> emailstukken(std::string_view t) {
    std::vector<std::string> uit;
    std::size_t begin = 0;
    // i runs one past the end so that the last piece is closed too. "a; <b>" gives "a", then an
    // empty piece between the ";" and the blank, which is dropped, then "b".
    for (std::size_t i = 0; i <= t.size(); ++i) {
        if (i < t.size() && t[i] != ';' && t[i] != ',' && t[i] != ' ' && t[i] != '\n' && t[i] != '\t') continue;
        std::string_view s = witruimte_bijknippen(t.substr(begin, i - begin));
        begin = i + 1;
        while (!s.empty() && (s.front() == '<' || s.front() == '>')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == '<' || s.back() == '>')) s.remove_suffix(1);
        if (!s.empty()) uit.emplace_back(s);
    }
    return uit;
}

// Holds references and a view, so the row, the country table and the text behind standaardland
// must outlive it. gekoppeld_omzetten makes one for each row.
struct Omzetter {
    ImportRijControle& rij;
    const LandNamen& landen;
    std::string_view standaardland;

    void fout(const Drietal& d, std::string_view v, const std::string& w) {
        rij.fouten.push_back(tekst_format(d, {{"v", std::string(v)}, {"w", w}}));
    }

    // The cell's text (`cel_tekst`) is made only where a field keeps it or names it in a
    // message: a number cell read as a number needs none, and writing a number out as text
    // is the dearest step of a row.
    void omzetten(const ImportVeld& veld, const Json& cel) {
        const std::string_view v = tekst(veld.titel);
        Json& waarden = rij.waarden;
        const std::string sleutel(veld.sleutel);
        switch (veld.soort) {
            case VeldSoort::tekst: waarden[sleutel] = cel_tekst(cel); return;
            case VeldSoort::getal:
            case VeldSoort::geheel:
            case VeldSoort::btw: {
                auto x = import_getal_lezen(cel);
                if (!x) return fout(GEEN_GETAL, v, cel_tekst(cel));
                // 2.5 fails because trunc makes it 2, and -1 because it is below 0; 0 itself
                // passes.
                if (veld.soort == VeldSoort::geheel && (*x < 0 || std::trunc(*x) != *x))
                    return fout(GEEN_GEHEEL, v, cel_tekst(cel));
                // A numeric 0.21 becomes 0.21 * 10000 = 2100, rounded, then / 100 = 21; 0.055
                // becomes 5.5. The rounding takes off the floating-point residue. A text cell and
                // the number 1 are not scaled, so 1 stays 1%.
                if (veld.soort == VeldSoort::btw) {
                    // A numeric cell below 1 is a spreadsheet percentage (0.21 shows as 21%).
                    if (cel.is_number() && *x > 0 && *x < 1) *x = std::round(*x * 10000) / 100;
                    // Written as a negated range so that NaN, for which both comparisons are
                    // false, is refused too.
                    if (!(*x >= 0 && *x <= 100)) return fout(BUITEN_BTW, v, cel_tekst(cel));
                }
                waarden[sleutel] = *x;
                return;
            }
            case VeldSoort::janee: {
                auto j = ja_nee_lezen(cel);
                if (!j) return fout(GEEN_JA_NEE, v, cel_tekst(cel));
                waarden[sleutel] = *j;
                return;
            }
            case VeldSoort::datum: {
                auto d = import_datum_lezen(cel);
                if (!d) return fout(GEEN_DATUM, v, cel_tekst(cel));
                waarden[sleutel] = std::move(*d);
                return;
            }
            case VeldSoort::email: {
                // Invalid pieces only warn. The key is set just when a valid address remains, so a
                // cell with nothing but bad ones leaves the field as if the cell were empty.
                auto stukken = emailstukken(cel_tekst(cel));
                auto gescheiden = emailadressen_scheiden(stukken);
                for (const std::string& e : gescheiden.ongeldig)
                    rij.letOp.push_back(tekst_format(ONGELDIG_EMAIL, {{"e", e}}));
                if (!gescheiden.geldig.empty()) waarden[sleutel] = std::move(gescheiden.geldig);
                return;
            }
            case VeldSoort::land: {
                const std::string w = cel_tekst(cel);
                // An unknown country writes no value here, only the message. standaardland itself
                // goes to import_klant_controleren, after all the cells are done.
                if (auto naam = land_zoeken(landen, w)) waarden[sleutel] = std::move(*naam);
                else if (!standaardland.empty())
                    rij.letOp.push_back(tekst_format(LAND_WORDT, {{"l", w}, {"s", std::string(standaardland)}}));
                else rij.letOp.push_back(tekst_format(LAND_ZONDER, {{"l", w}}));
                return;
            }
            case VeldSoort::iban: {
                const std::string w = cel_tekst(cel);
                std::string n = alfanumeriek_hoofdletters(w);
                // The company's IBAN check judges it; an IBAN that leaves nothing is wrong too.
                if (n.empty() || !iban_controleren(n)) rij.letOp.push_back(tekst_format(IBAN_FOUT, {{"i", w}}));
                // The normalised text is kept even when the check failed, while the warning shows
                // the cell as it was typed. The VAT number below works the same way.
                waarden[sleutel] = std::move(n);
                return;
            }
            case VeldSoort::btwnummer: {
                const std::string w = cel_tekst(cel);
                auto [goed, n] = btwnummer_normaliseren(w);
                if (!goed) rij.letOp.push_back(tekst_format(BTWNUMMER_FOUT, {{"b", w}}));
                waarden[sleutel] = std::move(n);
                return;
            }
            case VeldSoort::bedrijfparticulier: {
                const std::string w = cel_tekst(cel);
                const std::string f = vergelijkvorm(w);
                // Three outcomes: true for a company, false for a private person, unset when the
                // cell cannot be read. So !b below asks whether there is an answer, not whether it
                // is private. The words go first; a yes or no is the fallback, with yes meaning
                // company.
                std::optional<bool> b;
                if (in(f, {"b", "c", "f", "firma", "bedrijf", "company", "zakelijk", "business", "zakelijke", "unternehmen"}))
                    b = true;
                else if (in(f, {"p", "prive", "privat", "private", "consument", "particulier", "privatperson"}))
                    b = false;
                else
                    b = ja_nee_lezen(cel);
                if (!b) return fout(GEEN_SOORT, v, w);
                waarden[sleutel] = *b;
                return;
            }
        }
    }
};

}  // namespace

std::pair<bool, std::string> btwnummer_normaliseren(std::string_view tekst) {
    std::string n = alfanumeriek_hoofdletters(tekst);
    // The length is tested first because n[9] is read after it. "1234.56.789.B01" is reduced to
    // the 12 characters "123456789B01" and becomes "NL123456789B01".
    if (n.size() == 12 && alle_cijfers(std::string_view(n).substr(0, 9)) && n[9] == 'B' &&
        alle_cijfers(std::string_view(n).substr(10)))
        n = "NL" + n;
    // substr(2) below throws on a text shorter than two characters. The views code and rest point
    // into n, so n must not change once they are made.
    if (n.size() < 2) return {false, n};
    const std::string_view code = std::string_view(n).substr(0, 2), rest = std::string_view(n).substr(2);
    if (code == "NL")
        return {rest.size() == 12 && alle_cijfers(rest.substr(0, 9)) && rest[9] == 'B' && alle_cijfers(rest.substr(10)), n};
    if (code == "BE") {
        // Ten digits must start with 0 or 1. Nine digits get a 0 in front: "BE123456789" becomes
        // "BE0123456789". Any other length fails with the text unchanged.
        if (rest.size() == 10 && alle_cijfers(rest) && (rest[0] == '0' || rest[0] == '1')) return {true, n};
        if (rest.size() == 9 && alle_cijfers(rest)) return {true, "BE0" + std::string(rest)};
        return {false, n};
    }
    if (code == "DE") return {rest.size() == 9 && alle_cijfers(rest), n};
    // For other countries the code is not looked up: two capitals followed by 2 to 12 characters
    // will do. "XX12" passes, "1212" does not.
    return {is_letter(code[0]) && is_letter(code[1]) && rest.size() >= 2 && rest.size() <= 12, n};
}

Emailadressen emailadressen_scheiden(std::span<const std::string> adressen) {
    Emailadressen uit;
    for (const std::string& a : adressen) (emailadressen_controleren(a) ? uit.geldig : uit.ongeldig).push_back(a);
    return uit;
}

std::vector<GekoppeldVeld> gekoppelde_velden(ImportSoort soort, const Kolomkoppeling& kolommen) {
    std::vector<GekoppeldVeld> uit;
    if (kolommen.empty()) return uit;
    // Walking the catalogue, not the links, keeps values and messages in the same order however
    // the columns were linked. The entries point into the catalogue and are no copies of it.
    for (const ImportVeld& veld : import_catalogus(soort))
        if (auto k = kolommen.find(veld.sleutel); k != kolommen.end()) uit.push_back({&veld, k->second});
    return uit;
}

ImportRijControle import_cel_omzetten(ImportSoort soort, const Kolomkoppeling& kolommen, std::int64_t rij,
                                      const Json::array_t& cellen, const LandNamen& landen,
                                      std::string_view standaardland) {
    return gekoppeld_omzetten(soort, gekoppelde_velden(soort, kolommen), rij, cellen, landen, standaardland);
}

ImportRijControle gekoppeld_omzetten(ImportSoort soort, std::span<const GekoppeldVeld> velden, std::int64_t rij,
                                     const Json::array_t& cellen, const LandNamen& landen,
                                     std::string_view standaardland) {
    ImportRijControle uit;
    uit.rij = rij;
    // A named null makes both arms of the choice below lvalues, so cel binds to a cell without
    // copying it. Rows may be shorter than the links expect: column index 5 in a row of three
    // cells reads as this null.
    static const Json leeg = nullptr;
    Omzetter o{uit, landen, standaardland};
    for (const GekoppeldVeld& g : velden) {
        const Json& cel = g.kolom < cellen.size() ? cellen[g.kolom] : leeg;
        // An empty cell leaves no key in waarden. import_klant_opbouwen copies only keys that are
        // present, so such a field keeps the value the record had.
        if (cel_leeg(cel)) continue;
        o.omzetten(*g.veld, cel);
    }
    if (soort == ImportSoort::producten) import_product_controleren(uit);
    else import_klant_controleren(uit, landen.nederland, standaardland);
    return uit;
}

}  // namespace vz
