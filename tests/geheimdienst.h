// A Secret Service of the test's own on a private session bus: what the credential store's
// libsecret side talks to, answering as slowly as a keyring that waits for its user to unlock
// it, and able to hold chosen writes and reads back until the test lets them go.
//
// It speaks the part of the freedesktop Secret Service API that libsecret's password calls use,
// over GDBus on a connection of its own (in a thread with its own main loop):
//   Service  /org/freedesktop/secrets: OpenSession (only the "plain" algorithm: the secret
//            travels as its bytes; any other is NotSupported, and libsecret falls back),
//            ReadAlias ("default" is the one collection), SearchItems, GetSecrets, Unlock
//            (nothing is ever locked), property Collections;
//   Collection /org/freedesktop/secrets/collection/login: CreateItem (replacing an item of the
//            same attributes), SearchItems; properties Items, Label, Locked, Created, Modified;
//   Item     …/login/<n>: GetSecret, SetSecret, Delete; properties Locked, Attributes, Label,
//            Created, Modified;
//   Session  /org/freedesktop/secrets/session/<n>: Close.
// The calls that do a store's work (SearchItems, CreateItem and an item's Delete) are answered
// after `vertraging`; the rest at once. Every item lives in memory and goes with the service.
// Writes and reads can be held back one by one (vasthouden, lezen_vasthouden), or the service can
// hang from one change on and answer everything later in order (vastlopen).
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sleutelring.h"  // PriveBus

namespace vz {

class NepGeheimdienst {
public:
    // A write the test holds back: the target name ("doel") and the secret.
    using Vasthouden = std::function<bool(const std::string& doel, const std::string& geheim)>;
    // A read the test holds back, by its target name: it answers what the service held when
    // the read came, as a keyring that answers late does.
    using LezenVasthouden = std::function<bool(const std::string& doel)>;

    NepGeheimdienst() = default;
    NepGeheimdienst(const NepGeheimdienst&) = delete;
    NepGeheimdienst& operator=(const NepGeheimdienst&) = delete;
    ~NepGeheimdienst() {
        stoppen();
        std::error_code ec;
        std::filesystem::remove_all(map_, ec);
    }

    // Starts a private bus in a folder of its own (removed with the service) and the service on
    // it, and points this process's session bus at it. False when dbus-daemon is missing or the
    // service could not claim its name.
    bool starten() {
        map_ = std::filesystem::temp_directory_path() / ("vz_geheimdienst_" + std::to_string(::getpid()));
        std::filesystem::remove_all(map_);
        std::filesystem::create_directories(map_);
        if (!bus_.starten(map_)) return false;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.adres().c_str(), 1);
        std::unique_lock l(m_);
        draad_ = std::thread([this] { draaien(); });
        cv_.wait(l, [&] { return gestart_; });
        return klaar_;
    }

    void vertraging_zetten(std::chrono::milliseconds v) {
        std::lock_guard l(m_);
        vertraging_ = v;
    }
    void vasthouden(Vasthouden v) {
        std::lock_guard l(m_);
        vasthouden_ = std::move(v);
    }
    void lezen_vasthouden(LezenVasthouden v) {
        std::lock_guard l(m_);
        lezen_vasthouden_ = std::move(v);
    }
    // From the change that `v` picks on (a CreateItem, or an item's Delete with the secret ""),
    // the service answers nothing, that call and every one after it, until `loslaten` lets them
    // go in the order they came: a keyring that hangs and then catches up on what it was asked.
    void vastlopen(Vasthouden v) {
        std::lock_guard l(m_);
        vastlopen_ = std::move(v);
    }
    // Until a write or read is held back, at most `hoogstens`.
    bool wacht_op_vastgehouden(std::chrono::milliseconds hoogstens) {
        std::unique_lock l(m_);
        return cv_.wait_for(l, hoogstens, [&] { return !vast_.empty(); });
    }
    // Until a write of `geheim` arrived (held or not), at most `hoogstens`.
    bool wacht_op_schrijven(const std::string& geheim, std::chrono::milliseconds hoogstens) {
        std::unique_lock l(m_);
        return cv_.wait_for(l, hoogstens, [&] {
            for (const auto& g : geschreven_)
                if (g == geheim) return true;
            return false;
        });
    }
    // Lets the held writes and reads go, in the order they came, and holds no more.
    void loslaten() {
        std::vector<std::function<void()>> weg;
        {
            std::lock_guard l(m_);
            vasthouden_ = {};
            lezen_vasthouden_ = {};
            vastlopen_ = {};
            vastgelopen_ = false;
            weg.swap(vast_);
        }
        for (auto& antwoord : weg) op_draad(std::move(antwoord));
    }
    // The secret stored under a target name, as the service holds it now.
    std::optional<std::string> geheim(const std::string& doel) {
        std::lock_guard l(m_);
        for (const auto& [pad, item] : items_) {
            auto a = item.attributen.find("doel");
            if (a != item.attributen.end() && a->second == doel) return item.geheim;
        }
        return std::nullopt;
    }
    // The store calls (SearchItems, CreateItem, Delete) that wait for their delay now, and when
    // the first of them is answered.
    struct Wachtend {
        std::size_t aantal = 0;
        std::chrono::steady_clock::time_point eerste;
    };
    Wachtend wachtend() {
        std::lock_guard l(m_);
        if (vertraagd_.empty()) return {};
        return {vertraagd_.size(), *vertraagd_.begin()};
    }

private:
    struct Item {
        std::map<std::string, std::string> attributen;
        std::string label, geheim;
    };

    static constexpr const char* BASIS = "/org/freedesktop/secrets";
    static constexpr const char* VERZAMELING = "/org/freedesktop/secrets/collection/login";
    static constexpr const char* ALIAS = "/org/freedesktop/secrets/aliases/default";

    static constexpr const char* XML = R"xml(<node>
 <interface name="org.freedesktop.Secret.Service">
  <method name="OpenSession"><arg type="s" direction="in"/><arg type="v" direction="in"/><arg type="v" direction="out"/><arg type="o" direction="out"/></method>
  <method name="SearchItems"><arg type="a{ss}" direction="in"/><arg type="ao" direction="out"/><arg type="ao" direction="out"/></method>
  <method name="Unlock"><arg type="ao" direction="in"/><arg type="ao" direction="out"/><arg type="o" direction="out"/></method>
  <method name="GetSecrets"><arg type="ao" direction="in"/><arg type="o" direction="in"/><arg type="a{o(oayays)}" direction="out"/></method>
  <method name="ReadAlias"><arg type="s" direction="in"/><arg type="o" direction="out"/></method>
  <property name="Collections" type="ao" access="read"/>
 </interface>
 <interface name="org.freedesktop.Secret.Collection">
  <method name="CreateItem"><arg type="a{sv}" direction="in"/><arg type="(oayays)" direction="in"/><arg type="b" direction="in"/><arg type="o" direction="out"/><arg type="o" direction="out"/></method>
  <method name="SearchItems"><arg type="a{ss}" direction="in"/><arg type="ao" direction="out"/></method>
  <property name="Items" type="ao" access="read"/>
  <property name="Label" type="s" access="read"/>
  <property name="Locked" type="b" access="read"/>
  <property name="Created" type="t" access="read"/>
  <property name="Modified" type="t" access="read"/>
 </interface>
 <interface name="org.freedesktop.Secret.Item">
  <method name="GetSecret"><arg type="o" direction="in"/><arg type="(oayays)" direction="out"/></method>
  <method name="SetSecret"><arg type="(oayays)" direction="in"/></method>
  <method name="Delete"><arg type="o" direction="out"/></method>
  <property name="Locked" type="b" access="read"/>
  <property name="Attributes" type="a{ss}" access="read"/>
  <property name="Label" type="s" access="read"/>
  <property name="Created" type="t" access="read"/>
  <property name="Modified" type="t" access="read"/>
 </interface>
 <interface name="org.freedesktop.Secret.Session">
  <method name="Close"/>
 </interface>
</node>)xml";

    // ---- on the service's thread -------------------------------------------------------

    void draaien() {
        ctx_ = g_main_context_new();
        g_main_context_push_thread_default(ctx_);
        lus_ = g_main_loop_new(ctx_, FALSE);
        GError* e = nullptr;
        info_ = g_dbus_node_info_new_for_xml(XML, &e);
        verbinding_ = info_ ? g_dbus_connection_new_for_address_sync(
                                  bus_.adres().c_str(),
                                  static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                  nullptr, nullptr, &e)
                            : nullptr;
        bool ok = verbinding_ != nullptr;
        if (ok) {
            registreren(BASIS, "org.freedesktop.Secret.Service");
            registreren(VERZAMELING, "org.freedesktop.Secret.Collection");
            // libsecret stores into the default collection by its alias path.
            registreren(ALIAS, "org.freedesktop.Secret.Collection");
            GVariant* r = g_dbus_connection_call_sync(
                verbinding_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.secrets", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                5000, nullptr, &e);
            guint32 antwoord = 0;
            if (r) {
                g_variant_get(r, "(u)", &antwoord);
                g_variant_unref(r);
            }
            ok = antwoord == 1;  // the primary owner
        }
        if (e) g_error_free(e);
        {
            std::lock_guard l(m_);
            gestart_ = true;
            klaar_ = ok;
        }
        cv_.notify_all();
        if (ok) g_main_loop_run(lus_);
        for (auto id : registraties_) g_dbus_connection_unregister_object(verbinding_, id);
        if (verbinding_) {
            g_dbus_connection_close_sync(verbinding_, nullptr, nullptr);
            g_object_unref(verbinding_);
        }
        if (info_) g_dbus_node_info_unref(info_);
        g_main_loop_unref(lus_);
        g_main_context_pop_thread_default(ctx_);
        g_main_context_unref(ctx_);
    }

    void stoppen() {
        if (!draad_.joinable()) return;
        loslaten();
        op_draad([this] { g_main_loop_quit(lus_); });
        draad_.join();
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // Runs `f` on the service's thread.
    void op_draad(std::function<void()> f) {
        auto* p = new std::function<void()>(std::move(f));
        g_main_context_invoke_full(
            ctx_, G_PRIORITY_DEFAULT,
            [](gpointer d) -> gboolean {
                (*static_cast<std::function<void()>*>(d))();
                return G_SOURCE_REMOVE;
            },
            p, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
    }

    // Runs `f` on the service's thread after the delay.
    void later(std::function<void()> f) {
        std::chrono::milliseconds v;
        std::chrono::steady_clock::time_point wanneer;
        {
            std::lock_guard l(m_);
            v = vertraging_;
            wanneer = std::chrono::steady_clock::now() + v;
            if (v.count() > 0) vertraagd_.insert(wanneer);
        }
        if (v.count() == 0) return f();
        auto* p = new std::function<void()>([this, wanneer, f = std::move(f)] {
            {
                std::lock_guard l(m_);
                vertraagd_.erase(vertraagd_.find(wanneer));
            }
            f();
        });
        GSource* bron = g_timeout_source_new(static_cast<guint>(v.count()));
        g_source_set_callback(
            bron,
            [](gpointer d) -> gboolean {
                (*static_cast<std::function<void()>*>(d))();
                return G_SOURCE_REMOVE;
            },
            p, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
        g_source_attach(bron, ctx_);
        g_source_unref(bron);
    }

    void registreren(const std::string& pad, const char* interface) {
        static const GDBusInterfaceVTable tabel = {
            [](GDBusConnection*, const gchar*, const gchar* pad, const gchar* iface, const gchar* methode,
               GVariant* args, GDBusMethodInvocation* i, gpointer zelf) {
                static_cast<NepGeheimdienst*>(zelf)->oproep(pad, iface, methode, args, i);
            },
            [](GDBusConnection*, const gchar*, const gchar* pad, const gchar* iface, const gchar* naam, GError**,
               gpointer zelf) -> GVariant* { return static_cast<NepGeheimdienst*>(zelf)->eigenschap(pad, iface, naam); },
            nullptr,
            {}};
        GDBusInterfaceInfo* info = g_dbus_node_info_lookup_interface(info_, interface);
        guint id = g_dbus_connection_register_object(verbinding_, pad.c_str(), info, &tabel, this, nullptr, nullptr);
        if (id) registraties_.push_back(id);
    }

    static GVariant* paden(const std::vector<std::string>& p) {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("ao"));
        for (const auto& x : p) g_variant_builder_add(&b, "o", x.c_str());
        return g_variant_builder_end(&b);
    }

    static GVariant* geheim_variant(const std::string& sessie, const std::string& geheim) {
        return g_variant_new("(o@ay@ays)", sessie.c_str(),
                             g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
                             g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, geheim.data(), geheim.size(), 1),
                             "text/plain");
    }

    static std::map<std::string, std::string> attributen_lezen(GVariant* a) {
        std::map<std::string, std::string> uit;
        GVariantIter it;
        g_variant_iter_init(&it, a);
        const gchar *k, *w;
        while (g_variant_iter_next(&it, "{&s&s}", &k, &w)) uit[k] = w;
        return uit;
    }

    static std::string bytes_lezen(GVariant* ay) {
        gsize n = 0;
        const void* p = g_variant_get_fixed_array(ay, &n, 1);
        return std::string(static_cast<const char*>(p), n);
    }

    std::vector<std::string> zoeken(const std::map<std::string, std::string>& gezocht) {
        std::lock_guard l(m_);
        std::vector<std::string> uit;
        for (const auto& [pad, item] : items_) {
            bool past = true;
            for (const auto& [k, w] : gezocht) {
                auto a = item.attributen.find(k);
                past = past && a != item.attributen.end() && a->second == w;
            }
            if (past) uit.push_back(pad);
        }
        return uit;
    }

    // The target name and secret of a call that changes an item (CreateItem, Delete).
    std::optional<std::pair<std::string, std::string>> wijziging(const std::string& pad, const std::string& methode,
                                                                 GVariant* args) {
        if (methode == "CreateItem") {
            const Item item = item_lezen(args);
            return std::pair{doel_van(item), item.geheim};
        }
        auto x = items_.find(pad);
        if (methode != "Delete" || x == items_.end()) return std::nullopt;
        return std::pair{doel_van(x->second), std::string()};
    }

    // Whether the call waits, in order, behind the change the service hung on (vastlopen).
    bool achter_vastgelopen(const std::string& pad, const std::string& iface, const std::string& methode, GVariant* args,
                            GDBusMethodInvocation* i) {
        std::lock_guard l(m_);
        if (!vastgelopen_ && vastlopen_) {
            auto w = wijziging(pad, methode, args);
            vastgelopen_ = w && vastlopen_(w->first, w->second);
        }
        if (!vastgelopen_) return false;
        vast_.push_back([this, pad, iface, methode, args, i] { oproep(pad, iface, methode, args, i); });
        cv_.notify_all();
        return true;
    }

    void oproep(const std::string& pad, const std::string& iface, const std::string& methode, GVariant* args,
                GDBusMethodInvocation* i) {
        if (achter_vastgelopen(pad, iface, methode, args, i)) return;
        if (iface == "org.freedesktop.Secret.Service") {
            if (methode == "OpenSession") {
                const gchar* algoritme = nullptr;
                g_variant_get_child(args, 0, "&s", &algoritme);
                if (std::string(algoritme) != "plain")
                    return g_dbus_method_invocation_return_dbus_error(i, "org.freedesktop.DBus.Error.NotSupported",
                                                                      "only plain");
                const std::string sessie = std::string(BASIS) + "/session/" + std::to_string(++sessies_);
                registreren(sessie, "org.freedesktop.Secret.Session");
                return g_dbus_method_invocation_return_value(
                    i, g_variant_new("(@vo)", g_variant_new_variant(g_variant_new_string("")), sessie.c_str()));
            }
            if (methode == "ReadAlias")
                return g_dbus_method_invocation_return_value(i, g_variant_new("(o)", VERZAMELING));
            if (methode == "Unlock") {
                GVariant* objecten = g_variant_get_child_value(args, 0);
                g_dbus_method_invocation_return_value(i, g_variant_new("(@ao@o)", objecten, g_variant_new_object_path("/")));
                return;
            }
            if (methode == "SearchItems") {
                auto gezocht = attributen_lezen(g_variant_get_child_value(args, 0));
                return later([this, i, gezocht] {
                    g_dbus_method_invocation_return_value(i, g_variant_new("(@ao@ao)", paden(zoeken(gezocht)), paden({})));
                });
            }
            if (methode == "GetSecrets") {
                GVariant* lijst = g_variant_get_child_value(args, 0);
                const gchar* sessie = nullptr;
                g_variant_get_child(args, 1, "&o", &sessie);
                GVariantBuilder b;
                g_variant_builder_init(&b, G_VARIANT_TYPE("a{o(oayays)}"));
                GVariantIter it;
                g_variant_iter_init(&it, lijst);
                const gchar* item = nullptr;
                bool vast = false;
                while (g_variant_iter_next(&it, "&o", &item)) {
                    std::lock_guard l(m_);
                    if (auto x = items_.find(item); x != items_.end()) {
                        g_variant_builder_add(&b, "{o@(oayays)}", item, geheim_variant(sessie, x->second.geheim));
                        auto d = x->second.attributen.find("doel");
                        vast = vast || (lezen_vasthouden_ && d != x->second.attributen.end() && lezen_vasthouden_(d->second));
                    }
                }
                g_variant_unref(lijst);
                GVariant* antwoord = g_variant_ref_sink(g_variant_new("(@a{o(oayays)})", g_variant_builder_end(&b)));
                const auto beantwoorden = [i, antwoord] {
                    g_dbus_method_invocation_return_value(i, antwoord);
                    g_variant_unref(antwoord);
                };
                if (vast) {
                    std::lock_guard l(m_);
                    vast_.push_back(beantwoorden);
                    cv_.notify_all();
                    return;
                }
                return beantwoorden();
            }
        } else if (iface == "org.freedesktop.Secret.Collection") {
            if (methode == "CreateItem") {
                const Item item = item_lezen(args);
                const std::string doel = doel_van(item), geheim = item.geheim;
                {
                    std::lock_guard l(m_);
                    geschreven_.push_back(geheim);
                    if (vasthouden_ && vasthouden_(doel, geheim)) {
                        vast_.push_back([this, i] { item_maken(i); });
                        cv_.notify_all();
                        return;
                    }
                }
                cv_.notify_all();
                return later([this, i] { item_maken(i); });
            }
            if (methode == "SearchItems") {
                auto gezocht = attributen_lezen(g_variant_get_child_value(args, 0));
                return g_dbus_method_invocation_return_value(i, g_variant_new("(@ao)", paden(zoeken(gezocht))));
            }
        } else if (iface == "org.freedesktop.Secret.Item") {
            if (methode == "GetSecret") {
                const gchar* sessie = nullptr;
                g_variant_get_child(args, 0, "&o", &sessie);
                std::lock_guard l(m_);
                auto x = items_.find(pad);
                if (x == items_.end())
                    return g_dbus_method_invocation_return_dbus_error(i, "org.freedesktop.Secret.Error.NoSuchObject", pad.c_str());
                return g_dbus_method_invocation_return_value(i, g_variant_new("(@(oayays))", geheim_variant(sessie, x->second.geheim)));
            }
            if (methode == "SetSecret") {
                GVariant* s = g_variant_get_child_value(args, 0);
                GVariant* waarde = g_variant_get_child_value(s, 2);
                {
                    std::lock_guard l(m_);
                    if (auto x = items_.find(pad); x != items_.end()) x->second.geheim = bytes_lezen(waarde);
                }
                g_variant_unref(waarde);
                g_variant_unref(s);
                return g_dbus_method_invocation_return_value(i, nullptr);
            }
            if (methode == "Delete") {
                return later([this, i, pad] {
                    {
                        std::lock_guard l(m_);
                        items_.erase(pad);
                    }
                    g_dbus_method_invocation_return_value(i, g_variant_new("(o)", "/"));
                });
            }
        } else if (iface == "org.freedesktop.Secret.Session" && methode == "Close") {
            return g_dbus_method_invocation_return_value(i, nullptr);
        }
        g_dbus_method_invocation_return_dbus_error(i, "org.freedesktop.DBus.Error.UnknownMethod", methode.c_str());
    }

    // The item that CreateItem's arguments describe.
    static Item item_lezen(GVariant* args) {
        GVariant* eig = g_variant_get_child_value(args, 0);
        Item item;
        if (GVariant* attr = g_variant_lookup_value(eig, "org.freedesktop.Secret.Item.Attributes", G_VARIANT_TYPE("a{ss}"))) {
            item.attributen = attributen_lezen(attr);
            g_variant_unref(attr);
        }
        if (GVariant* label = g_variant_lookup_value(eig, "org.freedesktop.Secret.Item.Label", G_VARIANT_TYPE_STRING)) {
            item.label = g_variant_get_string(label, nullptr);
            g_variant_unref(label);
        }
        g_variant_unref(eig);
        GVariant* s = g_variant_get_child_value(args, 1);
        GVariant* waarde = g_variant_get_child_value(s, 2);
        item.geheim = bytes_lezen(waarde);
        g_variant_unref(waarde);
        g_variant_unref(s);
        return item;
    }
    static std::string doel_van(const Item& item) {
        auto d = item.attributen.find("doel");
        return d == item.attributen.end() ? std::string() : d->second;
    }

    // CreateItem's work: an item of the same attributes is replaced (libsecret asks with
    // replace set), else a new one is made.
    void item_maken(GDBusMethodInvocation* i) {
        Item item = item_lezen(g_dbus_method_invocation_get_parameters(i));
        std::string pad;
        bool nieuw = false;
        {
            std::lock_guard l(m_);
            for (auto& [p, x] : items_)
                if (x.attributen == item.attributen) pad = p;
            if (pad.empty()) {
                pad = std::string(VERZAMELING) + "/" + std::to_string(++nummer_);
                nieuw = true;
            }
            items_[pad] = std::move(item);
        }
        if (nieuw) registreren(pad, "org.freedesktop.Secret.Item");
        g_dbus_method_invocation_return_value(i, g_variant_new("(oo)", pad.c_str(), "/"));
    }

    GVariant* eigenschap(const std::string& pad, const std::string& iface, const std::string& naam) {
        if (iface == "org.freedesktop.Secret.Service" && naam == "Collections") return paden({VERZAMELING});
        if (naam == "Locked") return g_variant_new_boolean(FALSE);
        if (naam == "Created" || naam == "Modified") return g_variant_new_uint64(0);
        std::lock_guard l(m_);
        if (iface == "org.freedesktop.Secret.Collection") {
            if (naam == "Label") return g_variant_new_string("login");
            std::vector<std::string> alle;
            for (const auto& [p, x] : items_) alle.push_back(p);
            return paden(alle);
        }
        auto x = items_.find(pad);
        if (naam == "Label") return g_variant_new_string(x == items_.end() ? "" : x->second.label.c_str());
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a{ss}"));
        if (x != items_.end())
            for (const auto& [k, w] : x->second.attributen) g_variant_builder_add(&b, "{ss}", k.c_str(), w.c_str());
        return g_variant_builder_end(&b);
    }

    std::filesystem::path map_;
    PriveBus bus_;
    std::thread draad_;
    GMainContext* ctx_ = nullptr;
    GMainLoop* lus_ = nullptr;
    GDBusNodeInfo* info_ = nullptr;
    GDBusConnection* verbinding_ = nullptr;
    std::vector<guint> registraties_;
    int sessies_ = 0;
    int nummer_ = 0;

    std::mutex m_;
    std::condition_variable cv_;
    bool gestart_ = false, klaar_ = false;
    std::chrono::milliseconds vertraging_{0};
    Vasthouden vasthouden_;
    LezenVasthouden lezen_vasthouden_;
    Vasthouden vastlopen_;
    bool vastgelopen_ = false;
    std::vector<std::function<void()>> vast_;  // the answers held back, given on the service's thread
    std::vector<std::string> geschreven_;
    std::map<std::string, Item> items_;
    std::multiset<std::chrono::steady_clock::time_point> vertraagd_;  // when each delayed call is answered
};

}  // namespace vz
