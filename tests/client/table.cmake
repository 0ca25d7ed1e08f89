pellamy_test(table_model_test ${CMAKE_CURRENT_LIST_DIR}/table_model_test.cpp)
target_link_libraries(table_model_test PRIVATE client_core)
