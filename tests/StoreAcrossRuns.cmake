# Runs the scenario scripts SCRIPTS (joined by |) one after another as separate
# processes on one fresh store file STORE: what one run saved, the next one reads.
string(REPLACE "|" ";" SCRIPTS "${SCRIPTS}")
file(REMOVE ${STORE})
foreach(scn ${SCRIPTS})
  execute_process(COMMAND ${SNEAKHOUSE} --store ${STORE} --quiet run ${scn}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run ${scn} on ${STORE} exited ${rc}:\n${out}${err}")
  endif()
endforeach()
