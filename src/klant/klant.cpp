/*
 * Moves customer data between database rows, the records KlantEmail, KlantLocatie and
 * KlantContact, and JSON. Incoming JSON passes through forgiving field readers that turn missing
 * or unreadable values into empty text, 0 or false, while the database readers fill the same
 * records by column position. Shared member tables drive both directions, so their order and the
 * SELECT lists have to change together. klant_antwoord joins the customer row and the three lists
 * into one answer and stamps it with a version. The last functions derive address fields and
 * invoice e-mail addresses from the records.
 */
#include "klant/klant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "kern/argumenten.h"
#include "kern/rijk.h"
#include "kern/tabel.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal BESTAAT_NIET{"Klant {id} bestaat niet (meer).", "Customer {id} no longer exists.",
                               "Kunde {id} existiert nicht (mehr)."};

// Gives a pointer into `o`, valid only while `o` lives and is not changed. An absent key and a
// value that is no object both give nullptr. A JSON null does give a pointer, and the callers'
// type checks then lead it to their default.
const Json* lid(const Json& o, std::string_view sleutel) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(sleutel);
    return it == o.end() ? nullptr : &*it;
}

// Text of only whitespace becomes empty here, which the empty-address test in locaties_uit_json
// relies on.
std::string tekst_schoon(const Json& o, std::string_view sleutel) { return bijgeknipt(tekst_veld(o, sleutel)); }

std::int64_t id_veld(const Json& o, std::string_view sleutel) { return afgekapt_geheel(getal_veld(o, sleutel)); }

// Converting a double outside the range of int64 is undefined in C++, so the limits are handled
// before the cast. The upper literal rounds to 2^63, one more than the largest int64, which is why
// the test is >= and not >. NaN fails every comparison and would reach the cast, so it goes first.
std::int64_t grens(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

}  // namespace

std::string bijgeknipt(std::string_view s) { return std::string(witruimte_bijknippen(s)); }

// A number is written out as text, so a postcode sent as 1234 becomes "1234". Booleans, null,
// arrays and objects give empty text.
std::string tekst_veld(const Json& o, std::string_view sleutel) {
    const Json* v = lid(o, sleutel);
    if (!v) return {};
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number()) return v->dump();
    return {};
}

// Reads numbers as people type them, with a comma or a point for the decimals: "12,5" gives 12.5.
// The answer 0 can mean zero, absent or unreadable; callers cannot tell these apart.
double getal_veld(const Json& o, std::string_view sleutel) {
    const Json* v = lid(o, sleutel);
    if (!v) return 0;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_number()) return v->get<double>();
    if (!v->is_string()) return 0;
    std::string t = v->get<std::string>();
    // Thousands separators are not understood. "1.234,50" turns into "1.234.50", parsing stops at
    // the second point, and the check on the end of the text makes it 0 instead of 1.234.
    for (char& c : t)
        if (c == ',') c = '.';
    std::string_view k = witruimte_bijknippen(t);
    // std::from_chars accepts a leading minus but no plus, so one plus is removed first.
    if (!k.empty() && k.front() == '+') k.remove_prefix(1);
    double uit = 0;
    auto [p, ec] = std::from_chars(k.data(), k.data() + k.size(), uit);
    // The whole text has to be used up: "12 km" gives 0, not 12.
    if (ec != std::errc() || p != k.data() + k.size() || k.empty()) return 0;
    return uit;
}

// For text only "1" and "true" in any letter case count as true. There is no trimming, so " true"
// is false. A number is true when it is not zero, so 2 and -1 are true as well.
bool vlag_veld(const Json& o, std::string_view sleutel) {
    const Json* v = lid(o, sleutel);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    if (!v->is_string()) return false;
    const auto& t = v->get_ref<const std::string&>();
    if (t == "1") return true;
    // The length test comes before the copy, so long text is turned down without being lowered
    // first.
    if (t.size() != 4) return false;
    std::string k;
    for (char c : t) k += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return k == "true";
}

// Cutting goes toward zero: 2.7 gives 2 and -2.7 gives -2. Rounding below takes halves away from
// zero: 2.5 gives 3 and -2.5 gives -3.
std::int64_t afgekapt_geheel(double v) { return grens(std::trunc(v)); }
std::int64_t afgerond_geheel(double v) { return grens(std::round(v)); }

namespace {

// The members of the list records by name, in the order of their JSON form and of the
// database reads, so that the writers, readers and JSON forms cannot drift apart.
template <class T, class V>
struct Lid {
    // Serves as the JSON key in both directions, so renaming an entry changes what clients send
    // and receive.
    const char* naam;
    // Pointer to the member, applied to a record with `r.*l.plek`; one loop can thus fill or read
    // every listed member.
    V T::*plek;
};
// Read from column 3 onward in klant_emails_lezen, in this order.
constexpr Lid<KlantEmail, bool> EMAIL_VLAGGEN[] = {{"IsUseOnFactuurEmail", &KlantEmail::IsUseOnFactuurEmail},
                                                   {"IsUseOnOfferteEmail", &KlantEmail::IsUseOnOfferteEmail},
                                                   {"IsShowOnDetail", &KlantEmail::IsShowOnDetail}};
// These six fill columns 1 to 6 in klant_locaties_lezen. Another entry moves the distance, e-mail,
// remarks and flags behind them, so the SELECT and the fixed positions there have to move along.
constexpr Lid<KlantLocatie, std::string> LOCATIE_TEKSTEN[] = {
    {"LocatieNaam", &KlantLocatie::LocatieNaam}, {"Adres", &KlantLocatie::Adres},   {"AdresRegel2", &KlantLocatie::AdresRegel2},
    {"Postcode", &KlantLocatie::Postcode},       {"Plaats", &KlantLocatie::Plaats}, {"Land", &KlantLocatie::Land}};
constexpr Lid<KlantLocatie, bool> LOCATIE_VLAGGEN[] = {{"IsHoofdLocatie", &KlantLocatie::IsHoofdLocatie},
                                                       {"IsFactuurAdres", &KlantLocatie::IsFactuurAdres},
                                                       {"IsBezorgAdres", &KlantLocatie::IsBezorgAdres},
                                                       {"IsOfferteAdres", &KlantLocatie::IsOfferteAdres},
                                                       {"IsOrderAdres", &KlantLocatie::IsOrderAdres}};
// Ten texts, filling columns 1 to 10 in klant_contacten_lezen; that is why the remarks are read
// from column 11.
constexpr Lid<KlantContact, std::string> CONTACT_TEKSTEN[] = {
    {"ContactNaam", &KlantContact::ContactNaam},
    {"FunctieOmschrijving", &KlantContact::FunctieOmschrijving},
    {"Adres", &KlantContact::Adres},
    {"Postcode", &KlantContact::Postcode},
    {"Plaats", &KlantContact::Plaats},
    {"Land", &KlantContact::Land},
    {"ContactEmail", &KlantContact::ContactEmail},
    {"ContactEmailExtra", &KlantContact::ContactEmailExtra},
    {"ContactTelefoon", &KlantContact::ContactTelefoon},
    {"ContactTelefoonExtra", &KlantContact::ContactTelefoonExtra}};

template <class T, std::size_t N>
void vlaggen_json(Json& j, const T& r, const Lid<T, bool> (&lijst)[N]) {
    // Flags go out as 1 or 0 and not as JSON booleans; vlag_veld accepts both forms on the way
    // back.
    for (const auto& l : lijst) j[l.naam] = r.*l.plek ? 1 : 0;
}
template <class T, std::size_t N>
void teksten_json(Json& j, const T& r, const Lid<T, std::string> (&lijst)[N]) {
    for (const auto& l : lijst) j[l.naam] = r.*l.plek;
}
template <class T, std::size_t N>
void vlaggen_uit(const Json& o, T& r, const Lid<T, bool> (&lijst)[N]) {
    // Assigns every listed member, so a key missing from the JSON sets its flag to false.
    for (const auto& l : lijst) r.*l.plek = vlag_veld(o, l.naam);
}
template <class T, std::size_t N>
void teksten_uit(const Json& o, T& r, const Lid<T, std::string> (&lijst)[N]) {
    for (const auto& l : lijst) r.*l.plek = tekst_schoon(o, l.naam);
}
// Database columns from `eerste` on, by position; a flag is true only when stored as 1.
template <class T, std::size_t N>
void vlaggen_lezen(const Stmt& s, int eerste, T& r, const Lid<T, bool> (&lijst)[N]) {
    for (const auto& l : lijst) r.*l.plek = s.geheel(eerste++) == 1;
}
template <class T, std::size_t N>
void teksten_lezen(const Stmt& s, int eerste, T& r, const Lid<T, std::string> (&lijst)[N]) {
    for (const auto& l : lijst) r.*l.plek = s.tekst(eerste++);
}

}  // namespace

Json klantemail_json(const KlantEmail& e) {
    Json j = {{"UniquePK", e.UniquePK}, {"Email", e.Email}, {"VolledigeNaam", e.VolledigeNaam}};
    vlaggen_json(j, e, EMAIL_VLAGGEN);
    return j;
}

Json klantlocatie_json(const KlantLocatie& l) {
    Json j = {{"LocatieID", l.LocatieID},
              {"_key", l._key},
              {"AfstandEnkeleReis", l.AfstandEnkeleReis},
              {"Email", l.Email},
              {"Opmerkingen", l.Opmerkingen}};
    teksten_json(j, l, LOCATIE_TEKSTEN);
    vlaggen_json(j, l, LOCATIE_VLAGGEN);
    return j;
}

Json klantcontact_json(const KlantContact& c) {
    Json j = {{"ContactID", c.ContactID}, {"Opmerkingen", c.Opmerkingen}, {"Locaties", c.Locaties}};
    teksten_json(j, c, CONTACT_TEKSTEN);
    return j;
}

namespace {

// The records of a JSON array: entries that are not objects are skipped, and so is every
// entry for which `maak` gives nothing. A value that is not an array gives no list at all.
template <class T, class F>
std::optional<std::vector<T>> lijst_uit_json(const Json& v, F maak) {
    if (!v.is_array()) return std::nullopt;
    std::vector<T> uit;
    for (const auto& o : v)
        if (o.is_object())
            if (std::optional<T> r = maak(o)) uit.push_back(std::move(*r));
    return uit;
}

}  // namespace

// Entries are not tested for content: an object with an empty address still gives a record, unlike
// in locaties_uit_json.
std::optional<std::vector<KlantEmail>> emails_uit_json(const Json& v) {
    return lijst_uit_json<KlantEmail>(v, [](const Json& o) {
        KlantEmail e{.UniquePK = id_veld(o, "UniquePK"),
                     .Email = tekst_schoon(o, "Email"),
                     .VolledigeNaam = tekst_schoon(o, "VolledigeNaam")};
        vlaggen_uit(o, e, EMAIL_VLAGGEN);
        return std::optional(std::move(e));
    });
}

std::optional<std::vector<KlantLocatie>> locaties_uit_json(const Json& v) {
    return lijst_uit_json<KlantLocatie>(v, [](const Json& o) -> std::optional<KlantLocatie> {
        KlantLocatie l;
        l.LocatieID = id_veld(o, "LocatieID");
        l._key = tekst_schoon(o, "_key");
        // Without a key of its own a location gets its number as text, the same form
        // klant_locaties_lezen gives: LocatieID 7 becomes "7". A key that was sent is kept, so a
        // contact's `Locaties` can name a location that has no number yet.
        if (l._key.empty()) l._key = std::to_string(l.LocatieID);
        teksten_uit(o, l, LOCATIE_TEKSTEN);
        l.Email = tekst_schoon(o, "Email");
        // Whole units, never negative: "12,5" is stored as 13 and -3 as 0.
        l.AfstandEnkeleReis = std::max<std::int64_t>(0, afgerond_geheel(getal_veld(o, "AfstandEnkeleReis")));
        l.Opmerkingen = rijk_schoon(tekst_veld(o, "Opmerkingen"));
        vlaggen_uit(o, l, LOCATIE_VLAGGEN);
        // A location is its address: one with only a country, flags or remarks is no location.
        if (l.LocatieNaam.empty() && l.Adres.empty() && l.AdresRegel2.empty() && l.Postcode.empty() &&
            l.Plaats.empty())
            return std::nullopt;
        return l;
    });
}

std::optional<std::vector<KlantContact>> contacten_uit_json(const Json& v) {
    return lijst_uit_json<KlantContact>(v, [](const Json& o) {
        KlantContact c;
        c.ContactID = id_veld(o, "ContactID");
        teksten_uit(o, c, CONTACT_TEKSTEN);
        c.Opmerkingen = rijk_schoon(tekst_veld(o, "Opmerkingen"));
        // Keys are compared as text, so a number 7 is written out as "7" to match a location's
        // `_key`. When the value is no array the contact simply has no locations.
        if (const Json* ls = lid(o, "Locaties"); ls && ls->is_array())
            for (const auto& k : *ls) c.Locaties.push_back(k.is_string() ? k.get<std::string>() : k.dump());
        return std::optional(std::move(c));
    });
}

// ---- Readers from the database.

Uitkomst<std::optional<Json>> klantrij_lezen(Db& db, std::int64_t klant_id) {
    // The selected column names become the JSON keys below, so adding or renaming a column changes
    // the customer's JSON form.
    auto t = tabel_opvragen_id(db,
                               "SELECT KlantID, IsBedrijf, Bedrijfsnaam, VolledigeNaam, Naam, Telefoon_WERK, "
                               "Telefoon_MOBIEL, Telefoon_THUIS, Website, GeboorteDatum, BtwNummer, KvKnummer, "
                               "BankRekeningNr, BankTenNameVan, BurgerServiceNummer, VerzekeraarNaam, PolisNummer, "
                               "DefaultBtwPercentage, IsBtwVerlegd, BetalingsTermijn, StandaardKorting, KortingType, "
                               "Valuta, LanguageID, IsShowCardLinesInclBTW, IsShowNotitieHint, IsShowKlantDETAILS, "
                               "VisibilityFilter, Notities, AdresblokTAV, AdresblokBezorg, GewijzigdOp, GewijzigdDoor "
                               "FROM klanten WHERE KlantID = ?1",
                               klant_id);
    if (!t) return fout(t.error());
    // An unknown customer is an empty optional and not an error, leaving the caller to decide what
    // that means.
    if (t->rows.empty()) return std::optional<Json>{};
    Json k = Json::object();
    for (std::size_t i = 0; i < t->columns.size(); ++i) k[t->columns[i]] = t->rows[0][i];
    return std::optional<Json>{std::move(k)};
}

namespace {

// Runs a statement with the customer number as its one parameter and calls `rij` for every
// row; the first failure of preparing or stepping is the answer.
template <class F>
Uitkomst<void> per_rij(Db& db, std::string_view sql, std::int64_t klant_id, F rij) {
    // `rij` gets the statement itself, standing on the current row, so it has to copy out what it
    // needs before the next step.
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->bind(1, klant_id);
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return {};
        rij(*s);
    }
}

}  // namespace

Uitkomst<std::vector<KlantEmail>> klant_emails_lezen(Db& db, std::int64_t klant_id) {
    std::vector<KlantEmail> uit;
    auto r = per_rij(db,
                     "SELECT UniquePK, Email, VolledigeNaam, IsUseOnFactuurEmail, IsUseOnOfferteEmail, IsShowOnDetail "
                     "FROM klantemail WHERE KlantID = ?1 ORDER BY UniquePK",
                     klant_id, [&](const Stmt& s) {
                         // Columns 0 to 2 are read by hand and the flags follow from 3; the SELECT
                         // above has to keep that order.
                         KlantEmail e{.UniquePK = s.geheel(0), .Email = s.tekst(1), .VolledigeNaam = s.tekst(2)};
                         vlaggen_lezen(s, 3, e, EMAIL_VLAGGEN);
                         uit.push_back(std::move(e));
                     });
    if (!r) return fout(r.error());
    return uit;
}

Uitkomst<std::vector<KlantLocatie>> klant_locaties_lezen(Db& db, std::int64_t klant_id) {
    std::vector<KlantLocatie> uit;
    // The left join keeps a location whose LandID matches no country, and IFNULL then gives an
    // empty country name. An inner join would drop the whole location.
    auto r = per_rij(
        db,
        "SELECT l.LocatieID, l.LocatieNaam, l.Adres, l.AdresRegel2, l.Postcode, l.Plaats, IFNULL(la.Landnaam, ''), "
        "l.AfstandEnkeleReis, l.Email, l.Opmerkingen, l.IsHoofdLocatie, l.IsFactuurAdres, l.IsBezorgAdres, "
        "l.IsOfferteAdres, l.IsOrderAdres FROM klantlocaties l LEFT JOIN landen la ON la.ID = l.LandID "
        "WHERE l.KlantID = ?1 ORDER BY l.LocatieID",
        klant_id, [&](const Stmt& s) {
            KlantLocatie l;
            l.LocatieID = s.geheel(0);
            // Must be written the same way as the keys in a contact's `Locaties`, which are also
            // made from the LocatieID, or the links would not match.
            l._key = std::to_string(l.LocatieID);
            teksten_lezen(s, 1, l, LOCATIE_TEKSTEN);
            l.AfstandEnkeleReis = s.geheel(7);
            l.Email = s.tekst(8);
            l.Opmerkingen = s.tekst(9);
            vlaggen_lezen(s, 10, l, LOCATIE_VLAGGEN);
            uit.push_back(std::move(l));
        });
    if (!r) return fout(r.error());
    return uit;
}

// Works in two passes, first the contacts and then their links to locations. One joined query
// would repeat a contact for each of its locations.
Uitkomst<std::vector<KlantContact>> klant_contacten_lezen(Db& db, std::int64_t klant_id) {
    std::vector<KlantContact> uit;
    // Maps a ContactID to its index in `uit`. An index stays right when the vector grows and moves
    // its elements, where a pointer would not.
    std::unordered_map<std::int64_t, std::size_t> plek;
    auto r = per_rij(
        db,
        "SELECT k.ContactID, k.ContactNaam, k.FunctieOmschrijving, k.Adres, k.Postcode, k.Plaats, "
        "IFNULL(la.Landnaam, ''), k.ContactEmail, k.ContactEmailExtra, k.ContactTelefoon, k.ContactTelefoonExtra, "
        "k.Opmerkingen FROM klantcontacten k LEFT JOIN landen la ON la.ID = k.LandID WHERE k.KlantID = ?1 "
        "ORDER BY k.ContactID",
        klant_id, [&](const Stmt& s) {
            KlantContact c;
            c.ContactID = s.geheel(0);
            teksten_lezen(s, 1, c, CONTACT_TEKSTEN);
            c.Opmerkingen = s.tekst(11);
            plek[c.ContactID] = uit.size();
            uit.push_back(std::move(c));
        });
    if (!r) return fout(r.error());
    // The links in ascending LocatieID order, so `Locaties` lists its keys in that order.
    r = per_rij(db,
                "SELECT ContactID, LocatieID FROM klantlocatiecontacten WHERE KlantID = ?1 ORDER BY LocatieID, ContactID",
                klant_id, [&](const Stmt& s) {
                    // A link whose contact was not read in the first pass is skipped.
                    if (auto it = plek.find(s.geheel(0)); it != plek.end())
                        uit[it->second].Locaties.push_back(std::to_string(s.geheel(1)));
                });
    if (!r) return fout(r.error());
    return uit;
}

std::string klant_bestaat_niet(std::int64_t klant_id) {
    return tekst_format(BESTAAT_NIET, {{"id", std::to_string(klant_id)}});
}

// Reads the customer row first, so an unknown number ends with an empty optional before the lists
// are queried. Any failed read fails the whole answer; a partial customer is not returned.
Uitkomst<std::optional<Json>> klant_antwoord(Db& db, std::int64_t klant_id) {
    auto k = klantrij_lezen(db, klant_id);
    if (!k) return fout(k.error());
    if (!*k) return std::optional<Json>{};
    auto e = klant_emails_lezen(db, klant_id);
    if (!e) return fout(e.error());
    auto l = klant_locaties_lezen(db, klant_id);
    if (!l) return fout(l.error());
    auto c = klant_contacten_lezen(db, klant_id);
    if (!c) return fout(c.error());
    // The lists start as empty arrays, so a customer without e-mails, locations or contacts still
    // has all three keys.
    Json a = {{"klant", std::move(**k)}, {"emails", Json::array()}, {"locaties", Json::array()},
              {"contacten", Json::array()}};
    for (const auto& x : *e) a["emails"].push_back(klantemail_json(x));
    for (const auto& x : *l) a["locaties"].push_back(klantlocatie_json(x));
    for (const auto& x : *c) a["contacten"].push_back(klantcontact_json(x));
    // Computed before `versie` is added, so the stamp covers the content and not itself. It is
    // taken over the lists as well, which makes the fixed ORDER BY in the readers matter: a
    // different row order would be different input for an unchanged customer.
    std::string versie = versie_stempel(a);
    a["versie"] = std::move(versie);
    return std::optional<Json>{std::move(a)};
}

// ---- Address fields.

Json klant_adresvelden(const Json& klant, const KlantLocatie* factuur, const KlantLocatie* bezorg) {
    // Starts from a copy of the customer, so its other fields remain and existing keys with the
    // names below are overwritten. Anything but an object starts empty.
    Json v = klant.is_object() ? klant : Json::object();
    // Stands in for a missing invoice location and has to outlive the references below. Without a
    // delivery location the invoice address is used for delivery too; with neither, all address
    // fields are set to empty text, so no old value is left behind.
    const KlantLocatie leeg;
    const KlantLocatie& f = factuur ? *factuur : leeg;
    const KlantLocatie& b = bezorg ? *bezorg : f;
    v["Afdeling"] = f.LocatieNaam;
    v["Adres"] = f.Adres;
    v["AdresRegel2"] = f.AdresRegel2;
    v["Postcode"] = f.Postcode;
    v["Woonplaats"] = f.Plaats;
    v["Land"] = f.Land;
    v["BezorgAdres"] = b.Adres;
    v["BezorgAdresRegel2"] = b.AdresRegel2;
    v["BezorgPostcode"] = b.Postcode;
    v["BezorgWoonplaats"] = b.Plaats;
    v["BezorgLand"] = b.Land;
    return v;
}

// Joins the addresses marked for invoices with commas, and falls back to all addresses when that
// gives nothing. With A marked and B not, the answer is "A"; with neither marked it is "A,B"; an
// empty list gives empty text.
std::string klant_factuuremail(const std::vector<KlantEmail>& adressen) {
    auto samen = [&](bool alleen_factuur) {
        std::string uit;
        for (const auto& a : adressen) {
            if (alleen_factuur && !a.IsUseOnFactuurEmail) continue;
            // The comma is added only once there is text, so the result does not begin with one.
            if (!uit.empty()) uit += ',';
            uit += a.Email;
        }
        return uit;
    };
    std::string uit = samen(true);
    return uit.empty() ? samen(false) : uit;
}

}  // namespace vz
