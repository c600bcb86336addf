# The settings of the browser build, for every library it compiles (included by the root
# CMakeLists.txt when configured with emcmake; scripts/web does that):
#   emcmake cmake -S . -B build-web -DKESTRA_NATIVE_BUILD=build
# The native build supplies the ROM character set it generated, so that both builds draw
# with the same bytes.

# The code is optimised fully; the JavaScript optimiser of this Emscripten fails above -O1
# with the system's Node, so the link (which runs it) stays at -O1 (kestra/host/web).
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_EXECUTABLE_SUFFIX ".js")

set(KESTRA_NATIVE_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "the native build folder")
set(ROM_FONT_DATA ${KESTRA_NATIVE_BUILD}/kestra/graphics/RomFontData.cpp)
if(NOT EXISTS ${ROM_FONT_DATA})
  message(FATAL_ERROR "build the native kestra first (${ROM_FONT_DATA} is missing)")
endif()

# What this Emscripten lacks: the printer's header (include/linux).
include_directories(${CMAKE_CURRENT_LIST_DIR}/include)
