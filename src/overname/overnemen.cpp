/*
 * Builds a complete target database over one connection and returns a JSON report of what was
 * copied, repaired, dropped and counted. gegevens_overnemen is the way in; it passes the build to
 * voortgang_pompen, which moves it to a helper thread when the caller wants progress. The build
 * keeps a fixed order: structure, attached source and column map first, then one transaction
 * around copying, repairs and upgrade steps, and after the commit the key move, the checks and the
 * counts. A failure that stops the work inside the transaction rolls it back and yields one
 * message, while lesser trouble is collected in the report under `fouten`.
 */
#include "overname/overnemen.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "db/db.h"
#include "db/hulp.h"
#include "opwaardering/aanvullen.h"
#include "opwaardering/migratie.h"
#include "opwaardering/schema.h"
#include "opwaardering/sleutels_uit_veldorix.h"
#include "platform/sleutelbos.h"
#include "kern/taal.h"
#include "overname/bron.h"
#include "overname/herstel.h"
#include "overname/kolomkaart.h"
#include "overname/opstart.h"

namespace vz {

namespace {

constexpr Drietal kNieuweDatabase{"Nieuwe database maken", "Creating new database", "Neue Datenbank anlegen"};
constexpr Drietal kGegevens{"Gegevens overnemen", "Importing data", "Daten übernehmen"};
constexpr Drietal kBijwerken{"Bijwerken naar de nieuwste versie", "Updating to the latest version",
                             "Auf die neueste Version aktualisieren"};
constexpr Drietal kFacturen{"Facturen controleren", "Checking invoices", "Rechnungen prüfen"};
constexpr Drietal kStructuurStap{"Nieuwe structuur", "New structure", "Neue Struktur"};
constexpr Drietal kControleren{"Controleren", "Checking", "Prüfen"};
constexpr Drietal kKlaar{"Klaar", "Done", "Fertig"};

constexpr Drietal kKanNietMaken{"Kan {p} niet maken: {e}", "Cannot create {p}: {e}", "{p} kann nicht angelegt werden: {e}"};
constexpr Drietal kNieuweStructuur{"Nieuwe structuur: {e}", "New structure: {e}", "Neue Struktur: {e}"};
constexpr Drietal kOpstart{"Opstartcorrecties: {e}", "Startup corrections: {e}", "Startkorrekturen: {e}"};
constexpr Drietal kControle{"Controle van de nieuwe database: {h}", "Check of the new database: {h}",
                            "Prüfung der neuen Datenbank: {h}"};

// A count that cannot be prepared or read gives 0 instead of an error, so the summary cannot fail
// a takeover that is already committed.
std::int64_t tel(Db& db, const std::string& sql) {
    auto s = db.prepare(sql);
    if (!s) return 0;
    auto r = s->stap();
    return r && *r ? s->geheel(0) : 0;
}

// Merges one step report into the report of the customer step.
void verslag_samenvoegen(Json& structuur, const Json& stap) {
    if (!structuur.is_object() || !stap.is_object()) return;
    // A count under a name that is already there is replaced, not added: 5 from the customer step
    // and then 3 from a later step under the same key leaves 3. Messages, in contrast, are all
    // appended in the order of the steps.
    if (structuur.contains("aantallen") && structuur["aantallen"].is_object() && stap.contains("aantallen") &&
        stap["aantallen"].is_object())
        for (const auto& [k, w] : stap["aantallen"].items()) structuur["aantallen"][k] = w;
    if (structuur.contains("meldingen") && structuur["meldingen"].is_array() && stap.contains("meldingen") &&
        stap["meldingen"].is_array())
        for (const auto& m : stap["meldingen"]) structuur["meldingen"].push_back(m);
    // The last step merged decides the version, so the reports must come in step order; a step
    // without a version sets it to null.
    structuur["versie"] = stap.contains("versie") ? stap["versie"] : Json();
}

// Does the build on the calling thread. A failure leaves the file at `doel` where it is;
// overname_uitvoeren removes it with its side files.
Uitkomst<Json> overnemen(const std::string& bron, const std::string& doel, const Voortgang& voortgang,
                         const StapHaken& haken, const Sleutelbos& bos) {
    auto meld = [&](const Drietal& d, float f) {
        if (voortgang) voortgang(tekst(d), f);
    };

    // SQLITE_OPEN_CREATE opens a file that already exists as it is, so an old target must go first
    // or the base structure would be laid over its tables.
    std::error_code ec;
    std::filesystem::remove(doel, ec);
    auto geopend = Db::openen(doel, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI);
    if (!geopend) return fout(tekst_format(kKanNietMaken, {{"p", doel}, {"e", geopend.error()}}));
    Db& db = *geopend;

    // A rollback journal on disk, not none: the takeover goes on after failed statements, and
    // only a journal lets SQLite undo the half of a statement that failed. It costs little, as
    // the pages a takeover adds are never journaled; nothing waits for the disk until the end.
    // A 64 MB page cache: the older product's fixes rewrite whole tables one after another.
    if (auto r = db.exec("PRAGMA foreign_keys=OFF; PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; "
                         "PRAGMA cache_size=-65536;");
        !r)
        return fout(r.error());
    meld(kNieuweDatabase, 0.42f);
    if (auto r = db.exec(basisstructuur_sql()); !r) return fout(tekst_format(kNieuweStructuur, {{"e", r.error()}}));
    if (auto r = bron_koppelen(db, bron); !r) return fout(r.error());

    auto doeltabellen = schema_tabellen(db, "main");
    if (!doeltabellen) return fout(doeltabellen.error());
    auto brontabellen = schema_tabellen(db, "b");
    if (!brontabellen) return fout(brontabellen.error());
    const auto bron_op_naam = brontabellen_opzoeken(*brontabellen);

    Kopieverslag v;
    auto soorten = kolomkaart_toepassen(db, *doeltabellen, v);
    if (!soorten) return fout(soorten.error());

    // The settings above come before BEGIN because SQLite ignores a change of foreign_keys inside
    // a transaction. With enforcement off, rows can be copied before the rows they refer to. The
    // base structure is already in the file by now, so a rollback returns to empty tables, not to
    // an empty file.
    if (auto r = db.exec("BEGIN DEFERRED"); !r) return fout(r.error());
    // SQLite itself ends the transaction on some errors, such as a full disk, and a ROLLBACK
    // without one is an error; hence the question first.
    auto mislukt = [&](std::string tekst) -> Uitkomst<Json> {
        if (db.in_transactie()) (void)db.exec("ROLLBACK");
        return fout(std::move(tekst));
    };

    const auto n = doeltabellen->size();
    for (std::size_t i = 0; i < n; ++i) {
        // Copying fills the stretch from 0.45 to just under 0.80: with 40 tables, table 10 reports
        // 0.45 + 0.35 * 10 / 40 = 0.5375. Without tables the loop does not run, so there is no
        // division by zero.
        meld(kGegevens, 0.45f + 0.35f * static_cast<float>(i) / static_cast<float>(n));
        if (auto r = tabel_kopieren(db, (*doeltabellen)[i], bron_op_naam, *soorten, v); !r) return mislukt(r.error());
    }
    tabellen_weg_noteren(db, *doeltabellen, *brontabellen, v);

    bedrijfsteksten_overnemen(db, bron_op_naam, v.fouten, v.kolommen_weg);
    meld(kBijwerken, 0.82f);
    nullen_vullen(db, *doeltabellen, *soorten);
    herstelscript_uitvoeren(db, v.fouten);
    {
        // The lines returned are remarks for the report; only a failure of the call itself breaks
        // off the takeover.
        auto r = vaste_tabellen_toepassen(db);
        if (!r) return mislukt(r.error());
        for (auto& regel : *r) v.fouten.push_back(std::move(regel));
    }
    if (auto r = standaardrijen_toepassen(db, v.fouten); !r) return mislukt(r.error());

    Json uitgevoerd = Json::array(), open = Json::array();
    if (auto r = appfixes_naspelen(db, v.fouten, uitgevoerd, open); !r) return mislukt(r.error());

    meld(kFacturen, 0.86f);
    // opstartcorrecties can take over fixes that the replay left open, so it runs after
    // appfixes_naspelen and gets just their names.
    std::vector<std::string> open_namen;
    for (const auto& e : open) open_namen.push_back(e["naam"].get<std::string>());
    auto correcties = opstartcorrecties(db, open_namen);
    if (!correcties) return mislukt(tekst_format(kOpstart, {{"e", correcties.error()}}));
    {
        // Moves the covered fixes from one list to the other: with A and B open and B covered,
        // `over` keeps A and B is added to `uitgevoerd`. The name is copied before its entry is
        // moved away.
        Json over = Json::array();
        for (auto& e : open) {
            const std::string naam = e["naam"].get<std::string>();
            bool gedekt = std::find(correcties->gedekt.begin(), correcties->gedekt.end(), naam) != correcties->gedekt.end();
            if (!gedekt) over.push_back(std::move(e));
        }
        open = std::move(over);
        for (const auto& naam : correcties->gedekt) uitgevoerd.push_back(naam);
    }

    meld(kStructuurStap, 0.90f);
    // The source is read; the upgrade steps work on this program's own structure only.
    if (auto r = eigen_schema_vertrouwen(db); !r) return mislukt(r.error());
    // The customer step precedes the numbered upgrade steps, and its report is the base into which
    // theirs are merged.
    auto klanten = migratie_v2_klanten(db);
    if (!klanten) return mislukt(klanten.error());
    Json structuur = std::move(*klanten);
    auto stappen = migraties_uitvoeren(db, haken);
    if (!stappen) return mislukt(stappen.error());
    for (const auto& stap : *stappen) verslag_samenvoegen(structuur, stap);
    // The tables and columns beside those of the steps, as every opening makes them.
    if (auto r = schema_aanvullen(db); !r) return mislukt(r.error());

    // A COMMIT that fails can leave the transaction open, so this failure also goes through the
    // rollback.
    if (auto r = db.exec("COMMIT"); !r) return mislukt(r.error());
    // Keys the upgrade steps copied out of the older product's tables leave the file now that
    // the takeover is committed; a key the store does not take stays for its module to move.
    (void)oude_sleutels_naar_kluis(db, [&bos](std::string_view doel, std::string_view geheim) {
        return sleutelbos_bewaren(bos, doel, geheim);
    });

    // The source is detached only now because SQLite refuses DETACH within a transaction.
    meld(kControleren, 0.95f);
    (void)db.exec("DETACH DATABASE b;");
    Json wezen = Json::array();
    {
        auto s = db.prepare("PRAGMA foreign_key_check");
        if (!s) return fout(s.error());
        // foreign_key_check also works with enforcement off and gives one row per broken
        // reference, with the child table in column 0 and the parent in column 2. Three lines
        // pointing at missing documents thus become one entry with `rijen` 3. Such orphans are
        // reported and do not fail the takeover.
        std::map<std::pair<std::string, std::string>, std::int64_t> paren;
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            ++paren[{s->tekst(0), s->tekst(2)}];
        }
        for (const auto& [paar, rijen] : paren)
            wezen.push_back({{"rijen", rijen}, {"tabel", paar.first}, {"verwijstNaar", paar.second}});
    }
    {
        // A check that cannot be read counts as an empty result, which is not "ok" and so is
        // reported as well.
        auto r = heelheid_lezen(db);
        const std::string uitslag = r ? *r : std::string();
        if (uitslag != "ok") v.fouten.push_back(tekst_format(kControle, {{"h", uitslag}}));
    }
    (void)db.exec("PRAGMA journal_mode=WAL;");

    // `documenten` counts every CardType, so it can exceed invoices and quotes together. Customers
    // and products with number 0 or below are left out.
    Json samenvatting = {
        {"klanten", tel(db, "SELECT COUNT(*) FROM klanten WHERE KlantID > 0")},
        {"locaties", tel(db, "SELECT COUNT(*) FROM klantlocaties")},
        {"facturen", tel(db, "SELECT COUNT(*) FROM cards WHERE CardType = 0")},
        {"offertes", tel(db, "SELECT COUNT(*) FROM cards WHERE CardType = 1")},
        {"documenten", tel(db, "SELECT COUNT(*) FROM cards")},
        {"regels", tel(db, "SELECT COUNT(*) FROM cardlines")},
        {"producten", tel(db, "SELECT COUNT(*) FROM producten WHERE ProductID > 0")},
        {"uitgaven", tel(db, "SELECT COUNT(*) FROM uitgaven")},
        {"bijlagen", tel(db, "SELECT COUNT(*) FROM klantbijlagen")},
    };
    meld(kKlaar, 1.0f);

    return Json{
        {"appfixesOpen", std::move(open)},
        {"appfixesUitgevoerd", std::move(uitgevoerd)},
        {"fouten", std::move(v.fouten)},
        {"kolommenNieuw", v.kolommen_nieuw},
        {"kolommenWeg", std::move(v.kolommen_weg)},
        {"nietInBron", std::move(v.niet_in_bron)},
        {"opstart", std::move(correcties->tellingen)},
        {"samenvatting", std::move(samenvatting)},
        {"structuur", std::move(structuur)},
        {"tabellen", std::move(v.tabellen)},
        {"tabellenWeg", std::move(v.tabellen_weg)},
        {"wezen", std::move(wezen)},
    };
}

}  // namespace

// The helper only queues its reports; this thread takes them out and calls `voortgang`, so the
// callback needs no locking of its own against the work.
Uitkomst<Json> voortgang_pompen(const Voortgang& voortgang, const std::function<Uitkomst<Json>(const Voortgang&)>& werk) {
    if (!voortgang) return werk({});
    // Shared by both threads, with `m` guarding the queue and the flag. It lives on this stack, so
    // the helper must be joined before the function returns.
    struct Post {
        std::mutex m;
        std::condition_variable cv;
        std::deque<std::pair<std::string, float>> rij;
        bool klaar = false;
    } post;
    std::optional<Uitkomst<Json>> uitkomst;
    std::exception_ptr uitzondering;  // thrown on the helper, thrown again here
    // The language belongs to a thread, so it is read here and set again inside the helper.
    const Taal taal = taal_byte();
    std::thread helper([&] {
        taal_byte() = taal;
        std::optional<Uitkomst<Json>> u;
        // An exception that leaves a thread's function ends the program, so it is caught and
        // carried over.
        try {
            u.emplace(werk([&](std::string_view t, float f) {
                std::lock_guard slot(post.m);
                // The text is copied because the view may be gone by the time the other thread
                // reads it.
                post.rij.emplace_back(std::string(t), f);
                post.cv.notify_one();
            }));
        } catch (...) {
            uitzondering = std::current_exception();
        }
        std::lock_guard slot(post.m);
        uitkomst = std::move(u);
        post.klaar = true;
        post.cv.notify_one();
    });
    std::pair<std::string, float> laatst;
    bool gemeld = false;
    std::unique_lock slot(post.m);
    for (;;) {
        // False only when a full second passed with an empty queue and the work still going on;
        // that is the case for repeating the last report.
        const bool iets = post.cv.wait_for(slot, std::chrono::seconds(1), [&] { return !post.rij.empty() || post.klaar; });
        // The queue is emptied before `klaar` is looked at, so reports placed just before the end
        // still arrive. The lock is let go during the callback so that a slow caller does not hold
        // up the helper.
        while (!post.rij.empty()) {
            laatst = std::move(post.rij.front());
            post.rij.pop_front();
            gemeld = true;
            slot.unlock();
            voortgang(laatst.first, laatst.second);
            slot.lock();
        }
        if (post.klaar) break;
        if (!iets && gemeld) {
            slot.unlock();
            voortgang(laatst.first, laatst.second);
            slot.lock();
        }
    }
    slot.unlock();
    helper.join();
    // After an exception `uitkomst` is empty, so this must come before it is dereferenced.
    if (uitzondering) std::rethrow_exception(uitzondering);
    return std::move(*uitkomst);
}

Uitkomst<Json> gegevens_overnemen(const std::string& bron, const std::string& doel, const Voortgang& voortgang,
                                  const StapHaken& haken, const Sleutelbos& bos) {
    // `v` is the queueing callback, not the caller's own; without progress it is empty and `meld`
    // does nothing. Capturing by reference works because voortgang_pompen returns only after the
    // work has ended.
    return voortgang_pompen(voortgang, [&](const Voortgang& v) { return overnemen(bron, doel, v, haken, bos); });
}

}  // namespace vz
