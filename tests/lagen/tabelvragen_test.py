"""Runs scripts/tabelvragen on small made-up trees: a question to SQLite's schema table outside
src/db/ and src/opwaardering/ fails, named with file and line; those two folders, comments and
names that only look alike pass."""
import pathlib
import sys

from boomgevallen import gevallen_draaien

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

sys.exit(gevallen_draaien(script, [({bestand: tekst}, None if regel is None else f"{bestand}:{regel}: ")
                                   for bestand, tekst, regel in GEVALLEN]))
