# Writes the version header: the project's version and, when the sources are
# a git checkout, the commit they were built from (".dirty" with changes).
# Run at every build; the header is replaced only when its text changes.
set(COMMIT "")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} describe --always --dirty=.dirty --abbrev=7 --exclude=*
                  OUTPUT_VARIABLE COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE GIT_RESULT)
  if(NOT GIT_RESULT EQUAL 0)
    set(COMMIT "")
  endif()
endif()
file(WRITE ${OUTPUT}.new "#pragma once\n#define KORVELLA_VERSION \"${VERSION}\"\n#define KORVELLA_COMMIT \"${COMMIT}\"\n")
configure_file(${OUTPUT}.new ${OUTPUT} COPYONLY)
file(REMOVE ${OUTPUT}.new)
