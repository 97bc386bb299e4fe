/*
 * Follows invoices that were handed to the access point and keeps their folder and status in
 * `peppolinvoices` current. peppol_status refreshes the messages of one document, while
 * peppol_bijwerken sweeps the recent unfinished sendings of all companies; both read a message
 * with peppol_bericht_lezen and store it with stand_opslaan. They collect their work under the
 * state lock, let it go for the requests, and take it again to write. A PeppolRem remembers when
 * the last sweep began and holds back one that follows too soon.
 */
#include "peppol/verzonden.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "db/hulp.h"
#include "kern/procent.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "peppol/gereedheid.h"
#include "peppol/peppol_sleutels.h"

namespace vz {

namespace {

constexpr Drietal SMP_ONBEKEND{"Het btw-nummer is niet bekend in het PEPPOL-adresboek (SMP).",
                               "The VAT number is not known in the PEPPOL address book (SMP).",
                               "Die USt-IdNr. ist im PEPPOL-Adressbuch (SMP) nicht bekannt."};

constexpr auto REM = std::chrono::seconds(240);
constexpr std::size_t STATUS_MAX = 500;

// Changes only a-z and leaves other bytes alone, so "sent" becomes "SENT". Folder names are
// compared in this form, matching the UPPER in the query of peppol_bijwerken.
std::string hoofdletters(std::string_view s) {
    std::string uit(s);
    for (char& c : uit)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return uit;
}

// The caller holds the state lock. Both columns are written together, so a message that is not in
// FAILED also clears an older DetailedStatus. An id without a row changes nothing and is no error.
Uitkomst<void> stand_opslaan(Db& db, const std::string& bericht, const PeppolBerichtStand& stand) {
    auto r = db.uitvoeren("UPDATE peppolinvoices SET InvoiceFolder = ?2, DetailedStatus = ?3 WHERE InvoiceID = ?1",
                          bericht, stand.map, stand.status);
    if (!r) return fout(peppol_dbfout(r.error()));
    return gelukt();
}

Uitkomst<Json> eerder_vergrendeld(DatabaseStaat& staat, std::int64_t handle) {
    auto slot = peppol_staat_vergrendelen(staat);
    if (!slot) return fout(slot.error());
    return peppol_eerder_lezen(staat.db, handle);
}

}  // namespace

// One shared instance, created on the first call. A caller that passes its own PeppolRem and clock
// gets a separate interval.
PeppolRem& PeppolRem::proces() {
    static PeppolRem rem;
    return rem;
}

PeppolAntwoord<PeppolBerichtStand> peppol_bericht_lezen(const PeppolKlant& klant, std::string_view sleutel,
                                                        std::string_view bericht) {
    const std::string pad = "/message/" + procent_coderen(bericht);
    auto a = peppol_verzoek(klant, sleutel, pad);
    if (!a) return std::unexpected(std::move(a.error()));
    PeppolBerichtStand uit;
    uit.map = hoofdletters(peppol_veld(*a, "folder"));
    // The report is fetched only for a failed message; for other folders, an empty one included,
    // the status stays "".
    if (uit.map != "FAILED") return uit;
    // A report that cannot be fetched is no error: the folder is still returned, with an empty
    // status. Without `transmissionRules` the whole report serves as the text, and the replace
    // handler keeps dump from throwing on invalid UTF-8. The explanation is put in front so that
    // the cut at STATUS_MAX takes from the raw text behind it.
    if (auto rapport = peppol_verzoek(klant, sleutel, pad + "/report")) {
        uit.status = peppol_veld(*rapport, "transmissionRules");
        if (uit.status.empty()) uit.status = rapport->dump(-1, ' ', false, Json::error_handler_t::replace);
        if (uit.status.find("Could not fetch metadata from SMP") != std::string::npos)
            uit.status = std::string(tekst(SMP_ONBEKEND)) + " " + uit.status;
    }
    uit.status = tekens_afkappen(uit.status, STATUS_MAX);
    return uit;
}

Uitkomst<Json> peppol_status(DatabaseStaat& staat, const Sleutelbos& bos, std::int64_t handle) {
    PeppolAfzender afzender;
    std::vector<std::string> berichten;
    auto vooraf = peppol_documentsleutel_voorlezen(staat, bos, handle);
    if (!vooraf) return fout(vooraf.error());
    {
        auto slot = peppol_staat_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        auto a = peppol_document_controleren(staat.db, *vooraf, handle);
        if (!a) return fout(a.error());
        afzender = std::move(*a);
        auto eerder = peppol_eerder_lezen(staat.db, handle);
        if (!eerder) return fout(eerder.error());
        for (const auto& e : *eerder)
            if (e.contains("id") && e["id"].is_string() && !e["id"].get_ref<const std::string&>().empty())
                berichten.push_back(e["id"].get<std::string>());
    }
    Json meldingen = Json::array();
    if (afzender.sleutel) {
        const PeppolKlant klant = PeppolKlant::gewoon();
        // At most five messages are asked for, in the order of peppol_eerder_lezen. They share one
        // key, so the first failure ends the loop with a single notice instead of repeating it per
        // message.
        for (std::size_t i = 0; i < berichten.size() && i < 5; ++i) {
            auto stand = peppol_bericht_lezen(klant, *afzender.sleutel, berichten[i]);
            if (!stand) {
                meldingen.push_back(peppol_sleutel_melding(stand.error(), afzender.bedrijfsnaam));
                break;
            }
            // An answer without a folder must not wipe the one already stored.
            if (stand->map.empty()) continue;
            auto slot = peppol_staat_vergrendelen(staat);
            if (!slot) return fout(slot.error());
            if (auto r = stand_opslaan(staat.db, berichten[i], *stand); !r) return fout(r.error());
        }
    }
    // Read again after the updates, so the answer shows the folders just stored. Without a key
    // nothing was asked and this is simply the stored list.
    auto eerder = eerder_vergrendeld(staat, handle);
    if (!eerder) return fout(eerder.error());
    return Json{{"eerder", std::move(*eerder)}, {"meldingen", std::move(meldingen)}};
}

Uitkomst<Json> peppol_bijwerken(DatabaseStaat& staat, const Sleutelbos& bos, bool nu, PeppolRem& rem,
                                const PeppolRem::Klok& klok) {
    {
        // This mutex guards only the time stamp and is released before any database or network
        // work. With REM at 240 seconds, a sweep 239 seconds after the last is skipped and one at
        // 240 runs. `nu` passes the test but still sets the time, so it delays the next ordinary
        // sweep.
        std::lock_guard l(rem.m);
        const auto moment = klok();
        if (!nu && rem.laatste && moment - *rem.laatste < REM)
            return Json{{"gekeken", 0}, {"gewijzigd", Json::array()}, {"overgeslagen", true}};
        // Set before the work: a refresh that fails also counts.
        rem.laatste = moment;
    }
    struct Werk {
        std::int64_t handle;
        std::string bericht, map, sleutel;
    };
    std::vector<Werk> werk;
    struct Rij {
        std::int64_t handle;
        std::string bericht, map;
        std::int64_t bedrijf;
    };
    std::vector<Rij> rijen;
    // Under the lock only the database: which sendings, and then each company's key as read
    // without it, so that a store that waits for the user to unlock it holds no other opdracht.
    {
        auto slot = peppol_staat_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        Db& db = staat.db;
        for (std::string_view tabel : {"peppolcards", "peppolinvoices"}) {
            auto er = tabel_bestaat(db, tabel);
            if (!er) return fout(peppol_dbfout(er.error()));
            if (!*er) return Json{{"gekeken", 0}, {"gewijzigd", Json::array()}};
        }
        // SENT and FAILED count as final and are not asked for again. DateCreate may be a number
        // or text: 45000 becomes Julian day 2460018.5, which is 2023-03-15, while text goes to
        // datetime as it is. The newest 25 sendings of the last 30 days are taken.
        auto s = db.prepare(
            "SELECT pc.CardsHandle, pi.InvoiceID, UPPER(IFNULL(pi.InvoiceFolder, '')), IFNULL(pi.CompanyID, 0) "
            "FROM peppolcards pc JOIN peppolinvoices pi ON pi.InvoiceID = pc.InvoiceID "
            "WHERE UPPER(IFNULL(pi.InvoiceFolder, '')) NOT IN ('SENT', 'FAILED') "
            "AND CASE WHEN typeof(pc.DateCreate) IN ('integer', 'real') THEN datetime(pc.DateCreate + 2415018.5) "
            "ELSE datetime(pc.DateCreate) END >= datetime('now', 'localtime', '-30 days') "
            "ORDER BY pc.UniquePK DESC LIMIT 25");
        if (!s) return fout(peppol_dbfout(s.error()));
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(peppol_dbfout(r.error()));
            if (!*r) break;
            rijen.push_back(Rij{s->geheel(0), s->tekst(1), s->tekst(2), s->geheel(3)});
        }
    }
    if (rijen.empty()) return Json{{"gekeken", 0}, {"gewijzigd", Json::array()}};
    std::vector<std::int64_t> bedrijven;
    for (const auto& rij : rijen)
        if (std::find(bedrijven.begin(), bedrijven.end(), rij.bedrijf) == bedrijven.end()) bedrijven.push_back(rij.bedrijf);
    auto vooraf = peppol_sleutels_voorlezen(staat, bos, bedrijven);
    if (!vooraf) return fout(vooraf.error());
    std::map<std::int64_t, std::optional<std::string>> sleutels;
    {
        auto slot = peppol_staat_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        for (auto bedrijf : bedrijven) {
            auto k = peppol_sleutel_lezen(staat.db, *vooraf, bedrijf);
            if (!k) return fout(k.error());
            sleutels[bedrijf] = std::move(*k);
        }
    }
    // Sendings of a company without a key drop out here and are not counted in `gekeken`.
    for (const auto& rij : rijen)
        if (const auto& k = sleutels[rij.bedrijf]) werk.push_back(Werk{rij.handle, rij.bericht, rij.map, *k});
    const auto gekeken = static_cast<std::int64_t>(werk.size());
    const PeppolKlant klant = PeppolKlant::gewoon();
    std::set<std::string> geweigerd;
    // Holds pointers into `werk`, so `werk` must not grow or be reordered from here on.
    std::vector<std::pair<const Werk*, PeppolBerichtStand>> wijzigingen;
    for (const auto& w : werk) {
        if (geweigerd.contains(w.sleutel)) continue;
        auto stand = peppol_bericht_lezen(klant, w.sleutel, w.bericht);
        if (!stand) {
            // After one failure the key is not used again in this sweep, which spares a request
            // per remaining message. Companies that share the key are skipped with it, and the
            // other keys carry on.
            geweigerd.insert(w.sleutel);
            continue;
        }
        if (!stand->map.empty() && stand->map != w.map) wijzigingen.emplace_back(&w, std::move(*stand));
    }
    Json gewijzigd = Json::array();
    if (!wijzigingen.empty()) {
        auto slot = peppol_staat_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        std::set<std::int64_t> gezien;
        for (const auto& [w, stand] : wijzigingen) {
            if (auto r = stand_opslaan(staat.db, w->bericht, stand); !r) return fout(r.error());
            // A document can have several messages; its handle is reported once, though each
            // message is stored.
            if (gezien.insert(w->handle).second) gewijzigd.push_back(w->handle);
        }
    }
    return Json{{"gekeken", gekeken}, {"gewijzigd", std::move(gewijzigd)}};
}

}  // namespace vz
