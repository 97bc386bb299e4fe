#include "bank/koppelen.h"

#include "db/hulp.h"
#include "kern/taal.h"

namespace vz {

namespace {

constexpr Drietal ONBEKEND{"Deze banktransactie bestaat niet (meer).", "This bank transaction no longer exists.",
                           "Diese Banktransaktion existiert nicht (mehr)."};
constexpr Drietal VERWERKT{"Deze transactie is al verwerkt; ontkoppel hem eerst.",
                           "This transaction has already been processed; unlink it first.",
                           "Diese Transaktion ist bereits verarbeitet; trennen Sie sie zuerst."};
constexpr Drietal GEEN_AF{"Alleen een afschrijving kan bij een uitgave horen.",
                          "Only a debit (outgoing amount) can belong to an expense.",
                          "Nur eine Abbuchung (Ausgang) kann zu einer Ausgabe gehören."};
constexpr Drietal UITGAVE_WEG{"Deze uitgave bestaat niet (meer).", "This expense no longer exists.",
                              "Diese Ausgabe gibt es nicht (mehr)."};

auto bankfout(const std::string& e) { return fout("Bank: " + e); }

}  // namespace

Uitkomst<UitgaveGekoppeld> bank_koppelen_uitgave(Db& db, std::int64_t transactie, std::int64_t uitgave,
                                                 const InboxBetaald& inbox_betaald) {
    {
        auto s = db.prepare("SELECT Status, Bedrag FROM banktransacties WHERE ID = ?1");
        if (!s) return bankfout(s.error());
        s->bind(1, transactie);
        auto r = s->stap();
        if (!r) return bankfout(r.error());
        if (!*r) return fout(std::string(tekst(ONBEKEND)));
        if (s->tekst(0) == "verwerkt") return fout(std::string(tekst(VERWERKT)));
        if (!(s->getal(1) < -0.00999)) return fout(std::string(tekst(GEEN_AF)));
    }
    UitgaveGekoppeld uit;
    {
        auto s = db.prepare("SELECT Titel FROM uitgaven WHERE ID = ?1");
        if (!s) return bankfout(s.error());
        s->bind(1, uitgave);
        auto r = s->stap();
        if (!r) return bankfout(r.error());
        if (!*r) return fout(std::string(tekst(UITGAVE_WEG)));
        uit.titel = s->tekst(0);
    }
    if (auto r = db.uitvoeren("UPDATE uitgaven SET IsBetaald = 1 WHERE ID = ?1 AND IsBetaald = 0", uitgave); !r)
        return bankfout(r.error());
    uit.nieuw_betaald = db.wijzigingen() > 0;
    if (inbox_betaald)
        if (auto r = inbox_betaald(db, uitgave); !r) return fout(r.error());
    if (auto r = db.uitvoeren("UPDATE banktransacties SET Status = 'verwerkt', UitgaveID = ?2, CardsHandle = NULL, "
                              "BetalingID = NULL WHERE ID = ?1",
                              transactie, uitgave);
        !r)
        return bankfout(r.error());
    return uit;
}

Uitkomst<void> bank_status_herstellen(Db& db, std::int64_t uitgave) {
    auto bestaat = tabel_bestaat(db, "banktransacties");
    if (!bestaat) return bankfout(bestaat.error());
    if (!*bestaat) return {};
    if (auto r = db.uitvoeren(
            "UPDATE banktransacties SET Status = 'nieuw', UitgaveID = NULL WHERE UitgaveID = ?1 AND Status = 'verwerkt'",
            uitgave);
        !r)
        return bankfout(r.error());
    return {};
}

}  // namespace vz
