pellamy_test(client_core_test client_core_test.cpp settings_test.cpp)
target_link_libraries(client_core_test PRIVATE client_core)

pellamy_qt_test(tchat_test tchat_test.cpp)
target_link_libraries(tchat_test PRIVATE client host)
