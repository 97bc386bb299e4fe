/*
 * Turns a list of document handles into one HTML page of slips, plus what is needed to save or
 * mail it. The options are settled first, because they decide which lines, stock and contacts are
 * read for a document. Each document is then loaded into a PakbonDocument, and these become either
 * one sheet apiece or one combined warehouse list. The documents of a run share a table of product
 * locations and stock. Title, language, colours and mail text come from the first document; email
 * and customer number are answered when all documents have the same customer.
 */
#include "etiketten/pakbonhtml.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "db/hulp.h"
#include "document/document_gegevens.h"
#include "document/document_html.h"
#include "document/formaat.h"
#include "document/mailsjablonen.h"
#include "document/sjabloon.h"
#include "kern/cp1252.h"
#include "kern/rijk.h"
#include "kern/tabel.h"
#include "kern/utf8.h"
#include "klant/klant.h"

namespace vz {

namespace {

// Counted before duplicates are dropped, so 101 handles are refused even when some are the same.
constexpr std::size_t HOOGUIT_HANDLES = 100;
// An amount this close to 0 counts as none, as floating point sums can leave a tiny rest.
constexpr double NAUWELIJKS = 0.000000001;

// A value that is not a real boolean, such as 1 or "true", counts as absent, so that the caller's
// default applies.
std::optional<bool> vlag(const Json& args, std::string_view sleutel) {
    const Json& w = pakbon_lid(args, sleutel);
    if (w.is_boolean()) return w.get<bool>();
    return std::nullopt;
}

std::string tekst_of_leeg(const Json& w) { return w.is_string() ? w.get<std::string>() : std::string(); }

// A decimal 64-bit integer: an optional "+" or "-", then digits only.
std::optional<std::int64_t> decimaal(std::string_view s) {
    // from_chars takes a minus sign but no plus sign, so the plus is removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || (s.front() == '-' && s.size() == 1)) return std::nullopt;
    for (std::size_t i = s.front() == '-' ? 1 : 0; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
    std::int64_t v = 0;
    auto [eind, fout] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A number outside 64 bits fails here: 9223372036854775807 is read, 9223372036854775808 gives
    // none.
    if (fout != std::errc() || eind != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<std::int64_t> geheel(const Json& w) {
    // Unsigned goes first, because is_number_integer also holds for unsigned numbers and the value
    // must fit before the cast. A floating point value such as 3.0 gives none.
    if (w.is_number_unsigned()) {
        if (w.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(w.get<std::uint64_t>());
    }
    if (w.is_number_integer()) return w.get<std::int64_t>();
    return std::nullopt;
}

// The text elements of an address, trimmed, without empty lines.
std::vector<std::string> adresregels(const Json& a) {
    std::vector<std::string> uit;
    if (!a.is_array()) return uit;
    for (const Json& r : a)
        if (r.is_string())
            if (auto t = witruimte_bijknippen(r.get_ref<const std::string&>()); !t.empty()) uit.emplace_back(t);
    return uit;
}

bool gelijk_behalve_hoofdletters(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (naar_kleine_letters(a[i]) != naar_kleine_letters(b[i])) return false;
    return true;
}

std::string samenvoegen(const std::vector<std::string>& delen, std::string_view tussen) {
    std::string uit;
    for (const auto& d : delen) {
        if (!uit.empty()) uit += tussen;
        uit += d;
    }
    return uit;
}

constexpr std::string_view KAART_SQL =
    "SELECT KlantID, CardType, LanguageID, IFNULL(IsShowProductCode, 1) <> 0, IFNULL(IsShowDatumLevering, 0) <> 0, "
    "IFNULL(IsShowIsGeleverd, 0) <> 0 FROM cards WHERE CardsHandle = ?1";
// The document's lines in its own order, with the columns a slip reads, as the document loader
// gives them. The document data has loaded the whole document already; a second load (totals,
// payments, history) would cost the slip as much again for nothing it shows.
constexpr std::string_view REGELS_SQL =
    "SELECT HideOnPrint, IsKortingRegel, CardLineType, IsTextRegel, ProductCode, Omschrijving, Aantekening, "
    "Hoeveelheid, Eenheid, ProductID, IsDienst, IsGeleverd, DatumLevering, TotaalPrijsExclBTW FROM cardlines "
    "WHERE CardsHandle = ?1 ORDER BY SortOrder";
// The stock view asked for the one product: joined, SQLite would build the whole view first.
constexpr std::string_view PRODUCT_SQL =
    "SELECT p.Locatie, (SELECT v.Voorraad FROM productvoorraad v WHERE v.ProductID = ?1) FROM producten p "
    "WHERE p.ProductID = ?1";
// The same without the stock, for slips that cannot show it.
constexpr std::string_view LOCATIE_SQL = "SELECT Locatie, NULL FROM producten WHERE ProductID = ?1";
// The first contact of a location, those with a telephone number first.
constexpr std::string_view CONTACT_SQL =
    "SELECT kc.ContactNaam, kc.ContactTelefoon, kc.ContactTelefoonExtra FROM klantlocatiecontacten lc JOIN "
    "klantcontacten kc ON kc.ContactID = lc.ContactID AND kc.KlantID = lc.KlantID WHERE lc.LocatieID = ?1 AND "
    "lc.KlantID = ?2 ORDER BY trim(IFNULL(kc.ContactTelefoon, '') || IFNULL(kc.ContactTelefoonExtra, '')) = '', "
    "kc.ContactID LIMIT 1";
// The column order is the order of preference: the first number with text in it is taken.
constexpr std::string_view TELEFOON_SQL =
    "SELECT Telefoon_MOBIEL, Telefoon_WERK, Telefoon_THUIS FROM klanten WHERE KlantID = ?1";

std::string eerste_niet_leeg(std::initializer_list<std::string_view> teksten) {
    for (auto t : teksten)
        if (auto b = witruimte_bijknippen(t); !b.empty()) return std::string(b);
    return {};
}

// A product's location and stock (none when it keeps none), read once per run: the stock view
// adds up every sale of the product.
struct ProductStand {
    std::string locatie;
    // None differs from 0: it means the stock query gave NULL.
    std::optional<double> voorraad;
};
using Productstanden = std::unordered_map<std::int64_t, std::optional<ProductStand>>;

// Which lines of the document go on this kind of slip, with their product's location and stock.
void regels_kiezen(Db& db, PakbonDocument& d, const PakbonOpties& o, Productstanden& standen) {
    std::vector<PakbonRegel> gekozen;
    for (auto& r : d.regels) {
        if (r.tekst) {
            // A text line belongs to its neighbours in the document, so it is dropped as soon as
            // the lines are put in another order, and on a warehouse slip in any case.
            if (o.magazijn() || o.sortering != PakbonVolgorde::volgorde) continue;
        } else {
            if (r.dienst && !o.diensten) continue;
            // Negative amounts stay, so -2 is kept and 0 is dropped; written as a negation, the
            // test also drops an amount that is not a number.
            if (o.magazijn() && !(std::fabs(r.aantal) > NAUWELIJKS)) continue;
        }
        gekozen.push_back(std::move(r));
    }
    d.regels = std::move(gekozen);
    // Stock shows only in the stock column of a warehouse slip, and adds up every sale of the
    // product; the location shows in its column and orders the lines by location. What no
    // sheet of this run can show is not read.
    const bool voorraad = o.magazijn() && o.voorraad;
    if (!voorraad && !o.locatie && o.sortering != PakbonVolgorde::locatie) return;
    auto s = db.prepare(voorraad ? PRODUCT_SQL : LOCATIE_SQL);
    if (!s) return;
    for (auto& r : d.regels) {
        if (!r.product) continue;
        // The entry is made before the query runs, so a missing product or a failed query is
        // remembered as none and not asked again for later lines or documents.
        auto [plek, nieuw] = standen.try_emplace(*r.product);
        if (nieuw) {
            s->opnieuw().bind(1, *r.product);
            if (auto rij = s->stap(); rij && *rij) {
                ProductStand p;
                p.locatie = witruimte_bijknippen(utf8_of_cp1252(kolom_als_tekst(*s, 0)));
                if (!s->is_null(1)) p.voorraad = s->getal(1);
                plek->second = std::move(p);
            }
        }
        if (!plek->second) continue;  // no such product, or its query failed
        r.locatie = plek->second->locatie;
        r.voorraad = plek->second->voorraad;
    }
}

// The delivery address chosen for the customer, the invoice address beside it, and on a work
// slip the contact and telephone number there. `adressen` is the customer's list.
void adressen_kiezen(Db& db, PakbonDocument& d, const PakbonOpties& o, const Json& adressen) {
    // Points into adressen, so that list must stay unchanged until the function ends.
    const Json* gekozen = nullptr;
    if (auto b = o.bezorg.find(d.klant); b != o.bezorg.end())
        for (const Json& a : adressen)
            if (auto id = geheel(pakbon_lid(a, "locatieId")); id && *id == b->second) {
                gekozen = &a;
                break;
            }
    // No choice for this customer, or a chosen location that is not in the list, falls back on the
    // first address.
    if (!gekozen && !adressen.empty()) gekozen = &adressen[0];
    d.factuuradres = adresregels(pakbon_lid(pakbon_lid(d.gegevens, "klant"), "adres"));
    if (gekozen) d.afleveradres = adresregels(pakbon_lid(*gekozen, "adres"));
    // The order matters: the invoice address first stands in for a missing delivery address, after
    // which the comparison finds them equal and the address is shown once.
    if (d.afleveradres.empty()) d.afleveradres = d.factuuradres;
    if (gelijk_behalve_hoofdletters(d.afleveradres, d.factuuradres)) d.factuuradres.clear();
    if (!o.werk()) return;

    if (gekozen)
        if (auto locatie = geheel(pakbon_lid(*gekozen, "locatieId"))) {
            // The contact is looked up by location and customer together; without a row both
            // fields stay empty and the customer's own numbers follow below.
            if (auto s = db.prepare(CONTACT_SQL)) {
                s->binden(*locatie, d.klant);
                if (auto rij = s->stap(); rij && *rij) {
                    d.contact = witruimte_bijknippen(utf8_of_cp1252(kolom_als_tekst(*s, 0)));
                    d.telefoon = eerste_niet_leeg({utf8_of_cp1252(kolom_als_tekst(*s, 1)),
                                                   utf8_of_cp1252(kolom_als_tekst(*s, 2))});
                }
            }
        }
    if (d.telefoon.empty())
        if (auto s = db.prepare(TELEFOON_SQL))
            if (auto t = drie_teksten_lezen(*s, d.klant))
                d.telefoon = eerste_niet_leeg({utf8_of_cp1252((*t)[0]), utf8_of_cp1252((*t)[1]),
                                               utf8_of_cp1252((*t)[2])});
}

std::string document_weg(std::int64_t handle) {
    return tekst_format({"Document {ch} bestaat niet (meer).", "Document {ch} no longer exists.",
                         "Dokument {ch} gibt es nicht (mehr)."},
                        {{"ch", std::to_string(handle)}});
}

// One document as its slip shows it, with the customer's delivery addresses.
Uitkomst<std::pair<PakbonDocument, Json>> document_lezen(Db& db, const Diensten& diensten, std::int64_t handle,
                                                         const PakbonOpties& o, Productstanden& standen) {
    PakbonDocument d;
    d.handle = handle;
    {
        auto s = db.prepare(KAART_SQL);
        if (!s) return fout(document_weg(handle));
        s->bind(1, handle);
        auto rij = s->stap();
        // A KlantID that is not stored as an integer is treated like a missing document, as the
        // addresses and the comparison of customers need the number.
        if (!rij || !*rij || s->soort(0) != Kolomsoort::geheel) return fout(document_weg(handle));
        d.klant = s->geheel(0);
        // A CardType of NULL is no invoice: the storage kind is checked before the value.
        d.factuur = s->soort(1) == Kolomsoort::geheel && s->geheel(1) == 0;
        d.taal_id = s->is_null(2) || s->geheel(2) <= 0 ? 1 : s->geheel(2);
        d.taal = taal_van_document(d.taal_id);
        d.kolommen = {s->geheel(3) != 0, s->geheel(4) != 0, s->geheel(5) != 0};
    }
    auto gegevens = document_gegevens(db, diensten, handle, nullptr, Voorwaarden::weglaten);
    if (!gegevens) return fout(gegevens.error());
    d.gegevens = std::move(gegevens->gegevens);
    auto regels = tabel_opvragen_id(db, REGELS_SQL, handle);
    if (!regels) return fout(regels.error());
    d.regels = pakbon_regels_lezen(regels_als_objecten(tabel_json(*regels)));
    regels_kiezen(db, d, o, standen);
    Json adressen = Json::array();
    // A failed address query does not stop the slip: with an empty list the invoice address is
    // used.
    if (auto a = klant_adresblok(db, d.klant); a && a->is_array()) adressen = std::move(*a);
    adressen_kiezen(db, d, o, adressen);
    // doc refers into d.gegevens, so the number and the kind are copied out before d is moved into
    // the result.
    const Json& doc = pakbon_lid(d.gegevens, "doc");
    d.nummer = tekst_of_leeg(pakbon_lid(doc, "nummer"));
    d.soortnaam = tekst_of_leeg(pakbon_lid(doc, "soort"));
    return std::pair{std::move(d), std::move(adressen)};
}

std::string afdruktijd(Db& db) {
    auto s = db.prepare("SELECT strftime('%d-%m-%Y %H:%M', 'now', 'localtime')");
    if (!s) return {};
    auto r = s->stap();
    return r && *r ? kolom_als_tekst(*s, 0) : std::string();
}

// An all-capital title as a word: PAKBON gives Pakbon; any other title stays as it is.
std::string titel_als_woord(const std::string& t) {
    bool letter = false;
    // utf8_volgende moves i forward and so must run on each turn; with letter in front, || would
    // skip it after the first letter and the loop would never end.
    for (std::size_t i = 0; i < t.size();) letter = is_alfabetisch(utf8_volgende(t, i)) || letter;
    if (!letter || naar_hoofdletters(t) != t) return t;
    std::string klein = naar_kleine_letters(t);
    std::size_t i = 0;
    // i becomes the byte length of the first character, so a title starting with Ü is split after
    // two bytes and not inside the character.
    utf8_volgende(klein, i);
    return naar_hoofdletters(std::string_view(klein).substr(0, i)) + klein.substr(i);
}

// Lines with the same key become one row on the combined list. Product 12 in unit Doos gives
// p12|doos; a line without a product, with code A1, description Kabel and unit m, gives
// ta1|kabel|m. The first letter keeps the two kinds apart, and the unit is part of both, so that
// amounts in boxes and in metres are not added up.
std::string merksleutel(const PakbonRegel& r) {
    if (r.product) return "p" + std::to_string(*r.product) + "|" + naar_kleine_letters(r.eenheid);
    return "t" + naar_kleine_letters(r.code) + "|" + naar_kleine_letters(witruimte_bijknippen(r.omschrijving_tekst)) +
           "|" + naar_kleine_letters(r.eenheid);
}

}  // namespace

// An option is taken from args when it has the right kind, else from the stored settings or a
// fixed value, so a wrong value does not give an error. The kind of slip must be known first,
// because it selects the stored settings and overrules some of the options.
PakbonOpties pakbon_opties_lezen(const Json& args, const PakbonInstellingen& inst) {
    PakbonOpties o;
    if (const Json& s = pakbon_lid(args, "soort"); s.is_string()) {
        if (s == "magazijnbon") o.soort = PakbonSoort::magazijnbon;
        else if (s == "werkbon") o.soort = PakbonSoort::werkbon;
    }
    const PakbonInstelling& opgeslagen = o.magazijn() ? inst.magazijnbon : o.werk() ? inst.werkbon : inst.pakbon;
    if (const Json& t = pakbon_lid(args, "tekst"); t.is_string()) o.tekst = witruimte_bijknippen(t.get_ref<const std::string&>());
    if (const Json& b = pakbon_lid(args, "bezorg"); b.is_object())
        for (const auto& [sleutel, waarde] : b.items()) {
            // Keys of a JSON object are texts, so the customer number is parsed: "15": 3 selects
            // location 3 for customer 15. A pair that does not parse is left out.
            auto klant = decimaal(sleutel);
            auto locatie = geheel(waarde);
            if (klant && locatie) o.bezorg[*klant] = *locatie;
        }
    // A work slip keeps document order whatever args says; the location is off for it as well.
    if (!o.werk()) o.sortering = pakbon_volgorde_van_naam(pakbon_lid(args, "sortering")).value_or(opgeslagen.sortering);
    o.locatie = !o.werk() && vlag(args, "locatie").value_or(opgeslagen.locatie);
    o.voorraad = vlag(args, "voorraad").value_or(o.magazijn());
    o.diensten = o.werk() || vlag(args, "diensten").value_or(false);
    o.handtekening = vlag(args, "handtekening").value_or(true);
    o.vierkant = vlag(args, "vierkant").value_or(!o.magazijn() && opgeslagen.vierkant);
    o.samenvoegen = vlag(args, "samenvoegen").value_or(false);
    // This option and the next belong to work slips: on when the key is missing there, and off on
    // other slips even when args asks for them.
    o.afvinken = o.werk() && vlag(args, "afvinken").value_or(true);
    o.opmerkingen = o.werk() && vlag(args, "opmerkingen").value_or(true);
    return o;
}

std::string aantal_documenten_tekst(Taal taal, std::size_t n) {
    return met_taal(taal, [&] {
        return tekst_format({"{n} documenten", "{n} documents", "{n} Dokumente"}, {{"n", std::to_string(n)}});
    });
}

// Adds up the lines of several documents into one warehouse sheet. Lines with the same merksleutel
// become one row that keeps, per document number, how much came from it: 2 from document A and 3
// from document B give 5, with A: 2 and B: 3 as sources. Header data and language are those of the
// first document, so the list must not be empty.
Json verzamellijst(Db& db, const std::vector<PakbonDocument>& documenten, const PakbonOpties& o,
                   const std::string& afgedrukt) {
    const PakbonDocument& eerste = documenten.front();
    std::vector<PakbonRegel> regels;
    std::unordered_map<std::string, std::size_t> plek;
    bool alleen_facturen = true, een_klant = true;
    std::vector<std::string> nummers;
    for (const auto& d : documenten) {
        alleen_facturen = alleen_facturen && d.factuur;
        een_klant = een_klant && d.klant == eerste.klant;
        nummers.push_back(d.nummer);
        for (const auto& r : d.regels) {
            if (r.tekst) continue;
            // plek holds positions and not pointers, because regels grows while it is filled.
            auto [i, nieuw] = plek.try_emplace(merksleutel(r), regels.size());
            if (nieuw) {
                regels.push_back(r);
                regels.back().bronnen = {{d.nummer, r.aantal}};
                continue;
            }
            PakbonRegel& samen = regels[i->second];
            samen.aantal += r.aantal;
            samen.totaal += r.totaal;
            // The row counts as delivered when all its lines are delivered.
            samen.geleverd = samen.geleverd && r.geleverd;
            // A note that does not hold for all merged lines is dropped; once empty it stays
            // empty.
            if (samen.aantekening != r.aantekening) samen.aantekening.clear();
            bool gevonden = false;
            // The same product twice in one document adds to that document's source: 2 and 1 from
            // A give A: 3.
            for (auto& b : samen.bronnen)
                if (b.nummer == d.nummer) {
                    b.aantal += r.aantal;
                    gevonden = true;
                    break;
                }
            if (!gevonden) samen.bronnen.push_back({d.nummer, r.aantal});
        }
    }
    // Sorting must wait until the merging is done, as it makes the positions in plek invalid.
    pakbon_regels_sorteren(regels, o.sortering);

    Json l = magazijnbon_teksten(db, eerste.taal_id, eerste.taal, eerste.gegevens, PakbonSoort::magazijnbon);
    Json velden = Json::array();
    velden.push_back({{"label", l["documenten"]}, {"waarde", samenvoegen(nummers, ", ")}, {"breed", true}});
    if (!een_klant) {
        std::vector<std::string> klanten;
        for (const auto& d : documenten)
            if (!d.afleveradres.empty() &&
                std::find(klanten.begin(), klanten.end(), d.afleveradres.front()) == klanten.end())
                klanten.push_back(d.afleveradres.front());
        velden.push_back({{"label", l["klant"]}, {"waarde", samenvoegen(klanten, ", ")}});
    }
    PakbonWeergave w = o.weergave();
    w.magazijn = true;
    Json rijen = Json::array();
    for (const auto& r : regels) rijen.push_back(pakbon_rij(r, w, alleen_facturen));
    Json adres = Json::array();
    if (een_klant)
        for (const auto& a : eerste.afleveradres) adres.push_back(a);

    Json blad = Json::object();
    blad["ch"] = eerste.handle;
    blad["soort"] = l["titel"];
    blad["nummer"] = met_taal(eerste.taal, [&] {
        return tekst_format({"Verzamellijst, {n} documenten", "Combined list, {n} documents", "Sammelliste, {n} Dokumente"},
                            {{"n", std::to_string(documenten.size())}});
    });
    blad["bedrijf"] = pakbon_lid(eerste.gegevens, "bedrijf");
    blad["logoKop"] = pakbon_lid(eerste.gegevens, "logoKop");
    blad["logoVoet"] = pakbon_lid(eerste.gegevens, "logoVoet");
    blad["afleveradres"] = std::move(adres);
    blad["factuuradres"] = Json::array();
    blad["gegevens"] = std::move(velden);
    blad["intro"] = o.tekst.empty() ? std::string() : tekst_naar_rijk(o.tekst);
    blad["regels"] = std::move(rijen);
    blad["kolommen"] = pakbon_kolommen(regels, w, {.code = true, .levering = false, .geleverd = false});
    blad["totaalAantal"] = pakbon_totaal_aantal(regels);
    blad["intern"] = true;
    blad["handtekening"] = false;
    blad["vierkant"] = false;
    blad["afgedrukt"] = afgedrukt;
    blad["vakjes"] = true;
    blad["werkbon"] = false;
    blad["opmerkingen"] = false;
    blad["aftekenen"] = false;
    blad["l"] = std::move(l);
    return blad;
}

// Puts together subject and body in the language passed in, not that of the request. One document
// is named by its kind and number, several by the plural of the slip's kind. The greeting is
// converted from plain text to rich text, with the seller's footer joined on as it is, or with a
// fixed closing when there is no footer.
PakbonMail pakbon_mailtekst(Db& db, Taal taal, const PakbonDocument& eerste, std::string_view nummers,
                            std::string_view titel, const PakbonOpties& o, std::string_view bedrijf,
                            std::size_t aantal) {
    return met_taal(taal, [&] {
        // German nouns keep their capital.
        const bool duits = taal == DE;
        const std::string p = duits ? std::string(titel) : naar_kleine_letters(titel);
        const std::string s = duits ? eerste.soortnaam : naar_kleine_letters(eerste.soortnaam);
        const std::string m(o.magazijn() ? tekst({"magazijnbonnen", "picking lists", "Lagerscheine"})
                            : o.werk()   ? tekst({"werkbonnen", "work orders", "Arbeitsaufträge"})
                                         : tekst({"pakbonnen", "packing slips", "Lieferscheine"}));
        const Invullingen waarden{{"t", std::string(titel)}, {"n", std::string(nummers)}, {"b", std::string(bedrijf)},
                                  {"p", p},
                                  {"s", s},
                                  {"m", m}};
        PakbonMail mail;
        // Without a company name the subject ends after the number, so that no loose "van" is
        // left: Pakbon 12 against Pakbon 12 van Bedrijf.
        mail.onderwerp = bedrijf.empty() ? std::string(titel) + " " + std::string(nummers)
                                         : tekst_format({"{t} {n} van {b}", "{t} {n} from {b}", "{t} {n} von {b}"}, waarden);
        std::string groet =
            aantal == 1 ? tekst_format({"Goedendag,\n\nIn de bijlage vindt u de {p} bij {s} {n}.",
                                        "Hello,\n\nPlease find attached the {p} for {s} {n}.",
                                        "Guten Tag,\n\nanbei erhalten Sie den {p} zu {s} {n}."},
                                       waarden)
                        : tekst_format({"Goedendag,\n\nIn de bijlage vindt u de {m} van {n}.",
                                        "Hello,\n\nPlease find attached the {m} of {n}.",
                                        "Guten Tag,\n\nanbei erhalten Sie die {m} von {n}."},
                                       waarden);
        std::string voet = verkoper_voettekst(db, eerste.handle);
        if (!voet.empty()) {
            mail.tekst = tekst_naar_rijk(groet) + "<br><br>" + voet;
        } else {
            groet += tekst_format({"\n\nMet vriendelijke groet,\n\n{b}", "\n\nKind regards,\n\n{b}",
                                   "\n\nMit freundlichen Grüßen\n\n{b}"},
                                  waarden);
            mail.tekst = tekst_naar_rijk(groet);
        }
        return mail;
    });
}

Uitkomst<Json> pakbon_html(Db& db, const Diensten& diensten, const std::vector<std::int64_t>& handles,
                           const Json& args) {
    if (handles.empty())
        return fout(std::string(
            tekst({"Kies minstens één document.", "Choose at least one document.", "Wählen Sie mindestens ein Dokument."})));
    if (handles.size() > HOOGUIT_HANDLES)
        return fout(std::string(tekst({"Kies hooguit 100 documenten tegelijk.", "Choose at most 100 documents at a time.",
                                       "Wählen Sie höchstens 100 Dokumente auf einmal."})));
    const PakbonInstellingen inst = pakbon_instellingen_lezen(db);
    const PakbonOpties o = pakbon_opties_lezen(args, inst);

    std::vector<PakbonDocument> documenten;
    Json bezorgadressen = Json::array();
    Productstanden standen;
    for (std::int64_t h : handles) {
        // A repeated handle is skipped, so the same document is loaded once; the first occurrence
        // sets its place.
        if (std::any_of(documenten.begin(), documenten.end(), [&](const PakbonDocument& d) { return d.handle == h; }))
            continue;
        auto d = document_lezen(db, diensten, h, o, standen);
        // One document that cannot be read ends the whole run; no partial page is answered.
        if (!d) return fout(d.error());
        // Kept from the first document alone; the reply uses them when all documents share that
        // customer, and then they fit the others too.
        if (documenten.empty()) bezorgadressen = std::move(d->second);
        documenten.push_back(std::move(d->first));
    }
    // Taken after the loop, because a growing vector moves its elements and would leave the
    // reference dangling.
    const PakbonDocument& eerste = documenten.front();
    const std::string afgedrukt = afdruktijd(db);

    Json bladen = Json::array();
    // A single document, also one given twice, keeps its own sheet.
    if (o.magazijn() && o.samenvoegen && documenten.size() > 1) {
        bladen.push_back(verzamellijst(db, documenten, o, afgedrukt));
    } else {
        for (const auto& d : documenten) bladen.push_back(pakbon_gegevens(db, d, o, afgedrukt));
    }
    const std::string titel = titel_als_woord(tekst_of_leeg(pakbon_lid(bladen[0], "soort")));
    std::string nummers;
    // Up to three numbers are written out, as in 12, 13, 14; from four on it becomes 4 documenten,
    // in the language of the first document.
    if (documenten.size() >= 4) {
        nummers = aantal_documenten_tekst(eerste.taal, documenten.size());
    } else {
        std::vector<std::string> n;
        for (const auto& d : documenten) n.push_back(d.nummer);
        nummers = samenvoegen(n, ", ");
    }

    Json data{{"titel", titel + " " + nummers},
              {"taal", std::string(code_van_taal(eerste.taal))},
              {"kleur", pakbon_lid(eerste.gegevens, "kleur")},
              {"kleurLicht", pakbon_lid(eerste.gegevens, "kleurLicht")},
              {"kleurMidden", pakbon_lid(eerste.gegevens, "kleurMidden")},
              {"intern", o.magazijn()},
              {"documenten", std::move(bladen)}};
    auto html = sjabloon_vullen(PAKBON_SJABLOON, data);
    if (!html) return fout(tekst_format({"Sjabloon {n}: {e}", "Template {n}: {e}", "Vorlage {n}: {e}"},
                                        {{"n", titel}, {"e", html.error()}}));

    const std::string bedrijf = tekst_of_leeg(pakbon_lid(pakbon_lid(eerste.gegevens, "bedrijf"), "naam"));
    // With several customers the reply has an empty email, a null klantId and no delivery
    // addresses, as no single one fits the whole run.
    const bool een_klant = std::all_of(documenten.begin(), documenten.end(),
                                       [&](const PakbonDocument& d) { return d.klant == eerste.klant; });
    const PakbonMail mail = pakbon_mailtekst(db, eerste.taal, eerste, nummers, titel, o, bedrijf, documenten.size());
    // Counts the lines of the documents without text lines, also for a combined list: the same
    // product in two documents counts 2, though it is one row there.
    std::int64_t regels = 0;
    for (const auto& d : documenten)
        for (const auto& r : d.regels) regels += r.tekst ? 0 : 1;
    const int kopieen = o.werk() ? 1 : o.magazijn() ? inst.magazijnbon.kopieen : inst.pakbon.kopieen;

    return Json{{"html", csp_invoegen(*html)},
                {"titel", titel},
                {"bestandsnaam", pdf_bestandsnaam(titel, nummers)},
                {"email", een_klant ? pakbon_lid(pakbon_lid(eerste.gegevens, "klant"), "email") : Json("")},
                {"onderwerp", mail.onderwerp},
                {"tekst", mail.tekst},
                {"klantId", een_klant ? Json(eerste.klant) : Json(nullptr)},
                {"bezorgadressen", een_klant ? std::move(bezorgadressen) : Json::array()},
                {"aantalRegels", regels},
                {"kopieen", kopieen}};
}

}  // namespace vz
