#include "uitwisselimport/koppelen.h"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "kern/taal.h"
#include "kern/utf8.h"
#include "klant/klant.h"
#include "uitwissel/importcel.h"
#include "uitwissel/importregels.h"
#include "uitwisselimport/celomzetting.h"

namespace vz {

namespace {

constexpr Drietal NAAM_VAKER{"Er zijn {n} klanten met deze naam; geen ervan wordt bijgewerkt",
                             "There are {n} customers with this name; none of them is updated",
                             "Es gibt {n} Kunden mit diesem Namen; keiner wird aktualisiert"};
constexpr Drietal MEER_BESTAAND{"Meer bestaande met hetzelfde {k}; de eerste wordt gebruikt",
                                "Several existing records with the same {k}; the first is used",
                                "Mehrere vorhandene mit derselben {k}; der erste wird verwendet"};
constexpr Drietal ANDERS_BESTAAND{
    "Zelfde {m} als een bestaande klant, maar anders: {a}. Voorgesteld als nieuwe klant; kies Bijwerken als het "
    "dezelfde klant is.",
    "Same {m} as an existing customer, but different: {a}. Proposed as a new customer; choose Update if it is the "
    "same customer.",
    "Gleiche {m} wie ein vorhandener Kunde, aber anders: {a}. Als neuer Kunde vorgeschlagen; wählen Sie "
    "Aktualisieren, wenn es derselbe Kunde ist."};
constexpr Drietal ZELFDE_RIJ{"Zelfde {k} als rij {r}", "Same {k} as row {r}", "Gleiche {k} wie Zeile {r}"};
constexpr Drietal ANDERS_RIJ{"Zelfde {m} als rij {r}, maar anders: {a}; daarom geen dubbele rij",
                             "Same {m} as row {r}, but different: {a}; so not a duplicate row",
                             "Gleiche {m} wie Zeile {r}, aber anders: {a}; daher keine doppelte Zeile"};

// Aliases of country codes, tried after the names and codes of the countries table.
constexpr std::pair<std::string_view, std::string_view> ALIASSEN[] = {
    {"nl", "netherlands"},      {"nl", "the netherlands"},     {"nl", "holland"},
    {"nl", "niederlande"},      {"nl", "nederland"},           {"nl", "pays-bas"},
    {"nl", "nld"},              {"be", "belgium"},             {"be", "belgie"},
    {"be", "belgien"},          {"be", "belgique"},            {"be", "bel"},
    {"de", "germany"},          {"de", "deutschland"},         {"de", "duitsland"},
    {"de", "allemagne"},        {"de", "deu"},                 {"de", "ger"},
    {"fr", "france"},           {"fr", "frankrijk"},           {"fr", "frankreich"},
    {"lu", "luxemburg"},        {"lu", "luxembourg"},          {"gb", "united kingdom"},
    {"gb", "groot-brittannie"}, {"gb", "verenigd koninkrijk"}, {"gb", "uk"},
    {"gb", "engeland"},         {"es", "spanje"},              {"es", "spain"},
    {"es", "spanien"},          {"it", "italie"},              {"it", "italy"},
    {"it", "italien"},          {"at", "oostenrijk"},          {"at", "austria"},
    {"at", "osterreich"},       {"ch", "zwitserland"},         {"ch", "switzerland"},
    {"ch", "schweiz"},          {"dk", "denemarken"},          {"dk", "denmark"},
    {"dk", "danemark"},         {"pl", "polen"},               {"pl", "poland"},
    {"us", "verenigde staten"}, {"us", "united states"},       {"us", "usa"},
};

struct Kenmerk {
    std::string soort, waarde;
};
using Kenmerken = std::vector<Kenmerk>;

constexpr std::string_view SOORTEN_NAAM_POSTCODE[] = {"klantnummer", "btwnummer", "kvk"};
constexpr std::string_view SOORTEN_NAAM[] = {"klantnummer", "btwnummer", "kvk", "email", "postcode"};

std::string klein(std::string_view s) { return naar_kleine_letters(witruimte_bijknippen(s)); }

// Runs of white space as one blank, trimmed, lower case.
std::string omschrijving_vorm(std::string_view s) {
    std::string uit;
    bool wit = false;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t p = i;
        const char32_t c = utf8_volgende(s, i);
        if (is_witruimte(c)) {
            wit = true;
            continue;
        }
        if (wit && !uit.empty()) uit += ' ';
        wit = false;
        uit.append(s.substr(p, i - p));
    }
    return naar_kleine_letters(uit);
}

std::string eerste_regel(std::string_view s) {
    s = s.substr(0, s.find('\n'));
    if (s.ends_with('\r')) s.remove_suffix(1);
    return std::string(s);
}

std::string sleuteltekst(std::string_view soort, std::string_view waarde) {
    std::string k(soort);
    k += '\x1f';
    k += waarde;
    return k;
}

// Stored records by key, each listed once per key, in reading order.
struct BestaandIndex {
    std::unordered_map<std::string, std::vector<std::int64_t>> sleutels;
    std::unordered_map<std::int64_t, std::string> namen;

    void toevoegen(std::string_view soort, std::string_view waarde, std::int64_t id) {
        if (waarde.empty()) return;
        auto& lijst = sleutels[sleuteltekst(soort, waarde)];
        if (std::ranges::find(lijst, id) == lijst.end()) lijst.push_back(id);
    }
    const std::vector<std::int64_t>* zoeken(const Koppelsleutel& k) const {
        auto it = sleutels.find(sleuteltekst(k.soort, k.waarde));
        return it == sleutels.end() ? nullptr : &it->second;
    }
};

Uitkomst<BestaandIndex> producten_index(Db& db) {
    BestaandIndex ix;
    auto s = db.prepare("SELECT ProductID, ProductCode, Omschrijving FROM producten ORDER BY ProductID");
    if (!s) return fout(s.error());
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        const std::int64_t id = s->geheel(0);
        const std::string code(witruimte_bijknippen(s->tekst_zicht(1)));
        const std::string omschrijving = s->tekst(2);
        ix.namen[id] = code.empty() ? eerste_regel(omschrijving) : code + " \u00b7 " + eerste_regel(omschrijving);
        if (!code.empty()) ix.toevoegen("code", naar_kleine_letters(code), id);
        else ix.toevoegen("omschrijving", omschrijving_vorm(omschrijving), id);
    }
    return ix;
}

Uitkomst<BestaandIndex> klanten_index(Db& db) {
    BestaandIndex ix;
    std::unordered_map<std::int64_t, std::string> gevouwen;  // KlantID -> folded Naam
    {
        auto s = db.prepare("SELECT KlantID, Naam, BtwNummer, KvKnummer FROM klanten WHERE KlantID > 0 ORDER BY KlantID");
        if (!s) return fout(s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            const std::int64_t id = s->geheel(0);
            std::string naam = s->tekst(1);
            ix.toevoegen("klantnummer", std::to_string(id), id);
            ix.toevoegen("btwnummer", vergelijkvorm(s->tekst_zicht(2)), id);
            ix.toevoegen("kvk", vergelijkvorm(s->tekst_zicht(3)), id);
            std::string v = vergelijkvorm(naam);
            ix.toevoegen("naam", v, id);
            gevouwen.emplace(id, std::move(v));
            ix.namen.emplace(id, std::move(naam));
        }
    }
    {
        auto s = db.prepare("SELECT KlantID, Email FROM klantemail");
        if (!s) return fout(s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            const std::int64_t id = s->geheel(0);
            if (ix.namen.contains(id)) ix.toevoegen("email", klein(s->tekst_zicht(1)), id);
        }
    }
    {
        auto s = db.prepare("SELECT KlantID, Postcode FROM klantlocaties");
        if (!s) return fout(s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            auto it = gevouwen.find(s->geheel(0));
            if (it != gevouwen.end()) ix.toevoegen("naam+postcode", it->second + "|" + vergelijkvorm(s->tekst_zicht(1)), it->first);
        }
    }
    return ix;
}

const std::string& tekst_van(const Json& w, std::string_view sleutel) {
    static const std::string leeg;
    auto it = w.find(sleutel);
    return it != w.end() && it->is_string() ? it->get_ref<const std::string&>() : leeg;
}

std::optional<std::string> klantnummer_van(const Json& w) {
    auto it = w.find("klantnummer");
    if (it == w.end() || !it->is_number()) return std::nullopt;
    return std::to_string(afgekapt_geheel(it->get<double>()));
}

std::vector<Koppelsleutel> rij_sleutels(ImportSoort soort, const ImportRijControle& rij) {
    std::vector<Koppelsleutel> uit;
    const Json& w = rij.waarden;
    if (soort == ImportSoort::producten) {
        if (w.contains("code")) uit.push_back({"code", naar_kleine_letters(tekst_van(w, "code"))});
        else if (w.contains("omschrijving")) uit.push_back({"omschrijving", omschrijving_vorm(tekst_van(w, "omschrijving"))});
        return uit;
    }
    if (auto n = klantnummer_van(w)) uit.push_back({"klantnummer", *n});
    for (const char* s : {"btwnummer", "kvk"})
        if (std::string v = vergelijkvorm(tekst_van(w, s)); !v.empty()) uit.push_back({s, std::move(v)});
    if (auto e = w.find("email"); e != w.end()) email_sleutels_toevoegen(uit, *e);
    if (std::string naam = vergelijkvorm(rij.naam); !naam.empty()) {
        if (w.contains("postcode")) uit.push_back({"naam+postcode", naam + "|" + vergelijkvorm(tekst_van(w, "postcode"))});
        uit.push_back({"naam", std::move(naam)});
    }
    return uit;
}

Kenmerken rij_kenmerken(const ImportRijControle& rij) {
    Kenmerken uit;
    const Json& w = rij.waarden;
    if (auto n = klantnummer_van(w)) uit.push_back({"klantnummer", *n});
    for (const char* s : {"btwnummer", "kvk"})
        if (std::string v = vergelijkvorm(tekst_van(w, s)); !v.empty()) uit.push_back({s, std::move(v)});
    if (auto e = w.find("email"); e != w.end() && e->is_array())
        for (const Json& a : *e)
            if (a.is_string()) uit.push_back({"email", naar_kleine_letters(a.get_ref<const std::string&>())});
    if (std::string p = vergelijkvorm(tekst_van(w, "postcode")); !p.empty()) uit.push_back({"postcode", std::move(p)});
    return uit;
}

Uitkomst<Kenmerken> klant_kenmerken(Db& db, std::int64_t id) {
    Kenmerken uit{{"klantnummer", std::to_string(id)}};
    {
        auto s = db.prepare("SELECT BtwNummer, KvKnummer FROM klanten WHERE KlantID = ?1");
        if (!s) return fout(s.error());
        s->bind(1, id);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r)
            for (int c : {0, 1})
                if (std::string v = vergelijkvorm(s->tekst_zicht(c)); !v.empty())
                    uit.push_back({c == 0 ? "btwnummer" : "kvk", std::move(v)});
    }
    for (auto [sql, soort] : {std::pair<const char*, const char*>{"SELECT Email FROM klantemail WHERE KlantID = ?1", "email"},
                              {"SELECT Postcode FROM klantlocaties WHERE KlantID = ?1", "postcode"}}) {
        auto s = db.prepare(sql);
        if (!s) return fout(s.error());
        s->bind(1, id);
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            std::string v = std::string_view(soort) == "email" ? klein(s->tekst_zicht(0)) : vergelijkvorm(s->tekst_zicht(0));
            if (!v.empty()) uit.push_back({soort, std::move(v)});
        }
    }
    return uit;
}

// The labels of the kinds in which both lists have values and none is shared, joined by ", ".
std::string verschillen(const Kenmerken& rij, const Kenmerken& ander, std::span<const std::string_view> soorten) {
    std::string uit;
    for (std::string_view soort : soorten) {
        bool rij_heeft = false, ander_heeft = false, gedeeld = false;
        for (const Kenmerk& a : rij) {
            if (a.soort != soort) continue;
            rij_heeft = true;
            for (const Kenmerk& b : ander)
                if (b.soort == soort && b.waarde == a.waarde) gedeeld = true;
        }
        for (const Kenmerk& b : ander) ander_heeft |= b.soort == soort;
        if (rij_heeft && ander_heeft && !gedeeld) {
            if (!uit.empty()) uit += ", ";
            uit += sleutel_label(soort);
        }
    }
    return uit;
}

std::span<const std::string_view> vergelijk_soorten(std::string_view sleutel) {
    if (sleutel == "naam+postcode") return SOORTEN_NAAM_POSTCODE;
    return SOORTEN_NAAM;
}

bool is_naamsleutel(std::string_view s) { return s == "naam" || s == "naam+postcode"; }

}  // namespace

Uitkomst<Landinstelling> landinstelling_lezen(Db& db) {
    Landinstelling uit;
    auto& namen = uit.landen.namen;
    {
        auto s = db.prepare("SELECT Landnaam, IFNULL(CountryLetterCode, '') FROM landen");
        if (!s) return fout(s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            std::string naam = s->tekst(0);
            const std::string_view code = witruimte_bijknippen(s->tekst_zicht(1));
            namen[vergelijkvorm(naam)] = naam;
            if (!code.empty()) namen.try_emplace(vergelijkvorm(code), naam);
            if (code.size() == 2 && (code[0] | 0x20) == 'n' && (code[1] | 0x20) == 'l') uit.landen.nederland = naam;
        }
    }
    if (!namen.empty())
        for (const auto& [code, alias] : ALIASSEN)
            if (auto it = namen.find(vergelijkvorm(code)); it != namen.end()) namen.try_emplace(vergelijkvorm(alias), it->second);
    // No company, or a read that fails, leaves the default country empty.
    if (auto s = db.prepare("SELECT Land FROM company ORDER BY CompanyID LIMIT 1")) {
        auto r = s->stap();
        if (r && *r && !s->is_null(0)) uit.standaard = land_zoeken(uit.landen, s->tekst_zicht(0)).value_or("");
    }
    return uit;
}

void email_sleutels_toevoegen(std::vector<Koppelsleutel>& sleutels, const Json& adressen) {
    if (!adressen.is_array()) return;
    for (const Json& a : adressen)
        if (a.is_string()) sleutels.push_back({"email", naar_kleine_letters(a.get_ref<const std::string&>())});
}

Uitkomst<std::vector<ImportRijControle>> import_koppelen_bestaand(Db& db, const ImportInvoer& invoer) {
    auto land = landinstelling_lezen(db);
    if (!land) return fout(land.error());
    const bool klanten = invoer.soort == ImportSoort::klanten;
    auto index = klanten ? klanten_index(db) : producten_index(db);
    if (!index) return fout(index.error());

    std::vector<ImportRijControle> uit;
    std::unordered_map<std::string, std::int64_t> eerdere_rijen;
    std::unordered_map<std::int64_t, Kenmerken> eerdere_kenmerken;
    for (const ImportRij& r : importrijen_kiezen(invoer.rijen, invoer.kop)) {
        ImportRijControle rij =
            import_cel_omzetten(invoer.soort, invoer.kolommen, r.nummer, *r.cellen, land->landen, land->standaard);
        const auto sleutels = rij_sleutels(invoer.soort, rij);
        const Kenmerken kenmerken = klanten ? rij_kenmerken(rij) : Kenmerken{};

        // Stored records: the first key that one carries decides.
        for (const Koppelsleutel& k : sleutels) {
            const auto* ids = index->zoeken(k);
            if (!ids) continue;
            if (k.soort == "naam" && ids->size() > 1) {
                rij.letOp.push_back(tekst_format(NAAM_VAKER, {{"n", std::to_string(ids->size())}}));
                break;
            }
            const std::string label = sleutel_label(k.soort);
            if (ids->size() > 1) rij.letOp.push_back(tekst_format(MEER_BESTAAND, {{"k", label}}));
            const std::int64_t id = ids->front();
            rij.gevonden = ImportGevonden{id, index->namen.at(id), label};
            if (is_naamsleutel(k.soort)) {
                auto bestaand = klant_kenmerken(db, id);
                if (!bestaand) return fout(bestaand.error());
                if (std::string a = verschillen(kenmerken, *bestaand, vergelijk_soorten(k.soort)); !a.empty()) {
                    rij.nieuwVoorgesteld = true;
                    rij.letOp.push_back(tekst_format(ANDERS_BESTAAND, {{"m", label}, {"a", a}}));
                }
            }
            break;
        }

        // Earlier rows of the file: the first key one of them had decides.
        for (const Koppelsleutel& k : sleutels) {
            auto it = eerdere_rijen.find(sleuteltekst(k.soort, k.waarde));
            if (it == eerdere_rijen.end()) continue;
            const std::int64_t eerder = it->second;
            const std::string label = sleutel_label(k.soort);
            if (is_naamsleutel(k.soort))
                if (std::string a = verschillen(kenmerken, eerdere_kenmerken[eerder], vergelijk_soorten(k.soort)); !a.empty()) {
                    rij.letOp.push_back(tekst_format(ANDERS_RIJ, {{"m", label}, {"r", std::to_string(eerder)}, {"a", a}}));
                    break;
                }
            rij.eerder = eerder;
            rij.letOp.push_back(tekst_format(ZELFDE_RIJ, {{"k", label}, {"r", std::to_string(eerder)}}));
            break;
        }
        for (const Koppelsleutel& k : sleutels) eerdere_rijen.try_emplace(sleuteltekst(k.soort, k.waarde), rij.rij);
        if (klanten) eerdere_kenmerken.emplace(rij.rij, kenmerken);
        uit.push_back(std::move(rij));
    }
    return uit;
}

}  // namespace vz
