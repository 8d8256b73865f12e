# The batch runner on a copy of the example study, with every option that writes files:
# compass headings, then headings from two positions. Run under the sanitizers it is the
# leak check of a whole run.
#   cmake -DBATCH=<navorel-batch> -DEXAMPLE=<examples/fairway> -DWORK=<folder> -DPLOT=ON|OFF
#         -P ExampleStudyRun.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${EXAMPLE}/" DESTINATION "${WORK}" PATTERN Results EXCLUDE)

function(run_example pattern)
    file(GLOB trials RELATIVE "${WORK}" "${WORK}/${pattern}")
    list(SORT trials)
    set(plot)
    if(PLOT)
        set(plot --plot Results/plot.png)
    endif()
    execute_process(
        COMMAND "${BATCH}" --quiet --ship ship_200x30.txt --coordinates utm --collision yes
                --extra-files yes ${ARGN} ${plot} ${trials}
        WORKING_DIRECTORY "${WORK}"
        RESULT_VARIABLE status
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "navorel-batch on ${pattern} exited with ${status}:\n${output}")
    endif()
    # A header and one row per station: 63, 80 and 72 stations on the three axes.
    file(STRINGS "${WORK}/Results/pasy.txt" rows)
    list(LENGTH rows count)
    if(NOT count EQUAL 216)
        message(FATAL_ERROR "pasy.txt of ${pattern} has ${count} lines, not 216")
    endif()
endfunction()

run_example("Trials/Run*.txt")
run_example("Trials2pos/RunS*.txt" --heading positions)
