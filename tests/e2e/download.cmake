# A start without arguments shows the lobby download window over the solo game.
add_executable(e2e_download_test ${CMAKE_CURRENT_LIST_DIR}/download_test.cpp)
target_link_libraries(e2e_download_test PRIVATE e2e_support)
add_dependencies(e2e_download_test pellamy)
gtest_discover_tests(e2e_download_test TEST_PREFIX "e2e."
    PROPERTIES RESOURCE_LOCK port7772 TIMEOUT 120
    DISCOVERY_TIMEOUT 60)
