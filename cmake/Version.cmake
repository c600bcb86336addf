# The suite's version is set once, by project() in the top CMakeLists.txt; the programs
# read it from the generated suite_version.h, the DOSBox wrapper and the package from here.
configure_file(${CMAKE_CURRENT_LIST_DIR}/suite_version.h.in
               ${CMAKE_BINARY_DIR}/generated/suite_version.h @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)
