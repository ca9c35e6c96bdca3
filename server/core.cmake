# The placard renderer: templates, fonts, layout, GIF. No HTTP here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PLACARD_DEPS REQUIRED IMPORTED_TARGET freetype2 harfbuzz)
find_package(GIF REQUIRED)

set(PLACARD_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/template_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gif_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/renderer.cpp)
add_library(placard_core STATIC ${PLACARD_CORE_SOURCES})
target_include_directories(placard_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_options(placard_core PRIVATE -fexec-charset=UTF-8)
target_link_libraries(placard_core PUBLIC PkgConfig::PLACARD_DEPS GIF::GIF)

# Times a placard against ImageMagick (scripts/bench-server.sh; not a test).
add_executable(placard_bench ${CMAKE_CURRENT_LIST_DIR}/bench_renderer.cpp)
target_link_libraries(placard_bench PRIVATE placard_core)
