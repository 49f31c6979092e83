# Where an installation puts what the console ships. On Windows everything
# lies beside the programs, as in the zip. On Linux the programs go to bin,
# the stand-in library to a private lib/tavoRelixTester (a generic
# libtavoRelix.so has no place in the shared library folder), the shipped
# settings and the simulator's configuration to <sysconfdir>/tavoRelixTester
# (/etc/tavoRelixTester with the /usr prefix, the package's), the documents
# to share/doc/tavorelixtester.
#
# The programs and the library find these places relative to their own
# folders, so that an installation works from any root, an unpacked package
# included.
if(NOT WIN32 AND CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Installation prefix" FORCE)
endif()
include(GNUInstallDirs)

if(WIN32)
  set(TAVO_INSTALL_PROGRAM_DIR bin)
  set(TAVO_INSTALL_LIBRARY_DIR bin)
  set(TAVO_INSTALL_SETTINGS_DIR bin)
  set(TAVO_INSTALL_DOC_DIR .)
  return()
endif()

# The application's id, in the project's own reverse-DNS form: the menu
# entry and the AppStream metadata are named after it.
set(TAVO_APP_ID io.github.tavorelix.tavoRelixTester)

set(TAVO_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_BINDIR})
set(TAVO_INSTALL_LIBRARY_DIR lib/tavoRelixTester)
set(TAVO_INSTALL_SETTINGS_DIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/tavoRelixTester)
set(TAVO_INSTALL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tavorelixtester)

file(RELATIVE_PATH TAVO_SETTINGS_FROM_PROGRAMS ${CMAKE_INSTALL_PREFIX}/${TAVO_INSTALL_PROGRAM_DIR}
     ${TAVO_INSTALL_SETTINGS_DIR})
file(RELATIVE_PATH TAVO_LIBRARY_FROM_PROGRAMS ${CMAKE_INSTALL_PREFIX}/${TAVO_INSTALL_PROGRAM_DIR}
     ${CMAKE_INSTALL_PREFIX}/${TAVO_INSTALL_LIBRARY_DIR})
file(RELATIVE_PATH TAVO_SETTINGS_FROM_LIBRARY ${CMAKE_INSTALL_PREFIX}/${TAVO_INSTALL_LIBRARY_DIR}
     ${TAVO_INSTALL_SETTINGS_DIR})
