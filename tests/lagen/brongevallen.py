"""Runs a check of the source tree on made-up trees of one file each: a case names the file, its
text and the line the check must name (None: the tree must pass). Exits 1 when any case went
otherwise, after printing it."""
import pathlib
import subprocess
import sys
import tempfile


def draaien(script, gevallen):
    fouten = 0
    for bestand, tekst, regel in gevallen:
        with tempfile.TemporaryDirectory() as tmp:
            doel = pathlib.Path(tmp) / bestand
            doel.parent.mkdir(parents=True)
            doel.write_text(tekst, encoding="utf-8")
            r = subprocess.run([sys.executable, str(script), tmp], capture_output=True, text=True)
            if regel is None:
                goed = r.returncode == 0 and not r.stdout
            else:
                goed = r.returncode == 1 and r.stdout.startswith(f"{bestand}:{regel}: ")
            if not goed:
                fouten += 1
                print(f"FOUT: {bestand}: {tekst!r}: exit {r.returncode}\n{r.stdout}{r.stderr}")
    print(f"{len(gevallen)} cases, {fouten} wrong")
    sys.exit(1 if fouten else 0)
