// The VFS of the program's own connections (Db::openen): every call goes on to the VFS that is
// SQLite's default at that moment (its unix VFS, or a test's in front of it), and only a read
// that the disk failed is changed on the way back.
//
// The unix VFS answers a read that failed with EIO (or ENXIO, ERANGE) as SQLITE_IOERR_CORRUPTFS,
// and SQLite reports the statement that met it as SQLITE_CORRUPT, "database disk image is
// malformed", with no system error beside it: a sector that does not read, a page of the file or
// of its WAL file, would be told as a damaged file, and the start would offer a backup in place
// of data that may well be sound. Here such a read is the I/O error it is, SQLITE_IOERR_READ, and
// the thread notes it (Db::draad_opslagfout, Db::draad_leesfouten): an integrity check tells a
// page it could not get as a line of its result, not as a failure of its statement.
#pragma once

namespace vz {

// The VFS's name, for sqlite3_open_v2; registered (not as the default) on the first call.
const char* lees_vfs_naam();

}  // namespace vz
