# Runs glimmerfall-levels as the level designer and the content build do.
#   cmake -DTOOL=<glimmerfall-levels> -DLEVELS=<this folder> -DWORK=<scratch folder> -P levels_tool.cmake

function(run expected_rc)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "glimmerfall-levels ${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_one_line text what)
  string(STRIP "${text}" stripped)
  if(stripped STREQUAL "" OR stripped MATCHES "\n")
    message(FATAL_ERROR "${what}: expected one line, got:\n${text}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(cages ${LEVELS}/short_of_cages.json)

# Help, and one clear line with a failing exit on bad input.
run(0 --help)
if(NOT out MATCHES "convert" OR NOT out MATCHES "verify" OR NOT out MATCHES "solve")
  message(FATAL_ERROR "--help does not list the commands:\n${out}")
endif()
foreach(bad "frobnicate" "convert;${cages}" "convert;${cages};${WORK}/level.txt" "solve;--plays;0;${cages}"
            "solve;--seed;-3;${cages}" "verify;${WORK}/missing.json")
  string(REPLACE ";" " " shown "${bad}")
  execute_process(COMMAND ${TOOL} ${bad} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "glimmerfall-levels ${shown} succeeded")
  endif()
  expect_one_line("${out}${err}" "glimmerfall-levels ${shown}")
endforeach()

# The checks name what is wrong, and the content build's conversion refuses such a level.
run(1 verify ${cages})
if(NOT out MATCHES "short_of_cages.json: error: .*FIXED_SPECIAL_BLOCKER_PIECE")
  message(FATAL_ERROR "verify does not report the short goal:\n${out}")
endif()
run(1 convert --check ${cages} ${WORK}/refused.bytes)
if(EXISTS ${WORK}/refused.bytes)
  message(FATAL_ERROR "a refused level was written")
endif()

# Both forms carry the same level: through the editor's form and back, the shipped bytes agree.
run(0 convert ${cages} ${WORK}/direct.bytes)
run(0 convert ${cages} ${WORK}/edited.json)
run(0 convert ${WORK}/edited.json ${WORK}/again.bytes)
run(0 convert ${WORK}/direct.bytes ${WORK}/from_bytes.json)
run(0 convert ${WORK}/from_bytes.json ${WORK}/round.bytes)
foreach(copy again round)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/direct.bytes ${WORK}/${copy}.bytes
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${copy}.bytes differs from the direct conversion")
  endif()
endforeach()
