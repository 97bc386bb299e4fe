"""Runs scripts/documentopslag on small made-up trees: a write to a document table outside the
document store fails, named with file and line; reads, other tables and the store itself pass."""
import pathlib
import sys

from brongevallen import draaien

script = pathlib.Path(sys.argv[1])

# (file, its text, the line that must be named, or None when the tree must pass)
GEVALLEN = [
    ("src/klant/a.cpp", 'db.uitvoeren("UPDATE cards SET LocatieID = NULL WHERE LocatieID = ?1", id);\n', 1),
    ("src/termijnen/a.cpp", 'x;\nconstexpr auto S =\n    "INSERT INTO "\n    "cardlines (CardsHandle) VALUES (?1)";\n', 3),
    ("src/mail/a.cpp", 'db.exec("delete from cardactionlog where 1");\n', 1),
    ("src/bank/a.cpp", 'db.exec("INSERT OR REPLACE INTO cards (CardsHandle) VALUES (1)");\n', 1),
    ("src/overname/opstart.cpp", 'db.exec("UPDATE cards SET DagenOud = 0");\n', 1),
    ("src/verkoop/factuur.cpp", 'db.exec("DELETE FROM cards WHERE CardsHandle = 1");\n', 1),  # the sales module too
    ("src/klant/a.cpp", 'db.prepare("SELECT KlantID FROM cards WHERE CardsHandle = ?1");\n', None),
    ("src/klant/a.cpp", 'db.exec("DELETE FROM cardsindemaak; UPDATE cardpayments SET x = 1");\n', None),
    ("src/verkoop/documentopslag.cpp", 'db.exec("UPDATE cards SET CardStatus = 4");\n', None),
    ("src/verkoop/documentopslag_kopie.cpp", 'db.exec("DELETE FROM cardlines");\n', None),
    ("src/opwaardering/migratie_v9.cpp", 'db.exec("UPDATE cardlines SET x = 0");\n', None),
]

draaien(script, GEVALLEN)
