# The packages: on Windows a zip and an installer (cmake/Msi.cmake) per
# architecture, on Linux a Debian package (cpack -G DEB in the build folder).
# All carry the README with the documents it links to and the third-party
# notices.
install(FILES README.md CONTRIBUTING.md DESTINATION ${TAVO_INSTALL_DOC_DIR})
install(FILES bench/README.md DESTINATION ${TAVO_INSTALL_DOC_DIR}/bench)
# The whole folder, so that every page and picture the README links to
# comes along, the example scenarios included.
# The manual pages go where man finds them, compressed (below).
install(DIRECTORY docs/ DESTINATION ${TAVO_INSTALL_DOC_DIR}/docs PATTERN man EXCLUDE)

set(CPACK_PACKAGE_VENDOR "the tavoRelixTester developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test console for the tavoRelix payment client library")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

if(WIN32)
  install(FILES packaging/THIRD-PARTY-NOTICES.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME tavoRelixTester)
  set(CPACK_PACKAGE_FILE_NAME tavoRelixTester-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
  include(cmake/Msi.cmake)
  return()
endif()

set(TAVO_PACKAGE_MAINTAINER "tavoRelixTester developers <tavorelixtester@example.org>"
    CACHE STRING "The Debian package's maintainer, as a name and an address")
set(package_dir ${CMAKE_BINARY_DIR}/packaging)

# The copyright file: who made the console, then the third-party notices.
configure_file(packaging/copyright.in ${package_dir}/copyright.head @ONLY)
file(READ ${package_dir}/copyright.head copyright_head)
file(READ packaging/THIRD-PARTY-NOTICES.txt notices)
file(WRITE ${package_dir}/copyright "${copyright_head}${notices}")
install(FILES ${package_dir}/copyright DESTINATION ${TAVO_INSTALL_DOC_DIR})

# The changelog, compressed without a time stamp of its own. The package is
# made from the console's own sources, so it is a native one: changelog.gz.
string(TIMESTAMP TAVO_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(packaging/changelog.in ${package_dir}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${package_dir}/changelog)
install(FILES ${package_dir}/changelog.gz DESTINATION ${TAVO_INSTALL_DOC_DIR})

# The AppStream metadata, for the software centres: the Debian package's
# description, this version, released the day it was built. The screenshot
# is docs/tavoRelixTester.png as the project's page publishes it.
set(TAVO_PROJECT_PAGE https://tavorelix.github.io/tavoRelixTester)
file(READ packaging/description.txt metainfo_text)
string(STRIP "${metainfo_text}" metainfo_text)
string(REPLACE "\n" "\n      " metainfo_text "${metainfo_text}")
set(TAVO_METAINFO_DESCRIPTION "    <p>\n      ${metainfo_text}\n    </p>")
string(TIMESTAMP TAVO_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(packaging/metainfo.xml.in ${package_dir}/${TAVO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${package_dir}/${TAVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# The manual pages, compressed without a time stamp as Debian wants them;
# configure_file makes an edited page compress again.
foreach(page tavoRelixCli.1 tavoRelixTester.1)
  configure_file(docs/man/${page} ${package_dir}/man/${page} COPYONLY)
  execute_process(COMMAND gzip -9nf ${package_dir}/man/${page})
  install(FILES ${package_dir}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The shipped settings and the simulator's configuration are the
# administrator's to edit: an upgrade keeps the edited ones.
file(WRITE ${package_dir}/conffiles
  "${TAVO_INSTALL_SETTINGS_DIR}/tavoRelixTester.json\n${TAVO_INSTALL_SETTINGS_DIR}/tavoRelixSimulator.json\n")

file(READ packaging/description.txt description)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavorelixtester)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_CONTACT "${TAVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVO_PACKAGE_MAINTAINER}")
# CPack puts the summary in front as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${description}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's labels are Chinese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-cjk)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${package_dir}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# The settings go to an absolute folder (/etc/...): staged under DESTDIR,
# never onto the building machine.
set(CPACK_SET_DESTDIR ON)
include(CPack)
