# vz_groep(<naam> [DEPS <groep>...] [LIBS <target>...])
#   One static library vz_<naam> from every .cpp below the calling folder.
#   DEPS names other module groups (kern, db, ...); LIBS names third-party targets.
#   Every group gets the common libraries (SQLite, JSON, fmt, OpenSSL, threads).
function(vz_groep naam)
  cmake_parse_arguments(A "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE bronnen CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT bronnen)
    # A group whose first module is still being written: an empty library keeps the
    # groups that name it linkable.
    set(leeg ${CMAKE_CURRENT_BINARY_DIR}/vz_${naam}_leeg.cpp)
    if(NOT EXISTS ${leeg})
      file(WRITE ${leeg} "// no modules yet\n")
    endif()
    set(bronnen ${leeg})
  endif()
  add_library(vz_${naam} STATIC ${bronnen})
  set_property(GLOBAL APPEND PROPERTY VZ_GROEPEN vz_${naam})
  target_include_directories(vz_${naam} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/gegenereerd)
  target_link_libraries(vz_${naam} PUBLIC SQLite::SQLite3 nlohmann_json::nlohmann_json fmt::fmt
                        OpenSSL::Crypto Threads::Threads)
  foreach(d ${A_DEPS})
    target_link_libraries(vz_${naam} PUBLIC vz_${d})
  endforeach()
  if(A_LIBS)
    target_link_libraries(vz_${naam} PUBLIC ${A_LIBS})
  endif()
endfunction()

# The shared real-world data: beside the source tree when it is there (the main working
# tree), else the fixed shared folder (a clone elsewhere). Tests that must run on any
# machine copy what they need into tests/fixtures/ instead.
if(EXISTS "${CMAKE_SOURCE_DIR}/../shared/fixtures")
  get_filename_component(vz_fixtures_standaard "${CMAKE_SOURCE_DIR}/../shared/fixtures" ABSOLUTE)
else()
  set(vz_fixtures_standaard "/work/shared/fixtures")
endif()
set(VZ_FIXTURES_MAP "${vz_fixtures_standaard}" CACHE PATH "Folder of the shared real-world test data")

# vz_test(<naam> DEPS <groep>... [LIBS ...])
#   One GoogleTest program test_<naam> from every .cpp below the calling folder.
#   The test gets VZ_BRON (the source tree) and VZ_FIXTURES (the shared real-world data).
function(vz_test naam)
  cmake_parse_arguments(A "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE bronnen CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT bronnen)
    message(STATUS "tests/${naam}: no test sources yet, skipped")
    return()
  endif()
  add_executable(test_${naam} ${bronnen})
  foreach(d ${A_DEPS})
    target_link_libraries(test_${naam} PRIVATE vz_${d})
  endforeach()
  target_link_libraries(test_${naam} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main ${A_LIBS} vz_allocator)
  # Helpers every test group shares (gereedschap.h: a missing outside program).
  target_include_directories(test_${naam} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(test_${naam} PRIVATE
    VZ_BRON="${CMAKE_SOURCE_DIR}"
    VZ_FIXTURES="${VZ_FIXTURES_MAP}"
    VZ_BUILD="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(test_${naam} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
