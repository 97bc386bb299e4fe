"""Runs scripts/eslint-ui on a small made-up front end (the project's .eslintrc.js beside a
ui/ folder of a few lines each), one case at a time, and checks the verdict and that the
offending file and name are named."""
import pathlib
import shutil
import subprocess
import sys
import tempfile

bron = pathlib.Path(sys.argv[1])
if not shutil.which("eslint"):
    print("eslint ontbreekt (scripts/afhankelijkheden installeert het)")
    sys.exit(1)

# A shell that gives two of the listed names and uses its own helper.
APP = """'use strict';
function html(delen, ...waarden) { return delen.join('') + waarden.join(''); }
const _hulp = x => x + 1;
const t = (nl) => String(_hulp(nl.length));
"""
# A screen that uses the shell's names and gives its own as the screens do.
SCHERM = """'use strict';
const Bank = (() => {
  const titel = t('Bank');
  return { teken: () => html`<b>${titel}</b>` + (window.Factuur ? Factuur.open : '') };
})();
window.Bank = Bank;
"""


def LANG(begin, eind, regels=121):
    """A function (or module) of exactly `regels` lines, its first and last line given."""
    return begin + "\n" + "".join(f"  window.x{i} = {i};\n" for i in range(regels - 2)) + eind + "\n"


# (name, the files that differ from the clean front end, must it fail?, what the report names)
GEVALLEN = [
    ("schoon", {}, False, None),
    ("onbekende naam in een scherm", {"scherm.js": SCHERM.replace("t('Bank')", "t(bankNaamUitNiets)")}, True,
     "scherm.js:3:19: 'bankNaamUitNiets' is not defined"),
    ("ongebruikte naam in een scherm", {"scherm.js": SCHERM.replace("const titel", "const over = 1; const titel")}, True,
     "scherm.js:3:9: 'over' is assigned a value but never used"),
    ("een globaal van de shell dat niet op de lijst staat", {"app.js": APP + "function losseHulp() {}\n"}, True,
     "app.js:5:10: 'losseHulp' is defined but never used"),
    ("nieuwere taal: ?? ?. en klassevelden", {"scherm.js": SCHERM + "class K { #x = 1; y = window?.z ?? 2; }\nwindow.K = K;\n"},
     False, None),
    ("geen module", {"scherm.js": "import x from './y.js';\nwindow.x = x;\n"}, True, "scherm.js:1:1: Parsing error"),
    ("markup uit een tekst", {"scherm.js": SCHERM + "document.body.innerHTML = '<b>' + Bank.teken() + '</b>';\n"}, True,
     "scherm.js:7:1: Markup goes through zetHtml"),
    ("markup naast een element", {"scherm.js": SCHERM + "document.body.insertAdjacentHTML('beforeend', Bank.teken());\n"}, True,
     "scherm.js:7:1: Markup goes through zetHtml"),
    ("een datumveld van de browser", {"scherm.js": SCHERM + "const d = document.createElement('input');\nd.type = 'date';\nwindow.d = d;\n"}, True,
     "scherm.js:8:1: Date and time fields are the shell's"),
    ("een tijdveld van de browser met el()", {"app.js": APP + "function el(tag, eigen) { return [tag, eigen]; }\nwindow.el = el;\n",
                                              "scherm.js": SCHERM + "window.v = el('input', { type: 'time', name: 'van' });\n"}, True,
     "scherm.js:7:26: Date and time fields are the shell's"),
    # Today is the user's own day from the shell; the UTC date is yesterday in a European night.
    ("de UTC-datum als dag", {"scherm.js": SCHERM + "window.d = new Date().toISOString().slice(0, 10);\n"}, True,
     "scherm.js:7:12: Today is the shell's vandaag()"),
    # A file is chosen in the program's own open dialog: every way of making a file input fails,
    # in a script and in the page's own markup; a field merely named "file" passes.
    ("een bestandsveld van de browser", {"scherm.js": SCHERM + "const f = document.createElement('input');\nf.type = 'file';\nwindow.f = f;\n"}, True,
     "scherm.js:8:1: Files are chosen with bestandenKiezen()"),
    ("een bestandsveld met el()", {"app.js": APP + "function el(tag, eigen) { return [tag, eigen]; }\nwindow.el = el;\n",
                                   "scherm.js": SCHERM + "window.v = el('input', { type: 'file', multiple: true });\n"}, True,
     "scherm.js:7:26: Files are chosen with bestandenKiezen()"),
    ("een bestandsveld door setAttribute", {"scherm.js": SCHERM + "const f = document.createElement('input');\nf.setAttribute('type', 'FILE');\nwindow.f = f;\n"}, True,
     "scherm.js:8:1: Files are chosen with bestandenKiezen()"),
    ("een bestandsveld in markup", {"scherm.js": SCHERM + "window.m = html`<label>+<input type=\"file\" multiple hidden></label>`;\n"}, True,
     "scherm.js:7:16: Files are chosen with bestandenKiezen()"),
    ("een bestandsveld in de pagina", {"index.html": "<!doctype html>\n<body>\n<input type='file' id='f'>\n</body>\n"}, True,
     "index.html:3:1: Files are chosen with bestandenKiezen()"),
    # No function is longer than 120 lines, however it is written; a module (the script's
    # wrapper, a named part called where it stands, arrow or not) is no function and may be.
    ("een functie van 121 regels", {"scherm.js": SCHERM + LANG("function lang() {", "}") + "window.lang = lang;\n"}, True,
     "scherm.js:7:1: Function 'lang' has too many lines (121)"),
    ("een pijlfunctie van 121 regels", {"scherm.js": SCHERM + LANG("window.lang = () => {", "};")}, True,
     "scherm.js:7:15: Arrow function has too many lines (121)"),
    ("een methode van 121 regels", {"scherm.js": SCHERM + LANG("window.o = { lang() {", "} };")}, True,
     "scherm.js:7:14: Method 'lang' has too many lines (121)"),
    ("een functie van 120 regels", {"scherm.js": SCHERM + LANG("function lang() {", "}", 120) + "window.lang = lang;\n"}, False, None),
    ("lange modules", {"scherm.js": LANG("(() => {", "})();", 400) + LANG("const Deel = (function () {", "})();", 300)
                       + LANG("window.Stuk = (() => {", "})();", 200) + "window.Deel = Deel;\n"}, False, None),
    ("een lange functie in een module", {"scherm.js": "(() => {\n" + LANG("  function lang() {", "  }") + "  window.lang = lang;\n})();\n"}, True,
     "scherm.js:2:3: Function 'lang' has too many lines (121)"),
    # An amount goes through the money form, however it reaches intFmt; a count passes.
    ("hele euro's als telling", {"scherm.js": SCHERM + "window.b = intFmt(Math.floor(window.x.excl));\n"}, True,
     "scherm.js:7:39: An amount is written by fmtMoney"),
    ("een bedrag als telling", {"scherm.js": SCHERM + "window.b = t('{n}', { n: intFmt(window.r.openstaandBedrag) });\n"}, True,
     "scherm.js:7:42: An amount is written by fmtMoney"),
    ("een telling", {"scherm.js": SCHERM + "window.b = intFmt(window.x.facturen) + ' ' + fmtMoney(window.x.excl);\n"}, False, None),
    ("een veld dat file heet", {"scherm.js": SCHERM + "window.m = html`<input type=\"text\" name=\"file\">`;\n",
                                "index.html": "<!doctype html>\n<input type=\"search\" id=\"file\">\n"}, False, None),
]

fouten = 0
for naam, anders, moet_falen, genoemd in GEVALLEN:
    with tempfile.TemporaryDirectory() as tmp:
        wortel = pathlib.Path(tmp)
        shutil.copy(bron / ".eslintrc.js", wortel / ".eslintrc.js")
        (wortel / "ui").mkdir()
        for bestand, tekst in {"app.js": APP, "scherm.js": SCHERM, **anders}.items():
            (wortel / "ui" / bestand).write_text(tekst, encoding="utf-8")
        r = subprocess.run(["bash", str(bron / "scripts/eslint-ui"), str(wortel)], capture_output=True, text=True)
        gefaald = r.returncode != 0
        uitvoer = r.stdout.replace(str(wortel / "ui") + "/", "")
        if gefaald != moet_falen or (genoemd and genoemd not in uitvoer):
            fouten += 1
            print(f"FOUT {naam}: exit {r.returncode}, verwacht {'falen' if moet_falen else 'slagen'}"
                  f"{' met ' + genoemd if genoemd else ''}\n{uitvoer}{r.stderr}")
        else:
            print(f"ok   {naam}")
sys.exit(1 if fouten else 0)
