/*
 * Builds one UitgaandeMail from the arguments of a send request. mail_voorbereiden fills the
 * record in stages, and the helpers above it each read one source: a text argument, the company
 * name or the attachments. The order matters, because the password and the sender are looked up
 * with the settings, and the sender and company with the document's handle. The first stage that
 * fails ends the preparation with its message, and the half-filled record is dropped. Attachments
 * are decoded only after the checks on method, recipients, sender and password have passed.
 */
#include "mail/voorbereiden.h"

#include "kern/argumenten.h"
#include "kern/base64.h"
#include "kern/rijk.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "mail/algemeen.h"

namespace vz {

namespace {

// The three texts stand in the order Dutch, English, German, and a new message has to keep that
// order.
constexpr Drietal NIET_AAN{
    "Versturen staat niet aan: kies \"via VELDORIX\" of je eigen mailserver bij Instellingen → E-mail.",
    "Sending is not switched on: choose \"via VELDORIX\" or your own mail server under Settings → Email.",
    "Versenden ist nicht eingeschaltet: Wählen Sie \"über VELDORIX\" oder Ihren eigenen Mailserver unter "
    "Einstellungen → E-Mail."};
constexpr Drietal GEEN_AAN{"Vul een e-mailadres in bij Aan.", "Enter an email address under To.",
                           "Geben Sie bei An eine E-Mail-Adresse ein."};
// Each translation keeps the {a} that ongeldig_adres_tekst fills with the refused address.
constexpr Drietal ONGELDIG{"{a} is geen geldig e-mailadres.", "{a} is not a valid email address.",
                           "{a} ist keine gültige E-Mail-Adresse."};
constexpr Drietal GEEN_AFZENDER{
    "Er is geen afzenderadres: vul het in bij Instellingen → E-mail, of als e-mailadres bij Instellingen → "
    "Bedrijfsgegevens.",
    "There is no sender address: fill it in under Settings → Email, or as the email address under Settings → "
    "Company details.",
    "Es gibt keine Absenderadresse: Tragen Sie sie unter Einstellungen → E-Mail ein oder als E-Mail-Adresse unter "
    "Einstellungen → Firmendaten."};
constexpr Drietal GEEN_WACHTWOORD{
    "Het wachtwoord van de mailserver ontbreekt: vul het in bij Instellingen → E-mail.",
    "The mail server password is missing: fill it in under Settings → Email.",
    "Das Passwort des Mailservers fehlt: Tragen Sie es unter Einstellungen → E-Mail ein."};
constexpr Drietal BESCHADIGD{"De bijlage is beschadigd.", "The attachment is damaged.", "Der Anhang ist beschädigt."};

// A missing key, a value that is not a string and arguments that are not an object all give empty
// text, so callers cannot tell "absent" from "left empty".
std::string tekst_of_leeg(const Json& args, const char* sleutel) {
    if (!args.is_object()) return {};
    auto i = args.find(sleutel);
    return i != args.end() && i->is_string() ? i->get<std::string>() : std::string();
}

bool gelijk_zonder_hoofdletters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto k = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (k(a[i]) != k(b[i])) return false;
    }
    return true;
}

// Takes the company of the document. Without a handle, or when its card is not found or has no
// company, the lowest CompanyID is used. An empty company table gives an empty name, not an error.
Uitkomst<std::string> bedrijfsnaam(Db& db, std::optional<std::int64_t> handle) {
    auto s = db.prepare(
        "SELECT IFNULL(CompanyName, '') FROM company WHERE CompanyID = IFNULL((SELECT CompanyID FROM cards WHERE "
        "CardsHandle = ?1), (SELECT MIN(CompanyID) FROM company))");
    if (!s) return fout(s.error());
    s->bind(1, handle.value_or(-1));
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r ? s->tekst(0) : std::string();
}

// Whatever the decoder objects to, the user gets the one text about a damaged attachment.
Uitkomst<std::vector<std::uint8_t>> bijlage_decoderen(std::string_view b64) {
    auto b = base64_decoderen(b64);
    if (!b) return fout(std::string(tekst(BESCHADIGD)));
    return b;
}

// Appends in a fixed order: the single attachment, the list, then the general documents. A key
// that is absent or of the wrong type is skipped silently, but one piece of data that does not
// decode refuses the whole mail. Entries added before that stay in `uit`, so the caller must not
// use it after a failure.
Uitkomst<void> bijlagen_lezen(Db& db, const Json& args, std::vector<MailBijlage>& uit) {
    if (!args.is_object()) return gelukt();
    if (auto b = args.find("bijlage"); b != args.end() && b->is_string()) {
        auto data = bijlage_decoderen(b->get_ref<const std::string&>());
        if (!data) return fout(data.error());
        uit.push_back({std::string(witruimte_bijknippen(tekst_of_leeg(args, "bijlageNaam"))), std::move(*data)});
    }
    if (auto l = args.find("bijlagen"); l != args.end() && l->is_array()) {
        for (const auto& e : *l) {
            // These defaults stand when the entry is not an object or the field is not a string.
            std::string naam = "bijlage.pdf";
            std::string data;
            if (e.is_object()) {
                if (auto n = e.find("naam"); n != e.end() && n->is_string()) naam = n->get<std::string>();
                if (auto d = e.find("data"); d != e.end() && d->is_string()) data = d->get<std::string>();
            }
            auto bytes = bijlage_decoderen(data);
            if (!bytes) return fout(bytes.error());
            uit.push_back({std::move(naam), std::move(*bytes)});
        }
    }
    if (auto l = args.find("algemeen"); l != args.end() && l->is_array()) {
        std::vector<std::int64_t> ids;
        // Unsigned values above INT64_MAX are left out, because the conversion would turn
        // 9223372036854775808 into a negative id. Entries that are not integers are dropped too.
        for (const auto& e : *l)
            if (e.is_number_integer() && (e.is_number_unsigned() ? e.get<std::uint64_t>() <= INT64_MAX : true))
                ids.push_back(e.get<std::int64_t>());
        auto algemeen = algemene_documenten_bijlagen(db, ids);
        if (!algemeen) return fout(algemeen.error());
        for (auto& b : *algemeen) uit.push_back(std::move(b));
    }
    return gelukt();
}

}  // namespace

std::string ongeldig_adres_tekst(std::string_view adres) {
    return tekst_format(ONGELDIG, {{"a", std::string(adres)}});
}

std::string adressen_samenvoegen(const std::vector<std::string>& adressen) {
    std::string uit;
    for (const auto& a : adressen) {
        if (!uit.empty()) uit += ", ";
        uit += a;
    }
    return uit;
}

std::vector<std::string> adressen_splitsen(std::string_view tekst) {
    std::vector<std::string> uit;
    const std::string_view heel = witruimte_bijknippen(tekst);
    std::size_t begin = 0;
    // With "a;" the second round starts at 2, equal to the size. substr allows that position and
    // gives an empty piece, and the break then ends the loop.
    while (begin <= heel.size()) {
        const std::size_t eind = heel.find_first_of(",;", begin);
        std::string_view stuk = heel.substr(begin, eind == std::string_view::npos ? heel.npos : eind - begin);
        stuk = witruimte_bijknippen(stuk);
        while (!stuk.empty() && stuk.front() == '<') stuk.remove_prefix(1);
        while (!stuk.empty() && stuk.back() == '>') stuk.remove_suffix(1);
        stuk = witruimte_bijknippen(stuk);
        if (!stuk.empty()) uit.emplace_back(stuk);
        if (eind == std::string_view::npos) break;
        begin = eind + 1;
    }
    return uit;
}

Uitkomst<UitgaandeMail> mail_voorbereiden(Db& db, const VoorgelezenSleutels& vooraf, const Json& args, bool testmodus) {
    UitgaandeMail m;
    auto inst = testmodus ? mail_instellingen_controleren(db, args) : mail_instellingen_lezen(db);
    if (!inst) return fout(inst.error());
    m.instellingen = std::move(*inst);
    const std::string getypt = tekst_of_leeg(args, "wachtwoord");
    // A typed password counts only in test mode. If it was left empty there, the lookup below is
    // used, just as in normal mode.
    if (testmodus && !getypt.empty()) {
        m.wachtwoord = getypt;
    } else {
        auto ww = smtp_wachtwoord_lezen(db, vooraf, m.instellingen);
        if (!ww) return fout(ww.error());
        m.wachtwoord = std::move(*ww);
    }
    m.cards_handle = arg_geheel_getal_optie(args, "cardsHandle");
    auto afz = afzender_van_document(db, m.instellingen, m.cards_handle);
    m.afzender_naam = std::move(afz.naam);
    m.afzender_email = std::move(afz.email);
    auto bedrijf = bedrijfsnaam(db, m.cards_handle);
    if (!bedrijf) return fout(bedrijf.error());
    m.bedrijf = std::move(*bedrijf);
    m.aan = adressen_splitsen(tekst_of_leeg(args, "aan"));
    const auto methode = m.instellingen.methode;
    if (!testmodus) {
        // Test mode skips this whole block, so there the method can have another value and `aan`
        // can be empty.
        if (methode != 1 && methode != 5) return fout(std::string(tekst(NIET_AAN)));
        if (m.aan.empty()) return fout(std::string(tekst(GEEN_AAN)));
        for (const auto& a : m.aan)
            if (!emailadres_geldig(a)) return fout(ongeldig_adres_tekst(a));
    }
    // Checked in both modes. A password is demanded only when a user name is set, so a server
    // without a login passes.
    if (methode == 1) {
        if (m.afzender_email.empty()) return fout(std::string(tekst(GEEN_AFZENDER)));
        if (!m.instellingen.gebruiker.empty() && !m.wachtwoord) return fout(std::string(tekst(GEEN_WACHTWOORD)));
    }
    // Without a copy address of its own the copy goes to the sender. It is left out when that
    // address is already among the recipients, in whatever case it was typed, so nobody is listed
    // twice.
    if (!testmodus && m.instellingen.kopie) {
        const std::string& kopie =
            m.instellingen.kopie_adres.empty() ? m.afzender_email : m.instellingen.kopie_adres;
        bool al_ontvanger = false;
        for (const auto& a : m.aan) al_ontvanger = al_ontvanger || gelijk_zonder_hoofdletters(a, kopie);
        if (!kopie.empty() && !al_ontvanger) m.bcc.push_back(kopie);
    }
    if (auto b = bijlagen_lezen(db, args, m.bijlagen); !b) return fout(b.error());
    m.onderwerp = std::string(witruimte_bijknippen(tekst_of_leeg(args, "onderwerp")));
    m.tekst = rijk_schoon(tekst_of_leeg(args, "tekst"));
    // A request that names no kind gets kind 1.
    m.soort = arg_geheel_getal_optie(args, "soort").value_or(1);
    return m;
}

}  // namespace vz
