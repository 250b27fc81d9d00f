# Warnings for the project's own targets: orvo_warnings(target)
#
# -Wconversion means the same with both compilers: clang's also takes in
# -Wsign-conversion, which g++ leaves out for C++, so clang drops it again.
# ORVO_WERROR (on in scripts/test.sh and CI) turns every warning into an
# error, so a new one cannot slip in unseen.
option(ORVO_WERROR "Treat compiler warnings in the project's own code as errors" OFF)

function(orvo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wno-sign-conversion)
  endif()
  if(ORVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
