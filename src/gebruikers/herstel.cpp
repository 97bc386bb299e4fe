/*
 * Lets a user who forgot a password set a new one with a six-digit code sent by email.
 * wachtwoord_vergeten checks the limits and prepares the mail, the opdracht delivers it without
 * the state lock, and wachtwoord_vergeten_afronden makes the code valid only after delivery
 * succeeded. wachtwoord_herstellen then checks the code, uses it up, stores the new hash and signs
 * the session in. Codes, wrong attempts and send times live in one in-memory map under
 * herstel_mutex, so a restart forgets them. That mutex may be taken while the state lock is held,
 * never the other way round.
 */
#include "gebruikers/herstel.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "gebruikers/wachtwoord.h"
#include "kern/crypto.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "mail/afleveren.h"
#include "mail/logboek.h"
#include "mail/systeemmails.h"

namespace vz {

namespace {

using namespace std::chrono_literals;

constexpr Drietal VUL_LOGIN{"Vul je inlognaam in.", "Enter your user name.", "Geben Sie Ihren Benutzernamen ein."};
constexpr Drietal GEEN_ADRES{
    "Voor deze inlognaam kan VELDORIX ZEV geen code mailen: de inlognaam bestaat niet, of er staat geen e-mailadres "
    "bij. Vraag de beheerder om een nieuw wachtwoord.",
    "VELDORIX ZEV cannot email a code for this user name: the user name does not exist, or it has no email "
    "address. Ask the administrator for a new password.",
    "VELDORIX ZEV kann für diesen Benutzernamen keinen Code mailen: Den Benutzernamen gibt es nicht, oder es ist "
    "keine E-Mail-Adresse hinterlegt. Bitten Sie den Administrator um ein neues Passwort."};
constexpr Drietal NET_GEMAILD{
    "Er is net al een code gemaild. Kijk in je mailbox (ook bij ongewenste e-mail), of probeer het over een minuut "
    "opnieuw.",
    "A code was emailed just now. Check your mailbox (including junk email), or try again in a minute.",
    "Gerade wurde schon ein Code gemailt. Sehen Sie in Ihrem Postfach nach (auch im Spam-Ordner), oder versuchen "
    "Sie es in einer Minute erneut."};
constexpr Drietal VIJF_PER_UUR{
    "Er zijn het afgelopen uur al vijf codes gemaild. Probeer het later opnieuw, of vraag de beheerder om een nieuw "
    "wachtwoord.",
    "Five codes have already been emailed in the past hour. Try again later, or ask the administrator for a new "
    "password.",
    "In der letzten Stunde wurden schon fünf Codes gemailt. Versuchen Sie es später erneut, oder bitten Sie den "
    "Administrator um ein neues Passwort."};
constexpr Drietal LOG_GEEN_ADRES{"Wachtwoord vergeten: geen e-mailadres bekend", "Forgot password: no email address known",
                                 "Passwort vergessen: keine E-Mail-Adresse bekannt"};
constexpr Drietal LOG_MAIL_MISLUKT{"Wachtwoord vergeten: mailen mislukt ({f})", "Forgot password: email failed ({f})",
                                   "Passwort vergessen: Mailen fehlgeschlagen ({f})"};
constexpr Drietal LOG_GEMAILD{"Wachtwoord vergeten: code gemaild naar {a}", "Forgot password: code emailed to {a}",
                              "Passwort vergessen: Code gemailt an {a}"};
constexpr Drietal GROET{"Hallo {n},", "Hello {n},", "Hallo {n},"};
constexpr Drietal INTRO{
    "Op de computer {pc} is gevraagd om een nieuw wachtwoord voor VELDORIX ZEV, inlognaam {w}. Je code is:",
    "A new password for VELDORIX ZEV was requested on the computer {pc}, user name {w}. Your code is:",
    "Auf dem Computer {pc} wurde ein neues Passwort für VELDORIX ZEV angefordert, Benutzername {w}. Ihr Code lautet:"};
constexpr Drietal UITLEG{
    "Vul de code in op het aanmeldscherm en kies daar een nieuw wachtwoord. De code werkt één keer, {m} minuten lang.",
    "Enter the code on the sign-in screen and choose a new password there. The code works once, for {m} minutes.",
    "Geben Sie den Code im Anmeldebildschirm ein und wählen Sie dort ein neues Passwort. Der Code gilt einmal, {m} "
    "Minuten lang."};
constexpr Drietal AFSLUITING{
    "Heb je dit niet zelf gevraagd? Dan kun je deze e-mail negeren: je wachtwoord blijft zoals het is.",
    "Did you not request this yourself? Then you can ignore this email: your password stays as it is.",
    "Haben Sie das nicht selbst angefordert? Dann können Sie diese E-Mail ignorieren: Ihr Passwort bleibt, wie es ist."};
constexpr Drietal ONDERWERP{"Je code voor een nieuw wachtwoord: {c}", "Your code for a new password: {c}",
                            "Ihr Code für ein neues Passwort: {c}"};
constexpr Drietal VERLOPEN{"Deze code is verlopen of al gebruikt. Vraag een nieuwe code aan.",
                           "This code has expired or has already been used. Request a new code.",
                           "Dieser Code ist abgelaufen oder wurde schon benutzt. Fordern Sie einen neuen Code an."};
constexpr Drietal CODE_FOUT{"Deze code klopt niet. Gebruik de code uit de laatste e-mail.",
                            "This code is not correct. Use the code from the latest email.",
                            "Dieser Code stimmt nicht. Verwenden Sie den Code aus der letzten E-Mail."};
constexpr Drietal CODE_TE_VAAK{"Te vaak een verkeerde code. Vraag een nieuwe code aan.",
                               "Wrong code too often. Request a new code.",
                               "Zu oft ein falscher Code. Fordern Sie einen neuen Code an."};
constexpr Drietal LOG_CODE_FOUT{"Wachtwoord vergeten: verkeerde code", "Forgot password: wrong code",
                                "Passwort vergessen: falscher Code"};
constexpr Drietal LOG_HERSTELD{"Nieuw wachtwoord gekozen met de code per e-mail; aangemeld",
                               "New password chosen with the emailed code; signed in",
                               "Neues Passwort mit dem gemailten Code gewählt; angemeldet"};

// Used for the mail text and the answer only. The expiry test in wachtwoord_herstellen has its own
// 1800s, which is 30 times 60; the two have to change together.
constexpr int MINUTEN = 30;

// The state of one user in one database. The send times stay when the code is used up or
// discarded, so the hourly limit does not restart with each new code. No code means that there is
// nothing to redeem, whatever the other fields say.
struct Herstel {
    std::optional<std::string> code;
    std::chrono::steady_clock::time_point gemaakt{};
    std::uint32_t fout = 0;
    std::deque<std::chrono::steady_clock::time_point> verzonden;
};

// Guards the map and the entries in it. References such as h and it are used only while it is
// held.
std::mutex herstel_mutex;
std::unordered_map<std::string, Herstel>& codes() {
    static std::unordered_map<std::string, Herstel> m;
    return m;
}

// Uses the user's id and not the typed name, so "Jan" and "jan" share one code and one set of
// limits. The path keeps users with the same id in different databases apart.
std::string code_sleutel(const std::string& pad, std::int64_t id) { return pad + '\x01' + "#" + std::to_string(id); }

struct Gevonden {
    std::int64_t id;
    std::string naam, login, email;
};

Uitkomst<std::optional<Gevonden>> actieve_gebruiker(Db& db, const std::string& login) {
    auto s = db.prepare("SELECT GebruikerID, Naam, LoginNaam, Email FROM gebruikers "
                        "WHERE LoginNaam = ?1 COLLATE NOCASE AND IsActief = 1");
    if (!s) return fout(s.error());
    s->bind(1, login);
    auto r = s->stap();
    if (!r) return fout(r.error());
    // An inactive user gives the same empty result as an unknown name; a failed query is a
    // failure, so callers can tell the two apart.
    if (!*r) return std::optional<Gevonden>();
    return std::optional<Gevonden>(Gevonden{s->geheel(0), s->tekst(1), s->tekst(2), s->tekst(3)});
}

void alles_vervangen(std::string& s, std::string_view wat, std::string_view door) {
    // An empty search text is found at every position, so without this return the loop would not
    // end.
    if (wat.empty()) return;
    // The search goes on after the inserted text, so the loop ends even if door contains wat.
    for (std::size_t p = s.find(wat); p != std::string::npos; p = s.find(wat, p + door.size())) s.replace(p, wat.size(), door);
}

}  // namespace

Uitkomst<std::uint32_t> uniform_getal(std::uint32_t grens) {
    // Rejection sampling: the top slice of 32-bit values that does not fill a whole round
    // of `grens` is drawn again, so every result is equally likely.
    const std::uint64_t bereik = std::uint64_t{1} << 32;
    // For grens 1000000: 4294967296 % 1000000 is 967296, so bruikbaar is 4294000000 and a draw
    // from there up is repeated. The sum needs 64 bits because 2^32 does not fit in 32. grens must
    // be above 0, since it is the divisor.
    const std::uint64_t bruikbaar = bereik - bereik % grens;
    for (;;) {
        std::uint8_t b[4];
        if (!willekeurige_bytes(b)) return fout("geen willekeur beschikbaar");
        std::uint32_t n = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
        if (n < bruikbaar) return n % grens;
    }
}

std::string adres_maskeren(std::string_view a) {
    auto at = a.find('@');
    if (at == std::string_view::npos) return "•••";
    // With "jan" before the @ the result is "j•••" followed by the @ and the domain; with nothing
    // before it a dot takes the letter's place. utf8_volgende moves i past one whole character, so
    // a first letter of several bytes is not cut in half.
    std::string eerste = "•";
    if (at > 0) {
        std::size_t i = 0;
        utf8_volgende(a, i);
        eerste = std::string(a.substr(0, i));
    }
    return eerste + "•••" + std::string(a.substr(at));
}

Uitkomst<VoorbereideHerstelmail> wachtwoord_vergeten(const Klok& klok, Db& db, const std::string& pad,
                                                     const Aanroeper& wie, const Json& args) {
    const std::string login(witruimte_bijknippen(tekst_arg(args, "loginNaam")));
    if (login.empty()) return fout(std::string(tekst(VUL_LOGIN)));
    auto g = actieve_gebruiker(db, login);
    if (!g) return fout(g.error());
    if (!*g || (*g)->email.empty()) {
        // Logged under the typed name, since there may be no user record to take a name from.
        logboek_schrijven(db, login, wie.naam, tekst(LOG_GEEN_ADRES));
        return fout(std::string(tekst(GEEN_ADRES)));
    }
    const Gevonden& gebruiker = **g;
    const std::string sleutel = code_sleutel(pad, gebruiker.id);
    {
        const auto nu = klok.nu_monotoon();
        std::lock_guard l(herstel_mutex);
        // Creates the entry at a first request. verzonden runs from oldest to newest, so dropping
        // old times from the front leaves exactly those of the past hour.
        auto& h = codes()[sleutel];
        while (!h.verzonden.empty() && nu - h.verzonden.front() >= 3600s) h.verzonden.pop_front();
        if (!h.verzonden.empty() && nu - h.verzonden.back() < 60s) return fout(std::string(tekst(NET_GEMAILD)));
        // With mails sent at minutes 0, 10, 20, 30 and 40, a request at minute 50 is refused; at
        // minute 60 the first has been dropped and a new one passes.
        if (h.verzonden.size() >= 5) return fout(std::string(tekst(VIJF_PER_UUR)));
        // Recorded before the mail goes out, so a second request that arrives during delivery
        // already meets the one-minute limit. wachtwoord_vergeten_afronden takes it back if
        // delivery fails.
        h.verzonden.push_back(nu);
    }
    char code[8];
    auto getal = uniform_getal(1000000);
    if (!getal) willekeur(1);  // without a random source the program stops with that text
    // Leading zeros are kept: 42 becomes "000042". Six digits and the closing zero byte fit in the
    // eight bytes.
    std::snprintf(code, sizeof code, "%06u", *getal);

    std::string bedrijf;
    // The company name is only an addition to the mail; if the query fails or finds nothing, the
    // login name stands alone.
    if (auto s = db.prepare("SELECT IFNULL(CompanyName, '') FROM company ORDER BY CompanyID LIMIT 1"))
        if (auto r = s->stap(); r && *r) bedrijf = s->tekst(0);
    std::string w = gebruiker.login + (bedrijf.empty() ? "" : " (" + bedrijf + ")");
    VoorbereideHerstelmail m;
    m.aan = gebruiker.email;
    m.code = code;
    m.sleutel = sleutel;
    m.naam = gebruiker.naam;
    m.onderwerp = tekst_format(ONDERWERP, {{"c", m.code}});
    // The names come from users and workstations and are escaped because they end up in HTML; the
    // code consists of digits only. At this point the code is held only in m, so it cannot be
    // redeemed yet and an earlier code still works.
    m.html = "<p>" + tekst_format(GROET, {{"n", html_escape(gebruiker.naam)}}) + "</p><p>" +
             tekst_format(INTRO, {{"pc", html_escape(wie.naam)}, {"w", html_escape(w)}}) +
             "</p><p><b>" + m.code + "</b></p><p>" + tekst_format(UITLEG, {{"m", std::to_string(MINUTEN)}}) +
             "</p><p>" + std::string(tekst(AFSLUITING)) + "</p>";
    return m;
}

Uitkomst<Json> wachtwoord_vergeten_afronden(const Klok& klok, Db& db, const Aanroeper& wie,
                                            const VoorbereideHerstelmail& mail,
                                            const std::optional<std::string>& afleverfout) {
    const std::string gemaskeerd = adres_maskeren(mail.aan);
    if (afleverfout) {
        {
            std::lock_guard l(herstel_mutex);
            auto& h = codes()[mail.sleutel];
            if (!h.verzonden.empty()) h.verzonden.pop_back();  // a mail that did not go out does not count
        }
        std::string f = *afleverfout;
        // A mail server often repeats the recipient in its error text, so the full address is
        // masked before the text reaches the log and the caller. An earlier code is left as it
        // was.
        alles_vervangen(f, mail.aan, gemaskeerd);
        logboek_schrijven(db, mail.naam, wie.naam, tekst_format(LOG_MAIL_MISLUKT, {{"f", f}}));
        return fout(f);
    }
    {
        std::lock_guard l(herstel_mutex);
        auto& h = codes()[mail.sleutel];
        // The new code replaces the former one, so only the latest mail works. The time and the
        // wrong attempts are reset along with it: the 30 minutes run from here, after delivery,
        // and not from the request.
        h.code = mail.code;
        h.gemaakt = klok.nu_monotoon();
        h.fout = 0;
    }
    logboek_schrijven(db, mail.naam, wie.naam, tekst_format(LOG_GEMAILD, {{"a", gemaskeerd}}));
    // The answer holds the masked address and the duration, never the code itself.
    return Json{{"naar", gemaskeerd}, {"minuten", MINUTEN}};
}

Uitkomst<Json> wachtwoord_vergeten_opdracht(const Klok& klok, const OnderSlot& slot, const std::string& pad,
                                            const Aanroeper& wie, const Json& args) {
    // Starts as a failure because the slot's step fills it in. After each slot comes first the
    // lock's failure and then, where the step has one, its own result.
    Uitkomst<VoorbereideHerstelmail> voor = fout(std::string());
    if (auto s = slot([&](Db& db) { voor = wachtwoord_vergeten(klok, db, pad, wie,
        args); }); !s) return fout(s.error());
    if (!voor) return fout(voor.error());
    UitgaandeMail mail;
    if (auto s = slot([&](Db& db) { mail = systeemmail_opbouwen(db, voor->aan, voor->onderwerp, voor->html); }); !s)
        return fout(s.error());
    // Delivery waits on the network: no lock is held meanwhile.
    const auto afgeleverd = mail_afleveren(mail);
    std::optional<std::string> afleverfout;
    if (!afgeleverd) afleverfout = afgeleverd.error();
    // Written for failed deliveries as well, with the error text, before the outcome is settled in
    // the next step.
    if (auto s = slot([&](Db& db) { emaillog_schrijven(db, mail, afleverfout, wie.naam); }); !s)
        return fout(s.error());
    Uitkomst<Json> uit = Json();
    if (auto s = slot([&](Db& db) { uit = wachtwoord_vergeten_afronden(klok, db, wie, *voor, afleverfout); }); !s)
        return fout(s.error());
    return uit;
}

Uitkomst<Json> wachtwoord_herstellen(const Klok& klok, const OnderSlot& slot, const std::string& pad,
                                     const Aanroeper& wie, const Json& args) {
    const std::string login(witruimte_bijknippen(tekst_arg(args, "loginNaam")));
    std::string cijfers;
    // Keeps only the digits, so a code typed or pasted as "123 456" is compared as "123456".
    for (char c : tekst_arg(args, "code"))
        if (c >= '0' && c <= '9') cijfers += c;
    const std::string nieuw = tekst_arg(args, "nieuw");

    Uitkomst<std::optional<Gevonden>> g = fout(std::string());
    if (auto s = slot([&](Db& db) { g = actieve_gebruiker(db, login); }); !s) return fout(s.error());
    if (!g) return fout(g.error());
    // An unknown or inactive login gets the same message as a user without a valid code.
    if (!*g) return fout(std::string(tekst(VERLOPEN)));
    const Gevonden gebruiker = **g;
    const std::string sleutel = code_sleutel(pad, gebruiker.id);

    enum { verlopen, fout_code, te_vaak, goed } uitslag;
    {
        const auto nu = klok.nu_monotoon();
        std::lock_guard l(herstel_mutex);
        auto it = codes().find(sleutel);
        // The order matters: the code has to be present before its age is tested and it is
        // compared. A correct code that is too old is therefore still refused, and removed.
        if (it == codes().end() || !it->second.code) uitslag = verlopen;
        else if (it->second.fout >= 5 || nu - it->second.gemaakt > 1800s) {
            it->second.code.reset();
            uitslag = verlopen;
        } else if (cijfers != *it->second.code) {
            // fout is tested before it is raised: with 4 earlier mistakes this is the fifth, which
            // discards the code. From then on even the right digits give VERLOPEN until a new code
            // is mailed.
            const bool vijfde = it->second.fout == 4;
            ++it->second.fout;
            if (vijfde) it->second.code.reset();
            uitslag = vijfde ? te_vaak : fout_code;
        } else {
            // The code stays in place for now, so a new password that fails the requirements below
            // does not cost the user the code.
            uitslag = goed;
        }
    }
    if (uitslag == verlopen) return fout(std::string(tekst(VERLOPEN)));
    if (uitslag != goed) {
        (void)slot([&](Db& db) { logboek_schrijven(db, gebruiker.naam, wie.naam, tekst(LOG_CODE_FOUT)); });
        return fout(std::string(tekst(uitslag == te_vaak ? CODE_TE_VAAK : CODE_FOUT)));
    }
    // Comes after the code check, and before the code is used up.
    if (auto m = wachtwoord_eisen(nieuw)) return fout(*m);
    {
        std::lock_guard l(herstel_mutex);
        auto it = codes().find(sleutel);
        // The mutex was released after the first check, so another request may have used the code
        // since. Of two requests with the same code, only the one that finds it here goes on.
        if (it == codes().end() || !it->second.code) return fout(std::string(tekst(VERLOPEN)));
        it->second.code.reset();
    }
    // The slow hash runs without the state lock or herstel_mutex. The code is already spent by
    // now, so if the write fails the user needs a new one.
    const std::string hash = wachtwoord_hashen(nieuw);
    Uitkomst<Json> uit = Json();
    if (auto s = slot([&](Db& db) {
            // MoetWijzigen goes to 0 because the user has just chosen this password, and the
            // sign-in time is set because this opdracht also signs the session in.
            if (auto u = db.uitvoeren("UPDATE gebruikers SET Wachtwoord = ?1, MoetWijzigen = 0, "
                                      "LaatstAangemeld = datetime('now', 'localtime') WHERE GebruikerID = ?2",
                                      hash, gebruiker.id);
                !u)
                return void(uit = fout(u.error()));
            // Removes the failed sign-ins counted under the typed login name. This and the sign-in
            // follow only after the UPDATE succeeded, and the answer is built last so that it
            // shows the new sign-in.
            fouten_wissen(aanmeld_sleutel(pad, login));
            logboek_schrijven(db, gebruiker.naam, wie.naam, tekst(LOG_HERSTELD));
            aanmelding_zetten(pad, wie.sessie, SessieGebruiker{gebruiker.naam, gebruiker.id});
            uit = aanmelding_antwoord(db, pad, wie);
        });
        !s)
        return fout(s.error());
    return uit;
}

}  // namespace vz
