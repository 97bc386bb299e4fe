// The access-point client, the keys per company and the address book, against a stand-in
// on 127.0.0.1 and a real database.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "bedrijf/validators.h"
#include "kern/taal.h"
#include "nep_peppyrus.h"
#include "peppol/adresboek.h"
#include "peppol/peppol_client.h"
#include "peppol/peppol_sleutels.h"
#include "platform/sleutelbos.h"
#include "sleutelring.h"
#include "gereedschap.h"

namespace vz::test {
namespace {

using namespace std::chrono_literals;

// These messages are compared whole, so a change of wording in the program has to be made here as
// well.
const std::string GEEN_VERBINDING = "Er is geen verbinding met PEPPOL (Peppyrus). Probeer het later nog eens.";
const std::string GEWEIGERD = "PEPPOL weigert de PEPPOL-sleutel van Acme. Kijk die na bij Instellingen → PEPPOL.";
const std::string GEEN_VORM =
    "Dit lijkt geen PEPPOL-sleutel: kopieer de hele API-sleutel uit je account bij Peppyrus.";
const std::string ONBEKEND = "Peppyrus kent deze PEPPOL-sleutel niet. Kopieer hem opnieuw uit je account bij Peppyrus.";

// The address is read from the environment again at each call. Blanks around it and all slashes at
// its end are dropped, so that a path such as "/organization/info" can be joined on directly; a
// path like /v1 stays.
TEST(PeppolBasisadres, VanDeVariabeleOfIngebouwd) {
    struct Geval {
        // Without a value the variable is unset, which differs from set but empty; both must give
        // the built-in address.
        std::optional<std::string> waarde;
        std::string verwacht;
    } gevallen[] = {
        {"  http://127.0.0.1:8123//  ", "http://127.0.0.1:8123"},
        {"http://127.0.0.1:8123/v1/", "http://127.0.0.1:8123/v1"},
        {"   ", PEPPOL_STANDAARD_ADRES},
        {"", PEPPOL_STANDAARD_ADRES},
        {std::nullopt, PEPPOL_STANDAARD_ADRES},
    };
    for (const auto& g : gevallen) {
        // The last argument makes setenv overwrite, otherwise the value of the case before would
        // remain.
        if (g.waarde) ::setenv("VELDORIX_PEPPOL_URL", g.waarde->c_str(), 1);
        else ::unsetenv("VELDORIX_PEPPOL_URL");
        EXPECT_EQ(peppol_basisadres(), g.verwacht) << (g.waarde ? *g.waarde : "<unset>");
    }
    ::unsetenv("VELDORIX_PEPPOL_URL");
    // The key travels with the requests, so the built-in address has to be an encrypted one.
    EXPECT_TRUE(std::string_view(PEPPOL_STANDAARD_ADRES).starts_with("https://"));
    EXPECT_TRUE(std::string_view(PEPPOL_STANDAARD_ADRES).ends_with("/v1"));
    EXPECT_EQ(PeppolKlant::gewoon().verbinden, 10s);
    EXPECT_EQ(PeppolKlant::gewoon().totaal, 12s);
    EXPECT_EQ(PeppolKlant::versturen().totaal, 25s);
}

// The same request is tried with a good answer, with refusals and failures, and with two answers
// that carry no JSON. A reply below 400 counts as success here even when its body cannot be used.
TEST(PeppolVerzoek, AntwoordenEnFouten) {
    NepPeppyrus nep;
    PeppolOmgeving omgeving(nep.basis());
    // The blanks around the name show that peppol_veld trims, and the numeric VAT shows that it
    // reads text only.
    nep.organisaties[PEPPOLSLEUTEL] = {{"name", " Acme "}, {"VAT", 12}};
    // Short limits keep the time-out case quick: it ends after at most 600 ms instead of the 12
    // seconds of the usual client.
    const PeppolKlant kort{200ms, 600ms};

    auto a = peppol_verzoek(kort, PEPPOLSLEUTEL, "/organization/info");
    ASSERT_TRUE(a);
    EXPECT_EQ(peppol_veld(*a, "name"), "Acme");
    EXPECT_EQ(peppol_veld(*a, "VAT"), "");  // a number is no text
    EXPECT_EQ(nep.accepts.at(0), "application/json");

    struct Geval {
        const char* wat;
        int status;
        bool dicht, hangen;
        std::string melding;
    } gevallen[] = {
        {"401", 401, false, false, GEWEIGERD},
        {"403", 403, false, false, GEWEIGERD},
        {"404", 404, false, false, "PEPPOL (Peppyrus) gaf een fout (404) voor Acme. Probeer het later nog eens."},
        {"500", 500, false, false, "PEPPOL (Peppyrus) gaf een fout (500) voor Acme. Probeer het later nog eens."},
        {"refused", 0, true, false, GEEN_VERBINDING},
        {"time-out", 0, false, true, GEEN_VERBINDING},
    };
    for (const auto& g : gevallen) {
        nep.geforceerd = g.status;
        nep.hangen = g.hangen;
        // A port on which nothing listens makes the connection fail at once, unlike the hanging
        // case, where the server is reached but stays silent.
        const std::string adres = g.dicht ? "http://127.0.0.1:" + std::to_string(dichte_poort()) : nep.basis();
        ::setenv("VELDORIX_PEPPOL_URL", adres.c_str(), 1);
        auto f = peppol_verzoek(kort, PEPPOLSLEUTEL, "/organization/info");
        nep.hangen = false;
        ASSERT_FALSE(f) << g.wat;
        EXPECT_EQ(f.error().status, g.status) << g.wat;
        // The language is fixed around the call, so the text does not depend on the language set
        // elsewhere.
        EXPECT_EQ(met_taal(NL, [&] { return peppol_sleutel_melding(f.error(), "Acme"); }), g.melding) << g.wat;
    }
    ::setenv("VELDORIX_PEPPOL_URL", nep.basis().c_str(), 1);

    // A 200 with HTML succeeds as null: every field is empty.
    nep.geforceerd = 200;
    nep.geforceerd_inhoud = "<html><body>Onderhoud</body></html>";
    a = peppol_verzoek(kort, PEPPOLSLEUTEL, "/organization/info");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->is_null());
    EXPECT_EQ(peppol_veld(*a, "name"), "");

    // A redirect is not followed (the key would travel along): it is read as it came.
    nep.vergeten();
    // The status stays forced for the rest of this test, so each later request would get this same
    // redirect.
    nep.geforceerd = 302;
    nep.geforceerd_inhoud = "";
    nep.geforceerd_locatie = nep.basis() + "/organization/info";
    a = peppol_verzoek(kort, PEPPOLSLEUTEL, "/organization/info");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->is_null());
    EXPECT_EQ(nep.gevraagd().size(), 1u);
}

TEST(PeppolVerzoek, BtwVergelijkvorm) {
    // Other tests save keys for a company with this number; if it were invalid they would fail on
    // the company details and not on what they test.
    EXPECT_TRUE(btw_nummer_controleren("NL812345678B01", "")) << "the fixture's number must be valid";
    struct Geval {
        const char* in;
        const char* uit;
    } gevallen[] = {
        {"nl 8123.45.678 b01", "NL812345678B01"},
        {"NL812345678B01", "NL812345678B01"},
        {"be 0123.456.749", "BE0123456749"},
        {"xx-12/34 ab", "XX1234AB"},
        {"", ""},
    };
    // The form keeps letters and digits and puts them in capitals: "xx-12/34 ab" becomes
    // "XX1234AB". It does not judge the number, so an unknown country code passes through and
    // empty stays empty.
    for (const auto& g : gevallen) EXPECT_EQ(btw_vergelijkvorm(g.in), g.uit) << g.in;
}

// Names count as equal when they differ only in capitals, blanks, "&" against "en", or a legal
// form such as B.V. at the end. "Holding" is part of the name and is not dropped.
TEST(PeppolSleutels, NaamVergelijkvorm) {
    struct Geval {
        const char* a;
        const char* b;
        bool gelijk;
    } gevallen[] = {
        {"Acme", "ACME", true},
        {"Acme B.V.", "Acme", true},
        {"acme n.v.", "Acme", true},
        {"Jansen & Zn", "Jansen en Zn", true},
        {"  Acme \t  Holding ", "Acme Holding", true},
        {"Acme Holding", "Acme", false},
        {"Acme", "Acne", false},
    };
    for (const auto& g : gevallen)
        EXPECT_EQ(naam_vergelijkvorm(g.a) == naam_vergelijkvorm(g.b), g.gelijk) << g.a << " / " << g.b;
    // The pairs above only compare two forms with each other; this pins the form itself. Lower
    // case, "&" to "en", single blanks and "b.v." removed turn the input into "jansen en zn".
    EXPECT_EQ(naam_vergelijkvorm("  Jansen &  Zn B.V. "), "jansen en zn");
}

// The result names what is missing in the order of the arguments, and an empty list means the
// details are complete. A field with only blanks counts as missing, and a number that is filled in
// but invalid, like NL123, gets its own wording.
TEST(PeppolSleutels, OntbrekendeGegevens) {
    struct Geval {
        std::vector<std::string> in;  // btw, naam, volledige naam, adres, postcode, plaats
        std::vector<std::string> uit;
    } gevallen[] = {
        {{"NL812345678B01", "Acme", "Jan", "Straat 1", "1234 AB", "Utrecht"}, {}},
        {{"", "", "", " ", "", ""}, {"btw-nummer", "bedrijfsnaam", "je naam", "adres", "postcode", "plaats"}},
        {{"NL123", "Acme", "", "Straat 1", "1234 AB", "Utrecht"}, {"een geldig btw-nummer", "je naam"}},
    };
    for (const auto& g : gevallen)
        EXPECT_EQ(met_taal(NL, [&] {
                      return bedrijfsgegevens_controleren(g.in[0], g.in[1], g.in[2], g.in[3], g.in[4], g.in[5]);
                  }),
                  g.uit);
}

// The whole life of a key, on whichever credential store is chosen.
void sleutel_rondgang(PeppolFrame& p) {
    // The form is checked before any request: 24 bytes, or a blank inside, is no key.
    EXPECT_EQ(p.vraag("peppol_opslaan", {{"bedrijf", 1}, {"sleutel", "  " + std::string(24, 'k') + " "}}), GEEN_VORM);
    // This one is 30 bytes, long enough by itself, so only the blank inside can be the reason for
    // the refusal.
    EXPECT_EQ(p.vraag("peppol_opslaan", {{"bedrijf", 1}, {"sleutel", "pk_0123456789 abcdefghijklmnop"}}), GEEN_VORM);
    EXPECT_TRUE(p.nep.gevraagd().empty());
    // 25 bytes go to the access point, which does not know them: nothing is stored.
    EXPECT_EQ(p.vraag("peppol_opslaan", {{"bedrijf", 1}, {"sleutel", std::string(25, 'k')}}), ONBEKEND);
    EXPECT_EQ(p.nep.gevraagd().size(), 1u);
    // A key that was refused must not leave a row behind, not even one without a key.
    EXPECT_EQ(p.f.waarde("SELECT count(*) FROM peppol"), "0");

    // A pasted key with blanks around it.
    Json a = p.vraag("peppol_opslaan", {{"bedrijf", 1}, {"sleutel", " \t" + PEPPOLSLEUTEL + "  "}});
    // The frame's vraag gives an object on success and the message as a JSON string on failure, so
    // is_object tells the two apart.
    ASSERT_TRUE(a.is_object()) << a;
    // The organisation is passed on as the access point wrote it, with its own capitals and dots
    // in the number. Only the comparison uses the normalised forms.
    EXPECT_EQ(a["organisatie"], (Json{{"naam", "ACME b.v."},
                                      {"adres", "Stationsstraat 1"},
                                      {"postcode", "3511 AA"},
                                      {"plaats", "Utrecht"},
                                      {"land", "NL"},
                                      {"btw", "nl 8123.45.678 b01"}}));
    // "ACME b.v." and "Acme" have the same comparison form, so this is not reported as a trade
    // name.
    EXPECT_EQ(a["handelsnaam"], false);
    const Json& rij = a["instellingen"]["bedrijven"][0];
    EXPECT_EQ(rij["heeftSleutel"], true);
    EXPECT_EQ(rij["sleutelEind"], "mnop");
    // Holds the normalised number against which the key was checked, not the spelling from the
    // access point.
    EXPECT_EQ(rij["gecontroleerd"], "NL812345678B01");
    EXPECT_EQ(a["instellingen"]["bedrijven"][1]["heeftSleutel"], false);

    // The database keeps only this id. The key itself is in the credential store, under a fixed
    // prefix followed by the id, so losing the id would mean losing the way to the key.
    const std::string id = p.f.waarde("SELECT SleutelID FROM peppol WHERE CompanyID = 1");
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(sleutelbos_lezen(p.f.diensten.sleutelbos, "VELDORIX ZEV PEPPOL " + id).value(), PEPPOLSLEUTEL);
    EXPECT_EQ(p.f.waarde("SELECT quote(SleutelUitVeldorix) FROM peppol"), "NULL");
    // Not a byte of the key in the database file or its journal.
    for (const auto& pad : {p.f.t.pad, std::filesystem::path(p.f.t.pad.string() + "-wal")}) {
        // In WAL mode recent writes can still be in the "-wal" file and not in the main one, so
        // both are searched, as raw bytes.
        std::ifstream in(pad, std::ios::binary);
        std::string inhoud((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(inhoud.find(PEPPOLSLEUTEL), std::string::npos) << pad;
    }

    a = p.vraag("peppol_controleren", {{"bedrijf", 1}});
    ASSERT_TRUE(a.is_object()) << a;
    // A check changes nothing that is stored, so unlike a save it sends no settings back.
    EXPECT_FALSE(a.contains("instellingen"));

    // Removal keeps the row and its SleutelID; the store forgets the key.
    a = p.vraag("peppol_opslaan", {{"bedrijf", 1}, {"sleutel", "   "}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["weg"], true);
    EXPECT_EQ(a["instellingen"]["bedrijven"][0]["heeftSleutel"], false);
    EXPECT_EQ(a["instellingen"]["bedrijven"][0]["sleutelEind"], "");
    EXPECT_EQ(a["instellingen"]["bedrijven"][0]["gecontroleerd"], "");
    EXPECT_EQ(p.f.waarde("SELECT SleutelID FROM peppol WHERE CompanyID = 1"), id);
    // The outer value() fails when the store cannot be read; the empty optional inside means that
    // it was read and has no such entry.
    EXPECT_EQ(sleutelbos_lezen(p.f.diensten.sleutelbos, "VELDORIX ZEV PEPPOL " + id).value(), std::nullopt);
    EXPECT_EQ(p.vraag("peppol_controleren", {{"bedrijf", 1}}), "Er is nog geen PEPPOL-sleutel voor dit bedrijf.");

    // A later key lands under the same name.
    ASSERT_TRUE(p.vraag("peppol_opslaan", {{"bedrijf", 1}, {"sleutel", PEPPOLSLEUTEL}}).is_object());
    // The id is reused after a removal, so replacing a key does not leave entries under old names
    // in the store.
    EXPECT_EQ(p.f.waarde("SELECT SleutelID FROM peppol WHERE CompanyID = 1"), id);
    EXPECT_EQ(sleutelbos_lezen(p.f.diensten.sleutelbos, "VELDORIX ZEV PEPPOL " + id).value(), PEPPOLSLEUTEL);
}

// Runs on the credential store the frame sets up by itself; the next test repeats the same steps
// on the Secret Service.
TEST(PeppolSleutels, RondgangInHetBestand) {
    PeppolFrame p;
    sleutel_rondgang(p);
}

TEST(PeppolSleutels, RondgangInDeSecretService) {
    PeppolFrame p;
    PriveSleutelring ring;
    VZ_VEREIST(ring.starten(), "dbus-daemon or gnome-keyring-daemon");
    // Has to be set before the first question, because both the commands and the direct reads of
    // the round trip use this setting.
    p.f.diensten.sleutelbos = Sleutelbos{SleutelbosSoort::secret_service};
    // A daemon that has started may still not answer, so the keyring is tried before the round
    // trip relies on it.
    VZ_VEREIST(sleutelring_klaar(p.f.diensten.sleutelbos), "a private keyring that answers");
    sleutel_rondgang(p);
}

// Reading the settings is enough to move old keys: each goes to the store and its column in the
// database becomes NULL. The form check of a save does not apply, as "abc" is far too short for it
// and moves all the same.
TEST(PeppolSleutels, OudeSleutelVerhuistBijHetEersteLezen) {
    PeppolFrame p;
    // Characters, not bytes: the last four of a key with multi-byte characters.
    p.oude_sleutel(1, "  abcdéfgh€ü ");
    p.oude_sleutel(2, "abc");
    Json a = p.vraag("peppol_instellingen");
    ASSERT_TRUE(a.is_object()) << a;
    // The trimmed key ends in g, h, € and ü, which take 7 bytes in UTF-8. Cutting off the last
    // four bytes would start in the middle of the €.
    EXPECT_EQ(a["bedrijven"][0]["sleutelEind"], "gh€ü");
    // A key of fewer than four characters is shown whole.
    EXPECT_EQ(a["bedrijven"][1]["sleutelEind"], "abc");
    EXPECT_EQ(p.f.waarde("SELECT count(*) FROM peppol WHERE SleutelUitVeldorix IS NOT NULL"), "0");
    const std::string id = p.f.waarde("SELECT SleutelID FROM peppol WHERE CompanyID = 1");
    EXPECT_EQ(sleutelbos_lezen(p.f.diensten.sleutelbos, "VELDORIX ZEV PEPPOL " + id).value(), "abcdéfgh€ü");
    EXPECT_TRUE(p.nep.gevraagd().empty());
}

// The VAT number decides whether a key is accepted; a different name is only flagged, through
// handelsnaam. A missing number counts as a different one and appears as "?" in the message.
TEST(PeppolSleutels, ControleVanHetBedrijf) {
    PeppolFrame p;
    struct Geval {
        const char* wat;
        Json org_btw;  // null: no "VAT" in the answer
        std::string naam;
        Json verwacht;  // the text, or the handelsnaam flag
    } gevallen[] = {
        {"other number", "NL999999999B01", "Acme B.V.",
         "Bij Peppyrus hoort deze sleutel bij Acme B.V. met btw-nummer NL999999999B01, maar Acme heeft btw-nummer "
         "NL812345678B01. Kijk de sleutel of de bedrijfsgegevens na."},
        {"no VAT", nullptr, "Acme B.V.",
         "Bij Peppyrus hoort deze sleutel bij Acme B.V. met btw-nummer ?, maar Acme heeft btw-nummer NL812345678B01. "
         "Kijk de sleutel of de bedrijfsgegevens na."},
        {"same number otherwise written", "nl 8123.45.678 b01", "Acme B.V.", false},
        {"trade name", "NL812345678B01", "Acme Holding", true},
    };
    // The order of the cases matters: the refused ones come first, because once an accepted case
    // has stored a row, the count of 0 would no longer hold.
    for (const auto& g : gevallen) {
        Json org = {{"name", g.naam}};
        if (!g.org_btw.is_null()) org["VAT"] = g.org_btw;
        p.nep.organisaties[PEPPOLSLEUTEL] = org;
        Json a = p.vraag("peppol_opslaan", {{"bedrijf", 1}, {"sleutel", PEPPOLSLEUTEL}});
        if (g.verwacht.is_string()) {
            EXPECT_EQ(a, g.verwacht) << g.wat;
            EXPECT_EQ(p.f.waarde("SELECT count(*) FROM peppol"), "0") << g.wat;
        } else {
            ASSERT_TRUE(a.is_object()) << g.wat << a;
            EXPECT_EQ(a["handelsnaam"], g.verwacht) << g.wat;
        }
    }

    // Incomplete details are refused before any request, an invalid number by name.
    p.f.sql("UPDATE company SET BTWnr = 'NL123', VolledigeNaam = '', Adres = '' WHERE CompanyID = 2");
    // Clears the requests of the loop above, so that the empty list below says something about
    // this save alone.
    p.nep.vergeten();
    EXPECT_EQ(p.vraag("peppol_opslaan", {{"bedrijf", 2}, {"sleutel", PEPPOLSLEUTEL}}),
              "Vul eerst de bedrijfsgegevens aan: een geldig btw-nummer, je naam, adres.");
    EXPECT_TRUE(p.nep.gevraagd().empty());
    // There is no company 9. This too comes back as a message and not as a crash or a new row for
    // an unknown company.
    EXPECT_EQ(p.vraag("peppol_opslaan", {{"bedrijf", 9}, {"sleutel", PEPPOLSLEUTEL}}),
              "Dit bedrijf bestaat niet (meer).");
}

// Two companies sharing one key have one inbox, so it must be listed once. Company 1 is chosen
// although the key of company 2 was put in first.
TEST(PeppolSleutels, InboxsleutelsEenmaalPerAccount) {
    PeppolFrame p;
    p.oude_sleutel(2, PEPPOLSLEUTEL);
    p.oude_sleutel(1, PEPPOLSLEUTEL);
    {
        // The keys are read from the credential store before the lock is taken, and the result is
        // handed to the function that works under it, so a slow store does not hold up the
        // database.
        auto v = peppol_sleutels_voorlezen(*p.f.staat, p.f.diensten.sleutelbos);
        ASSERT_TRUE(v) << v.error();
        // Held while the database is used and released at the end of this block, before the next
        // question is put to the frame.
        auto slot = staat_vergrendelen(*p.f.staat);
        auto l = peppol_inboxsleutels(p.f.staat->db, *v);
        ASSERT_TRUE(l) << l.error();
        ASSERT_EQ(l->size(), 1u);
        EXPECT_EQ((*l)[0].bedrijf, 1);
        EXPECT_EQ((*l)[0].naam, "Acme");
    }
    EXPECT_EQ(p.vraag("peppolinbox_ingesteld"), true);
    // Without the table the inbox counts as not set up, even though the key is still there; the
    // question must answer false and not fail.
    p.f.sql("DROP TABLE peppolinbox");
    EXPECT_EQ(p.vraag("peppolinbox_ingesteld"), false);
}

TEST(PeppolAdresboek, DeelnemerSplitsen) {
    using P = std::optional<std::pair<std::string, std::string>>;
    // After an optional "iso6523-actorid-upis::" prefix the text is split at its first colon, so
    // "a:b:c" gives "a" and "b:c". Without a colon, or with nothing on one side of it, there is no
    // result.
    struct Geval {
        const char* in;
        P uit;
    } gevallen[] = {
        {"iso6523-actorid-upis::0208:0123456789", P{{"0208", "0123456789"}}},
        {" 0106:12345678 ", P{{"0106", "12345678"}}},
        {"a:b:c", P{{"a", "b:c"}}},
        {":x", std::nullopt},
        {"x:", std::nullopt},
        {"", std::nullopt},
        {"geen", std::nullopt},
    };
    for (const auto& g : gevallen) EXPECT_EQ(deelnemer_splitsen(g.in), g.uit) << g.in;
}

// A usable VAT number is looked up with bestMatch; only without one is the participant id tried
// with lookup. Finding nothing is a success with an empty result, while a refusal or server error
// is a failure with its status.
TEST(PeppolAdresboek, OpBtwNummerOfDeelnemer) {
    NepPeppyrus nep;
    PeppolOmgeving omgeving(nep.basis());
    nep.organisaties[PEPPOLSLEUTEL] = Json::object();
    // Keyed by number and country as they arrive in the query. The answers "-" and blanks stand
    // for no participant and must read as not found.
    nep.deelnemers = {{"81234567801|NL", "9944:NL812345678B01"},
                      {"0123456749|BE", "0208:0123456749"},
                      {"XX123456789|FR", "9957:FRXX123456789"},
                      {"123456789|DE", "-"},
                      {"0999999999|BE", "   "}};
    nep.bekend = {"0106:12345678", "iso6523-actorid-upis::0208:0123456789"};
    const std::string NIETS = "<not found>";
    // The query takes the number without its country code, and a Dutch one also loses the B: "nl
    // 8123.45.678 b01" is sent as 81234567801 with NL. Letters in a French or Spanish number stay.
    // "NL12" and "1234567" are not usable, so those cases go on to the participant id.
    struct Geval {
        const char* btw;
        const char* deelnemer;
        std::string pad;  // the one request, "" for none
        std::string uit;
    } gevallen[] = {
        {"nl 8123.45.678 b01", "", "/v1/peppol/bestMatch?vatNumber=81234567801&countryCode=NL", "9944:NL812345678B01"},
        {"NL 8123 45 678 B01", "0106:12345678", "/v1/peppol/bestMatch?vatNumber=81234567801&countryCode=NL",
         "9944:NL812345678B01"},
        {"BE 0123.456.749", "", "/v1/peppol/bestMatch?vatNumber=0123456749&countryCode=BE", "0208:0123456749"},
        {"FR XX123456789", "", "/v1/peppol/bestMatch?vatNumber=XX123456789&countryCode=FR", "9957:FRXX123456789"},
        {"", "0106:12345678", "/v1/peppol/lookup?participantId=0106%3A12345678", "0106:12345678"},
        {"", "iso6523-actorid-upis::0208:0123456789",
         "/v1/peppol/lookup?participantId=iso6523-actorid-upis%3A%3A0208%3A0123456789",
         "iso6523-actorid-upis::0208:0123456789"},
        {"NL12", "0106:12345678", "/v1/peppol/lookup?participantId=0106%3A12345678", "0106:12345678"},
        {"1234567", "0106:99999999", "/v1/peppol/lookup?participantId=0106%3A99999999", NIETS},
        // A usable number never falls back to the participant id, found or not.
        {"DE123456789", "0106:12345678", "/v1/peppol/bestMatch?vatNumber=123456789&countryCode=DE", NIETS},
        {"BE0999999999", "0106:12345678", "/v1/peppol/bestMatch?vatNumber=0999999999&countryCode=BE", NIETS},
        {"ES12345678Z", "0106:12345678", "/v1/peppol/bestMatch?vatNumber=12345678Z&countryCode=ES", NIETS},
        {"", ":x", "", NIETS},
        {"", "x:", "", NIETS},
        {"", "", "", NIETS},
    };
    for (const auto& g : gevallen) {
        // The list of requests starts empty for each case, so it can be compared whole below.
        nep.vergeten();
        auto a = peppol_adresboek_zoeken(PeppolKlant::gewoon(), PEPPOLSLEUTEL, g.btw, g.deelnemer);
        ASSERT_TRUE(a) << g.btw << " " << g.deelnemer << ": " << a.error().status;
        EXPECT_EQ(a->value_or(NIETS), g.uit) << g.btw << " " << g.deelnemer;
        // Comparing the full list shows that there was no second attempt the other way, and that
        // an id which cannot be split causes no request at all. The colons of an id must arrive as
        // %3A.
        EXPECT_EQ(nep.gevraagd(), g.pad.empty() ? std::vector<std::string>{} : std::vector<std::string>{g.pad})
            << g.btw << " " << g.deelnemer;
    }

    // 500 is a failure on either way; so is a refused key.
    nep.geforceerd = 500;
    // The number leads to bestMatch and the empty text to lookup, so both kinds of request are
    // covered.
    for (const char* btw : {"NL812345678B01", ""}) {
        auto a = peppol_adresboek_zoeken(PeppolKlant::gewoon(), PEPPOLSLEUTEL, btw, "0106:12345678");
        ASSERT_FALSE(a) << btw;
        EXPECT_EQ(a.error().status, 500);
    }
    // Back to normal answers, otherwise the 500 would hide how the unknown key is refused.
    nep.geforceerd = 0;
    auto a = peppol_adresboek_zoeken(PeppolKlant::gewoon(), "andere-sleutel-van-25-tekens", "", "0106:12345678");
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error().status, 403);
}

}  // namespace
}  // namespace vz::test
