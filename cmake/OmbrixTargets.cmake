# Common compile settings and helpers for the project's targets.

add_library(ombrix_warnings INTERFACE)
target_compile_options(ombrix_warnings INTERFACE -Wall -Wextra)
target_include_directories(ombrix_warnings INTERFACE ${PROJECT_SOURCE_DIR})
# x86-64 processors from 2009 on (SSSE3, SSE4.2, POPCNT): the highlighter classifies sixteen
# characters at once with byte shuffles.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  target_compile_options(ombrix_warnings INTERFACE -march=x86-64-v2)
endif()

if(OMBRIX_SANITIZE)
  string(REPLACE ";" "," _ombrix_san "${OMBRIX_SANITIZE}")
  target_compile_options(ombrix_warnings INTERFACE -fsanitize=${_ombrix_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(ombrix_warnings INTERFACE -fsanitize=${_ombrix_san})
endif()

# Every source file below the given folders, so that new files need no list edits.
function(ombrix_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Compiles a resource script (and what it includes and names) with ombrix-rc into a C++
# source that gives the target its resources; rebuilt when any of those files changes.
#   ombrix_resources(target script.rc [FUNCTION name] [INCLUDE_DIRECTORIES folder...])
# FUNCTION makes the source define `std::vector<unsigned char> name()` with the resource
# directory instead, for the resources of a built-in module. Files are looked up beside the
# file that names them, then in the include folders (the repository root always).
function(ombrix_resources target rc_file)
  cmake_parse_arguments(arg "" "FUNCTION" "INCLUDE_DIRECTORIES" ${ARGN})
  get_filename_component(rc_path ${rc_file} ABSOLUTE)
  get_filename_component(name ${rc_path} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}_resources.cpp)
  set(args ${rc_path} -o ${out} --depfile ${out}.d -I ${PROJECT_SOURCE_DIR})
  foreach(dir IN LISTS arg_INCLUDE_DIRECTORIES)
    list(APPEND args -I ${dir})
  endforeach()
  if(arg_FUNCTION)
    list(APPEND args --function ${arg_FUNCTION})
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ombrix-rc ${args}
    DEPENDS ombrix-rc ${rc_path}
    DEPFILE ${out}.d
    COMMENT "Compiling resources ${rc_file}")
  target_sources(${target} PRIVATE ${out})
endfunction()

# A build of the add-on module: the add-on's objects with its resources, the version
# resource saying `version` (a.b.c.d), or none at all for NONE. The product is one such
# build; tests load others to see what the module reports for other versions.
function(ombrix_addon_module target version)
  set(version_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_version)
  if(version STREQUAL "NONE")
    file(WRITE ${version_dir}/version.rc "// This build carries no version resource.\n")
  else()
    string(REPLACE "." ";" parts ${version})
    list(GET parts 0 V1)
    list(GET parts 1 V2)
    list(GET parts 2 V3)
    list(GET parts 3 V4)
    configure_file(${PROJECT_SOURCE_DIR}/addon/res/version.rc.in ${version_dir}/version.rc @ONLY)
  endif()
  add_library(${target}_resources OBJECT)
  target_link_libraries(${target}_resources PRIVATE ombrix_warnings platform)
  ombrix_resources(${target}_resources ${PROJECT_SOURCE_DIR}/addon/res/ombrix.rc
                   INCLUDE_DIRECTORIES ${version_dir} ${PROJECT_SOURCE_DIR}/addon/res)
  add_library(${target} SHARED $<TARGET_OBJECTS:ombrix_addon_objects> $<TARGET_OBJECTS:${target}_resources>)
  target_link_libraries(${target} PRIVATE ombrix_warnings PUBLIC platform)
  # Like a Windows module, the add-on binds its own functions to itself: a second build loaded
  # into the same process never runs the first one's code.
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
endfunction()
