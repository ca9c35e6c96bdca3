# The skin engine's platform-free arithmetic: built into kelvane and
# natively tested and fuzzed.
add_library(skin_core STATIC ${CMAKE_CURRENT_LIST_DIR}/geometry.cpp)
target_include_directories(skin_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
