# README's scenario command list must be exactly what `sneakhouse run --list-commands`
# prints: the code block after the marker line.
execute_process(COMMAND ${SNEAKHOUSE} run --list-commands
                RESULT_VARIABLE rc OUTPUT_VARIABLE listed ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "sneakhouse run --list-commands failed (${rc}): ${err}")
endif()
file(READ ${README} readme)
set(marker "<!-- the output of `sneakhouse run --list-commands`; a test keeps the two the same -->\n```\n")
string(FIND "${readme}" "${marker}" start)
if(start EQUAL -1)
  message(FATAL_ERROR "README.md has no command list marker")
endif()
string(LENGTH "${marker}" markerLength)
math(EXPR start "${start} + ${markerLength}")
string(SUBSTRING "${readme}" ${start} -1 rest)
string(FIND "${rest}" "```\n" end)
string(SUBSTRING "${rest}" 0 ${end} documented)
if(NOT documented STREQUAL listed)
  file(WRITE ${OUT}/listed.txt "${listed}")
  file(WRITE ${OUT}/documented.txt "${documented}")
  message(FATAL_ERROR "README.md's command list differs from sneakhouse run --list-commands "
                      "(compare ${OUT}/documented.txt with ${OUT}/listed.txt); put the "
                      "command's output in README.md's block")
endif()
