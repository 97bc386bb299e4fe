"""Runs scripts/benchmarks-eenmaal on a made-up build folder of stand-in benchmark programs and
checks its verdict: one that gives its figures passes, and so does one that needs a display of
its own (the run has none, as in CI, and a desktop's Wayland display that it must not use);
one that exits with an error, one whose benchmark reports an error, one that gives no figure,
one that writes no JSON and one that gives its figure but exits with an error each fail the
run, named in its output."""
import os
import pathlib
import subprocess
import sys
import tempfile

script = pathlib.Path(sys.argv[1])

GOED = '{"benchmarks": [{"name": "BM_Goed", "real_time": 1.5, "cpu_time": 1.4, "time_unit": "ms"}]}'
# (name, what the stand-in writes as its JSON, its exit code); None writes nothing.
GEVALLEN = [
    ("bench_goed", GOED, 0),
    ("bench_venster", GOED, 0),
    ("bench_afgebroken", None, 134),
    ("bench_foutmelding", '{"benchmarks": [{"name": "BM_Een", "real_time": 2.0}, {"name": "BM_Twee", '
                          '"error_occurred": true, "error_message": "table already exists"}]}', 0),
    ("bench_geencijfer", '{"benchmarks": []}', 0),
    ("bench_geenjson", None, 0),
    ("bench_cijfermaarfout", GOED, 1),
]


# The window stand-in fails unless an X server takes a client on its DISPLAY and no Wayland
# display would draw the window elsewhere.
SCHERM = {"bench_venster": "[ -z \"$WAYLAND_DISPLAY\" ] && [ -n \"$DISPLAY\" ] && xwininfo -root >/dev/null 2>&1 || exit 4\n"}
GESLAAGD = {"bench_goed", "bench_venster"}


def standin(pad, json_tekst, code):
    schrijven = ""
    if json_tekst is not None:
        schrijven = f"cat > \"$uit\" <<'EINDE'\n{json_tekst}\nEINDE\n"
    pad.write_text("#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in --benchmark_out=*) uit=\"${a#*=}\";; esac; done\n"
                   f"[ -n \"$VZ_BENCH_FACTUREN\" ] || exit 3\n{SCHERM.get(pad.name, '')}{schrijven}exit {code}\n",
                   encoding="utf-8")
    pad.chmod(0o755)


def draaien(build, *programmas):
    omgeving = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    omgeving["WAYLAND_DISPLAY"] = "wayland-vz-test"
    r = subprocess.run([sys.executable, str(script), str(build), "-j", "2", *programmas], capture_output=True, text=True,
                       env=omgeving)
    return r.returncode, r.stdout + r.stderr


fouten = 0
with tempfile.TemporaryDirectory() as tmp:
    build = pathlib.Path(tmp)
    (build / "bench").mkdir()
    for naam, json_tekst, code in GEVALLEN:
        standin(build / "bench" / naam, json_tekst, code)
    for naam, _, _ in GEVALLEN:
        code, uit = draaien(build, naam)
        moet_falen = naam not in GESLAAGD
        if (code != 0) != moet_falen or (moet_falen and f"FOUT  {naam}" not in uit):
            print(f"{naam}: exit {code}, expected {'failure' if moet_falen else 'success'}\n{uit}")
            fouten += 1
    # All together: the run fails and names each broken one, and only those.
    code, uit = draaien(build)
    genoemd = {r.split()[1] for r in uit.splitlines() if r.startswith("FOUT  ")}
    if code == 0 or genoemd != {n for n, _, _ in GEVALLEN if n not in GESLAAGD}:
        print(f"all together: exit {code}, named {sorted(genoemd)}\n{uit}")
        fouten += 1
    # A folder without benchmark programs is no pass.
    leeg = build / "leeg"
    (leeg / "bench").mkdir(parents=True)
    if draaien(leeg)[0] == 0:
        print("an empty build folder passed")
        fouten += 1
sys.exit(1 if fouten else 0)
