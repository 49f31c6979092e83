# Writes OUTPUT from TEMPLATE with TAVO_BUILD_COMMIT set to "git describe" of
# SOURCE_DIR, or "unknown" when SOURCE_DIR is not itself a git checkout (an
# unpacked source archive that happens to lie inside some other repository
# must not borrow that repository's commit). Run with cmake -P.
set(TAVO_BUILD_COMMIT unknown)
if(GIT AND EXISTS "${GIT}")
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
    OUTPUT_VARIABLE top RESULT_VARIABLE top_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(top_result EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(top_result EQUAL 0 AND top STREQUAL source)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
      OUTPUT_VARIABLE commit RESULT_VARIABLE describe_result OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
    if(describe_result EQUAL 0 AND commit MATCHES "^[-.0-9A-Za-z_]+$")
      set(TAVO_BUILD_COMMIT "${commit}")
    endif()
  endif()
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
