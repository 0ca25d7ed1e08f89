# Every side window as a player first sees it: readable captions, wood to the edges.
pellamy_qt_test(window_look_test ${CMAKE_CURRENT_LIST_DIR}/window_look_test.cpp)
target_link_libraries(window_look_test PRIVATE windows tally_window chat)
