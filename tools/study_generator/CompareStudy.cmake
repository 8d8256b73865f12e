# Runs the study generator twice into fresh folders and checks that both runs write the
# same bytes, and that they match the committed example study file for file.
# Arguments: -DGENERATOR=<program> -DWORK=<scratch folder> -DEXAMPLE=<examples/fairway>

file(REMOVE_RECURSE ${WORK})
foreach(run first second)
    execute_process(COMMAND ${GENERATOR} ${WORK}/${run}
        RESULT_VARIABLE status OUTPUT_QUIET)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the generator failed (${status}) writing ${WORK}/${run}")
    endif()
endforeach()

file(GLOB_RECURSE written RELATIVE ${WORK}/first ${WORK}/first/*)
file(GLOB_RECURSE again RELATIVE ${WORK}/second ${WORK}/second/*)
if(NOT written STREQUAL again)
    message(FATAL_ERROR "the two runs wrote different sets of files")
endif()
list(LENGTH written count)
if(count EQUAL 0)
    message(FATAL_ERROR "the generator wrote no files")
endif()

set(failures "")
foreach(name IN LISTS written)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
        ${WORK}/first/${name} ${WORK}/second/${name} RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        list(APPEND failures "${name} differs between two runs")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
        ${WORK}/first/${name} ${EXAMPLE}/${name} RESULT_VARIABLE stale)
    if(NOT stale EQUAL 0)
        list(APPEND failures "${name} differs from the committed example study")
    endif()
endforeach()
if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "${count} files written, mismatches:\n  ${text}")
endif()
message(STATUS "${count} files written, identical in both runs and to the example study")
