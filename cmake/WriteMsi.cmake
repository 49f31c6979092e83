# Writes the Windows installer from a staged installation, in script mode:
#   cmake -DSETTINGS=<build>/msi/settings.cmake [-DVERSION=...] [-DOUTPUT=...] -P WriteMsi.cmake
# SETTINGS (written by cmake/Msi.cmake) names the staging folder, wixl,
# the architecture and the upgrade code, and gives VERSION and OUTPUT unless
# they are given here: an installer of another version, from the same files,
# is made by naming its version and its file.
include(${SETTINGS})
# wixl runs in the work folder; a file named relative to here stays here.
get_filename_component(OUTPUT ${OUTPUT} ABSOLUTE)
file(REMOVE ${OUTPUT})

# Every staged file is a component of its own, with the file as its key
# path; wixl gives each component a GUID from the file's installed path, so
# that the same file keeps its component from one build to the next and an
# upgrade finds it again. The ids are those of the staged paths.
#
# A folder's subfolders come before its own files, and the installation
# folder's own files come last. Wine's msiexec removes a component's folder,
# with the folders within it, as the component goes, and a folder that still
# holds files then stays for good: so the last component of a folder is the
# one that finds it empty.
function(tavo_msi_id prefix path out)
  string(MD5 hash "${path}")
  string(TOUPPER ${hash} hash)
  set(${out} ${prefix}${hash} PARENT_SCOPE)
endfunction()

function(tavo_msi_folder relative indent)
  set(folder ${STAGING})
  if(relative)
    set(folder ${STAGING}/${relative})
    set(prefix ${relative}/)
  endif()
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${folder} ${folder}/*)
  list(SORT entries)
  set(files)
  foreach(entry ${entries})
    if(entry MATCHES "[&<>\"]")
      message(FATAL_ERROR "a staged name that the installer cannot carry: ${prefix}${entry}")
    endif()
    if(IS_DIRECTORY ${folder}/${entry})
      tavo_msi_id(dir "${prefix}${entry}" id)
      file(APPEND ${listing} "${indent}<Directory Id=\"${id}\" Name=\"${entry}\">\n")
      tavo_msi_folder("${prefix}${entry}" "${indent}  ")
      file(APPEND ${listing} "${indent}</Directory>\n")
    else()
      list(APPEND files ${entry})
    endif()
  endforeach()
  foreach(entry ${files})
    tavo_msi_id(cmp "${prefix}${entry}" component)
    tavo_msi_id(fil "${prefix}${entry}" file)
    file(APPEND ${listing}
      "${indent}<Component Id=\"${component}\" Guid=\"*\" Win64=\"$(var.Win64)\">\n"
      "${indent}  <File Id=\"${file}\" Name=\"${entry}\" Source=\"$(var.Staging)/${prefix}${entry}\" KeyPath=\"yes\"/>\n"
      "${indent}</Component>\n")
    file(APPEND ${references} "      <ComponentRef Id=\"${component}\"/>\n")
  endforeach()
endfunction()

set(listing ${WORK}/staged-files.wxs)
set(references ${WORK}/staged-files.refs)
file(WRITE ${listing} "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
  "<!-- Written by cmake/WriteMsi.cmake from ${STAGING} -->\n"
  "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n  <Fragment>\n"
  "    <DirectoryRef Id=\"INSTALLDIR\">\n")
file(WRITE ${references} "")
tavo_msi_folder("" "      ")
file(READ ${references} component_references)
file(APPEND ${listing} "    </DirectoryRef>\n  </Fragment>\n  <Fragment>\n"
  "    <ComponentGroup Id=\"StagedFiles\">\n${component_references}    </ComponentGroup>\n"
  "  </Fragment>\n</Wix>\n")

if(ARCH STREQUAL "x86_64")
  set(wixl_arch x64)
  set(win64 yes)
  set(program_files ProgramFiles64Folder)
  set(system_folder System64Folder)
else()
  set(wixl_arch x86)
  set(win64 no)
  set(program_files ProgramFilesFolder)
  set(system_folder SystemFolder)
endif()
# Every version below this one's next third field is this one's to replace
# (Windows Installer leaves the fourth field out of its comparisons).
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)" matched ${VERSION})
if(NOT matched)
  message(FATAL_ERROR "an installer's version has three or four fields, not ${VERSION}")
endif()
math(EXPR next_build "${CMAKE_MATCH_3} + 1")
set(upgrade_limit ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${next_build})

# wixl finds the files relative to the folder it runs in.
file(RELATIVE_PATH staging_from_work ${WORK} ${STAGING})
execute_process(
  COMMAND ${WIXL} --arch ${wixl_arch} --output ${OUTPUT}
          -D Version=${VERSION} -D UpgradeCode=${UPGRADE_CODE} -D Arch=${ARCH}
          -D Win64=${win64} -D ProgramFilesFolder=${program_files}
          -D SystemFolder=${system_folder} -D Staging=${staging_from_work} -D UpgradeLimit=${upgrade_limit}
          ${WXS} ${WORK}/staged-files.wxs
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${OUTPUT})
  message(FATAL_ERROR "wixl could not write ${OUTPUT}")
endif()
file(SIZE ${OUTPUT} size)
math(EXPR kib "(${size} + 1023) / 1024")
message(STATUS "Wrote ${OUTPUT} (${kib} KiB), version ${VERSION}")
