pellamy_test(tally_link_test ${CMAKE_CURRENT_LIST_DIR}/tally_link_test.cpp)
target_link_libraries(tally_link_test PRIVATE client_core)
