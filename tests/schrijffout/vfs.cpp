// Every connection of this test program goes through the failing VFS, unarmed but for the
// operation tried.
#include "tools/foutvfs.h"

namespace {
const vz::test::FoutVfs vfs;
}  // namespace
