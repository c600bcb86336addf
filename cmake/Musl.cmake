# Small static programs against musl, with the C library's headers only: the language
# without the C++ library's runtime (no exceptions, no new, no std containers).
#
#   add_musl_executable(<target> OUTPUT <file> SOURCES <files or libraries...>
#                       [FAST_SOURCES <files or libraries...>]
#                       [INCLUDES <dirs...>] [DEFINES <NAME=VALUE...>]
#                       [COMPILE_OPTIONS <flags...>] [SIZE_OPTIONS <flags...>]
#                       [LINK_OPTIONS <flags...>]
#                       [FINISH <program target>])
#
# builds <file> (an absolute path) as part of ALL. SOURCES names files and libraries of the
# ordinary build (object libraries, whose sources are compiled again here), in the order of
# the link, built for size; FAST_SOURCES (files, or libraries) are built for speed (-O2)
# and linked after them. SIZE_OPTIONS are added for SOURCES only, COMPILE_OPTIONS for both.
# With FINISH, the linked program is handed to that program (FINISH LINKED
# OUTPUT), which writes <file>.
set(MUSL_LIB /usr/lib/x86_64-linux-musl)
set(MUSL_SPECS ${MUSL_LIB}/musl-gcc.specs)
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

# For FAST_SOURCES: -O2 without its padding and its least paying growth (alignment, hot
# and cold parts, vectors, larger inlining), about 3 KB for the extractor's decoder where
# the whole of -O2 takes 4.1 KB, at the same speed (measured).
set(MUSL_SPEED_FLAGS -O2 -finline-limit=40 -fno-align-functions -fno-align-jumps -fno-align-loops
    -fno-align-labels -fno-reorder-blocks-and-partition -fno-tree-vectorize)

function(add_musl_executable target)
  cmake_parse_arguments(M "" "OUTPUT;FINISH"
                        "SOURCES;FAST_SOURCES;INCLUDES;DEFINES;COMPILE_OPTIONS;SIZE_OPTIONS;LINK_OPTIONS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY MUSL_EXECUTABLES ${target})
  foreach(key OUTPUT FINISH SOURCES FAST_SOURCES INCLUDES DEFINES COMPILE_OPTIONS SIZE_OPTIONS
              LINK_OPTIONS)
    set_property(GLOBAL PROPERTY MUSL_${target}_${key} ${M_${key}})
  endforeach()
  set_property(GLOBAL PROPERTY MUSL_${target}_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL PROPERTY MUSL_${target}_BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# The files of SOURCES as absolute paths, a library standing for its own sources.
function(_musl_source_files out dir)
  set(result)
  foreach(item ${ARGN})
    if(TARGET ${item})
      get_target_property(sources ${item} SOURCES)
      get_target_property(library_dir ${item} SOURCE_DIR)
      list(TRANSFORM sources PREPEND ${library_dir}/ REGEX "^[^/]")
      list(APPEND result ${sources})
    elseif(IS_ABSOLUTE ${item})
      list(APPEND result ${item})
    else()
      list(APPEND result ${dir}/${item})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_musl_executable target)
  foreach(key OUTPUT FINISH SOURCES FAST_SOURCES INCLUDES DEFINES COMPILE_OPTIONS SIZE_OPTIONS
              LINK_OPTIONS SOURCE_DIR BINARY_DIR)
    get_property(M_${key} GLOBAL PROPERTY MUSL_${target}_${key})
  endforeach()
  _musl_source_files(sources ${M_SOURCE_DIR} ${M_SOURCES})
  # FAST_SOURCES are compiled for speed (-O2) rather than size, also where SOURCES name
  # them through their library.
  _musl_source_files(fast_sources ${M_SOURCE_DIR} ${M_FAST_SOURCES})
  if(fast_sources)
    list(REMOVE_ITEM sources ${fast_sources})
    list(APPEND sources ${fast_sources})
  endif()
  set(flags ${MUSL_CXX_FLAGS} ${M_COMPILE_OPTIONS})
  foreach(dir ${M_INCLUDES})
    list(APPEND flags -I${dir})
  endforeach()
  foreach(def ${M_DEFINES})
    list(APPEND flags -D${def})
  endforeach()
  set(object_dir ${M_BINARY_DIR}/${target}.musl)
  set(objects)
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    set(obj ${object_dir}/${name}.o)
    set(speed ${M_SIZE_OPTIONS})
    if(src IN_LIST fast_sources)
      set(speed ${MUSL_SPEED_FLAGS})
    endif()
    add_custom_command(
      OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${object_dir}
      COMMAND ${MUSL_CXX} ${flags} ${speed} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src}
      DEPFILE ${obj}.d
      COMMENT "musl: ${name}"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(linked ${M_OUTPUT})
  if(M_FINISH)
    set(linked ${object_dir}/${target}.linked)
  endif()
  add_custom_command(
    OUTPUT ${linked}
    COMMAND ${MUSL_CC} -specs=${MUSL_SPECS} -static ${M_LINK_OPTIONS} -s -Wl,--gc-sections
            ${objects} -o ${linked}
    DEPENDS ${objects}
    COMMENT "musl: linking ${target}"
    VERBATIM)
  if(M_FINISH)
    add_custom_command(
      OUTPUT ${M_OUTPUT}
      COMMAND ${M_FINISH} ${linked} ${M_OUTPUT}
      DEPENDS ${M_FINISH} ${linked}
      COMMENT "musl: finishing ${target} with ${M_FINISH}"
      VERBATIM)
  endif()
  add_custom_target(${target} ALL DEPENDS ${M_OUTPUT})
endfunction()

# The programs are made once every folder is read, so that the libraries they compile may
# be defined in any folder, before or after the call.
function(_musl_executables)
  get_property(targets GLOBAL PROPERTY MUSL_EXECUTABLES)
  foreach(target ${targets})
    _musl_executable(${target})
  endforeach()
endfunction()
cmake_language(DEFER CALL _musl_executables)
