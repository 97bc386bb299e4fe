/*
 * Carries out the commands on the notes vault. One random vault key seals the note texts, and the
 * database row keeps that key only in wrapped form: once under a key derived from the code, once
 * under a key derived from the recovery code. A change of either code therefore wraps the same key
 * again and leaves the notes alone, while setting the first code or removing it rewrites them all.
 * Commands that check a code run as attempts in tot_het_past: rij_lezen, the derivation, then
 * afronden. They share the row with ID 1 in aantekeningbeveiliging and the open sessions kept
 * under op.staat.pad.
 */
#include "aantekeningen/kluis_opdrachten.h"

#include <vector>

#include "db/hulp.h"
#include "kern/argumenten.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal GEEN_TOEGANG{
    "Deze werkplek heeft geen toegang tot de aantekeningen. Dat stel je in op de hoofdcomputer (Aantekeningen → "
    "Beveiliging).",
    "This workstation has no access to the notes. This is set on the main computer (Notes → Security).",
    "Dieser Arbeitsplatz hat keinen Zugriff auf die Notizen. Das stellen Sie am Hauptcomputer ein (Notizen → "
    "Sicherheit)."};
constexpr Drietal VUL_CODE{"Vul de code in.", "Enter the code.", "Geben Sie den Code ein."};
constexpr Drietal VUL_HUIDIGE{"Vul de huidige code in.", "Enter the current code.", "Geben Sie den aktuellen Code ein."};
// code_keuren fills {n} with KLUIS_MIN_CODE, so the text follows that constant.
constexpr Drietal KORTE_CODE{"Kies een code van minstens {n} tekens (een zin is veiliger dan een getal).",
                             "Choose a code of at least {n} characters (a sentence is safer than a number).",
                             "Wählen Sie einen Code mit mindestens {n} Zeichen (ein Satz ist sicherer als eine Zahl)."};
constexpr Drietal SPATIE{"Een code begint of eindigt niet met een spatie.",
                         "A code does not start or end with a space.",
                         "Ein Code beginnt oder endet nicht mit einem Leerzeichen."};
constexpr Drietal NIET_VERSLEUTELD{"De aantekeningen zijn niet versleuteld.", "The notes are not encrypted.",
                                   "Die Notizen sind nicht verschlüsselt."};
// The bounds are written out in these texts, so they have to change together with MINUTEN_MIN and
// MINUTEN_MAX.
constexpr Drietal MINUTEN{"Kies tussen 1 en 480 minuten.", "Choose between 1 and 480 minutes.",
                          "Wählen Sie zwischen 1 und 480 Minuten."};
constexpr Drietal HOOFDCOMPUTER{"Wie bij de aantekeningen mag, stel je in op de hoofdcomputer.",
                                "Who may access the notes is set on the main computer.",
                                "Wer auf die Notizen zugreifen darf, stellen Sie am Hauptcomputer ein."};
constexpr Drietal BESCHADIGD{"Een aantekening kan niet ontsleuteld worden (beschadigd?).",
                             "A note cannot be decrypted (damaged?).",
                             "Eine Notiz kann nicht entschlüsselt werden (beschädigt?)."};
// Stored as the info of an audit row, so the log keeps the language in which it was written.
constexpr Drietal ALLE_WERKPLEKKEN{"alle werkplekken", "all workstations", "alle Arbeitsplätze"};

// Both bounds are allowed values: 1 and 480 pass, 0 and 481 are refused.
constexpr std::int64_t MINUTEN_MIN = 1, MINUTEN_MAX = 480;
constexpr std::size_t ZOUT = 16;
// Rounds of a check that keeps finding the vault row changed by others before it gives up.
constexpr int POGINGEN = 5;

// A text argument, or none when absent or not a text.
std::optional<std::string> tekst_arg(const Json& args, std::string_view k) {
    // The error of arg_tekst is dropped, so a code of the wrong type gets the same answer as a
    // missing one.
    auto t = arg_tekst(args, k);
    return t ? std::optional<std::string>(std::move(*t)) : std::nullopt;
}

// The code counts as given when it is a non-empty text.
std::optional<std::string> code_gegeven(const Json& args) {
    // Not trimmed: a single space counts as a given code, and the callers then leave the recovery
    // code unread.
    auto c = tekst_arg(args, "code");
    if (c && c->empty()) return std::nullopt;
    return c;
}

// The recovery code counts as given when it is not empty after trimming.
std::optional<std::string> herstel_gegeven(const Json& args) {
    auto h = tekst_arg(args, "herstelcode");
    // Only the test trims; the text itself is passed on as it was typed.
    if (h && witruimte_bijknippen(*h).empty()) return std::nullopt;
    return h;
}

KluisMoment nu(const Opdracht& op) { return kluis_nu(op.diensten.klok); }

// The lock is held just for this read, so the row can be out of date as soon as it is returned.
// opnieuw_lezen finds that out later.
Uitkomst<Beveiliging> rij_lezen(Opdracht& op) {
    return op.vergrendeld([](Db& db) { return kluis_beveiliging_lezen(db); });
}

// The final locked step of a handler that derived without the lock: reads the row again and
// gives none when its keys are no longer those the derivation used (start over), or when
// the caller has lost its access, that refusal.
Uitkomst<std::optional<Beveiliging>> opnieuw_lezen(Db& db, const Opdracht& op, const Beveiliging& voor) {
    auto na = kluis_beveiliging_lezen(db);
    if (!na) return fout(na.error());
    // Access is tested before the keys: a caller who lost it in the meantime gets the refusal, not
    // another attempt.
    if (!kluis_toegang(*na, op.aanroeper)) return fout(kluis_geen_toegang_tekst());
    // An empty optional inside a success means "start over"; a fout ends the whole command.
    if (!na->zelfde_sleutels(voor)) return std::optional<Beveiliging>{};
    return std::optional<Beveiliging>(std::move(*na));
}

Uitkomst<Bytes> zout_maken() {
    auto z = willekeurige_bytes(ZOUT);
    if (!z) return fout("geen willekeur beschikbaar");
    return std::move(*z);
}

// Applies to new codes only; a code given to open the vault does not pass through here. The length
// is tested first, so a code that is both too short and ends in a space gets the message about the
// length.
Uitkomst<void> code_keuren(const std::string& nieuw) {
    if (tekens_tellen(nieuw) < KLUIS_MIN_CODE)
        return fout(tekst_format(KORTE_CODE, {{"n", std::to_string(KLUIS_MIN_CODE)}}));
    // Whitespace inside the code stays allowed, so a sentence can serve as a code.
    if (witruimte_bijknippen(nieuw) != nieuw) return fout(std::string(tekst(SPATIE)));
    return gelukt();
}

// Everything the first code needs, made without the lock: the vault key, the recovery code,
// both salts and both wrapped keys.
struct EersteCode {
    // Random and not derived from the code, which is why the code can change later without
    // touching the notes.
    KluisSleutel kluissleutel;
    // Kept readable because the answer has to show it to the user; the row stores only what was
    // wrapped with it.
    std::string herstelcode;
    // sleutel and herstel both hold the same vault key: sleutel wrapped with the code and zout,
    // herstel with the recovery code and herstelzout.
    Bytes zout, sleutel, herstelzout, herstel;
};

// Writes nothing to the database, so a failure at any step here leaves no trace. An attempt that
// has to start over drops the result, and a later one draws a new vault key and recovery code.
Uitkomst<EersteCode> eerste_code_maken(const std::string& nieuw) {
    EersteCode e;
    if (!willekeurige_bytes(e.kluissleutel.bytes())) return fout("geen willekeur beschikbaar");
    auto h = herstelcode_maken();
    if (!h) return fout(h.error());
    e.herstelcode = std::move(*h);
    auto z = zout_maken();
    if (!z) return fout(z.error());
    e.zout = std::move(*z);
    auto hz = zout_maken();
    if (!hz) return fout(hz.error());
    e.herstelzout = std::move(*hz);
    auto s = kluis_inpakken(kluis_afleiden(nieuw, e.zout, KLUIS_RONDES), LABEL_SLEUTEL, e.kluissleutel);
    if (!s) return fout(s.error());
    e.sleutel = std::move(*s);
    // The key is derived from the normalised recovery code, while e.herstelcode keeps the form the
    // user sees. Whatever checks it later has to normalise in the same way, or the derived key
    // differs.
    auto hk = kluis_inpakken(kluis_afleiden(herstelcode_normaliseren(e.herstelcode), e.herstelzout, KLUIS_RONDES),
                             LABEL_HERSTEL, e.kluissleutel);
    if (!hk) return fout(hk.error());
    e.herstel = std::move(*hk);
    return e;
}

// Runs one attempt after another until one gives the answer; an attempt gives none when the
// vault row changed while it derived without the lock, and the next starts from the new row.
template <class F>
Uitkomst<Json> tot_het_past(F&& poging) {
    for (int i = 0; i < POGINGEN; ++i) {
        // Three outcomes: a fout stops at once (a wrong code is not tried again), a value is the
        // answer, and an empty optional leads to the next round. After POGINGEN empty rounds the
        // caller gets the text of a locked vault.
        Uitkomst<std::optional<Json>> r = poging();
        if (!r) return fout(r.error());
        if (*r) return std::move(**r);
    }
    return fout(kluis_vergrendeld_tekst());
}

// The locked end of an attempt: the row read again; none when its keys are no longer those
// read before (start over); else werk(db) under the same lock.
template <class F>
Uitkomst<std::optional<Json>> afronden(Opdracht& op, const Beveiliging& voor, F&& werk) {
    // Comparing the keys and running werk happen under one lock, so no other request that takes
    // the lock can change the row between the two.
    return op.vergrendeld([&](Db& db) -> Uitkomst<std::optional<Json>> {
        auto na = opnieuw_lezen(db, op, voor);
        if (!na) return fout(na.error());
        // werk has not run yet, so nothing was written; what was derived for the old row is simply
        // dropped.
        if (!*na) return std::optional<Json>{};
        Uitkomst<Json> r = werk(db);
        if (!r) return fout(r.error());
        return std::optional<Json>(std::move(*r));
    });
}

// The audit row of a vault action (no note, no customer).
Uitkomst<void> kluis_loggen(Db& db, const Opdracht& op, std::string_view actie, std::string_view info = "") {
    // The row names the caller by op.aanroeper.naam. The two empty values are the note and the
    // customer, which kluis_logboek returns as null.
    return aantekeninglogboek_schrijven(db, op.aanroeper.naam, actie, std::nullopt, std::nullopt, info);
}

Uitkomst<Json> eerste_code_vastleggen(Db& db, Opdracht& op, const EersteCode& e) {
    auto omgezet = veilig_herschrijven(db, [&](Db& d) -> Uitkomst<std::int64_t> {
        // Without an old key each row has to be plain. A sealed one gives "versleuteld zonder
        // sleutel", and the transaction is then not committed.
        auto n = aantekeningen_versleutelen(d, nullptr, &e.kluissleutel);
        if (!n) return n;
        // In the same transaction as the notes: sealed notes without the wrapped keys in this row
        // could not be opened again.
        if (auto r = d.uitvoeren(
                "UPDATE aantekeningbeveiliging SET Iteraties = ?1, Zout = ?2, Sleutel = ?3, HerstelZout = ?4, "
                "Herstel = ?5, Sinds = strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime') WHERE ID = 1",
                static_cast<std::int64_t>(KLUIS_RONDES), Blob{e.zout}, Blob{e.sleutel}, Blob{e.herstelzout},
                Blob{e.herstel});
            !r)
            return fout(r.error());
        // Here the audit row is part of the transaction: if it fails, the encryption is undone
        // too.
        if (auto r = kluis_loggen(d, op, "versleuteld"); !r) return fout(r.error());
        return n;
    });
    if (!omgezet) return fout(omgezet.error());
    // Closing comes before keeping the new key, since the other order would close the caller's new
    // session as well. Both wait for the commit, so a failed rewrite leaves the sessions as they
    // were. The status is read last and so sees the vault as open.
    kluis_alles_sluiten(op.staat.pad);
    kluis_sleutel_bewaren(op.staat.pad, op.aanroeper, e.kluissleutel, nu(op));
    auto status = kluis_status_lezen(db, op);
    if (!status) return status;
    (*status)["herstelcode"] = e.herstelcode;
    (*status)["omgezet"] = *omgezet;
    return status;
}

}  // namespace

std::string kluis_geen_toegang_tekst() { return std::string(tekst(GEEN_TOEGANG)); }

Json kluis_status(const Beveiliging& b, std::string_view pad, const Aanroeper& wie, KluisMoment moment) {
    const bool toegang = kluis_toegang(b, wie);
    // An unsealed vault counts as open, even for a caller without access. With a sealed one the
    // key is looked up only after access is established, so a refused caller gets open = false
    // without touching a session.
    const bool open = !b.verzegeld() || (toegang && kluis_sleutel_halen(b, pad, wie, moment).has_value());
    // beheer uses the same test that kluis_instellingen applies before it changes the access list.
    // toegangLijst is null when no list is set, which is different from an empty list.
    return Json{{"toegang", toegang},
                {"versleuteld", b.verzegeld()},
                {"open", open},
                {"beheer", !is_werkplek(wie.sessie)},
                {"vergrendelen", b.Vergrendelen},
                {"toegangLijst", b.Toegang ? *b.Toegang : Json(nullptr)},
                {"sinds", b.Sinds ? Json(*b.Sinds) : Json(nullptr)},
                {"werkplek", wie.naam},
                {"minCode", KLUIS_MIN_CODE}};
}

Uitkomst<Json> kluis_status_lezen(Db& db, const Opdracht& op) {
    auto b = kluis_beveiliging_lezen(db);
    if (!b) return fout(b.error());
    return kluis_status(*b, op.staat.pad, op.aanroeper, nu(op));
}

Uitkomst<Json> kluis_ontgrendelen(Opdracht& op) {
    const auto code = code_gegeven(op.args);
    // The recovery code is read only when no code was given; with both present the code alone
    // decides.
    const auto herstel = code ? std::nullopt : herstel_gegeven(op.args);
    return tot_het_past([&]() -> Uitkomst<std::optional<Json>> {
        auto voor = rij_lezen(op);
        if (!voor) return fout(voor.error());
        // Without a seal no code is needed, yet the answer still goes through afronden: if
        // somebody sets a first code just now, the keys differ and the next attempt asks for it.
        if (!voor->verzegeld()) return afronden(op, *voor, [&](Db& db) { return kluis_status_lezen(db, op); });
        if (!code && !herstel) return fout(std::string(tekst(VUL_CODE)));
        // Runs without the database lock. A refused code returns here as a fout and ends the
        // command.
        auto sleutel = kluis_foute_code_rem(*voor, op.staat.pad, code, herstel, op.diensten.klok);
        if (!sleutel) return fout(sleutel.error());
        return afronden(op, *voor, [&](Db& db) -> Uitkomst<Json> {
            // The session is open before the audit row: a failing row does not undo the unlock.
            kluis_sleutel_bewaren(op.staat.pad, op.aanroeper, *sleutel, nu(op));
            // Only the use of the recovery code is logged; unlocking with the ordinary code adds
            // no audit row.
            if (!code)
                if (auto r = kluis_loggen(db, op, "herstelcode_gebruikt"); !r) return fout(r.error());
            return kluis_status_lezen(db, op);
        });
    });
}

Uitkomst<Json> kluis_vergrendelen(Opdracht& op) {
    // Done before the lock is taken, so the key is forgotten even when reading the status fails.
    kluis_sleutel_vergeten(op.staat.pad, op.aanroeper);
    return op.vergrendeld([&](Db& db) { return kluis_status_lezen(db, op); });
}

Uitkomst<Json> kluis_code(Opdracht& op) {
    const std::string nieuw = tekst_arg(op.args, "nieuw").value_or("");
    // Tested before any derivation, so an unsuitable new code costs no rounds and changes nothing.
    if (auto r = code_keuren(nieuw); !r) return fout(r.error());
    const auto code = code_gegeven(op.args);
    const auto herstel = code ? std::nullopt : herstel_gegeven(op.args);
    return tot_het_past([&]() -> Uitkomst<std::optional<Json>> {
        auto voor = rij_lezen(op);
        if (!voor) return fout(voor.error());
        if (!voor->verzegeld()) {
            // Somebody may set a code meanwhile: the next attempt then changes that code.
            auto e = eerste_code_maken(nieuw);
            if (!e) return fout(e.error());
            return afronden(op, *voor, [&](Db& db) { return eerste_code_vastleggen(db, op, *e); });
        }
        // An open session is not enough to change the code: the current code or the recovery code
        // has to be given again.
        if (!code && !herstel) return fout(std::string(tekst(VUL_HUIDIGE)));
        auto sleutel = kluis_foute_code_rem(*voor, op.staat.pad, code, herstel, op.diensten.klok);
        if (!sleutel) return fout(sleutel.error());
        // The new code gets its own salt, but the key that is wrapped stays the same. The notes
        // need no rewriting and the recovery code keeps working.
        auto zout = zout_maken();
        if (!zout) return fout(zout.error());
        // The stored round count, not a new one: the recovery code stays wrapped at that
        // count, and a row with two counts would lose it.
        auto ingepakt = kluis_inpakken(kluis_afleiden(nieuw, *zout, voor->Iteraties), LABEL_SLEUTEL, *sleutel);
        if (!ingepakt) return fout(ingepakt.error());
        return afronden(op, *voor, [&](Db& db) -> Uitkomst<Json> {
            if (auto r = db.uitvoeren("UPDATE aantekeningbeveiliging SET Zout = ?1, Sleutel = ?2 WHERE ID = 1",
                                      Blob{*zout}, Blob{*ingepakt});
                !r)
                return fout(r.error());
            if (auto r = kluis_loggen(db, op, "code", code ? "" : "herstelcode"); !r) return fout(r.error());
            // Kept only after the row and the log succeeded. The caller's vault is open from here
            // on, also if it was locked before.
            kluis_sleutel_bewaren(op.staat.pad, op.aanroeper, *sleutel, nu(op));
            return kluis_status_lezen(db, op);
        });
    });
}

Uitkomst<Json> kluis_herstelcode(Opdracht& op) {
    const std::string code = tekst_arg(op.args, "code").value_or("");
    return tot_het_past([&]() -> Uitkomst<std::optional<Json>> {
        auto voor = rij_lezen(op);
        if (!voor) return fout(voor.error());
        if (!voor->verzegeld()) return fout(std::string(tekst(NIET_VERSLEUTELD)));
        // Only the code counts here: the present recovery code cannot be used to obtain a new one.
        auto sleutel = kluis_foute_code_rem(*voor, op.staat.pad, code, std::nullopt, op.diensten.klok);
        if (!sleutel) return fout(sleutel.error());
        auto herstelcode = herstelcode_maken();
        if (!herstelcode) return fout(herstelcode.error());
        auto zout = zout_maken();
        if (!zout) return fout(zout.error());
        // Wrapped at the stored round count, because the row has a single count that also serves
        // the wrapping of the code.
        auto ingepakt = kluis_inpakken(kluis_afleiden(herstelcode_normaliseren(*herstelcode), *zout, voor->Iteraties),
                                       LABEL_HERSTEL, *sleutel);
        if (!ingepakt) return fout(ingepakt.error());
        return afronden(op, *voor, [&](Db& db) -> Uitkomst<Json> {
            // This overwrites the former salt and wrapping, so the previous recovery code no
            // longer opens the row.
            if (auto r = db.uitvoeren("UPDATE aantekeningbeveiliging SET HerstelZout = ?1, Herstel = ?2 WHERE ID = 1",
                                      Blob{*zout}, Blob{*ingepakt});
                !r)
                return fout(r.error());
            if (auto r = kluis_loggen(db, op, "herstelcode"); !r) return fout(r.error());
            auto status = kluis_status_lezen(db, op);
            // The readable recovery code goes into this answer only; neither the row nor the audit
            // log holds it.
            if (status) (*status)["herstelcode"] = *herstelcode;
            return status;
        });
    });
}

Uitkomst<Json> kluis_code_uit(Opdracht& op) {
    const std::string code = tekst_arg(op.args, "code").value_or("");
    return tot_het_past([&]() -> Uitkomst<std::optional<Json>> {
        auto voor = rij_lezen(op);
        if (!voor) return fout(voor.error());
        // Removing a code that is not there is no error: the caller simply gets the status.
        // kluis_herstelcode refuses in the same situation.
        if (!voor->verzegeld()) return afronden(op, *voor, [&](Db& db) { return kluis_status_lezen(db, op); });
        auto sleutel = kluis_foute_code_rem(*voor, op.staat.pad, code, std::nullopt, op.diensten.klok);
        if (!sleutel) return fout(sleutel.error());
        return afronden(op, *voor, [&](Db& db) -> Uitkomst<Json> {
            auto r = veilig_herschrijven(db, [&](Db& d) -> Uitkomst<void> {
                // The old key with no new one turns each row back into plain text; one row that
                // cannot be decrypted stops the whole rewrite.
                if (auto n = aantekeningen_versleutelen(d, &*sleutel, nullptr); !n) return fout(n.error());
                // Clears both wrappings together with the notes, so a plain table and a sealed row
                // never get committed side by side. Vergrendelen and Toegang are left as they are.
                if (auto u = d.exec(
                        "UPDATE aantekeningbeveiliging SET Zout = NULL, Sleutel = NULL, HerstelZout = NULL, "
                        "Herstel = NULL, Sinds = NULL WHERE ID = 1");
                    !u)
                    return u;
                return kluis_loggen(d, op, "ontsleuteld");
            });
            if (!r) return fout(r.error());
            // Sessions still hold the removed vault key, and a later first code makes a different
            // one.
            kluis_alles_sluiten(op.staat.pad);
            return kluis_status_lezen(db, op);
        });
    });
}

Uitkomst<Json> kluis_instellingen(Db& db, const Opdracht& op) {
    auto b = kluis_beveiliging_lezen(db);
    if (!b) return fout(b.error());
    if (auto minuten = op.geheel_optie("vergrendelen")) {
        if (*minuten < MINUTEN_MIN || *minuten > MINUTEN_MAX) return fout(std::string(tekst(MINUTEN)));
        // An unchanged value writes nothing and adds no audit row.
        if (*minuten != b->Vergrendelen) {
            if (auto r = db.uitvoeren("UPDATE aantekeningbeveiliging SET Vergrendelen = ?1 WHERE ID = 1", *minuten); !r)
                return fout(r.error());
            if (auto r = kluis_loggen(db, op, "vergrendelen", std::to_string(*minuten)); !r) return fout(r.error());
        }
    }
    // Given as null it opens the notes to every workstation; left out it changes nothing.
    if (op.gegeven("toegang")) {
        if (is_werkplek(op.aanroeper.sessie)) return fout(std::string(tekst(HOOFDCOMPUTER)));
        const Json& t = op.waarde("toegang");
        std::optional<std::string> nieuw;
        std::string info;
        if (t.is_null()) {
            info = tekst(ALLE_WERKPLEKKEN);
        } else if (t.is_array()) {
            Json lijst = Json::array();
            for (const auto& e : t) {
                if (!e.is_object()) continue;
                auto id = e.find("id");
                // Entries without a usable id are skipped without an error. From
                // [{"id":"a","naam":"Balie"},{"naam":"x"}] only the first remains, with "Balie" as
                // info. If none remains, "[]" is stored, which is not the same as null.
                if (id == e.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) continue;
                auto naam = e.find("naam");
                const std::string n = naam != e.end() && naam->is_string() ? naam->get<std::string>() : "";
                // Tested before the entry is added, so the first name gets no comma: "Balie", then
                // "Balie, Kantoor".
                if (!lijst.empty()) info += ", ";
                info += n;
                lijst.push_back(Json{{"id", *id}, {"naam", n}});
            }
            nieuw = lijst.dump();
        } else {
            return fout("toegang: null of een lijst");
        }
        // Written in the same compact form as lijst.dump(), so the two can be compared as text.
        // The replace handler keeps invalid UTF-8 in the stored list from throwing.
        const std::optional<std::string> oud =
            b->Toegang ? std::optional<std::string>(b->Toegang->dump(-1, ' ', false, Json::error_handler_t::replace))
                       : std::nullopt;
        // Two absent lists are equal as well, so sending null again does nothing. The comparison
        // is on text: the same workstations in another order count as a change and are logged.
        if (oud != nieuw) {
            if (auto r = db.uitvoeren("UPDATE aantekeningbeveiliging SET Toegang = ?1 WHERE ID = 1", nieuw); !r)
                return fout(r.error());
            if (auto r = kluis_loggen(db, op, "toegang", info); !r) return fout(r.error());
        }
    }
    return kluis_status_lezen(db, op);
}

Uitkomst<Json> kluis_logboek(Db& db) {
    // Newest first, at most 1000 rows. The LEFT JOIN keeps rows without a customer and rows whose
    // customer no longer exists; the latter have a klantId but a null klant.
    auto s = db.prepare(
        "SELECT l.Wanneer, l.Wie, l.Actie, l.AantekeningID, l.KlantID, k.Naam, l.Info FROM aantekeninglogboek l "
        "LEFT JOIN klanten k ON k.KlantID = l.KlantID ORDER BY l.ID DESC LIMIT 1000");
    if (!s) return fout(s.error());
    Json uit = Json::array();
    while (true) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        auto geheel = [&](int c) { return s->is_null(c) ? Json(nullptr) : Json(s->geheel(c)); };
        uit.push_back(Json{{"wanneer", s->tekst(0)},
                           {"wie", s->tekst(1)},
                           {"actie", s->tekst(2)},
                           {"aantekening", geheel(3)},
                           {"klantId", geheel(4)},
                           {"klant", s->is_null(5) ? Json(nullptr) : Json(kolomwaarde_tekst(*s, 5))},
                           {"info", s->tekst(6)}});
    }
    return uit;
}

// The two keys choose the direction: only nieuw seals plain notes, only oud makes them plain, and
// both together would move sealed rows to another key. Each table is read completely into memory
// before its first row is written.
Uitkomst<std::int64_t> aantekeningen_versleutelen(Db& db, const KluisSleutel* oud, const KluisSleutel* nieuw) {
    struct Rij {
        std::int64_t id;
        NotitieInhoud inhoud;
    };
    struct Tabel {
        std::string_view lezen, dicht, open;
    };
    // Geheim decides the state of a row: NULL means the three text columns hold the content,
    // otherwise they are empty and Geheim holds all of it. Each update sets both sides at once to
    // keep this true.
    static constexpr Tabel TABELLEN[] = {
        {"SELECT ID, Soort, Titel, Tekst, Geheim FROM aantekeningen",
         "UPDATE aantekeningen SET Soort = '', Titel = '', Tekst = '', Geheim = ?2 WHERE ID = ?1",
         "UPDATE aantekeningen SET Soort = ?2, Titel = ?3, Tekst = ?4, Geheim = NULL WHERE ID = ?1"},
        {"SELECT ID, Soort, Titel, Tekst, Geheim FROM aantekeningversies",
         "UPDATE aantekeningversies SET Soort = '', Titel = '', Tekst = '', Geheim = ?2 WHERE ID = ?1",
         "UPDATE aantekeningversies SET Soort = ?2, Titel = ?3, Tekst = ?4, Geheim = NULL WHERE ID = ?1"},
    };
    std::int64_t aantal = 0;
    for (const Tabel& t : TABELLEN) {
        std::vector<Rij> rijen;
        {
            // The block ends this SELECT before the updates on the same table begin, so no row
            // changes under an open read.
            auto s = db.prepare(t.lezen);
            if (!s) return fout(s.error());
            while (true) {
                auto r = s->stap();
                if (!r) return fout(r.error());
                if (!*r) break;
                Rij rij{s->geheel(0), {}};
                if (s->is_null(4)) {
                    rij.inhoud = NotitieInhoud{s->tekst(1), s->tekst(2), s->tekst(3)};
                } else {
                    // The key is needed only once a sealed row turns up; plain rows pass without
                    // one.
                    if (!oud) return fout("versleuteld zonder sleutel");
                    auto open = aantekening_ontsleutelen(*oud, s->blob(4));
                    if (!open) return fout(std::string(tekst(BESCHADIGD)));
                    rij.inhoud = std::move(*open);
                }
                rijen.push_back(std::move(rij));
            }
        }
        // Every nonce of the table in one draw: one call to the random source instead of one per row.
        Bytes nonces;
        if (nieuw) {
            auto n = willekeurige_bytes(rijen.size() * CHACHA_NONCE);
            if (!n) return fout("geen willekeur beschikbaar");
            nonces = std::move(*n);
        }
        auto schrijven = db.prepare(nieuw ? t.dicht : t.open);
        if (!schrijven) return fout(schrijven.error());
        for (std::size_t i = 0; i < rijen.size(); ++i) {
            const Rij& rij = rijen[i];
            // A statement that has run must be reset before SQLite accepts new values for the next
            // row.
            schrijven->opnieuw();
            if (nieuw) {
                // Row i takes its own slice: row 2 starts at byte 2 * CHACHA_NONCE. Sharing a
                // slice would repeat a nonce under one key, which breaks ChaCha encryption.
                auto blob = aantekening_versleutelen(*nieuw, std::span(nonces).subspan(i * CHACHA_NONCE, CHACHA_NONCE),
                                                     rij.inhoud.soort, rij.inhoud.titel, rij.inhoud.tekst);
                if (!blob) return fout(blob.error());
                schrijven->bind(1, rij.id).bind(2, Blob{*blob});
                if (auto r = schrijven->uitvoeren(); !r) return fout(r.error());
            } else {
                schrijven->binden(rij.id, rij.inhoud.soort, rij.inhoud.titel, rij.inhoud.tekst);
                if (auto r = schrijven->uitvoeren(); !r) return fout(r.error());
            }
            // Notes and versions are counted together; with the first code this total becomes
            // omgezet in the answer.
            ++aantal;
        }
    }
    return aantal;
}

Uitkomst<std::int64_t> secure_delete_aan(Db& db) {
    // Through the table-valued form: a cached "PRAGMA secure_delete" keeps the value it was
    // prepared with.
    auto oud = geheel_lezen(db, "SELECT * FROM pragma_secure_delete");
    if (auto r = db.exec("PRAGMA secure_delete = ON"); !r) return fout(r.error());
    // A former value that could not be read counts as 0, so secure_delete_terug then switches it
    // off.
    return oud ? *oud : 0;
}

// Called after success and failure alike. The result is ignored, so the outcome of the rewrite
// itself is what the caller sees.
void secure_delete_terug(Db& db, std::int64_t waarde) {
    // 2 is how the pragma reads back FAST; as a number it would be taken as plain "on".
    (void)db.exec(waarde == 2 ? std::string("PRAGMA secure_delete = FAST")
                              : "PRAGMA secure_delete = " + std::to_string(waarde));
}

// Has to come after the commit, as SQLite cannot checkpoint inside a write transaction. TRUNCATE
// also cuts the log file to zero bytes, where a plain checkpoint leaves old frames in it.
void wal_inkorten(Db& db) { (void)db.exec("PRAGMA wal_checkpoint(TRUNCATE)"); }

}  // namespace vz
