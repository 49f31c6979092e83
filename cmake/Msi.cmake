# The Windows installer of the architecture (cmake --build --preset
# mingw-x86_64 --target msi), made with Debian's wixl from the same install
# rules as the zip: the installation is staged, then cmake/WriteMsi.cmake
# lists it for packaging/windows/tavoRelixTester.wxs.

# One upgrade code per architecture, for good: every later installer of the
# same architecture finds the installed one by it and replaces it. The two
# architectures are two products, as their Program Files folders differ.
set(TAVO_MSI_UPGRADE_CODE_i686 7CBE5F68-DBE7-40AB-B268-73D8518B0996)
set(TAVO_MSI_UPGRADE_CODE_x86_64 40AC3C0F-7CFC-4E4F-B5B3-6B1AC6DDD1DB)

find_program(TAVO_WIXL wixl)
set(TAVO_MSI_FILE ${CMAKE_BINARY_DIR}/tavoRelixTester-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}.msi)
set(msi_dir ${CMAKE_BINARY_DIR}/msi)
set(staging ${msi_dir}/staging)
file(WRITE ${msi_dir}/settings.cmake
  "set(STAGING \"${staging}\")\n"
  "set(WORK \"${msi_dir}\")\n"
  "set(WXS \"${CMAKE_SOURCE_DIR}/packaging/windows/tavoRelixTester.wxs\")\n"
  "set(WIXL \"${TAVO_WIXL}\")\n"
  "set(ARCH ${CMAKE_SYSTEM_PROCESSOR})\n"
  "set(UPGRADE_CODE ${TAVO_MSI_UPGRADE_CODE_${CMAKE_SYSTEM_PROCESSOR}})\n"
  "if(NOT DEFINED VERSION)\n  set(VERSION ${PROJECT_VERSION})\nendif()\n"
  "if(NOT DEFINED OUTPUT)\n  set(OUTPUT \"${TAVO_MSI_FILE}\")\nendif()\n")

if(TAVO_WIXL)
  # Stripped as the zip's programs are. The console's command file is the
  # installer's own: the zip has no shortcut to start it.
  add_custom_target(msi
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${staging}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${staging} --strip
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/windows/tavoRelixConsole.cmd
            ${staging}/${TAVO_INSTALL_PROGRAM_DIR}/
    COMMAND ${CMAKE_COMMAND} -DSETTINGS=${msi_dir}/settings.cmake -P
            ${CMAKE_SOURCE_DIR}/cmake/WriteMsi.cmake
    COMMENT "Making the installer tavoRelixTester-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}.msi"
    VERBATIM)
else()
  add_custom_target(msi
    COMMAND ${CMAKE_COMMAND} -E echo
            "the installer needs wixl (Debian's wixl; scripts/install-dependencies.sh --windows)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
add_dependencies(msi tavoRelixTester tavoRelixCli tavoRelixHost tavoRelix)
