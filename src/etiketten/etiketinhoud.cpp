/*
 * Answers a request for labels: it reads the JSON arguments, collects label contents from the
 * database or the given text, and returns the HTML with the figures the screen shows. The entry
 * function settles kind, settings, format and own company first, since the collectors and the
 * placement depend on them. The collectors append to one shared collection and stop soon after the
 * maximum is passed; the entry function turns that into the error. Unusable arguments mostly fall
 * back to a default or are skipped, whereas failed queries and unexpected column types in the
 * collectors end the request.
 */
#include "etiketten/etiketinhoud.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "etiketten/code128.h"
#include "etiketten/etiketdocument.h"
#include "etiketten/etiketvel.h"
#include "kern/argumenten.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "klant/klant.h"

namespace vz {

namespace {

constexpr Drietal M_GEEN_BEDRIJF{"Vul eerst het adres van je bedrijf in (Instellingen \u203a Bedrijf).",
                                 "First fill in your company address (Settings \u203a Company).",
                                 "Geben Sie zuerst die Adresse Ihrer Firma ein (Einstellungen \u203a Firma)."};
constexpr Drietal M_TE_VEEL{"Dat zijn meer dan {n} etiketten in \u00e9\u00e9n keer.",
                            "That is more than {n} labels at once.", "Das sind mehr als {n} Etiketten auf einmal."};
constexpr Drietal T_EXCL{"excl. btw", "excl. VAT", "zzgl. MwSt."};
constexpr Drietal T_PER{"per", "per", "pro"};
constexpr Drietal T_ADRES{"Adresetiketten", "Address labels", "Adressetiketten"};
constexpr Drietal T_PRODUCT{"Productetiketten", "Product labels", "Produktetiketten"};

// Folds A to Z only; other bytes have to be equal, so an accented capital and its small letter
// count as different.
bool ascii_gelijk(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto klein = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return klein(x) == klein(y);
           });
}

// Bytes outside a to z stay as they are, which keeps multi-byte UTF-8 characters intact.
std::string ascii_hoofd(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return u;
}

bool blanco(std::string_view s) { return witruimte_bijknippen(s).empty(); }

// Gives a wrongly typed column the same message as a type error reported by SQLite itself.
std::string mismatch() { return databasefout_tekst(SQLITE_MISMATCH); }

// ---- reading the request

const Json* veld(const Json& a, const char* k) {
    // The pointer refers into a and is valid as long as a is. Anything but an object gives null,
    // so list elements can be passed without checking them first; a member that holds JSON null
    // does give a pointer.
    if (!a.is_object()) return nullptr;
    auto it = a.find(k);
    return it == a.end() ? nullptr : &*it;
}

// A JSON integer of 0 or more.
std::optional<std::uint64_t> zonder_teken(const Json* v) {
    if (!v) return std::nullopt;
    // Unsigned is tested first, as a value above the signed range would turn negative in the test
    // below. Negative numbers, fractions and texts give none.
    if (v->is_number_unsigned()) return v->get<std::uint64_t>();
    if (v->is_number_integer() && v->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v->get<std::int64_t>());
    return std::nullopt;
}

// Wraps the value in an object so that a bare list element goes through the same reader as a named
// argument.
std::optional<std::int64_t> geheel(const Json& v) {
    Json a{{"x", v}};
    return arg_geheel_getal_optie(a, "x");
}

// An empty string counts as given; the default is for a missing member or another type.
std::string tekst_of(const Json& a, const char* k, std::string_view anders) {
    const Json* v = veld(a, k);
    return v && v->is_string() ? v->get<std::string>() : std::string(anders);
}

// Only a JSON true counts: 1 or the text "true" is false.
bool vlag(const Json& a, const char* k) {
    const Json* v = veld(a, k);
    return v && v->is_boolean() && v->get<bool>();
}

double correctie(const Json& a, const char* k) {
    const Json* c = veld(a, "correctie");
    const Json* v = c ? veld(*c, k) : nullptr;
    // Limits the shift to 10 mm either way, so 25 becomes 10. A missing or non-numeric value means
    // no shift.
    return v && v->is_number() ? std::clamp(v->get<double>(), -10.0, 10.0) : 0.0;
}

// ---- reading the database

// Texts and integers of a row, checked: another type (NULL included) is the database's error.
bool is_tekst(const Stmt& s, int c) { return s.soort(c) == Kolomsoort::tekst; }
bool is_geheel(const Stmt& s, int c) { return s.soort(c) == Kolomsoort::geheel; }
// SQLite can store a whole amount as an integer, so both types are accepted for a price.
bool is_getal(const Stmt& s, int c) { return s.soort(c) == Kolomsoort::getal || s.soort(c) == Kolomsoort::geheel; }
// A left-joined text: NULL is the empty text.
std::string optie_tekst(const Stmt& s, int c) { return s.is_null(c) ? std::string() : s.tekst(c); }

struct Locatie {
    std::int64_t id = 0;
    bool factuur = false, bezorg = false, hoofd = false;
    EtiketAdres adres;
};

// What the collectors deliver: the labels in print order, and the names of customers for whom no
// address block could be made.
struct Verzameling {
    std::vector<Etiket> etiketten;
    Json zonder_adres = Json::array();
};

// Handles the customers in the order of the request. For each it builds one or more address
// blocks, from the finished blocks of the customer module or from the location rows, and then
// repeats each block perAdres times.
Uitkomst<void> klanten_verzamelen(Db& db, const Json& args, const EtiketInstellingen& st, const EigenLand& eigen,
                                  Verzameling& uit) {
    const std::string keuze = tekst_of(args, "adres", "factuur");
    std::uint64_t per_adres = zonder_teken(veld(args, "perAdres")).value_or(1);
    // A missing or invalid number has become 1 by now; 0 also becomes 1 and anything above 50
    // becomes 50.
    per_adres = std::clamp<std::uint64_t>(per_adres, 1, 50);
    const Json* ids = veld(args, "klantIds");
    if (!ids || !ids->is_array()) return gelukt();

    for (const Json& element : *ids) {
        auto id = geheel(element);
        // The type is tested as well, so that a number written as text is skipped whatever geheel
        // makes of it.
        if (!id || !element.is_number_integer()) continue;
        auto k = db.prepare("SELECT IsBedrijf, Bedrijfsnaam, VolledigeNaam FROM klanten WHERE KlantID = ?1");
        if (!k) return fout(k.error());
        k->bind(1, *id);
        auto r = k->stap();
        if (!r) return fout(r.error());
        // An id without a row is passed over and is not reported in zonder_adres, as there is no
        // name to show.
        if (!*r) continue;
        if (!is_geheel(*k, 0) || !is_tekst(*k, 1) || !is_tekst(*k, 2)) return fout(mismatch());
        const std::string bedrijf = bijgeknipt(k->tekst_zicht(1)), persoon = bijgeknipt(k->tekst_zicht(2));
        std::string naam, tav;
        // A company with a name is addressed as such, with the person as attention line. In other
        // cases the person comes first, and the company name serves only if the person is empty.
        if (k->geheel(0) == 1 && !bedrijf.empty()) naam = bedrijf, tav = persoon;
        else naam = persoon.empty() ? bedrijf : persoon;
        const std::string weergave = tav.empty() ? naam : naam + " \u2013 " + tav;

        std::vector<std::vector<std::string>> blokken;
        // With this setting the lines are taken as the customer module gives them, without the
        // country and capitals rules of etiket_adresblok. Blank lines are dropped, and a block
        // without lines left does not count.
        if (st.adresblok) {
            auto lijnen = [](const Json& adres) {
                std::vector<std::string> regels;
                for (auto& t : json_tekstlijst(adres))
                    if (!blanco(t)) regels.push_back(bijgeknipt(t));
                return regels;
            };
            if (keuze == "bezorg" || keuze == "alle") {
                auto b = klant_adresblok(db, *id);
                if (!b) return fout(b.error());
                // "bezorg" is the first delivery address, the customer's default one.
                const std::size_t alle = b->is_array() ? b->size() : 0;
                const std::size_t n = keuze == "bezorg" ? std::min<std::size_t>(1, alle) : alle;
                for (std::size_t i = 0; i < n; ++i) {
                    const Json& blok = (*b)[i];
                    auto regels = lijnen(blok.is_object() && blok.contains("adres") ? blok["adres"] : Json());
                    if (!regels.empty()) blokken.push_back(std::move(regels));
                }
            } else {
                auto kl = klant_lezen(db, *id);
                if (!kl) return fout(kl.error());
                auto regels = lijnen(kl->is_object() && kl->contains("adres") ? (*kl)["adres"] : Json());
                if (!regels.empty()) blokken.push_back(std::move(regels));
            }
        } else {
            // The order by LocatieID makes the choice repeatable: where several rows qualify, the
            // lowest id comes first.
            auto s = db.prepare(
                "SELECT k.LocatieID, k.IsFactuurAdres, k.IsBezorgAdres, k.IsHoofdLocatie, k.Adres, k.AdresRegel2, "
                "k.Postcode, k.Plaats, l.Landnaam, l.CountryLetterCode FROM klantlocaties k "
                "LEFT JOIN landen l ON l.ID = k.LandID WHERE k.KlantID = ?1 ORDER BY k.LocatieID");
            if (!s) return fout(s.error());
            s->bind(1, *id);
            std::vector<Locatie> locaties;
            for (;;) {
                auto rr = s->stap();
                if (!rr) return fout(rr.error());
                if (!*rr) break;
                for (int c : {0, 1, 2, 3})
                    if (!is_geheel(*s, c)) return fout(mismatch());
                for (int c : {4, 5, 6, 7})
                    if (!is_tekst(*s, c)) return fout(mismatch());
                // The country columns alone may be NULL, because the left join finds no row for a
                // location without a known country.
                for (int c : {8, 9})
                    if (!is_tekst(*s, c) && !s->is_null(c)) return fout(mismatch());
                Locatie l;
                l.id = s->geheel(0);
                l.factuur = s->geheel(1) == 1, l.bezorg = s->geheel(2) == 1, l.hoofd = s->geheel(3) == 1;
                l.adres = EtiketAdres{naam,
                                      tav,
                                      bijgeknipt(s->tekst_zicht(4)),
                                      bijgeknipt(s->tekst_zicht(5)),
                                      bijgeknipt(s->tekst_zicht(6)),
                                      bijgeknipt(s->tekst_zicht(7)),
                                      bijgeknipt(optie_tekst(*s, 8)),
                                      ascii_hoofd(bijgeknipt(optie_tekst(*s, 9)))};
                locaties.push_back(std::move(l));
            }
            // Holds pointers into locaties, which must not grow or move from here on.
            std::vector<const Locatie*> gekozen;
            if (!locaties.empty()) {
                // The invoice address is the first location flagged as such, otherwise the first
                // main location, otherwise the one with the lowest id.
                const Locatie* factuur = &locaties.front();
                if (auto it = std::find_if(locaties.begin(), locaties.end(), [](auto& l) { return l.factuur; });
                    it != locaties.end())
                    factuur = &*it;
                else if (auto h = std::find_if(locaties.begin(), locaties.end(), [](auto& l) { return l.hoofd; });
                         h != locaties.end())
                    factuur = &*h;
                std::vector<const Locatie*> bezorg;
                for (const auto& l : locaties)
                    if (l.bezorg) bezorg.push_back(&l);
                // Here "alle" means all delivery addresses, without the invoice address beside
                // them. Without a delivery address both delivery choices fall back to the invoice
                // address, and an unknown choice is treated as "factuur".
                if (keuze == "alle") gekozen = bezorg.empty() ? std::vector<const Locatie*>{factuur} : bezorg;
                else if (keuze == "bezorg") gekozen = {bezorg.empty() ? factuur : bezorg.front()};
                else gekozen = {factuur};
            }
            std::set<std::int64_t> genomen;
            for (const Locatie* l : gekozen) {
                // A location without street, postcode and town gives no label, although name and
                // country alone could still fill lines.
                if (blanco(l->adres.adres) && blanco(l->adres.postcode) && blanco(l->adres.plaats)) continue;
                // Keeps a location to one block should the join yield its row more than once.
                if (!genomen.insert(l->id).second) continue;
                blokken.push_back(etiket_adresblok(l->adres, eigen, st));
            }
        }
        if (blokken.empty()) {
            if (!weergave.empty()) uit.zonder_adres.push_back(weergave);
            continue;
        }
        // Copies of a block stay together: two blocks with perAdres 3 come out as three of the
        // first, then three of the second.
        for (auto& b : blokken)
            for (std::uint64_t i = 0; i < per_adres; ++i) uit.etiketten.push_back(Etiket{.regels = b});
        // One label too many is enough for the caller to refuse the request, so the remaining
        // customers need not be read. Success here therefore does not mean that the maximum was
        // kept.
        if (uit.etiketten.size() > MAX_ETIKETTEN) return gelukt();
    }
    return gelukt();
}

// Makes one label per product from its row and the display settings, and repeats it as often as
// asked. Elements without an integer id and products that no longer exist are skipped.
Uitkomst<void> producten_verzamelen(Db& db, const Json& args, const EtiketInstellingen& st, Verzameling& uit) {
    const Json* lijst = veld(args, "producten");
    if (!lijst || !lijst->is_array()) return gelukt();
    for (const Json& element : *lijst) {
        const Json* idv = veld(element, "id");
        auto id = idv && idv->is_number_integer() ? geheel(*idv) : std::nullopt;
        if (!id) continue;
        const Json* av = veld(element, "aantal");
        // A missing, negative or fractional number counts as 1, while an explicit 0 leaves the
        // product out.
        std::uint64_t aantal = zonder_teken(av).value_or(1);
        if (aantal == 0) continue;
        // Limits the copies before they are made, so that a huge number cannot fill the memory.
        aantal = std::min<std::uint64_t>(aantal, MAX_ETIKETTEN);

        auto s = db.prepare(
            "SELECT ProductCode, Omschrijving, Eenheid, PrijsExclBTW, PrijsInclBTW, Locatie FROM producten "
            "WHERE ProductID = ?1");
        if (!s) return fout(s.error());
        s->bind(1, *id);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) continue;
        if (!is_tekst(*s, 0) || !is_tekst(*s, 1) || !is_tekst(*s, 2) || !is_getal(*s, 3) || !is_getal(*s, 4) ||
            !is_tekst(*s, 5))
            return fout(mismatch());

        ProductEtiket p;
        const std::string_view omschrijving = s->tekst_zicht(1);
        // Joins the non-blank lines of the description with single spaces, as the name is one
        // running text on the label. The condition includes the size itself, and the last round
        // sets begin one past it, which ends the loop.
        for (std::size_t begin = 0; begin <= omschrijving.size();) {
            auto eind = omschrijving.find('\n', begin);
            if (eind == std::string_view::npos) eind = omschrijving.size();
            auto regel = witruimte_bijknippen(omschrijving.substr(begin, eind - begin));
            if (!regel.empty()) {
                if (!p.naam.empty()) p.naam += ' ';
                p.naam += regel;
            }
            begin = eind + 1;
        }
        const std::string code = bijgeknipt(s->tekst_zicht(0));
        if (p.naam.empty()) p.naam = s->tekst(0);
        // "excl" takes the price without VAT and says so in a note, "geen" shows none, and any
        // other value takes the price including VAT.
        if (st.prijs == "excl") {
            p.prijs = prijs_tekst(s->getal(3));
            p.noot = std::string(tekst(T_EXCL));
        } else if (st.prijs != "geen") {
            p.prijs = prijs_tekst(s->getal(4));
        }
        if (const std::string eenheid = bijgeknipt(s->tekst_zicht(2)); st.toon_eenheid && !eenheid.empty())
            p.eenheid = std::string(tekst(T_PER)) + " " + eenheid;
        if (st.toon_code && !code.empty()) p.code = code;
        if (const std::string locatie = bijgeknipt(s->tekst_zicht(5)); st.toon_locatie && !locatie.empty())
            p.locatie = locatie;
        // Depends on its own setting, so a barcode can appear without the code in print. A code
        // that Code 128 cannot encode is left out here; whether the symbol fits the label is
        // decided when the page is built.
        if (st.toon_barcode && !code.empty() && code128_waarden(code)) p.barcode = code;

        Etiket e;
        e.soort = Etiket::Soort::product;
        e.product = std::move(p);
        uit.etiketten.insert(uit.etiketten.end(), aantal, e);
        if (uit.etiketten.size() > MAX_ETIKETTEN) return gelukt();
    }
    return gelukt();
}

// The free text's lines: trailing white space cut, blank lines at both ends dropped.
std::vector<std::string> tekstregels(std::string_view t) {
    std::vector<std::string> regels;
    for (std::size_t begin = 0; begin <= t.size();) {
        auto eind = t.find('\n', begin);
        if (eind == std::string_view::npos) eind = t.size();
        std::string_view r = t.substr(begin, eind - begin);
        while (!r.empty()) {  // trailing white space, by character
            // Walks back over UTF-8 continuation bytes (10xxxxxx) to the first byte of the last
            // character, so that white space of more than one byte is recognised and removed
            // whole.
            std::size_t i = r.size() - 1;
            while (i > 0 && (static_cast<unsigned char>(r[i]) & 0xC0) == 0x80) --i;
            std::size_t j = i;
            if (!is_witruimte(utf8_volgende(r, j))) break;
            r = r.substr(0, i);
        }
        regels.emplace_back(r);
        begin = eind + 1;
    }
    while (!regels.empty() && blanco(regels.back())) regels.pop_back();
    // Blank lines between filled ones stay, as does the indentation of a line. If the text was
    // blank throughout, the list is already empty and nothing is erased.
    auto eerste = std::find_if(regels.begin(), regels.end(), [](auto& r) { return !blanco(r); });
    regels.erase(regels.begin(), eerste);
    return regels;
}

// The date in the local time zone of the server, for the file name. tm_year counts from 1900 and
// tm_mon from 0, hence the additions.
std::string vandaag() {
    std::time_t t = std::time(nullptr);
    std::tm lokaal{};
    ::localtime_r(&t, &lokaal);
    return fmt::format("{:04}-{:02}-{:02}", lokaal.tm_year + 1900, lokaal.tm_mon + 1, lokaal.tm_mday);
}

}  // namespace

// Compares with all lines so far, not just the previous one, and keeps the first spelling: after
// "Magazijn" a later "MAGAZIJN" is dropped.
void adresregel_toevoegen(std::vector<std::string>& regels, std::string_view kandidaat) {
    const std::string r = bijgeknipt(kandidaat);
    if (r.empty()) return;
    for (const auto& x : regels)
        if (ascii_gelijk(x, r)) return;
    regels.push_back(r);
}

// Brings a Dutch postcode into the form of four digits, a space and two capitals: "1234ab" and "12
// 34 AB" both become "1234 AB". An empty country code counts as Dutch. Anything that does not fit
// the pattern, or is foreign, is only trimmed.
std::string postcode_opmaken(std::string_view postcode, std::string_view landcode) {
    if (landcode.empty() || ascii_gelijk(landcode, "NL")) {
        const std::string p = ascii_hoofd(witruimte_weg(postcode));
        auto cijfer = [](char c) { return c >= '0' && c <= '9'; };
        auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
        if (p.size() == 6 && std::all_of(p.begin(), p.begin() + 4, cijfer) && std::all_of(p.begin() + 4, p.end(), letter))
            return p.substr(0, 4) + " " + p.substr(4);
    }
    return bijgeknipt(postcode);
}

// Builds the lines in postal order: name, attention line, street, second line, postcode with town,
// country. Each goes through adresregel_toevoegen, so empty and repeated parts leave no gap.
std::vector<std::string> etiket_adresblok(const EtiketAdres& a, const EigenLand& eigen, const EtiketInstellingen& st) {
    std::vector<std::string> regels;
    adresregel_toevoegen(regels, a.naam);
    if (!blanco(a.tav)) {
        const std::string land = ascii_hoofd(bijgeknipt(a.landcode));
        // English is the starting value, and the two loops replace it for countries that use the
        // German or Dutch form. An empty country code takes the Dutch one.
        std::string_view voor = "Attn.";
        for (std::string_view d : {"DE", "AT", "CH", "LI", "LU"})
            if (land == d) voor = "z. Hd.";
        for (std::string_view n : {"NL", "BE", "SR", ""})
            if (land == n) voor = "t.a.v.";
        adresregel_toevoegen(regels, std::string(voor) + " " + bijgeknipt(a.tav));
    }
    adresregel_toevoegen(regels, a.adres);
    adresregel_toevoegen(regels, a.adres_regel2);
    // Without a country code the address is taken to lie in the own country, whose code then
    // decides on the postcode format.
    const std::string postcode = postcode_opmaken(a.postcode, a.landcode.empty() ? eigen.code : a.landcode);
    std::string plaats = bijgeknipt(a.plaats);
    if (st.plaats_hoofdletters) plaats = naar_hoofdletters(plaats);
    // Two spaces separate postcode and town, as in "1234 AB  UTRECHT"; if one is missing, the
    // other stands alone without them.
    adresregel_toevoegen(regels, postcode.empty() ? plaats : plaats.empty() ? postcode : postcode + "  " + plaats);
    // With the setting off, the own country is printed too; with it on, the line appears only when
    // buitenland holds for the country.
    if (!st.eigen_land_weglaten || buitenland(a.land, eigen.naam)) adresregel_toevoegen(regels, landregel(a.land));
    return regels;
}

// Puts name, street and postcode with town on one line, with a middle dot between the parts that
// are present. The contact person and the country are not used.
std::string afzender_regel(const EtiketAdres& b) {
    const std::string postcode = postcode_opmaken(b.postcode, b.landcode), plaats = bijgeknipt(b.plaats);
    const std::string pp = postcode.empty() ? plaats : plaats.empty() ? postcode : postcode + " " + plaats;
    std::string uit;
    for (const std::string& deel : {bijgeknipt(b.naam), bijgeknipt(b.adres), pp}) {
        if (deel.empty()) continue;
        if (!uit.empty()) uit += " \u00b7 ";
        uit += deel;
    }
    return uit;
}

// Rounds to whole cents first, so that euros and cents come from the same number: 1234.5 gives
// 123450 cents, then "1.234" and ",50". The sign stands before the digits, and German puts the
// euro sign last.
std::string prijs_tekst(double bedrag) {
    const std::int64_t centen = afgerond_geheel(bedrag * 100);
    // Negates in unsigned arithmetic, because the lowest signed value has no positive counterpart.
    const std::uint64_t abs = centen < 0 ? 0 - static_cast<std::uint64_t>(centen) : static_cast<std::uint64_t>(centen);
    const std::string heel = std::to_string(abs / 100);
    std::string groepen;
    for (std::size_t i = 0; i < heel.size(); ++i) {
        // A dot goes in where the number of digits still to come is a multiple of three, except at
        // the start.
        if (i && (heel.size() - i) % 3 == 0) groepen += '.';
        groepen += heel[i];
    }
    const std::string getal = (centen < 0 ? "-" : "") + groepen + fmt::format(",{:02}", abs % 100);
    return huidige_taal() == DE ? getal + " \u20ac" : "\u20ac " + getal;
}

// Elements that are not text are skipped, and a value that is not a list gives an empty one;
// callers can therefore pass JSON null for a missing member.
std::vector<std::string> json_tekstlijst(const Json& lijst) {
    std::vector<std::string> uit;
    if (!lijst.is_array()) return uit;
    for (const auto& e : lijst)
        if (e.is_string()) uit.push_back(e.get<std::string>());
    return uit;
}

// Without an id it reads the company with the lowest one. A failed query gives the same none as a
// missing company, so labels that do not need the sender can still be made.
std::optional<EtiketAdres> eigen_bedrijf_lezen(Db& db, std::optional<std::int64_t> id) {
    // A company without a linked country (LandID NULL or -1) is matched to landen by name. If that
    // finds nothing, the country text is kept and the code stays empty.
    auto s = db.prepare(
        "SELECT c.CompanyName, c.VolledigeNaam, c.Adres, c.AdresExtra, c.Postcode, c.Woonplaats, "
        "COALESCE(l.Landnaam, c.Land), l.CountryLetterCode FROM company c "
        "LEFT JOIN landen l ON CASE WHEN c.LandID IS NULL OR c.LandID = -1 THEN l.Landnaam = c.Land "
        "ELSE l.ID = c.LandID END "
        "WHERE ?1 IS NULL OR c.CompanyID = ?1 ORDER BY c.CompanyID LIMIT 1");
    if (!s) return std::nullopt;
    s->bind(1, id);
    auto r = s->stap();
    if (!r || !*r) return std::nullopt;
    EtiketAdres a;
    // The order has to follow the columns of the query, as the loop pairs them by position.
    std::string* velden[] = {&a.naam, &a.tav, &a.adres, &a.adres_regel2, &a.postcode, &a.plaats, &a.land, &a.landcode};
    for (int c = 0; c < 8; ++c) *velden[c] = bijgeknipt(optie_tekst(*s, c));
    a.landcode = ascii_hoofd(a.landcode);
    return a;
}

// Every kind of request goes the same way: choose the format, collect the labels, place them,
// build the page, and report the counts. Test mode replaces the collected contents by numbered
// cells, and the preview flag changes the page but not the collecting.
Uitkomst<Json> etiket_html(Db& db, const Json& args) {
    const Json* sv = veld(args, "soort");
    const std::string soort = sv && sv->is_string() ? sv->get<std::string>() : "adres";
    if (soort != "adres" && soort != "product") return fout(onbekende_soort_tekst(soort));
    const bool product = soort == "product";

    auto st = etiket_instellingen_lezen(db, soort);
    if (!st) return fout(st.error());
    Etiketvel vel;
    // A format asked for by id has to exist; without an id the format from the settings is used.
    if (auto vel_id = arg_geheel_getal_optie(args, "velId")) {
        auto v = etiketvel_lezen(db, *vel_id);
        if (!v) return fout(v.error());
        if (!*v) return fout(vel_bestaat_niet_tekst());
        vel = std::move(**v);
    } else {
        auto v = etiketvel_voor_soort(db, soort, st->vel_id);
        if (!v) return fout(v.error());
        vel = std::move(*v);
    }
    // Has to agree with the count in maten of the document, or the preview would draw other cells
    // than the placement uses.
    const int per_vel = static_cast<int>(std::max<std::int64_t>(1, vel.kolommen * vel.rijen));

    // Keeps the start on the sheet: with 21 cells, 0 becomes 1 and 99 becomes 21.
    const int start = static_cast<int>(
        std::clamp<std::uint64_t>(zonder_teken(veld(args, "start")).value_or(1), 1, static_cast<std::uint64_t>(per_vel)));
    std::vector<int> overslaan;
    if (const Json* o = veld(args, "overslaan"); o && o->is_array())
        for (const Json& e : *o)
            if (auto n = zonder_teken(&e); n && *n >= 1 && *n <= static_cast<std::uint64_t>(per_vel))
                overslaan.push_back(static_cast<int>(*n));
    const Json* bv = veld(args, "bedrijfId");
    const auto bedrijf = eigen_bedrijf_lezen(db, bv && bv->is_number_integer() ? geheel(*bv) : std::nullopt);
    const EigenLand eigen_land{eigen_land_van(bedrijf ? bedrijf->land : ""), bedrijf ? bedrijf->landcode : ""};
    // One of street, postcode and town is enough. Without them the own company can serve neither
    // as label nor as sender.
    const bool heeft_adres = bedrijf && !(blanco(bedrijf->adres) && blanco(bedrijf->postcode) && blanco(bedrijf->plaats));
    const bool proef = vlag(args, "proef"), voorbeeld = vlag(args, "voorbeeld");

    Verzameling v;
    if (proef) {
        // A test sheet fills all cells, numbered from 1; a roll gets a single test label.
        for (int i = 1; i <= (vel.rol ? 1 : per_vel); ++i) {
            Etiket e;
            e.soort = Etiket::Soort::proef;
            e.proefnummer = i;
            v.etiketten.push_back(std::move(e));
        }
    } else if (product) {
        if (auto r = producten_verzamelen(db, args, *st, v); !r) return fout(r.error());
    } else {
        const std::string bron = tekst_of(args, "bron", "klanten");
        const auto aantal = zonder_teken(veld(args, "aantal"));
        if (bron == "eigen") {
            if (!heeft_adres) return fout(std::string(tekst(M_GEEN_BEDRIJF)));
            // Works on a copy, because the own country is left off these labels whatever the
            // stored setting says.
            EtiketInstellingen eigen_st = *st;
            eigen_st.eigen_land_weglaten = true;
            const auto regels = etiket_adresblok(*bedrijf, eigen_land, eigen_st);
            std::uint64_t n;
            if (aantal && *aantal >= 1) {
                n = std::min<std::uint64_t>(*aantal, MAX_ETIKETTEN);
            } else if (vel.rol) {
                n = 1;
            } else {
                std::set<int> verder;  // a cell skipped twice counts once
                for (int c : overslaan)
                    if (c >= start) verder.insert(c);
                // Without a number the rest of the sheet is filled. With 21 cells, start 5 and
                // skipped cells 3, 7 and 7, that is 21 - 4 - 1 = 16: cell 3 lies before the start
                // and 7 counts once. If no cell is free, one label is made, which lands on the
                // next sheet.
                const std::int64_t vrij = per_vel - (start - 1) - static_cast<std::int64_t>(verder.size());
                n = vrij > 0 ? static_cast<std::uint64_t>(vrij) : 1;
            }
            v.etiketten.assign(n, Etiket{.regels = regels});
        } else if (bron == "tekst") {
            const auto regels = tekstregels(tekst_of(args, "tekst", ""));
            // A blank text gives no labels rather than empty ones.
            if (!regels.empty())
                v.etiketten.assign(std::clamp<std::uint64_t>(aantal.value_or(1), 1, MAX_ETIKETTEN), Etiket{.regels = regels});
        } else {
            if (auto r = klanten_verzamelen(db, args, *st, eigen_land, v); !r) return fout(r.error());
        }
    }
    if (v.etiketten.size() > MAX_ETIKETTEN)
        return fout(tekst_format(M_TE_VEEL, {{"n", std::to_string(MAX_ETIKETTEN)}}));

    // A test sheet starts at cell 1 and skips nothing, so that the printed numbers match the
    // cells.
    Vellen vellen = etiketten_plaatsen(v.etiketten.size(), per_vel, vel.rol, proef ? 1 : start,
                                       proef ? std::vector<int>{} : overslaan);
    EtiketOpties o;
    if (!proef) {
        // The cells before the start are shown as used, together with the skipped ones. Duplicates
        // do no harm, as the list is only searched.
        for (int c = 1; c < start; ++c) o.gebruikt.push_back(c);
        o.gebruikt.insert(o.gebruikt.end(), overslaan.begin(), overslaan.end());
    }
    if (!product && st->afzender && !proef && heeft_adres) o.afzender = afzender_regel(*bedrijf);
    o.x = correctie(args, "x");
    o.y = correctie(args, "y");
    o.voorbeeld = voorbeeld;
    o.proef = proef;

    // An empty first sheet, with all its free cells skipped, is in the page but not in this count.
    const std::size_t vol = static_cast<std::size_t>(
        std::count_if(vellen.begin(), vellen.end(), [](const auto& v) { return !v.empty(); }));
    // The last cell filled, counted from 1, or null without labels. It has to be read before the
    // next line, which may add an empty sheet that has no last label.
    Json laatste = vol ? Json(vellen.back().back().vakje + 1) : Json(nullptr);
    // Gives the preview a sheet with empty cells to show when there are no labels yet.
    if (vellen.empty() && voorbeeld) vellen.emplace_back();
    Json antwoord = Json::object();
    antwoord["html"] = etiketten_html_opbouwen(vel, *st, v.etiketten, vellen, o);
    antwoord["etiketten"] = v.etiketten.size();
    antwoord["vellen"] = vol;
    antwoord["papier"] = Json{{"breedte", vel.papier_breedte}, {"hoogte", vel.papier_hoogte}};
    antwoord["vel"] = etiketvel_json(vel);
    antwoord["zonderAdres"] = std::move(v.zonder_adres);
    antwoord["laatste"] = std::move(laatste);
    antwoord["bestandsnaam"] = std::string(tekst(product ? T_PRODUCT : T_ADRES)) + " " + vandaag() + ".pdf";
    return antwoord;
}

}  // namespace vz
