"""Runs scripts/tabelvragen on small made-up trees: a question to SQLite's schema table outside
src/db/ and src/opwaardering/ fails, named with file and line; those two folders, comments and
names that only look alike pass."""
import pathlib
import subprocess
import sys
import tempfile

script = pathlib.Path(sys.argv[1])

# (file, its text, the line that must be named, or None when the tree must pass)
GEVALLEN = [
    ("src/klant/a.cpp", 'db.prepare("SELECT 1 FROM sqlite_master WHERE name = ?1");\n', 1),
    ("src/uren/a.h", 'x;\nconstexpr auto S =\n    "SELECT sql FROM "\n    "main.SQLITE_MASTER";\n', 4),
    ("src/overname/a.cpp", 'db.exec("SELECT name FROM b.sqlite_schema");\n', 1),
    ("src/backup/a.cpp", 'db.exec("SELECT * FROM sqlite_temp_master");\n', 1),
    ("src/mail/a.cpp", 'auto s = R"(\nSELECT name\nFROM sqlite_master)";\n', 3),
    ("src/bank/a.cpp", '// a comment\nauto s = "/* not a comment */ sqlite_master";\n', 2),
    ("src/bank/a.cpp", "int n = 1'000; auto s = \"sqlite_master\";\n", 1),  # a digit separator is no literal
    ("src/db/hulp.cpp", 'db.prepare("SELECT 1 FROM sqlite_master WHERE type = \'table\'");\n', None),
    ("src/opwaardering/aanvullen.cpp", 'db.prepare("SELECT sql FROM sqlite_master");\n', None),
    ("src/klant/a.cpp", "// asks tabel_bestaat rather than sqlite_master\nx;\n", None),
    ("src/klant/a.cpp", "/* no scan of\n   sqlite_master here */\nx;\n", None),
    ("src/klant/a.cpp", 'db.prepare("SELECT 1 FROM my_sqlite_masters");\n', None),
    ("src/klant/a.txt", "sqlite_master\n", None),
]

fouten = 0
for bestand, tekst, regel in GEVALLEN:
    with tempfile.TemporaryDirectory() as tmp:
        doel = pathlib.Path(tmp) / bestand
        doel.parent.mkdir(parents=True)
        doel.write_text(tekst, encoding="utf-8")
        r = subprocess.run([sys.executable, str(script), tmp], capture_output=True, text=True)
        if regel is None:
            goed = r.returncode == 0 and not r.stdout
        else:
            goed = r.returncode == 1 and r.stdout.startswith(f"{bestand}:{regel}: ") and r.stdout.count("\n") == 1
        if not goed:
            fouten += 1
            print(f"FOUT: {bestand}: {tekst!r}: exit {r.returncode}\n{r.stdout}{r.stderr}")

print(f"{len(GEVALLEN)} cases, {fouten} wrong")
sys.exit(1 if fouten else 0)
