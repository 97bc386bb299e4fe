/*
 * Writes the label sheets as one string of HTML. The placement function first deals label indices
 * out to cells, sheet by sheet; the page builder then walks those sheets, turns cell indices into
 * millimetre positions and appends the markup of each label. The helpers append to the same output
 * string, so the order of calls is the order in the page. The style sheet, the font estimate and
 * the script at the end share figures such as the line height, the size factors of the lines and
 * the 5 pt minimum, and have to be changed together.
 */
#include "etiketten/etiketdocument.h"

#include <algorithm>
#include <cmath>

#include "etiketten/code128.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal T_VAKJE{"Vakje {n}", "Label {n}", "Etikett {n}"};
constexpr Drietal T_VAKJE_GEBRUIKT{"Vakje {n}: al gebruikt", "Label {n}: already used", "Etikett {n}: bereits benutzt"};
constexpr Drietal T_VELNR{"vel {n} van {t}", "sheet {n} of {t}", "Bogen {n} von {t}"};

// A point is 1/72 inch, about 0.353 mm. The line height below is the 1.18 that the .in rule in
// stijl gives as line-height; if the two differ, the estimated height no longer matches the page.
constexpr double PT_IN_MM = 25.4 / 72;
constexpr double REGELHOOGTE = 1.18;

// Copies the stretches between special characters in one go: vanaf marks the first byte not yet
// copied. For "A & B" it appends "A ", then the entity, then " B" after the loop. Testing single
// bytes is enough, as no byte of a multi-byte UTF-8 character equals one of the four.
void ontsnappen(std::string_view s, std::string& uit) {
    std::size_t vanaf = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char* v;
        switch (s[i]) {
            case '&': v = "&amp;"; break;
            case '<': v = "&lt;"; break;
            case '>': v = "&gt;"; break;
            case '"': v = "&quot;"; break;
            default: continue;
        }
        uit.append(s, vanaf, i - vanaf);
        uit += v;
        vanaf = i + 1;
    }
    uit.append(s, vanaf);
}

// Estimated width of a character in em, so relative to the font size. The order of the tests
// matters: I, M and W have to be caught before the general range of capitals.
double teken_breedte(char32_t c) {
    if (c == U' ') return 0.28;
    // The test for ASCII comes first because the cast keeps the low byte only: U+0121 would
    // otherwise be taken for an exclamation mark.
    if (c < 0x80 && std::string_view("!',.:;Ifijlrt|").find(static_cast<char>(c)) != std::string_view::npos)
        return 0.30;
    if (c == U'@' || c == U'M' || c == U'W' || c == U'm' || c == U'w') return 0.85;
    if (c >= U'A' && c <= U'Z') return 0.67;
    if (c >= U'0' && c <= U'9') return 0.56;
    if (c == U'\u00b7') return 0.35;
    return 0.52;
}

double em_breedte(std::string_view s) {
    double em = 0;
    // The loop has no step of its own, because utf8_volgende moves i past the character it reads.
    for (std::size_t i = 0; i < s.size();) em += teken_breedte(utf8_volgende(s, i));
    return em;
}

// The first n Unicode characters of s.
std::string_view eerste_tekens(std::string_view s, std::size_t n) {
    // Counts whole characters, so the cut never falls inside a multi-byte one. A text shorter than
    // n comes back complete.
    std::size_t i = 0;
    while (n-- > 0 && i < s.size()) utf8_volgende(s, i);
    return s.substr(0, i);
}

// The sizes every cell shares.
struct Maten {
    int per_vel;
    double m, w, h;  // inner margin, inner width and height
};

// The inner margin is held to a third of the label's width and height, so at least a third of each
// remains for the contents. A margin of 5 mm on a label of 30 x 9 mm becomes 3 mm, which leaves 24
// x 3 mm.
Maten maten(const Etiketvel& v, const EtiketInstellingen& st) {
    Maten mt;
    mt.per_vel = static_cast<int>(std::max<std::int64_t>(1, v.kolommen * v.rijen));
    mt.m = std::min({st.binnenmarge, v.etiket_breedte / 3, v.etiket_hoogte / 3});
    mt.w = v.etiket_breedte - 2 * mt.m;
    mt.h = v.etiket_hoogte - 2 * mt.m;
    return mt;
}

// Cells count row by row from 0: with 3 columns, cell 4 is in the second column of the second row.
// The pitch is the label size plus the gap, and the fallback to one column avoids a division by
// zero.
void positie(const Etiketvel& v, int c, std::string& uit) {
    const auto kol = v.kolommen > 0 ? v.kolommen : 1;
    const double links = v.marge_links + static_cast<double>(c % kol) * (v.etiket_breedte + v.tussen_kolommen);
    const double boven = v.marge_boven + static_cast<double>(c / kol) * (v.etiket_hoogte + v.tussen_rijen);
    uit += "left:" + getal_kort(links) + "mm;top:" + getal_kort(boven) + "mm";
}

// Writes the style sheet with the measures of this format filled in. Papers, labels and margins
// are in mm, while text inside a label is in em, so that one font size on the .in element scales
// all its lines together.
void stijl(const Etiketvel& v, const EtiketInstellingen& st, const Maten& mt, const EtiketOpties& o,
           std::string& uit) {
    const std::string pb = getal_kort(v.papier_breedte), ph = getal_kort(v.papier_hoogte), m = getal_kort(mt.m);
    std::string font;
    ontsnappen(st.lettertype, font);
    uit += "@page { size: " + pb + "mm " + ph + "mm; margin: 0; }\n";
    uit += "html, body { margin: 0; padding: 0; }\n";
    uit += "body { font-family: '" + font +
           "', Arial, sans-serif; color: #000; -webkit-print-color-adjust: exact; print-color-adjust: exact; }\n";
    uit += ".vel { position: relative; width: " + pb + "mm; height: " + ph +
           "mm; overflow: hidden; break-after: page; page-break-after: always; background: #fff; }\n";
    // The script element follows the last sheet, so :last-child would never match it and
    // every printout would end in a blank page.
    uit += ".vel:last-of-type { break-after: auto; page-break-after: auto; }\n";
    // The printer correction moves one wrapper around all cells of a sheet, so the cell positions
    // stay free of it. The preview sets it to 0, which keeps the drawn cells at their nominal
    // places; in print, whatever is pushed past the paper edge is clipped by .vel.
    uit += ".vel > .schuif { position: absolute; left: " + getal_kort(o.voorbeeld ? 0 : o.x) +
           "mm; top: " + getal_kort(o.voorbeeld ? 0 : o.y) + "mm; width: " + pb + "mm; height: " + ph + "mm; }\n";
    // With border-box the frame is drawn inside the label's size, so switching it on does not
    // shift or enlarge the cells.
    uit += ".et { position: absolute; width: " + getal_kort(v.etiket_breedte) + "mm; height: " +
           getal_kort(v.etiket_hoogte) + "mm; box-sizing: border-box; overflow: hidden; border-radius: " +
           getal_kort(v.hoek) + "mm; " + (st.kaders || o.proef ? "border:0.2mm solid #888;" : "") + "}\n";
    uit += ".in { position: absolute; left: " + m + "mm; top: " + m + "mm; right: " + m + "mm; bottom: " + m +
           "mm; display: flex; flex-direction: column; justify-content: center; line-height: 1.18; overflow: "
           "hidden; }\n";
    // The em sizes of .afz, .pp b, .pe, .pnoot and .pc (0.62, 1.9, 0.8, 0.7 and 0.75) return as
    // factors in adres_inhoud and product_inhoud. The rule white-space: pre keeps an address line
    // unbroken and preserves the double space between postcode and town.
    uit += R"(.in.midden { align-items: center; text-align: center; }
.r { white-space: pre; overflow: hidden; text-overflow: ellipsis; max-width: 100%; flex: none; }
.afz { font-size: 0.62em; color: #333; border-bottom: 0.15mm solid #888; padding-bottom: 0.4mm; margin-bottom: 0.8mm; }
.prod .pn { font-weight: 700; display: -webkit-box; -webkit-box-orient: vertical; -webkit-line-clamp: 2; overflow: hidden; flex: none; max-width: 100%; }
.prod .pp { margin-top: 0.15em; }
.prod .pp b { font-size: 1.9em; font-weight: 800; letter-spacing: -0.01em; }
.prod .pe { font-size: 0.8em; color: #222; }
.prod .pnoot { font-size: 0.7em; color: #333; }
.prod .pc { font-size: 0.75em; color: #222; margin-top: 0.2em; }
.prod .pc span + span { margin-left: 0.9em; }
.prod .pbc { flex: none; margin-top: 0.8mm; display: flex; }
.prod.midden .pbc { justify-content: center; }
.bc { display: block; }
.proef { align-items: center; text-align: center; }
.pnr { font-size: 18pt; font-weight: 700; }
.pmaat { font-size: 7pt; color: #555; }
.kruis { position: absolute; left: 50%; top: 50%; width: 3mm; height: 3mm; margin: -1.5mm 0 0 -1.5mm; background: linear-gradient(#000, #000) center/0.15mm 100% no-repeat, linear-gradient(#000, #000) center/100% 0.15mm no-repeat; }
.et.proefvak { border: 0.2mm solid #000; }
)";
    // The preview marks cells with outline on .et, because an outline takes no room in the layout
    // and the text area stays as it is in print.
    if (o.voorbeeld)
        uit += R"(html { background: #d6d9de; }
body { padding: 18px 0 30px; }
.vel { margin: 0 auto 18px; box-shadow: 0 1px 2px rgba(0,0,0,.18), 0 6px 18px rgba(0,0,0,.12); }
.leeg { position: absolute; box-sizing: border-box; border: 0.25mm dashed #c3c8d0; }
.leeg.gebruikt { background: repeating-linear-gradient(135deg, #eef0f3 0 1.2mm, #fff 1.2mm 2.4mm); border-style: solid; }
.leeg[data-vakje] { cursor: pointer; }
.leeg[data-vakje]:hover { border-color: #2563eb; background: rgba(37, 99, 235, .06); }
.et { outline: 0.25mm solid #c3c8d0; }
.et.start { outline: 0.5mm solid #2563eb; }
.velnr { position: absolute; right: 2mm; bottom: 1.2mm; font: 9px system-ui, sans-serif; color: #8a909a; }
)";
}

// Shrinks the text of every label with a data-pt until it fits, never growing it; again when
// the fonts are loaded, as their real widths may differ from the first measurement.
constexpr std::string_view SCRIPT = R"(<script>
(function () {
  function teGroot(el) {
    var som = 0, k = el.children;
    for (var i = 0; i < k.length; i++) {
      var c = k[i], s = getComputedStyle(c);
      som += c.offsetHeight + parseFloat(s.marginTop) + parseFloat(s.marginBottom);
      if (c.scrollWidth - c.clientWidth > 0.5) return true;
      if (c.classList.contains('pn') && c.scrollHeight - c.clientHeight > 0.5) return true;
    }
    return som - el.clientHeight > 0.5;
  }
  function past() {
    var els = document.querySelectorAll('.in[data-pt]');
    for (var i = 0; i < els.length; i++) {
      var el = els[i], s = parseFloat(el.getAttribute('data-pt')), n = 0;
      while (n < 120 && s > 5 && teGroot(el)) { s -= 0.25; el.style.fontSize = s + 'pt'; n++; }
    }
  }
  past();
  if (document.fonts && document.fonts.ready) document.fonts.ready.then(past);
})();
</script>)";

// Leaves the div open; the caller closes it after its lines. The estimated size is written twice:
// as the style, and as data-pt, which is where the script starts shrinking and by which it finds
// the element.
void inhoud_open(std::string_view soort, const EtiketInstellingen& st, double pt, std::string& uit) {
    const std::string p = getal_kort(pt);
    uit += "<div class=\"in ";
    uit += soort;
    uit += st.midden ? " midden\"" : " links\"";
    uit += " data-pt=\"" + p + "\" style=\"font-size:" + p + "pt\">";
}

void regel(std::string_view klasse, std::string_view tekst, std::string& uit) {
    uit += "<div class=\"";
    uit += klasse;
    uit += "\">";
    ontsnappen(tekst, uit);
    uit += "</div>";
}

// An upper limit, not the final size: a letter size from the settings can still be lowered by the
// estimate and the script. Without one, the limit depends on the label height.
double grootste(const Etiketvel& v, const EtiketInstellingen& st, bool product) {
    if (st.letter_grootte) return *st.letter_grootte;
    if (product) return v.etiket_hoogte >= 50 ? 14 : 11;
    return v.etiket_hoogte >= 60 ? 16 : 13;
}

void adres_inhoud(const Etiket& e, const Etiketvel& v, const EtiketInstellingen& st, const Maten& mt,
                  const EtiketOpties& o, std::string& uit) {
    // Holds views into the label and the options, paired with the size factor of each line, in the
    // order in which the lines are written below.
    std::vector<std::pair<std::string_view, double>> schat;
    if (o.afzender) schat.emplace_back(*o.afzender, 0.62);
    for (const auto& r : e.regels) schat.emplace_back(r, 1.0);
    inhoud_open("adres", st, tekstbreedte_schatten(schat, mt.w, mt.h, grootste(v, st, false)), uit);
    if (o.afzender) regel("r afz", *o.afzender, uit);
    for (const auto& r : e.regels) regel("r", r, uit);
    uit += "</div>";
}

void product_inhoud(const ProductEtiket& p, const Etiketvel& v, const EtiketInstellingen& st, const Maten& mt,
                    std::string& uit) {
    std::optional<Streepjescode> bc;
    // Made before the text, as its height decides how much room the text has. A barcode that does
    // not fit gives none, and the text then gets the full inner height.
    if (p.barcode) bc = code128_etiket(*p.barcode, mt.w, mt.h);

    const std::size_t n = tekens_tellen(p.naam);
    // Lives outside the if because schat keeps a view of it until the estimate is done. The three
    // spaces stand in for the margin between the two spans.
    std::string code_locatie;
    if (p.code || p.locatie) code_locatie = p.code.value_or("") + "   " + p.locatie.value_or("");
    std::vector<std::pair<std::string_view, double>> schat;
    // The name may wrap onto two lines, so half of it is counted for the width: 25 characters
    // count as 13. Above 18 characters an empty entry adds the height of a second line without
    // adding width.
    schat.emplace_back(eerste_tekens(p.naam, (n + 1) / 2), 1.0);
    if (n > 18) schat.emplace_back("", 1.0);
    // A unit beside a price is left out of the estimate, and the script measures the real line.
    // Without a price the unit has a line of its own and counts as such.
    if (p.prijs) schat.emplace_back(*p.prijs, 1.9);
    else if (p.eenheid) schat.emplace_back(*p.eenheid, 0.8);
    if (p.noot) schat.emplace_back(*p.noot, 0.7);
    if (p.code || p.locatie) schat.emplace_back(code_locatie, 0.75);
    // The 0.8 is the top margin of .pbc in mm.
    const double hoogte = bc ? mt.h - bc->hoogte - 0.8 : mt.h;
    inhoud_open("prod", st, tekstbreedte_schatten(schat, mt.w, hoogte, grootste(v, st, true)), uit);

    regel("pn", p.naam, uit);
    if (p.prijs) {
        uit += "<div class=\"r pp\"><b>";
        ontsnappen(*p.prijs, uit);
        uit += "</b>";
        if (p.eenheid) {
            uit += " <span class=\"pe\">";
            ontsnappen(*p.eenheid, uit);
            uit += "</span>";
        }
        uit += "</div>";
    } else if (p.eenheid) {
        regel("r pe", *p.eenheid, uit);
    }
    if (p.noot) regel("r pnoot", *p.noot, uit);
    if (p.code || p.locatie) {
        uit += "<div class=\"r pc\">";
        for (const auto* t : {&p.code, &p.locatie})
            if (*t) {
                uit += "<span>";
                ontsnappen(**t, uit);
                uit += "</span>";
            }
        uit += "</div>";
    }
    // The SVG goes in unescaped because it is markup already. Its height is in mm, so lowering the
    // font size does not flatten the bars.
    if (bc) uit += "<div class=\"pbc\" style=\"height:" + getal_kort(bc->hoogte) + "mm\">" + bc->svg + "</div>";
    uit += "</div>";
}

// Has no data-pt, so the script leaves it alone. The cross stands outside the padded .in box,
// which puts its centre on the centre of the cell itself.
void proef_inhoud(const Etiket& e, const Etiketvel& v, std::string& uit) {
    uit += "<div class=\"in proef\"><div class=\"pnr\">" + std::to_string(e.proefnummer) + "</div><div class=\"pmaat\">" +
           maat_tekst(v.etiket_breedte) + " \u00d7 " + maat_tekst(v.etiket_hoogte) + " mm</div></div>" +
           "<i class=\"kruis\"></i>";
}

}  // namespace

// With 4 cells, start 2, cell 3 skipped and 3 labels, the indices are 1 and 3 on the first sheet
// and 0 on the second. A start beyond the sheet becomes its last cell. A roll starts at 0 and
// ignores the skipped cells; its labels get separate pages when per_vel is 1.
Vellen etiketten_plaatsen(std::size_t aantal, int per_vel, bool rol, int start, const std::vector<int>& overslaan) {
    const int P = std::max(1, per_vel);
    Vellen vellen;
    std::vector<Plaatsing> vel;
    int p = rol ? 0 : std::clamp(start, 1, P) - 1;
    auto sluiten = [&] {
        // A first sheet whose free cells are all skipped stays in as an empty page: the
        // used sheet in the printer comes out blank and the labels go on the next one.
        vellen.push_back(std::move(vel));
        // A moved-from vector has no guaranteed contents, so it is emptied before it is filled
        // again.
        vel.clear();
        p = 0;
    };
    bool eerste = true;
    for (std::size_t i = 0; i < aantal; ++i) {
        for (;;) {
            if (p >= P) {
                sluiten();
                // Skipping ends with the first sheet. This also ends the inner loop: even if every
                // cell was skipped, the next sheet takes the label in cell 0.
                eerste = false;
                continue;
            }
            if (eerste && !rol && std::find(overslaan.begin(), overslaan.end(), p + 1) != overslaan.end()) {
                ++p;
                continue;
            }
            break;
        }
        vel.push_back({p, i});
        ++p;
    }
    // The last sheet is added only when it holds a label, so the final element of a non-empty
    // result is never empty. etiket_html relies on this when it reads the last cell used.
    if (!vel.empty()) vellen.push_back(std::move(vel));
    return vellen;
}

// Takes the smallest of the limit, the size at which the heights add up to hoogte, and the size at
// which each line fits breedte. Two lines in 60 x 20 mm with limit 13 fit by height up to 24 pt;
// if the longer one is 20.8 em wide, 60 / (20.8 x 0.353) gives 8.18, rounded down to 8.
double tekstbreedte_schatten(const std::vector<std::pair<std::string_view, double>>& regels, double breedte,
                             double hoogte, double grootste) {
    if (regels.empty()) return grootste;
    double factoren = 0;
    for (const auto& r : regels) factoren += r.second;
    const double per_pt = factoren * REGELHOOGTE * PT_IN_MM;
    double pt = std::min(grootste, per_pt > 0 ? hoogte / per_pt : grootste);
    for (const auto& [tekst, factor] : regels) {
        const double nodig = em_breedte(tekst) * factor * PT_IN_MM;
        if (nodig > 0) pt = std::min(pt, breedte / nodig);
    }
    // The minimum comes last, so it wins over both the fit and a lower limit. The script stops at
    // the same 5 pt, and text that is still too large is clipped.
    return std::max(5.0, std::floor(pt * 4) / 4);
}

// Each index in vellen has to be valid for etiketten, as it is used without a check; both
// therefore come from the same count of labels.
std::string etiketten_html_opbouwen(const Etiketvel& vel, const EtiketInstellingen& st,
                                    const std::vector<Etiket>& etiketten, const Vellen& vellen,
                                    const EtiketOpties& o) {
    const Maten mt = maten(vel, st);
    std::string uit;
    uit.reserve(400 * etiketten.size() + 4096);
    uit += "<!doctype html><html lang=\"nl\"><head><meta charset=\"utf-8\"><title>Etiketten</title><style>";
    stijl(vel, st, mt, o, uit);
    uit += "</style></head><body>";

    const std::string breedte = getal_kort(vel.etiket_breedte), hoogte = getal_kort(vel.etiket_hoogte),
                      hoek = getal_kort(vel.hoek);
    std::vector<char> bezet;
    for (std::size_t s = 0; s < vellen.size(); ++s) {
        const bool eerste = s == 0;
        uit += "<section class=\"vel\"><div class=\"schuif\">";
        if (o.voorbeeld) {
            bezet.assign(static_cast<std::size_t>(mt.per_vel), 0);
            for (const auto& pl : vellen[s])
                if (pl.vakje >= 0 && pl.vakje < mt.per_vel) bezet[static_cast<std::size_t>(pl.vakje)] = 1;
            // Cells without a label are drawn in the preview only. The used look applies to the
            // first sheet, as o.gebruikt holds cell numbers of that sheet.
            for (int c = 0; c < mt.per_vel; ++c) {
                if (bezet[static_cast<std::size_t>(c)]) continue;
                const std::string n = std::to_string(c + 1);
                const bool gebruikt =
                    eerste && std::find(o.gebruikt.begin(), o.gebruikt.end(), c + 1) != o.gebruikt.end();
                uit += gebruikt ? "<div class=\"leeg gebruikt\"" : "<div class=\"leeg\"";
                // Marks the cells that can be chosen as start: those of the first sheet, and none
                // on a roll. Used cells carry it too, so an earlier start can be picked again.
                if (eerste && !vel.rol) uit += " data-vakje=\"" + n + "\"";
                uit += " style=\"";
                positie(vel, c, uit);
                uit += ";width:" + breedte + "mm;height:" + hoogte + "mm;border-radius:" + hoek + "mm\" title=\"";
                ontsnappen(tekst_format(gebruikt ? T_VAKJE_GEBRUIKT : T_VAKJE, {{"n", n}}), uit);
                uit += "\"></div>";
            }
        }
        for (std::size_t i = 0; i < vellen[s].size(); ++i) {
            const auto& pl = vellen[s][i];
            const Etiket& e = etiketten[pl.etiket];
            uit += "<div class=\"et";
            if (e.soort == Etiket::Soort::proef) uit += " proefvak";
            // Marks the first label placed, which lies further on than the chosen start cell when
            // that cell is skipped.
            if (o.voorbeeld && eerste && i == 0) uit += " start";
            uit += "\"";
            if (o.voorbeeld && eerste && !vel.rol) uit += " data-vakje=\"" + std::to_string(pl.vakje + 1) + "\"";
            uit += " style=\"";
            positie(vel, pl.vakje, uit);
            uit += "\">";
            switch (e.soort) {
                case Etiket::Soort::adres: adres_inhoud(e, vel, st, mt, o, uit); break;
                case Etiket::Soort::product: product_inhoud(e.product, vel, st, mt, uit); break;
                case Etiket::Soort::proef: proef_inhoud(e, vel, uit); break;
            }
            uit += "</div>";
        }
        if (o.voorbeeld && vellen.size() > 1) {
            uit += "<div class=\"velnr\">";
            ontsnappen(tekst_format(T_VELNR, {{"n", std::to_string(s + 1)}, {"t", std::to_string(vellen.size())}}), uit);
            uit += "</div>";
        }
        uit += "</div></section>";
    }
    // Stands after the sheets because it runs at once and has to find the labels already in the
    // page.
    uit += SCRIPT;
    uit += "</body></html>";
    return uit;
}

}  // namespace vz
