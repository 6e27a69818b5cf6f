# Compiler flags shared by every target of the project.
set(LYR_WARNINGS -Wall -Wextra -Wshadow -Wimplicit-fallthrough -Wformat=2)

if(WIN32)
    add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
    add_compile_options(-municode)
    # One executable that needs no MinGW DLL beside it.
    add_link_options(-static -static-libgcc -static-libstdc++ -municode $<$<CONFIG:Release>:-s>)
endif()

if(LYR_SANITIZE AND NOT WIN32)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Applies the project's warnings to a target (third-party code is left alone).
function(lyr_warnings target)
    target_compile_options(${target} PRIVATE ${LYR_WARNINGS})
endfunction()
