// Screen tests drive the running program through a descriptor that the screen-test tool
// (tests/tools/vz-schermtest) opened for it; its number is in VELDORIX_SCHERMTEST_FD.
//
// The tool writes one JSON array of steps and closes its writing side; the program runs
// the steps in order, in its one window, and answers one line of JSON per step,
// {"waarde": …} or {"fout": "…"}, stopping after the first failure. A text that is no JSON
// array is one script step (the tool's oldest form). The steps:
//   {"script": S}                     S runs as the body of an async function in the page
//                                     (after its first load); the value is what it returns,
//                                     or {"vernieuwd": true} when the page began afresh while
//                                     S ran (platform/venster.h): the next step runs in the
//                                     new page, once it has loaded
//   {"schermafdruk": PAD, "breedte": B, "hoogte": H}
//                                     the page's viewport set to B x H CSS pixels (scale 1,
//                                     kept for later steps), its PNG written to PAD; the
//                                     value is {"pad", "breedte", "hoogte"}
//   {"bestanden": [PAD…], "selector": CSS}
//                                     the files of the file input that CSS selects
//   {"klok": MS}                      virtual time: the page's timers run MS milliseconds
//                                     ahead at once; the clock stays paused afterwards
//                                     (a later step that awaits a timer never ends)
//   {"klembord": true}                the page may read and write the clipboard (and counts
//                                     as focused, which the clipboard asks)
//   {"devtools": METHODE, "params": P, "browser": false}
//                                     any other DevTools command; the value is its result
//   {"schrijffout": "vol" | "iofout" | "uit"}
//                                     from now on every write of the program (the platform's
//                                     writers and the database's, platform/schrijffout.h)
//                                     fails as on a full disk (ENOSPC) or a failing one (EIO),
//                                     until "uit"; the value is {"geteld", "gefaald"}, the
//                                     writes counted and failed since the last arming
//   {"pauze": true}                   the program answers its process id and waits for one
//                                     byte on the descriptor (the tool reads its memory, and
//                                     that of its renderers, from outside meanwhile)
// Every step has 60 seconds. A restart of the program writes {"herstart": true} before it
// goes, the run of steps ending with it.
#pragma once

namespace vz {

class ArmRegister;
class DirectRegister;
class Venster;
struct Diensten;

// Starts the screen-test thread when VELDORIX_SCHERMTEST_FD names a descriptor (and
// removes the variable, so nothing the program starts inherits it); else does nothing.
void schermtest_starten(Venster& venster);
// Under the screen-test tool only: the database's writes go through the write seam (the
// failing VFS of platform/foutvfs.h, unarmed), so that the "schrijffout" step reaches them.
// Called before the database is opened; in a normal run it does nothing.
void schermtest_voorbereiden();
// Whether the program runs under the screen-test tool (VELDORIX_SCHERMTEST_FD is set, read
// before schermtest_starten removes it): the database is then opened with its schema locked,
// so that a screen whose module would change the schema fails its test.
bool schermtest_gevraagd();
// Under the screen-test tool only, the page's bare-table peer of the screen benchmarks:
// the direct command "schermtest_lijst" {naam} answers the rows of the plain statement `naam`
// of app/kalelijsten.h as a table ({columns, ms, rows}, kern/tabel.h), over the same bridge
// as every list. It runs nothing but those constant statements, on a connection of its own
// to this computer's database that refuses every change (opened at its first use, kept).
// In a normal run it registers nothing.
// Under the screen-test tool also "schermtest_ander" {cmd, args}: the opdracht cmd runs on
// this computer's database as another session would (another window, a workstation), through
// the same arms, so that the window hears its change notices as it hears theirs; the answer
// is the opdracht's.
// And "schermtest_muis" {x, y, knop, toetsen, keer}: a real click of the mouse at that point
// of the page (moved there, pressed, let go) through the browser's input, with the DevTools
// button ("left", "middle", "right"; left when left out) and modifiers (2 Ctrl, 8 Shift);
// "schermtest_typ" {tekst}: text typed into what has the focus through the browser's input;
// "schermtest_paginas" {}: {paginas: the address of every page the window's browser holds,
// gesloten: how many pages beside its own the window closed}.
// "schermtest_paniek" {taal}: an opdracht whose handler throws inside the database state lock
// runs on this computer's database through the frame, as a fault of the program would: it is
// reported and leaves the lock poisoned; the answer is {fout, soort} of its failure.
void registreer_direct_schermtest(DirectRegister& r, const ArmRegister& arms, const Diensten& diensten);

}  // namespace vz
