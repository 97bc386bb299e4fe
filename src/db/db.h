// The thin wrapper around SQLite's C interface that every module uses.
//
//   Db          one connection with a cache of prepared statements keyed by SQL text.
//   Stmt        a prepared statement borrowed from that cache: bind by position (1-based),
//               step, read by column position (0-based). Returned to the cache, reset and
//               with its bindings cleared, when it goes out of scope.
//   Transactie  RAII: BEGIN IMMEDIATE (or a SAVEPOINT when a transaction is already open);
//               rolls back unless commit() succeeded.
//   Leesmoment  RAII: a deferred BEGIN when no transaction is open, COMMIT when it ends, so
//               that the reads in between share one snapshot and one lock of the file instead
//               of taking and releasing it per statement. Inside an open transaction: nothing.
//
// Lifetimes: a Stmt keeps a pointer to the Db it came from (it goes back into that Db's cache
// when it ends). A Stmt must therefore not outlive its Db, and the Db must not be moved (nor
// moved from, nor assigned to) while any of its Stmts is out: the Stmt would return to a Db
// that is no longer there. A Transactie likewise keeps a reference to its Db.
//
// A Db is not thread-safe: one thread at a time (the database state mutex sees to that).
// SQL text is always a constant of the program; values from outside are always bound.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kern/uitkomst.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vz {

class Db;
struct Schemacatalogus;

// A set of record numbers (document handles, say) handed to one statement as one parameter, so
// that the statement asks "is x one of them" per row as `vz_in(?n, x)`: 1 when x is an integer
// in the set, else 0. A bit per number between the smallest and the largest where the numbers
// lie that close together, else a sorted list; SQLite's own IN over a subquery searches a
// b-tree of its own for every row, several times the work where a list tests hundreds of
// thousands of rows. The set must outlive the statement's run (a Stmt drops its bindings when
// it goes back to the cache).
class Nummerset {
public:
    explicit Nummerset(std::vector<std::int64_t> nummers);
    bool bevat(std::int64_t n) const;
    std::size_t grootte() const { return aantal_; }

private:
    std::int64_t laagste_ = 0;
    std::vector<std::uint64_t> bits_;     // the dense form
    std::vector<std::int64_t> nummers_;  // else sorted, without doubles
    std::size_t aantal_ = 0;
};

// The storage class of a column's value in the current row.
enum class Kolomsoort { geheel, getal, tekst, blob, null };

// A walk over a statement's rows inside SQLite's own loop, for work on every row of a large
// list where stepping out to the caller for each row costs more than the work itself:
// `vz_elk(?n, x, y)` hands each row's x and y to `rij` (`vz_elk(?n, v1, ..., vk)` its values to
// `rij_van`) and answers 0, so that a statement `... WHERE vz_elk(?n, x, y)` gives no row back.
// Bound as one parameter (as a Nummerset is); it must outlive the statement's run. A value is
// valid during its call only.
class Rijwaarnemer {
public:
    class Waarde {
    public:
        Kolomsoort soort() const;
        std::int64_t geheel() const;
        double getal() const;
        std::string_view tekst() const;  // a text's own bytes; empty for any other value

    private:
        friend class Rijwaarnemer;
        explicit Waarde(void* v) : v_(v) {}
        void* v_;
    };
    virtual ~Rijwaarnemer() = default;
    virtual void rij(const Waarde& x, const Waarde& y) = 0;
    // The values of a row of `vz_elk(?n, v1, ..., vk)` with other than two values, in their order.
    class Waarden {
    public:
        std::size_t size() const { return n_; }
        Waarde operator[](std::size_t i) const { return Waarde(v_[i]); }

    private:
        friend class Rijwaarnemer;
        Waarden(void* const* v, std::size_t n) : v_(v), n_(n) {}
        void* const* v_;
        std::size_t n_;
    };
    // Such a row; a walk that takes two values leaves it as it is.
    virtual void rij_van(const Waarden& waarden) { (void)waarden; }
    // Calls `rij` (`rij_van`) with SQLite's values (sqlite3_value*).
    void aanroepen(void* x, void* y) { rij(Waarde(x), Waarde(y)); }
    void aanroepen(void* const* v, int n) { rij_van(Waarden(v, static_cast<std::size_t>(n))); }
};

struct Blob {
    std::span<const std::uint8_t> bytes;
};

class Stmt {
public:
    Stmt(Stmt&& o) noexcept;
    Stmt& operator=(Stmt&& o) noexcept;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt();

    // Binding. A failure is remembered and reported by the next stap()/uitvoeren().
    Stmt& bind(int i, std::int64_t v);
    Stmt& bind(int i, int v) { return bind(i, static_cast<std::int64_t>(v)); }
    Stmt& bind(int i, double v);
    Stmt& bind(int i, std::string_view v);
    Stmt& bind(int i, const char* v) { return bind(i, std::string_view(v)); }
    Stmt& bind(int i, const std::string& v) { return bind(i, std::string_view(v)); }
    Stmt& bind(int i, std::nullptr_t);
    Stmt& bind(int i, Blob v);
    // The set for `vz_in(?i, x)`; see Nummerset.
    Stmt& bind(int i, const Nummerset& v);
    // The walk for `vz_elk(?i, x, y)`; see Rijwaarnemer.
    Stmt& bind(int i, Rijwaarnemer& v);
    Stmt& bind(int i, bool v) { return bind(i, static_cast<std::int64_t>(v ? 1 : 0)); }
    template <class T>
    Stmt& bind(int i, const std::optional<T>& v) {
        return v ? bind(i, *v) : bind(i, nullptr);
    }
    // Binds a JSON scalar: null, bool (0/1), integer, real or text. Objects and arrays are
    // bound as their compact JSON text.
    Stmt& bind_json(int i, const Json& v);
    // Binds all values as parameters 1, 2, ...
    template <class... A>
    Stmt& binden(const A&... a) {
        int i = 0;
        (bind(++i, a), ...);
        return *this;
    }

    // Resets the statement for another run (bindings stay until bound again).
    Stmt& opnieuw();

    // One step: true when a row is there, false when done.
    Uitkomst<bool> stap();
    // Runs to completion (for statements without result rows).
    Uitkomst<void> uitvoeren();

    int kolommen() const;
    std::string_view kolomnaam(int c) const;
    Kolomsoort soort(int c) const;
    bool is_null(int c) const;
    std::int64_t geheel(int c) const;
    double getal(int c) const;
    std::string tekst(int c) const;            // the stored bytes as they are
    std::string_view tekst_zicht(int c) const;  // valid until the next step
    std::vector<std::uint8_t> blob(int c) const;
    std::optional<std::int64_t> geheel_optie(int c) const;
    std::optional<std::string> tekst_optie(int c) const;
    int parameters() const;

    sqlite3_stmt* ruw() const { return s_; }

private:
    friend class Db;
    Stmt(Db* db, std::string sleutel, sqlite3_stmt* s) : db_(db), sleutel_(std::move(sleutel)), s_(s) {}
    void terug();
    Db* db_ = nullptr;
    std::string sleutel_;
    sqlite3_stmt* s_ = nullptr;
    int bindfout_ = 0;
};

// A SQLite failure as this program's: the text as SQLite gives it, the kind by the
// (extended) result code:
//   SQLITE_FULL, SQLITE_IOERR_*           opslag (Opslagdetail vol, schrijffout; an I/O error
//                                           whose system error is ENOSPC or EDQUOT is given as
//                                           SQLITE_FULL by the connection's calls)
//   SQLITE_CORRUPT, SQLITE_NOTADB         opslag (Opslagdetail schade)
//   SQLITE_BUSY, SQLITE_LOCKED            conflict: another holds the file; later it may work
//   SQLITE_CONSTRAINT_UNIQUE, _PRIMARYKEY,
//     _ROWID, _FOREIGNKEY                 conflict: the stored data refuses the combination
//   SQLITE_CONSTRAINT_CHECK, _NOTNULL,
//     _DATATYPE                           ongeldig: the value itself is refused
//   any other SQLITE_CONSTRAINT_*         geweigerd (a trigger's RAISE)
//   SQLITE_CANTOPEN                       niet_gevonden
//   anything else                         fout (a statement of the program that cannot run)
Fout sqlite_fout(int rc, std::string tekst);

class Db {
public:
    // flags as for sqlite3_open_v2 (SQLITE_OPEN_READWRITE by default; no create).
    static Uitkomst<Db> openen(const std::string& pad, int flags = 0);
    static Uitkomst<Db> geheugen();  // a private in-memory database

    Db(Db&& o) noexcept;
    Db& operator=(Db&& o) noexcept;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db();

    // A statement from the cache (prepared once per SQL text).
    Uitkomst<Stmt> prepare(std::string_view sql);
    // Runs a script of constant SQL (several statements, no parameters).
    Uitkomst<void> exec(std::string_view sql);
    // Prepares, binds and runs one statement that returns no rows.
    template <class... A>
    Uitkomst<void> uitvoeren(std::string_view sql, const A&... a) {
        auto s = prepare(sql);
        if (!s) return fout(s.error());
        s->binden(a...);
        return s->uitvoeren();
    }

    std::int64_t laatste_id() const;
    int wijzigingen() const;
    bool in_transactie() const;
    std::string fouttekst() const;  // SQLite's message for the last failure
    // What this connection's failures carry: the kind by SQLite's result code (sqlite_fout),
    // and for a full disk, an I/O error or a damaged file the Opslagdetail, so that a caller
    // that reaches the failure after a rollback can still tell the user that the disk, not the
    // input, was at fault.
    //
    // The calling thread's last disk-full (SQLITE_FULL) or I/O error (SQLITE_IOERR_*), and
    // its last damage of the file (SQLITE_CORRUPT, SQLITE_NOTADB), over every connection,
    // since `draad_opslagfout_wissen`; 0 for none. The dispatcher's frame reads them, so that a
    // storage failure under any failure of its request is answered as such even where a
    // handler answered a text of its own, and so does the build of a new database, which opens
    // connections of its own on the way. Only what the request's own thread met is its to
    // tell: another request may use the shared connection between its locked parts.
    static int draad_opslagfout();
    static int draad_schade();
    // Whether SQLite ran out of memory (SQLITE_NOMEM) on this thread since the same wissen: a
    // reader of a user's file (a backup, a legacy source) then tells the file as too large for
    // this computer's memory (kern/geheugen.h).
    static bool draad_geheugentekort();
    static void draad_opslagfout_wissen();  // all three
    // How many reads of a database file the disk failed on this thread, over every connection
    // and for the life of the thread: a check of the file compares it before and after, since
    // the check tells a page it could not get as a line of its result.
    static std::uint64_t draad_leesfouten();
    // For the connections' VFS (db/leesvfs.h): the disk failed a read on this thread; noted as
    // the thread's storage failure (SQLITE_IOERR_READ) and counted.
    static void leesfout_noteren();
    // Only the out-of-memory: told already (by a reader, by the file's name).
    static void draad_geheugentekort_wissen();
    const std::string& pad() const { return pad_; }
    sqlite3* ruw() const { return db_; }
    void cache_legen();  // finalise every cached statement (before schema changes that matter)
    // From now on this connection refuses to change the schema: a CREATE, ALTER or DROP of a
    // table, index, view or trigger fails to prepare ("not authorized"); temporary objects
    // stay allowed. The schema belongs to the upgrade layer, which runs before this is set;
    // the tests set it on every connection they hand to a module, so that a module that
    // would change the schema fails its test. `false` lifts it again.
    void schema_vergrendelen(bool aan = true);
    bool schema_vergrendeld() const { return schema_slot_; }

    // The file's own schema ("main") as a catalogue: the table names, and the columns of a
    // table or view once they are asked for. It is read on first use and again only when the
    // file's schema version moved on (a change by this connection or, once committed, by any
    // other) or this connection rolled back a transaction or a savepoint (which may bring an
    // earlier version number back with another schema). Each question reads the version
    // number, never the schema itself. A read that fails is that failure, never "absent".
    // Whether the file has a table of that name, compared without regard to ASCII case.
    Uitkomst<bool> heeft_tabel(std::string_view tabel);
    // Whether the table (or view) has a column of exactly that name.
    Uitkomst<bool> heeft_kolom(std::string_view tabel, std::string_view kolom);

private:
    friend class Stmt;
    Db(sqlite3* db, std::string pad, std::unique_ptr<Schemacatalogus> catalogus);
    void sluiten();
    Uitkomst<Schemacatalogus*> catalogus_bij();
    static void draad_noteren(int rc);
    sqlite3* db_ = nullptr;
    std::string pad_;
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>> cache_;
    int savepoint_diepte_ = 0;
    bool schema_slot_ = false;
    // On the heap: SQLite's authorizer and rollback hook keep its address while the Db moves.
    std::unique_ptr<Schemacatalogus> catalogus_;
    friend class Transactie;
};

class Transactie {
public:
    explicit Transactie(Db& db);
    Transactie(const Transactie&) = delete;
    Transactie& operator=(const Transactie&) = delete;
    ~Transactie();
    // The begin's failure, if any (check before doing work).
    const std::optional<Fout>& beginfout() const { return beginfout_; }
    Uitkomst<void> commit();
    void rollback();

private:
    Db& db_;
    bool open_ = false;
    int savepoint_ = 0;  // 0: a real transaction; n: SAVEPOINT vz_n
    std::optional<Fout> beginfout_;
};

class Leesmoment {
public:
    explicit Leesmoment(Db& db);
    Leesmoment(const Leesmoment&) = delete;
    Leesmoment& operator=(const Leesmoment&) = delete;
    ~Leesmoment();

private:
    Db& db_;
    bool open_ = false;
};

}  // namespace vz
