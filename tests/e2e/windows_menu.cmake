# The side windows opened from the real program's menus and keys, with the keyboard of
# the private X server (XTest) and its window list.
find_package(X11 REQUIRED COMPONENTS Xtst)
add_executable(e2e_windows_test ${CMAKE_CURRENT_LIST_DIR}/windows_menu_test.cpp)
target_link_libraries(e2e_windows_test PRIVATE e2e_support X11::X11 X11::Xtst)
add_dependencies(e2e_windows_test pellamy)
gtest_discover_tests(e2e_windows_test TEST_PREFIX "e2e."
    PROPERTIES RESOURCE_LOCK port7772 TIMEOUT 120
    DISCOVERY_TIMEOUT 60)
