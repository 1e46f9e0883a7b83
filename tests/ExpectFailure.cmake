# Runs a command that must fail: non-zero exit, and a message matching EXPECT. The
# command is a scenario run unless CHECK names a scene file for `check`, whose fault must
# come on a line that starts with that file's name (then the JSON path, which EXPECT may
# spell out).
if(DEFINED CHECK)
  set(args check ${CHECK})
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" file "${CHECK}")
  set(EXPECT "${file}: (/objects[^\n]*)?${EXPECT}")
else()
  set(args run ${SCRIPT})
  set(CHECK ${SCRIPT})
endif()
execute_process(COMMAND ${SNEAKHOUSE} --store :memory: --quiet ${args}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "${CHECK} passed but must fail")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "${CHECK} failed with\n${out}${err}\nwhich does not match ${EXPECT}")
endif()
