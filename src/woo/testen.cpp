/*
 * Tests the connection to a web shop and records the outcome. woo_testen gets the shop and its
 * keys, lets woo_winkel_testen send the requests while no lock is held, then takes the lock to
 * update the shop row and write a log row. Only the orders request decides between success and
 * failure; a name, currency or VAT setting that can't be read is just left out of the result. That
 * JSON result feeds both the database update and the readable lines, so its keys are looked up
 * before use.
 */
#include "woo/testen.h"

#include "kern/taal.h"
#include "woo/logboek.h"
#include "woo/winkel.h"

namespace vz {

namespace {

constexpr Drietal WINKEL{"Winkel", "Shop", "Shop"};
constexpr Drietal VALUTA{"Valuta", "Currency", "Währung"};
constexpr Drietal INCL{"Prijzen in de winkel zijn incl. btw", "Shop prices include VAT", "Shop-Preise inkl. MwSt."};
constexpr Drietal EXCL{"Prijzen in de winkel zijn excl. btw", "Shop prices exclude VAT", "Shop-Preise ohne MwSt."};
constexpr Drietal GELUKT{"Verbinding getest: in orde", "Connection tested: OK", "Verbindung getestet: in Ordnung"};
constexpr Drietal MISLUKT{"Verbinding getest: mislukt", "Connection tested: failed",
                          "Verbindung getestet: fehlgeschlagen"};

// The site index of WordPress, asked without keys: its name, or nothing on any failure.
std::optional<std::string> sitenaam(const WooVerbinding& v) {
    HttpVerzoek h;
    h.url = woo_winkeladres(v) + "/wp-json";
    h.koppen = {{"Accept", "application/json"}};
    h.verbinden = v.verbinden;
    h.totaal = v.totaal;
    h.max_antwoord = 10u << 20;
    h.max_doorverwijzingen = v.max_doorverwijzingen;
    h.ca_pem = v.ca_pem;
    auto a = http_verzoek(h);
    // A status of 400 or higher counts as no name, just like a failed request, and the test goes
    // on without it.
    if (!a || a->status >= 400) return std::nullopt;
    Json j = woo_json_ontleden(a->inhoud);
    if (j.is_discarded()) return std::nullopt;
    return woo_winkeltekst(j.is_object() && j.contains("name") ? j["name"] : Json());
}

// An answer without a "value" goes on as JSON null, so the caller needs no error path of its own.
std::string waarde(const Json& antwoord) {
    return woo_json_tekst(antwoord.is_object() && antwoord.contains("value") ? antwoord["value"] : Json());
}

}  // namespace

Uitkomst<Json> woo_winkel_testen(WooVerbinding& v) {
    // One order per page keeps the answer small; its content is dropped, since only success or
    // failure matters here.
    if (auto o = woo_verzoek(v, "GET", "/orders", {{"per_page", "1"}}); !o) return fout(o.error());
    Json uit = Json::object();
    if (auto naam = sitenaam(v)) uit["winkelNaam"] = *naam;
    if (auto c = woo_verzoek(v, "GET", "/settings/general/woocommerce_currency")) uit["valuta"] = waarde(c->waarde);
    if (auto p = woo_verzoek(v, "GET", "/settings/tax/woocommerce_prices_include_tax")) {
        std::string w = waarde(p->waarde);
        // Any value other than "yes" or "no" leaves the key out, and woo_testen then keeps the
        // stored PrijzenInclBtw.
        if (w == "yes") uit["prijzenInclBtw"] = true;
        if (w == "no") uit["prijzenInclBtw"] = false;
    }
    return uit;
}

// Absent keys and empty texts give no line: {"valuta": "EUR", "prijzenInclBtw": true} becomes
// "Currency: EUR" and "Shop prices include VAT" in English.
std::vector<std::string> woo_test_details(const Json& test) {
    std::vector<std::string> uit;
    auto tekst_van = [&](const char* k) -> std::string {
        return test.contains(k) && test[k].is_string() ? test[k].get<std::string>() : std::string();
    };
    if (auto n = tekst_van("winkelNaam"); !n.empty()) uit.push_back(std::string(tekst(WINKEL)) + ": " + n);
    if (auto c = tekst_van("valuta"); !c.empty()) uit.push_back(std::string(tekst(VALUTA)) + ": " + c);
    if (test.contains("prijzenInclBtw") && test["prijzenInclBtw"].is_boolean())
        uit.emplace_back(tekst(test["prijzenInclBtw"].get<bool>() ? INCL : EXCL));
    return uit;
}

void woo_test_mislukt_loggen(Db& db, std::int64_t winkel, std::string_view begin, std::string_view melding,
                             std::string_view door) {
    woo_logboek_schrijven(db, winkel, begin, "verbinding", false, 0, tekst(MISLUKT), {std::string(melding)}, door);
}

Uitkomst<Json> woo_testen(Opdracht& op) {
    // A failure here, such as a missing shop or missing keys, returns before any request and
    // without a log row.
    auto wv = woo_winkel_verbinden(op.staat, op.diensten.sleutelbos, op.geheel_optie("bedrijf"));
    if (!wv) return fout(wv.error());
    const WooWinkel& winkel = wv->winkel;
    WooVerbinding& v = wv->verbinding;
    // Taken before the requests, so the log row carries the start of the test and not the moment
    // of writing.
    const std::string begin = datumtijd_tekst();
    auto test = woo_winkel_testen(v);  // without the lock: other opdrachten run meanwhile

    auto slot = woo_vergrendelen(op.staat);
    if (!slot) return fout(slot.error());
    Db& db = op.staat.db;
    // The shop row isn't touched on this path, so Gecontroleerd keeps the time of the last test
    // that succeeded.
    if (!test) {
        woo_test_mislukt_loggen(db, winkel.id, begin, test.error(), op.aanroeper.naam);
        return fout(test.error());
    }
    // Both facts in one transaction: a failure leaves the shop row as it was.
    {
        Transactie tx(db);
        if (tx.beginfout()) return fout(woo_databasefout(*tx.beginfout()));
        // An empty name makes the CASE below keep the stored WinkelNaam.
        const std::string naam = test->contains("winkelNaam") ? (*test)["winkelNaam"].get<std::string>() : "";
        auto u = db.uitvoeren(
            "UPDATE woowinkels SET Gecontroleerd = ?2, WinkelNaam = CASE WHEN ?3 <> '' THEN ?3 ELSE WinkelNaam END "
            "WHERE ID = ?1",
            winkel.id, datumtijd_tekst(), naam);
        if (!u) return fout(woo_databasefout(u.error()));
        if (test->contains("prijzenInclBtw")) {
            auto p = db.uitvoeren("UPDATE woowinkels SET PrijzenInclBtw = ?2 WHERE ID = ?1", winkel.id,
                                  (*test)["prijzenInclBtw"].get<bool>());
            if (!p) return fout(woo_databasefout(p.error()));
        }
        if (auto c = tx.commit(); !c) return fout(woo_databasefout(c.error()));
    }
    auto details = woo_test_details(*test);
    // Logged after the commit, so an update that failed leaves no row saying the test succeeded.
    woo_logboek_schrijven(db, winkel.id, begin, "verbinding", true, 0, tekst(GELUKT), details, op.aanroeper.naam);
    return Json{{"ok", true}, {"test", std::move(*test)}, {"details", details}};
}

}  // namespace vz
