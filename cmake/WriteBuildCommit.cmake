# Writes OUTPUT from TEMPLATE with TAVO_BUILD_COMMIT set to "git describe" of
# SOURCE_DIR, or "unknown" when SOURCE_DIR is not itself a git checkout (an
# unpacked source archive that happens to lie inside some other repository
# must not borrow that repository's commit). With STAMP and DEPFILE, also
# touches STAMP and writes DEPFILE, a Ninja dependency file naming what the
# description depends on: git's HEAD, index and HEAD's history, and every
# tracked file with its folder (a folder changes when a file in it is
# removed or made). Run with cmake -P.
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

if(DEFINED STAMP AND DEFINED DEPFILE)
  set(inputs "")
  if(top_result EQUAL 0 AND top STREQUAL source)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --path-format=absolute
      --git-path HEAD --git-path index --git-path logs/HEAD --git-path packed-refs
      OUTPUT_VARIABLE git_files OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" -c core.quotePath=off ls-files
      OUTPUT_VARIABLE tracked OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE "\n" ";" git_files "${git_files}")
    string(REPLACE ";" "\\;" tracked "${tracked}")
    string(REPLACE "\n" ";" tracked "${tracked}")
    set(folders "${SOURCE_DIR}")
    foreach(file IN LISTS tracked)
      list(APPEND git_files "${SOURCE_DIR}/${file}")
      get_filename_component(folder "${SOURCE_DIR}/${file}" DIRECTORY)
      list(APPEND folders "${folder}")
    endforeach()
    list(REMOVE_DUPLICATES folders)
    foreach(file IN LISTS git_files folders)
      if(EXISTS "${file}")
        # A dependency file escapes a space and a hash with a backslash, a dollar doubled.
        string(REGEX REPLACE "([ #])" "\\\\\\1" file "${file}")
        string(REPLACE "$" "$$" file "${file}")
        string(APPEND inputs " \\\n  ${file}")
      endif()
    endforeach()
  endif()
  file(TOUCH "${STAMP}")
  file(WRITE "${DEPFILE}" "${STAMP}:${inputs}\n")
endif()
