# add_fuzz_target(<fuzz_name> <sources...>) adds a libFuzzer program when SUITE_FUZZ is on
# (scripts/fuzz builds and runs every one of them); link its libraries with
# target_link_libraries inside if(TARGET <fuzz_name>). Seeds go into fuzz/seeds/<fuzz_name>.
function(add_fuzz_target name)
  if(SUITE_FUZZ)
    add_executable(${name} ${ARGN})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()
