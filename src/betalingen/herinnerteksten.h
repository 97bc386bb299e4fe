// The built-in Dutch intro texts of the three reminder letters (HTML with <br> line breaks),
// used when the settings hold none; the payment demand's and the notice of default's are also
// what the standard-texts opdracht writes into the settings.
#pragma once

#include <string>
#include <string_view>

namespace vz {

inline constexpr std::string_view INTRO_HERINNERING =
    "Geachte heer/mevrouw,<br><br>Uit onze administratie blijkt dat factuur [*DOCNUMMER*] van "
    "[*DOCDATUM*] nog niet is voldaan. Het openstaande bedrag is [*OPENSTAANDBEDRAG*] euro.<br><br>Wij "
    "verzoeken u dit bedrag uiterlijk op [*UITERSTEBETAALDATUM*] over te maken.<br><br>Heeft u inmiddels "
    "betaald, dan kunt u deze herinnering als niet verzonden beschouwen.";
inline constexpr std::string_view INTRO_AANMANING =
    "Geachte heer/mevrouw,<br><br>Ondanks onze herinnering hebben wij de betaling van factuur "
    "[*DOCNUMMER*] nog niet ontvangen. Het openstaande bedrag is [*OPENSTAANDBEDRAG*] euro.<br><br>Wij "
    "verzoeken u dit bedrag uiterlijk op [*UITERSTEBETAALDATUM*] over te maken. Dat is ten minste "
    "veertien dagen na de dag waarop u deze brief ontvangt.<br><br>Betaalt u niet binnen deze termijn, "
    "dan geven wij de vordering uit handen. U bent dan naast het openstaande bedrag ook "
    "buitengerechtelijke incassokosten verschuldigd van [*INCASSOKOSTEN*] euro, berekend volgens het "
    "Besluit vergoeding voor buitengerechtelijke incassokosten. Het totaal wordt dan [*TOTAALMETKOSTEN*] "
    "euro.<br><br>Heeft u inmiddels betaald, dan kunt u deze brief als niet verzonden beschouwen.";
inline constexpr std::string_view INTRO_INGEBREKESTELLING =
    "Geachte heer/mevrouw,<br><br>Ondanks onze herinnering en aanmaning hebben wij de betaling van "
    "factuur [*DOCNUMMER*] nog altijd niet ontvangen. De betalingstermijn uit onze aanmaning is "
    "verstreken. U bent daarom naast het openstaande bedrag van [*OPENSTAANDBEDRAG*] euro ook de "
    "buitengerechtelijke incassokosten van [*INCASSOKOSTEN*] euro verschuldigd.<br><br>Wij stellen u "
    "hierbij in gebreke en verzoeken u het totaalbedrag van [*TOTAALMETKOSTEN*] euro uiterlijk op "
    "[*UITERSTEBETAALDATUM*] over te maken. Ontvangen wij uw betaling niet binnen deze termijn, dan "
    "dragen wij de vordering zonder nadere aankondiging over aan een incassobureau of "
    "deurwaarder.<br><br>Heeft u inmiddels betaald, dan kunt u deze brief als niet verzonden beschouwen.";

// The letter page, filled by the template engine with the invoice's document data plus `brief`:
// its whole text, the stylesheet it shares with the invoice templates filled in.
const std::string& herinnerbrief_sjabloon();

}  // namespace vz
