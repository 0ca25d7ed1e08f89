pellamy_test(turl_test ${CMAKE_CURRENT_LIST_DIR}/turl_test.cpp)
target_link_libraries(turl_test PRIVATE windows_core)

pellamy_qt_test(help_about_test ${CMAKE_CURRENT_LIST_DIR}/help_about_test.cpp)
target_link_libraries(help_about_test PRIVATE windows)
target_compile_definitions(help_about_test PRIVATE PELLAMY_TEST_HOMEPAGE="${PELLAMY_HOMEPAGE}")
