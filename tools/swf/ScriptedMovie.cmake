# The scripted test movies of the stand-in player (tools/swf/ScriptedMovie.h),
# included by tools/CMakeLists.txt.
add_library(lyr_scriptedmovie STATIC ${CMAKE_CURRENT_LIST_DIR}/ScriptedMovie.cpp)
target_include_directories(lyr_scriptedmovie PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lyr_scriptedmovie PUBLIC lyr_swfwriter lyr_swfinfo)
lyr_warnings(lyr_scriptedmovie)
