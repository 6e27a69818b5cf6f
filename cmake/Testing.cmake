# Test helpers. Layers are ctest labels: unit (portable core), wine (Windows
# code under Wine), e2e (packed projectors under Wine), fuzz (bounded libFuzzer runs).
if(WIN32 AND CMAKE_CROSSCOMPILING)
    configure_file(${CMAKE_SOURCE_DIR}/scripts/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh CACHE FILEPATH "" FORCE)
endif()

# lyr_add_gtest(<name> LABEL <label> SOURCES ... [LIBS ...] [TIMEOUT s] [OWN_MAIN])
# One executable, one ctest entry: many cases per (Wine) process. Windows
# programs are linked with -municode and start at wmain, which the shared
# tests/support/WideMain.cpp provides unless the test brings its own.
function(lyr_add_gtest name)
    cmake_parse_arguments(T "OWN_MAIN" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(WIN32 AND NOT T_OWN_MAIN)
        list(APPEND T_SOURCES ${CMAKE_SOURCE_DIR}/tests/support/WideMain.cpp)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
    lyr_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT})
    if(WIN32)
        # A Windows program that never ran its cases (a Wine start-up
        # failure that still ends with 0) must not count as a pass.
        set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "\\[  PASSED  \\]"
                                                FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
    endif()
endfunction()

# lyr_add_fuzz(<name> SOURCES ... [LIBS ...] [SECONDS n])
# A libFuzzer target (native clang builds with LYR_FUZZ) and a bounded run of
# it as a test; the seed corpus is tests/fuzz/corpus/<name> when present.
function(lyr_add_fuzz name)
    if(WIN32 OR NOT LYR_FUZZ)
        return()
    endif()
    cmake_parse_arguments(F "" "SECONDS" "SOURCES;LIBS" ${ARGN})
    if(NOT F_SECONDS)
        set(F_SECONDS 60)
    endif()
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    lyr_warnings(${name})
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
    set(seeds ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
    set(seedarg "")
    if(EXISTS ${seeds})
        set(seedarg ${seeds})
    endif()
    add_test(NAME ${name}
             COMMAND sh -c "mkdir -p '${corpus}' && exec \"$0\" -max_total_time=${F_SECONDS} -rss_limit_mb=1024 -malloc_limit_mb=512 -timeout=10 -print_final_stats=1 '${corpus}' ${seedarg}"
                     $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${F_SECONDS}0)
endfunction()

# lyr_add_bench(<name> SOURCES ... [LIBS ...]): a Google Benchmark program,
# run by scripts/bench.sh; never a test.
function(lyr_add_bench name)
    if(WIN32 OR NOT LYR_BENCH)
        return()
    endif()
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
    lyr_warnings(${name})
endfunction()

# lyr_uses_standin(<target>): the target finds the stand-in control of this
# build through LYR_STANDIN_CONTROL (tests/support/StandInKit.h).
function(lyr_uses_standin target)
    if(TARGET lyrstandin)
        target_compile_definitions(${target} PRIVATE LYR_STANDIN_CONTROL="$<TARGET_FILE:lyrstandin>")
        add_dependencies(${target} lyrstandin)
    endif()
endfunction()
