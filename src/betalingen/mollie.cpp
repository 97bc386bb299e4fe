/*
 * Keeps the Mollie settings and the API key, and sends the requests to Mollie's API. Each request
 * passes through verzoek, which adds the bearer key and the time-outs, and then mollie_fout, which
 * turns the outcome into JSON or one message. Saving and testing a key both try it with a small
 * listing request. The key store is asked first, without the state lock, and its result travels as
 * VoorgelezenSleutels to the code that runs under the lock. There a key still in the database
 * column goes before the one from the store.
 */
#include "betalingen/mollie.h"

#include <cmath>
#include <cstdlib>
#include <functional>

#include "betalingen/geld.h"
#include "betalingen/mollie_intern.h"
#include "kern/argumenten.h"
#include "kern/dispatcher.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "platform/http.h"
#include "platform/omgeving.h"
#include "platform/sleutelbos.h"
#include "vz/versie.h"

namespace vz {

namespace {

constexpr Drietal GEEN_VERBINDING{"Geen verbinding met Mollie ({e}). Controleer de internetverbinding.",
                                  "No connection with Mollie ({e}). Check the internet connection.",
                                  "Keine Verbindung zu Mollie ({e}). Prüfen Sie die Internetverbindung."};
constexpr Drietal SLEUTEL_GEWEIGERD{"Mollie weigert de API-sleutel. Controleer hem onder Instellingen → Mollie.",
                                    "Mollie refuses the API key. Check it under Settings → Mollie.",
                                    "Mollie lehnt den API-Schlüssel ab. Prüfen Sie ihn unter Einstellungen → Mollie."};
constexpr Drietal HTTP_FOUT{"Mollie gaf een fout (HTTP {s}).", "Mollie gave an error (HTTP {s}).",
                            "Mollie meldete einen Fehler (HTTP {s})."};
constexpr Drietal ONVERWACHT{"Onverwacht antwoord van Mollie ({e}).", "Unexpected answer from Mollie ({e}).",
                             "Unerwartete Antwort von Mollie ({e})."};
constexpr Drietal GEEN_SLEUTELVORM{"Dit is geen Mollie API-sleutel (die begint met {t} of {l}).",
                                   "This is not a Mollie API key (it starts with {t} or {l}).",
                                   "Das ist kein Mollie-API-Schlüssel (er beginnt mit {t} oder {l})."};
constexpr Drietal EERST_SLEUTEL{"Vul eerst de Mollie API-sleutel in.", "Enter the Mollie API key first.",
                                "Geben Sie zuerst den Mollie-API-Schlüssel ein."};
constexpr Drietal ONGELDIG_VANAF{"Ongeldig bedrag bij \"vanaf\".", "Invalid amount for \"from\".",
                                 "Ungültiger Betrag bei \"ab\"."};


// Spelled out for ASCII because std::isspace depends on the locale and is undefined for a negative
// char, which a byte of a UTF-8 letter can be. A no-break space is therefore not blank here.
bool is_blanco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// One leading V or v falls off the version: "V1.2" gives "VELDORIX ZEV/1.2", and "1.2" gives the
// same.
std::string gebruikersagent() {
    std::string_view v = PROGRAMMA_VERSIE;
    if (!v.empty() && (v.front() == 'V' || v.front() == 'v')) v.remove_prefix(1);
    return "VELDORIX ZEV/" + std::string(v);
}

// The outcome of one request mapped to the answer's JSON or the one message.
Uitkomst<Json> mollie_fout(const Uitkomst<HttpAntwoord>& a) {
    // Must come first: without an answer there is no status to look at.
    if (!a) return fout(tekst_format(GEEN_VERBINDING, {{"e", a.error()}}));
    // Tested before the general 400 branch, so the user is sent to the setting instead of reading
    // Mollie's own detail text.
    if (a->status == 401) return fout(std::string(tekst(SLEUTEL_GEWEIGERD)));
    if (a->status >= 400) {
        std::string detail;
        // Parsed without exceptions: a body that is no JSON, such as an HTML error page, gives a
        // value that is not an object, and the message falls back to the bare status.
        Json j = Json::parse(a->inhoud, nullptr, false);
        if (j.is_object()) {
            if (auto d = j.find("detail"); d != j.end() && d->is_string()) detail = d->get<std::string>();
            // Names the refused field behind the detail: detail "X" and field "amount" at status
            // 422 give "Mollie: X [amount] (HTTP 422)."
            if (auto f = j.find("field"); f != j.end() && f->is_string() && !f->get<std::string>().empty())
                detail += " [" + f->get<std::string>() + "]";
        }
        if (!detail.empty()) return fout("Mollie: " + detail + " (HTTP " + std::to_string(a->status) + ").");
        return fout(tekst_format(HTTP_FOUT, {{"s", std::to_string(a->status)}}));
    }
    // Every status below 400 comes here, a redirect too since it is not followed. An empty or
    // non-JSON body throws, and that becomes the "unexpected answer" message instead of an
    // exception for the caller.
    try {
        return Json::parse(a->inhoud);
    } catch (const Json::exception& e) {
        return fout(tekst_format(ONVERWACHT, {{"e", jsonfout_tekst(e)}}));
    }
}

Uitkomst<Json> verzoek(std::string methode, std::string url, const std::string& sleutel, std::string inhoud,
                       const Limieten& lim) {
    HttpVerzoek v;
    v.methode = std::move(methode);
    v.url = std::move(url);
    v.koppen = {{"Authorization", "Bearer " + sleutel}, {"User-Agent", gebruikersagent()}};
    // Looks at the body before the next line moves it away. A GET passes an empty body and so gets
    // no content type.
    if (!inhoud.empty()) v.koppen.emplace_back("Content-Type", "application/json");
    v.inhoud = std::move(inhoud);
    v.draagt_geheim = true;
    v.verbinden = lim.mollie_verbinden;
    v.totaal = lim.mollie_totaal;
    // The bearer key goes to Mollie's base address only: a redirect is answered as it came.
    v.max_doorverwijzingen = 0;
    return mollie_fout(http_verzoek(v));
}

// The store's target name hangs on the row's SleutelID, so two databases with different ids keep
// separate keys. Changing that id would leave the stored key under a name nobody asks for.
std::string doelnaam(const MollieInstellingen& inst) { return productversie_tekst("Mollie", inst.sleutel_id); }

// Checks the form only: a known prefix and then at least 20 ASCII letters or digits. "test_" with
// 19 characters behind it is refused, and so is a key with a blank or dash inside.
bool sleutelvorm_goed(std::string_view s) {
    std::string_view rest;
    // The 5 is the length of both prefixes; a prefix of another length needs its own number here.
    if (s.starts_with(MOLLIE_TESTSLEUTEL)) rest = s.substr(5);
    else if (s.starts_with(MOLLIE_LIVESLEUTEL)) rest = s.substr(5);
    else return false;
    if (rest.size() < 20) return false;
    for (char c : rest)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// The key itself stays out of this JSON: the screen gets whether there is one, its mode and its
// last four characters. No key gives heeftSleutel false and an empty modus.
Json instellingen_json(const MollieInstellingen& inst, const std::optional<std::string>& sleutel) {
    const std::string s = sleutel.value_or("");
    return Json{{"actief", inst.actief},       {"vanaf", inst.vanaf},         {"qr", inst.qr},
                {"heeftSleutel", !s.empty()},   {"modus", mollie_modus(s)},    {"sleutelEind", laatste_tekens(s, 4)}};
}

// Where the key is kept, as the database says: the settings (their key id names the store's
// target) and a key still in the file's column.
struct Sleutelplek {
    MollieInstellingen inst;
    // The column's text untrimmed, because clearing the column compares with exactly this text.
    std::optional<std::string> oud;
};

// Needs the state lock. mollie_tabel runs first and makes the row if it was missing, so the second
// query has a row to read.
Uitkomst<Sleutelplek> sleutelplek_lezen(Db& db) {
    auto inst = mollie_tabel(db);
    if (!inst) return fout(inst.error());
    Sleutelplek plek{std::move(*inst), std::nullopt};
    auto st = db.prepare("SELECT SleutelUitVeldorix FROM mollie WHERE ID = 1");
    if (!st) return fout(mollie_db_fout(st.error()));
    auto r = st->stap();
    if (!r) return fout(mollie_db_fout(r.error()));
    if (*r) plek.oud = st->tekst_optie(0);
    return plek;
}

// The key as it stands trimmed: nothing when absent or blank.
std::optional<std::string> als_sleutel(const std::optional<std::string>& tekst) {
    if (!tekst) return std::nullopt;
    std::string s = trim_blanco(*tekst);
    if (s.empty()) return std::nullopt;
    return s;
}

}  // namespace

// The first read gives the target name and tells whether the column holds a usable key. The two
// callbacks each take the lock for themselves, so it is free while the store is at work.
Uitkomst<VoorgelezenSleutels> mollie_sleutel_voorlezen(DbToegang db, const Sleutelbos& bos) {
    auto plek = db.vergrendeld([](Db& d) { return sleutelplek_lezen(d); });
    if (!plek) return fout(plek.error());
    VoorgelezenSleutels vooraf;
    auto l = vooraf.overnemen_of_lezen(
        bos, doelnaam(plek->inst), als_sleutel(plek->oud).has_value(),
        [&]() -> Uitkomst<std::optional<OudeSleutel>> {
            // Read again instead of using the first read: the lock was free in between and the
            // column may have been changed or emptied.
            auto p = db.vergrendeld([](Db& d) { return sleutelplek_lezen(d); });
            if (!p) return fout(p.error());
            auto s = als_sleutel(p->oud);
            if (!s) return std::optional<OudeSleutel>();
            // Both forms go along: the trimmed text is the key, the raw one finds the column
            // again. A column with " live_x " would not match "live_x" in the update below.
            return std::optional<OudeSleutel>(OudeSleutel{*p->oud, std::move(*s)});
        },
        [&](const std::string& kolom) {
            return db.vergrendeld([&](Db& d) -> Uitkomst<void> {
                // The comparison with the old text keeps a value that was written meanwhile. In
                // that case no row changes, which counts as success.
                auto u = d.uitvoeren("UPDATE mollie SET SleutelUitVeldorix = NULL WHERE ID = 1 AND SleutelUitVeldorix = ?1",
                                     kolom);
                if (!u) return fout(mollie_db_fout(u.error()));
                return gelukt();
            });
        });
    if (!l) return fout(l.error());
    return vooraf;
}

Uitkomst<Json> instellingen_antwoord(Db& db, const VoorgelezenSleutels& vooraf) {
    auto inst = mollie_tabel(db);
    if (!inst) return fout(inst.error());
    auto sleutel = mollie_sleutel_lezen(db, vooraf);
    if (!sleutel) return fout(sleutel.error());
    return instellingen_json(*inst, *sleutel);
}

Uitkomst<Json> mollie_instellingen(DatabaseStaat& staat, const Sleutelbos& bos) {
    // Before mollie_slot, since this call takes the state lock itself and may wait for the store.
    auto vooraf = mollie_sleutel_voorlezen(staat, bos);
    if (!vooraf) return fout(vooraf.error());
    auto slot = mollie_slot(staat);
    if (!slot) return fout(slot.error());
    return instellingen_antwoord(staat.db, *vooraf);
}

// The argument "sleutel" has three meanings: absent or no string leaves the key alone, blank
// removes it, and other text is tested and stored. So "  " is trimmed to "" and wipes the key.
Uitkomst<Json> mollie_opslaan(DatabaseStaat& staat, const Json& args, const Limieten& lim, const Sleutelbos& bos) {
    const Json leeg = Json::object();
    // Arguments that are no object count as an empty object: every setting keeps its value.
    const Json& a = args.is_object() ? args : leeg;
    // 1. A given key is checked for its form and tried at Mollie before anything is stored.
    std::optional<std::string> nieuwe_sleutel;
    if (auto s = a.find("sleutel"); s != a.end() && s->is_string()) {
        nieuwe_sleutel = trim_blanco(s->get<std::string>());
        if (!nieuwe_sleutel->empty()) {
            if (!sleutelvorm_goed(*nieuwe_sleutel))
                return fout(tekst_format(GEEN_SLEUTELVORM, {{"t", std::string(MOLLIE_TESTSLEUTEL) + "…"},
                                                            {"l", std::string(MOLLIE_LIVESLEUTEL) + "…"}}));
            // A listing of two links creates nothing at Mollie but does need a valid key. A
            // failure, also a lost connection, ends the saving here with the old key and settings
            // untouched.
            auto proef = mollie_ophalen(mollie_api_adres() + "/payment-links?limit=2", *nieuwe_sleutel, lim);
            if (!proef) return fout(proef.error());
        }
    }
    // 3. The amount, checked before anything is stored.
    std::optional<double> vanaf;
    if (auto v = a.find("vanaf"); v != a.end() && v->is_number()) {
        vanaf = v->get<double>();
        // NaN is not below zero, so only the isfinite test stops it.
        if (!std::isfinite(*vanaf) || *vanaf < 0) return fout(std::string(tekst(ONGELDIG_VANAF)));
        // -0.0 compares equal to 0 and passes the test above; assigning 0 drops its sign.
        if (*vanaf == 0) vanaf = 0;  // minus zero
    }
    std::string doel;
    {
        // The lock lasts for this block, just long enough to learn the name. It has to be free
        // again before the store is asked.
        auto slot = mollie_slot(staat);
        if (!slot) return fout(slot.error());
        auto inst = mollie_tabel(staat.db);
        if (!inst) return fout(inst.error());
        doel = doelnaam(*inst);
    }
    // 4. The key: stored or removed, without the state lock, under the lock of its target name,
    // so that the move of a taken-over key comes wholly before or after and cannot bring it back.
    VoorgelezenSleutels vooraf;
    if (nieuwe_sleutel) {
        SleutelDoelSlot doelslot(doel);
        // The store goes before the column: if the store refuses, the function returns while a key
        // in the column is still there.
        auto r = nieuwe_sleutel->empty() ? sleutelbos_wissen(bos, doel) : sleutelbos_bewaren(bos, doel, *nieuwe_sleutel);
        if (!r) return fout(r.error());
        auto slot = mollie_slot(staat);
        if (!slot) return fout(slot.error());
        // mollie_sleutel_lezen prefers a key in the column, so one left here would outrank the key
        // just stored, or survive its removal.
        if (auto u = staat.db.uitvoeren("UPDATE mollie SET SleutelUitVeldorix = NULL WHERE ID = 1"); !u)
            return fout(mollie_db_fout(u.error()));
        // Lets the checks and the answer below see the new state without asking the store again.
        vooraf.zetten(doel, nieuwe_sleutel->empty() ? std::nullopt : nieuwe_sleutel);
    } else {
        auto v = mollie_sleutel_voorlezen(staat, bos);
        if (!v) return fout(v.error());
        vooraf = std::move(*v);
    }
    auto slot = mollie_slot(staat);
    if (!slot) return fout(slot.error());
    Db& db = staat.db;
    // Read afresh after the request and the store, during which others could save. A setting
    // missing from the arguments then keeps its current value, not one from before the request.
    auto inst = mollie_tabel(db);
    if (!inst) return fout(inst.error());
    // 5. Switching on needs a key.
    bool actief = inst->actief;
    if (auto v = a.find("actief"); v != a.end() && v->is_boolean()) actief = v->get<bool>();
    // Looks at the end state, not at a change: with the switch already on and no "actief" given, a
    // key is needed as well.
    if (actief) {
        auto sleutel = mollie_sleutel_lezen(db, vooraf);
        if (!sleutel) return fout(sleutel.error());
        if (!*sleutel) return fout(std::string(tekst(EERST_SLEUTEL)));
    }
    bool qr = inst->qr;
    if (auto v = a.find("qr"); v != a.end() && v->is_boolean()) qr = v->get<bool>();
    // The stored amount is rounded too when none is given. 1.234 becomes 1.23.
    const double bedrag = decimaal_afronden(vanaf.value_or(inst->vanaf), 2);
    if (auto u = db.uitvoeren("UPDATE mollie SET IsActief = ?1, GebruikVanaf = ?2, IsToonQr = ?3 WHERE ID = 1", actief,
                              bedrag, qr);
        !u)
        return fout(mollie_db_fout(u.error()));
    return instellingen_antwoord(db, vooraf);
}

Uitkomst<Json> mollie_testen(DatabaseStaat& staat, const Limieten& lim, const Sleutelbos& bos) {
    std::optional<std::string> sleutel;
    {
        auto vooraf = mollie_sleutel_voorlezen(staat, bos);
        if (!vooraf) return fout(vooraf.error());
        auto slot = mollie_slot(staat);
        if (!slot) return fout(slot.error());
        auto s = mollie_sleutel_lezen(staat.db, *vooraf);
        if (!s) return fout(s.error());
        // Moved out of the block so that the lock is released before the request to Mollie.
        sleutel = std::move(*s);
    }
    if (!sleutel) return fout(geen_sleutel_tekst());
    auto proef = mollie_ophalen(mollie_api_adres() + "/payment-links?limit=2", *sleutel, lim);
    if (!proef) return fout(proef.error());
    return Json{{"modus", mollie_modus(*sleutel)}};
}

std::string trim_blanco(std::string_view s) {
    while (!s.empty() && is_blanco(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blanco(s.back())) s.remove_suffix(1);
    return std::string(s);
}

Uitkomst<StaatSlot> mollie_slot(DatabaseStaat& staat) { return staat_vergrendelen(staat); }

std::string geen_sleutel_tekst() {
    static constexpr Drietal GEEN_SLEUTEL{"Er is nog geen Mollie API-sleutel.", "There is no Mollie API key yet.",
                                          "Es gibt noch keinen Mollie-API-Schlüssel."};
    return std::string(tekst(GEEN_SLEUTEL));
}

std::string mollie_db_fout(std::string_view fouttekst) { return "Mollie: " + std::string(fouttekst); }

// Writes as well as reads, so it needs the state lock. An existing row is ignored by the insert
// and keeps its SleutelID, on which finding the stored key depends. A new one gets 16 random bytes
// as 32 hex characters.
Uitkomst<MollieInstellingen> mollie_tabel(Db& db) {
    // The table comes with the file; its one row is made on first use, with a random key name.
    if (auto r = db.exec("INSERT OR IGNORE INTO mollie (ID, SleutelID) VALUES (1, lower(hex(randomblob(16))))"); !r)
        return fout(mollie_db_fout(r.error()));
    auto st = db.prepare("SELECT IsActief, GebruikVanaf, IsToonQr, SleutelID FROM mollie WHERE ID = 1");
    if (!st) return fout(mollie_db_fout(st.error()));
    auto r = st->stap();
    if (!r) return fout(mollie_db_fout(r.error()));
    MollieInstellingen inst;
    // Without a row the defaults of MollieInstellingen stand: switched off, from 2, QR on, no key
    // id.
    if (*r) {
        inst.actief = st->geheel(0) == 1;
        inst.vanaf = st->getal(1);
        inst.qr = st->geheel(2) == 1;
        inst.sleutel_id = st->tekst(3);
    }
    return inst;
}

Uitkomst<std::optional<std::string>> mollie_sleutel_lezen(Db& db, const VoorgelezenSleutels& vooraf) {
    auto plek = sleutelplek_lezen(db);
    if (!plek) return fout(plek.error());
    // A key the file still holds works as it is; the next read before the lock moves it.
    if (auto oud = als_sleutel(plek->oud)) return oud;
    return als_sleutel(vooraf.geheim(doelnaam(plek->inst)));
}

// Judges by the prefix alone; a text that sleutelvorm_goed refuses can still give "test" here.
std::string mollie_modus(std::string_view sleutel) {
    if (sleutel.starts_with(MOLLIE_TESTSLEUTEL)) return "test";
    if (sleutel.starts_with(MOLLIE_LIVESLEUTEL)) return "live";
    return "";
}

std::string mollie_api_adres() {
    return omgevingswaarde_of("VELDORIX_MOLLIE_API", MOLLIE_API_STANDAARD);
}

Uitkomst<Json> mollie_ophalen(const std::string& adres, const std::string& sleutel, const Limieten& lim) {
    // The slash belongs to the comparison: a base ending in "/v2" would otherwise also match an
    // address going on with "/v2x". The "next" address of a listing comes out of an answer, and
    // this test runs before the key is sent there.
    if (!adres.starts_with(mollie_api_adres() + "/")) return fout("Mollie: onverwacht adres " + adres);
    return verzoek("GET", adres, sleutel, "", lim);
}

Uitkomst<Json> mollie_versturen(std::string_view methode, std::string_view pad, const std::string& sleutel,
                                const Json& inhoud, const Limieten& lim) {
    return verzoek(std::string(methode), mollie_api_adres() + std::string(pad), sleutel, inhoud.dump(), lim);
}

}  // namespace vz
