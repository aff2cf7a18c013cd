# Fuzz harnesses: a harness is one source file defining LLVMFuzzerTestOneInput.
#
# suite_fuzz_harness(<name> SOURCES <files...> LIBRARIES <targets...> [DEFINITIONS <macros...>]
#                    CORPUS <folder>)
#
# Builds <name> with whatever compiler the build uses, linked with the replay driver of
# tools/fuzz, and adds the test <name>.Corpus that runs it over every file of <folder>
# (relative to the calling folder). Inputs that ever made a harness fail belong in its corpus,
# so they are replayed on every test run; under SUITE_SANITIZE the replay runs sanitized.
# The libFuzzer builds for fuzzing sessions (clang, SUITE_FUZZ) are made by each fuzz folder.
function(suite_fuzz_harness name)
  cmake_parse_arguments(arg "" "CORPUS" "SOURCES;LIBRARIES;DEFINITIONS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE fuzz_replay ${arg_LIBRARIES})
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  add_test(NAME ${name}.Corpus COMMAND ${name} ${CMAKE_CURRENT_SOURCE_DIR}/${arg_CORPUS})
endfunction()

# The libFuzzer programs alone: `cmake --build build-fuzz --target fuzzers`. The rest of the tree
# is not built with clang (qpdf 11's headers do not compile under clang 14 in C++20 mode), so a
# fuzz build builds this target only.
if(SUITE_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_custom_target(fuzzers)
endif()
