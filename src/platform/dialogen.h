// File and folder dialogs of the desktop.
//
// The dialogs are a desktop dialog program run as a child process: `zenity`, else
// `kdialog`, each with an argument vector (never a shell). Without a display (neither
// DISPLAY nor WAYLAND_DISPLAY set), without either program, or when the program fails,
// the dialog counts as cancelled. Each call blocks its calling thread until the user
// closes the dialog; call it from a blocking task or a dialog thread, never from the
// window thread. The process's current folder is never changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vz {

// One file type of a file dialog: a display name and its patterns separated by ";",
// for example {"Afbeeldingen", "*.png;*.jpg;*.jpeg"}. The first filter is preselected.
struct Bestandsfilter {
    std::string naam;
    std::string patronen;
};

// The open dialog (only an existing file can be chosen) or, with `opslaan`, the save
// dialog (asks before overwriting). `voorgestelde_naam` (a name or a full path; cut to
// 1000 characters) is filled in; `standaard_extensie` ("pdf", without the dot; empty for
// none) is added to a chosen name without extension in a save dialog.
// Answers the chosen path, or none when the user cancelled.
std::optional<std::string> bestand_kiezen(const std::string& titel, const std::vector<Bestandsfilter>& filters,
                                          const std::string& voorgestelde_naam = {},
                                          const std::string& standaard_extensie = {}, bool opslaan = false);

// The open dialog that takes several files at once (chosen with Ctrl or Shift). Answers the
// chosen paths in the dialog's order, or none when the user cancelled.
std::optional<std::vector<std::string>> bestanden_kiezen(const std::string& titel,
                                                         const std::vector<Bestandsfilter>& filters);

// The folder picker, starting at `startmap` when not empty. Answers the chosen folder
// or none.
std::optional<std::string> map_kiezen(const std::string& titel, const std::string& startmap = {});

// The common filters in the thread's language: "Alle bestanden" for "*.*" and the like.
Bestandsfilter filter_alle_bestanden();

}  // namespace vz
