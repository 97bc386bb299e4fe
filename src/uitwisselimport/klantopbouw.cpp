/*
 * Turns one checked import row into a full customer record and saves it through klant_opslaan. It
 * starts from the stored customer for an update, or from the defaults for a new one, and lays the
 * row's values over that. The e-mail addresses, locations and contacts are matched against the
 * lists already there, so known entries are filled in and only unknown ones are added. The
 * locations go before the contact, because a new contact is linked to the main location's key.
 */
#include "uitwisselimport/klantopbouw.h"

#include <string>
#include <string_view>

#include "kern/rijk.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "klant/klant.h"
#include "uitwissel/importcel.h"

namespace vz {

namespace {

// Record column <- row key, in this order.
constexpr std::pair<std::string_view, std::string_view> KOLOMMEN[] = {
    {"Bedrijfsnaam", "bedrijfsnaam"},
    {"VolledigeNaam", "naam"},
    {"Telefoon_WERK", "telefoon"},
    {"Telefoon_MOBIEL", "mobiel"},
    {"Telefoon_THUIS", "telefoonThuis"},
    {"Website", "website"},
    {"BtwNummer", "btwnummer"},
    {"KvKnummer", "kvk"},
    {"BankRekeningNr", "iban"},
    {"BankTenNameVan", "tenNameVan"},
    {"BurgerServiceNummer", "bsn"},
    {"Valuta", "valuta"},
    {"GeboorteDatum", "geboortedatum"},
    {"BetalingsTermijn", "betalingstermijn"},
    {"DefaultBtwPercentage", "btw"},
    {"StandaardKorting", "korting"},
};

// Null only when the key is absent; a key that holds a JSON null gives a pointer to that null.
const Json* lid(const Json& o, std::string_view sleutel) {
    auto it = o.find(sleutel);
    return it == o.end() ? nullptr : &*it;
}

// Keeps "no" apart from "not given", so a caller can leave a stored flag alone when the row says
// nothing.
std::optional<bool> vlag_van(const Json& o, std::string_view sleutel) {
    const Json* w = lid(o, sleutel);
    if (!w || !w->is_boolean()) return std::nullopt;
    return w->get<bool>();
}

bool heeft_een(const Json& w, std::initializer_list<std::string_view> sleutels) {
    for (auto s : sleutels)
        if (w.contains(s)) return true;
    return false;
}

// A stored flag: the whole number 1 (or true).
bool vlag_een(const Json& o, std::string_view sleutel) {
    // 1.0 counts as well; the text "1" does not.
    const Json* w = lid(o, sleutel);
    return w && ((w->is_number() && w->get<double>() == 1) || (w->is_boolean() && w->get<bool>()));
}

// The stored notes are rich text, the row's notes plain text: compared as text, added as
// rich text, so a re-import neither doubles a note nor turns "<" into markup.
std::string notities_samenvoegen(std::string_view oud_rijk, std::string_view nieuw) {
    const std::string oud(witruimte_bijknippen(oud_rijk));
    const std::string oud_tekst(witruimte_bijknippen(rijk_naar_tekst(oud)));
    const std::string nieuw_tekst(witruimte_bijknippen(nieuw));
    if (oud_tekst.empty()) return tekst_naar_rijk(nieuw_tekst);
    // Looks for the note anywhere in the old text: a stored "Vaste klant, belt graag" already
    // holds "belt graag" and stays as it is. An empty new note is found in any text, so it changes
    // nothing either.
    if (oud_tekst.find(nieuw_tekst) != std::string::npos) return oud;
    return oud + "<br>" + tekst_naar_rijk(nieuw_tekst);
}

// Copies only the keys the row has; the other columns of the location keep what they hold.
void locatie_vullen(Json& l, const Json& w, std::initializer_list<std::pair<std::string_view, std::string_view>> velden) {
    for (auto [kolom, sleutel] : velden)
        if (const Json* v = lid(w, sleutel)) l[std::string(kolom)] = *v;
}

}  // namespace

Uitkomst<std::int64_t> import_klant_opbouwen(Db& db, const Json& w, const KlantOpbouw& opbouw) {
    Json record = Json::object(), emails = Json::array(), locaties = Json::array(), contacten = Json::array();
    const std::optional<bool> soort = vlag_van(w, "soort");
    if (opbouw.bijwerken) {
        auto a = klant_antwoord(db, *opbouw.bijwerken);
        if (!a) return fout(a.error());
        // The read can work and still find no customer, which gets its own message.
        if (!*a) return fout(klant_bestaat_niet(*opbouw.bijwerken));
        Json& antwoord = **a;
        if (antwoord["klant"].is_object()) record = std::move(antwoord["klant"]);
        for (auto [lijst, naam] : {std::pair{&emails, "emails"}, {&locaties, "locaties"}, {&contacten, "contacten"}})
            if (antwoord[naam].is_array()) *lijst = std::move(antwoord[naam]);
        if (soort) record["IsBedrijf"] = *soort ? 1 : 0;
    } else {
        // When opbouw.standaard is set klant_lookups is not called, even if the value is not an
        // object; the record then starts empty.
        if (opbouw.standaard) {
            if (opbouw.standaard->is_object()) record = *opbouw.standaard;
        } else if (Json lookups = klant_lookups(db); lookups.is_object() && lookups["defaults"].is_object()) {
            record = std::move(lookups["defaults"]);
        }
        // Set after the defaults, so a KlantID among them cannot remain. A number in opbouw goes
        // before the row's klantnummer; with neither, no _nieuwKlantID is set here.
        record["KlantID"] = -1;
        if (opbouw.nummer)
            record["_nieuwKlantID"] = *opbouw.nummer;
        else if (const Json* n = lid(w, "klantnummer"); n && n->is_number())
            record["_nieuwKlantID"] = afgekapt_geheel(n->get<double>());
        // Without a soort, a row with a bedrijfsnaam counts as a company. The update above makes
        // no such guess and leaves the stored IsBedrijf alone.
        record["IsBedrijf"] = (soort ? *soort : w.contains("bedrijfsnaam")) ? 1 : 0;
    }
    for (auto [kolom, sleutel] : KOLOMMEN)
        if (const Json* v = lid(w, sleutel)) record[std::string(kolom)] = *v;
    if (auto v = vlag_van(w, "verlegd")) record["IsBtwVerlegd"] = *v ? 1 : 0;
    record["Notities"] = notities_samenvoegen(lid_tekst(record, "Notities"), lid_tekst(w, "notities"));

    if (const Json* lijst = lid(w, "email"); lijst && lijst->is_array()) {
        for (const Json& a : *lijst) {
            if (!a.is_string()) continue;
            const std::string& adres = a.get_ref<const std::string&>();
            bool al = false;
            // The list grows while the row's addresses are handled, so one that occurs twice in
            // the row is added once. An address already stored, in whatever ASCII case, keeps its
            // entry and flags.
            for (const Json& e : emails) al = al || gelijk_zonder_ascii_hoofdletters(lid_tekst(e, "Email"), adres);
            if (al) continue;
            emails.push_back(Json::object_t{{"UniquePK", 0},
                              {"Email", adres},
                              {"VolledigeNaam", ""},
                              {"IsUseOnFactuurEmail", 1},
                              {"IsUseOnOfferteEmail", 1},
                              {"IsShowOnDetail", 0}});
        }
        record["_emails"] = std::move(emails);
    }

    // Only the presence of a key counts. land and bezorgLand are not in these lists, so a country
    // on its own opens no location.
    const bool adres = heeft_een(w, {"locatienaam", "adres", "adres2", "postcode", "plaats"});
    const bool bezorg = heeft_een(w, {"bezorgAdres", "bezorgAdres2", "bezorgPostcode", "bezorgPlaats"});
    const bool contact = w.contains("contactNaam");
    if (adres || bezorg || contact) {
        // The main location: the invoice address, else the first, else a new one when the
        // row has an address.
        Json* hoofd = nullptr;
        for (Json& l : locaties)
            if (!hoofd && vlag_een(l, "IsFactuurAdres")) hoofd = &l;
        if (!hoofd && !locaties.empty()) hoofd = &locaties[0];
        if (!hoofd && adres) {
            locaties.push_back(Json::object_t{{"LocatieID", 0},
                                {"_key", "f"},
                                {"IsHoofdLocatie", 1},
                                {"IsFactuurAdres", 1},
                                {"IsBezorgAdres", 1},
                                {"IsOfferteAdres", 1},
                                {"IsOrderAdres", 1}});
            hoofd = &locaties.back();
        }
        // hoofd points into locaties, and the push_back for a delivery address further down can
        // move the elements. The key is therefore copied out as a string here, and hoofd must not
        // be used after that step.
        std::string hoofdsleutel;
        if (hoofd) {
            locatie_vullen(*hoofd, w,
                           {{"LocatieNaam", "locatienaam"}, {"Adres", "adres"}, {"AdresRegel2", "adres2"},
                            {"Postcode", "postcode"}, {"Plaats", "plaats"}});
            // A country the row rules filled in from the default never overwrites a stored one.
            const bool standaard = vlag_van(w, "_landStandaard").value_or(false);
            // With "Duitsland" stored, a default country changes nothing, while a country from the
            // row's own cell replaces it. The contains test must go first, as w is const and
            // reading an absent key from it is undefined.
            if (w.contains("land") && !(standaard && !lid_tekst(*hoofd, "Land").empty()))
                (*hoofd)["Land"] = w["land"];
            // A stored location without a key of its own is named by its number.
            hoofdsleutel = lid_tekst(*hoofd, "_key");
            if (hoofdsleutel.empty())
                if (const Json* id = lid(*hoofd, "LocatieID"); id && id->is_number())
                    hoofdsleutel = std::to_string(afgekapt_geheel(id->get<double>()));
        }
        if (bezorg) {
            const std::string straat = vergelijkvorm(lid_tekst(w, "bezorgAdres")),
                              postcode = vergelijkvorm(lid_tekst(w, "bezorgPostcode"));
            // A delivery address with the street and postcode of an invoice location adds nothing
            // new, so it is skipped. The place is not compared.
            bool zelfde = false;
            for (const Json& l : locaties)
                zelfde = zelfde || (vlag_een(l, "IsFactuurAdres") && vergelijkvorm(lid_tekst(l, "Adres")) == straat &&
                                    vergelijkvorm(lid_tekst(l, "Postcode")) == postcode);
            if (!zelfde) {
                Json* doel = nullptr;
                // Reuses the first location that is for delivery only, so importing the row again
                // updates it and adds no second one.
                for (Json& l : locaties)
                    if (!doel && vlag_een(l, "IsBezorgAdres") && !vlag_een(l, "IsFactuurAdres")) doel = &l;
                if (!doel) {
                    // The new location becomes the only delivery address. A main location made
                    // above starts with IsBezorgAdres 1, for example, and is set to 0 here.
                    for (Json& l : locaties) l["IsBezorgAdres"] = 0;
                    locaties.push_back(Json::object_t{{"LocatieID", 0},
                                        {"_key", "b"},
                                        {"LocatieNaam", tekst({"Bezorgadres", "Delivery address", "Lieferadresse"})},
                                        {"IsBezorgAdres", 1}});
                    doel = &locaties.back();
                }
                locatie_vullen(*doel, w,
                               {{"Adres", "bezorgAdres"}, {"AdresRegel2", "bezorgAdres2"}, {"Postcode", "bezorgPostcode"},
                                {"Plaats", "bezorgPlaats"}, {"Land", "bezorgLand"}});
            }
        }
        // For a row with only a contact the locations serve to find hoofdsleutel, and the list is
        // not put into the record.
        if (adres || bezorg) record["_locaties"] = std::move(locaties);

        if (contact) {
            const std::string naam = lid_tekst(w, "contactNaam");
            Json* c = nullptr;
            // Takes the first contact whose trimmed name matches without regard to ASCII case. A
            // contact found this way keeps its Locaties; only a new one is linked to the main
            // location, or to none when there is no key.
            for (Json& x : contacten)
                if (!c && gelijk_zonder_ascii_hoofdletters(witruimte_bijknippen(lid_tekst(x, "ContactNaam")), naam)) c = &x;
            if (!c) {
                contacten.push_back(Json::object_t{{"ContactID", 0},
                                     {"ContactNaam", naam},
                                     {"Locaties", hoofdsleutel.empty() ? Json::array() : Json::array({hoofdsleutel})}});
                c = &contacten.back();
            }
            locatie_vullen(*c, w, {{"FunctieOmschrijving", "contactFunctie"}, {"ContactTelefoon", "contactTelefoon"}});
            // A contact holds a single address, so only the first of the list is used.
            if (const Json* e = lid(w, "contactEmail"); e && e->is_array() && !e->empty()) (*c)["ContactEmail"] = (*e)[0];
            record["_contacten"] = std::move(contacten);
        }
    }
    // The save comes last, once every list is attached, and the record is moved into it.
    auto opgeslagen = klant_opslaan(db, std::move(record));
    if (!opgeslagen) return fout(opgeslagen.error());
    return opgeslagen->klant_id;
}

}  // namespace vz
