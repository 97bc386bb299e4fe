"""Runs scripts/lagen on temporary copies of the source tree, each with fabricated includes, and
checks the verdict: a case that must fail adds its offending include, named with file and line,
to what the tree itself gives; a case that must pass changes nothing. (The tree's own verdict is
the other ctest entry's business.)"""
import pathlib
import shutil
import subprocess
import sys
import tempfile

script, bron = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])

# (the fabricated includes as (file, include), the include that must be named or None when the
# case must pass)
GEVALLEN = [
    ([("src/kern/nieuw_test_bestand.h", "overname/nieuw.h")], 0),            # kern above nothing
    ([("src/db/nieuw_test_bestand.cpp", "kern/taal.h")], 0),                 # db: only kern/uitkomst.h
    ([("src/db/nieuw_test_bestand.cpp", "platform/slotbestand.h")], 0),
    ([("src/platform/nieuw_test_bestand.cpp", "producten/voorraad.h")], 0),  # a module is above platform
    ([("src/producten/nieuw_test_bestand.cpp", "opwaardering/openen.h")], 0),
    ([("src/opwaardering/nieuw_test_bestand.cpp", "app/appstaat.h")], 0),
    ([("src/overname/nieuw_test_bestand.cpp", "app/appstaat.h")], 0),
    ([("src/verkoop/nieuw_test_bestand.cpp", "termijnen/planning.h")], 0),   # a module above in the order
    ([("src/bedrijf/nieuw_test_bestand.cpp", "klant/klant.h")], 0),
    # two modules of one line that include each other, and three around a circle
    ([("src/agenda/nieuw_test_bestand.cpp", "uren/x.h"), ("src/uren/nieuw_test_bestand.cpp", "agenda/x.h")], 1),
    ([("src/agenda/nieuw_test_bestand.cpp", "uren/x.h"), ("src/uren/nieuw_test_bestand.cpp", "woo/x.h"),
      ("src/woo/nieuw_test_bestand.cpp", "agenda/x.h")], 2),
    ([("src/db/nieuw_test_bestand.cpp", "kern/uitkomst.h")], None),
    ([("src/kern/nieuw_test_bestand.cpp", "db/db.h")], None),                # kern and db: one line
    ([("src/producten/nieuw_test_bestand.cpp", "verkoop/berekening.h")], None),  # down the order
    ([("src/agenda/nieuw_test_bestand.cpp", "uren/x.h")], None),              # one line, one way
    ([("src/opwaardering/nieuw_test_bestand.cpp", "woo/x.h")], None),
    ([("src/app/nieuw_test_bestand.cpp", "overname/nieuw.h")], None),
]


def kopie_maken(tmp):
    kopie = pathlib.Path(tmp)
    shutil.copy(bron / "CMakeLists.txt", kopie / "CMakeLists.txt")
    shutil.copytree(bron / "src", kopie / "src", ignore=shutil.ignore_patterns("*.html", "*.png", "*.js", "*.css"))
    return kopie


def lagen(kopie):
    r = subprocess.run([sys.executable, str(script), str(kopie)], capture_output=True, text=True)
    return r.returncode, set(r.stdout.splitlines()), r.stdout + r.stderr


fouten = 0
with tempfile.TemporaryDirectory() as tmp:
    _, basis, _ = lagen(kopie_maken(tmp))

for includes, genoemd in GEVALLEN:
    with tempfile.TemporaryDirectory() as tmp:
        kopie = kopie_maken(tmp)
        for bestand, include in includes:
            doel = kopie / bestand
            doel.parent.mkdir(parents=True, exist_ok=True)
            doel.write_text(f'#pragma once\n#include <string>\n#include "{include}"\n', encoding="utf-8")
        code, regels, uit = lagen(kopie)
        nieuw = regels - basis
        if genoemd is None:
            goed = regels == basis and code == (1 if basis else 0)
        else:
            bestand, include = includes[genoemd]
            goed = code == 1 and any(r.startswith(f'{bestand}:3: #include "{include}"') for r in nieuw)
        if not goed:
            fouten += 1
            print(f"FOUT: {includes}: exit {code}, {'must pass' if genoemd is None else 'must fail'}\n{uit}")

# A folder with no line in the layer block is refused, and so is a tree without the block.
with tempfile.TemporaryDirectory() as tmp:
    kopie = kopie_maken(tmp)
    (kopie / "src" / "nieuwmodule").mkdir()
    (kopie / "src" / "nieuwmodule" / "a.h").write_text("#pragma once\n", encoding="utf-8")
    code, regels, uit = lagen(kopie)
    if code != 1 or not any(r.startswith("src/nieuwmodule: ") for r in regels):
        fouten += 1
        print(f"FOUT: a folder without a line passed\n{uit}")
with tempfile.TemporaryDirectory() as tmp:
    kopie = pathlib.Path(tmp)
    (kopie / "CMakeLists.txt").write_text("project(x)\n", encoding="utf-8")
    (kopie / "src" / "kern").mkdir(parents=True)
    r = subprocess.run([sys.executable, str(script), str(kopie)], capture_output=True, text=True)
    if r.returncode == 0:
        fouten += 1
        print("FOUT: a tree without a layer block passed")

print(f"{len(GEVALLEN) + 2} cases, {fouten} wrong")
sys.exit(1 if fouten else 0)
