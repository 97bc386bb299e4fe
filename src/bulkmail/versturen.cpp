#include "bulkmail/versturen.h"

#include <pthread.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "bulkmail/bijlagen.h"
#include "bulkmail/invullen.h"
#include "bulkmail/overzicht.h"
#include "document/formaat.h"
#include "kern/rijk.h"
#include "kern/sessies.h"
#include "kern/slot.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "mail/afleveren.h"
#include "mail/instellingen.h"
#include "mail/logboek.h"
#include "mail/voorbereiden.h"

namespace vz {

namespace {

constexpr int MAX_HERHALINGEN = 4;
constexpr std::size_t MISLUKT_OP_RIJ = 5;
constexpr std::size_t KLANTNAAM_LOG = 250;
constexpr std::chrono::milliseconds ADEMPAUZE{300};

struct Start {
    DatabaseStaat* staat;
    Sleutelbos bos;
    Aanroeper wie;
    DatabaseIdentiteit db_id;
    std::int64_t id;
    Taal taal;
    BulkmailTempo tempo;
    bool afgemeld = false;  // this thread's entry left the list of running sends
};

// Takes the thread's entry off the list of running sends; called while the state lock is held
// wherever the thread holds it, so a start in between sees the final state.
void afmelden(Start& s) {
    if (s.afgemeld) return;
    bulkmail_lopend_weg(s.db_id, s.id);
    s.afgemeld = true;
}

void slapen(const Start& s, std::chrono::milliseconds d) {
    if (s.tempo.slapen) s.tempo.slapen(d);
    else std::this_thread::sleep_for(d);
}

void melden(const Start& s) { sessie_register(*s.staat).wijziging_melden("bulkmail", s.id, false, s.wie); }

bool snelheidsgrens(std::string_view fout) {
    for (std::string_view m : {"HTTP 429", "(429", " 421", "421 "})
        if (fout.find(m) != std::string_view::npos) return true;
    return false;
}

// The thread's own pause: only a mail that is still "bezig" changes, so a user's pause keeps
// its empty message. A failure is dropped.
void pauzeren(Db& db, std::int64_t id, std::string_view melding) {
    (void)db.uitvoeren("UPDATE bulkmails SET Status = 'gepauzeerd', Melding = ?2 WHERE ID = ?1 AND Status = 'bezig'", id,
                       melding);
}

struct Ontvanger {
    std::int64_t id = 0;
    BulkmailOntvanger o;
};

Uitkomst<std::optional<Ontvanger>> volgende_ontvanger(Db& db, std::int64_t mail) {
    auto s = db.prepare(
        "SELECT ID, KlantID, Naam, Email FROM bulkmailontvangers WHERE BulkmailID = ?1 AND Status = 'wacht' ORDER BY "
        "Volgorde, ID LIMIT 1");
    if (!s) return fout(s.error());
    s->bind(1, mail);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<Ontvanger>();
    return std::optional<Ontvanger>(Ontvanger{s->geheel(0), {s->geheel_optie(1), s->tekst(2), s->tekst(3)}});
}

// The date an address was unsubscribed on, compared by the one Unicode fold of bulk mail. The
// key's index answers every match in ASCII capitals at once; only entries or addresses beyond
// ASCII need the fold in code, so the common case costs one lookup under the lock.
std::optional<std::string> afgemeld_op(Db& db, std::string_view adres) {
    if (auto s = db.prepare("SELECT AfgemeldOp FROM emailafmeldingen WHERE Email = ?1")) {
        s->bind(1, adres);
        if (auto r = s->stap(); r && *r) return s->tekst(0);
    }
    const bool ascii = std::ranges::all_of(adres, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    auto s = db.prepare(ascii ? "SELECT Email, AfgemeldOp FROM emailafmeldingen WHERE Email GLOB '*[^ -~]*'"
                              : "SELECT Email, AfgemeldOp FROM emailafmeldingen");
    if (!s) return std::nullopt;
    const std::string sleutel = naar_kleine_letters(adres);
    for (;;) {
        auto r = s->stap();
        if (!r || !*r) return std::nullopt;
        if (naar_kleine_letters(s->tekst_zicht(0)) == sleutel) return s->tekst(1);
    }
}

// Whether the connection has a file that a second connection can open (not a memory database).
bool eigen_bestand(const Db& db) {
    const std::string& pad = db.pad();
    return !pad.empty() && pad != ":memory:" && !pad.starts_with("file:");
}

// The attachments of a mail that is no longer "concept" never change (only a concept takes
// them), so the thread reads them through a read-only connection of its own, outside the state
// lock: megabytes read from the file would otherwise hold up every other opdracht. The file is
// the one the lock's connection has open; what has been committed there is what is read.
Uitkomst<BulkmailBijlagen> bijlagen_buiten_het_slot(const std::string& pad, std::int64_t id) {
    auto db = Db::openen(pad, SQLITE_OPEN_READONLY);
    if (!db) return fout(db.error());
    return bulkmail_bijlagen_laden(*db, id);
}

enum class Verloop { verder, klaar };

// The state lock as the thread takes it: how long each hold lasted goes to the tempo's meter.
class Vergrendeling {
public:
    explicit Vergrendeling(const Start& s)
        : s_(s), slot_(staat_vergrendelen(*s.staat)), begin_(std::chrono::steady_clock::now()) {}
    ~Vergrendeling() { vrijgeven(); }
    Vergrendeling(const Vergrendeling&) = delete;
    Vergrendeling& operator=(const Vergrendeling&) = delete;
    explicit operator bool() const { return slot_.has_value(); }
    void vrijgeven() {
        if (!slot_ || los_) return;
        slot_->vrijgeven();
        los_ = true;
        if (s_.tempo.vastgehouden) s_.tempo.vastgehouden(std::chrono::steady_clock::now() - begin_);
    }

private:
    const Start& s_;
    Uitkomst<StaatSlot> slot_;
    std::chrono::steady_clock::time_point begin_;
    bool los_ = false;
};

// The outcome of one delivery: the log row and the recipient in one transaction. False when
// it could not be written: the recipient then stays "bezig" for the recovery to mark.
bool uitkomst_schrijven(Db& db, const Start& s, const Ontvanger& o, const UitgaandeMail& mail,
                        const std::optional<std::string>& fout) {
    Transactie tx(db);
    if (tx.beginfout()) return false;
    emaillog_schrijven(db, mail, fout, s.wie.naam);
    std::optional<std::int64_t> log_id;
    if (auto c = db.prepare("SELECT UniquePK FROM emaillog WHERE UniquePK = ?1 AND EmailTO = ?2")) {
        c->binden(db.laatste_id(), o.o.email);
        if (auto r = c->stap(); r && *r) log_id = c->geheel(0);
    }
    if (log_id) {
        std::string klant;
        if (o.o.klant_id)
            if (auto k = db.prepare("SELECT IFNULL(Naam, '') FROM klanten WHERE KlantID = ?1")) {
                k->bind(1, *o.o.klant_id);
                if (auto r = k->stap(); r && *r) klant = std::string(witruimte_bijknippen(k->tekst_zicht(0)));
            }
        if (klant.empty()) klant = o.o.persoon;
        if (!db.uitvoeren("UPDATE emaillog SET Klant = ?2 WHERE UniquePK = ?1", *log_id,
                          tekens_afkappen(klant, KLANTNAAM_LOG)))
            return false;
    }
    const auto r = fout ? db.uitvoeren("UPDATE bulkmailontvangers SET Status = 'fout', Foutmelding = ?2, EmailLogID = ?3 "
                                       "WHERE ID = ?1",
                                       o.id, *fout, log_id)
                        : db.uitvoeren("UPDATE bulkmailontvangers SET Status = 'verstuurd', Foutmelding = '', VerstuurdOp "
                                       "= datetime('now', 'localtime'), EmailLogID = ?2 WHERE ID = ?1",
                                       o.id, log_id);
    return r && tx.commit();
}

// One run over the waiting recipients. `klaar`: the thread ends (its entry already removed
// under the lock where it held one); `verder`: the thread looks at the status itself.
Verloop ronde(Start& s) {
    DatabaseStaat& st = *s.staat;
    BulkmailInhoud inhoud;
    std::vector<MailBijlage> bijlagen;
    const auto onleesbaar = [&](Db& db) {
        pauzeren(db, s.id,
                 tekst({"De e-mail kon niet gelezen worden.", "The email could not be read.",
                        "Die E-Mail konnte nicht gelesen werden."}));
        afmelden(s);
        return Verloop::klaar;
    };
    const auto overnemen = [&](BulkmailBijlagen b) {
        for (auto& [naam, bytes] : b) bijlagen.push_back({std::move(naam), std::move(bytes)});
    };
    std::optional<std::string> eigen_lezing;  // the file whose attachments are read without the lock
    {
        Vergrendeling slot(s);
        if (!slot) return Verloop::klaar;
        auto i = bulkmail_inhoud_lezen(st.db, s.id);
        if (!i) return onleesbaar(st.db);
        inhoud = std::move(*i);
        // Not even counted here: a look-up in that table reads whole rows, attachments and all.
        if (eigen_bestand(st.db)) {
            eigen_lezing = st.db.pad();
        } else {
            auto b = bulkmail_bijlagen_laden(st.db, s.id);
            if (!b) return onleesbaar(st.db);
            overnemen(std::move(*b));
        }
    }
    if (eigen_lezing) {
        auto b = bijlagen_buiten_het_slot(*eigen_lezing, s.id);
        if (!b) {
            // The own connection could not read them: under the lock after all.
            Vergrendeling slot(s);
            if (!slot) return Verloop::klaar;
            b = bulkmail_bijlagen_laden(st.db, s.id);
            if (!b) return onleesbaar(st.db);
        }
        overnemen(std::move(*b));
    }
    std::vector<std::string> mislukt;
    for (;;) {
        // The password as the settings have it now, from the credential store without the lock.
        auto vooraf = smtp_aanmeldwachtwoord_voorlezen(st, s.bos);
        Vergrendeling slot(s);
        if (!slot) return Verloop::klaar;
        Db& db = st.db;
        // The end of the thread: its entry goes while the lock is still held, then the notice.
        const auto einde = [&] {
            afmelden(s);
            slot.vrijgeven();
            melden(s);
            return Verloop::klaar;
        };
        auto status = bulkmail_status(db, s.id);
        if (!status || *status != "bezig") {
            slot.vrijgeven();
            melden(s);
            return Verloop::verder;
        }
        auto volgende = volgende_ontvanger(db, s.id);
        if (!volgende) {
            pauzeren(db, s.id, volgende.error());
            return einde();
        }
        if (!*volgende) {
            (void)db.uitvoeren(
                "UPDATE bulkmails SET Status = 'klaar', KlaarOp = datetime('now', 'localtime'), Melding = '' WHERE ID = ?1",
                s.id);
            return einde();
        }
        const Ontvanger o = std::move(**volgende);
        if (auto op = afgemeld_op(db, o.o.email)) {
            (void)db.uitvoeren("UPDATE bulkmailontvangers SET Status = 'overgeslagen', Foutmelding = ?2 WHERE ID = ?1",
                               o.id,
                               tekst_format({"Afgemeld op {d}.", "Unsubscribed on {d}.", "Abgemeldet am {d}."},
                                            {{"d", datum_nl(*op)}}));
            continue;
        }
        // The attachments join the mail once the lock is let go: copying megabytes for every
        // recipient would hold up every other opdracht.
        if (!vooraf) {
            pauzeren(db, s.id, vooraf.error());
            return einde();
        }
        auto mail = bulkmail_mail_opbouwen(db, *vooraf, inhoud, o.o, {}, o.o.email);
        if (!mail) {
            pauzeren(db, s.id, mail.error());
            return einde();
        }
        if (!db.uitvoeren("UPDATE bulkmailontvangers SET Status = 'bezig', Foutmelding = '' WHERE ID = ?1", o.id)) {
            afmelden(s);
            return Verloop::klaar;
        }
        slot.vrijgeven();
        mail->bijlagen = bijlagen;

        auto afgeleverd = mail_afleveren(*mail);
        for (int poging = 1; !afgeleverd && poging <= MAX_HERHALINGEN && snelheidsgrens(afgeleverd.error()); ++poging) {
            slapen(s, std::chrono::seconds(15 * poging));
            afgeleverd = mail_afleveren(*mail);
        }
        const std::optional<std::string> fout_tekst =
            afgeleverd ? std::nullopt : std::optional<std::string>(afgeleverd.error());

        Vergrendeling terug(s);
        if (!terug) return Verloop::klaar;
        if (!uitkomst_schrijven(db, s, o, *mail, fout_tekst)) {
            // The mail stays "bezig" without a thread: the recovery marks this recipient.
            afmelden(s);
            return Verloop::klaar;
        }
        if (fout_tekst) {
            mislukt.push_back(*fout_tekst);
            if (mislukt.size() >= MISLUKT_OP_RIJ)
                pauzeren(db, s.id,
                         tekst_format({"Gepauzeerd: {n} e-mails achter elkaar mislukt. De laatste fout: {f}",
                                       "Paused: {n} emails in a row failed. The last error: {f}",
                                       "Pausiert: {n} E-Mails nacheinander fehlgeschlagen. Der letzte Fehler: {f}"},
                                      {{"n", std::to_string(mislukt.size())}, {"f", *fout_tekst}}));
        } else {
            mislukt.clear();
        }
        terug.vrijgeven();
        melden(s);
        slapen(s, ADEMPAUZE);
    }
}

// The thread's body: runs until a run ends it or the mail is no longer "bezig". Whatever
// way it leaves, the mail's entry in the list of running sends goes.
void versturen(Start s) {
    struct Opruimen {
        Start& s;
        ~Opruimen() { afmelden(s); }
    } opruimen{s};
    try {
        for (;;) {
            if (met_taal(s.taal, [&] { return ronde(s); }) == Verloop::klaar) return;
            Vergrendeling slot(s);
            if (!slot) return;
            auto status = bulkmail_status(s.staat->db, s.id);
            if (!status || *status != "bezig") {
                afmelden(s);
                return;
            }
        }
    } catch (...) {
        // A fault inside a run: the mail stays "bezig" and the recovery pauses it.
    }
}

}  // namespace

Uitkomst<void> bulkmail_inhoud_controleren(const BulkmailInhoud& inhoud) {
    if (inhoud.onderwerp.empty())
        return fout(std::string(tekst({"Vul een onderwerp in.", "Enter a subject.", "Geben Sie einen Betreff ein."})));
    if (witruimte_bijknippen(rijk_naar_tekst(inhoud.tekst)).empty())
        return fout(std::string(
            tekst({"De e-mail heeft nog geen tekst.", "The email has no text yet.", "Die E-Mail hat noch keinen Text."})));
    return gelukt();
}

std::string bulkmail_methode_melding() {
    return std::string(tekst(
        {"Bulk-e-mail gaat alleen rechtstreeks: kies bij Instellingen → E-mail \"via VELDORIX\" of een eigen "
         "mailserver. Het mailprogramma kan geen honderden e-mails tegelijk versturen.",
         "Bulk email only works when sending directly: choose \"via VELDORIX\" or your own mail server under "
         "Settings → Email. A mail program cannot send hundreds of emails at once.",
         "Massen-E-Mails gehen nur beim direkten Versand: Wählen Sie unter Einstellungen → E-Mail \"über VELDORIX\" "
         "oder einen eigenen Mailserver. Ein E-Mail-Programm kann nicht Hunderte E-Mails auf einmal versenden."}));
}

Uitkomst<UitgaandeMail> bulkmail_mail_opbouwen(Db& db, const VoorgelezenSleutels& vooraf, const BulkmailInhoud& inhoud,
                                               const BulkmailOntvanger& ontvanger, std::vector<MailBijlage> bijlagen,
                                               const std::string& adres) {
    const IngevuldeMail ingevuld = bulkmail_invullen(db, inhoud, ontvanger);
    // The mail preparation of the mail module checks the lowest company's sender; a bulk mail
    // goes on behalf of its own company, so the settings are read and checked here.
    auto inst = mail_instellingen_lezen(db);
    if (!inst) return fout(inst.error());
    if (inst->methode != 1 && inst->methode != 5) return fout(bulkmail_methode_melding());
    if (!emailadres_geldig(adres)) return fout(ongeldig_adres_tekst(adres));
    const Afzender afz = afzender_van_bedrijf(db, *inst, inhoud.company_id);
    UitgaandeMail m;
    if (inst->methode == 1) {
        if (afz.email.empty())
            return fout(std::string(tekst(
                {"Er is geen afzenderadres: vul het in bij Instellingen → E-mail, of bij het e-mailadres in "
                 "Instellingen → Bedrijfsgegevens.",
                 "There is no sender address: fill it in under Settings → Email, or as the email address under "
                 "Settings → Company details.",
                 "Es gibt keine Absenderadresse: Tragen Sie sie unter Einstellungen → E-Mail ein oder als "
                 "E-Mail-Adresse unter Einstellungen → Firmendaten."})));
    }
    // Only a server that signs in needs the password.
    if (inst->methode == 1 && !inst->gebruiker.empty()) {
        auto ww = smtp_wachtwoord_lezen(db, vooraf, *inst);
        if (!ww) return fout(ww.error());
        m.wachtwoord = std::move(*ww);
        if (!m.wachtwoord)
            return fout(std::string(tekst({"Het wachtwoord van de mailserver ontbreekt: vul het in bij Instellingen → E-mail.",
                                           "The mail server password is missing: fill it in under Settings → Email.",
                                           "Das Passwort des Mailservers fehlt: Tragen Sie es unter Einstellungen → "
                                           "E-Mail ein."})));
    }
    m.instellingen = std::move(*inst);
    m.soort = 4;
    m.aan = {adres};
    m.onderwerp = ingevuld.onderwerp;
    m.tekst = rijk_schoon(ingevuld.html);
    m.afzender_naam = afz.naam;
    m.afzender_email = afz.email;
    m.bedrijf = afz.bedrijf;
    m.bijlagen = std::move(bijlagen);
    return m;
}

Uitkomst<Json> bulkmail_start(DatabaseStaat& staat, const Sleutelbos& bos, const Aanroeper& wie, std::int64_t id,
                              BulkmailTempo tempo) {
    const Taal taal = huidige_taal();  // the request's, else the program-wide default
    auto vooraf = smtp_aanmeldwachtwoord_voorlezen(staat, bos);
    if (!vooraf) return fout(vooraf.error());
    auto slot = staat_vergrendelen(staat);
    if (!slot) return fout(slot.error());
    Db& db = staat.db;
    if (auto h = bulkmail_herstel(db); !h) return fout(h.error());
    std::optional<std::pair<std::string, bool>> kop;
    {
        auto s = db.prepare("SELECT Status, IsSjabloon FROM bulkmails WHERE ID = ?1");
        if (!s) return fout(s.error());
        s->bind(1, id);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r) kop.emplace(s->tekst(0), s->geheel(1) != 0);
    }
    if (!kop) return fout(bestaat_niet_meer());
    if (kop->second)
        return fout(std::string(tekst({"Een sjabloon wordt niet verstuurd: maak er een nieuwe e-mail mee.",
                                       "A template is not sent: create a new email with it.",
                                       "Eine Vorlage wird nicht versendet: Erstellen Sie damit eine neue E-Mail."})));
    const auto ik = database_identiteit(db);
    if (bulkmail_loopt(ik, id)) {
        // Its thread has not yet seen the pause: it simply goes on.
        if (auto r = db.uitvoeren("UPDATE bulkmails SET Status = 'bezig', Melding = '' WHERE ID = ?1", id); !r)
            return fout(r.error());
        auto stand = bulkmail_stand(db, id);
        slot->vrijgeven();
        if (stand) sessie_register(staat).wijziging_melden("bulkmail", id, false, wie);
        return stand;
    }
    if (kop->first == "klaar")
        return fout(std::string(
            tekst({"Deze e-mail is al verstuurd.", "This email has already been sent.", "Diese E-Mail wurde bereits versendet."})));
    auto inhoud = bulkmail_inhoud_lezen(db, id);
    if (!inhoud) return fout(inhoud.error());
    if (auto c = bulkmail_inhoud_controleren(*inhoud); !c) return fout(c.error());
    auto eerste = volgende_ontvanger(db, id);
    if (!eerste) return fout(eerste.error());
    if (!*eerste)
        return fout(std::string(tekst({"Er zijn geen ontvangers (meer) om naar te versturen.",
                                       "There are no (more) recipients to send to.", "Es gibt keine (weiteren) Empfänger."})));
    auto inst = mail_instellingen_lezen(db);
    if (!inst) return fout(inst.error());
    if (inst->methode != 1 && inst->methode != 5) return fout(bulkmail_methode_melding());
    if (auto m = bulkmail_mail_opbouwen(db, *vooraf, *inhoud, (*eerste)->o, {}, (*eerste)->o.email); !m)
        return fout(m.error());
    auto stempel = bulkmail_tijdstempel(db);
    if (!stempel) return fout(stempel.error());
    if (auto r = db.uitvoeren(
            "UPDATE bulkmails SET Status = 'bezig', Melding = '', KlaarOp = NULL, GestartOp = IFNULL(GestartOp, ?2), "
            "GewijzigdOp = ?2, GewijzigdDoor = ?3 WHERE ID = ?1",
            id, *stempel, wie.naam);
        !r)
        return fout(r.error());
    bulkmail_lopend_erbij(ik, id);
    slot->vrijgeven();
    sessie_register(staat).wijziging_melden("bulkmail", id, false, wie);

    std::error_code fout_start;
    try {
        std::thread t([s = Start{&staat, bos, wie, ik, id, taal, std::move(tempo)}]() mutable {
            versturen(std::move(s));
        });
        // Linux allows 15 bytes for a thread's name.
        const std::string naam = ("bulkmail " + std::to_string(id)).substr(0, 15);
        pthread_setname_np(t.native_handle(), naam.c_str());
        t.detach();
    } catch (const std::system_error& e) {
        fout_start = e.code();
    }
    auto terug = staat_vergrendelen(staat);
    if (!terug) return fout(terug.error());
    if (fout_start) {
        bulkmail_lopend_weg(ik, id);
        (void)db.uitvoeren("UPDATE bulkmails SET Status = 'gepauzeerd' WHERE ID = ?1", id);
        return fout(fout_start.message());
    }
    return bulkmail_stand(db, id);
}

Uitkomst<Json> bulkmail_opnieuw(DatabaseStaat& staat, const Sleutelbos& bos, const Aanroeper& wie, std::int64_t id,
                                BulkmailTempo tempo) {
    {
        auto slot = staat_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        Db& db = staat.db;
        auto status = bulkmail_status(db, id);
        if (!status) return fout(status.error());
        if (*status == "bezig" || *status == "concept")
            return fout(std::string(tekst({"Deze e-mail wordt nog niet of nu al verstuurd.",
                                           "This email has not been sent yet or is being sent now.",
                                           "Diese E-Mail wird noch nicht oder gerade versendet."})));
        if (auto r = db.uitvoeren(
                "UPDATE bulkmailontvangers SET Status = 'wacht', Foutmelding = '' WHERE BulkmailID = ?1 AND Status = 'fout'",
                id);
            !r)
            return fout(r.error());
        if (auto r = db.uitvoeren("UPDATE bulkmails SET Status = 'gepauzeerd', KlaarOp = NULL, Melding = '' WHERE ID = ?1", id);
            !r)
            return fout(r.error());
    }
    return bulkmail_start(staat, bos, wie, id, std::move(tempo));
}

}  // namespace vz
