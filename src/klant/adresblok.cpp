// Address blocks: the lines that stand for a customer on documents, labels and packing slips.
#include <algorithm>
#include <charconv>

#include "bedrijf/voorkeuren.h"
#include "kern/utf8.h"
#include "klant/klant.h"

namespace vz {

namespace {

// A field token: an optional sign and decimal digits within the 64-bit range, other than -1.
std::optional<std::int64_t> veldteken(std::string_view t) {
    std::string_view k = t;
    // std::from_chars accepts no leading "+", so it is taken off first.
    if (!k.empty() && k.front() == '+') k.remove_prefix(1);
    if (k.empty() || (k.front() == '-' && k.size() == 1)) return std::nullopt;
    for (std::size_t i = k.front() == '-' ? 1 : 0; i < k.size(); ++i)
        if (k[i] < '0' || k[i] > '9') return std::nullopt;
    std::int64_t n = 0;
    auto [p, ec] = std::from_chars(k.data(), k.data() + k.size(), n);
    // A number beyond 64 bits is reported in ec and, like -1, gives nothing; adresblok_regels then
    // prints the piece as literal text.
    if (ec != std::errc() || p != k.data() + k.size() || n == -1) return std::nullopt;
    return n;
}

// A number is given in its JSON form, so KlantID 12 reads as "12". A missing field, null, a
// boolean or a nested value gives empty text, which lets a token without data disappear from its
// line.
std::string veldtekst(const Json& v, const char* naam) {
    auto it = v.find(naam);
    if (it == v.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return {};
}

// Both parts form one string with CR LF inside, so an address with a second line remains a single
// entry of the block. Without a second line no break is added.
std::string twee_regels(const Json& v, const char* een, const char* twee) {
    std::string a = bijgeknipt(veldtekst(v, een)), b = bijgeknipt(veldtekst(v, twee));
    return b.empty() ? a : a + "\r\n" + b;
}

// Turns "1980-05-17" into "17-05-1980". The date from geboortedatum_veld must equal the first ten
// characters of the field; otherwise the token gives empty text. That comparison also ensures that
// the three substr calls work on the text as it was entered.
std::string datum_omgekeerd(const Json& v) {
    auto d = geboortedatum_veld(Json{{"GeboorteDatum", veldtekst(v, "GeboorteDatum")}});
    if (!d || veldtekst(v, "GeboorteDatum").substr(0, 10) != *d) return {};
    return d->substr(8, 2) + "-" + d->substr(5, 2) + "-" + d->substr(0, 4);
}

// The token number is the index into NAMEN, so token 4 reads Postcode; inserting a name in the
// middle would change the meaning of stored layouts. The nullptr slots (3, 7, 10, 16, 21, 22, 26,
// 27) are the numbers the switch answers itself, and 29 and 30 exist in the switch alone, past the
// end of the table.
std::string token_text(const Json& v, std::int64_t n, std::string_view email) {
    static constexpr const char* NAMEN[] = {"Bedrijfsnaam",  "Afdeling",        "VolledigeNaam", nullptr,
                                            "Postcode",      "Woonplaats",      "Land",          nullptr,
                                            "BurgerServiceNummer", "Website",   nullptr,         "KvKnummer",
                                            "VerzekeraarNaam", "PolisNummer",   "BankRekeningNr", "BankTenNameVan",
                                            nullptr,         "KlantID",         "Telefoon_MOBIEL", "Telefoon_THUIS",
                                            "Telefoon_WERK", nullptr,           nullptr,         "BezorgPostcode",
                                            "BezorgWoonplaats", "BezorgLand",   nullptr,         nullptr,
                                            "Afdeling"};
    switch (n) {
        case 3: return twee_regels(v, "Adres", "AdresRegel2");
        case 7: return datum_omgekeerd(v);
        case 10: return naar_hoofdletters(veldtekst(v, "BtwNummer"));
        case 16: return " ";
        case 21: return std::string(email);
        case 22: return twee_regels(v, "BezorgAdres", "BezorgAdresRegel2");
        case 26: return "  ";
        case 27: return "   ";
        case 29: return " (";
        case 30: return ") ";
        default: break;
    }
    // The range test must come before the index. An unknown number gives empty text, so it
    // vanishes from the line instead of being printed as digits.
    if (n < 0 || n > 28 || !NAMEN[n]) return {};
    return veldtekst(v, NAMEN[n]);
}

// Touches ASCII capitals and leaves the bytes of longer UTF-8 characters alone, so "É" and "é"
// stay different in the duplicate check that uses this.
std::string klein_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// The flag is passed as a pointer to member, so one search serves every kind of location. The
// result points into the caller's vector and holds until that vector is resized or destroyed;
// nullptr means no location has the flag.
const KlantLocatie* eerste(const std::vector<KlantLocatie>& ls, bool KlantLocatie::*vlag) {
    for (const auto& l : ls)
        if (l.*vlag) return &l;
    return nullptr;
}

// The e-mail address of the invoice location goes before the one chosen from the customer's
// address list.
std::string email_tekst(const KlantLocatie* factuur, const std::vector<KlantEmail>& adressen) {
    if (factuur && !factuur->Email.empty()) return factuur->Email;
    return klant_factuuremail(adressen);
}

Json regels_json(const std::vector<std::string>& r) { return Json(r); }

// Lines of an own text: CR LF to LF, split at LF; blank lines dropped when asked.
std::vector<std::string> eigen_regels(std::string t, bool crlf, bool blanco_weg) {
    // Drops a CR that stands directly before an LF; a lone CR stays in its line.
    if (crlf) {
        std::string los;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) los += t[i];
        t = std::move(los);
    }
    std::vector<std::string> uit;
    std::size_t p = 0;
    // The piece after the last LF counts as a line too: with blank lines kept, "a\n" gives "a" and
    // "", and an empty text gives one empty line.
    for (;;) {
        const auto q = t.find('\n', p);
        std::string r = t.substr(p, q == std::string::npos ? std::string::npos : q - p);
        if (!blanco_weg || !witruimte_bijknippen(r).empty()) uit.push_back(std::move(r));
        if (q == std::string::npos) break;
        p = q + 1;
    }
    return uit;
}

}  // namespace

// Takes the company with the lowest CompanyID. The name from landen goes first; when LandID is -1
// or matches no row, COALESCE falls back to the text in Land. A failed query, no company row or a
// NULL leaves the name empty, which eigen_land_van turns into "Nederland".
std::string eigen_land_lezen(Db& db) {
    std::string naam;
    if (auto s = db.prepare("SELECT COALESCE((SELECT l.Landnaam FROM landen l WHERE l.ID = c.LandID AND c.LandID <> -1 "
                            "LIMIT 1), c.Land) FROM company c ORDER BY c.CompanyID LIMIT 1")) {
        auto r = s->stap();
        if (r && *r && s->soort(0) == Kolomsoort::tekst) naam = bijgeknipt(s->tekst(0));
    }
    return eigen_land_van(naam);
}

std::string eigen_land_van(std::string_view land) {
    std::string naam = bijgeknipt(land);
    return naam.empty() ? std::string("Nederland") : naam;
}

// This form is both printed and compared, so differences in case or outer spaces do not make a
// country foreign.
std::string landregel(std::string_view landnaam) { return naar_hoofdletters(bijgeknipt(landnaam)); }

// An empty country counts as domestic, so an address without one gets no country line.
bool buitenland(std::string_view landnaam, std::string_view eigen_land) {
    const std::string land = landregel(landnaam);
    return !land.empty() && land != landregel(eigen_land);
}

void landregel_toevoegen(std::vector<std::string>& blok, std::string_view landnaam, std::string_view eigen_land) {
    if (!buitenland(landnaam, eigen_land)) return;
    std::string regel = landregel(landnaam);
    // The layout may already have printed the country through its own token. Comparing in
    // landregel form finds "Duitsland" as well as "DUITSLAND", so it does not appear twice.
    for (const auto& r : blok)
        if (landregel(r) == regel) return;
    blok.push_back(std::move(regel));
}

std::vector<std::string> adresblok_regels(const Json& velden, const Indeling& indeling, std::size_t van,
                                          std::size_t tot, std::string_view email) {
    std::vector<std::string> blok;
    std::vector<std::string> gezien;
    // A layout with fewer lines than asked for gives a shorter or empty block instead of a read
    // past its end.
    tot = std::min(tot, indeling.size());
    for (std::size_t i = van; i < tot; ++i) {
        const std::string& regel = indeling[i];
        if (regel.empty()) continue;
        std::string lijn;
        std::size_t p = 0;
        for (;;) {
            const auto q = regel.find(';', p);
            std::string_view teken = std::string_view(regel).substr(p, q == std::string::npos ? std::string::npos : q - p);
            // The piece is trimmed for the number test alone; literal text goes in with its
            // spaces. "T.a.v. ;2" thus gives "T.a.v. " followed by VolledigeNaam, and "4;16;5"
            // puts one space between postcode and town.
            if (auto n = veldteken(witruimte_bijknippen(teken)))
                lijn += token_text(velden, *n, email);
            else
                lijn += teken;
            if (q == std::string::npos) break;
            p = q + 1;
        }
        std::string schoon = bijgeknipt(lijn);
        if (schoon.empty()) continue;
        // The lower-case key serves the comparison; the block keeps the spelling of the first
        // occurrence.
        std::string sleutel = klein_ascii(schoon);
        if (std::find(gezien.begin(), gezien.end(), sleutel) != gezien.end()) continue;
        gezien.push_back(std::move(sleutel));
        blok.push_back(std::move(schoon));
    }
    return blok;
}

// Brings the flags into the state the block builders count on: in a list that is not empty, eerste
// then finds a location for each flag. An empty list stays empty, so callers must still handle
// nullptr.
void locatievlaggen_normaliseren(std::vector<KlantLocatie>& ls) {
    if (ls.empty()) return;
    if (ls.size() == 1) {
        auto& l = ls[0];
        l.IsHoofdLocatie = l.IsFactuurAdres = l.IsBezorgAdres = l.IsOfferteAdres = l.IsOrderAdres = true;
        return;
    }
    // These four flags end up on exactly one location. The first one set wins, so false, true,
    // true becomes false, true, false; if none is set, the first location gets it.
    for (bool KlantLocatie::*vlag : {&KlantLocatie::IsHoofdLocatie, &KlantLocatie::IsFactuurAdres,
                                     &KlantLocatie::IsOfferteAdres, &KlantLocatie::IsOrderAdres}) {
        bool gezien = false;
        for (auto& l : ls) {
            if (l.*vlag && gezien) l.*vlag = false;
            gezien = gezien || l.*vlag;
        }
        if (!gezien) ls[0].*vlag = true;
    }
    // Delivery is kept out of the loop because several locations may have this flag;
    // klant_adresblok returns one entry for each.
    if (!eerste(ls, &KlantLocatie::IsBezorgAdres)) ls[0].IsBezorgAdres = true;
}

// The comma appears when both address and town are filled; otherwise the one that is there stands
// alone.
std::string tekst_of_lijst(const KlantLocatie& l) {
    if (!l.LocatieNaam.empty()) return l.LocatieNaam;
    if (l.Adres.empty()) return l.Plaats;
    if (l.Plaats.empty()) return l.Adres;
    return l.Adres + ", " + l.Plaats;
}

namespace {

// The built delivery block of one location: layout lines 17-24, else 1-8, with its country.
std::vector<std::string> bezorgregels(const Json& velden, const Indeling& indeling, std::string_view email,
                                      const KlantLocatie* plek, std::string_view eigen_land) {
    auto regels = adresblok_regels(velden, indeling, 16, 24, email);
    if (regels.empty()) regels = adresblok_regels(velden, indeling, 0, 8, email);
    if (!regels.empty() && plek) landregel_toevoegen(regels, plek->Land, eigen_land);
    return regels;
}

}  // namespace

// Expects flags already put in order by locatievlaggen_normaliseren. With no locations both
// pointers are null, and the blocks are built from the customer's fields without a country line.
KlantBlokken klant_blokken(const Json& klant, const Indeling& indeling, const std::vector<KlantEmail>& adressen,
                           const std::vector<KlantLocatie>& locaties, std::string_view eigen_land) {
    const KlantLocatie* factuur = eerste(locaties, &KlantLocatie::IsFactuurAdres);
    const KlantLocatie* bezorg = eerste(locaties, &KlantLocatie::IsBezorgAdres);
    const std::string email = email_tekst(factuur, adressen);
    KlantBlokken b;
    b.tav = adresblok_regels(klant_adresvelden(klant, factuur, nullptr), indeling, 0, 8, email);
    const KlantLocatie* plek = bezorg ? bezorg : factuur;
    const Json velden = klant_adresvelden(klant, plek, plek);
    b.bezorg = bezorgregels(velden, indeling, email, plek, eigen_land);
    // A block that holds no address line gets no country either.
    if (!b.tav.empty() && factuur) landregel_toevoegen(b.tav, factuur->Land, eigen_land);
    return b;
}

// A read failure and an unknown customer both give the three keys with empty arrays, so callers
// can index the result without a check. klant_adresblok is the one that reports such failures.
Json adresblok_opbouwen(Db& db, std::int64_t klant_id, const Indeling& indeling) {
    const Json leeg{{"tav", Json::array()}, {"details", Json::array()}, {"bezorg", Json::array()}};
    auto k = klantrij_lezen(db, klant_id);
    if (!k || !*k) return leeg;
    auto e = klant_emails_lezen(db, klant_id);
    auto l = klant_locaties_lezen(db, klant_id);
    if (!e || !l) return leeg;
    locatievlaggen_normaliseren(*l);
    auto b = klant_blokken(**k, indeling, *e, *l, eigen_land_lezen(db));
    const KlantLocatie* factuur = eerste(*l, &KlantLocatie::IsFactuurAdres);
    const KlantLocatie* bezorg = eerste(*l, &KlantLocatie::IsBezorgAdres);
    auto details = adresblok_regels(klant_adresvelden(**k, factuur, bezorg ? bezorg : factuur), indeling, 8, 16,
                                    email_tekst(factuur, *e));
    return Json{{"tav", regels_json(b.tav)}, {"details", regels_json(details)}, {"bezorg", regels_json(b.bezorg)}};
}

std::vector<std::string> klant_adresblok_document(Db& db, std::int64_t klant_id) {
    if (auto s = db.prepare("SELECT AdresblokDetails FROM klanten WHERE KlantID = ?1")) {
        s->bind(1, klant_id);
        auto r = s->stap();
        if (r && *r && s->soort(0) == Kolomsoort::tekst) {
            std::string t = s->tekst(0);
            // Own text made up of white space counts as not filled in, and the built details are
            // used instead.
            if (!witruimte_bijknippen(t).empty()) return eigen_regels(std::move(t), false, true);
        }
    }
    std::vector<std::string> uit;
    const Json gebouwd = adresblok_opbouwen(db, klant_id, adresblok_indeling_lezen(db));
    // Indexing a const Json requires the key to exist, which holds because adresblok_opbouwen
    // returns "details" on every path.
    for (const auto& r : gebouwd["details"])
        if (r.is_string() && !witruimte_bijknippen(r.get_ref<const std::string&>()).empty()) uit.push_back(r);
    return uit;
}

// Lists every delivery address of the customer, in the order of the locations, and passes a failed
// read on to the caller with its kind. The customer's own delivery text replaces the built block
// of the first delivery location; the others are still built from the layout.
Uitkomst<Json> klant_adresblok(Db& db, std::int64_t klant_id) {
    auto k = klantrij_lezen(db, klant_id);
    if (!k) return fout(k.error());
    if (!*k) return fout(klant_bestaat_niet(klant_id));
    const Indeling indeling = adresblok_indeling_lezen(db);
    auto e = klant_emails_lezen(db, klant_id);
    if (!e) return fout(e.error());
    auto l = klant_locaties_lezen(db, klant_id);
    if (!l) return fout(l.error());
    locatievlaggen_normaliseren(*l);
    const std::string email = email_tekst(eerste(*l, &KlantLocatie::IsFactuurAdres), *e);
    const std::string eigen_land = eigen_land_lezen(db);
    std::vector<std::string> eigen;
    // With blank lines dropped, a text of white space leaves eigen empty, which the code below
    // treats as no own text.
    if (auto it = (*k)->find("AdresblokBezorg"); it != (*k)->end() && it->is_string())
        eigen = eigen_regels(it->get<std::string>(), true, true);
    Json uit = Json::array();
    for (const auto& loc : *l) {
        if (!loc.IsBezorgAdres) continue;
        std::vector<std::string> regels;
        // uit is still empty at the first delivery location, which is how that one is recognised.
        if (uit.empty() && !eigen.empty()) {
            regels = eigen;
        } else {
            regels = bezorgregels(klant_adresvelden(**k, &loc, &loc), indeling, email, &loc, eigen_land);
        }
        uit.push_back(Json{{"locatieId", loc.LocatieID}, {"naam", tekst_of_lijst(loc)}, {"adres", regels}});
    }
    // Reached when the customer has no locations, since normalising gives any other list a
    // delivery address. The caller still gets one entry, with a null locatieId.
    if (uit.empty())
        uit.push_back(Json{{"locatieId", nullptr},
                           {"naam", ""},
                           {"adres", eigen.empty() ? klant_blokken(**k, indeling, *e, *l, eigen_land).bezorg : eigen}});
    return uit;
}

// Shows the blocks for a customer as it stands in the input, which need not be saved. E-mail
// addresses and locations come from the input too; the stored ones are read when the input yields
// none, and a failed read counts as an empty list.
Json klant_preview(Db& db, const Json& invoer) {
    // Json::value throws on anything but an object, so other input is replaced by an empty one.
    const Json klant = invoer.is_object() ? invoer : Json::object();
    const Indeling indeling = adresblok_indeling_lezen(db);
    const std::int64_t id = afgekapt_geheel(getal_veld(klant, "KlantID"));
    auto emails = emails_uit_json(klant.value("_emails", Json()));
    if (!emails) {
        auto e = klant_emails_lezen(db, id);
        emails = e ? *e : std::vector<KlantEmail>{};
    }
    auto locaties = locaties_uit_json(klant.value("_locaties", Json()));
    if (!locaties) {
        auto l = klant_locaties_lezen(db, id);
        locaties = l ? *l : std::vector<KlantLocatie>{};
    }
    // Works on the local copy; nothing is written back to the database.
    locatievlaggen_normaliseren(*locaties);
    const auto b = klant_blokken(klant, indeling, *emails, *locaties, eigen_land_lezen(db));
    const KlantLocatie* factuur = eerste(*locaties, &KlantLocatie::IsFactuurAdres);
    const KlantLocatie* bezorg = eerste(*locaties, &KlantLocatie::IsBezorgAdres);
    auto details = adresblok_regels(klant_adresvelden(klant, factuur, bezorg ? bezorg : factuur), indeling, 8, 16,
                                    email_tekst(factuur, *emails));
    // Any string in the field takes the place of the built block, even an empty one, which gives a
    // single empty line. Blank lines are kept here, so the preview follows the text line by line.
    auto eigen_of = [&](const char* naam, const std::vector<std::string>& auto_) {
        auto it = klant.find(naam);
        return it != klant.end() && it->is_string() ? eigen_regels(it->get<std::string>(), true, false) : auto_;
    };
    // The built blocks travel beside the chosen ones under the Auto keys, so both stay available
    // when own text is in use. A location that was not found is sent as null.
    return Json{{"tav", eigen_of("AdresblokTAV", b.tav)},
                {"bezorg", eigen_of("AdresblokBezorg", b.bezorg)},
                {"tavAuto", b.tav},
                {"bezorgAuto", b.bezorg},
                {"details", details},
                {"aantalLocaties", locaties->size()},
                {"factuurLocatie", factuur ? Json(tekst_of_lijst(*factuur)) : Json()},
                {"bezorgLocatie", bezorg ? Json(tekst_of_lijst(*bezorg)) : Json()}};
}

}  // namespace vz
