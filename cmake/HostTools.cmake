# The programs the build runs to write sources and files (the code page 936
# tables, the export lists, the icon's pixels, the Windows resources) are
# built for the build machine. A cross-build cannot run what it builds, so it
# takes the ones a native build left in TAVO_HOST_TOOLS_DIR (build/default/tools).
if(CMAKE_CROSSCOMPILING)
  set(TAVO_HOST_TOOLS_DIR "" CACHE PATH "Folder with the native build's tools")
endif()

# tavo_host_tool(NAME SOURCES file... [LIBRARIES lib...] [INCLUDES dir...])
# Builds NAME into build/tools natively, or finds it in TAVO_HOST_TOOLS_DIR
# when cross-building, and sets NAME_COMMAND (what a custom command runs)
# and NAME_DEPENDS (what it depends on) in the caller's scope.
function(tavo_host_tool name)
  cmake_parse_arguments(PARSE_ARGV 1 tool "" "" "SOURCES;LIBRARIES;INCLUDES")
  if(CMAKE_CROSSCOMPILING)
    if(NOT EXISTS "${TAVO_HOST_TOOLS_DIR}/${name}")
      message(FATAL_ERROR "Cross-building needs TAVO_HOST_TOOLS_DIR with a native ${name}")
    endif()
    set(${name}_COMMAND "${TAVO_HOST_TOOLS_DIR}/${name}" PARENT_SCOPE)
    set(${name}_DEPENDS "${TAVO_HOST_TOOLS_DIR}/${name}" PARENT_SCOPE)
  else()
    add_executable(${name} ${tool_SOURCES})
    target_link_libraries(${name} PRIVATE ${tool_LIBRARIES})
    target_include_directories(${name} PRIVATE ${tool_INCLUDES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
    set(${name}_COMMAND $<TARGET_FILE:${name}> PARENT_SCOPE)
    set(${name}_DEPENDS ${name} PARENT_SCOPE)
  endif()
endfunction()
