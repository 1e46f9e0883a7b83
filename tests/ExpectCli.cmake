# Runs the sneakhouse command with ARGS (words joined by |) and checks its exit code
# (RC), that its output matches EXPECT and, when given, does not match REJECT.
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${SNEAKHOUSE} ${ARGS}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL RC)
  message(FATAL_ERROR "sneakhouse ${ARGS} exited ${rc}, not ${RC}:\n${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "sneakhouse ${ARGS} printed\n${out}${err}\nwhich does not match ${EXPECT}")
endif()
if(DEFINED REJECT AND "${out}${err}" MATCHES "${REJECT}")
  message(FATAL_ERROR "sneakhouse ${ARGS} printed\n${out}${err}\nwhich must not match ${REJECT}")
endif()
