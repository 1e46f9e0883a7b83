# Runs a scenario that must fail: non-zero exit, and a message matching EXPECT.
execute_process(COMMAND ${SNEAKHOUSE} --store :memory: --quiet run ${SCRIPT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} passed but must fail")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "${SCRIPT} failed with\n${out}${err}\nwhich does not match ${EXPECT}")
endif()
