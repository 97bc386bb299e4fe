/*
 * Reads the arguments of a request, stamps records so that a save can notice a change made
 * elsewhere, and turns failures into message texts. The argument readers share one lookup and
 * differ in whether an unusable value is a failure or simply nothing. A stamp travels out with a
 * record, comes back as `versie` in the save, and is then compared with a fresh stamp of the
 * stored record. The disk-failure functions choose between full, read error and write error by the
 * code or detail they are given.
 */
#include "kern/argumenten.h"

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "db/db.h"
#include "kern/crypto.h"
#include "kern/taal.h"

namespace vz {

namespace {

// The pointer refers into `args`, which must outlive its use. A key that holds JSON null is found;
// the reader then judges its type.
const Json* zoek(const Json& args, std::string_view sleutel) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(sleutel);
    return it == args.end() ? nullptr : &*it;
}

}  // namespace

std::string ontbreekt(std::string_view sleutel) {
    std::string t(sleutel);
    t += " ontbreekt";
    return t;
}

Uitkomst<std::int64_t> arg_geheel_getal(const Json& args, std::string_view sleutel) {
    const Json* v = zoek(args, sleutel);
    if (!v) return fout(ontbreekt(sleutel));
    constexpr auto MAX = std::numeric_limits<std::int64_t>::max();
    constexpr auto MIN = std::numeric_limits<std::int64_t>::min();
    switch (v->type()) {
        case Json::value_t::number_integer: return v->get<std::int64_t>();
        // nlohmann parses a non-negative whole number as unsigned, so a plain 12 comes through
        // here. Values above 2^63 - 1 are held at that maximum.
        case Json::value_t::number_unsigned: {
            auto u = v->get<std::uint64_t>();
            return u > static_cast<std::uint64_t>(MAX) ? MAX : static_cast<std::int64_t>(u);
        }
        case Json::value_t::number_float: {
            double d = v->get<double>();
            // Casting NaN or an out-of-range double to an integer is undefined behaviour, so both
            // are dealt with before the cast below. An ordinary -2.7 ends as -2.
            if (std::isnan(d)) return std::int64_t{0};
            d = std::trunc(d);
            // 2^63 is exactly representable; everything at or above it saturates.
            if (d >= 9223372036854775808.0) return MAX;
            if (d <= -9223372036854775808.0) return MIN;
            return static_cast<std::int64_t>(d);
        }
        default: return fout(ontbreekt(sleutel));
    }
}

Uitkomst<std::string> arg_tekst(const Json& args, std::string_view sleutel) {
    const Json* v = zoek(args, sleutel);
    if (!v || !v->is_string()) return fout(ontbreekt(sleutel));
    return v->get<std::string>();
}

// Unlike arg_geheel_getal this neither cuts fractions nor saturates: 7 counts, while 7.0 and
// 9223372036854775808 give nothing.
std::optional<std::int64_t> arg_geheel_getal_optie(const Json& args, std::string_view sleutel) {
    const Json* v = zoek(args, sleutel);
    if (!v) return std::nullopt;
    // is_number_integer is also true for unsigned numbers. They are kept out here so that the
    // range check below sees them before any conversion to signed.
    if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<std::int64_t>();
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
    }
    return std::nullopt;
}

// Without a usable `eerste` the other keys are not looked at. An unusable value in those others
// leaves the default in place and does not fail: {"eerste": 50, "sorteer": "naam"} asks for 50
// rows in the list's own order.
std::optional<EersteScherm> arg_eerste_scherm(const Json& args) {
    const auto eerste = arg_geheel_getal_optie(args, "eerste");
    if (!eerste) return std::nullopt;
    EersteScherm e;
    e.eerste = *eerste;
    const Json* t = zoek(args, "totalen");
    e.totalen = t && t->is_boolean() && t->get<bool>();
    if (const Json* s = zoek(args, "sorteer"); s && s->is_object()) {
        if (const Json* v = zoek(*s, "veld"); v && v->is_string()) e.veld = v->get<std::string>();
        // Any number below zero means falling, also -0.5; zero, a positive number or a text keeps
        // 1.
        if (const Json* r = zoek(*s, "richting"); r && r->is_number() && r->get<double>() < 0) e.richting = -1;
    }
    return e;
}

std::string versie_stempel(const Json& waarde) {
    // Texts that are not valid UTF-8 cannot make the writer fail here: they are written
    // with replacement characters, which is still a stable function of the value.
    std::string t = waarde.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The byte 0xFF does not occur in UTF-8, so this end mark cannot be mistaken for part of the
    // text.
    t += '\xFF';
    std::uint64_t h = siphash13(t);
    static constexpr char hex[] = "0123456789abcdef";
    std::string uit(16, '0');
    // Fills from the right, one digit per four bits, so the width is fixed and leading zeros stay:
    // 0x1a becomes fourteen zeros followed by "1a".
    for (int i = 15; i >= 0; --i) {
        uit[static_cast<size_t>(i)] = hex[h & 15];
        h >>= 4;
    }
    return uit;
}

// Each part has a fixed place in the array, and null holds it when the part is missing: a document
// without `betalingen` is stamped as [kop, rows, null]. Rows therefore cannot pass for those of
// another part.
std::string document_versie(const Json& document) {
    auto lid = [&](std::string_view sleutel) -> Json {
        if (!document.is_object()) return nullptr;
        auto it = document.find(sleutel);
        return it == document.end() ? Json(nullptr) : *it;
    };
    auto rijen = [&](std::string_view sleutel) -> Json {
        Json t = lid(sleutel);
        if (!t.is_object()) return nullptr;
        auto it = t.find("rows");
        return it == t.end() ? Json(nullptr) : *it;
    };
    return versie_stempel(Json::array({lid("kop"), rijen("regels"), rijen("betalingen")}));
}

// `opgeslagen` must have the shape of the value that was stamped. For a stamp from document_versie
// that is its three-part array and not the whole document; with another shape an unchanged record
// would be refused as a conflict.
Uitkomst<void> versie_nagaan(const Json& args, const Json& opgeslagen) {
    static constexpr Drietal d{
        "Dit is intussen elders opgeslagen (op een andere werkplek of pagina). Sla opnieuw op: wat je zelf veranderde "
        "blijft staan.",
        "This was saved elsewhere in the meantime (on another workstation or page). Save again: what you changed "
        "yourself stays.",
        "Dies wurde inzwischen anderswo gespeichert (an einem anderen Arbeitsplatz oder auf einer anderen Seite). "
        "Speichern Sie erneut: Was Sie selbst geändert haben, bleibt erhalten."};
    if (!args.is_object()) return gelukt();
    auto it = args.find("versie");
    // A `versie` that is not a text is treated like a missing one.
    if (it == args.end() || !it->is_string() || it->get<std::string>() == versie_stempel(opgeslagen)) return gelukt();
    return fout(std::string(tekst(d)), Foutsoort::conflict);
}

// The text starts with a space, so it can be joined to a sentence as it is. An empty name is not
// the same as no name: it still gives " door ".
std::string door_achtervoegsel(std::optional<std::string_view> naam) {
    if (!naam) return {};
    static constexpr Drietal d{" door {d}", " by {d}", " von {d}"};
    return tekst_format(d, {{"d", std::string(*naam)}});
}

std::string geen_eigen_bedrijf() {
    static constexpr Drietal d{"Er is nog geen eigen bedrijf ingevuld.", "No own company has been entered yet.",
                               "Es wurde noch kein eigenes Unternehmen eingetragen."};
    return std::string(tekst(d));
}

std::string databasefout_tekst(const Db& db) { return db.fouttekst(); }
std::string databasefout_tekst(int sqlite_code) { return sqlite3_errstr(sqlite_code); }
std::string iofout_tekst(const std::error_code& ec) { return ec.message(); }

namespace {
constexpr Drietal SCHIJF_VOL{"de schijf is vol", "the disk is full", "der Datenträger ist voll"};
constexpr Drietal SCHIJF_IOFOUT{"de schijf gaf een schrijffout", "the disk reported a write error",
                                "der Datenträger meldete einen Schreibfehler"};
constexpr Drietal SCHIJF_LEESFOUT{"de schijf gaf een leesfout", "the disk reported a read error",
                                  "der Datenträger meldete einen Lesefehler"};
}  // namespace

std::string schrijffout_reden(int fout_nummer) {
    if (fout_nummer == ENOSPC || fout_nummer == EDQUOT) return std::string(tekst(SCHIJF_VOL));
    if (fout_nummer == EIO) return std::string(tekst(SCHIJF_IOFOUT));
    // A later strerror call may overwrite the buffer this points to; the returned string holds its
    // own copy.
    return std::strerror(fout_nummer);
}

std::string schrijffout_reden_sqlite(int sqlite_code, std::string anders) {
    // Extended SQLite codes carry the primary code in their low byte: SQLITE_IOERR_READ is 266,
    // and 266 & 0xff is 10, which is SQLITE_IOERR. The two read codes are therefore compared whole
    // and before the masked test, which would otherwise report them as write errors.
    if ((sqlite_code & 0xff) == SQLITE_FULL) return std::string(tekst(SCHIJF_VOL));
    if (sqlite_code == SQLITE_IOERR_READ || sqlite_code == SQLITE_IOERR_SHORT_READ)
        return std::string(tekst(SCHIJF_LEESFOUT));
    if ((sqlite_code & 0xff) == SQLITE_IOERR) return std::string(tekst(SCHIJF_IOFOUT));
    return anders;
}

// Decides by the storage detail and not by the message. Only the text is replaced, so callers can
// still act on the kind of failure.
Fout schrijffout_reden(const Fout& f) {
    if (f.opslag == Opslagdetail::vol) return zelfde_soort(std::string(tekst(SCHIJF_VOL)), f);
    if (f.opslag == Opslagdetail::schrijffout) return zelfde_soort(std::string(tekst(SCHIJF_IOFOUT)), f);
    return f;
}

// Meant for disk failures only: a code that is neither a read error nor a full disk ends in the
// write-error text, so SQLITE_BUSY would be reported as one too.
std::string opslagfout_tekst(int sqlite_code) {
    static constexpr Drietal vol{
        "De schijf is vol: de wijziging is niet bewaard. Maak ruimte vrij en probeer het opnieuw.",
        "The disk is full: the change was not saved. Free some space and try again.",
        "Der Datenträger ist voll: Die Änderung wurde nicht gespeichert. Schaffen Sie Platz und versuchen Sie es erneut."};
    static constexpr Drietal io{
        "De schijf gaf een schrijffout: de wijziging is niet bewaard. Probeer het opnieuw; komt de fout terug, laat "
        "dan de schijf nakijken.",
        "The disk reported a write error: the change was not saved. Try again; if the error returns, have the disk "
        "checked.",
        "Der Datenträger meldete einen Schreibfehler: Die Änderung wurde nicht gespeichert. Versuchen Sie es erneut; "
        "tritt der Fehler wieder auf, lassen Sie den Datenträger prüfen."};
    static constexpr Drietal lezen{
        "De schijf gaf een leesfout: deze gegevens kunnen niet gelezen worden. Probeer het opnieuw; komt de fout "
        "terug, laat dan de schijf nakijken.",
        "The disk reported a read error: this data cannot be read. Try again; if the error returns, have the disk "
        "checked.",
        "Der Datenträger meldete einen Lesefehler: Diese Daten können nicht gelesen werden. Versuchen Sie es erneut; "
        "tritt der Fehler wieder auf, lassen Sie den Datenträger prüfen."};
    if (sqlite_code == SQLITE_IOERR_READ || sqlite_code == SQLITE_IOERR_SHORT_READ) return std::string(tekst(lezen));
    return std::string(tekst((sqlite_code & 0xff) == SQLITE_FULL ? vol : io));
}
std::string schade_tekst() {
    static constexpr Drietal d{
        "De database is beschadigd: deze gegevens kunnen niet gelezen worden. Zet de nieuwste backup terug "
        "(Instellingen → Backup).",
        "The database is damaged: this data cannot be read. Restore the newest backup (Settings → Backup).",
        "Die Datenbank ist beschädigt: Diese Daten können nicht gelesen werden. Stellen Sie die neueste Sicherung "
        "wieder her (Einstellungen → Backup)."};
    return std::string(tekst(d));
}
std::string iofout_tekst_errno(int fout_nummer) { return std::generic_category().message(fout_nummer); }

std::string jsonfout_tekst(const Json::exception& e) {
    // nlohmann's texts start with "[json.exception.<kind>.<id>] "; the rest is the
    // description, for parse errors with line and column.
    std::string_view t = e.what();
    if (t.starts_with("[json.exception.")) {
        auto p = t.find("] ");
        if (p != std::string_view::npos) t.remove_prefix(p + 2);
    }
    return std::string(t);
}

}  // namespace vz
