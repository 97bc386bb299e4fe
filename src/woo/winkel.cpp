/*
 * Finds a shop's row and joins it with the keys from the credential store into a connection. The
 * work goes in turns: the row is read under the state lock, the store is read without it, and both
 * are put together under the lock again. woo_sleutels_voorlezen therefore has to run before
 * woo_sleutels_lezen and woo_sleutel_overnemen, which work from its result. A key text still
 * waiting in the shop row goes before the one in the store.
 */
#include "woo/winkel.h"

#include "kern/taal.h"
#include "kern/utf8.h"
#include "platform/omgeving.h"
#include "platform/sleutelbos.h"
#include "woo/adres.h"
#include "woo/woo.h"

namespace vz {

namespace {

constexpr Drietal GEEN_WINKEL{"Er is nog geen webwinkel ingesteld (Instellingen → WooCommerce).",
                              "No web shop has been set up yet (Settings → WooCommerce).",
                              "Es ist noch kein Webshop eingerichtet (Einstellungen → WooCommerce)."};
constexpr Drietal GEEN_ADRES{"Vul eerst het adres van de webwinkel in (Instellingen → WooCommerce).",
                             "First enter the web shop address (Settings → WooCommerce).",
                             "Geben Sie zuerst die Adresse des Webshops ein (Einstellungen → WooCommerce)."};
constexpr Drietal GEEN_SLEUTELS{"De sleutels van de webwinkel ontbreken op deze computer (Instellingen → WooCommerce).",
                                "The web shop keys are missing on this computer (Settings → WooCommerce).",
                                "Die Schlüssel des Webshops fehlen auf diesem Computer (Einstellungen → WooCommerce)."};
constexpr Drietal HTTPS_NODIG{
    "Het winkeladres moet met https:// beginnen: WooCommerce geeft de sleutels alleen over een beveiligde verbinding.",
    "The shop address must start with https://: WooCommerce only accepts the keys over a secure connection.",
    "Die Shop-Adresse muss mit https:// beginnen: WooCommerce akzeptiert die Schlüssel nur über eine sichere "
    "Verbindung."};

// Splits at commas, trims each piece and drops the empty ones: "processing, ,completed" gives
// "processing" and "completed", and an empty text gives an empty list.
std::vector<std::string> statussen(std::string_view t) {
    std::vector<std::string> uit;
    for (;;) {
        auto k = t.find(',');
        if (auto stuk = witruimte_bijknippen(t.substr(0, k)); !stuk.empty()) uit.emplace_back(stuk);
        if (k == std::string_view::npos) break;
        t.remove_prefix(k + 1);
    }
    return uit;
}

// woowinkel_uit_rij reads these columns by position, 0 to 9, so a change in the order here has to
// be made there too. The space at the end separates the list from the WHERE or ORDER BY that
// callers append.
constexpr std::string_view KOLOMMEN =
    "SELECT ID, CompanyID, Url, SleutelID, PrijzenInclBtw, FactuurDatum, TeFactureren, KlantenAanmaken, "
    "BestellingenVanaf, LaatstOpgehaald FROM woowinkels ";

// Flags are true only for the value 1. The statuses are copied out of the view on column 6, so the
// list doesn't depend on the statement afterwards.
WooWinkel woowinkel_uit_rij(const Stmt& s) {
    return WooWinkel{.id = s.geheel(0),
                     .bedrijf = s.geheel(1),
                     .url = s.tekst(2),
                     .sleutel_id = s.tekst(3),
                     .prijzen_incl_btw = s.geheel(4) == 1,
                     .factuur_datum = s.tekst(5),
                     .te_factureren = statussen(s.tekst_zicht(6)),
                     .klanten_aanmaken = s.geheel(7) == 1,
                     .bestellingen_vanaf = s.tekst_optie(8),
                     .laatst_opgehaald = s.tekst_optie(9)};
}

}  // namespace

std::string woo_https_melding() { return std::string(tekst(HTTPS_NODIG)); }

// Checks only that a row exists; the address and the keys are left to woo_adres_controleren and
// woo_sleutels_lezen. No row gives niet_gevonden, which sets it apart from a database failure.
Uitkomst<WooWinkel> woo_gereed_controleren(Db& db, std::optional<std::int64_t> bedrijf) {
    auto s = bedrijf ? db.prepare(std::string(KOLOMMEN) + "WHERE CompanyID = ?1")
                     : db.prepare(std::string(KOLOMMEN) + "ORDER BY CompanyID LIMIT 1");
    if (!s) return fout(woo_databasefout(s.error()));
    // Only the query by company has a parameter; the one with ORDER BY has nothing to bind.
    if (bedrijf) s->bind(1, *bedrijf);
    auto r = s->stap();
    if (!r) return fout(woo_databasefout(r.error()));
    if (!*r) return fout(std::string(tekst(GEEN_WINKEL)), Foutsoort::niet_gevonden);
    return woowinkel_uit_rij(*s);
}

Uitkomst<WooWinkelVerbinding> woo_winkel_verbinden(DatabaseStaat& staat, const Sleutelbos& bos,
                                                   std::optional<std::int64_t> bedrijf) {
    std::int64_t winkel = 0;
    {
        // This lock ends with the block, because woo_sleutels_voorlezen below takes the lock
        // itself for its database work. Just the shop's ID is carried out of the block.
        auto slot = woo_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        auto w = woo_gereed_controleren(staat.db, bedrijf);
        if (!w) return fout(w.error());
        // Refuses a bad address before the credential store is opened for its keys.
        if (auto a = woo_adres_controleren(*w); !a) return fout(a.error());
        winkel = w->id;
    }
    auto vooraf = woo_sleutels_voorlezen(staat, bos, winkel);
    if (!vooraf) return fout(vooraf.error());
    auto slot = woo_vergrendelen(staat);
    if (!slot) return fout(slot.error());
    // The row is read again because it may have changed while the lock was free; the address and
    // SleutelID used for the connection come from this second read.
    auto w = woo_gereed_controleren(staat.db, bedrijf);
    if (!w) return fout(w.error());
    auto k = woo_sleutels_lezen(staat.db, *vooraf, *w);
    if (!k) return fout(k.error());
    return WooWinkelVerbinding{std::move(*w), std::move(*k)};
}

// Here a missing row is reported through woo_databasefout, not as niet_gevonden.
Uitkomst<WooWinkel> woo_winkel_laden(Db& db, std::int64_t winkel) {
    auto s = db.prepare(std::string(KOLOMMEN) + "WHERE ID = ?1");
    if (!s) return fout(woo_databasefout(s.error()));
    s->bind(1, winkel);
    auto r = s->stap();
    if (!r) return fout(woo_databasefout(r.error()));
    if (!*r) return fout(woo_databasefout("no such shop"));
    return woowinkel_uit_rij(*s);
}

// Both the reading in woo_sleutels_voorlezen and the lookup in woo_sleutel_overnemen use this
// name. Another text here would leave keys that are already stored unfound.
std::string woo_sleutel_doel(std::string_view sleutel_id) { return productversie_tekst("WooCommerce", sleutel_id); }

// Splits at the first line feed and trims both halves: "abc", a line feed and "def" give key "abc"
// and secret "def". A text without a line feed gives none, and a second line feed would stay
// inside the secret.
std::optional<WooSleutels> woo_sleutels_ontleden(std::string_view tekst) {
    tekst = witruimte_bijknippen(tekst);
    auto lf = tekst.find('\n');
    if (lf == std::string_view::npos) return std::nullopt;
    WooSleutels k{std::string(witruimte_bijknippen(tekst.substr(0, lf))), std::string(witruimte_bijknippen(tekst.substr(lf + 1)))};
    if (k.sleutel.empty() || k.geheim.empty()) return std::nullopt;
    return k;
}

namespace {

// Where a shop's keys are kept: the store's target, and keys still waiting in the column.
struct Sleutelplek {
    std::int64_t winkel = 0;
    std::string doel;
    // Serves only to tell whether a key is waiting; the text to move is read afresh under the
    // lock.
    std::optional<std::string> oud;
};

// A column that is NULL and a shop that no longer exists both give an empty optional; only a
// database failure is an error.
Uitkomst<std::optional<std::string>> oud_lezen(Db& db, std::int64_t winkel) {
    auto s = db.prepare("SELECT SleutelUitVeldorix FROM woowinkels WHERE ID = ?1");
    if (!s) return fout(woo_databasefout(s.error()));
    s->bind(1, winkel);
    auto r = s->stap();
    if (!r) return fout(woo_databasefout(r.error()));
    if (!*r) return std::optional<std::string>();  // the shop went meanwhile
    return s->tekst_optie(0);
}

// NULL and blank text both count as no key waiting. The form of the text isn't checked here;
// woo_sleutels_ontleden does that.
std::optional<std::string> als_sleutels(const std::optional<std::string>& oud) {
    if (!oud) return std::nullopt;
    std::string_view t = witruimte_bijknippen(*oud);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

}  // namespace

Uitkomst<VoorgelezenSleutels> woo_sleutels_voorlezen(DbToegang db, const Sleutelbos& bos,
                                                     std::optional<std::int64_t> winkel) {
    // Collects all the rows under one lock, so that the loop over the credential store below runs
    // without it.
    auto plekken = db.vergrendeld([&](Db& d) -> Uitkomst<std::vector<Sleutelplek>> {
        std::vector<Sleutelplek> uit;
        auto s = d.prepare(
            "SELECT ID, SleutelID, SleutelUitVeldorix FROM woowinkels WHERE ?1 IS NULL OR ID = ?1 ORDER BY ID");
        if (!s) return fout(woo_databasefout(s.error()));
        // An absent ID is bound as NULL, which makes the first half of the WHERE true for every
        // shop.
        s->binden(winkel);
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(woo_databasefout(r.error()));
            if (!*r) break;
            uit.push_back(Sleutelplek{s->geheel(0), woo_sleutel_doel(s->tekst(1)), s->tekst_optie(2)});
        }
        return uit;
    });
    if (!plekken) return fout(plekken.error());
    VoorgelezenSleutels vooraf;
    for (const auto& p : *plekken) {
        // Keys taken over from the older product: into the store now, out of the file.
        auto l = vooraf.overnemen_of_lezen(
            bos, p.doel, als_sleutels(p.oud).has_value(),
            [&]() -> Uitkomst<std::optional<OudeSleutel>> {
                // The column may have been cleared or refilled since the list was made, so it is
                // read again; nothing left there means nothing to take over.
                auto o = db.vergrendeld([&](Db& d) { return oud_lezen(d, p.winkel); });
                if (!o) return fout(o.error());
                auto t = als_sleutels(*o);
                if (!t) return std::optional<OudeSleutel>();
                // The text goes along both as the column holds it and trimmed: an exact comparison
                // with the column needs the first, spaces included.
                return std::optional<OudeSleutel>(OudeSleutel{**o, std::move(*t)});
            },
            [&](const std::string& kolom) {
                return db.vergrendeld([&](Db& d) -> Uitkomst<void> {
                    // Clears the column only while it still holds the given text, so a different
                    // text written meanwhile stays. Matching no row is not an error.
                    auto u = d.uitvoeren(
                        "UPDATE woowinkels SET SleutelUitVeldorix = NULL WHERE ID = ?1 AND SleutelUitVeldorix = ?2",
                        p.winkel, kolom);
                    if (!u) return fout(woo_databasefout(u.error()));
                    return gelukt();
                });
            });
        // The first failure ends the whole reading, also for the shops that would come after it.
        if (!l) return fout(l.error());
    }
    return vooraf;
}

// The column is read under the caller's lock and goes before the store. A waiting text that
// doesn't split into two halves gives none, without a look in the store. No keys is an empty
// optional here, not an error.
Uitkomst<std::optional<WooSleutels>> woo_sleutel_overnemen(Db& db, const VoorgelezenSleutels& vooraf,
                                                           const WooWinkel& winkel) {
    auto oud = oud_lezen(db, winkel.id);
    if (!oud) return fout(oud.error());
    if (auto t = als_sleutels(*oud)) return woo_sleutels_ontleden(*t);
    auto g = vooraf.geheim(woo_sleutel_doel(winkel.sleutel_id));
    if (!g) return std::optional<WooSleutels>{};
    return woo_sleutels_ontleden(*g);
}

Uitkomst<void> woo_adres_controleren(const WooWinkel& winkel) {
    if (winkel.url.empty()) return fout(std::string(tekst(GEEN_ADRES)));
    // An address kept as "http://" from older data would send the keys in the clear.
    if (winkel.url.starts_with("http://") && !woo_lokaal_adres(winkel.url)) return fout(woo_https_melding());
    return gelukt();
}

Uitkomst<WooVerbinding> woo_sleutels_lezen(Db& db, const VoorgelezenSleutels& vooraf, const WooWinkel& winkel) {
    // Checked here too, since the row may be a later read than the one checked before, and no
    // connection with keys may be made for a refused address.
    if (auto a = woo_adres_controleren(winkel); !a) return fout(a.error());
    auto k = woo_sleutel_overnemen(db, vooraf, winkel);
    if (!k) return fout(k.error());
    // This is where absent keys turn into a message for the user; callers that only want to know
    // whether there are keys can use woo_sleutel_overnemen.
    if (!*k) return fout(std::string(tekst(GEEN_SLEUTELS)));
    return woo_verbinding_maken(winkel.url, (*k)->sleutel, (*k)->geheim);
}

}  // namespace vz
