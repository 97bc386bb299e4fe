#include "db/db.h"
#include "db/hulp.h"
#include "db/leesvfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_set>

namespace vz {

namespace {

// SQLite's failure as this program tells it: an I/O error whose system error says that the disk
// (or the user's quota) is full is a full disk. SQLite meets a full disk as such an I/O error
// wherever the write is not a page of the file (its shared-memory file grown at an opening, a
// lock file, a journal's header), and only the errno tells the two apart.
int met_systeemfout(sqlite3* db, int rc) {
    if (db && (rc & 0xff) == SQLITE_IOERR) {
        const int e = sqlite3_system_errno(db);
        if (e == ENOSPC || e == EDQUOT) return SQLITE_FULL;
    }
    return rc;
}

}  // namespace

// ---------------------------------------------------------------- Stmt

Stmt::Stmt(Stmt&& o) noexcept
    : db_(o.db_), sleutel_(std::move(o.sleutel_)), s_(o.s_), bindfout_(o.bindfout_) {
    o.s_ = nullptr;
    o.db_ = nullptr;
}

Stmt& Stmt::operator=(Stmt&& o) noexcept {
    if (this != &o) {
        terug();
        db_ = o.db_;
        sleutel_ = std::move(o.sleutel_);
        s_ = o.s_;
        bindfout_ = o.bindfout_;
        o.s_ = nullptr;
        o.db_ = nullptr;
    }
    return *this;
}

Stmt::~Stmt() { terug(); }

void Stmt::terug() {
    if (!s_) return;
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
    // Back to the cache; where that takes memory that has run out, finalised instead (this runs
    // in a destructor, which must not throw).
    try {
        auto& vrij = db_->cache_[sleutel_];
        if (vrij.size() < 4) {
            vrij.push_back(s_);
            s_ = nullptr;
            return;
        }
    } catch (const std::bad_alloc&) {
    }
    sqlite3_finalize(s_);
    s_ = nullptr;
}

Fout sqlite_fout(int rc, std::string tekst) {
    // Extended result codes are on: the primary code is the low byte, the constraint that
    // failed the whole code.
    Fout f(std::move(tekst), Foutsoort::fout);
    switch (rc & 0xff) {
        case SQLITE_FULL:
            f.soort = Foutsoort::opslag;
            f.opslag = Opslagdetail::vol;
            break;
        case SQLITE_IOERR:
            f.soort = Foutsoort::opslag;
            f.opslag = Opslagdetail::schrijffout;
            break;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            f.soort = Foutsoort::opslag;
            f.opslag = Opslagdetail::schade;
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: f.soort = Foutsoort::conflict; break;
        case SQLITE_CANTOPEN: f.soort = Foutsoort::niet_gevonden; break;
        case SQLITE_CONSTRAINT:
            switch (rc) {
                // A number or name taken, a record another still points at or one that is
                // gone: the data as it stands refuses the combination.
                case SQLITE_CONSTRAINT_UNIQUE:
                case SQLITE_CONSTRAINT_PRIMARYKEY:
                case SQLITE_CONSTRAINT_ROWID:
                case SQLITE_CONSTRAINT_FOREIGNKEY: f.soort = Foutsoort::conflict; break;
                // A value the rules of the file refuse, whatever else is stored.
                case SQLITE_CONSTRAINT_CHECK:
                case SQLITE_CONSTRAINT_NOTNULL:
                case SQLITE_CONSTRAINT_DATATYPE: f.soort = Foutsoort::ongeldig; break;
                default: f.soort = Foutsoort::geweigerd; break;  // a trigger's RAISE, say
            }
            break;
        default: break;
    }
    return f;
}

static int noteer(int& bindfout, int rc) {
    if (rc != SQLITE_OK && bindfout == 0) bindfout = rc;
    return rc;
}

Stmt& Stmt::bind(int i, std::int64_t v) {
    noteer(bindfout_, sqlite3_bind_int64(s_, i, v));
    return *this;
}
Stmt& Stmt::bind(int i, double v) {
    noteer(bindfout_, sqlite3_bind_double(s_, i, v));
    return *this;
}
Stmt& Stmt::bind(int i, std::string_view v) {
    noteer(bindfout_, sqlite3_bind_text64(s_, i, v.data() ? v.data() : "", v.size(), SQLITE_TRANSIENT,
                                          SQLITE_UTF8));
    return *this;
}
Stmt& Stmt::bind(int i, std::nullptr_t) {
    noteer(bindfout_, sqlite3_bind_null(s_, i));
    return *this;
}
Stmt& Stmt::bind(int i, Blob v) {
    static const std::uint8_t leeg = 0;
    noteer(bindfout_, sqlite3_bind_blob64(s_, i, v.bytes.empty() ? &leeg : v.bytes.data(), v.bytes.size(),
                                          SQLITE_TRANSIENT));
    return *this;
}
// The pointer's type as SQLite's pointer-passing checks it: only a set bound by this wrapper
// reaches the function, never a value from the SQL text or from a file.
static constexpr const char* NUMMERSET_SOORT = "vz_nummerset";

Stmt& Stmt::bind(int i, const Nummerset& v) {
    noteer(bindfout_, sqlite3_bind_pointer(s_, i, const_cast<Nummerset*>(&v), NUMMERSET_SOORT, nullptr));
    return *this;
}
// The same for a walk.
static constexpr const char* RIJWAARNEMER_SOORT = "vz_rijwaarnemer";

Stmt& Stmt::bind(int i, Rijwaarnemer& v) {
    noteer(bindfout_, sqlite3_bind_pointer(s_, i, &v, RIJWAARNEMER_SOORT, nullptr));
    return *this;
}

Kolomsoort Rijwaarnemer::Waarde::soort() const {
    switch (sqlite3_value_type(static_cast<sqlite3_value*>(v_))) {
        case SQLITE_INTEGER: return Kolomsoort::geheel;
        case SQLITE_FLOAT: return Kolomsoort::getal;
        case SQLITE_TEXT: return Kolomsoort::tekst;
        case SQLITE_BLOB: return Kolomsoort::blob;
        default: return Kolomsoort::null;
    }
}
std::int64_t Rijwaarnemer::Waarde::geheel() const { return sqlite3_value_int64(static_cast<sqlite3_value*>(v_)); }
double Rijwaarnemer::Waarde::getal() const { return sqlite3_value_double(static_cast<sqlite3_value*>(v_)); }
std::string_view Rijwaarnemer::Waarde::tekst() const {
    auto* v = static_cast<sqlite3_value*>(v_);
    if (sqlite3_value_type(v) != SQLITE_TEXT) return {};
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return t ? std::string_view(t, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view();
}
Stmt& Stmt::bind_json(int i, const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return bind(i, nullptr);
        case Json::value_t::boolean: return bind(i, v.get<bool>());
        case Json::value_t::number_integer: return bind(i, v.get<std::int64_t>());
        case Json::value_t::number_unsigned: {
            auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(INT64_MAX)) return bind(i, static_cast<double>(u));
            return bind(i, static_cast<std::int64_t>(u));
        }
        case Json::value_t::number_float: return bind(i, v.get<double>());
        case Json::value_t::string: return bind(i, std::string_view(v.get_ref<const std::string&>()));
        default: return bind(i, std::string_view(v.dump()));
    }
}

Stmt& Stmt::opnieuw() {
    sqlite3_reset(s_);
    bindfout_ = 0;
    return *this;
}

Uitkomst<bool> Stmt::stap() {
    if (bindfout_) return fout(sqlite_fout(bindfout_, sqlite3_errstr(bindfout_)));
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    rc = met_systeemfout(sqlite3_db_handle(s_), rc);
    Db::draad_noteren(rc);
    std::string t = sqlite3_errmsg(sqlite3_db_handle(s_));
    sqlite3_reset(s_);
    return fout(sqlite_fout(rc, std::move(t)));
}

Uitkomst<void> Stmt::uitvoeren() {
    for (;;) {
        auto r = stap();
        if (!r) return fout(r.error());
        if (!*r) return gelukt();
    }
}

int Stmt::kolommen() const { return sqlite3_column_count(s_); }
std::string_view Stmt::kolomnaam(int c) const {
    const char* n = sqlite3_column_name(s_, c);
    return n ? n : "";
}
Kolomsoort Stmt::soort(int c) const {
    switch (sqlite3_column_type(s_, c)) {
        case SQLITE_INTEGER: return Kolomsoort::geheel;
        case SQLITE_FLOAT: return Kolomsoort::getal;
        case SQLITE_TEXT: return Kolomsoort::tekst;
        case SQLITE_BLOB: return Kolomsoort::blob;
        default: return Kolomsoort::null;
    }
}
bool Stmt::is_null(int c) const { return sqlite3_column_type(s_, c) == SQLITE_NULL; }
std::int64_t Stmt::geheel(int c) const { return sqlite3_column_int64(s_, c); }
double Stmt::getal(int c) const { return sqlite3_column_double(s_, c); }
std::string_view Stmt::tekst_zicht(int c) const {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(s_, c));
    int n = sqlite3_column_bytes(s_, c);
    return p ? std::string_view(p, static_cast<size_t>(n)) : std::string_view();
}
std::string Stmt::tekst(int c) const { return std::string(tekst_zicht(c)); }
std::vector<std::uint8_t> Stmt::blob(int c) const {
    auto p = static_cast<const std::uint8_t*>(sqlite3_column_blob(s_, c));
    int n = sqlite3_column_bytes(s_, c);
    return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
}
std::optional<std::int64_t> Stmt::geheel_optie(int c) const {
    if (is_null(c)) return std::nullopt;
    return geheel(c);
}
std::optional<std::string> Stmt::tekst_optie(int c) const {
    if (is_null(c)) return std::nullopt;
    return tekst(c);
}
int Stmt::parameters() const { return sqlite3_bind_parameter_count(s_); }

// ---------------------------------------------------------------- Nummerset

Nummerset::Nummerset(std::vector<std::int64_t> nummers) {
    std::sort(nummers.begin(), nummers.end());
    nummers.erase(std::unique(nummers.begin(), nummers.end()), nummers.end());
    aantal_ = nummers.size();
    if (nummers.empty()) return;
    laagste_ = nummers.front();
    // Dense: the bits take no more room than the numbers would (64 bits each).
    const auto breedte = static_cast<std::uint64_t>(nummers.back()) - static_cast<std::uint64_t>(laagste_);
    if (breedte / 64 <= nummers.size()) {
        bits_.assign(static_cast<std::size_t>(breedte / 64 + 1), 0);
        for (std::int64_t n : nummers) {
            const auto k = static_cast<std::uint64_t>(n) - static_cast<std::uint64_t>(laagste_);
            bits_[k / 64] |= std::uint64_t{1} << (k % 64);
        }
    } else {
        nummers_ = std::move(nummers);
    }
}

bool Nummerset::bevat(std::int64_t n) const {
    if (!bits_.empty()) {
        if (n < laagste_) return false;
        const auto k = static_cast<std::uint64_t>(n) - static_cast<std::uint64_t>(laagste_);
        return k / 64 < bits_.size() && (bits_[k / 64] >> (k % 64) & 1) != 0;
    }
    return std::binary_search(nummers_.begin(), nummers_.end(), n);
}

namespace {

// vz_in(set, x): see Nummerset. Without a set bound the statement fails, rather than read as
// if nothing were in it.
void vz_in(sqlite3_context* c, int, sqlite3_value** a) {
    const auto* set = static_cast<const Nummerset*>(sqlite3_value_pointer(a[0], NUMMERSET_SOORT));
    if (!set) {
        sqlite3_result_error(c, "vz_in: no set of numbers bound", -1);
        return;
    }
    sqlite3_result_int(c, sqlite3_value_type(a[1]) == SQLITE_INTEGER && set->bevat(sqlite3_value_int64(a[1])) ? 1 : 0);
}

// vz_elk(walk, x, y) and vz_elk(walk, v1, ..., vk): see Rijwaarnemer.
void vz_elk(sqlite3_context* c, int n, sqlite3_value** a) {
    auto* w = n >= 1 ? static_cast<Rijwaarnemer*>(sqlite3_value_pointer(a[0], RIJWAARNEMER_SOORT)) : nullptr;
    if (!w) {
        sqlite3_result_error(c, "vz_elk: no walk bound", -1);
        return;
    }
    if (n == 3) w->aanroepen(a[1], a[2]);
    else w->aanroepen(reinterpret_cast<void* const*>(a + 1), n - 1);
    sqlite3_result_int(c, 0);
}

}  // namespace

// ---------------------------------------------------------------- Db

struct Schemacatalogus {
    bool gelezen = false;
    std::int64_t versie = 0;                   // PRAGMA schema_version when it was read
    std::unordered_set<std::string> tabellen;  // ASCII lower case
    // Per table or view (ASCII lower case) the column names as declared; empty for a name
    // that has none, i.e. no such table or view.
    std::unordered_map<std::string, std::vector<std::string>> kolommen;
    bool slot = false;  // Db::schema_vergrendelen

    void vergeten() {
        gelezen = false;
        tabellen.clear();
        kolommen.clear();
    }
};

namespace {

// SQLite compares names without regard to ASCII case (and only ASCII).
std::string naam_sleutel(std::string_view naam) {
    std::string uit(naam);
    for (char& c : uit)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return uit;
}

// A rollback may bring back the version number of a schema this connection already read,
// with another schema behind it (made inside the transaction, rolled back, made otherwise):
// the catalogue is read again after any.
void na_rollback(void* c) { static_cast<Schemacatalogus*>(c)->vergeten(); }

}  // namespace

Uitkomst<Db> Db::openen(const std::string& pad, int flags) {
    // SQLite's memory statistics take one global mutex at every allocation and free, which the
    // long lists pay for thousands of times per call; nothing here reads them. Only possible
    // before SQLite starts: where something else started it first, the call is refused and
    // nothing changes.
    static const bool zonder_geheugentelling = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)zonder_geheugentelling;
    if (flags == 0) flags = SQLITE_OPEN_READWRITE;
    flags |= SQLITE_OPEN_NOMUTEX;
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(pad.c_str(), &h, flags, lees_vfs_naam());
    if (rc != SQLITE_OK) {
        std::string t = h ? sqlite3_errmsg(h) : sqlite3_errstr(rc);
        const int uitgebreid = met_systeemfout(h, h ? sqlite3_extended_errcode(h) : rc);
        sqlite3_close_v2(h);
        draad_noteren(uitgebreid);
        return fout(sqlite_fout(uitgebreid, std::move(t)));
    }
    sqlite3_extended_result_codes(h, 1);
    // Only for the program's own statements: no view or trigger of a file can call it.
    rc = sqlite3_create_function_v2(h, "vz_in", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                    vz_in, nullptr, nullptr, nullptr);
    // Not deterministic: it is called for its work on every row.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(h, "vz_elk", 3, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, vz_elk, nullptr, nullptr,
                                        nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(h, "vz_elk", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, vz_elk, nullptr, nullptr,
                                        nullptr);
    if (rc != SQLITE_OK) {
        std::string t = sqlite3_errmsg(h);
        sqlite3_close_v2(h);
        return fout(sqlite_fout(rc, std::move(t)));
    }
    sqlite3_busy_timeout(h, 5000);
    // A page cache that can hold the whole file, up to 256 MB: SQLite's own 2 MB makes every
    // list of a large administration read its pages from the file again. The cache is a
    // ceiling, taken only as pages are read, so a small file costs no more than before.
    // A file opened only to be read (a legacy source, a copy being checked) keeps SQLite's
    // own: the pragma reads the schema, and such a file's schema must not be read before its
    // caller has hardened the connection against what that schema may call.
    std::error_code ec;
    const bool alleen_lezen = (flags & SQLITE_OPEN_READONLY) != 0;
    const auto grootte = (flags & SQLITE_OPEN_MEMORY) || alleen_lezen ? 0 : std::filesystem::file_size(pad, ec);
    if (!ec && grootte > 0) {
        const std::uintmax_t kib = std::clamp<std::uintmax_t>(grootte / 1024 + grootte / 4096, 2048, 262144);
        const std::string pragma = "PRAGMA cache_size = -" + std::to_string(kib);
        sqlite3_exec(h, pragma.c_str(), nullptr, nullptr, nullptr);
    }
    return Db(h, pad, std::make_unique<Schemacatalogus>());
}

Uitkomst<Db> Db::geheugen() {
    return openen(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY);
}

Db::Db(Db&& o) noexcept
    : db_(o.db_),
      pad_(std::move(o.pad_)),
      cache_(std::move(o.cache_)),
      savepoint_diepte_(o.savepoint_diepte_),
      schema_slot_(o.schema_slot_),
      catalogus_(std::move(o.catalogus_)) {
    o.db_ = nullptr;
    o.cache_.clear();
}

Db& Db::operator=(Db&& o) noexcept {
    if (this != &o) {
        sluiten();
        db_ = o.db_;
        pad_ = std::move(o.pad_);
        cache_ = std::move(o.cache_);
        savepoint_diepte_ = o.savepoint_diepte_;
        schema_slot_ = o.schema_slot_;
        catalogus_ = std::move(o.catalogus_);
        o.db_ = nullptr;
        o.cache_.clear();
    }
    return *this;
}

Db::~Db() { sluiten(); }

void Db::cache_legen() {
    for (auto& [_, lijst] : cache_)
        for (auto* s : lijst) sqlite3_finalize(s);
    cache_.clear();
}

namespace {

// Asked while every statement is prepared. A ROLLBACK TO ends no transaction, so the rollback
// hook does not see it: its preparing makes the catalogue be read again. With the schema
// locked, changes to the file's own schema ("main") are refused; temporary objects are allowed,
// and so is the copy that VACUUM INTO builds in a database it attaches for the purpose. SQLite
// names the schema in the fifth argument, for ALTER TABLE in the third.
int schema_bewaken(void* c, int actie, const char* a3, const char*, const char* schema, const char*) {
    auto* catalogus = static_cast<Schemacatalogus*>(c);
    if (actie == SQLITE_SAVEPOINT && a3 && std::strcmp(a3, "ROLLBACK") == 0) catalogus->vergeten();
    if (!catalogus->slot) return SQLITE_OK;
    switch (actie) {
        case SQLITE_ALTER_TABLE: schema = a3; [[fallthrough]];
        case SQLITE_CREATE_INDEX:
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_VIEW:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_INDEX:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_VIEW:
        case SQLITE_DROP_VTABLE: return !schema || std::strcmp(schema, "main") == 0 ? SQLITE_DENY : SQLITE_OK;
        default: return SQLITE_OK;
    }
}

}  // namespace

void Db::schema_vergrendelen(bool aan) {
    // The authorizer is asked while a statement is prepared: what the cache already holds was
    // prepared without it.
    cache_legen();
    if (catalogus_) catalogus_->slot = aan;
    schema_slot_ = aan;
}

Db::Db(sqlite3* db, std::string pad, std::unique_ptr<Schemacatalogus> catalogus)
    : db_(db), pad_(std::move(pad)), catalogus_(std::move(catalogus)) {
    sqlite3_set_authorizer(db_, schema_bewaken, catalogus_.get());
    sqlite3_rollback_hook(db_, na_rollback, catalogus_.get());
}

Uitkomst<Schemacatalogus*> Db::catalogus_bij() {
    if (!catalogus_) return fout("geen open database", Foutsoort::fout);  // a Db moved from
    Schemacatalogus& c = *catalogus_;
    // The version first: a change committed between the two reads then leaves an older number
    // beside the newer names, which only costs one more read.
    auto v = prepare("PRAGMA main.schema_version");
    if (!v) return fout(v.error());
    auto rij = v->stap();
    if (!rij) return fout(rij.error());
    if (!*rij) return fout("PRAGMA schema_version gaf geen rij", Foutsoort::fout);
    const std::int64_t versie = v->geheel(0);
    if (c.gelezen && c.versie == versie) return &c;
    c.vergeten();
    auto s = prepare("SELECT name FROM main.sqlite_master WHERE type = 'table'");
    if (!s) return fout(s.error());
    if (auto r = rijen_lezen(*s, [&](const Stmt& rij) { c.tabellen.insert(naam_sleutel(rij.tekst_zicht(0))); }); !r) {
        c.vergeten();
        return fout(r.error());
    }
    c.versie = versie;
    c.gelezen = true;
    return &c;
}

Uitkomst<bool> Db::heeft_tabel(std::string_view tabel) {
    auto c = catalogus_bij();
    if (!c) return fout(c.error());
    return (*c)->tabellen.contains(naam_sleutel(tabel));
}

Uitkomst<bool> Db::heeft_kolom(std::string_view tabel, std::string_view kolom) {
    auto c = catalogus_bij();
    if (!c) return fout(c.error());
    const std::string sleutel = naam_sleutel(tabel);
    auto it = (*c)->kolommen.find(sleutel);
    if (it == (*c)->kolommen.end()) {
        auto s = prepare("SELECT name FROM pragma_table_info(?1, 'main')");
        if (!s) return fout(s.error());
        s->bind(1, tabel);
        std::vector<std::string> namen;
        if (auto r = rijen_lezen(*s, [&](const Stmt& rij) { namen.push_back(rij.tekst(0)); }); !r) return fout(r.error());
        it = (*c)->kolommen.emplace(sleutel, std::move(namen)).first;
    }
    return std::find(it->second.begin(), it->second.end(), kolom) != it->second.end();
}

void Db::sluiten() {
    cache_legen();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

Uitkomst<Stmt> Db::prepare(std::string_view sql) {
    std::string sleutel(sql);
    auto it = cache_.find(sleutel);
    if (it != cache_.end() && !it->second.empty()) {
        sqlite3_stmt* s = it->second.back();
        it->second.pop_back();
        return Stmt(this, std::move(sleutel), s);
    }
    sqlite3_stmt* s = nullptr;
    const char* rest = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s,
                                &rest);
    if (rc != SQLITE_OK) {
        const int uitgebreid = met_systeemfout(db_, sqlite3_extended_errcode(db_));
        draad_noteren(uitgebreid);
        return fout(sqlite_fout(uitgebreid, sqlite3_errmsg(db_)));
    }
    if (!s) return fout("leeg SQL-statement", Foutsoort::fout);
    // One statement per Stmt: a second one behind it would silently never run.
    const char* eind = sql.data() + sql.size();
    while (rest && rest < eind && (*rest == ' ' || *rest == '\t' || *rest == '\n' || *rest == '\r' || *rest == ';')) ++rest;
    if (rest && rest < eind) {
        sqlite3_finalize(s);
        return fout("meer dan één SQL-statement in één opdracht", Foutsoort::fout);
    }
    return Stmt(this, std::move(sleutel), s);
}

Uitkomst<void> Db::exec(std::string_view sql) {
    std::string tekst(sql);
    char* melding = nullptr;
    int rc = sqlite3_exec(db_, tekst.c_str(), nullptr, nullptr, &melding);
    if (rc != SQLITE_OK) {
        const int uitgebreid = met_systeemfout(db_, sqlite3_extended_errcode(db_));
        const int code = met_systeemfout(db_, (uitgebreid & 0xff) == (rc & 0xff) ? uitgebreid : rc);
        draad_noteren(code);
        std::string t = melding ? melding : sqlite3_errstr(rc);
        sqlite3_free(melding);
        return fout(sqlite_fout(code, std::move(t)));
    }
    return gelukt();
}

std::int64_t Db::laatste_id() const { return sqlite3_last_insert_rowid(db_); }
int Db::wijzigingen() const { return sqlite3_changes(db_); }
bool Db::in_transactie() const { return sqlite3_get_autocommit(db_) == 0; }
std::string Db::fouttekst() const { return sqlite3_errmsg(db_); }

namespace {
thread_local int draad_opslagfout_ = 0;
thread_local int draad_schade_ = 0;
thread_local bool draad_geheugen_ = false;
thread_local std::uint64_t draad_leesfouten_ = 0;
}  // namespace

std::uint64_t Db::draad_leesfouten() { return draad_leesfouten_; }
void Db::leesfout_noteren() {
    ++draad_leesfouten_;
    draad_noteren(SQLITE_IOERR_READ);
}

int Db::draad_opslagfout() { return draad_opslagfout_; }
int Db::draad_schade() { return draad_schade_; }
bool Db::draad_geheugentekort() { return draad_geheugen_; }
void Db::draad_opslagfout_wissen() {
    draad_opslagfout_ = 0;
    draad_schade_ = 0;
    draad_geheugen_ = false;
}
void Db::draad_geheugentekort_wissen() { draad_geheugen_ = false; }

void Db::draad_noteren(int rc) {
    // The primary code: extended result codes are on, so an I/O error arrives as one of
    // its kinds (SQLITE_IOERR_WRITE, _FSYNC ...).
    if ((rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_IOERR) draad_opslagfout_ = rc;
    if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB) draad_schade_ = rc;
    if ((rc & 0xff) == SQLITE_NOMEM) draad_geheugen_ = true;
}

// ---------------------------------------------------------------- Transactie

Transactie::Transactie(Db& db) : db_(db) {
    if (db_.in_transactie()) {
        savepoint_ = ++db_.savepoint_diepte_;
        auto r = db_.exec("SAVEPOINT vz_" + std::to_string(savepoint_));
        if (!r) {
            --db_.savepoint_diepte_;
            beginfout_ = r.error();
            return;
        }
    } else {
        auto r = db_.exec("BEGIN IMMEDIATE");
        if (!r) {
            beginfout_ = r.error();
            return;
        }
    }
    open_ = true;
}

Transactie::~Transactie() { rollback(); }

Uitkomst<void> Transactie::commit() {
    if (beginfout_) return fout(*beginfout_);
    if (!open_) return fout("transactie is al afgesloten");
    auto r = savepoint_ ? db_.exec("RELEASE vz_" + std::to_string(savepoint_)) : db_.exec("COMMIT");
    if (!r) {
        rollback();
        return r;
    }
    open_ = false;
    if (savepoint_) --db_.savepoint_diepte_;
    return gelukt();
}

void Transactie::rollback() {
    if (!open_) return;
    open_ = false;
    if (savepoint_) {
        --db_.savepoint_diepte_;
        // The savepoint's statements take memory; where it has run out (this runs in a
        // destructor, which must not throw), the whole transaction goes back.
        try {
            std::string n = "vz_" + std::to_string(savepoint_);
            (void)db_.exec("ROLLBACK TO " + n);
            (void)db_.exec("RELEASE " + n);
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    if (db_.in_transactie()) (void)db_.exec("ROLLBACK");
}

// ---------------------------------------------------------------- Leesmoment

Leesmoment::Leesmoment(Db& db) : db_(db) {
    if (db_.in_transactie()) return;
    auto s = db_.prepare("BEGIN");
    open_ = s && s->uitvoeren();
}

Leesmoment::~Leesmoment() {
    // SQLite may have ended the transaction itself after a failure; then there is nothing to end.
    if (!open_ || !db_.in_transactie()) return;
    {
        auto s = db_.prepare("COMMIT");
        if (s && s->uitvoeren()) return;
    }
    (void)db_.exec("ROLLBACK");
}

}  // namespace vz
