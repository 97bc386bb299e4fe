"""Runs scripts/fouttekst on small made-up trees: a decision on a failure's text fails, named
with file and line; deciding by the kind, showing or passing a text on, and comments pass."""
import pathlib
import sys

from boomgevallen import gevallen_draaien

script = pathlib.Path(sys.argv[1])

# (file, its text, the line that must be named, or None when the tree must pass)
GEVALLEN = [
    ("src/uren/a.cpp", 'if (r.error().find("UNIQUE") != std::string::npos) return x;\n', 1),
    ("src/platform/a.cpp", 'x;\nif (pdf.error().ends_with(": time-out")) return y;\n', 2),
    ("src/netwerk/a.cpp", 'if (r.error().starts_with("NIET_AANGEMELD")) return z;\n', 1),
    ("src/agenda/a.cpp", 'if (a.error() != GOOGLE_OPNIEUW) return a;\n', 1),
    ("src/agenda/a.cpp", 'return t.error() == INTREKKEN ? b : c;\n', 1),
    ("src/agenda/a.cpp", 'if (INTREKKEN == t.error()) return b;\n', 1),
    ("src/woo/a.cpp", 'if (w.error().tekst().rfind("Woo", 0) == 0) return w;\n', 1),
    ("src/woo/a.cpp", 'if (w.error().substr(0, 4) == "Woo:") return w;\n', 1),
    ("src/db/a.cpp", 'if (tx.beginfout()->compare("x") == 0) return;\n', 1),
    ("ui/a.js", "api('x').catch(e => { if (e.startsWith('NIET_AANGEMELD')) uit(); });\n", 1),
    ("ui/a.js", "try { await api('x'); } catch (e) {\n  if (String(e).includes('bestaat al')) toon();\n}\n", 2),
    ("ui/a.js", "} catch (fout) { if (fout === 'Onbekend') return; }\n", 1),
    ("ui/a.js", "} catch (e) { if (/vol/.test(e)) return; }\n", 1),
    ("ui/a.js", "const niet = tekst.indexOf('NIET_AANGEMELD') === 0;\n", 1),
    # deciding by the kind, passing on, showing, and what is no failure
    ("src/uren/a.cpp", 'if (r.error().soort == Foutsoort::conflict) return x;\n', None),
    ("src/uren/a.cpp", 'if (!r) return fout(uren_fout(r.error()));\n', None),
    ("src/uren/a.cpp", '// r.error().find("CHECK") was the old way\n', None),
    ("src/uren/a.cpp", 'if (naam.starts_with("x") && !r) return fout_als("y: " + r.error(), r.error());\n', None),
    ("ui/a.js", "api('x').catch(e => { const f = brugFout(e); if (f.soort === 'conflict') toon(f.tekst); });\n", None),
    ("ui/a.js", "const tekst = typeof e === 'string' ? e : String(e && e.message || e);\n", None),
    ("ui/a.js", "if (v.tekst.includes(w) || reden === '') ok();\n", None),
]

sys.exit(gevallen_draaien(script, [({bestand: tekst}, None if regel is None else f"{bestand}:{regel}: ")
                                   for bestand, tekst, regel in GEVALLEN]))
