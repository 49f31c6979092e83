# The hardened form of every program and library: position-independent,
# read-only relocations bound at start, no executable stack, stack
# protection, fortified C library calls in optimised builds, no search path
# outside the program's own folder; on Windows, address-space layout
# randomisation (with its relocations), DEP and 64-bit high-entropy
# addresses. tavo_add_hardening_check() reads them back from what was built.
include(CheckPIESupported)
check_pie_supported()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-fstack-protector-strong)
  if(WIN32)
    # The protector's support (libssp) is linked in statically, as the rest.
    add_link_options(-fstack-protector-strong -Wl,--dynamicbase -Wl,--nxcompat)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      add_link_options(-Wl,--high-entropy-va)
    endif()
  else()
    add_link_options(-Wl,-z,relro,-z,now -Wl,-z,noexecstack)
    # Fortification needs the optimiser and is of no use beside the
    # sanitizers, which check the same calls more closely.
    if(NOT TAVO_LIBFUZZER)
      add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    endif()
  endif()
endif()

# Every executable and shared library that the build makes, in the
# directory and below, but for a target marked TAVO_UNHARDENED (the check's
# own probe).
function(tavo_collect_binaries directory out)
  set(binaries "")
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(unhardened ${target} TAVO_UNHARDENED)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$" AND NOT unhardened
       AND NOT excluded)
      list(APPEND binaries ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    # Third-party sources built for the target (only what is linked in, so
    # excluded from "all") keep their own flags.
    get_property(excluded DIRECTORY ${subdirectory} PROPERTY EXCLUDE_FROM_ALL)
    if(NOT excluded)
      tavo_collect_binaries(${subdirectory} more)
      list(APPEND binaries ${more})
    endif()
  endforeach()
  set(${out} ${binaries} PARENT_SCOPE)
endfunction()

# A test that reads the hardening back from every program and library of
# the build; called last, once every target is defined.
function(tavo_add_hardening_check)
  tavo_collect_binaries(${CMAKE_SOURCE_DIR} binaries)
  set(files "")
  foreach(target IN LISTS binaries)
    string(APPEND files "$<TARGET_FILE:${target}>\n")
  endforeach()
  set(list_file ${CMAKE_BINARY_DIR}/hardening-check-files.txt)
  file(GENERATE OUTPUT ${list_file} CONTENT "${files}")
  if(WIN32)
    add_test(NAME WindowsPrograms.SafeAndSelfContained
      COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/check-pe.sh ${CMAKE_OBJDUMP}
              ${CMAKE_SYSTEM_PROCESSOR} $<TARGET_FILE:tavoRelix> ${list_file})
  else()
    if(CMAKE_BUILD_TYPE STREQUAL "Debug" OR TAVO_LIBFUZZER)
      set(fortified unfortified)
    else()
      set(fortified fortified)
    endif()
    add_test(NAME LinuxPrograms.Hardened
      COMMAND ${CMAKE_SOURCE_DIR}/tests/hardening/check-elf.sh ${CMAKE_READELF} ${fortified}
              ${list_file})
  endif()
endfunction()
