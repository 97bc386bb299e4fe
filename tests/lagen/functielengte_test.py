"""Runs scripts/functielengte on small made-up trees: a function of 151 lines fails, named with
file, line and name; one of 150 passes, as does a long one among the upgrade steps; a long
lambda counts in the function that holds it."""
import pathlib
import subprocess
import sys
import tempfile

script = pathlib.Path(sys.argv[1])


def functie(naam, lengte, kop="int"):
    """A function of exactly `lengte` lines, from its head to its closing brace."""
    return f"{kop} {naam}() {{\n" + "    int x = 0;\n" * (lengte - 3) + "    return x;\n}\n"


def met_lambda(naam, lengte):
    """A function of `lengte` lines nearly all of which are a lambda's body."""
    binnen = "        y += 1;\n" * (lengte - 7)
    return (f"int {naam}() {{\n    int y = 0;\n    auto stap = [&]() {{\n{binnen}    }};\n"
            "    stap();\n    return y;\n}\n")


# (file, its text, the line that must be named with the function's name, or None when it must pass)
GEVALLEN = [
    ("src/klant/a.cpp", functie("lang", 151), (1, "lang")),
    ("src/klant/a.cpp", "// a comment\n\n" + functie("lang", 151), (3, "lang")),
    ("src/klant/a.cpp", functie("kort", 150), None),
    ("src/klant/a.cpp", functie("kort", 150) + "\n" + functie("lang", 151), (152, "lang")),
    ("src/klant/a.h", "#pragma once\nstruct S {\n" + functie("lid", 151, "    int") + "};\n", (3, "lid")),
    ("src/klant/a.cpp", "namespace vz {\nnamespace {\n" + functie("stap", 151) + "}\n}\n", (3, "stap")),
    ("src/opwaardering/migratie_v9.cpp", functie("migratie_v9", 400), None),
    ("src/woo/a.cpp", met_lambda("met_stap", 151), (1, "met_stap")),
    ("src/woo/a.cpp", met_lambda("met_stap", 150), None),
]

fouten = 0
for bestand, tekst, verwacht in GEVALLEN:
    with tempfile.TemporaryDirectory() as tmp:
        doel = pathlib.Path(tmp) / bestand
        doel.parent.mkdir(parents=True)
        doel.write_text(tekst, encoding="utf-8")
        r = subprocess.run([sys.executable, str(script), tmp], capture_output=True, text=True)
        if verwacht is None:
            goed = r.returncode == 0 and not r.stdout
        else:
            regel, naam = verwacht
            goed = (r.returncode == 1 and len(r.stdout.splitlines()) == 1
                    and r.stdout.startswith(f"{bestand}:{regel}: {naam} is "))
        if not goed:
            fouten += 1
            print(f"FOUT: {bestand} ({len(tekst.splitlines())} lines): exit {r.returncode}\n{r.stdout}{r.stderr}")

print(f"{len(GEVALLEN)} cases, {fouten} wrong")
sys.exit(1 if fouten else 0)
