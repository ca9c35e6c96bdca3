# kelvane-server: the HTTP side of the deployment.
find_package(OpenSSL REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
# Debian builds cpp-httplib as a library: its compile definitions (SSL,
# zlib, brotli) change the classes' layout and must match it.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# Everything that needs no socket: request checks, pages, the placard
# cache, the feedback file. Built for the fuzz targets too.
add_library(kelvane_site STATIC
  ${CMAKE_CURRENT_LIST_DIR}/request_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/placard_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feedback_box.cpp)
target_include_directories(kelvane_site PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kelvane_site PUBLIC OpenSSL::Crypto Threads::Threads)

# The routes, and the program. They need the renderer of core.cmake.
if(TARGET placard_core)
  add_library(kelvane_web STATIC ${CMAKE_CURRENT_LIST_DIR}/web_server.cpp)
  target_link_libraries(kelvane_web PUBLIC kelvane_site PkgConfig::HTTPLIB Threads::Threads)

  add_executable(kelvane-server ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(kelvane-server PRIVATE kelvane_web placard_core)
endif()
