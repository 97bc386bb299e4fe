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

constexpr std::string_view KOLOMMEN =
    "SELECT ID, CompanyID, Url, SleutelID, PrijzenInclBtw, FactuurDatum, TeFactureren, KlantenAanmaken, "
    "BestellingenVanaf, LaatstOpgehaald FROM woowinkels ";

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

Uitkomst<WooWinkel> woo_gereed_controleren(Db& db, std::optional<std::int64_t> bedrijf) {
    auto s = bedrijf ? db.prepare(std::string(KOLOMMEN) + "WHERE CompanyID = ?1")
                     : db.prepare(std::string(KOLOMMEN) + "ORDER BY CompanyID LIMIT 1");
    if (!s) return fout(woo_databasefout(s.error()));
    if (bedrijf) s->bind(1, *bedrijf);
    auto r = s->stap();
    if (!r) return fout(woo_databasefout(r.error()));
    if (!*r) return fout(std::string(tekst(GEEN_WINKEL)), Foutsoort::niet_gevonden);
    return woowinkel_uit_rij(*s);
}

Uitkomst<WooWinkelVerbinding> woo_winkel_verbinden(DatabaseStaat& staat, const Sleutelbos& bos,
                                                   std::optional<std::int64_t> bedrijf) {
    auto slot = woo_vergrendelen(staat);
    if (!slot) return fout(slot.error());
    auto w = woo_gereed_controleren(staat.db, bedrijf);
    if (!w) return fout(w.error());
    auto k = woo_sleutels_lezen(staat.db, bos, *w);
    if (!k) return fout(k.error());
    return WooWinkelVerbinding{std::move(*w), std::move(*k)};
}

Uitkomst<WooWinkel> woo_winkel_laden(Db& db, std::int64_t winkel) {
    auto s = db.prepare(std::string(KOLOMMEN) + "WHERE ID = ?1");
    if (!s) return fout(woo_databasefout(s.error()));
    s->bind(1, winkel);
    auto r = s->stap();
    if (!r) return fout(woo_databasefout(r.error()));
    if (!*r) return fout(woo_databasefout("no such shop"));
    return woowinkel_uit_rij(*s);
}

std::string woo_sleutel_doel(std::string_view sleutel_id) { return productversie_tekst("WooCommerce", sleutel_id); }

std::optional<WooSleutels> woo_sleutels_ontleden(std::string_view tekst) {
    tekst = witruimte_bijknippen(tekst);
    auto lf = tekst.find('\n');
    if (lf == std::string_view::npos) return std::nullopt;
    WooSleutels k{std::string(witruimte_bijknippen(tekst.substr(0, lf))), std::string(witruimte_bijknippen(tekst.substr(lf + 1)))};
    if (k.sleutel.empty() || k.geheim.empty()) return std::nullopt;
    return k;
}

Uitkomst<std::optional<WooSleutels>> woo_sleutel_overnemen(Db& db, const Sleutelbos& bos, const WooWinkel& winkel) {
    std::optional<std::string> oud;
    {
        auto s = db.prepare("SELECT SleutelUitVeldorix FROM woowinkels WHERE ID = ?1");
        if (!s) return fout(woo_databasefout(s.error()));
        s->bind(1, winkel.id);
        auto r = s->stap();
        if (!r) return fout(woo_databasefout(r.error()));
        if (!*r) return fout(woo_databasefout("no such row"));
        oud = s->tekst_optie(0);
    }
    const std::string doel = woo_sleutel_doel(winkel.sleutel_id);
    if (oud) {
        std::string_view tekst = witruimte_bijknippen(*oud);
        if (!tekst.empty()) {
            // A key taken over from the older product: into the store now, out of the file.
            if (auto b = sleutelbos_bewaren(bos, doel, tekst); !b) return fout(b.error());
            auto u = db.uitvoeren("UPDATE woowinkels SET SleutelUitVeldorix = NULL WHERE ID = ?1", winkel.id);
            if (!u) return fout(woo_databasefout(u.error()));
            return woo_sleutels_ontleden(tekst);
        }
    }
    auto g = sleutelbos_lezen(bos, doel);
    if (!g) return fout(g.error());
    if (!*g) return std::optional<WooSleutels>{};
    return woo_sleutels_ontleden(**g);
}

Uitkomst<WooVerbinding> woo_sleutels_lezen(Db& db, const Sleutelbos& bos, const WooWinkel& winkel) {
    if (winkel.url.empty()) return fout(std::string(tekst(GEEN_ADRES)));
    // An address kept as "http://" from older data would send the keys in the clear.
    if (winkel.url.starts_with("http://") && !woo_lokaal_adres(winkel.url)) return fout(woo_https_melding());
    auto k = woo_sleutel_overnemen(db, bos, winkel);
    if (!k) return fout(k.error());
    if (!*k) return fout(std::string(tekst(GEEN_SLEUTELS)));
    return woo_verbinding_maken(winkel.url, (*k)->sleutel, (*k)->geheim);
}

}  // namespace vz
