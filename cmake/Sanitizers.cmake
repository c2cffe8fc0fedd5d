# KORVELLA_SANITIZE: every target built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any finding ends the program with an error.
# KORVELLA_FUZZ: also builds the libFuzzer targets of fuzz/ (clang only),
# with the code under test instrumented for coverage.
option(KORVELLA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KORVELLA_FUZZ "Build the libFuzzer targets (clang; implies KORVELLA_SANITIZE)" OFF)
if(KORVELLA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KORVELLA_FUZZ needs clang (CXX=clang++-14)")
  endif()
  set(KORVELLA_SANITIZE ON)
  set(KORVELLA_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
  add_compile_options(${KORVELLA_FUZZ_COVERAGE})
endif()
if(KORVELLA_SANITIZE)
  set(KORVELLA_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${KORVELLA_SANITIZERS} -g1)
  add_link_options(${KORVELLA_SANITIZERS})
endif()

# Code only tests run (picture renderers, plain references) gets no fuzzer
# coverage counters: no fuzzer runs it, and the counters slow the renders.
function(korvella_without_fuzz_coverage target)
  if(KORVELLA_FUZZ_COVERAGE)
    get_target_property(options ${target} COMPILE_OPTIONS)
    list(REMOVE_ITEM options ${KORVELLA_FUZZ_COVERAGE})
    set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options}")
  endif()
endfunction()
