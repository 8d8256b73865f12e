# Sanitizer builds. NAVOREL_SANITIZE instruments the whole build, tests included, with
# AddressSanitizer and UndefinedBehaviorSanitizer; any finding stops the program.
# NAVOREL_FUZZ (clang only) builds the core libraries, instrumented the same way and for
# libFuzzer, and the fuzz targets of this folder, and nothing else.
#
# Floating-point division by zero is not a finding: the run divides in IEEE arithmetic and
# reports the fault from the floating-point flags. A floating-point value converted to an
# integer type that cannot hold it is one.
if(NAVOREL_SANITIZE OR NAVOREL_FUZZ)
    set(NAVOREL_SANITIZERS address,undefined,float-cast-overflow)
    add_compile_options(-fsanitize=${NAVOREL_SANITIZERS} -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${NAVOREL_SANITIZERS})
    # GCC's flow analysis misreads the instrumented code and reports values of the standard
    # library as maybe uninitialized; the warning stays on in the other builds.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
endif()

if(NAVOREL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "NAVOREL_FUZZ needs clang (CXX=clang++-14)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
    set(NAVOREL_BUILD_GUI OFF)
    add_subdirectory(src)
    add_subdirectory(fuzz)
endif()
