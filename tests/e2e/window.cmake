# The real program under a private X server, and in a network of the test program's own
# (e2e_main.cpp), so ports 7772 and 9001 are free for it whatever else runs on the machine.
# Where the system allows no such network, runs that use the game's port (and the lobby's,
# which only they touch) share the machine's and take the port's lock.
add_library(e2e_support STATIC game_process.cpp private_network.cpp e2e_main.cpp)
target_link_libraries(e2e_support PUBLIC qt_test_support net)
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
