/*
 * Gathers everything a row check needs in memory and then runs the rows past it one by one.
 * landinstelling_lezen fills the country names that the cell conversion uses, and klanten_index or
 * producten_index turns the stored tables into hash maps from key to record id.
 * import_koppelen_bestaand then converts each row, lets rij_sleutels derive its keys and tries
 * those twice: against the stored index and against the keys of the rows before it. Both sides
 * have to build a key in the same form, because a match is plain string equality. A row's own keys
 * are added to the maps after both searches, so that it cannot match itself.
 */
#include "uitwisselimport/koppelen.h"

#include <algorithm>
#include <array>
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
// Used when the match rests on a name key: {m} is the label of that key and {a} the list that
// verschillen returns.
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

using S = Sleutelsoort;
// A customer's (or a row's) values of the kinds a match on a name is compared over.
using Kenmerken = std::vector<Koppelsleutel>;

// Name and postcode already agree here, so only a differing number can still contradict the match;
// a different e-mail address does not.
constexpr Sleutelsoort SOORTEN_NAAM_POSTCODE[] = {S::klantnummer, S::btwnummer, S::kvk};
// A bare name is weak evidence, so a different e-mail address or postcode also counts against it.
constexpr Sleutelsoort SOORTEN_NAAM[] = {S::klantnummer, S::btwnummer, S::kvk, S::email, S::postcode};

std::string klein(std::string_view s) { return naar_kleine_letters(witruimte_bijknippen(s)); }

// Runs of white space as one blank, trimmed, lower case.
std::string omschrijving_vorm(std::string_view s) {
    // A blank is only remembered when white space is met and written when the next visible
    // character arrives. Trailing white space is therefore never written, and the test on an empty
    // result drops leading white space: "  Blue \t Pen " becomes "blue pen".
    std::string uit;
    bool wit = false;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t p = i;
        // utf8_volgende moves i past the whole character, so p keeps its start and the original
        // bytes are copied instead of being encoded again.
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

std::string label(Sleutelsoort s) { return sleutel_label(sleutelsoort_naam(s)); }

// One map per kind, so a key is its value alone.
template <class T>
using PerSoort = std::array<std::unordered_map<std::string, T>, SLEUTELSOORTEN>;

// The stored records that carry one key: most keys belong to one record, so the first is
// kept in place.
struct Treffers {
    // Set by toevoegen when the entry is made; aantal() counts it unconditionally, so an entry
    // must never exist without a record.
    std::int64_t eerste = 0;
    std::vector<std::int64_t> meer;
    std::size_t aantal() const { return 1 + meer.size(); }
};

// One stored record: how it is shown and, for customers, what a match on a name is
// compared with (their VAT and KvK numbers, addresses and postcodes) and the folded name
// their locations' postcodes are keyed with.
struct Bestaand {
    std::string naam;
    Kenmerken kenmerken;
    std::string gevouwen;
};

// Stored records by key, each listed once per key, in reading order, and each record's
// own data, gathered while the tables are read once. One entry per record (not a map per
// item) and maps sized for the records before they fill: ten thousand customers give
// tens of thousands of keys, and every growth of a map is a rehash.
struct BestaandIndex {
    // Every id in here also has an entry in `records`; the lookup with at() in
    // import_koppelen_bestaand depends on it.
    PerSoort<Treffers> sleutels;
    std::unordered_map<std::int64_t, Bestaand> records;

    void reserveren(std::initializer_list<Sleutelsoort> soorten, std::size_t n) {
        records.reserve(n);
        for (Sleutelsoort s : soorten) sleutels[static_cast<std::size_t>(s)].reserve(n);
    }

    // An empty value is no key, otherwise all records that lack a VAT number would match each
    // other. The same record may offer a key twice, as a customer with two locations in one
    // postcode does; it is then still counted once, so that no message about several records
    // appears.
    void toevoegen(Sleutelsoort soort, std::string waarde, std::int64_t id) {
        if (waarde.empty()) return;
        auto [it, nieuw] = sleutels[static_cast<std::size_t>(soort)].try_emplace(std::move(waarde));
        Treffers& t = it->second;
        if (nieuw) t.eerste = id;
        else if (t.eerste != id && std::ranges::find(t.meer, id) == t.meer.end()) t.meer.push_back(id);
    }
    // The pointer refers into the map itself, so it holds only as long as nothing is added to the
    // index.
    const Treffers* zoeken(const Koppelsleutel& k) const {
        const auto& m = sleutels[static_cast<std::size_t>(k.soort)];
        if (m.empty()) return nullptr;  // nothing stored of this kind: no key to hash
        auto it = m.find(k.waarde);
        return it == m.end() ? nullptr : &it->second;
    }
};

// The number of rows `sql` counts, 0 when the count fails (the read after it reports that).
std::size_t aantal_rijen(Db& db, const char* sql) {
    auto s = db.prepare(sql);
    if (!s) return 0;
    auto r = s->stap();
    // The count only sizes the maps, so 0 costs some rehashing and nothing else. A negative value
    // is raised to 0 first, because the cast to an unsigned type would turn it into an enormous
    // reservation.
    return r && *r ? static_cast<std::size_t>(std::max<std::int64_t>(0, s->geheel(0))) : 0;
}

Uitkomst<BestaandIndex> producten_index(Db& db) {
    BestaandIndex ix;
    ix.reserveren({S::code, S::omschrijving}, aantal_rijen(db, "SELECT COUNT(*) FROM producten"));
    // The order makes the lowest ProductID the `eerste` of a key that several products share, so
    // the choice between them is the same on every run.
    auto s = db.prepare("SELECT ProductID, ProductCode, Omschrijving FROM producten ORDER BY ProductID");
    if (!s) return fout(s.error());
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        const std::int64_t id = s->geheel(0);
        const std::string code(witruimte_bijknippen(s->tekst_zicht(1)));
        const std::string omschrijving = s->tekst(2);
        ix.records[id].naam = code.empty() ? std::string(eerste_regel(omschrijving))
                                           : code + " \u00b7 " + std::string(eerste_regel(omschrijving));
        // A product with a code is not findable by its description. With a stored product "A1"
        // described as "Pen", a row that only says "Pen" does not match it; rij_sleutels makes the
        // same choice for rows, so code is compared with code and description with description.
        if (!code.empty()) ix.toevoegen(S::code, naar_kleine_letters(code), id);
        else ix.toevoegen(S::omschrijving, omschrijving_vorm(omschrijving), id);
    }
    return ix;
}

Uitkomst<BestaandIndex> klanten_index(Db& db) {
    BestaandIndex ix;
    // Customers with an id of 0 or lower stay out of the index. The two later reads do not repeat
    // that condition: they skip each address or location whose customer is not in `records`, which
    // is why the customers must be read first.
    ix.reserveren({S::klantnummer, S::btwnummer, S::kvk, S::email, S::naam_postcode, S::naam},
                  aantal_rijen(db, "SELECT COUNT(*) FROM klanten WHERE KlantID > 0"));
    {
        auto s = db.prepare("SELECT KlantID, Naam, BtwNummer, KvKnummer FROM klanten WHERE KlantID > 0 ORDER BY KlantID");
        if (!s) return fout(s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            const std::int64_t id = s->geheel(0);
            // The reference stays valid while the map grows, since an unordered_map does not move
            // its elements on a rehash.
            Bestaand& b = ix.records[id];
            b.naam = s->tekst(1);
            Kenmerken& k = b.kenmerken;
            k.reserve(5);  // number, VAT, KvK, an address, a postcode
            // The number is kept as decimal text, the form klantnummer_van gives for a row:
            // customer 1042 and a cell with 1042 both become "1042".
            k.push_back({S::klantnummer, std::to_string(id)});
            ix.toevoegen(S::klantnummer, k.back().waarde, id);
            for (auto [kolom, soort] : {std::pair{2, S::btwnummer}, {3, S::kvk}}) {
                std::string w = vergelijkvorm(s->tekst_zicht(kolom));
                if (w.empty()) continue;
                ix.toevoegen(soort, w, id);
                k.push_back({soort, std::move(w)});
            }
            // Kept per customer because the location read below needs it for each postcode and
            // would otherwise have to fold the name again.
            b.gevouwen = vergelijkvorm(b.naam);
            ix.toevoegen(S::naam, b.gevouwen, id);
        }
    }
    {
        auto s = db.prepare("SELECT KlantID, Email FROM klantemail");
        if (!s) return fout(s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            auto k = ix.records.find(s->geheel(0));
            if (k == ix.records.end()) continue;
            std::string e = klein(s->tekst_zicht(1));
            if (e.empty()) continue;
            // The address goes into the index as a copy and is moved into the customer's own list
            // afterwards; the other order would index an emptied string.
            ix.toevoegen(S::email, e, k->first);
            k->second.kenmerken.push_back({S::email, std::move(e)});
        }
    }
    {
        auto s = db.prepare("SELECT KlantID, Postcode FROM klantlocaties");
        if (!s) return fout(s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            auto it = ix.records.find(s->geheel(0));
            if (it == ix.records.end()) continue;
            std::string p = vergelijkvorm(s->tekst_zicht(1));
            // A location without a postcode still gets a key, such as "jansen|", which a row with
            // a postcode value that folds to nothing can meet. With a postcode it is
            // "jansen|1234ab". The empty postcode is not stored as a characteristic, so it can
            // never count as a difference.
            ix.toevoegen(S::naam_postcode, it->second.gevouwen + "|" + p, it->first);
            if (!p.empty()) it->second.kenmerken.push_back({S::postcode, std::move(p)});
        }
    }
    return ix;
}

std::optional<std::string> klantnummer_van(const Json& w) {
    auto it = w.find("klantnummer");
    // A value that is not a number gives no key at all, so the row falls through to its next key.
    if (it == w.end() || !it->is_number()) return std::nullopt;
    return std::to_string(afgekapt_geheel(it->get<double>()));
}

// A row's keys, in the order in which they decide: for products the code, else the
// description; for customers number, VAT and KvK numbers, addresses, name + postcode, name.
// For customers also what a match on a name is compared with (`kenmerken`): the same
// number, VAT, KvK and addresses, and the postcode. Both from one reading of the values.
std::vector<Koppelsleutel> rij_sleutels(ImportSoort soort, const ImportRijControle& rij, Kenmerken* kenmerken) {
    std::vector<Koppelsleutel> uit;
    const Json& w = rij.waarden;
    // A product row has at most one key. A row whose code is unknown is not tried again on its
    // description, so a new code with a familiar description stays a new product.
    if (soort == ImportSoort::producten) {
        if (w.contains("code")) uit.push_back({S::code, naar_kleine_letters(lid_tekst(w, "code"))});
        else if (w.contains("omschrijving")) uit.push_back({S::omschrijving, omschrijving_vorm(lid_tekst(w, "omschrijving"))});
        return uit;
    }
    // The order of the push_backs below is the order of precedence, as both searches stop at the
    // first key that hits.
    uit.reserve(6);
    if (auto n = klantnummer_van(w)) uit.push_back({S::klantnummer, *n});
    for (auto [veld, soort] : {std::pair{"btwnummer", S::btwnummer}, {"kvk", S::kvk}})
        if (std::string v = vergelijkvorm(lid_tekst(w, veld)); !v.empty()) uit.push_back({soort, std::move(v)});
    if (auto e = w.find("email"); e != w.end()) email_sleutels_toevoegen(uit, *e);
    // The iterator is kept because a missing postcode and an empty one differ: without the member
    // no name and postcode key is made, with an empty value it is "name|".
    const auto postcode = w.find("postcode");
    std::string p = postcode == w.end() ? std::string() : vergelijkvorm(lid_tekst(w, "postcode"));
    if (kenmerken) {
        kenmerken->reserve(uit.size() + 1);
        // This copy has to be taken before the name keys are added, as the name is what matched
        // and must not be compared with itself. It is a real copy, so the keys can be moved into
        // the maps later without touching it.
        kenmerken->assign(uit.begin(), uit.end());
        if (!p.empty()) kenmerken->push_back({S::postcode, p});
    }
    if (std::string naam = vergelijkvorm(rij.naam); !naam.empty()) {
        if (postcode != w.end()) uit.push_back({S::naam_postcode, naam + "|" + p});
        // The name is moved last; the combined key above still reads it.
        uit.push_back({S::naam, std::move(naam)});
    }
    return uit;
}

// The labels of the kinds in which both lists have values and none is shared, joined by ", ".
std::string verschillen(const Kenmerken& rij, const Kenmerken& ander, std::span<const Sleutelsoort> soorten) {
    // A kind counts only when both sides have it: a row with a VAT number against a customer
    // without one is no contradiction. One shared value is enough to agree, so a row with
    // addresses a and b fits a customer with b and c, while a against c is reported.
    std::string uit;
    for (Sleutelsoort soort : soorten) {
        bool rij_heeft = false, ander_heeft = false, gedeeld = false;
        for (const Koppelsleutel& a : rij) {
            if (a.soort != soort) continue;
            rij_heeft = true;
            for (const Koppelsleutel& b : ander)
                if (b.soort == soort && b.waarde == a.waarde) gedeeld = true;
        }
        for (const Koppelsleutel& b : ander) ander_heeft |= b.soort == soort;
        if (rij_heeft && ander_heeft && !gedeeld) {
            if (!uit.empty()) uit += ", ";
            uit += label(soort);
        }
    }
    return uit;
}

std::span<const Sleutelsoort> vergelijk_soorten(Sleutelsoort s) {
    if (s == S::naam_postcode) return SOORTEN_NAAM_POSTCODE;
    return SOORTEN_NAAM;
}

bool is_naamsleutel(Sleutelsoort s) { return s == S::naam || s == S::naam_postcode; }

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
            // A country's name overwrites an entry already made, whereas the code below only fills
            // a free place. A name therefore wins from a code with the same folded text, whichever
            // of the two was read first.
            if (std::string sleutel = vergelijkvorm(naam); !sleutel.empty()) namen[std::move(sleutel)] = naam;
            if (std::string sleutel = vergelijkvorm(code); !sleutel.empty()) namen.try_emplace(std::move(sleutel), naam);
            // Setting bit 0x20 turns an ASCII capital into its small letter, so "NL", "Nl" and
            // "nl" all pass.
            if (code.size() == 2 && (code[0] | 0x20) == 'n' && (code[1] | 0x20) == 'l') uit.landen.nederland = naam;
        }
    }
    // An alias is added only if the table has its code, and it then leads to the table's own
    // spelling of the name. Where the table already uses the same text, try_emplace leaves that
    // entry alone.
    if (!namen.empty())
        for (const auto& [code, alias] : ALIASSEN)
            if (auto it = namen.find(vergelijkvorm(code)); it != namen.end()) namen.try_emplace(vergelijkvorm(alias), it->second);
    // No company, or a read that fails, leaves the default country empty.
    if (auto s = db.prepare("SELECT Land FROM company ORDER BY CompanyID LIMIT 1")) {
        auto r = s->stap();
        // The company's country goes through the same lookup as a cell; a text that land_zoeken
        // does not recognise gives an empty default instead of a failure.
        if (r && *r && !s->is_null(0)) uit.standaard = land_zoeken(uit.landen, s->tekst_zicht(0)).value_or("");
    }
    return uit;
}

std::string_view sleutelsoort_naam(Sleutelsoort s) {
    // Indexed by the enum's value, so the order here must follow Sleutelsoort. A new kind also
    // needs SLEUTELSOORTEN raised, which sizes this table and the arrays of PerSoort alike.
    static constexpr std::string_view NAMEN[SLEUTELSOORTEN] = {"klantnummer", "btwnummer",     "kvk",
                                                               "email",       "naam+postcode", "naam",
                                                               "code",        "omschrijving",  "postcode"};
    return NAMEN[static_cast<std::size_t>(s)];
}

void email_sleutels_toevoegen(std::vector<Koppelsleutel>& sleutels, const Json& adressen) {
    // Anything but a list adds no keys, and elements that are not text are passed over.
    if (!adressen.is_array()) return;
    for (const Json& a : adressen)
        if (a.is_string()) sleutels.push_back({S::email, naar_kleine_letters(a.get_ref<const std::string&>())});
}

Uitkomst<std::vector<ImportRijControle>> import_koppelen_bestaand(Db& db, const ImportInvoer& invoer) {
    auto land = landinstelling_lezen(db);
    if (!land) return fout(land.error());
    const bool klanten = invoer.soort == ImportSoort::klanten;
    auto index = klanten ? klanten_index(db) : producten_index(db);
    if (!index) return fout(index.error());

    const auto data = importrijen_kiezen(invoer.rijen, invoer.kop);
    std::vector<ImportRijControle> uit;
    uit.reserve(data.size());
    // Maps a key to the number of the first row that had it; eerdere_kenmerken is looked up by
    // that same row number.
    PerSoort<std::int64_t> eerdere_rijen;
    std::unordered_map<std::int64_t, Kenmerken> eerdere_kenmerken;
    if (klanten) {
        for (Sleutelsoort s : {S::klantnummer, S::btwnummer, S::kvk, S::email, S::naam_postcode, S::naam})
            eerdere_rijen[static_cast<std::size_t>(s)].reserve(data.size());
        eerdere_kenmerken.reserve(data.size());
    } else {
        for (Sleutelsoort s : {S::code, S::omschrijving}) eerdere_rijen[static_cast<std::size_t>(s)].reserve(data.size());
    }
    const auto velden = gekoppelde_velden(invoer.soort, invoer.kolommen);
    for (const ImportRij& r : data) {
        ImportRijControle rij = gekoppeld_omzetten(invoer.soort, velden, r.nummer, *r.cellen, land->landen, land->standaard);
        Kenmerken kenmerken;
        // Products have no name keys, so nothing is gathered to compare them on.
        auto sleutels = rij_sleutels(invoer.soort, rij, klanten ? &kenmerken : nullptr);

        // Stored records: the first key that one carries decides.
        for (const Koppelsleutel& k : sleutels) {
            const Treffers* t = index->zoeken(k);
            if (!t) continue;
            // Several customers with the same bare name leave no ground for a choice, so the
            // search ends without setting `gevonden`. For every other kind the first record is
            // taken with a message, also for name with postcode. The test has to stand before that
            // general case.
            if (k.soort == S::naam && t->aantal() > 1) {
                rij.letOp.push_back(tekst_format(NAAM_VAKER, {{"n", std::to_string(t->aantal())}}));
                break;
            }
            const std::string l = label(k.soort);
            if (t->aantal() > 1) rij.letOp.push_back(tekst_format(MEER_BESTAAND, {{"k", l}}));
            const std::int64_t id = t->eerste;
            const Bestaand& b = index->records.at(id);
            // `gevonden` stays set even when the row is proposed as new below, because choosing
            // the update afterwards still needs the id.
            rij.gevonden = ImportGevonden{id, b.naam, l};
            // A hit on a number, VAT number, KvK number or address is accepted as it is; only the
            // name kinds are checked for contradictions.
            if (is_naamsleutel(k.soort))
                if (std::string a = verschillen(kenmerken, b.kenmerken, vergelijk_soorten(k.soort)); !a.empty()) {
                    rij.nieuwVoorgesteld = true;
                    rij.letOp.push_back(tekst_format(ANDERS_BESTAAND, {{"m", l}, {"a", a}}));
                }
            // The first hit ends the search, also when it was contradicted: weaker keys are not
            // tried after it.
            break;
        }

        // Earlier rows of the file: the first key one of them had decides.
        for (const Koppelsleutel& k : sleutels) {
            const auto& m = eerdere_rijen[static_cast<std::size_t>(k.soort)];
            if (m.empty()) continue;
            auto it = m.find(k.waarde);
            if (it == m.end()) continue;
            const std::int64_t eerder = it->second;
            const std::string l = label(k.soort);
            // A contradicted name leaves `eerder` unset, so the row is not marked as a duplicate
            // and carries only the message. The earlier row's characteristics are present, since
            // each customer row stores its own at the end of the loop.
            if (is_naamsleutel(k.soort))
                if (std::string a = verschillen(kenmerken, eerdere_kenmerken[eerder], vergelijk_soorten(k.soort)); !a.empty()) {
                    rij.letOp.push_back(tekst_format(ANDERS_RIJ, {{"m", l}, {"r", std::to_string(eerder)}, {"a", a}}));
                    break;
                }
            rij.eerder = eerder;
            rij.letOp.push_back(tekst_format(ZELFDE_RIJ, {{"k", l}, {"r", std::to_string(eerder)}}));
            break;
        }
        // The keys are not needed after this row: the maps take them over.
        for (Koppelsleutel& k : sleutels) eerdere_rijen[static_cast<std::size_t>(k.soort)].try_emplace(std::move(k.waarde), rij.rij);
        if (klanten) eerdere_kenmerken.emplace(rij.rij, std::move(kenmerken));
        uit.push_back(std::move(rij));
    }
    return uit;
}

}  // namespace vz
