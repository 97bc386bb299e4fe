/*
 * Carries workbooks and UBL files between the program and the user's disk, behind the four
 * opdrachten registered at the end. An export runs its opdracht through the route first and opens
 * a dialog only if there is something to save; a workbook is also turned into its final bytes
 * before that dialog. An import takes its bytes from the screen or from a file chosen here and
 * answers the sheets as JSON. A cancelled dialog is an ordinary answer, not an error. Nothing is
 * kept between calls: buffers and mappings live no longer than the call that made them.
 */
#include "uitwissel/uitwisselscherm.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/staat.h"
#include "kern/base64.h"
#include "kern/geheim.h"
#include "kern/geheugen.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "platform/bestanden.h"
#include "platform/dialogen.h"
#include "platform/direct.h"
#include "platform/route.h"
#include "platform/schrijven.h"
#include "uitwissel/tekens.h"
#include "uitwissel/xlsx.h"
#include "uitwissel/xlsxlees.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// Each text stands in the order Dutch, English, German. The placeholders {p} (path) and {e}
// (system error) are filled by name through tekst_format, so a translation may place them in its
// own order but has to keep their spelling.
constexpr Drietal OPSLAAN_TITEL{"Opslaan als Excel-bestand", "Save as Excel file", "Als Excel-Datei speichern"};
constexpr Drietal WERKMAP_SOORT{"Excel-werkmap", "Excel workbook", "Excel-Arbeitsmappe"};
constexpr Drietal ALLE_BESTANDEN{"Alle bestanden", "All files", "Alle Dateien"};
constexpr Drietal KIES_TITEL{"Excel-bestand kiezen", "Choose Excel file", "Excel-Datei wählen"};
constexpr Drietal NIET_GESCHREVEN{"Kan {p} niet schrijven ({e}). Staat het bestand nog open in Excel?",
                                  "Cannot write {p} ({e}). Is the file still open in Excel?",
                                  "{p} kann nicht geschrieben werden ({e}). Ist die Datei noch in Excel geöffnet?"};
constexpr Drietal NIET_GELEZEN{"Kan {p} niet lezen ({e}). Staat het bestand nog open in Excel?",
                               "Cannot read {p} ({e}). Is the file still open in Excel?",
                               "{p} kann nicht gelesen werden ({e}). Ist die Datei noch in Excel geöffnet?"};
constexpr Drietal TE_GROOT{"{p} is te groot voor een Excel-werkmap (meer dan 1 GiB).",
                           "{p} is too large for an Excel workbook (more than 1 GiB).",
                           "{p} ist zu groß für eine Excel-Arbeitsmappe (mehr als 1 GiB)."};
constexpr Drietal UBL_MAP_TITEL{"Map voor de UBL-bestanden", "Folder for the UBL files", "Ordner für die UBL-Dateien"};
constexpr Drietal UBL_NIET_GESCHREVEN{"Kan {p} niet schrijven ({e}).", "Cannot write {p} ({e}).",
                                      "{p} kann nicht geschrieben werden ({e})."};
constexpr Drietal NIETS_TE_EXPORTEREN{"Er is niets om te exporteren (kijk naar de periode en het bedrijf).",
                                      "There is nothing to export (check the period and the company).",
                                      "Es gibt nichts zu exportieren (prüfen Sie den Zeitraum und die Firma)."};
constexpr Drietal NIET_TE_LEZEN{"Dit bestand kan niet gelezen worden.", "This file cannot be read.",
                                "Diese Datei kann nicht gelesen werden."};

// Takes the errno of a failed write. A text from schijf_schrijffout goes first; the general text,
// which asks about Excel, is used only when that gives none.
std::string schrijffout(const std::string& pad, int fout_nummer) {
    if (auto schijf = schijf_schrijffout(pad, fout_nummer)) return std::move(*schijf);
    return tekst_format(NIET_GESCHREVEN, {{"p", pad}, {"e", systeemfout_tekst(fout_nummer)}});
}

// The bytes under a temporary name beside `pad`, then renamed over it: the file at `pad` is
// either the old one or the whole new one.
Uitkomst<void> vervangen(const std::string& pad, std::string_view bytes) {
    struct stat st {};
    // An existing regular file hands its permission bits to its replacement, since the rename puts
    // a new file in its place: a workbook at 0600 stays 0600. The mask strips the file type, so
    // 0100600 becomes 0600. A new file gets 0644.
    const mode_t modus = ::stat(pad.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : 0644;
    if (int e = atomisch_vervangen(fs::path(pad), bytes, modus, Umask::negeren)) return fout(schrijffout(pad, e));
    return gelukt();
}

// A chosen file, mapped rather than read: only the pages the reader touches come into memory,
// and the system can drop them again.
struct Afbeelding {
    // MAP_FAILED means that nothing is mapped; the destructor and inhoud() both test for it.
    // Copying is deleted because two owners would unmap the same pages twice.
    void* p = MAP_FAILED;
    std::size_t n = 0;
    Afbeelding() = default;
    Afbeelding(const Afbeelding&) = delete;
    Afbeelding& operator=(const Afbeelding&) = delete;
    ~Afbeelding() {
        if (p != MAP_FAILED) ::munmap(p, n);
    }
    // The view points straight into the mapping, so it may not outlive this object.
    std::string_view inhoud() const { return p == MAP_FAILED ? std::string_view() : std::string_view(static_cast<const char*>(p), n); }
};

// Returns the mapping on the heap with a single owner. An empty file succeeds with an empty view,
// which leaves the verdict on its content to the workbook reader.
Uitkomst<std::unique_ptr<Afbeelding>> bestand_afbeelden(const std::string& pad) {
    // A path on Linux can hold arbitrary bytes, so it is repaired before it goes into a message.
    // The file itself is opened with the path as it was.
    auto mislukt = [&](int e) {
        return fout(tekst_format(NIET_GELEZEN, {{"p", utf8_gerepareerd(pad)}, {"e", systeemfout_tekst(e)}}));
    };
    // Without O_NONBLOCK, opening a named pipe that has no writer would hang here, before the
    // check for a regular file can refuse it. For a regular file the flag changes nothing.
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(pad.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return mislukt(errno);
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        // Kept before close(), which may overwrite errno.
        const int e = errno;
        ::close(fd);
        return mislukt(e);
    }
    // The size is checked before anything is read: a file larger than any workbook we take.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // The calls so far succeeded, so errno says nothing useful here; a fitting code is chosen
        // instead: EISDIR for a folder, EINVAL for a pipe, device or socket.
        return mislukt(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    // A file of exactly XLSX_MAX_PAKKET bytes is still accepted.
    if (static_cast<std::uint64_t>(st.st_size) > XLSX_MAX_PAKKET) {
        ::close(fd);
        return fout(tekst_format(TE_GROOT, {{"p", utf8_gerepareerd(pad)}}));
    }
    auto a = std::make_unique<Afbeelding>();
    a->n = static_cast<std::size_t>(st.st_size);
    // mmap refuses length 0, so an empty file skips it and p stays MAP_FAILED.
    if (a->n > 0) {
        a->p = ::mmap(nullptr, a->n, PROT_READ, MAP_PRIVATE, fd, 0);
        if (a->p == MAP_FAILED) {
            const int e = errno;
            ::close(fd);
            // No room in the address space for the file: too large for memory, as an allocation.
            if (e == ENOMEM) throw std::bad_alloc();
            return mislukt(e);
        }
    }
    ::close(fd);
    // The mapping stays valid after its descriptor is closed.
    return a;
}

// A UBL file name from the export's answer (which may come from the main computer) as one
// plain name inside the chosen folder: no separators, no control characters, no "..".
std::string ubl_bestandsnaam(const Json& bestand) {
    const Json* n = bestand.is_object() && bestand.contains("naam") ? &bestand["naam"] : nullptr;
    if (!n || !n->is_string()) return "factuur.xml";
    const std::string naam = bestandsnaam_opschonen(n->get<std::string>());
    // Tested on the cleaned name, because that is what gets joined to the folder: ".." would point
    // to its parent, "." or an empty name to the folder itself.
    if (naam.empty() || naam == "." || naam == "..") return "factuur.xml";
    return naam;
}

}  // namespace

// Runs export_ubl, asks for a folder and writes the files one by one. The answer holds the folder,
// the number written and whatever the export reported as skipped.
Uitkomst<Json> ubl_bestanden_bewaren(const std::shared_ptr<PlatformStaat>& staat, const Json& args) {
    auto antwoord = opdracht_route_uitvoeren(staat, "export_ubl", args);
    if (!antwoord) return fout(antwoord.error());
    // An answer without a list of files counts as an empty list, so the code below can rely on an
    // array.
    const Json bestanden = antwoord->is_object() && antwoord->contains("bestanden") && (*antwoord)["bestanden"].is_array()
                               ? (*antwoord)["bestanden"]
                               : Json::array();
    const Json overgeslagen = antwoord->is_object() && antwoord->contains("overgeslagen")
                                  ? (*antwoord)["overgeslagen"]
                                  : Json(nullptr);
    Json uit{{"map", ""}, {"aantal", 0}, {"overgeslagen", overgeslagen}};
    // Nothing to write, so no folder is asked for; the skipped part still reaches the screen.
    if (bestanden.empty()) return uit;
    auto map = map_kiezen(std::string(tekst(UBL_MAP_TITEL)));
    if (!map) {
        // Sets a cancelled dialog apart from an empty export: both answer an empty map and aantal
        // 0, but only this one carries the mark.
        uit["geannuleerd"] = true;
        return uit;
    }
    std::int64_t aantal = 0;
    for (const auto& b : bestanden) {
        const std::string pad = (fs::path(*map) / ubl_bestandsnaam(b)).string();
        const Json* x = b.is_object() && b.contains("xml") ? &b["xml"] : nullptr;
        const std::string inhoud = x && x->is_string() ? x->get<std::string>() : std::string();
        // Each file is replaced on its own. If the third of five fails, the first two stay in the
        // folder and the answer is the error, without a count.
        if (int e = atomisch_vervangen(fs::path(pad), inhoud, 0644, Umask::toepassen)) {
            if (auto schijf = schijf_schrijffout(pad, e)) return fout(std::move(*schijf));
            return fout(tekst_format(UBL_NIET_GESCHREVEN, {{"p", pad}, {"e", systeemfout_tekst(e)}}));
        }
        ++aantal;
    }
    uit["map"] = *map;
    uit["aantal"] = aantal;
    return uit;
}

// Runs the opdracht and passes its whole answer on as the workbook. Answers the path and the
// count, or null when the user cancels.
Uitkomst<Json> excel_export_bewaren(const std::shared_ptr<PlatformStaat>& staat, const std::string& opdracht,
                                    const Json& args) {
    auto antwoord = opdracht_route_uitvoeren(staat, opdracht, args);
    if (!antwoord) return fout(antwoord.error());
    const Json* aantal = antwoord->is_object() && antwoord->contains("aantal") ? &(*antwoord)["aantal"] : nullptr;
    // Only a count that is present and exactly 0 stops the export. An answer without aantal, such
    // as a workbook with just naam and bladen, goes on to the dialog and gets a null count at the
    // end.
    if (aantal && aantal->is_number_integer() && aantal->get<std::int64_t>() == 0)
        return fout(std::string(tekst(NIETS_TE_EXPORTEREN)));
    const Json* naam = antwoord->is_object() && antwoord->contains("naam") ? &(*antwoord)["naam"] : nullptr;
    // The name may come from a customer or a company (and from the main computer): the save
    // dialog gets it through the file-name cleaning of excel_opslaan_dialoog.
    auto pad = excel_opslaan_dialoog(naam && naam->is_string() ? naam->get<std::string>() : "Export", *antwoord);
    if (!pad) return fout(pad.error());
    if (!*pad) return Json(nullptr);
    return Json{{"pad", **pad}, {"aantal", aantal ? *aantal : Json(nullptr)}};
}

// The result has three outcomes: an error, an empty optional when the user cancels, or the path
// that was written. The workbook is checked and built before the dialog opens, so a malformed one
// fails before the user has picked a name.
Uitkomst<std::optional<std::string>> excel_opslaan_dialoog(const std::string& naam, const Json& werkmap) {
    auto bladen = werkmap_lezen(werkmap);
    if (!bladen) return fout(bladen.error());
    auto bytes = xlsx_schrijven(*bladen);
    if (!bytes) return fout(bytes.error());
    // The bytes now hold the whole workbook; the sheets are dropped before the dialog, which can
    // stay open for as long as the user likes.
    bladen->clear();
    auto pad = bestand_kiezen(std::string(tekst(OPSLAAN_TITEL)), {{std::string(tekst(WERKMAP_SOORT)), "*.xlsx"}},
                              excel_bestandsnaam(naam), "xlsx", true);
    if (!pad) return std::optional<std::string>{};
    if (auto r = vervangen(*pad, *bytes); !r) return fout(r.error());
    (void)map_tonen_in_verkenner(*pad, false);  // opening it is a courtesy; the save stands
    return std::optional<std::string>{*pad};
}

// With data, the bytes come as base64 from the screen and naam merely labels them; without it a
// dialog asks for a file and naam is ignored. A cancelled dialog answers null.
Uitkomst<Json> importbestand_lezen(const std::optional<std::string>& data, const std::optional<std::string>& naam) {
    std::string bestand;
    std::optional<std::string> pad;
    if (data) {
        bestand = naam.value_or("");
    } else {
        pad = bestand_kiezen(std::string(tekst(KIES_TITEL)),
                             {{std::string(tekst(WERKMAP_SOORT)), "*.xlsx;*.xlsm"},
                              {std::string(tekst(ALLE_BESTANDEN)), "*.*"}});
        if (!pad) return Json(nullptr);
        // The screen gets the bare file name, repaired because JSON text has to be valid UTF-8;
        // the untouched path in pad is used for opening.
        bestand = utf8_gerepareerd(fs::path(*pad).filename().string());
    }
    // Everything the workbook makes (its bytes decoded, its sheets, their JSON) may not fit in
    // memory: then it is the file that is too large, and the program goes on.
    return binnen_geheugen(bestand, [&]() -> Uitkomst<Json> {
        std::string bytes;
        // Declared outside the branch so that the mapping outlives the view handed to xlsx_lezen.
        // It stays empty when the bytes came from the screen.
        std::optional<Uitkomst<std::unique_ptr<Afbeelding>>> afbeelding;
        if (data) {
            auto b = base64_decoderen(witruimte_bijknippen(*data));
            if (!b) return fout(std::string(tekst(NIET_TE_LEZEN)));
            bytes.assign(b->begin(), b->end());
        } else {
            afbeelding = bestand_afbeelden(*pad);
            if (!*afbeelding) return fout(afbeelding->error());
        }
        auto bladen =
            xlsx_lezen(afbeelding && *afbeelding ? (**afbeelding)->inhoud() : std::string_view(bytes), bestand);
        // The source is released before the JSON is built, so file, sheets and JSON need not all
        // be in memory together. The sheets must therefore own their text and hold no views into
        // the mapping or bytes.
        afbeelding.reset();
        if (!bladen) return fout(bladen.error());
        bytes.clear();
        // clear() alone keeps the capacity; this asks for the memory back.
        bytes.shrink_to_fit();
        Json antwoord = bladen_json(std::move(*bladen));
        antwoord["bestand"] = bestand;
        return antwoord;
    });
}

void registreer_direct_uitwissel(DirectRegister& r) {
    r.voeg_toe(
        "excel_bewaar", DirectSoort::Dialoog,
        [](DirectContext& c) -> Uitkomst<Json> {
            // Declared by the screen, not told from the content: before the workbook is copied.
            // The blocking pool ends the mark once the task's arguments are freed too.
            auto geheim = c.args.waarheid_optie("geheim");
            if (!geheim) return fout(geheim.error());
            // An absent geheim counts as false.
            if (geheim->value_or(false)) geheim_taak_markeren();
            auto naam = c.args.tekst("naam");
            if (!naam) return fout(naam.error());
            auto werkmap = c.args.waarde("werkmap");
            if (!werkmap) return fout(werkmap.error());
            // No opdracht runs on this path, as the screen supplies the workbook itself, so the
            // export right is asked for here, before a dialog opens.
            if (auto recht = rechten_eis(*c.staat, "export"); !recht) return fout(recht.error());
            auto pad = excel_opslaan_dialoog(*naam, *werkmap);
            if (!pad) return fout(pad.error());
            return *pad ? Json(**pad) : Json(nullptr);
        },
        true);
    r.voeg_toe(
        "uitwissel_excel", DirectSoort::Dialoog,
        [](DirectContext& c) -> Uitkomst<Json> {
            auto opdracht = c.args.tekst("opdracht");
            if (!opdracht) return fout(opdracht.error());
            auto args = c.args.waarde("args");
            if (!args) return fout(args.error());
            // Only the two opdrachten that answer a workbook; the text is the same in every language.
            if (*opdracht != "export" && *opdracht != "import_voorbeeld")
                return fout("uitwissel_excel: onbekende opdracht '" + *opdracht + "'");
            if (!args->is_object()) return fout(c.args.verkeerd("args", "not an object"));
            return excel_export_bewaren(c.staat, *opdracht, *args);
        },
        true);
    r.voeg_toe(
        "uitwissel_ubl", DirectSoort::Dialoog,
        [](DirectContext& c) -> Uitkomst<Json> {
            auto args = c.args.waarde("args");
            if (!args) return fout(args.error());
            if (!args->is_object()) return fout(c.args.verkeerd("args", "not an object"));
            return ubl_bestanden_bewaren(c.staat, *args);
        },
        true);
    r.voeg_toe(
        "uitwissel_lees", DirectSoort::Dialoog,
        [](DirectContext& c) -> Uitkomst<Json> {
            // Both are optional: absent data is what makes importbestand_lezen open its dialog.
            auto data = c.args.tekst_optie("data");
            if (!data) return fout(data.error());
            auto naam = c.args.tekst_optie("naam");
            if (!naam) return fout(naam.error());
            return importbestand_lezen(*data, *naam);
        },
        true);
}

}  // namespace vz
