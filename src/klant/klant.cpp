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

const Json* lid(const Json& o, std::string_view sleutel) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(sleutel);
    return it == o.end() ? nullptr : &*it;
}

std::string tekst_schoon(const Json& o, std::string_view sleutel) { return bijgeknipt(tekst_veld(o, sleutel)); }

std::int64_t id_veld(const Json& o, std::string_view sleutel) { return afgekapt_geheel(getal_veld(o, sleutel)); }

std::int64_t grens(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

}  // namespace

std::string bijgeknipt(std::string_view s) { return std::string(witruimte_bijknippen(s)); }

std::string tekst_veld(const Json& o, std::string_view sleutel) {
    const Json* v = lid(o, sleutel);
    if (!v) return {};
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number()) return v->dump();
    return {};
}

double getal_veld(const Json& o, std::string_view sleutel) {
    const Json* v = lid(o, sleutel);
    if (!v) return 0;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_number()) return v->get<double>();
    if (!v->is_string()) return 0;
    std::string t = v->get<std::string>();
    for (char& c : t)
        if (c == ',') c = '.';
    std::string_view k = witruimte_bijknippen(t);
    if (!k.empty() && k.front() == '+') k.remove_prefix(1);
    double uit = 0;
    auto [p, ec] = std::from_chars(k.data(), k.data() + k.size(), uit);
    if (ec != std::errc() || p != k.data() + k.size() || k.empty()) return 0;
    return uit;
}

bool vlag_veld(const Json& o, std::string_view sleutel) {
    const Json* v = lid(o, sleutel);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    if (!v->is_string()) return false;
    const auto& t = v->get_ref<const std::string&>();
    if (t == "1") return true;
    if (t.size() != 4) return false;
    std::string k;
    for (char c : t) k += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return k == "true";
}

std::int64_t afgekapt_geheel(double v) { return grens(std::trunc(v)); }
std::int64_t afgerond_geheel(double v) { return grens(std::round(v)); }

Json klantemail_json(const KlantEmail& e) {
    return {{"UniquePK", e.UniquePK},
            {"Email", e.Email},
            {"VolledigeNaam", e.VolledigeNaam},
            {"IsUseOnFactuurEmail", e.IsUseOnFactuurEmail ? 1 : 0},
            {"IsUseOnOfferteEmail", e.IsUseOnOfferteEmail ? 1 : 0},
            {"IsShowOnDetail", e.IsShowOnDetail ? 1 : 0}};
}

Json klantlocatie_json(const KlantLocatie& l) {
    return {{"LocatieID", l.LocatieID},
            {"_key", l._key},
            {"LocatieNaam", l.LocatieNaam},
            {"Adres", l.Adres},
            {"AdresRegel2", l.AdresRegel2},
            {"Postcode", l.Postcode},
            {"Plaats", l.Plaats},
            {"Land", l.Land},
            {"AfstandEnkeleReis", l.AfstandEnkeleReis},
            {"Email", l.Email},
            {"Opmerkingen", l.Opmerkingen},
            {"IsHoofdLocatie", l.IsHoofdLocatie ? 1 : 0},
            {"IsFactuurAdres", l.IsFactuurAdres ? 1 : 0},
            {"IsBezorgAdres", l.IsBezorgAdres ? 1 : 0},
            {"IsOfferteAdres", l.IsOfferteAdres ? 1 : 0},
            {"IsOrderAdres", l.IsOrderAdres ? 1 : 0}};
}

Json klantcontact_json(const KlantContact& c) {
    return {{"ContactID", c.ContactID},
            {"ContactNaam", c.ContactNaam},
            {"FunctieOmschrijving", c.FunctieOmschrijving},
            {"Adres", c.Adres},
            {"Postcode", c.Postcode},
            {"Plaats", c.Plaats},
            {"Land", c.Land},
            {"ContactEmail", c.ContactEmail},
            {"ContactEmailExtra", c.ContactEmailExtra},
            {"ContactTelefoon", c.ContactTelefoon},
            {"ContactTelefoonExtra", c.ContactTelefoonExtra},
            {"Opmerkingen", c.Opmerkingen},
            {"Locaties", c.Locaties}};
}

std::optional<std::vector<KlantEmail>> emails_uit_json(const Json& v) {
    if (!v.is_array()) return std::nullopt;
    std::vector<KlantEmail> uit;
    for (const auto& o : v) {
        if (!o.is_object()) continue;
        uit.push_back({.UniquePK = id_veld(o, "UniquePK"),
                       .Email = tekst_schoon(o, "Email"),
                       .VolledigeNaam = tekst_schoon(o, "VolledigeNaam"),
                       .IsUseOnFactuurEmail = vlag_veld(o, "IsUseOnFactuurEmail"),
                       .IsUseOnOfferteEmail = vlag_veld(o, "IsUseOnOfferteEmail"),
                       .IsShowOnDetail = vlag_veld(o, "IsShowOnDetail")});
    }
    return uit;
}

std::optional<std::vector<KlantLocatie>> locaties_uit_json(const Json& v) {
    if (!v.is_array()) return std::nullopt;
    std::vector<KlantLocatie> uit;
    for (const auto& o : v) {
        if (!o.is_object()) continue;
        KlantLocatie l;
        l.LocatieID = id_veld(o, "LocatieID");
        l._key = tekst_schoon(o, "_key");
        if (l._key.empty()) l._key = std::to_string(l.LocatieID);
        l.LocatieNaam = tekst_schoon(o, "LocatieNaam");
        l.Adres = tekst_schoon(o, "Adres");
        l.AdresRegel2 = tekst_schoon(o, "AdresRegel2");
        l.Postcode = tekst_schoon(o, "Postcode");
        l.Plaats = tekst_schoon(o, "Plaats");
        l.Land = tekst_schoon(o, "Land");
        l.Email = tekst_schoon(o, "Email");
        l.AfstandEnkeleReis = std::max<std::int64_t>(0, afgerond_geheel(getal_veld(o, "AfstandEnkeleReis")));
        l.Opmerkingen = rijk_schoon(tekst_veld(o, "Opmerkingen"));
        l.IsHoofdLocatie = vlag_veld(o, "IsHoofdLocatie");
        l.IsFactuurAdres = vlag_veld(o, "IsFactuurAdres");
        l.IsBezorgAdres = vlag_veld(o, "IsBezorgAdres");
        l.IsOfferteAdres = vlag_veld(o, "IsOfferteAdres");
        l.IsOrderAdres = vlag_veld(o, "IsOrderAdres");
        // A location is its address: one with only a country, flags or remarks is no location.
        if (l.LocatieNaam.empty() && l.Adres.empty() && l.AdresRegel2.empty() && l.Postcode.empty() &&
            l.Plaats.empty())
            continue;
        uit.push_back(std::move(l));
    }
    return uit;
}

std::optional<std::vector<KlantContact>> contacten_uit_json(const Json& v) {
    if (!v.is_array()) return std::nullopt;
    std::vector<KlantContact> uit;
    for (const auto& o : v) {
        if (!o.is_object()) continue;
        KlantContact c;
        c.ContactID = id_veld(o, "ContactID");
        c.ContactNaam = tekst_schoon(o, "ContactNaam");
        c.FunctieOmschrijving = tekst_schoon(o, "FunctieOmschrijving");
        c.Adres = tekst_schoon(o, "Adres");
        c.Postcode = tekst_schoon(o, "Postcode");
        c.Plaats = tekst_schoon(o, "Plaats");
        c.Land = tekst_schoon(o, "Land");
        c.ContactEmail = tekst_schoon(o, "ContactEmail");
        c.ContactEmailExtra = tekst_schoon(o, "ContactEmailExtra");
        c.ContactTelefoon = tekst_schoon(o, "ContactTelefoon");
        c.ContactTelefoonExtra = tekst_schoon(o, "ContactTelefoonExtra");
        c.Opmerkingen = rijk_schoon(tekst_veld(o, "Opmerkingen"));
        if (const Json* ls = lid(o, "Locaties"); ls && ls->is_array())
            for (const auto& k : *ls) c.Locaties.push_back(k.is_string() ? k.get<std::string>() : k.dump());
        uit.push_back(std::move(c));
    }
    return uit;
}

// ---- Readers from the database.

Uitkomst<std::optional<Json>> klantrij_lezen(Db& db, std::int64_t klant_id) {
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
    if (t->rows.empty()) return std::optional<Json>{};
    Json k = Json::object();
    for (std::size_t i = 0; i < t->columns.size(); ++i) k[t->columns[i]] = t->rows[0][i];
    return std::optional<Json>{std::move(k)};
}

Uitkomst<std::vector<KlantEmail>> klant_emails_lezen(Db& db, std::int64_t klant_id) {
    auto s = db.prepare(
        "SELECT UniquePK, Email, VolledigeNaam, IsUseOnFactuurEmail, IsUseOnOfferteEmail, IsShowOnDetail "
        "FROM klantemail WHERE KlantID = ?1 ORDER BY UniquePK");
    if (!s) return fout(s.error());
    s->bind(1, klant_id);
    std::vector<KlantEmail> uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        uit.push_back({.UniquePK = s->geheel(0),
                       .Email = s->tekst(1),
                       .VolledigeNaam = s->tekst(2),
                       .IsUseOnFactuurEmail = s->geheel(3) == 1,
                       .IsUseOnOfferteEmail = s->geheel(4) == 1,
                       .IsShowOnDetail = s->geheel(5) == 1});
    }
    return uit;
}

Uitkomst<std::vector<KlantLocatie>> klant_locaties_lezen(Db& db, std::int64_t klant_id) {
    auto s = db.prepare(
        "SELECT l.LocatieID, l.LocatieNaam, l.Adres, l.AdresRegel2, l.Postcode, l.Plaats, IFNULL(la.Landnaam, ''), "
        "l.AfstandEnkeleReis, l.Email, l.Opmerkingen, l.IsHoofdLocatie, l.IsFactuurAdres, l.IsBezorgAdres, "
        "l.IsOfferteAdres, l.IsOrderAdres FROM klantlocaties l LEFT JOIN landen la ON la.ID = l.LandID "
        "WHERE l.KlantID = ?1 ORDER BY l.LocatieID");
    if (!s) return fout(s.error());
    s->bind(1, klant_id);
    std::vector<KlantLocatie> uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        KlantLocatie l;
        l.LocatieID = s->geheel(0);
        l._key = std::to_string(l.LocatieID);
        l.LocatieNaam = s->tekst(1);
        l.Adres = s->tekst(2);
        l.AdresRegel2 = s->tekst(3);
        l.Postcode = s->tekst(4);
        l.Plaats = s->tekst(5);
        l.Land = s->tekst(6);
        l.AfstandEnkeleReis = s->geheel(7);
        l.Email = s->tekst(8);
        l.Opmerkingen = s->tekst(9);
        l.IsHoofdLocatie = s->geheel(10) == 1;
        l.IsFactuurAdres = s->geheel(11) == 1;
        l.IsBezorgAdres = s->geheel(12) == 1;
        l.IsOfferteAdres = s->geheel(13) == 1;
        l.IsOrderAdres = s->geheel(14) == 1;
        uit.push_back(std::move(l));
    }
    return uit;
}

Uitkomst<std::vector<KlantContact>> klant_contacten_lezen(Db& db, std::int64_t klant_id) {
    std::vector<KlantContact> uit;
    std::unordered_map<std::int64_t, std::size_t> plek;
    {
        auto s = db.prepare(
            "SELECT k.ContactID, k.ContactNaam, k.FunctieOmschrijving, k.Adres, k.Postcode, k.Plaats, "
            "IFNULL(la.Landnaam, ''), k.ContactEmail, k.ContactEmailExtra, k.ContactTelefoon, k.ContactTelefoonExtra, "
            "k.Opmerkingen FROM klantcontacten k LEFT JOIN landen la ON la.ID = k.LandID WHERE k.KlantID = ?1 "
            "ORDER BY k.ContactID");
        if (!s) return fout(s.error());
        s->bind(1, klant_id);
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            KlantContact c;
            c.ContactID = s->geheel(0);
            c.ContactNaam = s->tekst(1);
            c.FunctieOmschrijving = s->tekst(2);
            c.Adres = s->tekst(3);
            c.Postcode = s->tekst(4);
            c.Plaats = s->tekst(5);
            c.Land = s->tekst(6);
            c.ContactEmail = s->tekst(7);
            c.ContactEmailExtra = s->tekst(8);
            c.ContactTelefoon = s->tekst(9);
            c.ContactTelefoonExtra = s->tekst(10);
            c.Opmerkingen = s->tekst(11);
            plek[c.ContactID] = uit.size();
            uit.push_back(std::move(c));
        }
    }
    auto s = db.prepare(
        "SELECT ContactID, LocatieID FROM klantlocatiecontacten WHERE KlantID = ?1 ORDER BY LocatieID, ContactID");
    if (!s) return fout(s.error());
    s->bind(1, klant_id);
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        if (auto it = plek.find(s->geheel(0)); it != plek.end())
            uit[it->second].Locaties.push_back(std::to_string(s->geheel(1)));
    }
    return uit;
}

std::string klant_bestaat_niet(std::int64_t klant_id) {
    return tekst_format(BESTAAT_NIET, {{"id", std::to_string(klant_id)}});
}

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
    Json a = {{"klant", std::move(**k)}, {"emails", Json::array()}, {"locaties", Json::array()},
              {"contacten", Json::array()}};
    for (const auto& x : *e) a["emails"].push_back(klantemail_json(x));
    for (const auto& x : *l) a["locaties"].push_back(klantlocatie_json(x));
    for (const auto& x : *c) a["contacten"].push_back(klantcontact_json(x));
    std::string versie = versie_stempel(a);
    a["versie"] = std::move(versie);
    return std::optional<Json>{std::move(a)};
}

// ---- Address fields.

Json klant_adresvelden(const Json& klant, const KlantLocatie* factuur, const KlantLocatie* bezorg) {
    Json v = klant.is_object() ? klant : Json::object();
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

std::string klant_factuuremail(const std::vector<KlantEmail>& adressen) {
    auto samen = [&](bool alleen_factuur) {
        std::string uit;
        for (const auto& a : adressen) {
            if (alleen_factuur && !a.IsUseOnFactuurEmail) continue;
            if (!uit.empty()) uit += ',';
            uit += a.Email;
        }
        return uit;
    };
    std::string uit = samen(true);
    return uit.empty() ? samen(false) : uit;
}

}  // namespace vz
