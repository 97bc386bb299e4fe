// The standard texts and text templates: what a new document, reminder or e-mail starts from.
//
// Per document language the seven texts of TEKSTKOLOMMEN in `reportlanguage`; terms and
// conditions per own company and language (`companyvoorwaarden`); e-mail footers per company
// (`emailfooter`) with the sellers whose mails carry them (`verkopers`); text templates of
// three kinds (`templates`: 0 e-mail text, 1 intro, 2 closing). Every text is stored in the
// rich-text form (kern/rijk.h) and may hold placeholders such as [*DOCNUMMER*].
//
// `teksten` reads the whole picture; `teksten_opslaan` stores only what changed, in one
// transaction (all or nothing), and answers the picture again. Column names that reach SQL
// come only from TEKSTKOLOMMEN, never from the request. `tekstsjablonen` and
// `tekstsjabloon_bewaren` serve the editor's template menu. Handlers run under the database
// state lock and answer JSON or one message text in the thread's language.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

inline constexpr std::array<std::string_view, 7> TEKSTKOLOMMEN{
    "DefaultIntroTekst",     "DefaultAfsluitTekst", "DefaultFactuurVoetregel",    "DefaultOfferteVoetregel",
    "IntroTekstHerinnering", "IntroTekstAanmaning", "IntroTekstIngebrekestelling",
};

// A stored text in the rich-text form: text as UTF-8 (faulty bytes replaced) cleaned, a blob
// (a legacy memo) through the RTF reader, NULL and numbers "".
std::string tekst_kolom_lezen(const Stmt& s, int kolom);

Uitkomst<Json> teksten(Db& db);
Uitkomst<Json> teksten_opslaan(Db& db, const Json& args);
// The two switches of the texts screen; true when unreadable.
bool voetregel_tonen(Db& db);
bool voorwaarden_meesturen(Db& db);

Uitkomst<Json> tekstsjablonen(Db& db, const Json& args);
Uitkomst<Json> tekstsjabloon_bewaren(Db& db, const Json& args);

}  // namespace vz
