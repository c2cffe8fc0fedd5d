# Unity builds: the sources of each library of this folder are compiled as
# one file, so that the heavy headers they share (Qt, OpenCV, nlohmann-json)
# are parsed, and their templates instantiated and optimised, once per library
# instead of once per source (the command line's library: 53 s of compiling in
# batches of 8, 23 s in one). A batch size of 8 or KORVELLA_UNITY=OFF suits
# editing one file and rebuilding often. Runs
# when the folder is done (cmake_language DEFER), so libraries added further
# down are batched as well. Files that include themselves through Highway's
# foreach_target.h stay on their own, and so do the tools' libraries built
# only for the tests and benchmarks (EXCLUDE_FROM_ALL), whose files share
# names of their own.
option(KORVELLA_UNITY "Compile each library's sources in batches (unity build)" ON)
set(KORVELLA_UNITY_BATCH_SIZE 0 CACHE STRING "Sources per unity batch (0: the whole library)")

function(korvella_unity_libraries)
  if(NOT KORVELLA_UNITY)
    return()
  endif()
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(aside ${target} EXCLUDE_FROM_ALL)
    if(NOT type STREQUAL "STATIC_LIBRARY" OR aside)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
      if(source MATCHES "\\.cpp$")
        file(STRINGS ${source} selfinclude REGEX "HWY_TARGET_INCLUDE" LIMIT_COUNT 1)
        if(selfinclude)
          set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endif()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${KORVELLA_UNITY_BATCH_SIZE})
  endforeach()
endfunction()
cmake_language(DEFER CALL korvella_unity_libraries)
