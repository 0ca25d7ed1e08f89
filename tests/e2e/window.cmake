# The real program under a private X server. Runs that use the game's port (and the
# lobby's, which only they touch) take the port's lock.
add_library(e2e_support STATIC game_process.cpp)
target_link_libraries(e2e_support PUBLIC qt_test_main net)
target_compile_definitions(e2e_support PRIVATE PELLAMY_BINARY="$<TARGET_FILE:pellamy>")

add_executable(e2e_launch_test launch_test.cpp)
target_link_libraries(e2e_launch_test PRIVATE e2e_support)
add_dependencies(e2e_launch_test pellamy)
gtest_discover_tests(e2e_launch_test TEST_PREFIX "e2e."
    PROPERTIES RESOURCE_LOCK port7772 TIMEOUT 120
    DISCOVERY_TIMEOUT 60)

add_executable(e2e_instance_test instance_test.cpp)
target_link_libraries(e2e_instance_test PRIVATE e2e_support)
add_dependencies(e2e_instance_test pellamy)
gtest_discover_tests(e2e_instance_test TEST_PREFIX "e2e." PROPERTIES TIMEOUT 120
    DISCOVERY_TIMEOUT 60)
