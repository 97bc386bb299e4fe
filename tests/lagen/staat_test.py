"""Runs scripts/staat on small made-up trees: process-wide mutable state that src/README.md does
not name fails, named with file, line and variable; constants, state that the README names and
what is no process-wide state at all pass."""
import pathlib
import sys

from boomgevallen import gevallen_draaien

script = pathlib.Path(sys.argv[1])

README = """# State

- **Named** (`x/a.cpp`: `genoemd`, `proces()`, `Register::teller`): for its reason.
- **Elsewhere** (`y/b.cpp`: `elders`).
"""

# (the text of src/x/a.cpp, the line and variable that must be named, or None when it must pass)
GEVALLEN = [
    ("namespace vz {\nint teller = 0;\n}\n", "2: teller"),
    ("namespace vz {\nnamespace {\nstd::mutex slot;\n}\n}\n", "3: slot"),
    ("std::atomic<bool> bezig{false};\n", "1: bezig"),
    ("thread_local int fout = 0;\n", "1: fout"),
    ("const char* tekst = \"x\";\n", "1: tekst"),  # a pointer to const is itself mutable
    ("std::map<std::string, int, std::less<>> cache;\n", "1: cache"),
    ("Rem& rem() {\n    static Rem r;\n    return r;\n}\n", "2: rem::r"),  # handed out by reference
    ("int f() {\n    static int n = 0;\n    return ++n;\n}\n", "2: f::n"),
    ("struct S {\n    static inline std::mutex m;\n};\n", "2: S::m"),
    ("int elders = 0;\n", "1: elders"),  # named, but for another file
    ("constexpr int TABEL[] = {1, 2, 3};\n", None),
    ("const std::string_view NAAM = \"x\";\nconst std::array<int, 2> A{{1, 2}};\n", None),
    ("static const char* const P = \"x\";\nconstexpr const char* Q = \"y\";\n", None),
    ("constexpr std::chrono::seconds EERSTE{15}, TWEEDE{3600};\n", None),
    ("constexpr struct {\n    int a;\n    const char* b;\n} RIJEN[1] = {{1, \"x\"}};\n", None),
    ("int f() {\n    static const std::string S = \"x\";\n    static constexpr int T[] = {1};\n"
     "    int gewoon = 0;\n    return gewoon;\n}\n", None),
    ("struct S {\n    int lid = 0;\n    static constexpr int MAX = 3;\n};\n", None),
    ("int genoemd = 0;\n", None),
    ("Rem& proces() {\n    static Rem r;\n    return r;\n}\n", None),  # named by its function
    ("struct Register {\n    static inline int teller = 0;\n};\n", None),
    ("// int teller = 0; in a comment\n", None),
]

sys.exit(gevallen_draaien(script, [({"src/README.md": README, "src/x/a.cpp": tekst},
                                    None if verwacht is None else f"src/x/a.cpp:{verwacht}: ")
                                   for tekst, verwacht in GEVALLEN]))
