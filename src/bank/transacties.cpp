/*
 * Stores a list of bookings in one database transaction and skips those the table already holds.
 * It first checks the dates and builds a key per booking, then reads the stored rows between the
 * list's earliest and latest date once, noting known references and counting rows per key. The
 * insert loop then goes through the list in order and uses up those counts, so the reading must be
 * finished before the first insert.
 */
#include "bank/transacties.h"

#include <charconv>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "bank/bank.h"
#include "betalingen/datum.h"
#include "betalingen/geld.h"
#include "kern/taal.h"

namespace vz {

namespace {

constexpr Drietal ONGELDIGE_DATUM{"ongeldige boekingsdatum \"{d}\" bij {r}", "invalid booking date \"{d}\" of {r}",
                                  "ungültiges Buchungsdatum \"{d}\" bei {r}"};

// `is_transparent`, together with `std::equal_to<>`, lets the sets and the map be searched with a
// string_view, without building a std::string for each stored row.
struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using Tekstenset = std::unordered_set<std::string, Hash, std::equal_to<>>;

// Writes the duplicate key into `s` (reused, so that reading the window allocates nothing).
void sleutel_schrijven(std::string& s, std::string_view rekening, std::string_view datum, std::int64_t cent,
                       std::string_view iban) {
    // A 64-bit number takes at most 20 characters including its sign, so `to_chars` always fits
    // and `r.ptr` marks the end of the digits.
    char getal[24];
    auto r = std::to_chars(getal, getal + sizeof getal, cent);
    s.clear();
    s.append(rekening).push_back('\0');
    s.append(datum).push_back('\0');
    s.append(getal, r.ptr).push_back('\0');
    s.append(iban);
}

}  // namespace

std::string dubbel_sleutel(const BankTransactie& t) {
    std::string s;
    sleutel_schrijven(s, t.rekening, t.datum, centen(t.bedrag), t.iban);
    return s;
}

Uitkomst<OpslagUitkomst> banktransacties_opslaan(Db& db, const std::vector<BankTransactie>& lijst) {
    Transactie tr(db);
    if (tr.beginfout()) return fout(bank_fout(*tr.beginfout()));
    // The table's CHECK date(Datum) = Datum lets "2024-02-30" through; no impossible day goes in.
    for (const auto& t : lijst)
        if (!iso_datum_geldig(t.datum)) return fout(bank_fout(tekst_format(ONGELDIGE_DATUM, {{"d", t.datum}, {"r", t.referentie}})));

    Tekstenset referenties, rekeningen, opgeslagen_refs;
    // The multiset of stored bookings, kept only for the keys of the list: a stored row with
    // any other key can never stand for one of its bookings.
    std::vector<std::string> sleutels;
    std::unordered_map<std::string, std::int64_t, Hash, std::equal_to<>> opgeslagen_boekingen;
    sleutels.reserve(lijst.size());
    opgeslagen_boekingen.reserve(lijst.size());
    for (const auto& t : lijst) {
        referenties.insert(t.referentie), rekeningen.insert(t.rekening);
        sleutels.push_back(dubbel_sleutel(t));
        // Bookings with equal keys share one counter, starting at 0. Every key of the list gets an
        // entry here, which the insert loop relies on when it uses the result of `find` without
        // testing it.
        opgeslagen_boekingen.try_emplace(sleutels.back(), 0);
    }

    if (!lijst.empty()) {
        // The dates have passed the check above, and in \"YYYY-MM-DD\" form the order of the texts
        // is the order of the days.
        const std::string* van = &lijst.front().datum;
        const std::string* tot = van;
        for (const auto& t : lijst) {
            if (t.datum < *van) van = &t.datum;
            if (*tot < t.datum) tot = &t.datum;
        }
        auto s = db.prepare("SELECT Referentie, Rekening, Datum, Bedrag, Iban FROM banktransacties WHERE Datum BETWEEN ?1 AND ?2");
        if (!s) return fout(bank_fout(s.error()));
        s->binden(*van, *tot);
        std::string buf;
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(bank_fout(r.error()));
            if (!*r) break;
            std::string_view ref = s->tekst_zicht(0);
            // A row whose reference is in the list is that booking itself. It must not raise a key
            // counter as well, or it could also stand for a second booking with the same key.
            if (auto it = referenties.find(ref); it != referenties.end()) {
                opgeslagen_refs.insert(*it);
                continue;
            }
            std::string_view rekening = s->tekst_zicht(1);
            if (!rekeningen.contains(rekening)) continue;
            sleutel_schrijven(buf, rekening, s->tekst_zicht(2), centen(s->getal(3)), s->tekst_zicht(4));
            if (auto it = opgeslagen_boekingen.find(std::string_view(buf)); it != opgeslagen_boekingen.end()) ++it->second;
        }
    }

    auto ins = db.prepare(
        "INSERT INTO banktransacties (Referentie, Rekening, Datum, Bedrag, Valuta, Naam, Iban, Bic, Omschrijving, OpgehaaldOp) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, datetime('now', 'localtime')) ON CONFLICT (Referentie) DO NOTHING");
    if (!ins) return fout(bank_fout(ins.error()));
    OpslagUitkomst uit;
    for (std::size_t i = 0; i < lijst.size(); ++i) {
        const auto& t = lijst[i];
        if (opgeslagen_refs.contains(t.referentie)) {
            ++uit.al;
            continue;
        }
        // With two stored rows of one key and three new references carrying it, the first two
        // count as `dubbel` and bring the counter to 0; the third is inserted.
        if (auto it = opgeslagen_boekingen.find(sleutels[i]); it->second > 0) {
            --it->second;
            ++uit.dubbel;
            continue;
        }
        ins->opnieuw().binden(t.referentie, t.rekening, t.datum, t.bedrag, t.valuta, t.naam, t.iban, t.bic, t.omschrijving);
        if (auto r = ins->uitvoeren(); !r) return fout(bank_fout(r.error()));
        // Nothing changes when the reference exists after all: an earlier booking of this list had
        // it, or its stored row has a date outside the window read above.
        if (db.wijzigingen() > 0) {
            ++uit.nieuw;
            ++uit.per_rekening[t.rekening];
        } else {
            ++uit.al;
        }
    }
    if (auto c = tr.commit(); !c) return fout(bank_fout(c.error()));
    return uit;
}

}  // namespace vz
