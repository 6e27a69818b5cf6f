# Delay-loaded system libraries: a DLL that the way to the first window does
# not need is loaded at its first call instead of at process start, where its
# start-up code (and the DLLs it pulls in) would stand between the user and
# the first frame. Every system DLL that Windows does not protect (that is
# not one of its "KnownDLLs") must be delay-loaded: a plain import would be
# looked for beside the executable before the runtime can fix its DLL
# search path (app/Main.cpp; tests/tools/ImportTablesTest.cpp checks).
#
#   lyr_delay_load(<dll>)   makes the target lyr_delay_<dll>, to be linked in
#                           place of the plain <dll> import library.
#
# The import library is made at configure time by the toolchain's dlltool from
# cmake/delayload/<dll>.def, which lists the functions the runtime calls,
# written with the 32-bit stdcall decorations (name@bytes); the 64-bit build
# drops them. The loader's helper (__delayLoadHelper2) comes with MinGW's
# libmingwex, linked by default.
#
# These are system DLLs that every Windows has: if one were missing anyway,
# the first call into it would raise an exception and end the process, where
# a plain import would have refused to start it.
#
# GNU ld resolves a static library's symbols only from archives after it, and
# the plain system libraries come last on the link line: so the static library
# whose code calls the functions links lyr_delay_<dll> itself (PUBLIC), and no
# plain import of the same DLL may come before it.
if(NOT WIN32)
    return()
endif()

find_program(LYR_DLLTOOL NAMES ${LYR_TRIPLET}-dlltool REQUIRED)

function(lyr_delay_load dll)
    set(source ${CMAKE_SOURCE_DIR}/cmake/delayload/${dll}.def)
    set(def ${CMAKE_BINARY_DIR}/delayload/${dll}.def)
    set(library ${CMAKE_BINARY_DIR}/delayload/lib${dll}_delay.a)
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})

    file(READ ${source} exports)
    set(decorations --kill-at)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        string(REGEX REPLACE "@[0-9]+" "" exports "${exports}")
        set(decorations)
    endif()
    file(WRITE ${def} "${exports}")
    execute_process(
        COMMAND ${LYR_DLLTOOL} --output-delaylib ${library} --dllname ${dll}.dll --def ${def}
                ${decorations}
        RESULT_VARIABLE failed ERROR_VARIABLE message)
    if(failed)
        message(FATAL_ERROR "delay-load library of ${dll}.dll: ${message}")
    endif()

    add_library(lyr_delay_${dll} INTERFACE)
    target_link_libraries(lyr_delay_${dll} INTERFACE ${library})
endfunction()

lyr_delay_load(comctl32)
lyr_delay_load(comdlg32)
lyr_delay_load(ws2_32)
lyr_delay_load(winmm)
lyr_delay_load(urlmon)
