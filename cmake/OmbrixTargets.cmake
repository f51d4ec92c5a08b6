# Common compile settings and helpers for the project's targets.

add_library(ombrix_warnings INTERFACE)
target_compile_options(ombrix_warnings INTERFACE -Wall -Wextra)
target_include_directories(ombrix_warnings INTERFACE ${PROJECT_SOURCE_DIR})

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

# Compiles a resource script into a C++ source that gives the module its resource table.
function(ombrix_resources target rc_file)
  get_filename_component(name ${rc_file} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.cpp)
  get_filename_component(rc_dir ${rc_file} DIRECTORY)
  file(GLOB_RECURSE res_inputs CONFIGURE_DEPENDS ${rc_dir}/*)
  add_custom_command(OUTPUT ${out}
    COMMAND ombrix-rc ${rc_file} -o ${out}
    DEPENDS ombrix-rc ${rc_file} ${res_inputs}
    WORKING_DIRECTORY ${rc_dir}
    COMMENT "Compiling resources ${rc_file}")
  target_sources(${target} PRIVATE ${out})
endfunction()
