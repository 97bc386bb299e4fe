// The plain statements that the lists' benchmarks measure the lists against: per list one
// SELECT that produces the same rows and fields as the list's opdracht answers, the figures
// summed per row included (open amounts from each document's own payments, line counts, stock,
// names gathered from other tables), written without the list's finer rules (documents in
// creation, fallbacks for empty names). The back-end benchmark reads them beside each
// opdracht; under the screen-test tool the page can ask for the rows of one of them by name
// (app/schermtest.h), so that a screen benchmark feeds a bare table the same rows over the same
// bridge. Only these constant texts ever run: a name that is not here is no statement.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace vz {

struct KaleLijst {
    std::string_view naam;  // the list's name in the benchmarks ("Klanten", "Bank", …)
    std::string_view sql;
};

std::span<const KaleLijst> kale_lijsten();
// The statement of the list `naam`; nothing for a name that is not in the table.
std::optional<std::string_view> kale_lijst(std::string_view naam);

}  // namespace vz
