# The third-party libraries, as one target each whatever their origin:
#   tavo::jsoncpp  - Debian's libjsoncpp-dev natively; built from Debian's
#                    source package (scripts/fetch-cross-sources.sh) when
#                    cross-building for Windows.
#   SQLite::SQLite3 - Debian's libsqlite3-dev natively; SQLite's single-file
#                    form made from Debian's source package when cross-building.
#   tavo::re2      - Debian's libre2-dev natively; built from Debian's source
#                    package when cross-building. A linear-time engine, so
#                    that no pattern and no answer can stall or crash a run.
#   ICU::uc        - native builds only: the code page 936 table generator and
#                    the conversion tests use it.
if(CMAKE_CROSSCOMPILING)
  set(TAVO_CROSS_SOURCES_DIR "${CMAKE_SOURCE_DIR}/build/cross-sources"
      CACHE PATH "Folder where scripts/fetch-cross-sources.sh unpacked the target's sources")
  file(GLOB jsoncpp_source "${TAVO_CROSS_SOURCES_DIR}/libjsoncpp-*")
  if(NOT jsoncpp_source)
    message(FATAL_ERROR "No JsonCpp source in ${TAVO_CROSS_SOURCES_DIR}: run scripts/fetch-cross-sources.sh")
  endif()
  set(JSONCPP_WITH_TESTS OFF CACHE BOOL "" FORCE)
  set(JSONCPP_WITH_POST_BUILD_UNITTEST OFF CACHE BOOL "" FORCE)
  set(JSONCPP_WITH_PKGCONFIG_SUPPORT OFF CACHE BOOL "" FORCE)
  set(JSONCPP_WITH_CMAKE_PACKAGE OFF CACHE BOOL "" FORCE)
  set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)
  set(BUILD_STATIC_LIBS ON CACHE BOOL "" FORCE)
  set(BUILD_OBJECT_LIBS OFF CACHE BOOL "" FORCE)
  add_subdirectory(${jsoncpp_source} ${CMAKE_BINARY_DIR}/third-party/jsoncpp EXCLUDE_FROM_ALL)
  add_library(tavo_jsoncpp INTERFACE)
  target_link_libraries(tavo_jsoncpp INTERFACE jsoncpp_static)

  file(GLOB re2_source "${TAVO_CROSS_SOURCES_DIR}/re2-*")
  list(FILTER re2_source EXCLUDE REGEX "\\.(xz|dsc|gz)$")
  if(NOT re2_source)
    message(FATAL_ERROR "No RE2 source in ${TAVO_CROSS_SOURCES_DIR}: run scripts/fetch-cross-sources.sh")
  endif()
  set(RE2_BUILD_TESTING OFF CACHE BOOL "" FORCE)
  add_subdirectory(${re2_source} ${CMAKE_BINARY_DIR}/third-party/re2 EXCLUDE_FROM_ALL)
  target_compile_options(re2 PRIVATE -w)
  # Their sources as their makers compile them, one at a time: RE2's keep
  # file-local names that clash when joined into one unity unit.
  set_target_properties(re2 jsoncpp_static PROPERTIES UNITY_BUILD OFF)
  add_library(tavo_re2 INTERFACE)
  target_link_libraries(tavo_re2 INTERFACE re2::re2)

  set(sqlite_source "${TAVO_CROSS_SOURCES_DIR}/sqlite-amalgamation")
  add_library(tavo_sqlite3 STATIC "${sqlite_source}/sqlite3.c")
  target_include_directories(tavo_sqlite3 SYSTEM PUBLIC "${sqlite_source}")
  target_compile_definitions(tavo_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
  target_compile_options(tavo_sqlite3 PRIVATE -w)
  add_library(SQLite::SQLite3 ALIAS tavo_sqlite3)
else()
  find_package(SQLite3 REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
  pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
  add_library(tavo_re2 INTERFACE)
  target_link_libraries(tavo_re2 INTERFACE PkgConfig::RE2)
  find_package(ICU REQUIRED COMPONENTS uc)
  add_library(tavo_jsoncpp INTERFACE)
  target_link_libraries(tavo_jsoncpp INTERFACE PkgConfig::JSONCPP)
endif()
add_library(tavo::jsoncpp ALIAS tavo_jsoncpp)
add_library(tavo::re2 ALIAS tavo_re2)
