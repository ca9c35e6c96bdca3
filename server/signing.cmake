# Release signing: the library the server uses, and kelvane-sign, the same
# on the command line for scripts and by hand.
find_package(OpenSSL REQUIRED)
add_library(release_signing STATIC ${CMAKE_CURRENT_LIST_DIR}/signing.cpp)
target_include_directories(release_signing PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(release_signing PUBLIC OpenSSL::Crypto)

add_executable(kelvane-sign ${CMAKE_CURRENT_LIST_DIR}/kelvane_sign.cpp)
target_link_libraries(kelvane-sign PRIVATE release_signing)
