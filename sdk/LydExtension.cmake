# lyr_add_extension(<target> SOURCES <files>... [LIBS <libraries>...])
#
# Builds the extension file <target>.lyd for the Windows target of the build
# it is used in (configure one build per target, with
# cmake/toolchain-i686-mingw.cmake for the shipping 32-bit runtime and
# cmake/toolchain-x86_64-mingw.cmake for the 64-bit one). The file carries
# its own copy of the C++ runtime, so nothing has to sit beside it.
#
# Inside the runtime's source tree lyr_sdk already exists; an extension built
# on its own includes this file from the SDK folder, which then makes lyr_sdk
# from the SDK's sources.
if(NOT TARGET lyr_sdk)
    get_filename_component(LYR_SDK_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
    add_library(lyr_sdk STATIC ${CMAKE_CURRENT_LIST_DIR}/RuntimeModule.cpp)
    target_include_directories(lyr_sdk PUBLIC ${LYR_SDK_ROOT})
    target_compile_features(lyr_sdk PUBLIC cxx_std_20)
endif()

function(lyr_add_extension target)
    cmake_parse_arguments(X "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
        message(FATAL_ERROR "lyr_add_extension: ${target} needs a Windows toolchain")
    endif()
    add_library(${target} SHARED ${X_SOURCES})
    set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".lyd")
    target_link_libraries(${target} PRIVATE lyr_sdk ${X_LIBS})
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
endfunction()
