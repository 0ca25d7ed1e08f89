# pellamy-host: the window-less table host.
add_executable(pellamy-host ${CMAKE_CURRENT_LIST_DIR}/host_main.cpp)
target_link_libraries(pellamy-host PRIVATE host platform_process Qt6::Core)
set_target_properties(pellamy-host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
