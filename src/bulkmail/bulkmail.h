// What every part of bulk e-mail shares: the content and recipient records, the lenient
// argument readers, the list of running sends, the edit guard, the time stamp and the
// one-line subject.
//
// The tables (bulkmails, bulkmailontvangers, bulkmailbijlagen, emailafmeldingen) come from the
// upgrade step to version 30. A mail changes only while it is "concept"; after that its
// content, recipients and attachments are frozen and the user copies it to send it again.
//
// Every helper that takes a connection runs under the caller's state lock. The list of running
// sends has a mutex of its own, taken alone or while the state lock is held, and released first.
#pragma once

#include <cassert>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

// A bulk mail's content as the filling, the preview, the test mail and the sending read it.
struct BulkmailInhoud {
    std::string onderwerp = {};
    std::string tekst = {};  // rich-text memo form, with placeholders
    std::optional<std::int64_t> company_id = {};
    std::optional<std::int64_t> footer_id = {};
    bool zonder_voet = false;
    bool afmeldregel = true;
};

// One recipient: customer (absent for a loose address), the name with the address, the address.
struct BulkmailOntvanger {
    std::optional<std::int64_t> klant_id = {};
    std::string persoon = {};
    std::string email = {};
};

// ---- arguments (a wrong type reads as absent, empty or the default) ----

// A JSON integer as it is (unsigned beyond the range: the largest value), a fraction cut
// toward zero and saturated, or a text that trimmed is a decimal integer with at most one sign.
std::optional<std::int64_t> bulkmail_arg_getal(const Json& args, std::string_view sleutel);
// A text value trimmed of white space; anything else the empty text.
std::string bulkmail_arg_tekst(const Json& args, std::string_view sleutel);
// The "id", or "id ontbreekt" (the same in every language).
Uitkomst<std::int64_t> bulkmail_arg_id(const Json& args);
// The same three of one value as the opdracht hands it (null when missing).
std::optional<std::int64_t> bulkmail_getal(const Json& w);
std::string bulkmail_tekst(const Json& w);
Uitkomst<std::int64_t> bulkmail_id(const Json& w);
// A flag: a JSON boolean, or a JSON integer (0 off, any other on); anything else the default.
bool bulkmail_arg_vlag(const Json& args, std::string_view sleutel, bool standaard);
// The text elements of an array, trimmed (empty ones kept); other elements skipped.
std::vector<std::string> tekstenlijst_lezen(const Json& lijst);
// Strict standard base64 (canonical padding, no white space); "De bijlage is beschadigd."
// in the thread's language when it does not decode.
Uitkomst<std::vector<std::uint8_t>> bijlage_base64_lezen(std::string_view tekst);
BulkmailInhoud bulkmail_inhoud_uit_args(const Json& args);
BulkmailOntvanger bulkmail_ontvanger_uit_args(const Json& ontvanger);

// The subject on one line: split at every CR and LF, pieces trimmed, empty ones dropped,
// the rest joined by one blank.
std::string onderwerp_op_een_regel(std::string_view onderwerp);

// ---- stored mails ----

// The content of a stored mail; a missing mail gives the database layer's no-rows text.
Uitkomst<BulkmailInhoud> bulkmail_inhoud_lezen(Db& db, std::int64_t id);
Uitkomst<std::string> bulkmail_status(Db& db, std::int64_t id);
// The same with a missing mail as nothing.
Uitkomst<std::optional<std::string>> bulkmail_status_optie(Db& db, std::int64_t id);
// Deletes the unsubscribe of an address (whatever its capitals); the number of rows deleted.
Uitkomst<std::int64_t> emailafmelding_wissen(Db& db, std::string_view adres);
// The edit guard: passes a "concept" mail only.
Uitkomst<void> bulkmail_bewerkbaar(Db& db, std::int64_t id);
// The database's local time, "YYYY-MM-DD HH:MM:SS".
Uitkomst<std::string> bulkmail_tijdstempel(Db& db);

// ---- the running sends of this process ----

// What tells one open database of the process from another: its connection.
using DatabaseIdentiteit = const void*;
DatabaseIdentiteit database_identiteit(const Db& db);
void bulkmail_lopend_erbij(DatabaseIdentiteit db, std::int64_t id);
bool bulkmail_loopt(DatabaseIdentiteit db, std::int64_t id);
void bulkmail_lopend_weg(DatabaseIdentiteit db, std::int64_t id);

// ---- rows of large answers ----

// The keys of one kind of row, sorted, every value null: the form each row is copied from.
Json::object_t json_vorm(std::initializer_list<const char*> sleutels);

// One row of a large answer (ten thousand recipients, a hundred thousand candidates): a copy
// of its form with the values put in by position, in the form's key order. Copying a finished
// tree costs no key comparison and no rebalancing, which is most of building a row key by key.
class JsonRij {
public:
    explicit JsonRij(const Json::object_t& vorm) : o_(vorm), it_(o_.begin()) {}
    // The next key's value; `sleutel` names it, so the order in code reads as the row.
    void zet([[maybe_unused]] std::string_view sleutel, Json w) {
        assert(it_ != o_.end() && it_->first == sleutel);
        (it_++)->second = std::move(w);
    }
    Json::object_t klaar() && {
        assert(it_ == o_.end());
        return std::move(o_);
    }

private:
    Json::object_t o_;
    Json::object_t::iterator it_;
};

// ---- shared texts ----
std::string bestaat_niet_meer();  // "Deze e-mail bestaat niet meer."

}  // namespace vz
