# Plays a level with a bot over seeds 1..SEEDS and fails unless at least LOSSES of the
# runs are lost (the level's owner stops a player who pays him no heed).
set(lost 0)
foreach(seed RANGE 1 ${SEEDS})
  execute_process(COMMAND ${SNEAKHOUSE} --store :memory: --quiet bot --level ${LEVEL}
                          --seed ${seed} ${MODE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(out MATCHES "level ${LEVEL} lost after ")
    math(EXPR lost "${lost} + 1")
  elseif(NOT out MATCHES "level ${LEVEL} won in ")
    message(FATAL_ERROR "seed ${seed}: neither won nor lost (exit ${rc})\n${out}${err}")
  endif()
endforeach()
message(STATUS "level ${LEVEL} ${MODE}: ${lost} of ${SEEDS} runs lost")
if(lost LESS ${LOSSES})
  message(FATAL_ERROR "level ${LEVEL} ${MODE}: only ${lost} of ${SEEDS} runs lost, "
                      "at least ${LOSSES} must be")
endif()
