/*
 * Fetches the unconfirmed inbox messages of each company that has a key, stores them and confirms
 * them at the access point. Each message goes through a fixed order: store locally, confirm
 * remotely, then mark as confirmed locally, so a break at any point loses nothing and the next
 * call picks up the rest. The state lock is taken anew for each piece of database work and is
 * never held during a request. Ids already handled are remembered per company to keep the repeated
 * listing from going round in circles.
 */
#include "peppol/inbox_ophalen.h"

#include <set>
#include <string>
#include <vector>

#include "kern/procent.h"
#include "peppol/peppol_client.h"
#include "peppol/peppol_sleutels.h"
#include "platform/http.h"
#include "uitgaven/peppolinbox.h"

namespace vz {

namespace {

// Measured over all companies together and tested before each message, not during a request, so a
// run can last longer by the work already under way.
constexpr auto BUDGET = std::chrono::seconds(15);
// Lists per company in one run; at 100 messages a list that is at most 5000.
constexpr int MAX_LIJSTEN = 50;

// PATCH …/message/{id}/confirm with the key only and no body; whether the access point took it.
bool bevestigen_bij_toegangspunt(const PeppolKlant& klant, const std::string& sleutel, const std::string& bericht) {
    HttpVerzoek v;
    v.methode = "PATCH";
    v.url = peppol_basisadres() + "/message/" + procent_coderen(bericht) + "/confirm";
    v.koppen = {{"X-Api-Key", sleutel}};
    // The key travels in a header of this request, hence the mark as secret and the ban on
    // following redirects.
    v.draagt_geheim = true;
    v.verbinden = klant.verbinden;
    v.totaal = klant.totaal;
    v.max_doorverwijzingen = 0;
    auto a = http_verzoek(v);
    return a && a->status < 400;
}

struct Item {
    std::string id, afzender;
    Json created;
};

}  // namespace

Uitkomst<PeppolUitkomst> peppol_ophalen(DatabaseStaat& staat, const Sleutelbos& bos, const PeppolKlok& klok) {
    std::vector<PeppolInboxSleutel> bedrijven;
    // Read before the state lock is taken below; the keys per company are then put together from
    // this result under the lock.
    auto vooraf = peppol_sleutels_voorlezen(staat, bos);
    if (!vooraf) return fout(vooraf.error());
    {
        auto slot = peppol_staat_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        auto b = peppol_inboxsleutels(staat.db, *vooraf);
        if (!b) return fout(b.error());
        bedrijven = std::move(*b);
    }
    // Without any company key no request is made. This answer has no "meer", unlike the normal
    // one.
    if (bedrijven.empty())
        return PeppolUitkomst{Json{{"ingesteld", false}, {"nieuw", 0}, {"mislukt", 0}, {"meldingen", Json::array()}}, {}};

    const PeppolKlant klant = PeppolKlant::gewoon();
    const auto begin = klok();
    std::vector<std::int64_t> nieuw;
    Json meldingen = Json::array();
    std::int64_t mislukt = 0;
    bool meer = false;

    for (const auto& bedrijf : bedrijven) {
        if (meer) break;
        // A message whose fetch or confirmation failed stays unconfirmed and returns in the next
        // list. Without this set it would be tried again for every list up to the maximum.
        std::set<std::string> behandeld;
        for (int lijsten = 0; lijsten < MAX_LIJSTEN && !meer;) {
            auto lijst = peppol_verzoek(klant, bedrijf.sleutel, "/message/list?folder=INBOX&confirmed=false&perPage=100");
            if (!lijst) {
                // A failed list ends only this company's turn; the next company is still tried.
                meldingen.push_back(peppol_sleutel_melding(lijst.error(), bedrijf.naam));
                break;
            }
            std::vector<Item> items;
            if (lijst->is_object())
                if (auto w = lijst->find("items"); w != lijst->end() && w->is_array())
                    for (const auto& i : *w) {
                        const std::string id = i.is_object() && i.contains("id") && i["id"].is_string()
                                                   ? i["id"].get<std::string>()
                                                   : std::string();
                        // Entries without a usable id are dropped, as they can be neither fetched
                        // nor confirmed.
                        if (id.empty() || behandeld.contains(id)) continue;
                        items.push_back(Item{id,
                                             i.contains("sender") && i["sender"].is_string() ? i["sender"].get<std::string>()
                                                                                             : std::string(),
                                             i.contains("created") ? i["created"] : Json()});
                    }
            // The same first page is asked each time, since confirmed messages drop out of it.
            // Nothing new on it ends this company, even if failed messages still stand there.
            if (items.empty()) break;
            Json opgeslagen;
            {
                auto slot = peppol_staat_vergrendelen(staat);
                if (!slot) return fout(slot.error());
                std::vector<std::string> ids;
                for (const auto& i : items) ids.push_back(i.id);
                // Asks for the whole list at once which ids are already stored, so the lock is
                // needed only once before the requests start.
                auto b = peppolinbox_bevestigd(staat.db, ids);
                if (!b) return fout(b.error());
                opgeslagen = std::move(*b);
            }
            ++lijsten;
            for (const auto& item : items) {
                if (klok() - begin > BUDGET) {
                    // Ends the loops over messages, lists and companies alike, and tells the
                    // caller through "meer" that another call is needed.
                    meer = true;
                    break;
                }
                // Noted before the outcome is known, so a message that fails below isn't tried
                // again in this run.
                behandeld.insert(item.id);
                // A message stored by an earlier call skips the download and goes straight to the
                // confirmation.
                if (!opgeslagen.contains(item.id)) {
                    auto bericht = peppol_verzoek(klant, bedrijf.sleutel, "/message/" + procent_coderen(item.id));
                    if (!bericht) {
                        // Only a lost connection gets a message of its own; a refusal with an
                        // error status is just counted in "mislukt".
                        if (bericht.error().soort == PeppolFout::Soort::geen_verbinding)
                            meldingen.push_back(peppol_sleutel_melding(bericht.error(), bedrijf.naam));
                        ++mislukt;
                        continue;
                    }
                    const std::string inhoud = bericht->is_object() && bericht->contains("fileContent") &&
                                                       (*bericht)["fileContent"].is_string()
                                                   ? (*bericht)["fileContent"].get<std::string>()
                                                   : std::string();
                    if (inhoud.empty()) {
                        ++mislukt;
                        continue;
                    }
                    // Taken after the download and released at the end of this block, before the
                    // confirmation request goes out.
                    auto slot = peppol_staat_vergrendelen(staat);
                    if (!slot) return fout(slot.error());
                    auto r = peppolinbox_opslaan(staat.db, bedrijf.bedrijf, item.id, item.afzender, item.created, inhoud);
                    if (!r) {
                        meldingen.push_back(r.error());
                        ++mislukt;
                        // Not stored means not confirmed, so the access point keeps offering the
                        // message.
                        continue;
                    }
                    if ((*r)["nieuw"] == true) {
                        const Json& id = (*r)["id"];
                        nieuw.push_back(id.is_number_integer() ? id.get<std::int64_t>() : 0);
                    }
                }
                // A failed confirmation leaves the message at the access point: the next call
                // finds it stored and only confirms it.
                if (!bevestigen_bij_toegangspunt(klant, bedrijf.sleutel, item.id)) continue;
                // The local mark follows only after the access point accepted the confirmation. A
                // database error here stops the whole run, but the messages stored so far remain.
                auto slot = peppol_staat_vergrendelen(staat);
                if (!slot) return fout(slot.error());
                if (auto r = peppolinbox_bevestigen(staat.db, item.id); !r) return fout(r.error());
            }
        }
    }
    // Counted first, because the list itself is moved into the result below.
    const auto aantal = static_cast<std::int64_t>(nieuw.size());
    return PeppolUitkomst{Json{{"ingesteld", true},
                               {"nieuw", aantal},
                               {"mislukt", mislukt},
                               {"meldingen", std::move(meldingen)},
                               {"meer", meer}},
                          std::move(nieuw)};
}

}  // namespace vz
