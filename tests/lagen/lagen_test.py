"""Runs scripts/lagen on temporary copies of the source tree, each with one fabricated include,
and checks the verdict and that the offending file and include are named."""
import pathlib
import shutil
import subprocess
import sys
import tempfile

script, bron = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])

# (file that gets the include, the include, must it fail?)
GEVALLEN = [
    ("src/kern/nieuw_test_bestand.h", "overname/nieuw.h", True),          # kern above nothing
    ("src/db/nieuw_test_bestand.cpp", "kern/taal.h", True),               # db: only kern/uitkomst.h
    ("src/db/nieuw_test_bestand.cpp", "platform/slotbestand.h", True),
    ("src/platform/nieuw_test_bestand.cpp", "producten/voorraad.h", True),  # a module is above platform
    ("src/producten/nieuw_test_bestand.cpp", "opwaardering/openen.h", True),
    ("src/nieuwmodule/nieuw_test_bestand.cpp", "overname/nieuw.h", True),  # a new folder is a module
    ("src/opwaardering/nieuw_test_bestand.cpp", "app/appstaat.h", True),
    ("src/overname/nieuw_test_bestand.cpp", "app/appstaat.h", True),
    ("src/db/nieuw_test_bestand.cpp", "kern/uitkomst.h", False),
    ("src/kern/nieuw_test_bestand.cpp", "db/db.h", False),               # kern and db: one level
    ("src/producten/nieuw_test_bestand.cpp", "verkoop/berekening.h", False),  # module to module
    ("src/nieuwmodule/nieuw_test_bestand.cpp", "producten/voorraad.h", False),
    ("src/opwaardering/nieuw_test_bestand.cpp", "woo/x.h", False),
    ("src/app/nieuw_test_bestand.cpp", "overname/nieuw.h", False),
]

fouten = 0
for bestand, include, moet_falen in GEVALLEN:
    with tempfile.TemporaryDirectory() as tmp:
        kopie = pathlib.Path(tmp)
        shutil.copy(bron / "CMakeLists.txt", kopie / "CMakeLists.txt")
        shutil.copytree(bron / "src", kopie / "src", ignore=shutil.ignore_patterns("*.html", "*.png", "*.js", "*.css"))
        doel = kopie / bestand
        doel.parent.mkdir(parents=True, exist_ok=True)
        doel.write_text(f'#pragma once\n#include <string>\n#include "{include}"\n', encoding="utf-8")
        r = subprocess.run([sys.executable, str(script), str(kopie)], capture_output=True, text=True)
        gefaald = r.returncode == 1
        genoemd = f'{bestand}:3: #include "{include}"' in r.stdout
        if gefaald != moet_falen or (moet_falen and not genoemd) or (not moet_falen and r.returncode != 0):
            fouten += 1
            print(f"FOUT: {bestand} -> {include}: exit {r.returncode}, verwacht {'1' if moet_falen else '0'}\n{r.stdout}{r.stderr}")

# Without the layer block the check refuses to judge at all.
with tempfile.TemporaryDirectory() as tmp:
    kopie = pathlib.Path(tmp)
    (kopie / "CMakeLists.txt").write_text("project(x)\n", encoding="utf-8")
    (kopie / "src" / "kern").mkdir(parents=True)
    r = subprocess.run([sys.executable, str(script), str(kopie)], capture_output=True, text=True)
    if r.returncode == 0:
        fouten += 1
        print("FOUT: a tree without a layer block passed")

print(f"{len(GEVALLEN) + 1} cases, {fouten} wrong")
sys.exit(1 if fouten else 0)
