// Every connection of this test program goes through the failing VFS, unarmed but for the
// operation tried.
#include "platform/foutvfs.h"

namespace {
const vz::FoutVfs vfs;
}  // namespace
