/*
 * Checks and completes one import row after its cells were converted. Both check functions work on
 * rij.waarden, where a field counts as given by being present, and add messages to fouten, which
 * reject the row, or to letOp, which only warn. The product check leaves the values as they are;
 * the customer check changes them, and its order matters. The name is composed before it is
 * tested, the address country is filled in before the delivery country copies it, and both are
 * settled before the Dutch postcode and KvK rules compare them.
 */
#include "uitwissel/importregels.h"

#include <cmath>

#include "kern/taal.h"
#include "kern/utf8.h"
#include "uitwissel/importcel.h"

namespace vz {

namespace {

bool heeft(const Json& waarden, std::string_view sleutel) { return waarden.contains(sleutel); }

std::optional<double> getal_van(const Json& waarden, std::string_view sleutel) {
    auto it = waarden.find(sleutel);
    if (it == waarden.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// A missing member or one that is no boolean counts as false.
bool waar(const Json& waarden, std::string_view sleutel) {
    auto it = waarden.find(sleutel);
    return it != waarden.end() && it->is_boolean() && it->get<bool>();
}

// The separator appears only between two filled parts, so a row with just a code is shown without
// a trailing dot.
std::string samen(std::string_view a, std::string_view b, std::string_view tussen) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    return std::string(a) + std::string(tussen) + std::string(b);
}

std::size_t cijfers_tellen(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += c >= '0' && c <= '9';
    return n;
}

constexpr Drietal GEEN_CODE{"Geen productcode en geen omschrijving", "No product code and no description",
                            "Kein Produktcode und keine Beschreibung"};
constexpr Drietal CODE_TE_LANG{"De productcode is langer dan 80 tekens", "The product code is longer than 80 characters",
                               "Der Produktcode ist länger als 80 Zeichen"};
// {k} receives the field's key and {m} the limit, both through tekst_format.
constexpr Drietal TE_LANG{"{k} is langer dan {m} tekens", "{k} is longer than {m} characters", "{k} ist länger als {m} Zeichen"};
constexpr Drietal TWEE_PRIJZEN{"Prijs excl. én incl. btw: de prijs excl. btw telt",
                               "Price excl. and incl. VAT: the price excl. VAT counts",
                               "Preis ohne und mit MwSt.: der Preis ohne MwSt. zählt"};
constexpr Drietal DIENST_VOORRAAD{"Een dienst met voorraad: de voorraad wordt toch bijgehouden",
                                  "A service with stock: the stock is tracked anyway",
                                  "Eine Dienstleistung mit Bestand: der Bestand wird trotzdem geführt"};
constexpr Drietal GEEN_NAAM{"Geen bedrijfsnaam en geen naam", "No company name and no name", "Kein Firmenname und kein Name"};
constexpr Drietal GEEN_POSTCODE{"Postcode {p} is geen Nederlandse postcode", "Postal code {p} is not a Dutch postal code",
                                "PLZ {p} ist keine niederländische Postleitzahl"};
constexpr Drietal KVK_CIJFERS{"KvK-nummer {k} heeft geen 8 cijfers", "Chamber of Commerce number {k} does not have 8 digits",
                              "KvK-Nummer {k} hat keine 8 Ziffern"};
// Has no placeholder, unlike the KvK text, so the number itself does not end up in the message.
constexpr Drietal BSN_CIJFERS{"Burgerservicenummer heeft geen 9 cijfers", "Citizen service number does not have 9 digits",
                              "Bürgerservicenummer hat keine 9 Ziffern"};
constexpr Drietal VERLEGD{"Btw verlegd zonder btw-nummer: op de factuur moet het btw-nummer van de klant staan",
                          "Reverse charge without a VAT number: the invoice must show the customer's VAT number",
                          "Steuerschuldumkehr ohne USt-IdNr.: auf der Rechnung muss die USt-IdNr. des Kunden stehen"};

// "1234 AB" of a Dutch postcode written in any spacing and case, or nothing.
std::optional<std::string> nederlandse_postcode(std::string_view p) {
    // White space goes first, so "1234ab" and "12 34 AB" both come to "1234AB" and leave as "1234
    // AB".
    std::string s = witruimte_weg(p);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    auto cijfer = [](char c) { return c >= '0' && c <= '9'; };
    auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    // The size is tested first because the indexes after it need six bytes. A Dutch postcode does
    // not start with 0, hence the separate test of the first digit.
    if (s.size() != 6 || s[0] < '1' || s[0] > '9' || !cijfer(s[1]) || !cijfer(s[2]) || !cijfer(s[3]) || !letter(s[4]) ||
        !letter(s[5]))
        return std::nullopt;
    return s.substr(0, 4) + " " + s.substr(4);
}

}  // namespace

void import_product_controleren(ImportRijControle& rij) {
    Json& w = rij.waarden;
    // A reference, not a copy: it stays valid because nothing below writes to w.
    const std::string& code = lid_tekst(w, "code");
    rij.naam = samen(code, eerste_regel(lid_tekst(w, "omschrijving")), " \u00b7 ");
    if (!heeft(w, "code") && !heeft(w, "omschrijving")) rij.fouten.emplace_back(tekst(GEEN_CODE));
    if (tekens_tellen(code) > 80) rij.fouten.emplace_back(tekst(CODE_TE_LANG));
    struct Grens {
        std::string_view sleutel;
        std::size_t max;
    };
    // A missing field reads as the empty text and so passes; a length of exactly the limit passes
    // too.
    for (const Grens& g : {Grens{"eenheid", 100}, Grens{"locatie", 100}, Grens{"fabrikant", 100},
                           Grens{"leverancier", 100}, Grens{"groep", 80}})
        if (tekens_tellen(lid_tekst(w, g.sleutel)) > g.max)
            rij.fouten.push_back(tekst_format(TE_LANG, {{"k", std::string(g.sleutel)}, {"m", std::to_string(g.max)}}));
    const auto prijs = getal_van(w, "prijs"), incl = getal_van(w, "prijsIncl"), btw = getal_van(w, "btw");
    if (prijs && incl) {
        // Without a VAT rate the two prices cannot be compared, so having both is enough for the
        // warning.
        bool anders = true;
        if (btw) {
            // Rounded to cents before comparing. For 10.00 at 21% this gives 12.10: an inclusive
            // price of 12.11 is 0.01 off and accepted, 12.12 is 0.02 off and gives the warning.
            const double berekend = std::round(*prijs * (1 + *btw / 100) * 100) / 100;
            anders = std::fabs(berekend - *incl) >= 0.015;
        }
        if (anders) rij.letOp.emplace_back(tekst(TWEE_PRIJZEN));
    }
    // Only the presence of voorraad is tested, so a stock of 0 warns as well.
    if (waar(w, "dienst") && heeft(w, "voorraad")) rij.letOp.emplace_back(tekst(DIENST_VOORRAAD));
}

// Changes rij.waarden in place and must run once per row: huisnummer stays in the values after it
// was added to adres, so a second run would turn "Dorpsstraat 12" into "Dorpsstraat 12 12".
void import_klant_controleren(ImportRijControle& rij, const std::optional<std::string>& nederland,
                              std::string_view standaardland) {
    Json& w = rij.waarden;
    // A naam from the sheet wins over the composed one. An empty result is not stored, because the
    // rules here take presence to mean that there is a value.
    if (!heeft(w, "naam"))
        if (std::string n = samen(lid_tekst(w, "voornaam"), lid_tekst(w, "achternaam"), " "); !n.empty()) w["naam"] = n;
    // Trimming covers a row without a street: " 12" becomes "12".
    if (heeft(w, "huisnummer"))
        w["adres"] = std::string(witruimte_bijknippen(lid_tekst(w, "adres") + " " + lid_tekst(w, "huisnummer")));
    rij.naam = samen(lid_tekst(w, "bedrijfsnaam"), lid_tekst(w, "naam"), " - ");
    if (rij.naam.empty()) rij.fouten.emplace_back(tekst(GEEN_NAAM));

    auto een_van = [&](std::initializer_list<std::string_view> sleutels) {
        for (auto s : sleutels)
            if (heeft(w, s)) return true;
        return false;
    };
    // Runs after the house number was added, so a row with nothing but a huisnummer has an adres
    // by now and gets the default country too.
    if (een_van({"adres", "adres2", "postcode", "plaats"}) && !heeft(w, "land") && !standaardland.empty()) {
        w["land"] = standaardland;
        // The marker sits among the field values but is no key of the catalogue; code that walks
        // waarden will meet it.
        w["_landStandaard"] = true;
    }
    // The address country goes before the default: a row with land "België" and only a
    // bezorgPlaats gets "België" as its delivery country, whatever standaardland is.
    if (een_van({"bezorgAdres", "bezorgAdres2", "bezorgPostcode", "bezorgPlaats"}) && !heeft(w, "bezorgLand")) {
        if (heeft(w, "land")) w["bezorgLand"] = lid_tekst(w, "land");
        else if (!standaardland.empty()) w["bezorgLand"] = standaardland;
    }

    if (nederland) {
        for (auto [pc, land] : {std::pair<std::string_view, std::string_view>{"postcode", "land"},
                                {"bezorgPostcode", "bezorgLand"}}) {
            // An exact comparison, so both sides must be spelled as in the country table. A
            // postcode without a country is left alone, as its land reads as empty.
            if (!heeft(w, pc) || lid_tekst(w, land) != *nederland) continue;
            const std::string p = lid_tekst(w, pc);
            // A text that does not fit, such as "12345", is kept as it was and only gives a
            // warning.
            if (auto goed = nederlandse_postcode(p)) w[std::string(pc)] = *goed;
            else rij.letOp.push_back(tekst_format(GEEN_POSTCODE, {{"p", p}}));
        }
        if (heeft(w, "kvk") && lid_tekst(w, "land") == *nederland) {
            const std::string k = lid_tekst(w, "kvk");
            // The digits replace the text only when it holds nothing else but white space: "12 34
            // 56 78" becomes "12345678". "KvK 12345678" also has eight digits and gives no
            // warning, but it counts eleven characters without the space and stays as written.
            std::string cijfers;
            for (char c : k)
                if (c >= '0' && c <= '9') cijfers += c;
            if (cijfers.size() != 8) rij.letOp.push_back(tekst_format(KVK_CIJFERS, {{"k", k}}));
            else if (tekens_tellen(witruimte_weg(k)) == 8) w["kvk"] = cijfers;
        }
    }
    // Eight digits pass as well, which is what remains of a nine-digit number when a spreadsheet
    // drops its leading zero. Dots and spaces are not counted, and the value is not rewritten.
    if (heeft(w, "bsn")) {
        const std::size_t n = cijfers_tellen(lid_tekst(w, "bsn"));
        if (n != 8 && n != 9) rij.letOp.emplace_back(tekst(BSN_CIJFERS));
    }
    if (waar(w, "verlegd") && !heeft(w, "btwnummer")) rij.letOp.emplace_back(tekst(VERLEGD));
}

// A separate list from the catalogue titles: it has the combined key "naam+postcode", which is no
// field, and words some labels differently, such as "CoC number" for kvk.
std::string sleutel_label(std::string_view sleutel) {
    struct Label {
        std::string_view sleutel;
        Drietal tekst;
    };
    static constexpr Label LABELS[] = {
        {"klantnummer", {"klantnummer", "customer number", "Kundennummer"}},
        {"btwnummer", {"btw-nummer", "VAT number", "USt-IdNr."}},
        {"kvk", {"KvK-nummer", "CoC number", "Handelsregisternummer"}},
        {"email", {"e-mailadres", "email address", "E-Mail-Adresse"}},
        {"postcode", {"postcode", "postal code", "PLZ"}},
        {"naam", {"naam", "name", "Name"}},
        {"naam+postcode", {"naam en postcode", "name and postal code", "Name und PLZ"}},
        {"code", {"productcode", "product code", "Produktcode"}},
        {"omschrijving", {"omschrijving", "description", "Beschreibung"}},
    };
    for (const Label& l : LABELS)
        if (l.sleutel == sleutel) return std::string(tekst(l.tekst));
    return {};
}

}  // namespace vz
