// The mail settings: the default row, the check of typed settings, the address test, the
// SMTP password in the credential store and the sender of a mail.
#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "kern/taal.h"
#include "mail/instellingen.h"
#include "geheimdienst.h"
#include "gereedschap.h"
#include "omgeving.h"
#include "sleutelring.h"

namespace vz {
namespace {

using test::PriveSleutelbos;
// The file store, for the tests that never reach a password.
const Sleutelbos BESTAND{SleutelbosSoort::bestand};
// A new database with its settings row made.
struct TestDb : test::TestDb {
    TestDb() {
        auto m = mail_instellingen_lezen(db);
        if (!m) ADD_FAILURE() << m.error();
    }
};

Json opslaan(const Sleutelbos& bos, Db& db, Json args) {
    auto r = met_taal(EN, [&] { return mail_instellingen_opslaan(db, bos, args); });
    return r ? *r : Json(r.error());
}

// The password as an opdracht reads it: from the store before the lock, then under it.
Uitkomst<std::optional<std::string>> wachtwoord_lezen(Db& db, const Sleutelbos& bos, const MailInstellingen& m) {
    auto v = smtp_wachtwoord_voorlezen(db, bos);
    if (!v) return fout(v.error());
    return smtp_wachtwoord_lezen(db, *v, m);
}

Json smtp_args(std::string host, std::string gebruiker, std::string wachtwoord = "") {
    Json a{{"methode", "smtp"}, {"host", host}, {"poort", 587}, {"gebruiker", gebruiker}};
    if (!wachtwoord.empty()) a["wachtwoord"] = wachtwoord;
    return a;
}

std::optional<std::string> bewaard(const Sleutelbos& bos, const std::string& doel) {
    auto r = sleutelbos_lezen(bos, doel);
    EXPECT_TRUE(r) << r.error();
    return r ? *r : std::nullopt;
}

TEST(MailInstellingen, LegeTabelKrijgtDeStandaardrij) {
    test::TestDb t;
    auto a = mail_instellingen(t.db, *smtp_wachtwoord_voorlezen(t.db, BESTAND), std::nullopt);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["methode"], "veldorix");
    EXPECT_EQ((*a)["poort"], 587);
    EXPECT_EQ((*a)["ssl"], true);
    EXPECT_EQ((*a)["bedrijfAfzender"], true);
    EXPECT_EQ((*a)["kopie"], false);
    EXPECT_EQ((*a)["via"], "VELDORIX");
    EXPECT_EQ(t.tekst("SELECT ProviderSelection || '|' || SmtpPort || '|' || EmailUseSSL || '|' || "
                      "IsUseCompanyAfzender || '|' || EmailUseAutomaticMode || '|' || quote(SmtpHost) FROM email"),
              "5|587|1|1|1|''");
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM email"), "1");
}

TEST(MailInstellingen, OvergenomenTabelMetVreemdeKolommen) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    // Column names that need quoting stay names, never SQL.
    ASSERT_TRUE(db->exec("CREATE TABLE email (SmtpHost varchar(250) NOT NULL, SmtpPort INTEGER NOT NULL, "
                         "SmtpUser varchar(250) NOT NULL, SmtpPassword varchar(250) NOT NULL, EmailUseSSL BOOLEAN "
                         "NOT NULL, EmailUseAutomaticMode BOOLEAN NOT NULL, Extra TEXT NOT NULL, \"Raar\"\"; DROP\" "
                         "INTEGER NOT NULL, ProviderSelection INTEGER NOT NULL, AfzenderEmailAdres varchar(250) NOT "
                         "NULL, AfzenderNaam varchar(250) NOT NULL, IsUseCompanyAfzender BOOLEAN NOT NULL, "
                         "IsSendCopyToSelf BOOLEAN NOT NULL, IsSendCopyToSelfEmailAddress varchar(250) NOT NULL)"));
    db->schema_vergrendelen();
    auto m = mail_instellingen_lezen(*db);
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->methode, 5);
    auto s = db->prepare("SELECT EmailUseAutomaticMode, quote(Extra), \"Raar\"\"; DROP\", SmtpPort FROM email");
    ASSERT_TRUE(s && *s->stap());
    EXPECT_EQ(s->geheel(0), 1);
    EXPECT_EQ(s->tekst(1), "''");
    EXPECT_EQ(s->geheel(2), 0);
    EXPECT_EQ(s->geheel(3), 587);
}

TEST(MailInstellingen, EmailadresGeldig) {
    const struct {
        const char* adres;
        bool geldig;
    } gevallen[] = {
        {"a@b.nl", true},        {"a@b@c.nl", true},      {"a@b.c", true},         {"@b.nl", false},
        {"a@.nl", false},        {"a@b.nl.", false},      {"a b@c.nl", false},     {"a\t@b.nl", false},
        {"a\xC2\xA0@b.nl", false}, {"a;b@c.nl", false},   {"a,b@c.nl", false},     {"<a@b.nl>", false},
        {"\"a\"@b.nl", false},   {"ab.nl", false},        {"a@bnl", false},        {" a@b.nl", false},
    };
    for (const auto& g : gevallen) EXPECT_EQ(emailadres_geldig(g.adres), g.geldig) << g.adres;
}

TEST(MailInstellingen, OpslaanControleert) {
    PriveSleutelbos sb;
    const struct {
        Json args;
        std::string fout;  // '' when saved
    } gevallen[] = {
        {{{"methode", "smtp"}, {"host", "mail.example.nl"}, {"poort", 70000}},
         "The port is a number: usually 587 (STARTTLS) or 465 (SSL)."},
        {{{"methode", "smtp"}, {"host", "mail.example.nl"}, {"poort", 0}},
         "The port is a number: usually 587 (STARTTLS) or 465 (SSL)."},
        {{{"methode", "smtp"}, {"host", "mail example.nl"}, {"poort", 587}},
         "Enter the name of the mail server (such as smtp.example.com), without spaces."},
        {{{"methode", "smtp"}, {"host", ""}, {"poort", 587}},
         "Enter the name of the mail server (such as smtp.example.com), without spaces."},
        {{{"methode", "veldorix"}, {"host", "mail example.nl"}}, ""},
        {{{"methode", "veldorix"}, {"afzenderEmail", "<a@b.nl>"}},
         "<a@b.nl> is not a valid email address (the sender address)."},
        {{{"methode", "veldorix"}, {"afzenderEmail", "a@bnl"}},
         "a@bnl is not a valid email address (the sender address)."},
        {{{"methode", "veldorix"}, {"kopie", false}, {"kopieAdres", "x@y"}},
         "x@y is not a valid email address (the address for the copy)."},
    };
    for (const auto& g : gevallen) {
        TestDb t;
        const std::string voor = t.tekst("SELECT quote(SmtpHost) || ProviderSelection FROM email");
        auto a = opslaan(sb.bos, t.db, g.args);
        if (g.fout.empty()) {
            EXPECT_TRUE(a.is_object()) << g.args.dump() << ": " << a.dump();
        } else {
            EXPECT_EQ(a, g.fout) << g.args.dump();
            EXPECT_EQ(t.tekst("SELECT quote(SmtpHost) || ProviderSelection FROM email"), voor);
        }
    }
}

TEST(MailInstellingen, MethodeEnPoort) {
    PriveSleutelbos sb;
    TestDb t;
    // "mailprogramma" keeps a legacy value, and turns 1 or 5 into 0.
    for (auto [oud, nieuw] : {std::pair{2, 2}, std::pair{1, 0}, std::pair{5, 0}, std::pair{7, 7}}) {
        ASSERT_TRUE(t.db.uitvoeren("UPDATE email SET ProviderSelection = ?1", oud));
        auto a = opslaan(sb.bos, t.db, {{"methode", "mailprogramma"}});
        ASSERT_TRUE(a.is_object()) << a.dump();
        EXPECT_EQ(a["methode"], "mailprogramma");
        EXPECT_EQ(t.tekst("SELECT ProviderSelection FROM email"), std::to_string(nieuw)) << oud;
    }
    const struct {
        Json poort;
        std::string opgeslagen;
    } poorten[] = {{"587 ", "587"}, {"abc", "587"}, {"+465", "465"}, {"", "587"}, {25, "25"}, {587.5, "587"},
                   {nullptr, "587"}};
    for (const auto& p : poorten) {
        Json a = smtp_args("mail.example.nl", "");
        a["poort"] = p.poort;
        auto r = opslaan(sb.bos, t.db, a);
        ASSERT_TRUE(r.is_object()) << p.poort.dump() << r.dump();
        EXPECT_EQ(t.tekst("SELECT SmtpPort FROM email"), p.opgeslagen) << p.poort.dump();
    }
}

// The password's round on whichever store is chosen.
void wachtwoord_rondgang(const Sleutelbos& bos) {
    TestDb t;
    const std::string doel = "VELDORIX ZEV SMTP info@mail.example.nl";
    auto a = opslaan(bos, t.db, smtp_args(" Mail.Example.NL ", " info ", "geheim 1"));
    ASSERT_TRUE(a.is_object()) << a.dump();
    EXPECT_EQ(a["wachtwoordBewaard"], true);
    EXPECT_EQ(bewaard(bos, doel), "geheim 1");
    EXPECT_EQ(a.dump().find("geheim"), std::string::npos);  // never shown

    // Same user and host without a typed password: kept.
    a = opslaan(bos, t.db, smtp_args("mail.example.nl", "info"));
    EXPECT_EQ(a["wachtwoordBewaard"], true);

    // Only the user name changes: the password does not carry over, the old entry goes.
    a = opslaan(bos, t.db, smtp_args("mail.example.nl", "post"));
    EXPECT_EQ(a["wachtwoordBewaard"], false);
    EXPECT_EQ(bewaard(bos, doel), std::nullopt);

    // A password typed with the mail service is not stored and leaves the column alone.
    ASSERT_TRUE(t.db.exec("UPDATE email SET SmtpPassword = 'oud'"));
    a = opslaan(bos, t.db, {{"methode", "veldorix"}, {"host", "mail.example.nl"}, {"gebruiker", "post"},
                       {"wachtwoord", "nieuw"}});
    ASSERT_TRUE(a.is_object()) << a.dump();
    EXPECT_EQ(bewaard(bos, "VELDORIX ZEV SMTP post@mail.example.nl"), std::nullopt);
    EXPECT_EQ(t.tekst("SELECT SmtpPassword FROM email"), "oud");
}

TEST(MailInstellingen, WachtwoordInHetBestand) {
    PriveSleutelbos sb;
    wachtwoord_rondgang(sb.bos);
}

TEST(MailInstellingen, WachtwoordInDeSecretService) {
    PriveSleutelring ring;
    VZ_VEREIST(ring.starten(), "dbus-daemon or gnome-keyring-daemon");
    const Sleutelbos bos{SleutelbosSoort::secret_service};
    VZ_VEREIST(sleutelring_klaar(bos), "a private keyring that answers");
    wachtwoord_rondgang(bos);
}

// Two saves side by side: one changes only the sender's name, the other types a new password.
// The first read the old password from the store before the second stored the new one; it
// never writes that back, so the password typed is the one kept, in the store and as read.
TEST(MailInstellingen, GetyptWachtwoordWintVanEenOpslagZonder) {
    NepGeheimdienst dienst;
    VZ_VEREIST(dienst.starten(), "dbus-daemon");
    const Sleutelbos bos{SleutelbosSoort::secret_service};
    const std::string doel = "VELDORIX ZEV SMTP info@mail.example.nl";
    TestDb t;
    ASSERT_TRUE(opslaan(bos, t.db, smtp_args("mail.example.nl", "info", "oud")).is_object());
    DatabaseStaat staat{t.pad.string(), std::move(t.db), {}, nullptr, {}};

    // The first save's read of the password answers late, with the old one.
    dienst.lezen_vasthouden([&, n = 0](const std::string& d) mutable { return d == doel && n++ == 0; });
    auto naam = smtp_args("mail.example.nl", "info");
    naam["afzenderNaam"] = "Bakkerij";
    auto zonder = std::async(std::launch::async, [&] { return mail_instellingen_opslaan(staat, bos, naam); });
    ASSERT_TRUE(dienst.wacht_op_vastgehouden(std::chrono::seconds(20))) << "the password was not read";
    auto met = mail_instellingen_opslaan(staat, bos, smtp_args("mail.example.nl", "info", "nieuw"));
    ASSERT_TRUE(met) << met.error();
    dienst.loslaten();
    auto z = zonder.get();
    ASSERT_TRUE(z) << z.error();
    EXPECT_EQ((*z)["afzenderNaam"], "Bakkerij");

    EXPECT_EQ(dienst.geheim(doel), "nieuw");
    auto m = mail_instellingen_lezen(staat.db);
    ASSERT_TRUE(m);
    auto w = wachtwoord_lezen(staat.db, bos, *m);
    ASSERT_TRUE(w) << w.error();
    EXPECT_EQ(*w, "nieuw");
}

// A keyring that hangs on the store of a typed password and carries it out after the save gave
// up (the service's time limit, here 300 ms): the save says it was not saved and changes nothing
// else, and once the program's watcher has looked after the late store, the keyring holds the
// old password again, which a read as after a restart finds beside the old settings.
TEST(MailInstellingen, EenTeLaatBewaardWachtwoordBlijftOnbewaard) {
    using namespace std::chrono_literals;
    NepGeheimdienst dienst;
    VZ_VEREIST(dienst.starten(), "dbus-daemon");
    const Sleutelbos bos{SleutelbosSoort::secret_service, 300ms};
    const std::string doel = "VELDORIX ZEV SMTP info@mail.example.nl";
    TestDb t;
    ASSERT_TRUE(opslaan(bos, t.db, smtp_args("mail.example.nl", "info", "oud")).is_object());
    dienst.vastlopen([&](const std::string& d, const std::string&) { return d == doel; });
    Json nieuw = smtp_args("mail.example.nl", "info", "nieuw");
    nieuw["poort"] = 465;
    EXPECT_EQ(opslaan(bos, t.db, nieuw), "Could not save to the credential store: the credential store did not answer.");
    dienst.loslaten();
    ASSERT_TRUE(sleutelbos_nakomers_afwachten(20s));
    EXPECT_EQ(dienst.geheim(doel), "oud");
    auto m = mail_instellingen_lezen(t.db);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->poort, 587);
    auto w = wachtwoord_lezen(t.db, bos, *m);
    ASSERT_TRUE(w) << w.error();
    EXPECT_EQ(*w, "oud");
}

TEST(MailInstellingen, OudWachtwoordVerhuistUitDeKolom) {
    PriveSleutelbos sb;
    TestDb t;
    ASSERT_TRUE(t.db.exec("UPDATE email SET ProviderSelection = 1, SmtpHost = ' MAIL.example.nl', "
                          "SmtpUser = 'info', SmtpPassword = 'legacy'"));
    auto m = mail_instellingen_lezen(t.db);
    ASSERT_TRUE(m);
    m->host = "mail.example.nl";
    auto w = wachtwoord_lezen(t.db, sb.bos, *m);
    ASSERT_TRUE(w) << w.error();
    EXPECT_EQ(*w, "legacy");
    EXPECT_EQ(bewaard(sb.bos, "VELDORIX ZEV SMTP info@mail.example.nl"), "legacy");
    EXPECT_EQ(t.tekst("SELECT quote(SmtpPassword) FROM email"), "''");

    // Another user name finds nothing in the column.
    ASSERT_TRUE(t.db.exec("UPDATE email SET SmtpPassword = 'legacy'"));
    m->gebruiker = "Info";
    w = wachtwoord_lezen(t.db, sb.bos, *m);
    ASSERT_TRUE(w);
    EXPECT_EQ(*w, std::nullopt);
    EXPECT_EQ(t.tekst("SELECT SmtpPassword FROM email"), "legacy");
}

TEST(MailInstellingen, KapotteSleutelbosLaatAllesStaan) {
    PriveSleutelbos sb;
    TestDb t;
    ASSERT_TRUE(t.db.exec("UPDATE email SET ProviderSelection = 1, SmtpHost = 'mail.example.nl', "
                          "SmtpUser = 'info', SmtpPassword = 'legacy'"));
    sb.stuk_maken();
    const std::string voor = t.tekst("SELECT SmtpHost || SmtpUser || SmtpPassword || ProviderSelection FROM email");
    auto a = opslaan(sb.bos, t.db, smtp_args("smtp.example.nl", "post", "nieuw"));
    ASSERT_TRUE(a.is_string()) << a.dump();
    EXPECT_EQ(a.get<std::string>().find("nieuw"), std::string::npos);
    EXPECT_EQ(t.tekst("SELECT SmtpHost || SmtpUser || SmtpPassword || ProviderSelection FROM email"), voor);
    // Reading fails too; the legacy column stays where it is.
    auto m = mail_instellingen_lezen(t.db);
    ASSERT_TRUE(m);
    EXPECT_FALSE(wachtwoord_lezen(t.db, sb.bos, *m));
    EXPECT_EQ(t.tekst("SELECT SmtpPassword FROM email"), "legacy");
}

TEST(MailInstellingen, AfzenderKiezen) {
    const struct {
        bool bedrijf;
        const char *eigen_naam, *eigen_email, *bedrijf_naam, *bedrijf_email, *naam, *email;
    } gevallen[] = {
        {true, "Eigen", "eigen@x.nl", "Bedrijf", "bedrijf@x.nl", "Bedrijf", "bedrijf@x.nl"},
        {true, "Eigen", "eigen@x.nl", "", "", "Eigen", "eigen@x.nl"},
        {false, "Eigen", "eigen@x.nl", "Bedrijf", "bedrijf@x.nl", "Eigen", "eigen@x.nl"},
        {false, "", "eigen@x.nl", "Bedrijf", "bedrijf@x.nl", "Bedrijf", "eigen@x.nl"},
        {false, "Eigen", "", "Bedrijf", "bedrijf@x.nl", "Bedrijf", "bedrijf@x.nl"},
        {false, "Eigen", "", "", "", "Eigen", ""},
    };
    for (const auto& g : gevallen) {
        MailInstellingen s;
        s.bedrijf_afzender = g.bedrijf;
        s.afzender_naam = g.eigen_naam;
        s.afzender_email = g.eigen_email;
        auto a = afzender_kiezen(s, g.bedrijf_naam, g.bedrijf_email);
        EXPECT_EQ(a.naam, g.naam) << g.bedrijf << g.eigen_naam << g.eigen_email;
        EXPECT_EQ(a.email, g.email) << g.bedrijf << g.eigen_naam << g.eigen_email;
    }
}

TEST(MailInstellingen, AfzenderVanHetBedrijfVanHetDocument) {
    PriveSleutelbos sb;
    TestDb t;
    ASSERT_TRUE(t.db.exec("PRAGMA foreign_keys = OFF; DELETE FROM companyemail; DELETE FROM company"));
    t.rij("company", {{"CompanyID", 3}, {"CompanyName", " Eerste BV "}});
    t.rij("company", {{"CompanyID", 8}, {"CompanyName", "Tweede BV"}});
    t.rij("companyemail", {{"CompanyID", 3}, {"AfzenderEmailNaam", ""}, {"AfzenderEmailAdres", "een@x.nl"}});
    t.rij("companyemail", {{"CompanyID", 8}, {"AfzenderEmailNaam", " Team Twee "}, {"AfzenderEmailAdres", "twee@x.nl"}});
    t.rij("companyemail", {{"CompanyID", 8}, {"AfzenderEmailNaam", "Later"}, {"AfzenderEmailAdres", "later@x.nl"}});
    t.rij("cards", {{"CardsHandle", 41}, {"CompanyID", 8}});
    auto a = mail_instellingen(t.db, *smtp_wachtwoord_voorlezen(t.db, sb.bos), 41);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["afzender"], Json({{"naam", "Team Twee"}, {"email", "twee@x.nl"}}));
    a = mail_instellingen(t.db, *smtp_wachtwoord_voorlezen(t.db, sb.bos), 999);
    EXPECT_EQ((*a)["afzender"], Json({{"naam", "Eerste BV"}, {"email", "een@x.nl"}}));
    EXPECT_EQ((*a)["bedrijven"].size(), 2u);
    EXPECT_EQ((*a)["bedrijven"][1], Json({{"id", 8}, {"bedrijf", "Tweede BV"}, {"naam", "Team Twee"},
                                          {"email", "twee@x.nl"}}));
    auto m = mail_instellingen_lezen(t.db);
    auto b = afzender_van_bedrijf(t.db, *m, 77);
    EXPECT_EQ(b.bedrijf, "Eerste BV");
    b = afzender_van_bedrijf(t.db, *m, 8);
    EXPECT_EQ(b.email, "twee@x.nl");
}

}  // namespace
}  // namespace vz
