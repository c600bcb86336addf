# Every gtest case is listed by ctest under its own name alone: NO_PRETTY_VALUES for each
# gtest_discover_tests of the project. Without it CMake appends the printed parameter of a
# parameterised case to the name ("... # GetParam() = 24-byte object <F0-B6 54-18 ...>"),
# which for structs holds pointer bytes and so changes from build to build. Parameterised
# suites name their cases instead (INSTANTIATE_TEST_SUITE_P's name generator, e.g.
# NameOfCase() from testing/case_name.h).
macro(gtest_discover_tests)
  _gtest_discover_tests(${ARGV} NO_PRETTY_VALUES)
endmacro()
