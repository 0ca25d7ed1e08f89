# Vodu's remarks in a solo game, answered in the real window's chat.
add_executable(e2e_remarks_test remarks_test.cpp)
target_link_libraries(e2e_remarks_test PRIVATE e2e_support chat_core)
add_dependencies(e2e_remarks_test pellamy)
gtest_discover_tests(e2e_remarks_test TEST_PREFIX "e2e."
    PROPERTIES RESOURCE_LOCK port7772 TIMEOUT 120
    DISCOVERY_TIMEOUT 60)
