# add_fuzz_target(<name> SOURCES <files...> [LIBRARIES <targets...>] [INCLUDES <dirs...>])
#
# A fuzz target lives in fuzz/<name>/ beside its seeds, fuzz/<name>/seeds/. With SUITE_FUZZ
# on (scripts/fuzz, clang) it is the libFuzzer program <name>. In every other build it is
# <name>_seeds, the same LLVMFuzzerTestOneInput behind a plain main that feeds it each seed
# file, run by ctest as <name>.seeds with the label sanitize, so that the sanitizer build
# replays the seeds too: an input that once crashed a target stays a test.
function(add_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBRARIES;INCLUDES" ${ARGN})
  if(SUITE_FUZZ)
    set(target ${name})
    add_executable(${target} ${F_SOURCES})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    set(target ${name}_seeds)
    add_executable(${target} ${F_SOURCES})
    target_link_libraries(${target} PRIVATE replay_seeds)
    add_test(NAME ${name}.seeds COMMAND ${target} ${CMAKE_CURRENT_SOURCE_DIR}/${name}/seeds)
    set_tests_properties(${name}.seeds PROPERTIES LABELS sanitize TIMEOUT 300)
  endif()
  target_include_directories(${target} PRIVATE ${F_INCLUDES})
  target_link_libraries(${target} PRIVATE ${F_LIBRARIES})
endfunction()
