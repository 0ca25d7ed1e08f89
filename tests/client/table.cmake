pellamy_test(table_model_test ${CMAKE_CURRENT_LIST_DIR}/table_model_test.cpp)
target_link_libraries(table_model_test PRIVATE client_core)

pellamy_qt_test(t_animated_test ${CMAKE_CURRENT_LIST_DIR}/t_animated_test.cpp)
target_link_libraries(t_animated_test PRIVATE client)

pellamy_qt_test(table_view_test ${CMAKE_CURRENT_LIST_DIR}/table_view_test.cpp)
target_link_libraries(table_view_test PRIVATE client)
