/*
 * Builds an argument vector for zenity, or for kdialog when zenity is not found, runs it and turns
 * its output into paths. Both file choosers go through `dialoog_uitvoer`, which hands back the raw
 * output; one caller keeps the first line, the other splits it into lines. The folder picker
 * builds its own commands and shares just the first-line step. A missing display or program, a
 * non-zero exit code and empty output all end as `nullopt`, so a caller cannot tell them from a
 * cancel.
 */
#include "platform/dialogen.h"

#include <cstdlib>
#include <filesystem>

#include "kern/taal.h"
#include "platform/omgeving.h"
#include "platform/proces.h"

namespace vz {

namespace {

// The patterns of one filter, separated by blanks ("*.png *.jpg"); "*.*" means everything.
std::string patronen_met_spaties(const std::string& p) {
    std::string uit;
    size_t begin = 0;
    // `<=` is safe here: the last piece sets `begin` to size + 1, which ends the loop. Empty
    // pieces are dropped, so "*.png;;*.jpg;" gives "*.png *.jpg".
    while (begin <= p.size()) {
        size_t eind = p.find(';', begin);
        if (eind == std::string::npos) eind = p.size();
        std::string een = p.substr(begin, eind - begin);
        // As a glob "*.*" needs a dot in the name and would hide files such as "Makefile".
        if (een == "*.*") een = "*";
        if (!een.empty()) {
            if (!uit.empty()) uit += ' ';
            uit += een;
        }
        begin = eind + 1;
    }
    return uit;
}

// The dialog programs end the path with a newline, which must not become part of the file name.
std::optional<std::string> eerste_regel(std::string s) {
    if (auto n = s.find('\n'); n != std::string::npos) s.resize(n);
    if (s.empty()) return std::nullopt;
    return s;
}

std::optional<std::string> eerste_regel(const Uitkomst<ProgrammaUitkomst>& u) {
    if (!u || u->code != 0) return std::nullopt;
    return eerste_regel(u->uitvoer);
}

// A suggested name is cut after 1000 characters (code points), never inside one.
std::string inkorten(const std::string& s, size_t max) {
    // The lead byte of a UTF-8 sequence gives its length. With "aéb" and `max` 2, `i` goes 0, 1, 3
    // and the cut keeps the three bytes of "aé".
    size_t tekens = 0, i = 0;
    while (i < s.size()) {
        if (tekens == max) return s.substr(0, i);
        unsigned char c = static_cast<unsigned char>(s[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++tekens;
    }
    return s;
}

// The dialog program's answer: its whole output, or none when it was cancelled, failed or is
// not there. With `meerdere` the open dialog takes several files, one path a line.
std::optional<std::string> dialoog_uitvoer(const std::string& titel, const std::vector<Bestandsfilter>& filters,
                                           const std::string& naam, bool opslaan, bool meerdere) {
    if (!beeldscherm_aanwezig()) return std::nullopt;
    // Starts as a failure, so that with neither program found the check at the end answers none.
    Uitkomst<ProgrammaUitkomst> u = fout("");
    if (programma_bestaat("zenity")) {
        std::vector<std::string> a = {"zenity", "--file-selection", "--title=" + titel};
        if (opslaan) {
            a.push_back("--save");
            a.push_back("--confirm-overwrite");
        }
        // One path a line: "|", zenity's own separator, stands in file names far more often.
        if (meerdere) {
            a.push_back("--multiple");
            a.push_back("--separator=\n");
        }
        if (!naam.empty()) a.push_back("--filename=" + naam);
        // For "*.png;*.jpg" under the name Afbeeldingen this makes "--file-filter=Afbeeldingen |
        // *.png *.jpg".
        for (const auto& f : filters) a.push_back("--file-filter=" + f.naam + " | " + patronen_met_spaties(f.patronen));
        u = programma_uitvoeren(a);
    } else if (programma_bestaat("kdialog")) {
        std::string filter;
        for (const auto& f : filters) {
            if (!filter.empty()) filter += '|';
            // kdialog takes all filters in one argument, joined by "|": "Afbeeldingen (*.png
            // *.jpg)|Tekst (*.txt)".
            filter += f.naam + " (" + patronen_met_spaties(f.patronen) + ")";
        }
        std::vector<std::string> a = {"kdialog", "--title", titel, opslaan ? "--getsavefilename" : "--getopenfilename"};
        if (meerdere) {
            a.push_back("--multiple");
            a.push_back("--separate-output");
        }
        // The start path and the filter are positional; without the "." the filter would be taken
        // for the path.
        a.push_back(naam.empty() ? std::string(".") : naam);
        a.push_back(filter);
        u = programma_uitvoeren(a);
    }
    if (!u || u->code != 0) return std::nullopt;
    return u->uitvoer;
}

}  // namespace

Bestandsfilter filter_alle_bestanden() {
    return {std::string(tekst({"Alle bestanden", "All files", "Alle Dateien"})), "*.*"};
}

std::optional<std::string> bestand_kiezen(const std::string& titel, const std::vector<Bestandsfilter>& filters,
                                          const std::string& voorgestelde_naam, const std::string& standaard_extensie,
                                          bool opslaan) {
    auto uit = dialoog_uitvoer(titel, filters, inkorten(voorgestelde_naam, 1000), opslaan, false);
    if (!uit) return std::nullopt;
    std::optional<std::string> gekozen = eerste_regel(*uit);
    if (!gekozen) return std::nullopt;
    // `extension()` looks at the last path component alone: with "pdf", "/a.b/rapport" becomes
    // "/a.b/rapport.pdf", while "rapport.txt" stays as it is.
    if (opslaan && !standaard_extensie.empty() && std::filesystem::path(*gekozen).extension().empty())
        *gekozen += "." + standaard_extensie;
    return gekozen;
}

std::optional<std::vector<std::string>> bestanden_kiezen(const std::string& titel,
                                                         const std::vector<Bestandsfilter>& filters) {
    auto uit = dialoog_uitvoer(titel, filters, {}, false, true);
    if (!uit) return std::nullopt;
    std::vector<std::string> paden;
    size_t begin = 0;
    // A closing newline adds no empty path: "a\nb\n" gives "a" and "b", and then `begin` equals
    // the size.
    while (begin < uit->size()) {
        size_t eind = uit->find('\n', begin);
        if (eind == std::string::npos) eind = uit->size();
        if (eind > begin) paden.push_back(uit->substr(begin, eind - begin));
        begin = eind + 1;
    }
    if (paden.empty()) return std::nullopt;
    return paden;
}

std::optional<std::string> map_kiezen(const std::string& titel, const std::string& startmap) {
    if (!beeldscherm_aanwezig()) return std::nullopt;
    if (programma_bestaat("zenity")) {
        std::vector<std::string> a = {"zenity", "--file-selection", "--directory", "--title=" + titel};
        // The closing slash makes zenity open inside the folder instead of selecting it in its
        // parent.
        if (!startmap.empty()) a.push_back("--filename=" + startmap + (startmap.ends_with('/') ? "" : "/"));
        return eerste_regel(programma_uitvoeren(a));
    }
    if (programma_bestaat("kdialog")) {
        return eerste_regel(programma_uitvoeren(
            {"kdialog", "--title", titel, "--getexistingdirectory", startmap.empty() ? std::string(".") : startmap}));
    }
    return std::nullopt;
}

}  // namespace vz
