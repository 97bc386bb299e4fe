"""Runs a check of the source tree (a script that takes the tree's root) on small made-up trees,
one a case, and counts the cases it answers wrongly.

A case is (files, expected): files maps each path below the tree to its text; expected is None
when the check must pass the tree (exit 0, nothing written), else the start of the one line it
must write (exit 1), such as "src/klant/a.cpp:3: "."""
import pathlib
import subprocess
import sys
import tempfile


def gevallen_draaien(script, gevallen):
    fouten = 0
    for bestanden, verwacht in gevallen:
        with tempfile.TemporaryDirectory() as tmp:
            for pad, tekst in bestanden.items():
                doel = pathlib.Path(tmp) / pad
                doel.parent.mkdir(parents=True, exist_ok=True)
                doel.write_text(tekst, encoding="utf-8")
            r = subprocess.run([sys.executable, str(script), tmp], capture_output=True, text=True)
            if verwacht is None:
                goed = r.returncode == 0 and not r.stdout
            else:
                goed = r.returncode == 1 and r.stdout.startswith(verwacht) and r.stdout.count("\n") == 1
            if not goed:
                fouten += 1
                print(f"FOUT: {bestanden!r}: exit {r.returncode}\n{r.stdout}{r.stderr}")
    print(f"{len(gevallen)} cases, {fouten} wrong")
    return 1 if fouten else 0
