// The pairing and workstation commands. Each asks its right first, then whether this
// computer runs the part it acts on; the network's work comes through the start-up hooks.
// A new link is written to verbinding.json before the state's Config takes it, and takes
// effect at the next start.
#include "app/opstart.h"
#include "kern/taal.h"
#include "platform/route.h"
#include "platform/verbinding.h"

namespace vz {

namespace {

constexpr Drietal GEEN_HOOFDCOMPUTER{"Deze computer is geen hoofdcomputer.", "This computer is not a main computer.",
                                     "Dieser Computer ist kein Hauptcomputer."};
constexpr Drietal GEEN_KOPPELVERZOEK{"Er loopt geen koppelverzoek.", "There is no link request in progress.",
                                     "Es läuft keine Kopplungsanfrage."};

AppStaat& app_staat(DirectContext& c) { return dynamic_cast<AppStaat&>(*c.staat); }

std::unexpected<Fout> geen_hoofdcomputer() { return fout(std::string(tekst(GEEN_HOOFDCOMPUTER))); }
// A hook that this build does not fill: the command is not there.
std::unexpected<Fout> niet_gevonden(std::string_view naam) {
    return fout("Command " + std::string(naam) + " not found");
}

// The token of the stored link, sent as proof of it when this computer links again; none
// without a link. A credential store that cannot be read is answered.
Uitkomst<std::optional<std::string>> vorige_token(const AppStaat& s) {
    Config k = s.config_kopie();
    if (!k.hoofd) return std::optional<std::string>{};
    auto t = werkplek_token_lezen(s.sleutelbos, *k.hoofd);
    if (!t) return fout(t.error());
    if (t->empty()) return std::optional<std::string>{};
    return std::optional(*t);
}

std::string tekst_van(const Json& j, const char* sleutel) {
    if (!j.is_object()) return {};
    auto it = j.find(sleutel);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json waarde_van(const Json& j, const char* sleutel) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(sleutel);
    return it == j.end() ? Json(nullptr) : *it;
}

// Writes the new link with mode "werkplek" and the language unchanged; the state's Config
// takes it only once the file is written.
Uitkomst<void> link_bewaren(AppStaat& s, HoofdCfg link) {
    return config_wijzigen(s, [&](Config& k) {
        k.modus = "werkplek";
        k.hoofd = std::move(link);
        return true;
    });
}

Uitkomst<Json> koppel_start(DirectContext& c, const OpstartHaken& h) {
    AppStaat& s = app_staat(c);
    auto adres = c.args.tekst("adres");
    if (!adres) return fout(adres.error());
    if (!h.koppelverzoek_sturen) return niet_gevonden("koppel_start");
    auto vorige = vorige_token(s);
    if (!vorige) return fout(vorige.error());
    auto verzoek = h.koppelverzoek_sturen(*adres, s.aanroeper.naam, *vorige);
    if (!verzoek) return fout(verzoek.error());
    {
        std::lock_guard l(s.koppel_slot);
        s.lopend_koppelverzoek = *verzoek;
    }
    return Json{{"code", waarde_van(*verzoek, "code")},
                {"naam", waarde_van(*verzoek, "naam")},
                {"adres", waarde_van(*verzoek, "adres")}};
}

Uitkomst<Json> koppel_check(DirectContext& c, const OpstartHaken& h) {
    AppStaat& s = app_staat(c);
    std::optional<Json> lopend;
    {
        std::lock_guard l(s.koppel_slot);
        lopend = s.lopend_koppelverzoek;
    }
    if (!lopend) return fout(std::string(tekst(GEEN_KOPPELVERZOEK)));
    if (!h.koppelverzoek_volgen) return niet_gevonden("koppel_check");
    const Json id_j = waarde_van(*lopend, "id");
    std::uint64_t id = 0;
    if (id_j.is_number_unsigned()) id = id_j.get<std::uint64_t>();
    else if (id_j.is_number_integer() && id_j.get<std::int64_t>() > 0) id = static_cast<std::uint64_t>(id_j.get<std::int64_t>());
    auto antwoord = h.koppelverzoek_volgen(tekst_van(*lopend, "adres"), tekst_van(*lopend, "fp"), id);
    if (!antwoord) return fout(antwoord.error());
    const std::string status = tekst_van(*antwoord, "status");
    if (status == "wacht") return Json("wacht");
    if (status == "ok") {
        HoofdCfg link;
        link.adres = tekst_van(*lopend, "adres");
        link.naam = tekst_van(*lopend, "naam");
        link.fp = tekst_van(*lopend, "fp");
        link.token = tekst_van(*antwoord, "token");
        if (Json r = waarde_van(*lopend, "relay"); r.is_string()) link.relay = r.get<std::string>();
        link.internet = false;
        if (auto r = link_bewaren(s, std::move(link)); !r) return fout(r.error());
    }
    {
        // A koppel_start in the meantime put a request of its own in the slot: that one stays.
        std::lock_guard l(s.koppel_slot);
        if (s.lopend_koppelverzoek == lopend) s.lopend_koppelverzoek.reset();
    }
    return Json(status);
}

Uitkomst<Json> koppel_internet(DirectContext& c, const OpstartHaken& h) {
    AppStaat& s = app_staat(c);
    auto code = c.args.tekst("code");
    if (!code) return fout(code.error());
    if (!h.koppelen_via_internet) return niet_gevonden("koppel_internet");
    auto vorige = vorige_token(s);
    if (!vorige) return fout(vorige.error());
    auto a = h.koppelen_via_internet(*code, s.aanroeper.naam, *vorige);
    if (!a) return fout(a.error());
    HoofdCfg link;
    link.adres = tekst_van(*a, "adres");
    link.naam = tekst_van(*a, "naam");
    link.fp = tekst_van(*a, "fp");
    link.token = tekst_van(*a, "token");
    link.relay = tekst_van(*a, "hub");
    link.internet = true;
    if (auto r = link_bewaren(s, std::move(link)); !r) return fout(r.error());
    return Json{{"naam", tekst_van(*a, "naam")}};
}

Uitkomst<Json> koppel_antwoord(DirectContext& c, const OpstartHaken& h) {
    AppStaat& s = app_staat(c);
    auto ok = c.args.waarheid("ok");
    if (!ok) return fout(ok.error());
    auto id = c.args.natuurlijk("id");
    if (!id) return fout(id.error());
    // Anybody may refuse; allowing links a computer to the data.
    if (*ok)
        if (auto r = rechten_eis(s, "beheer"); !r) return fout(r.error());
    if (!s.server) return geen_hoofdcomputer();
    if (!h.koppelverzoek_beantwoorden) return niet_gevonden("koppel_antwoord");
    if (auto r = h.koppelverzoek_beantwoorden(*s.server, *id, *ok); !r) return fout(r.error());
    return Json();
}

// The requests the screen shows, refused in one go; like a single refusal, it asks no right.
Uitkomst<Json> koppel_weigeren(DirectContext& c, const OpstartHaken& h) {
    AppStaat& s = app_staat(c);
    auto ids = c.args.gehelen("ids");
    if (!ids) return fout(ids.error());
    std::vector<std::uint64_t> lijst;
    for (std::int64_t id : *ids)
        if (id > 0) lijst.push_back(static_cast<std::uint64_t>(id));
    if (!s.server) return geen_hoofdcomputer();
    if (!h.koppelverzoeken_weigeren) return niet_gevonden("koppel_weigeren");
    auto r = h.koppelverzoeken_weigeren(*s.server, lijst);
    if (!r) return fout(r.error());
    return Json(*r);
}

Uitkomst<Json> werkplek_verwijder(DirectContext& c, const OpstartHaken& h) {
    AppStaat& s = app_staat(c);
    auto id = c.args.tekst("id");
    if (!id) return fout(id.error());
    if (auto r = rechten_eis(s, "beheer"); !r) return fout(r.error());
    if (!s.server) return geen_hoofdcomputer();
    if (!h.werkplek_ontkoppelen) return niet_gevonden("werkplek_verwijder");
    h.werkplek_ontkoppelen(*s.server, *id);
    return Json();
}

// The frame of the three commands of working from outside: the right, then the relay state.
template <class F>
Uitkomst<Json> met_relay(DirectContext& c, F&& werk) {
    AppStaat& s = app_staat(c);
    if (auto r = rechten_eis(s, "beheer"); !r) return fout(r.error());
    if (!s.relay) return geen_hoofdcomputer();
    return werk(*s.relay);
}

}  // namespace

void registreer_direct_koppel(DirectRegister& r, const OpstartHaken& h) {
    r.voeg_toe("koppel_start", DirectSoort::Blokkerend, [&h](DirectContext& c) { return koppel_start(c, h); }, true);
    r.voeg_toe("koppel_check", DirectSoort::Blokkerend, [&h](DirectContext& c) { return koppel_check(c, h); }, true);
    r.voeg_toe("koppel_internet", DirectSoort::Blokkerend, [&h](DirectContext& c) { return koppel_internet(c, h); },
               true);
    r.voeg_toe("koppel_antwoord", DirectSoort::Synchroon, [&h](DirectContext& c) { return koppel_antwoord(c, h); },
               true);
    r.voeg_toe("koppel_weigeren", DirectSoort::Synchroon, [&h](DirectContext& c) { return koppel_weigeren(c, h); },
               true);
    r.voeg_toe("werkplek_verwijder", DirectSoort::Synchroon,
               [&h](DirectContext& c) { return werkplek_verwijder(c, h); }, true);
    r.voeg_toe("koppelcode_maken", DirectSoort::Blokkerend, [&h](DirectContext& c) {
        return met_relay(c, [&](RelayStaat& relay) -> Uitkomst<Json> {
            if (!h.nieuwe_koppelcode) return niet_gevonden("koppelcode_maken");
            return h.nieuwe_koppelcode(relay);
        });
    }, true);
    r.voeg_toe("koppelcode_intrekken", DirectSoort::Synchroon, [&h](DirectContext& c) {
        return met_relay(c, [&](RelayStaat& relay) -> Uitkomst<Json> {
            if (!h.koppelcode_wissen) return niet_gevonden("koppelcode_intrekken");
            h.koppelcode_wissen(relay);
            return Json();
        });
    }, true);
    r.voeg_toe("relay_instellen", DirectSoort::Synchroon, [&h](DirectContext& c) {
        auto aan = c.args.waarheid("aan");
        if (!aan) return Uitkomst<Json>(fout(aan.error()));
        return met_relay(c, [&](RelayStaat& relay) -> Uitkomst<Json> {
            if (!h.relay_zetten || !h.relay_stand) return niet_gevonden("relay_instellen");
            h.relay_zetten(relay, *aan);
            return h.relay_stand(relay);
        });
    }, true);
}

}  // namespace vz
