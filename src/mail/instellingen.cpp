#include "mail/instellingen.h"

#include <charconv>
#include <limits>
#include <vector>

#include "db/hulp.h"
#include "kern/argumenten.h"
#include "kern/slot.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "mail/algemeen.h"
#include "platform/sleutelbos.h"

namespace vz {

namespace {

constexpr Drietal SERVERNAAM{"Vul de naam van de mailserver in (zoals smtp.example.com), zonder spaties.",
                             "Enter the name of the mail server (such as smtp.example.com), without spaces.",
                             "Geben Sie den Namen des Mailservers ein (z. B. smtp.example.com), ohne Leerzeichen."};
constexpr Drietal POORT{"De poort is een getal: meestal 587 (STARTTLS) of 465 (SSL).",
                        "The port is a number: usually 587 (STARTTLS) or 465 (SSL).",
                        "Der Port ist eine Zahl: meist 587 (STARTTLS) oder 465 (SSL)."};
constexpr Drietal ADRES_ONGELDIG{"{a} is geen geldig e-mailadres ({w}).", "{a} is not a valid email address ({w}).",
                                 "{a} ist keine gültige E-Mail-Adresse ({w})."};
constexpr Drietal HET_AFZENDERADRES{"het afzenderadres", "the sender address", "die Absenderadresse"};
constexpr Drietal HET_KOPIEADRES{"het adres voor de kopie", "the address for the copy", "die Adresse für die Kopie"};

std::string bijgeknipt(std::string_view s) { return std::string(witruimte_bijknippen(s)); }

// The default row names every column of the table as it stands (a taken-over table may
// hold more): known columns get their start value, other texts '' and the rest 0.
Uitkomst<void> standaardrij_invoegen(Db& db) {
    auto info = db.prepare("SELECT name, upper(IFNULL(type, '')) FROM pragma_table_info('email')");
    if (!info) return fout(info.error());
    std::string namen, vragen;
    std::vector<Json> waarden;
    for (;;) {
        auto r = info->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        std::string naam = info->tekst(0), soort = info->tekst(1);
        Json w = 0;
        if (naam == "SmtpPort") w = 587;
        else if (naam == "EmailUseSSL" || naam == "IsUseCompanyAfzender" || naam == "EmailUseAutomaticMode") w = 1;
        else if (naam == "ProviderSelection") w = 5;
        else if (soort.find("CHAR") != std::string::npos || soort.find("TEXT") != std::string::npos) w = "";
        if (!namen.empty()) namen += ", ", vragen += ", ";
        namen += sql_naam_quoten(naam);
        vragen += "?";
        waarden.push_back(std::move(w));
    }
    auto s = db.prepare("INSERT INTO email (" + namen + ") VALUES (" + vragen + ")");
    if (!s) return fout(s.error());
    for (std::size_t i = 0; i < waarden.size(); ++i) s->bind_json(static_cast<int>(i + 1), waarden[i]);
    return s->uitvoeren();
}

std::string kleine_letters_ascii(std::string_view s) {
    std::string uit(s);
    for (auto& c : uit)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return uit;
}

bool heeft_witruimte(std::string_view s) {
    for (std::size_t i = 0; i < s.size();)
        if (is_witruimte(utf8_volgende(s, i))) return true;
    return false;
}

std::string tekst_arg(const Json& args, const char* sleutel) {
    if (!args.is_object()) return "";
    auto it = args.find(sleutel);
    return it != args.end() && it->is_string() ? bijgeknipt(it->get_ref<const std::string&>()) : std::string();
}

bool vlag_arg(const Json& args, const char* sleutel, bool standaard) {
    if (!args.is_object()) return standaard;
    auto it = args.find(sleutel);
    return it != args.end() && it->is_boolean() ? it->get<bool>() : standaard;
}

std::int64_t poort_arg(const Json& args) {
    if (!args.is_object()) return 587;
    auto it = args.find("poort");
    if (it == args.end()) return 587;
    if (it->is_number_integer()) {
        if (it->is_number_unsigned() &&
            it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return 587;
        return it->get<std::int64_t>();
    }
    if (!it->is_string()) return 587;
    std::string_view t = witruimte_bijknippen(it->get_ref<const std::string&>());
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty() || t.front() == '+') return 587;
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size()) return 587;
    return v;
}

Json bedrijven_lijst(Db& db) {
    Json lijst = Json::array();
    auto s = db.prepare(
        "SELECT co.CompanyID, IFNULL(co.CompanyName, ''), IFNULL(ce.AfzenderEmailNaam, ''), "
        "IFNULL(ce.AfzenderEmailAdres, '') FROM company co LEFT JOIN companyemail ce ON ce.UniquePK = "
        "(SELECT MIN(UniquePK) FROM companyemail WHERE CompanyID = co.CompanyID) ORDER BY co.CompanyID");
    if (!s) return lijst;
    for (;;) {
        auto r = s->stap();
        if (!r) return Json::array();
        if (!*r) break;
        std::string bedrijf = bijgeknipt(s->tekst(1)), naam = bijgeknipt(s->tekst(2));
        lijst.push_back({{"id", s->geheel(0)},
                         {"bedrijf", bedrijf},
                         {"naam", naam.empty() ? bedrijf : naam},
                         {"email", bijgeknipt(s->tekst(3))}});
    }
    return lijst;
}

// The sender for the company that `keuze` picks (a query binding the handle or id as ?1,
// -1 without one), else the lowest company; no row or a failure is a company without data.
Afzender afzender_uit(Db& db, const MailInstellingen& m, std::string_view keuze, std::optional<std::int64_t> param) {
    std::string bedrijf, naam, email;
    auto s = db.prepare(
        "SELECT IFNULL(co.CompanyName, ''), IFNULL(ce.AfzenderEmailNaam, ''), IFNULL(ce.AfzenderEmailAdres, '') "
        "FROM company co LEFT JOIN companyemail ce ON ce.UniquePK = "
        "(SELECT MIN(UniquePK) FROM companyemail WHERE CompanyID = co.CompanyID) "
        "WHERE co.CompanyID = COALESCE((" + std::string(keuze) + "), (SELECT MIN(CompanyID) FROM company))");
    if (s) {
        s->bind(1, param.value_or(-1));
        if (auto r = s->stap(); r && *r) {
            bedrijf = bijgeknipt(s->tekst(0));
            naam = bijgeknipt(s->tekst(1));
            email = bijgeknipt(s->tekst(2));
        }
    }
    auto a = afzender_kiezen(m, naam.empty() ? bedrijf : naam, email);
    a.bedrijf = std::move(bedrijf);
    return a;
}

}  // namespace

Uitkomst<MailInstellingen> mail_instellingen_lezen(Db& db) {
    auto n = geheel_lezen(db, "SELECT COUNT(*) FROM email");
    if (!n) return fout(n.error());
    if (*n == 0)
        if (auto r = standaardrij_invoegen(db); !r) return fout(r.error());
    auto s = db.prepare(
        "SELECT IFNULL(ProviderSelection, ?1), IFNULL(SmtpHost, ''), IFNULL(SmtpPort, 0), IFNULL(SmtpUser, ''), "
        "IFNULL(EmailUseSSL, 1), IFNULL(AfzenderNaam, ''), IFNULL(AfzenderEmailAdres, ''), "
        "IFNULL(IsUseCompanyAfzender, 1), IFNULL(IsSendCopyToSelf, 0), IFNULL(IsSendCopyToSelfEmailAddress, '') "
        "FROM email LIMIT 1");
    if (!s) return fout(s.error());
    s->bind(1, std::int64_t{5});
    auto r = s->stap();
    if (!r) return fout(r.error());
    MailInstellingen m;
    if (!*r) return m;
    m.methode = s->geheel(0);
    m.host = s->tekst(1);
    m.poort = s->geheel(2);
    m.gebruiker = s->tekst(3);
    m.ssl = s->geheel(4) != 0;
    m.afzender_naam = s->tekst(5);
    m.afzender_email = s->tekst(6);
    m.bedrijf_afzender = s->geheel(7) != 0;
    m.kopie = s->geheel(8) != 0;
    m.kopie_adres = s->tekst(9);
    return m;
}

Uitkomst<MailInstellingen> mail_instellingen_controleren(Db& db, const Json& args) {
    auto oud = mail_instellingen_lezen(db);
    if (!oud) return fout(oud.error());
    MailInstellingen m = *oud;
    std::string methode;
    if (args.is_object() && args.contains("methode") && args["methode"].is_string())
        methode = args["methode"].get<std::string>();
    if (methode == "veldorix") m.methode = 5;
    else if (methode == "smtp") m.methode = 1;
    else if (m.methode == 1 || m.methode == 5) m.methode = 0;
    m.host = tekst_arg(args, "host");
    m.gebruiker = tekst_arg(args, "gebruiker");
    m.afzender_naam = tekst_arg(args, "afzenderNaam");
    m.afzender_email = tekst_arg(args, "afzenderEmail");
    m.kopie_adres = tekst_arg(args, "kopieAdres");
    m.poort = poort_arg(args);
    m.ssl = vlag_arg(args, "ssl", true);
    m.bedrijf_afzender = vlag_arg(args, "bedrijfAfzender", true);
    m.kopie = vlag_arg(args, "kopie", false);

    if (m.methode == 1) {
        if (m.host.empty() || heeft_witruimte(m.host)) return fout(std::string(tekst(SERVERNAAM)));
        if (m.poort < 1 || m.poort > 65535) return fout(std::string(tekst(POORT)));
    }
    if (!m.afzender_email.empty() && !emailadres_geldig(m.afzender_email))
        return fout(tekst_format(ADRES_ONGELDIG, {{"a", m.afzender_email}, {"w", std::string(tekst(HET_AFZENDERADRES))}}));
    if (!m.kopie_adres.empty() && !emailadres_geldig(m.kopie_adres))
        return fout(tekst_format(ADRES_ONGELDIG, {{"a", m.kopie_adres}, {"w", std::string(tekst(HET_KOPIEADRES))}}));
    return m;
}

bool emailadres_geldig(std::string_view a) {
    auto at = a.rfind('@');
    if (at == std::string_view::npos || at == 0) return false;
    std::string_view domein = a.substr(at + 1);
    if (domein.find('.') == std::string_view::npos || domein.front() == '.') return false;
    if (a.back() == '.') return false;
    for (std::size_t i = 0; i < a.size();) {
        char32_t c = utf8_volgende(a, i);
        if (is_witruimte(c) || c == '"' || c == ',' || c == ';' || c == '<' || c == '>') return false;
    }
    return true;
}

std::string smtp_sleutelnaam(const MailInstellingen& s) {
    return "VELDORIX ZEV SMTP " + bijgeknipt(s.gebruiker) + "@" + naar_kleine_letters(witruimte_bijknippen(s.host));
}

namespace {

// A password of an older version in the column, as the stored settings had it.
struct OudWachtwoord {
    std::string host, gebruiker, wachtwoord;
    bool eigen_server = false;
};

Uitkomst<std::optional<OudWachtwoord>> oud_wachtwoord_lezen(Db& db) {
    auto q = db.prepare(
        "SELECT IFNULL(SmtpHost, ''), IFNULL(SmtpUser, ''), IFNULL(SmtpPassword, ''), "
        "IFNULL(ProviderSelection, 5) = 1 FROM email LIMIT 1");
    if (!q) return fout(q.error());
    auto r = q->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<OudWachtwoord>();
    return std::optional<OudWachtwoord>(
        OudWachtwoord{bijgeknipt(q->tekst(0)), bijgeknipt(q->tekst(1)), q->tekst(2), q->geheel(3) != 0});
}

// The column's password when it belongs to the settings `s`: the same user and host as the
// credential store's target name has them (trimmed, the host in any case).
std::optional<std::string> oud_voor(const std::optional<OudWachtwoord>& oud, const MailInstellingen& s) {
    if (!oud || oud->wachtwoord.empty() || oud->gebruiker != bijgeknipt(s.gebruiker) ||
        kleine_letters_ascii(oud->host) != kleine_letters_ascii(bijgeknipt(s.host)))
        return std::nullopt;
    return oud->wachtwoord;
}

// The password a sign-in to the own server needs (the only one bulk mail sends with).
bool meldt_aan(const MailInstellingen& s) { return s.methode == 1 && !s.gebruiker.empty(); }

// The password typed with settings (a save's or a test's), if any.
std::optional<std::string> getypt_wachtwoord(const Json& args) {
    if (!args.is_object()) return std::nullopt;
    auto it = args.find("wachtwoord");
    if (it == args.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
    return it->get<std::string>();
}

// Moves the column's password of an older version into the store under the target name of
// `s`, once (sleutel_overnemen): only while the column still holds one that belongs to `s` and,
// with `eigen_server`, while the stored settings use the own server. Gives the password moved,
// or nothing (a save or another move came first). A store that refuses leaves it in the column,
// where it still serves (smtp_wachtwoord_lezen).
Uitkomst<std::optional<std::string>> oud_overnemen(DbToegang& db, const Sleutelbos& bos, const MailInstellingen& s,
                                                   bool eigen_server) {
    return sleutel_overnemen(
        bos, smtp_sleutelnaam(s),
        [&]() -> Uitkomst<std::optional<OudeSleutel>> {
            auto o = db.vergrendeld([](Db& d) { return oud_wachtwoord_lezen(d); });
            if (!o) return fout(o.error());
            if (!*o || (eigen_server && !(*o)->eigen_server)) return std::optional<OudeSleutel>();
            auto w = oud_voor(*o, s);
            if (!w) return std::optional<OudeSleutel>();
            return std::optional<OudeSleutel>(OudeSleutel{*w, *w});
        },
        [&](const std::string& kolom) {
            return db.vergrendeld([&](Db& d) -> Uitkomst<void> {
                auto u = d.uitvoeren("UPDATE email SET SmtpPassword = '' WHERE SmtpPassword = ?1", kolom);
                if (!u) return fout(u.error());
                return gelukt();
            });
        });
}

enum class Welke { opgeslagen, aanmelden, getypt };

// The password of the stored settings (`aanmelden`: only when they sign in to the own server),
// or of the settings typed in `getypt`. A password of an older version in the column moves into
// the store on the way the first time it is found while the own server is in use, unless a
// typed password takes its place.
Uitkomst<VoorgelezenSleutels> voorlezen(DbToegang& db, const Sleutelbos& bos, Welke welke, const Json* getypt) {
    std::optional<MailInstellingen> inst;
    std::optional<OudWachtwoord> oud;
    auto gelezen = db.vergrendeld([&](Db& d) -> Uitkomst<void> {
        if (welke == Welke::getypt) {
            // Typed settings that do not pass their check need no password: their save or test fails.
            if (auto t = mail_instellingen_controleren(d, *getypt)) inst = std::move(*t);
        } else {
            auto m = mail_instellingen_lezen(d);
            if (!m) return fout(m.error());
            if (welke == Welke::opgeslagen || meldt_aan(*m)) inst = std::move(*m);
        }
        auto o = oud_wachtwoord_lezen(d);
        if (!o) return fout(o.error());
        oud = std::move(*o);
        return gelukt();
    });
    if (!gelezen) return fout(gelezen.error());
    VoorgelezenSleutels vooraf;
    if (!inst || inst->host.empty()) return vooraf;
    const std::string doel = smtp_sleutelnaam(*inst);
    if (auto l = vooraf.lezen(bos, doel); !l) return fout(l.error());
    if (vooraf.geheim(doel) || (getypt && getypt_wachtwoord(*getypt)) || !oud || !oud->eigen_server ||
        !oud_voor(oud, *inst))
        return vooraf;
    if (auto verhuisd = oud_overnemen(db, bos, *inst, true); verhuisd && *verhuisd) vooraf.zetten(doel, std::move(*verhuisd));
    return vooraf;
}

}  // namespace

Uitkomst<VoorgelezenSleutels> smtp_wachtwoord_voorlezen(DbToegang db, const Sleutelbos& bos, const Json* getypt) {
    return voorlezen(db, bos, getypt ? Welke::getypt : Welke::opgeslagen, getypt);
}

Uitkomst<VoorgelezenSleutels> smtp_aanmeldwachtwoord_voorlezen(DbToegang db, const Sleutelbos& bos) {
    return voorlezen(db, bos, Welke::aanmelden, nullptr);
}

Uitkomst<std::optional<std::string>> smtp_wachtwoord_lezen(Db& db, const VoorgelezenSleutels& vooraf,
                                                           const MailInstellingen& s) {
    if (s.host.empty()) return std::optional<std::string>();
    if (auto bewaard = vooraf.geheim(smtp_sleutelnaam(s))) return bewaard;
    auto oud = oud_wachtwoord_lezen(db);
    if (!oud) return fout(oud.error());
    return oud_voor(*oud, s);
}

Afzender afzender_kiezen(const MailInstellingen& s, std::string_view bedrijf_naam, std::string_view bedrijf_email) {
    Afzender a;
    if (s.bedrijf_afzender || s.afzender_email.empty()) {
        a.naam = !bedrijf_naam.empty() ? std::string(bedrijf_naam) : s.afzender_naam;
        a.email = !bedrijf_email.empty() ? std::string(bedrijf_email) : s.afzender_email;
    } else {
        a.naam = !s.afzender_naam.empty() ? s.afzender_naam : std::string(bedrijf_naam);
        a.email = s.afzender_email;
    }
    return a;
}

Afzender afzender_van_document(Db& db, const MailInstellingen& s, std::optional<std::int64_t> cards_handle) {
    return afzender_uit(db, s, "SELECT CompanyID FROM cards WHERE CardsHandle = ?1", cards_handle);
}

Afzender afzender_van_bedrijf(Db& db, const MailInstellingen& s, std::optional<std::int64_t> bedrijf) {
    return afzender_uit(db, s, "SELECT CompanyID FROM company WHERE CompanyID = ?1", bedrijf);
}

Uitkomst<Json> mail_instellingen(Db& db, const VoorgelezenSleutels& vooraf, std::optional<std::int64_t> cards_handle) {
    auto m = mail_instellingen_lezen(db);
    if (!m) return fout(m.error());
    auto ww = smtp_wachtwoord_lezen(db, vooraf, *m);
    auto afz = afzender_van_document(db, *m, cards_handle);
    auto algemeen = algemene_documenten(db);
    return Json{{"methode", m->methode == 1 ? "smtp" : m->methode == 5 ? "veldorix" : "mailprogramma"},
                {"host", m->host},
                {"gebruiker", m->gebruiker},
                {"afzenderNaam", m->afzender_naam},
                {"afzenderEmail", m->afzender_email},
                {"kopieAdres", m->kopie_adres},
                {"poort", m->poort > 0 ? m->poort : 587},
                {"ssl", m->ssl},
                {"bedrijfAfzender", m->bedrijf_afzender},
                {"kopie", m->kopie},
                {"wachtwoordBewaard", ww && ww->has_value()},
                {"afzender", {{"naam", afz.naam}, {"email", afz.email}}},
                {"bedrijven", bedrijven_lijst(db)},
                {"via", m->methode == 5 ? "VELDORIX" : m->methode == 1 ? m->host : ""},
                {"algemeen", algemeen ? *algemeen : Json{{"documenten", Json::array()}, {"standaard", false}}}};
}

Uitkomst<Json> mail_instellingen_opslaan(DbToegang db, const Sleutelbos& bos, const Json& args) {
    // The password of the typed settings, read before the lock.
    auto vooraf = smtp_wachtwoord_voorlezen(db, bos, &args);
    if (!vooraf) return fout(vooraf.error());
    MailInstellingen oud, nieuw;
    const std::optional<std::string> getypt = getypt_wachtwoord(args);
    // Where the password of the new settings comes from when none is typed.
    bool in_de_sleutelbos = false, in_de_kolom = false;
    auto gelezen = db.vergrendeld([&](Db& d) -> Uitkomst<void> {
        auto o = mail_instellingen_lezen(d);
        if (!o) return fout(o.error());
        oud = std::move(*o);
        auto n = mail_instellingen_controleren(d, args);
        if (!n) return fout(n.error());
        nieuw = std::move(*n);
        if (getypt) return gelukt();
        in_de_sleutelbos = !nieuw.host.empty() && vooraf->geheim(smtp_sleutelnaam(nieuw)).has_value();
        if (in_de_sleutelbos) return gelukt();
        auto w = smtp_wachtwoord_lezen(d, *vooraf, nieuw);
        if (!w) return fout(w.error());
        in_de_kolom = w->has_value();
        return gelukt();
    });
    if (!gelezen) return fout(gelezen.error());
    // The column is only emptied when the store holds the password, so a password is never lost
    // by a save without a user name. The store is written without the state lock, under its
    // target's own lock, held until the column is emptied: the move of an older password takes
    // it too, and a password that another save typed meanwhile is never overwritten by one read
    // before it (a password already in the store is not written again).
    const bool aanmelden = nieuw.methode == 1 && !nieuw.gebruiker.empty();
    const std::string doel = smtp_sleutelnaam(nieuw);
    const bool bewaren = aanmelden && (getypt || in_de_sleutelbos || in_de_kolom);
    std::optional<SleutelDoelSlot> doelslot;
    if (aanmelden && getypt) {
        doelslot.emplace(doel);
        if (auto r = sleutelbos_bewaren(bos, doel, *getypt); !r) return fout(r.error());
        vooraf->zetten(doel, getypt);
    } else if (aanmelden && in_de_kolom) {
        auto verhuisd = oud_overnemen(db, bos, nieuw, false);
        if (!verhuisd) return fout(verhuisd.error());
        if (*verhuisd) vooraf->zetten(doel, std::move(*verhuisd));
    }
    auto opgeslagen = db.vergrendeld([&](Db& d) -> Uitkomst<void> {
        auto r = d.uitvoeren(
            "UPDATE email SET ProviderSelection = ?1, SmtpHost = ?2, SmtpPort = ?3, SmtpUser = ?4, EmailUseSSL = ?5, "
            "AfzenderNaam = ?6, AfzenderEmailAdres = ?7, IsUseCompanyAfzender = ?8, IsSendCopyToSelf = ?9, "
            "IsSendCopyToSelfEmailAddress = ?10, SmtpPassword = CASE WHEN ?11 THEN '' ELSE SmtpPassword END",
            nieuw.methode, nieuw.host, nieuw.poort, nieuw.gebruiker, nieuw.ssl, nieuw.afzender_naam,
            nieuw.afzender_email, nieuw.bedrijf_afzender, nieuw.kopie, nieuw.kopie_adres, bewaren);
        if (!r) return fout(r.error());
        return gelukt();
    });
    if (!opgeslagen) return fout(opgeslagen.error());
    doelslot.reset();
    if (!oud.host.empty() && smtp_sleutelnaam(oud) != doel) (void)sleutelbos_wissen(bos, smtp_sleutelnaam(oud));
    return db.vergrendeld(
        [&](Db& d) { return mail_instellingen(d, *vooraf, arg_geheel_getal_optie(args, "cardsHandle")); });
}

}  // namespace vz
