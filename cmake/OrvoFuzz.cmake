# orvo_add_fuzzer(NAME SOURCES src... LIBS lib... [CORPUS dir] [REGRESSIONS dir])
#
# With ORVO_FUZZ on (clang), builds a libFuzzer target and registers two tests:
#   fuzz_NAME              runs it for ORVO_FUZZ_SECONDS seconds over CORPUS
#   fuzz_NAME_regressions  replays every file in REGRESSIONS (past crashes) once
# The corpus is copied to the build tree first so a run never writes into the
# source tree.
function(orvo_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS;REGRESSIONS" "SOURCES;LIBS" ${ARGN})
  if(NOT ORVO_FUZZ)
    return()
  endif()
  add_executable(fuzz_${name} ${F_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/fuzz_${name}_corpus)
  set(seed_args)
  if(F_CORPUS AND EXISTS ${F_CORPUS})
    set(seed_args ${F_CORPUS})
  endif()
  add_test(NAME fuzz_${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            sh -c "mkdir -p '${work}' && exec \"$0\" -max_total_time=${ORVO_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 '${work}' \"$@\""
            $<TARGET_FILE:fuzz_${name}> ${seed_args})
  set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT 600)
  if(F_REGRESSIONS AND EXISTS ${F_REGRESSIONS})
    add_test(NAME fuzz_${name}_regressions
      COMMAND sh -c "set -e; for f in \"$1\"/*; do [ -f \"$f\" ] || continue; \"$0\" -runs=1 \"$f\"; done"
              $<TARGET_FILE:fuzz_${name}> ${F_REGRESSIONS})
    set_tests_properties(fuzz_${name}_regressions PROPERTIES LABELS fuzz TIMEOUT 600)
  endif()
endfunction()
