pellamy_test(download_rules_test ${CMAKE_CURRENT_LIST_DIR}/download_rules_test.cpp)
target_link_libraries(download_rules_test PRIVATE windows_core)

# The lobby download window against a real HTTP server on loopback.
pellamy_qt_test(download_window_test ${CMAKE_CURRENT_LIST_DIR}/download_window_test.cpp)
target_link_libraries(download_window_test PRIVATE windows http_test_server)

# The whole program: a solo start offers the lobby, and leaving for it ends the program.
pellamy_qt_test(download_program_test ${CMAKE_CURRENT_LIST_DIR}/download_program_test.cpp)
target_link_libraries(download_program_test PRIVATE app http_test_server)
