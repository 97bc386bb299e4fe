# Third-party libraries, all from Debian packages (scripts/afhankelijkheden installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(pugixml REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
find_package(Cups REQUIRED)
# The collator the page sorts its lists with (db/paginavolgorde.h).
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)
if(VZ_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VZ_BENCH)
  find_package(benchmark REQUIRED)
endif()

# The bridge's answers are JSON trees: a map node and a string or two per key, tens of small
# blocks per row, built and freed again for every list. The C library's malloc spends more on
# those (and on sorting its free lists when a large reply is freed) than SQLite spends reading
# the rows; mimalloc's per-thread pages of one block size make both cheap. Every program and
# test of the tree links it, so the tests run what the user runs. A sanitizer build brings an
# allocator of its own and leaves it out. Its operator new is not used: built as C, it aborts the
# process where it has no room (whatever new-handler is installed), so the program's own
# (kern/geheim.cpp) takes mimalloc's malloc and throws std::bad_alloc, which a reader of a file
# too large for memory refuses.
option(VZ_MIMALLOC "Link mimalloc in place of the C library's malloc" ON)
add_library(vz_allocator INTERFACE)
if(VZ_MIMALLOC AND NOT VZ_SANITIZER)
  find_package(mimalloc 2 REQUIRED)
  # Nothing of ours calls it by name: without --no-as-needed a linker that drops unused
  # libraries would leave it out, and malloc would silently stay the C library's.
  target_link_libraries(vz_allocator INTERFACE -Wl,--push-state,--no-as-needed mimalloc -Wl,--pop-state)
  # For the few places that hand freed memory back to the system by the allocator's own call.
  target_compile_definitions(vz_allocator INTERFACE VZ_MIMALLOC)
endif()
