# The HTTP client against a real server on loopback. The server is shared with the lobby
# download window's tests and the download benchmark.
add_library(http_test_server STATIC ${PROJECT_SOURCE_DIR}/tests/support/http_test_server.cpp)
target_include_directories(http_test_server PUBLIC ${PROJECT_SOURCE_DIR}/tests)
find_package(Threads REQUIRED)
target_link_libraries(http_test_server PUBLIC Threads::Threads)

pellamy_qt_test(http_client_test ${CMAKE_CURRENT_LIST_DIR}/http_client_test.cpp)
target_link_libraries(http_client_test PRIVATE platform http_test_server)
