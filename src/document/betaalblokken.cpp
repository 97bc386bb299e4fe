/*
 * Builds the payment or validity sentence and the link block that stand below a document's totals,
 * from fixed sentences in three languages. The two kinds of link block, approving a quote and
 * paying online, share one helper and so have the same four keys. The wording follows the thread's
 * language, which the entry points taking a Taal set through met_taal around the whole build;
 * akkoord_blok takes none and uses the language already set by its caller.
 */
#include "document/betaalblokken.h"

#include "bedrijf/documentopties.h"
#include "document/formaat.h"
#include "document/qr.h"

namespace vz {

namespace {

// The names in braces must equal the keys passed to tekst_format, in all three languages. This
// variant is the one with {d}, for when the due date can be formatted.
constexpr Drietal OVERMAKEN_DATUM{
    "Wilt u {b} vóór {d} overmaken op {iban} ten name van {naam}, onder vermelding van {nr}?",
    "Please transfer {b} before {d} to {iban} in the name of {naam}, quoting {nr}.",
    "Bitte überweisen Sie {b} bis zum {d} auf {iban} lautend auf {naam} unter Angabe von {nr}."};
constexpr Drietal OVERMAKEN{"Wilt u {b} overmaken op {iban} ten name van {naam}, onder vermelding van {nr}?",
                            "Please transfer {b} to {iban} in the name of {naam}, quoting {nr}.",
                            "Bitte überweisen Sie {b} auf {iban} lautend auf {naam} unter Angabe von {nr}."};
constexpr Drietal GELDIG{"Deze offerte is geldig tot en met {d}.", "This quote is valid until {d}.",
                         "Dieses Angebot ist gültig bis einschließlich {d}."};
constexpr Drietal AKKOORD{"Online akkoord geven", "Accept online", "Online zustimmen"};
constexpr Drietal AKKOORD_SCAN{
    "Accepteer of weiger deze offerte online. Scan de QR-code of ga naar:",
    "Accept or decline this quote online. Scan the QR code or go to:",
    "Nehmen Sie dieses Angebot online an oder lehnen Sie es ab. Scannen Sie den QR-Code oder öffnen Sie:"};
constexpr Drietal AKKOORD_GA{"Accepteer of weiger deze offerte online. Ga naar:",
                             "Accept or decline this quote online. Go to:",
                             "Nehmen Sie dieses Angebot online an oder lehnen Sie es ab. Öffnen Sie:"};
constexpr Drietal BETALEN{"Direct online betalen", "Pay online right away", "Sofort online bezahlen"};
constexpr Drietal BETALEN_SCAN{"Scan de QR-code of ga naar:", "Scan the QR code or go to:",
                               "Scannen Sie den QR-Code oder öffnen Sie:"};
constexpr Drietal BETALEN_GA{"Ga naar:", "Go to:", "Öffnen Sie:"};

// An empty `qr` selects the explanation that does not mention scanning, so the text never refers
// to a code that is not printed.
Json linkblok(std::string_view link, const std::string& qr, const Drietal& kop, const Drietal& scan,
              const Drietal& ga) {
    return Json{{"url", std::string(link)},
                {"qr", qr},
                {"tekst", std::string(tekst(kop))},
                {"uitleg", std::string(tekst(qr.empty() ? ga : scan))}};
}

}  // namespace

std::string document_betaalteksten(Taal taal, const Betaalgegevens& g) {
    if (!g.voettekst.empty()) return {};
    return met_taal(taal, [&]() -> std::string {
        // An empty result of datum_nl marks a date that cannot be shown; the request then uses the
        // sentence without a date.
        const bool iso = !datum_nl(g.datum).empty();
        // An open amount up to 0.004 counts as settled: a rounding remainder of 0.003 gives no
        // request, one cent does.
        if (g.factuur && g.openstaand > 0.004 && !g.iban.empty()) {
            return tekst_format(iso ? OVERMAKEN_DATUM : OVERMAKEN,
                                {{"b", bedrag_met_valutasymbool(g.openstaand, g.symbool)},
                                 {"d", datum_lang(g.datum)},
                                 {"iban", g.iban},
                                 {"naam", g.tenaam},
                                 {"nr", g.nummer}});
        }
        // A quote without a usable date gets no sentence at all, since its wording cannot do
        // without {d}.
        if (g.soort == 1 && iso) return tekst_format(GELDIG, {{"d", datum_lang(g.datum)}});
        return {};
    });
}

Json akkoord_blok(std::string_view link, const std::vector<std::string>& teksten) {
    if (link.empty()) return nullptr;
    // Looks for the link as a substring, so a quote whose closing text already contains it gets no
    // second copy below the totals.
    for (const auto& t : teksten)
        if (t.find(link) != std::string::npos) return nullptr;
    return linkblok(link, qr_svg(link).value_or(""), AKKOORD, AKKOORD_SCAN, AKKOORD_GA);
}

Json akkoord_blok_in_taal(Taal taal, std::string_view link, const std::vector<std::string>& teksten) {
    return met_taal(taal, [&] { return akkoord_blok(link, teksten); });
}

Json online_betalen_teksten(Taal taal, bool qr_tonen, std::string_view link) {
    return met_taal(taal, [&] {
        // A QR code that cannot be made becomes "", the same as not asking for one: the block
        // still appears, with the link alone.
        std::string qr = qr_tonen ? qr_svg(link).value_or("") : std::string();
        return linkblok(link, qr, BETALEN, BETALEN_SCAN, BETALEN_GA);
    });
}

}  // namespace vz
