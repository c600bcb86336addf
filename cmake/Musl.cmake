# Small static programs against musl, with the C library's headers only: the language
# without the C++ library's runtime (no exceptions, no new, no std containers).
#
#   add_musl_executable(<target> OUTPUT <file> SOURCES <files...> [INCLUDES <dirs...>]
#                       [DEFINES <NAME=VALUE...>])
#
# builds <file> (an absolute path) as part of ALL.
set(MUSL_SPECS /usr/lib/x86_64-linux-musl/musl-gcc.specs)
set(MUSL_INCLUDE /usr/include/x86_64-linux-musl)
if(NOT EXISTS ${MUSL_SPECS})
  message(FATAL_ERROR "musl-tools is missing: run scripts/bootstrap")
endif()
# Always gcc: the musl specs file is gcc's, whatever compiler builds the rest.
find_program(MUSL_CXX g++ REQUIRED)
find_program(MUSL_CC gcc REQUIRED)
execute_process(COMMAND ${MUSL_CXX} -print-file-name=include
                OUTPUT_VARIABLE MUSL_GCC_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)

set(MUSL_CXX_FLAGS -std=c++20 -Os -fno-exceptions -fno-rtti -fno-threadsafe-statics -nostdinc
    -isystem ${MUSL_INCLUDE} -isystem ${MUSL_GCC_INCLUDE} -ffunction-sections -fdata-sections
    -fno-asynchronous-unwind-tables -Wall -Wextra -I${CMAKE_BINARY_DIR}/generated)

function(add_musl_executable target)
  cmake_parse_arguments(M "" "OUTPUT" "SOURCES;INCLUDES;DEFINES" ${ARGN})
  set(flags ${MUSL_CXX_FLAGS})
  foreach(dir ${M_INCLUDES})
    list(APPEND flags -I${dir})
  endforeach()
  foreach(def ${M_DEFINES})
    list(APPEND flags -D${def})
  endforeach()
  set(objects)
  foreach(src ${M_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE)
    get_filename_component(name ${src} NAME_WE)
    set(obj ${CMAKE_CURRENT_BINARY_DIR}/${target}.musl/${name}.o)
    add_custom_command(
      OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${target}.musl
      COMMAND ${MUSL_CXX} ${flags} -MD -MF ${obj}.d -c ${abs} -o ${obj}
      DEPENDS ${abs}
      DEPFILE ${obj}.d
      COMMENT "musl: ${name}"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  add_custom_command(
    OUTPUT ${M_OUTPUT}
    COMMAND ${MUSL_CC} -specs=${MUSL_SPECS} -static -s -Wl,--gc-sections ${objects}
            -o ${M_OUTPUT}
    DEPENDS ${objects}
    COMMENT "musl: linking ${target}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${M_OUTPUT})
endfunction()
