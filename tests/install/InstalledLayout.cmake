# cmake --install of a build tree into PREFIX, and what a desktop and a user find there:
# the programs in the programs' folder; the menu entry in the applications folder, naming
# an installed program and an icon of the hicolor theme, and valid for
# desktop-file-validate where that is installed; the batch runner's output module where
# the installed navorel-batch looks for it, so that its picture of a small study is drawn.
#   cmake -DBUILD=<build folder> -DPREFIX=<folder> -DBINDIR=bin -DLIBDIR=lib -DDATADIR=share
#         -DGUI=ON|OFF [-DMODULE=<output module file name>] -P InstalledLayout.cmake
set(study "${PREFIX}-study")
file(REMOVE_RECURSE "${PREFIX}" "${study}")

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install exited with ${status}:\n${output}")
endif()

function(expect_file path)
    if(NOT EXISTS "${PREFIX}/${path}" OR IS_DIRECTORY "${PREFIX}/${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endfunction()

expect_file("${BINDIR}/navorel-batch")

if(GUI)
    expect_file("${BINDIR}/navorel")
    expect_file("${LIBDIR}/navorel/${MODULE}")

    # The menu entry: a desktop starts Exec's program from the search path, whose folders
    # are the bin folders of the usual prefixes, and finds the icon by its name in the
    # icon theme's size folders.
    set(entry "${DATADIR}/applications/navorel.desktop")
    expect_file("${entry}")
    file(READ "${PREFIX}/${entry}" text)
    if(NOT text MATCHES "^\\[Desktop Entry\\]\n" OR NOT text MATCHES "\nType=Application\n")
        message(FATAL_ERROR "${entry} does not begin a [Desktop Entry] of Type=Application")
    endif()
    set(program)
    if(text MATCHES "\nExec=([^ \n]*)")
        set(program "${CMAKE_MATCH_1}")
    endif()
    set(icon)
    if(text MATCHES "\nIcon=([^\n]*)")
        set(icon "${CMAKE_MATCH_1}")
    endif()
    if(program STREQUAL "" OR program MATCHES "/")
        message(FATAL_ERROR "${entry}: Exec names no program of the search path: '${program}'")
    endif()
    expect_file("${BINDIR}/${program}")
    if(icon STREQUAL "" OR icon MATCHES "[/.]")
        message(FATAL_ERROR "${entry}: Icon names no icon of a theme: '${icon}'")
    endif()
    file(GLOB icons "${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/${icon}.svg"
        "${PREFIX}/${DATADIR}/icons/hicolor/*x*/apps/${icon}.png")
    if(NOT icons)
        message(FATAL_ERROR "no icon ${icon} in ${DATADIR}/icons/hicolor/<size>/apps")
    endif()

    find_program(validate desktop-file-validate)
    if(validate)
        execute_process(COMMAND "${validate}" "${PREFIX}/${entry}"
            RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
        # Errors and warnings fail; hints are only shown.
        if(NOT status EQUAL 0 OR output MATCHES ": warning: ")
            message(FATAL_ERROR "desktop-file-validate on ${entry} (${status}):\n${output}")
        elseif(NOT output STREQUAL "")
            message(STATUS "desktop-file-validate on ${entry}:\n${output}")
        endif()
    else()
        message(STATUS "desktop-file-validate is not installed: ${entry} not validated")
    endif()
endif()

# The installed batch runner on a small study: one axis and a passage of two records; with
# the plotter, its picture too, drawn by the installed module.
file(WRITE "${study}/viewer_Rirar10.cfg" "Install study\r\n\r\n\r\n\r\n0 904 0 window\r\n\r\n\r\n\r\n"
    "1 axis\r\n\r\n0 100 300 300 10\r\n\r\n\r\n\r\n\r\n\r\n0\r\n")
file(WRITE "${study}/ship.txt" "box ship\r\nx y\r\n-5 -2\r\n5 -2\r\n5 2\r\n-5 2\r\n-5 -2\r\n")
file(WRITE "${study}/Trials/run1.txt"
    "Time Heading Easting Northing\r\n0 90 20 300\r\n1 90 60 300\r\n")
set(plot)
if(GUI)
    set(plot --plot plot.png)
endif()
execute_process(
    COMMAND "${PREFIX}/${BINDIR}/navorel-batch" --quiet --ship ship.txt --coordinates utm
            ${plot} Trials/run1.txt
    WORKING_DIRECTORY "${study}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed navorel-batch exited with ${status}:\n${output}")
endif()
if(NOT EXISTS "${study}/Results/pasy.txt")
    message(FATAL_ERROR "the installed navorel-batch wrote no Results/pasy.txt")
endif()
if(GUI AND NOT EXISTS "${study}/plot.png")
    message(FATAL_ERROR "the installed navorel-batch drew no plot.png")
endif()

file(REMOVE_RECURSE "${PREFIX}" "${study}")
