// The vault's core: recovery codes, the sealed form, access per workstation, the automatic
// lock and the wrong-code wait, on their own (no opdracht around them).
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "aantekeningen/aantekeningkluis.h"
#include "aantekeningen/kluis_opdrachten.h"
#include "kern/taal.h"
#include "kluisomgeving.h"

using namespace vz;
using namespace vz::test;

namespace {

KluisSleutel nieuwe_sleutel() {
    KluisSleutel k;
    EXPECT_TRUE(willekeurige_bytes(k.bytes()));
    return k;
}

Beveiliging met_toegang(const char* json) {
    Beveiliging b;
    if (json) b.Toegang = Json::parse(json);
    return b;
}

// A sealed vault row in memory at a low round count.
struct Kluisrij {
    KluisSleutel sleutel = nieuwe_sleutel();
    Beveiliging b;
    Kluisrij(const std::string& code, const std::string& herstel) {
        b.Iteraties = 1000;
        b.Zout = Bytes(16, 1);
        b.HerstelZout = Bytes(16, 2);
        b.Sleutel = *kluis_inpakken(kluis_afleiden(code, *b.Zout, 1000), LABEL_SLEUTEL, sleutel);
        b.Herstel = *kluis_inpakken(kluis_afleiden(herstelcode_normaliseren(herstel), *b.HerstelZout, 1000),
                                    LABEL_HERSTEL, sleutel);
    }
};

const std::optional<std::string> GEEN;

}  // namespace

TEST(Herstelcode, FiveGroupsOfFourFromTheAlphabet) {
    std::set<std::string> gezien;
    for (int i = 0; i < 50; ++i) {
        auto c = herstelcode_maken();
        ASSERT_TRUE(c);
        EXPECT_EQ(c->size(), 24u);
        EXPECT_TRUE(std::regex_match(*c, std::regex("([A-HJKMNP-Z2-9]{4}-){4}[A-HJKMNP-Z2-9]{4}"))) << *c;
        gezien.insert(*c);
    }
    EXPECT_EQ(gezien.size(), 50u);
    // Byte 0 selects "A", byte 30 the last symbol, and 31 wraps round to "A" again.
    WillekeurVervangen vast([](std::span<std::uint8_t> b) {
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i == 1 ? 30 : i == 2 ? 31 : 0);
        return true;
    });
    EXPECT_EQ(herstelcode_maken().value(), "A9AA-AAAA-AAAA-AAAA-AAAA");
}

TEST(Herstelcode, WithoutRandomBytesNothingIsMade) {
    WillekeurVervangen kapot([](std::span<std::uint8_t>) { return false; });
    auto c = herstelcode_maken();
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error(), "geen willekeur beschikbaar");
}

TEST(Herstelcode, NormalisedToAsciiCapitalsAndDigits) {
    const std::pair<const char*, const char*> gevallen[] = {
        {"abcd-efgh-2345-6789-wxyz", "ABCDEFGH23456789WXYZ"},
        {" ABCD EFGH\t2345 ", "ABCDEFGH2345"},
        {"ÄBC-é-ß.1", "BC1"},
        {"", ""},
    };
    for (auto [in, uit] : gevallen) EXPECT_EQ(herstelcode_normaliseren(in), uit) << in;
}

TEST(Verzegeling, TwiceTheSameContentGivesTwoBlobsThatBothOpen) {
    const auto k = nieuwe_sleutel();
    auto a = aantekening_versleutelen(k, "Sessie", "Titel", "<p>tekst</p>");
    auto b = aantekening_versleutelen(k, "Sessie", "Titel", "<p>tekst</p>");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    for (const Bytes* blob : {&*a, &*b}) {
        auto open = aantekening_ontsleutelen(k, *blob);
        ASSERT_TRUE(open);
        EXPECT_EQ(open->soort, "Sessie");
        EXPECT_EQ(open->titel, "Titel");
        EXPECT_EQ(open->tekst, "<p>tekst</p>");
    }
    // The plaintext is the compact object {"s","t","x"}: 12 + plaintext + 16 bytes.
    EXPECT_EQ(a->size(), 12u + std::string(R"({"s":"Sessie","t":"Titel","x":"<p>tekst</p>"})").size() + 16u);
}

TEST(Verzegeling, EveryTextSurvivesTheRoundTrip) {
    const auto k = nieuwe_sleutel();
    const std::string lastig = std::string("\"quote\" \\ back\nline\ttab\x01\x1f ünï €𝄞 ") + "<p>&amp;</p>";
    std::array<std::uint8_t, 12> nonce{};
    nonce.fill(9);
    for (bool eigen_nonce : {false, true}) {
        auto blob = eigen_nonce ? aantekening_versleutelen(k, nonce, "Évaluatie", lastig, lastig + "x")
                                : aantekening_versleutelen(k, "Évaluatie", lastig, lastig + "x");
        ASSERT_TRUE(blob);
        auto open = aantekening_ontsleutelen(k, *blob);
        ASSERT_TRUE(open);
        EXPECT_EQ(open->soort, "Évaluatie");
        EXPECT_EQ(open->titel, lastig);
        EXPECT_EQ(open->tekst, lastig + "x");
        if (eigen_nonce) {
            EXPECT_TRUE(std::equal(nonce.begin(), nonce.end(), blob->begin()));
        }
    }
    // A byte that is no UTF-8 becomes U+FFFD: the plaintext stays valid JSON.
    auto blob = aantekening_versleutelen(k, "", "a\xff" "b", "");
    ASSERT_TRUE(blob);
    EXPECT_EQ(aantekening_ontsleutelen(k, *blob)->titel, "a\xEF\xBF\xBD" "b");
}

TEST(Verzegeling, ContentInAnotherJsonLayoutStillOpens) {
    // Another writer may order or space the members differently, or escape more: the general
    // reader takes over from the quick one.
    const auto k = nieuwe_sleutel();
    const std::string t = R"( { "x" : "\u00e9\ud834\udd1e\/", "t" : "T", "s" : 5 } )";
    auto blob = versleutelen(k.bytes(), bytes_van(LABEL_NOTITIE), bytes_van(t));
    ASSERT_TRUE(blob);
    auto open = aantekening_ontsleutelen(k, *blob);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->soort, "");
    EXPECT_EQ(open->titel, "T");
    EXPECT_EQ(open->tekst, "é𝄞/");
    auto geen_json = versleutelen(k.bytes(), bytes_van(LABEL_NOTITIE), bytes_van("geen json"));
    EXPECT_FALSE(aantekening_ontsleutelen(k, *geen_json));
    const std::string escapes = R"({"s":"a\"b\\c\u0041\ud834\udd1e","t":"","x":"\n"})";
    auto snel = aantekening_ontsleutelen(k, *versleutelen(k.bytes(), bytes_van(LABEL_NOTITIE), bytes_van(escapes)));
    ASSERT_TRUE(snel);
    EXPECT_EQ(snel->soort, "a\"b\\cA𝄞");
    EXPECT_EQ(snel->tekst, "\n");
}

TEST(Verzegeling, ShortWrongAndForeignBlobsNeverOpen) {
    const auto k = nieuwe_sleutel();
    auto blob = aantekening_versleutelen(k, "", "", "");
    ASSERT_TRUE(blob);
    EXPECT_FALSE(aantekening_ontsleutelen(k, std::span(*blob).first(27)));
    EXPECT_FALSE(aantekening_ontsleutelen(nieuwe_sleutel(), *blob));
    Bytes kapot = *blob;
    kapot[14] ^= 1;
    EXPECT_FALSE(aantekening_ontsleutelen(k, kapot));
    // A wrapped key is made under another label: it never opens as note content, nor a note
    // as a wrapped key, nor the code's wrap under the recovery label.
    const auto afgeleid = nieuwe_sleutel();
    auto ingepakt = kluis_inpakken(afgeleid, LABEL_SLEUTEL, k);
    ASSERT_TRUE(ingepakt);
    EXPECT_EQ(ingepakt->size(), 60u);
    EXPECT_TRUE(kluis_uitpakken(afgeleid, LABEL_SLEUTEL, *ingepakt));
    EXPECT_FALSE(kluis_uitpakken(afgeleid, LABEL_HERSTEL, *ingepakt));
    EXPECT_FALSE(aantekening_ontsleutelen(afgeleid, *ingepakt));
    EXPECT_EQ(LABEL_SLEUTEL.size(), 34u);
    EXPECT_EQ(LABEL_HERSTEL.size(), 34u);
    EXPECT_EQ(LABEL_NOTITIE.size(), 24u);
}

TEST(Verzegeling, SealingWithoutRandomBytesFails) {
    const auto k = nieuwe_sleutel();
    WillekeurVervangen kapot([](std::span<std::uint8_t>) { return false; });
    auto blob = aantekening_versleutelen(k, "a", "b", "c");
    ASSERT_FALSE(blob);
    EXPECT_EQ(blob.error(), "geen willekeur beschikbaar");
}

TEST(Verzegeling, ASealedRowWithoutAUsableKeyReadsAsLocked) {
    Kluisomgeving o;
    o.notities_maken(1, 0);
    const auto k = o.snelle_kluis("een goede code", "AAAA-BBBB-CCCC-DDDD-EEEE");
    auto lees = [&](const KluisSleutel* sleutel) {
        auto s = o.db().prepare("SELECT ID, Soort, Titel, Tekst, Geheim FROM aantekeningen");
        EXPECT_TRUE(s->stap().value_or(false));
        return met_taal(EN, [&] { return aantekening_rij_ontsleutelen(*s, 1, 4, sleutel); });
    };
    auto open = lees(&k);
    ASSERT_TRUE(open) << open.error();
    EXPECT_EQ(open->titel, "Titel 0");
    const auto ander = nieuwe_sleutel();
    for (const KluisSleutel* s : {static_cast<const KluisSleutel*>(nullptr), &ander}) {
        auto r = lees(s);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "The notes are locked. Enter the code to continue.");
    }
}

TEST(Verzegeling, RewritingASealedRowWithoutTheOldKeyStops) {
    Kluisomgeving o;
    o.notities_maken(2, 1);
    const auto k = o.snelle_kluis("een goede code", "AAAA-BBBB-CCCC-DDDD-EEEE");
    const auto nieuw = nieuwe_sleutel();
    auto r = aantekeningen_versleutelen(o.db(), nullptr, &nieuw);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "versleuteld zonder sleutel");
    auto fout_sleutel = nieuwe_sleutel();
    r = met_taal(EN, [&] { return aantekeningen_versleutelen(o.db(), &fout_sleutel, nullptr); });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "A note cannot be decrypted (damaged?).");
    r = aantekeningen_versleutelen(o.db(), &k, nullptr);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, 3);
    EXPECT_EQ(o.waarde("SELECT Tekst FROM aantekeningversies"), "<p>" + geheime_tekst(100) + "</p>");
}

TEST(KluisToegang, TheComputerAlwaysWorkstationsByTheList) {
    struct Geval {
        const char* toegang;
        const char* sessie;
        bool mag;
    } gevallen[] = {
        {nullptr, "venster", true},
        {"[]", "venster", true},
        {"[]", "systeem", true},
        {nullptr, "pc2:abc", true},
        {"[]", "pc2:abc", false},
        {R"([{"id":"pc3","naam":"PC3"}])", "pc2:abc", false},
        {R"([{"id":"pc3","naam":"PC3"},{"id":"pc2","naam":"PC2"}])", "pc2:abc", true},
        {R"([{"id":"PC2","naam":"PC2"}])", "pc2:abc", false},
        {R"(["pc2",{"id":2},{"naam":"pc2"}])", "pc2:abc", false},
        // A session that begins with ':' is no main computer: its workstation id is empty.
        {"[]", ":abc", false},
        {R"([{"id":"pc2"}])", "pc2:x:y", true},
    };
    for (const auto& g : gevallen) {
        EXPECT_EQ(kluis_toegang(met_toegang(g.toegang), Aanroeper{g.sessie, "x"}), g.mag)
            << (g.toegang ? g.toegang : "NULL") << " " << g.sessie;
    }
    EXPECT_FALSE(is_werkplek("venster"));
    EXPECT_TRUE(is_werkplek(":abc"));
}

TEST(KluisSleutels, IdleLongerThanTheLockTimeLocks) {
    const std::string pad = "/tmp/kluis-sleutels-test.sqlite";
    kluis_alles_sluiten(pad);
    Beveiliging b;
    b.Sleutel = Bytes(60, 0);
    b.Vergrendelen = 15;
    const auto k = nieuwe_sleutel();
    const KluisMoment t0 = std::chrono::hours(100);
    kluis_sleutel_bewaren(pad, HIER, k, t0);
    kluis_sleutel_bewaren(pad, TWEEDE, k, t0);
    // The second window keeps using the notes; the first does not.
    EXPECT_TRUE(kluis_sleutel_halen(b, pad, TWEEDE, t0 + std::chrono::minutes(10)));
    const auto grens = t0 + std::chrono::minutes(15);
    auto eigen = kluis_sleutel_halen(b, pad, HIER, grens);
    ASSERT_TRUE(eigen);
    EXPECT_TRUE(std::ranges::equal(eigen->bytes(), k.bytes()));
    // Exactly the lock time idle is not beyond it; a second more is.
    EXPECT_TRUE(kluis_sleutel_halen(b, pad, TWEEDE, t0 + std::chrono::minutes(25)));
    EXPECT_FALSE(kluis_sleutel_halen(b, pad, HIER, grens + std::chrono::minutes(15) + std::chrono::seconds(1)));
    EXPECT_TRUE(kluis_sleutel_halen(b, pad, TWEEDE, grens + std::chrono::minutes(15) + std::chrono::seconds(1)));
    // Not sealed: no key, whatever the table holds.
    EXPECT_FALSE(kluis_sleutel_halen(Beveiliging{}, pad, TWEEDE, grens));
    // A stored lock time below 1 counts as 1 minute.
    b.Vergrendelen = 0;
    const auto t1 = grens + std::chrono::hours(1);
    kluis_sleutel_bewaren(pad, HIER, k, t1);
    EXPECT_TRUE(kluis_sleutel_halen(b, pad, HIER, t1 + std::chrono::seconds(60)));
    EXPECT_FALSE(kluis_sleutel_halen(b, pad, HIER, t1 + std::chrono::seconds(121)));
    // Another database's entries are not touched.
    kluis_sleutel_bewaren(pad + "2", HIER, k, t1);
    kluis_alles_sluiten(pad);
    EXPECT_TRUE(kluis_sleutel_halen(b, pad + "2", HIER, t1));
    kluis_alles_sluiten(pad + "2");
    EXPECT_FALSE(kluis_sleutel_halen(b, pad + "2", HIER, t1));
}

// The sweep without a lookup: a key whose vault locked itself leaves memory once its database's
// lock time has passed, whether or not its session asks again; one in use stays. The lock time
// is the one its last lookup read (the longest that can be set until there was one).
TEST(KluisSleutels, DeVeegbeurtVergeetVerlopenSleutelsZonderOpvraging) {
    const std::string pad = "/tmp/kluis-vegen-test.sqlite";
    kluis_alles_sluiten(pad);
    kluis_alles_sluiten(pad + "2");
    Beveiliging kort;
    kort.Sleutel = Bytes(60, 0);
    kort.Vergrendelen = 5;
    const auto k = nieuwe_sleutel();
    const KluisMoment t0 = std::chrono::hours(200);
    kluis_verlopen_vergeten(std::chrono::hours(24 * 365 * 100));  // what earlier tests left
    const std::size_t voor = kluis_open_aantal();
    kluis_sleutel_bewaren(pad, HIER, k, t0);
    kluis_sleutel_bewaren(pad, TWEEDE, k, t0);
    kluis_sleutel_bewaren(pad + "2", HIER, k, t0);  // never looked up: 480 minutes at most
    ASSERT_TRUE(kluis_sleutel_halen(kort, pad, HIER, t0));
    ASSERT_TRUE(kluis_sleutel_halen(kort, pad, TWEEDE, t0 + std::chrono::minutes(4)));
    EXPECT_EQ(kluis_open_aantal(), voor + 3);
    kluis_verlopen_vergeten(t0 + std::chrono::minutes(5));
    EXPECT_EQ(kluis_open_aantal(), voor + 3) << "exactly the lock time is not past it";
    kluis_verlopen_vergeten(t0 + std::chrono::minutes(5) + std::chrono::seconds(1));
    EXPECT_EQ(kluis_open_aantal(), voor + 2) << "the first session's key went";
    kluis_verlopen_vergeten(t0 + std::chrono::minutes(9) + std::chrono::seconds(1));
    EXPECT_EQ(kluis_open_aantal(), voor + 1);
    kluis_verlopen_vergeten(t0 + std::chrono::minutes(480));
    EXPECT_EQ(kluis_open_aantal(), voor + 1);
    kluis_verlopen_vergeten(t0 + std::chrono::minutes(480) + std::chrono::seconds(1));
    EXPECT_EQ(kluis_open_aantal(), voor);
    // Gone means gone: a longer lock time afterwards does not bring it back.
    Beveiliging lang = kort;
    lang.Vergrendelen = 480;
    EXPECT_FALSE(kluis_sleutel_halen(lang, pad, HIER, t0 + std::chrono::minutes(6)));
}

// A lookup by one session takes every expired key of that database out of memory, not only
// its own: a session that never comes back must not keep its key. Seen from outside by a
// longer lock time afterwards, under which a key still held would count as open again.
TEST(KluisSleutels, ALookupDropsOtherSessionsExpiredKeys) {
    const std::string pad = "/tmp/kluis-verlopen-test.sqlite";
    const Aanroeper derde{"werkplek1:s", "Carla"};
    Beveiliging kort, lang;
    kort.Sleutel = lang.Sleutel = Bytes(60, 0);
    kort.Vergrendelen = 1;
    lang.Vergrendelen = 60;
    const auto k = nieuwe_sleutel();
    const KluisMoment t0 = std::chrono::hours(200);
    const auto later = t0 + std::chrono::minutes(2);
    struct Geval {
        const char* wat;
        bool opzoeken;        // the first window looks up under the short lock time at `later`
        std::string pad_twee; // the database of the second window's key
        bool over;            // the second window's key is still there under the long lock time
    };
    for (const Geval& g : {Geval{"nobody looked", false, pad, true}, Geval{"expired, same database", true, pad, false},
                           Geval{"expired, other database", true, pad + "2", true}}) {
        kluis_alles_sluiten(pad);
        kluis_alles_sluiten(pad + "2");
        kluis_sleutel_bewaren(g.pad_twee, TWEEDE, k, t0);
        kluis_sleutel_bewaren(pad, derde, k, later - std::chrono::seconds(30));  // not expired
        if (g.opzoeken) {
            EXPECT_FALSE(kluis_sleutel_halen(kort, pad, HIER, later)) << g.wat;
        }
        EXPECT_EQ(kluis_sleutel_halen(lang, g.pad_twee, TWEEDE, later).has_value(), g.over) << g.wat;
        EXPECT_TRUE(kluis_sleutel_halen(kort, pad, derde, later)) << g.wat;
    }
    kluis_alles_sluiten(pad);
    kluis_alles_sluiten(pad + "2");
}

TEST(KluisSleutels, TheClockCountsTimeAsleep) {
    // The moments come from CLOCK_BOOTTIME, which goes on while the computer sleeps: it is at
    // least as far as the steady clock, which stops then.
    const auto boot = kluis_nu(Klok{});
    const auto steady = std::chrono::steady_clock::now().time_since_epoch();
    EXPECT_GE(boot + std::chrono::milliseconds(50), steady);
}

TEST(FouteCode, FiveWrongCodesMakeTheNextWaitThirtySeconds) {
    const std::string pad = "/tmp/kluis-fouten-test.sqlite";
    kluis_fouten_vergeten(pad);
    Nepklok klok;
    const Kluisrij rij("een goede code", "AAAA-BBBB-CCCC-DDDD-EEEE");
    auto probeer = [&](const std::string& code) {
        return kluis_foute_code_rem(rij.b, pad, code, GEEN, klok.klok());
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(probeer("fout").error(), "Deze code klopt niet.");
    // A right code after four wrong ones opens at once and ends the series.
    auto k = probeer("een goede code");
    ASSERT_TRUE(k);
    EXPECT_TRUE(std::ranges::equal(k->bytes(), rij.sleutel.bytes()));
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(probeer("fout"));
    klok.verder(0.4);
    EXPECT_EQ(probeer("een goede code").error(), "Te vaak een verkeerde code. Probeer het over 30 seconden opnieuw.");
    klok.verder(10.1);
    EXPECT_EQ(met_taal(EN, [&] { return probeer("een goede code").error(); }),
              "Wrong code too many times. Try again in 20 seconds.");
    klok.verder(19.5);  // 30 s after the fifth
    EXPECT_TRUE(probeer("een goede code"));
    // The series was cleared: one wrong code now is the first of five again.
    EXPECT_EQ(probeer("fout").error(), "Deze code klopt niet.");
    EXPECT_EQ(probeer("fout").error(), "Deze code klopt niet.");
    // After the wait a wrong code counts as the first of a new series.
    for (int i = 0; i < 3; ++i) probeer("fout");
    klok.verder(30);
    EXPECT_EQ(probeer("fout").error(), "Deze code klopt niet.");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(probeer("fout").error(), "Deze code klopt niet.");
    EXPECT_EQ(probeer("fout").error(), "Deze code klopt niet.");
    EXPECT_NE(probeer("een goede code").error().find("Te vaak"), std::string::npos);
    kluis_fouten_vergeten(pad);
}

TEST(FouteCode, TheRecoveryCodeIsReadLeniently) {
    const std::string pad = "/tmp/kluis-herstel-test.sqlite";
    kluis_fouten_vergeten(pad);
    Nepklok klok;
    const Kluisrij rij("een goede code", "ABCD-EFGH-JK23-4567-89MN");
    auto herstel = [&](const std::string& h) {
        return kluis_foute_code_rem(rij.b, pad, GEEN, h, klok.klok());
    };
    for (const char* goed : {"ABCD-EFGH-JK23-4567-89MN", "abcd-efgh-jk23-4567-89mn", "ABCDEFGHJK23456789MN",
                             "abcd efgh jk23 4567 89mn"})
        EXPECT_TRUE(herstel(goed)) << goed;
    auto r = met_taal(DE, [&] { return herstel("ABCD-EFGH-JK23-4567-89MO"); });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Dieser Wiederherstellungscode ist nicht korrekt.");
    // A vault without a recovery wrap refuses every recovery code as wrong.
    Beveiliging zonder = rij.b;
    zonder.Herstel.reset();
    EXPECT_EQ(kluis_foute_code_rem(zonder, pad, GEEN, "ABCD-EFGH-JK23-4567-89MN", klok.klok()).error(),
              "Deze herstelcode klopt niet.");
    kluis_fouten_vergeten(pad);
}
