#include "overname/nieuw.h"

namespace vz {

Uitkomst<Json> database_nieuw_maken(const std::string& pad) {
    return fout("Een nieuwe database maken kan deze versie nog niet (" + pad + ").");
}

}  // namespace vz
