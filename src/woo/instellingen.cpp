/*
 * Reads, checks and stores the web-shop settings of each company, with the API keys kept in the
 * credential store and the rest in woowinkels. A save validates its input, tests new keys against
 * the shop, writes the row in one transaction and only then stores the keys and records the test.
 * The slow steps, the shop's test and the credential store, run without the state lock. Where both
 * locks are needed, the lock on the key's target name is taken first and the state lock inside it.
 * Saving and removing both end by reading the settings again, so the caller gets what is really
 * stored.
 */
#include "woo/instellingen.h"

#include <ctime>

#include "kern/argumenten.h"
#include "kern/kalender.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "platform/sleutelbos.h"
#include "woo/adres.h"
#include "woo/logboek.h"
#include "woo/testen.h"
#include "woo/winkel.h"

namespace vz {

namespace {

// The texts are in the order Dutch, English, German. tekst_format fills {u}, so each translation
// has to keep that placeholder.
constexpr Drietal ONGELDIG_ADRES{"\"{u}\" is geen geldig winkeladres.", "\"{u}\" is not a valid shop address.",
                                 "\"{u}\" ist keine gültige Shop-Adresse."};
constexpr Drietal EEN_HELFT{"Vul zowel de consumer key als de consumer secret in.",
                            "Enter both the consumer key and the consumer secret.",
                            "Geben Sie sowohl den Consumer Key als auch das Consumer Secret ein."};
constexpr Drietal SLEUTELVORM{
    "Een WooCommerce-sleutel begint met \"ck_\" (consumer key) en \"cs_\" (consumer secret). Kopieer beide sleutels "
    "volledig uit WooCommerce → Instellingen → Geavanceerd → REST API.",
    "A WooCommerce key begins with \"ck_\" (consumer key) and \"cs_\" (consumer secret). Copy both keys in full from "
    "WooCommerce → Settings → Advanced → REST API.",
    "Ein WooCommerce-Schlüssel beginnt mit \"ck_\" (Consumer Key) und \"cs_\" (Consumer Secret). Kopieren Sie beide "
    "Schlüssel vollständig aus WooCommerce → Einstellungen → Erweitert → REST-API."};
constexpr Drietal GEEN_STATUS{"Kies minstens één status waarbij een bestelling gefactureerd kan worden.",
                              "Choose at least one status at which an order can be invoiced.",
                              "Wählen Sie mindestens einen Status, bei dem eine Bestellung abgerechnet werden kann."};
constexpr Drietal ONGELDIGE_DATUM{"Ongeldige datum bij \"bestellingen vanaf\".", "Invalid date for \"orders from\".",
                                  "Ungültiges Datum bei \"Bestellungen ab\"."};
constexpr Drietal ADRES_EERST{"Vul eerst het adres van de webwinkel in.", "First enter the web shop address.",
                              "Geben Sie zuerst die Adresse des Webshops ein."};
constexpr Drietal BEDRIJF_WEG{"Dat bedrijf bestaat niet (meer).", "That company no longer exists.",
                              "Dieses Unternehmen existiert nicht (mehr)."};
constexpr Drietal OPGESLAGEN{"Sleutels opgeslagen en verbinding getest ({u})", "Keys saved and connection tested ({u})",
                             "Schlüssel gespeichert und Verbindung getestet ({u})"};
constexpr Drietal VERWIJDERD{"Sleutels van deze computer verwijderd", "Keys removed from this computer",
                             "Schlüssel von diesem Computer entfernt"};

// The statuses an order may be invoiced at, compared exactly: "Completed" or "wc-completed" does
// not match.
constexpr std::string_view STATUSSEN[] = {"pending",   "processing", "on-hold", "completed",
                                          "cancelled", "refunded",   "failed",  "checkout-draft"};

// Returns an owned string, since callers pass temporaries that a view into them would outlive.
std::string bijgeknipt(std::string_view t) { return std::string(witruimte_bijknippen(t)); }

// A setting's flag: on unless it is the JSON value false.
bool niet_onwaar(const Json& w) { return !(w.is_boolean() && !w.get<bool>()); }

// Expects an address already normalised by the caller. An empty one passes, because settings may
// be saved before the shop's address is known; woo_opslaan refuses it only together with new keys.
Uitkomst<void> adres_controleren(const std::string& url) {
    if (url.empty()) return gelukt();
    const bool lokaal = woo_lokaal_adres(url);
    if (url.starts_with("http://") && !lokaal) return fout(woo_https_melding());
    std::string_view rest = url;
    if (auto s = rest.find("://"); s != std::string_view::npos) rest.remove_prefix(s + 3);
    rest = rest.substr(0, rest.find("://"));
    std::string_view host = rest.substr(0, rest.find_first_of(":/"));
    bool geldig = !host.empty() && host.find(' ') == std::string_view::npos &&
                  (host.find('.') != std::string_view::npos || lokaal);
    if (!geldig) return fout(tekst_format(ONGELDIG_ADRES, {{"u", url}}));
    return gelukt();
}

// Builds the comma-separated text stored in TeFactureren. Anything but an array, such as an absent
// value, gives the default; an array without one known status is an error, so the stored list is
// never empty. Unknown entries are dropped and the order is kept: ["completed", "x", "on-hold"]
// becomes "completed,on-hold".
Uitkomst<std::string> statuslijst(const Json& lijst) {
    if (!lijst.is_array()) return std::string("processing,completed");
    std::string uit;
    for (const auto& e : lijst) {
        if (!e.is_string()) continue;
        std::string s = bijgeknipt(e.get<std::string>());
        bool bekend = false;
        for (auto st : STATUSSEN) bekend = bekend || st == s;
        if (!bekend) continue;
        if (!uit.empty()) uit += ',';
        uit += s;
    }
    if (uit.empty()) return fout(std::string(tekst(GEEN_STATUS)));
    return uit;
}

// "%Y-%m-%d" of a real calendar day, written back the same.
std::optional<std::string> datum_lezen(std::string_view t) {
    // The length is tested first, which keeps every index used below within the text.
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    // Gives -1 for a part with a non-digit, so that "2025-0a-01" is refused rather than read as a
    // number.
    auto getal = [&](std::size_t van, std::size_t n) -> std::int64_t {
        std::int64_t g = 0;
        for (std::size_t i = van; i < van + n; ++i) {
            if (t[i] < '0' || t[i] > '9') return -1;
            g = g * 10 + (t[i] - '0');
        }
        return g;
    };
    auto j = getal(0, 4), m = getal(5, 2), d = getal(8, 2);
    // The shape alone is not enough: "2025-02-30" has valid digits but is no calendar day.
    if (j < 0 || m < 0 || d < 0 || !is_kalenderdatum(j, m, d)) return std::nullopt;
    return std::string(t);
}

// The settings carry only this tail of the consumer key, for recognising it; the secret is not put
// in them at all.
std::string laatste_vier(std::string_view sleutel) { return laatste_tekens(sleutel, 4); }

}  // namespace

// Gives the date as it is, or else the local calendar day 30 days (2592000 seconds) before `nu`:
// on 31 March at noon that is 1 March.
std::string woo_vanaf_standaard(const std::optional<std::string>& datum, std::int64_t nu) {
    if (datum) return *datum;
    std::time_t t = static_cast<std::time_t>(nu - 2592000);
    std::tm lokaal{};
    // Fills the caller's own struct; plain localtime would use a buffer shared between threads.
    localtime_r(&t, &lokaal);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &lokaal);
    return buf;
}

// Lists every company, also those without a shop, which get a null `winkel`. `vooraf` holds what
// was read from the credential store beforehand, so the store need not be read while the state
// lock is held.
Uitkomst<Json> woo_instellingen_lezen(Db& db, const VoorgelezenSleutels& vooraf) {
    std::vector<std::pair<std::int64_t, std::string>> bedrijven;
    {
        // The companies are collected first and the block ends this statement before the loop uses
        // the connection for other work. A blank CompanyName falls back to VolledigeNaam.
        auto s = db.prepare(
            "SELECT CompanyID, CASE WHEN trim(IFNULL(CompanyName, '')) <> '' THEN CompanyName ELSE "
            "IFNULL(VolledigeNaam, '') END FROM company ORDER BY CompanyID");
        if (!s) return fout(woo_databasefout(s.error()));
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(woo_databasefout(r.error()));
            if (!*r) break;
            bedrijven.emplace_back(s->geheel(0), s->tekst(1));
        }
    }
    Json lijst = Json::array();
    bool ingesteld = false;
    for (const auto& [id, naam] : bedrijven) {
        Json winkel = nullptr;
        auto w = woo_gereed_controleren(db, id);
        if (w) {
            auto k = woo_sleutel_overnemen(db, vooraf, *w);
            // Two levels: a failed result ends the reading, while a successful but empty one only
            // means that this shop has no keys.
            if (!k) return fout(k.error());
            auto s = db.prepare("SELECT WinkelNaam, Gecontroleerd FROM woowinkels WHERE ID = ?1");
            if (!s) return fout(woo_databasefout(s.error()));
            s->bind(1, w->id);
            auto r = s->stap();
            if (!r) return fout(woo_databasefout(r.error()));
            // The shop was found just above, so a missing row here is reported as a database
            // failure and not as a company without a shop.
            if (!*r) return fout(woo_databasefout("no such row"));
            const bool sleutels = k->has_value();
            winkel = Json{{"id", w->id},
                          {"url", w->url},
                          {"winkelNaam", s->tekst(0)},
                          {"heeftSleutels", sleutels},
                          {"sleutelEind", sleutels ? Json(laatste_vier((*k)->sleutel)) : Json(nullptr)},
                          {"prijzenInclBtw", w->prijzen_incl_btw},
                          {"factuurDatum", w->factuur_datum},
                          {"teFactureren", w->te_factureren},
                          {"klantenAanmaken", w->klanten_aanmaken},
                          {"bestellingenVanaf", w->bestellingen_vanaf ? Json(*w->bestellingen_vanaf) : Json(nullptr)},
                          {"gecontroleerd", s->is_null(1) ? Json(nullptr) : Json(s->tekst(1))},
                          {"laatstOpgehaald", w->laatst_opgehaald ? Json(*w->laatst_opgehaald) : Json(nullptr)}};
            // True as soon as one company has both an address and keys; either of them alone does
            // not count.
            ingesteld = ingesteld || (!w->url.empty() && sleutels);
        } else if (w.error().soort != Foutsoort::niet_gevonden) {
            // Only a company without a shop is passed over; the database's failures are told.
            return fout(w.error());
        }
        lijst.push_back(Json{{"bedrijf", id}, {"naam", naam}, {"winkel", std::move(winkel)}});
    }
    return Json{{"bedrijven", std::move(lijst)}, {"ingesteld", ingesteld}};
}

namespace {

// The settings with every shop's keys, read from the credential store before the lock.
Uitkomst<Json> instellingen_na_slot(Opdracht& op) {
    auto vooraf = woo_sleutels_voorlezen(op.staat, op.diensten.sleutelbos);
    if (!vooraf) return fout(vooraf.error());
    return op.vergrendeld([&](Db& db) { return woo_instellingen_lezen(db, *vooraf); });
}

}  // namespace

Uitkomst<Json> woo_instellingen(Opdracht& op) { return instellingen_na_slot(op); }

// Saves one company's settings and, when given, its keys. An error before the commit leaves the
// stored settings as they were; an error after it leaves the new settings saved, although the
// caller gets the error.
Uitkomst<Json> woo_opslaan(Opdracht& op) {
    // 1-9: every check before anything is written, and the test before the lock.
    const std::optional<std::int64_t> bedrijf = op.geheel("bedrijf");
    const std::string url = woo_url_normaliseren(op.tekst_optie("url").value_or(""));
    if (auto c = adres_controleren(url); !c) return fout(c.error());
    const std::string sleutel = bijgeknipt(op.tekst_optie("sleutel").value_or(""));
    const std::string geheim = bijgeknipt(op.tekst_optie("geheim").value_or(""));
    // One filled field already counts as new keys, so that half a pair is refused below. With both
    // empty the stored keys stay in use and no test is run.
    const bool nieuwe_sleutels = !sleutel.empty() || !geheim.empty();
    if (nieuwe_sleutels && (sleutel.empty() || geheim.empty())) return fout(std::string(tekst(EEN_HELFT)));
    // Catches swapped keys and keys copied only in part: "ck_1234567" has the right prefix but
    // only 10 characters.
    if (nieuwe_sleutels && (!sleutel.starts_with("ck_") || !geheim.starts_with("cs_") || sleutel.size() < 20 ||
                            geheim.size() < 20))
        return fout(std::string(tekst(SLEUTELVORM)));
    auto statussen = statuslijst(op.waarde("teFactureren"));
    if (!statussen) return fout(statussen.error());
    // Any other value, or none, falls back to the order's date.
    const std::string factuur_datum = op.tekst_optie("factuurDatum") == "vandaag" ? "vandaag" : "bestelling";
    std::optional<std::string> vanaf;
    // A blank date is no error: `vanaf` stays empty and the stored or default date is used further
    // on.
    if (std::string v = bijgeknipt(op.tekst_optie("bestellingenVanaf").value_or("")); !v.empty()) {
        vanaf = datum_lezen(v);
        if (!vanaf) return fout(std::string(tekst(ONGELDIGE_DATUM)));
    }
    bool prijzen_incl = niet_onwaar(op.waarde("prijzenInclBtw"));
    const bool klanten_aanmaken = niet_onwaar(op.waarde("klantenAanmaken"));
    // Keys cannot be tested without an address. Without new keys an empty address is accepted and
    // saved.
    if (nieuwe_sleutels && url.empty()) return fout(std::string(tekst(ADRES_EERST)));
    std::optional<Json> test;
    if (nieuwe_sleutels) {
        // Connects with the keys just entered, not the stored ones, so a wrong pair cannot replace
        // a working one.
        auto v = woo_verbinding_maken(url, sleutel, geheim);
        // Taken before the test, so a failed test is logged with the time it began.
        const std::string begin = datumtijd_tekst();
        auto t = woo_winkel_testen(v);
        if (!t) {
            // Nothing is stored; the failed test goes into the log book of the shop the
            // company already has, as the test button's does.
            if (auto slot = woo_vergrendelen(op.staat); slot)
                if (auto w = woo_gereed_controleren(op.staat.db, *bedrijf); w && w->bedrijf == *bedrijf)
                    woo_test_mislukt_loggen(op.staat.db, w->id, begin, t.error(), op.aanroeper.naam);
            // The test's own error is returned whether or not the log entry could be made.
            return fout(t.error());
        }
        test = std::move(*t);
        // What the shop reports about its prices overrules the flag sent by the user.
        if (test->contains("prijzenInclBtw")) prijzen_incl = (*test)["prijzenInclBtw"].get<bool>();
    }

    // 10-16 under the lock, in one transaction: a failure leaves no half-made shop row. The
    // lock is taken here, not for the whole opdracht, so that no request waits on the shop's
    // test above.
    auto slot = woo_vergrendelen(op.staat);
    if (!slot) return fout(slot.error());
    Db& db = op.staat.db;
    WooWinkel winkel;
    {
        Transactie tx(db);
        if (tx.beginfout()) return fout(woo_databasefout(*tx.beginfout()));
        // An existing row is left alone and keeps its SleutelID, from which the name in the
        // credential store is derived; a new one there would lose sight of the keys already
        // stored. Only a new row gets a random ID of 32 hex digits.
        auto i = db.uitvoeren("INSERT OR IGNORE INTO woowinkels (CompanyID, SleutelID) VALUES (?1, "
                              "lower(hex(randomblob(16))))",
                              *bedrijf);
        if (!i) {
            // INSERT OR IGNORE passes over every clash but the company's key: the company is gone.
            if (i.error().soort == Foutsoort::conflict) return fout(std::string(tekst(BEDRIJF_WEG)));
            return fout(woo_databasefout(i.error()));
        }
        // Read back inside the transaction, so that the row's ID, SleutelID and stored date are
        // known for a new and an existing shop alike.
        auto w = woo_gereed_controleren(db, *bedrijf);
        if (!w) return fout(w.error());
        winkel = std::move(*w);
        // The date entered now goes before the stored one, and the 30-day default applies only
        // when neither exists.
        const std::string datum = woo_vanaf_standaard(vanaf ? vanaf : winkel.bestellingen_vanaf, op.diensten.klok.nu_seconden());
        // The Url in the CASE is still the old address, as SQLite evaluates an UPDATE's
        // expressions against the row before the change. The same address keeps LaatstOpgehaald;
        // another one sets it to NULL, since that moment belonged to the previous shop.
        auto u = db.uitvoeren(
            "UPDATE woowinkels SET Url = ?2, PrijzenInclBtw = ?3, FactuurDatum = ?4, TeFactureren = ?5, "
            "KlantenAanmaken = ?6, BestellingenVanaf = ?7, LaatstOpgehaald = CASE WHEN Url = ?2 THEN LaatstOpgehaald "
            "END WHERE ID = ?1",
            winkel.id, url, prijzen_incl, factuur_datum, *statussen, klanten_aanmaken, datum);
        if (!u) return fout(woo_databasefout(u.error()));
        if (auto c = tx.commit(); !c) return fout(woo_databasefout(c.error()));
    }

    // Must come before the target lock below. The state lock is taken again inside that one, so
    // waiting for it with the state lock still held could leave two threads waiting for each
    // other.
    slot->vrijgeven();

    // 17: the keys into the credential store (the settings stay saved when that fails), without
    // the state lock, under the lock of their target name, which the move of keys taken over
    // from the older product takes too: those can no longer overwrite these.
    if (test) {
        const std::string doel = woo_sleutel_doel(winkel.sleutel_id);
        SleutelDoelSlot doelslot(doel);
        // Key and secret go into one entry, separated by a newline, so the pair is always replaced
        // together.
        if (auto b = sleutelbos_bewaren(op.diensten.sleutelbos, doel, sleutel + "\n" + geheim); !b) return fout(b.error());
        const std::string naam =
            test->contains("winkelNaam") ? (*test)["winkelNaam"].get<std::string>() : std::string();
        // Held only for the update and the log entry, and released at the end of this block.
        auto weer = woo_vergrendelen(op.staat);
        if (!weer) return fout(weer.error());
        // Comes after the store has accepted the keys, so Gecontroleerd is never set for keys that
        // were not kept.
        auto u = op.staat.db.uitvoeren(
            "UPDATE woowinkels SET SleutelUitVeldorix = NULL, Gecontroleerd = ?2, WinkelNaam = ?3 WHERE ID = ?1",
            winkel.id, datumtijd_tekst(), naam);
        if (!u) return fout(woo_databasefout(u.error()));
        woo_logboek_schrijven(op.staat.db, winkel.id, datumtijd_tekst(), "verbinding", true, 0,
                              tekst_format(OPGESLAGEN, {{"u", url}}), woo_test_details(*test), op.aanroeper.naam);
    }
    // Takes the state lock itself, which is why both earlier holds have ended by now.
    return instellingen_na_slot(op);
}

// Removes only the keys; the address, the other settings and the shop row stay.
Uitkomst<Json> woo_sleutels_wissen(Opdracht& op) {
    // The lock is held just for finding the shop. `w` keeps the ID and SleutelID for the steps
    // after it.
    auto w = op.vergrendeld([&](Db& db) { return woo_gereed_controleren(db, op.geheel_optie("bedrijf")); });
    if (!w) return fout(w.error());
    {
        // The store without the state lock, under the keys' own lock (as a save takes it).
        SleutelDoelSlot doelslot(woo_sleutel_doel(w->sleutel_id));
        // The store goes first: if the removal fails, the row keeps its Gecontroleerd and still
        // matches the keys that are there.
        if (auto d = sleutelbos_wissen(op.diensten.sleutelbos, woo_sleutel_doel(w->sleutel_id)); !d) return fout(d.error());
        // The state lock inside the target lock, the same nesting as in woo_opslaan; the reverse
        // order in one of the two could deadlock.
        auto u = op.vergrendeld([&](Db& db) -> Uitkomst<void> {
            auto r = db.uitvoeren("UPDATE woowinkels SET SleutelUitVeldorix = NULL, Gecontroleerd = NULL WHERE ID = ?1",
                                  w->id);
            if (!r) return fout(woo_databasefout(r.error()));
            woo_logboek_schrijven(db, w->id, datumtijd_tekst(), "verbinding", true, 0, tekst(VERWIJDERD), {},
                                  op.aanroeper.naam);
            return gelukt();
        });
        if (!u) return fout(u.error());
    }
    // Outside the block, so the target lock is free again before the credential store is read
    // anew.
    return instellingen_na_slot(op);
}

}  // namespace vz
