/*
 * Keeps the notes of customers in an SQLite database: listing, saving, versions, the trash and
 * final erasure. With a key, the kind, title and text are stored sealed in one column instead of
 * in their plain columns, so filtering on them happens here after decryption and not in SQL. A
 * save reads its input, checks it against the stored note and then, in one transaction, keeps the
 * old version, writes the note, links its attachments and reads it back. The change stamp a caller
 * sends along detects a change made elsewhere. Deleting marks a note, and just marked notes can be
 * erased.
 */
#include "aantekeningen/aantekeningen.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "aantekeningen/kluis_opdrachten.h"
#include "kern/argumenten.h"
#include "kern/kalender.h"
#include "kern/rijk.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"

namespace vz {

namespace {

// The messages hold Dutch, English and German, in that order. A name in braces is filled in by
// tekst_format and must be spelled the same in all three languages and in the call.
constexpr Drietal ONGELDIGE_PERIODE{"Ongeldige periode.", "Invalid period.", "Ungültiger Zeitraum."};
constexpr Drietal KLANT_WEG{"Klant {id} bestaat niet (meer).", "Customer {id} does not exist (anymore).",
                            "Kunde {id} existiert nicht (mehr)."};
constexpr Drietal KIES_KLANT{"Kies eerst een klant.", "Select a customer first.", "Wählen Sie zuerst einen Kunden."};
constexpr Drietal ONGELDIG_MOMENT{"Vul een geldige datum en tijd in.", "Enter a valid date and time.",
                                  "Geben Sie ein gültiges Datum und eine gültige Uhrzeit ein."};
constexpr Drietal LEEG{"Een lege aantekening wordt niet bewaard: vul een titel of tekst in.",
                       "An empty note is not saved: enter a title or text.",
                       "Eine leere Notiz wird nicht gespeichert: Geben Sie einen Titel oder Text ein."};
constexpr Drietal WEG_ELDERS{"Deze aantekening bestaat niet meer (verwijderd op een andere werkplek?).",
                             "This note no longer exists (deleted on another workstation?).",
                             "Diese Notiz existiert nicht mehr (an einem anderen Arbeitsplatz gelöscht?)."};
constexpr Drietal IN_PRULLENBAK{"Deze aantekening staat in de prullenbak (verwijderd door {a}). Zet hem eerst terug.",
                                "This note is in the trash (deleted by {a}). Restore it first.",
                                "Diese Notiz ist im Papierkorb (gelöscht von {a}). Stellen Sie sie zuerst wieder her."};
constexpr Drietal INTUSSEN{
    "Deze aantekening is intussen gewijzigd door {a} ({m}). Sluit het venster en open hem opnieuw; kopieer eventueel "
    "eerst je eigen tekst.",
    "This note has meanwhile been changed by {a} ({m}). Close the window and open it again; copy your own text first "
    "if needed.",
    "Diese Notiz wurde inzwischen von {a} geändert ({m}). Schließen Sie das Fenster und öffnen Sie es erneut; kopieren "
    "Sie ggf. zuerst Ihren eigenen Text."};
constexpr Drietal BIJLAGE_WEG{"Bijlage {n} hoort niet (meer) bij deze klant.",
                              "Attachment {n} does not belong to this customer (anymore).",
                              "Anhang {n} gehört nicht (mehr) zu diesem Kunden."};
// Used by pinning and restoring; a save that no longer finds its note answers with WEG_ELDERS.
constexpr Drietal BESTAAT_NIET{"Deze aantekening bestaat niet meer.", "This note no longer exists.",
                               "Diese Notiz existiert nicht mehr."};

// A kind or title beyond its limit is cut, not refused. SOORTEN_MAX bounds the list of kinds in
// the listing, not what can be stored.
constexpr std::size_t SOORT_MAX = 50, TITEL_MAX = 200, SOORTEN_MAX = 50;
// One editing round of one person keeps one version: saves less than this apart.
constexpr int RONDE_MINUTEN = 15;

std::string klant_weg(std::int64_t id) { return tekst_format(KLANT_WEG, {{"id", std::to_string(id)}}); }

// A text argument, or none when absent or not a text.
std::optional<std::string> tekst_arg(const Json& args, std::string_view k) {
    auto t = arg_tekst(args, k);
    return t ? std::optional<std::string>(std::move(*t)) : std::nullopt;
}

// An absent argument and one that is not a text both become empty, so callers need to test for
// empty alone.
std::string getrimd(const Json& args, std::string_view k) {
    return std::string(witruimte_bijknippen(tekst_arg(args, k).value_or("")));
}

bool is_cijfer(char c) { return c >= '0' && c <= '9'; }

// "YYYY-MM-DD" by its form only.
bool datumvorm(std::string_view d) {
    // "2026-99-99" passes. That is enough for the period filter, which just compares texts;
    // geldig_moment adds the test for a real day.
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (!is_cijfer(d[i])) return false;
    return true;
}

// Expects digits and nothing else, and does not guard against overflow; the callers pass at most
// four characters that have been checked already.
std::int64_t getal(std::string_view s) {
    std::int64_t n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    return n;
}

// "YYYY-MM-DD HH:MM" of a real day and a clock time.
bool geldig_moment(std::string_view m) {
    if (m.size() != 16 || m[10] != ' ' || m[13] != ':' || !datumvorm(m.substr(0, 10))) return false;
    if (!is_cijfer(m[11]) || !is_cijfer(m[12]) || !is_cijfer(m[14]) || !is_cijfer(m[15])) return false;
    // The form has been checked above, so every part is made of digits here. "2026-02-30 10:00"
    // has the right form but fails as a day, and "24:00" fails as a time.
    return is_kalenderdatum(getal(m.substr(0, 4)), getal(m.substr(5, 2)), getal(m.substr(8, 2))) &&
           getal(m.substr(11, 2)) < 24 && getal(m.substr(14, 2)) < 60;
}

// "2026-03-04 10:15:30" as "04-03-2026 10:15".
std::string moment_nl(std::string_view t) {
    // A shorter text is returned as it is, which also keeps substr from throwing on an empty
    // stamp.
    if (t.size() < 16) return std::string(t);
    return std::string(t.substr(8, 2)) + "-" + std::string(t.substr(5, 2)) + "-" + std::string(t.substr(0, 4)) + " " +
           std::string(t.substr(11, 5));
}

// Folds A to Z and nothing else, the same rule as SQLite's NOCASE: "FOTO" equals "foto", but "É"
// differs from "é".
bool gelijk_ascii_kast(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto l = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return l(x) == l(y);
           });
}

// Runs of white space give no empty words, and a blank text gives an empty list, which the listing
// takes as no search. The original bytes of each character are copied, not encoded again.
std::vector<std::string> woorden(std::string_view s) {
    std::vector<std::string> uit;
    std::string w;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t begin = i;
        const char32_t c = utf8_volgende(s, i);
        if (is_witruimte(c)) {
            if (!w.empty()) uit.push_back(std::move(w));
            // A string that was moved from has an unspecified value; clearing it makes it empty
            // for certain.
            w.clear();
        } else {
            w.append(s.substr(begin, i - begin));
        }
    }
    if (!w.empty()) uit.push_back(std::move(w));
    return uit;
}

Uitkomst<std::string> nu_lezen(Db& db) { return lokale_tijd_aantekeningen(db); }

// An unknown author is shown as a question mark, so that the sentence stays readable.
std::string conflict(const Json& n) {
    const std::string door = n.value("gewijzigdDoor", "");
    return tekst_format(INTUSSEN, {{"a", door.empty() ? "?" : door}, {"m", moment_nl(n.value("gewijzigd", ""))}});
}

// Both the update and its audit row, or neither.
template <class F>
Uitkomst<Json> in_transactie(Db& db, F&& werk) {
    Transactie tx(db);
    if (tx.beginfout()) return fout(*tx.beginfout());
    auto r = werk();
    // Returning before the commit means that nothing `werk` wrote is kept; its answer is handed
    // out just when the commit succeeded.
    if (!r) return r;
    if (auto c = tx.commit(); !c) return fout(c.error());
    return r;
}

}  // namespace

// aantekening_json reads these columns by number, from 0 for the ID to 16 for VerwijderdDoor, so a
// column may not be inserted or moved without changing it too. The query must name the notes a and
// the customers k. A linked attachment that the customer no longer has is left out of the list.
const std::string_view NOTITIE_KOLOMMEN =
    "a.ID, a.KlantID, k.Naam, a.Moment, a.Soort, a.Titel, a.Tekst, a.Vastgezet, a.UitVeldorix, a.Aangemaakt, "
    "a.AangemaaktDoor, a.Gewijzigd, a.GewijzigdDoor, (SELECT json_group_array(b.Naam) FROM aantekeningbijlagen b "
    "WHERE b.AantekeningID = a.ID AND EXISTS (SELECT 1 FROM klantbijlagen kb WHERE kb.KlantID = a.KlantID AND "
    "kb.Naam = b.Naam COLLATE NOCASE)), a.Geheim, a.Verwijderd, a.VerwijderdDoor";

// The statement must stand on a row of NOTITIE_KOLOMMEN. `schoon` is optional and must be a text
// already cleaned, as the plain text is derived from it without cleaning. A row that cannot be
// decrypted fails as a whole.
Uitkomst<Json> aantekening_json(const Stmt& s, const KluisSleutel* sleutel, const std::string* schoon) {
    auto inhoud = aantekening_rij_ontsleutelen(s, 4, 14, sleutel);
    if (!inhoud) return fout(inhoud.error());
    // Most notes have no attachments: their empty list is not worth a parser.
    Json bijlagen = s.is_null(13) || s.tekst_zicht(13) == "[]" ? Json::array() : Json::parse(s.tekst_zicht(13), nullptr, false);
    // The parser is told not to throw; unreadable text gives a value that is no array and so
    // counts as no attachments.
    if (!bijlagen.is_array()) bijlagen = Json::array();
    // Member by member into the object, in the order of the keys and each placed at the end:
    // the initializer-list form copies every value twice, and the listing and every save
    // (also the autosave that changes nothing) build this record.
    Json j(Json::value_t::object);
    auto& o = j.get_ref<Json::object_t&>();
    // The parameter `sleutel` is the member's name and hides the vault key of the same name inside
    // this lambda.
    auto zet = [&o](const char* sleutel, auto&& waarde) { o.emplace_hint(o.end(), sleutel, std::forward<decltype(waarde)>(waarde)); };
    zet("aangemaakt", s.tekst(9));
    zet("aangemaaktDoor", s.tekst(10));
    zet("bijlagen", std::move(bijlagen));
    zet("gewijzigd", s.tekst(11));
    zet("gewijzigdDoor", s.tekst(12));
    zet("id", s.geheel(0));
    // Cleaning a clean memo changes nothing, so the plain text of a text equal to one is that
    // memo's own.
    zet("kaal", schoon && inhoud->tekst == *schoon ? schoon_rijk_naar_tekst(*schoon) : rijk_naar_tekst(inhoud->tekst));
    // The customers are joined with a LEFT JOIN, so a note whose customer is gone still appears,
    // with an empty name.
    zet("klant", s.is_null(2) ? std::string() : s.tekst(2));
    zet("klantId", s.geheel(1));
    zet("moment", s.tekst(3));
    zet("soort", std::move(inhoud->soort));
    // The text may be moved out just here, after "kaal" has been derived from it.
    zet("tekst", std::move(inhoud->tekst));
    zet("titel", std::move(inhoud->titel));
    zet("uitVeldorix", s.geheel(8) == 1);
    zet("vastgezet", s.geheel(7) == 1);
    // Null means the note is in use; the save and the delete recognise a note in the trash by this
    // member.
    zet("verwijderd", s.is_null(15) ? Json(nullptr) : Json(s.tekst(15)));
    zet("verwijderdDoor", s.tekst(16));
    return j;
}

// An empty optional means there is no such note, which is not an error. Notes in the trash are
// found as well, so a caller for whom that matters must look at "verwijderd".
Uitkomst<std::optional<Json>> aantekening_lezen(Db& db, std::int64_t id, const KluisSleutel* sleutel,
                                                const std::string* schoon) {
    static const std::string sql = "SELECT " + std::string(NOTITIE_KOLOMMEN) +
                                   " FROM aantekeningen a LEFT JOIN klanten k ON k.KlantID = a.KlantID WHERE a.ID = ?1";
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<Json>{};
    auto j = aantekening_json(*s, sleutel, schoon);
    if (!j) return fout(j.error());
    return std::optional<Json>(std::move(*j));
}

// Folds case and the common Latin accents, so that "Köln" and "koln" both become "koln". It works
// just when both sides of a comparison go through it.
std::string zoekvorm(std::string_view s) {
    const std::string klein = naar_kleine_letters(s);
    std::string uit;
    uit.reserve(klein.size());
    for (std::size_t i = 0; i < klein.size();) {
        const auto b = static_cast<unsigned char>(klein[i]);
        if (b < 0x80) {
            uit += klein[i++];
            continue;
        }
        char32_t c = utf8_volgende(klein, i);
        // A no-break space becomes an ordinary one. The ranges below skip letters without a plain
        // counterpart, such as U+00E6, which stay as they are, like everything beyond U+00FF.
        if (c == 0xA0) c = U' ';
        else if (c >= 0xE0 && c <= 0xE5) c = U'a';
        else if (c == 0xE7) c = U'c';
        else if (c >= 0xE8 && c <= 0xEB) c = U'e';
        else if (c >= 0xEC && c <= 0xEF) c = U'i';
        else if (c == 0xF1) c = U'n';
        else if ((c >= 0xF2 && c <= 0xF6) || c == 0xF8) c = U'o';
        else if (c >= 0xF9 && c <= 0xFC) c = U'u';
        else if (c == 0xFD || c == 0xFF) c = U'y';
        utf8_toevoegen(uit, c);
    }
    return uit;
}

// SQL selects on customer, period and trash; kind and search words are tested row by row after
// decryption. The answer also carries the total, the kinds in use and the customer.
Uitkomst<Json> aantekeningen_lijst(Db& db, const Json& args, const KluisSleutel* sleutel) {
    const auto klant = arg_geheel_getal_optie(args, "klantId");
    const std::string van = getrimd(args, "van"), tot = getrimd(args, "tot");
    const std::string soort = getrimd(args, "soort"), zoek = getrimd(args, "zoek");
    // Just the JSON value true counts, not 1 or "true". The test for an object comes first because
    // value() throws on anything else.
    const bool prullenbak = args.is_object() && args.value("prullenbak", Json()) == Json(true);
    if ((!van.empty() && !datumvorm(van)) || (!tot.empty() && !datumvorm(tot)))
        return fout(std::string(tekst(ONGELDIGE_PERIODE)));

    std::string sql = "SELECT " + std::string(NOTITIE_KOLOMMEN) +
                      " FROM aantekeningen a LEFT JOIN klanten k ON k.KlantID = a.KlantID WHERE a.Verwijderd " +
                      (prullenbak ? "IS NOT NULL" : "IS NULL");
    // The placeholders are numbered as the conditions are added. The binding below must test the
    // same conditions in the same order: without a customer, `van` is ?1 and `tot` is ?2.
    int n = 0;
    if (klant) sql += " AND a.KlantID = ?" + std::to_string(++n);
    if (!van.empty()) sql += " AND a.Moment >= ?" + std::to_string(++n);
    if (!tot.empty()) sql += " AND a.Moment < ?" + std::to_string(++n);
    sql += prullenbak ? " ORDER BY a.Verwijderd DESC, a.ID DESC" : " ORDER BY a.Moment DESC, a.ID DESC";
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    int p = 0;
    if (klant) s->bind(++p, *klant);
    if (!van.empty()) s->bind(++p, van);
    // Makes the last day count in full: "2026-03-04 99" sorts after "2026-03-04 23:59" and before
    // any moment on 5 March.
    if (!tot.empty()) s->bind(++p, tot + " 99");

    const auto zoekwoorden = woorden(zoekvorm(zoek));
    const std::string soort_vorm = zoekvorm(soort);
    Json lijst = Json::array();
    bool meer = false;
    while (true) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        auto notitie = aantekening_json(*s, sleutel);
        if (!notitie) return fout(notitie.error());
        // Refers to the value in `notitie`, which is moved into the list at the end of the round;
        // do not use it after that.
        const Json& a = *notitie;
        if (!soort.empty()) {
            const auto& eigen = a["soort"].get_ref<const std::string&>();
            // The cheap comparison comes first; the folded one then also accepts a kind that
            // differs in accents.
            if (!gelijk_ascii_kast(eigen, soort) && zoekvorm(eigen) != soort_vorm) continue;
        }
        if (!zoekwoorden.empty()) {
            // The fields are separated by line breaks. A search word holds no white space, so it
            // cannot match across the end of one field and the start of the next.
            std::string t = a["titel"].get<std::string>() + "\n" + a["soort"].get<std::string>() + "\n" +
                            a["kaal"].get<std::string>() + "\n";
            bool eerste = true;
            for (const auto& b : a["bijlagen"]) {
                if (!b.is_string()) continue;
                if (!eerste) t += "\n";
                t += b.get<std::string>();
                eerste = false;
            }
            // In the list of a single customer, its name and number would match every note, so
            // they are searched just when the list covers all customers.
            if (!klant) t += "\n" + a["klant"].get<std::string>() + "\n" + std::to_string(a["klantId"].get<std::int64_t>());
            const std::string gevouwen = zoekvorm(t);
            // Every word must occur somewhere, in any order and also as part of a longer word.
            if (!std::ranges::all_of(zoekwoorden, [&](const std::string& w) { return gevouwen.find(w) != std::string::npos; }))
                continue;
        }
        // Tested after the filters, so `meer` means that at least one more matching note exists.
        // With exactly LIJST_MAX matches it stays false.
        if (lijst.size() == LIJST_MAX) {
            meer = true;
            break;
        }
        lijst.push_back(std::move(*notitie));
    }

    // Counts regardless of period, kind and search, so the caller can show how many notes the
    // filters hide.
    auto totaal = db.prepare(std::string("SELECT COUNT(*) FROM aantekeningen WHERE Verwijderd ") +
                             (prullenbak ? "IS NOT NULL" : "IS NULL") + (klant ? " AND KlantID = ?1" : ""));
    if (!totaal) return fout(totaal.error());
    if (klant) totaal->bind(1, *klant);
    auto tr = totaal->stap();
    if (!tr) return fout(tr.error());
    const std::int64_t aantal = *tr ? totaal->geheel(0) : 0;

    // The kinds of all notes in use, counted under their lower-case form, first spelling kept.
    auto so = db.prepare("SELECT Soort, Titel, Tekst, Geheim FROM aantekeningen WHERE Verwijderd IS NULL");
    if (!so) return fout(so.error());
    struct Telling {
        std::string spelling;
        std::int64_t aantal = 0;
    };
    std::unordered_map<std::string, Telling> soorten;
    while (true) {
        auto r = so->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        // A kind can be sealed, so SQL cannot group them and every note in use is decrypted here.
        // The numbers 0 and 3 belong to this query's own columns.
        auto inhoud = aantekening_rij_ontsleutelen(*so, 0, 3, sleutel);
        if (!inhoud) return fout(inhoud.error());
        if (inhoud->soort.empty()) continue;
        // "Klacht" and "klacht" share one count, while accents keep kinds apart. The key is a
        // separate text, so the spelling can be moved out of the record on the next line.
        auto [it, nieuw] = soorten.try_emplace(naar_kleine_letters(inhoud->soort));
        if (nieuw) it->second.spelling = std::move(inhoud->soort);
        ++it->second.aantal;
    }
    std::vector<Telling> rij;
    rij.reserve(soorten.size());
    for (auto& [_, t] : soorten) rij.push_back(std::move(t));
    // Most used first. The map has no fixed order, so equal counts are settled by spelling to keep
    // the list the same between calls.
    std::ranges::sort(rij, [](const Telling& a, const Telling& b) {
        return a.aantal != b.aantal ? a.aantal > b.aantal : a.spelling < b.spelling;
    });
    Json soortlijst = Json::array();
    for (std::size_t i = 0; i < rij.size() && i < SOORTEN_MAX; ++i) soortlijst.push_back(rij[i].spelling);

    Json klantobject = nullptr;
    if (klant) {
        auto k = db.prepare("SELECT KlantID, Naam FROM klanten WHERE KlantID = ?1");
        if (!k) return fout(k.error());
        k->bind(1, *klant);
        auto kr = k->stap();
        if (!kr) return fout(kr.error());
        // Asking for a customer that does not exist is an error, not an empty list.
        if (!*kr) return fout(klant_weg(*klant));
        klantobject = Json{{"id", k->geheel(0)}, {"naam", k->is_null(1) ? std::string() : k->tekst(1)}};
    }
    return Json{{"klant", std::move(klantobject)},
                {"aantekeningen", std::move(lijst)},
                {"meer", meer},
                {"totaal", aantal},
                {"soorten", std::move(soortlijst)}};
}

// An aggregate without grouping gives one row even when nothing matches: the count is then 0 and
// the latest moment NULL, which becomes null in the answer.
Uitkomst<Json> aantekeningen_telling(Db& db, std::int64_t klant) {
    auto s = db.prepare("SELECT COUNT(*), MAX(Moment) FROM aantekeningen WHERE KlantID = ?1 AND Verwijderd IS NULL");
    if (!s) return fout(s.error());
    s->bind(1, klant);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return Json{{"aantal", 0}, {"laatste", nullptr}};
    return Json{{"aantal", s->geheel(0)}, {"laatste", s->is_null(1) ? Json(nullptr) : Json(s->tekst(1))}};
}

namespace {

// What a save asks for, trimmed and cut to size.
struct NotitieInvoer {
    // Zero means a new note.
    std::int64_t id = 0;
    std::int64_t klant = 0;
    std::string moment, soort, titel, memo;
    bool vastgezet = false;
    // No list leaves the stored links alone; an empty list removes them all.
    std::optional<std::vector<std::string>> bijlagen;
    // The change stamp the caller last saw. Without it the save is not checked for a change made
    // elsewhere.
    std::optional<std::string> verwacht;
    bool memo_gekeurd = false;

    // A memo whose plain text is blank is no text. With a title that only decides what is
    // stored, so it waits until the stored note is known: a memo equal to the stored one
    // (which never is blank but empty) needs no second look.
    void memo_keuren() {
        // The flag makes a second call free, so each step that needs the verdict may simply ask
        // for it.
        if (!memo_gekeurd && witruimte_bijknippen(rijk_naar_tekst(memo)).empty()) memo.clear();
        memo_gekeurd = true;
    }
};

// The attachments asked for, once each whatever their case, sorted without regard to case;
// none when the list is not given.
std::optional<std::vector<std::string>> bijlagen_lezen(const Json& args) {
    if (!args.is_object() || !args.contains("bijlagen") || !args["bijlagen"].is_array()) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> namen;  // (lower case, name)
    for (const auto& b : args["bijlagen"]) {
        if (!b.is_string()) continue;
        std::string n(witruimte_bijknippen(b.get_ref<const std::string&>()));
        // std::move is just a cast here; the name is moved inside emplace_back, after its
        // lower-case form has been made, whatever the order of the arguments.
        if (!n.empty()) namen.emplace_back(naar_kleine_letters(n), std::move(n));
    }
    // Stable, so among names that differ just in case the first one given stays in front and is
    // the one kept below.
    std::ranges::stable_sort(namen, {}, &std::pair<std::string, std::string>::first);
    std::vector<std::string> bijlagen;
    // Sorting has put equal names side by side, so comparing with the last one kept is enough:
    // "Foto.jpg" and "foto.JPG" give just "Foto.jpg".
    for (auto& [_, n] : namen)
        if (bijlagen.empty() || !gelijk_ascii_kast(bijlagen.back(), n)) bijlagen.push_back(std::move(n));
    return bijlagen;
}

Uitkomst<NotitieInvoer> notitie_invoer_lezen(const Json& args) {
    NotitieInvoer in;
    const auto id_arg = arg_geheel_getal_optie(args, "id");
    // An absent, zero or negative number all mean a new note.
    in.id = id_arg && *id_arg > 0 ? *id_arg : 0;
    const auto klant = arg_geheel_getal_optie(args, "klantId");
    if (!klant) return fout(std::string(tekst(KIES_KLANT)));
    in.klant = *klant;
    in.moment = getrimd(args, "moment");
    if (!geldig_moment(in.moment)) return fout(std::string(tekst(ONGELDIG_MOMENT)));
    // Trimmed again after cutting, because the cut can fall just behind a space.
    in.soort = std::string(witruimte_bijknippen(tekens_afkappen(getrimd(args, "soort"), SOORT_MAX)));
    in.titel = std::string(witruimte_bijknippen(tekens_afkappen(getrimd(args, "titel"), TITEL_MAX)));
    in.memo = rijk_schoon(tekst_arg(args, "tekst").value_or(""));
    // Without a title the memo decides whether there is anything to save, so it has to be judged
    // now.
    if (in.titel.empty()) {
        in.memo_keuren();
        if (in.memo.empty()) return fout(std::string(tekst(LEEG)));
    }
    in.vastgezet = args.is_object() && args.value("vastgezet", Json()) == Json(true);
    in.bijlagen = bijlagen_lezen(args);
    in.verwacht = tekst_arg(args, "gewijzigd");
    return in;
}

Uitkomst<void> klant_bestaat(Db& db, std::int64_t klant) {
    auto s = db.prepare("SELECT EXISTS (SELECT 1 FROM klanten WHERE KlantID = ?1)");
    if (!s) return fout(s.error());
    s->bind(1, klant);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r || s->geheel(0) == 0) return fout(klant_weg(klant));
    return gelukt();
}

// What the checks found: the stored note (none for a new one), whether its content changes,
// and the answer when nothing changes at all.
struct NotitieControle {
    std::optional<Json> oud;
    // True from the start, which fits a new note: there is nothing stored to compare it with.
    bool inhoud_anders = true;
    std::optional<Json> ongewijzigd;
};

// The checks, read before the transaction: the dispatcher holds the connection for the whole
// opdracht, so nothing changes in between, and an autosave that changes nothing (the common
// case) then costs no transaction at all.
Uitkomst<NotitieControle> notitie_controleren(Db& db, NotitieInvoer& in, const KluisSleutel* sleutel) {
    NotitieControle c;
    if (in.id <= 0) {
        // For a new note the customer's existence is the one thing to check.
        if (auto r = klant_bestaat(db, in.klant); !r) return fout(r.error());
        return c;
    }
    // The memo is cleaned (or emptied, which is clean too): a stored text equal to it, as an
    // autosave that changes nothing sends, gets its plain text without a second cleaning.
    auto gelezen = aantekening_lezen(db, in.id, sleutel, &in.memo);
    if (!gelezen) return fout(gelezen.error());
    if (!*gelezen) {
        // When the customer is gone too, that message comes first, as it explains why the note is
        // missing.
        if (auto r = klant_bestaat(db, in.klant); !r) return fout(r.error());
        return fout(std::string(tekst(WEG_ELDERS)));
    }
    c.oud = std::move(*gelezen);
    const Json& o = *c.oud;
    // The note's own customer is known to exist when the read found its row (its name is
    // never NULL then); another customer is looked up.
    if (o["klantId"] != in.klant || o["klant"] == "")
        if (auto r = klant_bestaat(db, in.klant); !r) return fout(r.error());
    if (!o["verwijderd"].is_null()) {
        const std::string door = o.value("verwijderdDoor", "");
        return fout(tekst_format(IN_PRULLENBAK, {{"a", door.empty() ? "?" : door}}));
    }
    // Comes before the comparison of contents, so a save with an old stamp is refused even when it
    // would change nothing.
    if (in.verwacht && *in.verwacht != o["gewijzigd"]) return fout(conflict(o));
    auto veld = [&](const char* k) -> const std::string& { return o[k].get_ref<const std::string&>(); };
    // A blank memo becomes empty here and can then equal a stored empty text, so that sending
    // blank markup does not count as a change.
    if (veld("tekst") != in.memo) in.memo_keuren();
    c.inhoud_anders = veld("moment") != in.moment || veld("soort") != in.soort || veld("titel") != in.titel ||
                      veld("tekst") != in.memo;
    bool bijlagen_anders = false;
    if (in.bijlagen) {
        // The requested names are in an order without regard to case and the stored ones in no
        // fixed order, so both copies are sorted alike first. A different spelling still counts as
        // a change.
        std::vector<std::string> gevraagd = *in.bijlagen, opgeslagen;
        for (const auto& b : o["bijlagen"])
            if (b.is_string()) opgeslagen.push_back(b.get<std::string>());
        std::ranges::sort(gevraagd);
        std::ranges::sort(opgeslagen);
        bijlagen_anders = gevraagd != opgeslagen;
    }
    // Another customer, another pin or other attachments do lead to a write, but leave
    // `inhoud_anders` false, so no version is kept for them.
    if (!c.inhoud_anders && !bijlagen_anders && o["klantId"] == in.klant && o["vastgezet"] == in.vastgezet) {
        // Empties the stored note that `o` refers to. That is allowed just because the caller
        // returns this answer at once and looks at nothing else.
        Json antwoord = std::move(*c.oud);
        antwoord["nieuw"] = false;
        antwoord["gewijzigdNu"] = false;
        c.ongewijzigd = std::move(antwoord);
    }
    return c;
}

// Soort, titel and text at `eerste` onwards and the sealed content after them: with a key the
// plain columns stay empty and only the sealed content holds them.
void inhoud_binden(Stmt& s, int eerste, const NotitieInvoer& in, const std::optional<Bytes>& geheim) {
    // Fills four consecutive parameters, so the statement must number Soort, Titel, Tekst and
    // Geheim in that order. Without a key Geheim becomes NULL, so that a row never keeps a sealed
    // content beside a newer plain one.
    const bool verzegeld = geheim.has_value();
    const std::string_view leeg("");
    s.bind(eerste, verzegeld ? leeg : std::string_view(in.soort));
    s.bind(eerste + 1, verzegeld ? leeg : std::string_view(in.titel));
    s.bind(eerste + 2, verzegeld ? leeg : std::string_view(in.memo));
    if (geheim) s.bind(eerste + 3, Blob{*geheim});
    else s.bind(eerste + 3, nullptr);
}

// The stored content as a version, unless the same user changed it within the round.
Uitkomst<void> versie_bewaren(Db& db, const Json& oud, std::int64_t id, const std::string& nu, std::string_view wie) {
    if (oud["gewijzigdDoor"] == std::string(wie)) {
        // Stamps compare as text in order of time. With the last save at 10:00:00, one at 10:14
        // keeps no version and one at 10:16 does. The stamp is that of the last save, so a chain
        // of saves ten minutes apart stays one round.
        auto s = db.prepare("SELECT ?1 >= strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-" +
                            std::to_string(RONDE_MINUTEN) + " minutes')");
        if (!s) return fout(s.error());
        s->bind(1, oud["gewijzigd"].get_ref<const std::string&>());
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r && s->geheel(0) != 0) return gelukt();
    }
    // The row is copied inside the database as it is stored, so a sealed content stays sealed. It
    // must run before the UPDATE, or the new content would be kept as the old.
    if (auto r = db.uitvoeren(
            "INSERT INTO aantekeningversies (AantekeningID, Moment, Soort, Titel, Tekst, Geheim, Gewijzigd, "
            "GewijzigdDoor, Vervangen, VervangenDoor) SELECT ID, Moment, Soort, Titel, Tekst, Geheim, "
            "Gewijzigd, GewijzigdDoor, ?2, ?3 FROM aantekeningen WHERE ID = ?1",
            id, nu, wie);
        !r)
        return fout(r.error());
    return gelukt();
}

// The stamp moves forward at least one second, so that it tells every save apart.
Uitkomst<std::string> stempel_na(Db& db, const std::string& nu, const std::string& oud_gewijzigd) {
    std::string stempel = nu;
    // Also covers a clock that runs behind. When both are 10:15:30 the new stamp is 10:15:31; with
    // equal stamps, the conflict check could not tell that second save from the first.
    if (stempel <= oud_gewijzigd) {
        auto s = db.prepare("SELECT strftime('%Y-%m-%d %H:%M:%S', ?1, '+1 second')");
        if (!s) return fout(s.error());
        s->bind(1, oud_gewijzigd);
        auto r = s->stap();
        if (!r) return fout(r.error());
        // When SQLite cannot read the old stamp it gives NULL, and the current time is kept.
        if (*r && !s->is_null(0)) stempel = s->tekst(0);
    }
    return stempel;
}

// Needs the stored note in `c`. It writes no audit row, unlike the insertion of a new note.
Uitkomst<void> notitie_bijwerken(Db& db, const NotitieInvoer& in, const NotitieControle& c,
                                 const std::optional<Bytes>& geheim, const std::string& nu, std::string_view wie) {
    const Json& o = *c.oud;
    const std::string oud_gewijzigd = o["gewijzigd"];
    // Before the update, while the row still holds the old content.
    if (c.inhoud_anders)
        if (auto r = versie_bewaren(db, o, in.id, nu, wie); !r) return fout(r.error());
    auto stempel = stempel_na(db, nu, oud_gewijzigd);
    if (!stempel) return fout(stempel.error());
    auto u = db.prepare(
        "UPDATE aantekeningen SET KlantID = ?2, Moment = ?3, Soort = ?4, Titel = ?5, Tekst = ?6, Geheim = ?7, "
        "Vastgezet = ?8, Gewijzigd = ?9, GewijzigdDoor = ?10 WHERE ID = ?1");
    if (!u) return fout(u.error());
    // Fills ?1 to ?3; the content follows in ?4 to ?7 and the pin, stamp and author in ?8 to ?10.
    u->binden(in.id, in.klant, in.moment);
    inhoud_binden(*u, 4, in, geheim);
    u->bind(8, in.vastgezet).bind(9, *stempel).bind(10, wie);
    if (auto r = u->uitvoeren(); !r) return fout(r.error());
    return gelukt();
}

// A new note, logged; its number.
Uitkomst<std::int64_t> notitie_invoegen(Db& db, const NotitieInvoer& in, const std::optional<Bytes>& geheim,
                                        const std::string& nu, std::string_view wie) {
    // ?8 and ?9 are used twice, so a new note starts with equal stamps and authors for creation
    // and change.
    auto ins = db.prepare(
        "INSERT INTO aantekeningen (KlantID, Moment, Soort, Titel, Tekst, Geheim, Vastgezet, Aangemaakt, "
        "AangemaaktDoor, Gewijzigd, GewijzigdDoor) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?8, ?9)");
    if (!ins) return fout(ins.error());
    ins->binden(in.klant, in.moment);
    inhoud_binden(*ins, 3, in, geheim);
    ins->bind(7, in.vastgezet).bind(8, nu).bind(9, wie);
    if (auto r = ins->uitvoeren(); !r) return fout(r.error());
    // Read at once, because a later insert on this connection would replace it.
    const std::int64_t nummer = db.laatste_id();
    if (auto r = aantekeninglogboek_schrijven(db, wie, "aangemaakt", nummer, in.klant, ""); !r)
        return fout(r.error());
    return nummer;
}

// The note's attachments replaced by those asked for, each spelled as the customer's file is.
Uitkomst<void> bijlagen_koppelen(Db& db, std::int64_t nummer, std::int64_t klant,
                                 const std::vector<std::string>& bijlagen) {
    // All links are removed first, also those that are asked for again. A name refused further on
    // ends the save before its commit, so the old links then remain.
    if (auto r = db.uitvoeren("DELETE FROM aantekeningbijlagen WHERE AantekeningID = ?1", nummer); !r)
        return fout(r.error());
    for (const auto& n : bijlagen) {
        // Finds the name in any case, but just among this customer's files. A request for
        // "foto.JPG" is stored as "Foto.jpg" when the file is called that.
        auto s = db.prepare("SELECT Naam FROM klantbijlagen WHERE KlantID = ?1 AND Naam = ?2 COLLATE NOCASE");
        if (!s) return fout(s.error());
        s->binden(klant, n);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(tekst_format(BIJLAGE_WEG, {{"n", n}}));
        const std::string eigen = s->tekst(0);
        if (auto i = db.uitvoeren("INSERT INTO aantekeningbijlagen (AantekeningID, Naam) VALUES (?1, ?2)", nummer,
                                  eigen);
            !i)
            return fout(i.error());
    }
    return gelukt();
}

}  // namespace

// The answer is the note as stored, with "nieuw" for an insertion and "gewijzigdNu" for whether
// anything was written. Any error before the commit leaves the stored note as it was.
Uitkomst<Json> aantekening_opslaan(Db& db, const Json& args, std::string_view wie, const KluisSleutel* sleutel) {
    auto in = notitie_invoer_lezen(args);
    if (!in) return fout(in.error());
    auto c = notitie_controleren(db, *in, sleutel);
    if (!c) return fout(c.error());
    if (c->ongewijzigd) return std::move(*c->ongewijzigd);

    // The last chance to empty a blank memo before it is sealed or bound: a new note with a title
    // has not been judged yet.
    in->memo_keuren();
    Transactie tx(db);
    if (tx.beginfout()) return fout(*tx.beginfout());
    // Read once, so that the version and the note are stamped from the same moment.
    auto nu = nu_lezen(db);
    if (!nu) return fout(nu.error());
    std::optional<Bytes> geheim;
    if (sleutel) {
        auto g = aantekening_versleutelen(*sleutel, in->soort, in->titel, in->memo);
        if (!g) return fout(g.error());
        geheim = std::move(*g);
    }
    std::int64_t nummer = in->id;
    if (c->oud) {
        if (auto r = notitie_bijwerken(db, *in, *c, geheim, *nu, wie); !r) return fout(r.error());
    } else {
        auto n = notitie_invoegen(db, *in, geheim, *nu, wie);
        if (!n) return fout(n.error());
        nummer = *n;
    }
    if (in->bijlagen)
        if (auto r = bijlagen_koppelen(db, nummer, in->klant, *in->bijlagen); !r) return fout(r.error());
    // Read back inside the transaction because the stored stamp can be later than `nu` and
    // attachments take the spelling of the customer's files. The caller needs this stamp for its
    // next save.
    auto nieuw = aantekening_lezen(db, nummer, sleutel);
    if (!nieuw) return fout(nieuw.error());
    if (!*nieuw) return fout(std::string(tekst(WEG_ELDERS)));
    if (auto k = tx.commit(); !k) return fout(k.error());
    Json antwoord = std::move(**nieuw);
    antwoord["nieuw"] = in->id == 0;
    antwoord["gewijzigdNu"] = true;
    return antwoord;
}

// Newest first. A note without versions and a number that does not exist both give an empty list,
// not an error.
Uitkomst<Json> aantekening_versies(Db& db, std::int64_t id, const KluisSleutel* sleutel) {
    auto s = db.prepare(
        "SELECT ID, Moment, Soort, Titel, Tekst, Geheim, Gewijzigd, GewijzigdDoor, Vervangen, VervangenDoor FROM "
        "aantekeningversies WHERE AantekeningID = ?1 ORDER BY ID DESC");
    if (!s) return fout(s.error());
    s->bind(1, id);
    Json uit = Json::array();
    while (true) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        // The content starts at column 2 and the sealed one is column 5 in this query, unlike in
        // NOTITIE_KOLOMMEN.
        auto inhoud = aantekening_rij_ontsleutelen(*s, 2, 5, sleutel);
        if (!inhoud) return fout(inhoud.error());
        uit.push_back(Json{{"id", s->geheel(0)},
                           {"moment", s->tekst(1)},
                           {"soort", inhoud->soort},
                           {"titel", inhoud->titel},
                           {"kaal", rijk_naar_tekst(inhoud->tekst)},
                           {"tekst", inhoud->tekst},
                           {"gewijzigd", s->tekst(6)},
                           {"gewijzigdDoor", s->tekst(7)},
                           {"vervangen", s->tekst(8)},
                           {"vervangenDoor", s->tekst(9)}});
    }
    return uit;
}

Uitkomst<Json> aantekening_vastzetten(Db& db, std::int64_t id, bool aan, const KluisSleutel* sleutel) {
    // Leaves the change stamp alone, so someone who has the note open can still save it without a
    // conflict. No version and no audit row are made either.
    if (auto r = db.uitvoeren("UPDATE aantekeningen SET Vastgezet = ?2 WHERE ID = ?1 AND Verwijderd IS NULL", id,
                              aan ? 1 : 0);
        !r)
        return fout(r.error());
    // SQLite counts matched rows, also when the value stays the same, so pinning a pinned note
    // succeeds. Zero means the note is absent or in the trash.
    if (db.wijzigingen() == 0) return fout(std::string(tekst(BESTAAT_NIET)));
    auto n = aantekening_lezen(db, id, sleutel);
    if (!n) return fout(n.error());
    if (!*n) return fout(std::string(tekst(BESTAAT_NIET)));
    return std::move(**n);
}

Uitkomst<Json> aantekening_verwijderen(Db& db, std::int64_t id, const std::optional<std::string>& gewijzigd,
                                       std::string_view wie, const KluisSleutel* sleutel) {
    auto n = aantekening_lezen(db, id, sleutel);
    if (!n) return fout(n.error());
    // A note that is already gone is not an error; the customer is then null because it can no
    // longer be known.
    if (!*n) return Json{{"id", id}, {"klantId", nullptr}};
    const Json& o = **n;
    const Json antwoord{{"id", id}, {"klantId", o["klantId"]}};
    // Deleting twice keeps the first moment and author and adds no audit row. It also comes before
    // the stamp check, which no longer matters for a note in the trash.
    if (!o["verwijderd"].is_null()) return antwoord;
    if (gewijzigd && *gewijzigd != o["gewijzigd"]) return fout(conflict(o));
    return in_transactie(db, [&]() -> Uitkomst<Json> {
        auto nu = nu_lezen(db);
        if (!nu) return fout(nu.error());
        // Just the mark is set. Content, versions and links stay, so that restoring needs no more
        // than removing the mark.
        if (auto r = db.uitvoeren("UPDATE aantekeningen SET Verwijderd = ?2, VerwijderdDoor = ?3 WHERE ID = ?1", id,
                                  *nu, wie);
            !r)
            return fout(r.error());
        if (auto r = aantekeninglogboek_schrijven(db, wie, "verwijderd", id, o["klantId"].get<std::int64_t>(), ""); !r)
            return fout(r.error());
        return antwoord;
    });
}

Uitkomst<Json> aantekening_terugzetten(Db& db, std::int64_t id, std::string_view wie, const KluisSleutel* sleutel) {
    return in_transactie(db, [&]() -> Uitkomst<Json> {
        if (auto r = db.uitvoeren(
                "UPDATE aantekeningen SET Verwijderd = NULL, VerwijderdDoor = '' WHERE ID = ?1 AND Verwijderd IS NOT "
                "NULL",
                id);
            !r)
            return fout(r.error());
        // Read right after the update, before the audit row below can change the count. A note
        // that was in use already is returned without an audit row.
        const bool teruggezet = db.wijzigingen() > 0;
        auto n = aantekening_lezen(db, id, sleutel);
        if (!n) return fout(n.error());
        if (!*n) return fout(std::string(tekst(BESTAAT_NIET)));
        if (teruggezet)
            if (auto r = aantekeninglogboek_schrijven(db, wie, "teruggezet", id, (**n)["klantId"].get<std::int64_t>(), "");
                !r)
                return fout(r.error());
        return std::move(**n);
    });
}

// Works on notes in the trash and nothing else, whatever the choice says; the choice can just
// narrow that further. It returns each customer concerned once.
Uitkomst<std::vector<std::int64_t>> aantekeningen_wissen(Db& db, const WisKeuze& keuze) {
    std::string voorwaarde = "Verwijderd IS NOT NULL";
    int n = 0;
    if (keuze.aantekening) voorwaarde += " AND ID = ?" + std::to_string(++n);
    if (keuze.klant) voorwaarde += " AND KlantID = ?" + std::to_string(++n);
    // The action is both the word written in the audit log and the switch for the age limit; with
    // any other action a note's time in the trash does not matter.
    if (keuze.actie == "opgeruimd")
        voorwaarde += " AND Verwijderd < strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-" +
                      std::to_string(PRULLENBAK_DAGEN) + " days')";
    return veilig_herschrijven(db, [&](Db& d) -> Uitkomst<std::vector<std::int64_t>> {
        auto s = d.prepare("SELECT ID, KlantID FROM aantekeningen WHERE " + voorwaarde);
        if (!s) return fout(s.error());
        // Bound in the order in which the placeholders were numbered above.
        int p = 0;
        if (keuze.aantekening) s->bind(++p, *keuze.aantekening);
        if (keuze.klant) s->bind(++p, *keuze.klant);
        // The rows are collected before anything is deleted, so that the query is not reading the
        // table while it changes.
        std::vector<std::pair<std::int64_t, std::int64_t>> rijen;
        while (true) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            rijen.emplace_back(s->geheel(0), s->geheel(1));
        }
        std::vector<std::int64_t> klanten;
        for (const auto& [id, klant] : rijen) {
            // Each erased note gets its own audit row, written while its number and customer are
            // still at hand.
            if (auto r = aantekeninglogboek_schrijven(d, keuze.wie, keuze.actie, id, klant, ""); !r)
                return fout(r.error());
            if (auto r = d.uitvoeren("DELETE FROM aantekeningen WHERE ID = ?1", id); !r) return fout(r.error());
            if (std::ranges::find(klanten, klant) == klanten.end()) klanten.push_back(klant);
        }
        return klanten;
    });
}

Uitkomst<void> aantekeningen_opruimen(Db& db) {
    // The block below ends the life of the query before the erasure starts.
    bool te_doen = false;
    {
        // A look beforehand, so that the rewriting is not started when nothing is due. The age
        // limit must stay the same as in aantekeningen_wissen. A note in use has NULL here, which
        // never compares as smaller.
        auto s = db.prepare(
            "SELECT EXISTS (SELECT 1 FROM aantekeningen WHERE Verwijderd < strftime('%Y-%m-%d %H:%M:%S', 'now', "
            "'localtime', '-" +
            std::to_string(PRULLENBAK_DAGEN) + " days'))");
        if (!s) return fout(s.error());
        auto r = s->stap();
        if (!r) return fout(r.error());
        te_doen = *r && s->geheel(0) != 0;
    }
    if (!te_doen) return gelukt();
    // No note or customer is named, so this covers the whole trash; the empty name records that no
    // user asked for it.
    auto w = aantekeningen_wissen(db, WisKeuze{std::nullopt, std::nullopt, "opgeruimd", ""});
    if (!w) return fout(w.error());
    return gelukt();
}

}  // namespace vz
