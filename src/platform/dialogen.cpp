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
    while (begin <= p.size()) {
        size_t eind = p.find(';', begin);
        if (eind == std::string::npos) eind = p.size();
        std::string een = p.substr(begin, eind - begin);
        if (een == "*.*") een = "*";
        if (!een.empty()) {
            if (!uit.empty()) uit += ' ';
            uit += een;
        }
        begin = eind + 1;
    }
    return uit;
}

std::optional<std::string> eerste_regel(const Uitkomst<ProgrammaUitkomst>& u) {
    if (!u || u->code != 0) return std::nullopt;
    std::string s = u->uitvoer;
    if (auto n = s.find('\n'); n != std::string::npos) s.resize(n);
    if (s.empty()) return std::nullopt;
    return s;
}

// A suggested name is cut after 1000 characters (code points), never inside one.
std::string inkorten(const std::string& s, size_t max) {
    size_t tekens = 0, i = 0;
    while (i < s.size()) {
        if (tekens == max) return s.substr(0, i);
        unsigned char c = static_cast<unsigned char>(s[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++tekens;
    }
    return s;
}

}  // namespace

Bestandsfilter filter_alle_bestanden() {
    return {std::string(tekst({"Alle bestanden", "All files", "Alle Dateien"})), "*.*"};
}

std::optional<std::string> bestand_kiezen(const std::string& titel, const std::vector<Bestandsfilter>& filters,
                                          const std::string& voorgestelde_naam, const std::string& standaard_extensie,
                                          bool opslaan) {
    if (!beeldscherm_aanwezig()) return std::nullopt;
    std::string naam = inkorten(voorgestelde_naam, 1000);
    std::optional<std::string> gekozen;
    if (programma_bestaat("zenity")) {
        std::vector<std::string> a = {"zenity", "--file-selection", "--title=" + titel};
        if (opslaan) {
            a.push_back("--save");
            a.push_back("--confirm-overwrite");
        }
        if (!naam.empty()) a.push_back("--filename=" + naam);
        for (const auto& f : filters) a.push_back("--file-filter=" + f.naam + " | " + patronen_met_spaties(f.patronen));
        gekozen = eerste_regel(programma_uitvoeren(a));
    } else if (programma_bestaat("kdialog")) {
        std::string filter;
        for (const auto& f : filters) {
            if (!filter.empty()) filter += '|';
            filter += f.naam + " (" + patronen_met_spaties(f.patronen) + ")";
        }
        std::vector<std::string> a = {"kdialog", "--title", titel, opslaan ? "--getsavefilename" : "--getopenfilename",
                                      naam.empty() ? std::string(".") : naam, filter};
        gekozen = eerste_regel(programma_uitvoeren(a));
    }
    if (!gekozen) return std::nullopt;
    if (opslaan && !standaard_extensie.empty() && std::filesystem::path(*gekozen).extension().empty())
        *gekozen += "." + standaard_extensie;
    return gekozen;
}

std::optional<std::string> map_kiezen(const std::string& titel, const std::string& startmap) {
    if (!beeldscherm_aanwezig()) return std::nullopt;
    if (programma_bestaat("zenity")) {
        std::vector<std::string> a = {"zenity", "--file-selection", "--directory", "--title=" + titel};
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
