# Build-time settings shared by the runtime and the packer. A runtime reads
# only payloads written with the same values, so authors who rebuild with
# their own values must rebuild both (see README, "Build-time settings").
set(LYR_SCRAMBLE_MULTIPLIER 157 CACHE STRING "Scramble multiplier M (low 8 bits used)")
set(LYR_SCRAMBLE_ADD_STRING 23 CACHE STRING "Scramble addend for texts")
set(LYR_SCRAMBLE_ADD_MOVIE 71 CACHE STRING "Scramble addend for movies, masks and preview movies")
set(LYR_SCRAMBLE_ADD_SPLASH 113 CACHE STRING "Scramble addend for the splash picture")
set(LYR_SCRAMBLE_ADD_TRAY 199 CACHE STRING "Scramble addend for the custom tray icon")
set(LYR_SCRAMBLE_ADD_FILE 241 CACHE STRING "Scramble addend for extension modules and library files")
set(LYR_PASSPHRASE "lyrProjector#2026" CACHE STRING "Passphrase of protected values (17 ASCII characters)")

string(LENGTH "${LYR_PASSPHRASE}" _lyr_pass_len)
if(NOT _lyr_pass_len EQUAL 17)
    message(FATAL_ERROR "LYR_PASSPHRASE must be 17 characters long, it has ${_lyr_pass_len}")
endif()

configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildSettings.h.in
               ${CMAKE_BINARY_DIR}/generated/lyr/BuildSettings.h @ONLY)
add_library(lyr_build_settings INTERFACE)
target_include_directories(lyr_build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
