# Runs one scripted session and compares what it printed with NAME.expected.
# The session runs in its own folder beside a link to the program (so that files the program
# looks for beside itself come from that folder) and a link "samples" to the sample drawings.
# Variables: VELSORN (the program), SCRIPT, SAMPLES (folder), WORK (a folder it may wipe).
# With -DUPDATE=1 the expected file is rewritten instead (read the diff before committing it).
cmake_minimum_required(VERSION 3.25)

get_filename_component(name ${SCRIPT} NAME_WE)
get_filename_component(script_dir ${SCRIPT} DIRECTORY)
set(expected_file ${script_dir}/${name}.expected)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(CREATE_LINK ${VELSORN} ${WORK}/velsorn COPY_ON_ERROR)
file(CREATE_LINK ${SAMPLES} ${WORK}/samples SYMBOLIC)
file(COPY ${SCRIPT} DESTINATION ${WORK})

# Pictures are drawn by Qt, which wants a private runtime folder of its own.
file(MAKE_DIRECTORY ${WORK}/runtime)
file(CHMOD ${WORK}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${WORK}/runtime
                        ${WORK}/velsorn script ${name}.vscript
                WORKING_DIRECTORY ${WORK}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)

# The exit status and whatever went to standard error follow the printed lines.
set(actual "${out}--- exit ${status}\n${err}")
# A run's duration varies from machine to machine: the report line keeps its form, not its time.
string(REGEX REPLACE "所要時間 [0-9]+:[0-9][0-9]:[0-9][0-9]" "所要時間 H:MM:SS" actual "${actual}")
file(WRITE ${WORK}/${name}.actual "${actual}")

if(UPDATE)
  file(WRITE ${expected_file} "${actual}")
  message(STATUS "rewrote ${expected_file}")
  return()
endif()
if(NOT EXISTS ${expected_file})
  message(FATAL_ERROR "no ${expected_file}; what the session printed is in ${WORK}/${name}.actual")
endif()
file(READ ${expected_file} expected)
if(NOT actual STREQUAL expected)
  execute_process(COMMAND diff -u ${expected_file} ${WORK}/${name}.actual)
  message(FATAL_ERROR "${name}: the session printed something else than ${name}.expected (diff above)")
endif()
