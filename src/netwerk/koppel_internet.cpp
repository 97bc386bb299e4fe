/*
 * Links a workstation to the main computer through the mailbox by means of a link code, and holds
 * both ends of that exchange. In step 1 the ends run SPAKE2 on a password built from the code and
 * the hub; in step 2 the workstation sends its name and version encrypted under the resulting
 * session key and gets its token back the same way. On the main computer a frame goes from
 * koppel_item_beantwoorden through koppelframe_beantwoorden to its step, under the lock of the
 * link-code state. On the workstation koppelen_via_internet loops over the steps, and returns to
 * step 1 when its session is gone.
 */
#include "netwerk/koppel_internet.h"

#include <algorithm>
#include <thread>

#include "kern/base64.h"
#include "kern/hex.h"
#include "kern/sessies.h"
#include "netwerk/brievenbus.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/koppelen.h"  // vorige_bewijs, koppelnaam, nu_lokaal
#include "netwerk/netwerklog.h"
#include "netwerk/ontdekking.h"  // eigen_ip
#include "netwerk/relay.h"       // koppel_tijd_controle
#include "netwerk/relay_sleutels.h"
#include "netwerk/spake2.h"
#include "netwerk/werkplek.h"           // versie_fout_uit_antwoord
#include "netwerk/werkplek_koppelen.h"  // vorige_bewijs_maken
#include "platform/sleutelbos.h"
#include "vz/versie.h"

namespace vz {

// These labels go into the password, the identities, the session key and the data authenticated
// with each message. Both ends must hold the same bytes, so a changed length stops the build.
static_assert(KOPPEL_WACHTWOORD_LABEL.size() == 19);
static_assert(KOPPEL_ID_WERKPLEK.size() == 21);
static_assert(KOPPEL_ID_HOOFD.size() == 27);
static_assert(KOPPEL_SESSIE_LABEL.size() == 25);
static_assert(KOPPEL_RICHTING_VRAAG.size() == 3 && KOPPEL_RICHTING_ANTWOORD.size() == 3);
// Were the two directions equal, an answer and a request with the same id would carry the same
// authenticated data, and one could be taken for the other.
static_assert(KOPPEL_RICHTING_VRAAG != KOPPEL_RICHTING_ANTWOORD);

namespace {

// For a code whose mailbox leads to no hub: the workstation shows this before it has sent the main
// computer anything. GEEN_CODE is for when the main computer itself answered.
constexpr Drietal ONBEKEND{
    "Deze koppelcode is onbekend: verlopen, ingetrokken of verkeerd overgetypt? Kijk hem na, of maak op de "
    "hoofdcomputer een nieuwe (Verbinding › Koppelcode maken).",
    "This link code is unknown: expired, withdrawn or mistyped? Check it, or make a new one on the main computer "
    "(Connection › Make link code).",
    "Dieser Kopplungscode ist unbekannt: abgelaufen, zurückgezogen oder falsch abgetippt? Prüfen Sie ihn, oder "
    "erstellen Sie auf dem Hauptcomputer einen neuen (Verbindung › Kopplungscode erstellen)."};
constexpr Drietal ONLEESBAAR{"Onleesbaar antwoord via internet.", "Unreadable answer via the internet.",
                             "Unlesbare Antwort über das Internet."};
constexpr Drietal CODE_FOUT{
    "De koppelcode klopt niet. Kijk de letters en cijfers na, of maak op de hoofdcomputer een nieuwe.",
    "The link code is not correct. Check the letters and digits, or make a new one on the main computer.",
    "Der Kopplungscode stimmt nicht. Prüfen Sie die Buchstaben und Ziffern, oder erstellen Sie auf dem "
    "Hauptcomputer einen neuen."};
constexpr Drietal OP{
    "Met deze koppelcode is te vaak een verkeerde code geprobeerd; hij werkt niet meer. Maak op de hoofdcomputer "
    "een nieuwe (Verbinding › Koppelcode maken).",
    "A wrong code was tried too often with this link code; it no longer works. Make a new one on the main computer "
    "(Connection › Make link code).",
    "Mit diesem Kopplungscode wurde zu oft ein falscher Code versucht; er funktioniert nicht mehr. Erstellen Sie auf "
    "dem Hauptcomputer einen neuen (Verbindung › Kopplungscode erstellen)."};
constexpr Drietal GEBRUIKT{
    "Deze koppelcode is al gebruikt. Maak op de hoofdcomputer een nieuwe (Verbinding › Koppelcode maken).",
    "This link code has already been used. Make a new one on the main computer (Connection › Make link code).",
    "Dieser Kopplungscode wurde bereits verwendet. Erstellen Sie auf dem Hauptcomputer einen neuen (Verbindung › "
    "Kopplungscode erstellen)."};
constexpr Drietal GEEN_CODE{
    "Op de hoofdcomputer staat geen geldige koppelcode (verlopen, ingetrokken of al gebruikt). Maak daar een nieuwe "
    "(Verbinding › Koppelcode maken).",
    "There is no valid link code on the main computer (expired, withdrawn or already used). Make a new one there "
    "(Connection › Make link code).",
    "Auf dem Hauptcomputer gibt es keinen gültigen Kopplungscode (abgelaufen, zurückgezogen oder bereits verwendet). "
    "Erstellen Sie dort einen neuen (Verbindung › Kopplungscode erstellen)."};
constexpr Drietal TE_LAAT{"Het verzoek kwam te laat aan. Staat de klok van deze computer goed?",
                          "The request arrived too late. Is this computer's clock set correctly?",
                          "Die Anfrage kam zu spät an. Geht die Uhr dieses Computers richtig?"};
// Both sides run the same build: a main computer whose register cannot be saved says why.
constexpr Drietal NIET_OPGESLAGEN{"De hoofdcomputer kon de koppeling niet opslaan: {e}",
                                  "The main computer could not save the link: {e}",
                                  "Der Hauptcomputer konnte die Kopplung nicht speichern: {e}"};

std::string woord(std::string_view w) { return std::string(w); }

std::int64_t klok(const std::function<std::int64_t()>& k) { return k ? k() : nu_unix(); }

// A refusal travels unencrypted, since there may be no common key. `t` is the main computer's
// clock, which the workstation uses to correct its own after "verlopen".
Json weigering(std::string_view w, std::int64_t nu) { return Json{{"fout", w}, {"t", nu}}; }

std::optional<std::uint64_t> natuurlijk(const Json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
    return std::nullopt;
}

// A missing key, a value that is no string and text that does not decode all give nullopt, so
// callers have one failure to answer.
std::optional<Bytes> base64_veld(const Json& j, const char* sleutel) {
    auto it = j.find(sleutel);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    auto b = base64_decoderen(it->get_ref<const std::string&>());
    if (!b) return std::nullopt;
    return std::move(*b);
}

// `lengte` counts characters, not bytes: a SHA-256 in hex is 64. The ranges are written out so
// that the result does not depend on the locale.
bool hex_tekst(const Json& j, std::size_t lengte) {
    if (!j.is_string()) return false;
    const auto& t = j.get_ref<const std::string&>();
    return t.size() == lengte && std::all_of(t.begin(), t.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

std::string als_tekst(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The text of a refusal word on the workstation.
std::string weigering_tekst(const Json& antwoord) {
    // value() throws on anything but an object, also on what a failed parse leaves, hence the
    // check. A null `w` equals no word and ends at ONLEESBAAR, as do words without a text of their
    // own, such as "kapot".
    const Json w = antwoord.is_object() ? antwoord.value("fout", Json()) : Json();
    if (w == "code-fout") return woord(tekst(CODE_FOUT));
    if (w == "op") return woord(tekst(OP));
    if (w == "gebruikt") return woord(tekst(GEBRUIKT));
    if (w == "geen-code") return woord(tekst(GEEN_CODE));
    if (w == "verlopen") return woord(tekst(TE_LAAT));
    if (w == "opslag") {
        const Json m = antwoord.value("melding", Json());
        return tekst_format(NIET_OPGESLAGEN, {{"e", m.is_string() ? m.get<std::string>() : std::string()}});
    }
    return woord(tekst(ONLEESBAAR));
}

// Step 1 on the main computer, under the link-code lock.
std::string stap_een(HoofdServer& server, KoppelcodeStaat& s, const Json& j, const std::string& poging,
                     std::int64_t nu) {
    // The caller has checked that there is a code; `k` refers into `s` and is valid only as long
    // as that code stays.
    Koppelcode& k = *s.code;
    // Tested before counting: with a maximum of 3, three exchanges are answered and the fourth
    // step 1 makes the code lapse, even if its own code is right.
    if (k.pogingen >= KOPPELCODE_MAX_POGINGEN) {
        koppelcode_laten_vallen(s, server);
        netwerk_log("koppelcode vervallen: te veel pogingen");
        return weigering("op", nu).dump();
    }
    auto a = base64_veld(j, "a");
    if (!a) return weigering("kapot", nu).dump();
    // This end is B and the workstation is A. The password and the order of the two identities
    // must be the same as in koppelen_via_internet, or the two keys differ.
    auto b = Spake2::starten(Spake2Kant::B, koppel_wachtwoord(k.hub, k.postbus, k.geheim), KOPPEL_ID_WERKPLEK,
                             koppel_id_hoofd(k.hub));
    if (!b) return weigering("kapot", nu).dump();
    auto gedeeld = b->afmaken(*a);
    if (!gedeeld) return weigering("kapot", nu).dump();

    // Counted only once the exchange was worked out, so a malformed message costs no attempt. A
    // right code counts too: whether the passwords matched shows only in step 2, when the request
    // decrypts.
    ++k.pogingen;
    const auto nu_mono = server.nu();
    // A repeated step 1 replaces the session of the same `poging`, since the workstation made a
    // new SPAKE2 message and the old key is of no use to it. Sessions past their lifetime go
    // along.
    std::erase_if(k.sessies, [&](const KoppelSessie& o) {
        return o.poging == poging || nu_mono - o.gemaakt > KOPPEL_SESSIE_LEVEN;
    });
    // Sessions are appended, so the oldest stands first.
    while (k.sessies.size() >= KOPPELCODE_MAX_SESSIES) k.sessies.erase(k.sessies.begin());
    k.sessies.push_back({poging, koppel_sessiesleutel(*gedeeld), nu_mono});
    // Writes the code out with its raised counter. After use koppeling_voltooien has written the
    // file without a code, and writing `k` then would put the used one back.
    if (!k.gebruik) koppelcode_bestand(server.gegevensmap(), &k, server.wegen().sleutelbos);
    return Json{{"b", base64_coderen(b->bericht())}}.dump();
}

// Step 2 on the main computer, under the link-code lock.
std::string stap_twee(HoofdServer& server, KoppelcodeStaat& s, const Json& j, const std::string& poging,
                      const std::string& eigen_hub, const std::string& item_id, const KoppelHoofdOpties& o,
                      std::int64_t nu) {
    Koppelcode& k = *s.code;
    auto sessie = std::find_if(k.sessies.begin(), k.sessies.end(),
                               [&](const KoppelSessie& x) { return x.poging == poging; });
    // The session may have been pushed out by newer ones. The workstation answers this word by
    // starting again at step 1 under the same `poging`.
    if (sessie == k.sessies.end()) return weigering("geen-sessie", nu).dump();
    auto d = base64_veld(j, "d");
    if (!d) return weigering("kapot", nu).dump();
    const Sha256 sleutel = sessie->sleutel;
    // Opens only with the same key, hub, message id and direction. This is where a wrong code
    // comes to light.
    auto open = ontsleutelen(sleutel, bytes_van(koppel_extra(eigen_hub, item_id, KOPPEL_RICHTING_VRAAG)), *d);
    if (!open) {
        // A failed request costs its session, so one exchange allows one guess at the code; the
        // next guess needs a new step 1, which is counted.
        k.sessies.erase(sessie);
        return weigering("code-fout", nu).dump();
    }
    // Parsing without exceptions: bad text gives a value that is no object. The id inside must
    // match that of the item it came in, because koppeling_voltooien uses it as the nonce for the
    // proof of an earlier link.
    const Json binnen = Json::parse(als_tekst(*open), nullptr, false);
    if (!binnen.is_object() || binnen.value("id", Json()) != item_id) return weigering("kapot", nu).dump();
    // A missing or non-integer time becomes 0, which lies far outside the margin and so counts as
    // too late.
    const std::int64_t t = binnen.value("t", Json()).is_number_integer() ? binnen["t"].get<std::int64_t>() : 0;
    // `vers` replaces the plain margin when given. Without it both ends of the margin still pass:
    // with nu = 10000 and a margin of 300, 9700 and 10300 are accepted and 9699 is not. The
    // session stays, so the workstation can try again with a corrected time.
    if (o.vers) {
        if (auto w = o.vers(item_id, t)) return weigering(*w, nu).dump();
    } else if (t > nu + KOPPEL_KLOKMARGE_S || t < nu - KOPPEL_KLOKMARGE_S) {
        return weigering("verlopen", nu).dump();
    }

    // Whatever koppeling_voltooien returns, a refusal too, goes out encrypted, with the request's
    // id inside for the workstation to compare.
    const Json brief{{"b", koppeling_voltooien(server, s, binnen, poging, o)}, {"id", item_id}};
    auto dicht = versleutelen(sleutel, bytes_van(koppel_extra(eigen_hub, item_id, KOPPEL_RICHTING_ANTWOORD)),
                              bytes_van(brief.dump()));
    if (!dicht) return weigering("kapot", nu).dump();
    return als_tekst(*dicht);
}

}  // namespace

// For hub 123456789, postbus "AB" and geheim "CD" this is the label followed by "123456789:ABCD".
// One differing byte gives the two ends different keys, and step 2 then ends in "code-fout".
std::string koppel_wachtwoord(std::string_view hub, std::string_view postbus, std::string_view geheim) {
    std::string s(KOPPEL_WACHTWOORD_LABEL);
    s += hub;
    s += ':';
    s += postbus;
    s += geheim;
    return s;
}

std::string koppel_id_hoofd(std::string_view hub) { return std::string(KOPPEL_ID_HOOFD) + std::string(hub); }

// The SPAKE2 result is not used as a key itself: the message key is derived from it with a label
// of its own.
Sha256 koppel_sessiesleutel(const Sha256& gedeeld) { return hmac_sha256(gedeeld, bytes_van(KOPPEL_SESSIE_LABEL)); }

// The data authenticated with a message but not sent: hub 123456789 and id "ab" give
// "123456789:ab:" and then the direction. A message moved to another hub, id or direction
// therefore does not decrypt.
std::string koppel_extra(std::string_view hub, std::string_view bericht_id, std::string_view richting) {
    std::string s(hub);
    s += ':';
    s += bericht_id;
    s += ':';
    s += richting;
    return s;
}

// One byte with the sender's length, the sender, then the JSON. A sender of 5 characters puts the
// JSON at offset 6; koppel_item_beantwoorden takes it apart by the same rule.
std::string koppelframe(std::string_view json) {
    std::string f(1, static_cast<char>(KOPPEL_AFZENDER.size()));
    f += KOPPEL_AFZENDER;
    f += json;
    return f;
}

std::string koppelframe_beantwoorden(HoofdServer& server, std::string_view json, const std::string& eigen_hub,
                                     const std::string& item_id, const KoppelHoofdOpties& o) {
    const std::int64_t nu = klok(o.unix_klok);
    const Json j = Json::parse(json, nullptr, false);
    if (!j.is_object()) return weigering("kapot", nu).dump();
    // The workstation sends 32 characters here, the hex of 16 random bytes. The bounds keep the
    // sessions from being stored under very short or very long names.
    const Json p = j.value("poging", Json());
    if (!p.is_string() || p.get_ref<const std::string&>().size() < 16 || p.get_ref<const std::string&>().size() > 64)
        return weigering("kapot", nu).dump();
    const std::string poging = p.get<std::string>();

    // The checks and the step run under one lock, so two requests at once cannot both find the
    // code unused.
    return server.koppelcode_bij([&](KoppelcodeStaat& s) -> std::string {
        if (!s.code) return weigering("geen-code", nu).dump();
        // Once used, a code has another limit: until `tot` the workstation that used it can fetch
        // its result again.
        const std::uint64_t grens = s.code->gebruik ? s.code->gebruik->tot : s.code->verloopt;
        // A clock before 1970 is clamped to 0; cast as it is, -1 would become the largest 64-bit
        // number and every code would seem expired. At the limit itself the code is already gone.
        if (static_cast<std::uint64_t>(std::max<std::int64_t>(nu, 0)) >= grens) {
            koppelcode_laten_vallen(s, server);
            return weigering("geen-code", nu).dump();
        }
        if (s.code->hub != eigen_hub) return weigering("geen-code", nu).dump();
        // Comes before the steps, so that another workstation can neither add sessions nor raise
        // the counter of a used code.
        if (s.code->gebruik && s.code->gebruik->poging != poging) return weigering("gebruikt", nu).dump();
        // An absent or unreadable step is nullopt, which equals neither 1 nor 2 and ends as
        // "kapot".
        const auto stap = natuurlijk(j.value("stap", Json()));
        if (stap == 1u) return stap_een(server, s, j, poging, nu);
        if (stap == 2u) return stap_twee(server, s, j, poging, eigen_hub, item_id, o, nu);
        return weigering("kapot", nu).dump();
    });
}

// nullopt means that the frame does not bear the link sender, which is something else than a
// refusal. The length is tested first, as frame[0] needs at least one byte.
std::optional<std::string> koppel_item_beantwoorden(HoofdServer& server, const std::string& hub,
                                                    const std::string& id, std::string_view frame) {
    if (frame.size() < 1 + KOPPEL_AFZENDER.size() || static_cast<std::uint8_t>(frame[0]) != KOPPEL_AFZENDER.size() ||
        frame.substr(1, KOPPEL_AFZENDER.size()) != KOPPEL_AFZENDER)
        return std::nullopt;
    KoppelHoofdOpties o;
    // Turns the relay's time check into a refusal word: no answer from it means in time, and an
    // answer without a word counts as "verlopen". The lambda holds `server` by reference and is
    // used only during this call.
    o.vers = [&server](const std::string& item, std::int64_t t) -> std::optional<std::string> {
        auto w = koppel_tijd_controle(server, item, Json{{"t", t}});
        if (!w) return std::nullopt;
        return w->value("fout", std::string("verlopen"));
    };
    return koppelframe_beantwoorden(server, frame.substr(1 + KOPPEL_AFZENDER.size()), hub, id, o);
}

void koppelcode_plek_vrijgeven(HoofdServer& server, const std::string& hub, const std::string& geheim) {
    // Reads and clears the mark in one go under the lock, so only one caller gets true. The call
    // to the mailbox service follows outside the lock, which would otherwise be held for as long
    // as the network takes.
    const bool vrijgeven = server.koppelcode_bij([](KoppelcodeStaat& s) { return std::exchange(s.postbus_vrijgeven, false); });
    if (vrijgeven) (void)brievenbus_wijs(hub, geheim, "");
}

Json koppeling_voltooien(HoofdServer& server, KoppelcodeStaat& s, const Json& binnen, const std::string& poging,
                         const KoppelHoofdOpties& o) {
    // Only exactly the same version may link; a missing one is null and differs as well. Nothing
    // has been changed yet, so the code can still be used after an update.
    if (binnen.value("versie", Json()) != PROGRAMMA_VERSIE)
        return Json{{"fout", "versie"}, {"versie", PROGRAMMA_VERSIE}};
    const Json n = binnen.value("naam", Json());
    const std::string naam = n.is_string() ? koppelnaam(n.get_ref<const std::string&>()) : std::string();
    if (naam.empty()) return Json{{"fout", "kapot"}};
    Koppelcode& k = *s.code;
    // When the answer to a successful step 2 was lost, the workstation asks again with the same
    // `poging`. It then gets the stored result with the same token, and no second workstation is
    // registered.
    if (k.gebruik) return k.gebruik->poging == poging ? k.gebruik->resultaat : Json{{"fout", "gebruikt"}};

    // The register gets a hash of the token and a relay key derived from it; the token itself goes
    // to the workstation in the result.
    const std::string token = willekeur(32);
    const Werkplek w{willekeur(6), naam, hex_kleine_letters(sha256(token)), nu_lokaal(),
                     hex_kleine_letters(relay_sleutel(token)), "internet"};
    const Json vorige = binnen.value("vorige", Json());
    const std::string nonce = binnen.value("id", std::string());
    std::vector<Werkplek> weg;
    // The earlier entry of this workstation, if it proves to have held that token, goes in the
    // same change that adds the new one. The list is thus never saved with the old one gone and
    // the new one missing.
    auto bewaard = server.werkplekken_wijzigen([&](std::vector<Werkplek>& l) {
        if (auto id = vorige_bewijs(l, vorige, nonce))
            std::erase_if(l, [&](const Werkplek& oud) {
                if (!oud.token_hash.starts_with(*id)) return false;
                weg.push_back(oud);
                return true;
            });
        l.push_back(w);
    });
    // A token the main computer would forget at its next start is no link: the code stays
    // unused and the workstation learns why.
    if (!bewaard) return Json{{"fout", "opslag"}, {"melding", bewaard.error()}};
    // Only after the register is saved: had saving failed, the old link would still be in force
    // and need its relay key.
    for (const auto& oud : weg) (void)sleutelbos_wissen(server.wegen().sleutelbos, relaysleutel_doel(oud.id));

    const auto ip = o.eigen_adres ? o.eigen_adres() : eigen_ip();
    const Json resultaat{{"ok",
                          {{"adres", ip ? Json(*ip + ":" + std::to_string(HOOFD_POORT)) : Json()},
                           {"fp", server.fp_tekst()},
                           {"naam", server.naam()},
                           {"token", token}}}};
    const std::int64_t nu = klok(o.unix_klok);
    // From here the code counts as used. With nu = 1000 and a repeat time of 600 the result can be
    // fetched until 1600.
    k.gebruik = KoppelGebruik{poging, resultaat, static_cast<std::uint64_t>(std::max<std::int64_t>(nu, 0)) +
                                                     KOPPELCODE_HERHAAL_S};
    // The file is written without a code, while the used one stays in memory for repeats.
    koppelcode_bestand(server.gegevensmap(), nullptr, server.wegen().sleutelbos);
    // Only a mark, because the lock is held here; koppelcode_plek_vrijgeven does the network call
    // later.
    s.postbus_vrijgeven = true;

    Aanroeper door = server.eigen_aanroeper();
    door.naam = naam;
    sessie_register(server.database()).wijziging_melden("gekoppeld", 0, true, door);
    // The name came from the other computer; without its control characters it cannot break up the
    // log line.
    netwerk_log("werkplek " + zonder_stuurtekens(naam) + " gekoppeld via internet");
    return resultaat;
}

Uitkomst<Json> koppelen_via_internet(const std::string& code, const std::string& naam,
                                     const std::optional<std::string>& vorige_token, const KoppelVervoer& v) {
    auto groepen = koppelcode_delen(code);
    if (!groepen) return fout(woord(tekst(ONGELDIGE_KOPPELCODE)));
    const auto& [postbus, geheim] = *groepen;

    // Three outcomes: an error, an empty value for an unknown mailbox, or the JSON found. The last
    // must hold a hub of exactly nine digits, as it goes into the password and into each message's
    // authenticated data.
    auto gevonden = v.zoek(postbus);
    if (!gevonden) return fout(gevonden.error());
    const Json hub_json = *gevonden && gevonden->value().is_object() ? gevonden->value().value("hub", Json()) : Json();
    if (!hub_json.is_string() || hub_json.get_ref<const std::string&>().size() != 9 ||
        !std::all_of(hub_json.get_ref<const std::string&>().begin(), hub_json.get_ref<const std::string&>().end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return fout(woord(tekst(ONBEKEND)));
    const std::string hub = hub_json.get<std::string>();
    const std::string wachtwoord = koppel_wachtwoord(hub, postbus, geheim);
    const std::string id_hoofd = koppel_id_hoofd(hub);

    // Stays the same through all rounds, so that the main computer recognises a repeat; the
    // message id is new in each round.
    const std::string poging = willekeur(16);
    // Decides the step: empty means step 1, filled means step 2. Emptying it starts the exchange
    // over.
    std::optional<Sha256> sessiesleutel;
    std::int64_t correctie = 0;
    bool gecorrigeerd = false;
    // One budget for both steps, shared by failed transport and lost sessions.
    int herhalingen = 0;
    for (;;) {
        const std::string bericht_id = willekeur(16);
        std::optional<Spake2> spake;
        Json stap;
        if (!sessiesleutel) {
            auto s = Spake2::starten(Spake2Kant::A, wachtwoord, KOPPEL_ID_WERKPLEK, id_hoofd);
            if (!s) return fout(s.error());
            spake.emplace(std::move(*s));
            stap = Json{{"a", base64_coderen(spake->bericht())}, {"poging", poging}, {"stap", 1}};
        } else {
            // The correction is 0 until the main computer has once refused the time.
            const std::int64_t t = klok(v.unix_klok) + correctie;
            const Json binnen{{"id", bericht_id},
                              {"naam", naam},
                              {"t", t < 1 ? 0 : t},
                              {"versie", PROGRAMMA_VERSIE},
                              {"vorige", vorige_token ? vorige_bewijs_maken(*vorige_token, bericht_id) : Json()}};
            auto dicht = versleutelen(*sessiesleutel, bytes_van(koppel_extra(hub, bericht_id, KOPPEL_RICHTING_VRAAG)),
                                      bytes_van(binnen.dump()));
            if (!dicht) return fout(dicht.error());
            stap = Json{{"d", base64_coderen(*dicht)}, {"poging", poging}, {"stap", 2}};
        }
        const int stapnummer = sessiesleutel ? 2 : 1;

        auto antwoord = v.vraag(hub, bericht_id, koppelframe(stap.dump()), std::chrono::seconds(45));
        if (!antwoord) {
            netwerk_log("koppelen via internet, stap " + std::to_string(stapnummer) + ": " + antwoord.error());
            // The first three failures wait and try again; the fourth gives up with the
            // transport's error.
            if (++herhalingen >= 4) return fout(antwoord.error());
            std::this_thread::sleep_for(v.pauze);
            continue;
        }

        if (stapnummer == 1) {
            const Json a = Json::parse(*antwoord, nullptr, false);
            auto b = a.is_object() ? base64_veld(a, "b") : std::nullopt;
            if (!b) return fout(weigering_tekst(a));
            auto gedeeld = spake->afmaken(*b);
            if (!gedeeld) return fout(woord(tekst(ONLEESBAAR)));
            // A wrong code yields a key here as well, only not the main computer's; that shows in
            // step 2.
            sessiesleutel = koppel_sessiesleutel(*gedeeld);
            continue;
        }

        std::optional<Bytes> open;
        if (antwoord->size() >= 28)
            open = ontsleutelen(*sessiesleutel, bytes_van(koppel_extra(hub, bericht_id, KOPPEL_RICHTING_ANTWOORD)),
                                bytes_van(*antwoord));
        // What does not open is read as a plain refusal, since those come unencrypted.
        if (!open) {
            const Json a = Json::parse(*antwoord, nullptr, false);
            const Json w = a.is_object() ? a.value("fout", Json()) : Json();
            // Back to step 1, which takes one of the code's attempts on the main computer.
            if (w == "geen-sessie" && herhalingen < 3) {
                ++herhalingen;
                sessiesleutel.reset();
                continue;
            }
            // Done once: with the main computer at 1000 and this clock at 400 the correction is
            // 600, and the next request carries this clock plus 600. The session key is kept, as
            // the main computer keeps its session after this refusal. A second "verlopen" ends the
            // linking.
            if (w == "verlopen" && !gecorrigeerd) {
                const Json t = a.value("t", Json());
                correctie = (t.is_number_integer() ? t.get<std::int64_t>() : 0) - klok(v.unix_klok);
                gecorrigeerd = true;
                continue;
            }
            return fout(weigering_tekst(a));
        }

        const Json brief = Json::parse(als_tekst(*open), nullptr, false);
        // The id inside ties the answer to the request of this round.
        if (!brief.is_object() || brief.value("id", Json()) != bericht_id) return fout(woord(tekst(ONLEESBAAR)));
        const Json b = brief.value("b", Json());
        if (!b.is_object()) return fout(woord(tekst(ONLEESBAAR)));
        if (auto ok = b.find("ok"); ok != b.end()) {
            if (!ok->is_object()) return fout(woord(tekst(ONLEESBAAR)));
            const Json token = ok->value("token", Json()), fp = ok->value("fp", Json());
            // The token is 32 random bytes in hex, so 64 characters, and the fingerprint is a
            // SHA-256 of the same length. Checked before anything is returned, so the caller never
            // gets half a link.
            if (!token.is_string() || token.get_ref<const std::string&>().size() != 64 || !hex_tekst(fp, 64))
                return fout(woord(tekst(ONLEESBAAR)));
            const Json adres = ok->value("adres", Json()), hnaam = ok->value("naam", Json());
            const bool met_adres = adres.is_string() && !adres.get_ref<const std::string&>().empty();
            return Json{{"adres", met_adres ? adres.get<std::string>() : "0.0.0.0:" + std::to_string(HOOFD_POORT)},
                        {"fp", fp},
                        {"hub", hub},
                        {"naam", hnaam.is_string() ? hnaam.get<std::string>() : std::string()},
                        {"token", token}};
        }
        // This refusal brings the main computer's version along, hence a text of its own.
        if (b.value("fout", Json()) == "versie") return fout(versie_fout_uit_antwoord(b));
        return fout(weigering_tekst(b));
    }
}

Uitkomst<Json> koppelen_via_internet(const std::string& code, const std::string& naam,
                                     const std::optional<std::string>& vorige_token) {
    // Static, so that the lambdas below can use it without capturing it.
    static constexpr BrievenbusAgent AGENT{std::chrono::seconds(10), std::chrono::seconds(120)};
    KoppelVervoer v;
    v.zoek = [](const std::string& postbus) -> Uitkomst<std::optional<Json>> {
        // Only a call that got no answer is repeated, at most three calls with 2 s between them. A
        // 404 is an answer and gives the empty value, which becomes ONBEKEND; so does a reply that
        // is not JSON.
        for (int keer = 1;; ++keer) {
            BrievenbusOproep o = brievenbus_zoek(postbus, AGENT);
            if (o.gelukt()) return std::optional<Json>(Json::parse(o.uitkomst->inhoud, nullptr, false));
            if (o.beantwoord()) {
                if (o.status() == 404) return std::optional<Json>();
                return fout(brievenbus_fout(o));
            }
            if (keer >= 3) return fout(brievenbus_fout(o));
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
    };
    v.vraag = [](const std::string& hub, const std::string& id, const std::string& frame,
                 std::chrono::seconds limiet) { return vraag(AGENT, hub, id, frame, limiet); };
    return koppelen_via_internet(code, naam, vorige_token, v);
}

}  // namespace vz
